// Calls: binding of explicit type arguments, inference of argument literal
// types from the callee's parameters, verification and the call's type.
#include <string>

#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/resolve_internal.h"
#include "model/ast/scope.h"
#include "model/ast/unify.h"
#include "model/ast/verify_rules.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

// Runs fn between a successful ScopeVisit of the call and its ScopeExit.
template <class T, class Fn>
T WithTypeArguments(Call& call, Scope& scope, Fn&& fn) {
  // A failed visit has already put the scope back, so the error leaves before the guard exists and
  // no level is popped twice. T is built from the error, which serves both ErrorPtr and Result
  // callers.
  if (ErrorPtr err = call.ScopeVisit(scope)) return T(err);
  // The destructor leaves the scope on every return path of fn. The return value is built before
  // it runs, so fn can finish resolving types while the bindings are still in place.
  struct Exit {
    Call& call;
    Scope& scope;
    ~Exit() { call.ScopeExit(scope); }
  } exit{call, scope};
  return fn();
}

}  // namespace

// Binds the callee's type parameter names to this call's type arguments in a scope level of their
// own. A call without type arguments pushes nothing, and ScopeExit tests the same condition, so
// TypeArguments must not turn empty or non-empty between the two.
ErrorPtr Call::ScopeVisit(Scope& scope) {
  if (TypeArguments.empty()) return nullptr;
  const int level0 = scope.CurrentScopeLevel();
  scope.Push();
  // Failures after the push go through here, so the caller gets the scope back at its old level
  // and must not call ScopeExit.
  auto fail = [&](ErrorPtr err) {
    scope.PopToScopeLevel(level0);
    return err;
  };
  FunctionLookup found = scope.GetFunctionWithEffectiveReceiver(Function);
  if (found.err != nullptr) return fail(NewInternal(found.err, Function));
  if (found.function == nullptr) return fail(NewInternal(errors::ErrUnknownFunction, shared_from_this()));
  const auto& params = found.function->TypeParameters;
  if (TypeArguments.size() != params.size()) {
    return fail(NewInternal(errors::ErrCallHasIncorrectAmountOfTypeParameters, shared_from_this()));
  }
  // All arguments are resolved before the first name is bound. With parameters A, B and arguments
  // B, A taken from the caller's scope, binding A at once would make the second argument resolve
  // to the new A instead of the caller's.
  std::vector<TypePtr> resolved;
  for (const auto& a : TypeArguments) {
    auto r = Resolve(scope, a);
    if (!r.ok()) return fail(r.err);
    resolved.push_back(r.value);
  }
  for (size_t i = 0; i < params.size(); ++i) {
    // An absent parameter is skipped together with the argument at its index; the later pairs
    // still line up.
    if (params[i] == nullptr) continue;
    const std::string& name = params[i]->Name;
    // A name that is already local, as when two parameters share it, is removed first, so the
    // later binding takes its place.
    if (scope.GetLocal(name) != nullptr) scope.UnsafeRemoveLocal(name);
    scope.Add(name, resolved[i]);
  }
  return nullptr;
}

// Undoes the one level that a successful ScopeVisit pushed.
void Call::ScopeExit(Scope& scope) {
  if (!TypeArguments.empty()) scope.Pop();
}

// Matches arguments to parameters by index, lets infer unify each pair of types, and writes the
// result into the argument's literals. It stops at the first error, and arguments typed before
// that keep their types.
ErrorPtr Call::InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) {
  return WithTypeArguments<ErrorPtr>(*this, scope, [&]() -> ErrorPtr {
    auto self = shared_from_this();
    FunctionLookup found = scope.GetFunctionWithEffectiveReceiver(Function);
    if (found.err != nullptr) return NewInternal(found.err, self);
    if (found.function == nullptr) return NewInternal(errors::ErrUnknownFunction, self);
    const auto& params = found.function->Parameters;
    if (Arguments.size() != params.size()) return NewInternal(errors::ErrCallHasIncorrectAmountOfParameters, self);
    for (size_t i = 0; i < params.size(); ++i) {
      // A reference to the slot, not a copy of the pointer, because SetLiteralTypes is handed the
      // slot itself and can put another expression there.
      ExpressionPtr& arg = Arguments[i];
      if (arg == nullptr || params[i] == nullptr) return NewInternal(errors::ErrMissingExpression, self);
      auto at = arg->ExpressionType(scope);
      if (!at.ok()) return at.err;
      // Resolved with the type arguments bound, so a parameter declared as T is seen as the type
      // that this call gives for T.
      auto pt = Resolve(scope, params[i]->Type);
      if (!pt.ok()) return pt.err;
      TypePtr paramType = ReplaceTypeParametersWithReferences(pt.value);
      // Wildcards in the parameter type are matched against the argument's type first, so infer
      // gets the replaced type.
      auto replaced = TypeWithReplacedWildcardMatches(scope, paramType, at.value);
      if (!replaced.ok()) return replaced.err;
      auto u = infer(scope, self, replaced.value, at.value);
      if (!u.ok()) return u.err;
      // A null result without an error means there is nothing to set, and the argument stays as it
      // is.
      if (u.value != nullptr) {
        if (ErrorPtr err = SetLiteralTypes(scope, arg, u.value)) return err;
      }
    }
    return nullptr;
  });
}

// Checks the callee's form and the receiver in the caller's scope, then binds the type arguments
// and checks the receiver's declared type, the counts and the arguments inside that scope.
ErrorPtr Call::Verify(Scope& scope) {
  auto self = shared_from_this();
  if (auto sel = std::dynamic_pointer_cast<ExpressionSelect>(Function)) {
    // A selector must already be in the form that FunctionName gives; one that it would change is
    // rejected.
    if (sel->Selector != FunctionName(sel->Selector)) return NewInternal(errors::ErrMethodNameIsInvalid, self);
  }
  if (auto fn = std::dynamic_pointer_cast<ast::Function>(Function)) {
    // A function written directly as the callee must have no name.
    if (!fn->Name.empty()) return NewInternal(errors::ErrMisplacedFunctionDeclaration, self);
  }
  FunctionLookup found = scope.GetFunctionWithEffectiveReceiver(Function);
  if (found.err != nullptr) return NewInternal(found.err, self);
  if (found.function == nullptr) return NewInternal(errors::ErrUnknownFunction, self);
  const FunctionPtr& callee = found.function;

  TypePtr receiverType;
  bool related = false;
  // The receiver belongs to the caller, so its type is worked out before the callee's type
  // parameter names are bound; otherwise an equal name in the caller's type could be read as the
  // callee's.
  if (found.receiver != nullptr) {
    if (callee->Receiver == nullptr) return NewInternal(errors::ErrMissingReceiver, callee);
    auto rt = found.receiver->ExpressionType(scope);
    if (!rt.ok()) return rt.err;
    auto peeled = ResolveReferences(scope, rt.value);
    if (!peeled.ok()) return peeled.err;
    receiverType = peeled.value;
    auto rel = InheritsOrImplements(scope, receiverType, callee->Receiver->Type);
    if (!rel.ok()) return rel.err;
    related = rel.value;
    // Inheritance or implementation settles the matter. An unrelated receiver is resolved further,
    // to be compared for equality once the type arguments are bound.
    if (!related) {
      auto r = Resolve(scope, receiverType);
      if (!r.ok()) return r.err;
      receiverType = r.value;
    }
  }

  return WithTypeArguments<ErrorPtr>(*this, scope, [&]() -> ErrorPtr {
    if (found.receiver != nullptr && !related) {
      // The declared receiver type is the callee's, so it is resolved in here, where its type
      // parameters stand for the type arguments.
      auto want = Resolve(scope, callee->Receiver->Type);
      if (!want.ok()) return want.err;
      if (CompareNodes(receiverType, want.value) != 0) {
        return NewInternal(errors::ErrNotTheSameType, internal::ListData({receiverType, callee->Receiver->Type}));
      }
    } else if (found.receiver == nullptr && callee->Receiver != nullptr) {
      return NewInternal(errors::ErrMissingReceiver, callee);
    }
    // ScopeVisit compares the counts when there are type arguments. This check also catches the
    // call that gives none to a callee with one or more, for which ScopeVisit returns early.
    if (TypeArguments.size() != callee->TypeParameters.size()) {
      return NewInternal(errors::ErrCallHasIncorrectAmountOfTypeParameters, self);
    }
    // The list tells nil from empty, and absent type arguments must be nil. The counts are equal
    // by now, so the callee has no type parameters either.
    if (!TypeArguments.IsNil() && TypeArguments.empty()) {
      return NewInternal(errors::ErrTypeParametersShouldBeNilIfEmpty,
                         base::MakeData(base::PrettyValue::List("ast.Types", {})));
    }
    for (const auto& a : TypeArguments) {
      if (ErrorPtr err = VerifyTypeIsConcrete(scope, a)) return err;
    }
    // Must come before the loop, which indexes the callee's parameters with the argument's index.
    if (Arguments.size() != callee->Parameters.size()) {
      return NewInternal(errors::ErrCallHasIncorrectAmountOfParameters, self);
    }
    if (!Arguments.IsNil() && Arguments.empty()) return NewInternal(errors::ErrEmptyExpressions, callee);
    for (size_t i = 0; i < Arguments.size(); ++i) {
      const auto& arg = Arguments[i];
      const auto& param = callee->Parameters[i];
      if (arg == nullptr || param == nullptr) return NewInternal(errors::ErrMissingExpression, self);
      auto at = arg->ExpressionType(scope);
      if (!at.ok()) return at.err;
      auto c = VerifyCompatibilityOfUnresolvedTypes(scope, param->Type, at.value);
      if (c.err != nullptr) return NewInternal(c.err, self);
    }
    return VerifyExpressionIsNotVariable(std::dynamic_pointer_cast<Expression>(self));
  });
}

// The type of the first declared return; further returns are not consulted. Without type arguments
// it is handed out as declared. With them it is resolved here, while the bindings exist: for a
// callee returning T, called with a 32-bit int for T, the result is that int type.
base::Result<TypePtr> Call::ExpressionType(Scope& scope) {
  return WithTypeArguments<base::Result<TypePtr>>(*this, scope, [&]() -> base::Result<TypePtr> {
    FunctionLookup found = scope.GetFunctionWithEffectiveReceiver(Function);
    if (found.err != nullptr) return found.err;
    if (found.function == nullptr) return NewInternal(errors::ErrUnknownFunction, shared_from_this());
    const auto& returns = found.function->Returns;
    if (returns.empty() || returns[0] == nullptr) {
      return NewInternal(errors::ErrMissingReturnType, shared_from_this());
    }
    if (TypeArguments.empty()) return returns[0]->Type;
    auto r = Resolve(scope, returns[0]->Type);
    if (!r.ok()) return r.err;
    return ReplaceTypeParametersWithReferences(r.value);
  });
}

namespace {
template <class Op>
ErrorPtr PassToArguments(Call& call, Scope& scope, Op&& op) {
  // Hands op each argument slot with the declared type of its parameter. The type arguments are
  // not bound here, so op sees parameter types as the callee declares them.
  FunctionLookup found = scope.GetFunctionWithEffectiveReceiver(call.Function);
  if (found.err != nullptr) return found.err;
  if (found.function == nullptr) return NewInternal(errors::ErrUnknownFunction, call.Function);
  const auto& params = found.function->Parameters;
  for (size_t i = 0; i < call.Arguments.size(); ++i) {
    // Found while walking: with three arguments and two parameters, op has already run on the
    // first two when the error is returned.
    if (i >= params.size()) {
      return NewInternal(errors::ErrCallHasIncorrectAmountOfParameters, call.shared_from_this());
    }
    auto& arg = call.Arguments[i];
    if (arg == nullptr || params[i] == nullptr) continue;
    if (ErrorPtr err = op(arg, params[i]->Type)) return err;
  }
  return nullptr;
}
}  // namespace

// The type expected of the call itself plays no part, since what an argument's context implies
// comes from the callee's parameter.
ErrorPtr Call::AddRedundantType(Scope& scope, const TypePtr& /*t*/) {
  return PassToArguments(*this, scope,
                         [&](ExpressionPtr& a, const TypePtr& pt) { return AddRedundantTypeInSlot(scope, a, pt); });
}
ErrorPtr Call::RemoveRedundantType(Scope& scope, const TypePtr& /*t*/) {
  return PassToArguments(*this, scope,
                         [&](ExpressionPtr& a, const TypePtr& pt) { return RemoveRedundantTypeInSlot(scope, a, pt); });
}

}  // namespace quillmark::model::ast
