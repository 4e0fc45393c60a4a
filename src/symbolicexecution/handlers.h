// The node handlers of path stepping. Every handler takes the engine record,
// the path, the path's current frame and the frame's node, does one step and
// says how interpretation goes on:
//
//   flowKindNext with a frame      continue the normal flow at that frame
//   flowKindNext without a frame   the stack is empty: the path ran to its end
//   flowKindReturning/Breaking/Continue/Fallthrough/Throwing with a frame
//                                  unwind that flow, starting at that frame
//   flowKindReturning/Throwing without a frame
//                                  the flow left the analysed function
//   flowKindExit without an error  this turn of the path is over (dropped or
//                                  solved; forks may have been queued)
//   flowKindExit with requeue      this turn of the path is over and the path
//                                  goes back to the scheduler, to resume at
//                                  its entryPoint (handlerRequeue)
//   flowKindExit with an error     the path fails; the error goes to the worker
//
// Frame protocol: a child is started with nextFlowNode(item, child, phase)
// and the new frame is returned with flowKindNext; a node completes with a
// value by appending it to the parent's Results (after covering the node)
// and returning the parent; a statement completes by returning its parent.
// A handler that hands its path back sets path.entryPoint first.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/error.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/kinds.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/execution.h"
#include "symbolicexecution/path.h"

namespace quillmark::symbolicexecution {

struct HandlerResult {
  flowKind flow = flowKindNext;
  PathItemPtr item;
  base::ErrorPtr err;
  // With flowKindExit: the path goes back to the scheduler.
  bool requeue = false;
};

// The path fails with err.
[[nodiscard]] inline HandlerResult handlerFailure(base::ErrorPtr err) { return {flowKindExit, nullptr, std::move(err)}; }
// This turn of the path is over.
[[nodiscard]] inline HandlerResult handlerExit() { return {flowKindExit, nullptr, nullptr}; }
// This turn of the path is over; it goes back to the scheduler (after any
// forks queued during the turn) and resumes at its entryPoint.
[[nodiscard]] inline HandlerResult handlerRequeue() { return {flowKindExit, nullptr, nullptr, true}; }
// Continue the normal flow at item.
[[nodiscard]] inline HandlerResult handlerNext(PathItemPtr item) { return {flowKindNext, std::move(item), nullptr}; }

// The phases of a block's frame: in blockPhaseStatements its Index is the
// statement to run next.
enum : PathItemPhase {
  blockPhaseEnter = 0,
  blockPhaseStatements = 1,
  blockPhaseLeave = 2,
};

// Takes branch (below the frame parent; none: the statement that parent runs
// next) on path without a feasibility check when the analysed function
// returns right after it, with nothing on the way that forks, constrains the
// path or asks the solver: the path's model query answers for it.
// closeInfeasible closes the branch if its check, asked only when the model
// query is unsat, finds it infeasible. False: the branch needs its check.
[[nodiscard]] bool takeUncheckedBranch(Path& path, const PathItemPtr& parent, const model::ast::NodePtr& branch,
                                       std::function<base::ErrorPtr(Path&)> closeInfeasible);

// The failure of a frame in a phase its handler does not know.
[[nodiscard]] inline HandlerResult unknownPhase(const model::ast::NodePtr& n) {
  return handlerFailure(model::errors::NewInternalError(model::errors::ErrUnknownPhase, n));
}

// Covers the frame's node as shown (true), hands value to the parent frame
// and continues there.
[[nodiscard]] HandlerResult completeWithValue(Path& path, const PathItemPtr& item, const model::ast::ExpressionPtr& value);

// The step of a node that evaluates its operands in order before it
// completes: in phase i (below the number of operands) it starts operands[i]
// and moves the frame on to the phase of the next operand; absent (null)
// operands are passed over and deliver no value. A phase past the last is
// unknownPhase. nullopt in the phase after the last operand: the handler
// completes, with the operands' values in item->Results.
[[nodiscard]] inline std::optional<HandlerResult> evaluateOperands(const PathItemPtr& item,
                                                                   const model::ast::NodePtr& n,
                                                                   const std::vector<model::ast::NodePtr>& operands) {
  const auto count = static_cast<PathItemPhase>(operands.size());
  if (item->Phase > count) return unknownPhase(n);
  auto present = [&](PathItemPhase from) {
    while (from < count && operands[from] == nullptr) from++;
    return from;
  };
  const auto phase = present(item->Phase);
  if (phase == count) return std::nullopt;
  return handlerNext(nextFlowNode(item, operands[phase], present(phase + 1)));
}

// The checks of reading or writing collection[position] at the index node n
// (whose frame is item) in expression_access.cpp: a nil collection, an index
// out of range and a missing map key fork their paths; the path that goes on
// gets the element expression.
[[nodiscard]] base::Result<model::ast::ExpressionPtr> checkedIndex(
    quillmarkExecution& ex, Path& path, const PathItemPtr& item, const std::shared_ptr<model::ast::ExpressionIndex>& n,
    const model::ast::ExpressionPtr& collection, const model::ast::ExpressionPtr& position);

// The check of the EnsureNotNil node n on its evaluated operand v at frame
// item (expression_unary.cpp): forks the nil-dereference path and constrains
// the path that goes on to a value that is not nil; a mock is never nil.
[[nodiscard]] base::ErrorPtr checkEnsuredNotNil(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                                const std::shared_ptr<model::ast::ExpressionUnary>& n,
                                                const model::ast::ExpressionPtr& v);

#define QUILLMARK_NODE_HANDLER(K)                                                            \
  [[nodiscard]] HandlerResult handle##K(quillmarkExecution& ex, Path& path, const PathItemPtr& item, \
                                        const std::shared_ptr<model::ast::K>& n)

// Step handlers (step.cpp).
QUILLMARK_NODE_HANDLER(Callback);
QUILLMARK_NODE_HANDLER(Literal);
QUILLMARK_NODE_HANDLER(Nil);
QUILLMARK_NODE_HANDLER(SMTComment);
QUILLMARK_NODE_HANDLER(ExpressionInstanceOf);
QUILLMARK_NODE_HANDLER(ExpressionPartialPath);

// Identifiers, composite literals, binary operators, casts, conversions and
// conditionals (expression_binary.cpp, expression_cast.cpp).
QUILLMARK_NODE_HANDLER(Identifier);
QUILLMARK_NODE_HANDLER(LiteralComposite);
QUILLMARK_NODE_HANDLER(ExpressionBinary);
QUILLMARK_NODE_HANDLER(ExpressionCast);
QUILLMARK_NODE_HANDLER(ExpressionConditional);
QUILLMARK_NODE_HANDLER(ExpressionConvert);

// The no-overflow conditions of an integral operation on x and y (or x) of
// the primitive type t: the unsigned predicate for unsigned types, the
// conjunction of the upward and downward predicates for signed ones
// (expression_overflow.cpp).
[[nodiscard]] model::ast::ExpressionPtr constraintNoOverflowPathAddition(const model::ast::TypePrimitivePtr& t,
                                                                         const model::ast::ExpressionPtr& x,
                                                                         const model::ast::ExpressionPtr& y);
[[nodiscard]] model::ast::ExpressionPtr constraintNoOverflowPathSubtraction(const model::ast::TypePrimitivePtr& t,
                                                                            const model::ast::ExpressionPtr& x,
                                                                            const model::ast::ExpressionPtr& y);
[[nodiscard]] model::ast::ExpressionPtr constraintNoOverflowPathMultiplication(
    const model::ast::TypePrimitivePtr& t, const model::ast::ExpressionPtr& x, const model::ast::ExpressionPtr& y);
// "neg_s_no_of"(x): the signed negation of x does not overflow.
[[nodiscard]] model::ast::ExpressionPtr constraintNoOverflowPathNegation(const model::ast::ExpressionPtr& x);

// Unary operators, nil checks, indexing, slicing, selection and string
// operations (expression_unary.cpp, expression_access.cpp).
QUILLMARK_NODE_HANDLER(ExpressionUnary);
QUILLMARK_NODE_HANDLER(ExpressionFieldValue);
QUILLMARK_NODE_HANDLER(ExpressionIndex);
QUILLMARK_NODE_HANDLER(ExpressionIndexOf);
QUILLMARK_NODE_HANDLER(ExpressionKeyValue);
QUILLMARK_NODE_HANDLER(ExpressionReplace);
QUILLMARK_NODE_HANDLER(ExpressionSelect);
QUILLMARK_NODE_HANDLER(ExpressionSlice);
QUILLMARK_NODE_HANDLER(Unsupported);

// Statements (statement_*.cpp).
QUILLMARK_NODE_HANDLER(StatementBlock);
QUILLMARK_NODE_HANDLER(StatementBranch);
QUILLMARK_NODE_HANDLER(StatementDeclaration);
QUILLMARK_NODE_HANDLER(StatementAssignmentMultiple);
QUILLMARK_NODE_HANDLER(StatementIf);
QUILLMARK_NODE_HANDLER(StatementSwitch);
QUILLMARK_NODE_HANDLER(ClauseCase);
QUILLMARK_NODE_HANDLER(StatementLoop);
QUILLMARK_NODE_HANDLER(StatementAssert);
QUILLMARK_NODE_HANDLER(StatementAssume);
QUILLMARK_NODE_HANDLER(StatementReturn);
QUILLMARK_NODE_HANDLER(Try);
QUILLMARK_NODE_HANDLER(Throw);

// Calls and allocation (call.cpp, allocation.cpp).
QUILLMARK_NODE_HANDLER(Call);
QUILLMARK_NODE_HANDLER(Append);
QUILLMARK_NODE_HANDLER(Make);
QUILLMARK_NODE_HANDLER(New);

// The fork on a condition that nothing has decided yet: a copy on which it
// is false (covered false) is queued first, then the path itself on which it
// is true (covered true). Both resume at path.entryPoint; the caller returns
// the result (handlerRequeue: this turn of the path is over).
[[nodiscard]] HandlerResult forkOnCondition(quillmarkExecution& ex, Path& path, const model::ast::NodePtr& n,
                                            const model::ast::ExpressionPtr& condition);

// Takes the side (value) of the condition n that the path already decides:
// the path's assumption, the coverage of n on that side, and n as the
// decided condition, forced where infeasible sides go unchecked.
void takeDecidedSide(const quillmarkExecution& ex, Path& path, const model::ast::NodePtr& n, bool value);

// A condition the path's own values decide (value): handed to the item's
// parent without a fork or a question, covered on its side. It adds no
// constraint: where infeasible sides go unchecked, the branch or loop it
// decides asks the solver nothing either (the query that ends such an
// exploration checks the whole path).
[[nodiscard]] HandlerResult answerDecidedCondition(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                                   const model::ast::NodePtr& n, bool value);

// Records a call of method on mock with the evaluated arguments (without the
// receiver): fresh variables for the arguments (tied to the values unless
// interface-typed) and for the results (free values; interface-typed ones
// become mocks of their own), and a new entry in the mock's calls. Returns the
// result variables in order. A different number of arguments than the method
// has parameters is refused with ErrCallHasIncorrectAmountOfParameters.
[[nodiscard]] base::Result<model::ast::Expressions> recordMockCall(quillmarkExecution& ex, Path& path,
                                                                   const model::ast::FunctionPtr& method,
                                                                   const std::vector<model::ast::ExpressionPtr>& arguments,
                                                                   const Parameters::MockPtr& mock);
// The argument / result variables of all recorded calls of mock, in call
// order; an entry the path has no variables for is ErrMissingValue.
[[nodiscard]] base::Result<std::vector<model::ast::VariablePtr>> getMockArgumentVariables(Path& path,
                                                                                       const model::ast::Mock& mock);
[[nodiscard]] base::Result<std::vector<model::ast::VariablePtr>> getMockReturnArgumentVariables(
    Path& path, const model::ast::Mock& mock);

// A call the engine answers itself (intrinsics.cpp), entered with its
// parameters declared: Quillmark.digest(algorithm, data) gives the digest of
// the bytes the path's model fixes, and fixes them on the path. Nothing when
// the callee is another function or the values cannot be fixed (the callee's
// own body runs and ends the path).
[[nodiscard]] std::optional<HandlerResult> computeCall(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                                       const model::ast::FunctionPtr& callee);

// The normal flow: dispatches frames by node kind while handlers answer
// flowKindNext with a frame (step.cpp).
[[nodiscard]] HandlerResult handlePathFlowNext(quillmarkExecution& ex, Path& path, PathItemPtr item);

// The unwindings (step.cpp): each walks up from item, popping the scope level
// of every block frame it passes, until a frame takes the flow over.
// Returning stops at a call frame (which receives the values of item's
// Results) or at a try with a finally block; breaking at a loop or switch,
// continuing at a loop, both also at a try with a finally block; a fallthrough
// at its case clause; throwing at every try, leaving the callees it passes.
[[nodiscard]] HandlerResult handlePathFlowReturning(Path& path, const PathItemPtr& item);
[[nodiscard]] HandlerResult handlePathFlowBreaking(Path& path, const PathItemPtr& item);
[[nodiscard]] HandlerResult handlePathFlowContinue(Path& path, const PathItemPtr& item);
[[nodiscard]] HandlerResult handlePathFlowFallthrough(Path& path, const PathItemPtr& item);
[[nodiscard]] HandlerResult handlePathFlowThrowing(Path& path, const PathItemPtr& item);
// One call of the handler of flow; an unknown flow fails with
// ErrUnknownFlow. handlePath runs this until the path's turn is over.
[[nodiscard]] HandlerResult handlePathFlow(quillmarkExecution& ex, Path& path, flowKind flow, const PathItemPtr& item);

}  // namespace quillmark::symbolicexecution
