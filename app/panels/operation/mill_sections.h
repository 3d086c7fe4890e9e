#pragma once
// The mill blocks of the operation panel: "Mill" (cut, face path, drawing
// buttons), the cut settings with the entry block, and the list of traced
// paths. Each is built once and refreshed from its view model.

#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/panels/operation/lazy_slot.h"
#include "app/panels/operation/mill_sections_vm.h"
#include "app/panels/operation/wrap_check.h"
#include "app/store/store_hub.h"
#include "app/ui/keyed_list.h"
#include "app/ui/readouts.h"

class QPushButton;
class QLabel;

namespace quorrel::ui {
class CollapsibleSection;
class HowThisWorks;
class NumberField;
class SelectField;
class WarnLabel;
class NoteLabel;
}  // namespace quorrel::ui

namespace quorrel::panels::operation {

class MillSection : public ui::PanelSection {
  Q_OBJECT

 public:
  explicit MillSection(store::StoreHub& hub, QWidget* parent = nullptr);
  void refresh(const store::State& s);

 private:
  store::StoreHub& hub_;
  ui::SelectField* cut_;
  ui::SelectField* facePath_;
  ui::NoteLabel* faceLine_;
  ui::WarnLabel* faceWarn_;
  ui::WarnLabel* scaleWarn_;
  QPushButton* trace_;
  std::vector<QPushButton*> shapes_;  // Box, Circle, Freehand
  QPushButton* deleteLast_;
  ui::HowThisWorks* how_;
  QLabel* howText_ = nullptr;  // made when the explanation first opens
};

class CutSettingsSection : public ui::PanelSection {
  Q_OBJECT

 public:
  explicit CutSettingsSection(store::StoreHub& hub, QWidget* parent = nullptr);
  void refresh(const store::State& s, const estimate::LayerTiming* timing);

 private:
  ui::NumberField* field(const QString& label, MillField key);
  void buildSettings(QBoxLayout* slot);
  // The settings for the store as it is now, for the value widgets' tags.
  CutSettingsVM vmNow() const;

  store::StoreHub& hub_;
  QLabel* notUsed_;
  QPushButton* toContour_;
  // The settings are made when a layer first has them, the entry fields
  // when "Entry" first opens; null until then.
  std::optional<LazySlot> settingsSlot_;
  QWidget* settings_ = nullptr;
  ui::NumberField* passes_ = nullptr;
  ui::NumberField* stepover_ = nullptr;
  ui::NumberField* stepoverPct_ = nullptr;
  ui::NumberField* finish_ = nullptr;
  ui::NumberField* stock_ = nullptr;
  ui::NumberField* link_ = nullptr;
  WrapCheck* flip_ = nullptr;
  WrapCheck* chipThin_ = nullptr;
  ui::WarnLabel* warning_ = nullptr;
  ui::CollapsibleSection* entry_ = nullptr;
  ui::SelectField* entryKind_ = nullptr;
  ui::NumberField* plunge_ = nullptr;
  ui::NumberField* ramp_ = nullptr;
  ui::NumberField* lead_ = nullptr;
  ui::HowThisWorks* how_ = nullptr;
  std::vector<QLabel*> howLines_;
};

class PathCard;

class PathListSection : public ui::PanelSection {
  Q_OBJECT

 public:
  explicit PathListSection(store::StoreHub& hub, QWidget* parent = nullptr);
  void refresh(const store::State& s);

 private:
  store::StoreHub& hub_;
  QWidget* cards_;
  std::unique_ptr<ui::KeyedList<std::string, PathCard>> list_;
};

}  // namespace quorrel::panels::operation
