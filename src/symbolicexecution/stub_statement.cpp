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
HandlerResult handleStatementReturn(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::StatementReturn>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleTry(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::Try>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleThrow(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::Throw>&) {
  return handlerFailure(notBuilt());
}

}  // namespace quillmark::symbolicexecution
