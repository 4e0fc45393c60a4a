// Data-access tracking per scope level.
#include "model/ast/flow/data_access.h"

#include "model/ast/kinds.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast::flow {

DataAccess NewDataAccess() { return DataAccess(); }

// A null n fails both casts and so ends in the same error as an unsupported node.
base::Result<std::string> extractIdentifier(const NodePtr& n) {
  if (auto id = std::dynamic_pointer_cast<Identifier>(n)) return id->Name;
  if (auto v = std::dynamic_pointer_cast<Variable>(n)) return v->Name;
  return NewInternal(errors::ErrUnsupportedASTNode, n);
}

void DataAccess::Pop() {
  // The constructor starts with one level and the other methods use back(), which needs at least
  // one to exist.
  if (scopes.size() <= 1) base::Raise("cannot remove last scope level");
  scopes.pop_back();
}

// An alias registered before a Push is not seen in the new level; it resolves again after the
// matching Pop.
std::string DataAccess::resolveAlias(const std::string& name) const {
  const std::string* original = scopes.back().aliasToIdentifier.Find(name);
  return original == nullptr ? name : *original;
}

ErrorPtr DataAccess::setLastAccess(const NodePtr& n, accessKind kind) {
  auto name = extractIdentifier(n);
  if (name.err) return name.err;
  // The record is filed under the resolved name: with y standing for x, a read through y also
  // shows when x is asked for.
  scopes.back().lastAccess.Set(resolveAlias(name.value), kind);
  return nullptr;
}

ErrorPtr DataAccess::Read(Scope& /*scope*/, const NodePtr& n) { return setLastAccess(n, accessKindRead); }

ErrorPtr DataAccess::Write(Scope& /*scope*/, const NodePtr& n) { return setLastAccess(n, accessKindWrite); }

base::Result<bool> DataAccess::IsLastAccessRead(Scope& /*scope*/, const NodePtr& n) const {
  auto name = extractIdentifier(n);
  if (name.err) return {false, name.err};
  const accessKind* last = scopes.back().lastAccess.Find(resolveAlias(name.value));
  // A name last written and a name with no record both answer false.
  return last != nullptr && *last == accessKindRead;
}

// An access recorded earlier under alias itself is no longer found, since lookups now go to
// original.
void DataAccess::RegisterAlias(const std::string& alias, const std::string& original) {
  scopes.back().aliasToIdentifier.Set(alias, original);
}

}  // namespace quillmark::model::ast::flow
