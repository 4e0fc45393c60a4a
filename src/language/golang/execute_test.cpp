// Running generated tests with the real go test: results, the runtime panics,
// failed assertions, coverage, C sources, time-outs and the workspace copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "language/golang/calc_workspace_test.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang {
namespace {

using namespace testing;
namespace errors = model::errors;

const auto* const goEnvironment = ::testing::AddGlobalTestEnvironment(new GoEnvironment);

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool EmptyFolder(const std::string& path) { return fs::is_empty(path); }

std::string ProblemTexts(const std::vector<ErrorPtr>& problems) {
  std::string out;
  for (const auto& p : problems) out += (p != nullptr ? p->Message() : "<null>") + "\n";
  return out;
}

// One call over several tests: passing, two runtime panics, a failed
// assertion, and a passing test without coverage of its file. The package
// holds C sources, which go test would refuse with cgo off.
TEST(GoExecute, RealGoTest) {
  Adapter adapter = TestAdapter();
  CalcWorkspace ws(adapter);
  std::ofstream(ws.dataPath + "src/example/calc/helper.c") << "int helper(void) { return 1; }\n";
  std::ofstream(ws.dataPath + "src/example/calc/UPPER.C") << "int upper(void) { return 2; }\n";
  std::ofstream(ws.dataPath + "src/example/calc/notes.txt") << "kept\n";

  auto max = ws.Symbol("example/calc/Max");
  auto at = ws.Symbol("example/calc/At");
  ASSERT_TRUE(max && at);
  // Cut has At's signature.
  auto cut = std::make_shared<model::AnalyzeSymbol>(*at);
  cut->Symbol = std::make_shared<model::Symbol>(*at->Symbol);
  cut->Symbol->Function = m::testing::Func("example/calc/Cut");
  cut->Symbol->Function->Parameters = at->Symbol->Function->Parameters;
  cut->Symbol->Function->Returns = at->Symbol->Function->Returns;
  const m::TypePtr sliceType = at->Symbol->Function->Parameters[0]->Type;

  auto passing = CalcWorkspace::Test(max, 1, {Int("3"), Int("1")}, {Int("3")});
  auto index = CalcWorkspace::Test(at, 2, {IntSlice(sliceType, {"1"}), Int("5")}, {Int("0")});
  auto slice = CalcWorkspace::Test(cut, 3, {IntSlice(sliceType, {"1"}), Int("5")}, {Int("0")});
  auto failing = CalcWorkspace::Test(max, 4, {Int("1"), Int("2")}, {Int("7")});
  // A test whose file record names a file without statements: it passes,
  // but nothing of its file is covered.
  auto uncovered = CalcWorkspace::Test(max, 5, {Int("1"), Int("2")}, {Int("2")});
  uncovered->File = std::make_shared<model::ProjectFile>(*max->File);
  uncovered->File->Path = "src/example/calc/zero.go";

  language::testing::TempDir build;
  ExecuteUnitTestResult r = adapter.ExecuteUnitTest(ws.cache.path(), ws.dataPath, build.path(),
                                                    {passing, index, slice, failing, uncovered});
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_TRUE(EmptyFolder(build.path())) << "the build folder is removed";
  // The workspace itself is not touched.
  EXPECT_TRUE(fs::exists(ws.dataPath + "src/example/calc/helper.c"));

  ASSERT_EQ(r.testResults.size(), 4u) << ProblemTexts(r.problems);
  // Passing: no problems, the covered lines of Max laid onto its statements
  // (the if and its return; "return b" did not run).
  const auto& pass = *r.testResults[0]->TestResult;
  EXPECT_TRUE(pass.Problems.empty());
  ASSERT_TRUE(pass.CodeCoverage.has_value());
  ASSERT_FALSE(pass.CodeCoverage->empty());
  std::set<int64_t> lines;
  for (const auto& range : *pass.CodeCoverage) {
    for (int64_t l = range.Start.Line; l <= range.End.Line; ++l) lines.insert(l);
  }
  EXPECT_TRUE(lines.contains(6)) << "return a";
  EXPECT_FALSE(lines.contains(8)) << "return b";

  struct Expect {
    const char* name;
    size_t result;
    std::string_view text;
    errors::ProblemSeverity severity;
  };
  for (const Expect& e : {Expect{"index", 1, errors::RuntimeExceptionIndexOutOfRange, errors::ProblemSeverityCritical},
                          Expect{"slice", 2, errors::RuntimeExceptionIndexOutOfRange, errors::ProblemSeverityCritical},
                          Expect{"assertion", 3, "unit test failed an assertion", errors::ProblemSeverityError}}) {
    SCOPED_TRACE(e.name);
    const auto& result = *r.testResults[e.result]->TestResult;
    ASSERT_EQ(result.Problems.size(), 1u);
    EXPECT_EQ(result.Problems[0]->Text, e.text);
    EXPECT_EQ(result.Problems[0]->Severity, e.severity);
  }
  // The panics point into the source file: At indexes in line 12.
  ASSERT_TRUE(r.testResults[1]->TestResult->Problems[0]->Location.has_value());
  EXPECT_EQ(r.testResults[1]->TestResult->Problems[0]->Location->Line, 12);

  // The failed assertion points at the assertion's line in the test file.
  const auto& assertion = *r.testResults[3]->TestResult->Problems[0];
  EXPECT_EQ(assertion.File, "src/example/calc/calc_quillmark_test.go");
  ASSERT_TRUE(assertion.Location.has_value());
  EXPECT_GT(assertion.Location->Line, 0);

  ASSERT_EQ(r.problems.size(), 1u) << ProblemTexts(r.problems);
  EXPECT_TRUE(errors::ContainsError(r.problems[0], errors::ErrSuccessfulUnitTestHasNoCoverage))
      << r.problems[0]->Message();
}

// A run past its time-out is killed and reported; the build folder goes too.
// The runtime panics the table knows, a slice-bounds panic that reveals the
// same problem as an index, and panics of the program itself.
TEST(GoExecute, ProblemOfPanic) {
  struct {
    std::string panic;
    std::string_view problem;
  } cases[] = {
      {"runtime error: integer divide by zero", errors::RuntimeExceptionDivideByZero},
      {"runtime error: index out of range [3] with length 2 [recovered]", errors::RuntimeExceptionIndexOutOfRange},
      {"runtime error: slice bounds out of range [:5] with capacity 3", errors::RuntimeExceptionIndexOutOfRange},
      {"runtime error: invalid memory address or nil pointer dereference", errors::RuntimeExceptionNilDereference},
      {"runtime error: makeslice: len out of range", errors::RuntimeExceptionLengthOutOfRange},
      {"negative amount", ""},
      {"", ""},
      {"runtime error: hash of unhashable type []int", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProblemOfPanic(c.panic), c.problem) << c.panic;
}

TEST(GoExecute, TimeOut) {
  Adapter adapter = TestAdapter();
  adapter.ExecutionTimeout = std::chrono::seconds(10);
  CalcWorkspace ws(adapter);
  auto spin = ws.Symbol("example/calc/Spin");
  ASSERT_TRUE(spin);
  language::testing::TempDir build;
  ExecuteUnitTestResult r = adapter.ExecuteUnitTest(ws.cache.path(), ws.dataPath, build.path(),
                                                    {CalcWorkspace::Test(spin, 1, {Int("1")}, {Int("0")})});
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_TRUE(r.testResults.empty());
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_TRUE(errors::ContainsError(r.problems[0], errors::ErrUnitTestTimedOut)) << r.problems[0]->Message();
  EXPECT_TRUE(EmptyFolder(build.path()));
}

// With GOCACHE unset the child uses Go's default cache under our HOME, so
// compiled packages are reused from run to run.
TEST(GoExecute, DefaultCacheUnderHome) {
  const std::string cache = std::string(QUILLMARK_GO_HOME) + "/.cache/go-build";
  ::unsetenv("GOCACHE");
  Adapter adapter = TestAdapter();
  CalcWorkspace ws(adapter);
  auto max = ws.Symbol("example/calc/Max");
  ASSERT_TRUE(max);
  language::testing::TempDir build;
  ExecuteUnitTestResult r = adapter.ExecuteUnitTest(ws.cache.path(), ws.dataPath, build.path(),
                                                    {CalcWorkspace::Test(max, 1, {Int("1"), Int("2")}, {Int("2")})});
  ::setenv("GOCACHE", QUILLMARK_GO_CACHE, 1);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_EQ(r.testResults.size(), 1u) << ProblemTexts(r.problems);
  EXPECT_TRUE(fs::is_directory(cache)) << cache;
}

// A missing workspace ends the whole operation, and the build folder is
// removed all the same.
TEST(GoExecute, MissingWorkspace) {
  Adapter adapter = TestAdapter();
  CalcWorkspace ws(adapter);
  auto max = ws.Symbol("example/calc/Max");
  ASSERT_TRUE(max);
  language::testing::TempDir build;
  ExecuteUnitTestResult r =
      adapter.ExecuteUnitTest(ws.cache.path(), ws.dataPath + "missing/", build.path(),
                              {CalcWorkspace::Test(max, 1, {Int("1"), Int("2")}, {Int("2")})});
  ASSERT_NE(r.err, nullptr);
  EXPECT_EQ(r.err->Message(), "(internal) repository cannot be found");
  EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrRepositoryCannotBeFound));
  EXPECT_TRUE(r.testResults.empty());
  EXPECT_TRUE(r.problems.empty());
  EXPECT_TRUE(EmptyFolder(build.path()));
}

// Links are left out wherever they point (a cycle through a link to a
// folder ends); modes travel with the files; a build folder inside the
// workspace is not copied into itself.
TEST(GoExecute, CopyWorkspace) {
  language::testing::TempDir from;
  language::testing::TempDir outside;
  fs::create_directories(from.path() + "/src/p");
  std::ofstream(from.path() + "/src/p/data.txt") << "data";
  std::ofstream(from.path() + "/src/p/run.sh") << "#!/bin/sh\n";
  fs::permissions(from.path() + "/src/p/run.sh", fs::perms(0750));
  std::ofstream(outside.path() + "/secret.txt") << "secret";
  fs::create_directory_symlink("..", from.path() + "/src/p/loop");
  fs::create_symlink("data.txt", from.path() + "/src/p/inside.txt");
  fs::create_symlink(outside.path() + "/secret.txt", from.path() + "/src/p/outside.txt");
  fs::create_directories(from.path() + "/build");

  ASSERT_EQ(CopyWorkspace(from.path() + "/", from.path() + "/build/"), nullptr);
  const std::string to = from.path() + "/build";
  EXPECT_EQ(ReadAll(to + "/src/p/data.txt"), "data");
  EXPECT_FALSE(fs::exists(fs::symlink_status(to + "/src/p/inside.txt")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(to + "/src/p/outside.txt")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(to + "/src/p/loop")));
  EXPECT_FALSE(fs::exists(to + "/build"));
  EXPECT_EQ(fs::status(to + "/src/p/run.sh").permissions() & fs::perms::all, fs::perms(0750));

  // Copying again overwrites.
  std::ofstream(from.path() + "/src/p/data.txt") << "new";
  ASSERT_EQ(CopyWorkspace(from.path(), to), nullptr);
  EXPECT_EQ(ReadAll(to + "/src/p/data.txt"), "new");

  ErrorPtr missing = CopyWorkspace(from.path() + "/nothing", to);
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->Message().ends_with("no such file or directory")) << missing->Message();
}

}  // namespace
}  // namespace quillmark::language::golang
