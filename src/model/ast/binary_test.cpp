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
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using Value = nlohmann::ordered_json;
using namespace testing;  // NOLINT

// The tests compare trees by this text, since a decoded tree shares no pointers with the one it
// came from. The expectation is not fatal, so a failing print still returns its text.
std::string Json(const NodePtr& n) {
  auto [text, err] = MarshalJSON(n);
  EXPECT_EQ(err, nullptr);
  return text;
}

// Runs both stages, bytes to value and value to tree, and returns the error of whichever fails
// first; a test of damaged bytes need not know which stage caught it.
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
  // Start and end are neither zero nor equal, so a range that is dropped or swapped on the way
  // shows up.
  nil->CompactFileRange = {location::CompactFileLocation(7), location::CompactFileLocation(9)};
  nodes.push_back(nil);  // positions of every kind survive here
  for (const auto& n : nodes) {
    auto [back, err] = Decode(Encode(n));
    ASSERT_EQ(err, nullptr) << Json(n) << ": " << base::ErrorText(err);
    ASSERT_NE(back, nullptr);
    // Compares pointers: the decoded node must be a new object, not the one that was encoded.
    EXPECT_NE(back, n);
    EXPECT_EQ(Json(back), Json(n));
    // Checked by itself, so that the test of positions does not depend on what the JSON text shows
    // of them.
    EXPECT_EQ(back->CompactFileRange, n->CompactFileRange);
  }
  // The bytes of a value without tables do not depend on earlier calls.
  EXPECT_EQ(Encode(nodes[3]), Encode(nodes[3]));
}

TEST(BinaryNodeTest, EngineNodesNeverReachTheBinaryForm) {
  auto block = std::make_shared<StatementBlock>();
  // The engine node sits inside a block, which can be encoded, so the raise has to come from the
  // descent into children and not from a look at the root alone.
  block->List.push_back(std::make_shared<VariableReference>());
  try {
    (void)ToBinaryValue(block);
    // Without this line the test would pass if nothing were raised.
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
  // Parsing stores 0 as an unsigned number, so the ranges written [0, 0] are well formed and each
  // case fails for the flaw it is meant to show. The size 256, for example, is one above what a
  // Uint8 field takes. The node must be null as well, so no half-built tree gets out beside an
  // error.
  for (const char* c : cases) {
    auto [n, err] = FromBinaryValue(Value::parse(c));
    EXPECT_NE(err, nullptr) << c;
    EXPECT_EQ(n, nullptr) << c;
  }
  // Nodes nested past the limit.
  Value deep = nullptr;
  // Builds the chain from the inside out around a null. kMaxNodeDepth + 1 nodes put the innermost
  // at depth kMaxNodeDepth, the first level refused; with one node fewer the tree would be
  // accepted.
  for (int i = 0; i < kMaxNodeDepth + 1; ++i) {
    Value next = Value::array({"*ast.ExpressionUnary", "-"});
    next.push_back(std::move(deep));
    // The suffix matters: a plain 0 would be stored as a signed number and refused as a range, and
    // the test would then pass without reaching the depth limit.
    next.push_back(Value::array({0u, 0u}));
    deep = std::move(next);
  }
  EXPECT_NE(FromBinaryValue(deep).err, nullptr);
}

// The text of err up to the stack of its internal error.
std::string WithoutStack(const ErrorPtr& err) {
  // The stack differs with the place an error is made, so only the text before it can be compared
  // between readers. Without the marker find gives npos, and substr keeps the whole text.
  std::string text = base::ErrorText(err);
  return text.substr(0, text.find("\nStacktrace:"));
}

// Operator, primitive-kind and branch-kind texts come from outside (front
// ends, caches): both readers refuse a text outside its vocabulary with the
// same returned error.
TEST(BinaryNodeTest, OperatorAndKindTextsAreCheckedAlikeByBothReaders) {
  // Selects which node carries the text under test, and with it the vocabulary the text is held
  // against.
  enum Where { BinaryOp, UnaryOp, PrimitiveKind, BranchKind };
  struct Case {
    Where where;
    const char* text;
    ErrorPtr want;  // null: accepted
  };
  const Case cases[] = {
      {BinaryOp, "mod", nullptr},
      {BinaryOp, "", errors::ErrUnknownOperator},
      {BinaryOp, "**", errors::ErrUnknownOperator},
      {BinaryOp, "MOD", errors::ErrUnknownOperator},
      {BinaryOp, "+ ", errors::ErrUnknownOperator},
      {BinaryOp, "~", errors::ErrUnknownOperator},    // unary only
      {BinaryOp, "len", errors::ErrUnknownOperator},  // unary only
      {BinaryOp, "int", errors::ErrUnknownOperator},
      {UnaryOp, "ensure_not_nil", nullptr},
      {UnaryOp, "", errors::ErrUnknownOperator},
      {UnaryOp, "==", errors::ErrUnknownOperator},  // binary only
      {UnaryOp, "Len", errors::ErrUnknownOperator},
      {UnaryOp, "x+", errors::ErrUnknownOperator},
      {PrimitiveKind, "string", nullptr},
      {PrimitiveKind, "", errors::ErrUnknownKind},
      {PrimitiveKind, "Int", errors::ErrUnknownKind},
      {PrimitiveKind, "double", errors::ErrUnknownKind},
      {PrimitiveKind, "+", errors::ErrUnknownKind},
      {BranchKind, "fallthrough", nullptr},
      {BranchKind, "", errors::ErrUnknownKind},
      {BranchKind, "goto", errors::ErrUnknownKind},
      {BranchKind, "Break", errors::ErrUnknownKind},
  };
  // Each case puts one text into the same node in both forms. The JSON is left open right after
  // the key of the tested field, so that the text can be added below for all four kinds at once.
  for (const auto& c : cases) {
    std::string json;
    Value binary;
    switch (c.where) {
      case BinaryOp:
        json = R"({"nodeType":"Expression","nodeKind":"Binary","X":null,"Y":null,"Operator":)";
        binary = Value::array({"*ast.ExpressionBinary", c.text, nullptr, nullptr, Value::array({0u, 0u})});
        break;
      case UnaryOp:
        json = R"({"nodeType":"Expression","nodeKind":"Unary","X":null,"Operator":)";
        binary = Value::array({"*ast.ExpressionUnary", c.text, nullptr, Value::array({0u, 0u})});
        break;
      case PrimitiveKind:
        json = R"({"nodeType":"Type","nodeKind":"Primitive","Size":8,"Unsigned":false,"Kind":)";
        binary = Value::array({"*ast.TypePrimitive", c.text, 8u, false, Value::array({0u, 0u})});
        break;
      case BranchKind:
        json = R"({"nodeType":"Statement","nodeKind":"Branch","Kind":)";
        binary = Value::array({"*ast.StatementBranch", c.text, Value::array({0u, 0u})});
        break;
    }
    // dump adds the quotes and any escapes, so the text mod completes the object with "mod"} and
    // the empty text with ""}.
    json += Value(c.text).dump() + "}";
    base::Result<NodePtr> fromJson;
    base::Result<NodePtr> fromBinary;
    // The readers have to return the error, not raise it. The results are declared outside the
    // macros because they are needed after them.
    ASSERT_NO_THROW(fromJson = UnmarshalJSON(json)) << json;
    ASSERT_NO_THROW(fromBinary = FromBinaryValue(binary)) << binary.dump();
    if (c.want == nullptr) {
      ASSERT_EQ(fromJson.err, nullptr) << json;
      ASSERT_EQ(fromBinary.err, nullptr) << binary.dump() << base::ErrorText(fromBinary.err);
      EXPECT_EQ(Json(fromJson.value), Json(fromBinary.value));
      // Goes from the JSON reader to the binary writer and compares with the array built by hand,
      // which also pins the order of the fields.
      EXPECT_EQ(ToBinaryValue(fromJson.value), binary);
      continue;
    }
    EXPECT_EQ(fromJson.value, nullptr) << json;
    EXPECT_EQ(fromBinary.value, nullptr) << binary.dump();
    EXPECT_TRUE(errors::ContainsError(fromJson.err, c.want)) << json << ": " << base::ErrorText(fromJson.err);
    EXPECT_TRUE(errors::ContainsError(fromBinary.err, c.want))
        << binary.dump() << ": " << base::ErrorText(fromBinary.err);
    // Goes further than the shared error above: the full messages must agree too, apart from the
    // stack.
    EXPECT_EQ(WithoutStack(fromJson.err), WithoutStack(fromBinary.err)) << json;
  }
  // A null text reads as the empty one in both forms.
  EXPECT_TRUE(errors::ContainsError(
      FromBinaryValue(Value::array({"*ast.TypePrimitive", nullptr, 8u, false, Value::array({0u, 0u})})).err,
      errors::ErrUnknownKind));
  // Branch kinds have no field type of their own, so this null takes the path of text fields with
  // a vocabulary, while the primitive kind above takes that of the enum fields. Both must end in
  // the same error.
  EXPECT_TRUE(errors::ContainsError(
      FromBinaryValue(Value::array({"*ast.StatementBranch", nullptr, Value::array({0u, 0u})})).err,
      errors::ErrUnknownKind));
}

// A lone surrogate half is a character literal written '\ud800': it survives
// the print, the JSON form and the binary form unchanged.
TEST(BinaryNodeTest, SurrogateCharacterLiteralsRoundTrip) {
  // The values are the first and the last surrogate, each spelled as an escape of plain ASCII
  // characters within quotes. No unpaired half is ever present as a raw character, which JSON text
  // could not carry as valid UTF-8.
  for (const char* value : {"'\\ud800'", "'\\udfff'"}) {
    auto lit = Lit(value, TypeCharacterUnsigned16);
    EXPECT_EQ(lit->String(), value);
    auto json = Json(lit);
    auto [fromJson, jsonErr] = UnmarshalJSON(json);
    ASSERT_EQ(jsonErr, nullptr) << json;
    EXPECT_EQ(CompareNodes(fromJson, lit), 0) << json;
    auto [fromBinary, binaryErr] = Decode(Encode(lit));
    ASSERT_EQ(binaryErr, nullptr);
    EXPECT_EQ(CompareNodes(fromBinary, lit), 0);
    EXPECT_EQ(fromBinary->String(), value);
  }
}

// Uses a function with a parameter, so that the bytes hold nested nodes and lists and the damage
// can strike at several levels.
TEST(BinaryNodeTest, TruncatedOrCorruptedBytesNeverCrash) {
  auto f = Func("f");
  f->Parameters.push_back(Var("p", Int32()));
  encoding::Bytes good = Encode(f);
  // Runs from no bytes at all up to one byte short of the whole; every such prefix must be an
  // error, since the outermost array is not complete before the last byte.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    encoding::Bytes truncated(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut));
    EXPECT_NE(Decode(truncated).err, nullptr) << cut;
  }
  for (size_t i = 0; i < good.size(); ++i) {
    // The masks flip the lowest bit, a single higher bit, and all bits. In the head byte of a CBOR
    // item 0x20 changes the major type: 0x83, an array of three, becomes 0xa3, a map of three
    // pairs.
    for (uint8_t flip : {0x01, 0x20, 0xff}) {
      // Starts again from the good bytes each time, so exactly one byte is damaged per attempt.
      encoding::Bytes bad = good;
      bad[i] ^= flip;
      (void)Decode(bad);  // an error or another tree, never a crash
    }
  }
}

}  // namespace
}  // namespace quillmark::model::ast
