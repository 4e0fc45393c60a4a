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

HandlerResult handleCall(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::Call>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleAppend(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::Append>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleMake(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::Make>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleNew(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::New>&) {
  return handlerFailure(notBuilt());
}

}  // namespace quillmark::symbolicexecution
