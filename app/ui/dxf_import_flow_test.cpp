// The imports of a window, read beside it: an answer lands only on the
// record that asked for it, the last import chosen wins, and a big drawing
// shows its note while it is read.

#include "app/ui/dxf_import_flow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/store/store_test_fixture.h"
#include "app/ui/testing/dxf_testing.h"

namespace quorrel::ui {
namespace {

const std::string kLine = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n2\n21\n1\n0\nENDSEC\n0\nEOF\n";

DxfFile drawing(const std::string& name, std::uint64_t size = 0) {
  return testing::dxfFileOf(name, kLine, size);
}

using testing::HeldAside;

TEST(DxfImports, AnAnswerLandsOnlyOnTheRecordThatAskedForIt) {
  using store::testing::StoreFixture;
  const struct Case {
    const char* what;
    DxfFor reach;
    std::function<void(StoreFixture&)> meanwhile;
    bool lands;
  } cases[] = {
      {"nothing changed", DxfFor::Layer, [](StoreFixture&) {}, true},
      {"its setup renamed", DxfFor::Layer, [](StoreFixture& f) { f.s().renameSetup(f.setup()->id, "Op 10"); },
       true},
      {"another part opened", DxfFor::Setup,
       [](StoreFixture& f) { f.s().loadProject(f.s().toProject(), false); }, false},
      {"a new quote", DxfFor::Setup, [](StoreFixture& f) { f.s().newQuote(); }, false},
      {"another setup", DxfFor::Setup, [](StoreFixture& f) { f.s().addSetup(); }, false},
      {"another layer", DxfFor::Layer, [](StoreFixture& f) { f.s().addLayer(f.setup()->id); }, false},
      {"another layer, for the setup", DxfFor::Setup, [](StoreFixture& f) { f.s().addLayer(f.setup()->id); },
       true},
  };
  for (const Case& c : cases) {
    StoreFixture f;
    HeldAside aside;
    DxfImports imports(f.s(), aside.runner());
    int landed = 0;
    imports.start(drawing("part.dxf"), c.reach, kNoLinesArcsOrPolylines, [&](DxfImport read) {
      EXPECT_EQ(read.shapes.size(), 1u) << c.what;
      ++landed;
    });
    EXPECT_EQ(landed, 0) << c.what;
    EXPECT_TRUE(imports.reading()) << c.what;
    c.meanwhile(f);
    aside.finish(0);
    EXPECT_EQ(landed, c.lands ? 1 : 0) << c.what;
    EXPECT_FALSE(imports.reading()) << c.what;
  }
}

// A second file chosen while the first is read wins, whichever answer comes
// first; the note of a big drawing goes once its answer is in.
TEST(DxfImports, TheLastFileChosenWinsAndTheNoteGoesWithItsAnswer) {
  store::testing::StoreFixture f;
  HeldAside aside;
  DxfImports imports(f.s(), aside.runner());
  std::vector<std::string> landed;
  auto land = [&](const char* name) { return [&landed, name](DxfImport) { landed.push_back(name); }; };
  imports.start(drawing("first.dxf", kDxfNoteBytes), DxfFor::Setup, kNoLinesArcsOrPolylines, land("first"));
  EXPECT_EQ(f.st().notice, "Reading \"first.dxf\"…");
  imports.start(drawing("second.dxf", kDxfNoteBytes - 1), DxfFor::Setup, kNoLinesArcsOrPolylines,
                land("second"));
  aside.finish(1);
  EXPECT_EQ(landed, std::vector<std::string>{"second"});
  EXPECT_FALSE(f.st().notice) << "the first file's note outlived the import";
  EXPECT_TRUE(imports.reading());
  aside.finish(0);
  EXPECT_EQ(landed, std::vector<std::string>{"second"});
  EXPECT_FALSE(imports.reading());
}

}  // namespace
}  // namespace quorrel::ui
