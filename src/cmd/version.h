// The program's build values and the version and system-information texts
// of the version output.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace quillmark::cmd {

// The version text of this build ("development" for a development build),
// set by CMake's QUILLMARK_VERSION; the project version by default.
[[nodiscard]] std::string_view Version();
// The source revision of this build (QUILLMARK_REVISION), possibly empty.
[[nodiscard]] std::string_view Revision();

// "<name> v<version> on <os>/<arch>\n", without the "v" for a development
// build; os and arch as Go names them ("linux", "amd64").
[[nodiscard]] std::string VersionLine(std::string_view programName, std::string_view version);

// The operating system's description as (name, value) entries: the kernel's
// from uname ("KernelName", "KernelRelease", "KernelVersion", "Machine"),
// then the distribution's from /etc/os-release when it is readable
// ("ProductName" from PRETTY_NAME, "ProductVersion" from VERSION_ID). Only
// a failing uname is an error.
[[nodiscard]] base::Result<std::vector<std::pair<std::string, std::string>>> SystemInformation();
// The same, read from the given os-release file (for tests).
[[nodiscard]] base::Result<std::vector<std::pair<std::string, std::string>>> SystemInformation(
    const std::string& osReleasePath);

// An empty line, then "name: value" per entry, to the given stream.
void WriteSystemInformation(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace quillmark::cmd
