// Golden texts of the run summary.
#include "cmd/quillmark-local/cmd/summary.h"

#include <gtest/gtest.h>

#include "model/errors/errors.h"

namespace quillmark::cmd::quillmark_local::cmd {
namespace {

// Only the path is set, as it is all the summary reads from a file.
std::shared_ptr<model::ProjectFile> file(const std::string& path) {
  auto f = std::make_shared<model::ProjectFile>();
  f->Path = path;
  return f;
}

// Without an origin the problem adds no path to the source file count.
model::AnalyzeProblemPtr problem(const std::string& text, std::shared_ptr<model::ProjectFile> origin = nullptr) {
  auto p = std::make_shared<model::AnalyzeProblem>();
  p->Text = text;
  p->Origin.File = std::move(origin);
  return p;
}

// Files are named f0.go, f1.go and so on, so a test can name one of them again. The tests made
// here have no result and therefore reveal nothing. Problems is left unset.
model::Result run(int files, int tests) {
  model::Result r;
  r.Files.emplace();
  r.Tests.emplace();
  for (int i = 0; i < files; ++i) r.Files->push_back(file("f" + std::to_string(i) + ".go"));
  for (int i = 0; i < tests; ++i) r.Tests->push_back(std::make_shared<model::ProjectTest>());
  return r;
}

// A test that reveals problems: its result holds them, and so does the run.
std::shared_ptr<model::ProjectTest> revealing(model::Result& r, std::vector<model::AnalyzeProblemPtr> found) {
  auto test = std::make_shared<model::ProjectTest>();
  test->Result = std::make_shared<model::ProjectTestResult>();
  // Both lists point to the same problem objects, so a text filled in through the run's list shows
  // up in the test's result as well.
  test->Result->Problems = found;
  if (!r.Problems.has_value()) r.Problems.emplace();
  // The run's list gives the number of user problems and the tests' results give the number
  // revealed. A problem must be in both, or the count of problems that no test shows would come
  // out wrong.
  r.Problems->insert(r.Problems->end(), found.begin(), found.end());
  r.Tests->push_back(test);
  return test;
}

TEST(SummaryTest, FilesTestsAndUserProblems) {
  model::Result r = run(3, 10);
  EXPECT_EQ(SummaryFromResult(r).value,
            "Analyzed 3 out of 3 source files\nGenerated 10 tests, of which 0 reveal potential problems");

  // other.go is not among the three analysed files, so the total rises to four while the analysed
  // count stays at three. The added test makes eleven.
  revealing(r, {problem("nil dereference", file("other.go"))});
  EXPECT_EQ(SummaryFromResult(r).value,
            "Analyzed 3 out of 4 source files\nGenerated 11 tests, of which 1 reveals potential problems");

  // Two problems of one test count one test.
  revealing(r, {problem("index out of range", file("f0.go")), problem("nil dereference", file("f0.go"))});
  // f0.go is already known as an analysed file, so the total stays at four.
  EXPECT_EQ(SummaryFromResult(r).value,
            "Analyzed 3 out of 4 source files\nGenerated 12 tests, of which 2 reveal potential problems");

  // Files, Tests and Problems are all absent here, which must read as zeros and not fail.
  model::Result empty;
  EXPECT_EQ(SummaryFromResult(empty).value,
            "Analyzed 0 out of 0 source files\nGenerated 0 tests, of which 0 reveal potential problems");
}

// A problem no test shows (a file that does not compile) is no test: it is
// counted on its own line, and its file among the source files.
TEST(SummaryTest, ProblemsWithoutTestAreNotCountedAsTests) {
  model::Result r;
  auto broken = problem("no package statement found");
  // The problem has no origin file, only a name, and that alone must bring empty.go into the
  // total.
  broken->File = "empty.go";
  r.Problems = {{broken}};
  EXPECT_EQ(SummaryFromResult(r).value,
            "Analyzed 0 out of 1 source files\nGenerated 0 tests, of which 0 reveal potential problems\n"
            "Found 1 problem that no test shows (listed above)");

  // Assigning a new run drops the problem from above. One plain test and one revealing test make
  // two, and three user problems less the one revealed leave two.
  r = run(1, 1);
  revealing(r, {problem("nil dereference")});
  // Problems can be used directly here because revealing() has already created the list.
  r.Problems->push_back(problem("does not compile"));
  r.Problems->push_back(problem("does not compile either"));
  EXPECT_EQ(SummaryFromResult(r).value,
            "Analyzed 1 out of 1 source files\nGenerated 2 tests, of which 1 reveals potential problems\n"
            "Found 2 problems that no test shows (listed above)");
}

TEST(SummaryTest, InternalProblemsGroupedByKind) {
  model::Result r = run(1, 2);
  r.Problems = {{
      problem("Internal error: unknown type:\nFoo"),
      problem("Internal error: unknown type"),
      problem("Internal error: something else"),
      // Counts for the first kind in name order only.
      problem("Internal error: unknown type and Internal error: unknown function"),
      problem("x: Internal error: unsupported type"),
  }};
  // A problem without message takes its error's text, and keeps it.
  auto wrapped = std::make_shared<model::AnalyzeProblem>();
  // Text stays empty, so the summary has to take it from the error. The message it yields begins
  // with "Internal error: ", which puts it under "unknown import".
  wrapped->Err = model::errors::NewInternalError(base::NewError("unknown import"));
  r.Problems->push_back(wrapped);

  base::Result<std::string> summary = SummaryFromResult(r);
  ASSERT_EQ(summary.err, nullptr);
  // "unknown type" leads with two cases, and the kinds with one case each follow in name order.
  // "other issues" would sort before them by name but is added last. Kinds without a case do not
  // appear.
  EXPECT_EQ(summary.value,
            "Analyzed 1 out of 1 source files\n"
            "Generated 2 tests, of which 0 reveal potential problems\n"
            "The following issues prevent a full analysis:\n"
            "\n"
            "* 2 cases of \"unknown type\"\n"
            "\tDescription: Types could not be resolved. This could be because of missing dependencies\n"
            "  or a consequence of some other problem.\n"
            "\n"
            "* 1 case of \"unknown function\"\n"
            "\tDescription: Functions could not be resolved. This occurs if a called function is\n"
            "  removed due to some other problem e.g. an unknown type.\n"
            "\n"
            "* 1 case of \"unknown import\"\n"
            "\tDescription: Imports could not be resolved. This is likely due to missing dependencies.\n"
            "\n"
            "* 1 case of \"unsupported type\"\n"
            "\tDescription: Types required for analysis are not supported. This can include raw generics,\n"
            "  or reflection types like \u201cjava.lang.Class\u201d.\n"
            "\n"
            "* 1 case of \"other issues\"\n"
            "\tDescription: Uncategorized problems.\n");
  // Index 5 is the wrapped problem, pushed after the five in the list. Only the start of its text
  // is compared.
  EXPECT_EQ((*r.Problems)[5]->Text.rfind("Internal error: unknown import", 0), 0u);
}

}  // namespace
}  // namespace quillmark::cmd::quillmark_local::cmd
