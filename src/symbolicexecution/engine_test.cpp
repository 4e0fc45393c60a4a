// Exploration of whole Go functions with the real translation and z3, and
// the check that the engine's Go fixtures are one valid package.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "language/golang/go_tool_test.h"
#include "symbolicexecution/test_explore.h"

namespace quillmark::symbolicexecution {
namespace {

namespace fs = std::filesystem;

TEST(Engine, AbsoluteValueReachesBothBranches) {
  auto r = testing::exploreGo(testing::fixture("explore.go"), "Abs");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_GE(r.tests.size(), 2U);
}

using language::golang::testing::RunGoTool;
using GoRun = language::golang::testing::ToolRun;

// The benchmark explores all fixture files as one package, and a test that
// reads a fixture Go would not compile tests nothing Go could run: every
// file is gofmt-formatted, and all of them together pass go vet.
TEST(EngineFixtures, FormOneFormattedPackageThatPassesVet) {
  language::testing::TempDir gopath;
  const fs::path package = fs::path(gopath.path()) / "src" / "example" / "p";
  fs::create_directories(package);
  std::vector<std::string> gofmt = {"gofmt", "-l"};
  for (const auto& entry : fs::directory_iterator(QUILLMARK_ENGINE_TESTDATA)) {
    if (entry.path().extension() != ".go") continue;
    fs::copy_file(entry.path(), package / entry.path().filename());
    gofmt.push_back(entry.path().filename().string());
  }
  ASSERT_GT(gofmt.size(), 2U);
  GoRun formatted = RunGoTool(gofmt, gopath.path(), package.string());
  EXPECT_EQ(formatted.status, 0) << formatted.output;
  EXPECT_EQ(formatted.output, "") << "not gofmt-formatted";
  GoRun vet = RunGoTool({"go", "vet", "."}, gopath.path(), package.string());
  EXPECT_EQ(vet.status, 0) << vet.output;
}

}  // namespace
}  // namespace quillmark::symbolicexecution

namespace quillmark::symbolicexecution {
namespace {

// A loop over the bytes of a string with a case of several values.
TEST(Engine, CountingBytesOfAStringWithASwitch) {
  auto r = testing::exploreGo(testing::fixture("statements.go"), "CountVowels");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  for (const auto& p : r.problems) ADD_FAILURE() << p->Message();
  EXPECT_GE(r.tests.size(), 2U);
}

}  // namespace
}  // namespace quillmark::symbolicexecution
