// Library stubs: the Java source of one type of a dependency library with
// the same declarations as the library's and bodies that compute nothing.
// A stub body calls the support class java.lang.Quillmark: either
// Quillmark.evaluatePartialPath(), for the library members whose real code a
// path may need (allowedPartialPaths), or Quillmark.unsupported(). The
// library is translated from its signatures alone first; its types are
// turned into stubs here and the stubs are then translated like project code.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "language/java/ast/generator.h"
#include "language/java/ast/syntax.h"
#include "model/ast/kinds.h"
#include "model/ast/scope.h"

namespace quillmark::language::java::symbol {

namespace mast = quillmark::model::ast;
namespace jast = quillmark::language::java::ast;
using base::ErrorPtr;

// The translator's table from model nodes to the Java declarations they came
// from (a std::shared_ptr<const jast::Node> or a jast::NodePtr each).
using TranspilerDeclarations = std::unordered_map<mast::NodePtr, std::any>;

// The qualified model names (mangling suffix cut) of the library methods and
// constructors whose stubs call Quillmark.evaluatePartialPath(). Made once.
[[nodiscard]] const std::set<std::string, std::less<>>& allowedPartialPaths();

// Builds the stub of one type. Every conversion records the model type
// names it writes in usedTypes, from which Stub makes the imports.
class StubGenerator {
 public:
  StubGenerator(std::shared_ptr<jast::Generator> generator, const TranspilerDeclarations* transpilerDeclarations)
      : Generator(std::move(generator)), transpilerDeclarations(transpilerDeclarations) {}

  std::shared_ptr<jast::Generator> Generator;
  const TranspilerDeclarations* transpilerDeclarations;

  using UsedTypes = std::set<std::string>;

  [[nodiscard]] base::Result<std::shared_ptr<jast::ClassOrInterfaceDeclaration>> convertToClassDeclaration(
      const mast::TypeStructPtr& ts, UsedTypes& usedTypes);
  // The enum's constants keep their declaration order and the companion's
  // implemented interfaces become the enum's. Renames the companion's
  // functions in place (the constructor gets the enum's name) and drops
  // their "@@" parameters. The constants are written without arguments, so
  // an enum whose kept constructors all take some gets one without.
  [[nodiscard]] base::Result<std::shared_ptr<jast::EnumDeclaration>> convertToEnumDeclaration(
      const std::shared_ptr<mast::TypeEnum>& enumeration, const mast::TypeStructPtr& enumCompanion,
      UsedTypes& usedTypes);
  // None (and no error) for a variable without type, and for a final field
  // whose type does not resolve or is an array or an interface.
  [[nodiscard]] base::Result<std::shared_ptr<jast::FieldDeclaration>> convertToFieldDeclaration(
      const mast::VariablePtr& variable, UsedTypes& usedTypes);
  // A MethodDeclaration or ConstructorDeclaration. A non-static method of a
  // generic struct loses the struct's leading type parameters in place.
  [[nodiscard]] base::Result<jast::BodyDeclarationPtr> convertToMethodDeclaration(const mast::FunctionPtr& function,
                                                                                  const mast::DeclarationPtr& parent,
                                                                                  UsedTypes& usedTypes);
  // Classes are written with their dotted full names; nothing is looked up.
  [[nodiscard]] base::Result<jast::TypePtr> convertToJavaTypeWithoutScopeResolution(const mast::TypePtr& typ,
                                                                                    UsedTypes& usedTypes);
  // null for a non-primitive type, else the Java zero of the type.
  [[nodiscard]] base::Result<jast::ExpressionPtr> zeroLiteralWithoutScopeResolution(const mast::TypePtr& typ);
  [[nodiscard]] base::Result<std::vector<std::shared_ptr<jast::TypeParameter>>> convertToTypeParameters(
      const mast::NodeList<mast::TypeGenericParameter>& typeParameters, UsedTypes& usedTypes);

 private:
  // The Java declaration recorded for a model node, or null.
  [[nodiscard]] std::shared_ptr<const jast::Node> javaDeclaration(const mast::NodePtr& node) const;
  [[nodiscard]] base::Result<std::vector<std::shared_ptr<jast::ClassOrInterfaceType>>> convertClassTypes(
      const mast::Types& types, UsedTypes& usedTypes);
  // The nested enums and enum companions of a type, kept aside until its
  // other members are converted.
  struct NestedEnums {
    std::vector<std::shared_ptr<mast::TypeEnum>> enums;
    std::map<std::string, mast::TypeStructPtr> companions;  // by enum name
    // Whether member is a nested enum, an enum companion or an implicit
    // nested type: those are taken (implicit ones dropped).
    bool Take(const mast::DeclarationPtr& member);
  };
  // Converts each nested enum with the companion kept under its name.
  [[nodiscard]] ErrorPtr appendNestedEnums(const NestedEnums& nested, std::vector<jast::BodyDeclarationPtr>& members,
                                           UsedTypes& usedTypes);
  [[nodiscard]] std::vector<std::shared_ptr<jast::EnumConstantDeclaration>> enumEntries(
      const std::shared_ptr<mast::TypeEnum>& enumeration, const mast::TypeStructPtr& enumCompanion) const;
};

// The Java unit of the stub of typ: a class or interface (a TypeStruct) or
// an enum (a TypeEnum with its companion), with the type's package and the
// imports of the types it uses outside its own package and java.lang. An
// enum without companion fails with ErrMissingEnumCompanion, another kind
// of type with ErrUnsupportedType; every conversion error ends the stub.
[[nodiscard]] base::Result<std::shared_ptr<jast::CompilationUnit>> Stub(
    const std::string& cachePath, std::shared_ptr<mast::Scope> scope,
    const TranspilerDeclarations& transpilerDeclarations, const mast::TypePtr& typ,
    const mast::TypeStructPtr& enumCompanion);

}  // namespace quillmark::language::java::symbol
