// The SMT-LIB encoding of a path: sorts and term builders, literals, the
// prelude (datatypes and helper functions), the type-constraining functions,
// the Any constructors, the constraints of declarations and the assembly of
// the two queries. Every term is built with model/smtlib; every name that
// comes from the analysed code (variables, type identifiers, fields,
// enumerators) goes through smtlib::Symbol, so it is quoted or refused.
//
// Operations that take a Path read its scope and may register types in it
// (AddType), set hasEnum or hand out memory addresses; a path belongs to one
// thread at a time. Errors are returned; broken invariants raise.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "model/ast/kinds.h"
#include "model/smtlib/smtlib.h"
#include "symbolicexecution/smtlib_expression.h"
#include "symbolicexecution/smtlib_types.h"

namespace quillmark::symbolicexecution {

class Path;
namespace smt = model::smtlib;

// An internal error of the encoding as a plain error value.
[[nodiscard]] base::ErrorPtr internalError(base::ErrorPtr err, base::DataPtr data = nullptr);

// ---- Fixed names of the encoding (made once, shared, never changed) ----

inline const smt::TermPtr smtLibv2TypeNameAny = smt::Atom("Any");
inline const smt::TermPtr smtLibv2InvalidAny = smt::Atom("invalidAny");
inline const smt::TermPtr smtLibv2TypeNamePointer = smt::Atom("Pointer");
inline const smt::TermPtr smtLibv2ConstructorPointer = smt::Atom("mkPointer");
inline const smt::TermPtr smtLibv2FieldPointerIsNil = smt::Atom("is-nil");
inline const smt::TermPtr smtLibv2MemoryAddressIdentifier = smt::Atom("@@address");
inline const smt::TermPtr smtLibv2FieldPointerContents = smt::Atom("*");
inline const smt::TermPtr smtLibv2NilPointer = smt::Atom("nil-pointer");
inline const smt::TermPtr smtLibv2NilAddress = smt::Atom("#x00000000");
inline const smt::TermPtr smtLibv2NilPointerValue =
    smt::List(smtLibv2ConstructorPointer, smt::True, smtLibv2NilAddress, smtLibv2InvalidAny);
inline const smt::TermPtr smtLibv2StringLengthMaximum = smt::Atom("256");
inline const smt::TermPtr smtLibv2TypeNameMapValue = smt::Atom("@MapValue");
inline const smt::TermPtr smtLibv2ConstructorMapValueDefined = smt::Atom("@MapValue");
inline const smt::TermPtr smtLibv2ConstructorMapValueUndefined = smt::Atom("@MapValueUndefined");
inline const smt::TermPtr smtLibv2FieldMapValueValue = smt::Atom("value");
// Prefix of the key search helpers; each map sort has its own, named with the
// map's identifier appended (smtLibv2FunctionExistsKeyInMapName).
inline const std::string smtLibv2FunctionExistsKeyInMap = "exists-key-in-map-rec";
inline const smt::TermPtr smtLibv2FunctionReplaceAllCharactersInString =
    smt::Atom("replace-all-characters-in-string");
inline const smt::TermPtr smtLibv2FunctionReplaceAllCharactersInStringRec =
    smt::Atom("replace-all-characters-in-string-rec");
// Dynamic arrays that a test writes hold at most this many elements (fewer
// for narrow indexes); see ArrayLengths.
inline constexpr int64_t arraySizeMaximum = 511;

// Dynamic arrays that the code makes hold at most this many elements (fewer
// for narrow indexes): far above what code makes for buffers and tables,
// and an array the test run can always allocate (a length the solver picks
// for an input the code sizes an array by must not exhaust its memory).
inline constexpr int64_t madeArraySizeMaximum = int64_t{1} << 20;

// What the type constraints of a value allow the lengths of the dynamic
// arrays in it. A test writes its inputs, so an input is bounded by
// arraySizeMaximum (Bounded: the size-validity functions is-valid-array-<id>
// and the functions type-constraints-<id>). A value the code computed holds
// its arrays at the lengths the code gave them (AsMade: up to
// madeArraySizeMaximum, nested levels unchecked, through the functions
// made-value-constraints-<id>): a buffer of 8192 bytes is no contradiction.
// The results a test prints are Bounded first; where the language's tests
// write long arrays of numbers compactly, a path that needs longer ones is
// solved again with them AsMade (Path::resultsAsMade).
enum class ArrayLengths { Bounded, AsMade };

// The 32-bit unsigned type of memory addresses.
[[nodiscard]] const model::ast::TypePrimitivePtr& memoryAddressType();

// ---- Builders (pure; <id> is the identifier of the type they are about) ----

// (<id> values length)
[[nodiscard]] smt::TermPtr smtLibv2ConstructSlice(const model::ast::TypeArray& arrayType, smt::TermPtr values,
                                                  smt::TermPtr length);
// (<id>.array slice), (<id>.slice-length slice)
[[nodiscard]] smt::TermPtr smtLibv2SliceArray(const model::ast::TypeArray& arrayType, smt::TermPtr slice);
[[nodiscard]] smt::TermPtr smtLibv2SliceLength(const model::ast::TypeArray& arrayType, smt::TermPtr slice);
// (ite (is-nil p) 0 (<id>.slice-length (* p))): the length of a dynamic array
// given as its Pointer.
[[nodiscard]] smt::TermPtr smtLibv2SliceLengthNilable(const model::ast::TypeArray& arrayType, smt::TermPtr pointer);
// (<id> length entries keys) and its three selectors.
[[nodiscard]] smt::TermPtr smtLibv2ConstructMap(const model::ast::TypeMap& mapType, smt::TermPtr length,
                                                smt::TermPtr entries, smt::TermPtr keys);
[[nodiscard]] smt::TermPtr smtLibv2MapLength(const model::ast::TypeMap& mapType, smt::TermPtr map);
[[nodiscard]] smt::TermPtr smtLibv2MapEntries(const model::ast::TypeMap& mapType, smt::TermPtr map);
[[nodiscard]] smt::TermPtr smtLibv2MapKeys(const model::ast::TypeMap& mapType, smt::TermPtr map);
// (<id>.<fieldName> value), the identifier of typ as passed.
[[nodiscard]] smt::TermPtr smtLibv2FieldAccess(const model::ast::TypePtr& typ, const std::string& fieldName,
                                               smt::TermPtr value);
// (is-<id> value): the tester of the type's Any constructor.
[[nodiscard]] smt::TermPtr smtLibv2IsType(const model::ast::TypePtr& typ, smt::TermPtr value);
// (is-valid-array-<id> value)
[[nodiscard]] smt::TermPtr smtLibv2IsValidArray(smt::TermPtr value, const model::ast::TypePtr& typ);
// (@T<name> @E<name>@e<variant>): the Any value of one enumerator.
[[nodiscard]] smt::TermPtr smtLibv2ConstructEnum(const model::ast::TypeEnum& enumType, const std::string& variant);
// The sort of an enum's own datatype: @E<name>.
[[nodiscard]] smt::TermPtr smtLibv2EnumSort(const model::ast::TypeEnum& enumType);
// exists-key-in-map-rec-<M>: the key search helper of one map sort, and its
// call (exists-key-in-map-rec-<M> key map #x00).
[[nodiscard]] smt::TermPtr smtLibv2FunctionExistsKeyInMapName(const model::ast::TypeMap& mapType);
[[nodiscard]] smt::TermPtr smtLibv2ExistsKeyInMap(const model::ast::TypeMap& mapType, smt::TermPtr key,
                                                  smt::TermPtr map);
// (<id>.value any): the value inside the Any box of a pointer to a type that
// has no Any constructor of its own (see smtLibv2PointerIsBoxed).
[[nodiscard]] smt::TermPtr smtLibv2BoxValue(const model::ast::TypePtr& pointerType, smt::TermPtr any);

// ---- Sorts and memory objects (on a path) ----

// The sort of typ; registers the types it needs (see the engine section of
// docs/architecture.md). Errors are returned (internal errors carrying the
// type, except ErrTypeHasPrimitiveWithSizeZero).
[[nodiscard]] base::Result<smt::TermPtr> smtLibv2Type(Path& path, const model::ast::TypePtr& typ);
// (Array <index sort> <value sort>)
[[nodiscard]] base::Result<smt::TermPtr> smtLibv2TypeArray(Path& path, const model::ast::TypePtr& indexType,
                                                           const model::ast::TypePtr& valueType);
// (mkPointer false <next address of the path> value)
[[nodiscard]] smt::TermPtr smtLibv2ConstructPointer(Path& path, smt::TermPtr value);
// "nil-pointer" for the model's nil, else the expression's encoding.
[[nodiscard]] EncodedTerm smtLibv2ExpressionOrNil(Path& path, const model::ast::ExpressionPtr& e,
                                                  const model::ast::TypePtr& typ);
// Whether a pointer type (resolved) points to a type whose values are no Any
// values of their own (primitives, fixed arrays, pointers, maps, dynamic
// arrays): such a pointer's Any value is a box with one field "value", and
// the pointer type is registered for the box's constructor. Pointers to
// structs, enums and generic instances point at the struct's own Any value.
[[nodiscard]] base::Result<bool> smtLibv2PointerIsBoxed(Path& path, const model::ast::TypePtr& pointerType);

// ---- Literals ----

// "#x…" of value (decimal text; for characters also a quoted character) at
// the type's width (0: 256 bits). Conversion failures raise.
[[nodiscard]] smt::TermPtr smtLibv2BitVectorLiteral(const model::ast::TypePrimitive& typ, std::string_view value);
[[nodiscard]] EncodedTerm smtLibv2Literal(Path& path, const model::ast::Literal& literal);
// The first string literal in e (e included) holding a character beyond the
// solver's alphabet, or null; and the refusal that such a literal gives the
// path that needs its value.
[[nodiscard]] std::shared_ptr<const model::ast::Literal> smtLibv2WideStringLiteral(const model::ast::ExpressionPtr& e);
[[nodiscard]] base::ErrorPtr smtLibv2WideStringProblem(const model::ast::Literal& literal);
// ((as const (Array <index> <value>)) <zero of value>)
[[nodiscard]] EncodedTerm smtLibv2ArrayConstant(Path& path, const model::ast::TypePtr& indexType,
                                                const model::ast::TypePtr& valueType);
struct MapConstants {
  smt::TermPtr entries;
  smt::TermPtr keys;
  std::string additional;
  base::ErrorPtr err;
};
// The entries and keys arrays of an empty map. An enum key type is refused
// (ErrUnsupportedTypeMap with the map type): its zero value has no Any form.
[[nodiscard]] MapConstants smtLibv2MapConstant(Path& path, const model::ast::TypeMap& mapType);

// ---- Prelude ----

// The map-entry datatype, when the type list holds a map type.
void smtLibv2QuillmarkStdlib(Path& path, std::string& out);
// The size-validity functions of the dynamic arrays among the used types,
// then a line break when any were written.
[[nodiscard]] base::ErrorPtr smtLibv2QuillmarkStdlibTypeArray(Path& path, std::string& out);
// The definitions of arrayType and of its nested array levels in front of
// functions; identifiers in handled are skipped (and added).
[[nodiscard]] base::Result<std::string> smtLibv2ArraySizeConstrainingFunctions(
    Path& path, const model::ast::TypePtr& arrayType, std::string functions, std::set<std::string>& handled);
// One key search function per map sort recorded in requiresExistsKey (by
// identifier), then always one line break.
[[nodiscard]] base::ErrorPtr smtLibv2QuillmarkStdlibTypeMap(Path& path, std::string& out);
[[nodiscard]] base::Result<std::string> smtLibv2MapExistsKeyFunction(Path& path, const model::ast::TypeMap& mapType);
// The two character replace functions, when the path encoded a replace.
void smtLibv2QuillmarkStdlibExpressionReplace(Path& path, std::string& out);
// The case conversion functions of texts, when the path encoded one.
void smtLibv2QuillmarkStdlibTextCase(Path& path, std::string& out);
// The solver function that converts a text to upper (lower) case.
[[nodiscard]] smt::TermPtr smtLibv2FunctionTextCase(bool upper);
// The solver function that converts one character's code (Int, -1 for
// none, which stays) to upper (lower) case, as the text's conversion
// converts each of its characters.
[[nodiscard]] smt::TermPtr smtLibv2FunctionCharacterCase(bool upper);
// The solver predicate (s t i) that holds when every character of t from
// position i on is the upper (lower) case of s's character there; with
// equal lengths and i = 0, t is s converted.
[[nodiscard]] smt::TermPtr smtLibv2FunctionTextCaseOf(bool upper);

// ---- Type-constraining functions ----

using TypeVisitCounter = std::map<std::string, int>;
// The constraint expression of value for typ; null when typ has none.
[[nodiscard]] base::Result<smt::TermPtr> smtLibv2TypeConstrainingExpression(
    Path& path, smt::TermPtr value, const model::ast::TypePtr& typ, TypeVisitCounter& visited,
    ArrayLengths lengths = ArrayLengths::Bounded);
struct TypeConstrainingFunction {
  smt::TermPtr signature;  // null: the type has no function
  smt::TermPtr body;
  base::ErrorPtr err;
};
[[nodiscard]] TypeConstrainingFunction smtLibv2TypeConstrainingFunction(Path& path, const model::ast::TypePtr& typ,
                                                                        ArrayLengths lengths = ArrayLengths::Bounded);
// (type-constraints-<id> value), or (made-value-constraints-<id> value).
[[nodiscard]] smt::TermPtr smtLibv2TypeConstraintCall(smt::TermPtr value, const model::ast::TypePtr& typ,
                                                      ArrayLengths lengths = ArrayLengths::Bounded);
// Whether the type constraints of typ bound the length of a dynamic array
// (typ's own, or one reached through elements, fields or pointers): only
// then do its two families of functions differ.
[[nodiscard]] base::Result<bool> smtLibv2TypeBoundsArrayLengths(Path& path, const model::ast::TypePtr& typ);
// The family of functions a call of typ's constraints under lengths names:
// AsMade only where it differs from Bounded, and then typ's function of that
// family is recorded for the query (Path::asMadeConstraintTypes).
[[nodiscard]] base::Result<ArrayLengths> smtLibv2UseTypeConstraints(Path& path, const model::ast::TypePtr& typ,
                                                                    ArrayLengths lengths);
// One assert for a value of typ, or "" when typ has no restriction.
[[nodiscard]] base::Result<std::string> smtLibv2TypeConstraints(Path& path, smt::TermPtr value,
                                                                const model::ast::TypePtr& typ,
                                                                ArrayLengths lengths = ArrayLengths::Bounded);
// The same for a value that a declaration gives: a pointer to a class may
// also hold an object of a registered subclass.
[[nodiscard]] base::Result<std::string> smtLibv2ValueTypeConstraints(Path& path, smt::TermPtr value,
                                                                     const model::ast::TypePtr& typ,
                                                                     ArrayLengths lengths = ArrayLengths::Bounded);
// The type constraints of an input (a declaration without a value): those of
// its type, except that an input declared as Object may also hold a text.
[[nodiscard]] base::Result<std::string> smtLibv2InputTypeConstraints(Path& path, smt::TermPtr value,
                                                                     const model::ast::TypePtr& typ);
// (< (str.len value) 256), for strings of every type. That every character
// of a Go string (UTF-8 code units) is a byte, so that positions, lengths and
// characters of the query are those of the program's bytes, is the solver's
// own rule: z3 runs with an alphabet of 256 characters (solver::Z3Arguments).
[[nodiscard]] smt::TermPtr smtLibv2StringSizeConstraints(smt::TermPtr value);

// ---- Any constructors ----

// The Any constructor of one used type (null: none); an enum also appends
// its datatype declaration to enumDeclarations.
[[nodiscard]] base::Result<smt::TermPtr> smtLibv2TypeConstructors(Path& path, const model::ast::TypePtr& typ,
                                                                  std::vector<std::string>& enumDeclarations);

// ---- Constraints of one node ----

struct ConstraintText {
  std::string main;
  std::string additional;
  base::ErrorPtr err;
};
// A boolean expression: an assert. A declaration: its constant, value,
// type and size constraints (its first name and type only). A declaration
// with a value holds arrays of the lengths valueLengths allows (one without
// is an input: Bounded).
[[nodiscard]] ConstraintText smtLibv2Constraint(Path& path, const model::ast::NodePtr& node,
                                                ArrayLengths valueLengths = ArrayLengths::AsMade);
[[nodiscard]] base::Result<std::string> smtLibv2SizeConstraints(Path& path,
                                                                const model::ast::StatementDeclaration& declaration);
[[nodiscard]] base::ErrorPtr smtLibv2SizeConstraintsForDeclaration(Path& path, std::string& out,
                                                                   const std::string& name, smt::TermPtr variable,
                                                                   const model::ast::TypePtr& typ);

// ---- Queries ----

// The constraint pass over the path's constraint list.
[[nodiscard]] base::ErrorPtr smtLibv2Constraints(Path& path, std::string& out);

// Calls visit with every text the nodes of n hold and the name of the field
// that holds it (a variable's "Name", a reference's "Reference"), types left
// out, each node once.
void ForEachNodeText(const model::ast::NodePtr& n,
                     const std::function<void(std::string_view field, const std::string& text)>& visit);
// The frame (enum datatypes, option, datatypes, nil pointer, helpers,
// type-constraining functions) in front of formula.
[[nodiscard]] base::Result<std::string> smtLibv2Finish(Path& path, const std::string& formula, bool produceModels);
// Whether the path's constraints can hold together (no model).
[[nodiscard]] base::Result<std::string> SATSMTLibv2(Path& path);
// SATSMTLibv2, asking also for the value of the declared constant name.
[[nodiscard]] base::Result<std::string> SATSMTLibv2WithValue(Path& path, const std::string& name);
// The constraints, results, exception, goals, check-sat, get-value of every
// input and output, and get-model.
[[nodiscard]] base::Result<std::string> SMTLibv2(Path& path);
// The query text without the assertions within [from, to) that share no
// declared constant with anything outside that range (see SMTLibv2).
[[nodiscard]] std::string withoutUnlinkedAssertions(const std::string& text, size_t from, size_t to);
// The call variables of one mock (and of mocks nested in its results)
// appended to list.
[[nodiscard]] base::Result<smt::Terms> addMockParameters(Path& path, const model::ast::Mock& mock,
                                                         const model::ast::VariablePtr& variable, smt::Terms list);

}  // namespace quillmark::symbolicexecution
