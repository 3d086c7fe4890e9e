#include "app/quote/signature.h"

#include <gtest/gtest.h>

namespace quorrel::quote {
namespace {

// Digests computed independently with a short script over the code points.
TEST(DigestStrings, KnownVectors) {
  const std::string sample =
      R"(["6061 Aluminum",[["Mill",110,256,282,30,2,[["1/2 End Mill","2500",150,18],["Bore bar","800",74,6]]]]])";
  struct Case {
    std::vector<std::string> texts;
    std::string digest;
  };
  const std::vector<Case> cases = {
      {{""}, "811c9dc5"},
      {{"a"}, "e40c292c"},
      // One step for the whole code point; a UTF-16 reading would give cb31c4b8,
      // and the digest has no leading zero.
      {{"\U0001F600"}, "650a71f"},
      {{sample}, "aa8a7a93"},
      {{sample, R"(["Steel",[]])"}, "c9b720cc"},
  };
  for (const auto& c : cases) EXPECT_EQ(digestStrings(c.texts), c.digest) << c.texts.front();
}

TEST(JsonString, EscapesAsScriptEnginesDo) {
  EXPECT_EQ(jsonString(""), R"("")");
  EXPECT_EQ(jsonString("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(jsonString("\b\f\n\r\t"), R"("\b\f\n\r\t")");
  EXPECT_EQ(jsonString(std::string("\x01\x1f", 2)), R"("\u0001\u001f")");
  EXPECT_EQ(jsonString("\x7f/\u2300\U0001F600"), "\"\x7f/\u2300\U0001F600\"");
}

TEST(JsonNumber, ShortestFormWithoutPointForWholeNumbers) {
  struct Case {
    double value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, "0"},
      {-0.0, "0"},
      {100, "100"},
      {12.5, "12.5"},
      {33.3, "33.3"},
      {-4, "-4"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {1.5e-7, "1.5e-7"},
      {0.000001, "0.000001"},
      {2.5e25, "2.5e+25"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonNumber(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace quorrel::quote
