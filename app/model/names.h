#pragma once
// Small text rules for names: trimming and the key two names are compared by.

#include <string>
#include <string_view>

namespace quorrel::model {

// The text without leading and trailing white space (ASCII white space, line
// and paragraph separators, no-break and other Unicode spaces, and U+FEFF).
std::string trimText(std::string_view text);

// Trimmed and in lower case (ASCII and Latin-1 letters): two names with the
// same key name the same thing.
std::string nameKey(std::string_view name);

}  // namespace quorrel::model
