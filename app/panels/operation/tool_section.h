#pragma once
// The "Tool" block: tool type, the name box with its searchable list, the
// size fields by type, the grade, the feed type of a custom tool and the
// save buttons. Built once; refresh() copies the view model onto it.

#include <QString>
#include <vector>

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

namespace quorrel::panels {

class ToolSection : public ui::PanelSection {
  Q_OBJECT

 public:
  explicit ToolSection(model::StoreHub& hub, QWidget* parent = nullptr);
  void refresh(const model::State& s);

  QLineEdit* nameBox() const { return name_; }
  ui::DropList* toolList() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void openList();
  void fillList();
  void pickRow(int row);

  model::StoreHub& hub_;
  ui::SelectField* type_;
  QLineEdit* name_;
  QToolButton* drop_;
  ui::DropList* list_;
  ui::NumberField* diameter_;
  ui::NumberField* flutes_;
  ui::NumberField* pitch_;
  ui::NumberField* tip_;
  ui::SegmentedGroup* grade_;
  QWidget* gradeRow_;
  ui::SelectField* feedType_;
  QPushButton* save_;
  QPushButton* remove_;

  QString search_;
  std::vector<ToolListEntry> entries_;
  ToolSectionVM vm_;
  bool tpi_ = true;
};

}  // namespace quorrel::panels
