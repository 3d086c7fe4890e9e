#pragma once
// The road by keyboard: Tab from wherever the keyboard is to each next
// control, the presses counted per step, and keys handed to the window as
// the window system hands them. The print itself is pointed at with the
// mouse.

#include <QString>
#include <QStringList>
#include <Qt>
#include <string>
#include <utility>
#include <vector>

#include "src/lib/testing/road_driver.h"

namespace quorrel::host::testing {

class KeyRoad {
 public:
  explicit KeyRoad(RoadDriver& road) : road_(road) {}

  // Tab (Shift+Tab when `back`) to the control of this name (its accessible
  // name, or a button's text), inside `within` when given; false when Tab
  // goes round the window, or drops the focus, without reaching it. The
  // presses are kept.
  bool tabTo(const QString& name, QWidget* within = nullptr, bool back = false);
  void key(Qt::Key key, Qt::KeyboardModifiers mods = {});
  void type(const QString& text);
  // A left click on the print at a page point.
  void clickPrint(Point p);
  // The accessible name of the control the keyboard is on.
  QString focusName() const;

  // From "Done, price it" to the review ticked: Enter on the steps bar's
  // button, then each field the Enter walk comes to filled, in the order
  // of `fields` (the walk may end before the last), the lots typed, and
  // the review opened, ticked and closed. Empty when every step went
  // through, else the step that stalled.
  std::string quote(const std::vector<std::pair<QString, QString>>& fields, const QString& lots);

  // The Tab presses of each step, in order.
  const std::vector<std::pair<QString, int>>& tabs() const { return tabs_; }
  // Prints them, one line for the road.
  void printTabs(const char* road) const;
  // The steps whose presses left the band of `slack` round what they take
  // (fewer: a Tab order that skips controls; more: one that goes the long
  // way round), one line each, and the steps taken without a count or
  // counted but not taken; empty when the road kept to `take`, the steps
  // and their presses in order.
  std::string tabsOutside(const std::vector<std::pair<QString, int>>& take, int slack = 1) const;

 private:
  RoadDriver& road_;
  std::vector<std::pair<QString, int>> tabs_;
};

// The texts of the price table on the Quote tab, row by row, each row ended
// by "\n".
QStringList priceTable(RoadDriver& road);
// The cells after the row's label, up to the row's end.
QStringList rowOf(const QStringList& table, const QString& label);

}  // namespace quorrel::host::testing
