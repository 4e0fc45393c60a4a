// The methods of the dispatch table that belong to test generation in the
// editor: generation on save with its diagnostics, the test review with its
// code lenses and accept command, and test skeletons.
//
// Every path the client sends is cleaned and must lie in an accepted
// workspace folder before anything reads or writes below it; a saved file's
// relative path becomes a file pattern only after its glob characters are
// escaped.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include <uuid/uuid.h>

#include <nlohmann/json.hpp>

#include "base/format.h"
#include "cmd/filter.h"
#include "cmd/quillmark-local/language-server/generation.h"
#include "cmd/quillmark-local/language-server/lsp/json_read.h"
#include "cmd/quillmark-local/language-server/lsp/uri.h"
#include "cmd/quillmark-local/language-server/server.h"
#include "language/fileutil.h"
#include "log/log.h"
#include "model/analyze.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::cmd::quillmark_local::language_server {

namespace errors = model::errors;

namespace {

// A random version-4 UUID in its 36-character text form.
std::string newUUID() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return text;
}

int32_t diagnosticSeverity(errors::ProblemSeverity severity) {
  if (severity == errors::ProblemSeverityWarning) return 2;
  if (severity == errors::ProblemSeverityNotice) return 4;
  if (severity == errors::ProblemSeverityInfo) return 3;
  return 1;
}

// The text of a problem as its record carries it: the driver moves the
// failure's text into the message before the problem reaches us.
std::string problemText(const errors::Problem& problem) {
  return problem.Err != nullptr ? problem.Err->Message() : problem.Text;
}

uint32_t zeroBased(int64_t oneBased) {
  if (oneBased <= 1) return 0;
  if (oneBased - 1 > static_cast<int64_t>(UINT32_MAX)) return UINT32_MAX;
  return static_cast<uint32_t>(oneBased - 1);
}

std::string withSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// The error answer for parameters that do not decode; the decoding failure
// is logged by key and type only, never with the parameters themselves.
base::ErrorPtr invalidParams(const Call& call, const base::ErrorPtr& err) {
  log::Infof("Failed to unmarshal params for %q\n\t%s", call.method, err);
  return jsonrpc::ErrInvalidParams();
}

}  // namespace

uint64_t Server::timeoutInSeconds() const {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(TestGenerationTimeout).count();
  return seconds > 0 ? static_cast<uint64_t>(seconds) : 0;
}

// Generation on save.

base::ErrorPtr Server::handleNotificationSave(const lsp::DocumentURI& uri, const std::optional<std::string>& /*text*/) {
  if (TestGenerationDisableOnSave) {
    log::Infof("Unit test generation on save is disabled.");
    return nullptr;
  }
  // The saved text is not used: the driver reads the files from disk.
  auto path = lsp::FilePathFromURI(uri);
  if (!path.ok()) return errors::NewInternalError(path.err, base::MakeData(uri));
  auto file = fileInWorkspace(path.value);
  if (!file.ok()) return file.err;
  if (file.value.relativePath.empty()) {
    // The folder itself is no file; as a filter it would select everything.
    return errors::NewInternalError(errors::ErrNoWorkspaceForFile, base::MakeData(path.value));
  }

  language::AdapterPtr adapter;
  const std::string& filePath = file.value.filePath;
  size_t slash = filePath.rfind('/');
  size_t dot = filePath.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    std::string_view extension = std::string_view(filePath).substr(dot);
    if (extension == ".go") adapter = generation_->Adapter(model::language::LanguageGolang);
    if (extension == ".java") adapter = generation_->Adapter(model::language::LanguageJava);
  }

  generate::Generator generator{cachePath_, file.value.workspacePath, timeoutInSeconds(), featureFlags_};
  model::AnalyzeFilters filters{model::AnalyzeFilter(EscapeFilePattern(file.value.relativePath), "")};
  auto run = generation_->UnitTests(generator, filters, file.value.workspacePath, generate::FileUpdatePolicyOverwriteAll);
  if (!run.ok()) return run.err;

  for (auto& [document, list] : diagnostics_) list.clear();
  for (const auto& problem : run.value.Problems.value_or(std::vector<model::AnalyzeProblemPtr>{})) {
    if (problem == nullptr) continue;
    if (problem->Severity == errors::ProblemSeverityError && problem->Category == errors::ProblemCategorySourceCode &&
        !debugMode_) {
      continue;
    }
    std::string message = adapter != nullptr ? adapter->ReadableProblemMessage(*problem) : problemText(*problem);
    lsp::Diagnostic diagnostic;
    diagnostic.Severity = diagnosticSeverity(problem->Severity);
    diagnostic.Code = lsp::MakeAny(nlohmann::json(message));
    diagnostic.Message = message;
    if (problem->Location) {
      uint32_t line = zeroBased(problem->Location->Line);
      diagnostic.Range = lsp::Range{{line, zeroBased(problem->Location->Column)}, {line, UINT32_MAX}};
    }
    diagnostics_[diagnosticURIForAnalyzeProblem(file.value.workspacePath, file.value.relativePath, *problem)]
        .push_back(std::move(diagnostic));
  }

  for (auto it = diagnostics_.begin(); it != diagnostics_.end();) {
    auto& list = it->second;
    std::stable_sort(list.begin(), list.end(),
                     [](const lsp::Diagnostic& a, const lsp::Diagnostic& b) { return a.Message < b.Message; });
    base::JsonWriter w;
    WriteJson(w, lsp::PublishDiagnosticsParams{it->first, 0, list});
    if (w.err() != nullptr) return encodingFailure(w.err());
    if (auto err = notify("textDocument/publishDiagnostics", w.str())) return err;
    it = list.empty() ? diagnostics_.erase(it) : std::next(it);
  }
  return nullptr;
}

lsp::DocumentURI Server::diagnosticURIForAnalyzeProblem(const std::string& workspacePath,
                                                        const std::string& relativePath,
                                                        const model::AnalyzeProblem& problem) {
  std::string file = !problem.File.empty() ? problem.File : relativePath;
  if (file.empty() || file[0] != '/') file = workspacePath + "/" + file;
  return lsp::URIFromFilePath(lsp::CleanPath(file));
}

// Test review.

base::ErrorPtr Server::handleRequestQuillmarkTestReviewGenerate(Call& call) {
  lsp::RequestMethodQuillmarkTestReviewGenerateParameters params;
  if (auto err = lsp::ReadJson(*call.params, params)) return respond(call, std::nullopt, invalidParams(call, err));
  if (model::language::ParseLanguage(params.Language) != model::language::LanguageGolang) {
    return base::NewError("Only Go files are supported for unit test generation.");
  }
  language::AdapterPtr adapter = generation_->Adapter(model::language::LanguageGolang);
  if (adapter == nullptr) {
    return base::NewError(base::Format("unknown language adapter with language %q", model::language::LanguageGolang));
  }

  // The review's workspace and its source file both lie in an accepted
  // folder, and the source file below the review's workspace.
  auto workspace = fileInWorkspace(params.Workspace);
  if (!workspace.ok()) return workspace.err;
  std::string reviewWorkspace = withSlash(workspace.value.filePath);
  std::string sourcePath = lsp::CleanPath(!params.SourceFile.empty() && params.SourceFile[0] == '/'
                                              ? params.SourceFile
                                              : reviewWorkspace + params.SourceFile);
  auto source = fileInWorkspace(sourcePath);
  if (!source.ok()) return source.err;
  if (sourcePath.size() <= reviewWorkspace.size() || sourcePath.compare(0, reviewWorkspace.size(), reviewWorkspace) != 0) {
    return errors::NewInternalError(errors::ErrNoWorkspaceForFile, base::MakeData(sourcePath));
  }
  std::string relativePath = sourcePath.substr(reviewWorkspace.size());

  generate::Generator generator{cachePath_, reviewWorkspace, timeoutInSeconds(), featureFlags_};
  auto found = generation_->Tests(generator, {model::AnalyzeFilter(EscapeFilePattern(relativePath), "")}, adapter);
  if (!found.ok()) return found.err;
  language::AnalyzeTests tests = std::move(found.value);
  tests.erase(std::remove(tests.begin(), tests.end(), nullptr), tests.end());
  if (tests.empty()) {
    base::JsonWriter w;
    WriteJson(w, lsp::ShowMessageParams{3, "No tests generated"});
    if (auto err = notify("window/showMessage", w.str())) return err;
    return respond(call, std::string_view("null"), nullptr);
  }

  std::stable_sort(tests.begin(), tests.end(), model::AnalyzeTestByOrder());
  uint64_t id = 0;
  for (const auto& test : tests) {
    if (test->Project != nullptr && test->Project->Configuration != nullptr) {
      test->Project->Configuration->TestGeneration.UnitTestStyle = model::UnitTestStyleTableDrivenQuillmark;
    }
    if (test->Test != nullptr) test->Test->ID = id;
    ++id;
  }

  auto rendered = adapter->GenerateUnitTest(cachePath_, reviewWorkspace, tests);
  if (!rendered.ok()) return rendered.err;

  lsp::DocumentURI uri = base::Format("quillmark-review:%s?id=%s", rendered.value.Path, newUUID());
  auto review = std::make_shared<TestReview>();
  review->Adapter = adapter;
  review->Tests = std::move(tests);
  review->ReviewFile = std::move(rendered.value);
  review->Workspace = reviewWorkspace;
  testReviews_[uri] = review;
  return respondWith(call, lsp::RequestMethodQuillmarkTestReviewGenerateResponse{review->ReviewFile.Data, uri});
}

base::ErrorPtr Server::handleRequestTextDocumentCodeLens(Call& call) {
  lsp::CodeLensParams params;
  if (auto err = lsp::ReadJson(*call.params, params)) return respond(call, std::nullopt, invalidParams(call, err));
  lsp::DocumentURI uri = params.TextDocument.URI;
  if (uri.rfind("quillmark-review:/", 0) != 0) return respond(call, std::string_view("null"), nullptr);
  auto it = testReviews_.find(uri);
  if (it == testReviews_.end()) {
    // Editors send the "=" of the query percent-encoded.
    std::string decoded;
    for (size_t i = 0; i < uri.size(); ++i) {
      if (uri.compare(i, 3, "%3D") == 0) {
        decoded += '=';
        i += 2;
      } else {
        decoded += uri[i];
      }
    }
    it = testReviews_.find(decoded);
  }
  if (it == testReviews_.end()) return base::NewError("No running review for review document URI: " + uri);

  base::JsonWriter w;
  w.BeginArray();
  const auto& unitTests = it->second->ReviewFile.Tests;
  for (size_t index = 0; index < unitTests.size(); ++index) {
    if (unitTests[index] == nullptr) continue;  // a test without a known place gets no lens
    base::JsonWriter args;
    WriteJson(args, lsp::CommandQuillmarkTestReviewAcceptTestArguments{it->first, static_cast<int64_t>(index)});
    if (args.err() != nullptr) {
      return errors::NewInternalError(args.err(), base::MakeData(it->first + " " + std::to_string(index)));
    }
    uint32_t line = zeroBased(unitTests[index]->Position.Line);
    lsp::CodeLens lens;
    lens.Range = lsp::Range{{line, 0}, {line, 999}};
    lens.Command.Title = "add test to test file";
    lens.Command.Command = std::string(CommandQuillmarkTestReviewAcceptTest);
    lens.Command.Arguments.push_back(lsp::MakeAny(nlohmann::json::parse(args.str())));
    WriteJson(w, lens);
  }
  w.EndArray();
  if (w.err() != nullptr) return encodingFailure(w.err());
  return respond(call, w.str(), nullptr);
}

base::ErrorPtr Server::handleRequestWorkspaceExecuteCommand(Call& call) {
  lsp::ExecuteCommandParams params;
  if (auto err = lsp::ReadJson(*call.params, params)) return respond(call, std::nullopt, invalidParams(call, err));
  if (params.Command != CommandQuillmarkTestReviewAcceptTest) {
    log::Infof("Unsupported command %q", params.Command);
    return respond(call, std::nullopt, jsonrpc::ErrInvalidParams());
  }
  return handleCommandQuillmarkTestReviewAcceptTest(call, params.Arguments);
}

base::ErrorPtr Server::handleCommandQuillmarkTestReviewAcceptTest(Call& call, const std::vector<lsp::Any>& arguments) {
  lsp::CommandQuillmarkTestReviewAcceptTestArguments args;
  if (arguments.empty() || arguments[0] == nullptr) {
    return base::NewError("Failed to unmarshal command arguments: the command needs one argument");
  }
  if (auto err = lsp::ReadJson(nlohmann::json::parse(arguments[0]->dump()), args)) {
    return base::WrapError("Failed to unmarshal command arguments: " + err->Message(), err);
  }
  auto it = testReviews_.find(args.ReviewDocumentURI);
  if (it == testReviews_.end()) return base::NewError("No review found for the given document: " + args.ReviewDocumentURI);
  TestReview& review = *it->second;
  if (review.Finished) {
    return base::NewError("The review of the given document is finished: " + args.ReviewDocumentURI);
  }
  auto maxIndex = static_cast<int64_t>(review.Tests.size()) - 1;
  if (args.TestIndex < 0 || args.TestIndex > maxIndex) {
    return base::NewError(base::Format("Test index out of range: %d (max available: %d)", args.TestIndex, maxIndex));
  }
  review.Workspace = withSlash(review.Workspace);
  auto index = static_cast<size_t>(args.TestIndex);
  if (auto err = appendUnitTestToExistingTestFile(review.Adapter, review.Workspace, review.Tests[index])) return err;

  if (review.Tests.size() < 2) {
    // The review stays in the table, with its last test, but accepts no more.
    review.Finished = true;
    base::JsonWriter w;
    WriteJson(w, lsp::RequestMethodQuillmarkTestReviewFinishReviewParameters{it->first});
    if (auto err = request("quillmark/testReview/finishReview", w.str())) return err;
    return respond(call, std::string_view("null"), nullptr);
  }

  review.Tests.erase(review.Tests.begin() + static_cast<std::ptrdiff_t>(index));
  auto rendered = review.Adapter->GenerateUnitTest(cachePath_, review.Workspace, review.Tests);
  review.ReviewFile = rendered.ok() ? std::move(rendered.value) : model::UnitTestFile{};
  if (!rendered.ok()) return rendered.err;
  base::JsonWriter w;
  WriteJson(w, lsp::RequestMethodQuillmarkTestReviewUpdateReviewFileParameters{review.ReviewFile.Data, it->first});
  if (auto err = request("quillmark/testReview/updateReviewFile", w.str())) return err;
  if (auto err = request("workspace/codeLens/refresh", "")) return err;
  return respond(call, std::string_view("null"), nullptr);
}

base::ErrorPtr Server::appendUnitTestToExistingTestFile(const language::AdapterPtr& adapter, const std::string& workspace,
                                                        const std::shared_ptr<model::AnalyzeTest>& test) {
  if (adapter == nullptr || test == nullptr || test->Project == nullptr || test->Project->Configuration == nullptr) {
    return errors::NewInternalError(errors::ErrInvalidOperation, base::MakeData("the test has no project configuration"));
  }
  auto& configuration = *test->Project->Configuration;
  configuration.TestGeneration.TestFilePolicy = model::TestFilePolicyAppend;
  struct Restore {
    model::ProjectConfiguration& c;
    ~Restore() { c.TestGeneration.TestFilePolicy = model::TestFilePolicyNew; }
  } restore{configuration};

  auto rendered = adapter->GenerateUnitTest(cachePath_, workspace, {test});
  if (!rendered.ok()) return rendered.err;
  std::string path = rendered.value.Path;
  if (path.empty() || path[0] != '/') path = workspace + path;
  path = lsp::CleanPath(path);
  // The file is written only where the review's workspace allows it.
  auto target = fileInWorkspace(path);
  if (!target.ok()) return target.err;
  if (path.compare(0, workspace.size(), workspace) != 0) {
    return errors::NewInternalError(errors::ErrNoWorkspaceForFile, base::MakeData(path));
  }
  return language::fileutil::WriteFile(path, rendered.value.Data, 0644);
}

// Test skeletons.

base::ErrorPtr Server::handleRequestQuillmarkUnitTestSkeleton(Call& call) {
  lsp::RequestMethodQuillmarkUnitTestSkeletonParameters params;
  if (auto err = lsp::ReadJson(*call.params, params)) return respond(call, std::nullopt, invalidParams(call, err));
  auto workspace = workspacePathFromFilePath(withSlash(params.Workspace));
  if (!workspace.ok()) return workspace.err;
  auto filters = cmd::ParseFilterArguments({params.Filter});
  if (!filters.ok()) return base::WrapError("cannot parse filters: " + filters.err->Message(), filters.err);

  generate::Generator generator{cachePath_, workspace.value, timeoutInSeconds(), featureFlags_};
  auto cursor = generation_->UnitTestSkeletons(generator, filters.value, model::UnitTestStyleTableDrivenQuillmark);
  if (!cursor.ok()) return cursor.err;
  lsp::RequestMethodQuillmarkUnitTestSkeletonResponse response;
  if (cursor.value) response.CursorLocation = lsp::FileLocation{cursor.value->File, cursor.value->Line, cursor.value->Column};
  return respondWith(call, response);
}

}  // namespace quillmark::cmd::quillmark_local::language_server
