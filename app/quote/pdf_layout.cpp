/*
 * Breaks text into lines and lays out a framed table that can run over several pages, measuring
 * and drawing through a PdfSink. drawTable settles the column widths first, then wraps the cells
 * to them, and only then draws, so row heights are known before a page break has to be decided.
 * Text is measured in whatever font the sink holds at that moment, so the font has to be set
 * before each measuring step and again before drawing. The sink's font and colours are not
 * restored afterwards.
 */
#include "app/quote/pdf_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quorrel::quote {

namespace {

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte,
// so a damaged text still advances).
std::size_t sequenceLength(unsigned char c) {
  // Continuation bytes (0x80 to 0xBF) and the bytes 0xC0, 0xC1 and 0xF5 upward, which cannot start
  // a valid sequence, count as one byte. A lead byte of 0xE2 gives 3.
  if (c >= 0xF0 && c <= 0xF4) return 4;
  if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
  if (c >= 0xC2) return 2;
  return 1;
}

// Appends a word too wide for a line, broken between characters; the last
// piece is left in `current` so the next word may follow it.
void breakWord(const PdfSink& sink, std::string_view word, double width, std::vector<std::string>& lines,
               std::string& current) {
  std::size_t i = 0;
  while (i < word.size()) {
    // A sequence cut short by the end of the word takes just the bytes left, so i never passes
    // word.size().
    std::size_t len = std::min(sequenceLength(static_cast<unsigned char>(word[i])), word.size() - i);
    std::string_view ch = word.substr(i, len);
    std::string trial = current;
    trial.append(ch);
    // A line always takes at least one character, so a tiny width cannot
    // stall the loop.
    if (!current.empty() && sink.textWidth(trial) > width) {
      lines.push_back(current);
      current.assign(ch);
    } else {
      current = std::move(trial);
    }
    i += len;
  }
}

// Fills lines greedily. The blanks before a word are measured with it and kept when it joins the
// line, but dropped when it starts a new one: at ten characters a line, "  indented text" gives "
// indented" and "text".
void splitParagraph(const PdfSink& sink, std::string_view para, double width,
                    std::vector<std::string>& lines) {
  std::string current;
  bool hasWord = false;
  std::size_t pos = 0;
  while (pos < para.size()) {
    std::size_t wordStart = para.find_first_not_of(' ', pos);
    if (wordStart == std::string_view::npos) break;  // trailing blanks go
    std::size_t wordEnd = para.find(' ', wordStart);
    if (wordEnd == std::string_view::npos) wordEnd = para.size();
    std::string_view sep = para.substr(pos, wordStart - pos);
    std::string_view word = para.substr(wordStart, wordEnd - wordStart);
    pos = wordEnd;

    std::string trial = current;
    trial.append(sep);
    trial.append(word);
    if (sink.textWidth(trial) <= width) {
      current = std::move(trial);
      hasWord = true;
      continue;
    }
    // The finished line goes out before the long word is looked at, so breakWord starts with an
    // empty `current` and a broken word never shares its first line with the word before it.
    if (hasWord) {
      lines.push_back(current);
      current.clear();
      hasWord = false;
      if (sink.textWidth(word) <= width) {
        current.assign(word);
        hasWord = true;
        continue;
      }
    }
    breakWord(sink, word, width, lines, current);
    hasWord = true;
  }
  // Pushed even when empty, so a blank paragraph still yields one line and keeps its height in a
  // cell.
  lines.push_back(current);
}

}  // namespace

std::vector<std::string> splitTextToWidth(const PdfSink& sink, std::string_view text, double width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string_view para =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    splitParagraph(sink, para, width, lines);
    if (nl == std::string_view::npos) break;
    // A text ending in "\n" leaves start equal to text.size(), which substr accepts; the result
    // then ends with an empty line.
    start = nl + 1;
  }
  return lines;
}

namespace {

double longestWordWidth(const PdfSink& sink, const std::string& text) {
  double widest = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = text.find_first_not_of(" \n", pos);
    if (start == std::string::npos) break;
    std::size_t end = text.find_first_of(" \n", start);
    if (end == std::string::npos) end = text.size();
    widest = std::max(widest, sink.textWidth(std::string_view(text).substr(start, end - start)));
    pos = end;
  }
  return widest;
}

double widestLine(const PdfSink& sink, const std::string& text) {
  double widest = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string_view line =
        std::string_view(text).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    widest = std::max(widest, sink.textWidth(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return widest;
}

struct Row {
  std::vector<std::vector<std::string>> cells;  // the lines of each cell
  bool bold = false;
  std::size_t lineCount() const {
    std::size_t n = 1;
    for (const auto& c : cells) n = std::max(n, c.size());
    return n;
  }
};

double rowHeight(std::size_t lines) {
  return static_cast<double>(lines) * pdfTableLineHeight + 2 * pdfTablePadding;
}

}  // namespace

// Measures each column twice: its natural width holds the widest unwrapped line, its least width
// the longest single word, both with padding. Rows may differ in length; the longest one sets the
// column count. The sink's font is changed on the way.
std::vector<double> tableColumnWidths(PdfSink& sink, const PdfTable& table) {
  std::size_t cols = table.head.size();
  for (const auto& r : table.body) cols = std::max(cols, r.size());
  std::vector<double> natural(cols, 0);
  std::vector<double> least(cols, 0);
  auto measure = [&](const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      natural[c] = std::max(natural[c], widestLine(sink, cells[c]) + 2 * pdfTablePadding);
      least[c] = std::max(least[c], longestWordWidth(sink, cells[c]) + 2 * pdfTablePadding);
    }
  };
  sink.setFont(PdfFont::Bold, pdfTableFontSize);
  measure(table.head);
  // Clamped at both ends, so a negative boldLast makes no row bold and one above the row count
  // makes them all bold. With 4 rows and boldLast 2, rows 2 and 3 (from 0) are bold.
  const std::size_t firstBold =
      table.body.size() - std::min<std::size_t>(table.body.size(), std::max(0, table.boldLast));
  for (std::size_t r = 0; r < table.body.size(); ++r) {
    sink.setFont(r >= firstBold ? PdfFont::Bold : PdfFont::Regular, pdfTableFontSize);
    measure(table.body[r]);
  }

  std::vector<double> widths(cols, 0);
  std::vector<bool> set(cols, false);
  double room = pdfTextWidth;
  for (const auto& [c, w] : table.fixedWidths) {
    if (c < 0 || static_cast<std::size_t>(c) >= cols) continue;
    widths[c] = std::max(0.0, w);
    set[c] = true;
    room -= widths[c];
  }
  // Fixed widths may add up to more than the text width; the free columns then get no room rather
  // than a negative width.
  room = std::max(0.0, room);

  // The free columns share the room in proportion to their natural widths;
  // when that squeezes a column below its longest word, the column keeps its
  // longest word and the rest share what is left.
  for (std::size_t guard = 0; guard <= cols; ++guard) {
    // A pass that pins a column changes the room, so the shares are worked out again. Naturals 100
    // and 900 with a room of 500 give the first column 50; if its longest word needs 80 it is
    // pinned there, and the next pass gives the second column the remaining 420. Each such pass
    // pins at least one column, so cols + 1 passes are enough.
    double sum = 0;
    std::size_t freeCount = 0;
    for (std::size_t c = 0; c < cols; ++c) {
      if (!set[c]) {
        sum += natural[c];
        ++freeCount;
      }
    }
    if (freeCount == 0) break;
    bool squeezed = false;
    if (sum > room) {
      for (std::size_t c = 0; c < cols; ++c) {
        if (set[c] || sum <= 0) continue;
        // A column whose longest word exceeds the room is not pinned, as that would push the table
        // past the text width; its word is broken when the cell is wrapped.
        if (natural[c] * room / sum < least[c] && least[c] <= room) {
          widths[c] = least[c];
          set[c] = true;
          room -= least[c];
          squeezed = true;
        }
      }
    }
    if (squeezed) continue;
    for (std::size_t c = 0; c < cols; ++c) {
      if (set[c]) continue;
      widths[c] = sum > 0 ? natural[c] * room / sum : room / static_cast<double>(freeCount);
    }
    break;
  }
  return widths;
}

// Starts on the sink's current page, so one must exist already. A table without columns draws
// nothing and gives y back.
double drawTable(PdfSink& sink, const PdfTable& table, double y) {
  const std::vector<double> widths = tableColumnWidths(sink, table);
  const std::size_t cols = widths.size();
  if (cols == 0) return y;
  const double bottom = pdfPageHeight - pdfMargin;

  // Wraps in the font the row is drawn in, since bold and regular text may differ in width. Cells
  // missing from a short row become empty, so every row has cols cells.
  auto wrapRow = [&](const std::vector<std::string>& cells, bool bold) {
    sink.setFont(bold ? PdfFont::Bold : PdfFont::Regular, pdfTableFontSize);
    Row row;
    row.bold = bold;
    row.cells.resize(cols);
    for (std::size_t c = 0; c < cols; ++c) {
      const std::string& text = c < cells.size() ? cells[c] : std::string();
      row.cells[c] = splitTextToWidth(sink, text, widths[c] - 2 * pdfTablePadding);
    }
    return row;
  };

  // Draws lines [from, to) of a row as one band of cells at y.
  auto drawBand = [&](const Row& row, std::size_t from, std::size_t to, double top, bool header) {
    const double h = rowHeight(to - from);
    double x = pdfMargin;
    if (header) {
      sink.setFillColor(pdfHeadColor);
      sink.fillRect(pdfMargin, top, std::accumulate(widths.begin(), widths.end(), 0.0), h);
    }
    sink.setDrawColor(pdfRuleColor);
    sink.setLineWidth(pdfGridWidth);
    sink.setFont(row.bold ? PdfFont::Bold : PdfFont::Regular, pdfTableFontSize);
    sink.setTextColor(header ? pdfWhite : pdfTextColor);
    for (std::size_t c = 0; c < cols; ++c) {
      sink.strokeRect(x, top, widths[c], h);
      // Compared as int, so a negative rightFrom right-aligns every column instead of turning into
      // a huge unsigned number.
      const bool right = static_cast<int>(c) >= table.rightFrom;
      const auto& lines = row.cells[c];
      for (std::size_t i = from; i < to && i < lines.size(); ++i) {
        const std::string& text = lines[i];
        if (text.empty()) continue;
        // Lines are counted from the start of the band, so the rest of a split row begins at the
        // top of its new cell.
        const double baseline = top + pdfTablePadding + static_cast<double>(i - from) * pdfTableLineHeight +
                                0.83 * pdfTableFontSize;
        const double tx =
            right ? x + widths[c] - pdfTablePadding - sink.textWidth(text) : x + pdfTablePadding;
        sink.text(tx, baseline, text);
      }
      x += widths[c];
    }
    return top + h;
  };

  Row head = wrapRow(table.head, true);
  const double headHeight = rowHeight(head.lineCount());
  std::vector<Row> rows;
  rows.reserve(table.body.size());
  const std::size_t firstBold =
      table.body.size() - std::min<std::size_t>(table.body.size(), std::max(0, table.boldLast));
  for (std::size_t r = 0; r < table.body.size(); ++r) rows.push_back(wrapRow(table.body[r], r >= firstBold));

  auto newPage = [&]() {
    sink.addPage();
    return drawBand(head, 0, head.lineCount(), pdfMargin, true);
  };

  // The header goes with the first row (or as much of it as a page holds).
  const double freshTop = pdfMargin + headHeight;
  // Capped at what a fresh page holds below the header. A first row taller than that makes the
  // test below true for any y under the top margin, so such a table starts on a new page unless it
  // is already at the top.
  const double firstRow = rows.empty() ? 0 : std::min(rowHeight(rows[0].lineCount()), bottom - freshTop);
  if (y + headHeight + firstRow > bottom && y > pdfMargin) {
    y = newPage();
  } else {
    y = drawBand(head, 0, head.lineCount(), y, true);
  }

  for (const Row& row : rows) {
    const std::size_t lines = row.lineCount();
    const double h = rowHeight(lines);
    // A row moves whole to a new page when it fits there.
    if (y + h > bottom && y > freshTop && freshTop + h <= bottom) y = newPage();
    if (y + h <= bottom) {
      y = drawBand(row, 0, lines, y, false);
      continue;
    }
    // A row taller than a page is split between its lines.
    std::size_t from = 0;
    // Each round draws as many lines as fit above the bottom margin, with padding of their own.
    // With a one-line header a fresh page has 752 - 55.775 = 696.225 points left, which holds 70
    // lines.
    while (from < lines) {
      std::size_t fit = 0;
      while (from + fit < lines && y + rowHeight(fit + 1) <= bottom) ++fit;
      if (fit == 0) {
        // newPage returns exactly freshTop, so this branch cannot be taken twice in a row and the
        // loop cannot add pages without end.
        if (y > freshTop) {
          y = newPage();
          continue;
        }
        fit = 1;  // not one line fits even a fresh page: draw it anyway
      }
      y = drawBand(row, from, from + fit, y, false);
      from += fit;
      if (from < lines) y = newPage();
    }
  }
  return y;
}

}  // namespace quorrel::quote
