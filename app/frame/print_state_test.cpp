/*
 * Drives a real print session with a fake service whose opens and renders finish only on request,
 * and counts the signals that PrintState sends at each step.
 */
#include "app/frame/print_state.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/frame/testing/fake_print_service.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::frame {
namespace {

TEST(PrintState, SignalsShownPagesAndBusyOnlyOnChange) {
  store::testing::StoreFixture f;
  testing::FakeService service;
  PrintSession session(f.s(), service);
  PrintState state(session);
  QSignalSpy rendered(&state, &PrintState::renderedChanged);
  QSignalSpy busy(&state, &PrintState::busyChanged);

  session.openPrintFile(testing::pdf("a.pdf"));
  service.finishOpen(3);
  EXPECT_EQ(rendered.count(), 0) << "the print shows once its first page is drawn";
  // Draws the first page: busy falls here, having risen at the open, which makes two signals.
  service.finishRender();
  ASSERT_EQ(rendered.count(), 1);
  ASSERT_EQ(busy.count(), 2) << "one busy stretch across the open and the first page";
  EXPECT_TRUE(busy[0][0].toBool());
  EXPECT_FALSE(busy[1][0].toBool());

  f.s().setPage(2);
  f.s().setPage(3);  // overtakes the render of page 2
  // This answers the render of page 2, which page 3 has overtaken, so the count stays at 1.
  service.finishRender();
  EXPECT_EQ(rendered.count(), 1) << "an overtaken render never shows";
  service.finishRender();
  ASSERT_EQ(rendered.count(), 2);
  EXPECT_EQ(rendered[1][0].value<print::PageRenderRef>()->page, 3);
  EXPECT_EQ(state.rendered()->page, 3);
  EXPECT_EQ(busy.count(), 4) << "one busy stretch across both renders";

  // Closing the print emits a third time, now with a null page.
  session.clearPrint();
  ASSERT_EQ(rendered.count(), 3);
  EXPECT_FALSE(state.rendered());
}

}  // namespace
}  // namespace quorrel::frame
