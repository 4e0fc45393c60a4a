// Internal and compound errors: the one way the model, the engine, the
// translators and the tool runners report failures.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/pretty.h"

namespace quillmark::model::errors {

using base::DataPtr;
using base::ErrorPtr;

// The most bytes of stack-trace text an internal error keeps.
inline constexpr std::size_t StackTraceLimit = 65536;

// Implemented by errors that carry a stack trace that can be dropped.
class StackTraceError {
 public:
  virtual ~StackTraceError() = default;
  virtual void EraseStackTrace() const = 0;
};

// Implemented by errors that search their own parts for a named cause.
class ContainsErrorer {
 public:
  virtual ~ContainsErrorer() = default;
  [[nodiscard]] virtual bool Contains(const ErrorPtr& search) const = 0;
};

// A named cause, the data that caused it and the stack trace at creation.
class InternalError final : public base::Error, public StackTraceError, public ContainsErrorer {
 public:
  InternalError(ErrorPtr err, DataPtr data, std::string stack_trace);
  // Keeps the raw frames; their text is made when the trace is first asked
  // for, so internal errors that are only tested with ContainsError stay cheap.
  InternalError(ErrorPtr err, DataPtr data, std::vector<void*> frames);

  [[nodiscard]] std::string Message() const override;
  [[nodiscard]] bool Contains(const ErrorPtr& search) const override;
  // Drops the stack trace; callers do this before handing the error on.
  void EraseStackTrace() const override;

  [[nodiscard]] const ErrorPtr& Err() const { return err_; }
  [[nodiscard]] const DataPtr& Data() const { return data_; }
  [[nodiscard]] std::string StackTrace() const;

 private:
  ErrorPtr err_;
  DataPtr data_;
  mutable std::mutex mutex_;  // guards the three fields below
  mutable std::vector<void*> frames_;  // not yet symbolised
  mutable std::string stack_trace_;  // only EraseStackTrace empties it
  mutable bool erased_ = false;
};

// Two failures that met: the joining level's failure and the one from below.
class CompoundError final : public base::Error, public StackTraceError, public ContainsErrorer {
 public:
  CompoundError(ErrorPtr current, DataPtr data, ErrorPtr child);

  [[nodiscard]] std::string Message() const override;
  [[nodiscard]] bool Contains(const ErrorPtr& search) const override;
  void EraseStackTrace() const override;

  [[nodiscard]] const ErrorPtr& Current() const { return current_; }
  [[nodiscard]] const DataPtr& Data() const { return data_; }
  [[nodiscard]] const ErrorPtr& Child() const { return child_; }

 private:
  ErrorPtr current_;
  DataPtr data_;
  ErrorPtr child_;
};

// Makes an internal error with the calling thread's stack trace (cut at
// StackTraceLimit bytes), beginning with this function and its caller.
[[nodiscard]] std::shared_ptr<const InternalError> NewInternalError(ErrorPtr err, DataPtr data = nullptr);

// Raises when current is null ("Compound error should always have a current error").
[[nodiscard]] std::shared_ptr<const CompoundError> NewCompoundError(ErrorPtr current, DataPtr data, ErrorPtr child);

// e2 when e1 is null, e1 when e2 is null, else a compound error of both.
[[nodiscard]] ErrorPtr NewCompoundErrorIfNecessary(ErrorPtr e1, ErrorPtr e2);

// Whether err is, wraps or carries search (identity, wrap chain, equal text,
// or the Contains of the system's own error kinds), to any depth.
[[nodiscard]] bool ContainsError(const ErrorPtr& err, const ErrorPtr& search);

// The text without the stack traces that internal errors append to it.
[[nodiscard]] std::string WithoutStackTraces(std::string_view text);

// One plain error whose text is the texts of errs joined by "\n".
[[nodiscard]] ErrorPtr ConvertErrorsToError(const std::vector<ErrorPtr>& errs);

}  // namespace quillmark::model::errors
