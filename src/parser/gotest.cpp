// Coverage profiles and verbose test output of the Go tool chain.
#include "parser/gotest.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "base/error.h"
#include "bytesutil/bytesutil.h"
#include "model/ast/location/coverage.h"
#include "parser/textmatch.h"

namespace quillmark::parser {

namespace {

using model::ast::location::Location;
using model::ast::location::Range;

// file:startLine.startColumn,endLine.endColumn statements count
// The text of an errno value as the Go tool chain's messages print it (lower case).
std::string errnoText(int err) {
  std::string text = std::strerror(err);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

const RE2& coverageRe() {
  static const RE2* re = textmatch::Compile(R"(\s*(.+?)\s*:(\d+)\.(\d+),(\d+)\.(\d+) \d+ (\d+))");
  return *re;
}

const RE2& reGoTestCaseResultStatus() {
  static const RE2* re = textmatch::Compile(R"(--- (PASS|FAIL|SKIP): (.+) \((\d+\.\d+)(?: seconds|s)\))");
  return *re;
}

const RE2& reGoTestCaseResultPanic() {
  static const RE2* re = textmatch::Compile(R"(panic: (.+)( \[recovered\])?)");
  return *re;
}

// The start of a test in a verbose run; since Go 1.14 what the test logs
// follows at once, before its result line.
const RE2& reGoTestCaseRun() {
  static const RE2* re = textmatch::Compile(R"(^\s*=== RUN\s+(\S+))");
  return *re;
}

// The panic value that assert.NotPanics reports for a test that contained
// a panic.
const RE2& reGoTestCaseContainedPanic() {
  static const RE2* re = textmatch::Compile(R"(\tPanic value:\t(.+))");
  return *re;
}

}  // namespace

base::Result<std::vector<Range>> ParseGoCoverage(std::istream& data, std::string_view targetPath,
                                                 std::string_view targetFile) {
  std::string content{std::istreambuf_iterator<char>(data), std::istreambuf_iterator<char>()};
  if (data.bad()) return base::NewError("read coverage profile: I/O error");

  std::string_view relativeTarget;
  bool hasRelativeTarget = targetFile.substr(0, targetPath.size()) == targetPath;
  if (hasRelativeTarget) relativeTarget = targetFile.substr(targetPath.size());

  std::vector<Range> coverage;
  std::string_view rest = content;
  while (!rest.empty()) {
    size_t newline = rest.find('\n');
    std::string_view line = newline == std::string_view::npos ? rest : rest.substr(0, newline + 1);
    rest.remove_prefix(line.size());

    auto m = textmatch::Find(coverageRe(), line);
    if (!m) continue;
    std::string_view file = (*m)[1];
    if (file != targetFile && !(hasRelativeTarget && file == relativeTarget)) continue;
    if ((*m)[6] != "1") continue;

    int64_t numbers[4];
    for (int i = 0; i < 4; ++i) {
      auto n = textmatch::Atoi((*m)[2 + i]);
      if (n.err != nullptr) return textmatch::MalformedData(line);
      numbers[i] = n.value;
    }
    coverage.push_back(Range{Location{numbers[0], numbers[1]}, Location{numbers[2], numbers[3]}});
  }
  model::ast::location::MergeRanges(coverage);
  return coverage;
}

base::Result<std::vector<Range>> ParseGoCoverageFromFile(const std::string& filepath, std::string_view targetPath,
                                                         std::string_view targetFile) {
  std::ifstream in(filepath, std::ios::binary);
  if (!in.is_open()) return base::NewError("open " + filepath + ": " + errnoText(errno));
  auto coverage = ParseGoCoverage(in, targetPath, targetFile);
  in.clear();
  in.close();
  if (in.fail() && coverage.err == nullptr) return base::NewError("close " + filepath + ": " + errnoText(errno));
  return coverage;
}

base::Result<std::vector<GoTestCaseResult>> ParseGoTestResult(std::string_view data, std::string_view filePath) {
  // The path is taken literally: characters such as "." or "\" in it must not
  // act as regular-expression syntax.
  std::unique_ptr<const RE2> lineRe;
  if (!filePath.empty()) {
    std::string quoted = RE2::QuoteMeta(re2::StringPiece(filePath.data(), filePath.size()));
    lineRe.reset(textmatch::Compile(quoted + R"(:(\d+))"));
  }

  // A started test collects what its output says until its result line
  // names its status; one that never gets a result line is left out.
  std::vector<GoTestCaseResult> results;
  std::optional<GoTestCaseResult> running;
  auto current = [&]() -> GoTestCaseResult* {
    if (running.has_value()) return &*running;
    return results.empty() ? nullptr : &results.back();
  };
  for (std::string_view line : bytesutil::Split(data, '\n')) {
    if (auto m = textmatch::Find(reGoTestCaseRun(), line)) {
      running = GoTestCaseResult{};
      running->Name = std::string((*m)[1]);
      continue;
    }
    if (auto m = textmatch::Find(reGoTestCaseResultStatus(), line)) {
      GoTestCaseResult result;
      if (running.has_value() && running->Name == (*m)[2]) result = std::move(*running);
      running.reset();
      result.Name = std::string((*m)[2]);
      if ((*m)[1] == "PASS") {
        result.Status = GoTestCaseStatusPassed;
      } else if ((*m)[1] == "FAIL") {
        result.Status = GoTestCaseStatusFailed;
      } else {
        result.Status = GoTestCaseStatusSkipped;
      }
      results.push_back(std::move(result));
    }
    if (auto m = textmatch::Find(reGoTestCaseResultPanic(), line)) {
      if (current() == nullptr) return base::NewError("no test case for found panic");
      current()->Panic = std::string((*m)[1]);
    } else if (auto c = textmatch::Find(reGoTestCaseContainedPanic(), line)) {
      if (current() == nullptr) return base::NewError("no test case for found panic");
      current()->Panic = std::string((*c)[1]);
    }
    if (lineRe != nullptr) {
      if (auto m = textmatch::Find(*lineRe, line); m && !(*m)[1].empty()) {
        if (current() == nullptr) return base::NewError("no test case for error line number");
        auto number = textmatch::Atoi((*m)[1]);
        if (number.err != nullptr) return number.err;
        current()->Location = Location{number.value, 0};
      }
    }
  }
  return results;
}

}  // namespace quillmark::parser
