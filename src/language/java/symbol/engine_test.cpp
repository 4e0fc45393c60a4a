// Translated Java methods explored by the engine with the real z3: every
// branch is reached, and each test's expected result is what the real java
// computes for its inputs (a small driver compiled beside the fixture).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "executil/executil.h"
#include "language/adapter.h"
#include "language/cache.h"
#include "language/fake_adapter_test.h"
#include "language/java/symbol/engine_run_test.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/loading_fixture_test.h"
#include "language/temp_dir_test.h"
#include "model/ast/builders.h"
#include "model/ast/kinds.h"
#include "model/ast/names.h"
#include "model/ast/scope.h"
#include "model/projecttest.h"
#include "model/symbol.h"
#include "symbolicexecution/analyze.h"
#include "symbolicexecution/node_coverage.h"

namespace quillmark::language::java::symbol {
namespace {

namespace fs = std::filesystem;
using language::testing::TempDir;

const std::string kFixture = std::string(QUILLMARK_SYMBOL_TESTDATA) + "/statements/engine";

// Anything but a literal becomes "?", which is no Java expression: it would end up in the driver
// source and make the javac step fail.
std::string LiteralText(const mast::ExpressionPtr& e) {
  auto l = std::dynamic_pointer_cast<mast::Literal>(e);
  return l == nullptr ? "?" : l->Value;
}

// The Java text of an int or boolean input.
std::string JavaArgument(const mast::ExpressionPtr& e) {
  // A negative value is put in parentheses, so -5 becomes (-5); other texts, such as 7 or true,
  // pass unchanged.
  std::string text = LiteralText(e);
  if (text.rfind("-", 0) == 0) return "(" + text + ")";
  return text;
}

// The engine's findings are turned into Java source: each test becomes a check call in a generated
// Driver class, which is compiled with the fixture and run, and its output is read back line by
// line. Failed ASSERTs leave the test at once, since later steps need their results; EXPECTs let
// the remaining methods be examined.
TEST(JavaEngineTest, TestsReachEveryBranchAndAgreeWithJava) {
  testing::RegisterStandInJavaAdapter();
  TempDir cache;
  TempDir dir;
  auto library = std::make_shared<mast::Dependency>();
  library->Packages = testing::JavaLangFixture();
  // The shadow constructor of java/lang/Object, which every constructor
  // calls: it returns the object.
  auto shadow = std::make_shared<mast::Function>();
  // The name has the form type//method!hash, the same form by which the loop below finds the
  // fixture's methods.
  shadow->Name = "java/lang/Object//@@constructor!" + mast::ManglingHash("");
  shadow->Modifier = mast::ModifierImplicit;
  shadow->Receiver = testing::Field("this", testing::PointerToClass("java/lang/Object"));
  shadow->Returns.push_back(testing::Field("", testing::PointerToClass("java/lang/Object")));
  shadow->Body = std::make_shared<mast::StatementBlock>();
  auto returning = std::make_shared<mast::StatementReturn>();
  // The identifier has to match the name given to the receiver above, as that is what makes the
  // body return the object itself.
  returning->Returns.push_back(mast::NewIdentifier("this"));
  shadow->Body->List.push_back(returning);
  library->Packages.AddDeclaration(shadow->Name, shadow);
  ASSERT_EQ(testing::PrepareLoading(QUILLMARK_JAVA_JAR_DIR, cache.path(), library), nullptr);
  // The driver and the compiled classes are written into this copy, so the fixture folder stays
  // unchanged.
  fs::copy(kFixture, dir.path(), fs::copy_options::recursive);
  SymbolsAndPackagesResult r = symbol::Symbols(cache.path(), dir.path(), testing::NewLoadingProject(), true);
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  for (const auto& p : r.problems) ADD_FAILURE() << base::ErrorText(p);

  // Every test becomes one line of the driver: the call and its expected
  // result as the engine found them.
  const std::vector<std::string> methods = {"overflow", "shifts",     "pick",    "loop",
                                            "calls",    "sequential", "element", "stored"};
  std::ostringstream driver;
  driver << "package p;\nclass Driver {\n  static void check(String call, int got, int want) {\n"
         << "    System.out.println(call + \" \" + (got == want ? \"ok\" : \"got \" + got + \" want \" + want));\n  }\n"
         << "  public static void main(String[] args) {\n";
  std::map<std::string, size_t> testsOf;
  size_t calls = 0;
  for (const auto& [path, file] : r.files) {
    for (const auto& s : file->Symbols) {
      const std::string name = s->Symbol->Name();
      std::string method;
      for (const auto& m : methods) {
        // The separators on both sides force a whole-name match: "loop" matches "//loop!" but not
        // "//loopTwice!".
        if (name.find("//" + m + "!") != std::string::npos) method = m;
      }
      if (method.empty()) continue;
      // Each method needs a scope of its own, because AnalyzeResult takes it over by move.
      auto scope = mast::NewScope();
      scope.Push();
      auto loaded = language::LoadDependencies(nullptr, cache.path(), scope, *s->Symbol);
      ASSERT_EQ(loaded.err, nullptr) << base::ErrorText(loaded.err);
      auto explored = symbolicexecution::AnalyzeResult(std::move(scope), s);
      ASSERT_EQ(explored.err, nullptr) << method << ": " << base::ErrorText(explored.err);
      for (const auto& p : explored.problems) ADD_FAILURE() << method << ": " << base::ErrorText(p);
      // Error kinds may stay pending where no input reaches them (an index
      // that is always in range); both ways of every branch are reached.
      EXPECT_EQ(explored.coveragePending & (symbolicexecution::NodeCoverageTrue | symbolicexecution::NodeCoverageFalse),
                0u)
          << method << " leaves a branch unreached";
      for (const auto& test : explored.tests) {
        std::string arguments;
        for (const auto& a : test->Data.Arguments) arguments += (arguments.empty() ? "" : ", ") + JavaArgument(a);
        ASSERT_NE(test->Result, nullptr) << method;
        // The driver line compares one value, so a test without a result or with several return
        // values cannot be expressed and stops here.
        ASSERT_EQ(test->Result->Data.ReturnArguments.size(), 1u) << method;
        // The call text is used twice, as the quoted label and as code. For pick with inputs 1 and
        // -2 and an expected 3, the line would be check("Engine.pick(1, (-2))", Engine.pick(1,
        // (-2)), 3);
        const std::string call = "Engine." + method + "(" + arguments + ")";
        driver << "    check(\"" << call << "\", " << call << ", "
               << JavaArgument(test->Result->Data.ReturnArguments[0]) << ");\n";
        ++testsOf[method];
        ++calls;
      }
    }
  }
  driver << "  }\n}\n";
  // Indexing the map gives 0 for a method that was never met, so a listed name missing from the
  // translated symbols fails here too.
  for (const auto& m : methods) EXPECT_GT(testsOf[m], 0u) << m;
  std::ofstream(dir.path() + "/p/Driver.java") << driver.str();

  // Driver is declared in package p like the fixture's sources, so it can also call
  // package-private methods of Engine.
  auto javac = testing::RunTool({"javac", "-d", dir.path() + "/classes", "p/Engine.java", "p/Driver.java"}, dir.path());
  ASSERT_EQ(javac.ExitStatus, 0) << javac.StdOut << javac.StdErr << driver.str();
  auto java = testing::RunTool({"java", "-cp", dir.path() + "/classes", "p.Driver"}, dir.path());
  // The driver catches nothing, so an exception from any call ends java with a nonzero status and
  // its trace is shown here.
  ASSERT_EQ(java.ExitStatus, 0) << java.StdOut << java.StdErr;
  std::istringstream lines(java.StdOut);
  size_t checked = 0;
  for (std::string line; std::getline(lines, line); ++checked) {
    // A mismatch prints, for example, "got 3 want 4" and so ends in a number, never in " ok".
    EXPECT_EQ(line.substr(line.size() - 3), " ok") << line;
  }
  // Without this count, empty or shortened output would pass, since the loop only judges lines
  // that were printed.
  EXPECT_EQ(checked, calls) << java.StdOut;
}

}  // namespace
}  // namespace quillmark::language::java::symbol
