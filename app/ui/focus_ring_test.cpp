// The focus ring in pixels, grabbed from a shown window: a ring in the
// accent colour, set apart from the control by a pixel of what lies behind
// it, on every control the keyboard reaches, navy ones included.
#include "app/ui/focus_ring.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/ui/buttons.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"

namespace quorrel::ui {
namespace {

using namespace testing;

TEST(FocusRing, RingsEveryControlTheKeyboardReachesAndNoneAClickFocused) {
  applyTheme(*qApp);
  QWidget window;
  auto* col = new QVBoxLayout(&window);
  col->setContentsMargins(16, 16, 16, 16);
  col->setSpacing(12);
  auto* field = new QLineEdit;
  auto* accept = new PrimaryButton("I accept");
  auto* line = new PlainButton("Line");
  setPressedLook(line, true);
  auto* tick = new QCheckBox("These times and settings look right to me.");
  tick->setChecked(true);
  auto* skip = new PlainButton("Skip for now");
  for (QWidget* w : std::initializer_list<QWidget*>{field, accept, line, tick, skip}) col->addWidget(w);
  ASSERT_TRUE(showActive(&window));
  clickThrough(field);
  for (QWidget* control : std::initializer_list<QWidget*>{accept, line, tick, skip}) {
    SCOPED_TRACE(control->accessibleName().isEmpty() ? control->metaObject()->className()
                                                     : control->accessibleName().toStdString());
    keyThrough(&window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), control);
    const RingLook look = lookAround(control, color(Token::Layout));
    EXPECT_TRUE(look.ring);
    EXPECT_TRUE(look.gap);
  }
  // A click focuses without the ring; the next Tab rings again.
  clickThrough(accept);
  ASSERT_TRUE(accept->hasFocus());
  EXPECT_FALSE(lookAround(accept, color(Token::Layout)).ring);
  EXPECT_EQ(shownFocusRing(), nullptr);
  keyThrough(&window, Qt::Key_Backtab);
  ASSERT_TRUE(field->hasFocus());
  EXPECT_TRUE(lookAround(field, color(Token::Layout)).ring);

  // Keys the program hands on (a dialog's first box) ring as the user's
  // last input was: not after a click, after a key.
  clickThrough(skip);
  tick->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(shownFocusRing(), nullptr);
  keyThrough(&window, Qt::Key_Shift);
  accept->setFocus(Qt::OtherFocusReason);
  EXPECT_TRUE(lookAround(accept, color(Token::Layout)).ring);
}

}  // namespace
}  // namespace quorrel::ui
