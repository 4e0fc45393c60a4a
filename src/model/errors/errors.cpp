#include "model/errors/errors.h"

#include <utility>

namespace quillmark::model::errors {

// TEMPORARY minimal implementation; completed with stack traces and the full texts.
InternalError::InternalError(ErrorPtr err, DataPtr data, std::string stack_trace)
    : err_(std::move(err)), data_(std::move(data)), stack_trace_(std::move(stack_trace)) {}
std::string InternalError::Message() const { return "Internal error: " + base::ErrorText(err_); }
bool InternalError::Contains(const ErrorPtr& search) const { return ContainsError(err_, search); }
void InternalError::EraseStackTrace() const { stack_trace_.clear(); }
std::string InternalError::StackTrace() const { return stack_trace_; }

CompoundError::CompoundError(ErrorPtr current, DataPtr data, ErrorPtr child)
    : current_(std::move(current)), data_(std::move(data)), child_(std::move(child)) {}
std::string CompoundError::Message() const { return "Compound error: " + base::ErrorText(current_); }
bool CompoundError::Contains(const ErrorPtr& search) const {
  return ContainsError(current_, search) || (child_ != nullptr && ContainsError(child_, search));
}
void CompoundError::EraseStackTrace() const {}

std::shared_ptr<const InternalError> NewInternalError(ErrorPtr err, DataPtr data) {
  return std::make_shared<InternalError>(std::move(err), std::move(data), "");
}
std::shared_ptr<const CompoundError> NewCompoundError(ErrorPtr current, DataPtr data, ErrorPtr child) {
  if (current == nullptr) base::Raise("Compound error should always have a current error");
  return std::make_shared<CompoundError>(std::move(current), std::move(data), std::move(child));
}
ErrorPtr NewCompoundErrorIfNecessary(ErrorPtr e1, ErrorPtr e2) {
  if (e1 == nullptr) return e2;
  if (e2 == nullptr) return e1;
  return NewCompoundError(std::move(e1), nullptr, std::move(e2));
}
bool ContainsError(const ErrorPtr& err, const ErrorPtr& search) {
  if (err == nullptr || search == nullptr) return false;
  if (base::Is(err, search)) return true;
  if (err->Message() == search->Message()) return true;
  if (auto c = std::dynamic_pointer_cast<const ContainsErrorer>(err)) return c->Contains(search);
  return false;
}
ErrorPtr ConvertErrorsToError(const std::vector<ErrorPtr>& errs) {
  std::string text;
  for (size_t i = 0; i < errs.size(); ++i) text += (i ? "\n" : "") + base::ErrorText(errs[i]);
  return base::NewError(text);
}

}  // namespace quillmark::model::errors
