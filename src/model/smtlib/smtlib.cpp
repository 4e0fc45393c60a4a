// The symbol table and the builders of terms and command lines.
#include "model/smtlib/smtlib.h"

#include <map>

#include "base/pretty.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::smtlib {

namespace {

// Core and commands.
const TermPtr atomAnd = Atom("and");
// The atoms are built once, during static initialization, and the builders below put the same
// pointers into many terms. A builder must therefore not be called from a static initializer of
// another source file, since the order between source files is not fixed.
const TermPtr atomArray = Atom("Array");
const TermPtr atomAs = Atom("as");
const TermPtr atomAssert = Atom("assert");
const TermPtr atomAssertSoft = Atom("assert-soft");
// Used by AsConstant as the name in (as const T), which makes an array holding one value at every
// index.
const TermPtr atomConstant = Atom("const");
const TermPtr atomDeclareConstant = Atom("declare-const");
const TermPtr atomDeclareDatatypes = Atom("declare-datatypes");
const TermPtr atomDefineConst = Atom("define-const");
const TermPtr atomDefineFunction = Atom("define-fun");
const TermPtr atomDefineFunctionRecursive = Atom("define-fun-rec");
const TermPtr atomDefineFunctionsRecursive = Atom("define-funs-rec");
const TermPtr atomDistinct = Atom("distinct");
const TermPtr atomEquals = Atom("=");
const TermPtr atomGetValue = Atom("get-value");
const TermPtr atomGreaterOrEqual = Atom(">=");
const TermPtr atomGreater = Atom(">");
const TermPtr atomImplies = Atom("=>");
const TermPtr atomIte = Atom("ite");
const TermPtr atomLessOrEqual = Atom("<=");
const TermPtr atomLess = Atom("<");
const TermPtr atomPlus = Atom("+");
const TermPtr atomMinus = Atom("-");
const TermPtr atomLet = Atom("let");
const TermPtr atomMaximize = Atom("maximize");
const TermPtr atomMinimize = Atom("minimize");
const TermPtr atomNot = Atom("not");
const TermPtr atomOr = Atom("or");
const TermPtr atomPar = Atom("par");
const TermPtr atomParameterWeight = Atom(":weight");
const TermPtr atomSelect = Atom("select");
const TermPtr atomSetOption = Atom("set-option");
const TermPtr atomStore = Atom("store");
const TermPtr atomUnderscore = Atom("_");
const TermPtr atomXor = Atom("xor");

// Bit-vectors.
const TermPtr atomBitVector2Int = Atom("bv2int");
const TermPtr atomBitVector2Nat = Atom("bv2nat");
const TermPtr atomBitVectorAdd = Atom("bvadd");
const TermPtr atomBitVectorAnd = Atom("bvand");
const TermPtr atomBitVectorMultiply = Atom("bvmul");
const TermPtr atomBitVectorNegate = Atom("bvneg");
const TermPtr atomBitVectorNot = Atom("bvnot");
const TermPtr atomBitVectorOr = Atom("bvor");
const TermPtr atomBitVectorShiftLeft = Atom("bvshl");
[[maybe_unused]] const TermPtr atomBitVectorShiftLeftLogical = Atom("bvlshl");
// Copies the sign bit into the freed places, while bvlshr below fills them with zeros; the
// operand's signedness decides which one is right.
const TermPtr atomBitVectorShiftRightArithmetic = Atom("bvashr");
const TermPtr atomBitVectorShiftRightLogical = Atom("bvlshr");
const TermPtr atomBitVectorSignedDivide = Atom("bvsdiv");
const TermPtr atomBitVectorSignedGreaterOrEqual = Atom("bvsge");
const TermPtr atomBitVectorSignedGreater = Atom("bvsgt");
const TermPtr atomBitVectorSignedLessOrEqual = Atom("bvsle");
const TermPtr atomBitVectorSignedLess = Atom("bvslt");
// The result takes the sign of the divisor, while bvsrem takes that of the dividend: for -5 and 3,
// bvsmod gives 1 and bvsrem gives -2.
const TermPtr atomBitVectorSignedModulo = Atom("bvsmod");
const TermPtr atomBitVectorSignedMultiplyNoOverflow = Atom("bvsmul_noovfl");
const TermPtr atomBitVectorSignedMultiplyNoUnderflow = Atom("bvsmul_noudfl");
const TermPtr atomBitVectorSignedRemainder = Atom("bvsrem");
const TermPtr atomBitVectorSubtract = Atom("bvsub");
[[maybe_unused]] const TermPtr atomBitVectorUnsignedAdd = Atom("bvuadd");
const TermPtr atomBitVectorUnsignedDivide = Atom("bvudiv");
const TermPtr atomBitVectorUnsignedGreaterOrEqual = Atom("bvuge");
const TermPtr atomBitVectorUnsignedGreater = Atom("bvugt");
const TermPtr atomBitVectorUnsignedLessOrEqual = Atom("bvule");
const TermPtr atomBitVectorUnsignedLess = Atom("bvult");
const TermPtr atomBitVectorUnsignedMultiplyNoOverflow = Atom("bvumul_noovfl");
[[maybe_unused]] const TermPtr atomBitVectorUnsignedMultiplyNoUnderflow = Atom("bvumul_noudfl");
const TermPtr atomBitVectorUnsignedRemainder = Atom("bvurem");
const TermPtr atomBitVectorXor = Atom("bvxor");
const TermPtr atomExtract = Atom("extract");
const TermPtr atomInt2BitVector = Atom("int2bv");
const TermPtr atomSignExtend = Atom("sign_extend");
const TermPtr atomTypeBitVector = Atom("BitVec");
const TermPtr atomZeroExtend = Atom("zero_extend");

// Floating point.
const TermPtr atomFloatingPointAddition = Atom("fp.add");
const TermPtr atomFloatingPointDivision = Atom("fp.div");
const TermPtr atomFloatingPointEquals = Atom("fp.eq");
const TermPtr atomFloatingPointGreater = Atom("fp.gt");
const TermPtr atomFloatingPointGreaterOrEqual = Atom("fp.geq");
const TermPtr atomFloatingPointLess = Atom("fp.lt");
const TermPtr atomFloatingPointLessOrEqual = Atom("fp.leq");
const TermPtr atomFloatingPointMultiplication = Atom("fp.mul");
const TermPtr atomFloatingPointNegation = Atom("fp.neg");
const TermPtr atomFloatingPointRemainder = Atom("fp.rem");
const TermPtr atomFloatingPointSubtraction = Atom("fp.sub");
const TermPtr atomFloatingPointToSignedBitVector = Atom("fp.to_sbv");
const TermPtr atomFloatingPointToUnsignedBitVector = Atom("fp.to_ubv");
// The rounding mode of the arithmetic builders and of the conversions to floating point.
const TermPtr atomRoundNearestTiesToEven = Atom("RNE");
const TermPtr atomRoundTowardZero = Atom("RTZ");
const TermPtr atomToFloatingPoint = Atom("to_fp");
const TermPtr atomToFloatingPointUnsigned = Atom("to_fp_unsigned");
// Despite its name this is no type here: FloatLiteral uses it as the head of a literal made of
// sign, exponent and mantissa.
const TermPtr atomTypeFloatingPoint = Atom("fp");

// Strings and sequences.
const TermPtr atomIntToString = Atom("int.to.str");
[[maybe_unused]] const TermPtr atomSequenceNth = Atom("seq.nth");
[[maybe_unused]] const TermPtr atomSequenceUnit = Atom("seq.unit");
const TermPtr atomStringAt = Atom("str.at");
const TermPtr atomStringConcat = Atom("str.++");
const TermPtr atomStringContains = Atom("str.contains");
const TermPtr atomStringFromCode = Atom("str.from_code");
const TermPtr atomStringIndexOf = Atom("str.indexof");
const TermPtr atomStringLength = Atom("str.len");
const TermPtr atomStringPrefixOf = Atom("str.prefixof");
const TermPtr atomStringReplace = Atom("str.replace");
[[maybe_unused]] const TermPtr atomStringReplaceAll = Atom("str.replace_all");
const TermPtr atomStringSubstring = Atom("str.substr");
const TermPtr atomStringSuffixOf = Atom("str.suffixof");
const TermPtr atomStringToCode = Atom("str.to_code");
const TermPtr atomStringInRegex = Atom("str.in_re");
const TermPtr atomRegexRange = Atom("re.range");
const TermPtr atomRegexStar = Atom("re.*");
const TermPtr atomRegexUnion = Atom("re.union");

// SMT-LIB numerals carry no sign, so n must not be negative; Integer is the builder that handles a
// minus.
TermPtr number(int64_t n) { return Atom(std::to_string(n)); }

// (_ symbol i1 … in)
TermPtr indexed(const TermPtr& symbol, std::initializer_list<int64_t> indices) {
  // For the symbol extract and the indices 7 and 0 this gives (_ extract 7 0), which the callers
  // then use as the head of an application.
  Terms children{atomUnderscore, symbol};
  for (int64_t i : indices) children.push_back(number(i));
  return List(std::move(children));
}

// Takes the list by value, so inserting the head does not change a list the caller still holds. An
// empty list gives the head alone in parentheses, which is why anyOf deals with that case before
// it calls Or.
TermPtr prepend(const TermPtr& head, Terms xs) {
  xs.insert(xs.begin(), head);
  return List(std::move(xs));
}

// Does not return, so a caller such as TypeFloat needs no value after it. The data text records
// which operand or type was refused.
[[noreturn]] void raise(const base::ErrorPtr& err, std::string data) {
  base::Raise(errors::NewInternalError(err, base::MakeData(std::move(data))));
}

// Compares with fixed ASCII ranges, so the locale has no influence, and bytes of non-ASCII
// characters are refused, which makes Symbol quote such names.
bool isSymbolCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '~': case '!': case '@': case '$': case '%': case '^': case '&': case '*':
    case '_': case '-': case '+': case '=': case '<': case '>': case '.': case '?': case '/':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsSimpleSymbol(std::string_view name) {
  // A leading digit would make the token read as a number: "x1" is simple, "1x" is not and has to
  // be quoted.
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    if (!isSymbolCharacter(c)) return false;
  }
  return true;
}

TermPtr Symbol(std::string_view name) {
  // A simple name stays bare, any other is put between bars, so "a b" becomes |a b|. The reader
  // takes both spellings of a simple name as one symbol, which symbolName relies on.
  if (IsSimpleSymbol(name)) return Atom(std::string(name));
  // A quoted symbol has no escape for a bar or a backslash, so such a name cannot be written at
  // all and raises an error, as an empty name does.
  if (name.empty() || name.find_first_of("|\\") != std::string_view::npos) {
    raise(errors::ErrUnsupportedOperand, std::string(name));
  }
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted += '|';
  quoted += name;
  quoted += '|';
  return Atom(std::move(quoted));
}

// The command builders return finished text for one command, while the term builders further down
// return terms that can still be nested.
std::string Assert(const TermPtr& x) { return FormatTopLevel(List(atomAssert, x)); }
std::string AssertSoft(const TermPtr& x, int64_t weight) {
  // A weight of 3 gives (assert-soft x :weight 3). The weight goes through number, so it must not
  // be negative.
  return FormatTopLevel(List(atomAssertSoft, x, atomParameterWeight, number(weight)));
}
std::string DeclareConstant(const TermPtr& name, const TermPtr& typ) {
  return FormatTopLevel(List(atomDeclareConstant, name, typ));
}
// Both arguments are complete lists matched by position: the first constructor entry belongs to
// the first datatype.
std::string DeclareDatatypes(const TermPtr& datatypes, const TermPtr& constructors) {
  return FormatTopLevel(List(atomDeclareDatatypes, datatypes, constructors));
}
std::string DefineConstant(const TermPtr& name, const TermPtr& typ, const TermPtr& value) {
  return FormatTopLevel(List(atomDefineConst, name, typ, value));
}
std::string DefineFunction(const TermPtr& name, const TermPtr& parameters, const TermPtr& typ, const TermPtr& body) {
  return FormatTopLevel(List(atomDefineFunction, name, parameters, typ, body));
}
// The body may call the function being defined, which a plain define-fun does not allow.
std::string DefineFunctionRecursive(const TermPtr& name, const TermPtr& parameters, const TermPtr& typ,
                                    const TermPtr& body) {
  return FormatTopLevel(List(atomDefineFunctionRecursive, name, parameters, typ, body));
}
// Lets several functions call one another. The bodies are matched to the signatures by position,
// so both lists need the same order and length.
std::string DefineFunctionsRecursive(const TermPtr& signatures, const TermPtr& bodies) {
  return FormatTopLevel(List(atomDefineFunctionsRecursive, signatures, bodies));
}
std::string GetValue(const Terms& xs) {
  // The command needs at least one term. The terms then go into a list of their own, so a and b
  // give (get-value (a b)).
  if (xs.empty()) raise(errors::ErrUnsupportedOperand, "get-value without terms");
  return FormatTopLevel(List(atomGetValue, List(xs)));
}
std::string Minimize(const TermPtr& x) { return FormatTopLevel(List(atomMinimize, x)); }
std::string Maximize(const TermPtr& x) { return FormatTopLevel(List(atomMaximize, x)); }
// The name is written as given, so it must already carry its leading colon.
std::string SetOption(const TermPtr& name, const TermPtr& value) {
  return FormatTopLevel(List(atomSetOption, name, value));
}
std::string Comment(std::string_view x) {
  std::string text = "; ";
  // A line break would end the comment and let the rest of the text be read as commands, so each
  // break character becomes a blank. A carriage return followed by a line feed gives two blanks.
  for (char c : x) text += (c == '\n' || c == '\r') ? ' ' : c;
  text += '\n';
  return text;
}

TermPtr And(Terms xs) { return prepend(atomAnd, std::move(xs)); }
TermPtr Or(Terms xs) { return prepend(atomOr, std::move(xs)); }
TermPtr Distinct(Terms xs) { return prepend(atomDistinct, std::move(xs)); }
TermPtr Not(TermPtr x) { return List(atomNot, std::move(x)); }
// This is identity of values. For floating point it differs from FloatingPointEquals: here NaN
// equals itself and the two zeros differ, there it is the reverse.
TermPtr Equals(TermPtr x, TermPtr y) { return List(atomEquals, std::move(x), std::move(y)); }
TermPtr Implies(TermPtr x, TermPtr y) { return List(atomImplies, std::move(x), std::move(y)); }
TermPtr Xor(TermPtr x, TermPtr y) { return List(atomXor, std::move(x), std::move(y)); }
TermPtr Less(TermPtr x, TermPtr y) { return List(atomLess, std::move(x), std::move(y)); }
TermPtr GreaterOrEqual(TermPtr x, TermPtr y) { return List(atomGreaterOrEqual, std::move(x), std::move(y)); }
TermPtr LessOrEqual(TermPtr x, TermPtr y) { return List(atomLessOrEqual, std::move(x), std::move(y)); }
TermPtr Greater(TermPtr x, TermPtr y) { return List(atomGreater, std::move(x), std::move(y)); }
TermPtr Plus(TermPtr x, TermPtr y) { return List(atomPlus, std::move(x), std::move(y)); }
TermPtr Minus(TermPtr x, TermPtr y) { return List(atomMinus, std::move(x), std::move(y)); }
TermPtr Integer(std::string_view decimal) {
  // A numeral has no sign, so "-5" becomes the application (- 5). The number stays text throughout
  // and may exceed 64 bits; the digits are not checked, so the caller must pass a valid decimal.
  if (!decimal.empty() && decimal.front() == '-') return List(atomMinus, Atom(std::string(decimal.substr(1))));
  return Atom(std::string(decimal));
}
TermPtr If(TermPtr condition, TermPtr thenBranch, TermPtr elseBranch) {
  return List(atomIte, std::move(condition), std::move(thenBranch), std::move(elseBranch));
}
// The variables are a list of (name value) pairs bound in parallel: a value cannot use a name of
// the same list. Builders whose values depend on each other therefore nest two of these.
TermPtr Let(TermPtr variables, TermPtr x) { return List(atomLet, std::move(variables), std::move(x)); }
TermPtr As(TermPtr x, TermPtr typ) { return List(atomAs, std::move(x), std::move(typ)); }
TermPtr ArraySelect(TermPtr array, TermPtr index) { return List(atomSelect, std::move(array), std::move(index)); }
TermPtr ArrayStore(TermPtr array, TermPtr index, TermPtr value) {
  return List(atomStore, std::move(array), std::move(index), std::move(value));
}
TermPtr TypeArray(TermPtr indexType, TermPtr valueType) {
  return List(atomArray, std::move(indexType), std::move(valueType));
}
TermPtr ParameterizedConstructors(TermPtr typeParameters, TermPtr constructors) {
  return List(atomPar, std::move(typeParameters), std::move(constructors));
}

// The three macros each define one builder that only puts an atom before its operands. Nothing
// checks the operands' sorts or widths, so the caller has to pass matching ones. They are
// undefined again after their last use.
#define QM_BINARY(name, atom) \
  TermPtr name(TermPtr x, TermPtr y) { return List(atom, std::move(x), std::move(y)); }
#define QM_UNARY(name, atom) \
  TermPtr name(TermPtr x) { return List(atom, std::move(x)); }
// The rounding mode comes before the operands, as in (fp.add RNE x y).
#define QM_ROUNDED(name, atom) \
  TermPtr name(TermPtr x, TermPtr y) { return List(atom, atomRoundNearestTiesToEven, std::move(x), std::move(y)); }

// The operand order is kept, which matters for subtraction, division, shifts and comparisons.
// Signed and unsigned variants differ only in the operator, because a bit-vector itself has no
// sign.
QM_BINARY(BitVectorAdd, atomBitVectorAdd)
QM_BINARY(BitVectorSubtract, atomBitVectorSubtract)
QM_BINARY(BitVectorMultiply, atomBitVectorMultiply)
QM_BINARY(BitVectorSignedDivide, atomBitVectorSignedDivide)
QM_BINARY(BitVectorSignedRemainder, atomBitVectorSignedRemainder)
QM_BINARY(BitVectorSignedModulo, atomBitVectorSignedModulo)
QM_BINARY(BitVectorAnd, atomBitVectorAnd)
QM_BINARY(BitVectorOr, atomBitVectorOr)
QM_BINARY(BitVectorXor, atomBitVectorXor)
QM_BINARY(BitVectorShiftLeft, atomBitVectorShiftLeft)
QM_BINARY(BitVectorShiftRightArithmetic, atomBitVectorShiftRightArithmetic)
QM_BINARY(BitVectorShiftRightLogical, atomBitVectorShiftRightLogical)
QM_BINARY(BitVectorSignedLess, atomBitVectorSignedLess)
QM_BINARY(BitVectorSignedLessOrEqual, atomBitVectorSignedLessOrEqual)
QM_BINARY(BitVectorSignedGreater, atomBitVectorSignedGreater)
QM_BINARY(BitVectorSignedGreaterOrEqual, atomBitVectorSignedGreaterOrEqual)
QM_BINARY(BitVectorUnsignedLess, atomBitVectorUnsignedLess)
QM_BINARY(BitVectorUnsignedLessOrEqual, atomBitVectorUnsignedLessOrEqual)
QM_BINARY(BitVectorUnsignedGreaterOrEqual, atomBitVectorUnsignedGreaterOrEqual)
QM_BINARY(BitVectorUnsignedGreater, atomBitVectorUnsignedGreater)
QM_BINARY(BitVectorUnsignedDivide, atomBitVectorUnsignedDivide)
QM_BINARY(BitVectorUnsignedRemainder, atomBitVectorUnsignedRemainder)
QM_BINARY(BitVectorSignedMultiplyNoOverflow, atomBitVectorSignedMultiplyNoOverflow)
QM_BINARY(BitVectorSignedMultiplyNoUnderflow, atomBitVectorSignedMultiplyNoUnderflow)
QM_BINARY(BitVectorUnsignedMultiplyNoOverflow, atomBitVectorUnsignedMultiplyNoOverflow)
QM_UNARY(BitVectorNot, atomBitVectorNot)
QM_UNARY(BitVectorNegation, atomBitVectorNegate)

namespace {

// The bit-vector literal 0 of a width.
TermPtr bitVectorZero(int64_t bitWidth) {
  // The number of digits fixes the width of a literal, so it has to match exactly: 32 bits give
  // eight hexadecimal zeros, 7 bits give seven binary ones. The width must be at least 1,
  // otherwise no digit is left.
  if (bitWidth % 4 == 0) return BitVectorLiteralHex(std::string(static_cast<size_t>(bitWidth / 4), '0'));
  return BitVectorLiteralBinary(std::string(static_cast<size_t>(bitWidth), '0'));
}

TermPtr anyOf(Terms xs) {
  // No alternative means false, and a single one needs no "or" around it. Both happen in the
  // multiplication check below: width 2 gives no alternatives, width 3 gives one.
  if (xs.empty()) return False;
  if (xs.size() == 1) return xs.front();
  return Or(std::move(xs));
}

}  // namespace

// With n the width, let m(v) be the number of significant bits of v: of v
// itself when v >= 0, of its inverted bits (-v-1) when v < 0, read unsigned.
// Then 2^(m-1) <= |v| <= 2^m for m > 0, |v| = 2^m only for v = -2^m, and
// |v| = 2^(m-1) only for v = 2^(m-1). Hence:
//  - m(x) + m(y) >= n + 1: |x * y| >= 2^(n-1), and equal only for a product
//    of two positive powers of two; either way out of range;
//  - m(x) + m(y) <= n: |x * y| <= 2^n, so the product fits exactly when its
//    n-bit wrapped value is not 0 and has the sign the operands' signs give
//    (a true product in [2^(n-1), 2^n] wraps to [-2^(n-1), 0], one in
//    [-2^n, -2^(n-1)) to [0, 2^(n-1))).
// The sum test needs no counting: m(x) + m(y) >= n + 1 exactly when some
// bit i of x's inverted-if-negative value is set and so is some bit at or
// above n-1-i of y's. A zero operand always fits; the product of operands
// of different signs can only leave the range downward, that of operands
// of one sign only upward.
TermPtr BitVectorSignedMultiplyFits(int64_t bitWidth, TermPtr x, TermPtr y, bool upward) {
  const int64_t n = bitWidth;
  // The operands are used many times below, so they are bound to names and appear only once in the
  // text. A nested product may reuse these names, since its own bindings lie inside the operand,
  // which is read outside this scope.
  const TermPtr mx = Atom("mul.x");
  const TermPtr my = Atom("mul.y");
  const TermPtr fx = Atom("mul.fx");
  const TermPtr fy = Atom("mul.fy");
  const TermPtr product = Atom("mul.p");
  const TermPtr zero = bitVectorZero(n);
  Terms wide;
  // Bit n-1 of both inverted-if-negative values is always 0, so i = 0 and i = n-1 could never
  // match and are left out.
  for (int64_t i = 1; i + 1 < n; i++) {
    // With n = 8, x = 16 and y = 8, bit i = 4 of x is set and from is 3; bits 7 to 3 of y are not
    // all zero, so the product 128 is found too large. With y = 7 those bits are zero and 112
    // passes on to the sign test.
    const int64_t from = n - 1 - i;
    // The slice from n-1 down to from has n - from bits, and the zero it is compared with must
    // have that same width.
    wide.push_back(And({Equals(BitVectorExtract(i, i, fx), BitVectorLiteralBinary("1")),
                        Not(Equals(BitVectorExtract(n - 1, from, fy), bitVectorZero(n - from)))}));
  }
  // The sign a nonzero product must have: negative exactly when one operand is negative. It says
  // nothing for a zero operand, so the formula below accepts zeros first.
  const TermPtr negative = Xor(BitVectorSignedLess(mx, zero), BitVectorSignedLess(my, zero));
  // The sign test catches what the sum test lets through: for n = 8, 15 * 15 = 225 wraps to -31,
  // negative although both operands are positive. -16 * 8 = -128 keeps its sign and fits.
  const TermPtr fits = Or({Equals(mx, zero), Equals(my, zero),
                           And({Not(anyOf(std::move(wide))), Not(Equals(product, zero)),
                                Equals(BitVectorSignedLess(product, zero), negative)})});
  // Inverting instead of negating keeps the smallest value in range: with 8 bits, -128 becomes
  // 127, while its negation would be -128 again.
  const TermPtr bindings = List(List(fx, If(BitVectorSignedLess(mx, zero), BitVectorNot(mx), mx)),
                                List(fy, If(BitVectorSignedLess(my, zero), BitVectorNot(my), my)),
                                List(product, BitVectorMultiply(mx, my)));
  // The result is false only for an overflow in the direction asked for: 15 * 15 in 8 bits fails
  // with upward set and holds without it. A full range check needs both calls.
  const TermPtr inner = Let(bindings, Or({fits, upward ? negative : Not(negative)}));
  // The operands have to be bound in an outer let, because the bindings inside refer to them by
  // name.
  return Let(List(List(mx, std::move(x)), List(my, std::move(y))), inner);
}

// These four round their result, so they carry a rounding mode; the remainder and the comparisons
// are defined without one and use the plain form.
QM_ROUNDED(FloatingPointAddition, atomFloatingPointAddition)
QM_ROUNDED(FloatingPointSubtraction, atomFloatingPointSubtraction)
QM_ROUNDED(FloatingPointMultiplication, atomFloatingPointMultiplication)
QM_ROUNDED(FloatingPointDivision, atomFloatingPointDivision)
QM_BINARY(FloatingPointRemainder, atomFloatingPointRemainder)
QM_BINARY(FloatingPointEquals, atomFloatingPointEquals)

// fp.rem's quotient n and the truncated quotient t differ by at most one, in
// the direction away from zero; where they differ, the nearest remainder r
// has the other sign than x, and x - t*y = r + sign(x)*|y|, which is exact
// because the truncated remainder is always representable. A zero, NaN or
// same-signed r (infinite divisors and zero dividends included) is the result.
TermPtr FloatingPointTruncatedRemainder(TermPtr x, TermPtr y) {
  // For x = 5 and y = 3 the nearest quotient is 2 and r is -1; its sign differs from that of x, so
  // the result is -1 + 3 = 2. For x = -5, r is 1 and the result is 1 - 3 = -2. For x = 4, r is 1
  // and is kept.
  const TermPtr rx = Atom("rem.x");
  const TermPtr ry = Atom("rem.y");
  const TermPtr r = Atom("rem.r");
  // This tests the sign bit, so it also holds for a negative zero.
  const TermPtr negativeX = List(Atom("fp.isNegative"), rx);
  const TermPtr magnitude = List(Atom("fp.abs"), ry);
  const TermPtr keep = Or(
      {List(Atom("fp.isZero"), r), List(Atom("fp.isNaN"), r), Equals(List(Atom("fp.isNegative"), r), negativeX)});
  // Moves r by one whole divisor towards the sign of x; only the magnitude of y counts, never its
  // sign. The addition names a rounding mode, but the sum is exact.
  const TermPtr adjusted = FloatingPointAddition(r, If(negativeX, FloatingPointNegation(magnitude), magnitude));
  // The remainder is bound in a second let because its value uses the names of the outer one.
  const TermPtr inner = Let(List(List(r, FloatingPointRemainder(rx, ry))), If(keep, r, adjusted));
  return Let(List(List(rx, std::move(x)), List(ry, std::move(y))), inner);
}
// Comparisons with NaN are false, so the negation of "less" is not the same as "greater or equal"
// and must not be replaced by it.
QM_BINARY(FloatingPointLess, atomFloatingPointLess)
QM_BINARY(FloatingPointLessOrEqual, atomFloatingPointLessOrEqual)
QM_BINARY(FloatingPointGreater, atomFloatingPointGreater)
QM_BINARY(FloatingPointGreaterOrEqual, atomFloatingPointGreaterOrEqual)
QM_UNARY(FloatingPointNegation, atomFloatingPointNegation)

QM_BINARY(StringConcat, atomStringConcat)
QM_BINARY(StringAt, atomStringAt)
QM_UNARY(StringLength, atomStringLength)
QM_UNARY(StringFromCode, atomStringFromCode)
QM_UNARY(StringToCode, atomStringToCode)
QM_BINARY(StringContains, atomStringContains)
QM_UNARY(ConvertBitVectorToNat, atomBitVector2Nat)
QM_UNARY(ConvertIntToString, atomIntToString)

#undef QM_BINARY
#undef QM_UNARY
#undef QM_ROUNDED

TermPtr StringSubstring(TermPtr str, TermPtr offset, TermPtr length) {
  // The last operand is a length, not an end position: offset 1 and length 3 of "hello" give
  // "ell".
  return List(atomStringSubstring, std::move(str), std::move(offset), std::move(length));
}
TermPtr StringIndexOf(TermPtr hayStack, TermPtr needle, TermPtr offset) {
  // Gives the first position at or after the offset, counted from the start of the whole string,
  // or -1 when there is none.
  return List(atomStringIndexOf, std::move(hayStack), std::move(needle), std::move(offset));
}
TermPtr StringReplace(TermPtr str, TermPtr oldChar, TermPtr newChar) {
  // Only the first occurrence is replaced, and both operands may be strings of more than one
  // character.
  return List(atomStringReplace, std::move(str), std::move(oldChar), std::move(newChar));
}
TermPtr StringHasPrefix(TermPtr str, TermPtr substr) {
  // The operator wants the prefix first, so the operands are swapped against this function's
  // order; the suffix test below does the same.
  return List(atomStringPrefixOf, std::move(substr), std::move(str));
}
TermPtr StringHasSuffix(TermPtr str, TermPtr substr) {
  return List(atomStringSuffixOf, std::move(substr), std::move(str));
}
TermPtr StringCharactersWithin(TermPtr str, const std::vector<std::pair<TermPtr, TermPtr>>& ranges) {
  std::vector<TermPtr> alternatives;
  // Both ends belong to the range, and each must be a string of exactly one character.
  for (const auto& [low, high] : ranges) alternatives.push_back(List(atomRegexRange, low, high));
  // A single range stands for itself; two or more are joined by re.union. At least one range is
  // needed, since none would leave a union without operands.
  TermPtr any = alternatives.size() == 1 ? alternatives.front() : nullptr;
  if (any == nullptr) {
    alternatives.insert(alternatives.begin(), atomRegexUnion);
    any = List(std::move(alternatives));
  }
  // The star repeats the choice for each character, so the empty string matches too.
  return List(atomStringInRegex, std::move(str), List(atomRegexStar, std::move(any)));
}

TermPtr TypeBitVector(int64_t bitWidth) { return indexed(atomTypeBitVector, {bitWidth}); }
// Counts the bits added, not the final width: going from 8 to 32 bits takes 24. The copied sign
// bit keeps a negative value negative, while the zero extension below keeps the unsigned value.
TermPtr BitVectorExtendWithSignBit(int64_t bitsToAdd, TermPtr x) {
  return List(indexed(atomSignExtend, {bitsToAdd}), std::move(x));
}
TermPtr BitVectorExtendWithZero(int64_t bitsToAdd, TermPtr x) {
  return List(indexed(atomZeroExtend, {bitsToAdd}), std::move(x));
}
// Both bit positions are included and bit 0 is the lowest, so 7 and 0 give the low eight bits. The
// order is high before low.
TermPtr BitVectorExtract(int64_t highestBit, int64_t lowestBit, TermPtr x) {
  return List(indexed(atomExtract, {highestBit, lowestBit}), std::move(x));
}
TermPtr ConvertBitVectorToInt(int64_t bitWidth, TermPtr x) {
  return List(indexed(atomBitVector2Int, {bitWidth}), std::move(x));
}
// Keeps the value modulo 2 to the width: 300 in 8 bits becomes 44.
TermPtr ConvertIntToBitVector(int64_t bitWidth, TermPtr x) {
  return List(indexed(atomInt2BitVector, {bitWidth}), std::move(x));
}
// The mantissa width includes the hidden bit, so a 64-bit float takes 11 and 53. With the rounding
// mode present a bit-vector is converted by its signed value; without it, its bits would be
// reinterpreted.
TermPtr ConvertToFloatingPoint(int64_t exponentBits, int64_t mantissaBits, TermPtr x) {
  return List(indexed(atomToFloatingPoint, {exponentBits, mantissaBits}), atomRoundNearestTiesToEven, std::move(x));
}
// Reads the bit-vector as unsigned: eight set bits give 255 here and -1 in the conversion above.
TermPtr ConvertUnsignedBitVectorToFloatingPoint(int64_t exponentBits, int64_t mantissaBits, TermPtr x) {
  return List(indexed(atomToFloatingPointUnsigned, {exponentBits, mantissaBits}), atomRoundNearestTiesToEven,
              std::move(x));
}
// Drops the fraction. The standard leaves the result open for NaN and for values outside the
// width's range, so a formula that depends on those cases has to treat them itself.
TermPtr ConvertFloatingPointToSignedBitVector(int64_t bitWidth, TermPtr x) {
  return List(indexed(atomFloatingPointToSignedBitVector, {bitWidth}), atomRoundTowardZero, std::move(x));
}
TermPtr ConvertFloatingPointToUnsignedBitVector(int64_t bitWidth, TermPtr x) {
  return List(indexed(atomFloatingPointToUnsignedBitVector, {bitWidth}), atomRoundTowardZero, std::move(x));
}
// The type is the whole array type, not that of the element: with (Array Int Int) and 0 this gives
// ((as const (Array Int Int)) 0).
TermPtr AsConstant(TermPtr typ, TermPtr x) { return List(List(atomAs, atomConstant, std::move(typ)), std::move(x)); }
// The exponent is the biased one and the mantissa leaves out the hidden bit: 1.0 in 32 bits is
// "0", "01111111" and 23 zeros. The digit counts fix the float's type, so leading zeros must be
// kept.
TermPtr FloatLiteral(std::string_view binarySign, std::string_view binaryExponent, std::string_view binaryMantissa) {
  return List(atomTypeFloatingPoint, BitVectorLiteralBinary(binarySign), BitVectorLiteralBinary(binaryExponent),
              BitVectorLiteralBinary(binaryMantissa));
}
// Each digit stands for four bits, so "0f" has 8 bits and "f" only 4; other widths need the binary
// form.
TermPtr BitVectorLiteralHex(std::string_view hexValue) { return Atom("#x" + std::string(hexValue)); }
TermPtr BitVectorLiteralBinary(std::string_view binaryValue) { return Atom("#b" + std::string(binaryValue)); }
// Only adds the outer quotes, so a quote inside the value must already be doubled and other
// escapes already made.
TermPtr StringLiteral(std::string_view value) { return Atom("\"" + std::string(value) + "\""); }
TermPtr BooleanLiteral(bool value) { return value ? True : False; }
TermPtr TypeFloat(int64_t bitWidth) {
  switch (bitWidth) {
    case 16: return TypeFloat16;
    case 32: return TypeFloat32;
    case 64: return TypeFloat64;
    case 128: return TypeFloat128;
    // Any other width, such as 80, raises an error that names it.
    default: raise(errors::ErrUnsupportedDataType, "float of " + std::to_string(bitWidth) + " bits");
  }
}

namespace {

// The tokens of a query: "(", ")", a quoted symbol, a string literal (its
// doubled quotes kept inside) or any other run of characters up to a blank
// or a parenthesis. Comments are skipped.
std::vector<std::string_view> queryTokens(std::string_view q) {
  // The tokens are views into the query, so the query text must outlive them.
  std::vector<std::string_view> tokens;
  size_t i = 0;
  const size_t n = q.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // Every branch moves i forward by at least one character, so the loop ends on malformed text
  // too.
  while (i < n) {
    const char c = q[i];
    if (blank(c)) {
      i++;
    } else if (c == ';') {
      while (i < n && q[i] != '\n') i++;
    } else if (c == '(' || c == ')') {
      tokens.push_back(q.substr(i, 1));
      i++;
    } else if (c == '|') {
      size_t end = q.find('|', i + 1);
      // The token includes the closing bar. Without one it takes the rest of the text.
      end = end == std::string_view::npos ? n : end + 1;
      tokens.push_back(q.substr(i, end - i));
      i = end;
    } else if (c == '"') {
      size_t j = i + 1;
      while (j < n) {
        if (q[j] == '"') {
          // A doubled quote is a quote inside the literal and does not end it, so "a""b" is one
          // token.
          if (j + 1 < n && q[j + 1] == '"') {
            j += 2;
            continue;
          }
          // Steps past the closing quote, so that it belongs to the token; an unclosed literal
          // runs to the end of the text.
          j++;
          break;
        }
        j++;
      }
      tokens.push_back(q.substr(i, j - i));
      i = j;
    } else {
      size_t j = i;
      while (j < n && !blank(q[j]) && q[j] != '(' && q[j] != ')') j++;
      tokens.push_back(q.substr(i, j - i));
      i = j;
    }
  }
  return tokens;
}

// A symbol's name: "|a|" and "a" are one symbol.
std::string_view symbolName(std::string_view token) {
  // The length test keeps a lone bar from counting as both its opening and its closing one.
  if (token.size() >= 2 && token.front() == '|' && token.back() == '|') return token.substr(1, token.size() - 2);
  return token;
}

}  // namespace

// Rewrites a query so that two queries differing only in the names of their declared constants and
// functions, in blanks or in comments give the same text. It first numbers the declared names in
// order of declaration, then copies the tokens with each such name replaced by its number. Names
// from other commands, such as define-fun, stay as they are, and so does the order of the
// commands.
std::string FormUpToDeclaredNames(std::string_view query) {
  const auto tokens = queryTokens(query);
  // The transparent comparison lets the lookup below take a view without building a string for
  // each token.
  std::map<std::string, size_t, std::less<>> declared;
  // Adding to k instead of subtracting from the size avoids wrapping round when there are fewer
  // than two tokens, and ensures that the name's token exists.
  for (size_t k = 0; k + 2 < tokens.size(); k++) {
    if (tokens[k] != "(" || (tokens[k + 1] != "declare-const" && tokens[k + 1] != "declare-fun")) continue;
    // The size before the insertion is the number: the first name gets 0, the next 1. A name
    // declared again keeps its first number and uses up none.
    declared.emplace(std::string(symbolName(tokens[k + 2])), declared.size());
  }
  std::string form;
  form.reserve(query.size());
  for (const auto token : tokens) {
    // One blank between tokens, whatever the query had there, makes the layout irrelevant.
    if (!form.empty()) form += ' ';
    // A control character starts no token of a printed query.
    if (auto it = declared.find(symbolName(token)); it != declared.end() && token.front() != '"') {
      // Without this mark the first declared name would look like the numeral 0, and different
      // queries could get the same form.
      form += '\x01';
      form += std::to_string(it->second);
    } else {
      form += token;
    }
  }
  return form;
}

}  // namespace quillmark::model::smtlib
