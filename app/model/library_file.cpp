/*
 * Converts the shop's library between stored settings, JSON text and a LibraryFile, and holds it
 * to its bounds. Reading goes from the size check in readLibraryText through a limited parse to
 * parseLibraryFile, and the result is then measured again by libraryOver. Importing goes through
 * mergeLibrary, which builds the merged library in memory, asks grownOver, and writes to the store
 * only if that finds nothing. Both checks share kLimits, mostOf and countOf, so a new bound has to
 * be added to all three.
 */
#include "app/model/library_file.h"

#include <algorithm>
#include <set>

#include "app/base/numbers.h"
#include "app/base/text.h"
#include "app/model/names.h"
#include "app/model/record_json.h"

namespace quorrel::model {

namespace {

template <class T, class ToJson>
Json listToJson(const std::vector<T>& list, ToJson toJson) {
  Json out = Json::array();
  for (const T& e : list) out.push_back(toJson(e));
  return out;
}

bool hasTextName(const Json& e) {
  if (!e.is_object()) return false;
  const auto it = e.find("name");
  return it != e.end() && it->is_string();
}

// A missing key or a value that is not a list gives an empty result, and a bad entry is skipped on
// its own, so one broken tool does not cost the file its others.
template <class T, class Parse>
std::vector<T> namedEntries(const Json& j, const char* key, Parse parse) {
  std::vector<T> out;
  const auto it = j.find(key);
  if (it == j.end() || !it->is_array()) return out;
  for (const Json& e : *it) {
    if (!hasTextName(e)) continue;
    if (auto r = parse(e)) out.push_back(std::move(*r));
  }
  return out;
}

// Saved entries whose name matches no imported one, then the imported ones.
template <class T>
std::vector<T> mergeByName(std::vector<T> saved, const std::vector<T>& imported) {
  // Names are compared by nameKey, so "1/2 End Mill " replaces "1/2 end mill". Imported entries
  // are compared with saved ones only: two of the same name within one import both stay.
  std::set<std::string> importedNames;
  for (const T& e : imported) importedNames.insert(nameKey(e.name));
  std::vector<T> out;
  out.reserve(saved.size() + imported.size());
  for (T& e : saved) {
    if (!importedNames.contains(nameKey(e.name))) out.push_back(std::move(e));
  }
  out.insert(out.end(), imported.begin(), imported.end());
  return out;
}

// The order decides which bound is reported when several are passed. The file size belongs last,
// because counting it means writing the whole library out.
constexpr LibraryLimit kLimits[] = {LibraryLimit::Tools, LibraryLimit::Machines, LibraryLimit::Materials,
                                    LibraryLimit::FileSize};

std::size_t mostOf(LibraryLimit limit) {
  switch (limit) {
    case LibraryLimit::Tools:
      return kMaxLibraryTools;
    case LibraryLimit::Machines:
      return kMaxLibraryMachines;
    case LibraryLimit::Materials:
      return kMaxLibraryMaterials;
    case LibraryLimit::FileSize:
      return kMaxLibraryBytes;
  }
  return 0;
}

std::size_t countOf(const LibraryFile& library, LibraryLimit limit) {
  switch (limit) {
    case LibraryLimit::Tools:
      return library.tools.size();
    case LibraryLimit::Machines:
      return library.machines.size();
    case LibraryLimit::Materials:
      return library.materials ? library.materials->size() : 0;
    case LibraryLimit::FileSize:
      return writeLibraryFile(library).size();
  }
  return 0;
}

}  // namespace

LibraryFile makeLibraryFile(const SettingsStore& store) {
  LibraryFile lib;
  lib.tools = loadSavedTools(store);
  lib.machines = loadSavedMachines(store);
  lib.materials = loadCustomMaterials(store);
  // A stored empty table means the built-in table is in use.
  if (lib.materials && lib.materials->empty()) lib.materials.reset();
  lib.rates = loadShopRates(store);
  lib.company = loadCompanyName(store);
  lib.terms = loadTerms(store);
  return lib;
}

Json libraryFileToJson(const LibraryFile& library) {
  Json j = Json::object();
  j["app"] = std::string(kLibraryAppTag);
  j["version"] = 1;
  j["tools"] = listToJson(library.tools, toolToJson);
  j["machines"] = listToJson(library.machines, machineToJson);
  // A library without a table writes null, which parseLibraryFile reads back as no table.
  j["materials"] = library.materials ? listToJson(*library.materials, materialToJson) : Json(nullptr);
  j["rates"] = ratesToJson(library.rates);
  j["company"] = library.company;
  j["terms"] = library.terms;
  return j;
}

std::string writeLibraryFile(const LibraryFile& library) { return dumpIndented(libraryFileToJson(library)); }

// Only the root's type and the tag can refuse the value. Past those, a company or terms value of
// the wrong type stays empty, and "version" is not looked at.
std::optional<LibraryFile> parseLibraryFile(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto app = value.find("app");
  if (app == value.end() || !app->is_string()) return std::nullopt;
  const auto& tag = app->get_ref<const std::string&>();
  if (tag != kLibraryAppTag && tag != kFormerLibraryAppTag) return std::nullopt;

  LibraryFile lib;
  lib.tools = namedEntries<records::Tool>(value, "tools", toolFromJson);
  lib.machines = namedEntries<records::Machine>(value, "machines", machineFromJson);
  // Runs after unusable entries are dropped, so ids are settled among those that stay.
  keepSavedIdsApart(lib.tools);
  keepSavedIdsApart(lib.machines);
  if (const auto it = value.find("materials"); it != value.end()) {
    if (auto rows = materialRowsFromJson(*it); !rows.empty()) lib.materials = std::move(rows);
  }
  if (const auto it = value.find("rates"); it != value.end()) lib.rates = ratesFromJson(*it);
  if (const auto it = value.find("company"); it != value.end() && it->is_string())
    lib.company = base::cutText(it->get_ref<const std::string&>(), kMaxNameChars);
  if (const auto it = value.find("terms"); it != value.end() && it->is_string())
    lib.terms = base::cutText(it->get_ref<const std::string&>(), kMaxTermsChars);
  return lib;
}

// Drops the reason for a refusal; a caller that must tell an oversized library from text that is
// none needs readLibraryText.
std::optional<LibraryFile> readLibraryFile(std::string_view text) { return readLibraryText(text).library; }

LibraryRead readLibraryText(std::string_view text) {
  LibraryRead out;
  if (text.size() > kMaxLibraryBytes) {
    out.over = LibraryOver{LibraryLimit::FileSize, text.size()};
    return out;
  }
  // A list longer than its own limit stops the reading at once; lists
  // inside the items are bounded by the longest.
  static const JsonListLimits limits{
      std::max({kMaxLibraryTools, kMaxLibraryMachines, kMaxLibraryMaterials}),
      {{"tools", kMaxLibraryTools}, {"machines", kMaxLibraryMachines}, {"materials", kMaxLibraryMaterials}}};
  JsonOverLimit stopped;
  const auto j = parseJsonText(text, limits, stopped);
  // Looked at before j, so that an overlong list is told apart from text that is not JSON. A key
  // other than the two named here is reported as Tools.
  if (stopped.over) {
    const LibraryLimit limit = stopped.key == "machines"    ? LibraryLimit::Machines
                               : stopped.key == "materials" ? LibraryLimit::Materials
                                                            : LibraryLimit::Tools;
    // The count is 0 because the parse stops before the list's full length is known.
    out.over = LibraryOver{limit, 0};
    return out;
  }
  // With neither member set, the caller can tell that the text was no library, rather than too
  // large a one.
  if (!j) return out;
  out.library = parseLibraryFile(*j);
  // A file written compactly may be within the size where the program's own
  // indented writing of it is not: it would not be brought in again.
  if (out.library && (out.over = libraryOver(*out.library))) out.library.reset();
  return out;
}

std::optional<LibraryOver> libraryOver(const LibraryFile& library) {
  for (const LibraryLimit limit : kLimits) {
    if (const std::size_t count = countOf(library, limit); count > mostOf(limit))
      return LibraryOver{limit, count};
  }
  return std::nullopt;
}

std::optional<LibraryOver> grownOver(const LibraryFile& now, const LibraryFile& next) {
  for (const LibraryLimit limit : kLimits) {
    // With 2,001 tools saved, adding a machine leaves 2,001, no more than before, and passes;
    // adding a tool gives 2,002 and is refused.
    const std::size_t count = countOf(next, limit);
    if (count > mostOf(limit) && count > countOf(now, limit)) return LibraryOver{limit, count};
  }
  return std::nullopt;
}

std::string libraryCountText(LibraryLimit limit, std::size_t count) {
  switch (limit) {
    case LibraryLimit::Tools:
      return base::groupThousands(std::to_string(count)) + " tools";
    case LibraryLimit::Machines:
      return base::groupThousands(std::to_string(count)) + " machines";
    case LibraryLimit::Materials:
      return base::groupThousands(std::to_string(count)) + " materials";
    case LibraryLimit::FileSize:
      break;
  }
  constexpr std::size_t kMb = std::size_t{1} << 20;
  // Adding one less than a megabyte before dividing rounds up: 16 MB and one byte shows as 17 MB,
  // not as the very bound it passed.
  return std::to_string((count + kMb - 1) / kMb) + " MB";
}

std::string libraryBoundText(LibraryLimit limit) {
  const std::string most = libraryCountText(limit, mostOf(limit));
  return limit == LibraryLimit::FileSize ? "a library file can be at most " + most
                                         : "a library holds at most " + most;
}

std::optional<LibraryOver> mergeLibrary(SettingsStore& store, const LibraryFile& library) {
  // Kept unchanged beside merged, since grownOver needs the counts from before the import.
  const LibraryFile saved = makeLibraryFile(store);
  LibraryFile merged = saved;
  merged.tools = mergeByName(std::move(merged.tools), library.tools);
  merged.machines = mergeByName(std::move(merged.machines), library.machines);
  // An imported entry may hold the id of a saved one of another name.
  keepSavedIdsApart(merged.tools);
  keepSavedIdsApart(merged.machines);
  if (library.materials) merged.materials = library.materials;
  for (const auto& [key, rate] : library.rates) merged.rates[key] = rate;
  if (!library.company.empty()) merged.company = library.company;
  if (!library.terms.empty()) merged.terms = library.terms;
  if (auto over = grownOver(saved, merged)) return over;

  storeSavedTools(store, merged.tools);
  storeSavedMachines(store, merged.machines);
  if (library.materials) storeCustomMaterials(store, *library.materials);
  if (!library.rates.empty()) {
    auto j = readSetting(store, settings_keys::kRates);
    // The overlay goes onto the stored JSON rather than merged.rates, so keys the import does not
    // name keep their stored values as they are. A stored value that is not an object gives way to
    // a new one.
    Json rates = j && j->is_object() ? std::move(*j) : Json::object();
    for (const auto& [key, rate] : library.rates) rates[key] = jsonNumber(rate);
    writeSetting(store, settings_keys::kRates, rates);
  }
  if (!library.company.empty()) saveCompanyName(store, library.company);
  if (!library.terms.empty()) saveTerms(store, library.terms);
  return std::nullopt;
}

}  // namespace quorrel::model
