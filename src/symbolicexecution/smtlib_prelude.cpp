// The prelude of a query: the map-entry datatype, the size-validity functions
// of dynamic arrays, the key search functions of maps and the character
// replace functions.
#include <algorithm>

#include "mathutil/mathutil.h"
#include "model/ast/resolve.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/character_tables.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace errors = model::errors;

namespace {

// Whether the array type or one of the array levels below it is dynamic.
bool hasDynamicLevel(const ast::TypePtr& t) {
  // The walk goes from the outer level inwards and stops at the first type that is no array, so a
  // non-array gives false and arrays held inside an element of another kind are not looked into.
  for (auto a = std::dynamic_pointer_cast<ast::TypeArray>(t); a != nullptr;
       a = std::dynamic_pointer_cast<ast::TypeArray>(a->Type)) {
    if (!a->IsStatic()) return true;
  }
  return false;
}

const smt::TermPtr atomSlice = smt::Atom("slice");
const smt::TermPtr atomI = smt::Atom("i");

// The solver's texts hold the characters up to U+00FF.
constexpr int32_t textCharacterMaximum = 0xFF;

// The code a character code k converts to, for the characters of the
// solver's alphabet whose conversion stays in it (the engine keeps texts
// with any other character away from the conversion).
smt::TermPtr characterCaseTerm(bool upper, const smt::TermPtr& k) {
  // The term is built from the inside out: k itself is the last else, so a code that no range
  // matches converts to itself.
  smt::TermPtr out = k;
  auto ranges = CharacterCaseRanges(upper);
  // Walking the ranges backwards leaves the first one as the outermost test, so where ranges
  // overlap the earlier one wins.
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
    if (it->low > textCharacterMaximum) continue;
    // A range that crosses the limit is cut, not dropped: one from 0xF0 to 0x110 is tested only up
    // to 0xFF.
    const int32_t high = std::min<int32_t>(it->high, textCharacterMaximum);
    // The shift is constant over a range, so checking its two ends covers every code between. One
    // end leaving 0 to 0xFF drops the whole range: with a shift of 1, a range that ends at 0xFF
    // would reach 0x100, so all its codes fall through.
    if (it->low + it->delta < 0 || high + it->delta > textCharacterMaximum) continue;
    smt::Terms condition{smt::LessOrEqual(smt::Integer(std::to_string(it->low)), k),
                         smt::LessOrEqual(k, smt::Integer(std::to_string(high)))};
    // A range with a step covers every step-th code counted from low: low 100 and step 2 match
    // 100, 102 and 104, while 101 fails the remainder test and goes on to the next range.
    if (it->step != 1) {
      condition.push_back(smt::Equals(smt::List(smt::Atom("mod"), smt::Minus(k, smt::Integer(std::to_string(it->low))),
                                                smt::Integer(std::to_string(it->step))),
                                      smt::Integer("0")));
    }
    // SMT-LIB numerals carry no sign, so the magnitude is written and the sign picks the
    // operation: a shift of -32 becomes k minus 32.
    const auto delta = smt::Integer(std::to_string(it->delta < 0 ? -it->delta : it->delta));
    out = smt::If(smt::And(std::move(condition)), it->delta < 0 ? smt::Minus(k, delta) : smt::Plus(k, delta), out);
  }
  return out;
}

}  // namespace

// One parametric declaration serves every map type, hence the return at the first map found; a
// second declaration of the same name would be an error. Without a map nothing is written.
void smtLibv2QuillmarkStdlib(Path& path, std::string& out) {
  for (const auto& t : path.typesSorted.Items()) {
    if (t != nullptr && t->KindId() == ast::NodeKind::TypeMap) {
      auto typeValue = smt::Atom("TypeValue");
      out += smt::DeclareDatatypes(
          smt::List(smt::List(smtLibv2TypeNameMapValue, smt::Atom("1"))),
          smt::List(smt::ParameterizedConstructors(
              smt::List(typeValue),
              smt::List(smt::List(smtLibv2ConstructorMapValueUndefined),
                        smt::List(smtLibv2ConstructorMapValueDefined, smt::List(smtLibv2FieldMapValueValue, typeValue))))));
      return;
    }
  }
}

// All types share one handled set, so an inner array type reached from several outer ones is
// defined once. On an error, out keeps the text of the types already done.
base::ErrorPtr smtLibv2QuillmarkStdlibTypeArray(Path& path, std::string& out) {
  std::set<std::string> handled;
  bool any = false;
  // The list may grow while sorts are made; walk what is there now.
  auto types = path.typesSorted.Items();
  for (const auto& t : types) {
    if (t == nullptr || t->KindId() != ast::NodeKind::TypeArray || !hasDynamicLevel(t)) continue;
    auto text = smtLibv2ArraySizeConstrainingFunctions(path, t, "", handled);
    if (text.err) return text.err;
    out += text.value;
    any = true;
  }
  if (any) out += "\n";
  return nullptr;
}

// Works from the outer level inwards and puts each level's functions in front of those gathered so
// far, because an outer check calls the inner one and SMT-LIB wants a function defined before its
// use.
base::Result<std::string> smtLibv2ArraySizeConstrainingFunctions(Path& path, const ast::TypePtr& arrayType,
                                                                 std::string functions,
                                                                 std::set<std::string>& handled) {
  for (ast::TypePtr current = arrayType;;) {
    auto a = std::dynamic_pointer_cast<ast::TypeArray>(current);
    // Reached only when the argument itself is no array: the loop goes on only into a level
    // already known to be one.
    if (a == nullptr) return functions;
    std::string id = smtLibv2TypeIDString(current);
    // A level met before had its inner levels written in the same run, so the walk can end here.
    if (!handled.insert(id).second) return functions;
    if (a->IndexType == nullptr ||
        (a->IndexType->Kind != ast::TypePrimitiveKind::Int && a->IndexType->Kind != ast::TypePrimitiveKind::Char)) {
      return internalError(errors::ErrUnsupportedTypeKind, current);
    }
    auto indexSort = smtLibv2Type(path, a->IndexType);
    if (indexSort.err) return indexSort.err;
    const ast::TypePrimitive& index = *a->IndexType;

    // A dynamic level takes its Any value; a fixed level (nested in or around
    // a dynamic one) takes its solver array, whose length is its size.
    smt::TermPtr parameterSort = smtLibv2TypeNameAny;
    smt::TermPtr length;
    smt::TermPtr elements = atomSlice;
    smt::TermPtr condition;
    if (a->IsStatic()) {
      auto sort = smtLibv2Type(path, current);
      if (sort.err) return sort.err;
      parameterSort = sort.value;
      length = smtLibv2BitVectorLiteral(index, std::to_string(a->Size));
    } else {
      length = smtLibv2SliceLength(*a, atomSlice);
      elements = smtLibv2SliceArray(*a, atomSlice);
      // The bound is the smaller of the largest index value and arraySizeMaximum, as a length
      // beyond the index type's range could not be written as a literal of its width.
      mpz_class maximum = mathutil::MaxInt(index.Size, index.Unsigned);
      if (maximum > arraySizeMaximum) maximum = arraySizeMaximum;
      // The comparison is unsigned so that a negative length fails too: in 8 bits, -1 reads as
      // 255, which is above the signed maximum of 127.
      condition = smt::BitVectorUnsignedLessOrEqual(length, smtLibv2BitVectorLiteral(index, maximum.get_str()));
    }
    auto parameters = smt::List(smt::List(atomSlice, parameterSort));
    auto mainName = smt::Symbol("is-valid-array-" + id);

    auto element = std::dynamic_pointer_cast<ast::TypeArray>(a->Type);
    if (element == nullptr) {
      // With no array below, there are no elements to visit: a dynamic level checks its length
      // only, and a fixed one, which has no condition, is valid as it stands.
      functions.insert(0, smt::DefineFunction(mainName, parameters, smt::TypeBool,
                                              condition != nullptr ? condition : smt::True));
      return functions;
    }
    auto zero = smtLibv2BitVectorLiteral(index, "0");
    auto one = smtLibv2BitVectorLiteral(index, "1");
    // The recursion counts i down from the length to zero and checks element i - 1, so a length of
    // 3 visits 2, 1 and 0. The test for zero comes first, which keeps the subtraction from
    // wrapping.
    auto previous = smt::BitVectorSubtract(atomI, one);
    auto x = smt::ArraySelect(elements, previous);
    // A fixed element lies in the array directly, while a dynamic one is a pointer: nil counts as
    // valid, and only otherwise are its contents checked.
    smt::TermPtr check = element->IsStatic()
                             ? smtLibv2IsValidArray(x, a->Type)
                             : smt::If(smt::List(smtLibv2FieldPointerIsNil, x), smt::True,
                                       smtLibv2IsValidArray(smt::List(smtLibv2FieldPointerContents, x), a->Type));
    auto recName = smt::Symbol("is-valid-array-rec-" + id);
    std::string rec = smt::DefineFunctionRecursive(
        recName, smt::List(smt::List(atomSlice, parameterSort), smt::List(atomI, indexSort.value)), smt::TypeBool,
        smt::If(smt::Equals(atomI, zero), smt::True, smt::And({check, smt::List(recName, atomSlice, previous)})));
    auto all = smt::List(recName, atomSlice, length);
    std::string main = smt::DefineFunction(mainName, parameters, smt::TypeBool,
                                           condition != nullptr ? smt::And({condition, all}) : all);
    // The main function calls the recursive one, so that goes first; both precede the outer
    // levels' text, which calls this main function.
    functions.insert(0, rec + main);
    current = a->Type;
  }
}

base::ErrorPtr smtLibv2QuillmarkStdlibTypeMap(Path& path, std::string& out) {
  // requiresExistsKey is a sorted map: the identifiers come in byte order.
  for (const auto& [id, mapType] : path.requiresExistsKey) {
    auto text = smtLibv2MapExistsKeyFunction(path, *mapType);
    if (text.err) return text.err;
    out += text.value;
  }
  out += "\n";
  return nullptr;
}

// Defines a linear search from keyIndex upwards; a caller that wants the whole map searched has to
// start at zero.
base::Result<std::string> smtLibv2MapExistsKeyFunction(Path& path, const ast::TypeMap& mapType) {
  auto keySort = smtLibv2Type(path, mapType.KeyType);
  if (keySort.err) return keySort.err;
  auto key = smt::Atom("key");
  auto name = smt::Atom("name");
  auto keyIndex = smt::Atom("keyIndex");
  auto function = smtLibv2FunctionExistsKeyInMapName(mapType);
  // The end test comes before the key test, so a match in a slot at or past the map's length is
  // not counted, and a map of length zero gives false at once.
  auto body = smt::If(
      smt::BitVectorUnsignedGreaterOrEqual(keyIndex, smtLibv2MapLength(mapType, name)), smt::False,
      smt::If(smt::Equals(smt::ArraySelect(smtLibv2MapKeys(mapType, name), keyIndex), key), smt::True,
              smt::List(function, key, name, smt::BitVectorAdd(keyIndex, smt::BitVectorLiteralHex("01")))));
  // The index is 8 bits wide, and so must the map's length be, since bit vectors compare only at
  // equal width. No length exceeds 255, so the index meets it before the addition could wrap.
  return smt::DefineFunctionRecursive(
      function,
      smt::List(smt::List(key, keySort.value), smt::List(name, smtLibv2TypeNameAny),
                smt::List(keyIndex, smt::TypeBitVector(8))),
      smt::TypeBool, body);
}

void smtLibv2QuillmarkStdlibExpressionReplace(Path& path, std::string& out) {
  if (!path.hasReplaceConstraint) return;
  auto s = smt::Atom("s");
  auto oldChar = smt::Atom("old");
  auto newChar = smt::Atom("new");
  auto t = smt::Atom("t");
  auto byte = smt::TypeBitVector(8);
  auto parameters = smt::List(smt::List(s, smt::TypeString), smt::List(oldChar, byte), smt::List(newChar, byte));
  auto oldText = smt::StringFromCode(smt::ConvertBitVectorToInt(8, oldChar));
  auto newText = smt::StringFromCode(smt::ConvertBitVectorToInt(8, newChar));
  const auto& rec = smtLibv2FunctionReplaceAllCharactersInStringRec;
  // Each call replaces the first occurrence only and then searches again: replacing a by b turns
  // aab into bab and then bbb, where the recursion ends.
  out += smt::DefineFunctionRecursive(
      rec, parameters, smt::TypeString,
      smt::If(smt::StringContains(s, oldText),
              smt::List(rec, smt::StringReplace(s, oldText, newText), oldChar, newChar), s));
  // Equal characters are handled before the recursion, which would otherwise never end, as each
  // replacement would leave the text unchanged. The let names the result so that it can be tested
  // and returned without repeating the call.
  out += smt::DefineFunction(
      smtLibv2FunctionReplaceAllCharactersInString, parameters, smt::TypeString,
      smt::If(smt::Equals(oldChar, newChar), s,
              smt::Let(smt::List(smt::List(t, smt::List(rec, s, oldChar, newChar))),
                       smt::If(smt::StringContains(t, oldText), smt::StringLiteral(""), t))));
}

// The definitions and the calls both take the name from here, so the two cannot drift apart; the
// two functions below serve the same end.
smt::TermPtr smtLibv2FunctionTextCase(bool upper) {
  static const smt::TermPtr toUpper = smt::Atom("text-to-upper-case");
  static const smt::TermPtr toLower = smt::Atom("text-to-lower-case");
  return upper ? toUpper : toLower;
}

smt::TermPtr smtLibv2FunctionTextCaseOf(bool upper) {
  static const smt::TermPtr toUpper = smt::Atom("text-is-upper-case-of");
  static const smt::TermPtr toLower = smt::Atom("text-is-lower-case-of");
  return upper ? toUpper : toLower;
}

smt::TermPtr smtLibv2FunctionCharacterCase(bool upper) {
  static const smt::TermPtr toUpper = smt::Atom("character-to-upper-case");
  static const smt::TermPtr toLower = smt::Atom("character-to-lower-case");
  return upper ? toUpper : toLower;
}

// One character after the other, as the solver has no map over texts.
void smtLibv2QuillmarkStdlibTextCase(Path& path, std::string& out) {
  if (!path.hasTextCaseConstraint) return;
  auto s = smt::Atom("s");
  auto k = smt::Atom("k");
  // Both directions are written whichever one the path uses, as the flag does not tell them apart.
  for (const bool upper : {true, false}) {
    const auto function = smtLibv2FunctionTextCase(upper);
    const auto character = smtLibv2FunctionCharacterCase(upper);
    // This one comes first because the text function and the relation below both call it. Its
    // parameter has to be the same k that the body is built over.
    out += smt::DefineFunction(character, smt::List(smt::List(k, smt::Atom("Int"))), smt::Atom("Int"),
                               characterCaseTerm(upper, k));
    // The rest starts at position 1 and is one shorter than s: for abc it is the two characters
    // bc. It is used only in the branch where s has a character.
    auto rest = smt::StringSubstring(s, smt::Integer("1"), smt::Minus(smt::StringLength(s), smt::Integer("1")));
    auto first = smt::StringFromCode(smt::List(character, smt::StringToCode(smt::StringAt(s, smt::Integer("0")))));
    // Unfolds once per character, each step joining one converted character to the converted rest,
    // and stops at length zero.
    out += smt::DefineFunctionRecursive(
        function, smt::List(smt::List(s, smt::TypeString)), smt::TypeString,
        smt::If(smt::Equals(smt::StringLength(s), smt::Integer("0")), smt::StringLiteral(""),
                smt::StringConcat(first, smt::List(function, rest))));
    // The same conversion as a relation of two texts, position by position:
    // without the concatenations, the solver checks a converted text the
    // code made at a fraction of the cost.
    const auto relation = smtLibv2FunctionTextCaseOf(upper);
    auto t = smt::Atom("t");
    auto i = smt::Atom("i");
    auto code = [&](const smt::TermPtr& x) { return smt::StringToCode(smt::StringAt(x, i)); };
    // The walk starts at the i the caller passes and is bounded by the length of s alone, so
    // characters of t beyond that length are not constrained here.
    out += smt::DefineFunctionRecursive(
        relation, smt::List(smt::List(s, smt::TypeString), smt::List(t, smt::TypeString), smt::List(i, smt::Atom("Int"))),
        smt::TypeBool,
        smt::If(smt::GreaterOrEqual(i, smt::StringLength(s)), smt::True,
                smt::And({smt::Equals(code(t), smt::List(character, code(s))),
                          smt::List(relation, s, t, smt::Plus(i, smt::Integer("1")))})));
  }
}

}  // namespace quillmark::symbolicexecution
