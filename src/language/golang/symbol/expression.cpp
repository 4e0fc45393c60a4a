// Go expressions and calls as model expressions.
//
// Every handler gives a complete node or an error; the first error ends the
// translation of the enclosing function body. Unsupported forms fail with an
// internal error whose data is the dump of the offending Go expression.
#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <gmpxx.h>

#include "base/strconv.h"
#include "language/golang/ast/load.h"
#include "language/golang/ast/types.h"
#include "language/golang/symbol/internal.h"
#include "language/golang/symbol/transpiler.h"
#include "mathutil/mathutil.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang::symbol {

namespace errs = model::errors;
using Binary = mast::ExpressionBinaryOperatorKind;
using Unary = mast::ExpressionUnaryOperatorKind;

namespace {

// The node as T when it is one, else null.
template <class T, class U>
std::shared_ptr<T> nodeAs(const std::shared_ptr<U>& n) {
  return std::dynamic_pointer_cast<T>(n);
}

base::DataPtr dump(const goast::Node& node) { return base::MakeData(goast::ReadableAST(node)); }

// Go's binary operators to the model's; "&^" and ">>" are completed by the
// handler (complemented right operand, logical shift for unsigned operands).
const std::map<std::string, Binary, std::less<>>& expressionBinaryOperators() {
  static const std::map<std::string, Binary, std::less<>> table{
      {"&&", Binary::And},          {"||", Binary::Or},
      {"&", Binary::BitwiseAnd},    {"|", Binary::BitwiseOr},
      {"^", Binary::BitwiseXor},    {"&^", Binary::BitwiseAnd},
      {"==", Binary::Equal},        {"!=", Binary::NotEqual},
      {"<", Binary::Less},          {"<=", Binary::LessOrEqual},
      {">", Binary::Greater},       {">=", Binary::GreaterOrEqual},
      {"+", Binary::Add},           {"-", Binary::Subtract},
      {"*", Binary::Multiply},      {"/", Binary::Divide},
      {"%", Binary::Remainder},     {"<<", Binary::ShiftLeft},
      {">>", Binary::ShiftRight},
  };
  return table;
}

mast::ExpressionPtr literal(const mast::TypePrimitivePtr& type, std::string value) {
  return mast::NewLiteral(std::move(value), type);
}

mast::TypePtr reference(std::string name) {
  auto r = std::make_shared<mast::TypeReference>();
  r->Name = std::move(name);
  return r;
}

// The model name of a declaration of a Go package: the import path (the
// package name when the path is "."), "/" and the name.
std::string qualified(const std::string& importPath, const std::string& packageName, const std::string& name) {
  return mast::JoinPackageAndIdentifier(importPath == "." ? packageName : importPath, name);
}

// The value of a hexadecimal floating-point literal ("0x1.8p-3", digit
// separators allowed) in exact decimal notation, or nothing when the text is
// no such literal or its binary exponent is out of the range a model float
// can use. The mantissa is a whole number of hexadecimal digits scaled by a
// power of two, so the decimal expansion is finite.
std::optional<std::string> exactHexFloat(std::string_view text) {
  constexpr long kMaxExponent = 100000;
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
  std::string digits;
  long fraction = 0;
  bool point = false;
  size_t i = 2;
  for (; i < text.size() && text[i] != 'p' && text[i] != 'P'; ++i) {
    char c = text[i];
    if (c == '_') continue;
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    digits += c;
    if (point) ++fraction;
  }
  if (digits.empty() || i >= text.size()) return std::nullopt;
  std::string exponentText(text.substr(i + 1));
  std::erase(exponentText, '_');
  auto exponent = base::ParseInt(exponentText, 10, 64);
  if (!exponent.ok() || exponent.value > kMaxExponent || exponent.value < -kMaxExponent) return std::nullopt;
  mpz_class mantissa(digits, 16);
  long shift = static_cast<long>(exponent.value) - 4 * fraction;
  if (shift >= 0) {
    mantissa <<= static_cast<mp_bitcnt_t>(shift);
    return mantissa.get_str(10) + ".0";
  }
  // m / 2^k = m * 5^k / 10^k.
  auto k = static_cast<unsigned long>(-shift);
  mpz_class five;
  mpz_ui_pow_ui(five.get_mpz_t(), 5, k);
  mantissa *= five;
  std::string all = mantissa.get_str(10);
  if (all.size() <= k) all.insert(0, k - all.size() + 1, '0');
  std::string whole = all.substr(0, all.size() - k);
  std::string frac = all.substr(all.size() - k);
  while (frac.size() > 1 && frac.back() == '0') frac.pop_back();
  return whole + "." + frac;
}

// The code points a rune literal's content (without quotes) spells, as
// "[65 66]", for error data; decoding stops at the first bad escape.
std::string codePoints(std::string_view s) {
  std::string out = "[";
  while (!s.empty()) {
    auto c = base::UnquoteChar(s, '\'');
    if (c.err != nullptr) break;
    if (out.size() > 1) out += " ";
    out += std::to_string(static_cast<uint32_t>(c.value));
    s = c.tail;
  }
  return out + "]";
}

// A composite literal; elided is the type an outer literal gives an element
// written without its type ({…} inside []T{…}), null otherwise. An elided
// pointer type *T stands for &T{…}, as in Go.
base::Result<mast::ExpressionPtr> compositeLiteral(transpiler& t, const goast::CompositeLit& lit,
                                                   const mast::TypePtr& elided) {
  mast::TypePtr written = elided;
  if (lit.type_expr != nullptr || elided == nullptr) {
    auto type = t.handleType(lit.type_expr.get());
    if (!type.ok()) return type.err;
    written = type.value;
  } else if (auto pointer = nodeAs<mast::TypePointer>(elided)) {
    auto pointee = compositeLiteral(t, lit, pointer->Type);
    if (!pointee.ok()) return pointee.err;
    return mast::ExpressionPtr(NewUnary(Unary::Reference, pointee.value));
  }
  // The types that elided element literals take.
  mast::TypePtr elementType, keyType;
  if (auto array = nodeAs<mast::TypeArray>(written)) {
    elementType = array->Type;
  } else if (auto map = nodeAs<mast::TypeMap>(written)) {
    keyType = map->KeyType;
    elementType = map->ValueType;
  }
  auto element = [&](const goast::Expr* e, const mast::TypePtr& type) -> base::Result<mast::ExpressionPtr> {
    const auto* inner = goast::As<goast::CompositeLit>(e);
    if (inner != nullptr && inner->type_expr == nullptr && type != nullptr) return compositeLiteral(t, *inner, type);
    return t.handleExpression(e);
  };
  mast::Expressions values = mast::Expressions::Empty();
  for (const auto& elt : lit.elts) {
    const auto* kv = goast::As<goast::KeyValueExpr>(elt.get());
    if (kv == nullptr) {
      auto value = element(elt.get(), elementType);
      if (!value.ok()) return value.err;
      values.push_back(value.value);
      continue;
    }
    auto key = element(kv->key.get(), keyType);
    if (!key.ok()) return internalError(key.err, dump(*kv));
    auto value = element(kv->value_expr.get(), elementType);
    if (!value.ok()) return internalError(value.err, dump(*kv));
    auto node = std::make_shared<mast::ExpressionKeyValue>();
    node->Key = key.value;
    node->Value = value.value;
    values.push_back(node);
  }
  auto resolved = mast::ResolveReferencesAndAliases(*t.Scope, written);
  if (!resolved.ok()) return resolved.err;
  if (nodeAs<mast::TypeStruct>(resolved.value) != nullptr || nodeAs<mast::TypeArray>(resolved.value) != nullptr) {
    for (size_t i = 0; i < values.size(); ++i) {
      auto keyed = nodeAs<mast::ExpressionKeyValue>(values[i]);
      if (keyed == nullptr) continue;
      auto key = nodeAs<mast::Identifier>(keyed->Key);
      // Index keys of array and slice literals ([3]int{2: x}) name no
      // field, and the model's literals have no positions.
      if (key == nullptr) return internalError(errs::ErrNotAnIdentifier, dump(*lit.elts[i]));
      auto field = std::make_shared<mast::ExpressionFieldValue>();
      field->Field = key->Name;
      field->Value = keyed->Value;
      values[i] = field;
    }
  }
  if (auto array = nodeAs<mast::TypeArray>(written); array != nullptr && values.empty() && array->Size != 0) {
    return mast::ZeroValue(*t.Scope, written);
  }
  auto composite = std::make_shared<mast::LiteralComposite>();
  composite->Type = written;
  if (!values.empty()) composite->Values = std::move(values);
  return mast::ExpressionPtr(composite);
}

// The model struct a pointer operand points to, when its Go type is a pointer
// to a named type the scope holds as a struct; null otherwise.
mast::TypeStructPtr pointeeStruct(transpiler& t, const goast::Expr& operand) {
  const goast::Package* pkg = t.Package != nullptr ? t.Package->Pkg.get() : nullptr;
  const goast::Type* pointer = pkg != nullptr ? pkg->TypeOf(operand) : nullptr;
  if (pointer == nullptr || pointer->kind != goast::Type::Kind::Pointer) return nullptr;
  const goast::Type* named = pkg->TypeOf(pointer->elem);
  if (named == nullptr || named->kind != goast::Type::Kind::Named) return nullptr;
  std::string name = named->package.empty() ? named->name : qualified(named->package, named->package_name, named->name);
  return std::dynamic_pointer_cast<mast::TypeStruct>(t.Scope->Get(name));
}

}  // namespace

namespace {

// The bits of a basic integer type, 0 for any other type.
int integerWidth(const goast::Type* t) {
  if (t == nullptr || t->kind != goast::Type::Kind::Basic) return 0;
  static const std::map<std::string, int, std::less<>> widths{
      {"int8", 8},    {"uint8", 8},   {"byte", 8},   {"int16", 16}, {"uint16", 16}, {"int32", 32},   {"uint32", 32},
      {"rune", 32},   {"int64", 64},  {"uint64", 64}, {"int", 64},   {"uint", 64},   {"uintptr", 64},
  };
  auto it = widths.find(t->name);
  return it == widths.end() ? 0 : it->second;
}

// A cast the translation adds (not one the program wrote).
mast::ExpressionPtr castTo(mast::ExpressionPtr x, mast::TypePtr type) {
  auto c = std::make_shared<mast::ExpressionCast>();
  c->X = std::move(x);
  c->Type = std::move(type);
  c->Inferred = true;
  return c;
}

}  // namespace

mast::ExpressionPtr shiftExpression(const goast::PackageInfo* package, const goast::Expr& left,
                                    const goast::Expr& count, Binary kind, mast::ExpressionPtr x,
                                    mast::ExpressionPtr y) {
  // The casts added here are the translation's own (ExpressionCast::Inferred):
  // the engine finds a count's sign under them, and under no conversion the
  // program wrote.
  if (package == nullptr || package->Pkg == nullptr) return NewBinary(kind, std::move(x), std::move(y));
  const goast::Type* l = package->Pkg->Underlying(left.type);
  const int leftWidth = integerWidth(l);
  const int countWidth = integerWidth(package->Pkg->Underlying(count.type));
  auto leftType = ConvertGoTypeToSymbolicType(*package->Pkg, left.type);
  auto isUnsigned = integerSignedness(l);
  if (leftWidth == 0 || countWidth <= leftWidth || !leftType.ok() || !isUnsigned.has_value()) {
    return NewBinary(kind, std::move(x), std::move(y));
  }
  mast::TypePtr wide = *isUnsigned ? mast::TypeIntegerUnsigned64 : mast::TypeInteger64;
  return castTo(NewBinary(kind, castTo(std::move(x), wide), castTo(std::move(y), wide)), leftType.value);
}

// A numeric literal whose untyped constant the type checker has given a basic
// type (`x == 0` with a float64 x, `s[0] - '0'`, `var x int8 = 1 << s`): a
// literal of that type with the constant's value. Nothing when the type is
// not recorded, still untyped, or no number.
std::optional<mast::ExpressionPtr> transpiler::typedConstant(const goast::BasicLit& lit) {
  if (!lit.value.has_value() || Package == nullptr || Package->Pkg == nullptr) return std::nullopt;
  const goast::Constant& value = *lit.value;
  if (value.kind != goast::Constant::Kind::Int && value.kind != goast::Constant::Kind::Float) return std::nullopt;
  const goast::Type* type = Package->Pkg->TypeOf(lit);
  if (type == nullptr || type->kind != goast::Type::Kind::Basic) return std::nullopt;
  const auto& primitives = goast::GoPrimitiveTypeToSymbolicType();
  auto it = primitives.find(type->name);
  if (it == primitives.end()) return std::nullopt;
  // int and uint are named types of the model (references): their literals
  // stay untyped, and inference gives them those names, as their variables
  // have.
  auto primitive = nodeAs<mast::TypePrimitive>(it->second);
  if (primitive == nullptr || primitive->Size == 0) return std::nullopt;
  const bool integral = value.kind == goast::Constant::Kind::Int;
  switch (primitive->Kind) {
    case mast::TypePrimitiveKind::Int:
      if (!integral) return std::nullopt;
      return literal(primitive, value.text);
    case mast::TypePrimitiveKind::Char: {
      if (!integral) return std::nullopt;
      auto code = base::ParseInt(value.text, 10, 64);
      if (!code.ok() || code.value < 0 || code.value > 0x10FFFF) return std::nullopt;
      return literal(primitive, base::QuoteRune(static_cast<char32_t>(code.value)));
    }
    case mast::TypePrimitiveKind::Float: {
      auto text = mathutil::ParseFloat(integral ? value.text : value.float64);
      if (!text.ok()) return std::nullopt;
      return literal(primitive, text.value);
    }
    default:
      return std::nullopt;
  }
}

base::Result<mast::ExpressionPtr> transpiler::handleExpression(const goast::Expr* expr) {
  if (expr == nullptr) return unknown(expr);
  switch (expr->kind) {
    case goast::NodeKind::Ident: {
      const auto& ident = static_cast<const goast::Ident&>(*expr);
      if (ident.name == "nil") return mast::ExpressionPtr(mast::InSlot(mast::defaultNil));
      if (ident.name == "true") return mast::ExpressionPtr(mast::InSlot(mast::defaultConstantTrue));
      if (ident.name == "false") return mast::ExpressionPtr(mast::InSlot(mast::defaultConstantFalse));
      // A type name used as a value (the operand of a method expression).
      if (ident.mode == goast::Mode::TypeExpr) return unknown(expr);
      return mast::ExpressionPtr(NewIdentifier(ident.name));
    }
    case goast::NodeKind::BasicLit: {
      const auto& lit = static_cast<const goast::BasicLit&>(*expr);
      if (auto typed = typedConstant(lit)) return *typed;
      // Every integer form (0x, 0o, 0b, old octal, "_") by the value the type
      // checker computed.
      if (lit.token == "INT") {
        if (lit.value.has_value() && lit.value->kind == goast::Constant::Kind::Int) {
          return literal(mast::TypeInteger, lit.value->text);
        }
        return literal(mast::TypeInteger, lit.literal);
      }
      if (lit.token == "FLOAT") {
        std::string text = lit.literal;
        if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
          auto exact = exactHexFloat(text);
          if (!exact.has_value()) return internalError(errs::ErrUnsupportedType, base::MakeData(lit.literal));
          text = *exact;
        } else {
          // Go allows digit separators; the parser has checked their places.
          std::erase(text, '_');
        }
        auto value = mathutil::ParseFloat(text);
        if (!value.ok()) return internalError(value.err, base::MakeData(lit.literal));
        return literal(mast::TypeFloat, value.value);
      }
      if (lit.token == "CHAR") {
        // Unquoted as one character: '\xff' is the rune U+00FF, not a byte
        // of broken UTF-8.
        std::string_view text = lit.literal;
        if (text.size() < 3 || text.front() != '\'' || text.back() != '\'') {
          return base::NewError("cannot unquote character literal: " + base::ErrSyntax()->Message());
        }
        std::string_view inner = text.substr(1, text.size() - 2);
        auto c = base::UnquoteChar(inner, '\'');
        if (c.err != nullptr) return base::NewError("cannot unquote character literal: " + c.err->Message());
        if (!c.tail.empty()) return internalError(errs::ErrInvalidEncodingForData, base::MakeData(codePoints(inner)));
        return literal(mast::TypeCharacter, base::QuoteRune(c.value));
      }
      if (lit.token == "STRING") {
        auto value = base::Unquote(lit.literal);
        if (!value.ok()) return base::NewError("cannot unquote string literal: " + value.err->Message());
        // A Go string is bytes; the model's text holds one character per byte
        // (U+0000 to U+00FF), so "é" is the two characters of its UTF-8 bytes.
        std::string text;
        text.reserve(value.value.size() * 2);
        for (unsigned char byte : value.value) base::AppendRune(text, static_cast<char32_t>(byte));
        return literal(mast::TypeString64WithUTF8, text);
      }
      return internalError(errs::ErrUnsupportedTypeKind, dump(lit));
    }
    case goast::NodeKind::CompositeLit:
      return compositeLiteral(*this, static_cast<const goast::CompositeLit&>(*expr), nullptr);
    case goast::NodeKind::KeyValueExpr: {
      const auto& kv = static_cast<const goast::KeyValueExpr&>(*expr);
      auto key = handleExpression(kv.key.get());
      if (!key.ok()) return internalError(key.err, dump(kv));
      auto value = handleExpression(kv.value_expr.get());
      if (!value.ok()) return internalError(value.err, dump(kv));
      auto node = std::make_shared<mast::ExpressionKeyValue>();
      node->Key = key.value;
      node->Value = value.value;
      return mast::ExpressionPtr(node);
    }
    case goast::NodeKind::UnaryExpr: {
      const auto& u = static_cast<const goast::UnaryExpr&>(*expr);
      auto x = handleExpression(u.x.get());
      if (!x.ok()) return x.err;
      if (u.op == "+") return x.value;
      if (u.op == "-") {
        // A negative number literal is one literal; a negated rune or an
        // already negative literal (- -5) stays a negation.
        auto lit = nodeAs<mast::Literal>(x.value);
        const bool number = lit != nullptr && lit->Type != nullptr &&
                            (lit->Type->Kind == mast::TypePrimitiveKind::Int ||
                             lit->Type->Kind == mast::TypePrimitiveKind::Char ||
                             lit->Type->Kind == mast::TypePrimitiveKind::Float);
        if (number && !lit->Value.empty() && lit->Value[0] != '-' && lit->Value[0] != '\'') {
          // A new node: the operand may be a literal other trees share.
          return literal(lit->Type, "-" + lit->Value);
        }
        return mast::ExpressionPtr(NewUnary(Unary::Negate, x.value));
      }
      if (u.op == "&") return mast::ExpressionPtr(NewUnary(Unary::Reference, x.value));
      if (u.op == "^") return mast::ExpressionPtr(NewUnary(Unary::Complement, x.value));
      if (u.op == "!") return mast::ExpressionPtr(NewUnary(Unary::Not, x.value));
      return internalError(errs::ErrUnknownOperator, dump(u));
    }
    case goast::NodeKind::BinaryExpr: {
      const auto& b = static_cast<const goast::BinaryExpr&>(*expr);
      auto x = handleExpression(b.x.get());
      if (!x.ok()) return x.err;
      auto y = handleExpression(b.y.get());
      if (!y.ok()) return y.err;
      const auto& operators = expressionBinaryOperators();
      auto op = operators.find(b.op);
      if (op == operators.end()) return internalError(errs::ErrUnknownOperator, dump(b));
      Binary kind = op->second;
      if (b.op == ">>") {
        const goast::Type* left = Package != nullptr && Package->Pkg != nullptr && b.x != nullptr
                                      ? Package->Pkg->TypeOf(*b.x)
                                      : nullptr;
        auto isUnsigned = integerSignedness(left);
        if (!isUnsigned.has_value()) return internalError(errs::ErrUnsupportedType, dump(b));
        if (*isUnsigned) kind = Binary::ShiftRightUnsigned;
      }
      if (b.op == "&^") return mast::ExpressionPtr(NewBinary(kind, x.value, NewUnary(Unary::Complement, y.value)));
      if (b.op == "<<" || b.op == ">>") return shiftExpression(Package, *b.x, *b.y, kind, x.value, y.value);
      return mast::ExpressionPtr(NewBinary(kind, x.value, y.value));
    }
    case goast::NodeKind::CallExpr:
      return handleCallExpression(static_cast<const goast::CallExpr&>(*expr));
    case goast::NodeKind::IndexExpr: {
      const auto& index = static_cast<const goast::IndexExpr&>(*expr);
      auto x = handleExpression(index.x.get());
      if (!x.ok()) return x.err;
      auto i = handleExpression(index.index.get());
      if (!i.ok()) return i.err;
      auto node = std::make_shared<mast::ExpressionIndex>();
      node->Element = x.value;
      node->Index = i.value;
      return mast::ExpressionPtr(node);
    }
    case goast::NodeKind::SliceExpr: {
      const auto& slice = static_cast<const goast::SliceExpr&>(*expr);
      const goast::Type* t = Package != nullptr && Package->Pkg != nullptr && slice.x != nullptr
                                 ? Package->Pkg->TypeOf(*slice.x)
                                 : nullptr;
      const bool basic = t != nullptr && t->kind == goast::Type::Kind::Basic;
      // Only strings are sliced; the data is the expression (its operand's
      // type may have no name to show).
      if (!basic || (t->name != "string" && t->name != "untyped string")) {
        return internalError(errs::ErrUnsupportedType, dump(slice));
      }
      auto x = handleExpression(slice.x.get());
      if (!x.ok()) return x.err;
      auto node = std::make_shared<mast::ExpressionSlice>();
      node->Element = x.value;
      if (slice.low != nullptr) {
        auto low = handleExpression(slice.low.get());
        if (!low.ok()) return low.err;
        node->Begin = low.value;
      } else {
        node->Begin = literal(mast::TypeInteger64, "0");
      }
      if (slice.high != nullptr) {
        auto high = handleExpression(slice.high.get());
        if (!high.ok()) return high.err;
        node->End = high.value;
      } else {
        node->End = NewUnary(Unary::Length, x.value);
      }
      return mast::ExpressionPtr(node);
    }
    case goast::NodeKind::SelectorExpr: {
      const auto& selector = static_cast<const goast::SelectorExpr&>(*expr);
      if (selector.sel == nullptr) return unknown(expr);
      // T.M names a method as a function of its receiver: a type used as a value.
      if (selector.selection.has_value() && selector.selection->kind == goast::Selection::Kind::MethodExpr) {
        return unknown(expr);
      }
      auto x = handleExpression(selector.x.get());
      if (!x.ok()) return x.err;
      auto type = lookupTypeForSelectExpression(*selector.x);
      if (!type.ok()) return type.err;
      if (auto structType = std::dynamic_pointer_cast<mast::TypeStruct>(type.value)) {
        if (structType->IsInterface()) return internalError(errs::ErrUnsupportedType, structType);
        return desugarStructMemberAccess(structType, x.value, selector.sel->name);
      }
      // Go dereferences a pointer to a struct implicitly, promoted members
      // included: p.f of a field f promoted from E is p.E.f as for a value.
      auto pointee = pointeeStruct(*this, *selector.x);
      if (pointee != nullptr && !pointee->IsInterface() && !pointee->DeclaresNameDirectly(selector.sel->name)) {
        return desugarStructMemberAccess(pointee, x.value, selector.sel->name);
      }
      return select(x.value, selector.sel->name);
    }
    case goast::NodeKind::StarExpr: {
      const auto& star = static_cast<const goast::StarExpr&>(*expr);
      auto x = handleExpression(star.x.get());
      if (!x.ok()) return internalError(x.err, dump(star));
      return mast::ExpressionPtr(NewUnary(Unary::Dereference, x.value));
    }
    case goast::NodeKind::ParenExpr:
      return handleExpression(static_cast<const goast::ParenExpr&>(*expr).x.get());
    case goast::NodeKind::FuncLit: {
      auto f = handleFunctionLiteral(static_cast<const goast::FuncLit&>(*expr));
      if (!f.ok()) return f.err;
      return mast::ExpressionPtr(f.value);
    }
    default:
      return unknown(expr);
  }
}

base::Result<mast::ExpressionPtr> transpiler::handleCallExpression(const goast::CallExpr& call) {
  const goast::Package* pkg = Package != nullptr ? Package->Pkg.get() : nullptr;
  auto arguments = [&](size_t from) -> base::Result<mast::Expressions> {
    mast::Expressions out;
    for (size_t i = from; i < call.args.size(); ++i) {
      auto a = handleExpression(call.args[i].get());
      if (!a.ok()) return a.err;
      out.push_back(a.value);
    }
    return out;
  };

  mast::ExpressionPtr callee;
  if (const auto* ident = goast::As<goast::Ident>(call.fun.get())) {
    if (ident->name == "make") {
      if (call.args.size() != 2) return internalError(errs::ErrUnsupportedAllocation, dump(call));
      auto type = handleType(call.args[0].get());
      if (!type.ok()) return type.err;
      auto length = handleExpression(call.args[1].get());
      if (!length.ok()) return length.err;
      auto make = std::make_shared<mast::Make>();
      make->Type = type.value;
      make->Length = length.value;
      return mast::ExpressionPtr(make);
    }
    if (ident->name == "append") {
      if (call.args.size() < 2) return internalError(errs::ErrUnsupportedAppendArguments, dump(call));
      auto collection = handleExpression(call.args[0].get());
      if (!collection.ok()) return collection.err;
      auto elements = arguments(1);
      if (!elements.ok()) return elements.err;
      if (call.ellipsis != goast::NoPos) {
        // Append takes single elements: a spread is only taken apart when it
        // is a slice literal with elements; any other slice is rejected.
        auto spread = nodeAs<mast::LiteralComposite>(elements.value.Items().back());
        const bool positional = spread != nullptr && !spread->Values.empty() &&
                                std::none_of(spread->Values.begin(), spread->Values.end(), [](const auto& v) {
                                  return nodeAs<mast::ExpressionKeyValue>(v) != nullptr ||
                                         nodeAs<mast::ExpressionFieldValue>(v) != nullptr;
                                });
        if (!positional) return internalError(errs::ErrUnsupportedAppendArguments, dump(call));
        elements.value.Items().pop_back();
        for (const auto& v : spread->Values) elements.value.push_back(v);
      }
      auto append = std::make_shared<mast::Append>();
      append->Collection = collection.value;
      append->Elements = std::move(elements.value);
      return mast::ExpressionPtr(append);
    }
    if (ident->name == "len") {
      if (call.args.size() != 1) return internalError(errs::ErrExactlyOneArgumentAllowed, dump(call));
      auto x = handleExpression(call.args[0].get());
      if (!x.ok()) return x.err;
      return cast(NewUnary(Unary::Length, x.value), goast::TypeInt);
    }
    const goast::Object* object = pkg != nullptr ? pkg->ObjectOf(*ident) : nullptr;
    if (object == nullptr) return internalError(errs::ErrUnknownFunction, dump(*ident));
    if (!object->package.empty()) {
      // Functions and types are package members and named by their package;
      // a variable or parameter of function type keeps its own name.
      const bool member = object->kind == goast::Object::Kind::Func || object->kind == goast::Object::Kind::TypeName;
      std::string name = member ? qualified(object->package, object->package_name, ident->name) : ident->name;
      if (object->kind == goast::Object::Kind::TypeName) {
        if (call.args.size() != 1) return internalError(errs::ErrExactlyOneArgumentAllowed, dump(call));
        auto x = handleExpression(call.args[0].get());
        if (!x.ok()) return x.err;
        return cast(x.value, reference(std::move(name)));
      }
      callee = NewIdentifier(std::move(name));
    } else {
      // A predeclared name: only the basic types convert; the other
      // built-in functions and the type error are not supported.
      const goast::Type* type = object->kind == goast::Object::Kind::TypeName ? pkg->TypeOf(object->type) : nullptr;
      const auto& primitives = goast::GoPrimitiveTypeToSymbolicType();
      auto it = type != nullptr ? primitives.find(type->name) : primitives.end();
      if (it == primitives.end()) return internalError(errs::ErrTypeNotDefined, dump(*ident));
      if (call.args.size() != 1) return internalError(errs::ErrExactlyOneArgumentAllowed, dump(call));
      auto x = handleExpression(call.args[0].get());
      if (!x.ok()) return x.err;
      return cast(x.value, it->second);
    }
  } else if (const auto* selector = goast::As<goast::SelectorExpr>(call.fun.get())) {
    if (selector->selection.has_value()) {
      auto s = handleExpression(selector);
      if (!s.ok()) return s.err;
      callee = s.value;
    } else {
      const auto* left = goast::As<goast::Ident>(selector->x.get());
      if (left == nullptr || selector->sel == nullptr) {
        return internalError(errs::ErrNotAnIdentifier, dump(*selector));
      }
      const goast::Object* object = pkg != nullptr ? pkg->ObjectOf(*left) : nullptr;
      if (object == nullptr || object->kind != goast::Object::Kind::PkgName) {
        return internalError(errs::ErrNotAPackage, dump(*selector));
      }
      std::string name = mast::JoinPackageAndIdentifier(object->imported, selector->sel->name);
      const goast::Object* selected = pkg->ObjectOf(*selector->sel);
      if (selector->mode == goast::Mode::TypeExpr ||
          (selected != nullptr && selected->kind == goast::Object::Kind::TypeName)) {
        // A conversion to a type of another package, as one of the own package.
        if (call.args.size() != 1) return internalError(errs::ErrExactlyOneArgumentAllowed, dump(call));
        auto x = handleExpression(call.args[0].get());
        if (!x.ok()) return x.err;
        return cast(x.value, reference(std::move(name)));
      }
      callee = NewIdentifier(std::move(name));
    }
  } else if (const auto* lit = goast::As<goast::FuncLit>(call.fun.get())) {
    auto f = handleFunctionLiteral(*lit);
    if (!f.ok()) return f.err;
    callee = f.value;
  } else {
    return internalError(errs::ErrUnknownFunction, dump(call));
  }

  auto args = arguments(0);
  if (!args.ok()) return args.err;
  if (pkg != nullptr && call.fun != nullptr) {
    const goast::Type* signature = pkg->Underlying(call.fun->type);
    if (signature != nullptr && signature->kind == goast::Type::Kind::Signature && signature->variadic) {
      auto boxed = boxParametersForVariadic(*signature, call, std::move(args.value));
      if (!boxed.ok()) return boxed.err;
      args.value = std::move(boxed.value);
    }
  }
  auto node = std::make_shared<mast::Call>();
  node->Function = callee;
  node->Arguments = std::move(args.value);
  return mast::ExpressionPtr(node);
}

base::Result<mast::Expressions> transpiler::boxParametersForVariadic(const goast::Type& signature,
                                                                     const goast::CallExpr& call,
                                                                     mast::Expressions arguments) {
  const goast::Package* pkg = Package != nullptr ? Package->Pkg.get() : nullptr;
  const size_t parameters = signature.params.size();
  if (parameters == 0 || pkg == nullptr) {
    return internalError(errs::ErrMissingVariadicParameter,
                         base::MakeData(call.fun != nullptr ? goast::ReadableAST(*call.fun) : std::string("<nil>")));
  }
  // f(g()) with a multi-value g: the fixed arguments are not there one by one.
  for (const auto& arg : call.args) {
    const goast::Type* t = arg != nullptr ? pkg->TypeOf(*arg) : nullptr;
    if (t != nullptr && t->kind == goast::Type::Kind::Tuple) return internalError(errs::ErrMissingValue, dump(call));
  }
  if (arguments.size() < parameters - 1) return internalError(errs::ErrMissingValue, dump(call));

  mast::Expressions out = mast::Expressions::Empty();
  for (size_t i = 0; i + 1 < parameters; ++i) out.push_back(arguments[i]);
  const size_t variadic = arguments.size() - (parameters - 1);
  if (variadic == 0) {
    out.push_back(std::make_shared<mast::Nil>());
    return out;
  }
  if (variadic == 1 && call.ellipsis != goast::NoPos) {
    out.push_back(arguments.Items().back());
    return out;
  }
  // The element type is the declared one: for ...any the values keep their
  // own types inside a slice of the empty interface.
  const goast::Object* last = pkg->ObjectOf(signature.params.back());
  const goast::Type* slice = last != nullptr ? pkg->TypeOf(last->type) : nullptr;
  if (slice == nullptr || slice->kind != goast::Type::Kind::Slice) {
    return internalError(errs::ErrMissingVariadicParameter, dump(call));
  }
  mast::TypePtr element;
  const goast::Type* elementType = pkg->TypeOf(slice->elem);
  if (elementType != nullptr && elementType->kind == goast::Type::Kind::Interface && elementType->methods.empty() &&
      elementType->embeddeds.empty()) {
    // The model has no structural interfaces; an interface struct without
    // members stands for Go's empty interface.
    auto empty = std::make_shared<mast::TypeStruct>();
    empty->Name = "interface{}";
    empty->Modifier = mast::ModifierInterface;
    element = empty;
  } else {
    auto converted = ConvertGoTypeToSymbolicType(*pkg, slice->elem);
    if (!converted.ok()) return converted.err;
    element = converted.value;
  }
  auto array = std::make_shared<mast::TypeArray>();
  array->Type = element;
  array->IndexType = goast::IndexType();
  array->Size = 0;
  auto boxed = std::make_shared<mast::LiteralComposite>();
  boxed->Type = array;
  boxed->Values = mast::Expressions::Empty();
  for (size_t i = parameters - 1; i < arguments.size(); ++i) boxed->Values.push_back(arguments[i]);
  out.push_back(boxed);
  return out;
}

base::Result<mast::ExpressionPtr> transpiler::handleExistsIndexExpression(const goast::IndexExpr& expr) {
  auto map = handleExpression(expr.x.get());
  if (!map.ok()) return map.err;
  auto key = handleExpression(expr.index.get());
  if (!key.ok()) return key.err;
  return mast::ExpressionPtr(NewBinary(Binary::ExistsKey, map.value, key.value));
}

base::Result<mast::FunctionPtr> transpiler::handleFunctionLiteral(const goast::FuncLit& lit) {
  auto type = handleType(lit.type_expr.get());
  if (!type.ok()) return type.err;
  auto function = std::dynamic_pointer_cast<mast::Function>(type.value);
  if (function == nullptr) return internalError(errs::ErrUnknownType, dump(lit));
  function->Modifier = mast::Modifier(function->Modifier.bits & ~mast::ModifierFunctionType.bits);
  if (lit.body == nullptr) return internalError(errs::ErrUnknownType, dump(lit));
  auto body = handleStatementBlock(*lit.body);
  if (!body.ok()) return body.err;
  function->Body = body.value;
  return function;
}

base::Result<mast::TypePtr> transpiler::lookupTypeForSelectExpression(const goast::Expr& operand) {
  const goast::Package* pkg = Package != nullptr ? Package->Pkg.get() : nullptr;
  if (const auto* ident = goast::As<goast::Ident>(&operand); ident != nullptr && pkg != nullptr) {
    // A package name has no type.
    const goast::Object* object = pkg->ObjectOf(*ident);
    if (object != nullptr && object->kind == goast::Object::Kind::PkgName) return mast::TypePtr{};
  }
  const goast::Type* t = pkg != nullptr ? pkg->TypeOf(operand) : nullptr;
  if (t == nullptr) return internalError(errs::ErrUnsupportedType, dump(operand));
  if (t->kind != goast::Type::Kind::Named) return mast::TypePtr{};
  std::string name = t->package.empty() ? t->name : qualified(t->package, t->package_name, t->name);
  auto found = std::dynamic_pointer_cast<mast::Type>(Scope->Get(name));
  if (found == nullptr) return internalError(errs::ErrNotAType, base::MakeData(name));
  return found;
}

base::Result<mast::ExpressionPtr> transpiler::desugarStructMemberAccess(const mast::TypeStructPtr& structType,
                                                                        const mast::ExpressionPtr& operand,
                                                                        const std::string& name) {
  if (structType == nullptr) return internalError(errs::ErrUnsupportedSelectOperator, operand);
  if (structType->IsInterface()) return internalError(errs::ErrUnexpectedInterface, structType);
  struct pair {
    mast::TypeStructPtr ts;
    mast::ExpressionPtr sel;
  };
  std::deque<pair> queue{{structType, select(operand, name)}};
  // Embedding cycles (type A struct{ *B }; type B struct{ *A }) would feed
  // the queue forever; a type met before holds nothing new, as in Go.
  std::set<const mast::TypeStruct*> seen{structType.get()};
  while (!queue.empty()) {
    pair front = std::move(queue.front());
    queue.pop_front();
    if (front.ts->DeclaresNameDirectly(name)) return front.sel;
    auto embedded = EmbeddedFields.find(front.ts);
    if (embedded == EmbeddedFields.end()) continue;
    for (const auto& field : embedded->second) {
      mast::TypePtr type = field->Type;
      if (auto pointer = std::dynamic_pointer_cast<mast::TypePointer>(type)) type = pointer->Type;
      auto named = std::dynamic_pointer_cast<mast::TypeNamed>(type);
      if (named == nullptr) return internalError(errs::ErrUnsupportedType, field->Type);
      auto inner = std::dynamic_pointer_cast<mast::TypeStruct>(Scope->Get(named->TypeName()));
      if (inner == nullptr) return internalError(errs::ErrUnsupportedType, field->Type);
      if (!seen.insert(inner.get()).second) continue;
      auto sel = std::dynamic_pointer_cast<mast::ExpressionSelect>(front.sel);
      queue.push_back({inner, select(select(sel->Element, field->Name), name)});
    }
  }
  return internalError(errs::ErrUnsupportedSelectOperator, operand);
}

}  // namespace quillmark::language::golang::symbol
