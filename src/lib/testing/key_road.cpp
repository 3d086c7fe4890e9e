#include "src/lib/testing/key_road.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <algorithm>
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

namespace {

// The send button, where the Enter walk ends.
bool onSend() {
  auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget());
  return b && b->text() == "Review quote";
}

// The keyboard is in the box of this name, and the box is ready for typing:
// a text it was given on the way in is selected, so typing replaces it.
bool readyIn(const QString& name) {
  QWidget* f = QApplication::focusWidget();
  if (!f || f->accessibleName() != name) return false;
  auto* line = qobject_cast<QLineEdit*>(f);
  return !line || line->text().isEmpty() || line->hasSelectedText();
}

}  // namespace

std::string KeyRoad::quote(const std::vector<std::pair<QString, QString>>& fields, const QString& lots) {
  if (!tabTo("Next step")) return "Done, price it";
  key(Qt::Key_Return);
  for (const auto& [name, text] : fields) {
    // The Enter walk moves the keyboard in the handling of the key, before
    // the next one: no wait.
    if (onSend()) break;
    if (!readyIn(name)) return name.toStdString();
    type(text);
    // A suggestion list open under the box is closed first, as by a user.
    if (QApplication::activePopupWidget()) key(Qt::Key_Escape);
    key(Qt::Key_Return);
  }
  // The walk ends on the send button; the lots are not a gap, and sit a
  // little before it: back to them.
  auto* send = qobject_cast<QPushButton*>(QApplication::focusWidget());
  if (!send || send->text() != "Review quote") return "the send button";
  if (!tabTo("Lot sizes", nullptr, true)) return "Lot sizes";
  type(lots);
  if (!tabTo("Review quote")) return "Review quote";
  key(Qt::Key_Return);
  QWidget* review = ui::testing::findByAccessibleName(&road_.window(), "Review before pricing");
  if (!review || !review->isVisible()) return "the review";
  if (!tabTo("These times and settings look right to me.", review)) return "the tick";
  key(Qt::Key_Space);
  auto* tick =
      ui::testing::findByAccessibleName<QCheckBox>(review, "These times and settings look right to me.");
  if (!tick || !tick->isChecked()) return "the review ticked";
  key(Qt::Key_Escape);
  return review->isVisible() ? "Escape" : "";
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

std::string KeyRoad::tabsOutside(const std::vector<std::pair<QString, int>>& take, int slack) const {
  std::string out;
  for (std::size_t i = 0; i < std::max(tabs_.size(), take.size()); ++i) {
    const QString taken = i < tabs_.size() ? tabs_[i].first : QString();
    const QString counted = i < take.size() ? take[i].first : QString();
    if (taken != counted) {
      out += "step " + std::to_string(i + 1) + ": taken \"" + taken.toStdString() + "\", counted \"" +
             counted.toStdString() + "\"\n";
      continue;
    }
    const int presses = tabs_[i].second;
    if (presses < 0 || presses < take[i].second - slack || presses > take[i].second + slack) {
      out += taken.toStdString() + ": " + std::to_string(presses) + " presses, not " +
             std::to_string(take[i].second) + " (within " + std::to_string(slack) + ")\n";
    }
  }
  return out;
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
