// The kit's plain parts: keyed list diffs, the DXF import steps, spans.
#include <gtest/gtest.h>

#include <string>

#include "app/print/dxf.h"
#include "app/ui/dxf_import_flow.h"
#include "app/ui/keyed_diff.h"
#include "app/ui/readouts.h"

namespace quorrel::ui {
namespace {

using Ids = std::vector<std::string>;

// `reordered` concerns only the keys found in both lists: replacing b with x leaves a before c, so
// it is false, while {a, b} to {b, y, a} swaps the two that stay, so it is true.
TEST(KeyedDiff, KeepsMakesDropsAndReorders) {
  struct Case {
    Ids before, after, removed, added;
    bool reordered;
  };
  for (const Case& c : {
           Case{{}, {"a", "b"}, {}, {"a", "b"}, false},
           Case{{"a", "b", "c"}, {"a", "b", "c"}, {}, {}, false},
           Case{{"a", "b", "c"}, {"c", "a", "b"}, {}, {}, true},
           Case{{"a", "b", "c"}, {"a", "x", "c"}, {"b"}, {"x"}, false},
           Case{{"a", "b"}, {"b", "y", "a"}, {}, {"y"}, true},
           Case{{"a", "b"}, {}, {"a", "b"}, {}, false},
       }) {
    const KeyedDiff<std::string> d = keyedDiff(c.before, c.after);
    EXPECT_EQ(d.removed, c.removed);
    EXPECT_EQ(d.added, c.added);
    EXPECT_EQ(d.reordered, c.reordered);
    // Holds for the whole table because no `after` in it repeats a key; a repeat is checked below
    // the loop.
    EXPECT_EQ(d.order, c.after);
  }
  // A repeated key keeps its first place and gets one row.
  EXPECT_EQ(keyedDiff<std::string>({"a"}, {"b", "a", "b"}).order, (Ids{"b", "a"}));
}

// A drawing with one circle, centre (25.4, 50.8) and radius 12.7. Null leaves out the header
// section, so the drawing states no unit and the importer must go by its argument.
std::string dxfText(const char* insunits) {
  std::string header;
  if (insunits)
    header = std::string("0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n") + insunits + "\n0\nENDSEC\n";
  return header +
         "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n25.4\n20\n50.8\n40\n12.7\n0\nENDSEC\n0\nEOF\n";
}

TEST(DxfImportFlow, RefusesReportsAndScales) {
  // The text is a readable drawing, so the refusal must come from the name, with its extension
  // recognised in capitals.
  const DxfImport dwg = importDxf("Bracket.DWG", dxfText(nullptr), false);
  EXPECT_EQ(dwg.notice,
            "DWG files cannot be read. Save the drawing as DXF from your CAD system and import that.");
  EXPECT_TRUE(dwg.shapes.empty());

  // The fourth argument puts circles among the shapes the notice names; the next check omits it
  // and gets a notice without them.
  const DxfImport empty = importDxf("splines.dxf", "0\nEOF\n", false, kNoLinesArcsCirclesOrPolylines);
  EXPECT_EQ(
      empty.notice,
      "No lines, arcs, circles or polylines were found in \"splines.dxf\". It may be a binary DXF, or hold "
      "only splines.");
  EXPECT_EQ(
      importDxf("b.dxf", "", true).notice,
      "No lines, arcs or polylines were found in \"b.dxf\". It may be a binary DXF, or hold only splines.");
  // Shapes none of which could be read: how many, and why.
  EXPECT_EQ(
      importDxf("bad.dxf",
                "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n10\n1\n20\n1e999\n40\n2\n0\nLINE\n0\nHATCH\n0\nEOF\n",
                false, kNoLinesArcsCirclesOrPolylines)
          .notice,
      "No lines, arcs, circles or polylines could be read from \"bad.dxf\". Not read: HATCH. Left out: 2 "
      "shapes whose size could not be read.");
  // Beyond what an import reads (here more lines than it takes): its own notice, no shapes.
  std::string lines = "0\nSECTION\n2\nENTITIES\n";
  // `<=` makes one line more than the limit, the smallest count that must be refused.
  for (std::size_t i = 0; i <= print::kDxfMaxShapes; ++i) lines += "0\nLINE\n11\n1\n";
  const DxfImport huge = importDxf("casting.dxf", lines, false);
  EXPECT_EQ(
      huge.notice,
      "The drawing in \"casting.dxf\" is too large to bring in. Save the outline alone as DXF from your "
      "CAD system and import that.");
  EXPECT_TRUE(huge.shapes.empty());

  // `mm` counts only when the drawing states no unit: 12.7 then becomes 12.7 / 25.4 = 0.5 inches
  // with it and stays 12.7 without. `$INSUNITS` 4 is millimetres and 1 is inches, and each wins
  // over the flag, set to the opposite here.
  struct Case {
    const char* insunits;
    bool mm;
    double radius;  // inches
  };
  for (const Case& c :
       {Case{nullptr, true, 0.5}, Case{nullptr, false, 12.7}, Case{"4", false, 0.5}, Case{"1", true, 12.7}}) {
    const DxfImport ok = importDxf("part.dxf", dxfText(c.insunits), c.mm);
    EXPECT_TRUE(ok.notice.empty());
    // Ends the test on failure, since the next line reads the first shape.
    ASSERT_EQ(ok.shapes.size(), 1u);
    EXPECT_NEAR(ok.shapes[0].r, c.radius, 1e-12) << (c.insunits ? c.insunits : "none") << c.mm;
  }
}

TEST(ScaleShape, ScalesOnlyTheDefiningPoints) {
  records::SketchShape circle;
  circle.kind = records::ShapeKind::Circle;
  circle.c = {2, 4};
  circle.r = 1;
  circle.a = {7, 7};  // not a circle's point: left alone
  const records::SketchShape c = scaleShape(circle, 25.4);
  EXPECT_DOUBLE_EQ(c.c.x, 50.8);
  EXPECT_DOUBLE_EQ(c.c.y, 101.6);
  EXPECT_DOUBLE_EQ(c.r, 25.4);
  EXPECT_EQ(c.a.x, 7);

  // A polyline scales by its points, while the closed flag and the id come through unchanged.
  records::SketchShape poly;
  poly.kind = records::ShapeKind::Poly;
  poly.pts = {{1, 2}, {3, 4}};
  poly.closed = true;
  poly.id = "s1";
  const records::SketchShape p = scaleShape(poly, 2);
  EXPECT_EQ(p.pts, (std::vector<records::Point>{{2, 4}, {6, 8}}));
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.id, "s1");
}

TEST(Spans, EverySpanIsEscaped) {
  // The last span names a colour the theme lacks, so its text must come out with no tag round it.
  const QString html = spansToHtml(
      {{"Layer <b>1</b> & co", false, ""}, {" 12 min", true, "warn"}, {" x", false, "no-such-token"}});
  EXPECT_EQ(html, "Layer &lt;b&gt;1&lt;/b&gt; &amp; co<span style=\"color:#a4380f\"><b> 12 min</b></span> x");
}

}  // namespace
}  // namespace quorrel::ui
