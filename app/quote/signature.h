#pragma once
// The review signature: a compact JSON text of what the user confirmed in
// the review, and its 32-bit FNV-1a digest over Unicode code points. Quote
// files store the digest, so both must stay exactly as they are.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel::quote {

struct QuoteData;
struct QuoteSetupData;

// A JSON string: quote and backslash escaped, \b \f \n \r \t, every other
// control character as \u00xx (lower-case hex), everything else as is.
std::string jsonString(std::string_view utf8);

// A JSON number in the shortest form that reads back as the same value,
// whole numbers without a decimal point, exponent form beyond 1e21 and below
// 1e-6 as script engines write them; not finite gives "null".
std::string jsonNumber(double value);

// 32-bit FNV-1a over the code points of a UTF-8 text: each whole code point
// is XORed in (a character above U+FFFF is one step).
std::uint32_t fnv1aCodePoints(std::string_view utf8);

// The digest of the texts joined with "|", in lower-case hex without
// leading zeros.
std::string digestStrings(const std::vector<std::string>& texts);

// The text of one part that the signature covers: [material, [[machine,
// adjustPct, timedSec, totalSec, loadSec, toolChanges, [[tool, rpm, cutSec,
// rapidSec], ...]], ...]].
std::string reviewSignatureText(const QuoteData& data);
// The same from its pieces: the material's name and each setup's array, so
// a part of many setups can be written again with only the setups that
// changed worked out anew.
std::string setupSignatureText(const QuoteSetupData& setup);
std::string reviewSignatureText(std::string_view material, const std::vector<std::string>& setups);

// What the review covers of one part tab. A stored part's is worked out
// once per stored project record and reused while the record is unchanged.
struct TabReview {
  std::string text;     // reviewSignatureText
  bool timed = false;   // some setup is timed
  bool noRate = false;  // some timed setup has no rate
};
TabReview tabReview(const QuoteData& data);

// The review gate: prices and documents show only while confirmed.
struct ReviewStatus {
  std::string sig;
  bool timed = false;
  bool noRate = false;
  bool confirmed = false;  // timed, every timed setup rated, and reviewedSig equal to sig
};
ReviewStatus reviewStatus(const std::vector<TabReview>& tabs, const std::optional<std::string>& reviewedSig);

}  // namespace quorrel::quote
