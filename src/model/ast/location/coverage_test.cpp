/*
 * Pins how raw source text becomes coverable ranges per line, how ranges are merged, and how lines
 * outside them are cleared. Expected values are written with R, in the order start line, start
 * column, end line, end column, while a default Range stands for a line without coverable text.
 * The last test builds small statement trees and checks which error Verify reports first.
 */
#include "model/ast/location/coverage.h"

#include <gtest/gtest.h>

namespace quillmark::model::ast::location {
namespace {

Range R(int64_t l1, int64_t c1, int64_t l2, int64_t c2) { return {{l1, c1}, {l2, c2}}; }

TEST(Ranges, CoverableTextOfEveryLine) {
  struct Case {
    std::string_view data;
    std::vector<Range> want;
  };
  // A final newline opens one more, empty line, so the first two inputs give three elements each.
  // The carriage return counts as trailing white space, hence ab ends at column 2.
  const Case cases[] = {
      {"a\n\tb  \n", {R(1, 1, 1, 1), R(2, 2, 2, 2), Range{}}},
      {"   \nab\r\n", {Range{}, R(2, 1, 2, 2), Range{}}},
      {"", {Range{}}},
      // Unicode white space: a no-break space (2 bytes) before and an
      // ideographic space (3 bytes) after the text.
      {"\xC2\xA0x\xE3\x80\x80", {R(1, 3, 1, 3)}},
      {"\xC3\xA9", {R(1, 1, 1, 2)}},  // not white space
  };
  for (const auto& c : cases) EXPECT_EQ(Ranges(c.data), c.want) << c.data;
}

TEST(MergeRanges, SortsAndMergesTouchingRanges) {
  // After sorting, 1:1-1:5 and 1:5-2:3 share position 1:5 and become 1:1-2:3; 3:1 lies beyond that
  // end.
  std::vector<Range> rs = {R(3, 1, 3, 4), R(1, 1, 1, 5), R(1, 5, 2, 3)};
  MergeRanges(rs);
  EXPECT_EQ(rs, (std::vector<Range>{R(1, 1, 2, 3), R(3, 1, 3, 4)}));

  // Adjacent columns share no position, so 1:5 and 1:6 stay apart.
  std::vector<Range> apart = {R(1, 6, 1, 9), R(1, 1, 1, 5)};
  MergeRanges(apart);
  EXPECT_EQ(apart, (std::vector<Range>{R(1, 1, 1, 5), R(1, 6, 1, 9)}));

  std::vector<Range> one = {R(2, 2, 3, 3)};
  MergeRanges(one);
  EXPECT_EQ(one, (std::vector<Range>{R(2, 2, 3, 3)}));

  std::vector<Range> none;
  MergeRanges(none);
  EXPECT_TRUE(none.empty());
}

TEST(UnsetUncoverableLines, KeepsOnlyLinesOfCoverableRanges) {
  std::vector<Range> lines;
  for (int64_t n = 1; n <= 7; ++n) lines.push_back(R(n, 1, n, 9));
  UnsetUncoverableLines(lines, {R(5, 3, 6, 1), R(2, 4, 3, 2), R(3, 1, 3, 5)});
  EXPECT_EQ(lines, (std::vector<Range>{Range{}, R(2, 1, 2, 9), R(3, 1, 3, 9), Range{}, R(5, 1, 5, 9), R(6, 1, 6, 9),
                                       Range{}}));
}

TEST(Coverage, Verify) {
  auto leaf = std::make_shared<Statement>(Statement{R(2, 1, 2, 5), std::nullopt});
  auto block = std::make_shared<Statement>(Statement{R(1, 10, 3, 1), std::vector{leaf}});
  EXPECT_EQ((Function{R(1, 1, 3, 1), std::make_shared<const std::vector<uint64_t>>(std::vector<uint64_t>{0, 12, 6, 1}), block}).Verify(), nullptr);
  EXPECT_EQ((Function{R(1, 0, 3, 1), {}, nullptr}).Verify(), ErrEmptyLineOrColumn);

  struct Case {
    Statement s;
    base::ErrorPtr want;
  };
  // The last case has two faults, and the location error wins because it is checked before the
  // list.
  const Case cases[] = {
      {Statement{R(1, 1, 1, 1), std::vector<std::shared_ptr<Statement>>{}}, ErrEmptyStatements},
      {Statement{R(1, 1, 1, 1), std::vector<std::shared_ptr<Statement>>{leaf, nullptr}}, ErrEmptyStatement},
      {Statement{R(1, 1, 1, 1), std::vector{std::make_shared<Statement>(Statement{R(0, 1, 1, 1), std::nullopt})}},
       ErrEmptyLineOrColumn},
      {Statement{R(0, 1, 1, 1), std::vector<std::shared_ptr<Statement>>{}}, ErrEmptyLineOrColumn},
  };
  for (const auto& c : cases) EXPECT_EQ(c.s.Verify(), c.want);
  // A function's body is verified too.
  EXPECT_EQ((Function{R(1, 1, 3, 1), {}, std::make_shared<Statement>(cases[0].s)}).Verify(), ErrEmptyStatements);
}

}  // namespace
}  // namespace quillmark::model::ast::location
