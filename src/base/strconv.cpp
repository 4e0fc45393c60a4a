// Go-compatible text conversions; comments name the Go behaviour a function
// reproduces where it is not obvious.
#include "base/strconv.h"

#include <locale.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace quillmark::base {

// ---------------------------------------------------------------- UTF-8

DecodedRune DecodeRuneInString(std::string_view s) {
  if (s.empty()) return {kRuneError, 0};
  auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {b0, 1};
  int size = 0;
  // lo and hi bound the second byte, the later ones span 80..BF. Raising lo for E0 and F0 shuts
  // out overlong forms: E0 80 80 fails because 80 is below A0.
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  char32_t r = 0;
  // Starts at C2 because C0 and C1 could only spell runes below 0x80, which belong in one byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    size = 2;
    r = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    size = 3;
    r = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    size = 4;
    r = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return {kRuneError, 1};
  }
  // Must come before the loop, which indexes s up to size - 1. A failure reports size 1, so a
  // caller that skips d.size bytes resumes at the very next byte.
  if (static_cast<int>(s.size()) < size) return {kRuneError, 1};
  for (int i = 1; i < size; ++i) {
    auto b = static_cast<unsigned char>(s[i]);
    unsigned char l = i == 1 ? lo : 0x80;
    unsigned char h = i == 1 ? hi : 0xBF;
    if (b < l || b > h) return {kRuneError, 1};
    // Each continuation byte adds six bits. For E2 82 AC, r goes from 0x2 to 0x82 to 0x20AC.
    r = (r << 6) | (b & 0x3F);
  }
  return {r, size};
}

bool ValidRune(char32_t r) { return r <= 0x10FFFF && !(r >= 0xD800 && r <= 0xDFFF); }

void AppendRune(std::string& out, char32_t r) {
  // Replacing invalid runes first means the branches below see only encodable values. For example
  // 0xE9 takes the two-byte branch and gives C3 A9.
  if (!ValidRune(r)) r = kRuneError;
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | (r >> 6));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | (r >> 12));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (r >> 18));
    out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

bool ValidUtf8(std::string_view s) {
  while (!s.empty()) {
    auto d = DecodeRuneInString(s);
    // The size tells a decoding failure from a real U+FFFD in the text, which is encoded as EF BF
    // BD and decodes with size 3.
    if (d.rune == kRuneError && d.size == 1) return false;
    s.remove_prefix(d.size);
  }
  return true;
}

// ---------------------------------------------------------------- IsPrint

namespace {
// Runes that ICU (a newer Unicode version) classifies as graphic but Go 1.19's
// tables do not know yet; quoting must escape them as Go does.
constexpr std::array<std::pair<char32_t, char32_t>, 102> kUnassignedInGo = {{
#include "base/isprint_exceptions.inc"
}};
}  // namespace

bool IsPrint(char32_t r) {
  // The space is in a separator category, which the mask below leaves out, so it has to be
  // accepted here.
  if (r == ' ') return true;
  if (r > 0x10FFFF) return false;
  constexpr uint32_t kGraphic = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
  if ((U_GET_GC_MASK(static_cast<UChar32>(r)) & kGraphic) == 0) return false;
  // Finds the first range that starts after r, which leaves the range before it as the only one
  // that can contain r. This relies on the table being sorted by start with no overlaps.
  auto it = std::upper_bound(kUnassignedInGo.begin(), kUnassignedInGo.end(), r,
                             [](char32_t v, const auto& range) { return v < range.first; });
  if (it != kUnassignedInGo.begin() && r <= std::prev(it)->second) return false;
  return true;
}

// ---------------------------------------------------------------- errors

NumError::NumError(std::string func, std::string num, ErrorPtr err)
    : func_(std::move(func)), num_(std::move(num)), err_(std::move(err)) {}

std::string NumError::Message() const {
  // The input goes through Quote, so control characters and invalid bytes in it show up as escapes
  // in the message.
  return "strconv." + func_ + ": parsing " + Quote(num_) + ": " + err_->Message();
}

const ErrorPtr& ErrSyntax() {
  // A function-local static, so each call hands out the same object. Building a new error per call
  // would break comparison by identity.
  static const ErrorPtr err = NewError("invalid syntax");
  return err;
}

const ErrorPtr& ErrRange() {
  static const ErrorPtr err = NewError("value out of range");
  return err;
}

namespace {
// Copies s into the error, which may outlive the text the view points to.
ErrorPtr syntaxError(const char* fn, std::string_view s) {
  return std::make_shared<NumError>(fn, std::string(s), ErrSyntax());
}
ErrorPtr rangeError(const char* fn, std::string_view s) {
  return std::make_shared<NumError>(fn, std::string(s), ErrRange());
}
}  // namespace

// ---------------------------------------------------------------- quoting

namespace {
constexpr char kLowerHex[] = "0123456789abcdef";

// Writes exactly the given number of digits, highest first, padding with zeros and dropping higher
// bits. With v = 0xAD and digits = 4 the shifts 12, 8, 4 and 0 give 00ad.
void appendHex(std::string& out, uint32_t v, int digits) {
  for (int s = (digits - 1) * 4; s >= 0; s -= 4) out += kLowerHex[(v >> s) & 0xF];
}

void appendEscapedRune(std::string& out, char32_t r, char quote, bool asciiOnly) {
  // Comes before the printable test because both characters are printable and would otherwise be
  // copied without their backslash. The other kind of quote needs no escape and falls through.
  if (r == static_cast<char32_t>(quote) || r == '\\') {
    out += '\\';
    AppendRune(out, r);
    return;
  }
  if (asciiOnly) {
    if (r < 0x80 && IsPrint(r)) {
      out += static_cast<char>(r);
      return;
    }
  } else if (IsPrint(r)) {
    AppendRune(out, r);
    return;
  }
  // The named escapes have to be tried before the \x branch, which would also match these control
  // characters.
  switch (r) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  if (r < ' ' || r == 0x7F) {
    out += "\\x";
    appendHex(out, r, 2);
    return;
  }
  if (!ValidRune(r)) r = kRuneError;
  if (r < 0x10000) {
    out += "\\u";
    appendHex(out, r, 4);
  } else {
    out += "\\U";
    appendHex(out, r, 8);
  }
}

std::string quoteWith(std::string_view s, char quote, bool asciiOnly) {
  std::string out;
  out.reserve(s.size() + 2);
  out += quote;
  while (!s.empty()) {
    auto d = DecodeRuneInString(s);
    // A byte that isn't valid UTF-8 is written by its own value, so Unquote can restore it. A
    // genuine U+FFFD has size 3 and is handled as a rune.
    if (d.size == 1 && d.rune == kRuneError) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(s[0]), 2);
    } else {
      appendEscapedRune(out, d.rune, quote, asciiOnly);
    }
    s.remove_prefix(d.size);
  }
  out += quote;
  return out;
}

std::string quoteRuneWith(char32_t r, bool asciiOnly) {
  if (!ValidRune(r)) r = kRuneError;
  std::string out = "'";
  appendEscapedRune(out, r, '\'', asciiOnly);
  out += '\'';
  return out;
}

// Gives -1 for a character that is no hex digit, which UnquoteChar turns into a syntax error.
int unhex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string Quote(std::string_view s) { return quoteWith(s, '"', false); }
std::string QuoteToASCII(std::string_view s) { return quoteWith(s, '"', true); }
std::string QuoteRune(char32_t r) { return quoteRuneWith(r, false); }
std::string QuoteRuneToASCII(char32_t r) { return quoteRuneWith(r, true); }

// On failure only err is set and tail stays empty, so callers must check err before they go on
// with tail. On success tail is a view into s and lives no longer than the text behind it.
UnquotedChar UnquoteChar(std::string_view s, char quote) {
  UnquotedChar res;
  if (s.empty()) {
    res.err = ErrSyntax();
    return res;
  }
  char c = s[0];
  // A bare quote here is the end of the literal, not a character in it. With quote 0 both quote
  // characters pass as ordinary text.
  if (c == quote && (quote == '\'' || quote == '"')) {
    res.err = ErrSyntax();
    return res;
  }
  if (static_cast<unsigned char>(c) >= 0x80) {
    // An invalid byte comes back as kRuneError with multibyte set, so Unquote writes the three
    // bytes of U+FFFD in its place.
    auto d = DecodeRuneInString(s);
    res.value = d.rune;
    res.multibyte = true;
    res.tail = s.substr(d.size);
    return res;
  }
  if (c != '\\') {
    res.value = static_cast<unsigned char>(c);
    res.tail = s.substr(1);
    return res;
  }
  if (s.size() <= 1) {
    res.err = ErrSyntax();
    return res;
  }
  c = s[1];
  // Drops the backslash and the escape letter, so from here on s begins with the escape's digits,
  // if it takes them.
  s.remove_prefix(2);
  switch (c) {
    case 'a': res.value = '\a'; break;
    case 'b': res.value = '\b'; break;
    case 'f': res.value = '\f'; break;
    case 'n': res.value = '\n'; break;
    case 'r': res.value = '\r'; break;
    case 't': res.value = '\t'; break;
    case 'v': res.value = '\v'; break;
    case 'x':
    case 'u':
    case 'U': {
      size_t n = c == 'x' ? 2 : c == 'u' ? 4 : 8;
      if (s.size() < n) {
        res.err = ErrSyntax();
        return res;
      }
      char32_t v = 0;
      for (size_t j = 0; j < n; ++j) {
        int x = unhex(s[j]);
        if (x < 0) {
          res.err = ErrSyntax();
          return res;
        }
        // Eight hex digits fill the 32 bits exactly, so no digit is shifted out before ValidRune
        // judges the value.
        v = (v << 4) | static_cast<char32_t>(x);
      }
      s.remove_prefix(n);
      if (c == 'x') {  // one byte, possibly not UTF-8
        res.value = v;
        break;
      }
      if (!ValidRune(v)) {
        res.err = ErrSyntax();
        return res;
      }
      res.value = v;
      res.multibyte = true;
      break;
    }
    // Octal escapes take exactly three digits, the first of which is already in c. For \101 v goes
    // 1, 8, 65, which is 'A'.
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
      char32_t v = static_cast<char32_t>(c - '0');
      if (s.size() < 2) {
        res.err = ErrSyntax();
        return res;
      }
      for (int j = 0; j < 2; ++j) {
        int x = s[j] - '0';
        if (x < 0 || x > 7) {
          res.err = ErrSyntax();
          return res;
        }
        v = (v << 3) | static_cast<char32_t>(x);
      }
      s.remove_prefix(2);
      // Three octal digits reach 511, but the escape stands for one byte: \377 is 255 and passes,
      // \400 is 256 and fails.
      if (v > 255) {
        res.err = ErrSyntax();
        return res;
      }
      res.value = v;
      break;
    }
    case '\\': res.value = '\\'; break;
    case '\'':
    case '"':
      // Only the quote that encloses the literal may be escaped, so \' fails inside double quotes,
      // and both fail when quote is 0.
      if (c != quote) {
        res.err = ErrSyntax();
        return res;
      }
      res.value = static_cast<char32_t>(c);
      break;
    default:
      res.err = ErrSyntax();
      return res;
  }
  res.tail = s;
  return res;
}

Result<std::string> Unquote(std::string_view in) {
  if (in.size() < 2) return ErrSyntax();
  char quote = in[0];
  // This may be an escaped quote rather than the closing one. The checks on head below sort that
  // out before end is relied on for quoted literals.
  size_t close = in.find(quote, 1);
  if (close == std::string_view::npos) return ErrSyntax();
  size_t end = close + 1;  // after the closing quote, when there are no escapes
  if (quote == '`') {
    // Raw literals have no escapes, so the first backquote after the opening one must also be the
    // last byte.
    if (end != in.size()) return ErrSyntax();
    std::string out;
    for (char c : in.substr(1, end - 2)) {
      if (c != '\r') out += c;  // carriage returns are dropped from raw literals
    }
    return out;
  }
  if (quote != '"' && quote != '\'') return ErrSyntax();
  std::string_view head = in.substr(0, end);
  // Fast path: without a backslash before the first matching quote, that quote really closes the
  // literal and the body can be copied as it stands. In "a\"b" head contains a backslash, so the
  // loop further down decodes it.
  if (head.find('\\') == std::string_view::npos && head.find('\n') == std::string_view::npos) {
    bool valid = false;
    std::string_view body = in.substr(1, end - 2);
    if (quote == '"') {
      valid = ValidUtf8(body);
    } else {
      auto d = DecodeRuneInString(body);
      // The decoded rune must fill the whole body. For 'é' size is 2 and end is 4, which fits; for
      // 'ab' size is 1 and end is 4, so the slow path takes it and rejects it.
      valid = static_cast<size_t>(2 + d.size) == end && (d.rune != kRuneError || d.size != 1);
    }
    // A double-quoted body with invalid UTF-8 is not refused here. It falls through to the loop,
    // which replaces the bad bytes with U+FFFD.
    if (valid) {
      if (end != in.size()) return ErrSyntax();
      return std::string(body);
    }
  }
  std::string out;
  std::string_view rest = in.substr(1);
  while (!rest.empty() && rest[0] != quote) {
    auto ch = UnquoteChar(rest, quote);
    // rest still points at the character just decoded, so this catches a raw line break. An
    // escaped \n begins with a backslash and passes.
    if (rest[0] == '\n' || ch.err != nullptr) return ErrSyntax();
    rest = ch.tail;
    // Values from byte escapes are appended as raw bytes, so several of them, such as \xc3\xa9,
    // can together form one UTF-8 rune.
    if (ch.value < 0x80 || !ch.multibyte) {
      out += static_cast<char>(ch.value);
    } else {
      AppendRune(out, ch.value);
    }
    if (quote == '\'') break;  // a rune literal holds one character
  }
  // Also rejects rune literals with too much in them: for 'ab' the loop stops after a, and rest
  // begins with b instead of the quote.
  if (rest.empty() || rest[0] != quote) return ErrSyntax();
  rest.remove_prefix(1);
  if (!rest.empty()) return ErrSyntax();
  return out;
}

// ---------------------------------------------------------------- integers

std::string FormatUint(uint64_t v, int base) {
  if (base < 2 || base > 36) Raise("strconv: illegal AppendInt/FormatInt base");
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  char buf[65];
  // Digits come out lowest first, so the buffer is filled from its end. The longest result is 64
  // binary digits, which fits in 65.
  int i = 65;
  // Testing after the first digit makes zero print as "0" rather than as empty text.
  do {
    buf[--i] = kDigits[v % static_cast<uint64_t>(base)];
    v /= static_cast<uint64_t>(base);
  } while (v != 0);
  return std::string(buf + i, buf + 65);
}

std::string FormatInt(int64_t v, int base) {
  if (v >= 0) return FormatUint(static_cast<uint64_t>(v), base);
  // Negates in unsigned arithmetic because -v would overflow for the smallest int64_t. There 0 -
  // 2^63 wraps to 2^63, the right magnitude.
  return "-" + FormatUint(0 - static_cast<uint64_t>(v), base);
}

namespace {
// Sets the 0x20 bit without checking for a letter, so '[' becomes '{'. A result within a..z can
// still only come from a letter, which is what the callers' comparisons rely on.
char lower(char c) { return static_cast<char>(c | ('x' - 'X')); }

// Underscores may only separate digits, or a base prefix from a digit.
bool underscoreOK(std::string_view s) {
  // Remembers the kind of the previous character: '^' at the start, '0' for a digit or base
  // prefix, '_' for an underscore and '!' for anything else.
  char saw = '^';
  size_t i = 0;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  bool hex = false;
  if (s.size() >= 2 && s[0] == '0' && (lower(s[1]) == 'b' || lower(s[1]) == 'o' || lower(s[1]) == 'x')) {
    i = 2;
    // Counting the prefix as a digit lets 0x_1 pass.
    saw = '0';
    hex = lower(s[1]) == 'x';
  }
  for (; i < s.size(); ++i) {
    if ((s[i] >= '0' && s[i] <= '9') || (hex && lower(s[i]) >= 'a' && lower(s[i]) <= 'f')) {
      saw = '0';
      continue;
    }
    if (s[i] == '_') {
      // Refuses an underscore at the start, after another underscore or after a non-digit, as in
      // 1__2. The check further down refuses one before a non-digit, as in 1_.5, and the final
      // return one at the end.
      if (saw != '0') return false;
      saw = '_';
      continue;
    }
    if (saw == '_') return false;
    saw = '!';
  }
  return saw != '_';
}

// s is the text to convert, with its sign already removed by ParseInt. s0 is the caller's full
// text, used in error messages and for the underscore check.
Result<uint64_t> parseUint(std::string_view s, int base, int bitSize, const char* fn, std::string_view s0) {
  if (s.empty()) return syntaxError(fn, s0);
  bool base0 = base == 0;
  if (base == 0) {
    base = 10;
    if (s[0] == '0') {
      // Needs at least one character after the prefix. A bare "0x" goes to the octal branch, where
      // x counts as digit 33 and is a syntax error; a bare "0" leaves s empty there and yields 0.
      if (s.size() >= 3 && lower(s[1]) == 'b') {
        base = 2;
        s.remove_prefix(2);
      } else if (s.size() >= 3 && lower(s[1]) == 'o') {
        base = 8;
        s.remove_prefix(2);
      } else if (s.size() >= 3 && lower(s[1]) == 'x') {
        base = 16;
        s.remove_prefix(2);
      } else {
        base = 8;
        s.remove_prefix(1);
      }
    }
  } else if (base < 2 || base > 36) {
    return ErrorPtr(std::make_shared<NumError>(fn, std::string(s0), NewError("invalid base " + std::to_string(base))));
  }
  if (bitSize == 0) {
    bitSize = 64;
  } else if (bitSize < 0 || bitSize > 64) {
    return ErrorPtr(
        std::make_shared<NumError>(fn, std::string(s0), NewError("invalid bit size " + std::to_string(bitSize))));
  }
  const uint64_t maxUint = std::numeric_limits<uint64_t>::max();
  // The smallest n for which n * base no longer fits in 64 bits. In base 10 that is
  // 1844674407370955162.
  const uint64_t cutoff = maxUint / static_cast<uint64_t>(base) + 1;
  // Width 64 is handled apart because shifting a 64-bit value by 64 is undefined. Width 8 gives
  // 255.
  const uint64_t maxVal = bitSize == 64 ? maxUint : (uint64_t{1} << bitSize) - 1;
  bool underscores = false;
  uint64_t n = 0;
  for (char c : s) {
    int d = 0;
    // Underscores are skipped only for base 0 and judged after the loop. With an explicit base
    // they end in the syntax error below.
    if (c == '_' && base0) {
      underscores = true;
      continue;
    }
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (lower(c) >= 'a' && lower(c) <= 'z') {
      d = lower(c) - 'a' + 10;
    } else {
      return syntaxError(fn, s0);
    }
    if (d >= base) return syntaxError(fn, s0);
    // Has to be tested before the multiplication, which would wrap silently. The function returns
    // at once, so characters after the overflow are not looked at.
    if (n >= cutoff) return {maxVal, rangeError(fn, s0)};
    n *= static_cast<uint64_t>(base);
    uint64_t n1 = n + static_cast<uint64_t>(d);
    // n1 < n catches a wrap in the addition, n1 > maxVal a narrower width. With bitSize 8, "256"
    // reaches 250 + 6 = 256 and returns 255 with a range error.
    if (n1 < n || n1 > maxVal) return {maxVal, rangeError(fn, s0)};
    n = n1;
  }
  // Looks at s0 rather than s, because underscoreOK needs the base prefix to accept an underscore
  // right after it.
  if (underscores && !underscoreOK(s0)) return syntaxError(fn, s0);
  return n;
}
}  // namespace

Result<uint64_t> ParseUint(std::string_view s, int base, int bitSize) {
  return parseUint(s, base, bitSize, "ParseUint", s);
}

Result<int64_t> ParseInt(std::string_view s, int base, int bitSize) {
  const char* fn = "ParseInt";
  if (s.empty()) return syntaxError(fn, s);
  std::string_view s0 = s;
  bool neg = false;
  if (s[0] == '+') {
    s.remove_prefix(1);
  } else if (s[0] == '-') {
    neg = true;
    s.remove_prefix(1);
  }
  auto un = parseUint(s, base, bitSize, fn, s0);
  // A range error does not return here: un.value then holds the unsigned maximum, which the signed
  // limits below replace. Other errors do return, so a bitSize outside 0..64 never reaches the
  // shift.
  if (un.err != nullptr && !Is(un.err, ErrRange())) return un.err;
  if (bitSize == 0) bitSize = 64;
  // The magnitude of the most negative value. With bitSize 8 it is 128: "128" gives 127 and "-129"
  // gives -128, both with a range error, while "-128" is accepted.
  uint64_t cutoff = uint64_t{1} << (bitSize - 1);
  if (!neg && un.value >= cutoff) return {static_cast<int64_t>(cutoff - 1), rangeError(fn, s0)};
  if (neg && un.value > cutoff) return {static_cast<int64_t>(0 - cutoff), rangeError(fn, s0)};
  int64_t n = static_cast<int64_t>(un.value);
  // Negated as unsigned so that a magnitude of 2^63 becomes the smallest int64_t without signed
  // overflow.
  return neg ? static_cast<int64_t>(0 - un.value) : n;
}

// ---------------------------------------------------------------- floats

namespace {
// A decimal number 0.d[0]d[1]... × 10^dp without trailing zeros; zero has no digits.
struct Digits {
  // The digits without a decimal point or sign: 1250000 has d "125" and dp 7, 0.00125 has d "125"
  // and dp -2.
  std::string d;
  int dp = 0;
};

// Digits of std::to_chars scientific output such as "-1.25e+06".
Digits parseScientific(std::string_view text) {
  Digits digs;
  // The sign is dropped here, and callers pass it on separately as neg, which also keeps it for
  // negative zero.
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  size_t e = text.find('e');
  for (char c : text.substr(0, e)) {
    if (c != '.') digs.d += c;
  }
  int exp = 0;
  // std::from_chars accepts a leading minus but not a plus, so the plus has to be stepped over.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exp);
  while (!digs.d.empty() && digs.d.back() == '0') digs.d.pop_back();
  // Scientific text has its point after the first digit, Digits before it, hence the extra one:
  // 1.25e+06 gives dp 7. Zero is normalised to dp 0.
  digs.dp = digs.d.empty() ? 0 : exp + 1;
  return digs;
}

Digits shortestDigits(double v, int bitSize) {
  char buf[64];
  // The narrowing matters: the shortest digits for a float 0.1 are just "1", while the same value
  // held as a double needs many more to read back.
  auto r = bitSize == 32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v), std::chars_format::scientific)
                         : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return parseScientific(std::string_view(buf, r.ptr - buf));
}

// The value rounded to n significant decimal digits (n >= 1).
Digits roundedDigits(double v, int n) {
  std::string buf(static_cast<size_t>(n) + 32, '\0');
  // Scientific precision counts digits after the point, so n - 1 yields n in total. For 1234.5 and
  // n = 2 the text is 1.2e+03, giving d "12" and dp 4.
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific, n - 1);
  return parseScientific(std::string_view(buf.data(), r.ptr - buf.data()));
}

void fmtE(std::string& out, bool neg, const Digits& digs, int prec, char fmt) {
  if (neg) out += '-';
  int nd = static_cast<int>(digs.d.size());
  out += nd != 0 ? digs.d[0] : '0';
  if (prec > 0) {
    out += '.';
    int i = 1;
    // Digits beyond prec + 1 are cut, not rounded, so the caller must have rounded already.
    // Missing ones are filled with zeros: "125" with dp 7 and prec 4 prints 1.2500e+06.
    int m = std::min(nd, prec + 1);
    if (i < m) {
      out.append(digs.d, 1, static_cast<size_t>(m - 1));
      i = m;
    }
    for (; i <= prec; ++i) out += '0';
  }
  out += fmt;
  int exp = nd == 0 ? 0 : digs.dp - 1;
  if (exp < 0) {
    out += '-';
    exp = -exp;
  } else {
    out += '+';
  }
  if (exp < 10) {
    out += '0';
    out += static_cast<char>('0' + exp);
  } else {
    out += std::to_string(exp);
  }
}

void fmtF(std::string& out, bool neg, const Digits& digs, int prec) {
  if (neg) out += '-';
  int nd = static_cast<int>(digs.d.size());
  if (digs.dp > 0) {
    // Integer digits that d doesn't hold are trailing zeros: "125" with dp 7 prints 125 and then
    // four zeros.
    int m = std::min(nd, digs.dp);
    out.append(digs.d, 0, static_cast<size_t>(m));
    for (; m < digs.dp; ++m) out += '0';
  } else {
    out += '0';
  }
  if (prec > 0) {
    out += '.';
    for (int i = 1; i <= prec; ++i) {
      // The index in d of the i-th digit after the point. With d "125" and dp -2, j starts at -2,
      // so two zeros come before 125 and the result is 0.00125.
      int j = digs.dp + i - 1;
      out += (j >= 0 && j < nd) ? digs.d[static_cast<size_t>(j)] : '0';
    }
  }
}

void formatDigits(std::string& out, bool neg, const Digits& digs, int prec, char fmt, bool shortest) {
  int nd = static_cast<int>(digs.d.size());
  switch (fmt) {
    case 'e':
    case 'E': fmtE(out, neg, digs, prec, fmt); return;
    case 'f': fmtF(out, neg, digs, prec); return;
    default: break;
  }
  // 'g' / 'G'
  int eprec = prec;
  if (eprec > nd && nd >= digs.dp) eprec = nd;
  if (shortest) eprec = 6;  // %e is used when the exponent is below -4 or at least the precision
  int exp = digs.dp - 1;
  // In shortest mode 123456 has exponent 5 and stays fixed, while 1000000 has exponent 6 and
  // becomes 1e+06. At the small end 0.0001 stays fixed and 0.00001 becomes 1e-05.
  if (exp < -4 || exp >= eprec) {
    // Limiting prec to the digits at hand keeps padding zeros out of the 'g' forms.
    if (prec > nd) prec = nd;
    fmtE(out, neg, digs, prec - 1, static_cast<char>(fmt + 'e' - 'g'));
    return;
  }
  if (prec > digs.dp) prec = nd;
  // Turns significant digits into digits after the point: 12.5 has three digits and dp 2, which
  // leaves one. Large whole numbers would go negative and are held at 0.
  fmtF(out, neg, digs, std::max(prec - digs.dp, 0));
}

std::string formatBinary(double v, int bitSize) {
  uint64_t mant = 0;
  int exp = 0;
  bool neg = false;
  int mantbits = 0;
  if (bitSize == 32) {
    uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(v));
    neg = (bits >> 31) != 0;
    exp = static_cast<int>((bits >> 23) & 0xFF);
    mant = bits & ((1u << 23) - 1);
    mantbits = 23;
    // A zero exponent field marks zero and subnormal values, which have no implicit leading 1 and
    // share the exponent of field value 1.
    if (exp == 0) {
      exp++;
    } else {
      mant |= uint64_t{1} << 23;
    }
    exp += -127;
  } else {
    uint64_t bits = std::bit_cast<uint64_t>(v);
    neg = (bits >> 63) != 0;
    exp = static_cast<int>((bits >> 52) & 0x7FF);
    mant = bits & ((uint64_t{1} << 52) - 1);
    mantbits = 52;
    if (exp == 0) {
      exp++;
    } else {
      mant |= uint64_t{1} << 52;
    }
    exp += -1023;
  }
  // The mantissa is printed as a whole number, so the exponent drops by its fraction bits. For 1.0
  // at 64 bits this gives 4503599627370496p-52.
  exp -= mantbits;
  std::string out = neg ? "-" : "";
  out += std::to_string(mant);
  out += 'p';
  if (exp >= 0) out += '+';
  out += std::to_string(exp);
  return out;
}

// Hexadecimal form: -0x1.yyyyp±dd, mantissa digits rounded to prec (-1: all).
std::string formatHex(double v, char fmt, int prec, int bitSize) {
  uint64_t mant = 0;
  int exp = 0;
  int mantbits = 0;
  bool neg = std::signbit(v);
  if (bitSize == 32) {
    uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(v));
    exp = static_cast<int>((bits >> 23) & 0xFF);
    mant = bits & ((1u << 23) - 1);
    mantbits = 23;
    if (exp == 0) {
      exp++;
    } else {
      mant |= uint64_t{1} << 23;
    }
    exp += -127;
  } else {
    uint64_t bits = std::bit_cast<uint64_t>(v);
    exp = static_cast<int>((bits >> 52) & 0x7FF);
    mant = bits & ((uint64_t{1} << 52) - 1);
    mantbits = 52;
    if (exp == 0) {
      exp++;
    } else {
      mant |= uint64_t{1} << 52;
    }
    exp += -1023;
  }
  // Without this, zero would print the exponent of the subnormals instead of 0x0p+00.
  if (mant == 0) exp = 0;
  mant <<= 60 - mantbits;  // the leading 1, if any, at bit 60
  // Shifts subnormals up until their leading 1 is at bit 60, lowering exp to match. The smallest
  // double takes 52 shifts from -1022 and prints as 0x1p-1074.
  while (mant != 0 && (mant & (uint64_t{1} << 60)) == 0) {
    mant <<= 1;
    exp--;
  }
  // The 60 bits below the leading digit make 15 hex digits, so from prec 15 on there is nothing to
  // round.
  if (prec >= 0 && prec < 15) {
    auto shift = static_cast<unsigned>(prec * 4);
    uint64_t extra = (mant << shift) & ((uint64_t{1} << 60) - 1);
    mant >>= 60 - shift;
    // Rounds to nearest, with ties to even: exactly half exceeds the limit only when the last kept
    // bit is 1. For 1.5 with prec 0, extra is 2^59 and mant is 1, so it rounds up to 2.
    if ((extra | (mant & 1)) > (uint64_t{1} << 59)) mant++;
    mant <<= 60 - shift;
    if ((mant & (uint64_t{1} << 61)) != 0) {  // rounding carried into a new digit
      mant >>= 1;
      exp++;
    }
  }
  const char* hex = fmt == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out = neg ? "-" : "";
  out += '0';
  out += fmt;
  out += static_cast<char>('0' + ((mant >> 60) & 1));
  // Pushes the leading digit out of the word and brings the next hex digit into the top four bits,
  // where the loops below read it.
  mant <<= 4;
  if (prec < 0 && mant != 0) {
    out += '.';
    for (; mant != 0; mant <<= 4) out += hex[(mant >> 60) & 15];
  } else if (prec > 0) {
    out += '.';
    for (int i = 0; i < prec; ++i, mant <<= 4) out += hex[(mant >> 60) & 15];
  }
  out += fmt == 'X' ? 'P' : 'p';
  out += exp < 0 ? '-' : '+';
  if (exp < 0) exp = -exp;
  if (exp < 10) out += '0';
  out += std::to_string(exp);
  return out;
}
}  // namespace

std::string FormatFloat(double v, char fmt, int prec, int bitSize) {
  // Narrowing first makes the later steps see the float's own value: 0.1 with 'f', prec 10 and
  // bitSize 32 prints 0.1000000015.
  if (bitSize == 32) v = static_cast<float>(v);
  // NaN and infinities must be dealt with before the bit-level formats, which would print their
  // exponent field as if it were a number.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  if (fmt == 'b') return formatBinary(v, bitSize);
  if (fmt == 'x' || fmt == 'X') return formatHex(v, fmt, prec, bitSize);
  if (fmt != 'e' && fmt != 'E' && fmt != 'f' && fmt != 'g' && fmt != 'G') return std::string("%") + fmt;
  bool neg = std::signbit(v);
  std::string out;
  if (prec < 0) {
    Digits digs = shortestDigits(v, bitSize);
    int nd = static_cast<int>(digs.d.size());
    // Picks the precision that shows the shortest digits in full. For 1250000, with three digits
    // and dp 7, 'e' gets 2 and prints 1.25e+06, and 'f' gets 0 and prints 1250000.
    switch (fmt) {
      case 'e':
      case 'E': prec = std::max(nd - 1, 0); break;
      case 'f': prec = std::max(nd - digs.dp, 0); break;
      default: prec = nd; break;
    }
    formatDigits(out, neg, digs, prec, fmt, true);
    return out;
  }
  if (fmt == 'f') {
    // The largest double has 309 digits before the point, so 400 bytes beyond prec leave room for
    // them, the sign and the point.
    std::string buf(static_cast<size_t>(prec) + 400, '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, prec);
    return std::string(buf.data(), r.ptr);
  }
  if (fmt == 'e' || fmt == 'E') {
    // One digit stands before the point, hence prec + 1 significant digits. Negative zero also
    // compares equal to 0 but keeps its sign through neg.
    formatDigits(out, neg, v == 0 ? Digits{} : roundedDigits(v, prec + 1), prec, fmt, false);
    return out;
  }
  // For 'g' the precision counts significant digits, and roundedDigits needs at least one.
  if (prec == 0) prec = 1;
  formatDigits(out, neg, v == 0 ? Digits{} : roundedDigits(v, prec), prec, fmt, false);
  return out;
}

namespace {
// Only s is lowered, so prefix must be given in lower case.
size_t commonPrefixLenIgnoreCase(std::string_view s, std::string_view prefix) {
  size_t n = std::min(s.size(), prefix.size());
  for (size_t i = 0; i < n; ++i) {
    if (lower(s[i]) != prefix[i]) return i;
  }
  return n;
}

// "inf", "infinity" (with an optional sign) or "nan", any case, as the whole text.
bool special(std::string_view s, double& value) {
  if (s.empty()) return false;
  double sign = 1;
  // A signed text goes on to the infinity test alone, so "+nan" is not accepted.
  if (s[0] == '+' || s[0] == '-') {
    if (s[0] == '-') sign = -1;
    s.remove_prefix(1);
  } else if (lower(s[0]) == 'n') {
    if (s.size() == 3 && commonPrefixLenIgnoreCase(s, "nan") == 3) {
      value = std::numeric_limits<double>::quiet_NaN();
      return true;
    }
    return false;
  }
  size_t n = commonPrefixLenIgnoreCase(s, "infinity");
  // Only the full words count: "infin" matches five characters and is refused.
  if ((n == 3 && s.size() == 3) || (n == 8 && s.size() == 8)) {
    value = sign * std::numeric_limits<double>::infinity();
    return true;
  }
  return false;
}

// Go's float literal syntax; true when all of s is one literal.
bool validFloatSyntax(std::string_view s) {
  size_t i = 0;
  bool underscores = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) i++;
  int base = 10;
  char expChar = 'e';
  if (i + 2 < s.size() && s[i] == '0' && lower(s[i + 1]) == 'x') {
    base = 16;
    i += 2;
    expChar = 'p';
  }
  bool sawdot = false;
  bool sawdigits = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '_') {
      underscores = true;
    } else if (c == '.') {
      // A second point ends the mantissa and leaves i short of the end, so the final return
      // refuses the text.
      if (sawdot) break;
      sawdot = true;
    } else if ((c >= '0' && c <= '9') || (base == 16 && lower(c) >= 'a' && lower(c) <= 'f')) {
      sawdigits = true;
    } else {
      break;
    }
  }
  if (!sawdigits) return false;
  if (i < s.size() && lower(s[i]) == expChar) {
    i++;
    if (i >= s.size()) return false;
    if (s[i] == '+' || s[i] == '-') i++;
    // At least one digit must follow the exponent letter and its sign, so "1e+" and "1e_5" fail
    // here.
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '_'); ++i) {
      if (s[i] == '_') underscores = true;
    }
  } else if (base == 16) {
    return false;  // a hexadecimal float needs its 'p' exponent
  }
  if (underscores && !underscoreOK(s.substr(0, i))) return false;
  return i == s.size();
}

locale_t cLocale() {
  // Created on first use and kept for the life of the process. It fixes '.' as the decimal point,
  // whatever locale the program has set.
  static locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
  return loc;
}
}  // namespace

Result<double> ParseFloat(std::string_view s, int bitSize) {
  const char* fn = "ParseFloat";
  double value = 0;
  if (special(s, value)) return value;
  // Needed before the C parser, which would skip leading blanks and stop quietly at the first
  // character it can't use.
  if (!validFloatSyntax(s)) return syntaxError(fn, s);
  // strtod knows no underscores and needs a terminating null, which a string_view does not
  // promise, so the digits are copied.
  std::string clean;
  for (char c : s) {
    if (c != '_') clean += c;
  }
  double v = 0;
  if (bitSize == 32) {
    // Parses straight to float, because going through double would round twice and could end on a
    // neighbouring float.
    v = strtof_l(clean.c_str(), nullptr, cLocale());
  } else {
    v = strtod_l(clean.c_str(), nullptr, cLocale());
  }
  // Spelled-out infinities returned earlier, so an infinite result here means overflow. A value
  // too small to represent is returned as it comes, with no error.
  if (std::isinf(v)) return {v, rangeError(fn, s)};
  return v;
}

std::string FormatBool(bool b) { return b ? "true" : "false"; }

// Compares whole spellings, so mixed case such as "tRUE" and surrounding blanks give a syntax
// error.
Result<bool> ParseBool(std::string_view s) {
  if (s == "1" || s == "t" || s == "T" || s == "true" || s == "TRUE" || s == "True") return true;
  if (s == "0" || s == "f" || s == "F" || s == "false" || s == "FALSE" || s == "False") return false;
  return syntaxError("ParseBool", s);
}

}  // namespace quillmark::base
