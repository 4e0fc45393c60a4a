// File and path helpers of the adapter framework.
#include "language/fileutil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <string>
#include <vector>

namespace quillmark::language::fileutil {
namespace {

// One write may take only part of the data: if it takes 60 of 100 bytes, the next starts at offset
// 60 with the other 40. Empty data makes no call.
base::ErrorPtr writeAll(int fd, const std::string& data, const std::string& path) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return PathError("write", path, errno);
    }
    done += static_cast<size_t>(n);
  }
  return nullptr;
}

}  // namespace

std::string UnreadableSourceReason(const std::string& path) {
  struct stat st {};
  // The size check comes after this one because st_size is meaningful for regular files. A file of
  // exactly the maximum, 16777216 bytes, passes.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "not a regular file";
  if (st.st_size > MaxSourceFileSize) return "larger than " + std::to_string(MaxSourceFileSize) + " bytes";
  return "";
}

base::Result<std::string> ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return PathError("open", path, errno);
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept because close may overwrite errno.
      int e = errno;
      ::close(fd);
      return PathError("read", path, e);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

base::ErrorPtr MkdirAll(const std::string& path, mode_t mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return nullptr;
    return PathError("mkdir", path, ENOTDIR);
  }
  std::string parent = DirPath(path);
  // Ends the recursion: "a/b/c" goes up through "a/b" and "a" and stops at ".".
  if (parent != path && parent != "." && parent != "/") {
    if (auto err = MkdirAll(parent, mode)) return err;
  }
  if (::mkdir(path.c_str(), mode) != 0) {
    int e = errno;
    // Someone else may have created the folder since the first stat, which is as good as creating
    // it here.
    if (e == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
    return PathError("mkdir", path, e);
  }
  return nullptr;
}

base::ErrorPtr WriteFile(const std::string& path, const std::string& data, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return PathError("open", path, errno);
  auto err = writeAll(fd, data, path);
  // The first failure is the one reported. A failed close counts too, since late write errors can
  // show up there.
  if (::close(fd) != 0 && err == nullptr) err = PathError("close", path, errno);
  return err;
}

base::ErrorPtr WriteFileAtomic(const std::string& path, const std::string& data, mode_t mode) {
  // A short name of its own, not the target's name with a suffix: a target
  // name at the file system's limit must still be writable.
  std::string tmpl = DirPath(path) + "/.qm-tmp-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  // Writes the chosen name over the X's, hence the writable, null-terminated copy. The file lies
  // in the target's folder because rename cannot cross file systems.
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return PathError("open", tmpl, errno);
  std::string tmp(name.data());
  auto err = writeAll(fd, data, tmp);
  // mkostemp creates the file with 0600, and fchmod, unlike open, ignores the umask.
  if (err == nullptr && ::fchmod(fd, mode) != 0) err = PathError("chmod", tmp, errno);
  // Must come before the rename, or a crash could leave the new name on data that never reached
  // the disk.
  if (err == nullptr && ::fsync(fd) != 0) err = PathError("sync", tmp, errno);
  if (::close(fd) != 0 && err == nullptr) err = PathError("close", tmp, errno);
  if (err == nullptr && ::rename(tmp.c_str(), path.c_str()) != 0) err = PathError("rename", path, errno);
  if (err != nullptr) ::unlink(tmp.c_str());
  return err;
}

std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.empty() && b.empty()) return "";
  if (a.empty()) return CleanPath(b);
  if (b.empty()) return CleanPath(a);
  return CleanPath(a + "/" + b);
}

base::Result<std::string> AbsPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return CleanPath(path);
  std::vector<char> buf(4096);
  // ERANGE means the buffer is too small, so it doubles and tries again.
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return PathError("getwd", path, errno);
    buf.resize(buf.size() * 2);
  }
  // An empty path gives the working directory itself.
  return JoinPath(std::string(buf.data()), path);
}

std::string DirPath(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  // For "a/b/" the last slash is the final character, so the answer is "a/b", not "a".
  return CleanPath(path.substr(0, slash));
}

}  // namespace quillmark::language::fileutil
