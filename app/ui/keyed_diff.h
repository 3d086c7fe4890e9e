#pragma once
// What changes between two keyed lists: the keys that leave and the keys
// that come. Rows of the keys that stay are kept (and moved), so a field
// being typed in survives the store change its typing causes. Plain C++.

#include <set>
#include <vector>

namespace quorrel::ui {

template <class Id>
struct KeyedDiff {
  std::vector<Id> removed;  // in their old order
  std::vector<Id> added;    // in their new order
  // The keys of the new list, each once, in order (a repeated key keeps its
  // first place).
  std::vector<Id> order;
  bool reordered = false;  // the kept keys are in another order
};

template <class Id>
KeyedDiff<Id> keyedDiff(const std::vector<Id>& before, const std::vector<Id>& after) {
  KeyedDiff<Id> d;
  const std::set<Id> old(before.begin(), before.end());
  std::set<Id> seen;
  for (const Id& id : after) {
    if (!seen.insert(id).second) continue;
    d.order.push_back(id);
    if (!old.count(id)) d.added.push_back(id);
  }
  std::vector<Id> keptBefore;
  for (const Id& id : before) {
    if (seen.count(id)) {
      keptBefore.push_back(id);
    } else {
      d.removed.push_back(id);
    }
  }
  std::vector<Id> keptAfter;
  for (const Id& id : d.order) {
    if (old.count(id)) keptAfter.push_back(id);
  }
  d.reordered = keptBefore != keptAfter;
  return d;
}

}  // namespace quorrel::ui
