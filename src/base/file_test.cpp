#include "base/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace quillmark::base {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "qm-file-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

bool present(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

TEST(PathError, ReadsAsGoPathErrors) {
  EXPECT_EQ(PathError("open", "/x", ENOENT)->Message(), "open /x: no such file or directory");
  EXPECT_EQ(PathError("mkdir", "/x", std::error_code(EEXIST, std::generic_category()))->Message(),
            "mkdir /x: file exists");
  EXPECT_EQ(PathError("read", "/x", std::make_error_code(std::io_errc::stream))->Message(),
            "read /x: " + std::make_error_code(std::io_errc::stream).message());
}

// No link is followed or copied, wherever it points; pipes are left out
// (reading one would wait forever); modes travel with files and folders; a
// copy inside its source does not copy itself; a second copy replaces files,
// read-only ones too.
TEST(CopyTree, CopiesFilesAndFoldersButNoLinks) {
  TempDir from;
  TempDir outside;
  const std::string& root = from.path();
  fs::create_directories(root + "/src/p");
  std::ofstream(root + "/src/p/data.txt") << "data";
  std::ofstream(root + "/src/p/run.sh") << "#!/bin/sh\n";
  fs::permissions(root + "/src/p/run.sh", fs::perms(0750));
  std::ofstream(root + "/src/p/fixed.txt") << "fixed";
  fs::permissions(root + "/src/p/fixed.txt", fs::perms(0444));
  fs::permissions(root + "/src/p", fs::perms(0750));
  std::ofstream(outside.path() + "/secret.txt") << "secret";
  fs::create_symlink(outside.path() + "/secret.txt", root + "/src/p/outside.txt");
  fs::create_directory_symlink(outside.path(), root + "/src/outside");
  fs::create_symlink("data.txt", root + "/src/p/inside.txt");
  fs::create_directory_symlink("..", root + "/src/p/loop");
  ASSERT_EQ(::mkfifo((root + "/pipe").c_str(), 0600), 0);

  const std::string to = root + "/build";
  // Bounded: a followed link cycle or a read pipe would never end.
  auto copied = std::async(std::launch::async, [&] { return CopyTree(root, to); });
  ASSERT_EQ(copied.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  ASSERT_EQ(copied.get(), nullptr);

  EXPECT_EQ(readAll(to + "/src/p/data.txt"), "data");
  EXPECT_EQ(fs::status(to + "/src/p/run.sh").permissions() & fs::perms::all, fs::perms(0750));
  EXPECT_EQ(fs::status(to + "/src/p").permissions() & fs::perms::all, fs::perms(0750));
  EXPECT_EQ(fs::status(to + "/src/p/fixed.txt").permissions() & fs::perms::all, fs::perms(0644));
  for (const char* left :
       {"/src/p/outside.txt", "/src/outside", "/src/p/inside.txt", "/src/p/loop", "/pipe", "/build"}) {
    EXPECT_FALSE(present(to + left)) << left;
  }
  EXPECT_EQ(readAll(outside.path() + "/secret.txt"), "secret");

  fs::permissions(root + "/src/p/fixed.txt", fs::perms(0644));
  std::ofstream(root + "/src/p/fixed.txt") << "new";
  fs::permissions(to + "/src/p/fixed.txt", fs::perms(0400));
  ASSERT_EQ(CopyTree(root, to), nullptr);
  EXPECT_EQ(readAll(to + "/src/p/fixed.txt"), "new");
}

// A link planted in the copy is replaced, never written through.
TEST(CopyTree, DoesNotWriteThroughLinksInTheCopy) {
  TempDir from;
  TempDir to;
  TempDir outside;
  std::ofstream(from.path() + "/a.txt") << "mine";
  std::ofstream(outside.path() + "/victim.txt") << "safe";
  fs::create_symlink(outside.path() + "/victim.txt", to.path() + "/a.txt");
  fs::create_directory_symlink(outside.path(), to.path() + "/d");
  fs::create_directory(from.path() + "/d");
  std::ofstream(from.path() + "/d/victim.txt") << "overwritten";

  ErrorPtr err = CopyTree(from.path(), to.path());
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Message(), "mkdir " + to.path() + "/d: file exists");
  EXPECT_EQ(readAll(to.path() + "/a.txt"), "mine");
  EXPECT_FALSE(fs::is_symlink(to.path() + "/a.txt"));
  EXPECT_EQ(readAll(outside.path() + "/victim.txt"), "safe");
}

TEST(CopyTree, SourceMustBeAFolder) {
  TempDir dir;
  std::ofstream(dir.path() + "/file") << "x";
  fs::create_directory_symlink(dir.path(), dir.path() + "/link");
  const std::pair<std::string, std::string> cases[] = {
      {dir.path() + "/missing", "lstat " + dir.path() + "/missing: no such file or directory"},
      {dir.path() + "/file", "copy " + dir.path() + "/file: not a directory"},
      {dir.path() + "/link", "copy " + dir.path() + "/link: not a directory"},
  };
  for (const auto& [from, want] : cases) {
    ErrorPtr err = CopyTree(from, dir.path() + "/copy");
    ASSERT_NE(err, nullptr) << from;
    EXPECT_EQ(err->Message(), want);
    EXPECT_FALSE(present(dir.path() + "/copy"));
  }
}

}  // namespace
}  // namespace quillmark::base
