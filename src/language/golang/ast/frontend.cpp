// Running quillmark-go and reading its answers.
#include "language/golang/ast/frontend.h"

#include <nlohmann/json.hpp>

#include "executil/executil.h"
#include "language/golang/ast/reader.h"

namespace quillmark::language::golang::ast {

using nlohmann::json;

// Drives the quillmark-go program, one process run per request: each public call packs its request
// into JSON, passes it to Run on standard input under a mode name, and reads the captured output.
// Load expects one package per output line; Format, Edit and Merge expect a single object, which
// ParseAnswer checks before a field is read. A run that fails is reported with its mode and the
// head of the error output, while an error the program puts in its answer is passed on as its bare
// text. No state is kept between calls beyond the program path and timeout.
base::Result<std::string> Frontend::Run(const char* mode, const std::string& request) const {
  executil::Command command;
  command.Cmd = {program_, mode};
  command.Input = request;
  command.Capture = true;
  command.Timeout = timeout_;
  auto [result, err] = executil::Run(command);
  if (err != nullptr) {
    std::string text = "quillmark-go " + std::string(mode) + ": " + err->Message();
    // A failed run may still carry a result, and only then is there error output to append.
    if (result.has_value() && !result->StdErr.empty()) {
      // A crash of the program prints all its goroutines; the head tells enough.
      constexpr std::size_t kLimit = 4096;
      text += ": " + result->StdErr.substr(0, kLimit);
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return base::WrapError(text, err);
  }
  return std::move(result->StdOut);
}

// Splits the output at newlines and reads each non-empty line as a package; the first unreadable
// one fails the whole load.
base::Result<std::vector<std::unique_ptr<Package>>> Frontend::Load(const LoadRequest& request) const {
  if (request.gopath.empty()) return base::NewError("empty GOPATH");
  json packages = json::array();
  for (const FileGroup& g : request.packages) {
    json files = json::array();
    for (const std::string& f : g.files) files.push_back(TextToJSON(f));
    // A brace list whose entries are all pairs starting with a string becomes a JSON object, so
    // each group is sent as an object with path and files.
    packages.push_back({{"path", TextToJSON(g.import_path)}, {"files", std::move(files)}});
  }
  json req = {{"goroot", TextToJSON(request.goroot)},
              {"gopath", TextToJSON(request.gopath)},
              {"types", request.types},
              {"packages", std::move(packages)}};
  auto [out, err] = Run("load", req.dump());
  if (err != nullptr) return err;
  std::vector<std::unique_ptr<Package>> result;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    // The last line may lack its newline: it then runs to the end of the output, and start moves
    // past the size, ending the loop.
    if (end == std::string::npos) end = out.size();
    // An empty line has end equal to start and is skipped, so a trailing blank line adds no
    // package.
    if (end > start) {
      auto [pkg, read_err] = ReadPackage(std::string_view(out).substr(start, end - start));
      if (read_err != nullptr) return read_err;
      result.push_back(std::move(pkg));
    }
    start = end + 1;
  }
  // Callers match packages to groups by position, so four packages for five groups is an error.
  // Only the count is checked here, not the order.
  if (result.size() != request.packages.size()) {
    return base::NewError("quillmark-go load: " + std::to_string(result.size()) + " packages for " +
                          std::to_string(request.packages.size()) + " groups");
  }
  return result;
}

namespace {

// The answer of format and edit: {"source": ...} or {"error": ...}.
base::Result<json> ParseAnswer(const std::string& out) {
  // Without exceptions, text that does not parse gives a discarded value, which is no object, so
  // the next check covers both cases.
  json answer = json::parse(out, nullptr, /*allow_exceptions=*/false);
  if (!answer.is_object()) return base::NewError("malformed output of the Go front end");
  // Looked up before the source, so an answer holding both counts as a failure.
  if (auto it = answer.find("error"); it != answer.end()) {
    auto [text, err] = ReadText(*it);
    if (err != nullptr) return err;
    return base::NewError(text);
  }
  // Callers index "source" without checking for it again.
  if (!answer.contains("source")) return base::NewError("malformed output of the Go front end");
  return answer;
}

}  // namespace

base::Result<std::string> Frontend::Format(const std::string& source) const {
  auto [out, err] = Run("format", json{{"source", TextToJSON(source)}}.dump());
  if (err != nullptr) return err;
  auto [answer, answer_err] = ParseAnswer(out);
  if (answer_err != nullptr) return answer_err;
  return ReadText(answer["source"]);
}

base::Result<EditResult> Frontend::Edit(const EditRequest& request) const {
  json imports = json::array();
  for (const std::string& i : request.imports) imports.push_back(TextToJSON(i));
  json decls = json::array();
  for (const std::string& d : request.decls) decls.push_back(TextToJSON(d));
  json stmts = json::array();
  // An array rather than an object keyed by function: one function may be named several times, and
  // its texts must stay in order.
  for (const auto& [func, text] : request.stmts) {
    stmts.push_back({{"func", TextToJSON(func)}, {"text", TextToJSON(text)}});
  }
  // Starts as an object because a default JSON value without entries would be sent as null instead
  // of {}.
  json names = json::object();
  for (const auto& [path, name] : request.import_names) names[path] = name;
  json req = {{"source", TextToJSON(request.source)},
              {"imports", std::move(imports)},
              {"importNames", std::move(names)},
              {"decls", std::move(decls)},
              {"stmts", std::move(stmts)}};
  auto [out, err] = Run("edit", req.dump());
  if (err != nullptr) return err;
  auto [answer, answer_err] = ParseAnswer(out);
  if (answer_err != nullptr) return answer_err;
  EditResult result;
  auto [source, source_err] = ReadText(answer["source"]);
  if (source_err != nullptr) return source_err;
  result.source = std::move(source);
  auto [file, file_err] = ReadSourceFile(answer["file"]);
  if (file_err != nullptr) return file_err;
  result.file = std::move(file);
  return result;
}

base::Result<MergeAnswer> Frontend::Merge(const MergeRequest& request) const {
  json owners = json::array();
  for (const MergeOwner& o : request.owners) {
    owners.push_back({{"basic", TextToJSON(o.basic)}, {"table", TextToJSON(o.table)}, {"action", o.action}});
  }
  json req = {{"existing", TextToJSON(request.existing)},
              {"fresh", TextToJSON(request.fresh)},
              {"owners", std::move(owners)},
              {"keepUnowned", request.keep_unowned}};
  auto [out, err] = Run("merge", req.dump());
  if (err != nullptr) return err;
  auto [answer, answer_err] = ParseAnswer(out);
  if (answer_err != nullptr) return answer_err;
  MergeAnswer result;
  auto [source, source_err] = ReadText(answer["source"]);
  if (source_err != nullptr) return source_err;
  result.source = std::move(source);
  // The first pair fixes the element type for the braces after it. A count that is missing or no
  // integer leaves its field at 0 and does not fail the merge.
  for (auto [key, into] : {std::pair{"replaced", &result.replaced}, {"kept", &result.kept}, {"dropped", &result.dropped}}) {
    if (answer.contains(key) && answer[key].is_number_integer()) *into = answer[key].get<int>();
  }
  return result;
}

}  // namespace quillmark::language::golang::ast
