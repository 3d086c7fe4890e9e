/*
 * Builds a flat index from grid cells to straight pieces by asking ends about the pieces in three
 * passes: one for the box, one to count entries per cell, one to write piece indices into the
 * counted slots. ends must answer the same in each pass, or the last would write outside its
 * slots. near later reads the result.
 */
#include "app/geometry/segment_cells.h"

#include <limits>

namespace quorrel::geometry {

namespace {

constexpr std::int64_t kMaxCellsPerSide = 2048;

bool finite(records::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

SegmentCells::SegmentCells(std::size_t count, const Ends& ends) : count_(count) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  x0_ = y0_ = kInf;
  x1_ = y1_ = -kInf;
  std::size_t filed = 0;
  records::Point a, b;
  for (std::size_t i = 0; i < count; ++i) {
    if (!ends(i, a, b) || !finite(a) || !finite(b)) continue;
    ++filed;
    x0_ = std::min({x0_, a.x, b.x});
    y0_ = std::min({y0_, a.y, b.y});
    x1_ = std::max({x1_, a.x, b.x});
    y1_ = std::max({y1_, a.y, b.y});
  }
  // The grid keeps zero columns here, which near tests before it reads start_.
  if (filed == 0) return;
  const double width = x1_ - x0_, height = y1_ - y0_;
  // About one cell per piece, a bounded number of them on spread-out pages.
  double side = std::max({std::sqrt(width * height / static_cast<double>(filed)), width / kMaxCellsPerSide,
                          height / kMaxCellsPerSide, 1e-9});
  if (!std::isfinite(side)) side = std::numeric_limits<double>::max() / 4;
  grid_ = CellGrid({x0_, y0_, x1_, y1_}, side);
  // Room for rounding at the page's scale, so that no piece is missed.
  margin_ =
      1e-9 + 1e-12 * (width + height + std::fabs(x0_) + std::fabs(y0_) + std::fabs(x1_) + std::fabs(y1_));
  if (!std::isfinite(margin_)) margin_ = std::numeric_limits<double>::max() / 4;

  start_.assign(grid_.cellCount() + 1, 0);
  const auto each = [&](auto f) {
    for (std::size_t i = 0; i < count; ++i) {
      if (!ends(i, a, b) || !finite(a) || !finite(b)) continue;
      grid_.alongPiece(a, b, margin_, [&](std::int64_t ix, std::int64_t iy) { f(i, grid_.cell(ix, iy)); });
    }
  };
  each([&](std::size_t, std::size_t c) { ++start_[c + 1]; });
  // Counts become run starts: 2, 0 and 3 entries give 0, 2, 2, 5, so cell c owns items_ from
  // start_[c] up to start_[c + 1].
  for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
  items_.resize(start_.back());
  std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
  each([&](std::size_t i, std::size_t c) { items_[fill[c]++] = static_cast<std::uint32_t>(i); });
}

}  // namespace quorrel::geometry
