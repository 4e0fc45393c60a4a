// A small model "java/lang" package for the tests of the Java translation:
// Object; Enum with "name" and "ordinal"; String with "value"; the boxed
// classes with "value" and their one-parameter constructors under their
// mangled names; IllegalArgumentException.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "model/ast/kinds.h"
#include "model/ast/names.h"
#include "model/ast/package.h"
#include "model/ast/types.h"

namespace quillmark::language::java::symbol::testing {

namespace mast = quillmark::model::ast;

// Builds, by hand, a symbol table that stands in for a translated "java/lang" package. The small
// helpers make single model nodes, and JavaLangFixture joins them into classes, fields and boxing
// constructors. Types point to each other by qualified name through references, so a class may be
// named before it is declared. BoxedClasses is the list from which both the boxed classes and
// their constructors are made, so an entry added there yields both.
inline mast::TypePtr Reference(std::string name) {
  auto reference = std::make_shared<mast::TypeReference>();
  reference->Name = std::move(name);
  return reference;
}

// Class-typed values are modelled as a pointer around a named reference; primitives are passed to
// Field without this wrapping.
inline mast::TypePtr PointerToClass(std::string name) {
  auto pointer = std::make_shared<mast::TypePointer>();
  pointer->Type = Reference(std::move(name));
  return pointer;
}

// Serves for struct fields, constructor parameters and return values alike; a return value gets an
// empty name.
inline std::shared_ptr<mast::Variable> Field(std::string name, mast::TypePtr type) {
  auto v = std::make_shared<mast::Variable>();
  v->Name = std::move(name);
  v->Type = std::move(type);
  return v;
}

// A struct type without members.
inline std::shared_ptr<mast::TypeStruct> NewStruct(std::string name, mast::Modifier modifier = mast::Modifier()) {
  auto s = std::make_shared<mast::TypeStruct>();
  s->Name = std::move(name);
  s->Modifier = modifier;
  return s;
}

// The boxed classes of the fixture with the primitive type they box.
inline std::vector<std::pair<std::string, mast::TypePrimitivePtr>> BoxedClasses() {
  return {{"Boolean", mast::TypeBoolean},      {"Byte", mast::TypeInteger8},   {"Character", mast::TypeCharacterUnsigned16},
          {"Short", mast::TypeInteger16},      {"Integer", mast::TypeInteger32}, {"Long", mast::TypeInteger64},
          {"Float", mast::TypeFloat32},        {"Double", mast::TypeFloat64}};
}

// The mangled name of the one-parameter constructor of a boxed class.
inline std::string BoxingConstructorName(const std::string& simpleName, const mast::TypePtr& parameter) {
  // For "Integer" the result is "java/lang/Integer//Integer!" followed by the hash of the
  // parameter type's text, so another parameter type gives another name.
  std::string type = "java/lang/" + simpleName;
  return type + "//" + simpleName + "!" + mast::ManglingHash(parameter->String());
}

inline mast::SymbolTable JavaLangFixture() {
  mast::SymbolTable packages;
  auto package = packages.CreatePackageIfNotExists("java/lang");
  // Returns the same shared struct that was handed to the table, so callers add fields and
  // modifiers after registering it.
  auto addClass = [&](const std::string& simpleName) {
    auto s = std::make_shared<mast::TypeStruct>();
    s->Name = "java/lang/" + simpleName;
    packages.AddDeclaration(s->Name, s);
    return s;
  };
  addClass("Object");
  auto enumeration = addClass("Enum");
  enumeration->Modifier = mast::ModifierAbstract;
  (void)enumeration->AddDeclaration(Field("name", PointerToClass("java/lang/String")));
  (void)enumeration->AddDeclaration(Field("ordinal", mast::TypeInteger32));
  (void)addClass("String")->AddDeclaration(Field("value", mast::TypeString32WithUCS2));
  for (const auto& [simpleName, primitive] : BoxedClasses()) {
    auto boxed = addClass(simpleName);
    (void)boxed->AddDeclaration(Field("value", primitive));
    auto constructor = std::make_shared<mast::Function>();
    // The name is hashed from the same primitive that becomes the parameter type below; the two
    // must agree for a lookup by mangled name to fit the signature.
    constructor->Name = BoxingConstructorName(simpleName, primitive);
    constructor->Modifier = mast::ModifierConstructor;
    constructor->Parameters.push_back(Field("value", primitive));
    constructor->Returns.push_back(Field("", PointerToClass(boxed->Name)));
    constructor->Body = std::make_shared<mast::StatementBlock>();
    // The body holds one placeholder statement, so it is neither null nor empty.
    constructor->Body->List.push_back(std::make_shared<mast::Unsupported>());
    packages.AddDeclaration(constructor->Name, constructor);
  }
  addClass("IllegalArgumentException");
  (void)package;
  return packages;
}

}  // namespace quillmark::language::java::symbol::testing
