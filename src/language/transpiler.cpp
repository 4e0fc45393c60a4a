// The translators' shared state and the closing steps of a translation run.
#include "language/transpiler.h"

#include <algorithm>
#include <functional>

#include "base/format.h"
#include "base/shutdown.h"
#include "bytesutil/bytesutil.h"
#include "language/cache.h"
#include "language/fileutil.h"
#include "language/testfile.h"
#include "log/log.h"
#include "model/ast/flow/graph.h"
#include "model/ast/json.h"
#include "model/ast/location/coverage.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"

namespace quillmark::language {

namespace ast = model::ast;
namespace errors = model::errors;
namespace location = model::ast::location;

// --- Context -----------------------------------------------------------------

ErrorPtr Context::AddProblem(const ErrorPtr& err) {
  // The error is stored with its file origin added, and that same pointer is returned, so a caller
  // can pass on exactly what was recorded.
  ErrorPtr problem = model::AddFileOriginToError(*AnalyzeFile, err);
  Problems.push_back(problem);
  return problem;
}

void Context::AddProblems(const std::vector<ErrorPtr>& problems) {
  for (const auto& p : problems) (void)AddProblem(p);
}

std::shared_ptr<Context> NewContext(std::shared_ptr<model::AnalyzeFile> analyzeFile) {
  auto c = std::make_shared<Context>();
  c->AnalyzeFile = std::move(analyzeFile);
  return c;
}

// --- FunctionSymbols -------------------------------------------------------------

void FunctionSymbols::Set(const ast::FunctionPtr& f, std::shared_ptr<model::AnalyzeSymbol> s) {
  // The key is the node's address, so two equal functions at different addresses are separate
  // entries. entries_ holds the FunctionPtr itself, which keeps the node alive and its address
  // from being reused while the entry exists.
  const ast::Node* key = f.get();
  auto it = index_.find(key);
  if (it != index_.end()) {
    // Setting a function again replaces its symbol but keeps its place in the order of first
    // insertion.
    entries_[it->second].second = std::move(s);
    return;
  }
  index_.emplace(key, entries_.size());
  entries_.emplace_back(f, std::move(s));
}

std::shared_ptr<model::AnalyzeSymbol> FunctionSymbols::Get(const ast::FunctionPtr& f) const {
  auto it = index_.find(f.get());
  return it == index_.end() ? nullptr : entries_[it->second].second;
}

void FunctionSymbols::Erase(const ast::FunctionPtr& f) {
  auto it = index_.find(f.get());
  if (it == index_.end()) return;
  const size_t at = it->second;
  index_.erase(it);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  // Removing an element shifts all later ones down by one, so their stored positions must follow.
  // Erasing position 1 of 0, 1, 2, 3 turns 2 and 3 into 1 and 2; without this, Get would return a
  // neighbour's symbol. The cost grows with the number of entries.
  for (auto& [key, i] : index_) {
    if (i > at) --i;
  }
}

// --- Construction ------------------------------------------------------------------

base::Result<Transpiler> NewTranspiler(const std::string& cachePath, const std::string& dataPath,
                                       std::shared_ptr<model::Project> project, bool storeOverloadedFunctions) {
  auto abs = fileutil::AbsPath(dataPath);
  if (!abs.ok()) return base::Result<Transpiler>(Transpiler{}, errors::NewInternalError(abs.err));
  Transpiler t;
  t.CachePath = cachePath;
  t.DataPath = abs.value;
  // Both paths end in '/' because file paths are appended to them directly. With dataPath "/data"
  // and the offset "src", DataPath is "/data/" and DataOffsetPath "/data/src/", so "a.go" is read
  // from "/data/src/a.go".
  if (t.DataPath.empty() || t.DataPath.back() != '/') t.DataPath += '/';
  std::string offset;
  if (project != nullptr && project->Configuration != nullptr) offset = project->Configuration->PathOffset;
  t.DataOffsetPath = t.DataPath;
  if (!offset.empty()) {
    t.DataOffsetPath += offset;
    if (offset.back() != '/') t.DataOffsetPath += '/';
  }
  t.Project = std::move(project);
  t.Scope = std::make_shared<ast::Scope>(storeOverloadedFunctions ? ast::NewScopeWithOverloadedFunctions()
                                                                  : ast::NewScope());
  return t;
}

// --- Taint and dependencies ------------------------------------------------------------

void Transpiler::Taint(const ast::NodePtr& node, const ErrorPtr& reason) {
  if (node == nullptr) return;
  Tainted.insert(node);
  // emplace leaves an existing entry alone, so the first reason given for a node is the one kept.
  // A node tainted without a reason can still get one from a later call.
  if (reason != nullptr) TaintReasons.emplace(node, reason);

  // Only a problem record itself (not an error wrapping one) decides on the file.
  if (auto problem = std::dynamic_pointer_cast<const errors::Problem>(reason)) {
    // A smaller severity value is the graver one here, so problems at ProblemSeverityError or
    // below it in value spread to the file. The node must also be a declaration with a known file;
    // a tainted statement or expression leaves its file untouched.
    if (problem->Severity.value <= errors::ProblemSeverityError.value) {
      auto it = FileOfDeclaration.find(node);
      if (it != FileOfDeclaration.end() && std::dynamic_pointer_cast<ast::Declaration>(node) != nullptr) {
        TaintedFiles.insert(it->second);
        TaintedFileReasons.emplace(it->second, reason);
      }
    }
  }

  // A declaration that groups others passes the taint on to each of them with the same reason, so
  // every one is found by IsTaintedNode on its own, and each may taint the file it is registered
  // under.
  if (auto composed = std::dynamic_pointer_cast<ast::DeclarationComposed>(node)) {
    composed->IterateDeclarations([&](const ast::DeclarationPtr& d) { Taint(d, reason); });
  }
}

bool Transpiler::IsTaintedNode(const ast::NodePtr& node) const {
  // While stubbing, nothing counts as tainted, though the sets keep their content.
  // RemoveTaintedDeclarations asks through this method and so removes nothing in that mode.
  if (IsStubbing) return false;
  if (Tainted.count(node) != 0) return true;
  // A declaration is also tainted through its file, even when it was never tainted itself. Other
  // nodes count only by their own entry in Tainted.
  if (std::dynamic_pointer_cast<ast::Declaration>(node) == nullptr) return false;
  auto it = FileOfDeclaration.find(node);
  return it != FileOfDeclaration.end() && TaintedFiles.count(it->second) != 0;
}

bool Transpiler::IsTaintedFile(const std::shared_ptr<model::AnalyzeFile>& analyzeFile) const {
  if (IsStubbing) return false;
  return TaintedFiles.count(analyzeFile) != 0;
}

void Transpiler::AddDependency(const ast::NodePtr& node, const ast::NodePtr& dependency) {
  // The lookup comes before the package check on purpose of its side effect: operator[] creates
  // the entry, so a node whose only dependency is a package still appears in Dependencies, with an
  // empty set.
  NodeSet& set = Dependencies[node];
  if (std::dynamic_pointer_cast<ast::Package>(dependency) != nullptr) return;
  set.insert(dependency);
}

void Transpiler::RemoveTaintedDeclarations(ast::SymbolTable& packages) const {
  for (auto& [path, pkg] : packages) {
    if (pkg == nullptr) continue;
    std::vector<ast::DeclarationPtr> kept;
    kept.reserve(pkg->Declarations.size());
    bool removed = false;
    for (const auto& d : pkg->Declarations) {
      if (IsTaintedNode(d)) {
        removed = true;
        continue;
      }
      kept.push_back(d);
    }
    // The list is replaced only when something was dropped; a package without tainted declarations
    // keeps its NodeList as it is. Only direct members of the package are looked at, and the kept
    // ones stay in order.
    if (removed) pkg->Declarations = ast::NodeList<ast::Declaration>(std::move(kept));
  }
}

ast::NodeList<ast::Declaration>& RemoveDeclarationAt(ast::NodeList<ast::Declaration>& declarations, size_t i) {
  if (i >= declarations.size()) {
    base::Raise(base::Format("index out of range [%d] with length %d", i, declarations.size()));
  }
  declarations.Items().erase(declarations.Items().begin() + static_cast<std::ptrdiff_t>(i));
  return declarations;
}

// --- Type parameters ------------------------------------------------------------------------

void Transpiler::PushTypeParameters(ast::NodeList<ast::TypeGenericParameter> parameters) {
  TypeParameters.push_back(std::move(parameters));
}

void Transpiler::PopTypeParameters() {
  // Pushes and pops must pair up; one pop too many raises instead of calling pop_back on an empty
  // vector, which is undefined.
  if (TypeParameters.empty()) base::Raise("cannot pop from empty stack");
  TypeParameters.pop_back();
}

// --- Paths and problems ---------------------------------------------------------------------

std::vector<std::string> Transpiler::FilteredPaths() const {
  const std::vector<std::string>* filtered = nullptr;
  if (Project != nullptr && Project->Configuration != nullptr) filtered = &Project->Configuration->FilteredPaths;
  // Without configured filters the whole data folder is the one path to translate. Configured
  // paths are joined to DataPath, not to DataOffsetPath, so they must include the offset
  // themselves.
  if (filtered == nullptr || filtered->empty()) return {DataPath};
  std::vector<std::string> out;
  out.reserve(filtered->size());
  for (const auto& p : *filtered) out.push_back(fileutil::JoinPath(DataPath, p));
  return out;
}

bool FileOrder::operator()(const std::shared_ptr<model::AnalyzeFile>& a,
                           const std::shared_ptr<model::AnalyzeFile>& b) const {
  // Files without a path sort before those with one. Equal paths, or two missing ones, fall back
  // to the address, so distinct AnalyzeFile objects never count as the same key, even when they
  // share a path.
  const std::string* pa = a != nullptr && a->File != nullptr ? &a->File->Path : nullptr;
  const std::string* pb = b != nullptr && b->File != nullptr ? &b->File->Path : nullptr;
  if (pa != nullptr && pb != nullptr) {
    if (*pa != *pb) return *pa < *pb;
  } else if ((pa == nullptr) != (pb == nullptr)) {
    return pa == nullptr;
  }
  return std::less<>()(a.get(), b.get());
}

std::vector<ErrorPtr> Transpiler::Problems() const {
  std::vector<std::shared_ptr<Context>> contexts;
  contexts.reserve(Contexts.size());
  for (const auto& [file, c] : Contexts) contexts.push_back(c);
  // Sorting by file makes the order of the list follow the files and not the layout of Contexts.
  // Within one file the problems keep the order in which they were added.
  std::stable_sort(contexts.begin(), contexts.end(), [](const auto& a, const auto& b) {
    return model::AnalyzeFile::Compare(a->AnalyzeFile.get(), b->AnalyzeFile.get()) < 0;
  });
  std::vector<ErrorPtr> out;
  for (const auto& c : contexts) out.insert(out.end(), c->Problems.begin(), c->Problems.end());
  return out;
}

std::string DependencyReferenceName(const std::string& dependencyName) {
  return fileutil::CleanPath(dependencyName);
}

// --- Closing a run ------------------------------------------------------------------------------

std::pair<std::vector<ErrorPtr>, ErrorPtr> Transpiler::verifyDeclarations(ast::SymbolTable& packages) {
  std::vector<ErrorPtr> problems;
  // The set spans all packages, so a node reachable from several places is verified once and
  // reported at most once.
  std::unordered_set<const ast::Node*> visited;
  for (auto& [path, pkg] : packages) {
    ErrorPtr err = ast::Walk(pkg, Scope.get(), false, [&](ast::Scope* scope, const ast::NodePtr& node) {
      if (!visited.insert(node.get()).second) return std::pair<bool, ErrorPtr>{false, nullptr};
      // A package is only a container here: its own Verify checks every member
      // at once, and one failing member would then drop the whole package.
      // Members are verified one by one below, so only the failing one goes.
      if (std::dynamic_pointer_cast<ast::Package>(node) != nullptr) return std::pair<bool, ErrorPtr>{true, nullptr};
      if (auto d = std::dynamic_pointer_cast<ast::Declaration>(node)) {
        if (ErrorPtr verr = d->Verify(*scope)) {
          ErrorPtr problem = errors::NewCompoundError(errors::ErrInvalidAST, node, verr);
          problems.push_back(problem);
          // The failing declaration is only marked here, since the packages are still being
          // walked; the caller removes it afterwards. Returning false keeps the walk out of its
          // children, so one broken declaration does not bring a string of further problems from
          // inside it.
          Taint(node, problem);
          return std::pair<bool, ErrorPtr>{false, nullptr};
        }
      }
      return std::pair<bool, ErrorPtr>{true, nullptr};
    });
    if (err != nullptr) return {problems, err};
  }
  return {problems, nullptr};
}

VerifyAndCollectResult Transpiler::VerifyAndCollectSymbols(FilesWithSymbols rawFiles, std::string projectDependencyName,
                                                           const model::language::Language& language,
                                                           ast::SymbolTable& packages, bool collectSymbols) {
  log::Debugf("Verifying declarations and remove tainted declarations");
  // Declarations tainted during translation go first, so verification does not report them a
  // second time. Verification can taint more, which is why the removal runs again below if it
  // found problems.
  RemoveTaintedDeclarations(packages);
  auto [problems, verr] = verifyDeclarations(packages);
  if (verr != nullptr) return {{}, problems, verr};
  if (!problems.empty()) RemoveTaintedDeclarations(packages);
  // Without collection the files come back unfiltered and no dependency is saved.
  if (!collectSymbols) return {std::move(rawFiles), problems, nullptr};

  // A stop ends the collection between its steps: a large project takes long.
  if (base::ShutdownRequested()) return {{}, problems, base::ErrStopped};
  // The cleaned name is used both to save the dependency and, further down, in the Dependencies of
  // each symbol's package. The two must be the same text for a symbol to lead back to the saved
  // packages.
  projectDependencyName = DependencyReferenceName(projectDependencyName);
  auto dependency = std::make_shared<ast::Dependency>();
  dependency->Packages = packages;
  // This has to follow the removal of tainted declarations, or they would be stored with the
  // dependency.
  if (ErrorPtr err = SaveDependency(CachePath, language, projectDependencyName, dependency)) return {{}, {}, err};

  for (auto it = rawFiles.begin(); it != rawFiles.end();) {
    if (it->second == nullptr || it->second->File == nullptr) {
      ++it;
      continue;
    }
    auto selected = it->second->File->InConfigurationFilter();
    if (!selected.ok()) return {{}, {}, selected.err};
    // erase returns the next iterator, so the loop must not advance again after it. Entries
    // without a file cannot be checked against the filter and stay.
    it = selected.value ? std::next(it) : rawFiles.erase(it);
  }

  log::Debugf("Complete and collect all symbols that can be analyzed");
  std::map<std::string, std::shared_ptr<const std::vector<uint64_t>>> lineLengths;
  std::map<std::string, std::vector<location::Range>> lineRanges;
  for (const auto& [function, analyzeSymbol] : Symbols) {
    if (base::ShutdownRequested()) return {{}, problems, base::ErrStopped};
    log::Debugf("Complete symbol %s", function->Name);
    if (IsTaintedNode(function)) continue;
    // A function is also skipped when the node recorded as its parent is tainted, even if the
    // function itself verified well.
    if (auto parent = Parents.find(function); parent != Parents.end() && IsTaintedNode(parent->second)) continue;
    if (analyzeSymbol == nullptr || analyzeSymbol->File == nullptr || analyzeSymbol->Symbol == nullptr) {
      return {{}, {}, errors::NewInternalError(errors::ErrMalformedData, function)};
    }
    // The qualified name selects the file-level check of the base class, not the symbol's own one
    // used further down. It spares reading and measuring a file that no filter selects.
    auto fileSelected = analyzeSymbol->model::AnalyzeFile::InConfigurationFilter();
    if (!fileSelected.ok()) return {{}, {}, fileSelected.err};
    if (!fileSelected.value) continue;

    const std::string& path = analyzeSymbol->File->Path;
    // Each file is read once, at its first selected function. The later functions of that file
    // share the same line-length vector through the shared pointer.
    if (lineLengths.count(path) == 0) {
      const std::string full = DataOffsetPath + path;
      auto data = fileutil::ReadFile(full);
      if (!data.ok()) return {{}, problems, errors::NewInternalError(data.err, base::MakeData(full))};
      lineLengths[path] = std::make_shared<const std::vector<uint64_t>>(bytesutil::LineLengths(data.value));
      lineRanges[path] = location::Ranges(data.value);
    }
    model::Symbol& symbol = *analyzeSymbol->Symbol;
    if (symbol.CoverageStructure == nullptr) symbol.CoverageStructure = std::make_shared<location::Function>();
    symbol.CoverageStructure->Lines = lineLengths[path];
    // The symbol gets a Function object of its own, so assigning to a field of it leaves the
    // declaration in the packages as it is. What the fields point to is still shared.
    symbol.Function = std::make_shared<ast::Function>(*function);

    auto symbolSelected = analyzeSymbol->InConfigurationFilter();
    if (!symbolSelected.ok()) return {{}, {}, symbolSelected.err};
    if (!symbolSelected.value) continue;

    // The symbol's package holds no declarations, only its path and the name of the saved
    // dependency. This keeps every symbol small instead of giving each one the whole project.
    auto pkg = std::make_shared<ast::Package>();
    pkg->Path = analyzeSymbol->File->Package;
    pkg->Dependencies = std::map<std::string, std::vector<std::string>>{{language, {projectDependencyName}}};
    ast::SymbolTable table;
    table[pkg->Path] = pkg;
    symbol.Packages = std::move(table);

    // A file the filters dropped has no entry; its symbols were skipped above.
    auto entry = rawFiles.find(path);
    if (entry != rawFiles.end() && entry->second != nullptr) entry->second->Symbols.push_back(analyzeSymbol);
  }

  for (auto& [path, file] : rawFiles) {
    if (file == nullptr || file->File == nullptr || file->File->File == nullptr) continue;
    std::vector<std::shared_ptr<model::Symbol>> symbols;
    for (const auto& s : file->Symbols) symbols.push_back(s->Symbol);
    std::vector<location::Range> lines;
    // A file for which no function got as far as being read has no entry; its lines stay empty and
    // it gets a coverage record with zero coverable lines.
    if (auto it = lineRanges.find(path); it != lineRanges.end()) lines = it->second;
    CoverableLines(lines, symbols);
    auto coverage = std::make_shared<model::ProjectFileCoverage>();
    coverage->Coverable = std::count_if(lines.begin(), lines.end(), [](const auto& r) { return r.Start.Line != 0; });
    coverage->Covered = 0;
    coverage->CoverableLines = std::move(lines);
    file->File->File->Coverage = coverage;
  }
  return {std::move(rawFiles), problems, nullptr};
}

// --- Services ---------------------------------------------------------------------------------------

OptimizeAndVerifyResult OptimizeAndVerify(ast::Scope& scope, const ast::FunctionPtr& function) {
  ast::OptimizeResult folded = ast::Optimize(scope, function);
  std::vector<ErrorPtr> problems = folded.problems;
  if (folded.err != nullptr) return {nullptr, problems, folded.err};

  ast::FunctionPtr result;
  if (folded.node != nullptr) {
    if (ErrorPtr err = ast::WalkVerify(scope, folded.node)) {
      // A Problem found by verification is a finding about the code, so it joins the list and err
      // stays null. Any other failure means that folding broke a tree and is returned as an error.
      if (std::dynamic_pointer_cast<const errors::Problem>(err) != nullptr) {
        problems.push_back(err);
        return {nullptr, problems, nullptr};
      }
      return {nullptr, problems, errors::NewCompoundError(errors::ErrOptimizationCausedInvalidAST, folded.node, err)};
    }
    result = std::dynamic_pointer_cast<ast::Function>(folded.node);
    if (result == nullptr) return {nullptr, problems, errors::NewInternalError(errors::ErrNotAFunction, folded.node)};
  }

  // Folding copies what it changes, so the folded body is the one to search
  // for code that folding made unreachable.
  const ast::FunctionPtr& body = result != nullptr ? result : function;
  if (body != nullptr && body->Body != nullptr) {
    ast::flow::ControlFlowGraphResult graph =
        ast::flow::ConstructControlFlowGraph(scope, body->Body, nullptr, ast::flow::isStatic);
    // A graph that cannot be built costs only the unreachable-code check; the function is still
    // returned with the problems found so far.
    if (graph.err != nullptr) {
      log::Debugf("Construction of control flow graph unsuccessful for function %q", function->Name);
    } else if (!graph.unreachableNodes.empty()) {
      problems.push_back(std::make_shared<errors::Problem>(nullptr, std::string(errors::StaticProblemUnreachableCode),
                                                           errors::ProblemSeverityCritical));
    }
  }
  return {result, problems, nullptr};
}

ExceptionFromProblemResult ExceptionFromProblem(const errors::Problem& problem) {
  const std::string& message = problem.Text;
  // Only a text that starts with '{' is tried as a JSON expression. Plain messages give three null
  // members, which means no exception and no error.
  if (message.empty() || message[0] != '{') return {};
  auto expr = ast::UnmarshalJSONExpression(std::string_view(message));
  if (!expr.ok()) return {nullptr, nullptr, expr.err};
  auto data = std::make_shared<errors::Problem>(problem);
  // The accepted shape is a reference to a composite literal of a named type, as in &T{...}. It is
  // unwrapped from the outside in, and the error tells which layer did not fit:
  // ErrNotATypePointer, ErrNotALiteral or ErrNotATypeNamed.
  if (auto unary = std::dynamic_pointer_cast<ast::ExpressionUnary>(expr.value);
      unary && unary->Operator == ast::ExpressionUnaryOperatorKind::Reference) {
    if (auto literal = std::dynamic_pointer_cast<ast::LiteralComposite>(unary->X)) {
      if (auto named = std::dynamic_pointer_cast<ast::TypeNamed>(literal->Type)) return {literal, named, nullptr};
      return {nullptr, nullptr, errors::NewInternalError(errors::ErrNotATypeNamed, data)};
    }
    return {nullptr, nullptr, errors::NewInternalError(errors::ErrNotALiteral, data)};
  }
  return {nullptr, nullptr, errors::NewInternalError(errors::ErrNotATypePointer, data)};
}

base::Result<bool> InConfigurationFilter(const model::AnalyzeFilters& analyzeFilters,
                                         const model::AnalyzeSymbol& analyzeSymbol,
                                         const std::optional<location::Range>& locationRange) {
  // No filters select everything. Otherwise one match is enough, and a filter that matches by name
  // but not by range leaves the decision to the next one.
  if (analyzeFilters.empty()) return true;
  const std::string filePath = analyzeSymbol.File != nullptr ? analyzeSymbol.File->Path : "";
  const std::optional<std::string> name =
      analyzeSymbol.Symbol != nullptr ? std::optional<std::string>(analyzeSymbol.Symbol->Name()) : std::nullopt;
  for (const auto& f : analyzeFilters) {
    auto matches = f.MatchesFileAndSymbol(filePath, name);
    if (!matches.ok()) return base::Result<bool>(false, matches.err);
    if (!matches.value) continue;
    if (!f.Range.has_value()) return true;
    // Only a filter that has already matched file and symbol and carries a range needs the
    // location, so callers without one are fine as long as no such filter applies.
    if (!locationRange.has_value()) {
      base::Raise(errors::NewInternalError(errors::ErrMalformedData, base::MakeData("filter range without location")));
    }
    const location::Range& r = *locationRange;
    // Two ranges overlap when each starts no later than the other ends, and a single shared
    // position is enough. A filter from 5:1 to 8:9 selects a function from 8:1 to 12:2, as 5:1 is
    // before 12:2 and 8:9 after 8:1.
    if (f.Range->Start.Compare(r.End) <= 0 && f.Range->End.Compare(r.Start) >= 0) return true;
  }
  return false;
}

}  // namespace quillmark::language
