// Path stepping: the dispatch of frames to node handlers, the advancing of a
// path, and the unwinding of returns, breaks, continues, fallthroughs and
// exceptions.
#include <memory>

#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

HandlerResult completeWithValue(Path& path, const PathItemPtr& item, const ast::ExpressionPtr& value) {
  path.Cover(item->Node, NodeCoverageTrue);
  if (item->Parent != nullptr) item->Parent->Results.push_back(value);
  return handlerNext(item->Parent);
}

namespace {

template <class T>
std::shared_ptr<T> as(const ast::NodePtr& n) {
  return std::dynamic_pointer_cast<T>(n);
}

HandlerResult dispatch(quillmarkExecution& ex, Path& path, const PathItemPtr& item) {
  const auto& n = item->Node;
  if (n == nullptr) return handlerFailure(internalError(errors::ErrUnknownNodeType));
  switch (n->KindId()) {
#define QUILLMARK_DISPATCH(K) \
  case ast::NodeKind::K:      \
    return handle##K(ex, path, item, as<ast::K>(n));
    QUILLMARK_DISPATCH(Append)
    QUILLMARK_DISPATCH(Call)
    QUILLMARK_DISPATCH(Callback)
    QUILLMARK_DISPATCH(ClauseCase)
    QUILLMARK_DISPATCH(ExpressionBinary)
    QUILLMARK_DISPATCH(ExpressionCast)
    QUILLMARK_DISPATCH(ExpressionConditional)
    QUILLMARK_DISPATCH(ExpressionConvert)
    QUILLMARK_DISPATCH(ExpressionFieldValue)
    QUILLMARK_DISPATCH(ExpressionIndex)
    QUILLMARK_DISPATCH(ExpressionIndexOf)
    QUILLMARK_DISPATCH(ExpressionInstanceOf)
    QUILLMARK_DISPATCH(ExpressionKeyValue)
    QUILLMARK_DISPATCH(ExpressionPartialPath)
    QUILLMARK_DISPATCH(ExpressionReplace)
    QUILLMARK_DISPATCH(ExpressionSelect)
    QUILLMARK_DISPATCH(ExpressionSlice)
    QUILLMARK_DISPATCH(ExpressionUnary)
    QUILLMARK_DISPATCH(Identifier)
    QUILLMARK_DISPATCH(Literal)
    QUILLMARK_DISPATCH(LiteralComposite)
    QUILLMARK_DISPATCH(Make)
    QUILLMARK_DISPATCH(New)
    QUILLMARK_DISPATCH(Nil)
    QUILLMARK_DISPATCH(SMTComment)
    QUILLMARK_DISPATCH(StatementAssert)
    QUILLMARK_DISPATCH(StatementAssignmentMultiple)
    QUILLMARK_DISPATCH(StatementAssume)
    QUILLMARK_DISPATCH(StatementBlock)
    QUILLMARK_DISPATCH(StatementBranch)
    QUILLMARK_DISPATCH(StatementDeclaration)
    QUILLMARK_DISPATCH(StatementIf)
    QUILLMARK_DISPATCH(StatementLoop)
    QUILLMARK_DISPATCH(StatementReturn)
    QUILLMARK_DISPATCH(StatementSwitch)
    QUILLMARK_DISPATCH(Throw)
    QUILLMARK_DISPATCH(Try)
    QUILLMARK_DISPATCH(Unsupported)
#undef QUILLMARK_DISPATCH
    case ast::NodeKind::Function:
      return handlerFailure(internalError(errors::ErrUnsupportedNode, n));
    default:
      return handlerFailure(internalError(errors::ErrUnknownNodeType, n));
  }
}

}  // namespace

HandlerResult handlePathFlowNext(quillmarkExecution& ex, Path& path, PathItemPtr item) {
  if (item != nullptr) ex.LogPathAdvanced(path, item->Node);
  while (item != nullptr) {
    auto r = dispatch(ex, path, item);
    if (r.err) return {flowKindExit, nullptr, r.err};
    if (r.flow != flowKindNext) return r;
    item = r.item;
  }
  return handlerNext(nullptr);
}

// Until the unwinding lands, a return or exception leaving the function ends
// the path; any other flow fails it.
base::ErrorPtr quillmarkExecution::handlePath(std::unique_ptr<Path> path) {
  auto item = path->entryPoint;
  auto flow = flowKindNext;
  while (item != nullptr) {
    HandlerResult r;
    if (flow == flowKindNext) {
      r = handlePathFlowNext(*this, *path, item);
    } else {
      return internalError(errors::ErrNotImplemented);
    }
    if (r.err) return r.err;
    item = r.item;
    flow = r.flow;
    if (flow == flowKindExit) return nullptr;
  }
  if (flow == flowKindExit) return nullptr;
  auto solved = solveCompletePathAndSendTest(*path, PathResultOK);
  return solved.err;
}

HandlerResult handleLiteral(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                            const std::shared_ptr<ast::Literal>& n) {
  return completeWithValue(path, item, n);
}

HandlerResult handleNil(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                        const std::shared_ptr<ast::Nil>& n) {
  return completeWithValue(path, item, n);
}

}  // namespace quillmark::symbolicexecution
