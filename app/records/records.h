#pragma once
// The records of a quote project. They are immutable values: a change builds a
// new copy of the changed record and of every record on the path to it, so an
// unchanged record keeps its pointer and "changed?" is a pointer compare.
//
// Lengths are in inches, print coordinates in page units, feeds in in/min,
// speeds in SFM, times in seconds unless a name says otherwise, rates in $/hr.
//
// Optional keys of the stored file are std::optional (absent when unset); the
// few keys whose file form tells absent and null apart are Opt<T>. Each record
// that is stored keeps the keys it does not know in `extra` (see extras.h);
// a known key whose stored value could not be read is kept there too, so it
// is written back unchanged while the typed field reads as absent.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/records/extras.h"
#include "app/records/records_geometry.h"
#include "app/records/records_tooling.h"

namespace quorrel::records {

// ---------------------------------------------------------------------------
// Sharing

template <class T>
using Ref = std::shared_ptr<const T>;

template <class T>
Ref<T> makeRef(T value) {
  return std::make_shared<const T>(std::move(value));
}

// One shared, default-constructed value per type, so Ref fields are never
// null and an empty list costs no allocation.
template <class T>
const Ref<T>& emptyRef() {
  static const Ref<T> empty = std::make_shared<const T>();
  return empty;
}

// Bytes of a print or picture, shared by the part tabs, the reader and the
// saver; never copied by a record change.
using Blob = std::shared_ptr<const std::vector<std::uint8_t>>;
// The bytes read as text (a quote or a drawing); empty for none.
inline std::string_view textOf(const Blob& bytes) {
  return bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())
               : std::string_view();
}

// A value that may be absent (key left out), null (key written as null) or
// set. Readers that only care for the value treat absent and null alike.
template <class T>
class Opt {
 public:
  Opt() = default;
  Opt(T value) : value_(std::move(value)) {}  // NOLINT: a value converts implicitly
  static Opt null() {
    Opt o;
    o.null_ = true;
    return o;
  }

  bool isAbsent() const { return !value_ && !null_; }
  bool isNull() const { return null_; }
  bool hasValue() const { return value_.has_value(); }
  const T& value() const { return *value_; }
  T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }
  // The value as a plain optional: absent and null both give nothing.
  const std::optional<T>& get() const { return value_; }

  friend bool operator==(const Opt&, const Opt&) = default;

 private:
  std::optional<T> value_;
  bool null_ = false;
};

// ---------------------------------------------------------------------------
// Enumerations. Each has a text table for the file; the file texts are the
// names given in the comments.

enum class Units { In, Mm };                              // "in" "mm"
enum class Spindle { Main, Sub };                         // "main" "sub"
enum class FeatureKind { Freehand, Holes };               // "freehand" "holes"
enum class MillCut { Contour, Path, Perimeter, Pocket };  // "contour" "path" "perimeter" "pocket"
enum class MillEntry { Plunge, Ramp, Helix };             // "plunge" "ramp" "helix"
enum class LatheCycle {                                   // "face" "od-rough" "od-finish" "drill"
  Face,
  OdRough,
  OdFinish,
  Drill,
  IdRough,
  IdFinish,  // "id-rough" "id-finish" "groove"
  Groove,
  Thread,
  Cutoff  // "thread" "cutoff"
};
enum class DrillCycle { G81, G83, G73 };                   // "g81" "g83" "g73"
enum class FaceDir { Auto, H, V };                         // "auto" "h" "v"
enum class MacroRole { Spot, Drill, Tap, Port, PortTap };  // "spot" "drill" "tap" "port" "porttap"

namespace detail {
template <class E, std::size_t N>
constexpr std::string_view enumName(E e, const std::string_view (&names)[N]) {
  const auto i = static_cast<std::size_t>(e);
  return i < N ? names[i] : names[0];
}
template <class E, std::size_t N>
constexpr std::optional<E> enumFromName(std::string_view text, const std::string_view (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == text) return static_cast<E>(i);
  }
  return std::nullopt;
}
inline constexpr std::string_view kUnitsNames[] = {"in", "mm"};
inline constexpr std::string_view kSpindleNames[] = {"main", "sub"};
inline constexpr std::string_view kFeatureKindNames[] = {"freehand", "holes"};
inline constexpr std::string_view kMillCutNames[] = {"contour", "path", "perimeter", "pocket"};
inline constexpr std::string_view kMillEntryNames[] = {"plunge", "ramp", "helix"};
inline constexpr std::string_view kLatheCycleNames[] = {
    "face", "od-rough", "od-finish", "drill", "id-rough", "id-finish", "groove", "thread", "cutoff"};
inline constexpr std::string_view kDrillCycleNames[] = {"g81", "g83", "g73"};
inline constexpr std::string_view kFaceDirNames[] = {"auto", "h", "v"};
inline constexpr std::string_view kMacroRoleNames[] = {"spot", "drill", "tap", "port", "porttap"};
}  // namespace detail

constexpr std::string_view unitsName(Units v) { return detail::enumName(v, detail::kUnitsNames); }
constexpr std::string_view spindleName(Spindle v) { return detail::enumName(v, detail::kSpindleNames); }
constexpr std::string_view featureKindName(FeatureKind v) {
  return detail::enumName(v, detail::kFeatureKindNames);
}
constexpr std::string_view millCutName(MillCut v) { return detail::enumName(v, detail::kMillCutNames); }
constexpr std::string_view millEntryName(MillEntry v) { return detail::enumName(v, detail::kMillEntryNames); }
constexpr std::string_view latheCycleName(LatheCycle v) {
  return detail::enumName(v, detail::kLatheCycleNames);
}
constexpr std::string_view drillCycleName(DrillCycle v) {
  return detail::enumName(v, detail::kDrillCycleNames);
}
constexpr std::string_view faceDirName(FaceDir v) { return detail::enumName(v, detail::kFaceDirNames); }
constexpr std::string_view macroRoleName(MacroRole v) { return detail::enumName(v, detail::kMacroRoleNames); }

constexpr std::optional<Units> unitsFromName(std::string_view t) {
  return detail::enumFromName<Units>(t, detail::kUnitsNames);
}
constexpr std::optional<Spindle> spindleFromName(std::string_view t) {
  return detail::enumFromName<Spindle>(t, detail::kSpindleNames);
}
constexpr std::optional<FeatureKind> featureKindFromName(std::string_view t) {
  return detail::enumFromName<FeatureKind>(t, detail::kFeatureKindNames);
}
constexpr std::optional<MillCut> millCutFromName(std::string_view t) {
  return detail::enumFromName<MillCut>(t, detail::kMillCutNames);
}
constexpr std::optional<MillEntry> millEntryFromName(std::string_view t) {
  return detail::enumFromName<MillEntry>(t, detail::kMillEntryNames);
}
constexpr std::optional<LatheCycle> latheCycleFromName(std::string_view t) {
  return detail::enumFromName<LatheCycle>(t, detail::kLatheCycleNames);
}
constexpr std::optional<DrillCycle> drillCycleFromName(std::string_view t) {
  return detail::enumFromName<DrillCycle>(t, detail::kDrillCycleNames);
}
constexpr std::optional<FaceDir> faceDirFromName(std::string_view t) {
  return detail::enumFromName<FaceDir>(t, detail::kFaceDirNames);
}
constexpr std::optional<MacroRole> macroRoleFromName(std::string_view t) {
  return detail::enumFromName<MacroRole>(t, detail::kMacroRoleNames);
}

// ---------------------------------------------------------------------------
// Scale records

// The scale of a whole page: a dimension the user knows, from a to b.
struct Calibration {
  Point a;
  Point b;
  double trueInches = 0;
  double ppi = 0;  // page units per true inch
  Extras extra;
  friend bool operator==(const Calibration&, const Calibration&) = default;
};

// A rectangle of a page drawn at its own scale (x0 <= x1, y0 <= y1).
struct DetailView {
  std::string id;
  int page = 1;
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  double trueInches = 0;
  double ppi = 0;
  Extras extra;
  friend bool operator==(const DetailView&, const DetailView&) = default;
};

using CalibrationMap = std::map<int, Calibration>;  // by page number, from 1
using ViewList = std::vector<DetailView>;

// ---------------------------------------------------------------------------
// Lathe records

// The turned part's axis on the print, squared to the nearer page axis.
struct Centerline {
  int page = 1;
  Point a;
  Point b;
  std::optional<Spindle> spindle;  // the setup's spindle; absent in older files
  Extras extra;
  friend bool operator==(const Centerline&, const Centerline&) = default;
};

// Bar stock (a on the axis at one end, b the far corner at the stock radius),
// or the box drawn over a groove or cutoff.
struct StockBox {
  Point a;
  Point b;
  Extras extra;
  friend bool operator==(const StockBox&, const StockBox&) = default;
};

// Cycle settings of a lathe layer.
struct LatheOp {
  LatheCycle cycle = LatheCycle::Face;
  double doc = 0.1;  // depth of cut per side
  double finishAllowance = 0.01;
  int passes = 1;
  std::optional<StockBox> stock;
  std::optional<std::vector<Point>> stockOutline;
  std::optional<Point> stockZero;
  std::optional<std::vector<Point>> coreOutline;
  std::optional<std::vector<Point>> profile;
  std::optional<std::string> follows;  // id of a roughing layer; may name no layer
  std::optional<Point> faceAt;
  std::optional<bool> undercuts;      // absent = no
  std::optional<bool> contourPass;    // absent = yes
  std::optional<bool> inside;         // absent = no
  std::optional<double> threadPitch;  // absent = 1/16
  Opt<int> threadPasses;              // absent or null = worked out from the pitch
  std::optional<bool> transfer;       // absent = no
  std::optional<double> transferSec;  // absent = 10
  Extras extra;
  friend bool operator==(const LatheOp&, const LatheOp&) = default;
};

// The setup's stock layer works from these cycles' stock.
constexpr bool usesSetupStock(LatheCycle c) {
  return c == LatheCycle::Face || c == LatheCycle::OdRough || c == LatheCycle::Drill;
}

// ---------------------------------------------------------------------------
// Mill records

// Cut settings of a mill layer; an absent field takes the estimator's default.
struct MillOp {
  std::optional<MillCut> cut;  // absent = contour
  std::optional<double> stockToLeave;
  std::optional<double> stepoverPct;
  std::optional<double> stepover;  // wins over stepoverPct when above 0
  std::optional<double> linkPct;
  std::optional<bool> chipThin;
  std::optional<int> sidePasses;
  std::optional<int> finishPasses;
  std::optional<bool> flip;
  std::optional<MillEntry> entry;
  std::optional<double> plungePct;
  std::optional<double> rampDeg;
  std::optional<double> leadIn;
  Extras extra;
  friend bool operator==(const MillOp&, const MillOp&) = default;
};

// The face path of the layer is worked out from the stock box of a page.
struct AutoFace {
  FaceDir dir = FaceDir::Auto;
  int page = 1;
  Extras extra;
  friend bool operator==(const AutoFace&, const AutoFace&) = default;
};

// Membership of a tapped-hole or port group. groupId may outlive the group.
struct LayerMacro {
  std::string groupId;
  MacroRole role = MacroRole::Drill;
  std::string autoName;
  Extras extra;
  friend bool operator==(const LayerMacro&, const LayerMacro&) = default;
};

// ---------------------------------------------------------------------------
// Features

// Something traced on the print for a layer: a tool path or hole centres.
struct Feature {
  std::string id;
  FeatureKind kind = FeatureKind::Freehand;
  int page = 1;
  std::vector<Point> points;
  // Freehand only. The drawn shape's kind and geometry; its id, page and group
  // are not used.
  std::optional<SketchShape> shape;
  std::optional<std::vector<Point>> traced;  // part line before the offset
  std::optional<double> offsetIn;            // + is left of travel; outside for boxes and circles
  std::optional<bool> closed;
  Opt<double> lengthOverrideIn;  // typed path length
  Extras extra;
  friend bool operator==(const Feature&, const Feature&) = default;
};

using FeatureList = std::vector<Ref<Feature>>;

// ---------------------------------------------------------------------------
// Layers and setups

// One tool operation.
struct Layer {
  std::string id;
  std::string name;
  Tool tool;
  std::string color;  // "#RRGGBB"
  Ref<FeatureList> features = emptyRef<FeatureList>();
  bool visible = true;
  bool locked = false;
  double totalDepth = 0.1;
  double depthPerPass = 0;  // 0 = whole depth in one pass
  int holeCount = 1;
  double holeDepth = 0.5;
  std::optional<double> sfmOverride;       // written as null when unset
  std::optional<double> chipLoadOverride;  // written as null when unset
  double feedOverridePct = 100;
  std::optional<std::string> op;  // operation kind that made the layer
  std::optional<MillOp> millOp;
  Extras areaRough;  // older pocket settings, kept raw; null when absent
  std::optional<AutoFace> autoFace;
  std::optional<bool> depthSet;
  std::optional<LayerMacro> macro;
  std::optional<LatheOp> lathe;          // present exactly on lathe layers
  std::optional<DrillCycle> drillCycle;  // absent = g81
  Opt<double> peckDepth;                 // absent, null or <= 0 = 0.25 x tool diameter
  Extras extra;

  bool isLathe() const { return lathe.has_value(); }
  friend bool operator==(const Layer&, const Layer&) = default;
};

using LayerList = std::vector<Ref<Layer>>;

// One machine setup.
struct Setup {
  std::string id;
  std::string name;
  Machine machine;
  std::optional<Spindle> spindle;                 // lathe setups
  Ref<LayerList> layers = emptyRef<LayerList>();  // never empty in a project
  std::optional<Centerline> centerline;
  Opt<double> g50;                       // typed spindle limit (rpm); absent, null or <= 0 = automatic
  std::optional<double> cycleAdjustPct;  // absent = 100
  std::optional<double> loadUnloadSec;   // absent = 30 in pricing
  std::optional<double> setupHours;      // absent = 1 in pricing
  Extras extra;
  friend bool operator==(const Setup&, const Setup&) = default;
};

using SetupList = std::vector<Ref<Setup>>;
using SketchList = std::vector<Ref<SketchShape>>;

// ---------------------------------------------------------------------------
// Quote settings

// The quote record of a part. Default-constructed it equals
// defaultQuoteSettings().
struct QuoteSettings {
  std::vector<double> lots{1, 10, 25, 100};
  double materialCost = 0;
  double materialMarkupPct = 15;
  double outsideCost = 0;
  double marginPct = 30;  // held to 0..95 when used
  double toolSetupMin = 10;
  double boreToolSetupMin = 20;
  double faiMin = 30;
  double engineeringHr = 1;
  std::optional<double> laborRate;    // null = remembered labour rate; always written
  std::optional<double> toolingCost;  // absent = 0
  Opt<double> toolingQty;             // absent or null = each lot
  std::optional<bool> toolingSeparate;
  std::optional<bool> materialSupplied;
  std::optional<bool> materialOk;
  std::optional<bool> machineOk;
  std::optional<bool> shopDollars;
  std::optional<std::string> customer;
  std::optional<std::string> partNo;
  std::optional<std::string> description;
  std::optional<std::string> quoteNo;
  std::optional<std::string> leadTime;
  std::optional<std::string> shipping;
  std::optional<std::string> notes;
  std::optional<std::string> reviewedSig;
  Extras extra;
  friend bool operator==(const QuoteSettings&, const QuoteSettings&) = default;
};

inline const QuoteSettings& defaultQuoteSettings() {
  static const QuoteSettings defaults{};
  return defaults;
}

// The shared default record, for stores and parts that start from it.
inline const Ref<QuoteSettings>& defaultQuoteSettingsRef() {
  static const Ref<QuoteSettings> defaults = std::make_shared<const QuoteSettings>();
  return defaults;
}

// ---------------------------------------------------------------------------
// Project and part tabs

// A JPEG picture of a print page with its pixel size.
struct PrintImage {
  Blob jpeg;
  int width = 0;
  int height = 0;
  friend bool operator==(const PrintImage&, const PrintImage&) = default;
};

// One part of a quote as the store holds it. The print bytes and picture
// live with the part tab, not here.
struct Project {
  Units units = Units::In;
  std::string materialId;
  std::optional<std::string> pdfName;  // null when there is no print
  Ref<CalibrationMap> calibrations = emptyRef<CalibrationMap>();
  Ref<ViewList> views = emptyRef<ViewList>();
  Ref<SetupList> setups = emptyRef<SetupList>();  // never empty in a store
  Ref<SketchList> sketch = emptyRef<SketchList>();
  double stockThickness = 0;
  Ref<QuoteSettings> quote = defaultQuoteSettingsRef();
  std::optional<Material> material;  // copy of the project's material row
  Extras extra;
  friend bool operator==(const Project&, const Project&) = default;
};

// One part tab of a multi-part quote.
struct Part {
  std::string id;
  Ref<Project> project = emptyRef<Project>();
  Blob bytes;    // the print file, or null
  int page = 1;  // page shown when the tab was left
  std::optional<PrintImage> picture;
};

}  // namespace quorrel::records
