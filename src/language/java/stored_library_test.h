// Java fixtures translated against the stored standard library cache, as
// the engine tests of this folder explore them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "language/java/adapter.h"
#include "language/java/ast/frontend.h"
#include "language/java/symbol/engine_run_test.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/loading_fixture_test.h"
#include "language/temp_dir_test.h"

namespace quillmark::language::java::testing {

// Copies the cache of cacheDir into cache and the fixture into dir, and
// translates dir; every problem of the translation fails the test.
inline SymbolsAndPackagesResult TranslateWithStoredLibrary(const std::string& cacheDir, const std::string& jarDir,
                                                           const std::string& fixture, const std::string& cache,
                                                           const std::string& dir) {
  ::setenv("QUILLMARK_JAVA_JAR_PATH", jarDir.c_str(), 0);
  EXPECT_EQ(ast::InitJARFilePaths(), nullptr);
  std::filesystem::copy(cacheDir + "/dependency-java-stdlib.gob", cache);
  std::filesystem::copy(fixture, dir, std::filesystem::copy_options::recursive);
  auto project = symbol::testing::NewLoadingProject();
  project->Project->Configuration->TestGeneration.TimeoutInSeconds = 600;
  auto symbols = symbol::Symbols(cache, dir, project, true);
  EXPECT_EQ(symbols.err, nullptr) << base::ErrorText(symbols.err);
  for (const auto& p : symbols.problems) ADD_FAILURE() << base::ErrorText(p).substr(0, 600);
  return symbols;
}

using ValueText = std::function<std::string(const model::ast::ExpressionPtr&)>;
using TestOutcome = std::function<std::string(const symbolicexecution::ProjectTestPtr&)>;

// Explores each method of the table (name, the fewest tests it must give)
// with the engine, and runs every found test's call, its arguments written
// by text, with java in a copy of fixture: what java prints must be the
// test's outcome. The exploration reports no problem but those that
// expectedProblem accepts.
using ProblemFilter = std::function<bool(const base::ErrorPtr&)>;

inline void ExpectJavaAgrees(const SymbolsAndPackagesResult& symbols, const std::string& cache,
                             const std::string& fixture, const std::vector<std::pair<std::string, size_t>>& methods,
                             const ValueText& text, const TestOutcome& outcome,
                             const ProblemFilter& expectedProblem = nullptr) {
  for (const auto& [name, minimum] : methods) {
    SCOPED_TRACE(name);
    auto r = symbol::testing::ExploreMethod(symbols, cache, name);
    ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    for (const auto& p : r.problems) {
      if (expectedProblem == nullptr || !expectedProblem(p)) ADD_FAILURE() << base::ErrorText(p).substr(0, 600);
    }
    EXPECT_GE(r.tests.size(), minimum);
    std::vector<std::string> arguments;
    for (const auto& test : r.tests) {
      std::string written;
      for (size_t i = 0; i < test->Data.Arguments.size(); ++i) {
        written += (i > 0 ? ", " : "") + text(test->Data.Arguments[i]);
      }
      arguments.push_back(written);
    }
    std::vector<std::string> java = symbol::testing::RunEngineCalls(fixture, name, arguments);
    ASSERT_EQ(java.size(), r.tests.size()) << ::testing::PrintToString(java);
    for (size_t i = 0; i < r.tests.size(); ++i) {
      // An empty outcome expects nothing of the value.
      const std::string expected = outcome(r.tests[i]);
      if (!expected.empty()) {
        EXPECT_EQ(expected, java[i]) << "test " << i << " with (" << arguments[i] << ")";
      }
    }
  }
}

// A fixture folder translated against the stored cache of the build
// (QUILLMARK_JAVA_STDLIB_CACHE_DIR, with the parser of QUILLMARK_JAVA_JAR_DIR).
class StoredLibraryTest : public ::testing::Test {
 protected:
  explicit StoredLibraryTest(std::string fixture) : fixture_(std::move(fixture)) {}

  // The real adapter: runtime failures become the exceptions Java throws,
  // which the methods' own handlers can catch.
  static void SetUpTestSuite() {
    static const bool registered = (RegisterDefaultAdapter(), true);
    (void)registered;
  }

  void SetUp() override {
    symbols_ = TranslateWithStoredLibrary(QUILLMARK_JAVA_STDLIB_CACHE_DIR, QUILLMARK_JAVA_JAR_DIR, fixture_,
                                          cache_.path(), dir_.path());
    ASSERT_EQ(symbols_.err, nullptr);
  }

  void ExpectJavaAgrees(const std::vector<std::pair<std::string, size_t>>& methods, const ValueText& text,
                        const TestOutcome& outcome, const ProblemFilter& expectedProblem = nullptr) {
    testing::ExpectJavaAgrees(symbols_, cache_.path(), fixture_, methods, text, outcome, expectedProblem);
  }

  std::string fixture_;
  language::testing::TempDir cache_;
  language::testing::TempDir dir_;
  SymbolsAndPackagesResult symbols_;
};

}  // namespace quillmark::language::java::testing
