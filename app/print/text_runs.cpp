/*
 * Rebuilds text runs from single glyphs and gives each run its page box. add compares a glyph with
 * the one placed before it, then extends the open run or flushes it and starts another. flush
 * trims spaces at the ends of the run and passes the rest to textItemBox; take flushes the last
 * run and hands over the items. first_ tells whether a run is open, and the builder's other run
 * fields have meaning only while it is set. Glyphs must arrive in reading order, because nothing
 * is sorted.
 */
#include "app/print/text_runs.h"

#include <algorithm>
#include <cmath>

#include "app/base/text.h"
#include "app/print/print_text.h"

namespace quorrel::print {

namespace {

// A negative code means no character and must be ruled out before the cast to an unsigned type.
bool isSpaceCode(std::int32_t ucs) { return ucs >= 0 && base::isUnicodeSpace(static_cast<char32_t>(ucs)); }

double length(Point v) { return std::hypot(v.x, v.y); }

// Thresholds in em of the run's font size.
constexpr double kBaselineShift = 0.25;
// A glyph may start up to 0.2 em before the end of the previous one, as kerned text does, without
// ending the run.
constexpr double kBackGap = -0.2;
constexpr double kRunGap = 0.6;
constexpr double kSpaceGap = 0.1;
// Unlike the others, this is a fraction of the previous glyph's size: 10 to 10.2 breaks the run.
constexpr double kSizeChange = 0.01;
constexpr double kTurn = 0.01;  // sine of the largest angle between glyphs of one run

}  // namespace

// Spans the box with a unit direction times the width and the full up vector, then takes the
// extremes of the four corners, which also suits rotated text. Origin (100, 200), width 30 and up
// vector (0, -10) give 100 to 130 by 190 to 200.
std::optional<TextItem> textItemBox(std::string_view str, const Matrix& textMatrix, double width,
                                    const Matrix& viewMatrix) {
  std::string t = trimText(str);
  if (t.empty()) return std::nullopt;
  if (!std::isfinite(width)) width = 0;
  const Matrix m = concat(textMatrix, viewMatrix);
  double len = std::hypot(m.a, m.b);
  // With a zero direction, dividing by 1 leaves a zero vector, so the width drops out and the box
  // keeps just the up vector.
  if (!(len > 0) || !std::isfinite(len)) len = 1;
  const Point dir{m.a / len, m.b / len};
  const Point o{m.e, m.f};
  const Point p1{o.x + dir.x * width, o.y + dir.y * width};
  const Point p2{p1.x + m.c, p1.y + m.d};
  const Point p3{o.x + m.c, o.y + m.d};
  TextItem item;
  item.str = std::move(t);
  item.x0 = std::min({o.x, p1.x, p2.x, p3.x});
  item.x1 = std::max({o.x, p1.x, p2.x, p3.x});
  item.y0 = std::min({o.y, p1.y, p2.y, p3.y});
  item.y1 = std::max({o.y, p1.y, p2.y, p3.y});
  if (!std::isfinite(item.x0) || !std::isfinite(item.x1) || !std::isfinite(item.y0) ||
      !std::isfinite(item.y1)) {
    return std::nullopt;
  }
  return item;
}

void TextRunBuilder::add(const Glyph& input) {
  Glyph g = input;
  // Control characters are no text; a tab is white space.
  if (g.ucs == '\t') g.ucs = ' ';
  if ((g.ucs >= 0 && g.ucs < 0x20) || g.ucs == 0x7F) g.ucs = -1;
  // A continuation adds its character but leaves last_ and placed_ alone, so the next gap is still
  // measured from the real glyph. With no run open it is dropped.
  if (g.continuesGlyph) {
    // Another character of the glyph just placed.
    if (first_ && g.ucs >= 0) base::appendUtf8(text_, static_cast<char32_t>(g.ucs));
    return;
  }
  const Point origin{g.m.e, g.m.f};
  const Point adv = g.m.applyVector(g.advance, 0);
  const Point end{origin.x + adv.x, origin.y + adv.y};
  const double size = length({g.m.c, g.m.d});
  // A glyph with no finite place is skipped, and the open run stays as it was.
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(end.x) ||
      !std::isfinite(end.y) || !std::isfinite(size)) {
    return;
  }

  bool insertSpace = false;
  if (first_) {
    const double prevSize = length({last_.m.c, last_.m.d});
    const double dl = length({last_.m.a, last_.m.b});
    const double gl = length({g.m.a, g.m.b});
    // The zero-length tests come first because the lengths and prevSize are divisors below.
    bool breakRun = g.font != last_.font || !(prevSize > 0) || !(dl > 0) || !(gl > 0) ||
                    std::fabs(size - prevSize) > kSizeChange * prevSize;
    if (!breakRun) {
      const Point u{last_.m.a / dl, last_.m.b / dl};
      const Point v{g.m.a / gl, g.m.b / gl};
      const double cross = u.x * v.y - u.y * v.x;
      const double dot = u.x * v.x + u.y * v.y;
      // The cross product is the sine of the turn, which is also near zero for opposite
      // directions; the dot product rejects those.
      if (std::fabs(cross) > kTurn || dot <= 0) breakRun = true;
      const Point delta{origin.x - lastEnd_.x, origin.y - lastEnd_.y};
      // Gaps are measured from the previous glyph's end, along and across its direction, in em. At
      // size 10 a gap of 10 is 1 em and breaks the run, while 2.5 is 0.25 em and gives a space.
      const double along = (delta.x * u.x + delta.y * u.y) / prevSize;
      const double across = (delta.y * u.x - delta.x * u.y) / prevSize;
      if (std::fabs(across) > kBaselineShift || along < kBackGap || along > kRunGap) breakRun = true;
      if (!breakRun && along > kSpaceGap && !text_.empty() && text_.back() != ' ' && !isSpaceCode(g.ucs)) {
        insertSpace = true;
      }
    }
    // Must come before first_ is set below, so that this glyph opens the new run.
    if (breakRun) flush();
  }
  if (!first_) first_ = g;
  if (insertSpace) text_ += ' ';
  if (g.ucs >= 0) base::appendUtf8(text_, static_cast<char32_t>(g.ucs));
  // A glyph without a character still takes its place (an unmapped glyph
  // arrives as U+FFFD and counts as visible).
  placed_.push_back({origin, end, g.ucs >= 0 && isSpaceCode(g.ucs)});
  last_ = g;
  lastEnd_ = end;
}

void TextRunBuilder::flush() {
  if (first_) {
    // The box covers the visible glyphs: surrounding spaces are trimmed from
    // the text, so they leave the box too.
    std::size_t lo = 0, hi = placed_.size();
    while (lo < hi && placed_[lo].space) ++lo;
    while (hi > lo && placed_[hi - 1].space) --hi;
    if (lo < hi) {
      const Matrix& m = first_->m;
      const double len = length({m.a, m.b});
      const Point u = len > 0 ? Point{m.a / len, m.b / len} : Point{1, 0};
      const Point o = placed_[lo].origin;
      const Point end = placed_[hi - 1].end;
      // Projecting onto the reading direction gives the advance width for turned text too.
      const double width = (end.x - o.x) * u.x + (end.y - o.y) * u.y;
      Matrix tm = m;
      // The first visible glyph may not be the first of the run. For a leading space at x = 100
      // that is 5 wide, the box starts at 105.
      tm.e = o.x;
      tm.f = o.y;
      if (auto item = textItemBox(text_, tm, std::max(0.0, width), Matrix{}))
        items_.push_back(std::move(*item));
    }
  }
  first_.reset();
  text_.clear();
  placed_.clear();
}

std::vector<TextItem> TextRunBuilder::take() {
  flush();
  std::vector<TextItem> out;
  out.swap(items_);
  return out;
}

}  // namespace quorrel::print
