// Run: one external program with a fixed environment, captured output and a
// time-out, read with poll() on the calling thread.
#include "executil/executil.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "executil/process.h"
#include "model/errors/errors.h"

namespace quillmark::executil {
namespace {

using Clock = std::chrono::steady_clock;

// How long output is still read after the child ended while processes it left
// behind keep its pipes open.
constexpr auto kGracePeriod = std::chrono::milliseconds(500);
// How often the child is checked when its end cannot be polled for.
constexpr auto kExitCheckInterval = std::chrono::milliseconds(10);

// Fits the system's signal descriptions into a sentence: "Killed" becomes "killed". The cast to
// unsigned char is needed because std::tolower is undefined for negative values other than EOF.
std::string lowerFirst(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// A file descriptor that is readable once the child has ended, or -1.
int openPidFd(int pid) {
#ifdef SYS_pidfd_open
  // A kernel without this call makes it fail, which ends in the same -1 as a build without the
  // constant; Run then checks for the child's end every kExitCheckInterval.
  long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#endif
  (void)pid;
  return -1;
}

// Run serves all pipes on one thread, so no read or write may block: a child waiting for us to
// read its output while we wait for it to take input would hang both.
void setNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Writes all of data to one of our own streams (the tee of CaptureAndOutput).
void writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Our own stream may be non-blocking and full. Wait up to 100 ms for room, then try the
      // write again.
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      return;  // our own stream is gone; the captured copy is still kept
    }
  }
}

}  // namespace

std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& env) {
  std::vector<std::string> result;
  auto own = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(name) + "=" + (value != nullptr ? value : "");
  };
  // HOME and PATH are left out here when env names them, so that each appears once. With env
  // {PATH: /bin} the result is our HOME, LIBC_FATAL_STDERR_=1, PATH=/bin. A variable missing from
  // our own environment is passed as empty.
  if (env.find("HOME") == env.end()) result.push_back(own("HOME"));
  if (env.find("PATH") == env.end()) result.push_back(own("PATH"));
  result.emplace_back("LIBC_FATAL_STDERR_=1");
  for (const auto& [name, value] : env) result.push_back(name + "=" + value);
  return result;
}

namespace {

// One output pipe of the child.
struct Output {
  int fd = -1;
  std::string* buffer = nullptr;
  int tee_fd = -1;  // our own stream that also gets the output, or -1
};

// ErrExecTimeout is the outer error in both forms, but only the form without a kill failure
// carries the time-out as data.
base::ErrorPtr timeoutError(Duration timeout, base::ErrorPtr kill_err) {
  if (kill_err != nullptr) {
    return model::errors::NewCompoundError(
        ErrExecTimeout, nullptr, model::errors::NewCompoundError(ErrFailedToSIGKILL, nullptr, kill_err));
  }
  return model::errors::NewInternalError(ErrExecTimeout,
                                         base::MakeData(base::PrettyValue::Int(timeout.count(), "time.Duration")));
}

}  // namespace

ExitError::ExitError(int code, int signal, bool core_dumped)
    : code_(code), signal_(signal), core_dumped_(core_dumped) {}

// A signal number of 0 means that the child exited by itself. Signal 11 with a core gives "signal:
// segmentation fault (core dumped)"; a number without a description, such as 40, gives "signal:
// signal 40".
std::string ExitError::Message() const {
  if (signal_ != 0) {
    const char* name = ::sigdescr_np(signal_);  // thread-safe, unlike strsignal
    std::string text = "signal: " + lowerFirst(name != nullptr ? name : "signal " + std::to_string(signal_));
    if (core_dumped_) text += " (core dumped)";
    return text;
  }
  return "exit status " + std::to_string(code_);
}

// One loop polls the output pipes, the input pipe and the child's end until the child is gone and
// its pipes are closed, or until a time limit cuts it short. Every way out of the loop leads
// through closing the pipes and Wait, and only then is the error to return chosen.
base::Result<std::optional<ExecutionResult>> Run(Command& command) {
  if (command.Cmd.empty()) return ErrNoCmd;

  ExecutionResult result;
  ProcessOptions options;
  options.argv = command.Cmd;
  options.directory = command.Directory;
  options.env = ChildEnvironment(command.Env);
  options.limits = command.Limits;
  options.stdin_mode = command.Input.has_value() ? Stream::Pipe : Stream::Null;
  std::vector<Output> outputs;
  if (command.CaptureAndOutput) {
    options.stdout_mode = Stream::Pipe;
    options.stderr_mode = Stream::Pipe;
  } else if (command.CombineOutput) {
    options.stdout_mode = Stream::Pipe;
    options.stderr_to_stdout = true;
  } else if (command.Capture) {
    options.stdout_mode = Stream::Pipe;
    options.stderr_mode = Stream::Pipe;
  } else {
    options.stdout_mode = Stream::Inherit;
    options.stderr_mode = Stream::Inherit;
  }
  if (command.Timeout.count() == 0) command.Timeout = DefaultExecTimeout;
  const Duration timeout = command.Timeout;

  auto started = Process::Start(std::move(options));
  if (!started.ok()) return started.err;
  Process& process = *started.value;
  const auto start_time = Clock::now();

  if (process.stdout_fd() >= 0) {
    // The entries point into result, so result must stay in place until the loop is done.
    outputs.push_back({process.stdout_fd(), &result.StdOut, command.CaptureAndOutput ? STDOUT_FILENO : -1});
  }
  if (process.stderr_fd() >= 0) {
    outputs.push_back({process.stderr_fd(), &result.StdErr, command.CaptureAndOutput ? STDERR_FILENO : -1});
  }
  for (const Output& out : outputs) setNonBlocking(out.fd);

  // With the default action of SIGPIPE, writing to a child that closed its input would end our
  // process instead of returning the EPIPE handled below.
  SigpipeGuard sigpipe_guard;
  std::string_view input = command.Input.has_value() ? std::string_view(*command.Input) : std::string_view();
  if (process.stdin_fd() >= 0) {
    setNonBlocking(process.stdin_fd());
    // With nothing to write, closing the pipe at once is what gives the child its end of file.
    if (input.empty()) process.CloseStdin();
  }

  const int pid_fd = openPidFd(process.pid());
  bool ended = false;
  bool timed_out = false;
  base::ErrorPtr kill_err;
  base::ErrorPtr copy_err;
  std::optional<Clock::time_point> deadline;
  // A negative time-out leaves deadline empty, and the loop then never times out.
  if (timeout.count() > 0) deadline = DeadlineAfter(start_time, timeout);
  std::optional<Clock::time_point> grace_end;  // set once the child ended or was killed

  auto openOutputs = [&] {
    size_t n = 0;
    for (const Output& out : outputs) n += out.fd >= 0 ? 1 : 0;
    return n;
  };
  auto closeOutput = [&](Output& out) {
    if (out.fd == process.stdout_fd()) process.CloseStdout();
    if (out.fd == process.stderr_fd()) process.CloseStderr();
    out.fd = -1;
  };

  while (true) {
    // Both conditions are needed: a child may close its outputs and run on, and one that has ended
    // may have left unread data in the pipes.
    if (ended && openOutputs() == 0) break;
    auto now = Clock::now();
    if (!ended && !timed_out && deadline && now >= *deadline) {
      timed_out = true;
      kill_err = process.KillGroup();
      process.CloseStdin();
      // The group is dead: what is left in the pipes is read, briefly.
      grace_end = now + kGracePeriod;
    }
    // If the child ends after 2 s and a process it left behind holds a pipe, reading stops at 2.5
    // s. That alone is no error; only a failed kill is recorded, and not after a time-out, which
    // has its own kill_err.
    if (grace_end && now >= *grace_end) {
      // Processes left behind still hold the pipes: end them and stop reading.
      if (auto err = process.KillGroup(); err != nullptr && !timed_out) copy_err = err;
      break;
    }
    if (timed_out && !ended) {
      // The kill was sent; the child's end is collected by Wait below.
      if (openOutputs() == 0) break;
    }

    std::vector<pollfd> fds;
    std::vector<Output*> fd_outputs;
    for (Output& out : outputs) {
      if (out.fd >= 0) {
        fds.push_back({out.fd, POLLIN, 0});
        fd_outputs.push_back(&out);
      }
    }
    // The order in fds is outputs, input, child's end. Without an input pipe, stdin_index equals
    // pid_index, which is why the input branch below also checks stdin_fd().
    const size_t stdin_index = fds.size();
    if (process.stdin_fd() >= 0) fds.push_back({process.stdin_fd(), POLLOUT, 0});
    const size_t pid_index = fds.size();
    if (!ended && pid_fd >= 0) fds.push_back({pid_fd, POLLIN, 0});

    // The earliest of the time-out, the end of the grace period and the next exit check decides
    // how long poll may sleep; with none of them it waits for an event.
    std::optional<Clock::time_point> wake;
    if (!ended && !timed_out && deadline) wake = deadline;
    if (grace_end && (!wake || *grace_end < *wake)) wake = grace_end;
    if (!ended && pid_fd < 0) {
      auto tick = now + kExitCheckInterval;
      if (!wake || tick < *wake) wake = tick;
    }
    int wait_ms = -1;
    if (wake) {
      // Rounding up keeps the loop from spinning: 0.4 ms left becomes 1 ms, not 0. The cap of one
      // hour keeps the value within int, and a longer wait just goes round the loop again.
      auto ms = std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count();
      wait_ms = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(ms, 1000 * 60 * 60)));
    }
    int rc = ::poll(fds.data(), fds.size(), wait_ms);
    if (rc < 0 && errno != EINTR) {
      copy_err = base::NewError(std::string("poll: ") + std::strerror(errno));
      (void)process.KillGroup();
      break;
    }

    if (rc > 0) {
      for (size_t i = 0; i < fd_outputs.size(); ++i) {
        // Any event counts, not just POLLIN: a pipe whose writers are gone may report only a
        // hang-up, and the read that returns 0 is what closes it.
        if (fds[i].revents == 0) continue;
        Output& out = *fd_outputs[i];
        char chunk[65536];
        ssize_t n = ::read(out.fd, chunk, sizeof chunk);
        if (n > 0) {
          out.buffer->append(chunk, static_cast<size_t>(n));
          if (out.tee_fd >= 0) writeAll(out.tee_fd, std::string_view(chunk, static_cast<size_t>(n)));
        } else if (n == 0) {
          closeOutput(out);
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
          if (copy_err == nullptr) copy_err = base::NewError(std::string("read |0: ") + std::strerror(errno));
          closeOutput(out);
        }
      }
      if (stdin_index < fds.size() && process.stdin_fd() >= 0 && fds[stdin_index].revents != 0) {
        // A pipe may take only part of the input. What was written is cut off the front, the rest
        // waits for the next round, and the close after the last byte signals end of file.
        ssize_t n = ::write(process.stdin_fd(), input.data(), input.size());
        if (n >= 0) {
          input.remove_prefix(static_cast<size_t>(n));
          if (input.empty()) process.CloseStdin();
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
          // The child stopped reading its input (EPIPE): it may still succeed.
          process.CloseStdin();
        }
      }
    }
    if (!ended && (pid_fd < 0 || (pid_index < fds.size() && fds[pid_index].revents != 0))) {
      if (process.HasEnded()) {
        ended = true;
        process.CloseStdin();
        // After a time-out the grace period is already running and must not be extended.
        if (!grace_end) grace_end = Clock::now() + kGracePeriod;
      }
    }
  }
  if (pid_fd >= 0) ::close(pid_fd);
  // Closed before Wait, so that a child still writing gets an error instead of blocking on a full
  // pipe while we wait for it.
  process.CloseStdin();
  process.CloseStdout();
  process.CloseStderr();

  auto waited = process.Wait();
  if (!waited.ok()) {
    // A time-out takes precedence over a failed Wait, and both over copy_err; the output read so
    // far is returned with each.
    if (timed_out) return {std::move(result), timeoutError(timeout, kill_err)};
    return {std::move(result), waited.err};
  }
  command.pid = process.pid();
  if (timed_out) return {std::move(result), timeoutError(timeout, kill_err)};
  if (copy_err != nullptr) return {std::move(result), copy_err};

  const Process::Status& status = waited.value;
  if (status.exited && status.exit_code == 0) return {std::move(result)};
  auto exit_err = status.exited ? std::make_shared<ExitError>(status.exit_code, 0)
                                : std::make_shared<ExitError>(-1, status.signal, status.core_dumped);
  result.ExitStatus = exit_err->Code();
  // This also covers a child ended by a signal: the caller then sees only ExitStatus -1.
  if (command.IgnoreExitError) return {std::move(result)};
  return {std::move(result), exit_err};
}

base::Result<std::optional<ExecutionResult>> RunSandboxed(const SandboxProfile& profile, Command& command) {
  // The replacements are made in the caller's command and remain there after the run; Env is
  // exchanged as a whole, not merged.
  if (!profile.Directory.empty()) command.Directory = profile.Directory;
  if (!profile.Env.empty()) command.Env = profile.Env;
  return Run(command);
}

SandboxProfile NewSandboxProfile(std::string working_directory, std::map<std::string, std::string> env,
                                 std::string temporary_directory) {
  const char* path = std::getenv("PATH");
  // PATH is fixed when the profile is made: as Env now names it, ChildEnvironment no longer looks
  // up our current value at the time of the run.
  env["PATH"] = path != nullptr ? path : "";
  env["TMPDIR"] = std::move(temporary_directory);
  return SandboxProfile{std::move(working_directory), std::move(env)};
}

}  // namespace quillmark::executil
