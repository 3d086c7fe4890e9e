/*
 * Supplies the built-in machines and the tool catalogue, and derives tool names, tap drills and
 * tapped-hole depths from them. buildToolCatalog turns size tables and loops into Tool records
 * held in inches, and a function-local static keeps one built copy with an index by id. Lookups
 * and the naming code read that shared copy, so pointers they hand out lead into it. Ids and names
 * are data here as well as labels: isMetricDrill reads an id prefix, and isMetricTap and
 * nameForSize read the wording of names, so a change of text in the builders has to be carried
 * into those checks.
 */
#include "app/tooling/catalog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "app/base/numbers.h"
#include "app/base/text.h"

namespace quorrel::tooling {

using records::MachineType;
using records::Tool;
using records::ToolType;

// ---------------------------------------------------------------- machines

namespace {

// Sets the fields that differ between the built-in machines and passes the result through
// withMachineDefaults for the pauses and tool change position. minRapidMoveSec is set here because
// that function does not fill it.
records::Machine machine(const char* id, const char* name, MachineType type, double toolChangeSec,
                         double rapidXY, double rapidZ, double maxRpm, double maxFeed, double clearance) {
  records::Machine m;
  m.id = id;
  m.name = name;
  m.type = type;
  m.toolChangeSec = toolChangeSec;
  m.rapidXY = rapidXY;
  m.rapidZ = rapidZ;
  m.maxRpm = maxRpm;
  m.maxFeed = maxFeed;
  m.clearanceHeight = clearance;
  m.minRapidMoveSec = 0.5;
  return withMachineDefaults(std::move(m));
}

// The order of the entries is a contract: defaultMachineFor picks index 0 for the mill and index 1
// for the lathe. New machines belong at the end.
const std::vector<records::Machine>& machines() {
  static const std::vector<records::Machine> list = {
      machine("default-mill", "Default Mill", MachineType::Mill, 6, 1000, 800, 10000, 400, 1),
      machine("default-lathe", "Default Lathe", MachineType::Lathe, 2, 800, 1000, 3500, 200, 0.25),
  };
  return list;
}

}  // namespace

std::span<const records::Machine> defaultMachines() { return machines(); }

// A type other than Lathe gets the mill, so there is no failure result. The reference points into
// the static list and stays valid after the call.
const records::Machine& defaultMachineFor(MachineType type) {
  return machines()[type == MachineType::Lathe ? 1 : 0];
}

// Fills just the fields that test as unset and leaves the others as they came, so running it twice
// gives the same machine as running it once.
records::Machine withMachineDefaults(records::Machine m) {
  if (!m.tapDwellSec) m.tapDwellSec = 1;
  if (!m.peckPauseSec) m.peckPauseSec = 0.25;
  if (!m.chipBreakPauseSec) m.chipBreakPauseSec = 0.1;
  if (!m.toolChangeXY) m.toolChangeXY = 15;
  if (!m.toolChangeZ) m.toolChangeZ = 15;
  return m;
}

// ---------------------------------------------------------------- tool types

std::string_view toolTypeLabel(ToolType type) {
  switch (type) {
    case ToolType::FaceMill:
      return "Face mill";
    case ToolType::EndMill:
      return "End mill";
    case ToolType::ChamferMill:
      return "Chamfer mill";
    case ToolType::SpotDrill:
      return "Spot drill";
    case ToolType::Drill:
      return "Drill";
    case ToolType::Countersink:
      return "Countersink";
    case ToolType::PortTool:
      return "Port tool";
    case ToolType::Tap:
      return "Tap";
    case ToolType::Reamer:
      return "Reamer";
    case ToolType::BoreBar:
      return "Bore bar";
    case ToolType::ThreadMill:
      return "Thread mill";
    case ToolType::TurnTool:
      return "Turning tool";
    case ToolType::Custom:
      return "Custom";
    case ToolType::Other:
      return "Tool";
  }
  // Reached when the value matches no enumerator. The switch has no default, which lets a compiler
  // warn when a new type lacks a label.
  return "Tool";
}

// ---------------------------------------------------------------- size texts

std::string inchFraction(double x) {
  // A negative, infinite or NaN size has no fraction text and gives an empty string, which callers
  // join into a name as it is.
  if (!std::isfinite(x) || x < 0) return "";
  // The small offset lifts a value a hair under a whole number, such as 1.9999999999, to that
  // number. The remainder can then be slightly negative, but it rounds to zero 64ths and gives the
  // plain whole number.
  double n = std::floor(x + 1e-9);
  int r = static_cast<int>(base::roundHalfUp((x - n) * 64));
  // Rounding can reach a full inch: 0.995 is 63.68 sixty-fourths, which rounds to 64, so it
  // carries and reads 1 instead of 64/64.
  if (r >= 64) {
    n += 1;
    r = 0;
  }
  if (r <= 0) return base::fixedText(n, 0);
  // r is 1..63 here, so halving stops at an odd numerator.
  int den = 64;
  // For 0.375 the numerator starts at 24 and the loop goes 24/64, 12/32, 6/16, 3/8. A zero
  // numerator would never leave this loop, which is why the whole-number case returns first.
  while (r % 2 == 0) {
    r /= 2;
    den /= 2;
  }
  std::string frac = std::to_string(r) + "/" + std::to_string(den);
  // A whole part is joined with a dash, so 1.25 reads 1-1/4, while 0.25 reads 1/4 with no leading
  // zero.
  return n > 0 ? base::fixedText(n, 0) + "-" + frac : frac;
}

// Drops the zero before the point, so 0.25 reads .2500, while 1.25 keeps its whole part and reads
// 1.2500.
std::string decimalInchText(double x) {
  std::string s = base::fixedText(x, 4);
  if (s.size() > 1 && s[0] == '0' && s[1] == '.') s.erase(0, 1);
  return s;
}

std::string sizeInUnits(double inches, records::Units units) {
  if (units == records::Units::Mm) return base::shortestText(base::roundTo(inches * 25.4, 2)) + " mm";
  std::string text = base::fixedText(inches, 4);
  // Zeros are stripped only while a point is present, so 10.0000 shrinks to 10 and not to 1.
  while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) {
    const bool point = text.back() == '.';
    text.pop_back();
    if (point) break;
  }
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos) {
    // A single decimal left after stripping gets a second one, while a whole number got just one
    // above.
    text += ".0";
  } else if (text.size() - dot - 1 == 1) {
    text += "0";
  }
  return text;
}

// ---------------------------------------------------------------- catalogue

namespace {

constexpr const char* kInch = "\"";

// Five decimals here go with the 1e-5 tolerance in sameSize and the 2e-5 tie margin in
// pickTapDrill. Coarser rounding would make those comparisons miss equal sizes.
double dia(double x) { return base::roundTo(x, 5); }
double pitchOf(double x) { return base::roundTo(x, 6); }
std::string plain(double x) { return base::shortestText(x); }

// Parses the leading number and ignores what follows, so 1/8 yields 1. Text that does not start
// with a number yields 0, with no error reported. Parsing does not depend on the locale.
double number(std::string_view text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// The id is the type name, a colon and the key, so a key must be unique within its type; the index
// keeps the first tool of a repeated id. The diameter is in inches, and pitch stays unset when
// none is passed, which isMetricTap reads as 0.
Tool catalogTool(ToolType type, const std::string& key, std::string name, double diameter, int flutes,
                 std::optional<double> pitch = std::nullopt) {
  Tool t;
  t.id = std::string(records::toolTypeName(type)) + ":" + key;
  t.name = std::move(name);
  t.type = type;
  t.diameter = dia(diameter);
  t.flutes = flutes;
  if (pitch) t.pitch = pitchOf(*pitch);
  return t;
}

// Numbered drill sizes #1..#80 and letter sizes A..Z, inches.
constexpr double kNumberDrills[80] = {
    0.228, 0.221,  0.213, 0.209,  0.2055, 0.204, 0.201, 0.199,  0.196,  0.1935, 0.191,  0.189, 0.185,  0.182,
    0.18,  0.177,  0.173, 0.1695, 0.166,  0.161, 0.159, 0.157,  0.154,  0.152,  0.1495, 0.147, 0.144,  0.1405,
    0.136, 0.1285, 0.12,  0.116,  0.113,  0.111, 0.11,  0.1065, 0.104,  0.1015, 0.0995, 0.098, 0.096,  0.0935,
    0.089, 0.086,  0.082, 0.081,  0.0785, 0.076, 0.073, 0.07,   0.067,  0.0635, 0.0595, 0.055, 0.052,  0.0465,
    0.043, 0.042,  0.041, 0.04,   0.039,  0.038, 0.037, 0.036,  0.035,  0.033,  0.032,  0.031, 0.0292, 0.028,
    0.026, 0.025,  0.024, 0.0225, 0.021,  0.02,  0.018, 0.016,  0.0145, 0.0135,
};
// Indexed by letter, with A at 0, and the index also forms the id: l4 is letter E at 0.25.
constexpr double kLetterDrills[26] = {
    0.234, 0.238, 0.242, 0.246, 0.25,  0.257, 0.261, 0.266, 0.272, 0.277, 0.281, 0.29,  0.295,
    0.302, 0.316, 0.323, 0.332, 0.339, 0.348, 0.358, 0.368, 0.377, 0.386, 0.397, 0.404, 0.413,
};

// Gathers fraction, number, letter and metric drills under the key prefixes f, fl, n, l and m,
// then orders them by diameter. The m prefix is what isMetricDrill looks for, so no inch series
// may use a key starting with m.
std::vector<Tool> drills() {
  std::vector<Tool> out;
  for (int n = 1; n <= 64; ++n) {
    const double d = n / 64.0;
    out.push_back(catalogTool(ToolType::Drill, "f" + std::to_string(n),
                              inchFraction(d) + kInch + " drill (" + decimalInchText(d) + ")", d, 2));
  }
  // Continues above one inch in sixteenths, from 1-1/16 to 2. The separate fl prefix is needed
  // because f17 already means 17/64.
  for (int n = 17; n <= 32; ++n) {
    const double d = n / 16.0;
    out.push_back(catalogTool(ToolType::Drill, "fl" + std::to_string(n),
                              inchFraction(d) + kInch + " drill (" + base::fixedText(d, 4) + ")", d, 2));
  }
  for (int n = 1; n <= 80; ++n) {
    const double d = kNumberDrills[n - 1];
    out.push_back(catalogTool(ToolType::Drill, "n" + std::to_string(n),
                              "#" + std::to_string(n) + " drill (" + decimalInchText(d) + ")", d, 2));
  }
  for (int i = 0; i < 26; ++i) {
    const double d = kLetterDrills[i];
    out.push_back(catalogTool(
        ToolType::Drill, "l" + std::to_string(i),
        std::string(1, static_cast<char>('A' + i)) + " drill (" + decimalInchText(d) + ")", d, 2));
  }
  // Metric sizes from whole tenths of a millimetre, so no step error adds up.
  const auto metric = [&out](int tenths) {
    const double mm = tenths / 10.0;
    out.push_back(catalogTool(ToolType::Drill, "m" + std::to_string(tenths),
                              base::fixedText(mm, 1) + " mm drill", mm / 25.4, 2));
  };
  // Tenths from 1.0 to 13.0 mm, then half millimetres from 13.5 to 25.0 mm.
  for (int t = 10; t <= 130; ++t) metric(t);
  for (int t = 135; t <= 250; t += 5) metric(t);
  // The stable sort keeps insertion order for equal diameters, so the 1/4 fraction drill stays
  // ahead of letter E, both 0.25. A search that takes the first match then gives the same drill
  // each time.
  std::stable_sort(out.begin(), out.end(),
                   [](const Tool& a, const Tool& b) { return a.diameter < b.diameter; });
  return out;
}

// Inch thread designations: "#N-TPI", "a/b-TPI", "n-TPI" or "n-a/b-TPI".
std::pair<double, double> inchThread(std::string_view designation) {
  // The size may hold a dash of its own, so the split is at the last one: 1-1/8-7 gives size 1-1/8
  // and 7 threads per inch, hence 1.125 and a pitch of 0.142857. There must be text before that
  // dash, since the first character is read without a check.
  const auto dash = designation.rfind('-');
  const std::string_view size = designation.substr(0, dash);
  const double tpi = number(designation.substr(dash + 1));
  double d = 0;
  if (size.front() == '#') {
    // For #10-24 this gives 0.060 + 0.130 = 0.190.
    d = 0.060 + 0.013 * number(size.substr(1));  // unified numbered sizes
  } else {
    std::string_view frac = size;
    // With a dash in the size, the whole inches go into d first and the fraction is added below.
    // Without one the text is either a fraction or a whole number, such as the 1 of 1-8.
    if (const auto hy = size.find('-'); hy != std::string_view::npos) {
      d = number(size.substr(0, hy));
      frac = size.substr(hy + 1);
    }
    if (const auto slash = frac.find('/'); slash != std::string_view::npos) {
      d += number(frac.substr(0, slash)) / number(frac.substr(slash + 1));
    } else {
      d += number(frac);
    }
  }
  return {d, 1.0 / tpi};
}

struct MetricThread {
  const char* d;  // mm, written as in the designation
  const char* p;
};

// Appends the standard inch and metric taps. The prefixes unc, unf, m and mf keep the series apart
// in the ids, and the words UNC, UNF and a leading M in the names are what isMetricTap later
// relies on.
void appendTaps(std::vector<Tool>& out) {
  static constexpr const char* kUnc[] = {
      "#1-64",  "#2-56",  "#3-48",   "#4-40",   "#5-40",   "#6-32",   "#8-32",   "#10-24",
      "#12-24", "1/4-20", "5/16-18", "3/8-16",  "7/16-14", "1/2-13",  "9/16-12", "5/8-11",
      "3/4-10", "7/8-9",  "1-8",     "1-1/8-7", "1-1/4-7", "1-3/8-6", "1-1/2-6",
  };
  static constexpr const char* kUnf[] = {
      "#0-80",  "#1-72",  "#2-64",  "#3-56",   "#4-48",    "#5-44",    "#6-40",    "#8-36",
      "#10-32", "#12-28", "1/4-28", "5/16-24", "3/8-24",   "7/16-20",  "1/2-20",   "9/16-18",
      "5/8-18", "3/4-16", "7/8-14", "1-12",    "1-1/8-12", "1-1/4-12", "1-3/8-12", "1-1/2-12",
  };
  static constexpr MetricThread kCoarse[] = {
      {"1.6", "0.35"}, {"2", "0.4"}, {"2.5", "0.45"}, {"3", "0.5"},  {"3.5", "0.6"},
      {"4", "0.7"},    {"5", "0.8"}, {"6", "1"},      {"8", "1.25"}, {"10", "1.5"},
      {"12", "1.75"},  {"14", "2"},  {"16", "2"},     {"18", "2.5"}, {"20", "2.5"},
      {"22", "2.5"},   {"24", "3"},  {"27", "3"},     {"30", "3.5"},
  };
  static constexpr MetricThread kFine[] = {
      {"8", "1"},    {"10", "1"},   {"10", "1.25"}, {"12", "1.25"}, {"12", "1.5"}, {"14", "1.5"},
      {"16", "1.5"}, {"18", "1.5"}, {"20", "1.5"},  {"22", "1.5"},  {"24", "2"},
  };
  for (const char* des : kUnc) {
    const auto [d, p] = inchThread(des);
    out.push_back(
        catalogTool(ToolType::Tap, std::string("unc") + des, std::string(des) + " UNC tap", d, 4, p));
  }
  for (const char* des : kUnf) {
    const auto [d, p] = inchThread(des);
    out.push_back(
        catalogTool(ToolType::Tap, std::string("unf") + des, std::string(des) + " UNF tap", d, 4, p));
  }
  const auto metric = [&out](const MetricThread& t, const char* keyPrefix, const char* nameSuffix) {
    // Tables are in millimetres and the record in inches, so M8 x 1.25 is stored as 0.31496 with a
    // pitch of 0.049213.
    out.push_back(catalogTool(ToolType::Tap, std::string(keyPrefix) + t.d + "x" + t.p,
                              std::string("M") + t.d + " x " + t.p + nameSuffix, number(t.d) / 25.4, 4,
                              number(t.p) / 25.4));
  };
  for (const auto& t : kCoarse) metric(t, "m", " tap");
  for (const auto& t : kFine) metric(t, "mf", " fine tap");
}

// Compares threads by rounded text rather than by raw doubles, so tiny differences in how a size
// was computed do not matter. M8 x 1 becomes 0.315|0.0394.
std::string tapKey(double threadDia, double pitch) {
  return base::fixedText(threadDia, 3) + "|" + base::fixedText(pitch, 4);
}

// Taps for the port threads that no standard tap serves yet. Pipe threads are
// matched by name only: a taper differs from a straight thread of the same
// size and pitch.
void appendPortTaps(std::vector<Tool>& taps, const std::vector<Tool>& portTools) {
  // Both sets start with the standard taps and grow with each tap added, so a thread used by
  // several port tools gets one tap. The SAE -12 port adds 1-1/16-12 UN, and the cavity tools with
  // that thread then find its key and are skipped.
  std::set<std::string> keys;
  std::set<std::string> names;
  for (const Tool& t : taps) {
    keys.insert(tapKey(t.diameter, t.pitch.value_or(0)));
    names.insert(t.name);
  }
  for (const Tool& tool : portTools) {
    // Dereferenced without a check, so the list passed in must hold just tools made by portTool,
    // which sets the port. The generic port tool has none and is added to the catalogue
    // separately.
    const records::PortSpec& port = *tool.port;
    const std::string& thread = port.thread;
    const std::string key = tapKey(port.threadDia, port.pitch);
    // Searching for NPT also catches NPTF. The two share diameter and pitch in the tables, so by
    // key the second would be lost; by name each gets its own tap. The same holds for BSPP and
    // BSPT.
    const bool pipe = thread.find("NPT") != std::string::npos || thread.find("BSP") != std::string::npos ||
                      thread.find("taper") != std::string::npos;
    if (!pipe && keys.count(key)) continue;
    const std::string name = thread + " tap";
    if (names.count(name)) continue;
    taps.push_back(catalogTool(ToolType::Tap, "port:" + thread, name, port.threadDia, 4, port.pitch));
    keys.insert(key);
    names.insert(name);
  }
}

Tool portTool(const std::string& standard, const std::string& size, std::string name,
              const std::string& thread, double threadDia, double pitch, double cuttingDia, double depth,
              double threadDepth) {
  // The tool's own diameter is the cutting diameter, while the thread size lives in the port
  // record. For SAE -4 these are 0.84 and 0.4375. Both lengths and the pitch must already be in
  // inches.
  Tool t = catalogTool(ToolType::PortTool, standard + ":" + size, std::move(name), cuttingDia, 2);
  records::PortSpec p;
  p.label = standard + " " + size;
  p.thread = thread;
  p.threadDia = base::roundTo(threadDia, 5);
  p.pitch = base::roundTo(pitch, 6);
  p.depth = base::roundTo(depth, 4);
  p.threadDepth = base::roundTo(threadDepth, 4);
  t.port = std::move(p);
  return t;
}

// The thread in a port tool's name drops a trailing " UN" or " UNF".
std::string shortThread(std::string thread) {
  for (std::string_view tail : {std::string_view(" UNF"), std::string_view(" UN")}) {
    if (thread.size() >= tail.size() && thread.compare(thread.size() - tail.size(), tail.size(), tail) == 0) {
      thread.erase(thread.size() - tail.size());
      break;
    }
  }
  return thread;
}

// Builds the port tools table by table, converting each row to inches and to a pitch before
// handing it to portTool. The thread text matters beyond display, since appendPortTaps makes tap
// names and ids from it.
std::vector<Tool> portTools() {
  std::vector<Tool> out;
  struct Sae {
    const char* dash;
    const char* thread;
    double threadDia, tpi, cutDia, depth;
  };
  static constexpr Sae kSae[] = {
      {"2", "5/16-24 UNF", 0.3125, 24, 0.679, 0.48},    {"3", "3/8-24 UNF", 0.375, 24, 0.758, 0.48},
      {"4", "7/16-20 UNF", 0.4375, 20, 0.84, 0.551},    {"5", "1/2-20 UNF", 0.5, 20, 0.926, 0.551},
      {"6", "9/16-18 UNF", 0.5625, 18, 0.989, 0.61},    {"8", "3/4-16 UNF", 0.75, 16, 1.206, 0.689},
      {"10", "7/8-14 UNF", 0.875, 14, 1.344, 0.787},    {"12", "1-1/16-12 UN", 1.0625, 12, 1.655, 0.906},
      {"14", "1-3/16-12 UN", 1.1875, 12, 1.781, 0.906}, {"16", "1-5/16-12 UN", 1.3125, 12, 1.934, 0.906},
      {"20", "1-5/8-12 UN", 1.625, 12, 2.306, 0.906},   {"24", "1-7/8-12 UN", 1.875, 12, 2.564, 0.906},
      {"32", "2-1/2-12 UN", 2.5, 12, 3.469, 0.906},
  };
  // One table depth serves as both the port depth and the thread depth. The thread count becomes a
  // pitch here, so 24 threads per inch is stored as 0.041667.
  for (const Sae& s : kSae) {
    const std::string size = std::string("-") + s.dash;
    out.push_back(portTool("SAE", size, "SAE " + size + " port tool (" + shortThread(s.thread) + ")",
                           s.thread, s.threadDia, 1.0 / s.tpi, s.cutDia, s.depth, s.depth));
  }

  struct Iso {
    const char* d;
    const char* p;
    double cutDia, depth;  // mm
  };
  static constexpr Iso kIso[] = {
      {"8", "1", 14, 11.5},       {"10", "1", 16, 11.5},      {"12", "1.5", 23.98, 14.4},
      {"14", "1.5", 25.99, 14.4}, {"16", "1.5", 27.99, 15.9}, {"18", "1.5", 30, 17.4},
      {"22", "1.5", 33.97, 18.4}, {"27", "2", 39.95, 22.4},   {"30", "2", 44, 22.4},
      {"33", "2", 48.97, 22.4},   {"42", "2", 59.92, 23},     {"48", "2", 66.1, 25.5},
      {"60", "2", 75.95, 28},
  };
  // The size text doubles as the thread text, so M27 x 2 yields a tap named M27 x 2 tap, which
  // isMetricTap recognises by its leading M and digit.
  for (const Iso& s : kIso) {
    const std::string size = std::string("M") + s.d + " x " + s.p;
    out.push_back(portTool("ISO 6149", size, "ISO 6149 " + size + " port tool", size, number(s.d) / 25.4,
                           number(s.p) / 25.4, s.cutDia / 25.4, s.depth / 25.4, s.depth / 25.4));
  }

  // Shared by the parallel and taper series below. It mixes units: the thread sizes and depth are
  // in inches, but bsppCutMm is in millimetres and is used by the BSPP loop alone.
  struct British {
    const char* s;
    double threadDia, tpi, bsppCutMm, threadDepth;
  };
  static constexpr British kBritish[] = {
      {"1/8", 0.383, 28, 15, 0.2639},  {"1/4", 0.518, 19, 20, 0.4018},   {"3/8", 0.656, 19, 23, 0.4078},
      {"1/2", 0.825, 14, 28, 0.5337},  {"3/4", 1.041, 14, 33, 0.5457},   {"1", 1.309, 11, 41, 0.6828},
      {"1-1/4", 1.65, 11, 51, 0.7068}, {"1-1/2", 1.882, 11, 56, 0.7235}, {"2", 2.347, 11, 69, 0.7565},
  };
  // The port depth is a fixed 0.1 inch here, and the thread depth comes from the table, so for
  // this series the thread runs deeper than the port depth.
  for (const British& b : kBritish) {
    const std::string size = std::string("G ") + b.s;
    const std::string thread = size + "-" + plain(b.tpi) + " BSPP";
    out.push_back(portTool("BSPP", size, "BSPP " + size + " port tool", thread, b.threadDia, 1.0 / b.tpi,
                           b.bsppCutMm / 25.4, 0.1, b.threadDepth));
  }
  // Uses the same rows, but cuts at the thread diameter and takes the thread depth for both
  // depths.
  for (const British& b : kBritish) {
    const std::string size = std::string("Rc ") + b.s;
    const std::string thread = size + "-" + plain(b.tpi) + " BSPT";
    out.push_back(portTool("BSPT", size, "BSPT " + size + " port tool", thread, b.threadDia, 1.0 / b.tpi,
                           b.threadDia, b.threadDepth, b.threadDepth));
  }

  struct American {
    const char* s;
    double threadDia, tpi, threadDepth;
  };
  static constexpr American kAmerican[] = {
      {"1/16", 0.3125, 27, 0.2611}, {"1/8", 0.405, 27, 0.2639},    {"1/4", 0.54, 18, 0.4018},
      {"3/8", 0.675, 18, 0.4078},   {"1/2", 0.84, 14, 0.5337},     {"3/4", 1.05, 14, 0.5457},
      {"1", 1.315, 11.5, 0.6828},   {"1-1/4", 1.66, 11.5, 0.7068}, {"1-1/2", 1.9, 11.5, 0.7235},
      {"2", 2.375, 11.5, 0.7565},
  };
  // Both standards use the same rows. The standard's name is part of the id, the tool name and the
  // thread text, which is what keeps otherwise equal tools and their taps apart.
  for (const char* standard : {"NPT", "NPTF"}) {
    for (const American& a : kAmerican) {
      const std::string size = a.s;
      const std::string thread = size + "-" + plain(a.tpi) + " " + standard;
      out.push_back(portTool(standard, size, std::string(standard) + " " + size + " port tool", thread,
                             a.threadDia, 1.0 / a.tpi, a.threadDia, a.threadDepth, a.threadDepth));
    }
  }

  static constexpr MetricThread kTaper[] = {
      {"8", "1"},    {"10", "1"},   {"12", "1.5"}, {"14", "1.5"},
      {"16", "1.5"}, {"18", "1.5"}, {"20", "1.5"}, {"22", "1.5"},
  };
  // One diameter is passed for the thread, the cut and both depths. The word taper in the thread
  // text makes appendPortTaps treat it as a pipe thread, so M8 x 1 taper gets its own tap although
  // M8 x 1 exists.
  for (const MetricThread& t : kTaper) {
    const std::string size = std::string("M") + t.d + " x " + t.p;
    const double d = number(t.d) / 25.4;
    out.push_back(portTool("Metric taper", size, "Metric taper " + size + " port tool", size + " taper", d,
                           number(t.p) / 25.4, d, d, d));
  }

  struct Cavity {
    const char* size;
    const char* thread;
    double threadDia, tpi, cutDia, depth, threadDepth;
  };
  static constexpr Cavity kCavity[] = {
      {"08-2", "3/4-16 UNF", 0.75, 16, 1.206, 1.1, 0.689},
      {"08-3", "3/4-16 UNF", 0.75, 16, 1.206, 1.6, 0.689},
      {"10-2", "7/8-14 UNF", 0.875, 14, 1.344, 1.25, 0.787},
      {"10-3", "7/8-14 UNF", 0.875, 14, 1.344, 1.85, 0.787},
      {"10-4", "7/8-14 UNF", 0.875, 14, 1.344, 2.45, 0.787},
      {"12-2", "1-1/16-12 UN", 1.0625, 12, 1.655, 1.8, 0.906},
      {"12-3", "1-1/16-12 UN", 1.0625, 12, 1.655, 2.45, 0.906},
      {"12-4", "1-1/16-12 UN", 1.0625, 12, 1.655, 3.1, 0.906},
      {"16-2", "1-5/16-12 UN", 1.3125, 12, 1.934, 1.95, 0.906},
      {"16-3", "1-5/16-12 UN", 1.3125, 12, 1.934, 2.8, 0.906},
      {"20-2", "1-5/8-12 UN", 1.625, 12, 2.306, 2.5, 0.906},
  };
  // Unlike the SAE rows, depth and thread depth differ: 08-2 goes 1.1 deep with 0.689 of thread.
  // Sizes that share a thread, such as 08-2 and 08-3, differ in depth.
  for (const Cavity& c : kCavity) {
    out.push_back(portTool("Cavity", c.size,
                           std::string("Cavity ") + c.size + " form tool (" + shortThread(c.thread) + ")",
                           c.thread, c.threadDia, 1.0 / c.tpi, c.cutDia, c.depth, c.threadDepth));
  }
  return out;
}

}  // namespace

// Builds a fresh list on each call; toolCatalog returns the shared one. The order of the blocks
// and of the sizes within them matters, because firstCatalogToolOfType and nameForSize take the
// first match.
std::vector<Tool> buildToolCatalog() {
  std::vector<Tool> out;
  // Equals the number of tools the blocks below produce. It is a capacity and not a limit, so
  // extra tools cost just a reallocation.
  out.reserve(646);
  for (int half = 2; half <= 20; ++half) {
    const double d = half / 2.0;
    // The insert count grows with diameter but never falls below three: 1 inch computes 2.4,
    // rounds to 2 and is raised to 3, while 2 inches computes 3.8 and gives 4.
    const int inserts = std::max(3, static_cast<int>(base::roundHalfUp(d * 1.4 + 1)));
    out.push_back(catalogTool(ToolType::FaceMill, plain(d),
                              inchFraction(d) + kInch + " face mill, " + std::to_string(inserts) + " insert",
                              d, inserts));
  }
  for (int n = 1; n <= 32; ++n) {
    const double d = n / 16.0;
    out.push_back(catalogTool(ToolType::EndMill, std::to_string(n),
                              inchFraction(d) + kInch + " end mill, 4 flute", d, 4));
  }
  for (double d : {0.25, 0.5, 0.75, 1.0, 1.25, 1.5}) {
    Tool t =
        catalogTool(ToolType::ChamferMill, plain(d), inchFraction(d) + kInch + " chamfer mill, 90 deg", d, 4);
    t.tipAngle = 90;
    out.push_back(std::move(t));
  }
  // The 1 inch size is listed first, so it is the spot drill that firstCatalogToolOfType returns.
  for (double d : {1.0, 0.25, 0.375, 0.5, 0.75}) {
    Tool t =
        catalogTool(ToolType::SpotDrill, plain(d), inchFraction(d) + kInch + " spot drill, 120 deg", d, 2);
    t.tipAngle = 120;
    out.push_back(std::move(t));
  }
  for (Tool& t : drills()) out.push_back(std::move(t));
  for (double d : {0.25, 0.375, 0.5, 0.625, 0.75, 1.0}) {
    // The angle is part of the key because each diameter occurs twice, giving ids that end in
    // 0.25-82 and 0.25-90.
    for (int angle : {82, 90}) {
      const std::string a = std::to_string(angle);
      Tool t = catalogTool(ToolType::Countersink, plain(d) + "-" + a,
                           inchFraction(d) + kInch + " countersink, " + a + " deg", d, 3);
      t.tipAngle = angle;
      out.push_back(std::move(t));
    }
  }
  // Built before the taps because appendPortTaps reads the port threads, yet added to the list
  // after the turning tools. The ports are copied there since this vector is const.
  const std::vector<Tool> ports = portTools();
  std::vector<Tool> taps;
  appendTaps(taps);
  appendPortTaps(taps, ports);
  for (Tool& t : taps) out.push_back(std::move(t));
  for (int n = 2; n <= 16; ++n) {
    const double d = n / 16.0;
    out.push_back(
        catalogTool(ToolType::Reamer, std::to_string(n), inchFraction(d) + kInch + " reamer", d, 6));
  }
  out.push_back(catalogTool(ToolType::TurnTool, "od80", "OD turning tool, 80 deg insert", 0.5, 1));
  out.push_back(catalogTool(ToolType::TurnTool, "od55", "OD turning tool, 55 deg insert", 0.5, 1));
  out.push_back(catalogTool(ToolType::TurnTool, "od35", "OD finishing tool, 35 deg insert", 0.5, 1));
  out.push_back(catalogTool(ToolType::TurnTool, "face", "Facing tool", 0.5, 1));
  for (const Tool& t : ports) out.push_back(t);
  // The remaining entries share the key generic; the type name in front keeps their ids distinct.
  // This port tool carries no port record, so code that walks the catalogue must test for one.
  out.push_back(catalogTool(ToolType::PortTool, "generic", "Port tool (enter size)", 0.75, 2));
  out.push_back(catalogTool(ToolType::BoreBar, "generic", "Bore bar (enter bore size)", 1, 1));
  out.push_back(
      catalogTool(ToolType::ThreadMill, "generic", "Thread mill (enter size and pitch)", 0.375, 4, 0.0625));
  Tool custom = catalogTool(ToolType::Custom, "generic", "Custom tool", 0.5, 2);
  custom.feedMode = records::FeedMode::Ipt;
  out.push_back(std::move(custom));
  return out;
}

namespace {

// Member order matters: tools must be built before byId reads it. The index keys are views of the
// id strings inside tools, so changing that vector, or copying the whole struct, would leave keys
// pointing at the wrong storage.
struct Catalog {
  std::vector<Tool> tools = buildToolCatalog();
  std::unordered_map<std::string_view, std::size_t> byId = [this] {
    std::unordered_map<std::string_view, std::size_t> map;
    for (std::size_t i = 0; i < tools.size(); ++i) map.emplace(tools[i].id, i);
    return map;
  }();
};

// Built on the first call and kept until the program ends; the language makes that first
// initialisation safe across threads. Being const, it keeps the views and pointers into it valid.
const Catalog& catalog() {
  static const Catalog c;
  return c;
}

// Folds nothing itself: the first argument must already be case-folded and the second written in
// lower case.
bool containsNoCase(const std::string& folded, std::string_view lowerNeedle) {
  return folded.find(lowerNeedle) != std::string::npos;
}

}  // namespace

const std::vector<Tool>& toolCatalog() { return catalog().tools; }

// Returns null for an unknown id. A found pointer leads into the shared catalogue, so the caller
// must not delete it.
const Tool* findCatalogTool(std::string_view id) {
  const Catalog& c = catalog();
  const auto it = c.byId.find(id);
  return it == c.byId.end() ? nullptr : &c.tools[it->second];
}

// Scans in catalogue order, so the result depends on how buildToolCatalog lists its sizes. Null
// means the type has no entry.
const Tool* firstCatalogToolOfType(ToolType type) {
  for (const Tool& t : toolCatalog()) {
    if (t.type == type) return &t;
  }
  return nullptr;
}

namespace {

// Lists the types whose names can be rebuilt from a diameter. Taps and port tools are left out
// because their names carry a thread, which a new diameter alone cannot supply.
bool namedBySize(ToolType type) {
  switch (type) {
    case ToolType::FaceMill:
    case ToolType::EndMill:
    case ToolType::ChamferMill:
    case ToolType::SpotDrill:
    case ToolType::Drill:
    case ToolType::Countersink:
    case ToolType::Reamer:
      return true;
    default:
      return false;
  }
}

std::string kindWord(ToolType type) { return base::lowerAscii(toolTypeLabel(type)); }

// For an end mill of 0.3 inch this gives 0.30" end mill, or 7.62 mm end mill in metric.
// isProgramName must recognise both forms, so the two have to change together.
std::string sizeOnlyName(ToolType type, double inches, records::Units units) {
  return sizeInUnits(inches, units) + (units == records::Units::In ? kInch : "") + " " + kindWord(type);
}

// Catalogue diameters are kept to 5 decimals of an inch.
bool sameSize(double a, double b) { return std::fabs(a - b) <= 1e-5; }

// Whether the program gives a tool of this type and size that name; any
// size when the size is not known.
bool isProgramName(std::string_view name, ToolType type, double inches) {
  // Written as a negated comparison so that NaN counts as an unknown size along with zero and
  // negative values.
  const bool anySize = !(inches > 0) || !std::isfinite(inches);
  for (const Tool& t : toolCatalog()) {
    if (t.type == type && t.name == name && (anySize || sameSize(t.diameter, inches))) return true;
  }
  if (anySize) {
    // With no size to compare, the form of the name decides: digits and points, then mm or an inch
    // mark, then the kind word. Fraction names such as 1/4 fail the digit test, but those in the
    // catalogue were already matched above.
    const std::string tail = " " + kindWord(type);
    if (!name.ends_with(tail)) return false;
    std::string_view size = name.substr(0, name.size() - tail.size());
    if (size.ends_with(" mm")) {
      size.remove_suffix(3);
    } else if (size.ends_with(kInch)) {
      size.remove_suffix(1);
    } else {
      return false;
    }
    return !size.empty() && size.find_first_not_of("0123456789.") == std::string_view::npos;
  }
  // Both units are tried because the name may have been made while the other one was in use.
  for (records::Units units : {records::Units::In, records::Units::Mm}) {
    if (name == sizeOnlyName(type, inches, units)) return true;
  }
  // The made-up drill of a tapped hole.
  return type == ToolType::Drill && (name == base::fixedText(inches, 4) + kInch + " drill" ||
                                     name == base::fixedText(inches * 25.4, 2) + " mm drill");
}

}  // namespace

// Gives the name a tool should carry after its diameter changes to inches. The tool still holds
// the old diameter, so call this before storing the new one; otherwise the sizes match and the old
// name is returned.
std::string nameForSize(const Tool& tool, double inches, records::Units units) {
  if (!namedBySize(tool.type) || !(inches > 0) || !std::isfinite(inches) || sameSize(tool.diameter, inches))
    return tool.name;
  // A name that this code would not have produced for the old size is taken as the user's own and
  // kept.
  if (!isProgramName(tool.name, tool.type, tool.diameter)) return tool.name;
  const Tool* inch = nullptr;
  const Tool* metric = nullptr;
  for (const Tool& t : toolCatalog()) {
    if (t.type != tool.type || !sameSize(t.diameter, inches)) continue;
    // A name that counts the flutes or inserts fits only a tool with as many.
    const bool counts = t.name.ends_with(" flute") || t.name.ends_with(" insert");
    // A 4 flute end mill changed to half an inch takes the catalogue name 1/2" end mill, 4 flute,
    // but a 2 flute one is passed over here and ends up as 0.50" end mill.
    if (counts && t.flutes != tool.flutes) continue;
    // Binds to one of the two pointers, so the assignment below fills that slot with the first
    // match of its kind.
    const Tool*& slot = t.name.find(" mm ") != std::string::npos ? metric : inch;
    if (!slot) slot = &t;
  }
  // Prefers the name in the wanted units, then a catalogue name in the other, and makes up a size
  // name last. A 1/4 end mill thus keeps its inch name even in millimetres.
  const Tool* named = units == records::Units::Mm ? (metric ? metric : inch) : (inch ? inch : metric);
  return named ? named->name : sizeOnlyName(tool.type, inches, units);
}

// Goes by the id, not the diameter. The exact drills made by pickTapDrill have ids starting
// drill:exact, so they do not count as metric even when their name is in millimetres.
bool isMetricDrill(const Tool& tool) {
  return tool.type == ToolType::Drill && tool.id.starts_with("drill:m");
}

// Needs both a pitch in whole hundredths of a millimetre and a name that looks metric. Pitch alone
// is not enough: 20 threads per inch is exactly 1.27 mm, so a 1/4-20 UNC tap passes the first test
// and is turned away by its name.
bool isMetricTap(const Tool& tool) {
  const double mm = tool.pitch.value_or(0) * 25.4;
  if (!(mm > 0) || !std::isfinite(mm)) return false;
  // Pitches are kept to 6 decimals of an inch, so 1 mm reads 0.999998 mm.
  const double hundredths = mm * 100;
  if (!(std::fabs(hundredths - base::roundHalfUp(hundredths)) < 0.01)) return false;
  const std::string name = base::foldCaseUtf8(tool.name);
  if (containsNoCase(name, "unc") || containsNoCase(name, "unf")) return false;
  const bool startsM = name.size() >= 2 && name[0] == 'm' && name[1] >= '0' && name[1] <= '9';
  return startsM || containsNoCase(name, "mm");
}

// Aims at tap diameter minus pitch and takes the nearest drill of the same system, inch or metric.
// A 1/4-20 tap aims at 0.200, where #7 at 0.201 and #8 at 0.199 are equally near, and the larger
// #7 wins. The result is a copy, so it does not depend on the span afterwards.
Tool pickTapDrill(const Tool& tap, std::span<const Tool> drills) {
  const bool metric = isMetricTap(tap);
  const double pitch = tap.pitch.value_or(0);
  double r = tap.diameter - pitch;
  // The plain target is 10.25 mm, between the 10.2 and 10.3 drills, and the rule that favours the
  // larger would take 10.3.
  if (metric && std::fabs(tap.diameter * 25.4 - 12) <= 0.01 && std::fabs(pitch * 25.4 - 1.75) <= 0.01) {
    // Shop practice for M12 x 1.75; its plain target falls halfway between sizes.
    r = 10.2 / 25.4;
  }
  // A bad or negative target becomes 0, which leaves no tolerance below, so a drill of positive
  // size is not accepted for it.
  if (!std::isfinite(r) || r < 0) r = 0;

  const Tool* best = nullptr;
  double bestDist = 0;
  for (const Tool& d : drills) {
    if (d.type != ToolType::Drill || isMetricDrill(d) != metric) continue;
    const double dist = std::fabs(d.diameter - r);
    // Stored diameters are rounded to 5 decimals, so distances within 2e-5 count as equal and the
    // larger drill is taken. A plain less-than would let rounding noise settle such ties.
    if (!best || dist < bestDist - 2e-5 ||
        (std::fabs(dist - bestDist) <= 2e-5 && d.diameter > best->diameter)) {
      best = &d;
      bestDist = dist;
    }
  }
  // The nearest drill is accepted within 2 percent of the target, which is 0.004 for a target of
  // 0.200. Beyond that, or with no drill of the right system, a drill of the exact size is made
  // up.
  if (best && bestDist <= 0.02 * r) return *best;

  Tool exact;
  exact.id = "drill:exact-" + base::fixedText(r, 4);
  // This wording is repeated at the end of isProgramName. If the two drift apart, nameForSize
  // would take the made-up name for the user's own and stop updating it.
  exact.name = metric ? base::fixedText(r * 25.4, 2) + " mm drill" : base::fixedText(r, 4) + kInch + " drill";
  exact.type = ToolType::Drill;
  exact.diameter = dia(r);
  exact.flutes = 2;
  return exact;
}

TappedHoleDepths tappedHoleDepths(const Tool& tap, const Tool& drill, const Tool& spot) {
  double tip = spot.tipAngle.value_or(120);
  if (!(tip > 0 && tip < 180)) tip = 120;  // a flat or inverted point has no usable depth
  // Half the point angle in radians. The spot depth is the radius wanted at the surface divided by
  // the tangent of this angle.
  const double half = tip / 2.0 * std::numbers::pi / 180.0;
  const double d = tap.diameter;
  // The values fill the struct by position, so their order must follow its fields. For a 0.25 tap,
  // a 0.201 drill and a 120 degree spot: 0.28 / 3.4641 = 0.0808, then 0.5 + 0.1 + 0.0603 = 0.6603,
  // then 0.5. The second exceeds the third by 0.1 plus 0.3 drill diameters, so the hole is deeper
  // than twice the tap diameter.
  return {
      base::roundTo((d + 0.03) / (2.0 * std::tan(half)), 4),
      base::roundTo(2.0 * d + 0.1 + 0.3 * drill.diameter, 4),
      base::roundTo(2.0 * d, 4),
  };
}

}  // namespace quorrel::tooling
