// The methods of the dispatch table that belong to test generation in the
// editor: generation on save with its diagnostics, the test review with its
// code lenses and accept command, and test skeletons.
//
// Every path the client sends is cleaned and must lie in an accepted
// workspace folder before anything reads or writes below it; a saved file's
// relative path becomes a file pattern only after its glob characters are
// escaped.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <climits>
#include <cstdint>
#include <utility>

#include <uuid/uuid.h>

#include <nlohmann/json.hpp>

#include "base/format.h"
#include "base/shutdown.h"
#include "cmd/filter.h"
#include "cmd/quillmark-local/format/format.h"
#include "cmd/quillmark-local/language-server/generation.h"
#include "cmd/quillmark-local/language-server/lsp/json_read.h"
#include "cmd/quillmark-local/language-server/lsp/uri.h"
#include "cmd/quillmark-local/language-server/server.h"
#include "language/fileutil.h"
#include "log/log.h"
#include "model/analyze.h"
#include "model/ast/location/coverage.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"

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

uint32_t zeroBased(int64_t oneBased);

int32_t diagnosticSeverity(errors::ProblemSeverity severity) {
  if (severity == errors::ProblemSeverityWarning) return 2;
  if (severity == errors::ProblemSeverityNotice) return 4;
  if (severity == errors::ProblemSeverityInfo) return 3;
  return 1;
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

// Where a problem's diagnostic starts (1-based line, column in bytes): its
// own location, else the declaration of the function whose exploration
// found it; nothing when neither is known.
std::optional<model::ast::location::Location> problemPlace(const model::AnalyzeProblem& problem) {
  if (problem.Location && problem.Location->Line > 0) return problem.Location;
  const auto& symbol = problem.Origin.Symbol;
  if (symbol == nullptr) return std::nullopt;
  if (symbol->Function != nullptr && symbol->Function->Range().Start.Line > 0) return symbol->Function->Range().Start;
  if (symbol->CoverageStructure != nullptr && symbol->CoverageStructure->Location.Start.Line > 0) {
    return symbol->CoverageStructure->Location.Start;
  }
  return std::nullopt;
}

// The lines of a text, without their line ends.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// The lines of the documents that diagnostics point into, read once per save.
// Editors count a line's characters in UTF-16 code units. The problems of Go
// count bytes; those of Java count UTF-16 units already, as the Java parser
// does. A range runs from the problem's column to the end of its line, both
// in UTF-16 units. A line that cannot be read gives the range of its start.
class DocumentLines {
 public:
  explicit DocumentLines(bool columnsInUTF16) : columnsInUTF16_(columnsInUTF16) {}

  lsp::Range LineRange(const lsp::DocumentURI& document, int64_t line, int64_t column) {
    uint32_t row = zeroBased(line);
    const std::string* text = lineOf(document, row);
    if (text == nullptr) return lsp::Range{{row, 0}, {row, 0}};
    uint32_t end = lsp::UTF16Length(*text);
    uint32_t start = 0;
    if (column > 1 && columnsInUTF16_) {
      start = std::min(zeroBased(column), end);
    } else if (column > 1) {
      start = lsp::UTF16Length(
          std::string_view(*text).substr(0, std::min<size_t>(static_cast<size_t>(column - 1), text->size())));
    }
    return lsp::Range{{row, start}, {row, end}};
  }

 private:
  const std::string* lineOf(const lsp::DocumentURI& document, uint32_t row) {
    auto it = files_.find(document);
    if (it == files_.end()) it = files_.emplace(document, read(document)).first;
    return row < it->second.size() ? &it->second[row] : nullptr;
  }

  static std::vector<std::string> read(const lsp::DocumentURI& document) {
    std::vector<std::string> lines;
    auto path = lsp::FilePathFromURI(document);
    if (!path.ok()) return lines;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path.value, ec) || std::filesystem::file_size(path.value, ec) > kMaxSourceBytes ||
        ec) {
      return lines;
    }
    std::ifstream in(path.value, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return SplitLines(text);
  }


  static constexpr size_t kMaxSourceBytes = size_t{64} << 20;
  bool columnsInUTF16_;
  std::map<lsp::DocumentURI, std::vector<std::string>> files_;
};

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
  // The saved text is not used: the driver reads the files from disk. A
  // document that cannot be used is told to the user, and the server goes on.
  auto path = lsp::FilePathFromURI(uri);
  if (!path.ok()) {
    log::Infof("Cannot generate tests for %s: %s", uri, path.err);
    return showMessage(MessageTypeWarning, base::Format("Cannot generate tests for %s: %s", uri, userText(path.err)));
  }
  auto file = fileInWorkspace(path.value);
  if (!file.ok() || file.value.relativePath.empty()) {
    // The folder itself is no file either; as a filter it would select everything.
    log::Infof("Cannot generate tests for %s: %s", path.value, errors::ErrNoWorkspaceForFile);
    return showMessage(MessageTypeWarning,
                       base::Format("Cannot generate tests for %s: %s", path.value, errors::ErrNoWorkspaceForFile));
  }

  const std::string& filePath = file.value.filePath;
  const language::AdapterPtr adapter = generation_->AdapterOfFile(filePath);

  generate::Generator generator{cachePath_, file.value.workspacePath, timeoutInSeconds(), featureFlags_};
  model::AnalyzeFilters filters{model::AnalyzeFilter(EscapeFilePattern(file.value.relativePath), "")};
  auto run = [&] {
    Generating generating(*this);
    return generation_->UnitTests(generator, filters, file.value.workspacePath, generate::FileUpdatePolicyOverwriteAll);
  }();
  if (base::ShutdownRequested()) return nullptr;  // the client left: nobody to tell
  if (!run.ok()) {
    log::Infof("Test generation failed for %s: %s", filePath, run.err);
    return showMessage(MessageTypeError, base::Format("Test generation failed for %s: %s", filePath, userText(run.err)));
  }

  // The save replaces the diagnostics of the documents it analysed: the
  // saved file, the files the run listed and the files of its problems.
  // Other documents keep theirs.
  std::set<lsp::DocumentURI> analysed{lsp::URIFromFilePath(filePath)};
  for (const auto& listed : run.value.Files.value_or(std::vector<std::shared_ptr<model::ProjectFile>>{})) {
    if (listed == nullptr || listed->Path.empty()) continue;
    model::AnalyzeProblem probe;
    probe.File = listed->Path;
    analysed.insert(diagnosticURIForAnalyzeProblem(file.value.workspacePath, file.value.relativePath, probe));
  }
  std::map<lsp::DocumentURI, std::vector<lsp::Diagnostic>> found;
  DocumentLines lines(adapter != nullptr && adapter->ColumnsInUTF16());
  for (const auto& problem : run.value.Problems.value_or(std::vector<model::AnalyzeProblemPtr>{})) {
    if (problem == nullptr) continue;
    // While internal details are hidden, a problem reads as in the log of a
    // run: texts and data a user can act on, no record dumps.
    std::string message = featureFlags_.HideInternalDebugInformation
                              ? userText(format::FormatParametersFromError(adapter.get(), problem, true).Message)
                              : (adapter != nullptr ? adapter->ReadableProblemMessage(*problem) : problem->Reason());
    lsp::Diagnostic diagnostic;
    diagnostic.Severity = diagnosticSeverity(problem->Severity);
    diagnostic.Source = "quillmark";
    diagnostic.Message = message;
    lsp::DocumentURI document = diagnosticURIForAnalyzeProblem(file.value.workspacePath, file.value.relativePath, *problem);
    if (auto place = problemPlace(*problem)) diagnostic.Range = lines.LineRange(document, place->Line, place->Column);
    analysed.insert(document);
    found[document].push_back(std::move(diagnostic));
  }

  for (const auto& document : analysed) {
    auto now = found.find(document);
    auto before = diagnostics_.find(document);
    if (now == found.end() && before == diagnostics_.end()) continue;  // nothing shown, nothing to show
    std::vector<lsp::Diagnostic> list = now != found.end() ? std::move(now->second) : std::vector<lsp::Diagnostic>{};
    std::stable_sort(list.begin(), list.end(),
                     [](const lsp::Diagnostic& a, const lsp::Diagnostic& b) { return a.Message < b.Message; });
    base::JsonWriter w;
    WriteJson(w, lsp::PublishDiagnosticsParams{document, 0, list});
    if (w.err() != nullptr) return encodingFailure(w.err());
    if (auto err = notify("textDocument/publishDiagnostics", w.str())) return err;
    if (list.empty()) {
      diagnostics_.erase(document);
    } else {
      diagnostics_[document] = std::move(list);
    }
  }
  return nullptr;
}

base::ErrorPtr Server::showMessage(int32_t type, const std::string& message) {
  base::JsonWriter w;
  WriteJson(w, lsp::ShowMessageParams{type, message});
  if (w.err() != nullptr) return encodingFailure(w.err());
  return notify("window/showMessage", w.str());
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
    return noWorkspaceFor(sourcePath);
  }
  std::string relativePath = sourcePath.substr(reviewWorkspace.size());

  generate::Generator generator{cachePath_, reviewWorkspace, timeoutInSeconds(), featureFlags_};
  auto found = [&] {
    Generating generating(*this);
    return generation_->Tests(generator, {model::AnalyzeFilter(EscapeFilePattern(relativePath), "")}, adapter);
  }();
  if (!found.ok()) return found.err;
  language::AnalyzeTests tests = std::move(found.value);
  tests.erase(std::remove(tests.begin(), tests.end(), nullptr), tests.end());
  if (tests.empty()) {
    if (auto err = showMessage(MessageTypeInfo, "No tests generated")) return err;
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
  const std::vector<std::string> reviewLines = SplitLines(it->second->ReviewFile.Data);
  for (size_t index = 0; index < unitTests.size(); ++index) {
    if (unitTests[index] == nullptr) continue;  // a test without a known place gets no lens
    base::JsonWriter args;
    WriteJson(args, lsp::CommandQuillmarkTestReviewAcceptTestArguments{it->first, static_cast<int64_t>(index)});
    if (args.err() != nullptr) {
      return errors::NewInternalError(args.err(), base::MakeData(it->first + " " + std::to_string(index)));
    }
    uint32_t line = zeroBased(unitTests[index]->Position.Line);
    lsp::CodeLens lens;
    // The lens covers the test's first line, as far as the line reaches.
    uint32_t end = line < reviewLines.size() ? std::min<uint32_t>(999, lsp::UTF16Length(reviewLines[line])) : 0;
    lens.Range = lsp::Range{{line, 0}, {line, end}};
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
    return noWorkspaceFor(path);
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
  if (!filters.ok()) {
    // A refused filter is said in the user's terms, as the command line says it.
    std::optional<std::string> refusal = cmd::FilterRefusal(params.Filter, filters.err);
    return base::WrapError(
        refusal ? base::Format("cannot parse filter %q: %s", params.Filter, *refusal)
                : "cannot parse filters: " + filters.err->Message(),
        filters.err);
  }

  generate::Generator generator{cachePath_, workspace.value, timeoutInSeconds(), featureFlags_};
  auto cursor = [&] {
    Generating generating(*this);
    return generation_->UnitTestSkeletons(generator, filters.value, model::UnitTestStyleTableDrivenQuillmark);
  }();
  if (!cursor.ok()) return cursor.err;
  lsp::RequestMethodQuillmarkUnitTestSkeletonResponse response;
  if (cursor.value) response.CursorLocation = lsp::FileLocation{cursor.value->File, cursor.value->Line, cursor.value->Column};
  return respondWith(call, response);
}

}  // namespace quillmark::cmd::quillmark_local::language_server
