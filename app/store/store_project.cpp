// Store actions for the whole project, part tabs, quote and rates, the
// materials table and library, setups, layers and the guided workflow.

#include <algorithm>
#include <cmath>

#include "app/estimate/mill_path.h"
#include "app/model/library_file.h"
#include "app/model/names.h"
#include "app/model/quote_file.h"
#include "app/model/settings.h"
#include "app/store/factories.h"
#include "app/store/store.h"
#include "app/store/store_internal.h"
#include "app/store/store_selectors.h"
#include "app/tooling/catalog.h"
#include "app/tooling/materials.h"
#include "app/tooling/operations.h"

namespace quorrel::store {

namespace {

bool isLatheSetup(const records::Setup& s) { return s.machine.type == records::MachineType::Lathe; }

// Calibration is kept per print page, so turning from a calibrated page to another one can make
// this false again and send the guided workflow back to calibrating.
bool pageCalibrated(const State& d) { return d.calibrations->count(d.page) > 0; }

bool printOpen(const State& d) { return d.pageCount > 0; }

bool hasMaterial(const tooling::MaterialTable* table, const std::string& id) {
  // Without a table there is nothing to check against, so any id counts as present and the callers
  // leave the material id alone.
  if (!table) return true;
  const auto rows = table->rows();
  return std::any_of(rows->begin(), rows->end(), [&](const records::Material& m) { return m.id == id; });
}

std::string firstMaterialId(const tooling::MaterialTable* table) {
  // A table passed in must hold at least one row, since front() of an empty list is undefined. The
  // empty id comes back only when there is no table.
  return table ? table->rows()->front().id : std::string();
}

// Digits of a decimal number without leading zeros ("0" for zero).
std::string canonicalDigits(std::string_view digits) {
  // "007" becomes "7" and "000" becomes "0". The size comparison in digitsLess depends on this
  // trimming.
  const auto first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? "0" : std::string(digits.substr(first));
}

bool digitsLess(const std::string& a, const std::string& b) {
  // Both numbers must be free of leading zeros. Then the shorter one is the smaller, so "9" sorts
  // before "10", where a plain text comparison would put it after.
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// One more than a decimal number, digit by digit, so that no length of
// digits can overflow.
std::string plusOne(std::string digits) {
  // Works from the last digit and carries over nines: "199" turns into "190", then "100", then
  // "200". A number made of nines leaves the loop as zeros, so "99" ends as "1" + "00".
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return digits;
    }
    *it = '0';
  }
  return "1" + digits;
}

// The number n of a name of the exact form "Setup n".
std::optional<std::string> setupNumber(const std::string& name) {
  constexpr std::string_view prefix = "Setup ";
  // The length must exceed the prefix because all_of is true for an empty range, and "Setup "
  // alone would otherwise pass as a number. "Setup 07" gives "7", while "Setup 2b" and "setup 2"
  // give nothing.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string_view digits = std::string_view(name).substr(prefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return canonicalDigits(digits);
}

// A setup holds work when something was traced, drawn or typed for it.
bool holdsWork(const records::Setup& s) {
  if (s.centerline) return true;
  for (const auto& l : *s.layers) {
    // A depth flag that was never set counts as false, so a layer fresh from the factory does not
    // count as work merely because the field exists.
    if (!l->features->empty() || l->depthSet.value_or(false) || l->macro) return true;
    if (l->lathe && (l->lathe->stock || l->lathe->profile)) return true;
  }
  return false;
}

bool isRough(const records::Layer& l) {
  return l.lathe &&
         (l.lathe->cycle == records::LatheCycle::OdRough || l.lathe->cycle == records::LatheCycle::IdRough);
}

// Face-mill layers with features are hidden when a layer is added, so the
// new work is not drawn under the face passes.
void hideFaceLayers(records::Setup& s) {
  auto layers = std::make_shared<records::LayerList>(*s.layers);
  // Layer records are shared with earlier states, so a hidden layer is a revised copy put in the
  // new list and the old record keeps its visibility.
  for (auto& l : *layers) {
    if (l->tool.type == records::ToolType::FaceMill && !l->features->empty() && l->visible) {
      l = revised(l, [](records::Layer& x) { x.visible = false; });
    }
  }
  // When no layer had to be hidden the setup keeps the list record it had, so code that compares
  // records by identity sees no change.
  if (*layers != *s.layers) s.layers = std::move(layers);
}

}  // namespace

void ProjectStore::clearHistoryLater() {
  // Both callers queue this straight after their commit. The flags are synced in the same step, so
  // they do not go on offering undo steps the history no longer holds.
  defer([this] {
    history_.clear();
    syncUndoFlags();
  });
}

// --- project and parts -----------------------------------------------------------

void ProjectStore::newQuote() {
  Scope scope(*this);
  Quiet quiet(*this);
  // Starting from a copy of the current state means that whatever is not reset below survives the
  // new quote, among it the units, the material, the open parts and the saved tools and machines.
  State d = s_;
  d.pdfName.reset();
  d.pageCount = 0;
  d.page = 1;
  d.awaitingPrint.reset();
  d.mode = Mode::Pan;
  d.calibrations = records::emptyRef<records::CalibrationMap>();
  d.views = records::emptyRef<records::ViewList>();
  d.sketch = records::emptyRef<records::SketchList>();
  d.selectedSketchId.reset();
  d.stockThickness = 0;
  d.quote = records::defaultQuoteSettingsRef();
  records::Setup first = newSetup(env_, "1");
  // The ids are read here because the setup is moved into the list two lines further down and is
  // empty afterwards.
  d.activeSetupId = first.id;
  d.activeLayerId = first.layers->front()->id;
  d.setups = records::makeRef(records::SetupList{records::makeRef(std::move(first))});
  ++projectLoads_;
  commit(std::move(d));
  clearHistoryLater();
}

void ProjectStore::loadProject(const records::Project& project, bool keepPrint) {
  Scope scope(*this);
  const records::SetupList& setups = *project.setups;
  // A project without setups, or with a setup that has no layers, is turned away before settings,
  // materials table or state are touched. The front() calls below rely on this, as do other
  // methods that take the first layer of a setup.
  if (setups.empty() ||
      std::any_of(setups.begin(), setups.end(), [](const auto& s) { return s->layers->empty(); })) {
    return;
  }
  if (env_.settings) model::storeUnits(*env_.settings, project.units);
  // Must run before the lookup of materialId below: it can put the project's own material into the
  // table, and without it a material known only to the file would be swapped for the table's first
  // row.
  if (env_.materials) model::adoptProjectMaterial(project, *env_.materials);

  Quiet quiet(*this);
  State d = s_;
  d.units = project.units;
  d.materialId =
      hasMaterial(env_.materials, project.materialId) ? project.materialId : firstMaterialId(env_.materials);
  d.pdfName = project.pdfName;
  // Optional sections of a project may be null, while the state's are dereferenced without a check
  // elsewhere, so each missing one is replaced by an empty or default record.
  d.calibrations = project.calibrations ? project.calibrations : records::emptyRef<records::CalibrationMap>();
  d.views = project.views ? project.views : records::emptyRef<records::ViewList>();
  d.setups = project.setups;
  d.sketch = project.sketch ? project.sketch : records::emptyRef<records::SketchList>();
  d.stockThickness = project.stockThickness;
  d.quote = project.quote ? project.quote : records::defaultQuoteSettingsRef();
  d.showStock = true;
  // The materials table lives outside the state and may just have gained a row, so the revision
  // number is what tells users of the state to look again.
  ++d.libraryRev;
  d.activeSetupId = setups.front()->id;
  d.activeLayerId = setups.front()->layers->front()->id;
  d.selectedSketchId.reset();
  d.mode = Mode::Pan;
  // With the print kept, page and page count stay as they are. Otherwise the count drops to zero,
  // which makes printOpen false, so the workflow does not ask for a calibration while the print is
  // still awaited.
  if (keepPrint) {
    d.awaitingPrint.reset();
  } else {
    d.page = 1;
    d.pageCount = 0;
    d.awaitingPrint = project.pdfName.value_or("the print");
  }
  ++projectLoads_;
  commit(std::move(d));
  clearHistoryLater();
}

records::Project ProjectStore::projectOf(const State& s) const {
  records::Project p;
  p.units = s.units;
  p.materialId = s.materialId;
  p.pdfName = s.pdfName;
  p.calibrations = s.calibrations;
  p.views = s.views;
  p.sketch = s.sketch;
  p.stockThickness = s.stockThickness;
  const model::Rates rates = env_.settings ? model::loadShopRates(*env_.settings) : model::Rates{};
  // The file carries the remembered rate where the setup leaves it to them;
  // the store keeps null so a later remembered rate still applies.
  records::Ref<records::SetupList> setups = s.setups;
  // The loop walks the list of the given state while each edit puts a new list into the local
  // variable, so the edits do not disturb the iteration and the state is left unchanged.
  for (const records::Ref<records::Setup>& setup : *s.setups) {
    // A rate set on the setup itself wins. For the others the rate is looked up by machine name,
    // and if none is found the field stays null in the project too.
    if (setup->machine.hourlyRate) continue;
    const auto rate = model::rateForMachine(rates, setup->machine.name);
    if (rate) setups = editSetup(setups, setup->id, [&](records::Setup& x) { x.machine.hourlyRate = rate; });
  }
  p.setups = setups;
  p.quote = s.quote;
  // The labor rate follows the same rule as the machine rates: the quote's own value first, then
  // the remembered one, and no value if neither exists.
  if (!s.quote->laborRate) {
    const auto labor = rates.find(std::string(model::laborRateKey));
    if (labor != rates.end())
      p.quote = revised(s.quote, [&](records::QuoteSettings& q) { q.laborRate = labor->second; });
  }
  // The whole material record goes along with its id, so that loadProject can adopt it into a
  // table that lacks it. If no row has the id, the project carries the id alone.
  if (env_.materials) {
    const auto rows = env_.materials->rows();
    for (const records::Material& m : *rows) {
      if (m.id == s.materialId) {
        p.material = m;
        break;
      }
    }
  }
  return p;
}

records::Project ProjectStore::toProject() const { return projectOf(s_); }

void ProjectStore::stashPart(records::Blob bytes, std::optional<records::PrintImage> picture) {
  Scope scope(*this);
  // The active part's list entry can lag behind the store's live fields, so its project is rebuilt
  // from them. The same snapshot then supplies the units and shared quote fields for the other
  // parts.
  const records::Project p = toProject();
  const auto shared = model::sharedQuoteFields(p.quote.get());
  auto parts = std::make_shared<PartList>(*s_.parts);
  for (records::Part& part : *parts) {
    if (part.id == s_.activePartId) {
      part.project = records::makeRef(p);
      // A new picture replaces the old one. With no picture the old one is kept as long as there
      // are print bytes, and dropped when there are none, since it would then show a print the
      // part no longer has.
      if (picture) {
        part.picture = std::move(picture);
      } else if (!bytes) {
        part.picture.reset();
      }
      part.bytes = bytes;
      part.page = s_.page;
    } else {
      // Units and the shared quote fields are common to the open parts, so they are copied from
      // the active one, while the rest of each part's quote stays its own.
      auto quote = model::withSharedQuoteFields(
          part.project->quote ? *part.project->quote : records::defaultQuoteSettings(), shared);
      // A part already in step keeps its record, so what was worked out
      // from it still holds.
      if (part.project->units == p.units && part.project->quote && *part.project->quote == quote) continue;
      records::Project other = *part.project;
      other.units = p.units;
      other.quote = records::makeRef(std::move(quote));
      part.project = records::makeRef(std::move(other));
    }
  }
  State d = s_;
  d.parts = std::move(parts);
  commit(std::move(d));
}

void ProjectStore::setParts(PartList parts, std::string activePartId) {
  Scope scope(*this);
  State d = s_;
  // This changes the list and the active id alone. It does not load the newly active part's
  // project into the store's own fields, which go on holding what they held before.
  d.parts = records::makeRef(std::move(parts));
  d.activePartId = std::move(activePartId);
  commit(std::move(d));
}

void ProjectStore::movePart(const std::string& partId, int step) {
  Scope scope(*this);
  const PartList& parts = *s_.parts;
  const auto it =
      std::find_if(parts.begin(), parts.end(), [&](const records::Part& p) { return p.id == partId; });
  // Steps other than one place up or down are ignored, as is an unknown id.
  if (it == parts.end() || (step != -1 && step != 1)) return;
  // The index is signed on purpose: moving the first part up gives -1, which the range check below
  // catches, while an unsigned index would wrap to a huge value.
  const auto i = static_cast<std::ptrdiff_t>(it - parts.begin());
  const auto j = i + step;
  if (j < 0 || j >= static_cast<std::ptrdiff_t>(parts.size())) return;
  auto next = std::make_shared<PartList>(parts);
  std::swap((*next)[static_cast<std::size_t>(i)], (*next)[static_cast<std::size_t>(j)]);
  State d = s_;
  d.parts = std::move(next);
  commit(std::move(d));
}

void ProjectStore::patchPart(const std::string& partId,
                             const std::function<records::Project(const records::Project&)>& change) {
  Scope scope(*this);
  // The active part's project lives in the store's own fields.
  if (!change || partId == s_.activePartId) return;
  auto parts = std::make_shared<PartList>(*s_.parts);
  bool found = false;
  for (records::Part& part : *parts) {
    if (part.id != partId) continue;
    records::Project next = change(*part.project);
    // A change that yields an equal project ends here without a commit, so the quote is not marked
    // as unsaved for nothing.
    if (next == *part.project) return;
    part.project = records::makeRef(std::move(next));
    found = true;
  }
  if (!found) return;
  // The reference is kept beyond the commit because the test at the end compares it with the list
  // the store then holds. A match means this very list was taken in.
  const records::Ref<PartList> next = std::move(parts);
  State d = s_;
  d.parts = next;
  commit(std::move(d));
  // No undo step, but the close guard must still ask about it (unless the door refused it).
  if (s_.parts == next) history_.markDirty();
}

// --- quote, material and rates -------------------------------------------------------

void ProjectStore::setQuote(const std::function<void(records::QuoteSettings&)>& patch) {
  Scope scope(*this);
  if (!patch) return;
  State d = s_;
  d.quote = revised(d.quote, patch);
  const auto& rate = d.quote->laborRate;
  // A rate is remembered only when it is positive and differs from the one in the state. Clearing
  // the field or typing zero changes this quote but leaves the remembered rate as it was.
  if (env_.settings && rate && *rate > 0 && rate != s_.quote->laborRate) {
    model::rememberShopRate(*env_.settings, model::laborRateKey, *rate);
    // Remembered rates live in the settings and not in the state, so the counter is what makes
    // their change visible to users of the state.
    ++d.ratesRev;
  }
  commit(std::move(d), UndoTag::Quote);
}

void ProjectStore::patchSetupQuote(const std::string& setupId, const SetupQuotePatch& patch) {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = findSetup(*s_.setups, setupId);
  if (!setup) return;
  State d = s_;
  // The rate is an optional inside an optional: the outer one says whether the patch touches the
  // rate, the inner one whether it holds a value or was emptied. Zero and negative rates reach the
  // setup but are not remembered.
  if (patch.hourlyRate && *patch.hourlyRate && **patch.hourlyRate > 0 && env_.settings) {
    model::rememberShopRate(*env_.settings, setup->machine.name, **patch.hourlyRate);
    // The rate is stored under the machine's name and again as the shop rate. Typing 80 for one
    // machine therefore also sets 80 as the fallback mentioned below.
    model::rememberShopRate(*env_.settings, model::shopRateKey, **patch.hourlyRate);
    ++d.ratesRev;
  }
  // An emptied rate falls back to the shop rate, not to the one this
  // machine had.
  if (patch.hourlyRate && !*patch.hourlyRate && env_.settings &&
      model::forgetMachineRate(*env_.settings, setup->machine.name))
    ++d.ratesRev;
  // Fields missing from the patch keep their value, so one cell of the quote can be edited without
  // sending the others along.
  d.setups = editSetup(d.setups, setupId, [&](records::Setup& s) {
    if (patch.hourlyRate) s.machine.hourlyRate = *patch.hourlyRate;
    if (patch.cycleAdjustPct) s.cycleAdjustPct = *patch.cycleAdjustPct;
    if (patch.loadUnloadSec) s.loadUnloadSec = *patch.loadUnloadSec;
    if (patch.setupHours) s.setupHours = *patch.setupHours;
  });
  commit(std::move(d), UndoTag::Quote);
}

void ProjectStore::setMaterial(const std::string& materialId) {
  Scope scope(*this);
  State d = s_;
  // The id is taken as given and not looked up in the table, so callers must pass the id of a row.
  // Choosing a material also counts as confirming it, which is what the flag below records.
  d.materialId = materialId;
  d.quote = revised(d.quote, [](records::QuoteSettings& q) { q.materialOk = true; });
  commit(std::move(d));
}

// --- materials table and library ---------------------------------------------------------

void ProjectStore::adoptMaterialId(State& d) const {
  // Has to run after a table change is complete, including the rows put back, or a part would lose
  // its material to the first row too early.
  if (!hasMaterial(env_.materials, d.materialId)) d.materialId = firstMaterialId(env_.materials);
}

std::optional<model::LibraryOver> ProjectStore::libraryOverWith(
    const std::function<void(model::LibraryFile&)>& change) const {
  // Builds the library as it is and as it would be after the change, and has the two compared.
  // Nothing is stored, so a caller can give up on the result with settings and state untouched.
  model::LibraryFile now;
  if (env_.settings) {
    now = model::makeLibraryFile(*env_.settings);
  } else {
    // Without settings the state's own copies stand in for the stored tools and machines, and the
    // materials are left out of the starting library.
    now.tools = *s_.savedTools;
    now.machines = *s_.savedMachines;
  }
  model::LibraryFile next = now;
  change(next);
  return model::grownOver(now, next);
}

void ProjectStore::replaceMaterialTable(State& d, const std::function<void()>& replace) const {
  if (!env_.materials) {
    replace();
    return;
  }
  // Every open part times with its own copy of its material: one the new
  // table lacks is put back, as opening its quote put it in.
  std::vector<records::Material> own;
  const auto before = env_.materials->rows();
  auto rowOf = [&](const std::string& id) -> const records::Material* {
    for (const records::Material& m : *before) {
      if (m.id == id) return &m;
    }
    return nullptr;
  };
  // The active part's project lives in the state and not in its list entry, so its material is
  // taken from the table as it stands before the change.
  if (const auto* m = rowOf(d.materialId)) own.push_back(*m);
  for (const records::Part& part : *d.parts) {
    if (part.id == d.activePartId || !part.project) continue;
    const records::Project& p = *part.project;
    // A part's saved copy counts only if it belongs to the material the part uses now. If the ids
    // differ, or there is no copy, the row from the old table is used.
    if (p.material && p.material->id == p.materialId) {
      own.push_back(*p.material);
    } else if (const auto* m = rowOf(p.materialId)) {
      own.push_back(*m);
    }
  }
  // These rows must be fetched before replace() runs. They are the only record of what the user's
  // table said, and the test below needs it to tell an edited row from an untouched one.
  const auto userBefore = env_.materials->userRows();
  auto userRowOf = [](const tooling::MaterialTable::Rows& rows,
                      const std::string& id) -> std::optional<records::Material> {
    for (const records::Material& m : *rows) {
      if (m.id == id) return m;
    }
    return std::nullopt;
  };
  replace();
  // A copy stays while the user's row of its id is what it was: only an
  // edit of that row in the user's table moves the part onto it.
  const auto userAfter = env_.materials->userRows();
  for (const records::Material& m : own) {
    // Suppose a part's copy says 90 and the user's row says 100. If that row is still 100
    // afterwards, the copy is adopted and the part keeps 90. If it was edited to 120, the copy is
    // dropped and the part moves to 120. A user row that did not exist before counts as edited.
    // With no user row at all, the copy goes back in.
    const auto now = userRowOf(userAfter, m.id);
    if (!now || (*now == userRowOf(userBefore, m.id) && *now != m)) env_.materials->adopt(m);
  }
  ++d.libraryRev;
  adoptMaterialId(d);
}

std::optional<model::LibraryOver> ProjectStore::applyMaterials(std::vector<records::Material> rows) {
  Scope scope(*this);
  // The check comes before any write, so a refused list leaves settings, table and state as they
  // were. An empty list is weighed as a library without a materials section.
  if (auto over = libraryOverWith([&](model::LibraryFile& lib) {
        lib.materials = rows.empty() ? std::nullopt : std::optional(rows);
      }))
    return over;
  // Storing must come before the table change, because the rows are moved away inside the callback
  // below.
  if (env_.settings) model::storeCustomMaterials(*env_.settings, rows);
  State d = s_;
  replaceMaterialTable(d, [&] {
    if (env_.materials) env_.materials->set(std::move(rows));
  });
  commit(std::move(d));
  return std::nullopt;
}

std::optional<model::LibraryOver> ProjectStore::importLibrary(const model::LibraryFile& library) {
  Scope scope(*this);
  State d = s_;
  if (env_.settings) {
    // A refused merge returns while the changes exist only in the local copy of the state, which
    // is then dropped.
    if (auto over = model::mergeLibrary(*env_.settings, library)) return over;
    // Tools and machines are read back from the settings instead of being taken from the file, so
    // that the state matches the merged result and keeps the entries the user already had.
    d.savedTools = records::makeRef(model::loadSavedTools(*env_.settings));
    auto machines = model::loadSavedMachines(*env_.settings);
    for (records::Machine& m : machines) m = tooling::withMachineDefaults(std::move(m));
    d.savedMachines = records::makeRef(std::move(machines));
  }
  replaceMaterialTable(d, [&] {
    // Without a materials section the table is left alone, though the surrounding call still runs
    // its checks and raises the library revision when there is a table.
    if (library.materials && env_.materials) env_.materials->set(*library.materials);
  });
  commit(std::move(d));
  return std::nullopt;
}

// --- setups ----------------------------------------------------------------------------------

void ProjectStore::addSetupImpl(State& d, std::optional<records::MachineType> type) const {
  const records::Ref<records::Setup> active = activeSetup(d);
  const records::MachineType t = type ? *type : (active ? active->machine.type : records::MachineType::Mill);

  // Counting starts at the number of setups and rises to the highest number in a name. Setups
  // named "Setup 1", "Op A" and "Setup 7" start at 3, reach 7, and the new one gets 8. With three
  // renamed setups it gets 4.
  std::string highest = std::to_string(d.setups->size());
  for (const auto& s : *d.setups) {
    if (auto n = setupNumber(s->name); n && digitsLess(highest, *n)) highest = *n;
  }
  // A setup of the same type carries on with the active machine, including its name and rate. A
  // change of type has no such machine to copy and starts from the default.
  const records::Machine machine =
      active && active->machine.type == t ? active->machine : defaultMachine(env_, t);
  records::Setup setup = newSetup(env_, plusOne(highest), machine);
  const std::string color = nextLayerColor(*d.setups);
  records::Layer first = *setup.layers->front();
  first.color = color;

  if (t == records::MachineType::Lathe) {
    records::Ref<records::Setup> from;
    for (const auto& s : *d.setups) {
      // There is no break, so the last lathe setup with a centerline wins, which makes the new
      // setup continue from the most recent one in the list.
      if (isLatheSetup(*s) && s->centerline) from = s;
    }
    if (from) {
      // The part changes spindles from one lathe setup to the next: after Main comes Sub, after
      // Sub comes Main. A spindle that was never set counts as Main.
      const records::Spindle spindle =
          from->spindle.value_or(records::Spindle::Main) == records::Spindle::Main ? records::Spindle::Sub
                                                                                   : records::Spindle::Main;
      setup.spindle = spindle;
      setup.centerline = from->centerline;
      // The copied centerline carries a spindle of its own, which must be switched too or it would
      // disagree with the setup.
      setup.centerline->spindle = spindle;
      const records::Ref<records::Layer> stock = stockLayerIn(*from);
      if (stock && first.lathe) {
        first.lathe->stock = stock->lathe->stock;
        first.lathe->stockOutline = stock->lathe->stockOutline;
        first.lathe->stockZero = stock->lathe->stockZero;
        first.lathe->coreOutline = stock->lathe->coreOutline;
      }
    }
  }
  setup.layers = records::makeRef(records::LayerList{records::makeRef(std::move(first))});
  // Both ids are read before the setup is moved into the list.
  d.activeSetupId = setup.id;
  d.activeLayerId = setup.layers->front()->id;
  d.setups = revised(d.setups,
                     [&](records::SetupList& list) { list.push_back(records::makeRef(std::move(setup))); });
  d.mode = Mode::Pan;
}

void ProjectStore::addSetup(std::optional<records::MachineType> type) {
  Scope scope(*this);
  State d = s_;
  addSetupImpl(d, type);
  commit(std::move(d));
}

void ProjectStore::renameSetup(const std::string& setupId, std::string name) {
  Scope scope(*this);
  State d = s_;
  d.setups = editSetup(d.setups, setupId, [&](records::Setup& s) { s.name = std::move(name); });
  commit(std::move(d), UndoTag::SetupName);
}

void ProjectStore::deleteSetup(const std::string& setupId) {
  Scope scope(*this);
  // At least one setup must remain, since the lines below and much of the store take the first one
  // without asking.
  if (s_.setups->size() < 2 || !findSetup(*s_.setups, setupId)) return;
  State d = s_;
  d.setups = revised(d.setups, [&](records::SetupList& list) {
    std::erase_if(list, [&](const auto& s) { return s->id == setupId; });
  });
  if (d.activeSetupId == setupId) {
    d.activeSetupId = d.setups->front()->id;
    d.activeLayerId = d.setups->front()->layers->front()->id;
  }
  commit(std::move(d));
}

void ProjectStore::toggleSetupVisible(const std::string& setupId) {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = findSetup(*s_.setups, setupId);
  if (!setup) return;
  const bool anyVisible =
      std::any_of(setup->layers->begin(), setup->layers->end(), [](const auto& l) { return l->visible; });
  State d = s_;
  // If even one layer shows, they are all hidden; they are shown only when none was visible. With
  // one of three layers visible, the first call hides that one and the second shows all three.
  d.setups = editLayersWhere(
      d.setups, [&](const records::Setup& s, const records::Layer&) { return s.id == setupId; },
      [&](records::Layer& l) { l.visible = !anyVisible; });
  commit(std::move(d));
}

void ProjectStore::setSetupG50(std::optional<double> rpm) {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = activeSetup(s_);
  if (!setup) return;
  State d = s_;
  d.setups = editSetup(d.setups, setup->id, [&](records::Setup& s) {
    // Clearing the limit stores an explicit null, so the field is written as emptied and not left
    // out of the edit.
    s.g50 = rpm ? records::Opt<double>(*rpm) : records::Opt<double>::null();
  });
  commit(std::move(d), UndoTag::G50);
}

void ProjectStore::useMachineTypeImpl(State& d, records::MachineType type) const {
  const records::Ref<records::Setup> active = activeSetup(d);
  if (!active || active->machine.type == type) return;
  // A setup with work is never overwritten: the new type gets a setup of its own next to it. An
  // untouched one is exchanged in place, so trying out machine types does not leave empty setups
  // behind.
  if (holdsWork(*active)) {
    addSetupImpl(d, type);
    return;
  }
  // The number passed here does not matter, because the old name is put back on the next line. The
  // id is new, however, so the active ids have to be set again below.
  records::Setup setup = newSetup(env_, "1", defaultMachine(env_, type));
  setup.name = active->name;
  const std::string color = active->layers->empty() || active->layers->front()->color.empty()
                                ? paletteColor(0)
                                : active->layers->front()->color;
  setup.layers = revised(setup.layers, [&](records::LayerList& layers) {
    layers.front() = revised(layers.front(), [&](records::Layer& l) { l.color = color; });
  });
  d.activeSetupId = setup.id;
  d.activeLayerId = setup.layers->front()->id;
  d.setups = revised(d.setups, [&](records::SetupList& list) {
    for (auto& s : list) {
      if (s->id == active->id) s = records::makeRef(setup);
    }
  });
  // The mode is reset first because advanceImpl leaves it alone when the page is not calibrated
  // and no print is open. A drawing mode of the former machine type would then stay active.
  d.mode = Mode::Pan;
  advanceImpl(d);
}

void ProjectStore::useMachineType(records::MachineType type) {
  Scope scope(*this);
  State d = s_;
  useMachineTypeImpl(d, type);
  commit(std::move(d));
}

void ProjectStore::pickMachineType(records::MachineType type) {
  Scope scope(*this);
  State d = s_;
  d.setupAsk = false;
  d.quote = revised(d.quote, [](records::QuoteSettings& q) {
    q.materialOk = true;
    q.machineOk = true;
  });
  const records::Ref<records::Setup> active = activeSetup(d);
  // useMachineTypeImpl returns at once when the type already matches, so in that case the workflow
  // has to be moved on from here.
  if (active && active->machine.type == type) {
    advanceImpl(d);
  } else {
    useMachineTypeImpl(d, type);
  }
  commit(std::move(d));
}

// --- layers ------------------------------------------------------------------------------------

void ProjectStore::selectLayer(const std::string& layerId) {
  Scope scope(*this);
  const LayerPlace place = findLayer(*s_.setups, layerId);
  if (!place.setup) return;
  State d = s_;
  // The setup is switched along with the layer, so the active layer stays one of the active
  // setup's layers.
  d.activeSetupId = place.setup->id;
  d.activeLayerId = layerId;
  commit(std::move(d));
}

void ProjectStore::addLayer(const std::string& setupId) {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = findSetup(*s_.setups, setupId);
  if (!setup) return;
  const std::string color = nextLayerColor(*s_.setups);
  const records::LayerList& layers = *setup->layers;
  records::Layer layer;
  if (isLatheSetup(*setup)) {
    const bool hasFace = std::any_of(layers.begin(), layers.end(), [](const auto& l) {
      return l->lathe && l->lathe->cycle == records::LatheCycle::Face;
    });
    if (!hasFace) {
      // A setup without a face layer gets one first; it follows nothing, as
      // a face cut uses no profile.
      layer = newLatheLayer(env_, color, records::LatheCycle::Face);
    } else {
      // The new layer is chosen with regard to the active layer, or to the setup's last one if the
      // active layer belongs to another setup.
      records::Ref<records::Layer> current = layers.back();
      for (const auto& l : layers) {
        if (l->id == s_.activeLayerId) current = l;
      }
      const bool followed = std::any_of(layers.begin(), layers.end(), [&](const auto& l) {
        return l->lathe && l->lathe->follows == current->id;
      });
      // A roughing layer that nothing follows yet gets its finish layer, OdRough leading to
      // OdFinish. As that finish layer then becomes active, and is no roughing layer, the next
      // call starts a new OdRough.
      if (isRough(*current) && !followed) {
        const records::LatheCycle finish = current->lathe->cycle == records::LatheCycle::OdRough
                                               ? records::LatheCycle::OdFinish
                                               : records::LatheCycle::IdFinish;
        layer = newLatheLayer(env_, color, finish);
        layer.lathe->follows = current->id;
      } else {
        layer = newLatheLayer(env_, color, records::LatheCycle::OdRough);
      }
    }
  } else {
    records::Tool tool = defaultEndMill(env_);
    for (const auto& l : layers) {
      // The last end mill used in the setup is carried over, as the next cut often needs the same
      // one. The default applies only if the setup has none.
      if (!l->lathe && l->tool.type == records::ToolType::EndMill) tool = l->tool;
    }
    layer = newLayer(env_, color, tool);
    if (!isHoleTool(tool) && tool.type != records::ToolType::FaceMill)
      layer.millOp = estimate::defaultMillOp();
  }
  State d = s_;
  d.activeSetupId = setupId;
  // The layer's id is read before the layer is moved into the list below.
  d.activeLayerId = layer.id;
  d.setups = editSetup(d.setups, setupId, [&](records::Setup& s) {
    hideFaceLayers(s);
    s.layers = revised(s.layers,
                       [&](records::LayerList& list) { list.push_back(records::makeRef(std::move(layer))); });
  });
  commit(std::move(d));
}

void ProjectStore::duplicateLayer(const std::string& layerId) {
  Scope scope(*this);
  const LayerPlace place = findLayer(*s_.setups, layerId);
  if (!place.setup) return;
  records::Layer copy = *place.layer;
  // The macro stays with the original, while the features are copied below as ordinary ones with
  // ids of their own, so editing or deleting one in the copy does not reach the original.
  copy.macro.reset();
  copy.id = newId(env_, "layer");
  copy.color = nextLayerColor(*s_.setups);
  copy.locked = false;
  copy.visible = true;
  auto features = std::make_shared<records::FeatureList>();
  for (const auto& f : *place.layer->features) {
    records::Feature x = *f;
    x.id = newId(env_, "f");
    features->push_back(records::makeRef(std::move(x)));
  }
  copy.features = std::move(features);
  if (isRough(copy)) {
    // The copy of a roughing layer is its finish layer.
    records::LatheOp& op = *copy.lathe;
    // The stock belongs to the roughing layer, so the finish copy drops its own and refers to the
    // original through follows. The next cycle is worked out from the old one before
    // changeLatheCycle replaces it.
    op.stock.reset();
    op.stockOutline.reset();
    op.stockZero.reset();
    op.coreOutline.reset();
    op.follows = layerId;
    const records::LatheCycle finish = op.cycle == records::LatheCycle::OdRough
                                           ? records::LatheCycle::OdFinish
                                           : records::LatheCycle::IdFinish;
    copy = changeLatheCycle(env_, copy, finish);
  }
  State d = s_;
  d.activeSetupId = place.setup->id;
  d.activeLayerId = copy.id;
  d.setups = editSetup(d.setups, place.setup->id, [&](records::Setup& s) {
    s.layers = revised(s.layers, [&](records::LayerList& list) {
      // The index comes from the state before the edit, which is still the list being changed
      // here, so the copy lands directly behind its original.
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(place.layerIndex) + 1,
                  records::makeRef(std::move(copy)));
    });
  });
  commit(std::move(d));
}

void ProjectStore::deleteLayer(const std::string& layerId) {
  Scope scope(*this);
  const LayerPlace place = findLayer(*s_.setups, layerId);
  if (!place.setup || place.setup->layers->size() < 2) return;
  const records::Layer& gone = *place.layer;
  // A profile needs two points to make a line. A shorter one is not passed on, and would otherwise
  // overwrite what the following layer has.
  const bool handsProfile = gone.lathe && gone.lathe->profile && gone.lathe->profile->size() >= 2;
  State d = s_;
  d.setups = editSetup(d.setups, place.setup->id, [&](records::Setup& s) {
    s.layers = revised(s.layers, [&](records::LayerList& list) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(place.layerIndex));
      for (auto& l : list) {
        // Layers that followed the deleted one would be left pointing at an id that no longer
        // exists. They are released and take over its profile, so a finish cut keeps its shape
        // when its roughing layer goes.
        if (!l->lathe || l->lathe->follows != layerId) continue;
        l = revised(l, [&](records::Layer& x) {
          x.lathe->follows.reset();
          if (handsProfile) x.lathe->profile = gone.lathe->profile;
        });
      }
    });
  });
  if (s_.activeLayerId == layerId) {
    // The setup is looked up again because place still holds the record from before the deletion,
    // whose first layer may be the very one just removed.
    const records::Ref<records::Setup> setup = findSetup(*d.setups, place.setup->id);
    d.activeSetupId = setup->id;
    d.activeLayerId = setup->layers->front()->id;
  }
  commit(std::move(d));
}

void ProjectStore::moveLayer(const std::string& layerId, int step) {
  Scope scope(*this);
  const LayerPlace place = findLayer(*s_.setups, layerId);
  if (!place.setup || (step != -1 && step != 1)) return;
  // Signed arithmetic lets the range check catch a step up from the first layer, which gives -1.
  // Steps past either end do nothing.
  const auto j = static_cast<std::ptrdiff_t>(place.layerIndex) + step;
  if (j < 0 || j >= static_cast<std::ptrdiff_t>(place.setup->layers->size())) return;
  State d = s_;
  d.setups = editSetup(d.setups, place.setup->id, [&](records::Setup& s) {
    s.layers = revised(s.layers, [&](records::LayerList& list) {
      std::swap(list[place.layerIndex], list[static_cast<std::size_t>(j)]);
    });
  });
  commit(std::move(d));
}

void ProjectStore::patchLayer(const std::string& layerId, const std::function<void(records::Layer&)>& patch) {
  Scope scope(*this);
  if (!patch) return;
  State d = s_;
  // The patch works on a copy of the layer, never on the record in the current state, which undo
  // may still need.
  d.setups = editLayer(d.setups, layerId, patch);
  commit(std::move(d), UndoTag::Layer);
}

void ProjectStore::updateLayer(const std::function<void(records::Layer&)>& patch) {
  Scope scope(*this);
  const records::Ref<records::Layer> layer = activeLayer(s_);
  if (!layer || !patch) return;
  State d = s_;
  d.setups = editLayer(d.setups, layer->id, patch);
  commit(std::move(d), UndoTag::Layer);
}

// --- operations and the guided workflow ------------------------------------------------------------

void ProjectStore::advanceImpl(State& d) const {
  // The steps are tried in the order the work depends on them: calibration, lathe centerline, the
  // mode an operation is waiting for, then stock or drawing. Without a print there is nothing to
  // calibrate, and the mode stays as it was.
  if (!pageCalibrated(d)) {
    if (printOpen(d)) d.mode = Mode::Calibrate;
    return;
  }
  const records::Ref<records::Setup> setup = activeSetup(d);
  if (!setup) return;
  const bool lathe = isLatheSetup(*setup);
  if (lathe && !setup->centerline) {
    d.mode = Mode::LatheCenter;
    return;
  }
  // A waiting mode is used once and then cleared. The earlier returns leave it in place, so it
  // survives calibrating and setting the centerline and is reached by a later call.
  if (d.pendingMode) {
    d.mode = *d.pendingMode;
    d.pendingMode.reset();
    return;
  }
  if (lathe) {
    if (stockLayerIn(*setup)) {
      d.mode = Mode::Pan;
      return;
    }
    records::Ref<records::Layer> target;
    // The outer loop runs over the cycles, so a face layer is preferred even if an OdRough layer
    // stands before it. Within one cycle the first layer wins.
    for (records::LatheCycle c : {records::LatheCycle::Face, records::LatheCycle::OdRough}) {
      for (const auto& l : *setup->layers) {
        if (!target && l->lathe && l->lathe->cycle == c) target = l;
      }
    }
    if (target) {
      d.activeSetupId = setup->id;
      d.activeLayerId = target->id;
      d.mode = Mode::LatheStock;
    } else {
      d.mode = Mode::Pan;
    }
    return;
  }
  const bool traced = std::any_of(setup->layers->begin(), setup->layers->end(),
                                  [](const auto& l) { return !l->features->empty(); });
  const bool drawn =
      std::any_of(d.sketch->begin(), d.sketch->end(), [&](const auto& s) { return s->page == d.page; });
  // Only sketches on the current page count, so an untraced setup is still offered the box tool
  // when the drawing is on another page.
  d.mode = !traced && !drawn ? Mode::SkBox : Mode::Pan;
}

void ProjectStore::advance() {
  Scope scope(*this);
  State d = s_;
  advanceImpl(d);
  commit(std::move(d));
}

void ProjectStore::addOperation(std::string_view kind, std::optional<records::Tool> tool) {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = activeSetup(s_);
  if (!setup) return;
  State d = s_;

  if (const tooling::LatheOperationKind* lk = tooling::findLatheOperationKind(kind)) {
    if (!isLatheSetup(*setup)) return;
    const records::LayerList& layers = *setup->layers;
    std::string targetId;
    records::Setup next = *setup;
    if (kind == "l-face") {
      for (const auto& l : layers) {
        // A setup keeps one face layer: if there is one already, it is selected and no layers are
        // added.
        if (targetId.empty() && l->lathe && l->lathe->cycle == records::LatheCycle::Face) targetId = l->id;
      }
    }
    if (targetId.empty()) {
      const std::size_t before = layerCount(*s_.setups);
      std::vector<records::Ref<records::Layer>> added;
      std::size_t k = 0;
      for (const records::LatheCycle cycle : lk->cycles()) {
        // The new layers are not in the state yet, so the next free color would come out the same
        // for each. Counting on from the existing layers avoids that: with 4 layers and two cycles
        // the palette places are 4 and 5.
        records::Layer l = newLatheLayer(env_, paletteColor(before + k), cycle);
        l.op = std::string(kind);
        if (cycle == records::LatheCycle::IdRough) l.lathe->doc = 0.05;
        // The first layer of the operation leads, and the later ones follow its profile, so the
        // shape has to be drawn only once.
        if (!added.empty()) l.lathe->follows = added.front()->id;
        added.push_back(records::makeRef(std::move(l)));
        ++k;
      }
      if (added.empty()) return;
      targetId = added.front()->id;
      next.layers = revised(next.layers, [&](records::LayerList& list) {
        list.insert(list.end(), added.begin(), added.end());
      });
    }
    Mode m = Mode::Pan;
    if (kind == "l-face") {
      // This asks the edited copy and not the stored setup, so layers added a moment ago are taken
      // into account. Once the stock is known, a face cut needs no further input.
      m = stockLayerIn(next) ? Mode::Pan : Mode::LatheStock;
    } else if (kind == "l-drill") {
      m = Mode::Pan;
    } else if (kind == "l-groove" || kind == "l-cutoff") {
      m = Mode::LatheStock;
    } else {
      m = Mode::LatheProfile;
    }
    d.setups = editSetup(d.setups, setup->id, [&](records::Setup& s) { s = next; });
    d.activeSetupId = setup->id;
    d.activeLayerId = targetId;
    // The mode can start at once only if both the page scale and the centerline exist. Otherwise
    // the first missing one is asked for, and the wanted mode waits for advanceImpl.
    if (pageCalibrated(d) && setup->centerline) {
      d.mode = m;
      d.pendingMode.reset();
    } else {
      if (pageCalibrated(d)) {
        d.mode = Mode::LatheCenter;
      } else if (printOpen(d)) {
        d.mode = Mode::Calibrate;
      }
      // Pan is not kept as a waiting mode. advanceImpl would take it before reaching its stock
      // check and end the guidance there. Writing nullopt also clears what an earlier operation
      // left waiting.
      d.pendingMode = m == Mode::Pan ? std::nullopt : std::optional<Mode>(m);
    }
    commit(std::move(d));
    return;
  }

  const tooling::MillOperationKind* mk = tooling::findMillOperationKind(kind);
  if (!mk || isLatheSetup(*setup)) return;
  std::optional<records::Tool> chosen = tool;
  // The tool is looked for in a fixed order: the one passed in, the one remembered for this kind,
  // the kind's named first choice, then the first tool of the right type. Only a tool passed in is
  // remembered.
  if (chosen) {
    if (env_.settings) model::rememberOpTool(*env_.settings, kind, *chosen);
  } else {
    if (env_.settings) {
      const auto remembered = model::loadOpTools(*env_.settings);
      const auto it = remembered.find(std::string(kind));
      // A remembered tool counts only while its type fits the kind.
      if (it != remembered.end() && it->second.type == mk->tool) chosen = it->second;
    }
    if (!chosen && !mk->first.empty()) chosen = findTool(env_, *s_.savedTools, mk->first);
    if (!chosen) chosen = firstToolOfType(env_, *s_.savedTools, mk->tool);
  }
  if (!chosen) return;

  const records::Ref<records::Layer> active = activeLayer(s_);
  // An untouched active layer is taken over, keeping its id and color, so that choosing several
  // operations in a row does not pile up empty layers. A locked layer is left alone.
  const bool reuse = active && !active->lathe && !active->macro && !active->depthSet.value_or(false) &&
                     active->features->empty() && !active->locked;
  records::Layer target = reuse ? *active : newLayer(env_, nextLayerColor(*s_.setups), *chosen);
  target.name = std::string(mk->label);
  target.tool = *chosen;
  target.op = std::string(kind);
  if (mk->cut) {
    records::MillOp op = estimate::defaultMillOp();
    op.cut = mk->cut;
    target.millOp = op;
  } else {
    // A reused layer may still hold the values of its former operation, so the mill settings and
    // overrides are cleared here and below and do not act on the new tool.
    target.millOp.reset();
  }
  target.areaRough = nullptr;
  target.sfmOverride.reset();
  target.chipLoadOverride.reset();
  const bool holeTool = isHoleTool(*chosen);
  if (holeTool) target.holeCount = 0;
  target.visible = true;
  if (kind == "face") {
    target.autoFace = records::AutoFace{records::FaceDir::Auto, d.page, {}};
    // A face operation has no traced features, so this flag is what marks the layer as used.
    // Without it the next operation would take the layer over, and holdsWork would call the setup
    // empty.
    target.depthSet = true;
    target.features = records::emptyRef<records::FeatureList>();
  } else {
    target.autoFace.reset();
  }

  const std::string targetId = target.id;
  // A reused layer is replaced where it stands and face layers stay visible. Only a layer that is
  // really added hides them.
  if (reuse) {
    d.setups = editLayer(d.setups, targetId, [&](records::Layer& l) { l = target; });
  } else {
    d.setups = editSetup(d.setups, setup->id, [&](records::Setup& s) {
      hideFaceLayers(s);
      s.layers =
          revised(s.layers, [&](records::LayerList& list) { list.push_back(records::makeRef(target)); });
    });
  }

  Mode m = Mode::MillProfile;
  if (holeTool) {
    m = Mode::Draw;
  } else if (kind == "face") {
    // A closed box on this page already gives the area to face, so nothing needs drawing.
    // Otherwise the user is sent to draw one.
    m = estimate::largestClosedBox(*d.sketch, d.page) ? Mode::Pan : Mode::SkBox;
  }
  d.activeSetupId = setup->id;
  d.activeLayerId = targetId;
  if (pageCalibrated(d)) {
    d.mode = m;
    d.pendingMode.reset();
  } else {
    if (printOpen(d)) d.mode = Mode::Calibrate;
    // As with lathe operations, Pan is not left waiting, so advanceImpl goes on to its own choice
    // once the page is calibrated.
    d.pendingMode = m == Mode::Pan ? std::nullopt : std::optional<Mode>(m);
  }
  commit(std::move(d));
}

}  // namespace quorrel::store
