// Internal and compound errors: the one way the model, the engine, the
// translators and the tool runners report failures.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/pretty.h"

namespace quillmark::model::errors {

using base::DataPtr;
using base::ErrorPtr;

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
  mutable std::string stack_trace_;  // only EraseStackTrace changes it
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

// Makes an internal error with the calling thread's stack trace.
[[nodiscard]] std::shared_ptr<const InternalError> NewInternalError(ErrorPtr err, DataPtr data = nullptr);

// Raises when current is null ("Compound error should always have a current error").
[[nodiscard]] std::shared_ptr<const CompoundError> NewCompoundError(ErrorPtr current, DataPtr data, ErrorPtr child);

// e2 when e1 is null, e1 when e2 is null, else a compound error of both.
[[nodiscard]] ErrorPtr NewCompoundErrorIfNecessary(ErrorPtr e1, ErrorPtr e2);

// Whether err is, wraps or carries search (identity, wrap chain, equal text,
// or the Contains of the system's own error kinds), to any depth.
[[nodiscard]] bool ContainsError(const ErrorPtr& err, const ErrorPtr& search);

// One plain error whose text is the texts of errs joined by "\n".
[[nodiscard]] ErrorPtr ConvertErrorsToError(const std::vector<ErrorPtr>& errs);

}  // namespace quillmark::model::errors
