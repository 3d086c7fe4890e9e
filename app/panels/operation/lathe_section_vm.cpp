/*
 * Turns the store's state into the texts, values and enabled flags of the lathe block, and turns
 * edits of those values into store changes. On the way out, latheSectionVM gathers the shared
 * facts once through contextOf, passes them to the fill function of the cycle in force and ends
 * with addButtons. On the way back, the groove and thread edits read the state afresh, convert
 * page points to Z and radius through a LatheFrame, change one number and convert back. Lengths
 * are held in inches and as radii, so diameters are doubled for show and halved when typed. An
 * edit that would give an impossible box or thread line leaves the store as it was.
 */
#include "app/panels/operation/lathe_section_vm.h"

#include <algorithm>
#include <cmath>

#include "app/base/numbers.h"
#include "app/base/text.h"
#include "app/estimate/lathe_passes.h"
#include "app/estimate/lathe_time.h"
#include "app/model/number_meanings.h"
#include "app/model/units.h"
#include "app/panels/operation/operation_panel_vm.h"
#include "app/store/store_selectors.h"
#include "app/tooling/catalog.h"
#include "app/ui/dxf_import_flow.h"

namespace quorrel::panels::operation {

using estimate::LatheFrame;
using model::QuantityKind;
using records::LatheCycle;
using records::LatheOp;
using records::Layer;
using records::Point;
using records::Ref;
using records::Setup;
using records::StockBox;
using store::Mode;
using store::State;

namespace {

// Used when the caller has no timing, so the fill functions can take a reference and need no null
// checks.
const estimate::LayerTiming kNoTiming{};

// What the section works out on each showing.
struct LatheContext {
  Ref<Setup> setup;
  Ref<Layer> layer;
  // Looked up at the centerline's first point, so it stays 0 until a centerline is set.
  double scale = 0;
  std::optional<StockBox> stockBox;  // in force
  std::vector<Point> profile;        // in force
  // Needs a centerline, and can still be empty with one, so test it before each use.
  std::optional<LatheFrame> frame;
  // Copied from the frame, so it is never set without one.
  std::optional<estimate::LatheStock> stock;
  // A stock box is in force, but it is not this layer's own.
  bool borrowed = false;
  // Follows from the cycle. Grooving and threading read the operation's own inside flag instead.
  bool inside = false;
  bool rough = false;
  bool finish = false;
  bool cored = false;
  // The core in force does not come with a stock box on this layer; the texts then say it came
  // from the casting DXF.
  bool coreFromStock = false;
};

// Returns a context only when there is an active setup and an active layer with a lathe operation.
// Callers rely on this and use setup, layer and layer->lathe without further checks. A missing
// centerline is not a failure here: the context comes back without scale, frame or stock.
std::optional<LatheContext> contextOf(const State& s) {
  LatheContext c;
  c.setup = store::activeSetup(s);
  c.layer = store::activeLayer(s);
  if (!c.setup || !c.layer || !c.layer->lathe) return std::nullopt;
  const Setup& setup = *c.setup;
  const Layer& layer = *c.layer;
  const LatheOp& op = *layer.lathe;
  if (setup.centerline) {
    c.scale = model::ppiAt(*s.calibrations, *s.views, setup.centerline->page, setup.centerline->a);
  }
  // The box and the profile must be worked out before the frame, which is built from both.
  c.stockBox = estimate::stockBoxFor(setup, layer, c.scale);
  c.profile = estimate::profileFor(setup, layer);
  if (setup.centerline) {
    c.frame = estimate::latheFrame(*setup.centerline, c.scale, c.stockBox, c.profile);
    if (c.frame) c.stock = c.frame->stock;
  }
  c.borrowed = c.stockBox.has_value() && !op.stock;
  const std::string_view name = records::latheCycleName(op.cycle);
  c.inside = name.starts_with("id");
  c.rough = op.cycle == LatheCycle::OdRough || op.cycle == LatheCycle::IdRough;
  c.finish = op.cycle == LatheCycle::OdFinish || op.cycle == LatheCycle::IdFinish;
  // Reads inside and rough, so it has to stay below the lines that set them.
  c.cored = c.inside && c.rough && estimate::boreStockOutline(setup, layer) != nullptr;
  c.coreFromStock = c.cored && !op.stock;
  return c;
}

// Two points are the least that make a line, so a single click counts as nothing drawn, the same
// as no list at all.
bool hasPoints(const std::optional<std::vector<Point>>& pts, std::size_t atLeast = 2) {
  return pts && pts->size() >= atLeast;
}

// Takes inches whatever the project's units are; the conversion and the unit's label are added
// here and not by the callers.
std::string lengthText(const State& s, double inches, std::optional<int> dp = std::nullopt) {
  const auto& unit = model::unitOf(QuantityKind::Length, s.units);
  return model::formatIn(inches, unit, dp) + " " + std::string(unit.label);
}

std::string plural(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Explains either the limit that was typed or how the automatic one came about. Blank and 0 both
// count as not typed.
std::string g50Note(const State& s, const Setup& setup, const estimate::SpindleLimit& limit) {
  std::string note;
  if (setup.g50.valueOr(0) > 0) {
    note = "Every tool on this setup is limited to " + base::fixedText(limit.rpm, 0) + " RPM.";
  } else {
    const std::string holding(limit.automatic.holding);
    // The diameter is left out when no stock size is known, so the note never quotes a diameter of
    // 0.
    const std::string stock =
        limit.stockDia > 0 ? lengthText(s, limit.stockDia) + " stock, " + holding : holding;
    note = "Left blank, the limit is " + base::fixedText(limit.automatic.rpm, 0) + " RPM: " + stock + ".";
  }
  const double maxRpm = setup.machine.maxRpm;
  // A machine maximum of 0 counts as not given. With a limit of 3000 and a machine maximum of 2500
  // the sentence is added; with a maximum of 4000 it is not.
  if (maxRpm > 0 && maxRpm < limit.rpm) {
    note += " The machine tops out at " + base::fixedText(maxRpm, 0) + " RPM, which is lower.";
  }
  return note;
}

// The stock part has three exclusive cases: a cored hole with its own text, a plain stock size
// with two fields, or a note on how to draw the stock. The summary is then built up sentence by
// sentence from the timing and from what is still to be drawn.
void fillRough(const State& s, const LatheContext& c, const estimate::LayerTiming& t,
               std::optional<double> castingStock, LatheSectionVM& vm) {
  const Layer& layer = *c.layer;
  const LatheOp& op = *layer.lathe;
  RoughVM& r = vm.rough;
  const bool modeOk = c.setup->centerline && !layer.locked;
  r.showCasting = c.inside;
  r.importPressed = s.mode == Mode::LatheDxf;
  r.importEnabled = modeOk;
  // The same conditions that makeCoreFromProfile checks, plus the lock. A blank casting stock
  // counts as 0 and disables the button.
  r.coreFromProfileEnabled = hasPoints(op.profile) && castingStock.value_or(0) > 0 && !layer.locked;
  r.showFlip = c.cored && op.stockZero.has_value();
  r.showCastingNote = c.inside && !c.cored;
  if (c.cored && c.stock) {
    r.coredLine = "Cored hole: " + lengthText(s, 2 * c.stock->r) + " smallest diameter, " +
                  lengthText(s, c.stock->len) + " deep";
    r.coredNote =
        std::string(c.coreFromStock ? "From the casting DXF imported as stock. " : "") +
        "Boring cuts only where there is metal outside the core, and no deeper than the core goes." +
        (c.coreFromStock ? " Draw a start bore, or trace or import a core here, to use a different one."
                         : "");
  } else if (c.stock) {
    r.showStockFields = true;
    r.stockDiaLabel = c.inside ? "Start bore diameter" : "Stock diameter";
    r.stockDia = 2 * c.stock->r;
    r.stockLen = c.stock->len;
  } else {
    r.noStockNote = c.inside
                        ? "Draw a box from the centerline up to the hole the bar starts in, as long as the "
                          "bore. For a cast or forged hole that steps or tapers, use Trace cored hole."
                        : "Draw a box from the centerline up to the stock diameter, starting at or just "
                          "ahead of the start face.";
  }
  r.doc = op.doc;
  r.finishAllowance = op.finishAllowance;
  r.undercuts = op.undercuts.value_or(false);
  // Unset means on here, while unset undercuts above means off.
  r.contourPass = op.contourPass.value_or(true);

  // A timing with its contour pass counts that pass apart; never below 0.
  const int n = t.contourPass ? std::max(t.passes - 1, 0) : t.passes;
  // The depth of cut is per side, so a depth of 0.05 reads as 0.1 off the diameter.
  std::string sum =
      plural(n, "pass", "passes") + ", each taking " + lengthText(s, 2 * op.doc) + " off the diameter.";
  if (t.contourPass) {
    sum += " Then 1 pass along the profile, leaving " + lengthText(s, op.finishAllowance) +
           " per side everywhere.";
  } else {
    sum += " The steps between passes are left for the finisher.";
  }
  // A cored hole is left out because coredNote already says where its stock comes from.
  if (c.borrowed && !c.cored) {
    sum += c.inside
               ? " Starting from the hole drilled on this setup. Draw a start bore to use a different one."
               : " Using the stock drawn on another layer of this setup.";
  }
  // Asked for only once there is stock, so the user gets one next step at a time.
  if (c.stockBox && c.profile.size() < 2) sum += " Now trace the finished profile from the start face.";
  r.summary = sum;
  // The reverse case: the profile is there but the bar has no hole to start in. It applies to
  // inside work only.
  if (c.inside && !c.stockBox && c.profile.size() >= 2) {
    r.warning =
        "No passes yet. The bar needs a hole to start in: draw the start bore, or add a Drill layer to "
        "this setup (with the bar stock drawn) and it is used automatically.";
  }
}

// Builds the list of roughing layers this pass can follow, then describes the path from the
// profile in force, which may belong to another layer.
void fillFinish(const State& s, const LatheContext& c, const estimate::LayerTiming& t, LatheSectionVM& vm) {
  const Layer& layer = *c.layer;
  const LatheOp& op = *layer.lathe;
  FinishVM& f = vm.finish;
  // Inside finishing can follow only inside roughing, and outside only outside.
  const LatheCycle roughCycle = op.cycle == LatheCycle::IdFinish ? LatheCycle::IdRough : LatheCycle::OdRough;
  bool followed = false;
  for (const auto& other : *c.setup->layers) {
    if (other->id == layer.id || !other->lathe || other->lathe->cycle != roughCycle) continue;
    if (!hasPoints(other->lathe->profile)) continue;
    f.follow.push_back({other->id, "Follows " + other->name});
    // The value is set only when the followed layer made it into the list. If that layer was
    // deleted, changed cycle or lost its profile, followValue stays empty and the block shows the
    // pass as keeping its own profile.
    if (op.follows && *op.follows == other->id) {
      followed = true;
      f.followValue = other->id;
    }
  }
  // The empty id is the choice that setFollows turns into no followed layer. It is added only
  // beside a real choice, so with nothing to follow the list stays empty.
  if (!f.follow.empty()) f.follow.push_back({"", "Its own, traced on this layer"});
  f.followNote = followed ? "Retrace the roughing profile and this finish pass moves with it."
                          : "This finish pass keeps its own profile.";
  f.followEnabled = !layer.locked;
  f.undercuts = op.undercuts.value_or(false);
  f.passes = op.passes;
  if (c.profile.size() >= 2) {
    const std::string how = f.undercuts
                                ? "Follows the whole profile as drawn, down into any neck or relief"
                                : "Follows the profile but crosses any neck or relief without going down "
                                  "into it";
    // The timing's path length covers all passes: 12 inches over 2 passes shows as 6 per pass. The
    // max keeps a pass count of 0 from dividing by zero.
    f.summary = how + ": " + lengthText(s, t.pathLengthIn / std::max(1, t.passes), 2) +
                " per pass. It is the wide band on the print.";
  } else {
    f.summary = "Copy the roughing layer and switch the copy to finish, or draw the profile here.";
  }
}

void fillFace(const State& s, const LatheContext& c, const estimate::LayerTiming& t, LatheSectionVM& vm) {
  FaceVM& f = vm.face;
  f.passes = c.layer->lathe->passes;
  if (c.stock) {
    f.showStock = true;
    f.stockDia = 2 * c.stock->r;
    // faceFrom and faceTo are radii. A faceFrom of 0 means no start was given, and the stock
    // radius is used. With a stock radius of 1 and a faceTo of 0.25, the text reads from 2 to a
    // 0.5 cored hole.
    const double from = 2 * (t.faceFrom > 0 ? t.faceFrom : c.stock->r);
    if (t.faceTo > 0) {
      f.summary = "Faces from the " + lengthText(s, from) + " diameter to the " +
                  lengthText(s, 2 * t.faceTo) + " cored hole.";
    } else {
      f.summary = "Faces from the " + lengthText(s, from) + " diameter to center.";
    }
    if (c.borrowed) f.summary += " The stock was drawn on another layer of this setup.";
  } else {
    f.summary = c.setup->centerline ? "Draw the stock: a box from the centerline up to the stock diameter."
                                    : "Set the centerline, then draw the stock.";
  }
}

void fillGroove(const LatheContext& c, const estimate::LayerTiming& t, LatheSectionVM& vm) {
  const Layer& layer = *c.layer;
  const LatheOp& op = *layer.lathe;
  GrooveVM& g = vm.groove;
  g.inside = op.inside.value_or(false);
  // For a grooving tool the insert width is stored as the tool's diameter; editInsertWidth writes
  // it to the same place.
  g.insertWidth = layer.tool.diameter;
  const bool traced = hasPoints(op.profile);
  // The size fields need a box drawn on this layer. A traced shape takes precedence over the box,
  // so the fields are not filled then.
  if (c.frame && op.stock && !traced) {
    g.box = grooveBoxFromFrame(*c.frame, *op.stock);
    g.upperLabel = g.inside ? "Bore diameter" : "Top diameter";
    // An outside groove starts at its larger radius and cuts inward; an inside one starts at the
    // bore and cuts outward. For radii 0.8 and 1.0, outside shows top 2.0 and bottom 1.6, while
    // inside shows bore 1.6 and bottom 2.0.
    g.upperDia = 2 * (g.inside ? g.box->inner : g.box->outer);
    g.bottomDia = 2 * (g.inside ? g.box->outer : g.box->inner);
  }
  const std::string plunges = plural(t.passes, "plunge", "plunges");
  if (traced) {
    g.summary = "Traced shape: " + plunges +
                ", stepping over 80% of the insert, each stopping where the insert meets the shape. Then one "
                "finish pass along the shape.";
  } else if (op.stock) {
    g.summary = plunges + ", stepping over 80% of the insert" +
                (t.passes > 1 ? ", then one finish pass down the walls and along the floor" : "") + ".";
  } else {
    g.summary =
        "Square groove: draw a box over it, from the diameter it starts at to its bottom. Undercut or "
        "relief with sloped or curved walls: trace its shape with lines and arcs.";
  }
}

void fillCutoff(const State& s, const LatheContext& c, const estimate::LayerTiming& t, LatheSectionVM& vm) {
  const LatheOp& op = *c.layer->lathe;
  CutoffVM& k = vm.cutoff;
  k.transfer = op.transfer.value_or(false);
  k.transferSec = op.transferSec.value_or(10);
  const bool box = op.stock.has_value();
  // A path length of 0 means there is no cut to describe yet, so the text asks for stock or a box.
  if (t.pathLengthIn > 0) {
    k.summary = "Cuts " + lengthText(s, t.pathLengthIn, 2) + " in, " +
                (box ? "between the diameters of the box drawn" : "from the bar's outside to center") + ".";
    if (k.transfer) k.summary += " The transfer time is in the Rapid column.";
  } else {
    k.summary = "Draw the bar stock first, or draw a box over the cut.";
  }
  if (!box) {
    k.summary +=
        " Drawing the cutoff is optional: a box over the cut shows where it is, and sets its diameters "
        "for a tube or a part already turned down.";
  }
}

// The frame a thread is drawn in: the stock layer's box alone when there
// is one, else the section's frame.
std::optional<LatheFrame> threadFrame(const LatheContext& c) {
  // Both the values shown and the edits in editThread and typeItIn take their frame from here, so
  // a Z that is shown and a Z that is typed count from the same zero.
  if (!c.setup->centerline) return std::nullopt;
  if (const Layer* stockLayer = estimate::stockLayerOf(*c.setup)) {
    return estimate::latheFrame(*c.setup->centerline, c.scale, stockLayer->lathe->stock);
  }
  return c.frame;
}

// An unset or zero pitch counts as 1/16 inch, that is 16 threads per inch. The result is above 0,
// so callers can divide by it.
double pitchInForce(const LatheOp& op) {
  const double p = op.threadPitch.value_or(0);
  return p > 0 ? p : 1.0 / 16;
}

void fillThread(const State& s, const LatheContext& c, const estimate::LayerTiming& t, LatheSectionVM& vm) {
  const Layer& layer = *c.layer;
  const LatheOp& op = *layer.lathe;
  ThreadVM& th = vm.thread;
  const auto frame = threadFrame(c);
  if (frame && op.profile) th.line = threadLine(*frame, *op.profile);
  // Offered only while there is no line to edit and there is a frame to place one in.
  th.showTypeItIn = !th.line && frame.has_value();
  th.typeItInEnabled = !layer.locked;
  const Layer* stockLayer = estimate::stockLayerOf(*c.setup);
  th.startLabel = stockLayer && stockLayer->lathe->stock ? "Starts at Z, from Z zero" : "Starts at Z";
  th.inside = op.inside.value_or(false);
  th.tpi = s.units == records::Units::In;
  const double pitch = pitchInForce(op);
  // The pitch is stored in inches. A pitch of 0.05 shows as 20 threads per inch, or as 1.27 mm in
  // a metric project.
  th.pitchValue = th.tpi ? base::roundTo(1 / pitch, 2) : base::roundTo(pitch * 25.4, 3);
  // Only a typed count fills the field. Otherwise it stays blank and the placeholder shows the
  // count worked out from the pitch.
  if (op.threadPasses.hasValue()) th.passes = op.threadPasses.value();
  th.passesPlaceholder = std::to_string(estimate::threadPassCount(pitch));
  if (hasPoints(op.profile)) {
    th.summary = lengthText(s, t.pathLengthIn / std::max(1, t.passes), 2) + " of thread, " +
                 std::to_string(t.passes) + " passes with two spring passes included. Feed is RPM x pitch.";
  } else {
    th.summary =
        "Click the start of the thread and then its end, along its major diameter, and press Enter. Or "
        "use Type it in and enter the diameter, start and length.";
  }
}

void fillDrill(const State& s, const LatheContext& c, LatheSectionVM& vm) {
  const Layer& layer = *c.layer;
  LatheDrillVM& d = vm.drill;
  d.holeDepth = layer.holeDepth;
  d.cycle = layer.drillCycle.value_or(records::DrillCycle::G81);
  d.showPeck = d.cycle != records::DrillCycle::G81;
  // A blank or zero peck leaves the field empty, and the placeholder shows the depth that is used
  // instead.
  if (layer.peckDepth.valueOr(0) > 0) d.peckDepth = layer.peckDepth.value();
  d.peckPlaceholder =
      model::formatIn(estimate::effectivePeckDepth(layer), model::unitOf(QuantityKind::Length, s.units));
}

// Runs after the fill functions because the finishing case reads followValue. The widget holds
// three mode buttons, and inside roughing already uses all three, so a fourth needs a change there
// too.
void addButtons(const State& s, const LatheContext& c, LatheSectionVM& vm) {
  const Layer& layer = *c.layer;
  const LatheOp& op = *layer.lathe;
  const bool enabled = c.setup->centerline.has_value() && !layer.locked;
  auto add = [&](Mode mode, std::string label) {
    vm.buttons.push_back({std::move(label), mode, s.mode == mode, enabled});
  };
  const bool ownProfile = hasPoints(op.profile);
  switch (op.cycle) {
    case LatheCycle::OdRough:
    case LatheCycle::IdRough:
      add(Mode::LatheStock, c.stockBox ? (c.inside ? "Redraw start bore" : "Redraw stock")
                                       : (c.inside ? "Draw start bore" : "Draw stock"));
      if (c.inside) add(Mode::LatheOutline, c.cored ? "Retrace cored hole" : "Trace cored hole");
      add(Mode::LatheProfile, ownProfile ? "Redraw profile" : "Draw profile");
      break;
    case LatheCycle::OdFinish:
    case LatheCycle::IdFinish:
      // A pass that follows another layer reads "Draw profile" even if it has points of its own,
      // since those are not the ones in force.
      add(Mode::LatheProfile,
          ownProfile && vm.finish.followValue.empty() ? "Redraw profile" : "Draw profile");
      break;
    case LatheCycle::Face:
      add(Mode::LatheStock, c.stockBox ? "Redraw stock" : "Draw stock");
      // The face can be picked only once the stock is known.
      if (c.stock) add(Mode::LatheFace, op.faceAt ? "Pick the face again" : "Pick the face");
      break;
    case LatheCycle::Groove:
      add(Mode::LatheStock, op.stock ? "Redraw groove box" : "Draw groove box");
      add(Mode::LatheProfile, ownProfile ? "Retrace groove shape" : "Trace groove shape");
      break;
    case LatheCycle::Cutoff:
      add(Mode::LatheStock, op.stock ? "Redraw cutoff" : "Draw cutoff");
      break;
    case LatheCycle::Thread:
      add(Mode::LatheProfile, ownProfile ? "Redraw thread" : "Draw thread");
      break;
    case LatheCycle::Drill:
      break;
  }
}

}  // namespace

// Without an active lathe layer the result is a default view model. A null timing is allowed.
LatheSectionVM latheSectionVM(const State& s, const estimate::LayerTiming* timing,
                              std::optional<double> castingStock) {
  LatheSectionVM vm;
  const auto ctx = contextOf(s);
  if (!ctx) return vm;
  const LatheContext& c = *ctx;
  const estimate::LayerTiming& t = timing ? *timing : kNoTiming;
  const Setup& setup = *c.setup;
  // One warning at a time, the scale first, because the frame depends on it as well as on the
  // centerline.
  if (!pageScaled(s)) {
    vm.warning = std::string(kScaleFirst);
  } else if (!setup.centerline) {
    vm.warning = "Set the centerline, in the steps on the left.";
  }
  vm.cycle = c.layer->lathe->cycle;
  vm.locked = c.layer->locked;
  vm.inside = c.inside;
  vm.borrowed = c.borrowed;
  vm.cored = c.cored;
  const estimate::SpindleLimit limit = estimate::spindleLimit(setup, c.scale);
  // Left empty for an automatic limit, so the placeholder with the worked-out RPM shows through.
  if (setup.g50.valueOr(0) > 0) vm.g50 = setup.g50.value();
  vm.g50Placeholder = base::fixedText(limit.automatic.rpm, 0);
  vm.g50Note = g50Note(s, setup, limit);
  if (c.rough) fillRough(s, c, t, castingStock, vm);
  if (c.finish) fillFinish(s, c, t, vm);
  // Roughing and finishing span two cycles each and were filled above by their flags, so they fall
  // to the default here.
  switch (vm.cycle) {
    case LatheCycle::Face:
      fillFace(s, c, t, vm);
      break;
    case LatheCycle::Groove:
      fillGroove(c, t, vm);
      break;
    case LatheCycle::Cutoff:
      fillCutoff(s, c, t, vm);
      break;
    case LatheCycle::Thread:
      fillThread(s, c, t, vm);
      break;
    case LatheCycle::Drill:
      fillDrill(s, c, vm);
      break;
    default:
      break;
  }
  addButtons(s, c, vm);
  return vm;
}

// Each choice pairs the cycle's stored name, as its value, with the label to show.
std::vector<ChoiceVM> latheCycleChoices() {
  std::vector<ChoiceVM> out;
  for (const auto& c : estimate::latheCycles())
    out.push_back({std::string(records::latheCycleName(c.cycle)), std::string(c.label)});
  return out;
}

// ---- pure helpers --------------------------------------------------------------

std::optional<double> g50FromEdit(std::optional<double> v) { return model::g50Of(v); }

// Moves each point of the bore profile toward the centerline by the casting stock, measured on the
// radius, and keeps its Z. With 0.1 of stock a radius of 0.5 becomes 0.4. A radius of 0.08 would
// fall below the centerline, so it is held at 0.005.
std::vector<Point> coreFromProfile(const LatheFrame& frame, const std::vector<Point>& profile,
                                   double castingStock) {
  std::vector<Point> out;
  out.reserve(profile.size());
  for (const Point& p : profile) {
    const estimate::ZrPoint zr = frame.toZR(p);
    out.push_back(frame.toPage({zr.z, std::max(zr.r - castingStock, 0.005)}));
  }
  return out;
}

// The two corners may have been drawn in any order. Corners at Z 0.5, radius 1 and Z 0.25, radius
// 0.8 give inner 0.8, outer 1, width 0.25 and a start at Z 0.25.
GrooveBox grooveBoxFromFrame(const LatheFrame& frame, const StockBox& box) {
  const estimate::ZrPoint a = frame.toZR(box.a);
  const estimate::ZrPoint b = frame.toZR(box.b);
  return {std::min(a.r, b.r), std::max(a.r, b.r), std::abs(a.z - b.z), std::min(a.z, b.z)};
}

// Changes one size of a copy of the box and returns it in page points, or nothing if the result is
// no groove. Upper and Bottom take diameters. A new width keeps the lower Z edge and moves the
// other one.
std::optional<StockBox> setGrooveBox(const LatheFrame& frame, GrooveBox box, bool inside, GrooveEdit edit,
                                     double value) {
  // Written as a negated test so that NaN is refused too.
  if (!(value > 0) || !std::isfinite(value)) return std::nullopt;
  switch (edit) {
    case GrooveEdit::Width:
      box.width = value;
      break;
    case GrooveEdit::Upper:
      (inside ? box.inner : box.outer) = value / 2;
      break;
    case GrooveEdit::Bottom:
      (inside ? box.outer : box.inner) = value / 2;
      break;
  }
  // Typing 1.5 as the top diameter of a box with radii 0.8 and 1.0 gives an outer radius of 0.75,
  // below the inner one, and the edit is refused.
  if (!(box.outer > box.inner) || !(box.inner >= 0)) return std::nullopt;
  StockBox out;
  out.a = frame.toPage({box.z0, box.inner});
  out.b = frame.toPage({box.z0 + box.width, box.outer});
  return out;
}

// Reads only the first and last points and takes the radius from the first. The lower Z becomes
// the start, so the direction in which the thread was drawn is not kept.
std::optional<ThreadLine> threadLine(const LatheFrame& frame, const std::vector<Point>& profile) {
  if (profile.size() < 2) return std::nullopt;
  const estimate::ZrPoint a = frame.toZR(profile.front());
  const estimate::ZrPoint b = frame.toZR(profile.back());
  return ThreadLine{a.r, std::min(a.z, b.z), std::abs(a.z - b.z)};
}

ThreadLine typeItInLine(double barRadius) { return {barRadius > 0 ? barRadius : 0.5, 0, 1}; }

// Renames a tool only if its name has the form "Grooving tool, 3 mm wide", or the same with
// "Cutoff", so a name the user made up is returned untouched.
std::string retitleWidthTool(std::string_view name, double width, records::Units units) {
  const std::string trimmed = base::trimText(name);
  // rest is a view into this string, so it has to live as long as rest is used.
  std::string_view rest = trimmed;
  std::string kind;
  for (std::string_view k : {"Grooving", "Cutoff"}) {
    const std::string head = std::string(k) + " tool, ";
    if (rest.starts_with(head)) {
      kind = k;
      rest.remove_prefix(head.size());
      break;
    }
  }
  if (kind.empty() || !rest.ends_with(" wide")) return std::string(name);
  rest.remove_suffix(5);
  if (rest.ends_with(" mm")) rest.remove_suffix(3);
  // What is left must be a bare number. Something like "Grooving tool, extra wide" therefore keeps
  // its name.
  if (rest.empty() || rest.find_first_not_of("0123456789.") != std::string_view::npos)
    return std::string(name);
  return kind + " tool, " + tooling::sizeInUnits(width, units) + " wide";
}

// ---- actions -------------------------------------------------------------------

void editG50(store::ProjectStore& store, std::optional<double> v) { store.setSetupG50(g50FromEdit(v)); }

// Takes a radius, while the view model shows a diameter. An empty argument keeps the present size,
// so either one can be edited alone.
void editLatheStockSize(store::ProjectStore& store, std::optional<double> radius,
                        std::optional<double> length) {
  const auto ctx = contextOf(store.state());
  if (!ctx || !ctx->setup->centerline || !ctx->stockBox || !ctx->stock) return;
  const double r = radius.value_or(ctx->stock->r);
  const double len = length.value_or(ctx->stock->len);
  if (!(r > 0) || !(len > 0)) return;
  store.setLatheStock(
      estimate::stockBoxFromSize(*ctx->setup->centerline, ctx->scale, *ctx->stockBox, r, len));
}

void editDoc(store::ProjectStore& store, std::optional<double> v) {
  store.updateLathe([d = v.value_or(0)](LatheOp& op) { op.doc = d; });
}

void editFinishAllowance(store::ProjectStore& store, std::optional<double> v) {
  store.updateLathe([d = v.value_or(0)](LatheOp& op) { op.finishAllowance = d; });
}

void editLathePasses(store::ProjectStore& store, std::optional<double> v) {
  // Capped before the cast, because a huge typed number would not fit an int.
  const double n = std::min(model::passCountOf(v), 1000.0);
  store.updateLathe([n = static_cast<int>(n)](LatheOp& op) { op.passes = n; });
}

void setFollows(store::ProjectStore& store, const std::string& layerId) {
  // The id is captured by reference, so the function has to run before updateLathe returns.
  store.updateLathe([&layerId](LatheOp& op) {
    if (layerId.empty()) {
      op.follows.reset();
    } else {
      op.follows = layerId;
    }
  });
}

// Works from the profile stored on this layer, not from the one in force, and does nothing without
// a frame to measure radii in.
void makeCoreFromProfile(store::ProjectStore& store, double castingStock) {
  const auto ctx = contextOf(store.state());
  if (!ctx || !ctx->frame || !(castingStock > 0)) return;
  const auto& profile = ctx->layer->lathe->profile;
  if (!hasPoints(profile)) return;
  store.setStockOutline(coreFromProfile(*ctx->frame, *profile, castingStock), std::nullopt, true);
}

void importCoreDxf(store::ProjectStore& store, std::string_view fileName, std::string_view text) {
  landCoreDxf(store, ui::importDxf(fileName, text, store.state().units == records::Units::Mm,
                                   ui::kNoLinesArcsOrPolylines));
}

// The reading ends in a callback that holds the store by reference, so the store must outlive the
// import. importCoreDxf does the same work in one call, and both end in landCoreDxf.
void startCoreDxfImport(ui::DxfImports& imports, store::ProjectStore& store, ui::DxfFile file) {
  imports.start(std::move(file), ui::DxfFor::Layer, ui::kNoLinesArcsOrPolylines,
                [&store](ui::DxfImport read) { landCoreDxf(store, std::move(read)); });
}

// A notice in the result means there is nothing to land: it is shown and no import starts.
void landCoreDxf(store::ProjectStore& store, ui::DxfImport result) {
  if (!result.notice.empty()) {
    store.setNotice(result.notice);
    return;
  }
  store.batch([&] {
    // Must come before the next line, which moves the shapes out of the result.
    store.setNotice(ui::dxfLeftBehindNotice(result));
    store.startLatheImport(std::move(result.shapes), true);
  });
}

void editInsertWidth(store::ProjectStore& store, std::optional<double> v) {
  if (!v || !(*v > 0)) return;
  const records::Units units = store.state().units;
  // Width and name change in one update, so the name can't be left showing the old size.
  store.updateTool([w = *v, units](records::Tool& tool) {
    tool.diameter = w;
    tool.name = retitleWidthTool(tool.name, w, units);
  });
}

// Works on the box drawn on this layer only. An empty field or a refused size leaves the box as it
// is.
void editGroove(store::ProjectStore& store, GrooveEdit edit, std::optional<double> v) {
  const auto ctx = contextOf(store.state());
  if (!ctx || !ctx->frame || !ctx->layer->lathe->stock || !v) return;
  const LatheOp& op = *ctx->layer->lathe;
  const GrooveBox box = grooveBoxFromFrame(*ctx->frame, *op.stock);
  if (const auto next = setGrooveBox(*ctx->frame, box, op.inside.value_or(false), edit, *v)) {
    store.setLatheStock(*next);
  }
}

namespace {
// Writes a level line of two points, both at the same radius, starting from the lower Z. After an
// edit, a thread drawn at a slant or with points in between becomes such a line.
void setThreadLine(store::ProjectStore& store, const LatheFrame& frame, const ThreadLine& line) {
  if (!(line.r > 0) || !(line.len > 0)) return;
  const std::vector<Point> profile = {frame.toPage({line.z0, line.r}),
                                      frame.toPage({line.z0 + line.len, line.r})};
  store.updateLathe([&profile](LatheOp& op) { op.profile = profile; });
}
}  // namespace

void editThread(store::ProjectStore& store, ThreadEdit edit, std::optional<double> v) {
  const auto ctx = contextOf(store.state());
  if (!ctx) return;
  const auto frame = threadFrame(*ctx);
  const auto& profile = ctx->layer->lathe->profile;
  if (!frame || !profile) return;
  auto line = threadLine(*frame, *profile);
  if (!line) return;
  // An empty field counts as 0. That is refused for the diameter and the length, but it is a valid
  // start, so clearing the start field puts the thread at Z 0.
  const double x = v.value_or(0);
  switch (edit) {
    case ThreadEdit::MajorDia:
      if (!(x > 0)) return;
      line->r = x / 2;
      break;
    case ThreadEdit::StartZ:
      if (!(x >= 0)) return;
      line->z0 = x;
      break;
    case ThreadEdit::Length:
      if (!(x > 0)) return;
      line->len = x;
      break;
  }
  setThreadLine(store, *frame, *line);
}

void typeItIn(store::ProjectStore& store) {
  const auto ctx = contextOf(store.state());
  if (!ctx) return;
  const auto frame = threadFrame(*ctx);
  if (!frame) return;
  // A radius of 0 makes typeItInLine fall back to its own default.
  setThreadLine(store, *frame, typeItInLine(frame->stock ? frame->stock->r : 0));
}

// Stores inches either way: 20 threads per inch and 1.27 mm both become 0.05.
void editThreadPitch(store::ProjectStore& store, std::optional<double> v, bool tpi) {
  if (!v || !(*v > 0)) return;
  const double pitch = tpi ? 1 / *v : *v / 25.4;
  store.updateLathe([pitch](LatheOp& op) { op.threadPitch = pitch; });
}

void editThreadPasses(store::ProjectStore& store, std::optional<double> v) {
  store.updateLathe([n = model::typedPassCountOf(v)](LatheOp& op) {
    if (n) {
      op.threadPasses = static_cast<int>(std::min(*n, 1000.0));
    } else {
      // A cleared field stores null, and fillThread then shows the count worked out from the pitch
      // as the placeholder.
      op.threadPasses = records::Opt<int>::null();
    }
  });
}

// A cleared field stores 0 seconds, which is not the same as never set: fillCutoff shows 10 for
// that.
void editTransferSec(store::ProjectStore& store, std::optional<double> v) {
  store.updateLathe([s = v.value_or(0)](LatheOp& op) { op.transferSec = s; });
}

// The hole depth belongs to the layer and not to its lathe operation, hence updateLayer.
void editLatheHoleDepth(store::ProjectStore& store, std::optional<double> v) {
  store.updateLayer([d = v.value_or(0)](Layer& l) { l.holeDepth = d; });
}

}  // namespace quorrel::panels::operation
