// Allocation: append, make and new create memory objects on the path and
// deliver references to them.
#include <memory>

#include "language/adapter.h"
#include "model/ast/builders.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {

HandlerResult deliver(Path& path, const PathItemPtr& item, const ast::ExpressionPtr& reference) {
  return completeWithValue(path, item, reference);
}

// A zero-valued struct object of t (a struct type that is no interface).
HandlerResult newStruct(Path& path, const PathItemPtr& item, const ast::TypePtr& t) {
  auto zero = ast::ZeroValue(path.scope, t);
  if (zero.err) return handlerFailure(zero.err);
  auto value = resolveAllReferencesInExpression(path.scope, zero.value);
  if (value.err) return handlerFailure(value.err);
  auto made = path.MemoryCreate(t, value.value);
  // A new object is of exactly the class named.
  if (auto s = std::dynamic_pointer_cast<ast::TypeStruct>(t);
      s != nullptr && !s->IsInterface() && !s->IsAbstract() && s->TypeParameters.empty()) {
    path.exactObjects.Set(made->Name, true);
  }
  return deliver(path, item, made);
}

bool isPlainStruct(const ast::TypePtr& t) {
  auto s = std::dynamic_pointer_cast<ast::TypeStruct>(t);
  return s != nullptr && !s->IsInterface();
}

}  // namespace

HandlerResult handleAppend(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                           const std::shared_ptr<ast::Append>& n) {
  switch (item->Phase) {
    case 0:
      return handlerNext(nextFlowNode(item, n->Collection, n->Elements.empty() ? 2 : 1));
    case 1: {
      auto child = childFrame(item, n->Elements[static_cast<size_t>(item->Index)]);
      setNextFlexiblePathItemPhase(*item, static_cast<int64_t>(n->Elements.size()), 2);
      return handlerNext(child);
    }
    case 2: {
      if (item->Results.empty()) return handlerFailure(internalError(errors::ErrMissingValue, n));
      const auto& collection = item->Results[0];
      auto t = collection->ExpressionType(path.scope);
      if (t.err) return handlerFailure(t.err);
      // Appending nothing still yields a new object, holding the collection's
      // value as it is.
      if (n->Elements.empty()) return deliver(path, item, path.MemoryCreate(t.value, collection));
      auto appended = std::make_shared<ast::Append>();
      appended->Collection = collection;
      for (size_t i = 1; i < item->Results.size(); i++) appended->Elements.push_back(item->Results[i]);
      return deliver(path, item, path.MemoryCreate(t.value, appended));
    }
    default:
      return unknownPhase(n);
  }
}

HandlerResult handleMake(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                         const std::shared_ptr<ast::Make>& n) {
  switch (item->Phase) {
    case 0:
      return handlerNext(nextFlowNode(item, n->Length, 1));
    case 1: {
      if (item->Results.empty()) return handlerFailure(internalError(errors::ErrMissingValue, n));
      const auto& length = item->Results[0];
      auto array = std::dynamic_pointer_cast<ast::TypeArray>(n->Type);
      if (array == nullptr || array->Size != 0) return handlerFailure(internalError(errors::ErrUnsupportedType, length));
      auto zero = std::make_shared<ast::Literal>();
      zero->Type = array->IndexType;
      zero->Value = "0";
      // The negative length is split off before the path is constrained, so
      // the two paths differ exactly in the sign of the length.
      // A language that raises an exception here goes on with it, so that a
      // handler of the function can catch it.
      // A length the path fixed at a number that is not negative asks
      // nothing, nor one the path already holds not negative.
      const auto notNegative = NewBinary(ast::ExpressionBinaryOperatorKind::GreaterOrEqual, length, zero);
      auto fixed = path.ConstantInteger(length);
      if ((!fixed || *fixed < 0) && path.HeldCondition(notNegative) != std::optional<bool>(true)) {
        auto err = ex.withNewErrorPath(path, n, NodeCoverageErrorOutOfRange, [&](Path& errorPath) -> base::ErrorPtr {
          ex.addConstraint(errorPath, NewBinary(ast::ExpressionBinaryOperatorKind::Less, length, zero));
          if (ex.languageAdapter != nullptr) {
            auto value = errorPath.AddTemporary("length", length);
            if (value.err) return internalError(value.err, n);
            return ex.continueWithRuntimeProblem(
                errorPath, item, n, NodeCoverageErrorOutOfRange,
                language::RuntimeProblemNegativeLength(ast::NewIdentifier(value.value->Name)),
                PathResultLengthOutOfRange);
          }
          auto solved = ex.solveCompletePathAndSendTest(errorPath, PathResultLengthOutOfRange);
          return solved.err;
        });
        if (err) return handlerFailure(err);
      }
      ex.addConstraint(path, notNegative);
      auto made = std::make_shared<ast::Make>();
      made->Type = n->Type;
      made->Length = length;
      return deliver(path, item, path.MemoryCreate(n->Type, made));
    }
    default:
      return unknownPhase(n);
  }
}

HandlerResult handleNew(quillmarkExecution& /*ex*/, Path& path, const PathItemPtr& item,
                        const std::shared_ptr<ast::New>& n) {
  auto resolved = ast::ResolveWithPointers(path.scope, n->Type);
  if (resolved.err) return handlerFailure(resolved.err);
  const ast::TypePtr& t = resolved.value;
  if (isPlainStruct(t)) return newStruct(path, item, t);
  auto instance = std::dynamic_pointer_cast<ast::TypeGenericInstance>(t);
  if (instance == nullptr) return handlerFailure(internalError(errors::ErrUnsupportedType, n));
  if (auto err = instance->ScopeVisit(path.scope)) return handlerFailure(err);
  struct Exit {
    ast::TypeGenericInstance& instance;
    ast::Scope& scope;
    ~Exit() { instance.ScopeExit(scope); }
  } exit{*instance, path.scope};
  auto generic = ast::ResolveReferencesAndPointers(path.scope, instance->Type);
  if (generic.err) return handlerFailure(generic.err);
  if (!isPlainStruct(generic.value)) return handlerFailure(internalError(errors::ErrUnsupportedType, n));
  auto concrete = ast::Resolve(path.scope, instance);
  if (concrete.err) return handlerFailure(concrete.err);
  return newStruct(path, item, concrete.value);
}

}  // namespace quillmark::symbolicexecution
