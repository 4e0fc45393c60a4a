#include "language/java/testrun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "language/fake_adapter_test.h"
#include "language/temp_dir_test.h"
#include "model/ast/location/coverage.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/project.h"
#include "model/projecttest.h"
#include "model/symbol.h"

namespace quillmark::language::java {
namespace {

namespace errs = quillmark::model::errors;
namespace loc = quillmark::model::ast::location;
using language::testing::TempDir;

std::string testClass(const std::string& body) {
  return "package com.example;\n\nimport static org.junit.Assert.assertEquals;\n\nimport org.junit.Test;\n\n"
         "public class CalcQuillmarkTest {\n  @Test\n  public void test() {\n" +
         body + "\n  }\n}\n";
}

loc::Range lines(int64_t from, int64_t to) { return {{from, 3}, {to, 4}}; }

std::shared_ptr<loc::Statement> statement(loc::Range r, std::vector<std::shared_ptr<loc::Statement>> children = {}) {
  auto s = std::make_shared<loc::Statement>();
  s->Location = r;
  if (!children.empty()) s->Statements = std::move(children);
  return s;
}

struct Fixture {
  std::shared_ptr<model::Project> project = std::make_shared<model::Project>();
  std::shared_ptr<model::Symbol> abs = std::make_shared<model::Symbol>();
  // The test class of each test is the text given for its ID.
  std::map<uint64_t, std::string> classes;
  language::testing::FakeAdapter adapter{"java-classes", model::language::LanguageJava};

  explicit Fixture(const std::string& offset = "") {
    // The coverage runner is found in our archive folder: the build's.
    ::setenv("QUILLMARK_JAVA_JAR_PATH", QUILLMARK_COVERAGE_JAR_DIR, 1);
    adapter.generate = [this](const std::string& dataPath,
                              const AnalyzeTests& ts) -> base::Result<model::UnitTestFile> {
      const std::string& offset = ts.front()->Project->Configuration->PathOffset;
      return model::UnitTestFile{
          dataPath + offset + "com/example/CalcQuillmarkTest.java", classes.at(ts.front()->Test->ID), {}, {}};
    };
    project->Configuration = std::make_shared<model::ProjectConfiguration>();
    project->Configuration->PathOffset = offset;
    project->Configuration->Code.DoNotLoadStandardLibrary = true;
    auto file = std::make_shared<model::ProjectFile>();
    file->Path = "com/example/Calc.java";
    file->Package = "com/example";
    abs->File = file;
    abs->Function = model::ast::testing::Func("com/example/Calc//abs");
    // abs: the if (lines 5-7) and the last return (line 8).
    abs->CoverageStructure = std::make_shared<loc::Function>();
    abs->CoverageStructure->Location = lines(4, 9);
    abs->CoverageStructure->Block = statement(
        lines(4, 9),
        {statement(lines(5, 7), {statement(lines(5, 5)), statement(lines(6, 6))}), statement(lines(8, 8))});
  }

  // A test whose class is body and whose expected problem, if any, has the
  // message.
  std::shared_ptr<model::AnalyzeTest> Test(uint64_t id, const std::string& body, const std::string& expected = "",
                                           std::optional<loc::Location> at = std::nullopt) {
    classes[id] = testClass(body);
    auto t = std::make_shared<model::ProjectTest>();
    t->ID = id;
    t->Symbol = abs;
    t->Result = std::make_shared<model::ProjectTestResult>();
    if (!expected.empty()) {
      auto p = std::make_shared<model::AnalyzeProblem>();
      p->Text = expected;
      p->Severity = errs::ProblemSeverityCritical;
      p->Location = at;
      t->Result->Problems.push_back(p);
    }
    auto a = std::make_shared<model::AnalyzeTest>();
    a->Project = project;
    a->File = abs->File;
    a->Symbol = abs;
    a->Test = t;
    return a;
  }
};

std::string texts(const std::vector<base::ErrorPtr>& errors) {
  std::string out;
  for (const auto& e : errors) out += base::ErrorText(e) + "\n";
  return out;
}

// Each test of one call in its own copy: a pass with its ranges, a failure
// that is the expected exception, one that is not, an expected problem that
// did not come, an overflow that Java does not raise, a compilation failure.
TEST(JavaTestRun, OutcomesOfOneBatch) {
  TempDir build;
  Fixture f;
  auto backend = NewJaCoCoBackend();
  AnalyzeTests ts = {
      f.Test(1, "    assertEquals(3, Calc.abs(-3));"),
      f.Test(2, "    Calc.div(1, 0);", std::string(errs::RuntimeExceptionDivideByZero), loc::Location{12, 14}),
      f.Test(3, "    Calc.div(1, 0);", std::string(errs::RuntimeExceptionNilDereference)),
      f.Test(4, "    assertEquals(1, Calc.div(1, 1));", std::string(errs::RuntimeExceptionDivideByZero)),
      f.Test(5, "    assertEquals(1, Calc.abs(1));", std::string(errs::RuntimeExceptionOverflowAddition)),
      f.Test(6, "    undefined();\n    alsoUndefined();"),
  };
  auto r = ExecuteUnitTest(f.adapter, *backend, "", QUILLMARK_JAVA_RUN_TESTDATA "/plain", build.path(), ts);
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  ASSERT_EQ(r.testResults.size(), 4u) << texts(r.problems);

  // 1: passed; only the negative branch of abs ran.
  EXPECT_EQ(r.testResults[0]->Test->ID, 1u);
  EXPECT_TRUE(r.testResults[0]->TestResult->Problems.empty());
  ASSERT_TRUE(r.testResults[0]->TestResult->CodeCoverage.has_value());
  const auto& covered = *r.testResults[0]->TestResult->CodeCoverage;
  ASSERT_EQ(covered.size(), 1u);
  EXPECT_EQ(covered[0].Compare(lines(5, 7)), 0);

  // 2: the expected division by zero, now with the runner's file.
  const auto& matched = r.testResults[1]->TestResult->Problems;
  ASSERT_EQ(matched.size(), 1u);
  EXPECT_EQ(matched[0]->Text, std::string(errs::RuntimeExceptionDivideByZero));
  EXPECT_EQ(matched[0]->File, "Calc.java");

  // 3: another exception than the one expected stays a failed test.
  const auto& failed = r.testResults[2]->TestResult->Problems;
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_TRUE(errs::ContainsError(failed[0], errs::ErrUnitTestFailed)) << base::ErrorText(failed[0]);
  EXPECT_NE(base::ErrorText(failed[0]).find("java.lang.ArithmeticException: / by zero"), std::string::npos);

  // 5: an overflow is no Java exception: the pass stands.
  EXPECT_EQ(r.testResults[3]->Test->ID, 5u);
  EXPECT_TRUE(r.testResults[3]->TestResult->Problems.empty());

  // 4: no result, "expected problem but got none"; 6: one problem per
  // compiler message.
  std::string problems = texts(r.problems);
  EXPECT_NE(problems.find(errs::ErrExpectedProblemButGotNone->Message()), std::string::npos) << problems;
  size_t compiler = 0;
  for (const auto& p : r.problems) compiler += errs::ContainsError(p, errs::ErrInternalUnitTestCompilationFailure);
  EXPECT_EQ(compiler, 2u) << problems;

  // The build directory is gone.
  EXPECT_TRUE(std::filesystem::is_empty(build.path()));
}

TEST(JavaTestRun, OffsetTimeOutAndMissingProject) {
  TempDir build;
  Fixture f("sub/");
  AnalyzeTests ts = {f.Test(1, "    assertEquals(3, Calc.abs(3));"), f.Test(2, "    while (Calc.abs(1) > 0) {\n    }")};
  // The test that ends runs with a limit no loaded machine reaches (a JVM
  // with the coverage agent can take seconds to start there); the endless
  // loop runs into a short one whatever the load.
  auto patient = NewJaCoCoBackend(std::chrono::seconds(300));
  auto r = ExecuteUnitTest(f.adapter, *patient, "", QUILLMARK_JAVA_RUN_TESTDATA "/offset", build.path(), {ts[0]});
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  ASSERT_EQ(r.testResults.size(), 1u) << texts(r.problems);
  ASSERT_TRUE(r.testResults[0]->TestResult->CodeCoverage.has_value());
  EXPECT_TRUE(r.problems.empty()) << texts(r.problems);

  auto backend = NewJaCoCoBackend(std::chrono::seconds(3));
  auto endless = ExecuteUnitTest(f.adapter, *backend, "", QUILLMARK_JAVA_RUN_TESTDATA "/offset", build.path(), {ts[1]});
  ASSERT_EQ(endless.err, nullptr) << base::ErrorText(endless.err);
  EXPECT_TRUE(endless.testResults.empty());
  ASSERT_EQ(endless.problems.size(), 1u);
  EXPECT_TRUE(errs::ContainsError(endless.problems[0], errs::ErrUnitTestTimedOut)) << texts(endless.problems);

  auto missing = ExecuteUnitTest(f.adapter, *backend, "", build.path() + "/none", build.path(), ts);
  EXPECT_TRUE(errs::ContainsError(missing.err, errs::ErrRepositoryCannotBeFound)) << base::ErrorText(missing.err);
  EXPECT_TRUE(missing.testResults.empty());
  EXPECT_TRUE(std::filesystem::is_empty(build.path()));
}

}  // namespace
}  // namespace quillmark::language::java
