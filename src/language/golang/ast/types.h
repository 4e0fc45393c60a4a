// The fixed tables that join Go's predeclared types to model types, made once
// at start-up and read-only afterwards: shared by the loader's scopes and the
// type translation.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "model/ast/kinds.h"

namespace re2 {
class RE2;
}

namespace quillmark::language::golang::ast {

// Go's predeclared type names to model types: exactly the 16 basic types the
// translation knows. "uintptr", the complex types, "error" and the untyped
// kinds have no entry. "byte" is the unsigned 8-bit character type, not the
// same model type as "uint8".
[[nodiscard]] const std::map<std::string, model::ast::TypePtr>& GoPrimitiveTypeToSymbolicType();

// Go int and uint stay references by name in translated code; they resolve
// through the scope to DefaultTypeAliases. Shared: never change them.
extern const model::ast::TypeReferencePtr TypeInt;
extern const model::ast::TypeReferencePtr TypeUInt;

// "int" and "uint" as aliases of the 64-bit signed and unsigned integers: the
// whole of the standard library's model declarations for Go and the bottom
// level of every Go translation scope. Shared: never change them.
[[nodiscard]] const std::map<std::string, std::shared_ptr<model::ast::TypeAlias>>& DefaultTypeAliases();

// The index type of every Go array and slice (the model's 64-bit signed
// integer; a function because that type is made in another library's
// start-up, which may run after this one's).
[[nodiscard]] const model::ast::TypePrimitivePtr& IndexType();

// "(?m)^package (.+?)$": the package clause of a file, its first group the name.
[[nodiscard]] const re2::RE2& rePackageStatement();

}  // namespace quillmark::language::golang::ast
