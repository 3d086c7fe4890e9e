#pragma once
// UTF-8 text to the single-byte Windows code page 1252 that the standard PDF
// fonts are written in. Characters the code page lacks get a look-alike
// (⌀ becomes Ø, ≤ becomes "<=") or, failing that, a visible "?".

#include <string>
#include <string_view>

namespace quorrel::quote {

std::string toWinAnsi(std::string_view utf8);

}  // namespace quorrel::quote
