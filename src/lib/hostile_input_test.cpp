// Hostile files and awkward orders of input through the whole window: each
// is refused with its message or taken in bounds, and the work open before
// stays as it was.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "app/frame/chrome.h"
#include "app/frame/print_session.h"
#include "app/frame/root_view.h"
#include "app/frame/steps_bar.h"
#include "app/model/record_json.h"
#include "app/store/store.h"
#include "app/ui/testing/widget_testing.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/gripper_road.h"
#include "src/lib/testing/road_driver.h"

namespace quorrel::host {
namespace {

using testing::RoadDriver;

const QString kFixtures = QStringLiteral(QUORREL_FIXTURES_DIR "/");

// With QUORREL_SHOTS naming a folder, the window as the test leaves it.
void shot(RoadDriver& road, const char* name) {
  if (const char* dir = std::getenv("QUORREL_SHOTS")) road.window().grab().save(QDir(dir).filePath(name));
}

// The steps that show the Operations table change the store twice; the
// first change rebuilds the bar whose step is being run. The fault this
// guards against was a read of the freed step: only the sanitizer build that
// scripts/test makes sees it, so without AddressSanitizer this test passes
// with the fault in place.
TEST(HostileInput, StepsThatLeaveTheQuoteTabRunWholeOnTheRebuiltBar) {
  for (const auto& [key, mode] :
       {std::pair{frame::StepKey::Stock, store::Mode::SkBox}, {frame::StepKey::Ops, store::Mode::Pan}}) {
    QTemporaryDir dir;
    RoadDriver road(dir.path());
    ASSERT_TRUE(road.openPrints({kFixtures + testing::kGripperPrint}));
    ASSERT_EQ(testing::scaleGripper(road), "");
    const store::ProjectStore& store = road.app().store();
    road.key(Qt::Key_Escape);
    ASSERT_TRUE(road.click("Quote"));
    ASSERT_EQ(store.state().bottomTab, store::BottomTab::Quote);
    ASSERT_EQ(store.state().mode, store::Mode::Pan);

    QPushButton* step = road.window().findChild<frame::StepsBar*>()->stepButton(key);
    ui::testing::clickThrough(step);
    RoadDriver::settle();
    EXPECT_EQ(store.state().bottomTab, store::BottomTab::Ops);
    EXPECT_EQ(store.state().mode, mode);
    shot(road, key == frame::StepKey::Stock ? "step-stock.png" : "step-operations.png");
  }
}

// A PDF whose page tree holds itself: it opens (its root counts one page)
// but no page can be drawn. Offsets in its cross-reference table are exact.
QByteArray loopedPdf() {
  const char* objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [2 0 R] /Count 1 >>",
  };
  QByteArray out = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (int i = 0; i < 2; ++i) {
    offsets.push_back(out.size());
    out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = out.size();
  out += "xref\n0 3\n0000000000 65535 f \n";
  for (qsizetype o : offsets) out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  out += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return out;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  return path;
}

// A print that opens but cannot be drawn is refused like one that does not
// open: whether the work would be cleared (a scale only) or asked about
// (stock drawn), the part keeps its print and its work, and nothing is asked.
TEST(HostileInput, APrintThatCannotBeDrawnReplacesNothing) {
  QTemporaryDir dir;
  const QString looped = writeFile(dir, "looped.pdf", loopedPdf());
  ASSERT_FALSE(looped.isEmpty());
  RoadDriver road(dir.path());
  ASSERT_TRUE(road.openPrints({kFixtures + testing::kGripperPrint}));
  ASSERT_EQ(testing::scaleGripper(road), "");
  const store::ProjectStore& store = road.app().store();
  const frame::PrintSession& session = road.app().session();
  const auto page = session.rendered();

  for (const bool stock : {false, true}) {
    if (stock) {
      ASSERT_EQ(store.state().mode, store::Mode::SkBox);
      road.clickPage({100, 100});
      road.clickPage({300, 250});
      road.key(Qt::Key_Escape);
      ASSERT_EQ(store.state().sketch->size(), 1u);
    }
    const store::ProjectFields work = store.state().snapshot();
    EXPECT_TRUE(road.openPrints({looped})) << "the page shown stays the current one";
    EXPECT_FALSE(session.question()) << "stock " << stock;
    EXPECT_EQ(session.error(), frame::pdfOpenError("looped.pdf"));
    EXPECT_EQ(store.state().pdfName, "Gripper.PDF");
    EXPECT_TRUE(store.state().snapshot() == work) << "the scale and the stock stay";
    EXPECT_EQ(session.rendered(), page);
    EXPECT_TRUE(session.renderIsCurrent());
  }
  // The error bar tells it in the window.
  auto* bar = road.window().findChild<frame::MessageBar*>("errorBar");
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->text().toStdString(), frame::pdfOpenError("looped.pdf"));
  shot(road, "looped-pdf.png");
}

// A DXF outline of a million vertices with bulges, or a million lines, is
// refused with its notice; the stock drawn before stays.
TEST(HostileInput, HugeDxfDrawingsAreRefusedWithTheirNotice) {
  QTemporaryDir dir;
  QByteArray outline = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n70\n1\n";
  for (int i = 0; i < 1'000'000; ++i) {
    outline +=
        "10\n" + QByteArray::number(i % 1000) + "\n20\n" + QByteArray::number(i / 1000) + "\n42\n0.4\n";
  }
  outline += "0\nENDSEC\n0\nEOF\n";
  QByteArray lines = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 1'000'000; ++i) lines += "0\nLINE\n10\n0\n20\n" + QByteArray::number(i) + "\n11\n9\n";
  lines += "0\nENDSEC\n0\nEOF\n";
  const QString files[] = {writeFile(dir, "outline.dxf", outline), writeFile(dir, "lines.dxf", lines)};

  RoadDriver road(dir.path());
  ASSERT_TRUE(road.openPrints({kFixtures + testing::kGripperPrint}));
  ASSERT_EQ(testing::scaleGripper(road), "");
  const store::ProjectStore& store = road.app().store();
  road.clickPage({100, 100});
  road.clickPage({300, 250});
  road.key(Qt::Key_Escape);
  const store::ProjectFields work = store.state().snapshot();
  ASSERT_TRUE(road.openSection("Stock", "Import DXF"));
  for (const QString& file : files) {
    ASSERT_TRUE(road.offerFile(file));
    ASSERT_TRUE(road.click("Import DXF"));
    const std::string name = QFileInfo(file).fileName().toStdString();
    EXPECT_EQ(store.state().notice,
              "The drawing in \"" + name +
                  "\" is too large to bring in. Save the outline alone as DXF from your "
                  "CAD system and import that.");
    EXPECT_FALSE(store.state().pendingImport);
    EXPECT_TRUE(store.state().snapshot() == work);
  }
  shot(road, "huge-dxf.png");
}

// A quote whose layer is named with five million letters opens with the name
// cut short; a library of 100,000 tools is refused with its message and
// leaves the saved tools as they were.
TEST(HostileInput, LongNamesAreCutAndHugeLibrariesRefused) {
  QTemporaryDir dir;
  const QByteArray name(5'000'000, 'W');
  const QString quote =
      writeFile(dir, "long.qplan",
                R"({"app":"Quorrel","setups":[{"name":"1","machine":{"type":"mill"},"layers":[{"name":")" +
                    name + R"("}]}]})");
  QByteArray tools = R"({"app":"Quorrel library","tools":[)";
  for (int i = 0; i < 100'000; ++i) {
    tools += (i ? "," : "") + QByteArray(R"({"name":"Tool )") + QByteArray::number(i) + R"("})";
  }
  tools += "]}";
  const QString library = writeFile(dir, "shop.json", tools);

  RoadDriver road(dir.path());
  const store::ProjectStore& store = road.app().store();
  road.setFileAnswer([&](const QString& asked) -> std::optional<frame::InFile> {
    if (asked == "quote") return frame::readLocalFile(quote);
    return std::nullopt;
  });
  ASSERT_TRUE(road.click("Open quote"));
  ASSERT_EQ(store.state().setups->size(), 1u);
  const std::string& layer = store.state().setups->front()->layers->front()->name;
  EXPECT_EQ(layer, std::string(model::kMaxNameChars, 'W'));
  shot(road, "long-layer-name.png");

  ASSERT_TRUE(road.click("Library"));
  ASSERT_TRUE(road.offerFile(library));
  ASSERT_TRUE(road.click("Import library file"));
  auto* message = ui::testing::findByAccessibleName<QLabel>(&road.window(), "Library message");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text(),
            "\"shop.json\" was not brought in: a library holds at most 2,000 tools, 200 machines and 1,000 "
            "materials.");
  EXPECT_TRUE(store.state().savedTools->empty());
  shot(road, "huge-library.png");
}

}  // namespace
}  // namespace quorrel::host
