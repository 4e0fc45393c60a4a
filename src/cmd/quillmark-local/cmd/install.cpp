// Unpacking the stored assets into the share directory.
#include "cmd/quillmark-local/cmd/install.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "base/format.h"
#include "base/strconv.h"
#include "bytesutil/bytesutil.h"
#include "language/java/ast/frontend.h"
#include "log/log.h"

namespace quillmark::cmd::quillmark_local::cmd {
namespace {

constexpr std::string_view kStatic = "static";
constexpr std::string_view kDevelopment = "development";

// The result points into the caller's text, so it has to be used or copied while that text lives.
std::string_view trimSpace(std::string_view s) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Reads errno, so it must be called directly after the failing call, before anything else can
// change it.
base::ErrorPtr errnoError(const std::string& op, const std::string& path) {
  return base::NewError(op + " " + path + ": " + std::strerror(errno));
}

base::ErrorPtr wrapf(const char* format, std::initializer_list<base::FormatArg> args) {
  return base::NewError(base::Sprintf(format, args));
}

// "<mode> <path>" lines: the first blank splits; a mode that is no decimal
// 32-bit number, or a line without blank, is ignored.
std::map<std::string, mode_t> parsePermissions(std::string_view text) {
  std::map<std::string, mode_t> modes;
  for (std::string_view line : bytesutil::Split(text, '\n')) {
    line = trimSpace(line);
    size_t blank = line.find(' ');
    if (line.empty() || blank == std::string_view::npos) continue;
    // The number is decimal, not octal: "493 bin/tool" gives bin/tool the mode 0755.
    base::Result<uint64_t> mode = base::ParseUint(line.substr(0, blank), 10, 32);
    if (!mode.ok()) continue;
    // Everything after the first blank is the path, so a path may contain blanks; a repeated path
    // takes its last mode.
    modes[std::string(line.substr(blank + 1))] = static_cast<mode_t>(mode.value);
  }
  return modes;
}

// "<sha256 hex> <path>" lines of the checksums this build recorded.
std::map<std::string, std::string> parseChecksums(std::string_view text) {
  std::map<std::string, std::string> sums;
  for (std::string_view line : bytesutil::Split(text, '\n')) {
    line = trimSpace(line);
    size_t blank = line.find(' ');
    if (blank == std::string_view::npos) continue;
    // The line is trimmed, so the blank is never its first character and a recorded sum is never
    // empty. isCurrent relies on this: the empty result for an unreadable file can't match.
    sums[std::string(line.substr(blank + 1))] = std::string(line.substr(0, blank));
  }
  return sums;
}

// Takes content in pieces through Update and ends with one HexDigest. Finalizing closes the
// digest, so neither method may be called after it on the same object.
class Sha256 {
 public:
  Sha256() : ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
    if (ctx_ == nullptr || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1) base::Raise("cannot hash");
  }
  void Update(const void* data, size_t size) { EVP_DigestUpdate(ctx_.get(), data, size); }
  std::string HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx_.get(), digest, &length);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
      // Each byte gives two digits, the high half first: 0xa7 becomes "a" (10) and then "7".
      out += hex[digest[i] >> 4];
      out += hex[digest[i] & 15];
    }
    return out;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
};

// The SHA-256 of a file's content, or empty when it cannot be read.
std::string fileChecksum(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  Sha256 sha;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    // A read interrupted by a signal has failed without losing data and is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return "";
    }
    if (n == 0) break;
    sha.Update(buffer.data(), static_cast<size_t>(n));
  }
  ::close(fd);
  return sha.HexDigest();
}

// Both maps are keyed by the path inside the installation, without "static/" and without a ".gz"
// ending.
struct Manifest {
  std::map<std::string, mode_t> modes;
  std::map<std::string, std::string> checksums;
};

// Whether the installation holds this version and every asset unchanged.
bool isCurrent(const std::string& installPath, std::string_view version, const Manifest& manifest) {
  std::string installed = VersionInstalled(installPath);
  // The version is compared first because it is cheap; the assets are hashed only when it matches.
  // A development installation never counts as current, even for a development build.
  if (installed == kDevelopment || installed != version) return false;
  for (const auto& [path, sum] : manifest.checksums) {
    // A missing or unreadable asset gives an empty checksum and so counts as changed.
    if (fileChecksum(installPath + "/" + path) != sum) {
      log::Debugf("The installed asset %q differs from this build's", path);
      return false;
    }
  }
  return true;
}

// write may take only part of the data, so the loop goes on from where it stopped until nothing is
// left. Size 0 succeeds without a call.
base::ErrorPtr writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return base::NewError(std::strerror(errno));
    data += n;
    size -= static_cast<size_t>(n);
  }
  return nullptr;
}

// Copies content (gunzipped when compressed) to fd and hashes what it wrote.
base::ErrorPtr copyContent(int fd, std::string_view content, bool compressed, const std::string& storedPath,
                           Sha256& sha, bool& openFailed) {
  if (!compressed) {
    // The checksum covers the unpacked bytes, in this branch and in the gzip one, so it can be
    // compared with the installed file later.
    sha.Update(content.data(), content.size());
    return writeAll(fd, content.data(), content.size());
  }
  z_stream z{};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  z.avail_in = static_cast<uInt>(content.size());
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
  // format.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
    // Tells the caller that decompression never started, which it reports with a different message
    // from a failed copy.
    openFailed = true;
    return base::NewError(z.msg != nullptr ? z.msg : "cannot start decompression");
  }
  std::vector<char> buffer(1 << 16);
  base::ErrorPtr err;
  for (int status = Z_OK; status != Z_STREAM_END;) {
    // The output buffer is offered afresh in each round, while next_in and avail_in carry on
    // through the content.
    z.next_out = reinterpret_cast<Bytef*>(buffer.data());
    z.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) {
      err = base::NewError("gzip: " + std::string(z.msg != nullptr ? z.msg : "invalid data in " + storedPath));
      break;
    }
    size_t produced = buffer.size() - z.avail_out;
    // No output, no input left and no end of stream means that the content stops short; without
    // this check the loop would have nothing to work on.
    if (produced == 0 && status == Z_OK && z.avail_in == 0) {
      err = base::NewError("unexpected EOF");
      break;
    }
    sha.Update(buffer.data(), produced);
    // On the last round inflate may return Z_STREAM_END together with output, so the bytes are
    // written before the loop tests status.
    if (err = writeAll(fd, buffer.data(), produced); err != nullptr) break;
  }
  // Reached from the normal end and from each break, so that zlib's state is released in every
  // case after a successful start.
  inflateEnd(&z);
  return err;
}

// Unpacks one stored file to target with its mode, checking its checksum.
base::ErrorPtr unpackFile(const FileTree& tree, const std::string& storedPath, const std::string& relative,
                          const std::string& target, const Manifest& manifest) {
  base::Result<std::string_view> content = tree.ReadFile(storedPath);
  if (!content.ok()) return wrapf("cannot open embedded file %s: %s", {storedPath, content.err});
  // Decided from the stored path, because relative and target have already lost their ".gz"
  // ending.
  bool compressed = storedPath.size() > 3 && storedPath.ends_with(".gz");
  // Created private and given its final mode once complete; the folder is
  // private too until it is moved into place.
  int fd = ::open(target.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errnoError("open", target);
  Sha256 sha;
  bool openFailed = false;
  base::ErrorPtr err = copyContent(fd, content.value, compressed, storedPath, sha, openFailed);
  if (err != nullptr) {
    err = openFailed ? wrapf("cannot open embedded file for unzipping %s: %s", {storedPath, err})
                     : wrapf("cannot copy to destination file %s: %s", {target, err});
  }
  // A file without a recorded checksum is accepted as it is; HexDigest is called at most once, as
  // the class needs.
  if (err == nullptr) {
    auto sum = manifest.checksums.find(relative);
    if (sum != manifest.checksums.end() && sha.HexDigest() != sum->second) {
      err = wrapf("cannot copy to destination file %s: %s", {target, "checksum mismatch"});
    }
  }
  auto mode = manifest.modes.find(relative);
  // Set on the open descriptor, because the mode given to open is cut by the umask and this one is
  // not. A file without a recorded mode ends up with 0600.
  if (err == nullptr && ::fchmod(fd, mode != manifest.modes.end() ? mode->second : 0600) != 0) {
    err = wrapf("cannot change permission of destination file %s: %s", {target, std::strerror(errno)});
  }
  // Closed on every path, also after an error. A failed close can mean lost data, so it fails the
  // file too, and an earlier error is kept in front of it.
  if (::close(fd) != 0) {
    base::ErrorPtr closeErr = wrapf("cannot close destination file %s: %s", {target, std::strerror(errno)});
    err = err == nullptr ? closeErr : wrapf("%s: %s", {err, closeErr});
  }
  return err;
}

// Unpacks the whole "static" folder of the tree into folder.
base::ErrorPtr unpackTree(const FileTree& tree, const std::string& folder, const Manifest& manifest) {
  // Walk visits a folder before its contents, so a file's parent directory exists by the time the
  // file is created. The first error ends the walk.
  return tree.Walk(std::string(kStatic), [&](const std::string& path, bool isFolder) -> base::ErrorPtr {
    // The root itself becomes "". For the rest the seven characters of "static/" go:
    // "static/bin/x.gz" turns into "bin/x.gz" and then, below, "bin/x".
    std::string relative = path == kStatic ? "" : path.substr(kStatic.size() + 1);
    if (!isFolder && relative.ends_with(".gz")) relative.resize(relative.size() - 3);
    // Stored paths are our own build's, but a path that could leave the
    // installation folder is refused all the same.
    for (std::string_view element : bytesutil::Split(relative, '/')) {
      // An empty element comes from a doubled, leading or trailing "/"; the root's own empty path
      // is let through.
      if (element == ".." || (element.empty() && !relative.empty())) {
        return base::NewError("invalid stored path " + path);
      }
    }
    std::string target = relative.empty() ? folder : folder + "/" + relative;
    if (isFolder) {
      // The root maps to the temporary folder, which already exists, hence EEXIST is no error.
      if (::mkdir(target.c_str(), 0700) != 0 && errno != EEXIST) {
        return wrapf("cannot create directory %s: %s", {target, std::strerror(errno)});
      }
      return nullptr;
    }
    return unpackFile(tree, path, relative, target, manifest);
  });
}

// Called after the whole tree is unpacked, so the version stands only in a folder whose assets are
// complete.
base::ErrorPtr writeVersion(const std::string& folder, std::string_view version) {
  std::string path = folder + "/version";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errnoError("open", path);
  base::ErrorPtr err = writeAll(fd, version.data(), version.size());
  if (::close(fd) != 0 && err == nullptr) err = errnoError("close", path);
  return err;
}

// Creates path and its missing parents with mode (subject to the umask).
base::ErrorPtr mkdirAll(const std::string& path, mode_t mode) {
  // The search starts at 1 to skip a leading "/": "/a/b" creates "/a" and then "/a/b". The last
  // round has no slash left and takes the whole path.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) {
      return errnoError("mkdir", prefix);
    }
    if (slash == std::string::npos) return nullptr;
  }
}

void removeAll(const std::string& path) {
  // Failures are dropped because this is cleanup, which should not replace the result that the
  // caller is about to return.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// A new, empty, private folder beside the installation.
base::Result<std::string> temporaryFolder(const std::string& sharePath, const char* prefix) {
  // mkdtemp fills in the X characters in place and creates the folder with mode 0700. Being in
  // sharePath, it can be renamed to the installation without crossing file systems.
  std::string pattern = sharePath + "/" + prefix + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return errnoError("mkdtemp", pattern);
  return pattern;
}

// Puts the complete folder fresh in place of installPath. Another run may
// have installed meanwhile: its installation is kept when it is current.
base::ErrorPtr moveIntoPlace(const std::string& sharePath, const std::string& fresh, const std::string& installPath,
                             std::string_view version, const Manifest& manifest) {
  // Renaming a folder succeeds when the target is missing or an empty folder, which covers a first
  // installation.
  if (::rename(fresh.c_str(), installPath.c_str()) == 0) return nullptr;
  if (errno != ENOTEMPTY && errno != EEXIST) return errnoError("rename", fresh);
  // A development build skips this check and always replaces what is there.
  if (version != kDevelopment && isCurrent(installPath, version, manifest)) {
    removeAll(fresh);
    return nullptr;
  }
  // Swap the stale installation out in one step, so that it never is missing.
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, installPath.c_str(), RENAME_EXCHANGE) == 0) {
    removeAll(fresh);  // now holds the stale installation
    return nullptr;
  }
  if (errno != EINVAL && errno != ENOSYS) return errnoError("rename", fresh);
  // A file system without exchange: move the stale one aside first.
  base::Result<std::string> aside = temporaryFolder(sharePath, ".install-old-");
  if (!aside.ok()) return aside.err;
  // rename may replace the empty folder aside. ENOENT means that the installation has vanished
  // meanwhile, for instance moved by another run, and there is nothing left to move.
  if (::rename(installPath.c_str(), aside.value.c_str()) != 0 && errno != ENOENT) {
    base::ErrorPtr err = errnoError("rename", installPath);
    removeAll(aside.value);
    return err;
  }
  removeAll(aside.value);
  if (::rename(fresh.c_str(), installPath.c_str()) == 0) return nullptr;
  // Another run may have filled the gap since the stale folder was moved away; its result is kept
  // if it is current. Otherwise fresh stays, and the caller removes it.
  if (isCurrent(installPath, version, manifest)) {
    removeAll(fresh);
    return nullptr;
  }
  return errnoError("rename", fresh);
}

base::ErrorPtr setenvError(const char* name, const std::string& value) {
  if (::setenv(name, value.c_str(), 1) != 0) {
    return wrapf("cannot set environment variable: %s", {std::strerror(errno)});
  }
  return nullptr;
}

}  // namespace

std::string InstallationPath(const std::string& sharePath) { return sharePath + "/install"; }

std::string VersionInstalled(const std::string& installPath) {
  std::ifstream in(installPath + "/version", std::ios::binary);
  if (!in) return "";
  std::stringstream content;
  content << in.rdbuf();
  // The view points into a temporary string, so it is copied within the same expression. Trimming
  // lets a version file that ends in a line break still match.
  return std::string(trimSpace(content.str()));
}

// Everything is prepared in a temporary folder and only then moved to the installation path, so a
// failed unpacking leaves the existing installation as it was.
base::ErrorPtr UnpackEmbeddedFiles(const std::string& sharePath, const FileTree& tree, std::string_view version) {
  std::string installPath = InstallationPath(sharePath);
  std::string installed = VersionInstalled(installPath);
  if (installed.empty()) {
    log::Debugf("Found no version of quillmark's assets installed");
  } else {
    log::Debugf("Found version %q of quillmark's assets installed", installed);
  }

  Manifest manifest;
  // The manifest is read before the decision to install, because isCurrent needs its checksums; a
  // tree without either list is an error even if the installation is up to date.
  base::Result<std::string_view> permissions = tree.ReadFile("static/permissions");
  if (!permissions.ok()) return wrapf("cannot read permissions: %s", {permissions.err});
  manifest.modes = parsePermissions(permissions.value);
  base::Result<std::string_view> checksums = tree.ReadFile("static/checksums");
  if (!checksums.ok()) return wrapf("cannot read checksums: %s", {checksums.err});
  manifest.checksums = parseChecksums(checksums.value);

  if (installed == kDevelopment) {
    log::Debugf("A development version always needs an update of its assets");
  } else if (installed == version && isCurrent(installPath, version, manifest)) {
    return nullptr;
  }
  log::Debugf("Installing version %q of quillmark assets", version);

  // sharePath has to exist before the temporary folder can be made inside it.
  if (base::ErrorPtr err = mkdirAll(sharePath, 0700); err != nullptr) {
    return wrapf("cannot create shared directory: %s", {err});
  }
  base::Result<std::string> fresh = temporaryFolder(sharePath, ".install-");
  if (!fresh.ok()) return wrapf("cannot create shared directory: %s", {fresh.err});

  // The steps form a chain in which each runs only if the one before succeeded: files, then
  // version, then the move.
  base::ErrorPtr err = unpackTree(tree, fresh.value, manifest);
  if (err != nullptr) {
    err = wrapf("cannot save file into shared directory: %s", {err});
  } else if (base::ErrorPtr versionErr = writeVersion(fresh.value, version); versionErr != nullptr) {
    err = wrapf("cannot write version: %s", {versionErr});
  } else if (base::ErrorPtr moveErr = moveIntoPlace(sharePath, fresh.value, installPath, version, manifest);
             moveErr != nullptr) {
    err = wrapf("cannot save file into shared directory: %s", {moveErr});
  }
  // On success the folder has been renamed or already removed by moveIntoPlace; on failure it is
  // still ours to delete.
  if (err != nullptr) removeAll(fresh.value);
  return err;
}

base::ErrorPtr SetInstallationEnvironment(const std::string& installPath) {
  std::string bin = installPath + "/bin";
  const char* current = std::getenv("PATH");
  // Copied before the calls to setenv, which may invalidate the pointer that getenv returned.
  std::string path = current != nullptr ? current : "";
  bool present = false;
  for (std::string_view element : bytesutil::Split(path, ':')) present = present || element == bin;
  // Appended at the end, so programs found earlier in PATH win: "/usr/bin" becomes
  // "/usr/bin:<installPath>/bin". An entry already present is not added twice, which keeps
  // repeated calls from growing PATH.
  if (!present) path = path.empty() ? bin : path + ":" + bin;
  if (base::ErrorPtr err = setenvError("PATH", path); err != nullptr) return err;
  if (base::ErrorPtr err = setenvError("QUILLMARK_DEPENDENCY_CACHE_DIRECTORY_ALTERNATIVE_PATH", installPath + "/build/cache");
      err != nullptr) {
    return err;
  }
  if (base::ErrorPtr err = setenvError("QUILLMARK_JAVA_JAR_PATH", installPath + "/build/usr/share/java");
      err != nullptr) {
    return err;
  }
  // Comes last, once the variables above are set, and its error becomes the result.
  return language::java::ast::InitJARFilePaths();
}

base::ErrorPtr InstallEmbeddedFiles(const std::string& sharePath, const FileTree& tree, std::string_view version) {
  // The environment is set only after a successful unpacking, but also when nothing had to be
  // unpacked, since each process needs its own variables.
  if (base::ErrorPtr err = UnpackEmbeddedFiles(sharePath, tree, version); err != nullptr) return err;
  return SetInstallationEnvironment(InstallationPath(sharePath));
}

}  // namespace quillmark::cmd::quillmark_local::cmd
