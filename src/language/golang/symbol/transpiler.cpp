// The Go translation driver: loading, the three passes over all packages,
// tainting and reporting, and the two roads (full and skeleton).
#include "language/golang/symbol/transpiler.h"
#include "language/golang/symbol/internal.h"

#include <algorithm>
#include <set>

#include "base/shutdown.h"
#include "language/golang/ast/types.h"
#include "log/log.h"
#include "model/ast/scope.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "model/language/language.h"
#include "model/symbol.h"

namespace quillmark::language::golang::symbol {

namespace errs = model::errors;
namespace loc = model::ast::location;


// Builds the state of one Go translation and drives it: both roads create a transpiler with
// newTranspiler and run signatures on it before anything else, because that call sets Program,
// opens the global scope level and fills PackagesGoPackages. The full road then joins methods to
// their types, translates bodies and removes tainted methods before collecting symbols, while the
// skeleton road goes straight to selecting symbols by source range. The steps share Scope, Symbols
// and Packages, and the Package and File pointers tell them where they are. A failing function is
// tainted and reported, and the loop goes on with the next one.
base::Result<std::unique_ptr<transpiler>> newTranspiler(const std::string& cachePath, const std::string& dataPath,
                                                       std::shared_ptr<model::Project> project) {
  auto shared = NewTranspiler(cachePath, dataPath, std::move(project), false);
  if (!shared.ok()) return shared.err;
  auto t = std::make_unique<transpiler>();
  // Only the shared base part is assigned; the Go-specific members keep the defaults they got from
  // make_unique.
  static_cast<Transpiler&>(*t) = std::move(shared.value);
  t->Scope = std::make_shared<mast::Scope>(goast::NewScope());
  // The map is ordered by name, so positions follow the sorted names.
  uint64_t position = 1;
  for (const auto& [name, alias] : goast::DefaultTypeAliases()) {
    mast::NodePtr node = alias;
    // Indexing alone enters an empty dependency set, so a default alias counts as known even
    // though it depends on nothing.
    t->Dependencies[node];
    t->DeclarationLocations[node] = position++;
  }
  return t;
}

std::shared_ptr<model::AnalyzeFileWithSymbols> transpiler::fileEntry(
    FilesWithSymbols& files, const std::shared_ptr<model::AnalyzeProject>& project, std::string path) {
  if (!DataOffsetPath.empty() && path.compare(0, DataOffsetPath.size(), DataOffsetPath) == 0) {
    path = path.substr(DataOffsetPath.size());
  }
  // The reference points into the map: a new path yields a null entry, and assigning to it below
  // stores the record. With a DataOffsetPath of "src/app/", the path "src/app/a/b.go" is stored
  // under "a/b.go".
  auto& entry = files[path];
  if (entry == nullptr) {
    entry = std::make_shared<model::AnalyzeFileWithSymbols>();
    auto file = std::make_shared<model::AnalyzeFile>();
    // Copies the project-wide settings into the base part of the file record. Without a project
    // they stay at their defaults.
    if (project != nullptr) static_cast<model::AnalyzeProject&>(*file) = *project;
    file->File = std::make_shared<model::ProjectFile>();
    file->File->Project = project != nullptr ? project->Project : nullptr;
    file->File->Path = path;
    file->File->Language = model::language::LanguageGolang;
    entry->File = file;
  }
  return entry;
}

// The callback is the only part that differs between the two roads. Load errors are first brought
// into the form of analyze problems, then each package's files are entered and their declarations
// translated. A filter failure ends the run at once with an emptied file map and ok still false.
SignaturesResult transpiler::signatures(const std::shared_ptr<model::AnalyzeProject>& project,
                                        const ParseCallback& parse) {
  SignaturesResult result;
  goast::LoadResult loaded = parse();

  for (const ErrorPtr& err : loaded.Errors) {
    if (auto problem = model::AsAnalyzeProblem(err)) {
      // Without a file there is nothing to filter by and no origin to add, so the problem is
      // passed on as it is.
      if (problem->File.empty()) {
        result.problems.push_back(err);
        continue;
      }
      if (!DataOffsetPath.empty() && problem->File.compare(0, DataOffsetPath.size(), DataOffsetPath) == 0) {
        problem->File = problem->File.substr(DataOffsetPath.size());
      }
      auto entry = fileEntry(result.files, project, problem->File);
      auto selected = entry->File->InConfigurationFilter();
      if (!selected.ok()) {
        result.problems.push_back(selected.err);
        result.files.clear();
        return result;
      }
      // A problem in a file outside the filter is dropped, but the file keeps the record just made
      // for it.
      if (selected.value) result.problems.push_back(model::AddFileOriginToError(*entry->File, problem));
    } else if (auto plain = std::dynamic_pointer_cast<const errs::Problem>(err)) {
      // A plain problem has no file fields, so its contents are copied into the base part of an
      // analyze problem. The loaded error is const and stays unchanged.
      auto copy = std::make_shared<model::AnalyzeProblem>();
      static_cast<errs::Problem&>(*copy) = *plain;
      result.problems.push_back(copy);
    } else {
      auto wrapped = std::make_shared<model::AnalyzeProblem>();
      wrapped->Err = err;
      wrapped->Severity = errs::ProblemSeverityInternal;
      result.problems.push_back(wrapped);
    }
  }
  if (loaded.Program == nullptr) return result;

  // Package, File and PackagesGoPackages hold raw pointers into this program, so it must stay
  // owned here for as long as they are used.
  Program = loaded.Program;
  // This level is not popped here: pass 2 looks receiver types up by name after this method has
  // returned.
  Scope->Push();
  Scope->MarkGlobal();

  for (const auto& [importPath, info] : Program->Packages) {
    Package = &info;
    mast::PackagePtr package = Packages.CreatePackageIfNotExists(importPath);
    PackagesGoPackages[package] = &info;
    // Starts with the file names the loader grouped under this package and loses each one that has
    // a usable tree. If a.go and b.go are grouped and only a.go parsed, b.go is left over and gets
    // a bare record after the loop.
    std::set<std::string> unseen;
    if (auto group = loaded.Grouping.find(importPath); group != loaded.Grouping.end()) {
      unseen.insert(group->second.begin(), group->second.end());
    }
    for (const goast::SourceFile& source : info.Files()) {
      if (source.tree == nullptr || source.tree->package == goast::NoPos) continue;
      unseen.erase(source.name);
      auto entry = fileEntry(result.files, project, source.name);
      entry->File->File->Package = importPath;
      auto selected = entry->File->InConfigurationFilter();
      if (!selected.ok()) {
        result.problems.push_back(selected.err);
        result.files.clear();
        return result;
      }
      // One error in a package keeps all its files from being translated, since the type
      // information would be incomplete. Their records, with the package path set, are already in
      // the result.
      if (!selected.value || !info.Errors().empty()) continue;
      File = &source;
      for (const ErrorPtr& err : handleFileSignatures(package, entry->File, *source.tree)) {
        result.problems.push_back(model::AddFileOriginToError(*entry->File, err));
      }
      File = nullptr;
    }
    for (const std::string& name : unseen) fileEntry(result.files, project, name)->File->File->Package = importPath;
  }
  Package = nullptr;
  result.ok = true;
  return result;
}

void transpiler::reportFunctionProblems(const functionDeclaration& fd, const std::shared_ptr<model::AnalyzeFile>& file,
                                        const std::vector<ErrorPtr>& stepProblems, const ErrorPtr& stepErr,
                                        std::vector<ErrorPtr>& problems) {
  auto report = [&](const ErrorPtr& entry) {
    if (file != nullptr) {
      problems.push_back(model::AddFileOriginToError(*file, entry));
    } else {
      problems.push_back(entry);
    }
  };
  for (const ErrorPtr& p : stepProblems) {
    // Problems that are not critical are reported too, but leave the function in the result.
    if (errs::IsCriticalProblem(p)) Taint(fd.Function, p);
    report(p);
  }
  if (stepErr != nullptr) {
    // A problem record of severity error or internal would taint the whole
    // file; a raise inside one function (a located problem) taints it alone.
    auto located = model::AsAnalyzeProblem(stepErr);
    // guardedFunctionStep makes such located problems when it knows the source file. The taint
    // then gets the inner error, while the report below keeps the whole record with its position.
    Taint(fd.Function, located != nullptr && located->Location.has_value() && located->Err != nullptr
                           ? located->Err
                           : stepErr);
    report(stepErr);
  }
}

transpiler::BodyResult transpiler::guardedFunctionStep(const functionDeclaration& fd,
                                                        const goast::SourceFile* source,
                                                        const std::function<BodyResult()>& step) {
  // Both marks are taken before the step runs, because a raise skips the pops that the step would
  // have done itself.
  const int levels = Scope->CurrentScopeLevel();
  const size_t calls = Scope->Stack.size();
  ErrorPtr raised;
  try {
    return step();
  } catch (const base::InternalFailure& failure) {
    // Keeps the error object the failure carries, so that its severity can still be read below;
    // the text alone is the fallback.
    raised = failure.error() != nullptr ? failure.error() : base::NewError(failure.what());
  } catch (const std::exception& failure) {
    raised = base::NewError(failure.what());
  }
  Scope->PopToScopeLevel(levels);
  // Only ever shrinks: with two calls on the stack before the step and five at the raise, the
  // three extra ones are cut.
  if (Scope->Stack.size() > calls) Scope->Stack.resize(calls);
  std::optional<loc::Location> location;
  if (source != nullptr && fd.Declaration != nullptr) location = at(*source, fd.Declaration->pos);
  const std::string name = fd.Function != nullptr ? fd.Function->Name : std::string();
  // The message becomes, for example, "function Parse: index out of range", with the raised error
  // kept as the cause. Severity is taken from the raised error, not from the wrapper.
  ErrorPtr err = base::WrapError(base::Format("function %s: %s", name, raised->Message()), raised);
  return {{}, model::NewAnalyzeProblem(err, errs::ProblemSeverityForError(raised), location)};
}

ErrorPtr transpiler::handleFuncDeclBodiesResolveTypes(const functionDeclaration& fd) {
  const mast::FunctionPtr& fn = fd.Function;
  log::Debugf("Handle types for function %q", fn->Name);
  // A plain function has no type to join; it only needs an entry in Dependencies, even an empty
  // one.
  if (fn->Receiver == nullptr) {
    (void)Dependencies[fn];
    return nullptr;
  }
  mast::TypePtr type = fn->Receiver->Type;
  // Removes one pointer level, so methods on T and on *T both end up as members of T.
  if (auto pointer = std::dynamic_pointer_cast<mast::TypePointer>(type)) type = pointer->Type;
  auto ref = std::dynamic_pointer_cast<mast::TypeReference>(type);
  if (ref == nullptr) return internalError(errs::ErrUnsupportedType, fn->Receiver);
  // The type is found by name in the scope, so the declarations of pass 1 must be in place before
  // this runs.
  mast::NodePtr declaration = Scope->Get(ref->Name);
  if (declaration == nullptr) return internalError(errs::ErrUnknownType, base::MakeData(ref->Name));
  auto composed = std::dynamic_pointer_cast<mast::DeclarationComposed>(declaration);
  if (composed == nullptr) return internalError(errs::ErrUnsupportedType, declaration);
  if (ErrorPtr err = composed->AddDeclaration(fn)) return err;
  // Set only after the type has accepted the method. removeTaintedMethods walks this map to find
  // the type that a failed method must leave.
  Parents[fn] = composed;
  AddDependency(fn, declaration);
  return nullptr;
}

// Must run after pass 3, since a method may be tainted as late as its body. Parents itself is left
// unchanged; only the member lists of the types are edited.
void transpiler::removeTaintedMethods() {
  for (const auto& entry : Parents) {
    const mast::NodePtr& member = entry.first;
    const mast::DeclarationPtr& parent = entry.second;
    if (!IsTaintedNode(member)) continue;
    // Generic because the two lists may hold different element types. Members are compared as node
    // pointers, so another method with the same name stays.
    auto drop = [&](auto& list) {
      auto& items = list.Items();
      items.erase(std::remove_if(items.begin(), items.end(),
                                 [&](const auto& d) { return mast::NodePtr(d) == member; }),
                  items.end());
    };
    if (auto structType = std::dynamic_pointer_cast<mast::TypeStruct>(parent)) drop(structType->Declarations);
    if (auto alias = std::dynamic_pointer_cast<mast::TypeAlias>(parent)) drop(alias->Functions);
  }
}

transpiler::BodyResult transpiler::handleFuncDeclBodies(const functionDeclaration& fd) {
  const mast::FunctionPtr& fn = fd.Function;
  log::Debugf("Handle body for function %q", fn->Name);
  if (fd.Declaration == nullptr) return {{}, internalError(errs::ErrUnknownLocation, fn)};

  auto analyzeSymbol = Symbols.Get(fn);
  auto coverage = std::make_shared<loc::Function>();
  if (File != nullptr) {
    coverage->Location.Start = at(*File, fd.Declaration->pos);
    coverage->Location.End = at(*File, fd.Declaration->end);
    // The end position lies just after the declaration, while coverage counts its last column: a
    // closing brace in column 1 has its end at column 2, which becomes 1 here.
    coverage->Location.End.Column--;
  }
  // Attached before the body is translated, so the symbol has its location even if the body fails.
  // The block set on the shared object further down shows up here too.
  if (analyzeSymbol != nullptr && analyzeSymbol->Symbol != nullptr) {
    analyzeSymbol->Symbol->CoverageStructure = coverage;
  }

  FuncDeclBody body = handleFuncDeclBody(fd.Declaration->body.get());
  fn->Body = body.Block;
  coverage->Block = body.Coverage;
  if (body.err != nullptr) return {{}, body.err};

  // The order matters: verification needs the inferred types, and optimization works on a function
  // that has passed verification.
  if (ErrorPtr err = mast::WalkInferTypes(*Scope, fn, inferTypes)) return {{}, err};
  if (ErrorPtr err = mast::WalkVerify(*Scope, fn)) return {{}, err};

  OptimizeAndVerifyResult optimized = OptimizeAndVerify(*Scope, fn);
  if (optimized.err != nullptr) return {optimized.problems, optimized.err};
  // The result is written into the existing node instead of replacing the pointer, because the
  // package, the scope and the symbol record share that node. With a critical problem the
  // unoptimized body stays.
  if (!errs::HasCriticalProblem(optimized.problems) && optimized.function != nullptr) fn->Set(*optimized.function);
  return {optimized.problems, nullptr};
}

// Takes two lookups, from model function to Go declaration and from there to its parsed file; if
// either misses, the result is an error. Unlike the coverage location, the end here is not moved
// back by one column.
base::Result<loc::Range> transpiler::locationRangeForSymbol(const model::AnalyzeSymbol& symbol) const {
  mast::FunctionPtr fn = symbol.Symbol != nullptr ? symbol.Symbol->Function : nullptr;
  const goast::FuncDecl* decl = nullptr;
  if (fn != nullptr) {
    if (auto it = Declarations.find(fn); it != Declarations.end()) {
      // The pointer form of any_cast gives null for another stored type instead of throwing, so a
      // declaration that is no function ends in the error below.
      if (const auto* d = std::any_cast<const goast::FuncDecl*>(&it->second)) decl = *d;
    }
  }
  auto source = decl != nullptr ? SourceOfDeclaration.find(decl) : SourceOfDeclaration.end();
  if (decl == nullptr || source == SourceOfDeclaration.end() || source->second == nullptr) {
    if (fn == nullptr) return internalError(errs::ErrUnknownLocation);
    return internalError(errs::ErrUnknownLocation, fn);
  }
  return loc::Range{at(*source->second, decl->pos), at(*source->second, decl->end)};
}

SymbolsAndPackagesResult Symbols(const goast::Frontend& frontend, const std::string& cachePath,
                                 const std::string& dataPath, const std::shared_ptr<model::AnalyzeProject>& project,
                                 bool collectSymbols) {
  // The empty result carries no error, so callers cannot tell this case from a workspace without
  // symbols by looking at err.
  if (dataPath.empty() || project == nullptr || project->Project == nullptr) return {};
  auto made = newTranspiler(cachePath, dataPath, project->Project);
  if (!made.ok()) return SymbolsAndPackagesResult{{}, {}, {}, {}, made.err};
  return made.value->symbols(frontend, project, collectSymbols);
}

SymbolsAndPackagesResult transpiler::symbols(const goast::Frontend& frontend,
                                             const std::shared_ptr<model::AnalyzeProject>& project,
                                             bool collectSymbols) {
  SignaturesResult loaded = signatures(project, [&] {
    goast::BuildContext context = goast::DefaultBuildContext();
    context.GOPATH = DataPath;
    return goast::ParsePathsWithTypes(frontend, context, FilteredPaths(), goast::ParserOptionIgnoreTestFiles);
  });
  FilesWithSymbols files = std::move(loaded.files);
  std::vector<ErrorPtr> problems = std::move(loaded.problems);

  // Pass 2: every method joins its type, so pass 3 sees all of them.
  for (const auto& [path, package] : Packages) {
    auto info = PackagesGoPackages.find(package);
    if (info == PackagesGoPackages.end() || info->second == nullptr) continue;
    Package = info->second;
    if (!Package->Errors().empty()) continue;
    // A stop ends the translation between packages: a large project takes long.
    if (base::ShutdownRequested()) return SymbolsAndPackagesResult{{}, {}, {}, std::move(problems), base::ErrStopped};
    for (const fileDeclaration& file : PackageFiles[package]) {
      (void)Scope->Scoped([&]() -> ErrorPtr {
        for (const functionDeclaration& fd : file.FunctionDeclarations) {
          BodyResult r = guardedFunctionStep(fd, file.Source, [&] {
            // Pass 2 yields at most one error and no problem list; the wrapping lets both passes
            // share the same guard and reporting.
            return BodyResult{{}, handleFuncDeclBodiesResolveTypes(fd)};
          });
          reportFunctionProblems(fd, file.AnalyzeFile, r.problems, r.err, problems);
        }
        // Function errors have been reported by now, so the scope callback returns none.
        return nullptr;
      });
    }
  }

  // Pass 3: bodies.
  for (const auto& [path, package] : Packages) {
    // Problems found so far are handed back with the stop, but no files or packages, as the
    // translation is incomplete.
    if (base::ShutdownRequested()) return SymbolsAndPackagesResult{{}, {}, {}, std::move(problems), base::ErrStopped};
    package->Dependencies = std::map<std::string, std::vector<std::string>>{{"golang", {"stdlib"}}};
    auto info = PackagesGoPackages.find(package);
    Package = info != PackagesGoPackages.end() ? info->second : nullptr;
    for (const fileDeclaration& file : PackageFiles[package]) {
      auto selected = file.AnalyzeFile->InConfigurationFilter();
      if (!selected.ok()) return SymbolsAndPackagesResult{{}, {}, {}, {}, selected.err};
      if (selected.value) {
        // A fresh record replaces the one from signatures, so the map refers to the same file
        // object that pass 1 worked with.
        auto entry = std::make_shared<model::AnalyzeFileWithSymbols>();
        entry->File = file.AnalyzeFile;
        files[file.AnalyzeFile->File->Path] = entry;
      }
      if (Package == nullptr || !Package->Errors().empty()) continue;
      // handleFuncDeclBodies reads File for its coverage positions, so it must be set before the
      // loop and cleared after it.
      File = file.Source;
      (void)Scope->Scoped([&]() -> ErrorPtr {
        for (const functionDeclaration& fd : file.FunctionDeclarations) {
          BodyResult r = guardedFunctionStep(fd, file.Source, [&] { return handleFuncDeclBodies(fd); });
          reportFunctionProblems(fd, file.AnalyzeFile, r.problems, r.err, problems);
        }
        return nullptr;
      });
      File = nullptr;
    }
  }
  Package = nullptr;
  // Comes before collection, so that verification sees types without their failed methods.
  removeTaintedMethods();

  std::string url;
  if (Project != nullptr && Project->Configuration != nullptr) url = Project->Configuration->URL;
  VerifyAndCollectResult collected =
      VerifyAndCollectSymbols(std::move(files), url, model::language::LanguageGolang, Packages, collectSymbols);
  // Appended before the error check, so a failed collection still returns its problems.
  problems.insert(problems.end(), collected.problems.begin(), collected.problems.end());
  if (collected.err != nullptr) return SymbolsAndPackagesResult{{}, {}, {}, std::move(problems), collected.err};
  return SymbolsAndPackagesResult{std::move(collected.files), Packages, FileOfDeclaration, std::move(problems),
                                  nullptr};
}

SignaturesOnlyResult Signatures(const goast::Frontend& frontend, const std::string& cachePath,
                                const std::string& dataPath, const std::shared_ptr<model::AnalyzeProject>& project) {
  if (dataPath.empty() || project == nullptr || project->Project == nullptr) return {};
  auto made = newTranspiler(cachePath, dataPath, project->Project);
  if (!made.ok()) return SignaturesOnlyResult{{}, {}, made.err};
  transpiler& t = *made.value;
  // Must be set before signatures runs, because the handlers called from there have no type
  // information on this road.
  t.TypeCheckDisabled = true;
  model::AnalyzeFilters filters;
  if (t.Project != nullptr && t.Project->Configuration != nullptr) filters = t.Project->Configuration->Filters;

  SignaturesResult loaded = t.signatures(project, [&] {
    return goast::ParseFilesForFilters(frontend, t.DataPath, filters, goast::ParserOptionIgnoreTestFiles);
  });
  SignaturesOnlyResult result;
  result.problems = std::move(loaded.problems);
  for (const auto& [function, analyzeSymbol] : t.Symbols) {
    if (analyzeSymbol == nullptr) continue;
    auto range = t.locationRangeForSymbol(*analyzeSymbol);
    // A symbol without a known range is reported and skipped, whereas a failing filter further
    // down ends the call with only its error.
    if (!range.ok()) {
      result.problems.push_back(range.err);
      continue;
    }
    auto selected = InConfigurationFilter(filters, *analyzeSymbol, range.value);
    if (!selected.ok()) return SignaturesOnlyResult{{}, {}, selected.err};
    if (!selected.value || analyzeSymbol->File == nullptr) continue;
    auto entry = loaded.files.find(analyzeSymbol->File->Path);
    if (entry == loaded.files.end() || entry->second == nullptr) continue;
    entry->second->Symbols.push_back(analyzeSymbol);
    // Entered only once a symbol was selected, so files without a match do not appear. Further
    // symbols of the same file assign the same record again.
    result.files[entry->first] = entry->second;
  }
  return result;
}

base::Result<std::string> PackageOfFile(const std::string& dataPath, const std::string& filePath) {
  auto path = goast::PackageOfFile(dataPath, filePath);
  if (!path.ok()) return path.err;
  // Turns a Windows-style result such as "example\p" into the import path "example/p".
  std::replace(path.value.begin(), path.value.end(), '\\', '/');
  return path.value;
}

}  // namespace quillmark::language::golang::symbol
