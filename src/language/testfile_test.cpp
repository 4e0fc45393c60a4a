/*
 * Checks the helpers for test files and source lines: agreement of a batch on one file, package
 * and language, writing a rendered test file, blanking lines that cannot be covered, and
 * camel-case names. Most tests walk a table of cases, with SCOPED_TRACE or a streamed message
 * naming the row that failed. Small builders make the tests, symbols and line ranges that the
 * tables need. The writing test uses the real file system inside a temporary folder, with a fake
 * adapter supplying the path, the text or an error.
 */
#include "language/testfile.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "language/fake_adapter_test.h"
#include "language/temp_dir_test.h"
#include "model/ast/kinds.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"

namespace quillmark::language {
namespace {

namespace errors = model::errors;
using model::ast::location::Range;

std::shared_ptr<model::AnalyzeTest> testOf(std::string path, std::string package, std::string language) {
  auto file = std::make_shared<model::ProjectFile>();
  file->Path = std::move(path);
  file->Package = std::move(package);
  file->Language = std::move(language);
  auto t = std::make_shared<model::AnalyzeTest>();
  t->File = file;
  return t;
}

TEST(CheckUnitTestTargets, OneFilePackageAndLanguage) {
  struct Case {
    std::string name;
    AnalyzeTests tests;
    UnitTestTargets want;
  };
  // Rows that break several rules at once pin the order of the checks: the second file also has
  // another language, yet the file error must win, and the package row differs in language too.
  const std::vector<Case> cases = {
      {"empty batch", {}, {}},
      {"one file",
       {testOf("a.go", "p", "golang"), testOf("a.go", "p", "golang")},
       {"a.go", "p", "golang", nullptr}},
      {"two files of one package, languages differ too",
       {testOf("a.go", "p", "golang"), testOf("b.java", "p", "java")},
       {"", "", "", errors::ErrCanOnlyGenerateUnitTestsForOneFile}},
      {"one file, two packages",
       {testOf("a.go", "p", "golang"), testOf("a.go", "q", "java")},
       {"", "", "", errors::ErrCanOnlyGenerateUnitTestsForOnePackage}},
      {"one file, two languages",
       {testOf("a.go", "p", "golang"), testOf("a.go", "p", "java")},
       {"", "", "", errors::ErrCanOnlyGenerateUnitTestsForOneLanguage}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UnitTestTargets got = CheckUnitTestTargets(c.tests);
    EXPECT_EQ(got.path, c.want.path);
    EXPECT_EQ(got.package, c.want.package);
    EXPECT_EQ(got.language, c.want.language);
    EXPECT_EQ(got.err, c.want.err);  // the named value itself, not wrapped
  }
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

// The fake adapter returns a.file whatever the batch holds, so an empty batch is enough. The
// folders "new" and "pkg" do not exist at the start, which makes the call create both.
TEST(WriteUnitTest, WritesTheRenderedFileWithPrivateModes) {
  testing::TempDir dir;
  testing::FakeAdapter a("golang", "golang");
  a.file.Path = dir.path() + "/new/pkg/a_test.go";
  a.file.Data = "package pkg\n";
  auto got = WriteUnitTest("", "", a, {});
  ASSERT_EQ(got.err, nullptr);
  EXPECT_EQ(got.value, a.file.Path);
  std::ifstream in(a.file.Path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "package pkg\n");
  EXPECT_EQ(modeOf(a.file.Path), 0600U);
  EXPECT_EQ(modeOf(dir.path() + "/new/pkg"), 0700U);

  // The adapter's failure comes back unchanged; a file that cannot be made is
  // an internal error.
  a.generateError = base::NewError("render failed");
  EXPECT_EQ(WriteUnitTest("", "", a, {}).err, a.generateError);
  // The error has to be cleared first, or WriteUnitTest would return it again before reaching the
  // file system.
  a.generateError = nullptr;
  // The parent of the new path is now the regular file written above, so making the folder fails,
  // whatever rights the test runs with.
  a.file.Path = a.file.Path + "/below-a-file.go";
  auto blocked = WriteUnitTest("", "", a, {});
  EXPECT_NE(std::dynamic_pointer_cast<const errors::InternalError>(blocked.err), nullptr);
}

Range lineRange(int64_t line, int64_t from, int64_t to) { return Range{{line, from}, {line, to}}; }

// Function and CoverageStructure are both set because CoverableLines skips a symbol that lacks
// either one. The columns do not matter to it, only the lines.
std::shared_ptr<model::Symbol> symbolAt(int64_t fromLine, int64_t toLine, bool implicit = false) {
  auto s = std::make_shared<model::Symbol>();
  s->Function = std::make_shared<model::ast::Function>();
  if (implicit) s->Function->Modifier = model::ast::Modifier{32};
  s->CoverageStructure = std::make_shared<model::ast::location::Function>();
  s->CoverageStructure->Location = Range{{fromLine, 1}, {toLine, 2}};
  return s;
}

// Seven lines, line 4 blank.
std::vector<Range> sevenLines() {
  std::vector<Range> lines;
  for (int64_t l = 1; l <= 7; ++l) lines.push_back(l == 4 ? Range{} : lineRange(l, 1, 9));
  return lines;
}

TEST(CoverableLines, KeepsLinesInsideNonImplicitFunctions) {
  struct Case {
    std::string name;
    std::vector<std::shared_ptr<model::Symbol>> symbols;
    std::vector<int64_t> kept;  // lines whose entries stay
  };
  const std::vector<Case> cases = {
      {"no symbols", {}, {}},
      {"only implicit functions", {symbolAt(1, 7, true)}, {}},
      {"lines 3 to 5", {symbolAt(3, 5)}, {3, 5}},
      {"adjoining functions", {symbolAt(6, 7), symbolAt(2, 5)}, {2, 3, 5, 6, 7}},
      {"overlapping functions", {symbolAt(1, 3), symbolAt(2, 3), symbolAt(7, 7)}, {1, 2, 3, 7}},
      {"a range past the end", {symbolAt(6, 12)}, {6, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Range> lines = sevenLines();
    std::vector<Range>& out = CoverableLines(lines, c.symbols);
    // The addresses are compared because the result must be the caller's own vector, changed in
    // place, not a copy.
    EXPECT_EQ(&out, &lines);
    std::vector<int64_t> kept;
    for (const Range& r : lines) {
      if (r.Start.Line != 0) kept.push_back(r.Start.Line);
    }
    EXPECT_EQ(kept, c.kept);
  }
}

TEST(ConvertNameToCamel, Table) {
  struct Case {
    std::string in, separator, want;
  };
  // The rows cover a separator at either end, two in a row, one of several characters, an empty
  // one, and text outside ASCII. In "x/1/y" the digit has no upper case and stays, while y is
  // still raised.
  const std::vector<Case> cases = {
      {"a/b/c", "/", "aBC"},
      {"/a", "/", "a"},
      {"a/", "/", "a"},
      {"a//b", "/", "aB"},
      {"a/b", "", ""},
      {"com/example/Type/field", "/", "comExampleTypeField"},
      {"äpfel/öl/ß", "/", "äpfelÖlß"},  // ß has no simple upper-case form
      {"ü::ä::x", "::", "üÄX"},
      {"abc", "/", "abc"},
      {"x/1/y", "/", "x1Y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertNameToCamel(c.in, c.separator), c.want) << c.in << " / " << c.separator;
  }
}

}  // namespace
}  // namespace quillmark::language
