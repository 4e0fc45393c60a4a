// Copies of expressions whose type references no longer depend on the scope
// they were made in.
#include "model/ast/resolve.h"

#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/path.h"

namespace quillmark::symbolicexecution {

namespace errors = model::errors;
using ExprResult = base::Result<ast::ExpressionPtr>;

namespace {

// A copy of e whose expression children (single or in lists) are resolved in
// field order; other fields, types among them, are shared. The first error
// wins.
ExprResult resolveExpressionChildren(ast::Scope& scope, const ast::ExpressionPtr& e) {
  auto copy = ast::ShallowCopy(*e);
  for (const ast::Field& field : ast::FieldsOf(*copy)) {
    if (field.slot != ast::Slot::Expression) continue;
    if (field.type == ast::FieldType::Child) {
      auto child = std::dynamic_pointer_cast<ast::Expression>(field.child->get(field.ptr));
      if (child == nullptr) continue;
      auto r = resolveAllReferencesInExpression(scope, child);
      if (r.err) return r.err;
      field.child->set(field.ptr, r.value);
    } else if (field.type == ast::FieldType::ChildList) {
      for (size_t i = 0, n = field.list->size(field.ptr); i < n; i++) {
        auto child = std::dynamic_pointer_cast<ast::Expression>(field.list->get(field.ptr, i));
        if (child == nullptr) continue;
        auto r = resolveAllReferencesInExpression(scope, child);
        if (r.err) return r.err;
        field.list->set(field.ptr, i, r.value);
      }
    }
  }
  return std::dynamic_pointer_cast<ast::Expression>(copy);
}

}  // namespace

ExprResult resolveAllReferencesInExpression(ast::Scope& scope, const ast::ExpressionPtr& expression) {
  if (expression == nullptr) return ast::ExpressionPtr();
  switch (expression->KindId()) {
    // Values that need no resolution, and the engine's own memory operations,
    // which hold what the engine made itself.
    case ast::NodeKind::VariableReference:
    case ast::NodeKind::ArrayStore:
    case ast::NodeKind::New:
    case ast::NodeKind::Append:
    case ast::NodeKind::Nil:
    case ast::NodeKind::Unsupported:
    case ast::NodeKind::Identifier:
    case ast::NodeKind::Literal:
    case ast::NodeKind::Function:
      return expression;
    // Operators, accesses and conversions: their operands are resolved, the
    // types they name stay as they are.
    case ast::NodeKind::ExpressionUnary:
    case ast::NodeKind::ExpressionBinary:
    case ast::NodeKind::ExpressionIndexOf:
    case ast::NodeKind::ExpressionInstanceOf:
    case ast::NodeKind::ExpressionReplace:
    case ast::NodeKind::ExpressionIndex:
    case ast::NodeKind::ExpressionKeyValue:
    case ast::NodeKind::ExpressionCast:
    case ast::NodeKind::ExpressionConvert:
    case ast::NodeKind::ExpressionSelect:
    case ast::NodeKind::ExpressionConditional:
    case ast::NodeKind::ExpressionSlice:
    case ast::NodeKind::Make:
      return resolveExpressionChildren(scope, expression);
    // A composite literal's and a variable's own type is what gets resolved.
    case ast::NodeKind::LiteralComposite: {
      const auto& e = static_cast<const ast::LiteralComposite&>(*expression);
      auto t = ast::resolveAllReferences(scope, e.Type, true);
      if (t.err) return t.err;
      auto c = std::make_shared<ast::LiteralComposite>();
      c->Type = t.value;
      c->Values = e.Values;
      return ast::ExpressionPtr(c);
    }
    case ast::NodeKind::Variable: {
      const auto& e = static_cast<const ast::Variable&>(*expression);
      auto t = ast::resolveAllReferences(scope, e.Type, true);
      if (t.err) return t.err;
      auto c = std::make_shared<ast::Variable>();
      c->Name = e.Name;
      c->Type = t.value;
      return ast::ExpressionPtr(c);
    }
    // A call's callee and arguments, in the scope of its type arguments.
    case ast::NodeKind::Call: {
      auto call = std::static_pointer_cast<ast::Call>(expression);
      if (auto err = call->ScopeVisit(scope)) return err;
      struct Exit {
        ast::Scope& scope;
        ast::Call& call;
        ~Exit() { call.ScopeExit(scope); }
      } exit{scope, *call};
      return resolveExpressionChildren(scope, expression);
    }
    case ast::NodeKind::Mock:
      return base::ErrorPtr(errors::NewInternalError(errors::ErrUnsupportedASTNode, expression));
    default:
      return base::ErrorPtr(errors::NewInternalError(errors::ErrUnsupportedType, expression));
  }
}

}  // namespace quillmark::symbolicexecution
