#pragma once
// The JSON form of every stored record, shared by the quote file, the library
// file and the stored settings.
//
// Readers are lenient and never throw. A known key whose value has the
// expected form fills its field; any other key, and a known key whose value
// could not be read (a wrong type, an unknown name, a null where the field
// has no null), is kept in the record's `extra`. Writers start from `extra`
// and then write the fields, so what was not understood is written back as it
// was unless the field now holds a value of its own.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/base/numbers.h"
#include "app/model/json_io.h"
#include "app/records/records.h"

namespace quorrel::model {

// Texts a user reads (names, the quote's words) are cut to these many
// characters when read: a name of millions of letters from a file would hold
// the window up each time it is laid out.
inline constexpr std::size_t kMaxNameChars = 256;
// Ids and kind names are cut shorter still.
inline constexpr std::size_t kMaxIdChars = 64;
inline constexpr std::size_t kMaxNoteChars = 4000;

// What a shop can meet. Every number read from a file is held to the range
// of what it measures, so no file makes a time, a speed or a price overflow
// to nothing or to infinity.
// A number above 0 is at least `least` (0 itself stands for none): a tool of
// no size times as nothing, where one of 1e-308 would time as garbage. The
// number boxes take the same ranges (their edits refuse what lies outside).
using NumberRange = base::NumberRange;
inline constexpr NumberRange kPageCoord{-1e7, 1e7};   // page units
inline constexpr NumberRange kPageLength{0, 1e7};     // page units
inline constexpr NumberRange kPage{0, 1e6};           // a page number
inline constexpr NumberRange kTrueLength{0, 1e5};     // in, a length on the part or a path
inline constexpr NumberRange kScale{0, 1e6};          // page units per true inch
inline constexpr NumberRange kToolSize{0, 48, 0.01};  // in, a tool's or a thread's diameter
inline constexpr NumberRange kPitch{0, 4, 0.001};     // in per thread
// The same pitches as a box shows them: threads per inch, or millimetres.
inline constexpr NumberRange kThreadsPerInch{0, 1 / kPitch.least, 1 / kPitch.hi};
inline constexpr NumberRange kPitchMm{0, kPitch.hi * 25.4, kPitch.least * 25.4};
inline constexpr NumberRange kAngle{0, 180};              // degrees
inline constexpr NumberRange kFlutes{0, 100};             // flutes, or inserts of a face mill
inline constexpr NumberRange kLength{0, 1000};            // in, a depth or a cut
inline constexpr NumberRange kSignedLength{-1000, 1000};  // in, an offset or a position
inline constexpr NumberRange kCount{0, 1e6};              // passes, holes
inline constexpr NumberRange kQuantity{0, 1e9};           // parts: a lot, a tooling spread
inline constexpr NumberRange kPercent{0, 1e5};
inline constexpr NumberRange kSeconds{0, 86400};
inline constexpr NumberRange kMinutes{0, 1e5};
inline constexpr NumberRange kHours{0, 1e4};
inline constexpr NumberRange kSurfaceSpeed{0, 1e5};  // sfm
inline constexpr NumberRange kRpm{0, 1e6};
inline constexpr NumberRange kFeedRate{0, 1e6};    // in/min
inline constexpr NumberRange kChipLoad{0, 1};      // in per tooth or per rev
inline constexpr NumberRange kHourlyRate{0, 1e5};  // $/hr
inline constexpr NumberRange kMoney{0, 1e7};       // $

// Points: {"x": n, "y": n}. A list of points is read only when every entry
// is a point.
std::optional<records::Point> pointFromJson(const Json& j);
Json pointToJson(const records::Point& p);
std::optional<std::vector<records::Point>> pointsFromJson(const Json& j);
Json pointsToJson(const std::vector<records::Point>& pts);

// Tools, machines and material rows. A reader gives nothing only when the
// value is not an object.
std::optional<records::PortSpec> portSpecFromJson(const Json& j);
Json portSpecToJson(const records::PortSpec& p);
std::optional<records::Tool> toolFromJson(const Json& j);
Json toolToJson(const records::Tool& t);
std::optional<records::Machine> machineFromJson(const Json& j);
Json machineToJson(const records::Machine& m);
// A material row must have an id, a name and the three cutting entries each
// with a cutting speed, else nothing: an incomplete row would time as zero.
std::optional<records::Material> materialFromJson(const Json& j);
// The complete rows of a materials table (a JSON array; anything else has
// none). A row whose id an earlier row holds gets a fresh one: a part
// chooses its material by id.
std::vector<records::Material> materialRowsFromJson(const Json& list);
Json materialToJson(const records::Material& m);

// Page records.
std::optional<records::Calibration> calibrationFromJson(const Json& j);  // needs a and b
Json calibrationToJson(const records::Calibration& c);
std::optional<records::DetailView> detailViewFromJson(const Json& j);
Json detailViewToJson(const records::DetailView& v);
// A stock shape with its id, page and group; nothing for an unknown kind or
// missing geometry.
std::optional<records::SketchShape> sketchShapeFromJson(const Json& j);
Json sketchShapeToJson(const records::SketchShape& s);

// Layer parts.
std::optional<records::Centerline> centerlineFromJson(const Json& j);
Json centerlineToJson(const records::Centerline& c);
std::optional<records::StockBox> stockBoxFromJson(const Json& j);
Json stockBoxToJson(const records::StockBox& b);
std::optional<records::LatheOp> latheOpFromJson(const Json& j);
Json latheOpToJson(const records::LatheOp& op);
std::optional<records::MillOp> millOpFromJson(const Json& j);
Json millOpToJson(const records::MillOp& op);
std::optional<records::AutoFace> autoFaceFromJson(const Json& j);
Json autoFaceToJson(const records::AutoFace& a);
std::optional<records::LayerMacro> layerMacroFromJson(const Json& j);  // needs groupId and a known role
Json layerMacroToJson(const records::LayerMacro& m);
std::optional<records::Feature> featureFromJson(const Json& j);
Json featureToJson(const records::Feature& f);

// A layer: visible when missing or null, unlocked when missing or null, no
// features when missing or null; a missing tool reads as an empty tool.
std::optional<records::Layer> layerFromJson(const Json& j);
Json layerToJson(const records::Layer& l);

// A setup must be an object with a machine object and a non-empty array of
// layer objects, else nothing. The machine is read as stored (no defaults).
std::optional<records::Setup> setupFromJson(const Json& j);
Json setupToJson(const records::Setup& s);

// The quote of a stored project: the defaults overlaid with the stored keys
// when the value is an object whose `lots` is an array, else the defaults.
records::QuoteSettings quoteSettingsFromJson(const Json& j);
Json quoteSettingsToJson(const records::QuoteSettings& q);

}  // namespace quorrel::model
