#pragma once
// The print view's behaviour without pixels: pointer, wheel and key events in
// view pixels go in; store actions, the view's own state and calls on a small
// UI interface come out. One controller serves every canvas mode: a mode's
// clicks, keys and texts are branches of its dispatcher, so a new tool adds
// branches here rather than a dispatcher of its own. The dispatch lives in
// canvas_controller.cpp; each tool family's handlers and texts live in
// canvas_controller_<family>.cpp.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/canvas/core/bar_form.h"
#include "app/canvas/core/canvas_state.h"
#include "app/canvas/core/profile_tracer.h"
#include "app/canvas/core/typed_size.h"
#include "app/canvas/core/view_transform.h"
#include "app/geometry/print_net.h"
#include "app/geometry/sketch_geometry.h"
#include "app/print/print_facts.h"
#include "app/store/store.h"

namespace quorrel::canvas {

using store::Mode;
using store::ProjectStore;
using store::State;

// What the controller asks of the widget around it.
class CanvasUi {
 public:
  virtual ~CanvasUi() = default;
  // The view's state changed: repaint and bring the child boxes up to date.
  virtual void changed() = 0;
  // Plain text for the system clipboard; a refusal is ignored.
  virtual void copyText(const std::string& text) = 0;
};

enum class CursorKind { Text, Grab, Grabbing, None, Move, Cross };

inline constexpr std::int64_t kMessageMs = 7000;

// The modes that trace a chain of lines and arcs over the print.
bool isTraceMode(Mode m);

class CanvasController {
 public:
  using Clock = std::function<std::int64_t()>;
  CanvasController(ProjectStore& store, CanvasUi& ui, Clock clockMs);
  ~CanvasController();
  CanvasController(const CanvasController&) = delete;
  CanvasController& operator=(const CanvasController&) = delete;

  // --- page and view -----------------------------------------------------------
  // A new rendered page (or none): fitted, and every gesture on the old one
  // dropped.
  void setPage(std::shared_ptr<const CanvasPage> page);
  const CanvasPage* page() const { return page_.get(); }
  // The view's size; a change does not refit, except the first real size
  // when a page came before it.
  void resize(ViewSize size);
  ViewSize viewSize() const { return view_; }
  const ViewTransform& transform() const { return t_; }
  void setTransform(const ViewTransform& t);
  void fitPage();

  // --- events (view pixels) --------------------------------------------------------
  void press(Point at, Button button, Mods mods);
  void move(Point at, Mods mods);
  void release(Point at, Button button, Mods mods);
  // The pointer left the view (also a move outside it during a drag).
  void leave();
  // Wheel notches: above 0 when turned away from the user (zoom in).
  void wheel(Point at, double notches);
  // True when the key was taken (its default behaviour should not run).
  bool key(const KeyEvent& e, FocusKind focus);
  // The window lost the keyboard: keys held are let go.
  void keysLost();

  // --- the length fields of the forms over the print -------------------------------
  // Each keeps its length beside its text: a units switch while its form is
  // open shows the same length in the new unit, and the form applies it.
  enum class LengthForm { Scale, StockSize, Dimension, Bar, Depth, TypedSize };
  // What the file reader keeps of the length a form sets: a scale's true
  // length, a stock shape's size or distance and a typed size are lengths
  // on the part; a depth and a bar's size, a depth or a cut.
  static const base::NumberRange& lengthRange(LengthForm form);
  // Field `field` of an open form (in the form's order); null while closed.
  const FormLength* formLength(LengthForm form, std::size_t field = 0) const;
  // The user typed `text` there, in the display units.
  void editFormLength(LengthForm form, std::size_t field, std::string text);
  // Why the open form cannot apply what is typed, to show beside it: a
  // number of its past the range, or a change the store refused (a size
  // too big to draw on the page); empty when nothing is refused.
  std::string formRefusal(LengthForm form) const;

  // --- the scale dialog ----------------------------------------------------------
  // Confirms the typed true length; false when it is no length above 0.
  bool confirmScale();
  void cancelScale();
  void setCircleScaleMode(bool on);
  bool scaleMethodGroupShown() const;

  // --- suggestions read off the print --------------------------------------------
  // The dimension the scale suggestion offers, when it is shown.
  std::optional<print::PrintDimension> scaleSuggestion() const;
  bool unitsMismatch() const;
  void acceptScaleSuggestion();
  void declineScaleSuggestion();
  std::optional<print::CenterlineGuess> centerlineSuggestion() const;
  void acceptCenterlineSuggestion();
  void declineCenterlineSuggestion();

  // --- text menu -----------------------------------------------------------------
  void addMenuTextToNotes();
  void copyMenuText();
  void closeTextMenu();

  // --- stock forms -----------------------------------------------------------------
  // The box the size form sizes, while it may show.
  const SketchShape* stockSizeShape() const;
  // The box's drawn size in display units.
  std::optional<std::pair<double, double>> stockSizeDrawn() const;
  // Sizes the box to its length and width fields; false when either is not
  // a number above 0.
  bool confirmStockSize();
  void skipStockSize();
  // The shape the dimension dialog is for, while it may show.
  const SketchShape* stockRequestShape() const;
  double stockRequestScale() const;
  // The distance is measured along another axis: its field shows the
  // distance along it.
  void setRequestAxis(geometry::Axis axis);
  // The distance field (0 allowed) along the request's axis; false when
  // it is no number.
  bool applyStockDistance(bool otherSide);
  // The size fields; false when any is not above 0.
  bool applyStockSize();
  void cancelStockRequest();
  // The bar stock form while it shows.
  const BarFormState* barForm() const;
  // Sizes the bar to the form's diameter and length; false unless both are
  // above 0.
  bool confirmBarStock();
  void skipBarStock();

  // --- tracing, drawing and the depth question ------------------------------------
  const ProfileTracer& tracer() const { return tracer_; }
  void switchSubTool(SubTool sub);
  void setCutterSide(CutterSide side);
  void undoLastRun();
  // Enter, a right-click or "Finish": ends the chain; in a mill profile with
  // no chain it means done, and asks the depth.
  void finishTrace();
  // "Done picking": the depth question when the layer still needs one, else
  // the mode becomes pan.
  void doneTracing();
  void setAllThisSize(bool on);
  // The depth question's layer while it shows (derived from the store, so an
  // undo that removes the layer or sets its depth hides it).
  const records::Layer* depthFormLayer() const;
  std::string depthFormTitle() const;
  // The typed depth; false (and the form stays) unless above 0.
  bool confirmDepth();
  void cancelDepth();
  void clearDepthRefusal();

  // --- typed size ------------------------------------------------------------------
  // What a typed size would be for now: an arc's radius or a circle's
  // diameter while one is being drawn on a calibrated page.
  std::optional<TypedSizeTarget> typedSizeTarget() const;
  // Enter: the typed number, else the common size at the pointer. The point
  // it stands for is clicked exactly; a refusal becomes the problem shown.
  void applyTypedSize();
  // The point the typed text stands for, while it gives one.
  std::optional<Point> typedPoint() const;
  std::optional<PointerReadout> pointerReadout() const;

  // --- drawing guides --------------------------------------------------------------
  // A circle of true size at a page point (radius in page units).
  struct ToolCircle {
    Point at;
    double r = 0;
  };
  // The pointer as previews take it: the typed point while there is one.
  std::optional<Point> previewPointer() const;
  // The path shape the clicks and the preview pointer would make in draw.
  std::optional<SketchShape> drawPreviewShape() const;
  // Where a hole click would go, lined up with the holes near it.
  std::optional<Aligned> holeAligned() const;
  // The print circles a hole click at the pointer would take.
  std::optional<geometry::HoleCircles> holeCirclesUnderPointer() const;
  // The drawing cursor: the cutting circle at the end of the preview or
  // the pointer (the system cursor is hidden while it shows).
  std::optional<ToolCircle> drawingCursor() const;
  // The tool's circle at the pointer while tracing for a layer without a
  // mill op.
  std::optional<ToolCircle> profileToolCircle() const;

  // --- what the view shows ---------------------------------------------------------
  const CanvasState& local() const { return s_; }
  const State& store() const { return store_.state(); }
  ProjectStore& storeRef() { return store_; }
  std::string instruction() const;
  std::optional<std::string> message() const;
  std::optional<std::int64_t> messageExpiresAt() const;
  void setMessage(std::string text);
  std::optional<std::string> measuredText() const;
  bool sceneDraggable() const;
  CursorKind cursor() const;
  // The page has a scale of its own (not only a detail view).
  bool pageCalibrated() const;
  double ppiAt(std::optional<Point> p) const;
  // The visible stock shapes of the shown page (none when stock is hidden).
  std::vector<geometry::ShapeRef> visibleShapes() const;
  // The pointer as the current tool would take it (snapped or squared), for
  // previews; none without a pointer.
  std::optional<Point> toolPointer() const;
  // Where the sight lines cross, when the mode has such a point.
  std::optional<Point> sightPoint() const;
  // The circle a circle-scale click would take under the pointer.
  std::optional<geometry::PrintCircle> circleUnderPointer() const;

 private:
  // The dispatch and what every tool shares (canvas_controller.cpp).
  void onStore(const State& now, const State& before);
  void resetForPage();
  void resetForMode(Mode mode);
  void afterChange();
  void checkSuggestions();
  void handlePageClick(Point p, Mods mods);
  // The current tool's own instruction; empty where it has none.
  std::string modeInstruction() const;
  bool nothingInProgress() const;
  bool escape();
  double tol(double px) const { return px / t_.scale; }
  std::int64_t now() const { return clock_ ? clock_() : 0; }
  // Runs a store action whose notification is the controller's own.
  void own(const std::function<void()>& action);

  // Scale and measure (canvas_controller_scale.cpp).
  void clickCalibrate(Point p, Mods mods);
  void clickCalView(Point p, Mods mods);
  void clickMeasure(Point p, Mods mods);
  void openScaleDialog(Point a, Point b, std::optional<int> circles,
                       std::optional<std::pair<Point, Point>> viewBox);
  std::string scaleInstruction() const;

  // Stock (canvas_controller_stock.cpp).
  void clickStockTool(Point p, Mods mods);
  void clickStockDim(Point p, Mods mods);
  void pressStockMove(Point p);
  void moveStockDrag(Point p, bool shift);
  Point stockSnap(Point p, bool shift) const;
  void placePendingImport();
  // Applies the dimension dialog's change: the dialog closes, unless the
  // store refuses it.
  bool applyStockRequest(const std::function<void()>& apply);

  // Tracing (canvas_controller_trace.cpp).
  void clickTrace(Point p, Mods mods);
  void storeTrace(const TraceFinish& done);
  bool profileKey(char c);
  void updateTracePreview(Mods mods);
  // Whether a closed Follow loop takes a cutter side on the active layer
  // (a mill profile cut as a contour), and whether its mill op flips it.
  std::pair<bool, bool> traceContour() const;
  std::string traceInstruction() const;

  // Holes and the depth question (canvas_controller_holes.cpp).
  void clickHole(Point p, Mods mods);
  std::string holeInstruction() const;
  // The depth answered or escaped: the drawing or tracing tool it ended is
  // left for pan.
  void leaveDoneTool();

  // Path shapes, freehand and the typed size (canvas_controller_drawing.cpp).
  void clickPathShape(Point p, Mods mods);
  Point snapDrawPoint(Point p, bool shift) const;
  std::optional<store::PathShape> drawShape() const;
  bool typedSizeKey(const KeyEvent& e);
  void syncTypedSize();
  FormLength* formLengthRef(LengthForm form, std::size_t field);
  // Where an open form keeps why the store refused what it applied.
  std::string* storeRefusal(LengthForm form);
  // Runs a form's store action: why the store refused it (a size too big
  // to draw on the page), for the form to tell; empty when it took it.
  std::string storeRefused(const std::function<void()>& apply);
  // The display units changed: every open form shows its lengths in them.
  void convertFormLengths();
  std::vector<Point> alignCandidates() const;
  void endStroke();

  // Text on the print (canvas_controller_text.cpp).
  void pickTextAt(Point p, bool shift);
  void openTextMenu(Point viewAt, std::string text);
  void endTextBand(Point viewAt);
  std::string pickTextInstruction() const;

  // Lathe (canvas_controller_lathe.cpp).
  void clickLatheCenter(Point p, Mods mods);
  void clickLatheStock(Point p);
  void clickLatheDxf(Point p);
  std::string latheInstruction() const;

  ProjectStore& store_;
  CanvasUi& ui_;
  Clock clock_;
  std::size_t token_ = 0;
  std::shared_ptr<const CanvasPage> page_;
  ViewSize view_;
  bool sized_ = false;
  bool fitPending_ = false;
  ViewTransform t_;
  CanvasState s_;
  ProfileTracer tracer_;
  bool ownChange_ = false;
  bool lastMismatch_ = false;
  std::optional<std::string> lastZoomKey_;
  std::optional<int> centerlineFitPage_;
};

}  // namespace quorrel::canvas
