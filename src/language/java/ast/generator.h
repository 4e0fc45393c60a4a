// The Java code builder: one Generator owns one compilation unit under
// construction and turns program-model types, modifiers and values into Java
// syntax-tree nodes. The stub writer builds library stubs with it; the Java
// test writer builds its test classes on the same object.
//
// Classes are written with their dotted full names, so the builder adds no
// imports of its own accord; callers add the imports they need.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "language/java/ast/syntax.h"
#include "model/ast/kinds.h"
#include "model/ast/modifier.h"
#include "model/ast/scope.h"
#include "model/project.h"

namespace quillmark::language::java::ast {

class Generator;

// Builds the Java form of values of interface types; the Java test writer
// supplies it. A Generator that is given one introduces itself first.
class MockGenerator {
 public:
  virtual ~MockGenerator() = default;
  // Binds the mock builder to the Generator whose unit it writes into.
  virtual void SetGenerator(Generator& generator) = 0;
};

// The Java form of one model value: statements that must run before the
// statement using the expression, the expression, and statements after it.
struct LiteralResult {
  std::vector<StatementPtr> Setup;
  ExpressionPtr Expression;
  std::vector<StatementPtr> FollowUp;
  base::ErrorPtr err;
};

class Generator {
 public:
  std::string CachePath;
  std::shared_ptr<model::ProjectConfigurationTestGeneration> ProjectConfiguration;
  std::shared_ptr<ast::MockGenerator> MockGenerator;
  std::shared_ptr<ast::CompilationUnit> CompilationUnit;
  std::shared_ptr<model::ast::Scope> Scope;

  // Splits the dotted name at "." into a chain of names, each qualified by
  // the one before, and makes it the unit's package; "" changes nothing.
  void SetPackage(const std::string& fqn);
  // Appends the import unless one with the same qualifier node, identifier
  // and flags is already there.
  void AddImportDeclaration(const std::shared_ptr<ImportDeclaration>& imp);

  // The Java type of a model type: the primitive types that Java has, the
  // model's string type as String, classes with their dotted full names.
  // Other primitive types fail with the internal error ErrUnsupportedType.
  [[nodiscard]] base::Result<TypePtr> ConvertTypeToJavaType(const model::ast::TypePtr& typ);

  // The Java expression of a model value read as a value of typ; element is
  // the expression that will receive it (may be null). Written so far:
  // primitive values (int, bool, char, float) and null for a pointer or a
  // dynamic array; other values fail with ErrUnsupportedTypeKind, a value
  // of the wrong shape with ErrMalformedData.
  [[nodiscard]] LiteralResult Literal(const ExpressionPtr& element, const model::ast::TypePtr& typ,
                                      const model::ast::ExpressionPtr& value);

  // The Java modifiers of model modifier bits, in this order as they apply:
  // private, protected (inherited visibility), public (neither
  // package-private nor private), abstract, static, final, native.
  [[nodiscard]] std::vector<std::shared_ptr<Modifier>> ConvertToJavaModifier(model::ast::Modifier modifier) const;
};

// A code builder with an empty unit. No scope gives a new one-level scope
// that groups overloaded functions, no configuration an empty one; a mock
// generator is told its Generator before it is stored.
[[nodiscard]] std::shared_ptr<Generator> NewGenerator(
    std::string cachePath, std::shared_ptr<model::ast::Scope> scope,
    std::shared_ptr<model::ProjectConfigurationTestGeneration> configuration,
    std::shared_ptr<MockGenerator> mockGenerator);

}  // namespace quillmark::language::java::ast
