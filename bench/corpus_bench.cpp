// Corpus benchmark: runs the test-generation driver with the Go adapter and
// the engine over a Go-path corpus (bench/corpus/go by default), once with one
// engine worker and once with one per core, then checks the generated tests
// with the Go toolchain. Prints per function: exploration time, the time it
// waited for the solver, number of tests and the statement coverage the
// generated tests reach; then the totals, the solver queries of both runs
// (cache hits, one-shot solver processes, solver time-outs, functions at
// their time-out), how the generated test functions ended, median and
// maximum time per function and the wall time of both runs; then every
// failing test with the start of its output, the explored functions below
// 90% coverage with what the run shows as reason, and the functions the
// translation refused.
//
// A generated test counts as passing when it passes, or when its record
// expects a problem and it panics with a panic that the Go adapter maps to
// that very problem: the Go test writer writes a test that reveals a problem
// as a plain call that panics, and the adapter's own test run reads it so.
// Each test function runs alone, in its own process of the package's test
// binary, on the files exactly as generated; the test function's name is
// the one the Go test writer gives the record. Passing tests whose record
// expects a problem are counted apart: Go raised nothing there (an integer
// overflow wraps, a nil map reads as empty).
//
// Coverage: a panic ends the test process before it writes its counters, so
// coverage is measured on a copy of the workspace in which every generated
// test function begins with "defer func() { _ = recover() }()". In that copy
// each package's test binary is built once with statement coverage (mode
// set) and run once per test function with its own profile; a block counts
// as covered when any of the package's profiles covers it, and go tool cover
// -func gives the percentage per function from the merged profile. Failing
// tests count for coverage too: the figure is what the generated tests run.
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
#include <string_view>
#include <thread>
#include <vector>

#include <re2/re2.h>

#include "cmd/quillmark-local/generate/generate.h"
#include "executil/executil.h"
#include "language/adapter.h"
#include "language/golang/adapter.h"
#include "language/golang/unittest/styler.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/projecttest.h"
#include "model/symbol.h"
#include "parser/gotest.h"
#include "solver/z3.h"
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

// "src/pkg/a.go" → "pkg/a.go".
std::string tableFile(const std::shared_ptr<model::ProjectFile>& file) {
  std::string path = file != nullptr ? file->Path : "";
  if (path.starts_with("src/")) path = path.substr(4);
  return path;
}

// The symbol's file and the last identifier of its qualified name.
Key keyOf(const std::shared_ptr<model::Symbol>& symbol) {
  std::string name = symbol != nullptr ? symbol->Name() : "";
  size_t cut = name.find_last_of("./");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  return {tableFile(symbol != nullptr ? symbol->File : nullptr), name};
}

// A problem's own text, without severity and location.
std::string problemText(const model::errors::Problem& p) { return p.Err != nullptr ? p.Err->Message() : p.Text; }

// A generated test function: where the Go test writer put it and what its
// record expects.
struct TestRecord {
  Key function;
  std::vector<std::string> expectedProblems;
};

// Package folder ("pkg", relative to src/) and test function name.
using TestName = std::pair<std::string, std::string>;

// A problem of the translation (no function of its own).
struct FileProblem {
  std::string file;  // as in the table
  std::string text;
};

struct Run {
  double wallSeconds = 0;
  std::map<Key, double> seconds;
  // The time the engine waited for the solver, per function.
  std::map<Key, double> solverSecondsOf;
  std::map<Key, int> tests;
  size_t problems = 0;
  size_t fileFailures = 0;
  std::map<Key, std::string> problemTexts;
  // Distinct problem texts of each explored function, with their counts.
  std::map<Key, std::map<std::string, int>> functionProblems;
  std::vector<FileProblem> translationProblems;
  std::map<TestName, TestRecord> records;
  // The engine's queries (cache hits included) and paths, the queries that
  // reached the solver, ran in a one-shot solver process or passed its time
  // limit, the time the engine waited for the solver, and the functions that
  // reached their time-out.
  uint64_t queries = 0;
  uint64_t paths = 0;
  solver::Z3Counters solved;
  double solverSeconds = 0;
  size_t timedOutFunctions = 0;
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
    symbolicexecution::AnalyzeResultValue value = gen::AnalyzeWithDependencies(cachePath, symbol);
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    // The problems the driver reports for the function: the engine's failure,
    // its problems and those of its tests' results. The run's result holds
    // them without the function as origin.
    std::vector<std::string> texts;
    auto add = [&](const base::ErrorPtr& err) {
      if (err == nullptr) return;
      auto problem = std::dynamic_pointer_cast<const model::errors::Problem>(err);
      texts.push_back(problem != nullptr ? problemText(*problem) : err->Message());
    };
    add(value.err);
    bool timedOut = false;
    for (const auto& err : value.problems) {
      if (model::errors::ContainsError(err, model::errors::ErrTestGenerationTimedOut)) timedOut = true;
    }
    for (const auto& err : value.problems) add(err);
    for (const auto& test : value.tests) {
      if (test == nullptr || test->Result == nullptr) continue;
      for (const auto& p : test->Result->Problems) add(p);
    }
    std::lock_guard<std::mutex> lock(mutex);
    Key key = keyOf(symbol->Symbol);
    run.seconds[key] = took;
    if (value.symbolMetrics != nullptr) {
      run.queries += value.symbolMetrics->SolverCalls;
      run.paths += value.symbolMetrics->GeneratedPaths;
      run.solverSeconds += static_cast<double>(value.symbolMetrics->SolverTime) / 1e9;
      run.solverSecondsOf[key] = static_cast<double>(value.symbolMetrics->SolverTime) / 1e9;
    }
    if (timedOut) ++run.timedOutFunctions;
    for (const std::string& text : texts) {
      run.problemTexts[key] += text + "; ";
      ++run.functionProblems[key][text];
    }
    return value;
  };
  const solver::Z3Counters before = solver::Z3ProcessCounters();
  auto start = Clock::now();
  base::Result<gen::UnitTestsRun> r = gen::RunUnitTests(generator, {}, workspace, gen::FileUpdatePolicyOverwriteAll, options);
  run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  const solver::Z3Counters after = solver::Z3ProcessCounters();
  run.solved = {after.Queries - before.Queries, after.OneShotQueries - before.OneShotQueries,
                after.ProcessesStarted - before.ProcessesStarted, after.Restarts - before.Restarts,
                after.Timeouts - before.Timeouts};
  if (r.err != nullptr) {
    std::fprintf(stderr, "run failed: %s\n", r.err->Message().c_str());
    std::exit(1);
  }
  const model::Result& result = r.value.Result;
  if (result.Symbols.has_value()) {
    for (const auto& s : *result.Symbols) {
      run.tests[keyOf(s)];
      run.seconds.try_emplace(keyOf(s), 0.0);
    }
  }
  if (result.Tests.has_value()) {
    for (const auto& t : *result.Tests) {
      if (t == nullptr || t->Symbol == nullptr) continue;
      ++run.tests[keyOf(t->Symbol)];
      // The name the writer gave the test, in the folder of its source file.
      model::AnalyzeTest named;
      named.Symbol = t->Symbol;
      named.Test = t;
      std::string folder = tableFile(t->Symbol->File);
      folder = folder.substr(0, folder.find_last_of('/') == std::string::npos ? 0 : folder.find_last_of('/'));
      TestRecord record{keyOf(t->Symbol), {}};
      if (t->Result != nullptr) {
        for (const auto& p : t->Result->Problems) {
          if (p != nullptr) record.expectedProblems.push_back(problemText(*p));
        }
      }
      run.records[{folder, language::golang::unittest::TestFunctionNameForAnalyzeTest(named)}] = std::move(record);
    }
  }
  run.problems = result.Problems.has_value() ? result.Problems->size() : 0;
  if (result.Problems.has_value()) {
    for (const auto& p : *result.Problems) {
      if (p == nullptr) continue;
      if (p->Origin.Symbol == nullptr && p->Origin.File != nullptr) {
        FileProblem problem;
        problem.file = tableFile(p->Origin.File);
        problem.text = problemText(*p);
        run.translationProblems.push_back(std::move(problem));
      }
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

// How a generated test function ended.
enum class Outcome { Passed, Revealed, Failed };

struct Failure {
  std::string package, name;
  Key function;
  std::string output;  // the first lines
  std::vector<std::string> expected;  // the problems its record expects
};

struct GoCheck {
  int testFunctions = 0;  // top-level test functions in generated files
  int passed = 0;         // passed
  int passedExpecting = 0;  // of those, tests whose record expects a problem
  int revealed = 0;       // panicked with the problem their record expects
  int failed = 0;         // everything else, also a package that did not build
  std::vector<Failure> failures;
  std::map<Key, double> coverage;  // percent per function
};

// A package with generated tests: its folder below src/ and its test
// functions in file order.
struct Package {
  std::string folder;
  std::vector<std::string> tests;
};

std::vector<Package> generatedTests(const std::string& workspace) {
  static const RE2 testFunc(R"(^func (Test\w*)\()");
  std::map<std::string, Package> packages;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(workspace + "/src")) {
    if (entry.path().string().ends_with("_quillmark_test.go")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::string folder = fs::relative(file.parent_path(), workspace + "/src").string();
    Package& package = packages[folder];
    package.folder = folder;
    std::ifstream in(file);
    std::string name;
    for (std::string line; std::getline(in, line);) {
      if (RE2::PartialMatch(line, testFunc, &name)) package.tests.push_back(name);
    }
  }
  std::vector<Package> out;
  for (auto& [folder, package] : packages) out.push_back(std::move(package));
  return out;
}

// The first lines of a test's output, without the "=== RUN" lines.
std::string firstLines(const std::string& output, int count) {
  std::istringstream lines(output);
  std::string out;
  for (std::string line; count > 0 && std::getline(lines, line);) {
    if (line.starts_with("=== RUN") || line.empty()) continue;
    out += "    " + line + "\n";
    --count;
  }
  return out;
}

// Builds the package's test binary; the failure output when it does not build.
std::string buildTestBinary(const std::string& workspace, const std::string& folder, const std::string& binary,
                            bool cover, const std::string& scratch) {
  std::vector<std::string> cmd = {"go", "test", "-c", "-o", binary};
  if (cover) cmd.insert(cmd.end(), {"-cover", "-covermode=set"});
  cmd.push_back(".");
  Ran built = runGo(workspace + "/src/" + folder, cmd, workspace, scratch);
  if (built.status == 0 && fs::exists(binary)) return "";
  return built.out.empty() ? "go test -c failed" : built.out;
}

Outcome judge(const std::string& name, const Ran& ran, const TestRecord* record) {
  auto cases = parser::ParseGoTestResult(ran.out, "");
  if (cases.err != nullptr) return Outcome::Failed;
  for (const parser::GoTestCaseResult& c : cases.value) {
    if (c.Name != name) continue;
    if (c.Status == parser::GoTestCaseStatusPassed) return Outcome::Passed;
    if (c.Status != parser::GoTestCaseStatusFailed || record == nullptr) return Outcome::Failed;
    std::string_view problem = language::golang::ProblemOfPanic(c.Panic);
    if (problem.empty()) return Outcome::Failed;
    for (const std::string& expected : record->expectedProblems) {
      if (expected == problem) return Outcome::Revealed;
    }
    return Outcome::Failed;
  }
  return Outcome::Failed;
}

// The pass check on the files exactly as generated.
void checkOutcomes(const std::string& workspace, const std::vector<Package>& packages,
                   const std::map<TestName, TestRecord>& records, const std::string& scratch, GoCheck& check) {
  for (const Package& package : packages) {
    check.testFunctions += static_cast<int>(package.tests.size());
    std::string binary = scratch + "/bin/" + std::to_string(&package - packages.data()) + ".test";
    std::string directory = workspace + "/src/" + package.folder;
    std::string buildFailure = buildTestBinary(workspace, package.folder, binary, false, scratch);
    for (const std::string& name : package.tests) {
      auto record = records.find({package.folder, name});
      const TestRecord* r = record != records.end() ? &record->second : nullptr;
      Ran ran;
      if (buildFailure.empty()) {
        ran = runGo(directory, {binary, "-test.run", "^" + name + "$", "-test.v", "-test.timeout", "60s"}, workspace,
                    scratch);
      } else {
        ran.out = buildFailure;
      }
      switch (buildFailure.empty() ? judge(name, ran, r) : Outcome::Failed) {
        case Outcome::Passed:
          ++check.passed;
          if (r != nullptr && !r->expectedProblems.empty()) ++check.passedExpecting;
          break;
        case Outcome::Revealed:
          ++check.revealed;
          break;
        case Outcome::Failed:
          ++check.failed;
          check.failures.push_back({package.folder, name, r != nullptr ? r->function : Key{}, firstLines(ran.out, 6),
                                    r != nullptr ? r->expectedProblems : std::vector<std::string>{}});
          break;
      }
    }
  }
}

// The measuring copy: every generated test function recovers from a panic,
// so that the statements it ran before are counted.
void insertRecover(const std::string& workspace) {
  static const RE2 testHead(R"(^func Test\w*\(\w+ \*testing\.T\) \{\s*$)");
  for (const auto& entry : fs::recursive_directory_iterator(workspace + "/src")) {
    std::string path = entry.path().string();
    if (!path.ends_with("_quillmark_test.go")) continue;
    std::string text;
    {
      std::ifstream in(path);
      for (std::string line; std::getline(in, line);) {
        text += line + "\n";
        if (RE2::FullMatch(line, testHead)) text += "\tdefer func() { _ = recover() }()\n";
      }
    }
    std::ofstream(path, std::ios::trunc) << text;
  }
}

// Merges "go test" coverage profiles of mode set: a block is covered when
// one profile counts it. Blocks keep the order of their first appearance.
class MergedProfile {
 public:
  void Add(const std::string& profile) {
    static const RE2 block(R"((.+:\d+\.\d+,\d+\.\d+ \d+) (\d+))");
    std::ifstream in(profile);
    std::string head;
    int count = 0;
    for (std::string line; std::getline(in, line);) {
      if (!RE2::FullMatch(line, block, &head, &count)) continue;
      auto [at, added] = covered_.try_emplace(head, false);
      if (added) order_.push_back(head);
      at->second = at->second || count > 0;
    }
  }
  bool Empty() const { return order_.empty(); }
  void Write(const std::string& path) const {
    std::ofstream out(path, std::ios::trunc);
    out << "mode: set\n";
    for (const std::string& head : order_) out << head << " " << (covered_.at(head) ? 1 : 0) << "\n";
  }

 private:
  std::map<std::string, bool> covered_;
  std::vector<std::string> order_;
};

void measureCoverage(const std::string& workspace, const std::vector<Package>& packages, const std::string& scratch,
                     GoCheck& check) {
  insertRecover(workspace);
  static const RE2 coverLine(R"(^(\S+):\d+:\s+(\S+)\s+([0-9.]+)%$)");
  for (const Package& package : packages) {
    std::string tag = std::to_string(&package - packages.data());
    std::string binary = scratch + "/bin/" + tag + ".cover.test";
    std::string directory = workspace + "/src/" + package.folder;
    if (std::string failure = buildTestBinary(workspace, package.folder, binary, true, scratch); !failure.empty()) {
      std::printf("coverage of %s not measured, its measuring copy does not build:\n%s", package.folder.c_str(),
                  firstLines(failure, 6).c_str());
      continue;
    }
    MergedProfile merged;
    for (size_t i = 0; i < package.tests.size(); ++i) {
      std::string profile = scratch + "/profiles/" + tag + "-" + std::to_string(i) + ".out";
      runGo(directory,
            {binary, "-test.run", "^" + package.tests[i] + "$", "-test.timeout", "60s", "-test.coverprofile=" + profile},
            workspace, scratch);
      merged.Add(profile);
    }
    if (merged.Empty()) continue;
    std::string profile = scratch + "/profiles/" + tag + ".merged.out";
    merged.Write(profile);
    Ran cover = runGo(directory, {"go", "tool", "cover", "-func=" + profile}, workspace, scratch);
    std::istringstream coverLines(cover.out);
    for (std::string line; std::getline(coverLines, line);) {
      std::string file, name;
      double percent = 0;
      if (RE2::FullMatch(line, coverLine, &file, &name, &percent)) check.coverage[{file, name}] = percent;
    }
  }
}

GoCheck checkWithGo(const std::string& workspace, const std::string& measuring,
                    const std::map<TestName, TestRecord>& records, const std::string& scratch) {
  GoCheck check;
  fs::create_directories(scratch + "/bin");
  fs::create_directories(scratch + "/profiles");
  std::vector<Package> packages = generatedTests(workspace);
  checkOutcomes(workspace, packages, records, scratch, check);
  measureCoverage(measuring, packages, scratch, check);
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

// A problem text on one line: without the stack trace an internal error
// carries, its lines joined (also those of the quoted record dump the data
// of an internal error is: "\n" and "\"" escapes are read), the record
// printer's indentation dropped, and cut after length bytes.
std::string compact(const std::string& text, size_t length) {
  std::string cut;
  std::string_view rest = std::string_view(text).substr(0, text.find("\nStacktrace:"));
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '\\' && i + 1 < rest.size() && (rest[i + 1] == 'n' || rest[i + 1] == '"')) {
      cut += rest[i + 1] == 'n' ? '\n' : '"';
      ++i;
    } else {
      cut += rest[i];
    }
  }
  std::string out;
  bool space = false;
  for (size_t i = 0; i < cut.size(); ++i) {
    char c = cut[i];
    // ".  " at a line start is one level of the record printer's indentation.
    bool indent = c == '.' && (i + 1 < cut.size() && cut[i + 1] == ' ') && (out.empty() || space);
    if (c == '\n' || c == '\t' || c == ' ' || indent) {
      space = true;
      continue;
    }
    // No space before the closing quote of the dump.
    if (space && !out.empty() && !(c == '"' && i + 1 == cut.size())) out += ' ';
    space = false;
    out += c;
  }
  if (out.size() > length) out = out.substr(0, length) + "...";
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
  std::string measuringWs = freshCopy(sequentialWs, scratch + "/measuring");
  GoCheck check = checkWithGo(sequentialWs, measuringWs, sequential.records, scratch);

  std::printf("%-28s %-18s %9s %9s %6s %9s\n", "file", "function", "time ms", "solver ms", "tests", "coverage");
  std::vector<double> times;
  int tests = 0;
  double coverageSum = 0;
  std::vector<Key> refused;
  for (const Key& key : declaredFunctions(corpusPath)) {
    if (!sequential.seconds.contains(key)) {
      std::printf("%-28s %-18s %9s %9s %6s %9s\n", key.file.c_str(), key.name.c_str(), "-", "-", "-", "not translated");
      refused.push_back(key);
    }
  }
  for (const auto& [key, seconds] : sequential.seconds) {
    int n = sequential.tests[key];
    double cov = check.coverage.contains(key) ? check.coverage[key] : 0.0;
    auto solverIt = sequential.solverSecondsOf.find(key);
    const double solverMs = solverIt != sequential.solverSecondsOf.end() ? solverIt->second * 1000 : 0.0;
    std::printf("%-28s %-18s %9.1f %9.1f %6d %8.1f%%\n", key.file.c_str(), key.name.c_str(), seconds * 1000, solverMs,
                n, cov);
    times.push_back(seconds);
    tests += n;
    coverageSum += cov;
  }
  std::sort(times.begin(), times.end());
  double median = times.empty() ? 0 : (times.size() % 2 == 1 ? times[times.size() / 2]
                                                             : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2);
  double maximum = times.empty() ? 0 : times.back();
  std::printf("\nfunctions %zu (and %zu not translated), tests %d, problems %zu, file failures %zu\n", times.size(),
              refused.size(), tests, sequential.problems, sequential.fileFailures);
  std::printf("mean statement coverage per explored function %.1f%%\n", times.empty() ? 0.0 : coverageSum / times.size());
  int good = check.passed + check.revealed;
  std::printf("generated test functions that pass or reveal their expected problem: %d of %d (%.1f%%)\n", good,
              check.testFunctions, check.testFunctions == 0 ? 0.0 : 100.0 * good / check.testFunctions);
  std::printf("  passed %d (%d of them expect a problem that Go does not raise), revealed their expected problem %d, "
              "failed %d\n",
              check.passed, check.passedExpecting, check.revealed, check.failed);
  std::printf("time per function: median %.1f ms, maximum %.1f ms\n", median * 1000, maximum * 1000);
  std::printf("wall time: sequential %.2f s, parallel %.2f s (%u cores), speed-up %.2fx\n", sequential.wallSeconds,
              parallel.wallSeconds, std::thread::hardware_concurrency(),
              parallel.wallSeconds > 0 ? sequential.wallSeconds / parallel.wallSeconds : 0.0);
  for (const auto* run : {&sequential, &parallel}) {
    const uint64_t hits = run->queries >= run->solved.Queries ? run->queries - run->solved.Queries : 0;
    std::printf("solver, %s run: queries %llu (%.2f per path), answered from the cache %llu, one-shot processes %llu, "
                "solver time-outs %llu, waiting for the solver %.2f s, functions at their time-out %zu\n",
                run == &sequential ? "sequential" : "parallel", static_cast<unsigned long long>(run->queries),
                run->paths == 0 ? 0.0 : static_cast<double>(run->queries) / static_cast<double>(run->paths),
                static_cast<unsigned long long>(hits), static_cast<unsigned long long>(run->solved.OneShotQueries),
                static_cast<unsigned long long>(run->solved.Timeouts), run->solverSeconds, run->timedOutFunctions);
  }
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

  std::printf("\nfailing generated tests: %zu\n", check.failures.size());
  for (const Failure& f : check.failures) {
    std::string expects;
    for (const std::string& e : f.expected) expects += (expects.empty() ? "" : ", ") + compact(e, 80);
    std::printf("  %s %s (%s %s; expects %s)\n%s", f.package.c_str(), f.name.c_str(), f.function.file.c_str(),
                f.function.name.c_str(), expects.empty() ? "no problem" : expects.c_str(), f.output.c_str());
  }

  const std::string timedOut = model::errors::ErrTestGenerationTimedOut->Message();
  std::printf("\nexplored functions below 90%% statement coverage:\n");
  for (const auto& [key, seconds] : sequential.seconds) {
    double cov = check.coverage.contains(key) ? check.coverage[key] : 0.0;
    if (cov >= 90.0) continue;
    std::vector<std::string> reasons;
    auto problems = sequential.functionProblems.find(key);
    bool timeoutReached = seconds >= static_cast<double>(timeout);
    if (problems != sequential.functionProblems.end()) {
      for (const auto& [text, count] : problems->second) {
        if (text.find(timedOut) != std::string::npos) {
          timeoutReached = true;
          continue;
        }
        reasons.push_back(compact(text, 100) + (count > 1 ? " (" + std::to_string(count) + "×)" : ""));
      }
    }
    if (timeoutReached) reasons.insert(reasons.begin(), "time-out reached");
    if (reasons.empty()) reasons.push_back("statements not reached");
    std::printf("  %-28s %-18s %5.1f%%", key.file.c_str(), key.name.c_str(), cov);
    for (size_t i = 0; i < reasons.size(); ++i) std::printf("%s%s", i == 0 ? "  " : "; ", reasons[i].c_str());
    std::printf("\n");
  }

  // The translation reports its problems per file, without the function or
  // a line, so they are shown with the file's refused functions.
  std::printf("\nfunctions the translation refused, by file, with the translation's problems of the file:\n");
  std::map<std::string, std::vector<std::string>> refusedByFile;
  for (const Key& key : refused) refusedByFile[key.file].push_back(key.name);
  std::map<std::string, std::map<std::string, int>> problemsByFile;
  std::vector<std::string> problemFiles;
  for (const FileProblem& p : sequential.translationProblems) {
    if (!problemsByFile.contains(p.file) && !refusedByFile.contains(p.file)) problemFiles.push_back(p.file);
    ++problemsByFile[p.file][compact(p.text, 160)];
  }
  for (const auto& [file, names] : refusedByFile) problemFiles.insert(problemFiles.begin(), file);
  std::sort(problemFiles.begin(), problemFiles.end());
  problemFiles.erase(std::unique(problemFiles.begin(), problemFiles.end()), problemFiles.end());
  for (const std::string& file : problemFiles) {
    std::string names;
    for (const std::string& name : refusedByFile[file]) names += (names.empty() ? "" : ", ") + name;
    std::printf("  %s: %s\n", file.c_str(), names.empty() ? "(no function refused)" : names.c_str());
    if (problemsByFile[file].empty()) std::printf("    no problem reported\n");
    for (const auto& [text, count] : problemsByFile[file]) {
      std::printf("    %s%s\n", text.c_str(), count > 1 ? (" (" + std::to_string(count) + "×)").c_str() : "");
    }
  }

  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return 0;
}
