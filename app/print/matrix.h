#pragma once
// A 2-D affine matrix (a, b, c, d, e, f) mapping (x, y) to
// (a x + c y + e, b x + d y + f), the form print files use.

#include <cmath>

#include "app/records/records_geometry.h"

namespace quorrel::print {

using records::Point;

struct Matrix {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double e = 0;
  double f = 0;

  Point apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
  Point apply(Point p) const { return apply(p.x, p.y); }
  // A vector: the translation does not apply.
  Point applyVector(double x, double y) const { return {a * x + c * y, b * x + d * y}; }
  // Square root of the absolute determinant: how much the matrix scales lengths on average.
  double expansion() const { return std::sqrt(std::fabs(a * d - b * c)); }

  friend bool operator==(const Matrix&, const Matrix&) = default;
};

// The matrix that maps a point through `first` and then through `then`.
inline Matrix concat(const Matrix& first, const Matrix& then) {
  return {first.a * then.a + first.b * then.c,          first.a * then.b + first.b * then.d,
          first.c * then.a + first.d * then.c,          first.c * then.b + first.d * then.d,
          first.e * then.a + first.f * then.c + then.e, first.e * then.b + first.f * then.d + then.f};
}

}  // namespace quorrel::print
