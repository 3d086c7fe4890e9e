#pragma once
// A flat hash map from a grid cell (two whole numbers packed in 64 bits) to a
// small index, for the grids of the print line graph. Far cheaper than a map
// of vectors when a page holds a quarter of a million points.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/records/records_geometry.h"

namespace quorrel::geometry::detail {

// Cell indices are clamped so that any finite coordinate packs; far-off points
// then share border cells, which only costs time, never a wrong answer.
inline std::int32_t cellIndex(double v, double cell) {
  const double q = v / cell;
  if (!(q > -1e9)) return -1'000'000'000;
  if (!(q < 1e9)) return 1'000'000'000;
  const auto i = static_cast<std::int32_t>(q);  // floor without a library call
  return q < i ? i - 1 : i;
}

// The same for grids whose cells may be very small against the coordinates.
inline std::int64_t cellIndex64(double v, double cell) {
  const double q = v / cell;
  if (!(q > -4e18)) return -4'000'000'000'000'000'000;
  if (!(q < 4e18)) return 4'000'000'000'000'000'000;
  const auto i = static_cast<std::int64_t>(q);
  return q < static_cast<double>(i) ? i - 1 : i;
}

inline std::uint64_t cellKey(std::int32_t ix, std::int32_t iy) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ix)) << 32) | static_cast<std::uint32_t>(iy);
}

class CellMap {
 public:
  CellMap() = default;
  explicit CellMap(std::size_t expected) { rehash(capacityFor(expected)); }

  // The value stored for key, or -1.
  std::int32_t find(std::uint64_t key) const {
    if (slots_.empty()) return -1;
    for (std::size_t i = slotOf(key);; i = (i + 1) & mask_) {
      if (slots_[i].value < 0) return -1;
      if (slots_[i].key == key) return slots_[i].value;
    }
  }

  // The value stored for key; stores `value` (>= 0) first when key is new.
  std::int32_t findOrInsert(std::uint64_t key, std::int32_t value) {
    if (2 * (size_ + 1) > slots_.size()) rehash(capacityFor(size_ + 1));
    std::size_t i = slotOf(key);
    for (; slots_[i].value >= 0; i = (i + 1) & mask_) {
      if (slots_[i].key == key) return slots_[i].value;
    }
    slots_[i] = {key, value};
    ++size_;
    return value;
  }

  std::size_t size() const { return size_; }

 private:
  static std::size_t capacityFor(std::size_t n) {
    std::size_t cap = 16;
    while (cap < 2 * n) cap *= 2;
    return cap;
  }

  std::size_t slotOf(std::uint64_t key) const {
    // splitmix64 finaliser: neighbouring cells spread over the table.
    key ^= key >> 30;
    key *= 0xbf58476d1ce4e5b9ULL;
    key ^= key >> 27;
    key *= 0x94d049bb133111ebULL;
    key ^= key >> 31;
    return static_cast<std::size_t>(key) & mask_;
  }

  void rehash(std::size_t cap) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(cap, Slot{});
    mask_ = cap - 1;
    for (const Slot& slot : old) {
      if (slot.value < 0) continue;
      std::size_t i = slotOf(slot.key);
      while (slots_[i].value >= 0) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

  // Key and value side by side: one cache line per probe.
  struct Slot {
    std::uint64_t key = 0;
    std::int32_t value = -1;
  };
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

// Points filed by square cells a hair wider than `radius`, so that every
// point nearer than radius to a query lies in the 3 x 3 cells around the
// query's own, rounding of the cell numbers at cell borders included.
class PointCells {
 public:
  explicit PointCells(double radius) : cell_(radius * (1 + 1e-6)) {}

  void add(records::Point q) {
    const std::int32_t slot = cells_.findOrInsert(keyOf(q), static_cast<std::int32_t>(buckets_.size()));
    if (static_cast<std::size_t>(slot) == buckets_.size()) buckets_.emplace_back();
    buckets_[static_cast<std::size_t>(slot)].push_back(q);
  }

  // Whether near(c) holds for some filed point c of the cells around q; the
  // caller's test decides what near means within radius. Nothing for a q
  // that is not finite.
  template <typename Near>
  bool any(records::Point q, Near near) const {
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
    const std::int32_t cx = cellIndex(q.x, cell_), cy = cellIndex(q.y, cell_);
    for (std::int32_t ix = cx - 1; ix <= cx + 1; ++ix) {
      for (std::int32_t iy = cy - 1; iy <= cy + 1; ++iy) {
        const std::int32_t slot = cells_.find(cellKey(ix, iy));
        if (slot < 0) continue;
        for (const records::Point& c : buckets_[static_cast<std::size_t>(slot)]) {
          if (near(c)) return true;
        }
      }
    }
    return false;
  }

 private:
  std::uint64_t keyOf(records::Point q) const {
    return cellKey(cellIndex(q.x, cell_), cellIndex(q.y, cell_));
  }

  double cell_;
  CellMap cells_;
  std::vector<std::vector<records::Point>> buckets_;
};

}  // namespace quorrel::geometry::detail
