// The test-generation driver: project records, the adapters' symbols, the
// parallel exploration, numbering, rendering, writing and stale deletion.
#include "cmd/quillmark-local/generate/generate.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <thread>
#include <utility>

#include "base/format.h"
#include "base/shutdown.h"
#include "base/thread.h"
#include "cmd/quillmark-local/format/format.h"
#include "language/adapter.h"
#include "language/cache.h"
#include "language/fileutil.h"
#include "log/log.h"
#include "model/ast/kinds.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/projecttest.h"
#include "model/symbol.h"
#include "symbolicexecution/analyze.h"

namespace quillmark::cmd::quillmark_local::generate {

namespace fs = std::filesystem;
using base::ErrorPtr;
using language::AdapterPtr;

namespace {

constexpr std::string_view generatedGoSuffix = "_quillmark_test.go";

bool isRegularGoTestFile(std::string_view path) {
  return path.ends_with("_test.go") && !path.ends_with(generatedGoSuffix);
}

std::string osError(const char* op, const std::string& path, int err) {
  return base::Format("%s %s: %s", op, path, std::strerror(err));
}

// The user text of a failure of the file phase (no adapter).
std::string fileErrorText(const ErrorPtr& err) {
  return format::Error(nullptr, err, log::HideSensitiveInformation.load());
}

// The text of a failure inside a message of our own: the stack traces of
// internal errors belong to the debug output alone while internal debug
// information is hidden.
std::string embeddedErrorText(const model::ProjectConfigurationFeatureFlags& flags, const ErrorPtr& err) {
  std::string text = err->Message();
  if (!flags.HideInternalDebugInformation) return text;
  std::string shown = model::errors::WithoutStackTraces(text);
  if (shown.size() != text.size()) log::Debugf("Shown without its stack trace: %s", text);
  return shown;
}

// A path as log lines show it: on its line, whatever its name holds (the log
// escapes every other control character itself).
std::string shownPath(std::string_view path) { return log::Escape(path, true); }

std::string baseName(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether path is root or lies below it; both absolute and cleaned.
bool within(const std::string& root, const std::string& path) {
  if (root == "/") return !path.empty() && path.front() == '/';
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

std::string realPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return "";
  return resolved;
}

// The workspace and its resolved form, against which every path the run
// writes or deletes is checked.
struct Workspace {
  std::string path;      // cleaned
  std::string resolved;  // symbolic links resolved; empty when it does not exist

  explicit Workspace(const std::string& p) : path(language::fileutil::CleanPath(p)), resolved(realPath(path)) {}

  // Whether folder (absolute, cleaned) lies in the workspace once the
  // symbolic links of its deepest existing ancestor are resolved. The missing
  // rest is created below that ancestor and so stays inside.
  [[nodiscard]] bool holdsFolder(const std::string& folder) const {
    if (resolved.empty() || !within(path, folder)) return false;
    std::string existing = folder;
    struct stat st {};
    while (::lstat(existing.c_str(), &st) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) return false;
      existing = language::fileutil::DirPath(existing);
    }
    std::string real = realPath(existing);
    return !real.empty() && within(resolved, real);
  }
};

// The process's file-creation mask, read without changing it (umask(2)
// would change it for every thread for a moment).
mode_t processUmask() {
  auto status = language::fileutil::ReadFile("/proc/self/status");
  if (status.err == nullptr) {
    auto at = status.value.find("\nUmask:");
    if (at != std::string::npos) return static_cast<mode_t>(std::strtoul(status.value.c_str() + at + 7, nullptr, 8));
  }
  return 022;
}

// Replaces the file at path as a whole: the data goes to a temporary file in
// the same folder that is then renamed over the target, so that a failure
// (a full disk) leaves the old file as it was, and a hard link or symbolic
// link of that name is replaced rather than written through. Only a regular
// file or nothing may stand at path.
ErrorPtr replaceFile(const std::string& path, const std::string& data, mode_t mode) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return base::NewError(base::Format("%s is not a regular file", path));
    mode = st.st_mode & 07777;
  } else {
    mode &= ~processUmask();
  }
  return language::fileutil::WriteFileAtomic(path, data, mode);
}

void collectInto(const fs::path& folder, const std::function<bool(const std::string&)>& test,
                 std::set<std::string>& found) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    log::Debugf("File traversal error: %s", osError("open", folder.string(), ec.value()));
    return;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      log::Debugf("File traversal error: %s", osError("readdir", folder.string(), ec.value()));
      return;
    }
    const fs::directory_entry& entry = *it;
    std::error_code statError;
    fs::file_status status = entry.symlink_status(statError);
    if (statError) {
      log::Debugf("File traversal error: %s", osError("lstat", entry.path().string(), statError.value()));
      continue;
    }
    if (fs::is_directory(status)) {
      collectInto(entry.path(), test, found);
    } else if (fs::is_regular_file(status) && test(entry.path().string())) {
      found.insert(entry.path().string());
    }
  }
}

// The regular files below root whose path passes test; symbolic links are
// neither followed nor collected.
std::set<std::string> collectFiles(const std::string& root, const std::function<bool(const std::string&)>& test) {
  std::set<std::string> found;
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(root, ec))) {
    log::Errorf("Directory traversal error: %s", osError("lstat", root, ec ? ec.value() : ENOTDIR));
    return found;
  }
  collectInto(root, test, found);
  return found;
}

// The rendering of one source file: the test file's path and content.
struct Rendered {
  std::string path;
  std::string data;
};
using RenderFunction = std::function<base::Result<Rendered>(const std::string& sourcePath)>;

// What became of the source files of updateTestFiles.
struct FileUpdates {
  std::set<std::string> failedSources;
  std::vector<ErrorPtr> failures;
};

// Renders and writes the test file of each source path in order; a failure
// is logged and noted, and the run goes on.
FileUpdates updateTestFiles(const Workspace& workspace, std::set<std::string>& existing,
                            std::set<std::string>& written, const std::vector<std::string>& sourcePaths,
                            const RenderFunction& render) {
  FileUpdates updates;
  auto fail = [&](const std::string& source, ErrorPtr err) {
    updates.failedSources.insert(source);
    updates.failures.push_back(std::move(err));
  };
  for (const std::string& source : sourcePaths) {
    base::Result<Rendered> rendered = render(source);
    if (rendered.err != nullptr) {
      log::Errorf("%s: %s", shownPath(source), fileErrorText(rendered.err));
      fail(source, rendered.err);
      continue;
    }
    std::string path = rendered.value.path;
    if (path.empty() || path.front() != '/') path = language::fileutil::JoinPath(workspace.path, path);
    path = language::fileutil::CleanPath(path);
    std::string name = baseName(path);
    const bool update = existing.contains(path);
    written.insert(path);

    std::string folder = language::fileutil::DirPath(path);
    if (!workspace.holdsFolder(folder)) {
      ErrorPtr err = base::NewError(base::Format("%q lies outside the workspace %q", path, workspace.path));
      log::Errorf("%s: could not write unit test file to %s: %s", shownPath(source), name, fileErrorText(err));
      fail(source, err);
      continue;
    }
    if (ErrorPtr err = language::fileutil::MkdirAll(folder, 0700)) {
      log::Errorf("Could not create directory for unit test file at %q: %s", folder, fileErrorText(err));
      fail(source, err);
      continue;
    }
    if (ErrorPtr err = replaceFile(path, rendered.value.data, 0660)) {
      log::Errorf("%s: could not write unit test file to %s: %s", shownPath(source), name, fileErrorText(err));
      fail(source, err);
      continue;
    }
    // Told once the file is written, never before a failure to write it.
    log::Infof(update ? "%s: updated unit test file %s" : "%s: generated unit test file %s", shownPath(source), name);
  }
  return updates;
}

// The generated test file the Go adapter places next to a source file (the
// run's configuration has no tests path and no path offset).
std::optional<std::string> generatedGoTestFileOf(const std::string& testDirectory, const std::string& source) {
  if (!source.ends_with(".go") || source.ends_with("_test.go")) return std::nullopt;
  std::string stem = source.substr(0, source.size() - 3);
  return language::fileutil::CleanPath(language::fileutil::JoinPath(testDirectory, stem + std::string(generatedGoSuffix)));
}

// Whether the text carries the marker of generated files on a line of its
// own before the package clause.
bool hasGeneratedMarker(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == GeneratedFileMarker) return true;
    if (line.starts_with("package ") || line.starts_with("package\t")) return false;
    at = end + 1;
  }
  return false;
}

std::string withGeneratedMarker(const std::string& data) {
  if (hasGeneratedMarker(data)) return data;
  return std::string(GeneratedFileMarker) + "\n\n" + data;
}

// The largest generated test file read back for a merge.
constexpr off_t maxTestFileSize = 64 << 20;

// What stands at the place of a test file.
struct OnDisk {
  enum Kind { Missing, Generated, Foreign, Unusable } kind = Missing;
  std::string data;  // for Generated
  ErrorPtr err;      // for Unusable
};

OnDisk readTestFile(const std::string& path) {
  OnDisk disk;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return disk;
    disk.kind = OnDisk::Unusable;
    disk.err = base::NewError(osError("lstat", path, errno));
    return disk;
  }
  if (!S_ISREG(st.st_mode)) {
    disk.kind = OnDisk::Unusable;
    disk.err = base::NewError(base::Format("%s is not a regular file", path));
    return disk;
  }
  if (st.st_size > maxTestFileSize) {
    disk.kind = OnDisk::Foreign;
    return disk;
  }
  base::Result<std::string> text = language::fileutil::ReadFile(path);
  if (text.err != nullptr) {
    disk.kind = OnDisk::Unusable;
    disk.err = text.err;
    return disk;
  }
  disk.kind = hasGeneratedMarker(text.value) ? OnDisk::Generated : OnDisk::Foreign;
  disk.data = std::move(text.value);
  return disk;
}

// The file a problem of an adapter names, or "".
std::string problemFile(const ErrorPtr& err) {
  if (model::AnalyzeProblemPtr p = model::AsAnalyzeProblem(err); p != nullptr) {
    if (!p->File.empty()) return p->File;
    if (p->Origin.File != nullptr) return p->Origin.File->Path;
    return "";
  }
  auto p = std::dynamic_pointer_cast<const model::errors::Problem>(err);
  return p != nullptr ? p->File : "";
}

// The log line of one problem.
std::string problemLine(const model::ProjectConfigurationFeatureFlags& flags, const language::Adapter* adapter,
                        const ErrorPtr& err, const model::AnalyzeSymbol* symbol) {
  std::string identifier;
  if (symbol != nullptr) {
    std::string file = symbol->File != nullptr ? shownPath(symbol->File->Path) : "";
    std::string name = symbol->Symbol != nullptr ? symbol->Symbol->Name() : "";
    if (adapter != nullptr) name = adapter->ReadableSymbolName(name);
    identifier = file + ": " + name;
    if (model::AnalyzeProblemPtr problem = model::AsAnalyzeProblem(err);
        problem != nullptr && problem->Location.has_value()) {
      identifier = base::Format("%s:%d:%d: %s", file, problem->Location->Line, problem->Location->Column, name);
    }
  }
  if (!identifier.empty()) identifier += ": ";
  return identifier + format::Error(adapter, err, flags.HideInternalDebugInformation);
}

// Logs one problem and adds it to the result.
void addProblemToResults(const model::ProjectConfigurationFeatureFlags& flags, const language::Adapter* adapter,
                         model::Result& result, const ErrorPtr& err, const model::AnalyzeSymbol* symbol) {
  log::Infof("%s", problemLine(flags, adapter, err, symbol));
  result.AddProblem(err);
}

// Whether a problem of an exploration says that it did not run to its end:
// a time-out, or a failure of the system itself (the solver, the engine).
bool unconfirming(const ErrorPtr& problem) {
  if (model::errors::ContainsError(problem, model::errors::ErrTestGenerationTimedOut)) return true;
  auto p = std::dynamic_pointer_cast<const model::errors::Problem>(problem);
  return p == nullptr || p->Severity == model::errors::ProblemSeverityInternal;
}

std::vector<AdapterPtr> adaptersOf(const RunOptions& options) {
  if (!options.Adapters.empty()) return options.Adapters;
  return language::Adapters();  // raises "no registered adapters"
}

std::map<model::language::Language, AdapterPtr> lookupOf(const std::vector<AdapterPtr>& adapters) {
  std::map<model::language::Language, AdapterPtr> lookup;
  for (const AdapterPtr& a : adapters) lookup[a->Language()] = a;
  return lookup;
}

AdapterPtr adapterOf(const std::map<model::language::Language, AdapterPtr>& lookup,
                     const model::language::Language& language) {
  auto it = lookup.find(language);
  if (it == lookup.end()) base::Raise(base::Format("unknown language adapter with language %q", language));
  return it->second;
}

std::string readableName(const language::Adapter& adapter, const model::AnalyzeSymbol& symbol) {
  std::string file = symbol.File != nullptr ? shownPath(symbol.File->Path) : "";
  std::string name = symbol.Symbol != nullptr ? symbol.Symbol->Name() : "";
  return file + ": " + adapter.ReadableSymbolName(name);
}

// The error a raise carried, or one with the exception's text.
ErrorPtr raisedError(const std::exception& failure) {
  if (const auto* raised = dynamic_cast<const base::InternalFailure*>(&failure); raised != nullptr) {
    if (raised->error() != nullptr) return raised->error();
  }
  return base::NewError(failure.what());
}

std::string firstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The quota of the process's cgroups: v2 (cpu.max of its group and every
// parent) and v1 (cfs quota and period of the cpu controller), the smallest.
std::optional<unsigned> cgroupQuota() {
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
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    if (controllers.empty()) {
      while (true) {
        take(CpuQuota(firstLine("/sys/fs/cgroup" + (path == "/" ? "" : path) + "/cpu.max")));
        if (path.empty() || path == "/") break;
        path = path.substr(0, path.rfind('/'));
        if (path.empty()) path = "/";
      }
    } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
      for (const std::string& root : {"/sys/fs/cgroup/" + controllers + path, "/sys/fs/cgroup/cpu" + path,
                                       std::string("/sys/fs/cgroup/cpu")}) {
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

unsigned workerCount(unsigned asked, size_t jobs) {
  unsigned n = asked != 0 ? asked : UsableCpus();
  if (n == 0) n = 1;
  return static_cast<unsigned>(std::min<size_t>(n, std::max<size_t>(jobs, 1)));
}

// Runs job(i) for every i below count on up to workers threads, each with a
// stack sized for the nesting limit of trees (also a single worker: the
// calling thread's stack follows the process's limit). An exception of a job
// is raised again on the calling thread (the first in index order), once all
// threads have ended.
void parallelFor(size_t count, unsigned workers, const std::function<void(size_t)>& job) {
  if (count == 0) return;
  std::vector<std::exception_ptr> failures(count);
  std::atomic<size_t> next{0};
  auto work = [&] {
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
  for (base::Thread& t : threads) t.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace

std::optional<unsigned> CpuQuota(const std::string& cpuMax) {
  std::istringstream in(cpuMax);
  std::string quota;
  long long period = 0;
  if (!(in >> quota >> period) || period <= 0 || quota == "max") return std::nullopt;
  char* end = nullptr;
  const long long q = std::strtoll(quota.c_str(), &end, 10);
  if (end == quota.c_str() || *end != '\0' || q <= 0) return std::nullopt;  // v1 says -1 for none
  return static_cast<unsigned>(std::max<long long>(1, (q + period - 1) / period));
}

unsigned UsableCpus() {
  unsigned n = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) n = static_cast<unsigned>(CPU_COUNT(&set));
  if (n == 0) n = std::thread::hardware_concurrency();
  if (std::optional<unsigned> quota = cgroupQuota(); quota.has_value() && *quota < n) n = *quota;
  return std::max(n, 1u);
}

// ---- project records ----

base::Result<Initialized> InitProject(const Generator& generator, const model::AnalyzeFilters& constFilters) {
  model::AnalyzeFilters filters = constFilters;
  base::Result<std::vector<std::string>> matched = model::MatchDirectory(filters, generator.WorkspacePath);
  if (matched.err != nullptr) return matched.err;

  auto configuration = std::make_shared<model::ProjectConfiguration>();
  configuration->URL = generator.WorkspacePath;
  configuration->Code.FetchDependencies = false;
  configuration->TestGeneration.TimeoutInSeconds = generator.TimeoutInSeconds;
  configuration->FeatureFlags = generator.FeatureFlags;
  configuration->Filters = filters;
  configuration->FilteredPaths = matched.value;
  auto project = std::make_shared<model::Project>();
  project->Name = "quillmark";
  project->Configuration = configuration;

  log::Infof("Analyzing workspace %s", generator.WorkspacePath);

  Initialized init;
  init.Result.Project = project;
  init.Project = std::make_shared<model::AnalyzeProject>();
  init.Project->AnalyzeID = 0;
  init.Project->Project = project;
  init.Project->Fetch = project->ProjectFetch();
  return init;
}

// ---- unit tests ----

symbolicexecution::AnalyzeResultValue AnalyzeWithDependencies(const std::string& cachePath,
                                                              const std::shared_ptr<model::AnalyzeSymbol>& symbol) {
  auto scope = model::ast::NewScope();
  scope.Push();
  if (symbol != nullptr && symbol->Symbol != nullptr) {
    const model::ProjectConfiguration* configuration = symbol->Project != nullptr ? symbol->Project->Configuration.get()
                                                                                  : nullptr;
    if (auto loaded = language::LoadDependencies(configuration, cachePath, scope, *symbol->Symbol); loaded.err) {
      symbolicexecution::AnalyzeResultValue failed;
      failed.err = loaded.err;
      return failed;
    }
  }
  return symbolicexecution::AnalyzeResult(std::move(scope), symbol);
}

GeneratorUnitTests::GeneratorUnitTests(Generator generator, RunOptions options)
    : generator_(std::move(generator)), options_(std::move(options)) {
  if (!options_.Analyze) options_.Analyze = AnalyzeWithDependencies;
}

std::vector<std::shared_ptr<model::AnalyzeSymbol>> GeneratorUnitTests::Symbols(
    model::Result& result, const std::vector<AdapterPtr>& adapters,
    const std::shared_ptr<model::AnalyzeProject>& project) {
  std::vector<std::shared_ptr<model::AnalyzeSymbol>> symbols;
  const std::string url =
      project->Project != nullptr && project->Project->Configuration != nullptr ? project->Project->Configuration->URL
                                                                                : "";
  adapterFailures_.clear();
  sourceProblems_.clear();
  for (const AdapterPtr& adapter : adapters) {
    if (base::ShutdownRequested()) break;
    log::Infof("Search for %s files", adapter->Name());
    // The translation walks the syntax trees to their nesting limit: it runs
    // on a stack sized for that, whatever the process's stack limit.
    language::FilesResult found;
    base::RunWithStack([&] { found = adapter->Symbols(generator_.CachePath, url, project, true); });
    if (found.err != nullptr) {
      if (found.err->Message().find(model::errors::ErrNotImplemented->Message()) != std::string::npos) {
        log::Infof("Unit test generation for %s are not supported with this version", adapter->Name());
      } else {
        addProblemToResults(generator_.FeatureFlags, adapter.get(), result, found.err, nullptr);
        adapterFailures_.push_back(found.err);
      }
      continue;
    }
    log::Infof("Found %d %s files", found.files.size(), adapter->Name());
    if (!found.files.empty()) log::Infof("Found %d problems in %s files", found.problems.size(), adapter->Name());
    for (const ErrorPtr& problem : found.problems) {
      addProblemToResults(generator_.FeatureFlags, adapter.get(), result, problem, nullptr);
      sourceProblems_.push_back(problem);
    }
    for (const auto& [path, file] : found.files) {
      if (file == nullptr) continue;
      log::Infof("%s: found %d symbols", shownPath(path), file->Symbols.size());
      symbols.insert(symbols.end(), file->Symbols.begin(), file->Symbols.end());
      result.AddAnalyzeFileWithSymbols(*file);
    }
  }
  return symbols;
}

TestsByFile GeneratorUnitTests::Generate(model::Result& result,
                                         const std::vector<std::shared_ptr<model::AnalyzeSymbol>>& symbols) {
  const std::map<model::language::Language, AdapterPtr> lookup = lookupOf(adaptersOf(options_));

  // What each symbol needs before exploration, decided on this thread in
  // list order so that a missing adapter raises as it would one by one.
  struct Job {
    AdapterPtr adapter;
    bool explore = false;
    bool ran = false;
    bool complete = false;
    std::vector<ErrorPtr> problems;
    std::vector<symbolicexecution::ProjectTestPtr> found;
  };
  std::vector<Job> jobs(symbols.size());
  for (size_t i = 0; i < symbols.size(); ++i) {
    const auto& symbol = symbols[i];
    const model::language::Language language =
        symbol->File != nullptr ? symbol->File->Language
                                                                 : model::language::Language{};
    jobs[i].adapter = adapterOf(lookup, language);
    const model::ast::FunctionPtr& function = symbol->Symbol != nullptr ? symbol->Symbol->Function : nullptr;
    jobs[i].explore = function != nullptr && function->Body != nullptr;
    if (jobs[i].explore) symbol->Symbol->File = symbol->File;
  }

  for (size_t i = 0; i < symbols.size(); ++i) {
    if (jobs[i].explore) continue;
    const model::ast::FunctionPtr& function = symbols[i]->Symbol != nullptr ? symbols[i]->Symbol->Function : nullptr;
    const std::string name = readableName(*jobs[i].adapter, *symbols[i]);
    log::Infof("%s: computing test cases", name);
    if (function == nullptr || !function->Modifier.IsAbstract()) log::Errorf("%s has no function body", name);
  }

  // The exploration: one engine call per worker at a time; each call keeps
  // its own time budget, counted from its own start. Each function's lines
  // are logged together as soon as its exploration ends, so that a long run
  // shows its progress; the result is put together afterwards in list order.
  // A request to stop ends the taking of further symbols; a symbol not
  // explored counts as neither explored nor failed.
  std::mutex logMutex;
  parallelFor(symbols.size(), workerCount(options_.Workers, symbols.size()), [&](size_t i) {
    Job& job = jobs[i];
    if (!job.explore || base::ShutdownRequested()) return;
    const auto& symbol = symbols[i];
    symbolicexecution::AnalyzeResultValue value;
    // A raise inside one exploration fails that function alone.
    try {
      value = options_.Analyze(generator_.CachePath, symbol);
    } catch (const std::exception& failure) {
      value = symbolicexecution::AnalyzeResultValue{};
      value.err = raisedError(failure);
    }
    job.ran = true;
    job.complete = value.err == nullptr;
    if (value.err != nullptr) {
      job.problems.push_back(value.err);
    } else {
      job.problems = value.problems;
      job.found = value.tests;
      for (const auto& test : job.found) {
        if (test == nullptr || test->Result == nullptr) continue;
        test->Result->ConvertErrorsToMessages();
        job.problems.insert(job.problems.end(), test->Result->Problems.begin(), test->Result->Problems.end());
      }
    }
    for (const ErrorPtr& problem : job.problems) job.complete = job.complete && !unconfirming(problem);
    symbol->Symbol->Metrics = value.symbolMetrics;

    const std::string name = readableName(*job.adapter, *symbol);
    std::lock_guard lock(logMutex);
    log::Infof("%s: computing test cases", name);
    log::Infof("%s: found %d problems", name, job.problems.size());
    for (const ErrorPtr& problem : job.problems) {
      log::Infof("%s", problemLine(generator_.FeatureFlags, job.adapter.get(), problem, symbol.get()));
    }
    log::Infof("%s: computed %d unit tests", name, job.found.size());
  });

  TestsByFile tests;
  for (size_t i = 0; i < symbols.size(); ++i) {
    const auto& symbol = symbols[i];
    Job& job = jobs[i];
    if (!job.ran) continue;
    for (const ErrorPtr& problem : job.problems) result.AddProblem(problem);
    outcomes_[symbol.get()] = Outcome{job.found.size(), job.complete};
    std::vector<std::shared_ptr<model::ProjectTest>> added;
    for (const auto& test : job.found) {
      if (test == nullptr) continue;
      auto analyzeTest = std::make_shared<model::AnalyzeTest>();
      static_cast<model::AnalyzeSymbol&>(*analyzeTest) = *symbol;
      analyzeTest->Test = test;
      test->Symbol = symbol->Symbol;
      tests[symbol->File->Path].push_back(std::move(analyzeTest));
      added.push_back(test);
    }
    result.AddTests(added);
  }
  return tests;
}

base::Result<UnitTestsRun> RunUnitTests(const Generator& generator, const model::AnalyzeFilters& filters,
                                        const std::string& testDirectory, FileUpdatePolicy policy,
                                        const RunOptions& options) {
  GeneratorUnitTests run(generator, options);
  base::Result<Initialized> init = InitProject(generator, filters);
  if (init.err != nullptr) return init.err;
  UnitTestsRun outcome;
  outcome.Result = std::move(init.value.Result);
  model::Result& result = outcome.Result;

  const std::vector<AdapterPtr> adapters = adaptersOf(options);
  const std::map<model::language::Language, AdapterPtr> lookup = lookupOf(adapters);

  std::vector<std::shared_ptr<model::AnalyzeSymbol>> symbols = run.Symbols(result, adapters, init.value.Project);
  // Every source file the adapters handed over, with or without functions.
  std::set<std::string> analysed;
  if (result.Files.has_value()) {
    for (const auto& file : *result.Files) {
      if (file != nullptr) analysed.insert(file->Path);
    }
  }
  TestsByFile tests = run.Generate(result, symbols);
  // A run stopped half-way has explored only part of the functions: it
  // writes and deletes nothing.
  if (base::ShutdownRequested()) {
    outcome.Interrupted = true;
    return outcome;
  }

  uint64_t nextID = 1;
  std::vector<std::string> sourcePaths;
  for (const auto& [path, list] : tests) sourcePaths.push_back(path);  // std::map: ascending byte order

  RenderFunction render = [&](const std::string& source) -> base::Result<Rendered> {
    std::vector<std::shared_ptr<model::AnalyzeTest>>& list = tests[source];
    std::stable_sort(list.begin(), list.end(), model::AnalyzeTestByOrder{});
    for (const auto& t : list) t->Test->ID = nextID++;
    const auto& first = list.front();
    AdapterPtr adapter = adapterOf(lookup, first->File->Language);
    // A raise while rendering fails this file alone.
    base::Result<model::UnitTestFile> file{model::UnitTestFile{}, nullptr};
    try {
      file = adapter->GenerateUnitTest(generator.CachePath, "", list);
    } catch (const std::exception& failure) {
      file = base::Result<model::UnitTestFile>(raisedError(failure));
    }
    if (file.err != nullptr) {
      return base::NewError(base::Format("could not generate unit test file for %q: %s", source,
                                         embeddedErrorText(generator.FeatureFlags, file.err)));
    }
    std::string path = language::fileutil::JoinPath(testDirectory, file.value.Path);
    return Rendered{path, file.value.Data};
  };

  const Workspace workspace(generator.WorkspacePath);
  outcome.AdapterFailures = run.AdapterFailures();

  // A filter that names functions or a region makes every file's list of
  // functions partial: the run then judges no other function's tests.
  bool partialFiles = false;
  for (const model::AnalyzeFilter& f : filters) partialFiles = partialFiles || !f.Symbol.empty() || f.Range.has_value();

  // Folders (absolute) whose sources the adapters reported problems for; a
  // problem without a file taints every folder.
  std::set<std::string> troubledFolders;
  bool troubledAll = false;
  for (const ErrorPtr& problem : run.SourceProblems()) {
    std::string file = problemFile(problem);
    if (file.empty()) {
      troubledAll = true;
    } else {
      if (file.front() != '/') file = language::fileutil::JoinPath(workspace.path, file);
      troubledFolders.insert(language::fileutil::DirPath(language::fileutil::CleanPath(file)));
    }
  }
  auto cleanlyAnalysed = [&](const std::string& source) {
    if (troubledAll) return false;
    return !troubledFolders.contains(
        language::fileutil::DirPath(language::fileutil::CleanPath(language::fileutil::JoinPath(workspace.path, source))));
  };

  std::map<std::string, std::vector<std::shared_ptr<model::AnalyzeSymbol>>> symbolsOfSource;
  for (const auto& symbol : symbols) {
    if (symbol->File != nullptr) symbolsOfSource[symbol->File->Path].push_back(symbol);
  }
  auto bodiesOf = [&](const std::string& source) {
    size_t n = 0;
    for (const auto& symbol : symbolsOfSource[source]) {
      if (symbol->Symbol != nullptr && symbol->Symbol->Function != nullptr && symbol->Symbol->Function->Body != nullptr) {
        ++n;
      }
    }
    return n;
  };

  std::set<std::string> sources(analysed.begin(), analysed.end());
  sources.insert(sourcePaths.begin(), sourcePaths.end());
  const std::string testRoot = language::fileutil::CleanPath(testDirectory);
  std::vector<ErrorPtr>& failures = outcome.FileFailures;

  for (const std::string& source : sources) {
    const std::string shown = shownPath(source);
    if (base::ShutdownRequested()) {
      outcome.Interrupted = true;
      break;
    }
    const bool hasTests = tests.contains(source);
    std::optional<Rendered> fresh;
    if (hasTests) {
      base::Result<Rendered> rendered = render(source);
      if (rendered.err != nullptr) {
        log::Errorf("%s: %s", shown, fileErrorText(rendered.err));
        failures.push_back(rendered.err);
        continue;
      }
      fresh = std::move(rendered.value);
    } else if (policy != FileUpdatePolicyOverwriteAll) {
      continue;
    }

    std::string path;
    if (fresh.has_value()) {
      path = fresh->path;
      if (path.empty() || path.front() != '/') path = language::fileutil::JoinPath(workspace.path, path);
      path = language::fileutil::CleanPath(path);
    } else if (auto stale = generatedGoTestFileOf(testRoot, source)) {
      path = *stale;
    } else {
      continue;
    }
    const std::string name = shownPath(baseName(path));
    const std::string folder = language::fileutil::DirPath(path);
    if (!workspace.holdsFolder(folder)) {
      if (!fresh.has_value()) continue;
      ErrorPtr err = base::NewError(base::Format("%q lies outside the workspace %q", path, workspace.path));
      log::Errorf("%s: could not write unit test file to %s: %s", shown, name, fileErrorText(err));
      failures.push_back(err);
      continue;
    }

    OnDisk disk = readTestFile(path);
    if (disk.kind == OnDisk::Missing && !fresh.has_value()) continue;
    if (disk.kind == OnDisk::Unusable) {
      if (!fresh.has_value()) continue;
      log::Errorf("%s: could not write unit test file to %s: %s", shown, name, fileErrorText(disk.err));
      failures.push_back(disk.err);
      continue;
    }
    if (disk.kind == OnDisk::Foreign) {
      log::Write(log::Level::Warning,
                 base::Format("%s: left %s as it is: it does not begin with %q, so it is not a file quillmark wrote",
                              shown, name, std::string(GeneratedFileMarker)));
      continue;
    }

    std::string data;
    std::vector<std::string> done;  // the log lines once the file is written
    if (disk.kind == OnDisk::Missing) {
      done.push_back(base::Format("%s: generated unit test file %s", shown, name));
      data = withGeneratedMarker(fresh->data);
    } else {
      const bool clean = cleanlyAnalysed(source);
      const size_t bodies = bodiesOf(source);
      if (!fresh.has_value() && bodies == 0) {
        if (!analysed.contains(source)) continue;
        if (!clean || partialFiles) {
          log::Infof("%s: kept unit test file %s: %s", shown, name,
                     !clean ? "the source could not be analysed without errors"
                            : "the filter selects some of its functions");
          continue;
        }
        std::string relative = path.substr(workspace.path == "/" ? 1 : workspace.path.size() + 1);
        log::Infof("Deleting unit test file %q", relative);
        if (::unlink(path.c_str()) != 0) {
          int e = errno;
          log::Errorf("Failed to remove unit test file %q", path);
          failures.push_back(base::NewError(osError("remove", path, e)));
        }
        continue;
      }

      // Merge: the functions of this run replace their earlier tests when
      // their exploration ran to its end; the rest keep theirs.
      language::MergeRequest request;
      request.existing = disk.data;
      request.rendered = fresh.has_value() ? fresh->data : "";
      request.keepUnowned = partialFiles || !clean;
      for (const auto& symbol : symbolsOfSource[source]) {
        auto it = run.Outcomes().find(symbol.get());
        language::MergeAction action = language::MergeAction::Keep;
        if (it != run.Outcomes().end() && it->second.tests > 0) {
          action = it->second.complete ? language::MergeAction::Replace : language::MergeAction::More;
        }
        request.owners.push_back({symbol->Symbol, action});
      }
      AdapterPtr adapter;
      if (auto it = tests.find(source); it != tests.end() && !it->second.empty()) {
        adapter = adapterOf(lookup, it->second.front()->File->Language);
      } else if (!symbolsOfSource[source].empty() && symbolsOfSource[source].front()->File != nullptr) {
        adapter = adapterOf(lookup, symbolsOfSource[source].front()->File->Language);
      }
      if (adapter == nullptr) continue;
      base::Result<language::MergeResult> merged = adapter->MergeUnitTestFile(request);
      if (merged.err != nullptr) {
        log::Errorf("%s: kept unit test file %s: could not merge the new tests into it: %s", shown, name,
                    fileErrorText(merged.err));
        failures.push_back(merged.err);
        continue;
      }
      data = withGeneratedMarker(merged.value.data);
      if (data == disk.data) continue;
      done.push_back(base::Format("%s: updated unit test file %s", shown, name));
      if (merged.value.kept > 0 || merged.value.dropped > 0) {
        done.push_back(
            base::Format("%s: replaced %d earlier unit tests, kept %d of functions this run did not explore or finish",
                         shown, merged.value.replaced, merged.value.kept));
      }
    }

    if (ErrorPtr err = language::fileutil::MkdirAll(folder, 0700)) {
      log::Errorf("Could not create directory for unit test file at %q: %s", folder, fileErrorText(err));
      failures.push_back(err);
      continue;
    }
    if (ErrorPtr err = replaceFile(path, data, 0660)) {
      log::Errorf("%s: could not write unit test file to %s: %s", shown, name, fileErrorText(err));
      failures.push_back(err);
      continue;
    }
    for (const std::string& line : done) log::Info(line);
  }
  if (base::ShutdownRequested()) outcome.Interrupted = true;
  return outcome;
}

base::Result<model::Result> UnitTests(const Generator& generator, const model::AnalyzeFilters& filters,
                                      const std::string& testDirectory, FileUpdatePolicy policy) {
  base::Result<UnitTestsRun> run = RunUnitTests(generator, filters, testDirectory, policy);
  if (run.err != nullptr) return run.err;
  return std::move(run.value.Result);
}

// ---- skeletons ----

base::Result<std::optional<model::ast::location::FileLocation>> UnitTestSkeletons(
    const Generator& generator, const model::AnalyzeFilters& filters, model::UnitTestStyle style,
    const RunOptions& options, std::vector<base::ErrorPtr>* fileFailures) {
  base::Result<Initialized> init = InitProject(generator, filters);
  if (init.err != nullptr) return init.err;
  model::Result& result = init.value.Result;
  auto& configuration = *init.value.Project->Project->Configuration;
  configuration.TestGeneration.UnitTestStyle = style;
  configuration.TestGeneration.TestFilePolicy = model::TestFilePolicyAppend;

  const std::vector<AdapterPtr> adapters = adaptersOf(options);
  const std::map<model::language::Language, AdapterPtr> lookup = lookupOf(adapters);

  std::map<std::string, std::shared_ptr<model::AnalyzeFileWithSymbols>> files;
  for (const AdapterPtr& adapter : adapters) {
    log::Infof("Search for %s files", adapter->Name());
    language::FilesResult found = adapter->Signatures(generator.CachePath, configuration.URL, init.value.Project);
    if (found.err != nullptr) {
      if (found.err->Message().find(model::errors::ErrNotImplemented->Message()) != std::string::npos) {
        log::Infof("Unit test skeleton generation for %s are not supported with this version", adapter->Name());
      } else {
        addProblemToResults(generator.FeatureFlags, adapter.get(), result, found.err, nullptr);
      }
      continue;
    }
    log::Infof("Found %d %s files", found.files.size(), adapter->Name());
    if (!found.files.empty()) log::Infof("Found %d problems in %s files", found.problems.size(), adapter->Name());
    for (const ErrorPtr& problem : found.problems) {
      addProblemToResults(generator.FeatureFlags, adapter.get(), result, problem, nullptr);
    }
    for (const auto& [path, file] : found.files) {
      if (file == nullptr) continue;
      log::Infof("%s: found %d symbols", shownPath(path), file->Symbols.size());
      files[path] = file;
      result.AddAnalyzeFileWithSymbols(*file);
    }
  }

  std::vector<std::string> sourcePaths;
  for (const auto& [path, file] : files) sourcePaths.push_back(path);
  const std::string dataPath = generator.WorkspacePath + "/";

  std::optional<model::ast::location::FileLocation> cursor;
  RenderFunction render = [&](const std::string& source) -> base::Result<Rendered> {
    const auto& file = files[source];
    language::AnalyzeSymbols symbols = file->Symbols;
    std::stable_sort(symbols.begin(), symbols.end(), model::AnalyzeSymbolByOrder{});
    const model::language::Language language =
        file->File != nullptr && file->File->File != nullptr ? file->File->File->Language : model::language::Language{};
    AdapterPtr adapter = adapterOf(lookup, language);
    base::Result<model::UnitTestFile> rendered = adapter->GenerateUnitTestSkeletons(generator.CachePath, dataPath, symbols);
    if (rendered.err != nullptr) return rendered.err;
    if (!cursor.has_value() && !rendered.value.Tests.empty() && rendered.value.Tests.front() != nullptr) {
      cursor = rendered.value.Tests.front()->Cursor;
    }
    for (const auto& test : rendered.value.Tests) {
      if (test == nullptr) continue;
      log::Infof("%s: generated test at %s", test->Position.File, test->Cursor.String());
    }
    return Rendered{rendered.value.Path, rendered.value.Data};
  };

  const Workspace workspace(generator.WorkspacePath);
  std::set<std::string> existing = collectFiles(workspace.path, isRegularGoTestFile);
  std::set<std::string> written;
  FileUpdates updates = updateTestFiles(workspace, existing, written, sourcePaths, render);
  if (fileFailures != nullptr) *fileFailures = std::move(updates.failures);
  return cursor;
}

ErrorPtr FileFailuresError(const std::vector<ErrorPtr>& failures) {
  if (failures.empty()) return nullptr;
  return base::NewError(base::Format("could not update the unit test files of the workspace: %d failures",
                                     failures.size()));
}

ErrorPtr AdapterFailuresError(const std::vector<ErrorPtr>& failures, const model::Result& result) {
  if (failures.empty() || (result.Files.has_value() && !result.Files->empty())) return nullptr;
  return base::NewError(base::Format("could not analyse the workspace: %s",
                                     format::Error(nullptr, failures.front(), true)));
}

}  // namespace quillmark::cmd::quillmark_local::generate
