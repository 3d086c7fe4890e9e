// Hostile files and awkward orders of input through the whole window: each
// is refused with its message or taken in bounds, and the work open before
// stays as it was.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "app/estimate/timing_types.h"
#include "app/frame/chrome.h"
#include "app/frame/print_session.h"
#include "app/frame/root_view.h"
#include "app/frame/steps_bar.h"
#include "app/model/json_io.h"
#include "app/model/quote_file.h"
#include "app/model/record_json.h"
#include "app/panels/setup/library_dialog.h"
#include "app/panels/setup/operations_table.h"
#include "app/panels/setup/setup_list.h"
#include "app/print/dxf.h"
#include "app/store/store.h"
#include "app/store/store_hub.h"
#include "app/store/store_selectors.h"
#include "app/ui/testing/odd_files.h"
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
void shot(RoadDriver& road, const char* name) { RoadDriver::shot(&road.window(), name); }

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
    shot(road, key == frame::StepKey::Stock ? "step-stock" : "step-operations");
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
  shot(road, "looped-pdf");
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
    ASSERT_TRUE(road.waitForImports());
    const std::string name = QFileInfo(file).fileName().toStdString();
    EXPECT_EQ(store.state().notice,
              "The drawing in \"" + name +
                  "\" is too large to bring in. Save the outline alone as DXF from your "
                  "CAD system and import that.");
    EXPECT_FALSE(store.state().pendingImport);
    EXPECT_TRUE(store.state().snapshot() == work);
  }
  shot(road, "huge-dxf");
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
  road.setFileAnswer([&](const QString& asked) { return asked == "quote" ? quote : QString(); });
  ASSERT_TRUE(road.click("Open quote"));
  // A file this large is read beside the window.
  ASSERT_TRUE(QTest::qWaitFor([&road] { return !road.app().session().busy(); }, 20000));
  ASSERT_EQ(store.state().setups->size(), 1u);
  const std::string& layer = store.state().setups->front()->layers->front()->name;
  EXPECT_EQ(layer, std::string(model::kMaxNameChars, 'W'));
  shot(road, "long-layer-name");

  ASSERT_TRUE(road.click("Library"));
  ASSERT_TRUE(road.offerFile(library));
  ASSERT_TRUE(road.click("Import library file"));
  auto* message = ui::testing::findByAccessibleName<QLabel>(&road.window(), "Library message");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text(), "\"shop.json\" was not brought in: a library holds at most 2,000 tools.");
  EXPECT_TRUE(store.state().savedTools->empty());
  shot(road, "huge-library");
}

// The button with this name or text pressed as the window system hands a
// click to the window; false when it is missing or disabled.
bool press(RoadDriver& road, const QString& nameOrText, QWidget* within = nullptr) {
  return road.click(nameOrText, within);
}

// What the window shows after a refused file: the error bar, the store's
// notice or the library's message line.
std::string shownError(RoadDriver& road) {
  auto* bar = road.window().findChild<frame::MessageBar*>("errorBar");
  return bar && bar->isVisible() ? bar->text().toStdString() : std::string();
}
std::string shownNotice(RoadDriver& road) { return road.app().store().state().notice.value_or(""); }
std::string shownLibraryMessage(RoadDriver& road) {
  auto* line = ui::testing::findByAccessibleName<QLabel>(&road.window(), "Library message");
  return line && line->isVisible() ? line->text().toStdString() : std::string();
}

// The library dialog closed with its own "Close", when it is open.
void closeLibrary(RoadDriver& road) {
  auto* dialog = road.window().findChild<panels::setup::LibraryDialog*>();
  if (dialog && dialog->isOpen()) {
    EXPECT_TRUE(press(road, "Close", dialog));
  }
}

// A window with the Gripper print scaled and a stock box drawn: the work a
// refused file must leave as it was.
void openWork(RoadDriver& road) {
  ASSERT_TRUE(road.openPrints({kFixtures + testing::kGripperPrint}));
  ASSERT_EQ(testing::scaleGripper(road), "");
  road.clickPage({100, 100});
  road.clickPage({300, 250});
  road.key(Qt::Key_Escape);
}

// A stock outline of four lines in a drawing of 32 MB, as large as one is
// read: the rest is notes, which are not read but take their time.
QByteArray bigOutline() {
  QByteArray out = "0\nSECTION\n2\nENTITIES\n";
  // From corner to corner of a 4 x 2 box: x1, y1, x2, y2.
  for (const char* line : {"0\n20\n0\n11\n4\n21\n0", "4\n20\n0\n11\n4\n21\n2", "4\n20\n2\n11\n0\n21\n2",
                           "0\n20\n2\n11\n0\n21\n0"})
    out += QByteArray("0\nLINE\n10\n") + line + "\n";
  const QByteArray note = "0\nTEXT\n8\nNOTES\n10\n1.5\n20\n2.5\n40\n0.125\n1\nBREAK ALL SHARP EDGES\n";
  const QByteArray end = "0\nENDSEC\n0\nEOF\n";
  while (out.size() + note.size() + end.size() <= static_cast<qsizetype>(print::kDxfMaxBytes)) out += note;
  return out + end;
}

// A big drawing is read beside the window: the click that takes it returns
// at once with a note, and its shapes land on the print once it is read.
TEST(HostileInput, ABigDxfIsReadBesideTheWindow) {
  QTemporaryDir dir;
  const QString path = writeFile(dir, "big.dxf", bigOutline());
  RoadDriver road(dir.path());
  openWork(road);
  const store::ProjectStore& store = road.app().store();
  const std::size_t drawn = store.state().sketch->size();
  ASSERT_TRUE(road.openSection("Stock", "Import DXF"));
  ASSERT_TRUE(road.offerFile(path));
  ASSERT_TRUE(road.click("Import DXF"));
  EXPECT_EQ(store.state().notice, "Reading \"big.dxf\"…");
  EXPECT_EQ(store.state().sketch->size(), drawn) << "the window waited for the drawing to be read";
  shot(road, "big-dxf-reading");
  ASSERT_TRUE(road.waitForImports());
  EXPECT_EQ(store.state().sketch->size(), drawn + 4);
  EXPECT_EQ(store.state().notice.value_or("").rfind("Imported 4 shapes from \"big.dxf\" as stock.", 0), 0u);
}

// A drawing whose answer comes once the estimator has gone to another part
// lands on no part: not on the part shown, nor on the part it was chosen for.
TEST(HostileInput, ADxfReadForAPartLeftLandsNowhere) {
  QTemporaryDir dir;
  const QString path = writeFile(dir, "big.dxf", bigOutline());
  RoadDriver road(dir.path());
  openWork(road);
  const store::ProjectStore& store = road.app().store();
  const auto gripper = store.state().sketch;
  ASSERT_TRUE(road.openSection("Stock", "Import DXF"));
  ASSERT_TRUE(road.offerFile(path));
  ASSERT_TRUE(road.click("Import DXF"));
  ASSERT_TRUE(road.click("+ Add part"));
  ASSERT_TRUE(road.waitForImports());
  EXPECT_FALSE(store.state().pendingImport);
  EXPECT_TRUE(store.state().sketch->empty());
  EXPECT_EQ(store.state().notice.value_or("").find("big.dxf"), std::string::npos) << *store.state().notice;
  ASSERT_TRUE(road.click("Gripper"));
  ASSERT_TRUE(road.waitForPage());
  EXPECT_EQ(store.state().sketch->size(), gripper->size()) << "the drawing landed on the part left";
}

// Where each kind of file is chosen: the open step, and where its refusal
// shows.
struct OpenPath {
  const char* what;
  std::function<bool(RoadDriver&, const QString&)> open;
  std::function<std::string(RoadDriver&)> shown;
};

std::vector<OpenPath> openPaths() {
  auto offered = [](const char* button, std::function<bool(RoadDriver&)> before = {}) {
    return [button, before](RoadDriver& road, const QString& path) {
      if (before && !before(road)) return false;
      road.offerFile(path);
      return press(road, button) && road.waitForImports();
    };
  };
  auto answered = [](const char* button) {
    return [button](RoadDriver& road, const QString& path) {
      road.setFileAnswer([path](const QString&) { return path; });
      const bool pressed = press(road, button);
      road.setFileAnswer({});
      return pressed && QTest::qWaitFor([&road] { return !road.app().session().busy(); }, 20000);
    };
  };
  auto dropped = [](RoadDriver& road, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QWidget* root = &road.app().root();
    const bool taken = ui::testing::dropThrough(root, root->rect().center(), &data);
    return taken && QTest::qWaitFor([&road] { return !road.app().session().busy(); }, 20000);
  };
  auto library = [](RoadDriver& road) {
    return road.button("Import library file") || press(road, "Library");
  };
  auto stock = [](RoadDriver& road) { return road.openSection("Stock", "Import DXF"); };
  return {
      {"Open print", answered("Open print"), shownError},
      {"a drop", dropped, shownError},
      {"Open quote", answered("Open quote"), shownError},
      {"Import library file", offered("Import library file", library), shownLibraryMessage},
      {"Import DXF", offered("Import DXF", stock), shownNotice},
  };
}

const char* const kNotAFile = "\". It is a pipe, a device or a folder, not a file.";

// A named pipe or a device chosen in any open dialog, or dropped, is refused
// with its message before anything is read: the window waits on no pipe,
// reads no endless device, and the work stays as it was.
TEST(HostileInput, OnlyPlainFilesAreOpened) {
  QTemporaryDir dir;
  const QStringList pipes = {dir.filePath("fifo.pdf"), dir.filePath("fifo.qplan"), dir.filePath("fifo.json"),
                             dir.filePath("fifo.dxf")};
  for (const QString& pipe : pipes) ASSERT_TRUE(ui::testing::makePipe(pipe));
  const ui::testing::PipeWatch watch(pipes);
  RoadDriver road(dir.path());
  openWork(road);
  const store::ProjectStore& store = road.app().store();
  const frame::PrintSession& session = road.app().session();
  const auto bytes = session.printBytes();
  const QString files[] = {pipes[0], pipes[0], pipes[1], pipes[2], pipes[3]};
  const std::vector<OpenPath> paths = openPaths();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const OpenPath& p = paths[i];
    const store::ProjectFields work = store.state().snapshot();
    ASSERT_TRUE(p.open(road, files[i])) << p.what;
    const std::string name = QFileInfo(files[i]).fileName().toStdString();
    EXPECT_EQ(p.shown(road), "Could not open \"" + name + kNotAFile) << p.what;
    EXPECT_TRUE(store.state().snapshot() == work) << p.what;
    EXPECT_EQ(session.printBytes(), bytes) << p.what;
    closeLibrary(road);
  }
  // A device that never ends, as a print.
  ASSERT_TRUE(paths[0].open(road, "/dev/zero"));
  EXPECT_EQ(shownError(road), std::string("Could not open \"zero") + kNotAFile);
  EXPECT_EQ(session.printBytes(), bytes);

  // The lathe's stock and cored-hole imports, on a lathe setup of the same print.
  road.app().store().addSetup(records::MachineType::Lathe);
  road.app().store().setCenterline(1, {100, 400}, {500, 400});
  road.app().store().setLatheCycle(records::LatheCycle::IdRough);
  RoadDriver::settle();
  for (const char* button : {"Import DXF", "Import core DXF"}) {
    const store::ProjectFields work = store.state().snapshot();
    road.offerFile(pipes[3]);
    ASSERT_TRUE(road.openSection("Stock", "Import DXF"));
    ASSERT_TRUE(press(road, button) && road.waitForImports()) << button;
    EXPECT_EQ(shownNotice(road), std::string("Could not open \"fifo.dxf") + kNotAFile) << button;
    EXPECT_TRUE(store.state().snapshot() == work) << button;
  }
  EXPECT_FALSE(watch.waited()) << "the window opened a pipe and waited on it";
  shot(road, "pipe-refused");
}

// While a dialog is open the print takes no drop, and neither does the
// window: a pipe, an endless device or a file past every bound dropped then
// is refused at once, unread, and the dialog answers the next click.
TEST(HostileInput, ADropWhileADialogIsOpenIsRefusedUnread) {
  QTemporaryDir dir;
  const QString pipe = dir.filePath("fifo.pdf");
  ASSERT_TRUE(ui::testing::makePipe(pipe));
  const QString huge = dir.filePath("huge.qplan");
  ASSERT_TRUE(ui::testing::makeSparseFile(huge, qint64{1} << 30));
  const ui::testing::PipeWatch watch({pipe});
  RoadDriver road(dir.path());
  openWork(road);
  const store::ProjectStore& store = road.app().store();
  const store::ProjectFields work = store.state().snapshot();
  ASSERT_TRUE(press(road, "Library"));
  auto* library = road.window().findChild<panels::setup::LibraryDialog*>();
  ASSERT_TRUE(library && library->isOpen());
  auto drop = [&road](const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QWidget* root = &road.app().root();
    return ui::testing::dropThrough(root, root->rect().center(), &data);
  };
  // The pipe first: a window that takes the drop and reads it would wait on
  // the device after it for ever.
  ASSERT_FALSE(drop(pipe)) << "the window took a pipe dropped under the library";
  EXPECT_FALSE(watch.waited()) << "the window opened the pipe";
  EXPECT_FALSE(drop("/dev/zero"));
  EXPECT_FALSE(drop(huge));
  EXPECT_TRUE(library->isOpen());
  EXPECT_TRUE(store.state().snapshot() == work);
  EXPECT_EQ(shownError(road), "");
  // The window answers: the dialog closes with its own button.
  ASSERT_TRUE(press(road, "Close", library));
  EXPECT_FALSE(library->isOpen());
}

// Files beyond their kind's bound are refused at once with the bound in
// their message; none of them is read. A print past its own bound but within
// a quote's is refused as a print.
TEST(HostileInput, FilesBeyondTheirBoundAreRefusedUnread) {
  QTemporaryDir dir;
  const QString files[] = {dir.filePath("huge.pdf"),  dir.filePath("huge.pdf"), dir.filePath("huge.qplan"),
                           dir.filePath("huge.json"), dir.filePath("huge.dxf"), dir.filePath("between.pdf")};
  ASSERT_TRUE(ui::testing::makeSparseFile(files[0], qint64{1} << 30));
  ASSERT_TRUE(ui::testing::makeSparseFile(files[2], qint64{1} << 30));
  ASSERT_TRUE(ui::testing::makeSparseFile(files[3], (qint64{16} << 20) + 1));
  ASSERT_TRUE(ui::testing::makeSparseFile(files[4], (qint64{32} << 20) + 1));
  ASSERT_TRUE(ui::testing::makeSparseFile(files[5], (qint64{256} << 20) + 1));
  const std::string between = "Could not open \"between.pdf\". A print file can be at most 256 MB.";
  const struct Row {
    std::size_t path;  // of openPaths()
    const QString& file;
    std::string message;
  } rows[] = {
      {0, files[0], "Could not open \"huge.pdf\". A print file can be at most 256 MB."},
      {1, files[1], "Could not open \"huge.pdf\". A print file can be at most 256 MB."},
      {2, files[2], "Could not open \"huge.qplan\". A quote file can be at most 512 MB."},
      {3, files[3], "\"huge.json\" was not brought in: a library file can be at most 16 MB."},
      {4, files[4],
       "The drawing in \"huge.dxf\" is too large to bring in. Save the outline alone as DXF from your CAD "
       "system and import that."},
      {0, files[5], between},
      {1, files[5], between},
  };
  RoadDriver road(dir.path());
  openWork(road);
  const store::ProjectStore& store = road.app().store();
  const auto bytes = road.app().session().printBytes();
  const std::vector<OpenPath> paths = openPaths();
  for (const Row& row : rows) {
    const OpenPath& p = paths[row.path];
    const std::string what = std::string(p.what) + " " + QFileInfo(row.file).fileName().toStdString();
    const store::ProjectFields work = store.state().snapshot();
    ASSERT_TRUE(p.open(road, row.file)) << what;
    EXPECT_EQ(p.shown(road), row.message) << what;
    EXPECT_TRUE(store.state().snapshot() == work) << what;
    EXPECT_EQ(road.app().session().printBytes(), bytes) << what;
    closeLibrary(road);
    // So the next row's message is its own, not this one left standing.
    if (!shownError(road).empty()) {
      EXPECT_TRUE(press(road, "Dismiss the error")) << what;
    }
  }
  shot(road, "huge-file-refused");
}

// A quote file's text for one part on the Gripper print, its only layer
// given by `layer` and its quote by `quote`.
QByteArray quoteText(const QString& layer, const QString& quote = "{}",
                     const QString& pdfName = "Gripper.PDF") {
  QFile print(kFixtures + testing::kGripperPrint);
  if (!print.open(QIODevice::ReadOnly)) return {};
  const QByteArray pdf = print.readAll().toBase64();
  return R"({"app":"Quorrel","pdfData":")" + pdf + R"(","pdfName":")" + pdfName.toUtf8() +
         R"(","calibrations":{"1":{"a":{"x":0,"y":0},"b":{"x":72,"y":0},"trueInches":1,"ppi":72}},)"
         R"("setups":[{"id":"s","name":"<b>Zq</b>","machine":{"type":"mill","name":"<b>Zq</b>"},"layers":[)" +
         layer.toUtf8() + R"(]}],"quote":)" + quote.toUtf8() + "}";
}

// Visible labels that show `name` read as markup, and tooltips Qt would:
// each as its class, its accessible name and its text.
std::vector<std::string> markupOf(QWidget* root, const QString& name) {
  std::vector<std::string> out;
  auto add = [&](QWidget* w, const char* what, const QString& text) {
    out.push_back(std::string(w->metaObject()->className()) + " \"" + w->accessibleName().toStdString() +
                  "\" " + what + ": " + text.toStdString());
  };
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      const bool rich = label->textFormat() == Qt::RichText ||
                        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
      if (rich && label->text().contains(name)) add(w, "label", label->text());
    }
    if (w->toolTip().contains(name) && Qt::mightBeRichText(w->toolTip())) add(w, "tooltip", w->toolTip());
  }
  return out;
}

// A quote beyond what a part may hold is refused whole. One within shows
// every name read from it as typed, and its layer colour, not a colour,
// takes the palette's: no text of the file reaches a style sheet.
TEST(HostileInput, AQuoteFileIsHeldToItsShape) {
  QTemporaryDir dir;
  QString holes;
  for (int i = 0; i <= 5000; ++i) holes += QString(i ? "," : "") + R"({"x":100,"y":100})";
  const QString holesLayer =
      R"({"id":"h","tool":{"type":"drill","diameter":0.25},"features":[{"kind":"holes","page":1,"points":[)" +
      holes + "]}]}";
  const QString tooMany = writeFile(dir, "holes.qplan", quoteText(holesLayer));
  const QString name = "<b>Zq</b>";
  const QString named = writeFile(
      dir, "named.qplan",
      quoteText(
          R"({"id":"l","name":")" + name + R"(","color":"#e07a00; background: yellow; font-size: 60px",)" +
              R"("tool":{"type":"endmill","name":")" + name + R"(","diameter":0.25,"flutes":4},)" +
              R"("features":[{"kind":"freehand","page":1,"points":[{"x":100,"y":100},{"x":300,"y":120}]}]})",
          R"({"lots":[1],"customer":")" + name + R"(","partNo":")" + name + R"(","quoteNo":")" + name +
              R"(","description":")" + name + R"("})",
          name + ".pdf"));
  ASSERT_FALSE(tooMany.isEmpty() || named.isEmpty());

  RoadDriver road(dir.path());
  openWork(road);
  const store::ProjectStore& store = road.app().store();
  const store::ProjectFields work = store.state().snapshot();
  road.setFileAnswer([&](const QString&) { return tooMany; });
  ASSERT_TRUE(press(road, "Open quote"));
  EXPECT_EQ(shownError(road), "\"holes.qplan\" was not opened: a part of a quote holds at most 5,000 holes.");
  EXPECT_TRUE(store.state().snapshot() == work);

  road.setFileAnswer([&](const QString&) { return named; });
  ASSERT_TRUE(press(road, "Open quote"));
  ASSERT_TRUE(press(road, "Open quote", road.window().findChild<frame::ChoiceDialog*>()));
  ASSERT_TRUE(road.waitForPage());
  ASSERT_EQ(store.state().setups->front()->layers->front()->name, name.toStdString());
  EXPECT_EQ(store.state().setups->front()->layers->front()->color, "#E07A00");
  for (const char* tab : {"Operations", "Quote"}) {
    ASSERT_TRUE(press(road, tab)) << tab;
    EXPECT_EQ(markupOf(&road.window(), name), std::vector<std::string>{}) << tab;
    for (QWidget* w : road.window().findChildren<QWidget*>()) {
      EXPECT_FALSE(w->styleSheet().contains("yellow")) << w->objectName().toStdString();
    }
  }
  shot(road, "names-as-typed");
}

// A quote whose layers all carry one id opens with each layer its own:
// one row of the operations table is the chosen one, renaming the fourth
// leaves the first as it was, and the quote saved again carries an id for
// each.
TEST(HostileInput, IdsReadFromAFileAreKeptApart) {
  QTemporaryDir dir;
  QString layers;
  for (int i = 1; i <= 4; ++i) {
    layers +=
        QString(i > 1 ? "," : "") + R"({"id":"same","name":"L)" + QString::number(i) +
        R"(","tool":{"type":"endmill","name":"Cutter","diameter":0.25,"flutes":4},)" +
        R"("features":[{"id":"f","kind":"freehand","page":1,"points":[{"x":100,"y":100},{"x":300,"y":120}]}]})";
  }
  const QString quote = writeFile(dir, "same-ids.qplan", quoteText(layers));
  RoadDriver road(dir.path());
  const store::ProjectStore& store = road.app().store();
  road.setFileAnswer([&](const QString&) { return quote; });
  ASSERT_TRUE(press(road, "Open quote"));
  ASSERT_TRUE(road.waitForPage());
  ASSERT_TRUE(press(road, "Operations"));

  auto* table = road.window().findChild<panels::setup::OperationsTable*>();
  ASSERT_TRUE(table);
  QAbstractItemModel* rows = table->table()->model();
  int chosen = 0;
  for (int r = 0; r < rows->rowCount(); ++r) {
    if (rows->data(rows->index(r, 3), Qt::BackgroundRole).isValid()) ++chosen;
  }
  EXPECT_EQ(chosen, 1) << "rows shown as the chosen layer";

  QLineEdit* fourth = nullptr;
  for (auto* e : table->findChildren<QLineEdit*>()) {
    if (e->isVisible() && e->accessibleName() == "Description" && e->text() == "L4") fourth = e;
  }
  ASSERT_TRUE(fourth);
  road.scrollIntoView(fourth);
  ui::testing::clickThrough(fourth);
  ui::testing::keyThrough(fourth, Qt::Key_A, Qt::ControlModifier);
  ui::testing::typeThrough(fourth, "Fourth");
  ui::testing::keyThrough(fourth, Qt::Key_Return);
  RoadDriver::settle();
  const records::LayerList& read = *store.state().setups->front()->layers;
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0]->name, "L1");
  EXPECT_EQ(read[3]->name, "Fourth");
  shot(road, "ids-kept-apart");

  ui::testing::keyThrough(&road.window(), Qt::Key_S, Qt::ControlModifier);
  QFile saved(road.lastSaved());
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const auto json = model::parseJsonText(saved.readAll().toStdString());
  ASSERT_TRUE(json);
  std::set<std::string> ids;
  for (const auto& layer : (*json)["setups"][0]["layers"]) ids.insert(layer["id"].get<std::string>());
  EXPECT_EQ(ids.size(), 4u);
}

// Chooses `text` in a drop-down as the keys do: its list opened by a click,
// Up to the entry, Enter.
void chooseByKeys(QComboBox* box, const QString& text) {
  ASSERT_TRUE(box && box->findText(text) >= 0);
  ui::testing::clickThrough(box);
  RoadDriver::settle();
  QWidget* list = QApplication::activePopupWidget();
  ASSERT_TRUE(list);
  for (int i = 0; i < box->count() && box->view()->currentIndex().data().toString() != text; ++i)
    ui::testing::keyThrough(list, Qt::Key_Up);
  ui::testing::keyThrough(list, Qt::Key_Return);
  RoadDriver::settle();
}

// A library whose materials share an id, and whose machines do: each stays
// its own, and the one chosen for the part is the one that times it.
TEST(HostileInput, IdsReadFromALibraryAreKeptApart) {
  QTemporaryDir dir;
  const auto material = [](const char* name, int sfm) {
    return QString(R"({"id":"zz","name":"%1","cutting":{"facemill":{"sfm":%2,"chipLoad":0.005},)"
                   R"("endmill":{"sfm":%2,"chipLoadPctOfDia":1},"drill":{"sfm":%2,"chipLoadPctOfDia":2}},)"
                   R"("tapSfm":40})")
        .arg(name)
        .arg(sfm);
  };
  const auto machine = [](const char* name, int rpm) {
    return QString(R"({"id":"m","name":"%1","type":"mill","maxRpm":%2})").arg(name).arg(rpm);
  };
  const QString library =
      writeFile(dir, "same-ids.json",
                (R"({"app":"Quorrel library","materials":[)" + material("Alpha alloy", 800) + "," +
                 material("Beta alloy", 200) + R"(],"machines":[)" + machine("Mori", 12000) + "," +
                 machine("Okuma", 6000) + "]}")
                    .toUtf8());
  RoadDriver road(dir.path());
  const store::ProjectStore& store = road.app().store();
  ASSERT_TRUE(press(road, "Library"));
  road.offerFile(library);
  ASSERT_TRUE(press(road, "Import library file"));
  closeLibrary(road);
  ASSERT_TRUE(road.press(ui::testing::findByAccessibleName<QToolButton>(&road.window(), "Setup")));

  // The second of each chosen from the part's drop-downs.
  auto* materials = ui::testing::findByAccessibleName<QComboBox>(&road.window(), "Material");
  chooseByKeys(materials, "Beta alloy");
  const tooling::MaterialTable& table = *store.env().materials;
  EXPECT_EQ(table.lookup(store.state().materialId).name, "Beta alloy");
  EXPECT_EQ(table.lookup(store.state().materialId).cutting.facemill.sfm, 200);
  EXPECT_EQ(materials->currentText(), "Beta alloy");

  auto* fold = road.window().findChild<panels::setup::MachineDisclosure*>();
  ASSERT_TRUE(fold && road.press(fold->header()));
  auto* machines = ui::testing::findByAccessibleName<QComboBox>(&road.window(), "Pick a machine");
  chooseByKeys(machines, "Okuma");
  const records::Machine& chosen = store::activeSetup(store.state())->machine;
  EXPECT_EQ(chosen.name, "Okuma");
  EXPECT_EQ(chosen.maxRpm, 6000);
  EXPECT_EQ(machines->currentText(), "Okuma");
  shot(road, "library-ids-kept-apart");
}

// A name long enough to be cut short, with markup in it, read from a quote
// (the layer and its tool) and from a library (a material): the cut labels
// and drop-downs show the whole of it in their tooltips, as typed.
TEST(HostileInput, ANameCutShortShowsWholeAndAsTypedInItsTooltip) {
  QTemporaryDir dir;
  const QString mark = "<b>Zq</b>";
  const QString name = mark + " " + QString(150, 'W');
  const QString quote = writeFile(
      dir, "cut.qplan",
      quoteText(
          R"({"id":"l","name":")" + name + R"(","tool":{"type":"endmill","name":")" + name +
          R"(","diameter":0.25,"flutes":4},)" +
          R"("features":[{"kind":"freehand","page":1,"points":[{"x":100,"y":100},{"x":300,"y":120}]}]})"));
  const QString library = writeFile(
      dir, "cut.json",
      R"({"app":"Quorrel library","materials":[{"id":"zq","name":")" + name.toUtf8() +
          R"(","cutting":{"facemill":{"sfm":800,"chipLoad":0.005},"endmill":{"sfm":700,"chipLoadPctOfDia":1},)"
          R"("drill":{"sfm":300,"chipLoadPctOfDia":2}},"tapSfm":40}]})");
  ASSERT_FALSE(quote.isEmpty() || library.isEmpty());

  RoadDriver road(dir.path());
  store::ProjectStore& store = road.app().store();
  road.setFileAnswer([&](const QString&) { return quote; });
  ASSERT_TRUE(press(road, "Open quote"));
  ASSERT_TRUE(road.waitForPage());
  ASSERT_EQ(store.state().setups->front()->layers->front()->name, name.toStdString());
  ASSERT_TRUE(press(road, "Library"));
  road.offerFile(library);
  ASSERT_TRUE(press(road, "Import library file"));
  closeLibrary(road);
  store.setMaterial("zq");
  ASSERT_EQ(store.state().materialId, "zq");
  // The setup's section, with the material's drop-down.
  auto* setup = ui::testing::findByAccessibleName<QToolButton>(&road.window(), "Setup");
  ASSERT_TRUE(setup);
  ui::testing::clickThrough(setup);
  RoadDriver::settle();

  // Cut short where the name is shown: the tooltip holds the rest.
  std::vector<std::string> cut;
  for (QWidget* w : road.window().findChildren<QWidget*>()) {
    const QString tip = w->toolTip();
    if (w->isVisible() && tip.contains("Zq") && tip.contains(QString(150, 'W')))
      cut.push_back(w->metaObject()->className());
  }
  EXPECT_NE(std::find(cut.begin(), cut.end(), "quorrel::ui::ElidedLabel"), cut.end());
  EXPECT_NE(std::find(cut.begin(), cut.end(), "quorrel::ui::ComboBox"), cut.end());
  EXPECT_EQ(markupOf(&road.window(), mark), std::vector<std::string>{});
  shot(road, "cut-names-as-typed");
}

// Two libraries of 2,000 tools each: the second would take the saved tools
// past what a library holds and brings in nothing, so the library that is
// then exported is brought in again.
TEST(HostileInput, WhatTheLibraryExportsComesBack) {
  QTemporaryDir dir;
  auto tools = [](const char* prefix) {
    QByteArray out = R"({"app":"Quorrel library","tools":[)";
    for (int i = 0; i < 2000; ++i) {
      out += QByteArray(i ? "," : "") + R"({"id":"t)" + prefix + QByteArray::number(i) + R"(","name":")" +
             prefix + " " + QByteArray::number(i) + R"(","type":"endmill","diameter":0.25,"flutes":4})";
    }
    return out + "]}";
  };
  const QString first = writeFile(dir, "first.json", tools("A"));
  const QString second = writeFile(dir, "second.json", tools("B"));
  RoadDriver road(dir.path());
  const store::ProjectStore& store = road.app().store();
  ASSERT_TRUE(press(road, "Library"));
  const std::string brought = "Library brought in: 2000 saved tools, 0 saved machines.";

  road.offerFile(first);
  ASSERT_TRUE(press(road, "Import library file"));
  EXPECT_EQ(shownLibraryMessage(road), brought);
  road.offerFile(second);
  ASSERT_TRUE(press(road, "Import library file"));
  EXPECT_EQ(shownLibraryMessage(road),
            "\"second.json\" was not brought in: with what is saved it would make 4,000 tools, and a library "
            "holds at most 2,000 tools.");
  ASSERT_EQ(store.state().savedTools->size(), 2000u);
  EXPECT_EQ(store.state().savedTools->back().name, "A 1999");

  // "Save tool" would make 2,001: it saves nothing and says so.
  closeLibrary(road);
  ASSERT_TRUE(press(road, "Save tool"));
  EXPECT_EQ(shownNotice(road), "The tool was not saved: a library holds at most 2,000 tools.");
  EXPECT_EQ(store.state().savedTools->size(), 2000u);
  shot(road, "tool-not-saved");
  ASSERT_TRUE(press(road, "Library"));

  ASSERT_TRUE(press(road, "Export library file"));
  EXPECT_EQ(shownLibraryMessage(road), "Library file saved.");
  road.offerFile(road.lastSaved());
  ASSERT_TRUE(press(road, "Import library file"));
  EXPECT_EQ(shownLibraryMessage(road), brought);
  EXPECT_EQ(store.state().savedTools->size(), 2000u);
  shot(road, "library-round-trip");
}

// A library within every list, written compactly, whose file written out
// again would pass what a library file may be, is refused for its size, not
// for its tools. A table of as many materials as a library holds takes no
// added row.
TEST(HostileInput, ALibraryIsRefusedForItsRealReason) {
  QTemporaryDir dir;
  QByteArray tools = R"({"app":"Quorrel library","tools":[)";
  const QByteArray zeros = QByteArray("0,").repeated(1999) + "0";
  for (int i = 0; i < 1000; ++i) {
    tools += QByteArray(i ? "," : "") + R"({"name":"T)" + QByteArray::number(i) +
             R"(","type":"drill","n":[)" + zeros + "]}";
  }
  tools += "]}";
  ASSERT_LT(tools.size(), 16 << 20);
  QByteArray materials = R"({"app":"Quorrel library","materials":[)";
  for (int i = 0; i < 1000; ++i) {
    materials +=
        QByteArray(i ? "," : "") + R"({"id":"m)" + QByteArray::number(i) + R"(","name":"M)" +
        QByteArray::number(i) +
        R"(","cutting":{"facemill":{"sfm":800,"chipLoad":0.005},"endmill":{"sfm":700},"drill":{"sfm":300}}})";
  }
  materials += "]}";
  const QString compact = writeFile(dir, "compact.json", tools);
  const QString table = writeFile(dir, "table.json", materials);
  RoadDriver road(dir.path());
  const store::ProjectStore& store = road.app().store();
  ASSERT_TRUE(press(road, "Library"));

  road.offerFile(compact);
  ASSERT_TRUE(press(road, "Import library file"));
  const std::string said = shownLibraryMessage(road);
  EXPECT_EQ(said.rfind("\"compact.json\" was not brought in: written out again it would make a file of ", 0),
            0u)
      << said;
  EXPECT_TRUE(said.ends_with(" MB, and a library file can be at most 16 MB.")) << said;
  EXPECT_TRUE(store.state().savedTools->empty());

  road.offerFile(table);
  ASSERT_TRUE(press(road, "Import library file"));
  EXPECT_EQ(shownLibraryMessage(road),
            "Library brought in: 0 saved tools, 0 saved machines, 1000 materials.");
  // The open part keeps its own copy of its material beside the table, not
  // in it: the table stays within its bound, and saving it keeps it so.
  const std::string own = store.state().materialId;
  auto* list = ui::testing::findByAccessibleName<QListWidget>(&road.window(), "Materials");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->count(), 1000);
  ASSERT_TRUE(press(road, "Add material"));
  EXPECT_EQ(shownLibraryMessage(road),
            "The material was not added: a library holds at most 1,000 materials.");
  EXPECT_EQ(list->count(), 1000);
  shot(road, "material-not-added");
  // An edit of a row, then the table saved: it is within its bound.
  auto* name = ui::testing::findByAccessibleName<QLineEdit>(&road.window(), "Material name");
  ASSERT_TRUE(name);
  ui::testing::clickThrough(name);
  ui::testing::keyThrough(name, Qt::Key_End);
  ui::testing::typeThrough(name, " edited");
  RoadDriver::settle();
  ASSERT_TRUE(press(road, "Save materials"));
  EXPECT_EQ(shownLibraryMessage(road), "Materials saved. Every layer has been re-timed with them.");
  const auto stored = model::loadCustomMaterials(*road.app().store().env().settings);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 1000u);
  for (const records::Material& m : *stored) EXPECT_NE(m.id, own);
  EXPECT_EQ(store.state().materialId, own);
}

// Bringing in a library whose materials table lacks the open part's
// material leaves the part on its own copy: the same material, the same
// times, and the quote saved so.
TEST(HostileInput, ALibraryWithoutThePartsMaterialLeavesItAsItWas) {
  QTemporaryDir dir;
  const QString library = writeFile(
      dir, "shop.json",
      R"({"app":"Quorrel library","materials":[{"id":"custom-1","name":"Shop steel",)"
      R"("cutting":{"facemill":{"sfm":300,"chipLoad":0.004},"endmill":{"sfm":200},"drill":{"sfm":90}}}]})");
  RoadDriver road(dir.path());
  ASSERT_TRUE(road.openPrints({kFixtures + testing::kGripperPrint}));
  ASSERT_EQ(testing::priceGripper(road), "");
  const store::ProjectStore& store = road.app().store();
  const std::string material = store.state().materialId;
  const double cycle = road.app().hub().setupTimings()->front().totalMin;
  ASSERT_GT(cycle, 0);
  road.key(Qt::Key_Escape);  // the review the road left open

  ASSERT_TRUE(press(road, "Library"));
  road.offerFile(library);
  ASSERT_TRUE(press(road, "Import library file"));
  EXPECT_EQ(shownLibraryMessage(road), "Library brought in: 0 saved tools, 0 saved machines, 1 materials.");
  closeLibrary(road);
  EXPECT_EQ(store.state().materialId, material);
  EXPECT_EQ(road.app().hub().setupTimings()->front().totalMin, cycle);

  ui::testing::keyThrough(&road.window(), Qt::Key_S, Qt::ControlModifier);
  QFile saved(road.lastSaved());
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const auto json = model::parseJsonText(saved.readAll().toStdString());
  ASSERT_TRUE(json);
  EXPECT_EQ((*json)["materialId"], material);
  EXPECT_EQ((*json)["material"]["id"], material);
}

// Numbers no shop meets, in a quote file, are held to what one can: a drill
// as wide as 1e308 in. still takes time for its holes, and a lot of 1e308
// parts is a lot a price can be shown for.
TEST(HostileInput, NumbersFromAFileAreHeldToWhatAShopCanMeet) {
  QTemporaryDir dir;
  const QString quote = writeFile(
      dir, "huge.qplan",
      quoteText(
          R"({"id":"d","tool":{"type":"drill","name":"Wide","diameter":1e308,"flutes":2},"holeDepth":0.5,)"
          R"("features":[{"kind":"holes","page":1,"points":[{"x":100,"y":100},{"x":200,"y":100},)"
          R"({"x":100,"y":200},{"x":200,"y":200}]}]})",
          R"({"lots":[1e308,10],"materialCost":1e300})"));
  RoadDriver road(dir.path());
  const store::ProjectStore& store = road.app().store();
  road.setFileAnswer([&](const QString&) { return quote; });
  ASSERT_TRUE(press(road, "Open quote"));
  ASSERT_TRUE(road.waitForPage());
  const records::Layer& drill = *store.state().setups->front()->layers->front();
  EXPECT_EQ(drill.tool.diameter, 48);
  EXPECT_EQ(store.state().quote->lots, (std::vector<double>{1e9, 10}));
  EXPECT_EQ(store.state().quote->materialCost, 1e7);
  const estimate::LayerTiming& holes = road.app().hub().setupTimings()->front().layers.front();
  EXPECT_GT(holes.rpm, 0);
  EXPECT_GT(holes.feed, 0);
  EXPECT_GT(holes.cutTimeMin, 0);
}

// Lower bounds hold as upper ones do: a drill of 1e-308 in. from a quote
// file is the smallest drill a shop meets, and its holes take time.
TEST(HostileInput, ATinyToolFromAQuoteIsHeldToTheSmallest) {
  QTemporaryDir dir;
  const QString quote = writeFile(
      dir, "tiny.qplan",
      quoteText(
          R"({"id":"d","tool":{"type":"drill","name":"Tiny","diameter":1e-308,"flutes":2},"holeDepth":0.05,)"
          R"("features":[{"kind":"holes","page":1,"points":[{"x":100,"y":100},{"x":200,"y":100}]}]})",
          R"({"lots":[10]})"));
  RoadDriver road(dir.path());
  const store::ProjectStore& store = road.app().store();
  road.setFileAnswer([&](const QString&) { return quote; });
  ASSERT_TRUE(press(road, "Open quote"));
  ASSERT_TRUE(road.waitForPage());
  EXPECT_EQ(store.state().setups->front()->layers->front()->tool.diameter, model::kToolSize.least);
  const estimate::SetupTiming& setup = road.app().hub().setupTimings()->front();
  EXPECT_GT(setup.layers.front().feed, 0);
  EXPECT_GT(setup.layers.front().cutTimeMin, 0);
  EXPECT_GT(setup.totalMin, setup.layers.front().cutTimeMin);
}

// A feed override of 0 or less in a quote stands for 100 %, as the window's
// own 0 does; a speed or chip-load override of 0 or less for the material's.
// The drill is timed as without them, never fed at nothing.
TEST(HostileInput, OverridesOfNothingFromAQuoteTimeAsTheBoxesMakeThem) {
  QTemporaryDir dir;
  auto drill = [](const QString& overrides) {
    return R"({"id":"d","tool":{"type":"drill","name":"Drill","diameter":0.25,"flutes":2},"holeDepth":0.5,)" +
           overrides +
           R"("features":[{"kind":"holes","page":1,"points":[{"x":100,"y":100},{"x":200,"y":100}]}]})";
  };
  RoadDriver road(dir.path());
  const store::ProjectStore& store = road.app().store();
  // Opens the quote over the one before; the timing of its drill.
  auto open = [&](const QString& name, const QString& overrides) -> estimate::LayerTiming {
    const QString path = writeFile(dir, name, quoteText(drill(overrides), R"({"lots":[10]})"));
    road.setFileAnswer([path](const QString&) { return path; });
    EXPECT_TRUE(press(road, "Open quote")) << name.toStdString();
    if (auto* ask = road.window().findChild<frame::ChoiceDialog*>(); ask && ask->isVisible()) {
      EXPECT_TRUE(press(road, "Open quote", ask)) << name.toStdString();
    }
    EXPECT_TRUE(road.waitForPage()) << name.toStdString();
    return road.app().hub().setupTimings()->front().layers.front();
  };
  const estimate::LayerTiming plain = open("plain.qplan", "");
  ASSERT_GT(plain.feed, 0);
  ASSERT_GT(plain.cutTimeMin, 0);
  for (const char* overrides : {R"("feedOverridePct":0,)", R"("feedOverridePct":-1e308,)",
                                R"("sfmOverride":0,)", R"("chipLoadOverride":-1e308,)"}) {
    const estimate::LayerTiming t = open("over.qplan", overrides);
    const records::Layer& layer = *store.state().setups->front()->layers->front();
    EXPECT_EQ(layer.feedOverridePct, 100) << overrides;
    EXPECT_FALSE(layer.sfmOverride || layer.chipLoadOverride) << overrides;
    EXPECT_EQ(t.rpm, plain.rpm) << overrides;
    EXPECT_EQ(t.feed, plain.feed) << overrides;
    EXPECT_EQ(t.cutTimeMin, plain.cutTimeMin) << overrides;
  }
}

// A file the system will not let be read, chosen in any open dialog or
// dropped, says so, whatever kind it was to be read as; the work stays.
TEST(HostileInput, AFileThatCannotBeReadSaysSo) {
  QTemporaryDir dir;
  // A file that even the superuser may not read: no test can pass here for
  // want of a file that is unreadable.
  const QString locked = "/proc/sys/vm/compact_memory";
  ASSERT_FALSE(QFile(locked).open(QIODevice::ReadOnly));
  const QString files[] = {dir.filePath("locked.pdf"), dir.filePath("locked.pdf"),
                           dir.filePath("locked.qplan"), dir.filePath("locked.json"),
                           dir.filePath("locked.dxf")};
  for (const QString& f : files) {
    if (!QFileInfo::exists(f)) {
      ASSERT_TRUE(QFile::link(locked, f));
    }
  }
  RoadDriver road(dir.path());
  openWork(road);
  const store::ProjectStore& store = road.app().store();
  const std::vector<OpenPath> paths = openPaths();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const OpenPath& p = paths[i];
    const store::ProjectFields work = store.state().snapshot();
    ASSERT_TRUE(p.open(road, files[i])) << p.what;
    EXPECT_EQ(p.shown(road), "Could not open \"" + QFileInfo(files[i]).fileName().toStdString() +
                                 "\". It cannot be read: you have no permission to read it.")
        << p.what;
    EXPECT_TRUE(store.state().snapshot() == work) << p.what;
    closeLibrary(road);
  }
  shot(road, "unreadable");
}

// A save that fails says where it was to go and why, for the quote and for
// the library.
TEST(HostileInput, ASaveThatFailsSaysWhyAndWhere) {
  QTemporaryDir dir;
  const QString gone = dir.filePath("gone");
  RoadDriver road(gone);
  openWork(road);
  ui::testing::keyThrough(&road.window(), Qt::Key_S, Qt::ControlModifier);
  const std::string where = QDir::toNativeSeparators(gone).toStdString();
  EXPECT_EQ(shownError(road), "The quote could not be saved. \"" + where +
                                  "/Gripper.qplan\" could not be written: its folder is not there.");
  shot(road, "save-failed");
  ASSERT_TRUE(press(road, "Library"));
  ASSERT_TRUE(press(road, "Export library file"));
  EXPECT_EQ(shownLibraryMessage(road), "The library file could not be saved from this page. \"" + where +
                                           "/quorrel-library.json\" could not be written: its folder is not "
                                           "there.");
}

// A part beyond what a quote file may hold is not saved: the file would be
// refused when opened again. Ctrl+S names the part and the list that is over
// and writes nothing; a file past that list is refused naming it.
TEST(HostileInput, AQuoteThatWouldNotOpenAgainIsNotSaved) {
  QTemporaryDir dir;
  RoadDriver road(dir.path());
  openWork(road);
  store::ProjectStore& store = road.app().store();
  const records::Project work = store.toProject();
  auto holes = [](records::Project& project) {
    records::Layer drill = *project.setups->front()->layers->front();
    records::Feature f;
    f.kind = records::FeatureKind::Holes;
    f.page = 1;
    f.points.assign(model::kMaxPartHoles + 1, records::Point{100, 100});
    drill.features = records::makeRef(records::FeatureList{records::makeRef(std::move(f))});
    records::Setup setup = *project.setups->front();
    setup.layers = records::makeRef(records::LayerList{records::makeRef(std::move(drill))});
    project.setups = records::makeRef(records::SetupList{records::makeRef(std::move(setup))});
  };
  // Eleven drawings of a thousand lines each, brought in as stock.
  auto shapes = [](records::Project& project) {
    records::SketchList sketch = *project.sketch;
    for (int i = 0; i < 11000; ++i) {
      records::SketchShape line;
      line.id = "dxf-" + std::to_string(i);
      line.kind = records::ShapeKind::Line;
      line.a = {100.0 + i % 100, 100.0 + i / 100};
      line.b = {101.0 + i % 100, 100.0 + i / 100};
      sketch.push_back(records::makeRef(std::move(line)));
    }
    project.sketch = records::makeRef(std::move(sketch));
  };
  const struct Case {
    const char* what;
    std::function<void(records::Project&)> grow;
    const char* said;
  } cases[] = {
      {"holes", holes, "Gripper holds 5,001 holes, and a part of a quote holds at most 5,000."},
      {"stock shapes", shapes,
       "Gripper holds 11,001 stock shapes, and a part of a quote holds at most 10,000."},
  };
  for (const Case& c : cases) {
    records::Project grown = work;
    c.grow(grown);
    store.loadProject(grown, true);
    RoadDriver::settle();
    ui::testing::keyThrough(&road.window(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(shownError(road),
              std::string("The quote could not be saved, as it would not open again: ") + c.said)
        << c.what;
    EXPECT_TRUE(road.lastSaved().isEmpty()) << c.what;
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.qplan"}).isEmpty()) << c.what;
  }
  shot(road, "quote-not-saved");

  // Such a file, made elsewhere, is refused naming the same list.
  QString lines;
  for (int i = 0; i < 11001; ++i) lines += QString(i ? "," : "") + R"({"kind":"point","p":{"x":1,"y":2}})";
  const QString file = writeFile(
      dir, "shapes.qplan", quoteText(R"({"id":"l"})").chopped(1) + R"(,"sketch":[)" + lines.toUtf8() + "]}");
  road.setFileAnswer([&](const QString&) { return file; });
  ASSERT_TRUE(press(road, "Open quote"));
  EXPECT_EQ(shownError(road),
            "\"shapes.qplan\" was not opened: a part of a quote holds at most 10,000 stock shapes.");
}

}  // namespace
}  // namespace quorrel::host
