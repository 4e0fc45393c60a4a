// The JSON form of nodes: exact texts, the reader's error table and the
// round trip of every kind.
#include "model/ast/json.h"

#include <gtest/gtest.h>

#include "model/ast/engine_kinds.h"
#include "model/ast/kind_fixture.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT

// Reports a marshalling error as a non-fatal failure and returns the text either way, so the
// caller's comparison still runs. The raise for an engine-only node passes through.
std::string Json(const NodePtr& n) {
  auto [text, err] = MarshalJSON(n);
  EXPECT_EQ(err, nullptr) << base::ErrorText(err);
  return text;
}

// Packs a one-line range: the line from bit 24 up, and the position plus one in the low bits.
// LineRange(3, 5, 6) gives 3 * 16777216 + 6 = 50331654 and 50331655, the two numbers the
// identifier case expects.
location::CompactFileRange LineRange(uint64_t line, uint64_t from, uint64_t to) {
  return {location::CompactFileLocation((line << 24) | (from + 1)), location::CompactFileLocation((line << 24) | (to + 1))};
}

// Compares whole texts, so member order counts: names sort by byte, which puts capitalised fields
// before nodeKind, nodeType and range. Unset children and lists must still appear, as null.
TEST(MarshalJSONTest, WritesTheExactForm) {
  auto x = Ident("x");
  x->CompactFileRange = LineRange(3, 5, 6);
  auto bin = std::make_shared<ExpressionBinary>();
  bin->Operator = ExpressionBinaryOperatorKind::Add;
  bin->X = Ident("a");
  auto f = Func("f");
  f->Parameters = NodeList<Variable>::Empty();
  auto sif = std::make_shared<StatementIf>();
  auto e = std::make_shared<TypeEnum>();
  e->Name = "a<b&c>";
  e->Enumerators = std::map<std::string, ExpressionPtr>{{"Z", nullptr}, {"A", nullptr}};
  const std::pair<NodePtr, std::string> cases[] = {
      {std::make_shared<Nil>(), R"({"nodeType":"Nil","range":{"Start":0,"End":0}})"},
      {x, R"({"Name":"x","nodeType":"Identifier","range":{"Start":50331654,"End":50331655}})"},
      {bin,
       R"({"Operator":"+","X":{"Name":"a","nodeType":"Identifier","range":{"Start":0,"End":0}},"Y":null,)"
       R"("nodeKind":"Binary","nodeType":"Expression","range":{"Start":0,"End":0}})"},
      {f,
       R"({"Body":null,"Modifier":0,"Name":"f","Parameters":[],"Receiver":null,"Returns":null,"Throws":null,)"
       R"("TypeParameters":null,"nodeType":"Function","range":{"Start":0,"End":0}})"},
      {sif,
       R"({"Body":null,"Condition":null,"Else":null,"nodeKind":"If","nodeType":"Statement","range":{"Start":0,"End":0}})"},
      {e,
       R"({"Enumerators":{"A":null,"Z":null},"Modifier":0,"Name":"a\u003cb\u0026c\u003e","nodeKind":"Enum",)"
       R"("nodeType":"Type","range":{"Start":0,"End":0}})"},
      {Pkg("p"),
       R"({"Declarations":null,"Dependencies":null,"FileSet":{"Files":null,"Set":null},"Path":"p",)"
       R"("nodeType":"Package","range":{"Start":0,"End":0}})"},
      {std::make_shared<ClauseCase>(),
       R"({"Body":null,"List":null,"nodeKind":"Case","nodeType":"Clause","range":{"Start":0,"End":0}})"},
      {std::make_shared<ExpressionPartialPath>(),
       R"({"nodeKind":"PartialPath","nodeType":"Expression","range":{"Start":0,"End":0}})"},
      {nullptr, "null"},
  };
  for (const auto& [node, want] : cases) EXPECT_EQ(Json(node), want);
}

// The engine-only node sits second, behind an ordinary identifier, so the raise has to come from
// inside the list and not from the root.
TEST(MarshalJSONTest, AnEngineNodeBelowRaises) {
  auto block = std::make_shared<StatementBlock>();
  block->List.push_back(Ident("a"));
  block->List.push_back(std::make_shared<SMTComment>());
  // Caught by hand because the error inside the exception is checked too, which EXPECT_THROW would
  // not allow.
  try {
    (void)MarshalJSON(block);
    ADD_FAILURE() << "no raise";
  } catch (const base::InternalFailure& f) {
    EXPECT_TRUE(errors::ContainsError(f.error(), errors::ErrInternalASTNode));
  }
  // No engine kind has a name in the JSON form, so none can be read.
  EXPECT_TRUE(errors::ContainsError(UnmarshalJSON(R"({"nodeType":"SMTComment","Comment":"x"})").err,
                                    errors::ErrUnknownType));
  // This receiver raises even for null input, while ExpressionConvert in the receiver test gets a
  // returned error for the same text.
  Callback callback;
  EXPECT_THROW((void)UnmarshalJSONInto(callback, "null"), base::InternalFailure);
}

// Reads text; the error's text or "ok".
std::pair<NodePtr, ErrorPtr> Read(std::string_view text) {
  auto [n, err] = UnmarshalJSON(text);
  return {n, err};
}

TEST(UnmarshalJSONTest, ErrorTable) {
  struct Case {
    std::string input;
    ErrorPtr want;  // null: some decoder error
  };
  // Names match exactly, so lower-case expression is unknown, and nodeKind is looked up within its
  // family, so Struct fails under Expression though Type has it. A missing Operator counts as an
  // unknown operator. Size 256 is one past the largest 8-bit value, and Cases does not take a Nil
  // node.
  const Case cases[] = {
      {"{}", nullptr},
      {"[1]", nullptr},
      {"{nope", nullptr},
      {R"({"nodeType":7})", nullptr},
      {R"({"nodeType":"expression","nodeKind":"Cast"})", errors::ErrUnknownType},
      {R"({"nodeType":"TypeStruct"})", errors::ErrUnknownType},
      {R"({"nodeType":"Expression"})", nullptr},
      {R"({"nodeType":"Expression","nodeKind":"Struct"})", errors::ErrUnknownKind},
      {R"({"nodeType":"Type","nodeKind":"Reference"})", nullptr},
      {R"({"nodeType":"Type","nodeKind":"Reference","Name":3})", nullptr},
      {R"({"nodeType":"Type","nodeKind":"Primitive","Kind":"int","Size":256,"Unsigned":false})", nullptr},
      {R"({"nodeType":"Type","nodeKind":"Primitive","Kind":"int","Size":8})", nullptr},
      {R"({"nodeType":"Type","nodeKind":"Primitive","Kind":"integer","Size":8,"Unsigned":true})", errors::ErrUnknownKind},
      {R"({"nodeType":"Statement","nodeKind":"Branch"})", errors::ErrUnknownKind},
      {R"({"nodeType":"Expression","nodeKind":"Binary","Operator":"**"})", errors::ErrUnknownOperator},
      {R"({"nodeType":"Expression","nodeKind":"Unary"})", errors::ErrUnknownOperator},
      {R"({"nodeType":"Function","Name":"f","Receiver":{"nodeType":"Identifier","Name":"x"}})", errors::ErrNotAVariable},
      {R"({"nodeType":"Append","Elements":[{"nodeType":"Type","nodeKind":"Reference","Name":"T"}]})",
       errors::ErrNotAnExpression},
      {R"({"nodeType":"Statement","nodeKind":"Switch","Cases":[{"nodeType":"Nil"}]})", errors::ErrNotAClauseCase},
      {R"({"nodeType":"Append","Elements":{}})", nullptr},
      {R"({"nodeType":"Literal","Type":{"nodeType":"Type","nodeKind":"Primitive","Kind":"bool","Size":1,)"
       R"("Unsigned":false},"Value":"yes"})",
       errors::ErrNotABooleanValue},
      {R"({"nodeType":"Literal","Value":1})", nullptr},
      {R"({"nodeType":"Identifier","Name":"x","range":{"Start":-1}})", nullptr},
      {R"({"nodeType":"Package","Dependencies":{"go":"x"}})", nullptr},
      {R"({"nodeType":"Package","FileSet":{"Files":[1]}})", nullptr},
      {R"({"nodeType":"Type","nodeKind":"Struct","Name":"S"})", nullptr},
      {R"({"nodeType":"Variable","Name":"v","Modifier":-1})", nullptr},
  };
  for (const auto& c : cases) {
    auto [n, err] = Read(c.input);
    EXPECT_NE(err, nullptr) << c.input;
    // An error must come alone, without a partly read node.
    EXPECT_EQ(n, nullptr) << c.input;
    if (c.want != nullptr) {
      EXPECT_TRUE(errors::ContainsError(err, c.want)) << c.input << ": " << base::ErrorText(err);
    }
  }
}

TEST(UnmarshalJSONTest, NullAbsentAndSharedNodes) {
  // A value-initialised pair is a null node with a null error, so one comparison checks both.
  EXPECT_EQ(Read("null"), (std::pair<NodePtr, ErrorPtr>{}));
  // Equality here is pointer identity: the reader must hand back the shared Nil object, and the
  // range 5 to 6 in the input is dropped.
  EXPECT_EQ(Read(R"({"nodeType":"Nil","range":{"Start":5,"End":6}})").first, defaultNil);
  const std::string boolType = R"({"nodeType":"Type","nodeKind":"Primitive","Kind":"bool","Size":1,"Unsigned":false})";
  // A boolean literal also resolves to a shared constant, so its range 1 to 2 is not kept; storing
  // it would change the object for every holder.
  EXPECT_EQ(Read(R"({"nodeType":"Literal","Value":"true","range":{"Start":1,"End":2},"Type":)" + boolType + "}").first,
            defaultConstantTrue);
  EXPECT_EQ(Read(R"({"nodeType":"Literal","Value":"false","Type":)" + boolType + "}").first, defaultConstantFalse);
  // This literal is not one of the two boolean constants, yet its range is dropped as well.
  auto [lit, err] = Read(R"({"nodeType":"Literal","Value":"5","range":{"Start":1,"End":2}})");
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(lit->CompactFileRange, location::NoCompactFileRange);

  auto cast = Read(R"({"nodeType":"Expression","nodeKind":"Cast"})").first;
  ASSERT_NE(cast, nullptr);
  EXPECT_EQ(cast->KindId(), NodeKind::ExpressionCast);
  // A Name given as null reads as the empty text, whereas the error table shows that leaving Name
  // out fails.
  auto ref = std::dynamic_pointer_cast<TypeReference>(Read(R"({"nodeType":"Type","nodeKind":"Reference","Name":null})").first);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->Name, "");

  // Wraps list in an Append node. When no Append comes back, it records a failure and returns a
  // default list, so the checks below never dereference null.
  auto elements = [](std::string_view list) {
    auto n = std::dynamic_pointer_cast<Append>(Read(R"({"nodeType":"Append","Elements":)" + std::string(list) + "}").first);
    EXPECT_NE(n, nullptr) << list;
    return n ? n->Elements : Expressions();
  };
  EXPECT_TRUE(elements("null").IsNil());
  EXPECT_FALSE(elements("[]").IsNil());
  EXPECT_TRUE(elements("[]").empty());
  auto one = elements("[null]");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], nullptr);
}

// Cast and Convert are both Expression nodes, so the first check shows that sharing a nodeType is
// not enough; the nodeKind must match too.
TEST(UnmarshalJSONTest, ReadsIntoAReceiverOfItsOwnKindOnly) {
  ExpressionConvert convert;
  ErrorPtr err = UnmarshalJSONInto(convert, R"({"nodeType":"Expression","nodeKind":"Cast"})");
  EXPECT_TRUE(errors::ContainsError(err, errors::ErrFormatTypeCastOfUnexpectedType));
  EXPECT_TRUE(errors::ContainsError(UnmarshalJSONInto(convert, "null"), errors::ErrFormatTypeCastOfUnexpectedType));
  ExpressionCast cast;
  ASSERT_EQ(UnmarshalJSONInto(cast, R"({"nodeType":"Expression","nodeKind":"Cast","X":{"nodeType":"Identifier","Name":"a"}})"),
            nullptr);
  ASSERT_NE(cast.X, nullptr);
  EXPECT_EQ(cast.X->String(), "a");
  EXPECT_NE(UnmarshalJSONInto(cast, "{}"), nullptr);
}

TEST(UnmarshalJSONTest, DeepNestingIsAnErrorNotACrash) {
  std::string text;
  // Goes 500 levels past the limit. Each pass opens one Unary whose X is the next, null fills the
  // innermost X, and as many closing braces balance the text. Every Operator is present, so only
  // the nesting can cause the error.
  const int depth = kMaxNodeDepth + 500;
  for (int i = 0; i < depth; ++i) text += R"({"nodeType":"Expression","nodeKind":"Unary","Operator":"-","X":)";
  text += "null";
  text.append(depth, '}');
  auto [n, err] = Read(text);
  EXPECT_EQ(n, nullptr);
  EXPECT_NE(err, nullptr);
}

// Equal texts alone would miss a field that the writer leaves out, so the nodes are compared
// directly as well. The fixture must not set a range that the reader drops, or the second text
// would differ.
TEST(UnmarshalJSONTest, EveryKindRoundTrips) {
  for (const auto& n : NodesOfEveryKind()) {
    std::string text = Json(n);
    auto [back, err] = UnmarshalJSON(text);
    ASSERT_EQ(err, nullptr) << text << ": " << base::ErrorText(err);
    // The reader can return no node without an error, as for null, so this is checked before
    // KindId is called.
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->KindId(), n->KindId());
    EXPECT_EQ(Json(back), text);
    EXPECT_EQ(CompareNodes(n, back), 0) << text;
  }
}

TEST(UnmarshalJSONTest, SlotReaders) {
  // The input is a valid node of the wrong family, so the failure comes from the slot check and
  // not from parsing.
  auto [e, err] = UnmarshalJSONExpression(R"({"nodeType":"Type","nodeKind":"Reference","Name":"T"})");
  EXPECT_TRUE(errors::ContainsError(err, errors::ErrNotAnExpression));
  auto [t, err2] = UnmarshalJSONType("");
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(err2, nullptr);
  auto [types, err3] = UnmarshalJSONTypeSlice(R"([{"nodeType":"Type","nodeKind":"Reference","Name":"T"},null])");
  ASSERT_EQ(err3, nullptr);
  // The null element keeps its place and counts towards the size, which makes index 1 valid below.
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[1], nullptr);
}

}  // namespace
}  // namespace quillmark::model::ast
