#pragma once
// The right-hand panel "This operation": the active layer's header, its
// blocks by layer kind, the tool, depth, speeds and feeds, and description.
// Built once at a base width of 236 px; every refresh copies the view
// models onto the children, and only user input calls the store.

#include "app/panels/operation/operation_panel_vm.h"
#include "app/store/store_hub.h"
#include "app/ui/scaled_panel.h"

class QLabel;
class QPushButton;

namespace quorrel::ui {
class CollapsibleSection;
class ElidedLabel;
class NoteLabel;
class NumberField;
class PanelSection;
class Readout;
class RichLine;
class SelectField;
class TextField;
class WarnLabel;
}  // namespace quorrel::ui

namespace quorrel::panels {

class CutSettingsSection;
class LatheSection;
class MillSection;
class PathListSection;
class ToolSection;

class OperationPanel : public ui::ScaledPanel {
  Q_OBJECT

 public:
  static constexpr int kBaseWidth = 236;

  explicit OperationPanel(model::StoreHub& hub, QWidget* parent = nullptr);

  // Copies the store and the active layer's timing onto the panel.
  void refresh();

  // None until a lathe layer has been shown.
  LatheSection* latheSection() const { return lathe_; }
  ToolSection* toolSection() const { return tool_; }

 private:
  void buildHeader(QWidget* content);
  void buildHoles();
  void buildDepth();
  void buildSpeeds();
  void buildDescription();

  model::StoreHub& hub_;
  std::string shownLayerId_;

  QWidget* header_;
  ui::ElidedLabel* name_;
  QLabel* time_;
  ui::NoteLabel* hint_;
  ui::WarnLabel* locked_;

  LatheSection* lathe_ = nullptr;  // made when a lathe layer first shows
  MillSection* mill_;
  PathListSection* paths_;
  ToolSection* tool_;
  CutSettingsSection* cut_;

  ui::PanelSection* holes_;
  QLabel* holesScale_;
  QPushButton* pickHoles_;
  QPushButton* clearHoles_;
  ui::RichLine* picked_;
  ui::NumberField* holeCount_;

  ui::PanelSection* depth_;
  ui::NumberField* holeDepth_;
  ui::SelectField* drillCycle_;
  ui::WarnLabel* deepWarn_;
  ui::NumberField* peck_;
  ui::RichLine* pecks_;
  ui::NoteLabel* groupNote_;
  ui::NumberField* totalDepth_;
  ui::NumberField* depthPerPass_;

  ui::PanelSection* speedsFrame_;
  ui::CollapsibleSection* speeds_;
  ui::NumberField* sfm_;
  ui::NoteLabel* pitchLine_;
  ui::NumberField* chip_;
  ui::NumberField* feedOverride_;
  ui::Readout* rpm_;
  ui::Readout* rpmLathe_;  // "Spindle at largest dia"
  ui::Readout* feed_;

  ui::PanelSection* description_;
  ui::TextField* layerName_;
  ui::Readout* holesOut_;
  ui::Readout* pathLength_;
  ui::Readout* passes_;
  ui::NoteLabel* cutRapid_;
};

}  // namespace quorrel::panels
