// The error value of the whole code base: immutable, reference-counted, with
// Go-style wrapping. A null ErrorPtr means "no error".
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace quillmark::base {

class Error;
using ErrorPtr = std::shared_ptr<const Error>;

// An error value. Subclasses add data; every error has a message.
class Error : public std::enable_shared_from_this<Error> {
 public:
  virtual ~Error() = default;

  // The error's text (Go's Error()).
  [[nodiscard]] virtual std::string Message() const = 0;

  // The wrapped cause, or null (Go's Unwrap()).
  [[nodiscard]] virtual ErrorPtr Unwrap() const { return nullptr; }

  // A custom identity test (Go's Is method): true when this error counts as
  // target. Plain identity is tested by Is() itself.
  [[nodiscard]] virtual bool MatchesTarget(const Error& /*target*/) const { return false; }
};

// A plain error with a fixed text (Go's errors.New). Each call makes a new,
// distinct value: named errors are made once and compared by identity.
[[nodiscard]] ErrorPtr NewError(std::string message);

// An error whose text is `message` and whose cause is `cause` (Go's
// fmt.Errorf with %w). The message usually already contains the cause's text.
[[nodiscard]] ErrorPtr WrapError(std::string message, ErrorPtr cause);

// Go's errors.Is: walks the Unwrap chain of err looking for target by identity
// or by MatchesTarget. Null arguments give false, except Is(null, null).
[[nodiscard]] bool Is(const ErrorPtr& err, const ErrorPtr& target);

// Go's errors.As: the first error in err's Unwrap chain that is a T, or null.
template <class T>
[[nodiscard]] std::shared_ptr<const T> As(ErrorPtr err) {
  for (; err != nullptr; err = err->Unwrap()) {
    if (auto t = std::dynamic_pointer_cast<const T>(err)) return t;
  }
  return nullptr;
}

// The text of err, or "<nil>" for no error (as Go's %v prints a nil error).
[[nodiscard]] std::string ErrorText(const ErrorPtr& err);

// The raise of a broken internal invariant. Only the engine worker, the
// translation of a dependency library and main catch it.
class InternalFailure : public std::exception {
 public:
  explicit InternalFailure(ErrorPtr error);
  [[nodiscard]] const ErrorPtr& error() const { return error_; }
  [[nodiscard]] const char* what() const noexcept override { return text_.c_str(); }

 private:
  ErrorPtr error_;
  std::string text_;
};

// Raises an InternalFailure carrying err.
[[noreturn]] void Raise(ErrorPtr err);
// Raises an InternalFailure carrying a plain error with the given text.
[[noreturn]] void Raise(std::string message);

}  // namespace quillmark::base
