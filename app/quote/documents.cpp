/*
 * Writes a quote as PDF pages through a PdfSink, either as the customer's quotation or as the shop
 * copy, for one part or several. A composer opens a page, draws a header from the first part, then
 * the body for that kind and number of parts, and goes back over the pages for the footers at the
 * end. The pieces share one running height, which each moves down past what it drew, so their
 * order in the code is their order on paper. The text helpers at the end work without a composer
 * and word single cells, rows and part names.
 */
#include "app/quote/documents.h"

#include <algorithm>
#include <cmath>

#include "app/base/numbers.h"
#include "app/print/print_text.h"
#include "app/quote/pdf_layout.h"
#include "app/tooling/feeds.h"

namespace quorrel::quote {

using base::shortestText;
using tooling::formatMinSec;

namespace {

// The money text of an amount the document shows; one that is not finite
// (it would print as an empty cell) stops the document.
std::string formatDollars(double amount) {
  // This function hides base::formatDollars for the unqualified calls below, so they get the
  // check; calling the base one directly would skip it. The throw can come halfway through, with
  // pages already written to the sink, so the caller must not use what the sink holds by then.
  if (!std::isfinite(amount)) throw PriceNotShown();
  return base::formatDollars(amount);
}

constexpr double kRight = pdfPageWidth - pdfMargin;  // 572
constexpr double kValueX = 130;
// The lowest place a heading may start. Ninety units are kept below it so that a heading is not
// left at the foot of a page with its text on the next.
constexpr double kHeadingBreak = pdfPageHeight - 90;    // 702
// The lowest place for a line of text, 18 above the footer.
constexpr double kParagraphBreak = pdfPageHeight - 40;  // 752
constexpr double kFooterY = pdfPageHeight - 22;         // 770

// Text of nothing but white space counts as empty, so it gets no heading with a blank paragraph
// under it.
bool hasText(const std::string& s) { return s.find_first_not_of(" \t\n\r\f\v") != std::string::npos; }

std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\n\r\f\v");
  if (a == std::string::npos) return "";
  // Cannot fail here, as text without any other character has already returned. It gives the index
  // of the last character kept, hence the + 1: in " ab " a is 1 and b is 2, so 2 characters are
  // taken.
  const auto b = s.find_last_not_of(" \t\n\r\f\v");
  return s.substr(a, b - a + 1);
}

// Only the letters of `s` are turned to lower case, and only A to Z, so `suffix` must be given in
// lower case or it never matches.
bool endsWithNoCase(const std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = s[s.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// The running layout state of one document.
class Composer {
 public:
  // Keeps references, so the sink and the parts must outlive the composer. There must be at least
  // one part, because parts_[0] is read without a check; composeQuoteDocument sees to that.
  Composer(PdfSink& sink, QuotePdfKind kind, const std::vector<QuoteData>& parts)
      : sink_(sink), kind_(kind), parts_(parts) {}

  void run() {
    // The first page has to be there before the header draws on it. The later pages are opened
    // where a piece starts too low, or for a further part.
    sink_.addPage();
    header();
    const bool several = parts_.size() > 1;
    if (kind_ == QuotePdfKind::Customer) {
      several ? customerSeveral() : customerOne();
    } else if (several) {
      shopSeveral();
    } else {
      partBody(parts_[0]);
      notes(parts_[0].notes, false);
    }
    footers();
  }

 private:
  void font(PdfFont f, double size, Rgb color) {
    sink_.setFont(f, size);
    sink_.setTextColor(color);
  }

  // Sets the height but not the font. Each caller sets font and colour again after it, before
  // writing any text.
  void newPage(double top) {
    sink_.addPage();
    y_ = top;
  }

  // `x` is the right edge. The width is measured in the sink's current font, so the font has to be
  // set before the call: text 60 wide ending at 572 starts at 512.
  void textRight(double x, double y, const std::string& t) { sink_.text(x - sink_.textWidth(t), y, t); }

  void heading(const std::string& t) {
    if (y_ > kHeadingBreak) newPage(pdfMargin);
    font(PdfFont::Bold, 11, pdfTextColor);
    sink_.text(pdfMargin, y_, t);
    // A paragraph adds 6 more of its own, so its first line is 14 below the heading.
    y_ += 8;
  }

  void paragraph(const std::string& t, double size) {
    // Set before the text is split, because the split measures with the sink's current font.
    // Another size here would wrap the lines at the wrong width.
    font(PdfFont::Regular, size, pdfTextColor);
    const double lineHeight = size * 1.25;
    y_ += 6;
    for (const auto& line : splitTextToWidth(sink_, t, pdfTextWidth)) {
      // Tested for each line, so long notes or terms can run over several pages. The new page
      // starts one text size below the margin, as the height given to text is that of its
      // baseline.
      if (y_ > kParagraphBreak) {
        newPage(pdfMargin + size);
        font(PdfFont::Regular, size, pdfTextColor);
      }
      sink_.text(pdfMargin, y_, line);
      y_ += lineHeight;
    }
    y_ += 10;
  }

  void labelRow(const std::string& label, const std::string& value) {
    // An empty value leaves no row and no gap, so the rows below move up. Only the colours are set
    // here; the caller has to choose the font first.
    if (value.empty()) return;
    sink_.setTextColor(pdfMutedColor);
    sink_.text(pdfMargin, y_, label);
    sink_.setTextColor(pdfTextColor);
    sink_.text(kValueX, y_, value);
    y_ += 14;
  }

  // Takes the height at which the table ended from drawTable, so whatever follows starts 14 below
  // it.
  void table(PdfTable t) { y_ = drawTable(sink_, t, y_) + 14; }

  void header() {
    // Company, date, quote number, customer, lead time and shipping are read from the first part
    // alone and stand for the whole document.
    const QuoteData& lead = parts_[0];
    y_ = pdfMargin;
    font(PdfFont::Bold, 16, pdfTextColor);
    sink_.text(pdfMargin, 52, lead.company.empty() ? "Quote" : lead.company);
    font(PdfFont::Regular, 11, pdfMutedColor);
    textRight(kRight, 44, kind_ == QuotePdfKind::Customer ? "Quotation" : "Quote, shop copy");
    textRight(kRight, 58, lead.date);
    sink_.setDrawColor(pdfRuleColor);
    sink_.setLineWidth(0.2);
    sink_.line(pdfMargin, 70, kRight, 70);
    // The heights above are fixed; from here on the rows flow, each moving y_ down by 14 only if
    // it is written.
    y_ = 86;

    sink_.setFont(PdfFont::Regular, 10);
    labelRow("Quote number", lead.quoteNo);
    labelRow("Customer", lead.customer);
    // With several parts, a single part number or material would be wrong for the rest, so the
    // header gives the count and the body names each part.
    if (parts_.size() > 1) {
      labelRow("Parts quoted", std::to_string(parts_.size()));
    } else {
      labelRow("Part number", lead.partNo);
      labelRow("Description", lead.description);
      labelRow("Print", lead.printName);
      labelRow("Material", lead.material);
    }
    labelRow("Lead time", lead.leadTime);
    if (kind_ == QuotePdfKind::Customer) labelRow("Shipping", lead.shipping);
    y_ += 6;
  }

  void terms() {
    const std::string& t = parts_[0].terms;
    // The terms of the first part serve for all, and they are printed once, after the notes.
    if (!hasText(t)) return;
    heading("Terms and conditions");
    paragraph(trimmed(t), 8.5);
  }

  void customerOne() {
    const QuoteData& p = parts_[0];
    heading("Pricing");
    PdfTable prices;
    prices.head = {"Quantity", "Price each", "Lot total"};
    for (const auto& lot : p.lots) {
      prices.body.push_back(
          {shortestText(lot.qty), formatDollars(lot.priceEach), formatDollars(lot.lotTotal)});
    }
    table(std::move(prices));

    const double charge = oneTimeToolingCharge(p.quote);
    // No tooling charge means no table, instead of a line reading zero.
    if (charge > 0) {
      PdfTable t;
      t.head = {"One-time charge", "Amount"};
      t.body.push_back({"Tooling and fixturing, charged once", formatDollars(charge)});
      table(std::move(t));
    }
    notes(p.notes, false);
    terms();
  }

  void customerSeveral() {
    heading("Pricing");
    PdfTable prices;
    prices.head = {"Part number", "Description", "Material", "Quantity", "Price each", "Lot total"};
    prices.rightFrom = 3;
    PdfTable tooling;
    tooling.head = {"One-time charge", "Amount"};
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      const QuoteData& p = parts_[i];
      const std::string label = partLabel(p, static_cast<int>(i) + 1);
      // Name, description and material go on the part's first lot only: lots of 10, 50 and 100
      // give three rows with the last two blank on the left. A part without lots gives no row.
      bool first = true;
      for (const auto& lot : p.lots) {
        prices.body.push_back({first ? label : "", first ? p.description : "", first ? p.material : "",
                               shortestText(lot.qty), formatDollars(lot.priceEach),
                               formatDollars(lot.lotTotal)});
        first = false;
      }
      const double charge = oneTimeToolingCharge(p.quote);
      // Gathered during the same pass but drawn after it, so the charges of all the parts stand in
      // one table below the prices.
      if (charge > 0) {
        tooling.body.push_back(
            {"Tooling and fixturing for " + label + ", charged once", formatDollars(charge)});
      }
    }
    table(std::move(prices));
    if (!tooling.body.empty()) table(std::move(tooling));

    bool any = false;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      const QuoteData& p = parts_[i];
      if (!hasText(p.notes)) continue;
      // The heading is written before the first part that has notes, and only once. If no part has
      // any, it does not appear.
      if (!any) heading("Notes");
      any = true;
      // The number is the part's place in the whole list, not among those with notes, so an
      // unnamed third part is "Part 3" here and in the price table alike.
      paragraph(partLabel(p, static_cast<int>(i) + 1) + ": " + print::normalizeSymbols(p.notes), 10);
    }
    terms();
  }

  // The notes of a part under their heading; several-part documents write
  // look-alike symbols the one way.
  void notes(const std::string& text, bool normalize) {
    if (!hasText(text)) return;
    heading("Notes");
    paragraph(normalize ? print::normalizeSymbols(text) : text, 10);
  }

  void shopSeveral() {
    const int count = static_cast<int>(parts_.size());
    for (int i = 0; i < count; ++i) {
      const QuoteData& p = parts_[static_cast<std::size_t>(i)];
      // The first part follows the header on its page; each later one starts a page of its own.
      if (i > 0) newPage(46);
      std::string title = partLabel(p, i + 1);
      if (!p.description.empty()) title += ", " + p.description;
      font(PdfFont::Bold, 13, pdfTextColor);
      // Reads, for example, "Part 2 of 3: BR-100, Bracket".
      sink_.text(pdfMargin, y_,
                 "Part " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + title);
      sink_.setFont(PdfFont::Regular, 10);
      y_ += 16;
      labelRow("Print", p.printName);
      labelRow("Material", p.material);
      y_ += 6;
      partBody(p);
      notes(p.notes, true);
    }
  }

  void picture(const QuoteData& p) {
    if (!p.image || !p.image->jpeg) return;
    const double pw = p.image->width;
    const double ph = p.image->height;
    // Written as !(x > 0) so that a size that is not a number is turned away too; it would pass a
    // test for x <= 0.
    if (!(pw > 0) || !(ph > 0)) return;  // a picture without a size cannot be scaled
    const int id = sink_.loadJpeg(*p.image->jpeg);
    if (id < 0) return;  // not a JPEG the writer can use: the copy goes on without it
    const double W = pdfTextWidth;
    // The picture is fitted to the text width and then held to 300 high, and the width is worked
    // back from the height to keep its shape. A 1000 by 800 picture held to 300 high becomes 300 *
    // 1000 / 800 = 375 wide.
    const double h = std::min(300.0, W * ph / pw);
    const double w = h * pw / ph;
    sink_.drawImage(id, pdfMargin + (W - w) / 2, y_, w, h);
    sink_.setDrawColor(pdfRuleColor);
    sink_.setLineWidth(0.2);
    // The frame spans the whole text width even when the picture is narrower and centred inside
    // it.
    sink_.strokeRect(pdfMargin, y_, W, h);
    y_ += h + 16;
  }

  void operations(const QuoteData& p) {
    for (const auto& s : p.setups) {
      // A setup without operations gets no table, but partBody still adds its time to the cycle
      // time.
      if (s.ops.empty()) continue;
      heading(s.name + ", " + s.machine);
      PdfTable t;
      t.head = {"No.",          "Description", "Tool",  "RPM", "Feed, " + p.feedUnit,
                "Path / holes", "Cut",         "Rapid", "Time"};
      t.rightFrom = 3;
      t.boldLast = 1;
      t.fixedWidths[0] = 24;
      for (const auto& op : s.ops) {
        t.body.push_back({std::to_string(op.no), op.description, op.tool, op.rpm, op.feed, op.work,
                          formatMinSec(op.cutSec), formatMinSec(op.rapidSec),
                          formatMinSec(op.cutSec + op.rapidSec)});
      }
      const std::string changes =
          std::to_string(s.toolChanges) + (s.toolChanges == 1 ? " tool change" : " tool changes");
      // Each row needs nine cells to match the head, with the time in the last. A new column has
      // to be added here and in the adjusted row as well.
      t.body.push_back({"", "Setup total, with " + changes + " (" + formatMinSec(s.toolChangeSec) + ")", "",
                        "", "", "", "", "", formatMinSec(s.timedSec)});
      // At exactly 100 the used time is the timed one, and a second row would only repeat it.
      // Otherwise totalSec is shown as it was handed in, not worked out from the percentage here.
      if (s.adjustPct != 100) {
        t.body.push_back({"", "Cycle time used: " + shortestText(s.adjustPct) + "% of the timed cycle", "",
                          "", "", "", "", "", formatMinSec(s.totalSec)});
      }
      table(std::move(t));
    }
  }

  void partBody(const QuoteData& p) {
    picture(p);
    operations(p);

    double cycle = 0;
    // Adds the times after adjustment, so the line agrees with the "Cycle time used" rows and not
    // with the timed totals.
    for (const auto& s : p.setups) cycle += s.totalSec;
    // Held to the paragraph rule so a table ending low does not push the
    // line into the footer or off the page.
    if (y_ > kParagraphBreak) newPage(pdfMargin + 10);
    font(PdfFont::Bold, 10, pdfTextColor);
    sink_.text(pdfMargin, y_, "Cycle time per part: " + formatMinSec(cycle));
    sink_.setFont(PdfFont::Regular, 10);
    y_ += 20;

    std::vector<const QuoteRow*> timed;
    for (const auto& r : p.rows) {
      // Setups with no cycle time are left out of the table in both the priced and the times-only
      // copy.
      if (r.cycleSec > 0) timed.push_back(&r);
    }
    const records::QuoteSettings& q = p.quote;
    if (p.dollars) {
      heading("What the price is built from");
      PdfTable rows;
      rows.head = {"Setup", "Cycle, min:sec", "Load, sec", "Setup, hr", "Tools to set", "Rate, $/hr"};
      for (const QuoteRow* r : timed) {
        rows.body.push_back({r->name, formatMinSec(r->cycleSec), shortestText(r->loadSec),
                             shortestText(r->setupHours), toolsToSetText(*r, q), formatDollars(r->rate)});
      }
      table(std::move(rows));

      PdfTable inputs;
      inputs.head = {"Input", "Value"};
      // An absent rate and a rate of 0 are treated alike: both show "Highest setup rate" in the
      // table.
      const double labor = p.laborRate.value_or(0);
      inputs.body = {
          {"Material per part", formatDollars(q.materialCost)},
          {"Material markup", shortestText(q.materialMarkupPct) + "%"},
          {"Outside work per part", formatDollars(q.outsideCost)},
          {"Tooling and fixturing", toolingText(q)},
          {"Tool setup", shortestText(q.toolSetupMin) + " min per tool, " + shortestText(q.boreToolSetupMin) +
                             " min per bore bar or reamer"},
          {"First article inspection", shortestText(q.faiMin) + " min per lot"},
          {"Engineering and programming", shortestText(q.engineeringHr) + " hr per lot"},
          {"Inspection and engineering rate",
           p.laborRate && labor != 0 ? formatDollars(labor) + " per hour" : "Highest setup rate"},
          {"Margin", shortestText(q.marginPct) + "% of price"},
      };
      table(std::move(inputs));

      heading("Cost and price per part");
      PdfTable build;
      build.head = {"Per part"};
      // One column for each lot after the label. costBuildUpRows walks the same lots in the same
      // order, which keeps the figures under their own heading.
      for (const auto& lot : p.lots) build.head.push_back("Lot of " + shortestText(lot.qty));
      build.body = costBuildUpRows(p.lots);
      build.boldLast = 2;
      table(std::move(build));
    } else {
      heading("Time quoted");
      PdfTable rows;
      rows.head = {"Setup", "Cycle, min:sec", "Load, sec", "Setup, hr", "Tools to set"};
      for (const QuoteRow* r : timed) {
        rows.body.push_back({r->name, formatMinSec(r->cycleSec), shortestText(r->loadSec),
                             shortestText(r->setupHours), toolsToSetText(*r, q)});
      }
      table(std::move(rows));

      std::string lots;
      // The separator goes before every lot but the first: 10, 50 and 100 give "10, 50, 100".
      for (const auto& lot : p.lots) lots += (lots.empty() ? "" : ", ") + shortestText(lot.qty);
      PdfTable allowed;
      allowed.head = {"Allowed", "Time"};
      // The time per part is that of the first lot. With no lots it is 0, because front() must not
      // be called on an empty list.
      allowed.body = {
          {"Time per part, with loading", formatMinSec(p.lots.empty() ? 0 : p.lots.front().secEach)},
          {"First article inspection", shortestText(q.faiMin) + " min per lot"},
          {"Engineering and programming", shortestText(q.engineeringHr) + " hr per lot"},
          {"Lot sizes quoted", lots},
      };
      table(std::move(allowed));
    }
  }

  void footers() {
    // Counted after everything else is drawn, as "Page 1 of 3" needs the final number. A page
    // added later would have no footer and make the totals wrong.
    const int pages = sink_.pageCount();
    std::string left;
    if (kind_ == QuotePdfKind::Shop) {
      // The first part decides for the whole document whether the warning about cost and margin is
      // printed. The customer's copy leaves `left` empty and gets page numbers only.
      left = parts_[0].dollars ? "Shop copy. Shows cost and margin: not for the customer."
                               : "Shop copy. Times only.";
      left += " Estimated times. Verify before quoting.";
    }
    for (int i = 0; i < pages; ++i) {
      sink_.goToPage(i);
      font(PdfFont::Regular, 8, pdfMutedColor);
      if (!left.empty()) sink_.text(pdfMargin, kFooterY, left);
      textRight(kRight, kFooterY, "Page " + std::to_string(i + 1) + " of " + std::to_string(pages));
    }
  }

  PdfSink& sink_;
  QuotePdfKind kind_;
  const std::vector<QuoteData>& parts_;
  // The height where the next piece goes, on the sink's current page. Code that draws in the flow
  // has to move it on, or the next piece lands on top.
  double y_ = pdfMargin;
};

}  // namespace

// Takes the part number, else the print's file name without its ending, else "Part n". Callers
// count `n` from 1.
std::string partLabel(const QuoteData& data, int n) {
  if (!data.partNo.empty()) return data.partNo;
  std::string name = data.printName;
  for (std::string_view ext : {".pdf", ".tif", ".tiff", ".png", ".jpg", ".jpeg"}) {
    // Removes one ending at most: "plate.PDF" becomes "plate" and "plate.pdf.png" becomes
    // "plate.pdf". A name that is only ".pdf" ends up empty and falls through to the number.
    if (endsWithNoCase(name, ext)) {
      name.resize(name.size() - ext.size());
      break;
    }
  }
  if (!name.empty()) return name;
  return "Part " + std::to_string(n);
}

std::string toolingText(const records::QuoteSettings& quote) {
  // A negative cost counts as 0. So does one that is not a number, since std::max keeps its first
  // argument when the comparison is false, and the text is then "None" and not a stopped document.
  const double cost = std::max(0.0, quote.toolingCost.value_or(0));
  if (!(cost > 0)) return "None";
  if (quote.toolingSeparate.value_or(false)) {
    // Shows the cost and the amount billed. The second comes from the same call as the customer's
    // charge line, so the two copies agree.
    return formatDollars(cost) + ", billed once as its own line at " +
           formatDollars(oneTimeToolingCharge(quote));
  }
  const double qty = quote.toolingQty.valueOr(0);
  // A quantity of 250 reads "spread over 250 parts". An unset or zero quantity means the cost is
  // shared out anew in each lot.
  if (qty > 0) return formatDollars(cost) + ", spread over " + shortestText(qty) + " parts";
  return formatDollars(cost) + ", spread over each lot quoted";
}

std::vector<std::vector<std::string>> costBuildUpRows(const std::vector<LotPrice>& lots) {
  // Pairs a label with a pointer to a LotPrice member, so one loop below can read any line from
  // any lot. A new line of the build-up needs just one more entry in the table.
  struct Line {
    const char* label;
    double LotPrice::*field;
  };
  static const Line lines[] = {
      {"Machine time", &LotPrice::runEach},
      {"Setup share, with tool setup", &LotPrice::setupEach},
      {"First article inspection share", &LotPrice::faiEach},
      {"Engineering and programming share", &LotPrice::engineeringEach},
      {"Material, with markup", &LotPrice::materialEach},
      {"Outside work", &LotPrice::outsideEach},
      {"Tooling and fixturing share", &LotPrice::toolingEach},
      {"Cost per part", &LotPrice::costEach},
      {"Price per part", &LotPrice::priceEach},
      {"Lot total", &LotPrice::lotTotal},
  };
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> time = {"Time with loading, min:sec"};
  // Kept apart from the table of lines because it is a time and not an amount of money.
  for (const auto& lot : lots) time.push_back(formatMinSec(lot.secEach));
  rows.push_back(std::move(time));
  for (const auto& line : lines) {
    std::vector<std::string> row = {line.label};
    // A single amount that is not finite throws here and ends the whole table. With no lots the
    // rows hold their labels alone.
    for (const auto& lot : lots) row.push_back(formatDollars(lot.*line.field));
    rows.push_back(std::move(row));
  }
  return rows;
}

void composeQuoteDocument(PdfSink& sink, QuotePdfKind kind, const std::vector<QuoteData>& parts) {
  // No part still gives a document: the header and footer of an empty quote.
  static const std::vector<QuoteData> nothing(1);
  Composer(sink, kind, parts.empty() ? nothing : parts).run();
}

}  // namespace quorrel::quote
