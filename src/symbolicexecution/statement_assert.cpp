// Handlers of assert and assume statements. Both sit in small library
// functions of the front ends, so they are always reached through a call:
// the depth of the call stack tells an assumption of the analysed function
// (two calls below it) from one of a deeper callee.
#include <memory>
#include <string>

#include "model/ast/builders.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/handlers.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {

enum : PathItemPhase {
  statementAssertPhaseCondition = 0,
  statementAssertPhaseComplete = 1,
};

enum : PathItemPhase {
  statementAssumePhaseCondition = 0,
  statementAssumePhaseComplete = 1,
};

// The depth at which an assume statement belongs to the analysed function.
constexpr size_t assumeDepthOfAnalysedFunction = 3;

// Solves an error path on which the condition is broken at once and sends
// its test with the given result.
quillmarkExecution::ErrorPathHandler violation(quillmarkExecution& ex, const ast::ExpressionPtr& c, PathResult result) {
  return [&ex, c, result](Path& errorPath) -> base::ErrorPtr {
    ex.addConstraint(errorPath, NewNot(c));
    return ex.solvePathAndSendTest(errorPath, result, false).err;
  };
}

}  // namespace

HandlerResult handleStatementAssert(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                    const std::shared_ptr<ast::StatementAssert>& n) {
  switch (item->Phase) {
    case statementAssertPhaseCondition:
      setNextPathItemPhase(*item, statementAssertPhaseComplete);
      return handlerNext(childFrame(item, n->Condition));
    case statementAssertPhaseComplete: {
      if (item->Results.empty()) return unknownPhase(n);
      auto c = item->Results[0];
      if (auto err = ex.withNewErrorPath(path, n, NodeCoverageErrorAssertViolation,
                                         violation(ex, c, PathResultAssertViolation))) {
        return handlerFailure(err);
      }
      ex.addConstraint(path, c);
      path.Cover(n, NodeCoverageTrue);
      return handlerNext(item->Parent);
    }
    default:
      return unknownPhase(n);
  }
}

HandlerResult handleStatementAssume(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                    const std::shared_ptr<ast::StatementAssume>& n) {
  switch (item->Phase) {
    case statementAssumePhaseCondition:
      setNextPathItemPhase(*item, statementAssumePhaseComplete);
      return handlerNext(childFrame(item, n->Condition));
    case statementAssumePhaseComplete: {
      if (item->Results.empty()) return unknownPhase(n);
      auto c = item->Results[0];
      size_t depth = path.scope.Stack.size();
      if (depth < assumeDepthOfAnalysedFunction) {
        return handlerFailure(errors::NewInternalError(errors::ErrMalformedData, base::MakeData(std::to_string(depth))));
      }
      path.entryPoint = item;
      if (depth == assumeDepthOfAnalysedFunction) {
        // Inputs that break an assumption of the analysed function are
        // explored for coverage, never turned into a test.
        auto violated = ex.clone(path);
        ex.addConstraint(*violated, NewNot(c));
        auto sat = ex.isPathSAT(*violated);
        if (sat.err) return handlerFailure(sat.err);
        if (sat.value) {
          violated->symbolAssumptionViolated = true;
          violated->entryPoint = violated->entryPoint->Parent;
          ex.addPath(std::move(violated));
        }
      } else if (auto err = ex.withNewErrorPath(path, n, NodeCoverageErrorAssumeViolation,
                                                violation(ex, c, PathResultAssumeViolation))) {
        return handlerFailure(err);
      }
      ex.addConstraint(path, c);
      path.Cover(n, NodeCoverageTrue);
      return handlerNext(item->Parent);
    }
    default:
      return unknownPhase(n);
  }
}

}  // namespace quillmark::symbolicexecution
