// Parsing of language names.
#include "model/language/language.h"

namespace quillmark::model::language {

// The accepted short names equal their constants' values, so "js" can be returned as it came,
// while "go" must be mapped.
Language ParseLanguage(std::string_view s) {
  if (s == "go" || s == "golang") return LanguageGolang;
  if (s == "c" || s == "js" || s == "java") return Language(s);
  return LanguageUnknown;
}

Language LanguageFromJson(std::string_view raw) {
  // The quotes belong to the match, and "go" has no entry here.
  if (raw == "\"c\"") return LanguageC;
  if (raw == "\"js\"") return LanguageJavaScript;
  if (raw == "\"java\"") return LanguageJava;
  if (raw == "\"golang\"") return LanguageGolang;
  return LanguageUnknown;
}

}  // namespace quillmark::model::language
