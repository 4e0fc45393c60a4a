// The Java language adapter: the shared adapter interface answered for Java
// (translation through the Java translator, test classes through the JUnit
// writer, partial tests and test runs through the Java tools), the Java form
// of runtime failures, and the texts of problems and symbol names.
#pragma once

#include <memory>
#include <string>

#include "language/adapter.h"

namespace quillmark::language::java {

class Adapter final : public language::Adapter {
 public:
  // Problem columns count UTF-16 code units, as the parser program does.
  bool ColumnsInUTF16() const override { return true; }
  CompletePartialTestResult CompletePartialTest(const std::string& cachePath, const std::string& dataPath,
                                                const std::string& buildPath,
                                                const std::shared_ptr<model::AnalyzeTest>& ts) override;
  std::string DefaultFileExtension() const override { return ".java"; }
  ExecuteUnitTestResult ExecuteUnitTest(const std::string& cachePath, const std::string& dataPath,
                                        const std::string& buildPath, const AnalyzeTests& ts) override;
  // Not provided for Java.
  base::Result<std::string> Format(const std::string& src) override;
  base::Result<model::UnitTestFile> GenerateUnitTest(const std::string& cachePath, const std::string& dataPath,
                                                     const AnalyzeTests& ts) override;
  // Not provided for Java.
  base::Result<model::UnitTestFile> GenerateUnitTestSkeletons(const std::string& cachePath, const std::string& dataPath,
                                                              const AnalyzeSymbols& symbols) override;
  // The test class "<Name>QuillmarkTest.java" of a Java source file, placed
  // as the project's configuration asks (a pom.xml's test sources).
  std::optional<std::string> GeneratedTestFile(const model::Project& project,
                                               const model::ProjectFile& file) const override;
  // Test methods belong to a method by their names (<method><number>).
  base::Result<MergeResult> MergeUnitTestFile(const MergeRequest& request) override;
  // A nil dereference throws a new java.lang.NullPointerException.
  base::Result<model::ast::NodePtr> HandleRuntimeProblemSymbolically(model::ast::Scope& scope,
                                                                     const RuntimeProblem& problem) override;
  bool HasPackages() const override { return true; }
  bool WritesMadeArrays() const override { return true; }
  std::string ID() const override { return "java"; }
  model::language::Language Language() const override;
  std::string Name() const override { return "Java"; }
  base::Result<std::string> PackageOfFile(const std::string& dataPath, const std::string& file) override;
  std::string ReadableProblemMessage(const model::errors::Problem& problem) const override;
  // The dotted Java name without the overload suffix: com/example/Foo//bar!<digest>
  // reads com.example.Foo.bar.
  std::string ReadableSymbolName(const std::string& name) const override;
  // Not provided for Java.
  FilesResult Signatures(const std::string& cachePath, const std::string& dataPath,
                         const std::shared_ptr<model::AnalyzeProject>& project) override;
  // Our model of the standard library under rootPath/conf/language/java/dependencies/stdlib.
  StandardLibraryResult StandardLibrary(const std::string& cachePath, const std::string& rootPath) override;
  FilesResult Symbols(const std::string& cachePath, const std::string& dataPath,
                      const std::shared_ptr<model::AnalyzeProject>& project, bool collectSymbols) override;
  SymbolsAndPackagesResult SymbolsAndPackages(const std::string& cachePath, const std::string& dataPath,
                                              const std::shared_ptr<model::AnalyzeProject>& project,
                                              bool collectSymbols) override;
};

// The one Java adapter of the process.
[[nodiscard]] std::shared_ptr<Adapter> DefaultAdapter();

// Registers the one Java adapter; the program registers it after Go.
void RegisterDefaultAdapter();

}  // namespace quillmark::language::java
