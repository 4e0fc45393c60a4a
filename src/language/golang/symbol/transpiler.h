// The Go translator: turns a loaded, type-checked Go workspace into
// program-model packages and per-file function symbols. One `transpiler`
// holds the state of one translation; every handler that turns a piece of Go
// syntax into model nodes is a method of it and reads the Go package being
// translated (`Package`) for the type checker's records.
//
// Handlers return their nodes together with an error; on error the result is
// empty and the caller stops the translation of the enclosing function body
// (the driver then taints the function and reports the error). Nothing here
// raises for Go input it does not support.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "language/adapter.h"
#include "language/golang/ast/frontend.h"
#include "language/golang/ast/load.h"
#include "language/golang/ast/package.h"
#include "language/golang/ast/syntax.h"
#include "language/transpiler.h"
#include "model/analyze.h"
#include "model/ast/kinds.h"
#include "model/ast/location/coverage.h"
#include "model/ast/package.h"
#include "model/project.h"

namespace quillmark::language::golang::symbol {

namespace goast = quillmark::language::golang::ast;
namespace mast = quillmark::model::ast;

using base::ErrorPtr;

// A translated statement list (one Go statement gives zero or more).
using StatementList = mast::NodeList<mast::Statement>;

// One Go function of a file with its model function (the node the package,
// the scope and the symbol record share).
struct functionDeclaration {
  const goast::FuncDecl* Declaration = nullptr;
  mast::FunctionPtr Function;
};

// One handled file of a package with its functions in source order.
struct fileDeclaration {
  std::shared_ptr<model::AnalyzeFile> AnalyzeFile;
  std::vector<functionDeclaration> FunctionDeclarations;
  // The parsed file (its offsets give lines and columns).
  const goast::SourceFile* Source = nullptr;
};

// What a parse callback of `signatures` gives: the file grouping, the
// program (null when nothing loaded) and the load errors.
using ParseCallback = std::function<goast::LoadResult()>;

// The result of handleFuncDeclBody: the body and its coverage statement
// (both null for a function without body).
struct FuncDeclBody {
  mast::StatementBlockPtr Block;
  std::shared_ptr<mast::location::Statement> Coverage;
  ErrorPtr err;
};

// The result of `signatures`: the file map and the problems of loading and
// pass 1. ok is false when a filter failure or a missing program ended it
// (the file map is then empty).
struct SignaturesResult {
  FilesWithSymbols files;
  std::vector<ErrorPtr> problems;
  bool ok = false;
};

// The result of the skeleton road (`Signatures`).
struct SignaturesOnlyResult {
  FilesWithSymbols files;
  std::vector<ErrorPtr> problems;
  ErrorPtr err;
};

// The state of one Go translation (one call of Symbols or Signatures). Used
// by one thread; lives for the call. The model packages, symbol records and
// file records it makes are handed on and outlive it.
class transpiler : public Transpiler {
 public:
  // The model packages of the workspace, by import path.
  mast::SymbolTable Packages;
  // Model package to its handled files, in the order of pass 1.
  std::unordered_map<mast::PackagePtr, std::vector<fileDeclaration>> PackageFiles;
  // Model package to its loaded Go package (points into Program).
  std::unordered_map<mast::PackagePtr, const goast::PackageInfo*> PackagesGoPackages;
  // Model struct type to its embedded fields in declaration order.
  std::unordered_map<mast::TypeStructPtr, std::vector<mast::VariablePtr>> EmbeddedFields;
  // The loaded workspace; null before loading.
  std::shared_ptr<goast::Program> Program;
  // The Go package being translated; its type information is what the
  // handlers read. Null outside a package.
  const goast::PackageInfo* Package = nullptr;
  // The parsed file being translated (its offsets give lines and columns);
  // null outside a file.
  const goast::SourceFile* File = nullptr;
  // Set on the skeleton road: there is no type information and types are
  // named by the identifiers written in the source.
  bool TypeCheckDisabled = false;
  // The parsed file of every Go function declaration recorded in
  // Declarations, for lines and columns.
  std::unordered_map<const goast::FuncDecl*, const goast::SourceFile*> SourceOfDeclaration;

  // --- Driver (loading and the passes) ---
  // The full road on this state (see Symbols).
  [[nodiscard]] SymbolsAndPackagesResult symbols(const goast::Frontend& frontend,
                                                 const std::shared_ptr<model::AnalyzeProject>& project,
                                                 bool collectSymbols);
  [[nodiscard]] SignaturesResult signatures(const std::shared_ptr<model::AnalyzeProject>& project,
                                            const ParseCallback& parse);
  // Pass 2 for one function: attaches a method to its receiver's type and
  // makes the function's dependency set.
  [[nodiscard]] ErrorPtr handleFuncDeclBodiesResolveTypes(const functionDeclaration& fd);
  // Pass 3 for one function: body, coverage, type inference, verification,
  // folding. The problems (critical or not) and the error.
  struct BodyResult {
    std::vector<ErrorPtr> problems;
    ErrorPtr err;
  };
  [[nodiscard]] BodyResult handleFuncDeclBodies(const functionDeclaration& fd);
  // The range of the Go declaration of the symbol's function, from its "func"
  // keyword to just after its end; ErrUnknownLocation without one.
  [[nodiscard]] base::Result<mast::location::Range> locationRangeForSymbol(const model::AnalyzeSymbol& symbol) const;
  // Drops every tainted method from the members of its type, as tainted
  // top-level declarations are dropped from their package: the translated
  // workspace holds no function that failed.
  void removeTaintedMethods();
  // The file record of a file path as loaded (cut by DataOffsetPath when it
  // lies under it), found in files or made and entered there.
  std::shared_ptr<model::AnalyzeFileWithSymbols> fileEntry(FilesWithSymbols& files,
                                                           const std::shared_ptr<model::AnalyzeProject>& project,
                                                           std::string path);
  // Taints the function for each critical entry and the error, gives every
  // entry the file as origin and appends it to problems.
  void reportFunctionProblems(const functionDeclaration& fd, const std::shared_ptr<model::AnalyzeFile>& file,
                              const std::vector<ErrorPtr>& stepProblems, const ErrorPtr& stepErr,
                              std::vector<ErrorPtr>& problems);
  // Runs one step of one function; a raise inside it fails that function
  // only: the scope gets back its levels and call stack, and the failure
  // becomes the step's error, with the function's name and position.
  // --- Expressions ---
  [[nodiscard]] std::optional<mast::ExpressionPtr> typedConstant(const goast::BasicLit& lit);

  [[nodiscard]] BodyResult guardedFunctionStep(const functionDeclaration& fd, const goast::SourceFile* source,
                                               const std::function<BodyResult()>& step);

  // --- Declarations ---
  [[nodiscard]] std::vector<ErrorPtr> handleFileSignatures(const mast::PackagePtr& package,
                                                           const std::shared_ptr<model::AnalyzeFile>& file,
                                                           const goast::File& tree);
  [[nodiscard]] base::Result<mast::FunctionPtr> handleFuncDeclSignature(const std::shared_ptr<model::AnalyzeFile>& file,
                                                                        const goast::FuncDecl& decl);
  [[nodiscard]] base::Result<mast::NodeList<mast::Variable>> handleFunctionParameters(const goast::FieldList* params);
  [[nodiscard]] base::Result<mast::NodeList<mast::Variable>> handleFunctionReturns(const goast::FieldList* results);
  // A model declaration, none (for an import) or an error.
  [[nodiscard]] base::Result<mast::DeclarationPtr> handleGenDecl(const mast::DeclarationPtr& parent,
                                                                 const goast::GenDecl& decl);
  [[nodiscard]] base::Result<mast::DeclarationPtr> handleTypeSpec(const goast::TypeSpec& spec);
  [[nodiscard]] ErrorPtr handleFieldOfStruct(const mast::TypeStructPtr& structType, const std::string& name,
                                             const mast::TypePtr& type, const goast::Field& node, bool embedded);
  [[nodiscard]] FuncDeclBody handleFuncDeclBody(const goast::BlockStmt* body);
  // The package path of declarations of the current package: its import
  // path, or its package name when the import path is ".".
  [[nodiscard]] std::string packagePath() const;

  // --- Statements ---
  // An absent statement gives an empty list.
  [[nodiscard]] base::Result<StatementList> handleStatement(const goast::Stmt* stmt);
  [[nodiscard]] base::Result<mast::StatementBlockPtr> handleStatementBlock(const goast::BlockStmt& block);
  [[nodiscard]] base::Result<StatementList> orderedAssignment(const goast::AssignStmt& stmt);
  [[nodiscard]] base::Result<StatementList> handleAssignStatement(const goast::AssignStmt& stmt);
  [[nodiscard]] base::Result<StatementList> handleDeclStatement(const goast::DeclStmt& stmt);
  [[nodiscard]] base::Result<mast::StatementPtr> handleExpressionStatement(const goast::ExprStmt& stmt);
  [[nodiscard]] base::Result<mast::StatementPtr> handleStatementBranch(const goast::BranchStmt& stmt);
  [[nodiscard]] base::Result<mast::StatementPtr> handleStatementRange(const goast::RangeStmt& stmt);
  [[nodiscard]] base::Result<mast::StatementPtr> handleStatementFor(const goast::ForStmt& stmt);
  [[nodiscard]] base::Result<mast::StatementPtr> handleStatementIf(const goast::IfStmt& stmt);
  [[nodiscard]] base::Result<mast::StatementPtr> handleIncDecStatement(const goast::IncDecStmt& stmt);
  [[nodiscard]] base::Result<mast::StatementPtr> handleStatementReturn(const goast::ReturnStmt& stmt);
  [[nodiscard]] base::Result<mast::StatementPtr> handleStatementSwitch(const goast::SwitchStmt& stmt);

  // --- Expressions and calls ---
  // An absent expression fails with ErrUnknownNodeType.
  [[nodiscard]] base::Result<mast::ExpressionPtr> handleExpression(const goast::Expr* expr);
  [[nodiscard]] base::Result<mast::ExpressionPtr> handleCallExpression(const goast::CallExpr& call);
  [[nodiscard]] base::Result<mast::ExpressionPtr> handleExistsIndexExpression(const goast::IndexExpr& expr);
  [[nodiscard]] base::Result<mast::FunctionPtr> handleFunctionLiteral(const goast::FuncLit& lit);
  // The model type of the operand's named type, or none (no error) when the
  // operand's type is not a named type.
  [[nodiscard]] base::Result<mast::TypePtr> lookupTypeForSelectExpression(const goast::Expr& operand);
  [[nodiscard]] base::Result<mast::ExpressionPtr> desugarStructMemberAccess(const mast::TypeStructPtr& structType,
                                                                            const mast::ExpressionPtr& operand,
                                                                            const std::string& name);
  [[nodiscard]] base::Result<mast::Expressions> boxParametersForVariadic(const goast::Type& signature,
                                                                         const goast::CallExpr& call,
                                                                         mast::Expressions arguments);
  // A parameter field: ErrParameterMustHaveAName (not wrapped) without names.
  [[nodiscard]] base::Result<mast::NodeList<mast::Variable>> handleParameter(const goast::Field& field);
  // One variable per name (one unnamed for an unnamed field), sharing the type.
  [[nodiscard]] base::Result<mast::NodeList<mast::Variable>> handleField(const goast::Field& field);

  // --- Types ---
  // An absent expression gives no type and no error.
  [[nodiscard]] base::Result<mast::TypePtr> handleType(const goast::Expr* expr);
};

// Assigns ("=") or declares (":=") name with value; ErrUnknownKind for any
// other token, with the value as data.
[[nodiscard]] base::Result<mast::StatementPtr> assignOrDefineIdentifier(const std::string& token,
                                                                        const std::string& name,
                                                                        const mast::ExpressionPtr& value);

// A type of the type checker (an id into pkg's table) as a model type.
[[nodiscard]] base::Result<mast::TypePtr> ConvertGoTypeToSymbolicType(const goast::Package& pkg, goast::Id type);

// A new translation state over the shared one (DataPath absolute, ending in
// "/"); the scope is the Go translation scope and the default aliases have
// their dependency sets and declaration locations.
[[nodiscard]] base::Result<std::unique_ptr<transpiler>> newTranspiler(const std::string& cachePath,
                                                                       const std::string& dataPath,
                                                                       std::shared_ptr<model::Project> project);

// The full road: load with types, translate in three passes, verify and
// collect symbols. File paths of the results are relative to DataOffsetPath.
// An empty workspace path or no project gives an empty result.
[[nodiscard]] SymbolsAndPackagesResult Symbols(const goast::Frontend& frontend, const std::string& cachePath,
                                               const std::string& dataPath,
                                               const std::shared_ptr<model::AnalyzeProject>& project,
                                               bool collectSymbols);

// The skeleton road: parse without types, translate declarations and
// signatures only, and give the files with the symbols the filters select.
[[nodiscard]] SignaturesOnlyResult Signatures(const goast::Frontend& frontend, const std::string& cachePath,
                                              const std::string& dataPath,
                                              const std::shared_ptr<model::AnalyzeProject>& project);

// The import path of a file's package with "/" as separator.
[[nodiscard]] base::Result<std::string> PackageOfFile(const std::string& dataPath, const std::string& filePath);

// Go's rules for untyped constants during type inference (the unification
// callback of WalkInferTypes).
[[nodiscard]] base::Result<mast::TypePtr> inferTypes(mast::Scope& scope, const mast::NodePtr& node,
                                                     const mast::TypePtr& x, const mast::TypePtr& y);

// The coverage statement of a Go node: none for nodes that are no
// statements of their own.
[[nodiscard]] base::Result<std::shared_ptr<mast::location::Statement>> coverageStructureOfNode(
    const goast::SourceFile& file, const goast::Node* node);
// Appends the node's coverage statement (if any) to the statement's children.
[[nodiscard]] ErrorPtr addCoverageStructureOfNodeToStatements(const goast::SourceFile& file,
                                                              mast::location::Statement& statement,
                                                              const goast::Node* node);

// Whether a name is exported: its first character is an upper-case letter.
[[nodiscard]] bool isExported(const std::string& name);

}  // namespace quillmark::language::golang::symbol
