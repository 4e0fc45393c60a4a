// The implicit conversion pass: a freshly built model node gets the
// conversions Java makes without writing them (boxing, unboxing, enum
// boxing, boxed increments, assignment and invocation conversions). The
// pass looks only at the node it is handed and edits its children in place;
// nested nodes went through the pass when their own handlers returned.
#include <functional>

#include "language/java/ast/names.h"
#include "language/java/symbol/conversions/conversion_nodes.h"
#include "language/java/symbol/conversions/conversions.h"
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

// The boxing conversion to type, else the assignment conversion.
base::Result<mast::ExpressionPtr> convertForAssignment(transpiler& t, const mast::TypePtr& type,
                                                       const mast::ExpressionPtr& value) {
  // A result that is ok but holds null means no conversion applies, so that case alone falls
  // through to the assignment conversion. An error or a finished boxing is returned at once.
  auto boxed = insertTypeBoxingConversion(t, type, value);
  if (!boxed.ok() || boxed.value != nullptr) return boxed;
  return insertTypeCastsConversionAndPromotion(t, type, value, javaConversionAndPromotionAssignment);
}

// Stores the conversion of slot into slot when there is one.
ErrorPtr replaceWith(mast::ExpressionPtr& slot, const base::Result<mast::ExpressionPtr>& converted) {
  // Null without an error leaves the slot as it was, so callers can pass a conversion's result
  // straight in without checking whether it applied.
  if (!converted.ok()) return converted.err;
  if (converted.value != nullptr) slot = converted.value;
  return nullptr;
}

// Java's unary operators unbox their operand and promote it; the other
// unary nodes (references, lengths, nil checks) take it as it is.
ErrorPtr unary(transpiler& t, mast::ExpressionUnary& n) {
  if (n.Operator != U::Plus && n.Operator != U::Negate && n.Operator != U::Complement && n.Operator != U::Not) {
    return nullptr;
  }
  auto named = namedTypeOf(t, n.X);
  if (!named.ok()) return named.err;
  // Unboxing is stored into n.X before the promotion below reads it. For -x with a Byte x, the
  // promotion therefore sees the byte value and not the box.
  if (named.value != nullptr && isBoxedClass(named.value->TypeName())) {
    if (auto err = replaceWith(n.X, convertClassExpressionToPrimitiveExpression(t, n.X))) return err;
  }
  return replaceWith(n.X, insertTypeCastsUnaryNumericPromotion(t, n.X));
}

// In an enum's own methods `this` is the companion object while a constant
// is an enum value: `this == A` compares the companion objects, so the
// enum operand is boxed into its constant's object. True when an operand
// was boxed.
base::Result<bool> boxEnumAgainstCompanion(transpiler& t, mast::ExpressionBinary& n) {
  // Yields null both for an operand without a type and for one whose resolved type is not an enum.
  // The loop below treats the two alike and moves on to the other side.
  auto enumOf = [&](const mast::ExpressionPtr& e) -> base::Result<std::shared_ptr<mast::TypeEnum>> {
    auto type = e->ExpressionType(*t.Scope);
    if (!type.ok()) return type.err;
    if (type.value == nullptr) return std::shared_ptr<mast::TypeEnum>();
    auto resolved = mast::ResolveWithPointers(*t.Scope, type.value);
    if (!resolved.ok()) return resolved.err;
    return std::dynamic_pointer_cast<mast::TypeEnum>(resolved.value);
  };
  // The empty string stands for "not a struct". It is compared with a companion name below, so no
  // separate check is needed there.
  auto structOf = [&](const mast::ExpressionPtr& e) -> base::Result<std::string> {
    auto type = e->ExpressionType(*t.Scope);
    if (!type.ok()) return type.err;
    if (type.value == nullptr) return std::string();
    auto resolved = mast::ResolveWithPointers(*t.Scope, type.value);
    if (!resolved.ok()) return resolved.err;
    auto s = std::dynamic_pointer_cast<mast::TypeStruct>(resolved.value);
    return s != nullptr ? s->Name : std::string();
  };
  for (int side = 0; side < 2; ++side) {
    // A reference to the child pointer, not a copy: the assignment at the end of the loop body
    // writes the boxed enum into n.X or n.Y itself.
    mast::ExpressionPtr& value = side == 0 ? n.X : n.Y;
    const mast::ExpressionPtr& other = side == 0 ? n.Y : n.X;
    if (value == nullptr || other == nullptr) return false;
    auto e = enumOf(value);
    if (!e.ok()) return e.err;
    if (e.value == nullptr) continue;
    auto companion = structOf(other);
    if (!companion.ok()) return companion.err;
    // The struct has to be the companion of this very enum. Comparing an enum with some other
    // struct leaves both operands as they are.
    if (companion.value != jast::EnumCompanionName(e.value->Name)) continue;
    auto boxed = enumBoxingCall(t, e.value, value);
    if (!boxed.ok()) return boxed.err;
    if (boxed.value == nullptr) return false;
    value = boxed.value;
    return true;
  }
  return false;
}

// The operands of a binary expression: string concatenation (which
// replaces the node), else the first of numeric promotion, reference
// widening and unboxing that changes an operand. An assignment takes only
// the conversion of its value.
base::Result<mast::NodePtr> binary(transpiler& t, mast::ExpressionBinary& n) {
  using B = mast::ExpressionBinaryOperatorKind;
  // Concatenation is tried before any promotion because it yields a new node in place of n. A null
  // result means the plus is not a concatenation and is handled like the other operators.
  if (n.Operator == B::Add) {
    auto joined = concatStrings(t, n.X, n.Y);
    if (!joined.ok()) return joined.err;
    if (joined.value != nullptr) return mast::NodePtr(joined.value);
  }
  // Stores the replacements that are present and tells whether there were any. The steps below use
  // that answer to stop after the first one that changed an operand.
  auto apply = [&](const operandReplacements& r) {
    if (r.x != nullptr) n.X = r.x;
    if (r.y != nullptr) n.Y = r.y;
    return r.x != nullptr || r.y != nullptr;
  };
  // This has to come before the numeric and reference steps: once an enum operand is boxed the
  // comparison is settled, and none of them runs on it.
  if (n.Operator == B::Equal || n.Operator == B::NotEqual) {
    auto boxed = boxEnumAgainstCompanion(t, n);
    if (!boxed.ok()) return boxed.err;
    if (boxed.value) return mast::NodePtr();
  }
  auto promoted = insertTypeCastsBinaryNumericPromotion(t, n);
  if (!promoted.ok()) return promoted.err;
  // An assignment stops here even when nothing changed. The later steps may replace n.X, which in
  // an assignment is the target and not a value to convert.
  if (apply(promoted.value) || n.Operator == B::Assign) return mast::NodePtr();
  auto widened = insertTypeCastWideningReferenceConversion(t, n.X, n.Y);
  if (!widened.ok()) return widened.err;
  if (apply(widened.value)) return mast::NodePtr();
  auto unboxed = insertTypeUnboxingForExpressionBinary(t, n);
  if (!unboxed.ok()) return unboxed.err;
  // Whether anything changed no longer matters, since no step follows.
  apply(unboxed.value);
  return mast::NodePtr();
}

// All replacements are computed from the untouched node before the first one is stored, so
// converting one branch cannot influence how the other is judged. A null member keeps the existing
// child.
ErrorPtr conditional(transpiler& t, mast::ExpressionConditional& n) {
  auto converted = insertTypeCastsConditionalConversion(t, n);
  if (!converted.ok()) return converted.err;
  if (converted.value.condition != nullptr) n.Condition = converted.value.condition;
  if (converted.value.thenBranch != nullptr) n.Then = converted.value.thenBranch;
  if (converted.value.elseBranch != nullptr) n.Else = converted.value.elseBranch;
  return nullptr;
}

// Converts the arguments to the types of the parameters they are passed to. The function has to be
// resolvable from the current scope; an unknown one is reported as a problem instead of leaving
// the call unconverted.
ErrorPtr call(transpiler& t, mast::Call& n) {
  // When this fails the guard below does not exist yet, so ScopeExit runs only after a successful
  // visit.
  if (auto err = n.ScopeVisit(*t.Scope)) return err;
  // Leaves the scope in its destructor, so that the early error returns below and the normal end
  // all undo the visit. It holds references and must not outlive this function body.
  struct leave {
    transpiler& t;
    mast::Call& n;
    ~leave() { n.ScopeExit(*t.Scope); }
  } exit{t, n};
  mast::FunctionLookup found = t.Scope->GetFunctionWithEffectiveReceiver(n.Function);
  if (found.err != nullptr) return found.err;
  if (found.function == nullptr) return problemOf(errs::ErrUnknownFunction, n.Function);
  // The loop below indexes Parameters with the argument's position, so the counts must agree
  // before it starts.
  if (n.Arguments.size() != found.function->Parameters.size()) {
    return problemOf(errs::ErrCallHasIncorrectAmountOfParameters, n.Function);
  }
  for (size_t i = 0; i < n.Arguments.size(); ++i) {
    const auto& parameter = found.function->Parameters[i];
    // Without a parameter there is no target type, and the argument stays as written.
    if (parameter == nullptr) continue;
    // Arguments use the widening kind, not the assignment kind. Java narrows an int constant on
    // assignment, as in byte b = 1, but does not do so when 1 is passed to a byte parameter.
    if (auto err = replaceWith(n.Arguments[i], insertTypeCastsConversionAndPromotion(
                                                   t, parameter->Type, n.Arguments[i],
                                                   javaConversionAndPromotionWideningPrimitiveConversion))) {
      return err;
    }
  }
  return nullptr;
}

// Converts the returned value to the function's result type as if it were assigned to it. A bare
// return has nothing to convert and passes before the function is looked up.
ErrorPtr returning(transpiler& t, mast::StatementReturn& n) {
  if (n.Returns.empty()) return nullptr;
  // The result type comes from the function the scope holds at this moment, so a return has to be
  // handled while its own function is still the current one.
  auto f = t.Scope->Function();
  if (!f.ok()) return errs::NewInternalError(errs::ErrEmptyStack);
  // Only Java that does not compile returns a value from a function without
  // result; it is reported, never converted.
  if (f.value->Returns.empty() || f.value->Returns[0] == nullptr) {
    return errs::NewInternalError(errs::ErrMissingReturnType, f.value);
  }
  return replaceWith(n.Returns[0], convertForAssignment(t, f.value->Returns[0]->Type, n.Returns[0]));
}

// Whether evaluating the operand twice does what evaluating it once does: a
// name or a literal, and selections, nil checks and indexes of those.
bool isPlainOperand(const mast::ExpressionPtr& e) {
  // For example a[i] and p.q[0] are plain, while a[i + 1] and f().x are not, because binary
  // expressions and calls match none of the cases and end at the final false.
  if (std::dynamic_pointer_cast<mast::Identifier>(e) != nullptr) return true;
  if (std::dynamic_pointer_cast<mast::Literal>(e) != nullptr) return true;
  if (auto select = std::dynamic_pointer_cast<mast::ExpressionSelect>(e)) return isPlainOperand(select->Element);
  if (auto index = std::dynamic_pointer_cast<mast::ExpressionIndex>(e)) {
    return isPlainOperand(index->Element) && isPlainOperand(index->Index);
  }
  if (auto u = std::dynamic_pointer_cast<mast::ExpressionUnary>(e)) {
    return (u->Operator == U::EnsureNotNil || u->Operator == U::NeverNil) && isPlainOperand(u->X);
  }
  return false;
}

// A copy of a plain operand, so that it can stand more than once in the
// tree.
mast::ExpressionPtr copyOperand(const mast::ExpressionPtr& e) {
  // Expects an operand that isPlainOperand accepted and handles the same shapes. The copy is deep
  // for selections, indexes and nil checks: their inner operands are copied in turn.
  if (auto identifier = std::dynamic_pointer_cast<mast::Identifier>(e)) return mast::NewIdentifier(identifier->Name);
  if (auto select = std::dynamic_pointer_cast<mast::ExpressionSelect>(e)) {
    return selectOf(copyOperand(select->Element), select->Selector);
  }
  if (auto index = std::dynamic_pointer_cast<mast::ExpressionIndex>(e)) {
    auto copy = std::make_shared<mast::ExpressionIndex>();
    copy->Element = copyOperand(index->Element);
    copy->Index = copyOperand(index->Index);
    return copy;
  }
  if (auto u = std::dynamic_pointer_cast<mast::ExpressionUnary>(e))
    return mast::NewUnary(u->Operator, copyOperand(u->X));
  // Of the plain operands just a literal gets this far, and it is returned as the same node.
  return e;
}

// Serves for parameters and for results alike; a result that needs no name gets an empty one.
std::shared_ptr<mast::Variable> variableOf(std::string name, mast::TypePtr type) {
  auto v = std::make_shared<mast::Variable>();
  v->Name = std::move(name);
  v->Type = std::move(type);
  return v;
}

// The step of a boxed operand: the operand is bound to a new box holding
// the stepped value (a box is never changed, so other holders of the old
// box keep their value); the prefix form yields the new box, the postfix
// form the old one.
struct boxedStep {
  transpiler& t;
  std::string constructor;      // the boxing constructor of the class
  // Kept as the operand's own expression type, since it also types the parameters, results and
  // locals of the function literals built below.
  mast::TypePtr boxType;        // the operand's type
  // Types the literal 1, so a boxed long is stepped by a long 1 and both sides of the addition
  // have the same type.
  mast::TypePrimitivePtr unit;  // the boxed primitive type
  // Together with prefix this encodes the four operators: ++x is true and true, x++ is true and
  // false, --x is false and true, x-- is false and false.
  bool increment;
  bool prefix;

  mast::ExpressionPtr box(mast::ExpressionPtr value) const {
    auto c = std::make_shared<mast::Call>();
    c->Function = mast::NewIdentifier(constructor);
    c->Arguments.push_back(std::move(value));
    return c;
  }

  // Takes the old box itself, not its content, and unwraps it here. With old holding 5, a
  // decrement builds box(5 - 1), a new box holding 4.
  mast::ExpressionPtr stepped(mast::ExpressionPtr old) const {
    using B = mast::ExpressionBinaryOperatorKind;
    return box(mast::NewBinary(increment ? B::Add : B::Subtract, valueOf(std::move(old)), mast::NewLiteral("1", unit)));
  }

  // The operand is plain: x = box(x.value + 1), or for the postfix form the
  // first of the old box and that assignment, both arguments of a call.
  mast::ExpressionPtr plain(const mast::ExpressionPtr& x) const {
    // The operand stands both as the target and inside the new value, so the second place gets its
    // own copy and no subtree of a selection or index has two parents.
    auto rebind = mast::NewAssignment(x, stepped(copyOperand(x)));
    if (prefix) return rebind;
    auto first = std::make_shared<mast::Function>();
    // A Java identifier cannot contain @, so these names cannot clash with a name taken from the
    // source.
    first->Parameters.push_back(variableOf("@@qmk_old", boxType));
    first->Parameters.push_back(variableOf("@@qmk_new", boxType));
    first->Returns.push_back(variableOf("", boxType));
    first->Body = std::make_shared<mast::StatementBlock>();
    auto ret = std::make_shared<mast::StatementReturn>();
    ret->Returns.push_back(mast::NewIdentifier("@@qmk_old"));
    first->Body->List.push_back(ret);
    auto call = std::make_shared<mast::Call>();
    call->Function = first;
    // The order of the two arguments matters: the old box has to be read before the assignment
    // rebinds the operand. With x holding 5, x++ passes the box of 5 first, then x = box(6), and
    // the literal returns the box of 5.
    call->Arguments.push_back(copyOperand(x));
    call->Arguments.push_back(rebind);
    return call;
  }

  // Any other operand: its parts that may have effects (the object of a
  // selection, the array and index of an element) are the arguments of a
  // function literal that steps the operand, so that they run once.
  base::Result<mast::ExpressionPtr> viaParameters(const mast::ExpressionPtr& x) const {
    auto f = std::make_shared<mast::Function>();
    auto call = std::make_shared<mast::Call>();
    call->Function = f;
    // Adds the parameter and its argument as a pair, which keeps both lists at the same length and
    // in the same order. The parts are added in source order, array before index.
    auto parameter = [&](const std::string& name, const mast::ExpressionPtr& part) -> ErrorPtr {
      auto type = part->ExpressionType(*t.Scope);
      if (!type.ok()) return type.err;
      f->Parameters.push_back(variableOf(name, type.value));
      call->Arguments.push_back(part);
      return nullptr;
    };
    // A factory rather than a node: the operand is needed as the value read, as the assignment
    // target and, for the prefix form, as the result, and each place gets a freshly built tree.
    std::function<mast::ExpressionPtr()> operand;
    if (auto select = std::dynamic_pointer_cast<mast::ExpressionSelect>(x)) {
      if (auto err = parameter("@@qmk_r", select->Element)) return err;
      operand = [selector = select->Selector] { return selectOf(mast::NewIdentifier("@@qmk_r"), selector); };
    } else if (auto index = std::dynamic_pointer_cast<mast::ExpressionIndex>(x)) {
      if (auto err = parameter("@@qmk_a", index->Element)) return err;
      if (auto err = parameter("@@qmk_k", index->Index)) return err;
      operand = [] {
        auto element = std::make_shared<mast::ExpressionIndex>();
        element->Element = mast::NewIdentifier("@@qmk_a");
        element->Index = mast::NewIdentifier("@@qmk_k");
        return mast::ExpressionPtr(element);
      };
    } else {
      // Only selections and indexes can be split into parts that are passed in. Any other operand
      // that is not plain is reported as unsupported.
      return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedOperand, x));
    }
    f->Returns.push_back(variableOf("", boxType));
    f->Body = std::make_shared<mast::StatementBlock>();
    // The old box is saved before the assignment. For a[f()]++ where f() gives 2 and a[2] holds 7,
    // the index parameter is 2, the saved box holds 7, a[2] becomes box(8) and the box of 7 is
    // returned.
    auto old = std::make_shared<mast::StatementDeclaration>();
    old->Name.push_back("@@qmk_old");
    old->Type.push_back(boxType);
    old->Value.push_back(operand());
    f->Body->List.push_back(old);
    f->Body->List.push_back(mast::NewAssignment(operand(), stepped(mast::NewIdentifier("@@qmk_old"))));
    auto ret = std::make_shared<mast::StatementReturn>();
    // The prefix form reads the operand again after the assignment and so yields the new box,
    // which in the example above holds 8.
    ret->Returns.push_back(prefix ? operand() : mast::NewIdentifier("@@qmk_old"));
    f->Body->List.push_back(ret);
    return mast::ExpressionPtr(call);
  }
};

}  // namespace

// A null node without an error means n stays in the tree, perhaps with converted children. A node
// that is not null has to take the place of n; this happens for string concatenation and for steps
// of boxed operands.
base::Result<mast::NodePtr> insertImplicitJavaCodeNode(transpiler& t, const mast::NodePtr& n) {
  if (n == nullptr) return mast::NodePtr();
  ErrorPtr err;
  switch (n->KindId()) {
    case mast::NodeKind::ExpressionUnary: {
      auto u = std::dynamic_pointer_cast<mast::ExpressionUnary>(n);
      if (u->Operator == U::PostIncrement || u->Operator == U::PostDecrement || u->Operator == U::PreIncrement ||
          u->Operator == U::PreDecrement) {
        // For an operand that is not boxed the replacement is null, and the increment or decrement
        // node stays as it is.
        auto replaced = insertImplicitJavaCodeIncrementAndDecrement(t, u);
        if (!replaced.ok()) return replaced.err;
        return mast::NodePtr(replaced.value);
      }
      err = unary(t, *u);
      break;
    }
    case mast::NodeKind::StatementDeclaration: {
      auto& d = dynamic_cast<mast::StatementDeclaration&>(*n);
      // Stops at the shorter list, so a variable declared without a value is skipped, and at the
      // first error, which is then returned after the switch.
      for (size_t i = 0; i < d.Type.size() && i < d.Value.size() && err == nullptr; ++i) {
        err = replaceWith(d.Value[i], convertForAssignment(t, d.Type[i], d.Value[i]));
      }
      break;
    }
    case mast::NodeKind::ExpressionIndex: {
      auto& index = dynamic_cast<mast::ExpressionIndex&>(*n);
      // Java promotes an array index like a unary operand, so a byte index becomes an int.
      err = replaceWith(index.Index, insertTypeCastsUnaryNumericPromotion(t, index.Index));
      break;
    }
    case mast::NodeKind::Make: {
      auto& make = dynamic_cast<mast::Make&>(*n);
      // The length is optional here and is promoted by the same rule as an index.
      if (make.Length != nullptr) err = replaceWith(make.Length, insertTypeCastsUnaryNumericPromotion(t, make.Length));
      break;
    }
    case mast::NodeKind::ExpressionBinary:
      // Returns directly instead of going through err, because the result may be a node that
      // replaces this one.
      return binary(t, dynamic_cast<mast::ExpressionBinary&>(*n));
    case mast::NodeKind::ExpressionConditional:
      err = conditional(t, dynamic_cast<mast::ExpressionConditional&>(*n));
      break;
    case mast::NodeKind::ExpressionSelect: {
      auto& s = dynamic_cast<mast::ExpressionSelect&>(*n);
      auto type = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, s.Element);
      if (!type.ok()) return type.err;
      // An enum constant is a plain value, so selecting a member from it goes through the
      // constant's boxed object. Elements of other types are left alone.
      if (auto e = std::dynamic_pointer_cast<mast::TypeEnum>(type.value)) {
        err = replaceWith(s.Element, enumBoxingCall(t, e, s.Element));
      }
      break;
    }
    case mast::NodeKind::Call:
      err = call(t, dynamic_cast<mast::Call&>(*n));
      break;
    case mast::NodeKind::LiteralComposite: {
      // An array initializer is an assignment context for its elements
      // wherever it stands (new byte[] {1} as an argument narrows the int
      // constant as a declaration's initializer does); the conversions are
      // made in place.
      auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(n);
      // The literal is converted against its own type. Its elements change inside the node, so the
      // returned value is not needed and just the error is kept.
      auto ignored = convertForAssignment(t, composite->Type, composite);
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
      // Pairs targets with values by position. This is the order convertForAssignment uses, boxing
      // first and then the assignment casts, with the target type read from the expression on the
      // left.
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

// The resolved target decides the case: an array type boxes the elements of a literal, a primitive
// type unboxes the value, and a named type boxes it. Null means none applies, and callers then try
// their other conversions.
base::Result<mast::ExpressionPtr> insertTypeBoxingConversion(transpiler& t, const mast::TypePtr& targetType,
                                                             const mast::ExpressionPtr& value) {
  if (targetType == nullptr || value == nullptr) return mast::ExpressionPtr();
  auto resolved = mast::ResolveWithPointers(*t.Scope, targetType);
  if (!resolved.ok()) return resolved.err;
  const mast::TypePtr& target = resolved.value;
  if (target == nullptr) return mast::ExpressionPtr();
  if (auto array = std::dynamic_pointer_cast<mast::TypeArray>(target)) {
    if (auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value)) {
      // Recursion covers nested initializers. For Integer[][] and {{1}, {2}}, the inner literals
      // are visited with the type Integer[] and their ints with Integer.
      for (auto& element : composite->Values) {
        if (auto err = replaceWith(element, insertTypeBoxingConversion(t, array->Type, element))) return err;
      }
    }
    // Null even when elements were boxed, since the literal itself stays in place. In
    // convertForAssignment this lets the assignment conversion run on the same literal afterwards.
    return mast::ExpressionPtr();
  }
  if (auto primitive = std::dynamic_pointer_cast<mast::TypePrimitive>(target)) {
    auto named = namedTypeOf(t, value);
    if (!named.ok()) return named.err;
    if (named.value == nullptr) return mast::ExpressionPtr();
    const std::string name = named.value->TypeName();
    // String is ruled out before the table is consulted, so it is never unboxed here.
    if (name == "java/lang/String") return mast::ExpressionPtr();
    const auto& boxed = jast::JavaBoxedTypeToPrimitiveType();
    auto it = boxed.find(name);
    // The primitive has to match exactly. An Integer assigned to an int is unboxed here, while an
    // Integer assigned to a long gives null and is left to the conversion the caller tries next.
    if (it == boxed.end() || jast::PrimitiveKey::Of(*it->second) != jast::PrimitiveKey::Of(*primitive)) {
      return mast::ExpressionPtr();
    }
    return convertClassExpressionToPrimitiveExpression(t, value);
  }
  if (auto named = std::dynamic_pointer_cast<mast::TypeNamed>(target)) {
    auto p = mast::ExpressionPrimitiveType(*t.Scope, value);
    if (!p.ok()) return p.err;
    // Again an exact match: the int 5 is boxed for an Integer target, but not for a Long target,
    // because the box of an int is Integer.
    if (p.value != nullptr && jast::BoxedTypeOf(*p.value) == named->TypeName()) {
      return convertPrimitiveExpressionToClassExpression(t, value);
    }
  }
  return mast::ExpressionPtr();
}

// Wraps the value in a call of the boxing constructor for its primitive type. Unlike
// insertTypeBoxingConversion, a value that cannot be boxed is an error here and not a null result,
// so callers check that the conversion applies first.
base::Result<mast::ExpressionPtr> convertPrimitiveExpressionToClassExpression(transpiler& t,
                                                                              const mast::ExpressionPtr& in) {
  auto p = mast::ExpressionPrimitiveType(*t.Scope, in);
  if (!p.ok()) return p.err;
  if (p.value == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedTypeConversion, in));
  const std::string boxed = jast::BoxedTypeOf(*p.value);
  // An empty name means the primitive type has no box class.
  if (boxed.empty()) return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedTypeConversion, p.value));
  auto constructor = t.getBoxingConstructorName(boxed);
  if (!constructor.ok()) return constructor.err;
  auto c = std::make_shared<mast::Call>();
  c->Function = mast::NewIdentifier(constructor.value);
  c->Arguments.push_back(in);
  return mast::ExpressionPtr(c);
}

// The counterpart for unboxing, with the same strictness: the type behind references and pointers
// has to be a named boxed class, otherwise an error is returned.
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

// Rewrites a step of a boxed operand into a rebinding to a new box. Null tells the caller to keep
// the node, which is the case for primitive operands.
base::Result<mast::ExpressionPtr> insertImplicitJavaCodeIncrementAndDecrement(
    transpiler& t, const std::shared_ptr<mast::ExpressionUnary>& in) {
  // Two views of the type are needed: this one is passed on as the type of the generated
  // variables, while the named one below finds the entry in the table of boxed classes.
  auto type = in->X->ExpressionType(*t.Scope);
  if (!type.ok()) return type.err;
  auto named = namedTypeOf(t, in->X);
  if (!named.ok()) return named.err;
  if (std::dynamic_pointer_cast<mast::TypeNamed>(type.value) == nullptr || named.value == nullptr) {
    return mast::ExpressionPtr();
  }
  const auto& boxed = jast::JavaBoxedTypeToPrimitiveType();
  auto it = boxed.find(named.value->TypeName());
  // A named type that is not a box, or a box of something that is not numeric, cannot be stepped
  // in Java. It is reported as an illegal operator.
  if (it == boxed.end() || !(it->second->IsNumeric())) return problemOf(errs::ErrIllegalOperator, in);

  auto constructor = t.getBoxingConstructorName(it->first);
  if (!constructor.ok()) return constructor.err;
  const bool increment = in->Operator == U::PreIncrement || in->Operator == U::PostIncrement;
  const bool prefix = in->Operator == U::PreIncrement || in->Operator == U::PreDecrement;
  // The fields are set by position, so this list has to follow their order of declaration;
  // swapping the two flags would still compile.
  const boxedStep step{t, constructor.value, type.value, it->second, increment, prefix};
  if (isPlainOperand(in->X)) return step.plain(in->X);
  return step.viaParameters(in->X);
}

// Casts y to the type of x, which is read but not changed. Null means y needs no cast. Boxing is
// not tried here, so the multiple assignment does that before calling this.
base::Result<mast::ExpressionPtr> insertAssignmentTypeCasts(transpiler& t, const mast::ExpressionPtr& x,
                                                            const mast::ExpressionPtr& y) {
  auto type = x->ExpressionType(*t.Scope);
  if (!type.ok()) return type.err;
  return insertTypeCastsConversionAndPromotion(t, type.value, y, javaConversionAndPromotionAssignment);
}

}  // namespace quillmark::language::java::symbol
