#pragma once
// The colours new layers take in turn, and the colour a layer read from a
// file takes when its own is not "#" and six hexadecimal digits.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quorrel::model {

inline constexpr std::array<std::string_view, 8> layerPalette = {
    "#E07A00", "#7B3FB3", "#C2185B", "#00838F", "#6B7A00", "#8D5A2B", "#D32F2F", "#3D6DB5",
};

inline std::string paletteColor(std::size_t index) {
  return std::string(layerPalette[index % layerPalette.size()]);
}

// "#" and six hexadecimal digits, either case.
inline bool isHexColor(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return false;
  for (const char c : text.substr(1)) {
    const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit) return false;
  }
  return true;
}

}  // namespace quorrel::model
