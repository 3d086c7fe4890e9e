#pragma once
// Small text rules for names: trimming and the key two names are compared by.

#include <string>
#include <string_view>

#include "app/base/text.h"

namespace quorrel::model {

using base::trimText;

// Trimmed and in lower case (ASCII and Latin-1 letters): two names with the
// same key name the same thing.
std::string nameKey(std::string_view name);

}  // namespace quorrel::model
