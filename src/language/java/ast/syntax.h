// The Java syntax tree: the in-memory form of parsed Java source that every
// Java part of the system shares. The reader (reader.h) builds it from the
// parser program's JSON; the translation walks it; the code builder builds it.
//
// How records are represented
// ---------------------------
// * Every record is a struct deriving from Node; all of them are written out
//   once, with their fields, in records.def, which generates the Kind
//   enumeration, the structs below, the field visitors (fields.h) behind the
//   reader, the dump and ForEachChild, and the dispatch by interface.
// * The interfaces are the structs Expression, Statement, Type, ... below; a
//   record belongs to an interface by deriving from it. They mirror the parser
//   program's class hierarchy (ReferenceType is a Type, AnnotationExpr and
//   LiteralExpr are Expressions, TypeDeclaration and CallableDeclaration are
//   BodyDeclarations), so a child converts upwards implicitly. NewLine is both
//   an Expression and a BodyDeclaration, which is why Node is a virtual base.
// * Records are held by std::shared_ptr. A tree made by the reader shares no
//   node; the code builder may share one node between several places. Lists
//   are vectors; an absent single child is null. The two lists where absent
//   and empty differ (the diamond's type arguments, an anonymous class body)
//   are std::optional.
// * Downcasts are checked: As<T>(node) is null unless node's kind is T's.
// * Field names are those of the records' JSON keys with an upper-case first
//   letter. A member may have the name of a record type (Name, Type,
//   Expression): inside such a struct, name the type qualified (ast::Type).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/ast/location/location.h"

namespace quillmark::language::java::ast {

// ---------------------------------------------------------------------------
// Kinds.

enum class Kind : uint8_t {
#define QM_JAVA_RECORD(R, ...) R,
#define QM_JAVA_FIELD(F, key, form, T)
#define QM_JAVA_END(R)
#define QM_JAVA_BUILT(R, ...) R,
#include "language/java/ast/records.def"
};

// The record name of a kind ("MethodCallExpr").
[[nodiscard]] std::string_view KindName(Kind kind);

// ---------------------------------------------------------------------------
// Enumerations. Each has None ("") for a value that is not set; String gives
// the Java spelling ("public", "+=", "pre++", "Integer").

#define QM_JAVA_ENUM(E) enum class E : uint8_t { None,
#define QM_JAVA_ENUM_VALUE(E, V, java, json) V,
#define QM_JAVA_ENUM_END(E) \
  }                         \
  ;                         \
  [[nodiscard]] std::string_view String(E value);
#include "language/java/ast/enums.def"

// Keyword masks: one bit per modifier keyword, for sets of allowed modifiers
// (ModifierPackagePrivate has no keyword of its own). Distinct from the
// program model's modifier bits.
using ModifierMask = uint32_t;
inline constexpr ModifierMask ModifierAbstract = 1;
inline constexpr ModifierMask ModifierDefault = 2;
inline constexpr ModifierMask ModifierFinal = 4;
inline constexpr ModifierMask ModifierNative = 8;
inline constexpr ModifierMask ModifierPackagePrivate = 16;
inline constexpr ModifierMask ModifierPrivate = 32;
inline constexpr ModifierMask ModifierProtected = 64;
inline constexpr ModifierMask ModifierPublic = 128;
inline constexpr ModifierMask ModifierStatic = 256;
inline constexpr ModifierMask ModifierStrictfp = 512;
inline constexpr ModifierMask ModifierSynchronized = 1024;
inline constexpr ModifierMask ModifierTransient = 2048;
inline constexpr ModifierMask ModifierTransitive = 4096;
inline constexpr ModifierMask ModifierVolatile = 8192;

// ---------------------------------------------------------------------------
// Positions.

// The start and end of a node as the parser program prints them (lines and
// columns from 1; the end is the last character inside).
struct Range {
  int64_t BeginLine = 0;
  int64_t BeginColumn = 0;
  int64_t EndLine = 0;
  int64_t EndColumn = 0;

  // The program model's range of the same positions, unchanged.
  [[nodiscard]] model::ast::location::Range Location() const;
  // Both ends packed as the program model packs positions, file index 0:
  // fileSet and fileName do not enter the result and nothing is added to the
  // set. Raises "too many lines" for a line of 2^24 or more, "too many
  // columns" for a column of 2^24 - 1 or more (begin first, line first), and
  // "negative line or column" for a negative one.
  [[nodiscard]] model::ast::location::CompactFileRange CompactFileRange(
      const model::ast::location::FileSet* fileSet, std::string_view fileName) const;

  friend bool operator==(const Range&, const Range&) = default;
};

// ---------------------------------------------------------------------------
// Nodes and interfaces.

struct Node {
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  virtual ~Node() = default;

  const Kind kind;
  // Absent in nodes the system builds itself and in an UnknownType read
  // without one.
  std::optional<ast::Range> Range;

 protected:
  explicit Node(Kind k) : kind(k) {}
};

// The interfaces. Only the most-derived record initialises the virtual base
// Node, so the kind given here is never used.
#define QM_JAVA_INTERFACE(I, Base)      \
  struct I : Base {                     \
   protected:                           \
    I() : Node(Kind{}) {}               \
  }
QM_JAVA_INTERFACE(Expression, virtual Node);
QM_JAVA_INTERFACE(AnnotationExpr, Expression);
QM_JAVA_INTERFACE(LiteralExpr, Expression);
QM_JAVA_INTERFACE(LiteralStringValueExpr, LiteralExpr);  // the literals with a text value
QM_JAVA_INTERFACE(BodyDeclaration, virtual Node);
QM_JAVA_INTERFACE(TypeDeclaration, BodyDeclaration);
QM_JAVA_INTERFACE(CallableDeclaration, BodyDeclaration);  // constructors and methods
QM_JAVA_INTERFACE(Statement, virtual Node);
QM_JAVA_INTERFACE(Type, virtual Node);
QM_JAVA_INTERFACE(ReferenceType, Type);
QM_JAVA_INTERFACE(ModuleDirective, virtual Node);
#undef QM_JAVA_INTERFACE

using NodePtr = std::shared_ptr<Node>;
using ExpressionPtr = std::shared_ptr<Expression>;
using StatementPtr = std::shared_ptr<Statement>;
using TypePtr = std::shared_ptr<Type>;
using ReferenceTypePtr = std::shared_ptr<ReferenceType>;
using BodyDeclarationPtr = std::shared_ptr<BodyDeclaration>;
using TypeDeclarationPtr = std::shared_ptr<TypeDeclaration>;
using AnnotationExprPtr = std::shared_ptr<AnnotationExpr>;
using ModuleDirectivePtr = std::shared_ptr<ModuleDirective>;

// How the fields of records.def are held. Record types are named qualified
// in the structs, since a member may bear the name of its type.
namespace field {
template <class T> using Record = std::shared_ptr<T>;
template <class T> using Interface = std::shared_ptr<T>;
template <class T> using RecordList = std::vector<std::shared_ptr<T>>;
template <class T> using InterfaceList = std::vector<std::shared_ptr<T>>;
template <class T> using OptionalInterfaceList = std::optional<std::vector<std::shared_ptr<T>>>;
template <class T> using Bool = bool;
template <class T> using Text = std::string;
template <class T> using Enum = T;
}  // namespace field
#define QM_JAVA_QUALIFIED(T) ::quillmark::language::java::ast::T
#define QM_JAVA_FIELD_TYPE_Record QM_JAVA_QUALIFIED
#define QM_JAVA_FIELD_TYPE_Interface QM_JAVA_QUALIFIED
#define QM_JAVA_FIELD_TYPE_RecordList QM_JAVA_QUALIFIED
#define QM_JAVA_FIELD_TYPE_InterfaceList QM_JAVA_QUALIFIED
#define QM_JAVA_FIELD_TYPE_OptionalInterfaceList QM_JAVA_QUALIFIED
#define QM_JAVA_FIELD_TYPE_Enum QM_JAVA_QUALIFIED
#define QM_JAVA_FIELD_TYPE_Bool(T) T
#define QM_JAVA_FIELD_TYPE_Text(T) T

#define QM_JAVA_RECORD(R, ...) struct R;
#define QM_JAVA_FIELD(F, key, form, T)
#define QM_JAVA_END(R)
#define QM_JAVA_BUILT(R, ...) struct R;
#include "language/java/ast/records.def"

#define QM_JAVA_RECORD(R, ...)                    \
  struct R final : __VA_ARGS__ {                  \
    static constexpr ast::Kind kKind = ast::Kind::R; \
    R() : Node(kKind) {}
#define QM_JAVA_FIELD(F, key, form, T) field::form<QM_JAVA_FIELD_TYPE_##form(T)> F{};
#define QM_JAVA_LEFT_CHAIN(R, F) ~R() override;
#define QM_JAVA_END(R) \
  }                    \
  ;
#include "language/java/ast/records.def"
#undef QM_JAVA_QUALIFIED
#undef QM_JAVA_FIELD_TYPE_Record
#undef QM_JAVA_FIELD_TYPE_Interface
#undef QM_JAVA_FIELD_TYPE_RecordList
#undef QM_JAVA_FIELD_TYPE_InterfaceList
#undef QM_JAVA_FIELD_TYPE_OptionalInterfaceList
#undef QM_JAVA_FIELD_TYPE_Enum
#undef QM_JAVA_FIELD_TYPE_Bool
#undef QM_JAVA_FIELD_TYPE_Text

// The modifiers of a declaration.
using Modifiers = std::vector<std::shared_ptr<Modifier>>;
// Whether a modifier of the list has the keyword "abstract" (respectively
// "static"); false for an empty list.
[[nodiscard]] bool IsAbstract(const Modifiers& modifiers);
[[nodiscard]] bool IsStatic(const Modifiers& modifiers);

// One parsed source file: its path as the parser program printed it and its
// syntax tree. The one record without a range.
struct File {
  std::string FileName;
  std::shared_ptr<CompilationUnit> Content;
};

// Whether records of the kind belong to interface I (derive from it).
template <class I>
[[nodiscard]] constexpr bool Implements(Kind kind) {
  switch (kind) {
#define QM_JAVA_RECORD(R, ...) \
  case Kind::R:                \
    return std::is_base_of_v<I, R>;
#define QM_JAVA_FIELD(F, key, form, T)
#define QM_JAVA_END(R)
#include "language/java/ast/records.def"
  }
  return false;
}

// Checked downcasts: the node as T when its kind is T's, else null.
template <class T, class From>
[[nodiscard]] auto As(From* node) -> std::conditional_t<std::is_const_v<From>, const T*, T*> {
  using Out = std::conditional_t<std::is_const_v<From>, const T*, T*>;
  if (node == nullptr || node->kind != T::kKind) return nullptr;
  if constexpr (requires(From* p) { static_cast<Out>(p); }) {
    return static_cast<Out>(node);
  } else {
    return dynamic_cast<Out>(node);  // from Node, a virtual base
  }
}
template <class T, class From>
[[nodiscard]] auto As(const std::shared_ptr<From>& node) {
  auto* t = As<T>(node.get());
  using Out = std::remove_pointer_t<decltype(t)>;
  return t == nullptr ? std::shared_ptr<Out>() : std::shared_ptr<Out>(node, t);
}

// Calls visit with every child of node in field order (list elements in list
// order, index -1 for a single child); absent children are skipped. Fields of
// other forms are not visited.
void ForEachChild(const Node& node,
                  const std::function<void(std::string_view field, std::ptrdiff_t index, const NodePtr& child)>& visit);

// ---------------------------------------------------------------------------
// Operations on common records.

// The dotted text of a name: a.b.C; C without qualifier.
[[nodiscard]] std::string FullyQualifiedName(const Name& name);

// Same simple name and, where both have a scope, equal scopes (recursively).
// Type arguments and annotations are not compared; java.util.List equals List.
[[nodiscard]] bool Equal(const ClassOrInterfaceType& a, const ClassOrInterfaceType& b);
// False when exactly one is a ClassOrInterfaceType, Equal when both are;
// for two other kinds, whether they are the same node.
[[nodiscard]] bool ReferenceTypesEqual(const ReferenceType& a, const ReferenceType& b);
// Same qualifier (both absent, or the very same Name record), identifier,
// IsStatic and IsAsterisk.
[[nodiscard]] bool Equal(const ImportDeclaration& a, const ImportDeclaration& b);

}  // namespace quillmark::language::java::ast
