// Ready-made model bodies of the native methods of the system's own Java
// library classes (its String, boxed classes and Object, and the support
// classes that generated stubs and tests call).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "model/ast/kinds.h"

namespace quillmark::language::java::symbol {

namespace mast = quillmark::model::ast;

// Qualified name of a native method without mangling suffix to its model
// function: receiver "this", parameters and result as the Java declaration
// has them, and a body that refers to them by name. Built once, then only
// read: take bodies with nativeBody, which hands out copies.
[[nodiscard]] const std::map<std::string, mast::FunctionPtr>& natives();

// The body of a native method of the given qualified name (mangled or not): a
// new copy of its table entry's body, or a block holding one Unsupported
// statement for a native without entry.
[[nodiscard]] mast::StatementBlockPtr nativeBody(std::string_view qualifiedName);

}  // namespace quillmark::language::java::symbol
