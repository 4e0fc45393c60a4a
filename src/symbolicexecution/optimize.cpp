// Soft goals that pull the inputs of a finished path towards zero.
#include <memory>
#include <string>

#include "log/log.h"
#include "model/ast/builders.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/execution.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

base::ErrorPtr quillmarkExecution::optimizePrimitive(Path& path, const ast::ExpressionPtr& expression,
                                                     const ast::TypePtr& typ, const ast::ExpressionPtr& value) {
  auto resolved = ast::ResolveReferencesAndAliases(path.scope, typ);
  if (resolved.err) return resolved.err;
  const auto* primitive = dynamic_cast<const ast::TypePrimitive*>(resolved.value.get());
  // Only integers and characters are steered: booleans have no "small" side,
  // and floats and strings would only slow the solver down.
  if (primitive == nullptr ||
      (primitive->Kind != ast::TypePrimitiveKind::Int && primitive->Kind != ast::TypePrimitiveKind::Char)) {
    return nullptr;
  }
  auto zero = ast::ZeroValue(path.scope, resolved.value);
  if (zero.err) return zero.err;
  auto equal = ast::NewEqual(expression, zero.value);
  path.addOptimization(OptimizationItem{equal, nullptr, OptimizeAssert, ""});
  if (value == nullptr) return nullptr;
  const auto* literal = dynamic_cast<const ast::Literal*>(value.get());
  if (literal == nullptr) return internalError(errors::ErrMalformedData, value);
  // A negative first solution is pushed up towards zero, any other down.
  const bool negative = !literal->Value.empty() && literal->Value[0] == '-';
  path.addOptimization(OptimizationItem{expression, nullptr, negative ? OptimizeMaximize : OptimizeMinimize, ""});
  return nullptr;
}

base::ErrorPtr quillmarkExecution::optimize(Path& path, const std::string& ssaName, const ast::TypePtr& typ,
                                            const ast::ExpressionPtr& value) {
  auto resolved = ast::ResolveReferencesAndAliases(path.scope, typ);
  if (resolved.err) return resolved.err;
  const ast::TypePtr& t = resolved.value;
  if (t == nullptr) return nullptr;
  if (auto array = std::dynamic_pointer_cast<ast::TypeArray>(t)) {
    auto element = ast::ResolveReferencesAndAliases(path.scope, array->Type);
    if (element.err) return element.err;
    if (element.value == nullptr || element.value->KindId() != ast::NodeKind::TypePrimitive) return nullptr;
    if (value != nullptr && value->KindId() == ast::NodeKind::Nil) return nullptr;
    auto composite = std::dynamic_pointer_cast<ast::LiteralComposite>(value);
    // A plain literal is no array; an array the first model gave in another
    // form (a static field's array, made by its initializer) has no elements
    // to pull towards zero.
    if (composite == nullptr && value != nullptr && value->KindId() == ast::NodeKind::Literal) {
      return internalError(errors::ErrMalformedData, value);
    }
    if (composite == nullptr) {
      log::Debugf("Not optimizing %s: its value is %s", ssaName, value != nullptr ? value->String() : "none");
      return nullptr;
    }
    auto variable = std::make_shared<ast::Variable>();
    variable->Name = ssaName;
    variable->Type = t;
    for (size_t i = 0; i < composite->Values.size(); i++) {
      auto index = std::make_shared<ast::Literal>();
      index->Type = array->IndexType;
      index->Value = std::to_string(i);
      auto at = std::make_shared<ast::ExpressionIndex>();
      at->Element = variable;
      at->Index = index;
      if (auto err = optimizePrimitive(path, at, element.value, composite->Values[i])) return err;
    }
    return nullptr;
  }
  if (t->KindId() == ast::NodeKind::TypePrimitive) {
    auto variable = std::make_shared<ast::Variable>();
    variable->Name = ssaName;
    variable->Type = t;
    return optimizePrimitive(path, variable, t, value);
  }
  return nullptr;
}

}  // namespace quillmark::symbolicexecution
