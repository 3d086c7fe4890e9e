/*
 * Drives a PrintSession over a real store fixture and a fake print service, and checks what the
 * store, the session and the service hold after each step. Calls to open or render a print wait in
 * the fake until a test answers them with finishOpen, finishRender or settle, so a test decides
 * what happens between a request and its answer. Saves, captures, close requests and work beside
 * the window go through hooks that record or queue them. Many cases turn on order: a newer open,
 * page change, part switch or new quote comes first, and the older answer must then change
 * nothing.
 */
#include "app/frame/print_session.h"

#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <utility>

#include "app/base/text.h"
#include "app/frame/frame_rules.h"
#include "app/frame/testing/fake_print_service.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::frame {
namespace {

using records::Blob;

using testing::bytesOf;
using testing::FakeService;
using testing::pdf;

// Gives each test a fresh store, service and session. The hooks write into the fixture's own
// counters and strings, so a test reads there what the session asked of its surroundings.
struct SessionTest : ::testing::Test {
  SessionTest() {
    // Pictures painted at once.
    hooks.capture = [this](std::function<void()>) {
      // Counts the calls, so a test can tell that no picture was asked for from a picture that was
      // asked for and not kept.
      ++captures;
      std::promise<std::optional<records::PrintImage>> painted;
      // The value is set before the future is handed out, so the session finds the picture ready
      // at once. The `painted` callback is ignored, and a part's picture can be checked right
      // after the switch that took it.
      painted.set_value(records::PrintImage{bytesOf("jpeg"), 10, 10});
      return painted.get_future().share();
    };
    // Makes the file's bytes within the call and keeps them whatever `saveAnswer` says, so
    // `savedText` also changes on a declined or failed save. Check the return value or the dirty
    // flag to learn whether the quote counts as saved.
    hooks.saveFile = [this](const std::string& name, std::function<std::vector<std::uint8_t>()> make) {
      savedName = name;
      const auto bytes = make();
      savedText.assign(bytes.begin(), bytes.end());
      return saveAnswer;
    };
    hooks.requestClose = [this] { ++closeRequests; };
    // The session takes its hooks by value. A test that changes `hooks` later has to build a new
    // session, or the old one goes on with the copy it was given here.
    session = std::make_unique<PrintSession>(f.s(), service, hooks);
  }

  const store::State& st() { return f.st(); }
  std::string text(const Blob& b) { return b ? std::string(b->begin(), b->end()) : "<none>"; }
  // One 5 by 5 box is enough for hasWork to hold and for a clean quote to turn dirty, which is
  // what brings up the questions about keeping, clearing or saving.
  void addWork() { f.s().addSketch(1, store::testing::boxShape({0, 0}, {5, 5})); }
  std::size_t activeIndex() {
    for (std::size_t i = 0; i < st().parts->size(); ++i) {
      if ((*st().parts)[i].id == st().activePartId) return i;
    }
    // An index no test expects: if the active id is missing from the list, the comparison fails
    // instead of matching the first part by chance.
    return 99;
  }

  store::testing::StoreFixture f;
  FakeService service;
  SessionHooks hooks;
  // Declared after the store fixture and the service, so it is destroyed before them. It holds
  // references to both, and its destructor must still find them alive.
  std::unique_ptr<PrintSession> session;
  int captures = 0;
  int closeRequests = 0;
  ui::SaveResult saveAnswer = ui::SaveResult::Saved;
  std::string savedName, savedText;
};

// Follows an open through its two answers. The document's answer only queues a render of the first
// page; the name, page count, bytes and facts reach the store and session with the second answer.
// The count of 3 comes from finishOpen(3).
TEST_F(SessionTest, OnePrintOpensRendersAndStoresFacts) {
  session->openPrintFile(pdf("bracket.pdf"));
  EXPECT_TRUE(session->busy());
  service.finishOpen(3);
  ASSERT_EQ(service.renders.size(), 1u);
  EXPECT_TRUE(session->busy()) << "the first render is under way";
  EXPECT_FALSE(st().pdfName) << "the print shows once its first page is drawn";
  service.finishRender();
  EXPECT_EQ(st().pdfName, "bracket.pdf");
  EXPECT_EQ(st().pageCount, 3);
  EXPECT_EQ(text(session->printBytes()), "%PDF bracket.pdf");
  EXPECT_FALSE(session->busy());
  ASSERT_TRUE(session->rendered());
  EXPECT_TRUE(st().printFacts);
  EXPECT_TRUE(session->renderIsCurrent());
  EXPECT_TRUE(service.renders.empty()) << "the first page is drawn once";
}

// A PDF that opens but whose first page cannot be drawn (a page tree that
// holds itself) is refused as one that does not open, whether the work is
// to be cleared, kept or asked about: the open print and the work stay, and
// no question comes.
TEST_F(SessionTest, APrintThatCannotBeDrawnReplacesNothing) {
  session->openPrintFile(pdf("good.pdf"));
  service.settle();
  // A calibration doesn't count as work, so the next open takes the path that clears without
  // asking. That path would empty the calibrations, so finding one left shows that it didn't run.
  f.s().setCalibration(1, {0, 0}, {72, 0}, 1);
  // Held to compare pointers later: equality means the very same page object is still shown, not
  // an equal page drawn again.
  const auto rendered = session->rendered();
  const std::string refused =
      "Could not open \"loop.pdf\". Check that it is a PDF and is not password protected.";

  session->openPrintFile(pdf("loop.pdf"));  // no work yet: it would clear
  service.finishOpen();
  service.finishRender(false);
  EXPECT_EQ(session->error(), refused);
  EXPECT_EQ(st().pdfName, "good.pdf");
  EXPECT_EQ(st().calibrations->size(), 1u);

  addWork();
  // A copy of the project's fields, so the comparison further down catches a change in any of
  // them, not just in the name or the calibrations.
  const store::ProjectFields work = st().snapshot();
  session->openPrintFile(pdf("loop.pdf"));  // with work: it would ask
  service.finishOpen();
  EXPECT_FALSE(session->question()) << "asked only once the print draws";
  service.finishRender(false);
  EXPECT_FALSE(session->question());
  EXPECT_EQ(session->error(), refused);

  EXPECT_TRUE(st().snapshot() == work);
  EXPECT_EQ(st().pdfName, "good.pdf");
  EXPECT_EQ(text(session->printBytes()), "%PDF good.pdf");
  EXPECT_EQ(session->rendered(), rendered);
  EXPECT_TRUE(session->renderIsCurrent());
  EXPECT_FALSE(session->busy());
  // Documents are numbered as they open: good.pdf is 1 and the two tries of loop.pdf are 2 and 3.
  // Number 1 is missing here because it is still the open print.
  EXPECT_EQ(service.closed, (std::vector<int>{2, 3})) << "each refused document is closed";
}

// A newer open lets go of the print the older one tries at once: the older
// is over for the window, and its late answer changes nothing.
TEST_F(SessionTest, ANewerOpenLetsGoOfThePrintBeingTried) {
  session->openPrintFile(pdf("slow.pdf"));
  service.finishOpen();
  ASSERT_EQ(service.renders.size(), 1u);
  session->openPrintFile(pdf("next.pdf"));
  // Checked before the newer print has answered: the close has to come from the second open
  // itself, not from the late render.
  EXPECT_EQ(service.closed, (std::vector<int>{1})) << "closed when overtaken";
  // Answers next.pdf and queues its render behind the one slow.pdf left waiting. The next
  // finishRender therefore answers the overtaken print first.
  service.finishOpen();
  service.finishRender();  // the slow print's page, late
  EXPECT_TRUE(session->busy()) << "the newer print draws still";
  EXPECT_FALSE(st().pdfName);
  service.finishRender();
  EXPECT_EQ(st().pdfName, "next.pdf");
  EXPECT_FALSE(session->busy());
  EXPECT_EQ(service.closed, (std::vector<int>{1})) << "closed once";
}

// A newer open lets go of a picture still being made: the reader is told to
// stop it, the newer print opens without waiting for it, and its late answer
// changes nothing.
TEST_F(SessionTest, ANewerOpenLetsGoOfThePictureBeingMade) {
  // The fake keeps this picture in `held` until finishPicture is called, and settle passes it by.
  // That lets the newer print open completely while the picture is still unfinished.
  session->openPrintFile({"scan.tif", "image/tiff", bytesOf("held scan")});
  ASSERT_EQ(service.held.size(), 1u);
  // Taken as a base, because the first open may have dropped pictures too. The check then counts
  // just the drop made by the second open.
  const int drops = service.pictureDrops;
  session->openPrintFile(pdf("next.pdf"));
  EXPECT_EQ(service.pictureDrops, drops + 1) << "the picture is let go";
  service.settle();
  EXPECT_EQ(st().pdfName, "next.pdf");
  EXPECT_FALSE(session->busy());
  service.finishPicture();
  // The late picture could have led to a PDF being opened. Settling again would carry such an open
  // through to the end, so the checks below would see it.
  service.settle();
  EXPECT_EQ(st().pdfName, "next.pdf");
  EXPECT_EQ(text(session->printBytes()), "%PDF next.pdf");
  EXPECT_FALSE(session->busy());
}

// A large quote file is read beside the window: the window is busy with it
// and names it; letting it go, or opening a print meanwhile, keeps the quote
// in the window as it is, and the late reading changes nothing.
TEST_F(SessionTest, ALargeQuoteIsReadBesideTheWindowUntilLetGo) {
  std::deque<std::pair<std::function<void()>, std::function<void()>>> aside;
  // Keeps the work and its completion instead of running them, so the test can act in between, as
  // a user could while a large file is read.
  hooks.aside = [&](std::function<void()> work, std::function<void()> done) {
    aside.emplace_back(std::move(work), std::move(done));
  };
  session = std::make_unique<PrintSession>(f.s(), service, hooks);
  const auto runAside = [&] {
    ASSERT_FALSE(aside.empty());
    // The pair is moved out and removed from the queue before it runs, so whatever it queues in
    // turn stays for the next call.
    auto [work, done] = std::move(aside.front());
    aside.pop_front();
    work();
    done();
  };
  const records::Project project = f.s().toProject();

  session->openQuoteFile(testing::bigQuote("big.qplan", project, "big.pdf"));
  EXPECT_EQ(session->quoteReading(), "big.qplan");
  EXPECT_TRUE(session->busy());
  session->stopQuoteReading();
  EXPECT_FALSE(session->quoteReading());
  EXPECT_FALSE(session->busy());
  // Letting go doesn't take the work out of the queue: it still runs to its end. The completion
  // finds that the count of readings has moved on and drops the result.
  runAside();
  EXPECT_TRUE(service.opens.empty()) << "a reading let go opens nothing";

  session->openQuoteFile(testing::bigQuote("big.qplan", project, "big.pdf"));
  session->openPrintFile(pdf("next.pdf"));
  EXPECT_FALSE(session->quoteReading()) << "a print opened meanwhile overtakes it";
  runAside();
  service.settle();
  EXPECT_EQ(st().pdfName, "next.pdf");
  EXPECT_FALSE(session->busy());

  // Read to its end, it opens as any quote file does.
  f.s().clearDirty();
  session->openQuoteFile(testing::bigQuote("big.qplan", project, "big.pdf"));
  // Ends the reading of the quote file, but its print still has to go through the service. That is
  // why `quoteReading` is empty right after this, while the print's name is checked after settle.
  runAside();
  EXPECT_FALSE(session->quoteReading());
  service.settle();
  EXPECT_EQ(st().pdfName, "big.pdf");
  EXPECT_FALSE(session->busy());

  // A small one is read at once.
  session->openQuoteFile({"small.qplan", "", bytesOf("{not json")});
  // Far below the size that is read aside, so nothing is queued and the error is already set when
  // the call returns.
  EXPECT_TRUE(aside.empty());
  EXPECT_EQ(session->error(), "\"small.qplan\" is not a Quorrel quote file.");
}

TEST_F(SessionTest, RenderOvertakenByPageChangeIsIgnored) {
  session->openPrintFile(pdf("a.pdf"));
  service.finishOpen(3);
  service.finishRender();
  const auto first = session->rendered();
  // The session hears of page changes through the store, without being called. Both renders stay
  // queued and are answered oldest first, so page 2 arrives when the store is already at page 3.
  f.s().setPage(2);
  f.s().setPage(3);
  ASSERT_EQ(service.renders.size(), 2u);
  service.finishRender();  // page 2: overtaken
  EXPECT_EQ(session->rendered(), first) << "the previous page stays shown";
  EXPECT_TRUE(session->busy());
  service.finishRender();
  EXPECT_EQ(session->rendered()->page, 3);
  EXPECT_FALSE(session->busy());
}

TEST_F(SessionTest, RenderFailureNamesThePageAndKeepsThePicture) {
  session->openPrintFile(pdf("a.pdf"));
  service.finishOpen(3);
  service.finishRender();
  f.s().setPage(2);
  service.finishRender(false);
  EXPECT_EQ(session->error(), "Could not draw page 2 of this PDF.");
  // The store's page is 2 by now while the page shown is still 1. The two differ until a render
  // succeeds, so a view has to ask renderIsCurrent before it treats the drawing as the store's
  // page.
  EXPECT_EQ(session->rendered()->page, 1);
  EXPECT_FALSE(session->busy());

  // A page past its drawing budget says which budget it passed.
  f.s().setPage(3);
  service.failRender(PrintService::PastBudget::Memory);
  EXPECT_EQ(session->error(),
            "Could not draw page 3 of this PDF. The page needs more memory to draw than a print may take.");
  // Page 2 failed once already. Coming back to it from page 3 asks for a new render, so an earlier
  // failure doesn't block a page.
  f.s().setPage(2);
  service.failRender(PrintService::PastBudget::Time);
  EXPECT_EQ(session->error(), "Could not draw page 2 of this PDF. The page took too long to draw.");
  EXPECT_EQ(session->rendered()->page, 1);
}

TEST_F(SessionTest, NewQuoteDuringRenderLeavesNoBusy) {
  session->openPrintFile(pdf("a.pdf"));
  service.settle();
  f.s().setPage(2);
  ASSERT_TRUE(session->busy());
  // With no work there is no question, and the quote is replaced at once. Busy has to end here
  // too, although the service still owes the answer for page 2.
  session->newQuoteFlow();
  EXPECT_FALSE(session->busy());
  // The answer for the old document comes after the print is closed. It must bring back neither a
  // page nor facts, or the new quote would show the old print.
  service.finishRender();
  EXPECT_FALSE(session->busy());
  EXPECT_FALSE(session->rendered());
  EXPECT_FALSE(st().printFacts);
}

TEST_F(SessionTest, FailedOpensKeepThePreviousPrintWithExactMessages) {
  session->openPrintFile(pdf("good.pdf"));
  service.settle();
  const auto rendered = session->rendered();
  // Opening good.pdf may have marked the quote as changed. Starting clean lets the last checks
  // show that a failed open doesn't mark it.
  f.s().clearDirty();

  session->openPrintFile(pdf("broken.pdf", "bad pdf"));
  // The text "bad pdf" makes the open answer with no document. There is thus nothing to render and
  // nothing to close, unlike a print that opens and then fails to draw.
  service.finishOpen();
  EXPECT_EQ(session->error(),
            "Could not open \"broken.pdf\". Check that it is a PDF and is not password protected.");
  // The fake answers pictures within the call unless they are held, so the error stands here
  // without a finish call.
  session->openPrintFile({"scan.png", "image/png", bytesOf("bad picture")});
  EXPECT_EQ(session->error(),
            "Could not open \"scan.png\". Check that it is a TIF, JPG or PNG picture of the print.");
  session->openPrintFile({"huge.tif", "image/tiff", bytesOf("scan past its budget")});
  EXPECT_EQ(session->error(), "Could not open \"huge.tif\". " + std::string(testing::kPixelsRefusal));

  EXPECT_EQ(st().pdfName, "good.pdf");
  EXPECT_EQ(text(session->printBytes()), "%PDF good.pdf");
  EXPECT_EQ(session->rendered(), rendered);
  EXPECT_FALSE(f.s().isDirty());
  EXPECT_FALSE(session->busy());
  EXPECT_TRUE(service.closed.empty()) << "the open document stays open";
}

TEST_F(SessionTest, PictureBecomesPdfAndSmallOnesGetTheNotice) {
  session->openPrintFile({"small scan.jpg", "image/jpeg", bytesOf("small scan")});
  service.settle();
  EXPECT_EQ(st().pdfName, "small scan.jpg") << "a picture keeps its own name";
  EXPECT_EQ(text(session->printBytes()), "%PDF from small scan");
  EXPECT_EQ(st().notice, std::string(kLowDetailNotice));

  // Puts the first picture's notice away, so that finding none after big.tif shows that this
  // picture raised none.
  f.s().setNotice(std::nullopt);
  session->openPrintFile({"big.tif", "image/tiff", bytesOf("big")});
  service.settle();
  EXPECT_FALSE(st().notice);

  // The reader's own word on the picture shows too, after the low-detail one.
  session->openPrintFile({"big long.tif", "image/tiff", bytesOf("big long")});
  service.settle();
  EXPECT_EQ(st().notice, std::string(testing::kTiffCutNotice));
  session->openPrintFile({"small long.tif", "image/tiff", bytesOf("small long")});
  service.settle();
  // Both notices apply to this picture and are joined with one space: low detail first, then the
  // reader's own. "big long" above had just the second, so neither depends on the other.
  EXPECT_EQ(st().notice, std::string(kLowDetailNotice) + " " + testing::kTiffCutNotice);
}

TEST_F(SessionTest, OpeningOverWorkAsksKeepOrClear) {
  session->openPrintFile(pdf("a.pdf"));
  service.settle();
  f.s().setCalibration(1, {0, 0}, {72, 0}, 1);
  addWork();
  session->openPrintFile(pdf("rev b.pdf"));
  EXPECT_FALSE(session->question()) << "asked once the new print draws";
  service.settle();
  ASSERT_TRUE(session->question());
  EXPECT_EQ(session->question()->title, "This part already has tool paths or stock");
  EXPECT_EQ(session->question()->text,
            "Opening \"rev b.pdf\" can keep them, for a new revision of the same print, or clear them.");
  ASSERT_EQ(session->question()->options.size(), 2u);
  EXPECT_EQ(session->question()->options[0].label, "Keep them");
  EXPECT_TRUE(session->question()->options[0].primary);
  // Options are counted from 0 without "Cancel": 0 keeps the work and the calibration, 1 clears
  // both.
  session->answer(0);
  service.settle();
  EXPECT_EQ(st().pdfName, "rev b.pdf");
  EXPECT_EQ(st().calibrations->size(), 1u);
  EXPECT_TRUE(hasWork(st()));

  session->openPrintFile(pdf("other.pdf"));
  service.settle();
  session->answer(1);
  EXPECT_EQ(st().pdfName, "other.pdf");
  EXPECT_TRUE(st().calibrations->empty());
  EXPECT_FALSE(hasWork(st()));
  EXPECT_EQ(st().mode, store::Mode::Calibrate) << "clearing goes to the next guided step";
  // A render queued here would mean that the page drawn before the question was thrown away and
  // asked for again.
  EXPECT_TRUE(service.renders.empty()) << "the page drawn to try the print is shown";

  // Cancelled, the print read for the question is closed and nothing changes.
  addWork();
  session->openPrintFile(pdf("third.pdf"));
  service.settle();
  session->cancelQuestion();
  EXPECT_EQ(st().pdfName, "other.pdf");
  EXPECT_TRUE(hasWork(st()));
  // The new print stays open in the service while the question is shown. Cancelling has to close
  // it, and `lastDoc` is the number of that latest document.
  EXPECT_EQ(service.closed.back(), service.lastDoc);
}

// A part without work takes the first print itself, so three files give three parts with index 0
// active. A part with work is left alone: the same three files then give 1 + 3 = 4 parts, and the
// first print lands at index 1.
TEST_F(SessionTest, SeveralPrintsOnAFreshPartVersusOneWithWork) {
  session->openPrintFiles({pdf("1.pdf"), pdf("2.pdf"), pdf("3.pdf")});
  service.settle();
  ASSERT_EQ(st().parts->size(), 3u);
  EXPECT_EQ(activeIndex(), 0u);
  EXPECT_EQ(st().pdfName, "1.pdf");
  EXPECT_EQ(text((*st().parts)[1].bytes), "%PDF 2.pdf");
  EXPECT_EQ(text((*st().parts)[2].bytes), "%PDF 3.pdf");
  EXPECT_FALSE(session->busy());

  // The session goes first, because it refers to the store that f.reset() replaces.
  session.reset();
  f.reset();
  session = std::make_unique<PrintSession>(f.s(), service, hooks);
  addWork();
  session->openPrintFiles({pdf("1.pdf"), pdf("2.pdf"), pdf("3.pdf")});
  service.settle();
  ASSERT_EQ(st().parts->size(), 4u);
  EXPECT_EQ(activeIndex(), 1u);
  EXPECT_EQ(st().pdfName, "1.pdf");
  EXPECT_FALSE((*st().parts)[0].bytes) << "the part with work keeps no print";
  EXPECT_FALSE((*st().parts)[0].project->sketch->empty());
}

// The part of a file that fails is kept in its place without a print. Files after it are still
// read, so 3.pdf stays at index 2 and doesn't move up.
TEST_F(SessionTest, AFailedFileInSeveralLeavesItsPartWithoutPrint) {
  session->openPrintFiles({pdf("1.pdf"), pdf("2.pdf", "bad"), pdf("3.pdf")});
  service.settle();
  ASSERT_EQ(st().parts->size(), 3u);
  EXPECT_FALSE((*st().parts)[1].bytes);
  EXPECT_EQ(text((*st().parts)[2].bytes), "%PDF 3.pdf");
  EXPECT_EQ(activeIndex(), 0u);
}

TEST_F(SessionTest, AddingAPartBeforeItsRenderKeepsNoStalePicture) {
  session->openPrintFile(pdf("1.pdf"));
  service.finishOpen();  // the render has not answered
  session->addPart();
  // The first page was still being drawn when the part was left, so there was no page in sight to
  // take a picture of.
  EXPECT_EQ(captures, 0);
  EXPECT_FALSE((*st().parts)[0].picture);
  service.settle();

  session->openPrintFile(pdf("2.pdf"));
  service.settle();
  session->switchPart((*st().parts)[0].id);
  EXPECT_EQ(captures, 1) << "a rendered page is captured";
  // The picture goes to index 1, the part being left, not to the one switched to. It has to be
  // taken before the switch, while that part's page is still shown.
  EXPECT_TRUE((*st().parts)[1].picture);
}

// Adding a part carries over what belongs to the whole quote, such as the customer, margin, lots
// and labor rate. The part number and material cost belong to one part, so the new part starts
// with none and 0.
TEST_F(SessionTest, AddPartCopiesTheSharedQuoteFields) {
  f.s().setQuote([](records::QuoteSettings& q) {
    q.customer = "Acme";
    q.quoteNo = "Q-7";
    q.partNo = "P-1";
    q.marginPct = 40;
    q.lots = {5, 50};
    q.laborRate = 70;
    q.materialCost = 12;
  });
  session->addPart();
  const auto& q = *st().quote;
  EXPECT_EQ(q.customer, "Acme");
  EXPECT_EQ(q.quoteNo, "Q-7");
  EXPECT_EQ(q.marginPct, 40);
  EXPECT_EQ(q.lots, (std::vector<double>{5, 50}));
  EXPECT_EQ(q.laborRate, 70);
  EXPECT_FALSE(q.partNo);
  EXPECT_EQ(q.materialCost, 0);
  EXPECT_EQ(st().parts->size(), 2u);
  EXPECT_EQ(activeIndex(), 1u);
}

TEST_F(SessionTest, PageIsRestoredOnlyWithinTheCount) {
  // Used for opens answered by settle. A print has four pages here, so stored page 3 can be
  // restored and stored page 9 can't.
  service.pageCount = 4;
  session->openPrintFile(pdf("a.pdf"));
  service.settle();
  f.s().setPage(3);
  service.settle();
  const std::string first = st().activePartId;
  session->addPart();
  session->switchPart(first);
  service.settle();
  EXPECT_EQ(st().page, 3);

  // A stored page above the count is ignored.
  session->addPart();
  const std::string second = st().activePartId;
  session->switchPart(first);
  service.settle();
  auto parts = *st().parts;
  parts[0].page = 9;
  // Puts the edited list back with the other part named as active, so the switch below really
  // leaves one part and loads the changed record of the first.
  f.s().setParts(parts, second);
  session->switchPart(first);
  service.settle();
  EXPECT_EQ(st().page, 1);
}

TEST_F(SessionTest, SwitchingAdvancesOnlyOnAnUnscaledPage) {
  session->openPrintFiles({pdf("scaled.pdf"), pdf("plain.pdf")});
  service.settle();
  const std::string scaled = (*st().parts)[0].id, plain = (*st().parts)[1].id;
  f.s().setCalibration(1, {0, 0}, {72, 0}, 1);
  f.s().setMode(store::Mode::Pan);
  session->switchPart(plain);
  service.settle();
  EXPECT_EQ(st().mode, store::Mode::Calibrate) << "the next step of a page without scale";
  // The plain part left the mode at Calibrate. Finding Pan after this switch shows that the mode
  // comes back with the part and that a page with a scale isn't moved on to the next step.
  session->switchPart(scaled);
  service.settle();
  EXPECT_EQ(st().calibrations->size(), 1u);
  EXPECT_EQ(st().mode, store::Mode::Pan) << "a scaled page stays where it was";
}

TEST_F(SessionTest, RemovePartPicksTheRightActivePart) {
  // Indexes into a list of three parts. When the active part is removed, the part that takes its
  // place becomes active, or the new last one if it was at the end. When another part is removed,
  // the same part stays active, though its index may drop: {2, 0, 1} keeps the third part, now
  // second.
  struct Case {
    std::size_t active;
    std::size_t removed;
    std::size_t activeAfter;  // index in the list after removal
  };
  const Case cases[] = {{2, 2, 1}, {1, 1, 1}, {0, 2, 0}, {2, 0, 1}};
  for (const auto& c : cases) {
    session.reset();
    f.reset();
    session = std::make_unique<PrintSession>(f.s(), service, hooks);
    session->addPart();
    session->addPart();
    // The ids are noted before the removal, because indexes shift with it and ids don't.
    std::vector<std::string> ids;
    for (const auto& p : *st().parts) ids.push_back(p.id);
    session->switchPart(ids[c.active]);
    service.settle();
    session->removePart(ids[c.removed]);
    ASSERT_TRUE(session->question());
    EXPECT_EQ(session->question()->title,
              "Remove Part " + std::to_string(c.removed + 1) + " from this quote?");
    session->answer(0);
    service.settle();
    ASSERT_EQ(st().parts->size(), 2u);
    std::vector<std::string> left = ids;
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(c.removed));
    EXPECT_EQ(st().activePartId, left[c.activeAfter]) << c.active << " " << c.removed;
  }
  // An id that isn't in the list does nothing, so no question appears about a part that can't be
  // named.
  session->removePart("no such part");
  EXPECT_FALSE(session->question());
}

// A quote keeps at least one part. The request is turned down before the question, so there is no
// answer that could empty the list.
TEST_F(SessionTest, TheOnlyPartCannotBeRemoved) {
  session->removePart(st().activePartId);
  EXPECT_FALSE(session->question());
}

TEST_F(SessionTest, CancelChangesNothing) {
  addWork();
  session->newQuoteFlow();
  ASSERT_TRUE(session->question());
  EXPECT_EQ(session->question()->title, "Start a new quote?");
  session->cancelQuestion();
  EXPECT_FALSE(session->question());
  EXPECT_TRUE(hasWork(st()));
}

TEST_F(SessionTest, SaveAndReopenThreeParts) {
  f.s().setQuote([](records::QuoteSettings& q) { q.quoteNo = "Q-1042 / A"; });
  session->openPrintFiles({pdf("a.pdf"), pdf("b.pdf"), pdf("c.pdf")});
  service.settle();
  f.s().setUnits(records::Units::Mm);
  ASSERT_TRUE(session->saveQuoteFile());
  // The quote number is used for the file's name ahead of the print's name. The space, slash and
  // space in "Q-1042 / A" become a single underscore.
  EXPECT_EQ(savedName, "Q-1042_A.qplan");
  EXPECT_FALSE(f.s().isDirty());
  const auto json = model::parseJsonText(savedText);
  ASSERT_TRUE(json);
  // The first part is written at the top level of the file and the others go into "package", so
  // three parts give two entries and entry 0 is the second part.
  ASSERT_EQ((*json)["package"].size(), 2u);
  EXPECT_EQ((*json)["package"][0]["pdfName"], "b.pdf");
  EXPECT_FALSE((*json)["package"][1]["picture"].is_null()) << "several parts keep their pictures";

  const std::string file = savedText;
  session->newQuoteFlow();
  session->answer(0);
  EXPECT_EQ(st().parts->size(), 1u);
  session->openQuoteFile({"job.qplan", "", bytesOf(file)});
  service.settle();
  ASSERT_EQ(st().parts->size(), 3u);
  EXPECT_EQ(st().pdfName, "a.pdf");
  EXPECT_EQ(text(session->printBytes()), "%PDF a.pdf");
  EXPECT_EQ(text((*st().parts)[2].bytes), "%PDF c.pdf");
  // The unit was set once, while the first part was active, and comes back in the third: it holds
  // for the whole quote, not for one part.
  EXPECT_EQ((*st().parts)[2].project->units, records::Units::Mm);
  EXPECT_EQ((*st().parts)[1].project->quote->quoteNo, "Q-1042 / A");
  // Opening a quote and its print goes through the same store as edits do, yet it has to end
  // clean, or closing would ask to save a file just read.
  EXPECT_FALSE(f.s().isDirty());
}

TEST_F(SessionTest, ASaveOrNextPartWhileAPrintOpensKeepsEachPartsOwnPrint) {
  session->openPrintFiles({pdf("a.pdf"), pdf("b.pdf")});
  service.settle();
  // The service answers late: b's print is still opening when Ctrl+S comes.
  session->switchPart((*st().parts)[1].id);
  ASSERT_EQ(service.opens.size(), 1u);
  ASSERT_TRUE(session->saveQuoteFile());
  const auto printOf = [&](const model::Json& project) {
    if (!project["pdfData"].is_string()) return std::string("<none>");
    const auto bytes = base::decodeBase64(project["pdfData"].get<std::string>());
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<bad>";
  };
  auto json = *model::parseJsonText(savedText);
  // b.pdf's part is active at this point, yet the top level still holds a.pdf: the file follows
  // the order of the parts, not which one is active.
  EXPECT_EQ(printOf(json), "%PDF a.pdf");
  EXPECT_EQ(printOf(json["package"][0]), "%PDF b.pdf");
  service.settle();
  EXPECT_EQ(text(session->printBytes()), "%PDF b.pdf");

  // A print opening for a new part, and "Next part" before it answers: the
  // late answer lands in no other part.
  session->addPart();
  session->openPrintFile(pdf("c.pdf"));
  // The active part is the last one, so this adds a fourth. The open of c.pdf was begun for the
  // third part and is overtaken by leaving it.
  session->nextPart();
  ASSERT_EQ(st().parts->size(), 4u);
  service.settle();
  EXPECT_EQ(activeIndex(), 3u);
  EXPECT_FALSE(st().pdfName);
  EXPECT_FALSE(session->printOpen());
  EXPECT_FALSE(session->busy());
  ASSERT_TRUE(session->saveQuoteFile());
  json = *model::parseJsonText(savedText);
  ASSERT_EQ(json["package"].size(), 3u);
  EXPECT_EQ(printOf(json), "%PDF a.pdf");
  EXPECT_EQ(printOf(json["package"][0]), "%PDF b.pdf");
  EXPECT_EQ(printOf(json["package"][2]), "<none>");
  EXPECT_TRUE(json["package"][2]["pdfName"].is_null());

  // Of two opens in a row, the later wins whichever answers last.
  session->openPrintFile(pdf("x.pdf"));
  session->openPrintFile(pdf("y.pdf"));
  // Takes the older request out by hand, since finishOpen answers the oldest waiting one. With
  // x.pdf removed, y.pdf is answered first, and x.pdf follows in the wrong order.
  auto first = std::move(service.opens.front());
  service.opens.pop_front();
  service.finishOpen();
  // Answers x.pdf successfully with a document number of its own, so it is turned away for being
  // overtaken and not because the open failed.
  first.second(FakeService::Opened{++service.lastDoc, 2});
  service.settle();
  EXPECT_EQ(st().pdfName, "y.pdf");
  EXPECT_EQ(text(session->printBytes()), "%PDF y.pdf");
}

TEST_F(SessionTest, OnePartSavesUnderThePrintNameWithoutPicture) {
  session->openPrintFile(pdf("bracket rev B.pdf"));
  service.settle();
  ASSERT_TRUE(session->saveQuoteFile());
  // With no quote number, the print's name is used without its extension and with spaces as
  // underscores.
  EXPECT_EQ(savedName, "bracket_rev_B.qplan");
  const auto json = model::parseJsonText(savedText);
  EXPECT_FALSE(json->contains("package"));
  // A single part gets no "package" and no picture, even though its page was drawn and could have
  // been captured.
  EXPECT_TRUE((*json)["picture"].is_null());
}

TEST_F(SessionTest, BadQuoteFilesChangeNothing) {
  session->openPrintFile(pdf("a.pdf"));
  service.settle();
  addWork();
  ASSERT_TRUE(f.s().isDirty());
  // Three ways to be refused: text that isn't JSON, the right app with no setups, and
  // complete-looking setups under another app's name. A check for valid JSON alone would let the
  // last two through.
  const std::pair<const char*, const char*> files[] = {
      {"notes.qplan", "this is not json"},
      {"damaged.qplan", R"({"app":"Quorrel","setups":[]})"},
      {"other.json", R"({"app":"Else","setups":[{"machine":{},"layers":[{}]}]})"},
  };
  for (const auto& [name, content] : files) {
    session->openQuoteFile({name, "", bytesOf(content)});
    EXPECT_EQ(session->error(), "\"" + std::string(name) + "\" is not a Quorrel quote file.");
    // There is work in the window, so a readable file could lead to a question. A file that can't
    // be read must be refused before that, or the user would be asked to give up work for nothing.
    EXPECT_FALSE(session->question());
  }
  EXPECT_EQ(st().pdfName, "a.pdf");
  EXPECT_TRUE(hasWork(st()));
  EXPECT_TRUE(f.s().isDirty());
}

TEST_F(SessionTest, BadBase64LeavesThatPartWithoutPrint) {
  session->openPrintFiles({pdf("a.pdf"), pdf("b.pdf")});
  service.settle();
  ASSERT_TRUE(session->saveQuoteFile());
  auto json = *model::parseJsonText(savedText);
  // Entry 0 of "package" is the second part, so the damage shows at index 1 after the reopen. It
  // costs that part its print, while the rest of the quote opens.
  json["package"][0]["pdfData"] = "@@not base64@@";
  session->newQuoteFlow();
  session->answer(0);
  session->openQuoteFile({"x.qplan", "", bytesOf(model::dumpCompact(json))});
  service.settle();
  ASSERT_EQ(st().parts->size(), 2u);
  EXPECT_TRUE((*st().parts)[0].bytes);
  EXPECT_FALSE((*st().parts)[1].bytes);
}

TEST_F(SessionTest, SamePrintOpenKeepsItsPage) {
  session->openPrintFile(pdf("a.pdf"));
  service.finishOpen(3);
  service.settle();
  f.s().setPage(2);
  service.settle();
  // Names the print that is open but carries no print data. The session can then keep the open
  // document, so nothing is opened, page 2 stays, and the part takes the bytes already in the
  // window.
  const std::string noPrint =
      R"({"app":"Quorrel","pdfName":"a.pdf","setups":[{"id":"s1","name":"1","machine":{},"layers":[{"id":"l1"}]}]})";
  session->openQuoteFile({"a.qplan", "", bytesOf(noPrint)});
  service.settle();
  EXPECT_TRUE(service.opens.empty());
  EXPECT_EQ(st().page, 2);
  EXPECT_EQ(text((*st().parts)[0].bytes), "%PDF a.pdf");
}

TEST_F(SessionTest, CloseGuardAndSaveAndClose) {
  EXPECT_TRUE(session->allowClose()) << "no work, no question";
  session->openPrintFile(pdf("a.pdf"));
  service.settle();
  addWork();
  EXPECT_FALSE(session->allowClose());
  ASSERT_TRUE(session->question());
  EXPECT_EQ(session->question()->title, "Save this quote before closing?");
  EXPECT_EQ(session->question()->options[0].label, "Close without saving");
  EXPECT_EQ(session->question()->options[1].label, "Save and close");

  saveAnswer = ui::SaveResult::Declined;
  session->answer(1);
  EXPECT_EQ(closeRequests, 0);
  // Declining the file dialog is the user's choice, so it shows no error. The window stays open
  // and the quote stays unsaved.
  EXPECT_FALSE(session->error());
  EXPECT_TRUE(f.s().isDirty());

  saveAnswer = ui::SaveResult::Failed;
  // Answering closed the question, so the guard has to be asked again before there is an option to
  // choose.
  EXPECT_FALSE(session->allowClose());
  session->answer(1);
  EXPECT_EQ(closeRequests, 0);
  EXPECT_EQ(session->error(), "The quote could not be saved.");
  EXPECT_TRUE(f.s().isDirty());

  saveAnswer = ui::SaveResult::Saved;
  EXPECT_FALSE(session->allowClose());
  session->answer(1);
  EXPECT_EQ(closeRequests, 1);
  // The close request only asks the window to try again, and that try comes back through the
  // guard. It has to pass now, or the window would ask the same question without end.
  EXPECT_TRUE(session->allowClose());

  // Once confirmed, a further change does not bring the question back.
  addWork();
  EXPECT_TRUE(session->allowClose());
}

// A quote written beside the window: the save answers at once with a note
// while the file is written, the close waits for it, and work changed
// meanwhile is still to save.
TEST_F(SessionTest, AQuoteIsWrittenBesideTheWindow) {
  std::function<void(ui::SaveResult)> writing;
  // Makes the text at once but holds back the completion, which leaves the session in the state of
  // a quote still being written for as long as the test needs.
  hooks.saveFileAside = [&](const std::string& name, std::function<std::vector<std::uint8_t>()> make,
                            std::function<void(ui::SaveResult)> done) {
    savedName = name;
    const auto bytes = make();
    savedText.assign(bytes.begin(), bytes.end());
    writing = std::move(done);
  };
  session = std::make_unique<PrintSession>(f.s(), service, hooks);
  // The body alone has 4 << 20 = 4,194,304 bytes, which brings the quote's prints to the size that
  // is written beside the window.
  session->openPrintFile(pdf("a.pdf", "%PDF " + std::string(kQuoteWriteAsideBytes, 'x')));
  service.settle();
  addWork();

  ASSERT_TRUE(session->saveQuoteFile());
  ASSERT_TRUE(writing);
  EXPECT_EQ(session->quoteWriting(), "a.qplan");
  EXPECT_FALSE(session->saveQuoteFile()) << "a second save while one is written";
  EXPECT_FALSE(session->allowClose());
  EXPECT_FALSE(session->question()) << "the close waits for the file, it asks nothing";
  addWork();  // after the text was made
  // Empties `writing` before the completion runs, so one that is kept again later can only come
  // from a new save, and an ended write can't be answered twice.
  std::exchange(writing, {})(ui::SaveResult::Saved);
  EXPECT_FALSE(session->quoteWriting());
  EXPECT_FALSE(session->error());
  EXPECT_TRUE(f.s().isDirty()) << "the work added while it was written is not in the file";
  EXPECT_EQ(closeRequests, 1) << "the close asked for while it was written goes on";

  // Saved with nothing changed meanwhile, it is clean; a failed write says so.
  ASSERT_TRUE(session->saveQuoteFile());
  std::exchange(writing, {})(ui::SaveResult::Saved);
  EXPECT_FALSE(f.s().isDirty());
  addWork();
  ASSERT_TRUE(session->saveQuoteFile());
  std::exchange(writing, {})(ui::SaveResult::Failed);
  EXPECT_EQ(session->error(), "The quote could not be saved.");
  EXPECT_TRUE(f.s().isDirty());
  // Still the one request from the first write. Waiting to close ends with the write it was asked
  // for, so later saves don't close the window.
  EXPECT_EQ(closeRequests, 1);
}

// A large print chosen is read beside the window: the window is busy, not
// held, until it is read; a part added meanwhile lets it go.
TEST_F(SessionTest, ALargePrintIsReadBesideTheWindow) {
  std::deque<std::pair<std::function<void()>, std::function<void()>>> aside;
  hooks.aside = [&](std::function<void()> work, std::function<void()> done) {
    aside.emplace_back(std::move(work), std::move(done));
  };
  session = std::make_unique<PrintSession>(f.s(), service, hooks);
  int reads = 0;
  auto big = [&](const std::string& name) {
    // The stated size is at the limit while the file returned is tiny: the choice to read aside is
    // made from the size before anything is read. `name` is captured by copy because the reader
    // runs after this lambda has returned.
    return FileToRead{kPrintReadAsideBytes, [&reads, name] {
                        ++reads;
                        return pdf(name);
                      }};
  };
  session->openPrintFilesAt({big("a.pdf")}, false);
  EXPECT_EQ(reads, 0) << "read on the window's thread";
  EXPECT_TRUE(session->busy());
  ASSERT_EQ(aside.size(), 1u);
  // The first of the pair is the work that reads the file, the second its completion on the
  // window's thread. The print is handed to the service by the time the second returns.
  aside.front().first();
  aside.front().second();
  aside.pop_front();
  EXPECT_EQ(reads, 1);
  ASSERT_EQ(service.opens.size(), 1u);
  service.settle();
  EXPECT_FALSE(session->busy());
  EXPECT_EQ(st().pdfName, "a.pdf");

  session->openPrintFilesAt({big("b.pdf")}, true);
  // Adding a part overtakes the reading. The file is still read when its turn comes, but it isn't
  // opened, as it would land in the new part.
  session->addPart();
  ASSERT_EQ(aside.size(), 1u);
  aside.front().first();
  aside.front().second();
  EXPECT_TRUE(service.opens.empty()) << "a print read for the part left behind";
  EXPECT_FALSE(session->busy());

  // A small one is read and opened at once.
  session->openPrintFilesAt({{10, [] { return pdf("c.pdf"); }}}, false);
  EXPECT_EQ(service.opens.size(), 1u);
}

// The error of the print before goes once the next print is chosen, also
// while a large one is still read; and from then until the chosen print
// has opened or failed, its place is the print's, not the invitation to
// open one.
TEST_F(SessionTest, AChosenPrintPutsTheErrorAwayAndHoldsThePlaceWhileItIsRead) {
  std::deque<std::pair<std::function<void()>, std::function<void()>>> aside;
  hooks.aside = [&](std::function<void()> work, std::function<void()> done) {
    aside.emplace_back(std::move(work), std::move(done));
  };
  session = std::make_unique<PrintSession>(f.s(), service, hooks);
  session->setError(pageDrawError(3));
  ASSERT_FALSE(session->printShowing());
  session->openPrintFilesAt({FileToRead{kPrintReadAsideBytes, [] { return pdf("big.pdf"); }}}, false);
  EXPECT_FALSE(session->error());
  EXPECT_TRUE(session->printShowing()) << "read";
  ASSERT_EQ(aside.size(), 1u);
  aside.front().first();
  aside.front().second();
  // The reading has ended and the open has begun within one completion. The place must not be
  // given up between the two, or the invitation to open a print would flash up.
  EXPECT_TRUE(session->printShowing()) << "opened";
  service.finishOpen(2);
  EXPECT_TRUE(session->printShowing()) << "its first page drawn";
  service.finishRender(false);
  // The error speaks of the file and not of page 1, because a print whose first page fails counts
  // as one that didn't open.
  EXPECT_EQ(session->error(), pdfOpenError("big.pdf"));
  EXPECT_FALSE(session->printShowing()) << "failed";
}

TEST_F(SessionTest, DropOfAQuoteAndPrintsOpensOnlyTheQuote) {
  session->openPrintFile(pdf("a.pdf"));
  service.settle();
  ASSERT_TRUE(session->saveQuoteFile());
  const std::string file = savedText;
  session->newQuoteFlow();
  // The ending is in capitals, so it has to be matched without regard to case. The quote is found
  // between two prints, so its position among the dropped files doesn't matter.
  session->openDroppedFiles({pdf("x.pdf"), {"saved.QPLAN", "", bytesOf(file)}, pdf("y.pdf")});
  ASSERT_EQ(service.opens.size(), 1u);
  // The one open waiting holds the bytes saved within the quote, which shows that neither x.pdf
  // nor y.pdf was passed on.
  EXPECT_EQ(text(service.opens.front().first), "%PDF a.pdf");
  service.settle();
  EXPECT_EQ(st().parts->size(), 1u);
  session->openDroppedFiles({{"notes.docx", "", bytesOf("doc")}});
  // A file that is neither a quote nor a kind of print starts no open.
  EXPECT_TRUE(service.opens.empty());
}

TEST_F(SessionTest, NextPartSwitchesOrAddsAndChooses) {
  int chooser = 0;
  hooks.choosePrints = [&] { ++chooser; };
  session = std::make_unique<PrintSession>(f.s(), service, hooks);
  f.s().setBottomTab(store::BottomTab::Quote);
  // There is just one part, so this adds a second and presses the chooser for its print. It also
  // moves the bottom tab from Quote to Ops, where work on a part goes on.
  session->nextPart();
  EXPECT_EQ(st().bottomTab, store::BottomTab::Ops);
  EXPECT_EQ(st().parts->size(), 2u);
  EXPECT_EQ(chooser, 1);
  session->switchPart((*st().parts)[0].id);
  // From index 0 a next part exists, so this switches to it. The chooser count stays at 1, because
  // an existing part isn't asked for a new print.
  session->nextPart();
  EXPECT_EQ(activeIndex(), 1u);
  EXPECT_EQ(chooser, 1);
}

}  // namespace
}  // namespace quorrel::frame
