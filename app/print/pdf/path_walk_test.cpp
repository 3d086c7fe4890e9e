/*
 * Walks a small MuPDF path into a recording collector and checks the steps it receives, first to
 * the end and then with the collector throwing part way. The fixture builds the same path for each
 * test, a closed shape and a rectangle, which come out as nine steps.
 */
#include "app/print/pdf/path_walk.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace quorrel::print::detail {
namespace {

// Writes down each step it is given and runs out of memory at step `failAt`.
struct Recorder {
  std::vector<std::string> steps;
  // No walk gets this far, so a plain Recorder takes every step.
  std::size_t failAt = SIZE_MAX;

  void step(std::string s) {
    // Thrown before the push, so steps keeps exactly `failAt` entries.
    if (steps.size() == failAt) throw std::bad_alloc();
    steps.push_back(std::move(s));
  }
  void moveTo(double x, double y) { step("M" + std::to_string(int(x)) + "," + std::to_string(int(y))); }
  void lineTo(double x, double y) { step("L" + std::to_string(int(x)) + "," + std::to_string(int(y))); }
  void curveTo(double, double, double, double, double, double) { step("C"); }
  void quadTo(double, double, double, double) { step("Q"); }
  void closePath() { step("Z"); }
};

class PathWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    ASSERT_NE(ctx, nullptr);
    path = fz_new_path(ctx);
    fz_moveto(ctx, path, 0, 0);
    fz_lineto(ctx, path, 10, 0);
    fz_curveto(ctx, path, 10, 5, 5, 10, 0, 10);
    fz_closepath(ctx, path);
    fz_rectto(ctx, path, 20, 20, 30, 40);
  }
  void TearDown() override {
    fz_drop_path(ctx, path);
    fz_drop_context(ctx);
  }
  fz_context* ctx = nullptr;
  fz_path* path = nullptr;
};

TEST_F(PathWalkTest, GivesEveryStepWithRectanglesSpelledOut) {
  Recorder r;
  EXPECT_TRUE(PathWalk<Recorder>::walk(ctx, path, r));
  EXPECT_EQ(r.steps, (std::vector<std::string>{"M0,0", "L10,0", "C", "Z", "M20,20", "L30,20", "L30,40",
                                               "L20,40", "Z"}));
}

TEST_F(PathWalkTest, AThrowingCollectorStopsTheWalkWithoutAnExceptionThroughMuPdf) {
  // These fail at the first move, the curve and L30,40, the last in the middle of one rectangle
  // callback.
  for (std::size_t failAt : {0u, 2u, 6u}) {
    Recorder r;
    r.failAt = failAt;
    // Starts true, so only a false from the walk passes the check below.
    bool ok = true;
    EXPECT_NO_THROW(ok = PathWalk<Recorder>::walk(ctx, path, r)) << failAt;
    EXPECT_FALSE(ok) << failAt;
    EXPECT_EQ(r.steps.size(), failAt) << "no step after the failure";
  }
}

}  // namespace
}  // namespace quorrel::print::detail
