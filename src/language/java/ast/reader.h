// Reading the parser program's standard output into Java syntax trees: one
// File per output line, each line one JSON object {"filename", "contents"}.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/result.h"
#include "language/java/ast/syntax.h"

namespace quillmark::language::java::ast {

// Nesting deeper than this many records is a reading error. A left-leaning
// chain of BinaryExpr (a long string concatenation) counts as one level.
inline constexpr int kMaxReadDepth = 2000;

// Reads the whole output: lines are cut at "\n", empty lines skipped, a
// carriage return before the line feed ignored. Returns the files in line
// order, or the first failure alone (no files): the JSON parser's message
// for a malformed line, else the reader's own text ("cannot parse range",
// "unknown Expression \"a.b.FooExpr\"", ...). Safe to call from any thread;
// calls share nothing.
[[nodiscard]] base::Result<std::vector<std::shared_ptr<File>>> FastJSONUnmarshal(std::string_view text);

// Reads one parsed output line ("filename" must be a string, "contents" a
// compilation unit).
[[nodiscard]] base::Result<std::shared_ptr<File>> FastJSONUnmarshalFile(const nlohmann::json& value);

}  // namespace quillmark::language::java::ast
