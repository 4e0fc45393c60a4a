// Placeholder bodies until this part of the engine is built: every handler
// fails the path with "functionality not yet been implemented".
#include "model/errors/vocabulary.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {
// The unnamed namespace gives this function internal linkage, so the files that each define their
// own notBuilt link together without a clash. The attribute keeps the compiler quiet if no handler
// here calls it any more.
[[maybe_unused]] base::ErrorPtr notBuilt() { return internalError(errors::ErrNotImplemented); }
}  // namespace

// The parameters stay unnamed because nothing reads them: the execution, the path and the item are
// left exactly as they came in.
HandlerResult handleExpressionUnary(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::ExpressionUnary>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleExpressionFieldValue(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::ExpressionFieldValue>&) {
  return handlerFailure(notBuilt());
}
// Fails before the indexed value or the index is looked at, so no bounds check is made and no
// error path is opened from here.
HandlerResult handleExpressionIndex(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::ExpressionIndex>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleExpressionIndexOf(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::ExpressionIndexOf>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleExpressionKeyValue(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::ExpressionKeyValue>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleExpressionReplace(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::ExpressionReplace>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleExpressionSelect(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::ExpressionSelect>&) {
  return handlerFailure(notBuilt());
}
HandlerResult handleExpressionSlice(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::ExpressionSlice>&) {
  return handlerFailure(notBuilt());
}
// Returns the same error as the handlers above, so the error alone does not tell an
// ast::Unsupported node from the other kinds.
HandlerResult handleUnsupported(quillmarkExecution&, Path&, const PathItemPtr&, const std::shared_ptr<ast::Unsupported>&) {
  return handlerFailure(notBuilt());
}

}  // namespace quillmark::symbolicexecution
