// Option values: storing texts, defaults and environment fallbacks, the
// default shown in help, and the test of a value taken from the next word.
#include <cstdlib>

#include "base/format.h"
#include "optionparser/convert.h"
#include "optionparser/optionparser.h"

namespace quillmark::optionparser {

namespace {

// "a", "a or b", "a, b or c".
std::string allowedList(const std::vector<std::string>& choices) {
  // The list must not be empty, since back() is read below; Set calls this only when choices
  // exist.
  if (choices.size() == 1) return choices[0];
  std::string out;
  for (size_t i = 0; i + 1 < choices.size(); i++) {
    if (i > 0) out += ", ";
    out += choices[i];
  }
  return out + " or " + choices.back();
}

// Keeps empty parts: "a,,b" gives "a", "" and "b", and empty text gives one empty part. The
// delimiter must not be empty, or the search would never move on.
std::vector<std::string> splitAll(std::string_view text, std::string_view delimiter) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = text.find(delimiter, start)) != std::string_view::npos; start = at + delimiter.size()) {
    out.emplace_back(text.substr(start, at - start));
  }
  out.emplace_back(text.substr(start));
  return out;
}

}  // namespace

base::ErrorPtr Option::Set(const std::string* text) {
  // The first stored value empties a list, so that command-line values replace its defaults; later
  // ones find the flag cleared and keep what is there.
  if (value_->IsContainerValue() && clearReferenceBeforeSet_) value_->Empty();
  isSet_ = true;
  preventDefault_ = true;
  clearReferenceBeforeSet_ = false;
  if (!Choices.empty() && text != nullptr) {
    bool found = false;
    for (const auto& c : Choices) found = found || c == *text;
    if (!found) {
      return NewError(ErrorType::ErrInvalidChoice,
                      base::Format("Invalid value `%s' for option `%s'. Allowed values are: %s", *text, String(),
                                   allowedList(Choices)));
    }
  }
  // A function option has its choices checked as well before it is called.
  if (IsFunc()) return value_->Call(text, tag_);
  return value_->Convert(text != nullptr ? std::string_view(*text) : std::string_view(), tag_);
}

base::ErrorPtr Option::SetDefault(const std::string& text) {
  if (preventDefault_) return nullptr;
  if (auto err = Set(&text)) return err;
  isSetDefault_ = true;
  // Set has just blocked further defaults. Lifting that lets the next one through; otherwise a
  // list with defaults "a" and "b" would stop after "a".
  preventDefault_ = false;
  return nullptr;
}

base::ErrorPtr Option::ClearDefault() {
  if (preventDefault_) return nullptr;
  std::vector<std::string> values = Default;
  if (std::string key = EnvKeyWithNamespace(); !key.empty()) {
    if (const char* env = std::getenv(key.c_str())) {
      if (EnvDefaultDelim.empty()) {
        // The environment replaces the declared defaults as a whole; the two are never mixed.
        values = {env};
      } else {
        values = splitAll(env, EnvDefaultDelim);
      }
    }
  }
  isSetDefault_ = true;
  if (!values.empty()) {
    // Old contents must go before the loop, because the flag in Set may already be used up.
    EmptyValue();
    for (const auto& v : values) {
      if (auto err = SetDefault(v)) return err;
    }
  }
  return nullptr;
}

void Option::UpdateDefaultLiteral() {
  if (!Default.empty()) {
    std::string literal;
    for (size_t i = 0; i < Default.size(); i++) {
      if (i > 0) literal += ", ";
      literal += QuoteIfNeeded(Default[i]);
    }
    defaultLiteral_ = literal;
  } else if (CanArgument() && !value_->IsZero()) {
    auto text = value_->ConvertToString(tag_);
    defaultLiteral_ = text.ok() ? text.value : "";
  } else {
    defaultLiteral_.clear();
  }
}

base::ErrorPtr Option::IsValidValue(std::string_view text) const {
  if (value_->HasValidator()) return value_->IsValidValue(text);
  // Words beginning with "/" are values here: only the dash styles are options.
  bool looksLikeOption = (text.size() >= 2 && text[0] == '-' && text[1] != '-') ||
                         (text.size() > 2 && text.substr(0, 2) == "--" && text[2] != '-');
  // A lone "-", a bare "--" and words with three leading dashes pass as values.
  if (!looksLikeOption) return nullptr;
  // "-5" is accepted for a signed number, while "-.5" is refused because a digit must follow the
  // dash.
  if (IsSignedNumber() && text[0] == '-' && text[1] >= '0' && text[1] <= '9') return nullptr;
  return base::NewError(base::Format("expected argument for flag `%s', but got option `%s'", String(), text));
}

}  // namespace quillmark::optionparser
