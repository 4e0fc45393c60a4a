// The stop request: an atomic flag, a self-pipe that a signal handler may
// write to, and one watcher thread (started on first use) that runs the
// callbacks outside the signal handler.
#include "base/shutdown.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

namespace quillmark::base {
namespace {

std::atomic<bool> requested{false};
std::atomic<int> wakeWriteFd{-1};

struct Registry {
  std::mutex mutex;
  std::map<int, std::function<void()>> callbacks;  // by id, so they run in registration order
  int nextId = 1;
  bool ran = false;
  std::once_flag started;
};

Registry& registry() {
  static Registry* r = new Registry();  // never destroyed: the watcher thread may outlive statics
  return *r;
}

void runCallbacks() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (r.ran) {
    return;
  }
  r.ran = true;
  for (auto& [id, callback] : r.callbacks) {
    callback();
  }
}

void startWatcher() {
  std::call_once(registry().started, [] {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      return;  // without a pipe, callbacks still run when RequestShutdown is called off a signal
    }
    wakeWriteFd.store(fds[1]);
    std::thread([readFd = fds[0]] {
      char byte;
      while (true) {
        ssize_t n = read(readFd, &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR)) {
          return;
        }
        if (n == 1 && requested.load()) {
          runCallbacks();
        }
      }
    }).detach();
  });
}

}  // namespace

void RequestShutdown() noexcept {
  requested.store(true);
  int fd = wakeWriteFd.load();
  if (fd >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(fd, &byte, 1);
  }
}

bool ShutdownRequested() noexcept { return requested.load(); }

int AddShutdownCallback(std::function<void()> callback) {
  startWatcher();
  Registry& r = registry();
  std::unique_lock lock(r.mutex);
  int id = r.nextId++;
  if (requested.load()) {
    lock.unlock();
    callback();
    return id;
  }
  r.callbacks.emplace(id, std::move(callback));
  return id;
}

void RemoveShutdownCallback(int id) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.callbacks.erase(id);
}

void ResetShutdownForTesting() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  requested.store(false);
  r.ran = false;
}

}  // namespace quillmark::base
