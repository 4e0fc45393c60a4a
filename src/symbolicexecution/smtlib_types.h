// The first pieces of the SMT-LIB encoding of paths: the type identifier of
// every model type that reaches a query (also the key under which a path
// registers its types), pointer-likeness, and the fitting of a value to the
// pointer encoding of its target. The sorts, the term builders and the rest
// of the encoding build on these.
#pragma once

#include <string>

#include "model/ast/kinds.h"
#include "model/smtlib/term.h"

namespace quillmark::symbolicexecution {

// The identifier atom of a type, on the type as passed (nothing resolved):
// "@Map_<key>_<value>", "@Array_<index>_<element>" / "@Slice_…" (dynamic),
// the aliased type's identifier for an alias, "@T" + the type name for named
// types (a pointer: the pointed-to type's name, "" when unnamed), kind and
// size for primitives ("int32"; the sign is no part of it). A pointer to an
// unnamed type is "@Pointer_" + the pointed-to type's identifier. Other kinds
// (no type, a variadic parameter, a wildcard) raise an internal failure
// carrying the type. The atoms go through smtlib::Symbol (quoted when a name
// holds characters a plain symbol cannot, such as the "," of generic
// instances); the String forms are the raw texts, from which composed names
// ("is-" + id, id + ".field") are made before they are quoted as a whole.
[[nodiscard]] model::smtlib::TermPtr smtLibv2TypeID(const model::ast::TypePtr& typ);
[[nodiscard]] std::string smtLibv2TypeIDString(const model::ast::TypePtr& typ);
[[nodiscard]] std::string smtLibv2TypeSliceString(const model::ast::TypeArray& arrayType);
[[nodiscard]] std::string smtLibv2TypeMapString(const model::ast::TypeMap& mapType);
[[nodiscard]] model::smtlib::TermPtr smtLibv2TypeSlice(const model::ast::TypeArray& arrayType);
[[nodiscard]] model::smtlib::TermPtr smtLibv2TypeMap(const model::ast::TypeMap& mapType);

// Maps, dynamic arrays, pointers and interfaces, exactly as passed.
[[nodiscard]] bool isPointerLike(const model::ast::TypePtr& typ);

// Whether the expression of the given type is encoded as a pointer.
[[nodiscard]] bool isAssignableToPointer(const model::ast::ExpressionPtr& e, const model::ast::TypePtr& typ);
// e wrapped in "&" when desired (as passed) is pointer-like and e is no
// pointer, in "*" when e is a pointer and desired is not; else e.
[[nodiscard]] model::ast::ExpressionPtr addOrRemovePointerTypesForSMTEncoding(const model::ast::TypePtr& desired,
                                                                            const model::ast::ExpressionPtr& e,
                                                                            const model::ast::TypePtr& eType);
// The same with e's type asked from e; a failure to type e raises.
[[nodiscard]] model::ast::ExpressionPtr addOrRemovePointerTypesForSMTEncodingByExpressionType(
    model::ast::Scope& scope, const model::ast::TypePtr& desired, const model::ast::ExpressionPtr& e);

}  // namespace quillmark::symbolicexecution
