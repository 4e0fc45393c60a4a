// Fetching a project's libraries with Maven: the settings file of the run's
// local repository, the runs of "dependency:sources" and "dependency:list",
// unpacking the source archives and fetching missing sources of snapshots.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/format.h"
#include "base/result.h"
#include "executil/executil.h"
#include "language/java/build/dependency/location.h"

namespace quillmark::language::java::build::maven {

// The time-out of one Maven run.
inline constexpr base::Duration DefaultRunTimeout = std::chrono::seconds(3600);

// The text of the settings file that points Maven's local repository at
// <cachePath>/maven (the path XML-escaped).
[[nodiscard]] std::string SettingsFileContent(const std::string& cachePath);

// One Maven run: mvn --settings <settingsPath> --file <pomPath> --batch-mode
// <goal>, output and errors combined. A failure (no start, the time-out, a
// failing exit status) is an internal error carrying the arguments; the
// result is returned whenever the run produced one.
[[nodiscard]] base::Result<std::optional<executil::ExecutionResult>> Run(const std::string& settingsPath,
                                                                         const std::string& pomPath,
                                                                         const std::string& goal,
                                                                         base::Duration timeout = DefaultRunTimeout);

// The run of "dependency:sources": the libraries and their source archives
// into the local repository. A failure is logged with Maven's output.
[[nodiscard]] base::ErrorPtr DownloadDependencies(const std::string& settingsPath, const std::string& pomPath,
                                                  base::Duration timeout = DefaultRunTimeout);

// Fetches the libraries of the build description pomPath into
// <cachePath>/maven and unpacks their sources beside the archives. Every
// listed library gets a location; one without sources (a missing archive, a
// failed unpacking) has an empty SourcePath and a problem. Sources of a
// snapshot that Maven could not supply are fetched from SnapshotRepository()
// and must match their published SHA-1.
[[nodiscard]] dependency::FetchResult FetchDependencies(const std::string& cachePath, const std::string& pomPath,
                                                        base::Duration timeout = DefaultRunTimeout);

}  // namespace quillmark::language::java::build::maven
