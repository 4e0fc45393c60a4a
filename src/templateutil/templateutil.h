// The functions offered to the program's text templates.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/pretty.h"
#include "base/result.h"

namespace quillmark::templateutil {

// An argument of a template function: a text or any printable value.
using FuncArg = std::variant<std::string, base::PrettyValue>;
using Func = std::function<base::Result<std::string>(const std::vector<FuncArg>&)>;
using FuncMap = std::map<std::string, Func, std::less<>>;

// "prefixContinuationLinesWith" (text, prefix), "lowerFirst" (text),
// "pretty" and "prettyLazy" (value: the source-like form) and "quote"
// (value: Go's %q). A wrong number or kind of arguments is an error.
// "pretty" prints like "prettyLazy": the one source-like printer leaves zero
// members out.
[[nodiscard]] const FuncMap& DefaultFuncMap();

// The first character in lower case, the rest unchanged; "" stays "".
[[nodiscard]] std::string LowerFirst(std::string_view text);

}  // namespace quillmark::templateutil
