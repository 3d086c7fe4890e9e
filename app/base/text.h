#pragma once
// UTF-8 and base64 helpers shared by the file formats and the text readers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel::base {

// Code points of a UTF-8 text; each byte of an invalid, overlong or truncated
// sequence (and a surrogate) reads as U+FFFD.
std::u32string decodeUtf8(std::string_view text);

// UTF-8 of code points; invalid code points are written as U+FFFD.
std::string encodeUtf8(std::u32string_view codePoints);
void appendUtf8(std::string& out, char32_t cp);

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// Lower case of ASCII and Latin-1 letters (A-Z, U+00C0-U+00DE but U+00D7);
// every other code point is returned unchanged.
char32_t foldCase(char32_t cp);
std::string foldCaseUtf8(std::string_view text);

// White space as every text reader here sees it: ASCII white space, the
// no-break and other Unicode spaces, line and paragraph separators, U+FEFF.
bool isUnicodeSpace(char32_t cp);

// The text without white space at either end; invalid UTF-8 inside the kept
// part is written as U+FFFD.
std::string trimText(std::string_view text);

// At most `maxChars` code points of a UTF-8 text, cut between code points.
std::string cutText(std::string_view text, std::size_t maxChars);

// Every non-ASCII white space made a plain space; ASCII text is returned as is.
std::string plainSpaces(std::string_view text);

// A-Z made a-z; every other byte unchanged.
char lowerAscii(char c);
std::string lowerAscii(std::string_view text);

// RFC 4648 base64 with padding.
std::string encodeBase64(const std::uint8_t* data, std::size_t size);
std::string encodeBase64(const std::vector<std::uint8_t>& bytes);

// Reads base64, skipping ASCII white space and accepting missing padding.
// Any other character, misplaced padding or an impossible length gives nothing.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

}  // namespace quorrel::base
