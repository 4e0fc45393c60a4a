// Mocks: substitute values of an interface type that record the calls made
// on them, with their verification against the interface and the passing of
// the methods' declared types to the recorded values.
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/unify.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {
NodePtr Self(const Node* n) { return std::const_pointer_cast<Node>(n->shared_from_this()); }

base::Result<TypeStructPtr> ResolveInterface(Scope& scope, const TypePtr& t) {
  auto r = ResolveReferencesAndAliases(scope, t);
  if (!r.ok()) return r.err;
  auto s = std::dynamic_pointer_cast<TypeStruct>(r.value);
  if (s == nullptr || !s->IsInterface()) return NewInternal(errors::ErrNotAnInterface, r.value);
  return s;
}

// One list of recorded values against the method's parameters or results.
ErrorPtr VerifyFunctionArguments(Scope& scope, const NodePtr& entry, const NodeList<Variable>& declared,
                                 const Expressions& recorded) {
  if (!recorded.IsNil() && recorded.empty()) return NewInternal(errors::ErrEmptyButNotNil, entry);
  if (declared.size() != recorded.size()) return NewInternal(errors::ErrIncorrectAmountOfReturnArguments, entry);
  for (size_t i = 0; i < declared.size(); ++i) {
    auto d = ResolveReferencesAndPointers(scope, declared[i] ? declared[i]->Type : nullptr);
    if (!d.ok()) return d.err;
    auto dr = Resolve(scope, d.value);
    if (!dr.ok()) return dr.err;
    auto rec = ResolveReferencesAndPointersExpressionType(scope, recorded[i]);
    if (!rec.ok()) return rec.err;
    if (CompareNodes(dr.value, rec.value) != 0) {
      auto pretty = [](const TypePtr& t) { return t ? t->ToPretty() : base::PrettyValue::Nil(); };
      return NewInternal(errors::ErrNotTheSameType,
                         base::MakeData(base::PrettyValue::List("[]ast.Type", {pretty(dr.value), pretty(rec.value)})));
    }
  }
  return nullptr;
}

using SlotOperation = ErrorPtr (*)(Scope&, ExpressionPtr&, const TypePtr&);

// Calls op on each recorded value's slot with the declared type at its place.
ErrorPtr PassTypes(Scope& scope, const NodePtr& entry, const NodeList<Variable>& declared, Expressions& values,
                   SlotOperation op) {
  for (size_t i = 0; i < values.size(); ++i) {
    // Verification refuses entries with more values than the method has
    // places; they are refused here too rather than read past the list.
    if (i >= declared.size()) return NewInternal(errors::ErrIncorrectAmountOfReturnArguments, entry);
    if (values[i] == nullptr) continue;
    if (auto err = op(scope, values[i], declared[i] ? declared[i]->Type : nullptr)) return err;
  }
  return nullptr;
}

// The mock is the caller's; an entry whose values change is replaced in it
// by a copy, since entries may be shared.
ErrorPtr PassMethodTypes(Scope& scope, Mock& mock, SlotOperation op) {
  auto iface = ResolveInterface(scope, mock.Type);
  if (!iface.ok()) return iface.err;
  auto lookup = iface.value->DeclarationsLookupWithInherits(scope);
  if (!lookup.ok()) return lookup.err;
  for (auto& slot : mock.Calls) {
    if (slot == nullptr) continue;
    auto entry = std::make_shared<MockEntry>(*slot);
    auto it = lookup.value.find(entry->MethodName);
    if (it == lookup.value.end()) {
      return NewInternal(errors::ErrUnknownFunction, base::MakeData(entry->MethodName));
    }
    auto f = std::dynamic_pointer_cast<ast::Function>(it->second);
    if (f == nullptr) return NewInternal(errors::ErrNotAFunction, it->second);
    ErrorPtr err = PassTypes(scope, entry, f->Parameters, entry->Arguments, op);
    if (err == nullptr) err = PassTypes(scope, entry, f->Returns, entry->ReturnArguments, op);
    // Values handled before an error stay changed.
    if (entry->Arguments.Items() != slot->Arguments.Items() ||
        entry->ReturnArguments.Items() != slot->ReturnArguments.Items()) {
      slot = entry;
    }
    if (err != nullptr) return err;
  }
  return nullptr;
}
}  // namespace

ErrorPtr Mock::Verify(Scope& scope) {
  auto r = ResolveReferencesAndAliases(scope, Type);
  if (!r.ok()) return r.err;
  auto iface = std::dynamic_pointer_cast<TypeStruct>(r.value);
  if (iface == nullptr || !iface->IsInterface()) return NewInternal(errors::ErrNotAnInterface, r.value);
  if (!Calls.IsNil() && Calls.empty()) return NewInternal(errors::ErrCallsShouldBeNilIfEmpty, Self(this));
  for (const auto& entry : Calls) {
    if (entry == nullptr) continue;
    auto found = scope.GetFunctionByName(iface, entry->MethodName);
    if (found.err != nullptr) return NewInternal(found.err, Self(this));
    if (found.function == nullptr || PathToSymbol(found.function->Name) != iface->Name) {
      return NewInternal(errors::ErrUnknownFunction, Self(this));
    }
  }
  return nullptr;
}

base::Result<TypePtr> Mock::ExpressionType(Scope& /*scope*/) { return TypePtr(Type); }

ErrorPtr Mock::AddRedundantType(Scope& scope, const TypePtr& /*t*/) {
  return PassMethodTypes(scope, *this, AddRedundantTypeInSlot);
}

ErrorPtr Mock::RemoveRedundantType(Scope& scope, const TypePtr& /*t*/) {
  return PassMethodTypes(scope, *this, RemoveRedundantTypeInSlot);
}

std::shared_ptr<Mock> Mock::Clone() const {
  auto c = std::make_shared<Mock>();
  c->Type = Type;
  if (!Calls.IsNil()) {
    c->Calls = NodeList<MockEntry>::Empty();
    for (const auto& e : Calls) c->Calls.push_back(e ? e->Clone() : nullptr);
  }
  return c;
}

// Arguments, then results, then the method name: entries of different
// methods are different even when their values agree.
int MockEntry::Compare(const Node* other) const {
  if (other == nullptr) return 1;
  if (other->KindId() != kKind) return CompareKinds(*this, *other);
  const auto& o = dynamic_cast<const MockEntry&>(*other);
  if (int c = Arguments.Compare(o.Arguments); c != 0) return c;
  if (int c = ReturnArguments.Compare(o.ReturnArguments); c != 0) return c;
  return CompareText(MethodName, o.MethodName);
}

ErrorPtr MockEntry::Verify(Scope& scope) {
  auto found = scope.GetFunctionByName(nullptr, MethodName);
  if (found.err != nullptr) return NewInternal(found.err, Self(this));
  if (found.function == nullptr) return NewInternal(errors::ErrUnknownFunction, Self(this));
  if (found.function->Receiver == nullptr) return NewInternal(errors::ErrNotAMethod, Self(this));
  if (auto err = VerifyFunctionArguments(scope, Self(this), found.function->Parameters, Arguments)) return err;
  return VerifyFunctionArguments(scope, Self(this), found.function->Returns, ReturnArguments);
}

std::shared_ptr<MockEntry> MockEntry::Clone() const {
  auto c = std::make_shared<MockEntry>();
  c->MethodName = MethodName;
  if (!Arguments.empty()) c->Arguments = Expressions(Arguments.Items());
  if (!ReturnArguments.empty()) c->ReturnArguments = Expressions(ReturnArguments.Items());
  return c;
}

}  // namespace quillmark::model::ast
