// The expression dispatcher and the operator expressions: unary, binary,
// assignment, the conditional operator, casts, instanceof and class
// literals. Every expression passes the implicit conversion step when its
// handler is done, at every level of nesting.
#include <map>
#include <utility>

#include "language/java/ast/names.h"
#include "language/java/symbol/conversions/conversion_nodes.h"
#include "language/java/symbol/conversions/conversions.h"
#include "language/java/symbol/declarations/members.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/expressions/handlers.h"
#include "language/java/symbol/statements/statements.h"
#include "language/java/symbol/tables.h"
#include "model/ast/exprs_util.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/temporary.h"
#include "model/ast/types.h"
#include "model/ast/verify_rules.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

// The error travels alone: expression and coverage are both null, so a caller has to test err
// before it touches either of them.
expressionResult failed(ErrorPtr err) { return {nullptr, nullptr, std::move(err)}; }

ErrorPtr unsupported(const jast::Node& node) {
  return errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData(std::string(jast::KindName(node.kind))));
}

// Creates a model node and gives it the source range of the Java node it stands for, so that the
// handlers below need to fill in just the operands.
template <class N>
std::shared_ptr<N> ranged(transpiler& t, Context& ctx, const jast::Node& java) {
  auto n = std::make_shared<N>();
  n->SetCompactFileRange(t.location(ctx, java.Range));
  return n;
}

// The primitive type of an operand of a shift: int or char (of any width).
base::Result<mast::TypePrimitivePtr> shiftOperandType(transpiler& t, const mast::ExpressionPtr& e,
                                                      const jast::BinaryExpr& java) {
  auto type = mast::ResolveExpressionType(*t.Scope, e);
  if (!type.ok()) return type.err;
  auto primitive = std::dynamic_pointer_cast<mast::TypePrimitive>(type.value);
  // A type that is not a TypePrimitive leaves the pointer null, so a class type is refused here in
  // the same way as a primitive of another kind, such as Bool. The error names the kind of the
  // Java expression, not the operand's type.
  if (primitive == nullptr ||
      (primitive->Kind != mast::TypePrimitiveKind::Int && primitive->Kind != mast::TypePrimitiveKind::Char)) {
    return ErrorPtr(
        errs::NewInternalError(errs::ErrUnsupportedType, base::MakeData(std::string(jast::KindName(java.kind)))));
  }
  return primitive;
}

// Both operands go through handleExpression, so they arrive with their own implicit conversions
// already inserted. The node built here has not had that step yet; handleExpression applies it to
// the returned node, which is when the operands can be converted with regard to the operator.
expressionResult handleExpressionBinary(transpiler& t, Context& ctx, const std::shared_ptr<jast::BinaryExpr>& e) {
  auto left = handleExpression(t, ctx, e->Left);
  if (left.err != nullptr) return left;
  auto right = handleExpression(t, ctx, e->Right);
  if (right.err != nullptr) return right;
  // The lookup comes after both operands are handled, so an error inside an operand is reported
  // ahead of an operator that the table lacks.
  auto row = expressionBinaryOperators.find(e->Operator);
  if (row == expressionBinaryOperators.end()) {
    return failed(
        errs::NewInternalError(errs::ErrUnsupportedOperator, base::MakeData(std::string(jast::String(e->Operator)))));
  }
  auto n = ranged<mast::ExpressionBinary>(t, ctx, *e);
  n->Operator = row->second;
  n->X = left.expression;
  n->Y = right.expression;
  // IsShift is asked of the model node, so Operator has to be set before this point.
  if (n->IsShift()) {
    // Shifts take int and char operands (of any width) as the handler meets
    // them, before unboxing. The implicit pass promotes the operands and
    // masks the count to the low five (int) or six (long) bits, as Java
    // shifts.
    auto leftType = shiftOperandType(t, left.expression, *e);
    if (!leftType.ok()) return failed(leftType.err);
    auto rightType = shiftOperandType(t, right.expression, *e);
    if (!rightType.ok()) return failed(rightType.err);
    // Widths up to 32 and exactly 64 pass: 16 fails the first test and 64 the second, so neither
    // is refused, while 128 meets both and is. The width limit applies to the left operand, which
    // is the value being shifted; the right one is just the count.
    if (leftType.value->Size > 32 && leftType.value->Size != 64) {
      return failed(
          errs::NewInternalError(errs::ErrUnsupportedType, base::MakeData(std::string(jast::KindName(e->kind)))));
    }
  }
  return {n, coverageNode(*e, {left.coverage, right.coverage}), nullptr};
}

// The comparison is by pointer with the model's shared type objects, not by kind and size. A
// literal whose type is a separate but equal object would not count as numeric.
bool isNumericLiteralType(const mast::TypePrimitivePtr& type) {
  return type == mast::TypeFloat32 || type == mast::TypeFloat64 || type == mast::TypeInteger32 ||
         type == mast::TypeInteger64;
}

expressionResult handleExpressionUnary(transpiler& t, Context& ctx, const std::shared_ptr<jast::UnaryExpr>& e) {
  const bool step = e->Operator == jast::UnaryExprOperator::PrefixIncrement ||
                    e->Operator == jast::UnaryExprOperator::PrefixDecrement ||
                    e->Operator == jast::UnaryExprOperator::PostfixIncrement ||
                    e->Operator == jast::UnaryExprOperator::PostfixDecrement;
  // The four step operators write to their operand as well as read it, so it is resolved as a
  // target, like the left side of an assignment. The remaining operators read a value and take the
  // ordinary path with its implicit step.
  auto operand = step ? handleExpressionTarget(t, ctx, e->Expression) : handleExpression(t, ctx, e->Expression);
  if (operand.err != nullptr) return operand;
  auto coverage = coverageNode(*e, {operand.coverage});
  using M = mast::ExpressionUnaryOperatorKind;
  const M op = unaryOperator(e->Operator);
  if (op == M::None) {
    return failed(
        errs::NewInternalError(errs::ErrUnknownOperator, base::MakeData(std::string(jast::KindName(e->kind)))));
  }
  // Literals get special care because a sign can be checked and merged at once. An operand that is
  // not a literal skips this block and becomes a plain unary node.
  if (auto literal = std::dynamic_pointer_cast<mast::Literal>(operand.expression)) {
    bool numeric = isNumericLiteralType(literal->Type);
    bool character = literal->Type == mast::TypeCharacterUnsigned16;
    // A sign before a literal such as true or a string has no meaning in Java and is refused. A
    // char literal is allowed but not folded: -'a' goes on to the unary node below, since its
    // value is not a number that a minus could be put in front of.
    if ((op == M::Plus || op == M::Negate) && !numeric && !character) {
      return failed(errs::NewInternalError(errs::ErrUnsupportedASTNode, literal));
    }
    // Folding puts the sign into the literal's text: 5 becomes "-5". In Java the int literal
    // 2147483648 is legal just under a minus, and folding keeps sign and digits together as one
    // value. With -(-5) the inner literal already reads "-5", so the test fails and a unary node
    // wraps it; folding again would give the malformed "--5".
    if (op == M::Negate && numeric && (literal->Value.empty() || literal->Value[0] != '-')) {
      // A new literal: the operand may be shared with other trees.
      auto folded = ranged<mast::Literal>(t, ctx, *e);
      folded->Type = literal->Type;
      folded->Value = "-" + literal->Value;
      return {folded, coverage, nullptr};
    }
  }
  auto n = ranged<mast::ExpressionUnary>(t, ctx, *e);
  n->Operator = op;
  n->X = operand.expression;
  return {n, coverage, nullptr};
}

// The target is handled before the value, which follows Java's left-to-right order and also
// decides which error is reported when both sides are wrong.
expressionResult handleExpressionAssignment(transpiler& t, Context& ctx, const std::shared_ptr<jast::AssignExpr>& e) {
  auto target = handleExpressionTarget(t, ctx, e->Target);
  if (target.err != nullptr) return target;
  auto value = handleExpression(t, ctx, e->Value);
  if (value.err != nullptr) return value;
  // A compound operator such as += reads its target before writing it, so the target has to pass
  // an extra check that a plain = does not need.
  if (e->Operator != jast::AssignExprOperator::Assign) {
    if (auto err = verifyCompoundTargetInExpression(target.expression)) return failed(err);
  }
  auto assignment = buildAssignment(t, ctx, *e, target.expression, value.expression);
  if (!assignment.ok()) return failed(assignment.err);
  return {assignment.value, coverageNode(*e, {target.coverage, value.coverage}), nullptr};
}

// A branch of ?: must stand for one value: a call of a void method does not.
ErrorPtr verifyBranch(transpiler& t, const mast::ExpressionPtr& branch) {
  ErrorPtr err = mast::VerifyCallForExpression(*t.Scope, branch);
  if (err == nullptr) return nullptr;
  // A wrong number of returned values is turned into the clearer message that a void method cannot
  // be used as an expression. Other errors are passed on unchanged, and null means that the branch
  // is usable.
  if (errs::ContainsError(err, errs::ErrIncorrectAmountOfReturnArguments)) {
    return declarationError(errs::NewInternalError(errs::ErrExpressionCantBeVoidMethod, branch));
  }
  return err;
}

expressionResult handleExpressionConditional(transpiler& t, Context& ctx,
                                             const std::shared_ptr<jast::ConditionalExpr>& e) {
  auto condition = handleExpression(t, ctx, e->Condition);
  if (condition.err != nullptr) return condition;
  auto type = mast::ResolveExpressionType(*t.Scope, condition.expression);
  if (!type.ok()) return failed(type.err);
  bool boolean = mast::exprs::IsPrimitiveKind(type.value, mast::TypePrimitiveKind::Bool);
  if (!boolean) {
    auto s = mast::ResolveStruct(*t.Scope, type.value);
    // A failure to resolve the type to a struct is not reported as such. It leaves boolean false,
    // so the user sees the error about a condition that is not boolean, placed on the condition
    // itself.
    boolean = s.ok() && s.value != nullptr && s.value->Name == "java/lang/Boolean";
  }
  if (!boolean) {
    return failed(declarationError(errs::NewInternalError(errs::ErrNotABooleanType, condition.expression)));
  }
  // Each branch is verified directly after it is handled, so problems come out in source order:
  // condition, then-branch, else-branch.
  auto then = handleExpression(t, ctx, e->ThenExpr);
  if (then.err != nullptr) return then;
  if (auto err = verifyBranch(t, then.expression)) return failed(err);
  auto otherwise = handleExpression(t, ctx, e->ElseExpr);
  if (otherwise.err != nullptr) return otherwise;
  if (auto err = verifyBranch(t, otherwise.expression)) return failed(err);
  auto n = ranged<mast::ExpressionConditional>(t, ctx, *e);
  n->Condition = condition.expression;
  n->Then = then.expression;
  n->Else = otherwise.expression;
  return {n, coverageNode(*e, {condition.coverage, then.coverage, otherwise.coverage}), nullptr};
}

// Tries the special forms in order and ends in a plain cast node: first a cast of this, then
// boxing, then unboxing. The first two may return early with an expression that is no cast at all;
// unboxing just replaces the operand and goes on to the cast.
expressionResult handleExpressionCast(transpiler& t, Context& ctx, const std::shared_ptr<jast::CastExpr>& e) {
  auto operand = handleExpression(t, ctx, e->Expression);
  if (operand.err != nullptr) return operand;
  auto type = handleType(t, ctx, e->Type);
  if (!type.ok()) return failed(type.err);
  auto id = std::dynamic_pointer_cast<mast::Identifier>(operand.expression);
  if (id != nullptr && id->Compare(jast::ThisIdentifier.get()) == 0) {
    // (B) this with B a type variable (a builder returning itself typed as
    // its subclass) stays a cast: where the method runs on a part of the
    // object, the engine gives the call's result back as the object itself.
    auto resolved = mast::ResolveWithPointers(*t.Scope, type.value);
    // A type that fails to resolve is not an error at this point; control moves on to the lookup
    // of the supertype, which reports its own failures.
    if (resolved.ok() && std::dynamic_pointer_cast<mast::TypeGenericParameter>(resolved.value) != nullptr) {
      auto n = ranged<mast::ExpressionCast>(t, ctx, *e);
      n->X = operand.expression;
      n->Type = type.value;
      return {n, coverageNode(*e, {operand.coverage}), nullptr};
    }
    // (Base) this is the Base part of this object.
    auto current = t.currentType();
    if (!current.ok()) return failed(current.err);
    auto self = std::dynamic_pointer_cast<mast::TypeStruct>(current.value);
    if (self == nullptr) return failed(errs::NewInternalError(errs::ErrNotATypeStruct, current.value));
    auto target = mast::ResolveStruct(*t.Scope, type.value);
    if (!target.ok()) return failed(target.err);
    auto path = self->ExpressionSuperTypeAccess(*t.Scope, operand.expression, target.value);
    if (!path.ok()) return failed(path.err);
    // Without a path to the target type the cast is not refused here: it falls through to the
    // general handling below.
    if (path.value != nullptr) return {path.value, coverageNode(*e, {operand.coverage}), nullptr};
  }
  // A cast between a primitive and its own class boxes or unboxes:
  // (Integer) 1 is a box, (long) anInteger the box's value widened.
  mast::ExpressionPtr x = operand.expression;
  // A null value without an error means that the operand has no primitive type. The boxing test
  // needs it set and the unboxing test needs it null, so at most one of the two applies.
  auto from = mast::ExpressionPrimitiveType(*t.Scope, x);
  if (!from.ok()) return failed(from.err);
  auto into = mast::ResolveWithPointers(*t.Scope, type.value);
  if (!into.ok()) return failed(into.err);
  auto intoClass = std::dynamic_pointer_cast<mast::TypeStruct>(into.value);
  // The target must be exactly the operand's own box class. For (Integer) 1 the names agree and
  // the box is returned; for (Object) 1 they differ, and the cast node is kept.
  if (from.value != nullptr && intoClass != nullptr && jast::BoxedTypeOf(*from.value) == intoClass->Name) {
    auto boxed = convertPrimitiveExpressionToClassExpression(t, x);
    if (!boxed.ok()) return failed(boxed.err);
    if (boxed.value != nullptr) return {boxed.value, coverageNode(*e, {operand.coverage}), nullptr};
  }
  if (from.value == nullptr && std::dynamic_pointer_cast<mast::TypePrimitive>(into.value) != nullptr) {
    auto named = namedTypeOf(t, x);
    if (!named.ok()) return failed(named.err);
    if (named.value != nullptr && jast::JavaBoxedTypeToPrimitiveType().contains(named.value->TypeName())) {
      auto unboxed = convertClassExpressionToPrimitiveExpression(t, x);
      if (!unboxed.ok()) return failed(unboxed.err);
      // Unlike boxing, this does not return, because the target may be another primitive than the
      // box holds. For (long) anInteger, x becomes the unboxed int and the cast node below widens
      // it to long.
      if (unboxed.value != nullptr) x = unboxed.value;
    }
  }
  auto n = ranged<mast::ExpressionCast>(t, ctx, *e);
  n->X = x;
  // The node keeps the type as handleType gave it; the resolved form in into served just to choose
  // the path.
  n->Type = type.value;
  return {n, coverageNode(*e, {operand.coverage}), nullptr};
}

expressionResult handleExpressionInstanceOf(transpiler& t, Context& ctx,
                                            const std::shared_ptr<jast::InstanceOfExpr>& e) {
  auto operand = handleExpression(t, ctx, e->Expression);
  if (operand.err != nullptr) return operand;
  auto type = operand.expression->ExpressionType(*t.Scope);
  if (!type.ok()) return failed(type.err);
  mast::ExpressionPtr x = operand.expression;
  // The model holds a string as a primitive, while instanceof asks about an object's class, so the
  // string is first converted to its class form.
  if (mast::exprs::IsPrimitiveKind(type.value, mast::TypePrimitiveKind::String)) {
    auto object = convertPrimitiveExpressionToClassExpression(t, x);
    if (!object.ok()) return failed(object.err);
    x = object.value;
  }
  // An array type is tested like a class: the engine decides it where it
  // knows the object's class.
  auto tested = std::dynamic_pointer_cast<jast::ArrayType>(e->Type) != nullptr ? handleType(t, ctx, e->Type)
                                                                               : handleReferenceType(t, ctx, e->Type);
  if (!tested.ok()) return failed(tested.err);
  auto n = std::make_shared<mast::ExpressionInstanceOf>();
  n->X = x;
  n->Type = tested.value;
  return {n, operand.coverage, nullptr};
}

}  // namespace

// A null replacement means that no conversion was needed, and the expression itself is returned.
// The pass yields a general node, so the result is checked to be an expression before it takes the
// old one's place.
base::Result<mast::ExpressionPtr> implicitExpression(transpiler& t, const mast::ExpressionPtr& e) {
  auto replaced = insertImplicitJavaCodeNode(t, e);
  if (!replaced.ok()) return replaced.err;
  if (replaced.value == nullptr) return e;
  auto expression = std::dynamic_pointer_cast<mast::Expression>(replaced.value);
  if (expression == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrNotAnExpression, replaced.value));
  return expression;
}

// The name holds for the outermost node alone: the operator handlers call handleExpression for
// their operands, which do get the step. A caller that uses this function directly has to deal
// with the conversion of the result itself.
expressionResult handleExpressionWithoutImplicitStep(transpiler& t, Context& ctx, const jast::ExpressionPtr& e) {
  if (e == nullptr) return failed(errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("no expression")));
  switch (e->kind) {
    case jast::Kind::NullLiteralExpr:
      return {mast::InSlot(mast::defaultNil), coverageNode(*e), nullptr};
    case jast::Kind::BooleanLiteralExpr:
      return {mast::InSlot(jast::As<jast::BooleanLiteralExpr>(e)->Value ? mast::defaultConstantTrue
                                                                        : mast::defaultConstantFalse),
              coverageNode(*e), nullptr};
    case jast::Kind::CharLiteralExpr:
    case jast::Kind::IntegerLiteralExpr:
    case jast::Kind::LongLiteralExpr:
    case jast::Kind::DoubleLiteralExpr:
    case jast::Kind::StringLiteralExpr:
      return handleExpressionLiteral(t, ctx, e);
    case jast::Kind::EnclosedExpr:
      // Parentheses leave no node in the model. The inner expression passes the implicit step here
      // and again when the outer handleExpression finishes, so for (x) that step runs twice and
      // has to accept its own output.
      return handleExpression(t, ctx, jast::As<jast::EnclosedExpr>(e)->Inner);
    case jast::Kind::UnaryExpr:
      return handleExpressionUnary(t, ctx, jast::As<jast::UnaryExpr>(e));
    case jast::Kind::BinaryExpr:
      return handleExpressionBinary(t, ctx, jast::As<jast::BinaryExpr>(e));
    case jast::Kind::AssignExpr:
      return handleExpressionAssignment(t, ctx, jast::As<jast::AssignExpr>(e));
    case jast::Kind::ConditionalExpr:
      return handleExpressionConditional(t, ctx, jast::As<jast::ConditionalExpr>(e));
    case jast::Kind::CastExpr:
      return handleExpressionCast(t, ctx, jast::As<jast::CastExpr>(e));
    case jast::Kind::InstanceOfExpr:
      return handleExpressionInstanceOf(t, ctx, jast::As<jast::InstanceOfExpr>(e));
    case jast::Kind::ClassExpr:
      return handleExpressionClass(t, ctx, jast::As<jast::ClassExpr>(e));
    case jast::Kind::NameExpr:
      return handleExpressionName(t, ctx, jast::As<jast::NameExpr>(e));
    case jast::Kind::FieldAccessExpr:
      return handleExpressionFieldAccess(t, ctx, jast::As<jast::FieldAccessExpr>(e));
    case jast::Kind::ThisExpr:
      return handleExpressionThis(t, ctx, jast::As<jast::ThisExpr>(e));
    case jast::Kind::SuperExpr:
      return handleExpressionSuper(t, ctx, jast::As<jast::SuperExpr>(e));
    case jast::Kind::MethodCallExpr:
      return handleExpressionMethodCall(t, ctx, jast::As<jast::MethodCallExpr>(e));
    case jast::Kind::ArrayCreationExpr:
      return handleExpressionArrayCreation(t, ctx, jast::As<jast::ArrayCreationExpr>(e));
    case jast::Kind::ArrayInitializerExpr:
      return handleExpressionArrayInitializer(t, ctx, jast::As<jast::ArrayInitializerExpr>(e));
    case jast::Kind::ArrayAccessExpr:
      return handleExpressionArrayAccess(t, ctx, jast::As<jast::ArrayAccessExpr>(e));
    case jast::Kind::ObjectCreationExpr:
      return handleExpressionObjectCreationExpr(t, ctx, jast::As<jast::ObjectCreationExpr>(e));
    // Lambdas and method references end up here too, as they cannot be handled without the type
    // they are meant for; they have to go through handleExpressionWithParent.
    default:
      return failed(unsupported(*e));
  }
}

expressionResult handleExpression(transpiler& t, Context& ctx, const jast::ExpressionPtr& e) {
  expressionResult r = handleExpressionWithoutImplicitStep(t, ctx, e);
  // The result is rebuilt from the error, so an expression or coverage that a handler left beside
  // it does not reach the caller.
  if (r.err != nullptr) return failed(r.err);
  // A handler may succeed without giving an expression. There is nothing to convert then, and the
  // result, with its coverage, is passed on as it is.
  if (r.expression == nullptr) return r;
  auto replaced = implicitExpression(t, r.expression);
  if (!replaced.ok()) return failed(replaced.err);
  r.expression = replaced.value;
  return r;
}

// The counterpart of handleExpression for the two kinds whose meaning depends on the type expected
// around them, passed as parent. Other kinds are refused, so a caller has to choose by kind first.
// The result gets the same implicit step as other expressions.
expressionResult handleExpressionWithParent(transpiler& t, Context& ctx, const jast::ExpressionPtr& e,
                                            const mast::TypePtr& parent) {
  if (e == nullptr || (e->kind != jast::Kind::LambdaExpr && e->kind != jast::Kind::MethodReferenceExpr)) {
    return failed(e == nullptr ? errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("no expression"))
                               : unsupported(*e));
  }
  expressionResult r = e->kind == jast::Kind::LambdaExpr
                           ? handleExpressionLambda(t, ctx, jast::As<jast::LambdaExpr>(e), parent)
                           : handleExpressionMethodReference(t, ctx, jast::As<jast::MethodReferenceExpr>(e), parent);
  if (r.err != nullptr) return failed(r.err);
  if (r.expression == nullptr) return r;
  auto replaced = implicitExpression(t, r.expression);
  if (!replaced.ok()) return failed(replaced.err);
  r.expression = replaced.value;
  return r;
}

}  // namespace quillmark::language::java::symbol
