#pragma once
// Reading the text of a print: look-alike symbols written the one way the
// system uses, runs joined back into lines (with a diameter symbol that the
// drawing drew instead of writing it), the run under a click and the text in
// a box.

#include <string>
#include <string_view>
#include <vector>

#include "app/base/text.h"
#include "app/print/text_item.h"
#include "app/records/print_line.h"
#include "app/records/records_geometry.h"

namespace quorrel::print {

using geometry::PrintLine;
using records::PageBox;

using base::trimText;
// Diameter, degree, dash and quote look-alikes written as Ø ° - ' ".
std::string normalizeSymbols(std::string_view text);
// normalizeSymbols, every run of white space made one space, trimmed.
std::string cleanText(std::string_view text);

// The items, in list order, whose text is not blank and whose boxes touch
// or overlap the box.
std::vector<TextItem> textInBox(const PageBox& box, const std::vector<TextItem>& items);
// The run the item belongs to, as one cleaned line.
std::string readTextRun(const TextItem& item, const std::vector<TextItem>& items,
                        const std::vector<PrintLine>& lines = {});
// The text inside the box, one cleaned line per text line, top line first.
std::string readTextInBox(const PageBox& box, const std::vector<TextItem>& items,
                          const std::vector<PrintLine>& lines = {});
// Items in left-to-right order joined into one cleaned line.
std::string joinRuns(const std::vector<TextItem>& items, const std::vector<PrintLine>& lines = {});

}  // namespace quorrel::print
