// Placeholder bodies until this part of the engine is built: every handler
// fails the path with "functionality not yet been implemented".
#include "model/errors/vocabulary.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {
[[maybe_unused]] base::ErrorPtr notBuilt() { return internalError(errors::ErrNotImplemented); }
}  // namespace

HandlerResult handleStatementBlock(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::StatementBlock>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleStatementBranch(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::StatementBranch>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleStatementDeclaration(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::StatementDeclaration>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleStatementAssignmentMultiple(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::StatementAssignmentMultiple>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleStatementIf(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::StatementIf>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleStatementSwitch(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::StatementSwitch>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleClauseCase(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::ClauseCase>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleStatementLoop(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::StatementLoop>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleStatementAssert(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::StatementAssert>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleStatementAssume(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::StatementAssume>&) {
  return handlerFailure(notBuilt());
}

base::Result<ast::ExpressionPtr> quillmarkExecution::createDeclaration(Path&, const std::string&, const ast::TypePtr&,
                                                                       const ast::ExpressionPtr&) {
  return {nullptr, notBuilt()};
}
base::ErrorPtr quillmarkExecution::addAssignment(Path&, const ast::ExpressionPtr&, const ast::ExpressionPtr&) { return notBuilt(); }
base::Result<quillmarkExecution::Resolved> quillmarkExecution::resolveExpression(Path&, const ast::NodePtr&) {
  return {{}, notBuilt()};
}

}  // namespace quillmark::symbolicexecution
