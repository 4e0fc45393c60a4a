// The names and numbers of the languages the system knows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmark::model::language {

// The text name of a language; the empty text is the unknown language.
using Language = std::string;

inline const Language LanguageC = "c";
inline const Language LanguageGolang = "golang";
inline const Language LanguageJava = "java";
inline const Language LanguageJavaScript = "js";
inline const Language LanguageUnknown = "";

// The number of a language.
using LanguageID = uint64_t;
inline constexpr LanguageID LanguageIDUnknown = 0;
inline constexpr LanguageID LanguageIDC = 1;
inline constexpr LanguageID LanguageIDGolang = 2;
inline constexpr LanguageID LanguageIDJava = 3;
inline constexpr LanguageID LanguageIDJavaScript = 4;

// "go" and "golang" give "golang"; "c", "js" and "java" themselves; any other
// text the unknown language.
[[nodiscard]] Language ParseLanguage(std::string_view s);

// Reads a language from its raw JSON text: only the exact strings "c", "js",
// "java" and "golang" (quotes included, no escapes) name a language; any
// other text (another string, null, a number) is the unknown language.
[[nodiscard]] Language LanguageFromJson(std::string_view raw);

}  // namespace quillmark::model::language
