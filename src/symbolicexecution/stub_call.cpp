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

base::ErrorPtr quillmarkExecution::optimizePrimitive(Path&, const ast::ExpressionPtr&, const ast::TypePtr&, const ast::ExpressionPtr&) {
  return nullptr;
}
base::ErrorPtr quillmarkExecution::optimize(Path&, const std::string&, const ast::TypePtr&, const ast::ExpressionPtr&) { return nullptr; }
void quillmarkExecution::LogPathOpened(Path&, Path&) {}
void quillmarkExecution::LogPathScheduled(Path&) {}
void quillmarkExecution::LogPathObtained(Path*) {}
void quillmarkExecution::LogPathConstrained(Path&, const ast::NodePtr&) {}
void quillmarkExecution::LogPathAdvanced(Path&, const ast::NodePtr&) {}
void quillmarkExecution::LogSolverCall(Path&, const solver::Usage&) { metrics->SolverCalls++; }
void quillmarkExecution::LogPathClosed(Path&, const std::string&) { metrics->ClosedPaths++; }
void quillmarkExecution::LogPathClosedTest(Path&, const ProjectTestPtr&, bool) { metrics->ClosedPaths++; }

}  // namespace quillmark::symbolicexecution
