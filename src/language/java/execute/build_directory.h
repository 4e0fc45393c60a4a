// Running the project's own Java code: a temporary build directory holding a
// copy of the project, the class path of the runs, and javac and java run
// with a time-out and resource limits. The project's code runs with the
// user's rights, so every run is bounded and touches only files of the copy.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "executil/executil.h"

namespace quillmark::language::java::execute {

// The absolute paths of the JDK's programs.
struct JavaTools {
  std::string Java;
  std::string Javac;
};

// java and javac in <javaHome>/bin when javaHome is not empty, else in the
// search path. A missing program fails with the lookup's error.
[[nodiscard]] base::Result<JavaTools> LookUpJavaTools(const std::string& javaHome);
// LookUpJavaTools of JAVA_HOME, looked up on the first call and kept: a
// project cannot swap the programs between runs.
[[nodiscard]] const base::Result<JavaTools>& FindJavaTools();

// A new directory "<prefix><random>" below buildPath (the system's temporary
// directory when empty), readable by the user alone. The error is the
// creation's ("mkdir <path>: <reason>").
[[nodiscard]] base::Result<std::string> CreateBuildDirectory(const std::string& buildPath, const std::string& prefix);

// Removes the directory and everything in it; a failure is an internal error
// of it carrying the directory.
[[nodiscard]] base::ErrorPtr RemoveBuildDirectory(const std::string& directory);

// Copies the directory tree from into to (made when missing, readable by
// its owner only) as base::CopyTree does: modes kept, symbolic links never
// followed nor copied, special files (pipes, sockets, devices) left out, to
// itself skipped when it lies inside from. Errors read as Go's path errors,
// so a missing project reads "lstat <from>: no such file or directory".
[[nodiscard]] base::ErrorPtr CopyProjectDirectory(const std::string& from, const std::string& to);

// The entries joined with the platform's class-path separator.
[[nodiscard]] std::string JoinClassPath(const std::vector<std::string>& entries);

// The source root of a package: "." for the empty package; otherwise offset
// ("." when empty) joined with the directory of filePath with a trailing
// package path cut off, or offset alone when the directory is ".".
[[nodiscard]] std::string ResolvePackageSourceWithOffset(const std::string& offset, const std::string& packagePath,
                                                         const std::string& filePath);

// The CPU seconds and the largest file a Java run may use.
inline constexpr uint64_t JavaRunCPUSeconds = 300;
inline constexpr uint64_t JavaRunMaxFileBytes = uint64_t{1} << 30;

// Runs a JDK program (its absolute path first in command) with the profile's
// directory and environment, output and errors captured together, a failing
// status in ExitStatus rather than an error, the time-out (zero: the
// runner's default) and the limits above.
[[nodiscard]] base::Result<std::optional<executil::ExecutionResult>> RunJavaTool(
    std::vector<std::string> command, const executil::SandboxProfile& profile, executil::Duration timeout);

}  // namespace quillmark::language::java::execute
