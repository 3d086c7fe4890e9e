#pragma once
// Walking a MuPDF path into a collector of our own (moveTo, lineTo, curveTo,
// quadTo, closePath). The collector may throw (it allocates), but MuPDF's C
// frames sit between the walk and its callbacks, so each callback catches
// what it raised, the walk skips the rest, and the failure comes back as a
// result once MuPDF has returned.

#include <mupdf/fitz.h>

namespace quorrel::print::detail {

template <class Collector>
class PathWalk {
 public:
  // False when the collector threw; it then holds part of the path.
  static bool walk(fz_context* ctx, const fz_path* path, Collector& into) {
    PathWalk state{into};
    fz_walk_path(ctx, path, &kWalker, &state);
    return !state.failed_;
  }

 private:
  explicit PathWalk(Collector& into) : into_(into) {}

  template <class Step>
  static void run(void* arg, Step step) noexcept {
    auto* state = static_cast<PathWalk*>(arg);
    if (state->failed_) return;
    try {
      step(state->into_);
    } catch (...) {
      state->failed_ = true;
    }
  }

  static void moveTo(fz_context*, void* arg, float x, float y) {
    run(arg, [&](Collector& c) { c.moveTo(x, y); });
  }
  static void lineTo(fz_context*, void* arg, float x, float y) {
    run(arg, [&](Collector& c) { c.lineTo(x, y); });
  }
  static void curveTo(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
    run(arg, [&](Collector& c) { c.curveTo(x1, y1, x2, y2, x3, y3); });
  }
  static void quadTo(fz_context*, void* arg, float x1, float y1, float x2, float y2) {
    run(arg, [&](Collector& c) { c.quadTo(x1, y1, x2, y2); });
  }
  static void closePath(fz_context*, void* arg) {
    run(arg, [](Collector& c) { c.closePath(); });
  }
  // A rectangle as a move, three lines and a close; a rectangle without
  // width or height as one line to the opposite corner and a close.
  static void rectTo(fz_context*, void* arg, float x1, float y1, float x2, float y2) {
    run(arg, [&](Collector& c) {
      c.moveTo(x1, y1);
      if (x1 == x2 || y1 == y2) {
        c.lineTo(x2, y2);
      } else {
        c.lineTo(x2, y1);
        c.lineTo(x2, y2);
        c.lineTo(x1, y2);
      }
      c.closePath();
    });
  }

  static constexpr fz_path_walker kWalker = {moveTo, lineTo,  curveTo, closePath,
                                             quadTo, nullptr, nullptr, rectTo};

  Collector& into_;
  bool failed_ = false;
};

}  // namespace quorrel::print::detail
