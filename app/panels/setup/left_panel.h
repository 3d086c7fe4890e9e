#pragma once
// The left column: Scale, Setup, Centerline, Stock, Operations and Another
// setup, each a collapsible section. The section of the current step opens
// by itself, and so does the section of an entered canvas mode.

#include <QWidget>
#include <map>

#include "app/panels/setup/left_panel_vm.h"
#include "app/panels/setup/panel_support.h"
#include "app/store/store_hub.h"
#include "app/ui/scaled_panel.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorrel::ui {
class CollapsibleSection;
class ElidedLabel;
class ModeToggleButton;
class NoteLabel;
class NumberField;
class RichLine;
class SegmentedGroup;
class WarnLabel;
}  // namespace quorrel::ui

namespace quorrel::setuppanel {

class StockToolbar;
class StockSketchPanel;

class LeftPanel : public ui::ScaledPanel {
  Q_OBJECT
 public:
  explicit LeftPanel(model::StoreHub& hub, QWidget* parent = nullptr);
  void setFileChoice(FileChoice choice);
  // Runs the lathe stock import of a chosen file.
  void importLatheFile(const ChosenFile& file);
  ui::CollapsibleSection* section(Section s) const { return sections_.at(s); }
  const OpenSections& openSections() const { return open_; }

 private:
  void buildScale(QVBoxLayout* body);
  void buildCenter(QVBoxLayout* body);
  void buildStock(QVBoxLayout* body);
  void refresh();
  void refreshScale(const model::State& s, const LeftFacts& f);
  void refreshCenter(const model::State& s, const LeftFacts& f);
  void refreshStock(const model::State& s, const LeftFacts& f);
  void applyOpen();

  model::StoreHub& hub_;
  FileChoice choice_ = chooseFileFromDisk;
  std::map<Section, ui::CollapsibleSection*> sections_;
  OpenSections open_;
  std::string lastSetupId_;

  // Scale.
  QLabel* noPrint_;
  ui::ElidedLabel* pdfName_;
  QWidget* pages_;
  int pageButtons_ = -1;
  ui::ModeToggleButton* calibrate_;
  ui::ModeToggleButton* calView_;
  ui::NoteLabel* scaleNote_;
  QWidget* viewsBox_;
  QVBoxLayout* viewsLayout_;
  model::Ref<model::ViewList> shownViews_;
  int shownViewsPage_ = 0;
  // Setup.
  ui::RichLine* working_;
  // Centerline.
  ui::ModeToggleButton* setCenter_;
  QLabel* centerPage_;
  ui::SegmentedGroup* spindle_;
  ui::NoteLabel* spindleNote_;
  // Stock.
  QPushButton* showStock_;
  QWidget* millStock_;
  StockToolbar* stockToolbar_;
  StockSketchPanel* stockPanel_;
  QWidget* latheStock_;
  QPushButton* drawBar_;
  QPushButton* traceShape_;
  QPushButton* importDxf_;
  ui::NumberField* diameter_;
  ui::NumberField* length_;
  QPushButton* flip_;
  QPushButton* deleteStock_;
  ui::NoteLabel* shapedText_;
  ui::NoteLabel* coredText_;
  ui::WarnLabel* noCenterline_;
};

}  // namespace quorrel::setuppanel
