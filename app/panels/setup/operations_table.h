#pragma once
// The bottom "Operations" tab: every setup's layers with their times, the
// setup totals with tool changes and the cycle adjustment, the part total,
// and the part's check list. Columns are sized by grips and the widths are
// kept in the stored settings.

#include <QTableView>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/panels/setup/ops_table_vm.h"
#include "app/store/store_hub.h"
#include "app/ui/ui_scale.h"

class QLabel;
class QVBoxLayout;

namespace quorrel::ui {
class LinkLines;
class SplitterHandle;
}  // namespace quorrel::ui

namespace quorrel::panels::setup {

class OpsModel;

class OperationsTable : public QWidget {
  Q_OBJECT
 public:
  explicit OperationsTable(store::StoreHub& hub, QWidget* parent = nullptr);
  ~OperationsTable() override;

  // Re-renders from the store now (what a store change does).
  void refresh();
  QTableView* table() const { return table_; }
  // The widths kept and stored: unzoomed.
  const std::array<int, kOpsColumnCount>& widths() const { return widths_; }
  // The widths as shown: at the interface zoom, and spread to fill a wider
  // panel.
  const std::array<int, kOpsColumnCount>& shownWidths() const { return shown_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateRows();
  void rebuild(std::vector<OpsRow> rows);
  void selectActive();
  QWidget* cellWidget(int row, int column) const;
  void setCellWidget(int row, int column, QWidget* widget);
  void refreshChecks();
  // The part's check list as the store has it now.
  CheckListView checksNow() const;
  // The widgets of one row (arrows and badge, description, heading line,
  // adjustment), made only for the rows in view.
  void makeRowWidgets(int row, const OpsRow& r);
  void showRowWidgets(int row, const OpsRow& r);
  void placeRowWidgets();
  // The width a column needs to show its heading whole, in screen pixels.
  int headingWidth(std::size_t column) const;
  void applyWidths();
  void placeFrozen();
  void placeGrips();
  void placeChecks();
  // The user sized the column: it keeps its width, narrower than its
  // heading too.
  bool sized(std::size_t column) const;
  // The unzoomed width a drag of the column's grip starts from.
  int dragStart(std::size_t column) const;
  void dragTo(std::size_t column, int width);
  void dragEnded();
  void selectRowOf(int row);
  // Chooses the layer of a row clicked, without scrolling the table.
  void chooseClicked(const std::string& layerId);
  void resetColumn(std::size_t column);

  // Where the keyboard focus is in the table, by what it edits, so it can
  // be put back on the same control once the rows are made again.
  struct FocusPlace {
    enum class Kind { None, Description, Adjust, Link, Other };
    Kind kind = Kind::None;
    std::string id;  // the layer or the setup
    int line = -1;   // the check list's line
    friend bool operator==(const FocusPlace&, const FocusPlace&) = default;
  };
  FocusPlace focusPlace() const;
  void placeFocus(const FocusPlace& held);
  // The row a widget in the table stands in, else -1.
  int rowOf(const QWidget* w) const;
  // The control of a row that takes the keyboard (a description or a
  // percent box), made when `make` and the row has none yet.
  QWidget* controlOf(int row, bool make);
  // The rows' controls and the check list's links, row after row, take
  // their Tab places where the table is drawn.
  void chainTabs();
  void showFocused(QWidget* w);

  store::StoreHub& hub_;
  // The rows are drawn from the model on demand: a quote of thousands of
  // layers makes no item per cell.
  OpsModel* model_;
  QTableView* table_;
  QTableView* frozen_;
  QVBoxLayout* timeBox_;  // the Time column, room under it kept level with the table
  std::vector<ui::SplitterHandle*> grips_;
  std::map<std::string, double> stored_;
  std::array<int, kOpsColumnCount> widths_{};
  std::array<int, kOpsColumnCount> shown_{};
  std::set<int> withWidgets_;  // rows whose widgets are made
  // What each setup's rows were made from, and where they stand.
  struct Block {
    records::Ref<records::Setup> setup;
    std::uint64_t timingRevision = 0;
    int firstNumber = 0;
    std::string activeId;  // the active layer, when it is in this setup
    records::Units units = records::Units::In;
    int begin = 0;
    int count = 0;
    double timedSec = 0;
    double adjustedSec = 0;
  };
  std::vector<Block> blocks_;
  records::Units units_ = records::Units::In;
  // The interface zoom the table is drawn at.
  ui::UiScale scale_;
  // The column being dragged, once the pointer moved.
  std::optional<std::size_t> dragged_;
  // The rows are being made again: Qt hands the focus of a row that goes to
  // another control, and that focus selects no layer.
  bool remaking_ = false;
  // The layer being chosen is the one of a row clicked.
  bool clicking_ = false;
  // The active layer whose row was last brought into view.
  std::string revealed_;
  // Controls were made since the Tab chain was last put in order.
  bool unchained_ = false;
  // The check list's row, made again with the rows.
  QWidget* checks_ = nullptr;
  QLabel* checkHeading_ = nullptr;
  ui::LinkLines* checkLines_ = nullptr;
  CheckListView shownChecks_;
};

}  // namespace quorrel::panels::setup
