#include "language/java/execute/build_directory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "base/pretty.h"
#include "executil/process.h"
#include "language/fileutil.h"
#include "model/errors/errors.h"

namespace quillmark::language::java::execute {
namespace {

using fileutil::PathError;

std::string getenv(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

base::ErrorPtr copyFile(const std::string& from, const std::string& to, mode_t mode) {
  // O_NOFOLLOW: a link put in place of the file after the check is not read.
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return PathError("open", from, errno);
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, (mode & 07777) | 0600);
  if (out < 0) {
    int e = errno;
    ::close(in);
    return PathError("open", to, e);
  }
  char buffer[1 << 16];
  base::ErrorPtr err;
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = PathError("read", from, errno);
      break;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n && err == nullptr;) {
      ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) err = PathError("write", to, errno);
      if (w > 0) done += w;
    }
    if (err != nullptr) break;
  }
  ::close(in);
  if (::close(out) != 0 && err == nullptr) err = PathError("close", to, errno);
  return err;
}

// skip is the device and inode of the build directory.
base::ErrorPtr copyTree(const std::string& from, const std::string& to, dev_t skipDevice, ino_t skipInode) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return PathError("lstat", from, errno);
  if (!S_ISDIR(st.st_mode)) return PathError("copy", from, ENOTDIR);
  if (::mkdir(to.c_str(), (st.st_mode & 07777) | 0700) != 0 && errno != EEXIST) return PathError("mkdir", to, errno);

  auto names = fileutil::ReadDirNames(from);
  if (!names.ok()) return names.err;

  for (const std::string& name : names.value) {
    const std::string source = from + "/" + name;
    const std::string target = to + "/" + name;
    struct stat entry {};
    if (::lstat(source.c_str(), &entry) != 0) return PathError("lstat", source, errno);
    if (S_ISDIR(entry.st_mode)) {
      if (entry.st_dev == skipDevice && entry.st_ino == skipInode) continue;
      if (auto err = copyTree(source, target, skipDevice, skipInode)) return err;
    } else if (S_ISREG(entry.st_mode)) {
      if (auto err = copyFile(source, target, entry.st_mode)) return err;
    }
    // Links and special files stay behind: a link may point anywhere, and
    // reading a pipe or a device may never end.
  }
  return nullptr;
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
  static const base::Result<JavaTools> tools = LookUpJavaTools(getenv("JAVA_HOME"));
  return tools;
}

base::Result<std::string> CreateBuildDirectory(const std::string& buildPath, const std::string& prefix) {
  std::string parent = buildPath;
  if (parent.empty()) parent = std::filesystem::temp_directory_path().string();
  std::string pattern = fileutil::JoinPath(parent, prefix + "XXXXXX");
  if (::mkdtemp(pattern.data()) == nullptr) return PathError("mkdir", pattern, errno);
  return pattern;
}

base::ErrorPtr RemoveBuildDirectory(const std::string& directory) {
  std::error_code ec;
  std::filesystem::remove_all(directory, ec);
  if (!ec) return nullptr;
  return model::errors::NewInternalError(base::NewError("remove " + directory + ": " + ec.message()),
                                         base::MakeData(directory));
}

base::ErrorPtr CopyProjectDirectory(const std::string& from, const std::string& to) {
  struct stat target {};
  if (::mkdir(to.c_str(), 0700) != 0 && errno != EEXIST) return PathError("mkdir", to, errno);
  if (::stat(to.c_str(), &target) != 0) return PathError("stat", to, errno);
  return copyTree(from, to, target.st_dev, target.st_ino);
}

bool IsInsideDirectory(const std::string& path, const std::string& directory) {
  const std::string p = base::CleanPath(path);
  const std::string d = base::CleanPath(directory);
  return p == d || p.starts_with(d == "/" ? d : d + "/");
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
  if (directory == packagePath) {
    directory.clear();
  } else if (directory.ends_with("/" + packagePath)) {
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
  run.Limits = {{RLIMIT_CPU, JavaRunCPUSeconds}, {RLIMIT_FSIZE, JavaRunMaxFileBytes}};
  return executil::RunSandboxed(profile, run);
}

}  // namespace quillmark::language::java::execute
