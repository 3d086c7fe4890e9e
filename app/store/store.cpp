/*
 * Holds the path that each change of the state takes. An action builds a whole new State and hands
 * it to commit, which checks it, swaps it into s_, records it for undo and lets facingSync redraw
 * the automatic face paths. Undo, redo, putBackEdit and the face sync itself go through
 * commitApplying, which takes the same path without recording a step. Afterwards settle runs the
 * deferred steps and tells the listeners, using before_ as the state they last heard of.
 */
#include "app/store/store.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/estimate/mill_path.h"
#include "app/model/ids.h"
#include "app/model/settings.h"
#include "app/store/factories.h"
#include "app/store/store_door.h"
#include "app/store/store_internal.h"
#include "app/store/store_selectors.h"
#include "app/tooling/catalog.h"
#include "app/tooling/materials.h"

namespace quorrel::store {

// --- names and comparisons ---------------------------------------------------

namespace {

// Indexed by the numeric value of Mode, so the order must stay that of the enum. The "sk-" prefix
// carries meaning too: isSketchMode tests for it.
constexpr std::string_view kModeNames[] = {
    "pan",          "measure",       "calibrate", "calview",       "lathe-center",
    "lathe-stock",  "lathe-outline", "lathe-dxf", "lathe-profile", "lathe-face",
    "mill-profile", "draw",          "pick-text", "sk-box",        "sk-line",
    "sk-arc",       "sk-circle",     "sk-point",  "sk-dim",        "sk-move",
};

// Face paths are compared with this tolerance, in page units.
constexpr double kFaceTolerance = 0.000001;
// Rounds of listener calls after one outermost action; a view that keeps
// answering a change with another change stops here instead of hanging.
constexpr int kMaxNotifyRounds = 16;

// An empty path matches only a layer without features. Otherwise the page must hold exactly one
// feature, with the same number of points in the same order; features on other pages are not
// looked at.
bool facePathMatches(const records::Layer& layer, int page, const std::vector<records::Point>& path) {
  const records::FeatureList& features = *layer.features;
  if (path.empty()) return features.empty();
  const records::Feature* only = nullptr;
  for (const auto& f : features) {
    if (f->page != page) continue;
    if (only) return false;
    only = f.get();
  }
  if (!only) return false;
  const records::Feature& f = *only;
  if (f.points.size() != path.size()) return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Written as "not less than" so that a NaN counts as a difference. An offset of 0.0000005
    // still matches, one of 0.000002 does not.
    if (!(std::abs(f.points[i].x - path[i].x) < kFaceTolerance) ||
        !(std::abs(f.points[i].y - path[i].y) < kFaceTolerance)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string newId(const StoreEnv& env, std::string_view prefix) { return env.ids->makeId(prefix); }

// A value beyond the table reads as "pan" instead of indexing past its end.
std::string_view modeName(Mode mode) {
  const auto i = static_cast<std::size_t>(mode);
  return i < std::size(kModeNames) ? kModeNames[i] : kModeNames[0];
}

std::optional<Mode> modeFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kModeNames); ++i) {
    if (kModeNames[i] == name) return static_cast<Mode>(i);
  }
  return std::nullopt;
}

bool isSketchMode(Mode mode) { return modeName(mode).substr(0, 3) == "sk-"; }

// --- the commit pipeline ------------------------------------------------------

ProjectStore::ProjectStore(StoreEnv env) : env_(std::move(env)), history_(env_.monoMs) {
  State s;
  if (env_.settings) {
    model::SettingsStore& st = *env_.settings;
    s.units = model::loadUnits(st);
    auto tools = model::loadSavedTools(st);
    s.savedTools = records::makeRef(std::move(tools));
    auto machines = model::loadSavedMachines(st);
    for (records::Machine& m : machines) m = tooling::withMachineDefaults(std::move(m));
    s.savedMachines = records::makeRef(std::move(machines));
    s.uiZoom = model::loadUiZoom(st);
    s.sightLines = model::loadSightLines(st);
    s.panelSize = model::loadPanelSizes(st);
  }
  // Takes the first row as the start material, so a given table must have at least one row.
  if (env_.materials) s.materialId = env_.materials->rows()->front().id;
  records::Setup first = newSetup(env_, "1");
  s.activeSetupId = first.id;
  s.activeLayerId = first.layers->front()->id;
  s.setups = records::makeRef(records::SetupList{records::makeRef(std::move(first))});
  // The state has to be in place before toProject below, which takes no argument and describes the
  // store's current project.
  s_ = std::move(s);

  records::Part part;
  part.id = newId(env_, "part");
  part.project = records::makeRef(toProject());
  s_.activePartId = part.id;
  s_.parts = records::makeRef(PartList{std::move(part)});
  // Without this the first action would report the whole start-up state as a change.
  before_ = s_;
}

std::size_t ProjectStore::subscribe(Listener listener) {
  const std::size_t token = nextToken_++;
  listeners_.push_back(std::make_shared<ListenerEntry>(ListenerEntry{token, std::move(listener)}));
  return token;
}

// Erasing from the list is not enough during a round, which walks its own copy of it; the shared
// `removed` mark reaches that copy. An unknown token does nothing.
void ProjectStore::unsubscribe(std::size_t token) {
  std::erase_if(listeners_, [&](const auto& entry) {
    if (entry->token != token) return false;
    entry->removed = true;
    return true;
  });
}

void ProjectStore::batch(const std::function<void()>& actions) {
  Scope scope(*this);
  if (actions) actions();
}

void ProjectStore::defer(std::function<void()> step) { deferred_.push_back(std::move(step)); }

// An equal state returns before anything else, so it neither drops an open edit nor adds an undo
// step. A refused one leaves s_ as it was and only sets refused_. The record is made before the
// face sync, so the redrawn paths join the step of the change that caused them.
void ProjectStore::commit(State next, UndoTag tag) {
  if (next == s_) return;
  // The door: nothing that is not a finite number, and no point off the
  // page, comes in.
  if (const std::string_view why = doorRefusal(next, s_); !why.empty()) {
    refused_ = why;
    return;
  }
  // Putting the project back would take this change back too.
  if (!ownEdit_) edit_.reset();
  State prev = std::exchange(s_, std::move(next));
  if (!applying_) {
    history_.record(prev, s_, tag, quiet_ > 0);
    syncUndoFlags();
  }
  // facingSync commits again from inside this call; syncing_ stops that inner commit from starting
  // another sync.
  if (!syncing_) facingSync();
}

void ProjectStore::commitApplying(State next) {
  Flag applying(applying_, true);
  commit(std::move(next));
}

void ProjectStore::syncUndoFlags() {
  s_.canUndo = history_.canUndo();
  s_.canRedo = history_.canRedo();
}

std::exception_ptr ProjectStore::settle() noexcept {
  std::exception_ptr failed;
  // Runs one step, keeping the first failure so the rest still run.
  auto guarded = [&](const auto& call) {
    try {
      call();
    } catch (...) {
      if (!failed) failed = std::current_exception();
    }
  };
  // Deferred steps run behind the action that queued them, as their own
  // nested calls, before anyone is told.
  while (!deferred_.empty()) {
    // The queue is taken out whole because a step may defer further steps, which would otherwise
    // grow the vector being walked; the outer loop picks them up.
    auto steps = std::exchange(deferred_, {});
    for (auto& step : steps) {
      ++depth_;
      guarded(step);
      --depth_;
    }
  }
  // Reached when a listener's action settles within a round. The loop already running sees that s_
  // has moved on and reports it in its next round.
  if (notifying_) return failed;
  Flag notifying(notifying_, true);
  guarded([&] {
    for (int round = 0; round < kMaxNotifyRounds && before_ != s_; ++round) {
      // before_ moves up before the calls. If A became B and a listener then commits C, this round
      // reports B after A and the next one C after B.
      State before = std::exchange(before_, s_);
      const State now = s_;
      // A copy, so that listeners may subscribe or unsubscribe while it is walked; one added now
      // is first called in a later round.
      const auto listeners = listeners_;
      for (const auto& entry : listeners) {
        if (!entry->removed) guarded([&] { entry->call(now, before); });
      }
    }
  });
  // When the rounds run out, the rest counts as told, so the next action does not start from an
  // old difference.
  before_ = s_;
  return failed;
}

// Recomputes the face path of each mill layer with autoFace and commits once if some differ. Setup
// and layer lists are copied only at their first changed layer, so the others keep sharing their
// records. A new sketch, scale or view empties the list of checked layers, since a path depends on
// all three.
void ProjectStore::facingSync() {
  Flag syncing(syncing_, true);
  const State& s = s_;
  FaceCheck& checked = faceChecked_;
  if (checked.sketch != s.sketch || checked.calibrations != s.calibrations || checked.views != s.views) {
    checked = FaceCheck{s.sketch, s.calibrations, s.views, {}};
  }
  std::vector<records::Ref<records::Layer>> upToDate;
  auto known = [&](const records::Ref<records::Layer>& layer) {
    return std::find(checked.layers.begin(), checked.layers.end(), layer) != checked.layers.end();
  };

  std::shared_ptr<records::SetupList> setups;
  for (std::size_t si = 0; si < s.setups->size(); ++si) {
    const records::Setup& setup = *(*s.setups)[si];
    if (setup.machine.type != records::MachineType::Mill) continue;
    std::shared_ptr<records::LayerList> layers;
    for (std::size_t li = 0; li < setup.layers->size(); ++li) {
      const records::Ref<records::Layer>& layer = (*setup.layers)[li];
      if (layer->lathe || !layer->autoFace) continue;
      if (known(layer)) {
        upToDate.push_back(layer);
        continue;
      }
      // No path becomes an empty one, which clears the layer's features below.
      const std::vector<records::Point> path =
          estimate::autoFacePath(*layer, *s.sketch, *s.calibrations, *s.views)
              .value_or(std::vector<records::Point>{});
      if (facePathMatches(*layer, layer->autoFace->page, path)) {
        upToDate.push_back(layer);
        continue;
      }
      records::Layer next = *layer;
      if (path.empty()) {
        next.features = records::emptyRef<records::FeatureList>();
      } else {
        records::Feature f;
        // Derived from the layer's id, so the face keeps its id each time it is redrawn.
        f.id = layer->id + "-face";
        f.kind = records::FeatureKind::Freehand;
        f.page = layer->autoFace->page;
        f.points = path;
        next.features = records::makeRef(records::FeatureList{records::makeRef(std::move(f))});
      }
      if (!layers) layers = std::make_shared<records::LayerList>(*setup.layers);
      (*layers)[li] = records::makeRef(std::move(next));
      // The new record is listed, not the old one, so the next sync does not compute it again.
      upToDate.push_back((*layers)[li]);
    }
    if (!layers) continue;
    if (!setups) setups = std::make_shared<records::SetupList>(*s.setups);
    records::Setup copy = setup;
    copy.layers = std::move(layers);
    (*setups)[si] = records::makeRef(std::move(copy));
  }
  checked.layers = std::move(upToDate);
  if (!setups) return;
  State d = s_;
  d.setups = std::move(setups);
  commitApplying(std::move(d));
}

// --- undo ---------------------------------------------------------------------

namespace {

// Only project fields come back; page, mode and tools stay as they are. The selection is cleared
// because the restored sketch may lack that shape.
void restore(State& d, const ProjectFields& snap) {
  d.setups = snap.setups;
  d.sketch = snap.sketch;
  d.calibrations = snap.calibrations;
  d.views = snap.views;
  d.stockThickness = snap.stockThickness;
  d.materialId = snap.materialId;
  d.quote = snap.quote;
  d.selectedSketchId.reset();
}

}  // namespace

void ProjectStore::undo() {
  Scope scope(*this);
  auto snap = history_.takeUndo(s_.snapshot());
  if (!snap) return;
  State d = s_;
  restore(d, *snap);
  commitApplying(std::move(d));
  // commit leaves the flags alone while applying_ is set, so they are refreshed here.
  syncUndoFlags();
}

void ProjectStore::beginEdit() {
  edit_ = OpenEdit{history_.mark(), s_.snapshot(), {}};
  // Rates live in the settings, outside the snapshot, so they are kept separately.
  if (env_.settings) edit_->rates = model::loadShopRates(*env_.settings);
}

bool ProjectStore::putBackEdit() {
  if (!edit_) return false;
  const bool ratesMoved = env_.settings && model::loadShopRates(*env_.settings) != edit_->rates;
  if (s_.snapshot() == edit_->at && !ratesMoved) return false;
  // If the history cannot drop the steps since the mark, the edit is given up and the project
  // stays as it is.
  if (!history_.forgetSince(edit_->mark)) {
    edit_.reset();
    return false;
  }
  Scope scope(*this);
  State d = s_;
  restore(d, edit_->at);
  // The shape being sized stays chosen while it is there.
  for (const auto& shape : *d.sketch) {
    if (shape->id == s_.selectedSketchId) d.selectedSketchId = s_.selectedSketchId;
  }
  if (ratesMoved) {
    model::writeSetting(*env_.settings, model::settings_keys::kRates, model::ratesToJson(edit_->rates));
    ++d.ratesRev;
  }
  {
    // The edit goes on: putting it back is its own change.
    Flag own(ownEdit_, true);
    // With ownEdit_ set, commit keeps edit_, which is still needed below.
    commitApplying(std::move(d));
  }
  syncUndoFlags();
  // The next keys are counted from here, so the box can be put back again.
  edit_->mark = history_.mark();
  return true;
}

void ProjectStore::endEdit() { edit_.reset(); }

// Each change of the box starts with no refusal; turning the mark off keeps the answer for
// refusedChange.
void ProjectStore::ownEditChange(bool on) {
  ownEdit_ = on;
  if (on) forgetRefusal();
}

void ProjectStore::redo() {
  Scope scope(*this);
  auto snap = history_.takeRedo(s_.snapshot());
  if (!snap) return;
  State d = s_;
  restore(d, *snap);
  commitApplying(std::move(d));
  syncUndoFlags();
}

}  // namespace quorrel::store
