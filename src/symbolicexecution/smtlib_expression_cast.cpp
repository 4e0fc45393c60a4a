// The expression encoder's casts between types and conversions to text.
#include <string>

#include "mathutil/mathutil.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/class_hierarchy.h"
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

namespace encoder {

// ---- Casts and conversions ----

namespace {

// A cast of a value declared as Object to a class succeeds only for null or
// an object of that class; elsewhere the language throws. The path keeps
// only the objects the cast accepts, so that no member of the class is read
// from an object of another.
base::Result<std::string> narrowedFromObject(Path& path, const ast::TypePtr& from, const ast::TypePtr& into,
                                             const smt::TermPtr& term) {
  auto tested = instanceTestedClass(path, from);
  if (tested.err) return tested.err;
  if (tested.value == nullptr || tested.value->Name != "java/lang/Object") return std::string();
  auto target = ast::ResolveReferencesAndPointers(path.scope, into);
  if (target.err) return target.err;
  auto s = std::dynamic_pointer_cast<ast::TypeStruct>(target.value);
  auto a = std::dynamic_pointer_cast<ast::TypeArray>(target.value);
  if (a != nullptr && !a->IsStatic()) {
    // The array type's constructor is named in the query.
    if (auto err = path.AddType(target.value)) return err;
  } else if (s == nullptr || s->IsInterface() || !s->TypeParameters.empty() || s->Name == tested.value->Name) {
    return std::string();
  }
  auto encoded = encodeInstanceTest(path, *tested.value, into, term);
  if (encoded.err) return encoded.err;
  return smt::Assert(encoded.value.restriction) +
         smt::Assert(smt::Or({smt::List(smtLibv2FieldPointerIsNil, term), encoded.value.test}));
}

}  // namespace

EncodedTerm encodeCast(Path& path, const std::shared_ptr<ast::ExpressionCast>& c) {
  auto types = c->VerifyCast(path.scope);
  if (types.err) return fail(types.err, c);
  const auto& from = types.value.from;
  const auto& into = types.value.into;
  if (from == nullptr) return ok(smtLibv2NilPointer);
  if (from->KindId() == ast::NodeKind::TypePointer) {
    auto x = smtLibv2Expression(path, c->X);
    if (x.err) return x;
    auto narrowed = narrowedFromObject(path, from, into, x.term);
    if (narrowed.err) return fail(narrowed.err, c);
    x.additional += narrowed.value;
    return x;
  }
  // An array given as an Object keeps its value (the verification admits no
  // other class for an array).
  if (from->KindId() == ast::NodeKind::TypeArray && into->KindId() == ast::NodeKind::TypePointer) {
    // An array literal is its contents until something points at it.
    return smtLibv2Expression(path, addOrRemovePointerTypesForSMTEncodingByExpressionType(path.scope, into, c->X));
  }
  if (from->KindId() == ast::NodeKind::TypeStruct && !isInterface(from)) {
    auto x = smtLibv2Expression(path, c->X);
    if (x.err) return x;
    auto assignable = ast::IsAssignable(path.scope, from, into);
    if (assignable.err) return fail(assignable.err);
    if (!assignable.value) return fail(errors::ErrUnsupportedTypeCast, c);
    return x;
  }
  auto f = std::dynamic_pointer_cast<ast::TypePrimitive>(from);
  auto t = std::dynamic_pointer_cast<ast::TypePrimitive>(into);
  if (f == nullptr || t == nullptr) return fail(errors::ErrUnsupportedTypeCast, c);
  auto x = smtLibv2Expression(path, c->X);
  if (x.err) return x;
  const int64_t fw = f->Size;
  const int64_t tw = t->Size;
  if (t->Kind == PK::Float) {
    if (f->Kind != PK::Int && f->Kind != PK::Char && f->Kind != PK::Float)
      return fail(errors::ErrUnsupportedTypeCast, c);
    auto e = mathutil::IEEEFloatExponentBits.find(static_cast<int>(tw));
    auto s = mathutil::IEEEFloatMantissaBits.find(static_cast<int>(tw));
    // Widths without an IEEE format have no encoding.
    if (e == mathutil::IEEEFloatExponentBits.end() || s == mathutil::IEEEFloatMantissaBits.end()) {
      return fail(errors::ErrUnsupportedTypeCast, c);
    }
    if (f->Unsigned) {
      if (f->Kind == PK::Float) return fail(errors::ErrMalformedData, c);
      return ok(smt::ConvertUnsignedBitVectorToFloatingPoint(e->second, s->second + 1, x.term), x.additional);
    }
    if (f->Kind == PK::Float && fw == tw) return x;
    return ok(smt::ConvertToFloatingPoint(e->second, s->second + 1, x.term), x.additional);
  }
  if (f->Kind == PK::Float) {
    if (t->Kind != PK::Int && t->Kind != PK::Char) return fail(errors::ErrUnsupportedTypeCast, c);
    auto e = mathutil::IEEEFloatExponentBits.find(static_cast<int>(fw));
    auto s = mathutil::IEEEFloatMantissaBits.find(static_cast<int>(fw));
    if (e == mathutil::IEEEFloatExponentBits.end() || s == mathutil::IEEEFloatMantissaBits.end()) {
      return fail(errors::ErrUnsupportedTypeCast, c);
    }
    // The solver's conversion of NaN, an infinity or a value outside the
    // target's range is unspecified, while the languages define their own
    // (Java saturates, Go leaves it to the platform): the path takes only
    // values whose truncation fits, so no expected value is made up. The
    // bounds are powers of two, exact in every float format, written as
    // bit-vectors two bits wider than the target.
    auto bound = [&](const std::string& bits) {
      return smt::ConvertToFloatingPoint(e->second, s->second + 1, smt::BitVectorLiteralBinary(bits));
    };
    const auto zeros = [](int64_t n) { return std::string(static_cast<size_t>(n), '0'); };
    smt::TermPtr inRange;
    if (t->Unsigned) {
      // -1 < x < 2^w
      inRange = smt::And({smt::FloatingPointGreater(x.term, bound(std::string(static_cast<size_t>(tw + 2), '1'))),
                          smt::FloatingPointLess(x.term, bound("01" + zeros(tw)))});
    } else {
      // -2^(w-1) <= x < 2^(w-1)
      inRange = smt::And({smt::FloatingPointGreaterOrEqual(x.term, bound("111" + zeros(tw - 1))),
                          smt::FloatingPointLess(x.term, bound("001" + zeros(tw - 1)))});
    }
    return ok(t->Unsigned ? smt::ConvertFloatingPointToUnsignedBitVector(tw, x.term)
                          : smt::ConvertFloatingPointToSignedBitVector(tw, x.term),
              x.additional + smt::Assert(inRange));
  }
  if (fw == tw) return x;
  if (fw > tw) return ok(smt::BitVectorExtract(tw - 1, 0, x.term), x.additional);
  if (f->Unsigned) return ok(smt::BitVectorExtendWithZero(tw - fw, x.term), x.additional);
  return ok(smt::BitVectorExtendWithSignBit(tw - fw, x.term), x.additional);
}

EncodedTerm encodeConvert(Path& path, const std::shared_ptr<ast::ExpressionConvert>& c) {
  auto target = ast::resolveAllReferences(path.scope, c->Type, true);
  if (target.err) return fail(target.err, c);
  auto t = std::dynamic_pointer_cast<ast::TypePrimitive>(target.value);
  if (t == nullptr || t->Kind != PK::String) return fail(errors::ErrUnsupportedTypeConversion, c);
  auto x = smtLibv2Expression(path, c->X);
  if (x.err) return x;
  auto source = ast::ResolveExpressionType(path.scope, c->X);
  if (source.err) return fail(source.err, c);
  auto f = std::dynamic_pointer_cast<ast::TypePrimitive>(source.value);
  if (f == nullptr) return fail(errors::ErrUnsupportedTypeConversion, c);
  const int64_t n = f->Size;
  const auto& X = x.term;
  switch (f->Kind) {
    case PK::Int: {
      if (f->Unsigned) {
        auto value = smtLibv2BitVectorAsNatural(path, X);
        return ok(smt::ConvertIntToString(value.term), x.additional + value.additional);
      }
      // The sign, then the digits of the magnitude: one conversion of one
      // integer constant, which the solver decides far faster than a choice
      // between two conversions of terms. The negation of a negative value
      // read unsigned is its magnitude, the most negative value included.
      auto negative = smt::Equals(smt::BitVectorExtract(n - 1, n - 1, X), smt::BitVectorLiteralBinary("1"));
      auto magnitude = smtLibv2BitVectorAsNatural(path, smt::If(negative, smt::BitVectorNegation(X), X));
      auto sign = smt::If(negative, smt::StringLiteral("-"), smt::StringLiteral(""));
      return ok(smt::StringConcat(sign, smt::ConvertIntToString(magnitude.term)), x.additional + magnitude.additional);
    }
    case PK::Char: {
      auto code = smt::StringFromCode(smt::ConvertBitVectorToInt(8, smt::BitVectorExtract(7, 0, X)));
      if (n <= 8) return ok(code, x.additional);
      // A string holds bytes only: a wider character would lose its high
      // bits, so the path takes only characters that fit, and no expected
      // text is made up.
      auto fits = smt::Equals(smt::BitVectorExtract(n - 1, 8, X),
                              smt::BitVectorLiteralBinary(std::string(static_cast<size_t>(n - 8), '0')));
      return ok(code, x.additional + smt::Assert(fits));
    }
    case PK::Bool:
      return ok(smt::If(X, smt::StringLiteral("true"), smt::StringLiteral("false")), x.additional);
    default:
      return fail(errors::ErrUnsupportedTypeConversion, c);
  }
}

}  // namespace encoder

}  // namespace quillmark::symbolicexecution
