// JUnit 4 test classes: one class per Java source file, one test method per
// test the engine found, built as a Java syntax tree on the code builder and
// printed by the Java printer. Interface-typed inputs are Mockito mocks
// (mockito.h), verified after the call.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "language/adapter.h"
#include "language/java/ast/generator.h"
#include "model/analyze.h"

namespace quillmark::language::java::unittest {

// The simple name of the Java exception that the failure a model runtime
// exception stands for raises, by the model's message.
[[nodiscard]] const std::map<std::string_view, std::string_view>& RuntimeExceptionsToJavaExceptions();
// Whether the model runtime exception is one Java code never raises (its
// integers wrap): the overflows.
[[nodiscard]] bool NonJavaMappable(std::string_view message);

// A test file path that would lie outside the project's folder.
inline const base::ErrorPtr ErrTestFileOutsideProject = base::NewError("test file path lies outside the project");

// The base name of the source file without its extension, every word
// capitalised (a word starts after a character that is not a letter, a digit
// or "_"), characters that cannot stand in a Java identifier as "_", and
// "QuillmarkTest": foo-bar.java gives Foo_BarQuillmarkTest.
[[nodiscard]] std::string TestClassName(std::string_view fileToTest);

// The path of the test class of targetFile (a project-relative path) under
// the project folder dataPath, placed as t's configuration asks: next to the
// source, in the tests path, or in the tests path under the package's
// folders. The path is cleaned; one outside dataPath (a tests path with
// "..", an absolute tests path) fails with ErrTestFileOutsideProject.
[[nodiscard]] base::Result<std::string> TestFilePath(const std::string& targetFile, const std::string& dataPath,
                                                     const model::AnalyzeTest& t);

class TestGeneratorJUnit {
 public:
  // The code builder holding the unit: package, the JUnit imports and the
  // test class, which is its current class.
  std::shared_ptr<ast::Generator> Generator;

  // A test that could not be written, and why.
  struct LeftOutTest {
    // The test's file and function (the model's path and symbol name) and its
    // number.
    std::string File;
    std::string Symbol;
    uint64_t ID = 0;
    base::ErrorPtr err;
  };

  // One test method per test (all of one source file), in order; tests
  // whose result has a problem of the system itself are left out. A test
  // that cannot be written leaves nothing of itself in the class and is
  // listed in LeftOut; the batch fails, with the first such failure, only
  // when no test at all was written.
  [[nodiscard]] base::ErrorPtr AddTests(const AnalyzeTests& ts);
  // The tests AddTests left out, in order.
  [[nodiscard]] const std::vector<LeftOutTest>& LeftOut() const { return leftOut_; }
  // The printed unit.
  [[nodiscard]] base::Result<std::string> Format() const { return Generator->Format(); }
  // The assertion comparing expected and actual as values of typ:
  // assertEquals (with a 0.0F or 0.0D delta for floats) for primitives,
  // strings, boxed values, enums and interfaces; for arrays and other
  // objects assertTrue(EqualsBuilder.reflectionEquals(...)).
  // A string builder compares by its text. excluded names fields that the
  // reflection comparison leaves to assertions of their own.
  [[nodiscard]] base::Result<ast::ExpressionPtr> Assertion(const model::ast::TypePtr& typ,
                                                           const ast::ExpressionPtr& expected,
                                                           const ast::ExpressionPtr& actual,
                                                           const std::vector<std::string>& excluded = {});
  // The assertions comparing expected and actual, value being the expected
  // model value: Assertion, and where the value holds string builders or bit
  // sets in fields (whose JDK internals differ with the way they grew), the
  // reflection comparison leaves those fields by name and each field of such
  // a name is compared on its own, a builder by its text.
  [[nodiscard]] base::Result<std::vector<ast::StatementPtr>> ValueAssertions(const model::ast::TypePtr& typ,
                                                                             const model::ast::ExpressionPtr& value,
                                                                             const ast::ExpressionPtr& expected,
                                                                             const ast::ExpressionPtr& actual);
  // For a Throwable, whose fields the runtime sets in every constructor and
  // which Assertion therefore leaves out: its class and message (through
  // String.valueOf, only the class where the runtime composes the message)
  // and its cause the same way. value is the expected model value; nothing
  // for other types or a null value.
  [[nodiscard]] std::vector<ast::StatementPtr> ThrowableAssertions(const model::ast::TypePtr& typ,
                                                                   const model::ast::ExpressionPtr& value,
                                                                   const ast::ExpressionPtr& expected,
                                                                   const ast::ExpressionPtr& actual);

 private:
  [[nodiscard]] base::ErrorPtr addTest(model::AnalyzeTest& t);
  [[nodiscard]] base::ErrorPtr addTestMethod(model::AnalyzeTest& t, bool& called);
  bool wroteTest_ = false;
  std::vector<LeftOutTest> leftOut_;
};

// The skeleton for the source file targetFile of the package targetPackage
// (model form, "" for the default package).
[[nodiscard]] std::unique_ptr<TestGeneratorJUnit> NewTestGeneratorJUnit(
    const std::string& cachePath, const std::string& targetPackage, const std::string& targetFile,
    std::shared_ptr<ast::MockGenerator> mockGenerator);

}  // namespace quillmark::language::java::unittest
