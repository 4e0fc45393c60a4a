// Reflection, class objects and arrays: the Java code that reaches invisible
// fields, private constructors and arrays of private classes through the
// reflection library, the class objects it needs, array creations, and the
// names of the variables this code declares.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "language/java/ast/generator.h"
#include "language/java/ast/generator_internal.h"
#include "language/java/ast/names.h"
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

namespace detail {

// Either side may be null, and reflectionField does pass a null value, so each one is tested
// before ToPretty is called and shows up as Nil in the error's data.
base::DataPtr pairData(const base::DataPtr& a, const base::DataPtr& b) {
  auto pretty = [](const base::DataPtr& d) { return d == nullptr ? base::PrettyValue::Nil() : d->ToPretty(); };
  return base::MakeData(base::PrettyValue::List("", {pretty(a), pretty(b)}));
}

}  // namespace detail

namespace {

// The result carries no expression, so a caller has to test err before it uses Expression.
LiteralResult failed(ErrorPtr err) { return {{}, nullptr, {}, std::move(err)}; }

// An input array holds at most this many elements: a longer one is one the
// code made, written at its length.
constexpr std::size_t kLongestInputArray = 511;
// A made array with more elements that differ from the default than this is
// not written: the test would be as long as the array.
constexpr std::size_t kMostElementsSetOnMadeArray = 64;

// The list of type arguments is left empty, so the type is written raw. Callers pass the Field and
// Constructor types with their package, which spares the test an import for them.
std::shared_ptr<ClassOrInterfaceType> named(std::string name) {
  return Generator::ClassOrInterface(std::move(name), {});
}

// The declaration statement "final T name = initializer;" or without final.
StatementPtr declare(TypePtr typ, const std::string& name, ExpressionPtr initializer, bool isFinal) {
  auto declarator = std::make_shared<VariableDeclarator>();
  declarator->Type = std::move(typ);
  declarator->Name = Generator::SimpleName(name);
  declarator->Initializer = std::move(initializer);
  auto declaration = std::make_shared<VariableDeclarationExpr>();
  // Of the callers here, only the Field handle asks for final; constructors, arrays and array
  // items are declared without it.
  if (isFinal) {
    auto m = std::make_shared<Modifier>();
    m->Keyword = ModifierKeyword::Final;
    declaration->Modifiers.push_back(std::move(m));
  }
  declaration->Variables.push_back(std::move(declarator));
  return Generator::WrapExpressionToStatement(declaration);
}

StatementPtr statement(ExpressionPtr e) { return Generator::WrapExpressionToStatement(std::move(e)); }

// The cast matters because isalnum is undefined for a negative char. An underscore counts as part
// of a word, so TitleCase does not start a new word after it.
bool isLetterOrDigit(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The greatest length met at each depth of a nested composite.
void computeArrayDimensionsRecursive(const mast::LiteralComposite& composite, std::size_t dimension,
                                     std::vector<std::size_t>& sizes) {
  // Stops at the depth the caller sized the vector for, so composites nested deeper than the
  // array's dimensions are not counted. The caller fills sizes with zeros: {{x}, {y, z}} with two
  // dimensions turns {0, 0} into {2, 2}.
  if (dimension >= sizes.size()) return;
  sizes[dimension] = std::max(sizes[dimension], composite.Values.size());
  for (const auto& v : composite.Values) {
    // A value that is no composite, such as a null row, adds nothing to the deeper levels.
    if (auto inner = std::dynamic_pointer_cast<mast::LiteralComposite>(v)) {
      computeArrayDimensionsRecursive(*inner, dimension + 1, sizes);
    }
  }
}

}  // namespace

// The flags come in pairs, "--add-opens" followed by a value such as
// "java.base/java.util=ALL-UNNAMED", so the list must be passed on whole and in order. Without
// them the module system refuses setAccessible on non-public members of these packages. Opening a
// package does not open those below it, which is why java.util.concurrent has its own entry.
const std::vector<std::string>& JavaReflectionOpenFlags() {
  // Built once, on the first call, and never deleted, so the returned reference stays valid until
  // the process ends, even while other statics are destroyed.
  static const auto* flags = [] {
    auto* out = new std::vector<std::string>;
    for (const char* package : {"java.io", "java.lang", "java.math", "java.net", "java.nio", "java.text", "java.time",
                                "java.util", "java.util.concurrent", "java.util.regex"}) {
      out->push_back("--add-opens");
      out->push_back(std::string("java.base/") + package + "=ALL-UNNAMED");
    }
    return out;
  }();
  return *flags;
}

// Only the first character of a word is raised and the rest keeps its case: "foo bar" becomes "Foo
// Bar", "foo_bar" becomes "Foo_bar". A word that begins with a digit is left alone, so "1a" stays
// "1a".
std::string TitleCase(std::string_view text) {
  std::string out(text);
  bool start = true;
  for (char& c : out) {
    if (start && std::isalpha(static_cast<unsigned char>(c)) != 0) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Set after the letter was handled, so it describes the next character: that one starts a word
    // only if this one is neither letter, digit nor underscore.
    start = !isLetterOrDigit(c);
  }
  return out;
}

// Splits at the dots and joins the parts from the right, raising the first letter of all but the
// first part: "a.b.c" goes from "c" to "bC" to "aBC". A name without dots comes back unchanged.
std::string identifierAsCamelCaseName(std::string_view identifier) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto dot = identifier.find('.', start);
    parts.push_back(identifier.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    // The part is stored before this test, so parts holds at least one entry, even for an empty
    // identifier, and back() below is valid.
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  std::string name(parts.back());
  // The condition compares and then decrements, so the body starts at the last but one part and
  // the unsigned index does not wrap inside it. With a single part the body does not run.
  for (std::size_t i = parts.size() - 1; i-- > 0;) name = std::string(parts[i]) + TitleCase(name);
  return name;
}

// Walks from the last field outwards through the scopes and puts each name in front of what it
// has: for a.b.c the name grows from "c" to "bC" to "aBC". The walk ends at a plain name, at a
// reflective handle or when no scope is left; any other expression is an error.
base::Result<std::string> FieldAccessAsCamelCaseName(const FieldAccessExpr& access) {
  std::string name = access.Name != nullptr ? access.Name->Identifier : std::string();
  ExpressionPtr scope = access.Scope;
  while (scope != nullptr) {
    if (auto field = std::dynamic_pointer_cast<FieldAccessExpr>(scope)) {
      name = field->Name->Identifier + TitleCase(name);
      scope = field->Scope;
      continue;
    }
    if (auto n = std::dynamic_pointer_cast<NameExpr>(scope)) {
      return identifierAsCamelCaseName(n->Name->Identifier) + TitleCase(name);
    }
    // An object that only reflection reaches is read as "(T) field.get(o)":
    // the name of the reflective field handle, which is unique in the test,
    // stands for the chain that leads to it.
    if (auto c = std::dynamic_pointer_cast<CastExpr>(scope)) {
      // The cast adds nothing to the name; the walk goes on with the expression under it.
      scope = c->Expression;
      continue;
    }
    // Only a call of get with one argument on a plain name counts as a reflective read. The
    // argument is ignored: field c of "(T) fieldB.get(a)" is named "fieldBC".
    if (auto call = std::dynamic_pointer_cast<MethodCallExpr>(scope);
        call != nullptr && call->Name != nullptr && call->Name->Identifier == "get" && call->Arguments.size() == 1) {
      if (auto handle = std::dynamic_pointer_cast<NameExpr>(call->Scope)) {
        return identifierAsCamelCaseName(handle->Name->Identifier) + TitleCase(name);
      }
    }
    // The error carries the part of the name gathered so far.
    return ErrorPtr(NewInternalError(model::errors::ErrMalformedData, base::MakeData(name)));
  }
  return name;
}

// A field "count" gives "fieldCount" as the wish, and UniqueName has the last word. Callers must
// use the returned name both for the declaration and for later uses of the handle.
std::string Generator::reflectionFieldName(const std::string& fieldName) {
  return UniqueName("field" + TitleCase(fieldName));
}

// Yields two statements: the declaration of the Field handle and the call that makes it
// accessible. The type must already be a struct, as a reference is not followed here, and
// interfaces are refused. The value serves only as data for the errors.
StatementsResult Generator::reflectionFieldDeclaration(const mast::TypePtr& declaringType, const mast::Variable& field,
                                                       const std::string& name, const mast::ExpressionPtr& value) {
  auto s = std::dynamic_pointer_cast<mast::TypeStruct>(declaringType);
  if (s == nullptr) return {{}, NewInternalError(model::errors::ErrNotATypeStruct, pairData(declaringType, value))};
  if (s->IsInterface()) return {{}, NewInternalError(model::errors::ErrUnexpectedInterface, pairData(s, value))};
  const std::string simple = mast::FunctionName(field.Name);
  // getDeclaredField does not see inherited fields, so the class that declares the field is looked
  // up first. For a Derived object whose field sits in Base, the handle has to come from
  // Base.class.
  auto declaring = s->DeclaringTypeForField(*Scope, simple);
  if (!declaring.ok()) return {{}, declaring.err};
  // A lookup can succeed and still find no class; without this test the null would go on to
  // classExpression and end in a less telling error.
  if (declaring.value == nullptr) {
    return {
        {},
        NewInternalError(model::errors::ErrUnknownField, pairData(base::MakeData(s->Name), base::MakeData(simple)))};
  }
  auto classObject = classExpression(declaring.value);
  if (!classObject.ok()) return {{}, classObject.err};
  // Both are checked exceptions, so the test method must declare them. getDeclaredField throws the
  // first; the second comes from the set and get calls made later through the handle.
  AddThrows("NoSuchFieldException");
  AddThrows("IllegalAccessException");
  StatementsResult result;
  result.Statements.push_back(
      declare(named("java.lang.reflect.Field"), name,
              callOn(classObject.value, "getDeclaredField", {StringLiteral(StringLiteralEscape(simple))}), true));
  // Has to run before the handle is used, since set or get on an inaccessible private field throws
  // IllegalAccessException.
  result.Statements.push_back(statement(callOn(Identifier(name), "setAccessible", {True()})));
  return result;
}

StatementsResult Generator::reflectionField(const mast::TypePtr& declaringType, const ExpressionPtr& object,
                                            const mast::Variable& field, const std::string& name,
                                            const ExpressionPtr& value) {
  // No value is handed on, because the parameter there is a model expression while this one is
  // already Java code. The set call must follow the two declaration statements, as it uses the
  // variable they declare.
  auto result = reflectionFieldDeclaration(declaringType, field, name, nullptr);
  if (result.err != nullptr) return result;
  result.Statements.push_back(statement(callOn(Identifier(name), "set", {object, value})));
  return result;
}

// Setup gets the declaration of the Constructor handle and its setAccessible call, and Expression
// becomes the newInstance call. The caller must place Setup ahead of the statement that uses
// Expression.
LiteralResult Generator::reflectionConstructor(const mast::TypePtr& declaringType, const mast::Function& constructor,
                                               const ExpressionPtr& outer) {
  auto s = std::dynamic_pointer_cast<mast::TypeStruct>(declaringType);
  if (s == nullptr) return failed(NewInternalError(model::errors::ErrNotATypeStruct, declaringType));
  if (s->IsInterface()) return failed(NewInternalError(model::errors::ErrUnexpectedInterface, s));
  auto arguments = getConstructorArguments(constructor, s);
  if (!arguments.ok()) return failed(arguments.err);
  // A lone null would be taken for the whole argument array.
  if (outer == nullptr && arguments.value.size() == 1 &&
      std::dynamic_pointer_cast<NullLiteralExpr>(arguments.value[0]) != nullptr) {
    // newInstance takes Object..., so newInstance(null) passes no argument array at all, while
    // newInstance((Object) null) passes one argument that is null.
    arguments.value[0] = cast(named("Object"), Null());
  }
  if (outer != nullptr) arguments.value.insert(arguments.value.begin(), outer);
  // getDeclaredConstructor matches the parameter types exactly, so these come from the declared
  // parameters and not from the arguments: an int parameter needs Integer.TYPE, and Integer.class
  // would not find it.
  std::vector<ExpressionPtr> parameterTypes;
  for (const auto& p : constructor.Parameters) {
    auto c = classExpression(p->Type);
    if (!c.ok()) return failed(c.err);
    parameterTypes.push_back(c.value);
  }
  // The throws clause uses simple names. This exception lives in java.lang.reflect and needs an
  // import; the other three are in java.lang.
  AddImport("java.lang.reflect.InvocationTargetException", false, false);
  for (const char* e :
       {"IllegalAccessException", "InstantiationException", "InvocationTargetException", "NoSuchMethodException"}) {
    AddThrows(e);
  }
  auto javaType = ConvertTypeToJavaType(s);
  if (!javaType.ok()) return failed(javaType.err);
  const std::string name = UniqueName("c");
  auto classObject = classExpression(s);
  if (!classObject.ok()) return failed(classObject.err);
  LiteralResult result;
  result.Setup.push_back(declare(named("java.lang.reflect.Constructor"), name,
                                 callOn(classObject.value, "getDeclaredConstructor", parameterTypes), false));
  result.Setup.push_back(statement(callOn(Identifier(name), "setAccessible", {True()})));
  // The handle has the raw type Constructor, so newInstance returns Object and a class the test
  // can name needs a cast.
  ExpressionPtr created = callOn(Identifier(name), "newInstance", arguments.value);
  // A private class cannot be named in the test: its objects stay Objects.
  result.Expression = s->IsPrivate() ? created : cast(javaType.value, created);
  return result;
}

// Gives the Java expression for a type's class object. References, pointers and generic instances
// are unwrapped by recursion until a struct or a primitive is left; any other kind is an error. It
// may add to the test's throws clause, so it is not free of side effects.
base::Result<ExpressionPtr> Generator::classExpression(const mast::TypePtr& typ) {
  if (typ == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType));
  switch (typ->KindId()) {
    case mast::NodeKind::TypeReference: {
      auto found = referencedType(typ);
      if (!found.ok()) return found.err;
      return classExpression(found.value);
    }
    case mast::NodeKind::TypePointer:
      return classExpression(std::dynamic_pointer_cast<mast::TypePointer>(typ)->Type);
    case mast::NodeKind::TypeGenericInstance:
      // A parameter of type Set<Phoneme> is looked up as Set.class.
      return classExpression(std::dynamic_pointer_cast<mast::TypeGenericInstance>(typ)->Type);
    case mast::NodeKind::TypeStruct: {
      auto s = std::dynamic_pointer_cast<mast::TypeStruct>(typ);
      if (s->IsPrivate()) {
        // Class.forName throws this checked exception. It takes the binary name as a string, in
        // which a nested class is set off from its outer class by "$", so the compiler never has
        // to access the private class.
        AddThrows("ClassNotFoundException");
        return ExpressionPtr(callOn(Identifier("java.lang.Class"), "forName",
                                    {StringLiteral(StringLiteralEscape(ConvertTypeNameToJVMTypeName(s->Name)))}));
      }
      // A class literal names the raw class: a generic class's own type
      // parameters are not written (nor looked up).
      auto raw = s;
      if (!s->TypeParameters.empty()) {
        // The type parameters are cleared on a copy, because the struct is shared and clearing
        // them in place would change the model for its other users.
        raw = std::make_shared<mast::TypeStruct>(*s);
        raw->TypeParameters = {};
      }
      auto javaType = ConvertTypeToJavaType(raw);
      if (!javaType.ok()) return javaType.err;
      // Java has no literal such as Set<String>.class, so type arguments the conversion may have
      // written are dropped.
      if (auto c = std::dynamic_pointer_cast<ClassOrInterfaceType>(javaType.value)) c->TypeArguments.reset();
      return ExpressionPtr(ClassExpr(javaType.value));
    }
    case mast::NodeKind::TypePrimitive: {
      const auto& boxed = JavaPrimitiveTypeToBoxedType();
      auto it = boxed.find(PrimitiveKey::Of(dynamic_cast<const mast::TypePrimitive&>(*typ)));
      if (it == boxed.end()) return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType, typ));
      // String counts as a primitive in the model but has no TYPE field in Java. It takes the way
      // of a reference instead and ends up as a class literal.
      if (it->second == "java/lang/String") {
        auto reference = std::make_shared<mast::TypeReference>();
        reference->Name = it->second;
        return classExpression(reference);
      }
      // The TYPE constant of the box is the class object of the primitive itself:
      // java.lang.Integer.TYPE is the same object as int.class.
      return fieldAccess(Identifier(ConvertPackagePathToJavaPackagePath(it->second)), "TYPE");
    }
    default:
      return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType, typ));
  }
}

// Counts the dimensions and finds the element type, then picks one of three ways: reflection for a
// private element class, a sized creation for a very long array of one dimension, and otherwise a
// creation with an initializer.
LiteralResult Generator::ArrayCreation(const mast::TypePtr& arrayType, const mast::ExpressionPtr& value,
                                       const std::string& prefix) {
  std::size_t dimensions = 0;
  mast::TypePtr element = arrayType;
  // Peels off one array type per round: int[][] ends with dimensions 2 and element int.
  while (auto array = std::dynamic_pointer_cast<mast::TypeArray>(element)) {
    ++dimensions;
    element = array->Type;
  }
  // Tested before anything else about the value, since a null array is no composite and would be
  // refused further down.
  if (value == nullptr || isNil(value)) return {{}, Null(), {}, nullptr};
  auto elementResolved = mast::ResolveReferences(*Scope, element);
  if (!elementResolved.ok()) return failed(elementResolved.err);
  // A primitive element has no struct to resolve, so the check for a private class applies to
  // other elements only.
  if (std::dynamic_pointer_cast<mast::TypePrimitive>(elementResolved.value) == nullptr) {
    auto elementClass = mast::ResolveStruct(*Scope, element);
    if (!elementClass.ok()) return failed(elementClass.err);
    if (elementClass.value->IsPrivate()) {
      if (!ProjectConfiguration->AllowReflectionForFields) {
        return failed(NewInternalError(model::errors::ErrTestGenerationNoSetterAndReflectionDisabled, element));
      }
      return reflectionArray(elementClass.value, dimensions, value);
    }
  }
  auto javaElement = ConvertTypeToJavaType(element);
  if (!javaElement.ok()) return failed(javaElement.err);
  auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value);
  if (composite == nullptr) return failed(NewInternalError(model::errors::ErrNotALiteral, value));
  // Long inner arrays of a nested value are not missed: generateArrayInitializer tries the sized
  // creation on each of them.
  if (dimensions == 1) {
    if (auto made = madeArrayCreation(arrayType, *composite, prefix)) return *made;
  }
  auto initializer = generateArrayInitializer(*composite, prefix);
  if (initializer.err != nullptr) return initializer;
  auto creation = std::make_shared<ArrayCreationExpr>();
  creation->ElementType = javaElement.value;
  // The levels get no Dimension, because Java forbids sizes next to an initializer: "new int[][]
  // {{1}, {2}}".
  for (std::size_t i = 0; i < dimensions; ++i) creation->Levels.push_back(std::make_shared<ArrayCreationLevel>());
  creation->Initializer = std::dynamic_pointer_cast<ArrayInitializerExpr>(initializer.Expression);
  initializer.Expression = creation;
  return initializer;
}

// An empty optional means the array is short enough for a plain initializer, so 511 elements give
// nothing and 512 are handled here. Otherwise the result is either an error or an expression. An
// int array of 1000 zeros with a 7 at index 3 becomes a variable set to "new int[1000]", followed
// by an assignment of 7 to its element 3.
std::optional<LiteralResult> Generator::madeArrayCreation(const mast::TypePtr& arrayType,
                                                          const mast::LiteralComposite& composite,
                                                          const std::string& prefix) {
  if (composite.Values.size() <= kLongestInputArray) return std::nullopt;
  auto tooLong = [&]() {
    return failed(
        NewInternalError(model::errors::ErrTestGenerationOutOfMemoryWithProgramData,
                         base::MakeData(base::PrettyValue::Int(static_cast<std::int64_t>(composite.Values.size())))));
  };
  auto resolved = mast::ResolveReferences(*Scope, arrayType);
  if (!resolved.ok()) return failed(resolved.err);
  auto array = std::dynamic_pointer_cast<mast::TypeArray>(resolved.value);
  if (array == nullptr) return tooLong();
  auto element = mast::ResolveReferences(*Scope, array->Type);
  if (!element.ok()) return failed(element.err);
  auto primitive = std::dynamic_pointer_cast<mast::TypePrimitive>(element.value);
  // Leaving elements out works only where the model's zero value is what Java puts into a new
  // array. A new String array is filled with null, so strings are refused along with objects.
  if (primitive == nullptr || primitive->Kind == mast::TypePrimitiveKind::String) return tooLong();
  // Indexes of the elements that need an assignment, in rising order.
  std::vector<std::size_t> set;
  for (std::size_t i = 0; i < composite.Values.size(); ++i) {
    const auto& v = composite.Values[i];
    if (v == nullptr) return failed(NewInternalError(model::errors::ErrMalformedData, arrayType));
    auto zero = mast::IsZeroValue(*Scope, primitive, v);
    if (!zero.ok()) return failed(zero.err);
    if (zero.value) continue;
    // Checked before the index is added, so 64 assignments are still accepted and the 65th gives
    // the error without reading the rest.
    if (set.size() == kMostElementsSetOnMadeArray) return tooLong();
    set.push_back(i);
  }
  auto javaElement = ConvertTypeToJavaType(array->Type);
  if (!javaElement.ok()) return failed(javaElement.err);
  auto creation = std::make_shared<ArrayCreationExpr>();
  creation->ElementType = javaElement.value;
  auto level = std::make_shared<ArrayCreationLevel>();
  level->Dimension = IntegerLiteral(std::to_string(composite.Values.size()));
  creation->Levels.push_back(level);
  LiteralResult result;
  // With nothing to assign, the creation can stand directly where the array is used, and no
  // variable is declared.
  if (set.empty()) {
    result.Expression = creation;
    return result;
  }
  auto javaArray = ConvertTypeToJavaType(array);
  if (!javaArray.ok()) return failed(javaArray.err);
  const std::string name = UniqueName(prefix);
  result.Setup.push_back(declare(javaArray.value, name, creation, false));
  for (std::size_t i : set) {
    auto item = Literal(nullptr, array->Type, composite.Values[i]);
    if (item.err != nullptr) return item;
    auto access = std::make_shared<ArrayAccessExpr>();
    access->Name = Identifier(name);
    access->Index = IntegerLiteral(std::to_string(i));
    result.Setup.push_back(statement(assign(access, item.Expression)));
  }
  result.Expression = Identifier(name);
  return result;
}

// Builds the braces of an initializer and collects in Setup the statements its items depend on.
// Nested arrays recurse; primitives and nulls are written in place.
LiteralResult Generator::generateArrayInitializer(const mast::LiteralComposite& composite, const std::string& prefix) {
  LiteralResult result;
  auto initializer = std::make_shared<ArrayInitializerExpr>();
  for (std::size_t i = 0; i < composite.Values.size(); ++i) {
    const auto& v = composite.Values[i];
    // The name also serves as prefix for a nested array: under prefix "x", item 0 of the array at
    // index 1 is named "x10".
    const std::string itemName = prefix + std::to_string(i);
    if (auto inner = std::dynamic_pointer_cast<mast::LiteralComposite>(v)) {
      if (auto made = madeArrayCreation(inner->Type, *inner, itemName)) {
        if (made->err != nullptr) return *made;
        // The initializer may refer to the variable declared in these statements, so they must
        // come before it.
        append(result.Setup, made->Setup);
        initializer->Values.push_back(made->Expression);
        continue;
      }
      auto nested = generateArrayInitializer(*inner, itemName);
      if (nested.err != nullptr) return nested;
      append(result.Setup, nested.Setup);
      // A nested initializer is written as bare braces, which Java allows inside an outer
      // initializer.
      initializer->Values.push_back(nested.Expression);
      continue;
    }
    if (v == nullptr) return failed(NewInternalError(model::errors::ErrMalformedData, base::MakeData(itemName)));
    auto typ = v->ExpressionType(*Scope);
    if (!typ.ok()) return failed(typ.err);
    // A value that yields no type and no error is written as null.
    if (typ.value == nullptr) {
      initializer->Values.push_back(Null());
      continue;
    }
    if (typ.value->KindId() == mast::NodeKind::TypePrimitive) {
      auto item = Literal(nullptr, typ.value, v);
      if (item.err != nullptr) return item;
      initializer->Values.push_back(item.Expression);
      continue;
    }
    // An object gets a variable of its own, so that its follow-up
    // statements reach it.
    auto item = Literal(Identifier(itemName), typ.value, v);
    if (item.err != nullptr) return item;
    auto declarator = VariableDeclaration(typ.value, itemName);
    if (!declarator.ok()) return failed(declarator.err);
    declarator.value->Initializer = item.Expression;
    // The order is fixed: Setup prepares what the initializer uses, the declaration follows, and
    // FollowUp works on the declared variable.
    append(result.Setup, item.Setup);
    result.Setup.push_back(declarationStatement(declarator.value));
    append(result.Setup, item.FollowUp);
    initializer->Values.push_back(Identifier(itemName));
  }
  result.Expression = initializer;
  return result;
}

// Creates the array with java.lang.reflect.Array and fills it with one Array.set call per item.
// The variable is an Object, since the type of an array of a private class cannot be written in
// the test.
LiteralResult Generator::reflectionArray(const std::shared_ptr<mast::TypeStruct>& elementClass, std::size_t dimensions,
                                         const mast::ExpressionPtr& value) {
  const std::string name = UniqueName("a");
  auto classObject = classExpression(elementClass);
  if (!classObject.ok()) return failed(classObject.err);
  auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value);
  if (composite == nullptr) return failed(NewInternalError(model::errors::ErrNotALiteral, value));
  // At least one size is kept, so newInstance gets a length even if dimensions is 0.
  std::vector<std::size_t> sizes(std::max<std::size_t>(dimensions, 1), 0);
  computeArrayDimensionsRecursive(*composite, 0, sizes);
  std::vector<ExpressionPtr> arguments{classObject.value};
  // newInstance builds a rectangular array from the greatest lengths. For {{x}, {y, z}} that is 2
  // by 2, but each row is then replaced by an array made for it alone, so the first row ends up
  // with length 1.
  for (auto size : sizes) arguments.push_back(IntegerLiteral(std::to_string(size)));
  LiteralResult result;
  auto array = Identifier("java.lang.reflect.Array");
  result.Setup.push_back(declare(named("Object"), name, callOn(array, "newInstance", arguments), false));
  for (std::size_t i = 0; i < composite->Values.size(); ++i) {
    const auto& v = composite->Values[i];
    ExpressionPtr item;
    // A composite is taken for a row only while dimensions are left; at the last one it is handled
    // as an ordinary item.
    if (std::dynamic_pointer_cast<mast::LiteralComposite>(v) != nullptr && dimensions > 1) {
      auto inner = reflectionArray(elementClass, dimensions - 1, v);
      if (inner.err != nullptr) return inner;
      append(result.Setup, inner.Setup);
      item = inner.Expression;
    } else if (v == nullptr) {
      return failed(NewInternalError(model::errors::ErrMalformedData, value));
    } else {
      auto typ = v->ExpressionType(*Scope);
      if (!typ.ok()) return failed(typ.err);
      if (typ.value == nullptr) {
        // Set explicitly like any other item; for a null row this replaces the row that
        // newInstance had already created.
        item = Null();
      } else if (typ.value->KindId() == mast::NodeKind::TypePrimitive) {
        auto literal = Literal(nullptr, typ.value, v);
        if (literal.err != nullptr) return literal;
        item = literal.Expression;
      } else {
        // An object item gets a variable of its own, so that its follow-up
        // statements reach it; a private class is held as an Object.
        const std::string itemName = UniqueName(name + "Item" + std::to_string(i));
        auto literal = Literal(Identifier(itemName), typ.value, v);
        if (literal.err != nullptr) return literal;
        auto itemClass = mast::ResolveStruct(*Scope, typ.value);
        TypePtr itemType = named("Object");
        // If the class cannot be resolved, the variable stays an Object and no error is raised,
        // which is enough because Array.set takes an Object.
        if (itemClass.ok() && !itemClass.value->IsPrivate()) {
          auto javaType = ConvertTypeToJavaType(typ.value);
          if (!javaType.ok()) return failed(javaType.err);
          itemType = javaType.value;
        }
        // Setup, declaration and FollowUp keep this order, and the Array.set call comes after all
        // three, when the item is complete.
        append(result.Setup, literal.Setup);
        result.Setup.push_back(declare(itemType, itemName, literal.Expression, false));
        append(result.Setup, literal.FollowUp);
        item = Identifier(itemName);
      }
    }
    result.Setup.push_back(
        statement(callOn(array, "set", {Identifier(name), IntegerLiteral(std::to_string(i)), item})));
  }
  result.Expression = Identifier(name);
  return result;
}

}  // namespace quillmark::language::java::ast
