/*
 * Turns positioned text runs of a print into cleaned UTF-8 lines. Both readers choose runs by
 * their boxes, sort them left to right and pass them to joinRuns, which decides from the gaps
 * whether a space or a drawn diameter symbol goes between neighbours. joinRuns ends in cleanText,
 * which maps look-alike symbols before it folds white space. The functions keep no state, and
 * distances are judged relative to text height, so the thresholds hold at different text sizes.
 */
#include "app/print/print_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/base/text.h"

namespace quorrel::print {

namespace {

// Maps one code point to one code point, so a double prime becomes a single quote mark and not two
// primes. Unlisted characters pass through unchanged.
char32_t symbolFor(char32_t c) {
  switch (c) {
    case 0x2300:
    case 0x2205:
    case 0x2298:
    case 0x2349:
    case 0x00F8:
    case 0x03A6:
    case 0x03C6:
    case 0x0278:
    case 0x2A00:
      return 0x00D8;
    case 0x00BA:
    case 0x02DA:
    case 0x2218:
      return 0x00B0;
    case 0x2012:
    case 0x2013:
    case 0x2212:
      return U'-';
    case 0x2018:
    case 0x2019:
    case 0x2032:
      return U'\'';
    case 0x201C:
    case 0x201D:
    case 0x2033:
      return U'"';
    default:
      return c;
  }
}

// The corners of a run may come in either order, so these helpers do not rely on x0 < x1 or y0 <
// y1.
double height(const TextItem& t) { return std::fabs(t.y1 - t.y0); }
double leftEdge(const TextItem& t) { return std::min(t.x0, t.x1); }
double rightEdge(const TextItem& t) { return std::max(t.x0, t.x1); }
double centreY(const TextItem& t) { return (t.y0 + t.y1) / 2; }
bool isBlank(const std::string& s) { return trimText(s).empty(); }

// A diameter symbol drawn (a small circle with a slash) between two runs.
bool drawnDiameterBetween(const TextItem& prev, const TextItem& next, const std::vector<PrintLine>& lines) {
  const std::string t = trimText(next.str);
  if (t.empty() || !(t[0] == '.' || (t[0] >= '0' && t[0] <= '9'))) return false;
  // The search window is the gap widened by a tenth of the text height on each side, so a circle
  // may slightly overlap the runs. Height 10 and a gap from 20 to 34 give a window from 19 to 35.
  const double h = std::max(height(prev), height(next));
  const double x0 = rightEdge(prev) - 0.1 * h, x1 = leftEdge(next) + 0.1 * h;
  // The widening adds 0.2 h, so this turns away gaps narrower than 0.1 h.
  if (x1 - x0 < 0.3 * h) return false;
  const double y0 = std::min({prev.y0, prev.y1, next.y0, next.y1}) - 0.15 * h;
  const double y1 = std::max({prev.y0, prev.y1, next.y0, next.y1}) + 0.15 * h;
  std::size_t points = 0;
  double bx0 = std::numeric_limits<double>::infinity(), by0 = bx0, bx1 = -bx0, by1 = -bx0;
  for (const PrintLine& l : lines) {
    if (l.pts.size() < 2) continue;
    // A polyline counts only when it lies wholly in the window. A long line crossing the gap is
    // skipped instead of stretching the measured bounds.
    const bool inside = std::all_of(l.pts.begin(), l.pts.end(), [&](const records::Point& p) {
      return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
    });
    if (!inside) continue;
    points += l.pts.size();
    for (const records::Point& p : l.pts) {
      bx0 = std::min(bx0, p.x);
      bx1 = std::max(bx1, p.x);
      by0 = std::min(by0, p.y);
      by1 = std::max(by1, p.y);
    }
  }
  // Points are summed over the lines found: a 17-point circle and a 2-point slash give 19, a lone
  // dash gives 2.
  if (points < 8) return false;
  const double w = bx1 - bx0, hh = by1 - by0;
  // Both sides must be of symbol size. At height 10 a drawing 8 by 8 passes, one 14 wide does not.
  return w > 0.25 * h && hh > 0.3 * h && w < 1.3 * h && hh < 1.3 * h;
}

template <typename Key>
void stableSortBy(std::vector<TextItem>& items, Key key) {
  // Runs with equal keys keep their list order.
  std::stable_sort(items.begin(), items.end(),
                   [&](const TextItem& a, const TextItem& b) { return key(a) < key(b); });
}

}  // namespace

std::string normalizeSymbols(std::string_view text) {
  std::u32string cps = base::decodeUtf8(text);
  for (char32_t& c : cps) c = symbolFor(c);
  return base::encodeUtf8(cps);
}

std::string cleanText(std::string_view text) {
  const std::u32string cps = base::decodeUtf8(normalizeSymbols(text));
  std::u32string out;
  bool pendingSpace = false;
  for (char32_t c : cps) {
    if (base::isUnicodeSpace(c)) {
      // A space is only remembered here and written before the next visible character, which drops
      // leading and trailing white space and folds the rest.
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out += U' ';
    pendingSpace = false;
    out += c;
  }
  return base::encodeUtf8(out);
}

std::vector<TextItem> textInBox(const PageBox& box, const std::vector<TextItem>& items) {
  std::vector<TextItem> out;
  for (const TextItem& t : items) {
    if (isBlank(t.str)) continue;
    // The comparisons include equality, so a run ending at x = 55 is taken by a box starting
    // there. The box itself must have its smaller corner first.
    if (rightEdge(t) >= box.x0 && leftEdge(t) <= box.x1 && std::max(t.y0, t.y1) >= box.y0 &&
        std::min(t.y0, t.y1) <= box.y1) {
      out.push_back(t);
    }
  }
  return out;
}

std::string joinRuns(const std::vector<TextItem>& items, const std::vector<PrintLine>& lines) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      const TextItem& prev = items[i - 1];
      const TextItem& cur = items[i];
      // The drawn symbol is tested before the plain gap, since its gap is usually wide enough for
      // a space too. No space follows the symbol: 4X and .201 become 4X Ø.201.
      if (drawnDiameterBetween(prev, cur, lines)) {
        text += " \u00D8";
      } else if (leftEdge(cur) - rightEdge(prev) > 0.25 * height(cur)) {
        text += ' ';
      }
    }
    text += items[i].str;
  }
  return cleanText(text);
}

std::string readTextRun(const TextItem& item, const std::vector<TextItem>& items,
                        const std::vector<PrintLine>& lines) {
  const double h = height(item);
  // Text much narrower than it is tall is taken as turned, and its neighbours along x are not its
  // line. A box 5 wide and 40 high returns its own text; the negated test also catches a NaN
  // height.
  if (!(h > 0) || rightEdge(item) - leftEdge(item) < 0.6 * h) return cleanText(item.str);
  const double cy = centreY(item);
  // The item passes its own test, so it is in the line when it is in the list.
  std::vector<TextItem> line;
  for (const TextItem& t : items) {
    const double th = height(t);
    if (std::fabs(centreY(t) - cy) < 0.45 * h && th > 0.5 * h && th < 2 * h) line.push_back(t);
  }
  // The search is by value, and the item need not come from the list. Adding it here guarantees
  // that the find after sorting succeeds.
  const bool hasItself = std::find(line.begin(), line.end(), item) != line.end();
  if (!hasItself) line.push_back(item);
  stableSortBy(line, leftEdge);
  const std::size_t at = static_cast<std::size_t>(std::find(line.begin(), line.end(), item) - line.begin());
  // Grows outward from the item until a gap reaches 2.5 heights. At height 10, a run ending at 75
  // and one starting at 200 stay apart.
  std::size_t lo = at, hi = at;
  while (lo > 0 && leftEdge(line[lo]) - rightEdge(line[lo - 1]) < 2.5 * h) --lo;
  while (hi + 1 < line.size() && leftEdge(line[hi + 1]) - rightEdge(line[hi]) < 2.5 * h) ++hi;
  return joinRuns(std::vector<TextItem>(line.begin() + static_cast<std::ptrdiff_t>(lo),
                                        line.begin() + static_cast<std::ptrdiff_t>(hi) + 1),
                  lines);
}

std::string readTextInBox(const PageBox& box, const std::vector<TextItem>& items,
                          const std::vector<PrintLine>& lines) {
  std::vector<TextItem> inside = textInBox(box, items);
  // Sorting by centre first means a run need only be compared with the latest row.
  stableSortBy(inside, centreY);
  std::vector<std::vector<TextItem>> rows;
  for (const TextItem& t : inside) {
    if (!rows.empty()) {
      // Comparing with the first run of the row, not the last, stops a row from drifting. With
      // height 10, centres 100 and 104 share a row, but 108 starts another.
      const TextItem& first = rows.back().front();
      if (std::fabs(centreY(t) - centreY(first)) < 0.45 * std::max(height(t), height(first))) {
        rows.back().push_back(t);
        continue;
      }
    }
    rows.push_back({t});
  }
  std::string out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    stableSortBy(rows[i], leftEdge);
    if (i) out += '\n';
    out += joinRuns(rows[i], lines);
  }
  return out;
}

}  // namespace quorrel::print
