#pragma once
// The fields of the project store. State is a plain value copied once per
// action: its project records are shared Refs, so a copy costs a few pointers
// and a changed record is told by its pointer.

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/model/settings.h"
#include "app/records/records.h"

namespace quorrel::print {
struct PrintFacts;
}

namespace quorrel::store {

// Tool modes of the print view.
enum class Mode {
  Pan,
  Measure,
  Calibrate,
  CalView,
  LatheCenter,
  LatheStock,
  LatheOutline,
  LatheDxf,
  LatheProfile,
  LatheFace,
  MillProfile,
  Draw,
  PickText,
  SkBox,
  SkLine,
  SkArc,
  SkCircle,
  SkPoint,
  SkDim,
  SkMove,
};

std::string_view modeName(Mode mode);
std::optional<Mode> modeFromName(std::string_view name);
// The stock-sketch modes (their names start with "sk-").
bool isSketchMode(Mode mode);

enum class PathShape { Line, Arc, Box, Circle, Freehand };
enum class BottomTab { Ops, Quote };
enum class ReportKind { Customer, Shop };
enum class TextTarget { PartNo, Description };
enum class PanelName { Left, Right, Table };
enum class LatheStockKind { Bar, Outline };

struct PanelsShown {
  bool left = true;
  bool right = true;
  bool table = true;
  friend bool operator==(const PanelsShown&, const PanelsShown&) = default;
};

// A patch of panel sizes: only the given sizes change.
struct PanelSizePatch {
  std::optional<double> left;
  std::optional<double> right;
  std::optional<double> bottom;
};

using ShapeList = std::vector<records::SketchShape>;
using ToolList = std::vector<records::Tool>;
using MachineList = std::vector<records::Machine>;
using PartList = std::vector<records::Part>;

// A number that equals itself when it is NaN: with a plain double, a NaN
// field would make every action look like a change.
class StateNumber {
 public:
  StateNumber(double v = 0) : v_(v) {}  // implicit both ways: it stands in for a double
  operator double() const { return v_; }

  friend bool operator==(StateNumber a, StateNumber b) {
    return a.v_ == b.v_ || (std::isnan(a.v_) && std::isnan(b.v_));
  }
  template <class T>
  requires std::is_arithmetic_v<T>
  friend bool operator==(StateNumber a, T b) { return a == StateNumber(static_cast<double>(b)); }

 private:
  double v_;
};

// The seven project fields that form an undo step.
struct ProjectFields {
  records::Ref<records::SetupList> setups;
  records::Ref<records::SketchList> sketch;
  records::Ref<records::CalibrationMap> calibrations;
  records::Ref<records::ViewList> views;
  StateNumber stockThickness = 0;
  std::string materialId;
  records::Ref<records::QuoteSettings> quote;

  // Equal when every record is the same one (identity) and the plain values
  // are equal.
  friend bool operator==(const ProjectFields&, const ProjectFields&) = default;
};

struct State {
  // Print and page.
  std::optional<std::string> pdfName;
  int pageCount = 0;
  int page = 1;
  std::optional<std::string> awaitingPrint;
  std::shared_ptr<const print::PrintFacts> printFacts;

  Mode mode = Mode::Pan;
  std::optional<Mode> pendingMode;
  records::Units units = records::Units::In;

  // Project fields (the undo snapshot).
  std::string materialId;
  records::Ref<records::SetupList> setups = records::emptyRef<records::SetupList>();
  records::Ref<records::CalibrationMap> calibrations = records::emptyRef<records::CalibrationMap>();
  records::Ref<records::ViewList> views = records::emptyRef<records::ViewList>();
  records::Ref<records::SketchList> sketch = records::emptyRef<records::SketchList>();
  StateNumber stockThickness = 0;
  records::Ref<records::QuoteSettings> quote = records::defaultQuoteSettingsRef();

  std::string activeSetupId;
  std::string activeLayerId;

  records::Ref<MachineList> savedMachines = records::emptyRef<MachineList>();
  records::Ref<ToolList> savedTools = records::emptyRef<ToolList>();

  std::optional<std::string> selectedSketchId;
  records::Ref<ShapeList> pendingImport;  // null: nothing waits
  records::Ref<ShapeList> latheImport;    // null: nothing waits
  bool latheImportCore = false;
  bool showStock = true;
  std::optional<std::string> stockNote;
  std::optional<std::string> notice;
  PathShape pathShape = PathShape::Line;
  std::optional<TextTarget> textTarget;

  bool canUndo = false;
  bool canRedo = false;
  std::int64_t libraryRev = 0;
  // Counts the store's changes to the remembered rates, which live outside
  // the store, so the views that show them are told.
  std::int64_t ratesRev = 0;

  records::Ref<PartList> parts = records::emptyRef<PartList>();
  std::string activePartId;

  // Shared view state.
  bool libraryOpen = false;
  BottomTab bottomTab = BottomTab::Ops;
  std::optional<ReportKind> reportRequest;
  bool setupAsk = false;
  bool reviewOpen = false;
  bool askingSetup = false;
  StateNumber uiZoom = 1;
  PanelsShown panels;
  bool sightLines = true;
  model::PanelSizes panelSize;

  ProjectFields snapshot() const {
    return {setups, sketch, calibrations, views, stockThickness, materialId, quote};
  }

  // Same field values, records compared by identity. Every field takes part,
  // so a new one can never be missed when changes are told.
  friend bool operator==(const State&, const State&) = default;
};

}  // namespace quorrel::store
