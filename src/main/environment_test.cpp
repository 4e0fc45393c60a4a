// Tests of the environment filter; each test puts the whole environment back.
#include "main/environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "log/log.h"

// Fills the real process environment with chosen entries, runs the filter on it and compares what
// is left. The fixture saves the environment before each such test and rebuilds it afterwards,
// because the filter works on state shared by the whole process. The remaining tests check the
// list of allowed names and the entry's switches without touching the environment.
extern char** environ;

namespace quillmark::main {
namespace {

// Copies the entries as "NAME=value" strings, so the result outlives a later clearenv. The list
// itself may be null once cleared, hence the first check in the loop.
std::vector<std::string> environment() {
  std::vector<std::string> out;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) out.emplace_back(*e);
  return out;
}

class EnvironmentFilterTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = environment(); }
  void TearDown() override {
    ::clearenv();
    for (const std::string& e : saved_) {
      // Split at the first "=", so a value that contains "=" comes back whole.
      size_t eq = e.find('=');
      if (eq == std::string::npos) continue;
      ::setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
    }
  }
  std::vector<std::string> saved_;
};

TEST_F(EnvironmentFilterTest, KeepsAllowedNamesInTheirOwnSpellingAndDropsTheRest) {
  ::clearenv();
  // Windows' per-drive entries begin with "="; putenv takes them as they are.
  static char drive[] = "=C:=C:\\work";
  // putenv keeps the pointer instead of copying the text, so the array is static. setenv could not
  // create this entry, as it refuses an empty name.
  ASSERT_EQ(::putenv(drive), 0);
  // Mixed-case names show that the lookup ignores case while the spelling survives; PATHX shows
  // that a name must match as a whole, not by its beginning.
  const std::vector<std::pair<std::string, std::string>> given = {
      {"Path", "/usr/bin:/bin"},
      {"windir", "C:\\Windows"},
      {"Home", "/home/u"},
      {"GOROOT", "/usr/lib/go"},
      {"TMPDIR", "/var/tmp/mine"},
      {"quillmark_log_debug", "1"},
      {"QUILLMARK_JAVA_JAR_PATH", "/old/jars"},
      {"QUILLMARK_SHARE_PATH", "/share = with equals"},
      {"QUILLMARK_TRACE_LOG", "/tmp/trace"},          // not listed
      {"QUILLMARK_SOLVER_DUMP_DIRECTORY", "/tmp/q"},  // not listed
      {"LD_PRELOAD", "/evil.so"},
      {"AWS_SECRET_ACCESS_KEY", "secret"},
      {"PATHX", "/nope"},
      {"", ""},
  };
  for (const auto& [name, value] : given) {
    if (!name.empty()) {
      ASSERT_EQ(::setenv(name.c_str(), value.c_str(), 1), 0);
    }
  }

  ASSERT_EQ(WhitelistEnvironmentVariables(), nullptr);

  std::vector<std::string> want = {
      "Path=/usr/bin:/bin",
      "windir=C:\\Windows",
      "Home=/home/u",
      "GOROOT=/usr/lib/go",
      "quillmark_log_debug=1",
      "QUILLMARK_JAVA_JAR_PATH=/old/jars",
      "QUILLMARK_SHARE_PATH=/share = with equals",
      "TMPDIR=/var/tmp/mine",
  };
  std::vector<std::string> got = environment();
  // Both sides are sorted, so the order of the entries is not part of this check.
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
}

TEST_F(EnvironmentFilterTest, AnEmptyEnvironmentStaysEmpty) {
  ::clearenv();
  ASSERT_EQ(WhitelistEnvironmentVariables(), nullptr);
  EXPECT_TRUE(environment().empty());
}

TEST(EnvironmentListTest, FixedNamesPathAndOptionVariables) {
  const auto& names = AllowedEnvironmentVariables();
  // The 44 fixed names, TMPDIR and XDG_CONFIG_HOME (the Linux temporary and
  // configuration folders), PATH and the nine option variables.
  EXPECT_EQ(names.size(), 44u + 2u + 1u + 9u);
  std::set<std::string> unique(names.begin(), names.end());
  // A set holds each name once, so a duplicate in the list would make it smaller.
  EXPECT_EQ(unique.size(), names.size());
  for (const std::string& n : names) {
    // The filter upper-cases a variable's name before looking it up, so a listed name with a small
    // letter could never match.
    for (char c : n) EXPECT_FALSE(c >= 'a' && c <= 'z') << n;
  }
  EXPECT_TRUE(unique.count("PATH"));
  EXPECT_TRUE(unique.count("XDG_CONFIG_HOME"));
  EXPECT_TRUE(unique.count("TMPDIR"));
  EXPECT_TRUE(unique.count("PROGRAMFILES(X86)"));
  EXPECT_TRUE(unique.count("QUILLMARK_TEST_GENERATION_TIMEOUT"));
}

TEST(EntryTest, FeatureFlagsOfTheEntry) {
  auto flags = EntryFeatureFlags();
  EXPECT_TRUE(flags.CheckForUpdates);
  EXPECT_TRUE(flags.DisableDebugLogging);
  EXPECT_TRUE(flags.HideInternalDebugInformation);
  EXPECT_TRUE(flags.HideSensitiveInformation);
  EXPECT_FALSE(flags.DisableFeedbackMessage);
}

}  // namespace
}  // namespace quillmark::main
