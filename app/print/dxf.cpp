#include "app/print/dxf.h"

#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <unordered_set>

namespace quorrel::print {

namespace {

using model::ShapeKind;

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

struct Pair {
  int code = 0;
  std::string_view value;
};

std::vector<Pair> readPairs(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const auto code = number(lines[i]);
    if (!code || *code != std::floor(*code) || std::fabs(*code) > 1e6) continue;
    pairs.push_back({static_cast<int>(*code), trimAscii(lines[i + 1])});
  }
  return pairs;
}

struct Vertex {
  Point p;
  double bulge = 0;
};

// The points after p1 up to and including p2 of a piece with a bulge.
void addBulgePiece(std::vector<Point>& out, Point p1, Point p2, double k) {
  const double c = std::hypot(p2.x - p1.x, p2.y - p1.y);
  if (!std::isfinite(k) || c == 0 || std::fabs(k) < 1e-9) {
    out.push_back(p2);
    return;
  }
  const double theta = 4 * std::atan(k);
  const double radius = c / (2 * std::sin(theta / 2));
  const double f = radius * std::cos(theta / 2) / c;
  const Point mid{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
  const Point centre{mid.x - (p2.y - p1.y) * f, mid.y + (p2.x - p1.x) * f};
  const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(theta) / (10 * std::numbers::pi / 180))));
  const double a1 = std::atan2(p1.y - centre.y, p1.x - centre.x);
  for (int i = 1; i < n; ++i) {
    const double a = a1 + theta * i / n;
    out.push_back({centre.x + std::fabs(radius) * std::cos(a), centre.y + std::fabs(radius) * std::sin(a)});
  }
  out.push_back(p2);
}

std::optional<SketchShape> polyShape(const std::vector<Vertex>& v, bool closed) {
  if (v.size() < 2) return std::nullopt;
  SketchShape s;
  s.kind = ShapeKind::Poly;
  s.closed = closed;
  s.pts.push_back(v[0].p);
  const std::size_t pieces = closed ? v.size() : v.size() - 1;
  for (std::size_t i = 0; i < pieces; ++i) addBulgePiece(s.pts, v[i].p, v[(i + 1) % v.size()].p, v[i].bulge);
  if (closed) s.pts.pop_back();
  return s;
}

// The groups of one entity being read: every number per group code, and
// bulges by vertex.
struct Entity {
  std::string name;
  std::map<int, std::vector<double>> groups;
  std::map<std::size_t, double> bulges;

  double first(int code) const {
    auto it = groups.find(code);
    return it == groups.end() || it->second.empty() ? 0 : it->second.front();
  }
  void add(int code, double v) {
    if (code == 42) {
      const std::size_t xs = groups.count(10) ? groups[10].size() : 0;
      bulges[xs ? xs - 1 : 0] = v;
    }
    groups[code].push_back(v);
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

  void begin(std::string_view name) {
    cur_ = Entity{};
    cur_.name = std::string(name);
    open_ = true;
  }
  void add(int code, double v) {
    if (open_) cur_.add(code, v);
  }
  void end() {
    if (!open_) return;
    open_ = false;
    const std::string& n = cur_.name;
    if (inPolyline_ && n != "VERTEX") finishPolyline();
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
      const auto xs = cur_.groups[10], ys = cur_.groups[20];
      for (std::size_t i = 0; i < xs.size(); ++i) {
        auto b = cur_.bulges.find(i);
        v.push_back({mirrorX({xs[i], i < ys.size() ? ys[i] : 0}, cur_.mirrored()),
                     (b == cur_.bulges.end() ? 0 : b->second) * (cur_.mirrored() ? -1 : 1)});
      }
      if (auto s = polyShape(v, closedFlag(cur_.first(70)))) push(*s);
    } else if (n == "POLYLINE") {
      inPolyline_ = true;
      polyClosed_ = closedFlag(cur_.first(70));
      polyMirrored_ = cur_.mirrored();
      vertices_.clear();
    } else if (n == "VERTEX") {
      if (inPolyline_) {
        vertices_.push_back({mirrorX({cur_.first(10), cur_.first(20)}, polyMirrored_),
                             cur_.first(42) * (polyMirrored_ ? -1 : 1)});
      }
    } else if (n == "SEQEND" || n == "SECTION" || n == "ENDSEC" || n == "EOF") {
      // markers
    } else {
      skip(n);
    }
  }
  // Ends the reading: the entity being collected still counts.
  void finish() {
    end();
    if (inPolyline_) finishPolyline();
    for (SketchShape& s : out.shapes) negateY(s);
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
    if (auto s = polyShape(vertices_, polyClosed_)) push(*s);
    vertices_.clear();
  }
  void push(const SketchShape& s) { out.shapes.push_back(s); }
  void skip(const std::string& name) {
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
  std::vector<Vertex> vertices_;
  std::unordered_set<std::string> skippedSeen_;
};

}  // namespace

DxfDrawing readDxf(std::string_view text) {
  const std::vector<Pair> pairs = readPairs(text);
  Reader reader;

  for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
    if (pairs[i].code == 9 && pairs[i].value == "$INSUNITS") {
      if (const auto code = number(pairs[i + 1].value)) {
        if (*code == 1) reader.out.inchesPerUnit = 1;
        if (*code == 2) reader.out.inchesPerUnit = 12;
        if (*code == 4) reader.out.inchesPerUnit = 1 / 25.4;
        if (*code == 5) reader.out.inchesPerUnit = 1 / 2.54;
        if (*code == 6) reader.out.inchesPerUnit = 39.3700787;
      }
      break;
    }
  }

  std::size_t start = 0;
  for (std::size_t i = 1; i < pairs.size(); ++i) {
    if (pairs[i].code == 2 && pairs[i].value == "ENTITIES" && pairs[i - 1].value == "SECTION") {
      start = i + 1;
      break;
    }
  }

  for (std::size_t i = start; i < pairs.size(); ++i) {
    const Pair& p = pairs[i];
    if (p.code == 0) {
      reader.end();
      if (p.value == "ENDSEC" || p.value == "EOF") break;
      reader.begin(p.value);
    } else if (const auto v = number(p.value)) {
      reader.add(p.code, *v);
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
