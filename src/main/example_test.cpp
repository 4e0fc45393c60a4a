// The bundled example workspace through the built program, checked with the
// Go toolchain as a user would: the generated test files must be formatted,
// pass go vet and pass go test (Go-path mode, testify from the system).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "main/run_test.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;

using testing::Ran;
using testing::runIn;

class Example : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qm-example-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    workspace = root + "/go";
    fs::create_directories(root + "/home");
    fs::copy(std::string(QUILLMARK_SOURCE_DIR) + "/examples/go", workspace, fs::copy_options::recursive);
    const char* path = std::getenv("PATH");
    systemPath = path != nullptr ? path : "/usr/bin:/bin";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  std::string root, workspace, systemPath;
};

TEST_F(Example, GeneratedTestsAreFormattedVetAndPass) {
  Ran run = runIn(workspace, {QUILLMARK_BINARY, "--workspace", workspace, "--test-generation-timeout", "120"},
                  {{"HOME", root + "/home"}, {"PATH", systemPath}}, std::chrono::seconds(600));
  ASSERT_EQ(run.status, 0) << run.err;

  std::vector<std::string> files;
  std::set<std::string> packages;
  for (const auto& entry : fs::recursive_directory_iterator(workspace)) {
    std::string path = entry.path().string();
    if (!path.ends_with("_quillmark_test.go")) continue;
    files.push_back(path);
    packages.insert(entry.path().parent_path().string());
  }
  if (files.empty() && run.err.find("functionality not yet been implemented") != std::string::npos) {
    GTEST_SKIP() << "the engine is not built yet: no tests were generated";
  }
  ASSERT_FALSE(files.empty()) << run.err;

  const std::map<std::string, std::string> goEnv = {
      {"HOME", QUILLMARK_GO_HOME},      {"PATH", systemPath},
      {"GOCACHE", QUILLMARK_GO_CACHE},  {"GO111MODULE", "off"},
      {"CGO_ENABLED", "0"},             {"GOPATH", workspace + ":/usr/share/gocode"},
      {"GOFLAGS", "-mod="},
  };
  std::vector<std::string> gofmt = {"gofmt", "-l"};
  gofmt.insert(gofmt.end(), files.begin(), files.end());
  Ran formatted = runIn(workspace, gofmt, goEnv, std::chrono::seconds(60));
  EXPECT_EQ(formatted.status, 0) << formatted.err;
  EXPECT_EQ(formatted.out, "") << "not gofmt-formatted";

  for (const std::string& package : packages) {
    Ran vet = runIn(package, {"go", "vet", "."}, goEnv, std::chrono::seconds(300));
    EXPECT_EQ(vet.status, 0) << package << "\n" << vet.out << vet.err;
    Ran test = runIn(package, {"go", "test", "-count=1", "."}, goEnv, std::chrono::seconds(300));
    EXPECT_EQ(test.status, 0) << package << "\n" << test.out << test.err;
  }
}

// A test file that cannot be written fails the run after everything else is
// done and reported.
TEST_F(Example, UnwritableTestFileFailsTheRun) {
  fs::create_directories(workspace + "/src/arith/arith_quillmark_test.go");
  Ran run = runIn(workspace, {QUILLMARK_BINARY, "--workspace", workspace, "--test-generation-timeout", "120", "src/arith"},
                  {{"HOME", root + "/home"}, {"PATH", systemPath}}, std::chrono::seconds(600));
  if (run.err.find("computed 0 unit tests") != std::string::npos &&
      run.err.find("generated unit test file") == std::string::npos &&
      run.err.find("functionality not yet been implemented") != std::string::npos) {
    GTEST_SKIP() << "the engine is not built yet: no tests were generated";
  }
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("src/arith/arith.go: could not write unit test file to arith_quillmark_test.go: "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("Generated "), std::string::npos) << run.err;  // the summary still comes
  EXPECT_NE(run.err.find("could not update the unit test files of the workspace: 1 failures\n"), std::string::npos)
      << run.err;
}

// Small functions that each once broke a run or gave a wrong test (a type
// that raised during translation, build constraints, literals in every form,
// shifts, non-ASCII strings, assignment order, NaN, names ending in digits):
// the run ends normally and every generated test holds under Go, run alone,
// passing or panicking as its record expects (scripts/go-check-generated).
TEST_F(Example, FaultFixturesHoldUnderGo) {
  const std::string faults = root + "/faults";
  fs::copy(std::string(QUILLMARK_SOURCE_DIR) + "/src/main/testdata/gofaults", faults, fs::copy_options::recursive);
  Ran run = runIn(faults,
                  {QUILLMARK_BINARY, "--workspace", faults, "--test-generation-timeout", "60", "--output", "json"},
                  {{"HOME", root + "/home"}, {"PATH", systemPath}}, std::chrono::seconds(900));
  ASSERT_EQ(run.status, 0) << run.err;
  // The function whose translation raised is a problem of its file.
  EXPECT_NE(run.err.find("src/faults/crash.go:8:1: internal error: function faults/Join: "), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("faults.Plain: computed 2 unit tests"), std::string::npos) << run.err;
  // Every value the solver gives decodes, a node reached through a pointer field included.
  EXPECT_EQ(run.err.find("invalid encoding"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("faults.init"), std::string::npos) << run.err;
  // A string indexed by an int8 is translated like an array is.
  EXPECT_NE(run.err.find("faults.ByteAt: computed "), std::string::npos) << run.err;
  // So is a string sliced with bounds of other integer types, or of two types.
  for (const char* function : {"SliceFromSmall", "SliceMixedBounds", "SliceToWide"}) {
    EXPECT_NE(run.err.find(std::string("faults.") + function + ": computed "), std::string::npos) << run.err;
  }
  // A slice taken out of a field and written through that name is the
  // field's slice: the write is seen through the field (the checks below run
  // its tests). Written through the field instead (or stored into one, or
  // held by a copied struct value), the two names would part: the function
  // ends as unsupported instead of getting a test with the old element. A
  // row of a slice of slices is read.
  EXPECT_EQ(run.err.find("faults/Rows/.SetFirst: unsupported"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("faults/Rows/.SetFirst: computed 3 unit tests"), std::string::npos) << run.err;
  for (const char* method : {"ReadOld", "CopyOfValue", "StoreThenWrite"}) {
    EXPECT_NE(run.err.find(std::string("faults/Rows/.") + method + ": unsupported: unsupported assignment\n"),
              std::string::npos)
        << run.err;
  }
  EXPECT_NE(run.err.find("faults.FirstOfRow: found 0 problems\n"), std::string::npos) << run.err;
  // A slice the method makes itself is written while it ranges over a field.
  EXPECT_EQ(run.err.find("faults/Bytes/.Ints: unsupported: unsupported assignment"), std::string::npos) << run.err;
  {
    std::ofstream out(root + "/result.json", std::ios::binary);
    out << run.out;
  }
  Ran check = runIn(faults, {"python3", std::string(QUILLMARK_SOURCE_DIR) + "/scripts/go-check-generated", faults,
                             root + "/result.json"},
                    {{"HOME", QUILLMARK_GO_HOME}, {"PATH", systemPath}, {"GOCACHE", QUILLMARK_GO_CACHE}},
                    std::chrono::seconds(900));
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find(" contradicted=0 "), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find(" tests=0 "), std::string::npos) << check.out;

  // The package's tests run together: a test of a predicted panic fails on
  // its own, and every other test still runs and reports.
  std::string generated;
  for (const auto& entry : fs::directory_iterator(faults + "/src/faults")) {
    if (!entry.path().string().ends_with("_quillmark_test.go")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    generated += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(generated.find("assert.NotPanics(t, func() {"), std::string::npos);
  size_t functions = 0;
  for (size_t at = generated.find("\nfunc Test"); at != std::string::npos; at = generated.find("\nfunc Test", at + 1)) {
    ++functions;
  }
  Ran all = runIn(faults + "/src/faults", {"go", "test", "-count=1", "-v", "."},
                  {{"HOME", QUILLMARK_GO_HOME},
                   {"PATH", systemPath},
                   {"GOCACHE", QUILLMARK_GO_CACHE},
                   {"GO111MODULE", "off"},
                   {"CGO_ENABLED", "0"},
                   {"GOPATH", faults + ":/usr/share/gocode"},
                   {"GOFLAGS", "-mod="}},
                  std::chrono::seconds(600));
  size_t reported = 0;
  for (const char* status : {"\n--- PASS: ", "\n--- FAIL: "}) {
    for (size_t at = all.out.find(status); at != std::string::npos; at = all.out.find(status, at + 1)) ++reported;
  }
  EXPECT_GT(functions, 0U);
  EXPECT_EQ(reported, functions) << all.out << all.err;
  EXPECT_EQ(all.out.find("\npanic: "), std::string::npos) << all.out;
}

}  // namespace
}  // namespace quillmark
