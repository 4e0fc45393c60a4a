/*
 * Works out where Java archives lie and turns dependency metadata into class path entries. Every
 * archive path starts from JavaJARPath, so one environment variable moves them all. The
 * third-party archives also pass through LookUpJAR, which checks the disk, while the project's own
 * are plain joins that may name a missing file. ClassPathsFromDependencies is separate from this
 * and checks no files either.
 */
#include "language/java/execute/execute.h"

#include <sys/stat.h>
#include <cstdlib>

#include "base/pretty.h"
#include "language/fileutil.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::execute {
namespace {

// stat follows symbolic links, so a link to an archive counts as a file. Directories and paths
// that cannot be examined do not.
bool isFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Fields and map_keys are filled in the same loop and must stay in step, entry by entry. The map
// iterates in key order, so the error data is the same on each run.
base::DataPtr metadataData(const std::map<std::string, std::string>& metadata) {
  std::vector<base::PrettyValue::Field> entries;
  std::vector<base::PrettyValue> keys;
  for (const auto& [key, value] : metadata) {
    keys.push_back(base::PrettyValue::String(key));
    entries.emplace_back(key, base::PrettyValue::String(value));
  }
  base::PrettyValue map;
  map.kind = base::PrettyValue::Kind::Map;
  map.type_name = "map[string]string";
  map.fields = std::move(entries);
  map.map_keys = std::move(keys);
  return base::MakeData(std::move(map));
}

}  // namespace

std::string JavaJARPath() {
  const char* value = std::getenv("QUILLMARK_JAVA_JAR_PATH");
  if (value == nullptr) return "/usr/share/java/";
  // Unset and empty differ here: empty is resolved as ".". If no absolute path can be made, the
  // value is used as it was given.
  auto absolute = fileutil::AbsPath(*value == '\0' ? "." : value);
  return absolute.ok() ? absolute.value : value;
}

std::string LookUpJAR(const std::string& fileName, const std::string& debianName, const std::string& debianFolder) {
  const std::string ours = fileutil::JoinPath(JavaJARPath(), fileName);
  if (isFile(ours)) return ours;
  const std::string debian = fileutil::JoinPath(debianFolder, debianName);
  // With neither file present the result is still a path, so callers cannot take it as proof that
  // the archive exists.
  return isFile(debian) ? debian : ours;
}

std::string ByteBuddyJARFilePath() { return LookUpJAR("byte-buddy-1.9.9.jar", "byte-buddy.jar"); }
std::string MockitoJARFilePath() { return LookUpJAR("mockito-core-3.3.0.jar", "mockito-core.jar"); }
std::string ObjenesisJARFilePath() { return LookUpJAR("objenesis-3.1.jar", "objenesis.jar"); }
std::string QuillmarkJARFilePath() { return fileutil::JoinPath(JavaJARPath(), "Quillmark.jar"); }
std::string CoverageRunnerJARFilePath() { return fileutil::JoinPath(JavaJARPath(), "CoverageRunner.jar"); }

base::Result<std::vector<std::string>> ClassPathsFromDependencies(const std::string& cachePath,
                                                                  const Dependencies& dependencies) {
  std::vector<std::string> paths;
  for (const auto& [key, dependency] : dependencies) {
    static const std::map<std::string, std::string> none;
    // A null record reads as empty metadata and so fails below for lack of a name.
    const std::map<std::string, std::string>& metadata = dependency != nullptr ? dependency->MetaData : none;
    auto name = metadata.find("name");
    // This check comes before the skipping below, so a nameless entry fails the whole call, even
    // without a binary, and the paths gathered so far are dropped.
    if (name == metadata.end()) {
      return base::ErrorPtr(model::errors::NewInternalError(model::errors::ErrMalformedData, metadataData(metadata)));
    }
    auto binaryPath = metadata.find("binaryPath");
    // The standard library is recognised by its metadata name, not by its key in the table, and is
    // skipped even when it has a binaryPath.
    if (name->second == "stdlib" || binaryPath == metadata.end()) continue;
    paths.push_back(fileutil::JoinPath(cachePath, binaryPath->second));
  }
  return paths;
}

}  // namespace quillmark::language::java::execute
