#include "src/lib/testing/key_road.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSet>
#include <cmath>
#include <cstdio>

#include "app/canvas/qt/print_canvas.h"
#include "app/ui/testing/widget_testing.h"
#include "src/lib/main_window.h"

namespace quorrel::host::testing {

bool KeyRoad::tabTo(const QString& name, QWidget* within, bool back) {
  const QString step = back ? name + " (Shift+Tab)" : name;
  QSet<QWidget*> met;
  for (int presses = 0; presses < 1000; ++presses) {
    // Offscreen, a list shown under a box (the tool list) takes the window's
    // activation, which a real window system leaves where it was.
    if (!QApplication::activePopupWidget() && QApplication::activeWindow() != &road_.window()) {
      QApplication::setActiveWindow(&road_.window());
      RoadDriver::settle();
    }
    QWidget* f = QApplication::focusWidget();
    auto* b = qobject_cast<QAbstractButton*>(f);
    if (f && (f->accessibleName() == name || (b && b->text() == name)) &&
        (!within || within->isAncestorOf(f))) {
      tabs_.emplace_back(step, presses);
      return true;
    }
    // Round the window, or the focus dropped: the control is out of reach.
    if (presses > 0 && (!f || met.contains(f))) break;
    met.insert(f);
    ui::testing::keyThrough(&road_.window(), back ? Qt::Key_Backtab : Qt::Key_Tab);
  }
  tabs_.emplace_back(step, -1);
  return false;
}

void KeyRoad::key(Qt::Key key, Qt::KeyboardModifiers mods) {
  ui::testing::keyThrough(&road_.window(), key, mods);
  RoadDriver::settle();
}

void KeyRoad::type(const QString& text) {
  ui::testing::typeThrough(&road_.window(), text);
  RoadDriver::settle();
}

void KeyRoad::clickPrint(Point p) {
  canvas::PrintCanvas& c = road_.canvas();
  const Point v = c.controller().transform().toView(p);
  const QPoint at(static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y)));
  ui::testing::moveThrough(&c, at);
  ui::testing::clickThrough(&c, at);
  RoadDriver::settle();
}

QString KeyRoad::focusName() const {
  QWidget* f = QApplication::focusWidget();
  return f ? f->accessibleName() : QString();
}

void KeyRoad::printTabs(const char* road) const {
  std::printf("Tab presses, %s:", road);
  int total = 0;
  for (const auto& [step, n] : tabs_) {
    std::printf(" %s %d;", qPrintable(step), n);
    total += n > 0 ? n : 0;
  }
  std::printf(" in all %d\n", total);
  std::fflush(stdout);
}

QStringList priceTable(RoadDriver& road) {
  QStringList out;
  auto* table = road.window().findChild<QWidget*>("priceTable");
  auto* grid = table ? qobject_cast<QGridLayout*>(table->layout()) : nullptr;
  if (!grid) return out;
  for (int r = 0; r < grid->rowCount(); ++r) {
    for (int c = 0; c < grid->columnCount(); ++c) {
      QLayoutItem* item = grid->itemAtPosition(r, c);
      auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
      out.push_back(label ? label->text() : QString());
    }
    out.push_back(QStringLiteral("\n"));
  }
  return out;
}

QStringList rowOf(const QStringList& table, const QString& label) {
  QStringList out;
  const auto at = table.indexOf(label);
  if (at < 0) return out;
  for (auto i = at + 1; i < table.size() && table[i] != "\n"; ++i) {
    if (!table[i].isEmpty()) out.push_back(table[i]);
  }
  return out;
}

}  // namespace quorrel::host::testing
