// Sorts, term builders, memory objects and literals of the SMT-LIB encoding.
#include <string>

#include "base/error.h"
#include "base/strconv.h"
#include "mathutil/mathutil.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "parser/smtlibv2.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace errors = model::errors;
using base::ErrorPtr;

namespace {

smt::TermPtr sym(const std::string& name) { return smt::Symbol(name); }

// Joins id and field with a dot and applies the result to value: id "S" and field "array" give the
// term (S.array value). The solver finds selectors by name, so the text has to match the datatype
// declaration letter for letter.
smt::TermPtr selector(const std::string& id, const std::string& field, smt::TermPtr value) {
  return smt::List(sym(id + "." + field), std::move(value));
}

ErrorPtr internal(ErrorPtr err, base::DataPtr data) { return internalError(std::move(err), std::move(data)); }

}  // namespace

ErrorPtr internalError(ErrorPtr err, base::DataPtr data) {
  return model::errors::NewInternalError(std::move(err), std::move(data));
}

namespace {

}  // namespace

// smtLibv2ConstructPointer writes each address as a literal of this type, so its width is also the
// width of the addresses in the terms.
const ast::TypePrimitivePtr& memoryAddressType() { return ast::TypeIntegerUnsigned32; }

// ---- Builders ----

smt::TermPtr smtLibv2ConstructSlice(const ast::TypeArray& arrayType, smt::TermPtr values, smt::TermPtr length) {
  // Constructor arguments are positional: a slice takes its values first and its length second,
  // whereas smtLibv2ConstructMap takes the length first.
  return smt::List(smtLibv2TypeSlice(arrayType), std::move(values), std::move(length));
}

smt::TermPtr smtLibv2SliceArray(const ast::TypeArray& arrayType, smt::TermPtr slice) {
  return selector(smtLibv2TypeSliceString(arrayType), "array", std::move(slice));
}

smt::TermPtr smtLibv2SliceLength(const ast::TypeArray& arrayType, smt::TermPtr slice) {
  return selector(smtLibv2TypeSliceString(arrayType), "slice-length", std::move(slice));
}

// Takes the pointer to a slice, not the slice itself, and reads a nil one as having length zero.
// The contents are looked at only in the branch where the pointer is not nil. The zero is written
// in the index type's width because both branches of an SMT-LIB conditional must have the same
// sort.
smt::TermPtr smtLibv2SliceLengthNilable(const ast::TypeArray& arrayType, smt::TermPtr pointer) {
  auto zero = smtLibv2BitVectorLiteral(*arrayType.IndexType, "0");
  return smt::If(smt::List(smtLibv2FieldPointerIsNil, pointer), zero,
                 smtLibv2SliceLength(arrayType, smt::List(smtLibv2FieldPointerContents, pointer)));
}

// The order is length, entries, keys. smtLibv2MapConstant supplies the last two for an empty map,
// and the caller has to add the length.
smt::TermPtr smtLibv2ConstructMap(const ast::TypeMap& mapType, smt::TermPtr length, smt::TermPtr entries,
                                  smt::TermPtr keys) {
  return smt::List(smtLibv2TypeMap(mapType), std::move(length), std::move(entries), std::move(keys));
}

smt::TermPtr smtLibv2MapLength(const ast::TypeMap& mapType, smt::TermPtr map) {
  return selector(smtLibv2TypeMapString(mapType), "map-length", std::move(map));
}

smt::TermPtr smtLibv2MapEntries(const ast::TypeMap& mapType, smt::TermPtr map) {
  return selector(smtLibv2TypeMapString(mapType), "entries", std::move(map));
}

smt::TermPtr smtLibv2MapKeys(const ast::TypeMap& mapType, smt::TermPtr map) {
  return selector(smtLibv2TypeMapString(mapType), "keys", std::move(map));
}

smt::TermPtr smtLibv2FieldAccess(const ast::TypePtr& typ, const std::string& fieldName, smt::TermPtr value) {
  return selector(smtLibv2TypeIDString(typ), fieldName, std::move(value));
}

// Builds the Boolean test for whether a value was made by the constructor of typ, using the is-
// prefix that solvers such as Z3 give to datatype testers.
smt::TermPtr smtLibv2IsType(const ast::TypePtr& typ, smt::TermPtr value) {
  return smt::List(sym("is-" + smtLibv2TypeIDString(typ)), std::move(value));
}

smt::TermPtr smtLibv2IsValidArray(smt::TermPtr value, const ast::TypePtr& typ) {
  return smt::List(sym("is-valid-array-" + smtLibv2TypeIDString(typ)), std::move(value));
}

// Wraps the bare variant in a constructor named after the enum: enum Color with variant Red gives
// (@TColor @EColor@eRed). The wrapping is needed because sortOfResolved encodes an enum as the
// shared "any" sort, not as its own sort.
smt::TermPtr smtLibv2ConstructEnum(const ast::TypeEnum& enumType, const std::string& variant) {
  return smt::List(sym("@T" + enumType.Name), sym("@E" + enumType.Name + "@e" + variant));
}

// This is the bare sort of the variants inside the wrapper, not the sort that smtLibv2Type returns
// for an enum.
smt::TermPtr smtLibv2EnumSort(const ast::TypeEnum& enumType) { return sym("@E" + enumType.Name); }

// The map type's name is part of the function name, so each map type refers to a function of its
// own.
smt::TermPtr smtLibv2FunctionExistsKeyInMapName(const ast::TypeMap& mapType) {
  return sym(smtLibv2FunctionExistsKeyInMap + "-" + smtLibv2TypeMapString(mapType));
}

smt::TermPtr smtLibv2ExistsKeyInMap(const ast::TypeMap& mapType, smt::TermPtr key, smt::TermPtr map) {
  // The last argument is an 8-bit zero (two hex digits), the same width as the index type that
  // smtLibv2MapConstant gives to the keys array.
  return smt::List(smtLibv2FunctionExistsKeyInMapName(mapType), std::move(key), std::move(map),
                   smt::BitVectorLiteralHex("00"));
}

// Meant for pointer types that smtLibv2PointerIsBoxed accepts, since sortOfResolved registers a
// pointer type only in that case.
smt::TermPtr smtLibv2BoxValue(const ast::TypePtr& pointerType, smt::TermPtr any) {
  return selector(smtLibv2TypeIDString(pointerType), "value", std::move(any));
}

// ---- Sorts ----

base::Result<bool> smtLibv2PointerIsBoxed(Path& path, const ast::TypePtr& pointerType) {
  // Aliases are resolved twice, for the pointer and for its target, so an alias of a pointer to an
  // alias gets the same answer as the plain type. A type that is not a pointer gives false without
  // an error, but a pointer whose target resolves to nothing is an error.
  auto p = ast::ResolveReferencesAndAliases(path.scope, pointerType);
  if (p.err) return p.err;
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(p.value);
  if (pointer == nullptr) return false;
  auto to = ast::ResolveReferencesAndAliases(path.scope, pointer->Type);
  if (to.err) return to.err;
  if (to.value == nullptr) return internal(errors::ErrMissingType, pointerType);
  // A box is needed when the target's own sort is not the "any" sort. Enums, generic instances and
  // generic parameters already have that sort, so a pointer to them is unboxed; a pointer to an
  // integer, array, map or another pointer is boxed. These cases have to stay in step with the
  // sorts chosen in sortOfResolved.
  switch (to.value->KindId()) {
    case ast::NodeKind::TypeEnum:
    case ast::NodeKind::TypeGenericInstance:
    case ast::NodeKind::TypeGenericParameter:
      return false;
    case ast::NodeKind::TypeStruct:
      // A class value has the "any" sort and needs no box, while an interface value is itself
      // encoded as a pointer and does.
      return dynamic_cast<const ast::TypeStruct&>(*to.value).IsInterface();
    default:
      return true;
  }
}

namespace {

ErrorPtr registerType(Path& path, const ast::TypePtr& resolved) { return path.AddType(resolved); }

// Replaces a wildcard by its bound and returns other types unchanged. A null argument comes back
// as null, which smtLibv2Type then refuses.
ast::TypePtr wildcardBound(const ast::TypePtr& t) {
  auto w = std::dynamic_pointer_cast<ast::TypeWildcard>(t);
  return w != nullptr ? w->DescendantOf : t;
}

// Picks the sort for t, which must be resolved and not null; requested is the type as the caller
// wrote it and serves only for error data. Besides returning a sort it registers types on the
// path. Nested types go back through smtLibv2Type, so they are resolved, checked and registered in
// the same way.
base::Result<smt::TermPtr> sortOfResolved(Path& path, const ast::TypePtr& requested, const ast::TypePtr& t) {
  switch (t->KindId()) {
    case ast::NodeKind::TypePrimitive: {
      const auto& p = dynamic_cast<const ast::TypePrimitive&>(*t);
      switch (p.Kind) {
        case ast::TypePrimitiveKind::Int:
        case ast::TypePrimitiveKind::Char:
          // A bit vector sort needs at least one bit, so an unsized integer has no sort here,
          // although smtLibv2BitVectorLiteral writes an unsized literal with 256 bits.
          if (p.Size == 0) return errors::ErrTypeHasPrimitiveWithSizeZero;
          return smt::TypeBitVector(p.Size);
        case ast::TypePrimitiveKind::Bool:
          return smt::TypeBool;
        case ast::TypePrimitiveKind::Float:
          // Only the four IEEE 754 binary widths listed here are passed on as float sorts.
          if (p.Size != 16 && p.Size != 32 && p.Size != 64 && p.Size != 128) {
            return internal(errors::ErrUnsupportedDataType, requested);
          }
          return smt::TypeFloat(p.Size);
        case ast::TypePrimitiveKind::String:
          return smt::TypeString;
        default:
          return internal(errors::ErrUnknownType, requested);
      }
    }
    case ast::NodeKind::TypeEnum: {
      // Set before the enumerators are checked, so the flag stays set even when the enum is then
      // refused.
      path.hasEnum = true;
      // An SMT-LIB datatype must have at least one constructor, so an enum without variants cannot
      // be declared.
      if (const auto& e = dynamic_cast<const ast::TypeEnum&>(*t).Enumerators; !e.has_value() || e->empty()) {
        return internal(errors::ErrUnsupportedASTNode, t);
      }
      if (auto err = registerType(path, t)) return err;
      return smtLibv2TypeNameAny;
    }
    case ast::NodeKind::TypeMap:
      // Unlike an array, a map is not registered here, and the sorts of its keys and values are
      // not made either.
      return smtLibv2TypeNamePointer;
    case ast::NodeKind::TypeArray: {
      const auto& a = dynamic_cast<const ast::TypeArray&>(*t);
      // Registration comes before the split, so static and dynamic arrays are both registered. A
      // static array is then encoded directly as an SMT array value, while a dynamic one is
      // reached through a pointer.
      if (auto err = registerType(path, t)) return err;
      if (!a.IsStatic()) return smtLibv2TypeNamePointer;
      return smtLibv2TypeArray(path, a.IndexType, a.Type);
    }
    case ast::NodeKind::TypeGenericParameter:
      return smtLibv2TypeNameAny;
    case ast::NodeKind::TypeVariadicParameter: {
      auto element = dynamic_cast<const ast::TypeVariadicParameter&>(*t).VariadicElementType();
      if (element.err) return element.err;
      return smtLibv2Type(path, element.value);
    }
    case ast::NodeKind::TypePointer: {
      auto boxed = smtLibv2PointerIsBoxed(path, t);
      if (boxed.err) return boxed.err;
      if (boxed.value) {
        // The box's field has the pointed-to sort: make it now, so that the
        // types it needs are registered too.
        auto inner = smtLibv2Type(path, dynamic_cast<const ast::TypePointer&>(*t).Type);
        if (inner.err) return inner.err;
        if (auto err = registerType(path, t)) return err;
      }
      // Boxed and unboxed pointers share this one sort; the pointed-to type does not show in it.
      return smtLibv2TypeNamePointer;
    }
    case ast::NodeKind::TypeStruct: {
      const auto& s = dynamic_cast<const ast::TypeStruct&>(*t);
      if (s.IsInterface()) return smtLibv2TypeNamePointer;
      // A class that declares type parameters is not registered by itself. The generic instance
      // case below registers the instance, with its arguments, instead.
      if (s.TypeParameters.empty()) {
        if (auto err = registerType(path, t)) return err;
      }
      return smtLibv2TypeNameAny;
    }
    case ast::NodeKind::TypeGenericInstance: {
      auto instance = std::dynamic_pointer_cast<ast::TypeGenericInstance>(t);
      // An instance of an interface holds no fields of its arguments' types:
      // its values are objects of the classes that implement it.
      auto declared = ast::ResolveStruct(path.scope, instance->Type);
      if (declared.err) return declared.err;
      const bool ofInterface = declared.value != nullptr && declared.value->IsInterface();
      for (const auto& argument : instance->TypeArguments) {
        // Skipping a null argument here does not accept it: the later loop passes it to
        // smtLibv2Type, which reports a missing type.
        if (argument == nullptr) continue;
        if (argument->KindId() == ast::NodeKind::TypeArray) {
          if (ofInterface) continue;
          return internal(errors::ErrUnsupportedType, argument);
        }
        if (argument->KindId() == ast::NodeKind::TypeWildcard) {
          // A wildcard stands for its bound where a sort is needed; only
          // instances of classes, whose subclasses' objects the engine
          // follows (see classInstanceOf), are taken.
          auto generic = ast::ResolveStruct(path.scope, instance->Type);
          if (generic.err) return generic.err;
          if (generic.value == nullptr || generic.value->IsInterface()) {
            return internal(errors::ErrUnsupportedType, argument);
          }
        }
      }
      if (auto err = instance->ScopeVisit(path.scope)) return err;
      // Leaves the instance's scope on every return below, including the error returns. It is
      // created only after ScopeVisit has succeeded, so a failed visit is not followed by an exit.
      struct Exit {
        Path& path;
        ast::TypeGenericInstance& instance;
        ~Exit() { instance.ScopeExit(path.scope); }
      } exit{path, *instance};
      auto generic = smtLibv2Type(path, instance->Type);
      if (generic.err) return generic.err;
      // The argument sorts themselves are dropped; they are made for their errors and for the
      // types they register. This runs before the instance is registered and while its scope is
      // still entered.
      for (const auto& argument : instance->TypeArguments) {
        auto s = smtLibv2Type(path, wildcardBound(argument));
        if (s.err) return s.err;
      }
      if (auto err = registerType(path, t)) return err;
      return smtLibv2TypeNameAny;
    }
    default:
      return internal(errors::ErrUnknownTypeKind, requested);
  }
}

}  // namespace

// Entry point for turning a type into a sort: it resolves references and aliases, lets
// sortOfResolved choose, then checks the choice. A null type, or one that resolves to null, is
// reported as missing.
base::Result<smt::TermPtr> smtLibv2Type(Path& path, const ast::TypePtr& typ) {
  if (typ == nullptr) return internal(errors::ErrMissingType, typ);
  auto r = ast::ResolveReferencesAndAliases(path.scope, typ);
  if (r.err) return r.err;
  if (r.value == nullptr) return internal(errors::ErrMissingType, typ);
  auto sort = sortOfResolved(path, typ, r.value);
  if (sort.err) return sort;
  // Cross-checks two separate decisions, isPointerLike and the sort just chosen, in both
  // directions. Giving a kind of type a new encoding therefore means changing both, or its sort is
  // refused here with an internal error.
  bool pointerLike = isPointerLike(r.value);
  if (pointerLike && sort.value != smtLibv2TypeNamePointer) {
    return internalError(base::NewError("pointer-like type should be encoded as pointer"), r.value);
  }
  if (!pointerLike && sort.value == smtLibv2TypeNamePointer) {
    return internalError(base::NewError("only pointer-like types should be encoded as pointer"), r.value);
  }
  return sort;
}

// Both sorts come from smtLibv2Type, so building an array sort also registers the types its index
// and elements need.
base::Result<smt::TermPtr> smtLibv2TypeArray(Path& path, const ast::TypePtr& indexType,
                                             const ast::TypePtr& valueType) {
  auto index = smtLibv2Type(path, indexType);
  if (index.err) return index.err;
  auto value = smtLibv2Type(path, valueType);
  if (value.err) return value.err;
  return smt::TypeArray(index.value, value.value);
}

smt::TermPtr smtLibv2ConstructPointer(Path& path, smt::TermPtr value) {
  // The counter goes up before it is used, so a count of 0 yields address 1, written as 00000001.
  // Each call takes a new address: calling twice with the same value creates two distinct objects.
  path.memoryObjectCount++;
  auto address = smtLibv2BitVectorLiteral(*memoryAddressType(), std::to_string(path.memoryObjectCount));
  return smt::List(smtLibv2ConstructorPointer, smt::False, address, std::move(value));
}

EncodedTerm smtLibv2ExpressionOrNil(Path& path, const ast::ExpressionPtr& e, const ast::TypePtr& /*typ*/) {
  // Only a Nil node is answered here, with the nil pointer term. All other expressions, a null one
  // included, are left to smtLibv2Expression.
  if (e != nullptr && e->KindId() == ast::NodeKind::Nil) return EncodedTerm{smtLibv2NilPointer, "", nullptr};
  return smtLibv2Expression(path, e);
}

// ---- Literals ----

smt::TermPtr smtLibv2BitVectorLiteral(const ast::TypePrimitive& typ, std::string_view value) {
  // Errors in this function are raised rather than returned, because the result is a bare term
  // with no room for an error. An unsized type is written with 256 bits.
  int width = typ.Size == 0 ? 256 : typ.Size;
  base::Result<std::string> hex;
  switch (typ.Kind) {
    case ast::TypePrimitiveKind::Int:
      hex = mathutil::DecimalToHex(value, width, typ.Unsigned);
      break;
    case ast::TypePrimitiveKind::Char:
      // Characters come as quoted text and are converted only at these three widths.
      if (width != 8 && width != 16 && width != 32) {
        hex = base::Result<std::string>(mathutil::ErrInvalidBitSize);
      } else {
        hex = mathutil::QuotedCharacterToHex(value, width, typ.Unsigned);
      }
      break;
    default:
      base::Raise(internalError(errors::ErrUnknownType, base::MakeData(std::string(ast::Text(typ.Kind)))));
  }
  if (hex.err) base::Raise(errors::NewCompoundError(hex.err, base::MakeData(std::string(value)), nullptr));
  std::string digits = hex.value;
  // The number of digits in a hex literal fixes its width in SMT-LIB, so short values need leading
  // zeros: "5" as an 8-bit integer must become 05, since a single digit would be a 4-bit vector.
  if (digits.size() < static_cast<size_t>(width / 4)) digits.insert(0, width / 4 - digits.size(), '0');
  // More digits than the width holds would give a term of another sort. For 8 bits the limit is
  // two digits, so a three-digit result such as 12c is raised as an overflow.
  if (digits.size() > static_cast<size_t>(width / 4)) {
    base::Raise(errors::NewCompoundError(mathutil::ErrOverflow, base::MakeData(std::string(value)), nullptr));
  }
  return smt::BitVectorLiteralHex(digits);
}

// Returns the first string literal under e that the solver's strings cannot hold, or null if there
// is none. Only the unsupported-character error counts; a literal that fails conversion for
// another reason is passed over here and reported by smtLibv2Literal.
std::shared_ptr<const ast::Literal> smtLibv2WideStringLiteral(const ast::ExpressionPtr& e) {
  std::shared_ptr<const ast::Literal> found;
  auto err = ast::Walk(e, nullptr, false, [&](ast::Scope*, const ast::NodePtr& n) -> std::pair<bool, base::ErrorPtr> {
    // Once a literal is found, later visits return at once, so a second match cannot replace the
    // first.
    if (found != nullptr) return {false, nullptr};
    auto literal = std::dynamic_pointer_cast<const ast::Literal>(n);
    if (literal != nullptr && literal->Type != nullptr && literal->Type->Kind == ast::TypePrimitiveKind::String &&
        parser::SMTLibv2StringFromGo(literal->Value).err == parser::ErrUnsupportedUnicode) {
      found = literal;
    }
    return {true, nullptr};
  });
  // A tree the walk cannot pass holds nothing this answer can vouch for.
  if (err) return nullptr;
  return found;
}

// Wraps the internal error in a problem of "unsupported" severity and quotes the string in the
// message. The literal must be owned by a shared pointer, because shared_from_this is used to
// attach it.
base::ErrorPtr smtLibv2WideStringProblem(const ast::Literal& literal) {
  return std::make_shared<errors::Problem>(
      internalError(parser::ErrUnsupportedUnicode, literal.shared_from_this()),
      "strings with characters above U+00FF are not supported: " + base::Quote(literal.Value),
      errors::ProblemSeverityUnsupported);
}

// Failures come back in the error field with a null term, except for integers and characters,
// whose bad values are raised by smtLibv2BitVectorLiteral. No case here produces additional text.
EncodedTerm smtLibv2Literal(Path& /*path*/, const ast::Literal& literal) {
  base::DataPtr data = literal.shared_from_this();
  if (literal.Type == nullptr) return EncodedTerm{nullptr, "", internal(errors::ErrMissingType, data)};
  switch (literal.Type->Kind) {
    case ast::TypePrimitiveKind::Int:
    case ast::TypePrimitiveKind::Char:
      return EncodedTerm{smtLibv2BitVectorLiteral(*literal.Type, literal.Value), "", nullptr};
    case ast::TypePrimitiveKind::Bool:
      // Only the model's own two texts; anything else is no boolean value.
      if (literal.Value == "true") return EncodedTerm{smt::True, "", nullptr};
      if (literal.Value == "false") return EncodedTerm{smt::False, "", nullptr};
      return EncodedTerm{nullptr, "", internal(errors::ErrMalformedData, data)};
    case ast::TypePrimitiveKind::Float: {
      // The decimal text is turned into sign, exponent and mantissa bits of the type's size here,
      // so the solver receives an exact bit pattern and does no rounding of its own.
      auto bits = mathutil::FormatFloatAsIEEEBinary(literal.Value, literal.Type->Size);
      if (bits.err) return EncodedTerm{nullptr, "", internalError(bits.err, data)};
      return EncodedTerm{smt::FloatLiteral(bits.sign, bits.exponent, bits.mantissa), "", nullptr};
    }
    case ast::TypePrimitiveKind::String: {
      auto quoted = parser::SMTLibv2StringFromGo(literal.Value);
      // The solver's strings hold the first 256 code points only: a refusal
      // of the path that needs the value, not a fault.
      if (quoted.err == parser::ErrUnsupportedUnicode)
        return EncodedTerm{nullptr, "", smtLibv2WideStringProblem(literal)};
      if (quoted.err) return EncodedTerm{nullptr, "", internalError(quoted.err, data)};
      return EncodedTerm{smt::Atom(quoted.value), "", nullptr};
    }
    default:
      return EncodedTerm{nullptr, "", internal(errors::ErrUnknownType, data)};
  }
}

// Builds an array that holds the zero value of valueType at every index. SMT arrays are total, so
// a position that was never written still reads as that value. A nil zero value becomes the nil
// pointer, and additional text from encoding the zero value is passed on to the caller.
EncodedTerm smtLibv2ArrayConstant(Path& path, const ast::TypePtr& indexType, const ast::TypePtr& valueType) {
  auto sort = smtLibv2TypeArray(path, indexType, valueType);
  if (sort.err) return EncodedTerm{nullptr, "", sort.err};
  auto zero = ast::ZeroValue(path.scope, valueType);
  if (zero.err) return EncodedTerm{nullptr, "", zero.err};
  auto encoded = smtLibv2ExpressionOrNil(path, zero.value, valueType);
  if (encoded.err) return encoded;
  return EncodedTerm{smt::AsConstant(sort.value, encoded.term), encoded.additional, nullptr};
}

MapConstants smtLibv2MapConstant(Path& path, const ast::TypeMap& mapType) {
  base::DataPtr self = mapType.shared_from_this();
  auto key = ast::ResolveReferencesAndAliases(path.scope, mapType.KeyType);
  if (key.err) return MapConstants{nullptr, nullptr, "", key.err};
  // Checked on the resolved key type, so an alias of an enum is refused as well.
  if (key.value != nullptr && key.value->KindId() == ast::NodeKind::TypeEnum) {
    return MapConstants{nullptr, nullptr, "", internal(errors::ErrUnsupportedTypeMap, self)};
  }
  // The keys array is indexed by an unsigned 8-bit number, which leaves room for 256 positions,
  // each starting as the key type's zero value.
  auto keys = smtLibv2ArrayConstant(path, ast::TypeIntegerUnsigned8, mapType.KeyType);
  if (keys.err) return MapConstants{nullptr, nullptr, "", keys.err};
  auto keySort = smtLibv2Type(path, mapType.KeyType);
  if (keySort.err) return MapConstants{nullptr, nullptr, "", keySort.err};
  auto valueSort = smtLibv2Type(path, mapType.ValueType);
  if (valueSort.err) return MapConstants{nullptr, nullptr, "", valueSort.err};
  // Entries are wrapped in a map-value sort instead of holding the plain value, so a key that was
  // never stored reads as undefined and can be told apart from one stored with a zero value.
  auto entrySort = smt::List(smtLibv2TypeNameMapValue, valueSort.value);
  // The undefined constructor takes no argument from which the solver could infer the value sort,
  // so it has to be annotated with the full entry sort.
  auto entries = smt::AsConstant(smt::TypeArray(keySort.value, entrySort),
                                 smt::As(smtLibv2ConstructorMapValueUndefined, entrySort));
  return MapConstants{entries, keys.term, keys.additional, nullptr};
}

}  // namespace quillmark::symbolicexecution
