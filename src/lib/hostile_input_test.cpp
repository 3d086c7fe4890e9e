// Hostile files and awkward orders of input through the whole window: each
// is refused with its message or taken in bounds, and the work open before
// stays as it was.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "app/frame/chrome.h"
#include "app/frame/print_session.h"
#include "app/frame/root_view.h"
#include "app/frame/steps_bar.h"
#include "app/model/record_json.h"
#include "app/store/store.h"
#include "app/ui/testing/widget_testing.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/gripper_road.h"
#include "src/lib/testing/road_driver.h"

namespace quorrel::host {
namespace {

using testing::RoadDriver;

const QString kFixtures = QStringLiteral(QUORREL_FIXTURES_DIR "/");

// With QUORREL_SHOTS naming a folder, the window as the test leaves it.
void shot(RoadDriver& road, const char* name) {
  if (const char* dir = std::getenv("QUORREL_SHOTS")) road.window().grab().save(QDir(dir).filePath(name));
}

// The steps that show the Operations table change the store twice; the
// first change rebuilds the bar whose step is being run.
TEST(HostileInput, StepsThatLeaveTheQuoteTabRunWholeOnTheRebuiltBar) {
  for (const auto& [key, mode] :
       {std::pair{frame::StepKey::Stock, model::Mode::SkBox}, {frame::StepKey::Ops, model::Mode::Pan}}) {
    QTemporaryDir dir;
    RoadDriver road(dir.path());
    ASSERT_TRUE(road.openPrints({kFixtures + testing::kGripperPrint}));
    ASSERT_EQ(testing::scaleGripper(road), "");
    const model::ProjectStore& store = road.app().store();
    road.key(Qt::Key_Escape);
    ASSERT_TRUE(road.click("Quote"));
    ASSERT_EQ(store.state().bottomTab, model::BottomTab::Quote);
    ASSERT_EQ(store.state().mode, model::Mode::Pan);

    QPushButton* step = road.window().findChild<frame::StepsBar*>()->stepButton(key);
    QTest::mouseClick(step, Qt::LeftButton);
    RoadDriver::settle();
    EXPECT_EQ(store.state().bottomTab, model::BottomTab::Ops);
    EXPECT_EQ(store.state().mode, mode);
    shot(road, key == frame::StepKey::Stock ? "step-stock.png" : "step-operations.png");
  }
}

}  // namespace
}  // namespace quorrel::host
