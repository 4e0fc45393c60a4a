/*
 * Checks that copies of a persistent list or map share storage yet never see each other's later
 * changes. The list is compared with literal contents, the map with a std::map given the same
 * writes.
 */
#include "base/persistent.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace quillmark::base {
namespace {

TEST(PersistentList, CopiesShareCellsAndGrowApart) {
  PersistentList<int> a;
  for (int i = 0; i < 3; ++i) a.Append(i);
  PersistentList<int> b = a;
  EXPECT_TRUE(b.SharesWith(a));
  b.Append(10);
  // Dropping 2 and appending 20 reuses index 2 in a, so overwriting the shared cell would show up
  // in b.
  a.PopBack();
  a.Append(20);
  EXPECT_EQ(a.Items(), (std::vector<int>{0, 1, 20}));
  EXPECT_EQ(b.Items(), (std::vector<int>{0, 1, 2, 10}));
  EXPECT_EQ(b.Back(), 10);
  EXPECT_EQ(b.size(), 4u);
}

TEST(PersistentMap, MatchesAnOrdinaryMapAndLeavesCopiesAlone) {
  std::mt19937 random(7);
  PersistentMap<std::string, int> m;
  std::map<std::string, int> expected;
  PersistentMap<std::string, int> snapshot;
  std::map<std::string, int> expectedSnapshot;
  for (int i = 0; i < 2000; ++i) {
    std::string key = std::to_string(random() % 500);
    m.Set(key, i);
    expected[key] = i;
    if (i == 1000) {
      // Taken after 1001 writes; the 999 that follow must not reach it.
      snapshot = m;
      expectedSnapshot = expected;
    }
  }
  auto contents = [](const PersistentMap<std::string, int>& p) {
    std::map<std::string, int> out;
    std::string last;
    bool first = true;
    p.ForEach([&](const std::string& k, const int& v) {
      // Keys must come in strictly ascending order; the initial key has no predecessor to compare
      // with.
      EXPECT_TRUE(first || last < k);
      first = false;
      last = k;
      out[k] = v;
    });
    return out;
  };
  EXPECT_EQ(contents(m), expected);
  EXPECT_EQ(m.size(), expected.size());
  EXPECT_EQ(contents(snapshot), expectedSnapshot);
  for (const auto& [k, v] : expected) {
    ASSERT_NE(m.Find(k), nullptr);
    EXPECT_EQ(*m.Find(k), v);
  }
  EXPECT_EQ(m.Find("missing"), nullptr);
}

}  // namespace
}  // namespace quillmark::base
