// Java names, the boxing tables and the helpers on model classes.
#include "language/java/ast/names.h"

#include "model/ast/builders.h"
#include "model/ast/enums.h"
#include "model/ast/getter_setter.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {

namespace {

// Supplies the shared nodes, lookup tables and name conversions that tie Java to the program
// model. The table from boxing class to primitive is written by hand; the reverse table is derived
// from it on first use, and BoxedTypeOf reads that one, so a new boxing class is added in one
// place. The name helpers rest on the model's two separators, "/" and "//", and on the "@@" mark
// before a last element. The class helpers work on the model's functions and struct types and
// report failures as error values.
std::shared_ptr<const model::ast::TypeReference> newObjectReference() {
  auto ref = std::make_shared<model::ast::TypeReference>();
  ref->Name = "java/lang/Object";
  return ref;
}

// The text to replace must not be empty: an empty one would match at every position and the loop
// would not end.
std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement is not scanned again.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

// The position after the last "/" (0 when there is none): where the last
// element begins.
std::size_t lastElement(std::string_view name) {
  // Works for "//" too, since its second slash is the last one: "pkg/Outer//Color" gives 11, the
  // index of "C". A name ending in "/" gives its own length, which is still a valid position for
  // insert and substr.
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

// Both nodes are made during start-up, so static initializers in other source files must not read
// them: C++ does not fix the order between files.
const std::shared_ptr<const model::ast::Identifier> ThisIdentifier = model::ast::NewIdentifier("this");
const std::shared_ptr<const model::ast::TypeReference> TypeReferenceClassJavaLangObject = newObjectReference();

PrimitiveKey PrimitiveKey::Of(const model::ast::TypePrimitive& type) { return {type.Kind, type.Size, type.Unsigned}; }

// Function-local statics: the model's predefined types are made in another
// library's start-up, which may run after this one's.
const std::map<std::string, model::ast::TypePrimitivePtr, std::less<>>& JavaBoxedTypeToPrimitiveType() {
  using namespace model::ast;
  // Allocated once and not freed, so the table stays usable while other static objects are
  // destroyed at exit.
  static const auto* table = new std::map<std::string, TypePrimitivePtr, std::less<>>{
      {"java/lang/Boolean", TypeBoolean},   {"java/lang/Byte", TypeInteger8},
      {"java/lang/Character", TypeCharacterUnsigned16}, {"java/lang/Double", TypeFloat64},
      {"java/lang/Float", TypeFloat32},     {"java/lang/Integer", TypeInteger32},
      {"java/lang/Long", TypeInteger64},    {"java/lang/Short", TypeInteger16},
      {"java/lang/String", TypeString32WithUCS2},
  };
  return *table;
}

const std::map<PrimitiveKey, std::string>& JavaPrimitiveTypeToBoxedType() {
  static const auto* table = [] {
    auto* t = new std::map<PrimitiveKey, std::string>;
    // emplace keeps the first entry of a key. Two boxing classes with equal kind, size and
    // signedness would lose the later one by name, so the types in the first table must stay
    // distinct.
    for (const auto& [name, type] : JavaBoxedTypeToPrimitiveType()) t->emplace(PrimitiveKey::Of(*type), name);
    return t;
  }();
  return *table;
}

std::string BoxedTypeOf(const model::ast::TypePrimitive& type) {
  const auto& table = JavaPrimitiveTypeToBoxedType();
  auto it = table.find(PrimitiveKey::Of(type));
  return it == table.end() ? "" : it->second;
}

const std::map<PrimitiveTypePrimitive, TypeKind>& JavaPrimitiveTypeToTypeKind() {
  using P = PrimitiveTypePrimitive;
  static const auto* table = new std::map<P, TypeKind>{
      {P::Boolean, "boolean"}, {P::Byte, "byte"},   {P::Character, "char"}, {P::Double, "double"},
      {P::Float, "float"},     {P::Integer, "int"}, {P::Long, "long"},      {P::Short, "short"},
  };
  return *table;
}

std::string ConvertPackagePathToJavaPackagePath(std::string_view pkg) {
  // "//" has to go first; otherwise "Map//Entry" would become "Map..Entry".
  return replaceAll(replaceAll(std::string(pkg), "//", "."), "/", ".");
}

std::string ConvertTypeNameToJVMTypeName(std::string_view name) {
  // Here too the order matters: replacing "/" first would leave no "//" to turn into "$".
  return replaceAll(replaceAll(std::string(name), "//", "$"), "/", ".");
}

std::string EnumName(std::string_view companionName) {
  const std::size_t at = lastElement(companionName);
  std::string out(companionName);
  // Only the last element is examined: in "@@pkg/Color" it starts at 6 with "Co", so the name is
  // unchanged. An empty last element compares as "" and is left alone.
  if (companionName.substr(at, 2) == "@@") out.erase(at, 2);
  return out;
}

// Does not check for an existing mark: "pkg/@@Color" would become "pkg/@@@@Color", so pass only
// plain enum names.
std::string EnumCompanionName(std::string_view enumName) {
  std::string out(enumName);
  out.insert(lastElement(enumName), "@@");
  return out;
}

bool IsShadowConstructor(const model::ast::Function& function) {
  return function.Modifier.IsImplicit() && model::ast::IsShadowConstructorName(function.Name);
}

base::Result<std::string> ZeroValue(const model::ast::TypePrimitivePtr& primitive) {
  using model::ast::TypePrimitiveKind;
  // A null primitive is treated as kind None and ends in the error of the default case.
  switch (primitive != nullptr ? primitive->Kind : TypePrimitiveKind::None) {
    case TypePrimitiveKind::Int:
      return std::string("0");
    case TypePrimitiveKind::Bool:
      return std::string("false");
    case TypePrimitiveKind::Char:
      // The length is given because the text contains a NUL; without it the string would stop
      // after the first quote.
      return std::string("'\0'", 3);
    case TypePrimitiveKind::Float:
      return std::string("0.0");
    case TypePrimitiveKind::String:
      return std::string("\"\"");
    default:
      return base::ErrorPtr(model::errors::NewInternalError(model::errors::ErrUnsupportedType, primitive));
  }
}

model::ast::GenericInstanceAndStruct GetParentOfClass(model::ast::Scope& scope,
                                                      const model::ast::TypeStructPtr& typeStruct) {
  using model::errors::NewInternalError;
  if (typeStruct->IsInterface()) {
    return {nullptr, nullptr, NewInternalError(model::errors::ErrUnexpectedInterface, typeStruct)};
  }
  const auto& inherits = typeStruct->Inherits;
  // An empty result without an error means that there is no parent, so callers check err first and
  // then whether the structure is null.
  if (inherits.size() == 0) return {};
  if (inherits.size() > 1) {
    return {nullptr, nullptr, NewInternalError(model::errors::ErrUnsupportedMultipleInheritance, typeStruct)};
  }
  return model::ast::ResolveGenericInstanceAndStruct(scope, inherits[0]);
}

}  // namespace quillmark::language::java::ast
