// Methods of a Java fixture that call members their types inherit and use
// an enum with methods of its own, translated against the stored standard
// library cache and explored by the engine with the real z3. Every found
// test's call is run by the real java, whose result must be the expected one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "language/java/adapter.h"
#include "language/java/stored_library_test.h"
#include "language/java/symbol/engine_run_test.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/unittest/junit.h"
#include "language/temp_dir_test.h"
#include "model/errors/problem.h"
#include "model/symbol.h"
#include "symbolicexecution/analyze.h"

namespace quillmark::language::java {
namespace {

namespace mast = quillmark::model::ast;

const std::string kFixture = std::string(QUILLMARK_JAVA_INHERITED_TESTDATA);

// The Java text of an int, boolean or String value, or null.
std::string JavaText(const mast::ExpressionPtr& e) {
  if (auto l = std::dynamic_pointer_cast<mast::Literal>(e)) return l->Value;
  if (auto u = std::dynamic_pointer_cast<mast::ExpressionUnary>(e)) {
    // A negative number, or the address of a String object.
    return u->Operator == mast::ExpressionUnaryOperatorKind::Negate ? "-" + JavaText(u->X) : JavaText(u->X);
  }
  if (auto c = std::dynamic_pointer_cast<mast::LiteralComposite>(e)) {
    for (const auto& v : c->Values) {
      auto f = std::dynamic_pointer_cast<mast::ExpressionFieldValue>(v);
      if (f == nullptr || f->Field != "value") continue;
      auto text = std::dynamic_pointer_cast<mast::Literal>(f->Value);
      if (text == nullptr) return "?";
      std::string quoted = "\"";
      for (const char ch : text->Value) {
        if (ch == '"' || ch == '\\') quoted += '\\';
        quoted += ch;
      }
      return quoted + "\"";
    }
  }
  return e == nullptr ? "?" : "null";
}

class InheritedEngineTest : public testing::StoredLibraryTest {
 protected:
  InheritedEngineTest() : StoredLibraryTest(kFixture) {}

  // What the engine expects of a test: its result, or the simple name of
  // the exception it ends with.
  static std::string Expected(const symbolicexecution::ProjectTestPtr& test) {
    if (test->Result == nullptr) return "no result";
    if (!test->Result->Problems.empty()) {
      // An overflow Java does not report: the written test checks no value.
      if (unittest::NonJavaMappable(test->Result->Problems.front()->Reason())) return "";
      const std::string readable = Adapter().ReadableProblemMessage(*test->Result->Problems.front());
      const std::string named = "\"Name\":\"java/lang/";
      if (auto at = readable.find(named); at != std::string::npos) {
        const size_t begin = at + named.size();
        return readable.substr(begin, readable.find('"', begin) - begin);
      }
      return "problem: " + readable;
    }
    if (test->Result->Data.ReturnArguments.empty()) return "no value";
    const std::string text = JavaText(test->Result->Data.ReturnArguments[0]);
    // java prints a String result without its quotes.
    return text.size() >= 2 && text.front() == '"' ? text.substr(1, text.size() - 2) : text;
  }
};

TEST_F(InheritedEngineTest, JavaAgrees) {
  // Each method with the number of tests it must at least give; overridden
  // calls an override through the superclass on an object it made (Circle's
  // get runs).
  const std::vector<std::pair<std::string, size_t>> methods = {
      {"messageLength", 2}, {"caughtMessage", 2}, {"boxed", 2},  {"weight", 1},     {"isUrgent", 2},
      {"viaBase", 2},       {"fieldViaBase", 4},  {"sideOf", 2}, {"writeExact", 2}, {"overridden", 1},
  };
  ExpectJavaAgrees(methods, JavaText, Expected);
}

// The engine rebuilds a written object as one of the class the pointer
// points to. Where the path allocated an object of a subclass that a write
// through the superclass may change, the path ends as unsupported; no test
// expects what Java does not compute.
TEST_F(InheritedEngineTest, WritesThroughTheSuperclassAreUnsupported) {
  for (const std::string method : {"writeViaBase", "setViaBase"}) {
    size_t unsupported = 0;
    ExpectJavaAgrees({{method, 0}}, JavaText, Expected, [&](const base::ErrorPtr& p) {
      auto problem = std::dynamic_pointer_cast<const model::errors::Problem>(p);
      const bool unsupportedProblem = problem != nullptr &&
                                      problem->Severity == model::errors::ProblemSeverityUnsupported;
      const bool expected = unsupportedProblem && problem->Reason().find("unsupported access") != std::string::npos;
      unsupported += expected ? 1 : 0;
      // The upcast name holds a copy of the object: a write through it is
      // refused as well.
      return expected || (unsupportedProblem && problem->Reason().find("unsupported assignment") != std::string::npos);
    });
    EXPECT_GE(unsupported, 1U) << method;
  }
}

// Writes into the inherited part of an object the path made, and a
// condition the path already took, are decided by what the path knows: no
// path ends infeasible (a class test of the part, or the other side of the
// repeated condition, would), and both outcomes still agree with java.
TEST_F(InheritedEngineTest, PartsAndRepeatedConditionsAskNothing) {
  ExpectJavaAgrees({{"partWrites", 2}}, JavaText, Expected);
  auto r = symbol::testing::ExploreMethod(symbols_, cache_.path(), "partWrites");
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  ASSERT_NE(r.symbolMetrics, nullptr);
  EXPECT_EQ(r.symbolMetrics->UNSATPaths, 0U);
  EXPECT_EQ(r.tests.size(), 2U);
}

// A multi-catch of a division by zero and of a null dereference reads the
// caught exception's message. The JVM composes the message of a null
// dereference from the failing code (and its debug information), which the
// model does not follow: that path ends as unsupported, without a test.
// The others (both outcomes of the comparison, the caught division by zero,
// the overflowing division) are still explored and agree with java.
TEST_F(InheritedEngineTest, MultiCatchReadsTheMessageOfTheCaughtException) {
  size_t unsupported = 0;
  ExpectJavaAgrees({{"guarded", 4}}, JavaText, Expected, [&](const base::ErrorPtr& p) {
    auto problem = std::dynamic_pointer_cast<const model::errors::Problem>(p);
    const bool expected = problem != nullptr && problem->Severity == model::errors::ProblemSeverityUnsupported &&
                          problem->Err != nullptr &&
                          problem->Err->Message().find("java/lang/Quillmark//unsupported") != std::string::npos;
    unsupported += expected ? 1 : 0;
    return expected;
  });
  EXPECT_GE(unsupported, 1U);
}

}  // namespace
}  // namespace quillmark::language::java
