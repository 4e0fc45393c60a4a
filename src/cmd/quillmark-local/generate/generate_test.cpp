// The driver with a fake adapter and a fake engine, on real folders: test
// numbering and order, which files are written and deleted, file failures,
// and that parallel exploration gives the same outcome as a single worker.
#include "cmd/quillmark-local/generate/generate.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "base/json_writer.h"
#include "language/adapter.h"
#include "language/temp_dir_test.h"
#include "language/testfile.h"
#include "log/log.h"
#include "model/ast/kinds.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/projecttest.h"
#include "model/symbol.h"
#include "symbolicexecution/analyze.h"

namespace quillmark::cmd::quillmark_local::generate {
namespace {

namespace fs = std::filesystem;
namespace ast = model::ast;
using base::ErrorPtr;

// Source files by path, each with the names of its functions. A function
// named "abstract…" or "nobody…" has no body (the first abstract).
using Sources = std::map<std::string, std::vector<std::string>>;

// Hands out the configured sources that the run's filters select, renders a
// test file that lists each test's identifier, function and argument.
class FakeAdapter final : public language::Adapter {
 public:
  // Keyed by path in a std::map, so Symbols reports files in sorted order, while the functions of
  // a file keep the order the test lists them in.
  Sources sources;
  // Sources whose rendering returns a plain error, unlike the internal errors of the next set.
  std::set<std::string> failRender;
  // Sources whose rendering fails with an internal error.
  std::set<std::string> failRenderInternal;
  // Sources that do not compile: listed without functions, with a "source
  // code" problem.
  std::set<std::string> noSkeleton;
  // Source files (relative) the adapter reports a problem of.
  std::set<std::string> troubled;

  // Test lines "ID name(argument)" belong to the function name.
  base::Result<language::MergeResult> MergeUnitTestFile(const language::MergeRequest& request) override {
    // Finds the owner by the text between the first space and the first parenthesis: "1 Max(9)"
    // has them at 1 and 5, which gives "Max". Lines without both characters, and functions that no
    // owner names, give nullptr.
    auto ownerOf = [&](const std::string& line) -> const language::MergeOwner* {
      auto space = line.find(' '), paren = line.find('(');
      if (space == std::string::npos || paren == std::string::npos) return nullptr;
      for (const auto& o : request.owners) {
        if (o.symbol->Name() == line.substr(space + 1, paren - space - 1)) return &o;
      }
      return nullptr;
    };
    auto linesOf = [](const std::string& text) {
      std::vector<std::string> lines;
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      return lines;
    };
    // Lines per owner on each side. Lines without an owner are all counted under the null key,
    // which is never read because keepsOld is only asked about real owners.
    std::map<const language::MergeOwner*, int> before, after;
    for (const auto& line : linesOf(request.existing)) ++before[ownerOf(line)];
    for (const auto& line : linesOf(request.rendered)) ++after[ownerOf(line)];
    // More keeps the earlier tests only when there are strictly more of them: 3 old against 1 new
    // keeps the old, 1 against 1 takes the new.
    auto keepsOld = [&](const language::MergeOwner* o) {
      return o->action == language::MergeAction::Keep ||
             (o->action == language::MergeAction::More && before[o] > after[o]);
    };
    language::MergeResult r;
    for (const auto& line : linesOf(request.existing)) {
      const language::MergeOwner* o = ownerOf(line);
      // Only lines that begin with a digit are tests. The marker, blank lines and other text pass
      // through and count neither as kept nor as replaced. The cast is needed because isdigit is
      // undefined for negative char values.
      bool test = !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]));
      // An owned test follows its owner's action. A test whose function has no owner survives only
      // if the request sets keepUnowned.
      if (!test || (o != nullptr ? keepsOld(o) : request.keepUnowned)) {
        r.data += line + "\n";
        r.kept += test ? 1 : 0;
      } else {
        ++r.replaced;
      }
    }
    // New lines go after everything kept from the existing text, so a merged file lists earlier
    // tests first, whatever the identifiers are. New tests of an owner that keeps its old ones are
    // only counted as dropped.
    for (const auto& line : linesOf(request.rendered)) {
      const language::MergeOwner* o = ownerOf(line);
      if (o != nullptr && keepsOld(o)) {
        ++r.dropped;
      } else {
        r.data += line + "\n";
      }
    }
    return r;
  }

  language::CompletePartialTestResult CompletePartialTest(const std::string&, const std::string&, const std::string&,
                                                          const std::shared_ptr<model::AnalyzeTest>&) override {
    return {};
  }
  std::string DefaultFileExtension() const override { return ".go"; }
  // Maps "a/x.go" to "a/x_quillmark_test.go". The "_test.go" check also covers the generated files
  // themselves, so no test file is ever given a generated test file of its own.
  std::optional<std::string> GeneratedTestFile(const model::Project&, const model::ProjectFile& file) const override {
    if (!file.Path.ends_with(".go") || file.Path.ends_with("_test.go")) return std::nullopt;
    return file.Path.substr(0, file.Path.size() - 3) + "_quillmark_test.go";
  }
  language::ExecuteUnitTestResult ExecuteUnitTest(const std::string&, const std::string&, const std::string&,
                                                  const language::AnalyzeTests&) override {
    return {};
  }
  base::Result<std::string> Format(const std::string& src) override { return src; }
  // Needs at least one test, all of one source, since the path comes from the first. Identifiers
  // are printed as they arrive, so the file text shows the numbering the driver chose. Each test
  // must have a Literal as first argument: at(0) throws without one, and the cast is not checked.
  base::Result<model::UnitTestFile> GenerateUnitTest(const std::string&, const std::string&,
                                                     const language::AnalyzeTests& ts) override {
    const std::string& source = ts.front()->File->Path;
    if (failRender.contains(source)) return base::NewError("cannot render " + source);
    if (failRenderInternal.contains(source)) {
      return base::ErrorPtr(model::errors::NewInternalError(base::NewError("unknown type")));
    }
    model::UnitTestFile file;
    file.Path = source.substr(0, source.size() - 3) + "_quillmark_test.go";
    for (const auto& t : ts) {
      file.Data += std::to_string(t->Test->ID) + " " + t->Symbol->Name() + "(" +
                   std::static_pointer_cast<ast::Literal>(t->Test->Data.Arguments.at(0))->Value + ")\n";
    }
    return file;
  }
  // Extends the regular test file; sources in noSkeleton get none.
  base::Result<model::UnitTestFile> GenerateUnitTestSkeletons(const std::string&, const std::string& dataPath,
                                                              const language::AnalyzeSymbols& symbols) override {
    // The first symbol supplies the source path, so the list must not be empty.
    const std::string& source = symbols.front()->File->Path;
    model::UnitTestFile file;
    // dataPath is prepended without a separator and must therefore end with a slash.
    file.Path = dataPath + source.substr(0, source.size() - 3) + "_test.go";
    // Returns text but no tests, so such a source cannot provide the cursor of the run.
    if (noSkeleton.contains(source)) {
      file.Data = "unchanged\n";
      return file;
    }
    for (const auto& s : symbols) {
      file.Data += "skeleton " + s->Symbol->Name() + "\n";
      auto test = std::make_shared<model::UnitTest>();
      test->Position = {source, 1, 1};
      test->Cursor = {source, static_cast<int64_t>(file.Tests.size()) + 2, 3};
      file.Tests.push_back(test);
    }
    return file;
  }
  base::Result<ast::NodePtr> HandleRuntimeProblemSymbolically(ast::Scope&, const language::RuntimeProblem&) override {
    return ast::NodePtr{};
  }
  bool HasPackages() const override { return true; }
  std::string ID() const override { return "fake"; }
  model::language::Language Language() const override { return model::language::LanguageGolang; }
  std::string Name() const override { return "Fake"; }
  base::Result<std::string> PackageOfFile(const std::string&, const std::string&) override { return std::string(); }
  std::string ReadableProblemMessage(const model::errors::Problem&) const override { return ""; }
  std::string ReadableSymbolName(const std::string& name) const override { return "fn " + name; }
  // Signatures and full symbols are the same here, so the skeleton run and the test run see the
  // same configured sources.
  language::FilesResult Signatures(const std::string& cachePath, const std::string& dataPath,
                                   const std::shared_ptr<model::AnalyzeProject>& project) override {
    return Symbols(cachePath, dataPath, project, true);
  }
  language::StandardLibraryResult StandardLibrary(const std::string&, const std::string&) override { return {}; }
  language::FilesResult Symbols(const std::string&, const std::string&,
                                const std::shared_ptr<model::AnalyzeProject>& project, bool) override {
    language::FilesResult out;
    const model::AnalyzeFilters& filters = project->Project->Configuration->Filters;
    for (const auto& [path, functions] : sources) {
      // Filters apply twice: here with the path alone, below with the function name too. A file
      // whose functions are all filtered out is therefore still listed, with no symbols, which is
      // the case the driver must not mistake for a source without functions.
      if (!model::EmptyOrAnyMatch(filters, path, std::nullopt).value) continue;
      // A troubled source gets an error problem that carries its path, yet it is still listed with
      // its functions. The driver thus has to consult the problems and not just the file list.
      if (troubled.contains(path)) {
        out.problems.push_back(std::make_shared<model::errors::Problem>(
            base::NewError("expected declaration"), "", model::errors::ProblemSeverityError,
            model::errors::ProblemCategoryNone, path));
      }
      auto file = std::make_shared<model::AnalyzeFile>();
      // Assigns only the base part, which hands the project's data to the file. The symbol below
      // takes over the file's data in the same way, so each symbol carries its file and project.
      static_cast<model::AnalyzeProject&>(*file) = *project;
      file->File = std::make_shared<model::ProjectFile>();
      file->File->Path = path;
      file->File->Language = model::language::LanguageGolang;
      auto entry = std::make_shared<model::AnalyzeFileWithSymbols>();
      entry->File = file;
      for (const std::string& name : functions) {
        if (!model::EmptyOrAnyMatch(filters, path, name).value) continue;
        auto symbol = std::make_shared<model::AnalyzeSymbol>();
        static_cast<model::AnalyzeFile&>(*symbol) = *file;
        symbol->Symbol = std::make_shared<model::Symbol>();
        symbol->Symbol->Function = std::make_shared<ast::Function>();
        symbol->Symbol->Function->Name = name;
        // Both prefixes leave the body null, but only "abstract" sets the modifier. This lets a
        // test tell a function that is abstract from one that merely lacks a body.
        if (name.starts_with("abstract")) symbol->Symbol->Function->Modifier = ast::ModifierAbstract;
        if (!name.starts_with("abstract") && !name.starts_with("nobody")) {
          symbol->Symbol->Function->Body = std::make_shared<ast::StatementBlock>();
        }
        entry->Symbols.push_back(symbol);
      }
      out.files[path] = entry;
    }
    return out;
  }
  language::SymbolsAndPackagesResult SymbolsAndPackages(const std::string&, const std::string&,
                                                        const std::shared_ptr<model::AnalyzeProject>&,
                                                        bool) override {
    return {};
  }
};

std::shared_ptr<ast::Literal> literal(const std::string& value) {
  auto l = std::make_shared<ast::Literal>();
  l->Value = value;
  return l;
}

// Answers each function with tests whose single argument is the listed text,
// in the listed order; "fail…" functions fail. Functions listed early take
// longest, so that parallel workers finish in another order than they start.
struct FakeEngine {
  std::map<std::string, std::vector<std::string>> tests;
  // Calls now in progress. Together with mostAtOnce it shows whether explorations really
  // overlapped, and both are atomic because workers call the engine concurrently.
  std::atomic<int> running{0};
  std::atomic<int> mostAtOnce{0};

  symbolicexecution::AnalyzeResultValue operator()(const std::shared_ptr<model::AnalyzeSymbol>& symbol) {
    int now = ++running;
    int seen = mostAtOnce.load();
    // Raises the maximum to now without losing a higher value from another worker: a failed
    // exchange reloads seen, and the loop ends as soon as seen is at least now.
    while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
    }
    const std::string name = symbol->Symbol->Name();
    // The length of the name decides the delay: "a1" has 2 characters and takes 30 ms, "bb2" has 3
    // and takes 5 ms. A worker on "bb2" can thus finish before one that started "a1" earlier.
    std::this_thread::sleep_for(std::chrono::milliseconds(name.size() % 2 == 0 ? 30 : 5));
    symbolicexecution::AnalyzeResultValue value;
    // Set for failing functions as well, so a failed exploration still returns metrics.
    value.symbolMetrics = std::make_shared<model::metrics::Symbol>();
    if (name.starts_with("fail")) {
      value.err = model::errors::ErrNotImplemented;
    } else {
      // A "slow" function reports a timeout as a warning and still returns its listed tests, which
      // is how a cut-short exploration with partial results looks to the driver.
      if (name.starts_with("slow")) {
        value.problems.push_back(model::NewAnalyzeProblem(model::errors::ErrTestGenerationTimedOut,
                                                          model::errors::ProblemSeverityWarning, std::nullopt));
      }
      for (const std::string& argument : tests[name]) {
        auto test = std::make_shared<model::ProjectTest>();
        test->Data.Arguments.push_back(literal(argument));
        test->Result = std::make_shared<model::ProjectTestResult>();
        value.tests.push_back(test);
      }
    }
    --running;
    return value;
  }
};

// A generated file's text.
std::string gen(const std::string& body) { return std::string(language::GeneratedFileMarker) + "\n\n" + body; }

// A file that is missing or cannot be opened reads as an empty string, so comparing with expected
// text also checks that the file exists.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates missing parent folders and replaces earlier content. The stream is a temporary that
// closes at the end of the statement, so the text is on disk before the test goes on.
void writeFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

// Every file below root (relative path → content); symbolic links by target.
std::map<std::string, std::string> tree(const std::string& root) {
  std::map<std::string, std::string> out;
  // The iterator does not descend into linked folders by default. Empty folders leave no entry, so
  // comparing two trees compares files and links only.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string relative = fs::relative(entry.path(), root).string();
    // Has to come before the regular file test, which follows links and would record the content
    // of the target instead of the link.
    if (entry.is_symlink()) {
      out[relative] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      out[relative] = readFile(entry.path().string());
    }
  }
  return out;
}

// Gives each test a fresh workspace folder, a fake adapter and engine to configure, and the log as
// text. A test fills in adapter and engine, calls run(), then inspects the files, the log and the
// returned value.
class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    // The workspace is a subfolder, which leaves room beside it in the same temporary folder for
    // files that must stay untouched.
    workspace = fs::canonical(dir.path()).string() + "/ws";
    fs::create_directories(workspace);
    adapter = std::make_shared<FakeAdapter>();
    log::SetFormatter(std::make_shared<log::PlainTextFormatter>());
    // Workers log from several threads, so appending takes the mutex. The callback captures this
    // and must not be called after the fixture is gone.
    log::SetOutput([this](std::string_view line) {
      std::lock_guard<std::mutex> lock(logMutex);
      logText += line;
    });
    log::LevelInfo();
  }
  // Logging is global to the process, so the sink that points into this fixture and the raised
  // level must not carry over to the next test.
  void TearDown() override {
    log::Reset();
    log::LevelWarn();
  }

  // Runs the driver once on the current state of the fixture and can be called repeatedly, with
  // files and log text carried over unless the test clears them. An error of the whole run fails
  // the test here. Failures of single files are left to the caller in FileFailures.
  UnitTestsRun run(const model::AnalyzeFilters& filters = {}, unsigned workers = 4,
                   FileUpdatePolicy policy = FileUpdatePolicyOverwriteAll) {
    Generator generator;
    generator.WorkspacePath = workspace;
    generator.FeatureFlags.HideInternalDebugInformation = hideInternalDebugInformation;
    RunOptions options;
    options.Adapters = {adapter};
    options.Workers = workers;
    // The lambda reaches the engine through this instead of copying it, so the counters it changes
    // are those the test reads, and its atomics could not be copied anyway.
    options.Analyze = [this](const std::string&, const std::shared_ptr<model::AnalyzeSymbol>& s) { return engine(s); };
    base::Result<UnitTestsRun> r = RunUnitTests(generator, filters, workspace, policy, options);
    EXPECT_EQ(r.err, nullptr);
    return std::move(r.value);
  }

  language::testing::TempDir dir;
  std::string workspace;
  // Read at each run(), so a test can change it between two runs.
  bool hideInternalDebugInformation = false;
  std::shared_ptr<FakeAdapter> adapter;
  FakeEngine engine;
  // Guards logText while workers run. The tests read the text without it, after run() has
  // returned.
  std::mutex logMutex;
  std::string logText;
};

TEST_F(Driver, NumbersTestsFromOneInSortedFileOrderWhateverTheEngineOrder) {
  // Files, functions and arguments are all given out of order. Sorted by file, a/x.go comes first
  // and h takes 1 and 2. In b/y.go, f precedes g and takes 3, and g gets 4 for argument 1 and 5
  // for argument 9.
  adapter->sources = {{"b/y.go", {"g", "f"}}, {"a/x.go", {"h"}}};
  engine.tests = {{"f", {"3"}}, {"g", {"9", "1"}}, {"h", {"5", "2"}}};
  UnitTestsRun r = run();

  EXPECT_TRUE(r.FileFailures.empty());
  EXPECT_EQ(readFile(workspace + "/a/x_quillmark_test.go"), gen("1 h(2)\n2 h(5)\n"));
  EXPECT_EQ(readFile(workspace + "/b/y_quillmark_test.go"), gen("3 f(3)\n4 g(1)\n5 g(9)\n"));
  ASSERT_TRUE(r.Result.Tests.has_value());
  std::vector<uint64_t> ids;
  for (const auto& t : *r.Result.Tests) ids.push_back(t->ID);
  // The order of the tests in the result is not part of this check, only that the identifiers are
  // exactly 1 to 5 without gaps or repeats.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<uint64_t>{1, 2, 3, 4, 5}));
  EXPECT_NE(logText.find("a/x.go: generated unit test file x_quillmark_test.go\n"), std::string::npos) << logText;
}

TEST_F(Driver, ParallelRunEqualsSequentialRun) {
  adapter->sources = {{"p/one.go", {"a1", "bb2", "c3", "dd4", "fail5"}},
                      {"p/two.go", {"ee6", "f7", "nobody8", "abstract9"}},
                      {"q/three.go", {"gg10", "h11"}}};
  engine.tests = {{"a1", {"1", "2"}}, {"bb2", {"3"}}, {"dd4", {"7", "4"}},
                  {"ee6", {"5"}},     {"f7", {"6"}},  {"gg10", {"8", "9", "0"}}};

  struct Outcome {
    std::string log, json;
    std::map<std::string, std::string> files;
  };
  auto outcome = [&](unsigned workers) {
    // Both runs must start from the same disk state. Without the reset the second run would merge
    // into the files of the first, and a difference could not be blamed on the number of workers.
    fs::remove_all(workspace);
    fs::create_directories(workspace);
    writeFile(workspace + "/q/three_quillmark_test.go", gen("1 h11(x)\n2 gone(y)\n"));
    logText.clear();
    UnitTestsRun r = run({}, workers);
    base::JsonWriter w;
    r.Result.WriteJson(w);
    return Outcome{logText, w.str(), tree(workspace)};
  };
  Outcome sequential = outcome(1);
  // Forgets the maximum of the sequential run, so the check below speaks only for the run with
  // eight workers.
  engine.mostAtOnce = 0;
  Outcome parallel = outcome(8);

  // Without real overlap the comparison would prove nothing. The delays in the engine make it
  // happen.
  EXPECT_GT(engine.mostAtOnce.load(), 1);
  // The same lines; each function's lines come when its exploration ends.
  auto sortedLines = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  // Log lines may interleave differently between runs, so they are compared as a sorted list. The
  // JSON and the files must match exactly.
  EXPECT_EQ(sortedLines(parallel.log), sortedLines(sequential.log));
  EXPECT_EQ(parallel.json, sequential.json);
  EXPECT_EQ(parallel.files, sequential.files);
  // The function-level lines of one symbol stay together.
  EXPECT_NE(sequential.log.find("p/one.go: fn fail5: computing test cases\n"
                                "p/one.go: fn fail5: found 1 problems\n"
                                "p/one.go: fn fail5: functionality not yet been implemented\n"
                                "p/one.go: fn fail5: computed 0 unit tests\n"),
            std::string::npos)
      << sequential.log;
  // A missing body is logged for an ordinary function but not for an abstract one, where it is to
  // be expected.
  EXPECT_NE(sequential.log.find("p/two.go: fn nobody8 has no function body\n"), std::string::npos);
  EXPECT_EQ(sequential.log.find("abstract9 has no function body"), std::string::npos);
  // h11 found nothing: its earlier test stays; gone's function is gone.
  EXPECT_EQ(sequential.files.at("q/three_quillmark_test.go"), gen("1 h11(x)\n8 gg10(0)\n9 gg10(8)\n10 gg10(9)\n"));
}

TEST_F(Driver, RenderFailureShowsItsStackTraceOnlyInTheDebugOutputWhileDebugInformationIsHidden) {
  adapter->sources = {{"b/y.go", {"h"}}};
  adapter->failRenderInternal = {"b/y.go"};
  engine.tests = {{"h", {"2"}}};
  const std::string failure = "b/y.go: could not generate unit test file for \"b/y.go\": Internal error: unknown type";
  // Hidden without debug output shows no trace, hidden with it shows the trace elsewhere in the
  // log but not on the failure line, and not hidden puts it on the failure line even without debug
  // output.
  struct Case {
    bool hide;
    bool debug;
    bool failureLineHasTrace;
    bool logHasTrace;
  };
  for (const Case& c :
       {Case{true, false, false, false}, Case{true, true, false, true}, Case{false, false, true, true}}) {
    SCOPED_TRACE(::testing::Message() << "hide " << c.hide << ", debug " << c.debug);
    hideInternalDebugInformation = c.hide;
    if (c.debug) log::LevelDebug();
    logText.clear();
    UnitTestsRun r = run();
    // Restored before the assertions, because a failing ASSERT leaves the test and the next case
    // sets the level only when it wants debug output.
    log::LevelInfo();
    EXPECT_EQ(r.FileFailures.size(), 1U);
    size_t at = logText.find(failure);
    ASSERT_NE(at, std::string::npos) << logText;
    const std::string line = logText.substr(at, logText.find("\n", at) - at);
    // The failure text is the whole line when nothing is appended, so a longer line means the
    // trace was added to it.
    EXPECT_EQ(line.size() > failure.size(), c.failureLineHasTrace) << line;
    EXPECT_EQ(logText.find("Stacktrace: ") != std::string::npos, c.logHasTrace) << logText;
  }
}

TEST_F(Driver, DeletesOnlyFilesOfCleanlyAnalysedSourcesWithoutFunctions) {
  adapter->sources = {{"a/x.go", {"f"}},       {"a/nofunc.go", {}},   {"b/y.go", {"h"}},
                      {"c/other.go", {"k"}},   {"a/fails.go", {"fail"}}, {"a/user.go", {}},
                      {"a/nothing.go", {"g"}}, {"a/slow.go", {"slow"}}};
  adapter->failRender = {"b/y.go"};
  engine.tests = {{"f", {"1"}}, {"h", {"2"}}, {"k", {"3"}}};
  const std::map<std::string, std::string> before = {
      {"a/x_quillmark_test.go", gen("7 f(old)\n")},           // rewritten
      {"a/nofunc_quillmark_test.go", gen("7 old(1)\n")},      // no function any more: deleted
      {"a/nothing_quillmark_test.go", gen("7 g(old)\n")},     // no tests found: kept
      {"a/slow_quillmark_test.go", gen("7 slow(old)\n")},     // timed out: kept
      {"a/fails_quillmark_test.go", gen("7 fail(old)\n")},    // engine failed: kept
      {"b/y_quillmark_test.go", gen("7 h(old)\n")},           // rendering failed: kept
      {"c/other_quillmark_test.go", gen("7 k(old)\n")},       // filtered out: kept
      {"a/gone_quillmark_test.go", gen("7 gone(old)\n")},     // no such source: kept
      {"a/user_quillmark_test.go", "the user's own"},         // no marker: kept
      {"a/x_test.go", "regular"},                             // not generated: kept
  };
  for (const auto& [path, text] : before) writeFile(workspace + "/" + path, text);

  // No filter covers folder c, and "d" matches no source, so the run also has to cope with a
  // filter that selects nothing.
  UnitTestsRun r = run({model::AnalyzeFilter("a", ""), model::AnalyzeFilter("b", ""), model::AnalyzeFilter("d", "")});

  // The expectation is the starting state with one file rewritten and one removed. Comparing the
  // whole tree also catches stray files and changes to those that had to stay.
  std::map<std::string, std::string> after = before;
  after["a/x_quillmark_test.go"] = gen("1 f(1)\n");
  after.erase("a/nofunc_quillmark_test.go");
  EXPECT_EQ(tree(workspace), after);
  EXPECT_NE(logText.find("Deleting unit test file \"a/nofunc_quillmark_test.go\"\n"), std::string::npos) << logText;
  EXPECT_NE(logText.find("a/user.go: left user_quillmark_test.go as it is: it does not begin with"),
            std::string::npos)
      << logText;
  EXPECT_NE(logText.find("b/y.go: could not generate unit test file for \"b/y.go\": cannot render b/y.go\n"),
            std::string::npos)
      << logText;
  // Only the rendering failure of b/y.go counts. The failed exploration of a/fails.go and the
  // user's file that was left alone are not file failures.
  ASSERT_EQ(r.FileFailures.size(), 1U);
  EXPECT_NE(FileFailuresError(r.FileFailures), nullptr);

  // Policy 1 deletes nothing.
  writeFile(workspace + "/a/nofunc_quillmark_test.go", gen("7 old(1)\n"));
  // With rendering repaired, the second run has no failures, and FileFailuresError turns the empty
  // list into a null error.
  adapter->failRender.clear();
  UnitTestsRun kept = run({}, 2, FileUpdatePolicyOverwriteUpdated);
  EXPECT_TRUE(kept.FileFailures.empty());
  EXPECT_EQ(readFile(workspace + "/a/nofunc_quillmark_test.go"), gen("7 old(1)\n"));
  EXPECT_EQ(FileFailuresError(kept.FileFailures), nullptr);
}

// What once deleted a test file and must not: an error in the source or in
// another file of its package, a filter whose function expression matches
// nothing.
TEST_F(Driver, KeepsTheTestFileWhenTheSourceCouldNotBeJudged) {
  struct Case {
    const char* name;
    std::set<std::string> troubled;
    model::AnalyzeFilters filters;
  } cases[] = {
      {"syntax error in the source", {"a/x.go"}, {}},
      {"error in another file of the package", {"a/other.go"}, {}},
      {"function filter matching nothing", {}, {model::AnalyzeFilter("a/x.go", "^Nothing$")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(workspace);
    writeFile(workspace + "/a/x_quillmark_test.go", gen("1 f(old)\n"));
    // Neither source has functions, so by itself a/x.go looks just like the source whose test file
    // is deleted in the previous test. Only the reported problem or the function filter tells the
    // driver that the empty list proves nothing.
    adapter->sources = {{"a/x.go", {}}, {"a/other.go", {}}};
    adapter->troubled = c.troubled;
    logText.clear();
    (void)run(c.filters);
    EXPECT_EQ(readFile(workspace + "/a/x_quillmark_test.go"), gen("1 f(old)\n"));
    // The text after the colon gives the reason, which differs by case and is not compared.
    EXPECT_NE(logText.find("a/x.go: kept unit test file x_quillmark_test.go: "), std::string::npos) << logText;
  }
}

// A run that explores some functions of a file keeps the others' tests; a
// cut-short exploration does not replace a larger earlier set.
TEST_F(Driver, MergesAPartialRunIntoTheExistingFile) {
  adapter->sources = {{"a/x.go", {"Max", "Min", "slowMid"}}};
  writeFile(workspace + "/a/x_quillmark_test.go",
            gen("1 Max(old)\n2 Min(old)\n3 slowMid(a)\n4 slowMid(b)\n5 slowMid(c)\n"));
  engine.tests = {{"Max", {"9"}}, {"Min", {"8"}}, {"slowMid", {"z"}}};

  (void)run({model::AnalyzeFilter("a/x.go", "^Max$")});
  // Only Max was explored, so its old line goes and the new one is appended with identifier 1. The
  // other lines keep their place and their old identifiers.
  EXPECT_EQ(readFile(workspace + "/a/x_quillmark_test.go"),
            gen("2 Min(old)\n3 slowMid(a)\n4 slowMid(b)\n5 slowMid(c)\n1 Max(9)\n"));

  (void)run();
  // All three functions are explored now. Max and Min are replaced, which makes the 2 in the log.
  // slowMid timed out with 1 new test against 3 old ones, so the 3 old ones stay and the new one
  // is dropped.
  EXPECT_EQ(readFile(workspace + "/a/x_quillmark_test.go"),
            gen("3 slowMid(a)\n4 slowMid(b)\n5 slowMid(c)\n1 Max(9)\n2 Min(8)\n"));
  EXPECT_NE(logText.find("a/x.go: replaced 2 earlier unit tests, kept 3 of functions"), std::string::npos) << logText;
}

// The write replaces the file through a temporary one: a write that fails
// (here: the file size limit, as a full disk would) leaves the old file
// whole, and a hard link to a file outside the workspace is not written
// through.
TEST_F(Driver, WritesAtomically) {
  const std::string outside = fs::canonical(dir.path()).string() + "/outside_quillmark_test.go";
  writeFile(outside, gen("1 f(outside)\n"));
  fs::create_directories(workspace + "/a");
  // Both names share one file on disk. Truncating it in place would change the outside name too,
  // while renaming a new file over the workspace name breaks the link and leaves the outside
  // content as it was.
  fs::create_hard_link(outside, workspace + "/a/x_quillmark_test.go");
  adapter->sources = {{"a/x.go", {"f"}}};
  engine.tests = {{"f", {"1"}}};
  (void)run();
  EXPECT_EQ(readFile(outside), gen("1 f(outside)\n"));
  EXPECT_EQ(readFile(workspace + "/a/x_quillmark_test.go"), gen("1 f(1)\n"));

  // The argument alone is 4096 bytes, well over the limit of 1024 set below, so the write must
  // fail partway.
  engine.tests = {{"f", {std::string(4096, 'x')}}};
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Exceeding the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with an error the driver can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Lowers only the soft limit. The hard limit stays as it was, so the old value can be set again
  // after the run. The limit holds for the whole process and must not reach later tests.
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  UnitTestsRun r = run();
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(r.FileFailures.size(), 1U) << logText;
  EXPECT_EQ(readFile(workspace + "/a/x_quillmark_test.go"), gen("1 f(1)\n"));
  // A single entry in the folder shows that the failed write left no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(workspace + "/a"), fs::directory_iterator()), 1);
}

TEST_F(Driver, NeverWritesOutsideTheWorkspaceAndReportsEveryFailedWrite) {
  const std::string outside = fs::canonical(dir.path()).string() + "/outside";
  fs::create_directories(outside);
  writeFile(outside + "/secret_quillmark_test.go", "outside file");
  writeFile(outside + "/x_quillmark_test.go", "outside x");
  adapter->sources = {{"a/x.go", {"f"}}, {"d/z.go", {"g"}}, {"link/secret.go", {"h"}}, {"ok/w.go", {"k"}}};
  engine.tests = {{"f", {"1"}}, {"g", {"2"}}, {"h", {"3"}}, {"k", {"4"}}};
  fs::create_directories(workspace + "/a");
  // A generated file that is a link to a file outside, a test file path that
  // is a folder, a source folder that is a link out of the workspace.
  fs::create_symlink(outside + "/x_quillmark_test.go", workspace + "/a/x_quillmark_test.go");
  fs::create_directories(workspace + "/d/z_quillmark_test.go");
  fs::create_symlink(outside, workspace + "/link");

  UnitTestsRun r = run();

  // One failure each for a/x.go, d/z.go and link/secret.go. The run goes on after each of them, so
  // ok/w.go is still written.
  EXPECT_EQ(r.FileFailures.size(), 3U) << logText;
  EXPECT_EQ(readFile(outside + "/x_quillmark_test.go"), "outside x");
  EXPECT_EQ(readFile(outside + "/secret_quillmark_test.go"), "outside file");
  // The count shows that nothing new, such as a temporary file, was created outside through the
  // linked folder.
  EXPECT_EQ(tree(outside).size(), 2U);
  // k has identifier 4 although the three files before it failed, so failed writes do not free
  // their numbers.
  EXPECT_EQ(readFile(workspace + "/ok/w_quillmark_test.go"), gen("4 k(4)\n"));
  EXPECT_NE(logText.find("a/x.go: could not write unit test file to x_quillmark_test.go: "), std::string::npos)
      << logText;
  EXPECT_NE(logText.find("link/secret.go: could not write unit test file to secret_quillmark_test.go: "),
            std::string::npos)
      << logText;
  EXPECT_NE(FileFailuresError(r.FileFailures), nullptr);
}

TEST_F(Driver, SkeletonsExtendRegularTestFilesAndPointAtTheFirstSkeleton) {
  adapter->sources = {{"b/y.go", {"g"}}, {"a/none.go", {"n"}}, {"c/z.go", {"h", "k"}}};
  adapter->noSkeleton = {"a/none.go"};
  writeFile(workspace + "/b/y_test.go", "regular y");
  writeFile(workspace + "/b/y_quillmark_test.go", "generated y");
  Generator generator;
  generator.WorkspacePath = workspace;
  RunOptions options;
  options.Adapters = {adapter};
  std::vector<ErrorPtr> failures;
  auto cursor = UnitTestSkeletons(generator, {}, model::UnitTestStyleBasic, options, &failures);

  ASSERT_EQ(cursor.err, nullptr);
  ASSERT_TRUE(cursor.value.has_value());
  EXPECT_EQ(cursor.value->String(), "b/y.go:2:3");
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(readFile(workspace + "/b/y_test.go"), "skeleton g\n");
  EXPECT_EQ(readFile(workspace + "/c/z_test.go"), "skeleton h\nskeleton k\n");
  // Skeletons go to the regular test file, and the generated one beside it must stay untouched.
  EXPECT_EQ(readFile(workspace + "/b/y_quillmark_test.go"), "generated y");
  // The word is "updated" because y_test.go existed before the run.
  EXPECT_NE(logText.find("b/y.go: updated unit test file y_test.go\n"), std::string::npos) << logText;
  EXPECT_NE(logText.find("c/z.go: generated test at c/z.go:3:3\n"), std::string::npos) << logText;
}

// The driver loads the engine's dependencies: one the cache does not hold is
// the function's error, and nothing is explored.
TEST(AnalyzeWithDependencies, DependencyMissingFromTheCacheIsTheFunctionsError) {
  // An empty cache folder, so any lookup of a dependency in it fails.
  language::testing::TempDir cache;
  auto function = std::make_shared<ast::Function>();
  function->Name = "example/p//F";
  function->Body = std::make_shared<ast::StatementBlock>();
  auto symbol = std::make_shared<model::AnalyzeSymbol>();
  symbol->Symbol = std::make_shared<model::Symbol>();
  symbol->Symbol->Function = function;
  symbol->Symbol->Packages = ast::NewSymbolTable();
  // Registers the dependency on the function's package, which is where AnalyzeWithDependencies has
  // to find it.
  symbol->Symbol->Packages->CreatePackageIfNotExists("example/p")->AddDependency("golang", "missing");
  auto r = AnalyzeWithDependencies(cache.path(), symbol);
  ASSERT_NE(r.err, nullptr);
  EXPECT_NE(r.err->Message().find("missing"), std::string::npos) << r.err->Message();
  EXPECT_TRUE(r.tests.empty() && r.problems.empty());
  // An exploration would have returned metrics, so null supports that the engine never ran.
  EXPECT_EQ(r.symbolMetrics, nullptr);
}

TEST(Workers, CpuQuotaOfCgroupTexts) {
  // Each text is a quota and a period, and the result is their quotient rounded up: 150000 /
  // 100000 = 1.5 gives 2, and 0.5 gives 1, so a small quota never yields zero workers. "max", a
  // negative quota, a zero period and unreadable text all mean no limit.
  const std::pair<const char*, std::optional<unsigned>> cases[] = {
      {"max 100000", std::nullopt},  {"200000 100000", 2u},  {"150000 100000", 2u}, {"50000 100000", 1u},
      {"-1 100000", std::nullopt},   {"", std::nullopt},     {"abc 100000", std::nullopt},
      {"100000 0", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(CpuQuota(text), want) << text;
}

// The worker count follows the affinity mask (as under taskset), which
// sched_getaffinity reads for the calling thread.
TEST(Workers, UsableCpusFollowTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  const unsigned all = UsableCpus();
  EXPECT_GE(all, 1u);
  // An upper bound rather than an equality, which allows for a count below the size of the mask.
  EXPECT_LE(all, static_cast<unsigned>(CPU_COUNT(&saved)));
  // Looks for the lowest CPU in the saved mask rather than taking CPU 0, which this process may
  // not be allowed to use. The loop ends because the mask of a running thread is never empty.
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(UsableCpus(), 1u);
  // The mask stays with the thread and is inherited by threads it starts, so without this later
  // tests would be confined to one CPU.
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

}  // namespace
}  // namespace quillmark::cmd::quillmark_local::generate
