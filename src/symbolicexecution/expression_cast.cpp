// Casts, conversions and conditional expressions. Casts and conversions are
// symbolic: the handler only checks that a cast is allowed and rebuilds the
// node around the operand's value; what the change of type does to the value
// is the encoding's business. A conditional takes the branch its condition's
// fork decided, or forks itself, and checks every branch with the solver
// before queueing it.
#include <memory>

#include "model/ast/builders.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

HandlerResult handleExpressionCast(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                                   const std::shared_ptr<ast::ExpressionCast>& n) {
  if (item->Phase == 0) {
    auto verified = n->VerifyCast(path.scope);
    if (verified.err) return handlerFailure(internalError(verified.err, n));
  }
  if (auto step = evaluateOperands(item, n, {n->X})) return *step;
  if (item->Results.empty()) return handlerFailure(internalError(errors::ErrMalformedData, n));
  auto r = std::make_shared<ast::ExpressionCast>();
  r->X = item->Results[0];
  r->Type = n->Type;
  r->Inferred = n->Inferred;
  return completeWithValue(path, item, r);
}

HandlerResult handleExpressionConvert(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                                      const std::shared_ptr<ast::ExpressionConvert>& n) {
  if (auto step = evaluateOperands(item, n, {n->X})) return *step;
  if (item->Results.empty()) return handlerFailure(internalError(errors::ErrMalformedData, n));
  auto r = std::make_shared<ast::ExpressionConvert>();
  r->X = item->Results[0];
  r->Type = n->Type;
  return completeWithValue(path, item, r);
}

HandlerResult handleExpressionConditional(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                          const std::shared_ptr<ast::ExpressionConditional>& n) {
  switch (item->Phase) {
    case 0:
      path.assumption = PathAssumptionNone;
      return handlerNext(nextFlowNode(item, n->Condition, 1));
    case 1:
      break;
    default:
      return unknownPhase(n);
  }
  if (item->Results.empty()) return handlerFailure(internalError(errors::ErrMalformedData, n));
  const auto v = item->Results[0];
  // The conditional's frame leaves the stack: the chosen branch hands its
  // value straight to the conditional's parent.
  const auto parent = item->Parent;
  path.Cover(n, NodeCoverageTrue);

  // Runs branch on path once the solver agrees that the path is feasible.
  auto takeBranch = [&](Path& p, const ast::ExpressionPtr& branch, const PathItemPtr& below,
                        std::unique_ptr<Path> owned) -> HandlerResult {
    auto sat = ex.isPathSAT(p);
    if (sat.err) return handlerFailure(sat.err);
    if (!sat.value) return handlerExit();
    p.entryPoint = childFrame(below, branch);
    if (owned == nullptr) return handlerRequeue();
    ex.addPath(std::move(owned));
    return handlerExit();
  };

  if (path.assumption != PathAssumptionNone) {
    const bool isTrue = path.assumption == PathAssumptionTrue;
    path.assumption = PathAssumptionNone;
    return takeBranch(path, isTrue ? n->Then : n->Else, parent, nullptr);
  }

  // The condition did not fork (a boolean variable, say): fork here, the
  // else path first.
  path.entryPoint = parent;
  auto elsePath = ex.clone(path);
  ex.addConstraint(*elsePath, NewNot(v));
  auto& elseRef = *elsePath;
  auto elseBelow = elsePath->entryPoint;
  auto elseResult = takeBranch(elseRef, n->Else, elseBelow, std::move(elsePath));
  if (elseResult.err) return elseResult;

  ex.addConstraint(path, v);
  return takeBranch(path, n->Then, parent, nullptr);
}

}  // namespace quillmark::symbolicexecution
