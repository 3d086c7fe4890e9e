#include "app/ui/tab_order.h"

#include <QLayout>
#include <QSet>

namespace quorrel::ui {

namespace {

void addStops(QWidget* w, QList<QWidget*>& out, QSet<const QWidget*>& seen);

void addLayoutStops(QLayout* layout, QList<QWidget*>& out, QSet<const QWidget*>& seen) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (QWidget* w = item->widget()) {
      addStops(w, out, seen);
    } else if (QLayout* inner = item->layout()) {
      addLayoutStops(inner, out, seen);
    }
  }
}

void addStops(QWidget* w, QList<QWidget*>& out, QSet<const QWidget*>& seen) {
  if (seen.contains(w)) return;
  seen.insert(w);
  if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) out << w;
  if (QLayout* layout = w->layout()) addLayoutStops(layout, out, seen);
  // Children outside any layout, after those in it; popups have a Tab order of their own.
  for (QObject* o : w->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    if (child && !child->isWindow()) addStops(child, out, seen);
  }
}

}  // namespace

QList<QWidget*> tabStops(QWidget* root) {
  QList<QWidget*> out;
  QSet<const QWidget*> seen;
  addStops(root, out, seen);
  return out;
}

void fitTabOrder(QWidget* root, const QList<QWidget*>& made) {
  auto isMade = [&made](const QWidget* w) {
    for (const QWidget* m : made) {
      if (m == w || m->isAncestorOf(w)) return true;
    }
    return false;
  };
  const QList<QWidget*> stops = tabStops(root);
  const qsizetype n = stops.size();
  // Tab already goes from `from` to `to` when `to` is the next stop in the
  // chain: most widgets made late were made in drawing order, and moving
  // each of thousands costs a walk of the whole chain.
  const QSet<const QWidget*> stopSet(stops.begin(), stops.end());
  auto nextStopIs = [&stopSet](QWidget* from, QWidget* to) {
    QWidget* p = from->nextInFocusChain();
    for (qsizetype guard = 0; p && p != from && guard < 100000; ++guard, p = p->nextInFocusChain()) {
      if (stopSet.contains(p)) return p == to;
    }
    return false;
  };
  for (qsizetype i = 0; i < n;) {
    if (!isMade(stops[i])) {
      ++i;
      continue;
    }
    qsizetype j = i;
    while (j < n && isMade(stops[j])) ++j;
    // The run [i, j) goes right after the stop that Tab now reaches just
    // before the next one drawn after it.
    QWidget* after = i > 0 ? stops[i - 1] : nullptr;
    if (j < n) {
      after = nullptr;
      QWidget* p = stops[j];
      for (qsizetype guard = 0; guard < 100000; ++guard) {
        p = p->previousInFocusChain();
        if (!p || p == stops[j]) break;
        if (!isMade(p) && (p->focusPolicy() & Qt::TabFocus)) {
          after = p;
          break;
        }
      }
    }
    if (after) {
      for (qsizetype k = i; k < j; ++k) {
        if (!nextStopIs(after, stops[k])) QWidget::setTabOrder(after, stops[k]);
        after = stops[k];
      }
    }
    i = j;
  }
}

}  // namespace quorrel::ui
