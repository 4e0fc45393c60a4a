// Engine benchmark: explores every function of the engine's Go fixtures with
// the real translation and z3 and prints, per function, the paths explored,
// the solver queries, how many of them the answer cache took and how many ran
// in a one-shot solver process, the tests and problems found, the time spent
// waiting for the solver and the wall time.
//
//   build/release/bench/qm_bench_engine [fixture folder] [seconds per function]
//
// The folder defaults to the engine's fixtures (all *.go files there form one
// package); the time limit to 60 seconds. What the translation refused comes
// first, on standard error, one line per refused declaration.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/format.h"
#include "language/adapter.h"
#include "language/cache.h"
#include "language/golang/adapter.h"
#include "model/analyze.h"
#include "model/errors/vocabulary.h"
#include "model/language/language.h"
#include "model/project.h"
#include "solver/timing.h"
#include "solver/z3.h"
#include "symbolicexecution/execution.h"

namespace fs = std::filesystem;
namespace se = quillmark::symbolicexecution;
namespace model = quillmark::model;
namespace language = quillmark::language;

namespace {

// A temporary folder removed on every way out.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "qm-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

struct Row {
  std::string name;
  uint64_t paths = 0;
  uint64_t queries = 0;
  uint64_t cached = 0;
  uint64_t oneShot = 0;  // queries run in a one-shot solver process
  double solverSeconds = 0;
  bool timedOut = false;
  size_t tests = 0;
  size_t problems = 0;
  double seconds = 0;
  std::string note;
};

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

Row explore(const std::string& cachePath, const std::shared_ptr<model::AnalyzeSymbol>& symbol) {
  Row row;
  row.name = symbol->Symbol->Name();
  auto start = std::chrono::steady_clock::now();
  // Explorations run one at a time: the solver processes' totals before and
  // after count this one's queries.
  const auto processBefore = quillmark::solver::Z3ProcessCounters();
  try {
    // The dependencies are loaded as the driver loads them.
    auto scope = quillmark::model::ast::NewScope();
    scope.Push();
    const quillmark::model::ProjectConfiguration* configuration = symbol->Project != nullptr
                                                                      ? symbol->Project->Configuration.get()
                                                                      : nullptr;
    auto loaded = quillmark::language::LoadDependencies(configuration, cachePath, scope, *symbol->Symbol);
    auto prepared = loaded.err != nullptr
                        ? quillmark::base::Result<std::shared_ptr<se::quillmarkExecution>>{nullptr, loaded.err}
                        : se::analyzeInternal(std::move(scope), symbol, se::defaultScheduler);
    if (prepared.err) {
      row.note = prepared.err->Message();
    } else if (prepared.value == nullptr) {
      row.note = "not explored";
    } else {
      auto& ex = *prepared.value;
      auto result = se::collectResults(ex);
      row.tests = result.tests.size() + result.partialTests.size();
      row.problems = result.problems.size();
      if (result.symbolMetrics != nullptr) row.paths = result.symbolMetrics->GeneratedPaths;
      if (auto top = std::dynamic_pointer_cast<quillmark::solver::TimingSolver>(ex.Solver)) {
        row.queries = top->Counters().Queries;
        const auto process = quillmark::solver::Z3ProcessCounters();
        uint64_t solved = process.Queries - processBefore.Queries;
        row.cached = row.queries >= solved ? row.queries - solved : 0;
        row.solverSeconds = std::chrono::duration<double>(top->Counters().Total).count();
        row.oneShot = process.OneShotQueries - processBefore.OneShotQueries;
      }
      for (const auto& p : result.problems) {
        if (p != nullptr && p->Message().find(model::errors::ErrTestGenerationTimedOut->Message()) != std::string::npos) {
          row.timedOut = true;
        }
      }
      if (!result.problems.empty()) row.note = result.problems.front()->Message();
    }
  } catch (const std::exception& e) {
    row.note = std::string("raised: ") + e.what();
  }
  row.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Notes are one line in the table.
  std::replace(row.note.begin(), row.note.end(), '\n', ' ');
  if (row.note.size() > 60) row.note = row.note.substr(0, 57) + "...";
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path fixtures = argc > 1 && argv[1][0] != '\0' ? fs::path(argv[1]) : fs::path(QUILLMARK_ENGINE_FIXTURES);
  const uint64_t seconds = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 60;

  TempDir workspace;
  TempDir cache;
  if (workspace.path.empty() || cache.path.empty()) {
    std::fprintf(stderr, "cannot create temporary folders\n");
    return 1;
  }
  const fs::path package = workspace.path / "src" / "example" / "p";
  fs::create_directories(package);
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fixtures, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".go") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no Go files in %s%s%s\n", fixtures.c_str(), ec ? ": " : "", ec ? ec.message().c_str() : "");
    return 1;
  }
  for (const auto& f : files) fs::copy_file(f, package / f.filename());

  auto adapter = std::make_shared<language::golang::Adapter>(
      language::golang::ast::Frontend(QUILLMARK_GO_FRONTEND));
  language::RegisterAdapter(adapter);
  // The standard library's declarations the translated functions refer to.
  if (auto err = language::SaveStandardLibrary(cache.path.string(), *adapter)) {
    std::fprintf(stderr, "%s\n", err->Message().c_str());
    return 1;
  }

  auto project = std::make_shared<model::Project>();
  project->Configuration = std::make_shared<model::ProjectConfiguration>();
  project->Configuration->URL = workspace.path.string();
  project->Configuration->TestGeneration.TimeoutInSeconds = seconds;
  auto analyzeProject = std::make_shared<model::AnalyzeProject>();
  analyzeProject->Project = project;
  analyzeProject->LanguageID = model::language::LanguageIDGolang;
  auto symbols = adapter->Symbols(cache.path.string(), workspace.path.string(), analyzeProject, true);
  if (symbols.err) {
    std::fprintf(stderr, "%s\n", symbols.err->Message().c_str());
    return 1;
  }
  // A refused declaration's message carries the refused syntax tree and a
  // stack trace on further lines; its first line names the refusal.
  for (const auto& p : symbols.problems) {
    std::fprintf(stderr, "translation: %s\n", firstLine(p != nullptr ? p->Message() : "?").c_str());
  }

  std::vector<std::shared_ptr<model::AnalyzeSymbol>> all;
  for (const auto& [path, file] : symbols.files) {
    for (const auto& s : file->Symbols) {
      if (s->Symbol != nullptr) all.push_back(s);
    }
  }
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a->Symbol->Name() < b->Symbol->Name(); });

  std::printf("%-32s %7s %8s %7s %8s %6s %9s %9s %9s  %s\n", "function", "paths", "queries", "cached", "one-shot",
              "tests", "problems", "solver s", "seconds", "note");
  Row total;
  size_t timeouts = 0;
  for (const auto& s : all) {
    Row r = explore(cache.path.string(), s);
    std::printf("%-32s %7llu %8llu %7llu %8llu %6zu %9zu %9.3f %9.3f  %s\n", r.name.c_str(),
                static_cast<unsigned long long>(r.paths), static_cast<unsigned long long>(r.queries),
                static_cast<unsigned long long>(r.cached), static_cast<unsigned long long>(r.oneShot), r.tests,
                r.problems, r.solverSeconds, r.seconds, r.note.c_str());
    total.paths += r.paths;
    total.queries += r.queries;
    total.cached += r.cached;
    total.oneShot += r.oneShot;
    total.tests += r.tests;
    total.problems += r.problems;
    total.solverSeconds += r.solverSeconds;
    total.seconds += r.seconds;
    if (r.timedOut) ++timeouts;
  }
  std::printf("%-32s %7llu %8llu %7llu %8llu %6zu %9zu %9.3f %9.3f\n", "total",
              static_cast<unsigned long long>(total.paths), static_cast<unsigned long long>(total.queries),
              static_cast<unsigned long long>(total.cached), static_cast<unsigned long long>(total.oneShot),
              total.tests, total.problems, total.solverSeconds, total.seconds);
  std::printf("functions %zu, at their time-out %zu, queries per path %.2f\n", all.size(), timeouts,
              total.paths == 0 ? 0.0 : static_cast<double>(total.queries) / static_cast<double>(total.paths));
  return 0;
}
