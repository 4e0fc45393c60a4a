// Qualified-name functions and the overload mangling digest.
#include "model/ast/names.h"

#include <openssl/evp.h>

#include "base/error.h"
#include "model/ast/kinds.h"

namespace quillmark::model::ast {

namespace {
// The first "//" ends the top-level name, so members of nested types are cut back to the outermost
// type. The result is a view into the caller's text.
std::string_view BeforeFirstDoubleSlash(std::string_view fqn) {
  size_t i = fqn.find("//");
  return i == std::string_view::npos ? fqn : fqn.substr(0, i);
}
std::string_view LastElement(std::string_view s) {
  size_t i = s.rfind('/');
  return i == std::string_view::npos ? s : s.substr(i + 1);
}
}  // namespace

std::string FunctionName(std::string_view fqn) { return std::string(LastElement(fqn)); }

std::pair<std::string, std::string> SymbolPackageAndRootClassName(std::string_view fqn) {
  // For "java/lang/String//nativeCharAt" the head is "java/lang/String", which gives ("java/lang",
  // "String").
  std::string_view head = BeforeFirstDoubleSlash(fqn);
  size_t i = head.rfind('/');
  if (i == std::string_view::npos) return {"", std::string(head)};
  return {std::string(head.substr(0, i)), std::string(head.substr(i + 1))};
}

std::string PathToSymbol(std::string_view fqn) {
  // For "p/A//m" this leaves "p/A//", and the loop strips it to "p/A"; "p/f" gives "p", and a name
  // without "/" gives "". Mock::Verify compares the result with the interface's name to tell its
  // own methods from inherited ones.
  std::string_view rest = fqn.substr(0, fqn.size() - LastElement(fqn).size());
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  return std::string(rest);
}

std::string PackageName(std::string_view packagePath) { return std::string(LastElement(packagePath)); }

std::string SymbolName(std::string_view fqn) {
  size_t i = fqn.find("//");
  if (i == std::string_view::npos) return std::string(LastElement(fqn));
  // Only the part before the first "//" loses its path: "p/A//B//m" becomes "A//B//m".
  return std::string(LastElement(fqn.substr(0, i))) + "//" + std::string(fqn.substr(i + 2));
}

std::string SymbolPackage(std::string_view fqn) {
  std::string_view head = BeforeFirstDoubleSlash(fqn);
  size_t i = head.rfind('/');
  if (i == std::string_view::npos) return "";
  return std::string(head.substr(0, i));
}

std::string SymbolPackageName(std::string_view fqn) {
  std::string pkg = SymbolPackage(fqn);
  if (pkg.empty()) return "";
  return std::string(LastElement(pkg));
}

std::pair<std::string, std::string> SymbolPackageAndName(std::string_view fqn) {
  std::string pkg = SymbolPackage(fqn);
  // Without a package the name is returned as it stands, with no slashes trimmed.
  if (pkg.empty()) return {"", std::string(fqn)};
  // The package is a prefix of fqn, so its size is the offset of the rest: "p/A//m" leaves
  // "/A//m", trimmed to "A//m".
  std::string_view rest = fqn.substr(pkg.size());
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  return {pkg, std::string(rest)};
}

std::string SymbolDeclaringClass(std::string_view fqn) {
  // Searches from the end, unlike SymbolPackage, so a nested type is kept: "p/A//B//m" gives
  // "p/A//B". A name without "//" comes back whole.
  size_t i = fqn.rfind("//");
  return std::string(i == std::string_view::npos ? fqn : fqn.substr(0, i));
}

bool DeclaredInPackageScope(std::string_view fqn) { return fqn.find("//") == std::string_view::npos; }

std::string JoinDeclarationAndIdentifier(const Declaration& parent, std::string_view identifier) {
  std::string name = parent.DeclarationName();
  if (name.empty()) return std::string(identifier);
  // The separator carries meaning: DeclaredInPackageScope and the splitting functions above tell
  // members from top-level names by "//" alone.
  if (parent.KindId() == NodeKind::Package) return name + "/" + std::string(identifier);
  return name + "//" + std::string(identifier);
}

std::string JoinPackageAndIdentifier(std::string_view package, std::string_view identifier) {
  if (package.empty()) return std::string(identifier);
  return std::string(package) + "/" + std::string(identifier);
}

std::string JoinSymbolAndIdentifier(std::string_view symbol, std::string_view identifier) {
  return std::string(symbol) + "//" + std::string(identifier);
}

std::string MangledName(std::string_view name, std::string_view hash) {
  return std::string(name) + "!" + std::string(hash);
}

std::string SplitMangledName(std::string_view name) {
  // An empty hash leaves just the "!", so "m!" gives "m". This form has to be tested on its own,
  // because the check below expects 32 characters after the "!".
  if (!name.empty() && name.back() == '!') return std::string(name.substr(0, name.size() - 1));
  constexpr size_t kSuffix = ManglingHashLength + 1;
  // The size test keeps the index from wrapping below zero. Only the place of the "!" is checked,
  // not what the 32 characters are.
  if (name.size() >= kSuffix && name[name.size() - kSuffix] == '!') {
    return std::string(name.substr(0, name.size() - kSuffix));
  }
  return std::string(name);
}

bool IsOverloadOf(std::string_view name, std::string_view plain) {
  if (name == plain) return true;
  // Requiring "!" right after the prefix keeps "mx" from counting as an overload of "m"; the size
  // comparison comes first so that the index is valid.
  return name.size() > plain.size() && name.substr(0, plain.size()) == plain && name[plain.size()] == '!';
}

std::string ReservedIdentifier(std::string_view name) { return "@@" + std::string(name); }
bool IsReservedIdentifier(std::string_view name) { return name.substr(0, 2) == "@@"; }
std::string TrimReservedIdentifierPrefix(std::string_view name) {
  return std::string(IsReservedIdentifier(name) ? name.substr(2) : name);
}
std::string InheritedFieldName(std::string_view typeName) { return "@" + std::string(typeName); }
// Reserved names also start with "@", so "@@" has to be excluded to keep the two kinds apart.
bool IsInheritedFieldName(std::string_view name) { return !name.empty() && name[0] == '@' && !IsReservedIdentifier(name); }

std::string ManglingHash(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The digest must be 16 bytes, as two digits per byte make up the ManglingHashLength of 32 that
  // SplitMangledName counts back over.
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1 || length != 16) {
    base::Raise("cannot compute the MD5 digest");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(ManglingHashLength);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first, with leading zeros kept: byte 10 becomes "0a", so the length never varies.
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

}  // namespace quillmark::model::ast
