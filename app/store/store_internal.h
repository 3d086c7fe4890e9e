#pragma once
// Guards the store's own sources share: the outermost-call marker and the
// switches that are set for the length of a block.

#include <exception>
#include <utility>

#include "app/store/store.h"

namespace quorrel::store {

// Marks one public call; the outermost one settles the store when it ends.
// A listener's exception leaves through here, but only when no other
// exception is already unwinding the action (that one wins).
class ProjectStore::Scope {
 public:
  explicit Scope(ProjectStore& store) : store_(store), unwinding_(std::uncaught_exceptions()) {
    if (store_.depth_++ == 0 && !store_.notifying_) store_.before_ = store_.s_;
  }
  ~Scope() noexcept(false) {
    if (--store_.depth_ != 0) return;
    std::exception_ptr failed = store_.settle();
    if (failed && std::uncaught_exceptions() == unwinding_) std::rethrow_exception(failed);
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  ProjectStore& store_;
  int unwinding_;
};

template <class T, class V>
void ProjectStore::setField(T State::*field, V&& value) {
  Scope scope(*this);
  State d = s_;
  d.*field = std::forward<V>(value);
  commit(std::move(d));
}

// Sets a switch for the length of a block and puts the old value back.
class ProjectStore::Flag {
 public:
  Flag(bool& flag, bool value) : flag_(flag), old_(flag) { flag_ = value; }
  ~Flag() { flag_ = old_; }
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;

 private:
  bool& flag_;
  bool old_;
};

class ProjectStore::Quiet {
 public:
  explicit Quiet(ProjectStore& store) : store_(store) { ++store_.quiet_; }
  ~Quiet() { --store_.quiet_; }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  ProjectStore& store_;
};

}  // namespace quorrel::store
