/*
 * Turns stored text entries into typed settings and back, over any SettingsStore. Most entries
 * pass through readSetting and writeSetting, which deal with the JSON text; the loaders on top
 * check the shape of the value and fall back to a default, so their callers cannot tell a missing
 * entry from a broken one. Sight lines and zoom skip JSON and use the store's text directly.
 * Changing one rate or one operation tool reads the whole entry, alters one key and writes it all
 * back. Nothing is cached between calls: each load reads the store again.
 */
#include "app/model/settings.h"

#include <charconv>
#include <cmath>

#include "app/base/numbers.h"
#include "app/model/ids.h"
#include "app/model/record_json.h"
#include "app/tooling/catalog.h"

namespace quorrel::model {

namespace keys = settings_keys;

// A failed read and a missing key give the same answer, so loaders need only one fallback. The
// map's transparent comparison lets find take the string_view without building a string.
std::optional<std::string> MemorySettings::read(std::string_view key) const {
  if (failReads) return std::nullopt;
  const auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

bool MemorySettings::write(std::string_view key, std::string_view text) {
  // Refusing before the map is touched leaves the earlier value in place, as a refused write must.
  if (failWrites) return false;
  values.insert_or_assign(std::string(key), std::string(text));
  return true;
}

std::optional<Json> readSetting(const SettingsStore& store, std::string_view key) {
  const auto text = store.read(key);
  // Empty text counts as missing and never reaches the parser.
  if (!text || text->empty()) return std::nullopt;
  return parseJsonText(*text);
}

bool writeSetting(SettingsStore& store, std::string_view key, const Json& value) {
  return store.write(key, dumpCompact(value));
}

namespace {

// Parses element by element: one that parse rejects is dropped and the others keep their order. An
// entry that is not an array gives an empty list.
template <class T, class Parse>
std::vector<T> readList(const SettingsStore& store, std::string_view key, Parse parse) {
  std::vector<T> out;
  const auto j = readSetting(store, key);
  if (!j || !j->is_array()) return out;
  for (const Json& e : *j) {
    if (auto r = parse(e)) out.push_back(std::move(*r));
  }
  return out;
}

template <class T, class ToJson>
Json listToJson(const std::vector<T>& list, ToJson toJson) {
  Json out = Json::array();
  for (const T& e : list) out.push_back(toJson(e));
  return out;
}

std::string readText(const SettingsStore& store, std::string_view key) {
  const auto j = readSetting(store, key);
  // The type test must come first, since get throws on a value of another type. A stored 42
  // therefore reads as empty text.
  return j && j->is_string() ? j->get<std::string>() : std::string();
}

// Accepts text only if all of it, apart from spaces and tabs at the ends, is one finite number: "
// 0.9 " gives 0.9, "1.2x" gives nothing.
std::optional<double> readPlainNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  double v = 0;
  // from_chars ignores the locale, so the decimal sign is a point everywhere. It stops at the
  // first character it cannot use and also accepts "nan" and "inf", hence the checks on res.ptr
  // and isfinite below.
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

}  // namespace

std::vector<records::Tool> loadSavedTools(const SettingsStore& store) {
  auto tools = readList<records::Tool>(store, keys::kTools, toolFromJson);
  // Ids are adjusted only in the returned list; the stored text stays as it was until
  // storeSavedTools is called.
  keepSavedIdsApart(tools);
  return tools;
}

bool storeSavedTools(SettingsStore& store, const std::vector<records::Tool>& tools) {
  return writeSetting(store, keys::kTools, listToJson(tools, toolToJson));
}

std::vector<records::Machine> loadSavedMachines(const SettingsStore& store) {
  auto machines = readList<records::Machine>(store, keys::kMachines, machineFromJson);
  keepSavedIdsApart(machines);
  return machines;
}

bool storeSavedMachines(SettingsStore& store, const std::vector<records::Machine>& machines) {
  return writeSetting(store, keys::kMachines, listToJson(machines, machineToJson));
}

std::vector<records::Machine> builtinMachines() {
  std::vector<records::Machine> out;
  for (const records::Machine& m : tooling::defaultMachines()) out.push_back(tooling::withMachineDefaults(m));
  return out;
}

// An empty id could never be chosen: it gets one too.
void keepSavedIdsApart(std::vector<records::Tool>& tools) { keepListIdsApart(tools, "tool", {""}); }

// The built-in ids are passed along with the empty one because both kinds of machine are offered
// in one list and chosen by id.
void keepSavedIdsApart(std::vector<records::Machine>& machines) {
  std::vector<std::string> builtin{""};
  for (const records::Machine& m : tooling::defaultMachines()) builtin.push_back(m.id);
  keepListIdsApart(machines, "machine", builtin);
}

records::Units loadUnits(const SettingsStore& store) {
  const auto j = readSetting(store, keys::kUnits);
  // The match is exact and case-sensitive: "mm" gives millimetres, while "MM", another type or no
  // entry gives inches.
  return j && j->is_string() && j->get_ref<const std::string&>() == "mm" ? records::Units::Mm
                                                                         : records::Units::In;
}

bool storeUnits(SettingsStore& store, records::Units units) {
  return writeSetting(store, keys::kUnits, Json(std::string(records::unitsName(units))));
}

// Filters entry by entry, so one bad rate does not cost the others:
// {"Mill":"abc","Lathe":-5,"shop":60} gives only shop at 60.
Rates ratesFromJson(const Json& j) {
  Rates out;
  if (!j.is_object()) return out;
  for (const auto& [key, value] : j.items()) {
    if (!value.is_number()) continue;
    const double rate = value.get<double>();
    if (std::isfinite(rate) && rate > 0) out[key] = kHourlyRate.hold(rate);
  }
  return out;
}

Json ratesToJson(const Rates& rates) {
  Json out = Json::object();
  for (const auto& [key, rate] : rates) out[key] = jsonNumber(rate);
  return out;
}

Rates loadShopRates(const SettingsStore& store) {
  const auto j = readSetting(store, keys::kRates);
  return j ? ratesFromJson(*j) : Rates{};
}

// Tries the machine's own name, then the shop key. With Haas VF2 at 110 and shop at 85, "Lathe"
// gets 85. The labour rate is no fallback.
std::optional<double> rateForMachine(const Rates& rates, std::string_view machineName) {
  for (std::string_view key : {machineName, shopRateKey}) {
    const auto it = rates.find(std::string(key));
    // Checked again here because a Rates map need not come from ratesFromJson. An unusable rate
    // under the machine's name falls through to the shop rate.
    if (it != rates.end() && std::isfinite(it->second) && it->second > 0) return it->second;
  }
  return std::nullopt;
}

void rememberShopRate(SettingsStore& store, std::string_view key, double rate) {
  if (!std::isfinite(rate) || !(rate > 0)) return;
  // Keys we do not read as rates stay as stored.
  auto j = readSetting(store, keys::kRates);
  // Starts from the raw stored object rather than from loadShopRates, which would drop entries it
  // cannot use. An entry that is not an object is replaced by a new one.
  Json out = j && j->is_object() ? std::move(*j) : Json::object();
  out[std::string(key)] = jsonNumber(rate);
  writeSetting(store, keys::kRates, out);
}

bool forgetMachineRate(SettingsStore& store, std::string_view machineName) {
  // The shop-wide and labour rates are not a machine's to forget.
  if (machineName == shopRateKey || machineName == laborRateKey) return false;
  auto j = readSetting(store, keys::kRates);
  // Each early return happens before the write, so the entry is left untouched when there is
  // nothing to forget.
  if (!j || !j->is_object()) return false;
  const auto it = j->find(std::string(machineName));
  if (it == j->end()) return false;
  j->erase(it);
  writeSetting(store, keys::kRates, *j);
  return true;
}

PanelSizes loadPanelSizes(const SettingsStore& store) {
  PanelSizes sizes;
  const auto j = readSetting(store, keys::kPanels);
  if (!j || !j->is_object()) return sizes;
  // Pairs each key with the member of sizes it fills. Fields are judged one by one: a missing,
  // non-numeric or non-finite value leaves that member at its default.
  const std::pair<const char*, double*> fields[] = {
      {"left", &sizes.left}, {"right", &sizes.right}, {"bottom", &sizes.bottom}};
  for (const auto& [key, field] : fields) {
    const auto it = j->find(key);
    if (it != j->end() && it->is_number() && std::isfinite(it->get<double>())) *field = it->get<double>();
  }
  return sizes;
}

bool storePanelSizes(SettingsStore& store, const PanelSizes& sizes) {
  Json j = Json::object();
  j["left"] = jsonNumber(sizes.left);
  j["right"] = jsonNumber(sizes.right);
  j["bottom"] = jsonNumber(sizes.bottom);
  return writeSetting(store, keys::kPanels, j);
}

std::string loadCompanyName(const SettingsStore& store) { return readText(store, keys::kCompany); }
bool saveCompanyName(SettingsStore& store, std::string_view name) {
  // Wrapping the name as a JSON string escapes quotes and line breaks, so it reads back unchanged.
  return writeSetting(store, keys::kCompany, Json(std::string(name)));
}
std::string loadTerms(const SettingsStore& store) { return readText(store, keys::kTerms); }
bool saveTerms(SettingsStore& store, std::string_view terms) {
  return writeSetting(store, keys::kTerms, Json(std::string(terms)));
}

// Nothing and an empty table differ: no array stored means no custom table, while a stored [] is a
// custom table without rows.
std::optional<std::vector<records::Material>> loadCustomMaterials(const SettingsStore& store) {
  const auto j = readSetting(store, keys::kMaterials);
  if (!j || !j->is_array()) return std::nullopt;
  return materialRowsFromJson(*j);
}

bool storeCustomMaterials(SettingsStore& store, const std::vector<records::Material>& materials) {
  return writeSetting(store, keys::kMaterials, listToJson(materials, materialToJson));
}

std::map<std::string, double> loadOpsColumnWidths(const SettingsStore& store) {
  std::map<std::string, double> out;
  const auto j = readSetting(store, keys::kOpsColumns);
  if (!j || !j->is_object()) return out;
  for (const auto& [key, value] : j->items()) {
    if (value.is_number() && std::isfinite(value.get<double>())) out[key] = value.get<double>();
  }
  return out;
}

bool saveOpsColumnWidths(SettingsStore& store, const std::map<std::string, double>& widths) {
  Json j = Json::object();
  for (const auto& [key, width] : widths) j[key] = jsonNumber(width);
  return writeSetting(store, keys::kOpsColumns, j);
}

std::map<std::string, records::Tool> loadOpTools(const SettingsStore& store) {
  std::map<std::string, records::Tool> out;
  const auto j = readSetting(store, keys::kOpTools);
  if (!j || !j->is_object()) return out;
  for (const auto& [key, value] : j->items()) {
    // A value that is not a tool skips only its own kind; the other kinds still load.
    if (auto t = toolFromJson(value)) out.insert_or_assign(key, std::move(*t));
  }
  return out;
}

// Only the entry for this kind is replaced. The other kinds are written back as their stored JSON,
// without a pass through toolFromJson.
void rememberOpTool(SettingsStore& store, std::string_view kind, const records::Tool& tool) {
  auto j = readSetting(store, keys::kOpTools);
  Json out = j && j->is_object() ? std::move(*j) : Json::object();
  out[std::string(kind)] = toolToJson(tool);
  writeSetting(store, keys::kOpTools, out);
}

bool isWelcomed(const SettingsStore& store) {
  const auto j = readSetting(store, keys::kWelcomed);
  // Only a JSON true counts; the string "true" does not.
  return j && j->is_boolean() && j->get<bool>();
}

bool markWelcomed(SettingsStore& store) { return writeSetting(store, keys::kWelcomed, Json(true)); }

bool loadSightLines(const SettingsStore& store) {
  const auto text = store.read(keys::kSight);
  // Compares the raw text, without JSON quotes. Anything but exactly "off", including a missing
  // entry, means on.
  return !(text && *text == "off");
}

bool storeSightLines(SettingsStore& store, bool on) { return store.write(keys::kSight, on ? "on" : "off"); }

double loadUiZoom(const SettingsStore& store) {
  const auto text = store.read(keys::kUiZoom);
  if (!text) return 1;
  const auto zoom = readPlainNumber(*text);
  // Both limits are included. A value outside them is not pulled to the nearest limit but becomes
  // 1: 0.59 gives 1, not 0.6.
  return zoom && *zoom >= 0.6 && *zoom <= 1.3 ? *zoom : 1;
}

bool storeUiZoom(SettingsStore& store, double zoom) {
  // Written as a bare decimal such as 1.1, the form readPlainNumber expects.
  return store.write(keys::kUiZoom, base::shortestText(zoom));
}

}  // namespace quorrel::model
