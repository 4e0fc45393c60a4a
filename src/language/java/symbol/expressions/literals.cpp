// The literal expressions: characters, int and long integers, floating-point
// numbers and strings, each a new Literal of a shared primitive type with
// the canonical value text of the model.
#include <utility>

#include "base/strconv.h"
#include "language/java/ast/escapes.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/expressions/handlers.h"
#include "mathutil/mathutil.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

// The data of a failed conversion: the literal's text (and width).
ErrorPtr conversionError(const ErrorPtr& err, const std::string& data) {
  return errs::NewInternalError(err, base::MakeData(data));
}

bool isSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// A char is one UTF-16 unit, a lone surrogate included: the model writes
// such a unit as its \u escape, which no code point has.
base::Result<mast::ExpressionPtr> characterLiteral(const std::string& text) {
  auto units = jast::StringLiteralUnits(text);
  if (!units.ok()) return units.err;
  if (units.value.size() != 1) {
    std::string list;
    for (char16_t c : units.value) list += (list.empty() ? "" : " ") + base::FormatInt(static_cast<int64_t>(c), 10);
    return ErrorPtr(errs::NewInternalError(errs::ErrInvalidEncodingForData, base::MakeData("[" + list + "]")));
  }
  const char16_t unit = units.value[0];
  auto literal = std::make_shared<mast::Literal>();
  literal->Type = mast::TypeCharacterUnsigned16;
  if (isSurrogate(unit)) {
    auto quoted = mathutil::BigIntToQuotedCharacter(mpz_class(static_cast<unsigned long>(unit)), 16, true);
    if (!quoted.ok()) return quoted.err;
    literal->Value = quoted.value;
  } else {
    literal->Value = base::QuoteRune(unit);
  }
  return mast::ExpressionPtr(literal);
}

// The model's strings are UTF-8 text, which has no form for a surrogate
// without its other half: such a literal is refused rather than read as
// U+FFFD, which Java would not compare equal.
ErrorPtr unpairedSurrogate(const std::string& text) {
  return std::make_shared<errs::Problem>(
      nullptr, "string literals with an unpaired surrogate are not supported: \"" + text + "\"",
      errs::ProblemSeverityUnsupported);
}

base::Result<mast::ExpressionPtr> stringLiteral(const std::string& text) {
  auto units = jast::StringLiteralUnits(text);
  if (!units.ok()) return units.err;
  auto value = jast::UnitsAsUTF8(units.value);
  if (!value) return unpairedSurrogate(text);
  auto literal = std::make_shared<mast::Literal>();
  literal->Type = mast::TypeString32WithUCS2;
  literal->Value = std::move(*value);
  return mast::ExpressionPtr(literal);
}

base::Result<mast::ExpressionPtr> integerLiteral(const std::string& text, bool isLong) {
  std::string digits = text;
  if (isLong) {
    if (digits.empty() || (digits.back() != 'l' && digits.back() != 'L')) {
      return declarationError(errs::NewInternalError(errs::ErrLiteralLongWithoutMarker, base::MakeData(text)));
    }
    digits.pop_back();
  }
  auto value = handleLiteralInteger(digits, isLong ? 64 : 32);
  if (!value.ok()) return value.err;
  auto literal = std::make_shared<mast::Literal>();
  literal->Type = isLong ? mast::TypeInteger64 : mast::TypeInteger32;
  literal->Value = value.value;
  return mast::ExpressionPtr(literal);
}

base::Result<mast::ExpressionPtr> floatingLiteral(const std::string& text) {
  std::string digits = text;
  mast::TypePrimitivePtr type = mast::TypeFloat64;
  if (!digits.empty() && (digits.back() == 'f' || digits.back() == 'F')) {
    type = mast::TypeFloat32;
    digits.pop_back();
  } else if (!digits.empty() && (digits.back() == 'd' || digits.back() == 'D')) {
    digits.pop_back();
  }
  auto value = handleLiteralDouble(digits);
  if (!value.ok()) return value.err;
  auto literal = std::make_shared<mast::Literal>();
  literal->Type = type;
  literal->Value = value.value;
  return mast::ExpressionPtr(literal);
}

}  // namespace

base::Result<std::string> handleLiteralInteger(const std::string& data, int bitWidth) {
  auto value = mathutil::ParseInt(data, bitWidth);
  if (!value.ok()) return conversionError(value.err, data + " " + std::to_string(bitWidth));
  return value.value;
}

base::Result<std::string> handleLiteralDouble(const std::string& data) {
  std::string text;
  for (char c : data) {
    if (c == '_') continue;
    text += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (text.rfind("0x", 0) == 0) {
    // Only the hexadecimal form of one is supported.
    if (text == "0x1p0" || text == "0x1p0f" || text == "0x1p0d") return std::string("1.0");
    return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedType, base::MakeData(data)));
  }
  auto value = mathutil::ParseFloat(text);
  if (!value.ok()) return conversionError(value.err, data);
  return value.value;
}

expressionResult handleExpressionLiteral(transpiler& t, Context& ctx, const jast::ExpressionPtr& e) {
  base::Result<mast::ExpressionPtr> made = ErrorPtr(
      errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData(std::string(jast::KindName(e->kind)))));
  switch (e->kind) {
    case jast::Kind::CharLiteralExpr:
      made = characterLiteral(jast::As<jast::CharLiteralExpr>(e)->Value);
      break;
    case jast::Kind::IntegerLiteralExpr:
      made = integerLiteral(jast::As<jast::IntegerLiteralExpr>(e)->Value, false);
      break;
    case jast::Kind::LongLiteralExpr:
      made = integerLiteral(jast::As<jast::LongLiteralExpr>(e)->Value, true);
      break;
    case jast::Kind::DoubleLiteralExpr:
      made = floatingLiteral(jast::As<jast::DoubleLiteralExpr>(e)->Value);
      break;
    case jast::Kind::StringLiteralExpr:
      made = stringLiteral(jast::As<jast::StringLiteralExpr>(e)->Value);
      break;
    default:
      break;
  }
  if (!made.ok()) return {nullptr, nullptr, made.err};
  made.value->SetCompactFileRange(t.location(ctx, e->Range));
  return {made.value, coverageNode(*e), nullptr};
}

}  // namespace quillmark::language::java::symbol
