// The update notice: at most once every six hours, the latest published
// version is looked up and a notice logged when it differs from ours.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/result.h"

namespace quillmark::cmd::quillmark_local::cmd {

// The base address of the update source ("https://host"), a build setting
// (CMake's QUILLMARK_UPDATE_SOURCE); empty means that no look-up is made.
[[nodiscard]] std::string_view UpdateSource();

// The longest a look-up may take, connection and transfer together.
inline constexpr std::chrono::milliseconds kUpdateLookupTimeout{5000};

// One GET of <source>/local/latest/version (http or https only, TLS peers
// verified, redirects followed): the body trimmed. Errors: "cannot download
// version file: %s", "cannot download version file: status %d %s" for any
// status but 200, "cannot read version from downloaded version file: %s".
[[nodiscard]] base::Result<std::string> VersionLatest(std::string_view source,
                                                      std::chrono::milliseconds timeout = kUpdateLookupTimeout);

struct UpdateCheck {
  bool newer = false;     // the published version differs from ours
  bool lookedUp = false;  // a look-up was made
  base::ErrorPtr err;
};

// Looks the latest version up unless the program is a development build,
// the source is empty, or the stamp "lastUpdateChecked" of the share
// directory is younger than six hours. A stamp that cannot be read as a time
// counts as due. Logs "Checking for updates", then "Latest version already
// installed" or the notice; a completed look-up rewrites the stamp.
[[nodiscard]] UpdateCheck CheckForUpdate(const std::string& sharePath, std::string_view version,
                                         std::string_view source,
                                         std::chrono::milliseconds timeout = kUpdateLookupTimeout);

// Writes the present time (RFC 3339 with fractional seconds, local offset)
// to <share>/lastUpdateChecked (mode 0660; folder 0750 when missing).
[[nodiscard]] base::ErrorPtr CheckForUpdateMark(const std::string& sharePath);

// Whether output may be coloured: only on a terminal, and never when the
// NO_COLOR variable (given as noColor, null when unset) is set to a non-empty
// value, as the common convention has it.
[[nodiscard]] bool ColourWanted(bool terminal, const char* noColor);

// Whether the log (standard error) may be coloured in this process.
[[nodiscard]] bool LogColourWanted();

// The notice logged when another version is published, in colour when asked.
[[nodiscard]] std::string UpdateNotice(bool colour);

}  // namespace quillmark::cmd::quillmark_local::cmd
