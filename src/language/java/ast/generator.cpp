// The Java code builder: node constructors, unit bookkeeping, types and
// the declarations and assignments of model values.
#include "language/java/ast/generator.h"

#include "language/java/ast/generator_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "base/strconv.h"
#include "language/java/ast/names.h"
#include "language/java/ast/printer.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {

namespace mast = model::ast;
using namespace detail;  // NOLINT
using base::ErrorPtr;
using model::errors::NewInternalError;

namespace {

// Builds a new node per call, so a declaration's modifier list owns its entries and one can be
// changed without touching another declaration.
std::shared_ptr<Modifier> keyword(ModifierKeyword k) {
  auto m = std::make_shared<Modifier>();
  m->Keyword = k;
  return m;
}

// The name goes whole into one identifier, dots included, so java.lang.Object is a single
// SimpleName. TypeArguments stays unset; convertType fills it afterwards where the model type has
// arguments.
std::shared_ptr<ClassOrInterfaceType> classType(std::string name) {
  auto t = std::make_shared<ClassOrInterfaceType>();
  t->Name = std::make_shared<SimpleName>();
  t->Name->Identifier = std::move(name);
  return t;
}

// The Java primitive type of a predefined model primitive type; null for
// the others (the string type is a class in Java).
std::shared_ptr<PrimitiveType> javaPrimitive(const mast::TypePrimitive& p) {
  // Built on the first call, so the model's type objects that it dereferences need to exist only
  // by then. It is allocated and left alive on purpose: no destructor runs at exit while something
  // may still look a type up.
  static const auto* table = new std::map<PrimitiveKey, PrimitiveTypePrimitive>{
      {PrimitiveKey::Of(*mast::TypeBoolean), PrimitiveTypePrimitive::Boolean},
      {PrimitiveKey::Of(*mast::TypeCharacterUnsigned16), PrimitiveTypePrimitive::Character},
      {PrimitiveKey::Of(*mast::TypeFloat32), PrimitiveTypePrimitive::Float},
      {PrimitiveKey::Of(*mast::TypeFloat64), PrimitiveTypePrimitive::Double},
      {PrimitiveKey::Of(*mast::TypeInteger8), PrimitiveTypePrimitive::Byte},
      {PrimitiveKey::Of(*mast::TypeInteger16), PrimitiveTypePrimitive::Short},
      {PrimitiveKey::Of(*mast::TypeInteger32), PrimitiveTypePrimitive::Integer},
      {PrimitiveKey::Of(*mast::TypeInteger64), PrimitiveTypePrimitive::Long},
  };
  auto it = table->find(PrimitiveKey::Of(p));
  // Null is an answer here and not a failure: convertType goes on to test for the string type and
  // reports an error only after that.
  if (it == table->end()) return nullptr;
  auto t = std::make_shared<PrimitiveType>();
  t->Type = it->second;
  return t;
}

std::shared_ptr<PrimitiveType> primitiveOf(PrimitiveTypePrimitive p) {
  auto t = std::make_shared<PrimitiveType>();
  t->Type = p;
  return t;
}

}  // namespace

ExpressionPtr Generator::True() {
  // One literal node is shared by all callers for the life of the program. Treat it as read-only,
  // since a change made through one tree would show up in the others.
  static const auto* node = new ExpressionPtr([] {
    auto e = std::make_shared<BooleanLiteralExpr>();
    e->Value = true;
    return e;
  }());
  return *node;
}

ExpressionPtr Generator::False() {
  // Value is not set here, so this relies on a fresh BooleanLiteralExpr holding false. The node is
  // shared in the same way as the one for true.
  static const auto* node = new ExpressionPtr(std::make_shared<BooleanLiteralExpr>());
  return *node;
}

ExpressionPtr Generator::Null() {
  // Shared like the boolean nodes; fields passed to reflection, null array values and mocked
  // interfaces may all point to this same object.
  static const auto* node = new ExpressionPtr(std::make_shared<NullLiteralExpr>());
  return *node;
}

StatementPtr Generator::EmptyLineStatement() {
  // Here the statement is shared, wrapped around a single NewLine node, whereas NewLine itself
  // hands out a fresh node per call.
  static const auto* node = new StatementPtr(WrapExpressionToStatement(NewLine()));
  return *node;
}

std::shared_ptr<ast::NewLine> Generator::NewLine() { return std::make_shared<ast::NewLine>(); }

// The text is kept as one identifier even when it has dots, and no Qualifier is set. SetPackage
// builds the chained form instead, with one Name per part.
std::shared_ptr<ast::Name> Generator::Name(std::string name) {
  auto n = std::make_shared<ast::Name>();
  n->Identifier = std::move(name);
  return n;
}

std::shared_ptr<ast::SimpleName> Generator::SimpleName(std::string name) {
  auto n = std::make_shared<ast::SimpleName>();
  n->Identifier = std::move(name);
  return n;
}

std::shared_ptr<NameExpr> Generator::Identifier(std::string name) {
  auto e = std::make_shared<NameExpr>();
  e->Name = SimpleName(std::move(name));
  return e;
}

// Only builds the node. It reaches the compilation unit through AddImportDeclaration, which also
// drops duplicates.
std::shared_ptr<ast::ImportDeclaration> Generator::ImportDeclaration(std::string name, bool isStatic, bool isAsterisk) {
  auto i = std::make_shared<ast::ImportDeclaration>();
  i->Name = Name(std::move(name));
  i->IsStatic = isStatic;
  i->IsAsterisk = isAsterisk;
  return i;
}

// Takes the source text of the number as it stands, so it is not limited to decimal: Literal
// passes texts such as 0x41 for numeric characters.
std::shared_ptr<IntegerLiteralExpr> Generator::IntegerLiteral(std::string value) {
  auto e = std::make_shared<IntegerLiteralExpr>();
  e->Value = std::move(value);
  return e;
}

// Stores the text as given, without escaping it. Callers that start from a model string run
// StringLiteralEscape first, otherwise a quote or line end in the value would end the Java literal
// early.
std::shared_ptr<StringLiteralExpr> Generator::StringLiteral(std::string value) {
  auto e = std::make_shared<StringLiteralExpr>();
  e->Value = std::move(value);
  return e;
}

std::shared_ptr<ClassOrInterfaceType> Generator::ClassOrInterface(std::string name,
                                                                  std::vector<TypePtr> typeArguments) {
  auto t = std::make_shared<ClassOrInterfaceType>();
  t->Name = SimpleName(std::move(name));
  // An empty list leaves TypeArguments unset, which is a different state from a list that is
  // present but empty. Class names without arguments must take the unset form.
  if (!typeArguments.empty()) t->TypeArguments = std::move(typeArguments);
  return t;
}

// A null scope stands for an unqualified call; Call uses it that way. The parts are moved in and
// not checked, so a name is expected.
std::shared_ptr<MethodCallExpr> Generator::MethodCall(ExpressionPtr scope, std::shared_ptr<ast::SimpleName> name,
                                                      std::vector<TypePtr> typeArguments,
                                                      std::vector<ExpressionPtr> arguments) {
  auto e = std::make_shared<MethodCallExpr>();
  e->Scope = std::move(scope);
  e->Name = std::move(name);
  e->TypeArguments = std::move(typeArguments);
  e->Arguments = std::move(arguments);
  return e;
}

std::shared_ptr<MethodCallExpr> Generator::Call(std::string name, std::vector<TypePtr> typeArguments,
                                                std::vector<ExpressionPtr> arguments) {
  return MethodCall(nullptr, SimpleName(std::move(name)), std::move(typeArguments), std::move(arguments));
}

std::shared_ptr<MarkerAnnotationExpr> Generator::MarkerAnnotation(std::string name) {
  auto a = std::make_shared<MarkerAnnotationExpr>();
  a->Name = Name(std::move(name));
  return a;
}

// The attribute value is written as a class literal: annotation A, attribute value and class B
// describe @A(value = B.class). Other kinds of attribute values cannot be expressed through this
// method.
std::shared_ptr<NormalAnnotationExpr> Generator::NormalAnnotation(std::string annotation, std::string attribute,
                                                                  std::string value) {
  auto pair = std::make_shared<MemberValuePair>();
  pair->Name = SimpleName(std::move(attribute));
  pair->Value = ClassExpr(ClassOrInterface(std::move(value), {}));
  auto a = std::make_shared<NormalAnnotationExpr>();
  a->Name = Name(std::move(annotation));
  a->Pairs.push_back(std::move(pair));
  return a;
}

// Scope is the enclosing object of an inner class creation, as in outer.new Inner(), and null for
// an ordinary one. VariableDeclarationWithInitializer may fill a null scope in later on the same
// node.
std::shared_ptr<ObjectCreationExpr> Generator::ObjectCreation(ExpressionPtr scope, std::vector<TypePtr> typeArguments,
                                                              std::shared_ptr<ClassOrInterfaceType> typ,
                                                              std::vector<ExpressionPtr> arguments) {
  auto e = std::make_shared<ObjectCreationExpr>();
  e->Scope = std::move(scope);
  e->TypeArguments = std::move(typeArguments);
  e->Type = std::move(typ);
  e->Arguments = std::move(arguments);
  return e;
}

std::shared_ptr<ast::ClassExpr> Generator::ClassExpr(TypePtr typ) {
  auto e = std::make_shared<ast::ClassExpr>();
  e->Type = std::move(typ);
  return e;
}

// The class starts out public and empty, and it is not yet part of the unit; AddType does that.
std::shared_ptr<ClassOrInterfaceDeclaration> Generator::ClassDeclaration(std::string name) {
  auto d = std::make_shared<ClassOrInterfaceDeclaration>();
  d->Name = SimpleName(std::move(name));
  d->Modifiers.push_back(keyword(ModifierKeyword::Public));
  return d;
}

std::shared_ptr<ExpressionStmt> Generator::WrapExpressionToStatement(ExpressionPtr e) {
  auto s = std::make_shared<ExpressionStmt>();
  s->Expression = std::move(e);
  return s;
}

// Scope, configuration and mock generator may each be null. The first two get defaults, so the
// methods here can use them unchecked. The mock generator stays null, and Literal then refuses
// interface types.
std::shared_ptr<Generator> NewGenerator(std::string cachePath, std::shared_ptr<mast::Scope> scope,
                                        std::shared_ptr<model::ProjectConfigurationTestGeneration> configuration,
                                        std::shared_ptr<MockGenerator> mockGenerator) {
  auto g = std::make_shared<Generator>();
  g->CachePath = std::move(cachePath);
  g->Scope = scope != nullptr ? std::move(scope)
                              : std::make_shared<mast::Scope>(mast::NewScopeWithOverloadedFunctions());
  g->ProjectConfiguration = configuration != nullptr ? std::move(configuration)
                                                     : std::make_shared<model::ProjectConfigurationTestGeneration>();
  // Must come after Scope is set, because the analyzer is built from the scope the generator ends
  // up with, be it the caller's or the default one.
  g->GetterSetter = std::make_shared<mast::GetterSetterAnalyzer>(*g->Scope);
  g->CompilationUnit = std::make_shared<ast::CompilationUnit>();
  if (mockGenerator != nullptr) {
    // The mock generator is handed the generator by reference after the scope, configuration,
    // analyzer and unit are in place, so whatever it reads from it is already set. The generator
    // then holds a share in the mock generator.
    mockGenerator->SetGenerator(*g);
    g->MockGenerator = std::move(mockGenerator);
  }
  return g;
}

void Generator::SetPackage(const std::string& fqn) {
  // No name means the default package in Java, which has no package declaration, so the unit is
  // left as it is.
  if (fqn.empty()) return;
  std::shared_ptr<ast::Name> name;
  std::size_t start = 0;
  while (true) {
    const auto dot = fqn.find('.', start);
    auto part = std::make_shared<ast::Name>();
    // The name built so far becomes the qualifier of the next part. For a.b.c the loop ends with
    // c, qualified by b, which is qualified by a; the first part gets a null qualifier.
    part->Qualifier = std::move(name);
    part->Identifier = fqn.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    name = std::move(part);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  auto declaration = std::make_shared<PackageDeclaration>();
  declaration->Name = std::move(name);
  // Replaces a declaration set earlier, so the last non-empty call decides the package.
  CompilationUnit->PackageDeclaration = std::move(declaration);
}

// Keeps the first of several equal imports and the order in which they were added. The comparison
// is by content, so separately built nodes for the same import count as duplicates. The argument
// must not be null.
void Generator::AddImportDeclaration(const std::shared_ptr<ast::ImportDeclaration>& imp) {
  for (const auto& existing : CompilationUnit->Imports) {
    if (Equal(*existing, *imp)) return;
  }
  CompilationUnit->Imports.push_back(imp);
}

std::vector<std::shared_ptr<Modifier>> Generator::ConvertToJavaModifier(mast::Modifier modifier) const {
  std::vector<std::shared_ptr<Modifier>> out;
  const uint32_t bits = modifier;
  if ((bits & mast::ModifierVisibilityPrivate) != 0) out.push_back(keyword(ModifierKeyword::Private));
  if ((bits & mast::ModifierVisibilityInherited) != 0) out.push_back(keyword(ModifierKeyword::Protected));
  // Package-private has no keyword in Java: its bit adds nothing to the list and merely keeps
  // public from being written. With neither that bit nor the private one set, the member is
  // public.
  if ((bits & (mast::ModifierVisibilityPackagePrivate | mast::ModifierVisibilityPrivate)) == 0) {
    out.push_back(keyword(ModifierKeyword::Public));
  }
  // The remaining keywords follow the visibility in a fixed order, independent of how the bits
  // were combined, so equal modifiers give equal source text.
  if ((bits & mast::ModifierAbstract) != 0) out.push_back(keyword(ModifierKeyword::Abstract));
  if ((bits & mast::ModifierStatic) != 0) out.push_back(keyword(ModifierKeyword::Static));
  if ((bits & mast::ModifierFinal) != 0) out.push_back(keyword(ModifierKeyword::Final));
  if ((bits & mast::ModifierNative) != 0) out.push_back(keyword(ModifierKeyword::Native));
  return out;
}

// The entry point for a whole type; convertType does the recursion and must not call back here,
// since the state of the running conversion is cleared first. LastConversionErased tells the
// caller afterwards whether type arguments were dropped.
base::Result<TypePtr> Generator::ConvertTypeToJavaType(const mast::TypePtr& typ) {
  parametersInConversion_.clear();
  erasedConversion_ = false;
  auto converted = convertType(typ);
  // Recorded before the early return, so it describes this conversion even when it failed and
  // never keeps the value of an earlier one.
  LastConversionErased = erasedConversion_;
  if (!converted.ok() || !erasedConversion_) return converted;
  // The raw class: its arguments (or its elements' arguments) cannot be
  // written within their bounds.
  TypePtr top = converted.value;
  while (auto array = std::dynamic_pointer_cast<ArrayType>(top)) top = array->ComponentType;
  // With T bound to Comparable<T>, convertType yields Comparable<Object> and sets the flag;
  // dropping the arguments here leaves Comparable. For an array the loop above first goes down to
  // the element class, so Comparable<Object>[] becomes Comparable[].
  if (auto c = std::dynamic_pointer_cast<ClassOrInterfaceType>(top)) c->TypeArguments.reset();
  return converted;
}

// Recurses over the model type and writes class names with their package, except for String. A
// failure at any depth is passed up unchanged, so no partly converted type is returned.
base::Result<TypePtr> Generator::convertType(const mast::TypePtr& typ) {
  // The class type with the converted types as its type arguments; the
  // first failure ends the conversion.
  auto withTypeArguments = [this](std::shared_ptr<ClassOrInterfaceType> result,
                                  const auto& types) -> base::Result<TypePtr> {
    // The list is made present before the loop, because push_back needs a vector to exist inside
    // the optional.
    result->TypeArguments.emplace();
    for (const auto& t : types) {
      auto argument = convertType(t);
      if (!argument.ok()) return argument.err;
      result->TypeArguments->push_back(argument.value);
    }
    return TypePtr(result);
  };
  if (typ == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType));
  switch (typ->KindId()) {
    case mast::NodeKind::TypeReference: {
      // The name is looked up in the current Scope, so the same reference can give another type
      // while a generic instance has its bindings entered. A reference to a reference is followed
      // by the recursion.
      auto found = referencedType(typ);
      if (!found.ok()) return found.err;
      return convertType(found.value);
    }
    case mast::NodeKind::TypeEnum:
      return TypePtr(
          classType(ConvertPackagePathToJavaPackagePath(std::dynamic_pointer_cast<mast::TypeEnum>(typ)->Name)));
    case mast::NodeKind::TypeArray: {
      // The element type is converted first, so int[][] becomes an array of an array of int. A
      // fixed length in the model type is lost, as Java array types carry none.
      auto element = convertType(std::dynamic_pointer_cast<mast::TypeArray>(typ)->Type);
      if (!element.ok()) return element.err;
      auto array = std::make_shared<ArrayType>();
      array->ComponentType = element.value;
      return TypePtr(array);
    }
    case mast::NodeKind::TypeGenericParameter: {
      auto parameter = std::dynamic_pointer_cast<mast::TypeGenericParameter>(typ);
      // The parameter is written as whatever the scope binds it to right now. Unlike Literal, this
      // does not fall back to the declared bound when the lookup fails.
      auto bound = Scope->GetType(parameter->Name);
      if (!bound.ok()) return bound.err;
      // A level that binds the parameter to itself gives no Java type.
      if (bound.value == typ || bound.value->KindId() == mast::NodeKind::TypeGenericParameter) {
        return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType, typ));
      }
      // Met again inside its own binding: the type around it is written raw.
      if (std::find(parametersInConversion_.begin(), parametersInConversion_.end(), parameter->Name) !=
          parametersInConversion_.end()) {
        erasedConversion_ = true;
        return TypePtr(classType("java.lang.Object"));
      }
      // The list holds just the parameters whose bindings are being converted at this moment.
      // Taking the name off again before looking at the result keeps siblings apart: in Pair<T, T>
      // with T bound to Integer, the second T is not mistaken for a recursion.
      parametersInConversion_.push_back(parameter->Name);
      auto converted = convertType(bound.value);
      parametersInConversion_.pop_back();
      return converted;
    }
    case mast::NodeKind::TypePointer:
      // Pointers disappear, since Java class types are references already and have no separate
      // notation for it.
      return convertType(std::dynamic_pointer_cast<mast::TypePointer>(typ)->Type);
    case mast::NodeKind::TypeStruct: {
      auto s = std::dynamic_pointer_cast<mast::TypeStruct>(typ);
      // An enum companion is a struct of the model that has no class of its own in Java, so the
      // enum's name is written in its place.
      auto result = classType(ConvertPackagePathToJavaPackagePath(isEnumCompanion(*s) ? EnumName(s->Name) : s->Name));
      if (s->TypeParameters.empty()) return TypePtr(result);
      return withTypeArguments(result, s->TypeParameters);
    }
    case mast::NodeKind::TypePrimitive: {
      const auto& p = dynamic_cast<const mast::TypePrimitive&>(*typ);
      if (auto primitive = javaPrimitive(p)) return TypePtr(primitive);
      // Reached when the type is no Java primitive. The one string type accepted is matched by its
      // full key, so a string type with another key ends in the error below.
      if (PrimitiveKey::Of(p) == PrimitiveKey::Of(*mast::TypeString32WithUCS2)) return TypePtr(classType("String"));
      return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType, typ));
    }
    case mast::NodeKind::TypeGenericInstance: {
      auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(typ);
      // A pointer around the generic type is removed before asking for its name. The arguments
      // come from the instance and not from the type's own parameters, so List<T> used as
      // List<Integer> is written with Integer.
      auto named = std::dynamic_pointer_cast<mast::TypeNamed>(mast::ResolvePointer(instance->Type));
      if (named == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrNotATypeNamed, typ));
      return withTypeArguments(classType(ConvertPackagePathToJavaPackagePath(named->TypeName())),
                               instance->TypeArguments);
    }
    default:
      return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType, typ));
  }
}

// Expects a TypeReference; the cast is not checked, so the caller tests the kind first. The error
// carries both the reference and the cause of the failed lookup.
base::Result<mast::TypePtr> Generator::referencedType(const mast::TypePtr& reference) {
  auto found = Scope->GetType(std::dynamic_pointer_cast<mast::TypeReference>(reference)->Name);
  if (!found.ok())
    return ErrorPtr(model::errors::NewCompoundError(model::errors::ErrUnresolvedType, reference, found.err));
  return found.value;
}

// Starts the naming over for the next test method. The three containers belong together: clearing
// the counts but not the given names would make numbering depend on earlier tests. Reservations
// are dropped too, so ReserveName has to be called after this.
void Generator::ResetForTestCase() {
  variableNameCount_.clear();
  namesGiven_.clear();
  ParameterVariables.clear();
}

// Gives a, then a2, then a3 for repeated requests of a. The count remembers the last number used
// for a base name, and namesGiven_ covers clashes between different bases.
std::string Generator::UniqueName(const std::string& name) {
  int& count = variableNameCount_[name];
  std::string candidate = name;
  // A name may be taken without having a count: it was reserved, or made from another base. Then
  // count is 0 and the search starts from 1, so the first number tried is 2.
  if (count > 0 || namesGiven_.contains(candidate)) {
    // A taken candidate moves on to the next free number, so a name given
    // from another base (parameters a and a2) is never handed out again.
    int n = std::max(count, 1);
    do {
      ++n;
      candidate = name + std::to_string(n);
    } while (namesGiven_.contains(candidate));
    // Written through the reference into the map, so the next request for this base continues
    // after n and does not try the smaller numbers again.
    count = n;
  } else {
    count = 1;
  }
  namesGiven_.insert(candidate);
  return candidate;
}

// Leaves the count alone. If x is reserved and then asked for through UniqueName, the answer is
// x2.
void Generator::ReserveName(const std::string& name) { namesGiven_.insert(name); }

// Each call uses up a name: outerClass, then outerClass2. Call it once per enclosing object and
// keep the result.
std::string Generator::GetOuterName() { return UniqueName("outerClass"); }

base::Result<std::string> Generator::Format() const { return ast::Format(CompilationUnit); }

void Generator::AddImport(std::string name, bool isStatic, bool isAsterisk) {
  AddImportDeclaration(ImportDeclaration(std::move(name), isStatic, isAsterisk));
}

void Generator::AddThrows(std::string name) { AddThrowsEntry(ClassOrInterface(std::move(name), {})); }

// CurrentFunction must be set before this is called. An exception type that is already listed is
// skipped, so the throws clause names it once however many statements need it.
void Generator::AddThrowsEntry(const std::shared_ptr<ClassOrInterfaceType>& c) {
  auto& thrown = CurrentFunction->ThrownExceptions;
  for (const auto& existing : thrown) {
    if (ReferenceTypesEqual(*existing, *c)) return;
  }
  thrown.push_back(c);
}

void Generator::AddType(const TypeDeclarationPtr& typ) { CompilationUnit->Types.push_back(typ); }

// Splits a model symbol into the Java expression that qualifies it and its last name. With package
// path a/b and the parts Outer and Inner, the scope text is a/b.Outer and the name is Inner.
// Errors come back in the third member.
JavaSymbol Generator::JavaSymbolPackageAndName(const std::string& fqn) {
  auto [packagePath, rest] = mast::SymbolPackageAndName(fqn);
  rest = mast::SymbolName(rest);
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const auto separator = rest.find("//", start);
    // At least one part is pushed even for an empty text, which is what makes the calls to
    // parts.back() below valid.
    parts.push_back(rest.substr(start, separator == std::string::npos ? std::string::npos : separator - start));
    if (separator == std::string::npos) break;
    start = separator + 2;
  }
  std::string running = packagePath.empty() ? std::string() : packagePath + "/";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) running += "//";
    // The running name is built from the parts as the model writes them, before a prefix is cut
    // off, because the scope knows the types by these full names. For the second part the lookup
    // uses the package, the first part and // in front of it.
    running += parts[i];
    if (!parts[i].starts_with("@@")) continue;
    // Only an enum companion is written under a name the model prefixes.
    auto found = Scope->GetType(running);
    if (!found.ok()) return {nullptr, "", found.err};
    auto s = std::dynamic_pointer_cast<mast::TypeStruct>(found.value);
    if (s == nullptr) return {nullptr, "", NewInternalError(model::errors::ErrNotATypeStruct, found.value)};
    if (!isEnumCompanion(*s)) return {nullptr, "", NewInternalError(model::errors::ErrNotAnEnumCompanion, s)};
    // Cuts the two characters of the prefix, so the enum's own name remains for Java. This happens
    // after the lookup has confirmed an enum companion.
    parts[i] = parts[i].substr(2);
  }
  std::string scope = packagePath;
  // The last part is left out, as it is returned separately as the name. The empty test avoids a
  // leading dot when there is no package.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) scope += (scope.empty() ? "" : ".") + parts[i];
  // With neither a package nor an enclosing type there is nothing to qualify the name with, so the
  // scope is null and the caller gets the bare name.
  if (scope.empty()) return {nullptr, parts.back(), nullptr};
  return {Identifier(ConvertPackagePathToJavaPackagePath(scope)), parts.back(), nullptr};
}

// Makes the declarator without an initializer; the callers add one. It goes through
// ConvertTypeToJavaType, so LastConversionErased refers to this type afterwards.
base::Result<std::shared_ptr<VariableDeclarator>> Generator::VariableDeclaration(const mast::TypePtr& typ,
                                                                                 const std::string& name) {
  // Checked before the type work, because the name is written into the source as it is.
  if (invalidIdentifier(name)) return ErrorPtr(NewInternalError(model::errors::ErrMalformedData, base::MakeData(name)));
  auto resolved = mast::ResolveReferencesAndAliases(*Scope, typ);
  if (!resolved.ok()) return resolved.err;
  auto javaType = ConvertTypeToJavaType(resolved.value);
  if (!javaType.ok()) return javaType.err;
  if (auto c = std::dynamic_pointer_cast<ClassOrInterfaceType>(javaType.value)) {
    // No Java identifier can contain @, so a type still carrying it has a model-only name that
    // javac would reject.
    if (c->Name->Identifier.find('@') != std::string::npos) {
      return ErrorPtr(NewInternalError(model::errors::ErrMalformedData, resolved.value));
    }
    // Class objects are declared raw.
    if (c->Name->Identifier == "java.lang.Class") javaType.value = ClassOrInterface("java.lang.Class", {});
  }
  auto declarator = std::make_shared<VariableDeclarator>();
  declarator->Type = javaType.value;
  declarator->Name = SimpleName(name);
  return declarator;
}

// Declares a variable holding a model value. The value may be null, in which case Literal decides
// by type what to write or whether to fail.
StatementsResult Generator::VariableDeclarationWithAssignment(const mast::TypePtr& typ, const std::string& name,
                                                              const mast::ExpressionPtr& value) {
  auto resolved = mast::ResolveReferencesAndAliases(*Scope, typ);
  if (!resolved.ok()) return {{}, resolved.err};
  auto declarator = VariableDeclaration(resolved.value, name);
  if (!declarator.ok()) return {{}, declarator.err};
  // The variable's own name is passed as the element, so statements that finish the value can
  // refer to it, as in bits.set(3).
  auto literal = Literal(Identifier(name), resolved.value, value);
  if (literal.err != nullptr) return {{}, literal.err};
  declarator.value->Initializer = literal.Expression;
  StatementsResult result;
  // The order matters: the setup declares what the initializer uses, and the follow-up works on
  // the variable and so needs it declared. A bit set with bit 3 gives its creation in the
  // declaration and then the set call.
  result.Statements = std::move(literal.Setup);
  result.Statements.push_back(declarationStatement(declarator.value));
  append(result.Statements, literal.FollowUp);
  return result;
}

// For an initializer that is already a Java expression. The node may be changed: a creation of a
// non-static inner class gets its scope and type name rewritten, and other holders of the same
// node see that.
StatementsResult Generator::VariableDeclarationWithInitializer(const mast::TypePtr& typ, const std::string& name,
                                                               const ExpressionPtr& initializer) {
  auto resolved = mast::ResolveWithPointers(*Scope, typ);
  if (!resolved.ok()) return {{}, resolved.err};
  auto declarator = VariableDeclaration(resolved.value, name);
  if (!declarator.ok()) return {{}, declarator.err};
  declarator.value->Initializer = initializer;
  StatementsResult result;
  auto creation = std::dynamic_pointer_cast<ObjectCreationExpr>(initializer);
  auto s = std::dynamic_pointer_cast<mast::TypeStruct>(resolved.value);
  // A creation already on an enclosing instance keeps it.
  if (creation != nullptr && creation->Scope == nullptr && s != nullptr && !s->IsInterface()) {
    for (const auto& d : s->Declarations) {
      auto field = std::dynamic_pointer_cast<mast::Variable>(d);
      // The field named OuterIdentifier is how the model marks an inner class that needs an
      // enclosing object; a struct without it is declared with the initializer as given.
      if (field == nullptr || field->Name != OuterIdentifier) continue;
      // A non-static inner class is created on an outer object.
      const std::string outer = GetOuterName();
      // The enclosing object is declared with no model value. Its statements go first in the
      // result, as the creation below refers to the variable.
      auto outerStatements = VariableDeclarationWithAssignment(field->Type, outer, nullptr);
      if (outerStatements.err != nullptr) return {{}, outerStatements.err};
      result.Statements = std::move(outerStatements.Statements);
      creation->Scope = Identifier(outer);
      // Java accepts just the simple class name after outer.new, so the qualified name is
      // replaced. The declarator already holds this same node and so picks up both changes.
      creation->Type->Name = SimpleName(mast::FunctionName(s->Name));
      break;
    }
  }
  result.Statements.push_back(declarationStatement(declarator.value));
  return result;
}

// Returns the assignment in Expression, to be placed between Setup and FollowUp. Expression is
// null on success when the field was set by reflection, so callers must test it before wrapping it
// in a statement.
LiteralResult Generator::VariableAssignment(const ExpressionPtr& scope,
                                            const std::shared_ptr<mast::TypeStruct>& scopeType,
                                            const std::shared_ptr<mast::Variable>& variable,
                                            const mast::ExpressionPtr& value) {
  auto fail = [](ErrorPtr err) { return LiteralResult{{}, nullptr, {}, std::move(err)}; };
  if (variable->IsFinal()) return fail(NewInternalError(model::errors::ErrCannotAssignToFinalField, variable));
  auto resolved = mast::ResolveReferencesAndAliases(*Scope, variable->Type);
  if (!resolved.ok()) return fail(resolved.err);
  // Without a scope the variable is addressed by its bare name. Visibility is not asked about and
  // scopeType is not used, so it may be null in this case.
  if (scope == nullptr) {
    auto target = Identifier(variable->Name);
    auto literal = Literal(target, resolved.value, value);
    if (literal.err != nullptr) return literal;
    literal.Expression = assign(target, literal.Expression);
    return literal;
  }
  auto target = std::make_shared<FieldAccessExpr>();
  target->Scope = scope;
  target->Name = SimpleName(mast::FunctionName(variable->Name));
  // The literal is built before the visibility is known, since both a direct assignment and the
  // reflection statements need it. Passing a field access as element also makes Literal create
  // arrays whole.
  auto literal = Literal(target, resolved.value, value);
  if (literal.err != nullptr) return literal;
  auto visible = variable->IsVisible(*Scope, *scopeType);
  if (!visible.ok()) return fail(visible.err);
  if (visible.value) {
    literal.Expression = assign(target, literal.Expression);
    return literal;
  }
  // A hidden field with reflection turned off is an error and not a silent skip, because the test
  // would otherwise run with another state than the model describes.
  if (!ProjectConfiguration->AllowReflectionForFields) {
    return fail(NewInternalError(model::errors::ErrTestGenerationNoSetterAndReflectionDisabled, variable));
  }
  // A field the test cannot reach is set by reflection, on null for a
  // static field.
  auto camel = FieldAccessAsCamelCaseName(*target);
  if (!camel.ok()) return fail(camel.err);
  // A non-static field is set on the object in scope. The value expression goes into the
  // reflection call, so the variables it uses must be declared earlier.
  auto statements = reflectionField(scopeType, variable->IsStatic() ? Null() : scope, *variable,
                                    reflectionFieldName(camel.value), literal.Expression);
  if (statements.err != nullptr) return fail(statements.err);
  // The reflection statements follow the literal's own setup. With them in place there is no
  // assignment left to write, which the null Expression tells the caller.
  append(literal.Setup, statements.Statements);
  literal.Expression = nullptr;
  return literal;
}

// Writes the static variables of a test in the sorted order of the map, so the output does not
// change between runs. An unknown name, or one that is no static variable, fails the whole call.
StatementsResult Generator::GlobalAssignments(const std::map<std::string, mast::ExpressionPtr>& values,
                                              bool allowZeroValues) {
  StatementsResult result;
  for (const auto& [name, value] : values) {
    auto node = Scope->Get(name);
    if (node == nullptr) return {{}, NewInternalError(model::errors::ErrUnknownNode, base::MakeData(name))};
    auto variable = std::dynamic_pointer_cast<mast::Variable>(node);
    if (variable == nullptr || !variable->IsStatic()) {
      return {{}, NewInternalError(model::errors::ErrNotAStaticVariable, base::MakeData(name))};
    }
    // Final fields are passed over here, since VariableAssignment would turn them into an error.
    if (variable->IsFinal()) continue;
    auto needed = assignmentValue(*variable, value, allowZeroValues);
    if (!needed.ok()) return {{}, needed.err};
    // Just the null test counts; the expression itself is dropped. VariableAssignment builds the
    // literal again, this time with the field as its element.
    if (needed.value == nullptr) continue;
    // The class is what stands before the last //, so p/C//count belongs to p/C. A name without
    // the separator is looked up whole, and since that is a variable the struct check below
    // rejects it.
    const auto separator = name.rfind("//");
    const std::string className = separator == std::string::npos ? name : name.substr(0, separator);
    auto classNode = Scope->Get(className);
    auto s = std::dynamic_pointer_cast<mast::TypeStruct>(classNode);
    if (s == nullptr) return {{}, NewInternalError(model::errors::ErrNotATypeStruct, classNode)};
    auto assignment = VariableAssignment(Identifier(ConvertPackagePathToJavaPackagePath(className)), s, variable,
                                         value);
    if (assignment.err != nullptr) return {{}, assignment.err};
    append(result.Statements, assignment.Setup);
    if (assignment.Expression != nullptr) result.Statements.push_back(WrapExpressionToStatement(assignment.Expression));
    // Kept even when Expression is null, as a value stored by reflection can still have statements
    // that complete it.
    append(result.Statements, assignment.FollowUp);
  }
  return result;
}

// Decides whether a static variable needs an assignment. A null expression without an error means
// it already holds the value, so a value equal to the default or to Java's zero is left out unless
// allowZeroValues is set.
base::Result<ExpressionPtr> Generator::assignmentValue(const mast::Variable& variable, const mast::ExpressionPtr& value,
                                                       bool allowZeroValues) {
  if (value == nullptr) return ExpressionPtr();
  auto defaultEquals = [&](const ExpressionPtr& javaValue) {
    return defaultValueEquals(variable.DefaultValue, javaValue);
  };
  if (variable.Type != nullptr && variable.Type->KindId() == mast::NodeKind::TypePointer &&
      std::dynamic_pointer_cast<mast::Nil>(value) != nullptr) {
    // A nil is compared as a null Java expression, before a literal is built. If the default is
    // something else, the code continues, as null must then be written explicitly.
    auto equal = defaultEquals(nullptr);
    if (!equal.ok()) return equal.err;
    if (equal.value && !allowZeroValues) return ExpressionPtr();
  }
  auto resolved = mast::ResolveReferencesAndPointers(*Scope, variable.Type);
  if (!resolved.ok()) return resolved.err;
  auto java = Literal(nullptr, variable.Type, value);
  if (java.err != nullptr) return java.err;
  // From here on the checks look for reasons to leave the assignment out, so they are skipped when
  // zero values are wanted.
  if (allowZeroValues) return java.Expression;
  if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(resolved.value);
      s != nullptr && JavaBoxedTypeToPrimitiveType().contains(s->Name)) {
    if (variable.DefaultValue != nullptr) {
      auto equal = defaultEquals(java.Expression);
      if (!equal.ok()) return equal.err;
      if (equal.value) return ExpressionPtr();
    } else if (std::dynamic_pointer_cast<mast::Nil>(value) != nullptr) {
      // A boxed field without a default starts as null in Java, so assigning null would change
      // nothing.
      return ExpressionPtr();
    }
  }
  if (auto p = std::dynamic_pointer_cast<mast::TypePrimitive>(resolved.value)) {
    // A declared default takes the place of the zero value: a field starting at 5 needs an
    // assignment for 0 but none for 5. The table of zero texts applies just to variables without a
    // default.
    if (variable.DefaultValue != nullptr) {
      auto equal = defaultEquals(java.Expression);
      if (!equal.ok()) return equal.err;
      if (equal.value) return ExpressionPtr();
    } else if (auto literal = std::dynamic_pointer_cast<mast::Literal>(value)) {
      // The comparison is textual: an int given as 0 is left out, while 5 is written. The
      // character entry has an explicit length because it contains a NUL byte, at which a plain C
      // string would end.
      static const std::map<mast::TypePrimitiveKind, std::string> zeroTexts = {
          {mast::TypePrimitiveKind::Int, "0"},     {mast::TypePrimitiveKind::Bool, "false"},
          {mast::TypePrimitiveKind::Float, "0.0"}, {mast::TypePrimitiveKind::Char, std::string("'\0'", 3)},
          {mast::TypePrimitiveKind::String, ""},  // the model holds strings unquoted
      };
      // A kind that is not in the table has no known zero text, so its value is written.
      auto zero = zeroTexts.find(p->Kind);
      if (zero != zeroTexts.end() && literal->Value == zero->second) return ExpressionPtr();
    }
  }
  return java.Expression;
}

namespace {

std::string hex4(uint32_t code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
  return buffer;
}

// The char literal text of a quoted source form ('a', '\n', '\x41', 'é').
std::string quotedCharacter(const std::string& text) {
  // Drops the quotes at both ends. A text too short to have both yields an empty string, and the
  // test below protects the access to the first character.
  const std::string inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
  if (inner.empty()) return inner;
  const auto c = static_cast<unsigned char>(inner[0]);
  // A printable first character covers plain letters and, through the backslash, the escapes.
  // Escapes that Java shares, such as the one for a tab, fall through to the end of this block and
  // are returned unchanged.
  if (c >= 0x20 && c <= 0x7e) {
    // Escapes Java lacks become \u escapes of the character they stand for.
    if (inner == "\\a") return hex4(7);
    if (inner == "\\v") return hex4(11);
    if (inner.size() == 4 && inner[1] == 'x') {
      auto code = base::ParseInt(inner.substr(2), 16, 32);
      if (code.ok()) {
        // javac reads \u escapes before anything else: a line end, a quote
        // or a backslash written so would break the literal.
        switch (code.value) {
          case '\n':
            return "\\n";
          case '\r':
            return "\\r";
          case '\'':
            return "\\'";
          case '\\':
            return "\\\\";
          default:
            return hex4(static_cast<uint32_t>(code.value));
        }
      }
    }
    return inner;
  }
  const auto decoded = base::DecodeRuneInString(inner);
  return hex4(static_cast<uint32_t>(decoded.rune));
}

// (byte) 5: bytes, shorts and numeric chars keep their type where Java would
// otherwise read an int (generic calls, reflection, array setters).
ExpressionPtr castTo(PrimitiveTypePrimitive p, ExpressionPtr e) {
  auto cast = std::make_shared<CastExpr>();
  cast->Type = primitiveOf(p);
  cast->Expression = std::move(e);
  return cast;
}

}  // namespace

// Turns UTF-8 text into the inside of a Java string literal, without the quotes around it. The
// result is pure ASCII.
std::string StringLiteralEscape(std::string_view s) {
  std::string out;
  while (!s.empty()) {
    const auto decoded = base::DecodeRuneInString(s);
    // Moves on by at least one byte, so a decoded size of zero cannot keep the loop running
    // forever.
    s.remove_prefix(std::max<std::size_t>(1, static_cast<std::size_t>(decoded.size)));
    const auto r = static_cast<uint32_t>(decoded.rune);
    switch (r) {
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (r >= 0x20 && r <= 0x7e) {
          out += static_cast<char>(r);
        } else if (r <= 0xFFFF) {
          // Covers control characters without a short escape as well as non-ASCII ones that fit in
          // one UTF-16 unit.
          out += hex4(r);
        } else {
          // Java strings are UTF-16, so larger code points take two units. For U+1F600, v is
          // 0xF600; its upper bits 0x3D give d83d and its lower ten bits 0x200 give de00.
          const uint32_t v = r - 0x10000;
          out += hex4(0xD800 + (v >> 10));
          out += hex4(0xDC00 + (v & 0x3FF));
        }
    }
  }
  return out;
}

// A bit set is made empty and given its set bits one by one: the JDK keeps
// them in private words that the test cannot reach. The model holds the
// first 256 bits in four words and the bits above in a boolean array.
LiteralResult Generator::bitSetCreation(const ExpressionPtr& element,
                                        const std::shared_ptr<mast::LiteralComposite>& value) {
  LiteralResult result;
  result.Expression = ObjectCreation(nullptr, {}, ClassOrInterface("java.util.BitSet", {}), {});
  // Without a value the result is an empty bit set, not an error.
  if (value == nullptr) return result;
  auto malformed = [&] {
    return LiteralResult{{}, nullptr, {}, NewInternalError(model::errors::ErrMalformedData, value)};
  };
  // The set calls go into the follow-up, because they need the object to exist under the name
  // given by element.
  auto set = [&](std::uint64_t index) {
    result.FollowUp.push_back(
        WrapExpressionToStatement(callOn(element, "set", {IntegerLiteral(std::to_string(index))})));
  };
  for (const auto& entry : value->Values) {
    const auto* field = fieldValue(entry);
    if (field == nullptr) continue;
    const std::string name = mast::FunctionName(field->Field);
    if (name.size() == 5 && name.starts_with("word") && name[4] >= '0' && name[4] <= '3') {
      auto literal = std::dynamic_pointer_cast<mast::Literal>(field->Value);
      if (literal == nullptr) return malformed();
      auto word = base::ParseInt(literal->Value, 10, 64);
      if (!word.ok()) return malformed();
      // The model writes a word as a signed number. Going through unsigned keeps the bit pattern
      // and makes the shift well defined: -1 sets all 64 bits of its word.
      const auto bits = static_cast<std::uint64_t>(word.value);
      // The digit in the field name selects the word's range. word2 starts at bit 128, so a value
      // of 5, with bits 0 and 2 set, gives calls for 128 and 130.
      const std::uint64_t first = 64 * static_cast<std::uint64_t>(name[4] - '0');
      for (std::uint64_t bit = 0; bit < 64; ++bit) {
        if ((bits >> bit) & 1U) set(first + bit);
      }
    } else if (name == "more") {
      mast::ExpressionPtr held = field->Value;
      // The array may be held through a reference, which is unwrapped first. A nil means there are
      // no bits above 255.
      if (auto unary = std::dynamic_pointer_cast<mast::ExpressionUnary>(held)) held = unary->X;
      if (std::dynamic_pointer_cast<mast::Nil>(held) != nullptr) continue;
      auto more = std::dynamic_pointer_cast<mast::LiteralComposite>(held);
      if (more == nullptr) return malformed();
      for (std::size_t i = 0; i < more->Values.size(); ++i) {
        auto literal = std::dynamic_pointer_cast<mast::Literal>(more->Values[i]);
        if (literal == nullptr) return malformed();
        // Entry 0 of the array is bit 256. Entries that are not true need no call, as the new set
        // starts out empty.
        if (literal->Value == "true") set(256 + i);
      }
    }
  }
  return result;
}

// The model's text goes straight into the constructor, so no follow-up is needed. Fields other
// than value are ignored, and without a value the builder is created empty.
LiteralResult Generator::stringBuilderCreation(const std::shared_ptr<mast::LiteralComposite>& value) {
  std::vector<ExpressionPtr> arguments;
  if (value != nullptr) {
    for (const auto& entry : value->Values) {
      const auto* field = fieldValue(entry);
      if (field == nullptr || mast::FunctionName(field->Field) != "value") continue;
      auto literal = std::dynamic_pointer_cast<mast::Literal>(field->Value);
      if (literal == nullptr || literal->Type == nullptr || literal->Type->Kind != mast::TypePrimitiveKind::String) {
        return {{}, nullptr, {}, NewInternalError(model::errors::ErrMalformedData, value)};
      }
      // An empty text uses the constructor without arguments, which gives the same empty builder.
      if (!literal->Value.empty()) arguments.push_back(StringLiteral(StringLiteralEscape(literal->Value)));
    }
  }
  return {{}, ObjectCreation(nullptr, {}, ClassOrInterface("java.lang.StringBuilder", {}), arguments), {}, nullptr};
}

// Creates the buffer by wrapping its array and then sets the limit and position where they differ
// from what wrap gives. The numbers are checked here, since Java would otherwise throw while the
// test sets up.
LiteralResult Generator::byteBufferCreation(const ExpressionPtr& element,
                                            const std::shared_ptr<mast::TypeStruct>& buffer,
                                            const std::shared_ptr<mast::LiteralComposite>& value) {
  auto malformed = [&] {
    return LiteralResult{{}, nullptr, {}, NewInternalError(model::errors::ErrMalformedData, value)};
  };
  // An element is required because the limit and position calls need something to be called on.
  if (value == nullptr || element == nullptr) return malformed();
  // The buffer's fields by name, those of a part it inherits included.
  std::map<std::string, mast::ExpressionPtr> fields;
  // Held in a std::function so that it can call itself for inherited parts. When a name occurs
  // twice, the entry met later replaces the earlier one.
  std::function<void(const mast::LiteralComposite&)> collect = [&](const mast::LiteralComposite& c) {
    for (const auto& entry : c.Values) {
      const auto* field = fieldValue(entry);
      if (field == nullptr) continue;
      if (mast::IsInheritedFieldName(field->Field)) {
        mast::ExpressionPtr part = field->Value;
        if (auto unary = std::dynamic_pointer_cast<mast::ExpressionUnary>(part)) part = unary->X;
        if (auto inner = std::dynamic_pointer_cast<mast::LiteralComposite>(part)) collect(*inner);
        continue;
      }
      fields[mast::FunctionName(field->Field)] = field->Value;
    }
  };
  collect(*value);
  // A field that is not listed counts as 0, while one whose value is no 32-bit number gives
  // nullopt and makes the buffer malformed. The two cases must stay distinct.
  auto number = [&](const std::string& name) -> std::optional<std::int64_t> {
    auto found = fields.find(name);
    if (found == fields.end()) return 0;
    auto literal = std::dynamic_pointer_cast<mast::Literal>(found->second);
    if (literal == nullptr) return std::nullopt;
    auto parsed = base::ParseInt(literal->Value, 10, 32);
    if (!parsed.ok()) return std::nullopt;
    return parsed.value;
  };
  auto array = fields.find("hb");
  auto declared = buffer->Field(*Scope, "hb");
  if (array == fields.end() || declared == nullptr || isNil(array->second)) return malformed();
  auto held = std::dynamic_pointer_cast<mast::LiteralComposite>(array->second);
  const auto position = number("position"), limit = number("limit"), capacity = number("capacity");
  // The null and nullopt tests come first, as the later ones dereference these values. What
  // remains enforces 0 <= position <= limit <= capacity, with the capacity equal to the number of
  // array items.
  if (held == nullptr || !position || !limit || !capacity ||
      *capacity != static_cast<std::int64_t>(held->Values.size()) || *position < 0 || *position > *limit ||
      *limit > *capacity) {
    return malformed();
  }
  LiteralResult result = ArrayCreation(declared->Type, held, "bufferItem");
  if (result.err != nullptr) return result;
  result.Expression = MethodCall(Identifier("java.nio.ByteBuffer"), SimpleName("wrap"), {}, {result.Expression});
  // ByteBuffer.wrap starts with position 0 and the limit at the array length, so matching values
  // need no call. Eight bytes with limit 6 and position 2 give limit(6) and then position(2).
  if (*limit != *capacity) {
    result.FollowUp.push_back(
        WrapExpressionToStatement(callOn(element, "limit", {IntegerLiteral(std::to_string(*limit))})));
  }
  if (*position != 0) {
    result.FollowUp.push_back(
        WrapExpressionToStatement(callOn(element, "position", {IntegerLiteral(std::to_string(*position))})));
  }
  return result;
}

// Returns the object literal behind a reference if its type resolves to a concrete class,
// otherwise null. Null is no error: Literal then leaves the value to the mock generator.
std::shared_ptr<mast::LiteralComposite> HeldObject(mast::Scope& scope, const mast::ExpressionPtr& value) {
  auto reference = std::dynamic_pointer_cast<mast::ExpressionUnary>(value);
  if (reference == nullptr || reference->Operator != mast::ExpressionUnaryOperatorKind::Reference) return nullptr;
  auto object = std::dynamic_pointer_cast<mast::LiteralComposite>(reference->X);
  if (object == nullptr || object->Type == nullptr) return nullptr;
  auto class_ = mast::ResolveStruct(scope, object->Type);
  if (!class_.ok() || class_.value == nullptr || class_.value->IsInterface()) return nullptr;
  return object;
}

// Turns a model value into Java by the kind of its declared type, recursing until an expression is
// reached. Setup must run before the expression is used and FollowUp after element holds it.
// element is the expression through which the value can be reached later, and may be null.
LiteralResult Generator::Literal(const ExpressionPtr& element, const mast::TypePtr& typ,
                                 const mast::ExpressionPtr& value) {
  using model::errors::ErrMalformedData;
  auto fail = [](ErrorPtr err) { return LiteralResult{{}, nullptr, {}, std::move(err)}; };
  auto single = [](ExpressionPtr e) { return LiteralResult{{}, std::move(e), {}, nullptr}; };
  auto malformed = [&](const mast::ExpressionPtr& v) { return fail(NewInternalError(ErrMalformedData, v)); };
  if (typ == nullptr) return fail(NewInternalError(model::errors::ErrUnsupportedTypeKind));
  // A variadic parameter is written as the type it wraps, before the switch, which has no case for
  // it.
  if (auto variadic = std::dynamic_pointer_cast<mast::TypeVariadicParameter>(typ)) {
    return Literal(element, variadic->Type, value);
  }
  switch (typ->KindId()) {
    case mast::NodeKind::TypeReference: {
      auto found = Scope->GetType(std::dynamic_pointer_cast<mast::TypeReference>(typ)->Name);
      if (!found.ok()) return fail(NewInternalError(model::errors::ErrUnresolvedType, typ));
      return Literal(element, found.value, value);
    }
    case mast::NodeKind::TypeEnum: {
      const auto* constant = enumConstant(value);
      if (constant == nullptr) return malformed(value);
      auto name = ConvertPackagePathToJavaPackagePath(std::dynamic_pointer_cast<mast::TypeEnum>(typ)->Name);
      return single(fieldAccess(Identifier(name), constant->Value));
    }
    case mast::NodeKind::TypeArray: {
      auto array = std::dynamic_pointer_cast<mast::TypeArray>(typ);
      if (auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value)) {
        // Java allows a bare {1, 2} in a declaration but not in an assignment, so an array meant
        // for a field needs a full creation expression.
        if (auto access = std::dynamic_pointer_cast<FieldAccessExpr>(element)) {
          // An array held by a field is created whole; its items that need
          // variables are named after the field.
          auto camel = FieldAccessAsCamelCaseName(*access);
          if (!camel.ok()) return fail(camel.err);
          auto created = ArrayCreation(array, composite, camel.value + "Item");
          created.FollowUp.clear();
          return created;
        }
        auto own = mast::ResolveReferences(*Scope, composite->Type);
        if (!own.ok()) return fail(own.err);
        // The literal's own type must equal the declared array type, otherwise the initializer
        // would be written for items of another type.
        if (own.value == nullptr || own.value->Compare(array.get()) != 0) return malformed(composite);
        if (auto made = madeArrayCreation(array, *composite, "made")) return *made;
        LiteralResult result;
        auto initializer = std::make_shared<ArrayInitializerExpr>();
        for (std::size_t i = 0; i < composite->Values.size(); ++i) {
          // Each item gets element[i] as its own element, so its follow-up statements can address
          // it. This is an array access and no field access, so nested arrays stay plain
          // initializers: {{1, 2}, {3}}.
          auto access = std::make_shared<ArrayAccessExpr>();
          access->Name = element;
          access->Index = IntegerLiteral(std::to_string(i));
          auto item = Literal(access, array->Type, composite->Values[i]);
          if (item.err != nullptr) return item;
          // Setup and follow-up of the items are gathered in index order, and the initializer
          // holds just their expressions. The first item that fails ends the whole array.
          append(result.Setup, item.Setup);
          append(result.FollowUp, item.FollowUp);
          initializer->Values.push_back(item.Expression);
        }
        result.Expression = initializer;
        return result;
      }
      if (std::dynamic_pointer_cast<mast::Nil>(value) != nullptr) {
        // A model array of fixed length has no nil value, so null is accepted just for the others.
        if (array->IsStatic()) return fail(NewInternalError(model::errors::ErrTypeDoesNotSupportNilValues, typ));
        return single(Null());
      }
      return malformed(value);
    }
    case mast::NodeKind::TypeGenericParameter: {
      // A parameter bound to a type argument (a field of a generic object)
      // is written as that type; an unbound one as its bound.
      auto parameter = std::dynamic_pointer_cast<mast::TypeGenericParameter>(typ);
      auto bound = Scope->GetType(parameter->Name);
      // A parameter bound to a parameter counts as unbound. Following it could lead back to the
      // same parameter and recurse without end.
      if (bound.ok() && bound.value != nullptr && bound.value->KindId() != mast::NodeKind::TypeGenericParameter) {
        return Literal(element, bound.value, value);
      }
      return Literal(element, parameter->Extends, value);
    }
    case mast::NodeKind::TypePointer: {
      const auto& pointee = std::dynamic_pointer_cast<mast::TypePointer>(typ)->Type;
      // A C++ null means that no value was given and is handed on for the pointee's type to
      // interpret: a bit set becomes an empty one, an interface becomes null. A model Nil, handled
      // below, is written as Java's null.
      if (value == nullptr) return Literal(element, pointee, nullptr);
      if (auto unary = std::dynamic_pointer_cast<mast::ExpressionUnary>(value)) {
        // Taking a reference is the one operator that describes a held object; the pointer level
        // is then dropped, as Java has none.
        if (unary->Operator != mast::ExpressionUnaryOperatorKind::Reference) return malformed(value);
        return Literal(element, pointee, unary->X);
      }
      if (std::dynamic_pointer_cast<mast::Nil>(value) != nullptr) return single(Null());
      // An array held where Object is declared is created whole.
      if (auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value); composite != nullptr) {
        auto own = mast::ResolveReferences(*Scope, composite->Type);
        if (!own.ok()) return fail(own.err);
        // An array of fixed length is not accepted here and falls through to the malformed error.
        if (auto array = std::dynamic_pointer_cast<mast::TypeArray>(own.value);
            array != nullptr && !array->IsStatic()) {
          return ArrayCreation(array, composite, "item");
        }
      }
      return malformed(value);
    }
    case mast::NodeKind::TypeStruct: {
      auto s = std::dynamic_pointer_cast<mast::TypeStruct>(typ);
      auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value);
      if (s->Name == "java/lang/Class") {
        // The class model's fields: the object part, internalTypeName, name
        // and simpleName; the dotted name is the third.
        if (composite == nullptr || composite->Values.size() != 4) return malformed(value);
        const auto* name = fieldValue(composite->Values[2]);
        auto literal = name != nullptr ? std::dynamic_pointer_cast<mast::Literal>(name->Value) : nullptr;
        if (literal == nullptr || literal->Type == nullptr || literal->Type->Kind != mast::TypePrimitiveKind::String) {
          return malformed(value);
        }
        return single(ClassExpr(ClassOrInterface(literal->Value, {})));
      }
      if (s->IsInterface()) {
        // Tested ahead of the null check, so an interface type needs a mock generator even when
        // its value is null.
        if (MockGenerator == nullptr) {
          return fail(NewInternalError(model::errors::ErrTestGenerationWithoutMockGenerator, value));
        }
        if (value == nullptr || std::dynamic_pointer_cast<mast::Nil>(value) != nullptr) return single(Null());
        // An object of a class the interface's value holds (a StringBuilder
        // returned as a CharSequence) is written as that class.
        if (auto held = HeldObject(*Scope, value); held != nullptr) return Literal(element, held->Type, held);
        return MockGenerator->Mock(element, s, value);
      }
      if (isEnumCompanion(*s)) {
        if (composite == nullptr) return malformed(value);
        for (const auto& entry : composite->Values) {
          const auto* field = fieldValue(entry);
          // The companion's @@value field refers to the actual enum constant. The other fields
          // have no counterpart in the Java expression, which names the constant of the enum
          // itself.
          if (field == nullptr || field->Field != "@@value") continue;
          auto reference = std::dynamic_pointer_cast<mast::ExpressionUnary>(field->Value);
          const auto* constant = reference != nullptr &&
                                         reference->Operator == mast::ExpressionUnaryOperatorKind::Reference
                                     ? enumConstant(reference->X)
                                     : nullptr;
          if (constant == nullptr) return malformed(value);
          auto name = ConvertPackagePathToJavaPackagePath(EnumName(s->Name));
          return single(fieldAccess(Identifier(name), constant->Value));
        }
        return malformed(value);
      }
      // An object of another class held where Object is declared (a text
      // given as an Object) is written as that class.
      if (s->Name == "java/lang/Object") {
        if (composite != nullptr && composite->Type != nullptr) {
          auto own = mast::ResolveStruct(*Scope, composite->Type);
          // The name must differ from Object, because handing an Object literal back under its own
          // type would recurse forever.
          if (own.ok() && own.value != nullptr && !own.value->IsInterface() && own.value->Name != s->Name) {
            return Literal(element, composite->Type, composite);
          }
        }
      }
      // These JDK classes are built through their public constructors and methods, so they have to
      // be picked out before the general objectCreation.
      if (s->Name == "java/util/BitSet") return bitSetCreation(element, composite);
      if (s->Name == "java/lang/StringBuilder") return stringBuilderCreation(composite);
      if (s->Name == "java/nio/ByteBuffer") {
        // Tested here because byteBufferCreation treats a value without fields as malformed. A
        // missing value still goes there and fails.
        if (value != nullptr && isNil(value)) return single(Null());
        return byteBufferCreation(element, s, composite);
      }
      const auto& boxed = JavaBoxedTypeToPrimitiveType();
      if (auto primitive = boxed.find(s->Name); primitive != boxed.end()) {
        // The wrapped number is expected as the second entry, under the field name value, and both
        // are checked. An Integer holding 5 is written as 5 and boxed by Java.
        if (composite == nullptr || composite->Values.size() < 2) return malformed(value);
        const auto* field = fieldValue(composite->Values[1]);
        if (field == nullptr || field->Field != "value") return malformed(value);
        return Literal(nullptr, primitive->second, field->Value);
      }
      return objectCreation(s, element, value);
    }
    case mast::NodeKind::TypePrimitive: {
      const auto& p = dynamic_cast<const mast::TypePrimitive&>(*typ);
      auto literal = std::dynamic_pointer_cast<mast::Literal>(value);
      // The kind of the literal must match the declared one, so a string never ends up in an int.
      // The sizes are not compared; the declared size decides the notation below.
      if (literal == nullptr || literal->Type == nullptr || literal->Type->Kind != p.Kind) return malformed(value);
      const std::string& text = literal->Value;
      switch (p.Kind) {
        case mast::TypePrimitiveKind::Int: {
          // Without the L, Java reads the number as an int and rejects one such as 3000000000.
          if (p.Size == 64) {
            auto e = std::make_shared<LongLiteralExpr>();
            e->Value = text + "L";
            return single(e);
          }
          if (p.Size == 8) return single(castTo(PrimitiveTypePrimitive::Byte, IntegerLiteral(text)));
          if (p.Size == 16) return single(castTo(PrimitiveTypePrimitive::Short, IntegerLiteral(text)));
          return single(IntegerLiteral(text));
        }
        case mast::TypePrimitiveKind::Bool: {
          auto parsed = base::ParseBool(text);
          if (!parsed.ok()) return fail(parsed.err);
          return single(parsed.value ? True() : False());
        }
        case mast::TypePrimitiveKind::Char: {
          // Characters come in two forms: quoted ones become char literals, plain numbers are cast
          // below.
          if (!text.empty() && text[0] == '\'') {
            auto e = std::make_shared<CharLiteralExpr>();
            e->Value = quotedCharacter(text);
            return single(e);
          }
          auto code = base::ParseInt(text, 10, 32);
          if (!code.ok()) return fail(NewInternalError(code.err, value));
          char buffer[16];
          // Keeps the low 16 bits, the range of a Java char: 65 is written as (char) 0x41 and -1
          // as (char) 0xFFFF.
          std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(code.value & 0xFFFF));
          return single(castTo(PrimitiveTypePrimitive::Character, IntegerLiteral(buffer)));
        }
        case mast::TypePrimitiveKind::Float: {
          // Java has no literals for NaN and the infinities, so they are written as constants of
          // the boxed class that matches the size.
          const std::string boxedClass = p.Size == 64 ? "Double" : "Float";
          if (text == "NaN") return single(fieldAccess(Identifier(boxedClass), "NaN"));
          if (text == "+Inf") return single(fieldAccess(Identifier(boxedClass), "POSITIVE_INFINITY"));
          if (text == "-Inf") return single(fieldAccess(Identifier(boxedClass), "NEGATIVE_INFINITY"));
          auto e = std::make_shared<DoubleLiteralExpr>();
          // The suffix fixes the type: 1.5 becomes 1.5D or 1.5F. Without the F, Java would take
          // the number for a double and refuse it for a float.
          e->Value = text + (p.Size == 64 ? "D" : "F");
          return single(e);
        }
        case mast::TypePrimitiveKind::String:
          return single(StringLiteral(StringLiteralEscape(text)));
        default:
          return fail(NewInternalError(model::errors::ErrUnsupportedType, typ));
      }
    }
    case mast::NodeKind::TypeGenericInstance: {
      auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(typ);
      // Enters the instance's type arguments into the shared Scope, so that parameters met in the
      // object's fields resolve to them. This has to happen before any part of the value is
      // converted.
      if (auto err = instance->ScopeVisit(*Scope)) return fail(err);
      // Leaves the scope again on whichever return is taken, including the recursive ones. It is
      // created after the visit succeeded, so a failed visit is not followed by an exit.
      struct Exit {
        mast::TypeGenericInstance& instance;
        mast::Scope& scope;
        ~Exit() { instance.ScopeExit(scope); }
      } exit{*instance, *Scope};
      auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value);
      if (composite == nullptr) return fail(NewInternalError(model::errors::ErrNotALiteralComposite, value));
      // An object of a non-generic subclass (Hex.Builder where
      // AbstractBuilder<Hex, Builder> is declared) is made as its own class.
      if (composite->Type != nullptr) {
        auto own = mast::ResolveGenericInstanceAndStruct(*Scope, composite->Type);
        auto declared = mast::ResolveStruct(*Scope, instance->Type);
        // Applies when the value's own class is not generic and has another name than the declared
        // one. Otherwise the value is written as the declared generic type below.
        if (own.err == nullptr && own.instance == nullptr && own.structure != nullptr && declared.ok() &&
            declared.value != nullptr && own.structure->Name != declared.value->Name) {
          return Literal(element, composite->Type, composite);
        }
      }
      // A new composite is made with the type set to the generic type itself, so the caller's
      // value keeps its instance type. The recursion then reaches the case of the underlying type
      // while the arguments are still in scope.
      auto retyped = std::make_shared<mast::LiteralComposite>();
      retyped->Values = composite->Values;
      retyped->Type = instance->Type;
      return Literal(element, instance->Type, retyped);
    }
    default:
      return fail(NewInternalError(model::errors::ErrUnsupportedTypeKind, typ));
  }
}

// The declared default wins over the type's zero value. There is no element here, so a type whose
// creation needs one, such as ByteBuffer, gives an error.
LiteralResult Generator::DefaultOrZeroValueLiteral(const mast::Variable& v) {
  mast::ExpressionPtr value = v.DefaultValue;
  if (value == nullptr) {
    auto zero = mast::ZeroValue(*Scope, v.Type);
    if (!zero.ok()) return {{}, nullptr, {}, zero.err};
    value = zero.value;
  }
  return Literal(nullptr, v.Type, value);
}

// Looks for the enclosing object in an inner class value and returns its type, a fresh variable
// name and its literal. An empty result without an error means that there is no enclosing object
// to declare.
OuterClassValue Generator::outerClassValue(const std::shared_ptr<mast::TypeStruct>& innerTypeStruct,
                                           const mast::ExpressionPtr& value) {
  using model::errors::ErrMalformedData;
  if (innerTypeStruct->IsInterface()) {
    return {nullptr, "", nullptr, NewInternalError(model::errors::ErrUnexpectedInterface, innerTypeStruct)};
  }
  // No value is not an error, whereas a value that is no object literal is one.
  if (value == nullptr) return {};
  auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value);
  if (composite == nullptr) return {nullptr, "", nullptr, NewInternalError(ErrMalformedData, value)};
  for (const auto& entry : composite->Values) {
    const auto* field = fieldValue(entry);
    if (field == nullptr) return {nullptr, "", nullptr, NewInternalError(ErrMalformedData, value)};
    if (field->Field != OuterIdentifier) continue;
    // The name is taken after the outer field was found, so values without an enclosing object do
    // not use up a number.
    std::string name = GetOuterName();
    auto reference = std::dynamic_pointer_cast<mast::ExpressionUnary>(field->Value);
    auto outer = reference != nullptr && reference->Operator == mast::ExpressionUnaryOperatorKind::Reference
                     ? std::dynamic_pointer_cast<mast::LiteralComposite>(reference->X)
                     : nullptr;
    // The enclosing object must be a reference to an object literal. A nil fails here, as Java
    // cannot create an inner object on null.
    if (outer == nullptr) return {nullptr, "", nullptr, NewInternalError(ErrMalformedData, field->Value)};
    return {outer->Type, std::move(name), outer, nullptr};
  }
  return {};
}

}  // namespace quillmark::language::java::ast
