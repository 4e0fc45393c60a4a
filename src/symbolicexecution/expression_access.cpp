// Indexing, slicing and selection on a path, the text operations, the parts
// of composite literals, and the placeholder of unsupported code.
//
// Reading a map forks into a path on which the key exists and one on which
// it does not; indexing an array or a text and slicing a text fork an
// out-of-range error path, solved at once as a test.
#include <memory>

#include "language/adapter.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;
using UOp = ast::ExpressionUnaryOperatorKind;
using BOp = ast::ExpressionBinaryOperatorKind;


namespace {

// The frame holds at least count operand values.
bool hasResults(const PathItemPtr& item, size_t count) { return item->Results.size() >= count; }

HandlerResult missingOperand(const ast::NodePtr& n) {
  return handlerFailure(internalError(errors::ErrMissingExpression, n));
}

}  // namespace

// The checks of reading or writing collection[position] at the index node n
// (whose frame is item): a nil collection, an index out of range and a
// missing map key fork their paths; the path that goes on gets the element.
base::Result<ast::ExpressionPtr> checkedIndex(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                              const std::shared_ptr<ast::ExpressionIndex>& n,
                                              const ast::ExpressionPtr& collection,
                                              const ast::ExpressionPtr& position) {
  auto resolved = ex.resolveExpression(path, collection);
  if (resolved.err) return resolved.err;
  const auto& [element, elementType] = resolved.value;
  std::shared_ptr<ast::TypeMap> map = std::dynamic_pointer_cast<ast::TypeMap>(elementType);
  ast::TypePrimitivePtr indexType;
  if (map == nullptr) {
    if (auto a = std::dynamic_pointer_cast<ast::TypeArray>(elementType)) {
      indexType = a->IndexType;
    } else if (auto p = std::dynamic_pointer_cast<ast::TypePrimitive>(elementType)) {
      auto size = p->StringSize();
      if (size.err) return size.err;
      indexType = size.value;
    } else {
      return internalError(errors::ErrUnsupportedType, collection);
    }
  }
  auto coverage = ex.coverage.initialCoverageOfNode(path.scope, n);
  if (coverage.err) return coverage.err;
  if ((coverage.value & NodeCoverageErrorNilDereference) != 0) {
    // Where a nil slice is an empty one, indexing it fails as out of range.
    const PathResult revealed = map == nullptr && ex.nilSlicesAreEmpty ? PathResultIndexOutOfRange
                                                                       : PathResultNilDereference;
    if (auto err = ex.checkExpressionForNilDereferenceProblem(path, item, n, element, revealed)) return err;
  }
  auto index = path.AddTemporary("index", position);
  if (index.err) return internalError(index.err, n);
  auto read = std::make_shared<ast::ExpressionIndex>();
  read->Element = collection;
  read->Index = index.value;
  if (map != nullptr) {
    if (item->Parent == nullptr) return internalError(errors::ErrMissingExpression, n);
    auto existsKey = NewBinary(BOp::ExistsKey, collection, index.value);
    // The key-missing path resumes at the parent, which already holds the
    // read's value (the value type's zero).
    path.entryPoint = item->Parent;
    auto missing = ex.clone(path);
    missing->Cover(n, NodeCoverageFalse);
    missing->entryPoint->Results.push_back(read);
    ex.addConstraint(*missing, NewUnary(UOp::Not, existsKey));
    ex.addPath(std::move(missing));
    ex.addConstraint(path, existsKey);
    ex.isControlFlowAnalysisSupported = false;
  } else {
    auto length = path.AddTemporary("length", NewUnary(UOp::Length, element));
    if (length.err) return internalError(length.err, n);
    auto inRange = NewBinary(BOp::And, NewBinary(BOp::LessOrEqual, ast::NewLiteral("0", indexType), index.value),
                             NewBinary(BOp::Less, index.value, length.value));
    // The exception's message reads the temporaries by name.
    const language::RuntimeProblemIndexOutOfRange problem(ast::NewIdentifier(index.value->Name),
                                                          ast::NewIdentifier(length.value->Name));
    // An index whose form bounds it inside an array of a fixed length (a
    // table read at "x >>> 24" or "(b & 0xff) + 0x100") needs no question.
    auto bounds = path.BoundsOfInteger(position);
    auto fixedLength = path.ConstantInteger(length.value);
    if (bounds && fixedLength && bounds->lowest >= 0 && bounds->highest < *fixedLength) {
      path.boundedVersions.Set(index.value->Name, *bounds);
      ex.addConstraint(path, inRange);
    } else if (auto err = ex.handleOutOfRange(path, n, inRange, item, &problem)) {
      return err;
    }
  }
  return ast::ExpressionPtr(read);
}

namespace {

HandlerResult completeIndex(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                            const std::shared_ptr<ast::ExpressionIndex>& n) {
  if (!hasResults(item, 2)) return missingOperand(n);
  auto read = checkedIndex(ex, path, item, n, item->Results[0], item->Results[1]);
  if (read.err) return handlerFailure(read.err);
  return completeWithValue(path, item, read.value);
}

HandlerResult completeSlice(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                            const std::shared_ptr<ast::ExpressionSlice>& n) {
  if (!hasResults(item, 3)) return missingOperand(n);
  const auto& text = item->Results[0];
  auto resolved = ex.resolveExpression(path, text);
  if (resolved.err) return handlerFailure(resolved.err);
  const auto& [element, elementType] = resolved.value;
  auto p = std::dynamic_pointer_cast<ast::TypePrimitive>(elementType);
  if (p == nullptr) return handlerFailure(internalError(errors::ErrUnsupportedType, text));
  auto indexType = p->StringSize();
  if (indexType.err) return handlerFailure(indexType.err);
  auto begin = path.AddTemporary("slice-begin", item->Results[1]);
  if (begin.err) return handlerFailure(internalError(begin.err, n));
  auto end = path.AddTemporary("slice-end", item->Results[2]);
  if (end.err) return handlerFailure(internalError(end.err, n));
  auto inRange = NewBinary(
      BOp::And,
      NewBinary(BOp::And, NewBinary(BOp::LessOrEqual, ast::NewLiteral("0", indexType.value), begin.value),
                NewBinary(BOp::LessOrEqual, end.value, NewUnary(UOp::Length, element))),
      NewBinary(BOp::LessOrEqual, begin.value, end.value));
  if (auto err = ex.handleOutOfRange(path, n, inRange)) return handlerFailure(err);
  auto r = std::make_shared<ast::ExpressionSlice>();
  r->Element = text;
  r->Begin = begin.value;
  r->End = end.value;
  return completeWithValue(path, item, r);
}

HandlerResult completeSelect(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                             const std::shared_ptr<ast::ExpressionSelect>& n) {
  if (!hasResults(item, 1)) return missingOperand(n);
  const auto& element = item->Results[0];
  auto t = ast::ResolveExpressionType(path.scope, element);
  if (t.err) return handlerFailure(t.err);
  const auto& typ = t.value;
  switch (typ != nullptr ? typ->KindId() : ast::NodeKind::Nil) {
    case ast::NodeKind::TypePointer:
      // Base parts and the outer instance live in the object itself.
      if (!ast::IsInheritedFieldName(n->Selector) && n->Selector != ast::ReservedIdentifier("outer")) {
        if (auto err = ex.checkExpressionForNilDereferenceProblem(path, item, n, element)) return handlerFailure(err);
      }
      break;
    case ast::NodeKind::TypeStruct:
      if (std::dynamic_pointer_cast<ast::TypeStruct>(typ)->IsInterface()) {
        return handlerFailure(internalError(errors::ErrUnknownType, typ));
      }
      break;
    case ast::NodeKind::TypeEnum:
      ex.addConstraint(path, NewUnary(UOp::Not, NewUnary(UOp::IsNil, element)));
      break;
    default:
      return handlerFailure(internalError(errors::ErrUnknownType, typ != nullptr ? ast::NodePtr(typ) : n));
  }
  auto r = std::make_shared<ast::ExpressionSelect>();
  r->Element = element;
  r->Selector = n->Selector;
  // A part named for a farther ancestor (the code was written for a class
  // between the object's own and that ancestor) is selected through the
  // parts between them.
  if (ast::IsInheritedFieldName(n->Selector)) {
    auto s = ast::ResolveStruct(path.scope, typ);
    if (s.err == nullptr && s.value != nullptr && s.value->Field(path.scope, n->Selector) == nullptr) {
      auto part = s.value->ExpressionInheritedPartAccess(path.scope, element, n->Selector);
      if (part.err) return handlerFailure(part.err);
      if (part.value != nullptr) return completeWithValue(path, item, part.value);
    }
  }
  return completeWithValue(path, item, r);
}

}  // namespace

base::ErrorPtr quillmarkExecution::handleOutOfRange(Path& path, const ast::NodePtr& n,
                                                    const ast::ExpressionPtr& inRange, const PathItemPtr& item,
                                                    const language::RuntimeProblem* problem) {
  // An index and a length the path fixed (a loop over a literal text or a
  // new array of a fixed size) are in range or not without a question.
  if (auto decided = path.ConstantCondition(inRange); decided && *decided) return nullptr;
  // So is one the path already holds in range.
  if (auto held = path.HeldCondition(inRange); held && *held) return nullptr;
  auto err = withNewErrorPath(path, n, NodeCoverageErrorOutOfRange, [&](Path& pathError) -> base::ErrorPtr {
    addConstraint(pathError, NewUnary(UOp::Not, inRange));
    if (problem != nullptr && languageAdapter != nullptr) {
      return continueWithRuntimeProblem(pathError, item, n, NodeCoverageErrorOutOfRange, *problem,
                                        PathResultIndexOutOfRange);
    }
    return solveCompletePathAndSendTest(pathError, PathResultIndexOutOfRange).err;
  });
  if (err) return err;
  addConstraint(path, inRange);
  return nullptr;
}

HandlerResult handleExpressionIndex(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                    const std::shared_ptr<ast::ExpressionIndex>& n) {
  if (auto step = evaluateOperands(item, n, {n->Element, n->Index})) return *step;
  return completeIndex(ex, path, item, n);
}

HandlerResult handleExpressionSlice(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                    const std::shared_ptr<ast::ExpressionSlice>& n) {
  if (auto step = evaluateOperands(item, n, {n->Element, n->Begin, n->End})) return *step;
  return completeSlice(ex, path, item, n);
}

HandlerResult handleExpressionSelect(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                     const std::shared_ptr<ast::ExpressionSelect>& n) {
  if (auto step = evaluateOperands(item, n, {n->Element})) return *step;
  return completeSelect(ex, path, item, n);
}

HandlerResult handleExpressionIndexOf(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                                      const std::shared_ptr<ast::ExpressionIndexOf>& n) {
  if (auto step = evaluateOperands(item, n, {n->Element, n->Search, n->Offset})) return *step;
  if (!hasResults(item, n->Offset != nullptr ? 3 : 2)) return missingOperand(n);
  auto r = std::make_shared<ast::ExpressionIndexOf>();
  r->Element = item->Results[0];
  r->Search = item->Results[1];
  if (n->Offset != nullptr) r->Offset = item->Results[2];
  return completeWithValue(path, item, r);
}

HandlerResult handleExpressionReplace(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                                      const std::shared_ptr<ast::ExpressionReplace>& n) {
  if (auto step = evaluateOperands(item, n, {n->Element, n->Old, n->New, n->Count})) return *step;
  if (!hasResults(item, 4)) return missingOperand(n);
  auto r = std::make_shared<ast::ExpressionReplace>();
  r->Element = item->Results[0];
  r->Old = item->Results[1];
  r->New = item->Results[2];
  r->Count = item->Results[3];
  return completeWithValue(path, item, r);
}

HandlerResult handleExpressionFieldValue(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                                         const std::shared_ptr<ast::ExpressionFieldValue>& n) {
  if (auto step = evaluateOperands(item, n, {n->Value})) return *step;
  if (!hasResults(item, 1)) return missingOperand(n);
  auto r = std::make_shared<ast::ExpressionFieldValue>();
  r->Field = n->Field;
  r->Value = item->Results[0];
  return completeWithValue(path, item, r);
}

HandlerResult handleExpressionKeyValue(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                                       const std::shared_ptr<ast::ExpressionKeyValue>& n) {
  if (auto step = evaluateOperands(item, n, {n->Key, n->Value})) return *step;
  if (!hasResults(item, 2)) return missingOperand(n);
  auto r = std::make_shared<ast::ExpressionKeyValue>();
  r->Key = item->Results[0];
  r->Value = item->Results[1];
  return completeWithValue(path, item, r);
}

// Code the translation could not express ends the exploration of the
// function with one problem naming the function. Reached in a callee (a
// library method the model does not follow on this path, such as the
// message the runtime composes for a null dereference), it ends only the
// path, when the path is feasible: the function's other paths keep their
// tests.
HandlerResult handleUnsupported(quillmarkExecution& ex, Path& path, const PathItemPtr& /*item*/,
                                const std::shared_ptr<ast::Unsupported>& /*n*/) {
  auto f = path.scope.Function();
  if (f.err) return handlerFailure(f.err);
  if (f.value == nullptr) return handlerFailure(internalError(errors::ErrEmptyStack));
  auto problem = std::make_shared<errors::Problem>(internalError(errors::ErrUnsupportedNode, base::MakeData(f.value->Name)),
                                                   "", errors::ProblemSeverityUnsupported);
  const auto& analysed = ex.symbol != nullptr ? ex.symbol->Function : nullptr;
  if (analysed == nullptr || f.value == analysed || f.value->Name == analysed->Name) return handlerFailure(problem);
  // Reached in a callee, the problem names the method a user called: a
  // library helper that only marks the spot names its caller.
  // The helper the Java translation calls for getClass() of an object whose
  // class it cannot tell stands for that call.
  const auto& stack = path.scope.Stack;
  for (auto frame = stack.rbegin(); frame != stack.rend(); ++frame) {
    if (*frame != nullptr && ast::SplitMangledName((*frame)->Name) == "java/lang/Quillmark//unknownClassName") {
      problem->Text = "java/lang/Object//getClass" + std::string(language::NotSupportedForTheseInputs);
      break;
    }
    if (*frame == nullptr || (*frame)->Name.find("/Quillmark//") != std::string::npos) continue;
    if (analysed != nullptr && (*frame)->Name == analysed->Name) break;
    // A private helper of the JDK's model stands for the public method that
    // called it, which is the one a user knows.
    if ((*frame)->IsPrivate() && (*frame)->Name.starts_with("java/") && frame + 1 != stack.rend() &&
        *(frame + 1) != nullptr && (analysed == nullptr || (*(frame + 1))->Name != analysed->Name)) {
      continue;
    }
    problem->Text = (*frame)->Name + std::string(language::NotSupportedForTheseInputs);
    break;
  }
  return ex.endPathAsUnsupported(path, problem);
}

}  // namespace quillmark::symbolicexecution
