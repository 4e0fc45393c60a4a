// Reading the JSON output of the front-end program quillmark-go into owned
// packages and syntax trees.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/result.h"
#include "language/golang/ast/package.h"

namespace quillmark::language::golang::ast {

// Reads one line of the load output. Fails, without a partial package, when
// the text is not such a line: malformed JSON, a member of the wrong type, a
// node of the wrong form where a specific one is required, or an id outside
// its table.
[[nodiscard]] base::Result<std::unique_ptr<Package>> ReadPackage(std::string_view line);

// Reads a file object of the front end's output (name, size, line starts and
// tree); used for the edit result. Fails like ReadPackage.
[[nodiscard]] base::Result<SourceFile> ReadSourceFile(const nlohmann::json& file);

// A text of the front end's JSON: a JSON string, or {"base64": "..."} for a
// text that is not valid UTF-8. Fails on anything else.
[[nodiscard]] base::Result<std::string> ReadText(const nlohmann::json& value);

// The JSON form of any bytes that ReadText and the front end read back
// unchanged: a string when valid UTF-8, else the base64 object.
[[nodiscard]] nlohmann::json TextToJSON(const std::string& bytes);

}  // namespace quillmark::language::golang::ast
