/*
 * Copies the command's settings field by field into those of the server, adds the program's
 * version, and runs the server on standard input and output, handing back the error it returns
 * once it has ended.
 */
#include "cmd/quillmark-local/cmd/language_server.h"

#include <unistd.h>

#include "cmd/version.h"
#include "cmd/quillmark-local/language-server/server.h"

namespace quillmark::cmd::quillmark_local::cmd {

base::ErrorPtr RunLanguageServer(const LanguageServerSettings& settings) {
  language_server::Settings s;
  s.cachePath = settings.CachePath;
  s.featureFlags = settings.FeatureFlags;
  s.sharePath = settings.SharePath;
  s.debugMode = settings.Debug;
  s.version = std::string(quillmark::cmd::Version());
  s.testGenerationDisableOnSave = settings.TestGenerationDisableOnSave;
  s.testGenerationTimeout = settings.TestGenerationTimeout;
  return language_server::Run(STDIN_FILENO, STDOUT_FILENO, s);
}

}  // namespace quillmark::cmd::quillmark_local::cmd
