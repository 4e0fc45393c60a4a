// What the two test styles share: the file being edited, the functions and
// statements added to it, and the naming of generated variables.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "language/golang/unittest/styler.h"

namespace quillmark::language::golang::unittest {

// Names of the Go identifiers a test uses for the values of one tested function.
class VariableNamer {
 public:
  virtual ~VariableNamer() = default;
  [[nodiscard]] virtual std::string ParameterName(size_t i) const = 0;
  [[nodiscard]] virtual std::string ReceiverName() const = 0;
  [[nodiscard]] virtual std::string ReceiverNameExpected() const = 0;
  [[nodiscard]] virtual std::string ReturnNameActual(size_t i) const = 0;
  [[nodiscard]] virtual std::string ReturnNameExpected(size_t i) const = 0;
};

// A parameter's name as a Go identifier of the test: the blank name, no name
// and names the test function itself declares or uses (t, and the packages
// testing, assert and math) get "arg" and the parameter's index, with "_"
// appended while another parameter has that name.
[[nodiscard]] std::string UsableParameterName(const model::ast::Function& f, size_t i);

class TestStyleBase : public TestStyler {
 public:
  TestStyleBase(const ast::Frontend& frontend, ast::EditResult file, ast::Generator& generator);

 protected:
  // A function the styler added (new: its text is written at the end) or
  // took over from the file (its new statements are spliced in).
  struct AddedFunction {
    std::string name;
    bool existing = false;
    std::string head;                // new functions: everything before the added statements
    std::vector<std::string> stmts;  // statements added at the end of the body
    // Table-driven style: the test-case type its validate closure takes.
    std::string caseType;
    bool casePointer = true;
    // Table-driven style: the results some case expects NaN in, which the
    // validate closure then checks as such.
    std::set<size_t> nanReturns;
    // Table-driven style: the field of the test-case type that names a
    // case's predicted panic, once the closure contains panics; empty before.
    std::string panicField;
  };

  // Whether the file or this styler has a function (no receiver) of that name.
  [[nodiscard]] bool HasFunction(const std::string& name) const;
  // The last function of that name of the file as it was given.
  [[nodiscard]] const ast::FuncDecl* FileFunction(const std::string& name) const;
  // Appends a new function: `func name(t *testing.T) {` + body.
  AddedFunction& AppendTestFunction(const std::string& name, const std::string& body);
  // `assert.Equal(t, expected, actual)`; marks the assertion package as used.
  [[nodiscard]] std::string AssertEqual(const std::string& expected, const std::string& actual);
  // NaN equals nothing, itself included: the assertion that actual matches
  // an expected value holding NaN. A float is checked with math.IsNaN, a
  // composite value (NaN in a field or element) by its printed form.
  [[nodiscard]] std::string AssertNaN(const std::string& expected, const std::string& actual, bool isFloat);
  // The Go condition that the expected value held by the variable expected
  // (not known when the test is written) holds NaN.
  [[nodiscard]] std::string ExpectedHoldsNaN(const std::string& expected, bool isFloat);
  [[nodiscard]] std::string TestingT();
  // `func name(t *testing.T) {` and a line break.
  [[nodiscard]] std::string TestFunctionHead(const std::string& name);
  // Pushes a scope level and prepares the test in it; Finish undoes both,
  // joining an error of PrepareExit with err.
  [[nodiscard]] base::ErrorPtr Prepare(model::AnalyzeTest& test);
  [[nodiscard]] base::ErrorPtr Finish(model::AnalyzeTest& test, base::ErrorPtr err);
  // Adds the imports and splices everything into the file.
  [[nodiscard]] base::Result<TestFileResult> RestoreFile();

  const ast::Frontend& frontend_;
  ast::EditResult file_;
  ast::Generator& generator_;
  std::vector<AddedFunction> added_;
  std::shared_ptr<model::Symbol> symbol_;
  std::unique_ptr<VariableNamer> namer_;
  std::vector<std::string> skipped_;
};

[[nodiscard]] std::unique_ptr<TestStyler> NewTestStyleBasic(const ast::Frontend& frontend, ast::EditResult file,
                                                            ast::Generator& generator);
[[nodiscard]] std::unique_ptr<TestStyler> NewTestStyleTableDriven(const ast::Frontend& frontend, ast::EditResult file,
                                                                  ast::Generator& generator);

// Whether t is a basic float type.
[[nodiscard]] bool IsFloatType(const model::ast::TypePtr& t);
// Whether a value written as Go text holds NaN.
[[nodiscard]] bool HoldsNaN(const std::string& value);

// The Go runtime panic a test's record predicts: the first of its problems
// that Go raises as a panic (an overflow wraps, so it is none). Empty when
// the record predicts none.
[[nodiscard]] std::string PredictedPanic(const model::ProjectTest& test);

// The last function declaration without receiver of that name in the tree.
[[nodiscard]] const ast::FuncDecl* LastFunction(const ast::File& file, const std::string& name);

}  // namespace quillmark::language::golang::unittest
