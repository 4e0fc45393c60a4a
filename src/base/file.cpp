// File helpers shared by every part of the program.
#include "base/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillmark::base {
namespace {

ErrorPtr copyFile(const std::string& from, const std::string& to, mode_t mode) {
  // O_NOFOLLOW: a link put in place of the file after the listing is not
  // read, and none is written through.
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return PathError("open", from, errno);
  // Removed first: an earlier copy of the file may be read-only.
  ::unlink(to.c_str());
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out < 0) {
    int e = errno;
    ::close(in);
    return PathError("open", to, e);
  }
  char buffer[1 << 16];
  ErrorPtr err;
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
  if (err == nullptr && ::fchmod(out, (mode & 07777) | 0600) != 0) err = PathError("chmod", to, errno);
  if (::close(out) != 0 && err == nullptr) err = PathError("close", to, errno);
  return err;
}

// Makes the folder to for a copy of a folder with the given mode; an
// existing folder is kept as it is.
ErrorPtr makeFolder(const std::string& to, mode_t mode) {
  if (::mkdir(to.c_str(), 0700) == 0) {
    if (::chmod(to.c_str(), (mode & 07777) | 0700) != 0) return PathError("chmod", to, errno);
    return nullptr;
  }
  int e = errno;
  struct stat st {};
  if (e == EEXIST && ::lstat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
  return PathError("mkdir", to, e);
}

// skip is the device and inode of the copy's own root.
ErrorPtr copyTree(const std::string& from, const std::string& to, dev_t skipDevice, ino_t skipInode) {
  auto names = ReadDirNames(from);
  if (!names.ok()) return names.err;
  for (const std::string& name : names.value) {
    const std::string source = from + "/" + name;
    const std::string target = to + "/" + name;
    struct stat entry {};
    if (::lstat(source.c_str(), &entry) != 0) return PathError("lstat", source, errno);
    if (S_ISDIR(entry.st_mode)) {
      if (entry.st_dev == skipDevice && entry.st_ino == skipInode) continue;
      if (auto err = makeFolder(target, entry.st_mode)) return err;
      if (auto err = copyTree(source, target, skipDevice, skipInode)) return err;
    } else if (S_ISREG(entry.st_mode)) {
      if (auto err = copyFile(source, target, entry.st_mode)) return err;
    }
  }
  return nullptr;
}

}  // namespace

std::string ErrorReason(int err) {
  std::string text = std::strerror(err);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z')) {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

std::string ErrorReason(const std::error_code& ec) {
  if (ec.category() == std::generic_category() || ec.category() == std::system_category()) {
    return ErrorReason(ec.value());
  }
  return ec.message();
}

ErrorPtr PathError(const std::string& op, const std::string& path, int err) {
  return NewError(op + " " + path + ": " + ErrorReason(err));
}

ErrorPtr PathError(const std::string& op, const std::string& path, const std::error_code& ec) {
  return NewError(op + " " + path + ": " + ErrorReason(ec));
}

Result<std::vector<std::string>> ReadDirNames(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return PathError("open", path, errno);
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

ErrorPtr CopyTree(const std::string& from, const std::string& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return PathError("lstat", from, errno);
  if (!S_ISDIR(st.st_mode)) return PathError("copy", from, ENOTDIR);
  if (auto err = makeFolder(to, st.st_mode)) return err;
  struct stat root {};
  if (::lstat(to.c_str(), &root) != 0) return PathError("lstat", to, errno);
  return copyTree(from, to, root.st_dev, root.st_ino);
}

}  // namespace quillmark::base
