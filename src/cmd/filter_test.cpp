// Tests of the filter arguments.
#include "cmd/filter.h"

#include <gtest/gtest.h>

#include <optional>

#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::cmd {
namespace {

using model::ast::location::Location;
using model::ast::location::Range;

// One argument with the parts expected from it; an empty range means that the argument must set
// none.
struct FilterCase {
  std::string argument;
  std::string file;
  std::string symbol;
  std::optional<Range> range;
};

TEST(FilterArgumentTest, Forms) {
  // The cases cover each separator alone and repeated, the defaults for a missing column or end,
  // and the prefix removal with a path that must keep its prefix.
  const std::vector<FilterCase> cases = {
      {"pkg/foo.go::Bar", "pkg/foo.go", "Bar", std::nullopt},
      {"a.go::b::c", "a.go", "b::c", std::nullopt},
      {"a.go::", "a.go", "", std::nullopt},
      {"foo.go:10", "foo.go", "", Range{{10, 1}, {10, 1}}},
      {"foo.go:10:5-12", "foo.go", "", Range{{10, 5}, {12, 1}}},
      {"foo.go:10:5-12:3", "foo.go", "", Range{{10, 5}, {12, 3}}},
      {"foo.go:1-2:-3", "foo.go", "", Range{{1, 1}, {2, -3}}},  // a negative number after the first "-"
      {"foo.go:+3", "foo.go", "", Range{{3, 1}, {3, 1}}},
      {"pkg/**", "pkg/**", "", std::nullopt},
      {"src/language/golang/ast/testdata/loadws/a.go", "loadws/a.go", "", std::nullopt},
      {"src/testdata/project/a.go::F", "a.go", "F", std::nullopt},
      {"other/src/testdata/project/a.go", "other/src/testdata/project/a.go", "", std::nullopt},
  };
  for (const FilterCase& c : cases) {
    base::Result<model::AnalyzeFilter> got = ParseFilterArgument(c.argument);
    // A failed parse ends the test here, before the value is looked at. The message is built only
    // on failure, when err is not null.
    ASSERT_EQ(got.err, nullptr) << c.argument << ": " << got.err->Message();
    EXPECT_EQ(got.value.File, c.file) << c.argument;
    EXPECT_EQ(got.value.Symbol, c.symbol) << c.argument;
    // Both sides must agree on having a range before the comparison below dereferences them.
    ASSERT_EQ(got.value.Range.has_value(), c.range.has_value()) << c.argument;
    if (c.range) {
      EXPECT_EQ(got.value.Range->Compare(*c.range), 0) << c.argument;
    }
  }
}

// Checks the error kind and the full text, so a change to the wrapping, the quoting or the child
// error's layout shows up here.
TEST(FilterArgumentTest, PositionsThatAreNoNumbers) {
  // The cause is the kind that ContainsError must find inside the compound error, and the text is
  // the whole message.
  struct ErrorCase {
    std::string argument;
    base::ErrorPtr cause;
    std::string text;
  };
  // An empty line text arises both after a bare ":" and after a trailing "-", since each of them
  // promises a position.
  const std::vector<ErrorCase> cases = {
      {"foo.go:", model::errors::ErrInvalidLine,
       "Compound error: invalid line with \"\"\n\tstrconv.Atoi: parsing \"\": invalid syntax"},
      {"foo.go:10-", model::errors::ErrInvalidLine,
       "Compound error: invalid line with \"\"\n\tstrconv.Atoi: parsing \"\": invalid syntax"},
      {"foo.go:1:x", model::errors::ErrInvalidColumn,
       "Compound error: invalid column with \"x\"\n\tstrconv.Atoi: parsing \"x\": invalid syntax"},
      // A drive letter reads as a one-letter pattern followed by a position.
      {"C:\\src\\a.go", model::errors::ErrInvalidLine,
       "Compound error: invalid line with \"\\\\src\\\\a.go\"\n\tstrconv.Atoi: parsing \"\\\\src\\\\a.go\": invalid "
       "syntax"},
      {"a.go:99999999999999999999", model::errors::ErrInvalidLine,
       "Compound error: invalid line with \"99999999999999999999\"\n\tstrconv.Atoi: parsing "
       "\"99999999999999999999\": value out of range"},
  };
  for (const ErrorCase& c : cases) {
    base::Result<model::AnalyzeFilter> got = ParseFilterArgument(c.argument);
    ASSERT_NE(got.err, nullptr) << c.argument;
    EXPECT_TRUE(model::errors::ContainsError(got.err, c.cause)) << c.argument;
    EXPECT_EQ(got.err->Message(), c.text) << c.argument;
  }
}

TEST(FilterArgumentsTest, ListsSkipBlanksAndStopAtTheFirstError) {
  base::Result<model::AnalyzeFilters> empty = ParseFilterArguments({});
  EXPECT_EQ(empty.err, nullptr);
  EXPECT_TRUE(empty.value.empty());

  // Two blank arguments vanish and the other two are trimmed, so the results keep their order but
  // not their argument's index.
  base::Result<model::AnalyzeFilters> two = ParseFilterArguments({"  ", " a.go::F ", "", "\tb.go:3\n"});
  // The size is asserted first because the lines below index into the list.
  ASSERT_EQ(two.err, nullptr);
  ASSERT_EQ(two.value.size(), 2u);
  EXPECT_EQ(two.value[0].File, "a.go");
  EXPECT_EQ(two.value[0].Symbol, "F");
  EXPECT_EQ(two.value[1].File, "b.go");

  // Validation errors come back unchanged, and no filter with them.
  base::Result<model::AnalyzeFilters> badPattern = ParseFilterArguments({"a.go", "../x.go"});
  // "../x.go" parses without trouble and is refused only by validation; the valid "a.go" before it
  // must not be returned.
  EXPECT_TRUE(model::errors::ContainsError(badPattern.err, model::ErrBadPattern));
  EXPECT_TRUE(badPattern.value.empty());
  // The unclosed group is likewise found after parsing, which stores the symbol without compiling
  // it.
  base::Result<model::AnalyzeFilters> badRegex = ParseFilterArguments({"a.go::(unclosed"});
  EXPECT_TRUE(model::errors::ContainsError(badRegex.err, model::errors::ErrInvalidRegex));
  // Here parsing itself fails, at the second argument, and the first filter is dropped as well.
  base::Result<model::AnalyzeFilters> badLine = ParseFilterArguments({"a.go", "b.go:x"});
  EXPECT_TRUE(model::errors::ContainsError(badLine.err, model::errors::ErrInvalidLine));
  EXPECT_TRUE(badLine.value.empty());
}

}  // namespace
}  // namespace quillmark::cmd
