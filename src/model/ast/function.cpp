// Functions: scope visit and exit, verification with the missing-return
// test, the function type and the splitting of variadic call arguments.
#include <string>

#include "model/ast/kinds.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/ast/verify_rules.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

bool HasNamedReceiver(const Function& f) { return f.Receiver != nullptr && !f.Receiver->Name.empty(); }

// The number of the receiver's type's type parameters that the function's
// own list begins with (0 for an alias receiver and without a named
// receiver). ScopeVisit and ScopeExit both use it, so that the levels popped
// are always the levels pushed.
struct ReceiverTypeParameters {
  TypeStructPtr structure;  // the receiver's struct when it has type parameters
  size_t count = 0;
  ErrorPtr err;
};
ReceiverTypeParameters ReceiverTypeParametersOf(Scope& scope, const Function& f) {
  ReceiverTypeParameters out;
  if (!HasNamedReceiver(f)) return out;
  auto p = ResolveReferencesAndPointers(scope, f.Receiver->Type);
  if (!p.ok()) {
    out.err = p.err;
    return out;
  }
  if (p.value != nullptr && p.value->KindId() == NodeKind::TypeAlias) return out;
  auto s = ResolveGenericInstanceAndStruct(scope, f.Receiver->Type);
  if (s.err != nullptr) {
    out.err = s.err;
    return out;
  }
  out.count = s.structure->TypeParameters.size();
  if (out.count > 0) out.structure = s.structure;
  return out;
}

// Binds each parameter by its name in the innermost level; of two equal names
// the later one counts.
void BindTypeParameters(Scope& scope, const NodeList<TypeGenericParameter>& params, size_t from) {
  for (size_t i = from; i < params.size(); ++i) {
    const auto& p = params[i];
    if (p == nullptr) continue;
    if (scope.GetLocal(p->Name) != nullptr) scope.UnsafeRemoveLocal(p->Name);
    scope.Add(p->Name, p);
  }
}

std::shared_ptr<Variable> NewVariable(const std::string& name, const TypePtr& type) {
  auto v = std::make_shared<Variable>();
  v->Name = name;
  v->Type = type;
  return v;
}

ErrorPtr MissingReturn(const NodePtr& n);

bool IsTrueLiteral(const ExpressionPtr& e) {
  auto lit = std::dynamic_pointer_cast<Literal>(e);
  return lit != nullptr && lit->Type != nullptr && lit->Type->Kind == TypePrimitiveKind::Bool && lit->Value == "true";
}

// Whether a "break" below n leaves the statement n belongs to: breaks inside
// a nested loop or switch leave that one, and function literals are separate
// bodies.
bool HasBreakOut(const NodePtr& n) {
  if (n == nullptr) return false;
  switch (n->KindId()) {
    case NodeKind::StatementBranch:
      return dynamic_cast<StatementBranch&>(*n).Kind == "break";
    case NodeKind::StatementLoop:
    case NodeKind::StatementSwitch:
    case NodeKind::Function:
      return false;
    default:
      break;
  }
  for (const Field& f : FieldsOf(*n)) {
    if (f.type == FieldType::Child) {
      if (HasBreakOut(f.child->get(f.ptr))) return true;
    } else if (f.type == FieldType::ChildList) {
      size_t count = f.list->size(f.ptr);
      for (size_t j = 0; j < count; ++j) {
        if (HasBreakOut(f.list->get(f.ptr, j))) return true;
      }
    }
  }
  return false;
}

// The terminating-statement rules: whether control can fall off the end of n.
// Passes (null) or gives the plain ErrMissingReturnStatement.
ErrorPtr MissingReturn(const NodePtr& n) {
  const ErrorPtr& fail = errors::ErrMissingReturnStatement;
  if (n == nullptr) return fail;
  switch (n->KindId()) {
    case NodeKind::StatementReturn:
    case NodeKind::Throw:
    case NodeKind::Unsupported:
    case NodeKind::ExpressionPartialPath:
      return nullptr;
    case NodeKind::StatementBlock: {
      auto& b = dynamic_cast<StatementBlock&>(*n);
      if (b.List.empty()) return fail;
      return MissingReturn(b.List[b.List.size() - 1]);
    }
    case NodeKind::StatementIf: {
      auto& s = dynamic_cast<StatementIf&>(*n);
      // Without an else part the condition may be false and control goes on.
      if (s.Body == nullptr || s.Else == nullptr) return fail;
      if (ErrorPtr err = MissingReturn(s.Body)) return err;
      return MissingReturn(s.Else);
    }
    case NodeKind::StatementSwitch: {
      // Without a default clause no case may match; a "break" anywhere in a
      // case (not inside a nested loop or switch) leaves the switch.
      auto& s = dynamic_cast<StatementSwitch&>(*n);
      if (s.Cases.empty()) return fail;
      bool hasDefault = false;
      for (const auto& c : s.Cases) {
        if (c == nullptr) return fail;
        if (c->List.IsNil()) hasDefault = true;
        if (ErrorPtr err = MissingReturn(c)) return err;
        if (HasBreakOut(c->Body)) return fail;
      }
      return hasDefault ? nullptr : fail;
    }
    case NodeKind::ClauseCase: {
      auto& c = dynamic_cast<ClauseCase&>(*n);
      if (c.Body == nullptr || c.Body->List.empty()) return fail;
      const auto& last = c.Body->List[c.Body->List.size() - 1];
      if (last != nullptr && last->KindId() == NodeKind::StatementBranch) {
        return dynamic_cast<StatementBranch&>(*last).Kind == "break" ? fail : nullptr;
      }
      return MissingReturn(c.Body);
    }
    case NodeKind::Try: {
      // A finally that ends the function decides alone; one that completes
      // normally hands control back to whatever the body or catch did.
      auto& t = dynamic_cast<Try&>(*n);
      if (t.Finally != nullptr && MissingReturn(t.Finally) == nullptr) return nullptr;
      if (t.Body != nullptr) {
        if (ErrorPtr err = MissingReturn(t.Body)) return err;
      }
      for (const auto& c : t.Catch) {
        if (c == nullptr) return fail;
        if (ErrorPtr err = MissingReturn(c->Body)) return err;
      }
      return nullptr;
    }
    case NodeKind::StatementLoop: {
      // An endless loop ("for {}", "while (true)") that nothing breaks out of
      // never falls off its end.
      auto& l = dynamic_cast<StatementLoop&>(*n);
      bool endless = (l.PreCondition == nullptr || IsTrueLiteral(l.PreCondition)) &&
                     (l.PostCondition == nullptr || IsTrueLiteral(l.PostCondition));
      if (endless && !HasBreakOut(l.Body) && !HasBreakOut(l.Post)) return nullptr;
      return fail;
    }
    default:
      return fail;
  }
}

}  // namespace

std::set<std::string> Function::TypeParameterNames() const {
  std::set<std::string> out;
  for (const auto& p : TypeParameters) {
    if (p != nullptr) out.insert(p->Name);
  }
  return out;
}

bool Function::HasVariadicParameter() const {
  if (Parameters.empty()) return false;
  const auto& last = Parameters[Parameters.size() - 1];
  return last != nullptr && last->Type != nullptr && last->Type->KindId() == NodeKind::TypeVariadicParameter;
}

Function::VariadicSplit Function::VariadicParameters(const Expressions& callParameters) const {
  VariadicSplit out;
  if (!HasVariadicParameter()) return out;
  size_t n = Parameters.size();
  auto variadic = std::dynamic_pointer_cast<TypeVariadicParameter>(Parameters[n - 1]->Type);
  auto array = std::dynamic_pointer_cast<TypeArray>(variadic->Type);
  if (array == nullptr) {
    out.err = NewInternal(errors::ErrUnsupportedType, variadic);
    return out;
  }
  // Fewer arguments than fixed parameters: the fixed list holds what there is.
  if (n >= 2) {
    out.fixed = Expressions::Empty();
    for (size_t i = 0; i + 1 < n && i < callParameters.size(); ++i) out.fixed.push_back(callParameters[i]);
  }
  out.elementType = array->Type;
  for (size_t i = n - 1; i < callParameters.size(); ++i) out.variadic.push_back(callParameters[i]);
  return out;
}

void Function::Set(const ast::Function& f) {
  Modifier = f.Modifier;
  Receiver = f.Receiver;
  Name = f.Name;
  TypeParameters = f.TypeParameters;
  Parameters = f.Parameters;
  Returns = f.Returns;
  Throws = f.Throws;
  Body = f.Body;
}

base::Result<TypePtr> Function::ExpressionType(Scope& /*scope*/) {
  auto t = std::make_shared<ast::Function>();
  t->Modifier = ModifierFunctionType;
  t->Name = Name;
  t->TypeParameters = TypeParameters;
  t->Parameters = Parameters;
  t->Returns = Returns;
  t->Throws = Throws;
  return TypePtr(t);
}

ErrorPtr Function::AddRedundantType(Scope& /*scope*/, const TypePtr& /*t*/) {
  return NewInternal(errors::ErrUnsupportedNode, shared_from_this());
}
ErrorPtr Function::RemoveRedundantType(Scope& /*scope*/, const TypePtr& /*t*/) {
  return NewInternal(errors::ErrUnsupportedNode, shared_from_this());
}

ErrorPtr Function::ScopeVisit(Scope& scope) {
  const int level0 = scope.CurrentScopeLevel();
  bool called = false;
  auto fail = [&](ErrorPtr err) {
    if (called) scope.Return();
    scope.PopToScopeLevel(level0);
    return err;
  };
  auto self = std::dynamic_pointer_cast<ast::Function>(shared_from_this());

  ReceiverTypeParameters k = ReceiverTypeParametersOf(scope, *this);
  if (k.err != nullptr) return fail(k.err);
  if (k.count > 0) {
    const auto& first = k.structure->TypeParameters[0];
    bool bound = first != nullptr && scope.GetLocal(first->Name) != nullptr;
    scope.Push();
    // The struct's own visit already binds its type parameters.
    if (!bound) BindTypeParameters(scope, k.structure->TypeParameters, 0);
  }
  if (HasNamedReceiver(*this)) {
    scope.Push();
    auto t = Resolve(scope, Receiver->Type);
    if (!t.ok()) return fail(t.err);
    scope.Add(Receiver->Name, NewVariable(Receiver->Name, t.value));
  }
  scope.Call(self);
  called = true;
  if (TypeParameters.size() > k.count) {
    scope.Push();
    BindTypeParameters(scope, TypeParameters, k.count);
  }
  if (!Parameters.empty()) {
    scope.Push();
    for (const auto& p : Parameters) {
      if (p == nullptr) continue;
      auto t = Resolve(scope, p->Type);
      if (!t.ok()) return fail(t.err);
      scope.Add(p->Name, NewVariable(p->Name, ReplaceTypeParametersWithReferences(t.value)));
    }
  }
  return nullptr;
}

void Function::ScopeExit(Scope& scope) {
  // Computed as the visit did, below the levels the visit pushed.
  ReceiverTypeParameters k = ReceiverTypeParametersOf(scope, *this);
  if (k.err != nullptr) base::Raise(k.err);
  if (!Parameters.empty()) scope.Pop();
  if (TypeParameters.size() > k.count) scope.Pop();
  scope.Return();
  if (HasNamedReceiver(*this)) scope.Pop();
  if (k.count > 0) scope.Pop();
}

ErrorPtr Function::Verify(Scope& scope) {
  auto self = shared_from_this();
  auto fail = [&](const ErrorPtr& e) { return NewInternal(e, self); };
  if (Receiver != nullptr && Receiver->Type == nullptr) return fail(errors::ErrMissingType);
  if (!TypeParameters.IsNil() && TypeParameters.empty()) return fail(errors::ErrTypeParametersShouldBeNilIfEmpty);
  if (!Parameters.IsNil() && Parameters.empty()) return fail(errors::ErrParametersShouldBeNilIfEmpty);
  for (size_t i = 0; i < Parameters.size(); ++i) {
    const auto& p = Parameters[i];
    if (p == nullptr || p->Name.empty()) return NewInternal(errors::ErrMissingName, p);
    if (ErrorPtr err = VerifyIdentifierName(p->Name)) return NewInternal(err, p);
    if (i + 1 < Parameters.size() && p->Type != nullptr && p->Type->KindId() == NodeKind::TypeVariadicParameter) {
      std::vector<base::PrettyValue> el;
      for (const auto& q : Parameters) el.push_back(q ? q->ToPretty() : base::PrettyValue::Nil());
      return NewInternal(errors::ErrInvalidVariadicParameterPosition,
                         base::MakeData(base::PrettyValue::List("[]*ast.Variable", std::move(el))));
    }
  }
  if (!Returns.IsNil() && Returns.empty()) return fail(errors::ErrReturnsShouldBeNilIfEmpty);
  for (const auto& r : Returns) {
    if (r == nullptr || r->Name.empty()) continue;
    if (ErrorPtr err = VerifyIdentifierName(r->Name)) return NewInternal(err, r);
  }
  if (Modifier.IsAbstract() && Modifier.IsStatic()) return fail(errors::ErrModifierCantBeAbstractAndStatic);
  if (Modifier.IsAbstract()) {
    if (Body != nullptr) return fail(errors::ErrMissingBodyOrAbstractModifer);
  } else if (Body != nullptr && Modifier.IsFunctionType()) {
    return fail(errors::ErrFunctionTypeCantHaveBody);
  } else if (Body == nullptr && !Modifier.IsFunctionType()) {
    return fail(errors::ErrMissingBody);
  }
  if (Modifier.IsFunctionType() && Modifier.bits != ModifierFunctionType.bits) {
    return fail(errors::ErrFunctionTypeCantHaveOtherModifiers);
  }
  if (Modifier.IsInitializer() && (!Parameters.empty() || !Returns.empty())) {
    return fail(errors::ErrInitializerCannotTakeArgumentOrReturn);
  }
  if (!Throws.IsNil() && Throws.empty()) return fail(errors::ErrThrowsShouldBeNilIfEmpty);
  std::vector<TypeNamedPtr> thrown;
  for (const auto& t : Throws) {
    if (ErrorPtr err = VerifyTypeIsConcrete(scope, t)) return err;
    std::string name = t != nullptr ? t->TypeName() : "";
    if (name.empty()) return NewInternal(errors::ErrMissingName, t);
    if (ErrorPtr err = VerifyIdentifierName(name)) return NewInternal(err, t);
    thrown.push_back(t);
  }
  if (ErrorPtr err = CheckForTypeNamedDuplicates(thrown)) return err;
  if (Body != nullptr && !Returns.empty()) {
    if (MissingReturn(Body) != nullptr) return fail(errors::ErrMissingReturnStatement);
  }
  return VerifyExpressionIsNotVariable(std::dynamic_pointer_cast<Expression>(self));
}

}  // namespace quillmark::model::ast
