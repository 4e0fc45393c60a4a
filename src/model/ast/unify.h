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
// primitive type t, through n's slot. Nothing below the slot is changed in
// place, since nodes may be shared between trees: each literal is cast in a
// copy, and every node on the path from a cast literal up to n is copied with
// the new child, so the slot receives a new n (n itself when nothing needed a
// cast). On an error the slot is unchanged.
[[nodiscard]] ErrorPtr SetLiteralTypes(Scope& scope, ExpressionPtr& n, const TypePtr& t);
// Casts one literal in place (its Value where the kind changes, its Type to
// t itself); on an error the literal is unchanged. The caller must own n: a
// literal that may be shared is cast through SetLiteralTypes.
[[nodiscard]] ErrorPtr CastLiteralToType(Literal& n, const TypePrimitivePtr& t);
// Applies the outcome of unification to a declared value through its slot:
// with a zeroType, SetLiteralTypes of the value; else a composite literal
// value without type takes nodeType (AddRedundantTypeInSlot).
[[nodiscard]] ErrorPtr SetValueTypes(Scope& scope, const TypePtr& nodeType, ExpressionPtr& nodeValue,
                                     const TypePtr& valueType, const TypePtr& zeroType);

// AddRedundantType and RemoveRedundantType of the expression held by slot,
// never changing that expression in place (it may be shared, like the shared
// nil, boolean and integer literals or the elements of a zero value): the
// kinds whose operation changes something (literals, composite literals, "&"
// expressions, calls and mocks) run it on a shallow copy, which takes the
// slot's place only when it differs; they pass the operation to their own
// children through these functions, so the whole changed path is copied. On
// an error the slot is unchanged. The member functions themselves change the
// node they are called on, which the caller must own.
[[nodiscard]] ErrorPtr AddRedundantTypeInSlot(Scope& scope, ExpressionPtr& slot, const TypePtr& t);
[[nodiscard]] ErrorPtr RemoveRedundantTypeInSlot(Scope& scope, ExpressionPtr& slot, const TypePtr& t);

}  // namespace quillmark::model::ast
