// The standard library of the tests of loops, switches, exceptions and
// arrays: the java/lang fixture with exceptions, Iterable and AutoCloseable,
// String's equals and constructors, and the generic java/util types List,
// Iterator and Map, built as the type phase leaves translated types. The
// constructors the engine runs carry bodies: String's, Object's and Enum's
// shadow constructors (an enum's constants are built through the last).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "language/java/symbol/java_lang_fixture_test.h"
#include "model/ast/builders.h"
#include "model/ast/kinds.h"
#include "model/ast/names.h"
#include "model/ast/package.h"
#include "model/ast/types.h"

namespace quillmark::language::java::symbol::testing {

// Type arguments are kept as references by name, so they can be type parameters as well as
// classes: "java/util/Iterator" with {"T"} is an Iterator over whatever T stands for in the
// declaring type.
inline mast::TypePtr instanceOf(const std::string& name, const std::vector<std::string>& arguments) {
  auto instance = std::make_shared<mast::TypeGenericInstance>();
  instance->Type = Reference(name);
  for (const auto& a : arguments) instance->TypeArguments.push_back(Reference(a));
  return instance;
}

inline mast::TypePtr pointerTo(mast::TypePtr type) {
  auto pointer = std::make_shared<mast::TypePointer>();
  pointer->Type = std::move(type);
  return pointer;
}

// The library's types are built as the type phase leaves translated ones:
// methods under their mangled names with their receiver, generic types'
// methods with the type's parameters.
class Library {
 public:
  // type() dereferences the package entry it looks up, so java/util has to exist before the first
  // type in it is requested.
  Library() : library_(std::make_shared<mast::Dependency>()) {
    library_->Packages = testing::JavaLangFixture();
    (void)library_->Packages.CreatePackageIfNotExists("java/util");
  }

  // Finds the struct declared under the full name or adds a new one. The modifier counts only for
  // a new struct, while parameters and parent are appended on every call, so passing them twice
  // for one type would list them twice. A call with no parameters and a null parent is a plain
  // lookup of an existing type.
  std::shared_ptr<mast::TypeStruct> type(const std::string& name, mast::Modifier modifier,
                                         const std::vector<std::string>& parameters, mast::TypePtr parent) {
    std::shared_ptr<mast::TypeStruct> s;
    // The package is the part before the last slash: "java/util/List" is looked up in "java/util".
    for (const auto& d : library_->Packages[name.substr(0, name.rfind('/'))]->Declarations) {
      if (d->DeclarationName() == name) s = std::dynamic_pointer_cast<mast::TypeStruct>(d);
    }
    if (s == nullptr) {
      s = NewStruct(name, modifier);
      library_->Packages.AddDeclaration(name, s);
    }
    for (const auto& p : parameters) {
      auto parameter = std::make_shared<mast::TypeGenericParameter>();
      parameter->Name = p;
      parameter->Extends = PointerToClass("java/lang/Object");
      s->TypeParameters.push_back(parameter);
    }
    if (parent != nullptr) s->Inherits.push_back(std::move(parent));
    return s;
  }

  // Declares a method without a body on the owner. A null result means void and leaves Returns
  // empty. The owner's type parameters must already be in place, because the receiver and the
  // method's own parameter list are taken from them here.
  void method(const std::shared_ptr<mast::TypeStruct>& owner, const std::string& simpleName,
              std::vector<mast::TypePtr> parameters, mast::TypePtr result) {
    auto f = std::make_shared<mast::Function>();
    std::string text;
    for (size_t i = 0; i < parameters.size(); ++i) {
      text += parameters[i]->String();
      f->Parameters.push_back(Field("p" + std::to_string(i), parameters[i]));
    }
    // The hash covers the parameter types' texts joined in order, so overloads get different
    // names. For Throwable's addSuppressed the name is "java/lang/Throwable//addSuppressed!"
    // followed by the hash of its one parameter type.
    f->Name = owner->Name + "//" + simpleName + "!" + mast::ManglingHash(text);
    f->Modifier = owner->IsInterface() ? mast::Modifier(mast::ModifierAbstract) : mast::Modifier();
    std::vector<std::string> names;
    for (const auto& p : owner->TypeParameters) names.push_back(p->Name);
    // A generic owner's receiver is a pointer to the type applied to its own parameters, such as
    // List over E. Without parameters, a class is received by pointer and an interface by plain
    // reference, which the next statement puts in place.
    mast::TypePtr receiver = names.empty() ? PointerToClass(owner->Name) : pointerTo(instanceOf(owner->Name, names));
    if (names.empty() && owner->IsInterface()) receiver = Reference(owner->Name);
    f->Receiver = Field("this", receiver);
    // The parameter objects are shared with the owner, not rebuilt, so method and type speak of
    // the same E.
    f->TypeParameters = owner->TypeParameters;
    if (result != nullptr) f->Returns.push_back(Field("", result));
    (void)owner->AddDeclaration(f);
  }

  // The pieces of the few method bodies the library carries.
  static std::shared_ptr<mast::StatementBlock> body(std::vector<mast::StatementPtr> statements) {
    auto block = std::make_shared<mast::StatementBlock>();
    for (auto& s : statements) block->List.push_back(std::move(s));
    return block;
  }

  static mast::StatementPtr returning(mast::ExpressionPtr value) {
    auto r = std::make_shared<mast::StatementReturn>();
    r->Returns.push_back(std::move(value));
    return r;
  }

  static mast::ExpressionPtr select(mast::ExpressionPtr element, const std::string& selector) {
    auto s = std::make_shared<mast::ExpressionSelect>();
    s->Element = std::move(element);
    s->Selector = selector;
    return s;
  }

  // Meant to run once per Library: it edits the held dependency and returns that same object, so a
  // second run would append the parents and declare the methods again.
  [[nodiscard]] std::shared_ptr<mast::Dependency> build() {
    const mast::Modifier interface = mast::ModifierInterface | mast::ModifierAbstract;
    auto object = PointerToClass("java/lang/Object");
    auto string = PointerToClass("java/lang/String");
    // Runs before any type is added below, so it reaches only the fixture's own structs. Object
    // cannot be its own parent, and IllegalArgumentException gets RuntimeException further down;
    // without the exception it would have Object as a second direct parent.
    for (const auto& d : library_->Packages["java/lang"]->Declarations) {
      auto s = std::dynamic_pointer_cast<mast::TypeStruct>(d);
      if (s != nullptr && s->Name != "java/lang/Object" && s->Name != "java/lang/IllegalArgumentException") {
        s->Inherits.push_back(object);
      }
    }
    auto stringClass = type("java/lang/String", {}, {}, nullptr);
    method(stringClass, "equals", {object}, mast::TypeBoolean);
    // String literals become String objects through the first constructor;
    // an enum's name() copies its name with the second.
    for (const auto& parameter : {mast::TypePtr(mast::TypeString32WithUCS2), string}) {
      // Both constructors share the simple name String and differ only in the hash of their
      // parameter type, the raw string type in one and a pointer to String in the other.
      auto constructor = std::make_shared<mast::Function>();
      constructor->Name = "java/lang/String//String!" + mast::ManglingHash(parameter->String());
      constructor->Modifier = mast::ModifierConstructor;
      constructor->Parameters.push_back(Field("value", parameter));
      constructor->Returns.push_back(Field("", string));
      // &String{value: value} with its Object part; a copy takes the copied
      // string's value.
      mast::ExpressionPtr value = mast::NewIdentifier("value");
      // Compares the pointers, not the types they describe, which works because the loop's list
      // holds a copy of the very pointer named string.
      if (parameter == string) value = select(value, "value");
      auto field = std::make_shared<mast::ExpressionFieldValue>();
      field->Field = "value";
      field->Value = value;
      auto base = std::make_shared<mast::LiteralComposite>();
      base->Type = Reference("java/lang/Object");
      auto parent = std::make_shared<mast::ExpressionFieldValue>();
      // The inherited part of an object is a field named "@" plus the parent's full name, holding
      // a reference to a parent composite.
      parent->Field = "@java/lang/Object";
      parent->Value = mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, base);
      auto composite = std::make_shared<mast::LiteralComposite>();
      composite->Type = Reference("java/lang/String");
      composite->Values.push_back(parent);
      composite->Values.push_back(field);
      constructor->Body = body({returning(mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, composite))});
      (void)stringClass->AddDeclaration(constructor);
    }
    // The shadow constructor every constructor's chain ends in.
    auto shadow = std::make_shared<mast::Function>();
    // With no parameters the hash is that of the empty text, the same rule method() follows for an
    // empty parameter list.
    shadow->Name = "java/lang/Object//@@constructor!" + mast::ManglingHash("");
    shadow->Modifier = mast::ModifierImplicit | mast::ModifierVisibilityPrivate;
    shadow->Receiver = Field("this", object);
    shadow->Returns.push_back(Field("", object));
    shadow->Body = std::make_shared<mast::StatementBlock>();
    // Returning the receiver makes the call itself yield the object, so a constructor's chain has
    // a value to pass on.
    auto returnThis = std::make_shared<mast::StatementReturn>();
    returnThis->Returns.push_back(mast::NewIdentifier("this"));
    shadow->Body->List.push_back(returnThis);
    (void)type("java/lang/Object", {}, {}, nullptr)->AddDeclaration(shadow);
    // Enum's shadow constructor, which an enum companion's constructor calls
    // with the constant's name and ordinal.
    auto enumShadow = std::make_shared<mast::Function>();
    // The hashed text is the name's type followed by the ordinal's, and must keep the order in
    // which the two parameters are pushed below, or the name would not match the signature.
    enumShadow->Name = "java/lang/Enum//@@constructor!" +
                       mast::ManglingHash(string->String() + mast::TypeInteger32->String());
    enumShadow->Modifier = mast::ModifierImplicit | mast::ModifierVisibilityPrivate;
    enumShadow->Receiver = Field("this", PointerToClass("java/lang/Enum"));
    enumShadow->Parameters.push_back(Field("name", string));
    enumShadow->Parameters.push_back(Field("ordinal", mast::TypeInteger32));
    enumShadow->Returns.push_back(Field("", PointerToClass("java/lang/Enum")));
    std::vector<mast::StatementPtr> enumBody;
    // Builds this.name = name and this.ordinal = ordinal; each parameter has the name of the field
    // it fills, so one string serves both sides.
    for (const std::string field : {"name", "ordinal"}) {
      auto assign = std::make_shared<mast::StatementAssignmentMultiple>();
      assign->X.push_back(select(mast::NewIdentifier("this"), field));
      assign->Y.push_back(mast::NewIdentifier(field));
      enumBody.push_back(assign);
    }
    enumBody.push_back(returning(mast::NewIdentifier("this")));
    enumShadow->Body = body(std::move(enumBody));
    (void)type("java/lang/Enum", {}, {}, nullptr)->AddDeclaration(enumShadow);
    // From here each exception names its direct parent only: ArithmeticException leads to
    // RuntimeException, then Exception, Throwable and Object.
    auto throwable = type("java/lang/Throwable", {}, {}, object);
    method(throwable, "getMessage", {}, string);
    method(throwable, "addSuppressed", {PointerToClass("java/lang/Throwable")}, nullptr);
    type("java/lang/Exception", {}, {}, PointerToClass("java/lang/Throwable"));
    type("java/lang/RuntimeException", {}, {}, PointerToClass("java/lang/Exception"));
    for (const auto& name : {"ArithmeticException", "NullPointerException", "IllegalArgumentException"}) {
      type(std::string("java/lang/") + name, {}, {}, PointerToClass("java/lang/RuntimeException"));
    }
    method(type("java/lang/AutoCloseable", interface, {}, nullptr), "close", {}, nullptr);
    // The bare reference "E" returned by next names Iterator's own type parameter, not a class,
    // and must match the spelling in the parameter list.
    auto iterator = type("java/util/Iterator", interface, {"E"}, nullptr);
    method(iterator, "hasNext", {}, mast::TypeBoolean);
    method(iterator, "next", {}, Reference("E"));
    auto iterable = type("java/lang/Iterable", interface, {"T"}, nullptr);
    method(iterable, "iterator", {}, pointerTo(instanceOf("java/util/Iterator", {"T"})));
    // List hands its own E to Iterable, whose parameter is called T, so iterator() on a List of E
    // gives an Iterator over E.
    auto list = type("java/util/List", interface, {"E"}, pointerTo(instanceOf("java/lang/Iterable", {"E"})));
    method(list, "size", {}, mast::TypeInteger32);
    // Map is declared with its two parameters and no methods, so a fixture can name the type but
    // has no method of it to call.
    type("java/util/Map", interface, {"K", "V"}, nullptr);
    return library_;
  }

 private:
  // Shared with whoever called build(), so changes through either holder are seen by both.
  std::shared_ptr<mast::Dependency> library_;
};

}  // namespace quillmark::language::java::symbol::testing
