#pragma once
// Small text rules for names: trimming, the key two names are compared by,
// and the print extension that titles leave out.

#include <string>
#include <string_view>

namespace quorrel::model {

// The text without leading and trailing white space (ASCII white space, line
// and paragraph separators, no-break and other Unicode spaces, and U+FEFF).
std::string trimText(std::string_view text);

// Trimmed and in lower case (ASCII and Latin-1 letters): two names with the
// same key name the same thing.
std::string nameKey(std::string_view name);

// The name without one final "." and extension when the extension is pdf,
// tif, tiff, png, jpg, jpeg, bmp, gif or webp in any case.
std::string stripPrintExtension(std::string_view name);

}  // namespace quorrel::model
