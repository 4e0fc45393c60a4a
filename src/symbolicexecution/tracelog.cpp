// Path events: the function's metrics, the trace log and the debugging dump
// of solver queries.
#include "symbolicexecution/tracelog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "base/json_writer.h"
#include "base/time.h"
#include "log/log.h"
#include "model/errors/errors.h"
#include "symbolicexecution/execution.h"
#include "symbolicexecution/render.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;

namespace {

std::string errnoText(int e) { return std::strerror(e); }

// Makes every missing folder of dir with mode 0700; existing ones are left as
// they are. Returns the errno of the first failure, 0 on success.
int makeFolders(const std::string& dir) {
  // An empty dir stands for the current folder, which parentFolder reports for a bare file name,
  // so there is nothing to make.
  if (dir.empty()) return 0;
  std::string prefix;
  size_t pos = 0;
  while (pos != std::string::npos) {
    // The search starts one past the last slash, so each round takes a longer prefix: "/a/b" gives
    // "/a" and then "/a/b". The last round finds no slash, and substr with npos takes the whole of
    // dir.
    size_t next = dir.find('/', pos + 1);
    prefix = dir.substr(0, next);
    pos = next;
    if (prefix.empty() || prefix == "/") continue;
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  // mkdir also reports EEXIST when a plain file has the name, so the end result is checked here.
  // stat follows links, so a link to a folder is accepted.
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// "a/b.log" gives "a", "/b.log" gives "/" and "b.log" gives the empty string, which makeFolders
// takes as nothing to do.
std::string parentFolder(const std::string& file) {
  auto slash = file.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return file.substr(0, slash);
}

// write may take only part of the text, so the loop goes on from what is done and repeats a call
// that a signal interrupted. On false, errno still holds the reason and part of the text may
// already be in the file.
bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The current time in the local zone, as RFC 3339 with nanoseconds.
std::string nowText() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  base::Time t;
  // The count since the epoch is split into whole seconds and the rest: 1500000000 ns becomes 1 s
  // and 500000000 ns.
  t.unix_seconds = ns / 1000000000;
  t.nanoseconds = static_cast<int32_t>(ns % 1000000000);
  time_t seconds = static_cast<time_t>(t.unix_seconds);
  struct tm local {};
  if (localtime_r(&seconds, &local) != nullptr) t.offset_seconds = static_cast<int32_t>(local.tm_gmtoff);
  return base::FormatRFC3339(t, true);
}

// Gives one "key":"text" pair without braces or commas; callers join the pairs themselves. Both
// parts are quoted as JSON, so line breaks in a constraint or in test data do not split the
// entry's line.
std::string member(const char* key, const std::string& text) {
  return base::QuoteJson(key) + ":" + base::QuoteJson(text);
}
std::string member(const char* key, int64_t value) { return base::QuoteJson(key) + ":" + std::to_string(value); }

}  // namespace

std::string tracePathIdentity(const Path* path) {
  if (path == nullptr) return "0";
  // Two hexadecimal digits per byte and the terminating zero: 17 characters for an 8-byte address.
  // The address tells apart paths that are alive together; a later path may be given the same one.
  char buffer[2 * sizeof(uintptr_t) + 1];
  std::snprintf(buffer, sizeof buffer, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(path)));
  return buffer;
}

TraceLog::~TraceLog() {
  if (fd_ >= 0) ::close(fd_);
}

base::ErrorPtr TraceLog::Open(const std::string& path) {
  if (int e = makeFolders(parentFolder(path)); e != 0) {
    return base::NewError(base::Format("Could not create directories containing trace log: %q (%s)", path, errnoText(e)));
  }
  // The mode counts only when the file is made here; an existing file keeps its own. O_CLOEXEC
  // keeps the descriptor out of programs this process executes.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return base::NewError(base::Format("Could not create file for trace log: %q (%s)", path, errnoText(errno)));
  }
  // The old file is given up only once the new one is open, so a failed Open on a log that is
  // already on leaves it writing to the old file.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return nullptr;
}

base::ErrorPtr TraceLog::Close() {
  if (fd_ < 0) return nullptr;
  int fd = fd_;
  // Cleared before the close, so the log is off even when close fails, and the destructor cannot
  // close a descriptor number that may by then belong to another file.
  fd_ = -1;
  if (::close(fd) != 0) return base::NewError("close trace log: " + errnoText(errno));
  return nullptr;
}

// dataMembers goes into the line as it stands, so it must already be valid JSON members, as member
// builds them. A failed write is reported in the program's log only and does not stop the
// exploration.
void TraceLog::log(const char* kind, const Path* path, const std::string& dataMembers) {
  if (fd_ < 0) return;
  std::string line = "{" + member("time", nowText()) + "," + member("kind", kind) + "," +
                     member("path", tracePathIdentity(path));
  if (!dataMembers.empty()) line += ",\"data\":{" + dataMembers + "}";
  line += "}\n";
  // One write per entry: with O_APPEND a line is never torn by other writers.
  if (!writeAll(fd_, line)) log::Errorf("Could not append to trace log (%s)", errnoText(errno));
}

void TraceLog::PathOpened(const Path& path, const Path& parent) {
  // log makes the same check, but testing here first spares building the data members while the
  // log is off; the other events do likewise.
  if (fd_ < 0) return;
  log("opened", &path, member("parent", tracePathIdentity(&parent)));
}
void TraceLog::PathScheduled(const Path& path) {
  if (fd_ < 0) return;
  log("scheduled", &path, "");
}
void TraceLog::PathObtained(const Path* path) {
  if (fd_ < 0) return;
  log("obtained", path, "");
}
void TraceLog::PathAdvanced(const Path& path, const ast::NodePtr& node) {
  if (fd_ < 0) return;
  log("advanced", &path, member("type", nodeKindName(node)));
}
void TraceLog::PathConstrained(const Path& path, const ast::NodePtr& node) {
  if (fd_ < 0) return;
  log("constrained", &path,
      member("type", nodeKindName(node)) + "," + member("constraint", humanReadable(node, humanReadableMaxDepth)));
}
void TraceLog::PathClosed(const Path& path, const std::string& reason) {
  if (fd_ < 0) return;
  // detail is written even though it is empty, so entries of this kind have the same keys whether
  // or not the path ended in a test. The duration is final only after the path's handling was
  // stopped, which the hooks do before they call this.
  log("closed", &path,
      member("reason", reason) + "," + member("detail", "") + "," +
          member("duration", static_cast<int64_t>(path.metrics.HandlingTime.count())));
}
void TraceLog::PathClosedTest(const Path& path, const std::string& reason, const model::ProjectTest& test) {
  if (fd_ < 0) return;
  // A test without a result still gets its "Output:" heading, with nothing below it.
  std::string output = test.Result != nullptr ? humanReadableTestdata(test.Result->Data) : std::string();
  std::string detail = "\nInput:\n" + humanReadableTestdata(test.Data) + "\nOutput:\n" + output + "\n";
  log("closed", &path,
      member("reason", reason) + "," + member("detail", detail) + "," +
          member("duration", static_cast<int64_t>(path.metrics.HandlingTime.count())));
}
void TraceLog::SolverCall(const Path& path, std::chrono::nanoseconds duration) {
  if (fd_ < 0) return;
  log("solver", &path, member("duration", static_cast<int64_t>(duration.count())));
}

std::shared_ptr<TraceLog> NewTraceLog(bool hideSensitiveInformation) {
  auto t = std::make_shared<TraceLog>();
  const char* file = std::getenv("QUILLMARK_LOG_TRACE");
  // The returned log is never null, only off, so callers may use it without a check. An empty
  // variable counts as unset.
  if (file == nullptr || *file == '\0' || hideSensitiveInformation) return t;
  if (auto err = t->Open(file)) {
    log::Errorf("%s", err->Message());
    return t;
  }
  log::Infof("Write test generation trace log to %s", file);
  return t;
}

// --- Hooks of the engine record -------------------------------------------------

namespace {

// The record's trace log, opened on the first event of the function when the
// record has none yet (the worker has set hideSensitiveInformation by then);
// null while the log is off.
TraceLog* traceOf(quillmarkExecution& ex) {
  // A log that is off is kept too, so the environment is read once for the record and a failed
  // open is not tried and reported again at each event.
  if (ex.traceLog == nullptr) ex.traceLog = NewTraceLog(ex.hideSensitiveInformation);
  // The flag is tested at every event, so setting it after the log was opened still silences the
  // trace.
  if (ex.hideSensitiveInformation || !ex.traceLog->IsOn()) return nullptr;
  return ex.traceLog.get();
}

void logPathClosed(quillmarkExecution& ex, Path& path) {
  auto& m = *ex.metrics;
  // Counted before the average is updated, because the new count is the divisor; it is therefore
  // at least 1 for a count that starts at 0.
  m.ClosedPaths++;
  path.metrics.StopHandling();
  const double handling = static_cast<double>(path.metrics.HandlingTime.count());
  // A running mean that needs no stored sum: with an average of 100 after two paths, a third that
  // took 400 gives 100 + (400 - 100) / 3 = 200.
  m.PathHandlingTimeAverage += (handling - m.PathHandlingTimeAverage) / static_cast<double>(m.ClosedPaths);
}

}  // namespace

// Generated and scheduled paths are counted where they arise (clone and
// addPath of the worker), not again here.
void quillmarkExecution::LogPathOpened(Path& child, Path& parent) {
  if (auto* t = traceOf(*this)) t->PathOpened(child, parent);
}

void quillmarkExecution::LogPathScheduled(Path& path) {
  if (auto* t = traceOf(*this)) t->PathScheduled(path);
}

void quillmarkExecution::LogPathObtained(Path* path) {
  if (auto* t = traceOf(*this)) t->PathObtained(path);
}

void quillmarkExecution::LogPathConstrained(Path& path, const ast::NodePtr& constraint) {
  if (auto* t = traceOf(*this)) t->PathConstrained(path, constraint);
}

void quillmarkExecution::LogPathAdvanced(Path& path, const ast::NodePtr& node) {
  if (auto* t = traceOf(*this)) t->PathAdvanced(path, node);
}

void quillmarkExecution::LogSolverCall(Path& path, const solver::Usage& usage) {
  // A call without usage data still counts as a call and is traced with duration 0. Time adds up
  // over the calls, while memory keeps the highest value: 40, 90 and 60 leave 90.
  metrics->SolverCalls++;
  std::chrono::nanoseconds wall{0};
  if (usage != nullptr) {
    wall = std::chrono::duration_cast<std::chrono::nanoseconds>(usage->WallTime);
    metrics->SolverTime += wall.count();
    if (usage->MemoryUsage > metrics->SolverMemoryUsage) metrics->SolverMemoryUsage = usage->MemoryUsage;
  }
  if (auto* t = traceOf(*this)) t->SolverCall(path, wall);
}

void quillmarkExecution::LogPathClosed(Path& path, const std::string& reason) {
  // A duplicate counts both as wasted and as a duplicated test. A reason not named here adds only
  // to the closed paths, in logPathClosed.
  if (reason == PathClosedReasonUNSAT) {
    metrics->UNSATPaths++;
  } else if (reason == PathClosedReasonCovered || reason == PathClosedReasonTimeout ||
             reason == PathClosedReasonLeftover) {
    metrics->WastedPaths++;
  } else if (reason == PathClosedReasonDuplicate) {
    metrics->WastedPaths++;
    metrics->DuplicatedTests++;
  }
  logPathClosed(*this, path);
  if (auto* t = traceOf(*this)) t->PathClosed(path, reason);
}

void quillmarkExecution::LogPathClosedTest(Path& path, const ProjectTestPtr& test, bool isPartial) {
  // Runs before the check for a trace, so the metrics are kept while the log is off, and it stops
  // the handling time that the entry then reports.
  logPathClosed(*this, path);
  auto* t = traceOf(*this);
  if (t == nullptr) return;
  const std::string reason = isPartial ? "partialtestcase" : "testcase";
  if (test == nullptr) {
    t->PathClosed(path, reason);
    return;
  }
  t->PathClosedTest(path, reason, *test);
}

// --- Debugging dump of solver queries ---------------------------------------------

namespace {

// State shared by every dump of the process; lock must be held while folder or counter is used.
struct FormulaDump {
  std::mutex lock;
  std::string folder;  // made by this process; empty until the first dump
  uint64_t counter = 0;
};

FormulaDump& formulaDump() {
  static FormulaDump d;
  return d;
}

}  // namespace

bool formulaDumpEnabled(bool hideSensitiveInformation) {
  // Being set is enough here: unlike the trace file's variable, an empty SMT_OUTPUT also switches
  // the dump on.
  return !hideSensitiveInformation && std::getenv("SMT_OUTPUT") != nullptr;
}

void writeFormula(const std::string& formula, const std::string& name, bool hideSensitiveInformation) {
  if (!formulaDumpEnabled(hideSensitiveInformation)) return;
  auto& d = formulaDump();
  // Held to the end of the function, so concurrent dumps get different numbers and "last" is
  // replaced by one of them at a time.
  std::lock_guard<std::mutex> guard(d.lock);
  if (d.folder.empty()) {
    const char* sub = std::getenv("SMT_OUTPUT_DIR");
    std::string base = sub != nullptr && *sub != '\0' ? sub : "smt";
    // With ROOT_DIR "/work" and no SMT_OUTPUT_DIR the base is "/work/smt". Without ROOT_DIR it is
    // relative to the current folder.
    if (const char* root = std::getenv("ROOT_DIR"); root != nullptr && *root != '\0') {
      base = std::string(root) + "/" + base;
    }
    if (int e = makeFolders(base); e != 0) {
      base::Raise(model::errors::NewInternalError(base::NewError("cannot create " + base + ": " + errnoText(e))));
    }
    std::string pattern = base + "/run-XXXXXX";
    // mkdtemp replaces the X characters inside pattern itself, so pattern holds the real folder
    // name afterwards. d.folder is set only on success; after a failure the next dump tries again.
    if (::mkdtemp(pattern.data()) == nullptr) {
      base::Raise(model::errors::NewInternalError(base::NewError("cannot create a folder in " + base + ": " +
                                                                 errnoText(errno))));
    }
    d.folder = pattern;
  }
  // The first file gets number 1, and a number is used up even when writing its file fails. name
  // becomes part of the file name, so it must not contain a slash.
  d.counter++;
  const std::string file = std::to_string(d.counter) + "-" + name + ".smt2";
  const std::string full = d.folder + "/" + file;
  int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
  if (fd < 0) base::Raise(model::errors::NewInternalError(base::NewError("cannot create " + full + ": " + errnoText(errno))));
  bool ok = writeAll(fd, formula);
  // close comes first in the expression so that it runs even after a failed write; its own failure
  // counts too, as some write errors show up only there.
  ok = (::close(fd) == 0) && ok;
  if (!ok) base::Raise(model::errors::NewInternalError(base::NewError("cannot write " + full)));
  const std::string last = d.folder + "/last";
  // symlink does not replace an existing name, so the old link has to go first. ENOENT is the
  // normal case for the first dump in the folder.
  if (::unlink(last.c_str()) != 0 && errno != ENOENT) {
    base::Raise(model::errors::NewInternalError(base::NewError("cannot remove " + last + ": " + errnoText(errno))));
  }
  // The link holds the bare file name, which is resolved within the run folder, so it stays valid
  // when that folder is moved.
  if (::symlink(file.c_str(), last.c_str()) != 0) {
    base::Raise(model::errors::NewInternalError(base::NewError("cannot link " + last + ": " + errnoText(errno))));
  }
}

}  // namespace quillmark::symbolicexecution
