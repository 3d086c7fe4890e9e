#pragma once
// View models of the mill blocks of the operation panel: the cut and drawing
// buttons, the cut settings with their explanations, and the list of traced
// paths with their sizes. Plain C++; the actions call the store.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/estimate/timing_types.h"
#include "app/store/store.h"
#include "app/store/store_state.h"

namespace quorrel::panels::operation {

// The cut the layer is timed with: its effective cut settings' cut, or the
// centre-line cut when it has none.
model::MillCut cutInForce(const model::Layer& layer);

// The whole record a change writes: the defaults, overlaid by the settings
// in force, overlaid by the change. An older pocket record is read in.
model::MillOp writeMillOp(const model::Layer& layer, const std::function<void(model::MillOp&)>& change);
// Writes it to the active layer and drops the older pocket record.
void changeMillOp(model::ProjectStore& store, const std::function<void(model::MillOp&)>& change);
void setMillCut(model::ProjectStore& store, model::MillCut cut);
// "Change the cut to Contour": the defaults under the layer's own record.
void changeCutToContour(model::ProjectStore& store);

// ---- the "Mill" block -----------------------------------------------------------

enum class FacePathChoice { Auto, H, V, Hand };

struct ShapeButtonVM {
  std::string label;
  model::PathShape shape = model::PathShape::Box;
  bool pressed = false;
  friend bool operator==(const ShapeButtonVM&, const ShapeButtonVM&) = default;
};

struct MillSectionVM {
  model::MillCut cut = model::MillCut::Contour;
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

MillSectionVM millSectionVM(const model::State& s);

void chooseFacePath(model::ProjectStore& store, FacePathChoice choice);
void toggleTrace(model::ProjectStore& store);
void toggleShape(model::ProjectStore& store, model::PathShape shape);
void deleteLastPath(model::ProjectStore& store);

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

// The change a field's report stands for, or nothing when the edit changes
// nothing (a 0 step-over, entry feed or angle).
std::optional<std::function<void(model::MillOp&)>> millFieldEdit(MillField field, std::optional<double> v);
void editMillField(model::ProjectStore& store, MillField field, std::optional<double> v);

struct CutSettingsVM {
  bool noSettings = false;  // a centre-line cut
  bool contourButtonEnabled = false;
  std::string title;
  model::MillCut cut = model::MillCut::Contour;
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
  std::optional<std::string> entryAdds;  // " (adds m:ss)"
  model::MillEntry entry = model::MillEntry::Plunge;
  double plungePct = 50;
  bool showRamp = false;
  double rampDeg = 3;
  bool showLeadIn = false;
  double leadIn = 0;
  std::vector<std::string> explanation;
};

CutSettingsVM cutSettingsVM(const model::State& s, const estimate::LayerTiming* timing);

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

PathListVM pathListVM(const model::State& s);

// The resized feature, or nothing when the size or the offset cannot be.
std::optional<model::Feature> resizeDrawnPath(const model::Feature& feature, SizeKey key, double value,
                                              double ppi);
void editPathSize(model::ProjectStore& store, const std::string& featureId, SizeKey key,
                  std::optional<double> v);
void editTypedLength(model::ProjectStore& store, const std::string& featureId, std::optional<double> v);

}  // namespace quorrel::panels::operation
