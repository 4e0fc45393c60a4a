// The Go value writer: model types and values of one test file written as Go
// source text (type expressions, literals with the conversions Go needs), and
// the package qualifiers and imports that text refers to.
#pragma once

#include <map>
#include <set>
#include <string>

#include "base/result.h"
#include "model/ast/kinds.h"
#include "model/ast/scope.h"

namespace quillmark::language::golang::ast {

// Import path of the testify assertion package that generated tests use.
inline constexpr const char* TestifyAssertPath = "github.com/stretchr/testify/assert";

// Writes model types and values as Go expressions for one test file. Lives as
// long as the writing of that file; used by one thread.
//
// Qualifiers: a type of another package is written `q.N`, where q is the name
// under which this file refers to the package. That is the package's own name
// (its package clause, from PackageNames; the last path element when the
// table has no entry), unless another package of this file already uses the
// name: then the package gets the first free name of the form <name>2,
// <name>3, … and must be imported under it (ImportName). "testing", "assert"
// (the testify assertion package) and "math" are kept for those packages. An
// import the file already has (UseExistingImport) keeps its name; a dot import
// makes the package's names unqualified.
class Generator {
 public:
  Generator(model::ast::Scope scope, std::string currentPackage);

  // Declarations visible while values are written (type references, aliases,
  // struct fields).
  model::ast::Scope Scope;
  // The package path of the test file: its types are written unqualified.
  std::string CurrentPackage;
  // Import paths the written text refers to.
  std::set<std::string> UsedPackages;
  // Package names (package clauses) by import path, filled by the caller from
  // the loaded program's packages before anything is written.
  std::map<std::string, std::string> PackageNames;

  // Records an import of the file: name is its explicit name ("" when
  // the import has none, "." for a dot import, "_" for a blank import). Call
  // before anything is written.
  void UseExistingImport(const std::string& path, const std::string& name);
  // The qualifier of path in this file ("" for a dot import), assigned on
  // first use; marks the path as used.
  [[nodiscard]] std::string Qualifier(const std::string& path);
  // `q.name`, or name alone when the package is dot-imported.
  [[nodiscard]] std::string Qualified(const std::string& path, const std::string& name);
  // The names that added import specs must carry: paths whose qualifier is
  // not their package's own name and that the file does not import yet.
  [[nodiscard]] std::map<std::string, std::string> ImportNames() const;
  // The package's own name: PackageNames, else the last element of the path.
  [[nodiscard]] std::string OwnPackageName(const std::string& path) const;

  // A Go type expression for a model type. Fails with ErrUnknownType (interface
  // types, aliases, function and other types), ErrUnsupportedTypeSize
  // (primitive sizes Go has no type for), as internal errors with the type.
  [[nodiscard]] base::Result<std::string> ConvertSymbolicTypeToGoType(const model::ast::TypePtr& from);
  // Whether value (already written) must be converted to typ explicitly.
  // Raises when a type reference does not resolve in Scope.
  [[nodiscard]] bool IsCastNecessary(const model::ast::TypePtr& typ, const std::string& value);
  // A Go expression for value of type typ, without a conversion around the
  // whole value. The first error ends the value; no partial text.
  [[nodiscard]] base::Result<std::string> Literal(const model::ast::TypePtr& typ,
                                                  const model::ast::ExpressionPtr& value);
  // Literal, converted to typ where Go needs it (`int64(-7)`, `(*T)(nil)`).
  [[nodiscard]] base::Result<std::string> LiteralCastToType(const model::ast::ExpressionPtr& expression,
                                                            const model::ast::TypePtr& typ);

 private:
  base::Result<std::string> primitive(const model::ast::TypePrimitive& typ, const model::ast::ExpressionPtr& value);
  base::Result<std::string> structLiteral(const model::ast::TypeStructPtr& typ, const model::ast::ExpressionPtr& value);

  std::map<std::string, std::string> qualifiers_;  // path -> name in this file
  std::map<std::string, std::string> taken_;       // name -> path
  std::set<std::string> existing_;                 // paths the file imports already
};

}  // namespace quillmark::language::golang::ast
