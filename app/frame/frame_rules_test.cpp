/*
 * Checks the frame's plain decision functions, some with literal inputs held in tables and some
 * with states built through a store fixture. The toolbar and work tests drive one store step by
 * step and read the answer after each step, so a line depends on the setters run above it. The
 * models are values taken at the moment of the call, which is why they are asked for again after a
 * change.
 */
#include "app/frame/frame_rules.h"

#include <gtest/gtest.h>

#include "app/store/store_test_fixture.h"

namespace quorrel::frame {
namespace {

using store::Mode;

// Expected plans read as the quote file's index, then the prints' indexes in the dropped list. In
// the first case job.QPLAN at 1 wins over the later lib.json at 3, and the two PDFs leave no
// entry.
TEST(DropPlan, QuoteFileWinsAlonePrintsKeepDropOrder) {
  struct Case {
    std::vector<DroppedName> files;
    DropPlan expected;
  };
  const Case cases[] = {
      {{{"a.pdf", ""}, {"job.QPLAN", ""}, {"b.pdf", ""}, {"lib.json", ""}}, {1, {}}},
      {{{"notes.docx", ""}}, {std::nullopt, {}}},
      {{{"scan.webp", ""}}, {std::nullopt, {0}}},
      {{{"b.PDF", ""}, {"readme.txt", ""}, {"a.tif", ""}}, {std::nullopt, {0, 2}}},
      // A picture known only by its media type; a PDF media type is no picture.
      {{{"photo", "image/png"}, {"x", "image/pdf"}}, {std::nullopt, {0}}},
      {{}, {std::nullopt, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(planDrop(c.files), c.expected) << c.files.size();
}

// An awaited print decides alone, whether or not there is work. For a fresh part all three inputs
// must be false, so each of the last three lines turns just one of them on.
TEST(OpenMode, AwaitedKeepsNoWorkClearsElseAsks) {
  EXPECT_EQ(openModeFor(true, true), OpenMode::KeepWork);
  EXPECT_EQ(openModeFor(true, false), OpenMode::KeepWork);
  EXPECT_EQ(openModeFor(false, false), OpenMode::ClearWork);
  EXPECT_EQ(openModeFor(false, true), OpenMode::Ask);
  EXPECT_TRUE(isFreshPart(false, false, false));
  EXPECT_FALSE(isFreshPart(true, false, false));
  EXPECT_FALSE(isFreshPart(false, true, false));
  EXPECT_FALSE(isFreshPart(false, false, true));
}

TEST(Work, StockFeaturesAndPartsCount) {
  store::testing::StoreFixture f;
  EXPECT_FALSE(hasWork(f.st()));
  EXPECT_FALSE(hasQuoteWork(f.st()));
  f.openCalibratedPrint();
  EXPECT_FALSE(hasWork(f.st())) << "a print and a scale are not work";
  f.s().addSketch(1, store::testing::boxShape({0, 0}, {10, 10}));
  EXPECT_TRUE(hasWork(f.st()));
  EXPECT_TRUE(hasQuoteWork(f.st()));

  // A second store without stock, so only the part count can make the quote count as work. The
  // copied part gets an id of its own because parts are told apart by id.
  store::testing::StoreFixture g;
  auto parts = *g.st().parts;
  parts.push_back(parts.front());
  parts.back().id = "second";
  g.s().setParts(parts, g.st().activePartId);
  EXPECT_FALSE(hasWork(g.st()));
  EXPECT_TRUE(hasQuoteWork(g.st()));
}

// In "Q-1042 / A" the three characters between 2 and A form one run and give a single "_". In
// "Gehäuse (2)" the ä, the " (" and the ")" are three runs, and the last "_" is kept. A name of
// ".pdf" has nothing left before its extension and falls back to "quote".
TEST(QuoteFileBaseName, Table) {
  struct Case {
    std::size_t parts;
    std::optional<std::string> quoteNo;
    std::optional<std::string> pdfName;
    std::string expected;
  };
  const Case cases[] = {
      {1, "Q-1042 / A", "bracket rev B.pdf", "bracket_rev_B"},
      {3, "Q-1042 / A", "bracket rev B.pdf", "Q-1042_A"},
      {3, "   ", "bracket.pdf", "bracket"},
      {3, std::nullopt, "scan.TIF", "scan"},
      {1, std::nullopt, std::nullopt, "quote"},
      {1, std::nullopt, ".pdf", "quote"},
      {2, "  Q 7  ", std::nullopt, "Q_7"},
      {1, std::nullopt, "Gehäuse (2).pdf", "Geh_use_2_"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quoteFileBaseName(c.parts, c.quoteNo, c.pdfName), c.expected) << c.expected;
  }
}

// The three low bits of the counter run through all eight combinations. Only 3, dirty with work
// and not confirmed, is refused.
TEST(CloseGuard, RefusesOnlyUnsavedQuoteWorkNotConfirmed) {
  for (int bits = 0; bits < 8; ++bits) {
    const bool dirty = bits & 1, work = bits & 2, confirmed = bits & 4;
    EXPECT_EQ(shouldRefuseClose(dirty, work, confirmed), dirty && work && !confirmed) << bits;
  }
}

TEST(Toolbar, EnabledStatesFollowPrintScaleAndLayer) {
  store::testing::StoreFixture f;
  auto m = toolbarModel(f.st());
  // Stops the test on a wrong size, since the lines below index both entries.
  ASSERT_EQ(m.modes.size(), 2u);
  EXPECT_FALSE(m.modes[0].enabled);
  EXPECT_FALSE(m.modes[1].enabled);
  EXPECT_EQ(m.clearLabel, "Clear paths");
  EXPECT_FALSE(m.clearEnabled);

  f.s().setPdf("part.pdf", 2, false);
  m = toolbarModel(f.st());
  EXPECT_TRUE(m.modes[0].enabled);
  EXPECT_FALSE(m.modes[1].enabled);
  EXPECT_EQ(m.modes[1].tooltip, "Calibrate this page first");
  EXPECT_TRUE(m.modes[0].pressed);

  // The second button needs a scale as well as a print. Once enabled its tooltip is empty, because
  // it only carries the reason for being disabled.
  f.s().setCalibration(1, {0, 0}, {72, 0}, 1);
  f.s().setMode(Mode::Pan);
  m = toolbarModel(f.st());
  EXPECT_TRUE(m.modes[1].enabled);
  EXPECT_EQ(m.modes[1].tooltip, "");

  records::Feature path;
  path.kind = records::FeatureKind::Freehand;
  path.points = {{0, 0}, {10, 0}};
  f.s().addFeature(path);
  m = toolbarModel(f.st());
  EXPECT_TRUE(m.clearEnabled);
  // The path is still in the layer here, so the lock alone turns clearing off.
  f.s().updateLayer([](records::Layer& l) { l.locked = true; });
  EXPECT_FALSE(toolbarModel(f.st()).clearEnabled) << "a locked layer keeps its paths";
}

TEST(Toolbar, HoleLayerClearsHoles) {
  store::testing::StoreFixture f;
  f.openCalibratedPrint();
  f.s().addOperation("drill");
  auto m = toolbarModel(f.st());
  ASSERT_EQ(m.clearLabel, "Clear holes");
  EXPECT_FALSE(m.clearEnabled);
  f.s().addHolePoint(1, {5, 5});
  EXPECT_TRUE(toolbarModel(f.st()).clearEnabled);
}

// Only Measure toggles back to pan when pressed again. The panel's name is put in lower case
// inside the sentence, and the ending is the same for Hide and Show.
TEST(Toolbar, ModePressAndPanelTooltips) {
  EXPECT_EQ(modeAfterPress(Mode::Measure, Mode::Measure), Mode::Pan);
  EXPECT_EQ(modeAfterPress(Mode::Pan, Mode::Pan), Mode::Pan);
  EXPECT_EQ(modeAfterPress(Mode::Pan, Mode::Measure), Mode::Measure);
  EXPECT_EQ(modeAfterPress(Mode::Draw, Mode::Pan), Mode::Pan);
  EXPECT_EQ(panelToggleTooltip("Layers", true), "Hide the layers panel to give the print more room");
  EXPECT_EQ(panelToggleTooltip("Table", false), "Show the table panel to give the print more room");
}

TEST(Toolbar, ZoomStepsStopAtTheEnds) {
  store::testing::StoreFixture f;
  // Ten steps of 0.1 cover more than the 0.7 between the ends, 0.6 and 1.3, so the limit is
  // reached from wherever the zoom starts. The comparisons are exact, so rounding must not build
  // up: in plain doubles 0.7 + 0.1 gives 0.7999999999999999.
  for (int i = 0; i < 10; ++i) f.s().zoomUi(-0.1);
  EXPECT_EQ(f.st().uiZoom, 0.6);
  EXPECT_FALSE(toolbarModel(f.st()).zoomOutEnabled);
  EXPECT_TRUE(toolbarModel(f.st()).zoomInEnabled);
  f.s().zoomUi(0.1);
  EXPECT_EQ(f.st().uiZoom, 0.7) << "0.6 + 0.1 is exactly 0.7";
  EXPECT_TRUE(toolbarModel(f.st()).zoomOutEnabled);
  for (int i = 0; i < 10; ++i) f.s().zoomUi(0.1);
  EXPECT_EQ(f.st().uiZoom, 1.3);
  EXPECT_FALSE(toolbarModel(f.st()).zoomInEnabled);
}

// Missing text, text that does not parse, a root that is no object, another version and a version
// stored as a number all count as not accepted.
TEST(Terms, OnlyTheCurrentVersionCounts) {
  EXPECT_FALSE(termsAccepted(std::nullopt));
  EXPECT_FALSE(termsAccepted(std::string("not json")));
  EXPECT_FALSE(termsAccepted(std::string("[]")));
  EXPECT_FALSE(termsAccepted(std::string(R"({"version":"2025-01-01","at":"x"})")));
  EXPECT_FALSE(termsAccepted(std::string(R"({"version":20261206})")));
  EXPECT_TRUE(termsAccepted(std::string(R"({"version":"2026-12-06","at":"2026-12-14T08:30:00.000Z"})")));
  // 2026-12-14T08:30:00.042Z
  const std::string text = termsRecordText(1797237000042);
  // The whole text is compared, so field order, spacing and the milliseconds padded to three
  // digits (42 becomes 042) are fixed. The same text must then be accepted when read back.
  EXPECT_EQ(text, R"({"version":"2026-12-06","at":"2026-12-14T08:30:00.042Z"})");
  EXPECT_TRUE(termsAccepted(text));
}

// Each of the three signs is tried alone, and one is enough to end the first run.
TEST(FirstRun, AnyKnownValueEndsIt) {
  EXPECT_TRUE(isFirstRun(false, "", {}));
  EXPECT_FALSE(isFirstRun(true, "", {}));
  EXPECT_FALSE(isFirstRun(false, "Acme", {}));
  EXPECT_FALSE(isFirstRun(false, "", {{"shop", 85}}));
}

}  // namespace
}  // namespace quorrel::frame
