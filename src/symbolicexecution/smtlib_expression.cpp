// The expression encoder: leaves, field selections, comparisons and boolean
// connectives. Other expressions are refused (see the header).
#include "symbolicexecution/smtlib_expression.h"

#include "model/ast/engine_kinds.h"
#include "model/ast/resolve.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace errors = model::errors;
using Op = ast::ExpressionBinaryOperatorKind;

namespace {

EncodedTerm unsupported(const ast::ExpressionPtr& e) {
  return EncodedTerm{nullptr, "", internalError(errors::ErrUnsupportedNode, e)};
}

EncodedTerm ok(smt::TermPtr t, std::string additional = "") {
  return EncodedTerm{std::move(t), std::move(additional), nullptr};
}

bool isNil(const ast::ExpressionPtr& e) { return e != nullptr && e->KindId() == ast::NodeKind::Nil; }

EncodedTerm encodeSelect(Path& path, const std::shared_ptr<ast::ExpressionSelect>& s) {
  auto element = smtLibv2Expression(path, s->Element);
  if (element.err) return element;
  auto t = s->Element->ExpressionType(path.scope);
  if (t.err) return EncodedTerm{nullptr, "", t.err};
  auto r = ast::ResolveReferencesAndAliases(path.scope, t.value);
  if (r.err) return EncodedTerm{nullptr, "", r.err};
  ast::TypePtr structType = r.value;
  smt::TermPtr subject = element.term;
  if (structType != nullptr && structType->KindId() == ast::NodeKind::TypePointer) {
    auto to = ast::ResolveReferencesAndAliases(path.scope, dynamic_cast<const ast::TypePointer&>(*structType).Type);
    if (to.err) return EncodedTerm{nullptr, "", to.err};
    structType = to.value;
    subject = smt::List(smtLibv2FieldPointerContents, subject);
  }
  if (structType == nullptr || (structType->KindId() != ast::NodeKind::TypeStruct &&
                                structType->KindId() != ast::NodeKind::TypeGenericInstance)) {
    return unsupported(s);
  }
  return ok(smtLibv2FieldAccess(structType, s->Selector, subject), element.additional);
}

EncodedTerm encodeBinary(Path& path, const std::shared_ptr<ast::ExpressionBinary>& b) {
  if ((b->Operator == Op::Equal || b->Operator == Op::NotEqual) && (isNil(b->X) || isNil(b->Y))) {
    const auto& other = isNil(b->X) ? b->Y : b->X;
    auto x = smtLibv2ExpressionOrNil(path, other, nullptr);
    if (x.err) return x;
    auto isNilTerm = smt::List(smtLibv2FieldPointerIsNil, x.term);
    return ok(b->Operator == Op::Equal ? isNilTerm : smt::Not(isNilTerm), x.additional);
  }
  auto x = smtLibv2Expression(path, b->X);
  if (x.err) return x;
  auto y = smtLibv2Expression(path, b->Y);
  if (y.err) return y;
  std::string additional = x.additional + y.additional;
  switch (b->Operator) {
    case Op::Equal:
      return ok(smt::Equals(x.term, y.term), additional);
    case Op::NotEqual:
      return ok(smt::Not(smt::Equals(x.term, y.term)), additional);
    case Op::And:
      return ok(smt::And({x.term, y.term}), additional);
    case Op::Or:
      return ok(smt::Or({x.term, y.term}), additional);
    case Op::Less:
    case Op::LessOrEqual:
    case Op::Greater:
    case Op::GreaterOrEqual:
      break;
    default:
      return unsupported(b);
  }
  auto t = b->X->ExpressionType(path.scope);
  if (t.err) return EncodedTerm{nullptr, "", t.err};
  auto r = ast::ResolveReferencesAndAliases(path.scope, t.value);
  if (r.err) return EncodedTerm{nullptr, "", r.err};
  auto p = std::dynamic_pointer_cast<ast::TypePrimitive>(r.value);
  if (p == nullptr || !p->IsIntegral()) return unsupported(b);
  if (p->Unsigned) {
    switch (b->Operator) {
      case Op::Less:
        return ok(smt::BitVectorUnsignedLess(x.term, y.term), additional);
      case Op::LessOrEqual:
        return ok(smt::BitVectorUnsignedLessOrEqual(x.term, y.term), additional);
      case Op::Greater:
        return ok(smt::BitVectorUnsignedLess(y.term, x.term), additional);
      default:
        return ok(smt::BitVectorUnsignedGreaterOrEqual(x.term, y.term), additional);
    }
  }
  switch (b->Operator) {
    case Op::Less:
      return ok(smt::BitVectorSignedLess(x.term, y.term), additional);
    case Op::LessOrEqual:
      return ok(smt::BitVectorSignedLessOrEqual(x.term, y.term), additional);
    case Op::Greater:
      return ok(smt::BitVectorSignedGreater(x.term, y.term), additional);
    default:
      return ok(smt::BitVectorSignedGreaterOrEqual(x.term, y.term), additional);
  }
}

// "&x": a new memory object holding x; a value without an Any constructor
// of its own goes into its pointer type's box.
EncodedTerm encodeReference(Path& path, const ast::ExpressionUnary& u) {
  auto x = smtLibv2Expression(path, u.X);
  if (x.err) return x;
  auto t = u.X->ExpressionType(path.scope);
  if (t.err) return EncodedTerm{nullptr, "", t.err};
  auto pointer = std::make_shared<ast::TypePointer>();
  pointer->Type = t.value;
  auto boxed = smtLibv2PointerIsBoxed(path, pointer);
  if (boxed.err) return EncodedTerm{nullptr, "", boxed.err};
  smt::TermPtr value = x.term;
  if (boxed.value) {
    // Registers the box's constructor.
    auto sort = smtLibv2Type(path, pointer);
    if (sort.err) return EncodedTerm{nullptr, "", sort.err};
    value = smt::List(smtLibv2TypeID(pointer), value);
  }
  return ok(smtLibv2ConstructPointer(path, value), x.additional);
}

}  // namespace

EncodedTerm smtLibv2Expression(Path& path, const ast::ExpressionPtr& e) {
  if (e == nullptr) return EncodedTerm{nullptr, "", internalError(errors::ErrUnsupportedNode)};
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
    case ast::NodeKind::ExpressionUnary: {
      const auto& u = dynamic_cast<const ast::ExpressionUnary&>(*e);
      if (u.Operator == ast::ExpressionUnaryOperatorKind::Reference) return encodeReference(path, u);
      if (u.Operator != ast::ExpressionUnaryOperatorKind::Not) return unsupported(e);
      auto x = smtLibv2Expression(path, u.X);
      if (x.err) return x;
      return ok(smt::Not(x.term), x.additional);
    }
    default:
      return unsupported(e);
  }
}

}  // namespace quillmark::symbolicexecution
