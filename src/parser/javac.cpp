// Error lines of the Java compiler.
#include "parser/javac.h"

#include "parser/textmatch.h"

namespace quillmark::parser {

namespace {

// One error per line: the message may hold white space, but not a line
// break, so that it never takes in the next line of the compiler's output.
const RE2& javaCompilationErrorRe() {
  static const RE2* re =
      textmatch::Compile(R"((?m)^.*\/([\w\d]+\.java):(\d+):\s*error:\s*([\w\d\-\t\f\r ]+)$)");
  return *re;
}

}  // namespace

base::Result<std::vector<JavaCompilationError>> ParseJavaCompilationError(std::string_view data) {
  auto matches = textmatch::FindAll(javaCompilationErrorRe(), data);
  std::vector<JavaCompilationError> errors;
  errors.reserve(matches.size());
  for (const auto& m : matches) {
    auto line = textmatch::Atoi(m[2]);
    if (line.err != nullptr) return textmatch::MalformedData(matches);
    errors.push_back(JavaCompilationError{std::string(m[3]), std::string(m[1]),
                                          model::ast::location::Location{line.value, 0}});
  }
  return errors;
}

}  // namespace quillmark::parser
