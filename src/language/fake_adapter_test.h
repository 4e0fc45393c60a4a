// A language adapter for tests: fixed ID and language, GenerateUnitTest
// answers with the file or error it was given, or with what generate makes
// when that is set.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "language/adapter.h"

namespace quillmark::language::testing {

// Only GenerateUnitTest and HandleRuntimeProblemSymbolically can be steered by a test. The other
// operations ignore their arguments or hand them back, and report no error, so a caller gets
// through them without a real language behind it.
class FakeAdapter final : public Adapter {
 public:
  FakeAdapter(std::string id, model::language::Language language) : id_(std::move(id)), language_(std::move(language)) {}

  // The public fields are read at the time of each call, so a test may change them between two
  // calls.
  model::UnitTestFile file;
  ErrorPtr generateError;
  std::function<base::Result<model::UnitTestFile>(const std::string& dataPath, const AnalyzeTests&)> generate;
  // What HandleRuntimeProblemSymbolically answers (none by default).
  model::ast::NodePtr runtimeProblemNode;

  CompletePartialTestResult CompletePartialTest(const std::string&, const std::string&, const std::string&,
                                                const std::shared_ptr<model::AnalyzeTest>&) override {
    // Value-initialized, as in the other stubs that return empty braces: a result with nothing in
    // it.
    return {};
  }
  std::string DefaultFileExtension() const override { return ".fake"; }
  ExecuteUnitTestResult ExecuteUnitTest(const std::string&, const std::string&, const std::string&,
                                        const AnalyzeTests&) override {
    return {};
  }
  // Gives the source back unchanged, so a test can compare generated text without formatting in
  // between.
  base::Result<std::string> Format(const std::string& src) override { return src; }
  base::Result<model::UnitTestFile> GenerateUnitTest(const std::string&, const std::string& dataPath,
                                                     const AnalyzeTests& ts) override {
    // The order decides when several fields are set: the function wins over the error, and the
    // error over the file.
    if (generate) return generate(dataPath, ts);
    if (generateError != nullptr) return generateError;
    // Returns a copy, so the next call gives the same answer again.
    return file;
  }
  base::Result<model::UnitTestFile> GenerateUnitTestSkeletons(const std::string&, const std::string&,
                                                              const AnalyzeSymbols&) override {
    return model::UnitTestFile{};
  }
  base::Result<model::ast::NodePtr> HandleRuntimeProblemSymbolically(model::ast::Scope&,
                                                                     const RuntimeProblem&) override {
    // Success with a null node unless the test has set one.
    return runtimeProblemNode;
  }
  // Packages are claimed although PackageOfFile gives "" for every file.
  bool HasPackages() const override { return true; }
  std::string ID() const override { return id_; }
  model::language::Language Language() const override { return language_; }
  // The same text as the ID, so a test has to know only one of them.
  std::string Name() const override { return id_; }
  base::Result<std::string> PackageOfFile(const std::string&, const std::string&) override { return std::string(); }
  std::string ReadableProblemMessage(const model::errors::Problem&) const override { return ""; }
  std::string ReadableSymbolName(const std::string& name) const override { return name; }
  FilesResult Signatures(const std::string&, const std::string&,
                         const std::shared_ptr<model::AnalyzeProject>&) override {
    return {};
  }
  StandardLibraryResult StandardLibrary(const std::string&, const std::string&) override { return {}; }
  FilesResult Symbols(const std::string&, const std::string&, const std::shared_ptr<model::AnalyzeProject>&,
                      bool) override {
    return {};
  }
  SymbolsAndPackagesResult SymbolsAndPackages(const std::string&, const std::string&,
                                              const std::shared_ptr<model::AnalyzeProject>&, bool) override {
    return {};
  }

 private:
  // Set by the constructor alone, so an adapter can be found under the same ID for its whole life.
  std::string id_;
  model::language::Language language_;
};

}  // namespace quillmark::language::testing
