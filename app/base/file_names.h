#pragma once
// Names of print files: their extension and the name a part takes from them.

#include <string>
#include <string_view>

namespace quorrel::base {

// The extension after the final point, in lower case; empty when none.
std::string fileExtension(std::string_view name);
// tif tiff png jpg jpeg bmp gif webp (lower case).
bool isPictureExtension(std::string_view ext);
// The name without a final print extension (pdf or a picture's).
std::string stripPrintExtension(std::string_view name);

}  // namespace quorrel::base
