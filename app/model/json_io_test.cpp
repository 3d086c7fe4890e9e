/*
 * Exercises both directions of the JSON layer: what parseJsonText accepts and refuses, and the
 * text that dumpCompact, dumpIndented and jsonNumber lead to. A failed parse is an empty optional,
 * so tests assert has_value before they dereference. Written output is compared as exact text,
 * which pins key order and number spelling as well as values.
 */
#include "app/model/json_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

namespace quorrel::model {
namespace {

TEST(JsonIo, ReadsTextWithAByteOrderMark) {
  const auto j = parseJsonText("\xEF\xBB\xBF{\"a\":1}");
  ASSERT_TRUE(j.has_value());
  EXPECT_EQ((*j)["a"], 1);
}

TEST(JsonIo, RefusesWhatIsNotJson) {
  const std::string deep(kMaxJsonDepth + 1, '[');
  // Closing the brackets leaves depth as the sole reason for refusal; the unclosed string above is
  // also truncated.
  const std::string deepClosed = deep + std::string(kMaxJsonDepth + 1, ']');
  const char* cases[] = {
      "",
      "{\"a\":1",              // truncated
      "{\"a\":1} x",           // trailing text
      "{\"a\":\"\xC3\x28\"}",  // invalid UTF-8 in a string
      "{\"a\":1e400}",         // beyond any double
      "{'a':1}",
      "\xEF\xBB{}",  // broken byte order mark
  };
  for (const char* text : cases) EXPECT_FALSE(parseJsonText(text).has_value()) << text;
  EXPECT_FALSE(parseJsonText(deep).has_value());
  EXPECT_FALSE(parseJsonText(deepClosed).has_value());
  const std::string fine = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_TRUE(parseJsonText(fine).has_value());
}

TEST(JsonIo, KeepsKeyOrderAndTheLastOfARepeatedKey) {
  const auto j = parseJsonText(R"({"b":1,"a":2,"b":3,"c":{"z":1,"y":2}})");
  ASSERT_TRUE(j.has_value());
  // "b" keeps its first place but takes its second value, 3.
  EXPECT_EQ(dumpCompact(*j), R"({"b":3,"a":2,"c":{"z":1,"y":2}})");
}

TEST(JsonIo, ManyKeysParseAndLargeIntegersStayNumbers) {
  std::string text = "{";
  for (int i = 0; i < 20000; ++i)
    text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  text += R"(,"k3":-3,"k19999":-1})";  // repeated far apart: the last wins, in the first's place
  const auto j = parseJsonText(text);
  ASSERT_TRUE(j.has_value());
  EXPECT_EQ(j->size(), 20000u);
  EXPECT_EQ((*j)["k19999"], -1);
  EXPECT_EQ(std::next(j->begin(), 3).key(), "k3");
  EXPECT_EQ((*j)["k3"], -3);

  // The first value is 2^64 - 1, the second ten times that and beyond 64 bits, the last -2^63.
  // Size must not turn them into errors or text.
  const auto big = parseJsonText("[18446744073709551615, 184467440737095516150, -9223372036854775808]");
  ASSERT_TRUE(big.has_value());
  for (const auto& v : *big) EXPECT_TRUE(v.is_number());
}

TEST(JsonIo, NumbersAreWrittenAsAFileExpectsThem) {
  EXPECT_EQ(dumpCompact(jsonNumber(1.0)), "1");
  EXPECT_EQ(dumpCompact(jsonNumber(-0.0)), "0");
  EXPECT_EQ(dumpCompact(jsonNumber(0.1)), "0.1");
  EXPECT_EQ(dumpCompact(jsonNumber(1e300)), "1e+300");
  EXPECT_EQ(dumpCompact(jsonNumber(std::nan(""))), "null");
  EXPECT_EQ(dumpCompact(jsonNumber(INFINITY)), "null");
  Json j = Json::object();
  j["x"] = std::nan("");  // a raw double too
  EXPECT_EQ(dumpCompact(j), R"({"x":null})");
  EXPECT_EQ(dumpIndented(j), "{\n  \"x\": null\n}");
}

TEST(JsonIo, InvalidUtf8IsReplacedOnWriting) {
  // The literal is split because "b" is a hexadecimal digit: written together, \xFFb would be read
  // as one escape.
  const Json j = std::string(
      "a\xFF"
      "b");
  EXPECT_EQ(dumpCompact(j),
            "\"a\xEF\xBF\xBD"
            "b\"");
}

}  // namespace
}  // namespace quorrel::model
