// Tests of the update look-up against a small HTTP server on 127.0.0.1.
#include "cmd/quillmark-local/cmd/update.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/time.h"
#include "log/log.h"

namespace quillmark::cmd::quillmark_local::cmd {
namespace {

namespace fs = std::filesystem;

// Answers every request with one fixed response, or never answers (hang).
class VersionServer {
 public:
  VersionServer(std::string response, bool hang = false) : response_(std::move(response)), hang_(hang) {
    // The port is left at zero, so the system picks a free one, and getsockname reads it back for
    // Source(). The thread starts last, once the socket is ready for it.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd_, 8), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // The thread must have ended before the socket is closed, as serve() still polls and accepts on
  // it.
  ~VersionServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  std::string Source() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Requests() const { return requests_; }
  std::string LastPath() const { return lastPath_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // Waits at most 50 milliseconds at a time, so that a stop is noticed even when no request
      // comes in.
      if (::poll(&p, 1, 50) <= 0) continue;
      int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string request;
      char buffer[1024];
      // A request may arrive in pieces, so it is read up to the blank line that ends its headers.
      // A GET has no body to wait for.
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      // Counted before the answer goes out, so a client that has its answer finds its request in
      // the count.
      ++requests_;
      std::istringstream line(request);
      std::string method;
      // Splits "GET /local/latest/version HTTP/1.1" at the blanks: the first word is the method
      // and the second the path.
      line >> method >> lastPath_;
      // Keeps the connection open without a word, so the client runs into its own time limit. It
      // ends once the destructor sets stop_.
      if (hang_) {
        while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      } else {
        [[maybe_unused]] ssize_t n = ::write(client, response_.data(), response_.size());
      }
      ::close(client);
    }
  }

  std::string response_;
  bool hang_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::string lastPath_;
  std::thread thread_;
};

// The length tells the client where the body ends, and "Connection: close" matches the server,
// which closes after one answer.
std::string ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Gives each test an empty share folder of its own name and collects the log in records_, so that
// a test can compare the exact text.
class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    share_ = ::testing::TempDir() + "qm-update-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(share_);
    fs::create_directories(share_);
    savedLevel_ = log::GetLevel();
    log::SetLevel(log::Level::Info);
    log::SetFormatter(std::make_shared<log::PlainTextFormatter>());
    // The output function holds a pointer to this fixture, so TearDown has to reset the log before
    // the fixture is gone.
    log::SetOutput([this](std::string_view record) { records_ += record; });
  }
  void TearDown() override {
    log::Reset();
    log::SetLevel(savedLevel_);
    fs::remove_all(share_);
  }
  void writeStamp(const std::string& text) { std::ofstream(share_ + "/lastUpdateChecked") << text; }
  std::string stamp() const {
    std::ifstream in(share_ + "/lastUpdateChecked");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Written with offset zero, whereas the program writes the local offset; the comparison uses the
  // seconds since 1970, so the offset makes no difference.
  static std::string hoursAgo(int hours) {
    auto t = std::chrono::system_clock::now() - std::chrono::hours(hours);
    return base::FormatRFC3339(base::Time{std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count(),
                                          0, 0},
                               true);
  }

  std::string share_;
  std::string records_;
  log::Level savedLevel_ = log::Level::Info;
};

TEST_F(UpdateTest, SameAndOtherPublishedVersions) {
  // The body ends in a line feed, so the versions match only if it has been trimmed.
  VersionServer same(ok("1.2.3\n"));
  UpdateCheck check = CheckForUpdate(share_, "1.2.3", same.Source());
  EXPECT_EQ(check.err, nullptr);
  EXPECT_TRUE(check.lookedUp);
  EXPECT_FALSE(check.newer);
  EXPECT_EQ(same.LastPath(), "/local/latest/version");
  EXPECT_EQ(records_, "Checking for updates\nLatest version already installed\n");
  EXPECT_TRUE(base::ParseRFC3339(stamp()).ok()) << stamp();

  // The first look-up has just written a fresh stamp, which would hold back the second one.
  fs::remove(share_ + "/lastUpdateChecked");
  records_.clear();
  VersionServer other(ok("1.2.2"));  // an older one counts too
  check = CheckForUpdate(share_, "1.2.3", other.Source());
  EXPECT_EQ(check.err, nullptr);
  EXPECT_TRUE(check.newer);
  // Standard error is no terminal under the test runner: no colour codes.
  EXPECT_EQ(records_,
            "Checking for updates\nThere is a new version of quillmark available! Please run `quillmark update`.\n");
}

TEST_F(UpdateTest, TheStampDecidesWhetherALookUpIsDue) {
  VersionServer server(ok("1.2.3"));
  writeStamp(hoursAgo(1));
  UpdateCheck check = CheckForUpdate(share_, "1.2.3", server.Source());
  EXPECT_FALSE(check.lookedUp);
  // The server's own count shows that no request was sent, not merely that none was reported.
  EXPECT_EQ(server.Requests(), 0);
  EXPECT_EQ(records_, "");

  writeStamp(hoursAgo(7));
  check = CheckForUpdate(share_, "1.2.3", server.Source());
  EXPECT_TRUE(check.lookedUp);
  EXPECT_EQ(server.Requests(), 1);

  // A stamp that is no time counts as due and is rewritten.
  writeStamp("garbage");
  check = CheckForUpdate(share_, "1.2.3", server.Source());
  EXPECT_TRUE(check.lookedUp);
  EXPECT_EQ(check.err, nullptr);
  EXPECT_TRUE(base::ParseRFC3339(stamp()).ok()) << stamp();

  // Development builds and builds without update source never look.
  fs::remove(share_ + "/lastUpdateChecked");
  EXPECT_FALSE(CheckForUpdate(share_, "development", server.Source()).lookedUp);
  EXPECT_FALSE(CheckForUpdate(share_, "1.2.3", "").lookedUp);
  // The two requests are those for the seven-hour-old stamp and for the unreadable one; the two
  // calls just above added none and wrote no stamp.
  EXPECT_EQ(server.Requests(), 2);
  EXPECT_FALSE(fs::exists(share_ + "/lastUpdateChecked"));
}

TEST_F(UpdateTest, FailuresAreReturnedAndTheStampStays) {
  VersionServer missing("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  UpdateCheck check = CheckForUpdate(share_, "1.2.3", missing.Source());
  ASSERT_NE(check.err, nullptr);
  EXPECT_EQ(check.err->Message(), "cannot download version file: status 404 Not Found");
  // No stamp means that the next run looks again at once.
  EXPECT_FALSE(fs::exists(share_ + "/lastUpdateChecked"));

  VersionServer hanging("", /*hang=*/true);
  auto start = std::chrono::steady_clock::now();
  // The limit of 300 milliseconds has to end this look-up, as the server never answers.
  base::Result<std::string> latest = VersionLatest(hanging.Source(), std::chrono::milliseconds(300));
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_NE(latest.err, nullptr);
  // Only the start is compared, because the rest is libcurl's own wording.
  EXPECT_EQ(latest.err->Message().rfind("cannot download version file: ", 0), 0u) << latest.err->Message();
  // The wide margin allows for a slow machine and still catches a look-up that hangs.
  EXPECT_LT(took, std::chrono::seconds(20));

  // A file address is not among the allowed protocols, so it must fail with an error and read
  // nothing.
  base::Result<std::string> refused = VersionLatest("file:///etc");
  ASSERT_NE(refused.err, nullptr);
  EXPECT_EQ(refused.err->Message().rfind("cannot download version file: ", 0), 0u);
}

}  // namespace
}  // namespace quillmark::cmd::quillmark_local::cmd
