/*
 * Checks the text, integer, character and float conversions of mathutil against fixed inputs and
 * outcomes. The text conversions share one table of named closures, which a loop runs one by one
 * and hands to a common check that expects either an exact text or one particular error object.
 * Failures that come from the number parsers are tested apart, by error type instead of by object.
 * The remaining tests call the character, integer and float functions directly, often with values
 * on both sides of a range limit. The tests share no state, so they can run in any order.
 */
#include "mathutil/mathutil.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/strconv.h"

namespace quillmark::mathutil {
namespace {

// One conversion's outcome: its text, or the error it must return.
struct Want {
  // Compared only when err is null; an expected failure leaves it empty and unread.
  std::string text;
  // Null means the conversion must succeed. Otherwise it is the very error object that must come
  // back.
  base::ErrorPtr err;
};
// W and E keep the table rows short: W expects success with this text, E expects this error and no
// particular text.
Want W(std::string text) { return {std::move(text), nullptr}; }
Want E(base::ErrorPtr err) { return {"", std::move(err)}; }

// Errors are compared as pointers, so a wanted error matches only if the conversion returns that
// same object. An error that merely wraps it or has the same text fails the check.
void expectResult(const base::Result<std::string>& got, const Want& want, const std::string& name) {
  if (want.err != nullptr) {
    // The value is left unchecked here, so a row that expects an error says nothing about the text
    // returned with it.
    EXPECT_EQ(got.err, want.err) << name << ": " << base::ErrorText(got.err);
  } else {
    // Both checks are non-fatal: an unexpected error is reported together with the text that came
    // back, and the loop goes on to the next row.
    EXPECT_EQ(got.err, nullptr) << name << ": " << base::ErrorText(got.err);
    EXPECT_EQ(got.value, want.text) << name;
  }
}

// Every text conversion of the module in one table.
TEST(Conversions, Table) {
  // The conversion is stored as a closure so that it runs inside the loop, not while the table is
  // being built. Failures then appear under the name of their row.
  struct Case {
    std::string name;
    std::function<base::Result<std::string>()> run;
    Want want;
  };
  const Case cases[] = {
      {"HexToQuotedCharacter 41/8", [] { return HexToQuotedCharacter("41", 8, false); }, W("'A'")},
      {"HexToQuotedCharacter 0A/8", [] { return HexToQuotedCharacter("0A", 8, false); }, W("10")},
      {"HexToQuotedCharacter 80/8 signed", [] { return HexToQuotedCharacter("80", 8, false); }, W("-128")},
      {"HexToQuotedCharacter 80/8 unsigned", [] { return HexToQuotedCharacter("80", 8, true); }, W("128")},
      {"HexToQuotedCharacter 123/8", [] { return HexToQuotedCharacter("123", 8, false); }, E(ErrOverflow)},
      {"HexToQuotedCharacter empty", [] { return HexToQuotedCharacter("", 8, false); }, W("0")},
      {"HexToQuotedCharacter 27/8", [] { return HexToQuotedCharacter("27", 8, false); }, W("'\\''")},
      {"HexToQuotedCharacter 5C/8", [] { return HexToQuotedCharacter("5C", 8, false); }, W("'\\\\'")},
      {"HexToQuotedCharacter 00E9/16", [] { return HexToQuotedCharacter("00E9", 16, false); }, W("'\xC3\xA9'")},
      {"HexToQuotedCharacter D800/16", [] { return HexToQuotedCharacter("D800", 16, true); }, W("55296")},
      {"HexToQuotedCharacter size 12", [] { return HexToQuotedCharacter("1", 12, false); }, E(ErrInvalidBitSize)},

      {"QuotedCharacterToHex 'a'/16", [] { return QuotedCharacterToHex("'a'", 16, false); }, W("0061")},
      {"QuotedCharacterToHex -1/8", [] { return QuotedCharacterToHex("-1", 8, false); }, W("FF")},
      {"QuotedCharacterToHex escape", [] { return QuotedCharacterToHex("'\\n'", 32, false); }, W("0000000A")},
      {"QuotedCharacterToHex U+0100/8", [] { return QuotedCharacterToHex("'\xC4\x80'", 8, true); }, E(ErrOverflow)},
      {"QuotedCharacterToHex size 64", [] { return QuotedCharacterToHex("'a'", 64, false); }, E(ErrInvalidBitSize)},

      {"BigIntToQuotedCharacter 97/8", [] { return BigIntToQuotedCharacter(97, 8, false); }, W("'a'")},
      {"BigIntToQuotedCharacter 10/8", [] { return BigIntToQuotedCharacter(10, 8, false); }, W("10")},
      {"BigIntToQuotedCharacter -1/8", [] { return BigIntToQuotedCharacter(-1, 8, false); }, E(ErrDecode)},
      {"BigIntToQuotedCharacter 300/8", [] { return BigIntToQuotedCharacter(300, 8, false); }, E(ErrOverflow)},
      {"BigIntToQuotedCharacter 0xD800/16", [] { return BigIntToQuotedCharacter(0xD800, 16, true); }, W("'\\ud800'")},
      {"BigIntToQuotedCharacter 0xDFFF/32", [] { return BigIntToQuotedCharacter(0xDFFF, 32, false); }, W("'\\udfff'")},
      {"BigIntToQuotedCharacter 0x110000/32", [] { return BigIntToQuotedCharacter(0x110000, 32, false); },
       W("1114112")},
      {"QuotedCharacterToHex '\\ud800'/16", [] { return QuotedCharacterToHex("'\\ud800'", 16, true); }, W("D800")},
      {"QuotedCharacterToHex '\\uDFFF'/32", [] { return QuotedCharacterToHex("'\\uDFFF'", 32, false); },
       W("0000DFFF")},
      {"QuotedCharacterToHex '\\ud800'/8", [] { return QuotedCharacterToHex("'\\ud800'", 8, true); }, E(ErrOverflow)},

      {"HexToDecimal FF/8 signed", [] { return HexToDecimal("FF", 8, false); }, W("-1")},
      {"HexToDecimal FF/8 unsigned", [] { return HexToDecimal("FF", 8, true); }, W("255")},
      {"HexToDecimal 1FF/8", [] { return HexToDecimal("1FF", 8, false); }, E(ErrOverflow)},
      {"HexToDecimal 32 F/128 signed", [] { return HexToDecimal(std::string(32, 'F'), 128, false); }, W("-1")},
      {"HexToDecimal 32 F/128 unsigned", [] { return HexToDecimal(std::string(32, 'F'), 128, true); },
       W("340282366920938463463374607431768211455")},
      {"HexToDecimal 7f/128", [] { return HexToDecimal("7f", 128, false); }, W("127")},
      {"HexToDecimal 8000000000000000/64", [] { return HexToDecimal("8000000000000000", 64, false); },
       W("-9223372036854775808")},
      {"HexToDecimal size 4", [] { return HexToDecimal("1", 4, false); }, E(ErrInvalidBitSize)},
      {"HexToDecimal bad digit/128", [] { return HexToDecimal("G", 128, false); }, E(ErrParsing)},
      {"HexToDecimal empty", [] { return HexToDecimal("", 32, false); }, W("0")},

      {"DecimalToHex -1/32", [] { return DecimalToHex("-1", 32, false); }, W("FFFFFFFF")},
      {"DecimalToHex -128/8", [] { return DecimalToHex("-128", 8, false); }, W("80")},
      {"DecimalToHex 255/16 unsigned", [] { return DecimalToHex("255", 16, true); }, W("00FF")},
      {"DecimalToHex 128/8 signed", [] { return DecimalToHex("128", 8, false); }, E(ErrOverflow)},
      {"DecimalToHex -129/8", [] { return DecimalToHex("-129", 8, false); }, E(ErrOverflow)},
      {"DecimalToHex -5 unsigned", [] { return DecimalToHex("-5", 8, true); }, E(ErrInvalidSign)},
      {"DecimalToHex -0/8", [] { return DecimalToHex("-0", 8, false); }, W("00")},
      {"DecimalToHex --5/8", [] { return DecimalToHex("--5", 8, false); }, E(ErrParsing)},
      {"DecimalToHex x/8", [] { return DecimalToHex("x", 8, false); }, E(ErrParsing)},
      {"DecimalToHex -1/128", [] { return DecimalToHex("-1", 128, false); }, W(std::string(32, 'F'))},

      {"HexSignedMin 8", [] { return HexSignedMin(8); }, W("80")},
      {"HexSignedMin 128", [] { return HexSignedMin(128); }, W("8" + std::string(31, '0'))},
      {"HexSignedMin 12", [] { return HexSignedMin(12); }, E(ErrInvalidBitSize)},

      {"ParseInt 0x8000_0000/32", [] { return ParseInt("0x8000_0000", 32); }, W("-2147483648")},
      {"ParseInt 017/32", [] { return ParseInt("017", 32); }, W("15")},
      {"ParseInt 1_000/32", [] { return ParseInt("1_000", 32); }, W("1000")},
      {"ParseInt 0xFF/8", [] { return ParseInt("0xFF", 8); }, W("-1")},
      {"ParseInt 0b10000000/8", [] { return ParseInt("0b10000000", 8); }, W("-128")},
      {"ParseInt 0x7F/8", [] { return ParseInt("0x7F", 8); }, W("127")},
      // The sign bit counts whatever the leading zeros and for octal too.
      {"ParseInt 0x0FF/8", [] { return ParseInt("0x0FF", 8); }, W("-1")},
      {"ParseInt 0xFFFFFFFF/32", [] { return ParseInt("0xFFFFFFFF", 32); }, W("-1")},
      {"ParseInt 037777777777/32", [] { return ParseInt("037777777777", 32); }, W("-1")},
      {"ParseInt 020000000000/32", [] { return ParseInt("020000000000", 32); }, W("-2147483648")},
      {"ParseInt 0x0000_7FFF_FFFF/32", [] { return ParseInt("0x0000_7FFF_FFFF", 32); }, W("2147483647")},
      {"ParseInt 0o17/32", [] { return ParseInt("0o17", 32); }, W("15")},
      {"ParseInt 0O17/32", [] { return ParseInt("0O17", 32); }, W("15")},
      {"ParseInt 0/32", [] { return ParseInt("0", 32); }, W("0")},
      {"ParseInt 00/32", [] { return ParseInt("00", 32); }, W("0")},
      {"ParseInt 4294967295/32", [] { return ParseInt("4294967295", 32); }, W("4294967295")},
      {"ParseInt 0x8000000000000000/64", [] { return ParseInt("0x8000000000000000", 64); },
       W("-9223372036854775808")},
      {"ParseInt 0xFFFFFFFFFFFFFFFF/64", [] { return ParseInt("0xFFFF_FFFF_FFFF_FFFF", 64); }, W("-1")},

      {"ParseFloat 1e3", [] { return ParseFloat("1e3"); }, W("1000.0")},
      {"ParseFloat 0.5", [] { return ParseFloat("0.5"); }, W("0.5")},
      {"ParseFloat nan", [] { return ParseFloat("nan"); }, W("NaN")},
      {"ParseFloat 0.1", [] { return ParseFloat("0.1"); }, W("0.1")},
      {"ParseFloat 1.", [] { return ParseFloat("1."); }, W("1.0")},
      {"ParseFloat .25e-3", [] { return ParseFloat(".25e-3"); }, W("0.00025")},
      {"ParseFloat -12.50", [] { return ParseFloat("-12.50"); }, W("-12.5")},
      {"ParseFloat 0", [] { return ParseFloat("0"); }, W("0.0")},
      {"ParseFloat 1.5E2", [] { return ParseFloat("1.5E2"); }, W("150.0")},
      {"ParseFloat 3.14159265358979323846264338327950288",
       [] { return ParseFloat("3.14159265358979323846264338327950288"); },
       W("3.14159265358979323846264338327950288")},

      {"ParseIEEEBinaryToFloat 1.0/32", [] { return ParseIEEEBinaryToFloat("0", "01111111", std::string(23, '0')); },
       W("1.0")},
      {"ParseIEEEBinaryToFloat -2.5/64",
       [] { return ParseIEEEBinaryToFloat("1", "1" + std::string(10, '0'), "01" + std::string(50, '0')); },
       W("-2.5")},
      {"ParseIEEEBinaryToFloat 0.1/32",
       [] { return ParseIEEEBinaryToFloat("0", "01111011", "10011001100110011001101"); }, W("0.1")},
      {"ParseIEEEBinaryToFloat NaN/32", [] { return ParseIEEEBinaryToFloat("0", "11111111", "1" + std::string(22, '0')); },
       W("NaN")},
      {"ParseIEEEBinaryToFloat -Inf/32", [] { return ParseIEEEBinaryToFloat("1", "11111111", std::string(23, '0')); },
       W("-Inf")},
      {"ParseIEEEBinaryToFloat 16 bits", [] { return ParseIEEEBinaryToFloat("0", "00000", std::string(10, '0')); },
       E(ErrInvalidBitSize)},
      {"ParseIEEEBinaryToFloat not binary", [] { return ParseIEEEBinaryToFloat("0", "2", ""); }, E(ErrDecode)},
      {"ParseIEEEBinaryToFloat empty", [] { return ParseIEEEBinaryToFloat("", "", ""); }, E(ErrDecode)},
  };
  // The row's name goes into each failure message, because the line reported by the test framework
  // is the same for all rows.
  for (const auto& c : cases) expectResult(c.run(), c.want, c.name);
}

// These inputs fail for different reasons: 0x1_0000_0000 is 2^32 and needs 33 bits, 09 has a digit
// that octal lacks, 0x has no digits at all, and 1e3 is no integer notation.
TEST(Conversions, ParserFailuresPassThrough) {
  // The number parsers' own errors (bad digits, too wide) come back unchanged.
  for (auto r : {ParseInt("0x1_0000_0000", 32), ParseInt("09", 32), ParseInt("0x", 32), ParseInt("1e3", 32),
                 HexToDecimal("GG", 8, false), HexToQuotedCharacter("ZZ", 8, false), ParseFloat("1e"),
                 ParseFloat("0x1p0"), ParseFloat("")}) {
    // Printing the value shows what an input was wrongly accepted as.
    EXPECT_NE(r.err, nullptr) << r.value;
    // The type is checked here, not the object. HexToDecimal needs this distinction: a bad digit
    // at 8 bits gives a NumError, while the table expects ErrParsing for a bad digit at 128 bits.
    EXPECT_NE(base::As<base::NumError>(r.err), nullptr) << base::ErrorText(r.err);
  }
  // Two characters between the quotes must fail, but the kind of error is left open, so this call
  // stays outside the loop.
  EXPECT_NE(QuotedCharacterToHex("'ab'", 8, false).err, nullptr);
}

// This conversion takes no bit size. It accepts a quoted character or a plain decimal number and
// yields the integer behind it.
TEST(Characters, QuotedCharacterToBigInt) {
  EXPECT_EQ(QuotedCharacterToBigInt("'a'").value, 97);
  // The escape is decoded before the value is taken: 0xE9 is 14 * 16 + 9 = 233.
  EXPECT_EQ(QuotedCharacterToBigInt("'\\u00e9'").value, 233);
  // Unquoted text is read as a decimal number, and a negative one keeps its sign.
  EXPECT_EQ(QuotedCharacterToBigInt("-5").value, -5);
  // A surrogate without its partner is kept as its own code unit, not rejected or replaced.
  EXPECT_EQ(QuotedCharacterToBigInt("'\\udbff'").value, 0xDBFF);
  EXPECT_EQ(QuotedCharacterToBigInt("'\\xff'").err, ErrDecode);  // one invalid byte
  // 4294967296 is 2^32, one more than the largest unsigned 32-bit number.
  EXPECT_NE(QuotedCharacterToBigInt("4294967296").err, nullptr);  // beyond 32 bits
}

// VerifyCharacter returns only an error, null when the character or number fits the size and
// signedness.
TEST(Characters, VerifyCharacter) {
  struct Case {
    std::string value;
    int size;
    bool isUnsigned;
    base::ErrorPtr want;
  };
  // 200 lies above the signed 8-bit limit of 127 but below the unsigned 255, and the quoted
  // character with code 233 behaves the same way. The surrogate 0xD800 is 55296: it fits 16 bits
  // unsigned (up to 65535) but not signed (up to 32767). A negative number for an unsigned type
  // counts as ErrOverflow here, whereas VerifyInteger and VerifyBigInt answer ErrInvalidSign.
  const Case cases[] = {
      {"200", 8, false, ErrOverflow},
      {"200", 8, true, nullptr},
      {"'\xC3\xA9'", 8, false, ErrOverflow},
      {"'\xC3\xA9'", 8, true, nullptr},
      {"-1", 8, true, ErrOverflow},
      {"-2147483648", 32, false, nullptr},
      {"4294967295", 32, true, nullptr},
      {"1", 64, false, ErrInvalidBitSize},
      {"'\\ud800'", 16, true, nullptr},
      {"'\\uDFFF'", 16, true, nullptr},
      {"'\\ud800'", 16, false, ErrOverflow},
      {"'\\ud800'", 8, true, ErrOverflow},
  };
  for (const auto& c : cases) EXPECT_EQ(VerifyCharacter(c.value, c.size, c.isUnsigned), c.want) << c.value;
  EXPECT_NE(VerifyCharacter("", 8, false), nullptr);  // empty text is bad decimal text
  // The closing quote is missing, so the text is neither a character nor a number.
  EXPECT_NE(VerifyCharacter("'ab", 8, false), nullptr);
}

// VerifyInteger takes decimal text and VerifyBigInt an mpz_class. For both, size 0 means no limit
// on the width.
TEST(Integers, VerifyIntegerAndBigInt) {
  EXPECT_EQ(VerifyInteger("127", 8, false), nullptr);
  // Only the presence of an error is required at this size; the 128-bit case below demands
  // ErrOverflow itself.
  EXPECT_NE(VerifyInteger("128", 8, false), nullptr);
  EXPECT_EQ(VerifyInteger("255", 8, true), nullptr);
  // This is -2^127, the lowest signed 128-bit value. The next line uses +2^127, one above the
  // highest, so the pair pins the asymmetry of the range.
  EXPECT_EQ(VerifyInteger("-170141183460469231731687303715884105728", 128, false), nullptr);
  EXPECT_EQ(VerifyInteger("170141183460469231731687303715884105728", 128, false), ErrOverflow);
  // Without a width limit the sign is still checked, so a negative unsigned number fails even at
  // size 0.
  EXPECT_EQ(VerifyInteger("-1", 0, true), ErrInvalidSign);
  EXPECT_EQ(VerifyInteger("123456789012345678901234567890", 0, false), nullptr);

  struct Case {
    mpz_class i;
    int size;
    bool isUnsigned;
    base::ErrorPtr want;
  };
  // The signed 8-bit rows sit on both sides of -128 and 127, the unsigned ones on both sides of
  // 255. The row with 10^24 is built from a string because the number is too large for a 64-bit
  // literal.
  const Case cases[] = {
      {-128, 8, false, nullptr}, {-129, 8, false, ErrOverflow}, {127, 8, false, nullptr},
      {128, 8, false, ErrOverflow}, {255, 8, true, nullptr},    {256, 8, true, ErrOverflow},
      {-1, 8, true, ErrInvalidSign}, {-1, 0, true, ErrInvalidSign}, {-1, 0, false, nullptr},
      {mpz_class("1000000000000000000000000"), 0, true, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(VerifyBigInt(c.i, c.size, c.isUnsigned), c.want) << c.i.get_str();
}

// SimulateOverflow returns the value a fixed-width integer would hold, together with a flag that
// tells whether it had to wrap.
TEST(Integers, SimulateOverflowAndLimits) {
  struct Case {
    mpz_class i;
    int size;
    bool isUnsigned;
    mpz_class want;
    // True only where the result differs from the input; 255 as unsigned 8-bit stays 255 and is
    // not marked.
    bool wrapped;
  };
  // Wrapping adds or subtracts 2^size: 128 - 256 = -128, -129 + 256 = 127, and -1 + 256 = 255 when
  // unsigned. At 64 bits 2^64 becomes 0, while size 0 leaves even 2^128 unchanged.
  const Case cases[] = {
      {128, 8, false, -128, true}, {-129, 8, false, 127, true}, {255, 8, true, 255, false},
      {256, 8, true, 0, true},     {-1, 8, true, 255, true},    {-128, 8, false, -128, false},
      {mpz_class("340282366920938463463374607431768211456"), 0, true, mpz_class("340282366920938463463374607431768211456"), false},
      {mpz_class("18446744073709551616"), 64, false, 0, true},
  };
  for (const auto& c : cases) {
    auto [got, wrapped] = SimulateOverflow(c.i, c.size, c.isUnsigned);
    EXPECT_EQ(got, c.want) << c.i.get_str();
    EXPECT_EQ(wrapped, c.wrapped) << c.i.get_str();
  }
  EXPECT_EQ(MaxInt(8, false), 127);
  EXPECT_EQ(MaxInt(8, true), 255);
  EXPECT_EQ(MinInt(8, false), -128);
  EXPECT_EQ(MinInt(8, true), 0);
  EXPECT_EQ(MaxInt(128, true), mpz_class("340282366920938463463374607431768211455"));
  // Without a width there is no largest value, so this call throws instead of returning an error.
  // The cast discards the result, since only the exception matters.
  EXPECT_THROW((void)MaxInt(0, false), base::InternalFailure);
  // Despite the similar name, this is the larger of two numbers, not a type's limit.
  EXPECT_EQ(MaxInt64(-3, 2), 2);
  EXPECT_EQ(ParseBigInt("-123456789012345678901234567890", 10).value, mpz_class("-123456789012345678901234567890"));
  EXPECT_EQ(ParseBigInt("12a", 10).err, ErrParsing);
  // Empty text is an error here, unlike in HexToDecimal, which reads it as 0.
  EXPECT_EQ(ParseBigInt("", 10).err, ErrParsing);
}

// Formatting splits a float into sign, exponent and mantissa bit strings, and
// ParseIEEEBinaryToFloat joins them again.
TEST(Floats, IEEEBinaryAndVerify) {
  auto one = FormatFloatAsIEEEBinary("1.0", 32);
  // A fatal check, because the bit strings compared below have no meaning after a failure.
  ASSERT_EQ(one.err, nullptr);
  EXPECT_EQ(one.sign, "0");
  // 1.0 is 1.0 * 2^0, so the stored exponent is the 32-bit bias alone: 127, or 01111111.
  EXPECT_EQ(one.exponent, "01111111");
  EXPECT_EQ(one.mantissa, std::string(23, '0'));
  EXPECT_EQ(ParseIEEEBinaryToFloat(one.sign, one.exponent, one.mantissa).value, "1.0");

  // -2.5 is -1.25 * 2^1. The stored exponent is 1023 + 1 = 1024, a one and ten zeros, and the
  // fraction 0.25 is 01 followed by 50 zeros, 52 bits in all.
  auto minus = FormatFloatAsIEEEBinary("-2.5", 64);
  ASSERT_EQ(minus.err, nullptr);
  EXPECT_EQ(minus.sign, "1");
  EXPECT_EQ(minus.exponent, "1" + std::string(10, '0'));
  EXPECT_EQ(minus.mantissa, "01" + std::string(50, '0'));

  // An unusable size is reported differently by the two functions: ErrUnsupported for 128 here,
  // ErrInvalidBitSize for 16 in VerifyFloat.
  EXPECT_EQ(FormatFloatAsIEEEBinary("1.0", 128).err, ErrUnsupported);
  EXPECT_EQ(VerifyFloat("1.0", 16), ErrInvalidBitSize);
  // The largest finite 32-bit float is about 3.4e38, so 1e38 fits and 1e39 does not.
  EXPECT_EQ(VerifyFloat("1e38", 32), nullptr);
  EXPECT_NE(VerifyFloat("1e39", 32), nullptr);  // out of range for 32 bits
  EXPECT_NE(VerifyFloat("x", 64), nullptr);

  // One leading sign is allowed, but at least one digit must follow it, and a decimal point is
  // refused.
  EXPECT_TRUE(IsDigitString("-12"));
  EXPECT_TRUE(IsDigitString("+0"));
  EXPECT_FALSE(IsDigitString("-"));
  EXPECT_FALSE(IsDigitString("1.0"));
  // The count includes the new value: 2 + (5 - 2) / 4 = 2.75.
  EXPECT_DOUBLE_EQ(CumulativeMovingAverage(2.0, 5.0, 4), 2.75);
}

}  // namespace
}  // namespace quillmark::mathutil
