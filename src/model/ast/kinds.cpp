// Field descriptions, prints and small per-kind operations of the node kinds.
#include "model/ast/kinds.h"

#include <algorithm>

#include "base/format.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

// The switch gets its cases from the two .def tables: each table entry expands to one case that
// default-constructs its kind. A kind added to a table is therefore covered here and in
// ShallowCopy without an edit, and a kind listed twice fails to compile as a duplicate case label.
NodePtr NewNodeOfKind(NodeKind kind) {
  switch (kind) {
// One shared body serves both tables. The two table macros below only adapt their different
// argument lists to it, and of those arguments only K is used.
#define QUILLMARK_NEW_CASE(K) \
  case NodeKind::K:           \
    return std::make_shared<K>();
#define QUILLMARK_MODEL_KIND(K, rank, roles) QUILLMARK_NEW_CASE(K)
#include "model/ast/kinds.def"
#define QUILLMARK_ENGINE_KIND(K, roles, walk, refuses) QUILLMARK_NEW_CASE(K)
#include "model/ast/engine_kinds.def"
#undef QUILLMARK_NEW_CASE
  }
  // Reached only when the value matches no entry of either table, for instance a number cast to
  // NodeKind.
  base::Raise("unknown node kind");
}

// Runs the copy constructor of the node's own class, so members that DescribeFields leaves out are
// handled too: ExpressionCast::Inferred is carried over, while the copy constructor of a struct's
// MemberCache leaves the new node without lists, and it builds its own.
NodePtr ShallowCopy(const Node& n) {
  switch (n.KindId()) {
// KindId picks the case and the reference cast checks it: a node whose KindId did not match its
// real class would throw std::bad_cast instead of being copied as the wrong type.
#define QUILLMARK_COPY_CASE(K) \
  case NodeKind::K:            \
    return std::make_shared<K>(dynamic_cast<const K&>(n));
#define QUILLMARK_MODEL_KIND(K, rank, roles) QUILLMARK_COPY_CASE(K)
#include "model/ast/kinds.def"
#define QUILLMARK_ENGINE_KIND(K, roles, walk, refuses) QUILLMARK_COPY_CASE(K)
#include "model/ast/engine_kinds.def"
#undef QUILLMARK_COPY_CASE
  }
  // Same limit as in NewNodeOfKind: only a kind outside both tables gets past the switch.
  base::Raise("unknown node kind");
}

namespace {
// A child printed as a value: a missing one shows the formatter's marker.
template <class T>
std::string Val(const std::shared_ptr<T>& n) {
  return n ? StringOf(n) : "%!s(<nil>)";
}
}  // namespace

// --- Field descriptions (declaration order) -------------------------------------

void Nil::DescribeFields(FieldList&) {}
void Unsupported::DescribeFields(FieldList&) {}
void ExpressionPartialPath::DescribeFields(FieldList&) {}
void Identifier::DescribeFields(FieldList& out) { out.Add(TextField("Name", Name)); }
// NotKey applies to the field just added, since it is chained on the result of Add. Name and Type
// stay unmarked; the modifier and the default value are marked.
void Variable::DescribeFields(FieldList& out) {
  out.Add(TextField("Name", Name));
  out.Add(ChildField("Type", Type));
  out.Add(ModifierField("Modifier", Modifier)).NotKey();
  out.Add(ChildField("DefaultValue", DefaultValue)).NotKey();
}
void Literal::DescribeFields(FieldList& out) {
  out.Add(ChildField("Type", Type));
  out.Add(TextField("Value", Value));
}
void LiteralComposite::DescribeFields(FieldList& out) {
  out.Add(ChildField("Type", Type));
  out.Add(ChildListField("Values", Values));
}
void ExpressionUnary::DescribeFields(FieldList& out) {
  out.Add(UnaryOperatorField("Operator", Operator));
  out.Add(ChildField("X", X));
}
void ExpressionBinary::DescribeFields(FieldList& out) {
  out.Add(BinaryOperatorField("Operator", Operator));
  out.Add(ChildField("X", X));
  out.Add(ChildField("Y", Y));
}
void ExpressionIndex::DescribeFields(FieldList& out) {
  out.Add(ChildField("Element", Element));
  out.Add(ChildField("Index", Index));
}
void ExpressionIndexOf::DescribeFields(FieldList& out) {
  out.Add(ChildField("Element", Element));
  out.Add(ChildField("Search", Search));
  out.Add(ChildField("Offset", Offset));
}
void ExpressionReplace::DescribeFields(FieldList& out) {
  out.Add(ChildField("Element", Element));
  out.Add(ChildField("Old", Old));
  out.Add(ChildField("New", New));
  out.Add(ChildField("Count", Count));
}
void ExpressionSlice::DescribeFields(FieldList& out) {
  out.Add(ChildField("Element", Element));
  out.Add(ChildField("Begin", Begin));
  out.Add(ChildField("End", End));
}
void ExpressionSelect::DescribeFields(FieldList& out) {
  out.Add(ChildField("Element", Element));
  out.Add(TextField("Selector", Selector));
}
// Inferred is deliberately absent from this list, so code that works from the field descriptions
// does not see it. ShallowCopy still keeps it, because it copies the whole object.
void ExpressionCast::DescribeFields(FieldList& out) {
  out.Add(ChildField("X", X));
  out.Add(ChildField("Type", Type));
}
void ExpressionConvert::DescribeFields(FieldList& out) {
  out.Add(ChildField("X", X));
  out.Add(ChildField("Type", Type));
}
void ExpressionConditional::DescribeFields(FieldList& out) {
  out.Add(ChildField("Condition", Condition));
  out.Add(ChildField("Then", Then));
  out.Add(ChildField("Else", Else));
}
void ExpressionFieldValue::DescribeFields(FieldList& out) {
  out.Add(TextField("Field", Field));
  out.Add(ChildField("Value", Value));
}
void ExpressionKeyValue::DescribeFields(FieldList& out) {
  out.Add(ChildField("Key", Key));
  out.Add(ChildField("Value", Value));
}
void ExpressionInstanceOf::DescribeFields(FieldList& out) {
  out.Add(ChildField("X", X));
  out.Add(ChildField("Type", Type));
}
void New::DescribeFields(FieldList& out) { out.Add(ChildField("Type", Type)); }
void Make::DescribeFields(FieldList& out) {
  out.Add(ChildField("Type", Type));
  out.Add(ChildField("Length", Length));
}
void Append::DescribeFields(FieldList& out) {
  out.Add(ChildField("Collection", Collection));
  out.Add(ChildListField("Elements", Elements));
}
void TypePrimitive::DescribeFields(FieldList& out) {
  out.Add(PrimitiveKindField("Kind", Kind));
  out.Add(Uint8Field("Size", Size));
  out.Add(BoolField("Unsigned", Unsigned));
}
void TypePointer::DescribeFields(FieldList& out) { out.Add(ChildField("Type", Type)); }
void TypeArray::DescribeFields(FieldList& out) {
  out.Add(ChildField("Type", Type));
  out.Add(ChildField("IndexType", IndexType));
  out.Add(Uint64Field("Size", Size));
}
void TypeMap::DescribeFields(FieldList& out) {
  out.Add(ChildField("KeyType", KeyType));
  out.Add(ChildField("ValueType", ValueType));
}
void TypeReference::DescribeFields(FieldList& out) { out.Add(TextField("Name", Name)); }
// The functions are marked NotKey, which leaves the name and the aliased type as the unmarked
// fields.
void TypeAlias::DescribeFields(FieldList& out) {
  out.Add(TextField("Name", Name));
  out.Add(ChildField("Type", Type));
  out.Add(ChildListField("Functions", Functions)).NotKey();
}
// The unmarked fields are the ones TypeStruct::Compare looks at, in the same order: name,
// declarations, paddings, inherits, implements. Keep the two in step when a field is added or its
// mark changes. MemberCache is left out because it is derived from the members.
void TypeStruct::DescribeFields(FieldList& out) {
  out.Add(TextField("Name", Name));
  out.Add(ModifierField("Modifier", Modifier)).NotKey();
  out.Add(ChildListField("TypeParameters", TypeParameters)).NotKey();
  out.Add(ChildListField("Declarations", Declarations));
  out.Add(Int64ListField("Paddings", Paddings));
  out.Add(ChildListField("Inherits", Inherits));
  out.Add(ChildListField("Implements", Implements));
}
void TypeUnion::DescribeFields(FieldList& out) {
  out.Add(TextField("Name", Name));
  out.Add(ChildListField("Fields", Fields));
  out.Add(TextField("Element", Element));
}
// Only the name is unmarked, so two enums that differ just in modifier or enumerators differ only
// in NotKey fields.
void TypeEnum::DescribeFields(FieldList& out) {
  out.Add(TextField("Name", Name));
  out.Add(ModifierField("Modifier", Modifier)).NotKey();
  out.Add(EnumeratorMapField("Enumerators", Enumerators)).NotKey();
}
void TypeGenericParameter::DescribeFields(FieldList& out) {
  out.Add(TextField("Name", Name));
  out.Add(ChildField("Extends", Extends));
}
// IsRaw is marked NotKey although it changes the print: String leaves the arguments out when it is
// set.
void TypeGenericInstance::DescribeFields(FieldList& out) {
  out.Add(ChildField("Type", Type));
  out.Add(ChildListField("TypeArguments", TypeArguments));
  out.Add(BoolField("IsRaw", IsRaw)).NotKey();
}
void TypeWildcard::DescribeFields(FieldList& out) {
  out.Add(ChildField("AncestorOf", AncestorOf));
  out.Add(ChildField("DescendantOf", DescendantOf));
}
void TypeVariadicParameter::DescribeFields(FieldList& out) { out.Add(ChildField("Type", Type)); }
void Package::DescribeFields(FieldList& out) {
  out.Add(TextField("Path", Path));
  out.Add(ChildListField("Declarations", Declarations));
  out.Add(DependencyMapField("Dependencies", Dependencies));
  out.Add(FileSetField("FileSet", FileSet)).NotKey();
}
// No field is marked here, yet Function::Compare uses only the name and the types of the
// parameters and results. A NotKey mark added here would not change that comparison, which is
// written by hand below.
void Function::DescribeFields(FieldList& out) {
  out.Add(ModifierField("Modifier", Modifier));
  out.Add(ChildField("Receiver", Receiver));
  out.Add(TextField("Name", Name));
  out.Add(ChildListField("TypeParameters", TypeParameters));
  out.Add(ChildListField("Parameters", Parameters));
  out.Add(ChildListField("Returns", Returns));
  out.Add(ChildListField("Throws", Throws));
  out.Add(ChildField("Body", Body));
}
void Call::DescribeFields(FieldList& out) {
  out.Add(ChildField("Function", Function));
  out.Add(ChildListField("TypeArguments", TypeArguments));
  out.Add(ChildListField("Arguments", Arguments));
}
void Mock::DescribeFields(FieldList& out) {
  out.Add(ChildField("Type", Type));
  out.Add(ChildListField("Calls", Calls));
}
// The method name is the marked field here; the two argument lists are not.
void MockEntry::DescribeFields(FieldList& out) {
  out.Add(TextField("MethodName", MethodName)).NotKey();
  out.Add(ChildListField("Arguments", Arguments));
  out.Add(ChildListField("ReturnArguments", ReturnArguments));
}
void StatementBlock::DescribeFields(FieldList& out) { out.Add(ChildListField("List", List)); }
void StatementAssignmentMultiple::DescribeFields(FieldList& out) {
  out.Add(ChildListField("X", X));
  out.Add(ChildListField("Y", Y));
}
// Name holds plain texts rather than nodes, hence the text list. Name and Type are parallel lists:
// Compare pairs them by position.
void StatementDeclaration::DescribeFields(FieldList& out) {
  out.Add(TextListField("Name", Name));
  out.Add(ChildListField("Type", Type));
  out.Add(ChildListField("Value", Value));
  out.Add(ModifierField("Modifier", Modifier));
}
void StatementIf::DescribeFields(FieldList& out) {
  out.Add(ChildField("Condition", Condition));
  out.Add(ChildField("Body", Body));
  out.Add(ChildField("Else", Else));
}
void ClauseCase::DescribeFields(FieldList& out) {
  out.Add(ChildListField("List", List));
  out.Add(ChildField("Body", Body));
}
void StatementReturn::DescribeFields(FieldList& out) { out.Add(ChildListField("Returns", Returns)); }
void StatementSwitch::DescribeFields(FieldList& out) { out.Add(ChildListField("Cases", Cases)); }
void StatementBranch::DescribeFields(FieldList& out) { out.Add(TextField("Kind", Kind)); }
void StatementLoop::DescribeFields(FieldList& out) {
  out.Add(ChildField("PreCondition", PreCondition));
  out.Add(ChildField("Body", Body));
  out.Add(ChildField("Post", Post));
  out.Add(ChildField("PostCondition", PostCondition));
}
void Try::DescribeFields(FieldList& out) {
  out.Add(ChildField("Body", Body));
  out.Add(ChildListField("Catch", Catch));
  out.Add(ChildField("Finally", Finally));
}
void Catch::DescribeFields(FieldList& out) {
  out.Add(ChildField("Exception", Exception));
  out.Add(ChildListField("Types", Types));
  out.Add(ChildField("Body", Body));
}
void Throw::DescribeFields(FieldList& out) { out.Add(ChildField("Expression", Expression)); }
void StatementAssume::DescribeFields(FieldList& out) { out.Add(ChildField("Condition", Condition)); }
void StatementAssert::DescribeFields(FieldList& out) { out.Add(ChildField("Condition", Condition)); }

// --- Prints ---------------------------------------------------------------------

std::string Nil::String() const { return "nil"; }
std::string Unsupported::String() const { return "unsupported"; }
std::string ExpressionPartialPath::String() const { return "partialPath"; }
std::string Identifier::String() const { return Name; }
std::string Variable::String() const { return "variable(" + Name + ", " + Val(Type) + ")"; }
// The type decides how the value is shown, so a literal without one cannot be printed and raises.
// A string value goes through the %q format, the other known kinds give Value unchanged (an
// integer literal with Value 42 prints as 42), and kind None raises ErrUnknownType.
std::string Literal::String() const {
  if (Type == nullptr) {
    // In this const method shared_from_this gives a pointer to const, while the error takes a
    // mutable node pointer, hence the cast. The node must be owned by a shared_ptr at this point,
    // otherwise shared_from_this itself throws.
    base::Raise(NewInternal(errors::ErrTypeNotDefined, std::const_pointer_cast<Node>(shared_from_this())));
  }
  const TypePrimitiveKind kind = Type->Kind;
  if (kind == TypePrimitiveKind::String) return base::Format("%q", Value);
  if (kind != TypePrimitiveKind::None) return Value;
  base::Raise(NewInternal(errors::ErrUnknownType, std::const_pointer_cast<Node>(shared_from_this())));
}
// A missing type raises, but a missing value does not: Val prints its marker in that place. With
// type reference T and identifiers a and b the print is composite(reference(T), [a, b]).
std::string LiteralComposite::String() const {
  if (Type == nullptr) {
    base::Raise(NewInternal(errors::ErrTypeNotDefined,
                                         std::const_pointer_cast<Node>(shared_from_this())));
  }
  std::string out = "composite(" + StringOf(Type) + ", [";
  bool first = true;
  for (const auto& v : Values) {
    if (!first) out += ", ";
    first = false;
    out += Val(v);
  }
  return out + "])";
}
std::string ExpressionUnary::String() const { return std::string(Text(Operator)) + "(" + Val(X) + ")"; }
std::string ExpressionBinary::String() const {
  return std::string(Text(Operator)) + "(" + Val(X) + ", " + Val(Y) + ")";
}
std::string ExpressionIndex::String() const { return "index(" + Val(Element) + ", " + Val(Index) + ")"; }
std::string ExpressionIndexOf::String() const {
  return "indexOf(" + Val(Element) + ", " + Val(Search) + ", " + Val(Offset) + ")";
}
std::string ExpressionReplace::String() const {
  return "replace(" + Val(Element) + ", " + Val(Old) + ", " + Val(New) + ", " + Val(Count) + ")";
}
std::string ExpressionSlice::String() const {
  return "slice(" + Val(Element) + ", " + Val(Begin) + ", " + Val(End) + ")";
}
std::string ExpressionSelect::String() const { return "select(" + Val(Element) + ", " + Selector + ")"; }
std::string ExpressionCast::String() const { return "cast(" + Val(X) + ", " + Val(Type) + ")"; }
std::string ExpressionConvert::String() const { return "convert(" + Val(X) + ", " + Val(Type) + ")"; }
// The two branches share one pair of brackets: identifiers c, a and b print as conditional(c, [a,
// b]).
std::string ExpressionConditional::String() const {
  return "conditional(" + Val(Condition) + ", [" + Val(Then) + ", " + Val(Else) + "])";
}
std::string ExpressionFieldValue::String() const { return "fieldvalue(" + Field + ", " + Val(Value) + ")"; }
std::string ExpressionKeyValue::String() const { return "keyvalue(" + Val(Key) + ", " + Val(Value) + ")"; }
std::string ExpressionInstanceOf::String() const { return "instanceOf(" + Val(X) + ", " + Val(Type) + ")"; }
std::string New::String() const { return "new(" + Val(Type) + ")"; }
std::string Make::String() const { return "make(" + Val(Type) + ", " + Val(Length) + ")"; }
std::string Append::String() const { return "append(" + Val(Collection) + ", [" + JoinStrings(Elements) + "])"; }
// UniqueName uses this print as the name of a primitive type argument, so changing the format also
// changes the names of generic instances. Size is a uint8_t, but to_string promotes it to an
// integer, so 32 prints as the digits 32 and not as a character.
std::string TypePrimitive::String() const {
  return "primitive(" + std::string(Text(Kind)) + ", " + std::to_string(Size) + ", " + (Unsigned ? "true" : "false") +
         ")";
}
std::string TypePointer::String() const { return "pointer(" + Val(Type) + ")"; }
// The size is printed even when it is 0, the value for which IsStatic is false. UniqueName
// differs: it omits a zero size and puts the index type first.
std::string TypeArray::String() const {
  return "array(" + Val(Type) + ", " + Val(IndexType) + ", " + std::to_string(Size) + ")";
}
std::string TypeMap::String() const { return "map(" + Val(KeyType) + ", " + Val(ValueType) + ")"; }
std::string TypeReference::String() const { return "reference(" + Name + ")"; }
std::string TypeAlias::String() const {
  return "alias(" + Name + ", " + Val(Type) + ", [" + JoinStrings(Functions) + "])";
}
// The modifier and the type parameters do not appear, so structs that differ only there print
// alike. Paddings are numbers, not nodes, and are joined by hand: 0 and 4 give [0, 4].
std::string TypeStruct::String() const {
  std::string paddings;
  for (size_t i = 0; i < Paddings.size(); ++i) {
    if (i > 0) paddings += ", ";
    paddings += std::to_string(Paddings[i]);
  }
  return "struct(" + Name + ", [" + JoinStrings(Declarations) + "], [" + paddings + "], [" + JoinStrings(Inherits) +
         "], [" + JoinStrings(Implements) + "])";
}
std::string TypeUnion::String() const { return "union(" + Name + ", [" + JoinStrings(Fields) + "], " + Element + ")"; }
std::string TypeEnum::String() const {
  // The entries are sorted as texts, so the print does not depend on the
  // order of the enumerators.
  std::vector<std::string> items;
  // An absent map is tested first and prints like an empty one, as {}. An enumerator without a
  // value shows nil here, not the marker that Val would give.
  if (Enumerators) {
    for (const auto& [name, value] : *Enumerators) items.push_back(name + ": " + (value ? StringOf(value) : "nil"));
  }
  // Whole entries are compared as strings, so A10 sorts before A2. Entries B: 2 and A: 1 of an
  // enum E come out as enum(E, {A: 1, B: 2}).
  std::sort(items.begin(), items.end());
  std::string entries;
  for (size_t i = 0; i < items.size(); ++i) entries += (i > 0 ? ", " : "") + items[i];
  return "enum(" + Name + ", {" + entries + "})";
}
std::string TypeGenericParameter::String() const { return "genericParameter(" + Name + ", [" + Val(Extends) + "])"; }
// A raw instance prints empty brackets even when TypeArguments holds entries.
std::string TypeGenericInstance::String() const {
  return "genericInstance(" + Val(Type) + ", [" + (IsRaw ? "" : JoinStrings(TypeArguments)) + "])";
}
// The two bounds treat absence differently: a missing AncestorOf prints as nothing, a missing
// DescendantOf as Val's marker. With only the upper bound T set, the print is wildcard(,
// reference(T)).
std::string TypeWildcard::String() const {
  return "wildcard(" + (AncestorOf ? StringOf(AncestorOf) : "") + ", " + Val(DescendantOf) + ")";
}
std::string TypeVariadicParameter::String() const { return "variadic(" + Val(Type) + ")"; }
std::string Package::String() const { return "package([" + JoinStrings(Declarations) + "])"; }
// Type parameters, thrown types and the modifier are not printed. Receiver and Body go straight to
// StringOf instead of Val, so an absent one shows whatever StringOf gives for it and not Val's
// marker.
std::string Function::String() const {
  return "function(" + StringOf(Receiver) + ", " + Name + ", [" + JoinStrings(Parameters) + "], [" +
         JoinStrings(Returns) + "], " + StringOf(Body) + ")";
}
std::string Call::String() const { return "call(" + Val(Function) + ", [" + JoinStrings(Arguments) + "])"; }
std::string Mock::String() const { return "mock(" + JoinStrings(Calls) + ")"; }
std::string MockEntry::String() const {
  return "mockEntry(" + MethodName + ", [" + JoinStrings(Arguments) + "], [" + JoinStrings(ReturnArguments) + "])";
}
std::string StatementBlock::String() const { return "block([" + JoinStrings(List) + "])"; }
std::string StatementAssignmentMultiple::String() const {
  return "assignment([" + JoinStrings(X) + "], [" + JoinStrings(Y) + "])";
}
// Names are plain texts and are joined as they are. A missing type prints as nil and keeps its
// place, so the types still line up with the names.
std::string StatementDeclaration::String() const {
  std::string names;
  for (size_t i = 0; i < Name.size(); ++i) {
    if (i > 0) names += ", ";
    names += Name[i];
  }
  std::string types;
  for (size_t i = 0; i < Type.size(); ++i) {
    if (i > 0) types += ", ";
    types += Type[i] ? StringOf(Type[i]) : "nil";
  }
  return "declaration([" + names + "], [" + types + "], [" + JoinStrings(Value) + "], " + Modifier.String() + ")";
}
std::string StatementIf::String() const {
  return "if(" + Val(Condition) + ", " + Val(Body) + ", " + Val(Else) + ")";
}
std::string ClauseCase::String() const { return "case([" + JoinStrings(List) + "], " + StringOf(Body) + ")"; }
std::string StatementReturn::String() const { return "return([" + JoinStrings(Returns) + "])"; }
std::string StatementSwitch::String() const { return "switch([" + JoinStrings(Cases) + "])"; }
std::string StatementBranch::String() const { return "branch(" + Kind + ")"; }
std::string StatementLoop::String() const {
  return "loop(" + Val(PreCondition) + ", " + Val(Body) + ", " + Val(Post) + ", " + Val(PostCondition) + ")";
}
std::string Try::String() const {
  return "try(" + Val(Body) + ", [" + JoinStrings(Catch) + "], " + Val(Finally) + ")";
}
// Only the exception variable's name is printed, without its type, and Val's marker stands in for
// a missing variable. The space before the second comma is part of the format: an exception e
// gives "], e , " before the body.
std::string Catch::String() const {
  return "catch([" + JoinStrings(Types) + "], " + (Exception ? Exception->Name : "%!s(<nil>)") + " , " + Val(Body) +
         ")";
}
std::string Throw::String() const { return "throw(" + Val(Expression) + ")"; }
std::string StatementAssume::String() const { return "assume(" + Val(Condition) + ")"; }
std::string StatementAssert::String() const { return "assert(" + Val(Condition) + ")"; }

// --- Comparisons that do not follow the field order --------------------------------

// Name, then the parameters' and the results' types (counts first); receiver,
// type parameters, names of parameters, thrown types, modifier and body take
// no part.
int Function::Compare(const Node* other) const {
  // A missing node sorts before a function, and a node of another kind is ordered by CompareKinds.
  // After these two checks the kinds are equal, so the cast below cannot meet another class.
  if (other == nullptr) return 1;
  if (other->KindId() != kKind) return CompareKinds(*this, *other);
  const auto& o = dynamic_cast<const ast::Function&>(*other);
  if (int c = CompareText(Name, o.Name); c != 0) return c;
  // Works on types only, so f(int a) and f(int b) compare equal. The length is decided first: a
  // list of one parameter sorts before a list of two, whatever their types are.
  auto compareTypes = [](const NodeList<Variable>& a, const NodeList<Variable>& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
      // An empty list entry and a variable without a type both become a null pointer here, so the
      // comparison does not tell them apart.
      const Node* ta = a[i] ? a[i]->Type.get() : nullptr;
      const Node* tb = b[i] ? b[i]->Type.get() : nullptr;
      if (int c = CompareNodes(ta, tb); c != 0) return c;
    }
    return 0;
  };
  // The results are compared only when name and parameters tie, so functions that differ in result
  // type alone are still ordered apart.
  if (int c = compareTypes(Parameters, o.Parameters); c != 0) return c;
  return compareTypes(Returns, o.Returns);
}

// The number of names; then name and type position by position; then the
// modifier. The values take no part.
int StatementDeclaration::Compare(const Node* other) const {
  if (other == nullptr) return 1;
  if (other->KindId() != kKind) return CompareKinds(*this, *other);
  const auto& o = dynamic_cast<const StatementDeclaration&>(*other);
  // With equal counts settled here, the loop may index both name lists with one i.
  if (Name.size() != o.Name.size()) return Name.size() < o.Name.size() ? -1 : 1;
  for (size_t i = 0; i < Name.size(); ++i) {
    if (int c = CompareText(Name[i], o.Name[i]); c != 0) return c;
    // The type list may be shorter than the name list, so a position past its end counts as a
    // missing type. Types beyond the last name are not looked at.
    const Node* ta = i < Type.size() ? Type[i].get() : nullptr;
    const Node* tb = i < o.Type.size() ? o.Type[i].get() : nullptr;
    if (int c = CompareNodes(ta, tb); c != 0) return c;
  }
  // Modifiers are ordered by the numeric value of their bits, which gives a stable order without
  // any meaning as a rank.
  if (Modifier.bits != o.Modifier.bits) return Modifier.bits < o.Modifier.bits ? -1 : 1;
  return 0;
}

// --- Small per-kind operations -----------------------------------------------------

// Nested variadic types are unwrapped in a loop, so the rank of a malformed
// chain of them costs no stack.
int TypeVariadicParameter::NodeOrder() const {
  // The loop stops at the first type that is not variadic, so the NodeOrder call below cannot come
  // back to this method. A variadic of a variadic of T ranks like T.
  const Node* t = Type.get();
  while (t != nullptr && t->KindId() == kKind) t = dynamic_cast<const TypeVariadicParameter&>(*t).Type.get();
  // A chain that ends without a type takes the array rank.
  return t != nullptr ? t->NodeOrder() : NodeOrderTypeArray;
}

// A pointer shares the name of what it points to, so S and pointer to S both give S. A pointer is
// itself a named type, so a pointer to a pointer to S also resolves to S. A missing element gives
// the empty string, as the cast of a null pointer yields null.
std::string TypePointer::TypeName() const {
  if (auto named = std::dynamic_pointer_cast<TypeNamed>(Type)) return named->TypeName();
  return "";
}

namespace {
// Builds the text for one type argument of a generic instance. It calls itself for bounds and
// array parts, and nested generic instances come back here through their TypeName. What matches no
// test raises ErrUnsupportedType: a map, a function, a variadic type or a missing type.
std::string UniqueName(const TypePtr& t) {
  if (auto w = std::dynamic_pointer_cast<TypeWildcard>(t)) {
    // The lower bound is optional, the upper one is not: a wildcard without DescendantOf reaches
    // the raise at the end. Named bounds A and B give "ancestor of A descendant of B".
    std::string out;
    if (w->AncestorOf) out = "ancestor of " + UniqueName(w->AncestorOf) + " ";
    return out + "descendant of " + UniqueName(w->DescendantOf);
  }
  if (auto a = std::dynamic_pointer_cast<TypeArray>(t)) {
    std::string out = "array(" + UniqueName(a->IndexType) + ", " + UniqueName(a->Type);
    if (a->Size != 0) out += ", " + std::to_string(a->Size);
    return out + ")";
  }
  if (auto p = std::dynamic_pointer_cast<TypePrimitive>(t)) return p->String();
  if (auto n = std::dynamic_pointer_cast<TypeNamed>(t)) return n->TypeName();
  base::Raise(NewInternal(errors::ErrUnsupportedType, t));
}
}  // namespace

// Arguments are separated by a comma without a space: Map with references A and B is named
// Map<A,B>, and an instance without arguments ends in <>. IsRaw is not consulted, unlike in
// String.
std::string TypeGenericInstance::TypeName() const {
  auto named = std::dynamic_pointer_cast<TypeNamed>(Type);
  if (named == nullptr) base::Raise(NewInternal(errors::ErrUnsupportedType, Type));
  std::string out = named->TypeName() + "<";
  for (size_t i = 0; i < TypeArguments.size(); ++i) {
    if (i > 0) out += ",";
    out += UniqueName(TypeArguments[i]);
  }
  return out + ">";
}

// Raises instead of picking one of the names; code that handles declarations of mixed kinds has to
// test for this kind first, as DeclaredNames does.
std::string StatementDeclaration::DeclarationName() const {
  base::Raise("a statement declaration can hold multiple names");
}

namespace {
// The declared names of a member: a declaration statement declares several.
std::vector<std::string> DeclaredNames(const Declaration& d) {
  // The kind is tested before DeclarationName is called, since that method raises for a
  // declaration statement.
  if (d.KindId() == NodeKind::StatementDeclaration) {
    return dynamic_cast<const StatementDeclaration&>(d).Name.Items();
  }
  return {d.DeclarationName()};
}

// Only checks and does not add: the caller appends d after a null result. Every declared name
// counts, so a statement declaring b and c clashes with an existing one declaring a and b. The
// pointer d is dereferenced at once and must not be null.
template <class L>
ErrorPtr AddUniqueDeclaration(L& list, const DeclarationPtr& d) {
  const std::vector<std::string> names = DeclaredNames(*d);
  for (const auto& e : list) {
    // The list may hold empty entries; they declare nothing, and DeclaredNames needs a real
    // object.
    if (e == nullptr) continue;
    for (const auto& existing : DeclaredNames(*e)) {
      if (std::find(names.begin(), names.end(), existing) != names.end()) {
        return NewInternal(errors::ErrNameAlreadyDefined, d);
      }
    }
  }
  return nullptr;
}
}  // namespace

// The name is checked before the kind, so a declaration that is not a function but reuses a
// function's name gets the name error. On either error Functions stays unchanged.
ErrorPtr TypeAlias::AddDeclaration(const DeclarationPtr& d) {
  for (const auto& e : Functions) {
    if (e != nullptr && e->Name == d->DeclarationName()) {
      return NewInternal(errors::ErrNameAlreadyDefined, d);
    }
  }
  auto f = std::dynamic_pointer_cast<ast::Function>(d);
  if (f == nullptr) return NewInternal(errors::ErrUnsupportedType, d);
  Functions.push_back(f);
  return nullptr;
}

// Empty entries are passed on too, so fn must be able to take a null pointer.
void TypeAlias::IterateDeclarations(const std::function<void(const DeclarationPtr&)>& fn) {
  for (const auto& f : Functions) fn(f);
}

// Declarations is changed only after the name check succeeds. MemberCache is not touched here:
// member lists built before this call do not gain d until InvalidateMemberCache drops them.
ErrorPtr TypeStruct::AddDeclaration(const DeclarationPtr& d) {
  if (auto err = AddUniqueDeclaration(Declarations, d)) return err;
  Declarations.push_back(d);
  return nullptr;
}

// As with TypeAlias, entries are handed over as they are, including empty ones.
void TypeStruct::IterateDeclarations(const std::function<void(const DeclarationPtr&)>& fn) {
  for (const auto& d : Declarations) fn(d);
}

namespace {
// Member categories of struct comparison: types first, then declaration
// statements, then variables; an order between categories keeps the
// comparison consistent where a member of one category meets another.
int MemberCategory(const Node* n) {
  if (n == nullptr) return -1;
  if (KindHasRole(n->KindId(), RoleType)) return 0;
  if (n->KindId() == NodeKind::StatementDeclaration) return 1;
  if (n->KindId() == NodeKind::Variable) return 2;
  return -1;
}
}  // namespace

// The first difference decides, in the order name, number of members, members, paddings, inherited
// types, implemented types. Modifier and type parameters take no part, which matches their NotKey
// marks in DescribeFields.
int TypeStruct::Compare(const Node* other) const {
  if (other == nullptr) return 1;
  if (other->KindId() != kKind) return CompareKinds(*this, *other);
  const auto& o = dynamic_cast<const TypeStruct&>(*other);
  if (int c = CompareText(Name, o.Name); c != 0) return c;
  if (Declarations.size() != o.Declarations.size()) return Declarations.size() < o.Declarations.size() ? -1 : 1;
  for (size_t i = 0; i < Declarations.size(); ++i) {
    const Node* a = Declarations[i].get();
    const Node* b = o.Declarations[i].get();
    int ca = MemberCategory(a);
    // A member of this struct without a category raises an error that carries the struct itself,
    // because the member pointer may be null.
    if (ca < 0) {
      base::Raise(NewInternal(errors::ErrUnknownNodeType,
                                           std::const_pointer_cast<Node>(shared_from_this())));
    }
    int cb = MemberCategory(b);
    if (cb < 0) return 1;  // an empty member on the other side sorts first
    // Members of different categories are settled by rank alone, so a nested type (0) sorts before
    // a variable (2) at the same position whatever their names are.
    if (ca != cb) return ca < cb ? -1 : 1;
    if (int c = CompareNodes(a, b); c != 0) return c;
  }
  // The count comes first, then the numbers in order: 0, 4 sorts before 0, 8, and a single 9 sorts
  // before both.
  if (Paddings.size() != o.Paddings.size()) return Paddings.size() < o.Paddings.size() ? -1 : 1;
  for (size_t i = 0; i < Paddings.size(); ++i) {
    if (Paddings[i] != o.Paddings[i]) return Paddings[i] < o.Paddings[i] ? -1 : 1;
  }
  if (int c = Inherits.Compare(o.Inherits); c != 0) return c;
  return Implements.Compare(o.Implements);
}

// The member lists and inherited-method queries of struct types are in
// struct_members.cpp.

ErrorPtr StatementBlock::ScopeVisit(Scope& scope) {
  scope.Push();
  return nullptr;
}
// Removes the innermost level, so levels pushed while walking the block must already be popped, or
// the wrong one would go.
void StatementBlock::ScopeExit(Scope& scope) { scope.Pop(); }

}  // namespace quillmark::model::ast
