#pragma once
// JSON text in and out for the stored files and settings. Reading is safe
// against hostile text: nesting is capped, objects with many keys parse in
// linear time, and nothing throws.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/records/extras.h"

namespace quorrel::model {

using Json = nlohmann::ordered_json;

// Deeper nesting than this is refused; the files we write nest far less.
inline constexpr int kMaxJsonDepth = 128;

// The JSON value of a text (a leading UTF-8 byte order mark is skipped), or
// nothing when the text is not JSON, holds invalid UTF-8 or nests too deep.
// Keys keep their order; a repeated key keeps its first place and last value.
std::optional<Json> parseJsonText(std::string_view text);
// Bounds on the items of arrays: each member of the outermost object named in
// `byTopKey` has its own, every other array `any`.
struct JsonListLimits {
  std::size_t any = SIZE_MAX;
  std::vector<std::pair<std::string_view, std::size_t>> byTopKey;
};
// The array that passed its bound: the key it is a member of (empty in an
// array of arrays or at the top), and the text under "kind" of the object
// it is in, when that came before it (what its items are may hang on it).
struct JsonOverLimit {
  bool over = false;
  std::string key;
  std::string kind;
};
// The same with bounds on the arrays' items: a longer array stops the
// reading at once and says which one it was.
std::optional<Json> parseJsonText(std::string_view text, const JsonListLimits& limits, JsonOverLimit& over);

// Compact text (no spaces or line breaks), or with two-space indentation.
// Numbers that are not finite are written as null; invalid UTF-8 in strings
// is replaced, never thrown.
std::string dumpCompact(const Json& value);
std::string dumpIndented(const Json& value);

// A number as it should appear in a file: whole values as integers (1, not
// 1.0), non-finite values as null.
Json jsonNumber(double value);

}  // namespace quorrel::model
