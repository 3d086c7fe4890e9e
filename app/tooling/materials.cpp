/*
 * Builds the built-in materials once and keeps the working table in two layers: the user's rows
 * and the projects' own copies. Readers see a third, merged list, which is replaced as a whole and
 * not edited, so snapshots already handed out stay as they were. Setting the user's rows discards
 * the copies, so a copy that should survive has to be adopted again afterwards. Both operations
 * raise the revision once the new list is in place.
 */
#include "app/tooling/materials.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/base/text.h"

namespace quorrel::tooling {

namespace {

// One line of the literal table. Face milling gives its chip load in inches, while end mills and
// drills give a percentage of the diameter, so these columns can't be swapped or copied across.
struct Row {
  const char* id;
  const char* name;
  double faceSfm, faceChip;
  double endSfm, endPct;
  double drillSfm, drillPct;
  double tapSfm;
  records::Turning
      turning;  // sfm, roughIpr, finishSfm, finishIpr, boreSfm, boreRoughIpr, boreFinishSfm, boreFinishIpr
};

// Eight doubles in a row: the compiler won't notice two swapped values, so keep the order listed
// beside the field above. Assigning by name keeps the table independent of the member order in the
// record.
records::Turning turn(double sfm, double roughIpr, double finishSfm, double finishIpr, double boreSfm,
                      double boreRoughIpr, double boreFinishSfm, double boreFinishIpr) {
  records::Turning t;
  t.sfm = sfm;
  t.roughIpr = roughIpr;
  t.finishSfm = finishSfm;
  t.finishIpr = finishIpr;
  t.boreSfm = boreSfm;
  t.boreRoughIpr = boreRoughIpr;
  t.boreFinishSfm = boreFinishSfm;
  t.boreFinishIpr = boreFinishIpr;
  return t;
}

std::vector<records::Material> makeBuiltins() {
  // Order matters here: the first row is what a failed lookup returns, and new rows change the
  // positions of those after them.
  const Row rows[] = {
      {"aluminum", "Aluminum (6061, A356)", 1500, 0.006, 1000, 1, 400, 2.5, 100,
       turn(1250, 0.012, 2000, 0.0045, 1000, 0.008, 1500, 0.003)},
      {"brass-360", "Brass (360)", 1075, 0.006, 675, 0.77, 150, 1.99, 40,
       turn(700, 0.0095, 1125, 0.0035, 425, 0.007, 650, 0.0025)},
      {"free-machining-steel-leaded", "Free-machining steel, leaded (12L14)", 950, 0.007, 650, 0.43, 475, 1.6,
       95, turn(1050, 0.0175, 1400, 0.0075, 825, 0.0145, 1125, 0.006)},
      {"free-machining-steel", "Free-machining steel (1212, 11L17)", 950, 0.007, 650, 0.61, 475, 1.76, 95,
       turn(1050, 0.0155, 1400, 0.0065, 825, 0.011, 1125, 0.0045)},
      {"low-carbon-steel", "Low-carbon steel (1018)", 600, 0.006, 400, 0.5, 300, 1.5, 60,
       turn(650, 0.013, 875, 0.0055, 510, 0.0095, 700, 0.004)},
      {"alloy-steel-4140", "Alloy steel (4140)", 450, 0.006, 350, 0.5, 250, 1.5, 40,
       turn(550, 0.011, 725, 0.0045, 425, 0.008, 560, 0.0035)},
      {"stainless-303", "Stainless 303", 425, 0.004, 300, 0.4, 180, 1.06, 30,
       turn(450, 0.01, 575, 0.0045, 350, 0.007, 425, 0.003)},
      {"stainless-300", "Stainless (304, 316)", 350, 0.004, 250, 0.4, 150, 1, 25,
       turn(375, 0.0095, 475, 0.004, 290, 0.0065, 360, 0.003)},
      {"stainless-17-4", "17-4 stainless", 300, 0.004, 250, 0.4, 130, 1, 25,
       turn(310, 0.008, 410, 0.004, 250, 0.0055, 325, 0.003)},
      {"gray-iron", "Gray iron", 600, 0.006, 350, 0.5, 250, 1.5, 60,
       turn(600, 0.014, 775, 0.006, 475, 0.0095, 600, 0.0045)},
      {"ductile-iron", "Ductile iron", 500, 0.006, 300, 0.5, 200, 1.5, 50,
       turn(500, 0.012, 650, 0.0055, 400, 0.008, 510, 0.004)},
      {"tool-steel", "Tool steel, annealed", 300, 0.006, 200, 0.5, 130, 1.5, 25,
       turn(375, 0.0095, 475, 0.004, 290, 0.0065, 360, 0.003)},
      {"titanium-6al-4v", "Titanium 6Al-4V", 150, 0.004, 180, 0.4, 100, 1, 20,
       turn(150, 0.007, 190, 0.003, 115, 0.005, 145, 0.0022)},
      {"nickel-alloy", "Nickel alloy (Inconel, Waspaloy)", 100, 0.002, 55, 0.4, 30, 0.35, 10,
       turn(85, 0.0075, 105, 0.003, 70, 0.0045, 85, 0.002)},
      {"monel-k500", "Monel K500", 115, 0.0035, 40, 0.29, 30, 0.38, 10,
       turn(255, 0.0095, 325, 0.004, 95, 0.004, 120, 0.002)},
      {"nylon", "Nylon", 625, 0.0025, 1050, 1.32, 170, 1.03, 45,
       turn(500, 0.006, 775, 0.002, 200, 0.0045, 295, 0.002)},
      {"polyurethane", "Polyurethane", 350, 0.0025, 425, 1.23, 115, 0.85, 30,
       turn(270, 0.0065, 425, 0.0025, 90, 0.0025, 135, 0.001)},
  };
  std::vector<records::Material> out;
  out.reserve(std::size(rows));
  // Each cutting entry gets either a chip load or a percentage, not both, because a chip load
  // above 0 would hide the percentage.
  for (const Row& r : rows) {
    records::Material m;
    m.id = r.id;
    m.name = r.name;
    m.placeholder = false;
    m.cutting.facemill.sfm = r.faceSfm;
    m.cutting.facemill.chipLoad = r.faceChip;
    m.cutting.endmill.sfm = r.endSfm;
    m.cutting.endmill.chipLoadPctOfDia = r.endPct;
    m.cutting.drill.sfm = r.drillSfm;
    m.cutting.drill.chipLoadPctOfDia = r.drillPct;
    m.turning = r.turning;
    m.tapSfm = r.tapSfm;
    out.push_back(std::move(m));
  }
  return out;
}

// The local static is built on first use, exactly once even with several threads, so other static
// objects may call this during start-up. Tables share this one vector by pointer.
const std::shared_ptr<const std::vector<records::Material>>& builtinRows() {
  static const auto rows = std::make_shared<const std::vector<records::Material>>(makeBuiltins());
  return rows;
}

}  // namespace

// The span points into the static vector, which is const and so never reallocates; it stays valid
// until the program's statics are destroyed.
std::span<const records::Material> builtinMaterials() { return *builtinRows(); }

namespace {

// A row must be told apart in every list that shows it: one read without a
// name is named after its id, else after its place.
void nameBlank(records::Material& row, std::size_t index) {
  // A name of nothing but whitespace counts as blank. Any other name is kept as written, including
  // spaces around it.
  if (!base::trimText(row.name).empty()) return;
  const std::string id = base::trimText(row.id);
  // The index counts from 0 and the label from 1, so a nameless row at index 2 without an id
  // becomes "Material 3".
  row.name = !id.empty() ? id : "Material " + std::to_string(index + 1);
}

}  // namespace

// rows_ copies user_, which works because the class declares user_ first and members are
// initialised in that order.
MaterialTable::MaterialTable() : user_(builtinRows()), rows_(user_) {}

// Takes the rows by value, so names are filled in on the table's own copy and the caller's list is
// untouched.
void MaterialTable::set(std::vector<records::Material> rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) nameBlank(rows[i], i);
  // The built-in snapshot is immutable, so sharing it is as good as a copy.
  user_ =
      rows.empty() ? builtinRows() : std::make_shared<const std::vector<records::Material>>(std::move(rows));
  // With no copies left the merged list equals the user's, so both pointers can share one vector
  // without a rebuild.
  own_.clear();
  rows_ = user_;
  // Raised even if the new rows equal the old ones; nothing is compared.
  ++revision_;
}

// Searches the merged list, so an adopted copy is found before the user's row it replaces. If ids
// repeat, the first match wins.
records::Material MaterialTable::lookup(std::string_view id) const {
  const auto& rows = *rows_;
  const auto it =
      std::find_if(rows.begin(), rows.end(), [&](const records::Material& m) { return m.id == id; });
  // front() needs at least one row, which holds because set swaps an empty list for the built-ins
  // and merging never removes any.
  return it != rows.end() ? *it : rows.front();
}

bool MaterialTable::adopt(const records::Material& row) {
  // The id is the key for replacing, so without one there is nothing to match. Leaving here keeps
  // the rows and the revision unchanged.
  if (row.id.empty()) return false;
  const auto it =
      std::find_if(own_.begin(), own_.end(), [&](const records::Material& m) { return m.id == row.id; });
  records::Material named = row;
  // The place only matters for an id made of whitespace, since an empty one was refused above.
  nameBlank(named, own_.size());
  // Adopting the same id again overwrites the earlier copy, so own_ holds at most one row per id
  // and keeps the order of first adoption.
  if (it != own_.end()) {
    *it = std::move(named);
  } else {
    own_.push_back(std::move(named));
  }
  remake();
  ++revision_;
  return true;
}

// Merges from user_ each time, not from the previous result, so the user's rows remain the base.
// With the 17 built-ins, a copy of an existing id leaves 17 rows in the same order, and a new id
// makes 18.
void MaterialTable::remake() {
  auto next = std::vector<records::Material>(*user_);
  for (const records::Material& row : own_) {
    const auto it =
        std::find_if(next.begin(), next.end(), [&](const records::Material& m) { return m.id == row.id; });
    if (it != next.end()) {
      *it = row;
    } else {
      next.push_back(row);
    }
  }
  // Publishes a new vector instead of changing the old one, which snapshot holders may still be
  // reading.
  rows_ = std::make_shared<const std::vector<records::Material>>(std::move(next));
}

}  // namespace quorrel::tooling
