// The tag text of a declared field: entries key:"value", read on first use.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include "base/error.h"

namespace quillmark::optionparser {

class Tag {
 public:
  Tag() = default;
  explicit Tag(std::string text) : text_(std::move(text)) {}

  [[nodiscard]] const std::string& Text() const { return text_; }

  // Reads the tag once (later calls return the same result). The failure
  // is a parser Error of type ErrTag.
  [[nodiscard]] base::ErrorPtr Scan() const;

  // The last value of key, or "" when absent. A tag that cannot be read
  // has no keys.
  [[nodiscard]] std::string Get(std::string_view key) const;
  // Every value of key in order (for keys that may repeat).
  [[nodiscard]] std::vector<std::string> GetMany(std::string_view key) const;
  [[nodiscard]] bool Has(std::string_view key) const;

 private:
  std::string text_;
  mutable bool scanned_ = false;
  mutable base::ErrorPtr err_;
  mutable std::map<std::string, std::vector<std::string>, std::less<>> cache_;
};

// The rule of the option keys optional, required and hidden: a value counts
// as true when it is not empty and not "false", "no" or "0".
[[nodiscard]] bool IsTruthy(std::string_view value);

}  // namespace quillmark::optionparser
