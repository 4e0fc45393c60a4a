// Workspace loading: file collection, grouping by import path, the two load
// operations and the conversion of load errors into problems.
#include "language/golang/ast/load.h"

#include <re2/re2.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include <dirent.h>

#include "base/format.h"
#include "base/pretty.h"
#include "base/strconv.h"
#include "language/fileutil.h"
#include "language/golang/ast/types.h"
#include "log/log.h"
#include "model/analyze.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang::ast {

namespace errs = model::errors;

namespace {

// Read once: later changes to the environment do not move the Go root.
const std::string& StartupGOROOT() {
  // The value is copied out of the environment into a string that is never freed, so the returned
  // reference stays valid until the process ends, even while other statics are destroyed. An unset
  // variable reads as empty.
  static const std::string* goroot = [] {
    const char* v = std::getenv("GOROOT");
    return new std::string(v == nullptr ? "" : v);
  }();
  return *goroot;
}
// Taken during start-up, before anything can change the environment.
[[maybe_unused]] const bool kGOROOTRead = (StartupGOROOT(), true);

base::DataPtr PathData(const std::string& path) { return base::MakeData(path); }

base::DataPtr PathsData(const std::vector<std::string>& paths) {
  std::vector<base::PrettyValue> items;
  items.reserve(paths.size());
  for (const std::string& p : paths) items.push_back(base::PrettyValue::String(p));
  return base::MakeData(base::PrettyValue::List("[]string", std::move(items)));
}

// An operating-system failure as Go names it: ENOENT is the named error.
base::ErrorPtr SystemError(int err) {
  // Callers pass errno straight from the failing call; another library call in between could
  // change it.
  if (err == ENOENT) return errs::ErrNoSuchFileOrDirectory;
  return base::NewError(std::strerror(err));
}

// Folds ASCII letters of s but not of the suffix, so the suffix must be given in lower case:
// "MAIN.GO" matches ".go", while a suffix of ".GO" would match nothing.
bool HasSuffixFold(const std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = s[s.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

bool IsTestFile(const std::string& path) {
  constexpr std::string_view suffix = "_test.go";
  // The size test comes first because the subtraction is unsigned and would wrap for a path
  // shorter than the suffix.
  return path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The absolute, cleaned workspace path followed by one "/".
std::string WorkspacePrefix(const std::string& workspace) {
  // When no absolute path can be made, the cleaned input is used, which may still be relative.
  auto [abs, err] = fileutil::AbsPath(workspace);
  std::string clean = err == nullptr ? abs : fileutil::CleanPath(workspace);
  // The closing slash makes prefix tests stop at a folder boundary: "/work/" is no prefix of
  // "/work2/a.go". The root "/" already ends in one and is left alone.
  if (clean.empty() || clean.back() != '/') clean += '/';
  return clean;
}

std::string CutPrefix(const std::string& s, const std::string& prefix) {
  // A string without the prefix comes back unchanged, which is how a path outside the workspace
  // passes through. One shorter than the prefix simply compares unequal.
  return s.compare(0, prefix.size(), prefix) == 0 ? s.substr(prefix.size()) : s;
}

// Names the go command ignores: "_x.go", ".x", "_folder", ".git".
bool IgnoredName(const std::string& name) { return !name.empty() && (name.front() == '_' || name.front() == '.'); }

// Whether a Go file is one to load: a regular file (after links) of a
// bounded size whose build constraint is not "ignore". A FIFO or a device
// (a link to /dev/zero) would block or flood the loader.
bool ReadableSource(const std::string& path) {
  // Must come before the open below, since opening a FIFO would itself wait for a writer.
  if (std::string reason = fileutil::UnreadableSourceReason(path); !reason.empty()) {
    log::Infof("Skipping %s: %s", base::Quote(path), reason);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines, block comment openings and lines indented with a space are passed over, so a
    // constraint below a licence header is still found.
    if (line.empty() || line.starts_with("/*") || line.starts_with(" ")) continue;
    if (!line.starts_with("//")) break;  // the package clause or code: no constraint follows
    // Compares the whole line, so a constraint that merely contains the word, such as "//go:build
    // ignore || linux", does not exclude the file.
    if (line == "//go:build ignore" || line == "// +build ignore") {
      log::Infof("Skipping %s: its build constraint excludes it", base::Quote(path));
      return false;
    }
  }
  return true;
}

// Walks one searched path. Directories are read in name order; a link is
// looked through only to tell a file from a directory and never entered.
class Walker {
 public:
  // Keeps references, so the root, the filters and the output set must outlive the walker. Several
  // walkers may share one set, which then drops files reached twice.
  Walker(const std::string& root, const model::AnalyzeFilters& filters, std::set<std::string>& out)
      : root_(root), filters_(filters), out_(out) {}

  // Depth-first walk on an explicit stack. The files of a folder are visited before its subfolders
  // are entered; since results go into a sorted set, this order affects just the log and which
  // filter failure comes first. A failure from Visit ends the walk, an unreadable folder does not.
  base::ErrorPtr Walk(bool rootIsDir) {
    // A root that is a file passes the same name, content and filter checks as a file found in a
    // folder.
    if (!rootIsDir) return Visit(root_);
    std::vector<std::string> stack{root_};
    while (!stack.empty()) {
      std::string dir = std::move(stack.back());
      stack.pop_back();
      std::vector<std::pair<std::string, bool>> entries;  // path, is a directory
      if (!ReadDir(dir, entries)) continue;
      // Pushed in reverse, so the walk goes through names in ascending order.
      for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->second) stack.push_back(it->first);
      }
      for (const auto& [path, isDir] : entries) {
        if (isDir) continue;
        if (base::ErrorPtr err = Visit(path); err != nullptr) return err;
      }
    }
    return nullptr;
  }

 private:
  bool ReadDir(const std::string& dir, std::vector<std::pair<std::string, bool>>& entries) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
      // A folder left out costs its files their tests: the user is told.
      log::Write(log::Level::Warning,
                 base::Format("Skipping folder %q: open: %s", dir, std::string(std::strerror(errno))));
      return false;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(std::move(name));
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    // Avoids a double slash: the roots "/w" and "/w/" both give "/w/a.go", so the set recognises
    // the file as the same one.
    std::string base = dir.back() == '/' ? dir : dir + "/";
    for (const std::string& name : names) {
      std::string path = base + name;
      struct stat st {};
      // lstat reports the link itself; stat would show a linked folder as a plain directory and
      // the walk would enter it.
      if (lstat(path.c_str(), &st) != 0) {
        Traversal(base::NewError("lstat " + path + ": " + std::strerror(errno)));
        continue;
      }
      if (S_ISDIR(st.st_mode)) {
        // Folders the go command leaves out hold no package of the workspace.
        if (IgnoredName(name) || name == "vendor" || name == "testdata") continue;
        entries.emplace_back(path, true);
      } else if (S_ISLNK(st.st_mode)) {
        // A link to a directory is neither entered nor collected: following it
        // could leave the workspace or go round a cycle.
        struct stat target {};
        // A link whose target cannot be examined falls through as a file, leaving the decision to
        // the checks in Visit.
        if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) continue;
        entries.emplace_back(path, false);
      } else {
        entries.emplace_back(path, false);
      }
    }
    return true;
  }

  static void Traversal(const base::ErrorPtr& err) { log::Debugf("File traversal error: %s", err); }

  // Name tests run first because they need no file access, then the content check, then the
  // filters. A file can therefore be logged as skipped even when the filters would not have
  // selected it. Returning null means "go on", whether or not the file was added.
  base::ErrorPtr Visit(const std::string& path) {
    if (!HasSuffixFold(path, ".go")) return nullptr;
    if (IgnoredName(BaseName(path))) return nullptr;
    if (!ReadableSource(path)) return nullptr;
    if (!filters_.empty()) {
      std::string rel = CutPrefix(path, root_);
      // With root "/w", the path "/w/a/b.go" is cut to "/a/b.go" and then to "a/b.go"; with root
      // "/w/" the first cut already gives "a/b.go". Filters thus see the same relative path for
      // both spellings.
      if (rel.size() > 1 && rel.front() == '/') rel.erase(0, 1);
      auto [ok, err] = model::EmptyOrAnyMatch(filters_, rel, std::nullopt);
      if (err != nullptr) return errs::NewInternalError(err, PathData(root_));
      if (!ok) return nullptr;
    }
    out_.insert(path);
    return nullptr;
  }

  const std::string& root_;
  const model::AnalyzeFilters& filters_;
  std::set<std::string>& out_;
};

// An empty list may mean a failure or simply no Go files; callers tell them apart by looking at
// result.Errors, which must be empty beforehand.
std::vector<std::string> SortedGoFilesOrNothing(LoadResult& result, const std::vector<std::string>& paths,
                                                const model::AnalyzeFilters& filters) {
  auto [files, err] = filePathsForFilteredPaths(paths, filters);
  if (err != nullptr) result.Errors.push_back(err);
  return files;
}

// The problem that stops a load when a file's import path cannot be named.
base::ErrorPtr FileProblem(base::ErrorPtr err, const std::string& file) {
  return std::make_shared<errs::Problem>(std::move(err), "", errs::ProblemSeverityError,
                                         errs::ProblemCategorySourceCode, file);
}

// The first parse or read error in the order of the sorted files, as the
// parser writes it ("file:line:column: message", "(and N more errors)").
base::ErrorPtr FirstParseError(const std::vector<std::unique_ptr<Package>>& pkgs) {
  const LoadError* first = nullptr;
  std::map<std::string, int> perFile;
  for (const auto& p : pkgs) {
    for (const LoadError& e : p->errors) {
      // Type errors are left out of both the choice and the count.
      if (e.kind == LoadError::Kind::Type) continue;
      ++perFile[e.file];
      // The strict comparison keeps the error reported earliest within a file, while a file that
      // sorts lower replaces the current choice.
      if (first == nullptr || e.file < first->file) first = &e;
    }
  }
  if (first == nullptr) return nullptr;
  if (first->kind == LoadError::Kind::Other) return base::NewError(first->message);
  std::string text = first->file + ":" + std::to_string(first->line) + ":" + std::to_string(first->column) +
                     ": " + first->message;
  // The count includes the error being shown, so three errors in a.go give "(and 2 more errors)".
  // Errors in other files are not mentioned.
  int more = perFile[first->file] - 1;
  if (more == 1) text += " (and 1 more error)";
  if (more > 1) text += " (and " + std::to_string(more) + " more errors)";
  return base::NewError(text);
}

// Copies the file lists, so the caller can still move the grouping into its result afterwards.
// Packages are listed in ascending import path, the order of the map.
LoadRequest RequestOf(const BuildContext& context, const FileGrouping& grouping, bool types) {
  LoadRequest req;
  req.goroot = context.GOROOT;
  req.gopath = context.GOPATH;
  req.types = types;
  for (const auto& [path, files] : grouping) req.packages.push_back({path, files});
  return req;
}

std::shared_ptr<Program> ProgramOf(std::vector<std::unique_ptr<Package>> pkgs) {
  auto program = std::make_shared<Program>();
  for (auto& p : pkgs) {
    // Copied before the package is moved from: after the move p is null and its path can no longer
    // be read through it.
    std::string path = p->path;
    program->Packages.emplace(std::move(path), PackageInfo{std::shared_ptr<const Package>(std::move(p))});
  }
  return program;
}

}  // namespace

// GOPATH has to be filled in before this context goes to ParsePathsWithTypes, which rejects an
// empty one.
BuildContext DefaultBuildContext() { return BuildContext{StartupGOROOT(), ""}; }

// Scans every package and compares names exactly, so a relative spelling of a loaded file is not
// found. The pointer refers into the package's own data and is valid while that package is alive.
const SourceFile* Program::File(const std::string& name) const {
  for (const auto& [path, info] : Packages) {
    for (const SourceFile& f : info.Files()) {
      if (f.name == name) return &f;
    }
  }
  return nullptr;
}

base::Result<std::vector<std::string>> filePathsForFilteredPaths(const std::vector<std::string>& paths,
                                                                 const model::AnalyzeFilters& filters) {
  std::set<std::string> found;
  for (const std::string& path : paths) {
    struct stat st {};
    // stat follows links, so a searched path that is itself a link to a folder is walked, unlike
    // such links met further down.
    if (stat(path.c_str(), &st) != 0) {
      // Saved at once, because building the message below could overwrite errno.
      int e = errno;
      base::ErrorPtr cause = e == ENOENT ? errs::ErrNoSuchFileOrDirectory
                                         : base::NewError("stat " + path + ": " + std::strerror(e));
      return base::ErrorPtr(errs::NewInternalError(cause, PathData(path)));
    }
    Walker walker(path, filters, found);
    if (base::ErrorPtr err = walker.Walk(S_ISDIR(st.st_mode)); err != nullptr) return err;
  }
  // The set has already removed duplicates and sorted the paths by bytes; both load operations
  // rely on that order for their groups.
  return std::vector<std::string>(found.begin(), found.end());
}

std::string PackageOfPath(const std::string& workspace, const std::string& folder) {
  std::string prefix = WorkspacePrefix(workspace);
  // The last character is the slash WorkspacePrefix guarantees; without dropping it the base name
  // would be empty.
  std::string name = BaseName(prefix.substr(0, prefix.size() - 1));
  std::string rest = CutPrefix(folder, prefix);
  if (rest.empty()) return name;
  // The last "src" element wins: "src/a/src/b/" gives "b". The next branch handles a leading
  // "src/", which has no slash in front: "src/x/y/" gives "x/y". Without either, "tools/" in
  // workspace proj gives "proj/tools".
  if (std::size_t src = rest.rfind("/src/"); src != std::string::npos) {
    rest = rest.substr(src + 5);
  } else if (rest.compare(0, 4, "src/") == 0) {
    rest = rest.substr(4);
  } else {
    rest = name + "/" + rest;
  }
  // The remainder is empty for the folder "src/" itself, and back() on an empty string is
  // undefined.
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  return rest;
}

// Opens the file only when it lies directly in the workspace. Files in a subfolder get their
// import path from the folder alone, so they share one group whatever their package clauses say.
base::Result<std::string> PackageOfFile(const std::string& workspace, const std::string& file) {
  std::string rest = CutPrefix(file, WorkspacePrefix(workspace));
  std::size_t slash = rest.rfind('/');
  if (slash == std::string::npos) {
    auto [pkg, err] = PackageName(workspace, file);
    if (err != nullptr) return err;
    std::string folder = BaseName(fileutil::DirPath(file));
    if (!folder.empty() && folder != ".") {
      std::size_t dash = folder.rfind('-');
      // For folder go-lib, package lib matches the part after the dash and gives "go-lib", while
      // package main does not match and gives "main". A folder without a dash is compared whole.
      if ((dash == std::string::npos ? folder : folder.substr(dash + 1)) == pkg) return folder;
    }
    return pkg;
  }
  std::size_t fileSlash = file.rfind('/');
  // The slash is kept because PackageOfPath compares the folder with a prefix that ends in one.
  return PackageOfPath(workspace, file.substr(0, fileSlash + 1));
}

base::Result<std::string> PackageName(const std::string& workspace, const std::string& file) {
  std::string path = !file.empty() && file.front() == '/' ? file : WorkspacePrefix(workspace) + file;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return base::ErrorPtr(errs::NewInternalError(SystemError(errno), PathData(path)));
  }
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return base::ErrorPtr(errs::NewInternalError(SystemError(errno), PathData(path)));
  std::string content = text.str();
  // A byte-order mark in front of the first line is valid Go.
  if (content.starts_with("\xEF\xBB\xBF")) content.erase(0, 3);
  std::string name;
  // The captured text still needs trimming: "package lib // x" is cut at the comment to "lib " and
  // then loses its trailing space.
  if (!RE2::PartialMatch(content, rePackageStatement(), &name)) return errs::ErrNoPackageStatementFound;
  // The pattern takes the rest of the line: a comment after the name and the
  // carriage return of a CRLF file are no part of it.
  if (std::size_t c = std::min(name.find("//"), name.find("/*")); c != std::string::npos) name.resize(c);
  while (!name.empty() && (name.back() == '\r' || name.back() == ' ' || name.back() == '\t')) name.pop_back();
  return name;
}

std::vector<base::ErrorPtr> convertGoErrorToProblems(const LoadError& error) {
  if (error.kind == LoadError::Kind::Other) return {base::NewError(error.message)};
  auto p = std::make_shared<model::AnalyzeProblem>();
  if (error.kind == LoadError::Kind::Parse) {
    p->Err = base::NewError(error.message);
  } else {
    p->Text = error.message;
  }
  p->Severity = errs::ProblemSeverityError;
  p->Category = errs::ProblemCategorySourceCode;
  p->File = error.file;
  // A line of zero or less means the position is unknown, and Location stays unset.
  if (error.line > 0) p->Location = model::ast::location::Location{error.line, error.column};
  return {p};
}

bool ignoreError(const base::ErrorPtr& err) {
  // Searches the whole message, so the phrase is recognised inside a longer text too. A null error
  // is not ignored.
  return err != nullptr && err->Message().find("couldn't load packages due to errors") != std::string::npos;
}

// Collects and groups the files, makes one front-end call for all groups, then turns the reported
// errors into problems. Package errors do not stop the result from being filled, so callers must
// check Errors even when Program is set.
LoadResult ParsePathsWithTypes(const Frontend& frontend, const BuildContext& context,
                               const std::vector<std::string>& paths, ParserOptions options) {
  LoadResult result;
  if (context.GOPATH.empty()) {
    result.Errors.push_back(errs::NewInternalError(base::NewError("empty GOPATH"), PathsData(paths)));
    return result;
  }
  std::vector<std::string> files = SortedGoFilesOrNothing(result, paths, {});
  if (!result.Errors.empty()) return result;
  FileGrouping grouping;
  for (const std::string& f : files) {
    if ((options & ParserOptionIgnoreTestFiles) != 0 && IsTestFile(f)) continue;
    auto [importPath, err] = PackageOfFile(context.GOPATH, f);
    if (err != nullptr) {
      result.Errors.push_back(FileProblem(err, f));
      return result;
    }
    // Files arrive sorted, so each group's list is sorted as well.
    grouping[importPath].push_back(f);
  }
  // With nothing to load, for instance when test files were the only ones, the front end is not
  // called.
  if (grouping.empty()) return result;
  auto append = [&](const base::ErrorPtr& e) {
    if (!ignoreError(e)) result.Errors.push_back(e);
  };
  auto [pkgs, err] = frontend.Load(RequestOf(context, grouping, /*types=*/true));
  if (err != nullptr) {
    append(err);
    return result;
  }
  // Has to run before ProgramOf below, which takes the packages out of this list.
  for (const auto& p : pkgs) {
    for (const LoadError& e : p->errors) {
      for (const base::ErrorPtr& converted : convertGoErrorToProblems(e)) append(converted);
    }
  }
  result.Grouping = std::move(grouping);
  result.Program = ProgramOf(std::move(pkgs));
  return result;
}

// Unlike ParsePathsWithTypes, this reports at most one error, and a result with an error carries
// no program.
LoadResult ParseFilesForFilters(const Frontend& frontend, const std::string& workspace,
                                const model::AnalyzeFilters& filters, ParserOptions options) {
  LoadResult result;
  std::vector<std::string> files = SortedGoFilesOrNothing(result, {workspace}, filters);
  if (!result.Errors.empty()) return result;
  FileGrouping grouping;
  base::ErrorPtr packageErr;  // stops the files at and after the failing one
  for (const std::string& f : files) {
    if ((options & ParserOptionIgnoreTestFiles) != 0 && IsTestFile(f)) continue;
    auto [importPath, err] = PackageOfFile(workspace, f);
    if (err != nullptr) {
      packageErr = FileProblem(err, f);
      break;
    }
    grouping[importPath].push_back(f);
  }
  // Runs even when a package name failed, on the files sorted before the failing one: if b.go has
  // no package clause but a.go has a syntax error, the error for a.go is reported.
  if (!grouping.empty()) {
    // A file before the failing one that does not parse is met first.
    BuildContext context{StartupGOROOT(), workspace};
    auto [pkgs, err] = frontend.Load(RequestOf(context, grouping, /*types=*/false));
    if (err == nullptr) err = FirstParseError(pkgs);
    if (err != nullptr) {
      result.Errors.push_back(err);
      return result;
    }
    // With a pending package failure the parse served just to look for earlier errors, and its
    // packages are dropped.
    if (packageErr == nullptr) {
      result.Grouping = std::move(grouping);
      result.Program = ProgramOf(std::move(pkgs));
    }
  }
  if (packageErr != nullptr) result.Errors.push_back(packageErr);
  return result;
}

base::Result<std::string> Source(const Frontend& frontend, const SourceFile& file) {
  std::ifstream in(file.name, std::ios::binary);
  std::stringstream text;
  if (in) text << in.rdbuf();
  // An empty file is no failure here: copying an empty buffer marks the text stream as failed, not
  // the input stream tested on this line.
  if (!in || in.bad()) return base::ErrorPtr(errs::NewInternalError(SystemError(errno), PathData(file.name)));
  if (static_cast<int64_t>(text.str().size()) != file.size) {
    return base::ErrorPtr(errs::NewInternalError(base::NewError("file changed since it was parsed"),
                                                 PathData(file.name)));
  }
  auto [formatted, err] = frontend.Format(text.str());
  if (err != nullptr) {
    // A file without a tree gives an empty dump, so the formatting failure is still reported.
    std::string dump = file.tree == nullptr ? std::string() : ReadableAST(*file.tree);
    return base::ErrorPtr(errs::NewInternalError(err, base::MakeData(std::move(dump))));
  }
  return formatted;
}

model::ast::Scope NewScope() {
  model::ast::Scope scope = model::ast::NewScope();
  // The aliases must be added before Push, which opens the level that later additions go to; the
  // other order would put them in that upper level.
  for (const auto& [name, alias] : DefaultTypeAliases()) scope.Add(name, alias);
  scope.Push();
  return scope;
}

}  // namespace quillmark::language::golang::ast
