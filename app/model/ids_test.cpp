/*
 * Checks the base-36 conversion and the ids built on it, mostly with a fixed clock and random
 * source so the exact text can be predicted.
 */
#include "app/model/ids.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace quorrel::model {
namespace {

TEST(Ids, Base36) {
  EXPECT_EQ(toBase36(0), "0");
  EXPECT_EQ(toBase36(35), "z");
  EXPECT_EQ(toBase36(36), "10");
  // The largest random part makeId can use: 21*46656 + 15*1296 + 21*36 + 27, so four digits are
  // enough.
  EXPECT_EQ(toBase36(999999), "lflr");
}

TEST(Ids, PrefixTimeAndRandomInBase36) {
  IdSource ids([] { return 1700000000000LL; }, [] { return 1999999u; });  // 1999999 % 1e6 = 999999
  EXPECT_EQ(ids.makeId("layer"), "layer-" + toBase36(1700000000000ULL) + "-lflr");

  IdSource wall;
  // ^layer-[0-9a-z]+-[0-9a-z]{1,4}$
  auto isDigit36 = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); };
  for (int i = 0; i < 50; ++i) {
    const std::string id = wall.makeId("layer");
    // Searching back from position 0 can match only at the start, which makes this a prefix test.
    ASSERT_EQ(id.rfind("layer-", 0), 0u) << id;
    const std::string rest = id.substr(6);
    const auto dash = rest.find('-');
    ASSERT_NE(dash, std::string::npos) << id;
    const std::string time = rest.substr(0, dash);
    const std::string random = rest.substr(dash + 1);
    EXPECT_FALSE(time.empty());
    EXPECT_TRUE(std::all_of(time.begin(), time.end(), isDigit36)) << id;
    EXPECT_TRUE(random.size() >= 1 && random.size() <= 4) << id;
    EXPECT_TRUE(std::all_of(random.begin(), random.end(), isDigit36)) << id;
  }
}

TEST(Ids, DistinctWithinOneMillisecondEvenWhenTheRandomRepeats) {
  IdSource ids([] { return 42LL; }, [] { return 7u; });
  std::set<std::string> seen;
  // Each draw is 7 in the same millisecond, so makeId steps past the numbers used: 7, 8, up to
  // 1006.
  for (int i = 0; i < 1000; ++i) seen.insert(ids.makeId("f"));
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Ids, AClockBefore1970CountsAsZero) {
  IdSource ids([] { return -5LL; }, [] { return 1u; });
  // makeId raises -5 to 0 before the unsigned conversion.
  EXPECT_EQ(ids.makeId("s"), "s-0-1");
}

}  // namespace
}  // namespace quorrel::model
