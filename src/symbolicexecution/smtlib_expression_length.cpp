// The expression encoder's comparisons of text lengths in integer
// arithmetic (see smtLibv2TextLengthsAsBitVectors), and the bit-vectors of
// integer terms of texts (smtLibv2IntegerAsBitVector) and the integers of
// bit-vectors that are written as text (smtLibv2BitVectorAsNatural).
#include <algorithm>
#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ast/engine_kinds.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/smtlib_expression.h"
#include "symbolicexecution/smtlib_expression_parts.h"

namespace quillmark::symbolicexecution {

namespace errors = model::errors;
using Op = ast::ExpressionBinaryOperatorKind;
using UOp = ast::ExpressionUnaryOperatorKind;
using PK = ast::TypePrimitiveKind;

using namespace encoder;

namespace {

// ---- Text lengths in integer arithmetic ----
//
// The solver decides "(< (str.len s) 5)" far faster than the same comparison
// of "((_ int2bv 64) (str.len s))" with a bit-vector, which takes it through
// bit-blasting. The two agree whenever no value of the expression leaves the
// range of its type: the bit-vector form then never wraps. Expressions made
// of text lengths, integer literals, sums and differences are therefore
// compared in integer arithmetic when their bounds stay inside that range;
// anything else (a variable, a product, a value that could wrap) keeps the
// bit-vector form.

using Wide = __int128;

// A bound on the length of every text of a query: the inputs are shorter
// than 256 bytes and a query applies finitely many operations to them.
constexpr Wide kTextLengthBound = Wide{1} << 32;

// The bounds of an integer expression of text lengths; hasLength says
// whether one text length takes part.
struct LengthBounds {
  Wide low = 0;
  Wide high = 0;
  bool hasLength = false;
};

std::optional<Wide> decimalValue(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 20) return std::nullopt;
  Wide v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

std::string decimalText(Wide v) {
  if (v == 0) return "0";
  const bool negative = v < 0;
  std::string digits;
  for (Wide m = negative ? -v : v; m > 0; m /= 10) digits.insert(digits.begin(), static_cast<char>('0' + m % 10));
  return negative ? "-" + digits : digits;
}

// Whether typ is an integer type of at most 64 bits; its value range.
std::optional<std::pair<Wide, Wide>> integerRange(const ast::TypePtr& typ) {
  auto p = std::dynamic_pointer_cast<ast::TypePrimitive>(typ);
  if (p == nullptr || p->Kind != PK::Int || p->Size <= 0 || p->Size > 64) return std::nullopt;
  if (p->Unsigned) return std::pair<Wide, Wide>{0, (Wide{1} << p->Size) - 1};
  return std::pair<Wide, Wide>{-(Wide{1} << (p->Size - 1)), (Wide{1} << (p->Size - 1)) - 1};
}

bool sameIntegerType(const ast::TypePtr& a, const ast::TypePtr& b) {
  auto x = std::dynamic_pointer_cast<ast::TypePrimitive>(a);
  auto y = std::dynamic_pointer_cast<ast::TypePrimitive>(b);
  return x != nullptr && y != nullptr && x->Kind == y->Kind && x->Size == y->Size && x->Unsigned == y->Unsigned;
}

// Whether typ is an integer type of 32 bits or more, which holds every
// position of a text as it holds its length.
bool holdsPositions(Path& path, const ast::ExpressionPtr& e) {
  auto typ = ast::ResolveExpressionType(path.scope, e);
  auto p = typ.err ? nullptr : std::dynamic_pointer_cast<ast::TypePrimitive>(typ.value);
  return p != nullptr && p->Kind == PK::Int && p->Size >= 32 && p->Size <= 64;
}

// The search under e, itself or under one cast, when e and the search's
// own type hold every position: its value is then -1 or an index of its
// text.
std::shared_ptr<ast::ExpressionIndexOf> searchPosition(Path& path, const ast::ExpressionPtr& e) {
  auto search = std::dynamic_pointer_cast<ast::ExpressionIndexOf>(e);
  if (auto cast = std::dynamic_pointer_cast<ast::ExpressionCast>(e)) {
    search = std::dynamic_pointer_cast<ast::ExpressionIndexOf>(cast->X);
  }
  if (search == nullptr || !holdsPositions(path, e) || !holdsPositions(path, search)) return nullptr;
  return search;
}

// The bounds of e when it is an expression of text lengths of type typ whose
// values all lie in typ's range; nothing else. Looks only at the model, so
// that nothing is encoded twice.
std::optional<LengthBounds> lengthBounds(Path& path, const ast::ExpressionPtr& e, const ast::TypePtr& typ) {
  auto range = integerRange(typ);
  if (e == nullptr || !range) return std::nullopt;
  auto own = ast::ResolveExpressionType(path.scope, e);
  if (own.err || !sameIntegerType(own.value, typ)) return std::nullopt;
  std::optional<LengthBounds> out;
  switch (e->KindId()) {
    case ast::NodeKind::Literal: {
      auto v = decimalValue(dynamic_cast<const ast::Literal&>(*e).Value);
      if (v) out = LengthBounds{*v, *v, false};
      break;
    }
    case ast::NodeKind::ExpressionUnary: {
      const auto& u = dynamic_cast<const ast::ExpressionUnary&>(*e);
      if (u.Operator != UOp::Length) break;
      auto text = ast::ResolveExpressionType(path.scope, u.X);
      auto p = text.err ? nullptr : std::dynamic_pointer_cast<ast::TypePrimitive>(text.value);
      // A text is never longer than its length type can count (a Java
      // string's length is an int).
      if (p != nullptr && p->Kind == PK::String) out = LengthBounds{0, std::min(kTextLengthBound, range->second), true};
      break;
    }
    case ast::NodeKind::ExpressionIndexOf:
    case ast::NodeKind::ExpressionCast:
      // A position a search finds counts as a length: the same comparison
      // through the bit-vector of its int2bv made a query of a text known
      // to hold no lower-case letters take z3 4.8.12 over 15 s (0.4 s so).
      if (searchPosition(path, e) != nullptr) out = LengthBounds{-1, std::min(kTextLengthBound, range->second), true};
      break;
    case ast::NodeKind::ExpressionBinary: {
      const auto& b = dynamic_cast<const ast::ExpressionBinary&>(*e);
      if (b.Operator != Op::Add && b.Operator != Op::Subtract) break;
      auto x = lengthBounds(path, b.X, typ);
      if (!x) break;
      auto y = lengthBounds(path, b.Y, typ);
      if (!y) break;
      if (b.Operator == Op::Add) {
        out = LengthBounds{x->low + y->low, x->high + y->high, x->hasLength || y->hasLength};
      } else {
        out = LengthBounds{x->low - y->high, x->high - y->low, x->hasLength || y->hasLength};
      }
      break;
    }
    default:
      break;
  }
  if (out && (out->low < range->first || out->high > range->second)) return std::nullopt;
  return out;
}

// The integer term of an expression lengthBounds accepted.
EncodedTerm encodeLengthArithmetic(Path& path, const ast::ExpressionPtr& e) {
  switch (e->KindId()) {
    case ast::NodeKind::Literal:
      return ok(smt::Integer(decimalText(*decimalValue(dynamic_cast<const ast::Literal&>(*e).Value))));
    case ast::NodeKind::ExpressionUnary: {
      auto x = smtLibv2Expression(path, dynamic_cast<const ast::ExpressionUnary&>(*e).X);
      if (x.err) return x;
      return ok(smt::StringLength(x.term), x.additional);
    }
    case ast::NodeKind::ExpressionIndexOf:
    case ast::NodeKind::ExpressionCast: {
      auto search = searchPosition(path, e);
      if (search == nullptr) return fail(errors::ErrUnknownNodeType, e);
      return smtLibv2ExpressionIndexOfInteger(path, search);
    }
    case ast::NodeKind::ExpressionBinary: {
      const auto& b = dynamic_cast<const ast::ExpressionBinary&>(*e);
      auto x = encodeLengthArithmetic(path, b.X);
      if (x.err) return x;
      auto y = encodeLengthArithmetic(path, b.Y);
      if (y.err) return y;
      auto term = b.Operator == Op::Add ? smt::Plus(x.term, y.term) : smt::Minus(x.term, y.term);
      return ok(term, x.additional + y.additional);
    }
    default:
      return fail(errors::ErrUnknownNodeType, e);
  }
}

// The integer a bit-vector of an integer type stands for: its unsigned
// value, less 2^size when the type is signed and the top bit is set.
smt::TermPtr integerValue(const smt::TermPtr& v, const ast::TypePrimitive& typ) {
  auto unsignedValue = smt::ConvertBitVectorToNat(v);
  if (typ.Unsigned) return unsignedValue;
  auto zero = smt::BitVectorLiteralBinary(std::string(static_cast<size_t>(typ.Size), '0'));
  return smt::If(smt::BitVectorSignedLess(v, zero),
                 smt::Minus(unsignedValue, smt::Integer(decimalText(Wide{1} << typ.Size))), unsignedValue);
}

}  // namespace

namespace encoder {

// A comparison of two integer expressions of text lengths (at least one
// length) in integer arithmetic; no term when the bit-vector form is needed.
EncodedTerm encodeLengthComparison(Path& path, const ast::ExpressionBinary& b) {
  switch (b.Operator) {
    case Op::Less:
    case Op::LessOrEqual:
    case Op::Greater:
    case Op::GreaterOrEqual:
    case Op::Equal:
    case Op::NotEqual:
      break;
    default:
      return ok(nullptr);
  }
  auto typ = ast::ResolveExpressionType(path.scope, b.X);
  if (typ.err || !integerRange(typ.value)) return ok(nullptr);
  auto x = lengthBounds(path, b.X, typ.value);
  auto y = lengthBounds(path, b.Y, typ.value);
  const bool xLength = x && x->hasLength, yLength = y && y->hasLength;
  if (!xLength && !yLength) return ok(nullptr);
  // The other side may be any expression of the type (an index, a sum that
  // wraps): its bit-vector value is compared as the integer it stands for.
  auto encodeSide = [&](const ast::ExpressionPtr& e, bool inLengths) -> EncodedTerm {
    if (inLengths) return encodeLengthArithmetic(path, e);
    auto v = smtLibv2Expression(path, e);
    if (v.err) return v;
    auto other = ast::ResolveExpressionType(path.scope, e);
    if (other.err || !sameIntegerType(other.value, typ.value)) return fail(errors::ErrUnknownType, e, other.value);
    return ok(integerValue(v.term, *std::static_pointer_cast<ast::TypePrimitive>(typ.value)), v.additional);
  };
  auto X = encodeSide(b.X, x.has_value());
  if (X.err) return X;
  auto Y = encodeSide(b.Y, y.has_value());
  if (Y.err) return Y;
  std::string additional = X.additional + Y.additional;
  switch (b.Operator) {
    case Op::Less:
      return ok(smt::Less(X.term, Y.term), additional);
    case Op::LessOrEqual:
      return ok(smt::LessOrEqual(X.term, Y.term), additional);
    case Op::Greater:
      return ok(smt::Greater(X.term, Y.term), additional);
    case Op::GreaterOrEqual:
      return ok(smt::GreaterOrEqual(X.term, Y.term), additional);
    case Op::Equal:
      return ok(smt::Equals(X.term, Y.term), additional);
    default:
      return ok(smt::Not(smt::Equals(X.term, Y.term)), additional);
  }
}

}  // namespace encoder

namespace {

constexpr const char* kIntegerBitVectors = "integerBitVectors";

// The constants of integer terms of one query, in the order they were made:
// the term's text, the constant's name and width (0: an integer constant of
// a bit-vector term, see smtLibv2BitVectorAsNatural; kTextConstantWidth: a
// text's case conversion, see smtLibv2TextCaseConstant).
constexpr int64_t kTextConstantWidth = -1;
struct IntegerBitVector {
  std::string name;
  int64_t width = 0;
};
using IntegerBitVectors = std::vector<std::pair<std::string, IntegerBitVector>>;

IntegerBitVectors& integerBitVectors(Path& path) {
  auto it = path.stash.find(kIntegerBitVectors);
  if (it == path.stash.end()) it = path.stash.emplace(kIntegerBitVectors, std::make_shared<IntegerBitVectors>()).first;
  return **std::any_cast<std::shared_ptr<IntegerBitVectors>>(&it->second);
}

}  // namespace

namespace {

// The constant of smtLibv2IntegerAsBitVector and its signed twin, and the
// command that ties it to the integer.
EncodedTerm integerAsBitVector(Path& path, int64_t width, const smt::TermPtr& integer, bool isSigned) {
  if (width <= 0 || width > 64 || path.stash.contains(smtLibv2TextLengthsAsBitVectors)) {
    return ok(smt::ConvertIntToBitVector(width, integer));
  }
  auto& made = integerBitVectors(path);
  const std::string text = integer->StringOneLine();
  std::string name;
  for (const auto& [term, constant] : made) {
    if (term == text && constant.width == width) name = constant.name;
  }
  if (name.empty()) {
    name = "@ib_" + std::to_string(made.size());
    made.push_back({text, {name, width}});
  }
  // The integer itself when it fits, the rest of its division by 2^width
  // otherwise (where int2bv wraps).
  auto k = smt::Symbol(name);
  auto value = smt::ConvertBitVectorToNat(k);
  auto modulus = smt::Integer(decimalText(Wide{1} << width));
  auto rest = smt::Minus(integer, smt::List(smt::Atom("*"), modulus, smt::List(smt::Atom("div"), integer, modulus)));
  if (isSigned) {
    // Read as signed, the constant is its unsigned value less 2^width when
    // its top bit is set; within the signed range that is the integer.
    auto half = smt::Integer(decimalText(Wide{1} << (width - 1)));
    auto zero = smt::BitVectorLiteralBinary(std::string(static_cast<size_t>(width), '0'));
    auto signedValue = smt::If(smt::BitVectorSignedLess(k, zero), smt::Minus(value, modulus), value);
    auto fits = smt::And({smt::LessOrEqual(smt::Minus(smt::Integer("0"), half), integer), smt::Less(integer, half)});
    return ok(k, smt::Assert(smt::Or(
                     {smt::Equals(integer, signedValue), smt::And({smt::Not(fits), smt::Equals(value, rest)})})));
  }
  auto fits = smt::And({smt::LessOrEqual(smt::Integer("0"), integer), smt::Less(integer, modulus)});
  return ok(k,
            smt::Assert(smt::Or({smt::Equals(integer, value), smt::And({smt::Not(fits), smt::Equals(value, rest)})})));
}

}  // namespace

EncodedTerm smtLibv2IntegerAsBitVector(Path& path, int64_t width, const smt::TermPtr& integer) {
  return integerAsBitVector(path, width, integer, false);
}

EncodedTerm smtLibv2SignedIntegerAsBitVector(Path& path, int64_t width, const smt::TermPtr& integer) {
  return integerAsBitVector(path, width, integer, true);
}

EncodedTerm smtLibv2BitVectorAsNatural(Path& path, const smt::TermPtr& bits) {
  auto& made = integerBitVectors(path);
  const std::string text = bits->StringOneLine();
  std::string name;
  for (const auto& [term, constant] : made) {
    if (term == text && constant.width == 0) name = constant.name;
  }
  if (name.empty()) {
    name = "@in_" + std::to_string(made.size());
    made.push_back({text, {name, 0}});
  }
  auto k = smt::Symbol(name);
  return ok(k, smt::Assert(smt::Equals(k, smt::ConvertBitVectorToNat(bits))));
}

EncodedTerm smtLibv2TextCaseConstant(Path& path, bool upper, const smt::TermPtr& text) {
  path.hasTextCaseConstraint = true;
  auto& made = integerBitVectors(path);
  const std::string key = std::string(upper ? "upper " : "lower ") + text->StringOneLine();
  std::string name;
  for (const auto& [term, constant] : made) {
    if (term == key && constant.width == kTextConstantWidth) name = constant.name;
  }
  if (name.empty()) {
    name = "@tc_" + std::to_string(made.size());
    made.push_back({key, {name, kTextConstantWidth}});
  }
  auto k = smt::Symbol(name);
  return ok(k, smt::Assert(smt::Equals(smt::StringLength(k), smt::StringLength(text))) +
                   smt::Assert(smt::List(smtLibv2FunctionTextCaseOf(upper), text, k, smt::Integer("0"))));
}

std::string smtLibv2DeclareIntegerBitVectors(Path& path) {
  auto it = path.stash.find(kIntegerBitVectors);
  if (it == path.stash.end()) return "";
  static const smt::TermPtr integerSort = smt::Atom("Int");
  std::string out;
  for (const auto& [term, constant] : integerBitVectors(path)) {
    smt::TermPtr sort = constant.width == 0 ? integerSort : smt::TypeBitVector(constant.width);
    if (constant.width == kTextConstantWidth) sort = smt::TypeString;
    out += smt::DeclareConstant(smt::Symbol(constant.name), sort);
  }
  return out;
}

}  // namespace quillmark::symbolicexecution
