// The JUnit 4 text runner's summary, failing test and exception.
#include "parser/junit.h"

#include "bytesutil/bytesutil.h"
#include "parser/textmatch.h"

namespace quillmark::parser {

namespace {

// Group 1 is the number of tests, as in "OK (1 test)" or "OK (2 tests)". The expression is
// compiled on the first call and kept for the life of the program, as in the functions below.
const RE2& javaTestCasesPassedRe() {
  static const RE2* re = textmatch::Compile(R"(\bOK \((\d+) tests?\))");
  return *re;
}

// The two blanks before "Failures" are part of the summary line and must stay. Only group 1, the
// number of tests run, is used.
const RE2& javaTestCasesFailedRe() {
  static const RE2* re = textmatch::Compile(R"(\bTests run: (\d+),  Failures: (\d+))");
  return *re;
}

// Group 2 is the test's name, "method(Class)"; group 3 takes the lines after it up to the first
// empty line, that is the exception and its stack.
const RE2& javaFailingTestCaseRe() {
  static const RE2* re = textmatch::Compile(R"((\d+)\) (.+?\(.+?\))\n((?:.+\n)*))");
  return *re;
}

// The line number is optional, so a frame such as "at A.b(Native Method)" still matches, with
// group 3 left empty.
const RE2& javaExceptionLineRe() {
  static const RE2* re = textmatch::Compile(R"(\bat (.+?)\((.+?)(?::(\d+))?\))");
  return *re;
}

// Group 3 is the first frame below the run of org.junit.Assert frames: the place in the test that
// made the failing assertion.
const RE2& javaAssertFailureRe() {
  static const RE2* re =
      textmatch::Compile(R"(\s(java\.lang\.AssertionError\b.*?\n)(\s+at org\.junit\.Assert.*?\n)+\s+(at .*?)\n)");
  return *re;
}

// The line break directly after the exception's name means that only an AssertionError without a
// message matches. Group 2 is the frame below the helper's own.
const RE2& javaAssertErrorValidationRe() {
  static const RE2* re =
      textmatch::Compile(R"((java\.lang\.AssertionError\n\s+at\s+quillmark\.Quillmark\.).+?\n\s+(at .*?)\n)");
  return *re;
}

// Without a line break find gives npos, and substr then returns the whole text.
std::string_view firstLine(std::string_view text) { return text.substr(0, text.find('\n')); }

std::string_view trimSpace(std::string_view s) {
  constexpr std::string_view space = " \t\n\v\f\r";
  size_t begin = s.find_first_not_of(space);
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(space) - begin + 1);
}

// The number of tests of the summary must be exactly one.
base::ErrorPtr checkTestCount(const std::vector<std::string_view>& groups) {
  auto count = textmatch::Atoi(groups[1]);
  if (count.err != nullptr) return textmatch::MalformedData(groups);
  if (count.value != 1) return ErrMultipleTestCaseRuns;
  return nullptr;
}

// Takes method, file and line from the frame in place; stackTrace serves only as the text of the
// error when no frame is found.
base::Result<JavaTestException> readException(std::string_view message, std::string_view place,
                                              std::string_view stackTrace) {
  auto at = textmatch::Find(javaExceptionLineRe(), place);
  if (!at) return textmatch::MalformedData(stackTrace);
  // An empty group 3, from a frame without a line number, fails to convert and so ends as
  // malformed data.
  auto line = textmatch::Atoi((*at)[3]);
  if (line.err != nullptr) return textmatch::MalformedData(*at);
  JavaTestException exception;
  exception.Message = std::string(trimSpace(message));
  exception.FileName = std::string((*at)[2]);
  exception.Package = std::string((*at)[1]);
  exception.Location = model::ast::location::Location{line.value, 0};
  return exception;
}

}  // namespace

base::Result<JavaTestCaseResult> ParseJavaTestResult(std::string_view data) {
  if (auto passed = textmatch::Find(javaTestCasesPassedRe(), data)) {
    if (auto err = checkTestCount(*passed)) return err;
    JavaTestCaseResult result;
    result.Status = JavaTestCaseStatusPassed;
    return result;
  }
  auto failed = textmatch::Find(javaTestCasesFailedRe(), data);
  if (!failed) return textmatch::MalformedData(data);
  if (auto err = checkTestCount(*failed)) return err;

  auto failing = textmatch::Find(javaFailingTestCaseRe(), data);
  if (!failing) return textmatch::MalformedData(data);
  std::string_view block = (*failing)[3];

  // Each branch below fills all three.
  std::string_view message;
  std::string_view place;
  std::string_view stackTrace;
  if (auto m = textmatch::Find(javaAssertFailureRe(), data)) {
    // The match begins with the white-space character before the exception's
    // name, which in the runner's output is the line break after the test's
    // name; the message is the exception's line, after that character.
    message = firstLine((*m)[0].substr(1));
    place = (*m)[3];
    stackTrace = (*m)[0];
  } else if (auto v = textmatch::Find(javaAssertErrorValidationRe(), data)) {
    message = firstLine((*v)[0]);
    place = (*v)[2];
    stackTrace = (*v)[0];
  } else {
    // The block ends with a line break, which leaves an empty last piece. Unless it is dropped,
    // "java.lang.Error\n" would count as two lines and pass the size check without having a frame.
    std::vector<std::string_view> lines = bytesutil::Split(block, '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.size() < 2) return textmatch::MalformedData(block);
    message = lines[0];
    place = lines[1];
    stackTrace = block;
  }

  auto exception = readException(message, place, stackTrace);
  if (exception.err != nullptr) return exception.err;

  JavaTestCaseResult result;
  result.Name = std::string((*failing)[2]);
  result.Status = JavaTestCaseStatusFailed;
  result.Exception = std::move(exception.value);
  return result;
}

}  // namespace quillmark::parser
