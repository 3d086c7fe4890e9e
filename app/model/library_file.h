#pragma once
// The library file: the shop's saved tools and machines, materials table,
// remembered rates, company name and terms, carried between computers as
// JSON with two-space indentation ("quorrel-library.json").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/json_io.h"
#include "app/model/settings.h"
#include "app/records/records.h"

namespace quorrel::model {

inline constexpr std::string_view kLibraryAppTag = "Quorrel library";
inline constexpr std::string_view kFormerLibraryAppTag = "Tirvane library";
inline constexpr std::string_view kLibraryFileName = "quorrel-library.json";
// Shown after the file's name in double quotes when a file is refused.
inline constexpr std::string_view kNotLibraryFileMessage = " is not a Quorrel library file.";

// What one library file may hold. A larger file is refused whole: its tools
// would be stored and read again at every start, and listed in every picker.
inline constexpr std::size_t kMaxLibraryBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxLibraryTools = 2000;
inline constexpr std::size_t kMaxLibraryMachines = 200;
inline constexpr std::size_t kMaxLibraryMaterials = 1000;
// The terms may run to a few pages.
inline constexpr std::size_t kMaxTermsChars = 20000;

struct LibraryFile {
  std::vector<records::Tool> tools;
  std::vector<records::Machine> machines;
  std::optional<std::vector<records::Material>> materials;  // nothing: the built-in table
  Rates rates;
  std::string company;
  std::string terms;
};

// Built from the stored settings.
LibraryFile makeLibraryFile(const SettingsStore& store);

Json libraryFileToJson(const LibraryFile& library);
// The file text: two-space indentation, UTF-8.
std::string writeLibraryFile(const LibraryFile& library);

// The normalised library, or nothing when the value is not a library file.
// Tools and machines without a text name, and material rows that are not
// complete, are left out: they could take no part in a merge or an estimate.
std::optional<LibraryFile> parseLibraryFile(const Json& value);
// Parses the text first; text that is not JSON is not a library file.
std::optional<LibraryFile> readLibraryFile(std::string_view text);

// A bound of the library: one of its lists, or the size of its written file.
enum class LibraryLimit { Tools, Machines, Materials, FileSize };
// A bound passed: which, and how many the list holds (for the file size,
// its bytes).
struct LibraryOver {
  LibraryLimit limit = LibraryLimit::FileSize;
  std::size_t count = 0;
  friend bool operator==(const LibraryOver&, const LibraryOver&) = default;
};

// The library of a file's text, or why there is none.
struct LibraryRead {
  std::optional<LibraryFile> library;
  // Set when the file holds more than a library may, or would be written
  // again as a file longer than one may be.
  std::optional<LibraryOver> over;
};
LibraryRead readLibraryText(std::string_view text);

// The first bound the library passes, its written file included, or
// nothing: whatever keeps to them is exported and brought in again.
std::optional<LibraryOver> libraryOver(const LibraryFile& library);
// The first bound `next` passes where it holds more than `now`: the check
// of a change to a stored library, which refuses only what takes it past a
// bound or further past (a library kept from before there were bounds).
std::optional<LibraryOver> grownOver(const LibraryFile& now, const LibraryFile& next);
// The bound in words: "a library holds at most 2,000 tools", "a library
// file can be at most 16 MB".
std::string libraryBoundText(LibraryLimit limit);
// A count of what the bound counts: "2,001 tools", or bytes as "17 MB"
// (rounded up).
std::string libraryCountText(LibraryLimit limit, std::size_t count);

// Merges an accepted library into the stored settings: tools and machines by
// trimmed lower-case name (imported ones replace same-named saved ones of any
// type and are appended in file order), the materials table when the library
// has one, rates overlaid, company name and terms when not empty. When the
// merge would take the library past a bound (a list grown past its most, or
// a written file grown past kMaxLibraryBytes) nothing is written and the
// bound is given. Writes the storage refuses are ignored.
std::optional<LibraryOver> mergeLibrary(SettingsStore& store, const LibraryFile& library);

}  // namespace quorrel::model
