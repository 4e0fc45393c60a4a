// Reading a solver's answer, shared by every solver of a chain.
#include "solver/solver.h"

#include <re2/re2.h>

#include "base/format.h"
#include "log/log.h"
#include "model/errors/errors.h"

namespace quillmark::solver {

namespace {

// Turns the raw text a solver returns into a verdict, values and mappings, and packs the result of
// a run as error data. SolveSMTLibv2AndParseResult sends the query through the virtual
// SolveSMTLibv2Until, whose default drops the deadline, and then sorts the outcome: a failed
// query, an answer that opens with an error line, or text for the parser. The hiding flag in log
// decides what solver text may enter the errors.
class ExecutionData final : public base::Printable {
 public:
  ExecutionData(std::string out, std::string err, int exitStatus)
      : out_(std::move(out)), err_(std::move(err)), exitStatus_(exitStatus) {}
  [[nodiscard]] base::PrettyValue ToPretty() const override {
    using base::PrettyValue;
    return PrettyValue::Pointer(PrettyValue::Record(
        "executil.ExecutionResult", {{"StdOut", PrettyValue::String(out_, "[]byte")},
                                     {"StdErr", PrettyValue::String(err_, "[]byte")},
                                     {"ExitStatus", PrettyValue::Int(exitStatus_)},
                                     {"ResourceUsage", PrettyValue::Nil()}}));
  }

 private:
  std::string out_;
  std::string err_;
  int exitStatus_;
};

}  // namespace

base::DataPtr ExecutionResultData(std::string out, std::string err, int exitStatus) {
  // Only out is blanked; err and the exit status enter the data whether or not hiding is on.
  if (log::HideSensitiveInformation.load()) out.clear();
  return std::make_shared<ExecutionData>(std::move(out), std::move(err), exitStatus);
}

SolveResult Solver::SolveSMTLibv2Until(std::string_view formula, const QueryDeadline& /*until*/) {
  return SolveSMTLibv2(formula);
}

ParsedSolveResult Solver::SolveSMTLibv2AndParseResult(std::string_view formula, const QueryDeadline& until) {
  static const RE2 reModelIsNotAvailable(R"(^\(error "line \d+ column \d+: model is not available"\)\r?\n)");
  static const RE2 reError(R"(^\(error )");

  SolveResult solved = SolveSMTLibv2Until(formula, until);
  ParsedSolveResult result;
  // A query that fails (a time-out above all) took its time too.
  result.usage = solved.usage;
  // Returns before parsing, because a failed query has no output to read; satisfiable then keeps
  // its default of false.
  if (solved.err) {
    result.err = solved.err;
    return result;
  }

  re2::StringPiece remaining(solved.output);
  // Moves remaining past the line only if it matches; solved.output is untouched, so the parser
  // below still sees that line.
  RE2::Consume(&remaining, reModelIsNotAvailable);
  // The answer's text stays out of errors (and so out of the log) while
  // sensitive information is hidden.
  const bool hide = log::HideSensitiveInformation.load();
  // Without multi-line mode ^ matches only at the start of the text: "unsat" followed by an error
  // line goes on to the parser, while an answer that opens with the error line stops here.
  if (RE2::PartialMatch(remaining, reError)) {
    std::string text = hide ? "found errors in the solver's answer"
                            : base::Format("found errors: %s", std::string_view(remaining.data(), remaining.size()));
    result.err = model::errors::NewInternalError(base::NewError(text), ExecutionResultData(solved.output, std::string(), 0));
    return result;
  }

  parser::ParsedOutput parsed = parser::ParseSMTLibv2Output(solved.output);
  result.satisfiable = parsed.satisfiable;
  result.values = std::move(parsed.values);
  result.mappings = std::move(parsed.mappings);
  result.err = parsed.err;
  // A reader time-out is exempt because the next block wraps parsed.err itself; other read errors
  // give way to a fixed text.
  if (hide && parsed.err && !model::errors::ContainsError(parsed.err, parser::ErrTimeout)) {
    result.err = model::errors::NewInternalError(base::NewError("cannot read the solver's answer"));
  }
  if (parsed.err && model::errors::ContainsError(parsed.err, parser::ErrTimeout)) {
    base::DataPtr data = log::HideSensitiveInformation.load() ? nullptr : base::MakeData(std::string(formula));
    result.err = model::errors::NewCompoundError(ErrTimeout, data, parsed.err);
  }
  return result;
}

}  // namespace quillmark::solver
