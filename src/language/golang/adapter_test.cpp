// The Go adapter's operations on the fixture workspace testdata/calcws, from
// translated functions to written test files, and its fixed answers.
#include "language/golang/adapter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "language/golang/ast/load.h"
#include "language/golang/calc_workspace_test.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang {
namespace {

using namespace testing;
namespace errors = model::errors;

TEST(GoAdapter, TestFilePath) {
  // offset goes into the project's PathOffset and source into the file's Path; want is the whole
  // path for the generated suffix.
  struct Case {
    std::string dataPath, offset, source, want;
  };
  // The rows cover nested folders, a doubled slash, a missing data path, an offset with and
  // without its trailing slash, a name without extension, and a dot that belongs to a folder and
  // must not be cut.
  for (const Case& c : std::vector<Case>{
           {"/ws/", "", "pkg/file.go", "/ws/pkg/file_quillmark_test.go"},
           {"/ws/", "", "a/b/file.go", "/ws/a/b/file_quillmark_test.go"},
           {"/ws/", "", "a//b/file.go", "/ws/a/b/file_quillmark_test.go"},
           {"", "", "main.go", "main_quillmark_test.go"},
           {"", "sub", "main.go", "sub/main_quillmark_test.go"},
           {"/ws/", "sub/", "main", "/ws/sub/main_quillmark_test.go"},
           {"/ws/", "", "v1.2/file", "/ws/v1.2/file_quillmark_test.go"},
       }) {
    model::Project project;
    project.Configuration = std::make_shared<model::ProjectConfiguration>();
    project.Configuration->PathOffset = c.offset;
    model::ProjectFile file;
    file.Path = c.source;
    EXPECT_EQ(testFilePath(c.dataPath, project, file, "_quillmark_test.go"), c.want) << c.source;
  }
}

TEST(GoAdapter, FixedAnswers) {
  Adapter adapter = TestAdapter();
  EXPECT_EQ(adapter.ID(), "golang");
  EXPECT_EQ(adapter.Name(), "Go");
  EXPECT_EQ(adapter.Language(), model::language::LanguageGolang);
  EXPECT_EQ(adapter.DefaultFileExtension(), ".go");
  EXPECT_TRUE(adapter.HasPackages());

  // The null test is deliberate: the operation has to answer without touching its arguments.
  auto partial = adapter.CompletePartialTest("", "", "", nullptr);
  EXPECT_EQ(partial.test, nullptr);
  EXPECT_TRUE(errors::ContainsError(partial.err, errors::ErrNotImplemented));

  model::ast::Scope scope = ast::NewScope();
  RuntimeProblemNilDereference nilDereference;
  auto handled = adapter.HandleRuntimeProblemSymbolically(scope, nilDereference);
  // Value and error are both null, which stands for "no symbolic result" and must not be read as a
  // failure.
  EXPECT_EQ(handled.value, nullptr);
  EXPECT_EQ(handled.err, nullptr);

  // In the second row only the last of two adjacent slashes turns into a dot, which leaves the
  // first one in front of it.
  for (const auto& [name, want] : std::vector<std::pair<std::string, std::string>>{
           {"example/p/Add", "example/p.Add"}, {"example/p/Stack//Push", "example/p/Stack/.Push"}, {"Add", "Add"}}) {
    EXPECT_EQ(adapter.ReadableSymbolName(name), want);
  }

  // The first problem has text and no error, the second an error and no text, so both branches of
  // the choice are taken.
  model::errors::Problem withText(nullptr, "message", errors::ProblemSeverityError);
  EXPECT_EQ(adapter.ReadableProblemMessage(withText), "message");
  model::errors::Problem withError(errors::ErrUnitTestFailed, "", errors::ProblemSeverityError);
  EXPECT_EQ(adapter.ReadableProblemMessage(withError), withError.Message());

  StandardLibraryResult stdlib = adapter.StandardLibrary("ignored", "ignored");
  // The built-in aliases belong to no package, so they are filed under the empty package name, the
  // only key.
  ASSERT_EQ(stdlib.symbols.size(), 1u);
  ASSERT_TRUE(stdlib.symbols.contains(""));
  std::vector<std::string> names;
  stdlib.symbols.at("")->IterateDeclarations([&](const model::ast::DeclarationPtr& d) {
    names.push_back(d->DeclarationName());
  });
  // The order is part of the expectation: it follows from the sorted table the aliases are read
  // from.
  EXPECT_EQ(names, (std::vector<std::string>{"int", "uint"}));

  // The expected text has a blank line after the clause and single spaces, so this needs a
  // front-end program that really runs.
  auto formatted = adapter.Format("package p\nfunc  F( ) {}\n");
  ASSERT_EQ(formatted.err, nullptr);
  EXPECT_EQ(formatted.value, "package p\n\nfunc F() {}\n");

  // A second adapter with the ID is refused.
  AdapterRegistry registry;
  // A registry local to the test takes the first two calls, so the refusal can be checked without
  // changing the process-wide one.
  registry.RegisterAdapter(DefaultAdapter());
  EXPECT_ANY_THROW(registry.RegisterAdapter(DefaultAdapter()));
  EXPECT_EQ(registry.Adapters().front()->ID(), "golang");

  // The start-up registration puts the process's adapter into the
  // process-wide registry.
  RegisterDefaultAdapter();
  // Comparing the pointers shows that the registry holds the very object DefaultAdapter returns
  // and not another adapter with the same ID.
  EXPECT_EQ(AdapterWithLanguage(model::language::LanguageGolang), DefaultAdapter());
  // The registration outlasts this test. Any other test in the same process that calls
  // RegisterDefaultAdapter would throw, whichever of them runs second.
  EXPECT_ANY_THROW(RegisterDefaultAdapter());
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Test files of translated functions: placement, package clause from the
// source's own clause, sorting, skipping, positions.
TEST(GoAdapter, GenerateUnitTest) {
  Adapter adapter = TestAdapter();
  CalcWorkspace ws(adapter);
  // The folder is called go-named while the source's clause says "other". The two differ so that
  // the checks below can tell a clause that was read from a name derived from the path.
  auto twice = ws.Symbol("example/go-named/Twice");
  auto half = ws.Symbol("example/go-named/Half");
  ASSERT_TRUE(twice && half);

  // Policy 0 ignores an existing generated file.
  std::ofstream(ws.dataPath + "src/example/go-named/named_quillmark_test.go") << "this is not Go";
  // This test is valid apart from the internal problem added next, so its absence from the output
  // can only come from the skipping.
  auto skipped = CalcWorkspace::Test(half, 3, {Int("4")}, {Int("2")});
  skipped->Test->Result->Problems.push_back(
      model::NewAnalyzeProblem(errors::ErrMalformedData, errors::ProblemSeverityInternal, std::nullopt));
  // Twice with number 2 is passed before Half with number 1, so the input order is the reverse of
  // the expected one and the sort has something to do.
  AnalyzeTests tests{CalcWorkspace::Test(twice, 2, {Int("3")}, {Int("6")}), skipped,
                     CalcWorkspace::Test(half, 1, {Int("8")}, {Int("4")})};
  auto file = adapter.GenerateUnitTest(ws.cache.path(), ws.dataPath, tests);
  // The streamed message is evaluated only when the assertion fails, and then err is not null, so
  // the dereference cannot hit a null pointer.
  ASSERT_EQ(file.err, nullptr) << file.err->Message();
  EXPECT_EQ(file.value.Path, ws.dataPath + "src/example/go-named/named_quillmark_test.go");
  EXPECT_TRUE(file.value.Data.starts_with("package other\n")) << file.value.Data;
  EXPECT_FALSE(Contains(file.value.Data, "not Go"));
  EXPECT_TRUE(Contains(file.value.Data, "func TestQuillmarkHalf1(")) << file.value.Data;
  EXPECT_TRUE(Contains(file.value.Data, "func TestQuillmarkTwice2(")) << file.value.Data;
  EXPECT_FALSE(Contains(file.value.Data, "TestQuillmarkHalf3")) << "a test with an internal problem";
  // Written in record order: Half before Twice.
  EXPECT_LT(file.value.Data.find("TestQuillmarkHalf1"), file.value.Data.find("TestQuillmarkTwice2"));
  // Three tests went in and two positions come out: the skipped test has no entry, not even a null
  // one.
  ASSERT_EQ(file.value.Tests.size(), 2u);
  ASSERT_NE(file.value.Tests[0], nullptr);
  // The position's file has lost the data path, while the Path checked above still carries it.
  EXPECT_EQ(file.value.Tests[0]->Position.File, "src/example/go-named/named_quillmark_test.go");
  EXPECT_GT(file.value.Tests[1]->Position.Line, file.value.Tests[0]->Position.Line);
  // Columns count from 1, and a test function starts at the left margin.
  EXPECT_EQ(file.value.Tests[0]->Position.Column, 1);

  // The driver's road: no data path, a relative path; the clause is still
  // the source's own.
  auto relative = adapter.GenerateUnitTest(ws.cache.path(), "", {CalcWorkspace::Test(twice, 1, {Int("3")}, {Int("6")})});
  // With the data path empty, the source is found through the project's URL, which the workspace
  // fixture has set.
  ASSERT_EQ(relative.err, nullptr) << relative.err->Message();
  EXPECT_EQ(relative.value.Path, "src/example/go-named/named_quillmark_test.go");
  EXPECT_TRUE(relative.value.Data.starts_with("package other\n"));

  // Without any source text to read, the clause is the package path's last
  // element after its "-".
  ws.project->Configuration->URL = "";
  // The emptied URL stays in the shared project for the rest of this test. The cases after this
  // one therefore pass ws.dataPath again, from which the clause is read directly.
  auto fallback = adapter.GenerateUnitTest(ws.cache.path(), "", {CalcWorkspace::Test(twice, 1, {Int("3")}, {Int("6")})});
  ASSERT_EQ(fallback.err, nullptr) << fallback.err->Message();
  EXPECT_TRUE(fallback.value.Data.starts_with("package named\n")) << fallback.value.Data;

  // Only skipped tests: the clause alone.
  auto onlySkipped = adapter.GenerateUnitTest(ws.cache.path(), ws.dataPath, {skipped});
  ASSERT_EQ(onlySkipped.err, nullptr);
  // The whole text is compared, so nothing may be added for a file without tests, such as an
  // import block.
  EXPECT_EQ(onlySkipped.value.Data, "package other\n");

  // An empty list succeeds with a default record, seen here by its empty path.
  EXPECT_EQ(adapter.GenerateUnitTest(ws.cache.path(), ws.dataPath, {}).value.Path, "");

  auto max = ws.Symbol("example/calc/Max");
  // Twice and Max come from different source files, and one call writes one test file.
  auto mixed = adapter.GenerateUnitTest(ws.cache.path(), ws.dataPath,
                                        {CalcWorkspace::Test(twice, 1, {Int("3")}, {Int("6")}),
                                         CalcWorkspace::Test(max, 2, {Int("3"), Int("1")}, {Int("3")})});
  // The error arrives wrapped with the names of the tests, so it is searched for inside the chain
  // and not compared directly.
  EXPECT_TRUE(errors::ContainsError(mixed.err, errors::ErrCanOnlyGenerateUnitTestsForOneFile));
}

// Policy 1 extends the regular test file, begins a missing one, and names a
// broken one in its error.
TEST(GoAdapter, AppendPolicy) {
  Adapter adapter = TestAdapter();
  CalcWorkspace ws(adapter);
  // Has to be set before the first call of generate, since the policy is read from the project on
  // each run.
  ws.project->Configuration->TestGeneration.TestFilePolicy = model::TestFilePolicyAppend;
  auto twice = ws.Symbol("example/go-named/Twice");
  ASSERT_TRUE(twice);
  const std::string regular = ws.dataPath + "src/example/go-named/named_test.go";
  // The same request is repeated after each change to the file on disk, so differences between the
  // results come from that file alone.
  auto generate = [&] {
    return adapter.GenerateUnitTest(ws.cache.path(), ws.dataPath, {CalcWorkspace::Test(twice, 1, {Int("3")}, {Int("6")})});
  };

  // No named_test.go is there yet, so the append policy has to begin the file with the source's
  // clause.
  auto fresh = generate();
  ASSERT_EQ(fresh.err, nullptr) << fresh.err->Message();
  EXPECT_EQ(fresh.value.Path, regular);
  EXPECT_TRUE(fresh.value.Data.starts_with("package other\n"));

  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the adapter looks for it.
  std::ofstream(regular) << "package other\n\n// Kept as it is.\nfunc helper() int { return 1 }\n";
  auto extended = generate();
  ASSERT_EQ(extended.err, nullptr) << extended.err->Message();
  // The comment and the one-line function must come through unchanged next to the added test.
  EXPECT_TRUE(Contains(extended.value.Data, "// Kept as it is.\nfunc helper() int { return 1 }"));
  EXPECT_TRUE(Contains(extended.value.Data, "func TestQuillmarkTwice1("));

  // Opening the stream again truncates the file, so this broken text replaces the earlier content.
  std::ofstream(regular) << "package other\nfunc {\n";
  auto broken = generate();
  ASSERT_NE(broken.err, nullptr);
  // The path in the message shows which file has to be repaired.
  EXPECT_TRUE(Contains(broken.err->Message(), regular)) << broken.err->Message();

  fs::remove(regular);
  // A folder now bears the test file's name. It must count as no file, so that generation starts
  // from the clause instead of failing on a read.
  fs::create_directory(regular);
  auto directory = generate();
  ASSERT_EQ(directory.err, nullptr);
  EXPECT_TRUE(directory.value.Data.starts_with("package other\n"));
}

TEST(GoAdapter, Skeletons) {
  Adapter adapter = TestAdapter();
  CalcWorkspace ws(adapter);
  auto file = ws.files.at("src/example/calc/calc.go");
  AnalyzeSymbols symbols = file->Symbols;
  ASSERT_GE(symbols.size(), 3u);
  // Reversed so that the input is not already in record order and the sorting matters.
  std::reverse(symbols.begin(), symbols.end());
  auto skeletons = adapter.GenerateUnitTestSkeletons(ws.cache.path(), ws.dataPath, symbols);
  ASSERT_EQ(skeletons.err, nullptr) << skeletons.err->Message();
  EXPECT_TRUE(skeletons.value.Data.starts_with("package calc\n"));
  // Skeletons carry the plain "Test" prefix and no number, unlike the
  // "TestQuillmark<Name><number>" functions written for recorded tests.
  for (const char* name : {"func TestAt(", "func TestMax(", "func TestSpin("}) {
    EXPECT_TRUE(Contains(skeletons.value.Data, name)) << name << "\n" << skeletons.value.Data;
  }
  // Only the positions of the last function in sorted order.
  ASSERT_EQ(skeletons.value.Tests.size(), 1u);
  ASSERT_NE(skeletons.value.Tests[0], nullptr);
  EXPECT_EQ(skeletons.value.Tests[0]->Position.File, "src/example/calc/calc_quillmark_test.go");

  AnalyzeSymbols twoFiles{ws.Symbol("example/calc/Max"), ws.Symbol("example/go-named/Twice")};
  auto refused = adapter.GenerateUnitTestSkeletons(ws.cache.path(), ws.dataPath, twoFiles);
  // Compared directly, because the skeleton path returns this error without wrapping it.
  EXPECT_EQ(refused.err, errors::ErrCanOnlyGenerateUnitTestsForOneFile);
}

}  // namespace
}  // namespace quillmark::language::golang
