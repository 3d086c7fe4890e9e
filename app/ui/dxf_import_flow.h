#pragma once
// The steps every DXF import button shares (mill stock, lathe stock, lathe
// core): refuse a DWG file, read the text, report a drawing without shapes
// in the caller's words, and bring the shapes to inches. Plain C++.

#include <string>
#include <string_view>
#include <vector>

#include "app/records/records_geometry.h"

namespace quorrel::ui {

// How a caller names what it looked for in the no-shapes notice.
inline constexpr std::string_view kNoLinesArcsOrPolylines = "No lines, arcs or polylines";
inline constexpr std::string_view kNoLinesArcsCirclesOrPolylines = "No lines, arcs, circles or polylines";

struct DxfImport {
  // Set when the import stops: show it as a notice.
  std::string notice;
  // The shapes in inches when it goes on.
  std::vector<records::SketchShape> shapes;
  // Whether the file states its units, and the entity types it did not read.
  bool statedUnits = false;
  std::vector<std::string> skipped;
  // Shapes left out for sizes that could not be read or are none.
  std::size_t leftOut = 0;
};

// The notice for a drawing beyond what an import reads.
std::string dxfTooLargeNotice(std::string_view fileName);

// `fileName` is the chosen file's name, `text` its contents; a drawing that
// does not state its units is read in millimetres when the user works in
// them, else in inches.
DxfImport importDxf(std::string_view fileName, std::string_view text, bool userWorksInMm,
                    std::string_view noShapesWording = kNoLinesArcsOrPolylines);

// A copy of a shape with each point that defines it (and a circle's radius)
// multiplied by k; every other field is copied unchanged.
records::SketchShape scaleShape(const records::SketchShape& shape, double k);

}  // namespace quorrel::ui
