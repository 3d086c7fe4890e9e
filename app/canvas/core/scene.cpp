/*
 * Turns the store's state and the canvas controller's live state into one ordered list of
 * primitives, painted from first to last. SceneBuilder::build gathers the values that several
 * steps share into a SceneInput, then runs the functions of kSceneSteps, which each test the mode
 * and data they depend on and append primitives or add nothing. The per-layer geometry comes from
 * layerDisplayList and is kept in the builder between calls until one of its inputs changes.
 * Coordinates are in page units; a width or radius is wrapped in px or pageLen to say whether it
 * holds its size on screen or grows with the page. At the end markLive flags primitives by their
 * item name, so the names used in the steps and in its list have to agree.
 */
#include "app/canvas/core/scene.h"

#include <algorithm>
#include <cmath>

#include "app/base/numbers.h"
#include "app/canvas/core/canvas_tools.h"
#include "app/canvas/core/draw_shapes.h"
#include "app/estimate/lathe_frame.h"
#include "app/estimate/lathe_geometry.h"
#include "app/estimate/lathe_passes.h"
#include "app/estimate/lathe_time.h"
#include "app/estimate/mill_path.h"
#include "app/model/units.h"
#include "app/print/print_text.h"
#include "app/store/factories.h"
#include "app/store/store_selectors.h"
#include "app/tooling/feeds.h"

namespace quorrel::canvas {

using estimate::ZrPoint;
using records::Layer;
using records::Setup;

namespace {

// Steps that need a translucent kStock or kGuide write the same three colour bytes again with a
// smaller alpha, so a change of either colour has to be repeated there.
const Rgba kStock{0x1d, 0x7a, 0x5a, 255};
const Rgba kGuide{0x1f, 0x4e, 0x8c, 255};
const Rgba kOrange{0xe8, 0x72, 0x0c, 255};
const Rgba kWhite{255, 255, 255, 255};
const Rgba kCutterSide{0xb4, 0x53, 0x0a, 255};

// Replaces the alpha with a fraction of full opacity. The clamp keeps the cast to a byte in range,
// and adding 0.5 rounds to the nearest value: 0.45 gives 114.75 + 0.5, which is cut to 115.
Rgba alpha(Rgba c, double a) {
  c.a = static_cast<std::uint8_t>(std::clamp(a, 0.0, 1.0) * 255 + 0.5);
  return c;
}

// A layer whose colour text can't be parsed is still drawn, in dark grey.
Rgba layerColor(const Layer& l) { return cssColor(l.color).value_or(Rgba{0x44, 0x44, 0x44, 255}); }

// A stroke without a fill; callers that want both set the fill on the returned style. The dash
// lengths are in screen pixels even when the width is a page length.
Style line(Rgba color, Len width, std::vector<double> dash = {}, double opacity = 1, bool round = false) {
  Style s;
  s.stroke = color;
  s.width = width;
  s.dashPx = std::move(dash);
  s.opacity = opacity;
  s.round = round;
  return s;
}

// Holds a single run of points. A shape made of several contours, such as the pocket fill in
// layerBands, has to build its Prim directly.
Prim path(std::vector<Point> pts, Style style, std::string item, bool closed = false) {
  Prim p;
  p.kind = Prim::Kind::Path;
  p.paths.push_back(std::move(pts));
  p.closed = closed;
  p.style = std::move(style);
  p.item = std::move(item);
  return p;
}

Prim circle(Point c, Len r, Style style, std::string item) {
  Prim p;
  p.kind = Prim::Kind::Circle;
  p.c = c;
  p.r = r;
  p.style = std::move(style);
  p.item = std::move(item);
  return p;
}

// The radius is in pixels, so a dot keeps its size on screen at any zoom.
Prim dot(Point c, double radiusPx, Rgba color, std::string item) {
  Style s;
  s.fill = color;
  return circle(c, px(radiusPx), s, std::move(item));
}

// The shift dx, dy is kept apart from the anchor and measured in pixels, so the gap between the
// text and the point it belongs to doesn't change with the zoom.
Prim label(Point at, std::string text, double sizePx, Rgba color, std::string item, double dx = 0,
           double dy = 0, bool bold = false) {
  Prim p;
  p.kind = Prim::Kind::Label;
  p.c = at;
  p.text = std::move(text);
  p.sizePx = sizePx;
  p.style.fill = color;
  p.bold = bold;
  p.dxPx = dx;
  p.dyPx = dy;
  p.item = std::move(item);
  return p;
}

// The two corners may come in any order, as they do from a drag or from two clicks; they are
// sorted so that c is the lower corner in both x and y and c2 the higher.
Prim rect(Point a, Point b, Style style, std::string item, double cornerPx = 0) {
  Prim p;
  p.kind = Prim::Kind::Rect;
  p.c = {std::min(a.x, b.x), std::min(a.y, b.y)};
  p.c2 = {std::max(a.x, b.x), std::max(a.y, b.y)};
  p.style = std::move(style);
  p.item = std::move(item);
  p.cornerPx = cornerPx;
  return p;
}

// The offset of a lathe path drawn on the side the tool cuts from.
std::vector<Point> latheDisplayOffset(const std::vector<Point>& pts, double d,
                                      const estimate::LatheFrame& frame, bool outward) {
  // The mean distance of the points from the lathe axis. The test for an empty list avoids
  // dividing zero by zero when an offset leaves no points.
  auto meanR = [&](const std::vector<Point>& list) {
    double sum = 0;
    for (const auto& p : list) sum += frame.toZR(p).r;
    return list.empty() ? 0 : sum / static_cast<double>(list.size());
  };
  // Which sign of d leads away from the axis depends on the direction in which the path was
  // traced, so one side is tried and judged by its mean radius. If the path averages 2.0 and the
  // offset 2.1, the offset went outward: it is returned when outward is true, otherwise the path
  // is offset by -d.
  auto off = geometry::offsetPolyline(pts, d);
  if ((meanR(off) > meanR(pts)) == outward) return off;
  return geometry::offsetPolyline(pts, -d);
}

// Lets the lathe overlays be written as distance along the axis and radius, whichever way the
// centerline runs on the page.
std::vector<Point> toPage(const estimate::LatheFrame& f, const std::vector<ZrPoint>& zr) {
  std::vector<Point> out;
  out.reserve(zr.size());
  for (const auto& p : zr) out.push_back(f.toPage(p));
  return out;
}

std::vector<ZrPoint> toZr(const estimate::LatheFrame& f, const std::vector<Point>& pts) {
  std::vector<ZrPoint> out;
  out.reserve(pts.size());
  for (const auto& p : pts) out.push_back(f.toZR(p));
  return out;
}

bool isIdCycle(records::LatheCycle c) {
  return c == records::LatheCycle::IdRough || c == records::LatheCycle::IdFinish;
}
bool isFinishCycle(records::LatheCycle c) {
  return c == records::LatheCycle::OdFinish || c == records::LatheCycle::IdFinish;
}

}  // namespace

// Reads "#rrggbb" or "#rrggbbaa" in either letter case; anything else, short forms and colour
// names included, gives nullopt. The length is tested first, so the indexing below stays inside
// the text. Without a fourth pair the colour is opaque.
std::optional<Rgba> cssColor(std::string_view t) {
  if (t.size() != 7 && t.size() != 9) return std::nullopt;
  if (t[0] != '#') return std::nullopt;
  // Two hex digits from index i as one byte, or -1 if either is not a hex digit: "7a" gives 7 * 16
  // + 10 = 122.
  auto hex = [&](std::size_t i) -> int {
    auto v = [](char ch) -> int {
      if (ch >= '0' && ch <= '9') return ch - '0';
      if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
      if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
      return -1;
    };
    const int hi = v(t[i]);
    const int lo = v(t[i + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
  };
  int parts[4] = {hex(1), hex(3), hex(5), t.size() == 9 ? hex(7) : 255};
  for (int p : parts) {
    if (p < 0) return std::nullopt;
  }
  return Rgba{static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
              static_cast<std::uint8_t>(parts[2]), static_cast<std::uint8_t>(parts[3])};
}

// --- display lists -------------------------------------------------------------------------------

std::vector<LayerDisplay> layerDisplayList(const store::State& s, int page) {
  // Each visible layer of the active setup gets an entry, even when it has no features on this
  // page. A hidden layer gets none but still uses up its number, so hiding it doesn't renumber the
  // layers after it.
  std::vector<LayerDisplay> out;
  // Numbered as the operations table numbers them: across every setup.
  int before = 0;
  records::Ref<Setup> setup;
  // The setups ahead of the active one add their layer counts: with 3 and 2 layers before it, the
  // active setup's first layer is number 6. If no setup has the active id, the list is empty.
  for (const auto& su : *s.setups) {
    if (su->id == s.activeSetupId) {
      setup = su;
      break;
    }
    before += static_cast<int>(su->layers->size());
  }
  if (!setup) return out;
  // The page's largest closed stock shape bounds a perimeter cut.
  std::optional<std::vector<Point>> largestStock;
  double largestArea = 0;
  for (const auto& sh : *s.sketch) {
    if (!sh || sh->page != page || !geometry::isClosedShape(*sh)) continue;
    auto outline = geometry::shapePolyline(*sh);
    const double area = estimate::polygonArea(outline);
    // Testing largestStock as well as the area lets the first closed shape be taken even if its
    // area is zero. Of two equal areas the earlier shape stays.
    if (!largestStock || area > largestArea) {
      largestStock = std::move(outline);
      largestArea = area;
    }
  }
  int index = 0;
  for (const auto& layer : *setup->layers) {
    ++index;
    if (!layer->visible) continue;
    LayerDisplay d;
    d.layer = layer;
    d.number = before + index;
    d.hole = store::isHoleLayer(*layer);
    // A layer shows the features that fit its kind, holes or freehand paths; features of another
    // kind stored in it are passed over.
    const auto kind = d.hole ? records::FeatureKind::Holes : records::FeatureKind::Freehand;
    // Borrowed pointers into the layer's features, used within this turn of the loop while setup
    // keeps the layer alive.
    std::vector<const records::Feature*> features;
    for (const auto& f : *layer->features) {
      if (f->page == page && f->kind == kind) features.push_back(f.get());
    }
    // Hole and lathe layers have no mill operation here, and effectiveMillOp may give none for a
    // mill layer either. Those layers, like a cut along the path, show their points as stored.
    const auto op = (d.hole || layer->lathe) ? std::nullopt : estimate::effectiveMillOp(*layer);
    const auto cut = op ? estimate::millCutOf(*op) : records::MillCut::Path;
    if (!op || cut == records::MillCut::Path) {
      for (const auto* f : features) d.features.push_back({f->id, f->points, f->traced});
    } else if (cut == records::MillCut::Contour) {
      // One offset per pass, in real lengths. The scale is looked up for each feature at its first
      // point, because detail views can give parts of one page different scales. An offset of 0.25
      // inch at 72 page units per inch moves the path by 18 units.
      const auto offsets = estimate::contourOffsets(*op, layer->tool.diameter);
      for (const auto* f : features) {
        const double ppi =
            f->points.empty() ? 0 : model::ppiAt(*s.calibrations, *s.views, page, f->points.front());
        const bool closed = estimate::isClosedFeature(*f);
        std::vector<DrawnFeature> passes;
        for (std::size_t i = 0; i < offsets.size(); ++i) {
          auto pts = estimate::offsetPath(f->points, closed, offsets[i] * ppi, op->flip.value_or(false));
          // A pass left with fewer than two points can't be drawn and is dropped. The index in the
          // id still counts it, so the remaining ids keep to their offsets.
          if (pts.size() < 2) continue;
          passes.push_back({f->id + "-side" + std::to_string(i), std::move(pts), std::nullopt});
        }
        // When no pass can be drawn, the traced line itself stands in for the cut, so the feature
        // doesn't vanish from the canvas.
        if (passes.empty()) {
          d.features.push_back(DrawnFeature{f->id, f->points, f->points});
          continue;
        }
        // The last pass takes the feature's own id and alone carries the traced line, so that
        // partLines draws this line once per feature and not once per pass. For a feature "f" with
        // two offsets the ids become "f-side0" and "f".
        passes.back().id = f->id;
        passes.back().traced = f->points;
        for (auto& p : passes) d.features.push_back(std::move(p));
      }
    } else {
      for (const auto* f : features) {
        d.features.push_back({f->id, f->points, f->traced});
        // At least three points are needed to enclose an area; a shorter outline is still drawn as
        // a line.
        if (f->points.size() > 2) d.fill.push_back(f->points);
      }
      // The stock outline joins the part outlines as one more contour. Since layerBands fills by
      // the even-odd rule, the region between stock and part is coloured and the part inside stays
      // bare. Without closed stock nothing bounds the region on the outside, so the fill is
      // emptied and layerBands falls back to bands as wide as the tool.
      if (cut == records::MillCut::Perimeter && !d.fill.empty()) {
        if (largestStock) {
          d.fill.insert(d.fill.begin(), *largestStock);
        } else {
          d.fill.clear();
        }
      }
    }
    out.push_back(std::move(d));
  }
  return out;
}

// A badge sits on the first point of the layer's first drawn feature, which for a contour is the
// first offset pass and not the traced line. A layer with nothing to draw there gets none. Hole
// badges are raised by 24 pixels and moved sideways by 0, 20, 40 and so on, so layers that share
// their holes don't stack their numbers.
std::vector<Badge> layerBadges(const std::vector<LayerDisplay>& list) {
  std::vector<Badge> out;
  int holeBadges = 0;
  for (const auto& d : list) {
    if (d.features.empty() || d.features.front().points.empty()) continue;
    Badge b{d.number, d.features.front().points.front(), 0, 0, d.layer->color};
    if (d.hole) {
      // Counted over the hole layers that draw a badge on this page.
      b.dxPx = 20.0 * holeBadges++;
      b.dyPx = -24;
    }
    out.push_back(b);
  }
  return out;
}

// --- the scene -------------------------------------------------------------------------------------

namespace {

// What the steps of one scene read: the controller's state at the time of
// the build, with the values several steps share worked out once.
struct SceneInput {
  // These references reach into the controller, its store and the builder's cached list, so a
  // SceneInput must not outlive the build call that made it.
  const CanvasController& c;
  const store::State& s;
  const CanvasState& l;
  const CanvasPage& page;
  // Screen pixels per page unit. Steps divide by it to turn a pixel size into page units: 6 /
  // scale is 3 units at a scale of 2.
  double scale = 1;
  int pg = 0;
  Mode mode = Mode::Pan;
  // The setup and the active layer may both be null. In a build without an active layer, activeId
  // is empty and activeColor is orange.
  records::Ref<Setup> setup{};
  records::Ref<Layer> activeLayer{};
  std::string activeId{};
  Rgba activeColor{};
  // True implies that setup is not null, so the lathe steps test this before they read setup.
  bool lathe = false;
  // The scale asked for without a point; stockShapes shows no preview unless it is above zero.
  double pagePpi = 0;
  std::vector<geometry::ShapeRef> shapes{};
  // Points at an entry of shapes, which must therefore stay unchanged while the steps run.
  // stockShapes finds the selected shape by comparing this address.
  const SketchShape* selected = nullptr;
  std::optional<std::string> selectedGroup{};
  const std::vector<LayerDisplay>& layers;
  std::optional<geometry::HoleCircles> holePicks{};
};

bool profileMode(Mode m) {
  return m == Mode::MillProfile || m == Mode::LatheProfile || m == Mode::LatheOutline;
}

// Comes first in the order, so the page image covers it except for a strip three pixels wide along
// two edges.
void pageShadow(const SceneInput& in, Scene& sc) {
  Style shadow;
  shadow.fill = Rgba{0, 0, 0, 0x40};
  const double d = 3 / in.scale;
  sc.push_back(rect({d, d}, {in.page.width + d, in.page.height + d}, shadow, "shadow"));
}

// Carries just the page's extent in c2 and leaves c at its default; no pixels travel with the
// primitive.
void pageBitmap(const SceneInput& in, Scene& sc) {
  Prim img;
  img.kind = Prim::Kind::Image;
  img.c2 = {in.page.width, in.page.height};
  img.item = "page";
  sc.push_back(std::move(img));
}

void textBand(const SceneInput& in, Scene& sc) {
  if (!in.l.textBand) return;
  const auto& b = *in.l.textBand;
  // The band may have been dragged in any direction, so its corners are sorted before textInBox is
  // asked what lies inside.
  const records::PageBox box{std::min(b.from.x, b.to.x), std::min(b.from.y, b.to.y),
                             std::max(b.from.x, b.to.x), std::max(b.from.y, b.to.y)};
  Style hit;
  hit.fill = Rgba{0x1f, 0x4e, 0x8c, 0x33};
  const double g = 1 / in.scale;
  for (const auto& t : print::textInBox(box, in.page.text))
    sc.push_back(rect({t.x0 - g, t.y0 - g}, {t.x1 + g, t.y1 + g}, hit, "band-text"));
  sc.push_back(rect({box.x0, box.y0}, {box.x1, box.y1}, line(kGuide, px(1), {4, 3}), "band"));
}

void pickableText(const SceneInput& in, Scene& sc) {
  if (in.mode != Mode::PickText) return;
  Style st = line(kGuide, px(1));
  st.fill = Rgba{0x1f, 0x4e, 0x8c, 0x22};
  // A margin of two screen pixels around each text box, the same at any zoom.
  const double g = 2 / in.scale;
  for (const auto& t : in.page.text)
    sc.push_back(rect({t.x0 - g, t.y0 - g}, {t.x1 + g, t.y1 + g}, st, "pick-text"));
}

// Shared by the stored shapes and the stock tool's preview. The item name tells them apart, and
// through it markLive flags just the preview.
void drawStockShape(const SceneInput& in, Scene& sc, const SketchShape& sh, bool strong, const char* item) {
  const Len w = px(strong ? 2.5 : 1.5);
  // A point has no outline to stroke, so it is drawn as a cross with arms six pixels long.
  if (sh.kind == records::ShapeKind::Point) {
    const double d = 6 / in.scale;
    sc.push_back(path({{sh.p.x - d, sh.p.y}, {sh.p.x + d, sh.p.y}}, line(kStock, w), item));
    sc.push_back(path({{sh.p.x, sh.p.y - d}, {sh.p.x, sh.p.y + d}}, line(kStock, w), item));
    return;
  }
  const bool closed = geometry::isClosedShape(sh);
  Style st = line(kStock, w, {9, 5});
  // The faint tint is kept for shapes that enclose an area.
  if (closed) st.fill = Rgba{0x1d, 0x7a, 0x5a, 0x14};
  sc.push_back(path(geometry::shapePolyline(sh), st, item, closed));
}

// The page's stock shapes, then the shape the stock tool's clicks would make.
void stockShapes(const SceneInput& in, Scene& sc) {
  // Hiding the stock also hides the preview of a new stock shape.
  if (!in.s.showStock) return;
  for (const auto& sh : in.shapes) {
    // Selecting one shape emphasises its whole group. The group has to be set for this: an unset
    // selectedGroup would otherwise equal the unset group of other shapes and count as a match.
    const bool strong = sh.get() == in.selected || (in.selectedGroup && sh->group == in.selectedGroup);
    drawStockShape(in, sc, *sh, strong, "stock");
  }
  const auto& l = in.l;
  if (const int need = stockToolClicks(in.mode); need > 0 && !l.clicks.empty() && in.pagePpi > 0) {
    if (const auto ptr = in.c.previewPointer()) {
      // The pointer is added to a copy of the clicks as if it were the next one, so the real
      // clicks stay as they are. Two points don't yet fix an arc, so at that stage a straight
      // dashed line joins them.
      auto clicks = l.clicks;
      clicks.push_back(*ptr);
      if (in.mode == Mode::SkArc && clicks.size() == 2) {
        sc.push_back(path(clicks, line(kStock, px(1.5), {9, 5}), "stock-preview"));
      } else if (const auto shape = shapeFromClicks(in.mode, clicks)) {
        drawStockShape(in, sc, *shape, false, "stock-preview");
      }
    }
  }
}

// Handles at the selected shape's snap points and its size above it.
void selectedStockShape(const SceneInput& in, Scene& sc) {
  if (!in.selected) return;
  const SketchShape& selected = *in.selected;
  Style handle = line(kStock, px(1));
  handle.fill = kWhite;
  const double h = 3 / in.scale;
  for (const auto& p : geometry::snapPoints(selected))
    sc.push_back(rect({p.x - h, p.y - h}, {p.x + h, p.y + h}, handle, "handle"));
  const auto outline = geometry::shapePolyline(selected);
  const auto box = geometry::shapesBBox(std::vector<SketchShape>{selected});
  // The scale is taken at the outline's first point. Where it is zero, page lengths can't be
  // turned into real ones and the label is left out, while the handles still show.
  const double ppi = outline.empty() ? 0 : in.c.ppiAt(outline.front());
  const auto d = geometry::shapeDims(selected);
  std::string text;
  if (ppi > 0) {
    const auto& unit = model::unitOf(model::QuantityKind::Length, in.s.units);
    // Divides a page length by the scale before formatting it: a width of 144 units at 72 per inch
    // is 2 inches.
    auto t = [&](double v) { return lengthText(v / ppi, in.s.units, LengthDigits::Readout); };
    // Each later test overwrites the text of the earlier ones, so a shape that reported both a
    // diameter and a radius would be labelled with its radius.
    if (d.width && d.height) text = t(*d.width) + " x " + t(*d.height);
    if (d.length) text = t(*d.length);
    if (d.diameter) text = "Dia " + t(*d.diameter);
    if (d.radius) text = "R " + t(*d.radius);
    if (!text.empty()) text += " " + std::string(unit.label);
  }
  if (!text.empty() && box)
    sc.push_back(label({box->x0, box->y0}, text, 13, kStock, "size-label", 0, -18, true));
}

void stockDimensionPicks(const SceneInput& in, Scene& sc) {
  // After the first pick a line runs from it to the pointer; with two picks the line is gone and
  // the dots remain.
  if (in.mode != Mode::SkDim) return;
  const auto& l = in.l;
  for (const auto& p : l.stockPicks) sc.push_back(dot(p.point, 4, kStock, "pick"));
  if (l.stockPicks.size() == 1 && l.pointer)
    sc.push_back(path({l.stockPicks[0].point, *l.pointer}, line(kStock, px(1)), "pick-line"));
}

// Non-hole layers: the pocket fill, or each path as wide as the tool.
void layerBands(const SceneInput& in, Scene& sc) {
  for (const auto& d : in.layers) {
    // Hole and lathe layers are drawn by holeLayers and latheOverlays.
    if (d.hole || d.layer->lathe) continue;
    const Rgba col = layerColor(*d.layer);
    if (!d.fill.empty()) {
      Prim p;
      p.kind = Prim::Kind::Path;
      // The contours must share one primitive, because the even-odd rule works among the contours
      // of a single fill. Drawn one by one, a part outline would darken the stock area instead of
      // cutting a hole in it.
      p.paths = d.fill;
      p.closed = true;
      p.style.fill = alpha(col, 0.28);
      p.style.evenOdd = true;
      p.item = "layer-fill";
      sc.push_back(std::move(p));
    } else {
      for (const auto& f : d.features) {
        if (f.points.empty()) continue;
        // The tool's diameter as a page length, so the band grows with the drawing: a 0.5 inch
        // tool at 72 units per inch gives a band 36 units wide.
        const double w = d.layer->tool.diameter * in.c.ppiAt(f.points.front());
        sc.push_back(path(f.points, line(col, pageLen(w), {}, 0.3, true), "layer-band"));
      }
    }
  }
}

// A separate step from layerBands, so the lines of every layer lie above the bands of them all.
// The widths are in pixels, with the active layer's line the thicker.
void layerLines(const SceneInput& in, Scene& sc) {
  for (const auto& d : in.layers) {
    if (d.hole || d.layer->lathe) continue;
    const Rgba col = layerColor(*d.layer);
    for (const auto& f : d.features)
      sc.push_back(
          path(f.points, line(col, px(d.layer->id == in.activeId ? 2 : 1.25), {}, 1, true), "layer-line"));
  }
}

void holeLayers(const SceneInput& in, Scene& sc) {
  for (const auto& d : in.layers) {
    if (!d.hole) continue;
    const Rgba col = layerColor(*d.layer);
    // The drawn size depends on the hole depth as well as on the tool, unlike the bands, which use
    // the tool's diameter as it is.
    const double dia = tooling::effectiveDiameter(d.layer->tool, d.layer->holeDepth);
    for (const auto& f : d.features) {
      // Two or more holes of one feature are joined by a dotted line in their stored order.
      if (f.points.size() > 1) sc.push_back(path(f.points, line(col, px(1.25), {2, 4}), "hole-line"));
      for (const auto& p : f.points) {
        // The scale is looked up for each hole, since holes of one feature may lie in areas with
        // different scales.
        const double r = dia / 2 * in.c.ppiAt(p);
        Style disc;
        disc.fill = col;
        disc.opacity = 0.3;
        sc.push_back(circle(p, pageLen(r), disc, "hole-disc"));
        sc.push_back(circle(p, pageLen(r), line(col, px(d.layer->id == in.activeId ? 2 : 1)), "hole-ring"));
        sc.push_back(dot(p, 1.5, col, "hole-dot"));
      }
    }
  }
}

void partLines(const SceneInput& in, Scene& sc) {
  for (const auto& d : in.layers) {
    // A feature without a traced line adds nothing, which is the case for all but the last pass of
    // a contour.
    for (const auto& f : d.features) {
      if (f.traced && f.traced->size() > 1)
        sc.push_back(path(*f.traced, line(kGuide, px(1), {5, 4}), "part-line"));
    }
  }
}

void layerNumbers(const SceneInput& in, Scene& sc) {
  for (const auto& b : layerBadges(in.layers)) {
    // An unreadable colour falls back to the guide blue here, not to the grey of layerColor.
    const Rgba col = cssColor(b.color).value_or(kGuide);
    Style st = line(kWhite, px(1.5));
    st.fill = col;
    // The disc and its number are two primitives on one anchor, so both need the same pixel shift
    // or the number would leave its disc.
    Prim disc = circle(b.at, px(9), st, "badge");
    disc.dxPx = b.dxPx;
    disc.dyPx = b.dyPx;
    sc.push_back(std::move(disc));
    Prim num = label(b.at, std::to_string(b.number), 11, kWhite, "badge-number", b.dxPx, b.dyPx, true);
    num.centred = true;
    sc.push_back(std::move(num));
  }
}

// The path being drawn, as wide as the cut, over the traced layers and
// their numbers.
void drawPreview(const SceneInput& in, Scene& sc) {
  std::vector<Point> drawn;
  // A stroke in progress takes precedence over the shape that the controller would preview.
  if (in.l.stroke) {
    drawn = *in.l.stroke;
  } else if (const auto shape = in.c.drawPreviewShape()) {
    drawn = geometry::shapePolyline(*shape);
  }
  // This test also guards the reads of drawn.front() and of the active layer below.
  if (drawn.size() < 2 || !in.activeLayer) return;
  const Rgba col = layerColor(*in.activeLayer);
  const double w = cuttingDiameter(*in.activeLayer) * in.c.ppiAt(drawn.front());
  sc.push_back(path(drawn, line(col, pageLen(w), {}, 0.3, true), "draw-band"));
  sc.push_back(path(drawn, line(col, px(1.5), {}, 1, true), "draw-line"));
}

// The modes in which the stock itself is being set up; stock boxes and stock outlines stand back
// while one of them is on.
bool latheStockModes(Mode m) {
  return m == Mode::LatheStock || m == Mode::LatheOutline || m == Mode::LatheDxf;
}

// The lathe setup's centerline when it lies on this page.
const records::Centerline* pageCenterline(const SceneInput& in) {
  // The result points into the setup that SceneInput holds, so it stays valid for the whole build.
  // Null also covers a setup that isn't a lathe and a centerline on another page.
  if (!in.lathe || !in.setup->centerline || in.setup->centerline->page != in.pg) return nullptr;
  return &*in.setup->centerline;
}

// Without a centerline a lathe setup shows each layer's stock box.
void latheStockBoxes(const SceneInput& in, Scene& sc) {
  // A centerline on another page ends this step too, and latheOverlays then draws nothing on this
  // page either.
  if (!in.lathe || in.setup->centerline || !in.s.showStock || latheStockModes(in.mode)) return;
  for (const auto& layer : *in.setup->layers) {
    if (!layer->visible || !layer->lathe || !layer->lathe->stock) continue;
    sc.push_back(rect(layer->lathe->stock->a, layer->lathe->stock->b,
                      line(layerColor(*layer), px(1.5), {8, 5}), "lathe-box"));
  }
}

void centerline(const SceneInput& in, Scene& sc) {
  const auto* cl = pageCenterline(in);
  if (!cl) return;
  // The two stored ends may be slightly out of line. The segment is squared to an axis first, then
  // the line is stretched over the full width or height of the page at that position.
  const auto seg = estimate::axisAlignedSegment(cl->a, cl->b);
  const bool level = estimate::isHorizontalAxis(*cl);
  const std::vector<Point> across = level
                                        ? std::vector<Point>{{0, seg.first.y}, {in.page.width, seg.first.y}}
                                        : std::vector<Point>{{seg.first.x, 0}, {seg.first.x, in.page.height}};
  sc.push_back(path(across, line(kGuide, px(1.25), {14, 4, 3, 4}), "centerline"));
}

// Each visible lathe layer in its frame: stock, passes, face, drill, the
// finish band and the profile.
void latheOverlays(const SceneInput& in, Scene& sc) {
  const auto* cl = pageCenterline(in);
  if (!cl) return;
  const Setup& setup = *in.setup;
  const Mode mode = in.mode;
  const bool stockModes = latheStockModes(mode);
  const bool profileModes =
      mode == Mode::LatheProfile || mode == Mode::LatheOutline || mode == Mode::MillProfile;
  // One scale, taken at the first end of the centerline, serves all layers of the setup, so their
  // lengths and radii can be compared.
  const double ppi = in.c.ppiAt(cl->a);
  for (const auto& layer : *setup.layers) {
    if (!layer->visible || !layer->lathe) continue;
    const auto& op = *layer->lathe;
    const bool strong = layer->id == in.activeId;
    const Rgba col = layerColor(*layer);
    const auto& profile = estimate::profileFor(setup, *layer);
    // Facing and drilling follow no profile, so their frame is worked out without one, and the
    // profile line at the end is left out for them as well.
    const bool noProfile = op.cycle == records::LatheCycle::Face || op.cycle == records::LatheCycle::Drill;
    const auto box = estimate::stockBoxFor(setup, *layer, ppi);
    const auto frame = estimate::latheFrame(*cl, ppi, box, noProfile ? std::vector<Point>{} : profile);
    // A layer for which no frame can be found draws nothing here, and the loop goes on to the
    // next.
    if (!frame) continue;
    // True for the active layer while its profile is being traced; the thread and roughing
    // overlays are held back then.
    const bool tracingThis = strong && mode == Mode::LatheProfile;
    const bool grooveLike =
        op.cycle == records::LatheCycle::Groove || op.cycle == records::LatheCycle::Cutoff;
    // While the active layer's box is being picked again, the old one is hidden and
    // latheBoxPreview shows the new one.
    if (grooveLike && op.stock && !(strong && mode == Mode::LatheStock)) {
      Style st = line(col, px(strong ? 2 : 1));
      st.fill = alpha(col, 0.45);
      sc.push_back(rect(op.stock->a, op.stock->b, st, "lathe-groove-box"));
    }
    const auto zrProfile = toZr(*frame, profile);
    if (op.cycle == records::LatheCycle::Groove && profile.size() >= 2 && mode != Mode::LatheProfile) {
      // The plunges are worked out from the profile in ascending z, whichever way it was traced.
      const auto cut = estimate::grooveProfilePlunges(estimate::ascendingZ(zrProfile), layer->tool.diameter,
                                                      op.inside.value_or(false), {1, 1, 0, 0});
      int i = 0;
      for (const auto& pl : cut.plunges) {
        Style st;
        // Neighbouring plunges alternate between two opacities so that their edges can be told
        // apart.
        st.fill = alpha(col, i++ % 2 == 0 ? 0.34 : 0.2);
        sc.push_back(path(
            toPage(
                *frame,
                {{pl.z, pl.rStart}, {pl.z + pl.w, pl.rStart}, {pl.z + pl.w, pl.rBottom}, {pl.z, pl.rBottom}}),
            st, "lathe-plunge", true));
      }
    }
    // A thread: a dashed band on the material side of its line, read as
    // the pitch marks of the thread.
    if (op.cycle == records::LatheCycle::Thread && profile.size() >= 2 && !tracingThis) {
      // The shift of 4 pixels is half the band's width of 8, so one edge of the band lies on the
      // profile. An inside thread has its material further from the axis, hence the outward side
      // for it.
      sc.push_back(path(latheDisplayOffset(profile, 4 / in.scale, *frame, op.inside.value_or(false)),
                        line(col, px(8), {1.5, 3}, 0.7), "lathe-thread"));
    }
    // Grooves and cut-offs fill their box above, and drilling and finishing show no stock.
    const bool stockCycle =
        !(op.cycle == records::LatheCycle::Drill || grooveLike || isFinishCycle(op.cycle));
    // The layer needs a stock box of its own for this; the one its frame works with is not enough.
    if (frame->stock && box && op.stock && in.s.showStock && !stockModes && stockCycle) {
      Style st = line(col, px(strong ? 1.75 : 1), {8, 5}, 1, true);
      if (op.stockOutline && op.stockOutline->size() >= 2) {
        auto zr = toZr(*frame, *op.stockOutline);
        // The outline gives the outer edge alone. A point on the axis at each end turns it into a
        // closed half section: (0, 2), (5, 2) becomes (0, 0), (0, 2), (5, 2), (5, 0), each as z
        // and radius.
        zr.insert(zr.begin(), ZrPoint{zr.front().z, 0});
        zr.push_back({zr.back().z, 0});
        sc.push_back(path(toPage(*frame, zr), st, "lathe-stock", true));
        if (op.coreOutline && op.coreOutline->size() >= 2)
          sc.push_back(path(*op.coreOutline, st, "lathe-core"));
      } else {
        // Without an outline the stock is a plain bar, drawn as a half section from the axis to
        // its radius.
        const auto& b = *frame->stock;
        sc.push_back(
            path(toPage(*frame, {{0, 0}, {b.len, 0}, {b.len, b.r}, {0, b.r}}), st, "lathe-stock", true));
      }
    }
    const bool rough = op.cycle == records::LatheCycle::OdRough || op.cycle == records::LatheCycle::IdRough;
    if (rough && frame->stock && profile.size() >= 2 && !profileModes && mode != Mode::LatheStock &&
        !tracingThis) {
      const auto side =
          op.cycle == records::LatheCycle::IdRough ? estimate::TurnSide::Id : estimate::TurnSide::Od;
      // Outside roughing is limited by the outline of the setup's stock layer, inside roughing by
      // the outline of the bore. The list stays empty where there is none, and roughingPasses then
      // has just the frame's stock to go by.
      std::vector<ZrPoint> boundary;
      if (side == estimate::TurnSide::Od) {
        if (const auto* sl = estimate::stockLayerOf(setup); sl && sl->lathe && sl->lathe->stockOutline)
          boundary = toZr(*frame, *sl->lathe->stockOutline);
      } else if (const auto* bore = estimate::boreStockOutline(setup, *layer)) {
        boundary = toZr(*frame, *bore);
      }
      const auto passes = estimate::roughingPasses(side, *frame->stock, zrProfile, op.doc, op.finishAllowance,
                                                   op.undercuts.value_or(false), boundary);
      int i = 0;
      // The filled box runs from the radius where the pass starts to the one it cuts down to, and
      // the solid line marks that second radius. Alternate opacities keep neighbouring passes
      // apart.
      for (const auto& pass : passes) {
        const double z0 = pass.z0;
        Style st;
        st.fill = alpha(col, i++ % 2 == 0 ? 0.24 : 0.14);
        sc.push_back(
            path(toPage(*frame,
                        {{z0, pass.top}, {z0 + pass.len, pass.top}, {z0 + pass.len, pass.r}, {z0, pass.r}}),
                 st, "lathe-pass", true));
        sc.push_back(path(toPage(*frame, {{z0, pass.r}, {z0 + pass.len, pass.r}}), line(col, px(1)),
                          "lathe-pass-line"));
      }
    }
    // A line at the face's z from the outer radius to the inner one. With an outer radius of zero
    // or less there is nothing to face and no line is drawn.
    if (op.cycle == records::LatheCycle::Face && frame->stock) {
      const auto fe = estimate::faceExtent(setup, *frame, op.faceAt);
      if (fe.r > 0)
        sc.push_back(path(toPage(*frame, {{fe.z, fe.r}, {fe.z, fe.inner}}), line(col, px(strong ? 4 : 2.5)),
                          "lathe-face"));
    }
    if (op.cycle == records::LatheCycle::Drill && layer->holeDepth > 0) {
      // A half section again: the drill's radius is measured from the axis, and the depth runs
      // from z = 0.
      const double r = layer->tool.diameter / 2;
      Style st = line(col, px(1));
      st.fill = alpha(col, 0.3);
      sc.push_back(path(toPage(*frame, {{0, 0}, {layer->holeDepth, 0}, {layer->holeDepth, r}, {0, r}}), st,
                        "lathe-drill", true));
    }
    // Chooses the path for the finish band. A groove uses its profile. A finishing cycle does too,
    // and so does roughing that ends with a contour pass, which counts as on unless it is switched
    // off. Without undercuts these last two follow the monotone envelope of the profile, built
    // from points in ascending z on the side being turned.
    if (mode != Mode::LatheProfile && profile.size() >= 2) {
      std::vector<Point> finish;
      if (op.cycle == records::LatheCycle::Groove) {
        finish = profile;
      } else if (isFinishCycle(op.cycle) || (rough && frame->stock && op.contourPass.value_or(true))) {
        finish =
            op.undercuts.value_or(false)
                ? profile
                : toPage(*frame, estimate::monotoneEnvelope(
                                     estimate::ascendingZ(zrProfile),
                                     isIdCycle(op.cycle) ? estimate::TurnSide::Id : estimate::TurnSide::Od));
      }
      if (finish.size() >= 2) {
        // The band lies on the side the tool comes from: away from the axis for outside work,
        // towards it for a bore or an inside groove.
        const bool outward =
            op.cycle == records::LatheCycle::Groove ? !op.inside.value_or(false) : !isIdCycle(op.cycle);
        // Half of the band's width in either case, 5 of 10 or 3.5 of 7 pixels, so the band touches
        // the path without covering its other side.
        const double d = (strong ? 5 : 3.5) / in.scale;
        sc.push_back(path(latheDisplayOffset(finish, d, *frame, outward),
                          line(col, px(strong ? 10 : 7), {}, 0.3, true), "lathe-finish"));
      }
      if (!noProfile)
        sc.push_back(path(profile, line(col, px(strong ? 2.5 : 1.5), {}, 1, true), "lathe-profile"));
    }
  }
}

void centerlinePreview(const SceneInput& in, Scene& sc) {
  const auto& l = in.l;
  if (!in.lathe || in.mode != Mode::LatheCenter || l.clicks.size() != 1 || !l.pointer) return;
  // Squared by the same function as the finished centerline, so the preview shows the line that
  // the second click would give, not the slanted one between the points.
  const auto seg = estimate::axisAlignedSegment(l.clicks[0], *l.pointer);
  sc.push_back(path({seg.first, seg.second}, line(kGuide, px(1.5)), "centerline-preview"));
}

// The box's corners are taken as clicked, so the preview is not snapped.
void latheBoxPreview(const SceneInput& in, Scene& sc) {
  const auto& l = in.l;
  if (!in.lathe || in.mode != Mode::LatheStock || l.clicks.size() != 1 || !l.pointer || !in.activeLayer)
    return;
  sc.push_back(
      rect(l.clicks[0], *l.pointer, line(layerColor(*in.activeLayer), px(1.5), {8, 5}), "box-preview"));
}

// Where the cutter's centre would run beside the chain, as wide as the tool:
// offset to the cutter's side for a contour, on the line without a mill op.
void contourPreview(const SceneInput& in, Scene& sc) {
  const auto& chain = in.c.tracer().chain();
  const auto& layer = in.activeLayer;
  if (in.mode != Mode::MillProfile || chain.size() < 2 || !layer || layer->isLathe() ||
      store::isHoleLayer(*layer))
    return;
  const auto op = estimate::effectiveMillOp(*layer);
  // A pocket, a perimeter cut or a cut along the path shows no band here while it is traced.
  if (op && estimate::millCutOf(*op) != records::MillCut::Contour) return;
  const double ppi = in.c.ppiAt(chain.front());
  const double tool = layer->tool.diameter;
  // The cutter's centre runs half a tool plus the stock to leave away from the line: a 0.5 inch
  // tool leaving 0.01 gives 0.26 inch, or 18.72 units at 72 per inch. The lower limit of zero
  // keeps a large negative allowance from moving the path to the other side. The chain is treated
  // as open, since it is still being traced.
  const auto band =
      op ? estimate::offsetPath(chain, false, std::max(0.0, tool / 2 + estimate::stockToLeaveOf(*op)) * ppi,
                                op->flip.value_or(false))
         : chain;
  if (band.size() >= 2 && ppi > 0)
    sc.push_back(path(band, line(in.activeColor, pageLen(tool * ppi), {}, 0.3, true), "contour-preview"));
}

// The traced chain, its start, a pending arc's end, and where the next
// click or Follow would take it.
void traceChain(const SceneInput& in, Scene& sc) {
  if (!profileMode(in.mode)) return;
  const auto& chain = in.c.tracer().chain();
  const Style traced = line(in.activeColor, px(2), {}, 1, true);
  // A chain of one point shows just its start dot.
  if (chain.size() >= 2) sc.push_back(path(chain, traced, "trace-chain"));
  if (!chain.empty()) sc.push_back(dot(chain.front(), 5, kOrange, "trace-start"));
  if (const auto end = in.c.tracer().arcEnd()) sc.push_back(dot(*end, 4, kGuide, "click"));
  const auto& pre = in.l.tracePreview;
  if (pre.size() >= 2) sc.push_back(path(pre, traced, "trace-preview"));
}

void followStretch(const SceneInput& in, Scene& sc) {
  const auto& pre = in.l.tracePreview;
  if (!profileMode(in.mode) || pre.size() < 2 || !in.l.traceFollows) return;
  // Covers the thin preview that traceChain has just added with a wide orange band, to show that
  // the stretch would be taken by Follow.
  sc.push_back(path(pre, line(kOrange, px(5), {}, 0.55, true), "trace-preview"));
  // A closing stretch ends back on the chain's start, so the ring marks
  // the start then.
  sc.push_back(circle(pre.back(), px(5), line(kOrange, px(2)), "follow-ring"));
}

void cutterSide(const SceneInput& in, Scene& sc) {
  const auto& side = in.l.traceCutterInside;
  // The pair holds whether the cutter is inside and the point that the label hangs from.
  if (!profileMode(in.mode) || !side) return;
  sc.push_back(label(side->second, side->first ? "Cutter inside" : "Cutter outside", 13, kCutterSide,
                     "cutter-label", 10, -22, true));
}

// The print circle a circle-scale click would take.
void circleScaleRing(const SceneInput& in, Scene& sc) {
  // Centred 3 pixels outside the printed circle and 3 pixels wide, the ring covers from 1.5 to 4.5
  // pixels beyond it, so the print stays visible.
  if (const auto circ = in.c.circleUnderPointer())
    sc.push_back(
        circle(circ->c, pageLen(circ->r + 3 / in.scale), line(kOrange, px(3), {}, 0.8), "circle-ring"));
}

// The print circles a hole click would take.
void holePicks(const SceneInput& in, Scene& sc) {
  if (!in.holePicks) return;
  for (const auto& centre : in.holePicks->centers)
    sc.push_back(
        circle(centre, pageLen(in.holePicks->r + 3 / in.scale), line(kOrange, px(3), {}, 0.8), "hole-pick"));
}

// The traced point lined up with earlier points: the aligned point itself,
// when a guide leads to it.
const Aligned* profileAlignment(const SceneInput& in) {
  // Shared by profileGuides and profileAlignedRing, so the guides and the ring appear and vanish
  // together. The pointer reaches into the controller's state and is good for this build.
  const auto& a = in.l.traceAligned;
  return profileMode(in.mode) && a && (a->byX || a->byY) ? &*a : nullptr;
}

void profileGuides(const SceneInput& in, Scene& sc) {
  const auto* a = profileAlignment(in);
  if (!a) return;
  // Either alignment may be unset, so one guide or two are drawn.
  for (const auto& from : {a->byX, a->byY}) {
    if (from) sc.push_back(path({*from, a->p}, line(kGuide, px(1.25), {2, 4}), "align-guide"));
  }
}

// Guides only where the click would put the hole: not over a print circle.
void holeGuides(const SceneInput& in, Scene& sc) {
  const auto a = in.c.holeAligned();
  if (!a || in.holePicks || !(a->byX || a->byY)) return;
  for (const auto& from : {a->byX, a->byY}) {
    if (from) sc.push_back(path({*from, a->p}, line(kGuide, px(1.5), {7, 4}), "hole-guide"));
  }
  sc.push_back(circle(a->p, px(4), line(kGuide, px(1.5)), "hole-guide-ring"));
}

void profileAlignedRing(const SceneInput& in, Scene& sc) {
  if (const auto* a = profileAlignment(in))
    sc.push_back(circle(a->p, px(3.5), line(kGuide, px(1.25)), "align-ring"));
}

void detailViews(const SceneInput& in, Scene& sc) {
  for (const auto& v : *in.s.views) {
    if (v.page != in.pg) continue;
    // The caption takes 72 page units as one inch on paper: a view with 36 units to the real inch
    // is drawn at half size, and 72 / 36 gives a scale of 1 : 2.
    sc.push_back(rect({v.x0, v.y0}, {v.x1, v.y1}, line(kGuide, px(1), {3, 3}), "view"));
    sc.push_back(label({v.x0, v.y0}, "View scale 1 : " + base::fixedText(72 / v.ppi, 3), 11, kGuide,
                       "view-label", 4, 4 + 11));
  }
}

void viewBoxPreview(const SceneInput& in, Scene& sc) {
  const auto& l = in.l;
  if (in.mode != Mode::CalView || l.clicks.empty()) return;
  // Until the second click the pointer stands for the opposite corner, and without a pointer the
  // box shrinks to the first click. After it the box stays fixed, whatever the pointer does.
  const Point second = l.clicks.size() >= 2 ? l.clicks[1] : l.pointer.value_or(l.clicks[0]);
  sc.push_back(rect(l.clicks[0], second, line(kGuide, px(1.5), {4, 3}), "view-preview"));
}

// The view's known dimension from its first end to the squared pointer.
void viewDimensionLine(const SceneInput& in, Scene& sc) {
  // The first two clicks are the corners of the view's box and the third is the first end of its
  // dimension, so exactly three means that the second end is awaited.
  if (in.mode != Mode::CalView || in.l.clicks.size() != 3) return;
  if (const auto ptr = in.c.toolPointer())
    sc.push_back(path({in.l.clicks[2], *ptr}, line(kGuide, px(1.5)), "line"));
}

void scaleSuggestion(const SceneInput& in, Scene& sc) {
  const auto dim = in.c.scaleSuggestion();
  if (!dim) return;
  sc.push_back(path({dim->a, dim->b}, line(kOrange, px(7), {}, 0.35), "suggestion-line"));
  // The ticks stand across the dimension's longer direction, and one at exactly 45 degrees counts
  // as level. Each reaches 14 pixels to both sides of its end.
  const bool level = std::abs(dim->b.x - dim->a.x) >= std::abs(dim->b.y - dim->a.y);
  const double t = 14 / in.scale;
  for (Point e : {dim->a, dim->b}) {
    const std::vector<Point> tick = level ? std::vector<Point>{{e.x, e.y - t}, {e.x, e.y + t}}
                                          : std::vector<Point>{{e.x - t, e.y}, {e.x + t, e.y}};
    sc.push_back(path(tick, line(kOrange, px(4)), "suggestion-tick"));
  }
  const double g = 5 / in.scale;
  sc.push_back(rect({dim->box.x0 - g, dim->box.y0 - g}, {dim->box.x1 + g, dim->box.y1 + g},
                    line(kOrange, px(2.5)), "suggestion-box", 3));
}

void centerlineSuggestion(const SceneInput& in, Scene& sc) {
  if (const auto guess = in.c.centerlineSuggestion())
    sc.push_back(path({guess->a, guess->b}, line(kOrange, px(5), {16, 8}), "centerline-suggestion"));
}

void scaleReference(const SceneInput& in, Scene& sc) {
  // The test that the page is calibrated has to come before the lookup with at(), which expects an
  // entry for this page.
  if ((in.mode != Mode::Calibrate && in.mode != Mode::Measure) || !in.c.pageCalibrated()) return;
  const auto& cal = in.s.calibrations->at(in.pg);
  sc.push_back(path({cal.a, cal.b}, line(kGuide, px(1.5), {6, 4}), "scale-reference"));
  const auto& unit = model::unitOf(model::QuantityKind::Length, in.s.units);
  sc.push_back(label(geometry::midpoint(cal.a, cal.b),
                     "Scale reference " + model::formatIn(cal.trueInches, unit, readoutDecimals(in.s.units)) +
                         " " + std::string(unit.label),
                     12, kGuide, "scale-reference-label", 6, 6 + 12));
}

// Only while the pointer is on the page: off it there is nothing to line
// a click up with.
void sightLines(const SceneInput& in, Scene& sc) {
  const auto& ptr = in.l.pointer;
  const bool pointerOnPage =
      ptr && ptr->x >= 0 && ptr->y >= 0 && ptr->x <= in.page.width && ptr->y <= in.page.height;
  if (!in.s.sightLines || !pointerOnPage || in.c.sceneDraggable()) return;
  if (const auto sp = in.c.sightPoint()) {
    // Far more than a page in each direction, so the lines run right across the page wherever the
    // point is.
    const double far = 100000;
    const Style st = line(kGuide, px(1), {8, 3, 2, 3}, 0.85);
    sc.push_back(path({{sp->x - far, sp->y}, {sp->x + far, sp->y}}, st, "sight"));
    sc.push_back(path({{sp->x, sp->y - far}, {sp->x, sp->y + far}}, st, "sight"));
  }
}

void firstClickLine(const SceneInput& in, Scene& sc) {
  // One end is down and the second is awaited; a line joins the first to where the tool would
  // place the next.
  if ((in.mode != Mode::Calibrate && in.mode != Mode::Measure) || in.l.clicks.size() != 1) return;
  if (const auto ptr = in.c.toolPointer())
    sc.push_back(path({in.l.clicks[0], *ptr}, line(kGuide, px(1.5)), "line"));
}

void clicks(const SceneInput& in, Scene& sc) {
  for (const auto& p : in.l.clicks) sc.push_back(dot(p, 4, kGuide, "click"));
}

void measurePair(const SceneInput& in, Scene& sc) {
  if (!in.l.measurePair) return;
  const auto& [a, b] = *in.l.measurePair;
  sc.push_back(path({a, b}, line(kGuide, px(2)), "measure"));
  sc.push_back(dot(a, 4, kGuide, "measure-dot"));
  sc.push_back(dot(b, 4, kGuide, "measure-dot"));
}

// Two primitives share one item name. A style has a single opacity, so the ring needs one of its
// own to stay solid over the faint disc.
void toolDisc(const SceneInput& in, Scene& sc, const CanvasController::ToolCircle& t, const char* item) {
  Style disc;
  disc.fill = in.activeColor;
  disc.opacity = 0.25;
  sc.push_back(circle(t.at, pageLen(t.r), disc, item));
  sc.push_back(circle(t.at, pageLen(t.r), line(in.activeColor, px(1.5)), item));
}

// The tool's circle where it would cut.
void toolCircle(const SceneInput& in, Scene& sc) {
  if (const auto t = in.c.profileToolCircle()) toolDisc(in, sc, *t, "tool-circle");
}

void drawingCursor(const SceneInput& in, Scene& sc) {
  const auto t = in.c.drawingCursor();
  if (!t || !in.l.pointer) return;
  toolDisc(in, sc, *t, "cursor");
  const double d = 5 / in.scale;
  // The disc sits where the tool would go, which may differ from the pointer; the small cross
  // marks the pointer itself.
  const Point p = *in.l.pointer;
  sc.push_back(path({{p.x - d, p.y}, {p.x + d, p.y}}, line(in.activeColor, px(1)), "cursor"));
  sc.push_back(path({{p.x, p.y - d}, {p.x, p.y + d}}, line(in.activeColor, px(1)), "cursor"));
}

using SceneStep = void (*)(const SceneInput&, Scene&);

// The drawing order: a later step covers an earlier one.
constexpr SceneStep kSceneSteps[] = {
    pageShadow,
    pageBitmap,
    textBand,
    pickableText,
    stockShapes,
    selectedStockShape,
    stockDimensionPicks,
    layerBands,
    layerLines,
    holeLayers,
    partLines,
    layerNumbers,
    drawPreview,
    latheStockBoxes,
    centerline,
    latheOverlays,
    centerlinePreview,
    latheBoxPreview,
    contourPreview,
    traceChain,
    followStretch,
    cutterSide,
    circleScaleRing,
    holePicks,
    profileGuides,
    holeGuides,
    profileAlignedRing,
    detailViews,
    viewBoxPreview,
    viewDimensionLine,
    scaleSuggestion,
    centerlineSuggestion,
    scaleReference,
    sightLines,
    firstClickLine,
    clicks,
    measurePair,
    toolCircle,
    drawingCursor,
};

// What follows the pointer or the gesture in progress.
void markLive(Scene& sc) {
  // The match is by exact item name, so a step that adds a new kind of primitive following the
  // pointer needs its name here. Steps that share a name share the flag: the pending arc end in
  // traceChain is a "click", and "line" serves both viewDimensionLine and firstClickLine.
  static const std::string_view kLive[] = {"band-text",
                                           "band",
                                           "stock-preview",
                                           "pick",
                                           "pick-line",
                                           "circle-ring",
                                           "view-preview",
                                           "line",
                                           "sight",
                                           "click",
                                           "measure",
                                           "measure-dot",
                                           "centerline-preview",
                                           "box-preview",
                                           "contour-preview",
                                           "trace-preview",
                                           "follow-ring",
                                           "cutter-label",
                                           "align-guide",
                                           "align-ring",
                                           "hole-pick",
                                           "hole-guide",
                                           "hole-guide-ring",
                                           "draw-band",
                                           "draw-line",
                                           "tool-circle",
                                           "cursor"};
  for (auto& p : sc) p.live = std::find(std::begin(kLive), std::end(kLive), p.item) != std::end(kLive);
}

}  // namespace

Scene SceneBuilder::build(const CanvasController& c, double viewScale) {
  Scene sc;
  const auto* page = c.page();
  // Without a page the scene is empty, and the cached layer list is left as it was.
  if (!page) return sc;
  const store::State& s = c.store();
  // Holds each value of the store that layerDisplayList reads, so an equal key means that the
  // cached list still stands. If that function comes to read anything more, it has to be added
  // here, or the canvas would go on showing old layers. The mode, the pointer and the active layer
  // are not part of it, so changing them doesn't rebuild the list.
  const Key key{s.setups, s.sketch, s.calibrations, s.views, s.activeSetupId, s.page};
  if (key_ != key) {
    key_ = key;
    layers_ = layerDisplayList(s, s.page);
  }
  // The layer list is passed by reference, so the cache must be up to date before this point and
  // left alone until the steps have run.
  SceneInput in{.c = c, .s = s, .l = c.local(), .page = *page, .layers = layers_};
  // A viewScale above zero replaces the controller's own scale, so that sizes meant in pixels come
  // out right for the view being drawn.
  in.scale = viewScale > 0 ? viewScale : c.transform().scale;
  in.pg = s.page;
  in.mode = s.mode;
  in.setup = store::activeSetup(s);
  in.activeLayer = store::activeLayer(s);
  in.activeId = in.activeLayer ? in.activeLayer->id : std::string();
  in.activeColor = in.activeLayer ? layerColor(*in.activeLayer) : kOrange;
  in.lathe = in.setup && in.setup->machine.type == records::MachineType::Lathe;
  in.pagePpi = c.ppiAt(std::nullopt);
  in.shapes = c.visibleShapes();
  // The selection is looked up among the visible shapes, so a selected shape that is hidden or not
  // in this list gets no handles, label or emphasis.
  for (const auto& sh : in.shapes) {
    if (sh->id == s.selectedSketchId) {
      in.selected = sh.get();
      in.selectedGroup = sh->group;
    }
  }
  in.holePicks = c.holeCirclesUnderPointer();
  // Marking comes after the last step because it has to go over the whole list.
  for (const SceneStep step : kSceneSteps) step(in, sc);
  markLive(sc);
  return sc;
}

}  // namespace quorrel::canvas
