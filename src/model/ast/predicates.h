// Questions about types: kind tests, nil-ability, unspecified widths,
// assignability and the inheritance relations, and the resolved type of an
// expression. Nothing here changes the scope or the types.
#pragma once

#include "base/result.h"
#include "model/ast/kinds.h"

namespace quillmark::model::ast {

class Scope;

[[nodiscard]] base::Result<bool> IsPrimitive(Scope& scope, const TypePtr& typ);
[[nodiscard]] base::Result<bool> IsArray(Scope& scope, const TypePtr& typ);
[[nodiscard]] base::Result<bool> IsInterface(Scope& scope, const TypePtr& typ);
// Whether the type admits nil (an absent type does; aliases are not followed).
[[nodiscard]] base::Result<bool> IsNilable(Scope& scope, const TypePtr& t);
// Whether the type, as written, holds an int, char or float primitive of
// width 0.
[[nodiscard]] base::Result<bool> HasZeroPrimitive(Scope& scope, const TypePtr& t);
[[nodiscard]] base::Result<bool> IsAssignable(Scope& scope, const TypePtr& valueType, const TypePtr& variableType);
[[nodiscard]] base::Result<bool> Inherits(Scope& scope, const TypePtr& t, const TypePtr& super);
[[nodiscard]] base::Result<bool> Implements(Scope& scope, const TypePtr& t, const TypePtr& super);
[[nodiscard]] base::Result<bool> InheritsOrImplements(Scope& scope, const TypePtr& t, const TypePtr& super);

// The expression's type through references and aliases.
[[nodiscard]] base::Result<TypePtr> ResolveExpressionType(Scope& scope, const ExpressionPtr& e);
// The expression's type through references and pointers.
[[nodiscard]] base::Result<TypePtr> ResolveReferencesAndPointersExpressionType(Scope& scope, const ExpressionPtr& e);
// The expression's primitive type, or null when it is not primitive.
[[nodiscard]] base::Result<TypePrimitivePtr> ExpressionPrimitiveType(Scope& scope, const ExpressionPtr& e);

// Tests of the node itself, no lookup.
[[nodiscard]] bool IsBoolean(const TypePtr& t);
[[nodiscard]] bool IsCharacter(const TypePtr& t);
[[nodiscard]] bool IsInteger(const TypePtr& t);
[[nodiscard]] bool IsString(const TypePtr& t);
[[nodiscard]] bool IsPointer(const TypePtr& t);

}  // namespace quillmark::model::ast
