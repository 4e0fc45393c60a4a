// Regular-expression searches, integer conversion and the malformed-data
// error of the tool-output readers.
#include "parser/textmatch.h"

#include "base/pretty.h"
#include "base/strconv.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::parser::textmatch {

using base::PrettyValue;

// Searches tool output with RE2 patterns, converts digits to integers and wraps malformed data in
// errors. A pattern that does not compile is freed and raised at once, so a returned pointer
// refers to a usable expression. Single and repeated searches share one helper that takes a start
// offset into the whole text. Matches are views into that text, which must outlive them, whereas
// texts put into an error are copied.
const RE2* Compile(std::string_view pattern) {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingLatin1);
  options.set_log_errors(false);
  auto* re = new RE2(re2::StringPiece(pattern.data(), pattern.size()), options);
  if (!re->ok()) {
    std::string message = "invalid regular expression " + std::string(pattern) + ": " + re->error();
    delete re;
    base::Raise(message);
  }
  return re;
}

namespace {

// The match of re in text at or after startpos; the text before startpos
// still counts as context for "^" and "\b".
std::optional<std::vector<std::string_view>> findFrom(const RE2& re, std::string_view text, size_t startpos) {
  // One more than the groups in the pattern, since slot 0 receives the whole match.
  const int n = re.NumberOfCapturingGroups() + 1;
  std::vector<re2::StringPiece> groups(static_cast<size_t>(n));
  if (!re.Match(re2::StringPiece(text.data(), text.size()), startpos, text.size(), RE2::UNANCHORED, groups.data(),
                n)) {
    return std::nullopt;
  }
  std::vector<std::string_view> out;
  out.reserve(groups.size());
  for (const auto& g : groups) {
    out.emplace_back(g.data() == nullptr ? std::string_view() : std::string_view(g.data(), g.size()));
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::string_view>> Find(const RE2& re, std::string_view text) {
  return findFrom(re, text, 0);
}

std::vector<std::vector<std::string_view>> FindAll(const RE2& re, std::string_view text) {
  std::vector<std::vector<std::string_view>> all;
  size_t pos = 0;
  // The end position itself is still tried, so that an empty match there is found.
  while (pos <= text.size()) {
    auto m = findFrom(re, text, pos);
    if (!m) break;
    size_t end = static_cast<size_t>((*m)[0].data() - text.data()) + (*m)[0].size();
    // An empty match must move on by one byte, or the loop would find it again forever. For "a*"
    // on "ba" the matches are empty at 0, "a" at 1 and empty at 2; then pos is 3 and the loop
    // ends.
    pos = (*m)[0].empty() ? end + 1 : end;
    all.push_back(std::move(*m));
  }
  return all;
}

base::Result<int64_t> Atoi(std::string_view s) {
  auto parsed = base::ParseInt(s, 10, 0);
  if (parsed.err == nullptr) return parsed.value;
  base::ErrorPtr cause = base::ErrSyntax();
  // Keeps the cause found by ParseInt but builds a new error around it, so the message names Atoi
  // and quotes the input. A syntax error stands in when the failure is no NumError.
  if (auto num = base::As<base::NumError>(parsed.err)) cause = num->Unwrap();
  return base::ErrorPtr(std::make_shared<base::NumError>("Atoi", std::string(s), cause));
}

namespace {

PrettyValue textList(const std::vector<std::string_view>& texts) {
  std::vector<PrettyValue> elements;
  elements.reserve(texts.size());
  for (auto t : texts) elements.push_back(PrettyValue::String(std::string(t)));
  return PrettyValue::List("[]string", std::move(elements));
}

base::ErrorPtr malformed(PrettyValue data) {
  return model::errors::NewInternalError(model::errors::ErrMalformedData, base::MakeData(std::move(data)));
}

}  // namespace

base::ErrorPtr MalformedData(std::string_view data) { return malformed(PrettyValue::String(std::string(data))); }

base::ErrorPtr MalformedData(const std::vector<std::string_view>& data) { return malformed(textList(data)); }

base::ErrorPtr MalformedData(const std::vector<std::vector<std::string_view>>& data) {
  std::vector<PrettyValue> elements;
  elements.reserve(data.size());
  for (const auto& texts : data) elements.push_back(textList(texts));
  return malformed(PrettyValue::List("[][]string", std::move(elements)));
}

}  // namespace quillmark::parser::textmatch
