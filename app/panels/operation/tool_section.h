#pragma once
// The "Tool" block: tool type, the name box with its searchable list, the
// size fields by type, the grade, the feed type of a custom tool and the
// save buttons. Built once; refresh() copies the view model onto it.

#include <QString>
#include <optional>
#include <vector>

#include "app/panels/operation/lazy_slot.h"
#include "app/panels/operation/tool_section_vm.h"
#include "app/store/store_hub.h"
#include "app/ui/readouts.h"

class QLineEdit;
class QToolButton;
class QPushButton;

namespace quorrel::ui {
class DropList;
class NumberField;
class SegmentedGroup;
class SelectField;
}  // namespace quorrel::ui

namespace quorrel::panels::operation {

class ToolSection : public ui::PanelSection {
  Q_OBJECT

 public:
  explicit ToolSection(store::StoreHub& hub, QWidget* parent = nullptr);
  void refresh(const store::State& s);

  QLineEdit* nameBox() const { return name_; }
  // None until the list first opens.
  ui::DropList* toolList() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void openList();
  void fillList();
  void pickRow(int row);
  // The block for the store as it is now, for the value widgets' tags.
  ToolSectionVM vmNow() const;

  store::StoreHub& hub_;
  ui::SelectField* type_;
  QLineEdit* name_;
  QToolButton* drop_;
  QWidget* nameRow_;
  ui::DropList* list_ = nullptr;
  ui::NumberField* diameter_;
  ui::NumberField* flutes_;
  // Fields few tools have, made when a tool first shows them.
  std::optional<LazySlot> pitchSlot_;
  ui::NumberField* pitch_ = nullptr;
  std::optional<LazySlot> tipSlot_;
  ui::NumberField* tip_ = nullptr;
  ui::SegmentedGroup* grade_;
  QWidget* gradeRow_;
  std::optional<LazySlot> feedTypeSlot_;
  ui::SelectField* feedType_ = nullptr;
  QPushButton* save_;
  QPushButton* remove_;

  QString search_;
  std::vector<ToolListEntry> entries_;
  ToolSectionVM vm_;
  bool tpi_ = true;
};

}  // namespace quorrel::panels::operation
