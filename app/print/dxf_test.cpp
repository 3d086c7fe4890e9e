#include "app/print/dxf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/print/test_fixtures.h"

namespace quorrel::print {
namespace {

using records::ShapeKind;

// DXF text from (code, value) pairs.
std::string dxf(std::initializer_list<std::pair<const char*, const char*>> pairs, const char* eol = "\n") {
  std::string out;
  for (const auto& [code, value] : pairs) out += std::string(code) + eol + value + eol;
  return out;
}

constexpr std::pair<const char*, const char*> kEntities[] = {{"0", "SECTION"}, {"2", "ENTITIES"}};

std::string entities(std::initializer_list<std::pair<const char*, const char*>> body) {
  std::string out = dxf({kEntities[0], kEntities[1]});
  for (const auto& [code, value] : body) out += std::string(code) + "\n" + value + "\n";
  return out + dxf({{"0", "ENDSEC"}, {"0", "EOF"}});
}

TEST(ReadDxf, Units) {
  auto units = [](const char* code) {
    return readDxf(
               dxf({{"0", "SECTION"}, {"2", "HEADER"}, {"9", "$INSUNITS"}, {"70", code}, {"0", "ENDSEC"}}))
        .inchesPerUnit;
  };
  EXPECT_DOUBLE_EQ(*units("1"), 1);
  EXPECT_DOUBLE_EQ(*units("2"), 12);
  EXPECT_DOUBLE_EQ(*units("4"), 1 / 25.4);
  EXPECT_DOUBLE_EQ(*units("5"), 1 / 2.54);
  EXPECT_DOUBLE_EQ(*units("6"), 39.3700787);
  EXPECT_FALSE(units("3"));  // miles
  EXPECT_FALSE(units("0"));  // unitless
  EXPECT_FALSE(units(""));
  EXPECT_FALSE(readDxf(entities({})).inchesPerUnit);

  DxfDrawing d;
  EXPECT_DOUBLE_EQ(dxfInchesPerUnit(d, true), 1 / 25.4);
  EXPECT_DOUBLE_EQ(dxfInchesPerUnit(d, false), 1);
  d.inchesPerUnit = 12;
  EXPECT_DOUBLE_EQ(dxfInchesPerUnit(d, true), 12);
}

TEST(ReadDxf, LinesCirclesAndArcs) {
  const DxfDrawing d = readDxf(entities({
      {"0", "LINE"}, {"8", "0"},  {"10", "10"}, {"20", "5"},     {"11", "20"},  {"21", "-5"}, {"0", "CIRCLE"},
      {"10", "1"},   {"20", "2"}, {"40", "3"},  {"0", "CIRCLE"}, {"10", "1"},   {"20", "2"},  {"40", "0"},
      {"0", "ARC"},  {"10", "0"}, {"20", "0"},  {"40", "10"},    {"50", "350"}, {"51", "10"}, {"0", "ARC"},
      {"10", "5"},   {"20", "5"}, {"40", "2"},  {"50", "90"},    {"51", "90"},
  }));
  ASSERT_EQ(d.shapes.size(), 4u);
  EXPECT_EQ(d.shapes[0].kind, ShapeKind::Line);
  EXPECT_EQ(d.shapes[0].a, (Point{10, -5}));  // y negated
  EXPECT_EQ(d.shapes[0].b, (Point{20, 5}));
  EXPECT_EQ(d.shapes[1].kind, ShapeKind::Circle);
  EXPECT_EQ(d.shapes[1].c, (Point{1, -2}));
  EXPECT_EQ(d.shapes[1].r, 3);

  // 350 to 10 degrees sweeps 20 degrees through 0.
  const SketchShape& arc = d.shapes[2];
  EXPECT_EQ(arc.kind, ShapeKind::Arc);
  const double a350 = 350 * std::numbers::pi / 180, a10 = 10 * std::numbers::pi / 180;
  EXPECT_NEAR(arc.a.x, 10 * std::cos(a350), 1e-9);
  EXPECT_NEAR(arc.a.y, -10 * std::sin(a350), 1e-9);
  EXPECT_NEAR(arc.m.x, 10, 1e-9);
  EXPECT_NEAR(arc.m.y, 0, 1e-9);
  EXPECT_NEAR(arc.b.y, -10 * std::sin(a10), 1e-9);

  // Equal angles are a full turn: a circle, since three points cannot tell it.
  EXPECT_EQ(d.shapes[3].kind, ShapeKind::Circle);
  EXPECT_EQ(d.shapes[3].c, (Point{5, -5}));
  EXPECT_EQ(d.skipped, std::vector<std::string>{"CIRCLE"});
}

TEST(ReadDxf, Polylines) {
  const DxfDrawing square = readDxf(entities({
      {"0", "LWPOLYLINE"},
      {"90", "4"},
      {"70", "1"},
      {"10", "0"},
      {"20", "0"},
      {"10", "10"},
      {"20", "0"},
      {"10", "10"},
      {"20", "10"},
      {"10", "0"},
      {"20", "10"},
  }));
  ASSERT_EQ(square.shapes.size(), 1u);
  EXPECT_EQ(square.shapes[0].kind, ShapeKind::Poly);
  EXPECT_TRUE(square.shapes[0].closed);
  EXPECT_EQ(square.shapes[0].pts, (std::vector<Point>{{0, 0}, {10, 0}, {10, -10}, {0, -10}}));

  // A bulge of 1 on the first vertex: a half circle of 18 steps.
  const DxfDrawing bulged = readDxf(entities({
      {"0", "LWPOLYLINE"},
      {"70", "1"},
      {"10", "0"},
      {"20", "0"},
      {"42", "1"},
      {"10", "10"},
      {"20", "0"},
      {"10", "10"},
      {"20", "10"},
      {"10", "0"},
      {"20", "10"},
  }));
  ASSERT_EQ(bulged.shapes.size(), 1u);
  const auto& pts = bulged.shapes[0].pts;
  ASSERT_EQ(pts.size(), 1u + 17 + 1 + 2);
  for (int i = 1; i <= 17; ++i) EXPECT_NEAR(std::hypot(pts[i].x - 5, pts[i].y), 5, 1e-9) << i;
  // Counter-clockwise in the drawing (y up) passes below the chord: down the page.
  EXPECT_NEAR(pts[9].y, 5, 1e-9);
  EXPECT_EQ(pts[18], (Point{10, 0}));

  // The old-style polyline; a stray VERTEX and SEQEND are neither read nor listed.
  const DxfDrawing old = readDxf(entities({
      {"0", "VERTEX"}, {"10", "99"},    {"20", "99"}, {"0", "SEQEND"}, {"0", "POLYLINE"}, {"66", "1"},
      {"70", "0"},     {"0", "VERTEX"}, {"10", "1"},  {"20", "1"},     {"0", "VERTEX"},   {"10", "2"},
      {"20", "1"},     {"0", "VERTEX"}, {"10", "3"},  {"20", "2"},     {"0", "SEQEND"},   {"0", "LWPOLYLINE"},
      {"10", "1"},     {"20", "1"},  // one vertex: no shape
  }));
  ASSERT_EQ(old.shapes.size(), 1u);
  EXPECT_FALSE(old.shapes[0].closed);
  EXPECT_EQ(old.shapes[0].pts, (std::vector<Point>{{1, -1}, {2, -1}, {3, -2}}));
  EXPECT_TRUE(old.skipped.empty());

  // Flags read as whole numbers: bit 1 closes; a value beyond any flag does not.
  for (const auto& [flag, closed] : {std::pair{"3", true}, {"-1", true}, {"2.9", false}, {"1e300", false}}) {
    const DxfDrawing d = readDxf(entities({{"0", "LWPOLYLINE"},
                                           {"70", flag},
                                           {"10", "0"},
                                           {"20", "0"},
                                           {"10", "1"},
                                           {"20", "0"},
                                           {"0", "POLYLINE"},
                                           {"70", flag},
                                           {"0", "VERTEX"},
                                           {"0", "VERTEX"},
                                           {"10", "1"},
                                           {"0", "SEQEND"}}));
    ASSERT_EQ(d.shapes.size(), 2u) << flag;
    EXPECT_EQ(d.shapes[0].closed, closed) << flag;
    EXPECT_EQ(d.shapes[1].closed, closed) << flag;
  }
}

TEST(ReadDxf, SkippedTypesAndReadingLimits) {
  const DxfDrawing d = readDxf(entities({
      {"0", "SPLINE"},
      {"0", "ELLIPSE"},
      {"0", "TEXT"},
      {"1", "NOTE"},
      {"0", "SPLINE"},
      {"0", "INSERT"},
      {"0", "HATCH"},
      {"0", "TEXT"},
  }));
  EXPECT_TRUE(d.shapes.empty());
  EXPECT_EQ(d.skipped, (std::vector<std::string>{"SPLINE", "ELLIPSE", "TEXT", "INSERT", "HATCH"}));

  // The last entity before EOF counts, and so does one at the end of the text.
  EXPECT_EQ(readDxf(dxf({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"}, {"11", "1"}, {"0", "EOF"}}))
                .shapes.size(),
            1u);
  EXPECT_EQ(readDxf(dxf({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"}, {"11", "1"}})).shapes.size(),
            1u);

  // Without an ENTITIES section reading starts at the first pair and stops
  // at the first ENDSEC.
  const DxfDrawing bare =
      readDxf(dxf({{"0", "LINE"}, {"10", "1"}, {"0", "ENDSEC"}, {"0", "LINE"}, {"10", "2"}}));
  ASSERT_EQ(bare.shapes.size(), 1u);
  EXPECT_EQ(bare.shapes[0].a.x, 1);

  // A pair whose code is no number is dropped and reading stays in step;
  // CR LF line ends read the same; a non-number value counts as missing.
  const DxfDrawing crlf = readDxf(dxf({{"0", "SECTION"},
                                       {"2", "ENTITIES"},
                                       {"0", "LINE"},
                                       {"x", "7"},
                                       {" 10 ", " 3.5 "},
                                       {"20", "abc"},
                                       {"0", "EOF"}},
                                      "\r\n"));
  ASSERT_EQ(crlf.shapes.size(), 1u);
  EXPECT_EQ(crlf.shapes[0].a, (Point{3.5, 0}));

  EXPECT_TRUE(readDxf("").shapes.empty());
  EXPECT_TRUE(readDxf("not a drawing at all").shapes.empty());
  EXPECT_TRUE(readDxf(std::string("\0\x01\x02", 3)).shapes.empty());
}

// An LWPOLYLINE with its vertices on a circle, each with the same bulge.
std::string circlePolyline(std::size_t vertices, double radius, const char* bulge = nullptr) {
  std::string body = "0\nLWPOLYLINE\n70\n1\n";
  for (std::size_t i = 0; i < vertices; ++i) {
    const double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(vertices);
    body += "10\n" + std::to_string(radius * std::cos(a)) + "\n20\n" + std::to_string(radius * std::sin(a)) +
            "\n";
    if (bulge) body += std::string("42\n") + bulge + "\n";
  }
  return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}

// An open outline no thinning can drop a point of.
std::string zigzag(std::size_t vertices) {
  std::string body = "0\nLWPOLYLINE\n70\n0\n";
  for (std::size_t i = 0; i < vertices; ++i) {
    body += "10\n" + std::to_string(i) + "\n20\n" + std::to_string(i % 2 * 50) + "\n";
  }
  return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}

std::string manyLines(std::size_t count) {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  for (std::size_t i = 0; i < count; ++i) text += "0\nLINE\n10\n0\n20\n" + std::to_string(i) + "\n11\n5\n";
  return text + "0\nENDSEC\n0\nEOF\n";
}

// Circles count one point each, so only the shape limit holds them.
std::string manyCircles(std::size_t count) {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  for (std::size_t i = 0; i < count; ++i) text += "0\nCIRCLE\n10\n0\n20\n" + std::to_string(i) + "\n40\n1\n";
  return text + "0\nENDSEC\n0\nEOF\n";
}

// Beyond the limits a drawing gives no shapes and says it is too large; at
// them it is read.
TEST(ReadDxf, DrawingsBeyondTheLimitsAreRefusedWhole) {
  // Half circles on every vertex: 18 points each, more than may be read.
  const std::size_t bulged = kDxfMaxReadPoints / 18 + 1;
  const struct Case {
    const char* what;
    std::string text;
    bool tooLarge;
  } cases[] = {
      {"bulged outline", circlePolyline(bulged, 1000, "1"), true},
      {"lines at the limit", manyLines(kDxfMaxShapes), false},
      {"one line more", manyLines(kDxfMaxShapes + 1), true},
      {"circles at the limit", manyCircles(kDxfMaxShapes), false},
      {"one circle more", manyCircles(kDxfMaxShapes + 1), true},
      {"points at the limit", zigzag(kDxfMaxPoints), false},
      {"one point more", zigzag(kDxfMaxPoints + 1), true},
      {"a file too long", std::string(kDxfMaxBytes + 1, '\n'), true},
  };
  for (const Case& c : cases) {
    const DxfDrawing d = readDxf(c.text);
    EXPECT_EQ(d.tooLarge, c.tooLarge) << c.what;
    EXPECT_EQ(d.shapes.empty(), c.tooLarge) << c.what;
  }
}

// A two-vertex polyline from (0, 0) to (10, 0) with this bulge on its first vertex.
std::string bulgedPolyline(const char* bulge) {
  return entities({{"0", "LWPOLYLINE"}, {"10", "0"}, {"20", "0"}, {"42", bulge}, {"10", "10"}, {"20", "0"}});
}

// Numbers past their bounds make no outline: the drawing is refused whole,
// even when its other shapes are sound.
TEST(ReadDxf, NumbersPastTheirBoundsAreRefused) {
  const std::string line = "0\nLINE\n10\n0\n20\n0\n11\n5\n21\n5\n";
  const struct Case {
    const char* what;
    std::string text;
    bool refused;
  } cases[] = {
      {"a bulge of 1e308 with a line", bulgedPolyline("1e308") + line, true},
      {"a bulge at the bound", bulgedPolyline("1000"), false},
      {"a bulge past it, clockwise", bulgedPolyline("-1000.5"), true},
      {"a line out to the bound", entities({{"0", "LINE"}, {"11", "1000000"}, {"21", "-1000000"}}), false},
      {"a line past it", entities({{"0", "LINE"}, {"10", "-1000001"}}), true},
      {"a circle far off", entities({{"0", "CIRCLE"}, {"10", "1e300"}, {"40", "1"}}), true},
      {"a circle too large", entities({{"0", "CIRCLE"}, {"40", "2e6"}}), true},
      {"an arc that reaches past it", entities({{"0", "ARC"}, {"10", "999999"}, {"40", "2"}, {"51", "90"}}),
       true},
      {"an old-style polyline far off",
       entities({{"0", "POLYLINE"},
                 {"0", "VERTEX"},
                 {"10", "1"},
                 {"0", "VERTEX"},
                 {"20", "5e6"},
                 {"0", "SEQEND"}}),
       true},
  };
  for (const Case& c : cases) {
    const DxfDrawing d = readDxf(c.text);
    EXPECT_EQ(d.tooLarge, c.refused) << c.what;
    EXPECT_EQ(d.shapes.empty(), c.refused) << c.what;
  }
  // At the bound the arc's points stay on its circle, not thrown off the page.
  const DxfDrawing tight = readDxf(bulgedPolyline("1000"));
  ASSERT_EQ(tight.shapes.size(), 1u);
  for (const Point& p : tight.shapes[0].pts) EXPECT_LT(std::hypot(p.x, p.y), 1e4);
}

// A long outline keeps the points that tell its shape: every point dropped
// lies within a thousandth of a percent of the outline's size of the line
// between the points kept round it. Short outlines keep every point.
TEST(ReadDxf, LongOutlinesAreThinnedWithinTheirTolerance) {
  constexpr std::size_t kVertices = 20000;
  const DxfDrawing read = readDxf(circlePolyline(kVertices, 100));
  ASSERT_EQ(read.shapes.size(), 1u);
  const std::vector<Point>& kept = read.shapes[0].pts;
  EXPECT_LT(kept.size(), kVertices / 10);

  // The same vertices, as read before thinning (y negated).
  std::vector<Point> all;
  for (std::size_t i = 0; i < kVertices; ++i) {
    const double a = 2 * std::numbers::pi * static_cast<double>(i) / kVertices;
    all.push_back(
        {std::stod(std::to_string(100 * std::cos(a))), 0 - std::stod(std::to_string(100 * std::sin(a)))});
  }
  const double tolerance = 1e-5 * std::hypot(200, 200);
  std::size_t k = 0;
  for (const Point& p : all) {
    if (k + 1 < kept.size() && p == kept[k + 1]) ++k;
    if (p == kept[k]) continue;
    ASSERT_LT(k + 1, kept.size()) << "the kept points follow the outline";
    const Point a = kept[k], b = kept[k + 1];
    const double d =
        std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / std::hypot(b.x - a.x, b.y - a.y);
    EXPECT_LE(d, tolerance);
  }
  EXPECT_EQ(k + 1, kept.size()) << "every kept point is one of the outline's";

  const DxfDrawing small = readDxf(circlePolyline(900, 100));
  ASSERT_EQ(small.shapes.size(), 1u);
  EXPECT_EQ(small.shapes[0].pts.size(), 900u);
}

// Entity type names are kept for the message only: cut short, and only the
// first few kinds.
TEST(ReadDxf, SkippedNamesAreCutAndFew) {
  std::string body = "0\n" + std::string(1'000'000, 'Q') + "\n";
  for (int i = 0; i < 100; ++i) body += "0\nKIND" + std::to_string(i) + "\n";
  const DxfDrawing d = readDxf("0\nSECTION\n2\nENTITIES\n" + body + "0\nEOF\n");
  ASSERT_EQ(d.skipped.size(), kDxfMaxSkipped);
  EXPECT_EQ(d.skipped[0], std::string(kDxfMaxNameLength, 'Q'));
  EXPECT_EQ(d.skipped[1], "KIND0");
}

// A drawing whose lines slipped (a line lost) reads values as group codes
// and codes as values: the numbers it meets where a name stands are no
// kinds of entity, and are not listed as kinds not read.
TEST(ReadDxf, ADamagedDrawingListsNoNumbersAsKinds) {
  const DxfDrawing d = readDxf(entities({
      {"0", "LWPOLYLINE"},
      {"0", "90"},
      {"0", "20"},
      {"0", "10.5"},
      {"0", "-3"},
      {"0", "SPLINE"},
      {"0", "LINE"},
      {"10", "0"},
      {"20", "0"},
      {"11", "1"},
      {"21", "1"},
  }));
  EXPECT_EQ(d.skipped, (std::vector<std::string>{"SPLINE"}));
  EXPECT_EQ(d.shapes.size(), 1u);
}

// A shape whose numbers cannot be read, or that has no size, is left out
// and counted, never brought in as a dot.
TEST(ReadDxf, ShapesWithoutASizeAreLeftOutAndCounted) {
  struct Case {
    const char* what;
    std::string body;
  };
  auto line = [](const char* x1) { return "0\nLINE\n10\n0\n20\n0\n11\n" + std::string(x1) + "\n21\n0\n"; };
  const Case cases[] = {
      {"a NaN end", line("nan")},
      {"an infinite end", line("inf")},
      {"an end past a double", line("1e999")},
      {"a line of 1e-300", line("1e-300")},
      {"a line of no length", line("0")},
      {"a circle of 1e-300", "0\nCIRCLE\n10\n5\n20\n5\n40\n1e-300\n"},
      {"a circle of NaN radius", "0\nCIRCLE\n10\n5\n20\n5\n40\nNaN\n"},
      {"an arc of infinite radius", "0\nARC\n10\n5\n20\n5\n40\n-inf\n50\n0\n51\n90\n"},
      {"a polyline with a NaN vertex", "0\nLWPOLYLINE\n90\n2\n10\n0\n20\n0\n10\nnan\n20\n1\n"},
      {"a polyline of one spot", "0\nLWPOLYLINE\n90\n2\n10\n1\n20\n1\n10\n1\n20\n1\n"},
      {"an old polyline with a NaN vertex",
       "0\nPOLYLINE\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n5\n20\ninf\n0\nSEQEND\n"},
  };
  const std::string good = "0\nCIRCLE\n10\n0\n20\n0\n40\n2\n";
  for (const Case& c : cases) {
    const DxfDrawing d = readDxf("0\nSECTION\n2\nENTITIES\n" + good + c.body + good + "0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(d.shapes.size(), 2u) << c.what;
    EXPECT_EQ(d.leftOut, 1u) << c.what;
    EXPECT_FALSE(d.tooLarge) << c.what;
  }
}

TEST(ReadDxf, MirroredObjectCoordinates) {
  // Extrusion (0, 0, -1): object x runs the other way; LINE is in world space.
  const DxfDrawing d = readDxf(entities({
      {"0", "CIRCLE"}, {"10", "4"}, {"20", "2"}, {"40", "1"}, {"210", "0"}, {"220", "0"},  {"230", "-1"},
      {"0", "ARC"},    {"10", "0"}, {"20", "0"}, {"40", "1"}, {"50", "0"},  {"51", "90"},  {"230", "-1"},
      {"0", "LINE"},   {"10", "4"}, {"20", "2"}, {"11", "5"}, {"21", "2"},  {"230", "-1"},
  }));
  ASSERT_EQ(d.shapes.size(), 3u);
  EXPECT_EQ(d.shapes[0].c, (Point{-4, -2}));
  EXPECT_NEAR(d.shapes[1].a.x, -1, 1e-12);
  EXPECT_NEAR(d.shapes[1].b.y, -1, 1e-12);
  EXPECT_EQ(d.shapes[2].a, (Point{4, -2}));
}

std::optional<PageBox> boxOf(const std::vector<SketchShape>& shapes) {
  std::optional<PageBox> box;
  auto add = [&](Point p) {
    if (!box) box = PageBox{p.x, p.y, p.x, p.y};
    box = PageBox{std::min(box->x0, p.x), std::min(box->y0, p.y), std::max(box->x1, p.x),
                  std::max(box->y1, p.y)};
  };
  for (const SketchShape& s : shapes) {
    if (s.kind == ShapeKind::Point) add(s.p);
    if (s.kind == ShapeKind::Line) {
      add(s.a);
      add(s.b);
    }
  }
  return box;
}

TEST(PlaceShapes, ScalesAndCentres) {
  SketchShape p;
  p.kind = ShapeKind::Point;
  p.p = {3, 4};
  EXPECT_EQ(placeShapes({p}, 72, {200, 300}, boxOf)[0].p, (Point{200, 300}));

  SketchShape line, circle;
  line.kind = ShapeKind::Line;
  line.a = {0, -2};
  line.b = {4, 0};
  circle.kind = ShapeKind::Circle;
  circle.c = {1, 1};
  circle.r = 0.5;
  const auto placed = placeShapes({line, circle}, 10, {100, 100}, boxOf);
  EXPECT_EQ(placed[0].a, (Point{80, 90}));  // the drawing's top is the top of the box
  EXPECT_EQ(placed[0].b, (Point{120, 110}));
  EXPECT_EQ(placed[1].r, 5);
  const auto scaledOnly = placeShapes({line}, 2, {100, 100}, nullptr);
  EXPECT_EQ(scaledOnly[0].b, (Point{8, 0}));

  // A shape that overflows when scaled is left out and the rest centre as
  // if it had never been there.
  SketchShape huge = line, hugeCircle = circle;
  huge.b = {1.7e308, 0};
  hugeCircle.r = 1e308;
  const auto kept = placeShapes({huge, line, hugeCircle, circle}, 10, {100, 100}, boxOf);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].a, (Point{80, 90}));
  EXPECT_EQ(kept[1].r, 5);

  // Finite shapes far out still have a finite middle to centre on.
  SketchShape far = line;
  far.a = {1e308, 1e308};
  far.b = {1.7e308, 1.7e308};
  const SketchShape farPlaced = placeShapes({far}, 1, {100, 100}, boxOf)[0];
  for (double v : {farPlaced.a.x, farPlaced.a.y, farPlaced.b.x, farPlaced.b.y}) EXPECT_TRUE(std::isfinite(v));
  EXPECT_LT(farPlaced.a.x, 0);
  EXPECT_GT(farPlaced.b.x, 0);
  EXPECT_TRUE(isDwgFile("part.DWG"));
  EXPECT_FALSE(isDwgFile("part.dxf"));
  EXPECT_FALSE(isDwgFile("dwg"));
}

TEST(ReadDxf, FixtureDrawings) {
  struct Case {
    const char* file;
    std::size_t lines;
    std::size_t curves;
  } cases[] = {{"kin1.dxf", 7, 16}, {"kin50.dxf", 14, 0}, {"screw.dxf", 23, 4}, {"t-part.dxf", 24, 15}};
  for (const Case& c : cases) {
    const DxfDrawing d = readDxf(testing::fixtureBytes(std::string("dxf/") + c.file));
    std::size_t lines = 0, curves = 0;
    for (const SketchShape& s : d.shapes) {
      if (s.kind == ShapeKind::Line) ++lines;
      if (s.kind == ShapeKind::Arc || s.kind == ShapeKind::Circle) ++curves;
    }
    EXPECT_EQ(lines, c.lines) << c.file;
    EXPECT_EQ(curves, c.curves) << c.file;
    EXPECT_TRUE(d.skipped.empty()) << c.file;
    EXPECT_FALSE(d.inchesPerUnit) << c.file;  // they state 0, unitless
  }
}

}  // namespace
}  // namespace quorrel::print
