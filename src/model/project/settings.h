// The project settings file ".quillmark/settings.json" of a project or of a
// dependency source folder: its reader, its one written form and the path
// offset of a project's sources.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "base/error.h"
#include "base/pretty.h"
#include "base/result.h"
#include "model/project.h"

namespace quillmark::model::project {

// ".quillmark/settings.json": the file below every folder that has settings.
extern const std::string SettingsPathRelative;

// The cause of a write over an existing settings file.
inline const base::ErrorPtr ErrFileExists = base::NewError("file exists");

// The data of a validation failure: every problem found, in rule order. The
// printed form shows their texts, in which credentials are redacted.
struct ValidationErrors : public base::Printable {
  std::vector<base::ErrorPtr> Errors;
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

// The permission bits of a new folder at path: those of the nearest existing
// directory above it, at most 0750 (never world access, whatever the
// directory above allows). Every folder made inside a project or a cache takes
// these bits.
[[nodiscard]] base::Result<mode_t> NewFolderMode(const std::string& path);
// The permission bits of a new file at path: those of the nearest existing
// directory above it without execute bits, at most 0640.
[[nodiscard]] base::Result<mode_t> NewFileMode(const std::string& path);

// Reads and validates <path>/.quillmark/settings.json. A missing file (or
// folder) fails with an error that contains ErrNoSuchFileOrDirectory; every
// failure is an internal error carrying path.
[[nodiscard]] base::Result<ProjectConfiguration> ConfigurationFromSettings(const std::string& path);

// Decodes a configuration from JSON and validates it. Keys match field names
// exactly or else without regard to ASCII letter case; unknown keys are
// ignored; a later duplicate of a key wins. A decoding failure is an internal
// error without data; a validation failure wraps ErrValidation and carries
// ValidationErrors.
[[nodiscard]] base::Result<ProjectConfiguration> NewProjectConfigurationFromJSON(std::string_view data);

// Writes the settings that switch dependency fetching on into
// <dataPath>/.quillmark/settings.json, making ".quillmark" when missing. An
// existing settings file is never replaced: that fails with an error that
// contains ErrFileExists. The folder takes the permission bits of the nearest
// existing directory above dataPath, at most 0750; the file those bits
// without execute bits, at most 0640.
[[nodiscard]] base::ErrorPtr WriteProjectConfigurationWithFetchDependenciesToJSON(const std::string& dataPath);

// The relative folder below dataPath that holds the sources of the repository
// at url: the settings' path offset, "" when dataPath has a "src" folder, else
// derived from the URL's host and path or from dataPath's last element. A URL
// path with "." or ".." segments, or an offset that would lead out of
// dataPath, fails with ErrNotAPathOffset.
[[nodiscard]] base::Result<std::string> OffsetPathForURL(const std::string& url, const std::string& dataPath);

}  // namespace quillmark::model::project
