// Corpus benchmark: runs the test-generation driver with the Go adapter and
// the engine over a Go-path corpus (bench/corpus/go by default), once with one
// engine worker and once with one per core, then checks the generated tests
// with the Go toolchain. Prints per function: exploration time, number of
// tests and the statement coverage the generated tests reach (go test
// -coverprofile, go tool cover -func); then the totals, the share of generated
// test functions that compile and pass, median and maximum time per function
// and the wall time of both runs.
//
//   qm_bench_corpus [corpus-dir] [timeout-seconds]
//
// quillmark-go must be on PATH (scripts/bench-corpus puts the build's there).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <re2/re2.h>

#include "cmd/quillmark-local/generate/generate.h"
#include "executil/executil.h"
#include "language/adapter.h"
#include "language/golang/adapter.h"
#include "model/projecttest.h"
#include "model/symbol.h"
#include "symbolicexecution/execution.h"

using namespace quillmark;
namespace fs = std::filesystem;
namespace gen = cmd::quillmark_local::generate;
using Clock = std::chrono::steady_clock;

namespace {

// A function as the table shows it: "pkg/file.go" and its Go name.
struct Key {
  std::string file, name;
  auto operator<=>(const Key&) const = default;
};

// "src/pkg/a.go" → "pkg/a.go"; a qualified model name → its last identifier.
Key keyOf(const model::AnalyzeSymbol& s) {
  std::string file = s.File != nullptr ? s.File->Path : "";
  if (file.starts_with("src/")) file = file.substr(4);
  std::string name = s.Symbol != nullptr ? s.Symbol->Name() : "";
  size_t cut = name.find_last_of("./");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  return {file, name};
}

struct Run {
  double wallSeconds = 0;
  std::map<Key, double> seconds;
  std::map<Key, int> tests;
  size_t problems = 0;
  size_t fileFailures = 0;
  std::map<Key, std::string> problemTexts;
};

Run generate(const std::string& workspace, const std::string& cache, uint64_t timeout, unsigned workers) {
  Run run;
  std::mutex mutex;
  gen::Generator generator;
  generator.CachePath = cache;
  generator.WorkspacePath = workspace;
  generator.TimeoutInSeconds = timeout;
  gen::RunOptions options;
  options.Workers = workers;
  options.Analyze = [&](const std::string& cachePath, const std::shared_ptr<model::AnalyzeSymbol>& symbol) {
    auto start = Clock::now();
    symbolicexecution::AnalyzeResultValue value = symbolicexecution::AnalyzeResult(cachePath, symbol);
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::lock_guard<std::mutex> lock(mutex);
    run.seconds[keyOf(*symbol)] = took;
    return value;
  };
  auto start = Clock::now();
  base::Result<gen::UnitTestsRun> r = gen::RunUnitTests(generator, {}, workspace, gen::FileUpdatePolicyOverwriteAll, options);
  run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (r.err != nullptr) {
    std::fprintf(stderr, "run failed: %s\n", r.err->Message().c_str());
    std::exit(1);
  }
  const model::Result& result = r.value.Result;
  if (result.Symbols.has_value()) {
    for (const auto& s : *result.Symbols) {
      model::AnalyzeSymbol as;
      as.File = s->File;
      as.Symbol = s;
      run.tests[keyOf(as)];
      run.seconds.try_emplace(keyOf(as), 0.0);
    }
  }
  if (result.Tests.has_value()) {
    for (const auto& t : *result.Tests) {
      if (t->Symbol == nullptr) continue;
      model::AnalyzeSymbol as;
      as.File = t->Symbol->File;
      as.Symbol = t->Symbol;
      ++run.tests[keyOf(as)];
    }
  }
  run.problems = result.Problems.has_value() ? result.Problems->size() : 0;
  if (result.Problems.has_value()) {
    for (const auto& p : *result.Problems) {
      if (p->Origin.Symbol == nullptr) continue;
      model::AnalyzeSymbol as;
      as.File = p->Origin.Symbol->File;
      as.Symbol = p->Origin.Symbol;
      run.problemTexts[keyOf(as)] += p->Message() + "; ";
    }
  }
  run.fileFailures = r.value.FileFailures.size();
  return run;
}

struct Ran {
  int status = -1;
  std::string out;
};

Ran runGo(const std::string& directory, const std::vector<std::string>& cmd, const std::string& gopath,
          const std::string& scratch) {
  executil::Command command;
  command.Cmd = cmd;
  command.Directory = directory;
  const char* path = std::getenv("PATH");
  command.Env = {{"PATH", path != nullptr ? path : "/usr/bin:/bin"},
                 {"HOME", scratch + "/home"},
                 {"GOCACHE", scratch + "/gocache"},
                 {"GO111MODULE", "off"},
                 {"CGO_ENABLED", "0"},
                 {"GOPATH", gopath + ":/usr/share/gocode"},
                 {"GOFLAGS", "-mod="}};
  command.CombineOutput = true;
  command.IgnoreExitError = true;
  command.Timeout = std::chrono::seconds(600);
  auto r = executil::Run(command);
  Ran ran;
  if (r.err != nullptr || !r.value.has_value()) {
    ran.out = r.err != nullptr ? r.err->Message() : "no result";
    return ran;
  }
  ran.status = r.value->ExitStatus;
  ran.out = r.value->StdOut;
  return ran;
}

struct GoCheck {
  int testFunctions = 0;   // top-level test functions in generated files
  int passed = 0;          // of those, compiled and passed
  std::map<Key, double> coverage;  // percent per function
};

GoCheck checkWithGo(const std::string& workspace, const std::string& scratch) {
  GoCheck check;
  std::set<std::string> packages;
  static const RE2 testFunc(R"(^func Test\w*\()");
  for (const auto& entry : fs::recursive_directory_iterator(workspace)) {
    std::string path = entry.path().string();
    if (!path.ends_with("_quillmark_test.go")) continue;
    packages.insert(entry.path().parent_path().string());
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      if (RE2::PartialMatch(line, testFunc)) ++check.testFunctions;
    }
  }
  static const RE2 passLine(R"(^--- PASS: Test[^/\s]* )");
  static const RE2 coverLine(R"(^(\S+):\d+:\s+(\S+)\s+([0-9.]+)%$)");
  for (const std::string& package : packages) {
    std::string profile = scratch + "/cover.out";
    fs::remove(profile);
    Ran test = runGo(package, {"go", "test", "-count=1", "-v", "-coverprofile=" + profile, "."}, workspace, scratch);
    std::istringstream lines(test.out);
    for (std::string line; std::getline(lines, line);) {
      if (RE2::PartialMatch(line, passLine)) ++check.passed;
    }
    if (!fs::exists(profile)) continue;
    Ran cover = runGo(package, {"go", "tool", "cover", "-func=" + profile}, workspace, scratch);
    std::istringstream coverLines(cover.out);
    for (std::string line; std::getline(coverLines, line);) {
      std::string file, name;
      double percent = 0;
      if (RE2::FullMatch(line, coverLine, &file, &name, &percent)) check.coverage[{file, name}] = percent;
    }
  }
  return check;
}

// Every function the corpus declares, also those the translation drops.
std::set<Key> declaredFunctions(const std::string& corpus) {
  static const RE2 funcLine(R"(^func (?:\([^)]*\) )?(\w+)[\[(])");
  std::set<Key> out;
  for (const auto& entry : fs::recursive_directory_iterator(corpus + "/src")) {
    std::string path = entry.path().string();
    if (!path.ends_with(".go") || path.ends_with("_test.go")) continue;
    std::string file = fs::relative(entry.path(), corpus + "/src").string();
    std::ifstream in(path);
    std::string name;
    for (std::string line; std::getline(in, line);) {
      if (RE2::PartialMatch(line, funcLine, &name)) out.insert({file, name});
    }
  }
  return out;
}

std::string freshCopy(const std::string& corpus, const std::string& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  fs::copy(corpus, to, fs::copy_options::recursive);
  return to;
}

}  // namespace

int main(int argc, char** argv) {
  std::string corpus = argc > 1 ? argv[1] : std::string(QUILLMARK_SOURCE_DIR) + "/bench/corpus/go";
  uint64_t timeout = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 30;
  language::golang::RegisterDefaultAdapter();

  std::string pattern = (fs::temp_directory_path() / "qm-bench-corpus-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::string scratch = pattern;
  fs::create_directories(scratch + "/home");
  fs::create_directories(scratch + "/cache");
  const std::string corpusPath = fs::canonical(corpus).string();
  {
    // The Go standard library's declarations, which the installation
    // otherwise provides in its cache directory.
    if (base::ErrorPtr err = language::SaveStandardLibrary(scratch + "/cache", *language::golang::DefaultAdapter())) {
      std::fprintf(stderr, "cannot write the standard library cache: %s\n", err->Message().c_str());
      return 1;
    }
  }

  std::string sequentialWs = freshCopy(corpusPath, scratch + "/sequential");
  Run sequential = generate(sequentialWs, scratch + "/cache", timeout, 1);
  std::string parallelWs = freshCopy(corpusPath, scratch + "/parallel");
  Run parallel = generate(parallelWs, scratch + "/cache", timeout, 0);
  GoCheck check = checkWithGo(sequentialWs, scratch);

  std::printf("%-28s %-18s %9s %6s %9s\n", "file", "function", "time ms", "tests", "coverage");
  std::vector<double> times;
  int tests = 0;
  double coverageSum = 0;
  size_t untranslated = 0;
  for (const Key& key : declaredFunctions(corpusPath)) {
    if (!sequential.seconds.contains(key)) {
      std::printf("%-28s %-18s %9s %6s %9s\n", key.file.c_str(), key.name.c_str(), "-", "-", "not translated");
      ++untranslated;
    }
  }
  for (const auto& [key, seconds] : sequential.seconds) {
    int n = sequential.tests[key];
    double cov = check.coverage.contains(key) ? check.coverage[key] : 0.0;
    std::printf("%-28s %-18s %9.1f %6d %8.1f%%\n", key.file.c_str(), key.name.c_str(), seconds * 1000, n, cov);
    times.push_back(seconds);
    tests += n;
    coverageSum += cov;
  }
  std::sort(times.begin(), times.end());
  double median = times.empty() ? 0 : (times.size() % 2 == 1 ? times[times.size() / 2]
                                                             : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2);
  double maximum = times.empty() ? 0 : times.back();
  std::printf("\nfunctions %zu (and %zu not translated), tests %d, problems %zu, file failures %zu\n", times.size(),
              untranslated, tests, sequential.problems, sequential.fileFailures);
  std::printf("mean statement coverage per explored function %.1f%%\n", times.empty() ? 0.0 : coverageSum / times.size());
  std::printf("generated test functions that compile and pass: %d of %d (%.1f%%)\n", check.passed,
              check.testFunctions, check.testFunctions == 0 ? 0.0 : 100.0 * check.passed / check.testFunctions);
  std::printf("time per function: median %.1f ms, maximum %.1f ms\n", median * 1000, maximum * 1000);
  std::printf("wall time: sequential %.2f s, parallel %.2f s (%u cores), speed-up %.2fx\n", sequential.wallSeconds,
              parallel.wallSeconds, std::thread::hardware_concurrency(),
              parallel.wallSeconds > 0 ? sequential.wallSeconds / parallel.wallSeconds : 0.0);
  bool same = sequential.tests == parallel.tests;
  std::printf("tests per function equal in both runs: %s\n", same ? "yes" : "no");
  for (const auto& [key, n] : sequential.tests) {
    auto other = parallel.tests.find(key);
    int m = other != parallel.tests.end() ? other->second : -1;
    if (m != n) {
      std::printf("  %s %s: %d tests in %.1f ms sequential, %d in %.1f ms parallel (problems: %s)\n",
                  key.file.c_str(), key.name.c_str(), n, sequential.seconds[key] * 1000, m,
                  parallel.seconds[key] * 1000, parallel.problemTexts[key].substr(0, 200).c_str());
    }
  }

  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return 0;
}
