#pragma once
// ASCII DXF drawings read into sketch shapes (lines, circles, three-point
// arcs, polylines), and placing a set of shapes on a print page.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/records/records_geometry.h"

namespace quorrel::print {

using records::PageBox;
using records::Point;
using records::SketchShape;

// What one import reads at most, so that no drawing holds the window up or
// fills the memory: the file's size, the points while reading (bulges
// expanded), then the shapes and their points once long outlines are
// thinned (an outline counts its points, an arc 3, a line 2, others 1),
// and the entity type names kept for the message.
inline constexpr std::size_t kDxfMaxBytes = std::size_t{32} << 20;
inline constexpr std::size_t kDxfMaxReadPoints = 100000;
// A stock outline has tens of shapes and a few hundred points; the window
// places and draws a drawing at these limits within a tenth of a second.
inline constexpr std::size_t kDxfMaxShapes = 1000;
inline constexpr std::size_t kDxfMaxPoints = 2000;
inline constexpr std::size_t kDxfMaxNameLength = 40;
inline constexpr std::size_t kDxfMaxSkipped = 24;
// The numbers a drawing may hold: every point and radius of its shapes
// within a million drawing units of the origin (a kilometre in millimetres),
// and polyline bulges short of a full turn (a bulge of 1000 is an arc of
// 359.8 degrees). A drawing past them is noise, not an outline: it is
// refused like one too large.
inline constexpr double kDxfMaxCoordinate = 1e6;
inline constexpr double kDxfMaxBulge = 1000;

struct DxfDrawing {
  // One shape per entity read, in drawing units, y negated so the drawing's
  // upward y is the page's downward y. Only kind and geometry are set.
  std::vector<SketchShape> shapes;
  // Inches per drawing unit from $INSUNITS; nothing when not stated or not known.
  std::optional<double> inchesPerUnit;
  // Entity type names met and not read, each once, in the order first met.
  std::vector<std::string> skipped;
  // Shapes left out: a number that places or sizes them could not be read,
  // or they have no size (a line of no length, a circle of no radius).
  std::size_t leftOut = 0;
  // The drawing holds more than the limits above, or numbers past their
  // bounds: no shapes are given.
  bool tooLarge = false;
};

// Never fails: a text that is no DXF gives no shapes. Long outlines are
// thinned to the points that tell their shape; a drawing beyond the limits
// or the bounds of its numbers gives no shapes and is marked too large.
DxfDrawing readDxf(std::string_view text);

inline constexpr const char* kDwgNotice =
    "DWG files cannot be read. Save the drawing as DXF from your CAD system and import that.";
// True for a name ending ".dwg" (any case): such files are refused with kDwgNotice.
bool isDwgFile(std::string_view name);
// The factor that brings the drawing's units to inches: the stated units,
// else millimetres when the user works in them, else inches.
double dxfInchesPerUnit(const DxfDrawing& drawing, bool userWorksInMm);

using ShapesBox = std::function<std::optional<PageBox>(const std::vector<SketchShape>&)>;

// The shapes with every coordinate and radius multiplied by scale, then
// moved so the middle of their box (by bboxOf) lies on centre; only scaled
// when bboxOf gives no box. A shape with a number that is not finite once
// scaled is left out.
std::vector<SketchShape> placeShapes(const std::vector<SketchShape>& shapes, double scale, Point centre,
                                     const ShapesBox& bboxOf);

}  // namespace quorrel::print
