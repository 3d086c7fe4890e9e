// The print in the whole window with the real reader: the page in sight
// while the next one draws, the first page of a print chosen, a print past
// its drawing budget, the scale read off a print under the material
// question, the notice of a picture of little detail, and the picture of the
// print a save writes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/canvas/core/view_transform.h"
#include "app/canvas/qt/print_canvas.h"
#include "app/frame/chrome.h"
#include "app/frame/print_session.h"
#include "app/frame/root_view.h"
#include "app/model/json_io.h"
#include "app/print/pdf/draw_gate.h"
#include "app/print/pdf/print_reader.h"
#include "app/print/pdf/test_pdf.h"
#include "app/store/store.h"
#include "app/ui/testing/layout_check.h"
#include "app/ui/testing/stored_value_check.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/road_driver.h"

namespace quorrel::host {
namespace {

using testing::RoadDriver;
using ui::testing::clickThrough;
using ui::testing::findByAccessibleName;

const QString kPrints = QStringLiteral(QUORREL_FIXTURES_DIR "/prints/");

// The bytes written as a file of this name, for the chooser to name.
QString fileOf(const std::string& name, const records::Blob& bytes) {
  static QTemporaryDir files;
  const QString path = QDir(files.path()).filePath(QString::fromStdString(name));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  f.write(reinterpret_cast<const char*>(bytes->data()), static_cast<qint64>(bytes->size()));
  return path;
}

// A page with a frame and a dimension, drawn at once.
const char* kPlainPage = "2 w 72 72 m 540 72 l 540 720 l 72 720 l h S 100 400 m 300 400 l S";

// A PDF of these objects, numbered from 1; the first is the catalog.
records::Blob pdfOf(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t o : offsets) {
    const std::string n = std::to_string(o);
    out += std::string(10 - n.size(), '0') + n + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return std::make_shared<const std::vector<std::uint8_t>>(out.begin(), out.end());
}

std::string streamOf(const std::string& content) {
  return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// Three pages: the first two drawn at once, the third never, as its page
// tree holds itself.
records::Blob threePages() {
  return pdfOf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 >>",
      streamOf(kPlainPage),
      streamOf("2 w 100 100 m 500 700 l S"),
  });
}

// Two pages: the first drawn at once, the second never.
records::Blob secondPageBroken() {
  return pdfOf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 >>",
      streamOf(kPlainPage),
  });
}

// Offers the chooser these files once, then presses the button through the
// window: "Open print", or "Open quote" for a quote.
void openThrough(RoadDriver& road, const QStringList& files, const QString& button = "Open print") {
  auto offered = std::make_shared<QStringList>(files);
  const QString kind = button == "Open quote" ? "quote" : "print";
  road.setFileAnswer([offered, kind](const QString& asked) {
    if (asked != kind || offered->empty()) return QString();
    return offered->takeFirst();
  });
  QPushButton* b = road.button(button);
  ASSERT_TRUE(b && b->isEnabled()) << qPrintable(button);
  clickThrough(b);
}

QPushButton* visibleButton(RoadDriver& road, const QString& name) {
  auto* b = findByAccessibleName<QPushButton>(&road.window(), name);
  return b && b->isVisible() ? b : nullptr;
}

bool shows(QWidget* w) { return w && w->isVisible(); }

// With QUORREL_SHOTS naming a folder, the window as the test sees it.
void shot(RoadDriver& road, const char* name) { RoadDriver::shot(&road.window(), name); }

// The print canvas shows a page: the middle of the view is not the table
// round the page.
bool canvasShowsPaper(RoadDriver& road) {
  canvas::PrintCanvas& c = road.canvas();
  const QImage seen = c.grab().toImage();
  return seen.pixelColor(seen.width() / 2, seen.height() / 2) != ui::color(ui::Token::Table);
}

// On a page change and a page that fails, the print in sight stays until
// the next page is drawn; on a part switch no other part's drawing shows.
// Never the card that asks for a print.
TEST(PrintView, TheLastPageStaysWhileTheNextDrawsOrFails) {
  QTemporaryDir dir;
  RoadDriver road(dir.path());
  const frame::PrintSession& session = road.app().session();
  openThrough(road, {fileOf("three.pdf", threePages())});
  ASSERT_TRUE(road.waitForPage());
  QWidget* card = road.canvas().findChild<QWidget*>("EmptyState");
  QWidget* loading = road.window().findChild<QWidget*>("loadingBadge");
  auto* errors = road.window().findChild<frame::MessageBar*>("errorBar");
  ASSERT_TRUE(loading && errors);
  const auto first = session.rendered();

  QPushButton* page2 = visibleButton(road, "Page 2");
  ASSERT_TRUE(page2);
  {
    // Page 2 held where its drawing starts, so it is still drawing while
    // the window is looked at, on any machine.
    print::testing::DrawGate gate(road.app().reader());
    clickThrough(page2);
    ASSERT_TRUE(gate.waitStarted());
    QApplication::processEvents();
    EXPECT_FALSE(session.renderIsCurrent()) << "page 2 still draws";
    EXPECT_FALSE(shows(card));
    EXPECT_TRUE(shows(loading));
    EXPECT_TRUE(canvasShowsPaper(road));
    shot(road, "page-loading");
    road.app().reader().setDrawStartHook({});
  }
  ASSERT_TRUE(road.waitForPage());
  EXPECT_NE(session.rendered(), first);

  clickThrough(visibleButton(road, "Page 3"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shows(errors); }, 20000));
  EXPECT_EQ(errors->text(), "Could not draw page 3 of this PDF.");
  EXPECT_FALSE(shows(card));
  EXPECT_FALSE(shows(loading));
  EXPECT_TRUE(canvasShowsPaper(road));
  shot(road, "page-failed");

  // Another part with its own print, then back: while the part's print
  // opens again, the other part's drawing is not under its tab, nor the card.
  clickThrough(visibleButton(road, "Page 1"));
  ASSERT_TRUE(road.waitForPage());
  clickThrough(visibleButton(road, "+ Add part"));
  openThrough(road, {fileOf("plain.pdf", print::testing::onePagePdf(kPlainPage))});
  ASSERT_TRUE(road.waitForPage());
  clickThrough(visibleButton(road, "three"));
  EXPECT_TRUE(session.busy());
  EXPECT_FALSE(shows(card));
  EXPECT_FALSE(canvasShowsPaper(road)) << "the other part's drawing shows under this tab";
  ASSERT_TRUE(road.waitForPage());
  EXPECT_FALSE(shows(card));
}

// Each part shows its own page or its own error: a page of one part that
// could not be drawn leaves its error with that part, never on another
// part's print, and back on that part the error shows over no other part's
// drawing.
TEST(PrintView, EachPartShowsItsOwnPageOrItsOwnError) {
  QTemporaryDir dir;
  RoadDriver road(dir.path());
  const frame::PrintSession& session = road.app().session();
  auto* errors = road.window().findChild<frame::MessageBar*>("errorBar");
  ASSERT_TRUE(errors);
  const QString failed = "Could not draw page 2 of this PDF.";
  openThrough(road, {fileOf("broken.pdf", secondPageBroken())});
  ASSERT_TRUE(road.waitForPage());
  clickThrough(visibleButton(road, "Page 2"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shows(errors); }, 20000));
  EXPECT_EQ(errors->text(), failed);

  clickThrough(visibleButton(road, "+ Add part"));
  EXPECT_FALSE(shows(errors)) << "the new part shows the other part's error";
  openThrough(road, {fileOf("plain.pdf", print::testing::onePagePdf(kPlainPage))});
  ASSERT_TRUE(road.waitForPage());
  const auto plain = session.rendered();

  clickThrough(visibleButton(road, "broken"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !session.busy(); }, 20000));
  EXPECT_EQ(road.app().store().state().page, 2);
  EXPECT_TRUE(shows(errors));
  EXPECT_EQ(errors->text(), failed);
  EXPECT_NE(session.rendered(), plain) << "the other part's drawing shows under this part's tab";
  shot(road, "part-page-failed");

  clickThrough(visibleButton(road, "plain"));
  ASSERT_TRUE(road.waitForPage());
  EXPECT_FALSE(shows(errors)) << "the one-page print shows the other part's error";
  EXPECT_TRUE(canvasShowsPaper(road));
  shot(road, "part-page-back");
}

// New, and a print chosen, put the error of the print before away at once;
// while the chosen print draws its first page the canvas shows the loading
// badge alone, not the card that asks for a print.
TEST(PrintView, NewClearsThePageErrorAndAChosenPrintLoadsUnderTheBadgeAlone) {
  QTemporaryDir dir;
  RoadDriver road(dir.path());
  QWidget* loading = road.window().findChild<QWidget*>("loadingBadge");
  auto* errors = road.window().findChild<frame::MessageBar*>("errorBar");
  ASSERT_TRUE(loading && errors);
  openThrough(road, {fileOf("three.pdf", threePages())});
  ASSERT_TRUE(road.waitForPage());
  clickThrough(visibleButton(road, "Page 3"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shows(errors); }, 20000));

  clickThrough(road.button("New"));
  if (QPushButton* start = road.button("Start new quote")) clickThrough(start);
  EXPECT_FALSE(road.app().session().printOpen());
  EXPECT_FALSE(shows(errors)) << "the old quote's page error stays after New";
  QWidget* card = road.canvas().findChild<QWidget*>("EmptyState");
  EXPECT_TRUE(shows(card));

  {
    // The first page held where its drawing starts.
    print::testing::DrawGate gate(road.app().reader());
    openThrough(road, {fileOf("plain.pdf", print::testing::onePagePdf(kPlainPage))});
    // Opened as the event loop runs; its first page is drawn then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.started(); }, 20000));
    QApplication::processEvents();
    EXPECT_TRUE(shows(loading));
    EXPECT_FALSE(shows(card)) << "the card asking for a print shows under the loading badge";
    const auto faults = ui::testing::checkLayout(&road.window());
    EXPECT_TRUE(faults.empty()) << qPrintable(ui::testing::describeAll("loading", faults).join("\n"));
    shot(road, "first-page-loading");
    road.app().reader().setDrawStartHook({});
  }
  ASSERT_TRUE(road.waitForPage());
  EXPECT_FALSE(shows(card));
  EXPECT_FALSE(shows(loading));
}

// A print whose three dimensions agree on its scale, 72 page units to the
// inch: 4.000, 3.000 and 2.000 in, each with its extension lines.
records::Blob agreeingPrint() {
  std::string content = "1.5 w 72 144 m 540 144 l 540 560 l 72 560 l h S ";
  const auto dimension = [&](int x0, int x1, int y, const std::string& value) {
    const std::string line = std::to_string(x0) + " " + std::to_string(y) + " m " + std::to_string(x1) + " " +
                             std::to_string(y) + " l S ";
    std::string ends;
    for (const int x : {x0, x1})
      ends += std::to_string(x) + " " + std::to_string(y - 10) + " m " + std::to_string(x) + " " +
              std::to_string(y + 15) + " l S ";
    // The number centred above its line, 10 pt Helvetica.
    content += "0.25 w " + line + ends + "BT /F1 10 Tf " + std::to_string((x0 + x1) / 2 - 13) + " " +
               std::to_string(y + 3) + " Td (" + value + ") Tj ET ";
  };
  dimension(100, 388, 650, "4.000");
  dimension(100, 316, 100, "3.000");
  dimension(300, 444, 600, "2.000");
  return print::testing::onePagePdf(
      content, "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
}

// The scale read off a fresh print waits for the material question: under
// it the print shows whole and nothing is offered; once the question is
// answered, the scale is offered and the view zooms to its dimension.
TEST(PrintView, TheScaleReadOffThePrintWaitsForTheMaterialQuestion) {
  QTemporaryDir dir;
  RoadDriver road(dir.path());
  openThrough(road, {fileOf("bracket.pdf", agreeingPrint())});
  ASSERT_TRUE(road.waitForPage());
  RoadDriver::settle();
  const canvas::CanvasController& view = road.canvas().controller();
  const canvas::ViewTransform whole =
      canvas::fitPage(view.transform(), view.viewSize(), road.page().width, road.page().height);
  QWidget* ask = findByAccessibleName(&road.window(), "Material and machine");
  ASSERT_TRUE(shows(ask));
  ASSERT_TRUE(view.store().printFacts && view.store().printFacts->scale);
  EXPECT_FALSE(shows(road.canvas().findChild<QWidget*>("PrintSuggestionBox")));
  EXPECT_TRUE(view.transform() == whole) << "zoomed to the dimension under the question: scale "
                                         << view.transform().scale << " for " << whole.scale;
  shot(road, "scale-under-question");

  ASSERT_TRUE(road.click("Mill", ask));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return shows(road.canvas().findChild<QWidget*>("PrintSuggestionBox")); }, 5000));
  EXPECT_FALSE(shows(ask));
  EXPECT_GT(view.transform().scale, 2 * whole.scale);
  shot(road, "scale-offered");

  // The same print again on a new quote: the same, once more.
  clickThrough(road.button("New"));
  if (QPushButton* start = road.button("Start new quote")) clickThrough(start);
  openThrough(road, {fileOf("bracket.pdf", agreeingPrint())});
  ASSERT_TRUE(road.waitForPage());
  RoadDriver::settle();
  ask = findByAccessibleName(&road.window(), "Material and machine");
  ASSERT_TRUE(shows(ask));
  EXPECT_TRUE(view.transform() == whole);
  ASSERT_TRUE(road.click("Mill", ask));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return shows(road.canvas().findChild<QWidget*>("PrintSuggestionBox")); }, 5000));
  EXPECT_GT(view.transform().scale, 2 * whole.scale) << "not zoomed to the dimension once answered";
}

// A print whose first page runs past its drawing budget is refused once the
// budget is spent, saying it took too long: the print open before stays and the
// window is free again. An open overtaken by a newer one holds up nothing.
TEST(PrintView, APrintPastItsDrawingBudgetIsRefusedAndHoldsNothingUp) {
  using namespace std::chrono_literals;
  QTemporaryDir dir;
  RoadDriver road(dir.path());
  const frame::PrintSession& session = road.app().session();
  const store::ProjectStore& store = road.app().store();
  const auto plain = [](const std::string& name) {
    return fileOf(name, print::testing::onePagePdf(kPlainPage));
  };
  // Minutes to draw, stroke by stroke.
  const auto tangled = [](const std::string& name) {
    return fileOf(name, print::testing::onePagePdf(print::testing::tangledStrokes(20000)));
  };
  openThrough(road, {plain("plain.pdf")});
  ASSERT_TRUE(road.waitForPage());
  auto* errors = road.window().findChild<frame::MessageBar*>("errorBar");
  QWidget* loading = road.window().findChild<QWidget*>("loadingBadge");
  ASSERT_TRUE(errors && loading);

  road.app().reader().setDrawBudget({500ms, std::size_t{1} << 30});
  openThrough(road, {tangled("tangled.pdf")});
  EXPECT_TRUE(shows(loading));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shows(errors); }, 10000));
  EXPECT_EQ(errors->text().toStdString(),
            "Could not open \"tangled.pdf\". Its first page took too long to draw.");
  EXPECT_FALSE(session.busy());
  EXPECT_FALSE(shows(loading));
  QPushButton* add = visibleButton(road, "+ Add part");
  ASSERT_TRUE(add);
  EXPECT_TRUE(add->isEnabled());
  EXPECT_EQ(store.state().pdfName, "plain.pdf");
  EXPECT_TRUE(session.renderIsCurrent());

  road.app().reader().setDrawBudget({});
  openThrough(road, {tangled("slow.pdf")});
  openThrough(road, {plain("next.pdf")});
  // Within seconds, where the overtaken print would take minutes.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return store.state().pdfName == "next.pdf" && session.renderIsCurrent() && !session.busy(); },
      20000));
  EXPECT_FALSE(shows(errors));
}

// A small picture in sight as a PNG, written as the chooser gives it.
records::Blob smallPng() {
  QImage picture(1200, 800, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return std::make_shared<const std::vector<std::uint8_t>>(png.begin(), png.end());
}

// The notice of a picture of little detail belongs to its part: it goes
// with a switch to a part of a PDF print, comes back with its own part, and
// goes with New and with another quote opened.
TEST(PrintView, TheLowDetailNoticeFollowsItsPart) {
  QTemporaryDir dir;
  RoadDriver road(dir.path());
  auto* notice = road.window().findChild<frame::MessageBar*>("noticeBar");
  ASSERT_TRUE(notice);
  // The notice in sight, "" for none; and what the window shows is what the
  // quote holds.
  const auto shownNotice = [&] {
    const auto stale = ui::testing::checkStoredValues(&road.window());
    EXPECT_TRUE(stale.empty()) << qPrintable(ui::testing::describeAll("notice", stale).join("\n"));
    return shows(notice) ? notice->text().toStdString() : std::string();
  };
  const std::string lowDetail = frame::kLowDetailNotice;
  openThrough(road, {fileOf("scan.png", smallPng())});
  ASSERT_TRUE(road.waitForPage());
  EXPECT_EQ(shownNotice(), lowDetail);

  clickThrough(visibleButton(road, "+ Add part"));
  EXPECT_EQ(shownNotice(), "") << "the new part has no print";
  openThrough(road, {fileOf("drawing.pdf", print::testing::onePagePdf(kPlainPage))});
  ASSERT_TRUE(road.waitForPage());
  EXPECT_EQ(shownNotice(), "");

  for (const bool scan : {true, false, true}) {
    clickThrough(visibleButton(road, scan ? "scan" : "drawing"));
    ASSERT_TRUE(road.waitForPage());
    EXPECT_EQ(shownNotice(), scan ? lowDetail : "") << "on " << (scan ? "scan" : "drawing");
  }

  // Saved, then New: the quote starts empty and says nothing of the picture.
  ui::testing::keyThrough(&road.window(), Qt::Key_S, Qt::ControlModifier);
  const QString saved = road.lastSaved();
  ASSERT_FALSE(saved.isEmpty());
  clickThrough(road.button("New"));
  QPushButton* start = road.button("Start new quote");
  ASSERT_TRUE(start);
  clickThrough(start);
  EXPECT_EQ(shownNotice(), "");

  // The picture again, then the saved quote opened over it.
  openThrough(road, {fileOf("scan.png", smallPng())});
  ASSERT_TRUE(road.waitForPage());
  ASSERT_EQ(shownNotice(), lowDetail);
  openThrough(road, {saved}, "Open quote");
  if (QPushButton* replace = road.button("Open quote", road.window().findChild<QWidget*>("choiceDialog"))) {
    clickThrough(replace);
  }
  ASSERT_TRUE(road.waitForPage());
  EXPECT_EQ(shownNotice(), "");

  // The picture once more on the first part; dismissed there, it stays away
  // when the part comes back.
  openThrough(road, {fileOf("scan.png", smallPng())});
  ASSERT_TRUE(road.waitForPage());
  ASSERT_EQ(shownNotice(), lowDetail);
  clickThrough(visibleButton(road, "Dismiss the notice"));
  for (const char* tab : {"drawing", "scan"}) {
    clickThrough(visibleButton(road, tab));
    ASSERT_TRUE(road.waitForPage());
    EXPECT_EQ(shownNotice(), "") << "on " << tab;
  }
}

// The quote file as the last save wrote it.
model::Json savedFile(RoadDriver& road) {
  QFile f(road.lastSaved());
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = f.readAll();
  return model::parseJsonText(text.toStdString()).value_or(model::Json());
}

// The picture of the print goes with a part only for a quote of several
// parts: a quote of one is saved without painting one; with two, each part
// is saved with the picture of its print, the one in sight too.
TEST(PrintView, ASaveMakesThePictureOfThePrintOnlyWhenItIsWritten) {
  QTemporaryDir dir;
  RoadDriver road(dir.path());
  const store::ProjectStore& store = road.app().store();
  const auto pdf = [](const std::string& name) {
    return fileOf(name, print::testing::onePagePdf(kPlainPage));
  };
  openThrough(road, {pdf("first.pdf")});
  ASSERT_TRUE(road.waitForPage());
  ui::testing::keyThrough(&road.window(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(QFileInfo(road.lastSaved()).fileName(), "first.qplan");
  EXPECT_TRUE(savedFile(road)["picture"].is_null());
  EXPECT_FALSE(store.state().parts->front().picture) << "no picture was made";

  clickThrough(visibleButton(road, "+ Add part"));
  openThrough(road, {pdf("second.pdf")});
  ASSERT_TRUE(road.waitForPage());
  ASSERT_TRUE(QTest::qWaitFor([&] { return store.state().parts->front().picture.has_value(); }, 10000))
      << "the part left has its picture once painted";
  clickThrough(visibleButton(road, "first"));
  ASSERT_TRUE(road.waitForPage());
  ui::testing::keyThrough(&road.window(), Qt::Key_S, Qt::ControlModifier);
  const model::Json both = savedFile(road);
  ASSERT_EQ(both["package"].size(), 1u);
  for (const model::Json& part : {both, both["package"][0]}) {
    ASSERT_TRUE(part["picture"].is_object()) << part["pdfName"];
    EXPECT_EQ(part["picture"]["width"], 1275) << part["pdfName"];
    EXPECT_EQ(part["picture"]["height"], 1650) << part["pdfName"];
  }
}

}  // namespace
}  // namespace quorrel::host
