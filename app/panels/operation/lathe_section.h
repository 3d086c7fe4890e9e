#pragma once
// The "Lathe" block: warnings, the cycle, the setup's G50 limit, the drawing
// buttons and one page of controls per cycle. Built once; refresh() copies
// the view model onto it.

#include <QPointer>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "app/model/record_json.h"
#include "app/panels/operation/lathe_section_vm.h"
#include "app/panels/operation/wrap_check.h"
#include "app/store/store_hub.h"
#include "app/ui/readouts.h"

class QPushButton;
class QLabel;

namespace quorrel::ui {
class NoteLabel;
class NumberField;
class SelectField;
class WarnLabel;
}  // namespace quorrel::ui

namespace quorrel::panels::operation {

class LatheSection : public ui::PanelSection {
  Q_OBJECT

 public:
  explicit LatheSection(store::StoreHub& hub, QWidget* parent = nullptr);
  void refresh(const store::State& s, const estimate::LayerTiming* timing);
  // The section is shown again: the casting stock starts over.
  void resetLocalState();

  // The file chooser of the core DXF; tests and the host may replace it.
  using ChooseFile = std::function<void(store::StoreHub&)>;
  void setChooseCoreFile(ChooseFile choose) { chooseCoreFile_ = std::move(choose); }

 private:
  QWidget* page(std::initializer_list<QWidget*> widgets);
  ui::NumberField* lengthField(const QString& label, const model::NumberRange& range = model::kLength);
  // Each value widget says which stored value it shows.
  void tagValues();
  // The block for the store as it is now, for the value widgets' tags.
  LatheSectionVM vmNow() const;

  store::StoreHub& hub_;
  std::optional<double> casting_ = 0.1;
  ChooseFile chooseCoreFile_;

  ui::WarnLabel* warning_;
  ui::SelectField* cycle_;
  ui::NumberField* g50_;
  ui::NoteLabel* g50Note_;
  std::array<QPushButton*, 3> modeButtons_{};
  std::array<store::Mode, 3> modes_{};
  // One page per cycle; only the page of the cycle in force shows, so the
  // block is as tall as that page.
  QWidget* pages_;
  std::vector<QWidget*> pageList_;
  QWidget* roughPage_;
  QWidget* finishPage_;
  QWidget* facePage_;
  QWidget* groovePage_;
  QWidget* cutoffPage_;
  QWidget* threadPage_;
  QWidget* drillPage_;
  QWidget* emptyPage_;

  // Roughing.
  QPushButton* importCore_;
  ui::NumberField* casting_field_;
  QPushButton* coreFromProfile_;
  QPushButton* flip_;
  ui::NoteLabel* castingNote_;
  QLabel* coredLine_;
  ui::NoteLabel* coredNote_;
  ui::NumberField* stockDia_;
  ui::NumberField* stockLen_;
  ui::NoteLabel* noStock_;
  ui::NumberField* doc_;
  ui::NumberField* allowance_;
  WrapCheck* undercuts_;
  WrapCheck* contourPass_;
  ui::NoteLabel* roughSummary_;
  ui::WarnLabel* roughWarn_;
  // Finishing.
  ui::SelectField* follow_;
  ui::NoteLabel* followNote_;
  WrapCheck* finishUndercuts_;
  ui::NumberField* finishPasses_;
  ui::NoteLabel* finishSummary_;
  // Facing.
  ui::NumberField* faceDia_;
  ui::NumberField* facePasses_;
  ui::NoteLabel* faceSummary_;
  // Grooving.
  WrapCheck* grooveInside_;
  ui::NumberField* insertWidth_;
  ui::NumberField* grooveWidth_;
  ui::NumberField* grooveUpper_;
  ui::NumberField* grooveBottom_;
  ui::NoteLabel* grooveSummary_;
  // Cutoff.
  WrapCheck* transfer_;
  ui::NumberField* transferSec_;
  ui::NoteLabel* cutoffSummary_;
  // Threading.
  QPushButton* typeItIn_;
  ui::NumberField* majorDia_;
  ui::NumberField* startZ_;
  ui::NumberField* threadLen_;
  WrapCheck* threadInside_;
  ui::NumberField* threadPitch_;
  ui::NumberField* threadPasses_;
  ui::NoteLabel* threadSummary_;
  bool tpi_ = true;
  // Drilling.
  ui::NumberField* drillDepth_;
  ui::SelectField* drillCycle_;
  ui::NumberField* drillPeck_;
};

}  // namespace quorrel::panels::operation
