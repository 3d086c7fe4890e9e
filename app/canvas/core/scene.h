#pragma once
// What the canvas draws over the page, as plain primitives in page units:
// the display lists of the active setup's layers, the stock sketch, lathe
// overlays, scale marks, suggestions and the current tool's guides. The
// widget only paints these through the view transform.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/canvas/core/canvas_controller.h"
#include "app/records/records.h"

namespace quorrel::canvas {

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// "#rrggbb" or "#rrggbbaa" (alpha last, as the colours are written).
std::optional<Rgba> cssColor(std::string_view text);

// A size either in screen pixels (the same at every zoom) or in page units
// (a true width that grows with the zoom).
struct Len {
  double v = 0;
  bool px = true;
  double page(double scale) const { return px ? v / scale : v; }
  friend bool operator==(const Len&, const Len&) = default;
};
inline Len px(double v) { return {v, true}; }
inline Len pageLen(double v) { return {v, false}; }

struct Style {
  std::optional<Rgba> stroke;
  Len width = px(1);
  std::vector<double> dashPx;  // on, off, ... in screen pixels
  std::optional<Rgba> fill;
  double opacity = 1;
  bool round = false;
  bool evenOdd = false;
  friend bool operator==(const Style&, const Style&) = default;
};

struct Prim {
  enum class Kind { Path, Circle, Label, Image, Rect };
  Kind kind = Kind::Path;
  // Path: polylines, each closed when `closed`; filled together.
  std::vector<std::vector<Point>> paths;
  bool closed = false;
  // Circle: centre and radius. Rect: the box from c to c2, corners `cornerPx`.
  Point c;
  Point c2;
  Len r;
  double cornerPx = 0;
  Style style;
  // Label: text at a page anchor moved by dx, dy screen pixels.
  std::string text;
  double dxPx = 0;
  double dyPx = 0;
  double sizePx = 12;
  bool bold = false;
  bool centred = false;
  // What the primitive shows ("stock", "layer-fill", "badge", ...), so
  // the scene can be read without pixels.
  std::string item;
  // Follows the pointer or the gesture in progress (guides, previews):
  // redrawn on every frame, over the rest.
  bool live = false;
  friend bool operator==(const Prim&, const Prim&) = default;
};

using Scene = std::vector<Prim>;

// One feature as a layer draws it: the path, and the part line it was
// traced from when it carries one.
struct DrawnFeature {
  std::string id;
  std::vector<Point> points;
  std::optional<std::vector<Point>> traced;
};

struct LayerDisplay {
  records::Ref<records::Layer> layer;
  int number = 0;
  bool hole = false;
  std::vector<DrawnFeature> features;
  std::vector<std::vector<Point>> fill;  // closed outlines, filled even-odd
};

// The active setup's visible layers as drawn on the page, in layer order.
std::vector<LayerDisplay> layerDisplayList(const store::State& s, int page);

// Where each drawn layer's number badge sits, in page units with a pixel
// offset: hole layers move 20 px right per earlier hole layer with a badge.
struct Badge {
  int number = 0;
  Point at;
  double dxPx = 0;
  double dyPx = 0;
  std::string color;
};
std::vector<Badge> layerBadges(const std::vector<LayerDisplay>& list);

// Builds scenes; keeps the layer display lists while the project is unchanged.
class SceneBuilder {
 public:
  // `scale` is the view scale the scene is drawn at (the capture draws at
  // its own); 0 takes the controller's.
  Scene build(const CanvasController& c, double scale = 0);

 private:
  struct Key {
    records::Ref<records::SetupList> setups;
    records::Ref<records::SketchList> sketch;
    records::Ref<records::CalibrationMap> calibrations;
    records::Ref<records::ViewList> views;
    std::string activeSetupId;
    int page = 0;
    bool operator==(const Key&) const = default;
  };
  std::optional<Key> key_;
  std::vector<LayerDisplay> layers_;
};

}  // namespace quorrel::canvas
