#include "app/estimate/lathe_frame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorrel::estimate {
namespace {

using records::Centerline;
using records::Spindle;
using records::StockBox;

Centerline line(Point a, Point b, Spindle spindle) {
  Centerline c;
  c.a = a;
  c.b = b;
  c.spindle = spindle;
  return c;
}
StockBox box(Point a, Point b) {
  StockBox s;
  s.a = a;
  s.b = b;
  return s;
}
void expectPoint(Point got, Point want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
}

// A horizontal axis at y 300 and a vertical one at x 300; ppi 50. The bar
// runs from along 100 to along 400 with its far corner 50 units (1 in) off
// the axis: 6 in long, radius 1.
const Point kH0{0, 300}, kH1{500, 300}, kV0{300, 0}, kV1{300, 500};

TEST(LatheFrame, FaceEndBySpindleAndAxis) {
  struct Case {
    bool horizontal;
    Spindle spindle;
    double face;
    double direction;
    double zAt150;  // z of the point 150 along the axis (and 30 off it)
  };
  // Main on a horizontal axis: the right end, z = (400 - x) / 50; sub: the
  // left end. On a vertical axis main faces the upper end, sub the lower.
  const Case cases[] = {
      {true, Spindle::Main, 400, -1, 5},
      {true, Spindle::Sub, 100, 1, 1},
      {false, Spindle::Main, 100, 1, 1},
      {false, Spindle::Sub, 400, -1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.horizontal << " " << static_cast<int>(c.spindle));
    const Centerline cl = c.horizontal ? line(kH0, kH1, c.spindle) : line(kV0, kV1, c.spindle);
    const StockBox b = c.horizontal ? box({100, 300}, {400, 350}) : box({300, 100}, {350, 400});
    const auto f = latheFrame(cl, 50, b);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->face, c.face);
    EXPECT_EQ(f->direction, c.direction);
    ASSERT_TRUE(f->stock.has_value());
    EXPECT_NEAR(f->stock->r, 1, 1e-12);
    EXPECT_NEAR(f->stock->len, 6, 1e-12);
    const Point p = c.horizontal ? Point{150, 330} : Point{330, 150};
    const ZrPoint zr = f->toZR(p);
    EXPECT_NEAR(zr.z, c.zAt150, 1e-12);
    EXPECT_NEAR(zr.r, 0.6, 1e-12);
    expectPoint(f->toPage(zr), p);
  }
}

TEST(LatheFrame, WithoutASpindleTheEndNearerTheProfileStartIsTheFace) {
  // An older file's centerline has no spindle: box a at along 400, b at 100,
  // and a profile that starts near 100 put the face at 100, z growing right.
  Centerline cl;
  cl.a = kH0;
  cl.b = kH1;
  const auto f = latheFrame(cl, 50, box({400, 300}, {100, 350}), {{105, 320}, {300, 320}});
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->face, 100);
  EXPECT_EQ(f->direction, 1);
  EXPECT_NEAR(f->toZR({150, 330}).z, 1, 1e-12);
}

TEST(LatheFrame, FaceOnTheAxisIsZeroWithoutNegativeZero) {
  const auto f = latheFrame(line(kH0, kH1, Spindle::Main), 50, box({100, 300}, {400, 350}));
  ASSERT_TRUE(f.has_value());
  const ZrPoint zr = f->toZR({400, 300});
  EXPECT_EQ(zr.z, 0);
  EXPECT_FALSE(std::signbit(zr.z));
  EXPECT_FALSE(std::signbit(zr.r));
}

TEST(LatheFrame, SideFollowsTheFartherCorner) {
  // A box drawn above the axis puts r on the upper side of the page.
  const auto f = latheFrame(line(kH0, kH1, Spindle::Main), 50, box({100, 300}, {400, 250}));
  ASSERT_TRUE(f.has_value());
  expectPoint(f->toPage({0, 1}), {400, 250});
}

TEST(LatheFrame, FromAProfileAlone) {
  // Main spindle, horizontal: the face is the profile's largest x, z grows
  // left; the first point off the axis (above it) gives the side. No stock.
  const auto f = latheFrame(line(kH0, kH1, Spindle::Main), 50, std::nullopt, {{150, 280}, {350, 280}});
  ASSERT_TRUE(f.has_value());
  EXPECT_FALSE(f->stock.has_value());
  EXPECT_EQ(f->face, 350);
  const ZrPoint zr = f->toZR({150, 280});
  EXPECT_NEAR(zr.z, 4, 1e-12);
  EXPECT_NEAR(zr.r, 0.4, 1e-12);
  expectPoint(f->toPage(zr), {150, 280});
}

TEST(LatheFrame, NoneWithoutScaleOrShape) {
  const Centerline cl = line(kH0, kH1, Spindle::Main);
  EXPECT_FALSE(latheFrame(cl, 0, box({100, 300}, {400, 350})).has_value());
  EXPECT_FALSE(latheFrame(cl, NAN, box({100, 300}, {400, 350})).has_value());
  EXPECT_FALSE(latheFrame(cl, 50, std::nullopt, {{1, 1}}).has_value());
}

TEST(StockBoxes, FromOutline) {
  // Along 110..390; the first point (120) is nearer 110, so the box starts
  // there on the axis; "max" takes the point 40 above the axis, "min" the one
  // on it.
  const Centerline cl = line(kH0, kH1, Spindle::Main);
  const std::vector<Point> outline{{120, 290}, {380, 260}, {390, 300}, {110, 305}};
  const auto mx = stockBoxFromOutline(cl, outline, RadiusMode::Max);
  ASSERT_TRUE(mx.has_value());
  expectPoint(mx->a, {110, 300});
  expectPoint(mx->b, {390, 260});
  const auto mn = stockBoxFromOutline(cl, outline, RadiusMode::Min);
  expectPoint(mn->b, {390, 300});
  EXPECT_FALSE(stockBoxFromOutline(cl, {}).has_value());
}

TEST(StockBoxes, FromTypedSize) {
  // Main spindle: the face stays at the larger end (400) and the bar grows
  // to the left; radius 1.5 and length 4 at ppi 50 on the old box's side.
  const StockBox b = stockBoxFromSize(line(kH0, kH1, Spindle::Main), 50, box({100, 300}, {400, 350}), 1.5, 4);
  expectPoint(b.a, {400, 300});
  expectPoint(b.b, {200, 375});
  // Sub spindle: the face is the smaller end and the bar grows right, above.
  const StockBox s = stockBoxFromSize(line(kH0, kH1, Spindle::Sub), 50, box({100, 300}, {400, 250}), 1, 2);
  expectPoint(s.a, {100, 300});
  expectPoint(s.b, {200, 250});
}

TEST(StockBoxes, MirrorClipAndSquare) {
  const Centerline cl = line(kH0, kH1, Spindle::Main);
  const auto m = mirrorAlongAxis(cl, {{110, 290}, {200, 280}}, {150, 0});
  expectPoint(m[0], {190, 290});
  expectPoint(m[1], {100, 280});
  // Reaching 2 in above (offset -100) and 0.5 in below: the lower corner
  // moves onto the axis.
  const StockBox across = clipBoxToSide(cl, box({100, 200}, {400, 325}));
  expectPoint(across.a, {100, 200});
  expectPoint(across.b, {400, 300});
  // Equal reach: corner a keeps its place.
  expectPoint(clipBoxToSide(cl, box({100, 250}, {400, 350})).b, {400, 300});
  // One side only, or touching the axis: unchanged.
  EXPECT_EQ(clipBoxToSide(cl, box({100, 310}, {400, 350})), box({100, 310}, {400, 350}));
  EXPECT_EQ(clipBoxToSide(cl, box({100, 300}, {400, 350})), box({100, 300}, {400, 350}));
  const auto sq = axisAlignedSegment({0, 0}, {10, 3});
  expectPoint(sq.second, {10, 0});
  expectPoint(axisAlignedSegment({0, 0}, {3, 10}).second, {0, 10});
}

}  // namespace
}  // namespace quorrel::estimate
