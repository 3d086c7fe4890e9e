#pragma once
// A size factor for a subtree of the window: the interface zoom of the top
// block and tables, or a side panel's width over its base width. Every kit
// size goes through px(), so a box of 64 px at scale 2 is 128 px.

#include "app/base/numbers.h"

namespace quorrel::ui {

class UiScale {
 public:
  constexpr UiScale() = default;
  explicit constexpr UiScale(double factor) : factor_(factor > 0 ? factor : 1) {}

  constexpr double factor() const { return factor_; }
  int px(double n) const { return static_cast<int>(base::roundHalfUp(n * factor_)); }
  // The base 12-px text at this scale.
  int fontPx() const { return px(12); }

  friend constexpr bool operator==(const UiScale&, const UiScale&) = default;

 private:
  double factor_ = 1;
};

}  // namespace quorrel::ui
