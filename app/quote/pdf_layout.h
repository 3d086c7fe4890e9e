#pragma once
// Page constants of the quote documents, line breaking to a width and the
// grid table with repeated header rows, all drawn through a PdfSink.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/quote/pdf_sink.h"

namespace quorrel::quote {

inline constexpr double pdfPageWidth = 612;
inline constexpr double pdfPageHeight = 792;
inline constexpr double pdfMargin = 40;
inline constexpr double pdfTextWidth = pdfPageWidth - 2 * pdfMargin;
inline constexpr Rgb pdfTextColor{27, 32, 38};
inline constexpr Rgb pdfMutedColor{85, 96, 108};
inline constexpr Rgb pdfHeadColor{31, 78, 140};
inline constexpr Rgb pdfRuleColor{195, 201, 208};
inline constexpr Rgb pdfWhite{255, 255, 255};

inline constexpr double pdfTableFontSize = 8.5;
inline constexpr double pdfTablePadding = 3;
inline constexpr double pdfTableLineHeight = pdfTableFontSize * 1.15;
inline constexpr double pdfGridWidth = 0.5;

// Splits a text into lines no wider than `width` in the sink's current font:
// "\n" (and "\r\n") always breaks, lines break between words, and a word
// wider than the width is broken between characters. An empty text gives
// one empty line.
std::vector<std::string> splitTextToWidth(const PdfSink& sink, std::string_view text, double width);

struct PdfTable {
  std::vector<std::string> head;
  std::vector<std::vector<std::string>> body;
  // Columns from this one onward are right-aligned, the others left-aligned.
  int rightFrom = 1;
  // How many last body rows are bold.
  int boldLast = 0;
  // Fixed widths of chosen columns; the others are fitted to their contents
  // so that the table fills the text width.
  std::map<int, double> fixedWidths;
};

// Column widths of a table as drawTable lays it out.
std::vector<double> tableColumnWidths(PdfSink& sink, const PdfTable& table);

// Draws the table with its top at y, breaking onto new pages (header row
// repeated, continuation at the top margin, the bottom margin kept clear).
// Gives the y where the table ended, on the page it ended on.
double drawTable(PdfSink& sink, const PdfTable& table, double y);

}  // namespace quorrel::quote
