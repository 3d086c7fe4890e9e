/*
 * Checks the unit table, the text and size rounding, the scale lookup and the calibration tests
 * against worked values. The formatting and fraction tests run through case tables, while the
 * others call the functions directly. Each test builds its own data, so they do not depend on each
 * other or on their order.
 */
#include "app/model/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorrel::model {
namespace {

TEST(Units, FormatIn) {
  struct Case {
    double value;
    QuantityKind kind;
    records::Units units;
    std::optional<int> dp;
    const char* text;
  };
  // The first seven rows use each unit's own decimals, and the rows with a number override them.
  // The row with -0.0001 rounds to zero and must not keep a minus sign.
  const Case cases[] = {
      {0.5, QuantityKind::Length, records::Units::Mm, std::nullopt, "12.700"},
      {0.5, QuantityKind::Length, records::Units::In, std::nullopt, "0.5000"},
      {10, QuantityKind::Feed, records::Units::Mm, std::nullopt, "254"},
      {10, QuantityKind::Feed, records::Units::In, std::nullopt, "10.0"},
      {1000, QuantityKind::Speed, records::Units::Mm, std::nullopt, "305"},
      {1000, QuantityKind::Speed, records::Units::In, std::nullopt, "1000"},
      {0.004, QuantityKind::Chip, records::Units::Mm, std::nullopt, "0.102"},
      {0.125, QuantityKind::Length, records::Units::In, 2, "0.13"},  // exact half goes up
      {1.005, QuantityKind::Length, records::Units::In, 2, "1.00"},  // 1.00499999... in binary
      {-0.5, QuantityKind::Length, records::Units::In, 1, "-0.5"},
      {-0.0001, QuantityKind::Length, records::Units::In, 2, "0.00"},
      {std::nan(""), QuantityKind::Length, records::Units::In, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatIn(c.value, unitOf(c.kind, c.units), c.dp), c.text) << c.value;
  }
  EXPECT_EQ(unitOf(QuantityKind::Feed, records::Units::Mm).label, "mm/min");
  EXPECT_EQ(unitOf(QuantityKind::Speed, records::Units::Mm).label, "m/min");
}

TEST(Units, FeedPerLabel) {
  EXPECT_EQ(feedPerLabel(records::FeedMode::Ipt, records::Units::In), "IPT");
  EXPECT_EQ(feedPerLabel(records::FeedMode::Ipr, records::Units::In), "IPR");
  // A missing feed mode reads as per revolution, and so does Pitch below: only Ipt selects the
  // per-tooth labels.
  EXPECT_EQ(feedPerLabel(std::nullopt, records::Units::In), "IPR");
  EXPECT_EQ(feedPerLabel(records::FeedMode::Ipt, records::Units::Mm), "mm/th");
  EXPECT_EQ(feedPerLabel(records::FeedMode::Pitch, records::Units::Mm), "mm/rev");
}

TEST(Units, NearestFraction) {
  struct Case {
    double x;
    const char* label;  // nullptr: nothing
    double value;
  };
  // The rows near 1/4 cover the change of step: 0.24 uses 32nds, 7.68 rounds to 8 and 8/32 reduces
  // to 1/4, while 0.25 is already in 16ths as 4/16. 0.2 gives 6.4, then 6/32, which is 3/16.
  const Case cases[] = {
      {0.2, "3/16", 0.1875},
      {1.53, "1-1/2", 1.5},
      {2, "2", 2},
      {0.01, nullptr, 0},
      {0.25, "1/4", 0.25},
      {0.24, "1/4", 0.25},
      {0.1, "3/32", 0.09375},
      {0, nullptr, 0},
      {-1, nullptr, 0},
      {std::numeric_limits<double>::infinity(), nullptr, 0},
  };
  for (const Case& c : cases) {
    const auto f = nearestFraction(c.x);
    if (!c.label) {
      EXPECT_FALSE(f.has_value()) << c.x;
      continue;
    }
    // ASSERT stops the test here, before the lines below read an empty optional.
    ASSERT_TRUE(f.has_value()) << c.x;
    EXPECT_EQ(f->label, c.label);
    EXPECT_DOUBLE_EQ(f->value, c.value);
  }
  // A huge length keeps its whole number exactly rather than overflowing.
  const auto huge = nearestFraction(1e20);
  ASSERT_TRUE(huge.has_value());
  EXPECT_EQ(huge->label, "100000000000000000000");
}

TEST(Units, CommonSize) {
  EXPECT_EQ(commonSize(1.53, records::Units::In), (SizeLabel{"1-1/2 (1.5000)", 1.5}));
  EXPECT_EQ(commonSize(0.2, records::Units::In), (SizeLabel{"3/16 (0.1875)", 0.1875}));
  EXPECT_FALSE(commonSize(0.01, records::Units::In).has_value());
  // 0.5 in is 12.7 mm, doubled 25.4, rounded 25, halved 12.5. The value goes back to inches from
  // the rounded size, so it is 12.5 / 25.4 and not 0.5.
  const auto mm = commonSize(0.5, records::Units::Mm);
  ASSERT_TRUE(mm.has_value());
  EXPECT_EQ(mm->label, "12.5");
  EXPECT_DOUBLE_EQ(mm->value, 12.5 / 25.4);
  EXPECT_EQ(commonSize(0.01, records::Units::Mm)->label, "0.5");
  EXPECT_EQ(commonSize(1, records::Units::Mm)->label, "25.5");
  // 0.005 in is 0.127 mm, doubled 0.254, which rounds to 0 and gives nothing. 0.01 in above
  // doubles to 0.508 and still reaches half a millimetre.
  EXPECT_FALSE(commonSize(0.005, records::Units::Mm).has_value());
  EXPECT_FALSE(commonSize(std::nan(""), records::Units::Mm).has_value());
}

TEST(Units, PpiAt) {
  records::CalibrationMap cals;
  cals[1].ppi = 36;
  // Page 3 has an entry with a zero scale, while pages 2 and 4 have no entry, so both ways of
  // lacking a calibration are covered.
  cals[3].ppi = 0;
  auto view = [](double x0, double y0, double x1, double y1, double ppi, int page = 1) {
    records::DetailView v;
    v.page = page;
    v.x0 = x0;
    v.y0 = y0;
    v.x1 = x1;
    v.y1 = y1;
    v.ppi = ppi;
    return v;
  };
  // The order matters: the second and third views cover the same box, and the earlier one has to
  // win.
  const records::ViewList views = {
      view(0, 0, 400, 400, 72),       // large view
      view(100, 100, 200, 200, 144),  // nested inside it
      view(100, 100, 200, 200, 10),   // same area, later: loses
      view(500, 500, 600, 600, 0),    // no scale of its own
      view(0, 0, 1000, 1000, 99, 2),  // another page
  };
  EXPECT_EQ(ppiAt(cals, views, 1, records::Point{150, 150}), 144);  // smallest wins, first of equals
  EXPECT_EQ(ppiAt(cals, views, 1, records::Point{200, 200}), 144);  // border belongs to the box
  EXPECT_EQ(ppiAt(cals, views, 1, records::Point{300, 50}), 72);
  EXPECT_EQ(ppiAt(cals, views, 1, records::Point{550, 550}), 36);  // view without a scale falls through
  EXPECT_EQ(ppiAt(cals, views, 1, records::Point{900, 900}), 36);
  EXPECT_EQ(ppiAt(cals, views, 1), 36);  // no point: the page only
  // Page 2 has no calibration, so 99 can come only from its view; the next line drops the point
  // and gets 0.
  EXPECT_EQ(ppiAt(cals, views, 2, records::Point{1, 1}), 99);
  EXPECT_EQ(ppiAt(cals, views, 2), 0);
  EXPECT_EQ(ppiAt(cals, views, 3, records::Point{1, 1}), 0);  // a zero calibration is no scale
  EXPECT_EQ(ppiAt(cals, views, 4), 0);
}

TEST(Units, ScaleTests) {
  // The larger side, 792, sets the limit at 63.36, so 40 is short and 70 is not.
  EXPECT_TRUE(isShortCalibration(40, 612, 792));
  EXPECT_FALSE(isShortCalibration(70, 612, 792));
  EXPECT_FALSE(isShortCalibration(0, 0, 0));  // zero-size page
  // std::max returns its first argument when a comparison with NaN fails, so m is NaN here and m >
  // 0 is false.
  EXPECT_FALSE(isShortCalibration(5, std::nan(""), 0));

  std::vector<geometry::PrintLine> lines(2);
  EXPECT_FALSE(canCalibrateOnCircle(true, lines));
  // The circle goes on the second line, so the search has to pass a line without one.
  lines[1].circle = geometry::PrintCircle{{10, 10}, 5};
  EXPECT_TRUE(canCalibrateOnCircle(true, lines));
  EXPECT_FALSE(canCalibrateOnCircle(false, lines));
  EXPECT_EQ(derivedScaleNote.substr(0, 31), "Worked out from the dimension y");
}

}  // namespace
}  // namespace quorrel::model
