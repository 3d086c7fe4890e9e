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
  double s = std::min(kMaxRenderScale, std::max(kMinRenderScale, std::sqrt(kPixelBudget / (width * height))));
  const double area = width * height * s * s;
  if (area > kMaxBitmapPixels) s = std::sqrt(kMaxBitmapPixels / (width * height));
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
  out.canvasWidth = std::max(1, static_cast<int>(base::roundHalfUp(pixelWidth * f)));
  out.canvasHeight = std::max(1, static_cast<int>(base::roundHalfUp(pixelHeight * f)));
  out.widthPt = pixelWidth / dpi * 72;
  out.heightPt = pixelHeight / dpi * 72;
  return out;
}

}  // namespace quorrel::print
