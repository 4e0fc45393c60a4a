// Partial tests of Java functions: tests whose inputs are known but whose
// outcome is not. A partial test is completed by writing a small Java
// program that calls the function once with the test's inputs and prints
// its result as one line of JSON, running it against a copy of the project,
// and reading the printed value (or the uncaught exception) back into the
// test's result.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/result.h"
#include "executil/executil.h"
#include "language/java/ast/generator.h"
#include "model/ast/kinds.h"

namespace quillmark::model {
struct AnalyzeTest;
}

namespace quillmark::language::java::partialtest {

// The class of the program, which also names its file.
inline constexpr const char* PartialTestClassName = "PartialTest";

// One row of the table of uncaught exceptions of the Java core library: the
// text that follows "java.lang." in the runtime's report, and the message of
// the problem recorded for it (a runtime-exception text of the program
// model, or the JSON of the exception value).
struct JavaExceptionAndMessage {
  std::string Exception;
  std::string Message;
};

// The 33 rows, tried from the top; built once.
[[nodiscard]] const std::vector<JavaExceptionAndMessage>& JavaExceptionMessages();

// The program of one partial test. scopeExit, when set, undoes the test's
// preparation of scope; the caller runs it last, also after a failure.
struct PartialTestProgram {
  std::function<base::ErrorPtr()> scopeExit;
  std::string code;
  base::ErrorPtr err;
};

// Writes the program for the test of at. scope holds the function's
// dependencies; it is changed until scopeExit runs.
[[nodiscard]] PartialTestProgram generatePartialTest(const std::string& cachePath,
                                                     const std::shared_ptr<model::ast::Scope>& scope,
                                                     const std::shared_ptr<model::AnalyzeTest>& at);

// Appends to method's body the statements printing the one result of the
// function (returnVariable) as JSON; call is the call of the function.
[[nodiscard]] base::ErrorPtr generatePrintResult(ast::Generator& g, model::ast::Scope& scope,
                                                 const std::shared_ptr<ast::MethodDeclaration>& method,
                                                 const model::ast::VariablePtr& returnVariable,
                                                 const ast::ExpressionPtr& call);

// Adds the import of java.lang and the class Serializer, which writes any
// value as JSON through reflection, to g's unit.
void generateSerializer(ast::Generator& g);

// The time-out of the run of a compiled program; javac gets the runner's
// default. Tests lower it to see a run end at its time-out.
inline executil::Duration PartialTestRunTimeout = executil::DefaultExecTimeout;

// Completes the partial test of at in place: the program is compiled and
// run in a copy of dataPath made below buildPath (the system's temporary
// directory when empty), and the printed value or the uncaught exception
// becomes the test's result. Nothing is done without dataPath or at.
[[nodiscard]] base::ErrorPtr CompletePartialTest(const std::string& cachePath, const std::string& dataPath,
                                                 const std::string& buildPath,
                                                 const std::shared_ptr<model::AnalyzeTest>& at);

// Builds, compiles and runs the program code and reads its output.
[[nodiscard]] base::ErrorPtr executePartialTest(const std::shared_ptr<model::ast::Scope>& scope,
                                                const std::shared_ptr<model::AnalyzeTest>& at,
                                                const std::vector<std::string>& dependencyClassPaths,
                                                const std::string& cachePath, const std::string& dataPath,
                                                const std::string& buildPath, const std::string& code);

// Reads the output of a run that ended with status 0.
[[nodiscard]] base::ErrorPtr parseAndCompleteTest(model::ast::Scope& scope, model::AnalyzeTest& at,
                                                  const std::string& output);

// Reads the output of a run that ended with another status.
[[nodiscard]] base::ErrorPtr parseException(model::AnalyzeTest& at, const std::string& output);

// The model value of type t for one decoded JSON value.
[[nodiscard]] base::Result<model::ast::ExpressionPtr> parseExpression(model::ast::Scope& scope,
                                                                      const nlohmann::json& data,
                                                                      const model::ast::TypePtr& t);

}  // namespace quillmark::language::java::partialtest
