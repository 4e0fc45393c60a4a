// The expression encoder: the dispatcher, leaves, member selection and
// binary expressions (with the overflow conditions). Unary expressions, casts
// and text lengths have files of their own (smtlib_expression_*.cpp).
#include "symbolicexecution/smtlib_expression.h"

#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "base/format.h"
#include "mathutil/mathutil.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/class_hierarchy.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/smtlib_expression_parts.h"

namespace quillmark::symbolicexecution {

namespace errors = model::errors;
using Op = ast::ExpressionBinaryOperatorKind;
using UOp = ast::ExpressionUnaryOperatorKind;
using PK = ast::TypePrimitiveKind;

namespace encoder {

EncodedTerm fail(base::ErrorPtr err) { return EncodedTerm{nullptr, "", std::move(err)}; }

EncodedTerm fail(base::ErrorPtr err, const ast::NodePtr& n) { return fail(internalError(std::move(err), n)); }

// The data of an error about a node and the (resolved) type it rejects.
base::DataPtr nodeAndType(const ast::NodePtr& n, const ast::TypePtr& t) {
  return base::MakeData(base::PrettyValue::List(
      "[]interface {}", {n->ToPretty(), t != nullptr ? t->ToPretty() : base::PrettyValue::Nil()}));
}

EncodedTerm fail(base::ErrorPtr err, const ast::NodePtr& n, const ast::TypePtr& t) {
  return fail(internalError(std::move(err), nodeAndType(n, t)));
}

EncodedTerm ok(smt::TermPtr t, std::string additional) {
  return EncodedTerm{std::move(t), std::move(additional), nullptr};
}

bool isNil(const ast::ExpressionPtr& e) { return e != nullptr && e->KindId() == ast::NodeKind::Nil; }
bool isComposite(const ast::ExpressionPtr& e) { return e != nullptr && e->KindId() == ast::NodeKind::LiteralComposite; }

bool isInterface(const ast::TypePtr& t) {
  auto s = std::dynamic_pointer_cast<ast::TypeStruct>(t);
  return s != nullptr && (s->Modifier & ast::ModifierInterface) != 0;
}

// The most negative value of a signed width; only the widths of the model's
// integer types have one.
base::Result<smt::TermPtr> minimumOfWidth(int64_t n) {
  switch (n) {
    case 8:
    case 16:
    case 32:
    case 64:
    case 128:
      return smt::BitVectorLiteralHex("8" + std::string(static_cast<size_t>(n / 4 - 1), '0'));
    default:
      return base::Result<smt::TermPtr>(nullptr, mathutil::ErrInvalidBitSize);
  }
}

smt::TermPtr allOnes(int64_t n) {
  if (n % 4 == 0) return smt::BitVectorLiteralHex(std::string(static_cast<size_t>(n / 4), 'f'));
  return smt::BitVectorLiteralBinary(std::string(static_cast<size_t>(n), '1'));
}

// The map value of a map expression: a map composite literal is the map
// itself, every other map expression a pointer to it.
smt::TermPtr mapValue(const ast::ExpressionPtr& e, const smt::TermPtr& term) {
  return isComposite(e) ? term : smt::List(smtLibv2FieldPointerContents, term);
}

// How many values a key type has, when that is fewer than 32 (0: 32 or more).
int64_t smallDomain(const ast::TypePtr& key) {
  if (auto p = std::dynamic_pointer_cast<ast::TypePrimitive>(key)) {
    if (p->Kind == PK::Bool) return 2;
    if (p->IsIntegral() && p->Size > 0 && p->Size < 5) return int64_t{1} << p->Size;
    return 0;
  }
  if (auto en = std::dynamic_pointer_cast<ast::TypeEnum>(key)) {
    auto count = en->Enumerators.has_value() ? static_cast<int64_t>(en->Enumerators->size()) : 0;
    return count < 32 ? count : 0;
  }
  return 0;
}

// The restrictions of what a pointer that is no variable points to, for a
// path that reads through it. A variable's declaration constrains its
// pointee, but a type's restrictions stop at a pointer back to a type being
// constrained (the next node of a linked list) and do not reach the elements
// of a slice: the solver could give such a pointer any content, so the field
// read through it would be no value of the node the test builds. The pointer
// may as well reach an object the code made, whose arrays have the lengths
// the code gave them: lengths are not bounded here (an input's part reached
// only so that the solver makes longer than a test writes costs its test in
// the decoder).
base::Result<std::string> pointeeConstraints(Path& path, const ast::ExpressionPtr& pointer, const smt::TermPtr& term,
                                             const ast::TypePtr& typ) {
  if (pointer == nullptr || pointer->KindId() == ast::NodeKind::Identifier ||
      pointer->KindId() == ast::NodeKind::Variable || isComposite(pointer)) {
    return std::string();
  }
  if (auto err = path.AddType(typ)) return err;
  return smtLibv2ValueTypeConstraints(path, term, typ, ArrayLengths::AsMade);
}

// The same for a pointer to an object of the pointer's class itself: the
// constraints of that class alone.
base::Result<std::string> exactPointeeConstraints(Path& path, const ast::ExpressionPtr& pointer,
                                                  const smt::TermPtr& term, const ast::TypePtr& typ) {
  if (pointer == nullptr || pointer->KindId() == ast::NodeKind::Identifier ||
      pointer->KindId() == ast::NodeKind::Variable || isComposite(pointer)) {
    return std::string();
  }
  if (auto err = path.AddType(typ)) return err;
  return smtLibv2TypeConstraints(path, term, typ, ArrayLengths::AsMade);
}

}  // namespace encoder

using namespace encoder;

namespace {

// ---- Member selection ----

EncodedTerm encodeSelect(Path& path, const std::shared_ptr<ast::ExpressionSelect>& s) {
  auto element = smtLibv2Expression(path, s->Element);
  if (element.err) return element;
  auto t = s->Element->ExpressionType(path.scope);
  if (t.err) return fail(t.err);
  auto r = ast::ResolveReferencesAndAliases(path.scope, t.value);
  if (r.err) return fail(r.err);
  ast::TypePtr structType = r.value;
  smt::TermPtr subject = element.term;
  const bool throughPointer = structType != nullptr && structType->KindId() == ast::NodeKind::TypePointer;
  if (throughPointer) {
    auto to = ast::ResolveReferencesAndAliases(path.scope, dynamic_cast<const ast::TypePointer&>(*structType).Type);
    if (to.err) return fail(to.err);
    structType = to.value;
    subject = smt::List(smtLibv2FieldPointerContents, subject);
  }
  // The field selectors are those of the struct constructors, so the
  // selection goes through the resolved struct (or generic instance).
  if (structType == nullptr || (structType->KindId() != ast::NodeKind::TypeStruct &&
                                structType->KindId() != ast::NodeKind::TypeGenericInstance)) {
    return fail(errors::ErrNotATypeNamed, structType != nullptr ? ast::NodePtr(structType) : ast::NodePtr(s));
  }
  smt::TermPtr read = smtLibv2FieldAccess(structType, s->Selector, subject);
  std::string additional = element.additional;
  // An object the path knows to be of the class itself (a part, an object
  // it made as the class) is read as one: no case per subclass.
  bool exact = false;
  if (throughPointer && structType->KindId() == ast::NodeKind::TypeStruct) {
    auto known = valueIsExactlyOfClass(path, s->Element, dynamic_cast<const ast::TypeStruct&>(*structType));
    if (known.err) return fail(known.err);
    exact = known.value;
  }
  if (throughPointer) {
    auto pointee = exact ? exactPointeeConstraints(path, s->Element, element.term, t.value)
                         : pointeeConstraints(path, s->Element, element.term, t.value);
    if (pointee.err) return fail(pointee.err);
    additional += pointee.value;
  }
  bool followClass = !exact && throughPointer && structType->KindId() == ast::NodeKind::TypeStruct;
  if (throughPointer && !followClass) {
    auto instance = classInstanceOf(path, structType);
    if (instance.err) return fail(instance.err);
    followClass = instance.value != nullptr;
  }
  if (followClass) {
    auto followed = selectThroughObjectClass(path, r.value, structType, s->Selector, subject, read);
    if (followed.err) return fail(followed.err);
    read = followed.value;
  }
  return ok(read, additional);
}

// ---- Binary expressions ----

// A "len" of a text compared with 0 becomes a comparison with the empty
// text (the node is changed in place).
base::ErrorPtr optimizeExpressionBinary(ast::Scope& scope, ast::ExpressionBinary& e) {
  if (e.Operator != Op::Equal && e.Operator != Op::NotEqual) return nullptr;
  auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(e.X);
  auto l = std::dynamic_pointer_cast<ast::Literal>(e.Y);
  if (u == nullptr || u->Operator != UOp::Length || l == nullptr || l->Value != "0") return nullptr;
  auto t = ast::ResolveExpressionType(scope, u->X);
  if (t.err) return t.err;
  auto p = std::dynamic_pointer_cast<ast::TypePrimitive>(t.value);
  if (p == nullptr || p->Kind != PK::String) return nullptr;
  auto empty = std::make_shared<ast::Literal>();
  empty->Type = p;
  empty->Value = "";
  e.X = u->X;
  e.Y = empty;
  return nullptr;
}

EncodedTerm encodeInteger(const std::shared_ptr<ast::ExpressionBinary>& b, const ast::TypePrimitivePtr& p,
                          const smt::TermPtr& x, const smt::TermPtr& y, std::string additional) {
  const bool u = p->Unsigned;
  const int64_t n = p->Size;
  auto zero = smtLibv2BitVectorLiteral(*p, "0");
  switch (b->Operator) {
    case Op::Add:
      return ok(smt::BitVectorAdd(x, y), additional);
    case Op::Subtract:
      return ok(smt::BitVectorSubtract(x, y), additional);
    case Op::Multiply:
      return ok(smt::BitVectorMultiply(x, y), additional);
    case Op::Divide:
      return ok(u ? smt::BitVectorUnsignedDivide(x, y) : smt::BitVectorSignedDivide(x, y), additional);
    case Op::Modulo:
      return ok(u ? smt::BitVectorUnsignedRemainder(x, y) : smt::BitVectorSignedModulo(x, y), additional);
    case Op::Remainder:
      return ok(u ? smt::BitVectorUnsignedRemainder(x, y) : smt::BitVectorSignedRemainder(x, y), additional);
    case Op::BitwiseAnd:
      return ok(smt::BitVectorAnd(x, y), additional);
    case Op::BitwiseOr:
      return ok(smt::BitVectorOr(x, y), additional);
    case Op::BitwiseXor:
      return ok(smt::BitVectorXor(x, y), additional);
    case Op::ShiftLeft:
      return ok(smt::BitVectorShiftLeft(x, y), additional);
    case Op::ShiftRight:
      return ok(u ? smt::BitVectorShiftRightLogical(x, y) : smt::BitVectorShiftRightArithmetic(x, y), additional);
    case Op::ShiftRightUnsigned:
      return ok(smt::BitVectorShiftRightLogical(x, y), additional);
    case Op::Less:
      return ok(u ? smt::BitVectorUnsignedLess(x, y) : smt::BitVectorSignedLess(x, y), additional);
    case Op::LessOrEqual:
      return ok(u ? smt::BitVectorUnsignedLessOrEqual(x, y) : smt::BitVectorSignedLessOrEqual(x, y), additional);
    case Op::Greater:
      return ok(u ? smt::BitVectorUnsignedGreater(x, y) : smt::BitVectorSignedGreater(x, y), additional);
    case Op::GreaterOrEqual:
      return ok(u ? smt::BitVectorUnsignedGreaterOrEqual(x, y) : smt::BitVectorSignedGreaterOrEqual(x, y),
                additional);
    case Op::Equal:
      return ok(smt::Equals(x, y), additional);
    case Op::NotEqual:
      return ok(smt::Not(smt::Equals(x, y)), additional);
    case Op::AddNoOverflow: {
      auto sum = smt::BitVectorAdd(smt::BitVectorExtendWithZero(1, x), smt::BitVectorExtendWithZero(1, y));
      return ok(smt::Equals(smt::BitVectorExtract(n, n, sum), smt::BitVectorLiteralBinary("0")), additional);
    }
    case Op::SubtractNoUnderflow:
      return ok(smt::BitVectorUnsignedGreaterOrEqual(x, y), additional);
    case Op::MultiplyNoOverflow:
      return ok(smt::BitVectorUnsignedMultiplyNoOverflow(x, y), additional);
    case Op::AddSignedNoOverflow:
      return ok(smt::Implies(smt::And({smt::BitVectorSignedLess(zero, x), smt::BitVectorSignedLess(zero, y)}),
                             smt::BitVectorSignedLess(zero, smt::BitVectorAdd(x, y))),
                additional);
    case Op::AddSignedNoUnderflow:
      return ok(smt::Implies(smt::And({smt::BitVectorSignedLess(x, zero), smt::BitVectorSignedLess(y, zero)}),
                             smt::BitVectorSignedLess(smt::BitVectorAdd(x, y), zero)),
                additional);
    case Op::SubtractSignedNoOverflow: {
      auto min = minimumOfWidth(n);
      if (min.err) return fail(min.err);
      auto negY = smt::BitVectorNegation(y);
      // The negation of MIN is MIN again, so that case is split off.
      return ok(smt::If(smt::Equals(y, min.value), smt::BitVectorSignedLess(x, zero),
                        smt::Implies(smt::And({smt::BitVectorSignedLess(zero, x), smt::BitVectorSignedLess(zero, negY)}),
                                     smt::BitVectorSignedLess(zero, smt::BitVectorAdd(x, negY)))),
                additional);
    }
    case Op::SubtractSignedNoUnderflow: {
      auto negY = smt::BitVectorNegation(y);
      return ok(smt::Implies(
                    smt::BitVectorSignedLess(zero, y),
                    smt::Implies(smt::And({smt::BitVectorSignedLess(x, zero), smt::BitVectorSignedLess(negY, zero)}),
                                 smt::BitVectorSignedLess(smt::BitVectorAdd(x, negY), zero))),
                additional);
    }
    case Op::MultiplySignedNoOverflow:
    case Op::MultiplySignedNoUnderflow:
      // Not bvsmul_noovfl: z3 4.8 answers it wrongly for factors fixed by
      // literals or equalities (-1 * 2 an overflow).
      return ok(smt::BitVectorSignedMultiplyFits(n, x, y, b->Operator == Op::MultiplySignedNoOverflow), additional);
    case Op::DivideSignedNoOverflow: {
      auto min = minimumOfWidth(n);
      if (min.err) return fail(min.err);
      return ok(smt::Not(smt::And({smt::Equals(x, min.value), smt::Equals(y, allOnes(n))})), additional);
    }
    default:
      return fail(errors::ErrUnknownOperator, b, p);
  }
}

EncodedTerm encodePointerComparison(const std::shared_ptr<ast::ExpressionBinary>& b, const ast::TypePtr& t,
                                    const smt::TermPtr& x, const smt::TermPtr& y, std::string additional) {
  if (b->Operator != Op::Equal && b->Operator != Op::NotEqual) return fail(errors::ErrUnknownOperator, b, t);
  const bool equal = b->Operator == Op::Equal;
  if (isNil(b->X) || isNil(b->Y)) {
    auto isNilTerm = smt::List(smtLibv2FieldPointerIsNil, isNil(b->X) ? y : x);
    return ok(equal ? isNilTerm : smt::Not(isNilTerm), additional);
  }
  smt::TermPtr c = smt::Equals(x, y);
  if (auto p = std::dynamic_pointer_cast<ast::TypePointer>(t)) {
    if (p->Type != nullptr && p->Type->KindId() == ast::NodeKind::TypeEnum) {
      auto variant = smt::Symbol(smtLibv2TypeIDString(p->Type) + ".variant");
      c = smt::Equals(smt::List(variant, smt::List(smtLibv2FieldPointerContents, x)),
                      smt::List(variant, smt::List(smtLibv2FieldPointerContents, y)));
    }
  }
  auto nilX = smt::List(smtLibv2FieldPointerIsNil, x);
  auto nilY = smt::List(smtLibv2FieldPointerIsNil, y);
  if (equal) {
    return ok(smt::Or({smt::And({nilX, nilY}), smt::And({smt::Not(nilX), smt::Not(nilY), c})}), additional);
  }
  return ok(smt::Or({smt::And({nilX, smt::Not(nilY)}), smt::And({smt::Not(nilX), nilY}),
                     smt::And({smt::And({smt::Not(nilX), smt::Not(nilY)}), smt::Not(c)})}),
            additional);
}

EncodedTerm encodeExistsKey(Path& path, const std::shared_ptr<ast::ExpressionBinary>& b,
                            const std::shared_ptr<ast::TypeMap>& m, const smt::TermPtr& x, const smt::TermPtr& y,
                            std::string additional) {
  if (b->Operator != Op::ExistsKey) return fail(errors::ErrUnknownOperator, b, m);
  path.requiresExistsKey[smtLibv2TypeIDString(m)] = m;
  auto valueSort = smtLibv2Type(path, m->ValueType);
  if (valueSort.err) return fail(valueSort.err);
  auto theMap = mapValue(b->X, x);
  auto undefined = smt::As(smtLibv2ConstructorMapValueUndefined, smt::List(smtLibv2TypeNameMapValue, valueSort.value));
  auto exists = smtLibv2ExistsKeyInMap(*m, y, theMap);
  additional += smt::Assert(
      smt::Equals(exists, smt::Not(smt::Equals(smt::ArraySelect(smtLibv2MapEntries(*m, theMap), y), undefined))));
  auto zero = ast::ZeroValue(path.scope, m->ValueType);
  if (zero.err) return fail(zero.err);
  auto z = smtLibv2Expression(path, zero.value);
  if (z.err) return z;
  additional += z.additional;
  // Reading an absent key yields the zero value of the value type.
  additional += smt::Assert(smt::Equals(smt::List(smtLibv2FieldMapValueValue, undefined), z.term));
  return ok(exists, additional);
}

// The ranges a text literal lists as pairs of ASCII bounds (low, high), as
// one-character texts of the solver; none when y is no such literal.
std::vector<std::pair<smt::TermPtr, smt::TermPtr>> characterRanges(const ast::ExpressionPtr& y) {
  auto literal = std::dynamic_pointer_cast<const ast::Literal>(y);
  if (literal == nullptr) return {};
  const std::string& bounds = literal->Value;
  if (bounds.empty() || bounds.size() % 2 != 0) return {};
  auto character = [](unsigned char c) { return smt::Atom(base::Sprintf("\"\\u{%x}\"", {static_cast<int>(c)})); };
  std::vector<std::pair<smt::TermPtr, smt::TermPtr>> ranges;
  for (size_t i = 0; i < bounds.size(); i += 2) {
    const auto low = static_cast<unsigned char>(bounds[i]);
    const auto high = static_cast<unsigned char>(bounds[i + 1]);
    if (low > 0x7F || high > 0x7F || low > high) return {};
    ranges.emplace_back(character(low), character(high));
  }
  return ranges;
}

EncodedTerm encodeBinary(Path& path, const std::shared_ptr<ast::ExpressionBinary>& b) {
  if (auto err = optimizeExpressionBinary(path.scope, *b)) return fail(err);
  // A comparison with the Nil node needs no type of its own: only pointer-like
  // values are compared with nil.
  if ((b->Operator == Op::Equal || b->Operator == Op::NotEqual) && (isNil(b->X) || isNil(b->Y))) {
    auto x = smtLibv2ExpressionOrNil(path, b->X, nullptr);
    if (x.err) return x;
    auto y = smtLibv2ExpressionOrNil(path, b->Y, nullptr);
    if (y.err) return y;
    return encodePointerComparison(b, nullptr, x.term, y.term, x.additional + y.additional);
  }
  if (!path.stash.contains(smtLibv2TextLengthsAsBitVectors)) {
    auto lengths = encodeLengthComparison(path, *b);
    if (lengths.err || lengths.term != nullptr) return lengths;
  }
  auto x = smtLibv2Expression(path, b->X);
  if (x.err) return x;
  auto y = smtLibv2Expression(path, b->Y);
  if (y.err) return y;
  std::string additional = x.additional + y.additional;
  auto t = ast::ResolveExpressionType(path.scope, b->X);
  if (t.err) return fail(t.err);
  const auto& typ = t.value;
  if (typ == nullptr) return fail(errors::ErrUnknownType, b, typ);
  switch (typ->KindId()) {
    case ast::NodeKind::TypeEnum:
      if (b->Operator == Op::Equal) return ok(smt::Equals(x.term, y.term), additional);
      if (b->Operator == Op::NotEqual) return ok(smt::Not(smt::Equals(x.term, y.term)), additional);
      return fail(errors::ErrUnknownOperator, b, typ);
    case ast::NodeKind::TypeMap:
      return encodeExistsKey(path, b, std::static_pointer_cast<ast::TypeMap>(typ), x.term, y.term, additional);
    case ast::NodeKind::TypePointer:
      return encodePointerComparison(b, typ, x.term, y.term, additional);
    case ast::NodeKind::TypeStruct:
    case ast::NodeKind::TypeGenericInstance: {
      if (isInterface(typ)) return encodePointerComparison(b, typ, x.term, y.term, additional);
      if (!isClassTest(*b) || (b->Operator != Op::Equal && b->Operator != Op::NotEqual)) {
        return fail(errors::ErrUnknownType, b, typ);
      }
      auto same = smtLibv2IsType(typ, x.term);
      return ok(b->Operator == Op::Equal ? same : smt::Not(same), additional);
    }
    case ast::NodeKind::TypePrimitive:
      break;
    default:
      return fail(errors::ErrUnknownType, b, typ);
  }
  auto p = std::static_pointer_cast<ast::TypePrimitive>(typ);
  const auto& X = x.term;
  const auto& Y = y.term;
  switch (p->Kind) {
    case PK::Int:
    case PK::Char:
      return encodeInteger(b, p, X, Y, additional);
    case PK::Bool:
      switch (b->Operator) {
        case Op::And:
        case Op::BitwiseAnd:
          return ok(smt::And({X, Y}), additional);
        case Op::Or:
        case Op::BitwiseOr:
          return ok(smt::Or({X, Y}), additional);
        case Op::BitwiseXor:
          return ok(smt::Xor(X, Y), additional);
        case Op::Equal:
          return ok(smt::Equals(X, Y), additional);
        case Op::NotEqual:
          return ok(smt::Not(smt::Equals(X, Y)), additional);
        default:
          return fail(errors::ErrUnknownOperator, b, typ);
      }
    case PK::Float:
      switch (b->Operator) {
        case Op::Add:
          return ok(smt::FloatingPointAddition(X, Y), additional);
        case Op::Subtract:
          return ok(smt::FloatingPointSubtraction(X, Y), additional);
        case Op::Multiply:
          return ok(smt::FloatingPointMultiplication(X, Y), additional);
        case Op::Divide:
          return ok(smt::FloatingPointDivision(X, Y), additional);
        case Op::Remainder:
          return ok(smt::FloatingPointTruncatedRemainder(X, Y), additional);
        case Op::Less:
          return ok(smt::FloatingPointLess(X, Y), additional);
        case Op::LessOrEqual:
          return ok(smt::FloatingPointLessOrEqual(X, Y), additional);
        case Op::Greater:
          return ok(smt::FloatingPointGreater(X, Y), additional);
        case Op::GreaterOrEqual:
          return ok(smt::FloatingPointGreaterOrEqual(X, Y), additional);
        case Op::Equal:
          return ok(smt::FloatingPointEquals(X, Y), additional);
        case Op::NotEqual:
          return ok(smt::Not(smt::FloatingPointEquals(X, Y)), additional);
        default:
          return fail(errors::ErrUnknownOperator, b, typ);
      }
    case PK::String:
      switch (b->Operator) {
        case Op::Add:
          return ok(smt::StringConcat(X, Y), additional);
        case Op::Equal:
          return ok(smt::Equals(X, Y), additional);
        case Op::NotEqual:
          return ok(smt::Not(smt::Equals(X, Y)), additional);
        case Op::HasPrefix:
          return ok(smt::StringHasPrefix(X, Y), additional);
        case Op::HasSuffix:
          return ok(smt::StringHasSuffix(X, Y), additional);
        case Op::CharactersWithin: {
          auto ranges = characterRanges(b->Y);
          if (ranges.empty()) return fail(errors::ErrMalformedData, b, typ);
          return ok(smt::StringCharactersWithin(X, ranges), additional);
        }
        case Op::InRegularLanguage: {
          // The literal is the language in the solver's terms, as the
          // engine wrote it from a pattern it checked.
          auto language = std::dynamic_pointer_cast<const ast::Literal>(b->Y);
          if (language == nullptr || language->Value.empty()) return fail(errors::ErrMalformedData, b, typ);
          return ok(smt::List(smt::Atom("str.in_re"), X, smt::Atom(language->Value)), additional);
        }
        default:
          return fail(errors::ErrUnknownOperator, b, typ);
      }
    default:
      return fail(errors::ErrUnknownType, b, typ);
  }
}

// An instance test the engine decided to encode (see the engine's handler):
// the value is a pointer to an object of a class, which is restricted to the
// registered classes at or below it.
EncodedTerm encodeInstanceOf(Path& path, const std::shared_ptr<ast::ExpressionInstanceOf>& n) {
  auto value = smtLibv2Expression(path, n->X);
  if (value.err) return value;
  auto t = n->X->ExpressionType(path.scope);
  if (t.err) return fail(t.err);
  auto tested = instanceTestedClass(path, t.value);
  if (tested.err) return fail(tested.err);
  if (tested.value == nullptr) return fail(errors::ErrUnsupportedType, n, t.value);
  auto encoded = encodeInstanceTest(path, *tested.value, n->Type, value.term);
  if (encoded.err) return fail(encoded.err);
  return ok(encoded.value.test, value.additional + smt::Assert(encoded.value.restriction));
}

// An element or a cast whose number the path fixed (a character of a text
// the path made, at a fixed index) goes to the solver as that number: the
// search in the text it would otherwise be costs the solver seconds on
// tables read character by character.
std::optional<EncodedTerm> fixedNumber(Path& path, const ast::ExpressionPtr& e) {
  auto v = path.ConstantInteger(e);
  if (!v) return std::nullopt;
  auto t = ast::ExpressionPrimitiveType(path.scope, e);
  if (t.err || t.value == nullptr || !t.value->IsIntegral() || t.value->Size > 64) return std::nullopt;
  auto l = std::make_shared<ast::Literal>();
  l->Type = t.value;
  l->Value = t.value->Unsigned ? std::to_string(static_cast<uint64_t>(*v)) : std::to_string(static_cast<int64_t>(*v));
  auto encoded = smtLibv2Literal(path, *l);
  if (encoded.err || !encoded.additional.empty()) return std::nullopt;
  return encoded;
}

}  // namespace

EncodedTerm smtLibv2Expression(Path& path, const ast::ExpressionPtr& e) {
  if (e == nullptr) return fail(internalError(errors::ErrUnknownNodeType));
  switch (e->KindId()) {
    case ast::NodeKind::Nil:
      return ok(smtLibv2NilPointer);
    case ast::NodeKind::Literal:
      return smtLibv2Literal(path, dynamic_cast<const ast::Literal&>(*e));
    case ast::NodeKind::Identifier:
      return ok(smt::Symbol(dynamic_cast<const ast::Identifier&>(*e).Name));
    case ast::NodeKind::Variable:
      return ok(smt::Symbol(dynamic_cast<const ast::Variable&>(*e).Name));
    case ast::NodeKind::VariableReference:
      return ok(smt::Symbol(dynamic_cast<const ast::VariableReference&>(*e).Reference));
    case ast::NodeKind::ExpressionSelect:
      return encodeSelect(path, std::static_pointer_cast<ast::ExpressionSelect>(e));
    case ast::NodeKind::ExpressionBinary:
      return encodeBinary(path, std::static_pointer_cast<ast::ExpressionBinary>(e));
    case ast::NodeKind::ExpressionUnary:
      return encodeUnary(path, std::static_pointer_cast<ast::ExpressionUnary>(e));
    case ast::NodeKind::ExpressionCast:
      if (auto fixed = fixedNumber(path, e)) return *fixed;
      return encodeCast(path, std::static_pointer_cast<ast::ExpressionCast>(e));
    case ast::NodeKind::ExpressionConvert:
      return encodeConvert(path, std::static_pointer_cast<ast::ExpressionConvert>(e));
    case ast::NodeKind::LiteralComposite:
      return smtLibv2LiteralComposite(path, std::static_pointer_cast<ast::LiteralComposite>(e));
    case ast::NodeKind::ExpressionIndex:
      if (auto fixed = fixedNumber(path, e)) return *fixed;
      // An entry of a table of texts or objects the path fixed is the value
      // the table holds there.
      if (auto fixed = path.FixedElement(e)) return smtLibv2Expression(path, fixed);
      return smtLibv2ExpressionIndex(path, std::static_pointer_cast<ast::ExpressionIndex>(e));
    case ast::NodeKind::ExpressionIndexOf:
      return smtLibv2ExpressionIndexOf(path, std::static_pointer_cast<ast::ExpressionIndexOf>(e));
    case ast::NodeKind::ExpressionReplace:
      return smtLibv2ExpressionReplace(path, std::static_pointer_cast<ast::ExpressionReplace>(e));
    case ast::NodeKind::ExpressionSlice:
      return smtLibv2ExpressionSlice(path, std::static_pointer_cast<ast::ExpressionSlice>(e));
    case ast::NodeKind::Make:
      return smtLibv2ExpressionMake(path, std::static_pointer_cast<ast::Make>(e));
    case ast::NodeKind::Append:
      return smtLibv2ExpressionAppend(path, std::static_pointer_cast<ast::Append>(e));
    case ast::NodeKind::ArrayStore:
      return smtLibv2ArrayStore(path, std::static_pointer_cast<ast::ArrayStore>(e));
    case ast::NodeKind::ExpressionInstanceOf:
      return encodeInstanceOf(path, std::static_pointer_cast<ast::ExpressionInstanceOf>(e));
    case ast::NodeKind::ExpressionConditional: {
      // A choice the engine made as a value (a character's case mapping);
      // the handlers fork on the conditionals a program writes.
      const auto& c = static_cast<const ast::ExpressionConditional&>(*e);
      auto condition = smtLibv2Expression(path, c.Condition);
      if (condition.err) return condition;
      auto then = smtLibv2Expression(path, c.Then);
      if (then.err) return then;
      auto otherwise = smtLibv2Expression(path, c.Else);
      if (otherwise.err) return otherwise;
      return ok(smt::If(condition.term, then.term, otherwise.term),
                condition.additional + then.additional + otherwise.additional);
    }
    default:
      return fail(errors::ErrUnknownNodeType, e);
  }
}

}  // namespace quillmark::symbolicexecution
