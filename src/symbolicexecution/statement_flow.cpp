// The statements that start and stop non-local control flow: return, throw
// and try. The unwinding itself is the stepping's (step.cpp); a try frame
// cooperates with it through the path's held-back flows, which belong to the
// try frame that held them back.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/analyze.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {

constexpr PathItemPhase statementReturnPhaseStart = 0;
constexpr PathItemPhase statementReturnPhaseValues = 1;
constexpr PathItemPhase statementReturnPhaseHandOver = 2;

constexpr PathItemPhase throwPhaseValue = 0;
constexpr PathItemPhase throwPhaseThrow = 1;

constexpr PathItemPhase tryPhaseBody = 0;
constexpr PathItemPhase tryPhaseCatch = 1;
constexpr PathItemPhase tryPhaseFinally = 2;
constexpr PathItemPhase tryPhaseComplete = 3;

// The position of the newest flow the try frame item held back; -1: none.
int64_t newestFlowOfFrame(const Path& path, const PathItem& item) {
  const size_t depth = frameDepth(item);
  for (size_t i = path.deferredFlows.size(); i-- > 0;) {
    const auto& f = path.deferredFlows[i];
    if (f.tryNode == item.Node && f.tryDepth == depth) return static_cast<int64_t>(i);
  }
  return -1;
}

// Records values as the current function's results; the values must be one
// per declared result.
base::ErrorPtr recordReturnArguments(Path& path, const std::vector<ast::ExpressionPtr>& values,
                                     const ast::NodePtr& at) {
  auto function = path.scope.Function();
  if (function.err || function.value == nullptr) return internalError(errors::ErrEmptyStack, at);
  const auto& declared = function.value->Returns;
  if (values.size() != declared.size()) return internalError(errors::ErrMalformedData, at);
  path.parameters.ClearReturnArguments();
  for (size_t i = 0; i < declared.size(); i++) {
    auto t = ast::resolveAllReferences(path.scope, declared[i]->Type, false);
    if (t.err) return t.err;
    path.parameters.AddReturnArgument(t.value, values[i]);
  }
  return nullptr;
}

}  // namespace

HandlerResult handleStatementReturn(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                                    const std::shared_ptr<ast::StatementReturn>& n) {
  switch (item->Phase) {
    case statementReturnPhaseStart:
      setNextPathItemPhase(*item, n->Returns.empty() ? statementReturnPhaseHandOver : statementReturnPhaseValues);
      return handlerNext(item);
    case statementReturnPhaseValues: {
      if (item->Index < 0 || static_cast<size_t>(item->Index) >= n->Returns.size()) return unknownPhase(n);
      auto child = childFrame(item, n->Returns[static_cast<size_t>(item->Index)]);
      setNextFlexiblePathItemPhase(*item, static_cast<int64_t>(n->Returns.size()), statementReturnPhaseHandOver);
      return handlerNext(child);
    }
    case statementReturnPhaseHandOver: {
      // One value per declared result (a call with several results hands up
      // all of them); anything else is a fault of the analysed code or of its
      // translation, reported for the function.
      if (auto err = recordReturnArguments(path, item->Results, n)) return handlerFailure(err);
      if (item->Parent != nullptr) item->Parent->Results = item->Results;
      path.Cover(n, NodeCoverageTrue);
      return {flowKindReturning, item->Parent, nullptr};
    }
    default:
      return unknownPhase(n);
  }
}

HandlerResult handleThrow(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                          const std::shared_ptr<ast::Throw>& n) {
  switch (item->Phase) {
    case throwPhaseValue:
      path.Cover(n, NodeCoverageTrue);
      return handlerNext(nextFlowNode(item, n->Expression, throwPhaseThrow));
    case throwPhaseThrow:
      if (item->Results.empty()) return handlerFailure(internalError(errors::ErrMissingValue, n));
      path.parameters.ClearException();
      path.parameters.SetException(item->Results[0]);
      return {flowKindThrowing, item->Parent, nullptr};
    default:
      return unknownPhase(n);
  }
}

HandlerResult handleTry(quillmarkExecution& ex, Path& path, const PathItemPtr& item, const std::shared_ptr<ast::Try>& n) {
  const PathItemPhase afterCatch = n->Finally != nullptr ? tryPhaseFinally : tryPhaseComplete;
  switch (item->Phase) {
    case tryPhaseBody: {
      const PathItemPhase next = !n->Catch.empty() ? tryPhaseCatch : afterCatch;
      path.Cover(n, NodeCoverageTrue);
      if (n->Body == nullptr) {
        setNextPathItemPhase(*item, next);
        return handlerNext(item);
      }
      return handlerNext(nextFlowNode(item, n->Body, next));
    }
    case tryPhaseCatch: {
      setNextPathItemPhase(*item, afterCatch);
      // Only an exception that this frame held back is caught here: one that
      // is pending at an enclosing try (whose finally block runs this try)
      // did not come from this body.
      const int64_t held = newestFlowOfFrame(path, *item);
      const auto exception = path.parameters.Exception;
      if (held < 0 || path.deferredFlows[static_cast<size_t>(held)].kind != flowKindThrowing || exception == nullptr) {
        return handlerNext(item);
      }
      auto exceptionType = exception->ExpressionType(path.scope);
      if (exceptionType.err) return handlerFailure(exceptionType.err);
      for (const auto& clause : n->Catch) {
        // A clause catches the exception when any of its types (several for
        // a multi-catch) accepts it.
        bool matches = false;
        for (const auto& caught : clause->Types) {
          auto clauseType = ast::resolveAllReferences(path.scope, caught, true);
          if (clauseType.err) return handlerFailure(clauseType.err);
          auto assignable = ast::IsAssignable(path.scope, exceptionType.value, clauseType.value);
          if (assignable.err) return handlerFailure(assignable.err);
          matches = assignable.value;
          if (matches) break;
        }
        if (!matches) continue;

        if (clause->Exception == nullptr) return handlerFailure(internalError(errors::ErrNodeNotDefined, clause));
        path.Cover(clause, NodeCoverageTrue);
        path.Cover(clause->Exception, NodeCoverageTrue);
        path.deferredFlows.erase(path.deferredFlows.begin() + held);
        // A catch variable may hold an object of a class below its own type
        // (always so for a multi-catch): declared with the object's class,
        // what the body reads of it is read as that object is built.
        ast::TypePtr variableType = clause->Exception->Type;
        auto below = ast::Inherits(path.scope, exceptionType.value, variableType);
        if (below.err) return handlerFailure(below.err);
        if (below.value) variableType = exceptionType.value;
        auto declared = ex.createDeclaration(path, clause->Exception->Name, variableType, exception);
        if (declared.err) return handlerFailure(declared.err);
        path.parameters.ClearException();
        if (clause->Body == nullptr) return handlerNext(item);
        return handlerNext(nextFlowNode(item, clause->Body, afterCatch));
      }
      return handlerNext(item);
    }
    case tryPhaseFinally:
      if (n->Finally == nullptr) {
        setNextPathItemPhase(*item, tryPhaseComplete);
        return handlerNext(item);
      }
      return handlerNext(nextFlowNode(item, n->Finally, tryPhaseComplete));
    case tryPhaseComplete: {
      // Only the flows this frame held back resume here; a try that
      // completes inside a finally block leaves the outer frame's pending
      // flow alone. Of several, the newest wins (a return, break or throw in
      // the finally block replaces the one the block ran for).
      auto own = path.popFlowsOfFrame(*item);
      if (own.empty()) return handlerNext(item->Parent);
      auto resumed = std::move(own.back());
      own.pop_back();
      bool discardsException = false;
      for (const auto& f : own) discardsException = discardsException || f.kind == flowKindThrowing;
      if (discardsException && resumed.kind != flowKindThrowing) path.parameters.ClearException();
      // The exception the flow was held back with is the one thrown on.
      if (resumed.kind == flowKindThrowing && !resumed.results.empty()) {
        path.parameters.ClearException();
        path.parameters.SetException(resumed.results[0]);
      }
      // The returned values travel on from the try's parent. A call in the
      // finally block recorded its own results since: the held-back values
      // are the function's results again.
      if (resumed.kind == flowKindReturning) {
        if (auto err = recordReturnArguments(path, resumed.results, n)) return handlerFailure(err);
        if (item->Parent != nullptr) item->Parent->Results = std::move(resumed.results);
      }
      return {resumed.kind, item->Parent, nullptr};
    }
    default:
      return unknownPhase(n);
  }
}

}  // namespace quillmark::symbolicexecution
