// The methods of the dispatch table that belong to test generation in the
// editor: generation on save, test review and test skeletons. Until they are
// built, the requests are answered as a method outside the table (null) and
// a save generates and publishes nothing.
#include "cmd/quillmark-local/language-server/server.h"

namespace quillmark::cmd::quillmark_local::language_server {

base::ErrorPtr Server::handleNotificationSave(const lsp::DocumentURI& /*uri*/,
                                              const std::optional<std::string>& /*text*/) {
  return nullptr;
}

base::ErrorPtr Server::handleRequestTextDocumentCodeLens(Call& call) {
  return respond(call, std::string_view("null"), nullptr);
}

base::ErrorPtr Server::handleRequestWorkspaceExecuteCommand(Call& call) {
  return respond(call, std::string_view("null"), nullptr);
}

base::ErrorPtr Server::handleRequestQuillmarkUnitTestSkeleton(Call& call) {
  return respond(call, std::string_view("null"), nullptr);
}

base::ErrorPtr Server::handleRequestQuillmarkTestReviewGenerate(Call& call) {
  return respond(call, std::string_view("null"), nullptr);
}

}  // namespace quillmark::cmd::quillmark_local::language_server
