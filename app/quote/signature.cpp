/*
 * Writes a part's material, machines, times and tools as compact JSON text, hashes that text, and
 * compares the hash with a stored one to decide whether a quote counts as confirmed. tabReview
 * turns one part into a text and two flags; reviewStatus digests the texts of the tabs together
 * and merges their flags. Nothing is kept between calls, so equal input in equal order gives an
 * equal digest. A change in spacing, field order, rounding or number form changes the digest, and
 * quotes confirmed earlier no longer match.
 */
#include "app/quote/signature.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/base/numbers.h"
#include "app/base/text.h"
#include "app/quote/quote_data.h"

namespace quorrel::quote {

std::string jsonString(std::string_view utf8) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  for (char ch : utf8) {
    // Where char is signed, a UTF-8 byte above 0x7F would be negative, pass the control character
    // test below and index hex out of range.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

std::string jsonNumber(double value) {
  // This must come first: infinity and NaN have no exponent part for the code below to find.
  if (!std::isfinite(value)) return "null";
  if (value == 0) return "0";
  // Shortest digits and decimal exponent: value = 0.d1d2...dk x 10^n.
  std::array<char, 64> buf{};
  auto res =
      std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::scientific);
  std::string sci(buf.data(), res.ptr);
  const auto e = sci.find('e');
  std::string digits;
  for (std::size_t i = 0; i < e; ++i) {
    if (sci[i] != '.') digits += sci[i];
  }
  // The added 1 moves the point from after the first digit to before it: 12.5 prints as 1.25e+01,
  // so the digits are 125 and n is 2.
  const int n = std::atoi(sci.c_str() + e + 1) + 1;
  const int k = static_cast<int>(digits.size());

  std::string out = value < 0 ? "-" : "";
  // 100 has the single digit 1 and n = 3, so two zeros are appended.
  if (k <= n && n <= 21) {
    out += digits + std::string(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    // 0.000001 has n = -5, which puts five zeros between the point and its digit.
    out += "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  } else {
    out += digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += n - 1 >= 0 ? "e+" : "e-";
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

std::uint32_t fnv1aCodePoints(std::string_view utf8) {
  std::uint32_t h = 2166136261u;
  for (char32_t cp : base::decodeUtf8(utf8)) {
    h ^= static_cast<std::uint32_t>(cp);
    h *= 16777619u;
  }
  return h;
}

std::string digestStrings(const std::vector<std::string>& texts) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) joined += '|';
    joined += texts[i];
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(fnv1aCodePoints(joined)));
  return buf;
}

std::string setupSignatureText(const QuoteSetupData& s) {
  using base::roundHalfUp;
  // Times that round to the same number leave the signature unchanged, while adjustPct and loadSec
  // go in unrounded.
  std::string out = '[' + jsonString(s.machine) + ',' + jsonNumber(s.adjustPct) + ',' +
                    jsonNumber(roundHalfUp(s.timedSec)) + ',' + jsonNumber(roundHalfUp(s.totalSec)) + ',' +
                    jsonNumber(s.loadSec) + ',' + jsonNumber(s.toolChanges) + ",[";
  for (std::size_t j = 0; j < s.ops.size(); ++j) {
    const QuoteOpData& op = s.ops[j];
    if (j > 0) out += ',';
    out += '[' + jsonString(op.tool) + ',' + jsonString(op.rpm) + ',' + jsonNumber(roundHalfUp(op.cutSec)) +
           ',' + jsonNumber(roundHalfUp(op.rapidSec)) + ']';
  }
  out += "]]";
  return out;
}

std::string reviewSignatureText(std::string_view material, const std::vector<std::string>& setups) {
  std::string out = "[" + jsonString(material) + ",[";
  for (std::size_t i = 0; i < setups.size(); ++i) {
    if (i > 0) out += ',';
    // Each setup is already a JSON array, so it goes in raw; jsonString would quote it.
    out += setups[i];
  }
  out += "]]";
  return out;
}

std::string reviewSignatureText(const QuoteData& data) {
  std::vector<std::string> setups;
  setups.reserve(data.setups.size());
  for (const QuoteSetupData& s : data.setups) setups.push_back(setupSignatureText(s));
  return reviewSignatureText(data.material, setups);
}

TabReview tabReview(const QuoteData& data) {
  return {reviewSignatureText(data), hasCycleTime(data), lacksShopRate(data)};
}

ReviewStatus reviewStatus(const std::vector<TabReview>& tabs, const std::optional<std::string>& reviewedSig) {
  ReviewStatus status;
  std::vector<std::string> texts;
  texts.reserve(tabs.size());
  for (const auto& t : tabs) {
    texts.push_back(t.text);
    status.timed = status.timed || t.timed;
    status.noRate = status.noRate || t.noRate;
  }
  status.sig = digestStrings(texts);
  // One tab without a rate blocks the whole quote, and an empty tab list leaves timed false, so it
  // never confirms.
  status.confirmed = status.timed && !status.noRate && reviewedSig && *reviewedSig == status.sig;
  return status;
}

}  // namespace quorrel::quote
