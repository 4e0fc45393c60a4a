/*
 * Splits a field's tag text into keys with lists of values and answers lookups from the result.
 * Get, GetMany and Has all run Scan first, which does the work once and remembers its error. The
 * lookups drop that error, so a caller who must tell a broken tag from a missing key has to call
 * Scan itself.
 */
#include "optionparser/tag.h"

#include "base/format.h"
#include "base/strconv.h"
#include "optionparser/error.h"

namespace quillmark::optionparser {

namespace {

base::ErrorPtr tagError(std::string message) { return NewError(ErrorType::ErrTag, std::move(message)); }

}  // namespace

base::ErrorPtr Tag::Scan() const {
  if (scanned_) return err_;
  // Set before reading, so that a failure is remembered as well and later calls return err_
  // without reading again.
  scanned_ = true;
  std::map<std::string, std::vector<std::string>, std::less<>> values;
  const std::string_view tag = text_;
  size_t i = 0;
  while (true) {
    while (i < tag.size() && tag[i] == ' ') i++;
    if (i >= tag.size()) break;
    size_t start = i;
    while (i < tag.size() && tag[i] != ' ' && tag[i] != ':' && tag[i] != '"') i++;
    // A key ends at a space, a colon or a quote, and only a colon may follow it directly.
    if (i >= tag.size()) {
      err_ = tagError(base::Format("expected `:' after key name, but got end of tag (in `%v`)", tag));
      return err_;
    }
    if (tag[i] != ':') {
      err_ = tagError(base::Format("expected `:' after key name, but got `%v' (in `%v`)",
                                   static_cast<int>(static_cast<unsigned char>(tag[i])), tag));
      return err_;
    }
    std::string key(tag.substr(start, i - start));
    i++;
    if (i >= tag.size()) {
      err_ = tagError(base::Format("expected `\"' to start tag value at end of tag (in `%v`)", tag));
      return err_;
    }
    if (tag[i] != '"') {
      // The character as its code: the decoded rune, as a reader of runes sees it.
      auto r = base::DecodeRuneInString(tag.substr(i));
      err_ = tagError(base::Format("expected `\"' to start tag value, but got `%v' (in `%v`)",
                                   static_cast<long long>(r.rune), tag));
      return err_;
    }
    start = i;
    i++;
    while (i < tag.size() && tag[i] != '"') {
      if (tag[i] == '\n') {
        err_ = tagError(base::Format("unexpected newline in tag value `%v' (in `%v`)", key, tag));
        return err_;
      }
      // A backslash also skips the next character, so \" does not end the value. After a backslash
      // at the very end i is one past the size, which the >= test below covers.
      if (tag[i] == '\\') i++;
      i++;
    }
    if (i >= tag.size()) {
      err_ = tagError(base::Format("expected end of tag value `\"' at end of tag (in `%v`)", tag));
      return err_;
    }
    // The piece keeps both quotes, since Unquote expects a quoted literal. The next entry may
    // follow the closing quote without a space.
    std::string_view quoted = tag.substr(start, i + 1 - start);
    i++;
    auto value = base::Unquote(quoted);
    if (!value.ok()) {
      err_ = tagError(base::Format("Malformed value of tag `%v:%v` => %v (in `%v`)", key, quoted, "invalid syntax", tag));
      return err_;
    }
    values[key].push_back(std::move(value.value));
  }
  // Reached only when the whole tag was read. Entries before an error stay in the local map and
  // are lost, so a broken tag has no keys.
  cache_ = std::move(values);
  return nullptr;
}

std::string Tag::Get(std::string_view key) const {
  (void)Scan();
  auto it = cache_.find(key);
  if (it == cache_.end() || it->second.empty()) return "";
  return it->second.back();
}

std::vector<std::string> Tag::GetMany(std::string_view key) const {
  (void)Scan();
  auto it = cache_.find(key);
  if (it == cache_.end()) return {};
  return it->second;
}

bool Tag::Has(std::string_view key) const {
  (void)Scan();
  return cache_.find(key) != cache_.end();
}

bool IsTruthy(std::string_view value) {
  // The comparison is exact, so "FALSE" counts as true.
  return !value.empty() && value != "false" && value != "no" && value != "0";
}

}  // namespace quillmark::optionparser
