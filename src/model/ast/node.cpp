// Kind table, generic comparison and error-data form of nodes, node lists.
#include "model/ast/node.h"

#include <algorithm>
#include <array>

#include "model/ast/enums.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

// Each mask spells out the base roles too, because KindHasRole tests a single bit and knows
// nothing of class inheritance. Without RoleStatement here, FitsSlot would turn expressions away
// from statement slots.
constexpr uint32_t kExpr = RoleStatement | RoleExpression;
constexpr uint32_t kStmt = RoleStatement;
constexpr uint32_t kType = RoleType;
constexpr uint32_t kNamed = RoleType | RoleTypeNamed;
constexpr uint32_t kDecl = RoleDeclaration;
constexpr uint32_t kComposed = RoleDeclaration | RoleDeclarationComposed;
constexpr uint32_t kEval = RoleEvaluable;

// Indexed by NodeKind.
constexpr std::array<KindInfo, kNodeKindCount> kKinds = {{
#define QUILLMARK_MODEL_KIND(K, rank, roles) {NodeKind::K, #K, rank, roles},
#include "model/ast/kinds.def"
}};

// Indexed by NodeKind - kFirstEngineKind. Engine kinds refuse to be ordered,
// so they have no rank.
constexpr std::array<KindInfo, kEngineKindCount> kEngineKinds = {{
#define QUILLMARK_ENGINE_KIND(K, roles, walk, refuses) {NodeKind::K, #K, -1, roles, refuses, walk},
#include "model/ast/engine_kinds.def"
}};

// InfoOf indexes the tables without looking at the kind stored in the row, so a row out of place
// would hand out another kind's facts. This turns such a mistake into a build error. Engine rows
// are offset: row 0 must hold the value 64, row 1 the value 65.
constexpr bool TableIsIndexed() {
  for (size_t i = 0; i < kKinds.size(); ++i) {
    if (static_cast<size_t>(kKinds[i].kind) != i) return false;
  }
  for (size_t i = 0; i < kEngineKinds.size(); ++i) {
    if (static_cast<size_t>(kEngineKinds[i].kind) != kFirstEngineKind + i) return false;
  }
  return true;
}
static_assert(TableIsIndexed(), "kind tables must be indexed by NodeKind");

// Needs only operator<, and yields exactly -1, 0 or 1. Unsigned sizes are compared rather than
// subtracted, which would wrap.
template <class T>
int Cmp(const T& a, const T& b) {
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}

// Length decides before content, so the list {"z"} sorts before {"a", "b"}. Absent and empty lists
// both have size 0 and compare equal.
int CompareTextLists(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (int c = Cmp(a.size(), b.size()); c != 0) return c;
  for (size_t i = 0; i < a.size(); ++i) {
    if (int c = CompareText(a[i], b[i]); c != 0) return c;
  }
  return 0;
}

// Languages in sorted order. A language the other side lacks gives +1 to the
// side that has it; taken in sorted order on both sides this is a consistent
// order (a receiver's key that is smaller than the other's key at the same
// position is one the other side lacks).
int CompareDependencies(const DependencyMap& a, const DependencyMap& b) {
  size_t na = a ? a->size() : 0;
  size_t nb = b ? b->size() : 0;
  if (int c = Cmp(na, nb); c != 0) return c;
  // Past this line both maps are present and of equal size, which is why they can be dereferenced
  // and why the loop tests only one iterator.
  if (na == 0) return 0;
  auto ia = a->begin();
  auto ib = b->begin();
  for (; ia != a->end(); ++ia, ++ib) {
    // The direction is the reverse of a plain key comparison: with the single keys "a" and "b",
    // the side holding "a" gets 1 and sorts last.
    if (ia->first != ib->first) return ia->first < ib->first ? 1 : -1;
    if (int c = CompareTextLists(ia->second, ib->second); c != 0) return c;
  }
  return 0;
}

// Size first, then name and value pair by pair. Unlike CompareDependencies, the smaller name sorts
// first. A null value sorts before a present one, by CompareNodes.
int CompareEnumerators(const EnumeratorMap& a, const EnumeratorMap& b) {
  size_t na = a ? a->size() : 0;
  size_t nb = b ? b->size() : 0;
  if (int c = Cmp(na, nb); c != 0) return c;
  if (na == 0) return 0;
  auto ia = a->begin();
  auto ib = b->begin();
  for (; ia != a->end(); ++ia, ++ib) {
    if (int c = CompareText(ia->first, ib->first); c != 0) return c;
    if (int c = CompareNodes(ia->second, ib->second); c != 0) return c;
  }
  return 0;
}

// Both fields must be the same field of two nodes of one kind: only a.type is examined, and b's
// memory is read as that same type. Compare ensures this by settling different kinds before it
// gets here.
int CompareField(const Field& a, const Field& b) {
  switch (a.type) {
    case FieldType::Text:
      return CompareText(a.As<std::string>(), b.As<std::string>());
    case FieldType::BinaryOperator:
    case FieldType::UnaryOperator:
    case FieldType::PrimitiveKind:
      // Enumerations are ordered by their text, not their number, so rearranging the enumerators
      // does not change the order of nodes.
      return CompareText(EnumFieldText(a), EnumFieldText(b));
    case FieldType::TextList:
      return CompareTextLists(a.As<List<std::string>>().Items(), b.As<List<std::string>>().Items());
    case FieldType::Modifier:
      return Cmp(a.As<Modifier>().bits, b.As<Modifier>().bits);
    case FieldType::Bool:
      return Cmp(a.As<bool>(), b.As<bool>());
    case FieldType::Uint8:
      return Cmp(a.As<uint8_t>(), b.As<uint8_t>());
    case FieldType::Uint64:
      return Cmp(a.As<uint64_t>(), b.As<uint64_t>());
    case FieldType::Int64:
      return Cmp(a.As<int64_t>(), b.As<int64_t>());
    case FieldType::Int64List: {
      const auto& x = a.As<List<int64_t>>().Items();
      const auto& y = b.As<List<int64_t>>().Items();
      if (int c = Cmp(x.size(), y.size()); c != 0) return c;
      for (size_t i = 0; i < x.size(); ++i) {
        if (int c = Cmp(x[i], y[i]); c != 0) return c;
      }
      return 0;
    }
    case FieldType::Child:
      return CompareNodes(a.child->get(a.ptr), b.child->get(b.ptr));
    case FieldType::ChildList: {
      // Only the size is looked at, so an absent list equals a present empty one here, although
      // IsNil tells them apart.
      size_t n = a.list->size(a.ptr);
      if (int c = Cmp(n, b.list->size(b.ptr)); c != 0) return c;
      for (size_t i = 0; i < n; ++i) {
        if (int c = CompareNodes(a.list->get(a.ptr, i), b.list->get(b.ptr, i)); c != 0) return c;
      }
      return 0;
    }
    case FieldType::EnumeratorMap:
      return CompareEnumerators(a.As<EnumeratorMap>(), b.As<EnumeratorMap>());
    case FieldType::DependencyMap:
      return CompareDependencies(a.As<DependencyMap>(), b.As<DependencyMap>());
    // These never make two nodes differ, even where such a field is left marked as a key.
    case FieldType::FileSet:
    case FieldType::Range:
      return 0;
  }
  return 0;
}

// Gives the element type name for lists in error data. A slot for one kind reads as a pointer,
// such as *ast.TypeStruct, while an interface slot has no star.
std::string SlotTypeName(const Field& f) {
  switch (f.slot) {
    case Slot::Node: return "ast.Node";
    case Slot::Statement: return "ast.Statement";
    case Slot::Expression: return "ast.Expression";
    case Slot::Type: return "ast.Type";
    case Slot::TypeNamed: return "ast.TypeNamed";
    case Slot::Declaration: return "ast.Declaration";
    case Slot::Kind: return "*ast." + std::string(KindName(f.slot_kind));
  }
  return "ast.Node";
}

// An empty tag that holds no data; it names comparison as the service of its DepthGuard, as
// StringService does for prints.
struct CompareService {};

base::PrettyValue PrettyNode(const NodePtr& n) { return n ? n->ToPretty() : base::PrettyValue::Nil(); }

base::PrettyValue PrettyOtherField(const Field& f);

// A node of the error-data tree still to be built, and where it goes.
struct PrettyTask {
  // Not an owner. The parent's field keeps the node alive, so the tree must not be changed while
  // tasks are pending.
  const Node* node;
  base::PrettyValue* dest;
  int depth;
};

// The field's value as error data, with empty places (nil) for the children,
// which are queued to be built into them.
base::PrettyValue PrettyFieldShell(const Field& f) {
  using base::PrettyValue;
  switch (f.type) {
    case FieldType::Child:
      return PrettyValue::Nil();
    case FieldType::ChildList:
      if (f.list->is_nil(f.ptr)) return PrettyValue::Nil();
      // Makes one default place per element, so the vector has its final size before pointers into
      // it are taken. A present empty list gives a list with no elements, an absent one gives nil.
      return PrettyValue::List("[]" + SlotTypeName(f), std::vector<PrettyValue>(f.list->size(f.ptr)));
    case FieldType::EnumeratorMap: {
      const auto& m = f.As<EnumeratorMap>();
      if (!m) return PrettyValue::Nil();
      PrettyValue v;
      v.kind = PrettyValue::Kind::Map;
      v.type_name = "map[string]ast.Expression";
      // Places are added in map order; PrettyShell later walks the same map and finds each place
      // by its position.
      for (const auto& [k, e] : *m) {
        v.map_keys.push_back(PrettyValue::String(k));
        v.fields.emplace_back(k, PrettyValue::Nil());
      }
      return v;
    }
    default:
      return PrettyOtherField(f);
  }
}

// Builds the record of n into dest and queues its children. Every vector is
// complete before a place in it is queued, so the places stay valid.
void PrettyShell(const Node& n, base::PrettyValue& dest, int depth, std::vector<PrettyTask>& tasks) {
  FieldList fields = FieldsOf(n);
  std::vector<base::PrettyValue::Field> out;
  out.reserve(fields.size());
  for (const auto& f : fields) {
    // FieldsOf calls the source range "range"; error data shows it under the name of the member
    // instead.
    out.emplace_back(f.type == FieldType::Range ? "CompactFileRange" : std::string(f.name), PrettyFieldShell(f));
  }
  // The record must be in its final home before the loop below takes addresses inside it. Pointers
  // into the local vector's values would not be a sound basis, since the record is handed on from
  // there.
  dest = base::PrettyValue::Pointer(
      base::PrettyValue::Record("ast." + std::string(KindName(n.KindId())), std::move(out)));
  auto& record = dest.elements[0].fields;
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    // Record fields were added in the order of the field list, so index i means the same field in
    // both.
    base::PrettyValue& place = record[i].value;
    if (f.type == FieldType::Child) {
      // A null child is not queued and keeps the nil its shell was given. The shared pointer c
      // ends with this statement, but the node's own field still holds the child, so the raw
      // pointer stays valid.
      if (NodePtr c = f.child->get(f.ptr)) tasks.push_back({c.get(), &place, depth + 1});
    } else if (f.type == FieldType::ChildList && !f.list->is_nil(f.ptr)) {
      for (size_t j = 0; j < place.elements.size(); ++j) {
        if (NodePtr c = f.list->get(f.ptr, j)) tasks.push_back({c.get(), &place.elements[j], depth + 1});
      }
    } else if (f.type == FieldType::EnumeratorMap && f.As<EnumeratorMap>()) {
      size_t j = 0;
      for (const auto& entry : *f.As<EnumeratorMap>()) {
        if (entry.second != nullptr) tasks.push_back({entry.second.get(), &place.fields[j].value, depth + 1});
        // Advances for null entries too; otherwise each later value would land under the wrong
        // name.
        ++j;
      }
    }
  }
}

// Handles the fields that hold no nodes, so it can build its value at once with nothing queued.
// Absent lists and maps become nil, while present empty ones keep their type name and have no
// elements.
base::PrettyValue PrettyOtherField(const Field& f) {
  using base::PrettyValue;
  switch (f.type) {
    case FieldType::Text:
      return PrettyValue::String(f.As<std::string>());
    case FieldType::BinaryOperator:
    case FieldType::UnaryOperator:
    case FieldType::PrimitiveKind:
      return PrettyValue::String(std::string(EnumFieldText(f)));
    case FieldType::TextList: {
      const auto& l = f.As<List<std::string>>();
      if (l.IsNil()) return PrettyValue::Nil();
      std::vector<PrettyValue> el;
      for (const auto& s : l) el.push_back(PrettyValue::String(s));
      return PrettyValue::List("[]string", std::move(el));
    }
    case FieldType::Modifier:
      return PrettyValue::Uint(f.As<Modifier>().bits, "ast.Modifier");
    case FieldType::Bool:
      return PrettyValue::Bool(f.As<bool>());
    case FieldType::Uint8:
      return PrettyValue::Uint(f.As<uint8_t>(), "uint8");
    case FieldType::Uint64:
      return PrettyValue::Uint(f.As<uint64_t>(), "uint64");
    case FieldType::Int64:
      return PrettyValue::Int(f.As<int64_t>(), "int");
    case FieldType::Int64List: {
      const auto& l = f.As<List<int64_t>>();
      if (l.IsNil()) return PrettyValue::Nil();
      std::vector<PrettyValue> el;
      for (int64_t v : l) el.push_back(PrettyValue::Int(v, "int64"));
      return PrettyValue::List("[]int64", std::move(el));
    }
    case FieldType::Child:
    case FieldType::ChildList:
    case FieldType::EnumeratorMap:
      // PrettyFieldShell deals with these itself; a direct call with one of them would end at the
      // nil below.
      break;  // PrettyFieldShell
    case FieldType::DependencyMap: {
      const auto& m = f.As<DependencyMap>();
      if (!m) return PrettyValue::Nil();
      PrettyValue v;
      v.kind = PrettyValue::Kind::Map;
      v.type_name = "map[string][]ast.ImportPath";
      for (const auto& [k, paths] : *m) {
        std::vector<PrettyValue> el;
        for (const auto& p : paths) el.push_back(PrettyValue::String(p, "ast.ImportPath"));
        v.map_keys.push_back(PrettyValue::String(k));
        v.fields.emplace_back(k, PrettyValue::List("[]ast.ImportPath", std::move(el)));
      }
      return v;
    }
    case FieldType::FileSet: {
      const auto& fs = f.As<location::FileSet>();
      std::vector<PrettyValue::Field> fields;
      // Both Files and Set are listed even when absent, as nil, so the record has the same two
      // fields for every file set.
      if (fs.Files) {
        std::vector<PrettyValue> el;
        for (const auto& p : *fs.Files) el.push_back(PrettyValue::String(p));
        fields.emplace_back("Files", PrettyValue::List("[]string", std::move(el)));
      } else {
        fields.emplace_back("Files", PrettyValue::Nil());
      }
      if (fs.Set) {
        PrettyValue v;
        v.kind = PrettyValue::Kind::Map;
        v.type_name = "map[string]int";
        for (const auto& [k, n] : *fs.Set) {
          v.map_keys.push_back(PrettyValue::String(k));
          v.fields.emplace_back(k, PrettyValue::Int(n));
        }
        fields.emplace_back("Set", std::move(v));
      } else {
        fields.emplace_back("Set", PrettyValue::Nil());
      }
      return PrettyValue::Record("location.FileSet", std::move(fields));
    }
    case FieldType::Range: {
      const auto& r = f.As<location::CompactFileRange>();
      return PrettyValue::Record(
          "location.CompactFileRange",
          {{"Start", PrettyValue::Uint(r.Start.Word(), "location.CompactFileLocation")},
           {"End", PrettyValue::Uint(r.End.Word(), "location.CompactFileLocation")}});
    }
  }
  return base::PrettyValue::Nil();
}

// Error data holding a list of expressions.
class ExpressionListData final : public base::Printable {
 public:
  // Holds its own list of shared pointers, so the expressions outlive the list they came from for
  // as long as the error carries this data. The printable form is built only when ToPretty is
  // called.
  explicit ExpressionListData(std::vector<ExpressionPtr> items) : items_(std::move(items)) {}
  [[nodiscard]] base::PrettyValue ToPretty() const override {
    std::vector<base::PrettyValue> el;
    // PrettyNode turns a null into nil, which matters because Less passes a list here precisely
    // when an element is null.
    for (const auto& e : items_) el.push_back(PrettyNode(e));
    return base::PrettyValue::List("ast.Expressions", std::move(el));
  }

 private:
  std::vector<ExpressionPtr> items_;
};

[[noreturn]] void RaiseUnsupportedNode(base::DataPtr data) {
  base::Raise(NewInternal(errors::ErrUnsupportedNode, std::move(data)));
}

}  // namespace

ErrorPtr NewInternal(const ErrorPtr& err, base::DataPtr data) {
  return errors::NewInternalError(err, std::move(data));
}

// Values below the model count index the first table, and values from 64 on index the second, so
// 65 is engine row 1. Anything in the gap between them or past the last engine row raises.
const KindInfo& InfoOf(NodeKind kind) {
  auto i = static_cast<size_t>(kind);
  if (i < kKinds.size()) return kKinds[i];
  // The lower bound is tested first because the subtraction is unsigned: for a value of 50 it
  // would wrap to a huge number.
  if (i >= kFirstEngineKind && i - kFirstEngineKind < kEngineKinds.size()) return kEngineKinds[i - kFirstEngineKind];
  base::Raise("node kind " + std::to_string(i) + " is not a kind of the program model");
}

// Looks for an exact match, model kinds first. An unknown name is an ordinary result here, whereas
// InfoOf raises for an unknown value.
std::optional<NodeKind> KindByName(std::string_view name) {
  for (const auto& k : kKinds) {
    if (k.name == name) return k.kind;
  }
  for (const auto& k : kEngineKinds) {
    if (k.name == name) return k.kind;
  }
  return std::nullopt;
}

void CheckOperation(const Node& n, KindOperation op) {
  // Model rows leave refuses at its default of 0, so this can raise only for engine kinds.
  if ((InfoOf(n.KindId()).refuses & op) != 0) base::Raise(NewInternal(errors::ErrInternalASTNode));
}

// Returns the stored copy, so a call chained on the result, such as NotKey, changes the field in
// the list and not the argument. The limit of 12 includes the range that FieldsOf appends, so a
// kind may describe at most 11 fields itself.
Field& FieldList::Add(Field f) {
  if (count_ == kMax) base::Raise("too many fields in a node kind");
  items_[count_] = f;
  return items_[count_++];
}

FieldList FieldsOf(const Node& n) {
  // The description only hands out addresses; const-ness is the caller's.
  auto& m = const_cast<Node&>(n);
  FieldList out;
  m.DescribeFields(out);
  Field r{"range", FieldType::Range, &m.CompactFileRange};
  // As a key, the range would make two otherwise equal nodes differ merely because they stand at
  // different places in the source.
  r.key = false;
  out.Add(r);
  return out;
}

// Interface slots are decided from the role bits in the kind table, without a cast. The kind
// argument matters only for Slot::Kind, and a null node fits every slot.
bool FitsSlot(const Node* n, Slot slot, NodeKind kind) {
  if (n == nullptr) return true;
  NodeKind k = n->KindId();
  switch (slot) {
    case Slot::Node: return true;
    case Slot::Statement: return KindHasRole(k, RoleStatement);
    case Slot::Expression: return KindHasRole(k, RoleExpression);
    case Slot::Type: return KindHasRole(k, RoleType);
    case Slot::TypeNamed: return KindHasRole(k, RoleTypeNamed);
    case Slot::Declaration: return KindHasRole(k, RoleDeclaration);
    case Slot::Kind: return k == kind;
  }
  return false;
}

int CompareText(std::string_view a, std::string_view b) {
  // The library call promises only the sign of its result, so it is reduced to -1, 0 or 1. A
  // prefix sorts first: "ab" comes before "abc".
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Asks the virtual NodeOrder rather than the table, since a kind may override its rank. With equal
// ranks the kind number decides: kinds 3 and 7 of the same rank give -1. Without that tie-break,
// nodes of different kinds could compare equal.
int CompareKinds(const Node& a, const Node& b) {
  int ra = a.NodeOrder();
  int rb = b.NodeOrder();
  if (rb > ra) return -1;
  if (rb < ra) return 1;
  return Cmp(static_cast<int>(a.KindId()), static_cast<int>(b.KindId()));
}

void detail::RaiseTooDeep() { base::Raise(NewInternal(errors::ErrMaxNodeDepthExceeded)); }

int CompareNodes(const Node* a, const Node* b) {
  if (a == nullptr) return b == nullptr ? 0 : -1;
  // The guard must live until the nested Compare returns, as its lifetime marks one level. A null
  // a is answered earlier and uses no level; a null b is left to Compare, which by default ranks
  // any node above it.
  DepthGuard<CompareService> level;
  if (level.Exceeded()) detail::RaiseTooDeep();
  return a->Compare(b);
}

int Node::NodeOrder() const {
  CheckOperation(*this, OpOrder);
  return InfoOf(KindId()).rank;
}

int Node::Compare(const Node* other) const {
  // Comes before every shortcut, so a refusing kind raises even when compared with null or with
  // itself.
  CheckOperation(*this, OpOrder);
  if (other == nullptr) return 1;
  // Has to precede the field loop, which pairs the two lists by index and relies on both
  // describing the same fields.
  if (other->KindId() != KindId()) return CompareKinds(*this, *other);
  // Trees may share nodes, so this spares walking a shared subtree against itself.
  if (other == this) return 0;
  FieldList a = FieldsOf(*this);
  FieldList b = FieldsOf(*other);
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].key) continue;
    // The first differing key decides; later fields are not looked at.
    if (int c = CompareField(a[i], b[i]); c != 0) return c;
  }
  return 0;
}

// Returns success without consulting the kind's policy, as inference is not among the operations a
// kind can refuse. Verify below does consult it.
ErrorPtr Node::InferType(Scope& /*scope*/, const InferZeroSizeTypeFunction& /*infer*/) { return nullptr; }
ErrorPtr Node::Verify(Scope& /*scope*/) {
  CheckOperation(*this, OpVerify);
  return nullptr;
}

// Built with a queue of its own instead of recursion: error-data records are
// large, and their frames would not fit kMaxNodeDepth levels in the stack.
// Nodes kMaxNodeDepth levels below this one are replaced by the limit's text
// (error data is built while an error is printed, where a raise would lose
// that error).
base::PrettyValue Node::ToPretty() const {
  base::PrettyValue root;
  // Used as a stack, so the last child queued is built first. The order has no effect on the
  // result, because each task writes to a place of its own. A node reachable by two paths is built
  // once for each.
  std::vector<PrettyTask> tasks{{this, &root, 0}};
  while (!tasks.empty()) {
    // Copied out before the pop, because PrettyShell appends to this same vector and may move its
    // storage.
    PrettyTask task = tasks.back();
    tasks.pop_back();
    // This node has depth 0 and its children depth 1. A node at the limit is replaced by text and
    // queues nothing, which bounds the work below it.
    if (task.depth >= kMaxNodeDepth) {
      *task.dest = base::PrettyValue::String(std::string(errors::ErrMaxNodeDepthExceeded->Message()));
      continue;
    }
    PrettyShell(*task.node, *task.dest, task.depth, tasks);
  }
  return root;
}

base::Result<TypePtr> Expression::ExpressionType(Scope& /*scope*/) {
  // A refusing kind raises; for other kinds the default is a null type, which means "no type" and
  // is a successful result, not an error.
  CheckOperation(*this, OpExpressionType);
  return TypePtr();
}
ErrorPtr Expression::AddRedundantType(Scope& /*scope*/, const TypePtr& /*t*/) {
  CheckOperation(*this, OpRedundantType);
  return nullptr;
}
ErrorPtr Expression::RemoveRedundantType(Scope& /*scope*/, const TypePtr& /*t*/) {
  CheckOperation(*this, OpRedundantType);
  return nullptr;
}

// --- Node lists ----------------------------------------------------------------

void Expressions::Swap(size_t i, size_t j) { std::swap(at(i), at(j)); }

bool Expressions::Less(size_t i, size_t j) const {
  const auto& a = at(i);
  const auto& b = at(j);
  // Element i is checked first, so if both are null the error carries the list. The list is copied
  // into the error data.
  if (a == nullptr) RaiseUnsupportedNode(std::make_shared<ExpressionListData>(Items()));
  if (b == nullptr) RaiseUnsupportedNode(nullptr);
  // Strictly less, so equal elements are not less than each other in either direction, as sorting
  // requires.
  return a->Compare(b.get()) < 0;
}

// Elements are read only when the lengths match, so a null element in lists of different length
// does not raise. With equal lengths, a null raises only if no earlier pair has decided.
int Expressions::Compare(const Expressions& other) const {
  if (size() < other.size()) return -1;
  if (size() > other.size()) return 1;
  for (size_t i = 0; i < size(); ++i) {
    if (int c = CompareExpressions((*this)[i], other[i]); c != 0) return c;
  }
  return 0;
}

// Absent and empty lists both print as []. A null element prints as %!s(<nil>), the marker for an
// interface slot.
std::string Expressions::String() const { return "[" + JoinStrings(*this) + "]"; }

ErrorPtr Expressions::Verify(Scope& scope) const {
  for (const auto& e : *this) {
    // A null element is skipped and is not an error here, unlike in Compare and Less.
    if (e == nullptr) continue;
    if (auto err = e->Verify(scope)) return err;
  }
  return nullptr;
}

int Types::Compare(const Types& other) const {
  if (size() < other.size()) return -1;
  if (size() > other.size()) return 1;
  for (size_t i = 0; i < size(); ++i) {
    // Null elements have a place in this order, unlike in Expressions: two nulls are equal and a
    // null sorts before a present type.
    if (int c = CompareNodes((*this)[i], other[i]); c != 0) return c;
  }
  return 0;
}

std::string Types::String() const { return "[" + JoinStrings(*this) + "]"; }

// Stops at the first error, so later types stay unchecked; null elements are passed over.
ErrorPtr Types::Verify(Scope& scope) const {
  for (const auto& t : *this) {
    if (t == nullptr) continue;
    if (auto err = t->Verify(scope)) return err;
  }
  return nullptr;
}

int CompareExpressions(const ExpressionPtr& a, const ExpressionPtr& b) {
  // Must come before CompareNodes, which would quietly give a null a place in the order.
  if (a == nullptr || b == nullptr) RaiseUnsupportedNode(nullptr);
  return CompareNodes(a.get(), b.get());
}

}  // namespace quillmark::model::ast
