// Visibility update and text form of modifiers.
#include "model/ast/modifier.h"

namespace quillmark::model::ast {

namespace {
// These repeat the values of the three ModifierVisibility constants for package-private, private
// and inherited in the header and must stay equal to them.
constexpr uint32_t kPackage = 1;
constexpr uint32_t kPrivate = 2;
constexpr uint32_t kInherited = 16384;
}  // namespace

void Modifier::SetVisibility(Modifier v) {
  uint32_t keep = bits & ~(kPackage | kPrivate | kInherited);
  // Private wins over the other bits. The inherited bit counts only together with package, so
  // alone it ends as public, which is the absence of all three. Example: private|static (10) given
  // package (1) becomes 8 | 1 = 9.
  if ((v.bits & kPrivate) != 0) {
    bits = keep | kPrivate;
  } else if ((v.bits & kPackage) != 0 && (v.bits & kInherited) != 0) {
    bits = keep | kPackage | kInherited;
  } else if ((v.bits & kPackage) != 0) {
    bits = keep | kPackage;
  } else {
    bits = keep;
  }
}

std::string Modifier::String() const {
  struct Word {
    bool set;
    const char* text;
  };
  // Table order is output order. Bits without a row print nothing, so ModifierTrusted alone gives
  // "public".
  const Word words[] = {
      {IsAbstract(), "abstract"},   {IsConstructor(), "constructor"}, {IsFinal(), "final"},
      {IsImplicit(), "implicit"},   {IsInitializer(), "initializer"}, {IsNative(), "native"},
      {IsPackagePrivate(), "package"}, {IsPrivate(), "private"},      {IsPublic(), "public"},
      {IsStatic(), "static"},       {IsInterface(), "interface"},     {IsLocal(), "local"},
      {IsTransient(), "transient"}, {IsVolatile(), "volatile"},
  };
  std::string out;
  for (const auto& w : words) {
    if (!w.set) continue;
    if (!out.empty()) out += "|";
    out += w.text;
  }
  return out;
}

}  // namespace quillmark::model::ast
