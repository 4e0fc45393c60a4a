// Tests of the asset installation: fresh, repeated, repaired, concurrent.
#include "cmd/quillmark-local/cmd/install.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "language/java/ast/frontend.h"

namespace quillmark::cmd::quillmark_local::cmd {
namespace {

namespace fs = std::filesystem;

// Compresses the whole input with one deflate call, which works only because the output buffer is
// sized for the worst case before the call. A failing step marks the test as failed but does not
// leave the function.
std::string gzip(const std::string& data) {
  z_stream z{};
  // Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of its own wrapper,
  // so the result is what a ".gz" asset holds.
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives an upper limit for the compressed size. With the 64 spare bytes Z_FINISH
  // can end in a single call, which the Z_STREAM_END check below relies on.
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // The buffer was allocated for the worst case. Without the cut the asset would carry zero bytes
  // after the gzip trailer.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Gives the digest as 64 lowercase hex digits, the form treeFiles puts into the checksum list.
std::string sha256(const std::string& data) {
  unsigned char digest[32];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    static constexpr char digits[] = "0123456789abcdef";
    // The high four bits come first: a byte 0xaf gives index 10, "a", and then index 15, "f".
    hex += digits[digest[i] >> 4];
    hex += digits[digest[i] & 15];
  }
  return hex;
}

// A file that cannot be opened gives an empty string, so comparing with a non-empty expected text
// also proves that the file exists.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The mask drops the file type and keeps the permission bits together with set-user, set-group and
// sticky, so an unexpected special bit fails the comparison too.
fs::perms modeOf(const std::string& path) { return fs::status(path).permissions() & fs::perms::all; }

const std::string kTool = "#!/bin/sh\necho tool\n";
const std::string kData(100000, 'd');

// A tree like the program's: a compressed executable, compressed data, a
// plain file without mode entry, the mode list and the checksums.
std::map<std::string, std::string> treeFiles() {
  // Modes in the list are decimal: 493 is 0755 and 420 is 0644. The other lines test the reader
  // with a leading blank, a trailing blank, a mode that is no number, a line without a blank and
  // an empty line.
  return {
      {"static/bin/tool.gz", gzip(kTool)},
      {"static/build/cache/data.gob.gz", gzip(kData)},
      {"static/notes.txt", "plain"},
      {"static/permissions", "493 bin/tool\n 420 build/cache/data.gob \nabc notes.txt\nno-blank\n\n"},
      {"static/checksums", sha256(kTool) + " bin/tool\n" + sha256(kData) + " build/cache/data.gob\n"},
  };
}

// Gives each test its own share path, which does not exist yet, and the installation path below
// it. The helpers look at the folder from outside, so a test can tell an untouched installation
// from a replaced one.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the path keeps tests apart, and removing the folder first clears what an
    // aborted earlier run left.
    share_ = ::testing::TempDir() + "qm-install-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(share_);
    share_ += "/share";  // created by the installation
    install_ = InstallationPath(share_);
  }
  // share_ lies one level below the test's own folder, so the parent is removed to take both away.
  void TearDown() override { fs::remove_all(fs::path(share_).parent_path()); }

  // Names in the share directory other than the installation and the stamp.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(share_)) {
      if (e.path().filename() != "install") names.push_back(e.path().filename());
    }
    return names;
  }

  // Inode and change time of every entry of the installation.
  std::map<std::string, std::pair<ino_t, int64_t>> snapshot() const {
    // A file written again in place gets a new change time and a replaced one gets a new inode as
    // well, so equal snapshots mean that nothing was written.
    std::map<std::string, std::pair<ino_t, int64_t>> out;
    auto add = [&](const std::string& p) {
      struct stat st {};
      ::lstat(p.c_str(), &st);
      // Seconds and nanoseconds are joined in one 64-bit number, so two writes within the same
      // second still differ.
      out[p] = {st.st_ino, st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
    };
    // The recursive iterator yields only what lies below its starting folder, so the installation
    // folder itself is added by hand.
    add(install_);
    for (const auto& e : fs::recursive_directory_iterator(install_)) add(e.path());
    return out;
  }

  std::string share_;
  std::string install_;
};

TEST_F(InstallTest, FreshShareIsInstalledOnceAndASecondRunWritesNothing) {
  FileTree tree(treeFiles());
  ASSERT_EQ(UnpackEmbeddedFiles(share_, tree, "1.2.3"), nullptr);

  EXPECT_EQ(readFile(install_ + "/bin/tool"), kTool);
  EXPECT_EQ(readFile(install_ + "/build/cache/data.gob"), kData);
  EXPECT_EQ(readFile(install_ + "/notes.txt"), "plain");
  EXPECT_EQ(readFile(install_ + "/version"), "1.2.3");
  EXPECT_EQ(VersionInstalled(install_), "1.2.3");
  EXPECT_EQ(modeOf(install_ + "/bin/tool"), fs::perms(0755));
  EXPECT_EQ(modeOf(install_ + "/build/cache/data.gob"), fs::perms(0644));
  EXPECT_EQ(modeOf(install_ + "/notes.txt"), fs::perms(0600));  // its mode line is malformed
  EXPECT_EQ(modeOf(install_ + "/permissions"), fs::perms(0600));
  EXPECT_EQ(modeOf(install_ + "/version"), fs::perms(0600));
  EXPECT_EQ(modeOf(install_), fs::perms(0700));
  EXPECT_EQ(modeOf(install_ + "/build/cache"), fs::perms(0700));
  EXPECT_TRUE(leftovers().empty());

  // Taken after the first run, so the comparison below covers the second run alone.
  auto before = snapshot();
  ASSERT_EQ(UnpackEmbeddedFiles(share_, tree, "1.2.3"), nullptr);
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(InstallTest, ChangedOrMissingFilesAndOtherVersionsReinstall) {
  FileTree tree(treeFiles());
  ASSERT_EQ(UnpackEmbeddedFiles(share_, tree, "1.2.3"), nullptr);

  // The temporary stream is closed at the end of this statement, so the damage is on disk before
  // the next call. The version file still says 1.2.3, which leaves the checksum as the only sign
  // of the change.
  std::ofstream(install_ + "/bin/tool", std::ios::trunc) << "corrupted";
  ASSERT_EQ(UnpackEmbeddedFiles(share_, tree, "1.2.3"), nullptr);
  EXPECT_EQ(readFile(install_ + "/bin/tool"), kTool);

  fs::remove(install_ + "/build/cache/data.gob");
  ASSERT_EQ(UnpackEmbeddedFiles(share_, tree, "1.2.3"), nullptr);
  EXPECT_EQ(readFile(install_ + "/build/cache/data.gob"), kData);

  // No checksum is listed for this file. It has to vanish because the changed version replaces the
  // folder as a whole, not file by file.
  std::ofstream(install_ + "/stray") << "from an older version";
  ASSERT_EQ(UnpackEmbeddedFiles(share_, tree, "1.3.0"), nullptr);
  EXPECT_EQ(VersionInstalled(install_), "1.3.0");
  EXPECT_FALSE(fs::exists(install_ + "/stray"));  // replaced whole
  EXPECT_TRUE(leftovers().empty());

  // A development build reinstalls every time.
  ASSERT_EQ(UnpackEmbeddedFiles(share_, tree, "development"), nullptr);
  // Both runs use the same version and the same assets, so any difference between the snapshots
  // comes from the second installation.
  auto before = snapshot();
  ASSERT_EQ(UnpackEmbeddedFiles(share_, tree, "development"), nullptr);
  EXPECT_NE(snapshot(), before);
  EXPECT_EQ(VersionInstalled(install_), "development");
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(InstallTest, ConcurrentFirstInstallsAllSucceed) {
  FileTree tree(treeFiles());
  constexpr int kRuns = 4;
  // Sized before the threads start and not resized afterwards, so each thread can write its own
  // element without a lock.
  std::vector<base::ErrorPtr> errors(kRuns);
  std::vector<std::thread> runs;
  for (int i = 0; i < kRuns; ++i) {
    // The index is captured by value because the loop changes it while earlier threads may still
    // be starting. Everything else is shared by reference and outlives the joins.
    runs.emplace_back([&, i] { errors[static_cast<size_t>(i)] = UnpackEmbeddedFiles(share_, tree, "1.2.3"); });
  }
  for (auto& t : runs) t.join();
  // The message is evaluated only when the comparison fails, so a null error is not dereferenced.
  for (const auto& err : errors) EXPECT_EQ(err, nullptr) << err->Message();
  EXPECT_EQ(readFile(install_ + "/bin/tool"), kTool);
  EXPECT_EQ(VersionInstalled(install_), "1.2.3");
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(InstallTest, ConcurrentProcessesInstallingAStaleFolderAllSucceed) {
  FileTree tree(treeFiles());
  // Leaves a complete installation of another version, so the children have to replace a folder
  // rather than create the first one.
  ASSERT_EQ(UnpackEmbeddedFiles(share_, tree, "1.0.0"), nullptr);
  std::vector<pid_t> children;
  for (int i = 0; i < 3; ++i) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // _Exit ends the child here, without running the rest of the test, the exit handlers or the
    // fixture's clean-up, which would delete the folder its siblings work in. The exit status
    // carries the result.
    if (pid == 0) std::_Exit(UnpackEmbeddedFiles(share_, tree, "2.0.0") == nullptr ? 0 : 1);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit status, so WIFEXITED is tested before the status is
    // read.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(VersionInstalled(install_), "2.0.0");
  EXPECT_EQ(readFile(install_ + "/build/cache/data.gob"), kData);
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(InstallTest, FailuresLeaveNoHalfInstallation) {
  auto files = treeFiles();
  files.erase("static/permissions");
  base::ErrorPtr err = UnpackEmbeddedFiles(share_, FileTree(files), "1.2.3");
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Message(), "cannot read permissions: open static/permissions: file does not exist");

  files = treeFiles();
  // Forty bytes keep the 10-byte gzip header and the start of the data. The asset therefore opens
  // normally and fails only while it is being unpacked.
  files["static/build/cache/data.gob.gz"] = gzip(kData).substr(0, 40);  // truncated
  err = UnpackEmbeddedFiles(share_, FileTree(files), "1.2.3");
  ASSERT_NE(err, nullptr);
  // rfind with position 0 tests for a prefix. The rest of the message names a temporary file whose
  // name differs from run to run.
  EXPECT_EQ(err->Message().rfind("cannot save file into shared directory: cannot copy to destination file ", 0), 0u)
      << err->Message();
  EXPECT_FALSE(fs::exists(install_));
  EXPECT_TRUE(leftovers().empty());

  files = treeFiles();
  // This is a complete gzip stream that unpacks without an error, so only the comparison with the
  // checksum of kTool can refuse it.
  files["static/bin/tool.gz"] = gzip("#!/bin/sh\necho other\n");  // not what the build recorded
  err = UnpackEmbeddedFiles(share_, FileTree(files), "1.2.3");
  ASSERT_NE(err, nullptr);
  EXPECT_NE(err->Message().find("checksum mismatch"), std::string::npos) << err->Message();
  EXPECT_FALSE(fs::exists(install_));
}

TEST_F(InstallTest, TheProgramsOwnAssets) {
  ASSERT_TRUE(EmbeddedFiles().ReadFile("static/bin/quillmark-go.gz").ok());
  ASSERT_EQ(UnpackEmbeddedFiles(share_, EmbeddedFiles(), "1.2.3"), nullptr);
  EXPECT_EQ(modeOf(install_ + "/bin/quillmark-go"), fs::perms(0755));
  EXPECT_GT(fs::file_size(install_ + "/bin/quillmark-go"), 100000u);
  EXPECT_EQ(modeOf(install_ + "/build/cache/dependency-golang-stdlib.gob"), fs::perms(0644));
  EXPECT_EQ(modeOf(install_ + "/build/cache/dependency-java-stdlib.gob"), fs::perms(0644));
  EXPECT_EQ(readFile(install_ + "/build/cache/dependency-java-stdlib.gob"),
            readFile(std::string(QUILLMARK_JAVA_JAR_DIR) + "/../../stdlib-cache/dependency-java-stdlib.gob"));
  EXPECT_EQ(modeOf(install_ + "/build/usr/share/java/FrontendJava.jar"), fs::perms(0644));
  EXPECT_EQ(readFile(install_ + "/build/usr/share/java/FrontendJava.jar"),
            readFile(std::string(QUILLMARK_JAVA_JAR_DIR) + "/FrontendJava.jar"));
  EXPECT_EQ(readFile(install_ + "/build/usr/share/java/CoverageRunner.jar"),
            readFile(std::string(QUILLMARK_JAVA_JAR_DIR) + "/../javacoverage/CoverageRunner.jar"));
  EXPECT_EQ(
      readFile(install_ + "/permissions"),
      "493 bin/quillmark-go\n420 build/cache/dependency-golang-stdlib.gob\n420 build/cache/dependency-java-stdlib.gob\n"
      "420 build/usr/share/java/FrontendJava.jar\n420 build/usr/share/java/CoverageRunner.jar\n"
      "420 build/usr/share/java/Quillmark.jar\n");
}

TEST(FileTreeTest, WalkOrderAndMissingEntries) {
  FileTree tree(std::map<std::string, std::string>{
      {"static/b/x", "1"}, {"static/a.gz", "2"}, {"static/b/a", "3"}, {"static/permissions", "4"}, {"other", "5"}});
  std::vector<std::string> visited;
  ASSERT_EQ(tree.Walk("static", [&](const std::string& path, bool isFolder) -> base::ErrorPtr {
    visited.push_back(path + (isFolder ? "/" : ""));
    return nullptr;
  }), nullptr);
  // Siblings come in name order and a folder comes before its content. "static/" itself is visited
  // first, and "other" is left out because it lies outside the folder walked.
  EXPECT_EQ(visited, (std::vector<std::string>{"static/", "static/a.gz", "static/b/", "static/b/a", "static/b/x",
                                               "static/permissions"}));
  EXPECT_EQ(tree.Walk("missing", [](const std::string&, bool) { return base::ErrorPtr(); })->Message(),
            "open missing: file does not exist");
  // A folder exists only as part of longer paths, so reading it as a file gives the same error as
  // a missing entry.
  EXPECT_EQ(tree.ReadFile("static/b").err->Message(), "open static/b: file does not exist");
}

TEST(InstallEnvironmentTest, SearchPathIsAppendedOnce) {
  const char* saved[] = {std::getenv("PATH"), std::getenv("QUILLMARK_JAVA_JAR_PATH"),
                         std::getenv("QUILLMARK_DEPENDENCY_CACHE_DIRECTORY_ALTERNATIVE_PATH")};
  std::string savedCopies[3];
  // setenv may invalidate the pointers getenv returned, so the texts are copied first. Afterwards
  // the old pointers serve only to tell an unset variable from an empty one.
  for (int i = 0; i < 3; ++i) savedCopies[i] = saved[i] != nullptr ? saved[i] : "";
  ::setenv("PATH", "/usr/bin:/bin", 1);
  ASSERT_EQ(SetInstallationEnvironment("/s/install"), nullptr);
  // The second call must find the element it added before, which the single "/s/install/bin" below
  // shows.
  ASSERT_EQ(SetInstallationEnvironment("/s/install"), nullptr);
  EXPECT_STREQ(std::getenv("PATH"), "/usr/bin:/bin:/s/install/bin");
  EXPECT_STREQ(std::getenv("QUILLMARK_JAVA_JAR_PATH"), "/s/install/build/usr/share/java");
  EXPECT_EQ(language::java::ast::JARFilePath(), "/s/install/build/usr/share/java/FrontendJava.jar");
  EXPECT_STREQ(std::getenv("QUILLMARK_DEPENDENCY_CACHE_DIRECTORY_ALTERNATIVE_PATH"), "/s/install/build/cache");
  ::unsetenv("PATH");
  // With PATH unset the result must not start with a colon, because an empty element would stand
  // for the current directory.
  ASSERT_EQ(SetInstallationEnvironment("/s/install"), nullptr);
  EXPECT_STREQ(std::getenv("PATH"), "/s/install/bin");
  const char* names[] = {"PATH", "QUILLMARK_JAVA_JAR_PATH", "QUILLMARK_DEPENDENCY_CACHE_DIRECTORY_ALTERNATIVE_PATH"};
  for (int i = 0; i < 3; ++i) {
    if (saved[i] != nullptr) {
      ::setenv(names[i], savedCopies[i].c_str(), 1);
    } else {
      ::unsetenv(names[i]);
    }
  }
}

}  // namespace
}  // namespace quillmark::cmd::quillmark_local::cmd
