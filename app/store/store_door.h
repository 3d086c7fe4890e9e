#pragma once
// The store's door: no change lets into the project's records a number that
// is not finite (a size typed or dragged that scales past what a double
// holds), where it would draw as nothing, time as garbage and be saved as
// null; nor a point past the page range a quote file keeps (a size a shop
// meets, at a scale a print may have), which would reopen somewhere else.
// Only the records a change made are looked at: an untouched record keeps
// its pointer, so a keystroke costs the record it changed.

#include <string_view>

#include "app/store/store_state.h"

namespace quorrel::store {

// Why the door refuses a change, as the box or form that made it says it.
inline constexpr std::string_view kNotFiniteRefusal =
    "That makes a size too large to keep. Type a smaller number.";
inline constexpr std::string_view kOffPageRefusal = "That is too big to draw on this page.";

// Why `next` may not follow `now`: a record of its project, or of its parts'
// projects, that is not shared with `now` holds a number that is not finite
// (kNotFiniteRefusal) or a point off the page range (kOffPageRefusal).
// Empty when it may.
std::string_view doorRefusal(const State& next, const State& now);

}  // namespace quorrel::store
