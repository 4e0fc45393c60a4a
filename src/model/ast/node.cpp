// Kind table, generic comparison and error-data form of nodes, node lists.
#include "model/ast/node.h"

#include <algorithm>
#include <array>

#include "model/ast/enums.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

constexpr uint32_t kExpr = RoleStatement | RoleExpression;
constexpr uint32_t kStmt = RoleStatement;
constexpr uint32_t kType = RoleType;
constexpr uint32_t kNamed = RoleType | RoleTypeNamed;
constexpr uint32_t kDecl = RoleDeclaration;
constexpr uint32_t kComposed = RoleDeclaration | RoleDeclarationComposed;
constexpr uint32_t kEval = RoleEvaluable;

// Indexed by NodeKind.
constexpr std::array<KindInfo, kNodeKindCount> kKinds = {{
    {NodeKind::Nil, "Nil", NodeOrderNil, kExpr},
    {NodeKind::Identifier, "Identifier", NodeOrderIdentifier, kExpr},
    {NodeKind::Variable, "Variable", NodeOrderVariable, kExpr | kDecl},
    {NodeKind::Literal, "Literal", NodeOrderLiteral, kExpr},
    {NodeKind::LiteralComposite, "LiteralComposite", NodeOrderLiteralComposite, kExpr},
    {NodeKind::ExpressionUnary, "ExpressionUnary", NodeOrderExpressionUnary, kExpr | kEval},
    {NodeKind::ExpressionBinary, "ExpressionBinary", NodeOrderExpressionBinary, kExpr | kEval},
    {NodeKind::ExpressionIndex, "ExpressionIndex", NodeOrderExpressionIndex, kExpr | kEval},
    {NodeKind::ExpressionIndexOf, "ExpressionIndexOf", NodeOrderExpressionIndexOf, kExpr},
    {NodeKind::ExpressionReplace, "ExpressionReplace", NodeOrderExpressionReplace, kExpr},
    {NodeKind::ExpressionSlice, "ExpressionSlice", NodeOrderExpressionSlice, kExpr | kEval},
    {NodeKind::ExpressionSelect, "ExpressionSelect", NodeOrderExpressionSelect, kExpr},
    {NodeKind::ExpressionCast, "ExpressionCast", NodeOrderExpressionCast, kExpr | kEval},
    {NodeKind::ExpressionConvert, "ExpressionConvert", NodeOrderExpressionConvert, kExpr | kEval},
    {NodeKind::ExpressionConditional, "ExpressionConditional", NodeOrderExpressionConditional, kExpr},
    {NodeKind::ExpressionFieldValue, "ExpressionFieldValue", NodeOrderExpressionFieldValue, kExpr},
    {NodeKind::ExpressionKeyValue, "ExpressionKeyValue", NodeOrderExpressionKeyValue, kExpr},
    {NodeKind::Unsupported, "Unsupported", NodeOrderUnsupported, kExpr},
    {NodeKind::ExpressionInstanceOf, "ExpressionInstanceOf", NodeOrderExpressionInstanceOf, kExpr | kEval},
    {NodeKind::ExpressionPartialPath, "ExpressionPartialPath", NodeOrderExpressionPartialPath, kExpr},
    {NodeKind::New, "New", NodeOrderNew, kExpr},
    {NodeKind::Make, "Make", NodeOrderMake, kExpr},
    {NodeKind::Append, "Append", NodeOrderAppend, kExpr},
    {NodeKind::TypePrimitive, "TypePrimitive", NodeOrderTypePrimitive, kType},
    {NodeKind::TypePointer, "TypePointer", NodeOrderTypePointer, kNamed},
    {NodeKind::TypeArray, "TypeArray", NodeOrderTypeArray, kType},
    {NodeKind::TypeMap, "TypeMap", NodeOrderTypeMap, kType},
    {NodeKind::TypeReference, "TypeReference", NodeOrderTypeReference, kNamed},
    {NodeKind::TypeAlias, "TypeAlias", NodeOrderTypeAlias, kNamed | kComposed},
    {NodeKind::TypeStruct, "TypeStruct", NodeOrderTypeStruct, kNamed | kComposed | RoleTypeWithMethods},
    {NodeKind::TypeUnion, "TypeUnion", NodeOrderTypeUnion, kNamed | kDecl},
    {NodeKind::TypeEnum, "TypeEnum", NodeOrderTypeEnum, kNamed | kDecl},
    {NodeKind::TypeGenericParameter, "TypeGenericParameter", NodeOrderTypeGenericParameter, kNamed | kDecl},
    {NodeKind::TypeGenericInstance, "TypeGenericInstance", NodeOrderTypeGenericInstance, kNamed},
    {NodeKind::TypeWildcard, "TypeWildcard", NodeOrderTypeWildcard, kType},
    {NodeKind::Package, "Package", NodeOrderPackage, kComposed},
    {NodeKind::Function, "Function", NodeOrderFunction, kExpr | kType | kDecl},
    {NodeKind::Call, "Call", NodeOrderCall, kExpr},
    {NodeKind::Mock, "Mock", NodeOrderMock, kExpr},
    {NodeKind::MockEntry, "MockEntry", NodeOrderMockEntry, 0},
    {NodeKind::StatementBlock, "StatementBlock", NodeOrderStatementBlock, kStmt},
    {NodeKind::StatementAssignmentMultiple, "StatementAssignmentMultiple", NodeOrderStatementAssignmentMultiple,
     kStmt},
    {NodeKind::StatementDeclaration, "StatementDeclaration", NodeOrderStatementDeclaration, kStmt | kDecl},
    {NodeKind::StatementIf, "StatementIf", NodeOrderStatementIf, kStmt},
    {NodeKind::ClauseCase, "ClauseCase", NodeOrderClauseCase, 0},
    {NodeKind::StatementReturn, "StatementReturn", NodeOrderStatementReturn, kStmt},
    {NodeKind::StatementSwitch, "StatementSwitch", NodeOrderStatementSwitch, kStmt},
    {NodeKind::StatementBranch, "StatementBranch", NodeOrderStatementBranch, kStmt},
    {NodeKind::StatementLoop, "StatementLoop", NodeOrderStatementLoop, kStmt},
    {NodeKind::Try, "Try", NodeOrderTry, kStmt},
    {NodeKind::Catch, "Catch", NodeOrderCatch, 0},
    {NodeKind::Throw, "Throw", NodeOrderThrow, kStmt},
    {NodeKind::StatementAssume, "StatementAssume", NodeOrderStatementAssume, kStmt},
    {NodeKind::StatementAssert, "StatementAssert", NodeOrderStatementAssert, kStmt},
    // The rank of a variadic parameter is that of the type it wraps; this is
    // the rank of its usual content, an array.
    {NodeKind::TypeVariadicParameter, "TypeVariadicParameter", NodeOrderTypeArray, kType},
}};

constexpr bool TableIsIndexed() {
  for (size_t i = 0; i < kKinds.size(); ++i) {
    if (static_cast<size_t>(kKinds[i].kind) != i) return false;
  }
  return true;
}
static_assert(TableIsIndexed(), "kind table must be indexed by NodeKind");

template <class T>
int Cmp(const T& a, const T& b) {
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}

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
  if (na == 0) return 0;
  auto ia = a->begin();
  auto ib = b->begin();
  for (; ia != a->end(); ++ia, ++ib) {
    if (ia->first != ib->first) return ia->first < ib->first ? 1 : -1;
    if (int c = CompareTextLists(ia->second, ib->second); c != 0) return c;
  }
  return 0;
}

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

int CompareField(const Field& a, const Field& b) {
  switch (a.type) {
    case FieldType::Text:
      return CompareText(a.As<std::string>(), b.As<std::string>());
    case FieldType::BinaryOperator:
    case FieldType::UnaryOperator:
    case FieldType::PrimitiveKind:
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
    case FieldType::FileSet:
    case FieldType::Range:
      return 0;
  }
  return 0;
}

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

base::PrettyValue PrettyNode(const NodePtr& n) { return n ? n->ToPretty() : base::PrettyValue::Nil(); }

base::PrettyValue PrettyField(const Field& f) {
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
    case FieldType::Int64List: {
      const auto& l = f.As<List<int64_t>>();
      if (l.IsNil()) return PrettyValue::Nil();
      std::vector<PrettyValue> el;
      for (int64_t v : l) el.push_back(PrettyValue::Int(v, "int64"));
      return PrettyValue::List("[]int64", std::move(el));
    }
    case FieldType::Child:
      return PrettyNode(f.child->get(f.ptr));
    case FieldType::ChildList: {
      if (f.list->is_nil(f.ptr)) return PrettyValue::Nil();
      std::vector<PrettyValue> el;
      for (size_t i = 0; i < f.list->size(f.ptr); ++i) el.push_back(PrettyNode(f.list->get(f.ptr, i)));
      return PrettyValue::List("[]" + SlotTypeName(f), std::move(el));
    }
    case FieldType::EnumeratorMap: {
      const auto& m = f.As<EnumeratorMap>();
      if (!m) return PrettyValue::Nil();
      PrettyValue v;
      v.kind = PrettyValue::Kind::Map;
      v.type_name = "map[string]ast.Expression";
      for (const auto& [k, e] : *m) {
        v.map_keys.push_back(PrettyValue::String(k));
        v.fields.emplace_back(k, PrettyNode(e));
      }
      return v;
    }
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
  explicit ExpressionListData(std::vector<ExpressionPtr> items) : items_(std::move(items)) {}
  [[nodiscard]] base::PrettyValue ToPretty() const override {
    std::vector<base::PrettyValue> el;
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

const KindInfo& InfoOf(NodeKind kind) {
  auto i = static_cast<size_t>(kind);
  if (i >= kKinds.size()) base::Raise("node kind " + std::to_string(i) + " is not a kind of the program model");
  return kKinds[i];
}

std::optional<NodeKind> KindByName(std::string_view name) {
  for (const auto& k : kKinds) {
    if (k.name == name) return k.kind;
  }
  return std::nullopt;
}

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
  r.key = false;
  out.Add(r);
  return out;
}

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
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareKinds(const Node& a, const Node& b) {
  int ra = a.NodeOrder();
  int rb = b.NodeOrder();
  if (rb > ra) return -1;
  if (rb < ra) return 1;
  return Cmp(static_cast<int>(a.KindId()), static_cast<int>(b.KindId()));
}

int CompareNodes(const Node* a, const Node* b) {
  if (a == nullptr) return b == nullptr ? 0 : -1;
  return a->Compare(b);
}

int Node::Compare(const Node* other) const {
  if (other == nullptr) return 1;
  if (other->KindId() != KindId()) return CompareKinds(*this, *other);
  if (other == this) return 0;
  FieldList a = FieldsOf(*this);
  FieldList b = FieldsOf(*other);
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].key) continue;
    if (int c = CompareField(a[i], b[i]); c != 0) return c;
  }
  return 0;
}

ErrorPtr Node::InferType(Scope& /*scope*/, const InferZeroSizeTypeFunction& /*infer*/) { return nullptr; }
ErrorPtr Node::Verify(Scope& /*scope*/) { return nullptr; }

base::PrettyValue Node::ToPretty() const {
  FieldList fields = FieldsOf(*this);
  std::vector<base::PrettyValue::Field> out;
  for (const auto& f : fields) {
    out.emplace_back(f.type == FieldType::Range ? "CompactFileRange" : std::string(f.name), PrettyField(f));
  }
  return base::PrettyValue::Pointer(base::PrettyValue::Record("ast." + std::string(KindName(KindId())), std::move(out)));
}

base::Result<TypePtr> Expression::ExpressionType(Scope& /*scope*/) { return TypePtr(); }
ErrorPtr Expression::AddRedundantType(Scope& /*scope*/, const TypePtr& /*t*/) { return nullptr; }
ErrorPtr Expression::RemoveRedundantType(Scope& /*scope*/, const TypePtr& /*t*/) { return nullptr; }

// --- Node lists ----------------------------------------------------------------

void Expressions::Swap(size_t i, size_t j) { std::swap(at(i), at(j)); }

bool Expressions::Less(size_t i, size_t j) const {
  const auto& a = at(i);
  const auto& b = at(j);
  if (a == nullptr) RaiseUnsupportedNode(std::make_shared<ExpressionListData>(Items()));
  if (b == nullptr) RaiseUnsupportedNode(nullptr);
  return a->Compare(b.get()) < 0;
}

int Expressions::Compare(const Expressions& other) const {
  if (size() < other.size()) return -1;
  if (size() > other.size()) return 1;
  for (size_t i = 0; i < size(); ++i) {
    if (int c = CompareExpressions((*this)[i], other[i]); c != 0) return c;
  }
  return 0;
}

std::string Expressions::String() const { return "[" + JoinStrings(*this) + "]"; }

ErrorPtr Expressions::Verify(Scope& scope) const {
  for (const auto& e : *this) {
    if (e == nullptr) continue;
    if (auto err = e->Verify(scope)) return err;
  }
  return nullptr;
}

int Types::Compare(const Types& other) const {
  if (size() < other.size()) return -1;
  if (size() > other.size()) return 1;
  for (size_t i = 0; i < size(); ++i) {
    if (int c = CompareNodes((*this)[i], other[i]); c != 0) return c;
  }
  return 0;
}

std::string Types::String() const { return "[" + JoinStrings(*this) + "]"; }

ErrorPtr Types::Verify(Scope& scope) const {
  for (const auto& t : *this) {
    if (t == nullptr) continue;
    if (auto err = t->Verify(scope)) return err;
  }
  return nullptr;
}

int CompareExpressions(const ExpressionPtr& a, const ExpressionPtr& b) {
  if (a == nullptr || b == nullptr) RaiseUnsupportedNode(nullptr);
  return a->Compare(b.get());
}

}  // namespace quillmark::model::ast
