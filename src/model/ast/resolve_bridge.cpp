// The queries of generic instances, wildcards and struct types as the
// resolution files call them.
#include "model/ast/resolve_internal.h"
#include "model/ast/scope.h"

namespace quillmark::model::ast::internal {

base::Result<bool> InstanceMatches(Scope& scope, TypeGenericInstance& instance, const TypePtr& t) {
  return instance.IsMatchingType(scope, t);
}
base::Result<bool> WildcardMatches(Scope& scope, TypeWildcard& wildcard, const TypePtr& t) {
  return wildcard.IsMatchingType(scope, t);
}
base::Result<bool> StructInheritsFrom(Scope& scope, TypeStruct& t, const TypeStructPtr& super) {
  return t.InheritsFrom(scope, *super);
}
base::Result<bool> StructImplementsExplicitly(Scope& scope, TypeStruct& t, const TypeStructPtr& super) {
  return t.ImplementsExplicitly(scope, *super);
}

}  // namespace quillmark::model::ast::internal
