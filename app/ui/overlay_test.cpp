/*
 * Drives the overlays with simulated keys, clicks and drops and checks which widget reacts. Each
 * test builds a fresh `Screen`, whose window content and dialog sheet compete for the same input.
 * Mostly the window is shown and activated first, because `hasFocus()` holds only in the active
 * window; one test opens the dialog before that on purpose. Events are often sent straight to a
 * covered widget, so an unchanged text or count shows that the gate dropped them.
 */
#include "app/ui/overlay.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QUrl>
#include <QVBoxLayout>

#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"

namespace quorrel::ui {
namespace {

using testing::showActive;

class DropTarget : public QWidget {
 public:
  DropTarget() { setAcceptDrops(true); }
  int entered = 0;
  int dropped = 0;

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override {
    ++entered;
    // Qt sends no drop to a widget that refused the drag's entry, so this has to accept for
    // `dropped` to rise.
    e->acceptProposedAction();
  }
  void dropEvent(QDropEvent* e) override {
    ++dropped;
    e->acceptProposedAction();
  }
};

// A window with a box, a button and a drop target, and an overlay with a
// box and two buttons of its own.
struct Screen {
  Screen() {
    window.resize(640, 420);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(contentEdit);
    layout->addWidget(contentButton);
    layout->addWidget(drops);
    shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &window);
    // The layout has already moved `contentEdit` into `window`; without a parent the box would be
    // its own top-level window, and the dialog would cover that instead.
    dialog = new OverlayDialog(contentEdit);
    dialog->setSheetSize(420);
    auto* sheetLayout = new QVBoxLayout(dialog->sheet());
    sheetLayout->addWidget(sheetEdit);
    sheetLayout->addWidget(cancel);
    sheetLayout->addWidget(ok);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &OverlayDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &OverlayDialog::accept);
  }

  void drop(QWidget* on) {
    // The data lives on the stack, so the drop has to be over when `dropThrough()` returns.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/part.pdf")});
    testing::dropThrough(on, {5, 5}, &data);
  }

  // Owns the widgets below: the layouts and the shortcut's parent put them in its tree, so nothing
  // here deletes them.
  QWidget window;
  QLineEdit* contentEdit = new QLineEdit;
  QPushButton* contentButton = new QPushButton("Content");
  DropTarget* drops = new DropTarget;
  QShortcut* shortcut = nullptr;
  OverlayDialog* dialog = nullptr;
  QLineEdit* sheetEdit = new QLineEdit;
  QPushButton* cancel = new QPushButton("Cancel");
  QPushButton* ok = new QPushButton("OK");
};

TEST(ModalOverlay, ContentIsInertWhileOpenAndLiveAfterwards) {
  Screen s;
  ASSERT_TRUE(showActive(&s.window));
  s.contentEdit->setFocus();
  QSignalSpy clicks(s.contentButton, &QPushButton::clicked);
  QSignalSpy saves(s.shortcut, &QShortcut::activated);

  s.dialog->open();
  EXPECT_EQ(s.dialog->geometry(), s.window.rect());
  EXPECT_TRUE(s.sheetEdit->hasFocus());  // the focus moved into the overlay
  QTest::keyClicks(s.contentEdit, "abc");
  QTest::mouseClick(s.contentButton, Qt::LeftButton);
  s.drop(s.drops);
  // The shortcut's parent is the window, outside the overlay, so the gate drops its event even
  // though the key goes to a box inside.
  QTest::keyClick(s.sheetEdit, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(s.contentEdit->text(), "");
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_EQ(s.drops->entered + s.drops->dropped, 0);
  EXPECT_EQ(saves.count(), 0);
  s.contentEdit->setFocus();  // the focus cannot be pulled out either
  EXPECT_TRUE(s.dialog->isAncestorOf(QApplication::focusWidget()));
  QTest::keyClicks(s.sheetEdit, "12");
  EXPECT_EQ(s.sheetEdit->text(), "12");

  s.dialog->close();
  EXPECT_TRUE(s.contentEdit->hasFocus());  // back where it was
  QTest::keyClicks(s.contentEdit, "abc");
  QTest::mouseClick(s.contentButton, Qt::LeftButton);
  s.drop(s.drops);
  EXPECT_EQ(s.contentEdit->text(), "abc");
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(s.drops->dropped, 1);
}

TEST(ModalOverlay, TabCyclesInsideTheOverlay) {
  Screen s;
  ASSERT_TRUE(showActive(&s.window));
  s.dialog->open();
  std::vector<QWidget*> seen;
  // Three stops and four presses: the third wraps from `ok` to `sheetEdit`, the fourth goes on to
  // `cancel`.
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    seen.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(seen, (std::vector<QWidget*>{s.cancel, s.ok, s.sheetEdit, s.cancel}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), s.sheetEdit);
}

TEST(ModalOverlay, HigherLayerStaysOnTopAndHandsOverWhenClosed) {
  Screen s;
  ASSERT_TRUE(showActive(&s.window));
  // Declared after `s`, so it is destroyed first and leaves the window's children before the
  // window deletes them.
  ModalOverlay terms(&s.window);
  auto* accept = new QPushButton("I accept", terms.sheet());
  terms.setLayer(1);
  terms.setShade(color(Token::Plate));
  terms.setInitialFocus(accept);
  terms.open();
  s.dialog->open();  // the welcome dialog opens later but waits underneath
  // The layer is compared before the opening number: as the first two openings these would be (1,
  // 1) and (0, 2), and the terms win.
  EXPECT_EQ(ModalOverlay::topmostOf(&s.window), &terms);
  EXPECT_TRUE(accept->hasFocus());
  QTest::keyClicks(s.sheetEdit, "Acme");
  EXPECT_EQ(s.sheetEdit->text(), "");

  terms.close();
  EXPECT_EQ(ModalOverlay::topmostOf(&s.window), s.dialog);
  EXPECT_TRUE(s.sheetEdit->hasFocus());
}

TEST(ModalOverlay, OpenedBeforeTheWindowShowsItTakesTheFocusOnShow) {
  Screen s;
  s.dialog->setInitialFocus(s.ok);
  s.dialog->open();
  // A child of a hidden window is not visible, so `topmostOf()` skips the dialog and `open()`
  // places no focus; the event filter does so on show or activation.
  EXPECT_EQ(ModalOverlay::topmostOf(&s.window), nullptr);  // nothing shows yet
  ASSERT_TRUE(showActive(&s.window));
  EXPECT_EQ(ModalOverlay::topmostOf(&s.window), s.dialog);
  EXPECT_TRUE(s.ok->hasFocus());
  EXPECT_EQ(s.dialog->geometry(), s.window.rect());
}

TEST(OverlayDialog, EnterEscapeAndTheDefaultButton) {
  Screen s;
  ASSERT_TRUE(showActive(&s.window));
  QSignalSpy finished(s.dialog, &OverlayDialog::finished);
  s.dialog->setDefaultButton(s.ok);

  s.dialog->open();
  QTest::keyClick(s.sheetEdit, Qt::Key_Escape);  // escape does not close by default
  EXPECT_TRUE(s.dialog->isOpen());
  QTest::keyClick(s.sheetEdit, Qt::Key_Return);  // a box submits the form
  ASSERT_EQ(finished.count(), 1);
  EXPECT_TRUE(finished.at(0).at(0).toBool());

  s.dialog->open();
  // `ok` is still the default button, so a false result below shows that the focused button went
  // first.
  s.cancel->setFocus();
  QTest::keyClick(s.cancel, Qt::Key_Return);  // a focused button answers itself
  ASSERT_EQ(finished.count(), 2);
  EXPECT_FALSE(finished.at(1).at(0).toBool());

  s.dialog->setEscapeCloses(true);
  s.dialog->open();
  QTest::keyClick(s.sheetEdit, Qt::Key_Escape);
  EXPECT_FALSE(s.dialog->isOpen());
  EXPECT_EQ(finished.count(), 3);
}

TEST(ModalOverlay, FollowsTheWindowSizeAndCentresTheSheet) {
  Screen s;
  ASSERT_TRUE(showActive(&s.window));
  s.dialog->setSheetSize(736, 0.94, 0.88);
  s.dialog->open();
  s.window.resize(700, 500);
  QApplication::processEvents();
  EXPECT_EQ(s.dialog->geometry(), QRect(0, 0, 700, 500));
  const QRect sheet = s.dialog->sheet()->geometry();
  EXPECT_EQ(sheet.width(), 658);  // 94 % of 700 is less than 736
  EXPECT_EQ(sheet.height(), 440);
  // The margins are (700 - 658) / 2 = 21 and (500 - 440) / 2 = 30, with no odd pixel to shift the
  // centre.
  EXPECT_EQ(sheet.center(), QRect(0, 0, 700, 500).center());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(s.dialog)->role(), QAccessible::Dialog);
}

}  // namespace
}  // namespace quorrel::ui
