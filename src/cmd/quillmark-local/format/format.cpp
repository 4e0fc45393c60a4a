// Problem texts.
#include "cmd/quillmark-local/format/format.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "base/format.h"
#include "base/time.h"
#include "bytesutil/bytesutil.h"
#include "language/adapter.h"
#include "model/analyze.h"
#include "model/ast/node.h"
#include "model/errors/errors.h"

namespace quillmark::cmd::quillmark_local::format {
namespace {

using base::PrettyValue;
using model::errors::CompoundError;
using model::errors::InternalError;
using model::errors::Problem;

std::string_view trimSpace(std::string_view s) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string tabbed(std::string_view text) { return bytesutil::PrefixContinuationLinesWith(text, "\t"); }

// The data of an error as a user is shown it: a node of the program model
// as its short source-like text (a literal as it is written, a type by its
// name), anything else in its plain printed form. A dump of the model's
// records says nothing a user can act on.
std::optional<std::string> nodeText(const base::DataPtr& data) {
  if (const auto* node = dynamic_cast<const model::ast::Node*>(data.get())) {
    try {
      return node->String();
    } catch (const base::InternalFailure&) {
      // A node too incomplete to print itself is shown as its record.
    }
  }
  return std::nullopt;
}

// The result of a child process (a solver run) as a user reads it: how it
// ended and what it wrote, instead of the record with its empty members.
std::optional<std::string> executionText(const base::PrettyValue& value) {
  const base::PrettyValue& record =
      value.kind == base::PrettyValue::Kind::Pointer && !value.elements.empty() ? value.elements[0] : value;
  if (record.kind != base::PrettyValue::Kind::Record || record.type_name != "executil.ExecutionResult") {
    return std::nullopt;
  }
  std::string status, out, err;
  for (const auto& field : record.fields) {
    if (field.name == "ExitStatus") status = std::to_string(field.value.int_value);
    if (field.name == "StdOut") out = std::string(trimSpace(field.value.string_value));
    if (field.name == "StdErr") err = std::string(trimSpace(field.value.string_value));
  }
  std::string text = "exit status " + status;
  if (!out.empty()) text += "\noutput: " + out;
  if (!err.empty()) text += "\nerror output: " + err;
  return text;
}

std::string plain(const base::DataPtr& data) {
  if (auto text = nodeText(data)) return *text;
  // A time span reads as one ("1m0s"), not as its count of nanoseconds.
  const base::PrettyValue value = data->ToPretty();
  if (value.kind == base::PrettyValue::Kind::Int && value.type_name == "time.Duration") {
    return base::FormatDuration(base::Duration(value.int_value));
  }
  if (auto text = executionText(value)) return *text;
  return base::Sprintf("%v", {*data});
}

// The same inside a nested error, where other data keeps its source-like
// record (a text in quotes).
std::string sourceLike(const base::DataPtr& data) { return nodeText(data).value_or(base::PrettyFormat(data)); }

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  size_t start = 0;
  for (size_t pos; (pos = s.find(from, start)) != std::string::npos; start = pos + from.size()) {
    out.append(s, start, pos - start);
    out.append(to);
  }
  out.append(s, start, std::string::npos);
  s = std::move(out);
}

// The source-like record of an error: our own error kinds with their parts,
// printable errors (problems) in their own form, any other error as a
// record of its text.
PrettyValue errorRecord(const base::ErrorPtr& err) {
  if (err == nullptr) return PrettyValue::Nil();
  if (auto e = std::dynamic_pointer_cast<const InternalError>(err)) {
    return PrettyValue::Pointer(PrettyValue::Record(
        "errors.InternalError", {{"Err", errorRecord(e->Err())},
                                 {"Data", e->Data() != nullptr ? e->Data()->ToPretty() : PrettyValue::Nil()},
                                 {"StackTrace", PrettyValue::String(e->StackTrace())}}));
  }
  if (auto e = std::dynamic_pointer_cast<const CompoundError>(err)) {
    return PrettyValue::Pointer(PrettyValue::Record(
        "errors.CompoundError", {{"Current", errorRecord(e->Current())},
                                 {"Data", e->Data() != nullptr ? e->Data()->ToPretty() : PrettyValue::Nil()},
                                 {"Child", errorRecord(e->Child())}}));
  }
  if (const auto* printable = dynamic_cast<const base::Printable*>(err.get())) {
    return PrettyValue::Pointer(printable->ToPretty());
  }
  return PrettyValue::Pointer(PrettyValue::Record("errors.errorString", {{"s", PrettyValue::String(err->Message())}}));
}

// The text of an error inside an internal error while internal debug
// information is hidden: internal and compound errors at any depth show
// their texts and data, never their stack traces.
std::string hiddenText(const base::ErrorPtr& err) {
  if (err == nullptr) return base::ErrorText(err);
  if (auto e = std::dynamic_pointer_cast<const InternalError>(err)) {
    std::string text = "Internal error: " + hiddenText(e->Err());
    if (e->Data() != nullptr) text += ":\n" + sourceLike(e->Data());
    return text;
  }
  if (auto e = std::dynamic_pointer_cast<const CompoundError>(err)) {
    std::string text = "Compound error: " + hiddenText(e->Current());
    if (e->Data() != nullptr || e->Child() != nullptr) text += " with " + sourceLike(e->Data());
    if (e->Child() != nullptr) text += "\n\t" + hiddenText(e->Child());
    return text;
  }
  return base::ErrorText(err);
}

ErrorFormattingParameters parametersFromError(const language::Adapter* adapter, const base::ErrorPtr& err,
                                              bool hideInternalDebugInformation);

ErrorFormattingParameters problemParameters(const language::Adapter* adapter, const Problem& problem, bool hide) {
  if (problem.Text.empty() && problem.Err != nullptr) {
    ErrorFormattingParameters inner = parametersFromError(adapter, problem.Err, hide);
    if (inner.FilePath.empty()) inner.FilePath = problem.File;
    if (!inner.Location.has_value()) inner.Location = problem.Location;
    // A refusal stays a refusal, whatever error it wraps.
    if (inner.Severity == model::errors::ProblemSeverityUnknown ||
        problem.Severity == model::errors::ProblemSeverityUnsupported) {
      inner.Severity = problem.Severity;
    }
    return inner;
  }
  ErrorFormattingParameters p;
  p.FilePath = problem.File;
  p.Location = problem.Location;
  p.Message = adapter != nullptr ? adapter->ReadableProblemMessage(problem) : problem.Text;
  for (const auto suffix : {language::NotSupportedForTheseInputs, language::InitialValueNotModelled}) {
    if (adapter == nullptr || !p.Message.ends_with(suffix)) continue;
    const std::string name = p.Message.substr(0, p.Message.size() - suffix.size());
    p.Message = adapter->ReadableSymbolName(name) + std::string(suffix);
    break;
  }
  p.Severity = problem.Severity;
  return p;
}

ErrorFormattingParameters parametersFromError(const language::Adapter* adapter, const base::ErrorPtr& err,
                                              bool hideInternalDebugInformation) {
  ErrorFormattingParameters p;
  if (err == nullptr) return p;
  if (auto e = std::dynamic_pointer_cast<const InternalError>(err)) {
    // What the run refuses reads as a refusal, as the result counts it (by
    // the wrapped error's own text: data and stack trace have no say).
    p.Severity = hiddenText(e->Err()).find("unsupported") != std::string::npos
                     ? model::errors::ProblemSeverityUnsupported
                     : model::errors::ProblemSeverityInternal;
    if (!hideInternalDebugInformation) {
      p.Message = FormatAsGoCode(errorRecord(err));
      return p;
    }
    p.Message = tabbed(hiddenText(e->Err()));
    if (e->Data() != nullptr) p.Message += "\ndata: " + tabbed(plain(e->Data()));
    return p;
  }
  if (auto e = std::dynamic_pointer_cast<const model::AnalyzeProblem>(err)) {
    p = problemParameters(adapter, *e, hideInternalDebugInformation);
    if (e->File.empty() && e->Origin.File != nullptr && !e->Origin.File->Path.empty()) {
      p.FilePath = e->Origin.File->Path;
    }
    return p;
  }
  if (auto e = std::dynamic_pointer_cast<const Problem>(err)) {
    return problemParameters(adapter, *e, hideInternalDebugInformation);
  }
  if (auto e = std::dynamic_pointer_cast<const CompoundError>(err)) {
    if (!hideInternalDebugInformation) {
      p.Message = FormatAsGoCode(errorRecord(err));
      return p;
    }
    if (e->Current() != nullptr) p.Message += "error: " + tabbed(hiddenText(e->Current()));
    if (e->Data() != nullptr) p.Message += "\ndata: " + tabbed(plain(e->Data()));
    if (e->Child() != nullptr) p.Message += "\nchild error: " + tabbed(hiddenText(e->Child()));
    return p;
  }
  p.Message = err->Message();
  return p;
}

}  // namespace

std::string SeverityName(model::errors::ProblemSeverity severity) {
  static constexpr std::array<std::string_view, 8> names = {
      "", "internal error", "error", "critical", "warning", "notice", "info", "unsupported",
  };
  if (severity.value < 0 || severity.value >= static_cast<int64_t>(names.size())) {
    base::Raise("Unknown problem severity");
  }
  return std::string(names[static_cast<size_t>(severity.value)]);
}

ErrorFormattingParameters FormatParametersFromError(const language::Adapter* adapter, const base::ErrorPtr& err,
                                                    bool hideInternalDebugInformation) {
  ErrorFormattingParameters p = parametersFromError(adapter, err, hideInternalDebugInformation);
  // A problem's message or a plain error's text may hold the text of an
  // internal error, trace and all.
  if (hideInternalDebugInformation) p.Message = model::errors::WithoutStackTraces(p.Message);
  return p;
}

std::string Error(const language::Adapter* adapter, const base::ErrorPtr& err, bool hideInternalDebugInformation) {
  ErrorFormattingParameters p = FormatParametersFromError(adapter, err, hideInternalDebugInformation);
  std::string text;
  if (!p.FilePath.empty()) {
    text += p.FilePath;
    if (p.Location.has_value()) text += base::Format(":%d:%d", p.Location->Line, p.Location->Column);
    text += ": ";
  }
  if (p.Severity != model::errors::ProblemSeverityUnknown) text += SeverityName(p.Severity) + ": ";
  text += trimSpace(p.Message);
  return tabbed(text);
}

std::string FormatAsGoCode(const base::PrettyValue& value) {
  std::string text = base::PrettyFormat(value);
  replaceAll(text, "\\n", "\n");
  replaceAll(text, "\\t", "\t");
  for (size_t length = 0; length != text.size();) {
    length = text.size();
    replaceAll(text, "\n    ", "\n\t");
    replaceAll(text, "\t    ", "\t\t");
  }
  return text;
}

}  // namespace quillmark::cmd::quillmark_local::format
