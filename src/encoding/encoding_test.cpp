// The encodings, their registries and the plain JSON functions.
#include "encoding/encoding.h"

#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

namespace quillmark::encoding {
namespace {

// Encodings are compared by address: the lookup by number, the content-type map and NewEncoding
// must all lead to the same shared objects.
TEST(EncodingTest, Registries) {
  EXPECT_EQ(&NewEncoding(), NewEncodingByType(TypeGob).value);
  auto [json, err] = NewEncodingByType(1);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(json->ContentType(), "application/json");
  EXPECT_EQ(json->Type(), TypeJSON);
  EXPECT_EQ(NewEncoding().ContentType(), "application/x-gob");
  auto missing = NewEncodingByType(2);
  // A failed lookup has to give both a null value and the sentinel itself, since the next check
  // compares error pointers, not texts.
  EXPECT_EQ(missing.value, nullptr);
  EXPECT_EQ(missing.err, ErrUnsupportedEncoding);
  EXPECT_EQ(base::ErrorText(missing.err), "unsupported encoding");
  EXPECT_EQ(ContentTypes().at("application/json"), json);
  EXPECT_EQ(ContentTypes().at("application/x-gob"), &NewEncoding());
  EXPECT_EQ(Types().size(), 2u);
}

TEST(EncodingTest, JSONEncodingEscapesAndEndsWithANewline) {
  const Encoding& json = *NewEncodingByType(TypeJSON).value;
  EXPECT_EQ(json.EncodeString(Value("a<b")).value, "\"a\\u003cb\"\n");
  Value record = Value::object();
  record["Name"] = "x&y";
  record["Age"] = 3;  // records keep their member order
  EXPECT_EQ(json.EncodeString(record).value, "{\"Name\":\"x\\u0026y\",\"Age\":3}\n");
  std::ostringstream out;
  auto encoder = json.NewEncoder(out);
  ASSERT_EQ(encoder->Encode(Value(1)), nullptr);
  ASSERT_EQ(encoder->Encode(Value::array({true})), nullptr);
  EXPECT_EQ(out.str(), "1\n[true]\n");
  EXPECT_EQ(JSONMarshal(record).value, "{\"Name\":\"x\\u0026y\",\"Age\":3}");
  EXPECT_EQ(JSONMarshalIndent(record, "", "\t").value, "{\n\t\"Name\": \"x\\u0026y\",\n\t\"Age\": 3\n}");
  // JSON has no notation for NaN. The library's own dump would write null for it, so JSONMarshal
  // has to detect the case itself.
  EXPECT_NE(JSONMarshal(Value(std::nan(""))).err, nullptr);
}

TEST(EncodingTest, JSONDecodingReadsTheFirstValueButUnmarshalWantsOne) {
  Value v;
  EXPECT_NE(JSONUnmarshal("1 2", v), nullptr);
  ASSERT_EQ(NewEncodingByType(TypeJSON).value->DecodeString("1 2", v), nullptr);
  EXPECT_EQ(v, Value(1));
  ASSERT_EQ(JSONUnmarshal(" {\"a\":[1,null]} \n", v), nullptr);
  EXPECT_EQ(v["a"][1], Value(nullptr));
  EXPECT_NE(JSONUnmarshal("{\"a\":", v), nullptr);
  EXPECT_NE(JSONUnmarshal(std::string(100000, '['), v), nullptr);  // too deep, not a crash
}

TEST(EncodingTest, BinaryEncodingRoundTripsAndIsStable) {
  const Encoding& gob = NewEncoding();
  Value record = Value::object();
  record["Packages"] = Value::array({Value::array({"*ast.Identifier", "x", Value::array({0, 0})})});
  // 2^63 is one more than the largest int64_t, so it survives only if unsigned numbers are kept
  // apart from signed ones.
  record["Size"] = uint64_t{1} << 63;
  record["Neg"] = -5;
  // The byte 0xff cannot occur in valid UTF-8; the binary encoding must still return it unchanged.
  record["Text"] = "a\xff";
  auto [bytes, err] = gob.EncodeBytes(record);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(bytes, gob.EncodeBytes(record).value);
  Value back;
  ASSERT_EQ(gob.DecodeBytes(bytes, back), nullptr);
  EXPECT_EQ(back, record);
  EXPECT_EQ(gob.EncodeString(record).value, std::string(bytes.begin(), bytes.end()));

  // A stream carries its header once and any number of values.
  std::stringstream stream;
  auto encoder = gob.NewEncoder(stream);
  ASSERT_EQ(encoder->Encode(record), nullptr);
  // The encoder has to remember that the header is already out, because the second Decode expects
  // a value right where the first one ended.
  ASSERT_EQ(encoder->Encode(Value("second")), nullptr);
  auto decoder = gob.NewDecoder(stream);
  ASSERT_EQ(decoder->Decode(back), nullptr);
  EXPECT_EQ(back, record);
  ASSERT_EQ(decoder->Decode(back), nullptr);
  EXPECT_EQ(back, Value("second"));
  EXPECT_NE(decoder->Decode(back), nullptr);  // end of stream
}

TEST(EncodingTest, BadBinaryInputIsAnError) {
  const Encoding& gob = NewEncoding();
  std::string good = gob.EncodeString(Value::array({1, "two", Value::object({{"k", 3.5}})})).value;
  std::string header = good.substr(0, kGobMagic.size() + 1);
  std::string oldVersion = good;
  // Index 4 is the version byte. It goes from 1 to 2 while everything behind it stays valid, so
  // only the version can cause the error.
  oldVersion[kGobMagic.size()] = static_cast<char>(kGobFormatVersion + 1);
  Value v;
  ErrorPtr err = gob.DecodeString(oldVersion, v);
  EXPECT_TRUE(base::Is(err, ErrUnsupportedFormatVersion)) << base::ErrorText(err);
  // The handmade cases put raw CBOR behind a valid header to get past its checks. 0x9b announces
  // an array with an eight-byte count, 0x7a a text with a four-byte length, and each 0x81 opens an
  // array of one element, 100000 deep against a limit of 6000.
  const std::string cases[] = {
      "",
      "QMR",
      "XXXX" + good.substr(4),
      good + "\x01",                               // trailing bytes
      header + "\x9b\xff\xff\xff\xff\xff\xff\xff\xff",  // array of 2^64-1 elements
      header + "\x7a\xff\xff\xff\xf0" + "abc",     // text of 4 GiB, 3 bytes there
      header + std::string(100000, '\x81') + "\x01",  // nested too deeply
      header + "\xc1\x00",                         // a tag
  };
  for (const auto& c : cases) EXPECT_NE(gob.DecodeString(c, v), nullptr) << c.size();
  // Each proper prefix is tried, from the empty one to the one lacking just the last byte.
  for (size_t cut = 0; cut < good.size(); ++cut) EXPECT_NE(gob.DecodeString(good.substr(0, cut), v), nullptr) << cut;
}

}  // namespace
}  // namespace quillmark::encoding
