#pragma once
// The graph of a print page's own stroked lines, one graph per stroke class
// (rounded width and dash style), so that tracing can follow an outline
// between two clicks, close loops and give them their cutter side, and so that
// one click on a hole finds every hole circle of its size.
//
// Page units, y downward: "clockwise" is as seen on screen. Every function is
// pure and gives nothing, -1 or an empty result when nothing is found.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/geometry/cell_map.h"
#include "app/geometry/segment_cells.h"
#include "app/records/print_line.h"

namespace quorrel::geometry {

// The nodes of a graph by square cell. Kept with the graph so that point
// lookups do not scan every node. Cells are grouped in square blocks held in
// one flat array over the area the nodes were expected in (nodes outside it
// go to its border blocks), so a lookup costs a few array reads.
class NodeGrid {
 public:
  NodeGrid() = default;
  NodeGrid(double cell, const PageBox& area, std::size_t expectedNodes);

  double cell() const { return cell_; }
  std::size_t nodeCount() const { return recs_.size(); }
  // Files node n (the next index) at p.
  void add(Point p, int n);

  // Calls f(node, ix, iy, point) for every node whose cell (ix, iy) lies in
  // the given cell range, in no particular order.
  template <typename F>
  void forEachIn(std::int64_t ix0, std::int64_t ix1, std::int64_t iy0, std::int64_t iy1, F f) const {
    if (head_.empty()) return;
    const std::int64_t bx1 = blockX(ix1), by0 = blockY(iy0), by1 = blockY(iy1);
    for (std::int64_t bx = blockX(ix0); bx <= bx1; ++bx) {
      for (std::int64_t by = by0; by <= by1; ++by) {
        for (int n = head_[static_cast<std::size_t>(bx * blocksY_ + by)]; n >= 0;) {
          const Rec& r = recs_[static_cast<std::size_t>(n)];
          if (r.ix >= ix0 && r.ix <= ix1 && r.iy >= iy0 && r.iy <= iy1) f(n, r.ix, r.iy, r.p);
          n = r.next;
        }
      }
    }
  }

 private:
  struct Rec {
    Point p;
    std::int64_t ix = 0;
    std::int64_t iy = 0;
    int next = -1;
  };

  // Cell indices stay within +-4e18, so these differences cannot overflow.
  std::int64_t blockX(std::int64_t ix) const {
    return std::clamp<std::int64_t>((ix - originX_) >> shift_, 0, blocksX_ - 1);
  }
  std::int64_t blockY(std::int64_t iy) const {
    return std::clamp<std::int64_t>((iy - originY_) >> shift_, 0, blocksY_ - 1);
  }

  double cell_ = 0;
  std::int64_t originX_ = 0;
  std::int64_t originY_ = 0;
  int shift_ = 0;  // a block is 2^shift cells square
  std::int64_t blocksX_ = 0;
  std::int64_t blocksY_ = 0;
  std::vector<int> head_;  // per block, its newest node
  std::vector<Rec> recs_;
};

struct NetSegment {
  int a = 0;  // node indices of the ends
  int b = 0;
  double len = 0;
  friend bool operator==(const NetSegment&, const NetSegment&) = default;
};

// The segments at each node, in segment order, held in one flat array.
class NodeSegments {
 public:
  NodeSegments() = default;
  NodeSegments(std::size_t nodeCount, std::span<const NetSegment> segs);

  std::size_t size() const { return start_.empty() ? 0 : start_.size() - 1; }
  std::span<const int> operator[](std::size_t node) const {
    return {segs_.data() + start_[node], segs_.data() + start_[node + 1]};
  }

 private:
  std::vector<std::uint32_t> start_;
  std::vector<int> segs_;
};

// The graph of one stroke class.
struct PrintNet {
  std::vector<Point> nodes;      // each where the first line point that made it lies
  std::vector<NetSegment> segs;  // no two join the same pair of nodes
  NodeSegments adj;              // per node, its segments in segment order
  // Node lookup made by buildPrintNet; a query builds its own when this does
  // not cover the nodes.
  NodeGrid grid;
  // Segment lookup made by buildPrintNet, the same way.
  SegmentCells segCells;
};

// The pieces of a page's lines by cell, for the line under the pointer.
struct PrintLineCells {
  SegmentCells cells;
  std::vector<std::uint32_t> lineOf;      // per piece, its line
  std::vector<std::uint32_t> firstPiece;  // per line, its first piece
};

PrintLineCells printLineCells(std::span<const PrintLine> lines);

// A pointer snapped onto a segment.
struct NetSnap {
  int seg = -1;
  Point at;      // the segment's point nearest to the pointer
  double d = 0;  // its distance from the pointer
  friend bool operator==(const NetSnap&, const NetSnap&) = default;
};

// A closed loop of nodes, clockwise on screen, the first not repeated. Simple
// when every node has exactly two segments (no branches).
struct NetLoop {
  std::vector<Point> pts;
  bool simple = false;
};

// A node where a path may start or end, and what it costs to get there.
struct NetEnd {
  int n = 0;
  double cost = 0;
};

using SegmentSet = std::set<int>;

struct PathOptions {
  SegmentSet avoid;            // segments the way may not use
  std::optional<int> notFrom;  // a node that may not be the first of the way
  std::optional<int> notTo;    // a node that may not be the last
};

// The clicked hole circle's centre first, then its matches in walking order.
struct HoleCircles {
  std::vector<Point> centers;
  double r = 0;  // the clicked circle's radius; 0 when no circle was hit
};

struct ScaleCircle {
  Point c;        // the clicked circle's centre
  double r = 0;   // mean radius of the matching circles
  int count = 0;  // how many were averaged
};

// round(w x 10) (halves up), "|", then 1 for dashed or 0 for solid: "5|0".
std::string strokeClassKey(const PrintLine& line);

// The index of the line under the pointer within tol, or -1. The thickest
// near line wins (an outline over a dimension line); among equal widths the
// nearest, the first on a tie.
int pickPrintLine(std::span<const PrintLine> lines, Point p, double tol);
// The same through the lines' cells, made once per page by printLineCells.
int pickPrintLine(std::span<const PrintLine> lines, const PrintLineCells& cells, Point p, double tol);

// The graph of the lines given (the caller passes one stroke class). Points
// within tol share a node; a line ending within tol of the middle of another
// splits it there; lines that merely cross stay unjoined.
PrintNet buildPrintNet(std::span<const PrintLine> lines, double tol = 0.5);

// The nearest segment within tol, the first on a tie.
std::optional<NetSnap> snapToNet(const PrintNet& net, Point p, double tol);

// Node indices of the cheapest path from a source to a target, segment lengths
// as costs plus the entry costs at both ends, without the avoided segments.
std::optional<std::vector<int>> shortestPathOnNet(const PrintNet& net, std::span<const NetEnd> sources,
                                                  std::span<const NetEnd> targets, const SegmentSet& avoid);

// The way along the print's lines from one snap to another.
std::optional<std::vector<Point>> pathAlongPrint(const PrintNet& net, const NetSnap& from, const NetSnap& to,
                                                 const PathOptions& options = {});

// The shortest loop closed through the snapped segment.
std::optional<NetLoop> loopThrough(const PrintNet& net, const NetSnap& snap);

// The segments joining consecutive points of a trace; each point stands for
// the lowest-numbered node within tol.
SegmentSet usedSegments(const PrintNet& net, std::span<const Point> points, double tol = 0.5);

// True when the closed loop lies inside another outline of the graph (an odd
// number of its other segments cross a ray from the loop's rightmost point).
bool loopIsInside(const PrintNet& net, std::span<const Point> loopPoints, double tol = 0.5);

// Twice the signed area of the closed point list; positive is clockwise on
// screen.
double shoelaceSum(std::span<const Point> points);

// Every hole circle of the clicked one's size and dash style, one per centre.
HoleCircles pickHoleCircles(std::span<const PrintLine> lines, Point p, double tol);

// The mean radius of the circles at the clicked size's centres, dashed ones
// included, for setting the scale from a circle of known size.
std::optional<ScaleCircle> circleForScale(std::span<const PrintLine> lines, Point p, double tol);

}  // namespace quorrel::geometry
