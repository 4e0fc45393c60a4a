// Unary operators on a path, and the nil-dereference machinery that the
// select, index, loop and call handlers share: the error path of a nil
// dereference and the constraints that a value is not nil.
#include <memory>

#include "language/adapter.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;
using UOp = ast::ExpressionUnaryOperatorKind;
using BOp = ast::ExpressionBinaryOperatorKind;


namespace {

// The two steps of handleExpressionUnaryNot, which drives its frame by hand because it clears
// path.assumption before the operand runs. The other handlers leave the phases to
// evaluateOperands, which numbers a single operand the same way: 0 starts it, 1 completes.
enum : PathItemPhase {
  expressionUnaryPhaseOperand = 0,
  expressionUnaryPhaseComplete = 1,
};

// The operand's value, delivered by the child frame.
ast::ExpressionPtr operandValue(const PathItemPtr& item) {
  // Null when the child delivered nothing, and also when the node has no operand: evaluateOperands
  // passes over a null X and leaves Results empty. The handlers turn null into
  // ErrMissingExpression.
  return item->Results.empty() ? nullptr : item->Results.front();
}

// ---- The arithmetic family ----

HandlerResult handleIncrementDecrement(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                       const std::shared_ptr<ast::ExpressionUnary>& n, const ast::ExpressionPtr& v) {
  const bool increment = n->Operator == UOp::PreIncrement || n->Operator == UOp::PostIncrement;
  // Selects the node's value: the postfix forms hand on v, the prefix forms the temporary with the
  // stepped value. The assignment is the same for both.
  const bool postfix = n->Operator == UOp::PostIncrement || n->Operator == UOp::PostDecrement;
  const BOp op = increment ? BOp::Add : BOp::Subtract;
  // The primitive type of the operand also becomes the type of the literal 1, so both sides of the
  // operation agree. A lookup that gives neither an error nor a type is refused as an unsupported
  // operator.
  auto t = ast::ExpressionPrimitiveType(path.scope, v);
  if (t.err) return handlerFailure(t.err);
  if (t.value == nullptr) return handlerFailure(errors::ErrUnsupportedOperator);
  auto one = std::make_shared<ast::Literal>();
  one->Type = t.value;
  one->Value = "1";
  // A counter the path fixed steps without a question while it stays in
  // its type's range.
  bool staysInRange = false;
  if (auto fixed = path.ConstantInteger(v);
      fixed && t.value->IsIntegral() && t.value->Size > 0 && t.value->Size <= 64) {
    // For a signed 8-bit counter (-128 to 127) fixed at 126, an increment gives 127, which is in
    // range, so no error path is made. Fixed at 127 it gives 128, staysInRange remains false and
    // the overflow is explored below.
    const auto [lowest, highest] = Path::RangeOfType(*t.value);
    const __int128 next = *fixed + (increment ? 1 : -1);
    staysInRange = next >= lowest && next <= highest;
  }
  // Non-integral operands skip the fork altogether, and so do fixed counters whose step stays in
  // range. Both go straight to the assignment at the end.
  if (t.value->IsIntegral() && !staysInRange) {
    // Must be set before the error path is made: the callback finds the parent frame through
    // pathError.entryPoint.
    path.entryPoint = item;
    auto err = ex.withNewErrorPath(path, n, NodeCoverageErrorTypeOverflow, [&](Path& pathError) -> base::ErrorPtr {
      // The error path performs the whole step itself (temporary, assignment, value for the
      // parent) before the overflow is explored, because the code after this block runs only for
      // the path that goes on.
      auto tmp = pathError.AddTemporary("inc-dec", NewBinary(op, v, one));
      if (tmp.err) return internalError(tmp.err);
      if (auto e = ex.addAssignment(pathError, v, tmp.value)) return internalError(e);
      pathError.entryPoint->Parent->Results.push_back(postfix ? v : ast::ExpressionPtr(tmp.value));
      PathResult result;
      if (increment) {
        result = ex.exploreOverflowPathAddition(pathError, t.value, v, one);
        // Note the two receivers: the overflow is explored on pathError, while its opposite is put
        // on path, the one that continues after the callback.
        ex.exploreNonOverflowPathAddition(path, t.value, v, one);
      } else {
        result = ex.exploreOverflowPathSubtraction(pathError, t.value, v, one);
        ex.exploreNonOverflowPathSubtraction(path, t.value, v, one);
      }
      return ex.coverOverflowPath(path, pathError, n, result);
    });
    if (err) return handlerFailure(err);
  }
  // Reached by the path that goes on, forked or not. The temporary holds the stepped value once,
  // so that the assignment and the prefix result refer to the same expression.
  auto tmp = path.AddTemporary("inc-dec", NewBinary(op, v, one));
  if (tmp.err) return handlerFailure(internalError(tmp.err));
  if (auto err = ex.addAssignment(path, v, tmp.value)) return handlerFailure(internalError(err));
  return completeWithValue(path, item, postfix ? v : ast::ExpressionPtr(tmp.value));
}

// Increment and decrement go to their own function, and signed negation may fork an overflow path.
// The remaining operators routed here only wrap the evaluated operand in a new unary expression,
// without a fork or a constraint.
HandlerResult handleExpressionUnaryArithmetic(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                              const std::shared_ptr<ast::ExpressionUnary>& n) {
  // On the first visit this starts the operand and returns. On the second it yields nothing, and
  // the operand's value is waiting in item->Results.
  if (auto step = evaluateOperands(item, n, {n->X})) return *step;
  auto v = operandValue(item);
  if (v == nullptr) return handlerFailure(internalError(errors::ErrMissingExpression, n));
  switch (n->Operator) {
    case UOp::PreIncrement:
    case UOp::PostIncrement:
    case UOp::PreDecrement:
    case UOp::PostDecrement:
      return handleIncrementDecrement(ex, path, item, n, v);
    case UOp::Negate: {
      auto t = ast::ExpressionPrimitiveType(path.scope, v);
      if (t.err) return handlerFailure(t.err);
      // Only signed integers can overflow here: in 8 bits, negating -128 would need 128, one above
      // the highest value 127. Unlike increment, an operand without a primitive type is not
      // refused but simply negated without a check.
      if (t.value != nullptr && t.value->IsIntegral() && !t.value->Unsigned) {
        path.entryPoint = item;
        auto err = ex.withNewErrorPath(path, n, NodeCoverageErrorTypeOverflow, [&](Path& pathError) -> base::ErrorPtr {
          // The parent of the error path's frame receives the negated value here, since that path
          // does not reach completeWithValue below.
          pathError.entryPoint->Parent->Results.push_back(NewUnary(UOp::Negate, v));
          auto result = ex.exploreOverflowPathNegation(pathError, t.value, v);
          // Constrains the path that goes on, not pathError, so the two paths split on whether the
          // negation overflows.
          ex.addConstraint(path, constraintNoOverflowPathNegation(v));
          return ex.coverOverflowPath(path, pathError, n, result);
        });
        if (err) return handlerFailure(err);
      }
      break;
    }
    default:
      break;
  }
  return completeWithValue(path, item, NewUnary(n->Operator, v));
}

// ---- Boolean forks ----

HandlerResult handleExpressionUnaryNot(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                       const std::shared_ptr<ast::ExpressionUnary>& n) {
  if (item->Phase == expressionUnaryPhaseOperand) {
    // Cleared so that an assumption found in the completing phase can only come from evaluating
    // the operand. A stale one from an earlier condition would be flipped below as if the operand
    // had set it.
    path.assumption = PathAssumptionNone;
    return handlerNext(nextFlowNode(item, n->X, expressionUnaryPhaseComplete));
  }
  if (item->Phase != expressionUnaryPhaseComplete) return unknownPhase(n);
  auto v = operandValue(item);
  if (v == nullptr) return handlerFailure(internalError(errors::ErrMissingExpression, n));
  auto negated = NewUnary(UOp::Not, v);
  if (path.assumption == PathAssumptionTrue || path.assumption == PathAssumptionFalse) {
    // The operand has already settled its side, so the negation only swaps it: an operand assumed
    // true makes this node false, covered as NodeCoverageFalse. No second fork and no further
    // constraint is made.
    path.assumption = path.assumption == PathAssumptionTrue ? PathAssumptionFalse : PathAssumptionTrue;
    path.Cover(n, path.assumption == PathAssumptionTrue ? NodeCoverageTrue : NodeCoverageFalse);
    // The negation of a condition the path's fixed values decided is decided
    // as well: the branch that tests it asks nothing either.
    if (path.decidedCondition == n->X && n->X != nullptr) path.decidedCondition = n;
    // A missing parent is accepted in this branch: handlerNext without a frame means that the path
    // ran to its end.
    if (item->Parent != nullptr) item->Parent->Results.push_back(negated);
    return handlerNext(item->Parent);
  }
  // From here on the result has to be delivered to a parent frame, and the fork resumes there, so
  // a missing parent is an error.
  if (item->Parent == nullptr) return handlerFailure(internalError(errors::ErrMissingExpression, n));
  // A negation the path already holds, or whose operand it holds.
  if (auto held = path.HeldCondition(negated)) {
    // The path already implies one side, so it continues in the same turn without a copy or a new
    // constraint.
    takeDecidedSide(ex, path, n, *held);
    item->Parent->Results.push_back(negated);
    return handlerNext(item->Parent);
  }
  // Both sides resume at the parent because this node is finished. The value is not yet in the
  // parent's Results when the copy is made, so each side appends it for itself.
  path.entryPoint = item->Parent;
  auto falsePath = ex.clone(path);
  falsePath->assumption = PathAssumptionFalse;
  // The negation is false exactly when the operand is true, so this side is constrained by v
  // itself and the other by the negated expression.
  ex.addConstraint(*falsePath, v);
  falsePath->Cover(n, NodeCoverageFalse);
  falsePath->entryPoint->Results.push_back(negated);
  // The false side is queued first and given away here. The path itself takes the true side and
  // follows it through handlerRequeue.
  ex.addPath(std::move(falsePath));
  path.assumption = PathAssumptionTrue;
  ex.addConstraint(path, negated);
  path.Cover(n, NodeCoverageTrue);
  path.entryPoint->Results.push_back(negated);
  return handlerRequeue();
}

// The node's value is the nil test of its operand, so that both paths carry
// a boolean and constrain on it.
HandlerResult handleExpressionUnaryIsNil(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                         const std::shared_ptr<ast::ExpressionUnary>& n) {
  if (auto step = evaluateOperands(item, n, {n->X})) return *step;
  auto v = operandValue(item);
  // The parent is required as well, because the nil test is appended to its Results and both sides
  // of the fork resume there.
  if (v == nullptr || item->Parent == nullptr) return handlerFailure(internalError(errors::ErrMissingExpression, n));
  // An object this path made is not nil.
  if (path.IsNeverNil(v)) return answerDecidedCondition(ex, path, item, n, false);
  auto w = NewUnary(UOp::IsNil, v);
  path.entryPoint = item->Parent;
  // Appended before the fork, so the copy that forkOnCondition makes already carries the value.
  // Appending it afterwards would leave the queued side without one.
  path.entryPoint->Results.push_back(w);
  return forkOnCondition(ex, path, n, w);
}

// ---- Nil operators and pointers ----

HandlerResult handleExpressionUnaryEnsureNotNil(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                                const std::shared_ptr<ast::ExpressionUnary>& n) {
  if (auto step = evaluateOperands(item, n, {n->X})) return *step;
  auto v = operandValue(item);
  if (v == nullptr) return handlerFailure(internalError(errors::ErrMissingExpression, n));
  // May queue a path on which the value is nil, and otherwise constrains this path. The value
  // handed on below is v as it was delivered, not the resolved expression that was checked.
  if (auto err = checkEnsuredNotNil(ex, path, item, n, v)) return handlerFailure(err);
  return completeWithValue(path, item, v);
}

// Puts the not-nil constraint on the path directly. Unlike EnsureNotNil it makes no error path, so
// the case of a nil value is not explored.
HandlerResult handleExpressionUnaryNeverNil(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                            const std::shared_ptr<ast::ExpressionUnary>& n) {
  if (auto step = evaluateOperands(item, n, {n->X})) return *step;
  auto v = operandValue(item);
  if (v == nullptr) return handlerFailure(internalError(errors::ErrMissingExpression, n));
  auto resolved = ex.resolveExpression(path, v);
  if (resolved.err) return handlerFailure(resolved.err);
  // The constraint is placed on the resolved expression, while the parent receives the operand
  // value unchanged.
  if (auto err = ex.ensureExpressionIsNotNil(path, resolved.value.expression)) return handlerFailure(err);
  return completeWithValue(path, item, v);
}

// "*" and "addressOf": both read through the pointer.
HandlerResult handleExpressionUnaryThroughPointer(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                                  const std::shared_ptr<ast::ExpressionUnary>& n) {
  if (auto step = evaluateOperands(item, n, {n->X})) return *step;
  auto v = operandValue(item);
  if (v == nullptr) return handlerFailure(internalError(errors::ErrMissingExpression, n));
  auto resolved = ex.resolveExpression(path, v);
  if (resolved.err) return handlerFailure(resolved.err);
  const auto& [element, elementType] = resolved.value;
  // Only a pointer type is accepted. The error names the type that was found, or the node itself
  // when resolving gave no type.
  if (elementType == nullptr || elementType->KindId() != ast::NodeKind::TypePointer) {
    return handlerFailure(internalError(errors::ErrUnknownType, elementType != nullptr ? ast::NodePtr(elementType) : n));
  }
  // Has to come before the result is built: afterwards this path holds that the pointer is not
  // nil, and the nil case lives on its own error path.
  if (auto err = ex.checkExpressionForNilDereferenceProblem(path, item, n, element)) return handlerFailure(err);
  return completeWithValue(path, item, NewUnary(n->Operator, element));
}

// Reads through no pointer, so it needs no nil check. The operand's resolved type and expression
// are given to MemoryCreate, and what that returns is the node's value.
HandlerResult handleExpressionUnaryReference(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                             const std::shared_ptr<ast::ExpressionUnary>& n) {
  if (auto step = evaluateOperands(item, n, {n->X})) return *step;
  auto v = operandValue(item);
  if (v == nullptr) return handlerFailure(internalError(errors::ErrMissingExpression, n));
  auto resolved = ex.resolveExpression(path, v);
  if (resolved.err) return handlerFailure(resolved.err);
  return completeWithValue(path, item, path.MemoryCreate(resolved.value.type, resolved.value.expression));
}

// ---- Not nil ----

base::ErrorPtr ensureNotNilConstraint(quillmarkExecution& ex, Path& path, const ast::ExpressionPtr& element) {
  // Adds the constraint not(isNil(element)). It cannot fail and returns null only so that callers
  // can return it directly in place of an error.
  ex.addConstraint(path, NewUnary(UOp::Not, NewUnary(UOp::IsNil, element)));
  return nullptr;
}

// Constrains the object first, then its outer reference if it has one, then one part per inherited
// struct. Since the parts go through ensureExpressionIsNotNil again, a chain of inheritance is
// followed to its end: x, then x.@B, then x.@B.@A.
base::ErrorPtr ensureExpressionIsNotNilStruct(quillmarkExecution& ex, Path& path, const ast::TypeStructPtr& typ,
                                              const ast::ExpressionPtr& element) {
  ensureNotNilConstraint(ex, path, element);
  // An interface value has no parts: what it extends is no object of its own.
  if (typ->IsInterface()) return nullptr;
  const std::string outer = ast::ReservedIdentifier("outer");
  if (typ->Field(path.scope, outer) != nullptr) {
    auto select = std::make_shared<ast::ExpressionSelect>();
    select->Element = element;
    select->Selector = outer;
    ensureNotNilConstraint(ex, path, select);
  }
  for (const auto& inherited : typ->Inherits) {
    // An entry of Inherits is resolved first because the selector of the part is built from the
    // name of the resolved struct.
    auto base = ast::ResolveStruct(path.scope, inherited);
    if (base.err) return base.err;
    auto part = std::make_shared<ast::ExpressionSelect>();
    part->Element = element;
    part->Selector = "@" + base.value->Name;
    if (auto err = ex.ensureExpressionIsNotNil(path, part)) return err;
  }
  return nullptr;
}

base::ErrorPtr ensureExpressionIsNotNilGenericInstance(quillmarkExecution& ex, Path& path,
                                                       const std::shared_ptr<ast::TypeGenericInstance>& typ,
                                                       const ast::ExpressionPtr& element) {
  // Only the generic type underneath matters here, and it must be a struct. The type arguments of
  // the instance play no part in the constraints.
  auto t = ast::ResolveReferences(path.scope, typ->Type);
  if (t.err) return t.err;
  if (auto s = std::dynamic_pointer_cast<ast::TypeStruct>(t.value)) {
    return ensureExpressionIsNotNilStruct(ex, path, s, element);
  }
  return internalError(errors::ErrNotATypeStruct, t.value);
}

}  // namespace

// ---- Shared operations ----

ast::ExpressionPtr reduceSelectToMemoryVariable(ast::ExpressionPtr element) {
  // Strips inherited parts from the end of a selection: x.@B.@A becomes x, while x.f.@B becomes
  // x.f, because the loop stops at the first ordinary selector. A null element ends the loop at
  // once and is returned as null.
  while (auto s = std::dynamic_pointer_cast<ast::ExpressionSelect>(element)) {
    if (!ast::IsInheritedFieldName(s->Selector)) break;
    element = s->Element;
  }
  return element;
}

// Adds constraints to this path according to the type of element, and makes no error path. Callers
// that need the nil case explored must do that before, as checkExpressionForNilDereferenceProblem
// does.
base::ErrorPtr quillmarkExecution::ensureExpressionIsNotNil(Path& path, const ast::ExpressionPtr& element) {
  auto t = ast::ResolveExpressionType(path.scope, element);
  if (t.err) return t.err;
  // Done before any constraint is added, for every kind of type. If the access fails, the path
  // gets no constraint from this call.
  if (auto err = path.ReadAccess(element)) return err;
  const auto& typ = t.value;
  if (typ == nullptr) return internalError(errors::ErrUnknownType, element);
  switch (typ->KindId()) {
    case ast::NodeKind::TypeEnum:
    case ast::NodeKind::TypeMap:
      return ensureNotNilConstraint(*this, path, element);
    case ast::NodeKind::TypeArray:
      // A static array is refused as an unknown type, so only dynamic arrays get a not-nil
      // constraint.
      if (std::dynamic_pointer_cast<ast::TypeArray>(typ)->IsStatic()) return internalError(errors::ErrUnknownType, typ);
      return ensureNotNilConstraint(*this, path, element);
    // What the pointer leads to decides the constraints: a struct or generic instance also brings
    // its outer reference and inherited parts, an enum only the pointer itself. Pointers to other
    // types, such as a primitive, are refused.
    case ast::NodeKind::TypePointer: {
      auto to = ast::ResolveAllReferences(path.scope, std::dynamic_pointer_cast<ast::TypePointer>(typ)->Type);
      if (to.err) return to.err;
      if (auto s = std::dynamic_pointer_cast<ast::TypeStruct>(to.value)) {
        return ensureExpressionIsNotNilStruct(*this, path, s, element);
      }
      if (auto g = std::dynamic_pointer_cast<ast::TypeGenericInstance>(to.value)) {
        return ensureExpressionIsNotNilGenericInstance(*this, path, g, element);
      }
      if (std::dynamic_pointer_cast<ast::TypeEnum>(to.value) != nullptr) {
        return ensureNotNilConstraint(*this, path, element);
      }
      return internalError(errors::ErrUnknownType, typ);
    }
    case ast::NodeKind::TypeStruct:
      return ensureExpressionIsNotNilStruct(*this, path, std::dynamic_pointer_cast<ast::TypeStruct>(typ), element);
    case ast::NodeKind::TypeGenericInstance:
      return ensureExpressionIsNotNilGenericInstance(*this, path,
                                                     std::dynamic_pointer_cast<ast::TypeGenericInstance>(typ), element);
    default:
      return internalError(errors::ErrUnknownType, typ);
  }
}

// Splits the path at a dereference: a copy on which the value is nil goes on to the runtime
// problem, and this path continues with the value not nil. Literals, objects the path made and
// separately explored static initialisation make no error path.
base::ErrorPtr quillmarkExecution::checkExpressionForNilDereferenceProblem(Path& path, const PathItemPtr& item,
                                                                           const ast::NodePtr& original,
                                                                           const ast::ExpressionPtr& value,
                                                                           PathResult result) {
  // Inherited parts belong to the object that contains them, so the question is asked of that
  // object: for x.@B the nil test is on x.
  auto element = reduceSelectToMemoryVariable(value);
  if (element == nullptr) return internalError(errors::ErrMissingExpression, original);
  // A literal cannot be nil, so it returns before any constraint, type lookup or read access.
  if (element->KindId() == ast::NodeKind::Literal || element->KindId() == ast::NodeKind::LiteralComposite) {
    return nullptr;
  }
  // An object this path made itself: the error path could only be refuted
  // by the solver, once per path that gets here.
  if (path.IsNeverNil(element)) return ensureExpressionIsNotNil(path, element);
  // Static initialisation explored on its own has no inputs: a value it
  // reads is what the program made, and the query that ends the
  // exploration checks that the path holds with the value not null.
  if (forcedSidesUnchecked) return ensureExpressionIsNotNil(path, element);
  // The literal null (a null enum handed on as an object) fails for sure:
  // the error path needs no condition, and the path itself cannot go on.
  const bool certain = element->KindId() == ast::NodeKind::Nil;
  // Returning null from the callback without queueing or solving pathError is not a failure. It
  // means that there is no error path to follow for this value.
  auto err = withNewErrorPath(path, original, NodeCoverageErrorNilDereference, [&](Path& pathError) -> base::ErrorPtr {
    if (certain) {
      return continueWithRuntimeProblem(pathError, item, original, NodeCoverageErrorNilDereference,
                                        language::RuntimeProblemNilDereference{}, result);
    }
    switch (element->KindId()) {
      case ast::NodeKind::Variable:
      case ast::NodeKind::Identifier:
      case ast::NodeKind::VariableReference: {
        // Only plain variables can be excused from the error path. Other expressions, such as a
        // field selection, go on to the nil constraint below each time.
        auto needsCheck = path.NeedsNilDereferenceCheck(element);
        if (needsCheck.err) return needsCheck.err;
        if (auto e = path.ReadAccess(element)) return e;
        // Ends only the error path. The path itself still gets its not-nil constraint after the
        // callback.
        if (!needsCheck.value) return nullptr;
        break;
      }
      default:
        break;
    }
    // Must precede continueWithRuntimeProblem, which solves pathError or checks its feasibility:
    // without the constraint it would also accept inputs for which the value is not nil.
    addConstraint(pathError, NewUnary(UOp::IsNil, element));
    return continueWithRuntimeProblem(pathError, item, original, NodeCoverageErrorNilDereference,
                                      language::RuntimeProblemNilDereference{}, result);
  });
  if (err) return err;
  if (certain) {
    // A constant false makes this path infeasible rather than failed: no error reaches the worker,
    // and the error path already stands for what happens.
    addConstraint(path, ast::InSlot(ast::defaultConstantFalse));
    return nullptr;
  }
  // Comes after the error path has been split off. Added earlier, the not-nil constraint would be
  // on the copy as well and contradict its nil constraint.
  return ensureExpressionIsNotNil(path, element);
}

// Lets the language adapter say what the problem leads to. With a node, the error path is queued
// to run it; without one, the path ends here and is solved as a complete test.
base::ErrorPtr quillmarkExecution::continueWithRuntimeProblem(Path& pathError, const PathItemPtr& item,
                                                              const ast::NodePtr& original, NodeCoverage kind,
                                                              const language::RuntimeProblem& problem,
                                                              PathResult result) {
  if (languageAdapter == nullptr) return internalError(errors::ErrMissingContextObject, original);
  auto node = languageAdapter->HandleRuntimeProblemSymbolically(pathError.scope, problem);
  if (node.err) return node.err;
  if (node.value == nullptr) return solveCompletePathAndSendTest(pathError, result).err;
  // An infeasible error path is dropped silently, before the coverage of the original node is
  // touched. Only a problem that can really occur counts as covered.
  auto sat = isPathSAT(pathError);
  if (sat.err) return sat.err;
  if (!sat.value) return nullptr;
  coverage.updateCoverageForNode(original, kind);
  if (auto e = coverage.initNodeCoverages(pathError.scope, node.value, true)) return e;
  // The error path resumes below its own copy of the checked node's frame
  // chain: the path that goes on keeps changing its frames.
  auto resume = childFrame(item != nullptr ? item->Clone() : nullptr, node.value);
  pathError.entryPoint = resume;
  // pathError is moved into the queue, so a caller must not use it after this returns
  // successfully. The nil check above returns straight away.
  addPath(std::make_unique<Path>(std::move(pathError)));
  return nullptr;
}

base::ErrorPtr checkEnsuredNotNil(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                  const std::shared_ptr<ast::ExpressionUnary>& n, const ast::ExpressionPtr& v) {
  auto resolved = ex.resolveExpression(path, v);
  if (resolved.err) return resolved.err;
  const auto& element = resolved.value.expression;
  if (auto variable = std::dynamic_pointer_cast<ast::Variable>(element)) {
    // Asked before the type check and the fork: for a mock neither is needed, and the path goes on
    // without a not-nil constraint.
    auto mock = path.parameters.GetMock(path.scope, variable);
    if (mock.err) return mock.err;
    if (mock.value != nullptr) {
      // A mock is an object the test makes: both outcomes count as shown.
      path.Cover(n, NodeCoverageTrue | NodeCoverageErrorNilDereference);
      return nullptr;
    }
  }
  auto nilable = ast::IsNilable(path.scope, resolved.value.type);
  if (nilable.err) return nilable.err;
  // A value whose type cannot be nil is an error for this operator, not a check that trivially
  // holds.
  if (!nilable.value) return internalError(errors::ErrUnsupportedType, n);
  return ex.checkExpressionForNilDereferenceProblem(path, item, n, element);
}

// Chooses by operator only. The handler is entered again for the same node after its operand has
// run, and the phase stored in the frame tells it which step is due.
HandlerResult handleExpressionUnary(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                    const std::shared_ptr<ast::ExpressionUnary>& n) {
  switch (n->Operator) {
    case UOp::IsNil:
      return handleExpressionUnaryIsNil(ex, path, item, n);
    case UOp::AddressOf:
    case UOp::Dereference:
      return handleExpressionUnaryThroughPointer(ex, path, item, n);
    case UOp::NeverNil:
      return handleExpressionUnaryNeverNil(ex, path, item, n);
    case UOp::EnsureNotNil:
      return handleExpressionUnaryEnsureNotNil(ex, path, item, n);
    case UOp::Not:
      return handleExpressionUnaryNot(ex, path, item, n);
    case UOp::Reference:
      return handleExpressionUnaryReference(ex, path, item, n);
    // These share one handler because their operand is evaluated in the same way. Within the group
    // only increment, decrement and Negate can make an overflow path.
    case UOp::Plus:
    case UOp::Negate:
    case UOp::Complement:
    case UOp::Length:
    case UOp::Keys:
    case UOp::NegateSignedNoOverflow:
    case UOp::PostIncrement:
    case UOp::PostDecrement:
    case UOp::PreIncrement:
    case UOp::PreDecrement:
      return handleExpressionUnaryArithmetic(ex, path, item, n);
    // An operator not listed above ends the path with an internal error instead of passing through
    // unevaluated, so a new operator needs a case here.
    default:
      return handlerFailure(internalError(errors::ErrUnknownOperator, n));
  }
}

}  // namespace quillmark::symbolicexecution
