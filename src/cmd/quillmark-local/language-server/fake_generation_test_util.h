// A fake in place of the driver and an adapter that renders reviews and
// regular test files as plain lines, for tests of the generation features.
#pragma once

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "base/shutdown.h"
#include "cmd/quillmark-local/language-server/generation.h"
#include "model/analyze.h"
#include "model/errors/problem.h"

namespace quillmark::cmd::quillmark_local::language_server::fakes {

namespace errors = model::errors;

// A file that cannot be opened gives an empty string, not an error, so appending to a test file
// that does not exist yet starts from nothing.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Renders a review as one line per test (the test's line is its place) and,
// under the append policy, appends one line per test to the regular test
// file "<workspace><folder><name>_test.go".
class ReviewAdapter final : public language::Adapter {
 public:
  // When set, GenerateUnitTest returns it before it looks at the tests, which lets a test drive
  // the server's path for a failed rendering.
  base::ErrorPtr renderError;
  // Joined to the workspace and the name without a separator, so a non-empty folder must end in
  // "/": "pkg/" and "a" give "pkg/a_test.go".
  std::string folder = "pkg/";
  std::string name = "a";
  // As the Java adapter is: ".java", columns in UTF-16 units.
  std::string extension = ".go";
  // Decides how the server reads a problem's column. With true, column 5 starts at UTF-16 unit 4;
  // with false, the first four bytes are converted, so a line beginning with a two-byte "é" starts
  // at unit 3.
  bool columnsInUTF16 = false;
  std::string readablePrefix = "readable ";

  language::CompletePartialTestResult CompletePartialTest(const std::string&, const std::string&, const std::string&,
                                                          const std::shared_ptr<model::AnalyzeTest>&) override {
    return {};
  }
  std::string DefaultFileExtension() const override { return extension; }
  language::ExecuteUnitTestResult ExecuteUnitTest(const std::string&, const std::string&, const std::string&,
                                                  const language::AnalyzeTests&) override {
    return {};
  }
  base::Result<std::string> Format(const std::string& src) override { return src; }
  // Needs at least one test, and the first must have a project with a configuration: the policy is
  // read from that test alone and applied to the whole file. An empty list makes at() throw.
  base::Result<model::UnitTestFile> GenerateUnitTest(const std::string&, const std::string& dataPath,
                                                     const language::AnalyzeTests& ts) override {
    if (renderError != nullptr) return renderError;
    model::UnitTestFile file;
    bool append = ts.at(0)->Project->Configuration->TestGeneration.TestFilePolicy == model::TestFilePolicyAppend;
    file.Path = dataPath + folder + name + (append ? "_test.go" : "_quillmark_test.go");
    // Appending keeps the text already on disk and puts the new lines behind it. The review form
    // starts afresh with one header line at each rendering.
    file.Data = append ? readFile(file.Path) : "package pkg\n";
    for (const auto& t : ts) {
      // The ID is part of the line, so the numbering that the server gives the tests after sorting
      // them can be seen in the rendered text.
      file.Data += "// test " + std::to_string(t->Test->ID) + " of " + t->File->Path + "\n";
      auto unitTest = std::make_shared<model::UnitTest>();
      unitTest->Position.Line = static_cast<int64_t>(file.Tests.size()) + 2;
      file.Tests.push_back(unitTest);
    }
    return file;
  }
  base::Result<model::UnitTestFile> GenerateUnitTestSkeletons(const std::string&, const std::string&,
                                                              const language::AnalyzeSymbols&) override {
    return model::UnitTestFile{};
  }
  base::Result<model::ast::NodePtr> HandleRuntimeProblemSymbolically(model::ast::Scope&,
                                                                     const language::RuntimeProblem&) override {
    return model::ast::NodePtr{};
  }
  bool HasPackages() const override { return true; }
  std::string ID() const override { return "review"; }
  model::language::Language Language() const override { return model::language::LanguageGolang; }
  std::string Name() const override { return "Go"; }
  base::Result<std::string> PackageOfFile(const std::string&, const std::string&) override { return std::string(); }
  std::string ReadableProblemMessage(const model::errors::Problem& problem) const override {
    return readablePrefix + problem.Text;
  }
  bool ColumnsInUTF16() const override { return columnsInUTF16; }
  std::string ReadableSymbolName(const std::string& name) const override { return name; }
  language::FilesResult Signatures(const std::string&, const std::string&,
                                   const std::shared_ptr<model::AnalyzeProject>&) override {
    return {};
  }
  language::StandardLibraryResult StandardLibrary(const std::string&, const std::string&) override { return {}; }
  language::FilesResult Symbols(const std::string&, const std::string&, const std::shared_ptr<model::AnalyzeProject>&,
                                bool) override {
    return {};
  }
  language::SymbolsAndPackagesResult SymbolsAndPackages(const std::string&, const std::string&,
                                                        const std::shared_ptr<model::AnalyzeProject>&, bool) override {
    return {};
  }
};

// Answers with what the test gave it and keeps the arguments of the last call.
class FakeGeneration final : public Generation {
 public:
  // Shared with the server through the returned pointers, so a change to its fields also takes
  // effect after the server was given this fake. Null is allowed: Adapter then answers as for an
  // unknown language, and AdapterOfFile skips it.
  std::shared_ptr<ReviewAdapter> adapter = std::make_shared<ReviewAdapter>();
  // The adapter of ".java" files: problem texts as they are, UTF-16 columns.
  std::shared_ptr<ReviewAdapter> javaAdapter = [] {
    auto java = std::make_shared<ReviewAdapter>();
    java->extension = ".java";
    java->columnsInUTF16 = true;
    // The problem "x" thus reads "x" in a Java file but "readable x" in a Go file.
    java->readablePrefix = "";
    return java;
  }();
  // By default a run succeeds and reports no problems.
  base::Result<model::Result> unitTests = model::Result{};
  base::Result<std::optional<model::ast::location::FileLocation>> skeletons =
      std::optional<model::ast::location::FileLocation>();
  // The default empty list makes the server answer a review request with "No tests generated".
  base::Result<language::AnalyzeTests> tests = language::AnalyzeTests{};

  // Counts the three runs together; looking up an adapter does not count.
  int calls = 0;
  generate::Generator generator;
  model::AnalyzeFilters filters;
  std::string testDirectory;
  // Stays 99 until UnitTests stores the policy of a call; the other two runs leave it alone, just
  // as only UnitTestSkeletons changes the style.
  generate::FileUpdatePolicy policy = 99;
  model::UnitTestStyle style = 99;

  // Set: a save's run lasts until the process is told to stop (at most a
  // minute), as a long generation does.
  bool blockUntilStopped = false;

  base::Result<model::Result> UnitTests(const generate::Generator& g, const model::AnalyzeFilters& f,
                                        const std::string& dir, generate::FileUpdatePolicy p) override {
    ++calls;
    // Polls every 10 ms, at most 6000 times, which makes the minute. Without the flag the
    // condition fails at once and nothing sleeps. The arguments are stored only after the wait.
    for (int i = 0; blockUntilStopped && !base::ShutdownRequested() && i < 6000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    generator = g;
    filters = f;
    testDirectory = dir;
    policy = p;
    return unitTests;
  }
  base::Result<std::optional<model::ast::location::FileLocation>> UnitTestSkeletons(
      const generate::Generator& g, const model::AnalyzeFilters& f, model::UnitTestStyle s) override {
    ++calls;
    generator = g;
    filters = f;
    style = s;
    return skeletons;
  }
  base::Result<language::AnalyzeTests> Tests(const generate::Generator& g, const model::AnalyzeFilters& f,
                                             const language::AdapterPtr&) override {
    ++calls;
    generator = g;
    filters = f;
    // The list is copied but its records are shared, so the IDs and the style that the server
    // writes into the tests show up in this field and in later answers.
    return tests;
  }
  language::AdapterPtr Adapter(const model::language::Language& language) override {
    // Java has no entry here although a Java adapter exists; that one is reached by file path
    // only.
    return language == model::language::LanguageGolang ? adapter : nullptr;
  }
  language::AdapterPtr AdapterOfFile(const std::string& path) override {
    for (const auto& a : {adapter, javaAdapter}) {
      // The Go adapter is tried first and wins if a test gives both the same extension.
      if (a != nullptr && path.ends_with(a->DefaultFileExtension())) return a;
    }
    return nullptr;
  }
};

// With an empty file the server places the problem in the saved file. No origin is set, so without
// a location the diagnostic has no place to start from and keeps its default range.
inline model::AnalyzeProblemPtr problem(std::string text, model::errors::ProblemSeverity severity,
                                 model::errors::ProblemCategory category = model::errors::ProblemCategoryNone, std::string file = "",
                                 std::optional<model::ast::location::Location> location = std::nullopt) {
  auto p = std::make_shared<model::AnalyzeProblem>();
  p->Text = std::move(text);
  p->Severity = severity;
  p->Category = std::move(category);
  p->File = std::move(file);
  p->Location = location;
  return p;
}

// The tests of three source files of one project, out of order.
inline language::AnalyzeTests threeTests() {
  // All three tests share this project, so a style or policy set through one test holds for the
  // others too. The configuration must exist, as the adapter reads its policy and the server
  // refuses to accept a test without it.
  auto project = std::make_shared<model::Project>();
  project->Configuration = std::make_shared<model::ProjectConfiguration>();
  language::AnalyzeTests tests;
  for (const char* path : {"pkg/c.go", "pkg/a.go", "pkg/b.go"}) {
    auto t = std::make_shared<model::AnalyzeTest>();
    t->Project = project;
    t->File = std::make_shared<model::ProjectFile>();
    t->File->Path = path;
    t->Test = std::make_shared<model::ProjectTest>();
    // The same ID for all three, so distinct numbers in a rendered review can only come from the
    // server, which assigns 0, 1 and 2.
    t->Test->ID = 99;
    tests.push_back(t);
  }
  return tests;
}

}  // namespace quillmark::cmd::quillmark_local::language_server::fakes
