// The test-generation driver: project records, the adapters' symbols, the
// parallel exploration, numbering, rendering, merging, writing and stale
// deletion of test files.
#include "cmd/quillmark-local/generate/generate.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <mutex>
#include <set>
#include <utility>

#include "base/format.h"
#include "base/shutdown.h"
#include "cmd/quillmark-local/format/format.h"
#include "cmd/quillmark-local/generate/files.h"
#include "cmd/quillmark-local/generate/sources.h"
#include "cmd/quillmark-local/generate/workers.h"
#include "language/adapter.h"
#include "language/cache.h"
#include "language/fileutil.h"
#include "language/testfile.h"
#include "log/log.h"
#include "model/ast/kinds.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/projecttest.h"
#include "model/symbol.h"
#include "symbolicexecution/analyze.h"

namespace quillmark::cmd::quillmark_local::generate {

using base::ErrorPtr;
using language::AdapterPtr;

namespace {

// The rendering of one source file: the test file's path and content.
struct Rendered {
  // Test directory joined with the adapter's own path for the file; RunUnitTests makes it absolute
  // before it touches the disk.
  std::string path;
  std::string data;
  std::vector<uint64_t> leftOut;  // the IDs of the tests not in data
};

}  // namespace

// ---- project records ----

base::Result<Initialized> InitProject(const Generator& generator, const model::AnalyzeFilters& constFilters) {
  // A working copy: the caller's filters stay untouched, and the configuration below records the
  // copy as it stands after the matching.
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
  // Each call builds its own scope and moves it into the engine, so explorations on different
  // threads share no scope. The dependencies have to be loaded into it before the move.
  auto scope = model::ast::NewScope();
  scope.Push();
  if (symbol != nullptr && symbol->Symbol != nullptr) {
    const model::ProjectConfiguration* configuration = symbol->Project != nullptr ? symbol->Project->Configuration.get()
                                                                                  : nullptr;
    if (auto loaded = language::LoadDependencies(configuration, cachePath, scope, *symbol->Symbol); loaded.err) {
      // A load failure travels in the value instead of being thrown. Generate then records it as
      // the function's one problem, with no tests and an incomplete exploration, so a later merge
      // keeps the function's earlier tests.
      symbolicexecution::AnalyzeResultValue failed;
      failed.err = loaded.err;
      return failed;
    }
  }
  return symbolicexecution::AnalyzeResult(std::move(scope), symbol);
}

GeneratorUnitTests::GeneratorUnitTests(Generator generator, RunOptions options)
    : generator_(std::move(generator)), options_(std::move(options)) {
  // Filled in on the member copy, so Generate can call Analyze without a check; calling an empty
  // std::function would throw. The caller's options do not change.
  if (!options_.Analyze) options_.Analyze = AnalyzeWithDependencies;
}

// Flattens the symbols file by file into one list, whose order decides the order of everything
// Generate adds to the result. The call also replaces the stored adapter failures and source
// problems, so AdapterFailures() and SourceProblems() have to be read after it.
std::vector<std::shared_ptr<model::AnalyzeSymbol>> GeneratorUnitTests::Symbols(
    model::Result& result, const std::vector<AdapterPtr>& adapters,
    const std::shared_ptr<model::AnalyzeProject>& project) {
  SourceFiles found = CollectSourceFiles(generator_, SourceQuery::Symbols, "Unit test generation", result, adapters,
                                         project);
  adapterFailures_ = std::move(found.adapterFailures);
  sourceProblems_ = std::move(found.sourceProblems);
  std::vector<std::shared_ptr<model::AnalyzeSymbol>> symbols;
  for (const auto& file : found.files) symbols.insert(symbols.end(), file->Symbols.begin(), file->Symbols.end());
  return symbols;
}

// Works in passes: jobs are prepared on the calling thread, explored in parallel with each worker
// writing to its own job, then collected on the calling thread again. Because result and outcomes_
// are touched in the last pass alone, they need no lock. The entries of symbols must not be null.
TestsByFile GeneratorUnitTests::Generate(model::Result& result,
                                         const std::vector<std::shared_ptr<model::AnalyzeSymbol>>& symbols) {
  const std::map<model::language::Language, AdapterPtr> lookup = LookupOf(AdaptersOf(options_));

  // What each symbol needs before exploration, decided on this thread in
  // list order so that a missing adapter raises as it would one by one.
  struct Job {
    AdapterPtr adapter;
    bool explore = false;
    // Stays false for a function without a body and for one that a stop request skipped or cut
    // short. Such a job gets no entry in outcomes_, which the merge later reads as Keep.
    bool ran = false;
    bool complete = false;
    std::vector<ErrorPtr> problems;
    std::vector<symbolicexecution::ProjectTestPtr> found;
    std::string noTests;  // why found is empty, when the engine says
  };
  std::vector<Job> jobs(symbols.size());
  for (size_t i = 0; i < symbols.size(); ++i) {
    const auto& symbol = symbols[i];
    const model::language::Language language =
        symbol->File != nullptr ? symbol->File->Language
                                                                 : model::language::Language{};
    jobs[i].adapter = AdapterOf(lookup, language);
    const model::ast::FunctionPtr& function = symbol->Symbol != nullptr ? symbol->Symbol->Function : nullptr;
    jobs[i].explore = function != nullptr && function->Body != nullptr;
    // Set here, before the workers start, so that the exploration finds the file on the inner
    // symbol as well.
    if (jobs[i].explore) symbol->Symbol->File = symbol->File;
  }

  // Symbols without a body are reported here in list order and never reach the engine. An abstract
  // function is expected to have none, so it gets the plain line without the error; neither case
  // adds a problem to the result.
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (jobs[i].explore) continue;
    const model::ast::FunctionPtr& function = symbols[i]->Symbol != nullptr ? symbols[i]->Symbol->Function : nullptr;
    const std::string name = ReadableName(*jobs[i].adapter, *symbols[i]);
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
  // The lambda works on jobs[i] in place, which is sound because the vector got its full size
  // before the threads started and each index has its own element. Logging is shared, hence the
  // mutex.
  ParallelFor(symbols.size(), WorkerCount(options_.Workers, symbols.size()), [&](size_t i) {
    Job& job = jobs[i];
    if (!job.explore || base::ShutdownRequested()) return;
    const auto& symbol = symbols[i];
    symbolicexecution::AnalyzeResultValue value;
    // A raise inside one exploration fails that function alone.
    try {
      value = options_.Analyze(generator_.CachePath, symbol);
    } catch (const std::exception& failure) {
      value = symbolicexecution::AnalyzeResultValue{};
      value.err = RaisedError(failure);
    }
    // A stop cuts the exploration short and kills its solvers: what it left
    // (failed queries, no tests) is no finding about the function.
    if (base::ShutdownRequested()) {
      std::lock_guard lock(logMutex);
      log::Infof("%s: stopped before its exploration ended", ReadableName(*job.adapter, *symbol));
      return;
    }
    job.ran = true;
    job.complete = value.err == nullptr;
    if (value.err != nullptr) {
      job.problems.push_back(value.err);
    } else {
      job.problems = value.problems;
      job.found = value.tests;
      job.noTests = symbolicexecution::NoTestsReason(value);
      // The engine's own problems come first, followed by those of each test in test order. They
      // are read after ConvertErrorsToMessages has run on that test's result.
      for (const auto& test : job.found) {
        if (test == nullptr || test->Result == nullptr) continue;
        test->Result->ConvertErrorsToMessages();
        job.problems.insert(job.problems.end(), test->Result->Problems.begin(), test->Result->Problems.end());
      }
    }
    // Can turn complete from true to false but never back: one unconfirming problem is enough. A
    // function with 3 tests and one such problem ends as {3, false}, so its new tests are added to
    // the earlier ones instead of replacing them.
    for (const ErrorPtr& problem : job.problems) job.complete = job.complete && !Unconfirming(problem);
    symbol->Symbol->Metrics = value.symbolMetrics;

    const std::string name = ReadableName(*job.adapter, *symbol);
    // Held to the end of the lambda, so the lines of two functions cannot mix.
    std::lock_guard lock(logMutex);
    log::Infof("%s: computing test cases", name);
    log::Infof("%s: found %d problems", name, job.problems.size());
    for (const ErrorPtr& problem : job.problems) {
      log::Infof("%s", ProblemLine(generator_.FeatureFlags, job.adapter.get(), problem, symbol.get()));
    }
    if (!job.noTests.empty()) log::Infof("%s: no tests: %s", name, job.noTests);
    log::Infof("%s: computed %d unit tests", name, job.found.size());
  });

  TestsByFile tests;
  for (size_t i = 0; i < symbols.size(); ++i) {
    const auto& symbol = symbols[i];
    Job& job = jobs[i];
    if (!job.ran) continue;
    for (const ErrorPtr& problem : job.problems) result.AddProblem(problem);
    // Keyed by the address of the symbol record, not by name. A lookup needs the very same
    // records, still alive; RunUnitTests keeps them in its symbols list until it has merged.
    outcomes_[symbol.get()] = Outcome{job.found.size(), job.complete};
    std::vector<std::shared_ptr<model::ProjectTest>> added;
    for (const auto& test : job.found) {
      if (test == nullptr) continue;
      auto analyzeTest = std::make_shared<model::AnalyzeTest>();
      // Copies the AnalyzeSymbol part, so that the test record carries the same file, project and
      // symbol as the function it was found for.
      static_cast<model::AnalyzeSymbol&>(*analyzeTest) = *symbol;
      analyzeTest->Test = test;
      test->Symbol = symbol->Symbol;
      // A path gets its entry together with its first test, so no list in the map is empty. The
      // rendering relies on this when it takes the front of the list. A symbol with tests must
      // have a File.
      tests[symbol->File->Path].push_back(std::move(analyzeTest));
      added.push_back(test);
    }
    result.AddTests(added);
  }
  return tests;
}

// After the exploration, each source file goes through the same steps: render, resolve the target
// path, read what is on disk, then create, merge, delete or leave alone. A failure in one file is
// logged, collected in FileFailures and followed by the next file.
base::Result<UnitTestsRun> RunUnitTests(const Generator& generator, const model::AnalyzeFilters& filters,
                                        const std::string& testDirectory, FileUpdatePolicy policy,
                                        const RunOptions& options) {
  GeneratorUnitTests run(generator, options);
  base::Result<Initialized> init = InitProject(generator, filters);
  if (init.err != nullptr) return init.err;
  UnitTestsRun outcome;
  // Result is moved out, while init.value.Project stays in use: it goes to Symbols and later
  // serves as the project of files that carry none.
  outcome.Result = std::move(init.value.Result);
  model::Result& result = outcome.Result;

  const std::vector<AdapterPtr> adapters = AdaptersOf(options);
  const std::map<model::language::Language, AdapterPtr> lookup = LookupOf(adapters);

  std::vector<std::shared_ptr<model::AnalyzeSymbol>> symbols = run.Symbols(result, adapters, init.value.Project);
  // Every source file the adapters handed over, with or without functions.
  std::map<std::string, std::shared_ptr<model::ProjectFile>> analysed;
  // Read after Symbols, since InitProject sets no Files. Where two records have the same path,
  // emplace keeps the first.
  if (result.Files.has_value()) {
    for (const auto& file : *result.Files) {
      if (file != nullptr) analysed.emplace(file->Path, file);
    }
  }
  TestsByFile tests = run.Generate(result, symbols);
  // A run stopped half-way has explored only part of the functions: it
  // writes and deletes nothing.
  if (base::ShutdownRequested()) {
    outcome.Interrupted = true;
    return outcome;
  }

  // Runs on across files: if a.x has 2 tests and b.x has 1, they get 1, 2 and 3. Numbers are given
  // before the adapter renders, so a file whose rendering fails still uses up its own.
  uint64_t nextID = 1;
  std::vector<std::string> sourcePaths;
  for (const auto& [path, list] : tests) sourcePaths.push_back(path);  // std::map: ascending byte order

  auto render = [&](const std::string& source) -> base::Result<Rendered> {
    std::vector<std::shared_ptr<model::AnalyzeTest>>& list = tests[source];
    // Sorted before numbering, so the IDs follow this order; tests that compare equal stay in the
    // order the engine found them.
    std::stable_sort(list.begin(), list.end(), model::AnalyzeTestByOrder{});
    for (const auto& t : list) t->Test->ID = nextID++;
    const auto& first = list.front();
    AdapterPtr adapter = AdapterOf(lookup, first->File->Language);
    // A raise while rendering fails this file alone.
    base::Result<model::UnitTestFile> file{model::UnitTestFile{}, nullptr};
    try {
      file = adapter->GenerateUnitTest(generator.CachePath, "", list);
    } catch (const std::exception& failure) {
      file = base::Result<model::UnitTestFile>(RaisedError(failure));
    }
    if (file.err != nullptr) {
      return base::NewError(base::Format("could not generate unit test file for %q: %s", source,
                                         EmbeddedErrorText(generator.FeatureFlags, file.err)));
    }
    std::string path = language::fileutil::JoinPath(testDirectory, file.value.Path);
    return Rendered{path, file.value.Data, file.value.LeftOut};
  };

  const Workspace workspace(generator.WorkspacePath);
  outcome.AdapterFailures = run.AdapterFailures();

  // A filter that names functions or a region makes every file's list of
  // functions partial: the run then judges no other function's tests.
  bool partialFiles = false;
  // One such filter is enough to set the flag for the whole run. It then blocks the deletion of
  // test files and makes merges keep tests that belong to no known function.
  for (const model::AnalyzeFilter& f : filters) partialFiles = partialFiles || !f.Symbol.empty() || f.Range.has_value();

  // Folders (absolute) whose sources the adapters reported problems for; a
  // problem without a file taints every folder.
  std::set<std::string> troubledFolders;
  bool troubledAll = false;
  for (const ErrorPtr& problem : run.SourceProblems()) {
    std::string file = ProblemFile(problem);
    if (file.empty()) {
      troubledAll = true;
    } else {
      // Both sides of the comparison are made absolute and cleaned, or equal folders would not
      // match. With workspace /w, a problem in src/a.x puts /w/src in the set. Then src/b.x counts
      // as not cleanly analysed too, while src/sub/c.x is unaffected.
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
  // Counts the functions that have a body, so a source holding nothing but abstract functions
  // yields 0, the same as an empty one.
  auto bodiesOf = [&](const std::string& source) {
    size_t n = 0;
    for (const auto& symbol : symbolsOfSource[source]) {
      if (symbol->Symbol != nullptr && symbol->Symbol->Function != nullptr && symbol->Symbol->Function->Body != nullptr) {
        ++n;
      }
    }
    return n;
  };

  // Joins sources with tests and sources merely analysed, because the latter may have an old test
  // file to tidy. The set is again in ascending byte order, which keeps the numbering in render in
  // that order.
  std::set<std::string> sources(sourcePaths.begin(), sourcePaths.end());
  for (const auto& [path, file] : analysed) sources.insert(path);
  // The adapter of a source file: that of its language.
  auto adapterOfSource = [&](const std::string& source) -> AdapterPtr {
    if (auto it = tests.find(source); it != tests.end() && !it->second.empty()) {
      return AdapterOf(lookup, it->second.front()->File->Language);
    }
    if (auto it = analysed.find(source); it != analysed.end()) return AdapterOf(lookup, it->second->Language);
    return nullptr;
  };
  const std::string testRoot = language::fileutil::CleanPath(testDirectory);
  std::vector<ErrorPtr>& failures = outcome.FileFailures;
  // The tests that could not be written: they are no tests of the result.
  std::set<uint64_t> leftOut;

  for (const std::string& source : sources) {
    const std::string shown = ShownPath(source);
    // Checked between files: the file in progress is finished, files already written stay, and the
    // remaining ones are not touched.
    if (base::ShutdownRequested()) {
      outcome.Interrupted = true;
      break;
    }
    const bool hasTests = tests.contains(source);
    std::optional<Rendered> fresh;
    if (hasTests) {
      base::Result<Rendered> rendered = render(source);
      if (rendered.err != nullptr) {
        log::Errorf("%s: %s", shown, FileErrorText(rendered.err));
        failures.push_back(rendered.err);
        continue;
      }
      fresh = std::move(rendered.value);
      leftOut.insert(fresh->leftOut.begin(), fresh->leftOut.end());
    } else if (policy != FileUpdatePolicyOverwriteAll) {
      // Past this point, a missing fresh means that the policy is FileUpdatePolicyOverwriteAll and
      // that the source gave no tests in this run.
      continue;
    }

    const AdapterPtr adapter = adapterOfSource(source);
    if (adapter == nullptr) continue;
    std::string path;
    if (fresh.has_value()) {
      path = workspace.absolute(fresh->path);
    } else {
      // The lookup cannot fail: a source without tests can have entered the set from analysed
      // alone.
      const auto& file = analysed.at(source);
      const model::Project& project = file->Project != nullptr ? *file->Project : *init.value.Project->Project;
      std::optional<std::string> stale = adapter->GeneratedTestFile(project, *file);
      if (!stale.has_value()) continue;
      path = language::fileutil::CleanPath(language::fileutil::JoinPath(testRoot, *stale));
    }
    const std::string name = ShownPath(BaseName(path));
    const std::string folder = language::fileutil::DirPath(path);
    if (!workspace.holdsFolder(folder)) {
      // A target outside the workspace is a failure when there is something to write. With nothing
      // to write, the file is passed over silently.
      if (!fresh.has_value()) continue;
      ErrorPtr err = base::NewError(base::Format("%q lies outside the workspace %q", path, workspace.path));
      log::Errorf("%s: could not write unit test file to %s: %s", shown, name, FileErrorText(err));
      failures.push_back(err);
      continue;
    }

    OnDisk disk = ReadTestFile(path, [&](std::string_view text) { return adapter->IsGeneratedTestFile(text); });
    if (disk.kind == OnDisk::Missing && !fresh.has_value()) continue;
    if (disk.kind == OnDisk::Unusable) {
      if (!fresh.has_value()) continue;
      log::Errorf("%s: could not write unit test file to %s: %s", shown, name, FileErrorText(disk.err));
      failures.push_back(disk.err);
      continue;
    }
    // Left alone even when there are new tests for this source. It is a warning and not a file
    // failure, so it does not count in FileFailures, and the tests stay in the result.
    if (disk.kind == OnDisk::Foreign) {
      log::Write(log::Level::Warning,
                 base::Format("%s: left %s as it is: it does not begin with %q, so it is not a file quillmark wrote",
                              shown, name, std::string(language::GeneratedFileMarker)));
      continue;
    }

    std::string data;
    // What the log tells once the file is written.
    std::vector<std::string> written;
    if (disk.kind == OnDisk::Missing) {
      written.push_back(base::Format("%s: generated unit test file %s", shown, name));
      data = adapter->MarkGeneratedTestFile(fresh->data);
    } else {
      const bool clean = cleanlyAnalysed(source);
      const size_t bodies = bodiesOf(source);
      // No new tests and no function with a body: the old test file is a candidate for deletion.
      // If bodies remain, the code goes on to the merge, which can still remove tests of functions
      // that are gone.
      if (!fresh.has_value() && bodies == 0) {
        if (!analysed.contains(source)) continue;
        if (!clean || partialFiles) {
          log::Infof("%s: kept unit test file %s: %s", shown, name,
                     !clean ? "the source could not be analysed without errors"
                            : "the filter selects some of its functions");
          continue;
        }
        // Cuts the workspace prefix for the log. For /w and /w/t/a.x it drops 3 characters, giving
        // t/a.x; the root already ends in its slash, so there 1 is enough.
        std::string relative = path.substr(workspace.path == "/" ? 1 : workspace.path.size() + 1);
        log::Infof("Deleting unit test file %q", relative);
        if (::unlink(path.c_str()) != 0) {
          // Saved before the logging call, which may itself change errno.
          int e = errno;
          log::Errorf("Failed to remove unit test file %q", path);
          failures.push_back(base::NewError(OSError("remove", path, e)));
        }
        continue;
      }

      // Merge: the functions of this run replace their earlier tests when
      // their exploration ran to its end; the rest keep theirs.
      language::MergeRequest request;
      request.existing = disk.data;
      request.rendered = fresh.has_value() ? fresh->data : "";
      // When the list of functions may be incomplete, a test without a known owner is no proof
      // that its function was removed, so it is kept.
      request.keepUnowned = partialFiles || !clean;
      for (const auto& symbol : symbolsOfSource[source]) {
        auto it = run.Outcomes().find(symbol.get());
        // Keep covers functions not explored and those explored without finding tests, even if
        // complete. An outcome of 3 tests gives Replace when complete and More when not.
        language::MergeAction action = language::MergeAction::Keep;
        if (it != run.Outcomes().end() && it->second.tests > 0) {
          action = it->second.complete ? language::MergeAction::Replace : language::MergeAction::More;
        }
        request.owners.push_back({symbol->Symbol, action});
      }
      base::Result<language::MergeResult> merged = adapter->MergeUnitTestFile(request);
      if (merged.err != nullptr) {
        log::Errorf("%s: kept unit test file %s: could not merge the new tests into it: %s", shown, name,
                    FileErrorText(merged.err));
        failures.push_back(merged.err);
        continue;
      }
      data = adapter->MarkGeneratedTestFile(merged.value.data);
      // Compared after marking, since the text on disk carries the marker too. If nothing changed,
      // the file is not rewritten and no update is logged.
      if (data == disk.data) continue;
      written.push_back(base::Format("%s: updated unit test file %s", shown, name));
      if (merged.value.kept > 0 || merged.value.dropped > 0) {
        written.push_back(
            base::Format("%s: replaced %d earlier unit tests, kept %d of functions this run did not explore or finish",
                         shown, merged.value.replaced, merged.value.kept));
      }
    }

    // The prepared lines are logged after a successful write; on a failed one they are dropped,
    // and WriteTestFile has the failures list to report to.
    if (WriteTestFile(workspace, source, path, data, failures)) {
      for (const std::string& line : written) log::Infof("%s", line);
    }
  }
  if (!leftOut.empty() && result.Tests.has_value()) {
    // Matching by ID works because render numbered the tests, each number being used once per run.
    // Tests of a file whose rendering failed are not in leftOut and remain in the result.
    std::erase_if(*result.Tests, [&](const std::shared_ptr<model::ProjectTest>& test) {
      return test != nullptr && leftOut.contains(test->ID);
    });
  }
  // The files are rendered: the result's tests now state their problems as
  // the log does (a thrown object as the runtime reports it, not in the
  // engine's own form that the renderers read).
  for (const auto& [source, list] : tests) {
    for (const auto& t : list) {
      if (t == nullptr || t->File == nullptr || t->Test == nullptr || t->Test->Result == nullptr) continue;
      const AdapterPtr adapter = AdapterOf(lookup, t->File->Language);
      for (const auto& problem : t->Test->Result->Problems) {
        if (problem != nullptr && !problem->Text.empty()) problem->Text = adapter->ReadableProblemMessage(*problem);
      }
    }
  }
  // Also catches a request that arrived during the last file, so Interrupted can be true although
  // the loop reached its end.
  if (base::ShutdownRequested()) outcome.Interrupted = true;
  return outcome;
}

base::Result<model::Result> UnitTests(const Generator& generator, const model::AnalyzeFilters& filters,
                                      const std::string& testDirectory, FileUpdatePolicy policy) {
  base::Result<UnitTestsRun> run = RunUnitTests(generator, filters, testDirectory, policy);
  if (run.err != nullptr) return run.err;
  // Interrupted and AdapterFailures are not passed on either, so a stopped run comes back as an
  // ordinary result with no sign of the stop.
  return std::move(run.value.Result);
}

ErrorPtr FileFailuresError(const std::vector<ErrorPtr>& failures) {
  // A null return means success. Otherwise the message gives just the number of failures, as the
  // details were logged when they occurred.
  if (failures.empty()) return nullptr;
  return base::NewError(base::Format("could not update the unit test files of the workspace: %d failures",
                                     failures.size()));
}

ErrorPtr AdapterFailuresError(const std::vector<ErrorPtr>& failures, const model::Result& result) {
  // A single analysed file is enough for a null return: with two adapters, one failing and one
  // delivering files, the command goes on. When no file was analysed, the first failure stands for
  // the rest in the message.
  if (failures.empty() || (result.Files.has_value() && !result.Files->empty())) return nullptr;
  return base::NewError(base::Format("could not analyse the workspace: %s",
                                     format::Error(nullptr, failures.front(), true)));
}

}  // namespace quillmark::cmd::quillmark_local::generate
