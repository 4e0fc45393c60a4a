// The entry of the language-server command: builds the server, talks the
// protocol over standard input and output until the conversation ends, and
// closes the server.
#pragma once

#include <chrono>
#include <string>

#include "base/error.h"
#include "model/project.h"

namespace quillmark::cmd::quillmark_local::cmd {

// What the command hands the server.
struct LanguageServerSettings {
  std::string CachePath;
  model::ProjectConfigurationFeatureFlags FeatureFlags;
  std::string SharePath;
  bool Debug = false;
  bool TestGenerationDisableOnSave = false;
  std::chrono::nanoseconds TestGenerationTimeout{0};
};

// Runs the server on file descriptors 0 and 1; the error of its conversation.
[[nodiscard]] base::ErrorPtr RunLanguageServer(const LanguageServerSettings& settings);

}  // namespace quillmark::cmd::quillmark_local::cmd
