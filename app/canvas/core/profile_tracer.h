#pragma once
// Tracing a chain of points along a print's part line: Follow walks the
// print's own lines between clicks (and takes a simple closed outline whole),
// Line adds straight corners lined up with earlier points, Arc adds an arc by
// its end and a point on it. Pure: the controller feeds clicks and stores
// what a finished chain gives.

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/canvas/core/draw_shapes.h"
#include "app/geometry/print_net.h"

namespace quorrel::canvas {

using records::Point;

enum class SubTool { Follow, Line, Arc };
enum class CutterSide { Auto, Out, In };

// One graph per stroke class of a page's lines, built the first time it is
// needed; the page's line cells are built once with the cache.
class NetCache {
 public:
  NetCache() = default;
  explicit NetCache(std::span<const geometry::PrintLine> lines);
  bool empty() const { return lines_.empty(); }
  std::span<const geometry::PrintLine> lines() const { return lines_; }
  const geometry::PrintNet& net(const std::string& key);
  // The cached graphs so far, for trying the chain's own graph first.
  const std::map<std::string, std::unique_ptr<geometry::PrintNet>>& built() const { return nets_; }
  const geometry::PrintLineCells& cells() const { return cells_; }

 private:
  std::span<const geometry::PrintLine> lines_;
  geometry::PrintLineCells cells_;
  std::map<std::string, std::unique_ptr<geometry::PrintNet>> nets_;
};

struct FollowStep {
  std::vector<Point> pts;  // when closing, the loop without its first point repeated
  bool close = false;
  bool joined = true;
  const geometry::PrintNet* net = nullptr;  // the closing loop's graph
};

// What a click means in a tracing mode beyond the tracer's own state.
struct TraceClick {
  Point p;
  double pxToPage = 1;  // page units per screen pixel
  bool exact = false;   // Alt held or a typed point: no following, no alignment
  bool shift = false;
  bool mayClose = false;  // mill profiles close loops
  bool contour = false;   // a closed Follow loop takes its cutter side
  bool flip = false;      // the layer's mill op reverses the cutter side
  // Points a corner also lines up with, besides the chain's run ends.
  std::span<const Point> alignTo;
};

// A chain the click ended.
struct TraceFinish {
  std::vector<Point> points;  // closed: the first point repeated at the end
  bool closed = false;
};

inline constexpr char kNotJoinedMessage[] =
    "No print line joins those two points, so a straight line was drawn between them. Undo last (B) "
    "takes it back.";

class ProfileTracer {
 public:
  void setPage(std::span<const geometry::PrintLine> lines);
  const std::vector<Point>& chain() const { return chain_; }
  SubTool subTool() const { return sub_; }
  // The sub-tool Arc returns to after its arc.
  SubTool lastStraight() const { return lastStraight_; }
  // The chosen end of the arc being drawn.
  std::optional<Point> arcEnd() const { return arcEnd_; }
  CutterSide side() const { return side_; }
  void setSide(CutterSide side) { side_ = side; }
  // Follow is refused on a page without print lines.
  bool switchSubTool(SubTool sub);
  // A new mode starts with the last straight sub-tool.
  void restoreStraight();
  void clear();
  // Drops the arc's chosen end, else the last run; false when there was
  // neither.
  bool undoLastRun();
  bool canUndo() const { return arcEnd_.has_value() || !runStarts_.empty(); }

  // A click; gives the chain when the click ended it. `message` takes the
  // notice a straight piece across a gap earns.
  std::optional<TraceFinish> click(const TraceClick& c, std::optional<std::string>& message);
  // Ends the chain as it is (Enter, a right-click); none with fewer than two
  // points, and the chain is cleared either way.
  std::optional<TraceFinish> finish(bool closed = false);

  // The stretch a Follow click at p would add, for the preview.
  std::optional<FollowStep> followTo(Point p, double pxToPage, bool mayClose);
  // The point moved onto the x and y of earlier run ends (and `extra`)
  // within 6 px.
  Aligned alignToEarlier(Point p, double pxToPage, std::span<const Point> extra = {}) const;
  // The pending arc from the chain's last point through `through` to the
  // chosen end; empty without an end.
  std::vector<Point> arcThrough(Point through) const;
  // The side a closed loop is cut on: the setting, or for Auto inside when
  // the loop sits within another print outline (a pocket).
  CutterSide loopSide(const std::vector<Point>& loop, const geometry::PrintNet& net) const;
  // The loop's order for its cutter side; the first point stays first.
  std::vector<Point> orientLoop(std::vector<Point> loop, const geometry::PrintNet& net, bool flip) const;

 private:
  struct NetHit {
    const geometry::PrintNet* net = nullptr;
    geometry::NetSnap snap;
  };
  std::optional<NetHit> netAt(Point p, double tol, const geometry::PrintNet* preferred);
  void addRun(std::span<const Point> pts);
  std::optional<TraceFinish> clickArc(const TraceClick& c);

  NetCache cache_;
  std::vector<Point> chain_;
  std::vector<std::size_t> runStarts_;
  SubTool sub_ = SubTool::Follow;
  SubTool lastStraight_ = SubTool::Follow;
  std::optional<Point> arcEnd_;
  CutterSide side_ = CutterSide::Auto;
};

}  // namespace quorrel::canvas
