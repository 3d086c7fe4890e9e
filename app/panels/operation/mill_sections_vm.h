#pragma once
// View models of the mill blocks of the operation panel: the cut and drawing
// buttons, the cut settings with their explanations, and the list of traced
// paths with their sizes. Plain C++; the actions call the store.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/estimate/timing_types.h"
#include "app/model/record_json.h"
#include "app/store/store.h"
#include "app/store/store_state.h"

namespace quorrel::panels::operation {

// The cut the layer is timed with: its effective cut settings' cut, or the
// centre-line cut when it has none.
records::MillCut cutInForce(const records::Layer& layer);

// The whole record a change writes: the defaults, overlaid by the settings
// in force, overlaid by the change. An older pocket record is read in.
records::MillOp writeMillOp(const records::Layer& layer, const std::function<void(records::MillOp&)>& change);
// Writes it to the active layer and drops the older pocket record.
void changeMillOp(store::ProjectStore& store, const std::function<void(records::MillOp&)>& change);
void setMillCut(store::ProjectStore& store, records::MillCut cut);
// "Change the cut to Contour": the defaults under the layer's own record.
void changeCutToContour(store::ProjectStore& store);

// ---- the "Mill" block -----------------------------------------------------------

enum class FacePathChoice { Auto, H, V, Hand };

struct ShapeButtonVM {
  std::string label;
  store::PathShape shape = store::PathShape::Box;
  bool pressed = false;
  friend bool operator==(const ShapeButtonVM&, const ShapeButtonVM&) = default;
};

struct MillSectionVM {
  records::MillCut cut = records::MillCut::Contour;
  bool showFacePath = false;
  FacePathChoice facePath = FacePathChoice::Hand;
  std::optional<std::string> faceLine;
  std::optional<std::string> faceWarn;
  bool scaleWarn = false;
  bool drawEnabled = false;  // tracing and shape buttons
  std::string traceLabel;
  bool tracePressed = false;
  std::vector<ShapeButtonVM> shapes;
  std::optional<std::string> deleteLabel;
  std::string deleteTooltip;
  bool deleteEnabled = false;
  std::string howText;
};

MillSectionVM millSectionVM(const store::State& s);

void chooseFacePath(store::ProjectStore& store, FacePathChoice choice);
void toggleTrace(store::ProjectStore& store);
void toggleShape(store::ProjectStore& store, store::PathShape shape);
void deleteLastPath(store::ProjectStore& store);

// ---- the cut settings -----------------------------------------------------------

enum class MillField {
  SidePasses,
  Stepover,
  StepoverPct,
  FinishPasses,
  StockToLeave,
  LinkPct,
  PlungePct,
  RampDeg,
  LeadIn
};

// What the quote file keeps of the setting a field edits: its box's range.
model::NumberRange millFieldRange(MillField field);

// The change a field's report stands for, or nothing when the edit changes
// nothing (a 0 step-over, entry feed or angle).
std::optional<std::function<void(records::MillOp&)>> millFieldEdit(MillField field, std::optional<double> v);
void editMillField(store::ProjectStore& store, MillField field, std::optional<double> v);

struct CutSettingsVM {
  bool noSettings = false;  // a centre-line cut
  bool contourButtonEnabled = false;
  std::string title;
  records::MillCut cut = records::MillCut::Contour;
  bool locked = false;
  // Values shown (which show follows the cut).
  int sidePasses = 1;
  double stepover = 0;
  double stepoverPct = 10;
  int finishPasses = 0;
  double stockToLeave = 0;
  double linkPct = 20;
  bool flip = false;
  bool chipThin = true;
  std::string chipThinLabel;  // with " (x 1.25)" while it raises the feed
  std::optional<std::string> warning;
  // The entry block.
  std::string entryTitle;
  std::optional<std::string> entryAdds;  // "(adds m:ss)", read on from the title
  records::MillEntry entry = records::MillEntry::Plunge;
  double plungePct = 50;
  bool showRamp = false;
  double rampDeg = 3;
  bool showLeadIn = false;
  double leadIn = 0;
  std::vector<std::string> explanation;
};

CutSettingsVM cutSettingsVM(const store::State& s, const estimate::LayerTiming* timing);

// ---- the path list --------------------------------------------------------------

enum class SizeKey { Length, Width, Height, Diameter, Radius };

struct SizeFieldVM {
  SizeKey key = SizeKey::Length;
  std::string label;
  double value = 0;  // inches
  friend bool operator==(const SizeFieldVM&, const SizeFieldVM&) = default;
};

struct PathCardVM {
  std::string id;
  int number = 0;
  std::string heading;  // "1. Box"
  std::string lengthText;
  std::string unit;
  bool showOtherSide = false;
  bool enabled = true;
  std::vector<SizeFieldVM> sizes;
  bool showTypedLength = false;
  std::optional<double> typedLength;
  std::string typedPlaceholder;
  std::optional<std::string> offsetNote;
};

struct PathListVM {
  std::vector<PathCardVM> cards;
};

PathListVM pathListVM(const store::State& s);

// The resized feature, or nothing when the size or the offset cannot be.
std::optional<records::Feature> resizeDrawnPath(const records::Feature& feature, SizeKey key, double value,
                                                double ppi);
void editPathSize(store::ProjectStore& store, const std::string& featureId, SizeKey key,
                  std::optional<double> v);
void editTypedLength(store::ProjectStore& store, const std::string& featureId, std::optional<double> v);

}  // namespace quorrel::panels::operation
