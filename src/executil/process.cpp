// Starting, killing and reaping child processes with posix_spawn.
#include "executil/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/format.h"

namespace quillmark::executil {
namespace {

// The text of an errno value as Go's syscall.Errno prints it (lower case).
std::string errnoText(int err) {
  std::string text = std::strerror(err);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return false;
  return (st.st_mode & 0111) != 0;
}

void closeFd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

Process::Status statusFromWait(int wstatus) {
  Process::Status status;
  if (WIFEXITED(wstatus)) {
    status.exited = true;
    status.exit_code = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    status.signal = WTERMSIG(wstatus);
    status.core_dumped = WCOREDUMP(wstatus);
  }
  return status;
}

// File actions and attributes that are destroyed with the holder.
struct SpawnSetup {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attr{};
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Pipe ends made during Start; whatever is not handed to the Process is closed.
struct Pipes {
  int fds[6] = {-1, -1, -1, -1, -1, -1};  // stdin r/w, stdout r/w, stderr r/w
  ~Pipes() {
    for (int& fd : fds) closeFd(fd);
  }
};

void setNonBlocking(int fd) {
  if (fd < 0) return;
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Reads what fd holds now into `into`; false at end of file or on a read
// error (the pipe is then of no further use).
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
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

}  // namespace

Deadline DeadlineAfter(std::chrono::steady_clock::time_point start, std::chrono::nanoseconds timeout) {
  using TimePoint = std::chrono::steady_clock::time_point;
  if (timeout.count() < 0) return std::nullopt;
  auto room = TimePoint::max() - start;
  if (std::chrono::duration_cast<std::chrono::nanoseconds>(room) < timeout) return std::nullopt;
  return start + std::chrono::duration_cast<TimePoint::duration>(timeout);
}

base::Result<std::string> LookPath(std::string_view name) {
  std::string file(name);
  if (file.find('/') != std::string::npos) {
    if (!isExecutableFile(file)) {
      return base::NewError(base::Format("exec: %q: %s", file, errnoText(errno == 0 ? ENOENT : errno)));
    }
    if (file[0] == '/') return file;
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd == nullptr) return base::NewError(base::Format("exec: %q: %s", file, errnoText(errno)));
    std::string absolute = std::string(cwd) + "/" + file;
    std::free(cwd);
    return absolute;
  }
  if (!file.empty()) {
    const char* path_env = std::getenv("PATH");
    std::string_view path = path_env != nullptr ? path_env : "";
    while (true) {
      size_t colon = path.find(':');
      std::string_view dir = path.substr(0, colon);
      // Relative entries (an empty one means ".") are skipped on purpose: a
      // program is never picked up from the current directory by accident.
      if (!dir.empty() && dir[0] == '/') {
        std::string candidate = std::string(dir) + "/" + file;
        if (isExecutableFile(candidate)) return candidate;
      }
      if (colon == std::string_view::npos) break;
      path.remove_prefix(colon + 1);
    }
  }
  return base::NewError(base::Format("exec: %q: executable file not found in $PATH", file));
}

SigpipeGuard::SigpipeGuard() {
  sigemptyset(&block_);
  sigaddset(&block_, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &block_, &old_);
  sigset_t pending;
  sigpending(&pending);
  was_pending_ = sigismember(&pending, SIGPIPE) == 1;
}

SigpipeGuard::~SigpipeGuard() {
  if (!was_pending_) {
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) == 1) {
      timespec zero{0, 0};
      sigtimedwait(&block_, nullptr, &zero);
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

base::ErrorPtr WriteToPipe(int fd, std::string_view data) {
  SigpipeGuard guard;
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n >= 0) {
      data.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    return base::NewError("write |1: " + errnoText(errno));
  }
  return nullptr;
}

base::Result<std::unique_ptr<Process>> Process::Start(ProcessOptions options) {
  if (options.argv.empty()) return base::NewError("exec: no command");
  // A relative path with a directory part names a program below the child's
  // working directory, as the child itself would see it.
  std::string program = options.argv[0];
  if (program.find('/') != std::string::npos && program[0] != '/' && !options.directory.empty()) {
    program = options.directory + "/" + program;
  }
  auto path = LookPath(program);
  if (!path.ok()) return path.err;
  if (!options.directory.empty()) {
    struct stat st {};
    if (::stat(options.directory.c_str(), &st) != 0) {
      return base::NewError(base::Format("chdir %s: %s", options.directory, errnoText(errno)));
    }
    if (!S_ISDIR(st.st_mode)) {
      return base::NewError(base::Format("chdir %s: %s", options.directory, errnoText(ENOTDIR)));
    }
  }

  SpawnSetup setup;
  Pipes pipes;
  auto makePipe = [&](int index) -> base::ErrorPtr {
    if (::pipe2(&pipes.fds[index], O_CLOEXEC) != 0) return base::NewError("pipe: " + errnoText(errno));
    return nullptr;
  };

  // Standard input.
  switch (options.stdin_mode) {
    case Stream::Inherit:
      break;
    case Stream::Null:
      posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
      break;
    case Stream::Pipe:
      if (auto err = makePipe(0)) return err;
      posix_spawn_file_actions_adddup2(&setup.actions, pipes.fds[0], 0);
      break;
  }
  // Standard output.
  switch (options.stdout_mode) {
    case Stream::Inherit:
      break;
    case Stream::Null:
      posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
      break;
    case Stream::Pipe:
      if (auto err = makePipe(2)) return err;
      posix_spawn_file_actions_adddup2(&setup.actions, pipes.fds[3], 1);
      break;
  }
  // Standard error.
  if (options.stderr_to_stdout) {
    posix_spawn_file_actions_adddup2(&setup.actions, 1, 2);
  } else {
    switch (options.stderr_mode) {
      case Stream::Inherit:
        break;
      case Stream::Null:
        posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
        break;
      case Stream::Pipe:
        if (auto err = makePipe(4)) return err;
        posix_spawn_file_actions_adddup2(&setup.actions, pipes.fds[5], 2);
        break;
    }
  }
  if (!options.directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&setup.actions, options.directory.c_str());
  }

  // Own process group; no blocked signals; default dispositions for the
  // signals a caller may have ignored or handled.
  sigset_t empty;
  sigemptyset(&empty);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2}) sigaddset(&defaults, sig);
  posix_spawnattr_setpgroup(&setup.attr, 0);
  posix_spawnattr_setsigmask(&setup.attr, &empty);
  posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.reserve(options.argv.size() + 1);
  for (auto& arg : options.argv) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(options.env.size() + 1);
  for (auto& entry : options.env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, path.value.c_str(), &setup.actions, &setup.attr, argv.data(), envp.data());
  if (rc != 0) return base::NewError(base::Format("fork/exec %s: %s", path.value, errnoText(rc)));

  std::unique_ptr<Process> process(new Process());
  process->pid_ = pid;
  // Keep our ends; the child's ends are closed when `pipes` goes away.
  std::swap(process->stdin_fd_, pipes.fds[1]);
  std::swap(process->stdout_fd_, pipes.fds[2]);
  std::swap(process->stderr_fd_, pipes.fds[4]);
  return process;
}

Process::~Process() {
  CloseStdin();
  if (!reaped_ && pid_ > 0) {
    (void)KillGroup();
    (void)Wait();
  }
  CloseStdout();
  CloseStderr();
}

void Process::CloseStdin() { closeFd(stdin_fd_); }
void Process::CloseStdout() { closeFd(stdout_fd_); }
void Process::CloseStderr() { closeFd(stderr_fd_); }

ExchangeResult Process::Exchange(const ExchangeOptions& options) {
  using Clock = std::chrono::steady_clock;
  ExchangeResult result;
  SigpipeGuard guard;
  setNonBlocking(stdin_fd_);
  setNonBlocking(stdout_fd_);
  setNonBlocking(stderr_fd_);
  std::string_view input = options.input;
  if (options.close_stdin && input.empty()) CloseStdin();
  bool out_open = stdout_fd_ >= 0, err_open = stderr_fd_ >= 0;

  while (out_open || err_open) {
    int wait_ms = -1;
    if (options.deadline) {
      auto remaining = std::chrono::ceil<std::chrono::milliseconds>(*options.deadline - Clock::now()).count();
      if (remaining <= 0) {
        result.timed_out = true;
        return result;
      }
      wait_ms = static_cast<int>(std::min<int64_t>(remaining, 60 * 60 * 1000));
    }
    pollfd fds[3];
    nfds_t n = 0;
    int in_at = -1, out_at = -1, err_at = -1;
    if (stdin_fd_ >= 0 && !input.empty()) fds[in_at = static_cast<int>(n++)] = {stdin_fd_, POLLOUT, 0};
    if (out_open) fds[out_at = static_cast<int>(n++)] = {stdout_fd_, POLLIN, 0};
    if (err_open) fds[err_at = static_cast<int>(n++)] = {stderr_fd_, POLLIN, 0};
    int ready = ::poll(fds, n, wait_ms);
    if (ready < 0 && errno != EINTR) {
      result.error = base::NewError("poll: " + errnoText(errno));
      return result;
    }
    if (ready <= 0) continue;

    if (in_at >= 0 && fds[in_at].revents != 0) {
      ssize_t written = ::write(stdin_fd_, input.data(), input.size());
      if (written > 0) {
        input.remove_prefix(static_cast<size_t>(written));
        if (input.empty() && options.close_stdin) CloseStdin();
      } else if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        // The child stopped reading; what it wrote tells the rest.
        input = std::string_view();
        if (options.close_stdin) CloseStdin();
      }
    }
    if (err_at >= 0 && fds[err_at].revents != 0) err_open = readAvailable(stderr_fd_, result.err);
    if (out_at >= 0 && fds[out_at].revents != 0) {
      out_open = readAvailable(stdout_fd_, result.out);
      if (options.done && options.done(result.out)) {
        result.done = true;
        if (err_open) readAvailable(stderr_fd_, result.err);
        return result;
      }
    }
  }
  return result;
}

base::ErrorPtr Process::KillGroup() {
  if (pid_ <= 0) return nullptr;
  if (reaped_) {
    // The group id may be free again once the leader is reaped and the group
    // is empty; only a group that still has members is signalled.
    if (::kill(-pid_, 0) != 0) return nullptr;
  }
  if (::kill(-pid_, SIGKILL) != 0 && errno != ESRCH) {
    return base::NewError("os: process group kill: " + errnoText(errno));
  }
  return nullptr;
}

base::Result<Process::Status> Process::Wait() {
  if (reaped_) return status_;
  int wstatus = 0;
  while (true) {
    pid_t r = ::waitpid(pid_, &wstatus, 0);
    if (r == pid_) break;
    if (r < 0 && errno == EINTR) continue;
    return base::NewError(base::Format("wait: %s", errnoText(errno)));
  }
  reaped_ = true;
  status_ = statusFromWait(wstatus);
  return status_;
}

bool Process::HasEnded() {
  if (reaped_) return true;
  siginfo_t info{};
  while (true) {
    int r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    if (r == 0) return info.si_pid == pid_;
    if (errno == EINTR) continue;
    return true;  // no such child: it cannot be running
  }
}

}  // namespace quillmark::executil
