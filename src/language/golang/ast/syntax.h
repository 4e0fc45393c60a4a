// The owned Go syntax tree that the front-end program's JSON is read into:
// one struct per node form of the Go syntax, with byte offsets in the node's
// file and the type information the type checker recorded.
#pragma once

#include <cstdint>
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

enum class NodeKind : uint8_t {
  // Expressions and types
  Ident, BasicLit, CompositeLit, FuncLit, ParenExpr, SelectorExpr, IndexExpr,
  IndexListExpr, SliceExpr, TypeAssertExpr, CallExpr, StarExpr, UnaryExpr,
  BinaryExpr, KeyValueExpr, Ellipsis, ArrayType, StructType, FuncType,
  InterfaceType, MapType, ChanType, OtherExpr,
  // Statements
  DeclStmt, EmptyStmt, LabeledStmt, ExprStmt, SendStmt, IncDecStmt, AssignStmt,
  GoStmt, DeferStmt, ReturnStmt, BranchStmt, BlockStmt, IfStmt, CaseClause,
  SwitchStmt, TypeSwitchStmt, CommClause, SelectStmt, ForStmt, RangeStmt, OtherStmt,
  // Declarations and their import, value and type specs
  GenDecl, FuncDecl, OtherDecl, ImportSpec, ValueSpec, TypeSpec,
  // Others
  File, Field, FieldList, Comment, CommentGroup,
};

// The Go name of a node form ("CallExpr"); for the Other kinds, "Other…".
[[nodiscard]] std::string_view KindName(NodeKind kind);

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

struct Comment : Node {
  static constexpr NodeKind Kind = NodeKind::Comment;
  Comment() : Node(Kind) {}
  std::string text;  // with its // or /* */ markers
};
struct CommentGroup : Node {
  static constexpr NodeKind Kind = NodeKind::CommentGroup;
  CommentGroup() : Node(Kind) {}
  std::vector<std::unique_ptr<Comment>> list;
};
using CommentGroupPtr = std::unique_ptr<CommentGroup>;

struct Ident;
using IdentPtr = std::unique_ptr<Ident>;

struct Field : Node {
  static constexpr NodeKind Kind = NodeKind::Field;
  Field() : Node(Kind) {}
  CommentGroupPtr doc;
  std::vector<IdentPtr> names;  // empty for an unnamed parameter or embedded field
  ExprPtr type;
  std::unique_ptr<struct BasicLit> tag;
  CommentGroupPtr comment;
  Id implicit = NoId;  // object of an unnamed parameter, when recorded
};
struct FieldList : Node {
  static constexpr NodeKind Kind = NodeKind::FieldList;
  FieldList() : Node(Kind) {}
  Offset opening = NoPos, closing = NoPos;
  std::vector<std::unique_ptr<Field>> list;
  // Number of entries the list declares (a field with two names counts twice).
  [[nodiscard]] std::size_t NumFields() const;
};
using FieldListPtr = std::unique_ptr<FieldList>;

// Instantiation of a generic function or type at an identifier.
struct Instance {
  std::vector<Id> type_args;
  Id type = NoId;
};

struct Ident : Expr {
  static constexpr NodeKind Kind = NodeKind::Ident;
  Ident() : Expr(Kind) {}
  std::string name;
  Id object = NoId;     // the object the identifier defines or uses
  bool defines = false; // true where the identifier declares the object
  std::optional<Instance> instance;
};
struct BasicLit : Expr {
  static constexpr NodeKind Kind = NodeKind::BasicLit;
  BasicLit() : Expr(Kind) {}
  std::string token;  // "INT", "FLOAT", "IMAG", "CHAR" or "STRING"
  std::string literal;  // the source text, byte-exact
};
struct CompositeLit : Expr {
  static constexpr NodeKind Kind = NodeKind::CompositeLit;
  CompositeLit() : Expr(Kind) {}
  ExprPtr type_expr;  // absent for an elided type
  Offset lbrace = NoPos, rbrace = NoPos;
  std::vector<ExprPtr> elts;
  bool incomplete = false;
};
struct FuncType;
struct BlockStmt;
struct FuncLit : Expr {
  static constexpr NodeKind Kind = NodeKind::FuncLit;
  FuncLit() : Expr(Kind) {}
  std::unique_ptr<FuncType> type_expr;
  std::unique_ptr<BlockStmt> body;
};
struct ParenExpr : Expr {
  static constexpr NodeKind Kind = NodeKind::ParenExpr;
  ParenExpr() : Expr(Kind) {}
  ExprPtr x;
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
struct SelectorExpr : Expr {
  static constexpr NodeKind Kind = NodeKind::SelectorExpr;
  SelectorExpr() : Expr(Kind) {}
  ExprPtr x;
  IdentPtr sel;
  std::optional<Selection> selection;
};
struct IndexExpr : Expr {
  static constexpr NodeKind Kind = NodeKind::IndexExpr;
  IndexExpr() : Expr(Kind) {}
  ExprPtr x, index;
  Offset lbrack = NoPos, rbrack = NoPos;
};
struct IndexListExpr : Expr {
  static constexpr NodeKind Kind = NodeKind::IndexListExpr;
  IndexListExpr() : Expr(Kind) {}
  ExprPtr x;
  std::vector<ExprPtr> indices;
  Offset lbrack = NoPos, rbrack = NoPos;
};
struct SliceExpr : Expr {
  static constexpr NodeKind Kind = NodeKind::SliceExpr;
  SliceExpr() : Expr(Kind) {}
  ExprPtr x, low, high, max;
  bool slice3 = false;
};
struct TypeAssertExpr : Expr {
  static constexpr NodeKind Kind = NodeKind::TypeAssertExpr;
  TypeAssertExpr() : Expr(Kind) {}
  ExprPtr x;
  ExprPtr type_expr;  // absent in a type switch's x.(type)
};
struct CallExpr : Expr {
  static constexpr NodeKind Kind = NodeKind::CallExpr;
  CallExpr() : Expr(Kind) {}
  ExprPtr fun;
  std::vector<ExprPtr> args;
  Offset lparen = NoPos, ellipsis = NoPos, rparen = NoPos;  // ellipsis: f(x...)
};
struct StarExpr : Expr {
  static constexpr NodeKind Kind = NodeKind::StarExpr;
  StarExpr() : Expr(Kind) {}
  ExprPtr x;
};
struct UnaryExpr : Expr {
  static constexpr NodeKind Kind = NodeKind::UnaryExpr;
  UnaryExpr() : Expr(Kind) {}
  std::string op;  // Go's token text: "-", "!", "&", "<-", ...
  ExprPtr x;
};
// Chains of binary operators nest on the left (a + b + c is (a + b) + c) and
// can be thousands deep in generated code; reading and destroying a chain
// take no stack per link. A string concatenation nested in a constant one
// has no value: only the outermost carries the whole text.
struct BinaryExpr : Expr {
  static constexpr NodeKind Kind = NodeKind::BinaryExpr;
  BinaryExpr() : Expr(Kind) {}
  ~BinaryExpr() override;
  ExprPtr x, y;
  std::string op;
  Offset op_pos = NoPos;
};
struct KeyValueExpr : Expr {
  static constexpr NodeKind Kind = NodeKind::KeyValueExpr;
  KeyValueExpr() : Expr(Kind) {}
  ExprPtr key, value_expr;
};
struct Ellipsis : Expr {
  static constexpr NodeKind Kind = NodeKind::Ellipsis;
  Ellipsis() : Expr(Kind) {}
  ExprPtr elt;  // absent in [...]T
};
struct ArrayType : Expr {
  static constexpr NodeKind Kind = NodeKind::ArrayType;
  ArrayType() : Expr(Kind) {}
  ExprPtr len;  // absent for a slice type; an Ellipsis for [...]T
  ExprPtr elt;
};
struct StructType : Expr {
  static constexpr NodeKind Kind = NodeKind::StructType;
  StructType() : Expr(Kind) {}
  FieldListPtr fields;
};
struct FuncType : Expr {
  static constexpr NodeKind Kind = NodeKind::FuncType;
  FuncType() : Expr(Kind) {}
  FieldListPtr type_params, params, results;  // results absent without results
};
struct InterfaceType : Expr {
  static constexpr NodeKind Kind = NodeKind::InterfaceType;
  InterfaceType() : Expr(Kind) {}
  FieldListPtr methods;
};
struct MapType : Expr {
  static constexpr NodeKind Kind = NodeKind::MapType;
  MapType() : Expr(Kind) {}
  ExprPtr key, value_type;
};
struct ChanType : Expr {
  static constexpr NodeKind Kind = NodeKind::ChanType;
  ChanType() : Expr(Kind) {}
  int dir = 3;  // 1 send only, 2 receive only, 3 both
  ExprPtr value_type;
};
// An expression form this reader does not model (such as a bad expression).
struct OtherExpr : Expr {
  static constexpr NodeKind Kind = NodeKind::OtherExpr;
  OtherExpr() : Expr(Kind) {}
  std::string kind_name;
  [[nodiscard]] std::string_view Name() const override { return kind_name; }
};

struct GenDecl;
struct DeclStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::DeclStmt;
  DeclStmt() : Stmt(Kind) {}
  DeclPtr decl;
};
struct EmptyStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::EmptyStmt;
  EmptyStmt() : Stmt(Kind) {}
  bool implicit_semicolon = false;
};
struct LabeledStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::LabeledStmt;
  LabeledStmt() : Stmt(Kind) {}
  IdentPtr label;
  StmtPtr stmt;
};
struct ExprStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::ExprStmt;
  ExprStmt() : Stmt(Kind) {}
  ExprPtr x;
};
struct SendStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::SendStmt;
  SendStmt() : Stmt(Kind) {}
  ExprPtr chan, value_expr;
};
struct IncDecStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::IncDecStmt;
  IncDecStmt() : Stmt(Kind) {}
  ExprPtr x;
  std::string tok;  // "++" or "--"
};
struct AssignStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::AssignStmt;
  AssignStmt() : Stmt(Kind) {}
  std::vector<ExprPtr> lhs, rhs;
  std::string tok;  // "=", ":=", "+=", ...
  Offset tok_pos = NoPos;
};
struct GoStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::GoStmt;
  GoStmt() : Stmt(Kind) {}
  std::unique_ptr<CallExpr> call;
};
struct DeferStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::DeferStmt;
  DeferStmt() : Stmt(Kind) {}
  std::unique_ptr<CallExpr> call;
};
struct ReturnStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::ReturnStmt;
  ReturnStmt() : Stmt(Kind) {}
  std::vector<ExprPtr> results;
};
struct BranchStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::BranchStmt;
  BranchStmt() : Stmt(Kind) {}
  std::string tok;  // "break", "continue", "goto", "fallthrough"
  IdentPtr label;
};
struct BlockStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::BlockStmt;
  BlockStmt() : Stmt(Kind) {}
  Offset lbrace = NoPos, rbrace = NoPos;
  std::vector<StmtPtr> list;
};
struct IfStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::IfStmt;
  IfStmt() : Stmt(Kind) {}
  StmtPtr init;
  ExprPtr cond;
  std::unique_ptr<BlockStmt> body;
  StmtPtr else_stmt;  // a BlockStmt or an IfStmt
};
struct CaseClause : Stmt {
  static constexpr NodeKind Kind = NodeKind::CaseClause;
  CaseClause() : Stmt(Kind) {}
  std::vector<ExprPtr> list;  // empty for default
  bool is_default = false;    // the list was absent (not written as an empty list)
  Offset colon = NoPos;
  std::vector<StmtPtr> body;
  Id implicit = NoId;  // the clause's variable in a type switch
};
struct SwitchStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::SwitchStmt;
  SwitchStmt() : Stmt(Kind) {}
  StmtPtr init;
  ExprPtr tag;
  std::unique_ptr<BlockStmt> body;  // of CaseClause statements
};
struct TypeSwitchStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::TypeSwitchStmt;
  TypeSwitchStmt() : Stmt(Kind) {}
  StmtPtr init;
  StmtPtr assign;  // x := y.(type) or y.(type)
  std::unique_ptr<BlockStmt> body;
};
struct CommClause : Stmt {
  static constexpr NodeKind Kind = NodeKind::CommClause;
  CommClause() : Stmt(Kind) {}
  StmtPtr comm;  // absent for default
  std::vector<StmtPtr> body;
};
struct SelectStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::SelectStmt;
  SelectStmt() : Stmt(Kind) {}
  std::unique_ptr<BlockStmt> body;
};
struct ForStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::ForStmt;
  ForStmt() : Stmt(Kind) {}
  StmtPtr init;
  ExprPtr cond;
  StmtPtr post;
  std::unique_ptr<BlockStmt> body;
};
struct RangeStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::RangeStmt;
  RangeStmt() : Stmt(Kind) {}
  ExprPtr key, value_expr;  // both may be absent
  std::string tok;          // "=", ":=" or "ILLEGAL" without key
  ExprPtr x;
  std::unique_ptr<BlockStmt> body;
};
struct OtherStmt : Stmt {
  static constexpr NodeKind Kind = NodeKind::OtherStmt;
  OtherStmt() : Stmt(Kind) {}
  std::string kind_name;
  [[nodiscard]] std::string_view Name() const override { return kind_name; }
};

struct ImportSpec : Spec {
  static constexpr NodeKind Kind = NodeKind::ImportSpec;
  ImportSpec() : Spec(Kind) {}
  CommentGroupPtr doc;
  IdentPtr name;  // absent, ".", "_" or a new name
  std::unique_ptr<BasicLit> path;
  CommentGroupPtr comment;
  Id implicit = NoId;  // the package name object of an import without name
};
struct ValueSpec : Spec {
  static constexpr NodeKind Kind = NodeKind::ValueSpec;
  ValueSpec() : Spec(Kind) {}
  CommentGroupPtr doc;
  std::vector<IdentPtr> names;
  ExprPtr type_expr;
  std::vector<ExprPtr> values;
  CommentGroupPtr comment;
};
struct TypeSpec : Spec {
  static constexpr NodeKind Kind = NodeKind::TypeSpec;
  TypeSpec() : Spec(Kind) {}
  CommentGroupPtr doc;
  IdentPtr name;
  FieldListPtr type_params;
  Offset assign = NoPos;  // position of "=" of an alias declaration
  ExprPtr type_expr;
  CommentGroupPtr comment;
};

struct GenDecl : Decl {
  static constexpr NodeKind Kind = NodeKind::GenDecl;
  GenDecl() : Decl(Kind) {}
  CommentGroupPtr doc;
  std::string tok;  // "import", "const", "type" or "var"
  Offset tok_pos = NoPos, lparen = NoPos, rparen = NoPos;
  std::vector<SpecPtr> specs;
};
struct FuncDecl : Decl {
  static constexpr NodeKind Kind = NodeKind::FuncDecl;
  FuncDecl() : Decl(Kind) {}
  CommentGroupPtr doc;
  FieldListPtr recv;  // absent for a function
  IdentPtr name;
  std::unique_ptr<FuncType> type_expr;
  std::unique_ptr<BlockStmt> body;  // absent for an external function
};
struct OtherDecl : Decl {
  static constexpr NodeKind Kind = NodeKind::OtherDecl;
  OtherDecl() : Decl(Kind) {}
  std::string kind_name;
  [[nodiscard]] std::string_view Name() const override { return kind_name; }
};

struct File : Node {
  static constexpr NodeKind Kind = NodeKind::File;
  File() : Node(Kind) {}
  CommentGroupPtr doc;
  Offset package = NoPos;  // the "package" keyword
  IdentPtr name;
  std::vector<DeclPtr> decls;
  std::vector<CommentGroupPtr> comments;  // every comment of the file, in order
};

}  // namespace quillmark::language::golang::ast
