/*
 * Turns parser failures into typed Error objects and reads the type back from a plain
 * base::ErrorPtr. Creation and lookup meet in the Error class: a dynamic cast recovers what
 * NewError stored. AsError searches a failure's chain, while WrapError and IsErrorType look at the
 * outermost object alone.
 */
#include "optionparser/error.h"

namespace quillmark::optionparser {

std::string ErrorTypeText(ErrorType type) {
  switch (type) {
    case ErrorType::ErrUnknown: return "unknown";
    case ErrorType::ErrExpectedArgument: return "expected argument";
    case ErrorType::ErrUnknownFlag: return "unknown flag";
    case ErrorType::ErrUnknownGroup: return "unknown group";
    case ErrorType::ErrMarshal: return "marshal";
    case ErrorType::ErrHelp: return "help";
    case ErrorType::ErrNoArgumentForBool: return "no argument for bool";
    case ErrorType::ErrRequired: return "required";
    case ErrorType::ErrShortNameTooLong: return "short name too long";
    case ErrorType::ErrDuplicatedFlag: return "duplicated flag";
    case ErrorType::ErrTag: return "tag";
    case ErrorType::ErrCommandRequired: return "command required";
    case ErrorType::ErrUnknownCommand: return "unknown command";
    case ErrorType::ErrInvalidChoice: return "invalid choice";
    case ErrorType::ErrInvalidTag: return "invalid tag";
  }
  // Reached when a number outside the enumerators was cast to ErrorType, for example 15.
  return "unrecognized error type";
}

base::ErrorPtr NewError(ErrorType type, std::string message) {
  return std::make_shared<Error>(type, std::move(message));
}

std::shared_ptr<const Error> AsError(const base::ErrorPtr& err) { return base::As<Error>(err); }

std::shared_ptr<const Error> WrapError(const base::ErrorPtr& err) {
  // A parser Error nested deeper in the chain does not match here, so its outer failure becomes
  // ErrUnknown.
  if (auto e = std::dynamic_pointer_cast<const Error>(err)) return e;
  return std::make_shared<Error>(ErrorType::ErrUnknown, err->Message());
}

bool IsErrorType(const base::ErrorPtr& err, ErrorType type) {
  // The cast of a null err gives null, so no failure answers false.
  auto e = std::dynamic_pointer_cast<const Error>(err);
  return e != nullptr && e->Type == type;
}

const base::ErrorPtr& ErrNotPointerToStruct() {
  // Built at the first call and then shared, so repeated calls return the same pointer.
  static const base::ErrorPtr err = base::NewError("provided data is not a pointer to struct");
  return err;
}

}  // namespace quillmark::optionparser
