// A started child process in its own process group: the one primitive under
// every tool run (Run) and every long-lived helper process (the solver).
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quillmark::executil {

// Where one of the child's standard streams goes.
enum class Stream {
  Inherit,  // our own stream
  Null,     // /dev/null
  Pipe,     // a pipe whose other end the Process holds
};

// A limit the child gets with setrlimit: resource is RLIMIT_CPU,
// RLIMIT_FSIZE, ...; soft and hard are both value.
struct ResourceLimit {
  int resource = 0;
  uint64_t value = 0;
};

struct ProcessOptions {
  std::vector<std::string> argv;      // argv[0]: absolute path, or a name looked up with LookPath
  std::string directory;              // working directory; empty = ours
  std::vector<std::string> env;       // the child's complete environment, "NAME=value"
  Stream stdin_mode = Stream::Null;   // never Inherit by default: our stdin may be the LSP stream
  Stream stdout_mode = Stream::Inherit;
  Stream stderr_mode = Stream::Inherit;
  bool stderr_to_stdout = false;      // stderr goes where stdout goes (one pipe, interleaved)
  std::vector<ResourceLimit> limits;  // set in the child before exec
};

// The point on the monotonic clock after which a wait gives up; none: no limit.
using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// The deadline `timeout` after start. A negative timeout, or one too large to
// add to the clock (the sum would overflow), gives no deadline: a limit beyond
// what the clock can hold never passes. Zero gives start itself.
[[nodiscard]] Deadline DeadlineAfter(std::chrono::steady_clock::time_point start, std::chrono::nanoseconds timeout);

// One round of talking to a child over its pipes (Process::Exchange).
struct ExchangeOptions {
  std::string_view input;    // written to the stdin pipe
  bool close_stdin = false;  // close the stdin pipe once all of input is written
  // Sees everything read from stdout so far, after each read; true ends the
  // exchange. Empty: read until both output pipes end.
  std::function<bool(std::string_view out)> done;
  Deadline deadline;
  // The most bytes read from stdout and stderr together; 0: no limit. More
  // ends the exchange with `overflowed` (what was read is kept).
  size_t max_output = 0;
};

struct ExchangeResult {
  std::string out;         // read from the stdout pipe
  std::string err;         // read from the stderr pipe
  bool done = false;       // `done` accepted the output
  bool timed_out = false;  // the deadline passed before that (or before the pipes ended)
  bool overflowed = false;  // the child wrote more than max_output
  base::ErrorPtr error;    // waiting on the pipes failed; the child is in an unknown state
};

// A child started in a new process group whose id is the child's pid, so that
// KillGroup also reaches its grandchildren. The child is killed by the kernel
// when this program ends in any way, and by a request to stop
// (base::RequestShutdown); after such a request no child starts.
class Process {
 public:
  // Starts argv. Fails (nothing left running) when argv is empty, the program
  // is not found, the directory does not exist or the spawn fails.
  static base::Result<std::unique_ptr<Process>> Start(ProcessOptions options);

  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // Kills the group if the child is still running, reaps it and closes the pipes.
  ~Process();

  [[nodiscard]] int pid() const { return pid_; }
  // Our ends of the pipes; -1 when not piped. All are close-on-exec. The
  // Process owns and closes them; callers may set them non-blocking.
  [[nodiscard]] int stdin_fd() const { return stdin_fd_; }
  [[nodiscard]] int stdout_fd() const { return stdout_fd_; }
  [[nodiscard]] int stderr_fd() const { return stderr_fd_; }

  // Closes our end of the stdin pipe (the child sees end of input). Idempotent.
  void CloseStdin();
  // Closes our end of the stdout/stderr pipe. Idempotent.
  void CloseStdout();
  void CloseStderr();

  // Writes input while reading stdout and stderr, interleaved (a child that
  // answers before it has read all its input never blocks us), until `done`
  // accepts the output, both output pipes end, or the deadline passes. When
  // `done` accepts, what the child has already written to stderr is read
  // too. Sets our pipe ends non-blocking. A child that stops reading its input
  // ends the writing, not the exchange (no SIGPIPE). Neither kills nor waits
  // for the child: what happens to it afterwards is the caller's choice.
  [[nodiscard]] ExchangeResult Exchange(const ExchangeOptions& options);

  // Sends SIGKILL to the whole process group. Harmless after the child ended
  // (its grandchildren may still be alive in the group).
  base::ErrorPtr KillGroup();

  struct Status {
    bool exited = false;  // true: ended with exit_code; false: killed by signal
    int exit_code = 0;
    int signal = 0;
    bool core_dumped = false;  // with signal: the child left a core dump
  };
  // Blocks until the child ends and reaps it; later calls return the same status.
  base::Result<Status> Wait();

  // Whether the child has ended, without blocking and without reaping it: the
  // ended child stays a zombie until Wait, so its pid (the group id) cannot be
  // reused and KillGroup still reaches only its own group.
  [[nodiscard]] bool HasEnded();

 private:
  Process() = default;

  int pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  int stderr_fd_ = -1;
  bool reaped_ = false;
  Status status_;
};

// Go's exec.LookPath: a name without "/" is searched in PATH; the result is
// absolute. A name with "/" is checked to be an executable file (made
// absolute against the working directory).
base::Result<std::string> LookPath(std::string_view name);

// Blocks SIGPIPE for the calling thread while it writes to children's pipes,
// and on destruction takes a SIGPIPE raised by those writes off the pending
// set, so a reader that went away gives EPIPE instead of ending our process.
class SigpipeGuard {
 public:
  SigpipeGuard();
  ~SigpipeGuard();
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t block_{};
  sigset_t old_{};
  bool was_pending_ = false;
};

// Writes all of data to fd (a pipe to a child; blocking or not) without
// raising SIGPIPE: a reader that went away gives an EPIPE error instead of
// ending our process.
base::ErrorPtr WriteToPipe(int fd, std::string_view data);

}  // namespace quillmark::executil
