/*
 * Reads the JSON of a quote file into a normalised record and writes part tabs back as text.
 * Reading runs from readQuoteText into parseRecord, which calls itself once for each package
 * element, and partsFromProjectFile then makes tabs of the result with fresh ids and shared quote
 * keys. Writing runs through recordJson and recordText for each part, and writeProjectFile splices
 * the later parts into the first one's text. Bounds come from kQuoteBounds for both directions.
 * Top-level keys the reader does not know travel in the project's `extra` and are written back
 * after the known ones.
 */
#include "app/model/quote_file.h"

#include <array>
#include <cctype>
#include <climits>
#include <set>
#include <utility>

#include "app/base/file_names.h"
#include "app/base/numbers.h"
#include "app/base/text.h"
#include "app/model/layer_palette.h"
#include "app/model/names.h"
#include "app/model/record_json.h"
#include "app/tooling/catalog.h"
#include "app/tooling/materials.h"

namespace quorrel::model {

namespace {

constexpr std::string_view kJpegDataUrlPrefix = "data:image/jpeg;base64,";

// Keys of the file record that are not the project's own.
constexpr std::array<std::string_view, 5> kFileKeys = {"app", "version", "pdfData", "picture", "package"};
// Keys the project reader always takes in (material only when readable).
constexpr std::array<std::string_view, 9> kProjectKeys = {
    "units", "materialId", "pdfName", "calibrations", "views", "setups", "sketch", "stockThickness", "quote"};

template <std::size_t N>
bool isOneOf(std::string_view key, const std::array<std::string_view, N>& keys) {
  for (std::string_view k : keys) {
    if (k == key) return true;
  }
  return false;
}

// A page number key: decimal digits without a leading zero, within int.
std::optional<int> pageKey(const std::string& key) {
  // Nine digits at most keep the largest page, 999999999, within a 32-bit int, so the sum below
  // cannot overflow. A lone "0" passes but "07" does not, so two different keys cannot mean one
  // page.
  if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
  int page = 0;
  for (char c : key) {
    // The cast matters: std::isdigit is undefined for a negative char, which a UTF-8 byte can be.
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    page = page * 10 + (c - '0');
  }
  return page;
}

records::Blob decodeBlob(std::string_view base64) {
  auto bytes = base::decodeBase64(base64);
  // Base64 that decodes to no bytes gives null like base64 that does not decode, so a blob from
  // here is either null or holds something.
  if (!bytes || bytes->empty()) return nullptr;
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
}

int pixelSize(const Json& obj, const char* key) {
  const auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return 0;
  const double v = it->get<double>();
  // Written this way round so that NaN also gives 0, along with zero and negative sizes.
  if (!(v > 0)) return 0;
  // Clamped before the cast, because converting a double beyond the range of int is undefined. A
  // fraction is cut off: 640.9 gives 640.
  return v >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(v);
}

std::optional<records::PrintImage> pictureFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  const auto url = j.find("dataUrl");
  if (url == j.end() || !url->is_string()) return std::nullopt;
  const std::string_view text = url->get_ref<const std::string&>();
  // The shop copy carries the picture as JPEG; anything else cannot be shown.
  if (text.substr(0, kJpegDataUrlPrefix.size()) != kJpegDataUrlPrefix) return std::nullopt;
  records::Blob jpeg = decodeBlob(text.substr(kJpegDataUrlPrefix.size()));
  if (!jpeg) return std::nullopt;
  return records::PrintImage{std::move(jpeg), pixelSize(j, "width"), pixelSize(j, "height")};
}

Json pictureToJson(const records::PrintImage& picture) {
  Json j = Json::object();
  std::string url(kJpegDataUrlPrefix);
  // Without bytes the URL is the bare prefix, which pictureFromJson refuses on reading, so such a
  // picture comes back as none.
  if (picture.jpeg) url += base::encodeBase64(*picture.jpeg);
  j["dataUrl"] = std::move(url);
  j["width"] = picture.width;
  j["height"] = picture.height;
  return j;
}

// Every list of points of the project: stock shapes, traces, lathe outlines.
template <class F>
void forEachPointList(const records::Project& p, F&& f) {
  if (p.sketch) {
    for (const auto& s : *p.sketch) f(s->pts);
  }
  // Setups must not be null here, unlike the sketch above; partOverBound tests for that before it
  // calls.
  for (const auto& setup : *p.setups) {
    for (const auto& layer : *setup->layers) {
      if (layer->features) {
        for (const auto& ft : *layer->features) {
          f(ft->points);
          if (ft->traced) f(*ft->traced);
          if (ft->shape) f(ft->shape->pts);
        }
      }
      if (const auto& op = layer->lathe) {
        // The loop goes over pointers to the three references to avoid copying them: `*list` is
        // the reference, tested for a missing outline, and `**list` is its points.
        for (const auto* list : {&op->stockOutline, &op->coreOutline, &op->profile}) {
          if (*list) f(**list);
        }
      }
    }
  }
}

}  // namespace

namespace {

constexpr std::size_t kMaxListItems = 10000;

// The Items row must stay last, as quoteBound falls back on the last row. The texts are pieces of
// sentences: `items` and `holder` go into the messages for opening and for saving, `within` only
// into the one for saving.
constexpr QuoteBound kQuoteBounds[] = {
    {QuoteList::Parts, kMaxListItems, "parts", "a quote", ""},
    {QuoteList::Setups, kMaxListItems, "setups", "a part of a quote", ""},
    {QuoteList::Layers, kMaxListItems, "layers", "a setup", "a setup of"},
    {QuoteList::Features, kMaxListItems, "traced features", "a layer", "a layer of"},
    {QuoteList::StockShapes, kMaxListItems, "stock shapes", "a part of a quote", ""},
    {QuoteList::DetailViews, kMaxListItems, "detail views", "a part of a quote", ""},
    {QuoteList::LotSizes, kMaxListItems, "lot sizes", "a part of a quote", ""},
    {QuoteList::PageScales, kMaxPartCalibrations, "page scales", "a part of a quote", ""},
    {QuoteList::Holes, kMaxPartHoles, "holes", "a part of a quote", ""},
    {QuoteList::OutlinePoints, kMaxOutlinePoints, "points", "an outline", "an outline of"},
    {QuoteList::Items, kMaxListItems, "items", "a list", "a list of"},
};

// The list a file's array of this key holds; `kind` is the kind of the
// record it is in (a feature's points are holes or a trace).
QuoteList listOfKey(std::string_view key, std::string_view kind) {
  static constexpr std::pair<std::string_view, QuoteList> kKeys[] = {
      {"package", QuoteList::Parts},
      {"setups", QuoteList::Setups},
      {"layers", QuoteList::Layers},
      {"features", QuoteList::Features},
      {"sketch", QuoteList::StockShapes},
      {"views", QuoteList::DetailViews},
      {"lots", QuoteList::LotSizes},
      {"pts", QuoteList::OutlinePoints},
      {"traced", QuoteList::OutlinePoints},
      {"stockOutline", QuoteList::OutlinePoints},
      {"coreOutline", QuoteList::OutlinePoints},
      {"profile", QuoteList::OutlinePoints},
  };
  if (key == "points") return kind == "holes" ? QuoteList::Holes : QuoteList::OutlinePoints;
  for (const auto& [k, list] : kKeys) {
    if (k == key) return list;
  }
  return QuoteList::Items;
}

std::string countText(std::size_t n) { return base::groupThousands(std::to_string(n)); }

}  // namespace

const QuoteBound& quoteBound(QuoteList list) {
  for (const QuoteBound& b : kQuoteBounds) {
    if (b.list == list) return b;
  }
  return kQuoteBounds[std::size(kQuoteBounds) - 1];
}

std::optional<QuoteOverBound> partOverBound(const records::Project& p) {
  std::optional<QuoteOverBound> over;
  auto check = [&](QuoteList list, std::size_t count) {
    // Only the first list found past its bound is kept, so the order of the checks below decides
    // which one the user is told of. A count equal to the bound passes. The part stays -1 for the
    // caller to fill in, as a project does not know its place in the quote.
    if (!over && count > quoteBound(list).most) over = QuoteOverBound{list, count, -1};
  };
  const std::size_t setups = p.setups ? p.setups->size() : 0;
  check(QuoteList::Setups, setups);
  check(QuoteList::StockShapes, p.sketch ? p.sketch->size() : 0);
  check(QuoteList::DetailViews, p.views ? p.views->size() : 0);
  check(QuoteList::PageScales, p.calibrations ? p.calibrations->size() : 0);
  check(QuoteList::LotSizes, p.quote ? p.quote->lots.size() : 0);
  std::size_t holes = 0;
  if (p.setups) {
    for (const auto& setup : *p.setups) {
      check(QuoteList::Layers, setup->layers->size());
      for (const auto& layer : *setup->layers) {
        // A layer may lack a features list, but the setup, its layers list and the layer itself
        // must be present.
        if (!layer->features) continue;
        check(QuoteList::Features, layer->features->size());
        for (const auto& ft : *layer->features) {
          if (ft->kind == records::FeatureKind::Holes) holes += ft->points.size();
        }
      }
    }
  }
  // Holes are summed over the part: three layers of 2000 each make 6000 and pass the bound of 5000
  // though no layer does alone. Hole positions also go through the outline check below, so this
  // one has to come first for a huge pattern to be reported as holes.
  check(QuoteList::Holes, holes);
  if (p.setups) {
    forEachPointList(
        p, [&](const std::vector<records::Point>& pts) { check(QuoteList::OutlinePoints, pts.size()); });
  }
  return over;
}

std::optional<QuoteOverBound> quoteOverBound(const std::vector<records::Part>& parts) {
  // The number of parts belongs to the quote and not to one of them, hence part -1. A caller that
  // saves has to ask this function first, as writeProjectFile does not check the bounds itself.
  if (parts.size() > quoteBound(QuoteList::Parts).most)
    return QuoteOverBound{QuoteList::Parts, parts.size(), -1};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i].project) continue;
    if (auto over = partOverBound(*parts[i].project)) {
      over->part = static_cast<int>(i);
      return over;
    }
  }
  return std::nullopt;
}

namespace {

// `over` is set when the record, or a part in its package, holds more than
// a quote may; nothing is given then.
std::optional<ProjectRecord> parseRecord(const Json& value, std::string_view defaultMaterialId, bool isMain,
                                         std::optional<QuoteOverBound>& over) {
  // Nothing is returned for two different reasons, told apart by `over`: unset, the value is not a
  // quote record; set, it is one that holds too much. The package loop below drops the element in
  // the first case and refuses the whole file in the second.
  if (!value.is_object()) return std::nullopt;
  const auto app = value.find("app");
  if (app == value.end() || !app->is_string() || !isQuoteAppTag(app->get_ref<const std::string&>())) {
    return std::nullopt;
  }
  const auto setupsIt = value.find("setups");
  if (setupsIt == value.end() || !setupsIt->is_array() || setupsIt->empty()) return std::nullopt;
  records::SetupList setups;
  setups.reserve(setupsIt->size());
  // Counts through all setups, and layers with a colour of their own count too. After a first
  // setup of two layers, an uncoloured first layer in the second setup takes palette place 2.
  std::size_t layerIndex = 0;
  for (const Json& e : *setupsIt) {
    auto s = setupFromJson(e);
    // One unreadable setup refuses the whole record, whereas unreadable calibrations, views and
    // stock shapes further down are merely left out.
    if (!s) return std::nullopt;
    s->machine = tooling::withMachineDefaults(std::move(s->machine));
    // A layer without a colour of its own takes the one the palette gives
    // its place, as a new layer there would.
    records::LayerList layers = *s->layers;
    for (auto& layer : layers) {
      if (layer->color.empty()) {
        records::Layer coloured = *layer;
        coloured.color = paletteColor(layerIndex);
        layer = records::makeRef(std::move(coloured));
      }
      ++layerIndex;
    }
    s->layers = records::makeRef(std::move(layers));
    setups.push_back(records::makeRef(std::move(*s)));
  }

  records::Project p;
  p.setups = records::makeRef(std::move(setups));
  // Only the exact text "mm" sets millimetres; another value or a missing key leaves the units a
  // new project starts with.
  if (const auto it = value.find("units"); it != value.end() && it->is_string() && *it == "mm")
    p.units = records::Units::Mm;
  if (const auto it = value.find("materialId"); it != value.end() && it->is_string()) {
    p.materialId = base::cutText(it->get_ref<const std::string&>(), kMaxIdChars);
  } else {
    // Missing, null or not a text: the working table's first row.
    p.materialId = std::string(defaultMaterialId);
  }
  if (const auto it = value.find("pdfName"); it != value.end() && it->is_string())
    p.pdfName = base::cutText(it->get_ref<const std::string&>(), kMaxNameChars);
  if (const auto it = value.find("calibrations"); it != value.end() && it->is_object()) {
    // Counts the raw entries before reading them, so those that would be dropped count as well:
    // 1001 keys refuse the record even when one of them is not a page number.
    if (it->size() > quoteBound(QuoteList::PageScales).most) {
      over = QuoteOverBound{QuoteList::PageScales, it->size(), -1};
      return std::nullopt;
    }
    records::CalibrationMap map;
    for (const auto& [key, cal] : it->items()) {
      const auto page = pageKey(key);
      auto c = calibrationFromJson(cal);
      if (page && c) map.insert_or_assign(*page, std::move(*c));
    }
    // When no entry was readable the field stays as in a new project, so a missing, an empty and a
    // wholly unreadable object give the same result. Views and sketch follow the same rule.
    if (!map.empty()) p.calibrations = records::makeRef(std::move(map));
  }
  if (const auto it = value.find("views"); it != value.end() && it->is_array()) {
    records::ViewList views;
    for (const Json& e : *it) {
      if (auto v = detailViewFromJson(e)) views.push_back(std::move(*v));
    }
    if (!views.empty()) p.views = records::makeRef(std::move(views));
  }
  if (const auto it = value.find("sketch"); it != value.end() && it->is_array()) {
    records::SketchList sketch;
    for (const Json& e : *it) {
      if (auto s = sketchShapeFromJson(e)) sketch.push_back(records::makeRef(std::move(*s)));
    }
    if (!sketch.empty()) p.sketch = records::makeRef(std::move(sketch));
  }
  if (const auto it = value.find("stockThickness"); it != value.end() && it->is_number()) {
    p.stockThickness = kLength.hold(it->get<double>());
  }
  if (const auto it = value.find("quote"); it != value.end()) {
    p.quote = records::makeRef(quoteSettingsFromJson(*it));
  }
  // A material that cannot be read is not lost: the loop below puts its raw value in `extra`, and
  // recordJson writes it back as long as the project has no material of its own.
  bool materialRead = false;
  if (const auto it = value.find("material"); it != value.end()) {
    p.material = materialFromJson(*it);
    materialRead = p.material.has_value();
  }
  // Keeps the keys not taken in above, so that opening and saving does not lose them. A known key
  // with a value of the wrong type is not kept: `"units": 5` is skipped here and written as the
  // units in use.
  for (const auto& [key, v] : value.items()) {
    if (isOneOf(key, kFileKeys) || isOneOf(key, kProjectKeys) || (key == "material" && materialRead))
      continue;
    if (p.extra.is_null()) p.extra = records::Extras::object();
    // Appends straight to the underlying list; setting by key would search the keys stored so far
    // each time.
    p.extra.get_ref<records::Extras::object_t&>().emplace_back(key, v);
  }

  // Counts what was read, so views and shapes dropped above are left out of it. Part 0 is the main
  // record; for a package element the calling loop replaces it with the element's own number.
  if ((over = partOverBound(p))) {
    over->part = 0;
    return std::nullopt;
  }

  ProjectRecord rec;
  rec.project = records::makeRef(std::move(p));
  if (const auto it = value.find("pdfData"); it != value.end() && it->is_string()) {
    rec.bytes = decodeBlob(it->get_ref<const std::string&>());
  }
  if (const auto it = value.find("picture"); it != value.end()) rec.picture = pictureFromJson(*it);
  // Package elements are parsed with isMain false, so the recursion ends one level down. Their own
  // `package` is not kept in `extra` either, as it is among kFileKeys.
  if (isMain) {
    if (const auto it = value.find("package"); it != value.end() && it->is_array()) {
      // The main record is a part too, hence the one added: 9999 elements make 10000 parts and
      // pass, 10000 make 10001 and do not. readQuoteText gives the text parser the same limit, one
      // below the bound.
      if (it->size() + 1 > quoteBound(QuoteList::Parts).most) {
        over = QuoteOverBound{QuoteList::Parts, it->size() + 1, -1};
        return std::nullopt;
      }
      int part = 0;
      for (const Json& e : *it) {
        // Raised before the element is read, so the first one is part 1 after the main record's 0,
        // and elements that are dropped still count. The number is the place in the file, not in
        // rec.package.
        ++part;
        // A part beyond the bounds refuses the whole quote: dropping it
        // would lose it without a word.
        if (auto record = parseRecord(e, defaultMaterialId, false, over))
          rec.package.push_back(std::move(*record));
        if (over) {
          over->part = part;
          return std::nullopt;
        }
      }
    }
  }
  return rec;
}

// The project's record with "pdfData" as its first key, so the print's
// base64 can be put in place without a second copy of the JSON.
Json recordJson(const records::Project& p, const records::PrintImage* picture) {
  Json j = Json::object();
  // Stays null even when the part has a print. recordText counts on this being the first key and
  // on `Json` keeping the order of insertion.
  j["pdfData"] = nullptr;
  j["app"] = std::string(kQuoteAppTag);
  j["version"] = 1;
  j["units"] = std::string(records::unitsName(p.units));
  j["materialId"] = p.materialId;
  j["pdfName"] = p.pdfName ? Json(*p.pdfName) : Json(nullptr);
  Json cals = Json::object();
  if (p.calibrations) {
    for (const auto& [page, c] : *p.calibrations) cals[std::to_string(page)] = calibrationToJson(c);
  }
  j["calibrations"] = std::move(cals);
  Json views = Json::array();
  if (p.views) {
    for (const auto& v : *p.views) views.push_back(detailViewToJson(v));
  }
  j["views"] = std::move(views);
  Json setups = Json::array();
  if (p.setups) {
    for (const auto& s : *p.setups) {
      if (s) setups.push_back(setupToJson(*s));
    }
  }
  j["setups"] = std::move(setups);
  Json sketch = Json::array();
  if (p.sketch) {
    for (const auto& s : *p.sketch) {
      if (s) sketch.push_back(sketchShapeToJson(*s));
    }
  }
  j["sketch"] = std::move(sketch);
  j["stockThickness"] = jsonNumber(p.stockThickness);
  // A project without a quote is written with the default settings, so it has a quote when it is
  // opened again.
  j["quote"] = quoteSettingsToJson(p.quote ? *p.quote : records::defaultQuoteSettings());
  if (p.material) j["material"] = materialToJson(*p.material);
  j["picture"] = picture ? pictureToJson(*picture) : Json(nullptr);
  if (p.extra.is_object()) {
    for (const auto& [key, v] : p.extra.items()) {
      // Keys written above win over `extra`. File keys are barred as well, so `extra` can never
      // bring in a second `package` beside the one writeProjectFile adds.
      if (isOneOf(key, kFileKeys) || j.contains(key)) continue;
      j[key] = v;
    }
  }
  return j;
}

std::string recordText(const records::Project& p, const records::Blob& bytes,
                       const records::PrintImage* picture) {
  std::string text = dumpCompact(recordJson(p, picture));
  if (bytes && !bytes->empty()) {
    // This must match the start of the compact text character for character, since only its length
    // is used to cut the text after the null. A space in the output or another first key would
    // garble the file.
    static constexpr std::string_view kHead = "{\"pdfData\":null";
    std::string out;
    // Base64 takes four characters for every three bytes begun: 10 bytes give 12 / 3 * 4 = 16.
    // With the size known, the print is added without the text growing step by step.
    const std::size_t encoded = (bytes->size() + 2) / 3 * 4;
    out.reserve(text.size() + encoded + 4);
    out += "{\"pdfData\":\"";
    // The base64 alphabet has no character that JSON escapes, so the text can go between the
    // quotes as it is.
    out += base::encodeBase64(*bytes);
    out += '"';
    out.append(text, kHead.size(), std::string::npos);
    return out;
  }
  return text;
}

void eraseKey(records::Extras& extra, std::string_view key) {
  if (extra.is_object()) extra.erase(std::string(key));
}

}  // namespace

bool isQuoteAppTag(std::string_view tag) { return tag == kQuoteAppTag || tag == kFormerQuoteAppTag; }

std::optional<ProjectRecord> parseProjectFile(const Json& value, std::string_view defaultMaterialId) {
  // The reason for a refusal is dropped here; a caller that must tell a quote too large from a
  // file of another kind uses readQuoteText.
  std::optional<QuoteOverBound> over;
  return parseRecord(value, defaultMaterialId, true, over);
}

QuoteRead readQuoteText(std::string_view text, std::string_view defaultMaterialId) {
  QuoteRead out;
  // The file reader refuses a longer file before it reads it.
  if (text.size() > kMaxQuoteFileBytes) return out;
  // A list longer than the longest a quote holds stops the reading at once.
  static const JsonListLimits limits{kMaxListItems, {{"package", quoteBound(QuoteList::Parts).most - 1}}};
  JsonOverLimit stopped;
  // This pass stops only at the general limit on list length and the one for `package`. Smaller
  // bounds, such as 5000 holes in a part, are checked by parseRecord once the values are there.
  const auto j = parseJsonText(text, limits, stopped);
  if (stopped.over) {
    // The parser stopped inside the list, so neither its length nor its part is known.
    // tooLargeQuoteMessage needs only the kind of list.
    out.over = QuoteOverBound{listOfKey(stopped.key, stopped.kind), 0, -1};
    return out;
  }
  // With both members unset the text counts as no quote file at all, just as when parseRecord
  // refuses the shape of a record.
  if (!j) return out;
  out.record = parseRecord(*j, defaultMaterialId, true, out.over);
  return out;
}

std::optional<ProjectRecord> readProjectFile(std::string_view text, std::string_view defaultMaterialId) {
  return readQuoteText(text, defaultMaterialId).record;
}

std::string tooLargeQuoteMessage(std::string_view fileName, const QuoteOverBound& over) {
  const QuoteBound& b = quoteBound(over.list);
  return "\"" + std::string(fileName) + "\" was not opened: " + std::string(b.holder) + " holds at most " +
         countText(b.most) + " " + std::string(b.items) + ".";
}

std::string tooLargeToSaveMessage(std::string_view partTitle, const QuoteOverBound& over) {
  const QuoteBound& b = quoteBound(over.list);
  // There are three openings: the quote itself for too many parts, "Part 2 holds" for a list
  // directly in a part, and "Part 2 has a setup of" for one deeper down, where the bound is that
  // of the setup and not of the part.
  const std::string holds = over.list == QuoteList::Parts ? std::string("this quote holds ")
                            : b.within.empty()
                                ? std::string(partTitle) + " holds "
                                : std::string(partTitle) + " has " + std::string(b.within) + " ";
  return "The quote could not be saved, as it would not open again: " + holds + countText(over.count) + " " +
         std::string(b.items) + ", and " + std::string(b.holder) + " holds at most " + countText(b.most) +
         ".";
}

std::string tooLargeFileToSaveMessage() {
  // Shifting by 20 turns bytes back into megabytes: 512 << 20 gives 512.
  return "The quote could not be saved, as it would not open again: a quote file can be at most " +
         std::to_string(kMaxQuoteFileBytes >> 20) + " MB.";
}

Json projectToJson(const records::Project& project) {
  Json j = recordJson(project, nullptr);
  // recordJson puts both keys in as null, so they have to be taken out. The app tag and the
  // version stay.
  j.erase("pdfData");
  j.erase("picture");
  return j;
}

std::optional<SharedQuoteFields> sharedQuoteFields(const records::QuoteSettings* quote) {
  // Nothing is given only for a missing quote. A quote with all six fields blank still gives a
  // value, and those blanks are then laid over the other parts.
  if (!quote) return std::nullopt;
  SharedQuoteFields s;
  s.customer = quote->customer;
  s.quoteNo = quote->quoteNo;
  s.leadTime = quote->leadTime;
  s.shipping = quote->shipping;
  s.shopDollars = quote->shopDollars;
  s.reviewedSig = quote->reviewedSig;
  if (quote->extra.is_object()) {
    // A further shared field needs a member in SharedQuoteFields, a copy here and in
    // withSharedQuoteFields, and its key in the lists of both functions.
    for (const char* key : {"customer", "quoteNo", "leadTime", "shipping", "shopDollars", "reviewedSig"}) {
      const auto it = quote->extra.find(key);
      if (it == quote->extra.end()) continue;
      if (s.raw.is_null()) s.raw = records::Extras::object();
      s.raw[key] = *it;
    }
  }
  return s;
}

records::QuoteSettings withSharedQuoteFields(records::QuoteSettings quote,
                                             const std::optional<SharedQuoteFields>& shared) {
  if (!shared) return quote;
  quote.customer = shared->customer;
  quote.quoteNo = shared->quoteNo;
  quote.leadTime = shared->leadTime;
  quote.shipping = shared->shipping;
  quote.shopDollars = shared->shopDollars;
  quote.reviewedSig = shared->reviewedSig;
  // The part's own unreadable values go before the shared ones are laid in. Otherwise a part's raw
  // leadTime would remain beside a shared one that was read properly or is missing.
  for (const char* key : {"customer", "quoteNo", "leadTime", "shipping", "shopDollars", "reviewedSig"}) {
    eraseKey(quote.extra, key);
  }
  if (shared->raw.is_object()) {
    if (!quote.extra.is_object()) quote.extra = records::Extras::object();
    for (const auto& [key, v] : shared->raw.items()) quote.extra[key] = v;
  }
  // Goes back to null so that erasing the last key leaves no empty object behind.
  if (quote.extra.is_object() && quote.extra.empty()) quote.extra = nullptr;
  return quote;
}

void adoptProjectMaterial(const records::Project& project, tooling::MaterialTable& table) {
  if (project.material) table.adopt(*project.material);
}

namespace {

// A null list is taken as empty, but its elements must not be null, as each is dereferenced.
template <class T, class F>
void forEachRef(const records::Ref<std::vector<records::Ref<T>>>& list, F&& f) {
  if (list) {
    for (const auto& r : *list) f(*r);
  }
}

}  // namespace

void keepIdsApart(records::Project& p, IdSource& ids) {
  // Works in two passes: all ids are noted before the first fresh one is asked for, so ids further
  // on are already known by then. The sets span the whole part, so layers in different setups are
  // kept apart too, but they are local to this call: two parts may still share ids.
  IdsOfKind setupIds(ids, "setup"), layerIds(ids, "layer"), featureIds(ids, "f"), shapeIds(ids, "s"),
      viewIds(ids, "view");
  forEachRef(p.setups, [&](const records::Setup& s) {
    setupIds.note(s.id);
    forEachRef(s.layers, [&](const records::Layer& l) {
      layerIds.note(l.id);
      forEachRef(l.features, [&](const records::Feature& f) { featureIds.note(f.id); });
    });
  });
  forEachRef(p.sketch, [&](const records::SketchShape& s) { shapeIds.note(s.id); });
  if (p.views) {
    for (const auto& v : *p.views) viewIds.note(v.id);
  }

  // Records are copied only where an id changes.
  records::SetupList setups = p.setups ? *p.setups : records::SetupList{};
  bool setupsChanged = false;
  for (auto& setup : setups) {
    records::Setup s = *setup;
    bool changed = false;
    // The comma puts both assignments under the `if`; the flag must be set along with the id, or
    // the changed copy is thrown away.
    if (auto id = setupIds.fresh(s.id)) s.id = std::move(*id), changed = true;
    records::LayerList layers = s.layers ? *s.layers : records::LayerList{};
    bool layersChanged = false;
    for (auto& layer : layers) {
      records::Layer l = *layer;
      bool layerChanged = false;
      if (auto id = layerIds.fresh(l.id)) l.id = std::move(*id), layerChanged = true;
      // A missing list is walked as an empty one; nothing changes in it, so it stays missing.
      records::FeatureList features = l.features ? *l.features : records::FeatureList{};
      bool featuresChanged = false;
      for (auto& feature : features) {
        if (auto id = featureIds.fresh(feature->id)) {
          records::Feature f = *feature;
          f.id = std::move(*id);
          feature = records::makeRef(std::move(f));
          featuresChanged = true;
        }
      }
      // A change climbs level by level: one new feature id makes a new feature, features list,
      // layer, layers list, setup and setups list. Branches without a change keep their old
      // references.
      if (featuresChanged) l.features = records::makeRef(std::move(features)), layerChanged = true;
      if (layerChanged) layer = records::makeRef(std::move(l)), layersChanged = true;
    }
    if (layersChanged) s.layers = records::makeRef(std::move(layers)), changed = true;
    if (changed) setup = records::makeRef(std::move(s)), setupsChanged = true;
  }
  if (setupsChanged) p.setups = records::makeRef(std::move(setups));

  records::SketchList sketch = p.sketch ? *p.sketch : records::SketchList{};
  bool sketchChanged = false;
  for (auto& shape : sketch) {
    if (auto id = shapeIds.fresh(shape->id)) {
      records::SketchShape s = *shape;
      s.id = std::move(*id);
      shape = records::makeRef(std::move(s));
      sketchChanged = true;
    }
  }
  if (sketchChanged) p.sketch = records::makeRef(std::move(sketch));

  records::ViewList views = p.views ? *p.views : records::ViewList{};
  bool viewsChanged = false;
  for (auto& v : views) {
    // Views are held by value, so the id is changed directly in the copied list.
    if (auto id = viewIds.fresh(v.id)) v.id = std::move(*id), viewsChanged = true;
  }
  if (viewsChanged) p.views = records::makeRef(std::move(views));
}

std::vector<records::Part> partsFromProjectFile(const ProjectRecord& file, IdSource& ids) {
  const records::Project& main = file.project ? *file.project : *records::emptyRef<records::Project>();
  // If the main record has no quote, nothing is shared and each part keeps its own values.
  // Otherwise they go over every part, the main one included, where they change nothing.
  const auto shared = sharedQuoteFields(main.quote.get());
  std::vector<records::Part> parts;
  parts.reserve(1 + file.package.size());
  auto add = [&](const ProjectRecord& rec) {
    records::Project p = rec.project ? *rec.project : records::Project{};
    p.units = main.units;
    // Has to run while the project is still a local copy, before makeRef wraps it below.
    keepIdsApart(p, ids);
    p.quote =
        records::makeRef(withSharedQuoteFields(p.quote ? *p.quote : records::defaultQuoteSettings(), shared));
    records::Part part;
    part.id = newPartId(ids);
    part.project = records::makeRef(std::move(p));
    part.bytes = rec.bytes;
    part.page = 1;
    part.picture = rec.picture;
    parts.push_back(std::move(part));
  };
  // The main record goes first, because writeProjectFile makes the first tab the main record
  // again.
  add(file);
  for (const ProjectRecord& rec : file.package) add(rec);
  return parts;
}

std::string writeProjectFile(const std::vector<records::Part>& parts) {
  if (parts.empty()) return {};
  const bool several = parts.size() > 1;
  auto text = [&](const records::Part& part) {
    const records::Project& p = part.project ? *part.project : *records::emptyRef<records::Project>();
    const records::PrintImage* picture = several && part.picture ? &*part.picture : nullptr;
    return recordText(p, part.bytes, picture);
  };
  std::string out = text(parts.front());
  if (!several) return out;
  out.pop_back();  // the main record's closing brace
  // The comma is right without a test, as recordText never gives an empty object. The result has
  // the form {main record,"package":[{part 2},{part 3}]}, built as text so that no JSON tree has
  // to hold all the prints.
  out += ",\"package\":[";
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (i > 1) out += ',';
    out += text(parts[i]);
  }
  out += "]}";
  return out;
}

std::string partTitle(const records::Project& project, int index) {
  if (project.quote && project.quote->partNo) {
    std::string partNo = trimText(*project.quote->partNo);
    // A part number of blanks only is empty once trimmed and falls through to the print name.
    if (!partNo.empty()) return partNo;
  }
  if (project.pdfName) {
    std::string name = base::stripPrintExtension(*project.pdfName);
    if (!name.empty()) return name;
  }
  // Widened before adding so that the largest int does not overflow; index 0 gives "Part 1".
  return "Part " + std::to_string(static_cast<long long>(index) + 1);
}

std::string newPartId(IdSource& ids) { return ids.makeId("part"); }

}  // namespace quorrel::model
