#pragma once
// The left column: Scale, Setup, Centerline, Stock, Operations and Another
// setup, each a collapsible section. The section of the current step opens
// by itself, and so does the section of an entered canvas mode.

#include <QWidget>
#include <map>
#include <memory>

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

namespace quorrel::panels::setup {

class StockToolbar;
class StockSketchPanel;

class LeftPanel : public ui::ScaledPanel {
  Q_OBJECT
 public:
  explicit LeftPanel(store::StoreHub& hub, QWidget* parent = nullptr);
  // The window's DXF imports, for the mill and lathe stock; until given,
  // the panel's own read each file at once.
  void setDxfImports(ui::DxfImports* imports);
  // Starts the lathe stock import of a chosen file.
  void importLatheFile(ui::DxfFile file);
  ui::CollapsibleSection* section(Section s) const { return sections_.at(s); }
  const OpenSections& openSections() const { return open_; }

 private:
  // The panel's Tab chain in the order it is drawn, in one run right after
  // the panel, however late its controls were made. Run after the panel
  // made controls; the setups list fits its own.
  void buildBody(Section key, ui::CollapsibleSection* section);
  void buildScale(QVBoxLayout* body);
  void buildCenter(QVBoxLayout* body);
  void buildStock(QVBoxLayout* body);
  void refresh();
  // The section bodies made so far.
  void refreshBodies();
  void refreshScale(const store::State& s, const LeftFacts& f);
  void refreshCenter(const store::State& s, const LeftFacts& f);
  void refreshStock(const store::State& s, const LeftFacts& f);
  void applyOpen();

  store::StoreHub& hub_;
  std::unique_ptr<ui::DxfImports> ownImports_;
  ui::DxfImports* imports_ = nullptr;
  std::map<Section, ui::CollapsibleSection*> sections_;
  OpenSections open_;
  std::string lastSetupId_;
  bool refreshed_ = false;

  // Scale.
  QLabel* noPrint_ = nullptr;
  ui::ElidedLabel* pdfName_ = nullptr;
  QWidget* pages_ = nullptr;
  int pageButtons_ = -1;
  ui::ModeToggleButton* calibrate_ = nullptr;
  ui::ModeToggleButton* calView_ = nullptr;
  ui::NoteLabel* scaleNote_ = nullptr;
  QWidget* viewsBox_ = nullptr;
  QVBoxLayout* viewsLayout_ = nullptr;
  records::Ref<records::ViewList> shownViews_;
  int shownViewsPage_ = 0;
  // Setup.
  ui::RichLine* working_ = nullptr;
  // Centerline.
  ui::ModeToggleButton* setCenter_ = nullptr;
  QLabel* centerPage_ = nullptr;
  ui::SegmentedGroup* spindle_ = nullptr;
  ui::NoteLabel* spindleNote_ = nullptr;
  // Stock.
  QPushButton* showStock_ = nullptr;
  QWidget* millStock_ = nullptr;
  StockToolbar* stockToolbar_ = nullptr;
  StockSketchPanel* stockPanel_ = nullptr;
  QWidget* latheStock_ = nullptr;
  QPushButton* drawBar_ = nullptr;
  QPushButton* traceShape_ = nullptr;
  QPushButton* importDxf_ = nullptr;
  ui::NumberField* diameter_ = nullptr;
  ui::NumberField* length_ = nullptr;
  QPushButton* flip_ = nullptr;
  QPushButton* deleteStock_ = nullptr;
  ui::NoteLabel* shapedText_ = nullptr;
  ui::NoteLabel* coredText_ = nullptr;
  ui::WarnLabel* noCenterline_ = nullptr;
};

}  // namespace quorrel::panels::setup
