#pragma once
// The shop's stored settings: one text entry per key in the platform's local
// storage. Values are JSON text unless a key is marked plain. A missing,
// empty, unreadable or wrongly typed entry reads as its default; a write the
// storage refuses is ignored by the callers (the change then lasts only for
// this run).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/json_io.h"
#include "app/records/records.h"

namespace quorrel::model {

// The storage behind the settings.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The stored text, or nothing when the entry is missing or cannot be read.
  virtual std::optional<std::string> read(std::string_view key) const = 0;
  // False when the storage refused the write.
  virtual bool write(std::string_view key, std::string_view text) = 0;
};

// Settings held in memory, for tests and for a run without storage.
class MemorySettings : public SettingsStore {
 public:
  std::optional<std::string> read(std::string_view key) const override;
  bool write(std::string_view key, std::string_view text) override;

  std::map<std::string, std::string, std::less<>> values;
  bool failReads = false;
  bool failWrites = false;
};

namespace settings_keys {
inline constexpr std::string_view kTools = "tirvane.tools.v1";
inline constexpr std::string_view kMachines = "tirvane.machines.v1";
inline constexpr std::string_view kUnits = "tirvane.units.v1";
inline constexpr std::string_view kRates = "tirvane.rates.v1";
inline constexpr std::string_view kPanels = "tirvane.panels.v1";
inline constexpr std::string_view kCompany = "tirvane.company.v1";
inline constexpr std::string_view kMaterials = "tirvane.materials.v1";
inline constexpr std::string_view kOpsColumns = "tirvane.opscols.v1";
inline constexpr std::string_view kTerms = "tirvane.terms.v1";
inline constexpr std::string_view kOpTools = "tirvane.optools.v1";
inline constexpr std::string_view kWelcomed = "tirvane.welcomed.v1";
inline constexpr std::string_view kSight = "tirvane.sight";  // plain "on" / "off"
inline constexpr std::string_view kUiZoom = "qrl.uiZoom";    // plain decimal
}  // namespace settings_keys

// The stored JSON, or nothing when the entry is missing, empty, unreadable or
// not JSON (the caller then takes its default).
std::optional<Json> readSetting(const SettingsStore& store, std::string_view key);
// Stores the value as compact JSON text; false when the storage refused.
bool writeSetting(SettingsStore& store, std::string_view key, const Json& value);

// Saved tools and machines, as saved (machine defaults are filled by the
// store). Entries that are not records are skipped.
std::vector<records::Tool> loadSavedTools(const SettingsStore& store);
bool storeSavedTools(SettingsStore& store, const std::vector<records::Tool>& tools);
std::vector<records::Machine> loadSavedMachines(const SettingsStore& store);
bool storeSavedMachines(SettingsStore& store, const std::vector<records::Machine>& machines);

// The two built-in machines with their defaults filled; every machine list
// offers them after the saved machines.
std::vector<records::Machine> builtinMachines();
// Saved tools, and saved machines, keep their ids apart (a machine's from the
// built-in ones too): each is chosen, saved over and removed by its id.
void keepSavedIdsApart(std::vector<records::Tool>& tools);
void keepSavedIdsApart(std::vector<records::Machine>& machines);

records::Units loadUnits(const SettingsStore& store);
bool storeUnits(SettingsStore& store, records::Units units);

// Remembered hourly rates by machine name, "shop" and "labor". Only finite
// rates above 0 are rates: anything else reads as not remembered.
using Rates = std::map<std::string, double>;
inline constexpr std::string_view shopRateKey = "shop";
inline constexpr std::string_view laborRateKey = "labor";
Rates ratesFromJson(const Json& j);
Json ratesToJson(const Rates& rates);
Rates loadShopRates(const SettingsStore& store);
// The rate under the machine's name, else under "shop", else nothing.
std::optional<double> rateForMachine(const Rates& rates, std::string_view machineName);
// Remembers a rate above 0 under the key, keeping the other keys; any other
// rate stores nothing.
void rememberShopRate(SettingsStore& store, std::string_view key, double rate);
// A machine's rate was emptied: the rate remembered under its name is
// forgotten, so the machine falls back to the shop rate. The shop and labour
// rates and every other machine's rate stay as stored. True when something
// was forgotten.
bool forgetMachineRate(SettingsStore& store, std::string_view machineName);

struct PanelSizes {
  double left = 184;
  double right = 236;
  double bottom = 170;
  friend bool operator==(const PanelSizes&, const PanelSizes&) = default;
};
inline constexpr PanelSizes defaultPanelSizes{};
// The defaults overlaid with the stored sizes, not held to any range.
PanelSizes loadPanelSizes(const SettingsStore& store);
bool storePanelSizes(SettingsStore& store, const PanelSizes& sizes);

std::string loadCompanyName(const SettingsStore& store);
bool saveCompanyName(SettingsStore& store, std::string_view name);
std::string loadTerms(const SettingsStore& store);
bool saveTerms(SettingsStore& store, std::string_view terms);

// The user's materials table, or nothing when the built-in table is in use.
// Incomplete rows are skipped.
std::optional<std::vector<records::Material>> loadCustomMaterials(const SettingsStore& store);
bool storeCustomMaterials(SettingsStore& store, const std::vector<records::Material>& materials);

// Operations-table column widths in pixels, by column key.
std::map<std::string, double> loadOpsColumnWidths(const SettingsStore& store);
bool saveOpsColumnWidths(SettingsStore& store, const std::map<std::string, double>& widths);

// The tool last used for each mill operation kind.
std::map<std::string, records::Tool> loadOpTools(const SettingsStore& store);
void rememberOpTool(SettingsStore& store, std::string_view kind, const records::Tool& tool);

bool isWelcomed(const SettingsStore& store);
bool markWelcomed(SettingsStore& store);

// Sight lines: on unless stored as "off".
bool loadSightLines(const SettingsStore& store);
bool storeSightLines(SettingsStore& store, bool on);

// Interface zoom: the stored decimal when it is from 0.6 to 1.3, else 1.
double loadUiZoom(const SettingsStore& store);
bool storeUiZoom(SettingsStore& store, double zoom);

}  // namespace quorrel::model
