#pragma once
// Turns stroked paths into print lines: one PrintLine per subpath, curves
// broken into straight pieces, near-full circles recognised.

#include <cstddef>
#include <optional>
#include <vector>

#include "app/print/matrix.h"
#include "app/records/print_line.h"

namespace quorrel::print {

using geometry::PrintCircle;
using geometry::PrintLine;

// Straight pieces a curve is broken into.
inline constexpr int kCurvePieces = 12;
// Straight pieces kept per page; bounds the work on very dense drawings.
inline constexpr std::size_t kMaxPagePieces = 250000;

// Collects the subpaths of the stroked paths of one page in drawing order.
// Coordinates come in user space and are mapped through the path's matrix.
class LineCollector {
 public:
  explicit LineCollector(std::size_t maxPieces = kMaxPagePieces) : maxPieces_(maxPieces) {}

  // False once the piece cap is reached: the path that crossed it was kept
  // whole, later paths are to be skipped.
  bool accepting() const { return pieces_ < maxPieces_; }
  std::size_t pieces() const { return pieces_; }

  // Starts a stroked path. The stroke width is lineWidth times the matrix's
  // expansion (0 stays 0, a hairline).
  void beginPath(const Matrix& m, double lineWidth, bool dashed);
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void quadTo(double x1, double y1, double x2, double y2);
  void closePath();
  // Ends the path; closeLast closes its last subpath (the s, b and b* painters).
  void endPath(bool closeLast = false);

  std::vector<PrintLine> takeLines();

 private:
  void addPage(double x, double y);
  void finishSubpath(bool closed);

  std::size_t maxPieces_;
  std::size_t pieces_ = 0;
  std::vector<PrintLine> lines_;
  Matrix m_;
  double w_ = 0;
  bool dashed_ = false;
  bool open_ = false;
  std::vector<Point> sub_;
  Point cur_;    // current point, user space
  Point start_;  // first point of the subpath, user space
};

// The circle through a near-full closed or almost closed run of points, or
// nothing.
std::optional<PrintCircle> fitCircle(const std::vector<Point>& pts);

}  // namespace quorrel::print
