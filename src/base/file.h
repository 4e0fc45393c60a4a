// File helpers shared by every part of the program: Go's form of a failed
// file operation, the sorted listing of a folder and the copy of a tree.
#pragma once

#include <string>
#include <system_error>
#include <vector>

#include "base/error.h"
#include "base/result.h"

namespace quillmark::base {

// The system's text of an error number in lower case, as Go prints it ("no
// such file or directory"). A text that starts with two capitals (an
// acronym) keeps its case. An error code of another category than the
// system's gives its own text.
[[nodiscard]] std::string ErrorReason(int err);
[[nodiscard]] std::string ErrorReason(const std::error_code& ec);

// "<op> <path>: <reason>" with ErrorReason's reason, as Go's path errors
// read ("open /x: no such file or directory").
[[nodiscard]] ErrorPtr PathError(const std::string& op, const std::string& path, int err);
// The same for a failure that the standard library reports as an error code.
[[nodiscard]] ErrorPtr PathError(const std::string& op, const std::string& path, const std::error_code& ec);

// The names in the directory but "." and "..", sorted. The error reads
// "open <path>: <reason>".
[[nodiscard]] Result<std::vector<std::string>> ReadDirNames(const std::string& path);

// Copies the folder from into the folder to (made when missing), folders
// and regular files with their permission bits; the owner can always read
// and write the copy, and a file of the same name in to is replaced.
// No symbolic link is followed or copied: a link (to a file or a folder,
// inside the tree or outside) is left out, and so are pipes, sockets and
// devices. So nothing from outside from enters the copy, no link cycle is
// walked and no read waits on a pipe. from itself must be a folder, not a
// link to one. When to lies inside from, it is not copied into itself.
// Errors read as PathError's ("lstat <from>: no such file or directory").
[[nodiscard]] ErrorPtr CopyTree(const std::string& from, const std::string& to);

}  // namespace quillmark::base
