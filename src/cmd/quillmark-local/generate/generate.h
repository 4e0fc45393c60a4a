// The test-generation driver: one generation run over a workspace, called by
// the test commands and the language server.
//
// Not built yet: UnitTests and UnitTestSkeletons are placeholders that log
// the start of a run and return an empty result; the driver replaces their
// bodies behind this interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "model/ast/location/location.h"
#include "model/filter.h"
#include "model/project.h"
#include "model/result.h"

namespace quillmark::cmd::quillmark_local::generate {

// The input of one generation run.
struct Generator {
  std::string CachePath;      // handed to adapters and engine
  std::string WorkspacePath;  // absolute
  uint64_t TimeoutInSeconds = 0;  // exploration time per function
  model::ProjectConfigurationFeatureFlags FeatureFlags;
};

// What happens to generated test files that a run did not write.
using FileUpdatePolicy = uint32_t;
// Every generated test file of the workspace that the run did not write is deleted.
inline constexpr FileUpdatePolicy FileUpdatePolicyOverwriteAll = 0;
// Only the files of the run are written; nothing is deleted.
inline constexpr FileUpdatePolicy FileUpdatePolicyOverwriteUpdated = 1;

// The whole run of unit-test generation: the adapters' relative test-file
// paths are placed below testDirectory (the workspace for the commands).
// Failures after the project is set up are logged and collected in the
// result, never returned.
[[nodiscard]] base::Result<model::Result> UnitTests(const Generator& generator, const model::AnalyzeFilters& filters,
                                                    const std::string& testDirectory, FileUpdatePolicy policy);

// The whole run of skeleton generation in the given style: the place of the
// first skeleton, if any.
[[nodiscard]] base::Result<std::optional<model::ast::location::FileLocation>> UnitTestSkeletons(
    const Generator& generator, const model::AnalyzeFilters& filters, model::UnitTestStyle style);

}  // namespace quillmark::cmd::quillmark_local::generate
