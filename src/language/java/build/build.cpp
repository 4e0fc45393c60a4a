#include "language/java/build/build.h"

#include <sys/stat.h>

#include "language/fileutil.h"
#include "language/java/build/custom.h"

namespace quillmark::language::java::build {
namespace {

bool isFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

dependency::FetchResult FetchDependencies(const std::string& dataPath, const std::string& cachePath,
                                          const FetchOptions& options) {
  dependency::FetchResult result;
  auto data = fileutil::AbsPath(dataPath);
  auto cache = fileutil::AbsPath(cachePath);
  if (!data.ok() || !cache.ok()) {
    result.Err = data.ok() ? cache.err : data.err;
    return result;
  }
  // A source archive unpacked from the local repository is downloaded
  // content: its build description is never run, and its libraries were
  // all listed, transitive ones included, by the project's own Maven run.
  const std::string repository = cache.value + "/maven/";
  if (data.value.compare(0, repository.size(), repository) == 0) return result;
  const std::string pom = data.value + "/pom.xml";
  if (isFile(pom)) return maven::FetchDependencies(cache.value, pom, options.MavenTimeout);
  if (isFile(data.value + "/.quillmark/dependencies")) return customDependencies(data.value, cache.value, options);
  return result;
}

}  // namespace quillmark::language::java::build
