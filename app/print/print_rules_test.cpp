/*
 * Holds the size, resolution, file kind and pixel budget rules to tables of worked inputs and
 * results. Several rows sit exactly on a limit or just past it, so a changed constant or
 * comparison shows up as a failing row. The refusal texts are compared word for word, so new
 * wording in pictureOverBudget needs the same change here.
 */
#include "app/print/print_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace quorrel::print {
namespace {

TEST(RenderSize, FollowsTheBudgetBetweenHalfAndThree) {
  struct Case {
    double w, h;
    int pw, ph;
  } cases[] = {
      {612, 792, 1836, 2376},      // scale 3
      {2592, 1728, 6480, 4320},    // scale 2.5003
      {14400, 14400, 7200, 7200},  // scale 0.5
      {595.276, 841.89, 1785, 2525},
  };
  // 612 x 792 would get scale 7.6 from the budget and is held to 3. 14400 x 14400 would get 0.37
  // and is raised to 0.5, which at 51.84 million pixels is still under the bitmap cap. The last
  // row shows that sizes are cut, not rounded: 595.276 x 3 is 1785.8 and gives 1785.
  for (const Case& c : cases) {
    const auto s = renderSize(c.w, c.h);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, c.pw) << c.w;
    EXPECT_EQ(s->height, c.ph) << c.w;
  }
  EXPECT_NEAR(renderSize(2592, 1728)->scale, 2.5003, 1e-4);
}

TEST(RenderSize, AbsurdPagesAreCappedAndEmptyPagesRefused) {
  // 216,000 pt sides at scale 0.5 would be an 11-gigapixel bitmap.
  for (auto [w, h] :
       {std::pair{216000.0, 216000.0}, std::pair{200000.0, 100.0}, std::pair{30000.0, 30000.0}}) {
    // The two squares meet the area cap, which holds them to about 8000 pixels a side. The long
    // strip has few enough pixels and meets the side cap instead.
    const auto s = renderSize(w, h);
    ASSERT_TRUE(s);
    EXPECT_LE(double(s->width) * s->height, kMaxBitmapPixels);
    EXPECT_LE(std::max(s->width, s->height), kMaxBitmapSide);
    // The reported scale must be the lowered one. Cutting to whole pixels shifts the ratio by less
    // than 1 / w, far inside the tolerance.
    EXPECT_NEAR(s->width / w, s->scale, 1e-3);
  }
  EXPECT_FALSE(renderSize(0, 792));
  EXPECT_FALSE(renderSize(612, -1));
  EXPECT_FALSE(renderSize(std::nan(""), 10));
  // Even at scale 3 each side is 0.3 pixels, which is cut to 0.
  EXPECT_FALSE(renderSize(0.1, 0.1));  // under one pixel
}

TEST(PrintNames, PicturesAndExtensions) {
  struct Case {
    const char* name;
    const char* type;
    bool picture;
    bool tiff;
    const char* stripped;
  } cases[] = {
      {"part.PNG", "", true, false, "part"},
      {"scan.Tiff", "", true, true, "scan"},
      {"scan.tif", "", true, true, "scan"},
      {"a.b.jpeg", "", true, false, "a.b"},
      {"photo.webp", "", true, false, "photo"},
      {"print.pdf", "application/pdf", false, false, "print"},
      {"print.PDF", "image/pdf", false, false, "print"},
      {"noext", "image/png", true, false, "noext"},
      {"noext", "image/tiff", true, true, "noext"},
      {"notes.txt", "text/plain", false, false, "notes.txt"},
      {"png", "", false, false, "png"},
  };
  // A file without an extension is judged by its media type alone. "image/pdf" is no picture in
  // spite of its prefix, and the bare name "png" has no dot, so it has no extension to go by or to
  // strip.
  for (const Case& c : cases) {
    EXPECT_EQ(isPictureFile(c.name, c.type), c.picture) << c.name;
    EXPECT_EQ(isTiffFile(c.name, c.type), c.tiff) << c.name;
    EXPECT_EQ(stripPrintExtension(c.name), c.stripped) << c.name;
  }
  EXPECT_TRUE(isLowDetail(2000));
  // The last value below the limit; 2500 itself is no longer low detail.
  EXPECT_TRUE(isLowDetail(2499));
  EXPECT_FALSE(isLowDetail(2500));
  EXPECT_FALSE(isLowDetail(3000));
}

TEST(PictureRules, TiffResolution) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    std::optional<double> resolution;
    std::optional<int> unit;  // 2 inch, 3 centimetre, 1 none
    double dpi;
  } cases[] = {
      {400.0, 2, 400},             // per inch
      {400.0, std::nullopt, 400},  // no unit means inch
      {118.11, 3, 299.9994},       // per centimetre
      {300.0, 1, 200},             // no absolute unit: the default
      {1.0, 2, 200},               // 1 or less is no resolution
      {std::nullopt, 2, 200},      // no resolution
      {kInf, 2, 200},              // not finite
  };
  for (const Case& c : cases) {
    // In the failure message -1 stands for an absent tag.
    EXPECT_NEAR(tiffDpi(c.resolution, c.unit), c.dpi, 1e-9)
        << c.resolution.value_or(-1) << " per unit " << c.unit.value_or(-1);
  }
}

TEST(PictureRules, CanvasAndPageSizes) {
  struct Case {
    int width, height;
    double dpi;
    int canvasWidth, canvasHeight;
    double widthPt, heightPt;
  } cases[] = {
      {3000, 2000, 200, 3000, 2000, 1080, 720},
      {12000, 9000, 400, 6000, 4500, 2160, 1620},  // the long side held to 6000
      {60000, 2, 200, 6000, 1, 21600, 0.72},       // the short side keeps a pixel
  };
  for (const Case& c : cases) {
    const auto size = pictureSize(c.width, c.height, c.dpi);
    ASSERT_TRUE(size) << c.width;
    EXPECT_EQ(size->canvasWidth, c.canvasWidth) << c.width;
    EXPECT_EQ(size->canvasHeight, c.canvasHeight) << c.width;
    // Page sizes follow the original pixels: 12000 / 400 x 72 is 2160 pt, although the canvas is
    // only 6000 wide.
    EXPECT_DOUBLE_EQ(size->widthPt, c.widthPt) << c.width;
    EXPECT_DOUBLE_EQ(size->heightPt, c.heightPt) << c.width;
  }
  EXPECT_FALSE(pictureSize(0, 10, 200));
  // A resolution of 0 has to be refused before it is divided by.
  EXPECT_FALSE(pictureSize(10, 10, 0));
}

TEST(PictureRules, PixelBudgetFromTheHeaders) {
  using Pages = std::vector<PicturePixels>;
  struct Case {
    const char* name;
    Pages pages;
    const char* refusal;  // null: opened
  } cases[] = {
      {"a large sheet at 300 dpi", {{10200, 13200}}, nullptr},
      {"the largest page", {{15000, 10000}}, nullptr},
      {"two large sheets", {{10200, 13200}, {10200, 13200}}, nullptr},
      {"a column past the largest page",
       {{15000, 10000}, {10001, 15000}},
       "Its page 2 has 150.01 million pixels, and a picture print can have at most 150 million on a page. "
       "Save "
       "it at a lower resolution, or as a PDF."},
      {"a page of 20,000 x 20,000",
       {{20000, 20000}},
       "It has 400 million pixels, and a picture print can have at most 150 million on a page. Save it at a "
       "lower resolution, or as a PDF."},
      {"a page as large as a TIFF can say",
       {{4294967295u, 4294967295u}},
       "It has 18,446,744,065,119.6 million pixels, and a picture print can have at most 150 million on a "
       "page. Save it at a lower resolution, or as a PDF."},
      {"twelve pages of 6000 x 6000", Pages(12, {6000, 6000}),
       "Its 12 pages have 432 million pixels together, and a picture print can have at most 300 million. "
       "Save it at a lower resolution or with fewer pages, or as a PDF."},
      {"10,000 small pages", Pages(10000, {200, 150}), nullptr},
      {"no pages", {}, nullptr},
  };
  // Both limits are inclusive: 15000 x 10000 is exactly 150 million, and 10,000 pages of 30,000
  // pixels are exactly 300 million. The row with the extra column passes both limits, at
  // 150,015,000 for page 2 and 300,015,000 together, and expects the refusal that names the page.
  for (const Case& c : cases) {
    const auto refusal = pictureOverBudget(c.pages);
    if (c.refusal) {
      // The fallback text makes a picture that was wrongly let through fail as a readable
      // mismatch, without reading an empty optional.
      EXPECT_EQ(refusal.value_or("(opened)"), c.refusal) << c.name;
    } else {
      // The message is built only when the check fails, and then there is a refusal to read.
      EXPECT_FALSE(refusal) << c.name << ": " << *refusal;
    }
  }
}

}  // namespace
}  // namespace quorrel::print
