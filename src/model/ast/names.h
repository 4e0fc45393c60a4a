// Qualified names of declarations ("java/lang/String//nativeCharAt"), the
// reserved name prefixes and the mangling of overloaded function names.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace quillmark::model::ast {

class Declaration;

inline constexpr size_t ManglingHashLength = 32;

// The text after the last "/" (the whole text without one).
[[nodiscard]] std::string FunctionName(std::string_view fqn);
// (package path, top-level name) of the part before the first "//".
[[nodiscard]] std::pair<std::string, std::string> SymbolPackageAndRootClassName(std::string_view fqn);
// fqn without its FunctionName, then without trailing "/".
[[nodiscard]] std::string PathToSymbol(std::string_view fqn);
// The last "/" element of a package path.
[[nodiscard]] std::string PackageName(std::string_view packagePath);
// The name without its package path.
[[nodiscard]] std::string SymbolName(std::string_view fqn);
// The package path of the part before the first "//" ("" without "/").
[[nodiscard]] std::string SymbolPackage(std::string_view fqn);
// The last element of SymbolPackage(fqn).
[[nodiscard]] std::string SymbolPackageName(std::string_view fqn);
// (SymbolPackage(fqn), the rest without leading and trailing "/").
[[nodiscard]] std::pair<std::string, std::string> SymbolPackageAndName(std::string_view fqn);
// The text before the last "//" (the declaring type of a member).
[[nodiscard]] std::string SymbolDeclaringClass(std::string_view fqn);
// Whether fqn has no "//".
[[nodiscard]] bool DeclaredInPackageScope(std::string_view fqn);
// A child's qualified name: package path + "/" or declaration name + "//",
// then identifier; the identifier alone when the parent's name is empty.
[[nodiscard]] std::string JoinDeclarationAndIdentifier(const Declaration& parent, std::string_view identifier);
[[nodiscard]] std::string JoinPackageAndIdentifier(std::string_view package, std::string_view identifier);
[[nodiscard]] std::string JoinSymbolAndIdentifier(std::string_view symbol, std::string_view identifier);
[[nodiscard]] std::string MangledName(std::string_view name, std::string_view hash);
// The unmangled name: without a trailing "!", or without "!" + 32 characters.
[[nodiscard]] std::string SplitMangledName(std::string_view name);
[[nodiscard]] bool IsOverloadOf(std::string_view name, std::string_view plain);
[[nodiscard]] std::string ReservedIdentifier(std::string_view name);
[[nodiscard]] bool IsReservedIdentifier(std::string_view name);
[[nodiscard]] std::string TrimReservedIdentifierPrefix(std::string_view name);
[[nodiscard]] std::string InheritedFieldName(std::string_view typeName);
[[nodiscard]] bool IsInheritedFieldName(std::string_view name);
// MD5 of the text's bytes as 32 lower-case hexadecimal digits.
[[nodiscard]] std::string ManglingHash(std::string_view text);

}  // namespace quillmark::model::ast
