#include "app/print/dxf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_set>

namespace quorrel::print {

namespace {

using records::ShapeKind;

std::string_view trimAscii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A number over the whole trimmed text; an empty text is no number.
std::optional<double> number(std::string_view s) {
  s = trimAscii(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A number the text writes that a double cannot hold as a size: not a
// number, infinite, or past the range of a double. Other text that is no
// number counts as missing.
bool isUnreadableNumber(std::string_view s) {
  s = trimAscii(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  double v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (res.ptr != s.data() + s.size()) return false;
  return res.ec == std::errc::result_out_of_range || (res.ec == std::errc() && !std::isfinite(v));
}

struct Pair {
  int code = 0;
  std::string_view value;
};

// The text's (code, value) pairs, read as they are needed: lines are taken
// two at a time and a pair whose code line is no number is dropped.
class Pairs {
 public:
  explicit Pairs(std::string_view text) : text_(text) {}
  bool next(Pair& out) {
    std::string_view code, value;
    while (line(code) && line(value)) {
      const auto c = number(code);
      if (!c || *c != std::floor(*c) || std::fabs(*c) > 1e6) continue;
      out = {static_cast<int>(*c), trimAscii(value)};
      return true;
    }
    return false;
  }
  std::size_t offset() const { return pos_; }
  void seek(std::size_t pos) { pos_ = pos; }

 private:
  // Lines end at CR LF, CR or LF; a last line without an end counts.
  bool line(std::string_view& out) {
    if (pos_ >= text_.size()) return false;
    const std::size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) {
      out = text_.substr(pos_);
      pos_ = text_.size();
      return true;
    }
    out = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

struct Vertex {
  Point p;
  double bulge = 0;
};

bool straightPiece(Point p1, Point p2, double k) {
  return !std::isfinite(k) || (p1.x == p2.x && p1.y == p2.y) || std::fabs(k) < 1e-9;
}

// The number of points a piece with a bulge adds (after p1, up to p2).
std::size_t bulgePieceSteps(Point p1, Point p2, double k) {
  if (straightPiece(p1, p2, k)) return 1;
  const double theta = 4 * std::atan(k);
  return static_cast<std::size_t>(
      std::max(2, static_cast<int>(std::ceil(std::fabs(theta) / (10 * std::numbers::pi / 180)))));
}

// The points after p1 up to and including p2 of a piece with a bulge.
void addBulgePiece(std::vector<Point>& out, Point p1, Point p2, double k) {
  const double c = std::hypot(p2.x - p1.x, p2.y - p1.y);
  if (straightPiece(p1, p2, k) || c == 0) {
    out.push_back(p2);
    return;
  }
  const double theta = 4 * std::atan(k);
  const double radius = c / (2 * std::sin(theta / 2));
  const double f = radius * std::cos(theta / 2) / c;
  const Point mid{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
  const Point centre{mid.x - (p2.y - p1.y) * f, mid.y + (p2.x - p1.x) * f};
  const int n = static_cast<int>(bulgePieceSteps(p1, p2, k));
  const double a1 = std::atan2(p1.y - centre.y, p1.x - centre.x);
  for (int i = 1; i < n; ++i) {
    const double a = a1 + theta * i / n;
    out.push_back({centre.x + std::fabs(radius) * std::cos(a), centre.y + std::fabs(radius) * std::sin(a)});
  }
  out.push_back(p2);
}

// The polyline's points with its bulges expanded; nothing when it has fewer
// than two vertices or would have more than `budget` points.
std::optional<SketchShape> polyShape(const std::vector<Vertex>& v, bool closed, std::size_t budget,
                                     bool& over) {
  if (v.size() < 2) return std::nullopt;
  for (const Vertex& x : v) {
    if (!(std::fabs(x.bulge) <= kDxfMaxBulge)) {
      over = true;
      return std::nullopt;
    }
  }
  const std::size_t pieces = closed ? v.size() : v.size() - 1;
  std::size_t count = 1;
  for (std::size_t i = 0; i < pieces && count <= budget; ++i) {
    count += bulgePieceSteps(v[i].p, v[(i + 1) % v.size()].p, v[i].bulge);
  }
  if (count > budget) {
    over = true;
    return std::nullopt;
  }
  SketchShape s;
  s.kind = ShapeKind::Poly;
  s.closed = closed;
  s.pts.reserve(count);
  s.pts.push_back(v[0].p);
  for (std::size_t i = 0; i < pieces; ++i) addBulgePiece(s.pts, v[i].p, v[(i + 1) % v.size()].p, v[i].bulge);
  if (closed) s.pts.pop_back();
  return s;
}

// Every point and the radius of a shape lie within the bounds of a drawing.
bool withinBounds(const SketchShape& s) {
  const auto near = [](Point p) {
    return std::fabs(p.x) <= kDxfMaxCoordinate && std::fabs(p.y) <= kDxfMaxCoordinate;
  };
  if (!(std::fabs(s.r) <= kDxfMaxCoordinate)) return false;
  if (!near(s.a) || !near(s.b) || !near(s.c) || !near(s.m) || !near(s.p)) return false;
  return std::all_of(s.pts.begin(), s.pts.end(), near);
}

// A shape smaller than this, in drawing units, has no size a shop can cut
// (a nanometre in millimetres): it is left out, not brought in as a dot.
constexpr double kDxfLeastSize = 1e-9;

// The size of a shape: its radius, else the diagonal of its points' box.
double sizeOf(const SketchShape& s) {
  if (s.kind == ShapeKind::Circle) return s.r;
  std::vector<Point> pts;
  switch (s.kind) {
    case ShapeKind::Poly:
      pts = s.pts;
      break;
    case ShapeKind::Arc:
      pts = {s.a, s.m, s.b};
      break;
    default:
      pts = {s.a, s.b};
      break;
  }
  if (pts.empty()) return 0;
  double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
  for (const Point& p : pts) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return std::hypot(x1 - x0, y1 - y0);
}

// An entity type's name: a damaged file whose lines slipped gives group
// codes and numbers where a name stands, which are no kind of entity.
bool isEntityName(std::string_view name) {
  return !name.empty() && std::any_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }) && !number(name);
}

// Group codes of the numbers that place and size a shape.
bool isGeometryCode(int code) { return (code >= 10 && code <= 59) || (code >= 210 && code <= 239); }

// The points a shape counts for the limits.
std::size_t pointsOf(const SketchShape& s) {
  switch (s.kind) {
    case ShapeKind::Poly:
      return s.pts.size();
    case ShapeKind::Arc:
      return 3;
    case ShapeKind::Line:
    case ShapeKind::Box:
      return 2;
    case ShapeKind::Circle:
    case ShapeKind::Point:
      return 1;
  }
  return 1;
}

// Drops the points of a long polyline that lie within `tolerance` of the
// line through their neighbours kept. Each kept point looks at most 64
// points ahead, so the work grows with the points, whatever their shape.
std::vector<Point> thinPoints(const std::vector<Point>& pts, double tolerance) {
  constexpr std::size_t kReach = 64;
  const std::size_t n = pts.size();
  if (n < 3 || !(tolerance > 0)) return pts;
  auto within = [&](std::size_t from, std::size_t to) {
    const Point a = pts[from], b = pts[to];
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    for (std::size_t i = from + 1; i < to; ++i) {
      const double px = pts[i].x - a.x, py = pts[i].y - a.y;
      const double d = len > 0 ? std::fabs(dx * py - dy * px) / len : std::hypot(px, py);
      if (!(d <= tolerance)) return false;
    }
    return true;
  };
  std::vector<Point> out{pts.front()};
  std::size_t at = 0;
  while (at + 1 < n) {
    std::size_t next = at + 1;
    while (next + 1 < n && next + 1 - at <= kReach && within(at, next + 1)) ++next;
    out.push_back(pts[next]);
    at = next;
  }
  return out;
}

// The groups of one entity being read: every number per group code, and
// bulges by vertex.
struct Entity {
  std::string name;
  // Every number per group code, the codes in the order first met: an
  // entity has a handful of codes, so a plain list is the quickest.
  std::vector<std::pair<int, std::vector<double>>> groups;
  // The bulge of each vertex by its place, 0 where none was given.
  std::vector<double> bulges;
  std::size_t numbers = 0;
  std::size_t vertices = 0;
  // A number that places or sizes it could not be read (not a number, not
  // finite, or beyond a double).
  bool damaged = false;

  // Empties it for the next entity, keeping what it allocated.
  void reset(std::string_view type) {
    name.assign(type.substr(0, kDxfMaxNameLength));
    for (auto& g : groups) g.second.clear();
    bulges.clear();
    numbers = vertices = 0;
    damaged = false;
  }
  const std::vector<double>& list(int code) const {
    static const std::vector<double> none;
    for (const auto& g : groups) {
      if (g.first == code) return g.second;
    }
    return none;
  }
  double first(int code) const {
    const std::vector<double>& l = list(code);
    return l.empty() ? 0 : l.front();
  }
  double bulge(std::size_t vertex) const { return vertex < bulges.size() ? bulges[vertex] : 0; }
  void add(int code, double v) {
    ++numbers;
    if (code == 42) {
      const std::size_t xs = list(10).size();
      const std::size_t at = xs ? xs - 1 : 0;
      if (bulges.size() <= at) bulges.resize(at + 1, 0);
      bulges[at] = v;
    }
    for (auto& g : groups) {
      if (g.first == code) return g.second.push_back(v);
    }
    groups.push_back({code, {v}});
  }
  // Object coordinates seen from below (extrusion z < 0) are mirrored in x.
  bool mirrored() const { return first(230) < 0; }
};

Point mirrorX(Point p, bool mirrored) { return mirrored ? Point{-p.x, p.y} : p; }

// Bit 1 of a flag group (closed polyline). The whole part is taken as a
// whole number would be, and a value too large for any flag is even.
bool closedFlag(double v) { return std::fmod(std::trunc(v), 2) != 0; }

class Reader {
 public:
  DxfDrawing out;

  // True once the drawing holds more than may be read: reading stops.
  bool over() const { return out.tooLarge; }

  void begin(std::string_view name) {
    // A name longer than any entity type is kept only for its message.
    cur_.reset(name);
    open_ = true;
  }
  void add(int code, double v) {
    if (!open_) return;
    // Every number is held until its entity ends: one entity may not hold
    // more than the whole drawing's points would need, nor more vertices
    // than points are left to read.
    if (cur_.numbers >= 4 * kDxfMaxReadPoints) return setOver();
    if (code == 10 && ++cur_.vertices > pointsLeft()) return setOver();
    cur_.add(code, v);
  }
  // A number of the entity that could not be read.
  void unreadable(int code) {
    if (open_ && isGeometryCode(code)) cur_.damaged = true;
  }
  void end() {
    if (!open_) return;
    open_ = false;
    const std::string& n = cur_.name;
    if (inPolyline_ && n != "VERTEX") finishPolyline();
    if (cur_.damaged && (n == "LINE" || n == "CIRCLE" || n == "ARC" || n == "LWPOLYLINE")) {
      ++out.leftOut;
      return;
    }
    if (n == "LINE") {
      SketchShape s;
      s.kind = ShapeKind::Line;
      s.a = {cur_.first(10), cur_.first(20)};
      s.b = {cur_.first(11), cur_.first(21)};
      push(s);
    } else if (n == "CIRCLE") {
      const double r = cur_.first(40);
      if (!(r > 0)) return skip(n);
      SketchShape s;
      s.kind = ShapeKind::Circle;
      s.c = mirrorX({cur_.first(10), cur_.first(20)}, cur_.mirrored());
      s.r = r;
      push(s);
    } else if (n == "ARC") {
      arc();
    } else if (n == "LWPOLYLINE") {
      std::vector<Vertex> v;
      const std::vector<double>& xs = cur_.list(10);
      const std::vector<double>& ys = cur_.list(20);
      const bool mirrored = cur_.mirrored();
      v.reserve(xs.size());
      for (std::size_t i = 0; i < xs.size(); ++i) {
        v.push_back(
            {mirrorX({xs[i], i < ys.size() ? ys[i] : 0}, mirrored), cur_.bulge(i) * (mirrored ? -1 : 1)});
      }
      if (auto s = polyShape(v, closedFlag(cur_.first(70)), pointsLeft(), out.tooLarge)) push(*s);
    } else if (n == "POLYLINE") {
      inPolyline_ = true;
      polyClosed_ = closedFlag(cur_.first(70));
      polyMirrored_ = cur_.mirrored();
      polyDamaged_ = cur_.damaged;
      vertices_.clear();
    } else if (n == "VERTEX") {
      if (inPolyline_) {
        if (vertices_.size() >= pointsLeft()) return setOver();
        polyDamaged_ = polyDamaged_ || cur_.damaged;
        vertices_.push_back({mirrorX({cur_.first(10), cur_.first(20)}, polyMirrored_),
                             cur_.first(42) * (polyMirrored_ ? -1 : 1)});
      }
    } else if (n == "SEQEND" || n == "SECTION" || n == "ENDSEC" || n == "EOF") {
      // markers
    } else {
      skip(n);
    }
  }
  // Ends the reading: the entity being collected still counts. Long
  // outlines keep the points that a thousandth of a percent of their size
  // tells apart; a drawing still over the limits is refused whole.
  void finish() {
    if (!over()) end();
    if (!over() && inPolyline_) finishPolyline();
    if (over()) {
      out.shapes.clear();
      return;
    }
    for (SketchShape& s : out.shapes) negateY(s);
    thinLongOutlines();
    std::size_t points = 0;
    for (const SketchShape& s : out.shapes) points += pointsOf(s);
    if (points > kDxfMaxPoints) {
      out.tooLarge = true;
      out.shapes.clear();
    }
  }

 private:
  void arc() {
    const double r = cur_.first(40);
    const double start = cur_.first(50) * std::numbers::pi / 180;
    double sweep = std::fmod(cur_.first(51) * std::numbers::pi / 180 - start, 2 * std::numbers::pi);
    if (!(r > 0) || !std::isfinite(start) || !std::isfinite(sweep)) return skip(cur_.name);
    if (sweep <= 0) sweep += 2 * std::numbers::pi;
    const Point c{cur_.first(10), cur_.first(20)};
    const bool mir = cur_.mirrored();
    SketchShape s;
    if (sweep >= 2 * std::numbers::pi) {
      // Equal angles make a full turn, which three points cannot tell.
      s.kind = ShapeKind::Circle;
      s.c = mirrorX(c, mir);
      s.r = r;
      return push(s);
    }
    auto at = [&](double a) { return mirrorX({c.x + r * std::cos(a), c.y + r * std::sin(a)}, mir); };
    s.kind = ShapeKind::Arc;
    s.a = at(start);
    s.m = at(start + sweep / 2);
    s.b = at(start + sweep);
    push(s);
  }
  void finishPolyline() {
    inPolyline_ = false;
    if (polyDamaged_) {
      ++out.leftOut;
      vertices_.clear();
      return;
    }
    if (auto s = polyShape(vertices_, polyClosed_, pointsLeft(), out.tooLarge)) push(*s);
    vertices_.clear();
  }
  std::size_t pointsLeft() const { return kDxfMaxReadPoints - std::min(kDxfMaxReadPoints, read_); }
  void setOver() {
    out.tooLarge = true;
    open_ = false;
  }
  void push(SketchShape s) {
    if (!(sizeOf(s) >= kDxfLeastSize)) {
      ++out.leftOut;
      return;
    }
    if (out.shapes.size() >= kDxfMaxShapes || !withinBounds(s)) return setOver();
    read_ += pointsOf(s);
    out.shapes.push_back(std::move(s));
  }
  void thinLongOutlines() {
    constexpr std::size_t kLong = 1000;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    bool any = false;
    for (const SketchShape& s : out.shapes) {
      if (s.kind != ShapeKind::Poly || s.pts.size() <= kLong) continue;
      any = true;
      for (const Point& p : s.pts) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
    }
    if (!any) return;
    const double tolerance = 1e-5 * std::hypot(x1 - x0, y1 - y0);
    for (SketchShape& s : out.shapes) {
      if (s.kind == ShapeKind::Poly && s.pts.size() > kLong) s.pts = thinPoints(s.pts, tolerance);
    }
  }
  void skip(const std::string& name) {
    if (out.skipped.size() >= kDxfMaxSkipped || !isEntityName(name)) return;
    if (!name.empty() && skippedSeen_.insert(name).second) out.skipped.push_back(name);
  }
  static void negateY(SketchShape& s) {
    // 0 - y keeps a zero positive.
    for (Point* p : {&s.a, &s.b, &s.c, &s.m, &s.p}) p->y = 0 - p->y;
    for (Point& p : s.pts) p.y = 0 - p.y;
  }

  Entity cur_;
  bool open_ = false;
  bool inPolyline_ = false;
  bool polyClosed_ = false;
  bool polyMirrored_ = false;
  bool polyDamaged_ = false;
  std::vector<Vertex> vertices_;
  std::unordered_set<std::string> skippedSeen_;
  std::size_t read_ = 0;  // points of the shapes read so far
};

}  // namespace

DxfDrawing readDxf(std::string_view text) {
  Reader reader;
  if (text.size() > kDxfMaxBytes) {
    reader.out.tooLarge = true;
    return std::move(reader.out);
  }

  // The units and where the entities start, in one pass that ends there:
  // the units are a header variable, and the header comes first.
  Pairs pairs(text);
  Pair p, prev;
  bool unitsSeen = false;
  std::optional<std::size_t> start;
  bool first = true;
  while (!start && pairs.next(p)) {
    if (!unitsSeen && p.code == 9 && p.value == "$INSUNITS") {
      unitsSeen = true;
      Pair code;
      const std::size_t at = pairs.offset();
      if (pairs.next(code)) {
        if (const auto unit = number(code.value)) {
          if (*unit == 1) reader.out.inchesPerUnit = 1;
          if (*unit == 2) reader.out.inchesPerUnit = 12;
          if (*unit == 4) reader.out.inchesPerUnit = 1 / 25.4;
          if (*unit == 5) reader.out.inchesPerUnit = 1 / 2.54;
          if (*unit == 6) reader.out.inchesPerUnit = 39.3700787;
        }
      }
      pairs.seek(at);
    }
    if (!start && !first && p.code == 2 && p.value == "ENTITIES" && prev.value == "SECTION") {
      start = pairs.offset();
    }
    prev = p;
    first = false;
  }

  pairs.seek(start.value_or(0));
  while (!reader.over() && pairs.next(p)) {
    if (p.code == 0) {
      reader.end();
      if (p.value == "ENDSEC" || p.value == "EOF") break;
      reader.begin(p.value);
    } else if (const auto v = number(p.value)) {
      reader.add(p.code, *v);
    } else if (isUnreadableNumber(p.value)) {
      reader.unreadable(p.code);
    }
  }
  reader.finish();
  return std::move(reader.out);
}

bool isDwgFile(std::string_view name) {
  if (name.size() < 4) return false;
  std::string ext(name.substr(name.size() - 4));
  for (char& c : ext) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  return ext == ".dwg";
}

double dxfInchesPerUnit(const DxfDrawing& drawing, bool userWorksInMm) {
  if (drawing.inchesPerUnit) return *drawing.inchesPerUnit;
  return userWorksInMm ? 1 / 25.4 : 1;
}

std::vector<SketchShape> placeShapes(const std::vector<SketchShape>& shapes, double scale, Point centre,
                                     const ShapesBox& bboxOf) {
  std::vector<SketchShape> out;
  out.reserve(shapes.size());
  for (SketchShape s : shapes) {
    s.r *= scale;
    bool finite = std::isfinite(s.r);
    auto scaled = [&](Point& p) {
      p = {p.x * scale, p.y * scale};
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    };
    for (Point* p : {&s.a, &s.b, &s.c, &s.m, &s.p}) scaled(*p);
    for (Point& p : s.pts) scaled(p);
    // A shape that leaves the range of numbers would drag every other one
    // with it when centred; it is dropped instead.
    if (finite) out.push_back(std::move(s));
  }
  const std::optional<PageBox> box = bboxOf ? bboxOf(out) : std::nullopt;
  if (!box) return out;
  // Halved before adding, so a box near the largest double has a middle.
  const double dx = centre.x - (box->x0 / 2 + box->x1 / 2), dy = centre.y - (box->y0 / 2 + box->y1 / 2);
  for (SketchShape& s : out) {
    for (Point* p : {&s.a, &s.b, &s.c, &s.m, &s.p}) *p = {p->x + dx, p->y + dy};
    for (Point& p : s.pts) p = {p.x + dx, p.y + dy};
  }
  return out;
}

}  // namespace quorrel::print
