#pragma once
// The "Library" dialog: export and import of the library file, and the
// materials table edited on a working copy that takes effect when saved.
// Only "Close" closes it.

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/model/record_json.h"
#include "app/panels/setup/library_editor.h"
#include "app/panels/setup/panel_support.h"
#include "app/store/store_hub.h"
#include "app/ui/overlay.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quorrel::ui {
class HostBridge;
class LooseNumberEdit;
}  // namespace quorrel::ui

namespace quorrel::panels::setup {

class LibraryDialog : public ui::OverlayDialog {
  Q_OBJECT
 public:
  // `host` saves the exported file; `nowMs` gives the time new material ids
  // are made from.
  LibraryDialog(store::StoreHub& hub, ui::HostBridge* host, QWidget* anyWidgetOfWindow,
                std::function<std::int64_t()> nowMs = {});
  // How "Import library file" asks for the file; without one it asks nothing.
  void setFileChoice(FileChoice choice) { choice_ = std::move(choice); }
  // Shows the "Open-source notices" link, which runs `show`.
  void setShowNotices(std::function<void()> show);
  // Runs the import of a chosen file.
  void importFile(const ChosenFile& file);
  const LibraryEditor& editor() const { return *editor_; }

 private:
  struct NumberRow {
    ui::LooseNumberEdit* box;
    QLabel* label;
    std::function<std::optional<double>(const records::Material&)> value;
  };
  void startEditing();
  void refreshView();
  void refreshCounts();
  QString countsText() const;
  QWidget* card(const QString& title, QLabel** note);
  // `field`: the material's field the box shows, for the look over stored values.
  // A box of the shown row, with the range the library file keeps of its value.
  void addNumber(QWidget* card, const char* field, const QString& label, const QString& unit,
                 const model::NumberRange& range, std::optional<int> decimals,
                 std::function<std::optional<double>(const records::Material&)> value,
                 std::function<void(LibraryEditor&, double)> set, QLabel** labelOut = nullptr);
  void closeLibrary();

  store::StoreHub& hub_;
  ui::HostBridge* host_;
  std::function<std::int64_t()> nowMs_;
  FileChoice choice_;
  std::unique_ptr<LibraryEditor> editor_;
  QLabel* counts_;
  QLabel* message_;
  QPushButton* save_;
  QPushButton* notices_;
  std::function<void()> showNotices_;
  QListWidget* list_;
  QLineEdit* name_;
  QPushButton* delete_;
  std::vector<NumberRow> numbers_;
  QLabel* faceFeedLabel_ = nullptr;
  QLabel* endFeedLabel_ = nullptr;
  QLabel* drillFeedLabel_ = nullptr;
  QLabel* endNote_ = nullptr;
  QLabel* drillNote_ = nullptr;
};

}  // namespace quorrel::panels::setup
