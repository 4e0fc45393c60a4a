// The node kinds of the program model: their fields (in declaration order)
// and role interfaces. Operations beyond the common framework are added by
// the files of the kinds' own topics.
#pragma once

#include <cstdint>
#include <string>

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

using VariablePtr = std::shared_ptr<Variable>;
using StatementBlockPtr = std::shared_ptr<StatementBlock>;
using TypePrimitivePtr = std::shared_ptr<TypePrimitive>;
using TypeReferencePtr = std::shared_ptr<TypeReference>;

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
};

class LiteralComposite final : public Expression {
 public:
  QUILLMARK_NODE_KIND(LiteralComposite);
  TypePtr Type;
  Expressions Values;
};

// --- Expressions ---------------------------------------------------------------

class ExpressionUnary final : public Expression, public Evaluable {
 public:
  QUILLMARK_NODE_KIND(ExpressionUnary);
  std::string Operator;
  ExpressionPtr X;
  [[nodiscard]] Evaluation Evaluate(Scope& scope) override;
};

class ExpressionBinary final : public Expression, public Evaluable {
 public:
  QUILLMARK_NODE_KIND(ExpressionBinary);
  std::string Operator;
  ExpressionPtr X;
  ExpressionPtr Y;
  [[nodiscard]] Evaluation Evaluate(Scope& scope) override;
};

class ExpressionIndex final : public Expression, public Evaluable {
 public:
  QUILLMARK_NODE_KIND(ExpressionIndex);
  ExpressionPtr Element;
  ExpressionPtr Index;
  [[nodiscard]] Evaluation Evaluate(Scope& scope) override;
};

class ExpressionIndexOf final : public Expression {
 public:
  QUILLMARK_NODE_KIND(ExpressionIndexOf);
  ExpressionPtr Element;
  ExpressionPtr Search;
  ExpressionPtr Offset;
};

class ExpressionReplace final : public Expression {
 public:
  QUILLMARK_NODE_KIND(ExpressionReplace);
  ExpressionPtr Element;
  ExpressionPtr Old;
  ExpressionPtr New;
  ExpressionPtr Count;
};

class ExpressionSlice final : public Expression, public Evaluable {
 public:
  QUILLMARK_NODE_KIND(ExpressionSlice);
  ExpressionPtr Element;
  ExpressionPtr Begin;
  ExpressionPtr End;
  [[nodiscard]] Evaluation Evaluate(Scope& scope) override;
};

class ExpressionSelect final : public Expression {
 public:
  QUILLMARK_NODE_KIND(ExpressionSelect);
  ExpressionPtr Element;
  std::string Selector;
};

class ExpressionCast final : public Expression, public Evaluable {
 public:
  QUILLMARK_NODE_KIND(ExpressionCast);
  ExpressionPtr X;
  TypePtr Type;
  [[nodiscard]] Evaluation Evaluate(Scope& scope) override;
};

class ExpressionConvert final : public Expression, public Evaluable {
 public:
  QUILLMARK_NODE_KIND(ExpressionConvert);
  ExpressionPtr X;
  TypePtr Type;
  [[nodiscard]] Evaluation Evaluate(Scope& scope) override;
};

class ExpressionConditional final : public Expression {
 public:
  QUILLMARK_NODE_KIND(ExpressionConditional);
  ExpressionPtr Condition;
  ExpressionPtr Then;
  ExpressionPtr Else;
};

class ExpressionFieldValue final : public Expression {
 public:
  QUILLMARK_NODE_KIND(ExpressionFieldValue);
  std::string Field;
  ExpressionPtr Value;
};

class ExpressionKeyValue final : public Expression {
 public:
  QUILLMARK_NODE_KIND(ExpressionKeyValue);
  ExpressionPtr Key;
  ExpressionPtr Value;
};

class ExpressionInstanceOf final : public Expression, public Evaluable {
 public:
  QUILLMARK_NODE_KIND(ExpressionInstanceOf);
  ExpressionPtr X;
  TypePtr Type;
  [[nodiscard]] Evaluation Evaluate(Scope& scope) override;
};

class New final : public Expression {
 public:
  QUILLMARK_NODE_KIND(New);
  TypePtr Type;
};

class Make final : public Expression {
 public:
  QUILLMARK_NODE_KIND(Make);
  TypePtr Type;
  ExpressionPtr Length;
};

class Append final : public Expression {
 public:
  QUILLMARK_NODE_KIND(Append);
  ExpressionPtr Collection;
  Expressions Elements;
};

// --- Types ----------------------------------------------------------------------

class TypePrimitive final : public Type {
 public:
  QUILLMARK_NODE_KIND(TypePrimitive);
  std::string Kind;  // "bool", "char", "float", "int" or "string"
  uint8_t Size = 0;
  bool Unsigned = false;
};

class TypePointer final : public TypeNamed {
 public:
  QUILLMARK_NODE_KIND(TypePointer);
  TypePtr Type;
  // The element's TypeName when the element is a named type, else "".
  [[nodiscard]] std::string TypeName() const override;
};

class TypeArray final : public ast::Type {
 public:
  QUILLMARK_NODE_KIND(TypeArray);
  TypePtr Type;
  TypePrimitivePtr IndexType;
  uint64_t Size = 0;
};

class TypeMap final : public Type {
 public:
  QUILLMARK_NODE_KIND(TypeMap);
  TypePtr KeyType;
  TypePtr ValueType;
};

class TypeReference final : public TypeNamed {
 public:
  QUILLMARK_NODE_KIND(TypeReference);
  std::string Name;
  [[nodiscard]] std::string TypeName() const override { return Name; }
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

  [[nodiscard]] std::vector<FunctionPtr> Methods(Scope& scope) override;
  [[nodiscard]] std::vector<FunctionPtr> MethodsAbstract(Scope& scope) override;
  [[nodiscard]] std::vector<FunctionPtr> MethodsImplemented(Scope& scope) override;
  [[nodiscard]] base::Result<std::vector<FunctionPtr>> MethodsWithInherited(Scope& scope) override;
  [[nodiscard]] base::Result<std::vector<FunctionPtr>> MethodsAbstractWithInherited(Scope& scope) override;
  [[nodiscard]] base::Result<std::vector<FunctionPtr>> MethodsImplementedWithInherited(Scope& scope) override;
};

class TypeUnion final : public TypeNamed, public Declaration {
 public:
  QUILLMARK_NODE_KIND(TypeUnion);
  std::string Name;
  NodeList<Variable> Fields;
  std::string Element;
  [[nodiscard]] std::string TypeName() const override { return Name; }
  [[nodiscard]] std::string DeclarationName() const override { return Name; }
};

class TypeEnum final : public TypeNamed, public Declaration {
 public:
  QUILLMARK_NODE_KIND(TypeEnum);
  std::string Name;
  ast::Modifier Modifier;
  EnumeratorMap Enumerators;
  [[nodiscard]] std::string TypeName() const override { return Name; }
  [[nodiscard]] std::string DeclarationName() const override { return Name; }
};

class TypeGenericParameter final : public TypeNamed, public Declaration {
 public:
  QUILLMARK_NODE_KIND(TypeGenericParameter);
  std::string Name;
  TypePtr Extends;
  [[nodiscard]] std::string TypeName() const override { return Name; }
  [[nodiscard]] std::string DeclarationName() const override { return Name; }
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
};

class TypeWildcard final : public Type {
 public:
  QUILLMARK_NODE_KIND(TypeWildcard);
  TypePtr AncestorOf;
  TypePtr DescendantOf;
};

// The type of a variadic parameter; its rank is that of the type it wraps.
class TypeVariadicParameter final : public Type {
 public:
  QUILLMARK_NODE_KIND(TypeVariadicParameter);
  TypePtr Type;
  [[nodiscard]] int NodeOrder() const override;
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
};

class Call final : public Expression {
 public:
  QUILLMARK_NODE_KIND(Call);
  ExpressionPtr Function;
  Types TypeArguments;
  Expressions Arguments;
};

class Mock final : public Expression {
 public:
  QUILLMARK_NODE_KIND(Mock);
  TypeReferencePtr Type;
  NodeList<MockEntry> Calls;
};

class MockEntry final : public Node {
 public:
  QUILLMARK_NODE_KIND(MockEntry);
  std::string MethodName;
  Expressions Arguments;
  Expressions ReturnArguments;
};

// --- Statements -------------------------------------------------------------------

class StatementBlock final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementBlock);
  NodeList<Statement> List;
  // Push one empty level / pop it again.
  [[nodiscard]] ErrorPtr ScopeVisit(Scope& scope);
  void ScopeExit(Scope& scope);
};

class StatementAssignmentMultiple final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementAssignmentMultiple);
  Expressions X;
  Expressions Y;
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
};

class StatementIf final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementIf);
  ExpressionPtr Condition;
  StatementPtr Body;
  StatementPtr Else;
};

class ClauseCase final : public Node {
 public:
  QUILLMARK_NODE_KIND(ClauseCase);
  Expressions List;
  StatementBlockPtr Body;
};

class StatementReturn final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementReturn);
  Expressions Returns;
};

class StatementSwitch final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementSwitch);
  NodeList<ClauseCase> Cases;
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
};

class Try final : public Statement {
 public:
  QUILLMARK_NODE_KIND(Try);
  StatementPtr Body;
  NodeList<ast::Catch> Catch;
  StatementPtr Finally;
};

class Catch final : public Node {
 public:
  QUILLMARK_NODE_KIND(Catch);
  VariablePtr Exception;
  ast::Types Types;
  StatementPtr Body;
};

class Throw final : public Statement {
 public:
  QUILLMARK_NODE_KIND(Throw);
  ExpressionPtr Expression;
};

class StatementAssume final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementAssume);
  ExpressionPtr Condition;
};

class StatementAssert final : public Statement {
 public:
  QUILLMARK_NODE_KIND(StatementAssert);
  ExpressionPtr Condition;
};

#undef QUILLMARK_NODE_KIND

// A new empty node of a kind (every field zero, lists absent).
[[nodiscard]] NodePtr NewNodeOfKind(NodeKind kind);

// Shallow copy of a node of any kind (children shared).
[[nodiscard]] NodePtr ShallowCopy(const Node& n);

}  // namespace quillmark::model::ast
