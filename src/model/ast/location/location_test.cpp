/*
 * Checks the packed 64-bit positions against their plain counterparts, then the texts, ordering
 * and range operations of the plain types. Positions are packed and read back at the edges of
 * their bit fields, and words with a file number are built by hand because the packing function
 * leaves that field 0. A FileSet then turns those numbers into paths.
 */
#include "model/ast/location/location.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quillmark::model::ast::location {
namespace {

Range R(int64_t l1, int64_t c1, int64_t l2, int64_t c2) { return {{l1, c1}, {l2, c2}}; }

// Gives the text of the failure f raises, or an empty string when f returns normally, so a missing
// raise shows up as a text mismatch. Other exception types pass through.
std::string raisedText(const std::function<void()>& f) {
  try {
    f();
  } catch (const base::InternalFailure& e) {
    return base::ErrorText(e.error());
  }
  return "";
}

TEST(CompactFileLocation, PacksAndUnpacksAtItsLimits) {
  struct Case {
    int64_t line, column;
    uint64_t word;
  };
  // The third case fills both fields: column 16777214 plus the bias of 1 sets all 24 low bits. The
  // last two show that 0:0 packs to 1, while the zero word belongs to column -1.
  const Case cases[] = {
      {5, 7, 5 * (uint64_t{1} << 24) + 8},
      {1, 1, (uint64_t{1} << 24) + 2},
      {16777215, 16777214, (uint64_t{16777215} << 24) | 16777215},
      {0, 0, 1},
      {0, -1, 0},
  };
  for (const auto& c : cases) {
    auto p = NewCompactFileLocationWithoutFile(nullptr, {"ignored.go", c.line, c.column});
    EXPECT_EQ(p.Word(), c.word);
    EXPECT_EQ(p.File(), 0);
    EXPECT_EQ(p.Line(), c.line);
    EXPECT_EQ(p.Column(), c.column);
    EXPECT_EQ(p.Location(), (Location{c.line, c.column}));
  }
  EXPECT_EQ(raisedText([] { (void)NewCompactFileLocationWithoutFile(nullptr, {"", 16777216, 1}); }), "too many lines");
  EXPECT_EQ(raisedText([] { (void)NewCompactFileLocationWithoutFile(nullptr, {"", 1, 16777215}); }),
            "too many columns");
}

TEST(CompactFileLocation, NoPositionAndFileNumbers) {
  EXPECT_EQ(NoCompactFileLocation.File(), 0);
  EXPECT_EQ(NoCompactFileLocation.Line(), 0);
  // The stored 0 less the bias gives -1, which tells an empty position from a real column 0.
  EXPECT_EQ(NoCompactFileLocation.Column(), -1);
  EXPECT_EQ(NoCompactFileLocation.String(), "<file index 0>:0:-1");
  EXPECT_EQ(CompactFileRange{}, NoCompactFileRange);

  FileSet fs;
  EXPECT_EQ(fs.Add("a.go"), 1);
  EXPECT_EQ(fs.Add("b.go"), 2);
  EXPECT_EQ(fs.Add("a.go"), 1);
  EXPECT_EQ(fs.Files, (std::vector<std::string>{"a.go", "b.go"}));

  // The number Add gives is the number the lookups take; 0 is no file.
  CompactFileLocation inB((uint64_t{2} << 48) | (uint64_t{3} << 24) | 5);
  // The low field holds 5, which reads back as column 4.
  EXPECT_EQ(inB.String(), "<file index 2>:3:4");
  EXPECT_EQ(inB.FileLocation(&fs), (FileLocation{"b.go", 3, 4}));
  CompactFileRange r{CompactFileLocation((uint64_t{1} << 24) | 2), inB};
  // The start carries file number 0, so its path is empty and the text begins with a colon.
  EXPECT_EQ(r.FileRange(&fs).String(), ":1:1-b.go:3:4");
  EXPECT_EQ(r.Range(), R(1, 1, 3, 4));
  EXPECT_EQ(r.String(), "<file index 0>:1:1-<file index 2>:3:4");
  // File number 7 is outside the set of two paths, so the lookup yields an empty path instead of
  // failing.
  CompactFileLocation unknown((uint64_t{7} << 48) | (uint64_t{3} << 24) | 5);
  EXPECT_EQ(unknown.FileLocation(&fs).File, "");
  EXPECT_EQ(unknown.FileLocation(nullptr).File, "");

  CompactFileRange changed;
  changed.SetCompactFileRange(r);
  EXPECT_EQ(changed.EmbeddedCompactFileRange(), r);
}

TEST(Location, TextsAndVerify) {
  EXPECT_EQ((Location{3, 14}).String(), "3:14");
  EXPECT_EQ(R(3, 14, 5, 2).String(), "3:14-5:2");
  EXPECT_EQ((FileLocation{"a.go", 3, 0}).String(), "a.go:3");
  EXPECT_EQ((FileLocation{"a.go", 0, 4}).String(), "a.go");
  EXPECT_EQ((FileLocation{"a.go", 3, 4}).String(), "a.go:3:4");
  EXPECT_EQ((FileRange{{"a.go", 1, 2}, {"a.go", 3, 4}}).String(), "a.go:1:2-a.go:3:4");
  EXPECT_EQ((Location{0, 5}).Verify(), ErrEmptyLineOrColumn);
  EXPECT_EQ((Location{5, 0}).Verify(), ErrEmptyLineOrColumn);
  EXPECT_EQ((Location{1, 1}).Verify(), nullptr);
  // The start is valid here, so the error can only come from the end.
  EXPECT_EQ(R(1, 1, 0, 1).Verify(), ErrEmptyLineOrColumn);
  EXPECT_EQ(R(1, 1, 1, 1).Verify(), nullptr);
}

TEST(Range, CompareInsideOverlapMerge) {
  Location a{1, 5};
  EXPECT_EQ(Location::Compare(nullptr, nullptr), 0);
  EXPECT_EQ(Location::Compare(nullptr, &a), -1);
  EXPECT_EQ(Location::Compare(&a, nullptr), 1);
  // The line decides first: 2:1 is later than 1:5 despite its smaller column.
  EXPECT_EQ(a.Compare({2, 1}), -1);
  EXPECT_EQ(a.Compare({1, 4}), 1);
  EXPECT_EQ(a.Compare(a.Clone()), 0);

  EXPECT_TRUE(R(1, 1, 2, 5).Overlap(R(2, 5, 3, 1)));
  // The first range stops at 2:4, one column before the other starts, so they share no position.
  EXPECT_FALSE(R(1, 1, 2, 4).Overlap(R(2, 5, 3, 1)));
  EXPECT_TRUE(R(2, 5, 3, 1).Overlap(R(1, 1, 2, 5)));
  EXPECT_TRUE(R(1, 1, 2, 5).Inside({1, 1}));
  EXPECT_TRUE(R(1, 1, 2, 5).Inside({2, 5}));
  EXPECT_FALSE(R(1, 1, 2, 5).Inside({2, 6}));

  auto m = R(2, 1, 3, 1);
  // Only the start moves, to 1:5; the end 2:3 lies before 3:1 and changes nothing.
  m.Merge(R(1, 5, 2, 3));
  EXPECT_EQ(m, R(1, 5, 3, 1));

  // Two pairs share a start, so their order is settled by the end: 1:1-2:1 comes before 1:1-4:1.
  std::vector<Range> rs = {R(2, 1, 2, 3), R(1, 1, 4, 1), R(1, 1, 2, 1), R(2, 1, 2, 2)};
  std::sort(rs.begin(), rs.end(), RangeByOrder());
  EXPECT_EQ(rs, (std::vector<Range>{R(1, 1, 2, 1), R(1, 1, 4, 1), R(2, 1, 2, 2), R(2, 1, 2, 3)}));
  EXPECT_EQ(Range::Compare(nullptr, &rs[0]), -1);
}

}  // namespace
}  // namespace quillmark::model::ast::location
