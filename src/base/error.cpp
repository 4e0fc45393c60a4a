/*
 * Builds errors as shared objects that can be chained through Unwrap, searches such chains, and
 * throws them inside InternalFailure. Both forms of Raise end in that exception, the one taking
 * text by way of NewError.
 */
#include "base/error.h"

#include <utility>

namespace quillmark::base {
namespace {

class PlainError final : public Error {
 public:
  explicit PlainError(std::string message) : message_(std::move(message)) {}
  std::string Message() const override { return message_; }

 private:
  std::string message_;
};

class WrappedError final : public Error {
 public:
  WrappedError(std::string message, ErrorPtr cause)
      : message_(std::move(message)), cause_(std::move(cause)) {}
  std::string Message() const override { return message_; }
  ErrorPtr Unwrap() const override { return cause_; }

 private:
  std::string message_;
  ErrorPtr cause_;
};

}  // namespace

ErrorPtr NewError(std::string message) { return std::make_shared<PlainError>(std::move(message)); }

// The text is the message alone: the cause's text is not appended, and the cause is reached only
// through Unwrap.
ErrorPtr WrapError(std::string message, ErrorPtr cause) {
  return std::make_shared<WrappedError>(std::move(message), std::move(cause));
}

bool Is(const ErrorPtr& err, const ErrorPtr& target) {
  // A null error matches only a null target; past here both can be dereferenced.
  if (err == nullptr || target == nullptr) return err == target;
  for (ErrorPtr e = err; e != nullptr; e = e->Unwrap()) {
    if (e == target || e->MatchesTarget(*target)) return true;
  }
  return false;
}

std::string ErrorText(const ErrorPtr& err) { return err == nullptr ? "<nil>" : err->Message(); }

// The text is read from error_ because the parameter has been moved from, so error_ must stay
// declared before text_.
InternalFailure::InternalFailure(ErrorPtr error) : error_(std::move(error)), text_(ErrorText(error_)) {}

void Raise(ErrorPtr err) { throw InternalFailure(std::move(err)); }

void Raise(std::string message) { throw InternalFailure(NewError(std::move(message))); }

}  // namespace quillmark::base
