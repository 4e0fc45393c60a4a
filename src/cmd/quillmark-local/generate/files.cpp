// Paths of the workspace, reading what stands at a test file's place and
// replacing a test file as a whole.
#include "cmd/quillmark-local/generate/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/format.h"
#include "base/path.h"
#include "cmd/quillmark-local/format/format.h"
#include "cmd/quillmark-local/generate/generate.h"
#include "language/fileutil.h"
#include "log/log.h"

namespace quillmark::cmd::quillmark_local::generate {

using base::ErrorPtr;

namespace {

std::string realPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return "";
  return resolved;
}

// The process's file-creation mask, read without changing it (umask(2)
// would change it for every thread for a moment).
mode_t processUmask() {
  auto status = language::fileutil::ReadFile("/proc/self/status");
  if (status.err == nullptr) {
    auto at = status.value.find("\nUmask:");
    if (at != std::string::npos) return static_cast<mode_t>(std::strtoul(status.value.c_str() + at + 7, nullptr, 8));
  }
  return 022;
}

// Replaces the file at path as a whole: the data goes to a temporary file in
// the same folder that is then renamed over the target, so that a failure
// (a full disk) leaves the old file as it was, and a hard link or symbolic
// link of that name is replaced rather than written through. Only a regular
// file or nothing may stand at path.
ErrorPtr replaceFile(const std::string& path, const std::string& data, mode_t mode) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return base::NewError(base::Format("%s is not a regular file", path));
    mode = st.st_mode & 07777;
  } else {
    mode &= ~processUmask();
  }
  return language::fileutil::WriteFileAtomic(path, data, mode);
}

// The largest generated test file read back for a merge.
constexpr off_t maxTestFileSize = 64 << 20;

}  // namespace

std::string OSError(const char* op, const std::string& path, int err) {
  return base::Format("%s %s: %s", op, path, std::strerror(err));
}

std::string ShownPath(std::string_view path) { return log::Escape(path, true); }

std::string BaseName(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileErrorText(const ErrorPtr& err) {
  return format::Error(nullptr, err, log::HideSensitiveInformation.load());
}

Workspace::Workspace(const std::string& p) : path(language::fileutil::CleanPath(p)), resolved(realPath(path)) {}

bool Workspace::holdsFolder(const std::string& folder) const {
  if (resolved.empty() || !base::IsInside(path, folder)) return false;
  std::string existing = folder;
  struct stat st {};
  while (::lstat(existing.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return false;
    existing = language::fileutil::DirPath(existing);
  }
  std::string real = realPath(existing);
  return !real.empty() && base::IsInside(resolved, real);
}

std::string Workspace::absolute(const std::string& p) const {
  std::string out = p;
  if (out.empty() || out.front() != '/') out = language::fileutil::JoinPath(path, out);
  return language::fileutil::CleanPath(out);
}

OnDisk ReadTestFile(const std::string& path, const std::function<bool(std::string_view)>& isGenerated) {
  OnDisk disk;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return disk;
    disk.kind = OnDisk::Unusable;
    disk.err = base::NewError(OSError("lstat", path, errno));
    return disk;
  }
  if (!S_ISREG(st.st_mode)) {
    disk.kind = OnDisk::Unusable;
    disk.err = base::NewError(base::Format("%s is not a regular file", path));
    return disk;
  }
  if (st.st_size > maxTestFileSize) {
    disk.kind = OnDisk::Foreign;
    return disk;
  }
  base::Result<std::string> text = language::fileutil::ReadFile(path);
  if (text.err != nullptr) {
    disk.kind = OnDisk::Unusable;
    disk.err = text.err;
    return disk;
  }
  disk.kind = isGenerated(text.value) ? OnDisk::Generated : OnDisk::Foreign;
  disk.data = std::move(text.value);
  return disk;
}

bool WriteTestFile(const Workspace& workspace, const std::string& source, const std::string& path,
                   const std::string& data, std::vector<ErrorPtr>& failures) {
  const std::string shown = ShownPath(source);
  const std::string name = ShownPath(BaseName(path));
  const std::string folder = language::fileutil::DirPath(path);
  if (!workspace.holdsFolder(folder)) {
    ErrorPtr err = base::NewError(base::Format("%q lies outside the workspace %q", path, workspace.path));
    log::Errorf("%s: could not write unit test file to %s: %s", shown, name, FileErrorText(err));
    failures.push_back(err);
    return false;
  }
  if (ErrorPtr err = language::fileutil::MkdirAll(folder, 0700)) {
    log::Errorf("Could not create directory for unit test file at %q: %s", folder, FileErrorText(err));
    failures.push_back(err);
    return false;
  }
  if (ErrorPtr err = replaceFile(path, data, 0660)) {
    log::Errorf("%s: could not write unit test file to %s: %s", shown, name, FileErrorText(err));
    failures.push_back(err);
    return false;
  }
  return true;
}

}  // namespace quillmark::cmd::quillmark_local::generate
