#include "app/model/names.h"

#include "app/base/text.h"

namespace quorrel::model {

namespace {

bool isSpace(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

std::string trimText(std::string_view text) {
  const std::u32string cps = base::decodeUtf8(text);
  std::size_t begin = 0;
  std::size_t end = cps.size();
  while (begin < end && isSpace(cps[begin])) ++begin;
  while (end > begin && isSpace(cps[end - 1])) --end;
  if (begin == 0 && end == cps.size() && base::isValidUtf8(text)) return std::string(text);
  return base::encodeUtf8(std::u32string_view(cps).substr(begin, end - begin));
}

std::string nameKey(std::string_view name) { return base::foldCaseUtf8(trimText(name)); }

}  // namespace quorrel::model
