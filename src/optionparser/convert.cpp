/*
 * Turns option text into typed values and back, for the Conv templates that hold the parser's
 * value kinds. Each Set there passes its text to a Convert function, and each Text asks the
 * matching writer. Integers take their number base from the field's tag: reading reports an
 * unusable base as an error, while writing falls back to decimal. The functions share no state.
 */
#include "optionparser/convert.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "base/strconv.h"
#include "base/time.h"
#include "optionparser/declare.h"

namespace quillmark::optionparser {

namespace {

// The number base of an integer option: the tag key base, 10 when absent. A
// base that is no decimal number is the reader's failure.
base::Result<int> baseOf(const Tag& tag) {
  std::string text = tag.Get("base");
  if (text.empty()) return 10;
  auto r = base::ParseInt(text, 10, 32);
  if (!r.ok()) return r.err;
  return static_cast<int>(r.value);
}

// The base to write in: a base the writer cannot use gives decimal.
int formatBase(const Tag& tag) {
  auto b = baseOf(tag);
  if (!b.ok() || b.value < 2 || b.value > 36) return 10;
  return b.value;
}

}  // namespace

namespace detail {

base::ErrorPtr ConvertBool(bool& out, std::string_view text) {
  // A switch given without a value means true, so a map entry "key" with a bool value also stores
  // true. On a parse failure out keeps its old value.
  if (text.empty()) {
    out = true;
    return nullptr;
  }
  auto r = base::ParseBool(text);
  if (!r.ok()) return r.err;
  out = r.value;
  return nullptr;
}

base::Result<int64_t> ConvertSigned(std::string_view text, const Tag& tag, int bits) {
  auto b = baseOf(tag);
  if (!b.ok()) return b.err;
  return base::ParseInt(text, b.value, bits);
}

base::Result<uint64_t> ConvertUnsigned(std::string_view text, const Tag& tag, int bits) {
  auto b = baseOf(tag);
  if (!b.ok()) return b.err;
  return base::ParseUint(text, b.value, bits);
}

base::Result<double> ConvertFloat(std::string_view text, int bits) { return base::ParseFloat(text, bits); }

std::string SignedText(int64_t v, const Tag& tag) { return base::FormatInt(v, formatBase(tag)); }

std::string UnsignedText(uint64_t v, const Tag& tag) { return base::FormatUint(v, formatBase(tag)); }

std::string FloatText(double v, int bits) { return base::FormatFloat(v, 'g', -1, bits); }

base::Result<base::Duration> ConvertDuration(std::string_view text) { return base::ParseDuration(text); }

std::string DurationText(base::Duration d) { return base::FormatDuration(d); }

std::string TypeNameOf(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter; the name is
  // copied out before the buffer goes.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Template names stay whole, because the last "::" may lie inside an argument: a::Box<b::Item>
  // would be cut to "Item>", while a::Item rightly becomes "Item".
  if (name.find('<') == std::string::npos) {
    auto colons = name.rfind("::");
    if (colons != std::string::npos) name = name.substr(colons + 2);
  }
  return name;
}

}  // namespace detail

std::string QuoteIfNeeded(std::string_view text) {
  for (std::string_view rest = text; !rest.empty();) {
    // Decoding whole runes keeps a multibyte character from being judged byte by byte.
    auto r = base::DecodeRuneInString(rest);
    if (!base::IsPrint(r.rune)) return base::Quote(text);
    rest.remove_prefix(static_cast<size_t>(r.size));
  }
  return std::string(text);
}

base::Result<std::string> UnquoteIfPossible(std::string_view text) {
  if (text.empty() || text[0] != '"') return std::string(text);
  return base::Unquote(text);
}

}  // namespace quillmark::optionparser
