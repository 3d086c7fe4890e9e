#pragma once
// The lathe block's view model: the common frame (warnings, cycle, spindle
// limit) and the controls and plain-words summaries of each cycle. Plain
// C++; the actions call the store.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/estimate/lathe_frame.h"
#include "app/estimate/timing_types.h"
#include "app/store/store.h"
#include "app/store/store_state.h"
#include "app/ui/dxf_import_flow.h"

namespace quorrel::panels::operation {

// A drawing button that toggles one canvas mode.
struct ModeButtonVM {
  std::string label;
  store::Mode mode = store::Mode::Pan;
  bool pressed = false;
  bool enabled = false;
  friend bool operator==(const ModeButtonVM&, const ModeButtonVM&) = default;
};

struct ChoiceVM {
  std::string value;
  std::string label;
  friend bool operator==(const ChoiceVM&, const ChoiceVM&) = default;
};

struct RoughVM {
  bool showCasting = false;  // inside: casting stock, core from profile
  bool importPressed = false;
  bool importEnabled = false;
  bool coreFromProfileEnabled = false;
  bool showFlip = false;
  bool showCastingNote = false;
  std::optional<std::string> coredLine;
  std::string coredNote;
  bool showStockFields = false;
  std::string stockDiaLabel;
  double stockDia = 0;
  double stockLen = 0;
  std::optional<std::string> noStockNote;
  double doc = 0;
  double finishAllowance = 0;
  bool undercuts = false;
  bool contourPass = true;
  std::string summary;
  std::optional<std::string> warning;
};

struct FinishVM {
  std::vector<ChoiceVM> follow;  // empty: no rough layer to follow
  std::string followValue;
  std::string followNote;
  bool followEnabled = false;
  bool undercuts = false;
  int passes = 1;
  std::string summary;
};

struct FaceVM {
  bool showStock = false;
  double stockDia = 0;
  int passes = 1;
  std::string summary;
};

struct GrooveBox {
  double inner = 0;
  double outer = 0;
  double width = 0;
  double z0 = 0;
  friend bool operator==(const GrooveBox&, const GrooveBox&) = default;
};

struct GrooveVM {
  bool inside = false;
  double insertWidth = 0;
  std::optional<GrooveBox> box;  // the size fields show with a box and no traced shape
  std::string upperLabel;        // "Bore diameter" or "Top diameter"
  double upperDia = 0;
  double bottomDia = 0;
  std::string summary;
};

struct CutoffVM {
  bool transfer = false;
  double transferSec = 10;
  std::string summary;
};

struct ThreadLine {
  double r = 0;
  double z0 = 0;
  double len = 0;
  friend bool operator==(const ThreadLine&, const ThreadLine&) = default;
};

struct ThreadVM {
  bool showTypeItIn = false;
  bool typeItInEnabled = false;
  std::optional<ThreadLine> line;
  std::string startLabel;
  bool inside = false;
  bool tpi = true;
  double pitchValue = 16;  // TPI, or the pitch in mm
  std::optional<double> passes;
  std::string passesPlaceholder;
  std::string summary;
};

struct LatheDrillVM {
  double holeDepth = 0;
  records::DrillCycle cycle = records::DrillCycle::G81;
  bool showPeck = false;
  std::optional<double> peckDepth;
  std::string peckPlaceholder;
};

struct LatheSectionVM {
  std::optional<std::string> warning;
  records::LatheCycle cycle = records::LatheCycle::Face;
  std::optional<double> g50;
  std::string g50Placeholder;
  std::string g50Note;
  bool locked = false;
  bool inside = false;
  bool borrowed = false;
  bool cored = false;
  std::vector<ModeButtonVM> buttons;

  RoughVM rough;
  FinishVM finish;
  FaceVM face;
  GrooveVM groove;
  CutoffVM cutoff;
  ThreadVM thread;
  LatheDrillVM drill;
};

inline constexpr std::string_view kCastingStockDefault = "0.1";

// `castingStock` is the section's own casting stock per side (inches).
LatheSectionVM latheSectionVM(const store::State& s, const estimate::LayerTiming* timing,
                              std::optional<double> castingStock);

// The lathe cycles in menu order with their labels, as drop-down choices.
std::vector<ChoiceVM> latheCycleChoices();

// ---- pure helpers --------------------------------------------------------------

// The G50 value stored for a typed one: rounded; nothing below 1 RPM.
std::optional<double> g50FromEdit(std::optional<double> v);
// The profile taken in by the casting stock, never closer than 0.005 in to the axis.
std::vector<records::Point> coreFromProfile(const estimate::LatheFrame& frame,
                                            const std::vector<records::Point>& profile, double castingStock);
GrooveBox grooveBoxFromFrame(const estimate::LatheFrame& frame, const records::StockBox& box);
enum class GrooveEdit { Width, Upper, Bottom };
// The box after a size edit, or nothing unless outer > inner >= 0.
std::optional<records::StockBox> setGrooveBox(const estimate::LatheFrame& frame, GrooveBox box, bool inside,
                                              GrooveEdit edit, double value);
std::optional<ThreadLine> threadLine(const estimate::LatheFrame& frame,
                                     const std::vector<records::Point>& profile);
// "Type it in": at the bar radius (else 0.5 in), from z 0, 1 in long.
ThreadLine typeItInLine(double barRadius);
// A grooving or cutoff tool named after its width takes the new width.
std::string retitleWidthTool(std::string_view name, double width, records::Units units);

// ---- actions -------------------------------------------------------------------

void editG50(store::ProjectStore& store, std::optional<double> v);
void editLatheStockSize(store::ProjectStore& store, std::optional<double> radius,
                        std::optional<double> length);
void editDoc(store::ProjectStore& store, std::optional<double> v);
void editFinishAllowance(store::ProjectStore& store, std::optional<double> v);
void editLathePasses(store::ProjectStore& store, std::optional<double> v);
void setFollows(store::ProjectStore& store, const std::string& layerId);
void makeCoreFromProfile(store::ProjectStore& store, double castingStock);
// Reads a chosen core file; the notice when it stops. One that goes on tells
// only what it left out of the file, and leaves no earlier notice standing.
void importCoreDxf(store::ProjectStore& store, std::string_view fileName, std::string_view text);
// The same for a file being read: applied once it is read, on the layer
// that asked.
void landCoreDxf(store::ProjectStore& store, ui::DxfImport read);
void startCoreDxfImport(ui::DxfImports& imports, store::ProjectStore& store, ui::DxfFile file);
void editInsertWidth(store::ProjectStore& store, std::optional<double> v);
void editGroove(store::ProjectStore& store, GrooveEdit edit, std::optional<double> v);
enum class ThreadEdit { MajorDia, StartZ, Length };
void editThread(store::ProjectStore& store, ThreadEdit edit, std::optional<double> v);
void typeItIn(store::ProjectStore& store);
void editThreadPitch(store::ProjectStore& store, std::optional<double> v, bool tpi);
void editThreadPasses(store::ProjectStore& store, std::optional<double> v);
void editTransferSec(store::ProjectStore& store, std::optional<double> v);
void editLatheHoleDepth(store::ProjectStore& store, std::optional<double> v);

}  // namespace quorrel::panels::operation
