// The Java code builder: one Generator owns one compilation unit under
// construction and turns program-model types, modifiers and values into Java
// syntax-tree nodes. The stub writer builds library stubs with it; the Java
// test writer builds its test classes on the same object.
//
// Classes are written with their dotted full names, so the builder adds no
// imports of its own accord; callers add the imports they need.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "language/java/ast/syntax.h"
#include "model/ast/getter_setter.h"
#include "model/ast/kinds.h"
#include "model/ast/modifier.h"
#include "model/ast/scope.h"
#include "model/project.h"

namespace quillmark::language::java::ast {

class Generator;

// The Java form of one model value: statements that must run before the
// statement using the expression, the expression, and statements after it.
// On error the three are empty.
struct LiteralResult {
  std::vector<StatementPtr> Setup;
  ExpressionPtr Expression;
  std::vector<StatementPtr> FollowUp;
  base::ErrorPtr err;
};

// Statements and the error that ends their making; on error none.
struct StatementsResult {
  std::vector<StatementPtr> Statements;
  base::ErrorPtr err;
};

// Builds the Java form of values of interface types; the Java test writer
// supplies it. A Generator that is given one introduces itself first.
class MockGenerator {
 public:
  virtual ~MockGenerator() = default;
  // Binds the mock builder to the Generator whose unit it writes into.
  virtual void SetGenerator(Generator& generator) = 0;
  // The Java form of value, a value of the interface typ, received by
  // element (may be null).
  [[nodiscard]] virtual LiteralResult Mock(const ExpressionPtr& element,
                                           const std::shared_ptr<model::ast::TypeStruct>& typ,
                                           const model::ast::ExpressionPtr& value) = 0;
  // The verification statements collected so far; they are forgotten.
  [[nodiscard]] virtual std::vector<StatementPtr> PopVerifyStatements() = 0;
};

// The enclosing instance an inner-class object is created with: its model
// type, the variable that will hold it and its model value. All absent when
// the value names none.
struct OuterClassValue {
  model::ast::TypePtr Type;
  std::string Name;
  model::ast::ExpressionPtr Value;
  base::ErrorPtr err;
};

// A Java scope expression (absent for a name without one) and a simple name.
struct JavaSymbol {
  ExpressionPtr Scope;
  std::string Name;
  base::ErrorPtr err;
};

// The Java form of one field's value in an object under construction.
struct FieldValue {
  std::string Name;
  // The model value; for an object the composite behind its "&".
  model::ast::ExpressionPtr Value;
  // The Java expression of the value (null for a nil value).
  ExpressionPtr JavaValue;
  // The value's model type, a boxed class replaced by its primitive type.
  model::ast::TypePtr Type;
  // The class that declares the field.
  std::shared_ptr<model::ast::TypeStruct> Parent;
  // Before JavaValue is used / after the value is stored in the field.
  std::vector<StatementPtr> SetupStatements;
  std::vector<StatementPtr> NestedStatements;
  // The reflection variable an invisible field holding an object is read
  // through; empty otherwise.
  std::string ReflectionFieldName;
};
using FieldValuePtr = std::shared_ptr<FieldValue>;
// Field values by field, in the order the fields were met.
using FieldValues = model::ast::FieldTable<FieldValuePtr>;

// Every mentioned field's value and the subset that differs from the
// field's default; both hold the same records.
struct FieldValuesResult {
  FieldValues WithZeroValues;
  FieldValues NotDefault;
  base::ErrorPtr err;
};

// One field's value, and the same record again unless it is at the field's
// default. Both are null for a primitive field without a value.
struct AssignedFieldValue {
  FieldValuePtr Value;
  FieldValuePtr NotDefault;
  base::ErrorPtr err;
};

// The title-cased text: the first letter and every letter after a
// character that is no letter, digit or underscore upper-cased.
[[nodiscard]] std::string TitleCase(std::string_view text);
// a.bc.d gives aBcD.
[[nodiscard]] std::string identifierAsCamelCaseName(std::string_view identifier);
// c.inner.items gives cInnerItems; ((T) fieldInner.get(c)).items gives
// fieldInnerItems; any other scope fails with ErrMalformedData.
[[nodiscard]] base::Result<std::string> FieldAccessAsCamelCaseName(const FieldAccessExpr& access);
// The object a value of an interface type refers to when it is an object of
// a class (a StringBuilder held as a CharSequence); null for anything else
// (a mock, nil, a value of an unresolvable type).
[[nodiscard]] std::shared_ptr<model::ast::LiteralComposite> HeldObject(model::ast::Scope& scope,
                                                                       const model::ast::ExpressionPtr& value);

// The JVM options that let generated code reach private members of the
// java.base classes inside its inputs by reflection (JDK 17 refuses it
// otherwise); every run of generated Java passes them.
[[nodiscard]] const std::vector<std::string>& JavaReflectionOpenFlags();

// The inside of a Java string or char literal for a text: pure ASCII, with
// the Java escapes and \u escapes (UTF-16 pairs above U+FFFF).
[[nodiscard]] std::string StringLiteralEscape(std::string_view s);

class Generator {
 public:
  std::string CachePath;
  std::shared_ptr<model::ProjectConfigurationTestGeneration> ProjectConfiguration;
  std::shared_ptr<ast::MockGenerator> MockGenerator;
  // Setter analysis over Scope for object construction.
  std::shared_ptr<model::ast::GetterSetterAnalyzer> GetterSetter;
  std::shared_ptr<ast::CompilationUnit> CompilationUnit;
  std::shared_ptr<model::ast::Scope> Scope;
  std::shared_ptr<ClassOrInterfaceDeclaration> CurrentClass;
  // The method being filled: throws entries and global assignments go there.
  std::shared_ptr<MethodDeclaration> CurrentFunction;
  // The model function under test, set for each test.
  std::shared_ptr<model::ast::Function> SymbolFunction;
  // The variables of the test that hold the arguments of the function under
  // test, by parameter name; emptied for each test.
  std::map<std::string, std::string> ParameterVariables;

  // The shared literal nodes; never change them.
  [[nodiscard]] static ExpressionPtr True();
  [[nodiscard]] static ExpressionPtr False();
  [[nodiscard]] static ExpressionPtr Null();
  // The one statement that prints as an empty line.
  [[nodiscard]] static StatementPtr EmptyLineStatement();

  // Node constructors; each returns a new node and adds nothing to a unit.
  [[nodiscard]] static std::shared_ptr<ast::NewLine> NewLine();
  [[nodiscard]] static std::shared_ptr<ast::Name> Name(std::string name);
  [[nodiscard]] static std::shared_ptr<ast::SimpleName> SimpleName(std::string name);
  [[nodiscard]] static std::shared_ptr<NameExpr> Identifier(std::string name);
  [[nodiscard]] static std::shared_ptr<ast::ImportDeclaration> ImportDeclaration(std::string name, bool isStatic,
                                                                                 bool isAsterisk);
  [[nodiscard]] static std::shared_ptr<IntegerLiteralExpr> IntegerLiteral(std::string value);
  // value must already be escaped (StringLiteralEscape).
  [[nodiscard]] static std::shared_ptr<StringLiteralExpr> StringLiteral(std::string value);
  [[nodiscard]] static std::shared_ptr<ClassOrInterfaceType> ClassOrInterface(std::string name,
                                                                              std::vector<TypePtr> typeArguments);
  [[nodiscard]] static std::shared_ptr<MethodCallExpr> MethodCall(ExpressionPtr scope,
                                                                  std::shared_ptr<ast::SimpleName> name,
                                                                  std::vector<TypePtr> typeArguments,
                                                                  std::vector<ExpressionPtr> arguments);
  [[nodiscard]] static std::shared_ptr<MethodCallExpr> Call(std::string name, std::vector<TypePtr> typeArguments,
                                                            std::vector<ExpressionPtr> arguments);
  [[nodiscard]] static std::shared_ptr<MarkerAnnotationExpr> MarkerAnnotation(std::string name);
  // @annotation(attribute = value.class)
  [[nodiscard]] static std::shared_ptr<NormalAnnotationExpr> NormalAnnotation(std::string annotation,
                                                                              std::string attribute, std::string value);
  [[nodiscard]] static std::shared_ptr<ObjectCreationExpr> ObjectCreation(ExpressionPtr scope,
                                                                          std::vector<TypePtr> typeArguments,
                                                                          std::shared_ptr<ClassOrInterfaceType> typ,
                                                                          std::vector<ExpressionPtr> arguments);
  [[nodiscard]] static std::shared_ptr<ast::ClassExpr> ClassExpr(TypePtr typ);
  // A public class named name.
  [[nodiscard]] static std::shared_ptr<ClassOrInterfaceDeclaration> ClassDeclaration(std::string name);
  [[nodiscard]] static std::shared_ptr<ExpressionStmt> WrapExpressionToStatement(ExpressionPtr e);

  // Test-local variable names restart for every test method.
  void ResetForTestCase();
  // name on its first use; later uses, and a name already handed out in any
  // way, get the next free number appended (x, x2, x3). Never the same name
  // twice between resets.
  [[nodiscard]] std::string UniqueName(const std::string& name);
  // Keeps name from being handed out until the next reset.
  void ReserveName(const std::string& name);
  // UniqueName("outerClass").
  [[nodiscard]] std::string GetOuterName();
  // The printed unit.
  [[nodiscard]] base::Result<std::string> Format() const;

  // Splits the dotted name at "." into a chain of names, each qualified by
  // the one before, and makes it the unit's package; "" changes nothing.
  void SetPackage(const std::string& fqn);
  void AddImport(std::string name, bool isStatic, bool isAsterisk);
  // Appends the import unless one with the same qualifier node, identifier
  // and flags is already there.
  void AddImportDeclaration(const std::shared_ptr<ast::ImportDeclaration>& imp);
  // Adds the class to the current method's throws list, each type once.
  void AddThrows(std::string name);
  void AddThrowsEntry(const std::shared_ptr<ClassOrInterfaceType>& c);
  void AddType(const TypeDeclarationPtr& typ);

  // The Java scope and simple name of a model qualified name: java/lang/String
  // gives java.lang and String, p/@@Color//Inner gives p.Color and Inner.
  [[nodiscard]] JavaSymbol JavaSymbolPackageAndName(const std::string& fqn);

  // The Java type of a model type: the primitive types that Java has, the
  // model's string type as String, classes with their dotted full names.
  // Other primitive types fail with the internal error ErrUnsupportedType.
  // A type parameter whose binding leads back to itself (T bound to
  // Stream<C, T, B>) has no Java type of its own: the type that contains it
  // is written raw, as Java erases it, and LastConversionErased says so.
  [[nodiscard]] base::Result<TypePtr> ConvertTypeToJavaType(const model::ast::TypePtr& typ);
  // Whether the last ConvertTypeToJavaType wrote its type raw because of a
  // type parameter whose binding leads back to itself.
  bool LastConversionErased = false;

  // The Java modifiers of model modifier bits, in this order as they apply:
  // private, protected (inherited visibility), public (neither
  // package-private nor private), abstract, static, final, native.
  [[nodiscard]] std::vector<std::shared_ptr<Modifier>> ConvertToJavaModifier(model::ast::Modifier modifier) const;

  // A declarator of name with the Java type of typ, no initializer. Names
  // and class names holding "@" (made up by the model) are refused.
  [[nodiscard]] base::Result<std::shared_ptr<VariableDeclarator>> VariableDeclaration(const model::ast::TypePtr& typ,
                                                                                      const std::string& name);
  // Setup, "T name = value;", follow-up.
  [[nodiscard]] StatementsResult VariableDeclarationWithAssignment(const model::ast::TypePtr& typ,
                                                                   const std::string& name,
                                                                   const model::ast::ExpressionPtr& value);
  // "T name = initializer;"; the creation of a non-static inner class gets
  // an outer object declared first and is changed to outerClass.new Inner().
  [[nodiscard]] StatementsResult VariableDeclarationWithInitializer(const model::ast::TypePtr& typ,
                                                                    const std::string& name,
                                                                    const ExpressionPtr& initializer);
  // Setup, "name = value" or "scope.field = value" (Expression), follow-up.
  [[nodiscard]] LiteralResult VariableAssignment(const ExpressionPtr& scope,
                                                 const std::shared_ptr<model::ast::TypeStruct>& scopeType,
                                                 const std::shared_ptr<model::ast::Variable>& variable,
                                                 const model::ast::ExpressionPtr& value);
  // The statements giving static fields their values, in ascending name
  // order; final fields are left out, and so are values equal to the field's
  // default unless allowZeroValues is set.
  [[nodiscard]] StatementsResult GlobalAssignments(const std::map<std::string, model::ast::ExpressionPtr>& values,
                                                   bool allowZeroValues = false);

  // The Java expression of a model value read as a value of typ; element is
  // the expression that will receive it (may be null).
  [[nodiscard]] LiteralResult Literal(const ExpressionPtr& element, const model::ast::TypePtr& typ,
                                      const model::ast::ExpressionPtr& value);
  // The variable's default value, or the zero value of its type.
  [[nodiscard]] LiteralResult DefaultOrZeroValueLiteral(const model::ast::Variable& v);
  // The "@@outer" entry of an inner-class object's value.
  [[nodiscard]] OuterClassValue outerClassValue(const std::shared_ptr<model::ast::TypeStruct>& innerTypeStruct,
                                                const model::ast::ExpressionPtr& value);

  // --- Objects ---

  // The creation of an object of declaringType in the state value describes
  // (absent: a plain creation): setup, the creation expression, and
  // follow-up statements that reach the object through element.
  [[nodiscard]] LiteralResult bitSetCreation(const ExpressionPtr& element,
                                             const std::shared_ptr<model::ast::LiteralComposite>& value);
  // A string builder holding the model's text: the JDK's fields are not the
  // model's, so it is made from its text, never field by field.
  [[nodiscard]] LiteralResult stringBuilderCreation(const std::shared_ptr<model::ast::LiteralComposite>& value);
  // An array list made empty and given the model's elements in order.
  [[nodiscard]] LiteralResult arrayListCreation(const ExpressionPtr& element, const model::ast::ExpressionPtr& value);
  // A byte buffer wrapping the model's array, with its limit and position
  // set after: the JDK's buffers are made by wrap or allocate only. A state
  // no buffer can have (a position past the limit, a capacity that is not
  // the array's length) is no value a test can give.
  [[nodiscard]] LiteralResult byteBufferCreation(const ExpressionPtr& element,
                                                 const std::shared_ptr<model::ast::TypeStruct>& buffer,
                                                 const std::shared_ptr<model::ast::LiteralComposite>& value);
  [[nodiscard]] LiteralResult objectCreation(const model::ast::TypePtr& declaringType, const ExpressionPtr& element,
                                             const model::ast::ExpressionPtr& value);
  // The constructor with no parameters, else the one with the fewest object
  // and then primitive parameters; private ones only when asked.
  [[nodiscard]] static model::ast::FunctionPtr findMinimalConstructor(
      const std::vector<model::ast::FunctionPtr>& functions, bool includePrivate);
  // Default or zero values for the constructor's parameters ("@@outer" left
  // out), null cast to its parameter type when the call would be ambiguous.
  [[nodiscard]] base::Result<std::vector<ExpressionPtr>> getConstructorArguments(
      const model::ast::Function& constructor, const std::shared_ptr<model::ast::TypeStruct>& class_);
  // Whether running function (a constructor or setter of a class named
  // className) can neither throw nor take a branch, so that the fields it
  // stores are all the setter analysis records: only straight-line stores of
  // values that cannot fail, and calls of constructors and initializers that
  // are plain themselves. A function without a body counts as plain.
  // The names of the fields the function stores to (its own and those of
  // the constructors and initializers it runs) are added to stored when
  // given.
  [[nodiscard]] base::Result<bool> isPlainConstruction(const model::ast::FunctionPtr& function,
                                                       const std::string& className, int depth = 0,
                                                       std::set<std::string>* stored = nullptr);
  // What running the construction of an object stores: the fields named, or
  // anything (a construction that is not plain).
  struct ConstructionStores {
    std::set<std::string> Fields;
    bool Unknown = false;
  };
  // Whether the object must be made without running a constructor: the
  // chosen calls (or the constructor the creation falls back to) are not
  // plain, or leave a final field without its wanted value. stores gets
  // what the construction stores, so that a field it changes is set again
  // even when its wanted value is the JVM's default.
  [[nodiscard]] base::Result<bool> constructionNeedsAllocation(const std::shared_ptr<model::ast::TypeStruct>& class_,
                                                               const std::vector<model::ast::SetterCallPtr>& chosen,
                                                               const FieldValues& notDefault,
                                                               const model::ast::FieldFlags& memberSetState,
                                                               const model::ast::FieldFlags& undeterminedMemberValues,
                                                               const ExpressionPtr& outer, ConstructionStores& stores);
  // The object made without running a constructor, every field that the
  // value gives a value other than the JVM's default then set, final and
  // invisible ones through reflection.
  [[nodiscard]] LiteralResult allocationWithoutConstructor(const std::shared_ptr<model::ast::TypeStruct>& class_,
                                                           const ExpressionPtr& element,
                                                           const FieldValues& withZeroValues,
                                                           const model::ast::GetterSetterAnalysisOfStruct& analysis);
  // Whether a null argument would make a call of function ambiguous among
  // the class's functions of that name.
  [[nodiscard]] static bool isMethodAmbiguous(model::ast::Scope& scope, model::ast::TypeStruct& class_,
                                              const model::ast::Function& function);
  // The argument that passes a field's value for parameter.
  [[nodiscard]] base::Result<ExpressionPtr> parameterValue(const std::shared_ptr<model::ast::TypeStruct>& class_,
                                                           const ExpressionPtr& element,
                                                           const model::ast::Variable& parameter,
                                                           const FieldValue& fieldValue);

  // --- Field values ---

  [[nodiscard]] FieldValuesResult assignFieldValues(const model::ast::TypePtr& declaringType,
                                                    const ExpressionPtr& element,
                                                    const model::ast::ExpressionPtr& value);
  [[nodiscard]] AssignedFieldValue assignFieldValue(const std::shared_ptr<model::ast::TypeStruct>& class_,
                                                    const ExpressionPtr& element,
                                                    const std::shared_ptr<model::ast::Variable>& field,
                                                    const model::ast::ExpressionPtr& value);
  // Whether the Java value (may be null) is the default value's own.
  [[nodiscard]] base::Result<bool> defaultValueEquals(const model::ast::ExpressionPtr& defaultValue,
                                                      const ExpressionPtr& javaValue);

  // --- Reflection, class objects and arrays ---

  // UniqueName("field" + the title-cased field name).
  [[nodiscard]] std::string reflectionFieldName(const std::string& fieldName);
  // Declares the reflection variable name for the field and makes it
  // accessible.
  [[nodiscard]] StatementsResult reflectionFieldDeclaration(const model::ast::TypePtr& declaringType,
                                                            const model::ast::Variable& field, const std::string& name,
                                                            const model::ast::ExpressionPtr& value);
  // The reflection variable's declaration, then the setting of the field of
  // object (null for a static field) to value.
  [[nodiscard]] StatementsResult reflectionField(const model::ast::TypePtr& declaringType, const ExpressionPtr& object,
                                                 const model::ast::Variable& field, const std::string& name,
                                                 const ExpressionPtr& value);
  // An object made through a constructor the test cannot call (Setup and
  // Expression); outer is the enclosing instance of an inner class or null.
  [[nodiscard]] LiteralResult reflectionConstructor(const model::ast::TypePtr& declaringType,
                                                    const model::ast::Function& constructor,
                                                    const ExpressionPtr& outer);
  // An array of a class the test cannot name, made and filled reflectively.
  [[nodiscard]] LiteralResult reflectionArray(const std::shared_ptr<model::ast::TypeStruct>& elementClass,
                                              std::size_t dimensions, const model::ast::ExpressionPtr& value);
  // The java.lang.Class object of a type.
  [[nodiscard]] base::Result<ExpressionPtr> classExpression(const model::ast::TypePtr& typ);
  // An array value as an array creation with initializer (Setup and
  // Expression); items that need variables are named prefix + index.
  [[nodiscard]] LiteralResult ArrayCreation(const model::ast::TypePtr& arrayType,
                                            const model::ast::ExpressionPtr& value, const std::string& prefix);
  // The initializer of a composite (Expression) and its items' statements.
  [[nodiscard]] LiteralResult generateArrayInitializer(const model::ast::LiteralComposite& composite,
                                                       const std::string& prefix);
  // An array longer than any input (one the code made, such as a buffer):
  // created at its length, then the few elements that differ from the
  // default are set on a variable named after prefix; none for a shorter
  // array, an error for one of other elements than numbers and booleans or
  // with many elements set.
  [[nodiscard]] std::optional<LiteralResult> madeArrayCreation(const model::ast::TypePtr& arrayType,
                                                               const model::ast::LiteralComposite& composite,
                                                               const std::string& prefix);

 private:
  // The Java value to assign to variable, or none when value is at the
  // variable's default (zero values count as defaults unless allowed).
  [[nodiscard]] base::Result<ExpressionPtr> assignmentValue(const model::ast::Variable& variable,
                                                            const model::ast::ExpressionPtr& value,
                                                            bool allowZeroValues);

  // The type a TypeReference names; a compound error of ErrUnresolvedType
  // over the lookup's error when the scope does not know it.
  [[nodiscard]] base::Result<model::ast::TypePtr> referencedType(const model::ast::TypePtr& reference);
  // ConvertTypeToJavaType below its top; parametersInConversion_ holds the
  // type parameters whose bindings are being converted.
  [[nodiscard]] base::Result<TypePtr> convertType(const model::ast::TypePtr& typ);
  std::vector<std::string> parametersInConversion_;
  bool erasedConversion_ = false;
  // Whether the test can reach field of class_ directly: a visible field of
  // a class that is not private.
  [[nodiscard]] base::Result<bool> fieldReachable(const std::shared_ptr<model::ast::TypeStruct>& class_,
                                                  const model::ast::Variable& field);

  // The follow-up statements that give field of the new object (reached
  // through element) the value v: a direct assignment when the test can
  // reach the field and byReflection is not set, else reflection, declaring
  // each reflection variable once per object (declaredReflection).
  [[nodiscard]] base::ErrorPtr assignFieldAfterCreation(const std::shared_ptr<model::ast::TypeStruct>& class_,
                                                        const ExpressionPtr& element,
                                                        const model::ast::GetterSetterAnalysisOfStruct& analysis,
                                                        const model::ast::VariablePtr& field, const FieldValue& v,
                                                        bool byReflection, std::set<std::string>& declaredReflection,
                                                        std::vector<StatementPtr>& followUp);

  std::map<std::string, int> variableNameCount_;
  std::set<std::string> namesGiven_;
};

// A code builder with an empty unit. No scope gives a new one-level scope
// that groups overloaded functions, no configuration an empty one; a mock
// generator is told its Generator before it is stored.
[[nodiscard]] std::shared_ptr<Generator> NewGenerator(
    std::string cachePath, std::shared_ptr<model::ast::Scope> scope,
    std::shared_ptr<model::ProjectConfigurationTestGeneration> configuration,
    std::shared_ptr<MockGenerator> mockGenerator);

// --- Test inputs ---

// Appends the static field assignments to the current method's body; with
// allowZeroValues also those that give a field its default value.
[[nodiscard]] base::ErrorPtr AddGlobalDeclarationsToCurrentFunction(
    Generator& g, const std::map<std::string, model::ast::ExpressionPtr>& globals, bool allowZeroValues = false);

struct InitializedVariable {
  std::vector<StatementPtr> Statements;
  std::string Name;
  base::ErrorPtr err;
};
// Declares the receiver, named by the lower-cased initial of its type.
[[nodiscard]] InitializedVariable InitializeVariableOfType(Generator& g, const model::ast::TypePtr& typ,
                                                           const model::ast::ExpressionPtr& value);

struct InitializedParameters {
  std::vector<StatementPtr> Statements;
  std::vector<ExpressionPtr> Arguments;
  // The variable holding the enclosing instance "@@outer" when the test
  // gives it a state (null: none given, the creation makes a plain one).
  ExpressionPtr Outer;
  base::ErrorPtr err;
};
// Declares one variable per parameter and gives the call's arguments; the
// enclosing instance "@@outer" is no argument but is declared in the state
// the test gives it, and an enum method's own value is left out.
[[nodiscard]] InitializedParameters InitializeParameters(
    Generator& g, const std::vector<std::shared_ptr<model::ast::Variable>>& parameters,
    const std::vector<std::string>& parameterUniqueNames, bool isEnumCompanionMethod,
    const std::vector<model::ast::ExpressionPtr>& values);

// public static void main(java.lang.String[] parameterName) {}
[[nodiscard]] std::shared_ptr<MethodDeclaration> MainMethod(const std::string& parameterName);

// Whether name may not name a Java variable (it holds "@").
[[nodiscard]] bool invalidIdentifier(std::string_view name);

}  // namespace quillmark::language::java::ast
