/*
 * Checks the string conversions against rows read from JSON tables, with a few fixed cases beside
 * them. The tests share one table, loaded on first use, and each picks its own section of it.
 * Arbitrary byte texts are stored as hex and doubles as bit patterns, so that JSON cannot change
 * them. Parsing tests compare the error text as well as the value.
 */
#include "base/strconv.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "base/testdata_util.h"

namespace quillmark::base {
namespace {

using testing::FromHex;
using testing::LoadTable;

// The table is parsed once, on the first call. If loading throws, the static stays unset and the
// next test tries again.
const nlohmann::json& table() {
  static const nlohmann::json t = LoadTable("strconv.json");
  return t;
}

TEST(Strconv, QuoteMatchesGo) {
  for (const auto& c : table()["quote"]) {
    std::string in = FromHex(c["in_hex"]);
    EXPECT_EQ(Quote(in), c["quote"].get<std::string>()) << c["in_hex"];
    EXPECT_EQ(QuoteToASCII(in), c["ascii"].get<std::string>()) << c["in_hex"];
  }
}

TEST(Strconv, IsPrintMatchesGoOnEveryRune) {
  // One flag per code point. Both ends of a range are included, so [65, 67] marks 65, 66 and 67.
  std::vector<bool> printable(0x110000, false);
  for (const auto& range : LoadTable("isprint.json")) {
    for (int64_t r = range[0]; r <= range[1].get<int64_t>(); ++r) printable[static_cast<size_t>(r)] = true;
  }
  int mismatches = 0;
  // Stopping after five mismatches keeps a wrong range from flooding the output.
  for (char32_t r = 0; r < 0x110000 && mismatches < 5; ++r) {
    if (IsPrint(r) != printable[r]) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(r);
      ++mismatches;
    }
  }
  // The first value past the last code point has no flag above, so it is checked apart.
  EXPECT_FALSE(IsPrint(0x110000));
}

TEST(Strconv, QuoteRuneMatchesGo) {
  for (const auto& c : table()["quote_rune"]) {
    auto r = static_cast<char32_t>(c["rune"].get<int64_t>());
    EXPECT_EQ(QuoteRune(r), c["quote"].get<std::string>()) << c["rune"];
    EXPECT_EQ(QuoteRuneToASCII(r), c["ascii"].get<std::string>()) << c["rune"];
  }
}

TEST(Strconv, UnquoteMatchesGo) {
  for (const auto& c : table()["unquote"]) {
    auto r = Unquote(FromHex(c["in_hex"]));
    EXPECT_EQ(r.ok(), c["ok"].get<bool>()) << FromHex(c["in_hex"]);
    if (r.ok()) {
      EXPECT_EQ(r.value, FromHex(c["out_hex"])) << FromHex(c["in_hex"]);
    }
    if (!r.ok()) {
      EXPECT_TRUE(Is(r.err, ErrSyntax()));
    }
  }
}

TEST(Strconv, UnquoteCharTail) {
  auto ch = UnquoteChar("\\u00e9rest", '"');
  EXPECT_EQ(ch.value, 0xE9u);
  EXPECT_TRUE(ch.multibyte);
  EXPECT_EQ(ch.tail, "rest");
  // An unescaped quote of the kind passed in must be refused.
  EXPECT_NE(UnquoteChar("\"", '"').err, nullptr);
}

TEST(Strconv, FormatIntMatchesGo) {
  for (const auto& c : table()["format_int"]) {
    int base = c["base"];
    // A row holds either uv or v, as decimal text; uv can go beyond the signed range.
    if (c.contains("uv")) {
      EXPECT_EQ(FormatUint(std::stoull(c["uv"].get<std::string>()), base), c["out"].get<std::string>());
    } else {
      EXPECT_EQ(FormatInt(std::stoll(c["v"].get<std::string>()), base), c["out"].get<std::string>());
    }
  }
  EXPECT_THROW((void)FormatInt(1, 1), InternalFailure);
}

TEST(Strconv, ParseIntMatchesGo) {
  for (const auto& c : table()["parse_int"]) {
    std::string s = c["s"];
    auto i = ParseInt(s, c["base"], c["bits"]);
    auto u = ParseUint(s, c["base"], c["bits"]);
    EXPECT_EQ(ErrorText(i.err), i.err ? c["int_err"].get<std::string>() : "<nil>") << s;
    // The check above passes when parsing succeeds although an error is expected, since both sides
    // are then "<nil>"; this one catches that.
    EXPECT_EQ(i.err == nullptr, c["int_err"].get<std::string>().empty()) << s;
    // Values are compared for failed parses too.
    EXPECT_EQ(std::to_string(i.value), c["int"].get<std::string>()) << s;
    EXPECT_EQ(u.err == nullptr, c["uint_err"].get<std::string>().empty()) << s;
    if (u.err) {
      EXPECT_EQ(u.err->Message(), c["uint_err"].get<std::string>()) << s;
    }
    EXPECT_EQ(std::to_string(u.value), c["uint"].get<std::string>()) << s;
  }
}

TEST(Strconv, ParseErrorsWrapTheirCause) {
  // 300 is well formed but above 127, the largest signed 8-bit value.
  EXPECT_TRUE(Is(ParseInt("300", 10, 8).err, ErrRange()));
  EXPECT_TRUE(Is(ParseFloat("x", 64).err, ErrSyntax()));
}

TEST(Strconv, FormatFloatMatchesGo) {
  for (const auto& c : table()["format_float"]) {
    double v = std::bit_cast<double>(std::stoull(c["bits"].get<std::string>(), nullptr, 16));
    std::string fmt = c["fmt"];
    EXPECT_EQ(FormatFloat(v, fmt[0], c["prec"], c["size"]), c["out"].get<std::string>())
        << v << " " << fmt << " prec " << c["prec"] << " size " << c["size"];
  }
}

TEST(Strconv, ParseFloatMatchesGo) {
  for (const auto& c : table()["parse_float"]) {
    std::string s = c["s"];
    auto r = ParseFloat(s, c["size"]);
    uint64_t want = std::stoull(c["bits"].get<std::string>(), nullptr, 16);
    // NaN has many bit patterns, so any of them will do. Other values are compared by bits, which
    // tells -0 from 0.
    if (std::isnan(std::bit_cast<double>(want))) {
      EXPECT_TRUE(std::isnan(r.value)) << s;
    } else {
      EXPECT_EQ(std::bit_cast<uint64_t>(r.value), want) << s << " size " << c["size"];
    }
    EXPECT_EQ(r.err ? r.err->Message() : "", c["err"].get<std::string>()) << s;
  }
}

TEST(Strconv, ParseBoolMatchesGo) {
  for (const auto& c : table()["parse_bool"]) {
    auto r = ParseBool(c["s"].get<std::string>());
    EXPECT_EQ(r.value, c["v"].get<bool>());
    EXPECT_EQ(r.err ? r.err->Message() : "", c["err"].get<std::string>());
  }
  EXPECT_EQ(FormatBool(true), "true");
}

TEST(Strconv, ShortestFloatsReadBack) {
  // The list includes the smallest subnormal and the largest finite double.
  for (double v : {0.1, 1.0 / 3, 5e-324, 1.7976931348623157e308, 123.456}) {
    EXPECT_EQ(ParseFloat(FormatFloat(v, 'g', -1, 64), 64).value, v);
  }
}

}  // namespace
}  // namespace quillmark::base
