#pragma once
// A small synthetic print for canvas tests: a 612 x 792 page with a few text
// runs, a rectangle outline, eight equal circles and one dimension line.

#include <cmath>
#include <memory>
#include <numbers>

#include "app/canvas/core/canvas_state.h"

namespace quorrel::canvas::testing {

inline print::TextItem textAt(const char* s, double x0, double y0, double x1, double y1) {
  return print::TextItem{s, x0, y0, x1, y1};
}

inline geometry::PrintLine circleLine(records::Point c, double r) {
  geometry::PrintLine l;
  for (int i = 0; i <= 36; ++i) {
    const double a = 2 * std::numbers::pi * i / 36;
    l.pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  l.w = 1;
  l.circle = geometry::PrintCircle{c, r};
  return l;
}

inline std::shared_ptr<CanvasPage> testPage(bool circles = true) {
  auto page = std::make_shared<CanvasPage>();
  page->width = 612;
  page->height = 792;
  page->text = {textAt("PART-7", 400, 700, 440, 710), textAt("A", 100, 100, 108, 110),
                textAt("B", 120, 100, 128, 110), textAt("4.00", 290, 520, 310, 530)};
  geometry::PrintLine rect;
  rect.pts = {{100, 200}, {500, 200}, {500, 500}, {100, 500}, {100, 200}};
  rect.w = 1.5;
  page->lines.push_back(rect);
  if (circles) {
    for (int i = 0; i < 8; ++i) page->lines.push_back(circleLine({150.0 + 40 * i, 350}, 10));
  }
  geometry::PrintLine dim;
  dim.pts = {{100, 540}, {500, 540}};
  dim.w = 0.3;
  page->lines.push_back(dim);
  return page;
}

}  // namespace quorrel::canvas::testing
