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

// Resolves each given slot of a fresh node in order; the first error wins.
base::ErrorPtr resolveInto(ast::Scope& scope, std::initializer_list<ast::ExpressionPtr*> slots) {
  for (ast::ExpressionPtr* slot : slots) {
    auto r = resolveAllReferencesInExpression(scope, *slot);
    if (r.err) return r.err;
    *slot = r.value;
  }
  return nullptr;
}

}  // namespace

ExprResult resolveAllReferencesInExpression(ast::Scope& scope, const ast::ExpressionPtr& expression) {
  if (expression == nullptr) return ast::ExpressionPtr();
  switch (expression->KindId()) {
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
    case ast::NodeKind::ExpressionUnary: {
      const auto& e = static_cast<const ast::ExpressionUnary&>(*expression);
      auto c = std::make_shared<ast::ExpressionUnary>();
      c->Operator = e.Operator;
      c->X = e.X;
      if (auto err = resolveInto(scope, {&c->X})) return err;
      return ast::ExpressionPtr(c);
    }
    case ast::NodeKind::ExpressionBinary: {
      const auto& e = static_cast<const ast::ExpressionBinary&>(*expression);
      auto c = std::make_shared<ast::ExpressionBinary>();
      c->Operator = e.Operator;
      c->X = e.X;
      c->Y = e.Y;
      if (auto err = resolveInto(scope, {&c->X, &c->Y})) return err;
      return ast::ExpressionPtr(c);
    }
    case ast::NodeKind::ExpressionIndexOf: {
      const auto& e = static_cast<const ast::ExpressionIndexOf&>(*expression);
      auto c = std::make_shared<ast::ExpressionIndexOf>();
      c->Element = e.Element;
      c->Search = e.Search;
      c->Offset = e.Offset;
      if (auto err = resolveInto(scope, {&c->Element, &c->Search, &c->Offset})) return err;
      return ast::ExpressionPtr(c);
    }
    case ast::NodeKind::ExpressionInstanceOf: {
      const auto& e = static_cast<const ast::ExpressionInstanceOf&>(*expression);
      auto c = std::make_shared<ast::ExpressionInstanceOf>();
      c->X = e.X;
      c->Type = e.Type;
      if (auto err = resolveInto(scope, {&c->X})) return err;
      return ast::ExpressionPtr(c);
    }
    case ast::NodeKind::ExpressionReplace: {
      const auto& e = static_cast<const ast::ExpressionReplace&>(*expression);
      auto c = std::make_shared<ast::ExpressionReplace>();
      c->Element = e.Element;
      c->Old = e.Old;
      c->New = e.New;
      c->Count = e.Count;
      if (auto err = resolveInto(scope, {&c->Element, &c->Old, &c->New, &c->Count})) return err;
      return ast::ExpressionPtr(c);
    }
    case ast::NodeKind::ExpressionIndex: {
      const auto& e = static_cast<const ast::ExpressionIndex&>(*expression);
      auto c = std::make_shared<ast::ExpressionIndex>();
      c->Element = e.Element;
      c->Index = e.Index;
      if (auto err = resolveInto(scope, {&c->Element, &c->Index})) return err;
      return ast::ExpressionPtr(c);
    }
    case ast::NodeKind::ExpressionKeyValue: {
      const auto& e = static_cast<const ast::ExpressionKeyValue&>(*expression);
      auto c = std::make_shared<ast::ExpressionKeyValue>();
      c->Key = e.Key;
      c->Value = e.Value;
      if (auto err = resolveInto(scope, {&c->Value})) return err;
      return ast::ExpressionPtr(c);
    }
    case ast::NodeKind::ExpressionCast: {
      const auto& e = static_cast<const ast::ExpressionCast&>(*expression);
      auto c = std::make_shared<ast::ExpressionCast>();
      c->X = e.X;
      c->Type = e.Type;
      if (auto err = resolveInto(scope, {&c->X})) return err;
      return ast::ExpressionPtr(c);
    }
    case ast::NodeKind::ExpressionConvert: {
      const auto& e = static_cast<const ast::ExpressionConvert&>(*expression);
      auto c = std::make_shared<ast::ExpressionConvert>();
      c->X = e.X;
      c->Type = e.Type;
      if (auto err = resolveInto(scope, {&c->X})) return err;
      return ast::ExpressionPtr(c);
    }
    case ast::NodeKind::ExpressionSelect: {
      const auto& e = static_cast<const ast::ExpressionSelect&>(*expression);
      auto c = std::make_shared<ast::ExpressionSelect>();
      c->Element = e.Element;
      c->Selector = e.Selector;
      if (auto err = resolveInto(scope, {&c->Element})) return err;
      return ast::ExpressionPtr(c);
    }
    case ast::NodeKind::ExpressionConditional: {
      const auto& e = static_cast<const ast::ExpressionConditional&>(*expression);
      auto c = std::make_shared<ast::ExpressionConditional>();
      c->Condition = e.Condition;
      c->Then = e.Then;
      c->Else = e.Else;
      if (auto err = resolveInto(scope, {&c->Condition, &c->Then, &c->Else})) return err;
      return ast::ExpressionPtr(c);
    }
    case ast::NodeKind::ExpressionSlice: {
      const auto& e = static_cast<const ast::ExpressionSlice&>(*expression);
      auto c = std::make_shared<ast::ExpressionSlice>();
      c->Element = e.Element;
      c->Begin = e.Begin;
      c->End = e.End;
      if (auto err = resolveInto(scope, {&c->Element, &c->Begin, &c->End})) return err;
      return ast::ExpressionPtr(c);
    }
    case ast::NodeKind::Make: {
      const auto& e = static_cast<const ast::Make&>(*expression);
      auto c = std::make_shared<ast::Make>();
      c->Type = e.Type;
      c->Length = e.Length;
      if (auto err = resolveInto(scope, {&c->Length})) return err;
      return ast::ExpressionPtr(c);
    }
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
    case ast::NodeKind::Call: {
      auto call = std::static_pointer_cast<ast::Call>(expression);
      if (auto err = call->ScopeVisit(scope)) return err;
      struct Exit {
        ast::Scope& scope;
        ast::Call& call;
        ~Exit() { call.ScopeExit(scope); }
      } exit{scope, *call};
      auto c = std::make_shared<ast::Call>();
      c->TypeArguments = call->TypeArguments;
      c->Function = call->Function;
      if (auto err = resolveInto(scope, {&c->Function})) return err;
      for (const auto& argument : call->Arguments) {
        auto r = resolveAllReferencesInExpression(scope, argument);
        if (r.err) return r.err;
        c->Arguments.push_back(r.value);
      }
      return ast::ExpressionPtr(c);
    }
    case ast::NodeKind::Mock:
      return base::ErrorPtr(errors::NewInternalError(errors::ErrUnsupportedASTNode, expression));
    default:
      return base::ErrorPtr(errors::NewInternalError(errors::ErrUnsupportedType, expression));
  }
}

}  // namespace quillmark::symbolicexecution
