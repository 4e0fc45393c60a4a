// Tests of the Java compiler-message reader.
#include "parser/javac.h"

#include <fstream>

#include <gtest/gtest.h>

#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::parser {
namespace {

using model::ast::location::Location;

// Reads relative to the working directory. An unreadable file marks the test as failed but still
// returns, with an empty string, which the parser would take as output without errors.
std::string ReadTestdata(const std::string& name) {
  std::ifstream in("testdata/" + name, std::ios::binary);
  EXPECT_TRUE(in.is_open()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ParseJavaCompilationErrorTest, ReadsRecordedCompilerOutput) {
  auto errors = ParseJavaCompilationError(ReadTestdata("javac-errors.txt"));
  ASSERT_EQ(errors.err, nullptr) << base::ErrorText(errors.err);
  // The two "incompatible types: ..." messages hold a colon and are not taken.
  std::vector<JavaCompilationError> want{
      {"cannot find symbol", "Broken.java", Location{3, 0}},
      {"cannot find symbol", "Broken.java", Location{12, 0}},
  };
  EXPECT_EQ(errors.value, want);
}

TEST(ParseJavaCompilationErrorTest, RecognisesOnlySlashPathsAndRejectsHugeLines) {
  struct Case {
    std::string name;
    std::string output;
    std::vector<JavaCompilationError> want;
  };
  // The first two rows have no "/" before the file name, which the pattern demands, so they give
  // an empty list and no error. In the last row the indented "return" between two error lines must
  // neither lengthen the first message nor hide the second error.
  const Case cases[] = {
      {"backslash path", "C:\\src\\A.java:3: error: cannot find symbol\n", {}},
      {"bare file name", "A.java:3: error: cannot find symbol\n", {}},
      {"hyphen and digits", "./p/A_1.java:4: error: non-static variable x2 cannot be re-assigned\n",
       {{"non-static variable x2 cannot be re-assigned", "A_1.java", Location{4, 0}}}},
      {"no output", "", {}},
      // A message is one line: neither the final newline nor a next line of
      // plain words belongs to it.
      {"next line of words", "/p/A.java:5: error: missing return statement\n    return\n/p/B.java:6: error: x\n",
       {{"missing return statement", "A.java", Location{5, 0}}, {"x", "B.java", Location{6, 0}}}},
  };
  for (const auto& c : cases) {
    auto errors = ParseJavaCompilationError(c.output);
    ASSERT_EQ(errors.err, nullptr) << c.name;
    EXPECT_EQ(errors.value, c.want) << c.name;
  }

  // The twenty digits satisfy the pattern but overflow the conversion to a number. The parser then
  // returns the error in place of the list, which is why the value must be empty.
  auto huge = ParseJavaCompilationError("/a/A.java:99999999999999999999: error: x\n");
  EXPECT_TRUE(model::errors::ContainsError(huge.err, model::errors::ErrMalformedData));
  EXPECT_TRUE(huge.value.empty());
}

}  // namespace
}  // namespace quillmark::parser
