/*
 * Finds the JDK's programs, manages a temporary copy of a project and runs commands on it under
 * limits. The order is CreateBuildDirectory, CopyProjectDirectory into its result, the runs, then
 * RemoveBuildDirectory; nothing here removes the directory by itself, so the caller owns it. The
 * only state kept between calls is the lookup result in FindJavaTools. Failures come back as
 * values built from errno, an error code or the helper that failed.
 */
#include "language/java/execute/build_directory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "base/file.h"
#include "base/pretty.h"
#include "executil/process.h"
#include "language/fileutil.h"
#include "model/errors/errors.h"

namespace quillmark::language::java::execute {
namespace {

using fileutil::PathError;

// An unset variable becomes the empty string, because building a std::string from a null pointer
// is undefined. LookUpJavaTools then treats unset and empty alike.
std::string getenv(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

}  // namespace

base::Result<JavaTools> LookUpJavaTools(const std::string& javaHome) {
  auto find = [&](const std::string& name) {
    return executil::LookPath(javaHome.empty() ? name : fileutil::JoinPath(javaHome, "bin/" + name));
  };
  auto java = find("java");
  if (!java.ok()) return java.err;
  auto javac = find("javac");
  if (!javac.ok()) return javac.err;
  return JavaTools{java.value, javac.value};
}

const base::Result<JavaTools>& FindJavaTools() {
  // The static is initialised once, even with concurrent first callers. A failed lookup is kept
  // too, so setting JAVA_HOME later in the process changes nothing.
  static const base::Result<JavaTools> tools = LookUpJavaTools(getenv("JAVA_HOME"));
  return tools;
}

base::Result<std::string> CreateBuildDirectory(const std::string& buildPath, const std::string& prefix) {
  std::string parent = buildPath;
  if (parent.empty()) parent = std::filesystem::temp_directory_path().string();
  std::string pattern = fileutil::JoinPath(parent, prefix + "XXXXXX");
  // mkdtemp replaces the six trailing X in place, so pattern must be writable and holds the real
  // path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) return PathError("mkdir", pattern, errno);
  return pattern;
}

base::ErrorPtr RemoveBuildDirectory(const std::string& directory) {
  std::error_code ec;
  // remove_all does not count a missing directory as an error, so removing twice succeeds.
  std::filesystem::remove_all(directory, ec);
  if (!ec) return nullptr;
  return model::errors::NewInternalError(base::NewError("remove " + directory + ": " + ec.message()),
                                         base::MakeData(directory));
}

base::ErrorPtr CopyProjectDirectory(const std::string& from, const std::string& to) {
  // EEXIST is accepted because the target is usually the directory CreateBuildDirectory has just
  // made. Only the last path component is created.
  if (::mkdir(to.c_str(), 0700) != 0 && errno != EEXIST) return PathError("mkdir", to, errno);
  return base::CopyTree(from, to);
}

std::string JoinClassPath(const std::vector<std::string>& entries) {
  std::string out;
  for (const std::string& entry : entries) {
    if (!out.empty()) out += ":";
    out += entry;
  }
  return out;
}

std::string ResolvePackageSourceWithOffset(const std::string& offset, const std::string& packagePath,
                                           const std::string& filePath) {
  if (packagePath.empty()) return ".";
  const std::string root = offset.empty() ? "." : offset;
  std::string directory = fileutil::DirPath(filePath);
  if (directory == ".") return root;
  // The whole directory is the package, as in "com/example/A.java", so nothing is left to add to
  // root.
  if (directory == packagePath) {
    directory.clear();
  } else if (directory.ends_with("/" + packagePath)) {
    // "src/main/java/com/example" less the 11 characters of "com/example" leaves "src/main/java/";
    // JoinPath drops the last slash.
    directory.resize(directory.size() - packagePath.size());
  }
  return fileutil::JoinPath(root, directory);
}

base::Result<std::optional<executil::ExecutionResult>> RunJavaTool(std::vector<std::string> command,
                                                                   const executil::SandboxProfile& profile,
                                                                   executil::Duration timeout) {
  executil::Command run;
  run.Cmd = std::move(command);
  run.CombineOutput = true;
  run.IgnoreExitError = true;
  run.Timeout = timeout;
  // The CPU limit does not stop a process that merely sleeps; the time-out covers that case. The
  // file limit is 1 GiB for a single file, not for the sum of them.
  run.Limits = {{RLIMIT_CPU, JavaRunCPUSeconds}, {RLIMIT_FSIZE, JavaRunMaxFileBytes}};
  return executil::RunSandboxed(profile, run);
}

}  // namespace quillmark::language::java::execute
