// Fresh temporary variables ("_quillmarkT" + the smallest free number) and
// the shared integer literals of one primitive type and value.
#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "model/ast/kinds.h"

namespace quillmark::model::ast {

class Scope;

// A temporary: its use, and the declaration statement to insert.
struct Temporary {
  std::shared_ptr<Identifier> identifier;
  std::shared_ptr<StatementDeclaration> declaration;
};

// Each constructor binds a new public Variable under the chosen name in the
// innermost level of the scope: the smallest "_quillmarkT<k>" that the scope
// leaves unbound in every level, found in amortised constant time. Like any
// use of the scope, this belongs to the scope's one thread.

// Typed by the value's ExpressionType; its error is returned with nothing bound.
[[nodiscard]] base::Result<Temporary> TemporaryVariable(Scope& scope, const ExpressionPtr& value);
// Of the given type, without value.
[[nodiscard]] Temporary TemporaryVariableForType(Scope& scope, const TypePtr& type);
// Of the given type and value; nothing checks that the value fits the type.
[[nodiscard]] Temporary TemporaryVariableUnsafeWithTypeAndValue(Scope& scope, const TypePtr& type,
                                                                const ExpressionPtr& value);
// With a value and an open type, for type inference to fill in.
[[nodiscard]] Temporary TemporaryVariableWithoutType(Scope& scope, const ExpressionPtr& value);

// The shared literal of a primitive type (keyed by the type's value, not its
// identity) and a value text. Safe from any thread; the literal stands in
// every tree that asked for it, so it is const (a slot takes it through
// InSlot of types.h).
[[nodiscard]] std::shared_ptr<const Literal> NewLiteralInteger(const TypePrimitivePtr& type, const std::string& value);

}  // namespace quillmark::model::ast
