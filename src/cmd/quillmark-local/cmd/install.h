// Installation of the stored assets into the share directory.
//
// The assets are unpacked into a fresh temporary folder beside "install"
// and moved into place with one rename (or an atomic exchange with a stale
// installation), so a run never sees half an installation and two runs that
// install at once both succeed. An installation is current when its version
// file holds the program's version (never "development") and every asset
// file has the checksum this build recorded; anything else is replaced whole.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "cmd/quillmark-local/cmd/embedded.h"

namespace quillmark::cmd::quillmark_local::cmd {

// The installation folder of a share directory: <share>/install.
[[nodiscard]] std::string InstallationPath(const std::string& sharePath);

// The content of the folder's "version" file, trimmed; empty when unreadable.
[[nodiscard]] std::string VersionInstalled(const std::string& installPath);

// Makes sure the share directory holds a current installation of the tree's
// "static" folder for this version (created with mode 0700 when missing).
// Files get the mode of "static/permissions" (0600 when not listed); every
// file listed in "static/checksums" must unpack to that checksum. Writes
// nothing when the installation is current. Safe to run from several threads
// or processes at once.
[[nodiscard]] base::ErrorPtr UnpackEmbeddedFiles(const std::string& sharePath, const FileTree& tree,
                                                 std::string_view version);

// Appends <install>/bin to PATH (unless it is already an element), points
// QUILLMARK_DEPENDENCY_CACHE_DIRECTORY_ALTERNATIVE_PATH and
// QUILLMARK_JAVA_JAR_PATH into the installation and makes the Java front end
// take the installed parser program. Not thread-safe.
[[nodiscard]] base::ErrorPtr SetInstallationEnvironment(const std::string& installPath);

// UnpackEmbeddedFiles, then SetInstallationEnvironment: what the root
// command's init runs.
[[nodiscard]] base::ErrorPtr InstallEmbeddedFiles(const std::string& sharePath, const FileTree& tree,
                                                  std::string_view version);

}  // namespace quillmark::cmd::quillmark_local::cmd
