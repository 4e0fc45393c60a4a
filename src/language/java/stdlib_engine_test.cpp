// Methods of a small Java fixture that call our model of the standard
// library, translated against the stored declaration cache and explored by
// the engine with the real z3. Every found test's call is then run by the
// real java: the model and the JDK must agree on each result and exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "language/cache.h"
#include "language/java/adapter.h"
#include "language/java/ast/frontend.h"
#include "language/java/ast/generator.h"
#include "language/java/stored_library_test.h"
#include "language/java/symbol/engine_run_test.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/unittest/junit_run_test.h"
#include "language/temp_dir_test.h"
#include "model/analyze.h"
#include "model/projecttest.h"
#include "model/symbol.h"
#include "symbolicexecution/analyze.h"

namespace quillmark::language::java {
namespace {

namespace mast = quillmark::model::ast;

const std::string kFixture = std::string(QUILLMARK_JAVA_STDLIB_TESTDATA);

// The Java text of an int or boolean argument or result.
std::string ValueText(const mast::ExpressionPtr& e) {
  if (auto l = std::dynamic_pointer_cast<mast::Literal>(e)) return l->Value;
  if (auto u = std::dynamic_pointer_cast<mast::ExpressionUnary>(e)) return "-" + ValueText(u->X);
  return "?";
}

// The simple name of the class a thrown object's problem names first.
std::string ThrownClass(const std::string& message) {
  const std::string named = "\"Name\":\"java/";
  auto at = message.find(named);
  if (at == std::string::npos) return "problem: " + message;
  const size_t end = message.find('"', at + named.size());
  const std::string name = message.substr(at + named.size(), end - at - named.size());
  return name.substr(name.rfind('/') + 1);
}

class StandardLibraryEngineTest : public testing::StoredLibraryTest {
 protected:
  StandardLibraryEngineTest() : StoredLibraryTest(kFixture) {}

  // What the engine found for a test: its result, or the class it throws.
  static std::string Found(const symbolicexecution::ProjectTestPtr& test) {
    if (test->Result == nullptr) return "no result";
    // An overflow is no failure in Java: the value wraps around, and the
    // test expects the wrapped value.
    const bool wrapped = !test->Result->Problems.empty() &&
                         test->Result->Problems.front()->Reason().starts_with("overflow of ") &&
                         !test->Result->Data.ReturnArguments.empty();
    if (!test->Result->Problems.empty() && !wrapped) {
      // A runtime failure reads as the exception Java throws for it.
      const std::string readable = Adapter().ReadableProblemMessage(*test->Result->Problems.front());
      if (readable.starts_with("uncaught ")) {
        const std::string name = readable.substr(9, readable.find(':') - 9);
        return name.substr(name.rfind('.') + 1);
      }
      return ThrownClass(test->Result->Problems.front()->Message());
    }
    if (test->Result->Data.ReturnArguments.empty()) return "no value";
    return ValueText(test->Result->Data.ReturnArguments[0]);
  }
};

TEST_F(StandardLibraryEngineTest, ModelAgreesWithTheJDK) {
  // Each method with the number of tests (paths) it must at least give.
  const std::vector<std::pair<std::string, size_t>> methods = {
      {"substringLength", 1}, {"charAt", 1},
      {"parseMinimum", 1},    {"timesTen", 1},
      {"addExact", 1},        {"floorMod", 2},
      {"reversedLength", 1},  {"copyOfLength", 1},
      {"sameArrays", 1},      {"caught", 2},
      {"heldAsObject", 1},    {"withCause", 1},
      {"quotientOrZero", 2},  {"remainderOrMinusOne", 2},
      {"quotient", 2},        {"divisionMessageLength", 2},
      {"either", 4},          {"quotientOrMinusOne", 2},
      {"rethrownEither", 3},  {"digestLengths", 1},
  };

  ExpectJavaAgrees(methods, ValueText, Found);
}

// A text checked for null and emptiness before charAt(0) gives its three
// paths: the solver decides the index against the length in a fraction of a
// second instead of dividing the length bit by bit.
TEST_F(StandardLibraryEngineTest, CharAtAfterAnEmptinessCheckGivesEveryPath) {
  auto s = symbol::testing::FindMethod(symbols_, "Engine//firstCode");
  ASSERT_NE(s, nullptr);
  auto r = symbol::testing::ExploreSymbol(s, cache_.path());
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  for (const auto& p : r.problems) ADD_FAILURE() << base::ErrorText(p).substr(0, 600);
  std::vector<std::string> found;
  for (const auto& t : r.tests) found.push_back(Found(t));
  std::sort(found.begin(), found.end());
  ASSERT_EQ(found.size(), 3u);
  // null and "" give -1; a text of one or more characters its first code.
  EXPECT_EQ(found[0], "-1");
  EXPECT_EQ(found[1], "-1");
  EXPECT_NE(found[2], "-1");
}

// The tests found for methods that call the model, written as one JUnit class
// by the adapter, compiled with the fixture and run by JUnit in one JVM: every
// test passes, or ends with exactly the exception its comment names.
TEST_F(StandardLibraryEngineTest, GeneratedJUnitTestsPassOnTheJDK) {
  const std::vector<std::string> rows = {
      "substring",
      "charAtPastTheEnd",
      "parseMinimum",
      "parseTooLarge",
      "parseSignOnly",
      "addExactOverflow",
      "floorModNegative",
      "reversed",
      "copyOf",
      "copyOfNegative",
      "sameBoxes",
      "sameValues",
      "sameText",
      "boxedText",
      "caught",
      "rethrown",
      "quotientOrZero",
      "remainderOrMinusOne",
      "quotient",
      "either",
      "quotientOrMinusOne",
      "rethrownEither",
      "containsText",
      "sameIgnoringCase",
      "characters",
      "inserted",
      "deleted",
      "replacedCharacter",
      "lengthSet",
      "sorted",
      "sortedLetters",
      "firstCode",
      "digitOf",
      "digitCharacter",
      "builderDeleted",
      "builderPart",
      "regionSame",
      "regionSameIgnoringCase",
      "encoded",
      "encodedAscii",
      "decoded",
      "fromCharacters",
      "listed",
      "listedBytes",
      "localeCased",
      "wideCharacterSearch",
      "bitRead",
      "bitCounts",
      "checkedLength",
      "checkedText",
      "partTaken",
      "charsetBytes",
      "charsetText",
      "charsetNamed",
      "charsetKept",
      "digestOr",
  };
  AnalyzeTests tests;
  for (const auto& row : rows) {
    SCOPED_TRACE(row);
    auto s = symbol::testing::FindMethod(symbols_, "Engine//" + row);
    ASSERT_NE(s, nullptr);
    auto r = symbol::testing::ExploreSymbol(s, cache_.path());
    ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    for (const auto& p : r.problems) ADD_FAILURE() << base::ErrorText(p).substr(0, 600);
    EXPECT_GE(r.tests.size(), 1u);
    for (const auto& t : r.tests) {
      auto test = std::make_shared<model::AnalyzeTest>();
      static_cast<model::AnalyzeSymbol&>(*test) = *s;
      test->Test = t;
      t->Symbol = s->Symbol;
      tests.push_back(std::move(test));
    }
  }
  ASSERT_FALSE(tests.empty());
  std::stable_sort(tests.begin(), tests.end(), model::AnalyzeTestByOrder{});
  for (size_t i = 0; i < tests.size(); ++i) tests[i]->Test->ID = i + 1;

  auto file = Adapter().GenerateUnitTest(cache_.path(), "", tests);
  ASSERT_EQ(file.err, nullptr) << base::ErrorText(file.err);
  const std::string testFile = dir_.path() + "/" + file.value.Path;
  std::ofstream(testFile) << file.value.Data;
  const std::string classes = dir_.path() + "/classes";
  std::filesystem::create_directories(classes);
  const std::string classPath = java::unittest::junittest::JUnitClassPath();
  std::vector<std::string> javac = java::unittest::junittest::ShortJvmRun("javac");
  javac.insert(javac.end(), {"-Xlint:none", "-cp", classPath, "-d", classes, dir_.path() + "/p/Engine.java", testFile});
  auto compiled = symbol::testing::RunTool(javac, dir_.path());
  ASSERT_EQ(compiled.ExitStatus, 0) << compiled.StdOut << compiled.StdErr << file.value.Data;

  std::vector<std::string> command = java::unittest::junittest::ShortJvmRun("java");
  command.insert(command.end(), ast::JavaReflectionOpenFlags().begin(), ast::JavaReflectionOpenFlags().end());
  command.insert(command.end(), {"-cp", classPath + classes, "org.junit.runner.JUnitCore", "p.EngineQuillmarkTest"});
  auto run = symbol::testing::RunTool(command, dir_.path());
  EXPECT_EQ(java::unittest::junittest::FailedTests(run.StdOut),
            java::unittest::junittest::ExpectedExceptions(file.value.Data))
      << run.StdOut << run.StdErr << file.value.Data;
  // Every test ran: JUnit counts them in its last line.
  const std::string count = std::to_string(tests.size());
  EXPECT_TRUE(run.StdOut.find("Tests run: " + count + ",") != std::string::npos ||
              run.StdOut.find("OK (" + count + " tests)") != std::string::npos)
      << run.StdOut;
}

}  // namespace
}  // namespace quillmark::language::java
