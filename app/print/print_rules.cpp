/*
 * Works out the sizes, resolutions and limits a print is opened and drawn with, and tells picture
 * files from others. The functions keep no state, and each can be called by itself;
 * pictureOverBudget words its refusals through millionsText. A size that cannot be used comes back
 * as nothing, while an unusable resolution tag falls back to a default.
 */
#include "app/print/print_rules.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/base/numbers.h"
#include "app/base/text.h"

namespace quorrel::print {

using base::fileExtension;
using base::isPictureExtension;
using base::lowerAscii;

std::optional<RenderSize> renderSize(double width, double height) {
  if (!std::isfinite(width) || !std::isfinite(height) || !(width > 0) || !(height > 0)) return std::nullopt;
  // For 2592 x 1728 the root of 28,000,000 / 4,478,976 is 2.5003, within the limits, so it is the
  // scale.
  double s = std::min(kMaxRenderScale, std::max(kMinRenderScale, std::sqrt(kPixelBudget / (width * height))));
  const double area = width * height * s * s;
  if (area > kMaxBitmapPixels) s = std::sqrt(kMaxBitmapPixels / (width * height));
  // Comes after the area cap and can only lower the scale, so both caps hold. A page of 200,000 x
  // 100 gets 16384 / 200,000 = 0.08192 and is 8 pixels high.
  s = std::min(s, kMaxBitmapSide / std::max(width, height));
  RenderSize out;
  out.scale = s;
  out.width = static_cast<int>(std::floor(width * s));
  out.height = static_cast<int>(std::floor(height * s));
  if (out.width < 1 || out.height < 1) return std::nullopt;
  return out;
}

bool isPictureFile(std::string_view name, std::string_view mediaType) {
  if (isPictureExtension(fileExtension(name))) return true;
  const std::string type = lowerAscii(mediaType);
  return type.starts_with("image/") && type.find("pdf") == std::string::npos;
}

bool isTiffFile(std::string_view name, std::string_view mediaType) {
  const std::string ext = fileExtension(name);
  return ext == "tif" || ext == "tiff" || lowerAscii(mediaType).find("tiff") != std::string::npos;
}

bool isLowDetail(double pixels) { return pixels < kLowDetailPixels; }

double tiffDpi(std::optional<double> xResolution, std::optional<int> resolutionUnit) {
  if (!xResolution || !std::isfinite(*xResolution) || !(*xResolution > 1)) return kDefaultPictureDpi;
  // 2 means inch and 3 centimetre: 118.11 per centimetre is 299.9994 per inch.
  const int unit = resolutionUnit.value_or(2);
  if (unit == 2) return *xResolution;
  if (unit == 3) return *xResolution * 2.54;
  return kDefaultPictureDpi;
}

std::optional<PictureSize> pictureSize(int pixelWidth, int pixelHeight, double dpi) {
  if (pixelWidth < 1 || pixelHeight < 1 || !std::isfinite(dpi) || !(dpi > 0)) return std::nullopt;
  const double longSide = std::max(pixelWidth, pixelHeight);
  const double f = std::min(1.0, kPictureCanvasSide / longSide);
  PictureSize out;
  // Pictures are shrunk but not enlarged. A 60000 x 2 picture has f = 0.1, and its height of 0.2
  // would round to 0 without the floor of 1.
  out.canvasWidth = std::max(1, static_cast<int>(base::roundHalfUp(pixelWidth * f)));
  out.canvasHeight = std::max(1, static_cast<int>(base::roundHalfUp(pixelHeight * f)));
  // Taken from the full pixel size, not the canvas, so shrinking the canvas leaves the page size
  // alone. 3000 pixels at 200 dpi make 1080 pt.
  out.widthPt = pixelWidth / dpi * 72;
  out.heightPt = pixelHeight / dpi * 72;
  return out;
}

namespace {

// Millions of pixels to a tenth ("432 million"), with as many more places
// as it takes to read above the budget it passes ("150.01 million").
std::string millionsText(double pixels, double budget = 0) {
  // 150,015,000 reads 150 at one place, which is not above a budget of 150 million, so a second
  // place is used. Six places are the limit.
  int places = 1;
  while (places < 6 && pixels > budget && base::roundTo(pixels / 1e6, places) <= budget / 1e6) ++places;
  return base::groupThousands(base::shortestText(base::roundTo(pixels / 1e6, places)));
}

}  // namespace

std::optional<std::string> pictureOverBudget(const std::vector<PicturePixels>& pages) {
  double total = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Converted before multiplying, as two 32-bit sides such as 70,000 x 70,000 would overflow
    // 32-bit arithmetic.
    const double pixels = double(pages[i].width) * double(pages[i].height);
    if (pixels > kMaxPicturePagePixels) {
      return (pages.size() == 1 ? std::string("It has ") : "Its page " + std::to_string(i + 1) + " has ") +
             millionsText(pixels, kMaxPicturePagePixels) +
             " million pixels, and a picture print can have at most " + millionsText(kMaxPicturePagePixels) +
             " million on a page. Save it at a lower resolution, or as a PDF.";
    }
    total += pixels;
  }
  // Reached only when each page keeps to its own limit. Two pages can then total at most 300
  // million, so the refusal always speaks of three or more.
  if (total > kMaxPicturePixels) {
    return "Its " + base::groupThousands(std::to_string(pages.size())) + " pages have " +
           millionsText(total, kMaxPicturePixels) +
           " million pixels together, and a picture print can have at most " +
           millionsText(kMaxPicturePixels) +
           " million. Save it at a lower resolution or with fewer pages, or as a PDF.";
  }
  return std::nullopt;
}

}  // namespace quorrel::print
