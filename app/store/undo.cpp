/*
 * Keeps undo and redo as two stacks of whole project snapshots. An edit pushes the fields from
 * before it, or joins the newest step, and empties the redo stack; an undo or redo pops one stack
 * and pushes the current fields on the other. A running counter, with its value at the last undo,
 * redo or clear, tells which steps came after a mark.
 */
#include "app/store/undo.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorrel::store {

namespace {

bool partsReordered(const PartList& a, const PartList& b) {
  if (a.size() != b.size()) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].id != b[i].id) return true;
  }
  return false;
}

}  // namespace

History::History(std::function<std::int64_t()> monoMs) : monoMs_(std::move(monoMs)) {}

void History::record(const State& prev, const State& next, UndoTag tag, bool quiet) {
  // Adding, removing or reordering part tabs is an edit without a step.
  if (!quiet && prev.parts != next.parts && partsReordered(*prev.parts, *next.parts)) dirty_ = true;

  const ProjectFields before = prev.snapshot();
  if (before == next.snapshot()) return;
  if (!quiet) dirty_ = true;

  const std::int64_t now = monoMs_ ? monoMs_() : 0;
  // The window slides with each edit: same-tag edits at 0, 900 and 1800 ms make one step. Without
  // a clock now stays 0.
  const bool joins =
      tag != UndoTag::None && tag == lastTag_ && lastMs_ && now - *lastMs_ <= kJoinMs && !undo_.empty();
  if (!joins) {
    ++pushed_;
    undo_.push_back(before);
    if (undo_.size() > kMaxSteps) undo_.pop_front();
  }
  lastMs_ = now;
  lastTag_ = tag;
  redo_.clear();
}

std::optional<ProjectFields> History::takeUndo(const ProjectFields& current) {
  if (undo_.empty()) return std::nullopt;
  // Counting up first puts every earlier mark below settled_, so forgetSince refuses it.
  settled_ = ++pushed_;
  ProjectFields snap = std::move(undo_.back());
  undo_.pop_back();
  redo_.push_back(current);
  dirty_ = true;
  lastMs_.reset();
  lastTag_ = UndoTag::None;
  return snap;
}

std::optional<ProjectFields> History::takeRedo(const ProjectFields& current) {
  if (redo_.empty()) return std::nullopt;
  settled_ = ++pushed_;
  ProjectFields snap = std::move(redo_.back());
  redo_.pop_back();
  undo_.push_back(current);
  if (undo_.size() > kMaxSteps) undo_.pop_front();
  dirty_ = true;
  lastMs_.reset();
  lastTag_ = UndoTag::None;
  return snap;
}

void History::clear() {
  settled_ = ++pushed_;
  undo_.clear();
  redo_.clear();
  lastMs_.reset();
  lastTag_ = UndoTag::None;
}

bool History::forgetSince(std::uint64_t mark) {
  if (mark < settled_ || mark > pushed_) return false;
  // Old steps may have fallen off the front: 250 pushes since the mark still leave only 200 to
  // erase.
  const auto steps = static_cast<std::size_t>(std::min<std::uint64_t>(pushed_ - mark, undo_.size()));
  undo_.erase(undo_.end() - static_cast<std::ptrdiff_t>(steps), undo_.end());
  lastMs_.reset();
  lastTag_ = UndoTag::None;
  return true;
}

}  // namespace quorrel::store
