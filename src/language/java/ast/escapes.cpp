// Unicode escapes and the escapes of Java string and char literals.
#include "language/java/ast/escapes.h"

#include <algorithm>
#include <optional>

#include "base/strconv.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {

namespace errs = model::errors;

namespace {

// Gives -1 for any other character, which callers tell apart from the values 0 to 15.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct unicodeEscape {
  char32_t code = 0;
  size_t length = 0;  // the bytes of the escape, backslash included
  base::ErrorPtr err;
};

// The unicode escape at s[i] (a backslash followed by "u"), or none when
// there is none.
unicodeEscape readUnicodeEscape(std::string_view s, size_t i) {
  size_t j = i + 1;
  while (j < s.size() && s[j] == 'u') ++j;
  // The loop stops at the end of s at the latest, so this subtraction cannot wrap around.
  if (s.size() - j < 4) {
    return {0, 0,
            errs::NewInternalError(errs::ErrIncompleteUnicodeSequence, base::MakeData(std::string(s.substr(i + 1))))};
  }
  char32_t code = 0;
  for (size_t k = j; k < j + 4; ++k) {
    int d = hexDigit(s[k]);
    if (d < 0) {
      return {0, 0,
              errs::NewInternalError(errs::ErrMalformedData, base::MakeData(std::string(s.substr(i, j + 4 - i))))};
    }
    // Four digits reach 0xFFFF at most, so characters above that need two escapes, one for each
    // surrogate.
    code = code * 16 + static_cast<char32_t>(d);
  }
  return {code, j + 4 - i, nullptr};
}

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The three bytes UTF-8 would give a surrogate if it allowed one: the form
// in which an unpaired half passes the byte-wise escape step.
void appendSurrogate(std::string& out, char32_t c) {
  // For example 0xD83D becomes the bytes ED A0 BD.
  out += static_cast<char>(0xE0 | (c >> 12));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
}

// The surrogate that appendSurrogate wrote at the start of s, if any.
std::optional<char16_t> readSurrogate(std::string_view s) {
  // Valid UTF-8 never has a byte from A0 to BF after ED, so this form cannot be mistaken for a
  // real character.
  if (s.size() < 3 || static_cast<unsigned char>(s[0]) != 0xED) return std::nullopt;
  const auto b1 = static_cast<unsigned char>(s[1]);
  const auto b2 = static_cast<unsigned char>(s[2]);
  if (b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) return std::nullopt;
  // The reverse of appendSurrogate: ED A0 BD gives 0xD000, 0x800 and 0x3D, together 0xD83D.
  return static_cast<char16_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
}

// resolveUnicodeEscapes, with unpaired surrogates kept in appendSurrogate's
// form when keepSurrogates is set.
base::Result<std::string> resolve(std::string_view s, bool keepSurrogates) {
  std::string out;
  bool oddBackslashes = false;
  size_t i = 0;
  while (i < s.size()) {
    if (!oddBackslashes && s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'u') {
      unicodeEscape escape = readUnicodeEscape(s, i);
      if (escape.err != nullptr) return escape.err;
      i += escape.length;
      char32_t code = escape.code;
      if (isHighSurrogate(code) && i + 1 < s.size() && s[i] == '\\' && s[i + 1] == 'u') {
        // A pair of escaped halves is one character.
        unicodeEscape low = readUnicodeEscape(s, i);
        // If the second escape is broken or no low half, i stays where it is. The next turn then
        // reads that escape by itself and reports its error.
        if (low.err == nullptr && isLowSurrogate(low.code)) {
          code = 0x10000 + ((code - 0xD800) << 10) + (low.code - 0xDC00);
          i += low.length;
        }
      }
      if (code >= 0xD800 && code <= 0xDFFF) {
        if (keepSurrogates) {
          appendSurrogate(out, code);
          oddBackslashes = false;
          continue;
        }
        code = base::kRuneError;
      }
      base::AppendRune(out, code);
      oddBackslashes = false;
      continue;
    }
    oddBackslashes = s[i] == '\\' ? !oddBackslashes : false;
    out += s[i];
    ++i;
  }
  return out;
}

// StringLiteralUnescape, with unpaired surrogates kept as resolve does.
base::Result<std::string> unescape(std::string_view s, bool keepSurrogates) {
  auto resolved = resolve(s, keepSurrogates);
  if (!resolved.ok()) return resolved.err;
  std::string_view in = resolved.value;
  std::string out;
  auto malformed = [] { return base::ErrorPtr(errs::NewInternalError(errs::ErrMalformedData)); };
  size_t i = 0;
  while (i < in.size()) {
    // Working byte by byte is enough, since the bytes of longer UTF-8 characters, and of kept
    // surrogates, are all above 0x7F and never equal a backslash.
    if (in[i] != '\\') {
      out += in[i];
      ++i;
      continue;
    }
    if (i + 1 >= in.size()) return malformed();
    char c = in[i + 1];
    i += 2;
    switch (c) {
      case '"':
      case '\'':
      case '\\':
        out += c;
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      default: {
        if (c < '0' || c > '7') return malformed();
        // Up to three digits from 0 to 3, up to two from 4 to 7.
        size_t maxDigits = c <= '3' ? 3 : 2;
        char32_t code = static_cast<char32_t>(c - '0');
        for (size_t n = 1; n < maxDigits && i < in.size() && in[i] >= '0' && in[i] <= '7'; ++n, ++i) {
          code = code * 8 + static_cast<char32_t>(in[i] - '0');
        }
        // The value is a code point and not a raw byte: \377 is U+00FF and takes two bytes in
        // UTF-8.
        base::AppendRune(out, code);
      }
    }
  }
  return out;
}

}  // namespace

// An unpaired surrogate is replaced by kRuneError, so which half it was is lost.
// StringLiteralUnits keeps it.
base::Result<std::string> resolveUnicodeEscapes(std::string_view s) { return resolve(s, false); }

base::Result<std::string> StringLiteralUnescape(std::string_view s) { return unescape(s, false); }

base::Result<std::u16string> StringLiteralUnits(std::string_view s) {
  auto text = unescape(s, true);
  if (!text.ok()) return text.err;
  std::u16string units;
  std::string_view rest = text.value;
  while (!rest.empty()) {
    // Tried before decoding, because UTF-8 does not allow these three bytes and the decoder could
    // not give the half back.
    if (auto surrogate = readSurrogate(rest)) {
      units += *surrogate;
      rest.remove_prefix(3);
      continue;
    }
    const auto decoded = base::DecodeRuneInString(rest);
    // At least one byte is removed in each turn, so the loop ends whatever size the decoder
    // reports.
    rest.remove_prefix(static_cast<size_t>(std::max(1, decoded.size)));
    if (decoded.rune > 0xFFFF) {
      const char32_t v = decoded.rune - 0x10000;
      // Splits 0x1F600 into 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
      units += static_cast<char16_t>(0xD800 + (v >> 10));
      units += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      units += static_cast<char16_t>(decoded.rune);
    }
  }
  return units;
}

std::optional<std::string> UnitsAsUTF8(const std::u16string& u) {
  std::string out;
  for (size_t i = 0; i < u.size(); ++i) {
    char32_t code = u[i];
    if (u[i] >= 0xD800 && u[i] <= 0xDFFF) {
      // No text is given for a low half that comes first, a high half at the end, or a high half
      // without a low one after it. UTF-8 has no form for them, and the caller learns this from
      // the empty optional.
      if (u[i] > 0xDBFF || i + 1 >= u.size() || u[i + 1] < 0xDC00 || u[i + 1] > 0xDFFF) return std::nullopt;
      code = 0x10000 + ((static_cast<char32_t>(u[i]) - 0xD800) << 10) + (static_cast<char32_t>(u[i + 1]) - 0xDC00);
      ++i;
    }
    base::AppendRune(out, code);
  }
  return out;
}

}  // namespace quillmark::language::java::ast
