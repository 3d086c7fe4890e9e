#pragma once
// Straight pieces filed by the square cells they pass through, so that a
// pointer query looks at the pieces about the pointer instead of all of them.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/records/records_geometry.h"

namespace quorrel::geometry {

// Square cells of a side over a box, counted from its corner; a coordinate
// outside the box counts in the border cells.
struct CellGrid {
  double x0 = 0, y0 = 0, side = 0, perUnit = 0;
  std::int64_t cols = 0, rows = 0;

  CellGrid() = default;
  CellGrid(const records::PageBox& area, double cellSide)
      : x0(area.x0),
        y0(area.y0),
        side(cellSide),
        perUnit(1 / cellSide),
        cols(countOver(area.x1 - area.x0, cellSide)),
        rows(countOver(area.y1 - area.y0, cellSide)) {}

  std::size_t cellCount() const { return static_cast<std::size_t>(cols * rows); }
  std::int64_t col(double x) const { return index((x - x0) * perUnit, cols); }
  std::int64_t row(double y) const { return index((y - y0) * perUnit, rows); }
  std::size_t cell(std::int64_t ix, std::int64_t iy) const {
    return static_cast<std::size_t>(ix * rows + iy);
  }

  // Calls f(ix, iy) for the cells the piece a-b passes through, column by
  // column, its y over each column widened by margin each way.
  template <typename F>
  void alongPiece(records::Point a, records::Point b, double margin, F f) const {
    const double lx = std::min(a.x, b.x), hx = std::max(a.x, b.x);
    const double slope = b.x != a.x ? (b.y - a.y) / (b.x - a.x) : 0;
    const std::int64_t cx1 = col(hx + margin);
    for (std::int64_t ix = col(lx - margin); ix <= cx1; ++ix) {
      double ya = a.y, yb = b.y;
      if (b.x != a.x) {
        const double left = x0 + static_cast<double>(ix) * side;
        const double xa = std::max(lx, left - margin), xb = std::min(hx, left + side + margin);
        ya = a.y + (xa - a.x) * slope;
        yb = a.y + (xb - a.x) * slope;
      }
      const std::int64_t cy1 = row(std::max(ya, yb) + margin);
      for (std::int64_t iy = row(std::min(ya, yb) - margin); iy <= cy1; ++iy) f(ix, iy);
    }
  }

 private:
  // Cells to cover a span; callers size cells for a few thousand a side, and
  // a span too wide for a number still gets a bounded count.
  static std::int64_t countOver(double span, double cellSide) {
    const double v = span / cellSide;
    if (!(v >= 0)) return 1;
    return v < 4096 ? static_cast<std::int64_t>(v) + 1 : 4097;
  }
  static std::int64_t index(double v, std::int64_t count) {
    if (!(v >= 0)) return 0;
    if (!(v < static_cast<double>(count))) return count - 1;
    return static_cast<std::int64_t>(v);
  }
};

class SegmentCells {
 public:
  // Gives piece i's ends; false for a piece to leave out.
  using Ends = std::function<bool(std::size_t i, records::Point& a, records::Point& b)>;

  SegmentCells() = default;
  // Files pieces 0 .. count - 1; a piece with an end that is not finite is
  // left out.
  SegmentCells(std::size_t count, const Ends& ends);

  // How many pieces were given.
  std::size_t count() const { return count_; }

  // Calls f(i) for every piece that comes within r of p along both axes,
  // and for some farther ones; a piece may come more than once.
  template <typename F>
  void near(records::Point p, double r, F f) const {
    if (grid_.cols == 0 || !std::isfinite(p.x) || !std::isfinite(p.y) || !(r >= 0)) return;
    const double reach = r + margin_;
    if (p.x + reach < x0_ || p.y + reach < y0_ || p.x - reach > x1_ || p.y - reach > y1_) return;
    const std::int64_t cx1 = grid_.col(p.x + reach), cy0 = grid_.row(p.y - reach),
                       cy1 = grid_.row(p.y + reach);
    for (std::int64_t ix = grid_.col(p.x - reach); ix <= cx1; ++ix) {
      for (std::int64_t iy = cy0; iy <= cy1; ++iy) {
        const std::size_t c = grid_.cell(ix, iy);
        for (std::uint32_t k = start_[c]; k < start_[c + 1]; ++k) f(static_cast<std::size_t>(items_[k]));
      }
    }
  }

 private:
  std::size_t count_ = 0;
  double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;  // the pieces' box
  double margin_ = 0;
  CellGrid grid_;
  std::vector<std::uint32_t> start_;  // per cell, into items_
  std::vector<std::uint32_t> items_;  // piece indices
};

}  // namespace quorrel::geometry
