/*
 * Turns the text items and lines of one drawn page into facts about the print. The geometry side
 * pairs number texts with the lines they measure, and those dimensions then go into the search for
 * a common scale; outline points are tested for symmetry about a dashed line. The text side runs
 * word patterns over the joined text or over single items for units, callouts and material. Scale,
 * units, material and centerline come back empty when the evidence is missing or conflicts, so a
 * value there means the page agreed with itself. The finders keep no state between calls except
 * their patterns, which are compiled on first use.
 */
#include "app/print/print_facts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

#include "app/base/numbers.h"
#include "app/base/text.h"
#include "app/geometry/cell_map.h"
#include "app/print/pattern.h"
#include "app/print/print_text.h"

namespace quorrel::print {

const char* printUnitsName(PrintUnits u) { return u == PrintUnits::Mm ? "mm" : "in"; }

const char* calloutKindName(CalloutKind k) {
  switch (k) {
    case CalloutKind::Outside:
      return "outside";
    case CalloutKind::Inspection:
      return "inspection";
    case CalloutKind::Tight:
      return "tight";
  }
  // Reached only by a value outside the enumerators, which then reads as an outside callout.
  return "outside";
}

namespace {

// ---------------------------------------------------------------- dimensions

// A straight print line split by direction: `at` is its y when level, its x
// when upright; lo..hi its extent along.
struct AxisLine {
  double at = 0;
  double lo = 0;
  double hi = 0;
  double w = 0;
  bool dashed = false;
};

// Lines of one direction with an index sorted by `at` for band look-ups.
struct AxisSet {
  std::vector<AxisLine> lines;    // in drawing order
  std::vector<std::size_t> byAt;  // indices into lines, ascending `at`

  // Must run after the last line is added and before within(), which sees only what byAt holds.
  // Lines that share an `at` stay in drawing order.
  void index() {
    byAt.resize(lines.size());
    std::iota(byAt.begin(), byAt.end(), std::size_t{0});
    std::stable_sort(byAt.begin(), byAt.end(),
                     [&](std::size_t i, std::size_t j) { return lines[i].at < lines[j].at; });
  }
  // Indices of the lines with lo <= at <= hi, in drawing order.
  std::vector<std::size_t> within(double lo, double hi) const {
    // Binary search for the first line at or above lo; the walk then ends at the first line past
    // hi, so a narrow band stays cheap on a page of many lines.
    auto first = std::lower_bound(byAt.begin(), byAt.end(), lo,
                                  [&](std::size_t i, double v) { return lines[i].at < v; });
    std::vector<std::size_t> out;
    for (auto it = first; it != byAt.end() && lines[*it].at <= hi; ++it) out.push_back(*it);
    // Puts the hits back from position order to drawing order, which the grouping in
    // searchDimensionLine relies on.
    std::sort(out.begin(), out.end());
    return out;
  }
};

// A dimension line that was found: lo..hi is its joined extent along, `at` its mean position
// across, and `off` its distance from the centre of the text.
struct Reading {
  double lo = 0;
  double hi = 0;
  double at = 0;
  double off = 0;
};

// Tells whether a crossing line passes within 1 unit of this end. The lines in ext run the other
// way, so their `at` is compared with end and their extent with level. A level line at 700 ending
// at 300 meets an upright at 300 spanning 680..710, since 679 <= 700 <= 711.
bool endMeetsExtension(const AxisSet& ext, double end, double level) {
  for (std::size_t i : ext.within(end - 1, end + 1)) {
    const AxisLine& e = ext.lines[i];
    if (e.lo - 1 <= level && level <= e.hi + 1) return true;
  }
  return false;
}

// Finds the line a number text belongs to, in coordinates along and across the line, so the same
// code serves both directions. Nearby pieces are grouped by level and joined into runs; a run
// counts when it covers the text centre, is long enough and meets an extension line at both ends.
// The nearest such line wins.
std::optional<Reading> searchDimensionLine(const AxisSet& lines, const AxisSet& ext, double along,
                                           double across, double length, double thickness) {
  // Text 10 thick looks 16 units to either side; text 3 thick would look only 4.8, so it gets the
  // floor of 6.
  const double band = std::max(1.6 * thickness, 6.0);
  const std::vector<std::size_t> near = lines.within(across - band, across + band);
  // Groups by `at` to the nearest half unit, in the order first met.
  std::vector<std::pair<double, std::vector<std::size_t>>> groups;
  for (std::size_t i : near) {
    // Doubled and rounded, the key is a whole number and can be compared exactly: 100.1 and 100.2
    // both give 200 and share a group.
    const double key = base::roundHalfUp(lines.lines[i].at * 2);
    auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& p) { return p.first == key; });
    if (g == groups.end()) {
      groups.push_back({key, {i}});
    } else {
      g->second.push_back(i);
    }
  }
  std::optional<Reading> best;
  for (auto& [key, members] : groups) {
    // The key only sorts pieces into groups; the level used from here on is the mean of the real
    // positions.
    double level = 0;
    for (std::size_t i : members) level += lines.lines[i].at;
    level /= static_cast<double>(members.size());
    const double off = std::fabs(level - across);
    // A line through the text is broken for it: bridge that break.
    const double gap = off <= 0.6 * thickness ? length + 3 * thickness : 1.0;
    // Joining needs the pieces by ascending start, since each one is compared only with the run
    // built so far.
    std::stable_sort(members.begin(), members.end(),
                     [&](std::size_t i, std::size_t j) { return lines.lines[i].lo < lines.lines[j].lo; });
    // `run` is the stretch being joined, `hit` the first finished stretch that covers the text
    // centre.
    std::optional<std::pair<double, double>> run, hit;
    auto closeRun = [&] {
      if (run && !hit && run->first <= along && along <= run->second) hit = run;
    };
    for (std::size_t i : members) {
      const AxisLine& l = lines.lines[i];
      if (run && l.lo - run->second <= gap) {
        // The larger end is kept because a piece may lie inside the run: 100..300 followed by
        // 120..150 must still end at 300.
        run->second = std::max(run->second, l.hi);
      } else {
        closeRun();
        run = std::make_pair(l.lo, l.hi);
      }
    }
    // The last run has no later piece to close it, so without this call it would never be tested.
    closeRun();
    // A text 40 long needs a line of at least 48, and a very short text still needs 12, which
    // keeps out ticks and letter strokes.
    if (!hit || hit->second - hit->first < std::max(12.0, 1.2 * length)) continue;
    // Both ends must meet a crossing line; being near a number is not enough to make a line a
    // dimension.
    if (!endMeetsExtension(ext, hit->first, level) || !endMeetsExtension(ext, hit->second, level)) continue;
    // The strict comparison leaves a tie with the group met first.
    if (!best || off < best->off) best = Reading{hit->first, hit->second, level, off};
  }
  return best;
}

const Pattern& dimensionTextPattern() {
  // The whole text must be one number with at most a unit after it: 2.500, .25 and 12 MM pass,
  // while 2X and 05 do not. A whole number may not start with zero.
  static const Pattern p(R"(^([0-9]+\.[0-9]+|\.[0-9]+|[1-9][0-9]*)(?:\s*(?:"|IN\.?|MM))?$)");
  return p;
}

// Gives 0 when the digits do not parse to the very end or are out of range; both callers take only
// values above 0, so 0 means no number.
double parseNumber(const std::string& digits) {
  // A leading point reads as "0." (from_chars wants a digit first).
  const std::string s = (!digits.empty() && digits[0] == '.') ? "0" + digits : digits;
  double v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return 0;
  return v;
}

// The space between items keeps their words apart, and lets a phrase split over two neighbouring
// items still match as one.
std::string joinedText(const std::vector<TextItem>& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i) out += ' ';
    out += text[i].str;
  }
  return plainSpaces(out);
}

}  // namespace

// The value of a text that is nothing but a dimension. A text such as 0.000 fits the pattern but
// is refused here, so findDimensions can divide by the value.
std::optional<double> dimensionValue(const std::string& text) {
  const auto m = dimensionTextPattern().find(plainSpaces(trimText(text)));
  if (!m || !m->group1) return std::nullopt;
  const double v = parseNumber(*m->group1);
  if (!(v > 0) || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Sorts the straight lines by direction, then looks for a level and an upright dimension line for
// each number text and keeps the closer. The result follows the order of the texts; a number
// without a line gives nothing.
std::vector<PrintDimension> findDimensions(const std::vector<TextItem>& text,
                                           const std::vector<PrintLine>& lines) {
  std::vector<PrintDimension> out;
  if (text.empty() || lines.empty()) return out;

  double wMax = 0;
  for (const PrintLine& l : lines) {
    if (std::isfinite(l.w)) wMax = std::max(wMax, l.w);
  }
  // With a single width on the page, weight cannot tell dimension lines from outlines, so each
  // undashed line is then let through as thin.
  const bool oneWidth = std::all_of(lines.begin(), lines.end(),
                                    [&](const PrintLine& l) { return std::fabs(l.w - wMax) <= 0.01; });

  // The thin sets hold the candidates for dimension lines; the full sets serve as extension lines,
  // where any weight or dash is accepted.
  AxisSet level, upright, thinLevel, thinUpright;
  for (const PrintLine& l : lines) {
    if (l.pts.size() != 2 || l.circle) continue;
    const Point p = l.pts[0], q = l.pts[1];
    const double dx = std::fabs(q.x - p.x), dy = std::fabs(q.y - p.y);
    // Drops lines with coordinates that are not finite, which would upset the sorting by position,
    // and lines too short to have a direction.
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx < 0.01 && dy < 0.01)) continue;
    // With a widest line of 2, thin means below 1.5.
    const bool thin = !l.dashed && (oneWidth || l.w < 0.75 * wMax);
    // A line may lean by one part in 200: one 200 units long still counts as level with a rise of
    // 1. Steeper slants land in neither direction.
    if (dy <= 0.005 * dx) {
      const AxisLine a{(p.y + q.y) / 2, std::min(p.x, q.x), std::max(p.x, q.x), l.w, l.dashed};
      level.lines.push_back(a);
      if (thin) thinLevel.lines.push_back(a);
    } else if (dx <= 0.005 * dy) {
      const AxisLine a{(p.x + q.x) / 2, std::min(p.y, q.y), std::max(p.y, q.y), l.w, l.dashed};
      upright.lines.push_back(a);
      if (thin) thinUpright.lines.push_back(a);
    }
  }
  for (AxisSet* s : {&level, &upright, &thinLevel, &thinUpright}) s->index();

  for (const TextItem& t : text) {
    const auto value = dimensionValue(t.str);
    if (!value) continue;
    const double cx = (t.x0 + t.x1) / 2, cy = (t.y0 + t.y1) / 2;
    const double tw = std::fabs(t.x1 - t.x0), th = std::fabs(t.y1 - t.y0);
    const auto h = searchDimensionLine(thinLevel, upright, cx, cy, tw, th);
    // For an upright line the centre's coordinates and the width and height of the text trade
    // places, so a text 30 wide and 10 high searches 48 units to either side.
    const auto v = searchDimensionLine(thinUpright, level, cy, cx, th, tw);
    PrintDimension d;
    d.value = *value;
    d.box = {std::min(t.x0, t.x1), std::min(t.y0, t.y1), std::max(t.x0, t.x1), std::max(t.y0, t.y1)};
    // When both directions offer a line, the smaller distance decides and a tie goes to the level
    // one.
    if (h && (!v || h->off <= v->off)) {
      d.a = {h->lo, h->at};
      d.b = {h->hi, h->at};
      d.ratio = (h->hi - h->lo) / d.value;
    } else if (v) {
      d.a = {v->at, v->lo};
      d.b = {v->at, v->hi};
      d.ratio = (v->hi - v->lo) / d.value;
    } else {
      continue;
    }
    out.push_back(d);
  }
  return out;
}

// Looks for one ratio that most dimensions share, and gives nothing unless at least three agree
// and the rest neither rival them nor scatter too much.
std::optional<ScaleAgreement> agreeScale(const std::vector<PrintDimension>& dims) {
  if (dims.size() < 3) return std::nullopt;
  // These pointers lead into dims and live only for this call; the result holds copies.
  std::vector<const PrintDimension*> sorted;
  for (const PrintDimension& d : dims) sorted.push_back(&d);
  // Ascending order makes the front of each group its smallest ratio.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const PrintDimension* x, const PrintDimension* y) { return x->ratio < y->ratio; });
  std::vector<std::vector<const PrintDimension*>> groups;
  for (const PrintDimension* d : sorted) {
    auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& grp) {
      // Comparing with the front, not the last member, stops a group from creeping: 81 joins 80
      // (1.2 % off), but 82 is 2.4 % from 80 and starts its own group.
      return std::fabs(grp.front()->ratio / d->ratio - 1) <= 0.015;
    });
    if (g == groups.end()) {
      groups.push_back({d});
    } else {
      g->push_back(d);
    }
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& x, const auto& y) { return x.size() > y.size(); });
  const std::size_t largest = groups.front().size();
  if (largest < 3) return std::nullopt;
  // The largest group must be at least twice the next: 6 against 3 passes, 5 against 3 does not.
  if (groups.size() > 1 && largest < 2 * groups[1].size()) return std::nullopt;
  std::size_t singles = 0, others = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].size() == 1) ++singles;
    // Only groups of two or more count as other views; lone ratios are tallied apart as strays.
    if (i > 0 && groups[i].size() >= 2) others += groups[i].size();
  }
  // Of 10 dimensions, 2 strays are accepted and 3 are too many.
  if (static_cast<double>(singles) > 0.25 * static_cast<double>(dims.size())) return std::nullopt;

  auto lineLength = [](const PrintDimension* d) { return std::hypot(d->b.x - d->a.x, d->b.y - d->a.y); };
  std::vector<const PrintDimension*> agree = groups.front();
  std::vector<double> ratios;
  for (const PrintDimension* d : agree) ratios.push_back(d->ratio);
  std::sort(ratios.begin(), ratios.end());
  // The agreeing dimensions go out longest line first; the ratios were sorted in a list of their
  // own, so this order does not touch the median.
  std::stable_sort(agree.begin(), agree.end(), [&](const PrintDimension* x, const PrintDimension* y) {
    return lineLength(x) > lineLength(y);
  });
  ScaleAgreement out;
  for (const PrintDimension* d : agree) out.agree.push_back(*d);
  out.total = static_cast<int>(dims.size());
  // The median, taking the upper middle of an even count: the third smallest of four.
  out.ratio = ratios[ratios.size() / 2];
  out.otherViews = static_cast<int>(others);
  return out;
}

// Answers only when the words point one way; a page naming both units, or neither, gives nothing.
std::optional<PrintUnits> guessPrintUnits(const std::vector<TextItem>& text) {
  static const Pattern metric(R"(\bMM\b|MILLIMET|\bMETRIC\b)");
  static const Pattern inch(R"(\bINCH(?:ES)?\b)");
  const std::string all = joinedText(text);
  const bool mm = metric.matches(all), in = inch.matches(all);
  if (mm == in) return std::nullopt;
  return mm ? PrintUnits::Mm : PrintUnits::In;
}

// ------------------------------------------------------------------ callouts

namespace {

struct CalloutRule {
  const char* pattern;
  const char* what;
};

// Each matching row gives one callout, however often its words occur, in the order of the table.
// Patterns left open at the end take in longer forms: harden also finds hardened and hardening.
constexpr CalloutRule kOutside[] = {
    {R"(\banodi[sz]e|\banodi[sz]ing|\bhard ?coat)", "anodize"},
    {R"(\bheat[- ]?treat|\bharden|\bcase[- ]?hard|\bcarburi[sz]|\bnitrid|\btemper(?:ed|ing)?\b|\bstress[- ]?reliev|\bthrough[- ]?hard|\binduction)",
     "heat treat"},
    {R"(\bplat(?:ed|ing)\b|\b(?:zinc|nickel|chrome|cadmium|tin|silver|gold|copper)[- ]plate\b|\bplate per\b|\belectroless)",
     "plating"},
    {R"(\bpassivat)", "passivate"},
    {R"(\bblack oxide|\bblacken)", "black oxide"},
    {R"(\bchem(?:ical)?[- ]?film|\balodine|\bchromate|\biridite|\bconversion coat)", "chem film"},
    {R"(\bpowder[- ]?coat|\bpaint(?:ed)?\b|\bprimer?\b|\be-?coat)", "paint or powder coat"},
    {R"(\bweld(?:ed|ing|ment)?\b|\bbraz)", "welding"},
    {R"(\bgrind\b|\bground\b|\bgrinding\b)", "grinding"},
    {R"(\bhone(?:d)?\b|\bhoning\b|\blap(?:ped|ping)?\b)", "honing or lapping"},
    {R"(\bshot[- ]?peen|\bbead[- ]?blast|\bsand[- ]?blast|\btumbl|\bvibratory)", "blast or tumble finish"},
    {R"(\blaser[- ]?(?:mark|etch|engrav)|\bengrav|\bpart[- ]?mark|\bink[- ]?stamp)", "part marking"},
};

constexpr CalloutRule kInspection[] = {
    {R"(\bcert(?:s|ificate|ification|ified)?\b|\bc of c\b|\bcoc\b|\bmill test|\bmtr\b)", "certification"},
    {R"(\bfirst[- ]?article|\bfai\b|\bas9102|\bppap\b)", "first article inspection"},
    {R"(\bcmm\b|\binspection report|\b100 ?% inspect|\bdimensional report)", "an inspection report"},
    {R"(\bmagnetic particle|\bmag(?:naflux)?[- ]?(?:particle|inspect)|\bdye[- ]?pen|\bpenetrant|\bx-?ray\b|\bndt\b)",
     "non-destructive testing"},
};

// Compiles a table once and returns the list in row order, so an index fits both. The list is kept
// per table length, not per table: tables passed here must differ in length, as 12 and 4 rows do
// now, or the second would get the patterns of the first.
template <std::size_t N>
const std::vector<std::unique_ptr<Pattern>>& compiled(const CalloutRule (&rules)[N]) {
  static const std::vector<std::unique_ptr<Pattern>> out = [&] {
    std::vector<std::unique_ptr<Pattern>> v;
    for (const CalloutRule& r : rules) v.push_back(std::make_unique<Pattern>(r.pattern));
    return v;
  }();
  return out;
}

// Makes each run of white space one space, because many patterns allow just a single space between
// words. A run at either end also shrinks to one space and is not removed.
std::string collapseWhiteSpace(const std::string& s) {
  std::string out;
  bool inSpace = false;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      if (!inSpace) out += ' ';
      inSpace = true;
    } else {
      out += c;
      inSpace = false;
    }
  }
  return out;
}

}  // namespace

// Reports outside work first, then inspection, then tight tolerance and finish, all read from the
// whole page as one text.
std::vector<PrintCallout> findCallouts(const std::vector<TextItem>& text) {
  std::vector<PrintCallout> out;
  if (text.empty()) return out;
  const std::string all = collapseWhiteSpace(joinedText(text));

  const auto& outside = compiled(kOutside);
  for (std::size_t i = 0; i < outside.size(); ++i) {
    if (outside[i]->matches(all)) out.push_back({CalloutKind::Outside, kOutside[i].what});
  }
  const auto& inspection = compiled(kInspection);
  for (std::size_t i = 0; i < inspection.size(); ++i) {
    if (inspection[i]->matches(all)) out.push_back({CalloutKind::Inspection, kInspection[i].what});
  }

  // The number must have a decimal point, so ±.005 and +/- 0.01 are read and ±1 is not.
  static const Pattern tolerance(R"((?:±|\+\s?\/\s?-|\+-)\s*(\d*\.\d+))");
  std::optional<double> tightest;
  for (std::size_t at = 0; auto m = tolerance.find(all, at);) {
    if (m->group1) {
      const double v = parseNumber(*m->group1);
      if (v > 0 && std::isfinite(v) && (!tightest || v < *tightest)) tightest = v;
    }
    // Goes on after the match, and by at least one position, so the loop ends whatever the pattern
    // matches.
    at = std::max(m->end, m->begin + 1);
  }
  // Only the tightest tolerance of the page is judged, and .0005 itself already counts as tight.
  if (tightest && *tightest <= 0.0005) {
    std::string num = base::shortestText(*tightest);
    // Drops the zero before the point, so 0.0005 is shown as ±.0005.
    if (num.starts_with("0.")) num.erase(0, 1);
    out.push_back({CalloutKind::Tight, "±" + num});
  }

  static const Pattern finish("\\b(4|8|16)\\s*(?:RA|RMS|\u00B5in|uin)\\b");
  if (auto m = finish.find(all); m && m->group1)
    out.push_back({CalloutKind::Tight, "a " + *m->group1 + " finish"});
  return out;
}

// ------------------------------------------------------------------ material

namespace {

struct MaterialRow {
  const char* pattern;
  const char* id;
};

// The first matching row wins, so special names stand before broad ones: 303 STAINLESS must reach
// its own row before the one that takes any STAINLESS, and DUCTILE must come before CAST IRON.
constexpr MaterialRow kNames[] = {
    {R"(\b17-?4\s?(?:PH)?\b|\b15-?5\s?(?:PH)?\b)", "stainless-17-4"},
    {R"(\b(?:INCONEL|WASPALOY)\b)", "nickel-alloy"},
    {R"(\bMONEL\b)", "monel-k500"},
    {R"(\bNYLON\b)", "nylon"},
    {R"(\b(?:POLY)?URETHANE\b)", "polyurethane"},
    {R"(\bBRASS\b|\bC360(?:00)?\b)", "brass-360"},
    {R"(\b303\s?(?:SS|SST|STAINLESS|CRES)\b|\bSTAINLESS(?: STEEL)?,? (?:TYPE )?303\b)", "stainless-303"},
    {R"(\b1[12]L1[4-7]\b|\bLEADLOY\b)", "free-machining-steel-leaded"},
    {R"(\bFREE[- ]MACHINING STEEL\b|\bSCREW[- ]MACHINE STEEL\b|\b(?:1212|1213|1215|1117)\s?(?:CRS|CF|COLD|STEEL)\b)",
     "free-machining-steel"},
    {R"(\bTITANIUM\b|\b6AL-?4V\b|\bTI-?6AL)", "titanium-6al-4v"},
    {R"(\bDUCTILE\b|\bNODULAR\b|\b65-45-12\b|\b80-55-06\b)", "ductile-iron"},
    {R"(\bGR[AE]Y (?:CAST )?IRON\b|\bCAST IRON\b)", "gray-iron"},
    {R"(\bTOOL STEEL\b)", "tool-steel"},
    {R"(\bSTAINLESS\b|\bCRES\b|\b(?:303|304L?|316L?|321)\s?(?:SS|SST)\b)", "stainless-300"},
    {R"(\bALUMIN(?:I)?UM\b|\b(?:6061|6063|7075|2024|5052)-[TOH]\d+\b|\bA?356-T\d\b)", "aluminum"},
    {R"(\bALLOY STEEL\b|\bCHROMOLY\b|\bCHROME[- ]MOLY)", "alloy-steel-4140"},
    {R"(\bLOW[- ]CARBON\b|\bMILD STEEL\b|\bCOLD[- ]ROLLED\b|\bHOT[- ]ROLLED\b|\bCRS\b|\bHRS\b)",
     "low-carbon-steel"},
};

// Bare grade numbers could as well be part numbers or sizes, so detectMaterial tries them only
// beside a material label.
constexpr MaterialRow kGrades[] = {
    {R"(\b(?:A2|D2|O1|S7|H13|M2)\b)", "tool-steel"},
    {R"(\b303\b)", "stainless-303"},
    {R"(\b(?:304L?|316L?|321)\b)", "stainless-300"},
    {R"(\b(?:12L1[45]|11L17)\b)", "free-machining-steel-leaded"},
    {R"(\b(?:1212|1213|1215|1117)\b)", "free-machining-steel"},
    {R"(\b(?:6061|6063|7075|2024|5052|A?356)\b)", "aluminum"},
    {R"(\b(?:4140|4340|4130|4150|8620)\b)", "alloy-steel-4140"},
    {R"(\b(?:1018|1020|1045|A36)\b)", "low-carbon-steel"},
};

// As with compiled(), the list is kept per table length: the two material tables must stay of
// different lengths, now 17 and 8 rows.
template <std::size_t N>
const std::vector<std::unique_ptr<Pattern>>& compiledRows(const MaterialRow (&rows)[N]) {
  static const std::vector<std::unique_ptr<Pattern>> out = [&] {
    std::vector<std::unique_ptr<Pattern>> v;
    for (const MaterialRow& r : rows) v.push_back(std::make_unique<Pattern>(r.pattern));
    return v;
  }();
  return out;
}

// The id of the first row that matches, or null; the pointer is to a constant of the table and
// stays valid.
template <std::size_t N>
const char* matchRow(const std::string& text, const MaterialRow (&rows)[N]) {
  const auto& pats = compiledRows(rows);
  for (std::size_t i = 0; i < N; ++i) {
    if (pats[i]->matches(text)) return rows[i].id;
  }
  return nullptr;
}

// Cuts at 60 code points, not bytes, so a character of several bytes is never split.
std::string foundText(std::string_view text) {
  std::u32string cps = base::decodeUtf8(trimText(text));
  if (cps.size() > 60) cps.resize(60);
  return base::encodeUtf8(cps);
}

}  // namespace

// Looks first at and around each material label, where names and bare grades both count. If no
// label leads to a material, the whole page is searched by name only, and two different materials
// there give no answer.
std::optional<MaterialGuess> detectMaterial(const std::vector<TextItem>& text) {
  if (text.empty()) return std::nullopt;
  static const Pattern label(R"(\bMAT(?:ERIA)?L\b)");
  // Removes all up to and including the first label and its colon or point: MATL: 6061-T6 leaves
  // 6061-T6.
  static const Pattern labelPrefix(R"(^.*?\bMAT(?:ERIA)?L\b\s*[:.]?\s*)");

  for (std::size_t i = 0; i < text.size(); ++i) {
    const TextItem& lab = text[i];
    const std::string labText = plainSpaces(lab.str);
    if (!label.matches(labText)) continue;
    // The two lists run in step: candidates[k] is matched, originals[k] is what gets reported for
    // it.
    std::vector<std::string> candidates;  // (pattern text) in the order tried
    std::vector<std::string> originals;
    const auto prefix = labelPrefix.find(labText);
    candidates.push_back(prefix ? labText.substr(prefix->end) : labText);
    originals.push_back(candidates.back());
    const double left = std::min(lab.x0, lab.x1), right = std::max(lab.x0, lab.x1);
    const double cy = (lab.y0 + lab.y1) / 2;
    const double h = std::fabs(lab.y1 - lab.y0);
    // Allows for title blocks with the value above or below the label: a label 8 high reaches 28
    // units up and down, one without height 8.
    const double reach = h > 0 ? 3.5 * h : 8;
    for (std::size_t j = 0; j < text.size(); ++j) {
      if (j == i) continue;
      const TextItem& t = text[j];
      const double tl = std::min(t.x0, t.x1);
      // The item must start between 2 units left of the label and 160 units past its right end.
      if (tl < left - 2 || tl > right + 160) continue;
      if (std::fabs((t.y0 + t.y1) / 2 - cy) > reach) continue;
      candidates.push_back(plainSpaces(t.str));
      originals.push_back(t.str);
    }
    // The rest of the label's own text comes first, then the neighbours in text order, not by
    // distance. A later label is tried only when this one gives nothing.
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      if (trimText(candidates[k]).empty()) continue;
      const char* id = matchRow(candidates[k], kNames);
      if (!id) id = matchRow(candidates[k], kGrades);
      if (id) return MaterialGuess{id, foundText(originals[k])};
    }
  }

  std::optional<MaterialGuess> first;
  for (const TextItem& t : text) {
    const char* id = matchRow(plainSpaces(t.str), kNames);
    if (!id) continue;
    if (!first) {
      first = MaterialGuess{id, foundText(t.str)};
    } else if (first->id != id) {
      return std::nullopt;
    }
  }
  return first;
}

// ---------------------------------------------------------------- centerline

namespace {

// Points of one stretch in (along, across), found by 1-unit cells.
class PointGrid {
 public:
  explicit PointGrid(const std::vector<Point>& pts) {
    for (const Point& p : pts) points_.add(p);
  }
  // True when a point lies within 1 of (x, y) in both directions.
  bool near(double x, double y) const {
    // The reach is a square, not a circle: a point 0.9 off in both directions counts.
    return points_.any({x, y},
                       [&](const Point& p) { return std::fabs(p.x - x) <= 1 && std::fabs(p.y - y) <= 1; });
  }

 private:
  geometry::detail::PointCells points_{1};
};

}  // namespace

// Looks for a long level or upright dashed line about which the heavy outline points mirror each
// other, and answers only when exactly one is found.
std::optional<CenterlineGuess> findCenterline(const std::vector<PrintLine>& lines) {
  double wMax = 0;
  for (const PrintLine& l : lines) {
    if (std::isfinite(l.w)) wMax = std::max(wMax, l.w);
  }
  if (!(wMax > 0)) return std::nullopt;
  std::vector<Point> outline;
  for (const PrintLine& l : lines) {
    // Written with a negation so that a width that is not a number is refused too. On a page of
    // one width, each undashed line that is no circle counts as outline.
    if (l.dashed || l.circle || !(l.w >= 0.75 * wMax)) continue;
    for (const Point& p : l.pts) {
      if (std::isfinite(p.x) && std::isfinite(p.y)) outline.push_back(p);
    }
  }
  if (outline.size() < 8) return std::nullopt;

  std::vector<CenterlineGuess> taken;
  for (const PrintLine& l : lines) {
    if (!l.dashed || l.circle || l.pts.size() < 2) continue;
    // Only the first and last points decide direction and length, whatever lies between them.
    const Point A = l.pts.front(), B = l.pts.back();
    const double dx = std::fabs(B.x - A.x), dy = std::fabs(B.y - A.y);
    const bool isLevel = dy <= 0.005 * dx;
    const bool isUpright = !isLevel && dx <= 0.005 * dy;
    if ((!isLevel && !isUpright) || std::max(dx, dy) < 60) continue;
    const double axis = isLevel ? (A.y + B.y) / 2 : (A.x + B.x) / 2;
    const double a0 = isLevel ? std::min(A.x, B.x) : std::min(A.y, B.y);
    const double a1 = isLevel ? std::max(A.x, B.x) : std::max(A.y, B.y);
    std::vector<Point> stretch;  // (along, across)
    for (const Point& p : outline) {
      // Swapping the coordinates for an upright axis lets everything below treat it as a level
      // one.
      const Point q = isLevel ? p : Point{p.y, p.x};
      // Outline up to 5 units past the ends of the dashed line still belongs to it.
      if (q.x >= a0 - 5 && q.x <= a1 + 5) stretch.push_back(q);
    }
    if (stretch.size() < 8) continue;
    const bool above =
        std::any_of(stretch.begin(), stretch.end(), [&](const Point& q) { return q.y > axis + 2; });
    const bool below =
        std::any_of(stretch.begin(), stretch.end(), [&](const Point& q) { return q.y < axis - 2; });
    // Outline is needed on both sides, since points lying on the axis count as their own mirror
    // and an edge along it would otherwise pass as symmetric.
    if (!above || !below) continue;
    const PointGrid grid(stretch);
    std::size_t counted = 0;
    for (const Point& q : stretch) {
      // The mirror of q.y is 2 * axis - q.y: about an axis at 400, a point at 430 needs a partner
      // near 370.
      if (std::fabs(q.y - axis) <= 1 || grid.near(q.x, 2 * axis - q.y)) ++counted;
    }
    // Nine tenths must have a partner: 9 of 10 points will do, but with 8 points all must.
    if (static_cast<double>(counted) < 0.9 * static_cast<double>(stretch.size())) continue;
    // The same line drawn twice must not count as two candidates, or the check for exactly one
    // would turn it down.
    const bool duplicate = std::any_of(taken.begin(), taken.end(), [&](const CenterlineGuess& t) {
      return std::hypot(t.a.x - A.x, t.a.y - A.y) <= 2 && std::hypot(t.b.x - B.x, t.b.y - B.y) <= 2;
    });
    if (!duplicate) taken.push_back({A, B});
  }
  if (taken.size() != 1) return std::nullopt;
  return taken.front();
}

// Runs all the finders on one page. The dimensions are found once and used for both the count and
// the scale, so the count stands even when no scale is agreed.
PrintFacts readPrintFacts(int page, const std::vector<TextItem>& text, const std::vector<PrintLine>& lines) {
  PrintFacts f;
  f.page = page;
  const auto dims = findDimensions(text, lines);
  f.dims = static_cast<int>(dims.size());
  f.texts = static_cast<int>(text.size());
  f.scale = agreeScale(dims);
  f.unitsHint = guessPrintUnits(text);
  f.callouts = findCallouts(text);
  f.material = detectMaterial(text);
  f.centerline = findCenterline(lines);
  return f;
}

}  // namespace quorrel::print
