// Placeholder bodies until this part of the engine is built: every handler
// fails the path with "functionality not yet been implemented".
#include "model/errors/vocabulary.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {
// Wraps ErrNotImplemented with internalError, so the failure is reported as an internal error and
// not as a result of the analysed code.
[[maybe_unused]] base::ErrorPtr notBuilt() { return internalError(errors::ErrNotImplemented); }
}  // namespace

HandlerResult handleIdentifier(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::Identifier>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleLiteralComposite(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::LiteralComposite>&) {
  return handlerFailure(notBuilt());
}
// Fails whatever the operator is and before either operand is handled, so no path is split here
// for operators that short-circuit.
HandlerResult handleExpressionBinary(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::ExpressionBinary>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleExpressionCast(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::ExpressionCast>&) {
  return handlerFailure(notBuilt());
}
// Neither the condition nor a branch is handled, and the path is not cloned to follow both
// outcomes.
HandlerResult handleExpressionConditional(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::ExpressionConditional>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleExpressionConvert(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::ExpressionConvert>&) {
  return handlerFailure(notBuilt());
}

}  // namespace quillmark::symbolicexecution
