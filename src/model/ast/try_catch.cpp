// Exception handling nodes: try statements, catch clauses (which bind their
// exception variable in a level of their own) and throw statements.
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/verify_rules.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {
// The node must already be owned by a shared_ptr, since shared_from_this throws otherwise. The
// cast drops const so that the node can be attached to an error.
NodePtr Self(const Node* n) { return std::const_pointer_cast<Node>(n->shared_from_this()); }

// Lengths first, then pairwise: a longer list is never read past the end of
// the shorter one.
template <class L>
int CompareLists(const L& a, const L& b) {
  // A list of one clause sorts before a list of two, whatever the clauses contain.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    if (int c = CompareNodes(a[i].get(), b[i].get()); c != 0) return c;
  }
  return 0;
}
}  // namespace

// A null node sorts before this one. The kind test must come before the cast, because a
// dynamic_cast to a reference throws on a mismatch. After that the first differing part decides:
// body, catch clauses, then finally.
int Try::Compare(const Node* other) const {
  if (other == nullptr) return 1;
  if (other->KindId() != kKind) return CompareKinds(*this, *other);
  const auto& o = dynamic_cast<const Try&>(*other);
  if (int c = CompareNodes(Body.get(), o.Body.get()); c != 0) return c;
  if (int c = CompareLists(Catch, o.Catch); c != 0) return c;
  return CompareNodes(Finally.get(), o.Finally.get());
}

int Catch::Compare(const Node* other) const {
  if (other == nullptr) return 1;
  if (other->KindId() != kKind) return CompareKinds(*this, *other);
  const auto& o = dynamic_cast<const ast::Catch&>(*other);
  if (int c = CompareNodes(Exception.get(), o.Exception.get()); c != 0) return c;
  if (int c = CompareLists(Types, o.Types); c != 0) return c;
  return CompareNodes(Body.get(), o.Body.get());
}

ErrorPtr Try::Verify(Scope& /*scope*/) {
  // A try with only a finally block passes, but its clause list must then be nil: the next check
  // refuses a list that exists and is empty.
  if (Catch.empty() && Finally == nullptr) return NewInternal(errors::ErrMissingCatchOrFinally, Self(this));
  if (!Catch.IsNil() && Catch.empty()) return NewInternal(errors::ErrCatchShouldBeNilIfEmpty, Self(this));
  return nullptr;
}

ErrorPtr Catch::Verify(Scope& scope) {
  if (Exception == nullptr || Exception->Name.empty()) return NewInternal(errors::ErrMissingName, Self(this));
  if (Types.empty()) return NewInternal(errors::ErrMissingType, Self(this));
  for (const auto& t : Types) {
    if (auto err = VerifyTypeIsConcrete(scope, t)) return err;
  }
  return nullptr;
}

// Resolves the type before pushing the level, so an error leaves the scope's levels as they were.
// The name is bound to a new Variable with the resolved type; the Exception node itself is not
// changed.
ErrorPtr Catch::ScopeVisit(Scope& scope) {
  if (Exception == nullptr) return NewInternal(errors::ErrMissingName, Self(this));
  auto r = Resolve(scope, Exception->Type);
  if (!r.ok()) return r.err;
  scope.Push();
  auto v = std::make_shared<Variable>();
  v->Name = Exception->Name;
  v->Type = r.value;
  scope.Add(v->Name, v);
  return nullptr;
}

// Drops the level pushed by ScopeVisit, so it may only follow a visit that succeeded; otherwise it
// would remove a level belonging to an enclosing node.
void Catch::ScopeExit(Scope& scope) { scope.Pop(); }

ErrorPtr Throw::Verify(Scope& /*scope*/) {
  if (Expression == nullptr) return NewInternal(errors::ErrMissingExpression, Self(this));
  return nullptr;
}

}  // namespace quillmark::model::ast
