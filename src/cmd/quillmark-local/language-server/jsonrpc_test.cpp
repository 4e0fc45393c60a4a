/*
 * Exercises the message codec in both directions. Literal bodies go through Decode, and the tests
 * check the kind, ID and parameters of accepted messages, or the code, ID and reason of refused
 * ones. Encoders are compared with exact output strings, so member order and escaping are pinned
 * too.
 */
#include "cmd/quillmark-local/language-server/jsonrpc.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/pretty.h"

namespace quillmark::cmd::quillmark_local::language_server::jsonrpc {
namespace {

TEST(JsonRpc, DecodesRequestsNotificationsAndResponses) {
  auto d = Decode(R"({"jsonrpc":"2.0","id":7,"method":"initialize","params":{"a":1}})");
  ASSERT_TRUE(d.message);
  EXPECT_EQ(d.message->kind, Message::Kind::Request);
  EXPECT_EQ(d.message->id, ID(7));
  EXPECT_EQ(d.message->method, "initialize");
  EXPECT_EQ(d.message->params->dump(), R"({"a":1})");

  d = Decode(R"({"jsonrpc":"2.0","id":"abc","method":"x"})");
  ASSERT_TRUE(d.message);
  EXPECT_EQ(d.message->id, ID(std::string("abc")));
  // Absent parameters arrive as a JSON null value behind a valid pointer, so handlers can
  // dereference without checking.
  EXPECT_TRUE(d.message->params->is_null());

  d = Decode(R"({"jsonrpc":"2.0","id":null,"method":"exit"})");
  ASSERT_TRUE(d.message);
  EXPECT_EQ(d.message->kind, Message::Kind::Notification);

  d = Decode(R"({"jsonrpc":"2.0","id":-3,"result":null})");
  ASSERT_TRUE(d.message);
  EXPECT_EQ(d.message->kind, Message::Kind::Response);
  EXPECT_EQ(d.message->id, ID(-3));
  // This body has no "jsonrpc" member and is still accepted.
  d = Decode(R"({"id":5,"error":{"code":-32601,"message":"no"}})");
  ASSERT_TRUE(d.message);
  ASSERT_NE(d.message->error, nullptr);
  EXPECT_EQ(d.message->error->Code(), -32601);
  // Pins the log form as well: the absent result is left out rather than printed as empty.
  EXPECT_EQ(base::PrettyFormat(d.message->ToPretty()), R"(&jsonrpc2.Response{
    ID:    5,
    Error: &jsonrpc2.WireError{Code:-32601, Message:"no"},
})");
}

TEST(JsonRpc, MalformedBodiesGiveTheAnswerAndTheIDWhenItCanBeRead) {
  struct Case {
    const char* body;
    int64_t code;
    std::optional<ID> id;
  };
  // The ID column shows how far decoding got: broken JSON, a non-object or an unusable ID leaves
  // none, while a wrong version or a non-text method is still answered under the ID already read.
  const Case cases[] = {
      {R"({"id":1,"method":)", CodeParseError, std::nullopt},
      {"", CodeParseError, std::nullopt},
      {R"([{"id":1,"method":"x"}])", CodeInvalidRequest, std::nullopt},
      {R"({"id":1.5,"method":"x"})", CodeInvalidRequest, std::nullopt},
      {R"({"id":true,"method":"x"})", CodeInvalidRequest, std::nullopt},
      {R"({"id":18446744073709551615,"method":"x"})", CodeInvalidRequest, std::nullopt},
      {R"({"jsonrpc":"1.0","id":2,"method":"x"})", CodeInvalidRequest, ID(2)},
      {R"({"id":"s","method":5})", CodeInvalidRequest, ID(std::string("s"))},
      {R"({"id":3})", CodeInvalidRequest, ID(3)},
      {R"({"params":{}})", CodeInvalidRequest, std::nullopt},
  };
  for (const auto& c : cases) {
    auto d = Decode(c.body);
    ASSERT_FALSE(d.message) << c.body;
    auto rpc = base::As<Error>(d.err);
    ASSERT_NE(rpc, nullptr) << c.body;
    EXPECT_EQ(rpc->Code(), c.code) << c.body;
    EXPECT_EQ(d.errID, c.id) << c.body;
    EXPECT_FALSE(d.reason.empty());
  }
}

TEST(JsonRpc, ValuesNestedTooDeeplyAreRefusedWithoutRecursion) {
  // 200000 levels would exhaust the stack if any step recursed per level; the ID must survive
  // because only the deep value is dropped.
  std::string deep = std::string(200000, '[') + std::string(200000, ']');
  auto d = Decode(R"({"id":9,"method":"x","params":)" + deep + "}");
  ASSERT_FALSE(d.message);
  EXPECT_EQ(base::As<Error>(d.err)->Code(), CodeInvalidRequest);
  EXPECT_EQ(d.errID, ID(9));
  d = Decode(R"({"id":9,"result":)" + deep + "}");
  ASSERT_FALSE(d.message);

  // The message object takes one level, so kMaxNesting - 1 arrays land exactly on the limit.
  std::string fits = std::string(kMaxNesting - 1, '[') + std::string(kMaxNesting - 1, ']');
  d = Decode(R"({"id":9,"method":"x","params":)" + fits + "}");
  ASSERT_TRUE(d.message);
}

TEST(JsonRpc, Encodes) {
  ID number(4);
  ID text(std::string("a<b"));
  EXPECT_EQ(EncodeResult(&number, R"("pong")"), R"({"jsonrpc":"2.0","id":4,"result":"pong"})");
  EXPECT_EQ(EncodeResult(&text, ""), R"({"jsonrpc":"2.0","id":"a\u003cb","result":null})");
  EXPECT_EQ(EncodeError(nullptr, CodeParseError, "JSON-RPC parse error"),
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"JSON-RPC parse error"}})");
  // ID 0 is a real ID and must be written, while empty parameters leave no "params" member.
  EXPECT_EQ(EncodeRequest(ID(0), "workspace/codeLens/refresh", ""),
            R"({"jsonrpc":"2.0","id":0,"method":"workspace/codeLens/refresh"})");
  EXPECT_EQ(EncodeNotification("window/showMessage", R"({"type":3})"),
            R"({"jsonrpc":"2.0","method":"window/showMessage","params":{"type":3}})");
}

}  // namespace
}  // namespace quillmark::cmd::quillmark_local::language_server::jsonrpc
