/*
 * Checks the quote documents by composing them onto a RecordingSink, which keeps each drawn text,
 * rectangle and picture with its page, position, size, font and colour. A test usually takes
 * samplePart, changes the fields it is about, runs compose and then looks texts up with find or
 * walks the drawn list in drawing order. Positions are exact page coordinates with y growing
 * downwards, from 40 at the left edge to 572 at the right, so a layout change shows up here as
 * changed numbers. Pages count from 0 in the records but from 1 in the printed footers.
 */
#include "app/quote/documents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "app/quote/pdf_layout.h"
#include "app/quote/testing/recording_sink.h"
#include "app/quote/testing/sample_quote.h"

namespace quorrel::quote {
namespace {

using testing::Drawn;
using testing::RecordingSink;

QuoteOpData op(int no, const std::string& name, double cut, double rapid) {
  // Inside this namespace, testing means the project's own helpers and not GoogleTest's namespace.
  // The two times are in seconds: cutting first, then rapid moves.
  return testing::sampleOp(no, name, cut, rapid);
}

using testing::samplePart;

// Returns the filled sink by value, so a caller that keeps a pointer from find must also keep the
// sink. A PriceNotShown passes straight through, which is why the throwing test calls
// composeQuoteDocument directly.
RecordingSink compose(QuotePdfKind kind, const std::vector<QuoteData>& parts) {
  RecordingSink sink;
  composeQuoteDocument(sink, kind, parts);
  return sink;
}

// Matches a part of a drawn text, where find needs the whole text. Use it for absence checks on
// wording that could sit inside a longer line, such as the footer.
bool anyText(const RecordingSink& sink, const std::string& part) { return sink.contains(part); }

// Each of `texts` is drawn whole somewhere in the document.
void expectDrawn(const RecordingSink& sink, const std::vector<std::string>& texts) {
  for (const auto& t : texts) EXPECT_NE(sink.find(t), nullptr) << t;
}

// None of `texts` is drawn whole anywhere in the document.
void expectNotDrawn(const RecordingSink& sink, const std::vector<std::string>& texts) {
  for (const auto& t : texts) EXPECT_EQ(sink.find(t), nullptr) << t;
}

TEST(QuoteDocuments, MinimalCustomerQuoteIsHeaderLabelRowsAndOnePricingTable) {
  QuoteData d = samplePart();
  d.customer.clear();
  d.description.clear();
  const auto sink = compose(QuotePdfKind::Customer, {d});
  EXPECT_EQ(sink.pages, 1);

  const Drawn* company = sink.find("Acme Machine");
  ASSERT_NE(company, nullptr);
  EXPECT_EQ(company->font, PdfFont::Bold);
  EXPECT_EQ(company->size, 16);
  EXPECT_DOUBLE_EQ(company->y, 52);
  const Drawn* title = sink.find("Quotation");
  ASSERT_NE(title, nullptr);
  // Right alignment is checked through the right edge, x + w, because x alone moves with the width
  // of the text. 572 is the left margin 40 plus the content width 532.
  EXPECT_NEAR(title->x + title->w, 572, 1e-9);
  EXPECT_DOUBLE_EQ(title->y, 44);
  EXPECT_EQ(title->color, pdfMutedColor);
  EXPECT_DOUBLE_EQ(sink.find("December 14, 2026")->y, 58);

  // Label rows 14 apart: an empty value leaves its row out. y after the rows
  // is 170 + 6; the pricing heading then goes at 176.
  const std::pair<const char*, double> rows[] = {
      {"Quote number", 86}, {"Part number", 100}, {"Print", 114},  {"Material", 128},
      {"Lead time", 142},   {"Shipping", 156},    {"Pricing", 176}};
  for (const auto& [label, y] : rows) {
    const Drawn* row = sink.find(label);
    ASSERT_NE(row, nullptr) << label;
    EXPECT_DOUBLE_EQ(row->y, y) << label;
  }
  ASSERT_NE(sink.find("Q-7"), nullptr);
  EXPECT_DOUBLE_EQ(sink.find("Q-7")->x, 130);
  expectNotDrawn(sink, {"Customer", "Description"});

  expectDrawn(sink, {"Quantity", "$37.86", "$378.57"});  // lot of 10: each, total
  expectNotDrawn(sink, {"One-time charge", "Notes", "Terms and conditions"});

  // The footer holds the page number only.
  const Drawn* page = sink.find("Page 1 of 1");
  ASSERT_NE(page, nullptr);
  EXPECT_DOUBLE_EQ(page->y, 770);
  EXPECT_EQ(page->size, 8);
  EXPECT_NEAR(page->x + page->w, 572, 1e-9);
  EXPECT_FALSE(anyText(sink, "Shop copy"));
  EXPECT_FALSE(anyText(sink, "Estimated times"));

  int fills = 0;
  // The comparison adds 1 for each filled rectangle. A second table on the page would bring a
  // second filled header and break the count.
  for (const auto& dr : sink.drawn) fills += dr.kind == Drawn::FillRect;
  EXPECT_EQ(fills, 1);  // one table header
}

// An amount that is no finite number would print as an empty price cell:
// no document is made with it, of either kind.
TEST(QuoteDocuments, AnAmountThatCannotBeShownMakesNoDocument) {
  QuoteData lot = samplePart();
  // The second lot is spoiled and the first left good, so the check has to reach past the first
  // lot of the table.
  lot.lots[1].lotTotal = HUGE_VAL;
  QuoteData rate = samplePart();
  rate.rows[0].rate = std::nan("");
  // The setup rate is tried on the shop copy alone, since the customer quotation prints prices by
  // lot and not the rates behind them.
  for (const auto& [what, part, kind] : {std::tuple{"lot total", lot, QuotePdfKind::Customer},
                                         std::tuple{"lot total", lot, QuotePdfKind::Shop},
                                         std::tuple{"setup rate", rate, QuotePdfKind::Shop}}) {
    QuoteData shown = part;
    // Without dollars the shop copy prints no money, so the bad amounts would not come up there.
    // The flag is set on a copy because the loop binds the part as const.
    shown.dollars = true;
    RecordingSink sink;
    EXPECT_THROW(composeQuoteDocument(sink, kind, {shown}), PriceNotShown) << what;
  }
  EXPECT_NO_THROW(compose(QuotePdfKind::Customer, {samplePart()}));
}

TEST(QuoteDocuments, ShippingOnlyOnTheCustomerQuoteLeadTimeOnBoth) {
  const auto customer = compose(QuotePdfKind::Customer, {samplePart()});
  const auto shop = compose(QuotePdfKind::Shop, {samplePart()});
  expectDrawn(customer, {"FOB shop", "3 weeks"});
  expectDrawn(shop, {"3 weeks", "Quote, shop copy"});
  expectNotDrawn(shop, {"FOB shop", "Shipping"});
}

TEST(QuoteDocuments, CustomerQuoteWithToolingNotesAndTerms) {
  QuoteData d = samplePart();
  // Both fields matter: a cost without toolingSeparate is spread into the part prices, and the
  // one-time charge line would not appear.
  d.quote.toolingCost = 140;
  d.quote.toolingSeparate = true;
  // The line break must split the notes into two drawn texts, since find below looks for each
  // sentence whole.
  d.notes = "Deburr all edges.\nBreak sharp corners.";
  // The blanks around the terms must be trimmed before drawing, or the whole-text lookup of "Net
  // 30." finds nothing.
  d.terms = "  Net 30.  ";
  const auto sink = compose(QuotePdfKind::Customer, {d});
  EXPECT_NE(sink.find("Tooling and fixturing, charged once"), nullptr);
  EXPECT_NE(sink.find("$200.00"), nullptr);  // 140 / (1 - 0.30)
  EXPECT_NE(sink.find("Deburr all edges."), nullptr);
  EXPECT_NE(sink.find("Break sharp corners."), nullptr);
  const Drawn* terms = sink.find("Net 30.");
  ASSERT_NE(terms, nullptr);
  EXPECT_EQ(terms->size, 8.5);
  EXPECT_LT(sink.find("Notes")->y, sink.find("Terms and conditions")->y);
}

TEST(QuoteDocuments, ShopCopyWithoutDollarsShowsNoMoney) {
  QuoteData d = samplePart();
  // A tooling cost gives the shop copy an amount it could show, so the search for a dollar sign
  // has something to catch. The test relies on samplePart leaving dollars off.
  d.quote.toolingCost = 140;
  const auto sink = compose(QuotePdfKind::Shop, {d});
  for (const auto& t : sink.texts()) EXPECT_EQ(t.text.find('$'), std::string::npos) << t.text;
  expectDrawn(sink, {"Time quoted", "Allowed", "Time per part, with loading",
                     "10:30",       // 600 s cycle + 30 s loading of the first lot
                     "1, 10",       // lot sizes quoted
                     "1 = 10 min",  // one tool to set
                     "Shop copy. Times only. Estimated times. Verify before quoting."});
  expectNotDrawn(sink, {"What the price is built from", "Margin"});
}

TEST(QuoteDocuments, ShopCopyWithDollarsShowsTheBuildUp) {
  QuoteData d = samplePart();
  d.dollars = true;
  const auto sink = compose(QuotePdfKind::Shop, {d});
  expectDrawn(sink,
              {"What the price is built from", "Rate, $/hr", "$60.00", "Highest setup rate", "30% of price",
               "None",  // no tooling
               "10 min per tool, 20 min per bore bar or reamer", "Lot of 10",
               "Shop copy. Shows cost and margin: not for the customer. Estimated times. Verify "
               "before quoting."});
  const std::pair<const char*, PdfFont> fonts[] = {
      {"Price per part", PdfFont::Bold}, {"Lot total", PdfFont::Bold}, {"Cost per part", PdfFont::Regular}};
  for (const auto& [label, font] : fonts) {
    const Drawn* row = sink.find(label);
    ASSERT_NE(row, nullptr) << label;
    EXPECT_EQ(row->font, font) << label;
  }

  // A labor rate above zero is stated as its own hourly amount. Zero counts as not set and goes
  // back to the wording for the highest setup rate.
  d.laborRate = 45;
  EXPECT_NE(compose(QuotePdfKind::Shop, {d}).find("$45.00 per hour"), nullptr);
  d.laborRate = 0;
  EXPECT_NE(compose(QuotePdfKind::Shop, {d}).find("Highest setup rate"), nullptr);
}

TEST(QuoteDocuments, OperationsTableClosesWithTotalAndAdjustedCycle) {
  QuoteData d = samplePart();
  // The percentage and the total are set to agree: 120% of a 600 s cycle is 720 s, printed as
  // 12:00.
  d.setups[0].adjustPct = 120;
  d.setups[0].totalSec = 720;
  const auto sink = compose(QuotePdfKind::Shop, {d});
  const Drawn* head = sink.find("Setup 1, Mill");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->font, PdfFont::Bold);
  EXPECT_EQ(head->size, 11);
  EXPECT_NE(sink.find("Feed, in/min"), nullptr);
  EXPECT_NE(sink.find("Path / holes"), nullptr);
  EXPECT_NE(sink.find("5:40"), nullptr);  // 300 s cut + 40 s rapid

  // Bold marks the closing row of the table. With an adjusted cycle that is the "Cycle time used"
  // row, so the setup total above it stays regular; at 100% that row is left out and the total
  // itself turns bold.
  const Drawn* total = sink.find("Setup total, with 2 tool changes (0:40)");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->font, PdfFont::Regular);
  const Drawn* used = sink.find("Cycle time used: 120% of the timed cycle");
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used->font, PdfFont::Bold);
  EXPECT_NE(sink.find("12:00"), nullptr);
  const Drawn* cycle = sink.find("Cycle time per part: 12:00");
  ASSERT_NE(cycle, nullptr);
  EXPECT_EQ(cycle->font, PdfFont::Bold);
  EXPECT_EQ(cycle->size, 10);

  // The number column is 24 wide: the description starts 24 + 3 in.
  EXPECT_NEAR(sink.find("Face")->x, 40 + 24 + 3, 1e-9);

  d.setups[0].adjustPct = 100;
  // Only the count changes, to reach the singular "tool change". The time in brackets is held
  // separately and stays at 0:40.
  d.setups[0].toolChanges = 1;
  const auto plain = compose(QuotePdfKind::Shop, {d});
  EXPECT_EQ(plain.find("Cycle time used: 100% of the timed cycle"), nullptr);
  EXPECT_EQ(plain.find("Setup total, with 1 tool change (0:40)")->font, PdfFont::Bold);
}

TEST(QuoteDocuments, UntimedSetupsHaveNoOperationsTable) {
  QuoteData d = samplePart();
  // Apart from its name and machine the setup keeps its default values, so it has no operations
  // and its heading must not be drawn either.
  QuoteSetupData idle;
  idle.name = "Setup 2";
  idle.machine = "Lathe";
  d.setups.push_back(idle);
  const auto sink = compose(QuotePdfKind::Shop, {d});
  EXPECT_EQ(sink.find("Setup 2, Lathe"), nullptr);
}

// Builds a print picture of the given pixel size. Four bytes are enough because the layout takes
// the proportions from width and height and does not decode the picture.
records::PrintImage picture(int w, int h) {
  records::PrintImage p;
  p.jpeg =
      std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0});
  p.width = w;
  p.height = h;
  return p;
}

// Returns the first record of that kind in drawing order, or null when there is none. The pointer
// goes into sink.drawn, so it must not be used after the sink is gone.
const Drawn* firstOf(const RecordingSink& sink, Drawn::Kind kind) {
  for (const auto& d : sink.drawn) {
    if (d.kind == kind) return &d;
  }
  return nullptr;
}

TEST(QuoteDocuments, PrintPictureFitsTheFramedBox) {
  struct Case {
    int w, h;
    double x, dw, dh;
  };
  // The picture is scaled to fit 532 by 300 with its proportions kept. For 2000 by 1000 the width
  // decides: 532 / 2000 = 0.266, which gives a height of 266. For 1000 by 2000 the height decides:
  // 300 / 2000 = 0.15, which gives 150 by 300 and a left edge of 40 + 191 = 231.
  const std::vector<Case> cases = {
      {2000, 1000, 40, 532, 266},                      // wide: full width
      {1000, 2000, 40 + (532 - 150) / 2.0, 150, 300},  // tall: 300 high, centred
  };
  for (const auto& c : cases) {
    QuoteData d = samplePart();
    d.image = picture(c.w, c.h);
    const auto sink = compose(QuotePdfKind::Shop, {d});
    const Drawn* img = firstOf(sink, Drawn::Image);
    ASSERT_NE(img, nullptr);
    EXPECT_NEAR(img->x, c.x, 1e-9);
    EXPECT_NEAR(img->w, c.dw, 1e-9);
    EXPECT_NEAR(img->h, c.dh, 1e-9);
    // Table outlines are stroked rectangles too, so this lookup depends on the frame being drawn
    // before the first table.
    const Drawn* frame = firstOf(sink, Drawn::StrokeRect);
    ASSERT_NE(frame, nullptr);
    EXPECT_DOUBLE_EQ(frame->x, 40);
    EXPECT_DOUBLE_EQ(frame->y, img->y);
    // The frame keeps the full content width even around a narrow picture; only its height follows
    // the picture.
    EXPECT_DOUBLE_EQ(frame->w, 532);
    EXPECT_DOUBLE_EQ(frame->h, c.dh);
    EXPECT_EQ(frame->lineWidth, 0.2);
    EXPECT_EQ(frame->color, pdfRuleColor);
    // The first setup heading follows 16 below the box.
    EXPECT_DOUBLE_EQ(sink.find("Setup 1, Mill")->y, img->y + c.dh + 16);
  }
}

TEST(QuoteDocuments, UnusablePicturesAreLeftOut) {
  // The bytes are those of a usable picture here, so the zero width alone must rule it out.
  QuoteData zero = samplePart();
  zero.image = picture(0, 100);
  QuoteData notJpeg = samplePart();
  notJpeg.image = picture(100, 100);
  // Here the size is good and only the leading bytes differ, so the layout has to look at the data
  // and not just at width and height.
  notJpeg.image->jpeg =
      std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
  for (const auto& d : {zero, notJpeg}) {
    const auto sink = compose(QuotePdfKind::Shop, {d});
    EXPECT_EQ(firstOf(sink, Drawn::Image), nullptr);
    // A picture that is left out must not stop the rest of the shop copy.
    EXPECT_NE(sink.find("Setup 1, Mill"), nullptr);
  }
  // The customer quotation never shows the print.
  QuoteData shown = samplePart();
  shown.image = picture(100, 100);
  // The sink is a temporary here; that works because the returned pointer is only compared with
  // null before the statement ends.
  EXPECT_EQ(firstOf(compose(QuotePdfKind::Customer, {shown}), Drawn::Image), nullptr);
}

TEST(QuoteDocuments, PartLabels) {
  struct Case {
    std::string partNo, printName;
    int n;
    std::string label;
  };
  // The cases fix the order part number, print name, "Part n". Letter case in the extension does
  // not matter, an extension that is not on the list stays (bracket.bmp), and just the last one is
  // removed, so shaft.v2.jpeg becomes shaft.v2.
  const std::vector<Case> cases = {
      {"BR-100", "bracket.pdf", 1, "BR-100"}, {"", "bracket.PDF", 2, "bracket"},
      {"", "bracket.bmp", 2, "bracket.bmp"},  {"", "plate.Tiff", 1, "plate"},
      {"", "shaft.v2.jpeg", 1, "shaft.v2"},   {"", "", 2, "Part 2"},
  };
  for (const auto& c : cases) {
    QuoteData d;
    d.partNo = c.partNo;
    d.printName = c.printName;
    EXPECT_EQ(partLabel(d, c.n), c.label) << c.printName;
  }
}

TEST(QuoteDocuments, ToolingText) {
  // A negative cost reads the same as no cost. Separate billing wins over a spread quantity: with
  // both given, the text names the one-time price and not the 50 parts.
  struct Case {
    std::optional<double> cost;
    std::optional<double> qty;
    bool separate;
    const char* text;
  } cases[] = {
      {std::nullopt, std::nullopt, false, "None"},
      {-5, std::nullopt, false, "None"},
      {500, std::nullopt, false, "$500.00, spread over each lot quoted"},
      {500, 50, false, "$500.00, spread over 50 parts"},
      {500, 50, true, "$500.00, billed once as its own line at $714.29"},  // 500 / 0.7
  };
  for (const Case& c : cases) {
    // The margin is left at its default, and the 714.29 case depends on that being 30%.
    records::QuoteSettings q;
    q.toolingCost = c.cost;
    // Assigned only when the case gives a quantity, so the other cases run with the default of the
    // settings.
    if (c.qty) q.toolingQty = *c.qty;
    if (c.separate) q.toolingSeparate = true;
    EXPECT_EQ(toolingText(q), c.text);
  }
}

TEST(QuoteDocuments, LongNotesWrapAndContinueOnANewPage) {
  QuoteData d = samplePart();
  std::string notes;
  // Each word carries its number and there is no line break in the text, so every break in the
  // drawn notes comes from wrapping.
  for (int i = 0; i < 1200; ++i) notes += "word" + std::to_string(i) + " ";
  d.notes = notes;
  const auto sink = compose(QuotePdfKind::Customer, {d});
  ASSERT_GE(sink.pages, 2);
  bool continued = false;
  for (const auto& t : sink.texts()) {
    // Picks out the wrapped note lines by their size of 10 and their leading word; headings, table
    // cells and footers are passed over.
    if (t.size != 10 || t.text.rfind("word", 0) != 0) continue;
    EXPECT_LE(t.w, 532 + 1e-9);
    EXPECT_LE(t.y, 752 + 12.5);  // a line starts at most at 752, the break rule
    // Records come in drawing order, so the first match on page index 1 is the top line of the
    // second page.
    if (t.page == 1 && !continued) {
      EXPECT_DOUBLE_EQ(t.y, 50);  // 40 + the size
      continued = true;
    }
  }
  // Without this the test would pass even if no note line had reached the second page.
  EXPECT_TRUE(continued);
  EXPECT_NE(sink.find("Page 2 of " + std::to_string(sink.pages)), nullptr);
}

TEST(QuoteDocuments, HeadingBelow702StartsANewPage) {
  // Enough lots to push the notes heading past 702 on the first page.
  QuoteData d = samplePart();
  d.notes = "Deburr.";
  // Lots are added one at a time, so the table end creeps down the page and the heading is checked
  // on both sides of the limit without the row height being written into the test. The test ends
  // at the first count that forces the new page.
  for (int lots = 20; lots < 40; ++lots) {
    d.lots.assign(static_cast<std::size_t>(lots), d.lots.front());
    const auto sink = compose(QuotePdfKind::Customer, {d});
    const Drawn* heading = sink.find("Notes");
    ASSERT_NE(heading, nullptr);
    // The Pricing table ends at y0; the heading would stand at y0 + 14.
    double tableEnd = 0;
    for (const auto& dr : sink.drawn) {
      // Takes the lowest bottom edge among the outlines on the first page as the end of the
      // pricing table.
      if (dr.kind == Drawn::StrokeRect && dr.page == 0) tableEnd = std::max(tableEnd, dr.y + dr.h);
    }
    if (tableEnd + 14 > 702) {
      EXPECT_EQ(heading->page, 1);
      EXPECT_DOUBLE_EQ(heading->y, 40);
      return;
    }
    EXPECT_EQ(heading->page, 0);
    EXPECT_DOUBLE_EQ(heading->y, tableEnd + 14);
  }
  FAIL() << "the notes heading never passed 702";
}

TEST(QuoteDocuments, CycleTimeLineKeepsClearOfTheFooter) {
  // Operations that end the table low on the page.
  QuoteData d = samplePart();
  // The number of operations grows until the cycle line no longer fits under the table. Each count
  // on the way also checks that the line stays at or above 752, and the test succeeds only once
  // the move to a new page has been seen.
  for (int ops = 20; ops < 60; ++ops) {
    d.setups[0].ops.clear();
    for (int i = 0; i < ops; ++i) d.setups[0].ops.push_back(op(i + 1, "Op", 10, 1));
    const auto sink = compose(QuotePdfKind::Shop, {d});
    const Drawn* line = nullptr;
    for (const auto& t : sink.drawn) {
      // The line is found by its opening words because the time after them changes with the
      // document.
      if (t.kind == Drawn::Text && t.text.rfind("Cycle time per part", 0) == 0) line = &t;
    }
    ASSERT_NE(line, nullptr);
    EXPECT_LE(line->y, 752);
    if (line->page == 1 && line->y == 50) return;  // moved to a new page, at 40 + 10
  }
  FAIL() << "no operation count put the cycle line past the bottom";
}

TEST(QuoteDocuments, FootersOnEveryPageDrawnLast) {
  QuoteData d = samplePart();
  // Enough operations for at least three pages, numbered on from 3.
  for (int i = 0; i < 120; ++i) d.setups[0].ops.push_back(op(i + 3, "Op", 10, 1));
  const auto sink = compose(QuotePdfKind::Shop, {d});
  ASSERT_GE(sink.pages, 3);
  const std::string total = std::to_string(sink.pages);
  std::size_t firstFooter = sink.drawn.size();
  for (int p = 0; p < sink.pages; ++p) {
    const std::string label = "Page " + std::to_string(p + 1) + " of " + total;
    const Drawn* page = sink.find(label);
    ASSERT_NE(page, nullptr) << label;
    EXPECT_EQ(page->page, p);
    EXPECT_EQ(page->color, pdfMutedColor);
    // The pointer returned by find goes into sink.drawn, so subtracting the start gives the
    // record's place in drawing order. The smallest place over all pages marks where the footers
    // begin.
    firstFooter = std::min(firstFooter, static_cast<std::size_t>(page - sink.drawn.data()));
  }
  int shopLines = 0;
  for (std::size_t i = 0; i < sink.drawn.size(); ++i) {
    const auto& t = sink.drawn[i];
    if (t.kind == Drawn::Text && t.text.rfind("Shop copy.", 0) == 0) {
      ++shopLines;
      // The shop line of the first page may be drawn just before its page number, hence the 1
      // taken off. Anything earlier would mean that a footer was drawn among the page contents.
      EXPECT_GE(i, firstFooter - 1);
    }
  }
  EXPECT_EQ(shopLines, sink.pages);
  // The operations table repeats its header on every page it spans.
  int headers = 0;
  for (const auto& t : sink.texts()) headers += t.text == "Path / holes";
  EXPECT_GE(headers, 2);
}

// The three parts take the three ways to a label: a part number, a print name without its
// extension, and the position "Part 3". Only the second has notes and tooling billed separately,
// so those texts must name it as "bracket".
std::vector<QuoteData> threeParts() {
  QuoteData a = samplePart();
  QuoteData b = samplePart();
  b.partNo.clear();
  b.printName = "bracket.PDF";
  b.description = "Plate";
  b.material = "Steel";
  // The text holds characters outside ASCII; the check on the notes compares only the start,
  // "bracket: Hold", and does not depend on how they are drawn.
  b.notes = "Hold \u2300.250 \u00B1.005";
  b.quote.toolingCost = 70;
  b.quote.toolingSeparate = true;
  QuoteData c = samplePart();
  c.partNo.clear();
  c.printName.clear();
  c.description.clear();
  return {a, b, c};
}

TEST(QuoteDocuments, SeveralPartsCustomerQuote) {
  const auto sink = compose(QuotePdfKind::Customer, threeParts());
  EXPECT_NE(sink.find("Parts quoted"), nullptr);
  EXPECT_NE(sink.find("3"), nullptr);
  EXPECT_EQ(sink.find("Part number")->color, pdfWhite);  // the column header, not a label row
  EXPECT_EQ(sink.find("Print"), nullptr);
  EXPECT_NE(sink.find("Lot total"), nullptr);
  // Each part has two lots and so two table rows. Repeating the label on each row would give 6
  // instead of 3.
  int labels = 0;
  for (const auto& t : sink.texts())
    labels += t.text == "BR-100" || t.text == "bracket" || t.text == "Part 3";
  EXPECT_EQ(labels, 3);  // each label only in its part's first row
  EXPECT_NE(sink.find("Tooling and fixturing for bracket, charged once"), nullptr);
  EXPECT_NE(sink.find("$100.00"), nullptr);  // 70 / 0.7
  ASSERT_NE(sink.find("Notes"), nullptr);
  EXPECT_TRUE(anyText(sink, "bracket: Hold"));
  // Right-aligned from the quantity on.
  const Drawn* qty = sink.find("Quantity");
  const Drawn* material = sink.find("Material");
  ASSERT_NE(material, nullptr);
  EXPECT_GT(qty->x, material->x);
}

TEST(QuoteDocuments, SeveralPartsShopCopyStartsEachPartOnItsOwnPage) {
  const auto sink = compose(QuotePdfKind::Shop, threeParts());
  const Drawn* first = sink.find("Part 1 of 3: BR-100, Bracket");
  const Drawn* second = sink.find("Part 2 of 3: bracket, Plate");
  // The label of this part is itself "Part 3", so the words appear twice. With no description the
  // title also ends without a comma.
  const Drawn* third = sink.find("Part 3 of 3: Part 3");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(first->page, 0);
  EXPECT_EQ(first->size, 13);
  EXPECT_EQ(second->page, 1);
  EXPECT_DOUBLE_EQ(second->y, 46);
  EXPECT_EQ(third->page, 2);
  // "Print" and "Material" label rows follow the title.
  bool printRow = false;
  // Walks the records because the "Print" row also appears on other pages and find cannot be told
  // which page to search. The row stands 16 below the title at 46.
  for (const auto& t : sink.texts()) {
    if (t.page == 1 && t.text == "Print") {
      EXPECT_DOUBLE_EQ(t.y, 62);
      printRow = true;
    }
  }
  EXPECT_TRUE(printRow);
  EXPECT_NE(sink.find("Page 3 of 3"), nullptr);
}

TEST(QuoteDocuments, CostBuildUpRows) {
  QuoteData d = samplePart();
  const auto rows = costBuildUpRows(d.lots);
  ASSERT_EQ(rows.size(), 11u);
  const std::vector<std::string> labels = {"Time with loading, min:sec",
                                           "Machine time",
                                           "Setup share, with tool setup",
                                           "First article inspection share",
                                           "Engineering and programming share",
                                           "Material, with markup",
                                           "Outside work",
                                           "Tooling and fixturing share",
                                           "Cost per part",
                                           "Price per part",
                                           "Lot total"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0], labels[i]);
    // One label and one cell for each of the two lots; column 2 below is the lot of 10.
    EXPECT_EQ(rows[i].size(), 3u);
  }
  EXPECT_EQ(rows[0][2], "10:30");
  // 10:30 is 630 s, and 630 / 3600 of an hour at $60.00 is $10.50.
  EXPECT_EQ(rows[1][2], "$10.50");
  EXPECT_EQ(rows[2][2], "$7.00");
  EXPECT_EQ(rows[9][2], "$37.86");
  // Ten times the printed 37.86 would be 378.60. The lot total has to come from the unrounded
  // price, about 37.857, and be rounded on its own.
  EXPECT_EQ(rows[10][2], "$378.57");
}

}  // namespace
}  // namespace quorrel::quote
