#pragma once
// Laying a lathe DXF on the print: the drawing's shapes (inches, its own 0,0
// on the centerline at the part zero, y as the page has it) become a stock
// outline or the wall of a cored hole, laid from the clicked part zero on the
// side of the axis the drawing shows.

#include <optional>
#include <string>
#include <vector>

#include "app/records/records.h"

namespace quorrel::canvas {

using records::Point;

// The click projected onto the axis: (click x, axis y) on a level axis,
// (axis x, click y) on an upright one.
Point latheDxfZero(const records::Centerline& centerline, Point click);

struct LatheDxfLaid {
  // The laid profile in page points; empty when nothing could be read.
  std::vector<Point> profile;
  Point zero;
  bool core = false;
  std::optional<std::vector<Point>> coreOutline;
  std::string notice;
};

// `ppi` is the scale at the part zero, `core` that the drawing is read as a
// cored hole (an ID rough layer asked for one). Lengths in the notice are in
// the display unit.
LatheDxfLaid importLatheDxf(const records::Centerline& centerline, Point click, double ppi,
                            const std::vector<records::SketchShape>& shapes, bool core, records::Units units);

}  // namespace quorrel::canvas
