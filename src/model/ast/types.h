// The shared primitive types and constants of the program model, zero
// values, and the package functions of the type kinds (duplicate and cycle
// checks, field lists of struct types).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "model/ast/kinds.h"

namespace quillmark::model::ast {

class Scope;

// The size byte of a string type: the low four bits give the width of its
// lengths and positions (the power of two), the bits above the code unit.
inline constexpr uint8_t CharacterSizeBits = 15;
inline constexpr uint8_t CharacterSize32 = 5;
inline constexpr uint8_t CharacterSize64 = 6;
inline constexpr uint8_t CharacterEncodingUTF8 = 16;
inline constexpr uint8_t CharacterEncodingUCS2 = 32;

// The predefined primitive types. Shared by every tree and thread; never
// change them (point a node to another record instead).
extern const TypePrimitivePtr TypeBoolean;
extern const TypePrimitivePtr TypeCharacter;
extern const TypePrimitivePtr TypeCharacterUnsigned8;
extern const TypePrimitivePtr TypeCharacterUnsigned16;
extern const TypePrimitivePtr TypeCharacter32;
extern const TypePrimitivePtr TypeFloat;
extern const TypePrimitivePtr TypeFloat32;
extern const TypePrimitivePtr TypeFloat64;
extern const TypePrimitivePtr TypeInteger;
extern const TypePrimitivePtr TypeInteger8;
extern const TypePrimitivePtr TypeInteger16;
extern const TypePrimitivePtr TypeInteger32;
extern const TypePrimitivePtr TypeInteger64;
extern const TypePrimitivePtr TypeIntegerUnsigned8;
extern const TypePrimitivePtr TypeIntegerUnsigned16;
extern const TypePrimitivePtr TypeIntegerUnsigned32;
extern const TypePrimitivePtr TypeIntegerUnsigned64;
extern const TypePrimitivePtr TypeString32WithUCS2;  // the strings of Java
extern const TypePrimitivePtr TypeString64WithUTF8;  // the strings of Go

// The shared nil and boolean constants. They stand in many trees at once, so
// they are const; a tree's slot takes them through InSlot.
extern const std::shared_ptr<const Nil> defaultNil;
extern const std::shared_ptr<const Literal> defaultConstantTrue;
extern const std::shared_ptr<const Literal> defaultConstantFalse;

// A shared node for a slot of a tree. Slots hold mutable pointers, and this is
// where the const of a shared node is dropped: the node stays shared, and
// every rewrite copies a node before changing it (Swap, SetLiteralTypes,
// AddRedundantTypeInSlot, RemoveRedundantTypeInSlot).
template <class T>
[[nodiscard]] std::shared_ptr<T> InSlot(const std::shared_ptr<const T>& shared) {
  return std::const_pointer_cast<T>(shared);
}

// A new primitive record (no source range).
[[nodiscard]] TypePrimitivePtr NewTypePrimitive(TypePrimitiveKind kind, uint8_t size, bool isUnsigned);

// in as a primitive kind; raises InternalError(ErrUnknownKind) for any text
// other than "bool", "char", "float", "int" and "string". Readers of outside
// input use ParsePrimitiveKind (enums.h), which does not raise.
[[nodiscard]] TypePrimitiveKind TypePrimitiveKindFromString(std::string_view in);

// The first later element whose TypeName repeats an earlier one, as
// InternalError(ErrDuplicateEntry, element).
[[nodiscard]] ErrorPtr CheckForTypeNamedDuplicates(const std::vector<TypeNamedPtr>& types);

// The largest array ZeroValue builds element by element; a larger static
// array is refused with ErrUnsupportedTypeSize instead of exhausting memory.
inline constexpr uint64_t MaxZeroValueArraySize = uint64_t{1} << 20;

// The value a variable of type t holds before any assignment. Builds new nodes
// except for the shared nil and false constants. Generic instances get their
// levels pushed and popped on scope during the call.
[[nodiscard]] base::Result<ExpressionPtr> ZeroValue(Scope& scope, const TypePtr& t);
// Whether value is the zero value of t, taken as written (references are not
// followed; reference, enum, array and pointer values are zero when nil).
[[nodiscard]] base::Result<bool> IsZeroValue(Scope& scope, const TypePtr& t, const ExpressionPtr& value);

// The check against cyclic inheritance starting at typ: a type met again on
// the current inheritance path is a cycle (a type reached along two branches
// is not).
[[nodiscard]] ErrorPtr VerifyNoCyclicInheritance(Scope& scope, const TypeNamedPtr& typ);

// The non-static fields of the struct type behind typ (generic instances:
// their generic struct); ErrNotATypeStruct for other types.
[[nodiscard]] base::Result<std::vector<VariablePtr>> Fields(Scope& scope, const TypePtr& typ);
// The same with every inherited-part field followed by its ancestor's fields,
// depth first.
[[nodiscard]] base::Result<std::vector<VariablePtr>> FieldsIncludingInheritedFields(Scope& scope, const TypePtr& typ);

}  // namespace quillmark::model::ast
