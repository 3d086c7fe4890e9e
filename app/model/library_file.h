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

// The library of a file's text, or why there is none.
struct LibraryRead {
  std::optional<LibraryFile> library;
  bool tooLarge = false;  // more tools, machines or materials than a library holds
  bool overSize = false;  // a text longer than kMaxLibraryBytes
};
LibraryRead readLibraryText(std::string_view text);

// Whether the library keeps to the limits above, its written file included,
// so that whatever is exported is brought in again.
bool withinLibraryLimits(const LibraryFile& library);

// Merges an accepted library into the stored settings: tools and machines by
// trimmed lower-case name (imported ones replace same-named saved ones of any
// type and are appended in file order), the materials table when the library
// has one, rates overlaid, company name and terms when not empty. When the
// merged library would pass a limit nothing is written and the answer is
// false. Writes the storage refuses are ignored.
bool mergeLibrary(SettingsStore& store, const LibraryFile& library);

}  // namespace quorrel::model
