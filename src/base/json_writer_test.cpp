/*
 * Checks the JSON writer against a table of recorded results for strings, floats and one whole
 * document, and against handwritten streaming calls. The streaming tests also cover the recorded
 * error for non-finite numbers and the exceptions raised on misuse.
 */
#include "base/json_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/testdata_util.h"

namespace quillmark::base {
namespace {

using testing::FromHex;

// Loaded on the first call and then shared by the tests, which must treat it as read-only.
const nlohmann::json& table() {
  static const nlohmann::json t = testing::LoadTable("json.json");
  return t;
}

TEST(JsonWriter, StringEscapingMatchesGo) {
  for (const auto& c : table()["strings"]) {
    EXPECT_EQ(QuoteJson(FromHex(c["in_hex"])), c["out"].get<std::string>()) << c["in_hex"];
  }
}

TEST(JsonWriter, FloatFormatMatchesGo) {
  for (const auto& c : table()["floats"]) {
    double v = std::bit_cast<double>(std::stoull(c["bits"].get<std::string>(), nullptr, 16));
    std::string want = c["out"];
    if (want.empty()) want = "null";  // Go refuses a float32 overflow to infinity
    EXPECT_EQ(FormatJsonFloat(v, c["size"]), want) << v << " size " << c["size"];
  }
}

TEST(JsonWriter, WholeValuesMatchMarshalAndMarshalIndent) {
  const auto& doc = table()["doc"];
  // ordered_json keeps the members in parsed order, which the comparison with the source text
  // needs.
  auto value = nlohmann::ordered_json::parse(doc["compact"].get<std::string>());
  EXPECT_EQ(MarshalJson(value).text, doc["compact"].get<std::string>());
  EXPECT_EQ(MarshalJson(value, "  ").text, doc["indent"].get<std::string>());
  EXPECT_EQ(MarshalJson(value, "\t", "> ").text, doc["prefixed"].get<std::string>());
  // nlohmann::json keeps members sorted, as Go writes maps.
  auto sorted = nlohmann::json::parse(R"({"b":1,"a":[]})");
  EXPECT_EQ(MarshalJson(sorted).text, R"({"a":[],"b":1})");
}

TEST(JsonWriter, StreamingKeepsNullAndEmptyListApart) {
  JsonWriter w("  ");
  w.BeginObject().Key("absent").Null().Key("empty").BeginArray().EndArray();
  w.Key("list").BeginArray().Int(1).Float(0.5).String("<").EndArray().EndObject();
  EXPECT_EQ(w.str(), "{\n  \"absent\": null,\n  \"empty\": [],\n  \"list\": [\n    1,\n    0.5,\n    \"\\u003c\"\n  ]\n}");
  EXPECT_EQ(w.err(), nullptr);
}

TEST(JsonWriter, RefusesWhatGoRefuses) {
  JsonWriter w;
  // Two values are refused, but the error stays that of the first one, the infinity.
  w.BeginArray().Float(INFINITY).Float(NAN).EndArray();
  EXPECT_EQ(w.str(), "[null,null]");
  ASSERT_NE(w.err(), nullptr);
  EXPECT_EQ(w.err()->Message(), table()["inf_error"].get<std::string>());

  // The failed Int writes nothing and leaves the object open, so EndArray then meets a level of
  // the wrong kind.
  JsonWriter misuse;
  misuse.BeginObject();
  EXPECT_THROW(misuse.Int(1), InternalFailure);  // a member needs a key
  EXPECT_THROW(misuse.EndArray(), InternalFailure);
}

}  // namespace
}  // namespace quillmark::base
