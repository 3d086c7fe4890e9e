#include "app/model/settings_qt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace quorrel::model {
namespace {

TEST(QSettingsStore, KeepsEveryTextExactlyAcrossInstances) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("settings.ini");
  const std::string texts[] = {
      R"([{"id":"tool-1","name":"1/2\" end mill, 4 fl","diameter":0.5}])",
      "\"Net 30.\\nNo returns; \\\"as is\\\"\"",
      "  leading and trailing spaces  ",
      "@Variant(odd)",
      "Zürich \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC",
      "true",
      "0.9",
      "",
  };
  {
    QSettingsStore store(path);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
      EXPECT_TRUE(store.write("tirvane.k" + std::to_string(i) + ".v1", texts[i]));
    }
    EXPECT_EQ(store.read("tirvane.k0.v1"), texts[0]);
  }
  QSettingsStore again(path);
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(again.read("tirvane.k" + std::to_string(i) + ".v1"), texts[i]) << i;
  }
  EXPECT_FALSE(again.read("tirvane.missing.v1").has_value());
  // Settings on top of the store read the same way.
  EXPECT_TRUE(saveCompanyName(again, "Acme, Inc."));
  EXPECT_EQ(loadCompanyName(QSettingsStore(path)), "Acme, Inc.");
}

TEST(QSettingsStore, AWriteThatCannotReachTheFileIsReported) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The settings file would have to live inside a plain file.
  const QString blocker = dir.filePath("blocker");
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QSettingsStore store(blocker + "/settings.ini");
  EXPECT_FALSE(store.write("tirvane.units.v1", "\"mm\""));
  // As with any refused write, the change holds for this run only.
  EXPECT_EQ(loadUnits(store), records::Units::Mm);
}

}  // namespace
}  // namespace quorrel::model
