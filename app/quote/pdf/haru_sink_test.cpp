/*
 * Runs HaruSink against the real libharu and reads the results back with readPdf, so the checks
 * see what a PDF reader sees. The tests cover page order, text measuring, JPEG embedding and the
 * error paths. A replacement HPDF_GetFont in this program forwards to the library unless
 * failFontLookup is set, which lets one test break the constructor half way.
 */
#include "app/quote/pdf/haru_sink.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <hpdf.h>

#include "app/quote/pdf/testing/pdf_probe.h"

namespace {
// Shared by the whole program, so a test that sets it must reset it before another sink is built.
bool failFontLookup = false;
}  // namespace

// Stands in for the writer's font lookup so a test can make it fail; all
// other calls reach the real one.
extern "C" HPDF_Font HPDF_GetFont(HPDF_Doc pdf, const char* fontName, const char* encodingName) {
  using GetFont = HPDF_Font (*)(HPDF_Doc, const char*, const char*);
  // RTLD_NEXT finds the next definition after this one, the library's own; a plain call would
  // recurse. The lookup is done once.
  static const auto real = reinterpret_cast<GetFont>(dlsym(RTLD_NEXT, "HPDF_GetFont"));
  return failFontLookup ? nullptr : real(pdf, fontName, encodingName);
}

namespace quorrel::quote {
namespace {

using testing::makeJpeg;
using testing::readPdf;

TEST(HaruSink, WritesLetterPagesAndGoesBackToEarlierOnes) {
  HaruSink sink;
  sink.addPage();
  sink.setFont(PdfFont::Bold, 16);
  sink.setTextColor({27, 32, 38});
  sink.text(40, 52, "First page \u2300.250");
  sink.addPage();
  sink.setFont(PdfFont::Regular, 10);
  sink.text(40, 52, "Second page");
  sink.setLineWidth(0.5);
  sink.setDrawColor({195, 201, 208});
  sink.line(40, 70, 572, 70);
  sink.setFillColor({31, 78, 140});
  sink.fillRect(40, 80, 100, 20);
  sink.strokeRect(40, 80, 100, 20);
  EXPECT_EQ(sink.pageCount(), 2);
  // Footers go on last, page by page.
  for (int i = 0; i < sink.pageCount(); ++i) {
    sink.goToPage(i);
    // Each page remembers its own font, so the new size has to reach both pages although it is the
    // same on each pass.
    sink.setFont(PdfFont::Regular, 8);
    sink.text(500, 770, "Page " + std::to_string(i + 1) + " of 2");
  }
  const auto bytes = sink.bytes();
  ASSERT_GT(bytes.size(), 100u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "%PDF-");

  const auto back = readPdf(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pages, 2);
  // The diameter sign U+2300 is written as byte D8, which code page 1252 reads as U+00D8.
  EXPECT_NE(back->pageTexts[0].find("First page \u00D8.250"), std::string::npos);
  EXPECT_NE(back->pageTexts[0].find("Page 1 of 2"), std::string::npos);
  EXPECT_NE(back->pageTexts[1].find("Second page"), std::string::npos);
  EXPECT_NE(back->pageTexts[1].find("Page 2 of 2"), std::string::npos);
}

TEST(HaruSink, MeasuresHelveticaFromItsMetrics) {
  HaruSink sink;
  sink.setFont(PdfFont::Regular, 10);
  // Helvetica: "H" is 722 units wide, "i" 222, a space 278.
  EXPECT_NEAR(sink.textWidth("H"), 7.22, 1e-9);
  // The units add up to 1444, which at size 10 is 14.44.
  EXPECT_NEAR(sink.textWidth("Hi i"), (722 + 222 + 278 + 222) / 100.0, 1e-9);
  sink.setFont(PdfFont::Bold, 10);
  EXPECT_NEAR(sink.textWidth("i"), 2.78, 1e-9);
  EXPECT_EQ(sink.textWidth(""), 0);
}

TEST(HaruSink, PassesJpegsThroughAndRefusesOtherBytes) {
  const auto jpeg = makeJpeg(40, 20);
  const auto info = readJpegInfo(jpeg);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 40);
  EXPECT_EQ(info->height, 20);
  EXPECT_EQ(info->components, 3);

  HaruSink sink;
  sink.addPage();
  const int id = sink.loadJpeg(jpeg);
  ASSERT_GE(id, 0);
  sink.drawImage(id, 40, 100, 200, 100);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Ten bytes end inside the first segment, so the marker walk runs out before it meets a frame
  // header.
  std::vector<std::uint8_t> truncated(jpeg.begin(), jpeg.begin() + 10);
  EXPECT_LT(sink.loadJpeg(png), 0);
  EXPECT_LT(sink.loadJpeg(truncated), 0);
  EXPECT_LT(sink.loadJpeg({}), 0);
  // Refused pictures must leave no error behind that would make this call raise.
  sink.text(40, 300, "still writing");

  const auto bytes = sink.bytes();
  // The JPEG is embedded as encoded.
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), jpeg.begin(), jpeg.end()), bytes.end());
  const auto back = readPdf(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->images, 1);
  EXPECT_NE(back->pageTexts[0].find("still writing"), std::string::npos);
}

TEST(HaruSink, DrawingWithoutAPageRaises) {
  HaruSink sink;
  EXPECT_THROW(sink.text(1, 1, "x"), std::runtime_error);
  EXPECT_THROW(sink.goToPage(0), std::runtime_error);
}

TEST(HaruSink, AFailedStartFreesTheDocument) {
  // The leak check at exit finds a document left behind.
  failFontLookup = true;
  EXPECT_THROW(HaruSink(), std::runtime_error);
  // Reached even though the constructor threw, since EXPECT_THROW catches the exception; the next
  // sink needs the real lookup.
  failFontLookup = false;
  HaruSink sink;
  EXPECT_EQ(sink.pageCount(), 0);
}

}  // namespace
}  // namespace quorrel::quote
