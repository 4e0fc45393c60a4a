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
