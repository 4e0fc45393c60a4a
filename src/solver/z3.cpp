// The Z3 process layer: locating the solver, the kept solver processes, the
// one-shot fallback and the failure classes of a run.
#include "solver/z3.h"

#include <re2/re2.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "base/format.h"
#include "executil/executil.h"
#include "executil/process.h"
#include "log/log.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::solver {

using base::ErrorPtr;

namespace {

// Idle kept processes per solver program beyond this are ended.
constexpr size_t kIdleProcessLimit = 16;

// What follows "(reset)" so that the next query finds the state of a fresh
// process: "(reset)" keeps options, and the one option a query may set is
// put back to the solver's default.
constexpr std::string_view kRestoreFreshState = "(set-option :produce-models true)\n";

std::string_view trimSpace(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The error lines that may be shown while sensitive information is hidden:
// every line without "line:", each ending in "\r\n"; collection stops at a
// line longer than 64 KiB.
std::string filteredErrorLines(std::string_view stderrText) {
  std::string out;
  std::string_view rest = trimSpace(stderrText);
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    if (line.size() > 64 * 1024) break;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find("line:") == std::string_view::npos) {
      out += line;
      out += "\r\n";
    }
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return out;
}

// In a kept process the solver numbers lines from the start of its whole
// input; error messages are renumbered as a fresh process would number them.
std::string renumberErrorLines(std::string text, uint64_t offset) {
  if (offset == 0) return text;
  constexpr std::string_view prefix = "(error \"line ";
  size_t pos = 0;
  while ((pos = text.find(prefix, pos)) != std::string::npos) {
    size_t digits = pos + prefix.size(), end = digits;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end > digits && end - digits < 19) {
      uint64_t line = std::stoull(text.substr(digits, end - digits));
      if (line > offset) {
        std::string renumbered = std::to_string(line - offset);
        text.replace(digits, end - digits, renumbered);
        end = digits + renumbered.size();
      }
    }
    pos = end;
  }
  return text;
}

// The lexical pieces of a query, as the solver's reader splits them.
enum class Token { Open, Close, Atom, String, QuotedSymbol };
struct Lexeme {
  Token token;
  std::string_view text;  // atoms and quoted symbols (without bars)
};

// Splits formula into lexemes; false when a string or quoted symbol is left
// open or a quoted symbol holds a backslash.
bool lex(std::string_view formula, std::vector<Lexeme>& lexemes) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  for (size_t i = 0; i < formula.size();) {
    char c = formula[i];
    if (isSpace(c)) {
      ++i;
    } else if (c == ';') {
      size_t nl = formula.find('\n', i);
      i = nl == std::string_view::npos ? formula.size() : nl + 1;
    } else if (c == '(' || c == ')') {
      lexemes.push_back({c == '(' ? Token::Open : Token::Close, {}});
      ++i;
    } else if (c == '"') {
      // Only a doubled quote stands for a quote; a backslash is an ordinary character.
      for (++i;; ++i) {
        if (i >= formula.size()) return false;
        if (formula[i] != '"') continue;
        if (i + 1 < formula.size() && formula[i + 1] == '"') {
          ++i;
          continue;
        }
        break;
      }
      ++i;
      lexemes.push_back({Token::String, {}});
    } else if (c == '|') {
      size_t close = formula.find('|', i + 1);
      if (close == std::string_view::npos) return false;
      std::string_view symbol = formula.substr(i + 1, close - i - 1);
      if (symbol.find('\\') != std::string_view::npos) return false;
      lexemes.push_back({Token::QuotedSymbol, symbol});
      i = close + 1;
    } else {
      size_t start = i;
      while (i < formula.size() && !isSpace(formula[i]) && formula[i] != '(' && formula[i] != ')' &&
             formula[i] != '"' && formula[i] != '|' && formula[i] != ';') {
        ++i;
      }
      lexemes.push_back({Token::Atom, formula.substr(start, i - start)});
    }
  }
  return true;
}

executil::Deadline queryDeadline(uint64_t timeoutInSeconds) {
  auto now = std::chrono::steady_clock::now();
  if (timeoutInSeconds == 0) return executil::DeadlineAfter(now, executil::DefaultExecTimeout);
  constexpr uint64_t kMaximumSeconds = static_cast<uint64_t>(std::numeric_limits<int64_t>::max() / 1000000000);
  if (timeoutInSeconds > kMaximumSeconds) return std::nullopt;
  return executil::DeadlineAfter(now, std::chrono::seconds(static_cast<int64_t>(timeoutInSeconds)));
}


}  // namespace

base::Result<std::unique_ptr<executil::Process>> StartZ3Process(const Z3Program& program,
                                                               uint64_t hardTimeoutSeconds) {
  executil::ProcessOptions options;
  options.argv.push_back(program.path);
  options.argv.insert(options.argv.end(), program.arguments.begin(), program.arguments.end());
  if (hardTimeoutSeconds != 0) options.argv.push_back("-T:" + std::to_string(hardTimeoutSeconds));
  options.env = executil::ChildEnvironment({});
  options.stdin_mode = executil::Stream::Pipe;
  options.stdout_mode = executil::Stream::Pipe;
  options.stderr_mode = executil::Stream::Pipe;
  return executil::Process::Start(std::move(options));
}

bool CanRunInKeptProcess(std::string_view formula) {
  std::vector<Lexeme> lexemes;
  if (!lex(formula, lexemes)) return false;
  int64_t depth = 0;
  for (const Lexeme& lexeme : lexemes) {
    if (lexeme.token == Token::Open) ++depth;
    if (lexeme.token == Token::Close && --depth < 0) return false;
  }
  if (depth != 0) return false;
  auto is = [&](size_t at, Token token, std::string_view text = {}) {
    return at < lexemes.size() && lexemes[at].token == token && lexemes[at].text == text;
  };
  for (size_t i = 0; i < lexemes.size(); ++i) {
    const Lexeme& lexeme = lexemes[i];
    bool named = lexeme.token == Token::Atom || lexeme.token == Token::QuotedSymbol;
    if (named && lexeme.text == "set-option" &&
        !(i > 0 && is(i - 1, Token::Open) && is(i + 1, Token::Atom, ":produce-models") &&
          (is(i + 2, Token::Atom, "true") || is(i + 2, Token::Atom, "false")) && is(i + 3, Token::Close))) {
      return false;
    }
    // A kept process's statistics count everything it has done since it started.
    if (lexeme.token == Token::Atom && lexeme.text == ":all-statistics") return false;
  }
  return true;
}

namespace detail {

// One kept solver process and the count of lines it has read.
struct KeptProcess {
  std::unique_ptr<executil::Process> process;
  uint64_t linesSent = 0;
  uint64_t queries = 0;
  std::string tag;  // random, so that no query can print the end marker
};

// The idle kept processes of one solver program, shared by every Z3 of that
// program; each running query owns one process.
class ProcessPool {
 public:
  explicit ProcessPool(Z3Program program) : program_(std::move(program)) {}

  // An idle process, or a new one (started says which).
  base::Result<std::unique_ptr<KeptProcess>> Take(bool& started) {
    started = false;
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        auto kept = std::move(idle_.back());
        idle_.pop_back();
        return kept;
      }
    }
    auto process = StartZ3Process(program_);
    if (!process.ok()) return process.err;
    started = true;
    auto kept = std::make_unique<KeptProcess>();
    kept->process = std::move(process.value);
    std::random_device random;
    kept->tag = "@@quillmark-end-" + std::to_string(random()) + std::to_string(random());
    return kept;
  }

  void Give(std::unique_ptr<KeptProcess> kept) {
    std::lock_guard lock(mutex_);
    if (idle_.size() < kIdleProcessLimit) idle_.push_back(std::move(kept));
  }

  const Z3Program& program() const { return program_; }

 private:
  Z3Program program_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<KeptProcess>> idle_;
};

}  // namespace detail

namespace {

std::shared_ptr<detail::ProcessPool> poolFor(const Z3Program& program) {
  static std::mutex mutex;
  static auto* pools = new std::map<std::string, std::shared_ptr<detail::ProcessPool>>();
  std::string key = program.path;
  for (const auto& argument : program.arguments) key += '\0' + argument;
  std::lock_guard lock(mutex);
  auto& pool = (*pools)[key];
  if (!pool) pool = std::make_shared<detail::ProcessPool>(program);
  return pool;
}

}  // namespace

// ---- locating the solver ----

std::vector<std::string> Z3Arguments(std::string_view version) {
  int major = 0, minor = 0;
  RE2::PartialMatch(std::string(version), R"(^(\d+)\.(\d+))", &major, &minor);
  bool old = major < 4 || (major == 4 && minor <= 8);
  // The soft goals are solved by weighted search rather than by the default
  // core-guided engine: with soft goals and minimised lengths together the
  // default ran past 20 s on queries it answers in under a second alone, and
  // weighted search reaches the same optimum there in under one.
  return {"-smt2",
          "-in",
          old ? "unicode=false" : "encoding=ascii",
          "smt.relevancy=2",
          "sat.acce=true",
          "smt.arith.solver=6",
          "opt.maxsat_engine=wmax"};
}

base::Result<Z3Program> LocateZ3() {
  // Never destroyed: the detached warm-up thread reads it and may outlive
  // main (a short run ends before the solver has answered its first query).
  static const auto* located = new base::Result<Z3Program>([]() -> base::Result<Z3Program> {
    auto path = executil::LookPath("z3");
    if (!path.ok()) return path.err;
    executil::Command command;
    command.Cmd = {path.value, "-smt2", "-in"};
    command.Input = "(get-info :version)\n";
    command.Capture = true;
    command.IgnoreExitError = true;
    auto run = executil::Run(command);
    if (!run.ok() && model::errors::ContainsError(run.err, executil::ErrExecTimeout)) {
      // A solver that hangs is named with the time it was given.
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(executil::DefaultExecTimeout).count();
      return base::WrapError(base::Format("the solver %s did not answer within %d seconds", path.value, seconds),
                             ErrTimeout);
    }
    if (!run.ok()) return run.err;
    std::string version;
    if (!run.value || !RE2::PartialMatch(run.value->StdOut, R"(\(:version "(\d+\.\d+\.\d+))", &version)) {
      return base::NewError(base::Format("cannot read the version of %s: %q", path.value,
                                         run.value ? run.value->StdOut : std::string()));
    }
    return Z3Program{path.value, Z3Arguments(version)};
  }());
  return *located;
}

// ---- Z3 ----

namespace {

// The counters of every Z3 of this process together.
struct ProcessTotals {
  std::atomic<uint64_t> Queries{0};
  std::atomic<uint64_t> OneShotQueries{0};
  std::atomic<uint64_t> ProcessesStarted{0};
  std::atomic<uint64_t> Restarts{0};
  std::atomic<uint64_t> Timeouts{0};
};

// Never destroyed: the warm-up thread may still count while the process exits.
ProcessTotals& processTotals() {
  static auto* totals = new ProcessTotals();
  return *totals;
}

}  // namespace

struct Z3::Run {
  std::string out;
  std::string err;
  int exitStatus = 0;
  bool failedExit = false;  // a status above 1, or ended by a signal
  bool timedOut = false;
  ErrorPtr startError;
};

namespace {

// Reaps a process whose streams have ended and records how it ended.
base::ErrorPtr overflowError() {
  return base::NewError(base::Format("the solver's answer is longer than %d bytes", MaxAnswerBytes));
}

template <typename RunT>
void finish(executil::Process& process, RunT& run) {
  auto status = process.Wait();
  if (status.ok() && status.value.exited) {
    run.exitStatus = status.value.exit_code;
    run.failedExit = status.value.exit_code > 1;
  } else {
    run.exitStatus = -1;
    run.failedExit = true;
  }
}

}  // namespace

std::shared_future<void> WarmUpZ3() {
  static std::once_flag once;
  static std::shared_future<void> finished;
  std::call_once(once, [] {
    auto promise = std::make_shared<std::promise<void>>();
    finished = promise->get_future().share();
    std::thread([promise] {
      struct Done {
        std::promise<void>& promise;
        ~Done() { promise.set_value(); }
      } done{*promise};
      auto program = LocateZ3();
      if (!program.ok()) return;
      auto pool = poolFor(program.value);
      bool started = false;
      auto taken = pool->Take(started);
      if (!taken.ok()) return;
      if (started) ++processTotals().ProcessesStarted;
      auto kept = std::move(taken.value);
      // A first check-sat makes the process load what every later query
      // needs; a process that does not answer in time is dropped.
      const std::string markerLine = kept->tag + "-" + std::to_string(++kept->queries) + "\n";
      std::string input = "(declare-const x Int)\n(assert (> x 0))\n(check-sat)\n(reset)\n";
      input.append(kRestoreFreshState).append("(echo \"").append(markerLine, 0, markerLine.size() - 1).append("\")\n");
      kept->linesSent += static_cast<uint64_t>(std::count(input.begin(), input.end(), '\n'));
      executil::ExchangeOptions options;
      options.input = input;
      options.deadline = executil::DeadlineAfter(std::chrono::steady_clock::now(), std::chrono::seconds(30));
      options.max_output = MaxAnswerBytes;
      options.done = [&markerLine](std::string_view out) {
        return out.size() >= markerLine.size() && out.substr(out.size() - markerLine.size()) == markerLine;
      };
      executil::ExchangeResult ex = kept->process->Exchange(options);
      if (ex.done && ex.err.empty()) {
        pool->Give(std::move(kept));
        return;
      }
      (void)kept->process->KillGroup();
    }).detach();
  });
  return finished;
}

Z3::Z3(uint64_t timeoutInSeconds) : TimeoutInSeconds(timeoutInSeconds), program_(LocateZ3()) {
  if (program_.ok()) pool_ = poolFor(program_.value);
}

Z3::Z3(Z3Program program, uint64_t timeoutInSeconds)
    : TimeoutInSeconds(timeoutInSeconds), program_(std::move(program)) {
  pool_ = poolFor(program_.value);
}

Z3::~Z3() = default;

Z3Counters Z3ProcessCounters() {
  const auto& t = processTotals();
  return {t.Queries.load(), t.OneShotQueries.load(), t.ProcessesStarted.load(), t.Restarts.load(), t.Timeouts.load()};
}

Z3Counters Z3::Counters() const {
  return {queries_.load(), oneShotQueries_.load(), processesStarted_.load(), restarts_.load(), timeouts_.load()};
}

Z3::Run Z3::solveOneShot(std::string_view formula, const executil::Deadline& deadline) {
  Run run;
  ++oneShotQueries_;
  ++processTotals().OneShotQueries;
  // z3's own limit lies a little behind ours, which normally ends the query.
  const uint64_t seconds = TimeoutInSeconds.load();
  const uint64_t hardLimit =
      seconds == 0 ? static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(executil::DefaultExecTimeout).count()) + 5
      : seconds < (uint64_t{1} << 31) ? seconds + 5
                                      : 0;
  auto started = StartZ3Process(pool_->program(), hardLimit);
  if (!started.ok()) {
    run.startError = started.err;
    return run;
  }
  ++processesStarted_;
  ++processTotals().ProcessesStarted;
  executil::Process& process = *started.value;
  executil::ExchangeOptions options;
  options.input = formula;
  options.close_stdin = true;
  options.deadline = deadline;
  options.max_output = MaxAnswerBytes;
  executil::ExchangeResult ex = process.Exchange(options);
  if (ex.error || ex.overflowed) {
    (void)process.KillGroup();
    (void)process.Wait();
    return Run{.startError = ex.error != nullptr ? ex.error : overflowError()};
  }
  run.out = std::move(ex.out);
  run.err = std::move(ex.err);
  if (ex.timed_out) {
    run.timedOut = true;
    ++timeouts_;
    ++processTotals().Timeouts;
    (void)process.KillGroup();
  }
  finish(process, run);
  if (run.timedOut) run.failedExit = false;
  return run;
}

Z3::Run Z3::solve(std::string_view formula, const QueryDeadline& until) {
  if (!program_.ok()) return Run{.startError = program_.err};
  ++queries_;
  ++processTotals().Queries;
  executil::Deadline deadline = queryDeadline(TimeoutInSeconds.load());
  if (until.has_value() && (!deadline.has_value() || *until < *deadline)) deadline = until;
  if (!CanRunInKeptProcess(formula)) return solveOneShot(formula, deadline);

  // A process that dies before it answers is replaced once.
  for (int attempt = 0;; ++attempt) {
    bool started = false;
    auto taken = pool_->Take(started);
    if (!taken.ok()) return Run{.startError = taken.err};
    if (started) {
      ++processesStarted_;
      ++processTotals().ProcessesStarted;
    }
    auto kept = std::move(taken.value);
    const std::string markerLine = kept->tag + "-" + std::to_string(++kept->queries) + "\n";
    std::string input;
    input.reserve(formula.size() + markerLine.size() + kRestoreFreshState.size() + 32);
    input.append(formula).append("\n(reset)\n").append(kRestoreFreshState).append("(echo \"");
    input.append(markerLine, 0, markerLine.size() - 1).append("\")\n");
    uint64_t offset = kept->linesSent;
    kept->linesSent += static_cast<uint64_t>(std::count(input.begin(), input.end(), '\n'));

    executil::ExchangeOptions options;
    options.input = input;
    options.deadline = deadline;
    options.max_output = MaxAnswerBytes;
    // The marker must be a whole line of its own at the very end.
    options.done = [&markerLine](std::string_view out) {
      if (out.size() < markerLine.size() || out.substr(out.size() - markerLine.size()) != markerLine) return false;
      return out.size() == markerLine.size() || out[out.size() - markerLine.size() - 1] == '\n';
    };
    executil::ExchangeResult ex = kept->process->Exchange(options);
    if (ex.done) ex.out.resize(ex.out.size() - markerLine.size());

    Run run;
    run.out = renumberErrorLines(std::move(ex.out), offset);
    run.err = renumberErrorLines(std::move(ex.err), offset);
    if (ex.done) {
      pool_->Give(std::move(kept));
      return run;
    }
    if (ex.error || ex.overflowed) {
      (void)kept->process->KillGroup();
      return Run{.startError = ex.error != nullptr ? ex.error : overflowError()};
    }
    if (ex.timed_out) {
      run.timedOut = true;
      ++timeouts_;
      ++processTotals().Timeouts;
      (void)kept->process->KillGroup();
      return run;  // the process is dropped; the next query starts a new one
    }
    finish(*kept->process, run);
    if (!run.failedExit || attempt > 0) return run;
    ++restarts_;
    ++processTotals().Restarts;
  }
}

SolveResult Z3::SolveSMTLibv2(std::string_view formula) { return SolveSMTLibv2Until(formula, std::nullopt); }

SolveResult Z3::SolveSMTLibv2Until(std::string_view formula, const QueryDeadline& until) {
  const bool hide = log::HideSensitiveInformation.load();
  if (!hide) log::Debugf("Solve SMTLibv2 formula:\n%s", formula);

  Run run = solve(formula, until);
  if (run.startError) return {std::string(), nullptr, run.startError};
  if (!trimSpace(run.err).empty()) {
    base::DataPtr data =
        hide ? base::MakeData(filteredErrorLines(run.err)) : ExecutionResultData(run.out, run.err, run.exitStatus);
    return {std::string(), nullptr, model::errors::NewInternalError(ErrFailure, data)};
  }
  if (run.timedOut) {
    return {std::string(), nullptr,
            model::errors::NewInternalError(ErrTimeout, ExecutionResultData(run.out, run.err, run.exitStatus))};
  }
  if (run.failedExit) {
    return {std::string(), nullptr,
            model::errors::NewInternalError(model::errors::ErrExitStatusIsNotZero,
                                            ExecutionResultData(run.out, run.err, run.exitStatus))};
  }
  if (!hide) log::Debugf("Result:\n%s", run.out);
  return {std::move(run.out), nullptr, nullptr};
}

std::shared_ptr<Z3> NewZ3() { return std::make_shared<Z3>(Z3DefaultTimeoutInSeconds.load()); }

}  // namespace quillmark::solver
