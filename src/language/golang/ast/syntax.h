// The owned Go syntax tree that the front-end program's JSON is read into:
// one struct per node form of the Go syntax, with byte offsets in the node's
// file and the type information the type checker recorded.
//
// The forms and their members are written out once, in nodes.def, which
// generates the NodeKind enumeration, the structs below, and the member
// visitors (fields.h) behind the reader, the readable dump, ForEachChild and
// the coverage structure. Adding a form or a member edits that table only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::language::golang::ast {

// A byte offset in the node's own file; NoPos when the node has none.
using Offset = int64_t;
inline constexpr Offset NoPos = -1;

// Index into a package's type or object table; NoId when absent.
using Id = int32_t;
inline constexpr Id NoId = -1;

// The node forms, in the order of nodes.def.
enum class NodeKind : uint8_t {
#define QM_GO_NODE(form, base, coverage) form,
#define QM_GO_FIELD(member, key, kind, type, uses)
#define QM_GO_END(form)
#include "language/golang/ast/nodes.def"
};

// The number of node forms.
inline constexpr std::size_t kNodeKinds = 0
#define QM_GO_NODE(form, base, coverage) +1
#define QM_GO_FIELD(member, key, kind, type, uses)
#define QM_GO_END(form)
#include "language/golang/ast/nodes.def"
    ;

// The Go name of a node form ("CallExpr"); for the Other kinds, "Other…".
[[nodiscard]] std::string_view KindName(NodeKind kind);

// How a node form enters the coverage structure of a function body.
enum class Coverage : uint8_t {
  Skipped,        // no entry
  Leaf,           // an entry without children
  Nested,         // an entry holding those of its Cover children
  NestedToBrace,  // as Nested; the entry ends before the closing brace
  Unsupported,    // a form that cannot stand there
};
[[nodiscard]] Coverage CoverageOf(NodeKind kind);

struct Node {
  explicit Node(NodeKind k) : kind(k) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  virtual ~Node() = default;

  NodeKind kind;
  Offset pos = NoPos;  // first byte of the node
  Offset end = NoPos;  // first byte after the node

  // The node's Go form name; for nodes read as Other…, the name the front end gave.
  [[nodiscard]] virtual std::string_view Name() const { return KindName(kind); }
};

// Checked downcast: the node as T when its kind is T's, else null.
template <class T>
[[nodiscard]] const T* As(const Node* node) {
  return node != nullptr && node->kind == T::Kind ? static_cast<const T*>(node) : nullptr;
}
template <class T>
[[nodiscard]] T* As(Node* node) {
  return node != nullptr && node->kind == T::Kind ? static_cast<T*>(node) : nullptr;
}

// What an expression denotes, as the type checker recorded it.
enum class Mode : uint8_t {
  None,      // nothing recorded (a defining identifier, or no type check)
  NoValue,   // a call without results
  TypeExpr,  // a type
  Builtin,   // a built-in function
  Nil,       // the untyped nil
  Constant,  // a constant; value is set
  CommaOk,   // a map index, type assertion or receive that can give a second result
  Variable,  // an addressable value
  MapIndex,  // an assignable map element
  Value,     // any other value
};

// A constant value: its kind and exact text. String constants hold their
// bytes unchanged (also when they are not valid UTF-8); numbers hold the
// exact form of the type checker ("7", "1/3", "1e+100"), bool "true"/"false".
struct Constant {
  enum class Kind : uint8_t { Bool, String, Int, Float, Complex, Unknown };
  Kind kind = Kind::Unknown;
  std::string text;
  std::string float64;  // Float only: the nearest float64 in Go's shortest form
};

struct Expr : Node {
  using Node::Node;
  Id type = NoId;      // type of the expression (also of a type expression)
  Mode mode = Mode::None;
  std::optional<Constant> value;
};
struct Stmt : Node { using Node::Node; };
struct Decl : Node { using Node::Node; };
struct Spec : Node { using Node::Node; };

using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;
using DeclPtr = std::unique_ptr<Decl>;
using SpecPtr = std::unique_ptr<Spec>;

// Instantiation of a generic function or type at an identifier.
struct Instance {
  std::vector<Id> type_args;
  Id type = NoId;
};

// A field or method selection, or a qualified identifier p.N (no selection).
struct Selection {
  enum class Kind : uint8_t { Field, Method, MethodExpr };
  Kind kind = Kind::Field;
  Id recv = NoId;    // type of x
  Id object = NoId;  // the selected field or method
  Id type = NoId;    // type of the selector expression
  std::vector<int> index;  // path through embedded fields; last entry the field or method
  bool indirect = false;   // a pointer indirection was needed on the way
};

// How the members of nodes.def are held, by their kind there.
namespace field {
template <class T>
using Child = std::unique_ptr<T>;
template <class T>
using List = std::vector<std::unique_ptr<T>>;
template <class T>
using Text = std::string;
template <class T>
using Bool = bool;
template <class T>
using Offset = ast::Offset;
template <class T>
using ObjectId = Id;
template <class T>
using ChanDir = int;
template <class T>
using Absent = bool;
template <class T>
using Info = std::optional<T>;
}  // namespace field
// The value a member starts with: the value of an absent key.
#define QM_GO_INIT_Child
#define QM_GO_INIT_List
#define QM_GO_INIT_Text
#define QM_GO_INIT_Bool = false
#define QM_GO_INIT_Offset = NoPos
#define QM_GO_INIT_ObjectId = NoId
#define QM_GO_INIT_ChanDir = 3
#define QM_GO_INIT_Absent = false
#define QM_GO_INIT_Info

#define QM_GO_NODE(form, base, coverage) struct form;
#define QM_GO_FIELD(member, key, kind, type, uses)
#define QM_GO_END(form)
#include "language/golang/ast/nodes.def"

#define QM_GO_NODE(form, base, coverage)             \
  struct form final : base {                         \
    static constexpr NodeKind Kind = NodeKind::form; \
    form() : base(Kind) {}
#define QM_GO_FIELD(member, key, kind, type, uses) field::kind<type> member QM_GO_INIT_##kind;
#define QM_GO_LEFT_CHAIN(form, member) ~form() override;
#define QM_GO_END(form) \
  }                     \
  ;
// An Other node keeps the name of the form that the front end gave.
#define QM_GO_OTHER(form, base)                                                \
  struct form final : base {                                                   \
    static constexpr NodeKind Kind = NodeKind::form;                           \
    form() : base(Kind) {}                                                     \
    std::string kind_name;                                                     \
    [[nodiscard]] std::string_view Name() const override { return kind_name; } \
  };
#include "language/golang/ast/nodes.def"
#undef QM_GO_INIT_Child
#undef QM_GO_INIT_List
#undef QM_GO_INIT_Text
#undef QM_GO_INIT_Bool
#undef QM_GO_INIT_Offset
#undef QM_GO_INIT_ObjectId
#undef QM_GO_INIT_ChanDir
#undef QM_GO_INIT_Absent
#undef QM_GO_INIT_Info

// What a member of nodes.def takes part in besides reading: a set of use
// bits, and the name a dumped member is shown under when it is not its key.
struct Uses {
  unsigned bits = 0;
  const char* label = nullptr;

  [[nodiscard]] constexpr bool Has(Uses other) const { return (bits & other.bits) != 0; }
  friend constexpr Uses operator|(Uses a, Uses b) {
    return Uses{a.bits | b.bits, a.label != nullptr ? a.label : b.label};
  }
};
namespace use {
inline constexpr Uses None{};
inline constexpr Uses Dump{1};
inline constexpr Uses Code{2};
inline constexpr Uses Cover{4};
constexpr Uses DumpAs(const char* label) { return Uses{Dump.bits, label}; }
}  // namespace use

// Calls visit with every present child held in a member of the given use, in
// member order (list elements in list order), until visit returns false;
// false when it did.
bool ForEachChild(const Node& node, Uses use, const std::function<bool(const Node&)>& visit);

using CommentGroupPtr = std::unique_ptr<CommentGroup>;
using IdentPtr = std::unique_ptr<Ident>;
using FieldListPtr = std::unique_ptr<FieldList>;

}  // namespace quillmark::language::golang::ast
