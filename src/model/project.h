// The project of a run: its configuration (sources, filters, test generation,
// feature flags), its fetch and its source files.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"
#include "base/json_writer.h"
#include "base/pretty.h"
#include "base/result.h"
#include "model/ast/location/location.h"
#include "model/filter.h"
#include "model/language/language.h"

namespace quillmark::model {

struct AnalyzeFetch;
struct ProjectConfiguration;
struct ProjectFetch;

// The text written in place of every credential value: secrets never leave
// the process through JSON, the "go" output or error data.
inline constexpr std::string_view RedactedValue = "REDACTED";

using CredentialKind = std::string;
inline const CredentialKind CredentialKindNone = "none";
inline const CredentialKind CredentialKindBasic = "basic";
inline const CredentialKind CredentialKindSSHKey = "sshkey";

// Access to the project's URL. Only validated, never used to reach anything.
struct Credential : public base::Printable {
  uint64_t ID = 0;
  CredentialKind Kind;
  // "basic": "user" and "password"; "sshkey": "sshkey". Absent: nullopt.
  std::optional<std::map<std::string, std::string>> Values;

  // At most one error, an internal error with the credential (redacted) as
  // data; configuration may be null.
  [[nodiscard]] std::vector<base::ErrorPtr> Validate(const ProjectConfiguration* configuration) const;
  // Values are written with their keys and RedactedValue.
  void WriteJson(base::JsonWriter& w) const;
  // Fills the record from its JSON object; the first decoding error.
  [[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& v);
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

// What a parsed URL tells: its scheme (lower case), its host with the port
// and its path with escapes replaced; an opaque URL ("mailto:x") has no path.
struct URLParts {
  std::string scheme;
  std::string host;
  std::string path;
};

// Parses a URL with the rules and error texts of Go's url.Parse.
[[nodiscard]] base::Result<URLParts> ParseURL(const std::string& raw);

struct ProjectConfigurationDebug {
  std::string FailureUnitTestsPath;
};

struct ProjectConfigurationCode {
  std::string DependenciesCacheOriginalPath;
  bool FetchDependencies = false;
  std::string LibrariesPath;
  std::string LibrariesOriginalPath;
  bool DoNotLoadStandardLibrary = false;
  std::string SourceCharsetArgument;

  // SourceCharsetArgument, or "UTF-8" when it is empty.
  [[nodiscard]] std::string SourceCharset() const;
};

using TestFileLocation = int64_t;
inline constexpr TestFileLocation TestFileLocationNextToSource = 0;
inline constexpr TestFileLocation TestFileLocationTestsPath = 1;
inline constexpr TestFileLocation TestFileLocationTestsPathWithPackage = 2;

using TestFilePolicy = uint32_t;
inline constexpr TestFilePolicy TestFilePolicyNew = 0;
inline constexpr TestFilePolicy TestFilePolicyAppend = 1;

using UnitTestStyle = uint32_t;
inline constexpr UnitTestStyle UnitTestStyleBasic = 0;
inline constexpr UnitTestStyle UnitTestStyleTableDrivenQuillmark = 1;

struct ProjectConfigurationTestGeneration {
  bool LoopCoverage = false;
  model::TestFileLocation TestFileLocation = TestFileLocationNextToSource;
  std::string TestsPath;
  uint64_t TimeoutInSeconds = 0;
  bool AllowReflectionForFields = false;
  // Whether the user chose AllowReflectionForFields; the Java loader turns
  // reflection on only when not.
  bool AllowReflectionForFieldsSet = false;
  model::TestFilePolicy TestFilePolicy = TestFilePolicyNew;
  model::UnitTestStyle UnitTestStyle = UnitTestStyleBasic;

  [[nodiscard]] ProjectConfigurationTestGeneration Clone() const { return *this; }
};

struct ProjectConfigurationFeatureFlags {
  bool CheckForUpdates = false;
  bool DisableFeedbackMessage = false;
  bool DisableDebugLogging = false;
  bool HideInternalDebugInformation = false;
  bool HideSensitiveInformation = false;
};

struct ProjectConfiguration : public base::Printable {
  std::string URL;
  std::shared_ptr<model::Credential> Credential;
  std::string PathOffset;
  std::map<std::string, std::string> Predefines;
  std::vector<std::string> PathIgnoreList;
  ProjectConfigurationDebug Debug;
  ProjectConfigurationCode Code;
  ProjectConfigurationTestGeneration TestGeneration;
  ProjectConfigurationFeatureFlags FeatureFlags;
  AnalyzeFilters Filters;
  std::vector<std::string> FilteredPaths;

  // Every problem of the configuration, in rule order (URL, path offset,
  // predefines, credential); empty when valid.
  [[nodiscard]] std::vector<base::ErrorPtr> Validate() const;
  // Empty and absent members left out; the four groups always written, with
  // their false, 0 and empty fields left out except TestFilePolicy and
  // UnitTestStyle.
  void WriteJson(base::JsonWriter& w) const;
  [[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& v);
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

struct Project : public base::Printable {
  uint64_t ID = 0;
  std::string Name;
  std::shared_ptr<ProjectConfiguration> Configuration;
  // A user account; always absent in this system.
  std::shared_ptr<const base::Printable> User;

  // The first chain record of a run: the project and a fetch of its URL.
  [[nodiscard]] static std::shared_ptr<model::AnalyzeFetch> CreateAnalyzeFetch(const std::shared_ptr<Project>& project);
  // A fetch whose URL is the configuration's URL.
  [[nodiscard]] std::shared_ptr<model::ProjectFetch> ProjectFetch() const;
  // dataPath with PathOffset appended (no separator inserted), ending in "/"
  // when PathOffset is set; dataPath unchanged otherwise.
  [[nodiscard]] std::string OffsetPath(const std::string& dataPath) const;

  [[nodiscard]] static int Compare(const Project* a, const Project* b);
  void WriteJson(base::JsonWriter& w) const;
  [[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& v);
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

struct ProjectFetch : public base::Printable {
  uint64_t ProjectID = 0;
  uint64_t ID = 0;
  std::shared_ptr<model::Project> Project;
  std::string URL;
  bool Fetched = false;

  [[nodiscard]] static int Compare(const ProjectFetch* a, const ProjectFetch* b);
  void WriteJson(base::JsonWriter& w) const;
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

struct ProjectFileCoverage {
  int64_t Coverable = 0;
  int64_t Covered = 0;
  std::optional<std::vector<ast::location::Range>> CoverableLines;
};

struct ProjectFile : public base::Printable {
  uint64_t ProjectID = 0;
  uint64_t ID = 0;
  std::shared_ptr<model::Project> Project;
  std::string Path;
  language::Language Language;
  std::string Package;
  std::string Data;  // the file's bytes
  std::shared_ptr<ProjectFileCoverage> Coverage;

  [[nodiscard]] static int Compare(const ProjectFile* a, const ProjectFile* b);
  void WriteJson(base::JsonWriter& w) const;
  [[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& v);
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

// Orders of records by their Compare, for std::sort (the sort is unstable: equal records end in no fixed order).
template <class T>
struct ByOrder {
  bool operator()(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) const {
    return T::Compare(a.get(), b.get()) < 0;
  }
};
using ProjectFileByOrder = ByOrder<ProjectFile>;

// The absent-first rule shared by every record comparison: both absent 0,
// only a absent -1, only b absent +1, both present: nullopt (compare keys).
template <class T>
[[nodiscard]] std::optional<int> CompareAbsent(const T* a, const T* b) {
  if (a == nullptr && b == nullptr) return 0;
  if (a == nullptr) return -1;
  if (b == nullptr) return 1;
  return std::nullopt;
}

// Writes a range as {"Start":{"Line","Column"},"End":{...}}.
void WriteRangeJson(base::JsonWriter& w, const ast::location::Range& r);
// Reads that form back (null: the zero range).
[[nodiscard]] base::Result<ast::location::Range> ReadRangeJson(const nlohmann::json& v);

}  // namespace quillmark::model
