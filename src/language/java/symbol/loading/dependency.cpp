// The dependency scope of a Java translation and the loading of fetched
// libraries through stubs into the declaration cache.
#include "language/java/symbol/loading/dependency.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "base/file.h"
#include "base/format.h"
#include "language/cache.h"
#include "language/fileutil.h"
#include "language/java/ast/dump.h"
#include "language/java/ast/frontend.h"
#include "language/java/ast/names.h"
#include "language/java/ast/printer.h"
#include "language/java/ast/stub/stub.h"
#include "language/java/build/build.h"
#include "language/java/symbol/loading/stub.h"
#include "language/java/symbol/loading/symbols.h"
#include "log/log.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "model/language/language.h"
#include "model/project/settings.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;
namespace fs = std::filesystem;

// Builds the scope of libraries that a Java translation resolves its names against.
// loadDependencies starts from an empty scope, adds the standard library if wanted, then the
// fetched libraries in the order they were fetched. A library missing from the cache is translated
// twice in a temporary folder: its source is first reduced to stubs, then the stubs are translated
// into packages and saved. Each library sees the ones added before it through that scope, so the
// order matters. A library that fails becomes a problem in the result, while a failed standard
// library or fetch ends the loading.
dependencyScope newDependencyScope() {
  dependencyScope out;
  out.Scope = std::make_shared<mast::Scope>(mast::NewScopeWithOverloadedFunctions());
  out.Scope->MarkGlobal();
  out.Scope->MarkDependency();
  return out;
}

// The copy has its own Scope object and its own list, but the list entries still point to the same
// library records. A null Scope stays null, and addDependency then raises on the copy.
dependencyScope dependencyScope::Clone() const {
  dependencyScope out;
  if (Scope != nullptr) out.Scope = std::make_shared<mast::Scope>(Scope->Clone());
  out.Dependencies = Dependencies;
  return out;
}

// Keeps two views in step: Scope receives the packages for name lookup, and Dependencies keeps the
// record that withoutBoundPackages later searches for bound paths. The check comes first, so a
// raise leaves both unchanged.
void dependencyScope::addDependency(const std::shared_ptr<mast::Dependency>& dependency) {
  if (Scope == nullptr || !Scope->HasDependencyLevel()) {
    base::Raise("cannot add dependency as there is no dependency scope level");
  }
  Scope->AddDependency(dependency->Packages);
  Dependencies.push_back(dependency);
}

namespace {

// Whether path exists (a link counts, not followed); an error examining it
// other than its absence.
base::Result<bool> pathExists(const std::string& path) {
  // Uses lstat, so a link whose target is gone still counts as existing. Only ENOENT means absent;
  // a path that runs through a regular file, for example, gives ENOTDIR and is returned as an
  // error.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  return base::PathError("lstat", path, std::error_code(errno, std::generic_category()));
}

// A new folder in the system's temporary folder whose name begins with
// prefix.
base::Result<std::string> makeTemporaryFolder(const std::string& prefix) {
  std::error_code ec;
  fs::path parent = fs::temp_directory_path(ec);
  if (ec) return base::PathError("mkdirtemp", "", ec);
  // mkdtemp needs the six X characters at the end of the pattern and replaces them in place, so
  // after success pattern holds the real folder name.
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return base::PathError("mkdirtemp", pattern, std::error_code(errno, std::generic_category()));
  }
  return pattern;
}

// Copies source (a folder as a whole tree, links kept as links, or a
// regular file) to destination; nothing when source does not exist.
ErrorPtr copyIfExists(const std::string& source, const std::string& destination) {
  auto exists = pathExists(source);
  if (!exists.ok()) return base::WrapError(source + ": " + base::ErrorText(exists.err), exists.err);
  if (!exists.value) return nullptr;
  std::error_code ec;
  // The status is that of the entry itself, so a source that is a link is neither folder nor
  // regular file here and ends in the unsupported kind error. Links inside a copied folder are
  // kept as links.
  const fs::file_status status = fs::symlink_status(source, ec);
  if (ec) return base::PathError("lstat", source, ec);
  if (status.type() == fs::file_type::directory) {
    // Without an overwrite option, a file already present at the destination makes the folder copy
    // fail, unlike the single file copy below, which replaces it. The parent of destination has to
    // exist in both cases.
    fs::copy(source, destination, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  } else if (status.type() == fs::file_type::regular) {
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec);
  } else {
    return errs::NewInternalError(errs::ErrUnsupportedFileKind, base::MakeData(source));
  }
  if (ec) return base::NewError("copy " + source + " to " + destination + ": " + ec.message());
  return nullptr;
}

// The settings objects are created level by level because a fresh project may not be relied on to
// hold them. The name may be empty, as it is for the stub pass.
std::shared_ptr<model::AnalyzeProject> newLibraryProject(const std::string& name, bool doNotLoadStandardLibrary) {
  auto project = std::make_shared<model::AnalyzeProject>();
  project->Project = std::make_shared<model::Project>();
  project->Project->Name = name;
  project->Project->Configuration = std::make_shared<model::ProjectConfiguration>();
  project->Project->Configuration->Code.DoNotLoadStandardLibrary = doNotLoadStandardLibrary;
  return project;
}

// The record of a raised broken invariant.
ErrorPtr recoveredPanic(const base::InternalFailure& failure) {
  // A failure may carry no error object; its what() text is used then, so the record has a message
  // in both cases.
  const std::string text = failure.error() != nullptr ? failure.error()->Message() : std::string(failure.what());
  return errs::NewInternalError(errs::ErrRecoverPanic, base::MakeData(text));
}

bool hasSuffix(std::string_view s, std::string_view suffix) {
  // The size test must come first: for a shorter s the subtraction would wrap around and substr
  // would throw.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The stub of one named type (an enum with its companion) written below
// destinationPath, unless its file is there already.
ErrorPtr writeStub(const std::string& cachePath, transpiler& t, const std::string& destinationPath,
                   const mast::TypePtr& type, const mast::TypeStructPtr& companion, const std::string& path) {
  // path is used here for the log; the stub writer gets the destination folder and the unit
  // instead.
  log::Debugf("Stubbing file %s", path);
  auto unit = Stub(cachePath, t.Scope, t.Declarations, type, companion);
  if (!unit.ok()) return unit.err;
  return jast::stub::WriteStubToPathIfNotExists(destinationPath, unit.value, StubHeader);
}

// Stubs every class, interface and enum of the translated packages.
ErrorPtr stubFromModel(const std::string& cachePath, transpiler& t, const mast::SymbolTable& packages,
                       const std::string& destinationPath) {
  struct pendingEnum {
    std::shared_ptr<mast::TypeEnum> enumeration;
    std::string path;
  };
  // Enums wait until every package has been walked, because an enum and its companion struct may
  // turn up in either order and the stub needs both.
  std::vector<pendingEnum> enums;
  std::map<std::string, mast::TypeStructPtr> companions;
  for (const auto& [packagePath, pkg] : packages) {
    if (pkg == nullptr) continue;
    for (const auto& d : pkg->Declarations) {
      // Declarations that are not named types, such as functions, get no stub of their own.
      auto named = std::dynamic_pointer_cast<mast::TypeNamed>(d);
      if (named == nullptr) {
        log::Debugf("Not stubbing declaration %s", d->DeclarationName());
        continue;
      }
      const std::string path = fileutil::JoinPath(destinationPath, named->TypeName() + ".java");
      auto exists = pathExists(path);
      if (!exists.ok()) return exists.err;
      if (exists.value) {
        log::Debugf("Not stubbing file %s because it already exists in the destination ", path);
        continue;
      }
      if (auto e = std::dynamic_pointer_cast<mast::TypeEnum>(d)) {
        enums.push_back({e, path});
      } else if (auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(d)) {
        if (isEnumCompanion(*ts)) {
          // Filed under the name of the enum it belongs to, so the second loop can find it by the
          // enum's Name. The companion gets no stub file of its own.
          companions[jast::EnumName(ts->Name)] = ts;
        } else if (auto err = writeStub(cachePath, t, destinationPath, ts, nullptr, path)) {
          return err;
        }
      }
    }
  }
  for (const auto& pending : enums) {
    // An enum without a companion is still written, with a null companion.
    auto companion = companions.find(pending.enumeration->Name);
    if (auto err = writeStub(cachePath, t, destinationPath, pending.enumeration,
                             companion != companions.end() ? companion->second : nullptr, pending.path)) {
      return err;
    }
  }
  return nullptr;
}

// The source files of sourcePath that have no stub yet, reduced to the
// shells of their classes, interfaces and enums, below destinationPath.
ErrorPtr writeReducedSources(const std::string& sourcePath, const std::string& destinationPath,
                             std::vector<ErrorPtr>& problems) {
  jast::ParsePathResult parsed = jast::JavaParserParsePath(sourcePath);
  // Parser problems are passed on even when parsing as a whole fails, so they are copied before
  // the error is checked.
  problems.insert(problems.end(), parsed.Problems.begin(), parsed.Problems.end());
  if (parsed.Err != nullptr) return parsed.Err;
  for (const auto& file : parsed.Files) {
    const std::string path = fileutil::JoinPath(destinationPath, file->FileName);
    auto exists = pathExists(path);
    if (!exists.ok()) return exists.err;
    // A file that already has a stub made from the model keeps it; the shell is a fallback for
    // types the translation did not deliver.
    if (exists.value || file->Content == nullptr) continue;
    auto& unit = *file->Content;
    // Imports, supertypes and members are dropped together: the shell then names no other type
    // through them, so it can stand without the libraries the source needed. The parsed unit is
    // changed in place.
    unit.Imports.clear();
    bool writable = true;
    for (const auto& type : unit.Types) {
      if (auto c = std::dynamic_pointer_cast<jast::ClassOrInterfaceDeclaration>(type)) {
        c->ExtendedTypes.clear();
        c->ImplementedTypes.clear();
        c->Members.clear();
      } else if (auto e = std::dynamic_pointer_cast<jast::EnumDeclaration>(type)) {
        e->ImplementedTypes.clear();
        e->Members.clear();
      } else if (std::dynamic_pointer_cast<jast::AnnotationDeclaration>(type) != nullptr) {
        // One annotation declaration keeps the whole file from being written, including any
        // classes beside it. Unlike the unknown kinds below, it is not reported as a problem.
        writable = false;
      } else {
        writable = false;
        // A null type also lands here, since the casts above yield null for it; it is reported as
        // "null".
        problems.push_back(errs::NewInternalError(
            errs::ErrUnsupportedASTNode,
            base::MakeData(base::PrettyValue::String(type != nullptr ? jast::Dump(*type) : "null"))));
      }
    }
    if (!writable) continue;
    if (auto err = jast::WriteToFile(file->Content, path, StubHeader)) return err;
  }
  return nullptr;
}

// The library without its packages whose paths an earlier library of the
// scope provides already (a package path is bound once); each one left out
// is a warning. The record itself, which the cache shares, stays unchanged.
std::shared_ptr<mast::Dependency> withoutBoundPackages(const dependencyScope& scope,
                                                       const std::shared_ptr<mast::Dependency>& library,
                                                       std::vector<ErrorPtr>& problems) {
  auto nameOf = [](const mast::Dependency& d) {
    auto name = d.MetaData.find("name");
    return name != d.MetaData.end() ? name->second : std::string();
  };
  std::map<std::string, std::string> bound;
  for (const auto& earlier : scope.Dependencies) {
    // emplace keeps the first entry for a path, so the warning names the earliest library that
    // provides it.
    for (const auto& [path, pkg] : earlier->Packages) bound.emplace(path, nameOf(*earlier));
  }
  std::shared_ptr<mast::Dependency> kept;
  for (const auto& [path, pkg] : library->Packages) {
    auto earlier = bound.find(path);
    if (earlier == bound.end()) continue;
    // The copy is made at the first clash and reused for later ones. If the scope has "a/b" and
    // the library brings "a/b" and "a/c", the copy keeps "a/c" and one warning is added; with no
    // clash the shared record itself is returned.
    if (kept == nullptr) kept = std::make_shared<mast::Dependency>(*library);
    kept->Packages.erase(path);
    problems.push_back(std::make_shared<errs::Problem>(
        nullptr,
        base::Format("package %s of the library %s is left out: the library %s provides it already", path,
                     nameOf(*library), earlier->second),
        errs::ProblemSeverityWarning));
  }
  return kept != nullptr ? kept : library;
}

}  // namespace

ErrorPtr removeTemporaryFolder(const std::string& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  return ec ? base::PathError("unlinkat", folder, ec) : nullptr;
}

std::string dependencyShortName(const std::string& dependencyPath) {
  static constexpr std::string_view sourcesSuffix = "-sources.jar";
  // Takes the last path component, so the result can be part of a folder name:
  // "libs/tool-1.2-sources.jar" gives "tool-1.2", and a name without the suffix stays whole.
  std::string name = fs::path(base::CleanPath(dependencyPath)).filename().string();
  if (hasSuffix(name, sourcesSuffix)) name.resize(name.size() - sourcesSuffix.size());
  return name;
}

loadDependenciesResult loadDependencies(const std::string& cachePath, const std::string& dataPath,
                                        bool loadStandardLibrary, bool fetchDependencies,
                                        const translationHandlers& handlers) {
  loadDependenciesResult out;
  out.scope = newDependencyScope();
  if (loadStandardLibrary) {
    auto stdlib = Dependency(cachePath, model::language::LanguageJava, StandardLibraryDependencyName);
    if (!stdlib.ok()) {
      out.err = stdlib.err;
      return out;
    }
    // Added before any fetched library, so its packages win when a library brings the same package
    // path.
    out.scope.addDependency(stdlib.value);
  }
  if (!fetchDependencies) return out;

  build::dependency::FetchResult fetched = build::FetchDependencies(dataPath, cachePath);
  // Taken over before the error check, so that problems found while fetching reach the caller even
  // if the fetch fails.
  out.problems = std::move(fetched.Problems);
  if (fetched.Err != nullptr) {
    out.err = fetched.Err;
    return out;
  }
  for (const auto& location : fetched.Locations) {
    // Without a source folder there is nothing to translate, so the location is passed over
    // without a problem.
    if (location.SourcePath.empty()) continue;
    loadDependencyResult loaded = loadDependency(cachePath, out.scope, location, handlers);
    out.problems.insert(out.problems.end(), loaded.problems.begin(), loaded.problems.end());
    if (loaded.err != nullptr) {
      // One library that cannot be loaded does not stop the others; later ones are then translated
      // against a scope that lacks it.
      out.problems.push_back(loaded.err);
      continue;
    }
    // Packages are left out after loading and saving, so the cache keeps the full library and the
    // choice is made anew for each scope.
    out.scope.addDependency(withoutBoundPackages(out.scope, loaded.dependency, out.problems));
  }
  return out;
}

loadDependencyResult loadDependency(const std::string& cachePath, const dependencyScope& scope,
                                    const build::dependency::Location& location, const translationHandlers& handlers) {
  auto cached = Dependency(cachePath, model::language::LanguageJava, location.SourcePath);
  // A failed lookup is treated like a miss and leads to a fresh translation. A hit brings no
  // problems, so those of the first translation are not repeated.
  if (cached.ok() && cached.value != nullptr) return {cached.value, {}, nullptr};

  loadDependencyResult out = loadDependencyFromSource(cachePath, scope, location.SourcePath, handlers);
  if (out.err != nullptr) {
    // Not cached: a later run translates the library again.
    out.dependency = nullptr;
    return out;
  }
  // Set before saving so that the cached record carries it too. If saving fails, the library is
  // not handed out even though it was translated.
  out.dependency->MetaData["binaryPath"] = location.BinaryPath;
  if (auto err = SaveDependency(cachePath, model::language::LanguageJava, location.SourcePath, out.dependency)) {
    out.dependency = nullptr;
    out.err = err;
  }
  return out;
}

loadDependencyResult loadDependencyFromSource(const std::string& cachePath, const dependencyScope& scope,
                                              const std::string& dependencyPath, const translationHandlers& handlers) {
  loadDependencyResult out;
  auto library = std::make_shared<mast::Dependency>();
  const std::string shortName = dependencyShortName(dependencyPath);
  auto temporary = makeTemporaryFolder("loadDependencyFromSource-" + shortName);
  if (!temporary.ok()) {
    out.err = errs::NewInternalError(temporary.err);
    return out;
  }

  // The steps run inside a lambda so that each early return still reaches the removal of the
  // temporary folder below.
  ErrorPtr err = [&]() -> ErrorPtr {
    auto source = fileutil::AbsPath(fileutil::JoinPath(cachePath, dependencyPath));
    if (!source.ok()) return errs::NewInternalError(source.err);
    std::error_code ec;
    // With an error code given, a missing path counts as not being a folder instead of throwing,
    // and is reported like a wrong file kind.
    if (!fs::is_directory(source.value, ec)) {
      return errs::NewInternalError(errs::ErrUnsupportedFileKind, base::MakeData(source.value));
    }
    const std::string stubPath = fileutil::JoinPath(temporary.value, shortName + "-stubbed");
    log::Debugf("Stubbing source code of %s to %s", source.value, stubPath);
    // Each pass works on its own clone: what the stub pass adds to its scope must not be present
    // when the stubs of the same library are translated, and the caller's scope stays as it was.
    dependencyScope stubScope = scope.Clone();
    try {
      auto [problems, stubErr] = generateStubsWithDependencies(cachePath, &stubScope, source.value, stubPath, false,
                                                               handlers);
      // Copied before the error is looked at, so a failed stub pass still reports what it found.
      out.problems.insert(out.problems.end(), problems.begin(), problems.end());
      if (stubErr != nullptr) return stubErr;
    } catch (const base::InternalFailure& failure) {
      // The stubs are made by the same phases that translate them.
      return recoveredPanic(failure);
    }

    log::Debugf("Transpiling source code of %s", stubPath);
    dependencyScope translationScope = scope.Clone();
    saveSymbolsResult saved = saveSymbols(cachePath, &translationScope, stubPath, shortName, handlers);
    out.problems.insert(out.problems.end(), saved.problems.begin(), saved.problems.end());
    if (saved.err != nullptr) return saved.err;
    library->Packages = std::move(saved.packages);
    return nullptr;
  }();

  // Runs after success and failure alike. If both the work and the removal fail, the two errors
  // are joined so that neither hides the other.
  if (ErrorPtr removeErr = handlers.RemoveTemporaryFolder(temporary.value)) {
    if (err != nullptr) {
      err = errs::NewCompoundError(err, nullptr, removeErr);
    } else {
      // The translation is good; only the folder is left behind.
      out.problems.push_back(removeErr);
    }
  }
  out.err = err;
  // The library is handed out on success only; otherwise dependency stays unset and err tells why.
  if (err == nullptr) out.dependency = library;
  return out;
}

saveSymbolsResult saveSymbols(const std::string& cachePath, dependencyScope* scope, const std::string& dataPath,
                              const std::string& shortName, const translationHandlers& handlers) {
  saveSymbolsResult out;
  auto project = newLibraryProject(shortName, false);
  try {
    // The setting is changed on a copy, which leaves the caller's handlers as they are.
    translationHandlers libraryHandlers = handlers;
    libraryHandlers.ContainDeclarationRaises = false;
    SymbolsAndPackagesResult translated = symbolsWithDependencies(cachePath, scope, dataPath, project, false,
                                                                  libraryHandlers);
    out.packages = std::move(translated.packages);
    out.problems = std::move(translated.problems);
    out.err = translated.err;
  } catch (const base::InternalFailure& failure) {
    // Drops anything already moved into the result, so a raise never leaves partial packages
    // beside the error.
    out = saveSymbolsResult{};
    out.err = recoveredPanic(failure);
  }
  return out;
}

std::pair<std::vector<ErrorPtr>, ErrorPtr> generateStubsWithDependencies(
    const std::string& cachePath, dependencyScope* scope, const std::string& sourcePath,
    const std::string& destinationPath, bool doNotLoadStandardLibrary, const translationHandlers& handlers) {
  std::vector<ErrorPtr> problems;
  auto project = newLibraryProject("", doNotLoadStandardLibrary);
  translationHandlers libraryHandlers = handlers;
  libraryHandlers.ContainDeclarationRaises = false;
  signaturesResult signatures = signaturesWithDependencies(cachePath, scope, sourcePath, project, true,
                                                           libraryHandlers);
  // An error of the signature pass is recorded as a problem and does not end the work: the model
  // stubs are made if a translator exists, and the reduced sources follow in either case.
  if (signatures.err != nullptr) problems.push_back(signatures.err);
  problems.insert(problems.end(), signatures.problems.begin(), signatures.problems.end());

  if (signatures.translator != nullptr) {
    if (auto err = stubFromModel(cachePath, *signatures.translator, signatures.packages, destinationPath)) {
      return {problems, err};
    }
  }
  // Must come after the stubs from the model. Both skip files that exist, so in the other order
  // the empty shells would take the place of the fuller stubs.
  if (auto err = writeReducedSources(sourcePath, destinationPath, problems)) return {problems, err};

  // Needed even when no stub was written: the copies below do not create missing parent folders.
  if (auto err = fileutil::MkdirAll(destinationPath, 0750)) return {problems, err};
  const std::string settingsFolder = fs::path(model::project::SettingsPathRelative).parent_path().string();
  if (auto err = copyIfExists(fileutil::JoinPath(sourcePath, settingsFolder),
                              fileutil::JoinPath(destinationPath, settingsFolder))) {
    return {problems, err};
  }
  auto settings = pathExists(fileutil::JoinPath(sourcePath, model::project::SettingsPathRelative));
  if (!settings.ok()) return {problems, settings.err};
  if (!settings.value) {
    if (auto err = model::project::WriteProjectConfigurationWithFetchDependenciesToJSON(sourcePath)) {
      return {problems, err};
    }
  }
  // A library without this file is fine, as the copy does nothing when the source is absent.
  if (auto err = copyIfExists(fileutil::JoinPath(sourcePath, "pom.xml"),
                              fileutil::JoinPath(destinationPath, "pom.xml"))) {
    return {problems, err};
  }
  return {problems, nullptr};
}

}  // namespace quillmark::language::java::symbol
