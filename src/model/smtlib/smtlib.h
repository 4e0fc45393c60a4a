// The SMT-LIB symbols every formula is made of, and the builders of terms and
// of command lines. Query writers build every formula through these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/smtlib/term.h"

namespace quillmark::model::smtlib {

// Shared symbol terms, made once and never changed.
inline const TermPtr False = Atom("false");
inline const TermPtr True = Atom("true");
inline const TermPtr TypeBool = Atom("Bool");
inline const TermPtr TypeFloat16 = Atom("Float16");
inline const TermPtr TypeFloat32 = Atom("Float32");
inline const TermPtr TypeFloat64 = Atom("Float64");
inline const TermPtr TypeFloat128 = Atom("Float128");
inline const TermPtr TypeString = Atom("String");

// "(check-sat)" and "(get-model)", each followed by a line break.
inline const std::string CheckSat = FormatTopLevel(List(Atom("check-sat")));
inline const std::string GetModel = FormatTopLevel(List(Atom("get-model")));

using Terms = std::vector<TermPtr>;

// ---- Names from the analysed code ----

// Whether name is a simple SMT-LIB symbol (letters, digits and
// ~!@$%^&*_-+=<>.?/, not starting with a digit), which needs no quoting.
[[nodiscard]] bool IsSimpleSymbol(std::string_view name);
// The symbol atom of a name that may come from the analysed code: the name
// itself when simple, else the name between "|" bars. A name that cannot be
// quoted (empty, or holding "|" or "\") raises ErrUnsupportedOperand.
[[nodiscard]] TermPtr Symbol(std::string_view name);

// ---- Command lines: the command's indented form and one line break ----

[[nodiscard]] std::string Assert(const TermPtr& x);
[[nodiscard]] std::string AssertSoft(const TermPtr& x, int64_t weight);
[[nodiscard]] std::string DeclareConstant(const TermPtr& name, const TermPtr& typ);
[[nodiscard]] std::string DeclareDatatypes(const TermPtr& datatypes, const TermPtr& constructors);
[[nodiscard]] std::string DefineConstant(const TermPtr& name, const TermPtr& typ, const TermPtr& value);
[[nodiscard]] std::string DefineFunction(const TermPtr& name, const TermPtr& parameters, const TermPtr& typ,
                                         const TermPtr& body);
[[nodiscard]] std::string DefineFunctionRecursive(const TermPtr& name, const TermPtr& parameters,
                                                  const TermPtr& typ, const TermPtr& body);
[[nodiscard]] std::string DefineFunctionsRecursive(const TermPtr& signatures, const TermPtr& bodies);
// (get-value (x1 … xn)); an empty xs raises ErrUnsupportedOperand.
[[nodiscard]] std::string GetValue(const Terms& xs);
[[nodiscard]] std::string Minimize(const TermPtr& x);
[[nodiscard]] std::string Maximize(const TermPtr& x);
[[nodiscard]] std::string SetOption(const TermPtr& name, const TermPtr& value);
// "; " x and a line break. Line breaks inside x become blanks, so a text from
// the analysed code cannot end the comment and add commands.
[[nodiscard]] std::string Comment(std::string_view x);

// ---- Core terms ----

[[nodiscard]] TermPtr And(Terms xs);
[[nodiscard]] TermPtr Or(Terms xs);
[[nodiscard]] TermPtr Distinct(Terms xs);
[[nodiscard]] TermPtr Not(TermPtr x);
[[nodiscard]] TermPtr Equals(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr Implies(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr Xor(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr Less(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr GreaterOrEqual(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr LessOrEqual(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr Greater(TermPtr x, TermPtr y);
// Integer sum and difference (+ x y), (- x y).
[[nodiscard]] TermPtr Plus(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr Minus(TermPtr x, TermPtr y);
// The integer numeral of a decimal text ("5", "-5": "(- 5)").
[[nodiscard]] TermPtr Integer(std::string_view decimal);
[[nodiscard]] TermPtr If(TermPtr condition, TermPtr thenBranch, TermPtr elseBranch);
[[nodiscard]] TermPtr Let(TermPtr variables, TermPtr x);
[[nodiscard]] TermPtr As(TermPtr x, TermPtr typ);
[[nodiscard]] TermPtr ArraySelect(TermPtr array, TermPtr index);
[[nodiscard]] TermPtr ArrayStore(TermPtr array, TermPtr index, TermPtr value);
[[nodiscard]] TermPtr TypeArray(TermPtr indexType, TermPtr valueType);
[[nodiscard]] TermPtr ParameterizedConstructors(TermPtr typeParameters, TermPtr constructors);

// ---- Bit-vectors ----

[[nodiscard]] TermPtr BitVectorAdd(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorSubtract(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorMultiply(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorSignedDivide(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorSignedRemainder(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorSignedModulo(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorAnd(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorOr(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorXor(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorShiftLeft(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorShiftRightArithmetic(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorShiftRightLogical(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorSignedLess(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorSignedLessOrEqual(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorSignedGreater(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorSignedGreaterOrEqual(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorUnsignedLess(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorUnsignedLessOrEqual(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorUnsignedGreaterOrEqual(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorUnsignedGreater(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorUnsignedDivide(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorUnsignedRemainder(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorSignedMultiplyNoOverflow(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorSignedMultiplyNoUnderflow(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr BitVectorUnsignedMultiplyNoOverflow(TermPtr x, TermPtr y);
// Whether the product of the signed bitWidth-bit terms x and y stays at or
// below the largest value (upward) or at or above the smallest (downward),
// from plain bit-vector operations: the wrapped product of x and y (the very
// term the multiplication itself gives) and a test of the operands' leading
// bits, no product of twice the width. Exact for every width from 1 up.
[[nodiscard]] TermPtr BitVectorSignedMultiplyFits(int64_t bitWidth, TermPtr x, TermPtr y, bool upward);
[[nodiscard]] TermPtr BitVectorNot(TermPtr x);
[[nodiscard]] TermPtr BitVectorNegation(TermPtr x);

// ---- Floating point (arithmetic rounds to nearest, ties to even) ----

[[nodiscard]] TermPtr FloatingPointAddition(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr FloatingPointSubtraction(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr FloatingPointMultiplication(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr FloatingPointDivision(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr FloatingPointRemainder(TermPtr x, TermPtr y);
// The remainder of a quotient truncated towards zero (C's fmod): the sign of
// x, magnitude below |y|. fp.rem rounds the quotient to nearest instead.
[[nodiscard]] TermPtr FloatingPointTruncatedRemainder(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr FloatingPointEquals(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr FloatingPointLess(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr FloatingPointLessOrEqual(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr FloatingPointGreater(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr FloatingPointGreaterOrEqual(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr FloatingPointNegation(TermPtr x);

// ---- Strings ----

[[nodiscard]] TermPtr StringConcat(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr StringAt(TermPtr x, TermPtr y);
[[nodiscard]] TermPtr StringLength(TermPtr x);
[[nodiscard]] TermPtr StringFromCode(TermPtr code);
[[nodiscard]] TermPtr StringToCode(TermPtr str);
[[nodiscard]] TermPtr StringSubstring(TermPtr str, TermPtr offset, TermPtr length);
[[nodiscard]] TermPtr StringIndexOf(TermPtr hayStack, TermPtr needle, TermPtr offset);
[[nodiscard]] TermPtr StringContains(TermPtr hayStack, TermPtr needle);
[[nodiscard]] TermPtr StringReplace(TermPtr str, TermPtr oldChar, TermPtr newChar);
// (str.prefixof substr str): the candidate comes first.
[[nodiscard]] TermPtr StringHasPrefix(TermPtr str, TermPtr substr);
// (str.suffixof substr str): the candidate comes first.
[[nodiscard]] TermPtr StringHasSuffix(TermPtr str, TermPtr substr);
// (str.in_re str (re.* (re.union (re.range low high) …))): every character of
// str lies in one of the ranges, each a pair of one-character texts.
[[nodiscard]] TermPtr StringCharactersWithin(TermPtr str, const std::vector<std::pair<TermPtr, TermPtr>>& ranges);
[[nodiscard]] TermPtr ConvertBitVectorToNat(TermPtr x);
[[nodiscard]] TermPtr ConvertIntToString(TermPtr x);

// ---- Indexed terms and literals ----

[[nodiscard]] TermPtr TypeBitVector(int64_t bitWidth);
[[nodiscard]] TermPtr BitVectorExtendWithSignBit(int64_t bitsToAdd, TermPtr x);
[[nodiscard]] TermPtr BitVectorExtendWithZero(int64_t bitsToAdd, TermPtr x);
[[nodiscard]] TermPtr BitVectorExtract(int64_t highestBit, int64_t lowestBit, TermPtr x);
[[nodiscard]] TermPtr ConvertBitVectorToInt(int64_t bitWidth, TermPtr x);
[[nodiscard]] TermPtr ConvertIntToBitVector(int64_t bitWidth, TermPtr x);
[[nodiscard]] TermPtr ConvertToFloatingPoint(int64_t exponentBits, int64_t mantissaBits, TermPtr x);
[[nodiscard]] TermPtr ConvertUnsignedBitVectorToFloatingPoint(int64_t exponentBits, int64_t mantissaBits, TermPtr x);
// Floating point to bit-vector rounds toward zero, as integer casts truncate.
[[nodiscard]] TermPtr ConvertFloatingPointToSignedBitVector(int64_t bitWidth, TermPtr x);
[[nodiscard]] TermPtr ConvertFloatingPointToUnsignedBitVector(int64_t bitWidth, TermPtr x);
// ((as const typ) x): the array of sort typ whose every element is x.
[[nodiscard]] TermPtr AsConstant(TermPtr typ, TermPtr x);
// (fp #bS #bE #bM) from three texts of base-2 digits.
[[nodiscard]] TermPtr FloatLiteral(std::string_view binarySign, std::string_view binaryExponent,
                                   std::string_view binaryMantissa);
[[nodiscard]] TermPtr BitVectorLiteralHex(std::string_view hexValue);
[[nodiscard]] TermPtr BitVectorLiteralBinary(std::string_view binaryValue);
// The value between double quotes, unescaped: only for texts that need no
// escaping. Arbitrary texts are quoted by the answer reader's string quoting.
[[nodiscard]] TermPtr StringLiteral(std::string_view value);
// The shared True or False term.
[[nodiscard]] TermPtr BooleanLiteral(bool value);
// The shared Float16/32/64/128 sort; any other width raises ErrUnsupportedDataType.
[[nodiscard]] TermPtr TypeFloat(int64_t bitWidth);

// A query text with the names its own declarations bring in (declare-const,
// declare-fun) replaced by their order of declaration, comments left out and
// tokens separated by one blank. Two queries with the same form differ only
// in those names, so the solver answers both alike (satisfiable or not).
// The form is a key, never a query: the names it gives are no symbols.
[[nodiscard]] std::string FormUpToDeclaredNames(std::string_view query);

}  // namespace quillmark::model::smtlib
