#pragma once
// The print view's own state: nothing here is stored in the project or
// undoable. The controller owns it; the widget and the scene read it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/canvas/core/draw_shapes.h"
#include "app/canvas/core/form_length.h"
#include "app/canvas/core/typed_size.h"
#include "app/geometry/sketch_geometry.h"
#include "app/print/text_item.h"
#include "app/records/print_line.h"
#include "app/records/records_geometry.h"

namespace quorrel::canvas {

using records::Point;
using records::SketchShape;

// What the canvas reads of a rendered page: its size in page units, its
// text runs and its print lines. The bitmap stays with the widget.
struct CanvasPage {
  double width = 0;
  double height = 0;
  std::vector<print::TextItem> text;
  std::vector<geometry::PrintLine> lines;
};

enum class Button { Left, Middle, Right };

struct Mods {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;  // Ctrl, or Cmd on a Mac
};

// Where the keyboard focus is when a key arrives: in a text-like field
// (keys belong to it), on some other control, or nowhere in particular. A
// focused control's own Space and Enter (a button's, a list's) never reach
// the canvas: the window keeps them for it.
enum class FocusKind { None, Editable, Control };

enum class Key { Space, Shift, Escape, Enter, Backspace, Delete, Char };

struct KeyEvent {
  Key key = Key::Char;
  char ch = 0;  // for Key::Char: the key's character, upper case for letters
  Mods mods;
  bool release = false;
};

struct TextBand {
  Point from;
  Point to;
};

// The open text menu: its top-left corner in view pixels and the text.
struct TextMenu {
  double x = 0;
  double y = 0;
  std::string text;
};

// The points waiting in the scale dialog.
struct ScaleDialogState {
  Point a;
  Point b;
  std::optional<int> circleCount;  // none for two clicked points
  std::optional<std::pair<Point, Point>> viewBox;
  bool isShort = false;
  // The text Enter was last pressed on and refused.
  std::optional<std::string> refusedText;
  // The true length typed.
  FormLength value;
};

struct StockPick {
  Point point;
  std::optional<std::string> entityId;
};

struct StockRequest {
  enum class Kind { Dist, Size };
  Kind kind = Kind::Dist;
  std::string entityId;
  Point p1;
  Point p2;
  // The distance's axis, and the dialog's fields: the distance, or the
  // shape's sizes in their order.
  geometry::Axis axis = geometry::Axis::H;
  std::vector<FormLength> fields;
  // Why the store refused what was applied last, until a field changes.
  std::string refused;
};

struct MoveDrag {
  Point start;
  std::vector<SketchShape> shapes;  // as they were when the drag began
};

// The stock size form: the box it sizes, where it opens (view pixels) and
// whether closing it ends the tool (after the page's first box).
struct StockSizeFormState {
  std::string shapeId;
  double x = 0;
  double y = 0;
  bool firstBox = false;
  FormLength length;  // left to right
  FormLength width;   // up and down
  // Why the store refused what was applied last, until a field changes.
  std::string refused;
};

// The bar stock form of a lathe setup: where it opens (view pixels), and
// the bar's diameter and length.
struct BarFormState {
  Point at;
  FormLength diameter;
  FormLength length;
  // Why the store refused what was applied last, until a field changes.
  std::string refused;
};

struct Message {
  std::string text;
  std::int64_t setAtMs = 0;
};

struct PanDrag {
  Point last;  // view pixels
  Button button = Button::Middle;
};

// The depth question for a layer: where it opens (view pixels) and whether
// the last typed value was refused.
struct DepthFormState {
  std::string layerId;
  double x = 0;
  double y = 0;
  bool refused = false;
  FormLength depth;
};

struct CanvasState {
  std::optional<Point> pointer;
  std::optional<Point> lastPointer;
  std::vector<Point> clicks;
  std::optional<std::pair<Point, Point>> measurePair;
  std::optional<ScaleDialogState> scaleDialog;
  bool spaceHeld = false;
  bool shiftHeld = false;
  bool altAtMove = false;
  std::vector<StockPick> stockPicks;
  std::optional<StockRequest> stockRequest;
  std::optional<MoveDrag> moveDrag;
  std::optional<TextBand> textBand;
  std::optional<TextMenu> textMenu;
  std::optional<Message> message;
  std::optional<int> declinedScalePage;
  std::optional<int> declinedCenterlinePage;
  bool circleScaleMode = false;
  std::optional<StockSizeFormState> stockSizeForm;
  std::optional<BarFormState> barForm;
  std::optional<PanDrag> panDrag;
  std::optional<DepthFormState> depthForm;
  bool allThisSize = true;
  // The stretch a tracing click at the pointer would add, from the chain's
  // last point; worked out once per pointer move.
  std::vector<Point> tracePreview;
  // A freehand stroke while the button is down, unsnapped.
  std::optional<std::vector<Point>> stroke;  // a hole click takes every print hole of its size
  // The preview is the stretch Follow would take.
  bool traceFollows = false;
  // When the Follow preview closes a contour loop: whether the cutter would
  // run inside it, and the loop's first point, where the label goes.
  std::optional<std::pair<bool, Point>> traceCutterInside;
  // The pointer lined up with earlier corners, and what it lined up with.
  std::optional<Aligned> traceAligned;
  // A size typed for the current target, and why the last one was refused;
  // both belong to `typedFor` and go when it changes.
  FormLength typed;
  std::optional<std::string> typedProblem;
  // The size refused, in inches: its reason is told again in the units shown.
  std::optional<double> typedRefused;
  std::optional<TypedSizeTarget> typedFor;
};

}  // namespace quorrel::canvas
