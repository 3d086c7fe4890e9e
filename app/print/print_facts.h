#pragma once
// Facts read off a print page from its text runs and print lines: the
// dimensions paired with their dimension lines, the scale they agree on, the
// units, callouts and material the print states, and a turned part's
// centerline. All are suggestions; unusable input gives nothing.

#include <optional>
#include <string>
#include <vector>

#include "app/print/text_item.h"
#include "app/records/print_line.h"
#include "app/records/records_geometry.h"

namespace quorrel::print {

using geometry::PrintLine;
using records::PageBox;
using records::Point;

struct PrintDimension {
  double value = 0;  // as written, in drawing units
  Point a;           // ends of the dimension line, a first along it
  Point b;
  double ratio = 0;  // page units per drawing unit
  PageBox box;       // the text's box
  friend bool operator==(const PrintDimension&, const PrintDimension&) = default;
};

struct ScaleAgreement {
  std::vector<PrintDimension> agree;  // longest dimension line first
  int total = 0;
  double ratio = 0;  // median of the group
  int otherViews = 0;
  friend bool operator==(const ScaleAgreement&, const ScaleAgreement&) = default;
};

enum class PrintUnits { Mm, In };
const char* printUnitsName(PrintUnits u);  // "mm", "in"

enum class CalloutKind { Outside, Inspection, Tight };
const char* calloutKindName(CalloutKind k);  // "outside", "inspection", "tight"

struct PrintCallout {
  CalloutKind kind = CalloutKind::Outside;
  std::string what;
  friend bool operator==(const PrintCallout&, const PrintCallout&) = default;
};

struct MaterialGuess {
  std::string id;     // a material id of the built-in materials table
  std::string found;  // the text it was read from, at most 60 characters
  friend bool operator==(const MaterialGuess&, const MaterialGuess&) = default;
};

struct CenterlineGuess {
  Point a;
  Point b;
  friend bool operator==(const CenterlineGuess&, const CenterlineGuess&) = default;
};

struct PrintFacts {
  int page = 1;
  int dims = 0;
  int texts = 0;
  std::optional<ScaleAgreement> scale;
  std::optional<PrintUnits> unitsHint;
  std::vector<PrintCallout> callouts;
  std::optional<MaterialGuess> material;
  std::optional<CenterlineGuess> centerline;
  friend bool operator==(const PrintFacts&, const PrintFacts&) = default;
};

std::vector<PrintDimension> findDimensions(const std::vector<TextItem>& text,
                                           const std::vector<PrintLine>& lines);
std::optional<ScaleAgreement> agreeScale(const std::vector<PrintDimension>& dims);
std::optional<PrintUnits> guessPrintUnits(const std::vector<TextItem>& text);
std::vector<PrintCallout> findCallouts(const std::vector<TextItem>& text);
std::optional<MaterialGuess> detectMaterial(const std::vector<TextItem>& text);
std::optional<CenterlineGuess> findCenterline(const std::vector<PrintLine>& lines);

// All facts of one page, in the order the record lists them.
PrintFacts readPrintFacts(int page, const std::vector<TextItem>& text, const std::vector<PrintLine>& lines);

// The value of a dimension text (a number with at most one unit mark), or
// nothing.
std::optional<double> dimensionValue(const std::string& text);

}  // namespace quorrel::print
