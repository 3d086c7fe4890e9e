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

#include <optional>
#include <string>
#include <vector>

#include "app/model/json_io.h"
#include "app/records/records.h"

namespace quorrel::model {

// Texts a user reads (names, the quote's words) are cut to these many
// characters when read: a name of millions of letters from a file would hold
// the window up each time it is laid out.
inline constexpr std::size_t kMaxNameChars = 256;
inline constexpr std::size_t kMaxNoteChars = 4000;

// Points: {"x": n, "y": n}. A list of points is read only when every entry
// is a point.
std::optional<Point> pointFromJson(const Json& j);
Json pointToJson(const Point& p);
std::optional<std::vector<Point>> pointsFromJson(const Json& j);
Json pointsToJson(const std::vector<Point>& pts);

// Tools, machines and material rows. A reader gives nothing only when the
// value is not an object.
std::optional<PortSpec> portSpecFromJson(const Json& j);
Json portSpecToJson(const PortSpec& p);
std::optional<Tool> toolFromJson(const Json& j);
Json toolToJson(const Tool& t);
std::optional<Machine> machineFromJson(const Json& j);
Json machineToJson(const Machine& m);
// A material row must have an id, a name and the three cutting entries each
// with a cutting speed, else nothing: an incomplete row would time as zero.
std::optional<Material> materialFromJson(const Json& j);
Json materialToJson(const Material& m);

// Page records.
std::optional<Calibration> calibrationFromJson(const Json& j);  // needs a and b
Json calibrationToJson(const Calibration& c);
std::optional<DetailView> detailViewFromJson(const Json& j);
Json detailViewToJson(const DetailView& v);
// A stock shape with its id, page and group; nothing for an unknown kind or
// missing geometry.
std::optional<SketchShape> sketchShapeFromJson(const Json& j);
Json sketchShapeToJson(const SketchShape& s);

// Layer parts.
std::optional<Centerline> centerlineFromJson(const Json& j);
Json centerlineToJson(const Centerline& c);
std::optional<StockBox> stockBoxFromJson(const Json& j);
Json stockBoxToJson(const StockBox& b);
std::optional<LatheOp> latheOpFromJson(const Json& j);
Json latheOpToJson(const LatheOp& op);
std::optional<MillOp> millOpFromJson(const Json& j);
Json millOpToJson(const MillOp& op);
std::optional<AutoFace> autoFaceFromJson(const Json& j);
Json autoFaceToJson(const AutoFace& a);
std::optional<LayerMacro> layerMacroFromJson(const Json& j);  // needs groupId and a known role
Json layerMacroToJson(const LayerMacro& m);
std::optional<Feature> featureFromJson(const Json& j);
Json featureToJson(const Feature& f);

// A layer: visible when missing or null, unlocked when missing or null, no
// features when missing or null; a missing tool reads as an empty tool.
std::optional<Layer> layerFromJson(const Json& j);
Json layerToJson(const Layer& l);

// A setup must be an object with a machine object and a non-empty array of
// layer objects, else nothing. The machine is read as stored (no defaults).
std::optional<Setup> setupFromJson(const Json& j);
Json setupToJson(const Setup& s);

// The quote of a stored project: the defaults overlaid with the stored keys
// when the value is an object whose `lots` is an array, else the defaults.
QuoteSettings quoteSettingsFromJson(const Json& j);
Json quoteSettingsToJson(const QuoteSettings& q);

}  // namespace quorrel::model
