// The interface every language adapter implements, the runtime situations the
// engine asks adapters about, and the process-wide registry of adapters.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "model/analyze.h"
#include "model/ast/package.h"
#include "model/language/language.h"
#include "model/projecttest.h"

namespace quillmark::model::ast {
class Scope;
}
namespace quillmark::model::errors {
class Problem;
}

namespace quillmark::language {

using base::ErrorPtr;

// How the text of a problem ends that names a called function whose model
// leaves the path's inputs out: "<function> is not supported for these
// inputs", the function under its model name, which the problem texts for
// users write with the adapter's ReadableSymbolName.
inline constexpr std::string_view NotSupportedForTheseInputs = " is not supported for these inputs";
// The end of the text of a problem about a static field whose initial value
// the model does not know; what comes before it is the field's name.
inline constexpr std::string_view InitialValueNotModelled = " has an initial value that is not modelled";

// A runtime situation in which languages differ. The marker operation of the
// interface is the class itself: C++ cannot give a member the class's name.
class RuntimeProblem {
 public:
  virtual ~RuntimeProblem() = default;
};

// A value that may be absent is dereferenced.
class RuntimeProblemNilDereference final : public RuntimeProblem {};

// An integer is divided by zero (a quotient or a remainder).
class RuntimeProblemDivisionByZero final : public RuntimeProblem {};

// An index outside [0, length) reads or writes an array element. Index and
// Length name temporaries of the path, so that a node built from them
// evaluates to what the failing operation saw.
class RuntimeProblemIndexOutOfRange final : public RuntimeProblem {
 public:
  RuntimeProblemIndexOutOfRange(model::ast::ExpressionPtr index, model::ast::ExpressionPtr length)
      : Index(std::move(index)), Length(std::move(length)) {}
  model::ast::ExpressionPtr Index;
  model::ast::ExpressionPtr Length;
};

// An array is made with a negative length (named by a temporary of the path).
class RuntimeProblemNegativeLength final : public RuntimeProblem {
 public:
  explicit RuntimeProblemNegativeLength(model::ast::ExpressionPtr length) : Length(std::move(length)) {}
  model::ast::ExpressionPtr Length;
};

// Source files by path, as the adapters hand them to the driver.
using FilesWithSymbols = std::map<std::string, std::shared_ptr<model::AnalyzeFileWithSymbols>>;

struct CompletePartialTestResult {
  std::shared_ptr<model::AnalyzeTest> test;
  std::vector<ErrorPtr> problems;
  ErrorPtr err;
};

struct ExecuteUnitTestResult {
  std::vector<std::shared_ptr<model::AnalyzeTestResult>> testResults;
  std::vector<ErrorPtr> problems;
  ErrorPtr err;
};

struct FilesResult {
  FilesWithSymbols files;
  std::vector<ErrorPtr> problems;
  ErrorPtr err;
};

struct StandardLibraryResult {
  model::ast::SymbolTable symbols;
  std::vector<ErrorPtr> problems;
  ErrorPtr err;
};

// The full translation of a source tree, as every language's translation
// gives it.
struct SymbolsAndPackagesResult {
  // The source files with their analysable function symbols.
  FilesWithSymbols files;
  // The tree's own translated packages.
  model::ast::SymbolTable packages;
  // The file of every declaration, keyed by the declaration's node (by
  // identity; never iterated for output).
  std::unordered_map<model::ast::NodePtr, std::shared_ptr<model::AnalyzeFile>> declarationFiles;
  std::vector<ErrorPtr> problems;
  ErrorPtr err;
};

using AnalyzeTests = std::vector<std::shared_ptr<model::AnalyzeTest>>;
using AnalyzeSymbols = std::vector<std::shared_ptr<model::AnalyzeSymbol>>;

// What becomes of the earlier tests of one function when a new rendering of
// its source file is merged into the generated test file on disk.
enum class MergeAction {
  Replace,  // the new tests replace the earlier ones
  Keep,     // the earlier tests stay; new ones of the function are not taken
  More,     // whichever of the two holds more tests of the function wins
};

struct MergeOwner {
  std::shared_ptr<model::Symbol> symbol;
  MergeAction action = MergeAction::Replace;
};

struct MergeRequest {
  std::string existing;  // the generated test file on disk
  std::string rendered;  // the new rendering; empty when there is none
  std::vector<MergeOwner> owners;
  // Earlier tests of functions not among the owners stay; otherwise they go.
  bool keepUnowned = false;
};

struct MergeResult {
  std::string data;
  int replaced = 0;  // earlier tests that went
  int kept = 0;      // earlier tests that stayed
  int dropped = 0;   // new tests not taken
};

// Everything that depends on the language of the analysed code. Operations in
// the order of the interface's table (alphabetical).
class Adapter {
 public:
  virtual ~Adapter() = default;

  // Whether the columns of the problems of this language's sources count
  // UTF-16 code units (else bytes).
  [[nodiscard]] virtual bool ColumnsInUTF16() const { return false; }
  [[nodiscard]] virtual CompletePartialTestResult CompletePartialTest(const std::string& cachePath,
                                                                      const std::string& dataPath,
                                                                      const std::string& buildPath,
                                                                      const std::shared_ptr<model::AnalyzeTest>& ts) = 0;
  // The language's file extension, with the dot.
  [[nodiscard]] virtual std::string DefaultFileExtension() const = 0;
  [[nodiscard]] virtual ExecuteUnitTestResult ExecuteUnitTest(const std::string& cachePath, const std::string& dataPath,
                                                              const std::string& buildPath, const AnalyzeTests& ts) = 0;
  [[nodiscard]] virtual base::Result<std::string> Format(const std::string& src) = 0;
  // The complete test file of the tests of exactly one source file. With an
  // empty dataPath the returned Path is relative.
  [[nodiscard]] virtual base::Result<model::UnitTestFile> GenerateUnitTest(const std::string& cachePath,
                                                                           const std::string& dataPath,
                                                                           const AnalyzeTests& ts) = 0;
  [[nodiscard]] virtual base::Result<model::UnitTestFile> GenerateUnitTestSkeletons(const std::string& cachePath,
                                                                                    const std::string& dataPath,
                                                                                    const AnalyzeSymbols& symbols) = 0;
  // Where a run writes the generated tests of a source file of the project
  // (relative to the project folder, as GenerateUnitTest places them with an
  // empty dataPath): the file a run deletes once the source holds no function
  // any more. None for a file that never gets generated tests (another
  // language's, a test file).
  [[nodiscard]] virtual std::optional<std::string> GeneratedTestFile(const model::Project& /*project*/,
                                                                     const model::ProjectFile& /*file*/) const {
    return std::nullopt;
  }
  // Whether the text of a test file carries the marker of generated files:
  // a file without it is the user's own, never written over or deleted.
  [[nodiscard]] virtual bool IsGeneratedTestFile(std::string_view text) const;
  // The text with the marker of generated files (unchanged when it has it).
  [[nodiscard]] virtual std::string MarkGeneratedTestFile(const std::string& text) const;
  // Merges a new rendering of a generated test file into the one on disk.
  // Adapters that cannot fail; the driver then leaves a file that holds
  // earlier tests as it is.
  [[nodiscard]] virtual base::Result<MergeResult> MergeUnitTestFile(const MergeRequest&) {
    return base::NewError(ID() + ": merging generated test files is not supported");
  }
  // A statement to execute in place of the failing operation, or no node when
  // the language has no such construct. A RuntimeProblem the adapter does not
  // know gives neither node nor error.
  [[nodiscard]] virtual base::Result<model::ast::NodePtr> HandleRuntimeProblemSymbolically(
      model::ast::Scope& scope, const RuntimeProblem& problem) = 0;
  [[nodiscard]] virtual bool HasPackages() const = 0;
  // Whether a nil slice behaves as an empty one: indexing it is out of range
  // rather than a dereference of nothing.
  [[nodiscard]] virtual bool NilSlicesAreEmpty() const { return false; }
  // Whether the language's tests write an array of numbers longer than an
  // input may be compactly (made at its length, then the elements that
  // differ from the default): a result may then hold a buffer the code made.
  [[nodiscard]] virtual bool WritesMadeArrays() const { return false; }
  // Unique among the registered adapters.
  [[nodiscard]] virtual std::string ID() const = 0;
  [[nodiscard]] virtual model::language::Language Language() const = 0;
  // The human-readable language name.
  [[nodiscard]] virtual std::string Name() const = 0;
  [[nodiscard]] virtual base::Result<std::string> PackageOfFile(const std::string& dataPath,
                                                                const std::string& file) = 0;
  [[nodiscard]] virtual std::string ReadableProblemMessage(const model::errors::Problem& problem) const = 0;
  [[nodiscard]] virtual std::string ReadableSymbolName(const std::string& name) const = 0;
  [[nodiscard]] virtual FilesResult Signatures(const std::string& cachePath, const std::string& dataPath,
                                               const std::shared_ptr<model::AnalyzeProject>& project) = 0;
  [[nodiscard]] virtual StandardLibraryResult StandardLibrary(const std::string& cachePath,
                                                              const std::string& rootPath) = 0;
  [[nodiscard]] virtual FilesResult Symbols(const std::string& cachePath, const std::string& dataPath,
                                            const std::shared_ptr<model::AnalyzeProject>& project,
                                            bool collectSymbols) = 0;
  [[nodiscard]] virtual SymbolsAndPackagesResult SymbolsAndPackages(
      const std::string& cachePath, const std::string& dataPath,
      const std::shared_ptr<model::AnalyzeProject>& project, bool collectSymbols) = 0;
};

using AdapterPtr = std::shared_ptr<Adapter>;

// Adapters in registration order and by language. Filled on the start-up
// thread, read-only afterwards (no lock). Misuse raises an InternalFailure.
class AdapterRegistry {
 public:
  // Raises "Language adapter %q already registered" for a duplicate ID (and
  // adds nothing). A later adapter of an already registered language replaces
  // the earlier one in the lookup table; both stay in the list.
  void RegisterAdapter(const AdapterPtr& a);
  // Copies; both raise "no registered adapters" while the list is empty.
  [[nodiscard]] std::vector<AdapterPtr> Adapters() const;
  [[nodiscard]] std::map<model::language::Language, AdapterPtr> AdaptersLookup() const;
  // Raises "unknown language adapter with language %q" when there is none.
  [[nodiscard]] AdapterPtr AdapterWithLanguage(const model::language::Language& language) const;
  // The adapter whose file extension path has, or null.
  [[nodiscard]] AdapterPtr AdapterOfFile(std::string_view path) const;

 private:
  std::vector<AdapterPtr> adapters_;
  std::map<model::language::Language, AdapterPtr> adaptersLookup_;
};

// Stores the adapter's standard-library declarations in cachePath as the
// "stdlib" dependency of its language (the file the translation's packages
// name and the engine loads). rootPath is where the adapter finds the
// library's sources, when it has any. With problems set, the problems of the
// translation are stored there and the cache is only written without any.
[[nodiscard]] ErrorPtr SaveStandardLibrary(const std::string& cachePath, Adapter& adapter,
                                           const std::string& rootPath = "", std::vector<ErrorPtr>* problems = nullptr);

// The process-wide registry and its operations.
[[nodiscard]] AdapterRegistry& Registry();
void RegisterAdapter(const AdapterPtr& a);
[[nodiscard]] std::vector<AdapterPtr> Adapters();
[[nodiscard]] std::map<model::language::Language, AdapterPtr> AdaptersLookup();
[[nodiscard]] AdapterPtr AdapterWithLanguage(const model::language::Language& language);
[[nodiscard]] AdapterPtr AdapterOfFile(std::string_view path);

}  // namespace quillmark::language
