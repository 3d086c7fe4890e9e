#include "app/print/text_runs.h"

#include <gtest/gtest.h>

#include <string>

#include "app/base/text.h"

namespace quorrel::print {
namespace {

TEST(TextItemBox, LevelAndQuarterTurnedText) {
  // Size 10 text, 30 wide, its origin at (100, 200) on a page with y down.
  const Matrix view{1, 0, 0, -1, 0, 800};
  const auto level = textItemBox(" 2.500 ", Matrix{10, 0, 0, 10, 100, 600}, 30, view);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->str, "2.500");
  EXPECT_EQ(*level, (TextItem{"2.500", 100, 190, 130, 200}));

  // Turned a quarter counter-clockwise: a tall, narrow box above the origin.
  const auto turned = textItemBox("MATL", Matrix{0, 10, -10, 0, 100, 600}, 30, view);
  ASSERT_TRUE(turned);
  EXPECT_NEAR(turned->x0, 90, 1e-9);
  EXPECT_NEAR(turned->x1, 100, 1e-9);
  EXPECT_NEAR(turned->y0, 170, 1e-9);
  EXPECT_NEAR(turned->y1, 200, 1e-9);

  EXPECT_FALSE(textItemBox("   ", Matrix{10, 0, 0, 10, 0, 0}, 5, view));
}

// Glyphs of a string set at `size` along x from (x, y), in page units with y
// down, each `advance` em wide.
void setText(TextRunBuilder& b, const std::string& s, double x, double y, double size = 10,
             double advance = 0.5, std::uintptr_t font = 1) {
  for (char32_t c : base::decodeUtf8(s)) {
    Glyph g;
    g.font = font;
    g.m = Matrix{size, 0, 0, -size, x, y};
    g.ucs = static_cast<std::int32_t>(c);
    g.advance = advance;
    b.add(g);
    x += size * advance;
  }
}

std::vector<std::string> texts(const std::vector<TextItem>& items) {
  std::vector<std::string> out;
  for (const TextItem& t : items) out.push_back(t.str);
  return out;
}

TEST(TextRuns, GapsBaselinesAndFontsSplitRuns) {
  TextRunBuilder b;
  setText(b, "2.500", 100, 100);
  setText(b, "MATL", 100 + 25 + 10, 100);  // 1 em gap: a new run
  setText(b, "4X", 200, 100);
  setText(b, ".201", 200 + 10 + 2.5, 100);  // 0.25 em gap, no space glyph: one space
  setText(b, "+0.10", 300, 100);
  setText(b, "-0.20", 300 + 25, 110);  // baseline one em lower: a new run
  setText(b, "R", 400, 100);
  setText(b, "5", 405, 100, 10, 0.5, 2);  // another font
  setText(b, "  ", 500, 100);             // blank: dropped
  EXPECT_EQ(texts(b.take()),
            (std::vector<std::string>{"2.500", "MATL", "4X .201", "+0.10", "-0.20", "R", "5"}));
}

TEST(TextRuns, BoxCoversTheVisibleGlyphsOnly) {
  TextRunBuilder b;
  setText(b, " 35.36 ", 100, 100);
  const auto items = b.take();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], (TextItem{"35.36", 105, 90, 130, 100}));
}

TEST(TextRuns, ExtraCharactersAndGlyphsWithoutCharacters) {
  TextRunBuilder b;
  Glyph fi;
  fi.font = 1;
  fi.m = Matrix{10, 0, 0, -10, 0, 50};
  fi.ucs = 'f';
  fi.advance = 0.6;
  b.add(fi);
  Glyph i2 = fi;  // the ligature's second character
  i2.ucs = 'i';
  i2.continuesGlyph = true;
  b.add(i2);
  Glyph mark = fi;  // a glyph that adds no character still has width
  mark.m.e = 6;
  mark.ucs = 0;
  b.add(mark);
  const auto items = b.take();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].str, "fi");
  EXPECT_NEAR(items[0].x1, 12, 1e-9);
}

TEST(TextRuns, RotatedTextStaysOneRun) {
  TextRunBuilder b;
  // Reading upward on the page: direction (0, -1).
  double y = 300;
  for (char c : std::string("60.00")) {
    Glyph g;
    g.font = 1;
    g.m = Matrix{0, -10, -10, 0, 50, y};
    g.ucs = c;
    g.advance = 0.5;
    b.add(g);
    y -= 5;
  }
  const auto items = b.take();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].str, "60.00");
  EXPECT_NEAR(items[0].y1 - items[0].y0, 25, 1e-9);
  EXPECT_NEAR(items[0].x1 - items[0].x0, 10, 1e-9);
}

}  // namespace
}  // namespace quorrel::print
