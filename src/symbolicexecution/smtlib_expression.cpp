// The expression encoder: the dispatcher, leaves, member selection, binary
// and unary expressions (with the overflow conditions and the distinctness
// of map keys), casts and conversions to text.
#include "symbolicexecution/smtlib_expression.h"

#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "mathutil/mathutil.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace errors = model::errors;
using Op = ast::ExpressionBinaryOperatorKind;
using UOp = ast::ExpressionUnaryOperatorKind;
using PK = ast::TypePrimitiveKind;

namespace {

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

EncodedTerm ok(smt::TermPtr t, std::string additional = "") {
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

// ---- Member selection ----

// The part of class ancestor inside object, an object of the class owner:
// (* (<owner>.@<p1> object)), then (* (<p1>.@<p2> …)) down to that class.
// Null when no chain of class parts leads there (a part of a generic
// instance, whose contents have a constructor of their own, is not
// followed).
base::Result<smt::TermPtr> ancestorPart(Path& path, const ast::TypePtr& owner, const ast::TypeStruct& ownerStruct,
                                        const std::string& ancestor, const smt::TermPtr& object) {
  for (const auto& entry : ownerStruct.Inherits) {
    auto r = ast::ResolveReferencesAndPointers(path.scope, entry);
    if (r.err) return r.err;
    auto parent = std::dynamic_pointer_cast<ast::TypeStruct>(r.value);
    if (parent == nullptr || parent->IsInterface()) continue;
    auto part = smt::List(smtLibv2FieldPointerContents,
                          smtLibv2FieldAccess(owner, ast::InheritedFieldName(parent->Name), object));
    if (parent->Name == ancestor) return part;
    auto deeper = ancestorPart(path, parent, *parent, ancestor, part);
    if (deeper.err || deeper.value != nullptr) return deeper;
  }
  return smt::TermPtr();
}

// A field read through a pointer to a class: an upcast keeps the object as
// it is, so the pointer may hold an object of a registered subclass, whose
// field lives in its part of that class. The read follows the object's own
// class: (ite (is-<sub> o) (<class>.f <part of sub>) … (<class>.f o)).
base::Result<smt::TermPtr> selectThroughObjectClass(Path& path, const ast::TypePtr& pointerType,
                                                    const ast::TypePtr& structType, const std::string& selector,
                                                    const smt::TermPtr& object, smt::TermPtr own) {
  const auto& structure = dynamic_cast<const ast::TypeStruct&>(*structType);
  auto below = smtLibv2RegisteredSubclasses(path, pointerType);
  if (below.err) return below.err;
  smt::TermPtr term = std::move(own);
  for (auto u = below.value.rbegin(); u != below.value.rend(); ++u) {
    auto sub = ast::ResolveReferencesAndAliases(path.scope, *u);
    if (sub.err) return sub.err;
    auto subStruct = std::dynamic_pointer_cast<ast::TypeStruct>(sub.value);
    if (subStruct == nullptr) continue;
    auto part = ancestorPart(path, *u, *subStruct, structure.Name, object);
    if (part.err) return part.err;
    if (part.value == nullptr) continue;
    term = smt::If(smtLibv2IsType(*u, object), smtLibv2FieldAccess(structType, selector, part.value), term);
  }
  return term;
}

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
  if (throughPointer && structType->KindId() == ast::NodeKind::TypeStruct) {
    auto followed = selectThroughObjectClass(path, r.value, structType, s->Selector, subject, read);
    if (followed.err) return fail(followed.err);
    read = followed.value;
  }
  return ok(read, element.additional);
}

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
      if (p != nullptr && p->Kind == PK::String) out = LengthBounds{0, kTextLengthBound, true};
      break;
    }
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
  if (!x) return ok(nullptr);
  auto y = lengthBounds(path, b.Y, typ.value);
  if (!y || !(x->hasLength || y->hasLength)) return ok(nullptr);
  auto X = encodeLengthArithmetic(path, b.X);
  if (X.err) return X;
  auto Y = encodeLengthArithmetic(path, b.Y);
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

// Whether the comparison is (* p) == C{p.f, …}, the form that asks whether
// the object p points to is one of the class C itself (every value a field
// of that same p): its own fields always equal themselves, so it holds
// exactly when the object has C's constructor.
// Whether a and b name the same value: one node, versions of one variable,
// or the same selection on such.
bool sameOperand(const ast::ExpressionPtr& a, const ast::ExpressionPtr& b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr || a->KindId() != b->KindId()) return false;
  switch (a->KindId()) {
    case ast::NodeKind::Variable:
      return dynamic_cast<const ast::Variable&>(*a).Name == dynamic_cast<const ast::Variable&>(*b).Name;
    case ast::NodeKind::VariableReference:
      return dynamic_cast<const ast::VariableReference&>(*a).Reference ==
             dynamic_cast<const ast::VariableReference&>(*b).Reference;
    case ast::NodeKind::ExpressionSelect: {
      const auto& x = dynamic_cast<const ast::ExpressionSelect&>(*a);
      const auto& y = dynamic_cast<const ast::ExpressionSelect&>(*b);
      return x.Selector == y.Selector && sameOperand(x.Element, y.Element);
    }
    default:
      return false;
  }
}

bool isClassTest(const ast::ExpressionBinary& b) {
  auto object = std::dynamic_pointer_cast<ast::ExpressionUnary>(b.X);
  auto rebuilt = std::dynamic_pointer_cast<ast::LiteralComposite>(b.Y);
  if (object == nullptr || object->Operator != UOp::Dereference || rebuilt == nullptr) return false;
  for (const auto& v : rebuilt->Values) {
    auto field = std::dynamic_pointer_cast<ast::ExpressionSelect>(v);
    if (field == nullptr || !sameOperand(field->Element, object->X)) return false;
  }
  return true;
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
    case ast::NodeKind::TypeStruct: {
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
          return ok(smt::And({X, Y}), additional);
        case Op::Or:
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
          return ok(smt::FloatingPointRemainder(X, Y), additional);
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
        default:
          return fail(errors::ErrUnknownOperator, b, typ);
      }
    default:
      return fail(errors::ErrUnknownType, b, typ);
  }
}

// ---- Unary expressions ----

// "&x": a new memory object holding x; a value without an Any constructor
// of its own goes into its pointer type's box. A slice or map value that is
// no variable (a literal, the collection after a store) already is an Any:
// "&" then only makes it the contents of a pointer, which is how variables of
// those types hold their values.
EncodedTerm encodeReference(Path& path, const ast::ExpressionUnary& u, EncodedTerm x) {
  auto t = u.X->ExpressionType(path.scope);
  if (t.err) return fail(t.err);
  auto resolved = ast::ResolveReferencesAndAliases(path.scope, t.value);
  if (resolved.err) return fail(resolved.err);
  const auto& r = resolved.value;
  bool collection = r != nullptr && (r->KindId() == ast::NodeKind::TypeMap ||
                                     (r->KindId() == ast::NodeKind::TypeArray &&
                                      !dynamic_cast<const ast::TypeArray&>(*r).IsStatic()));
  if (collection && !isAssignableToPointer(u.X, t.value)) {
    return ok(smtLibv2ConstructPointer(path, x.term), x.additional);
  }
  auto pointer = std::make_shared<ast::TypePointer>();
  pointer->Type = t.value;
  auto boxed = smtLibv2PointerIsBoxed(path, pointer);
  if (boxed.err) return fail(boxed.err);
  smt::TermPtr value = x.term;
  if (boxed.value) {
    // Registers the box's constructor.
    auto sort = smtLibv2Type(path, pointer);
    if (sort.err) return fail(sort.err);
    value = smt::List(smtLibv2TypeID(pointer), value);
  }
  return ok(smtLibv2ConstructPointer(path, value), x.additional);
}

// "*p": the pointed-to value, taken out of its box where "&" boxed it.
EncodedTerm encodeDereference(Path& path, const ast::ExpressionUnary& u, EncodedTerm x) {
  auto contents = smt::List(smtLibv2FieldPointerContents, x.term);
  auto t = ast::ResolveExpressionType(path.scope, u.X);
  if (t.err || t.value == nullptr || t.value->KindId() != ast::NodeKind::TypePointer) {
    return ok(contents, x.additional);
  }
  auto boxed = smtLibv2PointerIsBoxed(path, t.value);
  if (boxed.err) return fail(boxed.err);
  if (!boxed.value) return ok(contents, x.additional);
  return ok(smtLibv2BoxValue(t.value, contents), x.additional);
}

}  // namespace

base::Result<std::string> smtLibv2DistinctKeysConstraint(Path& path, const std::shared_ptr<ast::TypeMap>& m,
                                                         const smt::TermPtr& mapVariable, const smt::TermPtr& theMap) {
  using R = base::Result<std::string>;
  // Raises for a term that is no versioned formula name.
  const std::string base = nameOfSSAVariableName(mapVariable->StringOneLine());
  static const std::string stashKey = "ensuredDistinctKeysForMaps";
  // The entry holds a shared set (as the constraint pass makes it); a new
  // set is stored rather than the shared one changed, since clones of the
  // path share their stash values.
  auto handled = std::make_shared<std::set<std::string>>();
  if (auto it = path.stash.find(stashKey); it != path.stash.end()) {
    if (auto* s = std::any_cast<std::shared_ptr<std::set<std::string>>>(&it->second); s != nullptr && *s != nullptr) {
      if ((*s)->count(base) != 0) return R(std::string());
      *handled = **s;
    }
  }
  handled->insert(base);
  path.stash[stashKey] = handled;
  auto keySort = smtLibv2Type(path, m->KeyType);
  if (keySort.err) return R(keySort.err);
  auto length = smtLibv2MapLength(*m, theMap);
  auto keys = smtLibv2MapKeys(*m, theMap);
  std::string out;
  const int64_t domain = smallDomain(m->KeyType);
  if (domain > 0) {
    // Fewer than 32 key values: 32 distinct slots cannot exist, so only the
    // keys below the length are pairwise distinct, and the length is bounded
    // by the number of values.
    smt::Terms pairs;
    for (int64_t i = 0; i < domain; ++i) {
      for (int64_t j = i + 1; j < domain; ++j) {
        auto I = smtLibv2BitVectorLiteral(*ast::TypeInteger8, std::to_string(i));
        auto J = smtLibv2BitVectorLiteral(*ast::TypeInteger8, std::to_string(j));
        pairs.push_back(smt::Implies(smt::BitVectorUnsignedLess(J, length),
                                     smt::Not(smt::Equals(smt::ArraySelect(keys, I), smt::ArraySelect(keys, J)))));
      }
    }
    if (!pairs.empty()) out += smt::Assert(pairs.size() == 1 ? pairs.front() : smt::And(pairs));
    out += smt::Assert(smt::BitVectorUnsignedLessOrEqual(
        length, smtLibv2BitVectorLiteral(*ast::TypeInteger8, std::to_string(domain))));
    return R(out);
  }
  auto spare = path.smtLibv2Temporary("spare-keys");
  out += smt::DeclareConstant(spare, smt::TypeArray(smt::TypeBitVector(8), keySort.value));
  smt::Terms slots;
  for (int i = 0; i < 32; ++i) {
    auto I = smtLibv2BitVectorLiteral(*ast::TypeInteger8, std::to_string(i));
    slots.push_back(smt::ArraySelect(smt::If(smt::BitVectorUnsignedLess(I, length), keys, spare), I));
  }
  out += smt::Assert(smt::Distinct(slots));
  out += smt::Assert(smt::BitVectorUnsignedLessOrEqual(length, smtLibv2BitVectorLiteral(*ast::TypeInteger8, "32")));
  return R(out);
}

namespace {

EncodedTerm encodeUnary(Path& path, const std::shared_ptr<ast::ExpressionUnary>& u) {
  auto x = smtLibv2Expression(path, u->X);
  if (x.err) return x;
  if (u->Operator == UOp::Reference) return encodeReference(path, *u, std::move(x));
  if (u->Operator == UOp::Dereference) return encodeDereference(path, *u, std::move(x));
  auto t = ast::ResolveExpressionType(path.scope, u->X);
  if (t.err) return fail(t.err);
  ast::TypePtr typ = t.value;
  if (typ != nullptr) {
    auto r = ast::resolveAllReferences(path.scope, typ, true);
    if (r.err) return fail(r.err);
    typ = r.value;
  }
  if (typ == nullptr) return fail(errors::ErrUnknownType, u, typ);
  const auto& X = x.term;
  std::string C = x.additional;
  if (auto a = std::dynamic_pointer_cast<ast::TypeArray>(typ); a != nullptr && !a->IsStatic()) {
    if (auto err = path.AddType(a)) return fail(err);
  }
  switch (typ->KindId()) {
    case ast::NodeKind::TypeMap: {
      auto m = std::static_pointer_cast<ast::TypeMap>(typ);
      const bool literal = isComposite(u->X);
      auto M = mapValue(u->X, X);
      if (!literal) {
        auto distinct = smtLibv2DistinctKeysConstraint(path, m, X, M);
        if (distinct.err) return fail(distinct.err);
        C += distinct.value;
      }
      switch (u->Operator) {
        case UOp::Length: {
          auto L = smt::BitVectorExtendWithSignBit(24, smtLibv2MapLength(*m, M));
          if (literal) return ok(L, C);
          return ok(smt::If(smt::List(smtLibv2FieldPointerIsNil, X),
                            smtLibv2BitVectorLiteral(*ast::TypeInteger32, "0"), L),
                    C);
        }
        case UOp::Keys: {
          auto keyList = std::make_shared<ast::TypeArray>();
          keyList->Type = m->KeyType;
          keyList->IndexType = ast::TypeInteger8;
          if (auto err = path.AddType(keyList)) return fail(err);
          auto K = smtLibv2ConstructSlice(*keyList, smtLibv2MapKeys(*m, M), smtLibv2MapLength(*m, M));
          if (literal) return ok(K, C);
          return ok(smt::If(smt::List(smtLibv2FieldPointerIsNil, X), smtLibv2NilPointer,
                            smtLibv2ConstructPointer(path, K)),
                    C);
        }
        case UOp::IsNil:
          if (literal) return fail(errors::ErrUnsupportedOperand, u, typ);
          return ok(smt::List(smtLibv2FieldPointerIsNil, X), C);
        default:
          return fail(errors::ErrUnknownOperator, u, typ);
      }
    }
    case ast::NodeKind::TypeArray: {
      auto a = std::static_pointer_cast<ast::TypeArray>(typ);
      if (u->Operator == UOp::Length) {
        if (a->IsStatic()) return ok(smtLibv2BitVectorLiteral(*a->IndexType, std::to_string(a->Size)), C);
        if (isComposite(u->X)) return ok(smtLibv2SliceLength(*a, X), C);
        return ok(smtLibv2SliceLengthNilable(*a, X), C);
      }
      if (u->Operator == UOp::IsNil && !a->IsStatic()) return ok(smt::List(smtLibv2FieldPointerIsNil, X), C);
      return fail(errors::ErrUnknownOperator, u, typ);
    }
    case ast::NodeKind::TypePointer:
      if (u->Operator == UOp::IsNil) return ok(smt::List(smtLibv2FieldPointerIsNil, X), C);
      if (u->Operator == UOp::AddressOf) return ok(smt::List(smtLibv2MemoryAddressIdentifier, X), C);
      return fail(errors::ErrUnknownOperator, u, typ);
    case ast::NodeKind::TypeStruct:
      if (!isInterface(typ)) return fail(errors::ErrUnknownType, u, typ);
      if (u->Operator == UOp::IsNil) return ok(smt::List(smtLibv2FieldPointerIsNil, X), C);
      return fail(errors::ErrUnknownOperator, u, typ);
    case ast::NodeKind::TypePrimitive:
      break;
    default:
      return fail(errors::ErrUnknownType, u, typ);
  }
  auto p = std::static_pointer_cast<ast::TypePrimitive>(typ);
  switch (p->Kind) {
    case PK::Int:
    case PK::Char:
      switch (u->Operator) {
        case UOp::Plus:
          return ok(X, C);
        case UOp::Negate:
          return ok(smt::BitVectorNegation(X), C);
        case UOp::Complement:
          return ok(smt::BitVectorNot(X), C);
        case UOp::NegateSignedNoOverflow: {
          auto min = minimumOfWidth(p->Size);
          if (min.err) return fail(min.err);
          return ok(smt::Not(smt::Equals(X, min.value)), C);
        }
        default:
          return fail(errors::ErrUnknownOperator, u, typ);
      }
    case PK::Bool:
      if (u->Operator == UOp::Not) return ok(smt::Not(X), C);
      return fail(errors::ErrUnknownOperator, u, typ);
    case PK::Float:
      if (u->Operator == UOp::Plus) return ok(X, C);
      if (u->Operator == UOp::Negate) return ok(smt::FloatingPointNegation(X), C);
      return fail(errors::ErrUnknownOperator, u, typ);
    case PK::String: {
      if (u->Operator != UOp::Length) return fail(errors::ErrUnknownOperator, u, typ);
      auto size = p->StringSize();
      if (size.err) return fail(size.err);
      return ok(smt::ConvertIntToBitVector(size.value->Size, smt::StringLength(X)), C);
    }
    default:
      return fail(errors::ErrUnknownType, u, typ);
  }
}

// ---- Casts and conversions ----

EncodedTerm encodeCast(Path& path, const std::shared_ptr<ast::ExpressionCast>& c) {
  auto types = c->VerifyCast(path.scope);
  if (types.err) return fail(types.err, c);
  const auto& from = types.value.from;
  const auto& into = types.value.into;
  if (from == nullptr) return ok(smtLibv2NilPointer);
  if (from->KindId() == ast::NodeKind::TypePointer) return smtLibv2Expression(path, c->X);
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
    if (f->Kind != PK::Int && f->Kind != PK::Char && f->Kind != PK::Float) return fail(errors::ErrUnsupportedTypeCast, c);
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
      auto digits = smt::ConvertIntToString(smt::ConvertBitVectorToNat(X));
      if (f->Unsigned) return ok(digits, x.additional);
      // The negation of a negative value read unsigned is its magnitude, the
      // most negative value included.
      auto negative = smt::Equals(smt::BitVectorExtract(n - 1, n - 1, X), smt::BitVectorLiteralBinary("1"));
      auto magnitude = smt::ConvertIntToString(smt::ConvertBitVectorToNat(smt::BitVectorNegation(X)));
      return ok(smt::If(negative, smt::StringConcat(smt::StringLiteral("-"), magnitude), digits), x.additional);
    }
    case PK::Char:
      return ok(smt::StringFromCode(smt::ConvertBitVectorToInt(8, smt::BitVectorExtract(7, 0, X))), x.additional);
    case PK::Bool:
      return ok(smt::If(X, smt::StringLiteral("true"), smt::StringLiteral("false")), x.additional);
    default:
      return fail(errors::ErrUnsupportedTypeConversion, c);
  }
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
      return encodeCast(path, std::static_pointer_cast<ast::ExpressionCast>(e));
    case ast::NodeKind::ExpressionConvert:
      return encodeConvert(path, std::static_pointer_cast<ast::ExpressionConvert>(e));
    case ast::NodeKind::LiteralComposite:
      return smtLibv2LiteralComposite(path, std::static_pointer_cast<ast::LiteralComposite>(e));
    case ast::NodeKind::ExpressionIndex:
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
    default:
      return fail(errors::ErrUnknownNodeType, e);
  }
}

}  // namespace quillmark::symbolicexecution
