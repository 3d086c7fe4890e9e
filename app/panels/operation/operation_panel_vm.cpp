/*
 * Turns the active layer, the app state and an optional timing result into the plain values the
 * panel shows, and turns field edits back into store changes. operationPanelVM builds a fresh
 * model on each call and keeps nothing between calls, so an edit shows only once the model is
 * built again. The edit functions normalise a blank, zero or oversized entry where the field needs
 * it, then patch the active layer through updateLayer. Blank and zero must mean the same in both
 * directions, so a change to an edit rule usually needs a matching change in the builder.
 */
#include "app/panels/operation/operation_panel_vm.h"

#include <cmath>

#include "app/base/numbers.h"
#include "app/model/number_meanings.h"
#include "app/model/units.h"
#include "app/store/factories.h"
#include "app/store/store_selectors.h"
#include "app/tooling/feeds.h"

namespace quorrel::panels::operation {

using model::QuantityKind;
using records::DrillCycle;
using records::Layer;
using records::ToolType;
using store::State;

namespace {

// A Holes feature without points does not count, so an emptied pick brings the typed hole count
// back.
bool hasPickedHoles(const Layer& layer) {
  for (const auto& f : *layer.features) {
    if (f->kind == records::FeatureKind::Holes && !f->points.empty()) return true;
  }
  return false;
}

std::string minSec(double minutes) { return tooling::formatMinSec(base::toSeconds(minutes)); }

std::string holeDepthLabel(ToolType type) {
  switch (type) {
    case ToolType::Tap:
      return "Thread depth";
    case ToolType::Drill:
      return "Depth to drill tip";
    case ToolType::SpotDrill:
      return "Spot depth";
    default:
      return "Hole depth";
  }
}

// Macro membership wins over picked holes: a layer of a port or tapped hole keeps its macro note
// even after holes are picked.
std::string groupNote(const Layer& layer, bool picked) {
  if (layer.macro) {
    const records::MacroRole role = layer.macro->role;
    if (role == records::MacroRole::Port || role == records::MacroRole::PortTap) {
      return "Part of a port. The port tool and tap layers share the same hole positions, and picking a "
             "different port tool resets the tap and both depths.";
    }
    return "Part of a tapped hole. Its spot drill, drill and tap layers share the same hole positions, and "
           "picking a different tap resets their sizes and depths.";
  }
  if (picked) return "The dotted line on the print is the rapid route between holes, in the order picked.";
  return "Pick the holes on the print, or type a count if you only need the time.";
}

// The page scale only changes the hint for milling paths; hole and lathe layers get the same text
// either way.
std::string hintFor(bool hole, bool lathe, bool scaled) {
  if (hole) {
    return lathe ? "Enter the drill depth below."
                 : "Click Pick holes above, then click each hole on the print.";
  }
  if (lathe) return "Set the centerline, then draw the stock and profile with the buttons below.";
  return scaled ? "Drag a path on the print to get a time." : "Calibrate the page, then drag a path.";
}

}  // namespace

bool pageScaled(const State& s) { return s.calibrations->count(s.page) > 0; }

OperationPanelVM operationPanelVM(const State& s, const estimate::LayerTiming* timing) {
  OperationPanelVM vm;
  const records::Ref<Layer> layerRef = store::activeLayer(s);
  // With no active layer the caller gets the default model: kind MillPath, empty texts and no
  // hint.
  if (!layerRef) return vm;
  const Layer& layer = *layerRef;
  // Stands in for a null timing so the code below can read t without checks. It is static because
  // t may refer to it.
  static const estimate::LayerTiming kNone{};
  const estimate::LayerTiming& t = timing ? *timing : kNone;
  const bool scaled = pageScaled(s);
  const records::Units u = s.units;
  const auto& lengthUnit = model::unitOf(QuantityKind::Length, u);

  vm.lathe = layer.isLathe();
  // isLathe() has to be tested before layer.lathe is dereferenced.
  const bool latheDrill = vm.lathe && layer.lathe->cycle == records::LatheCycle::Drill;
  // A timing result decides when there is one; without it the layer itself is asked, and a lathe
  // drill cycle counts as a hole too.
  vm.hole = timing ? t.isHoleTool : (store::isHoleLayer(layer) || latheDrill);
  vm.kind = vm.lathe ? (latheDrill ? LayerKind::LatheDrill : LayerKind::LatheOther)
                     : (vm.hole ? LayerKind::MillHole : LayerKind::MillPath);
  vm.layerName = layer.name;
  vm.layerColor = layer.color;
  vm.locked = layer.locked;
  // Each part is converted before adding, as in cutRapidLine, so the total is built from the same
  // two values the description shows.
  vm.timeText = tooling::formatMinSec(base::toSeconds(t.cutTimeMin) + base::toSeconds(t.rapidTimeMin));
  // The opposite of the test for cutRapidLine below, so a layer shows either the hint or the
  // cutting line, not both.
  if (!(t.cutTimeMin > 0)) vm.hint = hintFor(vm.hole, vm.lathe, scaled);

  const bool picked = hasPickedHoles(layer);
  HoleBlockVM& h = vm.holes;
  h.scaleWarn = !scaled;
  h.pickPressed = s.mode == store::Mode::Draw;
  // Picking needs a scale and an unlocked layer, while clearing needs only the unlocked layer.
  h.pickEnabled = scaled && !layer.locked;
  h.showClear = picked;
  h.clearEnabled = !layer.locked;
  // The presence of picked points comes from the layer but their number from the timing, so both
  // must describe the same layer state.
  if (picked) h.picked = t.holes;
  h.holeCount = layer.holeCount;

  DepthBlockVM& d = vm.depth;
  d.hole = vm.hole;
  d.holeDepthLabel = holeDepthLabel(layer.tool.type);
  d.holeDepth = layer.holeDepth;
  d.drill = layer.tool.type == ToolType::Drill;
  d.cycle = layer.drillCycle.value_or(DrillCycle::G81);
  // Strictly more than four diameters: a 0.25 drill does not warn at 1.0 but does at 1.0001. Any
  // cycle other than G81 removes the warning.
  d.deepWarn = d.drill && d.cycle == DrillCycle::G81 && layer.holeDepth > 4 * layer.tool.diameter;
  d.showPeck = d.drill && d.cycle != DrillCycle::G81;
  // A null or non-positive peck leaves the field empty, which lets the placeholder of a quarter
  // diameter show, 0.0625 for a 0.25 drill.
  if (layer.peckDepth.hasValue() && layer.peckDepth.value() > 0) d.peckDepth = layer.peckDepth.value();
  d.peckPlaceholder = model::formatIn(0.25 * layer.tool.diameter, lengthUnit);
  d.pecks = t.pecks;
  d.note = groupNote(layer, picked);
  d.totalDepth = layer.totalDepth;
  // Zero is the stored form of a blank, as editDepthPerPass writes it, so it must come back as an
  // empty field.
  if (layer.depthPerPass != 0) d.depthPerPass = layer.depthPerPass;

  SpeedsVM& sp = vm.speeds;
  const auto& speedUnit = model::unitOf(QuantityKind::Speed, u);
  const auto& chipUnit = model::unitOf(QuantityKind::Chip, u);
  const auto& feedUnit = model::unitOf(QuantityKind::Feed, u);
  sp.sfm = layer.sfmOverride;
  sp.sfmPlaceholder = model::formatIn(t.defaultSfm, speedUnit);
  sp.pitchFeed = t.feedMode == records::FeedMode::Pitch;
  // Pitch mode also falls under the per-revolution label, but pitchFeed tells the widget to hide
  // these fields.
  sp.feedPerLabel = t.feedMode == records::FeedMode::Ipt ? "Feed per tooth" : "Feed per revolution";
  sp.feedPerUnit = std::string(model::feedPerLabel(t.feedMode, u));
  sp.chipLoad = layer.chipLoadOverride;
  sp.chipPlaceholder = model::formatIn(t.defaultFeedPer, chipUnit);
  sp.feedOverridePct = layer.feedOverridePct;
  sp.rpmLabel = vm.lathe && !vm.hole ? "Spindle at largest dia" : "Spindle speed";
  sp.rpmText = base::fixedText(t.rpm, 0);
  if (t.rpmCapped) {
    // Any cap other than G50 is reported as the machine's.
    sp.rpmWarn = t.rpmCapBy == estimate::RpmCapBy::G50 ? "Held at the G50 limit" : "Held at machine max";
  }
  sp.feedText = model::formatIn(t.feed, feedUnit);
  sp.feedUnit = std::string(feedUnit.label);
  if (t.feedCapped) {
    // A thread's feed is tied to its spindle speed by the pitch, so a capped pitch feed means a
    // lower RPM too.
    sp.feedWarn = sp.pitchFeed ? "At machine max feed, RPM lowered to match" : "Held at machine max";
  }

  DescriptionVM& ds = vm.description;
  ds.name = layer.name;
  ds.hole = vm.hole;
  // A lathe drill works on the one centerline hole, so the timing's count is not used.
  ds.holesText = std::to_string(latheDrill ? 1 : t.holes);
  ds.pathLengthText = model::formatIn(t.pathLengthIn, lengthUnit, u == records::Units::In ? 2 : 1);
  ds.lengthUnit = std::string(lengthUnit.label);
  ds.passesText = std::to_string(t.passes);
  if (t.cutTimeMin > 0) {
    ds.cutRapidLine = minSec(t.cutTimeMin) + " cutting plus " + minSec(t.rapidTimeMin) + " rapid.";
  }
  return vm;
}

std::optional<double> overrideFromEdit(std::optional<double> v) { return model::overrideOf(v); }

double feedOverrideFromEdit(std::optional<double> v) { return model::feedOverridePctOf(v); }

// Negated comparison, so NaN gives 0 along with zero and negative entries. The limit is checked
// while the value is still a double, because converting one outside the int range is undefined. So
// 2.5 gives 3 and 1e12 gives kMaxCount.
int holeCountFromEdit(std::optional<double> v) {
  if (!v || !(*v > 0)) return 0;
  const double r = base::roundHalfUp(*v);
  return r > tooling::kMaxCount ? tooling::kMaxCount : static_cast<int>(r);
}

void editHoleCount(store::ProjectStore& store, std::optional<double> v) {
  const int n = holeCountFromEdit(v);
  store.updateLayer([n](Layer& l) { l.holeCount = n; });
}

// A blank stores 0 and still marks the depth as set, as editTotalDepth does; editDepthPerPass
// leaves that flag alone.
void editHoleDepth(store::ProjectStore& store, std::optional<double> v) {
  store.updateLayer([d = v.value_or(0)](Layer& l) {
    l.holeDepth = d;
    l.depthSet = true;
  });
}

void editTotalDepth(store::ProjectStore& store, std::optional<double> v) {
  store.updateLayer([d = v.value_or(0)](Layer& l) {
    l.totalDepth = d;
    l.depthSet = true;
  });
}

void editDepthPerPass(store::ProjectStore& store, std::optional<double> v) {
  store.updateLayer([d = v.value_or(0)](Layer& l) { l.depthPerPass = d; });
}

// The layer keeps this field as records::Opt, which has its own null, so a blank or zero is
// written as an explicit null.
void editPeckDepth(store::ProjectStore& store, std::optional<double> v) {
  const auto peck = overrideFromEdit(v);
  store.updateLayer(
      [peck](Layer& l) { l.peckDepth = peck ? records::Opt<double>(*peck) : records::Opt<double>::null(); });
}

void editDrillCycle(store::ProjectStore& store, DrillCycle cycle) {
  store.updateLayer([cycle](Layer& l) { l.drillCycle = cycle; });
}

void editSfm(store::ProjectStore& store, std::optional<double> v) {
  store.updateLayer([sfm = overrideFromEdit(v)](Layer& l) { l.sfmOverride = sfm; });
}

void editChipLoad(store::ProjectStore& store, std::optional<double> v) {
  store.updateLayer([chip = overrideFromEdit(v)](Layer& l) { l.chipLoadOverride = chip; });
}

void editFeedOverride(store::ProjectStore& store, std::optional<double> v) {
  store.updateLayer([pct = feedOverrideFromEdit(v)](Layer& l) { l.feedOverridePct = pct; });
}

// The name is captured by reference, which relies on updateLayer running the patch before it
// returns.
void editLayerName(store::ProjectStore& store, const std::string& name) {
  store.updateLayer([&name](Layer& l) { l.name = name; });
}

// Any mode other than Draw switches to Draw. The scale and lock conditions live in pickEnabled,
// not here.
void togglePickHoles(store::ProjectStore& store) {
  store.setMode(store.state().mode == store::Mode::Draw ? store::Mode::Pan : store::Mode::Draw);
}

}  // namespace quorrel::panels::operation
