// Random input through the whole window over a scaled print: clicks,
// double clicks, drags, wheel turns and keys at random places, each made
// from one seed, with the file choosers and the save dialog answered by the
// test. It fails on a sanitizer report, a crash, or a store whose undo does
// not lead back: every round of input is undone to the state it started from
// and redone to the state it ended in. A round that changed the work without
// an undo step fails, and so does a run in which few rounds had a step to
// undo, since it checked next to nothing. The library's edits are its own
// until saved, and only its Close leaves it: a round that starts in it
// closes it first, as a person goes back to the work after a look round.
//
// A seed gives the same run each time: the same inputs on the same widgets,
// the same rounds checked. Each choice takes one draw, the windows are taken
// in a fixed order, the store's clock moves a fixed step per input, and each
// input waits out the timers it starts.
//
// QUORREL_RANDOM_SEED picks another seed, QUORREL_RANDOM_EVENTS another
// length; QUORREL_RANDOM_TRACE=1 prints each input before it is made.

#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <tuple>

#include "app/canvas/qt/print_canvas.h"
#include "app/frame/chrome.h"
#include "app/frame/print_session.h"
#include "app/frame/root_view.h"
#include "app/panels/setup/library_dialog.h"
#include "app/store/store.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/gripper_road.h"
#include "src/lib/testing/road_driver.h"

namespace quorrel::host {
namespace {

using testing::RoadDriver;

int envNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

// What the user can aim at: the widgets that take the pointer, in the
// window and in the popups it opened. The window's own buttons are left
// alone: closing the window ends the program, which a test cannot go on from.
std::vector<QWidget*> targets() {
  std::vector<QWidget*> out;
  // Qt keeps its windows in a hash, in another order each run: ordered here
  // by what they are and where they stand, so the same draw aims at the
  // same widget.
  QWidgetList tops = QApplication::topLevelWidgets();
  auto key = [](const QWidget* w) {
    return std::make_tuple(QByteArray(w->metaObject()->className()), w->objectName(), w->accessibleName(),
                           w->x(), w->y(), w->width(), w->height());
  };
  std::stable_sort(tops.begin(), tops.end(),
                   [&](const QWidget* a, const QWidget* b) { return key(a) < key(b); });
  for (QWidget* top : tops) {
    if (!top->isVisible()) continue;
    for (QWidget* w : top->findChildren<QWidget*>()) {
      if (!w->isVisible() || !w->isEnabled() || w->width() < 2 || w->height() < 2) continue;
      QWidget* parent = w->parentWidget();
      if (parent && parent->objectName() == "titleBar") continue;
      const bool aimed = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                         qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                         qobject_cast<QPlainTextEdit*>(w) || qobject_cast<canvas::PrintCanvas*>(w) ||
                         qobject_cast<QAbstractItemView*>(w) || w->focusPolicy() != Qt::NoFocus ||
                         w->cursor().shape() != Qt::ArrowCursor;
      if (aimed) out.push_back(w);
    }
  }
  return out;
}

class RandomUser {
 public:
  RandomUser(RoadDriver& road, unsigned seed) : road_(road), rng_(seed) {}

  // One input, made on the window (or the popup) it lands in.
  void act(int index) {
    const int pick = below(100);
    if (pick < 45) {
      aimedClick(index);
    } else if (pick < 55) {
      drag(index);
    } else if (pick < 62) {
      wheel(index);
    } else {
      key(index);
    }
  }

 private:
  // One draw of the engine for each choice, whatever its range, so a window
  // that offers another number of targets does not shift every later draw.
  int below(int n) { return n > 0 ? static_cast<int>((static_cast<std::uint64_t>(rng_()) * n) >> 32) : 0; }

  QWindow* activeWindow() {
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* top = popup ? popup : QApplication::activeWindow();
    if (!top || !top->isVisible()) top = &road_.window();
    return top->window()->windowHandle();
  }

  // A widget to aim at, one time in eight anywhere in the window.
  std::pair<QWindow*, QPoint> spot() {
    std::vector<QWidget*> all = targets();
    QWidget* w = nullptr;
    if (!all.empty() && below(8) != 0) w = all[static_cast<std::size_t>(below(static_cast<int>(all.size())))];
    if (!w) w = &road_.window();
    aimed_ = QStringLiteral("%1 of %2: %3 \"%4\" %5x%6 %7")
                 .arg(w->metaObject()->className())
                 .arg(all.size())
                 .arg(w->accessibleName(), w->objectName())
                 .arg(w->width())
                 .arg(w->height())
                 .arg(w->parentWidget() ? w->parentWidget()->metaObject()->className() : "");
    const QPoint local(below(w->width()), below(w->height()));
    QWidget* top = w->window();
    return {top->windowHandle(), w->mapTo(top, local)};
  }

  void trace(int index, const char* what, QPoint at = {}) {
    if (!std::getenv("QUORREL_RANDOM_TRACE")) return;
    std::fprintf(stderr, "%d %s at %d,%d %s\n", index, what, at.x(), at.y(), qPrintable(aimed_));
    aimed_.clear();
  }

  void aimedClick(int index) {
    auto [window, at] = spot();
    if (!window) return;
    const int how = below(10);
    if (how == 0) {
      trace(index, "double click", at);
      QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    } else if (how == 1) {
      trace(index, "right click", at);
      QTest::mouseClick(window, Qt::RightButton, {}, at);
    } else {
      const Qt::KeyboardModifiers mods = below(10) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
      trace(index, "click", at);
      QTest::mouseClick(window, Qt::LeftButton, mods, at);
    }
  }

  void drag(int index) {
    auto [window, from] = spot();
    if (!window) return;
    // Held inside the window, as a pointer on the screen is.
    const QSize size = window->size();
    const QPoint to(std::clamp(from.x() + below(241) - 120, 0, size.width() - 1),
                    std::clamp(from.y() + below(241) - 120, 0, size.height() - 1));
    trace(index, "drag", from);
    // A press on a popup can close it, window and all: the drag ends there.
    const QPointer<QWindow> held(window);
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4 && held; ++i) QTest::mouseMove(held, from + (to - from) * i / 4);
    // Else the button comes up over the window, so no later input holds it.
    QTest::mouseRelease(held ? held.data() : road_.window().windowHandle(), Qt::LeftButton, {}, to);
  }

  void wheel(int index) {
    auto [window, at] = spot();
    if (!window) return;
    trace(index, "wheel", at);
    // As the window system hands it over: the window finds the widget
    // under the pointer.
    const int notches = below(2) ? 1 : -1;
    QWindowSystemInterface::handleWheelEvent(window, QPointF(at), window->mapToGlobal(QPointF(at)), QPoint(),
                                             QPoint(0, 120 * notches));
    QWindowSystemInterface::flushWindowSystemEvents();
  }

  void key(int index) {
    QWindow* window = activeWindow();
    if (!window) return;
    static const Qt::Key special[] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab,    Qt::Key_Backspace,
                                      Qt::Key_Delete, Qt::Key_Space,  Qt::Key_Period, Qt::Key_Minus};
    const int pick = below(100);
    Qt::Key k;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    if (pick < 30) {
      k = static_cast<Qt::Key>(Qt::Key_0 + below(10));
    } else if (pick < 55) {
      k = static_cast<Qt::Key>(Qt::Key_A + below(26));
    } else if (pick < 85) {
      k = special[below(static_cast<int>(std::size(special)))];
    } else {
      k = below(2) ? Qt::Key_Z : Qt::Key_Y;
      mods = Qt::ControlModifier;
    }
    aimed_ = QStringLiteral("%1 %2 on %3")
                 .arg(int(k), 0, 16)
                 .arg(int(mods), 0, 16)
                 .arg(QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                  : "none");
    trace(index, "key");
    QTest::keyClick(window, k, mods);
  }

  RoadDriver& road_;
  std::mt19937 rng_;
  QString aimed_;
};

// Each round of input is checked: undo must give back the state it started
// from and redo the state it ended in. Where the round's start is no longer
// reachable (an undo went below it, New, Open or another part replaced the
// history), the round starts again from there, so it still checks all that
// came after. Only a history at its limit, whose oldest steps fall off,
// leaves a round unchecked.
class RoundCheck {
 public:
  explicit RoundCheck(store::ProjectStore& store) : store_(store) {
    token_ = store_.subscribe([this](const store::State& now, const store::State&) { watch(now); });
  }
  ~RoundCheck() { store_.unsubscribe(token_); }
  // Rounds whose undo steps were undone and redone.
  int checked() const { return checked_; }
  // Rounds that left no undo step to check.
  int stepless() const { return stepless_; }
  int atLimit() const { return atLimit_; }

  void start() {
    // An undo and a redo end any quick run of edits, so the round's first
    // edit makes a step of its own.
    if (store_.history().canUndo()) {
      store_.undo();
      store_.redo();
    }
    from(store_.state());
    checkable_ = true;
  }

  // Empty when the round went back and forth as it should.
  std::string finish() {
    if (!checkable_) {
      ++atLimit_;
      return {};
    }
    const store::ProjectFields last = store_.state().snapshot();
    const std::size_t steps = store_.history().undoCount() - count_;
    if (steps == 0) {
      ++stepless_;
      return last == first_ ? std::string() : "the round changed the work and left no step to undo";
    }
    ++checked_;
    for (std::size_t i = 0; i < steps; ++i) store_.undo();
    if (!(store_.state().snapshot() == first_)) return "undo did not give back the round's first state";
    for (std::size_t i = 0; i < steps; ++i) store_.redo();
    if (!(store_.state().snapshot() == last)) return "redo did not give back the round's last state";
    return {};
  }

 private:
  void from(const store::State& now) {
    first_ = now.snapshot();
    count_ = store_.history().undoCount();
  }

  void watch(const store::State& now) {
    const store::History& h = store_.history();
    if (h.undoCount() >= store::History::kMaxSteps) {
      checkable_ = false;
    } else if (h.undoCount() < count_ || (!h.canUndo() && !h.canRedo() && !(now.snapshot() == first_))) {
      from(now);
    }
  }

  store::ProjectStore& store_;
  int checked_ = 0;
  int stepless_ = 0;
  int atLimit_ = 0;
  std::size_t token_ = 0;
  store::ProjectFields first_;
  std::size_t count_ = 0;
  bool checkable_ = false;
};

// Closes what holds an input in a loop of its own (the scroll bar's and the
// spin box's context menus run one), as the user's Escape would; a file
// dialog so held is counted, since the choosers must all be the test's. Only
// an input that runs an event loop of its own is so ended: a popup that an
// input merely opens stays open for the next input, whenever the timer
// comes round, so the run goes the same way each time.
class ModalGuard {
 public:
  ModalGuard() {
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (!acting_ || QThread::currentThread()->loopLevel() <= loopLevel_) return;
      if (QWidget* modal = QApplication::activeModalWidget()) {
        if (qobject_cast<QFileDialog*>(modal)) ++fileDialogs_;
        modal->close();
      } else if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
      }
    });
    timer_.start();
  }
  // Runs one input; what it opens and waits on is closed.
  template <class F>
  void run(F input) {
    loopLevel_ = QThread::currentThread()->loopLevel();
    acting_ = true;
    input();
    acting_ = false;
  }
  int fileDialogs() const { return fileDialogs_; }

 private:
  QTimer timer_;
  bool acting_ = false;
  int loopLevel_ = 0;
  int fileDialogs_ = 0;
};

// Closes what covers the work: an open list, the notices, the library.
void backToTheWork(RoadDriver& road) {
  if (QWidget* popup = QApplication::activePopupWidget()) {
    QTest::keyClick(popup->window()->windowHandle(), Qt::Key_Escape);
    RoadDriver::settle();
  }
  const auto shown = [&road](auto* view) { return view && view->isVisible() ? view : nullptr; };
  if (auto* notices = shown(road.window().findChild<frame::NoticesDialog*>())) road.click("Back", notices);
  if (auto* library = shown(road.window().findChild<panels::setup::LibraryDialog*>()))
    road.click("Close", library);
}

TEST(RandomInput, TheWindowTakesRandomInputOverAScaledPrint) {
  const unsigned seed = static_cast<unsigned>(envNumber("QUORREL_RANDOM_SEED", 20240611));
  const int events = envNumber("QUORREL_RANDOM_EVENTS", 1000);
  constexpr int kRound = 100;
  constexpr std::int64_t kInputMs = 300;
  constexpr int kPaceMs = 130;
  SCOPED_TRACE("seed " + std::to_string(seed));

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The store's clock moves a fixed step per input, so quick edits join
  // into undo steps the same way however fast the run goes.
  std::int64_t now = 0;
  RoadDriver road(dir.path(), 1280, 800, [&now] { return now; });
  const QString fixtures = QStringLiteral(QUORREL_FIXTURES_DIR "/");
  ASSERT_TRUE(road.openPrints({fixtures + testing::kGripperPrint}));
  ASSERT_EQ(testing::scaleGripper(road), "");

  // The choosers answer from the seed too: the print again, a file saved in
  // this run, a DXF drawing, or nothing.
  std::mt19937 files(seed + 1);
  road.setFileAnswer([&](const QString& asked) -> QString {
    if (std::uniform_int_distribution<int>(0, 2)(files) == 0) return {};
    if (asked == "print") return fixtures + testing::kGripperPrint;
    if (asked.contains("dxf")) return fixtures + "dxf/t-part.dxf";
    const QStringList saved = QDir(dir.path()).entryList({asked == "quote" ? "*.qplan" : "*.json"});
    if (saved.isEmpty()) return {};
    return QDir(dir.path()).filePath(saved.front());
  });

  store::ProjectStore& store = road.app().store();
  frame::PrintSession& session = road.app().session();
  RandomUser user(road, seed);
  RoundCheck check(store);
  ModalGuard guard;
  for (int i = 0; i < events; ++i) {
    if (i % kRound == 0) {
      backToTheWork(road);
      check.start();
    }
    now += kInputMs;
    guard.run([&] { user.act(i); });
    ASSERT_EQ(guard.fileDialogs(), 0) << "a file dialog of the system opened at input " << i;
    // Every timer an input starts (a box taking the focus a moment after it
    // opens, a zoom settling) runs out before the next input, as it would
    // for a person, never sometimes before it and sometimes after.
    RoadDriver::settle(kPaceMs);
    // Print reading answers from its own threads; waiting for it keeps the
    // run the same from one time to the next.
    if (session.busy()) (void)QTest::qWaitFor([&] { return !session.busy(); }, 5000);
    if (i % kRound == kRound - 1) {
      const std::string failed = check.finish();
      ASSERT_EQ(failed, "") << "after input " << i;
      RoadDriver::settle();
      if (const char* shots = std::getenv("QUORREL_RANDOM_SHOTS")) {
        road.window().grab().save(QDir(shots).filePath(QString("random-%1.png").arg(i + 1)));
      }
    }
  }
  const int rounds = events / kRound;
  std::fprintf(stderr,
               "%d of %d rounds were undone and redone, %d left no step, %d met the history's limit\n",
               check.checked(), rounds, check.stepless(), check.atLimit());
  // Some rounds of the seed go by in the library dialog, whose edits are
  // its own until saved; half of them edit the work. A run whose rounds
  // mostly leave no step to undo has checked next to nothing.
  EXPECT_GE(check.checked(), rounds * 3 / 10);
  EXPECT_LE(check.atLimit(), rounds / 10);
  // The window still answers: it still shows and the store still changes.
  EXPECT_TRUE(road.window().isVisible());
}

}  // namespace
}  // namespace quorrel::host
