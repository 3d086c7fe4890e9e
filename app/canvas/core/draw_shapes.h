#pragma once
// Pure pieces of drawing on the print: the path shapes of a cutting tool
// (made with the stock tools' clicks), lining a point up with earlier ones,
// and the texts of the draw mode.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/records/records.h"
#include "app/store/store_state.h"

namespace quorrel::canvas {

using records::Point;

// A point moved onto the x and the y of nearby candidates, with the
// candidates it took them from (guides are drawn from those).
struct Aligned {
  Point p;
  std::optional<Point> byX;
  std::optional<Point> byY;
  friend bool operator==(const Aligned&, const Aligned&) = default;
};

// The candidate nearest in x within tol gives the x, and independently the
// nearest in y gives the y; the first found wins a tie.
Aligned alignToPoints(Point p, std::span<const Point> candidates, double tol);

// The stock tool whose clicks a path shape takes: line sk-line, arc sk-arc,
// circle sk-circle, box sk-box; pan for freehand.
store::Mode pathShapeStockTool(store::PathShape shape);

// The hole points on a page of every visible layer of the active setup.
std::vector<Point> holeAlignCandidates(const store::State& s, int page);

// What a profile corner lines up with besides the chain's own run ends: on a
// lathe setup the centerline's first point, the active layer's stock box
// corners brought onto the axis and the profiles of the other visible lathe
// layers; in a mill profile the snap points of the visible stock shapes and
// the short freehand paths of the active layer. `ppi` is the scale at the
// point.
std::vector<Point> profileAlignCandidates(const store::State& s, bool mill, int page, double ppi);

// The diameter a tool cuts (a hole tool's at the layer's hole depth), in
// inches.
double cuttingDiameter(const records::Layer& layer);

// The status text of draw with a path shape, by clicks so far. `cutter` is
// the tool diameter as shown ("0.500 in"), for freehand.
std::string pathShapeInstruction(store::PathShape shape, std::size_t clicks, const std::string& cutter);

}  // namespace quorrel::canvas
