#include "app/geometry/print_net.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/base/numbers.h"

namespace quorrel::geometry {

using detail::cellIndex64;

namespace {

constexpr double kSplitCell = 24;         // side of the cells of the split test
constexpr double kSameWidth = 1e-6;       // widths this close are equal
constexpr double kRepeatedPoint = 1e-6;   // consecutive points this close are one
constexpr double kDistinctCentres = 0.5;  // circle centres at least this far apart differ
constexpr double kInf = std::numeric_limits<double>::infinity();

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The same value as dist() of the sketch kit, inlined for the hot loops.
inline double distance(Point p, Point q) {
  const double dx = q.x - p.x, dy = q.y - p.y;
  return std::sqrt(dx * dx + dy * dy);
}

// A tolerance as given, or 0 when it is not a finite number >= 0.
double usableTol(double tol) { return std::isfinite(tol) && tol >= 0 ? tol : 0; }

struct Nearest {
  Point at;
  double t = 0;
};

// The foot of the perpendicular from p, t clamped to [0, 1]; a segment
// without length gives a with t = 0.
Nearest nearestOnSegment(Point a, Point b, Point p) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  const double l2 = vx * vx + vy * vy;
  if (!(l2 > 0)) return {a, 0};
  const double t = std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / l2, 0.0, 1.0);
  return {{a.x + vx * t, a.y + vy * t}, t};
}

// Whether p lies in the box of a-b widened by tol on every side.
bool inWidenedBox(Point a, Point b, Point p, double tol) {
  return p.x >= std::min(a.x, b.x) - tol && p.x <= std::max(a.x, b.x) + tol &&
         p.y >= std::min(a.y, b.y) - tol && p.y <= std::max(a.y, b.y) + tol;
}

// The binary min-heap of (distance, node) of the shortest-path search. Its
// tie behaviour decides which of two equally short ways is taken, so it is
// spelt out rather than left to the standard library.
class PathHeap {
 public:
  bool empty() const { return items_.empty(); }

  void push(double d, int n) {
    items_.push_back({d, n});
    std::size_t i = items_.size() - 1;
    while (i > 0) {
      const std::size_t parent = (i - 1) / 2;
      if (!(items_[parent].d > items_[i].d)) break;
      std::swap(items_[parent], items_[i]);
      i = parent;
    }
  }

  std::pair<double, int> pop() {
    const Item top = items_.front();
    items_.front() = items_.back();
    items_.pop_back();
    const std::size_t n = items_.size();
    std::size_t i = 0;
    while (true) {
      const std::size_t left = 2 * i + 1, right = left + 1;
      if (left >= n) break;
      const std::size_t child = right < n && items_[right].d < items_[left].d ? right : left;
      if (!(items_[child].d < items_[i].d)) break;
      std::swap(items_[child], items_[i]);
      i = child;
    }
    return {top.d, top.n};
  }

 private:
  struct Item {
    double d;
    int n;
  };
  std::vector<Item> items_;
};

// The grid of the net when it covers the nodes and is fine enough for tol,
// else one made for this query.
const NodeGrid& gridFor(const PrintNet& net, double tol, NodeGrid& scratch) {
  const NodeGrid& own = net.grid;
  if (own.nodeCount() == net.nodes.size() && own.cell() > 0 && std::ceil(tol / own.cell()) <= 4) return own;
  PageBox area{kInf, kInf, -kInf, -kInf};
  for (Point q : net.nodes) {
    if (finite(q))
      area = {std::min(area.x0, q.x), std::min(area.y0, q.y), std::max(area.x1, q.x), std::max(area.y1, q.y)};
  }
  if (!(area.x0 <= area.x1)) area = {};
  scratch = NodeGrid(std::max(tol, 1e-6), area, net.nodes.size());
  for (std::size_t i = 0; i < net.nodes.size(); ++i) scratch.add(net.nodes[i], static_cast<int>(i));
  return scratch;
}

// Calls f(node) for every node in the cells that can hold a node within tol
// of p along both axes.
template <typename F>
void forNodesNear(const NodeGrid& grid, Point p, double tol, F f) {
  if (!finite(p)) return;
  const double cell = grid.cell();
  grid.forEachIn(cellIndex64(p.x - tol, cell), cellIndex64(p.x + tol, cell), cellIndex64(p.y - tol, cell),
                 cellIndex64(p.y + tol, cell), [&](int n, std::int64_t, std::int64_t, Point) { f(n); });
}

// The lowest-numbered node within tol of p, or -1.
int lowestNodeWithin(const PrintNet& net, const NodeGrid& grid, Point p, double tol) {
  int best = -1;
  forNodesNear(grid, p, tol, [&](int n) {
    if ((best < 0 || n < best) && distance(net.nodes[static_cast<std::size_t>(n)], p) <= tol) best = n;
  });
  return best;
}

bool validSeg(const PrintNet& net, int s) { return s >= 0 && static_cast<std::size_t>(s) < net.segs.size(); }

bool validNode(const PrintNet& net, int n) {
  return n >= 0 && static_cast<std::size_t>(n) < net.nodes.size();
}

// The segment lookup of a net.
SegmentCells segmentCellsOf(const PrintNet& net) {
  return SegmentCells(net.segs.size(), [&](std::size_t s, Point& a, Point& b) {
    const NetSegment& seg = net.segs[s];
    if (!validNode(net, seg.a) || !validNode(net, seg.b)) return false;
    a = net.nodes[static_cast<std::size_t>(seg.a)];
    b = net.nodes[static_cast<std::size_t>(seg.b)];
    return true;
  });
}

double radiusTolerance(double r) { return std::max(0.02 * r, 0.13); }

// Circle centres, with a lookup of whether one lies nearer than the distance
// that tells two centres apart.
class CentreSet {
 public:
  void add(Point q) { cells_.add(q); }
  bool anyNear(Point q) const {
    return cells_.any(q, [&](Point c) { return distance(c, q) < kDistinctCentres; });
  }

 private:
  detail::PointCells cells_{kDistinctCentres};
};

}  // namespace

// ---- NodeGrid

NodeGrid::NodeGrid(double cell, const PageBox& area, std::size_t expectedNodes) : cell_(cell) {
  originX_ = cellIndex64(area.x0, cell);
  originY_ = cellIndex64(area.y0, cell);
  const std::int64_t cellsX = std::max<std::int64_t>(1, cellIndex64(area.x1, cell) - originX_ + 1);
  const std::int64_t cellsY = std::max<std::int64_t>(1, cellIndex64(area.y1, cell) - originY_ + 1);
  // Blocks as small as a bounded array allows: about two per node.
  const std::int64_t maxBlocks =
      2 * static_cast<std::int64_t>(std::min<std::size_t>(expectedNodes, 1u << 26)) + 4096;
  while (((cellsX - 1) >> shift_) + 1 > maxBlocks / (((cellsY - 1) >> shift_) + 1)) ++shift_;
  blocksX_ = ((cellsX - 1) >> shift_) + 1;
  blocksY_ = ((cellsY - 1) >> shift_) + 1;
  head_.assign(static_cast<std::size_t>(blocksX_ * blocksY_), -1);
  recs_.reserve(expectedNodes);
}

void NodeGrid::add(Point p, int n) {
  const std::int64_t ix = cellIndex64(p.x, cell_), iy = cellIndex64(p.y, cell_);
  recs_.push_back({p, ix, iy, -1});
  if (head_.empty()) return;
  const std::size_t block = static_cast<std::size_t>(blockX(ix) * blocksY_ + blockY(iy));
  recs_.back().next = head_[block];
  head_[block] = n;
}

// ---- NodeSegments

NodeSegments::NodeSegments(std::size_t nodeCount, std::span<const NetSegment> segs)
    : start_(nodeCount + 1, 0), segs_(2 * segs.size()) {
  for (const NetSegment& seg : segs) {
    ++start_[static_cast<std::size_t>(seg.a) + 1];
    ++start_[static_cast<std::size_t>(seg.b) + 1];
  }
  for (std::size_t i = 0; i < nodeCount; ++i) start_[i + 1] += start_[i];
  std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
  for (std::size_t s = 0; s < segs.size(); ++s) {
    segs_[fill[static_cast<std::size_t>(segs[s].a)]++] = static_cast<int>(s);
    segs_[fill[static_cast<std::size_t>(segs[s].b)]++] = static_cast<int>(s);
  }
}

// ---- Lines

std::string strokeClassKey(const PrintLine& line) {
  return base::shortestText(base::roundHalfUp(line.w * 10)) + (line.dashed ? "|1" : "|0");
}

PrintLineCells printLineCells(std::span<const PrintLine> lines) {
  PrintLineCells out;
  out.firstPiece.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out.firstPiece.push_back(static_cast<std::uint32_t>(out.lineOf.size()));
    const std::size_t n = lines[i].pts.size();
    out.lineOf.insert(out.lineOf.end(), n > 1 ? n - 1 : 0, static_cast<std::uint32_t>(i));
  }
  out.cells = SegmentCells(out.lineOf.size(), [&](std::size_t piece, Point& a, Point& b) {
    const std::uint32_t line = out.lineOf[piece];
    const std::vector<Point>& pts = lines[line].pts;
    const std::size_t k = piece - out.firstPiece[line];
    a = pts[k];
    b = pts[k + 1];
    return true;
  });
  return out;
}

int pickPrintLine(std::span<const PrintLine> lines, Point p, double tol) {
  return pickPrintLine(lines, printLineCells(lines), p, tol);
}

int pickPrintLine(std::span<const PrintLine> lines, const PrintLineCells& cells, Point p, double tol) {
  if (!(tol >= 0) || !finite(p)) return -1;
  if (cells.firstPiece.size() != lines.size() || cells.lineOf.size() != cells.cells.count())
    return pickPrintLine(lines, p, tol);
  // Each near line with its distance: the nearest of its pieces whose box,
  // widened by tol, holds the pointer.
  std::vector<std::pair<std::uint32_t, double>> near;
  cells.cells.near(p, tol, [&](std::size_t piece) {
    const std::uint32_t line = cells.lineOf[piece];
    const std::vector<Point>& pts = lines[line].pts;
    const std::size_t k = piece - cells.firstPiece[line];
    if (k + 1 >= pts.size() || !inWidenedBox(pts[k], pts[k + 1], p, tol)) return;
    near.emplace_back(line, distance(nearestOnSegment(pts[k], pts[k + 1], p).at, p));
  });
  std::sort(near.begin(), near.end());
  // In line order, as a scan of every line would meet them: the thickest
  // wins, then the nearest, then the first.
  int pick = -1;
  double pickW = 0, pickD = 0;
  for (std::size_t j = 0; j < near.size();) {
    const std::uint32_t i = near[j].first;
    const double d = near[j].second;  // the least, sorted first
    while (j < near.size() && near[j].first == i) ++j;
    if (!(d <= tol)) continue;
    const double w = lines[i].w;
    if (pick < 0 || w > pickW + kSameWidth || (std::fabs(w - pickW) <= kSameWidth && d < pickD)) {
      pick = static_cast<int>(i);
      pickW = w;
      pickD = d;
    }
  }
  return pick;
}

// ---- Building

PrintNet buildPrintNet(std::span<const PrintLine> lines, double tol) {
  tol = usableTol(tol);
  std::size_t pointCount = 0;
  PageBox area{kInf, kInf, -kInf, -kInf};
  for (const PrintLine& line : lines) {
    for (Point q : line.pts) {
      if (!finite(q)) continue;
      ++pointCount;
      area = {std::min(area.x0, q.x), std::min(area.y0, q.y), std::max(area.x1, q.x), std::max(area.y1, q.y)};
    }
  }
  PrintNet net;
  if (pointCount == 0) return net;
  net.grid = NodeGrid(std::max(tol, 1e-6), area, pointCount);
  const double cell = net.grid.cell();
  net.nodes.reserve(pointCount);

  // Each point joins the first node within tol in the 3 x 3 cells around
  // it, column by column from the left, top to bottom within a column,
  // oldest first within a cell (the least (column, row, age) among those
  // within tol), or becomes a new node. Consecutive points of a line give
  // the raw segments between their nodes.
  std::vector<NetSegment> raw;
  raw.reserve(pointCount);
  for (const PrintLine& line : lines) {
    int prevNode = -1;
    for (Point q : line.pts) {
      if (!finite(q)) {
        prevNode = -1;
        continue;
      }
      const std::int64_t cx = cellIndex64(q.x, cell), cy = cellIndex64(q.y, cell);
      int node = -1;
      std::int64_t nodeX = 0, nodeY = 0;
      net.grid.forEachIn(
          cx - 1, cx + 1, cy - 1, cy + 1, [&](int n, std::int64_t ix, std::int64_t iy, Point at) {
            if (node >= 0 && (ix > nodeX || (ix == nodeX && (iy > nodeY || (iy == nodeY && n > node)))))
              return;
            if (distance(at, q) <= tol) {
              node = n;
              nodeX = ix;
              nodeY = iy;
            }
          });
      if (node < 0) {
        node = static_cast<int>(net.nodes.size());
        net.nodes.push_back(q);
        net.grid.add(q, node);
      }
      if (prevNode >= 0 && prevNode != node) raw.push_back({prevNode, node, 0});
      prevNode = node;
    }
  }

  // Split points: a node within tol of the inside of a raw segment that
  // does not end at it. Only pairs sharing a cell of a coarse grid are
  // tested; a segment is filed, column by column, in every cell its
  // tol-widened shape reaches. Which pairs are tested does not change the
  // answer, so the cells are 24 units or, on crowded pages, smaller, and the
  // grid covers only the nodes' box.
  struct Split {
    int seg;
    double t;
    int node;
  };
  std::vector<Split> splits;
  const double width = area.x1 - area.x0, height = area.y1 - area.y0;
  const double nodes = static_cast<double>(net.nodes.size());
  double split = std::min(kSplitCell, std::max(std::sqrt(2 * width * height / nodes), 4 * tol));
  // A bounded number of cells, also on very spread-out pages.
  split =
      std::max({split, width / 2048, height / 2048, std::sqrt(width * height / (4 * nodes + 65536)), 1e-9});
  if (!std::isfinite(split)) split = std::numeric_limits<double>::max() / 4;
  // Cells counted from the box's corner: both counts stay near 2048 at most.
  const CellGrid grid(area, split);
  const std::size_t cellCount = grid.cellCount();

  // Nodes by cell.
  std::vector<std::uint32_t> nodeStart(cellCount + 1, 0);
  std::vector<std::uint32_t> nodeCell(net.nodes.size());
  for (std::size_t i = 0; i < net.nodes.size(); ++i) {
    nodeCell[i] = static_cast<std::uint32_t>(grid.cell(grid.col(net.nodes[i].x), grid.row(net.nodes[i].y)));
    ++nodeStart[nodeCell[i] + 1];
  }
  for (std::size_t c = 0; c < cellCount; ++c) nodeStart[c + 1] += nodeStart[c];
  std::vector<int> nodeByCell(net.nodes.size());
  {
    std::vector<std::uint32_t> fill(nodeStart.begin(), nodeStart.end() - 1);
    for (std::size_t i = 0; i < net.nodes.size(); ++i) nodeByCell[fill[nodeCell[i]]++] = static_cast<int>(i);
  }

  // Segments by cell, only in cells that hold nodes.
  // tol plus room for rounding at the page's scale, so that no pair is missed.
  const double margin = tol * (1 + 1e-9) + 1e-9 +
                        1e-12 * (width + height + std::fabs(area.x0) + std::fabs(area.y0) +
                                 std::fabs(area.x1) + std::fabs(area.y1));
  std::vector<std::pair<std::uint32_t, int>> filed;  // (cell, raw segment)
  filed.reserve(raw.size() * 2);
  for (std::size_t s = 0; s < raw.size(); ++s) {
    const Point a = net.nodes[static_cast<std::size_t>(raw[s].a)];
    const Point b = net.nodes[static_cast<std::size_t>(raw[s].b)];
    // The segment's y over each column, widened by tol each way.
    grid.alongPiece(a, b, margin, [&](std::int64_t ix, std::int64_t iy) {
      const std::size_t c = grid.cell(ix, iy);
      if (nodeStart[c] != nodeStart[c + 1])
        filed.emplace_back(static_cast<std::uint32_t>(c), static_cast<int>(s));
    });
  }
  std::vector<std::uint32_t> segStart(cellCount + 1, 0);
  for (const auto& f : filed) ++segStart[f.first + 1];
  for (std::size_t c = 0; c < cellCount; ++c) segStart[c + 1] += segStart[c];
  std::vector<int> segByCell(filed.size());
  {
    std::vector<std::uint32_t> fill(segStart.begin(), segStart.end() - 1);
    for (const auto& f : filed) segByCell[fill[f.first]++] = f.second;
  }
  filed = {};

  // Cell by cell, every node against every segment filed there.
  std::vector<std::pair<Point, int>> here;
  for (std::size_t c = 0; c < cellCount; ++c) {
    if (segStart[c] == segStart[c + 1]) continue;
    here.clear();
    for (std::uint32_t j = nodeStart[c]; j < nodeStart[c + 1]; ++j) {
      here.emplace_back(net.nodes[static_cast<std::size_t>(nodeByCell[j])], nodeByCell[j]);
    }
    for (std::uint32_t k = segStart[c]; k < segStart[c + 1]; ++k) {
      const int s = segByCell[k];
      const NetSegment& seg = raw[static_cast<std::size_t>(s)];
      const Point a = net.nodes[static_cast<std::size_t>(seg.a)];
      const Point b = net.nodes[static_cast<std::size_t>(seg.b)];
      const double lx = std::min(a.x, b.x) - margin, hx = std::max(a.x, b.x) + margin;
      const double ly = std::min(a.y, b.y) - margin, hy = std::max(a.y, b.y) + margin;
      for (const auto& [q, node] : here) {
        if (q.x < lx || q.x > hx || q.y < ly || q.y > hy || node == seg.a || node == seg.b) continue;
        const Nearest near = nearestOnSegment(a, b, q);
        if (near.t > 0 && near.t < 1 && distance(near.at, q) <= tol) splits.push_back({s, near.t, node});
      }
    }
  }
  std::sort(splits.begin(), splits.end(), [](const Split& x, const Split& y) {
    if (x.seg != y.seg) return x.seg < y.seg;
    if (x.t != y.t) return x.t < y.t;
    return x.node < y.node;
  });

  // The net's segments: each raw segment, or its chain through its split
  // nodes; no self-joins and no second segment between the same two nodes.
  // Duplicates are found through each node's segments so far, kept in room
  // sized for the most a node can get.
  std::vector<std::uint32_t> room(net.nodes.size() + 1, 0);
  for (const NetSegment& seg : raw) {
    ++room[static_cast<std::size_t>(seg.a) + 1];
    ++room[static_cast<std::size_t>(seg.b) + 1];
  }
  for (const Split& sp : splits) room[static_cast<std::size_t>(sp.node) + 1] += 2;
  for (std::size_t i = 0; i < net.nodes.size(); ++i) room[i + 1] += room[i];
  std::vector<int> atNode(room.back());
  std::vector<std::uint32_t> used(net.nodes.size(), 0);
  net.segs.reserve(raw.size() + splits.size());
  const auto emit = [&](int u, int v) {
    if (u == v) return;
    const std::size_t su = static_cast<std::size_t>(u), sv = static_cast<std::size_t>(v);
    // A duplicate shows in the shorter of the two lists.
    const std::size_t look = used[su] <= used[sv] ? su : sv;
    const int other = look == su ? v : u;
    for (std::uint32_t k = room[look]; k < room[look] + used[look]; ++k) {
      const NetSegment& seg = net.segs[static_cast<std::size_t>(atNode[k])];
      if (seg.a == other || seg.b == other) return;
    }
    const int index = static_cast<int>(net.segs.size());
    net.segs.push_back({u, v, distance(net.nodes[su], net.nodes[sv])});
    atNode[room[su] + used[su]++] = index;
    atNode[room[sv] + used[sv]++] = index;
  };
  std::size_t k = 0;
  for (std::size_t s = 0; s < raw.size(); ++s) {
    int from = raw[s].a;
    for (; k < splits.size() && splits[k].seg == static_cast<int>(s); ++k) {
      emit(from, splits[k].node);
      from = splits[k].node;
    }
    emit(from, raw[s].b);
  }

  // The segments at each node, for walking the net, and the segments by cell.
  net.adj = NodeSegments(net.nodes.size(), net.segs);
  net.segCells = segmentCellsOf(net);
  return net;
}

// ---- Queries

std::optional<NetSnap> snapToNet(const PrintNet& net, Point p, double tol) {
  if (!(tol >= 0) || !finite(p)) return std::nullopt;
  SegmentCells scratch;
  const SegmentCells& cells =
      net.segCells.count() == net.segs.size() ? net.segCells : (scratch = segmentCellsOf(net));
  std::optional<NetSnap> best;
  cells.near(p, tol, [&](std::size_t s) {
    const NetSegment& seg = net.segs[s];
    if (!validNode(net, seg.a) || !validNode(net, seg.b)) return;
    const Point a = net.nodes[static_cast<std::size_t>(seg.a)];
    const Point b = net.nodes[static_cast<std::size_t>(seg.b)];
    if (!inWidenedBox(a, b, p, tol)) return;
    const Point at = nearestOnSegment(a, b, p).at;
    const double d = distance(at, p);
    // The first segment on a tie, in whatever order the cells give them.
    if (d <= tol && (!best || d < best->d || (d == best->d && static_cast<int>(s) < best->seg)))
      best = NetSnap{static_cast<int>(s), at, d};
  });
  return best;
}

namespace {

// The per-node state of the shortest-path search, kept for the next query
// of the same thread: an entry counts only while its stamp is the query's,
// so a search that stays about its start costs nothing for the rest of the
// page.
class SearchState {
 public:
  void begin(std::size_t n) {
    if (stamp_.size() < n) {
      stamp_.resize(n, 0);
      node_.resize(n);
    }
    if (++now_ == 0) {
      std::fill(stamp_.begin(), stamp_.end(), 0);
      now_ = 1;
    }
  }

  struct Node {
    double distance = kInf;
    int prev = -1;
    bool settled = false;
    bool target = false;
  };
  Node& operator[](std::size_t i) {
    if (stamp_[i] != now_) {
      stamp_[i] = now_;
      node_[i] = Node{};
    }
    return node_[i];
  }

 private:
  std::vector<std::uint32_t> stamp_;
  std::vector<Node> node_;
  std::uint32_t now_ = 0;
};

}  // namespace

std::optional<std::vector<int>> shortestPathOnNet(const PrintNet& net, std::span<const NetEnd> sources,
                                                  std::span<const NetEnd> targets, const SegmentSet& avoid) {
  const std::size_t n = net.nodes.size();
  if (net.adj.size() != n) return std::nullopt;
  thread_local SearchState state;
  state.begin(n);

  PathHeap heap;
  for (const NetEnd& src : sources) {
    if (!validNode(net, src.n)) continue;
    SearchState::Node& node = state[static_cast<std::size_t>(src.n)];
    if (src.cost < node.distance) {
      node.distance = src.cost;
      heap.push(src.cost, src.n);
    }
  }
  std::size_t unsettledTargets = 0;
  for (const NetEnd& t : targets) {
    if (!validNode(net, t.n)) continue;
    SearchState::Node& node = state[static_cast<std::size_t>(t.n)];
    if (!node.target) {
      node.target = true;
      ++unsettledTargets;
    }
  }

  while (!heap.empty() && unsettledTargets > 0) {
    const auto [d, u] = heap.pop();
    SearchState::Node& from = state[static_cast<std::size_t>(u)];
    if (from.settled) continue;
    from.settled = true;
    if (from.target) --unsettledTargets;
    for (int s : net.adj[static_cast<std::size_t>(u)]) {
      if (!validSeg(net, s) || (!avoid.empty() && avoid.contains(s))) continue;
      const NetSegment& seg = net.segs[static_cast<std::size_t>(s)];
      const int v = seg.a == u ? seg.b : seg.a;
      if (!validNode(net, v)) continue;
      const double nd = d + seg.len;
      SearchState::Node& to = state[static_cast<std::size_t>(v)];
      if (nd < to.distance) {
        to.distance = nd;
        to.prev = u;
        heap.push(nd, v);
      }
    }
  }

  int chosen = -1;
  double best = kInf;
  for (const NetEnd& t : targets) {
    if (!validNode(net, t.n)) continue;
    const double total = state[static_cast<std::size_t>(t.n)].distance + t.cost;
    if (total < best) {
      best = total;
      chosen = t.n;
    }
  }
  if (chosen < 0) return std::nullopt;
  std::vector<int> path;
  for (int v = chosen; v >= 0 && path.size() <= n; v = state[static_cast<std::size_t>(v)].prev)
    path.push_back(v);
  std::reverse(path.begin(), path.end());
  return path;
}

std::optional<std::vector<Point>> pathAlongPrint(const PrintNet& net, const NetSnap& from, const NetSnap& to,
                                                 const PathOptions& options) {
  if (!validSeg(net, from.seg) || !validSeg(net, to.seg)) return std::nullopt;
  if (from.seg == to.seg && !options.avoid.contains(from.seg)) return std::vector<Point>{from.at, to.at};

  const NetSegment& fs = net.segs[static_cast<std::size_t>(from.seg)];
  const NetSegment& ts = net.segs[static_cast<std::size_t>(to.seg)];
  if (!validNode(net, fs.a) || !validNode(net, fs.b) || !validNode(net, ts.a) || !validNode(net, ts.b)) {
    return std::nullopt;
  }
  const auto node = [&](int i) { return net.nodes[static_cast<std::size_t>(i)]; };
  std::vector<NetEnd> sources, targets;
  for (int e : {fs.a, fs.b}) {
    if (options.notFrom != e) sources.push_back({e, distance(from.at, node(e))});
  }
  for (int e : {ts.a, ts.b}) {
    if (options.notTo != e) targets.push_back({e, distance(to.at, node(e))});
  }
  if (sources.empty() || targets.empty()) return std::nullopt;

  SegmentSet avoid = options.avoid;
  avoid.insert(from.seg);
  avoid.insert(to.seg);
  const auto path = shortestPathOnNet(net, sources, targets, avoid);
  if (!path) return std::nullopt;

  std::vector<Point> out{from.at};
  const auto append = [&](Point q) {
    if (distance(out.back(), q) > kRepeatedPoint) out.push_back(q);
  };
  for (int i : *path) append(node(i));
  append(to.at);
  return out;
}

std::optional<NetLoop> loopThrough(const PrintNet& net, const NetSnap& snap) {
  if (!validSeg(net, snap.seg)) return std::nullopt;
  const NetSegment& seg = net.segs[static_cast<std::size_t>(snap.seg)];
  const NetEnd source[] = {{seg.a, 0}};
  const NetEnd target[] = {{seg.b, 0}};
  const auto path = shortestPathOnNet(net, source, target, SegmentSet{snap.seg});
  if (!path || path->size() < 3) return std::nullopt;

  NetLoop loop;
  loop.simple = true;
  for (int i : *path) {
    loop.pts.push_back(net.nodes[static_cast<std::size_t>(i)]);
    if (net.adj[static_cast<std::size_t>(i)].size() != 2) loop.simple = false;
  }
  if (shoelaceSum(loop.pts) < 0) std::reverse(loop.pts.begin(), loop.pts.end());
  return loop;
}

SegmentSet usedSegments(const PrintNet& net, std::span<const Point> points, double tol) {
  SegmentSet used;
  if (!(tol >= 0) || !std::isfinite(tol) || net.adj.size() != net.nodes.size()) return used;
  NodeGrid scratch;
  const NodeGrid& grid = gridFor(net, tol, scratch);
  int prev = -1;
  for (Point p : points) {
    const int node = lowestNodeWithin(net, grid, p, tol);
    if (prev >= 0 && node >= 0) {
      for (int s : net.adj[static_cast<std::size_t>(prev)]) {
        if (!validSeg(net, s)) continue;
        const NetSegment& seg = net.segs[static_cast<std::size_t>(s)];
        if ((seg.a == prev && seg.b == node) || (seg.b == prev && seg.a == node)) used.insert(s);
      }
    }
    prev = node;
  }
  return used;
}

bool loopIsInside(const PrintNet& net, std::span<const Point> loopPoints, double tol) {
  if (loopPoints.size() < 3 || !(tol >= 0) || !std::isfinite(tol)) return false;
  std::size_t right = 0;
  for (std::size_t i = 1; i < loopPoints.size(); ++i) {
    if (loopPoints[i].x > loopPoints[right].x) right = i;
  }
  const Point r = loopPoints[right];

  // The loop's own nodes: within tol of a loop point along both axes.
  NodeGrid scratch;
  const NodeGrid& grid = gridFor(net, tol, scratch);
  std::vector<char> onLoop(net.nodes.size(), 0);
  for (Point p : loopPoints) {
    forNodesNear(grid, p, tol, [&](int n) {
      const Point q = net.nodes[static_cast<std::size_t>(n)];
      if (std::fabs(q.x - p.x) <= tol && std::fabs(q.y - p.y) <= tol) onLoop[static_cast<std::size_t>(n)] = 1;
    });
  }

  int crossings = 0;
  for (const NetSegment& seg : net.segs) {
    if (!validNode(net, seg.a) || !validNode(net, seg.b)) continue;
    if (onLoop[static_cast<std::size_t>(seg.a)] && onLoop[static_cast<std::size_t>(seg.b)]) continue;
    const Point a = net.nodes[static_cast<std::size_t>(seg.a)];
    const Point b = net.nodes[static_cast<std::size_t>(seg.b)];
    if ((a.y > r.y) == (b.y > r.y)) continue;
    const double x = a.x + (r.y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (x > r.x + tol) ++crossings;
  }
  return crossings % 2 == 1;
}

double shoelaceSum(std::span<const Point> points) {
  double sum = 0;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point p = points[i], q = points[(i + 1) % n];
    sum += p.x * q.y - q.x * p.y;
  }
  return sum;
}

// ---- Circles

namespace {

// `start`, then repeatedly the remaining point nearest to the last one placed,
// the first in list order on a tie.
std::vector<Point> nearestNextOrder(Point start, const std::vector<Point>& rest) {
  std::vector<Point> out{start};
  out.reserve(rest.size() + 1);
  const bool allFinite = finite(start) && std::all_of(rest.begin(), rest.end(), finite);
  if (rest.size() < 64 || !allFinite) {
    std::vector<char> placed(rest.size(), 0);
    for (std::size_t step = 0; step < rest.size(); ++step) {
      std::size_t best = rest.size();
      double bestD = kInf;
      for (std::size_t j = 0; j < rest.size(); ++j) {
        if (placed[j]) continue;
        const double d = distance(rest[j], out.back());
        if (best == rest.size() || d < bestD) {
          best = j;
          bestD = d;
        }
      }
      placed[best] = 1;
      out.push_back(rest[best]);
    }
    return out;
  }

  // Many holes: search a grid ring by ring round the last point. After ring
  // k every unseen point is at least k cells away, so the search stops once
  // the best is nearer than that (an equal one could still come first).
  PageBox box{start.x, start.y, start.x, start.y};
  for (Point q : rest)
    box = {std::min(box.x0, q.x), std::min(box.y0, q.y), std::max(box.x1, q.x), std::max(box.y1, q.y)};
  const double side =
      std::max({std::sqrt((box.x1 - box.x0) * (box.y1 - box.y0) * 2 / static_cast<double>(rest.size())),
                (box.x1 - box.x0) / 1024, (box.y1 - box.y0) / 1024, 1e-3});
  const auto col = [&](double x) {
    return std::clamp(static_cast<std::int64_t>(std::floor((x - box.x0) / side)), std::int64_t{0},
                      std::int64_t{1023});
  };
  const auto row = [&](double y) {
    return std::clamp(static_cast<std::int64_t>(std::floor((y - box.y0) / side)), std::int64_t{0},
                      std::int64_t{1023});
  };
  const std::int64_t cols = col(box.x1) + 1, rows = row(box.y1) + 1;
  std::vector<std::vector<std::uint32_t>> cells(static_cast<std::size_t>(cols * rows));
  std::vector<std::uint32_t> pos(rest.size());
  for (std::size_t j = 0; j < rest.size(); ++j) {
    auto& c = cells[static_cast<std::size_t>(col(rest[j].x) * rows + row(rest[j].y))];
    pos[j] = static_cast<std::uint32_t>(c.size());
    c.push_back(static_cast<std::uint32_t>(j));
  }
  for (std::size_t step = 0; step < rest.size(); ++step) {
    const Point last = out.back();
    const std::int64_t cx = col(last.x), cy = row(last.y);
    std::size_t best = rest.size();
    double bestD = kInf;
    const auto visit = [&](std::int64_t x, std::int64_t y) {
      if (x < 0 || y < 0 || x >= cols || y >= rows) return;
      for (std::uint32_t j : cells[static_cast<std::size_t>(x * rows + y)]) {
        const double d = distance(rest[j], last);
        if (d < bestD || (d == bestD && j < best)) {
          best = j;
          bestD = d;
        }
      }
    };
    for (std::int64_t k = 0; k <= std::max(cols, rows); ++k) {
      if (k == 0) {
        visit(cx, cy);
      } else {
        for (std::int64_t x = cx - k; x <= cx + k; ++x) {
          visit(x, cy - k);
          visit(x, cy + k);
        }
        for (std::int64_t y = cy - k + 1; y <= cy + k - 1; ++y) {
          visit(cx - k, y);
          visit(cx + k, y);
        }
      }
      if (best < rest.size() && bestD < static_cast<double>(k) * side) break;
    }
    // Take it out of its cell.
    auto& c = cells[static_cast<std::size_t>(col(rest[best].x) * rows + row(rest[best].y))];
    const std::uint32_t moved = c.back();
    c[pos[best]] = moved;
    pos[moved] = pos[best];
    c.pop_back();
    out.push_back(rest[best]);
  }
  return out;
}

}  // namespace

HoleCircles pickHoleCircles(std::span<const PrintLine> lines, Point p, double tol) {
  HoleCircles out;
  if (!(tol >= 0) || !finite(p)) return out;
  int clicked = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& c = lines[i].circle;
    if (!c || !(distance(c->c, p) <= c->r + tol)) continue;
    if (clicked < 0 || c->r < lines[static_cast<std::size_t>(clicked)].circle->r)
      clicked = static_cast<int>(i);
  }
  if (clicked < 0) return out;
  const PrintLine& hit = lines[static_cast<std::size_t>(clicked)];
  const Point centre = hit.circle->c;
  const double r = hit.circle->r;
  const double rTol = radiusTolerance(r);

  std::vector<Point> taken;
  CentreSet takenSet;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& c = lines[i].circle;
    if (!c || lines[i].dashed != hit.dashed || !(std::fabs(c->r - r) <= rTol)) continue;
    if (static_cast<int>(i) != clicked && distance(c->c, centre) < kDistinctCentres) continue;
    if (takenSet.anyNear(c->c)) continue;
    taken.push_back(c->c);
    takenSet.add(c->c);
  }

  // The clicked centre, then always the nearest remaining one (the first on a tie).
  std::vector<Point> rest;
  for (Point q : taken) {
    if (!(distance(q, centre) < kDistinctCentres)) rest.push_back(q);
  }
  out.r = r;
  out.centers = nearestNextOrder(centre, rest);
  return out;
}

std::optional<ScaleCircle> circleForScale(std::span<const PrintLine> lines, Point p, double tol) {
  const HoleCircles holes = pickHoleCircles(lines, p, tol);
  if (holes.centers.empty()) return std::nullopt;
  const double rTol = radiusTolerance(holes.r);
  CentreSet picked, counted;
  for (Point c : holes.centers) picked.add(c);
  double sum = 0;
  int count = 0;
  for (const PrintLine& line : lines) {
    if (!line.circle || !(std::fabs(line.circle->r - holes.r) <= rTol)) continue;
    if (!picked.anyNear(line.circle->c) || counted.anyNear(line.circle->c)) continue;
    sum += line.circle->r;
    ++count;
    counted.add(line.circle->c);
  }
  if (count == 0) return std::nullopt;
  return ScaleCircle{holes.centers.front(), sum / count, count};
}

}  // namespace quorrel::geometry
