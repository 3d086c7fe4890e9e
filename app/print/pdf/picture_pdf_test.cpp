/*
 * Checks the turning of pictures into PDFs by going all the way round. Pictures are drawn and
 * encoded in memory, or written by libtiff to a temporary file, then given to the converter, and
 * the PDF that comes out is opened and rendered by PdfEngine. Page sizes, orientation and colours
 * are thus judged on what a reader of the PDF would get. make() runs that path and gathers the
 * results in a Made; tests of the page limit and the stop flag call the decoder, the converter or
 * the PDF writer directly. Expected page sizes are in points: pixels / dpi * 72.
 */
#include "app/print/pdf/picture_pdf.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <QBuffer>
#include <QColor>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/print/pdf/test_pictures.h"
#include "app/print/print_rules.h"
#include "app/print/test_fixtures.h"

namespace quorrel::print {
namespace {

Blob toBlob(const QByteArray& bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

// A picture: left half red, right half blue.
QImage twoColours(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QPainter p(&image);
  // The integer half gives an odd column to blue, so a picture one pixel wide is all blue.
  p.fillRect(0, 0, w / 2, h, Qt::red);
  return image;
}

// Gives a null Blob when Qt has no writer for the format, which a caller can tell apart from a
// conversion that failed.
Blob encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(image)) return {};
  return toBlob(bytes);
}

// An empty optional means the tag is not written at all, which is a different case from writing
// RESUNIT_NONE.
struct Tag {
  std::optional<float> xres;
  std::optional<std::uint16_t> unit;
};

// A TIFF with one page per size, written by libtiff with the tags given.
Blob tiff(const std::vector<std::pair<QSize, Tag>>& pages) {
  // The directory and the file in it are deleted when this goes out of scope, so the bytes have to
  // be copied out before the return.
  QTemporaryDir dir;
  const std::string path = (dir.path() + "/t.tif").toStdString();
  TIFF* t = TIFFOpen(path.c_str(), "w");
  for (const auto& [size, tag] : pages) {
    // The tags below promise three 8-bit samples side by side, which is the layout of an RGB888
    // scan line; RGB32 has four bytes a pixel and would shift the colours.
    const QImage image = twoColours(size.width(), size.height()).convertToFormat(QImage::Format_RGB888);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(size.width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(size.height()));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (tag.xres) {
      TIFFSetField(t, TIFFTAG_XRESOLUTION, *tag.xres);
      TIFFSetField(t, TIFFTAG_YRESOLUTION, *tag.xres);
    }
    if (tag.unit) TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, *tag.unit);
    for (int y = 0; y < size.height(); ++y) {
      TIFFWriteScanline(t, const_cast<uchar*>(image.constScanLine(y)), static_cast<std::uint32_t>(y), 0);
    }
    // Ends the page and starts an empty directory, which is why every tag is set again on each
    // turn of the loop.
    TIFFWriteDirectory(t);
  }
  // Closing flushes what libtiff still holds, so the file is read back only after this.
  TIFFClose(t);
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string s = ss.str();
  return std::make_shared<const std::vector<std::uint8_t>>(s.begin(), s.end());
}

// What one conversion gave. A `heard` of -1 means the callback was never called. `pages` and
// `rendered` run side by side, one entry a page, and stay empty when no PDF was made or it did not
// open, so tests assert the count before they index them.
struct Made {
  PictureToPdfResult result;
  int heard = -1;
  int calls = 0;
  std::vector<std::pair<double, double>> pages;  // points
  std::vector<RenderedPage> rendered;
  std::string text;  // the PDF as text, to look for its image filter
};

// Passes no media type, so the file name is the only hint beside the bytes. When there is no PDF
// it returns early with the error, refusal and callback counts filled in, for the tests that
// expect a failure.
Made make(const Blob& picture, const char* name) {
  Made m;
  m.result = pictureToPdf(picture, name, "", [&](int pixels) {
    m.heard = pixels;
    ++m.calls;
  });
  if (m.result.pdf.empty()) return m;
  m.text.assign(m.result.pdf.begin(), m.result.pdf.end());
  // Declared before the opened document, so that the document is destroyed first and the engine
  // after it.
  PdfEngine engine;
  OpenResult opened = engine.open(std::make_shared<const std::vector<std::uint8_t>>(m.result.pdf));
  // EXPECT and a plain return, because gtest's ASSERT macros work only in functions that return
  // void.
  EXPECT_TRUE(opened.document) << opened.error;
  if (!opened.document) return m;
  for (int p = 1; p <= opened.document->pageCount(); ++p) {
    RenderResult r = engine.render(*opened.document, p);
    EXPECT_TRUE(r.ok);
    // The size is read before the next line moves the page away.
    m.pages.push_back({r.page.width, r.page.height});
    m.rendered.push_back(std::move(r.page));
  }
  return m;
}

// Takes the place as fractions of the canvas, each below 1: 0.25 on a canvas 1000 pixels wide is
// column 250, while 1.0 would be one past the last. The tests sample at the quarters, far from the
// middle edge where JPEG mixes red and blue, and compare with loose bounds since the colours do
// not come back exact.
QColor pixelAt(const RenderedPage& page, double fx, double fy) {
  const Bitmap& b = page.canvas;
  const int x = static_cast<int>(fx * b.width), y = static_cast<int>(fy * b.height);
  const std::uint8_t* p = b.at(x, y);
  return QColor(p[0], p[1], p[2]);
}

TEST(PictureToPdf, PngBecomesOneLandscapePageAt200Dpi) {
  const Made m = make(encoded(twoColours(3000, 2000), "png"), "print.png");
  ASSERT_EQ(m.pages.size(), 1u) << m.result.error;
  // 3000 / 200 * 72 = 1080 points, and 2000 / 200 * 72 = 720.
  EXPECT_NEAR(m.pages[0].first, 1080, 1e-3);
  EXPECT_NEAR(m.pages[0].second, 720, 1e-3);
  EXPECT_EQ(m.heard, 3000);
  EXPECT_EQ(m.calls, 1);
  EXPECT_EQ(m.result.pixels, 3000);
  EXPECT_FALSE(isLowDetail(m.heard));
  EXPECT_NE(m.text.find("/DCTDecode"), std::string::npos);  // the JPEG stored as encoded
  // The picture fills the page the right way round.
  EXPECT_GT(pixelAt(m.rendered[0], 0.25, 0.5).red(), 200);
  EXPECT_GT(pixelAt(m.rendered[0], 0.75, 0.5).blue(), 200);
  EXPECT_LT(pixelAt(m.rendered[0], 0.75, 0.5).red(), 60);
}

TEST(PictureToPdf, OtherFormatsAndLowDetail) {
  for (const char* format : {"jpeg", "bmp", "webp"}) {
    const Blob picture = encoded(twoColours(2000, 1000), format);
    if (!picture) {
      // A format without a writer fails the test but lets the remaining formats still be tried.
      ADD_FAILURE() << "Qt cannot write " << format << " here";
      continue;
    }
    const Made m = make(picture, (std::string("print.") + format).c_str());
    ASSERT_EQ(m.pages.size(), 1u) << format << ": " << m.result.error;
    EXPECT_NEAR(m.pages[0].first, 720, 1e-3) << format;
    EXPECT_NEAR(m.pages[0].second, 360, 1e-3) << format;
    EXPECT_EQ(m.heard, 2000);
    EXPECT_TRUE(isLowDetail(m.heard));
  }
}

TEST(PictureToPdf, LongPictureIsScaledOnItsCanvasButKeepsItsPageSize) {
  const Made m = make(encoded(twoColours(7000, 300), "png"), "strip.PNG");
  ASSERT_EQ(m.pages.size(), 1u);
  // The page size comes from the picture's own pixels, 7000 / 200 * 72 = 2520 and 300 / 200 * 72 =
  // 108. The stored image is scaled to the 6000 pixel limit, so its height is 300 * 6000 / 7000 =
  // 257.
  EXPECT_NEAR(m.pages[0].first, 2520, 1e-3);
  EXPECT_NEAR(m.pages[0].second, 108, 1e-3);
  EXPECT_NE(m.text.find("/Width 6000"), std::string::npos);
  EXPECT_NE(m.text.find("/Height 257"), std::string::npos);
}

TEST(PictureToPdf, TiffPagesWithTheirOwnResolution) {
  const Made two =
      make(tiff({{QSize(600, 300), {300.f, RESUNIT_INCH}}, {QSize(400, 800), {118.11f, RESUNIT_CENTIMETER}}}),
           "scan.tif");
  ASSERT_EQ(two.pages.size(), 2u) << two.result.error;
  EXPECT_NEAR(two.pages[0].first, 144, 1e-3);
  EXPECT_NEAR(two.pages[0].second, 72, 1e-3);
  // 118.11 pixels per centimetre * 2.54 = 299.9994 dpi, which makes this page about 96 by 192
  // points.
  EXPECT_NEAR(two.pages[1].first, 400 / 299.9994 * 72, 1e-3);  // portrait
  EXPECT_NEAR(two.pages[1].second, 800 / 299.9994 * 72, 1e-3);
  // The long side of the first page, not the 800 of the second, which is larger.
  EXPECT_EQ(two.heard, 600);
  EXPECT_EQ(two.result.notice, "");
  // Each page the right way round and in its own colours.
  for (const RenderedPage& page : two.rendered) {
    EXPECT_GT(pixelAt(page, 0.25, 0.5).red(), 200);
    EXPECT_LT(pixelAt(page, 0.25, 0.5).blue(), 60);
    EXPECT_GT(pixelAt(page, 0.75, 0.5).blue(), 200);
    EXPECT_LT(pixelAt(page, 0.75, 0.5).red(), 60);
  }

  // Resolutions that give no usable size fall back to 200 dpi: 500 pixels become 180 points. Taken
  // at its word, 1 pixel per inch would make a page 500 inches wide.
  struct Case {
    const char* name;
    Tag tag;
  } at200[] = {{"no resolution", {}},
               {"no absolute unit", {300.f, RESUNIT_NONE}},
               {"resolution 1", {1.f, RESUNIT_INCH}}};
  for (const Case& c : at200) {
    const Made m = make(tiff({{QSize(500, 400), c.tag}}), "scan.TIFF");
    ASSERT_EQ(m.pages.size(), 1u) << c.name;
    EXPECT_NEAR(m.pages[0].first, 180, 1e-3) << c.name;
    EXPECT_NEAR(m.pages[0].second, 144, 1e-3) << c.name;
  }
  // A resolution with no unit tag is per inch.
  const Made noUnit = make(tiff({{QSize(400, 400), {400.f, std::nullopt}}}), "scan.tif");
  ASSERT_EQ(noUnit.pages.size(), 1u);
  // 400 pixels at 400 dpi are one inch, 72 points; the fallback of 200 dpi would give 144, so the
  // two cannot be confused.
  EXPECT_NEAR(noUnit.pages[0].first, 72, 1e-3);
}

TEST(PictureToPdf, ATiffWithMorePagesThanAreReadSaysSo) {
  // One page over the limit. Pages of a single pixel keep the total far below the pixel budget, so
  // the result is a notice and not a refusal.
  const std::vector<std::pair<QSize, Tag>> pages(10'001, {QSize(1, 1), Tag{}});
  const PictureDecodeResult cut = decodePicturePages(tiff(pages), "scan.tif", "");
  EXPECT_EQ(cut.pages.size(), 10'000u);
  EXPECT_EQ(cut.notice, "Only the first 10,000 pages of this TIFF were opened.");
}

// Files of a few kilobytes whose headers state more pixels than a print may
// have are refused from the headers, before a page is decoded, and say why.
TEST(PictureToPdf, PicturesPastThePixelBudgetAreRefusedUndecoded) {
  // The first and last cases break the limit for one page. The middle one breaks only the limit
  // for the whole file: each page has 36 million pixels, below 150 million, but twelve have 432
  // million.
  struct Case {
    const char* name;
    Blob picture;
    const char* refusal;
  } cases[] = {
      {"sheet.tif", testing::whiteTiff({QSize(20000, 20000)}),
       "It has 400 million pixels, and a picture print can have at most 150 million on a page. Save it at a "
       "lower resolution, or as a PDF."},
      {"set.tif", testing::whiteTiff(std::vector<QSize>(12, QSize(6000, 6000))),
       "Its 12 pages have 432 million pixels together, and a picture print can have at most 300 million. "
       "Save it at a lower resolution or with fewer pages, or as a PDF."},
      {"photo.jpg", testing::jpegClaiming(QSize(30000, 20000)),
       "It has 600 million pixels, and a picture print can have at most 150 million on a page. Save it at a "
       "lower resolution, or as a PDF."},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.picture) << c.name;
    EXPECT_LT(c.picture->size(), 20'000u) << c.name;
    const Made m = make(c.picture, c.name);
    EXPECT_TRUE(m.result.pdf.empty()) << c.name;
    EXPECT_EQ(m.result.refusal, c.refusal) << c.name;
    EXPECT_EQ(m.calls, 0) << c.name << ": a page was decoded";
  }
}

// Told to stop, the work ends after the page it is on, and gives no PDF.
TEST(PictureToPdf, StopsWhenToldBetweenPages) {
  std::atomic<bool> stop = false;
  int heard = 0;
  const PictureToPdfResult r = pictureToPdf(
      testing::whiteTiff(std::vector<QSize>(3, QSize(300, 200))), "set.tif", "",
      [&](int) {
        // Setting the flag inside the callback, which comes before the PDF is built, stops the
        // work at a known point without a second thread or any timing.
        ++heard;
        stop = true;
      },
      &stop);
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(r.pdf.empty());
  EXPECT_TRUE(r.refusal.empty());
}

// The engine's writing of the pages stops too: told to stop, it gives no
// PDF, however many pages are still to be written.
TEST(PictureToPdf, TheWritingStopsWhenTold) {
  const Made one = make(testing::whiteTiff({QSize(30, 20)}), "one.tif");
  ASSERT_FALSE(one.result.pdf.empty());
  QImage white(30, 20, QImage::Format_RGB32);
  white.fill(Qt::white);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(white.save(&buffer, "JPEG"));
  const std::vector<PicturePdfPage> pages(2000,
                                          {std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()), 30, 20});
  std::atomic<bool> stop = true;
  const PdfBytesResult stopped = writePicturePdf(pages, &stop);
  EXPECT_TRUE(stopped.bytes.empty());
  // The same pages with the flag cleared do give a PDF, so the empty result above is owed to the
  // flag and not to the pages.
  stop = false;
  EXPECT_FALSE(writePicturePdf(pages, &stop).bytes.empty());
}

TEST(PictureToPdf, FixturePhotoOfAPrint) {
  const std::string s = testing::fixtureBytes("prints/Candle_holder.jpg");
  const Made m =
      make(std::make_shared<const std::vector<std::uint8_t>>(s.begin(), s.end()), "Candle_holder.jpg");
  ASSERT_EQ(m.pages.size(), 1u) << m.result.error;
  // 1653 x 2339 pixels at 200 dpi: an A4 page, and little detail.
  EXPECT_NEAR(m.pages[0].first, 1653 * 0.36, 1e-3);
  // 0.36 is 72 / 200, the points per pixel, so the page is 595.08 by 842.04 points.
  EXPECT_NEAR(m.pages[0].second, 2339 * 0.36, 1e-3);
  EXPECT_EQ(m.heard, 2339);
  EXPECT_TRUE(isLowDetail(m.heard));
  // The page holds nothing but the image, so whatever the photo shows, the engine finds no text or
  // lines in it.
  EXPECT_TRUE(m.rendered[0].text.empty());
  EXPECT_TRUE(m.rendered[0].lines.empty());
}

TEST(PictureToPdf, UnreadablePicturesFail) {
  const Blob garbage = toBlob(QByteArray("this is not a picture"));
  // The two names send the same bytes to both decoders, Qt's readers and libtiff; each has to
  // report an error without the callback being called.
  for (const char* name : {"print.png", "scan.tif"}) {
    const Made m = make(garbage, name);
    EXPECT_TRUE(m.result.pdf.empty()) << name;
    EXPECT_FALSE(m.result.error.empty()) << name;
    EXPECT_EQ(m.calls, 0) << name;
  }
  // A null Blob gives an empty PDF rather than a crash.
  EXPECT_TRUE(pictureToPdf(nullptr, "x.png", "").pdf.empty());
  EXPECT_EQ(writePicturePdf({}).error, "no pages");
}

}  // namespace
}  // namespace quorrel::print
