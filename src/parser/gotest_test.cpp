// Tests of the Go coverage-profile and test-output readers.
#include "parser/gotest.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::parser {
namespace {

using model::ast::location::Location;
using model::ast::location::Range;

// The path is relative, so the test must run in the directory that holds testdata. A file that
// cannot be opened is reported by EXPECT_TRUE, because the ASSERT macros return without a value
// and cannot be used here; the caller then goes on with an empty string. Binary mode hands the
// recorded bytes over without line-break translation.
std::string ReadTestdata(const std::string& name) {
  std::ifstream in("testdata/" + name, std::ios::binary);
  EXPECT_TRUE(in.is_open()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes its numbers in the order a profile block writes them, so "3.22,6.3" becomes R(3, 22, 6,
// 3).
Range R(int64_t l1, int64_t c1, int64_t l2, int64_t c2) { return Range{Location{l1, c1}, Location{l2, c2}}; }

TEST(ParseGoCoverageFromFileTest, ReadsRecordedProfiles) {
  struct Case {
    std::string file;
    std::string targetPath;
    std::string targetFile;
    std::vector<Range> want;
  };
  // The first two rows name the same file in two ways: "/tmp/rdr/gopath/src/calc/calc.go" without
  // its prefix "/tmp/rdr/gopath/src/" is the "calc/calc.go" of the second row. With the prefix
  // "/other/" nothing can be cut off, so no block matches. A file the profile does not mention
  // gives an empty list too, not an error.
  const Case cases[] = {
      // Blocks 3.22-4.11 and 4.11-6.3 touch and come back as one range.
      {"go-coverage-set.out", "/tmp/rdr/gopath/src/", "/tmp/rdr/gopath/src/calc/calc.go", {R(3, 22, 6, 3)}},
      {"go-coverage-set.out", "", "calc/calc.go", {R(3, 22, 6, 3)}},
      {"go-coverage-set.out", "/other/", "/tmp/rdr/gopath/src/calc/calc.go", {}},
      {"go-coverage-set.out", "", "calc/other.go", {}},
      // Counts of 3 and 2 add nothing; only the block run once is kept.
      {"go-coverage-count.out", "/tmp/rdr/gopath/src/", "/tmp/rdr/gopath/src/calc/calc.go", {R(4, 11, 6, 3)}},
  };
  for (const auto& c : cases) {
    // The error is asserted before the value is compared, so a profile that cannot be read ends
    // the test here, while a wrong range list is reported and the remaining cases still run.
    auto ranges = ParseGoCoverageFromFile("testdata/" + c.file, c.targetPath, c.targetFile);
    ASSERT_EQ(ranges.err, nullptr) << base::ErrorText(ranges.err);
    EXPECT_EQ(ranges.value, c.want) << c.file << " " << c.targetFile;
  }

  // Compares the whole text, so the path as it was passed in and the lower-case reason are both
  // part of what callers may rely on.
  auto missing = ParseGoCoverageFromFile("testdata/no-such.out", "", "a.go");
  EXPECT_EQ(base::ErrorText(missing.err), "open testdata/no-such.out: no such file or directory");
}

TEST(ParseGoCoverageTest, TakesBlocksCountedOnceAndMergesOverlaps) {
  // Only three blocks count: 2.5 lies before the end 3.2 of the first block, so 1.1-3.2 and
  // 2.5-5.1 become 1.1-5.1, and 20.1-20.4 stands alone. The count 10 shows that "1" must be the
  // whole count and not just its first digit.
  std::istringstream in(
      "mode: count\n"
      "a/a.go:1.1,3.2 1 1\n"
      "a/a.go:2.5,5.1 2 1\n"       // overlaps the first
      "a/a.go:7.1,7.9 1 10\n"      // counted ten times
      "a/a.go:9.1,9.9 1 0\n"
      "a/b.go:11.1,11.9 1 1\n"
      "a/a.go:20.1,20.4 1 1");     // last line without a newline
  auto ranges = ParseGoCoverage(in, "", "a/a.go");
  ASSERT_EQ(ranges.err, nullptr) << base::ErrorText(ranges.err);
  EXPECT_EQ(ranges.value, (std::vector<Range>{R(1, 1, 5, 1), R(20, 1, 20, 4)}));

  // The line number has twenty digits and does not fit in 64 bits. The line still has the form of
  // a block, so it must give an error and not be skipped like the "mode:" line.
  std::istringstream huge("a/a.go:99999999999999999999.1,3.2 1 1\n");
  auto bad = ParseGoCoverage(huge, "", "a/a.go");
  EXPECT_TRUE(model::errors::ContainsError(bad.err, model::errors::ErrMalformedData));
}

TEST(ParseGoTestResultTest, ReadsARecordedVerboseRunWithAPanic) {
  std::string output = ReadTestdata("go-test-verbose-panic.txt");
  auto results = ParseGoTestResult(output, "/tmp/rdr/gopath/src/calc/calc_test.go");
  ASSERT_EQ(results.err, nullptr) << base::ErrorText(results.err);
  std::vector<GoTestCaseResult> want{
      {"TestSignPositive", "passed", "", {}},
      {"TestSignWrong", "failed", "", {}},
      {"TestSkipped", "skipped", "", {}},
      // The "[recovered]" line comes first; the repeated panic line after it wins.
      {"TestDivPanics", "failed", "runtime error: integer divide by zero", {22, 0}},
  };
  EXPECT_EQ(results.value, want);

  // An empty path switches the search for locations off, so the panicking test, the fourth result,
  // keeps the zero location although the output is the same.
  auto withoutPath = ParseGoTestResult(output, "");
  ASSERT_EQ(withoutPath.err, nullptr);
  // Must stay an ASSERT: the next line indexes element 3, which would be out of bounds in a
  // shorter list.
  ASSERT_EQ(withoutPath.value.size(), 4u);
  EXPECT_EQ(withoutPath.value[3].Location, (Location{}));
}

// A panic contained by assert.NotPanics fails its test alone: the value and
// the source line of the stack belong to the test that ran, not to the one
// before it.
TEST(ParseGoTestResultTest, ReadsAContainedPanic) {
  const std::string output =
      "=== RUN   TestB\n"
      "--- PASS: TestB (0.00s)\n"
      "=== RUN   TestA\n"
      "    pp_test.go:12: \n"
      "        \tError:      \tfunc (assert.PanicTestFunc)(0x59be60) should not panic\n"
      "        \t            \t\tPanic value:\truntime error: index out of range [3] with length 1\n"
      "        \t            \t\tPanic stack:\tgoroutine 6 [running]:\n"
      "        \t            \tpp.Pick(...)\n"
      "        \t            \t\t/tmp/gop/src/pp/pp.go:3\n"
      "        \tTest:       \tTestA\n"
      "--- FAIL: TestA (0.00s)\n"
      "FAIL\n";
  auto results = ParseGoTestResult(output, "/tmp/gop/src/pp/pp.go");
  ASSERT_EQ(results.err, nullptr) << base::ErrorText(results.err);
  std::vector<GoTestCaseResult> want{
      {"TestB", "passed", "", {}},
      {"TestA", "failed", "runtime error: index out of range [3] with length 1", {3, 0}},
  };
  EXPECT_EQ(results.value, want);
}

TEST(ParseGoTestResultTest, HandlesPathsLiterallyAndReportsOrphanLines) {
  struct Case {
    std::string name;
    std::string output;
    std::string filePath;
    int64_t wantLine;  // of the last result
    std::string error;
  };
  const Case cases[] = {
      {"dot is literal", "--- FAIL: TestA (0.00s)\n\tcalc.go:7: x\n\tcalcXgo:9: y\n", "calc.go", 7, ""},
      {"backslashes are literal", "--- FAIL: TestA (0.01 seconds)\n\tC:\\src\\a_test.go:12 +0x1d\n",
       "C:\\src\\a_test.go", 12, ""},
      {"other path", "--- FAIL: TestA (0.00s)\n\tb_test.go:7: x\n", "a_test.go", 0, ""},
      {"panic first", "panic: boom\n--- FAIL: TestA (0.00s)\n", "", 0, "no test case for found panic"},
      // Since Go 1.14 a test's output comes before its result line.
      {"output of the running test", "=== RUN   TestA\n\ta_test.go:5: x\n--- FAIL: TestA (0.00s)\n", "a_test.go", 5,
       ""},
      {"line first", "\ta_test.go:3: x\n--- FAIL: TestA (0.00s)\n", "a_test.go", 0,
       "no test case for error line number"},
      {"line out of range", "--- FAIL: TestA (0.00s)\na_test.go:99999999999999999999\n", "a_test.go", 0,
       "strconv.Atoi: parsing \"99999999999999999999\": value out of range"},
  };
  for (const auto& c : cases) {
    auto results = ParseGoTestResult(c.output, c.filePath);
    EXPECT_EQ(base::ErrorText(results.err), c.error.empty() ? "<nil>" : c.error) << c.name;
    // A case that expects an error ends here: its results are not looked at and its wantLine has
    // no meaning.
    if (!c.error.empty()) continue;
    ASSERT_EQ(results.value.size(), 1u) << c.name;
    EXPECT_EQ(results.value[0].Location, (Location{c.wantLine, 0})) << c.name;
  }
}

}  // namespace
}  // namespace quillmark::parser
