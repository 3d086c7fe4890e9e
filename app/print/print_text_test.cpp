#include "app/print/print_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quorrel::print {
namespace {

// A run of height 10 with its left edge at x, on the line centred at cy.
TextItem run(const std::string& s, double x, double w, double cy = 100, double h = 10) {
  return {s, x, cy - h / 2, x + w, cy + h / 2};
}

// A diameter symbol drawn as a closed 16-point circle and a slash.
std::vector<PrintLine> drawnDiameter(double cx, double cy, double r) {
  PrintLine circle;
  for (int i = 0; i <= 16; ++i) {
    const double a = 2 * std::numbers::pi * i / 16;
    circle.pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  PrintLine slash;
  slash.pts = {{cx - r, cy + r}, {cx + r, cy - r}};
  return {circle, slash};
}

TEST(Symbols, LookAlikesAreWrittenOneWay) {
  EXPECT_EQ(normalizeSymbols("\u2300.500 \u03C6.25 \u2205 \u00F8"), "\u00D8.500 \u00D8.25 \u00D8 \u00D8");
  EXPECT_EQ(normalizeSymbols("45\u00BA 30\u02DA"), "45\u00B0 30\u00B0");
  EXPECT_EQ(normalizeSymbols("1\u20132 \u22120.1"), "1-2 -0.1");
  EXPECT_EQ(normalizeSymbols("\u2018A\u2019 \u201CB\u201D 3\u2032 4\u2033"), "'A' \"B\" 3' 4\"");
  EXPECT_EQ(cleanText("  2X \t\u00A0 .250\n THRU  "), "2X .250 THRU");
  EXPECT_EQ(trimText("\u00A0 MATL \u2009"), "MATL");
}

TEST(JoinRuns, SpacesAndDrawnDiameters) {
  // Gap of half the height: a space; a fifth: none.
  EXPECT_EQ(joinRuns({run("2X", 0, 20), run(".250", 25, 30)}), "2X .250");
  EXPECT_EQ(joinRuns({run("2X", 0, 20), run(".250", 22, 30)}), "2X.250");

  const std::vector<TextItem> holes = {run("4X", 0, 20), run(".201", 34, 30)};
  EXPECT_EQ(joinRuns(holes, drawnDiameter(27, 100, 4)), "4X \u00D8.201");
  // Before text that starts with a letter it is no diameter symbol.
  EXPECT_EQ(joinRuns({run("4X", 0, 20), run("THRU", 34, 30)}, drawnDiameter(27, 100, 4)), "4X THRU");
  // Wider than 1.3 text heights: not a symbol.
  std::vector<PrintLine> wide = drawnDiameter(30, 100, 4);
  for (PrintLine& l : wide) {
    for (auto& p : l.pts) p.x = 30 + (p.x - 30) * 1.75;
  }
  EXPECT_EQ(joinRuns({run("4X", 0, 20), run(".201", 40, 30)}, wide), "4X .201");
  // A lone line of two points is not enough.
  PrintLine dash;
  dash.pts = {{23, 100}, {31, 100}};
  EXPECT_EQ(joinRuns(holes, {dash}), "4X .201");
}

TEST(ReadTextRun, JoinsTheLineAroundTheClickedRun) {
  const std::vector<TextItem> page = {
      run("\u2300.500", 0, 40),     run("THRU", 45, 30), run("NOTE", 200, 30),  // 125 apart: separate
      run("A", 0, 10, 130),                                                     // another line
      run("SMALL", 80, 20, 100, 4),                                             // too small for the line
  };
  EXPECT_EQ(readTextRun(page[1], page), "\u00D8.500 THRU");
  EXPECT_EQ(readTextRun(page[2], page), "NOTE");
  // A narrow item (one character of turned text) gives its own text.
  const TextItem turned = {" 6 ", 300, 0, 305, 40};
  EXPECT_EQ(readTextRun(turned, page), "6");
}

TEST(TextInBox, TouchingAndReadingLines) {
  const std::vector<TextItem> note = {
      run("2.", 0, 10, 130), run("BREAK", 15, 30, 130),  run("EDGES", 50, 30, 130),
      run("1.", 0, 10, 100), run("DEBURR", 15, 40, 100), run("   ", 60, 10, 100),
  };
  EXPECT_EQ(readTextInBox({0, 90, 100, 140}, note), "1. DEBURR\n2. BREAK EDGES");
  // A box that only touches a run's right edge takes it.
  const auto touching = textInBox({55, 95, 70, 98}, note);
  ASSERT_EQ(touching.size(), 1u);
  EXPECT_EQ(touching[0].str, "DEBURR");
  EXPECT_EQ(readTextInBox({500, 500, 600, 600}, note), "");
}

}  // namespace
}  // namespace quorrel::print
