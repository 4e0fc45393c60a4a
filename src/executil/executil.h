// Running external programs: a fixed small environment, an optional input,
// four ways of capturing output, and a time-out that kills the program and
// everything it started.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/format.h"
#include "base/result.h"
#include "executil/process.h"

namespace quillmark::executil {

using base::Duration;

// The request to run one program. A request is used for one run.
struct Command {
  // The program, then its arguments. A program name without "/" is searched
  // in PATH.
  std::vector<std::string> Cmd;
  // When set (also when empty) the child's standard input reads exactly these
  // bytes; when absent it reads /dev/null, never our own standard input.
  std::optional<std::string> Input;
  // The child's working directory; ours when empty.
  std::string Directory;
  // Additional environment variables for the child.
  std::map<std::string, std::string> Env;
  // Capture modes; the first one set in this order wins: CaptureAndOutput,
  // CombineOutput, Capture. With none, the child writes to our own streams.
  bool Capture = false;
  bool CaptureAndOutput = false;
  bool CombineOutput = false;
  // A failing exit status is reported in ExitStatus but not as an error.
  bool IgnoreExitError = false;
  // Zero: DefaultExecTimeout (written back into the request); negative, or
  // too large to add to the clock: none.
  Duration Timeout{0};
  // Resource limits of the child (CPU seconds, largest file it may write, ...).
  std::vector<ResourceLimit> Limits;
  // Accepted for the solver's interface; resource usage is never measured.
  bool CollectResourceUsage = false;
  // Set by Run: the child's process id once it was started and waited for.
  int pid = 0;
};

// Resource usage of a run; exists for the solver's interface, never filled.
struct ResourceUsage {
  Duration WallTime{0};
  Duration CPUTimeUser{0};
  Duration CPUTimeSystem{0};
  int64_t MemoryUsage = 0;
};

// The outcome of a run.
struct ExecutionResult {
  std::string StdOut;
  std::string StdErr;
  // The child's exit code when it ended with a failing status (-1 when a
  // signal ended it), else 0.
  int ExitStatus = 0;
  std::shared_ptr<executil::ResourceUsage> ResourceUsage;  // always null
};

// A prepared working directory and environment for sandboxed runs.
struct SandboxProfile {
  std::string Directory;
  std::map<std::string, std::string> Env;
};

// The failing exit status of a child: "exit status N", or "signal: <name>"
// (with " (core dumped)" when it left a core) when a signal ended it; Code()
// is then -1.
class ExitError final : public base::Error {
 public:
  ExitError(int code, int signal, bool core_dumped = false);
  [[nodiscard]] std::string Message() const override;
  [[nodiscard]] int Code() const { return code_; }
  [[nodiscard]] int Signal() const { return signal_; }

 private:
  int code_;
  int signal_;
  bool core_dumped_;
};

inline const base::ErrorPtr ErrNoCmd = base::NewError("did not receive a command");
inline const base::ErrorPtr ErrExecTimeout = base::NewError("execution had a timeout");
inline const base::ErrorPtr ErrFailedToSIGKILL = base::NewError("could not kill process with KILL signal");

// The time-out of a request whose Timeout is zero.
inline constexpr Duration DefaultExecTimeout = std::chrono::seconds(60);

// Runs command and waits for it (see Command for the options).
// - empty Cmd: no result, ErrNoCmd;
// - the program cannot be started: no result, the start failure;
// - a failing exit status: the result with ExitStatus set, and an ExitError
//   unless IgnoreExitError is set;
// - the time-out passes: the whole process group is killed; the output
//   captured so far and an internal error wrapping ErrExecTimeout whose data
//   is the time-out (a compound error with ErrFailedToSIGKILL if the kill
//   failed);
// - after the child ended, output is read until its pipes close, but when a
//   process it left behind keeps them open for longer than a short grace
//   period, that group is killed and reading stops.
// The child's environment is HOME and PATH (ours, unless Env names them),
// "LIBC_FATAL_STDERR_=1", then Env in name order; nothing else of ours.
// Safe to call from several threads at once.
[[nodiscard]] base::Result<std::optional<ExecutionResult>> Run(Command& command);

// The complete environment of a child given the additional variables env:
// HOME and PATH (ours, unless env names them), "LIBC_FATAL_STDERR_=1", then
// env in name order.
[[nodiscard]] std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& env);

// Replaces the command's Directory when the profile's is not empty and its Env
// when the profile's has entries, then runs it.
[[nodiscard]] base::Result<std::optional<ExecutionResult>> RunSandboxed(const SandboxProfile& profile,
                                                                       Command& command);

// A profile for working_directory: Env is env with PATH (our own value) and
// TMPDIR (temporary_directory) set over it.
[[nodiscard]] SandboxProfile NewSandboxProfile(std::string working_directory, std::map<std::string, std::string> env,
                                               std::string temporary_directory);

}  // namespace quillmark::executil
