/*
 * Sorts file names by the text after their last point. Extensions are lowered before the lookup,
 * so the picture list holds lower-case entries only.
 */
#include "app/base/file_names.h"

#include <algorithm>
#include <array>

#include "app/base/text.h"

namespace quorrel::base {

namespace {
constexpr std::array<std::string_view, 8> kPictureExtensions{"tif",  "tiff", "png", "jpg",
                                                             "jpeg", "bmp",  "gif", "webp"};
}  // namespace

std::string fileExtension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return lowerAscii(name.substr(dot + 1));
}

bool isPictureExtension(std::string_view ext) {
  return std::find(kPictureExtensions.begin(), kPictureExtensions.end(), ext) != kPictureExtensions.end();
}

std::string stripPrintExtension(std::string_view name) {
  const std::string ext = fileExtension(name);
  // A match means a point exists, so rfind finds one here; only the last extension goes:
  // "a.tif.PDF" becomes "a.tif".
  if (ext == "pdf" || isPictureExtension(ext)) return std::string(name.substr(0, name.rfind('.')));
  return std::string(name);
}

}  // namespace quorrel::base
