// Literal typing and type unification: the default unifier that settles
// primitives of unspecified width, and the casting of literals to the
// settled type.
#pragma once

#include "base/result.h"
#include "model/ast/kinds.h"

namespace quillmark::model::ast {

class Scope;

// The default unifier: x is the declared or expected type, y the value's.
// Returns the type to apply to the value side with SetLiteralTypes, or null
// when there is nothing to apply; an error when the two cannot agree.
[[nodiscard]] base::Result<TypePtr> InferZeroSizeType(Scope& scope, const NodePtr& n, const TypePtr& x,
                                                      const TypePtr& y);
// Casts every literal that the expression n combines by operators to the
// primitive type t. Literals below n are never changed in place: each is
// replaced in its parent by a cast copy, since literals may be shared between
// trees. Literals cast before a failure stay cast.
// This form also replaces n itself when it is a literal (the slot receives
// the cast copy); every node kind passes its child slot here.
[[nodiscard]] ErrorPtr SetLiteralTypes(Scope& scope, ExpressionPtr& n, const TypePtr& t);
// The same for a node without a slot: a literal n is cast in place, so the
// caller must own it.
[[nodiscard]] ErrorPtr SetLiteralTypes(Scope& scope, const NodePtr& n, const TypePtr& t);
// Casts one literal in place (its Value where the kind changes, its Type to
// t itself); on an error the literal is unchanged.
[[nodiscard]] ErrorPtr CastLiteralToType(Literal& n, const TypePrimitivePtr& t);
// Applies the outcome of unification to a declared value: with a zeroType,
// SetLiteralTypes of the value; else a composite literal value without type
// takes nodeType. This form replaces a literal value in its slot by a cast
// copy; the const form casts a literal value in place.
[[nodiscard]] ErrorPtr SetValueTypes(Scope& scope, const TypePtr& nodeType, ExpressionPtr& nodeValue,
                                     const TypePtr& valueType, const TypePtr& zeroType);
[[nodiscard]] ErrorPtr SetValueTypes(Scope& scope, const TypePtr& nodeType, const ExpressionPtr& nodeValue,
                                     const TypePtr& valueType, const TypePtr& zeroType);

}  // namespace quillmark::model::ast
