#include "app/quote/pdf/win_ansi.h"

#include "app/base/text.h"

namespace quorrel::quote {

namespace {

// Code points of bytes 0x80 to 0x9F; 0 where the code page has no character.
constexpr char32_t high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

struct Substitute {
  char32_t cp;
  const char* text;  // already in the code page
};

// Look-alikes for characters common on prints and in typed notes.
constexpr Substitute substitutes[] = {
    {0x2300, "\xD8"},  // diameter sign
    {0x2205, "\xD8"},  // empty set, often typed for diameter
    {0x2264, "<="},
    {0x2265, ">="},
    {0x2260, "!="},
    {0x2248, "~"},
    {0x2212, "-"},
    {0x2010, "-"},
    {0x2011, "-"},
    {0x2012, "-"},
    {0x2015, "\x97"},
    {0x2032, "'"},
    {0x2033, "\""},
    {0x2190, "<-"},
    {0x2192, "->"},
    {0x2194, "<->"},
    {0x03BC, "\xB5"},
    {0x2002, " "},
    {0x2003, " "},
    {0x2007, " "},
    {0x2009, " "},
    {0x202F, " "},
    {0x2044, "/"},
    {0x2215, "/"},
    {0x2217, "*"},
    {0x2219, "\x95"},
    {0x221E, "inf"},
    {0x2103,
     "\xB0"
     "C"},
    {0x2109,
     "\xB0"
     "F"},
};

}  // namespace

std::string toWinAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char32_t cp : base::decodeUtf8(utf8)) {
    if (cp == '\t') {
      out += ' ';
      continue;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x200B || cp == 0xFEFF) continue;  // invisible
    if (cp < 0x7F || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    bool done = false;
    for (int i = 0; i < 32 && !done; ++i) {
      if (high[i] == cp) {
        out += static_cast<char>(0x80 + i);
        done = true;
      }
    }
    for (const auto& s : substitutes) {
      if (done) break;
      if (s.cp == cp) {
        out += s.text;
        done = true;
      }
    }
    if (!done) out += '?';
  }
  return out;
}

}  // namespace quorrel::quote
