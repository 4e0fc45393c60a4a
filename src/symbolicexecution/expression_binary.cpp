// Identifiers, composite literals and binary operators: the values they hand
// up and where they fork. Comparisons, "&&" and "||" fork without asking the
// solver (the consumer of the condition checks feasibility); divisions fork a
// zero-divisor error path; "+", "-", "*" and "/" hand over to the overflow
// paths (expression_overflow.cpp).
#include <memory>
#include <optional>

#include "language/adapter.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;
using base::ErrorPtr;
using Op = ast::ExpressionBinaryOperatorKind;

namespace {

enum : PathItemPhase {
  literalCompositePhaseStart = 0,
  literalCompositePhaseValues = 1,
  literalCompositePhaseBuild = 2,
};

// Whether a default value must be computed by code (the static initializers)
// rather than taken as it stands.
bool needsEvaluation(const ast::ExpressionPtr& e) {
  switch (e->KindId()) {
    case ast::NodeKind::Literal:
    case ast::NodeKind::Nil:
    case ast::NodeKind::VariableReference:
      return false;
    default:
      return true;
  }
}

bool isIntegralLiteral(const ast::ExpressionPtr& e, std::shared_ptr<ast::Literal>* out) {
  auto l = std::dynamic_pointer_cast<ast::Literal>(e);
  if (l == nullptr || l->Type == nullptr || !l->Type->IsIntegral()) return false;
  *out = l;
  return true;
}

// Hands value to the parent and makes the parent the path's entry point
// (the frame at which every path of a fork resumes).
ErrorPtr handUpAtParent(Path& path, const PathItemPtr& item, const ast::ExpressionPtr& value, const ast::NodePtr& n) {
  if (item->Parent == nullptr) return internalError(errors::ErrMalformedData, n);
  path.entryPoint = item->Parent;
  path.entryPoint->Results.push_back(value);
  return nullptr;
}

bool isComparison(Op op) {
  switch (op) {
    case Op::Less:
    case Op::Greater:
    case Op::LessOrEqual:
    case Op::GreaterOrEqual:
    case Op::Equal:
    case Op::NotEqual:
    case Op::ExistsKey:
    case Op::HasPrefix:
    case Op::HasSuffix:
    case Op::CharactersWithin:
    case Op::InRegularLanguage:
    case Op::AddSignedNoOverflow:
    case Op::AddSignedNoUnderflow:
    case Op::SubtractSignedNoOverflow:
    case Op::SubtractSignedNoUnderflow:
      return true;
    default:
      return false;
  }
}

ast::ExpressionPtr compareToNil(Op op, const ast::ExpressionPtr& operand) {
  auto isNil = NewUnary(ast::ExpressionUnaryOperatorKind::IsNil, operand);
  return op == Op::Equal ? isNil : NewNot(isNil);
}

// The outcome of an ordering or equality of two integral operands of one
// type whose values the path fixed (counters of loops with a fixed trip
// count); none otherwise.
std::optional<bool> decideFixedComparison(Path& path, Op op, const ast::ExpressionPtr& x, const ast::ExpressionPtr& y) {
  auto tx = ast::ExpressionPrimitiveType(path.scope, x);
  auto ty = ast::ExpressionPrimitiveType(path.scope, y);
  if (tx.err || ty.err || tx.value == nullptr || ty.value == nullptr) return std::nullopt;
  if (!tx.value->IsIntegral() || !ty.value->IsIntegral() || tx.value->Size != ty.value->Size ||
      tx.value->Unsigned != ty.value->Unsigned) {
    return std::nullopt;
  }
  return path.ConstantCondition(NewBinary(op, x, y));
}

HandlerResult handleExpressionBinaryWithBooleanResult(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                                      const std::shared_ptr<ast::ExpressionBinary>& n) {
  if (auto step = evaluateOperands(item, n, {n->X, n->Y})) return *step;
  if (item->Results.size() < 2) return handlerFailure(internalError(errors::ErrMalformedData, n));
  const auto& x = item->Results[0];
  const auto& y = item->Results[1];
  ast::ExpressionPtr r;
  if (n->Operator == Op::Equal || n->Operator == Op::NotEqual) {
    auto tx = ast::ResolveExpressionType(path.scope, x);
    if (tx.err) return handlerFailure(internalError(tx.err, x));
    auto ty = ast::ResolveExpressionType(path.scope, y);
    if (ty.err) return handlerFailure(internalError(ty.err, y));
    if (tx.value == nullptr && ty.value == nullptr) {
      // nil against nil: decided without a fork.
      const bool equal = n->Operator == Op::Equal;
      if (item->Parent == nullptr) return handlerFailure(internalError(errors::ErrMalformedData, n));
      item->Parent->Results.push_back(ast::InSlot(equal ? ast::defaultConstantTrue : ast::defaultConstantFalse));
      path.assumption = equal ? PathAssumptionTrue : PathAssumptionFalse;
      path.Cover(n, NodeCoverageTrue);
      path.Cover(n, NodeCoverageFalse);
      return handlerNext(item->Parent);
    }
    if (tx.value == nullptr || ty.value == nullptr) {
      if (path.IsNeverNil(tx.value == nullptr ? y : x)) {
        // An object this path made against nil, decided as its nil test is.
        return answerDecidedCondition(ex, path, item, n, n->Operator != Op::Equal);
      }
    }
    if (tx.value == nullptr) r = compareToNil(n->Operator, y);
    if (ty.value == nullptr) r = compareToNil(n->Operator, x);
  }
  if (r == nullptr) {
    if (auto decided = decideFixedComparison(path, n->Operator, x, y)) {
      // Numbers the path fixed decide the comparison.
      return answerDecidedCondition(ex, path, item, n, *decided);
    }
    r = NewBinary(n->Operator, x, y);
  }
  if (auto err = handUpAtParent(path, item, r, n)) return handlerFailure(err);
  return forkOnCondition(ex, path, n, r);
}

// "&&" and "||" share everything but the side that short-circuits: for "&&"
// a false X decides the value, for "||" a true one.
HandlerResult handleExpressionBinaryShortCircuit(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                                 const std::shared_ptr<ast::ExpressionBinary>& n, bool isAnd) {
  const PathAssumption decides = isAnd ? PathAssumptionFalse : PathAssumptionTrue;
  const PathAssumption continues = isAnd ? PathAssumptionTrue : PathAssumptionFalse;
  switch (item->Phase) {
    case 0:
      path.assumption = PathAssumptionNone;
      return handlerNext(nextFlowNode(item, n->X, 1));
    case 1: {
      if (item->Results.empty()) return handlerFailure(internalError(errors::ErrMalformedData, n));
      const auto x = item->Results[0];
      // A truth value the path fixed (a literal, a version it holds), or an
      // operand the path already holds or whose negation it holds, decides
      // without a fork, as the comparisons of fixed numbers do.
      std::optional<bool> fixed;
      if (path.assumption == PathAssumptionNone) {
        fixed = path.ConstantCondition(x);
        if (!fixed) fixed = path.HeldCondition(x);
      }
      const bool known = fixed.has_value();
      if (known) path.assumption = *fixed ? PathAssumptionTrue : PathAssumptionFalse;
      if (path.assumption == continues) {
        path.assumption = PathAssumptionNone;
        return handlerNext(nextFlowNode(item, n->Y, 2));
      }
      if (path.assumption == decides) {
        path.Cover(n, isAnd ? NodeCoverageFalse : NodeCoverageTrue);
        if (item->Parent == nullptr) return handlerFailure(internalError(errors::ErrMalformedData, n));
        item->Parent->Results.push_back(x);
        if (known) path.decidedCondition = n;
        return handlerNext(item->Parent);
      }
      // X did not fork: the short-circuiting copy takes X's value up, the
      // path itself goes on to Y with the opposite constraint.
      if (item->Parent == nullptr) return handlerFailure(internalError(errors::ErrMalformedData, n));
      path.entryPoint = item->Parent;
      auto decided = ex.clone(path);
      decided->assumption = decides;
      ex.addConstraint(*decided, isAnd ? NewNot(x) : x);
      decided->Cover(n, isAnd ? NodeCoverageFalse : NodeCoverageTrue);
      decided->entryPoint->Results.push_back(x);
      ex.addPath(std::move(decided));

      ex.addConstraint(path, isAnd ? x : NewNot(x));
      path.entryPoint = nextFlowNode(item, n->Y, 2);
      return handlerRequeue();
    }
    case 2: {
      if (item->Results.size() < 2) return handlerFailure(internalError(errors::ErrMalformedData, n));
      const auto y = item->Results[1];
      if (auto err = handUpAtParent(path, item, y, n)) return handlerFailure(err);
      if (path.assumption == PathAssumptionNone) {
        if (auto known = path.ConstantCondition(y)) {
          path.assumption = *known ? PathAssumptionTrue : PathAssumptionFalse;
          path.decidedCondition = n;
        }
      }
      if (path.assumption != PathAssumptionNone) {
        path.Cover(n, path.assumption == PathAssumptionTrue ? NodeCoverageTrue : NodeCoverageFalse);
        return handlerNext(item->Parent);
      }
      return forkOnCondition(ex, path, n, y);
    }
    default:
      return unknownPhase(n);
  }
}

// The zero-divisor check of "/", "mod" and "rem" on the divisor in
// item.Results[1]; for an integral divisor the path goes on with a divisor
// that is not zero, and Results[1] becomes the temporary holding it.
ErrorPtr checkDivisor(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                      const std::shared_ptr<ast::ExpressionBinary>& n) {
  const auto d = item->Results[1];
  std::shared_ptr<ast::Literal> literal;
  if (isIntegralLiteral(d, &literal) && literal->Value != "0") {
    ex.coverage.updateCoverageForNode(n, NodeCoverageErrorDivisionByZero);
    return nullptr;
  }
  auto y = path.AddTemporary("div", d);
  if (y.err) return y.err;
  path.divisorSources.Set(y.value->Name, d);
  auto yt = ast::ResolveAllReferences(path.scope, y.value->Type);
  if (yt.err) return yt.err;
  auto primitive = std::dynamic_pointer_cast<ast::TypePrimitive>(yt.value);
  if (primitive == nullptr) return internalError(errors::ErrUnsupportedType, n);
  // Float division has no trap: it gives an infinity or NaN.
  if (!primitive->IsIntegral()) return nullptr;

  auto zero = std::make_shared<ast::Literal>();
  zero->Type = primitive;
  zero->Value = "0";
  const ast::ExpressionPtr divisor = y.value;
  path.entryPoint = item;
  auto err = ex.withNewErrorPath(path, n, NodeCoverageErrorDivisionByZero, [&](Path& pathError) -> ErrorPtr {
    ex.addConstraint(pathError, NewBinary(Op::Equal, divisor, zero));
    // A language that raises an exception here goes on with it, so that a
    // handler of the function can catch it; otherwise the path ends.
    if (ex.languageAdapter == nullptr) return ex.solveCompletePathAndSendTest(pathError, PathResultDivisionByZero).err;
    return ex.continueWithRuntimeProblem(pathError, item, n, NodeCoverageErrorDivisionByZero,
                                         language::RuntimeProblemDivisionByZero{}, PathResultDivisionByZero);
  });
  if (err) return err;
  ex.addConstraint(path, NewBinary(Op::NotEqual, divisor, zero));
  item->Results[1] = divisor;
  return nullptr;
}

// The sign check of a shift count: a shift by a negative count traps, as in
// Go (a front end whose language masks the count masks it itself). The count
// is the operand under the casts the translation added to bring it to the
// shifted operand's type, since such a cast can drop its sign; a conversion
// the program wrote decides the sign itself (uint32(a) of a negative a is a
// large count, int8(a) of 175 a negative one). The path goes on with a count
// that is not negative.
ErrorPtr checkShiftCount(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                         const std::shared_ptr<ast::ExpressionBinary>& n) {
  ast::ExpressionPtr count = ast::WithoutInferredCasts(item->Results[1]);
  std::shared_ptr<ast::Literal> literal;
  if (isIntegralLiteral(count, &literal)) return nullptr;
  // A count the path fixed at a number that is not negative cannot trap.
  if (auto fixed = path.ConstantInteger(count); fixed && *fixed >= 0) return nullptr;
  auto t = ast::ExpressionPrimitiveType(path.scope, count);
  if (t.err) return t.err;
  if (t.value == nullptr || !t.value->IsIntegral() || t.value->Unsigned) return nullptr;
  auto zero = std::make_shared<ast::Literal>();
  zero->Type = t.value;
  zero->Value = "0";
  path.entryPoint = item;
  auto err = ex.withNewErrorPath(path, n, NodeCoverageErrorOutOfRange, [&](Path& pathError) -> ErrorPtr {
    ex.addConstraint(pathError, NewBinary(Op::Less, count, zero));
    return ex.solveCompletePathAndSendTest(pathError, PathResultNegativeShift).err;
  });
  if (err) return err;
  ex.addConstraint(path, NewBinary(Op::GreaterOrEqual, count, zero));
  return nullptr;
}

}  // namespace

void takeDecidedSide(const quillmarkExecution& ex, Path& path, const ast::NodePtr& n, bool value) {
  path.assumption = value ? PathAssumptionTrue : PathAssumptionFalse;
  path.Cover(n, value ? NodeCoverageTrue : NodeCoverageFalse);
  if (ex.forcedSidesUnchecked) path.forcedSide = true;
  path.decidedCondition = n;
}

HandlerResult answerDecidedCondition(quillmarkExecution& ex, Path& path, const PathItemPtr& item, const ast::NodePtr& n,
                                     bool value) {
  if (item->Parent == nullptr) return handlerFailure(internalError(errors::ErrMalformedData, n));
  item->Parent->Results.push_back(ast::InSlot(value ? ast::defaultConstantTrue : ast::defaultConstantFalse));
  takeDecidedSide(ex, path, n, value);
  return handlerNext(item->Parent);
}

HandlerResult forkOnCondition(quillmarkExecution& ex, Path& path, const ast::NodePtr& n,
                              const ast::ExpressionPtr& condition) {
  path.decidedCondition = nullptr;
  // A condition the path already holds, or whose negation it holds, has
  // one side: no fork and no question.
  if (auto held = path.HeldCondition(condition)) {
    takeDecidedSide(ex, path, n, *held);
    return handlerRequeue();
  }
  // Where infeasible sides go unchecked, a condition the path's constants
  // decide takes its one side without a fork or a solver question; the
  // query that ends such an exploration checks the whole path.
  if (ex.forcedSidesUnchecked) {
    if (auto decided = path.ConstantCondition(condition)) {
      path.assumption = *decided ? PathAssumptionTrue : PathAssumptionFalse;
      ex.addConstraint(path, *decided ? condition : NewNot(condition));
      path.Cover(n, *decided ? NodeCoverageTrue : NodeCoverageFalse);
      path.forcedSide = true;
      return handlerRequeue();
    }
  }
  auto falsePath = ex.clone(path);
  falsePath->assumption = PathAssumptionFalse;
  ex.addConstraint(*falsePath, NewNot(condition));
  falsePath->Cover(n, NodeCoverageFalse);
  bool forced = false;
  if (ex.forcedSidesUnchecked) {
    auto sat = ex.isPathSAT(*falsePath);
    if (sat.err) return handlerFailure(sat.err);
    forced = !sat.value;
  }
  if (!forced) ex.addPath(std::move(falsePath));
  path.forcedSide = forced;

  path.assumption = PathAssumptionTrue;
  ex.addConstraint(path, condition);
  path.Cover(n, NodeCoverageTrue);
  return handlerRequeue();
}

base::Result<bool> binaryHasIntegerTraps(ast::Scope& scope, const ast::ExpressionBinary& n) {
  if (n.X == nullptr) return false;
  auto t = ast::ExpressionPrimitiveType(scope, n.X);
  if (t.err) return t.err;
  return t.value != nullptr && t.value->IsIntegral();
}

HandlerResult handleIdentifier(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                               const std::shared_ptr<ast::Identifier>& n) {
  auto v = path.Get(n->Name);
  if (v.err) return handlerFailure(v.err);
  auto variable = std::dynamic_pointer_cast<ast::Variable>(v.value);
  if (variable != nullptr && variable->IsStatic() && !path.Defined(n->Name)) {
    // A global whose initial value the model cannot know is no input either:
    // the path that reads it gives no test.
    if (ex.unknownStaticFields.count(n->Name) != 0) {
      if (auto wide = smtLibv2WideStringLiteral(variable->DefaultValue)) {
        return ex.endPathAsUnsupported(path, smtLibv2WideStringProblem(*wide));
      }
      auto problem = std::make_shared<errors::Problem>(
          internalError(errors::ErrUnsupportedNode, base::MakeData(n->Name)), "", errors::ProblemSeverityUnsupported);
      problem->Text = n->Name + std::string(language::InitialValueNotModelled);
      return ex.endPathAsUnsupported(path, problem);
    }
    // The first read of a global on this path: it becomes an input of the
    // test, fixed to its default only where that default is already known
    // here (a final literal, or any literal inside an initializer).
    ast::ExpressionPtr value;
    const auto& d = variable->DefaultValue;
    if (d != nullptr && !needsEvaluation(d) && (variable->IsFinal() || path.InInitializer())) value = d;
    auto w = path.SetVariable(n->Name);
    if (auto err = addAssignmentToVariable(path, w, value)) return handlerFailure(err);
    path.parameters.AddGlobal(n->Name, variable->Type);
    v.value = w;
  }
  return completeWithValue(path, item, v.value);
}

namespace {

// Entry i of a composite literal of type composite, of type t: the field or
// the element it fills becomes a place that may share an object with the
// value's origin.
void noteCompositeEntryCopy(Path& path, const ast::TypePtr& composite, size_t i, const ast::TypePtr& t,
                            const ast::ExpressionPtr& value) {
  if (auto f = std::dynamic_pointer_cast<ast::ExpressionFieldValue>(value)) {
    auto fieldType = ast::ResolveExpressionType(path.scope, f->Value);
    if (fieldType.err == nullptr) noteObjectCopy(path, fieldType.value, f->Value, "." + f->Field);
    return;
  }
  std::string destination = "[]";
  if (ast::ResolveStruct(path.scope, composite).value != nullptr) {
    auto fields = ast::Fields(path.scope, composite);
    destination = fields.err == nullptr && i < fields.value.size() && fields.value[i] != nullptr
                      ? "." + fields.value[i]->Name
                      : "";
  }
  noteObjectCopy(path, t, value, destination);
}

}  // namespace

HandlerResult handleLiteralComposite(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                                     const std::shared_ptr<ast::LiteralComposite>& n) {
  switch (item->Phase) {
    case literalCompositePhaseStart:
      setNextPathItemPhase(*item, n->Values.empty() ? literalCompositePhaseBuild : literalCompositePhaseValues);
      return handlerNext(item);
    case literalCompositePhaseValues: {
      if (item->Index < 0 || static_cast<size_t>(item->Index) >= n->Values.size()) {
        return handlerFailure(internalError(errors::ErrMalformedData, n));
      }
      auto child = childFrame(item, n->Values[static_cast<size_t>(item->Index)]);
      setNextFlexiblePathItemPhase(*item, static_cast<int64_t>(n->Values.size()), literalCompositePhaseBuild);
      return handlerNext(child);
    }
    case literalCompositePhaseBuild:
      break;
    default:
      return unknownPhase(n);
  }
  auto resolved = ast::ResolveAllReferences(path.scope, n->Type);
  if (resolved.err) return handlerFailure(resolved.err);
  const auto& nodeType = resolved.value;
  ast::ExpressionPtr c;
  if (!n->Values.empty()) {
    if (item->Results.size() < n->Values.size()) return handlerFailure(internalError(errors::ErrMalformedData, n));
    auto l = std::make_shared<ast::LiteralComposite>();
    l->Type = nodeType;
    for (size_t i = 0; i < n->Values.size(); i++) {
      const auto& value = item->Results[i];
      if (auto t = ast::ResolveExpressionType(path.scope, value); t.err == nullptr) {
        noteArrayCopy(path, t.value, value);
        noteCompositeEntryCopy(path, nodeType, i, t.value, value);
      }
      l->Values.push_back(value);
    }
    c = l;
  } else {
    auto empty = [&] {
      auto l = std::make_shared<ast::LiteralComposite>();
      l->Type = nodeType;
      return l;
    };
    switch (nodeType == nullptr ? ast::NodeKind{} : nodeType->KindId()) {
      case ast::NodeKind::TypeMap:
        c = empty();
        break;
      case ast::NodeKind::TypeArray:
        if (std::dynamic_pointer_cast<ast::TypeArray>(nodeType)->IsStatic()) {
          return handlerFailure(internalError(errors::ErrUnknownNodeType, n));
        }
        c = empty();
        break;
      case ast::NodeKind::TypeStruct: {
        if (std::dynamic_pointer_cast<ast::TypeStruct>(nodeType)->IsInterface()) {
          return handlerFailure(internalError(errors::ErrUnexpectedInterface, n));
        }
        auto z = ast::ZeroValue(path.scope, nodeType);
        if (z.err) return handlerFailure(z.err);
        c = z.value;
        break;
      }
      case ast::NodeKind::TypeGenericInstance: {
        auto instance = std::dynamic_pointer_cast<ast::TypeGenericInstance>(nodeType);
        auto tr = ast::ResolveReferences(path.scope, instance->Type);
        if (tr.err) return handlerFailure(internalError(tr.err, instance->Type));
        auto s = std::dynamic_pointer_cast<ast::TypeStruct>(tr.value);
        if (s == nullptr) return handlerFailure(internalError(errors::ErrNotATypeStruct, instance));
        if (s->IsInterface()) return handlerFailure(internalError(errors::ErrUnexpectedInterface, s));
        auto z = ast::ZeroValue(path.scope, instance);
        if (z.err) return handlerFailure(z.err);
        c = z.value;
        break;
      }
      default:
        return handlerFailure(internalError(errors::ErrUnknownNodeType, n));
    }
  }
  return completeWithValue(path, item, c);
}

namespace {

// The target of an assignment when it is an array element.
base::Result<std::shared_ptr<ast::ExpressionIndex>> arrayElementTarget(
    Path& path, const std::shared_ptr<ast::ExpressionBinary>& n) {
  auto index = std::dynamic_pointer_cast<ast::ExpressionIndex>(n->X);
  if (index == nullptr) return std::shared_ptr<ast::ExpressionIndex>();
  auto t = ast::ResolveExpressionType(path.scope, index->Element);
  if (t.err) return internalError(t.err, n);
  auto resolved = ast::ResolveReferencesAndPointers(path.scope, t.value);
  if (resolved.err) return internalError(resolved.err, n);
  if (std::dynamic_pointer_cast<ast::TypeArray>(resolved.value) == nullptr) {
    return std::shared_ptr<ast::ExpressionIndex>();
  }
  return index;
}

// a[i] = v evaluates a, then i, then v, and only then checks a for nil and i
// against a's range: the value's own failures (a division by zero) come
// first.
HandlerResult handleArrayElementAssignment(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                           const std::shared_ptr<ast::ExpressionBinary>& n,
                                           const std::shared_ptr<ast::ExpressionIndex>& target) {
  if (auto step = evaluateOperands(item, n, {target->Element, target->Index, n->Y})) return *step;
  if (item->Results.size() < 3) return handlerFailure(internalError(errors::ErrMalformedData, n));
  const auto value = item->Results[2];
  auto element = checkedIndex(ex, path, item, target, item->Results[0], item->Results[1]);
  if (element.err) return handlerFailure(element.err);
  // The element is reached without a frame of its own: its coverage is
  // given here, as its own completion would give it.
  path.Cover(target, NodeCoverageTrue);
  if (auto err = ex.addAssignment(path, element.value, value)) return handlerFailure(err);
  if (auto err = path.WriteAccess(element.value)) return handlerFailure(err);
  return completeWithValue(path, item, value);
}

// The target of an assignment when it is a field reached through a pointer
// that may be nil (p.f = v, also in a check node that must not be nil), with
// the pointer expression whose evaluation comes first; none for other targets.
struct fieldTarget {
  std::shared_ptr<ast::ExpressionSelect> select;
  std::shared_ptr<ast::ExpressionUnary> check;  // the node that must not be nil, if any
  ast::ExpressionPtr object;                    // what is evaluated before the value
};

base::Result<fieldTarget> fieldThroughPointer(Path& path, const std::shared_ptr<ast::ExpressionBinary>& n) {
  auto select = std::dynamic_pointer_cast<ast::ExpressionSelect>(n->X);
  if (select == nullptr || select->Element == nullptr || ast::IsInheritedFieldName(select->Selector) ||
      select->Selector == ast::ReservedIdentifier("outer")) {
    return fieldTarget{};
  }
  auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(select->Element);
  if (u != nullptr && u->Operator == ast::ExpressionUnaryOperatorKind::EnsureNotNil && u->X != nullptr) {
    return fieldTarget{select, u, u->X};
  }
  if (auto id = std::dynamic_pointer_cast<ast::Identifier>(select->Element); id != nullptr && id->Name == "this") {
    return fieldTarget{};
  }
  auto t = ast::ResolveExpressionType(path.scope, select->Element);
  if (t.err) return internalError(t.err, n);
  if (t.value == nullptr || t.value->KindId() != ast::NodeKind::TypePointer) return fieldTarget{};
  return fieldTarget{select, nullptr, select->Element};
}

// p.f = v evaluates p, then v, and only then checks p for nil: the value's
// own failures (a division by zero) come first.
HandlerResult handleFieldAssignment(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                    const std::shared_ptr<ast::ExpressionBinary>& n, const fieldTarget& target) {
  if (auto step = evaluateOperands(item, n, {target.object, n->Y})) return *step;
  if (item->Results.size() < 2) return handlerFailure(internalError(errors::ErrMalformedData, n));
  const auto object = item->Results[0];
  const auto value = item->Results[1];
  if (target.check != nullptr) {
    if (auto err = checkEnsuredNotNil(ex, path, item, target.check, object)) return handlerFailure(err);
    path.Cover(target.check, NodeCoverageTrue);
  } else if (auto err = ex.checkExpressionForNilDereferenceProblem(path, item, target.select, object)) {
    return handlerFailure(err);
  }
  // The field is reached without a frame of its own: its coverage is given
  // here, as its own completion would give it.
  path.Cover(target.select, NodeCoverageTrue);
  auto field = std::make_shared<ast::ExpressionSelect>();
  field->Element = object;
  field->Selector = target.select->Selector;
  if (auto err = ex.addAssignment(path, field, value)) return handlerFailure(err);
  if (auto err = path.WriteAccess(field)) return handlerFailure(err);
  return completeWithValue(path, item, value);
}

}  // namespace

HandlerResult handleExpressionBinary(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                     const std::shared_ptr<ast::ExpressionBinary>& n) {
  const Op op = n->Operator;
  if (op == Op::And) return handleExpressionBinaryShortCircuit(ex, path, item, n, true);
  if (op == Op::Or) return handleExpressionBinaryShortCircuit(ex, path, item, n, false);
  if (isComparison(op)) return handleExpressionBinaryWithBooleanResult(ex, path, item, n);
  if (op == Op::Assign) {
    auto element = arrayElementTarget(path, n);
    if (element.err) return handlerFailure(element.err);
    if (element.value != nullptr) return handleArrayElementAssignment(ex, path, item, n, element.value);
    auto field = fieldThroughPointer(path, n);
    if (field.err) return handlerFailure(field.err);
    if (field.value.select != nullptr) return handleFieldAssignment(ex, path, item, n, field.value);
  }
  if (op == Op::BitwiseAnd || op == Op::BitwiseOr || op == Op::BitwiseXor) {
    // On booleans (both sides evaluated), the value is a condition: the
    // operands' own forks must not decide a branch that tests it.
    auto t = ast::ExpressionPrimitiveType(path.scope, n->X);
    if (t.err) return handlerFailure(internalError(t.err, n));
    if (t.value != nullptr && t.value->Kind == ast::TypePrimitiveKind::Bool) {
      return handleExpressionBinaryWithBooleanResult(ex, path, item, n);
    }
  }

  if (auto step = evaluateOperands(item, n, {n->X, n->Y})) return *step;
  if (item->Results.size() < 2) return handlerFailure(internalError(errors::ErrMalformedData, n));

  if (op == Op::Add || op == Op::Subtract || op == Op::Multiply || op == Op::Divide) {
    if (auto err = ex.handleExpressionBinaryArithmeticOverflow(path, item, n)) return handlerFailure(err);
  }
  if (op == Op::Assign) {
    if (auto err = ex.addAssignment(path, item->Results[0], item->Results[1])) return handlerFailure(err);
    if (auto err = path.WriteAccess(item->Results[0])) return handlerFailure(err);
    return completeWithValue(path, item, item->Results[1]);
  }
  if (op == Op::Divide || op == Op::Modulo || op == Op::Remainder) {
    if (auto err = checkDivisor(ex, path, item, n)) return handlerFailure(err);
  }
  if (op == Op::ShiftLeft || op == Op::ShiftRight || op == Op::ShiftRightUnsigned) {
    if (auto err = checkShiftCount(ex, path, item, n)) return handlerFailure(err);
  }
  return completeWithValue(path, item, NewBinary(op, item->Results[0], item->Results[1]));
}

}  // namespace quillmark::symbolicexecution
