// Placeholder bodies until this part of the engine is built: every handler
// fails the path with "functionality not yet been implemented".
#include "model/errors/vocabulary.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {
// Shared by the handlers, which wrap it with handlerFailure, and by handleSymbol, which returns it
// as it is.
[[maybe_unused]] base::ErrorPtr notBuilt() { return internalError(errors::ErrNotImplemented); }
}  // namespace

HandlerResult handleCallback(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::Callback>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleSMTComment(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::SMTComment>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleExpressionInstanceOf(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::ExpressionInstanceOf>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleExpressionPartialPath(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::ExpressionPartialPath>&) {
  return handlerFailure(notBuilt());
}

// Returns a plain error pointer instead of a HandlerResult, so there is no handlerFailure around
// the error.
base::ErrorPtr quillmarkExecution::handleSymbol(ast::Scope&, const std::shared_ptr<model::Symbol>&) { return notBuilt(); }
// Both members are null: the call succeeds but carries no expression. A null error therefore does
// not mean that the value can be dereferenced.
base::Result<ast::ExpressionPtr> quillmarkExecution::setInvisibleAndFinalFieldsToDefaultValue(Path&, const ast::ExpressionPtr&) {
  return {nullptr, nullptr};
}

}  // namespace quillmark::symbolicexecution
