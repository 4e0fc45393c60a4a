// Internal helpers of type resolution shared by the resolution, predicate,
// unification and verification files; not for use outside this folder.
#pragma once

#include "base/result.h"
#include "model/ast/kinds.h"
#include "model/ast/resolve.h"

namespace quillmark::model::ast::internal {

// The CompoundError(ErrUnresolvedType, reference, lookup error) with which
// every function but Resolve reports a failed lookup.
[[nodiscard]] ErrorPtr UnresolvedType(const TypePtr& reference, const ErrorPtr& lookup);
// The error for a chain of references that leads back to itself.
[[nodiscard]] ErrorPtr CyclicType(const TypePtr& reference);
// The most references a single peel follows before it reports a cycle.
inline constexpr int kMaxReferenceHops = 4096;

// The queries of generic instances, wildcards and struct types.
[[nodiscard]] base::Result<bool> InstanceMatches(Scope& scope, TypeGenericInstance& instance, const TypePtr& t);
[[nodiscard]] base::Result<bool> WildcardMatches(Scope& scope, TypeWildcard& wildcard, const TypePtr& t);
[[nodiscard]] base::Result<bool> StructInheritsFrom(Scope& scope, TypeStruct& t, const TypeStructPtr& super);
[[nodiscard]] base::Result<bool> StructImplementsExplicitly(Scope& scope, TypeStruct& t, const TypeStructPtr& super);

// A list datum for errors.
[[nodiscard]] base::DataPtr ListData(std::initializer_list<base::DataPtr> items);

}  // namespace quillmark::model::ast::internal
