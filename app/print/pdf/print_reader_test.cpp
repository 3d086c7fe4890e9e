#include "app/print/pdf/print_reader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <future>
#include <thread>

#include "app/print/pdf/draw_gate.h"
#include "app/print/pdf/test_pdf.h"
#include "app/print/pdf/test_pictures.h"

namespace quorrel::print {
namespace {

using testing::DrawGate;
using testing::PdfBuilder;

// A print of `pages` pages, each with a dimension and its extension lines.
Blob print(int pages) {
  PdfBuilder b;
  for (int i = 0; i < pages; ++i) {
    b.page(
        "BT /F1 10 Tf 180 695 Td (2.500) Tj ET 100 700 m 300 700 l S 100 680 m 100 710 l S 300 680 m 300 710 "
        "l S",
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
  }
  return b.finish();
}

struct Opened {
  int document = 0;
  int pages = 0;
};

Opened open(PrintReader& reader, const Blob& pdf) {
  QSignalSpy spy(&reader, &PrintReader::pdfOpened);
  const quint64 ticket = reader.openPdf(pdf);
  EXPECT_TRUE(spy.wait(10000));
  if (spy.isEmpty()) return {};
  EXPECT_EQ(spy[0][0].toULongLong(), ticket);
  return {spy[0][1].toInt(), spy[0][2].toInt()};
}

TEST(PrintReader, OpensAndRendersWithFacts) {
  PrintReader reader;
  const Opened doc = open(reader, print(2));
  EXPECT_EQ(doc.pages, 2);
  QSignalSpy rendered(&reader, &PrintReader::pageRendered);
  const quint64 ticket = reader.renderPage(doc.document, 2);
  ASSERT_TRUE(rendered.wait(10000));
  EXPECT_EQ(rendered[0][0].toULongLong(), ticket);
  const auto page = rendered[0][2].value<PageRenderRef>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->page, 2);
  EXPECT_EQ(page->canvas.size(), QSize(1836, 2376));
  EXPECT_EQ(page->canvas.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(page->text.size(), 1u);
  ASSERT_TRUE(page->facts);
  EXPECT_EQ(page->facts->page, 2);
  EXPECT_EQ(page->facts->dims, 1);
}

TEST(PrintReader, NewerRenderOvertakesOlderOnesUnlessQueued) {
  PrintReader reader;
  const Opened doc = open(reader, print(3));
  QSignalSpy rendered(&reader, &PrintReader::pageRendered);
  QSignalSpy failed(&reader, &PrintReader::pageFailed);
  reader.renderPage(doc.document, 1);
  reader.renderPage(doc.document, 2);
  const quint64 last = reader.renderPage(doc.document, 3);
  ASSERT_TRUE(rendered.wait(10000));
  // A queued render asked after it answers after anything still on its way.
  const quint64 after = reader.renderPage(doc.document, 1, false, false);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !rendered.isEmpty() && rendered.last()[0].toULongLong() == after; }, 10000));
  ASSERT_EQ(rendered.size(), 2);
  EXPECT_EQ(rendered[0][0].toULongLong(), last);
  EXPECT_TRUE(failed.isEmpty());

  // A preview draws every page: its renders queue up and all answer in order.
  rendered.clear();
  for (int p = 1; p <= 3; ++p) reader.renderPage(doc.document, p, false, false);
  while (rendered.size() < 3 && rendered.wait(10000)) {
  }
  ASSERT_EQ(rendered.size(), 3);
  for (int i = 0; i < 3; ++i) {
    const auto page = rendered[i][2].value<PageRenderRef>();
    EXPECT_EQ(page->page, i + 1);
    EXPECT_FALSE(page->facts);
  }
}

TEST(PrintReader, FailuresAnswerToo) {
  PrintReader reader;
  QSignalSpy openFailed(&reader, &PrintReader::pdfFailed);
  const quint64 bad = reader.openPdf(std::make_shared<const std::vector<std::uint8_t>>(10, 'x'));
  ASSERT_TRUE(openFailed.wait(10000));
  EXPECT_EQ(openFailed[0][0].toULongLong(), bad);

  const Opened doc = open(reader, print(1));
  QSignalSpy pageFailed(&reader, &PrintReader::pageFailed);
  reader.renderPage(doc.document, 5);
  ASSERT_TRUE(pageFailed.wait(10000));
  EXPECT_EQ(pageFailed[0][2].toInt(), 5);
  reader.closeDocument(doc.document);
  reader.renderPage(doc.document, 1);
  ASSERT_TRUE(pageFailed.wait(10000));
  EXPECT_EQ(pageFailed.size(), 2);

  QSignalSpy pictureFailed(&reader, &PrintReader::pictureFailed);
  reader.pictureToPdf(std::make_shared<const std::vector<std::uint8_t>>(10, 'x'), "a.png", "image/png");
  EXPECT_TRUE(pictureFailed.wait(10000));
}

TEST(PrintReader, PictureBecomesPdfThatOpens) {
  QImage image(1200, 800, QImage::Format_RGB32);
  image.fill(Qt::white);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(QImageWriter(&buffer, "png").write(image));

  PrintReader reader;
  QSignalSpy pixels(&reader, &PrintReader::picturePixels);
  QSignalSpy converted(&reader, &PrintReader::pictureConverted);
  const quint64 ticket = reader.pictureToPdf(
      std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()), "p.png", "");
  ASSERT_TRUE(converted.wait(10000));
  ASSERT_EQ(pixels.size(), 1);
  EXPECT_EQ(pixels[0][0].toULongLong(), ticket);
  EXPECT_EQ(pixels[0][1].toInt(), 1200);
  const Blob pdf = converted[0][1].value<Blob>();
  EXPECT_EQ(open(reader, pdf).pages, 1);
}

// A picture is made beside the reader's other work: a PDF opens while a
// picture is still being made, and a picture let go is told to stop and
// never answers.
TEST(PrintReader, APictureBeingMadeHoldsNoOpenUpAndIsLetGo) {
  PrintReader reader;
  std::promise<void> entered, left;
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<bool> toldToStop = false;
  reader.setPictureMaker([&](const Blob&, const std::string&, const std::string&,
                             const std::function<void(int)>& onPixels, const std::atomic<bool>& stop) {
    onPixels(4000);
    entered.set_value();
    gate.wait();
    toldToStop = stop.load();
    PictureToPdfResult r;
    r.pdf = *print(1);
    left.set_value();
    return r;
  });
  QSignalSpy converted(&reader, &PrintReader::pictureConverted);
  QSignalSpy pixels(&reader, &PrintReader::picturePixels);
  Blob scan = testing::blobOf("scan");
  // The job holds the bytes until it has answered or chosen not to.
  const std::weak_ptr<const std::vector<std::uint8_t>> held = scan;
  const quint64 ticket = reader.pictureToPdf(std::move(scan), "scan.tif", "image/tiff");
  entered.get_future().wait();

  EXPECT_EQ(open(reader, print(2)).pages, 2) << "a PDF opens while the picture is made";
  reader.dropPicture(ticket);
  release.set_value();
  left.get_future().wait();
  EXPECT_TRUE(toldToStop);
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.expired(); }, 10000));
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(converted.isEmpty()) << "a picture let go never answers";
}

// The reader going tells a picture being made to stop and waits for it to
// end, so no picture thread outlives the program's image plugins.
TEST(PrintReader, GoingWaitsForThePicturesItLetsGo) {
  std::atomic<bool> ended = false;
  std::promise<void> entered;
  {
    PrintReader reader;
    reader.setPictureMaker([&](const Blob&, const std::string&, const std::string&,
                               const std::function<void(int)>&, const std::atomic<bool>& stop) {
      entered.set_value();
      while (!stop.load()) std::this_thread::yield();
      // A step still under way when told to stop.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ended = true;
      return PictureToPdfResult{};
    });
    reader.pictureToPdf(testing::blobOf("scan"), "scan.png", "image/png");
    entered.get_future().wait();
  }
  EXPECT_TRUE(ended);
}

// A picture past the pixel budget is refused with its reason.
TEST(PrintReader, APicturePastItsBudgetIsRefusedWithWhy) {
  PrintReader reader;
  QSignalSpy refused(&reader, &PrintReader::pictureRefused);
  const quint64 ticket = reader.pictureToPdf(testing::whiteTiff({QSize(20000, 20000)}), "sheet.tif", "");
  ASSERT_TRUE(refused.wait(10000));
  EXPECT_EQ(refused[0][0].toULongLong(), ticket);
  EXPECT_TRUE(refused[0][1].toString().startsWith("It has 400 million pixels"));
}

// The bytes a print was opened from stay held while any render of it is
// still drawing: how a test sees work the reader left behind.
using Held = std::weak_ptr<const std::vector<std::uint8_t>>;

TEST(PrintReader, SlowDrawingCostsNoWait) {
  auto reader = std::make_unique<PrintReader>();
  PdfBuilder b;
  b.page(testing::tangledPath(20000));  // minutes of drawing
  b.page("100 700 m 300 700 l S");
  Blob slow = b.finish();
  const Held slowBytes = slow;
  const Opened tangled = open(*reader, slow);
  slow.reset();
  QSignalSpy rendered(reader.get(), &PrintReader::pageRendered);
  DrawGate gate(*reader);
  reader->renderPage(tangled.document, 1);
  // Read, and drawing on a thread of its own.
  ASSERT_TRUE(gate.waitStarted());
  gate.open();

  // Another print opens and draws meanwhile...
  const Opened other = open(*reader, print(1));
  ASSERT_EQ(other.pages, 1);
  reader->renderPage(other.document, 1);
  ASSERT_TRUE(rendered.wait(10000));
  EXPECT_EQ(rendered[0][1].toInt(), other.document);
  // ...and another page of the slow print overtakes the slow one at once.
  const quint64 second = reader->renderPage(tangled.document, 2);
  ASSERT_TRUE(rendered.wait(10000));
  ASSERT_EQ(rendered.size(), 2);
  EXPECT_EQ(rendered[1][0].toULongLong(), second);

  // The first page, overtaken, was given up: its drawing stops at its next
  // allocation, and with its print closed and the reader gone, nothing
  // holds the print.
  reader->closeDocument(tangled.document);
  reader.reset();
  QElapsedTimer waited;
  waited.start();
  while (!slowBytes.expired() && waited.elapsed() < 60000) QTest::qWait(20);
  EXPECT_TRUE(slowBytes.expired());
}

// A page past its budget answers that it failed at once, and its drawing
// stops: by its time between two strokes, and by its memory even inside one
// long path, which no abort reaches. The reader goes on drawing other prints.
TEST(PrintReader, APagePastItsBudgetFailsAndStops) {
  using namespace std::chrono_literals;
  struct Case {
    const char* name;
    std::string content;
    DrawBudget budget;
    const char* error;
  };
  const Case cases[] = {
      {"time",
       testing::tangledStrokes(20000),
       {300ms, std::size_t{1} << 30},
       "The page takes longer to draw than a print may."},
      {"memory", testing::tangledPath(200000), {600s, std::size_t{64} << 20}, kPageOverMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintReader reader;
    reader.setDrawBudget(c.budget);
    Blob pdf = testing::onePagePdf(c.content);
    const Held bytes = pdf;
    const Opened doc = open(reader, pdf);
    pdf.reset();
    QSignalSpy failed(&reader, &PrintReader::pageFailed);
    QSignalSpy rendered(&reader, &PrintReader::pageRendered);
    QElapsedTimer waited;
    waited.start();
    const quint64 ticket = reader.renderPage(doc.document, 1);
    ASSERT_TRUE(failed.wait(20000));
    EXPECT_LT(waited.elapsed(), 15000);
    EXPECT_EQ(failed[0][0].toULongLong(), ticket);
    EXPECT_EQ(failed[0][3].toString().toStdString(), c.error);

    reader.setDrawBudget({});  // the renders from now on have the usual budget
    const Opened other = open(reader, print(1));
    reader.renderPage(other.document, 1);
    ASSERT_TRUE(rendered.wait(10000));
    EXPECT_EQ(rendered[0][1].toInt(), other.document);

    // Closed, the print is let go once its drawing has stopped.
    reader.closeDocument(doc.document);
    while (!bytes.expired() && waited.elapsed() < 30000) QTest::qWait(20);
    EXPECT_TRUE(bytes.expired());
    EXPECT_EQ(failed.size(), 1) << "it answers once";
  }
}

TEST(PrintReader, GoesAwayWithWorkQueued) {
  Blob pdf = print(1);
  const Held bytes = pdf;
  auto reader = std::make_unique<PrintReader>();
  DrawGate gate(*reader);
  const Opened doc = open(*reader, pdf);
  pdf.reset();
  for (int i = 0; i < 3; ++i) reader->renderPage(doc.document, 1, true, false);
  ASSERT_TRUE(gate.waitStarted());  // the first render drawing, the others queued
  reader.reset();
  EXPECT_FALSE(gate.passed()) << "the reader waited for its drawing to go";
  EXPECT_FALSE(bytes.expired()) << "the drawing under way lost its print";
  gate.open();
  // The drawing ends alone, answers no one and lets go of the print.
  QElapsedTimer waited;
  waited.start();
  while (!bytes.expired() && waited.elapsed() < 60000) QTest::qWait(20);
  EXPECT_TRUE(bytes.expired());
}

}  // namespace
}  // namespace quorrel::print
