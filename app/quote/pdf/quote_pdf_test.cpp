/*
 * Builds whole quote documents from sample parts and reads them back as text, page counts and
 * image counts. The cases cover the customer quotation, shop copies with and without dollars,
 * several parts in one document, and a table long enough to break over pages. Because the real
 * writer is used, expected text is what survives the code page conversion, not always what was
 * typed.
 */
#include "app/quote/pdf/quote_pdf.h"

#include <gtest/gtest.h>

#include "app/quote/pdf/testing/pdf_probe.h"
#include "app/quote/testing/sample_quote.h"

namespace quorrel::quote {
namespace {

using testing::makeJpeg;
using testing::readPdf;
using testing::samplePart;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Keeps the record's width and height equal to those encoded in the JPEG.
records::PrintImage jpegPicture(int w, int h) {
  records::PrintImage p;
  p.jpeg = std::make_shared<const std::vector<std::uint8_t>>(makeJpeg(w, h));
  p.width = w;
  p.height = h;
  return p;
}

TEST(BuildQuotePdf, CustomerQuotationReadsBack) {
  QuoteData d = samplePart();
  // The diameter sign comes back as U+00D8 below, while the plus-minus sign is in the code page
  // and stays as it is.
  d.notes = "Anodize black. Hold \u2300.250 \u00B1.005.";
  const auto bytes = buildQuotePdf(QuotePdfKind::Customer, d);
  const auto back = readPdf(bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->pages, 1);
  const std::string& page = back->pageTexts[0];
  for (const char* text :
       {"Acme Machine", "Quotation", "December 14, 2026", "Q-7", "Bolt Works", "FOB shop", "Pricing",
        "Quantity", "$37.86", "$378.57", "Page 1 of 1", "Hold \u00D8.250 \u00B1.005."}) {
    EXPECT_TRUE(has(page, text)) << text << "\n" << page;
  }
  EXPECT_FALSE(has(page, "Shop copy"));
  EXPECT_EQ(back->images, 0);
}

TEST(BuildQuotePdf, ShopCopyWithoutDollarsHasNoDollarSign) {
  QuoteData d = samplePart();
  d.image = jpegPicture(300, 150);
  const auto back = readPdf(buildQuotePdf(QuotePdfKind::Shop, d));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->pages, 1);
  const std::string& page = back->pageTexts[0];
  // One dollar sign anywhere on the page fails the test, so this covers amounts in every section,
  // not just the price table.
  EXPECT_FALSE(has(page, "$")) << page;
  EXPECT_TRUE(has(page, "Time quoted"));
  EXPECT_TRUE(has(page, "Shop copy. Times only. Estimated times. Verify before quoting."));
  EXPECT_TRUE(has(page, "Page 1 of 1"));
  EXPECT_EQ(back->images, 1);
}

TEST(BuildQuotePdf, SeveralPartsShopCopyWithDollars) {
  QuoteData a = samplePart();
  a.dollars = true;
  a.image = jpegPicture(200, 400);
  QuoteData b = samplePart();
  b.partNo = "BR-200";
  b.image = jpegPicture(100, 100);
  // Replaces only the bytes; the record still claims 100 by 100. Three bytes are too short for
  // readJpegInfo, so loadJpeg returns -1 and the document is still made.
  b.image->jpeg = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'n', 'o', 't'});
  const auto back = readPdf(buildQuotePdf(QuotePdfKind::Shop, {a, b}));
  ASSERT_TRUE(back);
  // The first part's tall picture and build-up run onto a second page; the
  // second part starts a page of its own.
  ASSERT_EQ(back->pages, 3);
  EXPECT_TRUE(has(back->pageTexts[0], "Part 1 of 2: BR-100, Bracket"));
  // The two pages are joined because the section may start on either side of the page break.
  EXPECT_TRUE(has(back->pageTexts[0] + back->pageTexts[1], "Cost and price per part"));
  EXPECT_TRUE(has(back->pageTexts[2], "Part 2 of 2: BR-200, Bracket"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(has(back->pageTexts[static_cast<std::size_t>(i)], "Page " + std::to_string(i + 1) + " of 3"));
    EXPECT_TRUE(
        has(back->pageTexts[static_cast<std::size_t>(i)], "Shows cost and margin: not for the customer."));
  }
  EXPECT_EQ(back->images, 1);  // the second part's picture is not a JPEG and is left out
}

TEST(BuildQuotePdf, LongDocumentNumbersEveryPage) {
  QuoteData d = samplePart();
  // The 150 extra operations push the table over at least two page breaks.
  for (int i = 0; i < 150; ++i) d.setups[0].ops.push_back(testing::sampleOp(i + 3, "Op", 10, 1));
  const auto back = readPdf(buildQuotePdf(QuotePdfKind::Shop, d));
  ASSERT_TRUE(back);
  ASSERT_GE(back->pages, 3);
  // Taken from the finished document, so a layout change that alters the page count does not break
  // the test, but a wrong total in a footer does.
  const std::string total = std::to_string(back->pages);
  for (int i = 0; i < back->pages; ++i) {
    EXPECT_TRUE(
        has(back->pageTexts[static_cast<std::size_t>(i)], "Page " + std::to_string(i + 1) + " of " + total));
    EXPECT_TRUE(has(back->pageTexts[static_cast<std::size_t>(i)], "Path / holes"));  // repeated header
  }
}

}  // namespace
}  // namespace quorrel::quote
