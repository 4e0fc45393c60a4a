// The node kinds of the program model: their fields (in declaration order)
// and role interfaces. Operations beyond the common framework are added by
// the files of the kinds' own topics.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "model/ast/enums.h"
#include "model/ast/node.h"

namespace quillmark::model::ast {

class Variable;
class Catch;
class ClauseCase;
class MockEntry;
class StatementBlock;
class TypeGenericParameter;
class TypePrimitive;
class TypeReference;
class TypeStruct;
struct StructMemberLists;

using VariablePtr = std::shared_ptr<Variable>;
using StatementBlockPtr = std::shared_ptr<StatementBlock>;
using TypePrimitivePtr = std::shared_ptr<TypePrimitive>;
using TypeReferencePtr = std::shared_ptr<TypeReference>;
using TypeStructPtr = std::shared_ptr<TypeStruct>;

#define QUILLMARK_NODE_KIND(K)                                              \
  static constexpr NodeKind kKind = NodeKind::K;                            \
  [[nodiscard]] NodeKind KindId() const override { return kKind; }         \
  void DescribeFields(FieldList& out) override;                             \
  [[nodiscard]] std::string String() const override

// --- Leaves and names -------------------------------------------------------

class Nil final : public Expression {
 public:
  QUILLMARK_NODE_KIND(Nil);
};

class Unsupported final : public Expression {
 public:
  QUILLMARK_NODE_KIND(Unsupported);
};

class ExpressionPartialPath final : public Expression {
 public:
  QUILLMARK_NODE_KIND(ExpressionPartialPath);
};

class Identifier final : public Expression {
 public:
  QUILLMARK_NODE_KIND(Identifier);
  std::string Name;

  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class Variable final : public Expression, public Declaration {
 public:
  QUILLMARK_NODE_KIND(Variable);
  std::string Name;
  TypePtr Type;
  ast::Modifier Modifier;
  ExpressionPtr DefaultValue;

  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  [[nodiscard]] std::string DeclarationName() const override { return Name; }

  [[nodiscard]] bool IsPublic() const { return Modifier.IsPublic(); }
  [[nodiscard]] bool IsPackagePrivate() const { return Modifier.IsPackagePrivate(); }
  [[nodiscard]] bool IsPrivate() const { return Modifier.IsPrivate(); }
  [[nodiscard]] bool IsStatic() const { return Modifier.IsStatic(); }
  [[nodiscard]] bool IsFinal() const { return Modifier.IsFinal(); }
  // Whether this member of parent may be accessed from the function on top
  // of the scope's call stack.
  [[nodiscard]] base::Result<bool> IsVisible(Scope& scope, const TypeNamed& parent) const;
};

// --- Literals -----------------------------------------------------------------

class Literal final : public Expression {
 public:
  QUILLMARK_NODE_KIND(Literal);
  TypePrimitivePtr Type;
  std::string Value;

  [[nodiscard]] int Compare(const Node* other) const override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
};

class LiteralComposite final : public Expression {
 public:
  QUILLMARK_NODE_KIND(LiteralComposite);
  TypePtr Type;
  Expressions Values;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  // Binds the name of an inline "@@" struct type in a new scope level while
  // the literal's subtree is walked / pops that level again.
  [[nodiscard]] ErrorPtr ScopeVisit(Scope& scope);
  void ScopeExit(Scope& scope);
};

// --- Expressions ---------------------------------------------------------------

class ExpressionUnary final : public Expression, public Evaluable {
 public:
  QUILLMARK_NODE_KIND(ExpressionUnary);
  ExpressionUnaryOperatorKind Operator = ExpressionUnaryOperatorKind::None;
  ExpressionPtr X;
  [[nodiscard]] Evaluation Evaluate(Scope& scope) override;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  // The operand types that accept the operator.
  [[nodiscard]] ErrorPtr verifyOperatorForType(Scope& scope, const TypePtr& t);
};

class ExpressionBinary final : public Expression, public Evaluable {
 public:
  QUILLMARK_NODE_KIND(ExpressionBinary);
  ExpressionBinaryOperatorKind Operator = ExpressionBinaryOperatorKind::None;
  ExpressionPtr X;
  ExpressionPtr Y;
  [[nodiscard]] Evaluation Evaluate(Scope& scope) override;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  [[nodiscard]] bool IsShift() const;
  [[nodiscard]] bool IsArithmetic() const;
  [[nodiscard]] bool IsComparison() const;
  // The bitwise operators and the shifts ("&&" and "||" are not).
  [[nodiscard]] bool IsLogical() const;
};

class ExpressionIndex final : public Expression, public Evaluable {
 public:
  QUILLMARK_NODE_KIND(ExpressionIndex);
  ExpressionPtr Element;
  ExpressionPtr Index;
  [[nodiscard]] Evaluation Evaluate(Scope& scope) override;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class ExpressionIndexOf final : public Expression {
 public:
  QUILLMARK_NODE_KIND(ExpressionIndexOf);
  ExpressionPtr Element;
  ExpressionPtr Search;
  ExpressionPtr Offset;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class ExpressionReplace final : public Expression {
 public:
  QUILLMARK_NODE_KIND(ExpressionReplace);
  ExpressionPtr Element;
  ExpressionPtr Old;
  ExpressionPtr New;
  ExpressionPtr Count;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class ExpressionSlice final : public Expression, public Evaluable {
 public:
  QUILLMARK_NODE_KIND(ExpressionSlice);
  ExpressionPtr Element;
  ExpressionPtr Begin;
  ExpressionPtr End;
  [[nodiscard]] Evaluation Evaluate(Scope& scope) override;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class ExpressionSelect final : public Expression {
 public:
  QUILLMARK_NODE_KIND(ExpressionSelect);
  ExpressionPtr Element;
  std::string Selector;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class ExpressionCast final : public Expression, public Evaluable {
 public:
  QUILLMARK_NODE_KIND(ExpressionCast);
  ExpressionPtr X;
  TypePtr Type;
  // Set on a cast the translation adds to bring an operand to the type its
  // operator needs (a shift count to the shifted operand's type), as opposed
  // to a conversion the program wrote. A mark of the translated tree, not a
  // field: copies keep it, the encodings leave it out, and it changes no
  // value or comparison.
  bool Inferred = false;
  [[nodiscard]] Evaluation Evaluate(Scope& scope) override;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  // Whether the cast is allowed; on success the operand's type (none for a
  // cast of Nil) and the target type, both resolved through references and
  // aliases.
  struct CastTypes {
    TypePtr from;
    TypePtr into;
  };
  [[nodiscard]] base::Result<CastTypes> VerifyCast(Scope& scope);
};

class ExpressionConvert final : public Expression, public Evaluable {
 public:
  QUILLMARK_NODE_KIND(ExpressionConvert);
  ExpressionPtr X;
  TypePtr Type;
  [[nodiscard]] Evaluation Evaluate(Scope& scope) override;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class ExpressionConditional final : public Expression {
 public:
  QUILLMARK_NODE_KIND(ExpressionConditional);
  ExpressionPtr Condition;
  ExpressionPtr Then;
  ExpressionPtr Else;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class ExpressionFieldValue final : public Expression {
 public:
  QUILLMARK_NODE_KIND(ExpressionFieldValue);
  std::string Field;
  ExpressionPtr Value;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class ExpressionKeyValue final : public Expression {
 public:
  QUILLMARK_NODE_KIND(ExpressionKeyValue);
  ExpressionPtr Key;
  ExpressionPtr Value;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class ExpressionInstanceOf final : public Expression, public Evaluable {
 public:
  QUILLMARK_NODE_KIND(ExpressionInstanceOf);
  ExpressionPtr X;
  TypePtr Type;
  [[nodiscard]] Evaluation Evaluate(Scope& scope) override;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class New final : public Expression {
 public:
  QUILLMARK_NODE_KIND(New);
  TypePtr Type;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
};

class Make final : public Expression {
 public:
  QUILLMARK_NODE_KIND(Make);
  TypePtr Type;
  ExpressionPtr Length;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
};

class Append final : public Expression {
 public:
  QUILLMARK_NODE_KIND(Append);
  ExpressionPtr Collection;
  Expressions Elements;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
};

// --- Types ----------------------------------------------------------------------

class TypePrimitive final : public Type {
 public:
  QUILLMARK_NODE_KIND(TypePrimitive);
  TypePrimitiveKind Kind = TypePrimitiveKind::None;
  uint8_t Size = 0;
  bool Unsigned = false;

  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  [[nodiscard]] bool IsIntegral() const { return IsIntegralKind(Kind); }
  [[nodiscard]] bool IsNumeric() const { return IsNumericKind(Kind); }
  // The largest value of an int or char type, as a literal of this very
  // record; ErrUnsupportedType for other kinds, ErrUnsupportedTypeSize for a
  // width of 0.
  [[nodiscard]] base::Result<std::shared_ptr<Literal>> MaxValue() const;
  // The integer type of a string type's length and positions (a shared
  // predefined record).
  [[nodiscard]] base::Result<TypePrimitivePtr> StringSize() const;
};

class TypePointer final : public TypeNamed {
 public:
  QUILLMARK_NODE_KIND(TypePointer);
  TypePtr Type;
  // The element's TypeName when the element is a named type, else "".
  [[nodiscard]] std::string TypeName() const override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class TypeArray final : public ast::Type {
 public:
  QUILLMARK_NODE_KIND(TypeArray);
  TypePtr Type;
  TypePrimitivePtr IndexType;
  uint64_t Size = 0;
  [[nodiscard]] bool IsStatic() const { return Size != 0; }
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class TypeMap final : public Type {
 public:
  QUILLMARK_NODE_KIND(TypeMap);
  TypePtr KeyType;
  TypePtr ValueType;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class TypeReference final : public TypeNamed {
 public:
  QUILLMARK_NODE_KIND(TypeReference);
  std::string Name;
  [[nodiscard]] std::string TypeName() const override { return Name; }
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class TypeAlias final : public TypeNamed, public DeclarationComposed {
 public:
  QUILLMARK_NODE_KIND(TypeAlias);
  std::string Name;
  TypePtr Type;
  NodeList<Function> Functions;
  [[nodiscard]] std::string TypeName() const override { return Name; }
  [[nodiscard]] std::string DeclarationName() const override { return Name; }
  [[nodiscard]] ErrorPtr AddDeclaration(const DeclarationPtr& d) override;
  void IterateDeclarations(const std::function<void(const DeclarationPtr&)>& fn) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  // A new alias with the same name and aliased type node and a new list of
  // the same functions; no source range.
  [[nodiscard]] NodePtr Clone() const;
};

// The member lists of one struct type, built on first use. A copy of a struct
// node starts without lists; the lists themselves are never edited once
// handed out (a removal replaces them).
class StructMemberCache {
 public:
  StructMemberCache() = default;
  StructMemberCache(const StructMemberCache&) {}
  StructMemberCache& operator=(const StructMemberCache&) { return *this; }

  std::mutex mu;
  std::shared_ptr<const StructMemberLists> lists;
};

class TypeStruct final : public TypeWithMethods, public DeclarationComposed {
 public:
  QUILLMARK_NODE_KIND(TypeStruct);
  std::string Name;
  ast::Modifier Modifier;
  NodeList<TypeGenericParameter> TypeParameters;
  NodeList<Declaration> Declarations;
  List<int64_t> Paddings;
  Types Inherits;
  Types Implements;

  [[nodiscard]] int Compare(const Node* other) const override;
  [[nodiscard]] std::string TypeName() const override { return Name; }
  [[nodiscard]] std::string DeclarationName() const override { return Name; }
  [[nodiscard]] ErrorPtr AddDeclaration(const DeclarationPtr& d) override;
  void IterateDeclarations(const std::function<void(const DeclarationPtr&)>& fn) override;
  [[nodiscard]] bool IsInterface() const { return Modifier.IsInterface(); }
  [[nodiscard]] bool IsAbstract() const { return Modifier.IsAbstract(); }
  [[nodiscard]] bool IsFinal() const { return Modifier.IsFinal(); }
  [[nodiscard]] bool IsLocal() const { return Modifier.IsLocal(); }
  [[nodiscard]] bool IsPrivate() const { return Modifier.IsPrivate(); }
  [[nodiscard]] bool IsStatic() const { return Modifier.IsStatic(); }
  [[nodiscard]] bool IsPublic() const { return Modifier.IsPublic(); }
  [[nodiscard]] bool IsVisibleInChildTypes() const { return Modifier.IsVisibleInChildTypes(); }
  [[nodiscard]] std::set<std::string> TypeParameterNames() const;

  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  // A copy with new lists of the same elements; no source range.
  [[nodiscard]] NodePtr Clone() const;
  // Bind the type parameters in a new level / pop that level (only when the
  // type has type parameters).
  [[nodiscard]] ErrorPtr ScopeVisit(Scope& scope);
  void ScopeExit(Scope& scope);
  // Every declaration visible in the type by its declared name, the type's
  // own over those of its ancestors (Inherits only).
  [[nodiscard]] base::Result<std::map<std::string, DeclarationPtr>> DeclarationsLookupWithInherits(Scope& scope);

  // --- Member lists (built once per node on first use) ---
  // The non-static fields: one inherited-part field ("@" + ancestor name) per
  // Inherits entry, then the own fields in declaration order. Raises when an
  // ancestor does not resolve while the lists are built.
  [[nodiscard]] std::vector<VariablePtr> Fields(Scope& scope);
  [[nodiscard]] VariablePtr Field(Scope& scope, const std::string& name);
  [[nodiscard]] std::pair<int, bool> FieldIndex(Scope& scope, const std::string& name);
  [[nodiscard]] std::vector<VariablePtr> StaticFields(Scope& scope);
  // The static field for a plain field name.
  [[nodiscard]] VariablePtr StaticField(Scope& scope, const std::string& name);
  // Drops the lists; the next query builds them from the current members.
  void InvalidateMemberCache();
  // Removes one member from the lists that exist (the caller has removed it
  // from Declarations).
  [[nodiscard]] ErrorPtr UnsafeRemoveMember(const DeclarationPtr& member);

  [[nodiscard]] base::Result<std::vector<VariablePtr>> FieldsIncludingInheritedFields(Scope& scope);
  [[nodiscard]] base::Result<TypeStructPtr> DeclaringTypeForField(Scope& scope, const std::string& fieldName);
  [[nodiscard]] bool DeclaresNameDirectly(const std::string& name) const;
  [[nodiscard]] base::Result<std::vector<TypeStructPtr>> DependentStructTypes(Scope& scope);
  [[nodiscard]] base::Result<bool> InheritsFrom(Scope& scope, const TypeStruct& super);
  [[nodiscard]] base::Result<bool> ImplementsExplicitly(Scope& scope, const TypeStruct& super);
  [[nodiscard]] ErrorPtr WalkMethodsWithInherited(
      Scope& scope, const std::function<ErrorPtr(Scope& scope, const FunctionPtr& method)>& visit);
  [[nodiscard]] base::Result<ExpressionPtr> ExpressionMemberAccess(Scope& scope, const ExpressionPtr& element,
                                                                   const std::string& fieldName,
                                                                   location::CompactFileRange nodeRange);
  [[nodiscard]] base::Result<ExpressionPtr> ExpressionStaticFieldAccess(Scope& scope, const std::string& fieldName,
                                                                        location::CompactFileRange nodeRange);
  [[nodiscard]] base::Result<ExpressionPtr> ExpressionSuperTypeAccess(Scope& scope, const ExpressionPtr& element,
                                                                      const TypePtr& superType);
  // The inherited part partName ("@" and an ancestor's name) of element, an
  // object of this class, selected through the parts between them
  // (element.@Parent.@Grandparent); null when no ancestor has that name.
  [[nodiscard]] base::Result<ExpressionPtr> ExpressionInheritedPartAccess(Scope& scope, const ExpressionPtr& element,
                                                                          const std::string& partName);

  [[nodiscard]] std::vector<FunctionPtr> Methods(Scope& scope) override;
  [[nodiscard]] std::vector<FunctionPtr> MethodsAbstract(Scope& scope) override;
  [[nodiscard]] std::vector<FunctionPtr> MethodsImplemented(Scope& scope) override;
  [[nodiscard]] base::Result<std::vector<FunctionPtr>> MethodsWithInherited(Scope& scope) override;
  [[nodiscard]] base::Result<std::vector<FunctionPtr>> MethodsAbstractWithInherited(Scope& scope) override;
  [[nodiscard]] base::Result<std::vector<FunctionPtr>> MethodsImplementedWithInherited(Scope& scope) override;

  StructMemberCache MemberCache;  // not a field of the model

 private:
  std::shared_ptr<const StructMemberLists> MemberLists(Scope& scope);
};

class TypeUnion final : public TypeNamed, public Declaration {
 public:
  QUILLMARK_NODE_KIND(TypeUnion);
  std::string Name;
  NodeList<Variable> Fields;
  std::string Element;
  [[nodiscard]] std::string TypeName() const override { return Name; }
  [[nodiscard]] std::string DeclarationName() const override { return Name; }
  [[nodiscard]] int Compare(const Node* other) const override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class TypeEnum final : public TypeNamed, public Declaration {
 public:
  QUILLMARK_NODE_KIND(TypeEnum);
  std::string Name;
  ast::Modifier Modifier;
  EnumeratorMap Enumerators;
  [[nodiscard]] std::string TypeName() const override { return Name; }
  [[nodiscard]] std::string DeclarationName() const override { return Name; }
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class TypeGenericParameter final : public TypeNamed, public Declaration {
 public:
  QUILLMARK_NODE_KIND(TypeGenericParameter);
  std::string Name;
  TypePtr Extends;
  [[nodiscard]] std::string TypeName() const override { return Name; }
  [[nodiscard]] std::string DeclarationName() const override { return Name; }
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class TypeGenericInstance final : public TypeNamed {
 public:
  QUILLMARK_NODE_KIND(TypeGenericInstance);
  TypePtr Type;
  Types TypeArguments;
  bool IsRaw = false;
  // The unique name: the generic type's name and the arguments' unique names
  // in angle brackets. Raises for an argument without a unique name.
  [[nodiscard]] std::string TypeName() const override;
  [[nodiscard]] int Compare(const Node* other) const override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  // The generic type as a named type; raises when it is not one.
  [[nodiscard]] TypeNamedPtr TypeGeneric() const;
  // Bind the struct's type parameters to the arguments (raw: to their
  // bounds) in new levels / pop those levels. A failing ScopeVisit leaves the
  // scope as it was; a successful one is followed by exactly one ScopeExit.
  [[nodiscard]] ErrorPtr ScopeVisit(Scope& scope);
  void ScopeExit(Scope& scope);
  // Binds the struct's type parameters to the resolved arguments in the
  // innermost level.
  [[nodiscard]] ErrorPtr AddTypeParametersToScope(Scope& scope);
  // Whether t fits where this instance is expected.
  [[nodiscard]] base::Result<bool> IsMatchingType(Scope& scope, const TypePtr& t);
};

class TypeWildcard final : public Type {
 public:
  QUILLMARK_NODE_KIND(TypeWildcard);
  TypePtr AncestorOf;
  TypePtr DescendantOf;
  [[nodiscard]] int Compare(const Node* other) const override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  // Whether t fits where this wildcard is expected (the upper bound decides).
  [[nodiscard]] base::Result<bool> IsMatchingType(Scope& scope, const TypePtr& t);
};

// The type of a variadic parameter; its rank is that of the type it wraps.
class TypeVariadicParameter final : public Type {
 public:
  QUILLMARK_NODE_KIND(TypeVariadicParameter);
  TypePtr Type;
  [[nodiscard]] int NodeOrder() const override;
  [[nodiscard]] int Compare(const Node* other) const override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  // The element type of the wrapped array.
  [[nodiscard]] base::Result<TypePtr> VariadicElementType() const;
};

// --- Packages, functions, calls, mocks -----------------------------------------

class Package final : public DeclarationComposed {
 public:
  QUILLMARK_NODE_KIND(Package);
  std::string Path;
  NodeList<Declaration> Declarations;
  DependencyMap Dependencies;
  location::FileSet FileSet;

  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  [[nodiscard]] std::string DeclarationName() const override { return Path; }
  [[nodiscard]] ErrorPtr AddDeclaration(const DeclarationPtr& d) override;
  void IterateDeclarations(const std::function<void(const DeclarationPtr&)>& fn) override;
  // Records that the package depends on packagePath in language (once).
  void AddDependency(const std::string& language, const std::string& packagePath);
  // Push one empty level / pop it again.
  [[nodiscard]] ErrorPtr ScopeVisit(Scope& scope);
  void ScopeExit(Scope& scope);
};

class Function final : public Expression, public ast::Type, public Declaration {
 public:
  QUILLMARK_NODE_KIND(Function);
  ast::Modifier Modifier;
  VariablePtr Receiver;
  std::string Name;
  NodeList<TypeGenericParameter> TypeParameters;
  NodeList<Variable> Parameters;
  NodeList<Variable> Returns;
  NodeList<TypeNamed> Throws;
  StatementBlockPtr Body;
  [[nodiscard]] int Compare(const Node* other) const override;
  [[nodiscard]] std::string DeclarationName() const override { return Name; }
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  // The function type: a new Function marked as a function type sharing the
  // name and the lists of type parameters, parameters, results and throws.
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  // Binds the receiver's type parameters, the receiver, the own type
  // parameters and the parameters, and puts the function on the call stack.
  // A failed visit leaves the scope as it was.
  [[nodiscard]] ErrorPtr ScopeVisit(Scope& scope);
  // Pops exactly the levels a successful ScopeVisit pushed; raises when the
  // receiver type cannot be resolved.
  void ScopeExit(Scope& scope);
  // Overwrites every field but the source range with f's (children shared).
  void Set(const ast::Function& f);

  [[nodiscard]] bool IsAbstract() const { return Modifier.IsAbstract(); }
  [[nodiscard]] bool IsAnnotation() const { return Modifier.IsAnnotation(); }
  [[nodiscard]] bool IsConstructor() const { return Modifier.IsConstructor(); }
  [[nodiscard]] bool IsFinal() const { return Modifier.IsFinal(); }
  [[nodiscard]] bool IsFunctionType() const { return Modifier.IsFunctionType(); }
  [[nodiscard]] bool IsImplicit() const { return Modifier.IsImplicit(); }
  [[nodiscard]] bool IsInitializer() const { return Modifier.IsInitializer(); }
  [[nodiscard]] bool IsLocal() const { return Modifier.IsLocal(); }
  [[nodiscard]] bool IsNative() const { return Modifier.IsNative(); }
  [[nodiscard]] bool IsNondeterministic() const { return Modifier.IsNondeterministic(); }
  [[nodiscard]] bool IsPackagePrivate() const { return Modifier.IsPackagePrivate(); }
  [[nodiscard]] bool IsPrivate() const { return Modifier.IsPrivate(); }
  [[nodiscard]] bool IsPublic() const { return Modifier.IsPublic(); }
  [[nodiscard]] bool IsShim() const { return Modifier.IsShim(); }
  [[nodiscard]] bool IsShimmed() const { return Modifier.IsShimmed(); }
  [[nodiscard]] bool IsStatic() const { return Modifier.IsStatic(); }
  [[nodiscard]] bool IsVisibleInChildTypes() const { return Modifier.IsVisibleInChildTypes(); }
  [[nodiscard]] bool IsLambda() const { return Name.empty(); }
  [[nodiscard]] std::set<std::string> TypeParameterNames() const;
  [[nodiscard]] bool HasVariadicParameter() const;

  // The arguments of a call split at the variadic parameter.
  struct VariadicSplit {
    Expressions fixed;
    TypePtr elementType;
    Expressions variadic;
    ErrorPtr err;
  };
  [[nodiscard]] VariadicSplit VariadicParameters(const Expressions& callParameters) const;
};

class Call final : public Expression {
 public:
  QUILLMARK_NODE_KIND(Call);
  ExpressionPtr Function;
  Types TypeArguments;
  Expressions Arguments;
  // Binds the callee's type parameters to the resolved type arguments in a
  // new level (nothing without type arguments); a failure leaves the scope
  // unchanged.
  [[nodiscard]] ErrorPtr ScopeVisit(Scope& scope);
  void ScopeExit(Scope& scope);
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
};

class Mock final : public Expression {
 public:
  QUILLMARK_NODE_KIND(Mock);
  TypeReferencePtr Type;
  NodeList<MockEntry> Calls;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
  [[nodiscard]] ErrorPtr AddRedundantType(Scope& scope, const TypePtr& t) override;
  [[nodiscard]] ErrorPtr RemoveRedundantType(Scope& scope, const TypePtr& t) override;
  // A copy sharing the type, with copies of the entries; no source range.
  [[nodiscard]] std::shared_ptr<Mock> Clone() const;
};

class MockEntry final : public Node {
 public:
  QUILLMARK_NODE_KIND(MockEntry);
  std::string MethodName;
  Expressions Arguments;
  Expressions ReturnArguments;
  [[nodiscard]] int Compare(const Node* other) const override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  // A copy with new argument lists of the same expressions; no source range.
  [[nodiscard]] std::shared_ptr<MockEntry> Clone() const;
};

// --- Statements -------------------------------------------------------------------

class StatementBlock final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementBlock);
  NodeList<Statement> List;
  // Push one empty level / pop it again.
  [[nodiscard]] ErrorPtr ScopeVisit(Scope& scope);
  void ScopeExit(Scope& scope);
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  // Whether the very node is the block or occurs anywhere inside it.
  [[nodiscard]] bool ContainsNode(const Node* node);
};

class StatementAssignmentMultiple final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementAssignmentMultiple);
  Expressions X;
  Expressions Y;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class StatementDeclaration final : public Statement, public Declaration {
 public:
  QUILLMARK_NODE_KIND(StatementDeclaration);
  List<std::string> Name;
  Types Type;
  Expressions Value;
  ast::Modifier Modifier;
  [[nodiscard]] int Compare(const Node* other) const override;
  // A declaration statement has no single name: raises.
  [[nodiscard]] std::string DeclarationName() const override;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  // Binds each name in the innermost level to a variable of its resolved
  // type (a missing type binds a variable without type); raises when a
  // type cannot be resolved or a name is already bound there.
  void ScopeExit(Scope& scope);
};

class StatementIf final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementIf);
  ExpressionPtr Condition;
  StatementPtr Body;
  StatementPtr Else;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class ClauseCase final : public Node {
 public:
  QUILLMARK_NODE_KIND(ClauseCase);
  Expressions List;
  StatementBlockPtr Body;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class StatementReturn final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementReturn);
  Expressions Returns;
  [[nodiscard]] ErrorPtr InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class StatementSwitch final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementSwitch);
  NodeList<ClauseCase> Cases;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class StatementBranch final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementBranch);
  std::string Kind;  // "break", "continue" or "fallthrough"
};

class StatementLoop final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementLoop);
  ExpressionPtr PreCondition;
  StatementPtr Body;
  StatementPtr Post;
  ExpressionPtr PostCondition;
  // Push one empty level / pop it again.
  [[nodiscard]] ErrorPtr ScopeVisit(Scope& scope);
  void ScopeExit(Scope& scope);
};

class Try final : public Statement {
 public:
  QUILLMARK_NODE_KIND(Try);
  StatementPtr Body;
  NodeList<ast::Catch> Catch;
  StatementPtr Finally;
  [[nodiscard]] int Compare(const Node* other) const override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class Catch final : public Node {
 public:
  QUILLMARK_NODE_KIND(Catch);
  VariablePtr Exception;
  ast::Types Types;
  StatementPtr Body;
  [[nodiscard]] int Compare(const Node* other) const override;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
  // Binds the exception variable (with its resolved type) in a new level /
  // pops that level.
  [[nodiscard]] ErrorPtr ScopeVisit(Scope& scope);
  void ScopeExit(Scope& scope);
};

class Throw final : public Statement {
 public:
  QUILLMARK_NODE_KIND(Throw);
  ExpressionPtr Expression;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class StatementAssume final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementAssume);
  ExpressionPtr Condition;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

class StatementAssert final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementAssert);
  ExpressionPtr Condition;
  [[nodiscard]] ErrorPtr Verify(Scope& scope) override;
};

#undef QUILLMARK_NODE_KIND

// A new empty node of a kind of either table (every field zero, lists absent).
[[nodiscard]] NodePtr NewNodeOfKind(NodeKind kind);

// Shallow copy of a node of any kind, the engine's included (children shared).
[[nodiscard]] NodePtr ShallowCopy(const Node& n);

// The expression under the casts the translation added around e (see
// ExpressionCast::Inferred); a conversion the program wrote stays.
[[nodiscard]] inline ExpressionPtr WithoutInferredCasts(ExpressionPtr e) {
  while (auto cast = std::dynamic_pointer_cast<ExpressionCast>(e)) {
    if (!cast->Inferred) break;
    e = cast->X;
  }
  return e;
}

}  // namespace quillmark::model::ast
