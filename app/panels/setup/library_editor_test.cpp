/*
 * Drives the library editor and its wording functions directly, with no widgets or stored library.
 * The editor cases start from built-in rows, change the working copy through its public calls,
 * then check the rows, the selection, the unsaved flag or the message. Several expected counts and
 * indexes rest on the built-in table having 17 rows, so they change with its length.
 */
#include "app/panels/setup/library_editor.h"

#include <gtest/gtest.h>

#include "app/model/library_file.h"
#include "app/tooling/materials.h"

namespace quorrel::panels::setup {
namespace {

// Returns a fresh vector on each call, so a test can change its rows without touching another's.
std::vector<records::Material> builtinRows() {
  const auto b = tooling::builtinMaterials();
  return {b.begin(), b.end()};
}

TEST(LibraryEditor, TitleAndImportWording) {
  EXPECT_EQ(libraryCountsText(1, 2, false), "1 saved tool, 2 saved machines, built-in materials table");
  EXPECT_EQ(libraryCountsText(3, 1, true), "3 saved tools, 1 saved machine, your own materials table");
  model::LibraryFile lib;
  lib.machines.resize(1);
  // Materials left unset drop out of the sentence rather than counting as 0.
  EXPECT_EQ(importedText(lib), "Library brought in: 0 saved tools, 1 saved machines.");
  lib.materials = builtinRows();
  EXPECT_EQ(importedText(lib), "Library brought in: 0 saved tools, 1 saved machines, 17 materials.");
  EXPECT_EQ(notLibraryText("x.json"), "\"x.json\" is not a Quorrel library file.");
}

TEST(LibraryEditor, AddCopiesTheLastRowWithUniqueIds) {
  LibraryEditor e(builtinRows());
  e.add(1000);
  // Lands on the row just added, because add() selects it; the second add then copies this value.
  e.setSfm(FeedTool::EndMill, 777);
  e.add(1000);  // the same millisecond
  const auto& rows = e.rows();
  ASSERT_EQ(rows.size(), 19u);
  EXPECT_EQ(rows[17].name, "New material");
  EXPECT_EQ(rows[18].name, "New material");
  // 1000 is 27 * 36 + 28, and those digits are 'r' and 's'.
  EXPECT_EQ(rows[17].id, "custom-rs");
  EXPECT_NE(rows[18].id, rows[17].id);
  EXPECT_EQ(rows[18].cutting.endmill.sfm, 777);  // a copy of the first new row
  EXPECT_EQ(e.shown(), 18u);
  EXPECT_TRUE(e.unsaved());
}

TEST(LibraryEditor, DeleteSelectsTheRowBeforeAndKeepsOne) {
  const auto all = builtinRows();
  const std::vector<records::Material> two(all.begin(), all.begin() + 2);
  LibraryEditor e(two);
  e.select(0);
  // The second row moves up to index 0, which stays selected.
  e.remove();
  EXPECT_EQ(e.rows().size(), 1u);
  EXPECT_EQ(e.shown(), 0u);
  EXPECT_EQ(e.row().id, two[1].id);
  EXPECT_FALSE(e.canDelete());
  // With one row left the call returns without changing anything.
  e.remove();
  EXPECT_EQ(e.rows().size(), 1u);

  LibraryEditor g(builtinRows());
  g.select(99);  // held to the last row
  EXPECT_EQ(g.shown(), 16u);
  g.remove();
  // Row 16 of 17 is gone, so the row before it, 15, is also the new last row.
  EXPECT_EQ(g.shown(), 15u);
}

TEST(LibraryEditor, SaveNeedsEveryNameAndTrimsThem) {
  LibraryEditor e(builtinRows());
  e.setName("   ");
  EXPECT_FALSE(e.save());
  EXPECT_EQ(e.message(), "Every material needs a name.");
  EXPECT_TRUE(e.messageIsError());
  // A refused save returns before the flag would be cleared.
  EXPECT_TRUE(e.unsaved());
  e.setName("  Steel  ");
  const auto rows = e.save();
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->front().name, "Steel");
  EXPECT_EQ(rows->front().placeholder, false);
  EXPECT_FALSE(e.unsaved());
  EXPECT_EQ(e.message(), "Materials saved. Every layer has been re-timed with them.");
  EXPECT_FALSE(e.messageIsError());

  e.builtins(builtinRows());
  EXPECT_TRUE(e.unsaved());
  EXPECT_EQ(e.message(), "Built-in values put back in the table. Save to keep them.");
}

TEST(LibraryEditor, TheListShowsNamesAsSavingStoresThem) {
  const std::pair<std::string, std::string> cases[] = {
      {"Steel", "Steel"},          {"  Steel  ", "Steel"},           {"", "Unnamed material"},
      {"   ", "Unnamed material"}, {"\t\u00a0", "Unnamed material"},  // a tab and a no-break space
  };
  for (const auto& [name, shown] : cases) {
    records::Material m;
    m.name = name;
    EXPECT_EQ(materialListName(m), shown) << "[" << name << "]";
  }
}

TEST(LibraryEditor, FeedFieldsInPercentAndChipLoadForm) {
  records::CuttingEntry pct;
  pct.chipLoadPctOfDia = 1;
  FeedFieldView v = feedFieldView(pct, FeedTool::EndMill);
  EXPECT_EQ(v.label, "Feed per tooth, for a 1/2 in. end mill");
  EXPECT_TRUE(v.percent);
  EXPECT_DOUBLE_EQ(*v.value, 0.005);
  EXPECT_DOUBLE_EQ(*setFeed(pct, 0.01).chipLoadPctOfDia, 2);
  EXPECT_FALSE(setFeed(pct, 0.01).chipLoad);
  // Neither number is stored, so the percent form is taken and the missing percentage counts as 0.
  EXPECT_EQ(feedFieldView(records::CuttingEntry{}, FeedTool::Drill).value, 0.0);
  EXPECT_EQ(feedFieldView(records::CuttingEntry{}, FeedTool::Drill).label,
            "Feed per turn of the drill, for a 1/2 in. drill");

  records::CuttingEntry chip;
  chip.chipLoad = 0.004;
  // With both numbers set the chip load governs, and the percentage must come through an edit
  // untouched.
  chip.chipLoadPctOfDia = 3;
  v = feedFieldView(chip, FeedTool::FaceMill);
  EXPECT_EQ(v.label, "Feed per tooth (per insert)");
  EXPECT_FALSE(v.percent);
  EXPECT_EQ(setFeed(chip, 0.006).chipLoad, 0.006);
  EXPECT_EQ(setFeed(chip, 0.006).chipLoadPctOfDia, 3);
}

TEST(LibraryEditor, TheFirstTurningEditCreatesTheDefaults) {
  auto rows = builtinRows();
  // The defaults are filled in only for a row without a turning record, so the built-in one is
  // removed first.
  rows[0].turning.reset();
  LibraryEditor e(rows);
  e.setTurning(&records::Turning::finishSfm, 650);
  const auto& t = *e.row().turning;
  EXPECT_EQ(t.sfm, 400);
  EXPECT_EQ(t.roughIpr, 0.012);
  EXPECT_EQ(t.finishIpr, 0.005);
  EXPECT_EQ(t.finishSfm, 650);
}

TEST(LibraryEditor, ExportAndImportMessages) {
  LibraryEditor e(builtinRows());
  // No failure details are given, so the fixed sentence stands alone.
  e.exported(ui::SaveResult::Failed);
  EXPECT_EQ(e.message(), "The library file could not be saved from this page.");
  EXPECT_TRUE(e.messageIsError());
  // Declining must also wipe the error text left by the failed export above.
  e.exported(ui::SaveResult::Declined);
  EXPECT_EQ(e.message(), "");
  e.exported(ui::SaveResult::Saved);
  EXPECT_EQ(e.message(), "Library file saved.");
  e.setName("Changed");
  e.importRefused("bad.json");
  EXPECT_TRUE(e.messageIsError());
  // A refused import touches only the message, so the unsaved edit survives.
  EXPECT_EQ(e.row().name, "Changed");
  model::LibraryFile lib;
  // The new rows come from the first argument; `lib` only feeds the message.
  e.imported(builtinRows(), lib);
  EXPECT_FALSE(e.unsaved());
  EXPECT_NE(e.row().name, "Changed");
}

}  // namespace
}  // namespace quorrel::panels::setup
