// Tests of the logger: start-up level, level filter, formatters.
#include "log/log.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <sstream>
#include <string>
#include <vector>

namespace quillmark::log {
namespace {

// Captures records for one test and puts the logger back afterwards.
class LogTest : public ::testing::Test {
 protected:
  // Only the output is replaced; the formatter stays JSON, so tests that compare bare message
  // lines set PlainTextFormatter themselves.
  void SetUp() override {
    saved_level_ = GetLevel();
    SetOutput([this](std::string_view record) { records_.emplace_back(record); });
  }
  // The captured output points at this fixture, so Reset must drop it before the object goes away.
  // Reset keeps the level, which is why that is put back separately.
  void TearDown() override {
    Reset();
    SetLevel(saved_level_);
  }
  std::vector<std::string> records_;
  Level saved_level_ = Level::Info;
};

// Declared first so that it runs before any test changes the level.
TEST(LogStartupTest, LevelFollowsTheEnvironmentAtLoad) {
  // Compares with the rule applied to the current environment rather than with a fixed level, so
  // the test holds whatever variables the test run was started with.
  EXPECT_EQ(GetLevel(), StartupLevel(std::getenv("QUILLMARK_LOG_DEBUG"), std::getenv("QUILLMARK_LOG_VERBOSE")));
}

// Covers the two parts of the rule: which texts count as on, and that the first value wins over
// the second. The comparison is with the whole text, so "00" and " false" are on although "0" and
// "false" are off.
TEST(LogStartupTest, StartupLevelRules) {
  struct Case {
    const char* debug;
    const char* verbose;
    Level want;
  };
  const Case cases[] = {
      {nullptr, nullptr, Level::Warning},
      {"", "", Level::Warning},
      {"0", nullptr, Level::Warning},
      {"false", nullptr, Level::Warning},
      {"FALSE", nullptr, Level::Warning},
      {"FaLsE", nullptr, Level::Warning},
      {"1", nullptr, Level::Debug},
      {"true", nullptr, Level::Debug},
      {"00", nullptr, Level::Debug},
      {"no", nullptr, Level::Debug},
      {" false", nullptr, Level::Debug},  // not trimmed
      {"false ", nullptr, Level::Debug},
      {nullptr, "1", Level::Info},
      {"false", "yes", Level::Info},
      {"0", "0", Level::Warning},
      {nullptr, "False", Level::Warning},
      {"1", "1", Level::Debug},
      {"on", "false", Level::Debug},
  };
  for (const Case& c : cases) {
    // An unset value is a null pointer, which must not be streamed as text, so the failure message
    // names it instead.
    EXPECT_EQ(StartupLevel(c.debug, c.verbose), c.want)
        << "debug=" << (c.debug ? c.debug : "<unset>") << " verbose=" << (c.verbose ? c.verbose : "<unset>");
  }
}

// Runs the same three calls at each level. The warning row expects the same as the error row
// because no call here writes a warning record; info adds "i" and debug adds "d".
TEST_F(LogTest, LevelFiltersRecords) {
  SetFormatter(std::make_shared<PlainTextFormatter>());
  struct Case {
    void (*set)();
    std::vector<std::string> want;
    bool debug;
  };
  const Case cases[] = {
      {LevelError, {"e\n"}, false},
      {LevelWarn, {"e\n"}, false},
      {LevelInfo, {"e\n", "i\n"}, false},
      {LevelDebug, {"e\n", "i\n", "d\n"}, true},
  };
  for (const Case& c : cases) {
    // Drops the previous row's records, so that each row is compared with its own output alone.
    records_.clear();
    c.set();
    EXPECT_EQ(IsLevelDebug(), c.debug);
    Error("e");
    Info("i");
    Debug("d");
    EXPECT_EQ(records_, c.want);
  }
}

TEST_F(LogTest, FacadeFormatsMessages) {
  SetFormatter(std::make_shared<PlainTextFormatter>());
  LevelDebug();
  Errorf("%s has %d", "x", 3);
  Infof("[%s]", std::string("y"));
  Debugf("no args");
  // Spaces only between operands when neither is a text.
  Info("a", 1, 2, "b", true, "c");
  // With no operands Sprint returns an empty text, and the record is still written as a bare line
  // feed.
  Info();
  EXPECT_EQ(records_, (std::vector<std::string>{"x has 3\n", "[y]\n", "no args\n", "a1 2btruec\n", "\n"}));
}

// A quoted text cannot steer the terminal: control characters reach the
// output escaped, the layout's line feeds and tabs and UTF-8 text as they are.
TEST_F(LogTest, ControlCharactersAreEscapedAtTheOutput) {
  SetFormatter(std::make_shared<PlainTextFormatter>());
  LevelInfo();
  // The control characters arrive through an argument. Write escapes the finished message, after
  // formatting, so arguments are covered as well as the format text.
  Infof("%s: found 1 symbols", "a\x1b[2Jb\rc\x07\x7fé.go");
  Info("summary\n\tdetail");
  EXPECT_EQ(records_,
            (std::vector<std::string>{"a\\x1b[2Jb\\x0dc\\x07\\x7fé.go: found 1 symbols\n", "summary\n\tdetail\n"}));
  // With lineBreaks set, the line feed (0x0a) and the tab (0x09) lose their exemption.
  EXPECT_EQ(Escape("a\nb\tc", true), "a\\x0ab\\x09c");
  records_.clear();
  // With escape false the colour codes reach the output unchanged; only the formatter's line feed
  // is added.
  Write(Level::Info, "\x1b[0;102mours\x1b[0m", /*escape=*/false);
  EXPECT_EQ(records_, std::vector<std::string>{"\x1b[0;102mours\x1b[0m\n"});
}

// Whether text is an RFC 3339 time at second precision: 2006-01-02T15:04:05Z
// or with an offset such as +01:00.
bool isRFC3339(const std::string& text) {
  // In this pattern d stands for a digit and every other character for itself. Its 19 characters
  // leave the zone as the rest: "Z" or six characters such as "+01:00". Only the shape is checked,
  // so a month of 99 would pass.
  const std::string digits = "dddd-dd-ddTdd:dd:dd";
  if (text.size() < digits.size()) return false;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (digits[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != digits[i]) return false;
  }
  std::string zone = text.substr(digits.size());
  if (zone == "Z") return true;
  return zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && std::isdigit(static_cast<unsigned char>(zone[1])) &&
         std::isdigit(static_cast<unsigned char>(zone[2])) && zone[3] == ':' &&
         std::isdigit(static_cast<unsigned char>(zone[4])) && std::isdigit(static_cast<unsigned char>(zone[5]));
}

TEST_F(LogTest, JSONRecords) {
  LevelDebug();
  // Also shows that Reset keeps the level: the debug record below is still written. It puts the
  // output back to standard error, so the capture has to be installed again.
  Reset();  // JSON formatter
  SetOutput([this](std::string_view record) { records_.emplace_back(record); });
  Errorf("fail <%s> & \"q\"\n\t%s", "x", std::string("bad\xff utf8 \xE2\x80\xA8"));
  Debug("d");
  ASSERT_EQ(records_.size(), 2u);
  const std::string heads[] = {
      R"({"level":"error","msg":"fail \u003cx\u003e \u0026 \"q\"\n\tbad\ufffd utf8 \u2028","time":")",
      R"({"level":"debug","msg":"d","time":")",
  };
  for (size_t i = 0; i < 2; ++i) {
    const std::string& got = records_[i];
    ASSERT_EQ(got.substr(0, heads[i].size()), heads[i]);
    const std::string tail = "\"}\n";
    // Guards the unsigned subtraction below, which would wrap round if the record were shorter
    // than head and tail together.
    ASSERT_GT(got.size(), heads[i].size() + tail.size());
    EXPECT_EQ(got.substr(got.size() - tail.size()), tail);
    std::string time = got.substr(heads[i].size(), got.size() - heads[i].size() - tail.size());
    EXPECT_TRUE(isRFC3339(time)) << time;
  }
}

TEST_F(LogTest, StreamOutput) {
  std::ostringstream stream;
  // Takes the place of the fixture's capture, so the record goes to the stream and not to
  // records_.
  SetOutput(stream);
  SetFormatter(std::make_shared<PlainTextFormatter>());
  LevelInfo();
  Info("to the stream");
  EXPECT_EQ(stream.str(), "to the stream\n");
  Reset();  // back to standard error before the stream goes away
}

TEST_F(LogTest, LogFileIsTheUsersAloneAndEmptiedWhenPresent) {
  std::string dir = ::testing::TempDir() + "qm-log-file-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string path = dir + "/run.log";
  { std::ofstream(path) << "old content\n"; }
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  mode_t oldMask = ::umask(0);  // the mode must not depend on the caller's umask
  std::string fresh = dir + "/fresh.log";
  ASSERT_EQ(OpenLogFile(fresh), nullptr);
  ::umask(oldMask);
  SetFormatter(std::make_shared<PlainTextFormatter>());
  SetLevel(Level::Info);
  Infof("first %d", 1);
  EXPECT_EQ(std::filesystem::status(fresh).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Opened while fresh.log is still the log file: the call closes that one and moves the output
  // over, so "second" must appear in run.log only.
  ASSERT_EQ(OpenLogFile(path), nullptr);
  Infof("second");
  ASSERT_EQ(CloseLogFile(), nullptr);
  // The output left by CloseLogFile discards records, so this must show up in neither file.
  Infof("dropped");
  // A second close finds no open file and reports no error.
  ASSERT_EQ(CloseLogFile(), nullptr);
  std::stringstream a, b;
  a << std::ifstream(fresh).rdbuf();
  b << std::ifstream(path).rdbuf();
  EXPECT_EQ(a.str(), "first 1\n");
  EXPECT_EQ(b.str(), "second\n");
  // O_CREAT makes the file but not its directory, so the open fails and an error comes back.
  EXPECT_NE(OpenLogFile(dir + "/missing/x.log"), nullptr);
  std::filesystem::remove_all(dir);
}

TEST(LogHideTest, HideSensitiveInformationStartsOff) { EXPECT_FALSE(HideSensitiveInformation.load()); }

}  // namespace
}  // namespace quillmark::log
