// Reading the error messages of the Java compiler.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "model/ast/location/location.h"

namespace quillmark::parser {

// One "<path>/<File>.java:<line>: error: <message>" line of the compiler.
struct JavaCompilationError {
  std::string Message;   // the text after "error:"
  std::string FileName;  // the bare file name, e.g. "Calc.java"
  std::optional<model::ast::location::Location> Location;  // line, column 0

  friend bool operator==(const JavaCompilationError&, const JavaCompilationError&) = default;
};

// The compiler errors in data, in order. Only lines whose file name follows a
// "/" and whose message is made of letters, digits, white space and hyphens
// are recognised; output without such lines gives an empty list and no error.
// A line number out of range is an internal error wrapping ErrMalformedData
// (and no list).
[[nodiscard]] base::Result<std::vector<JavaCompilationError>> ParseJavaCompilationError(std::string_view data);

}  // namespace quillmark::parser
