// The file phase of a run: the workspace every written or deleted path is
// checked against, what stands at the place of a test file, and writing one
// test file as a whole.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quillmark::cmd::quillmark_local::generate {

// "op path: strerror(err)".
[[nodiscard]] std::string OSError(const char* op, const std::string& path, int err);

// A path as log lines show it: on its line, whatever its name holds (the log
// escapes every other control character itself).
[[nodiscard]] std::string ShownPath(std::string_view path);

[[nodiscard]] std::string BaseName(const std::string& path);

// The user text of a failure of the file phase (no adapter).
[[nodiscard]] std::string FileErrorText(const base::ErrorPtr& err);

// The workspace and its resolved form, against which every path the run
// writes or deletes is checked.
struct Workspace {
  std::string path;      // cleaned
  std::string resolved;  // symbolic links resolved; empty when it does not exist

  explicit Workspace(const std::string& p);

  // Whether folder (absolute, cleaned) lies in the workspace once the
  // symbolic links of its deepest existing ancestor are resolved. The missing
  // rest is created below that ancestor and so stays inside.
  [[nodiscard]] bool holdsFolder(const std::string& folder) const;
  // path made absolute below the workspace when relative, and cleaned.
  [[nodiscard]] std::string absolute(const std::string& path) const;
};

// What stands at the place of a test file.
struct OnDisk {
  enum Kind { Missing, Generated, Foreign, Unusable } kind = Missing;
  std::string data;    // for Generated
  base::ErrorPtr err;  // for Unusable
};

// isGenerated tells a generated file's text from the user's own.
[[nodiscard]] OnDisk ReadTestFile(const std::string& path, const std::function<bool(std::string_view)>& isGenerated);

// Writes data as the test file at path (absolute, cleaned) for the source
// file source: creates its folder and replaces the file as a whole. A path
// outside the workspace and every failure is logged and noted in failures;
// returns whether the file was written.
bool WriteTestFile(const Workspace& workspace, const std::string& source, const std::string& path,
                   const std::string& data, std::vector<base::ErrorPtr>& failures);

}  // namespace quillmark::cmd::quillmark_local::generate
