#pragma once
// The right-hand panel "This operation": the active layer's header, its
// blocks by layer kind, the tool, depth, speeds and feeds, and description.
// Built once at a base width of 236 px, except the blocks of other layer
// kinds and the closed speeds, made the first time they show; every refresh
// copies the view models onto the children, and only user input calls the
// store.

#include <functional>
#include <optional>

#include "app/panels/operation/lazy_slot.h"
#include "app/panels/operation/operation_panel_vm.h"
#include "app/panels/operation/panel_kit.h"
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

namespace quorrel::panels::operation {

class CutSettingsSection;
class LatheSection;
class MillSection;
class PathListSection;
class ToolSection;

class OperationPanel : public ui::ScaledPanel {
  Q_OBJECT

 public:
  static constexpr int kBaseWidth = 236;

  explicit OperationPanel(store::StoreHub& hub, QWidget* parent = nullptr);

  // Copies the store and the active layer's timing onto the panel.
  void refresh();

  // None until a lathe layer has been shown.
  LatheSection* latheSection() const { return lathe_; }
  // How the lathe section chooses a cored hole's drawing, once it is made.
  void setChooseCoreFile(std::function<void(store::StoreHub&)> choose) {
    chooseCoreFile_ = std::move(choose);
  }
  ToolSection* toolSection() const { return tool_; }

 private:
  void buildHeader(QWidget* content);
  void buildHoles(QBoxLayout* slot);
  void buildDepth();
  void buildSpeeds();
  void buildDescription();
  void refreshHoles(const HoleBlockVM& h);
  void refreshDepth(const OperationPanelVM& vm, records::Units u);
  void refreshSpeeds(const SpeedsVM& sp, records::Units u);
  void refreshDescription(const DescriptionVM& ds);
  // The panel for the store as it is now, for the value widgets' tags.
  OperationPanelVM vmNow() const;
  ShownNumber inLength(std::optional<double> value) const;

  store::StoreHub& hub_;
  std::string shownLayerId_;

  QWidget* header_;
  ui::ElidedLabel* name_;
  QLabel* time_;
  ui::NoteLabel* hint_;
  ui::WarnLabel* locked_;

  // Blocks and fields that start as empty slots are null until first shown.
  std::optional<LazySlot> latheSlot_;
  LatheSection* lathe_ = nullptr;
  std::function<void(store::StoreHub&)> chooseCoreFile_;
  MillSection* mill_;
  std::optional<LazySlot> pathsSlot_;
  PathListSection* paths_ = nullptr;
  ToolSection* tool_;
  CutSettingsSection* cut_;

  std::optional<LazySlot> holesSlot_;
  ui::PanelSection* holes_ = nullptr;
  QLabel* holesScale_ = nullptr;
  QPushButton* pickHoles_ = nullptr;
  QPushButton* clearHoles_ = nullptr;
  ui::RichLine* picked_ = nullptr;
  ui::NumberField* holeCount_ = nullptr;

  ui::PanelSection* depth_;
  std::optional<LazySlot> holeDepthSlot_;
  ui::NumberField* holeDepth_ = nullptr;
  ui::SelectField* drillCycle_ = nullptr;
  ui::WarnLabel* deepWarn_ = nullptr;
  ui::NumberField* peck_ = nullptr;
  ui::RichLine* pecks_ = nullptr;
  ui::NoteLabel* groupNote_ = nullptr;
  std::optional<LazySlot> pathDepthSlot_;
  ui::NumberField* totalDepth_ = nullptr;
  ui::NumberField* depthPerPass_ = nullptr;

  ui::PanelSection* speedsFrame_;
  ui::CollapsibleSection* speeds_;
  ui::NumberField* sfm_ = nullptr;  // the fold's body, made when it first opens
  ui::NoteLabel* pitchLine_ = nullptr;
  ui::NumberField* chip_ = nullptr;
  ui::NumberField* feedOverride_ = nullptr;
  ui::Readout* rpm_ = nullptr;
  ui::Readout* rpmLathe_ = nullptr;  // "Spindle at largest dia"
  ui::Readout* feed_ = nullptr;

  ui::PanelSection* description_;
  ui::TextField* layerName_;
  std::optional<LazySlot> holesOutSlot_;
  ui::Readout* holesOut_ = nullptr;
  std::optional<LazySlot> pathOutSlot_;
  ui::Readout* pathLength_ = nullptr;
  ui::Readout* passes_ = nullptr;
  ui::NoteLabel* cutRapid_;
};

}  // namespace quorrel::panels::operation
