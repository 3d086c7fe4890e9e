#pragma once
// The toolbar "Add an operation" above the print: the machine switch and one
// button per operation kind of the setup's machine, and the tool-size picker
// that the sized kinds open first.

#include <QFrame>
#include <QPointer>
#include <map>
#include <string>
#include <vector>

#include "app/panels/operation/operation_bar_vm.h"
#include "app/store/store_hub.h"
#include "app/ui/popups.h"
#include "app/ui/scaled_panel.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace quorrel::ui {
class SegmentedGroup;
}

namespace quorrel::panels::operation {

// A pop-over of common sizes, the size used last time and a size search.
class ToolSizePicker : public ui::Popover {
  Q_OBJECT

 public:
  ToolSizePicker(QWidget* anchor, const PickerSpec& spec, std::vector<PickerEntry> candidates,
                 std::optional<records::Tool> last, records::Units units);

  QLineEdit* searchBox() const { return search_; }
  QListWidget* results() const { return list_; }
  // Opens under the anchor and takes the keyboard at once and again shortly after.
  void open();

 signals:
  void picked(const records::Tool& tool);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void search(const QString& text);
  // The result Enter picks, moved with Down and Up.
  void highlight(int row);
  void pick(const records::Tool& tool);

  std::vector<PickerEntry> candidates_;
  std::vector<PickerEntry> results_;
  int current_ = 0;
  records::Units units_;
  QLineEdit* search_;
  QListWidget* list_;
  QLabel* nothing_;
};

class OperationBar : public ui::Scaled<QFrame> {
  Q_OBJECT

 public:
  explicit OperationBar(store::StoreHub& hub, QWidget* parent = nullptr);
  // Its room and gaps at the interface zoom.
  void applyScale(const ui::UiScale& scale) override;

  void refresh();
  ToolSizePicker* picker() const { return picker_; }
  QPushButton* button(const std::string& kind) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild(const OperationBarVM& vm);
  void clicked(const BarButtonVM& b, QPushButton* button);
  void openPicker(const std::string& kind, QPushButton* anchor);

  store::StoreHub& hub_;
  ui::SegmentedGroup* machine_;
  QLabel* noPrint_;
  QWidget* buttonsBox_ = nullptr;
  std::vector<std::string> kinds_;
  std::map<std::string, QPushButton*> buttons_;
  QMenu* more_ = nullptr;
  QPushButton* moreButton_ = nullptr;
  QPointer<ToolSizePicker> picker_;
};

}  // namespace quorrel::panels::operation
