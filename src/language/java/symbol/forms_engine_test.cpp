// Loops, switches and arrays of a Java fixture explored by the engine with
// the real z3; every test's inputs are run through the real java, whose
// result must be the test's expected result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "executil/executil.h"
#include "language/adapter.h"
#include "language/cache.h"
#include "language/fake_adapter_test.h"
#include "language/java/symbol/engine_run_test.h"
#include "language/java/symbol/forms_library_test.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/loading_fixture_test.h"
#include "language/temp_dir_test.h"
#include "model/language/language.h"
#include "model/symbol.h"
#include "symbolicexecution/analyze.h"

namespace quillmark::language::java::symbol {
namespace {

using language::testing::TempDir;

const std::string kFixture = std::string(QUILLMARK_SYMBOL_TESTDATA) + "/forms/engine";

// A Java string literal of the value of a string object.
std::string JavaString(const mast::ExpressionPtr& e) {
  auto l = std::dynamic_pointer_cast<mast::Literal>(e);
  if (l == nullptr) return "null";
  std::string text = "\"";
  for (const char c : l->Value) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += std::string("\\") + c;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      text += escaped;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

// The Java text of an input or result value: an int or boolean, an int
// array, a Color constant, a string, a Pair of strings, a RuntimeException
// (the only other class the fixture takes) or null.
std::string JavaValue(const mast::ExpressionPtr& e) {
  if (auto l = std::dynamic_pointer_cast<mast::Literal>(e)) return l->Value;
  if (auto u = std::dynamic_pointer_cast<mast::ExpressionUnary>(e)) return JavaValue(u->X);
  if (auto c = std::dynamic_pointer_cast<mast::LiteralComposite>(e)) {
    std::map<std::string, mast::ExpressionPtr> fields;
    bool object = false;
    for (const auto& v : c->Values) {
      if (auto f = std::dynamic_pointer_cast<mast::ExpressionFieldValue>(v)) {
        object = true;
        fields[f->Field] = f->Value;
      }
    }
    if (object && fields.count("value") != 0) return JavaString(fields["value"]);
    if (object && fields.count("first") != 0) {
      return "Pair.of(" + JavaValue(fields["first"]) + ", " + JavaValue(fields["second"]) + ")";
    }
    if (object) return "new RuntimeException()";
    // An enum constant is the composite of its name.
    if (c->Values.size() == 1) {
      auto name = std::dynamic_pointer_cast<mast::Literal>(c->Values[0]);
      if (name != nullptr && !name->Value.empty() && std::isupper(static_cast<unsigned char>(name->Value[0]))) {
        return "Color." + name->Value;
      }
    }
    std::string text = "new int[] {";
    for (size_t i = 0; i < c->Values.size(); ++i) text += (i > 0 ? ", " : "") + JavaValue(c->Values[i]);
    return text + "}";
  }
  return "null";
}

class JavaFormsEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::RegisterStandInJavaAdapter(); }

  void SetUp() override {
    ASSERT_EQ(testing::PrepareLoading(QUILLMARK_JAVA_JAR_DIR, cache_.path(), testing::Library().build()), nullptr);
    std::filesystem::copy(kFixture, dir_.path(), std::filesystem::copy_options::recursive);
    symbols_ = symbol::Symbols(cache_.path(), dir_.path(), testing::NewLoadingProject(), true);
    ASSERT_EQ(symbols_.err, nullptr) << base::ErrorText(symbols_.err);
  }

  // The tests the engine finds for the static method of that simple name.
  symbolicexecution::AnalyzeResultValue Explore(const std::string& name) {
    return testing::ExploreMethod(symbols_, cache_.path(), name);
  }

  static std::string Arguments(const symbolicexecution::ProjectTestPtr& test) {
    std::string arguments;
    for (size_t i = 0; i < test->Data.Arguments.size(); ++i) {
      arguments += (i > 0 ? ", " : "") + JavaValue(test->Data.Arguments[i]);
    }
    return arguments;
  }

  // Each test's call run by java: the value it returns, or the simple name
  // of the exception it throws.
  std::vector<std::string> JavaResults(const std::string& name,
                                       const std::vector<symbolicexecution::ProjectTestPtr>& tests) {
    std::vector<std::string> arguments;
    for (const auto& test : tests) arguments.push_back(Arguments(test));
    return testing::RunEngineCalls(kFixture, name, arguments);
  }

  // What the engine expects of a test: its result, or its problem.
  static std::string Expected(const symbolicexecution::ProjectTestPtr& test) {
    if (test->Result == nullptr) return "no result";
    if (!test->Result->Problems.empty()) {
      // The Java form of a nil dereference comes from the Java adapter,
      // which the fake one here does not give.
      const std::string message = test->Result->Problems.front()->Message();
      if (message.find("nil dereference") != std::string::npos) return "NullPointerException";
      // A thrown object: the simple name of its class, the first one named.
      const std::string named = "\"Name\":\"java/lang/";
      if (auto at = message.find(named); at != std::string::npos) {
        const size_t begin = at + named.size();
        return message.substr(begin, message.find('"', begin) - begin);
      }
      return "problem: " + message;
    }
    if (test->Result->Data.ReturnArguments.empty()) return "no value";
    return JavaValue(test->Result->Data.ReturnArguments[0]);
  }

  void ExpectJavaAgrees(const std::string& name, size_t minimumTests) {
    auto r = Explore(name);
    ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    for (const auto& p : r.problems) ADD_FAILURE() << base::ErrorText(p);
    EXPECT_GE(r.tests.size(), minimumTests);
    std::vector<std::string> java = JavaResults(name, r.tests);
    ASSERT_EQ(java.size(), r.tests.size()) << ::testing::PrintToString(java);
    for (size_t i = 0; i < r.tests.size(); ++i) {
      EXPECT_EQ(Expected(r.tests[i]), java[i]) << name << " test " << i << " with " << Arguments(r.tests[i]);
    }
  }

  TempDir cache_;
  TempDir dir_;
  SymbolsAndPackagesResult symbols_;
};

TEST_F(JavaFormsEngineTest, SumOverAnArray) { ExpectJavaAgrees("sum", 3); }
TEST_F(JavaFormsEngineTest, LongLoopVariableOverAnIntArray) { ExpectJavaAgrees("total", 2); }
TEST_F(JavaFormsEngineTest, SwitchWithFallthrough) { ExpectJavaAgrees("classify", 4); }
TEST_F(JavaFormsEngineTest, SwitchWithThrow) { ExpectJavaAgrees("guard", 3); }
TEST_F(JavaFormsEngineTest, TwoDimensionalArrays) { ExpectJavaAgrees("cells", 2); }
TEST_F(JavaFormsEngineTest, EnumSwitch) { ExpectJavaAgrees("pick", 3); }
TEST_F(JavaFormsEngineTest, StringSwitch) { ExpectJavaAgrees("daysIn", 5); }
// The exploration ends once every branch is covered: null, a first null
// element and none give three tests, and a later null element is a fourth
// only when the order of the paths meets it first.
TEST_F(JavaFormsEngineTest, SearchInAnIterable) { ExpectJavaAgrees("find", 3); }

}  // namespace
}  // namespace quillmark::language::java::symbol
