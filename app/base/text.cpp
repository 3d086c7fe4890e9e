/*
 * Converts text between UTF-8 and code points, and builds case folding, trimming and space
 * replacement on that; base64 and ASCII lowering work on bytes alone. readSequence is the single
 * judge of valid UTF-8: decodeUtf8 turns what it rejects into U+FFFD, and isValidUtf8 reports it.
 * Functions that decode and encode again therefore return valid UTF-8 even for broken input.
 */
#include "app/base/text.h"

#include <array>

namespace quorrel::base {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Length and value of the UTF-8 sequence at text[i], or 0 when invalid.
int readSequence(std::string_view text, size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  int len;
  char32_t minimum;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; this check must come before the loop
  // reads its bytes.
  if (i + len > text.size()) return 0;
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The minimum rejects overlong forms: C0 80 has the two-byte shape but decodes to 0. Surrogates
  // and values past U+10FFFF are no characters in UTF-8.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}
}  // namespace

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const int len = readSequence(text, i, cp);
    if (len == 0) {
      out.push_back(kReplacement);
      // Only one byte is skipped, so a good character after a broken start survives: E2 41 gives
      // U+FFFD and then "A".
      ++i;
    } else {
      out.push_back(cp);
      i += len;
    }
  }
  return out;
}

bool isValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const int len = readSequence(text, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string encodeUtf8(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (char32_t cp : codePoints) appendUtf8(out, cp);
  return out;
}

char32_t foldCase(char32_t cp) {
  if (cp >= U'A' && cp <= U'Z') return cp + 32;
  // In this Latin-1 range the small letter lies 32 higher, as U+00C9 to U+00E9. U+00D7 is the
  // multiplication sign and has no case.
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
  return cp;
}

std::string foldCaseUtf8(std::string_view text) {
  std::u32string cps = decodeUtf8(text);
  for (auto& cp : cps) cp = foldCase(cp);
  return encodeUtf8(cps);
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string encodeBase64(const std::uint8_t* data, std::size_t size) {
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  // Three bytes make 24 bits, read as four sextets from the top: "Man" becomes "TWFu".
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One leftover byte is shifted to the top of the 24 bits, so its 8 bits fill two sextets, the
  // second padded with zero bits: "M" becomes "TQ==".
  if (size - i == 1) {
    const std::uint32_t v = data[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (size - i == 2) {
    const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string encodeBase64(const std::vector<std::uint8_t>& bytes) {
  return encodeBase64(bytes.data(), bytes.size());
}

// White space is skipped anywhere and padding may be left out, but when present it must complete
// the group: "TQ" and "TQ==" both decode, "TQ=" does not. Empty text gives an empty vector, not a
// failure.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  static const std::array<int, 256> table = [] {
    std::array<int, 256> t{};
    t.fill(-1);
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
    return t;
  }();
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t acc = 0;
  int count = 0;    // sextets in the current group
  int padding = 0;  // '=' seen
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v') continue;
    if (u == '=') {
      ++padding;
      continue;
    }
    if (padding > 0) return std::nullopt;  // data after padding
    const int v = table[u];
    if (v < 0) return std::nullopt;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      out.push_back(static_cast<std::uint8_t>(acc >> 16));
      out.push_back(static_cast<std::uint8_t>(acc >> 8));
      out.push_back(static_cast<std::uint8_t>(acc));
      acc = 0;
      count = 0;
    }
  }
  // A single sextet holds 6 bits, too few for a byte.
  if (count == 1) return std::nullopt;
  if (padding > 0 && count + padding != 4) return std::nullopt;
  // Two sextets hold 12 bits, of which the top 8 are the byte; three hold 18, giving two bytes.
  // The spare low bits are dropped.
  if (count == 2) {
    out.push_back(static_cast<std::uint8_t>(acc >> 4));
  } else if (count == 3) {
    out.push_back(static_cast<std::uint8_t>(acc >> 10));
    out.push_back(static_cast<std::uint8_t>(acc >> 2));
  }
  return out;
}

bool isUnicodeSpace(char32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

// Counts code points, not bytes, so a character is not split: "aéb" cut to 2 gives "aé". The early
// return holds because a text has at least as many bytes as code points.
std::string cutText(std::string_view text, std::size_t maxChars) {
  if (text.size() <= maxChars) return std::string(text);
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Every byte but a continuation byte starts a code point.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == maxChars) {
      return std::string(text.substr(0, i));
    }
  }
  return std::string(text);
}

std::string trimText(std::string_view text) {
  const std::u32string cps = decodeUtf8(text);
  std::size_t begin = 0;
  std::size_t end = cps.size();
  while (begin < end && isUnicodeSpace(cps[begin])) ++begin;
  while (end > begin && isUnicodeSpace(cps[end - 1])) --end;
  // The original bytes are returned only when nothing was trimmed and the text is valid; otherwise
  // it is encoded anew, with U+FFFD for bad bytes.
  if (begin == 0 && end == cps.size() && isValidUtf8(text)) return std::string(text);
  return encodeUtf8(std::u32string_view(cps).substr(begin, end - begin));
}

std::string plainSpaces(std::string_view text) {
  // Only multi-byte sequences can be such spaces.
  bool ascii = true;
  for (unsigned char c : text) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return std::string(text);
  std::u32string cps = decodeUtf8(text);
  for (char32_t& c : cps) {
    // Tabs and line breaks below 0x80 stay as they are; only wider spaces such as U+00A0 change.
    if (c >= 0x80 && isUnicodeSpace(c)) c = U' ';
  }
  return encodeUtf8(cps);
}

// Independent of the locale, and bytes from 0x80 up pass unchanged, so UTF-8 sequences stay
// intact.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

}  // namespace quorrel::base
