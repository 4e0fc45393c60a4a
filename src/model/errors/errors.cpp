// Internal and compound errors: stack capture, texts and the search for a
// named cause.
#include "model/errors/errors.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <string_view>
#include <utility>

#include "base/format.h"

namespace quillmark::model::errors {

namespace {

// Frames asked of the platform per capture. Every printed frame takes more
// than eight bytes, so this many frames always fill the text cap.
constexpr int maxStackFrames = 8192;

// One frame of backtrace_symbols, "module(symbol+offset) [address]", as
// "function+offset", newline, tab, "module [address]"; frames without a
// symbol stay as they are.
std::string describeFrame(const char* raw) {
  std::string line(raw);
  auto open = line.find('(');
  auto plus = line.find('+', open == std::string::npos ? 0 : open);
  auto close = line.find(')', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos || plus == std::string::npos || plus > close ||
      plus == open + 1) {
    return line;
  }
  std::string function = line.substr(open + 1, plus - open - 1);
  int status = 0;
  char* demangled = abi::__cxa_demangle(function.c_str(), nullptr, nullptr, &status);
  if (status == 0 && demangled != nullptr) function = demangled;
  std::free(demangled);  // NOLINT: allocated by the demangler
  return function + line.substr(plus, close - plus) + "\n\t" + line.substr(0, open) + line.substr(close + 1);
}

// The stack text of frames, cut at StackTraceLimit bytes. Frames above
// NewInternalError (a sanitizer's interceptor of the capture) are left out.
std::string formatStackTrace(void* const* frames, int count) {
  std::string text;
  char** symbols = backtrace_symbols(frames, count);
  int first = 0;
  for (int i = 0; symbols != nullptr && i < count && i < 4; ++i) {
    if (std::string_view(symbols[i]).find("NewInternalError") != std::string_view::npos) {
      first = i;
      break;
    }
  }
  for (int i = first; i < count && text.size() < StackTraceLimit; ++i) {
    text += symbols != nullptr ? describeFrame(symbols[i]) : base::Format("%#x", reinterpret_cast<uintptr_t>(frames[i]));
    text += '\n';
  }
  std::free(symbols);  // NOLINT: allocated by backtrace_symbols
  if (text.size() > StackTraceLimit) text.resize(StackTraceLimit);
  return text;
}

}  // namespace

InternalError::InternalError(ErrorPtr err, DataPtr data, std::string stack_trace)
    : err_(std::move(err)), data_(std::move(data)), stack_trace_(std::move(stack_trace)) {}

InternalError::InternalError(ErrorPtr err, DataPtr data, std::vector<void*> frames)
    : err_(std::move(err)), data_(std::move(data)), frames_(std::move(frames)) {}

std::string InternalError::Message() const {
  std::string trace = StackTrace();
  std::string text = "Internal error: " + base::ErrorText(err_);
  if (trace.empty() && data_ == nullptr) return text;
  text += ":\n";
  if (data_ != nullptr) {
    text += base::PrettyFormat(data_);
    if (!trace.empty()) text += "\n";
  }
  if (!trace.empty()) text += "Stacktrace: " + trace;
  return text;
}

bool InternalError::Contains(const ErrorPtr& search) const { return ContainsError(err_, search); }

void InternalError::EraseStackTrace() const {
  std::lock_guard lock(mutex_);
  erased_ = true;
  frames_.clear();
  stack_trace_.clear();
}

std::string InternalError::StackTrace() const {
  std::lock_guard lock(mutex_);
  if (!frames_.empty()) {
    stack_trace_ = formatStackTrace(frames_.data(), static_cast<int>(frames_.size()));
    frames_.clear();
  }
  return erased_ ? std::string() : stack_trace_;
}

CompoundError::CompoundError(ErrorPtr current, DataPtr data, ErrorPtr child)
    : current_(std::move(current)), data_(std::move(data)), child_(std::move(child)) {}

std::string CompoundError::Message() const {
  std::string text = "Compound error: " + base::ErrorText(current_);
  if (child_ != nullptr) return text + " with " + base::PrettyFormat(data_) + "\n\t" + child_->Message();
  if (data_ != nullptr) return text + " with " + base::PrettyFormat(data_);
  return text;
}

bool CompoundError::Contains(const ErrorPtr& search) const {
  return ContainsError(current_, search) || (child_ != nullptr && ContainsError(child_, search));
}

void CompoundError::EraseStackTrace() const {
  for (const auto* e : {current_.get(), child_.get()}) {
    if (const auto* s = dynamic_cast<const StackTraceError*>(e)) s->EraseStackTrace();
  }
}

std::shared_ptr<const InternalError> NewInternalError(ErrorPtr err, DataPtr data) {
  // Captured here, not in a helper, so the trace begins with this function
  // and its caller.
  std::vector<void*> frames(maxStackFrames);
  int count = backtrace(frames.data(), maxStackFrames);
  frames.resize(count);
  frames.shrink_to_fit();
  return std::make_shared<InternalError>(std::move(err), std::move(data), std::move(frames));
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
  // The texts of internal and compound errors always begin with their own
  // prefix and are costly to make (data and stack trace): make them only when
  // the searched text could equal them.
  std::string search_text = search->Message();
  bool costly = dynamic_cast<const InternalError*>(err.get()) != nullptr ||
                dynamic_cast<const CompoundError*>(err.get()) != nullptr;
  if (!costly || search_text.starts_with("Internal error: ") || search_text.starts_with("Compound error: ")) {
    if (err->Message() == search_text) return true;
  }
  if (const auto* c = dynamic_cast<const ContainsErrorer*>(err.get())) return c->Contains(search);
  return false;
}

ErrorPtr ConvertErrorsToError(const std::vector<ErrorPtr>& errs) {
  std::string text;
  for (size_t i = 0; i < errs.size(); ++i) {
    if (i > 0) text += '\n';
    text += base::ErrorText(errs[i]);
  }
  return base::NewError(text);
}

std::string WithoutStackTraces(std::string_view text) {
  // An internal error's text ends with its trace; an error that wraps it
  // ends with its text, so the trace runs to the end of the whole text.
  size_t at = 0;
  for (;;) {
    at = text.find("Stacktrace: ", at);
    if (at == std::string_view::npos) return std::string(text);
    if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\t') break;
    ++at;
  }
  std::string_view kept = text.substr(0, at);
  while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\t' || kept.back() == ' ' || kept.back() == ':')) {
    kept.remove_suffix(1);
  }
  return std::string(kept);
}

}  // namespace quillmark::model::errors
