// Functions that create objects and run initializers, translated from a
// Java fixture and explored by the engine with z3. The expected values are
// what Java computes for the generated arguments. (Anonymous classes and
// lambdas are reached only through calls of their interface's abstract
// method, which the engine does not explore.)
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "language/cache.h"
#include "language/fake_adapter_test.h"
#include "language/java/symbol/engine_run_test.h"
#include "language/java/symbol/members_fixture_test.h"
#include "model/ast/scope.h"
#include "model/symbol.h"
#include "symbolicexecution/analyze.h"

namespace quillmark::language::java::symbol {
namespace {

// Translates a Java fixture project, has the engine explore one function of it, and compares what
// the runs returned with a C++ formula applied to the same argument. Explore yields the analysis,
// and ExpectResults takes it together with the formula and a minimum number of comparisons. Setup
// errors travel in the result's err, so ExpectResults looks there before it reads the tests. The
// base class's SetUp must have saved the standard library in the cache before Explore runs.
class MembersEngineTest : public testing::MembersFixture {
 protected:
  static void SetUpTestSuite() { testing::RegisterStandInJavaAdapter(); }

  // Explores the function of the engine fixture whose name ends in name.
  symbolicexecution::AnalyzeResultValue Explore(const std::string& name) {
    symbolicexecution::AnalyzeResultValue out;
    // A non-empty file map means an earlier call in the same test already translated the project.
    // Copying again would throw, since the copy has no overwrite option and the files are in dir_.
    if (symbols_.files.empty()) {
      std::filesystem::copy(std::string(QUILLMARK_SYMBOL_TESTDATA) + "/engine", dir_.path(),
                            std::filesystem::copy_options::recursive);
      auto project = testing::NewLoadingProject();
      project->Project->Configuration->TestGeneration.TimeoutInSeconds = 600;
      symbols_ = Symbols(cache_.path(), dir_.path(), project, true);
      if (symbols_.err != nullptr) {
        out.err = symbols_.err;
        return out;
      }
      // gtest evaluates the streamed message only when the check fails, so problems[0] is read
      // only if there is one.
      EXPECT_TRUE(symbols_.problems.empty()) << base::ErrorText(symbols_.problems[0]);
    }
    std::shared_ptr<model::AnalyzeSymbol> symbol;
    for (const auto& [path, file] : symbols_.files) {
      for (const auto& s : file->Symbols) {
        const std::string n = s->Symbol->Name();
        // The strict size check keeps the offset from wrapping below zero and demands some prefix,
        // such as a package path, before name. If several functions end in name, the last one
        // visited wins.
        if (n.size() > name.size() && n.compare(n.size() - name.size(), name.size(), name) == 0) symbol = s;
      }
    }
    if (symbol == nullptr) {
      out.err = base::NewError("no function " + name);
      return out;
    }
    auto scope = mast::NewScope();
    scope.Push();
    const auto* configuration = symbol->Project != nullptr ? symbol->Project->Configuration.get() : nullptr;
    if (auto loaded = language::LoadDependencies(configuration, cache_.path(), scope, *symbol->Symbol); loaded.err) {
      out.err = loaded.err;
      return out;
    }
    return symbolicexecution::AnalyzeResult(std::move(scope), symbol);
  }

  // Checks every test that ended normally against want(argument).
  static void ExpectResults(const symbolicexecution::AnalyzeResultValue& r, const std::function<int64_t(int64_t)>& want,
                            size_t atLeast) {
    ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    // Counts real comparisons, because skipped tests alone would otherwise let the check pass
    // without comparing anything.
    size_t checked = 0;
    for (const auto& t : r.tests) {
      if (t->Result == nullptr || !t->Result->Problems.empty()) continue;
      ASSERT_FALSE(t->Data.Arguments.empty());
      ASSERT_EQ(t->Result->Data.ReturnArguments.size(), 1U);
      // Only the last argument is handed to want; any before it are ignored.
      auto argument = std::dynamic_pointer_cast<mast::Literal>(t->Data.Arguments[t->Data.Arguments.size() - 1]);
      auto result = std::dynamic_pointer_cast<mast::Literal>(t->Result->Data.ReturnArguments[0]);
      ASSERT_NE(argument, nullptr);
      ASSERT_NE(result, nullptr) << t->Result->Data.ReturnArguments[0]->String();
      const int64_t a = std::stoll(argument->Value);
      EXPECT_EQ(std::stoll(result->Value), want(a)) << "argument " << a;
      ++checked;
    }
    EXPECT_GE(checked, atLeast);
    if (checked < atLeast) {
      for (const auto& p : r.problems) ADD_FAILURE() << base::ErrorText(p).substr(0, 3000);
      for (const auto& t : r.tests) {
        if (t->Result == nullptr) continue;
        for (const auto& p : t->Result->Problems) ADD_FAILURE() << base::ErrorText(p).substr(0, 3000);
      }
    }
  }

  SymbolsAndPackagesResult symbols_;
};

TEST_F(MembersEngineTest, ConstructorsAndInitializersRun) {
  // want has two branches: 5 gives 5, while 6 gives 8.
  ExpectResults(
      Explore("Objects//boxed!82a13d2b9378b45b5451d30242dc1218"), [](int64_t a) { return a > 5 ? 8 : a; }, 2);
}

TEST_F(MembersEngineTest, AnInnerClassReadsItsEnclosingInstance) {
  // The sum is formed in 64 bits and then narrowed to wrap like a Java int: 2147483647 gives
  // -2147483549.
  ExpectResults(
      Explore("Objects//inner!82a13d2b9378b45b5451d30242dc1218"),
      [](int64_t d) { return static_cast<int64_t>(static_cast<int32_t>(100 + d)); }, 1);
}

}  // namespace
}  // namespace quillmark::language::java::symbol
