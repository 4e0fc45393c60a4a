// The vocabulary that the Java translation, the stub writer and the Java test
// writer share between the Java syntax tree and the program model: the names
// the system makes up for what Java declares implicitly, the tables between
// Java's boxing classes, its primitive types and the model's primitive types,
// and the Java forms of qualified model names. Everything is made once and
// only read afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "language/java/ast/syntax.h"
#include "model/ast/kinds.h"
#include "model/ast/resolve.h"

namespace quillmark::language::java::ast {

// The system's own member and type names.
inline constexpr std::string_view ConstructorIdentifier = "@@constructor";       // shadow constructors
inline constexpr std::string_view InitializerIdentifier = "@@init";              // instance initialiser
inline constexpr std::string_view StaticInitializerIdentifier = "@@init_static"; // static initialiser
inline constexpr std::string_view LambdaIdentifier = "@@lambda";                 // classes of lambdas
inline constexpr std::string_view LocalIdentifier = "@@local";                   // classes of anonymous classes
inline constexpr std::string_view OuterIdentifier = "@@outer";                   // the enclosing instance

// The identifier "this" and the reference to "java/lang/Object", both
// without position. Shared by every tree: put them into a slot with
// model::ast::InSlot and never change them.
extern const std::shared_ptr<const model::ast::Identifier> ThisIdentifier;
extern const std::shared_ptr<const model::ast::TypeReference> TypeReferenceClassJavaLangObject;

// A Java primitive type keyword: "boolean", "byte", "char", "double",
// "float", "int", "long" or "short".
using TypeKind = std::string_view;

// The key of a primitive type in the tables: kind, size and signedness.
// Types decoded from a cache are new records, so the tables never key on the
// identity of the shared predefined types.
struct PrimitiveKey {
  model::ast::TypePrimitiveKind Kind{};
  uint8_t Size = 0;
  bool Unsigned = false;

  [[nodiscard]] static PrimitiveKey Of(const model::ast::TypePrimitive& type);
  friend auto operator<=>(const PrimitiveKey&, const PrimitiveKey&) = default;
};

// The qualified class names that box a model primitive type, and back
// ("java/lang/Integer" and the 32-bit signed integer). Java's String counts
// as boxed: the model holds Java strings as its string type of 2-byte units.
// Nine entries each; "java/lang/Object" and "java/lang/Number" have none.
[[nodiscard]] const std::map<std::string, model::ast::TypePrimitivePtr, std::less<>>& JavaBoxedTypeToPrimitiveType();
[[nodiscard]] const std::map<PrimitiveKey, std::string>& JavaPrimitiveTypeToBoxedType();
// The boxing class of a primitive type ("" when it has none).
[[nodiscard]] std::string BoxedTypeOf(const model::ast::TypePrimitive& type);

// The keyword of a Java primitive type ("Integer" to "int"; 8 entries).
[[nodiscard]] const std::map<PrimitiveTypePrimitive, TypeKind>& JavaPrimitiveTypeToTypeKind();

// The dotted Java form of a qualified model name: java/util/Map//Entry gives
// java.util.Map.Entry ("//" first, then "/", each becomes ".").
[[nodiscard]] std::string ConvertPackagePathToJavaPackagePath(std::string_view pkg);
// The binary name the JVM gives a model type name: com/example/Outer//Inner
// gives com.example.Outer$Inner.
[[nodiscard]] std::string ConvertTypeNameToJVMTypeName(std::string_view name);

// The enum's name from its companion class's: the last element (after the
// last "/") loses a leading "@@" (pkg/Outer//@@Color gives pkg/Outer//Color);
// a name whose last element has none is returned unchanged.
[[nodiscard]] std::string EnumName(std::string_view companionName);
// The companion class's name: "@@" before the last element (pkg/@@Color).
[[nodiscard]] std::string EnumCompanionName(std::string_view enumName);

// Whether the function is implicit and its name, without an overload suffix,
// ends in the element "@@constructor".
[[nodiscard]] bool IsShadowConstructor(const model::ast::Function& function);

// The Java text of the zero value of a primitive type, by its kind: "0",
// "false", '\0' (a NUL between single quotes), "0.0", "" (two double quotes).
// Other kinds fail with an internal error of ErrUnsupportedType.
[[nodiscard]] base::Result<std::string> ZeroValue(const model::ast::TypePrimitivePtr& primitive);

// The superclass of a class: its struct type and the generic instance through
// which it is inherited (null when not generic); no parent for a class that
// inherits nothing. An interface fails with ErrUnexpectedInterface, two or
// more inherited types with ErrUnsupportedMultipleInheritance (internal
// errors with the struct type as data); resolution errors are returned.
[[nodiscard]] model::ast::GenericInstanceAndStruct GetParentOfClass(model::ast::Scope& scope,
                                                                    const model::ast::TypeStructPtr& typeStruct);

}  // namespace quillmark::language::java::ast
