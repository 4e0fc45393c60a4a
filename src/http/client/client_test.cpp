/*
 * Runs GetBody and DownloadFile through the real libcurl transport against a LoopbackServer, so
 * status handling, the size cap, time-outs and file replacement are tested together. The fixture
 * gives each test a temporary folder and sets small limits, which are process-wide and therefore
 * put back afterwards. The main test sends each prepared answer through both functions and
 * compares the returned body or error with what is left on disk. The others cover a refused
 * connection, an unusable target folder, a scheme that is not allowed and the mode of the new
 * file.
 */
#include "http/client/client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "http/client/loopback_server_test.h"
#include "model/errors/errors.h"

namespace quillmark::http::client {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::LoopbackServer;

// A file that cannot be opened gives an empty string, the same as an empty file, so existence has
// to be checked separately.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable string, which then holds
    // the folder's real name.
    std::string tmpl = (fs::temp_directory_path() / "qm-http-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    Options options;
    options.ConnectTimeout = std::chrono::seconds(5);
    // These limits belong with the answers in the test below: 3 s is well short of the 20 s delay
    // of /slow, and 1000 bytes is one less than the body of /huge.
    options.TotalTimeout = std::chrono::seconds(3);
    options.MaxBodyBytes = 1000;
    SetOptions(options);
  }
  void TearDown() override {
    SetOptions(Options{});
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string dir_;
};

// Each case asks for one path; the answer decides what GetBody returns and
// whether DownloadFile leaves a file.
TEST_F(ClientTest, AnswersDecideBodyAndFile) {
  LoopbackServer server;
  server.Set("/ok", Answer{200, "the body"});
  server.Set("/empty", Answer{200, ""});
  // This answer has a body, so the sink sees the 404 and stops the request. /moved has none, so
  // its sink never runs and the status is checked only after Get returns. Both must end in
  // ErrUnexpectedStatus.
  server.Set("/gone", Answer{404, "missing"});
  server.Set("/moved", Answer{500, ""});
  server.Set("/slow", Answer{200, "late", std::chrono::seconds(20)});
  server.Set("/huge", Answer{200, std::string(1001, 'x')});
  struct Case {
    std::string path;
    std::string body;      // when ok
    base::ErrorPtr cause;  // a named cause of the failure, or null
    bool ok;
  } cases[] = {
      {"/ok", "the body", nullptr, true},
      {"/empty", "", nullptr, true},
      {"/gone", "", ErrUnexpectedStatus, false},
      {"/moved", "", ErrUnexpectedStatus, false},
      {"/slow", "", nullptr, false},
      {"/huge", "", ErrBodyTooLarge, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto body = GetBody(server.URL(c.path));
    EXPECT_EQ(body.ok(), c.ok) << base::ErrorText(body.err);
    if (c.ok) {
      EXPECT_EQ(body.value, c.body);
    }
    if (c.cause != nullptr) {
      EXPECT_TRUE(model::errors::ContainsError(body.err, c.cause)) << base::ErrorText(body.err);
    }

    // An earlier file stays whole unless the download succeeds.
    std::string file = dir_ + "/file";
    { std::ofstream(file) << "earlier"; }
    base::ErrorPtr err = DownloadFile(server.URL(c.path), file);
    EXPECT_EQ(err == nullptr, c.ok) << base::ErrorText(err);
    EXPECT_EQ(readAll(file), c.ok ? c.body : "earlier");
    EXPECT_FALSE(fs::exists(file + ".part"));
    // The second download starts with no file at the target, to show that a failure does not
    // create one either.
    fs::remove(file);
    err = DownloadFile(server.URL(c.path), file);
    EXPECT_EQ(fs::exists(file), c.ok);
  }
  EXPECT_EQ(base::ErrorText(GetBody(server.URL("/gone")).err),
            "GET " + server.URL("/gone") + ": unexpected HTTP status 404");
}

TEST_F(ClientTest, RefusedConnectionAndMissingFolderFail) {
  std::string url;
  {
    LoopbackServer server;
    url = server.URL("/ok");
  }
  // Nobody listens on the port any more.
  EXPECT_NE(GetBody(url).err, nullptr);
  EXPECT_NE(DownloadFile(url, dir_ + "/file"), nullptr);
  EXPECT_FALSE(fs::exists(dir_ + "/file"));

  LoopbackServer server;
  server.Set("/ok", Answer{200, "x"});
  EXPECT_NE(DownloadFile(server.URL("/ok"), dir_ + "/no/folder/file"), nullptr);
  // Only http and https are fetched.
  EXPECT_NE(GetBody("file:///etc/hostname").err, nullptr);
}

TEST_F(ClientTest, DownloadedFileTakesUmaskedMode) {
  LoopbackServer server;
  server.Set("/ok", Answer{200, "x"});
  // The file is created with 0666, and 0666 without the bits of 022 is 0644. The umask belongs to
  // the whole process, so it is restored before an assertion can leave the test.
  mode_t old = ::umask(022);
  base::ErrorPtr err = DownloadFile(server.URL("/ok"), dir_ + "/file");
  ::umask(old);
  ASSERT_EQ(err, nullptr);
  struct stat info {};
  ASSERT_EQ(::stat((dir_ + "/file").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644U);
}

}  // namespace
}  // namespace quillmark::http::client
