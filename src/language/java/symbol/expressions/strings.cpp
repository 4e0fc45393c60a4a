// Java strings in the model: primitive strings (literals have that type) and
// String objects. The model's "+" joins two primitive strings only; every
// other "+" with a string converts its operands to text (numbers, chars,
// booleans, objects, enums, null) and joins them as primitive strings or
// through String's "internalConcat". A string switch compares the
// characters of its selector with those of its labels.
#include <utility>

#include "language/java/ast/names.h"
#include "language/java/symbol/conversions/conversion_nodes.h"
#include "language/java/symbol/conversions/conversions.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/tables.h"
#include "language/java/symbol/types/overload.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

using K = mast::TypePrimitiveKind;

// Serves two purposes: the type name that marks a value as a String object, and the prefix of the
// function names looked up here, as in "java/lang/String" + "//internalConcat".
const std::string kStringClass = "java/lang/String";

// Takes the arguments from the resolution and not from the caller, because overload resolution may
// adapt them: an Integer passed to an Object parameter arrives wrapped in a cast. Callers must
// have checked resolved.err first.
std::shared_ptr<mast::Call> callOf(mast::ExpressionPtr function, const resolvedCall& resolved) {
  auto call = std::make_shared<mast::Call>();
  call->Function = std::move(function);
  call->TypeArguments = resolved.typeArguments;
  call->Arguments = resolved.arguments;
  return call;
}

// The call of the function name that takes argument, without receiver.
base::Result<mast::ExpressionPtr> staticCall(transpiler& t, const std::string& name,
                                             const mast::ExpressionPtr& argument) {
  // The argument's type selects the overload, and the resolved name identifies that overload, so
  // the call is built from it and not from the name passed in.
  resolvedCall resolved = t.getFunction(nullptr, name, {}, {argument});
  if (resolved.err != nullptr) return resolved.err;
  return mast::ExpressionPtr(callOf(mast::NewIdentifier(resolved.function->Name), resolved));
}

// The call of the method name of receiverType on the nil-checked receiver.
base::Result<mast::ExpressionPtr> methodCall(transpiler& t, const mast::ExpressionPtr& receiver,
                                             const mast::TypePtr& receiverType, const std::string& name,
                                             const mast::ExpressionPtr& argument) {
  resolvedCall resolved = t.getFunction(receiverType, name, {}, {argument});
  if (resolved.err != nullptr) return resolved.err;
  ensuredReceiver checked = ensureNotNil(t, receiver);
  if (checked.err != nullptr) return checked.err;
  return mast::ExpressionPtr(
      callOf(selectOf(checked.expression, mast::FunctionName(resolved.function->Name)), resolved));
}

// False means that the type is known and is something else; a type that cannot be resolved is an
// error, never false.
base::Result<bool> isStringObject(transpiler& t, const mast::ExpressionPtr& e) {
  auto type = resolveTypeClass(t, e, kStringClass);
  if (!type.ok()) return type.err;
  return type.value != nullptr;
}

// Which of the two string forms a value has, if any.
struct stringForm {
  // Set for values of the model's own string type, literals included. When both flags are false
  // the value is no string at all, such as an int or null.
  bool primitive = false;
  bool object = false;
};

// A null value in a successful result means "not this type", so the two lookups turn into flags
// while real failures still reach the caller.
base::Result<stringForm> stringFormOf(transpiler& t, const mast::ExpressionPtr& e) {
  auto primitive = resolveTypePrimitive(t, e, K::String);
  if (!primitive.ok()) return primitive.err;
  auto object = isStringObject(t, e);
  if (!object.ok()) return object.err;
  return stringForm{primitive.value != nullptr, object.value};
}

// The pair keeps the operand order, which callers rely on when they unpack it as xs and ys. If
// both operands fail, the error of x is the one reported.
base::Result<std::pair<stringForm, stringForm>> stringFormsOf(transpiler& t, const mast::ExpressionPtr& x,
                                                              const mast::ExpressionPtr& y) {
  auto xs = stringFormOf(t, x);
  if (!xs.ok()) return xs.err;
  auto ys = stringFormOf(t, y);
  if (!ys.ok()) return ys.err;
  return std::make_pair(xs.value, ys.value);
}

// An operand of a concatenation as text: a String object or a value that is
// no primitive string is converted; a converted String object makes the
// concatenation a call of "internalConcat".
base::Result<mast::ExpressionPtr> operandText(transpiler& t, const mast::ExpressionPtr& e, const stringForm& form,
                                              bool& primitive) {
  // The flag is only ever cleared here, so one variable can gather the outcome of both operands.
  // For 'c' + "x" the char becomes a String object through Character's toString, which clears the
  // flag and rules out a plain "+".
  if (!form.object && form.primitive) return e;
  auto converted = convertToString(t, e);
  if (!converted.ok()) return converted.err;
  auto object = isStringObject(t, converted.value);
  if (!object.ok()) return object.err;
  if (object.value) primitive = false;
  return converted.value;
}

}  // namespace

// Has three outcomes: an error if the type cannot be determined, a null pointer if it is not a
// primitive of this kind, and otherwise the type itself. Callers must test for the error before
// they test for null.
base::Result<mast::TypePrimitivePtr> resolveTypePrimitive(transpiler& t, const mast::ExpressionPtr& in,
                                                          mast::TypePrimitiveKind kind) {
  auto p = mast::ExpressionPrimitiveType(*t.Scope, in);
  if (!p.ok()) return p.err;
  if (p.value == nullptr || p.value->Kind != kind) return mast::TypePrimitivePtr();
  return p.value;
}

// Follows the same convention as resolveTypePrimitive, a null pointer meaning another type. The
// match is by exact class name, so a superclass of the named class does not count.
base::Result<mast::TypePtr> resolveTypeClass(transpiler& t, const mast::ExpressionPtr& in,
                                             const std::string& typeName) {
  auto type = mast::ResolveExpressionType(*t.Scope, in);
  if (!type.ok()) return type.err;
  auto named = std::dynamic_pointer_cast<mast::TypeNamed>(type.value);
  if (named == nullptr || named->TypeName() != typeName) return mast::TypePtr();
  return type.value;
}

base::Result<mast::ExpressionPtr> convertToString(transpiler& t, const mast::ExpressionPtr& in) {
  auto type = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, in);
  if (!type.ok()) return type.err;
  // An expression without a type is the null literal, which Java joins as the text "null". This
  // must come before the casts below, which would all fail on it and end in the unsupported-type
  // error.
  if (type.value == nullptr) return mast::ExpressionPtr(mast::NewLiteral("null", mast::TypeString32WithUCS2));
  // Every class goes through this one static function, String included. The object is passed as an
  // argument, so no nil check is put on it here, unlike on the receiver in methodCall.
  if (std::dynamic_pointer_cast<mast::TypeStruct>(type.value) != nullptr) {
    return staticCall(t, kStringClass + "//internalToString", in);
  }
  if (auto p = std::dynamic_pointer_cast<mast::TypePrimitive>(type.value)) {
    // Integers, int and long alike, become a conversion node and not a call. The result is a
    // primitive string, which keeps "x" + n a plain "+".
    if (p->Kind == K::Int) {
      auto convert = std::make_shared<mast::ExpressionConvert>();
      convert->X = in;
      convert->Type = mast::TypeString32WithUCS2;
      return mast::ExpressionPtr(convert);
    }
    if (p->Kind == K::String) return in;
    // The boxed class supplies the static toString, so a char calls java/lang/Character//toString.
    // A primitive without a boxed class has no text form and is an error.
    const std::string boxed = jast::BoxedTypeOf(*p);
    if (boxed.empty()) return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedType, p));
    return staticCall(t, boxed + "//" + std::string(enumMethodToString), in);
  }
  // An enum's text form belongs to its companion: p/Color is converted by
  // p/@@Color//@@internalToString.
  if (auto e = std::dynamic_pointer_cast<mast::TypeEnum>(type.value)) {
    return staticCall(t, jast::EnumCompanionName(e->Name) + "//" + std::string(enumMethodInternalToString), in);
  }
  return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedType, type.value));
}

// Tells whether the right operand can go to "internalConcat" unconverted. A failed type lookup
// gives false as well, which sends the operand to the conversion, where the error is reported.
bool isDirectlyConcatable(transpiler& t, const mast::ExpressionPtr& e) {
  auto type = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, e);
  if (!type.ok() || type.value == nullptr) return false;
  if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(type.value)) return isBoxedClass(s->Name);
  if (auto p = std::dynamic_pointer_cast<mast::TypePrimitive>(type.value)) {
    // Integers are left out because they are converted to text first; the other primitives that
    // have a boxed class qualify, strings among them.
    return p->Kind != K::Int && !jast::BoxedTypeOf(*p).empty();
  }
  return false;
}

// A null result means that the "+" stays as it is: both sides are primitive strings, or neither is
// a string, as in 1 + 2. Otherwise the result is a "+" of two primitive strings or a call of
// "internalConcat".
base::Result<mast::ExpressionPtr> concatStrings(transpiler& t, const mast::ExpressionPtr& x,
                                                const mast::ExpressionPtr& y) {
  auto forms = stringFormsOf(t, x, y);
  if (!forms.ok()) return forms.err;
  const auto& [xs, ys] = forms.value;
  if (xs.primitive && ys.primitive) return mast::ExpressionPtr();
  if (!xs.primitive && !xs.object && !ys.primitive && !ys.object) return mast::ExpressionPtr();

  // Joined as primitive strings while no String object takes part.
  bool primitive = !xs.object && !ys.object;
  // The left side is always converted, since it becomes either the left text of a "+" or the
  // receiver of the call. In str + n it turns into internalToString(str), is boxed again further
  // down, and receives convert(n) as argument.
  auto left = operandText(t, x, xs, primitive);
  if (!left.ok()) return left.err;
  mast::ExpressionPtr right = y;
  if (!isDirectlyConcatable(t, y)) {
    auto converted = operandText(t, y, ys, primitive);
    if (!converted.ok()) return converted.err;
    right = converted.value;
    // Reached only if the right side was converted too, so both are known to be primitive strings.
    // With "x" + c the char is directly concatable, this step is skipped, and "internalConcat"
    // takes the char itself.
    if (primitive) {
      return mast::ExpressionPtr(mast::NewBinary(mast::ExpressionBinaryOperatorKind::Add, left.value, right));
    }
  }

  mast::ExpressionPtr receiver = left.value;
  auto leftObject = isStringObject(t, receiver);
  if (!leftObject.ok()) return leftObject.err;
  // A method needs an object as receiver, so a left side that is still a primitive string is
  // wrapped in a String first.
  if (!leftObject.value) {
    auto boxed = convertPrimitiveExpressionToClassExpression(t, receiver);
    if (!boxed.ok()) return boxed.err;
    receiver = boxed.value;
  }
  auto stringClass = t.Scope->GetType(kStringClass);
  if (!stringClass.ok()) return stringClass.err;
  return methodCall(t, receiver, stringClass.value, kStringClass + "//internalConcat", right);
}

// Returns x as a String object if at least one side is one and the other is a string of either
// form. Null means that no String object is involved, and a String object next to a non-string is
// an error.
base::Result<mast::ExpressionPtr> boxLeftPrimitiveString(transpiler& t, const mast::ExpressionPtr& x,
                                                         const mast::ExpressionPtr& y) {
  auto forms = stringFormsOf(t, x, y);
  if (!forms.ok()) return forms.err;
  const auto& [xs, ys] = forms.value;
  if (!xs.object && !ys.object) return mast::ExpressionPtr();
  if ((xs.object || xs.primitive) && (ys.object || ys.primitive)) {
    if (xs.object) return x;
    return convertPrimitiveExpressionToClassExpression(t, x);
  }
  std::vector<base::PrettyValue> sides{x->ToPretty(), y->ToPretty()};
  return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedType,
                                         base::MakeData(base::PrettyValue::List("[]interface {}", std::move(sides)))));
}

namespace {

// The characters of a String label: the literal a String object was made of,
// else the object's "value". A case label is a constant, never null.
mast::ExpressionPtr labelText(const mast::ExpressionPtr& label) {
  // Recognises a call such as String("a") by its constructor name up to the "!" that precedes the
  // signature hash, and gives back "a" itself. A sole argument that is no string literal falls
  // through to the field access.
  if (auto call = std::dynamic_pointer_cast<mast::Call>(label); call != nullptr && call->Arguments.size() == 1) {
    auto constructor = std::dynamic_pointer_cast<mast::Identifier>(call->Function);
    auto literal = std::dynamic_pointer_cast<mast::Literal>(call->Arguments[0]);
    if (constructor != nullptr && constructor->Name.starts_with(kStringClass + "//String!") && literal != nullptr &&
        mast::IsString(literal->Type)) {
      return literal;
    }
  }
  return valueOf(label);
}

}  // namespace

base::Result<mast::ExpressionPtr> equalStrings(transpiler& t, const mast::ExpressionPtr& x,
                                               const mast::ExpressionPtr& y) {
  auto left = boxLeftPrimitiveString(t, x, y);
  // The boxed selector is not used below; this call only decides whether there is anything to do.
  // Null passes through to the caller when both sides are primitive strings, and a mix with a
  // non-string stops here with its error.
  if (!left.ok() || left.value == nullptr) return left;
  auto forms = stringFormsOf(t, x, y);
  if (!forms.ok()) return forms.err;
  const auto& [xs, ys] = forms.value;
  // The selector's characters: Java throws on a null selector.
  mast::ExpressionPtr selector = x;
  // Only a String object can be null, so a primitive selector is compared directly: s against
  // String("a") gives s == "a".
  if (!xs.primitive) {
    ensuredReceiver checked = ensureNotNil(t, x);
    if (checked.err != nullptr) return checked.err;
    selector = valueOf(checked.expression);
  }
  auto equal = mast::NewEqual(selector, ys.primitive ? y : labelText(y));
  // The comparison takes its source position from the label, as it is created for that label and
  // has none of its own.
  equal->SetCompactFileRange(y->EmbeddedCompactFileRange());
  return mast::ExpressionPtr(equal);
}

}  // namespace quillmark::language::java::symbol
