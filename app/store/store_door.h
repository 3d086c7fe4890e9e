#pragma once
// The store's door: no change lets a number or a point that is not finite
// into the project's records (a size typed or dragged that scales past what
// a double holds), where it would draw as nothing, time as garbage and be
// saved as null. Only the records a change made are looked at: an untouched
// record keeps its pointer, so a keystroke costs the record it changed.

#include "app/store/store_state.h"

namespace quorrel::store {

// Whether every record of `next`'s project, and of its parts' projects,
// that is not shared with `now` holds finite numbers and points only.
bool finiteRecords(const State& next, const State& now);

}  // namespace quorrel::store
