// The Z3 driver: locating the solver, the kept solver processes, the failure
// classes of a run and the reading of its answer.
#include "solver/z3.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <re2/re2.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

#include "base/format.h"
#include "executil/process.h"
#include "log/log.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::solver {

using base::ErrorPtr;
using base::PrettyValue;
using Clock = std::chrono::steady_clock;

namespace {

// Cache budget of one solver, in bytes of query and answer texts.
constexpr size_t kCacheByteLimit = 64u << 20;
// Idle kept processes per solver program beyond this are ended.
constexpr size_t kIdleProcessLimit = 16;

// ---- data attached to errors ----

class ExecutionData final : public base::Printable {
 public:
  ExecutionData(std::string out, std::string err, int exitStatus)
      : out_(std::move(out)), err_(std::move(err)), exitStatus_(exitStatus) {}
  [[nodiscard]] PrettyValue ToPretty() const override {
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

// The execution result as error data; the answer is left out while sensitive
// information is hidden.
base::DataPtr executionData(const std::string& out, const std::string& err, int exitStatus) {
  bool hide = log::HideSensitiveInformation.load();
  return std::make_shared<ExecutionData>(hide ? std::string() : out, err, exitStatus);
}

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

// ---- kept processes ----

void setNonBlocking(int fd) {
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// What one exchange with a solver process gave.
struct Exchange {
  std::string out;
  std::string err;
  bool markerSeen = false;
  bool timedOut = false;
  ErrorPtr ioError;  // waiting on the pipes failed; the process is in an unknown state
};

bool endsWithMarkerLine(const std::string& out, const std::string& markerLine) {
  if (out.size() < markerLine.size()) return false;
  size_t at = out.size() - markerLine.size();
  return out.compare(at, markerLine.size(), markerLine) == 0 && (at == 0 || out[at - 1] == '\n');
}

// Reads what fd holds now; false at end of file.
bool readAvailable(int fd, std::string& into) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
    return false;
  }
}

// Writes input to the process and reads its streams until the line `marker`
// appears on standard output (kept mode; empty marker: until both streams
// end), the process ends, or the deadline passes. Writing and reading are
// interleaved, so a solver that answers while it still reads never blocks us.
Exchange exchange(executil::Process& process, std::string_view input, const std::string& marker, bool closeStdin,
                  Clock::time_point deadline) {
  Exchange ex;
  executil::SigpipeGuard guard;
  setNonBlocking(process.stdin_fd());
  setNonBlocking(process.stdout_fd());
  setNonBlocking(process.stderr_fd());
  const std::string markerLine = marker + "\n";
  bool inOpen = process.stdin_fd() >= 0, outOpen = process.stdout_fd() >= 0, errOpen = process.stderr_fd() >= 0;
  size_t written = 0;
  if (closeStdin && input.empty()) {
    process.CloseStdin();
    inOpen = false;
  }

  while (outOpen || errOpen) {
    auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (remaining <= 0) {
      ex.timedOut = true;
      return ex;
    }
    pollfd fds[3];
    int n = 0, inAt = -1, outAt = -1, errAt = -1;
    if (inOpen && written < input.size()) fds[inAt = n++] = {process.stdin_fd(), POLLOUT, 0};
    if (outOpen) fds[outAt = n++] = {process.stdout_fd(), POLLIN, 0};
    if (errOpen) fds[errAt = n++] = {process.stderr_fd(), POLLIN, 0};
    int ready = ::poll(fds, static_cast<nfds_t>(n), static_cast<int>(std::min<long long>(remaining, 1000)));
    if (ready < 0 && errno != EINTR) {
      ex.ioError = base::NewError(base::Format("poll: %s", std::strerror(errno)));
      return ex;
    }
    if (ready <= 0) continue;

    if (inAt >= 0 && fds[inAt].revents != 0) {
      ssize_t w = ::write(process.stdin_fd(), input.data() + written, input.size() - written);
      if (w > 0) {
        written += static_cast<size_t>(w);
      } else if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        inOpen = false;  // the solver stopped reading; what it wrote tells the rest
      }
      if (inOpen && written == input.size() && closeStdin) {
        process.CloseStdin();
        inOpen = false;
      }
    }
    if (errAt >= 0 && fds[errAt].revents != 0) errOpen = readAvailable(process.stderr_fd(), ex.err);
    if (outAt >= 0 && fds[outAt].revents != 0) {
      outOpen = readAvailable(process.stdout_fd(), ex.out);
      if (!marker.empty() && endsWithMarkerLine(ex.out, markerLine)) {
        ex.out.resize(ex.out.size() - markerLine.size());
        ex.markerSeen = true;
        // The solver writes its error stream before it goes on to the next
        // command, so what belongs to this query is already in the pipe.
        if (errOpen) readAvailable(process.stderr_fd(), ex.err);
        return ex;
      }
    }
  }
  return ex;
}

// In a kept process the solver numbers lines from the start of its whole
// input; error messages are renumbered as a fresh process would number them.
std::string renumberErrorLines(std::string text, uint64_t offset) {
  if (offset == 0) return text;
  static const std::string prefix = "(error \"line ";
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

// Whether formula is a complete sequence of commands after which "(reset)"
// gives the state of a fresh process: parentheses balanced, no string or
// quoted symbol left open, and no option set but :produce-models (other
// options may outlive a reset).
bool canRunInKeptProcess(std::string_view formula) {
  int64_t depth = 0;
  for (size_t i = 0; i < formula.size(); ++i) {
    char c = formula[i];
    if (c == ';') {
      size_t nl = formula.find('\n', i);
      if (nl == std::string_view::npos) break;
      i = nl;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i >= formula.size()) return false;
        if (formula[i] == '"') {
          if (i + 1 < formula.size() && formula[i + 1] == '"') {
            ++i;
            continue;
          }
          break;
        }
      }
    } else if (c == '|') {
      size_t close = formula.find('|', i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) return false;
    }
  }
  if (depth != 0) return false;
  static const std::string_view setOption = "set-option";
  static const std::string_view produceModels = ":produce-models";
  for (size_t pos = formula.find(setOption); pos != std::string_view::npos;
       pos = formula.find(setOption, pos + setOption.size())) {
    size_t k = pos + setOption.size();
    while (k < formula.size() && (formula[k] == ' ' || formula[k] == '\t' || formula[k] == '\n' || formula[k] == '\r')) ++k;
    if (formula.compare(k, produceModels.size(), produceModels) != 0) return false;
    size_t after = k + produceModels.size();
    if (after < formula.size() && formula[after] != ' ' && formula[after] != '\t' && formula[after] != '\n' &&
        formula[after] != '\r' && formula[after] != ')') {
      return false;
    }
  }
  return true;
}

std::vector<std::string> childEnvironment() {
  std::vector<std::string> env;
  for (const char* name : {"HOME", "PATH"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  env.emplace_back("LIBC_FATAL_STDERR_=1");
  return env;
}

base::Result<std::unique_ptr<executil::Process>> startSolver(const Z3Program& program) {
  executil::ProcessOptions options;
  options.argv.push_back(program.path);
  options.argv.insert(options.argv.end(), program.arguments.begin(), program.arguments.end());
  options.env = childEnvironment();
  options.stdin_mode = executil::Stream::Pipe;
  options.stdout_mode = executil::Stream::Pipe;
  options.stderr_mode = executil::Stream::Pipe;
  return executil::Process::Start(std::move(options));
}

}  // namespace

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

  base::Result<std::unique_ptr<KeptProcess>> Take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        auto kept = std::move(idle_.back());
        idle_.pop_back();
        return kept;
      }
    }
    auto started = startSolver(program_);
    if (!started.ok()) return started.err;
    auto kept = std::make_unique<KeptProcess>();
    kept->process = std::move(started.value);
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
  return {"-smt2", "-in", old ? "unicode=false" : "encoding=ascii", "smt.relevancy=2", "sat.acce=true",
          "smt.arith.solver=6"};
}

base::Result<Z3Program> LocateZ3() {
  static const base::Result<Z3Program> located = []() -> base::Result<Z3Program> {
    auto path = executil::LookPath("z3");
    if (!path.ok()) return path.err;
    executil::Command command;
    command.Cmd = {path.value, "-smt2", "-in"};
    command.Input = "(get-info :version)\n";
    command.Capture = true;
    command.IgnoreExitError = true;
    auto run = executil::Run(command);
    if (!run.ok()) return run.err;
    std::string version;
    if (!run.value || !RE2::PartialMatch(run.value->StdOut, R"(\(:version "(\d+\.\d+\.\d+))", &version)) {
      return base::NewError(base::Format("cannot read the version of %s: %q", path.value,
                                         run.value ? run.value->StdOut : std::string()));
    }
    return Z3Program{path.value, Z3Arguments(version)};
  }();
  return located;
}

// ---- Z3 ----

struct Z3::Run {
  std::string out;
  std::string err;
  int exitStatus = 0;
  bool failedExit = false;  // a status above 1, or ended by a signal
  bool timedOut = false;
  ErrorPtr startError;
};

Z3::Z3(uint64_t timeoutInSeconds) : TimeoutInSeconds(timeoutInSeconds), program_(LocateZ3()) {
  if (program_.ok()) pool_ = poolFor(program_.value);
}

Z3::Z3(Z3Program program, uint64_t timeoutInSeconds)
    : TimeoutInSeconds(timeoutInSeconds), program_(std::move(program)) {
  pool_ = poolFor(program_.value);
}

Z3::~Z3() = default;

Z3::Run Z3::solve(std::string_view formula) {
  Run run;
  if (!program_.ok()) {
    run.startError = program_.err;
    return run;
  }
  // A limit of zero means the child-process runner's default of 60 seconds;
  // limits beyond a century are a century (the clock cannot hold more).
  uint64_t seconds = TimeoutInSeconds == 0 ? 60 : std::min<uint64_t>(TimeoutInSeconds, 100ull * 365 * 24 * 3600);
  auto deadline = Clock::now() + std::chrono::seconds(static_cast<int64_t>(seconds));
  auto finish = [&run](executil::Process& process) {
    auto status = process.Wait();
    if (status.value.exited) {
      run.exitStatus = status.value.exit_code;
      run.failedExit = status.value.exit_code > 1;
    } else {
      run.exitStatus = -1;
      run.failedExit = true;
    }
  };

  if (!canRunInKeptProcess(formula)) {
    auto started = startSolver(pool_->program());
    if (!started.ok()) {
      run.startError = started.err;
      return run;
    }
    Exchange ex = exchange(*started.value, formula, std::string(), true, deadline);
    run.out = std::move(ex.out);
    run.err = std::move(ex.err);
    if (ex.ioError) {
      (void)started.value->KillGroup();
      return Run{.startError = ex.ioError};
    }
    if (ex.timedOut) {
      run.timedOut = true;
      (void)started.value->KillGroup();
    }
    finish(*started.value);
    if (run.timedOut) run.failedExit = false;
    return run;
  }

  // A process that dies before it answers is replaced once.
  for (int attempt = 0;; ++attempt) {
    auto taken = pool_->Take();
    if (!taken.ok()) {
      run.startError = taken.err;
      return run;
    }
    auto kept = std::move(taken.value);
    std::string marker = kept->tag + "-" + std::to_string(++kept->queries);
    std::string input;
    input.reserve(formula.size() + marker.size() + 32);
    input.append(formula).append("\n(reset)\n(echo \"").append(marker).append("\")\n");
    uint64_t offset = kept->linesSent;
    kept->linesSent += static_cast<uint64_t>(std::count(input.begin(), input.end(), '\n'));

    Exchange ex = exchange(*kept->process, input, marker, false, deadline);
    run.out = renumberErrorLines(std::move(ex.out), offset);
    run.err = renumberErrorLines(std::move(ex.err), offset);
    if (ex.markerSeen) {
      pool_->Give(std::move(kept));
      return run;
    }
    if (ex.ioError) {
      (void)kept->process->KillGroup();
      return Run{.startError = ex.ioError};
    }
    if (ex.timedOut) {
      run.timedOut = true;
      (void)kept->process->KillGroup();
      return run;  // the process is dropped; the next query starts a new one
    }
    finish(*kept->process);
    if (!run.failedExit || attempt > 0) return run;
    run = Run();
  }
}

SolveResult Z3::SolveSMTLibv2(std::string_view formula) {
  const bool hide = log::HideSensitiveInformation.load();
  if (!hide) log::Debugf("Solve SMTLibv2 formula:\n%s", formula);

  std::string key(formula);
  {
    std::lock_guard lock(cache_mutex_);
    auto it = cache_.find(key);
    if (it != cache_.end()) {
      if (!hide) log::Debugf("Result:\n%s", it->second);
      return {it->second, nullptr, nullptr};
    }
  }

  Run run = solve(formula);
  if (run.startError) return {std::string(), nullptr, run.startError};
  if (!trimSpace(run.err).empty()) {
    base::DataPtr data = hide ? base::MakeData(filteredErrorLines(run.err))
                              : base::DataPtr(std::make_shared<ExecutionData>(run.out, run.err, run.exitStatus));
    return {std::string(), nullptr, model::errors::NewInternalError(ErrFailure, data)};
  }
  if (run.timedOut) {
    return {std::string(), nullptr,
            model::errors::NewInternalError(ErrTimeout, executionData(run.out, run.err, run.exitStatus))};
  }
  if (run.failedExit) {
    return {std::string(), nullptr,
            model::errors::NewInternalError(model::errors::ErrExitStatusIsNotZero,
                                            executionData(run.out, run.err, run.exitStatus))};
  }
  if (!hide) log::Debugf("Result:\n%s", run.out);

  std::lock_guard lock(cache_mutex_);
  size_t bytes = key.size() + run.out.size();
  if (bytes <= kCacheByteLimit && cache_.find(key) == cache_.end()) {
    while (cache_bytes_ + bytes > kCacheByteLimit && !cache_order_.empty()) {
      auto oldest = cache_.find(cache_order_.front());
      cache_bytes_ -= oldest->first.size() + oldest->second.size();
      cache_.erase(oldest);
      cache_order_.pop_front();
    }
    cache_order_.push_back(key);
    cache_.emplace(std::move(key), run.out);
    cache_bytes_ += bytes;
  }
  return {std::move(run.out), nullptr, nullptr};
}

ParsedSolveResult Z3::SolveSMTLibv2AndParseResult(std::string_view formula) {
  static const RE2 reModelIsNotAvailable(R"(^\(error "line \d+ column \d+: model is not available"\)\r?\n)");
  static const RE2 reError(R"(^\(error )");

  SolveResult solved = SolveSMTLibv2(formula);
  ParsedSolveResult result;
  if (solved.err) {
    result.err = solved.err;
    return result;
  }
  result.usage = solved.usage;

  re2::StringPiece remaining(solved.output);
  RE2::Consume(&remaining, reModelIsNotAvailable);
  if (RE2::PartialMatch(remaining, reError)) {
    result.err = model::errors::NewInternalError(
        base::NewError(base::Format("found errors: %s", std::string_view(remaining.data(), remaining.size()))),
        executionData(solved.output, std::string(), 0));
    return result;
  }

  parser::ParsedOutput parsed = parser::ParseSMTLibv2Output(solved.output);
  result.satisfiable = parsed.satisfiable;
  result.values = std::move(parsed.values);
  result.mappings = std::move(parsed.mappings);
  result.err = parsed.err;
  if (parsed.err && model::errors::ContainsError(parsed.err, parser::ErrTimeout)) {
    base::DataPtr data = log::HideSensitiveInformation.load() ? nullptr : base::MakeData(std::string(formula));
    result.err = model::errors::NewCompoundError(ErrTimeout, data, parsed.err);
  }
  return result;
}

std::shared_ptr<Z3> NewZ3() { return std::make_shared<Z3>(Z3DefaultTimeoutInSeconds.load()); }

std::shared_ptr<Solver> DefaultSolver() { return NewZ3(); }

}  // namespace quillmark::solver
