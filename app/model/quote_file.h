#pragma once
// The quote file (.qplan): compact UTF-8 JSON holding the first part's
// project record with the further parts in `package` and each print as
// base64. Reading normalises a record or refuses the whole file; writing
// turns the part tabs back into that record.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/ids.h"
#include "app/model/json_io.h"
#include "app/records/records.h"

namespace quorrel::tooling {
class MaterialTable;
}

namespace quorrel::model {

inline constexpr std::string_view kQuoteAppTag = "Quorrel";
inline constexpr std::string_view kFormerQuoteAppTag = "Tirvane";
// Shown after the file's name in double quotes when a file is refused.
inline constexpr std::string_view kNotQuoteFileMessage = " is not a Quorrel quote file.";
// A quote file carries each part's print, so it may run to hundreds of
// megabytes; one beyond this is refused before it is read.
inline constexpr std::size_t kMaxQuoteFileBytes = std::size_t{512} << 20;
// The lists of a quote and the most each may hold, so that the largest
// quote opened still pans and zooms within a frame. The reader refuses a file
// beyond any of them and the save check writes none, both from this one
// table: what is saved opens again.
enum class QuoteList {
  Parts,          // of the quote
  Setups,         // of a part
  Layers,         // of a setup
  Features,       // traced features of a layer
  StockShapes,    // of a part
  DetailViews,    // of a part
  LotSizes,       // of a part's quote
  PageScales,     // of a part
  Holes,          // of a part, over all its layers
  OutlinePoints,  // of one outline: a stock shape, a trace, a lathe outline or profile
  Items,          // of any other list the file holds
};
struct QuoteBound {
  QuoteList list;
  std::size_t most;
  std::string_view items;   // "stock shapes"
  std::string_view holder;  // what holds the list: "a part of a quote"
  std::string_view within;  // how a part holds it: "" for a part's own, "a setup of"
};
const QuoteBound& quoteBound(QuoteList list);
inline constexpr std::size_t kMaxOutlinePoints = 10000;
inline constexpr std::size_t kMaxPartHoles = 5000;
inline constexpr std::size_t kMaxPartCalibrations = 1000;

// A list past its bound: how many it holds (0 when the reading stopped at
// the bound), and the part, from 0, that holds it (-1 for the quote's parts).
struct QuoteOverBound {
  QuoteList list = QuoteList::Items;
  std::size_t count = 0;
  int part = -1;
  friend bool operator==(const QuoteOverBound&, const QuoteOverBound&) = default;
};

// "Quorrel" and the former name "Tirvane".
bool isQuoteAppTag(std::string_view tag);

// One record of a quote file, normalised.
struct ProjectRecord {
  records::Ref<records::Project> project = records::emptyRef<records::Project>();
  // The decoded print; null when the record has none or its base64 does not
  // decode (the user is then asked for the print).
  records::Blob bytes;
  std::optional<records::PrintImage> picture;
  // The further parts; only on the file's main record.
  std::vector<ProjectRecord> package;
};

// The normalised record, or nothing when the value is not a quote file: not
// an object, an app tag other than "Quorrel" or "Tirvane", or setups that
// are not a non-empty array of objects each with a machine object and a
// non-empty array of layer objects. A missing material id takes
// `defaultMaterialId` (the working table's first row). Package elements that
// are refused are dropped, but one beyond the limits refuses the whole file;
// a package inside a package is ignored.
std::optional<ProjectRecord> parseProjectFile(const Json& value, std::string_view defaultMaterialId);
// The first list of a part past its bound, or nothing.
std::optional<QuoteOverBound> partOverBound(const records::Project& project);
// The first list of the quote's parts past its bound, or nothing: a quote
// whose parts do not keep to the bounds is neither read nor written.
std::optional<QuoteOverBound> quoteOverBound(const std::vector<records::Part>& parts);

// A quote file's text read, or why it was not.
struct QuoteRead {
  std::optional<ProjectRecord> record;
  std::optional<QuoteOverBound> over;  // it holds more than a list may
};
// Parses the text first; text that is not JSON is not a quote file.
QuoteRead readQuoteText(std::string_view text, std::string_view defaultMaterialId);
std::optional<ProjectRecord> readProjectFile(std::string_view text, std::string_view defaultMaterialId);
// The file name in double quotes and the list that kept the quote from opening.
std::string tooLargeQuoteMessage(std::string_view fileName, const QuoteOverBound& over);
// Why a quote is not saved: the part (by its tab's title) and its list past
// the bound.
std::string tooLargeToSaveMessage(std::string_view partTitle, const QuoteOverBound& over);
// Why a quote whose file would pass kMaxQuoteFileBytes is not saved.
std::string tooLargeFileToSaveMessage();

// The stored form of a project without its print, picture and package.
Json projectToJson(const records::Project& project);

// The quote keys every part of a quote shares: customer, quoteNo, leadTime,
// shipping, shopDollars and reviewedSig. A missing value is shared as missing.
struct SharedQuoteFields {
  std::optional<std::string> customer;
  std::optional<std::string> quoteNo;
  std::optional<std::string> leadTime;
  std::optional<std::string> shipping;
  std::optional<bool> shopDollars;
  std::optional<std::string> reviewedSig;
  records::Extras raw;  // stored values of these keys that could not be read
  friend bool operator==(const SharedQuoteFields&, const SharedQuoteFields&) = default;
};

// The shared keys of a quote; nothing for no quote.
std::optional<SharedQuoteFields> sharedQuoteFields(const records::QuoteSettings* quote);
// The quote with the shared keys laid over it; nothing changes for nothing.
records::QuoteSettings withSharedQuoteFields(records::QuoteSettings quote,
                                             const std::optional<SharedQuoteFields>& shared);

// Puts the project's own material row into the working table (in place of
// the row with its id, else at the end) when it has one.
void adoptProjectMaterial(const records::Project& project, tooling::MaterialTable& table);

// Gives a fresh id to every setup, layer, feature, stock shape and detail
// view whose id an earlier one of its kind in the part already has: the
// store selects and edits them by id. Every record is kept.
void keepIdsApart(records::Project& project, IdSource& ids);

// The part tabs of an opened file: the main record then the package, each
// with a new id, ids kept apart within it, its print bytes, page 1, its picture, the main record's
// units and the main record's shared quote keys.
std::vector<records::Part> partsFromProjectFile(const ProjectRecord& file, IdSource& ids);

// The file text of the part tabs: with one part its record alone (picture
// null, no package); with more, the first part's record with the others in
// `package` and every picture kept.
std::string writeProjectFile(const std::vector<records::Part>& parts);

// The title of a part tab: the trimmed part number, else the print name
// without its extension, else "Part " and index + 1.
std::string partTitle(const records::Project& project, int index);

std::string newPartId(IdSource& ids);

}  // namespace quorrel::model
