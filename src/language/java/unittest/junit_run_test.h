// Helpers of the tests that compile generated JUnit classes and run them
// under JUnit's text runner.
#pragma once

#include <re2/re2.h>

#include <map>
#include <string>
#include <vector>

#include "language/java/ast/frontend.h"
#include "language/java/execute/execute.h"

namespace quillmark::language::java::unittest::junittest {

// The start of a javac or java command line for a short JVM run: the serial
// collector and the quick compiler alone, as the parser program runs. A run
// of a few seconds finishes no later without the optimising compiler and its
// threads, and costs markedly less CPU (the suite runs many side by side).
inline std::vector<std::string> ShortJvmRun(const std::string& tool) {
  std::vector<std::string> command = {tool};
  for (const std::string& option : ast::JavaParserRuntimeOptions) {
    command.push_back(tool == "javac" ? "-J" + option : option);
  }
  return command;
}

// The class path of generated tests: JUnit, Mockito and its libraries, and
// Apache Commons Lang, as Debian installs them; it ends with ":".
inline std::string JUnitClassPath() {
  std::string out;
  for (const auto& jar :
       {std::string("/usr/share/java/junit4.jar"), execute::LookUpJAR("hamcrest-core-1.3.jar", "hamcrest-core.jar"),
        execute::MockitoJARFilePath(), execute::ByteBuddyJARFilePath(), execute::ObjenesisJARFilePath(),
        execute::LookUpJAR("commons-lang3-3.8.1.jar", "commons-lang3.jar")}) {
    out += jar + ":";
  }
  return out;
}

// The test methods of a generated class whose comment names the exception
// they end with, and that exception's qualified name (a simple name stands
// for a class of java.lang).
inline std::map<std::string, std::string> ExpectedExceptions(const std::string& source) {
  std::map<std::string, std::string> out;
  re2::StringPiece input(source);
  std::string exception, method;
  while (RE2::FindAndConsume(&input, R"(@Test // \(expected = ([\w.]+)\.class\)\n\s*public void (\w+)\()", &exception,
                             &method)) {
    out[method] = exception.find('.') == std::string::npos ? "java.lang." + exception : exception;
  }
  return out;
}

// The failed tests in the text runner's output, with the class of the
// exception each ended with.
inline std::map<std::string, std::string> FailedTests(const std::string& output) {
  std::map<std::string, std::string> out;
  re2::StringPiece input(output);
  std::string method, exception;
  while (RE2::FindAndConsume(&input, R"((?m)^\d+\) (\w+)\([\w.]+\)\n([\w.$]+))", &method, &exception)) {
    out[method] = exception;
  }
  return out;
}

}  // namespace quillmark::language::java::unittest::junittest
