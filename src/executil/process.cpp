// Starting, killing and reaping child processes.
//
// Children are forked on one long-lived thread and ask the kernel to kill
// them when that thread (so the whole program) ends: a killed quillmark
// leaves no solver or front end running. posix_spawn cannot set this up, and
// the signal follows the forking thread, not the process, hence the one
// thread that never ends. Every running child is also known to a registry
// whose stop callback kills all of them at once.
#include "executil/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/format.h"
#include "base/shutdown.h"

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

// What the child does between fork and exec, prepared in the parent so that
// the child only makes system calls.
struct ChildAction {
  enum Kind { Open, Dup } kind = Dup;
  int target = -1;
  const char* path = nullptr;  // Open
  int flags = 0;               // Open
  int source = -1;             // Dup
};

// Runs jobs on one thread that lives as long as the program.
class Spawner {
 public:
  static Spawner& instance() {
    static Spawner* spawner = new Spawner();  // never destroyed: its thread runs to the end
    return *spawner;
  }
  void run(const std::function<void()>& job) {
    std::packaged_task<void()> task(job);
    std::future<void> done = task.get_future();
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(task));
    }
    wake_.notify_one();
    done.get();
  }

 private:
  Spawner() {
    std::thread([this] {
      while (true) {
        std::packaged_task<void()> task;
        {
          std::unique_lock lock(mutex_);
          wake_.wait(lock, [this] { return !jobs_.empty(); });
          task = std::move(jobs_.front());
          jobs_.pop_front();
        }
        task();
      }
    }).detach();
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<void()>> jobs_;
};

// The process groups of the running children; a stop request kills them all.
struct Children {
  std::mutex mutex;
  std::set<pid_t> groups;
  std::once_flag callback;
};

Children& children() {
  static Children* c = new Children();  // never destroyed: the stop callback may run at exit
  return *c;
}

void killAllChildren() {
  Children& c = children();
  std::lock_guard lock(c.mutex);
  for (pid_t group : c.groups) ::kill(-group, SIGKILL);
}

void registerChild(pid_t pid) {
  Children& c = children();
  std::call_once(c.callback, [] { base::AddShutdownCallback(killAllChildren); });
  std::lock_guard lock(c.mutex);
  c.groups.insert(pid);
  // A stop requested while the child started: the callback has run already.
  if (base::ShutdownRequested()) ::kill(-pid, SIGKILL);
}

void unregisterChild(pid_t pid) {
  Children& c = children();
  std::lock_guard lock(c.mutex);
  c.groups.erase(pid);
}

// The child's side of fork: only system calls until exec. A failure writes
// errno to errorFd and ends the child.
[[noreturn]] void execChild(pid_t parent, const std::vector<ChildAction>& actions,
                            const std::vector<rlimit>& limitValues, const std::vector<ResourceLimit>& limits,
                            const char* directory, const char* path, char* const* argv, char* const* envp,
                            int errorFd) {
  auto fail = [errorFd]() {
    int e = errno;
    [[maybe_unused]] ssize_t n = ::write(errorFd, &e, sizeof e);
    ::_exit(127);
  };
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail();
  if (::getppid() != parent) ::_exit(127);  // the parent is already gone
  if (::setpgid(0, 0) != 0) fail();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2, SIGXFSZ}) {
    ::sigaction(sig, &dfl, nullptr);
  }
  sigset_t empty;
  sigemptyset(&empty);
  ::sigprocmask(SIG_SETMASK, &empty, nullptr);
  for (const ChildAction& a : actions) {
    if (a.kind == ChildAction::Open) {
      int fd = ::open(a.path, a.flags);
      if (fd < 0) fail();
      if (fd != a.target) {
        if (::dup2(fd, a.target) < 0) fail();
        ::close(fd);
      }
    } else if (a.source == a.target) {
      if (::fcntl(a.target, F_SETFD, 0) != 0) fail();
    } else if (::dup2(a.source, a.target) < 0) {
      fail();
    }
  }
  for (size_t i = 0; i < limits.size(); ++i) {
    if (::setrlimit(static_cast<__rlimit_resource_t>(limits[i].resource), &limitValues[i]) != 0) fail();
  }
  if (directory != nullptr && ::chdir(directory) != 0) fail();
  ::execve(path, argv, envp);
  fail();
  ::_exit(127);
}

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

  if (base::ShutdownRequested()) return base::NewError(base::Format("fork/exec %s: interrupted", path.value));
  Pipes pipes;
  auto makePipe = [&](int index) -> base::ErrorPtr {
    if (::pipe2(&pipes.fds[index], O_CLOEXEC) != 0) return base::NewError("pipe: " + errnoText(errno));
    return nullptr;
  };
  std::vector<ChildAction> actions;
  auto openNull = [&](int target, int flags) {
    actions.push_back({ChildAction::Open, target, "/dev/null", flags | O_CLOEXEC, -1});
  };
  auto dup = [&](int source, int target) { actions.push_back({ChildAction::Dup, target, nullptr, 0, source}); };

  // Standard input.
  switch (options.stdin_mode) {
    case Stream::Inherit:
      break;
    case Stream::Null:
      openNull(0, O_RDONLY);
      break;
    case Stream::Pipe:
      if (auto err = makePipe(0)) return err;
      dup(pipes.fds[0], 0);
      break;
  }
  // Standard output.
  switch (options.stdout_mode) {
    case Stream::Inherit:
      break;
    case Stream::Null:
      openNull(1, O_WRONLY);
      break;
    case Stream::Pipe:
      if (auto err = makePipe(2)) return err;
      dup(pipes.fds[3], 1);
      break;
  }
  // Standard error.
  if (options.stderr_to_stdout) {
    dup(1, 2);
  } else {
    switch (options.stderr_mode) {
      case Stream::Inherit:
        break;
      case Stream::Null:
        openNull(2, O_WRONLY);
        break;
      case Stream::Pipe:
        if (auto err = makePipe(4)) return err;
        dup(pipes.fds[5], 2);
        break;
    }
  }

  std::vector<char*> argv;
  argv.reserve(options.argv.size() + 1);
  for (auto& arg : options.argv) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(options.env.size() + 1);
  for (auto& entry : options.env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const char* directory = options.directory.empty() ? nullptr : options.directory.c_str();
  std::vector<rlimit> limitValues;
  for (const ResourceLimit& limit : options.limits) {
    limitValues.push_back(rlimit{static_cast<rlim_t>(limit.value), static_cast<rlim_t>(limit.value)});
  }

  // The child reports a failure before exec through this pipe; exec closes
  // it, so end of file means the program runs.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return base::NewError("pipe: " + errnoText(errno));
  pid_t pid = -1;
  int forkErrno = 0;
  const pid_t parent = ::getpid();
  Spawner::instance().run([&] {
    pid = ::fork();
    if (pid == 0)
      execChild(parent, actions, limitValues, options.limits, directory, path.value.c_str(), argv.data(), envp.data(),
                report[1]);
    if (pid < 0) forkErrno = errno;
  });
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return base::NewError(base::Format("fork/exec %s: %s", path.value, errnoText(forkErrno)));
  }
  int childErrno = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &childErrno, sizeof childErrno);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got > 0) {
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    return base::NewError(base::Format("fork/exec %s: %s", path.value, errnoText(childErrno)));
  }
  registerChild(pid);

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
    if (out_at >= 0 && fds[out_at].revents != 0) out_open = readAvailable(stdout_fd_, result.out);
    if (options.max_output != 0 && result.out.size() + result.err.size() > options.max_output) {
      result.overflowed = true;
      return result;
    }
    if (out_at >= 0 && fds[out_at].revents != 0) {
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
  // Waited for without reaping first, so that the registry forgets the group
  // before its id can be taken by another process.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) break;
  }
  unregisterChild(pid_);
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
