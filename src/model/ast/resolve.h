// Type resolution: the canonical and the expanded form of a type, the
// functions that peel outer layers (references, aliases, pointers, variadic
// wrappers), the struct behind a type and the matching of types with
// wildcards. None of them changes the scope or the nodes it is given, and
// none raises.
#pragma once

#include <memory>

#include "base/result.h"
#include "model/ast/kinds.h"

namespace quillmark::model::ast {

class Scope;
using TypeStructPtr = std::shared_ptr<TypeStruct>;
using TypeGenericInstancePtr = std::shared_ptr<TypeGenericInstance>;

// The canonical form: references looked up, composite types rebuilt from
// canonical parts, named structs, aliases and enums written back as
// references by name. A failed lookup returns the lookup's error itself.
[[nodiscard]] base::Result<TypePtr> Resolve(Scope& scope, const TypePtr& typ);
// The expanded form: every reference (also inside arrays, pointers, variadic
// wrappers and generic-instance arguments) replaced by its declaration;
// aliases followed when resolveAliases.
[[nodiscard]] base::Result<TypePtr> resolveAllReferences(Scope& scope, const TypePtr& typ, bool resolveAliases);
[[nodiscard]] base::Result<TypePtr> ResolveAllReferences(Scope& scope, const TypePtr& typ);
[[nodiscard]] base::Result<TypePtr> ResolveAllReferencesButAliases(Scope& scope, const TypePtr& typ);

// Peelers: remove outer layers and return the first other node (shared).
// Outer references only.
[[nodiscard]] base::Result<TypePtr> ResolveReferences(Scope& scope, const TypePtr& typ);
// References, aliases and variadic wrappers.
[[nodiscard]] base::Result<TypePtr> ResolveReferencesAndAliases(Scope& scope, const TypePtr& typ);
// References, pointers and variadic wrappers.
[[nodiscard]] base::Result<TypePtr> ResolveReferencesAndPointers(Scope& scope, const TypePtr& typ);
// References and variadic wrappers, then at most one pointer.
[[nodiscard]] base::Result<TypePtr> ResolveReferencesAndOnePointer(Scope& scope, const TypePtr& typ);
// References, pointers, aliases and variadic wrappers.
[[nodiscard]] base::Result<TypePtr> ResolveWithPointers(Scope& scope, const TypePtr& typ);
// Resolve, then ResolveReferencesAndAliases.
[[nodiscard]] base::Result<TypePtr> ResolveWithReferencesAndAliases(Scope& scope, const TypePtr& typ);

// One pointer layer removed, nothing looked up.
[[nodiscard]] TypePtr ResolvePointer(const TypePtr& typ);
// A generic instance's generic type as a named type (null when it is not
// named); any other named type unchanged.
[[nodiscard]] TypeNamedPtr ResolveGenericTypeNamed(const TypeNamedPtr& tn);

// The struct behind a type, through pointers, aliases, generic instances and
// wildcard bounds; ErrUnsupportedType for anything else.
[[nodiscard]] base::Result<TypeStructPtr> ResolveStruct(Scope& scope, const TypePtr& typ);

struct GenericInstanceAndTypeNamed {
  TypeGenericInstancePtr instance;  // null when t is no generic instance
  TypeNamedPtr named;
  ErrorPtr err;
};
struct GenericInstanceAndStruct {
  TypeGenericInstancePtr instance;
  TypeStructPtr structure;
  ErrorPtr err;
};
[[nodiscard]] GenericInstanceAndTypeNamed ResolveGenericInstanceAndTypeNamed(Scope& scope, const TypePtr& t);
[[nodiscard]] GenericInstanceAndStruct ResolveGenericInstanceAndStruct(Scope& scope, const TypePtr& t);

// A composite literal with its type in the expanded form (aliases
// followed): a copy when that changes the type, c itself otherwise; other
// expressions are returned unchanged.
[[nodiscard]] base::Result<ExpressionPtr> ResolveAllReferencesInExpression(Scope& scope, const ExpressionPtr& c);

// Whether a value of source fits where target is expected.
[[nodiscard]] base::Result<bool> IsMatchingType(Scope& scope, const TypePtr& target, const TypePtr& source);
// target with each wildcard type argument that source's argument satisfies
// replaced by that argument.
[[nodiscard]] base::Result<TypePtr> TypeWithReplacedWildcardMatches(Scope& scope, const TypePtr& target,
                                                                    const TypePtr& source);

// t with every TypeGenericParameter below its top node replaced by a new
// TypeReference of the parameter's name. Nodes on the way to a replacement
// are copied, so shared declarations stay unchanged; t itself is returned
// when nothing below it is a type parameter.
[[nodiscard]] TypePtr ReplaceTypeParametersWithReferences(const TypePtr& t);

// What each of the parameters stands for where no type argument binds it
// (a method explored on its own): its bound. A bound that leads back to its
// own parameter through the list (T extends Stream<C, T, B>, B extends
// Builder<T, C, B>) keeps those parameters as the parameters themselves, so
// that resolving the binding ends; a reference to them would follow the
// binding forever. Bounds without such a cycle are returned unchanged.
[[nodiscard]] Types TypeParameterBounds(const NodeList<TypeGenericParameter>& parameters);

}  // namespace quillmark::model::ast
