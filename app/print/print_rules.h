#pragma once
// Sizes and names of prints: the render scale of a page, picture pages and
// their resolution, and which files are pictures.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/file_names.h"

namespace quorrel::print {

inline constexpr double kPixelBudget = 28'000'000;
inline constexpr double kMinRenderScale = 0.5;
inline constexpr double kMaxRenderScale = 3;
// A sound bitmap size for pages so large that even scale 0.5 would exceed
// any memory (pages with a large user unit, pictures with a tiny stated dpi).
inline constexpr double kMaxBitmapPixels = 64'000'000;
inline constexpr int kMaxBitmapSide = 16384;

inline constexpr int kPictureCanvasSide = 6000;
inline constexpr double kDefaultPictureDpi = 200;
inline constexpr int kJpegQuality = 90;
inline constexpr int kLowDetailPixels = 2500;

struct RenderSize {
  double scale = 0;  // pixels per page unit, also when capped
  int width = 0;     // bitmap pixels
  int height = 0;
};

// The bitmap of a page of W x H page units: scale min(3, max(0.5,
// sqrt(budget / (W H)))), floor(W s) x floor(H s) pixels, lowered further
// when that passes the bitmap cap. Nothing for a page without area.
std::optional<RenderSize> renderSize(double width, double height);

// True when the name ends in .tif .tiff .png .jpg .jpeg .bmp .gif or .webp
// (any case), or the media type starts "image/" and has no "pdf" in it.
bool isPictureFile(std::string_view name, std::string_view mediaType = {});
// A TIFF by its name or media type: decoded page by page with its resolution.
bool isTiffFile(std::string_view name, std::string_view mediaType = {});
using base::stripPrintExtension;
bool isLowDetail(double pixels);

// Pixels per inch of a TIFF page from its XResolution and ResolutionUnit
// tags (an absent unit means inch); 200 when unusable.
double tiffDpi(std::optional<double> xResolution, std::optional<int> resolutionUnit);

struct PictureSize {
  int canvasWidth = 0;  // the picture's canvas, long side at most 6000
  int canvasHeight = 0;
  double widthPt = 0;  // PDF page size: the picture's own size at its dpi
  double heightPt = 0;
};

// Nothing for a picture without pixels or a resolution that is not a
// positive number.
std::optional<PictureSize> pictureSize(int pixelWidth, int pixelHeight, double dpi);

// What a picture print may hold, read from its headers before a pixel is
// decoded: decoding a page holds 4 bytes for each of its pixels, and making
// the print takes a time that grows with the pixels of all its pages. A
// large sheet scanned at 300 dpi (34 x 44 in) has 135 million.
inline constexpr double kMaxPicturePagePixels = 150'000'000;
inline constexpr double kMaxPicturePixels = 300'000'000;

struct PicturePixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Why a picture of these pages is not opened, as the user reads it after
// the file's name; nothing when it keeps to the budget.
std::optional<std::string> pictureOverBudget(const std::vector<PicturePixels>& pages);

}  // namespace quorrel::print
