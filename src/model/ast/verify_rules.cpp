// Verification rules shared by several node kinds, and InsertStatements.
#include "model/ast/verify_rules.h"

#include <string>

#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/resolve_internal.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

// Gives null both for a null node and for a node of another kind, so callers test the result
// instead of the kind.
template <class T>
std::shared_ptr<T> As(const NodePtr& n) {
  return std::dynamic_pointer_cast<T>(n);
}

// Calls fn on each present child of n in field order; stops at the first
// error fn returns.
template <class Fn>
ErrorPtr ForEachChild(const NodePtr& n, Fn&& fn) {
  for (const Field& f : FieldsOf(*n)) {
    if (f.type == FieldType::Child) {
      NodePtr c = f.child->get(f.ptr);
      // Absent children are skipped, which lets the callbacks dereference their argument without a
      // check.
      if (c == nullptr) continue;
      if (ErrorPtr err = fn(c)) return err;
    } else if (f.type == FieldType::ChildList) {
      size_t count = f.list->size(f.ptr);
      for (size_t j = 0; j < count; ++j) {
        NodePtr c = f.list->get(f.ptr, j);
        if (c == nullptr) continue;
        if (ErrorPtr err = fn(c)) return err;
      }
    }
  }
  return nullptr;
}

// Searches a type from the top down for a part that is not concrete; the error carries that part.
// An array of a generic parameter fails at the parameter. A struct ends the search, so its fields
// are not looked at.
ErrorPtr concrete(const NodePtr& n) {
  switch (n->KindId()) {
    case NodeKind::TypeStruct:
      return nullptr;
    case NodeKind::Function:
      // Only a function that serves as a function type may be part of a concrete type. The search
      // then goes on through its children.
      if (!dynamic_cast<Function&>(*n).Modifier.IsFunctionType()) {
        return NewInternal(errors::ErrFunctionNotConcrete, n);
      }
      break;
    case NodeKind::TypeGenericParameter:
      return NewInternal(errors::ErrTypeGenericParameterNotConcrete, n);
    default:
      break;
  }
  return ForEachChild(n, [](const NodePtr& c) { return concrete(c); });
}

// Judges the node alone and leaves its operands to cannotModify. A call counts whatever it does,
// since its effects are not examined.
bool mightModifyElement(const NodePtr& n) {
  switch (n->KindId()) {
    case NodeKind::Call:
    case NodeKind::Append:
      return true;
    case NodeKind::ExpressionBinary:
      return dynamic_cast<ExpressionBinary&>(*n).Operator == ExpressionBinaryOperatorKind::Assign;
    default:
      return false;
  }
}

// Checks the node first and then its children, so the error names the outermost offender. For an
// index expression whose index is f(), the walk passes the index expression and stops at the call.
// A child that is not an expression, such as a type, ends its branch.
ErrorPtr cannotModify(const NodePtr& n) {
  if (As<Expression>(n) == nullptr) return nullptr;
  if (mightModifyElement(n)) return NewInternal(errors::ErrUnsupportedOperand, n);
  return ForEachChild(n, [](const NodePtr& c) { return cannotModify(c); });
}

// A null operand passes, which lets callers hand over optional ones unchecked.
ErrorPtr notVariableCheck(const ExpressionPtr& e) {
  if (e != nullptr && e->KindId() == NodeKind::Variable) return NewInternal(errors::ErrUnsupportedVariable, e);
  return nullptr;
}

}  // namespace

// Checks the target's kind, then a call on the value side, and last the two types. Errors found
// here carry parent, the node that makes the assignment.
ErrorPtr VerifyAssignment(Scope& scope, const NodePtr& parent, const ExpressionPtr& assignee,
                          const ExpressionPtr& value) {
  // Nil merely fills k for a missing assignee; the null test below rejects that case.
  NodeKind k = assignee ? assignee->KindId() : NodeKind::Nil;
  if (assignee == nullptr || (k != NodeKind::Identifier && k != NodeKind::Variable &&
                              k != NodeKind::ExpressionIndex && k != NodeKind::ExpressionSelect)) {
    return NewInternal(errors::ErrUnsupportedAccess, parent);
  }
  // Runs before the types are computed, so a call with no result or several is reported as a wrong
  // count and not as a type mismatch. A null value passes here and is caught below.
  if (ErrorPtr err = VerifyCallForExpression(scope, value)) return err;
  auto at = assignee->ExpressionType(scope);
  if (!at.ok()) return at.err;
  if (value == nullptr) return NewInternal(errors::ErrMissingExpression, parent);
  auto vt = value->ExpressionType(scope);
  if (!vt.ok()) return vt.err;
  auto c = VerifyCompatibilityOfUnresolvedTypes(scope, at.value, vt.value);
  if (c.err != nullptr) return NewInternal(c.err, parent);
  return nullptr;
}

// Anything but a call passes, null included. A call needs a known function with exactly one
// result.
ErrorPtr VerifyCallForExpression(Scope& scope, const ExpressionPtr& e) {
  auto call = As<Call>(e);
  if (call == nullptr) return nullptr;
  FunctionLookup found = scope.GetFunctionWithEffectiveReceiver(call->Function);
  if (found.err != nullptr) return found.err;
  if (found.function == nullptr) return NewInternal(errors::ErrUnknownFunction, call->Function);
  if (found.function->Returns.size() != 1) return NewInternal(errors::ErrIncorrectAmountOfReturnArguments, call);
  return nullptr;
}

// Decides whether two types agree once variadic wrappers and references are resolved. On success x
// and y hold the resolved types; on failure err is a bare error, to which VerifyAssignment adds
// the node.
CompatibleTypes VerifyCompatibilityOfUnresolvedTypes(Scope& scope, const TypePtr& x, const TypePtr& y) {
  CompatibleTypes out;
  auto unwrap = [](const TypePtr& t) -> TypePtr {
    if (auto v = std::dynamic_pointer_cast<TypeVariadicParameter>(t)) return v->Type;
    return t;
  };
  auto ex = resolveAllReferences(scope, unwrap(x), true);
  if (!ex.ok()) {
    out.err = ex.err;
    return out;
  }
  auto ey = resolveAllReferences(scope, unwrap(y), true);
  if (!ey.ok()) {
    out.err = ey.err;
    return out;
  }
  const TypePtr& a = ex.value;
  const TypePtr& b = ey.value;
  // The pointer test also covers two null types, which count as equal.
  if (a == b || (a != nullptr && a->Compare(b.get()) == 0)) {
    out.x = a;
    out.y = b;
    return out;
  }
  if (a != nullptr && b != nullptr) {
    auto py = ResolveWithPointers(scope, b);
    if (!py.ok()) {
      out.err = py.err;
      return out;
    }
    // Unequal types may still agree when one is a generic instance that matches the other. Both
    // directions are tried, y's instance against x first, so the order of the arguments does not
    // decide the answer.
    if (auto g = As<TypeGenericInstance>(py.value)) {
      auto m = internal::InstanceMatches(scope, *g, a);
      if (!m.ok()) {
        out.err = m.err;
        return out;
      }
      if (m.value) {
        out.x = a;
        out.y = b;
        return out;
      }
    }
    auto px = ResolveWithPointers(scope, a);
    if (!px.ok()) {
      out.err = px.err;
      return out;
    }
    if (auto g = As<TypeGenericInstance>(px.value)) {
      auto m = internal::InstanceMatches(scope, *g, py.value);
      if (!m.ok()) {
        out.err = m.err;
        return out;
      }
      if (m.value) {
        out.x = a;
        out.y = b;
        return out;
      }
    }
    out.err = errors::ErrNotTheSameType;
    return out;
  }
  // Exactly one side is null here, which is the type of nil, so the other side decides. A pointer
  // accepts nil, an integer does not.
  const TypePtr& present = a != nullptr ? a : b;
  auto nil = IsNilable(scope, present);
  if (!nil.ok()) {
    out.err = nil.err;
    return out;
  }
  if (!nil.value) {
    out.err = errors::ErrTypeDoesNotSupportNilValues;
    return out;
  }
  // The type that is present goes into x whichever side it came from, and y stays unset.
  out.x = present;
  return out;
}

// Rejects a variable node used as an expression or as a direct operand of one; uses of a variable
// are written as identifiers. Deeper levels are not searched, so each nested expression has to be
// verified itself.
ErrorPtr VerifyExpressionIsNotVariable(const ExpressionPtr& expr) {
  if (expr == nullptr) return NewInternal(errors::ErrUnknownNode, expr);
  auto check = [](std::initializer_list<ExpressionPtr> operands) -> ErrorPtr {
    for (const auto& o : operands) {
      if (ErrorPtr err = notVariableCheck(o)) return err;
    }
    return nullptr;
  };
  auto checkList = [](const Expressions& list) -> ErrorPtr {
    for (const auto& o : list) {
      if (ErrorPtr err = notVariableCheck(o)) return err;
    }
    return nullptr;
  };
  switch (expr->KindId()) {
    case NodeKind::Identifier:
    case NodeKind::Literal:
    case NodeKind::Nil:
    case NodeKind::Function:
      return nullptr;
    case NodeKind::Variable:
      return NewInternal(errors::ErrUnsupportedVariable, expr);
    case NodeKind::ExpressionUnary:
      return check({As<ExpressionUnary>(expr)->X});
    case NodeKind::ExpressionBinary: {
      auto e = As<ExpressionBinary>(expr);
      return check({e->X, e->Y});
    }
    case NodeKind::ExpressionIndex: {
      auto e = As<ExpressionIndex>(expr);
      return check({e->Index, e->Element});
    }
    case NodeKind::ExpressionIndexOf: {
      auto e = As<ExpressionIndexOf>(expr);
      return check({e->Search, e->Offset, e->Element});
    }
    case NodeKind::ExpressionReplace: {
      auto e = As<ExpressionReplace>(expr);
      return check({e->Old, e->New, e->Count, e->Element});
    }
    case NodeKind::ExpressionSlice: {
      auto e = As<ExpressionSlice>(expr);
      return check({e->Begin, e->End, e->Element});
    }
    case NodeKind::ExpressionSelect:
      return check({As<ExpressionSelect>(expr)->Element});
    case NodeKind::ExpressionCast:
      return check({As<ExpressionCast>(expr)->X});
    case NodeKind::ExpressionConvert:
      return check({As<ExpressionConvert>(expr)->X});
    case NodeKind::ExpressionInstanceOf:
      return check({As<ExpressionInstanceOf>(expr)->X});
    case NodeKind::ExpressionKeyValue:
      return check({As<ExpressionKeyValue>(expr)->Value});
    case NodeKind::ExpressionFieldValue:
      return check({As<ExpressionFieldValue>(expr)->Value});
    case NodeKind::ExpressionConditional: {
      auto e = As<ExpressionConditional>(expr);
      return check({e->Then, e->Else});
    }
    case NodeKind::Call: {
      auto e = As<Call>(expr);
      // The function is checked before the arguments, so of two offenders the function is
      // reported.
      if (ErrorPtr err = check({e->Function})) return err;
      return checkList(e->Arguments);
    }
    case NodeKind::Make:
      return check({As<Make>(expr)->Length});
    case NodeKind::LiteralComposite:
      return checkList(As<LiteralComposite>(expr)->Values);
    case NodeKind::Append: {
      auto e = As<Append>(expr);
      if (ErrorPtr err = check({e->Collection})) return err;
      return checkList(e->Elements);
    }
    default:
      // A kind without a case is an error, so a new expression kind must be added to this switch.
      return NewInternal(errors::ErrUnknownNode, expr);
  }
}

ErrorPtr VerifyExpressionCannotModifyElement(Scope& /*scope*/, const ExpressionPtr& expression) {
  if (expression == nullptr) return nullptr;
  return cannotModify(expression);
}

// Checks the last segment of the name. It may start with two or more "@" but not with one, needs
// some other character, and may hold no "@" after that.
ErrorPtr VerifyIdentifierName(const std::string& name) {
  if (name.empty()) return NewInternal(errors::ErrMissingName, base::MakeData(name));
  std::string segment = FunctionName(name);
  // A name ending in "/" has an empty last segment, which names nothing.
  if (segment.empty()) return NewInternal(errors::ErrMissingName, base::MakeData(name));
  if (segment[0] == '@' && (segment.size() < 2 || segment[1] != '@')) {
    return errors::ErrInvalidVariableNameStartsWithAtCharacter;
  }
  // For "@@init" first is 2 and no "@" follows, so the name passes. For "a@b" first is 0 and the
  // search finds the "@" at 1. A segment made of "@" alone has no such position.
  size_t first = segment.find_first_not_of('@');
  if (first == std::string::npos) return errors::ErrInvalidMemberNameLeadingAt;
  if (segment.find('@', first) != std::string::npos) return errors::ErrInvalidNameAtCharacterNotAtBeginning;
  return nullptr;
}

// Checks a return statement whose value is a call: both functions must have the same number of
// results, and the type of the first must agree.
ErrorPtr VerifyReturnWithCall(Scope& scope, const std::shared_ptr<StatementReturn>& n, const FunctionPtr& function,
                              const std::shared_ptr<Call>& call) {
  FunctionLookup found = scope.GetFunctionWithEffectiveReceiver(call->Function);
  if (found.err != nullptr) return found.err;
  if (found.function == nullptr) return NewInternal(errors::ErrUnknownFunction, call->Function);
  const FunctionPtr& callee = found.function;
  if (callee->Returns.size() != function->Returns.size()) {
    return NewInternal(errors::ErrIncorrectAmountOfReturnArguments, internal::ListData({callee, n}));
  }
  // Neither function has results: there is nothing to compare.
  if (function->Returns.empty()) return nullptr;
  // The comparison needs the scope that the call sets up, so it runs between ScopeVisit and
  // ScopeExit. It is a lambda so that its early returns still lead to ScopeExit.
  if (ErrorPtr err = call->ScopeVisit(scope)) return err;
  auto compare = [&]() -> ErrorPtr {
    TypePtr expected;
    // With explicit type arguments the call's own type is the expected one; otherwise it is the
    // first result the enclosing function declares.
    if (!call->TypeArguments.empty()) {
      auto t = call->ExpressionType(scope);
      if (!t.ok()) return t.err;
      expected = t.value;
    } else {
      auto t = Resolve(scope, function->Returns[0]->Type);
      if (!t.ok()) return t.err;
      expected = t.value;
    }
    // Index 0 exists: the counts are equal and the enclosing function's list is not empty.
    auto d = Resolve(scope, callee->Returns[0]->Type);
    if (!d.ok()) return d.err;
    // Type parameters become references first, so that they can equal the references on the
    // expected side.
    TypePtr delivered = ReplaceTypeParametersWithReferences(d.value);
    if (CompareNodes(expected, delivered) != 0) {
      return NewInternal(errors::ErrNotTheSameType, internal::ListData({callee, n}));
    }
    return nullptr;
  };
  ErrorPtr err = compare();
  call->ScopeExit(scope);
  return err;
}

// Accepts an expression as a statement only if its kind is listed: x = 1 passes, while a + b fails
// because its result is dropped. Statements that are not expressions pass at once.
ErrorPtr VerifyStatementIsNoUnusedExpression(Scope& /*scope*/, const StatementPtr& s) {
  auto e = As<Expression>(s);
  if (e == nullptr) return nullptr;
  switch (e->KindId()) {
    case NodeKind::Call:
    case NodeKind::Append:
    case NodeKind::ExpressionPartialPath:
    case NodeKind::Unsupported:
      return nullptr;
    case NodeKind::ExpressionBinary:
      if (As<ExpressionBinary>(e)->Operator == ExpressionBinaryOperatorKind::Assign) return nullptr;
      break;
    case NodeKind::ExpressionUnary: {
      const ExpressionUnaryOperatorKind op = As<ExpressionUnary>(e)->Operator;
      if (ClassOf(op) == OperatorClass::Increment || op == ExpressionUnaryOperatorKind::NeverNil) return nullptr;
      break;
    }
    default:
      break;
  }
  return NewInternal(errors::ErrUnusedExpression, s);
}

// A null type passes and must be stopped here, because concrete dereferences its argument.
ErrorPtr VerifyTypeIsConcrete(Scope& /*scope*/, const TypePtr& typ) {
  if (typ == nullptr) return nullptr;
  return concrete(typ);
}

// Builds a new list and leaves both inputs as they are; the statement nodes themselves are shared
// with it.
base::Result<NodeList<Statement>> InsertStatements(const NodeList<Statement>& statements,
                                                   const NodeList<Statement>& inserts, int index,
                                                   bool replaceStatementAtIndex) {
  // The index must name an existing statement. One equal to the size is refused, and with an empty
  // list no index is valid. The error carries the list and the index.
  if (index < 0 || static_cast<size_t>(index) >= statements.size()) {
    std::vector<base::PrettyValue> el;
    for (const auto& s : statements) el.push_back(s ? s->ToPretty() : base::PrettyValue::Nil());
    return NewInternal(errors::ErrMalformedData,
                       base::MakeData(base::PrettyValue::List(
                           "[]interface {}", {base::PrettyValue::List("[]ast.Statement", std::move(el)),
                                              base::PrettyValue::Int(index, "int")})));
  }
  NodeList<Statement> out = NodeList<Statement>::Empty();
  for (size_t i = 0; i < statements.size(); ++i) {
    if (i == static_cast<size_t>(index)) {
      // The inserts go after the statement at index, or take its place. With a, b, c, the inserts
      // x, y and index 1, the result is a, b, x, y, c, or a, x, y, c when replacing. Replacing
      // with no inserts removes the statement.
      if (!replaceStatementAtIndex) out.push_back(statements[i]);
      for (const auto& s : inserts) out.push_back(s);
      continue;
    }
    out.push_back(statements[i]);
  }
  return out;
}

}  // namespace quillmark::model::ast
