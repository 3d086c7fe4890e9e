#include "app/model/library_file.h"

#include <algorithm>
#include <set>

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

bool withinListLimits(const LibraryFile& library) {
  return library.tools.size() <= kMaxLibraryTools && library.machines.size() <= kMaxLibraryMachines &&
         (!library.materials || library.materials->size() <= kMaxLibraryMaterials);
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
  j["materials"] = library.materials ? listToJson(*library.materials, materialToJson) : Json(nullptr);
  j["rates"] = ratesToJson(library.rates);
  j["company"] = library.company;
  j["terms"] = library.terms;
  return j;
}

std::string writeLibraryFile(const LibraryFile& library) { return dumpIndented(libraryFileToJson(library)); }

std::optional<LibraryFile> parseLibraryFile(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto app = value.find("app");
  if (app == value.end() || !app->is_string()) return std::nullopt;
  const auto& tag = app->get_ref<const std::string&>();
  if (tag != kLibraryAppTag && tag != kFormerLibraryAppTag) return std::nullopt;

  LibraryFile lib;
  lib.tools = namedEntries<records::Tool>(value, "tools", toolFromJson);
  lib.machines = namedEntries<records::Machine>(value, "machines", machineFromJson);
  if (const auto it = value.find("materials"); it != value.end() && it->is_array()) {
    std::vector<records::Material> rows;
    for (const Json& e : *it) {
      if (auto m = materialFromJson(e)) rows.push_back(std::move(*m));
    }
    if (!rows.empty()) lib.materials = std::move(rows);
  }
  if (const auto it = value.find("rates"); it != value.end()) lib.rates = ratesFromJson(*it);
  if (const auto it = value.find("company"); it != value.end() && it->is_string())
    lib.company = base::cutText(it->get_ref<const std::string&>(), kMaxNameChars);
  if (const auto it = value.find("terms"); it != value.end() && it->is_string())
    lib.terms = base::cutText(it->get_ref<const std::string&>(), kMaxTermsChars);
  return lib;
}

std::optional<LibraryFile> readLibraryFile(std::string_view text) { return readLibraryText(text).library; }

LibraryRead readLibraryText(std::string_view text) {
  LibraryRead out;
  if (text.size() > kMaxLibraryBytes) {
    out.overSize = true;
    return out;
  }
  // A list longer than its own limit stops the reading at once; lists
  // inside the items are bounded by the longest.
  static const JsonListLimits limits{
      std::max({kMaxLibraryTools, kMaxLibraryMachines, kMaxLibraryMaterials}),
      {{"tools", kMaxLibraryTools}, {"machines", kMaxLibraryMachines}, {"materials", kMaxLibraryMaterials}}};
  bool overLimit = false;
  const auto j = parseJsonText(text, limits, overLimit);
  if (!j) {
    out.tooLarge = overLimit;
    return out;
  }
  out.library = parseLibraryFile(*j);
  if (out.library && !withinListLimits(*out.library)) {
    out.library.reset();
    out.tooLarge = true;
  }
  return out;
}

bool withinLibraryLimits(const LibraryFile& library) {
  return withinListLimits(library) && writeLibraryFile(library).size() <= kMaxLibraryBytes;
}

bool mergeLibrary(SettingsStore& store, const LibraryFile& library) {
  LibraryFile merged = makeLibraryFile(store);
  merged.tools = mergeByName(std::move(merged.tools), library.tools);
  merged.machines = mergeByName(std::move(merged.machines), library.machines);
  if (library.materials) merged.materials = library.materials;
  for (const auto& [key, rate] : library.rates) merged.rates[key] = rate;
  if (!library.company.empty()) merged.company = library.company;
  if (!library.terms.empty()) merged.terms = library.terms;
  if (!withinLibraryLimits(merged)) return false;

  storeSavedTools(store, merged.tools);
  storeSavedMachines(store, merged.machines);
  if (library.materials) storeCustomMaterials(store, *library.materials);
  if (!library.rates.empty()) {
    auto j = readSetting(store, settings_keys::kRates);
    Json rates = j && j->is_object() ? std::move(*j) : Json::object();
    for (const auto& [key, rate] : library.rates) rates[key] = jsonNumber(rate);
    writeSetting(store, settings_keys::kRates, rates);
  }
  if (!library.company.empty()) saveCompanyName(store, library.company);
  if (!library.terms.empty()) saveTerms(store, library.terms);
  return true;
}

}  // namespace quorrel::model
