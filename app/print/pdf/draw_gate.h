#pragma once
// A gate for the drawings of a print reader in tests: each drawing waits
// where it starts until the test lets it go.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/print/pdf/print_reader.h"

namespace quorrel::print::testing {

// Holds each drawing of a reader where it starts until the test lets it go,
// so the test knows when one is under way and that it is not over yet.
class DrawGate {
 public:
  explicit DrawGate(PrintReader& reader) {
    reader.setDrawStartHook([s = state_] { s->hold(); });
  }
  ~DrawGate() { open(); }
  // True once a drawing has come to the gate.
  bool waitStarted() {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::minutes(2), [&] { return state_->started; });
  }
  // The same, without waiting: for a drawing that the event loop asks for.
  bool started() const {
    std::lock_guard lock(state_->mutex);
    return state_->started;
  }
  void open() {
    std::lock_guard lock(state_->mutex);
    state_->open = true;
    state_->changed.notify_all();
  }
  // A drawing went on past the gate: let go, or held past all patience.
  bool passed() const {
    std::lock_guard lock(state_->mutex);
    return state_->passed;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool open = false;
    bool passed = false;
    void hold() {
      std::unique_lock lock(mutex);
      started = true;
      changed.notify_all();
      // Not for ever: a reader that waited for its drawing to go away
      // would otherwise hang the test instead of failing it.
      changed.wait_for(lock, std::chrono::minutes(2), [this] { return open; });
      passed = true;
    }
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quorrel::print::testing
