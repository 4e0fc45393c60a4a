// The binary form of node trees through the binary record encoding: every
// kind round-trips, and malformed input is an error, never a crash.
#include "model/ast/binary.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "encoding/encoding.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/json.h"
#include "model/ast/kind_fixture.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using Value = nlohmann::ordered_json;
using namespace testing;  // NOLINT

std::string Json(const NodePtr& n) {
  auto [text, err] = MarshalJSON(n);
  EXPECT_EQ(err, nullptr);
  return text;
}

base::Result<NodePtr> Decode(const encoding::Bytes& bytes) {
  Value v;
  if (auto err = encoding::NewEncoding().DecodeBytes(bytes, v)) return err;
  return FromBinaryValue(v);
}

encoding::Bytes Encode(const NodePtr& n) {
  auto [bytes, err] = encoding::NewEncoding().EncodeBytes(ToBinaryValue(n));
  EXPECT_EQ(err, nullptr);
  return bytes;
}

TEST(BinaryNodeTest, EveryKindRoundTrips) {
  auto nodes = testing::NodesOfEveryKind();
  auto nil = std::make_shared<Nil>();
  nil->CompactFileRange = {location::CompactFileLocation(7), location::CompactFileLocation(9)};
  nodes.push_back(nil);  // positions of every kind survive here
  for (const auto& n : nodes) {
    auto [back, err] = Decode(Encode(n));
    ASSERT_EQ(err, nullptr) << Json(n) << ": " << base::ErrorText(err);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, n);
    EXPECT_EQ(Json(back), Json(n));
    EXPECT_EQ(back->CompactFileRange, n->CompactFileRange);
  }
  // The bytes of a value without tables do not depend on earlier calls.
  EXPECT_EQ(Encode(nodes[3]), Encode(nodes[3]));
}

TEST(BinaryNodeTest, EngineNodesNeverReachTheBinaryForm) {
  auto block = std::make_shared<StatementBlock>();
  block->List.push_back(std::make_shared<VariableReference>());
  try {
    (void)ToBinaryValue(block);
    ADD_FAILURE() << "no raise";
  } catch (const base::InternalFailure& f) {
    EXPECT_TRUE(errors::ContainsError(f.error(), errors::ErrInternalASTNode));
  }
  // Nor are they registered, so no value can name one.
  EXPECT_NE(FromBinaryValue(Value::parse(R"(["*ast.SMTComment", "c", [0, 0]])")).err, nullptr);
}

TEST(BinaryNodeTest, MalformedValuesAreErrors) {
  const char* cases[] = {
      R"(["*ast.Identifier"])",                                  // field count
      R"(["*ast.Nope", [0, 0]])",                                // unknown kind
      R"(["ast.Identifier", "x", [0, 0]])",                      // unregistered spelling
      R"(["*ast.Identifier", 5, [0, 0]])",                       // field type
      R"(["*ast.Identifier", "x", [0]])",                        // range
      R"(["*ast.Identifier", "x", [-1, 0]])",                    // range value
      R"(["*ast.TypePrimitive", "int", 256, false, [0, 0]])",    // size
      R"(["*ast.New", ["*ast.Identifier", "x", [0, 0]], [0, 0]])",  // not a type
      R"(["*ast.Function", 0, ["*ast.Identifier", "x", [0, 0]], "f", null, null, null, null, null, [0, 0]])",
      R"(["*ast.Append", null, {"a": 1}, [0, 0]])",               // list form
      R"({"kind": "*ast.Nil"})",
  };
  for (const char* c : cases) {
    auto [n, err] = FromBinaryValue(Value::parse(c));
    EXPECT_NE(err, nullptr) << c;
    EXPECT_EQ(n, nullptr) << c;
  }
  // Nodes nested past the limit.
  Value deep = nullptr;
  for (int i = 0; i < kMaxNodeDepth + 1; ++i) {
    Value next = Value::array({"*ast.ExpressionUnary", "-"});
    next.push_back(std::move(deep));
    next.push_back(Value::array({0, 0}));
    deep = std::move(next);
  }
  EXPECT_NE(FromBinaryValue(deep).err, nullptr);
}

TEST(BinaryNodeTest, TruncatedOrCorruptedBytesNeverCrash) {
  auto f = Func("f");
  f->Parameters.push_back(Var("p", Int32()));
  encoding::Bytes good = Encode(f);
  for (size_t cut = 0; cut < good.size(); ++cut) {
    encoding::Bytes truncated(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut));
    EXPECT_NE(Decode(truncated).err, nullptr) << cut;
  }
  for (size_t i = 0; i < good.size(); ++i) {
    for (uint8_t flip : {0x01, 0x20, 0xff}) {
      encoding::Bytes bad = good;
      bad[i] ^= flip;
      (void)Decode(bad);  // an error or another tree, never a crash
    }
  }
}

}  // namespace
}  // namespace quillmark::model::ast
