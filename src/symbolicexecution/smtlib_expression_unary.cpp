// The expression encoder's unary expressions: references and dereferences,
// lengths, keys and nil tests of collections, integer, boolean and float
// operators, and the distinct keys of maps.
#include <set>
#include <string>
#include <utility>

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
  bool collection = r != nullptr &&
                    (r->KindId() == ast::NodeKind::TypeMap ||
                     (r->KindId() == ast::NodeKind::TypeArray && !dynamic_cast<const ast::TypeArray&>(*r).IsStatic()));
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
  auto pointee = pointeeConstraints(path, u.X, x.term, t.value);
  if (pointee.err) return fail(pointee.err);
  x.additional += pointee.value;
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

namespace encoder {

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
          return ok(
              smt::If(smt::List(smtLibv2FieldPointerIsNil, X), smtLibv2BitVectorLiteral(*ast::TypeInteger32, "0"), L),
              C);
        }
        case UOp::Keys: {
          auto keyList = std::make_shared<ast::TypeArray>();
          keyList->Type = m->KeyType;
          keyList->IndexType = ast::TypeInteger8;
          if (auto err = path.AddType(keyList)) return fail(err);
          auto K = smtLibv2ConstructSlice(*keyList, smtLibv2MapKeys(*m, M), smtLibv2MapLength(*m, M));
          if (literal) return ok(K, C);
          return ok(
              smt::If(smt::List(smtLibv2FieldPointerIsNil, X), smtLibv2NilPointer, smtLibv2ConstructPointer(path, K)),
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
      if (u->Operator == UOp::ToUpperCase || u->Operator == UOp::ToLowerCase) {
        // A constant of the query tied to the text character by character
        // (the length stays): as a call of the recursive conversion, the
        // solver unfolded a concatenation per character.
        auto converted = smtLibv2TextCaseConstant(path, u->Operator == UOp::ToUpperCase, X);
        return ok(converted.term, C + converted.additional);
      }
      if (u->Operator != UOp::Length) return fail(errors::ErrUnknownOperator, u, typ);
      auto size = p->StringSize();
      if (size.err) return fail(size.err);
      auto length = smtLibv2IntegerAsBitVector(path, size.value->Size, smt::StringLength(X));
      return ok(length.term, C + length.additional);
    }
    default:
      return fail(errors::ErrUnknownType, u, typ);
  }
}

}  // namespace encoder

}  // namespace quillmark::symbolicexecution
