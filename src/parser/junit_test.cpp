// Tests of the JUnit runner-output reader, on recorded runs.
#include "parser/junit.h"

#include <fstream>

#include <gtest/gtest.h>

#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::parser {
namespace {

using model::ast::location::Location;
using model::errors::ContainsError;

// Expects the recorded runs in testdata under the working directory; a missing one fails the test
// and yields an empty string.
std::string ReadTestdata(const std::string& name) {
  std::ifstream in("testdata/" + name, std::ios::binary);
  EXPECT_TRUE(in.is_open()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the expected result of a failing run. The status is spelled out and not taken from the
// constant, so a change of the constant's text makes these tests fail.
JavaTestCaseResult Failed(std::string name, std::string message, std::string file, std::string method, int64_t line) {
  return JavaTestCaseResult{std::move(name), "failed",
                            JavaTestException{std::move(message), std::move(file), std::move(method), Location{line, 0}}};
}

TEST(ParseJavaTestResultTest, ReadsRecordedRuns) {
  struct Case {
    std::string file;
    JavaTestCaseResult want;
  };
  // A passed run carries neither name nor exception. In the junit-throw row the test belongs to
  // CalcThrowTest while file, method and line point into Calc, because without assertion frames
  // the topmost frame is taken.
  const Case cases[] = {
      {"junit-pass.txt", JavaTestCaseResult{"", "passed", std::nullopt}},
      // The failing place is the first frame after the org.junit.Assert frames.
      {"junit-assert.txt", Failed("dividesWrong(CalcAssertTest)", "java.lang.AssertionError: expected:<3> but was:<2>",
                                  "CalcAssertTest.java", "CalcAssertTest.dividesWrong", 7)},
      {"junit-throw.txt", Failed("divByZero(CalcThrowTest)", "java.lang.ArithmeticException: / by zero", "Calc.java",
                                 "Calc.div", 3)},
      // The generated tests' own validation helper is skipped like an assertion.
      {"junit-validate.txt", Failed("validates(CalcValidateTest)", "java.lang.AssertionError", "CalcValidateTest.java",
                                    "CalcValidateTest.validates", 6)},
  };
  for (const auto& c : cases) {
    auto result = ParseJavaTestResult(ReadTestdata(c.file));
    ASSERT_EQ(result.err, nullptr) << c.file << ": " << base::ErrorText(result.err);
    EXPECT_EQ(result.value, c.want) << c.file;
  }
}

TEST(ParseJavaTestResultTest, RejectsRunsItCannotRead) {
  struct Case {
    std::string name;
    std::string output;
    base::ErrorPtr want;
  };
  // The rows stop the parser at different steps. Two passed tests are refused at the "OK" line,
  // the mixed run at "Tests run:". The huge count matches the "OK" pattern but cannot be
  // converted. "no failing test" has a valid summary but no numbered entry, and "one-line block"
  // has an exception line with no frame after it.
  const Case cases[] = {
      {"two passed tests", ReadTestdata("junit-two.txt"), ErrMultipleTestCaseRuns},
      {"two tests, one failed", ReadTestdata("junit-mixed.txt"), ErrMultipleTestCaseRuns},
      {"native method without line", ReadTestdata("junit-native.txt"), model::errors::ErrMalformedData},
      {"no summary", "JUnit version 4.13.2\nCould not find class: Nope\n", model::errors::ErrMalformedData},
      {"count out of range", "OK (99999999999999999999 tests)\n", model::errors::ErrMalformedData},
      {"no failing test", "There was 1 failure:\n\nFAILURES!!!\nTests run: 1,  Failures: 1\n",
       model::errors::ErrMalformedData},
      {"one-line block", "1) t(C)\njava.lang.Error\n\nTests run: 1,  Failures: 1\n", model::errors::ErrMalformedData},
  };
  for (const auto& c : cases) {
    auto result = ParseJavaTestResult(c.output);
    // Malformed data comes back wrapped in another error, so it is searched for and not compared
    // directly.
    EXPECT_TRUE(ContainsError(result.err, c.want)) << c.name << ": " << base::ErrorText(result.err);
    if (c.want == ErrMultipleTestCaseRuns) {
      // The error for a wrong number of tests must be the shared object itself, unwrapped, so that
      // callers can compare it by pointer.
      EXPECT_EQ(result.err, ErrMultipleTestCaseRuns) << c.name;
    }
  }
}

}  // namespace
}  // namespace quillmark::parser
