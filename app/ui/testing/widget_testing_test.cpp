// Failure messages read as the user reads the window: texts as text, enums
// by their names.
#include "app/ui/testing/widget_testing.h"

#include <gtest/gtest.h>

namespace quorrel::ui::testing {
namespace {

TEST(WidgetTesting, FailureMessagesNameTextsAndEnums) {
  using ::testing::PrintToString;
  EXPECT_EQ(PrintToString(QStringLiteral("Feed, mm/min")), "\"Feed, mm/min\"");
  EXPECT_EQ(PrintToString(Qt::Key_Tab), "Key_Tab");
  EXPECT_EQ(PrintToString(Qt::TabFocusReason), "TabFocusReason");
  EXPECT_EQ(PrintToString(store::Mode::SkBox), "sk-box");
  EXPECT_EQ(PrintToString(store::BottomTab::Quote), "Quote");
  EXPECT_EQ(PrintToString(records::Units::Mm), "mm");
}

}  // namespace
}  // namespace quorrel::ui::testing
