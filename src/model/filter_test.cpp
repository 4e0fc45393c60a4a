/*
 * Exercises glob matching, filter validation, symbol matching and directory widening, largely
 * through tables of inputs with expected answers. Pattern and symbol cases work on strings alone,
 * while the directory cases walk a real tree that a fixture builds before each test and removes
 * afterwards. Errors are checked in two ways: GlobMatch and the directory functions hand back
 * ErrBadPattern itself, so it is compared directly, whereas validation and file-and-symbol
 * matching wrap the cause in an internal error, so it is searched for with ContainsError.
 */
#include "model/filter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "base/strconv.h"
#include "base/testdata_util.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model {
namespace {

namespace fs = std::filesystem;

TEST(GlobMatchTest, DoubleStarAndSegments) {
  struct Case {
    std::string_view pattern, path;
    bool match;
  };
  const Case cases[] = {
      {"**/*.go", "a.go", true},
      {"**/*.go", "pkg/sub/a.go", true},
      {"**/*.go", "pkg/a.java", false},
      {"*.go", "pkg/a.go", false},  // "*" stops at "/"
      {"pkg/**", "pkg/a/b/c.go", true},
      {"pkg/**", "pkg", true},
      {"pkg/**", "other/a.go", false},
      {"a/**/b/*.go", "a/b/x.go", true},
      {"a/**/b/*.go", "a/x/y/b/x.go", true},
      {"a?.go", "ab.go", true},
      {"a?.go", "a/.go", false},
      {"[a-c]x", "bx", true},
      {"[^a-c]x", "bx", false},
      {"", "", true},
      {"**", "", true},
      {"**/**/a.go", "a.go", true},
      {"a/**/**/b", "a/b", true},
      {"**/a/b", "a/a/b", true},  // the first "a" is not the one that fits
      {"**/b/**/c", "x/b/y/b/c", true},
      {"**/b/**/c", "x/b/y/b", false},
      {"a/**/b/**", "a/x/b", true},
      {"**/[é]/?.go", "x/é/日.go", true},
  };
  for (const auto& c : cases) {
    auto m = GlobMatch(c.pattern, c.path);
    // A failed match also carries the value false, so without this check a pattern wrongly
    // reported as malformed would pass in the rows that expect no match.
    ASSERT_TRUE(m.ok()) << c.pattern;
    EXPECT_EQ(m.value, c.match) << c.pattern << " ~ " << c.path;
  }
  // The class has bounds "a" and "b" but the pattern ends before "]", which makes it malformed
  // rather than a mismatch.
  auto bad = GlobMatch("[ab", "a");
  EXPECT_EQ(bad.err, ErrBadPattern);
  // A malformed segment is reported even when an earlier segment already fails.
  EXPECT_EQ(GlobMatch("x/**/[", "a/b").err, ErrBadPattern);
}

// testdata/glob.json holds what Go's path.Match answers (testdata/gen/glob_gen.go):
// characters are UTF-8, and malformed classes are reported as Go reports them.
TEST(GlobMatchTest, AgreesWithGoPathMatch) {
  const auto table = base::testing::LoadTable("glob.json");
  ASSERT_GT(table.size(), 100u);
  for (const auto& c : table) {
    auto pattern = base::Unquote(c["pattern"].get<std::string>());
    auto name = base::Unquote(c["name"].get<std::string>());
    ASSERT_TRUE(pattern.ok() && name.ok());
    auto m = GlobMatch(pattern.value, name.value);
    const bool bad = c["bad"].get<bool>();
    EXPECT_EQ(m.err, bad ? ErrBadPattern : nullptr) << c;
    // Malformed rows are checked here too: GlobMatch returns false beside the error, so their
    // expected match must be false.
    EXPECT_EQ(m.value, c["match"].get<bool>()) << c;
  }
}

TEST(GlobMatchTest, ManyDoubleStarsStayFast) {
  std::string pattern, path;
  for (int i = 0; i < 10; ++i) pattern += "**/";
  for (int i = 0; i < 40; ++i) path += "d" + std::to_string(i) + "/";
  // Backtracking over every split would take hours; the bound leaves room
  // for a loaded machine.
  const auto start = std::chrono::steady_clock::now();
  // The costly case: the last "**" is retried from each of the 41 path segments, and "missing.go"
  // fits none of them.
  EXPECT_FALSE(GlobMatch(pattern + "missing.go", path + "a.go").value);
  EXPECT_TRUE(GlobMatch(pattern + "d39/a.go", path + "a.go").value);
  // "d0" fits only if the ten leading stars take nothing; the next "**" then covers d1 to d19.
  EXPECT_TRUE(GlobMatch(pattern + "d0/**/d20/**/a.go", path + "a.go").value);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(AnalyzeFilterTest, Validate) {
  struct Case {
    AnalyzeFilter filter;
    base::ErrorPtr want;
  };
  ast::location::Range r{{1, 1}, {2, 1}};
  // A lone "." passes although "a/." is refused, since a dot counts only next to a slash.
  // Backslashes become slashes before the check, so "..\\a.go" is judged as "../a.go". "Add"
  // compiles by itself, so that row fails purely because a range accompanies it.
  const Case cases[] = {
      {{"./a.go", "", {}}, ErrBadPattern},
      {{"../a.go", "", {}}, ErrBadPattern},
      {{"a/../b.go", "", {}}, ErrBadPattern},
      {{"a/.", "", {}}, ErrBadPattern},
      {{"..\\a.go", "", {}}, ErrBadPattern},
      {{"..", "", {}}, ErrBadPattern},  // would select the workspace's parent
      {{"**/*.go", "", {}}, nullptr},
      {{".", "", {}}, nullptr},
      {{"", "(", {}}, errors::ErrInvalidRegex},
      {{"", "Add", r}, errors::ErrInvalidFilter},
      {{"", "", r}, nullptr},
      {{"", "^Add$", {}}, nullptr},
  };
  for (const auto& c : cases) {
    base::ErrorPtr err = c.filter.Validate();
    if (c.want == nullptr) {
      EXPECT_EQ(err, nullptr) << c.filter.File << " " << base::ErrorText(err);
    } else {
      EXPECT_TRUE(errors::ContainsError(err, c.want)) << c.filter.File << " " << base::ErrorText(err);
    }
  }
}

TEST(AnalyzeFilterTest, SymbolExpressions) {
  // The length has to equal ast::ManglingHashLength: the suffix is cut only when "!" stands
  // exactly that far from the end. With another length the hash would stay in the name and "^Add$"
  // would not match.
  const std::string hash(32, 'a');
  struct Case {
    std::string expression, name;
    bool match;
  };
  const Case cases[] = {
      {"^Add$", "pkg/calc/Add", true},
      {"^Add$", "pkg/calc/Add!" + hash, true},
      {"^Add$", "pkg/calc/Add!", true},
      {"^Add$", "pkg/calc/AddAll", false},
      // A method's own name and its name with its type both match.
      {"^Add$", "pkg/calc/Calc//Add", true},
      {"^max$", "p/Good//max!" + hash, true},
      {"^Good$", "p/Good//max", false},
      {"^Calc$", "pkg/calc/Calc//Add", false},
      {"Add$", "pkg/calc/Calc//Add", true},
      {"^Calc//Add$", "pkg/calc/Calc//Add!" + hash, true},
      {"^Calc//", "pkg/calc/Calc//Add", true},
      {"dd", "pkg/calc/Add", true},  // unanchored
  };
  for (const auto& c : cases) {
    AnalyzeFilter f{"", c.expression, {}};
    auto m = f.MatchesFileAndSymbol("a.go", c.name);
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.value, c.match) << c.expression << " ~ " << c.name;
  }
  // Without a name only the file decides; the range never does.
  AnalyzeFilter f{"*.go", "^Nothing$", ast::location::Range{{5, 1}, {6, 1}}};
  EXPECT_TRUE(f.MatchesFileAndSymbol("a.go", std::nullopt).value);
  EXPECT_FALSE(f.MatchesFileAndSymbol("a.java", std::nullopt).value);
  // The path's backslash is converted as well; otherwise "pkg\\a.go" would be one segment against
  // a pattern of two.
  EXPECT_TRUE((AnalyzeFilter{"pkg/*.go", "", {}}.MatchesFileAndSymbol("pkg\\a.go", std::nullopt).value));
}

TEST(AnalyzeFilterTest, EmptyOrAnyMatch) {
  EXPECT_TRUE(EmptyOrAnyMatch({}, "anything", std::string("x/F")).value);
  // Order matters here: the malformed filter comes first, so its error ends the search before
  // "*.go" could match. Swapped, the match would be returned and the error never reached.
  AnalyzeFilters filters{{"[bad", "", {}}, {"*.go", "", {}}};
  auto m = EmptyOrAnyMatch(filters, "a.go", std::nullopt);
  EXPECT_FALSE(m.value);
  EXPECT_TRUE(errors::ContainsError(m.err, ErrBadPattern));
  AnalyzeFilters ok{{"*.java", "", {}}, {"*.go", "", {}}};
  EXPECT_TRUE(EmptyOrAnyMatch(ok, "a.go", std::nullopt).value);
  EXPECT_FALSE(EmptyOrAnyMatch(ok, "a.c", std::nullopt).value);
}

class MatchDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart. Tests within one process
    // share the path, so each must remove the tree before the next builds it.
    root_ = fs::temp_directory_path() / ("qm-filter-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "pkg" / "sub");
    fs::create_directories(root_ / "outside");
    // The folders must exist by now, because ofstream creates no directories and would fail
    // without a message.
    for (auto p : {"a.go", "b.go", "pkg/c.go", "pkg/sub/d.go", "outside/secret.go"}) std::ofstream(root_ / p) << "x";
    fs::create_directories(root_ / "ws");
    fs::create_directory_symlink(root_ / "outside", root_ / "pkg" / "link");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(MatchDirectoryTest, WidensDirectoriesAndStar) {
  AnalyzeFilters filters{{"pkg", "", {}}, {"*", "", {}}, {"**/*.go", "", {}}};
  auto m = MatchDirectory(filters, root_.string());
  ASSERT_TRUE(m.ok()) << base::ErrorText(m.err);
  EXPECT_EQ(filters[0].File, "pkg/**");
  // No directory is named "*", so this widening comes from the separate check for a lone star, not
  // from the directory test.
  EXPECT_EQ(filters[1].File, "**");
  EXPECT_EQ(filters[2].File, "**/*.go");
  // The matches come from the patterns as written; the symlink to a folder
  // outside is matched by name but never entered.
  std::vector<std::string> want{"pkg", "a.go", "b.go", "outside", "pkg", "ws",
                                "a.go", "b.go", "outside/secret.go", "pkg/c.go", "pkg/sub/d.go"};
  EXPECT_EQ(m.value, want);

  AnalyzeFilters bad{{"[x", "", {}}};
  EXPECT_EQ(MatchDirectory(bad, root_.string()).err, ErrBadPattern);
}

TEST_F(MatchDirectoryTest, NeverLeavesTheDirectory) {
  AnalyzeFilters filters{{"**", "", {}}};
  auto m = MatchDirectory(filters, (root_ / "pkg").string());
  ASSERT_TRUE(m.ok());
  for (const auto& p : m.value) EXPECT_EQ(p.find("secret"), std::string::npos) << p;
  // Validate is not called here, so the refusal comes from MatchDirectory's own check for dot
  // segments.
  AnalyzeFilter up{"../outside/*.go", "", {}};
  EXPECT_EQ(up.MatchDirectory((root_ / "pkg").string()).err, ErrBadPattern);
}

}  // namespace
}  // namespace quillmark::model
