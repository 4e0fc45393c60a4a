// Placeholder of the language-server entry until the server exists.
#include "cmd/quillmark-local/cmd/language_server.h"

namespace quillmark::cmd::quillmark_local::cmd {

base::ErrorPtr RunLanguageServer(const LanguageServerSettings&) { 
  return base::NewError("the language server is not available yet");
 }

}  // namespace quillmark::cmd::quillmark_local::cmd
