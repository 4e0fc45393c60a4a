// Template functions.
#include "templateutil/templateutil.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "base/format.h"
#include "base/strconv.h"
#include "bytesutil/bytesutil.h"

namespace quillmark::templateutil {
namespace {

base::ErrorPtr wrongArguments(std::string_view name) {
  return base::NewError("wrong arguments for template function " + std::string(name));
}

// Gives null when the argument holds a printable value instead of a text. The index is not
// checked, so callers compare args.size() first.
const std::string* text(const std::vector<FuncArg>& args, size_t i) { return std::get_if<std::string>(&args[i]); }

// Wraps a text as a string value, so the printers take either kind of argument. Once the text case
// is ruled out, PrettyValue is the only alternative left for std::get.
base::PrettyValue value(const FuncArg& arg) {
  if (const auto* s = std::get_if<std::string>(&arg)) return base::PrettyValue::String(*s);
  return std::get<base::PrettyValue>(arg);
}

}  // namespace

std::string LowerFirst(std::string_view text) {
  if (text.empty()) return "";
  base::DecodedRune first = base::DecodeRuneInString(text);
  // Bytes that don't decode come back unchanged. The size test lets a real U+FFFD, three bytes
  // long in UTF-8, go on as an ordinary character.
  if (first.rune == base::kRuneError && first.size <= 1) return std::string(text);
  UChar32 lower = u_tolower(static_cast<UChar32>(first.rune));
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  // The macro does no bounds check; U8_MAX_LENGTH has room for any code point. It also advances
  // length.
  U8_APPEND_UNSAFE(buffer, length, lower);
  // Skips the size of the old character, not of the new one, as they can differ: the Kelvin sign
  // U+212A takes three bytes, its lower case "k" one.
  return std::string(buffer, static_cast<size_t>(length)) + std::string(text.substr(static_cast<size_t>(first.size)));
}

const FuncMap& DefaultFuncMap() {
  static const FuncMap functions = {
      {"prefixContinuationLinesWith",
       [](const std::vector<FuncArg>& args) -> base::Result<std::string> {
         // The count must be tested first, since text() indexes args directly.
         if (args.size() != 2 || text(args, 0) == nullptr || text(args, 1) == nullptr) {
           return wrongArguments("prefixContinuationLinesWith");
         }
         return bytesutil::PrefixContinuationLinesWith(*text(args, 0), *text(args, 1));
       }},
      {"lowerFirst",
       [](const std::vector<FuncArg>& args) -> base::Result<std::string> {
         if (args.size() != 1 || text(args, 0) == nullptr) return wrongArguments("lowerFirst");
         return LowerFirst(*text(args, 0));
       }},
      {"pretty",
       [](const std::vector<FuncArg>& args) -> base::Result<std::string> {
         if (args.size() != 1) return wrongArguments("pretty");
         return base::PrettyFormat(value(args[0]));
       }},
      {"prettyLazy",
       [](const std::vector<FuncArg>& args) -> base::Result<std::string> {
         if (args.size() != 1) return wrongArguments("prettyLazy");
         return base::PrettyFormat(value(args[0]));
       }},
      {"quote",
       [](const std::vector<FuncArg>& args) -> base::Result<std::string> {
         if (args.size() != 1) return wrongArguments("quote");
         if (const auto* s = text(args, 0)) return base::Quote(*s);
         base::PrettyValue v = value(args[0]);
         return base::Sprintf("%q", {v});
       }},
  };
  return functions;
}

}  // namespace quillmark::templateutil
