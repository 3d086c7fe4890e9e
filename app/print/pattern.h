#pragma once
// Case-insensitive regular expressions over UTF-8 text (PCRE2), for the
// patterns the print readers look for. \b and \d are ASCII as usual; the
// text is expected with Unicode spaces already made plain (see plainSpaces).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/base/text.h"

namespace quorrel::print {

class Pattern {
 public:
  explicit Pattern(std::string_view pattern);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  struct Match {
    std::size_t begin = 0;  // of the whole match, in bytes
    std::size_t end = 0;
    std::optional<std::string> group1;
  };

  bool matches(std::string_view text) const;
  // The first match at or after byte `from`.
  std::optional<Match> find(std::string_view text, std::size_t from = 0) const;

 private:
  struct Code;
  std::unique_ptr<Code> code_;
};

// Unicode spaces become ASCII spaces, so \s sees them as white space.
using base::plainSpaces;

}  // namespace quorrel::print
