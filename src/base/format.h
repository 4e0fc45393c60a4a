// Go-compatible formatted printing (the verbs of Go's fmt package) for the
// texts users see: messages, problem texts, log lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/pretty.h"

namespace quillmark::base {

// Go's time.Duration.
using Duration = std::chrono::nanoseconds;

// One argument of Sprintf: a scalar, a text, an error, a duration or a
// printable value. Holds references: use only within the Sprintf call.
class FormatArg {
 public:
  enum class Kind { Int, Uint, Float, Bool, String, Error, Duration, Printable, Pretty, Nil };

  FormatArg(int v) : kind_(Kind::Int), int_(v) {}  // NOLINT: implicit by design
  FormatArg(long v) : kind_(Kind::Int), int_(v) {}  // NOLINT
  FormatArg(long long v) : kind_(Kind::Int), int_(v) {}  // NOLINT
  FormatArg(unsigned v) : kind_(Kind::Uint), uint_(v) {}  // NOLINT
  FormatArg(unsigned long v) : kind_(Kind::Uint), uint_(v) {}  // NOLINT
  FormatArg(unsigned long long v) : kind_(Kind::Uint), uint_(v) {}  // NOLINT
  FormatArg(double v) : kind_(Kind::Float), float_(v) {}  // NOLINT
  FormatArg(bool v) : kind_(Kind::Bool), bool_(v) {}  // NOLINT
  FormatArg(const char* v) : kind_(Kind::String), string_(v) {}  // NOLINT
  FormatArg(std::string_view v) : kind_(Kind::String), string_(v) {}  // NOLINT
  FormatArg(const std::string& v) : kind_(Kind::String), string_(v) {}  // NOLINT
  FormatArg(const ErrorPtr& v) : kind_(v ? Kind::Error : Kind::Nil), error_(v.get()) {}  // NOLINT
  FormatArg(Duration v) : kind_(Kind::Duration), int_(v.count()) {}  // NOLINT
  FormatArg(const Printable& v) : kind_(Kind::Printable), printable_(&v) {}  // NOLINT
  FormatArg(const PrettyValue& v) : kind_(Kind::Pretty), pretty_(&v) {}  // NOLINT
  FormatArg(std::nullptr_t) : kind_(Kind::Nil) {}  // NOLINT

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] int64_t int_value() const { return int_; }
  [[nodiscard]] uint64_t uint_value() const { return uint_; }
  [[nodiscard]] double float_value() const { return float_; }
  [[nodiscard]] bool bool_value() const { return bool_; }
  [[nodiscard]] std::string_view string_value() const { return string_; }
  [[nodiscard]] const Error* error_value() const { return error_; }
  [[nodiscard]] const Printable* printable_value() const { return printable_; }
  [[nodiscard]] const PrettyValue* pretty_value() const { return pretty_; }

 private:
  Kind kind_;
  int64_t int_ = 0;
  uint64_t uint_ = 0;
  double float_ = 0;
  bool bool_ = false;
  std::string_view string_;
  const Error* error_ = nullptr;
  const Printable* printable_ = nullptr;
  const PrettyValue* pretty_ = nullptr;
};

// Go's fmt.Sprintf: %v %+v %#v %# v %s %q %d %x %X %o %b %c %U %t %f %e %g %p-less,
// width, precision and the flags "+- #0"; wrong verbs and missing or extra
// arguments print as Go prints them ("%!d(string=x)", "%!s(MISSING)", "%!(EXTRA ...)").
[[nodiscard]] std::string Sprintf(std::string_view format, std::initializer_list<FormatArg> args);

// Convenience: Format("%s: %d", name, n).
template <class... Args>
[[nodiscard]] std::string Format(std::string_view format, const Args&... args) {
  return Sprintf(format, {FormatArg(args)...});
}

}  // namespace quillmark::base
