// Tests of the version and system-information texts.
#include "cmd/version.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quillmark::cmd {
namespace {

TEST(VersionTest, VersionLine) {
  // The expected "amd64" is compiled in, so this holds for x86-64 builds.
  EXPECT_EQ(VersionLine("quillmark", "1.2.3"), "quillmark v1.2.3 on linux/amd64\n");
  EXPECT_EQ(VersionLine("quillmark", "development"), "quillmark development on linux/amd64\n");
  EXPECT_FALSE(Version().empty());
}

TEST(VersionTest, SystemInformationFromUnameAndOsRelease) {
  std::string path = ::testing::TempDir() + "qm-os-release";
  {
    // The inner block closes the stream, so the text is on disk before SystemInformation reads the
    // file.
    std::ofstream out(path);
    // The NAME line checks that keys are compared whole, and the last line that text without "="
    // is passed over.
    out << "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n# c\n";
  }
  auto info = SystemInformation(path);
  ASSERT_EQ(info.err, nullptr);
  // Four entries from uname come first, so the two from the file sit at indexes 4 and 5.
  ASSERT_EQ(info.value.size(), 6u);
  EXPECT_EQ(info.value[0].first, "KernelName");
  EXPECT_EQ(info.value[0].second, "Linux");
  EXPECT_EQ(info.value[4], (std::pair<std::string, std::string>{"ProductName", "Debian GNU/Linux 12 (bookworm)"}));
  EXPECT_EQ(info.value[5], (std::pair<std::string, std::string>{"ProductVersion", "12"}));

  auto withoutRelease = SystemInformation(path + "-missing");
  ASSERT_EQ(withoutRelease.err, nullptr);
  EXPECT_EQ(withoutRelease.value.size(), 4u);

  std::ostringstream text;
  WriteSystemInformation(text, {{"A", "1"}, {"B", "two"}});
  EXPECT_EQ(text.str(), "\nA: 1\nB: two\n");
  std::remove(path.c_str());
}

}  // namespace
}  // namespace quillmark::cmd
