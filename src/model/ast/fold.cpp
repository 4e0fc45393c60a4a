// Constant folding: the driver over an expression tree, the shared integer
// steps, and the folding of binary and unary operator expressions.
#include "model/ast/fold.h"

#include <functional>
#include <utility>

#include "base/strconv.h"
#include "mathutil/mathutil.h"
#include "model/ast/fold_internal.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

// A literal may have no type; it then counts as None and matches none of the kind checks during
// folding.
TypePrimitiveKind KindOf(const Literal& l) { return l.Type != nullptr ? l.Type->Kind : TypePrimitiveKind::None; }

using Binary = ExpressionBinaryOperatorKind;
using Unary = ExpressionUnaryOperatorKind;


using BinaryOperator = std::function<base::Result<mpz_class>(const mpz_class&, const mpz_class&)>;
using UnaryOperator = std::function<mpz_class(const mpz_class&)>;

// The result of integer folding: the literal, written with x's type, and an
// overflow problem when the result had to wrap to that type's width.
Evaluation FinishIntegral(mpz_class value, const Literal& x, std::string_view overflowMessage) {
  // The type of x is dereferenced without a check. That holds because both callers get here after
  // ExpressionToBigInt returned a value for x, which it does for typed literals alone.
  Evaluation out;
  // An empty message means the operator cannot be reported as overflowing, and the wrap is
  // skipped. Otherwise a signed 8-bit 127 + 1 gives 128, is written as -128, and a critical
  // problem goes along with the value.
  if (!overflowMessage.empty()) {
    auto [wrapped, overflowed] = mathutil::SimulateOverflow(value, x.Type->Size, x.Type->Unsigned);
    value = wrapped;
    if (overflowed) out.problems.push_back(NewFoldingProblem(overflowMessage, errors::ProblemSeverityCritical));
  }
  auto lit = BigIntToLiteral(value, x.Type);
  out.value = lit.value;
  out.err = lit.err;
  return out;
}

// Folds two integer or character literals; the result takes the type of x, not of y. The three
// fields of the Evaluation keep outcomes apart: a value when folded, problems for faults in the
// analysed program, err for a literal that cannot be read. All three empty means the expression is
// left as it is.
Evaluation EvaluateBinaryIntegral(const std::shared_ptr<Literal>& x, const std::shared_ptr<Literal>& y,
                                  const BinaryOperator& op, std::string_view overflowMessage) {
  auto a = ExpressionToBigInt(x);
  if (a.err != nullptr) return {nullptr, {}, a.err};
  auto b = ExpressionToBigInt(y);
  if (b.err != nullptr) return {nullptr, {}, b.err};
  // A missing value without an error means the operand is no integer or character literal, such as
  // a string, so there is nothing to fold and nothing to report.
  if (!a.value || !b.value) return {};
  auto r = op(*a.value, *b.value);
  // An error from the operator itself, such as division by zero, describes the analysed program.
  // It goes into problems, so err stays null.
  if (r.err != nullptr) return {nullptr, {r.err}, nullptr};
  return FinishIntegral(std::move(r.value), *x, overflowMessage);
}

// The one-operand counterpart of EvaluateBinaryIntegral, with the same meaning of an empty result.
// This operator returns a plain number, so problems can arise from the overflow step alone.
Evaluation EvaluateUnaryIntegral(const std::shared_ptr<Literal>& x, const UnaryOperator& op,
                                 std::string_view overflowMessage) {
  auto a = ExpressionToBigInt(x);
  if (a.err != nullptr) return {nullptr, {}, a.err};
  if (!a.value) return {};
  return FinishIntegral(op(*a.value), *x, overflowMessage);
}

ExpressionPtr BoolConstant(bool v) { return InSlot(v ? defaultConstantTrue : defaultConstantFalse); }

}  // namespace

// --- Shared integer steps ------------------------------------------------------

base::Result<std::optional<mpz_class>> ExpressionToBigInt(const ExpressionPtr& in) {
  // There are three outcomes: a number, an empty optional for anything that is no typed integer or
  // character literal, and an error when the literal has such a type but its text does not parse.
  // Callers must test err before the optional.
  auto lit = std::dynamic_pointer_cast<Literal>(in);
  if (lit == nullptr || lit->Type == nullptr) return std::optional<mpz_class>{};
  if (lit->Type->Kind == TypePrimitiveKind::Int) {
    if (!mathutil::IsDigitString(lit->Value)) {
      return NewInternal(errors::ErrInvalidEncodingForData, lit);
    }
    auto v = mathutil::ParseBigInt(lit->Value, 10);
    if (v.err != nullptr) return NewInternal(errors::ErrInvalidEncodingForData, lit);
    return std::optional<mpz_class>(v.value);
  }
  if (lit->Type->Kind == TypePrimitiveKind::Char) {
    auto v = mathutil::QuotedCharacterToBigInt(lit->Value);
    if (v.err != nullptr) return NewInternal(errors::ErrInvalidEncodingForData, lit);
    return std::optional<mpz_class>(v.value);
  }
  return std::optional<mpz_class>{};
}

// Writes a number back as a literal that shares outType, which must not be null. Kinds other than
// Int and Char give a null literal without an error for values of zero and above, which callers
// see as not folded.
base::Result<std::shared_ptr<Literal>> BigIntToLiteral(const mpz_class& in, const TypePrimitivePtr& outType) {
  std::string text;
  // Negative numbers are written in decimal whatever the kind, so the character branch sees zero
  // and positive values.
  if (outType->Kind == TypePrimitiveKind::Int || sgn(in) < 0) {
    text = in.get_str(10);
  } else if (outType->Kind == TypePrimitiveKind::Char) {
    auto q = mathutil::BigIntToQuotedCharacter(in, outType->Size, outType->Unsigned);
    if (q.err != nullptr) return q.err;
    text = std::move(q.value);
  } else {
    return std::shared_ptr<Literal>{};
  }
  auto lit = std::make_shared<Literal>();
  lit->Type = outType;
  lit->Value = std::move(text);
  return lit;
}

ErrorPtr NewFoldingProblem(std::string_view message, errors::ProblemSeverity severity) {
  return std::make_shared<errors::Problem>(nullptr, std::string(message), severity);
}

ErrorPtr NewIndexOutOfRangeProblem() {
  return NewFoldingProblem(errors::RuntimeExceptionIndexOutOfRange, errors::ProblemSeverityCritical);
}

// --- String positions -----------------------------------------------------------

bool CountsUTF16(const TypePrimitive* stringType) {
  // For string types Size is read as a set of encoding flags, not as a width, hence the bit test.
  // A null type counts characters.
  return stringType != nullptr && (stringType->Size & CharacterEncodingUCS2) != 0;
}

namespace {
// Calls fn(unitStartByte, unitValue) for each UTF-16 unit of value; the second
// unit of a surrogate pair starts at the end of its character (it has no byte
// position of its own), which StringSlice uses to refuse splitting it.
template <class Fn>
void ForEachUTF16Unit(std::string_view value, Fn fn) {
  size_t pos = 0;
  while (pos < value.size()) {
    auto [r, size] = base::DecodeRuneInString(value.substr(pos));
    // Moves on by at least one byte, since a step of zero would loop forever on the same position.
    if (size <= 0) size = 1;
    if (r >= 0x10000) {
      // Splits a character above U+FFFF into its surrogate pair. For U+1F600 the offset is 0xF600;
      // its upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00. Both units are
      // passed the same start byte, and the flag marks the low one.
      char32_t v = r - 0x10000;
      if (!fn(pos, static_cast<uint32_t>(0xD800 + (v >> 10)), false)) return;
      if (!fn(pos, static_cast<uint32_t>(0xDC00 + (v & 0x3FF)), true)) return;
    } else {
      if (!fn(pos, static_cast<uint32_t>(r), false)) return;
    }
    pos += static_cast<size_t>(size);
  }
}

// Calls fn(characterStartByte, character) for each character of value. The
// text holds one model character per code point (a Go string's byte is the
// code point of the same number), stored as UTF-8: a position counts
// characters, never the bytes of the stored text.
template <class Fn>
void ForEachCharacter(std::string_view value, Fn fn) {
  size_t pos = 0;
  while (pos < value.size()) {
    auto [r, size] = base::DecodeRuneInString(value.substr(pos));
    if (size <= 0) size = 1;
    if (!fn(pos, static_cast<uint32_t>(r))) return;
    pos += static_cast<size_t>(size);
  }
}
}  // namespace

// The count depends on the type: the letter a followed by U+1F600 has length 2 in characters but 3
// in UTF-16 units. An empty text gives 0.
uint64_t StringLength(const TypePrimitive* stringType, std::string_view value) {
  uint64_t n = 0;
  if (!CountsUTF16(stringType)) {
    ForEachCharacter(value, [&](size_t, uint32_t) {
      ++n;
      return true;
    });
    return n;
  }
  ForEachUTF16Unit(value, [&](size_t, uint32_t, bool) {
    ++n;
    return true;
  });
  return n;
}

// Positions start at 0 and use the same counting as StringLength, so an index equal to the length
// or beyond it gives an empty optional. In UTF-16 mode an index may land on either half of a
// surrogate pair and then gives that half.
std::optional<uint32_t> StringUnitAt(const TypePrimitive* stringType, std::string_view value, uint64_t i) {
  std::optional<uint32_t> out;
  uint64_t n = 0;
  if (!CountsUTF16(stringType)) {
    ForEachCharacter(value, [&](size_t, uint32_t c) {
      // The comparison uses the count before the increment, so n is the position of the current
      // character. Returning false ends the walk at the match.
      if (n++ == i) {
        out = c;
        return false;
      }
      return true;
    });
    return out;
  }
  ForEachUTF16Unit(value, [&](size_t, uint32_t unit, bool) {
    if (n++ == i) {
      out = unit;
      return false;
    }
    return true;
  });
  return out;
}

// Takes the half-open range from begin to end, in the units StringLength counts, and turns both
// positions into byte offsets. It returns an empty optional when begin is past end, a position is
// past the length, or a boundary splits a surrogate pair.
std::optional<std::string> StringSlice(const TypePrimitive* stringType, std::string_view value, uint64_t begin,
                                       uint64_t end) {
  if (begin > end) return std::nullopt;
  if (!CountsUTF16(stringType)) {
    std::optional<size_t> beginByte;
    std::optional<size_t> endByte;
    uint64_t n = 0;
    // Records where the two positions start in the stored bytes. In "héllo" the range 1 to 3
    // starts at byte 1 and ends at byte 4, because é takes two bytes, so the three bytes of "él"
    // are returned.
    ForEachCharacter(value, [&](size_t start, uint32_t) {
      if (n == begin) beginByte = start;
      if (n == end) endByte = start;
      ++n;
      return !endByte.has_value();
    });
    // The walk visits the start of each character but not the end of the text, so a position equal
    // to the length is filled in here. After an early stop n is end + 1, which equals neither
    // position, and the recorded offsets stay.
    if (n == begin) beginByte = value.size();
    if (n == end) endByte = value.size();
    if (!beginByte || !endByte) return std::nullopt;
    return std::string(value.substr(*beginByte, *endByte - *beginByte));
  }
  // Byte offsets of the unit boundaries; a boundary inside a surrogate pair
  // has none.
  std::optional<size_t> beginByte;
  std::optional<size_t> endByte;
  uint64_t n = 0;
  bool splitsPair = false;
  // This walk does not stop early, so n ends as the full unit count. In the text a, U+1F600, b the
  // units are 0, 1 and 2, 3; the range 1 to 3 yields the whole character, while 1 to 2 ends on its
  // low half and is refused.
  ForEachUTF16Unit(value, [&](size_t start, uint32_t, bool low) {
    if (n == begin) {
      if (low) splitsPair = true;
      beginByte = start;
    }
    if (n == end) {
      if (low) splitsPair = true;
      endByte = start;
    }
    ++n;
    return true;
  });
  if (n == begin) beginByte = value.size();
  if (n == end) endByte = value.size();
  if (splitsPair || !beginByte || !endByte) return std::nullopt;
  return std::string(value.substr(*beginByte, *endByte - *beginByte));
}

// --- The driver -----------------------------------------------------------------

Evaluation Evaluate(Scope& scope, const ExpressionPtr& expr) {
  // The tree walk happens in Optimize. The cast gives a null value when the resulting node is null
  // or no expression, so callers have to check value even when err is null.
  OptimizeResult r = Optimize(scope, expr);
  return {std::dynamic_pointer_cast<Expression>(r.node), std::move(r.problems), std::move(r.err)};
}

// --- Binary and unary folding -----------------------------------------------------

Evaluation ExpressionBinary::Evaluate(Scope&) {
  // Folds this one node and does not descend into X and Y: an operand that is no Literal at this
  // moment leaves the node unfolded. The branches are tried in order and each one returns, so a
  // special case has to stand before the general one for the same operator.
  auto y = std::dynamic_pointer_cast<Literal>(Y);
  if (y == nullptr) return {};
  auto x = std::dynamic_pointer_cast<Literal>(X);
  if (x == nullptr) {
    // A literal zero divisor is a certain failure whatever the dividend is, so division is looked
    // at even when X is unknown. It yields the problem without a value; other divisors leave the
    // expression alone.
    if (Operator != Binary::Divide) return {};
    auto b = ExpressionToBigInt(y);
    if (b.err != nullptr) return {nullptr, {}, NewInternal(b.err, y)};
    if (b.value && sgn(*b.value) == 0) {
      return {nullptr, {NewFoldingProblem(errors::RuntimeExceptionDivideByZero, errors::ProblemSeverityCritical)},
              nullptr};
    }
    return {};
  }
  // Adapts operators that cannot fail. GMP's arithmetic on mpz_class yields lazy expression
  // objects that refer to their operands, so the result is turned into a real mpz_class here,
  // while a and b still exist.
  auto plain = [](auto fn) -> BinaryOperator {
    return [fn](const mpz_class& a, const mpz_class& b) -> base::Result<mpz_class> { return mpz_class(fn(a, b)); };
  };
  if (Operator == Binary::Add) {
    // Strings are joined before the integer path is tried, because ExpressionToBigInt gives no
    // number for them and the sum would stay unfolded.
    if (KindOf(*x) == TypePrimitiveKind::String) {
      auto lit = std::make_shared<Literal>();
      lit->Type = x->Type;
      lit->Value = x->Value + y->Value;
      return {lit, {}, nullptr};
    }
    return EvaluateBinaryIntegral(x, y, plain([](const mpz_class& a, const mpz_class& b) { return a + b; }),
                                  errors::RuntimeExceptionOverflowAddition);
  }
  if (Operator == Binary::Subtract) {
    return EvaluateBinaryIntegral(x, y, plain([](const mpz_class& a, const mpz_class& b) { return a - b; }),
                                  errors::RuntimeExceptionOverflowSubtraction);
  }
  if (Operator == Binary::Multiply) {
    return EvaluateBinaryIntegral(x, y, plain([](const mpz_class& a, const mpz_class& b) { return a * b; }),
                                  errors::RuntimeExceptionOverflowMultiplication);
  }
  if (Operator == Binary::Divide) {
    return EvaluateBinaryIntegral(
        x, y,
        [](const mpz_class& a, const mpz_class& b) -> base::Result<mpz_class> {
          // GMP aborts the program on a zero divisor, so this check must come before mpz_tdiv_q.
          // The returned problem ends up in the problems list of EvaluateBinaryIntegral.
          if (sgn(b) == 0) {
            return NewFoldingProblem(errors::RuntimeExceptionDivideByZero, errors::ProblemSeverityCritical);
          }
          mpz_class q;
          // Truncates toward zero, so -7 / 2 gives -3 and not -4. Division can overflow as well:
          // in signed 8 bits -128 / -1 is 128, which does not fit.
          mpz_tdiv_q(q.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
          return q;
        },
        errors::RuntimeExceptionOverflowDivision);
  }
  // Bool operands are handled ahead of the integer versions of these operators, which would find
  // no number in them and leave them unfolded.
  if ((Operator == Binary::BitwiseAnd || Operator == Binary::BitwiseOr || Operator == Binary::BitwiseXor) &&
      KindOf(*x) == TypePrimitiveKind::Bool && KindOf(*y) == TypePrimitiveKind::Bool) {
    const bool a = x->Value == "true", b = y->Value == "true";
    return {BoolConstant(Operator == Binary::BitwiseAnd  ? a && b
                         : Operator == Binary::BitwiseOr ? a || b
                                                         : a != b),
            {},
            nullptr};
  }
  if (Operator == Binary::BitwiseAnd) {
    // The empty message passed for the three bitwise operators turns off the wrap and the overflow
    // report in FinishIntegral.
    return EvaluateBinaryIntegral(x, y, plain([](const mpz_class& a, const mpz_class& b) { return a & b; }), "");
  }
  if (Operator == Binary::BitwiseOr) {
    return EvaluateBinaryIntegral(x, y, plain([](const mpz_class& a, const mpz_class& b) { return a | b; }), "");
  }
  if (Operator == Binary::BitwiseXor) {
    return EvaluateBinaryIntegral(x, y, plain([](const mpz_class& a, const mpz_class& b) { return a ^ b; }), "");
  }
  if (ClassOf(Operator) == OperatorClass::Comparison) {
    auto a = ExpressionToBigInt(x);
    if (a.err != nullptr) return {nullptr, {}, NewInternal(a.err, x)};
    auto b = ExpressionToBigInt(y);
    if (b.err != nullptr) return {nullptr, {}, NewInternal(b.err, y)};
    // Comparison folds integer and character literals by their numeric value, also when one is of
    // each kind. Strings and bools have no number here, so even their equality stays unfolded.
    if (!a.value || !b.value) return {};
    // The sign of cmp is what counts, not its size. The last arm of the chain below stands for
    // greater-or-equal.
    int c = cmp(*a.value, *b.value);
    bool v = Operator == Binary::Equal         ? c == 0
             : Operator == Binary::NotEqual    ? c != 0
             : Operator == Binary::Less        ? c < 0
             : Operator == Binary::LessOrEqual ? c <= 0
             : Operator == Binary::Greater     ? c > 0
                                               : c >= 0;
    return {BoolConstant(v), {}, nullptr};
  }
  if (Operator == Binary::And || Operator == Binary::Or) {
    if (KindOf(*x) != TypePrimitiveKind::Bool || KindOf(*y) != TypePrimitiveKind::Bool) return {};
    if (Operator == Binary::And) return {BoolConstant(x->Value == "true" && y->Value == "true"), {}, nullptr};
    return {BoolConstant(!(x->Value == "false" && y->Value == "false")), {}, nullptr};
  }
  return {};
}

// Folds a unary node whose operand is already a literal. As in the binary case, an empty
// Evaluation leaves the expression as it is.
Evaluation ExpressionUnary::Evaluate(Scope&) {
  auto x = std::dynamic_pointer_cast<Literal>(X);
  if (x == nullptr) return {};
  if (Operator == Unary::Negate) {
    // Negation can leave the range: in signed 8 bits the negative of -128 is 128, which wraps back
    // to -128 and is reported.
    return EvaluateUnaryIntegral(x, [](const mpz_class& a) { return mpz_class(-a); },
                                 errors::RuntimeExceptionOverflowNegation);
  }
  if (Operator == Unary::Complement) {
    // The type is read here, before EvaluateUnaryIntegral would sort out untyped literals, so null
    // has to be caught first.
    if (x->Type == nullptr) return {};
    const bool isUnsigned = x->Type->Unsigned;
    const unsigned size = x->Type->Size;
    return EvaluateUnaryIntegral(
        x,
        [isUnsigned, size](const mpz_class& a) {
          // In two's complement flipping all bits equals -a - 1, so 5 becomes -6. An unsigned
          // number needs its width instead: for 8 bits the mask is 2^8 - 1 = 255 and 5 becomes 5 ^
          // 255 = 250. An in-range operand gives an in-range result, so no overflow message is
          // passed.
          if (!isUnsigned) return mpz_class(-a - 1);
          mpz_class mask;
          mpz_ui_pow_ui(mask.get_mpz_t(), 2, size);
          mask -= 1;
          return mpz_class(a ^ mask);
        },
        "");
  }
  if (Operator == Unary::Not) {
    if (KindOf(*x) != TypePrimitiveKind::Bool) return {};
    return {BoolConstant(x->Value == "false"), {}, nullptr};
  }
  // Returns the operand literal itself, not a copy, and does so for a literal of any kind.
  if (Operator == Unary::Plus) return {x, {}, nullptr};
  if (Operator == Unary::Length) {
    if (KindOf(*x) != TypePrimitiveKind::String) return {};
    // The length literal gets the type that StringSize supplies, not the string's own. The type of
    // x cannot be null here, since KindOf has just found it to be String.
    auto size = x->Type->StringSize();
    if (size.err != nullptr) return {nullptr, {}, size.err};
    auto lit = std::make_shared<Literal>();
    lit->Type = size.value;
    lit->Value = std::to_string(StringLength(x->Type.get(), x->Value));
    return {lit, {}, nullptr};
  }
  return {};
}

}  // namespace quillmark::model::ast
