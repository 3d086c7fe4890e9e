#include "app/quote/documents.h"

#include <gtest/gtest.h>

#include "app/quote/pdf_layout.h"
#include "app/quote/testing/recording_sink.h"
#include "app/quote/testing/sample_quote.h"

namespace quorrel::quote {
namespace {

using testing::Drawn;
using testing::RecordingSink;

QuoteOpData op(int no, const std::string& name, double cut, double rapid) {
  return testing::sampleOp(no, name, cut, rapid);
}

using testing::samplePart;

RecordingSink compose(QuotePdfKind kind, const std::vector<QuoteData>& parts) {
  RecordingSink sink;
  composeQuoteDocument(sink, kind, parts);
  return sink;
}

bool anyText(const RecordingSink& sink, const std::string& part) { return sink.contains(part); }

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
  EXPECT_NEAR(title->x + title->w, 572, 1e-9);
  EXPECT_DOUBLE_EQ(title->y, 44);
  EXPECT_EQ(title->color, pdfMutedColor);
  EXPECT_DOUBLE_EQ(sink.find("December 14, 2026")->y, 58);

  // Label rows: an empty value leaves its row out.
  EXPECT_DOUBLE_EQ(sink.find("Quote number")->y, 86);
  EXPECT_DOUBLE_EQ(sink.find("Q-7")->x, 130);
  EXPECT_EQ(sink.find("Customer"), nullptr);
  EXPECT_EQ(sink.find("Description"), nullptr);
  EXPECT_DOUBLE_EQ(sink.find("Part number")->y, 100);
  EXPECT_DOUBLE_EQ(sink.find("Print")->y, 114);
  EXPECT_DOUBLE_EQ(sink.find("Material")->y, 128);
  EXPECT_DOUBLE_EQ(sink.find("Lead time")->y, 142);
  EXPECT_DOUBLE_EQ(sink.find("Shipping")->y, 156);
  // y after the rows is 170 + 6; the heading then goes at 176.
  EXPECT_DOUBLE_EQ(sink.find("Pricing")->y, 176);

  EXPECT_NE(sink.find("Quantity"), nullptr);
  EXPECT_NE(sink.find("$37.86"), nullptr);   // lot of 10, each
  EXPECT_NE(sink.find("$378.57"), nullptr);  // lot of 10, total
  EXPECT_EQ(sink.find("One-time charge"), nullptr);
  EXPECT_EQ(sink.find("Notes"), nullptr);
  EXPECT_EQ(sink.find("Terms and conditions"), nullptr);

  // The footer holds the page number only.
  const Drawn* page = sink.find("Page 1 of 1");
  ASSERT_NE(page, nullptr);
  EXPECT_DOUBLE_EQ(page->y, 770);
  EXPECT_EQ(page->size, 8);
  EXPECT_NEAR(page->x + page->w, 572, 1e-9);
  EXPECT_FALSE(anyText(sink, "Shop copy"));
  EXPECT_FALSE(anyText(sink, "Estimated times"));

  int fills = 0;
  for (const auto& dr : sink.drawn) fills += dr.kind == Drawn::FillRect;
  EXPECT_EQ(fills, 1);  // one table header
}

TEST(QuoteDocuments, ShippingOnlyOnTheCustomerQuoteLeadTimeOnBoth) {
  const auto customer = compose(QuotePdfKind::Customer, {samplePart()});
  const auto shop = compose(QuotePdfKind::Shop, {samplePart()});
  EXPECT_NE(customer.find("FOB shop"), nullptr);
  EXPECT_EQ(shop.find("FOB shop"), nullptr);
  EXPECT_EQ(shop.find("Shipping"), nullptr);
  EXPECT_NE(customer.find("3 weeks"), nullptr);
  EXPECT_NE(shop.find("3 weeks"), nullptr);
  EXPECT_NE(shop.find("Quote, shop copy"), nullptr);
}

TEST(QuoteDocuments, CustomerQuoteWithToolingNotesAndTerms) {
  QuoteData d = samplePart();
  d.quote.toolingCost = 140;
  d.quote.toolingSeparate = true;
  d.notes = "Deburr all edges.\nBreak sharp corners.";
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
  d.quote.toolingCost = 140;
  const auto sink = compose(QuotePdfKind::Shop, {d});
  for (const auto& t : sink.texts()) EXPECT_EQ(t.text.find('$'), std::string::npos) << t.text;
  EXPECT_NE(sink.find("Time quoted"), nullptr);
  EXPECT_NE(sink.find("Allowed"), nullptr);
  EXPECT_NE(sink.find("Time per part, with loading"), nullptr);
  EXPECT_NE(sink.find("10:30"), nullptr);  // 600 s cycle + 30 s loading of the first lot
  EXPECT_NE(sink.find("1, 10"), nullptr);  // lot sizes quoted
  EXPECT_NE(sink.find("1 = 10 min"), nullptr);
  EXPECT_EQ(sink.find("What the price is built from"), nullptr);
  EXPECT_EQ(sink.find("Margin"), nullptr);
  EXPECT_NE(sink.find("Shop copy. Times only. Estimated times. Verify before quoting."), nullptr);
}

TEST(QuoteDocuments, ShopCopyWithDollarsShowsTheBuildUp) {
  QuoteData d = samplePart();
  d.dollars = true;
  const auto sink = compose(QuotePdfKind::Shop, {d});
  EXPECT_NE(sink.find("What the price is built from"), nullptr);
  EXPECT_NE(sink.find("Rate, $/hr"), nullptr);
  EXPECT_NE(sink.find("$60.00"), nullptr);
  EXPECT_NE(sink.find("Highest setup rate"), nullptr);
  EXPECT_NE(sink.find("30% of price"), nullptr);
  EXPECT_NE(sink.find("None"), nullptr);  // no tooling
  EXPECT_NE(sink.find("10 min per tool, 20 min per bore bar or reamer"), nullptr);
  EXPECT_NE(sink.find("Lot of 10"), nullptr);
  EXPECT_EQ(sink.find("Price per part")->font, PdfFont::Bold);
  EXPECT_EQ(sink.find("Lot total")->font, PdfFont::Bold);
  EXPECT_EQ(sink.find("Cost per part")->font, PdfFont::Regular);
  EXPECT_NE(
      sink.find(
          "Shop copy. Shows cost and margin: not for the customer. Estimated times. Verify before quoting."),
      nullptr);

  d.laborRate = 45;
  EXPECT_NE(compose(QuotePdfKind::Shop, {d}).find("$45.00 per hour"), nullptr);
  d.laborRate = 0;
  EXPECT_NE(compose(QuotePdfKind::Shop, {d}).find("Highest setup rate"), nullptr);
}

TEST(QuoteDocuments, OperationsTableClosesWithTotalAndAdjustedCycle) {
  QuoteData d = samplePart();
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
  d.setups[0].toolChanges = 1;
  const auto plain = compose(QuotePdfKind::Shop, {d});
  EXPECT_EQ(plain.find("Cycle time used: 100% of the timed cycle"), nullptr);
  EXPECT_EQ(plain.find("Setup total, with 1 tool change (0:40)")->font, PdfFont::Bold);
}

TEST(QuoteDocuments, UntimedSetupsHaveNoOperationsTable) {
  QuoteData d = samplePart();
  QuoteSetupData idle;
  idle.name = "Setup 2";
  idle.machine = "Lathe";
  d.setups.push_back(idle);
  const auto sink = compose(QuotePdfKind::Shop, {d});
  EXPECT_EQ(sink.find("Setup 2, Lathe"), nullptr);
}

model::PrintImage picture(int w, int h) {
  model::PrintImage p;
  p.jpeg =
      std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0});
  p.width = w;
  p.height = h;
  return p;
}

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
    const Drawn* frame = firstOf(sink, Drawn::StrokeRect);
    ASSERT_NE(frame, nullptr);
    EXPECT_DOUBLE_EQ(frame->x, 40);
    EXPECT_DOUBLE_EQ(frame->y, img->y);
    EXPECT_DOUBLE_EQ(frame->w, 532);
    EXPECT_DOUBLE_EQ(frame->h, c.dh);
    EXPECT_EQ(frame->lineWidth, 0.2);
    EXPECT_EQ(frame->color, pdfRuleColor);
    // The first setup heading follows 16 below the box.
    EXPECT_DOUBLE_EQ(sink.find("Setup 1, Mill")->y, img->y + c.dh + 16);
  }
}

TEST(QuoteDocuments, UnusablePicturesAreLeftOut) {
  QuoteData zero = samplePart();
  zero.image = picture(0, 100);
  QuoteData notJpeg = samplePart();
  notJpeg.image = picture(100, 100);
  notJpeg.image->jpeg =
      std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
  for (const auto& d : {zero, notJpeg}) {
    const auto sink = compose(QuotePdfKind::Shop, {d});
    EXPECT_EQ(firstOf(sink, Drawn::Image), nullptr);
    EXPECT_NE(sink.find("Setup 1, Mill"), nullptr);
  }
  // The customer quotation never shows the print.
  QuoteData shown = samplePart();
  shown.image = picture(100, 100);
  EXPECT_EQ(firstOf(compose(QuotePdfKind::Customer, {shown}), Drawn::Image), nullptr);
}

TEST(QuoteDocuments, PartLabels) {
  struct Case {
    std::string partNo, printName;
    int n;
    std::string label;
  };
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
  model::QuoteSettings q;
  EXPECT_EQ(toolingText(q), "None");
  q.toolingCost = -5;
  EXPECT_EQ(toolingText(q), "None");
  q.toolingCost = 500;
  EXPECT_EQ(toolingText(q), "$500.00, spread over each lot quoted");
  q.toolingQty = 50.0;
  EXPECT_EQ(toolingText(q), "$500.00, spread over 50 parts");
  q.toolingSeparate = true;
  EXPECT_EQ(toolingText(q), "$500.00, billed once as its own line at $714.29");  // 500 / 0.7
}

TEST(QuoteDocuments, LongNotesWrapAndContinueOnANewPage) {
  QuoteData d = samplePart();
  std::string notes;
  for (int i = 0; i < 1200; ++i) notes += "word" + std::to_string(i) + " ";
  d.notes = notes;
  const auto sink = compose(QuotePdfKind::Customer, {d});
  ASSERT_GE(sink.pages, 2);
  bool continued = false;
  for (const auto& t : sink.texts()) {
    if (t.size != 10 || t.text.rfind("word", 0) != 0) continue;
    EXPECT_LE(t.w, 532 + 1e-9);
    EXPECT_LE(t.y, 752 + 12.5);  // a line starts at most at 752, the break rule
    if (t.page == 1 && !continued) {
      EXPECT_DOUBLE_EQ(t.y, 50);  // 40 + the size
      continued = true;
    }
  }
  EXPECT_TRUE(continued);
  EXPECT_NE(sink.find("Page 2 of " + std::to_string(sink.pages)), nullptr);
}

TEST(QuoteDocuments, HeadingBelow702StartsANewPage) {
  // Enough lots to push the notes heading past 702 on the first page.
  QuoteData d = samplePart();
  d.notes = "Deburr.";
  for (int lots = 20; lots < 40; ++lots) {
    d.lots.assign(static_cast<std::size_t>(lots), d.lots.front());
    const auto sink = compose(QuotePdfKind::Customer, {d});
    const Drawn* heading = sink.find("Notes");
    ASSERT_NE(heading, nullptr);
    // The Pricing table ends at y0; the heading would stand at y0 + 14.
    double tableEnd = 0;
    for (const auto& dr : sink.drawn) {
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
  for (int ops = 20; ops < 60; ++ops) {
    d.setups[0].ops.clear();
    for (int i = 0; i < ops; ++i) d.setups[0].ops.push_back(op(i + 1, "Op", 10, 1));
    const auto sink = compose(QuotePdfKind::Shop, {d});
    const Drawn* line = nullptr;
    for (const auto& t : sink.drawn) {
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
    firstFooter = std::min(firstFooter, static_cast<std::size_t>(page - sink.drawn.data()));
  }
  int shopLines = 0;
  for (std::size_t i = 0; i < sink.drawn.size(); ++i) {
    const auto& t = sink.drawn[i];
    if (t.kind == Drawn::Text && t.text.rfind("Shop copy.", 0) == 0) {
      ++shopLines;
      EXPECT_GE(i, firstFooter - 1);
    }
  }
  EXPECT_EQ(shopLines, sink.pages);
  // The operations table repeats its header on every page it spans.
  int headers = 0;
  for (const auto& t : sink.texts()) headers += t.text == "Path / holes";
  EXPECT_GE(headers, 2);
}

std::vector<QuoteData> threeParts() {
  QuoteData a = samplePart();
  QuoteData b = samplePart();
  b.partNo.clear();
  b.printName = "bracket.PDF";
  b.description = "Plate";
  b.material = "Steel";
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
    EXPECT_EQ(rows[i].size(), 3u);
  }
  EXPECT_EQ(rows[0][2], "10:30");
  EXPECT_EQ(rows[1][2], "$10.50");
  EXPECT_EQ(rows[2][2], "$7.00");
  EXPECT_EQ(rows[9][2], "$37.86");
  EXPECT_EQ(rows[10][2], "$378.57");
}

}  // namespace
}  // namespace quorrel::quote
