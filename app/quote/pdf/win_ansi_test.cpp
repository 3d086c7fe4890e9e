/*
 * Compares toWinAnsi with the exact code page 1252 bytes expected for a table of UTF-8 inputs.
 */
#include "app/quote/pdf/win_ansi.h"

#include <gtest/gtest.h>

namespace quorrel::quote {
namespace {

TEST(ToWinAnsi, MapsTheCodePageAndFallsBackVisibly) {
  struct Case {
    std::string utf8;
    std::string expected;
  };
  // Some literals are split because a hex escape takes in all hex digits after it: "\xB1" followed
  // directly by 0.005 would be misread.
  const std::vector<Case> cases = {
      {"Plain ASCII 123", "Plain ASCII 123"},
      {"\u00D8 0.500 \u00B10.005 90\u00B0",
       "\xD8 0.500 \xB1"
       "0.005 90\xB0"},  // Latin-1 as is
      {"\u20AC5 \u2013 \u2014 \u2019s \u201Cq\u201D \u2022 \u2122",
       "\x80"
       "5 \x96 \x97 \x92s \x93q\x94 \x95 \x99"},
      {"\u2300.250", "\xD8.250"},
      {"\u2264 \u2265", "<= >="},
      {"a\tb", "a b"},
      {"x\x01y\u200Bz", "xyz"},
      {"\u4E2D\U0001F600", "??"},
      {"\xFF", "?"},  // a damaged byte reads as U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(toWinAnsi(c.utf8), c.expected) << c.utf8;
}

}  // namespace
}  // namespace quorrel::quote
