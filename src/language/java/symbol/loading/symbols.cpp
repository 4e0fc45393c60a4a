// Loading a Java source tree and driving the translation phases.
#include "language/java/symbol/loading/symbols.h"

#include <re2/re2.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "base/format.h"
#include "base/path.h"
#include "base/shutdown.h"
#include "base/strconv.h"
#include "language/fileutil.h"
#include "language/java/ast/frontend.h"
#include "language/java/ast/names.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/tables.h"
#include "language/java/symbol/types/overload.h"
#include "log/log.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "model/filter.h"
#include "model/language/language.h"
#include "model/project/settings.h"
#include "parser/pom.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;
namespace fs = std::filesystem;

namespace {

// Files with this ending are passed over when the source root is read as a whole, both in the
// unfiltered parse and when the rest of the root is added to a selection.
const char* const kQuillmarkTestSuffix = "QuillmarkTest.java";

// The size test comes first because s.size() - suffix.size() would wrap around for a string
// shorter than the suffix.
bool hasSuffix(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Takes its argument by value and rewrites that copy, so the caller's string is untouched:
// "org.demo.util" gives "org/demo/util", and a path that already uses slashes comes back
// unchanged.
std::string dotsToSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '.', '/');
  return path;
}

// Creates the configuration on first use and returns a reference into the project, so a change
// made through it is seen by each later caller. The project has to outlive the reference, and
// project->Project must not be null, which Symbols checks at its start.
model::ProjectConfiguration& configurationOf(const std::shared_ptr<model::AnalyzeProject>& project) {
  auto& p = project->Project;
  if (p->Configuration == nullptr) p->Configuration = std::make_shared<model::ProjectConfiguration>();
  return *p->Configuration;
}

// A new file record of the project.
std::shared_ptr<model::AnalyzeFile> newAnalyzeFile(const std::shared_ptr<model::AnalyzeProject>& project,
                                                   const std::string& path, const std::string& package) {
  // The record shares the Project and Fetch pointers of the analysis instead of copying what they
  // point to. Callers that do not know the package yet pass an empty string.
  auto file = std::make_shared<model::AnalyzeFile>();
  file->AnalyzeID = project->AnalyzeID;
  file->Project = project->Project;
  file->Fetch = project->Fetch;
  file->LanguageID = project->LanguageID;
  file->File = std::make_shared<model::ProjectFile>();
  file->File->Project = project->Project;
  file->File->Path = path;
  file->File->Language = model::language::LanguageJava;
  file->File->Package = package;
  return file;
}

// Whether entry, taken relative to the source root, stays inside it: not
// absolute, and no ".." component leads above the root once the path is
// cleaned component by component (an empty entry is the root itself).
bool insideSourceRoot(const std::string& entry) {
  // An absolute entry is refused at once, because the component count below starts at the root and
  // would pass "/etc" as one harmless level down.
  if (!entry.empty() && entry.front() == '/') return false;
  int depth = 0;
  size_t start = 0;
  // The bound is inclusive so that an empty entry and the empty part after a trailing slash still
  // get a turn; start then becomes size() + 1 and ends the loop.
  while (start <= entry.size()) {
    size_t end = entry.find('/', start);
    if (end == std::string::npos) end = entry.size();
    std::string_view part(entry.data() + start, end - start);
    if (part == "..") {
      // The depth is tested at each step and not just at the end. "a/../b" counts 1, 0, 1 and
      // passes, while "a/../../b/c" counts 1, 0, -1 and is refused, although its later parts would
      // bring the sum back above zero.
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

// Whether a Java source lies below root, where the front end looks: hidden
// folders and links are passed over as its walk does.
bool holdsJavaSource(const std::string& root) {
  // The error_code overloads keep file system failures from being thrown. If the root cannot be
  // opened, ec is set, the loop body does not run and the function answers true.
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    std::error_code statusError;
    // symlink_status describes a link itself and not its target, so a link to a folder or to a
    // source is neither a directory nor a regular file here and does not count.
    const fs::file_status status = entry.symlink_status(statusError);
    if (statusError) continue;
    if (fs::is_directory(status)) {
      // This has to happen before the loop's increment, which is what would step into the folder.
      // The root itself is not an entry of the walk, so a root with a hidden name is still
      // searched.
      if (name.starts_with('.')) it.disable_recursion_pending();
      continue;
    }
    if (fs::is_regular_file(status) && name.ends_with(".java")) return true;
  }
  // A folder that cannot be walked is left to the front end, which reports it.
  return static_cast<bool>(ec);
}

// A parsed unit with the name it has relative to the source root. The steps after parsing compare
// these names as plain strings, so each branch that adds one first brings it into that form.
struct parsedFile {
  std::string name;
  std::shared_ptr<jast::CompilationUnit> unit;
};

// Renames the file a parse problem names.
void renameProblemFile(const ErrorPtr& problem, const std::function<std::string(const std::string&)>& rename) {
  // The problem is changed in place, so lists that already hold it see the new name. A problem
  // without a file keeps its empty name, which marks it later as belonging to no file.
  if (auto p = model::AsAnalyzeProblem(problem); p != nullptr && !p->File.empty()) p->File = rename(p->File);
}

}  // namespace

// Recognises the struct that stands for an enum's class by its shape: not an interface, and
// exactly one inherited type, java/lang/Enum, named directly or behind one pointer. dispatchByKind
// relies on this to pick the enum handlers.
bool isEnumCompanion(const mast::TypeStruct& type) {
  if (type.IsInterface() || type.Inherits.size() != 1) return false;
  mast::TypePtr t = type.Inherits[0];
  if (auto pointer = std::dynamic_pointer_cast<mast::TypePointer>(t)) t = pointer->Type;
  auto reference = std::dynamic_pointer_cast<mast::TypeReference>(t);
  return reference != nullptr && reference->Name == "java/lang/Enum";
}

// --- Entry ---------------------------------------------------------------------------

SymbolsAndPackagesResult Symbols(const std::string& cachePath, const std::string& dataPath,
                                 const std::shared_ptr<model::AnalyzeProject>& project, bool collectSymbols,
                                 const translationHandlers& handlers) {
  // A missing path or project gives an empty result without an error, whereas a path that is no
  // directory is an error. Callers can therefore not read an empty result as proof that something
  // was translated.
  SymbolsAndPackagesResult out;
  if (dataPath.empty() || project == nullptr || project->Project == nullptr) return out;
  std::error_code ec;
  if (!fs::is_directory(dataPath, ec)) {
    out.err = errs::NewInternalError(errs::ErrNoSuchFileOrDirectory, base::MakeData(dataPath));
    return out;
  }
  // A workspace without Java sources (a Go project) starts no front end and
  // loads no dependencies.
  if (!holdsJavaSource(dataPath)) return out;
  // When the dependencies fail, their problems are still handed back with the error, since they
  // can explain it, and the project itself is not translated.
  initDependenciesResult dependencies = initDependencies(cachePath, dataPath, project, handlers);
  if (dependencies.err != nullptr) {
    out.problems = std::move(dependencies.problems);
    out.err = dependencies.err;
    return out;
  }
  out = symbolsWithDependencies(cachePath, &dependencies.scope, dataPath, project, collectSymbols, handlers);
  // symbolsWithDependencies returns a whole new result, so the dependency problems are added
  // afterwards, and in front, to keep them in the order in which they arose.
  out.problems.insert(out.problems.begin(), dependencies.problems.begin(), dependencies.problems.end());
  return out;
}

initDependenciesResult initDependencies(const std::string& cachePath, const std::string& dataPath,
                                        const std::shared_ptr<model::AnalyzeProject>& project,
                                        const translationHandlers& handlers) {
  initDependenciesResult out;
  auto settings = model::project::ConfigurationFromSettings(dataPath);
  const bool settingsExist = settings.ok();
  // A workspace without a settings file is normal and goes on with the project's own
  // configuration. Any other failure to read the settings stops here, before dependencies are
  // loaded.
  if (!settings.ok() && !errs::ContainsError(settings.err, errs::ErrNoSuchFileOrDirectory)) {
    out.err = settings.err;
    return out;
  }
  const model::ProjectConfiguration& configuration = configurationOf(project);
  const bool loadStandardLibrary = !configuration.Code.DoNotLoadStandardLibrary;
  // Either source can switch fetching on, and neither can switch off what the other asks for.
  // settingsExist guards the read of settings.value, which holds settings only when reading them
  // succeeded.
  const bool fetch = configuration.Code.FetchDependencies || (settingsExist && settings.value.Code.FetchDependencies);
  loadDependenciesResult loaded = loadDependencies(cachePath, dataPath, loadStandardLibrary, fetch, handlers);
  for (const auto& problem : loaded.problems) {
    // These problems concern the dependencies and not a source file of the project, so their
    // origin gets the fetch and the project only. The pointer gives access to the listed problem
    // itself.
    if (auto p = model::AsAnalyzeProblem(problem)) {
      p->Origin.Fetch = project->Fetch;
      p->Origin.Project = project->Project;
    }
  }
  // Scope and problems are passed on even when loaded.err is set, so the caller must look at err
  // before it uses the scope.
  out.scope = std::move(loaded.scope);
  out.problems = std::move(loaded.problems);
  out.err = loaded.err;
  return out;
}

// The source charset the workspace's pom.xml sets, or "" (no pom, none set,
// or a pom that does not read).
static std::string charsetOfPOM(const std::string& dataPath) {
  std::ifstream in(fileutil::JoinPath(dataPath, "pom.xml"), std::ios::binary);
  if (!in.is_open()) return "";
  auto pom = parser::ParseMavenPOM(in);
  return pom.ok() ? pom.value.SourceCharset : "";
}

// Copies the test folder and the charset of the pom into the project's configuration. No pom is no
// error and leaves the configuration as it was; a pom that cannot be opened or parsed is an error,
// unlike in charsetOfPOM.
ErrorPtr parseProjectConfiguration(const std::string& dataPath, const std::shared_ptr<model::AnalyzeProject>& project) {
  const std::string path = fileutil::JoinPath(dataPath, "pom.xml");
  std::error_code ec;
  // The link itself is looked at, so a pom.xml that is a dangling link does not pass for a missing
  // one: it goes on to the open below and is reported there.
  if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open() || fs::is_directory(path, ec)) {
    return base::NewError("open " + path + ": " + std::error_code(errno, std::generic_category()).message());
  }
  auto pom = parser::ParseMavenPOM(in);
  if (!pom.ok()) return pom.err;
  model::ProjectConfiguration& configuration = configurationOf(project);
  // The test path is set whenever a pom was read, replacing an earlier value, with Maven's usual
  // folder as the default. The charset below is replaced only if the pom names one, so a charset
  // configured elsewhere survives a pom that is silent about it.
  configuration.TestGeneration.TestsPath = pom.value.TestSourceDirectory.empty() ? "src/test/java"
                                                                                 : pom.value.TestSourceDirectory;
  configuration.TestGeneration.TestFileLocation = model::TestFileLocationTestsPathWithPackage;
  if (!pom.value.SourceCharset.empty()) configuration.Code.SourceCharsetArgument = pom.value.SourceCharset;
  return nullptr;
}

base::Result<std::unique_ptr<transpiler>> newTranspilerFromDataPath(
    const std::string& cachePath, dependencyScope* dependencies, const std::string& dataPath,
    const std::shared_ptr<model::AnalyzeProject>& project, const translationHandlers& handlers) {
  // The pom is read before the transpiler is made and before loadSignatures, which takes the
  // source charset and the filters from the same configuration.
  if (auto err = parseProjectConfiguration(dataPath, project)) {
    return ErrorPtr(errs::NewInternalError(err, base::MakeData(dataPath)));
  }
  auto made = newTranspiler(cachePath, dataPath, project->Project, handlers);
  if (!made.ok()) return made.err;
  std::unique_ptr<transpiler> t = std::move(made.value);
  if (dependencies != nullptr && dependencies->Scope != nullptr) {
    // The transpiler goes on in the scope the dependencies were loaded into, so their names
    // resolve for the project. Without a dependency scope it keeps the one newTranspiler gave it.
    t->Scope = dependencies->Scope;
    for (const auto& dependency : dependencies->Dependencies) {
      auto name = dependency->MetaData.find("name");
      for (const auto& [path, pkg] : dependency->Packages) {
        t->Packages[path] = pkg;
        // The entry is made even if the dependency has no name, with an empty string as value. Its
        // presence is what counts: packagesOfLocalRepository takes a package to be the project's
        // own exactly when it has no entry here.
        t->PackagePathsToDependencies[dotsToSlashes(path)] = name != dependency->MetaData.end() ? name->second
                                                                                                : std::string();
      }
    }
  }
  return t;
}

// Finds the package by matching the raw text, without a parse, so it also works for files that
// have parse problems. A file that reads but declares no package gives an empty string without an
// error; only a failed read is an error.
base::Result<std::string> PackageOfFile(const std::string& dataPath, const std::string& file) {
  std::string root = dataPath;
  if (root.empty() || root.back() != '/') root += '/';
  auto data = fileutil::ReadFile(root + file);
  if (!data.ok()) return data.err;
  std::string name;
  if (!RE2::PartialMatch(data.value, rePackagePath, &name)) return std::string();
  return dotsToSlashes(name);
}

// --- Parse step and phases 1 to 3 --------------------------------------------------------

void transpiler::reportAndTaint(Context& ctx, const mast::DeclarationPtr& d, const ErrorPtr& err) {
  // The declaration is tainted with the problem AddProblem returns and not with the bare err, so
  // the reason kept for it is the problem as it was recorded in the context.
  ErrorPtr problem = ctx.AddProblem(err);
  Taint(d, problem);
}

// Calls the one handler that fits the kind of declaration and turns its failure, returned or
// raised, into a problem plus a taint. It returns nothing, so a walk that uses it goes on with the
// next declaration.
void transpiler::dispatchByKind(Context& ctx, const mast::DeclarationPtr& d,
                                const phaseHandlers::kindHandler& onInterface,
                                const phaseHandlers::kindHandler& onEnumCompanion,
                                const phaseHandlers::kindHandler& onClass) {
  // An enum is passed over here because its work is done through its companion struct, which
  // arrives as a declaration of its own and is sent to onEnumCompanion.
  if (std::dynamic_pointer_cast<mast::TypeEnum>(d) != nullptr) return;
  ErrorPtr err;
  auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(d);
  // A raise inside one declaration's translation (a local name declared
  // twice, which javac refuses too) costs that declaration alone: its scope
  // levels are popped and it is reported and tainted like any failure.
  const int level = Scope->CurrentScopeLevel();
  try {
    if (ts == nullptr) {
      err = errs::NewInternalError(errs::ErrUnknownNode, d);
    } else if (ts->IsInterface()) {
      err = onInterface(*this, ctx, ts);
    } else if (isEnumCompanion(*ts)) {
      err = onEnumCompanion(*this, ctx, ts);
    } else {
      err = onClass(*this, ctx, ts);
    }
  } catch (const base::InternalFailure& failure) {
    // Containment is a choice of the handlers. Without it the raise leaves this method with the
    // scope levels still pushed, so whoever catches it must not go on using the scope as if it
    // were balanced.
    if (!Handlers.ContainDeclarationRaises) throw;
    // A raise skips the pops of the code it leaves. Without this the next declaration would be
    // resolved with the local names of the failed one still visible.
    if (Scope->CurrentScopeLevel() > level) Scope->PopToScopeLevel(level);
    err = failure.error() != nullptr ? failure.error() : base::NewError(failure.what());
  }
  if (err != nullptr) reportAndTaint(ctx, d, err);
}

// Parses the sources, gives parse problems their origin and runs phases 1 to 3, which leave their
// results in the transpiler's own tables. A set err means that the remaining steps were not run;
// failures of single files or declarations go into problems or the contexts instead. The global
// scope level is pushed once here, so it is meant to run once per transpiler.
transpiler::signaturesResult transpiler::loadSignatures(const std::shared_ptr<model::AnalyzeProject>& project) {
  signaturesResult out;
  model::ProjectConfiguration& configuration = configurationOf(project);
  const std::string charset = configuration.Code.SourceCharset();

  // Parse step.
  log::Debugf("Parse files of %s", DataOffsetPath);
  std::vector<parsedFile> parsed;
  std::vector<ErrorPtr> parseProblems;
  if (configuration.FilteredPaths.empty()) {
    jast::ParsePathResult result = jast::JavaParserParsePath(DataOffsetPath, charset);
    parseProblems = std::move(result.Problems);
    if (result.Err != nullptr) {
      out.problems = std::move(parseProblems);
      out.err = result.Err;
      return out;
    }
    for (auto& file : result.Files) {
      // Such a file is dropped after parsing, so the parse problems it caused are already in
      // parseProblems and stay there.
      if (hasSuffix(file->FileName, kQuillmarkTestSuffix)) continue;
      parsed.push_back({file->FileName, file->Content});
    }
  } else {
    // The source root is parsed once (the selected files need the rest of
    // it, below); a selected file the root's walk holds is taken from there.
    std::optional<jast::ParsePathResult> whole;
    // Parses on first call and hands out the same stored result later, a failed one included. The
    // reference points into whole, so it stays valid for the rest of this branch.
    auto parseWhole = [&]() -> const jast::ParsePathResult& {
      if (!whole.has_value()) whole = jast::JavaParserParsePath(DataOffsetPath, charset);
      return *whole;
    };
    // Sorting happens in the configuration itself. It fixes the order of parsing and of the
    // problems, and with it which of several parses of one file counts as the last.
    std::sort(configuration.FilteredPaths.begin(), configuration.FilteredPaths.end());
    for (const auto& entry : configuration.FilteredPaths) {
      if (!insideSourceRoot(entry)) {
        parseProblems.push_back(std::make_shared<errs::Problem>(
            errs::NewInternalError(ErrFilteredPathOutsideSourceRoot, base::MakeData(entry)), "",
            errs::ProblemSeverityError));
        continue;
      }
      // Cleaning makes "./src//A.java" and "src/A.java" the same name. The comparisons with the
      // names from the root's walk are exact, so an uncleaned entry would not be found there.
      const std::string relative = base::CleanPath(entry);
      // The two parts are joined without a separator, so DataOffsetPath has to end in a slash.
      const std::string full = DataOffsetPath + relative;
      // Parsing a folder yields names relative to that folder. For the entry "src/a" the file
      // "B.java" becomes "src/a/B.java", the name the same file has in a parse of the whole root.
      auto joined = [&](const std::string& name) { return base::CleanPath(relative + "/" + name); };
      std::error_code ec;
      const bool isDirectory = fs::is_directory(full, ec);
      // A FIFO or a device named like a source would block or flood the
      // opening below: left out as the Go road leaves it out.
      if (std::string reason = fileutil::UnreadableSourceReason(full);
          !isDirectory && fs::exists(fs::symlink_status(full, ec)) && !reason.empty()) {
        log::Infof("Skipping %s: %s", base::Quote(full), reason);
        continue;
      }
      // The file is opened only as a test. One that cannot be opened takes the same branch as a
      // folder, so that the front end produces the error for it.
      const bool readable = !isDirectory && std::ifstream(full, std::ios::binary).is_open();
      if (isDirectory || !readable) {
        jast::ParsePathResult result = jast::JavaParserParsePath(full, charset);
        for (const auto& problem : result.Problems) renameProblemFile(problem, joined);
        parseProblems.insert(parseProblems.end(), result.Problems.begin(), result.Problems.end());
        if (result.Err != nullptr) {
          out.problems = std::move(parseProblems);
          out.err = result.Err;
          return out;
        }
        for (auto& file : result.Files) parsed.push_back({joined(file->FileName), file->Content});
      } else if (hasSuffix(full, ".java")) {
        const jast::ParsePathResult& root = parseWhole();
        // Reusing the unit from the root's parse avoids a second parse of the same file. A file
        // that the walk does not hold, or a failed parse of the root, falls through to parsing
        // this file alone.
        auto found = std::find_if(root.Files.begin(), root.Files.end(),
                                  [&](const auto& file) { return file->FileName == relative; });
        if (root.Err == nullptr && found != root.Files.end()) {
          for (const auto& problem : root.Problems) {
            auto p = model::AsAnalyzeProblem(problem);
            // The root's result carries the problems of each file it parsed; only those of the
            // selected file belong to this run.
            if (p != nullptr && p->File == relative) parseProblems.push_back(problem);
          }
          parsed.push_back({relative, (*found)->Content});
          continue;
        }
        jast::ParseFileResult result = jast::JavaParserParseFile(full, charset);
        for (const auto& problem : result.Problems) {
          // The name given by the single-file parse is ignored and replaced by the relative one,
          // since the parser was called with the full path.
          renameProblemFile(problem, [&](const std::string&) { return relative; });
        }
        parseProblems.insert(parseProblems.end(), result.Problems.begin(), result.Problems.end());
        if (result.Err != nullptr) {
          out.problems = std::move(parseProblems);
          out.err = result.Err;
          return out;
        }
        if (result.Unit != nullptr) parsed.push_back({relative, result.Unit});
      }
    }
    // Files of equal name once, the last one parsed.
    std::map<std::string, size_t> last;
    // Later positions overwrite earlier ones. For A, B, A the map ends as A=2, B=1, so the loop
    // below keeps positions 1 and 2 and the result is B, A.
    for (size_t i = 0; i < parsed.size(); ++i) last[parsed[i].name] = i;
    std::vector<parsedFile> unique;
    for (size_t i = 0; i < parsed.size(); ++i) {
      if (last[parsed[i].name] == i) unique.push_back(std::move(parsed[i]));
    }
    parsed = std::move(unique);

    // The selected files use the other classes of their project (a class of
    // the same package, an import), so the rest of the source root is
    // translated with them. Those files only resolve names and give the
    // engine the bodies of what the selected methods call: their parse and
    // translation problems are not this run's, and their symbols are not
    // collected (the filters select by file).
    if (!parsed.empty()) {
      const jast::ParsePathResult& root = parseWhole();
      // Here a failed parse of the root ends the run, whereas above it only led to parsing the
      // selected file alone: without the other classes the names used in the selection could not
      // be resolved.
      if (root.Err != nullptr) {
        out.problems = std::move(parseProblems);
        out.err = root.Err;
        return out;
      }
      std::set<std::string> selected;
      for (const auto& file : parsed) selected.insert(file.name);
      for (const auto& file : root.Files) {
        if (hasSuffix(file->FileName, kQuillmarkTestSuffix) || selected.count(file->FileName) != 0) continue;
        // This set is what keeps the file silent later: phase 1 makes no result entry for it and
        // drops its signature error, and selectedProblems leaves out what its context collected.
        ResolutionOnlyFiles.insert(file->FileName);
        parsed.push_back({file->FileName, file->Content});
      }
    }
  }

  // Java tests reach invisible members by reflection unless the user chose
  // otherwise.
  if (!configuration.TestGeneration.AllowReflectionForFieldsSet) {
    configuration.TestGeneration.AllowReflectionForFields = true;
  }

  // Problem origins.
  for (const auto& problem : parseProblems) {
    auto p = model::AsAnalyzeProblem(problem);
    if (p == nullptr || p->File.empty()) {
      // An unknown charset is the user's setting: named after the file that
      // sets it.
      if (p != nullptr && errs::ContainsError(problem, jast::ErrUnknownCharset) && charsetOfPOM(DataPath) == charset) {
        p->File = "pom.xml";
      }
      out.problems.push_back(problem);
      continue;
    }
    // The reference creates an empty slot on the first problem of a file and finds the filled one
    // on the next, so several problems of one file share a record and its package is read once.
    auto& entry = out.files[p->File];
    if (entry == nullptr) {
      // The file a problem names may be one that cannot be read (the
      // problem says so) or a folder: its package is then unknown, and
      // the problem is still reported with it.
      auto package = symbol::PackageOfFile(DataOffsetPath, p->File);
      if (!package.ok()) log::Debugf("No package for %s: %s", p->File, package.err->Message());
      entry = std::make_shared<model::AnalyzeFileWithSymbols>();
      entry->File = newAnalyzeFile(project, p->File, package.ok() ? package.value : std::string());
    }
    // Without filters each file matches. A file the filters reject loses its problem but keeps its
    // entry in out.files, and a filter that cannot be evaluated ends the run.
    auto match = model::EmptyOrAnyMatch(configuration.Filters, entry->File->File->Path, std::nullopt);
    if (!match.ok()) {
      out.err = match.err;
      return out;
    }
    if (!match.value) continue;
    p->Origin = model::Origin{};
    p->Origin.Fetch = project->Fetch;
    p->Origin.Project = project->Project;
    p->Origin.File = entry->File->File;
    out.problems.push_back(problem);
  }

  // Translating a large project takes a while: it is said, and a stop is
  // obeyed from here on.
  if (base::ShutdownRequested()) {
    // A stop is returned as an error like any other, so callers leave through their usual error
    // path and do not take the partial result for a complete one.
    out.err = base::ErrStopped;
    return out;
  }
  log::Infof("Translating %d Java files", parsed.size());

  // Default imports and the global level.
  if (!configuration.Code.DoNotLoadStandardLibrary) {
    // With the standard library loaded as a dependency its names are ready now, and they go into
    // the scope before the project's level is pushed on top.
    if (auto err = loadDefaultImportsOfStandardLibrary()) {
      out.err = err;
      return out;
    }
  }
  // The level has to be pushed before it is marked, so that the mark falls on the project's new
  // level and not on the one the dependencies and default imports were put in.
  pushLevel();
  Scope->MarkGlobal();

  // Phase 1.
  log::Debugf("Handle declarations");
  // Sorting by name makes the order of declarations independent of how the files were found, so a
  // selected file does not come before the others just because it was parsed first.
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const parsedFile& a, const parsedFile& b) { return a.name < b.name; });
  for (const auto& file : parsed) {
    if (base::ShutdownRequested()) {
      out.err = base::ErrStopped;
      return out;
    }
    auto analyzeFile = newAnalyzeFile(project, file.name, "");
    const bool resolutionOnly = ResolutionOnlyFiles.count(file.name) != 0;
    if (!resolutionOnly) {
      auto entry = std::make_shared<model::AnalyzeFileWithSymbols>();
      entry->File = analyzeFile;
      out.files[file.name] = entry;
    }
    auto context = NewContext(analyzeFile);
    // The file record is the key by which a context is found again: reportFunctionsLeftOut goes
    // from a declaration to its file and from there to this entry. It must be the same pointer,
    // not an equal record.
    Contexts[analyzeFile] = context;
    if (auto err = Handlers.Phases.CompilationUnitSignature(*this, *context, file.unit)) {
      // A failed unit is reported and the loop goes on, so one bad file does not keep the
      // declarations of the others from being entered.
      if (!resolutionOnly) out.problems.push_back(model::AddFileOriginToError(*analyzeFile, err));
    }
  }

  // Package dependencies.
  for (const auto& [pkg, files] : PackageFiles) {
    // Each package depends on the standard library even without an import, as java.lang needs
    // none. The set also removes duplicates and sorts the names.
    std::set<std::string> names{StandardLibraryDependencyName};
    for (const auto& fd : files) {
      for (const auto& impt : fd->Imports) {
        std::string path = dotsToSlashes(impt.Path);
        if (!impt.Wildcard) {
          // A single-type import ends in the type, which is cut off: java.util.List becomes
          // "java/util". A wildcard import such as java.util.* is already given by its package
          // path and is looked up whole.
          size_t slash = path.rfind('/');
          path = slash == std::string::npos ? std::string() : path.substr(0, slash);
        }
        auto it = PackagePathsToDependencies.find(path);
        if (it != PackagePathsToDependencies.end()) names.insert(it->second);
      }
    }
    pkg->Dependencies = std::map<std::string, std::vector<std::string>>{
        {model::language::LanguageJava, std::vector<std::string>(names.begin(), names.end())}};
  }

  // In this mode the standard library is not a dependency, so java/lang can only exist if the
  // sources being translated declare it. That is known after phase 1, which is why the default
  // imports are loaded here and not before the global level.
  if (configuration.Code.DoNotLoadStandardLibrary) {
    log::Debugf("Load default imports of the standard library");
    if (Packages.count("java/lang") != 0) {
      if (auto err = loadDefaultImportsOfStandardLibrary()) {
        out.err = err;
        return out;
      }
    }
  }

  // Package order.
  for (const auto& [path, pkg] : Packages) PackageOrder.push_back(path);
  // The sort gives a fixed package order, whatever order the table yields its entries in.
  std::stable_sort(PackageOrder.begin(), PackageOrder.end());

  // Phase 2.
  log::Debugf("Resolve type declarations");
  // A copy of the scope as it stands after phase 1, kept for the length of this walk. Later pushes
  // and pops on Scope do not change it, and it is dropped below whether or not the walk failed.
  resolveTypeDeclarationsScope = std::make_shared<mast::Scope>(Scope->Clone());
  ErrorPtr walkErr = walkFilesAndDeclarations(
      false, validateImports, [this](Context& ctx, const mast::DeclarationPtr& d) -> ErrorPtr {
        auto [additional, err] = Handlers.Phases.ResolveTypeDeclarations(*this, ctx, d, true);
        if (err != nullptr) reportAndTaint(ctx, d, err);
        if (additional) {
          // The handler reports that the declaration brought additional declarations. The current
          // level is thrown away and filled anew from d, because the old one was built before they
          // existed. The pop and the push must stay paired, or the walk would go on at the wrong
          // depth.
          Scope->Pop();
          pushLevel();
          if (auto scopeErr = addDeclarationsToScope(d)) return scopeErr;
        }
        return nullptr;
      });
  resolveTypeDeclarationsScope = nullptr;
  if (walkErr != nullptr) {
    out.err = walkErr;
    return out;
  }

  // Phase 3.
  log::Debugf("Resolve types");
  walkErr = walkFilesAndDeclarations(false, validateImports, [this](Context& ctx, const mast::DeclarationPtr& d) {
    // The callback reports no error of its own, so a declaration whose types do not resolve is
    // tainted while the walk goes on to the rest.
    dispatchByKind(ctx, d, Handlers.Phases.InterfaceResolveTypes, Handlers.Phases.EnumResolveTypes,
                   Handlers.Phases.ClassResolveTypes);
    return ErrorPtr();
  });
  if (walkErr != nullptr) {
    out.err = walkErr;
    return out;
  }
  return out;
}

// Leaves out problems from files that were translated only to resolve names. A problem without a
// known file is kept, since it cannot be shown to belong to one of those.
std::vector<ErrorPtr> transpiler::selectedProblems() const {
  std::vector<ErrorPtr> out;
  for (const auto& problem : Problems()) {
    auto p = model::AsAnalyzeProblem(problem);
    const auto& file = p != nullptr ? p->Origin.File : nullptr;
    if (file != nullptr && ResolutionOnlyFiles.count(file->Path) != 0) continue;
    out.push_back(problem);
  }
  return out;
}

namespace {

// What a problem says, on one line as the run reports it: its severity,
// its text and, for an internal error, the data in parentheses (cut short).
std::string problemLine(const ErrorPtr& reason) {
  std::string severity;
  ErrorPtr err = reason;
  std::string text;
  if (auto p = std::dynamic_pointer_cast<const errs::Problem>(reason)) {
    // The test is a range: an unknown severity and values beyond the last known one give no
    // prefix, so the text then stands alone.
    if (p->Severity > errs::ProblemSeverityUnknown && p->Severity <= errs::ProblemSeverityUnsupported) {
      severity = p->Severity.String();
      if (p->Severity == errs::ProblemSeverityInternal) severity = "internal error";
    }
    text = p->Text;
    err = p->Err;
  }
  // A text written for the problem wins. The wrapped error is only looked at when there is none,
  // and then an internal error also shows its data.
  if (text.empty() && err != nullptr) {
    if (auto internal = std::dynamic_pointer_cast<const errs::InternalError>(err)) {
      text = internal->Err() != nullptr ? internal->Err()->Message() : "";
      if (internal->Data() != nullptr) {
        std::string data;
        if (const auto* node = dynamic_cast<const mast::Node*>(internal->Data().get())) {
          try {
            data = node->String();
          } catch (const base::InternalFailure&) {
            data.clear();  // a node too incomplete to print itself
          }
        }
        // Nodes are printed by themselves; other data, and a node whose printing failed or gave
        // nothing, falls back to the general format. The quotes that format may put around a
        // string are removed next.
        if (data.empty()) data = base::Sprintf("%v", {*internal->Data()});
        if (data.size() >= 2 && data.front() == '"' && data.back() == '"') data = data.substr(1, data.size() - 2);
        // Counted in bytes: data of 201 bytes or more becomes its first 200 followed by three
        // dots, while exactly 200 stay as they are.
        if (data.size() > 200) data = data.substr(0, 200) + "...";
        text += " (" + data + ")";
      }
    } else {
      text = err->Message();
    }
  }
  // Without a stack trace find gives npos and substr keeps the whole text. The cut must come
  // before the line breaks are replaced, since it searches for one.
  text = text.substr(0, text.find("\nStacktrace:"));
  std::replace(text.begin(), text.end(), '\n', ' ');
  // A text that already starts with its severity is not prefixed twice. For an internal problem
  // "no such type (T)" becomes "internal error: no such type (T)".
  return severity.empty() || text.starts_with(severity) ? text : severity + ": " + text;
}

// The Java name of a model function name: dots, no overload hash.
std::string javaFunctionName(const std::string& name) {
  return jast::ConvertPackagePathToJavaPackagePath(mast::SplitMangledName(name));
}

}  // namespace

// Adds a notice for each function that was lost without a problem naming it, so that a function
// missing from the result can be explained. It reads the taints of the earlier phases and
// therefore has to run after the last of them.
void transpiler::reportFunctionsLeftOut() {
  if (IsStubbing) return;
  // Functions that some problem already names need no notice. The names are collected from the
  // contexts before the loop below starts to add notices to those same contexts.
  std::unordered_set<std::string> named;
  for (const auto& [file, context] : Contexts) {
    for (const auto& p : context->Problems) {
      auto problem = model::AsAnalyzeProblem(p);
      if (problem != nullptr && !problem->FunctionName.empty()) named.insert(problem->FunctionName);
    }
  }
  auto reasonOf = [&](const mast::NodePtr& node) -> ErrorPtr {
    auto it = TaintReasons.find(node);
    return it != TaintReasons.end() ? it->second : nullptr;
  };
  for (const auto& [function, symbol] : Symbols) {
    if (function == nullptr || named.count(function->DeclarationName()) != 0) continue;
    auto file = FileOfDeclaration.find(mast::NodePtr(function));
    if (file == FileOfDeclaration.end()) continue;
    auto context = Contexts.find(file->second);
    if (context == Contexts.end() || context->second == nullptr) continue;
    // The cause comes first, so that functions lost to one cause read alike.
    ErrorPtr reason;
    std::string how;
    const auto parent = Parents.find(mast::NodePtr(function));
    // The nearest cause is taken: the function's own taint, then that of its parent, then that of
    // its file. Only the last two set how, because there the function itself was not at fault. A
    // function with no recorded reason gets no notice.
    if (Tainted.count(mast::NodePtr(function)) != 0) {
      reason = reasonOf(mast::NodePtr(function));
    } else if (parent != Parents.end() && Tainted.count(mast::NodePtr(parent->second)) != 0) {
      reason = reasonOf(mast::NodePtr(parent->second));
      how = "its class is left out";
    } else if (TaintedFiles.count(file->second) != 0) {
      auto it = TaintedFileReasons.find(file->second);
      if (it != TaintedFileReasons.end()) reason = it->second;
      how = "its whole file is left out";
    }
    if (reason == nullptr) continue;
    std::string where;
    auto origin = model::AsAnalyzeProblem(reason);
    if (origin != nullptr && !origin->FunctionName.empty()) {
      // If the reason names this very function, it is already explained and a notice would repeat
      // it.
      if (origin->FunctionName == function->DeclarationName()) continue;
      where = "in " + javaFunctionName(origin->FunctionName);
    }
    std::string text = "not translated: " + problemLine(reason);
    if (!where.empty() || !how.empty()) {
      // Both parts are optional. With where "in a.B.f" and how "its class is left out" the
      // addition reads " (in a.B.f, so its class is left out)"; with one part alone the joining ",
      // so " is omitted.
      text += " (" + where + (where.empty() || how.empty() ? "" : ", so ") + how + ")";
    }
    ErrorPtr problem = context->second->AddProblem(
        std::make_shared<errs::Problem>(base::NewError(text), text, errs::ProblemSeverityNotice));
    // The function's name is put on the problem AddProblem returns, which ties the notice to the
    // function it is about.
    if (auto added = model::AsAnalyzeProblem(problem)) added->FunctionName = function->DeclarationName();
  }
}

// Takes nested package nodes out of each package's declarations and drops packages that held
// nothing else. Both callers run it before packagesOfLocalRepository, so that the local table has
// no empty packages.
void transpiler::removeImplicitPackageNodes() {
  std::vector<std::string> kept;
  for (const auto& path : PackageOrder) {
    auto it = Packages.find(path);
    if (it == Packages.end() || it->second == nullptr) continue;
    // This is a reference to the package's own list, so the erase below changes the package itself
    // and not a copy.
    auto& declarations = it->second->Declarations.Items();
    declarations.erase(std::remove_if(declarations.begin(), declarations.end(),
                                      [](const mast::DeclarationPtr& d) {
                                        return std::dynamic_pointer_cast<mast::Package>(d) != nullptr;
                                      }),
                       declarations.end());
    if (declarations.empty()) {
      // Erasing the table entry may free the package that declarations refers to, so the loop
      // moves on at once. Leaving the path out of kept keeps PackageOrder in step with Packages.
      Packages.erase(it);
      continue;
    }
    kept.push_back(path);
  }
  PackageOrder = std::move(kept);
}

// The new table holds the same package objects as Packages, so a later change to a package is
// visible through both.
mast::SymbolTable transpiler::packagesOfLocalRepository() const {
  mast::SymbolTable out;
  for (const auto& [path, pkg] : Packages) {
    if (PackagePathsToDependencies.count(path) == 0) out[path] = pkg;
  }
  return out;
}

// --- Whole translation -----------------------------------------------------------------

ErrorPtr verifyTypeStruct(mast::Scope& scope, const mast::TypeStructPtr& type,
                          const std::map<std::string, std::set<std::string>>& removed, std::string* missing) {
  // Abstract classes and interfaces may leave methods open, so there is nothing to check.
  if (type->IsAbstract() || type->IsInterface()) return nullptr;
  if (auto err = type->ScopeVisit(scope)) return err;
  struct abstractMethod {
    std::string erased;
    std::string plain;
  };
  // Methods are first gathered from the whole walk and compared afterwards, because an
  // implementation may turn up after the abstract method it fulfils, and may itself be inherited.
  std::vector<abstractMethod> abstracts;
  std::set<std::string> implemented;
  std::set<std::string> owners = {type->Name};  // the type and the supertypes the walk reached
  ErrorPtr err = type->WalkMethodsWithInherited(scope, [&](mast::Scope& s, const mast::FunctionPtr& method) {
    // Each visited method adds its declaring type, so owners holds the supertypes that contributed
    // a method. Those are the types whose removed functions can excuse a gap.
    owners.insert(mast::PathToSymbol(method->Name));
    auto erased = mangledBaseName(s, method, true);
    if (!erased.ok()) return erased.err;
    auto plain = mangledBaseName(s, method, false);
    if (!plain.ok()) return plain.err;
    if (method->IsAbstract()) {
      abstracts.push_back({erased.value, plain.value});
    } else {
      implemented.insert(plain.value);
    }
    return ErrorPtr();
  });
  // The scope is left before err is examined, so that a failed walk does not leave the type's
  // level behind for the next declaration.
  type->ScopeExit(scope);
  if (err != nullptr) return err;
  // Compares by simple name without the overload part, so one removed overload excuses each open
  // method of that name in the types reached.
  auto lost = [&](const std::string& simpleName) {
    for (const auto& owner : owners) {
      auto it = removed.find(owner);
      if (it != removed.end() && it->second.count(simpleName) != 0) return true;
    }
    return false;
  };
  for (const auto& m : abstracts) {
    // An abstract method has two chances, its plain and its erased name, while an implementation
    // is listed under its plain name only. This lets a method written with the erased parameter
    // types fulfil a generic declaration.
    if (implemented.count(m.plain) != 0 || implemented.count(m.erased) != 0) continue;
    const std::string simpleName = mast::SplitMangledName(m.erased);
    if (lost(simpleName)) continue;
    // missing is written only when the check ends in this error; on success and on other errors it
    // keeps the caller's value.
    if (missing != nullptr) *missing = simpleName;
    return errs::NewInternalError(errs::ErrAbstractMethodIsNotImplemented, base::MakeData(type->Name + " " + m.erased));
  }
  return nullptr;
}

// Runs the whole translation: signatures, then bodies, semantic checks and the collection of
// symbols. The transpiler lives only for this call, so what the caller needs later is moved or
// copied into the result. A failure of a phase returns the problems gathered up to then along with
// the error.
SymbolsAndPackagesResult symbolsWithDependencies(const std::string& cachePath, dependencyScope* dependencies,
                                                 const std::string& dataPath,
                                                 const std::shared_ptr<model::AnalyzeProject>& project,
                                                 bool collectSymbols, const translationHandlers& handlers) {
  SymbolsAndPackagesResult out;
  auto made = newTranspilerFromDataPath(cachePath, dependencies, dataPath, project, handlers);
  if (!made.ok()) {
    out.err = made.err;
    return out;
  }
  transpiler& t = *made.value;
  // Sources translated without a standard library are checked as that library itself. This must be
  // set before phase 5, which reads it to choose between refusing a whole class and refusing only
  // its instance methods.
  t.WholeClassChecks = configurationOf(project).Code.DoNotLoadStandardLibrary;
  transpiler::signaturesResult signatures = t.loadSignatures(project);
  out.problems = std::move(signatures.problems);
  if (signatures.err != nullptr) {
    out.err = signatures.err;
    return out;
  }

  // Phase 4.
  log::Debugf("Resolve expressions and statements");
  auto bodies = [&t](Context& ctx, const mast::DeclarationPtr& d) {
    // A declaration whose signature already failed has types that may be unresolved, so its body
    // is not attempted and no follow-up problems arise.
    if (t.IsTaintedNode(d)) return ErrorPtr();
    t.dispatchByKind(ctx, d, t.Handlers.Phases.InterfaceBodies, t.Handlers.Phases.EnumBodies,
                     t.Handlers.Phases.ClassBodies);
    return ErrorPtr();
  };
  ErrorPtr walkErr = t.walkFilesAndDeclarations(true, validateImports, bodies);
  if (walkErr != nullptr) {
    out.err = walkErr;
    return out;
  }

  // Phase 5.
  log::Debugf("Check semantic rules");
  walkErr = t.walkFilesAndDeclarations(true, validateImports, [&t](Context& ctx, const mast::DeclarationPtr& d) {
    if (t.Tainted.count(mast::NodePtr(d)) != 0 && !t.IsStubbing) return ErrorPtr();
    auto report = [&](const ErrorPtr& err) { t.reportAndTaint(ctx, d, err); };
    if (auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(d)) {
      // The standard library keeps the plain check: a type that fails it is
      // left out of the library.
      const bool whole = t.IsStubbing || t.WholeClassChecks;
      // An empty table means that no removed function excuses a missing implementation, which
      // makes the check strict for stubs and for the standard library.
      static const std::map<std::string, std::set<std::string>> none;
      std::string missing;
      if (auto err = verifyTypeStruct(*t.Scope, ts, whole ? none : t.RemovedFunctions, &missing)) {
        // A method the class leaves out costs the methods that need its
        // objects; its static members keep their tests.
        if (errs::ContainsError(err, errs::ErrAbstractMethodIsNotImplemented) && !whole) {
          // Only the methods that need an object are refused, with the missing method named in the
          // reason. Any other failure, or a strict check, taints the whole type below.
          refuseInstanceMethods(t, ctx, ts, errs::ErrAbstractMethodIsNotImplemented,
                                "does not implement " + missing + ", so its objects cannot be made");
        } else {
          report(err);
        }
      }
      if (auto err = ts->Verify(*t.Scope)) report(err);
    } else if (auto te = std::dynamic_pointer_cast<mast::TypeEnum>(d)) {
      if (auto err = te->Verify(*t.Scope)) report(err);
    } else {
      report(errs::NewInternalError(errs::ErrUnknownNode, d));
    }
    return ErrorPtr();
  });
  if (walkErr != nullptr) {
    out.err = walkErr;
    return out;
  }

  // The order of these steps matters: empty packages go first, and the notices are written after
  // phase 5, when the taints of the phases are known.
  t.removeImplicitPackageNodes();
  t.reportFunctionsLeftOut();
  log::Debugf("Prepare local package");
  mast::SymbolTable local = t.packagesOfLocalRepository();
  const model::ProjectConfiguration& configuration = configurationOf(project);
  // The file entries are handed over by move, so signatures.files is not to be used afterwards;
  // the finished entries come back in collected.files.
  VerifyAndCollectResult collected = t.VerifyAndCollectSymbols(std::move(signatures.files), configuration.URL,
                                                               model::language::LanguageJava, local, collectSymbols);
  out.problems.insert(out.problems.end(), collected.problems.begin(), collected.problems.end());
  if (collected.err != nullptr) {
    out.err = collected.err;
    return out;
  }
  // Read this late so that the notices of reportFunctionsLeftOut are among them. Parse problems
  // and collection problems stand before these in the list.
  std::vector<ErrorPtr> contextProblems = t.selectedProblems();
  out.problems.insert(out.problems.end(), contextProblems.begin(), contextProblems.end());
  out.files = std::move(collected.files);
  // local is moved only now because VerifyAndCollectSymbols above still worked with it.
  out.packages = std::move(local);
  out.declarationFiles = t.FileOfDeclaration;
  return out;
}

// The shorter run for callers that need declarations only: it stops after phase 3, without bodies,
// semantic checks or symbol collection, and hands the transpiler itself back so that the caller
// can go on with its tables.
signaturesResult signaturesWithDependencies(const std::string& cachePath, dependencyScope* dependencies,
                                            const std::string& dataPath,
                                            const std::shared_ptr<model::AnalyzeProject>& project, bool isStubbing,
                                            const translationHandlers& handlers) {
  signaturesResult out;
  auto made = newTranspilerFromDataPath(cachePath, dependencies, dataPath, project, handlers);
  if (!made.ok()) {
    out.err = made.err;
    return out;
  }
  // The result takes ownership before anything else can fail, and t refers to the object inside
  // it. From here on the caller gets the translator even along with an error.
  out.translator = std::move(made.value);
  transpiler& t = *out.translator;
  // Set before loadSignatures so that the phase handlers, which receive the transpiler, see the
  // mode from the first file on.
  t.IsStubbing = isStubbing;
  transpiler::signaturesResult signatures = t.loadSignatures(project);
  out.problems = std::move(signatures.problems);
  if (signatures.err != nullptr) {
    out.err = signatures.err;
    return out;
  }
  t.removeImplicitPackageNodes();
  out.packages = t.packagesOfLocalRepository();
  std::vector<ErrorPtr> contextProblems = t.selectedProblems();
  out.problems.insert(out.problems.end(), contextProblems.begin(), contextProblems.end());
  return out;
}

}  // namespace quillmark::language::java::symbol
