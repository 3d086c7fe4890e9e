#include "app/ui/dxf_import_flow.h"

#include "app/print/dxf.h"

namespace quorrel::ui {

records::SketchShape scaleShape(const records::SketchShape& shape, double k) {
  using records::ShapeKind;
  records::SketchShape s = shape;
  auto mul = [k](records::Point& p) { p = {p.x * k, p.y * k}; };
  switch (s.kind) {
    case ShapeKind::Line:
    case ShapeKind::Box:
      mul(s.a);
      mul(s.b);
      break;
    case ShapeKind::Circle:
      mul(s.c);
      s.r *= k;
      break;
    case ShapeKind::Arc:
      mul(s.a);
      mul(s.m);
      mul(s.b);
      break;
    case ShapeKind::Point:
      mul(s.p);
      break;
    case ShapeKind::Poly:
      for (records::Point& p : s.pts) mul(p);
      break;
  }
  return s;
}

DxfImport importDxf(std::string_view fileName, std::string_view text, bool userWorksInMm,
                    std::string_view noShapesWording) {
  DxfImport out;
  if (print::isDwgFile(fileName)) {
    out.notice = print::kDwgNotice;
    return out;
  }
  const print::DxfDrawing drawing = print::readDxf(text);
  if (drawing.tooLarge) {
    out.notice = dxfTooLargeNotice(fileName);
    return out;
  }
  if (drawing.shapes.empty()) {
    out.notice = std::string(noShapesWording) + " were found in \"" + std::string(fileName) +
                 "\". It may be a binary DXF, or hold only splines.";
    return out;
  }
  const double k = print::dxfInchesPerUnit(drawing, userWorksInMm);
  out.shapes.reserve(drawing.shapes.size());
  for (const records::SketchShape& s : drawing.shapes) out.shapes.push_back(scaleShape(s, k));
  out.statedUnits = drawing.inchesPerUnit.has_value();
  out.skipped = drawing.skipped;
  out.leftOut = drawing.leftOut;
  return out;
}

std::string dxfTooLargeNotice(std::string_view fileName) {
  return "The drawing in \"" + std::string(fileName) +
         "\" is too large to bring in. Save the outline alone as DXF from your CAD system and import that.";
}

}  // namespace quorrel::ui
