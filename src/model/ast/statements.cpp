// Blocks, declarations, multiple assignments and the control statements.
#include <string>

#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/resolve_internal.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/ast/unify.h"
#include "model/ast/verify_rules.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

// Marks the form in which one call supplies all values, as in a, b = f(). Gives null for no value,
// several values, or a single value that is not a call.
std::shared_ptr<Call> SingleCall(const Expressions& values) {
  if (values.size() != 1) return nullptr;
  return std::dynamic_pointer_cast<Call>(values[0]);
}

// Depth-first search by pointer identity, so an equal but separate node does not count. It follows
// child and child-list fields alone; nodes reached through other field types are not visited.
bool ContainsNodeBelow(const Node* n, const Node* target) {
  if (n == nullptr) return false;
  if (n == target) return true;
  for (const Field& f : FieldsOf(*n)) {
    if (f.type == FieldType::Child) {
      if (ContainsNodeBelow(f.child->get(f.ptr).get(), target)) return true;
    } else if (f.type == FieldType::ChildList) {
      size_t count = f.list->size(f.ptr);
      for (size_t j = 0; j < count; ++j) {
        if (ContainsNodeBelow(f.list->get(f.ptr, j).get(), target)) return true;
      }
    }
  }
  return false;
}

// The condition's type, as written, must be the boolean primitive kind.
ErrorPtr VerifyBooleanCondition(Scope& scope, const ExpressionPtr& condition, const NodePtr& statement) {
  // The condition is dereferenced at once, so callers have to reject a null one first.
  auto t = condition->ExpressionType(scope);
  if (!t.ok()) return t.err;
  if (!IsBoolean(t.value)) return NewInternal(errors::ErrNotABooleanType, statement);
  return nullptr;
}

}  // namespace

// --- StatementBlock --------------------------------------------------------------

ErrorPtr StatementBlock::Verify(Scope& scope) {
  // A return must be the last entry. In a list of three, a return at index 1 fails because 2 != 3,
  // while one at index 2 ends the loop without the unused-expression check.
  for (size_t i = 0; i < List.size(); ++i) {
    const auto& s = List[i];
    if (s != nullptr && s->KindId() == NodeKind::StatementReturn) {
      if (i + 1 != List.size()) return NewInternal(errors::ErrStatementReturnMustBeLastStatement, shared_from_this());
      break;
    }
    if (ErrorPtr err = VerifyStatementIsNoUnusedExpression(scope, s)) return err;
  }
  return nullptr;
}

// The search starts at the block itself, so a block contains itself.
bool StatementBlock::ContainsNode(const Node* node) { return ContainsNodeBelow(this, node); }

// --- StatementDeclaration -------------------------------------------------------

void StatementDeclaration::ScopeExit(Scope& scope) {
  for (size_t i = 0; i < Name.size(); ++i) {
    // This can run on a declaration that was not verified yet, so Type may be shorter than Name. A
    // missing entry is treated like an open one.
    TypePtr t = i < Type.size() ? Type[i] : nullptr;
    // A type left open (for inference to fill in) binds a variable without
    // type; verification reports it.
    if (t != nullptr) {
      auto r = Resolve(scope, t);
      // The method returns nothing, so a type that cannot be resolved has to be raised.
      if (!r.ok()) base::Raise(r.err);
      t = r.value;
    }
    // The variable carries the resolved type, while the statement keeps the type as written. Add
    // raises if the name is already bound on the current level.
    auto v = std::make_shared<Variable>();
    v->Name = Name[i];
    v->Type = t;
    scope.Add(Name[i], v);
  }
}

// Fills open entries of Type, from the returns of a single call or else from each value. In the
// second case the settled type is also passed down into the value.
ErrorPtr StatementDeclaration::InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) {
  auto self = shared_from_this();
  if (Value.empty()) return nullptr;
  // One call can supply several names, so the names are matched with the function's returns and
  // not with the list of values.
  if (auto call = SingleCall(Value)) {
    FunctionLookup found = scope.GetFunctionWithEffectiveReceiver(call->Function);
    if (found.err != nullptr) return found.err;
    if (found.function == nullptr) return NewInternal(errors::ErrUnknownFunction, call->Function);
    const auto& returns = found.function->Returns;
    if (Name.size() != returns.size()) return NewInternal(errors::ErrNamesAndValuesHaveDifferentLength, self);
    for (size_t i = 0; i < Name.size(); ++i) {
      // Type needs a slot for each name already; this loop fills slots but does not add them.
      if (i >= Type.size()) return NewInternal(errors::ErrNotTheSameSize, self);
      // A written type is kept. With open and int as Type and a function returning string and
      // bool, the first becomes string and the second stays int, which Verify then reports.
      if (Type[i] == nullptr && returns[i] != nullptr) Type[i] = returns[i]->Type;
    }
    return nullptr;
  }
  if (Value.size() != Name.size()) return NewInternal(errors::ErrNamesAndValuesHaveDifferentLength, self);
  for (size_t i = 0; i < Value.size(); ++i) {
    ExpressionPtr& value = Value[i];
    // Neither gives a type to infer from, so an open type stays open and Verify rejects it.
    if (value == nullptr || value->KindId() == NodeKind::Nil) continue;
    if (i >= Type.size()) return NewInternal(errors::ErrNotTheSameSize, self);
    auto vt = value->ExpressionType(scope);
    if (!vt.ok()) return vt.err;
    // Done before the call to infer, so an open declaration is unified with the value's own type
    // and not with null.
    if (Type[i] == nullptr) Type[i] = vt.value;
    auto u = infer(scope, self, Type[i], vt.value);
    if (!u.ok()) return u.err;
    // Replaces the declared type with the inferred one for primitives alone; other declared types
    // stay as written.
    if (u.value != nullptr && Type[i] != nullptr && Type[i]->KindId() == NodeKind::TypePrimitive) Type[i] = u.value;
    if (ErrorPtr err = SetValueTypes(scope, Type[i], value, vt.value, u.value)) return err;
  }
  return nullptr;
}

// Runs after InferType, since a type that is still open is an error here. The size checks come
// first because the later loops index Name, Type and the returns together.
ErrorPtr StatementDeclaration::Verify(Scope& scope) {
  auto self = shared_from_this();
  auto fail = [&](const ErrorPtr& e) { return NewInternal(e, self); };
  if (Name.empty()) return fail(errors::ErrMissingName);
  if (Type.empty()) return fail(errors::ErrMissingType);
  if (Value.empty()) return fail(errors::ErrMissingValue);
  if (Type.size() != Name.size()) return fail(errors::ErrNotTheSameSize);
  for (const auto& n : Name) {
    if (n.empty()) return fail(errors::ErrMissingName);
    if (ErrorPtr err = VerifyIdentifierName(n)) return fail(err);
  }
  for (const auto& t : Type) {
    // A type still open after inference is missing.
    if (t == nullptr) return fail(errors::ErrMissingType);
    if (ErrorPtr err = VerifyTypeIsConcrete(scope, t)) return err;
  }
  if (auto call = SingleCall(Value)) {
    // Errors of the lookup are returned as they are, while those found by comparison are wrapped
    // with this statement.
    FunctionLookup found = scope.GetFunctionWithEffectiveReceiver(call->Function);
    if (found.err != nullptr) return found.err;
    if (found.function == nullptr) return NewInternal(errors::ErrUnknownFunction, call->Function);
    const auto& returns = found.function->Returns;
    if (returns.size() != Name.size()) return fail(errors::ErrIncorrectAmountOfReturnArguments);
    size_t from = 0;
    // With type arguments the declared return may name a type parameter, so the first type is
    // checked against the type of the call itself. The test widens in steps: as written, then
    // resolved, then as an instance of a generic.
    if (!call->TypeArguments.empty()) {
      auto ct = call->ExpressionType(scope);
      if (!ct.ok()) return ct.err;
      if (CompareNodes(ct.value, Type[0]) != 0) {
        auto rc = Resolve(scope, ct.value);
        if (!rc.ok()) return rc.err;
        auto rt = Resolve(scope, Type[0]);
        if (!rt.ok()) return rt.err;
        if (CompareNodes(rc.value, rt.value) != 0) {
          // Pointers around the declared type are removed to reach the generic instance. If there
          // is none, the two types simply differ.
          auto p = ResolveReferencesAndPointers(scope, rt.value);
          if (!p.ok()) return p.err;
          auto g = std::dynamic_pointer_cast<TypeGenericInstance>(p.value);
          if (g == nullptr) return fail(errors::ErrNotTheSameType);
          auto m = internal::InstanceMatches(scope, *g, rc.value);
          if (!m.ok()) return m.err;
          if (!m.value) return fail(errors::ErrNotTheSameType);
        }
      }
      // The first type has been dealt with, so the loop below starts at the second one.
      from = 1;
    }
    for (size_t i = from; i < Name.size(); ++i) {
      // Compared as written without resolving, so an alias of the returned type may be refused
      // here.
      if (returns[i] == nullptr || CompareNodes(Type[i], returns[i]->Type) != 0) {
        return fail(errors::ErrNotTheSameType);
      }
    }
    return nullptr;
  }
  if (Value.size() != Name.size()) return fail(errors::ErrNamesAndValuesHaveDifferentLength);
  // A primitive whose size is still zero was not settled by inference. The call form has returned
  // by now and does not get this check.
  for (const auto& t : Type) {
    auto z = HasZeroPrimitive(scope, t);
    if (!z.ok()) return fail(z.err);
    if (z.value) return fail(errors::ErrTypeHasPrimitiveWithSizeZero);
  }
  for (size_t i = 0; i < Value.size(); ++i) {
    const auto& value = Value[i];
    // InferType passes over a missing value, so it is reported here, before the value is
    // dereferenced.
    if (value == nullptr) return fail(errors::ErrMissingValue);
    if (ErrorPtr err = VerifyCallForExpression(scope, value)) return fail(err);
    auto vt = value->ExpressionType(scope);
    if (!vt.ok()) return vt.err;
    auto c = VerifyCompatibilityOfUnresolvedTypes(scope, Type[i], vt.value);
    if (c.err != nullptr) return fail(c.err);
  }
  return nullptr;
}

// --- StatementAssignmentMultiple ------------------------------------------------

ErrorPtr StatementAssignmentMultiple::InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) {
  // The targets already have types, so information flows one way, from X into the literals of Y. X
  // itself is not changed.
  auto self = shared_from_this();
  // The types of a call's results are fixed by the function, so there are no literals to adjust;
  // Verify compares them.
  if (SingleCall(Y) != nullptr) return nullptr;
  if (X.size() != Y.size()) return NewInternal(errors::ErrNamesAndValuesHaveDifferentLength, self);
  for (size_t i = 0; i < X.size(); ++i) {
    if (X[i] == nullptr || Y[i] == nullptr) return NewInternal(errors::ErrMissingExpression, self);
    auto xt = X[i]->ExpressionType(scope);
    if (!xt.ok()) return xt.err;
    auto yt = Y[i]->ExpressionType(scope);
    if (!yt.ok()) return yt.err;
    auto u = infer(scope, self, xt.value, yt.value);
    if (!u.ok()) return u.err;
    if (u.value != nullptr) {
      if (ErrorPtr err = SetLiteralTypes(scope, Y[i], u.value)) return err;
    }
  }
  return nullptr;
}

// Accepts two forms: one call that supplies all targets, or one value for each target.
ErrorPtr StatementAssignmentMultiple::Verify(Scope& scope) {
  auto self = shared_from_this();
  auto fail = [&](const ErrorPtr& e) { return NewInternal(e, self); };
  if (X.empty() || Y.empty()) return fail(errors::ErrMissingExpression);
  for (const auto& x : X) {
    // The Nil kind is a placeholder for a null target, which the first half of the condition
    // rejects.
    NodeKind k = x ? x->KindId() : NodeKind::Nil;
    if (x == nullptr ||
        (k != NodeKind::Identifier && k != NodeKind::ExpressionSelect && k != NodeKind::ExpressionIndex)) {
      return fail(errors::ErrUnsupportedAccess);
    }
  }
  if (auto call = SingleCall(Y)) {
    FunctionLookup found = scope.GetFunctionWithEffectiveReceiver(call->Function);
    if (found.err != nullptr) return found.err;
    if (found.function == nullptr) return NewInternal(errors::ErrUnknownFunction, call->Function);
    const auto& returns = found.function->Returns;
    if (returns.size() != X.size()) return fail(errors::ErrIncorrectAmountOfReturnArguments);
    for (size_t i = 0; i < X.size(); ++i) {
      auto xt = X[i]->ExpressionType(scope);
      if (!xt.ok()) return xt.err;
      // For a call each target must have the returned type as written. The pairwise form below
      // leaves its rules to VerifyAssignment.
      if (returns[i] == nullptr || xt.value == nullptr || CompareNodes(xt.value, returns[i]->Type) != 0) {
        return fail(errors::ErrNotTheSameType);
      }
    }
  } else {
    if (X.size() != Y.size()) return fail(errors::ErrNamesAndValuesHaveDifferentLength);
    for (size_t i = 0; i < X.size(); ++i) {
      if (ErrorPtr err = VerifyAssignment(scope, self, X[i], Y[i])) return err;
    }
  }
  // Tested last, so a mistake inside a single assignment is reported before its form is.
  if (X.size() == 1) return fail(errors::ErrSingleAssignmentShouldBeAssignmentExpression);
  return nullptr;
}

// --- Control statements -----------------------------------------------------------

ErrorPtr StatementIf::Verify(Scope& scope) {
  // Condition and body are both required; a missing else branch is not examined here.
  auto self = shared_from_this();
  if (Condition == nullptr) return NewInternal(errors::ErrMissingCondition, self);
  if (Body == nullptr) return NewInternal(errors::ErrMissingBody, self);
  return VerifyBooleanCondition(scope, Condition, self);
}

// The condition is required and must be boolean, by the same helper as for an if.
ErrorPtr StatementAssume::Verify(Scope& scope) {
  auto self = shared_from_this();
  if (Condition == nullptr) return NewInternal(errors::ErrMissingCondition, self);
  return VerifyBooleanCondition(scope, Condition, self);
}

ErrorPtr StatementAssert::Verify(Scope& scope) {
  auto self = shared_from_this();
  if (Condition == nullptr) return NewInternal(errors::ErrMissingCondition, self);
  return VerifyBooleanCondition(scope, Condition, self);
}

// Counts the default clauses first, then checks the conditions. A switch without any default
// passes.
ErrorPtr StatementSwitch::Verify(Scope& scope) {
  int defaults = 0;
  for (const auto& c : Cases) {
    // A case with no conditions is a default. Two such cases give 2 and fail, wherever they stand
    // in the list.
    if (c != nullptr && c->List.empty()) ++defaults;
  }
  if (defaults > 1) return NewInternal(errors::ErrOnlyOneDefaultClauseAllowed, shared_from_this());
  for (const auto& c : Cases) {
    if (c == nullptr) continue;
    for (const auto& cond : c->List) {
      // Each condition must be a boolean expression of its own; there is no switch value it would
      // be compared with. One without a type is refused too.
      if (cond == nullptr) return NewInternal(errors::ErrNotABooleanValue, cond);
      auto t = cond->ExpressionType(scope);
      if (!t.ok()) return t.err;
      if (t.value == nullptr || t.value->Compare(TypeBoolean.get()) != 0) {
        return NewInternal(errors::ErrNotABooleanValue, t.value);
      }
    }
  }
  return nullptr;
}

ErrorPtr ClauseCase::Verify(Scope& /*scope*/) {
  // A nil list and an empty list are kept apart: the default clause must have the nil one. In the
  // same way a body may be absent, but one that is present must hold a statement.
  if (!List.IsNil() && List.empty()) {
    return NewInternal(errors::ErrDefaultClauseMustHaveNilExpressions, shared_from_this());
  }
  if (Body != nullptr && Body->List.empty()) return NewInternal(errors::ErrEmptyButNotNil, shared_from_this());
  return nullptr;
}

// The level opened here belongs to the loop and is removed by ScopeExit, so the two must run as a
// pair with balanced pushes in between.
ErrorPtr StatementLoop::ScopeVisit(Scope& scope) {
  scope.Push();
  return nullptr;
}
void StatementLoop::ScopeExit(Scope& scope) { scope.Pop(); }

// Unifies each value with the declared result of the function on top of the call stack, so the
// function must have been entered with Scope::Call before.
ErrorPtr StatementReturn::InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) {
  auto self = shared_from_this();
  auto fn = scope.Function();
  if (!fn.ok()) return NewInternal(errors::ErrEmptyStack);
  if (SingleCall(Returns) != nullptr) return nullptr;
  const auto& results = fn.value->Returns;
  // A bare return in a function without results passes with 0 == 0; in a function with one result
  // it is refused.
  if (Returns.size() != results.size()) return NewInternal(errors::ErrIncorrectAmountOfReturnArguments, self);
  for (size_t i = 0; i < Returns.size(); ++i) {
    ExpressionPtr& value = Returns[i];
    if (value == nullptr || results[i] == nullptr) return NewInternal(errors::ErrMissingExpression, self);
    auto vt = value->ExpressionType(scope);
    if (!vt.ok()) return vt.err;
    auto u = infer(scope, self, results[i]->Type, vt.value);
    if (!u.ok()) return u.err;
    // No unified type means there is nothing to write into the literals.
    if (u.value != nullptr) {
      if (ErrorPtr err = SetLiteralTypes(scope, value, u.value)) return err;
    }
  }
  return nullptr;
}

ErrorPtr StatementReturn::Verify(Scope& scope) {
  // VerifyReturnWithCall needs the concrete statement type, which shared_from_this does not give.
  auto self = std::dynamic_pointer_cast<StatementReturn>(shared_from_this());
  auto fn = scope.Function();
  if (!fn.ok()) return NewInternal(errors::ErrEmptyStack);
  const FunctionPtr& function = fn.value;
  // A single call may supply all results at once, so its count cannot be compared with the number
  // of values and is left to the helper.
  if (auto call = SingleCall(Returns)) return VerifyReturnWithCall(scope, self, function, call);
  const auto& results = function->Returns;
  if (Returns.size() != results.size()) {
    return NewInternal(errors::ErrIncorrectAmountOfReturnArguments, internal::ListData({function, self}));
  }
  for (size_t i = 0; i < Returns.size(); ++i) {
    const auto& value = Returns[i];
    if (value == nullptr || results[i] == nullptr) return NewInternal(errors::ErrMissingExpression, self);
    auto vt = value->ExpressionType(scope);
    if (!vt.ok()) return vt.err;
    auto c = VerifyCompatibilityOfUnresolvedTypes(scope, results[i]->Type, vt.value);
    // The error carries both the function and the statement, since the mismatch lies between the
    // declared result and the returned value.
    if (c.err != nullptr) return NewInternal(c.err, internal::ListData({function, self}));
  }
  return nullptr;
}

}  // namespace quillmark::model::ast
