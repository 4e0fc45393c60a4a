// Tests only: a small stand-in for the expression handlers, linked into the
// statement tests in place of expression.cpp, so that the statement
// translation is pinned on its own. It covers what the statement fixtures
// use, with the node shapes of the real handlers: names (nil, true and false
// as the shared nodes), integer and plain string literals, unary and binary
// operators (">>" of an unsigned operand as ">>>", "&^" complementing its
// right operand), calls of package functions (qualified by the package path)
// and of len, index and selector expressions, parentheses, function
// literals and the comma-ok test of a map index. Anything else fails with
// ErrUnknownNodeType, as an absent expression does.
#include <map>

#include "language/golang/ast/load.h"
#include "language/golang/ast/types.h"
#include "language/golang/symbol/internal.h"
#include "language/golang/symbol/transpiler.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang::symbol {

namespace errs = model::errors;

namespace {

ErrorPtr unknown(const goast::Node* node) {
  return internalError(errs::ErrUnknownNodeType,
                       base::MakeData(node != nullptr ? goast::ReadableAST(*node) : std::string("<nil>")));
}

// Returns the general expression pointer, not the concrete node type, so that handlers can return
// the call directly as their result.
mast::ExpressionPtr binary(mast::ExpressionBinaryOperatorKind op, mast::ExpressionPtr x, mast::ExpressionPtr y) {
  auto b = std::make_shared<mast::ExpressionBinary>();
  b->Operator = op;
  b->X = std::move(x);
  b->Y = std::move(y);
  return b;
}

mast::ExpressionPtr unary(mast::ExpressionUnaryOperatorKind op, mast::ExpressionPtr x) {
  auto u = std::make_shared<mast::ExpressionUnary>();
  u->Operator = op;
  u->X = std::move(x);
  return u;
}

// Decides by the name of the basic type: a leading "u" takes in uint, uint8 or uintptr, and byte
// is listed apart because it starts with another letter. Without a package, without a recorded
// type or for a type that is not basic the answer is false, and ">>" then stays the signed shift.
bool isUnsigned(const goast::PackageInfo* package, const goast::Expr& e) {
  if (package == nullptr) return false;
  const goast::Type* t = package->Pkg->TypeOf(e);
  return t != nullptr && t->kind == goast::Type::Kind::Basic && !t->name.empty() &&
         (t->name[0] == 'u' || t->name == "byte");
}

}  // namespace

// Dispatches on the node kind and translates operands by recursion. The first operand that fails
// ends the work and its error is passed up unchanged, so the dump shows the innermost unsupported
// node and not the whole expression around it.
base::Result<mast::ExpressionPtr> transpiler::handleExpression(const goast::Expr* expr) {
  using B = mast::ExpressionBinaryOperatorKind;
  using U = mast::ExpressionUnaryOperatorKind;
  if (expr == nullptr) return unknown(expr);
  switch (expr->kind) {
    case goast::NodeKind::Ident: {
      const auto& id = static_cast<const goast::Ident&>(*expr);
      // These three are recognised by spelling alone, without looking at scopes, so a fixture must
      // not declare variables named nil, true or false.
      if (id.name == "nil") return mast::ExpressionPtr(mast::InSlot(mast::defaultNil));
      if (id.name == "true") return mast::ExpressionPtr(mast::InSlot(mast::defaultConstantTrue));
      if (id.name == "false") return mast::ExpressionPtr(mast::InSlot(mast::defaultConstantFalse));
      auto i = std::make_shared<mast::Identifier>();
      i->Name = id.name;
      return mast::ExpressionPtr(i);
    }
    case goast::NodeKind::BasicLit: {
      const auto& lit = static_cast<const goast::BasicLit&>(*expr);
      auto l = std::make_shared<mast::Literal>();
      if (lit.token == "INT") {
        l->Type = mast::TypeInteger;
        // The text of the number is kept as it stands; nothing is parsed or range-checked here.
        l->Value = lit.literal;
      } else if (lit.token == "STRING" && lit.literal.size() >= 2) {
        l->Type = mast::TypeString64WithUTF8;
        // Cuts the quotation marks: a literal of four characters, "ab" with its quotes, becomes
        // the two characters ab. Escapes are not decoded. The size check above keeps the
        // subtraction from wrapping around.
        l->Value = lit.literal.substr(1, lit.literal.size() - 2);
      } else {
        return unknown(expr);
      }
      return mast::ExpressionPtr(l);
    }
    // Parentheses leave no node of their own; the shape of the tree already holds the grouping.
    case goast::NodeKind::ParenExpr: return handleExpression(static_cast<const goast::ParenExpr&>(*expr).x.get());
    case goast::NodeKind::UnaryExpr: {
      const auto& u = static_cast<const goast::UnaryExpr&>(*expr);
      auto x = handleExpression(u.x.get());
      if (!x.ok()) return x.err;
      if (u.op == "-") return unary(U::Negate, x.value);
      if (u.op == "!") return unary(U::Not, x.value);
      // The same sign means exclusive or between two operands, which the table of the binary case
      // covers.
      if (u.op == "^") return unary(U::Complement, x.value);
      // Address-of and channel receive are unary expressions in Go too, and end here.
      return unknown(expr);
    }
    case goast::NodeKind::BinaryExpr: {
      static const std::map<std::string, B> kOperators = {
          {"&&", B::And},        {"||", B::Or},         {"&", B::BitwiseAnd},   {"|", B::BitwiseOr},
          {"^", B::BitwiseXor},  {"==", B::Equal},      {"!=", B::NotEqual},    {"<", B::Less},
          {"<=", B::LessOrEqual}, {">", B::Greater},    {">=", B::GreaterOrEqual}, {"+", B::Add},
          {"-", B::Subtract},    {"*", B::Multiply},    {"/", B::Divide},       {"%", B::Remainder},
          {"<<", B::ShiftLeft},  {">>", B::ShiftRight},
      };
      const auto& b = static_cast<const goast::BinaryExpr&>(*expr);
      auto x = handleExpression(b.x.get());
      if (!x.ok()) return x.err;
      auto y = handleExpression(b.y.get());
      if (!y.ok()) return y.err;
      // The operator is looked up after both operands are translated, so an error inside an
      // operand is reported before an unknown operator.
      auto op = kOperators.find(b.op);
      if (op == kOperators.end()) return unknown(expr);
      B kind = op->second;
      // Go has one sign for both right shifts and lets the left operand's type decide; the type of
      // the shift count plays no part. With x of type uint8, "x >> n" becomes ShiftRightUnsigned;
      // with int it stays ShiftRight.
      if (kind == B::ShiftRight && isUnsigned(Package, *b.x)) kind = B::ShiftRightUnsigned;
      return binary(kind, x.value, y.value);
    }
    case goast::NodeKind::CallExpr: return handleCallExpression(static_cast<const goast::CallExpr&>(*expr));
    // Slices, arrays and maps get the same node. The comma-ok form of a map index needs a second
    // expression, which handleExistsIndexExpression supplies.
    case goast::NodeKind::IndexExpr: {
      const auto& i = static_cast<const goast::IndexExpr&>(*expr);
      auto x = handleExpression(i.x.get());
      if (!x.ok()) return x.err;
      auto at = handleExpression(i.index.get());
      if (!at.ok()) return at.err;
      auto e = std::make_shared<mast::ExpressionIndex>();
      e->Element = x.value;
      e->Index = at.value;
      return mast::ExpressionPtr(e);
    }
    case goast::NodeKind::SelectorExpr: {
      const auto& s = static_cast<const goast::SelectorExpr&>(*expr);
      auto x = handleExpression(s.x.get());
      if (!x.ok()) return x.err;
      auto e = std::make_shared<mast::ExpressionSelect>();
      e->Element = x.value;
      // Just the written name is stored: s.f becomes a selection of "f" on the identifier s, with
      // no lookup of the field or its type.
      e->Selector = s.sel->name;
      return mast::ExpressionPtr(e);
    }
    case goast::NodeKind::FuncLit: {
      auto f = handleFunctionLiteral(static_cast<const goast::FuncLit&>(*expr));
      if (!f.ok()) return f.err;
      return mast::ExpressionPtr(f.value);
    }
    default: return unknown(expr);
  }
}

base::Result<mast::ExpressionPtr> transpiler::handleCallExpression(const goast::CallExpr& call) {
  const auto* callee = goast::As<goast::Ident>(call.fun.get());
  // Calls through a selector, a function literal or another call's result fail here, before their
  // arguments are looked at, with the dump of the whole call.
  if (callee == nullptr) return unknown(&call);
  mast::Expressions arguments;
  for (const auto& a : call.args) {
    auto translated = handleExpression(a.get());
    if (!translated.ok()) return translated.err;
    arguments.push_back(translated.value);
  }
  // Go's len returns int, so the length node is wrapped in a cast to that type. The match is by
  // name and argument count, so a fixture's own one-argument function called len would be taken
  // for the builtin.
  if (callee->name == "len" && arguments.size() == 1) {
    auto c = std::make_shared<mast::ExpressionCast>();
    c->X = unary(mast::ExpressionUnaryOperatorKind::Length, arguments[0]);
    c->Type = goast::TypeInt;
    return mast::ExpressionPtr(c);
  }
  auto name = std::make_shared<mast::Identifier>();
  // In package example/p a call of two gets the name "example/p/two", the form symbols are listed
  // under. Nothing checks what the callee refers to, so a fixture that calls a local function
  // variable would get a package name as well.
  name->Name = packagePath() + "/" + callee->name;
  auto c = std::make_shared<mast::Call>();
  c->Function = name;
  c->Arguments = std::move(arguments);
  return mast::ExpressionPtr(c);
}

// Takes the same operands as the index expression but yields whether the key is present, the ok of
// "v, ok := m[k]". The operands are translated afresh here, not taken over from an earlier
// translation of the same index.
base::Result<mast::ExpressionPtr> transpiler::handleExistsIndexExpression(const goast::IndexExpr& expr) {
  auto x = handleExpression(expr.x.get());
  if (!x.ok()) return x.err;
  auto key = handleExpression(expr.index.get());
  if (!key.ok()) return key.err;
  return binary(mast::ExpressionBinaryOperatorKind::ExistsKey, x.value, key.value);
}

// Sends the body back into the statement translation under test, so statements inside a literal
// follow the same rules as those of a declared function. Parameters and results are not filled in;
// the body is the one field set.
base::Result<mast::FunctionPtr> transpiler::handleFunctionLiteral(const goast::FuncLit& lit) {
  if (lit.body == nullptr) return unknown(&lit);
  auto body = handleStatementBlock(*lit.body);
  if (!body.ok()) return body.err;
  auto f = std::make_shared<mast::Function>();
  f->Body = body.value;
  return f;
}

base::Result<mast::TypePtr> transpiler::lookupTypeForSelectExpression(const goast::Expr& operand) {
  return unknown(&operand);
}

base::Result<mast::ExpressionPtr> transpiler::desugarStructMemberAccess(const mast::TypeStructPtr& structType,
                                                                        const mast::ExpressionPtr& /*operand*/,
                                                                        const std::string& /*name*/) {
  // There is no Go node to dump at this point, so the struct type serves as the error's data.
  return internalError(errs::ErrUnknownNodeType, structType);
}

base::Result<mast::Expressions> transpiler::boxParametersForVariadic(const goast::Type& /*signature*/,
                                                                     const goast::CallExpr& call,
                                                                     mast::Expressions /*arguments*/) {
  return unknown(&call);
}

}  // namespace quillmark::language::golang::symbol
