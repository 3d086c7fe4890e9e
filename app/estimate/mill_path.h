#pragma once
// The cut geometry of a mill layer: its cut settings and their defaults, the
// passes of a contour beside a trace (with gouges trimmed), the area a pocket
// or perimeter cut clears, entry and lead moves, and the zigzag passes of a
// face mill over the stock. Page units where points are taken, inches where
// a name or comment says so.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/records/records.h"

namespace quorrel::estimate {

using records::Point;

// What every new mill op starts from, and what a missing key of a stored
// one means: contour, no stock to leave, 10 % stepover, 20 % linking, chip
// thinning on.
records::MillOp defaultMillOp();

struct MillCutType {
  records::MillCut cut;
  std::string_view label;
};
inline constexpr std::array<MillCutType, 4> millCutTypes = {{
    {records::MillCut::Contour, "Contour, cutter beside the line"},
    {records::MillCut::Path, "Center line, cutter on the line"},
    {records::MillCut::Perimeter, "Perimeter roughing, stock in to the profile"},
    {records::MillCut::Pocket, "Pocket, clear inside the profile"},
}};

struct EntryKind {
  records::MillEntry entry;
  std::string_view label;
};
inline constexpr std::array<EntryKind, 3> entryKinds = {{
    {records::MillEntry::Plunge, "Plunge straight down"},
    {records::MillEntry::Ramp, "Ramp in along the cut"},
    {records::MillEntry::Helix, "Helix in"},
}};

// Values of a mill op with the defaults for missing keys.
records::MillCut millCutOf(const records::MillOp& op);
double stockToLeaveOf(const records::MillOp& op);
double stepoverPctOf(const records::MillOp& op);
double linkPctOf(const records::MillOp& op);
bool chipThinOf(const records::MillOp& op);

// A closed outline in inches, with where it was traced.
struct Region {
  double area = 0;       // sq in
  double perimeter = 0;  // in
  int page = 1;
  Point at;                    // the trace's first point
  std::vector<Point> outline;  // page units, on `page`
};

struct AreaClearing {
  double clearArea = 0;      // sq in
  double roughLength = 0;    // in
  double contourLength = 0;  // in
  // The regions cleared as pockets of their own, by their place in the list
  // given, in its order: each is entered and reached on its own.
  std::vector<std::size_t> boundaries;
};

struct EntryMoves {
  double entryLen = 0;      // in, one depth level's entry
  double entryFeedPct = 0;  // % of the cutting feed
  double leadLen = 0;       // in, lead-in plus lead-out of one contour pass
};

// The stock rectangle: top-left corner and size, page units.
struct StockRect {
  double x0 = 0;
  double y0 = 0;
  double w = 0;
  double h = 0;
  friend bool operator==(const StockRect&, const StockRect&) = default;
};

// Shoelace area of the list taken as closed, without sign; 0 below 3 points.
double polygonArea(std::span<const Point> points);
// Length around the list, the closing segment included.
double polygonPerimeter(std::span<const Point> points);
// Shoelace area with its sign (the list's orientation).
double signedArea(std::span<const Point> points);

// The area to clear of separate pockets and the islands in them: a region
// inside no other is a boundary; one whose smallest container is a boundary
// is an island of it, left standing; one inside an island is a boundary
// again, and so on. Figures add up over the boundaries.
AreaClearing areaClearModel(const std::vector<Region>& regions, double stepover, double linkPct);

// Feed factor of radial chip thinning at a stepover percentage.
double chipThinFactor(double stepoverPct);

// The cut settings the layer is timed with: its mill op unless cut "path",
// or an older pocket record read over the defaults; none for a layer cut
// along its traces as centre lines.
std::optional<records::MillOp> effectiveMillOp(const records::Layer& layer);

bool isClosedFeature(const records::Feature& feature);
// The points without trailing repeats of the first (one point always stays).
std::vector<Point> openRing(std::span<const Point> points);
// Shortest distance from p to the open polyline; infinite below 2 points.
double distanceToPolyline(Point p, std::span<const Point> points);

// The offset path with the points that would cut into the source removed,
// each gouging run replaced by its boundaries with the clear points beside it.
std::vector<Point> trimGouges(std::span<const Point> path, std::span<const Point> source, double distance,
                              bool closed = false);
// The tool-centre path `distance` to the left of the trace (right with flip),
// gouges trimmed; a closed trace gives a closed path, or nothing when the
// cutter does not fit inside.
std::vector<Point> offsetPath(std::span<const Point> points, bool closed, double distance, bool flip = false);

// Offset paths kept by trace record, distance and side, so that re-timing
// a layer after an edit that moves no pass (a depth, a feed, the material)
// does not offset its traces again.
class OffsetPaths {
 public:
  using Path = std::shared_ptr<const std::vector<Point>>;
  // offsetPath of the feature's points, made once per record and offset.
  Path of(const records::Ref<records::Feature>& feature, bool closed, double distance, bool flip);
  // Forgets the paths of every other trace record.
  void keepOnly(const std::unordered_set<const records::Feature*>& features);

 private:
  struct Item {
    double distance;
    bool flip;
    Path path;
  };
  struct Entry {
    records::Ref<records::Feature> feature;  // held, so its address is not reused
    std::vector<Item> items;
  };
  std::unordered_map<const records::Feature*, Entry> entries_;
};

records::MillEntry entryKindOf(const records::MillOp& op);
EntryMoves entryMoves(const records::MillOp& op, double toolDiameter, double depthPerPass);
int sidePassCount(const records::MillOp& op);
int finishPassCount(const records::MillOp& op);
double stepoverIn(const records::MillOp& op, double toolDiameter);
// Distances of every contour pass from the trace, outermost first, then the
// finish passes on the final line.
std::vector<double> contourOffsets(const records::MillOp& op, double toolDiameter);

// Bounding rectangle of the largest closed stock shape on the page.
std::optional<StockRect> largestClosedBox(const records::SketchList& sketch, int page);
// "h" or "v": the auto direction runs along the longer side.
records::FaceDir faceDirection(const records::AutoFace& autoFace, const StockRect& rect);
// Zigzag face-mill passes over a rectangle: the end points of every pass.
std::vector<Point> facePasses(double x0, double y0, double w, double h, double toolDia, records::FaceDir dir);
// The automatic face path of a face-mill layer, or none.
std::optional<std::vector<Point>> autoFacePath(const records::Layer& layer, const records::SketchList& sketch,
                                               const records::CalibrationMap& calibrations,
                                               const records::ViewList& views);

}  // namespace quorrel::estimate
