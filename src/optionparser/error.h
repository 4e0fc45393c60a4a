// The option parser's failure record: a kind (ErrorType) and a message.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include "base/error.h"

namespace quillmark::optionparser {

// The kinds of parser failures. The numbers are part of the interface.
enum class ErrorType : uint32_t {
  ErrUnknown = 0,
  ErrExpectedArgument = 1,
  ErrUnknownFlag = 2,
  ErrUnknownGroup = 3,
  ErrMarshal = 4,
  ErrHelp = 5,
  ErrNoArgumentForBool = 6,
  ErrRequired = 7,
  ErrShortNameTooLong = 8,
  ErrDuplicatedFlag = 9,
  ErrTag = 10,
  ErrCommandRequired = 11,
  ErrUnknownCommand = 12,
  ErrInvalidChoice = 13,
  ErrInvalidTag = 14,
};

// The text form of a kind ("expected argument"); "unrecognized error type"
// for a number outside the table.
[[nodiscard]] std::string ErrorTypeText(ErrorType type);

// A parser failure. Its text is the message alone; for ErrHelp the message
// is the whole help page.
class Error final : public base::Error {
 public:
  Error(ErrorType type, std::string message) : Type(type), Text(std::move(message)) {}
  [[nodiscard]] std::string Message() const override { return Text; }

  const ErrorType Type;
  const std::string Text;
};

[[nodiscard]] base::ErrorPtr NewError(ErrorType type, std::string message);

// The parser Error in err's chain, or null.
[[nodiscard]] std::shared_ptr<const Error> AsError(const base::ErrorPtr& err);

// A parser Error stays as it is; any other failure becomes an ErrUnknown
// Error carrying its text. err must not be null.
[[nodiscard]] std::shared_ptr<const Error> WrapError(const base::ErrorPtr& err);

// The type test of a failure: true when err is a parser Error of that type.
[[nodiscard]] bool IsErrorType(const base::ErrorPtr& err, ErrorType type);

// Made once: the scan of a record that is not a declared record instance.
[[nodiscard]] const base::ErrorPtr& ErrNotPointerToStruct();

}  // namespace quillmark::optionparser
