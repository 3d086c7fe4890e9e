#pragma once
// The library dialog without widgets: the materials editor's working copy
// with its selection, unsaved flag and one-line message, the feed fields in
// chip-load or percent form, and the wording of the title bar and of the
// library file's export and import.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/records/records_tooling.h"
#include "app/ui/host_bridge.h"

namespace quorrel::model {
struct LibraryFile;
struct LibraryOver;
}  // namespace quorrel::model

namespace quorrel::panels::setup {

// The tool diameter at which a feed stored as a percentage of the diameter
// is shown and typed.
inline constexpr double feedReferenceDiameter = 0.5;

enum class FeedTool { FaceMill, EndMill, Drill };

struct FeedFieldView {
  std::string label;
  std::optional<double> value;  // in per tooth or per rev
  bool percent = false;
  friend bool operator==(const FeedFieldView&, const FeedFieldView&) = default;
};
// Percent form is when the entry has no chip load at all.
FeedFieldView feedFieldView(const records::CuttingEntry& entry, FeedTool tool);
// The entry with a typed feed stored in its own form.
records::CuttingEntry setFeed(const records::CuttingEntry& entry, double value);
// The note under the end mill and drill cards while their feed is a percentage.
std::string percentFeedNote(FeedTool tool);

// The turning record a row gets on its first turning edit.
records::Turning defaultTurning();

// "1 saved tool, 2 saved machines, your own materials table".
std::string libraryCountsText(std::size_t tools, std::size_t machines, bool ownTable);

// "Library brought in: {t} saved tools, {m} saved machines, {k} materials."
std::string importedText(const model::LibraryFile& library);
// The file name in double quotes and " is not a Quorrel library file."
std::string notLibraryText(std::string_view fileName);
// Why a library file was not brought in: the bound it passes alone, or
// with the library saved already (`withSaved`).
std::string libraryOverText(std::string_view fileName, const model::LibraryOver& over, bool withSaved);
std::optional<std::string> exportText(ui::SaveResult result);

inline constexpr const char* kUnnamedMaterial = "Unnamed material";
// A row's name in the materials list: trimmed, as saving stores it, and
// "Unnamed material" for a name that is blank or only spaces.
std::string materialListName(const records::Material& row);
inline constexpr const char* kDroppedNotice = "Material changes that were not saved have been dropped.";

class LibraryEditor {
 public:
  explicit LibraryEditor(std::vector<records::Material> rows);

  const std::vector<records::Material>& rows() const { return rows_; }
  // The shown row: the selected one, held to the last row.
  std::size_t shown() const;
  const records::Material& row() const { return rows_[shown()]; }
  bool unsaved() const { return unsaved_; }
  const std::string& message() const { return message_; }
  bool messageIsError() const { return error_; }
  bool canDelete() const { return rows_.size() > 1; }

  void select(std::size_t index) { selected_ = index; }
  void setName(std::string name);
  void setSfm(FeedTool tool, double sfm);
  void setFeedOf(FeedTool tool, double value);
  void setTapSfm(double sfm);
  // Any of the eight turning numbers; the row gets its turning record first.
  void setTurning(double records::Turning::*field, double value);

  // Appends a copy of the last row named "New material" with a fresh id;
  // a table as long as a library holds takes none and says so.
  void add(std::int64_t nowMs);
  void remove();
  void builtins(std::vector<records::Material> rows);
  // The rows to store (names trimmed, placeholder false), or nothing when a
  // name is blank; the message says which.
  std::optional<std::vector<records::Material>> save();
  // `failure`: where and why a failed export failed.
  void exported(ui::SaveResult result, const ui::SaveFailure& failure = {});
  // A file that is no library file.
  void importRefused(std::string_view fileName);
  // A library file past a bound, alone or with the saved library.
  void importRefused(std::string_view fileName, const model::LibraryOver& over, bool withSaved);
  // The saved table was refused: the library would pass a bound.
  void saveRefused(const model::LibraryOver& over);
  // The saved library passes a bound, so its file would not be brought in.
  void exportRefused(const model::LibraryOver& over);
  // A file refused before it was read, with the words that say why.
  void fileRefused(std::string message);
  // The working copy made anew after an import: unsaved edits go silently.
  void imported(std::vector<records::Material> rows, const model::LibraryFile& library);

 private:
  records::Material& edit();
  void say(std::string text, bool error = false);

  std::vector<records::Material> rows_;
  std::size_t selected_ = 0;
  bool unsaved_ = false;
  std::string message_;
  bool error_ = false;
};

// "custom-" and the time in base 36, with a suffix until no row has it.
std::string newMaterialId(std::int64_t nowMs, const std::vector<records::Material>& rows);

}  // namespace quorrel::panels::setup
