// A language server on standard input and output with a fake in place of the
// driver, for the editor test: every save reports the warning "fake warning"
// at 3:5 of the saved file, and a review of any file holds three tests whose
// regular test file is src/example/calc/calc_test.go.
#include <unistd.h>

#include "cmd/quillmark-local/language-server/fake_generation_test_util.h"
#include "cmd/quillmark-local/language-server/transcript_test_util.h"

int main() {
  using namespace quillmark::cmd::quillmark_local::language_server;  // NOLINT
  namespace model = quillmark::model;
  auto server = Server::NewServer("", {}, "", false, "fake");
  if (!server.ok()) return 1;
  auto generation = std::make_shared<fakes::FakeGeneration>();
  generation->adapter->folder = "src/example/calc/";
  generation->adapter->name = "calc";
  model::Result result;
  result.Problems = std::vector<model::AnalyzeProblemPtr>{
      fakes::problem("fake warning", model::errors::ProblemSeverityWarning, model::errors::ProblemCategoryNone, "",
                     model::ast::location::Location{3, 5})};
  generation->unitTests = result;
  generation->tests = fakes::threeTests();
  ServerTestPeer::SetGeneration(*server.value, generation);
  return server.value->Listen(STDIN_FILENO, STDOUT_FILENO) == nullptr ? 0 : 1;
}
