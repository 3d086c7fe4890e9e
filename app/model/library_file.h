#pragma once
// The library file: the shop's saved tools and machines, materials table,
// remembered rates, company name and terms, carried between computers as
// JSON with two-space indentation ("quorrel-library.json").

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

struct LibraryFile {
  std::vector<Tool> tools;
  std::vector<Machine> machines;
  std::optional<std::vector<Material>> materials;  // nothing: the built-in table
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

// Merges an accepted library into the stored settings: tools and machines by
// trimmed lower-case name (imported ones replace same-named saved ones of any
// type and are appended in file order), the materials table when the library
// has one, rates overlaid, company name and terms when not empty. Writes the
// storage refuses are ignored.
void mergeLibrary(SettingsStore& store, const LibraryFile& library);

}  // namespace quorrel::model
