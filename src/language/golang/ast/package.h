// A loaded Go package as the front-end program reports it: its files with
// their syntax trees, its errors, and the tables of objects and types that
// the trees' ids point into.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "language/golang/ast/syntax.h"

namespace quillmark::language::golang::ast {

// One entry of a package's type table. Which members are set depends on kind.
struct Type {
  enum class Kind : uint8_t {
    Basic, Named, Pointer, Slice, Array, Map, Chan, Signature, Struct, Interface,
    Tuple, TypeParam, Union, Unknown,
  };
  Kind kind = Kind::Unknown;
  // Basic: the exact predeclared name ("byte" and "uint8" stay apart, "untyped
  // int", "invalid type"); Named and TypeParam: the type name.
  std::string name;
  std::string package;       // Named: import path of the declaring package; empty for "error"
  std::string package_name;  // Named: name of the declaring package
  Id object = NoId;          // Named: its type name object
  Id underlying = NoId;      // Named
  std::vector<Id> methods;   // Named: declared methods; Interface: explicit methods (objects)
  std::vector<Id> type_args, type_params;  // Named and Signature (type_params)
  Id elem = NoId;            // Pointer, Slice, Array, Map (value), Chan
  Id key = NoId;             // Map
  int64_t length = 0;        // Array
  std::string dir;           // Chan: "both", "send" or "recv"
  Id recv = NoId;            // Signature: receiver variable object
  std::vector<Id> params, results;  // Signature: variable objects
  bool variadic = false;     // Signature: the last parameter is ...T (its type is []T)
  std::vector<Id> fields;    // Struct: field variable objects
  std::vector<std::string> tags;  // Struct: one tag per field
  std::vector<Id> embeddeds; // Interface: embedded types
  std::vector<Id> vars;      // Tuple: variable objects
  int index = 0;             // TypeParam
  Id constraint = NoId;      // TypeParam
  struct Term {
    bool tilde = false;
    Id type = NoId;
  };
  std::vector<Term> terms;   // Union
};

// One entry of a package's object table: what an identifier denotes.
struct Object {
  enum class Kind : uint8_t { Var, Const, TypeName, Func, PkgName, Label, Builtin, Nil, Unknown };
  Kind kind = Kind::Unknown;
  std::string name;
  std::string package;       // import path; empty for predeclared objects
  std::string package_name;
  Id type = NoId;
  std::string file;          // where it is declared, when known
  Offset offset = NoPos;     // byte offset in that file
  bool field = false;        // Var: a struct field
  bool embedded = false;     // Var: an embedded field
  bool alias = false;        // TypeName: an alias (such as byte)
  std::string imported;      // PkgName: the imported package's path
  std::optional<Constant> value;  // Const
};

// A parse, type or other error of a package. Line and column count from 1;
// the column counts bytes. Both are 0 when the error has no position.
struct LoadError {
  enum class Kind : uint8_t { Parse, Type, Other };
  Kind kind = Kind::Other;
  std::string message;
  std::string file;
  int line = 0;
  int column = 0;
  bool soft = false;  // a type error that does not stop the check (an unused variable)
};

// A line and a column, both counting from 1; the column counts bytes.
struct LineColumn {
  int line = 0;
  int column = 0;
};

// One parsed file with its tree.
struct SourceFile {
  std::string name;
  int64_t size = 0;
  std::vector<Offset> line_starts;  // offset of the first byte of every line
  std::unique_ptr<File> tree;

  // The line and column of an offset; {0, 0} for NoPos or an offset past the end.
  [[nodiscard]] LineColumn Position(Offset offset) const;
};

struct Package {
  std::string path;  // import path
  std::string name;  // package name (of the type check, or of the first file's clause)
  bool typed = false;  // type information is present
  std::vector<std::string> files;  // the file group as requested
  std::vector<LoadError> errors;   // in the order they were reported
  std::vector<SourceFile> syntax;  // files that could be read, in request order
  std::vector<Object> objects;
  std::vector<Type> types;

  // Table look-ups: null for NoId. An id outside the table cannot occur (the
  // reader checks every id) and raises.
  [[nodiscard]] const Type* TypeOf(Id id) const;
  [[nodiscard]] const Object* ObjectOf(Id id) const;
  // The type of an expression, or null when none was recorded.
  [[nodiscard]] const Type* TypeOf(const Expr& expr) const { return TypeOf(expr.type); }
  // The object an identifier defines or uses, or null.
  [[nodiscard]] const Object* ObjectOf(const Ident& ident) const { return ObjectOf(ident.object); }
  // The underlying type: itself unless Named (followed until not Named).
  [[nodiscard]] const Type* Underlying(Id id) const;
};

}  // namespace quillmark::language::golang::ast
