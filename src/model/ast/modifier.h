// Declaration properties of functions, variables and named types: a 32-bit
// set of visibility and property bits.
#pragma once

#include <cstdint>
#include <string>

namespace quillmark::model::ast {

struct Modifier {
  uint32_t bits = 0;

  constexpr Modifier() = default;
  constexpr Modifier(uint32_t b) : bits(b) {}  // NOLINT: a modifier is its bit set
  constexpr operator uint32_t() const { return bits; }  // NOLINT

  [[nodiscard]] bool IsAbstract() const { return (bits & 16u) != 0; }
  // An initializer the translation refused that is assumed to complete.
  [[nodiscard]] bool IsCompletes() const { return (bits & 1048576u) != 0; }
  [[nodiscard]] bool IsAnnotation() const { return (bits & 32768u) != 0; }
  [[nodiscard]] bool IsConstructor() const { return (bits & 4u) != 0; }
  [[nodiscard]] bool IsFinal() const { return (bits & 64u) != 0; }
  [[nodiscard]] bool IsFunctionType() const { return (bits & 524288u) != 0; }
  [[nodiscard]] bool IsImplicit() const { return (bits & 32u) != 0; }
  [[nodiscard]] bool IsInitializer() const { return (bits & 128u) != 0; }
  [[nodiscard]] bool IsInterface() const { return (bits & 512u) != 0; }
  [[nodiscard]] bool IsLocal() const { return (bits & 65536u) != 0; }
  [[nodiscard]] bool IsNative() const { return (bits & 256u) != 0; }
  [[nodiscard]] bool IsPackagePrivate() const { return (bits & 1u) != 0; }
  [[nodiscard]] bool IsPrivate() const { return (bits & 2u) != 0; }
  [[nodiscard]] bool IsShim() const { return (bits & 4096u) != 0; }
  [[nodiscard]] bool IsShimmed() const { return (bits & 8192u) != 0; }
  [[nodiscard]] bool IsStatic() const { return (bits & 8u) != 0; }
  [[nodiscard]] bool IsTransient() const { return (bits & 1024u) != 0; }
  [[nodiscard]] bool IsTrusted() const { return (bits & 131072u) != 0; }
  [[nodiscard]] bool IsVisibleInChildTypes() const { return (bits & 16384u) != 0; }
  [[nodiscard]] bool IsVolatile() const { return (bits & 2048u) != 0; }
  [[nodiscard]] bool IsNondeterministic() const { return (bits & 262144u) != 0; }
  // A function that returns a new copy of its one input (its argument or
  // receiver), where every non-null value of its result type is the copy of
  // some input.
  [[nodiscard]] bool IsCopy() const { return (bits & 2097152u) != 0; }
  // Neither the package-private nor the private bit (bit 14 is not consulted).
  [[nodiscard]] bool IsPublic() const { return (bits & 3u) == 0; }

  // Replaces this modifier's visibility (bits 0, 1 and 14) by the one v carries.
  void SetVisibility(Modifier v);
  // The set properties' words joined by "|", e.g. "abstract|private|static".
  [[nodiscard]] std::string String() const;
};

inline constexpr Modifier ModifierVisibilityPublic{0};
inline constexpr Modifier ModifierVisibilityPackagePrivate{1};
inline constexpr Modifier ModifierVisibilityPrivate{2};
inline constexpr Modifier ModifierConstructor{4};
inline constexpr Modifier ModifierStatic{8};
inline constexpr Modifier ModifierAbstract{16};
inline constexpr Modifier ModifierImplicit{32};
inline constexpr Modifier ModifierFinal{64};
inline constexpr Modifier ModifierInitializer{128};
inline constexpr Modifier ModifierNative{256};
inline constexpr Modifier ModifierInterface{512};
inline constexpr Modifier ModifierTransient{1024};
inline constexpr Modifier ModifierVolatile{2048};
inline constexpr Modifier ModifierShim{4096};
inline constexpr Modifier ModifierShimmed{8192};
inline constexpr Modifier ModifierVisibilityInherited{16384};
inline constexpr Modifier ModifierAnnotation{32768};
inline constexpr Modifier ModifierLocal{65536};
inline constexpr Modifier ModifierTrusted{131072};
inline constexpr Modifier ModifierNondeterministic{262144};
inline constexpr Modifier ModifierFunctionType{524288};
// On the marker of a refused static initializer (a field's or a block) that
// runs the standard library's code only: the class's initialisation goes on
// without it, and what it sets has no known value.
inline constexpr Modifier ModifierCompletes{1048576};
inline constexpr Modifier ModifierCopy{2097152};

}  // namespace quillmark::model::ast
