// The node framework of the program model: node kinds and ranks, the role
// interfaces, nullable node lists and the per-kind field description from
// which comparison, printing of error data, walking, child replacement and
// the record encodings are derived.
//
// How nodes are represented
// -------------------------
// * Every node kind is a class in kinds.h deriving from the role interfaces it
//   plays (Expression, Statement, Type, TypeNamed, Declaration, ...). The roles
//   derive virtually from Node, so a Function is one object that is an
//   Expression, a Type and a Declaration at once; nodes are handled through
//   std::shared_ptr and may be shared between trees (a DAG).
// * Fields are public members named as in the model, built field by field.
//   Child fields are typed by their slot: std::shared_ptr<Expression> for an
//   expression slot, std::shared_ptr<Variable> for a slot of one kind. Lists of
//   nodes are List<...> (NodeList<T>, Expressions, Types), which tells an
//   absent list (IsNil) from a present empty one. A null child in an
//   interface slot prints "%!s(<nil>)", in a kind slot "<nil>".
// * Each kind lists its fields once, in DescribeFields(), in declaration
//   order; the source range is appended last by FieldsOf(). Every generic
//   operation works from that list: Compare (the fields marked as keys, in
//   order), ToPretty (error data), and the walk, child replacement, JSON and
//   binary encodings of the tree services. A kind whose comparison does not
//   follow its field order overrides Compare.
//
// Adding a model kind: add its row (kind, rank, roles) at the end of
// kinds.def, which generates NodeKind, its NodeOrder constant, its KindInfo,
// its construction and copying by kind and its registration; declare its
// class in kinds.h with QUILLMARK_NODE_KIND (kKind, KindId, DescribeFields,
// String) and list its fields in DescribeFields in kinds.cpp.
//
// The engine's own kinds (ArrayStore, Callback, SMTComment, VariableReference)
// are rows of engine_kinds.def, with NodeKind values from kFirstEngineKind,
// and classes in engine_kinds.h. They share the field machinery, and each row
// says which generic operations the kind refuses and what a walk does on
// reaching it (KindInfo::refuses, KindInfo::walk); the generic operations read
// that policy, so an engine kind is added the same way as a model kind.
//
// Depth: depth.h holds the one nesting limit of trees and says what each
// tree service does with a deeper tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/pretty.h"
#include "base/result.h"
#include "model/ast/depth.h"
#include "model/ast/location/location.h"
#include "model/ast/modifier.h"

namespace quillmark::model::ast {

using base::ErrorPtr;

class Scope;
class Node;
class Statement;
class Expression;
class Type;
class TypeNamed;
class Declaration;
class DeclarationComposed;
class Function;

using NodePtr = std::shared_ptr<Node>;
using StatementPtr = std::shared_ptr<Statement>;
using ExpressionPtr = std::shared_ptr<Expression>;
using TypePtr = std::shared_ptr<Type>;
using TypeNamedPtr = std::shared_ptr<TypeNamed>;
using DeclarationPtr = std::shared_ptr<Declaration>;
using FunctionPtr = std::shared_ptr<Function>;
// A tree handed on read-only, such as the trees the engine's paths share:
// nothing changes it, and a rewrite of it returns a new root (walk.h).
using ConstNodePtr = std::shared_ptr<const Node>;

// Kinds that only the engine creates take NodeKind values from here on, in
// the order of engine_kinds.def.
inline constexpr uint8_t kFirstEngineKind = 64;

namespace detail {
// Row numbers of the two kind tables (internal to the generated lists).
enum ModelKindRow : size_t {
#define QUILLMARK_MODEL_KIND(K, rank, roles) ModelKindRow##K,
#include "model/ast/kinds.def"
  ModelKindRowCount
};
enum EngineKindRow : size_t {
#define QUILLMARK_ENGINE_KIND(K, roles, walk, refuses) EngineKindRow##K,
#include "model/ast/engine_kinds.def"
  EngineKindRowCount
};
}  // namespace detail

// The node kinds, generated from kinds.def and engine_kinds.def. The numeric
// value is the kind's identity (used as the tie-break between kinds of equal
// rank), not its rank.
enum class NodeKind : uint8_t {
#define QUILLMARK_MODEL_KIND(K, rank, roles) K,
#include "model/ast/kinds.def"
#define QUILLMARK_ENGINE_KIND(K, roles, walk, refuses) K = kFirstEngineKind + detail::EngineKindRow##K,
#include "model/ast/engine_kinds.def"
};
// The model's kinds are 0 .. kNodeKindCount-1; the engine's kinds are
// kFirstEngineKind .. kFirstEngineKind+kEngineKindCount-1.
inline constexpr size_t kNodeKindCount = detail::ModelKindRowCount;
inline constexpr size_t kEngineKindCount = detail::EngineKindRowCount;
static_assert(kNodeKindCount <= kFirstEngineKind, "model kinds run into the engine kinds");
static_assert(kFirstEngineKind + kEngineKindCount <= 256, "too many engine kinds");

// The ranks (first key when nodes of different kinds are compared).
#define QUILLMARK_MODEL_KIND(K, rank, roles) inline constexpr int NodeOrder##K = rank;
#include "model/ast/kinds.def"

// Role bits of a kind.
enum Role : uint32_t {
  RoleStatement = 1u << 0,
  RoleExpression = 1u << 1,
  RoleType = 1u << 2,
  RoleTypeNamed = 1u << 3,
  RoleDeclaration = 1u << 4,
  RoleDeclarationComposed = 1u << 5,
  RoleTypeWithMethods = 1u << 6,
  RoleEvaluable = 1u << 7,
};

// The generic operations that an engine-only kind may refuse: a refused
// operation raises ErrInternalASTNode as a broken invariant.
enum KindOperation : uint32_t {
  OpOrder = 1u << 0,           // NodeOrder, Compare
  OpVerify = 1u << 1,          // Verify
  OpSwap = 1u << 2,            // Swap
  OpJSON = 1u << 3,            // MarshalJSON, UnmarshalJSON (into the node)
  OpBinary = 1u << 4,          // the binary record form
  OpExpressionType = 1u << 5,  // ExpressionType
  OpRedundantType = 1u << 6,   // AddRedundantType, RemoveRedundantType
};
inline constexpr uint32_t kRefusesAll = OpOrder | OpVerify | OpSwap | OpJSON | OpBinary | OpExpressionType |
                                        OpRedundantType;

// What a walk does on reaching a node of a kind.
enum class WalkRule : uint8_t {
  Fields,    // visits the node and walks its children in field order
  NodeOnly,  // calls the visitor once with the node (its flag is ignored)
  Nothing,   // neither visits the node nor anything below it
  Raise,     // raises ErrInternalASTNode
};

// The static facts of a kind.
struct KindInfo {
  NodeKind kind;
  std::string_view name;  // the record name, e.g. "TypeStruct"
  int rank;               // NodeOrder (TypeVariadicParameter: see its NodeOrder); unused when OpOrder is refused
  uint32_t roles;         // Role bits
  uint32_t refuses = 0;   // KindOperation bits (engine kinds only)
  WalkRule walk = WalkRule::Fields;
};
// The facts of a kind of either table; raises for a value that is no kind.
[[nodiscard]] const KindInfo& InfoOf(NodeKind kind);
[[nodiscard]] inline std::string_view KindName(NodeKind kind) { return InfoOf(kind).name; }
[[nodiscard]] inline bool KindHasRole(NodeKind kind, Role role) { return (InfoOf(kind).roles & role) != 0; }
// The kind of a record name (of either table), or nullopt.
[[nodiscard]] std::optional<NodeKind> KindByName(std::string_view name);
// Whether the kind is one of the engine's own.
[[nodiscard]] inline bool IsEngineKind(NodeKind kind) { return static_cast<uint8_t>(kind) >= kFirstEngineKind; }
// Raises ErrInternalASTNode as a broken invariant when n's kind refuses op.
void CheckOperation(const Node& n, KindOperation op);

// A list that tells "absent" (IsNil) from "present and empty", as the model's
// JSON form and its verification rules do. Default-constructed lists are
// absent; any append makes the list present.
template <class T>
class List {
 public:
  using value_type = T;
  List() = default;
  List(std::initializer_list<T> items) : items_(items), present_(true) {}
  explicit List(std::vector<T> items) : items_(std::move(items)), present_(true) {}
  static List Empty() {
    List l;
    l.present_ = true;
    return l;
  }

  [[nodiscard]] bool IsNil() const { return !present_; }
  void SetNil() {
    items_.clear();
    present_ = false;
  }
  // Makes the list present (and empty when it was absent).
  void SetPresent() { present_ = true; }

  [[nodiscard]] size_t size() const { return items_.size(); }
  [[nodiscard]] bool empty() const { return items_.empty(); }
  void push_back(T v) {
    present_ = true;
    items_.push_back(std::move(v));
  }
  T& operator[](size_t i) { return items_[i]; }
  const T& operator[](size_t i) const { return items_[i]; }
  T& at(size_t i) { return items_.at(i); }
  const T& at(size_t i) const { return items_.at(i); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  [[nodiscard]] std::vector<T>& Items() { return items_; }
  [[nodiscard]] const std::vector<T>& Items() const { return items_; }

 private:
  std::vector<T> items_;
  bool present_ = false;
};

template <class T>
using NodeList = List<std::shared_ptr<T>>;

// The map of enumerators of an enum type (absent when the enum has no table).
using EnumeratorMap = std::optional<std::map<std::string, ExpressionPtr>>;
// The dependencies of a package per language (absent when there are none).
using DependencyMap = std::optional<std::map<std::string, std::vector<std::string>>>;

// ---------------------------------------------------------------------------
// Field description.

enum class FieldType : uint8_t {
  Text,           // std::string (names and other free or branch-kind texts)
  TextList,       // List<std::string>
  Modifier,       // ast::Modifier
  Bool,           // bool
  Uint8,          // uint8_t
  Uint64,         // uint64_t
  Int64,          // int64_t
  Int64List,      // List<int64_t>
  Child,          // std::shared_ptr<T>
  ChildList,      // NodeList<T> / Expressions / Types
  EnumeratorMap,  // EnumeratorMap
  DependencyMap,  // DependencyMap
  FileSet,        // location::FileSet
  BinaryOperator,  // ExpressionBinaryOperatorKind (enums.h; read and written as its text)
  UnaryOperator,   // ExpressionUnaryOperatorKind (enums.h; read and written as its text)
  PrimitiveKind,   // TypePrimitiveKind (enums.h; read and written as its text)
  Range,          // location::CompactFileRange (always last)
};

// What a child slot accepts: one of the interfaces, or exactly one kind.
enum class Slot : uint8_t { Node, Statement, Expression, Type, TypeNamed, Declaration, Kind };

// Type-erased access to one child field.
struct ChildOps {
  NodePtr (*get)(const void* field);
  // Stores n when it fits the slot (null always fits); false otherwise.
  bool (*set)(void* field, const NodePtr& n);
};
// Type-erased access to one list of children.
struct ChildListOps {
  bool (*is_nil)(const void* list);
  size_t (*size)(const void* list);
  NodePtr (*get)(const void* list, size_t i);
  bool (*set)(void* list, size_t i, const NodePtr& n);
  // Empties the list, leaving it absent (nil) or present.
  void (*reset)(void* list, bool nil);
  bool (*append)(void* list, const NodePtr& n);
};

struct Field {
  std::string_view name;
  FieldType type;
  void* ptr;                    // the member
  Slot slot = Slot::Node;       // Child / ChildList
  NodeKind slot_kind{};         // Slot::Kind only
  bool key = true;              // compared by the generic Compare
  const ChildOps* child = nullptr;
  const ChildListOps* list = nullptr;

  Field& NotKey() {
    key = false;
    return *this;
  }
  template <class T>
  [[nodiscard]] T& As() const {
    return *static_cast<T*>(ptr);
  }
};

// The fields of one node in declaration order. Small and fixed: no kind has
// more than a dozen fields.
class FieldList {
 public:
  static constexpr size_t kMax = 12;
  Field& Add(Field f);
  [[nodiscard]] size_t size() const { return count_; }
  Field& operator[](size_t i) { return items_[i]; }
  const Field& operator[](size_t i) const { return items_[i]; }
  Field* begin() { return items_; }
  Field* end() { return items_ + count_; }
  const Field* begin() const { return items_; }
  const Field* end() const { return items_ + count_; }

 private:
  Field items_[kMax]{};
  size_t count_ = 0;
};

// ---------------------------------------------------------------------------
// Interfaces.

// The unifier handed to InferType: reconciles the declared or expected type x
// with the value's type y for node n.
using InferZeroSizeTypeFunction =
    std::function<base::Result<TypePtr>(Scope& scope, const NodePtr& n, const TypePtr& x, const TypePtr& y)>;

class Node : public base::Printable, public std::enable_shared_from_this<Node> {
 public:
  location::CompactFileRange CompactFileRange;

  ~Node() override = default;

  [[nodiscard]] virtual NodeKind KindId() const = 0;
  // The rank of the kind.
  [[nodiscard]] virtual int NodeOrder() const;
  // -1, 0 or +1. other may be null (an empty value). Nodes of different kinds
  // order by rank, and by kind identity when the ranks are equal, so that the
  // order is consistent; nodes of one kind compare their key fields in order.
  [[nodiscard]] virtual int Compare(const Node* other) const;
  // The prefix print of the node.
  [[nodiscard]] virtual std::string String() const = 0;
  // Fills in the types the node leaves open; default: nothing to infer.
  [[nodiscard]] virtual ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer);
  // Checks the node's own invariants; default: none.
  [[nodiscard]] virtual ErrorPtr Verify(Scope& scope);

  // Appends the kind's fields in declaration order (without the range).
  virtual void DescribeFields(FieldList& out) = 0;

  // Error data: the node as a record of its fields; nodes kMaxNodeDepth
  // levels below this one show the text of ErrMaxNodeDepthExceeded instead.
  [[nodiscard]] base::PrettyValue ToPretty() const override;

  [[nodiscard]] location::CompactFileRange EmbeddedCompactFileRange() const { return CompactFileRange; }
  void SetCompactFileRange(location::CompactFileRange r) { CompactFileRange = r; }
  [[nodiscard]] location::Range Range() const { return CompactFileRange.Range(); }
  [[nodiscard]] location::FileRange FileRange(const location::FileSet* fs) const {
    return CompactFileRange.FileRange(fs);
  }

 protected:
  Node() = default;
  Node(const Node&) = default;
  Node& operator=(const Node&) = default;
};

class Statement : public virtual Node {};

class Expression : public virtual Statement {
 public:
  // The type of the expression as the model states it (null: no type).
  [[nodiscard]] virtual base::Result<TypePtr> ExpressionType(Scope& scope);
  // Make an implicit type explicit / drop an explicit type equal to t.
  // Default: accept and do nothing. They change this node, which the caller
  // must own; a node that may be shared goes through the slot forms of
  // unify.h (AddRedundantTypeInSlot, RemoveRedundantTypeInSlot).
  [[nodiscard]] virtual ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t);
  [[nodiscard]] virtual ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t);
};

class Type : public virtual Node {};

class TypeNamed : public virtual Type {
 public:
  // The qualified name of the type.
  [[nodiscard]] virtual std::string TypeName() const = 0;
};

class Declaration : public virtual Node {
 public:
  // The declared (qualified) name.
  [[nodiscard]] virtual std::string DeclarationName() const = 0;
};

class DeclarationComposed : public virtual Declaration {
 public:
  // Appends a member; ErrNameAlreadyDefined (wrapped) for a duplicate name.
  [[nodiscard]] virtual ErrorPtr AddDeclaration(const DeclarationPtr& d) = 0;
  // Calls fn for each member in list order.
  virtual void IterateDeclarations(const std::function<void(const DeclarationPtr&)>& fn) = 0;
};

// A named type that lists its methods (struct types).
class TypeWithMethods : public virtual TypeNamed {
 public:
  [[nodiscard]] virtual std::vector<FunctionPtr> Methods(Scope& scope) = 0;
  [[nodiscard]] virtual std::vector<FunctionPtr> MethodsAbstract(Scope& scope) = 0;
  [[nodiscard]] virtual std::vector<FunctionPtr> MethodsImplemented(Scope& scope) = 0;
  [[nodiscard]] virtual base::Result<std::vector<FunctionPtr>> MethodsWithInherited(Scope& scope) = 0;
  [[nodiscard]] virtual base::Result<std::vector<FunctionPtr>> MethodsAbstractWithInherited(Scope& scope) = 0;
  [[nodiscard]] virtual base::Result<std::vector<FunctionPtr>> MethodsImplementedWithInherited(Scope& scope) = 0;
};

// The result of constant folding one node.
struct Evaluation {
  ExpressionPtr value;            // the replacement, or null
  std::vector<ErrorPtr> problems; // each a Problem
  ErrorPtr err;
};
// An expression kind that can fold itself.
class Evaluable {
 public:
  virtual ~Evaluable() = default;
  [[nodiscard]] virtual Evaluation Evaluate(Scope& scope) = 0;
};

// ---------------------------------------------------------------------------
// Slots and field builders.

template <class T>
struct SlotOf {
  static constexpr Slot slot = Slot::Kind;
  static constexpr NodeKind kind = T::kKind;
};
template <>
struct SlotOf<Node> {
  static constexpr Slot slot = Slot::Node;
  static constexpr NodeKind kind{};
};
template <>
struct SlotOf<Statement> {
  static constexpr Slot slot = Slot::Statement;
  static constexpr NodeKind kind{};
};
template <>
struct SlotOf<Expression> {
  static constexpr Slot slot = Slot::Expression;
  static constexpr NodeKind kind{};
};
template <>
struct SlotOf<Type> {
  static constexpr Slot slot = Slot::Type;
  static constexpr NodeKind kind{};
};
template <>
struct SlotOf<TypeNamed> {
  static constexpr Slot slot = Slot::TypeNamed;
  static constexpr NodeKind kind{};
};
template <>
struct SlotOf<Declaration> {
  static constexpr Slot slot = Slot::Declaration;
  static constexpr NodeKind kind{};
};

// Whether node n fits a slot.
[[nodiscard]] bool FitsSlot(const Node* n, Slot slot, NodeKind kind);

namespace detail {
template <class T>
const ChildOps* ChildOpsFor() {
  static const ChildOps ops{
      [](const void* f) -> NodePtr { return *static_cast<const std::shared_ptr<T>*>(f); },
      [](void* f, const NodePtr& n) -> bool {
        auto& field = *static_cast<std::shared_ptr<T>*>(f);
        if (n == nullptr) {
          field = nullptr;
          return true;
        }
        auto t = std::dynamic_pointer_cast<T>(n);
        if (t == nullptr) return false;
        field = std::move(t);
        return true;
      }};
  return &ops;
}
template <class L>
const ChildListOps* ChildListOpsFor() {
  using T = typename L::value_type::element_type;
  static const ChildListOps ops{
      [](const void* l) { return static_cast<const L*>(l)->IsNil(); },
      [](const void* l) { return static_cast<const L*>(l)->size(); },
      [](const void* l, size_t i) -> NodePtr { return (*static_cast<const L*>(l))[i]; },
      [](void* l, size_t i, const NodePtr& n) -> bool {
        auto& list = *static_cast<L*>(l);
        if (n == nullptr) {
          list[i] = nullptr;
          return true;
        }
        auto t = std::dynamic_pointer_cast<T>(n);
        if (t == nullptr) return false;
        list[i] = std::move(t);
        return true;
      },
      [](void* l, bool nil) {
        auto& list = *static_cast<L*>(l);
        list.SetNil();
        if (!nil) list.SetPresent();
      },
      [](void* l, const NodePtr& n) -> bool {
        auto& list = *static_cast<L*>(l);
        if (n == nullptr) {
          list.push_back(nullptr);
          return true;
        }
        auto t = std::dynamic_pointer_cast<T>(n);
        if (t == nullptr) return false;
        list.push_back(std::move(t));
        return true;
      }};
  return &ops;
}
}  // namespace detail

inline Field TextField(std::string_view name, std::string& v) { return Field{name, FieldType::Text, &v}; }
inline Field TextListField(std::string_view name, List<std::string>& v) {
  return Field{name, FieldType::TextList, &v};
}
inline Field ModifierField(std::string_view name, Modifier& v) { return Field{name, FieldType::Modifier, &v}; }
inline Field BoolField(std::string_view name, bool& v) { return Field{name, FieldType::Bool, &v}; }
inline Field Uint8Field(std::string_view name, uint8_t& v) { return Field{name, FieldType::Uint8, &v}; }
inline Field Uint64Field(std::string_view name, uint64_t& v) { return Field{name, FieldType::Uint64, &v}; }
inline Field Int64Field(std::string_view name, int64_t& v) { return Field{name, FieldType::Int64, &v}; }
inline Field Int64ListField(std::string_view name, List<int64_t>& v) {
  return Field{name, FieldType::Int64List, &v};
}
inline Field EnumeratorMapField(std::string_view name, EnumeratorMap& v) {
  return Field{name, FieldType::EnumeratorMap, &v};
}
inline Field DependencyMapField(std::string_view name, DependencyMap& v) {
  return Field{name, FieldType::DependencyMap, &v};
}
inline Field FileSetField(std::string_view name, location::FileSet& v) {
  return Field{name, FieldType::FileSet, &v};
}
template <class T>
Field ChildField(std::string_view name, std::shared_ptr<T>& v) {
  Field f{name, FieldType::Child, &v, SlotOf<T>::slot, SlotOf<T>::kind};
  f.child = detail::ChildOpsFor<T>();
  return f;
}
template <class L>
Field ChildListField(std::string_view name, L& v) {
  using T = typename L::value_type::element_type;
  Field f{name, FieldType::ChildList, &v, SlotOf<T>::slot, SlotOf<T>::kind};
  f.list = detail::ChildListOpsFor<L>();
  return f;
}

// The fields of n in declaration order, the source range last ("range" is
// not a key). The fields refer into n.
[[nodiscard]] FieldList FieldsOf(const Node& n);

// An InternalError of err with data, as a plain error value (so that it
// converts to a Result).
[[nodiscard]] ErrorPtr NewInternal(const ErrorPtr& err, base::DataPtr data = nullptr);

// ---------------------------------------------------------------------------
// Comparison and printing helpers.

// Compare with absent nodes: both null 0; only a null -1; only b null +1;
// else a->Compare(b). Comparisons recurse through here (and through
// CompareExpressions), one level per child; past kMaxNodeDepth levels they
// raise ErrMaxNodeDepthExceeded (depth.h).
[[nodiscard]] int CompareNodes(const Node* a, const Node* b);
[[nodiscard]] inline int CompareNodes(const NodePtr& a, const NodePtr& b) { return CompareNodes(a.get(), b.get()); }
// Byte-wise comparison of texts: -1, 0 or +1.
[[nodiscard]] int CompareText(std::string_view a, std::string_view b);
// The rank rule for nodes of different kinds (rule 1), consistent: -1 when
// b's rank is greater, +1 when smaller, and by kind identity when equal.
[[nodiscard]] int CompareKinds(const Node& a, const Node& b);

// The print of a child: its String, or the marker of an absent child, which
// depends on the slot: "%!s(<nil>)" for an interface slot, "<nil>" for a slot
// of one particular kind.
// Prints are recursive through every kind's String; each child print counts
// one level (depth.h) and raises ErrMaxNodeDepthExceeded past the limit.
namespace detail {
struct StringService {};
[[noreturn]] void RaiseTooDeep();
}  // namespace detail
template <class T>
[[nodiscard]] std::string StringOf(const std::shared_ptr<T>& n) {
  if (n != nullptr) {
    DepthGuard<detail::StringService> level;
    if (level.Exceeded()) detail::RaiseTooDeep();
    return n->String();
  }
  return SlotOf<T>::slot == Slot::Kind ? "<nil>" : "%!s(<nil>)";
}
// The elements' prints joined by ", " (without brackets).
template <class L>
[[nodiscard]] std::string JoinStrings(const L& list) {
  std::string out;
  bool first = true;
  for (const auto& e : list) {
    if (!first) out += ", ";
    first = false;
    out += StringOf(e);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Node lists.

// A list of expressions.
class Expressions : public NodeList<Expression> {
 public:
  using NodeList<Expression>::NodeList;
  Expressions() = default;
  Expressions(NodeList<Expression> l) : NodeList<Expression>(std::move(l)) {}  // NOLINT

  [[nodiscard]] size_t Len() const { return size(); }
  void Swap(size_t i, size_t j);
  // Element i compares below element j. Raises InternalError(ErrUnsupportedNode)
  // for an empty element (the whole list as data when it is element i).
  [[nodiscard]] bool Less(size_t i, size_t j) const;
  // Lengths first, then pairwise; raises for an empty element on either side.
  [[nodiscard]] int Compare(const Expressions& other) const;
  // "[" + the elements' prints joined by ", " + "]".
  [[nodiscard]] std::string String() const;
  // Each element's Verify in order; the first error.
  [[nodiscard]] ErrorPtr Verify(Scope& scope) const;
};

// A list of types.
class Types : public NodeList<Type> {
 public:
  using NodeList<Type>::NodeList;
  Types() = default;
  Types(NodeList<Type> l) : NodeList<Type>(std::move(l)) {}  // NOLINT

  // Lengths first, then each element's Compare (an empty element of the
  // argument counts as an absent node).
  [[nodiscard]] int Compare(const Types& other) const;
  [[nodiscard]] std::string String() const;
  // Each element's Verify in order; the first error.
  [[nodiscard]] ErrorPtr Verify(Scope& scope) const;
};

// Compare of a with b as argument; raises InternalError(ErrUnsupportedNode)
// for an empty a or b.
[[nodiscard]] int CompareExpressions(const ExpressionPtr& a, const ExpressionPtr& b);

}  // namespace quillmark::model::ast
