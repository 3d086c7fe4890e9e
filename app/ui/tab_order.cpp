#include "app/ui/tab_order.h"

#include <QApplication>
#include <QHash>
#include <QLayout>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <utility>

#include "app/ui/window_manners.h"

namespace quorrel::ui {

namespace {

// A widget Tab can go to when it can take the focus: it takes Tab and
// stands in for no other widget.
bool isStop(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy(); }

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
  if (isStop(w)) out << w;
  if (QLayout* layout = w->layout()) addLayoutStops(layout, out, seen);
  // Children outside any layout, after those in it; popups have a Tab order of their own.
  for (QObject* o : w->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    if (child && !child->isWindow()) addStops(child, out, seen);
  }
}

constexpr const char* kTabBlock = "tabBlock";

// The window's stops block by block; `from` is among them wherever it lies
// in a block, a stop or not.
struct WindowStops {
  QWidget* window;
  QWidget* from;
  QHash<const QWidget*, int> chainAt;
  QList<QWidget*> out;
  QSet<const QWidget*> seen;

  WindowStops(QWidget* window, QWidget* from) : window(window), from(from) {
    // Every widget of the window is in its focus chain, once: the walk
    // once round numbers each and accepts none.
    int i = 0;
    chainAt.insert(window, i++);
    nextInChain(window, [&](const QWidget* w) {
      chainAt.insert(w, i++);
      return false;
    });
    walk(window);
  }

  void walk(QWidget* w) {
    if (seen.contains(w)) return;
    seen.insert(w);
    if (w->property(kTabBlock).toBool()) {
      addBlock(w);
      return;
    }
    if (QLayout* layout = w->layout()) walkLayout(layout);
    for (QObject* o : w->children()) {
      auto* child = qobject_cast<QWidget*>(o);
      if (child && !child->isWindow()) walk(child);
    }
  }

  void walkLayout(QLayout* layout) {
    for (int i = 0; i < layout->count(); ++i) {
      QLayoutItem* item = layout->itemAt(i);
      if (QWidget* w = item->widget()) {
        walk(w);
      } else if (QLayout* inner = item->layout()) {
        walkLayout(inner);
      }
    }
  }

  // A block's stops in the order of the chain its view gave them, from the
  // first one drawn: a view keeps its stops in order among themselves, but
  // where its run begins in the window's chain depends on when each was made.
  void addBlock(QWidget* block) {
    QList<QWidget*> mine;
    const auto take = [&](QWidget* w) {
      if (w->window() == window && (isStop(w) || w == from)) mine << w;
    };
    take(block);
    for (QWidget* w : block->findChildren<QWidget*>()) take(w);
    if (mine.isEmpty()) return;
    const QList<QWidget*> drawn = tabStops(block);
    const auto first = std::find_if(drawn.begin(), drawn.end(), takesTab);
    const int start = chainAt.value(first != drawn.end() ? *first : drawn.value(0, block), 0);
    const auto n = static_cast<int>(chainAt.size());
    const auto at = [&](const QWidget* w) { return (chainAt.value(w, 0) - start + n) % n; };
    std::stable_sort(mine.begin(), mine.end(),
                     [&](const QWidget* a, const QWidget* b) { return at(a) < at(b); });
    out << mine;
  }
};

}  // namespace

bool takesTab(const QWidget* w) { return isStop(w) && canTakeFocus(w); }

QWidget* nextInChain(QWidget* from, const std::function<bool(const QWidget*)>& is, bool forward) {
  const auto step = [forward](QWidget* w) {
    return forward ? w->nextInFocusChain() : w->previousInFocusChain();
  };
  // The guard: a chain broken while it is walked never comes back.
  QWidget* w = step(from);
  for (int guard = 0; w && w != from && guard < 1000000; ++guard, w = step(w)) {
    if (is(w)) return w;
  }
  return nullptr;
}

void chainAfter(QWidget* after, const QList<QWidget*>& stops) {
  // Tab already goes from `after` to `w` when `w` is the next stop in the
  // chain, another view's stops included: most widgets made late were made
  // in drawing order, and moving each of thousands costs a walk of the
  // whole chain.
  for (QWidget* w : stops) {
    if (after && nextInChain(after, isStop) != w) QWidget::setTabOrder(after, w);
    after = w;
  }
}

QWidget* stopNear(QWidget* root, const QWidget* going) {
  const QList<QWidget*> stops = tabStops(root);
  const auto in = [going](const QWidget* w) { return w == going || going->isAncestorOf(w); };
  const auto fits = [&in](const QWidget* w) { return !in(w) && takesTab(w) && !isValueControl(w); };
  const qsizetype n = stops.size();
  qsizetype at = 0;
  while (at < n && !in(stops[at])) ++at;
  for (qsizetype i = at; i < n; ++i) {
    if (fits(stops[i])) return stops[i];
  }
  for (qsizetype i = at - 1; i >= 0; --i) {
    if (fits(stops[i])) return stops[i];
  }
  return nullptr;
}

namespace {

// The place Tab goes on from, until the keys move.
struct GoOn {
  QPointer<QWidget> from;
  bool set = false;
};

GoOn& goOn() {
  static GoOn g;
  return g;
}

}  // namespace

void goOnFrom(QWidget* from) {
  static bool watching = false;
  if (!watching && qApp) {
    watching = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [] { goOn() = {}; });
  }
  goOn() = {from, from != nullptr};
}

QWidget* takeTabStart(QWidget* focus) {
  const GoOn g = std::exchange(goOn(), {});
  const bool sameWindow = g.from && (!focus || g.from->window() == focus->window());
  return g.set && sameWindow ? g.from.data() : focus;
}

bool moveFocusOn(QWidget* window, bool forward) {
  // From a control hidden or disabled with the focus too: the manners give
  // that focus to the place its view names as it leaves.
  QWidget* focus = QApplication::focusWidget();
  QWidget* from = takeTabStart(focus);
  if (from != focus && from->window() != window) from = focus;
  if (QWidget* to = nextTabStop(window, from, forward)) {
    to->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return false;
}

void markTabBlock(QWidget* w) { w->setProperty(kTabBlock, true); }

QWidget* nextTabStop(QWidget* window, QWidget* from, bool forward) {
  if (!window || !from || from->window() != window) return nullptr;
  const WindowStops stops(window, from);
  const QList<QWidget*>& order = stops.out;
  const qsizetype at = order.indexOf(from);
  if (at < 0) return nullptr;
  const qsizetype n = order.size();
  for (qsizetype step = 1; step < n; ++step) {
    QWidget* w = order[(at + (forward ? step : n - step)) % n];
    if (w != from && takesTab(w)) return w;
  }
  return nullptr;
}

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
      const auto before = [&isMade](const QWidget* w) {
        return !isMade(w) && (w->focusPolicy() & Qt::TabFocus);
      };
      after = nextInChain(stops[j], before, false);
    }
    if (after) chainAfter(after, stops.mid(i, j - i));
    i = j;
  }
}

}  // namespace quorrel::ui
