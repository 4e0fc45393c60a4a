/*
 * Checks durations and time stamps against rows of a JSON table that is loaded once. Formatting
 * rows are compared as text, parsing rows by error text and value. A last test needs no table and
 * sends a time through the formatter and back.
 */
#include "base/time.h"

#include <gtest/gtest.h>

#include "base/testdata_util.h"

namespace quillmark::base {
namespace {

using testing::LoadTable;

const nlohmann::json& table() {
  static const nlohmann::json t = LoadTable("time.json");
  return t;
}

Time makeTime(int64_t sec, int64_t nsec, int32_t offset) {
  Time t;
  t.unix_seconds = sec;
  t.nanoseconds = static_cast<int32_t>(nsec);
  t.offset_seconds = offset;
  return t;
}

TEST(Duration, FormatMatchesGo) {
  for (const auto& c : table()["format_duration"]) {
    EXPECT_EQ(FormatDuration(Duration(std::stoll(c["ns"].get<std::string>()))), c["out"].get<std::string>());
  }
}

TEST(Duration, ParseMatchesGo) {
  for (const auto& c : table()["parse_duration"]) {
    std::string s = c["s"];
    auto r = ParseDuration(s);
    EXPECT_EQ(r.err ? r.err->Message() : "", c["err"].get<std::string>()) << s;
    // The value is compared after a failed parse as well, so such rows need an ns entry too.
    EXPECT_EQ(r.value.count(), std::stoll(c["ns"].get<std::string>())) << s;
  }
}

TEST(RFC3339, FormatMatchesGo) {
  for (const auto& c : table()["format_time"]) {
    Time t = makeTime(c["sec"], c["nsec"], c["offset"]);
    EXPECT_EQ(FormatRFC3339(t), c["rfc3339"].get<std::string>());
    EXPECT_EQ(FormatRFC3339(t, true), c["nano"].get<std::string>());
  }
}

TEST(RFC3339, ParseMatchesGo) {
  for (const auto& c : table()["parse_time"]) {
    std::string s = c["s"];
    auto r = ParseRFC3339(s, c["nano"].get<bool>());
    EXPECT_EQ(r.err ? r.err->Message() : "", c["err"].get<std::string>()) << s;
    // Unlike the durations, a time is compared only when parsing succeeded.
    if (r.ok()) {
      EXPECT_EQ(r.value, makeTime(c["sec"], c["nsec"], c["offset"])) << s;
    }
  }
}

TEST(RFC3339, RoundTripsWithNanoseconds) {
  // 120 ns needs leading zeros and loses a trailing one (".00000012"), and the negative offset
  // tests the sign in both directions.
  Time t = makeTime(1700000000, 120, -3600);
  auto back = ParseRFC3339(FormatRFC3339(t, true), true);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value, t);
}

}  // namespace
}  // namespace quillmark::base
