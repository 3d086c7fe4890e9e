/*
 * Keeps a working copy of the material rows apart from any stored table, and builds the sentences
 * shown after saving, importing and exporting. A setter checks that there is a row, then goes
 * through edit(), which marks the copy unsaved and hands back the shown row to write into. Nothing
 * is stored here: save() returns checked rows for the caller to store, and a refusal comes back
 * through saveRefused(). Messages pass through say(), which replaces the text and the error flag
 * together.
 */
#include "app/panels/setup/library_editor.h"

#include <algorithm>

#include "app/base/numbers.h"
#include "app/base/text.h"
#include "app/model/library_file.h"

namespace quorrel::panels::setup {

namespace {
// Hands back a reference into `c`, so a write through it changes the row itself and not a copy.
records::CuttingEntry& entryOf(records::Cutting& c, FeedTool tool) {
  switch (tool) {
    case FeedTool::FaceMill:
      return c.facemill;
    case FeedTool::EndMill:
      return c.endmill;
    case FeedTool::Drill:
      return c.drill;
  }
  return c.facemill;
}

// Takes the lowest digit first and puts each next one in front: 1000 is 27 * 36 + 28, so 's' comes
// first, then 'r' before it, giving "rs".
std::string base36(std::int64_t v) {
  if (v <= 0) return "0";
  std::string out;
  while (v > 0) {
    const int d = static_cast<int>(v % 36);
    out.insert(out.begin(), static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10));
    v /= 36;
  }
  return out;
}

}  // namespace

FeedFieldView feedFieldView(const records::CuttingEntry& entry, FeedTool tool) {
  FeedFieldView v;
  v.label = tool == FeedTool::Drill      ? "Feed per turn of the drill"
            : tool == FeedTool::FaceMill ? "Feed per tooth (per insert)"
                                         : "Feed per tooth";
  // A stored chip load decides the form, even when a percentage is stored beside it.
  v.percent = !entry.chipLoad.has_value();
  if (v.percent) {
    v.label += tool == FeedTool::Drill ? ", for a 1/2 in. drill" : ", for a 1/2 in. end mill";
    // An entry with neither number shows 0, not a blank. 1 percent shows as 1 / 100 * 0.5 = 0.005.
    v.value = entry.chipLoadPctOfDia.value_or(0) / 100 * feedReferenceDiameter;
  } else {
    v.value = entry.chipLoad;
  }
  return v;
}

// Undoes the scaling of feedFieldView(): 0.01 typed in percent form is stored as 0.01 / 0.5 * 100
// = 2. Only the number already in use changes, so an edit never switches the form.
records::CuttingEntry setFeed(const records::CuttingEntry& entry, double value) {
  records::CuttingEntry e = entry;
  if (!e.chipLoad.has_value()) {
    e.chipLoadPctOfDia = value / feedReferenceDiameter * 100;
  } else {
    e.chipLoad = value;
  }
  return e;
}

std::string percentFeedNote(FeedTool tool) {
  const std::string kind = tool == FeedTool::Drill ? "drill" : "end mill";
  const std::string per = tool == FeedTool::Drill ? "turn" : "tooth";
  return "Type the feed for a 1/2 in. " + kind + ". Other sizes are scaled from it: a 1 in. " + kind +
         " feeds twice as much per " + per + ", a 1/4 in. " + kind + " half as much.";
}

records::Turning defaultTurning() {
  records::Turning t;
  t.sfm = 400;
  t.roughIpr = 0.012;
  t.finishIpr = 0.005;
  return t;
}

std::string libraryCountsText(std::size_t tools, std::size_t machines, bool ownTable) {
  return std::to_string(tools) + (tools == 1 ? " saved tool, " : " saved tools, ") +
         std::to_string(machines) + (machines == 1 ? " saved machine, " : " saved machines, ") +
         (ownTable ? "your own materials table" : "built-in materials table");
}

std::string importedText(const model::LibraryFile& library) {
  std::string text = "Library brought in: " + std::to_string(library.tools.size()) + " saved tools, " +
                     std::to_string(library.machines.size()) + " saved machines";
  if (library.materials) text += ", " + std::to_string(library.materials->size()) + " materials";
  return text + ".";
}

std::string materialListName(const records::Material& row) {
  // The same trimming as in save(), so a name that comes out empty here is one save() refuses.
  std::string name = base::trimText(row.name);
  return name.empty() ? kUnnamedMaterial : name;
}

std::string notLibraryText(std::string_view fileName) {
  return "\"" + std::string(fileName) + "\"" + std::string(model::kNotLibraryFileMessage);
}

namespace {

std::string countOf(const model::LibraryOver& over) {
  return model::libraryCountText(over.limit, over.count);
}

}  // namespace

// A size bound is worded apart, as its count measures a file that would be written. For other
// bounds the count appears only when the saved library is added in.
std::string libraryOverText(std::string_view fileName, const model::LibraryOver& over, bool withSaved) {
  const std::string head = "\"" + std::string(fileName) + "\" was not brought in: ";
  const std::string bound = model::libraryBoundText(over.limit) + ".";
  if (over.limit == model::LibraryLimit::FileSize) {
    return head + (withSaved ? "with what is saved" : "written out again") + " it would make a file of " +
           countOf(over) + ", and " + bound;
  }
  if (withSaved) return head + "with what is saved it would make " + countOf(over) + ", and " + bound;
  return head + bound;
}

std::optional<std::string> exportText(ui::SaveResult result) {
  switch (result) {
    case ui::SaveResult::Saved:
      return "Library file saved.";
    case ui::SaveResult::Failed:
      return "The library file could not be saved from this page.";
    case ui::SaveResult::Declined:
      return std::nullopt;
  }
  return std::nullopt;
}

// At time 1000 the first choice is "custom-rs"; if a row has it, "custom-rs-2" is tried next. Pass
// the whole table, or a clash goes unseen.
std::string newMaterialId(std::int64_t nowMs, const std::vector<records::Material>& rows) {
  const std::string base = "custom-" + base36(nowMs);
  auto taken = [&](const std::string& id) {
    return std::any_of(rows.begin(), rows.end(), [&](const records::Material& m) { return m.id == id; });
  };
  std::string id = base;
  // Two adds within one millisecond would otherwise share an id.
  for (int n = 2; taken(id) && n < 100000; ++n) id = base + "-" + std::to_string(n);
  return id;
}

LibraryEditor::LibraryEditor(std::vector<records::Material> rows) : rows_(std::move(rows)) {}

// select() takes any index, so the range is enforced here: with 17 rows, 99 gives 16. An empty
// table gives 0, which is no valid row, so check for rows before indexing.
std::size_t LibraryEditor::shown() const {
  if (rows_.empty()) return 0;
  return std::min(selected_, rows_.size() - 1);
}

// Needs at least one row, which the setters test first. The flag is set even when the value then
// written is the same as before.
records::Material& LibraryEditor::edit() {
  unsaved_ = true;
  return rows_[shown()];
}

void LibraryEditor::say(std::string text, bool error) {
  message_ = std::move(text);
  error_ = error;
}

void LibraryEditor::setName(std::string name) {
  if (rows_.empty()) return;
  edit().name = std::move(name);
}

void LibraryEditor::setSfm(FeedTool tool, double sfm) {
  if (rows_.empty()) return;
  entryOf(edit().cutting, tool).sfm = sfm;
}

void LibraryEditor::setFeedOf(FeedTool tool, double value) {
  if (rows_.empty()) return;
  records::CuttingEntry& e = entryOf(edit().cutting, tool);
  e = setFeed(e, value);
}

void LibraryEditor::setTapSfm(double sfm) {
  if (rows_.empty()) return;
  edit().tapSfm = sfm;
}

void LibraryEditor::setTurning(double records::Turning::*field, double value) {
  if (rows_.empty()) return;
  records::Material& m = edit();
  // Done only while the record is missing, so a later edit keeps the numbers typed before.
  if (!m.turning) m.turning = defaultTurning();
  (*m.turning).*field = value;
}

void LibraryEditor::add(std::int64_t nowMs) {
  if (rows_.empty()) return;
  if (rows_.size() >= model::kMaxLibraryMaterials) {
    say("The material was not added: " + model::libraryBoundText(model::LibraryLimit::Materials) + ".", true);
    return;
  }
  records::Material copy = rows_.back();
  copy.id = newMaterialId(nowMs, rows_);
  copy.name = "New material";
  rows_.push_back(std::move(copy));
  selected_ = rows_.size() - 1;
  unsaved_ = true;
}

void LibraryEditor::remove() {
  if (!canDelete()) return;
  const std::size_t at = shown();
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at));
  // Deleting the first row leaves 0, now the row that followed it. The test also keeps the
  // unsigned index from wrapping below 0.
  selected_ = at == 0 ? 0 : at - 1;
  unsaved_ = true;
}

void LibraryEditor::builtins(std::vector<records::Material> rows) {
  rows_ = std::move(rows);
  selected_ = 0;
  unsaved_ = true;
  say("Built-in values put back in the table. Save to keep them.");
}

std::optional<std::vector<records::Material>> LibraryEditor::save() {
  // Works on a copy, so a refused save leaves the typed names as they were. After a good save
  // rows_ still holds the names untrimmed.
  std::vector<records::Material> out = rows_;
  for (records::Material& m : out) {
    m.name = base::trimText(m.name);
    if (m.name.empty()) {
      say("Every material needs a name.", true);
      return std::nullopt;
    }
    m.placeholder = false;
  }
  // Cleared before the caller has stored the rows; saveRefused() sets it again.
  unsaved_ = false;
  say("Materials saved. Every layer has been re-timed with them.");
  return out;
}

void LibraryEditor::exported(ui::SaveResult result, const ui::SaveFailure& failure) {
  if (auto text = exportText(result)) {
    // The reason is asked for only after a failure, and an empty one adds no trailing space.
    const std::string why = result == ui::SaveResult::Failed ? ui::saveFailureText(failure) : std::string();
    say(why.empty() ? *text : *text + " " + why, result == ui::SaveResult::Failed);
  } else {
    say({});
  }
}

void LibraryEditor::importRefused(std::string_view fileName) { say(notLibraryText(fileName), true); }

void LibraryEditor::importRefused(std::string_view fileName, const model::LibraryOver& over, bool withSaved) {
  say(libraryOverText(fileName, over, withSaved), true);
}

void LibraryEditor::saveRefused(const model::LibraryOver& over) {
  // save() has already cleared the flag and announced success, so both are replaced here.
  unsaved_ = true;
  say("The materials were not saved: " + model::libraryBoundText(over.limit) + ".", true);
}

void LibraryEditor::exportRefused(const model::LibraryOver& over) {
  const std::string holds =
      over.limit == model::LibraryLimit::FileSize ? "it would make a file of " : "it holds ";
  say(std::string(*exportText(ui::SaveResult::Failed)) + " It would not be brought in again: " + holds +
          countOf(over) + ", and " + model::libraryBoundText(over.limit) + ".",
      true);
}

void LibraryEditor::fileRefused(std::string message) { say(std::move(message), true); }

void LibraryEditor::imported(std::vector<records::Material> rows, const model::LibraryFile& library) {
  rows_ = std::move(rows);
  selected_ = 0;
  // The rows passed in count as already stored, so there is nothing left to save.
  unsaved_ = false;
  say(importedText(library));
}

}  // namespace quorrel::panels::setup
