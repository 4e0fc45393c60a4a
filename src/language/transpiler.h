// The bookkeeping that the Go and Java translators share while they turn a
// project's source files into program-model declarations, and the steps that
// close a translation run (drop what failed, verify, save, collect symbols).
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "language/adapter.h"
#include "model/analyze.h"
#include "model/ast/kinds.h"
#include "model/ast/location/location.h"
#include "model/ast/package.h"
#include "model/ast/scope.h"
#include "model/filter.h"
#include "model/language/language.h"
#include "model/project.h"

namespace quillmark::model::errors {
class Problem;
}

namespace quillmark::language {

// The problem collector of one source file of a translation run.
struct Context {
  std::shared_ptr<model::AnalyzeFile> AnalyzeFile;
  // Each entry is the problem record AddFileOriginToError made for the file.
  std::vector<ErrorPtr> Problems;

  // Makes the file's problem record of err, appends it and returns it.
  ErrorPtr AddProblem(const ErrorPtr& err);
  void AddProblems(const std::vector<ErrorPtr>& problems);
};

[[nodiscard]] std::shared_ptr<Context> NewContext(std::shared_ptr<model::AnalyzeFile> analyzeFile);

// Translated functions with their symbol records, in the order they were added
// (so that collected symbol lists never depend on addresses).
class FunctionSymbols {
 public:
  // Adds or replaces the entry of f.
  void Set(const model::ast::FunctionPtr& f, std::shared_ptr<model::AnalyzeSymbol> s);
  [[nodiscard]] std::shared_ptr<model::AnalyzeSymbol> Get(const model::ast::FunctionPtr& f) const;
  // Drops the entry of f (nothing when it has none); the others keep their order.
  void Erase(const model::ast::FunctionPtr& f);
  [[nodiscard]] size_t size() const { return entries_.size(); }
  [[nodiscard]] auto begin() const { return entries_.begin(); }
  [[nodiscard]] auto end() const { return entries_.end(); }

 private:
  std::vector<std::pair<model::ast::FunctionPtr, std::shared_ptr<model::AnalyzeSymbol>>> entries_;
  std::unordered_map<const model::ast::Node*, size_t> index_;
};

// Node tables are keyed by the node object (identity); a declaration is keyed
// by its Node part, so DeclarationPtr and NodePtr of one object find the same
// entry.
using NodeSet = std::unordered_set<model::ast::NodePtr>;

struct VerifyAndCollectResult {
  FilesWithSymbols files;
  std::vector<ErrorPtr> problems;
  ErrorPtr err;
};

struct OptimizeAndVerifyResult {
  model::ast::FunctionPtr function;  // null when folding changed nothing
  std::vector<ErrorPtr> problems;
  ErrorPtr err;
};

struct ExceptionFromProblemResult {
  std::shared_ptr<model::ast::LiteralComposite> literal;
  model::ast::TypeNamedPtr type;
  ErrorPtr err;
};

// Orders the files of one run by path, then by object (two file objects of
// one path stay apart): walking a table keyed by them gives the same order
// whatever addresses the allocator handed out.
struct FileOrder {
  bool operator()(const std::shared_ptr<model::AnalyzeFile>& a, const std::shared_ptr<model::AnalyzeFile>& b) const;
};

// The shared state of one translation run; each translator's own state
// begins with it. Used by one thread.
class Transpiler {
 public:
  std::string CachePath;
  // The absolute workspace path, always ending in "/".
  std::string DataPath;
  // DataPath followed by the configuration's path offset and a final "/";
  // file paths of the project's files are relative to it.
  std::string DataOffsetPath;
  std::shared_ptr<model::Project> Project;
  std::map<std::shared_ptr<model::AnalyzeFile>, std::shared_ptr<Context>, FileOrder> Contexts;
  std::unordered_map<model::ast::NodePtr, std::any> Declarations;
  std::unordered_map<model::ast::NodePtr, uint64_t> DeclarationLocations;
  NodeSet DeclarationsToResolve;
  std::unordered_map<model::ast::NodePtr, NodeSet> Dependencies;
  // Keyed by declaration.
  std::unordered_map<model::ast::NodePtr, std::shared_ptr<model::AnalyzeFile>> FileOfDeclaration;
  // The enclosing declaration of a member (not for members of a package).
  std::unordered_map<model::ast::NodePtr, model::ast::DeclarationPtr> Parents;
  NodeSet Tainted;
  std::unordered_set<std::shared_ptr<model::AnalyzeFile>> TaintedFiles;
  // The first reason each node and each file was tainted with (when one was
  // given), so that what is dropped along with them can say why.
  std::unordered_map<model::ast::NodePtr, ErrorPtr> TaintReasons;
  std::unordered_map<std::shared_ptr<model::AnalyzeFile>, ErrorPtr> TaintedFileReasons;
  FunctionSymbols Symbols;
  std::shared_ptr<model::ast::Scope> Scope;
  std::vector<model::ast::NodeList<model::ast::TypeGenericParameter>> TypeParameters;
  // While set (the stub writer's runs), nothing counts as tainted.
  bool IsStubbing = false;

  // --- Taint and dependencies ---
  // Taints node and, for a composed declaration, its members. A reason that
  // is a problem of severity error or graver (0, 1, 2) also taints the file
  // of a declaration whose file is known.
  void Taint(const model::ast::NodePtr& node, const ErrorPtr& reason);
  [[nodiscard]] bool IsTaintedNode(const model::ast::NodePtr& node) const;
  [[nodiscard]] bool IsTaintedFile(const std::shared_ptr<model::AnalyzeFile>& analyzeFile) const;
  // Records that node refers to dependency (never to a whole package).
  void AddDependency(const model::ast::NodePtr& node, const model::ast::NodePtr& dependency);
  // Drops every tainted declaration from the packages (order kept).
  void RemoveTaintedDeclarations(model::ast::SymbolTable& packages) const;

  // --- Type-parameter stack ---
  void PushTypeParameters(model::ast::NodeList<model::ast::TypeGenericParameter> parameters);
  // Raises "cannot pop from empty stack" on an empty stack.
  void PopTypeParameters();
  [[nodiscard]] bool HasTypeParameters() const { return !TypeParameters.empty(); }

  // --- Paths, problems, closing steps ---
  // DataPath alone without configured filtered paths; else each of them
  // joined onto DataPath, in the configured order.
  [[nodiscard]] std::vector<std::string> FilteredPaths() const;
  // The problems of all contexts, contexts in the order of their files.
  [[nodiscard]] std::vector<ErrorPtr> Problems() const;
  // Drops tainted declarations, verifies the rest (failures become problems
  // and are dropped), and with collectSymbols saves the project in the
  // declaration cache and collects the selected function symbols with their
  // coverable lines into rawFiles.
  [[nodiscard]] VerifyAndCollectResult VerifyAndCollectSymbols(FilesWithSymbols rawFiles,
                                                               std::string projectDependencyName,
                                                               const model::language::Language& language,
                                                               model::ast::SymbolTable& packages, bool collectSymbols);

 private:
  std::pair<std::vector<ErrorPtr>, ErrorPtr> verifyDeclarations(model::ast::SymbolTable& packages);
};

// A new state: DataPath absolute with "/" appended. An internal error
// wrapping the failure (and an empty state) when no absolute path is formed.
[[nodiscard]] base::Result<Transpiler> NewTranspiler(const std::string& cachePath, const std::string& dataPath,
                                                     std::shared_ptr<model::Project> project,
                                                     bool storeOverloadedFunctions);

// The list without its element i, later elements moved down.
model::ast::NodeList<model::ast::Declaration>& RemoveDeclarationAt(
    model::ast::NodeList<model::ast::Declaration>& declarations, size_t i);

// The name under which a project's packages are stored in the declaration
// cache: dependencyName cleaned lexically as a path.
[[nodiscard]] std::string DependencyReferenceName(const std::string& dependencyName);

// Folds function, verifies a folded new root and looks for unreachable code
// in the folded body ("unreachable code" problem, severity critical). The
// function handed in is never changed: what folded comes back as a new root.
[[nodiscard]] OptimizeAndVerifyResult OptimizeAndVerify(model::ast::Scope& scope,
                                                        const model::ast::FunctionPtr& function);

// The thrown value recorded in the message of a problem: a composite literal
// and its named type. A message that is no JSON object gives nothing.
[[nodiscard]] ExceptionFromProblemResult ExceptionFromProblem(const model::errors::Problem& problem);

// Whether the filters select the symbol (file path and function name) and,
// for filters with a range, whether that range overlaps locationRange (which
// must be given then). No filters select everything.
[[nodiscard]] base::Result<bool> InConfigurationFilter(const model::AnalyzeFilters& analyzeFilters,
                                                       const model::AnalyzeSymbol& analyzeSymbol,
                                                       const std::optional<model::ast::location::Range>& locationRange);

}  // namespace quillmark::language
