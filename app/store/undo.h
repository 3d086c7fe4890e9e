#pragma once
// The undo history over the seven project fields, and the unsaved-changes
// flag. Quick runs of one kind of edit (one tag, each within a second of the
// last) join one step; at most 200 steps are kept.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "app/store/store_state.h"

namespace quorrel::store {

enum class UndoTag { None, Sketch, Feature, Quote, Lathe, G50, SetupName, Layer, Machine, Tool };

class History {
 public:
  static constexpr std::size_t kMaxSteps = 200;
  static constexpr std::int64_t kJoinMs = 1000;

  explicit History(std::function<std::int64_t()> monoMs);

  // Records a change of the store from prev to next, made under a tag; a
  // quiet change (not a user edit) leaves the unsaved flag alone.
  void record(const State& prev, const State& next, UndoTag tag, bool quiet);

  // The snapshot to restore, after pushing `current` onto the other stack;
  // nothing when there is no step. Marks the work unsaved and forgets the
  // last tag so the next edit starts a new step.
  std::optional<ProjectFields> takeUndo(const ProjectFields& current);
  std::optional<ProjectFields> takeRedo(const ProjectFields& current);

  void clear();

  // A mark of the steps taken so far; an undo, a redo or a clear moves it on.
  std::uint64_t mark() const { return pushed_; }
  // The edits since `mark` are taken back whole: their steps are forgotten,
  // so they leave none. False when an undo, a redo or a clear came between.
  bool forgetSince(std::uint64_t mark);

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  std::size_t undoCount() const { return undo_.size(); }

  bool isDirty() const { return dirty_; }
  void clearDirty() { dirty_ = false; }
  // An edit outside the undo steps (a stored part's project) is still unsaved work.
  void markDirty() { dirty_ = true; }

 private:
  std::function<std::int64_t()> monoMs_;
  std::deque<ProjectFields> undo_;
  std::deque<ProjectFields> redo_;
  std::optional<std::int64_t> lastMs_;
  UndoTag lastTag_ = UndoTag::None;
  bool dirty_ = false;
  // Steps pushed so far, and the count at the last undo, redo or clear.
  std::uint64_t pushed_ = 0;
  std::uint64_t settled_ = 0;
};

}  // namespace quorrel::store
