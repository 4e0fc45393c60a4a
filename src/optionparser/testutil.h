// Helpers of the option parser's tests.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>

#include "optionparser/optionparser.h"

namespace quillmark::optionparser::testing {

// Sets (or, with nullopt, unsets) an environment variable for one scope and
// puts the old state back.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The option of the tree (all commands) with that long name (with namespace).
inline Option* FindLong(Command& root, const std::string& name) {
  Option* found = nullptr;
  root.EachOption([&](Command&, Group&, Option& o) {
    if (found == nullptr && !o.LongName.empty() && o.LongNameWithNamespace() == name) found = &o;
  });
  return found;
}

}  // namespace quillmark::optionparser::testing
