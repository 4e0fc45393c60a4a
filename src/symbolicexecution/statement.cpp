// Handlers of blocks, branch statements (break, continue, fallthrough),
// declarations and multiple assignments.
#include <memory>
#include <string>

#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {

enum : PathItemPhase {
  declarationPhaseValues = 0,
  declarationPhaseDeclare = 1,
};

enum : PathItemPhase {
  assignmentPhaseValues = 0,
  assignmentPhaseTarget = 1,
  assignmentPhaseAssign = 2,
  assignmentPhaseDone = 3,
};

}  // namespace

HandlerResult handleStatementBlock(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                                   const std::shared_ptr<ast::StatementBlock>& n) {
  if (n == nullptr) return handlerFailure(errors::NewInternalError(errors::ErrStatementBlockIsNil));
  switch (item->Phase) {
    case blockPhaseEnter:
      path.Cover(n, NodeCoverageTrue);
      if (n->List.empty()) return handlerNext(item->Parent);
      // The unwinding of break, continue, return and exceptions closes this
      // level when the block is left early.
      path.Push();
      setNextPathItemPhase(*item, blockPhaseStatements);
      return handlerNext(item);
    case blockPhaseStatements: {
      auto index = static_cast<size_t>(item->Index);
      if (index >= n->List.size()) return unknownPhase(n);
      auto child = childFrame(item, n->List[index]);
      setNextFlexiblePathItemPhase(*item, static_cast<int64_t>(n->List.size()), blockPhaseLeave);
      return handlerNext(child);
    }
    case blockPhaseLeave:
      path.Pop();
      return handlerNext(item->Parent);
    default:
      return unknownPhase(n);
  }
}

HandlerResult handleStatementBranch(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                                    const std::shared_ptr<ast::StatementBranch>& n) {
  path.Cover(n, NodeCoverageTrue);
  if (n->Kind == "break") return {flowKindBreaking, item->Parent, nullptr};
  if (n->Kind == "continue") return {flowKindContinue, item->Parent, nullptr};
  if (n->Kind == "fallthrough") return {flowKindFallthrough, item->Parent, nullptr};
  // Labels and goto are not modelled: the function is reported, not explored
  // on.
  return handlerFailure(errors::NewInternalError(errors::ErrUnknownKind, n));
}

HandlerResult handleStatementDeclaration(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                         const std::shared_ptr<ast::StatementDeclaration>& n) {
  switch (item->Phase) {
    case declarationPhaseValues: {
      if (n->Value.empty()) {
        setNextPathItemPhase(*item, declarationPhaseDeclare);
        return handlerNext(item);
      }
      auto child = childFrame(item, n->Value[static_cast<size_t>(item->Index)]);
      setNextFlexiblePathItemPhase(*item, static_cast<int64_t>(n->Value.size()), declarationPhaseDeclare);
      return handlerNext(child);
    }
    case declarationPhaseDeclare: {
      // Without values every name is declared without one; with values (a
      // call may deliver several) there must be one per name.
      if (!n->Value.empty() && item->Results.size() != n->Name.size()) {
        return handlerFailure(errors::NewInternalError(errors::ErrMalformedData, n));
      }
      for (size_t i = 0; i < n->Name.size(); ++i) {
        ast::ExpressionPtr value = n->Value.empty() ? nullptr : item->Results[i];
        auto declared = ex.createDeclaration(path, n->Name[i], i < n->Type.size() ? n->Type[i] : nullptr, value);
        if (declared.err) return handlerFailure(declared.err);
      }
      path.Cover(n, NodeCoverageTrue);
      return handlerNext(item->Parent);
    }
    default:
      return unknownPhase(n);
  }
}

HandlerResult handleStatementAssignmentMultiple(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                                const std::shared_ptr<ast::StatementAssignmentMultiple>& n) {
  switch (item->Phase) {
    case assignmentPhaseValues: {
      if (n->Y.empty() || n->X.empty()) return handlerFailure(errors::NewInternalError(errors::ErrMalformedData, n));
      auto child = childFrame(item, n->Y[static_cast<size_t>(item->Index)]);
      setNextFlexiblePathItemPhase(*item, static_cast<int64_t>(n->Y.size()), assignmentPhaseTarget);
      return handlerNext(child);
    }
    case assignmentPhaseTarget: {
      // One collected value per target: a count that differs (a call with
      // another number of results) is malformed input, not a crash.
      if (item->Index == 0 && item->Results.size() != n->X.size()) {
        return handlerFailure(errors::NewInternalError(errors::ErrMalformedData, n));
      }
      auto child = childFrame(item, n->X[static_cast<size_t>(item->Index)]);
      item->Phase = assignmentPhaseAssign;
      return handlerNext(child);
    }
    case assignmentPhaseAssign: {
      auto index = static_cast<size_t>(item->Index);
      if (item->Results.size() != n->X.size() + index + 1) {
        return handlerFailure(errors::NewInternalError(errors::ErrMalformedData, n));
      }
      // Values sit at the front, targets are appended after them; every
      // target receives the value collected before any target was written.
      auto target = item->Results.back();
      if (auto err = ex.addAssignment(path, target, item->Results[index])) return handlerFailure(err);
      item->Phase = assignmentPhaseTarget;
      setNextFlexiblePathItemPhase(*item, static_cast<int64_t>(n->X.size()), assignmentPhaseDone);
      return handlerNext(item);
    }
    case assignmentPhaseDone:
      path.Cover(n, NodeCoverageTrue);
      return handlerNext(item->Parent);
    default:
      return unknownPhase(n);
  }
}

}  // namespace quillmark::symbolicexecution
