// File and path helpers of the adapter framework (Go's os and filepath
// operations as the language package needs them).
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file.h"
#include "base/path.h"
#include "base/result.h"

namespace quillmark::language::fileutil {

// Go's form of a failed file operation and the sorted folder listing
// (base/file.h).
using base::PathError;
using base::ReadDirNames;
// The whole file. The error reads "open <path>: <reason>" (or "read …").
[[nodiscard]] base::Result<std::string> ReadFile(const std::string& path);
// Creates path with every missing parent, new directories with mode (before
// the umask). An existing directory is no error.
[[nodiscard]] base::ErrorPtr MkdirAll(const std::string& path, mode_t mode);
// Writes data to path, created (with mode, before the umask) or truncated.
[[nodiscard]] base::ErrorPtr WriteFile(const std::string& path, const std::string& data, mode_t mode);
// Writes data to a new temporary file in the folder of path and renames it
// into place, so readers see the old or the new file, never a part of one.
// The file gets exactly mode.
[[nodiscard]] base::ErrorPtr WriteFileAtomic(const std::string& path, const std::string& data, mode_t mode);

// The largest source file the front ends read; larger ones are skipped.
inline constexpr off_t MaxSourceFileSize = 16 << 20;

// Why a source file is not to be read, or "" when it may be: it must be a
// regular file (after links) of at most MaxSourceFileSize bytes. A FIFO would
// block its reader, a device (a link to /dev/zero) would flood it. Both
// languages' front ends skip such files with this one check.
[[nodiscard]] std::string UnreadableSourceReason(const std::string& path);

// Lexical cleaning as Go's filepath.Clean (base/path.h).
using base::CleanPath;
// The cleaned joining of the non-empty elements ("" when all are empty).
[[nodiscard]] std::string JoinPath(const std::string& a, const std::string& b);
// The cleaned absolute form of path (relative paths joined to the working
// directory).
[[nodiscard]] base::Result<std::string> AbsPath(const std::string& path);
// Everything before the last "/" cleaned ("." without one).
[[nodiscard]] std::string DirPath(const std::string& path);

}  // namespace quillmark::language::fileutil
