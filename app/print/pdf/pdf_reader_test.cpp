/*
 * Checks the PDF reader through its public interface. Most tests write a small PDF in memory as a
 * string of drawing operators, open and render it, and compare lines, text and pixels with numbers
 * worked out by hand. The operators count y up from the bottom of the page and the results count
 * it down from the top, so on a page 792 high a y of 100 comes back as 692; pixel checks then
 * multiply by the print scale of 3. Later tests split rendering into prepare and draw, to move the
 * drawing to another thread or to bound the memory of one half. The last test reads real prints
 * from fixture files.
 */
#include "app/print/pdf/pdf_reader.h"

#include <gtest/gtest.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include "app/print/pdf/test_pdf.h"
#include "app/print/print_facts.h"
#include "app/print/print_rules.h"
#include "app/print/test_fixtures.h"

namespace quorrel::print {
namespace {

using testing::onePagePdf;
using testing::PdfBuilder;

// Content that shows text with /F1 must be given these resources, or the font name refers to
// nothing.
const char* kHelvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

// Engine and document end with this call, so the result has to stand without them. The checks here
// are EXPECT because ASSERT needs a function that returns void; a PDF that does not open gives a
// default result, whose ok is false.
RenderResult renderFirst(const Blob& pdf) {
  PdfEngine engine;
  OpenResult opened = engine.open(pdf);
  EXPECT_TRUE(opened.document) << opened.error;
  if (!opened.document) return {};
  return engine.render(*opened.document, 1);
}

// A failed render gives an empty list, so callers assert the count before they index.
std::vector<PrintLine> linesOf(const std::string& content, const std::string& resources = "<< >>") {
  const RenderResult r = renderFirst(onePagePdf(content, resources));
  EXPECT_TRUE(r.ok) << r.error;
  return r.page.lines;
}

// The points must come in the same order as well as the same places. The ASSERT leaves only this
// helper, not the test that called it; it keeps the loop from indexing past the shorter list.
void expectPoints(const PrintLine& l, const std::vector<Point>& pts) {
  ASSERT_EQ(l.pts.size(), pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    EXPECT_NEAR(l.pts[i].x, pts[i].x, 1e-3) << i;
    EXPECT_NEAR(l.pts[i].y, pts[i].y, 1e-3) << i;
  }
}

TEST(PdfLines, StrokedRectangleFilledRectangleAndZeroWidthRectangle) {
  // Only the two stroked rectangles may give lines. The first spans y 100 to 150, which is 692 to
  // 642 from the top, and repeats its first corner to close; the one without width keeps just its
  // two ends.
  const auto lines = linesOf("100 100 200 50 re S 300 300 50 50 re f 100 300 0 50 re S");
  ASSERT_EQ(lines.size(), 2u);
  expectPoints(lines[0], {{100, 692}, {300, 692}, {300, 642}, {100, 642}, {100, 692}});
  // A rectangle without width stays a line: a dimension line drawn with re.
  expectPoints(lines[1], {{100, 492}, {100, 442}});
}

TEST(PdfLines, WidthAndDashesFromOperatorsAndGraphicsStates) {
  // Each stroke has its own y or its own state, and the results are expected in drawing order. The
  // dashes are cleared before /G1 is applied, so the dashes of the third line can only come from
  // the graphics state.
  const auto lines = linesOf(
      "[0 0] 0 d 10 10 m 20 10 l S "
      "[3 2] 0 d 10 20 m 20 20 l S [] 0 d "
      "/G1 gs 10 30 m 20 30 l S "
      "0 w 10 40 m 20 40 l S "
      "q 2 0 0 2 0 0 cm 1.5 w 10 30 m 20 30 l S Q",
      "<< /ExtGState << /G1 << /LW 7 /D [[4 0] 0] >> >> >>");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_FALSE(lines[0].dashed);  // a dash array of zeros draws solid
  EXPECT_DOUBLE_EQ(lines[0].w, 1);
  EXPECT_TRUE(lines[1].dashed);
  EXPECT_DOUBLE_EQ(lines[2].w, 7);
  // One entry of [4 0] is not zero, which is enough to count as dashed, unlike [0 0] above.
  EXPECT_TRUE(lines[2].dashed);
  EXPECT_DOUBLE_EQ(lines[3].w, 0);  // a hairline
  // The width is scaled by the matrix in force: 1.5 under a scale of 2 is 3.
  EXPECT_DOUBLE_EQ(lines[4].w, 3);
}

TEST(PdfLines, FormUnderTransformAndTheStateAfterIt) {
  PdfBuilder b;
  // The form is added first because the page's resources need its object number.
  const int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [2 0 0 2 0 0]",
                               "0.5 w 0 0 m 10 0 l S");
  // Inside the form both matrices apply: x 10 doubles to 20 and moves by 100 to 120, and the width
  // 0.5 becomes 1. After Do, the page's own state must be back: width 4, and only the move by 100,
  // so x 5 lands at 105.
  b.page("1 0 0 1 100 100 cm 4 w /Fm0 Do 0 0 m 5 0 l S",
         "<< /XObject << /Fm0 " + PdfBuilder::ref(form) + " >> >>");
  const RenderResult r = renderFirst(b.finish());
  ASSERT_EQ(r.page.lines.size(), 2u);
  expectPoints(r.page.lines[0], {{100, 692}, {120, 692}});
  EXPECT_DOUBLE_EQ(r.page.lines[0].w, 1);
  expectPoints(r.page.lines[1], {{100, 692}, {105, 692}});
  EXPECT_DOUBLE_EQ(r.page.lines[1].w, 4);
}

TEST(PdfLines, CircleDrawnAsTwoArcs) {
  // Two half circles of radius 50 about (300, 400), each stroked by itself.
  const auto lines = linesOf(
      "350 400 m 350 427.6 327.6 450 300 450 c 272.4 450 250 427.6 250 400 c S "
      "250 400 m 250 372.4 272.4 350 300 350 c 327.6 350 350 372.4 350 400 c S");
  // The two strokes must be joined into one entry that carries a circle. Its centre y is 792 - 400
  // = 392; the tolerances are wider than for points because Bezier arcs only come near a true
  // circle.
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_TRUE(lines[0].circle);
  EXPECT_NEAR(lines[0].circle->c.x, 300, 0.05);
  EXPECT_NEAR(lines[0].circle->c.y, 392, 0.05);
  EXPECT_NEAR(lines[0].circle->r, 50, 0.1);
}

TEST(PdfPages, RotatedAndCroppedPagesShareOneFrame) {
  // Turned a quarter: 792 wide, 612 high, the user-space origin at the top left.
  const RenderResult turned =
      renderFirst(onePagePdf("0 0 m 100 0 l S", "<< >>", "/MediaBox [0 0 612 792] /Rotate 90"));
  ASSERT_TRUE(turned.ok);
  // The quarter turn swaps the sides, and the bitmap follows: 792 x 3 = 2376 and 612 x 3 = 1836. A
  // user-space point (100, 0) comes out as (0, 100).
  EXPECT_DOUBLE_EQ(turned.page.width, 792);
  EXPECT_DOUBLE_EQ(turned.page.height, 612);
  EXPECT_EQ(turned.page.canvas.width, 2376);
  EXPECT_EQ(turned.page.canvas.height, 1836);
  ASSERT_EQ(turned.page.lines.size(), 1u);
  expectPoints(turned.page.lines[0], {{0, 0}, {0, 100}});

  // A crop box away from 0, 0: lines, text and bitmap all start at its corner.
  const RenderResult cropped = renderFirst(
      onePagePdf("100 500 m 400 500 l S BT /F1 10 Tf 110 480 Td (CROP) Tj ET 20 w 100 300 m 400 300 l S",
                 kHelvetica, "/MediaBox [0 0 612 792] /CropBox [100 100 400 500]"));
  ASSERT_TRUE(cropped.ok);
  // The crop box runs from 100 to 400 and from 100 to 500, so its top left corner (100, 500)
  // becomes 0, 0. The text at (110, 480) then starts at x 10 with its baseline at y 20.
  EXPECT_DOUBLE_EQ(cropped.page.width, 300);
  EXPECT_DOUBLE_EQ(cropped.page.height, 400);
  ASSERT_EQ(cropped.page.lines.size(), 2u);
  expectPoints(cropped.page.lines[0], {{0, 0}, {300, 0}});
  ASSERT_EQ(cropped.page.text.size(), 1u);
  EXPECT_NEAR(cropped.page.text[0].x0, 10, 1e-3);
  EXPECT_NEAR(cropped.page.text[0].y1, 20, 1e-3);
  // The thick line at y 200 of the page is black in the bitmap at scale 3.
  const Bitmap& bm = cropped.page.canvas;
  // The line is 20 wide about y 200, so it covers pixel rows 570 to 630; row 600 lies in its
  // middle and row 300 well clear of it. Only the first of the three colour bytes is read.
  EXPECT_EQ(*bm.at(450, 600), 0);
  EXPECT_EQ(*bm.at(450, 300), 255);
}

TEST(PdfPages, RenderSizeAndWhiteBackground) {
  const RenderResult r = renderFirst(onePagePdf("0 0 0 RG 10 w 0 400 m 612 400 l S"));
  ASSERT_TRUE(r.ok);
  const Bitmap& bm = r.page.canvas;
  EXPECT_EQ(bm.width, 1836);
  EXPECT_EQ(bm.height, 2376);
  auto at = [&](int x, int y) { return *bm.at(x, y); };
  EXPECT_EQ(at(0, 0), 255);
  // The stroke lies at 792 - 400 = 392 from the top, row 1176, and is 30 pixels thick, so the
  // sample is far from its softened edges.
  EXPECT_EQ(at(900, 392 * 3), 0);
}

TEST(PdfPages, AbsurdPageSizeGetsABoundedBitmap) {
  // 200,000 points long: even scale 0.5 would be 100,000 pixels wide.
  const RenderResult r =
      renderFirst(onePagePdf("0 50 m 200000 50 l S", "<< >>", "/MediaBox [0 0 200000 100]"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_DOUBLE_EQ(r.page.width, 200000);
  // Both sides shrink by one factor, which leaves the height at a 2000th of the width. The lines
  // are not scaled with the bitmap: they stay in page units and still reach x 200000.
  EXPECT_EQ(r.page.canvas.width, kMaxBitmapSide);
  EXPECT_EQ(r.page.canvas.height, 8);
  ASSERT_EQ(r.page.lines.size(), 1u);
  expectPoints(r.page.lines[0], {{0, 50}, {200000, 50}});
}

TEST(PdfText, RunsFromShownAndHiddenText) {
  // Mode 3 draws nothing, yet its text must be read. Mode 2 fills and then strokes the same
  // glyphs, which must give one run and not two. The two strings 100 points apart on one baseline
  // must stay separate runs.
  const RenderResult r =
      renderFirst(onePagePdf("BT /F1 12 Tf 3 Tr 72 700 Td (HIDDEN TEXT) Tj ET "
                             "BT /F1 12 Tf 2 Tr 72 600 Td (TWICE) Tj ET "
                             "BT /F1 12 Tf 0 Tr 72 500 Td (2.500) Tj 100 0 Td (MATL) Tj ET "
                             "BT /F1 12 Tf 0 1 -1 0 300 300 Tm (UP) Tj ET",
                             kHelvetica));
  ASSERT_TRUE(r.ok);
  std::vector<std::string> strs;
  for (const TextItem& t : r.page.text) strs.push_back(t.str);
  EXPECT_EQ(strs, (std::vector<std::string>{"HIDDEN TEXT", "TWICE", "2.500", "MATL", "UP"}));
  const TextItem& hidden = r.page.text[0];
  EXPECT_NEAR(hidden.x0, 72, 1e-3);
  // The box stands on the baseline and is one font size high: 792 - 700 = 92 at the bottom, 92 -
  // 12 = 80 at the top.
  EXPECT_NEAR(hidden.y0, 80, 1e-3);
  EXPECT_NEAR(hidden.y1, 92, 1e-3);
  EXPECT_GT(hidden.x1, 140);
  // Text turned a quarter: a tall, narrow box.
  const TextItem& up = r.page.text[4];
  // For turned text the font size is the width of the box, and the length of the word runs along
  // y.
  EXPECT_NEAR(up.x1 - up.x0, 12, 1e-3);
  EXPECT_GT(up.y1 - up.y0, 12);
}

// The bytes of a PDF encrypted with the passwords given.
Blob encrypted(const Blob& plain, const char* user, const char* owner) {
  // This context is separate from the one inside PdfEngine, so what is made here has to be dropped
  // here.
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  std::vector<std::uint8_t> out;
  fz_buffer* buf = fz_new_buffer_from_copied_data(ctx, plain->data(), plain->size());
  fz_stream* stm = fz_open_buffer(ctx, buf);
  pdf_document* doc = pdf_open_document_with_stream(ctx, stm);
  fz_buffer* result = fz_new_buffer(ctx, 1024);
  fz_output* o = fz_new_output_with_buffer(ctx, result);
  pdf_write_options opts = pdf_default_write_options;
  opts.do_encrypt = PDF_ENCRYPT_AES_256;
  // At most size - 1 bytes are copied, so the last byte keeps the zero it has from the default
  // options and the password stays terminated.
  std::strncpy(opts.upwd_utf8, user, sizeof opts.upwd_utf8 - 1);
  std::strncpy(opts.opwd_utf8, owner, sizeof opts.opwd_utf8 - 1);
  pdf_write_document(ctx, doc, o, &opts);
  fz_close_output(ctx, o);
  unsigned char* data = nullptr;
  const size_t len = fz_buffer_storage(ctx, result, &data);
  // The storage still belongs to the buffer, so the bytes are copied out before the buffer is
  // dropped.
  out.assign(data, data + len);
  fz_drop_output(ctx, o);
  fz_drop_buffer(ctx, result);
  pdf_drop_document(ctx, doc);
  fz_drop_stream(ctx, stm);
  fz_drop_buffer(ctx, buf);
  // The context goes last, since each drop before it needs it.
  fz_drop_context(ctx);
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(out));
}

Blob bytesOf(const std::string& s) {
  // Built from the string's whole range, so zero bytes inside it are kept.
  return std::make_shared<const std::vector<std::uint8_t>>(s.begin(), s.end());
}

TEST(PdfOpen, RefusesWhatIsNoReadablePdf) {
  const Blob plain = onePagePdf("0 0 m 10 10 l S");
  PdfEngine engine;
  EXPECT_FALSE(engine.open(encrypted(plain, "secret", "owner")).document);
  // Encrypted for its owner only: anyone may open it.
  EXPECT_TRUE(engine.open(encrypted(plain, "", "owner")).document);

  PdfBuilder empty;
  const Blob noPages = empty.finish();
  // The length is given because the literal holds zero bytes; without it the string would end
  // after the first 8. MuPDF can open pictures as documents too, so this checks that a PNG is
  // turned away all the same.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  // The cases include a null Blob and a PDF cut off after 20 bytes. Each has to fail with a
  // message, not just without a document.
  for (const Blob& bad : {bytesOf("hello, this is no PDF"), bytesOf(png), noPages, Blob{},
                          bytesOf(std::string(plain->begin(), plain->begin() + 20))}) {
    const OpenResult r = engine.open(bad);
    EXPECT_FALSE(r.document);
    EXPECT_FALSE(r.error.empty());
  }
}

TEST(PdfOpen, PagesOutOfRangeAndAbortedRenders) {
  PdfEngine engine;
  PdfBuilder b;
  b.page("0 0 m 10 10 l S");
  b.page("0 0 m 20 20 l S", "<< >>", "/MediaBox [0 0 200 100]");
  OpenResult opened = engine.open(b.finish());
  ASSERT_TRUE(opened.document);
  EXPECT_EQ(opened.document->pageCount(), 2);
  const RenderResult second = engine.render(*opened.document, 2);
  ASSERT_TRUE(second.ok);
  // The pages differ in size, so a width of 200 proves that number 2 is the second page and not
  // the first.
  EXPECT_DOUBLE_EQ(second.page.width, 200);
  EXPECT_FALSE(engine.render(*opened.document, 0).ok);
  EXPECT_FALSE(engine.render(*opened.document, 3).ok);
  RenderAbort abort;
  // The abort is set before the render starts, so the outcome does not depend on timing.
  abort.abort();
  const RenderResult stopped = engine.render(*opened.document, 1, &abort);
  EXPECT_FALSE(stopped.ok);
  EXPECT_TRUE(stopped.aborted);
}

TEST(PdfDrawing, OnAnotherThreadOutlivesItsEngineAndDocument) {
  PdfBuilder b;
  b.page("BT /F1 12 Tf 72 500 Td (2.500) Tj ET 0 0 0 RG 10 w 0 400 m 612 400 l S", kHelvetica);
  b.page("0 0 m 20 20 l S");
  auto engine = std::make_unique<PdfEngine>();
  OpenResult opened = engine->open(b.finish());
  ASSERT_TRUE(opened.document);
  PreparedPage prepared = engine->prepare(*opened.document, 1);
  ASSERT_TRUE(prepared.drawing) << prepared.failure.error;
  // The engine goes on with the document, then both go before the drawing.
  EXPECT_TRUE(engine->render(*opened.document, 2).ok);
  opened.document.reset();
  engine.reset();

  RenderResult r;
  // The drawing is also destroyed on this thread, so the last release of what it shares with the
  // engine happens away from the thread that made it. The join comes before the result is read, so
  // r needs no lock.
  std::thread([&] {
    r = prepared.drawing->draw();
    prepared.drawing.reset();
  }).join();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(*r.page.canvas.at(900, 392 * 3), 0);
  ASSERT_EQ(r.page.text.size(), 1u);
  EXPECT_EQ(r.page.text[0].str, "2.500");
  EXPECT_EQ(r.page.lines.size(), 1u);
}

// A small page whose text is set in a font embedded in its PDF: reading the
// page loads the font, and the engine's store letting go of it drops it.
Blob embeddedFontPdf(const std::string& text) {
  // Built once and kept for later calls, since the memory test asks for two such PDFs at every
  // step. The bytes are copied into the string before the context goes.
  static const std::string font = [] {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    int len = 0;
    const unsigned char* data = fz_lookup_base14_font(ctx, "Times-Roman", &len);
    std::string bytes(reinterpret_cast<const char*>(data), static_cast<std::size_t>(len));
    fz_drop_context(ctx);
    return bytes;
  }();
  PdfBuilder b;
  // The objects are added from the inside out, as each one names the number of the one before:
  // font file, descriptor, font, page.
  const int file = b.addStream("/Subtype /Type1C", font);
  const int descriptor = b.add(
      "<< /Type /FontDescriptor /FontName /Embedded /Flags 34 /FontBBox [-168 -218 1000 898] "
      "/ItalicAngle 0 /Ascent 683 /Descent -217 /CapHeight 662 /StemV 84 /FontFile3 " +
      PdfBuilder::ref(file) + " >>");
  const int f1 = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Embedded /FontDescriptor " +
                       PdfBuilder::ref(descriptor) + " >>");
  b.page("BT /F1 12 Tf 20 50 Td (" + text + ") Tj ET", "<< /Font << /F1 " + PdfBuilder::ref(f1) + " >> >>",
         "/MediaBox [0 0 200 100]");
  return b.finish();
}

// Runs f on a thread of its own and waits for it a generous while: an engine
// that hangs ends the test binary with a message, not at ctest's timeout.
template <typename F>
void withinSeconds(int seconds, const std::string& what, F f) {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  // The lambda refers to f and to the promise on this stack, so this function must not return
  // while the thread runs. A failed ASSERT inside f only leaves f, and the promise is still set.
  std::thread t([&] {
    f();
    done.set_value();
  });
  if (finished.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
    std::fprintf(stderr, "%s did not return within %d s: the PDF engine hangs.\n", what.c_str(), seconds);
    // A thread that hangs can't be joined, and returning without the join would leave it using a
    // dead stack frame, so the whole process ends here.
    std::abort();
  }
  t.join();
}

TEST(PdfMemory, ReadingAndDrawingAnswerWhereverTheBoundStopsAFont) {
  // Whichever allocation a page's memory bound refuses, also one that a font
  // being loaded (reading) or a glyph being made (drawing) asks for while
  // another document's fonts sit in the store, the page answers; the engine
  // goes on. The steps are finer than what loading the font allocates.
  enum class Bound { Reading, Drawing };
  for (const Bound bound : {Bound::Reading, Bound::Drawing}) {
    const std::string name = bound == Bound::Reading ? "reading" : "drawing";
    PdfEngine engine;
    OpenResult stored = engine.open(embeddedFontPdf("STORED"));
    ASSERT_TRUE(stored.document);
    RenderResult last;
    // The bound grows by 1024 bytes a step, up to just under 1 MiB, and the loop ends at the first
    // page that succeeds. HasFatalFailure is asked because an ASSERT inside the lambda leaves only
    // the lambda, not this loop.
    for (std::size_t limit = 1024; !last.ok && !HasFatalFailure() && limit < (std::size_t{1} << 20);
         limit += 1024) {
      const std::string what = "The " + name + " of a page bounded to " + std::to_string(limit) + " bytes";
      withinSeconds(20, what, [&] {
        // Its fonts go into the store, held by nothing else once let go.
        EXPECT_TRUE(engine.prepare(*stored.document, 1).drawing);
        // Opened anew at each step, so its font has to be loaded again under the new bound rather
        // than taken over from the step before.
        OpenResult fresh = engine.open(embeddedFontPdf("LOADED"));
        ASSERT_TRUE(fresh.document);
        // Declared before the prepared page, so it is destroyed after it.
        RenderAbort abort(limit);
        const bool reading = bound == Bound::Reading;
        // The bound goes to one half only. The other half runs without one, so a refusal can be
        // pinned on the half being tested.
        PreparedPage prepared = engine.prepare(*fresh.document, 1, reading ? &abort : nullptr);
        last = prepared.drawing ? prepared.drawing->draw(reading ? nullptr : &abort)
                                : std::move(prepared.failure);
      });
      // Two answers are accepted: a finished page, or the message for too much memory. Another
      // error would mean that a refused allocation surfaced as something else.
      ASSERT_TRUE(last.ok || last.error == kPageOverMemory) << what << ": " << last.error;
    }
    // Tells a loop that ended in success from one that ran out of steps.
    ASSERT_TRUE(last.ok) << name;
    ASSERT_EQ(last.page.text.size(), 1u) << name;
    EXPECT_EQ(last.page.text[0].str, "LOADED") << name;
    RenderResult again;
    // After all the refusals, the font of the other document must still be usable in the same
    // engine.
    withinSeconds(20, "The page of the stored fonts drawn again",
                  [&] { again = engine.render(*stored.document, 1); });
    ASSERT_EQ(again.page.text.size(), 1u) << name;
    EXPECT_EQ(again.page.text[0].str, "STORED") << name;
  }
}

TEST(PdfFixtures, RealPrintsOpenRenderAndRead) {
  struct Case {
    const char* file;
    std::vector<std::string> texts;  // runs the print must have, each its own
    double holeRadius;               // a hole circle the print draws
    int holes;
  } cases[] = {
      {"Gripper.PDF", {"16.00", "15.50", "7.00", "35.36", "DIMENSIONS ARE IN MILLIMETERS", "PLA"}, 9.35, 4},
      {"Aufspannung.PDF", {"6.95", "4.00", "MATERIAL:"}, 9.64, 2},
      {"Halter.PDF", {"Halter1", "45\u00B0"}, 12.47, 2},
  };
  PdfEngine engine;
  for (const Case& c : cases) {
    const std::string bytes = testing::fixtureBytes(std::string("prints/") + c.file);
    OpenResult opened = engine.open(bytesOf(bytes));
    ASSERT_TRUE(opened.document) << c.file << ": " << opened.error;
    const RenderResult r = engine.render(*opened.document, 1);
    ASSERT_TRUE(r.ok) << c.file;
    // A4 is about 595.3 by 841.9 points; three times that is about 1785.8 by 2525.7, and the
    // expected sizes drop the fraction.
    EXPECT_EQ(r.page.canvas.width, 1785) << c.file;  // A4 at scale 3
    EXPECT_EQ(r.page.canvas.height, 2525) << c.file;
    for (const std::string& t : c.texts) {
      EXPECT_TRUE(
          std::any_of(r.page.text.begin(), r.page.text.end(), [&](const TextItem& i) { return i.str == t; }))
          << c.file << " has no run " << t;
    }
    // Holes are told from other circles by their radius in page units, within 0.05. The count must
    // be exact, so a circle reported twice fails as much as a missed one.
    const auto holes = std::count_if(r.page.lines.begin(), r.page.lines.end(), [&](const PrintLine& l) {
      return l.circle && std::fabs(l.circle->r - c.holeRadius) < 0.05;
    });
    EXPECT_EQ(holes, c.holes) << c.file;
    const PrintFacts facts = readPrintFacts(1, r.page.text, r.page.lines);
    EXPECT_EQ(facts.unitsHint, PrintUnits::Mm) << c.file;
    EXPECT_FALSE(facts.scale) << c.file;     // tolerance stacks and zone marks agree on nothing
    EXPECT_FALSE(facts.material) << c.file;  // PLA is not in the tables
  }
}

}  // namespace
}  // namespace quorrel::print
