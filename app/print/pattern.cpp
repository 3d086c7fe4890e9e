/*
 * Compiles a regular expression once, in the constructor, and runs it on each search. The compiled
 * code is the only state searches share, since find makes and frees its own match data. A
 * yes-or-no test is find without the position.
 */
#include "app/print/pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

#include "app/base/text.h"

namespace quorrel::print {

struct Pattern::Code {
  pcre2_code* re = nullptr;
};

Pattern::Pattern(std::string_view pattern) : code_(std::make_unique<Code>()) {
  int err = 0;
  PCRE2_SIZE offset = 0;
  code_->re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                            PCRE2_UTF | PCRE2_CASELESS | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY, &err,
                            &offset, nullptr);
  // The patterns are fixed texts of this program: one that does not compile
  // is a programming error.
  if (!code_->re) throw std::logic_error("bad pattern: " + std::string(pattern));
  pcre2_jit_compile(code_->re, PCRE2_JIT_COMPLETE);
}

Pattern::~Pattern() {
  if (code_ && code_->re) pcre2_code_free(code_->re);
}

std::optional<Pattern::Match> Pattern::find(std::string_view text, std::size_t from) const {
  if (from > text.size()) return std::nullopt;
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(code_->re, nullptr);
  if (!md) return std::nullopt;
  std::optional<Match> out;
  // The whole text goes in with a start offset, so \b at `from` still sees the byte before it.
  const int rc =
      pcre2_match(code_->re, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, 0, md, nullptr);
  // No match and a matching error both come back as nullopt.
  if (rc > 0) {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    Match m;
    m.begin = ov[0];
    m.end = ov[1];
    // With (a)|(b) on "b", rc is 3 but group 1 is unset.
    if (rc > 1 && ov[2] != PCRE2_UNSET) m.group1 = std::string(text.substr(ov[2], ov[3] - ov[2]));
    out = m;
  }
  pcre2_match_data_free(md);
  return out;
}

bool Pattern::matches(std::string_view text) const { return find(text).has_value(); }

}  // namespace quorrel::print
