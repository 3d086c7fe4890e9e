/*
 * Checks line breaking, column widths and table paging against a RecordingSink, which keeps what
 * was drawn so that position, font, colour and page can be compared. Its characters are all half
 * the font size wide, so expected widths can be worked out by hand: 4.25 points a character at the
 * table's 8.5. Each test that draws a table adds the first page itself, because drawTable expects
 * a current one.
 */
#include "app/quote/pdf_layout.h"

#include <gtest/gtest.h>

#include <numeric>

#include "app/quote/testing/recording_sink.h"

namespace quorrel::quote {
namespace {

using testing::Drawn;
using testing::RecordingSink;

TEST(SplitTextToWidth, BreaksBetweenWordsAndInsideOverlongWords) {
  // Size 10 in the recording sink: 5 points a character, so 10 characters fit 50.
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {""}},
      {"hello world", {"hello", "world"}},
      {"hello you", {"hello you"}},
      {"a\nb", {"a", "b"}},
      {"a\r\n\nb", {"a", "", "b"}},
      {"abcdefghijklmnopqrstuvwxy", {"abcdefghij", "klmnopqrst", "uvwxy"}},
      {"  indented text", {"  indented", "text"}},
      {"ab  cd", {"ab  cd"}},
      {"ab   ", {"ab"}},
      {"x \u2300\u2300\u2300\u2300\u2300\u2300\u2300\u2300\u2300\u2300\u2300\u2300",
       {"x", "\u2300\u2300\u2300\u2300\u2300\u2300\u2300\u2300\u2300\u2300", "\u2300\u2300"}},
      {"one two three four", {"one two", "three four"}},
  };
  RecordingSink sink;
  sink.setFont(PdfFont::Regular, 10);
  for (const auto& c : cases) {
    EXPECT_EQ(splitTextToWidth(sink, c.text, 50), c.lines) << c.text;
  }
}

TEST(SplitTextToWidth, ANarrowWidthStillTakesOneCharacterALine) {
  RecordingSink sink;
  sink.setFont(PdfFont::Regular, 10);
  // Nothing fits a width of 0, yet an empty line accepts a character without measuring it, so each
  // round makes progress.
  EXPECT_EQ(splitTextToWidth(sink, "abc", 0), (std::vector<std::string>{"a", "b", "c"}));
}

// Rows are labelled from 1, and only the third column is right-aligned.
PdfTable sampleTable(int rows) {
  PdfTable t;
  t.head = {"No.", "Description", "Time"};
  for (int i = 0; i < rows; ++i)
    t.body.push_back({std::to_string(i + 1), "Layer " + std::to_string(i + 1), "0:10"});
  t.rightFrom = 2;
  return t;
}

// With 24 points fixed, 508 are left for natural widths of 52.75 and 23. Both grow by the same
// factor, so their ratio stays as it was.
TEST(DrawTable, FillsTheTextWidthAndKeepsFixedColumns) {
  RecordingSink sink;
  sink.addPage();
  PdfTable t = sampleTable(3);
  t.fixedWidths[0] = 24;
  const auto widths = tableColumnWidths(sink, t);
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_DOUBLE_EQ(widths[0], 24);
  EXPECT_NEAR(std::accumulate(widths.begin(), widths.end(), 0.0), pdfTextWidth, 1e-9);
  // The free columns share the room by their natural widths: "Description"
  // (11 bold characters) against "Time" (4).
  EXPECT_NEAR(widths[1] / widths[2], (11 * 4.25 + 6) / (4 * 4.25 + 6), 1e-9);
}

// The 300-character word needs 1281 points, more than the 532 there are, so column A cannot keep
// it whole. Shared in proportion, A gets about 430 and B about 102, above the 27.25 that a
// five-letter word needs.
TEST(DrawTable, SqueezedColumnsKeepTheirLongestWord) {
  RecordingSink sink;
  sink.addPage();
  PdfTable t;
  t.head = {"A", "B"};
  t.body = {
      {std::string(300, 'x'), "short words that are many many many many many many many many many many"}};
  const auto widths = tableColumnWidths(sink, t);
  EXPECT_NEAR(widths[0] + widths[1], pdfTextWidth, 1e-9);
  EXPECT_GE(widths[1], 5 * 4.25 + 6 - 1e-9);  // "short", "words", "many"
}

TEST(DrawTable, HeaderRowIsFilledWithWhiteBoldTextAndCellsAreFramed) {
  RecordingSink sink;
  sink.addPage();
  const double end = drawTable(sink, sampleTable(2), 100);
  const double rowH = pdfTableLineHeight + 2 * pdfTablePadding;
  // A header and two rows of one line each, 15.775 points high, end at 147.325.
  EXPECT_NEAR(end, 100 + 3 * rowH, 1e-9);

  const Drawn* head = sink.find("Description");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->font, PdfFont::Bold);
  EXPECT_EQ(head->size, pdfTableFontSize);
  EXPECT_EQ(head->color, pdfWhite);
  const Drawn* body = sink.find("Layer 1");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->font, PdfFont::Regular);
  EXPECT_EQ(body->color, pdfTextColor);
  EXPECT_NEAR(body->x, pdfMargin + tableColumnWidths(sink, sampleTable(2))[0] + pdfTablePadding, 1e-9);

  int fills = 0, frames = 0;
  for (const auto& d : sink.drawn) {
    if (d.kind == Drawn::FillRect) {
      ++fills;
      EXPECT_EQ(d.color, pdfHeadColor);
      EXPECT_DOUBLE_EQ(d.y, 100);
    }
    if (d.kind == Drawn::StrokeRect) {
      ++frames;
      EXPECT_EQ(d.color, pdfRuleColor);
      EXPECT_EQ(d.lineWidth, 0.5);
    }
  }
  EXPECT_EQ(fills, 1);
  // Three rows of three cells, each framed on its own; the header fill is one rectangle across all
  // columns.
  EXPECT_EQ(frames, 9);
}

TEST(DrawTable, RightAlignedColumnsEndAtTheCellPadding) {
  RecordingSink sink;
  sink.addPage();
  drawTable(sink, sampleTable(1), 100);
  const Drawn* time = sink.find("0:10");
  ASSERT_NE(time, nullptr);
  // The right edge of the text is 40 + 532 - 3 = 569, whatever its length.
  EXPECT_NEAR(time->x + time->w, pdfMargin + pdfTextWidth - pdfTablePadding, 1e-9);
  const Drawn* head = sink.find("Time");
  EXPECT_NEAR(head->x + head->w, pdfMargin + pdfTextWidth - pdfTablePadding, 1e-9);
}

TEST(DrawTable, BoldLastRows) {
  RecordingSink sink;
  sink.addPage();
  PdfTable t = sampleTable(4);
  t.boldLast = 2;
  drawTable(sink, t, 100);
  EXPECT_EQ(sink.find("Layer 2")->font, PdfFont::Regular);
  EXPECT_EQ(sink.find("Layer 3")->font, PdfFont::Bold);
  EXPECT_EQ(sink.find("Layer 4")->font, PdfFont::Bold);
}

// Starting at 600, the first page takes the header and 8 rows and a full page takes 44, so the 100
// rows need four pages.
TEST(DrawTable, BreaksPagesAndRepeatsTheHeader) {
  RecordingSink sink;
  sink.addPage();
  const double end = drawTable(sink, sampleTable(100), 600);
  ASSERT_GE(sink.pages, 3);
  std::vector<int> headers(static_cast<std::size_t>(sink.pages), 0);
  for (const auto& d : sink.drawn) {
    if (d.kind == Drawn::Text && d.text == "Description") ++headers[static_cast<std::size_t>(d.page)];
    // Nothing reaches into the bottom margin.
    if (d.kind == Drawn::StrokeRect) {
      EXPECT_LE(d.y + d.h, pdfPageHeight - pdfMargin + 1e-9);
    }
    // The first page is left out because its header sits at 600, not at the margin.
    if (d.kind == Drawn::FillRect && d.page > 0) {
      EXPECT_DOUBLE_EQ(d.y, pdfMargin);
    }
  }
  for (int n : headers) EXPECT_EQ(n, 1);
  // Every row is drawn once, in order.
  int last = 0;
  for (const auto& d : sink.texts()) {
    if (d.text.rfind("Layer ", 0) == 0) {
      EXPECT_EQ(std::stoi(d.text.substr(6)), last + 1);
      last = std::stoi(d.text.substr(6));
    }
  }
  EXPECT_EQ(last, 100);
  EXPECT_EQ(sink.current, sink.pages - 1);
  EXPECT_GT(end, pdfMargin);
}

// The header alone would end at 750.775, just above the limit of 752; it moves only because its
// first row would not fit below it.
TEST(DrawTable, HeaderNearTheBottomMovesWithItsFirstRow) {
  RecordingSink sink;
  sink.addPage();
  drawTable(sink, sampleTable(1), 735);
  EXPECT_EQ(sink.pages, 2);
  EXPECT_EQ(sink.find("Description")->page, 1);
  EXPECT_EQ(sink.find("Layer 1")->page, 1);
}

// The trailing "\n" adds an empty 121st line, which is framed but draws no text. The first page
// holds 70 lines and the second the other 51.
TEST(DrawTable, ARowTallerThanAPageIsSplitBetweenItsLines) {
  RecordingSink sink;
  sink.addPage();
  PdfTable t;
  t.head = {"Notes"};
  std::string tall;
  for (int i = 0; i < 120; ++i) tall += "line" + std::to_string(i) + "\n";
  t.body = {{tall}};
  drawTable(sink, t, 40);
  EXPECT_EQ(sink.pages, 2);
  int drawnLines = 0;
  for (const auto& d : sink.texts()) {
    if (d.text.rfind("line", 0) == 0) {
      ++drawnLines;
      EXPECT_LE(d.y, pdfPageHeight - pdfMargin);
    }
  }
  EXPECT_EQ(drawnLines, 120);
  EXPECT_EQ(sink.find("Notes")->page, 0);
  int heads = 0;
  for (const auto& d : sink.texts()) heads += d.text == "Notes";
  EXPECT_EQ(heads, 2);
}

}  // namespace
}  // namespace quorrel::quote
