// Literal conversions and bit-size checks.
#include "mathutil/mathutil.h"

#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <memory>
#include <optional>

#include "base/strconv.h"

namespace quillmark::mathutil {

namespace {

// Converts integer, character and float literals between decimal text, quoted characters,
// fixed-width hexadecimal and IEEE 754 bit strings, and checks values against bit sizes. Integer
// text of any width becomes a GMP number whose bit length is compared with the size before two's
// complement is applied, while base's parsers serve widths that fit 64 bits. Quoted characters are
// tried as a surrogate first and go to base's unquoting after that. Floats are read by MPFR for
// the model's text and by base for the IEEE forms. The tables are constant, so calls share no
// changing state and need no order.
struct limit {
  int64_t min;
  int64_t max;
};

// Bounds are held as int64_t so that the unsigned 32-bit maximum 4294967295 fits. A size without
// an entry makes VerifyCharacter return ErrInvalidBitSize.
const std::map<int, limit> characterLimits = {
    {8, {-128, 127}}, {16, {-32768, 32767}}, {32, {-2147483648LL, 2147483647LL}}};
const std::map<int, limit> unsignedCharacterLimits = {{8, {0, 255}}, {16, {0, 65535}}, {32, {0, 4294967295LL}}};

// Precision of float literals in bits.
constexpr mpfr_prec_t floatPrecision = 237;

// These sizes are multiples of 4 and below 64, so the callers may use size / 4 as an exact digit
// count and shift a 64-bit value by size.
bool isCharacterSize(int size) { return size == 8 || size == 16 || size == 32; }

// The number of bits of |v|; 0 for 0.
size_t bitLen(const mpz_class& v) { return sgn(v) == 0 ? 0 : mpz_sizeinbase(v.get_mpz_t(), 2); }

// Sets bit n of a zero number, which gives 2^n. n must not be negative, because the cast would
// turn it into a huge bit index; callers check the size first.
mpz_class pow2(int n) {
  mpz_class r;
  mpz_setbit(r.get_mpz_t(), static_cast<mp_bitcnt_t>(n));
  return r;
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 is above every base that parseBig accepts, so a test of the form digitValue(c) >= base also
  // refuses punctuation, blanks and signs.
  return 99;
}

// Digits of base 2..36 with an optional sign when allowSign; nothing else.
std::optional<mpz_class> parseBig(std::string_view s, int base, bool allowSign) {
  // GMP gives base 0 the meaning "detect a prefix" and tells letter cases apart above 36, so both
  // are kept out.
  if (base < 2 || base > 36) return std::nullopt;
  std::string_view digits = s;
  bool negative = false;
  if (allowSign && !digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  // Each digit is checked here because GMP skips white space and takes a minus sign of its own: "1
  // 2" would read as 12, and "--5" as 5 after the negation below.
  for (char c : digits) {
    if (digitValue(c) >= base) return std::nullopt;
  }
  mpz_class v;
  if (v.set_str(std::string(digits), base) != 0) return std::nullopt;
  if (negative) v = -v;
  return v;
}

std::string upperHex(const mpz_class& v) {
  // GMP writes a minus sign for a negative number, so callers pass the two's complement value,
  // which is not negative.
  std::string s = v.get_str(16);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string padLeft(std::string s, size_t width) {
  // Text that already has the width is returned whole, not cut.
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

// The model's quoted form of a character: between single quotes, with a
// backslash before a single quote or a backslash.
std::string quoteCharacter(char32_t r) {
  std::string out = "'";
  if (r == U'\'' || r == U'\\') out += '\\';
  base::AppendRune(out, r);
  out += '\'';
  return out;
}

bool validCodePoint(const mpz_class& v) {
  // The comparison is made on the big number, before any narrowing, so a value beyond 64 bits
  // cannot pass by its low bits.
  return v >= 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF);
}

// Half of a UTF-16 surrogate pair is a code unit that a 16- or 32-bit
// character holds but UTF-8 text cannot: the model writes it as Java does,
// '\u' and four lower-case hexadecimal digits ('\ud800'), and reads that
// form in either case. Go's quoting rules refuse it, so it is read here.
bool isSurrogate(uint64_t v) { return v >= 0xD800 && v <= 0xDFFF; }

std::string quoteSurrogate(uint64_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "'\\u";
  // Takes four bits at a time from the top: 0xD83D gives d, 8, 3, d. Four digits are enough
  // because callers pass surrogates.
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(v >> shift) & 0xF];
  return out + "'";
}

// The surrogate that s writes as '\uXXXX', or nullopt for any other text.
std::optional<char32_t> readQuotedSurrogate(std::string_view s) {
  // The length test comes first and makes the fixed positions below valid: two quotes, the
  // backslash, the u and four digits make eight.
  if (s.size() != 8 || s[0] != '\'' || s[1] != '\\' || s[2] != 'u' || s[7] != '\'') return std::nullopt;
  uint32_t v = 0;
  for (char c : s.substr(3, 4)) {
    int d = digitValue(c);
    if (d >= 16) return std::nullopt;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  if (!isSurrogate(v)) return std::nullopt;
  return static_cast<char32_t>(v);
}

// The number and the flag count only when err is null. DecimalToHex relies on the magnitude form,
// which it gets because it refuses sizes below 8.
struct bigDecimal {
  mpz_class value;  // the magnitude for a negative input, except with size 0
  bool negative = false;
  base::ErrorPtr err;
};

// Decimal text to an arbitrary-precision integer checked against the size
// (0: no limit).
bigDecimal decimalToBigInt(std::string_view s, int size, bool isUnsigned) {
  if (size < 0) return {0, false, ErrInvalidBitSize};
  if (size == 0) {
    // Without a limit the value keeps its own sign. "-0" passes as unsigned here, since the number
    // is tested and not the text; the sized branch below refuses the minus sign itself.
    auto v = parseBig(s, 10, true);
    if (!v) return {0, false, ErrParsing};
    if (sgn(*v) < 0 && isUnsigned) return {0, false, ErrInvalidSign};
    return {*v, sgn(*v) < 0, nullptr};
  }
  // A lone "-" skips this branch and fails in parseBig below, where no digits are left after the
  // sign.
  if (s.size() > 1 && s[0] == '-') {
    if (isUnsigned) return {0, false, ErrInvalidSign};
    // The magnitude is plain digits: a second sign would flip the value.
    auto m = parseBig(s.substr(1), 10, false);
    if (!m) return {0, false, ErrParsing};
    // The negative range reaches one further than the positive one. At size 8, 127 has seven bits
    // and passes, 128 has eight but equals 2^7 and passes, and 129 overflows.
    if (bitLen(*m) >= static_cast<size_t>(size) && *m != pow2(size - 1)) return {0, false, ErrOverflow};
    return {*m, true, nullptr};
  }
  auto v = parseBig(s, 10, true);
  if (!v) return {0, false, ErrParsing};
  size_t l = bitLen(*v);
  // A signed value must leave the top bit free: at size 8, 255 has eight bits and fits unsigned,
  // while signed stops at 127, which has seven.
  if (isUnsigned ? l > static_cast<size_t>(size) : l >= static_cast<size_t>(size)) return {0, false, ErrOverflow};
  return {*v, false, nullptr};
}

base::Result<std::string> bigHexToDecimal(std::string_view s, int size, bool isUnsigned) {
  if (s.empty()) return std::string("0");
  auto v = parseBig(s, 16, false);
  if (!v) return ErrParsing;
  size_t l = bitLen(*v);
  if (l > static_cast<size_t>(size)) return ErrOverflow;
  // A bit length equal to the size means that the sign bit is set. At size 12, "FFF" is 4095, and
  // 4096 - 4095 gives "-1".
  if (!isUnsigned && l == static_cast<size_t>(size)) return "-" + mpz_class(pow2(size) - *v).get_str();
  return v->get_str();
}

// "-" and the magnitude of the two's complement value i of bitWidth bits.
std::string negativeLiteralInt(uint64_t i, int bitWidth) {
  // Shifting a 64-bit number by 64 is undefined, so the full width has its own mask. Flipping the
  // bits and adding 1 gives the magnitude: 0x80 at 8 bits becomes 0x7F + 1, hence "-128".
  uint64_t mask = bitWidth >= 64 ? ~uint64_t{0} : (uint64_t{1} << bitWidth) - 1;
  return "-" + base::FormatUint((i ^ mask) + 1, 10);
}

// The value of a single-quoted character literal and its first code point.
base::Result<char32_t> readQuotedCharacter(std::string_view s, std::string* text) {
  // A surrogate returns at once and leaves *text as it was. Otherwise *text keeps the unquoted
  // bytes, so that QuotedCharacterToBigInt can see how many of them the first code point took.
  if (auto surrogate = readQuotedSurrogate(s)) return *surrogate;
  auto unquoted = base::Unquote(s);
  if (unquoted.err != nullptr) return unquoted.err;
  *text = std::move(unquoted.value);
  return base::DecodeRuneInString(*text).rune;
}

base::ErrorPtr floatSyntaxError(std::string_view value) {
  return std::make_shared<base::NumError>("ParseFloat", std::string(value), base::ErrSyntax());
}

// Digits, an optional point and an optional exponent, with an optional sign.
bool isDecimalFloat(std::string_view s) {
  // One index walks the text and must end at its last character. This check guards mpfr_set_str,
  // which would also read names such as "inf" and skip leading white space.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." does
  // not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == s.size();
}

// Owns one MPFR number and frees it on every way out of a function. Copying is deleted because two
// owners would clear the same memory twice.
struct mpfrNumber {
  mpfr_t v;
  mpfrNumber() { mpfr_init2(v, floatPrecision); }
  ~mpfrNumber() { mpfr_clear(v); }
  mpfrNumber(const mpfrNumber&) = delete;
  mpfrNumber& operator=(const mpfrNumber&) = delete;
};

// x in plain decimal notation with the fewest significant digits that read
// back to x at its precision.
std::string shortestPlainDecimal(const mpfr_t x) {
  // The sign bit is read instead of comparing with zero, so that negative zero keeps its sign and
  // ParseFloat gives "-0.0".
  std::string sign = mpfr_signbit(x) ? "-" : "";
  if (mpfr_zero_p(x)) return sign + "0";
  mpfrNumber back;
  std::string digits;
  mpfr_exp_t exp = 0;
  size_t most = mpfr_get_str_ndigits(10, mpfr_get_prec(x));
  // Tries one digit more each time until the text reads back to x. For 0.25 one digit fails and
  // "25" with exponent 0 succeeds. The upper bound is the digit count that MPFR states as enough
  // for this precision.
  for (size_t n = 1; n <= most; ++n) {
    char* raw = mpfr_get_str(nullptr, &exp, 10, n, x, MPFR_RNDN);
    digits = raw;
    mpfr_free_str(raw);
    // mpfr_get_str returns bare digits with the point implied before the first one, and a minus
    // sign for a negative x. The sign is left out here, which is why magnitudes are compared
    // below.
    std::string text = "0." + digits.substr(digits[0] == '-' ? 1 : 0) + "e" + std::to_string(exp);
    mpfr_set_str(back.v, text.c_str(), 10, MPFR_RNDN);
    if (mpfr_cmpabs(back.v, x) == 0) break;
  }
  // The sign must go before the length is taken, as the placing of the point below counts digits.
  if (!digits.empty() && digits[0] == '-') digits.erase(0, 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // The value is 0.digits times 10^exp.
  auto len = static_cast<mpfr_exp_t>(digits.size());
  // The three cases place the point before, after or inside the digits: "5" with exp -2 gives
  // 0.005, "12" with exp 4 gives 1200, and "125" with exp 1 gives 1.25.
  if (exp <= 0) return sign + "0." + std::string(static_cast<size_t>(-exp), '0') + digits;
  if (exp >= len) return sign + digits + std::string(static_cast<size_t>(exp - len), '0');
  return sign + digits.substr(0, static_cast<size_t>(exp)) + "." + digits.substr(static_cast<size_t>(exp));
}

std::string binaryDigits(uint64_t bits, int width) {
  std::string s(static_cast<size_t>(width), '0');
  for (int i = 0; i < width; ++i) {
    // The highest bit comes first: 5 at width 4 gives "0101".
    if ((bits >> (width - 1 - i)) & 1) s[static_cast<size_t>(i)] = '1';
  }
  return s;
}

}  // namespace

base::Result<std::string> HexToQuotedCharacter(std::string_view s, int size, bool isUnsigned) {
  if (!isCharacterSize(size)) return ErrInvalidBitSize;
  // Leading zeros count towards the length, so "0041" overflows size 8 although its value would
  // fit.
  if (s.size() > static_cast<size_t>(size / 4)) return ErrOverflow;
  if (s.empty()) return std::string("0");
  auto parsed = base::ParseUint(s, 16, size);
  if (parsed.err != nullptr) return parsed.err;
  uint64_t v = parsed.value;
  // The printable test comes before the sign is looked at, so a signed value with its top bit set
  // may still come back as a quoted character.
  if (v <= 0x10FFFF && base::ValidRune(static_cast<char32_t>(v)) && base::IsPrint(static_cast<char32_t>(v))) {
    return quoteCharacter(static_cast<char32_t>(v));
  }
  if (isUnsigned || (v >> (size - 1)) == 0) return base::FormatUint(v, 10);
  // Subtracting 2^size applies the sign bit: "80" at size 8 is 128 - 256 = -128.
  return base::FormatInt(static_cast<int64_t>(v) - (int64_t{1} << size), 10);
}

base::Result<std::string> QuotedCharacterToHex(std::string_view s, int size, bool isUnsigned) {
  if (!isCharacterSize(size)) return ErrInvalidBitSize;
  if (s.size() < 2 || s[0] != '\'') return DecimalToHex(s, size, isUnsigned);
  std::string text;
  auto r = readQuotedCharacter(s, &text);
  if (r.err != nullptr) return r.err;
  // Size 32 needs no test, since a char32_t fits it. For 'A' at size 16 the value 65 then becomes
  // "41" and is padded to "0041".
  if ((size == 8 && r.value > 255) || (size == 16 && r.value > 65535)) return ErrOverflow;
  return padLeft(upperHex(mpz_class(static_cast<unsigned long>(r.value))), static_cast<size_t>(size / 4));
}

base::Result<mpz_class> QuotedCharacterToBigInt(std::string_view s) {
  if (s.size() > 1 && s[0] == '\'') {
    std::string text;
    auto r = readQuotedCharacter(s, &text);
    if (r.err != nullptr) return r.err;
    // The error rune is also a character that text may hold, so its value alone proves nothing. In
    // UTF-8 the real one takes three bytes; a length of one marks a byte that could not be
    // decoded.
    if (r.value == base::kRuneError && base::DecodeRuneInString(text).size == 1) return ErrDecode;
    return mpz_class(static_cast<unsigned long>(r.value));
  }
  auto parsed = base::ParseInt(s, 10, 32);
  if (parsed.err != nullptr) return parsed.err;
  return mpz_class(static_cast<long>(parsed.value));
}

base::Result<std::string> BigIntToQuotedCharacter(const mpz_class& i, int size, bool isUnsigned) {
  // This runs first, so a negative unsigned value gives ErrInvalidSign, and ErrDecode is left for
  // negatives that fit the signed size.
  if (auto err = VerifyBigInt(i, size, isUnsigned)) return err;
  if (sgn(i) < 0) return ErrDecode;
  // Code units that are no code point still fit the character's width.
  if (i <= 0xFFFF && isSurrogate(i.get_ui())) return quoteSurrogate(i.get_ui());
  // This has to come before the cast below, because get_ui keeps just the low bits of a larger
  // number.
  if (!validCodePoint(i)) return i.get_str();
  auto r = static_cast<char32_t>(i.get_ui());
  if (base::IsPrint(r)) return quoteCharacter(r);
  return i.get_str();
}

base::ErrorPtr VerifyCharacter(std::string_view value, int size, bool isUnsigned) {
  const auto& limits = isUnsigned ? unsignedCharacterLimits : characterLimits;
  auto it = limits.find(size);
  if (it == limits.end()) return ErrInvalidBitSize;
  int64_t v = 0;
  if (auto surrogate = readQuotedSurrogate(value)) {
    v = *surrogate;
  } else if (!value.empty() && value[0] == '\'') {
    auto unquoted = base::Unquote(value);
    if (unquoted.err != nullptr) return unquoted.err;
    auto d = base::DecodeRuneInString(unquoted.value);
    // The first character must take up the whole unquoted text, which refuses both empty and
    // longer content.
    if (d.size == 0 || static_cast<size_t>(d.size) != unquoted.value.size()) return ErrParsing;
    v = d.rune;
  } else {
    // Parsing at 64 bits leaves the range decision to the table: 300 at size 8 reaches the test
    // below and gives ErrOverflow instead of a parser error.
    auto parsed = base::ParseInt(value, 10, 64);
    if (parsed.err != nullptr) return parsed.err;
    v = parsed.value;
  }
  if (v < it->second.min || v > it->second.max) return ErrOverflow;
  return nullptr;
}

base::Result<std::string> HexToDecimal(std::string_view s, int size, bool isUnsigned) {
  if (size < 8) return ErrInvalidBitSize;
  if (s.size() > static_cast<size_t>(size / 4)) return ErrOverflow;
  if (s.empty()) return std::string("0");
  // Widths without a native integer type, such as 24 or 128, are worked out with GMP.
  if (size != 8 && size != 16 && size != 32 && size != 64) return bigHexToDecimal(s, size, isUnsigned);
  auto parsed = base::ParseUint(s, 16, size);
  if (parsed.err != nullptr) return parsed.err;
  uint64_t v = parsed.value;
  if (isUnsigned || (v >> (size - 1)) == 0) return base::FormatUint(v, 10);
  // Size 64 is converted by a cast, because the shift by size in the next line would be undefined
  // for it.
  if (size == 64) return base::FormatInt(static_cast<int64_t>(v), 10);
  return base::FormatInt(static_cast<int64_t>(v) - (int64_t{1} << size), 10);
}

base::Result<std::string> DecimalToHex(std::string_view s, int size, bool isUnsigned) {
  if (size < 8) return ErrInvalidBitSize;
  auto d = decimalToBigInt(s, size, isUnsigned);
  if (d.err != nullptr) return d.err;
  // For a negative input this is the magnitude, and 2^size minus it is the bit pattern: "-1" at
  // size 8 gives 256 - 1 = 255, hence "FF".
  mpz_class v = d.value;
  // "-0" has no two's complement of its own: it is 0.
  if (d.negative && sgn(v) != 0) v = pow2(size) - v;
  return padLeft(upperHex(v), static_cast<size_t>(size / 4));
}

base::ErrorPtr VerifyInteger(std::string_view value, int size, bool isUnsigned) {
  // Within 64 bits the error is the one from base's parser. Other sizes, with 0 and negative ones
  // among them, get this module's errors from decimalToBigInt.
  if (size >= 1 && size <= 64) {
    return isUnsigned ? base::ParseUint(value, 10, size).err : base::ParseInt(value, 10, size).err;
  }
  return decimalToBigInt(value, size, isUnsigned).err;
}

base::ErrorPtr VerifyBigInt(const mpz_class& i, int size, bool isUnsigned) {
  if (size < 0) return ErrInvalidBitSize;
  if (size == 0) return isUnsigned && sgn(i) < 0 ? ErrInvalidSign : nullptr;
  size_t l = bitLen(i);
  if (sgn(i) < 0) {
    if (isUnsigned) return ErrInvalidSign;
    // -32768 at size 16 has a 16-bit magnitude and is let through as the one exception; -32769
    // overflows.
    if (l >= static_cast<size_t>(size) && i != -pow2(size - 1)) return ErrOverflow;
    return nullptr;
  }
  if (l > static_cast<size_t>(size) || (!isUnsigned && l == static_cast<size_t>(size))) return ErrOverflow;
  return nullptr;
}

base::Result<mpz_class> ParseBigInt(std::string_view s, int base) {
  auto v = parseBig(s, base, true);
  if (!v) return ErrParsing;
  return *v;
}

std::pair<mpz_class, bool> SimulateOverflow(const mpz_class& i, int size, bool isUnsigned) {
  if (size <= 0) return {i, false};
  // Adding 2^(size-1) moves the signed range onto 0 to 2^size - 1, so one test and one remainder
  // serve both kinds. For 200 at signed size 8, j is 328, the remainder by 256 is 72, and 72 - 128
  // gives -56.
  mpz_class j = isUnsigned ? i : mpz_class(i + pow2(size - 1));
  if (sgn(j) >= 0 && bitLen(j) <= static_cast<size_t>(size)) return {i, false};
  mpz_class r;
  // The remainder is rounded towards the floor and so is not negative: -1 at unsigned size 8 wraps
  // to 255.
  mpz_fdiv_r_2exp(r.get_mpz_t(), j.get_mpz_t(), static_cast<mp_bitcnt_t>(size));
  if (!isUnsigned) r -= pow2(size - 1);
  return {r, true};
}

mpz_class MaxInt(int size, bool isUnsigned) {
  // The check also keeps a negative exponent away from pow2. Unsigned size 0 is allowed and gives
  // 2^0 - 1 = 0.
  if (size < (isUnsigned ? 0 : 1)) base::Raise("invalid bit-size for the maximum value: " + std::to_string(size));
  return isUnsigned ? mpz_class(pow2(size) - 1) : mpz_class(pow2(size - 1) - 1);
}

mpz_class MinInt(int size, bool isUnsigned) {
  if (isUnsigned) return 0;
  if (size < 1) base::Raise("invalid bit-size for the minimum value: " + std::to_string(size));
  return -pow2(size - 1);
}

base::Result<std::string> HexSignedMin(int size) {
  switch (size) {
    case 8:
    case 16:
    case 32:
    case 64:
    case 128:
      // A leading 8 sets the top bit alone, and each further digit stands for four zero bits.
      return "8" + std::string(static_cast<size_t>(size / 4 - 1), '0');
    default:
      return ErrInvalidBitSize;
  }
}

int64_t MaxInt64(int64_t a, int64_t b) { return a > b ? a : b; }

base::Result<std::string> ParseInt(std::string_view data, int bitWidth) {
  std::string text;
  text.reserve(data.size());
  for (char c : data) {
    // Letters are lowered before the prefixes are tested, so "0X1F" and "0x1f" take the same path.
    if (c != '_') text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  int base = 10;
  std::string_view digits = text;
  if (digits.starts_with("0b")) {
    base = 2;
    digits.remove_prefix(2);
  } else if (digits.starts_with("0x")) {
    base = 16;
    digits.remove_prefix(2);
  } else if (digits.starts_with("0o")) {
    base = 8;
    digits.remove_prefix(2);
  } else if (digits.size() > 1 && digits[0] == '0') {
    // The length test above leaves a single "0" decimal, since removing it would leave no digits.
    // "017" becomes "17" in base 8, which is 15.
    base = 8;
    digits.remove_prefix(1);
  }
  auto parsed = base::ParseUint(digits, base, bitWidth);
  if (parsed.err != nullptr) return parsed.err;
  uint64_t v = parsed.value;
  // Binary, octal and hexadecimal literals spell out the bits of the value,
  // so one with the sign bit set is negative whatever its leading zeros.
  if (base != 10 && bitWidth >= 1 && bitWidth <= 64 && ((v >> (bitWidth - 1)) & 1) != 0) {
    return negativeLiteralInt(v, bitWidth);
  }
  return base::FormatUint(v, 10);
}

base::Result<std::string> ParseFloat(std::string_view value) {
  if (value == "NaN" || value == "nan" || value == "Nan") return std::string("NaN");
  if (!isDecimalFloat(value)) return floatSyntaxError(value);
  mpfrNumber x;
  std::string text(value);
  if (mpfr_set_str(x.v, text.c_str(), 10, MPFR_RNDN) != 0) return floatSyntaxError(value);
  if (!mpfr_number_p(x.v)) {
    // The exponent lies beyond the range of the arbitrary-precision float.
    return base::ErrorPtr(std::make_shared<base::NumError>("ParseFloat", text, base::ErrRange()));
  }
  std::string out = shortestPlainDecimal(x.v);
  // No point in the text means a whole number: "1e3" is printed as "1000" and becomes "1000.0".
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

base::ErrorPtr VerifyFloat(std::string_view value, int size) {
  if (size == 32 || size == 64) return base::ParseFloat(value, size).err;
  if (size == 128) return ErrUnsupported;
  return ErrInvalidBitSize;
}

IEEEBinary FormatFloatAsIEEEBinary(std::string_view value, int size) {
  // Success here means that size is 32 or 64 and that the text parses, so the second parse and the
  // table lookups below cannot fail.
  if (auto err = VerifyFloat(value, size)) return {"", "", "", err};
  double v = base::ParseFloat(value, size).value;
  std::string bits = size == 32 ? binaryDigits(std::bit_cast<uint32_t>(static_cast<float>(v)), 32)
                                : binaryDigits(std::bit_cast<uint64_t>(v), 64);
  auto exponentBits = static_cast<size_t>(IEEEFloatExponentBits.at(size));
  auto mantissaBits = static_cast<size_t>(IEEEFloatMantissaBits.at(size));
  // The fields are cut from the front in the order sign, exponent, mantissa: 1.0 at size 32 gives
  // "0", "01111111" and 23 zeros.
  return {bits.substr(0, 1), bits.substr(1, exponentBits), bits.substr(1 + exponentBits, mantissaBits), nullptr};
}

base::Result<std::string> ParseIEEEBinaryToFloat(std::string_view binarySign, std::string_view binaryExponent,
                                                 std::string_view binaryMantissa) {
  std::string joined = std::string(binarySign) + std::string(binaryExponent) + std::string(binaryMantissa);
  if (joined.empty() || joined.find_first_not_of("01") != std::string::npos) return ErrDecode;
  // The cap keeps the conversion to int in range for very long input. A length other than 32 or 64
  // ends in an error, from the parser or from the last branch below.
  int size = static_cast<int>(std::min<size_t>(joined.size(), 1 << 20));
  auto parsed = base::ParseUint(joined, 2, size);
  if (parsed.err != nullptr) return parsed.err;
  std::string text;
  if (size == 32) {
    text = base::FormatFloat(std::bit_cast<float>(static_cast<uint32_t>(parsed.value)), 'f', -1, 32);
  } else if (size == 64) {
    text = base::FormatFloat(std::bit_cast<double>(parsed.value), 'f', -1, 64);
  } else {
    return ErrInvalidBitSize;
  }
  // NaN and the infinities are no digit strings, so they do not get the ".0" suffix.
  if (IsDigitString(text)) text += ".0";
  return text;
}

bool IsDigitString(std::string_view value) {
  // One sign at most is removed, so "-" alone and "+-1" are refused.
  if (!value.empty() && (value[0] == '+' || value[0] == '-')) value.remove_prefix(1);
  return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

double CumulativeMovingAverage(double average, double sample, int64_t n) {
  // Updates the mean without keeping the earlier samples: an average of 10 over two samples and a
  // new 16 with n = 3 give 10 + 6 / 3 = 12. n must not be 0.
  return average + (sample - average) / static_cast<double>(n);
}

}  // namespace quillmark::mathutil
