// Path stepping: the dispatch of frames to node handlers, the advancing of a
// path, and the unwinding of returns, breaks, continues, fallthroughs and
// exceptions.
#include <memory>

#include "log/log.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/class_hierarchy.h"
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
  const bool debug = log::IsLevelDebug();
  while (item != nullptr) {
    if (debug && item->Phase == 0 && item->Node != nullptr) {
      const auto& n = item->Node;
      if (log::IsLevelDebug()) log::Debugf("Node: %s", n->String());
      // Every statement executed on the path shows up in its queries.
      if (as<ast::Statement>(n) != nullptr && as<ast::Expression>(n) == nullptr &&
          n->KindId() != ast::NodeKind::StatementBlock && n->KindId() != ast::NodeKind::SMTComment) {
        auto comment = std::make_shared<ast::SMTComment>();
        comment->Comment = n->String();
        path.AddConstraint(comment);
      }
    }
    auto r = dispatch(ex, path, item);
    if (r.err) return {flowKindExit, nullptr, r.err};
    if (r.flow != flowKindNext) return r;
    item = r.item;
  }
  return handlerNext(nullptr);
}

namespace {

bool hasFinally(const PathItem& item) {
  auto t = as<ast::Try>(item.Node);
  return t != nullptr && t->Finally != nullptr;
}

// Holds flow back at the try frame item and resumes that frame.
HandlerResult deferAtTry(Path& path, const PathItemPtr& item, flowKind flow, std::vector<ast::ExpressionPtr> results) {
  path.pushFlow({flow, std::move(results), item->Node, frameDepth(*item)});
  return handlerNext(item);
}

// A loop left by a break, a return or an exception closes its record in the
// path metrics, so that the loop depth and the iteration limit go on counting
// the enclosing loop. The loop handler opens the record as it leaves its entry
// phase, so a loop frame still in that phase has none. A simple loop's
// progress goes with it: a later visit of that loop starts afresh.
constexpr PathItemPhase loopPhaseEntry = 0;

void leaveLoop(Path& path, const PathItem& item) {
  if (item.Phase == loopPhaseEntry) return;
  path.metrics.LoopClose();
  path.simpleLoopStates.erase(item.Node);
}

HandlerResult nodeNotDefined() { return handlerFailure(internalError(errors::ErrNodeNotDefined)); }

// Phases of the switch and case frames that a fallthrough works with.
constexpr PathItemPhase statementSwitchPhaseClauses = 0;
constexpr PathItemPhase statementSwitchPhaseComplete = 2;
constexpr PathItemPhase clauseCasePhaseCaseBody = 3;

}  // namespace

HandlerResult handlePathFlowReturning(Path& path, const PathItemPtr& start) {
  std::vector<ast::ExpressionPtr> results;
  if (start != nullptr) results = start->Results;
  for (auto item = start; item != nullptr; item = item->Parent) {
    if (item->Node == nullptr) continue;
    switch (item->Node->KindId()) {
      case ast::NodeKind::StatementBlock:
        path.Pop();
        break;
      case ast::NodeKind::StatementLoop:
        leaveLoop(path, *item);
        break;
      case ast::NodeKind::Try:
        if (hasFinally(*item)) return deferAtTry(path, item, flowKindReturning, std::move(results));
        break;
      case ast::NodeKind::Call:
        // The call handler leaves the callee and hands these values on.
        item->Results = std::move(results);
        return handlerNext(item);
      default:
        break;
    }
  }
  return {flowKindReturning, nullptr, nullptr};
}

HandlerResult handlePathFlowBreaking(Path& path, const PathItemPtr& start) {
  for (auto item = start; item != nullptr; item = item->Parent) {
    if (item->Node == nullptr) continue;
    switch (item->Node->KindId()) {
      case ast::NodeKind::Call:
        return nodeNotDefined();
      case ast::NodeKind::StatementBlock:
        path.Pop();
        break;
      case ast::NodeKind::StatementLoop:
        leaveLoop(path, *item);
        return handlerNext(item->Parent);
      case ast::NodeKind::StatementSwitch:
        return handlerNext(item->Parent);
      case ast::NodeKind::Try:
        if (hasFinally(*item)) return deferAtTry(path, item, flowKindBreaking, {});
        break;
      default:
        break;
    }
  }
  return nodeNotDefined();
}

HandlerResult handlePathFlowContinue(Path& path, const PathItemPtr& start) {
  for (auto item = start; item != nullptr; item = item->Parent) {
    if (item->Node == nullptr) continue;
    switch (item->Node->KindId()) {
      case ast::NodeKind::Call:
        return nodeNotDefined();
      case ast::NodeKind::StatementBlock:
        path.Pop();
        break;
      case ast::NodeKind::StatementLoop:
        // The loop frame is still in the phase of its body, which is where
        // a body that ended goes on.
        return handlerNext(item);
      case ast::NodeKind::Try:
        if (hasFinally(*item)) return deferAtTry(path, item, flowKindContinue, {});
        break;
      default:
        break;
    }
  }
  return nodeNotDefined();
}

HandlerResult handlePathFlowFallthrough(Path& path, const PathItemPtr& start) {
  for (auto item = start; item != nullptr; item = item->Parent) {
    if (item->Node == nullptr) continue;
    switch (item->Node->KindId()) {
      case ast::NodeKind::ClauseCase: {
        const auto& s = item->Parent;
        auto sw = s != nullptr ? as<ast::StatementSwitch>(s->Node) : nullptr;
        if (sw == nullptr) return handlerFailure(internalError(errors::ErrUnsupportedNode));
        // Past its list of clauses (the current clause is the last one, or
        // the default clause runs after no case matched) the switch is left
        // as by a break.
        if (s->Phase != statementSwitchPhaseClauses || s->Index < 0 ||
            static_cast<size_t>(s->Index) >= sw->Cases.size()) {
          return {flowKindBreaking, s, nullptr};
        }
        // The frame becomes the next clause, entered at its body: its case
        // values are not evaluated.
        item->Node = sw->Cases[static_cast<size_t>(s->Index)];
        item->Phase = clauseCasePhaseCaseBody;
        item->Index = 0;
        item->Results.clear();
        setNextFlexiblePathItemPhase(*s, static_cast<int64_t>(sw->Cases.size()), statementSwitchPhaseComplete);
        return handlerNext(item);
      }
      case ast::NodeKind::Call:
        return nodeNotDefined();
      case ast::NodeKind::StatementBlock:
        path.Pop();
        break;
      default:
        break;
    }
  }
  return nodeNotDefined();
}

HandlerResult handlePathFlowThrowing(Path& path, const PathItemPtr& start) {
  for (auto item = start; item != nullptr; item = item->Parent) {
    if (item->Node == nullptr) continue;
    switch (item->Node->KindId()) {
      case ast::NodeKind::Try: {
        // The exception goes with the held-back flow: a try inside the
        // finally block may throw and catch one of its own meanwhile.
        std::vector<ast::ExpressionPtr> thrown;
        if (path.parameters.Exception != nullptr) thrown.push_back(path.parameters.Exception);
        return deferAtTry(path, item, flowKindThrowing, std::move(thrown));
      }
      case ast::NodeKind::StatementBlock:
        path.Pop();
        break;
      case ast::NodeKind::StatementLoop:
        leaveLoop(path, *item);
        break;
      case ast::NodeKind::Call: {
        auto call = as<ast::Call>(item->Node);
        auto callee = path.scope.GetFunctionWithEffectiveReceiver(call->Function);
        if (callee.err) return handlerFailure(callee.err);
        if (callee.function == nullptr) return handlerFailure(internalError(errors::ErrUnknownFunction, call->Function));
        auto innermost = path.scope.Function();
        if (innermost.err || innermost.value == nullptr) return handlerFailure(internalError(errors::ErrEmptyStack));
        // A call whose callee is not the innermost function has not been
        // entered yet (the exception comes from its arguments).
        if (callee.function != innermost.value) break;
        if (!call->TypeArguments.empty()) call->ScopeExit(path.scope);
        if (auto err = path.Return()) return handlerFailure(err);
        break;
      }
      default:
        break;
    }
  }
  return {flowKindThrowing, nullptr, nullptr};
}

HandlerResult handlePathFlow(quillmarkExecution& ex, Path& path, flowKind flow, const PathItemPtr& item) {
  switch (flow) {
    case flowKindNext:
      return handlePathFlowNext(ex, path, item);
    case flowKindReturning:
      return handlePathFlowReturning(path, item);
    case flowKindBreaking:
      return handlePathFlowBreaking(path, item);
    case flowKindContinue:
      return handlePathFlowContinue(path, item);
    case flowKindFallthrough:
      return handlePathFlowFallthrough(path, item);
    case flowKindThrowing:
      return handlePathFlowThrowing(path, item);
    default:
      return handlerFailure(
          internalError(errors::ErrUnknownFlow, base::MakeData(base::PrettyValue::Int(flow, "symbolicexecution.flowKind"))));
  }
}

base::ErrorPtr quillmarkExecution::handlePath(std::unique_ptr<Path> owned) {
  if (owned == nullptr) base::Raise(internalError(errors::ErrNodeNotDefined));
  Path& path = *owned;
  path.metrics.StartHandling();
  // On every way out the path still in hand stops its clock (a path queued
  // again stops it in addPath).
  struct Release {
    std::unique_ptr<Path>& path;
    ~Release() {
      if (path != nullptr) path->metrics.StopHandling();
    }
  } release{owned};

  auto item = path.entryPoint;
  auto flow = flowKindNext;
  while (item != nullptr) {
    auto r = handlePathFlow(*this, path, flow, item);
    if (r.err) return r.err;
    item = r.item;
    flow = r.flow;
    if (flow == flowKindExit) {
      if (r.requeue) addPath(std::move(owned));
      return nullptr;
    }
    if (flow < flowKindNext || flow > flowKindExit) {
      return internalError(errors::ErrUnknownFlow,
                           base::MakeData(base::PrettyValue::Int(flow, "symbolicexecution.flowKind")));
    }
  }
  if (flow == flowKindExit) return nullptr;
  // The path ran to its end; an exception that left the function is still
  // recorded in its parameters.
  return solveCompletePathAndSendTest(path, PathResultOK).err;
}

HandlerResult handleLiteral(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                            const std::shared_ptr<ast::Literal>& n) {
  return completeWithValue(path, item, n);
}

HandlerResult handleNil(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                        const std::shared_ptr<ast::Nil>& n) {
  return completeWithValue(path, item, n);
}

HandlerResult handleSMTComment(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                               const std::shared_ptr<ast::SMTComment>& n) {
  path.AddConstraint(n);
  return handlerNext(item->Parent);
}

HandlerResult handleCallback(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                             const std::shared_ptr<ast::Callback>& n) {
  if (!n->Function) return handlerFailure(internalError(errors::ErrNodeNotDefined, n));
  if (auto err = n->Function(ex, path)) return handlerFailure(err);
  path.Cover(n, NodeCoverageTrue);
  return handlerNext(item->Parent);
}

namespace {

// The library function whose missing body ends a path as partial, dotted
// ("java.lang.String.format"): the innermost function of the call stack
// that is not the engine's own marker; empty when there is none.
std::string partialCallName(const Path& path) {
  for (auto it = path.scope.Stack.rbegin(); it != path.scope.Stack.rend(); ++it) {
    if (*it == nullptr) continue;
    std::string name = ast::SplitMangledName((*it)->Name);
    if (name.find("Quillmark//") != std::string::npos) continue;
    std::string dotted;
    for (size_t i = 0; i < name.size(); ++i) {
      if (name[i] != '/') {
        dotted += name[i];
      } else if (dotted.empty() || dotted.back() != '.') {
        dotted += '.';
      }
    }
    return dotted;
  }
  return "";
}

}  // namespace

// An instance test is decided where the encoding tells the object's class:
// null is an instance of nothing, a mocked argument is an instance of its
// interface (when not null) and of nothing the code declares, and a pointer
// to a class, or an interface value made from one, holds an object whose
// class the solver's answer names (encodeInstanceTest). Any other value (an
// interface value of unknown origin, an array, a generic class's object)
// ends the path here as a partial test.
HandlerResult handleExpressionInstanceOf(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                         const std::shared_ptr<ast::ExpressionInstanceOf>& n) {
  if (auto step = evaluateOperands(item, n, {n->X})) return *step;
  auto value = item->Results.empty() ? nullptr : item->Results.front();
  if (value == nullptr) return handlerFailure(internalError(errors::ErrMissingExpression, n));
  if (auto variable = std::dynamic_pointer_cast<ast::Variable>(value)) {
    // An interface value made from an object of a class holds that object.
    if (const ast::ExpressionPtr* origin = path.interfaceOrigins.Find(variable->Name)) value = *origin;
    // A mocked argument is null or a mock, whose class implements the
    // mocked interface and nothing the code declares.
    auto mock = path.parameters.GetMock(path.scope, variable);
    if (mock.err) return handlerFailure(mock.err);
    if (mock.value != nullptr) {
      auto mocked = ast::ResolveStruct(path.scope, variable->Type);
      if (mocked.err) return handlerFailure(mocked.err);
      if (mocked.value == nullptr) return {flowKindExit, nullptr, ex.solvePartialPathAndSendTest(path)};
      auto is = isInstanceOfType(path, *mocked.value, n->Type);
      if (is.err) return handlerFailure(is.err);
      if (!is.value.has_value()) return {flowKindExit, nullptr, ex.solvePartialPathAndSendTest(path)};
      if (*is.value) return completeWithValue(path, item, ast::NewNot(ast::NewIsNil(variable)));
      value = std::make_shared<ast::Nil>();
    }
  }
  if (value->KindId() == ast::NodeKind::Nil) {
    auto no = std::make_shared<ast::Literal>();
    no->Type = ast::TypeBoolean;
    no->Value = "false";
    return completeWithValue(path, item, no);
  }
  auto t = value->ExpressionType(path.scope);
  if (t.err) return handlerFailure(t.err);
  auto tested = instanceTestedClass(path, t.value);
  if (tested.err) return handlerFailure(tested.err);
  if (tested.value == nullptr) return {flowKindExit, nullptr, ex.solvePartialPathAndSendTest(path)};
  auto decided = std::make_shared<ast::ExpressionInstanceOf>();
  decided->X = value;
  decided->Type = n->Type;
  return completeWithValue(path, item, decided);
}

HandlerResult handleExpressionPartialPath(quillmarkExecution& ex, Path& path, const PathItemPtr& /*item*/,
                                          const std::shared_ptr<ast::ExpressionPartialPath>& /*n*/) {
  if (ex.firstPartialCall.empty()) ex.firstPartialCall = partialCallName(path);
  return {flowKindExit, nullptr, ex.solvePartialPathAndSendTest(path)};
}

}  // namespace quillmark::symbolicexecution
