#pragma once
// Sizes and names of prints: the render scale of a page, picture pages and
// their resolution, and which files are pictures.

#include <optional>
#include <string>
#include <string_view>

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

}  // namespace quorrel::print
