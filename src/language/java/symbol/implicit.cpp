// The implicit conversion pass: a freshly built model node gets the
// conversions Java makes without writing them (boxing, unboxing, enum
// boxing, boxed increments, assignment and invocation conversions). The
// pass looks only at the node it is handed and edits its children in place;
// nested nodes went through the pass when their own handlers returned.
#include "language/java/ast/names.h"
#include "language/java/symbol/conversions.h"
#include "model/ast/builders.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

using U = mast::ExpressionUnaryOperatorKind;

// Wraps the error and the node it concerns in a Problem of error severity. Unknown functions,
// wrong argument counts and illegal increments are reported this way, whereas failed type
// resolutions are passed on as they came.
ErrorPtr problemOf(const ErrorPtr& err, const mast::NodePtr& data) {
  return std::make_shared<errs::Problem>(errs::NewInternalError(err, data), "", errs::ProblemSeverityError);
}

// The boxing conversion to type, else the assignment conversion.
base::Result<mast::ExpressionPtr> convertForAssignment(transpiler& t, const mast::TypePtr& type,
                                                       const mast::ExpressionPtr& value) {
  // An ok result with a null value means that no boxing applies, and only then is the cast tried.
  // A failed boxing is returned at once, so the cast cannot hide its error.
  auto boxed = insertTypeBoxingConversion(t, type, value);
  if (!boxed.ok() || boxed.value != nullptr) return boxed;
  return insertTypeCastsConversionAndPromotion(t, type, value, javaConversionAndPromotionAssignment);
}

// Stores the conversion of slot into slot when there is one.
ErrorPtr replaceWith(mast::ExpressionPtr& slot, const base::Result<mast::ExpressionPtr>& converted) {
  // A null value in an ok result means "keep what is there". On failure the slot is left untouched
  // and the error goes to the caller.
  if (!converted.ok()) return converted.err;
  if (converted.value != nullptr) slot = converted.value;
  return nullptr;
}

// The named type behind references and pointers, none for other types.
base::Result<mast::TypeNamedPtr> namedTypeOf(transpiler& t, const mast::ExpressionPtr& e) {
  // A pointer to java/lang/Integer gives the Integer type, while a primitive int gives an ok
  // result holding null. Callers therefore test for the error first and for null second.
  auto type = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, e);
  if (!type.ok()) return type.err;
  return std::dynamic_pointer_cast<mast::TypeNamed>(type.value);
}

// The name is the full one with slashes, as TypeName() gives it; a simple name would not be found.
bool isBoxedClass(const std::string& name) {
  const auto& boxed = jast::JavaBoxedTypeToPrimitiveType();
  return boxed.find(name) != boxed.end();
}

// Of the unary operators only these four need the primitive value of their operand. With an
// Integer x, -x becomes -x.value; the operator's result is not boxed again here, since that
// depends on where it is used.
ErrorPtr unary(transpiler& t, mast::ExpressionUnary& n) {
  if (n.Operator == U::Plus || n.Operator == U::Negate || n.Operator == U::Complement || n.Operator == U::Not) {
    auto named = namedTypeOf(t, n.X);
    if (!named.ok()) return named.err;
    if (named.value != nullptr && isBoxedClass(named.value->TypeName())) {
      return replaceWith(n.X, convertClassExpressionToPrimitiveExpression(t, n.X));
    }
  }
  return nullptr;
}

// Converts the arguments to the parameter types of the function the call resolves to. Arguments
// before a failing one stay converted, as each is stored as soon as it is ready.
ErrorPtr call(transpiler& t, mast::Call& n) {
  if (auto err = n.ScopeVisit(*t.Scope)) return err;
  // Leaves the call's scope on every return below, errors included. It is created only after
  // ScopeVisit succeeded, so a failed visit is not followed by an exit.
  struct leave {
    transpiler& t;
    mast::Call& n;
    ~leave() { n.ScopeExit(*t.Scope); }
  } exit{t, n};
  mast::FunctionLookup found = t.Scope->GetFunctionWithEffectiveReceiver(n.Function);
  if (found.err != nullptr) return found.err;
  if (found.function == nullptr) return problemOf(errs::ErrUnknownFunction, n.Function);
  // The loop below indexes the parameters by argument position, so unequal counts must stop here;
  // three arguments for two parameters would read past the end.
  if (n.Arguments.size() != found.function->Parameters.size()) {
    return problemOf(errs::ErrCallHasIncorrectAmountOfParameters, n.Function);
  }
  for (size_t i = 0; i < n.Arguments.size(); ++i) {
    const auto& parameter = found.function->Parameters[i];
    if (parameter == nullptr) continue;
    // Arguments use the widening mode and not the assignment one because Java does not narrow
    // constants in calls: byte b = 1 compiles, but passing 1 to a byte parameter does not.
    if (auto err = replaceWith(n.Arguments[i], insertTypeCastsConversionAndPromotion(
                                                   t, parameter->Type, n.Arguments[i],
                                                   javaConversionAndPromotionWideningPrimitiveConversion))) {
      return err;
    }
  }
  return nullptr;
}

// Needs the enclosing function on the scope, whose first declared return type is the target. A
// return without a value has nothing to convert and passes before that lookup.
ErrorPtr returning(transpiler& t, mast::StatementReturn& n) {
  if (n.Returns.empty()) return nullptr;
  auto f = t.Scope->Function();
  if (!f.ok()) return errs::NewInternalError(errs::ErrEmptyStack);
  // Only Java that does not compile returns a value from a function without
  // result; it is reported, never converted.
  if (f.value->Returns.empty() || f.value->Returns[0] == nullptr) {
    return errs::NewInternalError(errs::ErrMissingReturnType, f.value);
  }
  return replaceWith(n.Returns[0], convertForAssignment(t, f.value->Returns[0]->Type, n.Returns[0]));
}

// A copy of a simple operand (a name or a selection on one), so that the
// operand of a boxed increment can stand twice in the tree; any other
// operand is shared.
mast::ExpressionPtr copyOperand(const mast::ExpressionPtr& e) {
  // Selections are copied down to their root: a.b becomes a new selection on a new identifier a.
  // For f().b only the selection is new, and the call below it remains the same node.
  if (auto identifier = std::dynamic_pointer_cast<mast::Identifier>(e)) return mast::NewIdentifier(identifier->Name);
  if (auto select = std::dynamic_pointer_cast<mast::ExpressionSelect>(e)) {
    auto copy = std::make_shared<mast::ExpressionSelect>();
    copy->Element = copyOperand(select->Element);
    copy->Selector = select->Selector;
    return copy;
  }
  return e;
}

// Reads the field that holds a box's primitive, turning x into x.value. It checks no types, so
// callers must know that the expression is a box.
mast::ExpressionPtr valueOf(mast::ExpressionPtr e) {
  auto select = std::make_shared<mast::ExpressionSelect>();
  select->Element = std::move(e);
  select->Selector = "value";
  return select;
}

}  // namespace

// An ok result with null means that the node stays, possibly with edited children; a non-null
// result is a replacement the caller must put in the node's place. Only increments and decrements
// of boxes give one. The scope must be the one in which the node's names resolve.
base::Result<mast::NodePtr> insertImplicitJavaCodeNode(transpiler& t, const mast::NodePtr& n) {
  if (n == nullptr) return mast::NodePtr();
  ErrorPtr err;
  switch (n->KindId()) {
    case mast::NodeKind::ExpressionUnary: {
      auto u = std::dynamic_pointer_cast<mast::ExpressionUnary>(n);
      // Checked before the other unary operators because a step on a box replaces the whole node
      // instead of editing its operand. For a primitive operand the replacement is null and the
      // node stays.
      if (u->Operator == U::PostIncrement || u->Operator == U::PostDecrement || u->Operator == U::PreIncrement ||
          u->Operator == U::PreDecrement) {
        auto replaced = insertImplicitJavaCodeIncrementAndDecrement(t, u);
        if (!replaced.ok()) return replaced.err;
        return mast::NodePtr(replaced.value);
      }
      err = unary(t, *u);
      break;
    }
    case mast::NodeKind::StatementDeclaration: {
      auto& d = dynamic_cast<mast::StatementDeclaration&>(*n);
      // Stops at the shorter list, so variables declared without a value are skipped, and at the
      // first error, so a later success cannot overwrite it.
      for (size_t i = 0; i < d.Type.size() && i < d.Value.size() && err == nullptr; ++i) {
        err = replaceWith(d.Value[i], convertForAssignment(t, d.Type[i], d.Value[i]));
      }
      break;
    }
    case mast::NodeKind::ExpressionSelect: {
      auto& s = dynamic_cast<mast::ExpressionSelect&>(*n);
      auto type = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, s.Element);
      if (!type.ok()) return type.err;
      // Only a selection on an enum value is rewritten: its element is wrapped by the enum boxing,
      // and the selector then applies to the result.
      if (auto e = std::dynamic_pointer_cast<mast::TypeEnum>(type.value)) {
        err = replaceWith(s.Element, enumBoxingCall(t, e, s.Element));
      }
      break;
    }
    case mast::NodeKind::Call:
      err = call(t, dynamic_cast<mast::Call&>(*n));
      break;
    case mast::NodeKind::LiteralComposite: {
      auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(n);
      // Called for its effect on array elements: with element type Integer, {1, 2} gets both
      // literals wrapped in place. The returned conversion is dropped because the composite itself
      // must stay; only the error matters.
      auto ignored = insertTypeBoxingConversion(t, composite->Type, composite);
      err = ignored.err;
      break;
    }
    case mast::NodeKind::Variable: {
      auto& v = dynamic_cast<mast::Variable&>(*n);
      if (v.DefaultValue != nullptr) err = replaceWith(v.DefaultValue, convertForAssignment(t, v.Type, v.DefaultValue));
      break;
    }
    case mast::NodeKind::StatementAssignmentMultiple: {
      auto& a = dynamic_cast<mast::StatementAssignmentMultiple&>(*n);
      // The target type is worked out per pair, since the left sides can differ in type. Boxing
      // goes first, and the casts are tried only when it yields nothing.
      for (size_t i = 0; i < a.X.size() && i < a.Y.size() && err == nullptr; ++i) {
        auto type = a.X[i]->ExpressionType(*t.Scope);
        if (!type.ok()) return type.err;
        auto boxed = insertTypeBoxingConversion(t, type.value, a.Y[i]);
        if (!boxed.ok()) return boxed.err;
        err = boxed.value != nullptr ? replaceWith(a.Y[i], boxed)
                                     : replaceWith(a.Y[i], insertAssignmentTypeCasts(t, a.X[i], a.Y[i]));
      }
      break;
    }
    case mast::NodeKind::StatementReturn:
      err = returning(t, dynamic_cast<mast::StatementReturn&>(*n));
      break;
    default:
      break;
  }
  if (err != nullptr) return err;
  return mast::NodePtr();
}

// Converts only between a primitive and its exact box, in either direction, and yields null for
// every other pairing so that the caller can try casts. The value is not stored anywhere, except
// for elements of an array literal, which are replaced in place.
base::Result<mast::ExpressionPtr> insertTypeBoxingConversion(transpiler& t, const mast::TypePtr& targetType,
                                                             const mast::ExpressionPtr& value) {
  if (targetType == nullptr || value == nullptr) return mast::ExpressionPtr();
  auto resolved = mast::ResolveWithPointers(*t.Scope, targetType);
  if (!resolved.ok()) return resolved.err;
  const mast::TypePtr& target = resolved.value;
  if (target == nullptr) return mast::ExpressionPtr();
  if (auto array = std::dynamic_pointer_cast<mast::TypeArray>(target)) {
    if (auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value)) {
      // Recursion handles nested literals: for Integer[][] the inner literals are visited with
      // target Integer[] and their elements with Integer. Since the edits happen in place, the
      // array itself reports no conversion.
      for (auto& element : composite->Values) {
        if (auto err = replaceWith(element, insertTypeBoxingConversion(t, array->Type, element))) return err;
      }
    }
    return mast::ExpressionPtr();
  }
  if (auto primitive = std::dynamic_pointer_cast<mast::TypePrimitive>(target)) {
    auto named = namedTypeOf(t, value);
    if (!named.ok()) return named.err;
    if (named.value == nullptr) return mast::ExpressionPtr();
    const std::string name = named.value->TypeName();
    // A String object is kept as it is whatever the table says, so this test has to come before
    // the lookup.
    if (name == "java/lang/String") return mast::ExpressionPtr();
    const auto& boxed = jast::JavaBoxedTypeToPrimitiveType();
    auto it = boxed.find(name);
    // The box's primitive must equal the target: an Integer is unboxed for an int target, but for
    // a long target the result is null and the widening is left to the casts.
    if (it == boxed.end() || jast::PrimitiveKey::Of(*it->second) != jast::PrimitiveKey::Of(*primitive)) {
      return mast::ExpressionPtr();
    }
    return convertClassExpressionToPrimitiveExpression(t, value);
  }
  if (auto named = std::dynamic_pointer_cast<mast::TypeNamed>(target)) {
    auto p = mast::ExpressionPrimitiveType(*t.Scope, value);
    if (!p.ok()) return p.err;
    // An int becomes an Integer only where Integer itself is the target. For Object or Long the
    // names differ and no boxing happens here.
    if (p.value != nullptr && jast::BoxedTypeOf(*p.value) == named->TypeName()) {
      return convertPrimitiveExpressionToClassExpression(t, value);
    }
  }
  return mast::ExpressionPtr();
}

// Fails, rather than yielding null, when the expression has no primitive type or that primitive
// has no box. The expression itself becomes the constructor's argument without a copy, so the
// caller should put the call in its old place.
base::Result<mast::ExpressionPtr> convertPrimitiveExpressionToClassExpression(transpiler& t,
                                                                              const mast::ExpressionPtr& in) {
  auto p = mast::ExpressionPrimitiveType(*t.Scope, in);
  if (!p.ok()) return p.err;
  if (p.value == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedTypeConversion, in));
  const std::string boxed = jast::BoxedTypeOf(*p.value);
  if (boxed.empty()) return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedTypeConversion, p.value));
  auto constructor = t.getBoxingConstructorName(boxed);
  if (!constructor.ok()) return constructor.err;
  auto c = std::make_shared<mast::Call>();
  c->Function = mast::NewIdentifier(constructor.value);
  c->Arguments.push_back(in);
  return mast::ExpressionPtr(c);
}

// Fails for anything that is not a box, so callers test the type first. The result is a field
// selection, and the box must not be null when it is evaluated.
base::Result<mast::ExpressionPtr> convertClassExpressionToPrimitiveExpression(transpiler& t,
                                                                              const mast::ExpressionPtr& in) {
  auto type = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, in);
  if (!type.ok()) return type.err;
  auto named = std::dynamic_pointer_cast<mast::TypeNamed>(type.value);
  if (named == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrNotATypeNamed, type.value));
  if (!isBoxedClass(named->TypeName())) {
    return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedTypeConversion, type.value));
  }
  return valueOf(in);
}

// Yields null when the operand is not of a named type, which leaves the node as it is. Otherwise
// the step is rewritten as an assignment of a new box, wrapped once more for the postfix forms.
base::Result<mast::ExpressionPtr> insertImplicitJavaCodeIncrementAndDecrement(
    transpiler& t, const std::shared_ptr<mast::ExpressionUnary>& in) {
  auto type = in->X->ExpressionType(*t.Scope);
  if (!type.ok()) return type.err;
  auto named = namedTypeOf(t, in->X);
  if (!named.ok()) return named.err;
  if (std::dynamic_pointer_cast<mast::TypeNamed>(type.value) == nullptr || named.value == nullptr) {
    return mast::ExpressionPtr();
  }
  const auto& boxed = jast::JavaBoxedTypeToPrimitiveType();
  auto it = boxed.find(named.value->TypeName());
  // A box around a non-numeric primitive, such as Boolean, cannot be stepped and is reported as a
  // problem.
  if (it == boxed.end() || !(it->second->IsNumeric())) return problemOf(errs::ErrIllegalOperator, in);

  // A box is never changed: the variable is bound to a new box holding the
  // stepped value, so other holders of the old box keep their value.
  const bool increment = in->Operator == U::PreIncrement || in->Operator == U::PostIncrement;
  const bool prefix = in->Operator == U::PreIncrement || in->Operator == U::PreDecrement;
  using B = mast::ExpressionBinaryOperatorKind;
  // Makes a new literal per use, because the postfix forms need the one twice and a node should
  // not stand in two places. Its type is the box's primitive, so a Long is stepped by a long.
  auto one = [&] { return mast::NewLiteral("1", it->second); };
  // The read uses a copy of the operand because the original becomes the target of the assignment
  // below.
  auto stepped = mast::NewBinary(increment ? B::Add : B::Subtract, valueOf(copyOperand(in->X)), one());
  auto box = convertPrimitiveExpressionToClassExpression(t, stepped);
  if (!box.ok()) return box.err;
  auto rebind = mast::NewAssignment(in->X, box.value);
  if (prefix) return mast::ExpressionPtr(rebind);
  // The postfix form yields the value before the step.
  auto before = mast::NewBinary(increment ? B::Subtract : B::Add, valueOf(rebind), one());
  return convertPrimitiveExpressionToClassExpression(t, before);
}

// Takes the target type from the left side as it resolves in the current scope. Boxing is not
// tried here, so the assignment case does that first; storing the result is up to the caller.
base::Result<mast::ExpressionPtr> insertAssignmentTypeCasts(transpiler& t, const mast::ExpressionPtr& x,
                                                            const mast::ExpressionPtr& y) {
  auto type = x->ExpressionType(*t.Scope);
  if (!type.ok()) return type.err;
  return insertTypeCastsConversionAndPromotion(t, type.value, y, javaConversionAndPromotionAssignment);
}

}  // namespace quillmark::language::java::symbol
