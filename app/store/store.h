#pragma once
// ProjectStore: the one application store. It holds the project being edited,
// the open print's page state, the part tabs, the saved tools and machines
// and the view state several views share, with one method per named action.
//
// Each public action commits at most once (one undo step at most); an action
// given unusable input commits nothing. The undo history and then the
// automatic facing sync observe every commit; subscribers are told once,
// after the outermost action (and the steps it deferred) has run.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/library_file.h"
#include "app/model/settings.h"
#include "app/store/store_env.h"
#include "app/store/store_state.h"
#include "app/store/undo.h"

namespace quorrel::store {

// A change of the pricing keys of one setup. Each given key is set; an inner
// nothing removes the key (for the rate: sets it to null).
struct SetupQuotePatch {
  std::optional<std::optional<double>> hourlyRate;
  std::optional<std::optional<double>> cycleAdjustPct;
  std::optional<std::optional<double>> loadUnloadSec;
  std::optional<std::optional<double>> setupHours;
};

struct SketchReplacement {
  std::string id;
  records::SketchShape shape;
};

class ProjectStore {
 public:
  // Makes the start-up store: settings read, one empty mill setup, mode pan,
  // and one part tab holding that project.
  explicit ProjectStore(StoreEnv env);
  ProjectStore(const ProjectStore&) = delete;
  ProjectStore& operator=(const ProjectStore&) = delete;

  const State& state() const { return s_; }
  const StoreEnv& env() const { return env_; }

  // Told once per outermost action that changed the state, with the state
  // now and the state before it. A listener may call actions; they are
  // reported in a further round, never nested. A listener unsubscribed
  // during a round is not called again, not even later in that round. If a
  // listener throws, the others are still told and the first exception
  // leaves the outermost action once the store has settled.
  using Listener = std::function<void(const State& now, const State& before)>;
  std::size_t subscribe(Listener listener);
  void unsubscribe(std::size_t token);

  // Runs several actions as one outermost call: deferred steps and
  // listeners run once, after all of them.
  void batch(const std::function<void()>& actions);

  // The unsaved-changes flag.
  bool isDirty() const { return history_.isDirty(); }
  void clearDirty() { history_.clearDirty(); }
  const History& history() const { return history_; }
  // Counts the projects put in place (New, a quote or a part opened), so
  // work begun for one project can tell that the window has left it.
  std::uint64_t projectLoads() const { return projectLoads_; }

  // --- print, page and messages ---------------------------------------------
  void setPdf(std::optional<std::string> name, int pageCount, bool keep);
  void setPage(int page);
  void setPrintFacts(std::shared_ptr<const print::PrintFacts> facts);
  void setStockNote(std::optional<std::string> text);
  void setNotice(std::optional<std::string> text);
  void setUnits(records::Units units);
  void setMode(Mode mode);
  void pickText(TextTarget target);
  void setPathShape(PathShape shape);

  // --- scales ---------------------------------------------------------------
  void setCalibration(int page, records::Point a, records::Point b, double trueInches);
  void addView(int page, records::Point corner1, records::Point corner2, records::Point a, records::Point b,
               double trueInches);
  void deleteView(const std::string& id);

  // --- stock sketch ---------------------------------------------------------
  void addSketch(int page, records::SketchShape shape);
  void addSketchGroup(int page, std::vector<records::SketchShape> shapes);
  void replaceSketch(const std::string& id, const records::SketchShape& shape);
  void replaceSketchMany(const std::vector<SketchReplacement>& list, bool noTag = false);
  void deleteSketch(const std::string& id);
  void selectSketch(std::optional<std::string> id);
  void setPendingImport(std::optional<ShapeList> shapes);
  void setShowStock(bool show);

  // --- traced features and holes (active layer or its group) ----------------
  void addFeature(records::Feature feature);
  void patchFeature(const std::string& id, const std::function<void(records::Feature&)>& patch);
  void deleteFeature(const std::string& id);
  void reverseFeature(const std::string& id);
  void addHolePoint(int page, records::Point point);
  void addHolePoints(int page, const std::vector<records::Point>& points);
  void removeHolePoint(int page, records::Point point, double radius);
  void clearFeatures();

  // --- lathe centerline and stock (active setup) ----------------------------
  void setCenterline(int page, records::Point a, records::Point b);
  void setSpindle(records::Spindle spindle);
  void updateLathe(const std::function<void(records::LatheOp&)>& patch);
  void setLatheCycle(records::LatheCycle cycle);
  void setLatheStock(const records::StockBox& box);
  void setBarStock(const records::StockBox& box);
  void deleteLatheStock();
  void setStockOutline(const std::vector<records::Point>& points, std::optional<records::Point> zero,
                       bool core, std::optional<std::vector<records::Point>> coreOutline = std::nullopt);
  void flipLatheStock(bool activeOnly);
  void drawLatheStock(LatheStockKind kind = LatheStockKind::Bar);
  void startLatheImport(ShapeList shapes, bool core = false);

  // --- view state -------------------------------------------------------------
  void togglePanel(PanelName panel);
  void setPanelSize(const PanelSizePatch& patch);
  void toggleSightLines();
  void zoomUi(double step);
  void setBottomTab(BottomTab tab);
  void setLibraryOpen(bool open);
  void setSetupAsk(bool open);
  void setReviewOpen(bool open);
  void requestReport(std::optional<ReportKind> kind);

  // --- the frame's own writes -------------------------------------------------
  // The material read off the print, as a preselection: no undo step and not
  // an unsaved change.
  void preselectMaterial(const std::string& materialId);
  // The question over the print is showing (read by the canvas).
  void setAskingSetup(bool asking);
  // The first-run shop rate, given to every setup machine without a rate: no
  // undo step and not an unsaved change.
  void applyWelcomeRate(double rate);

  // --- project and parts ------------------------------------------------------
  void newQuote();
  void loadProject(const records::Project& project, bool keepPrint);
  records::Project toProject() const;
  void stashPart(records::Blob bytes, std::optional<records::PrintImage> picture);
  void setParts(PartList parts, std::string activePartId);
  void movePart(const std::string& partId, int step);
  void patchPart(const std::string& partId,
                 const std::function<records::Project(const records::Project&)>& change);

  // --- quote, material and rates ---------------------------------------------
  void setQuote(const std::function<void(records::QuoteSettings&)>& patch);
  void patchSetupQuote(const std::string& setupId, const SetupQuotePatch& patch);
  void setMaterial(const std::string& materialId);

  // --- materials table and library -------------------------------------------
  // The bound of the library the table would pass; nothing changes then.
  // Nothing when it is applied.
  std::optional<model::LibraryOver> applyMaterials(std::vector<records::Material> rows);
  // The bound of the library the merge would pass; nothing changes then.
  // Nothing when it is brought in.
  std::optional<model::LibraryOver> importLibrary(const model::LibraryFile& library);

  // --- setups ---------------------------------------------------------------
  void addSetup(std::optional<records::MachineType> type = std::nullopt);
  void renameSetup(const std::string& setupId, std::string name);
  void deleteSetup(const std::string& setupId);
  void toggleSetupVisible(const std::string& setupId);
  void setSetupG50(std::optional<double> rpm);
  void useMachineType(records::MachineType type);
  void pickMachineType(records::MachineType type);

  // --- layers -----------------------------------------------------------------
  void selectLayer(const std::string& layerId);
  void addLayer(const std::string& setupId);
  void duplicateLayer(const std::string& layerId);
  void deleteLayer(const std::string& layerId);
  void moveLayer(const std::string& layerId, int step);
  void patchLayer(const std::string& layerId, const std::function<void(records::Layer&)>& patch);
  void updateLayer(const std::function<void(records::Layer&)>& patch);

  // --- operations and the guided workflow ------------------------------------
  void advance();
  void addOperation(std::string_view kind, std::optional<records::Tool> tool = std::nullopt);

  // --- undo -------------------------------------------------------------------
  void undo();
  void redo();
  // A box's edit, from its first key. While its text stands for no number
  // the project (and the rates its keys remembered) is put back as it was
  // when the edit began and the steps its keys took are forgotten, so it
  // leaves no undo step; the edit goes on.
  // False (nothing done) when the project is as it began, or a change from
  // elsewhere, an undo or a redo came between (the edit is then left to the
  // box).
  void beginEdit();
  bool putBackEdit();
  void endEdit();
  // Marks the changes the edited box itself makes; any other change of the
  // state while an edit is open leaves that edit to the box to put back.
  void ownEditChange(bool on);
  // Why the door refused a change (a number that is not finite, a point off
  // the page) since the box's last own change began, or since
  // `forgetRefusal`; empty when it refused none. A form that applies a
  // change forgets first, then asks.
  std::string_view refusedChange() const { return refused_; }
  void forgetRefusal() { refused_ = {}; }

  // --- tools, machines and hole groups ----------------------------------------
  void pickTool(const records::Tool& tool);
  void updateTool(const std::function<void(records::Tool&)>& patch);
  void setToolType(records::ToolType type);
  // Saving a tool or a machine that would take the library past a bound
  // saves nothing and says so in the notice.
  void saveTool();
  void deleteSavedTool(const std::string& toolId);
  void selectMachine(const std::string& machineId);
  void updateMachine(const std::function<void(records::Machine&)>& patch);
  void saveMachine();
  void deleteSavedMachine(const std::string& machineId);
  void addTappedHole();
  void addPort();

 private:
  class Scope;
  class Flag;
  class Quiet;

  void commit(State next, UndoTag tag = UndoTag::None);
  void commitApplying(State next);
  // Sets one state field as an action of its own.
  template <class T, class V>
  void setField(T State::*field, V&& value);
  void syncUndoFlags();
  void facingSync();
  // Runs the deferred steps and tells the listeners; never throws, and
  // answers the first exception a step or listener threw.
  std::exception_ptr settle() noexcept;
  void defer(std::function<void()> step);
  void clearHistoryLater();

  // Shared steps of composite actions, working on one draft.
  void advanceImpl(State& d) const;
  void addSetupImpl(State& d, std::optional<records::MachineType> type) const;
  void useMachineTypeImpl(State& d, records::MachineType type) const;
  void pickToolImpl(State& d, const records::Tool& tool) const;
  void reworkGroupAfterToolChange(State& d, const records::Layer& before) const;
  void reworkTappedHole(State& d, const std::string& groupId, records::MacroRole changed) const;
  void reworkPort(State& d, const std::string& groupId) const;
  records::Project projectOf(const State& s) const;
  void adoptMaterialId(State& d) const;
  // The bound of the stored library that `change` would take it past.
  std::optional<model::LibraryOver> libraryOverWith(
      const std::function<void(model::LibraryFile&)>& change) const;
  // Runs `replace`, which refills the working materials table, keeping every
  // open part's own material.
  void replaceMaterialTable(State& d, const std::function<void()>& replace) const;

  StoreEnv env_;
  State s_;
  History history_;
  struct OpenEdit {
    std::uint64_t mark = 0;
    ProjectFields at;
    // The remembered rates, which a rate's keys write as they go.
    model::Rates rates;
  };
  std::optional<OpenEdit> edit_;
  std::uint64_t projectLoads_ = 0;
  bool ownEdit_ = false;
  std::string_view refused_;
  int depth_ = 0;
  int quiet_ = 0;
  bool applying_ = false;
  bool syncing_ = false;
  bool notifying_ = false;
  State before_;
  std::vector<std::function<void()>> deferred_;
  // Shared so that a round holds on to what it calls; `removed` stops a
  // listener that an earlier one in the same round unsubscribed.
  struct ListenerEntry {
    std::size_t token = 0;
    Listener call;
    bool removed = false;
  };
  std::vector<std::shared_ptr<ListenerEntry>> listeners_;
  std::size_t nextToken_ = 1;

  // Face-synced layers known to be up to date for the current sketch,
  // scales and views, so each commit checks only what changed.
  struct FaceCheck {
    records::Ref<records::SketchList> sketch;
    records::Ref<records::CalibrationMap> calibrations;
    records::Ref<records::ViewList> views;
    std::vector<records::Ref<records::Layer>> layers;
  };
  FaceCheck faceChecked_;
};

}  // namespace quorrel::store
