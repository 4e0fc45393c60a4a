// The CPUs a run may use and the thread pool of its engine workers.
#include "cmd/quillmark-local/generate/workers.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/thread.h"
#include "cmd/quillmark-local/generate/generate.h"

namespace quillmark::cmd::quillmark_local::generate {

namespace {

// Works out how many CPUs the process may use and spreads jobs over that many threads. UsableCpus
// starts from the affinity mask and lowers it to the cgroup quota, which cgroupQuota gathers from
// the control files and CpuQuota converts to whole CPUs. WorkerCount fits the number to the jobs,
// and ParallelFor lets its threads draw indices from one shared counter. A control file that
// cannot be read yields an empty line here, which later counts as no limit.
std::string firstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The quota of the process's cgroups: v2 (cpu.max of its group and every
// parent) and v1 (cfs quota and period of the cpu controller), the smallest.
std::optional<unsigned> cgroupQuota() {
  // Empty means that no limit was found, and take ignores empty values, so an unlimited group does
  // not hide a limited one.
  std::optional<unsigned> smallest;
  auto take = [&](std::optional<unsigned> q) {
    if (q.has_value() && (!smallest.has_value() || *q < *smallest)) smallest = q;
  };
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  while (std::getline(groups, line)) {
    // "0::/path" (v2) or "4:cpu,cpuacct:/path" (v1).
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    // "4:cpu,cpuacct:/a" gives the controllers "cpu,cpuacct" and the path "/a". Only the first two
    // colons split, so a path may hold more.
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    if (controllers.empty()) {
      while (true) {
        std::string file = "/sys/fs/cgroup";
        if (path != "/") file.append(path);
        file.append("/cpu.max");
        take(CpuQuota(firstLine(file)));
        if (path.empty() || path == "/") break;
        // Climbs one level per round: "/a/b", "/a", then "/", where the loop ends. Each level is
        // read because a parent's limit also binds its children.
        path.resize(path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
        if (path.empty()) path = "/";
      }
    } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
      // The first folder that has both files decides, and the later ones are fallbacks.
      for (const std::string& root :
           {"/sys/fs/cgroup/" + controllers + path, "/sys/fs/cgroup/cpu" + path, std::string("/sys/fs/cgroup/cpu")}) {
        const std::string quota = firstLine(root + "/cpu.cfs_quota_us");
        const std::string period = firstLine(root + "/cpu.cfs_period_us");
        if (!quota.empty() && !period.empty()) {
          take(CpuQuota(quota + " " + period));
          break;
        }
      }
    }
  }
  return smallest;
}

}  // namespace

unsigned WorkerCount(unsigned asked, size_t jobs) {
  unsigned n = asked != 0 ? asked : UsableCpus();
  if (n == 0) n = 1;
  // 8 workers for 3 jobs become 3, and 0 jobs still give 1.
  return static_cast<unsigned>(std::min<size_t>(n, std::max<size_t>(jobs, 1)));
}

void ParallelFor(size_t count, unsigned workers, const std::function<void(size_t)>& job) {
  if (count == 0) return;
  // One slot per job lets the threads store failures without a lock, as no two write the same
  // element.
  std::vector<std::exception_ptr> failures(count);
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic increment hands each index to one thread. A job that throws does not stop the
    // remaining ones.
    for (size_t i = next++; i < count; i = next++) {
      try {
        job(i);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  std::vector<base::Thread> threads;
  threads.reserve(std::max(workers, 1u));
  for (unsigned w = 0; w < std::max(workers, 1u); ++w) threads.emplace_back(work);
  // All threads must end before failures is read and before the locals they use by reference go
  // away.
  for (base::Thread& t : threads) t.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

std::optional<unsigned> CpuQuota(const std::string& cpuMax) {
  std::istringstream in(cpuMax);
  std::string quota;
  long long period = 0;
  if (!(in >> quota >> period) || period <= 0 || quota == "max") return std::nullopt;
  char* end = nullptr;
  const long long q = std::strtoll(quota.c_str(), &end, 10);
  if (end == quota.c_str() || *end != '\0' || q <= 0) return std::nullopt;  // v1 says -1 for none
  // Rounds up: 150000 per 100000 gives 2 CPUs, and 50000 per 100000 gives 1.
  return static_cast<unsigned>(std::max<long long>(1, (q + period - 1) / period));
}

unsigned UsableCpus() {
  unsigned n = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) n = static_cast<unsigned>(CPU_COUNT(&set));
  // Reached when the mask could not be read. This call may return 0 as well, and the final max
  // then gives 1.
  if (n == 0) n = std::thread::hardware_concurrency();
  // The quota can only lower the number: with 8 CPUs, a quota of 2 gives 2 and a quota of 16
  // leaves 8.
  if (std::optional<unsigned> quota = cgroupQuota(); quota.has_value() && *quota < n) n = *quota;
  return std::max(n, 1u);
}

}  // namespace quillmark::cmd::quillmark_local::generate
