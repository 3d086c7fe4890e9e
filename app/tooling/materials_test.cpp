/*
 * Checks the built-in rows at chosen spots and then how the working table layers adopted copies
 * over the user's rows. A helper makes recognisable rows, whose end mill speed serves as the
 * marker for which version of a row a lookup returned. Several tests fix positions and sizes as
 * well as values, so reordering or extending the built-ins means updating them.
 */
#include "app/tooling/materials.h"

#include <gtest/gtest.h>

namespace quorrel::tooling {
namespace {

// Reads the merged rows, so adopted copies are included, in the order a reader sees them.
std::vector<std::string> ids(const MaterialTable& t) {
  std::vector<std::string> out;
  for (const auto& m : *t.rows()) out.push_back(m.id);
  return out;
}

// Starts from low-carbon steel at index 4, then changes the id, name and end mill speed. Dropping
// the turning data also makes the row differ from the built-in it came from.
records::Material customRow(const std::string& id, double endSfm) {
  records::Material m = builtinMaterials()[4];
  m.id = id;
  m.name = "Shop alloy";
  m.cutting.endmill.sfm = endSfm;
  m.turning.reset();
  return m;
}

TEST(BuiltinMaterials, SpotRowsMatchTheTable) {
  const auto rows = builtinMaterials();
  ASSERT_EQ(rows.size(), 17u);

  // The checks for absent values matter as much as the numbers: face mills carry only a chip load
  // and end mills only a percentage.
  const auto& al = rows[0];
  EXPECT_EQ(al.id, "aluminum");
  EXPECT_EQ(al.name, "Aluminum (6061, A356)");
  EXPECT_EQ(al.placeholder, false);
  EXPECT_EQ(al.cutting.facemill.sfm, 1500);
  EXPECT_EQ(al.cutting.facemill.chipLoad, 0.006);
  EXPECT_FALSE(al.cutting.facemill.chipLoadPctOfDia);
  EXPECT_EQ(al.cutting.endmill.chipLoadPctOfDia, 1);
  EXPECT_FALSE(al.cutting.endmill.chipLoad);
  EXPECT_EQ(al.cutting.drill.chipLoadPctOfDia, 2.5);
  EXPECT_EQ(al.tapSfm, 100);
  ASSERT_TRUE(al.turning);
  EXPECT_EQ(al.turning->finishSfm, 2000);
  EXPECT_EQ(al.turning->boreFinishIpr, 0.003);

  // Rows 13 and 16 test the far end of the table, where a misplaced column or a missing row would
  // show.
  const auto& ni = rows[13];
  EXPECT_EQ(ni.id, "nickel-alloy");
  EXPECT_EQ(ni.name, "Nickel alloy (Inconel, Waspaloy)");
  EXPECT_EQ(ni.cutting.facemill.chipLoad, 0.002);
  EXPECT_EQ(ni.cutting.endmill.sfm, 55);
  EXPECT_EQ(ni.cutting.drill.chipLoadPctOfDia, 0.35);
  EXPECT_EQ(ni.tapSfm, 10);
  EXPECT_EQ(ni.turning->roughIpr, 0.0075);

  const auto& pu = rows[16];
  EXPECT_EQ(pu.id, "polyurethane");
  EXPECT_EQ(pu.cutting.endmill.chipLoadPctOfDia, 1.23);
  EXPECT_EQ(pu.turning->boreSfm, 90);
  EXPECT_EQ(pu.turning->boreFinishIpr, 0.001);
}

TEST(MaterialTable, StartsWithAndRestoresTheBuiltinRows) {
  MaterialTable table;
  ASSERT_EQ(table.rows()->size(), 17u);
  table.set({customRow("custom-a", 500)});
  EXPECT_EQ(ids(table), std::vector<std::string>{"custom-a"});

  // An empty list means going back to the built-ins, and the loop compares whole rows, not just
  // their ids.
  table.set({});  // never left empty
  const auto rows = table.rows();
  ASSERT_EQ(rows->size(), 17u);
  for (std::size_t i = 0; i < rows->size(); ++i) EXPECT_EQ((*rows)[i], builtinMaterials()[i]);
}

TEST(MaterialTable, LookupFallsBackToTheFirstRowUntilTheCopyIsAdopted) {
  MaterialTable table;
  EXPECT_EQ(table.lookup("stainless-303").id, "stainless-303");
  // An unknown id is not an error: it quietly yields the first row, so a caller can only tell by
  // comparing the id it gets back.
  EXPECT_EQ(table.lookup("no-such-row").id, "aluminum");
  EXPECT_EQ(table.lookup("custom-lx3k").id, "aluminum");

  ASSERT_TRUE(table.adopt(customRow("custom-lx3k", 321)));
  const auto m = table.lookup("custom-lx3k");
  EXPECT_EQ(m.name, "Shop alloy");
  EXPECT_EQ(m.cutting.endmill.sfm, 321);
  // The id is new to the 17 rows, so the copy is appended as the 18th.
  EXPECT_EQ(table.rows()->size(), 18u);
  EXPECT_EQ(table.rows()->back().id, "custom-lx3k");
}

TEST(MaterialTable, AdoptReplacesInPlaceAndKeepsTheOrder) {
  MaterialTable table;
  const auto before = ids(table);
  records::Material mine = customRow("gray-iron", 999);
  ASSERT_TRUE(table.adopt(mine));
  // The id already exists, so the list of ids must be identical; only the contents at index 9
  // change.
  EXPECT_EQ(ids(table), before);
  EXPECT_EQ(table.lookup("gray-iron").cutting.endmill.sfm, 999);
  EXPECT_EQ((*table.rows())[9].name, "Shop alloy");
}

TEST(MaterialTable, RevisionCountsSetAndAdoptButNotRefusedRows) {
  MaterialTable table;
  const auto r0 = table.revision();
  // Setting an empty list on a fresh table leaves the same rows, yet the revision still has to
  // move. Only a difference is checked, not the size of the step.
  table.set({});
  const auto r1 = table.revision();
  EXPECT_NE(r1, r0);
  // A row without an id must leave no trace: neither the revision nor the row count may change.
  EXPECT_FALSE(table.adopt(customRow("", 100)));
  EXPECT_EQ(table.revision(), r1);
  EXPECT_EQ(table.rows()->size(), 17u);
  table.adopt(customRow("custom-x", 100));
  EXPECT_NE(table.revision(), r1);
}

TEST(MaterialTable, ReadersAndWritersNeverReachTheTable) {
  MaterialTable table;
  // Holding this pointer keeps the old vector alive through the set call below.
  const auto snapshot = table.rows();
  records::Material read = table.lookup("aluminum");
  read.cutting.endmill.sfm = 1;  // a copy: the table keeps its value
  EXPECT_EQ(table.lookup("aluminum").cutting.endmill.sfm, 1000);

  std::vector<records::Material> given = {customRow("custom-b", 700)};
  table.set(given);
  // The table received its own copy of the list, so changing the caller's vector afterwards has no
  // effect on it.
  given[0].cutting.endmill.sfm = 2;
  EXPECT_EQ(table.lookup("custom-b").cutting.endmill.sfm, 700);

  // A snapshot taken before the refill still holds the old rows.
  EXPECT_EQ(snapshot->size(), 17u);
  EXPECT_EQ(snapshot->front().id, "aluminum");
  EXPECT_EQ(builtinMaterials()[0].cutting.endmill.sfm, 1000);
}

// A part's own copy sits beside the user's table, never in it: a full table
// stays full, and a new table lets go of the copies.
TEST(MaterialTable, APartsCopyStaysOutOfTheUsersTable) {
  MaterialTable table;
  std::vector<records::Material> full;
  // The ids m0 to m999 let one adopted copy collide with an existing row while the other is new.
  for (int i = 0; i < 1000; ++i) full.push_back(customRow("m" + std::to_string(i), 100));
  table.set(full);
  ASSERT_TRUE(table.adopt(customRow("custom-own", 321)));
  ASSERT_TRUE(table.adopt(customRow("m5", 555)));
  // The user's list keeps its 1000 rows, and m5 there still has 100 sfm.
  EXPECT_EQ(table.userRows()->size(), 1000u);
  EXPECT_EQ((*table.userRows())[5].cutting.endmill.sfm, 100);
  // Two copies were adopted but only one adds a row: custom-own is appended, while m5 is replaced
  // in place, giving 1001.
  EXPECT_EQ(table.rows()->size(), 1001u);
  EXPECT_EQ(table.lookup("custom-own").cutting.endmill.sfm, 321);
  EXPECT_EQ(table.lookup("m5").cutting.endmill.sfm, 555);
  // Setting the same list again drops both copies, so m5 goes back from 555 to 100.
  table.set(full);
  EXPECT_EQ(table.rows()->size(), 1000u);
  EXPECT_EQ(table.lookup("m5").cutting.endmill.sfm, 100);
}

// A row read without a name shows under its id, or its place, never blank.
TEST(MaterialTable, ARowWithoutANameIsNamed) {
  MaterialTable table;
  // One row has an id to borrow as its name, the other has neither and must use its place in the
  // list.
  records::Material blank = customRow("custom-a", 100), noId = customRow("", 100);
  blank.name = "  ";
  noId.name = "";
  table.set({customRow("custom-0", 100), blank, noId});
  const auto rows = table.userRows();
  EXPECT_EQ((*rows)[1].name, "custom-a");
  // The nameless row is at index 2, and places are counted from 1.
  EXPECT_EQ((*rows)[2].name, "Material 3");
  blank.id = "custom-b";
  // Adopting fills in blank names the same way as set does.
  ASSERT_TRUE(table.adopt(blank));
  EXPECT_EQ(table.lookup("custom-b").name, "custom-b");
}

}  // namespace
}  // namespace quorrel::tooling
