// Field values of objects: the Java value of every field a model object
// mentions, whether it differs from the field's default, and the statements
// it needs before and after the object's creation.
#include <map>
#include <string>
#include <utility>

#include "language/java/ast/generator.h"
#include "language/java/ast/generator_internal.h"
#include "language/java/ast/names.h"
#include "language/java/ast/printer.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {

namespace mast = model::ast;
using namespace detail;  // NOLINT
using base::ErrorPtr;
using model::errors::NewInternalError;

namespace {

// Generic instances whose bindings stay open on the scope until the walk
// that opened them ends, on every way out.
class OpenInstances {
 public:
  // The scope is held by reference and has to outlive this object, because the destructor still
  // calls into it.
  explicit OpenInstances(mast::Scope& scope) : scope_(scope) {}
  // Copying is ruled out because two copies would each close the same instances, calling ScopeExit
  // twice for one ScopeVisit.
  OpenInstances(const OpenInstances&) = delete;
  OpenInstances& operator=(const OpenInstances&) = delete;
  ~OpenInstances() {
    // Instances close in the reverse of the order they were opened, so nested bindings unwind like
    // a stack.
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) (*it)->ScopeExit(scope_);
  }
  ErrorPtr Visit(const std::shared_ptr<mast::TypeGenericInstance>& instance) {
    // An instance whose visit fails is not recorded, so the destructor calls no ScopeExit for it;
    // those opened earlier are still closed.
    if (ErrorPtr err = instance->ScopeVisit(scope_)) return err;
    open_.push_back(instance);
    return nullptr;
  }

 private:
  mast::Scope& scope_;
  std::vector<std::shared_ptr<mast::TypeGenericInstance>> open_;
};

// The name a type answers: a pointer answers the name of what it points to;
// "" for types without a name.
std::string answeredTypeName(const mast::TypePtr& t) {
  if (t == nullptr) return {};
  // The recursion looks through any depth of pointers, so a pointer to a pointer to a class still
  // answers the class's name.
  if (auto p = std::dynamic_pointer_cast<mast::TypePointer>(t)) return answeredTypeName(p->Type);
  if (auto r = std::dynamic_pointer_cast<mast::TypeReference>(t)) return r->Name;
  if (auto g = std::dynamic_pointer_cast<mast::TypeGenericInstance>(t)) {
    // An instance answers the name of the generic type it instantiates, without its type
    // arguments.
    auto generic = std::dynamic_pointer_cast<mast::TypeNamed>(mast::ResolvePointer(g->Type));
    return generic != nullptr ? generic->TypeName() : std::string();
  }
  if (auto n = std::dynamic_pointer_cast<mast::TypeNamed>(t)) return n->TypeName();
  return {};
}

// A boxed class (or String) as its primitive type; other types unchanged.
mast::TypePtr unboxed(const mast::TypePtr& t) {
  const auto& boxed = JavaBoxedTypeToPrimitiveType();
  auto it = boxed.find(answeredTypeName(t));
  // Because answeredTypeName looks through pointers, a pointer to a boxed class is found here as
  // well and becomes the bare primitive type.
  return it != boxed.end() ? mast::TypePtr(it->second) : t;
}

std::string printed(Node& node) {
  Formatter f;
  if (f.Format(node) != nullptr) return {};
  return f.Text();
}

}  // namespace

// Pairs the entries of a composite literal with the fields of its class and collects two maps:
// WithZeroValues for the fields that got a Java value, NotDefault for those whose value differs
// from what the field starts with. Inherited parts are handled by recursion on the same element
// and merged in, so the result is flat. The first error abandons the whole object.
FieldValuesResult Generator::assignFieldValues(const mast::TypePtr& declaringType, const ExpressionPtr& element,
                                               const mast::ExpressionPtr& value) {
  auto fail = [](ErrorPtr err) {
    FieldValuesResult r;
    r.err = std::move(err);
    return r;
  };
  // Must live until the return: assignFieldValue looks up type parameters in the scope, and the
  // bindings it finds are the ones opened here. The early returns below close them too.
  OpenInstances open(*Scope);
  auto resolved = mast::ResolveGenericInstanceAndStruct(*Scope, declaringType);
  if (resolved.err != nullptr) return fail(resolved.err);
  if (resolved.instance != nullptr) {
    if (ErrorPtr err = open.Visit(resolved.instance)) return fail(err);
  }
  const auto& class_ = resolved.structure;
  if (class_->IsInterface()) {
    const auto& refused = model::errors::ErrObjectCreationOnInterface;
    return fail(
        base::WrapError(refused->Message() + ": " + ConvertPackagePathToJavaPackagePath(class_->Name), refused));
  }
  // The value has to be the bare composite. Callers holding a reference to one pass its operand,
  // as the inherited branch below does with reference->X.
  auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value);
  if (composite == nullptr || composite->Type == nullptr) {
    return fail(NewInternalError(model::errors::ErrMalformedData, pairData(declaringType, value)));
  }
  // Keyed by name so that the loop over the class's fields decides the order of assignment, not
  // the order of the literal's entries. If a name occurs twice, the later entry wins.
  std::map<std::string, mast::ExpressionPtr> mentioned;
  for (const auto& entry : composite->Values) {
    const auto* field = fieldValue(entry);
    if (field == nullptr || field->Value == nullptr) {
      return fail(NewInternalError(model::errors::ErrMalformedData, value));
    }
    mentioned[field->Field] = field->Value;
  }
  FieldValuesResult result;
  for (const auto& field : class_->Fields(*Scope)) {
    // The field for the outer object is passed over even when the literal mentions it.
    if (field == nullptr || field->Name == OuterIdentifier) continue;
    auto it = mentioned.find(field->Name);
    // A field the literal does not mention appears in neither map, which keeps it apart from a
    // field mentioned with its default value.
    if (it == mentioned.end()) continue;
    // The field's type may be a generic instance itself or a pointer to one; both have to be
    // opened before the value is translated. The bindings stay open for the fields that follow,
    // until this call returns.
    auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(field->Type);
    if (instance == nullptr)
      instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(mast::ResolvePointer(field->Type));
    if (instance != nullptr) {
      if (ErrorPtr err = open.Visit(instance)) return fail(err);
    }
    if (mast::IsInheritedFieldName(field->Name)) {
      // An inherited part is a part of the same object.
      if (isNil(it->second)) continue;
      // A present parent part has to be a reference to its composite; the operand is what the
      // recursive call expects.
      auto reference = std::dynamic_pointer_cast<mast::ExpressionUnary>(it->second);
      if (reference == nullptr || reference->Operator != mast::ExpressionUnaryOperatorKind::Reference) {
        return fail(NewInternalError(model::errors::ErrMalformedData, it->second));
      }
      auto parent = mast::ResolveWithPointers(*Scope, field->Type);
      if (!parent.ok()) return fail(parent.err);
      // The element stays the same, since inherited fields are reached through the very object
      // being built. The recursive call closes its own generic instances before the next field is
      // looked at.
      auto inherited = assignFieldValues(parent.value, element, reference->X);
      if (inherited.err != nullptr) return inherited;
      for (const auto& [f, v] : inherited.WithZeroValues) result.WithZeroValues.Set(f, v);
      for (const auto& [f, v] : inherited.NotDefault) result.NotDefault.Set(f, v);
      continue;
    }
    auto assigned = assignFieldValue(class_, element, field, it->second);
    if (assigned.err != nullptr) return fail(assigned.err);
    // Both pointers are null when a primitive value yields no Java expression; such a field is
    // then left out of both maps without an error.
    if (assigned.Value != nullptr) result.WithZeroValues.Set(field, assigned.Value);
    if (assigned.NotDefault != nullptr) result.NotDefault.Set(field, assigned.NotDefault);
  }
  return result;
}

// Translates one field's value by the kind of the field's resolved type, then decides whether it
// equals the field's starting value. Value is the full record; NotDefault is the same record, or
// null when the field already starts with that value.
AssignedFieldValue Generator::assignFieldValue(const std::shared_ptr<mast::TypeStruct>& class_,
                                               const ExpressionPtr& element,
                                               const std::shared_ptr<mast::Variable>& field,
                                               const mast::ExpressionPtr& value) {
  auto fail = [](ErrorPtr err) { return AssignedFieldValue{nullptr, nullptr, std::move(err)}; };
  // A field of a type parameter has the type its object's instance binds.
  mast::TypePtr declared = field->Type;
  // With T bound to Integer, a field declared as T is treated as an Integer field. If T is unbound
  // or bound to another type parameter, the declared type stays as it is.
  if (auto parameter = std::dynamic_pointer_cast<mast::TypeGenericParameter>(declared)) {
    auto bound = Scope->GetType(parameter->Name);
    if (bound.ok() && bound.value != nullptr && bound.value->KindId() != mast::NodeKind::TypeGenericParameter) {
      declared = bound.value;
    }
  }
  auto fieldType = mast::ResolveWithPointers(*Scope, declared);
  if (!fieldType.ok()) return fail(fieldType.err);
  auto valueType = value->ExpressionType(*Scope);
  if (!valueType.ok()) return fail(valueType.err);
  auto record = std::make_shared<FieldValue>();
  record->Name = field->Name;
  record->Value = value;
  // This is the type of the value, not of the field. The default case below relies on the
  // difference to recognise a primitive held by a field of class type.
  record->Type = unboxed(valueType.value);
  record->Parent = class_;
  auto access = fieldAccess(element, mast::FunctionName(field->Name));

  // There are three outcomes: an error, true with JavaValue set, or false when assignmentValue
  // succeeds without an expression, which makes the caller leave the field out.
  auto primitiveValue = [&]() -> base::Result<bool> {
    auto java = assignmentValue(*field, value, true);
    if (!java.ok()) return java.err;
    record->JavaValue = java.value;
    return java.value != nullptr;
  };
  switch (fieldType.value->KindId()) {
    case mast::NodeKind::TypeArray: {
      // The name built from the field access, with "Item" appended, is handed to ArrayCreation, so
      // names derived from different fields can be told apart.
      auto camel = FieldAccessAsCamelCaseName(dynamic_cast<const FieldAccessExpr&>(*access));
      if (!camel.ok()) return fail(camel.err);
      auto array = ArrayCreation(fieldType.value, value, camel.value + "Item");
      if (array.err != nullptr) return fail(array.err);
      record->JavaValue = array.Expression;
      record->SetupStatements = std::move(array.Setup);
      break;
    }
    case mast::NodeKind::TypePrimitive: {
      auto made = primitiveValue();
      if (!made.ok()) return fail(made.err);
      if (!made.value) return {};
      break;
    }
    case mast::NodeKind::TypeEnum: {
      if (isNil(value)) {
        record->JavaValue = Null();
        break;
      }
      // A non-null enum value must be a reference to something enumConstant recognises; anything
      // else is malformed. The result is an access such as Color.RED on the enum's Java name.
      auto reference = std::dynamic_pointer_cast<mast::ExpressionUnary>(value);
      const auto* constant = reference != nullptr && reference->Operator == mast::ExpressionUnaryOperatorKind::Reference
                                 ? enumConstant(reference->X)
                                 : nullptr;
      if (constant == nullptr) return fail(NewInternalError(model::errors::ErrMalformedData, value));
      auto enumType = std::dynamic_pointer_cast<mast::TypeEnum>(fieldType.value);
      record->JavaValue = fieldAccess(Identifier(ConvertPackagePathToJavaPackagePath(EnumName(enumType->Name))),
                                      constant->Value);
      break;
    }
    default: {
      // A boxed field holding a plain value, such as an Integer field with 5, ends up here and is
      // written like a primitive. This has to come before the object handling, which demands a
      // reference.
      if (record->Type != nullptr && record->Type->KindId() == mast::NodeKind::TypePrimitive) {
        auto made = primitiveValue();
        if (!made.ok()) return fail(made.err);
        if (!made.value) return {};
        break;
      }
      if (isNil(value)) {
        record->JavaValue = Null();
        break;
      }
      // An enum constant or a class object is one expression, never a new
      // object.
      if (auto valueClass = mast::ResolveStruct(*Scope, fieldType.value);
          valueClass.ok() && (isEnumCompanion(*valueClass.value) || valueClass.value->Name == "java/lang/Class")) {
        auto single = Literal(nullptr, field->Type, value);
        if (single.err != nullptr) return fail(single.err);
        record->JavaValue = single.Expression;
        break;
      }
      // The object is reached through the field, or, for a field the test
      // cannot see, through a reflective read of it.
      ExpressionPtr objectElement = access;
      // Visibility is asked for here only when reflection may be used. Otherwise it counts as
      // visible for now and is checked further down, once it is known whether statements must
      // follow the creation.
      base::Result<bool> visible = true;
      if (ProjectConfiguration->AllowReflectionForFields) visible = fieldReachable(class_, *field);
      if (!visible.ok()) return fail(visible.err);
      auto reference = std::dynamic_pointer_cast<mast::ExpressionUnary>(value);
      if (reference == nullptr || reference->Operator != mast::ExpressionUnaryOperatorKind::Reference) {
        return fail(NewInternalError(model::errors::ErrMalformedData, value));
      }
      if (!visible.value && ProjectConfiguration->AllowReflectionForFields) {
        record->ReflectionFieldName = reflectionFieldName(mast::FunctionName(field->Name));
        auto fieldClass = mast::ResolveStruct(*Scope, fieldType.value);
        if (!fieldClass.ok()) return fail(fieldClass.err);
        ExpressionPtr read = callOn(Identifier(record->ReflectionFieldName), "get", {element});
        // The test cannot name a private class, so the reflective read is used without a cast. In
        // the other branch the cast is needed because a reflective get returns Object.
        if (fieldClass.value->IsPrivate()) {
          objectElement = read;
        } else {
          auto javaType = ConvertTypeToJavaType(fieldType.value);
          if (!javaType.ok()) return fail(javaType.err);
          objectElement = cast(javaType.value, read);
        }
      }
      auto object = objectCreation(fieldType.value, objectElement, reference->X);
      if (object.err != nullptr) return fail(object.err);
      // Without reflection nothing can reach the object inside an
      // invisible field after its creation.
      if (!ProjectConfiguration->AllowReflectionForFields && !object.FollowUp.empty()) {
        visible = fieldReachable(class_, *field);
        if (!visible.ok()) return fail(visible.err);
        if (!visible.value) {
          return fail(NewInternalError(model::errors::ErrTestGenerationNoSetterAndReflectionDisabled, field));
        }
      }
      // The record now holds the object itself instead of the reference to it, and the default
      // check below is given that form.
      record->Value = reference->X;
      record->JavaValue = object.Expression;
      record->SetupStatements = std::move(object.Setup);
      record->NestedStatements = std::move(object.FollowUp);
    }
  }
  base::Result<bool> atDefault = false;
  // A field's own initializer takes precedence over the language's default: for int n = 5, the
  // value 5 is at its default while 0 is not, although 0 is the zero value.
  if (field->DefaultValue != nullptr) {
    atDefault = defaultValueEquals(field->DefaultValue, record->JavaValue);
  } else if (auto primitive = std::dynamic_pointer_cast<mast::TypePrimitive>(fieldType.value);
             primitive != nullptr && primitive->Kind == mast::TypePrimitiveKind::String) {
    // A Java string field starts as null: the empty string is a value.
    atDefault = isNil(record->Value);
  } else {
    atDefault = mast::IsZeroValue(*Scope, declared, record->Value);
  }
  if (!atDefault.ok()) return fail(atDefault.err);
  // An int field without initializer that gets 0 returns the record as Value and null as
  // NotDefault.
  return {record, atDefault.value ? nullptr : record, nullptr};
}

// Compares a field's initializer with the Java expression to be assigned, without evaluating code.
// Where equality cannot be established for a known kind of expression the answer is false, so the
// field counts as differing from its default.
base::Result<bool> Generator::defaultValueEquals(const mast::ExpressionPtr& defaultValue,
                                                 const ExpressionPtr& javaValue) {
  mast::ExpressionPtr d = defaultValue;
  if (d == nullptr || isNil(d)) {
    return javaValue == nullptr || std::dynamic_pointer_cast<NullLiteralExpr>(javaValue) != nullptr;
  }
  auto typ = d->ExpressionType(*Scope);
  if (!typ.ok()) return typ.err;
  if (const std::string name = answeredTypeName(typ.value); !name.empty()) {
    if (auto call = std::dynamic_pointer_cast<mast::Call>(d)) {
      // Only the boxing constructor (new Integer(5)) counts, compared by
      // its argument.
      if (call->Arguments.size() != 1 || !JavaBoxedTypeToPrimitiveType().contains(name)) return false;
      auto lookup = Scope->GetFunctionWithEffectiveReceiver(call->Function);
      if (lookup.err != nullptr) return lookup.err;
      // The constructor is recognised by a function name that repeats its class's name. Another
      // one-argument function of the class, such as valueOf, does not count.
      if (lookup.function == nullptr ||
          mast::SplitMangledName(lookup.function->Name) != name + "//" + mast::FunctionName(name)) {
        return false;
      }
      // The argument goes straight to the switch below: new Integer(5) is compared as the literal
      // 5, while new Integer(x) is an identifier there and answers false.
      d = call->Arguments[0];
    } else if (auto identifier = std::dynamic_pointer_cast<mast::Identifier>(d)) {
      // A name is replaced by the initializer of the variable it stands for, and the comparison
      // starts over with that. A variable without an initializer therefore matches null.
      auto variable = std::dynamic_pointer_cast<mast::Variable>(Scope->Get(identifier->Name));
      if (variable == nullptr) return false;
      return defaultValueEquals(variable->DefaultValue, javaValue);
    }
  }
  switch (d->KindId()) {
    case mast::NodeKind::ExpressionUnary:
    case mast::NodeKind::ExpressionIndex:
    case mast::NodeKind::ExpressionCast:
    case mast::NodeKind::ExpressionSelect:
    case mast::NodeKind::ExpressionBinary:
    case mast::NodeKind::ExpressionConditional:
    case mast::NodeKind::Call:
    case mast::NodeKind::Identifier:
      return false;
    case mast::NodeKind::Nil:
      return javaValue == nullptr;
    case mast::NodeKind::Literal: {
      auto literal = std::dynamic_pointer_cast<mast::Literal>(d);
      // The initializer goes through the same literal translation as assigned values, so that the
      // printed texts are comparable.
      auto own = Literal(nullptr, literal->Type, literal);
      if (own.err != nullptr) return own.err;
      // Two trees of the same kinds and values print the same text.
      return javaValue != nullptr && printed(*own.Expression) == printed(*javaValue);
    }
    default:
      // A kind not listed above is an error that fails the whole assignment, unlike the listed
      // ones, which merely answer false.
      return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType, d));
  }
}

}  // namespace quillmark::language::java::ast
