/*
 * Turns a folder's dependency list into compiled libraries in the cache. The lists are first read
 * depth first, which gives an order with dependencies before their users and finds cycles before
 * anything is copied. The folders are then copied and compiled one by one in that order, each with
 * the locations made so far on its class path, so the order must be kept. An error while the lists
 * are read ends the fetch, whereas a folder that fails later becomes a problem and the loop goes
 * on. The list inside a copy is rewritten to name other copies, so that a copy can be fetched as a
 * project itself.
 */
#include "language/java/build/custom.h"

#include <openssl/evp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "base/file.h"
#include "base/path.h"
#include "base/pretty.h"
#include "executil/executil.h"
#include "language/fileutil.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/project/settings.h"

namespace quillmark::language::java::build {
namespace {

namespace fs = std::filesystem;
using base::ErrorPtr;
using base::PrettyValue;
using dependency::FetchResult;
using dependency::Location;
using model::errors::NewInternalError;

base::DataPtr record(std::vector<PrettyValue::Field> fields) {
  return base::MakeData(PrettyValue::Record("", std::move(fields)));
}

ErrorPtr internal(ErrorPtr err, base::DataPtr data) { return NewInternalError(std::move(err), std::move(data)); }

std::string lastElement(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An unset or empty HOME falls back to the user's passwd entry. An empty result means that no home
// folder is known, and isDependencyFolder then leaves out that comparison.
std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  return "";
}

// stat follows links, so a link to a regular file counts as one here, unlike in walkSorted.
bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether a listed folder may be copied: an existing folder that is neither
// the root nor the home folder, also not through a link.
bool isDependencyFolder(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return false;
  // Comparing resolved paths catches a link or another spelling that leads to the root or to the
  // home folder.
  fs::path real = fs::canonical(folder, ec);
  if (ec || real == "/") return false;
  const std::string home = homeFolder();
  // If the home folder cannot be resolved, canonical returns an empty path, which differs from
  // real, so the folder is accepted.
  return home.empty() || real != fs::canonical(home, ec);
}

// Calls visit for every entry below folder, each folder's entries in
// lexical order, without following links; visit says whether to descend
// into a folder.
ErrorPtr walkSorted(const fs::path& folder,
                    const std::function<base::Result<bool>(const fs::path&, fs::file_status)>& visit) {
  std::error_code ec;
  std::vector<fs::path> entries;
  // The whole listing is read before the first visit, because it has to be sorted. A failed step
  // sets ec and ends the loop, and the check below keeps a partial listing from being used.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  if (ec) return base::PathError("open", folder.string(), ec);
  std::sort(entries.begin(), entries.end());
  for (const fs::path& entry : entries) {
    // symlink_status describes the link and not its target, so a link to a folder is no directory
    // in the test below and is not entered.
    fs::file_status status = fs::symlink_status(entry, ec);
    if (ec) return base::PathError("lstat", entry.string(), ec);
    auto descend = visit(entry, status);
    // An error from visit ends the whole walk, through all levels of the recursion. That is how
    // the size limit stops a copy.
    if (!descend.ok()) return descend.err;
    if (descend.value && fs::is_directory(status)) {
      if (ErrorPtr err = walkSorted(entry, visit); err != nullptr) return err;
    }
  }
  return nullptr;
}

// Copies the folders and regular files below source into the existing
// folder destination. Links and special files are left out, so nothing from
// outside source enters the cache and no pipe is read; so is the folder skip
// (the cache, when it lies below source). At most maxBytes are copied.
ErrorPtr copyTree(const std::string& source, const std::string& destination, const std::string& skip,
                  int64_t maxBytes) {
  // One sum for the whole tree, captured by reference, so the limit holds for the folder in total
  // and not per file.
  int64_t copied = 0;
  return walkSorted(source, [&](const fs::path& entry, fs::file_status status) -> base::Result<bool> {
    std::error_code ec;
    // Replaces the leading source by destination: with source /p/a and destination /c/s, the entry
    // /p/a/src/a.java becomes /c/s/src/a.java. This needs a source without a trailing slash.
    const fs::path target = destination + entry.string().substr(source.size());
    if (fs::is_directory(status)) {
      // Without this a cache below source would be copied into itself, the new copy included.
      if (entry == skip) return false;
      // Creating a single level is enough, since the walk visits a folder before its contents.
      if (::mkdir(target.c_str(), 0750) != 0) {
        return base::PathError("mkdir", target.string(), std::error_code(errno, std::generic_category()));
      }
      return true;
    }
    if (!fs::is_regular_file(status)) return false;
    // The size is added before the copy, so the file that would cross the limit is not written. A
    // total of exactly maxBytes still passes.
    copied += static_cast<int64_t>(fs::file_size(entry, ec));
    if (ec) return base::PathError("stat", entry.string(), ec);
    if (copied > maxBytes) {
      return base::WrapError(
          base::Format("copy %s: %s (more than %d bytes)", source, ErrDependencyFolderTooLarge->Message(), maxBytes),
          ErrDependencyFolderTooLarge);
    }
    fs::copy_file(entry, target, ec);
    if (ec) return base::PathError("copy", entry.string() + " to " + target.string(), ec);
    return false;
  });
}

// The depth-first collection of the folders that lists name, each once and
// after its own dependencies.
struct Collection {
  // Filled as folders finish, so the folder that collect was first called with comes last.
  std::vector<std::string> Folders;
  std::vector<ErrorPtr> Problems;
  // A missing key means not met yet, false means that the folder's entries are still being
  // followed, and true that it is already in Folders. Keys are path texts, so two paths to one
  // folder through a link count as two.
  std::map<std::string, bool> Visited;  // folder -> finished

  base::PrettyValue visitedTable() const {
    std::vector<PrettyValue::Field> fields;
    for (const auto& [folder, finished] : Visited) fields.emplace_back(folder, PrettyValue::Bool(finished));
    return PrettyValue::Record("", std::move(fields));
  }

  // Meeting a folder again is harmless once it is finished, as when a and b both list c. Meeting
  // it unfinished means that the current chain has come back to it, as in x, y, x, which is a
  // cycle.
  ErrorPtr collect(const std::string& folder) {
    if (auto it = Visited.find(folder); it != Visited.end()) {
      if (it->second) return nullptr;
      return NewInternalError(model::errors::ErrCyclicDependency,
                              record({{"Folder", PrettyValue::String(folder)}, {"Visited", visitedTable()}}));
    }
    Visited[folder] = false;
    ErrorPtr err = collectEntries(folder);
    // Appending after the entries gives the order: for a project listing a and b, where a lists c
    // and b lists c and a, the result is c, a, b, project.
    Folders.push_back(folder);
    Visited[folder] = true;
    return err;
  }

  ErrorPtr collectEntries(const std::string& folder) {
    const std::string listPath = folder + "/.quillmark/dependencies";
    // A folder without a list is a leaf and no error.
    if (!isRegularFile(listPath)) return nullptr;
    auto list = fileutil::ReadFile(listPath);
    if (!list.ok()) return NewInternalError(list.err, base::MakeData(listPath));
    for (const std::string& entry : CustomDependencyEntries(list.value, folder)) {
      // An unusable entry is only recorded and its siblings are still collected. An error from
      // collect, such as a cycle or an unreadable list further down, goes up to the caller
      // instead.
      if (!isDependencyFolder(entry)) {
        Problems.push_back(NewInternalError(
            ErrNotADependencyFolder,
            record({{"Folder", PrettyValue::String(entry)}, {"List", PrettyValue::String(listPath)}})));
        continue;
      }
      if (ErrorPtr err = collect(entry); err != nullptr) return err;
    }
    return nullptr;
  }
};

// Copies one dependency folder into the cache and compiles it there, with
// the binaries of the libraries made so far on the class path.
base::Result<Location> copyAndCompile(const std::string& folder, const std::string& cachePath,
                                      const std::vector<Location>& locations, const FetchOptions& options) {
  // A folder already in the cache is used as it is. The last element of a copy in
  // quillmark/sources carries the hash already, so it names the classes in quillmark/binaries as
  // well.
  if (base::IsInside(cachePath, folder)) {
    return Location("quillmark/binaries/" + lastElement(folder), "quillmark/sources/" + lastElement(folder));
  }
  const std::string name = CustomDependencyCacheName(folder);
  const std::string relativeSources = "quillmark/sources/" + name;
  const std::string relativeBinaries = "quillmark/binaries/" + name;
  const std::string sources = cachePath + "/" + relativeSources;
  const std::string binaries = cachePath + "/" + relativeBinaries;

  auto mode = model::project::NewFolderMode(cachePath);
  if (!mode.ok()) return internal(mode.err, base::MakeData(cachePath));
  if (ErrorPtr err = fileutil::MkdirAll(cachePath + "/quillmark", mode.value); err != nullptr) {
    return internal(err, base::MakeData(cachePath + "/quillmark"));
  }
  std::error_code ec;
  // Starts from nothing, so files since deleted from the original do not linger in the copy; the
  // mkdir below would also fail on an existing folder.
  fs::remove_all(sources, ec);
  if (ec) return internal(base::PathError("unlinkat", sources, ec), base::MakeData(sources));
  ErrorPtr err = fileutil::MkdirAll(cachePath + "/quillmark/sources", 0750);
  if (err == nullptr && ::mkdir(sources.c_str(), 0750) != 0) {
    err = base::PathError("mkdir", sources, std::error_code(errno, std::generic_category()));
  }
  if (err == nullptr) err = copyTree(folder, sources, cachePath, options.MaxCopyBytes);
  if (err != nullptr) {
    return internal(err,
                    record({{"Source", PrettyValue::String(folder)}, {"Destination", PrettyValue::String(sources)}}));
  }

  // The copy's list names the copies of its entries.
  const std::string listPath = folder + "/.quillmark/dependencies";
  if (isRegularFile(listPath)) {
    auto list = fileutil::ReadFile(listPath);
    if (!list.ok()) return list.err;
    std::string rewritten;
    // Entries are resolved against the original folder, not the copy: "../c" must give the path
    // whose hash named the copy of c. The lines keep their order.
    for (const std::string& entry : CustomDependencyEntries(list.value, folder)) {
      rewritten += cachePath + "/quillmark/sources/" + CustomDependencyCacheName(entry) + "\n";
    }
    const std::string copyList = sources + "/.quillmark/dependencies";
    auto fileMode = model::project::NewFileMode(copyList);
    err = fileMode.ok() ? fileutil::WriteFile(copyList, rewritten, fileMode.value) : fileMode.err;
    if (err != nullptr) return internal(err, base::MakeData(sources));
  }

  // Old classes are cleared too, or a class whose source is gone could still be found by later
  // compilations.
  fs::remove_all(binaries, ec);
  if (ec) return internal(base::PathError("unlinkat", binaries, ec), base::MakeData(binaries));
  if (err = fileutil::MkdirAll(binaries, 0750); err != nullptr) return internal(err, base::MakeData(binaries));
  std::vector<std::string> files;
  // Searches the copy and not the original, so links and the skipped cache, which were not copied,
  // cannot reach javac. Returning true for a file is harmless, as walkSorted descends only into
  // folders.
  err = walkSorted(sources, [&](const fs::path& entry, fs::file_status status) -> base::Result<bool> {
    if (fs::is_regular_file(status) && entry.extension() == ".java") files.push_back(entry.string());
    return true;
  });
  if (err != nullptr) return internal(err, base::MakeData(sources));
  // Holds the libraries made so far, not just those this folder lists. A dependency that failed is
  // absent, so a folder that needs its classes fails to compile in turn.
  std::string classPath;
  for (const Location& location : locations) {
    classPath += (classPath.empty() ? "" : ":") + cachePath + "/" + location.BinaryPath;
  }
  executil::Command command;
  // No annotation processors: the sources are compiled, never run.
  command.Cmd = {"javac", "-proc:none", "-cp", classPath, "-d", binaries};
  command.Cmd.insert(command.Cmd.end(), files.begin(), files.end());
  // javac writes its messages to standard error; combined with the output, they become the data of
  // the error below.
  command.CombineOutput = true;
  auto run = executil::Run(command);
  if (!run.ok()) return internal(run.err, base::MakeData(run.value.has_value() ? run.value->StdOut : ""));
  return Location(relativeBinaries, relativeSources);
}

}  // namespace

// Depends on the path text alone, so the copy step and the rewriting of lists arrive at the same
// name independently. The last element keeps it readable and the hash tells folders of one name
// apart.
std::string CustomDependencyCacheName(const std::string& folder) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(folder.data(), folder.size(), digest, &length, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string name = lastElement(folder) + "-";
  // Four bytes give eight digits, the high half of a byte first: 0x3f adds "3" and then "f".
  for (unsigned int i = 0; i < 4 && i < length; ++i) {
    name += hex[digest[i] >> 4];
    name += hex[digest[i] & 15];
  }
  return name;
}

// With folder /p/q, the list "a\n../b\n" is cut at offsets 1 and 6 into "a" and "../b", giving
// /p/q/a and /p/b. Repeated lines stay in the result; Collection is what drops them.
std::vector<std::string> CustomDependencyEntries(const std::string& list, const std::string& folder) {
  std::vector<std::string> entries;
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find('\n', start);
    // A last line without a line feed counts as well; start then moves past the size and the loop
    // ends.
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    entries.push_back(line[0] == '/' ? fileutil::CleanPath(line) : fileutil::JoinPath(folder, line));
  }
  return entries;
}

// When collecting fails, only Err is set, and the problems found up to then are not returned.
// Otherwise the problems of the lists come before those of copying and compiling.
FetchResult customDependencies(const std::string& dataPath, const std::string& cachePath, const FetchOptions& options) {
  FetchResult result;
  Collection collection;
  if (ErrorPtr err = collection.collect(dataPath); err != nullptr) {
    result.Err = err;
    return result;
  }
  result.Problems = std::move(collection.Problems);
  // The collection ends with the project itself.
  collection.Folders.pop_back();
  for (const std::string& folder : collection.Folders) {
    auto outside = [&](ErrorPtr err) {
      return NewInternalError(
          err, record({{"Folder", PrettyValue::String(folder)}, {"CachePath", PrettyValue::String(cachePath)}}));
    };
    // Asks about the project, not the dependency: a project inside the cache gets no copies made,
    // so its list may only name folders that are in the cache too.
    if (base::IsInside(cachePath, dataPath)) {
      // A copied dependency inside the cache: its own dependencies are
      // copies made and compiled with it.
      if (base::IsInside(cachePath, folder) && folder != cachePath) {
        // Cutting off the cache path and its slash leaves the relative form that a Location holds,
        // here quillmark/sources/ and the copy's name. The classes are not checked for existence.
        result.Locations.emplace_back("quillmark/binaries/" + lastElement(folder), folder.substr(cachePath.size() + 1));
      } else {
        result.Problems.push_back(outside(ErrNotADependencyFolder));
      }
      continue;
    }
    // Passing the growing Locations is what puts earlier libraries on the class path, and only
    // successful ones are appended.
    auto compiled = copyAndCompile(folder, cachePath, result.Locations, options);
    if (!compiled.ok()) {
      result.Problems.push_back(outside(compiled.err));
      continue;
    }
    result.Locations.push_back(compiled.value);
  }
  return result;
}

}  // namespace quillmark::language::java::build
