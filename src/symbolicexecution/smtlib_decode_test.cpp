/*
 * Tests decoding along two routes. The main one states a value in the solver's language, asserts
 * that v equals it, sends the query through the solver chain and decodes what the model says about
 * v, so encoding names, solver spelling and decoder have to agree. The other parses raw text
 * directly, which reaches malformed values that a solver would not answer with. Both end in
 * parseSMTLibv2Constant, and results are compared in printed form, which shows the type as well as
 * the value. Named types have to be in the path's scope before a value of them is handled.
 */
#include "symbolicexecution/smtlib_decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "parser/smtlibv2.h"
#include "solver/chain.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/test_paths.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/smtlib_types.h"

namespace quillmark::symbolicexecution {
namespace {

using namespace model::ast::testing;  // NOLINT
using namespace symbolicexecution::testing;  // NOLINT
namespace errors = model::errors;
namespace ast = model::ast;

std::string text(const smt::TermPtr& t) { return t->StringOneLine(); }
// A failed decode has a null value, so printing it must work for the messages of failing
// expectations.
std::string print(const ast::ExpressionPtr& e) { return e == nullptr ? "<none>" : ast::StringOf(e); }

// Asserts v = value in a query with the frame of the used types, runs it
// through the solver chain and decodes the model's value of v.
base::Result<ast::ExpressionPtr> roundTrip(Path& path, const ast::TypePtr& typ, const std::string& value) {
  // Built on the first call and shared by the later ones; the path is what changes from test to
  // test.
  static auto chain = solver::DefaultSolver();
  // The type is registered before the query is finished, as the frame declares the types the path
  // uses. Adding the same type again has to succeed too, since some tests run several queries on
  // one path.
  EXPECT_EQ(path.AddType(typ), nullptr);
  auto sort = smtLibv2Type(path, typ);
  EXPECT_EQ(sort.err, nullptr) << base::ErrorText(sort.err);
  // EXPECT only records a failure and goes on, so each step also returns its error before a
  // missing result is used.
  if (sort.err) return sort.err;
  std::string formula = "(declare-const v " + text(sort.value) + ")\n(assert (= v " + value +
                        "))\n(check-sat)\n(get-value (v))\n(get-model)\n";
  auto query = smtLibv2Finish(path, formula, true);
  EXPECT_EQ(query.err, nullptr) << base::ErrorText(query.err);
  if (query.err) return query.err;
  auto answer = chain->SolveSMTLibv2AndParseResult(query.value);
  EXPECT_EQ(answer.err, nullptr) << base::ErrorText(answer.err) << "\n" << query.value;
  EXPECT_TRUE(answer.satisfiable) << query.value;
  // Looked up first because operator[] below would insert an empty entry for a missing v and pass
  // that to the decoder.
  if (answer.values.count("v") == 0) return errors::ErrMalformedData;
  // The mappings go along because a model may give an array as a named function, whose definition
  // is found only there.
  return parseSMTLibv2Constant(path, "v", typ, answer.values["v"], answer.mappings, false);
}

void expectRoundTrip(const ast::TypePtr& typ, const std::string& value, const std::string& want,
                     const std::shared_ptr<ast::TypeNamed>& global = nullptr) {
  // A fresh path for each value keeps types registered by one case out of the query of the next.
  auto path = functionPath();
  if (global != nullptr) path->scope.AddGlobal(global->TypeName(), global);
  auto got = roundTrip(*path, typ, value);
  EXPECT_EQ(got.err, nullptr) << value << ": " << base::ErrorText(got.err);
  EXPECT_EQ(print(got.value), want) << value;
}

// Decodes raw without a solver. The added parentheses let the group parser take a bare atom as
// well as a group: "true" is parsed as "(true)" and item 0 is the atom, while "()" becomes "(())"
// and item 0 is the empty group. There are no mappings, so raw cannot refer to a named function.
base::Result<ast::ExpressionPtr> decodeText(const ast::TypePtr& typ, const std::string& raw) {
  auto path = functionPath();
  auto group = parser::ParseSMTLibv2ParenthesisGroup("(" + raw + ")");
  EXPECT_EQ(group.err, nullptr) << raw;
  if (group.err) return group.err;
  return parseSMTLibv2Constant(*path, "v", typ, group.item->Items().at(0), {}, false);
}

TEST(SMTDecode, PrimitivesThroughTheSolver) {
  struct Case {
    ast::TypePtr typ;
    std::string value;
    std::string want;
  };
  std::vector<Case> cases = {
      {Prim("int", 8), "#x80", "-128"},
      {Prim("int", 8, true), "#xff", "255"},
      {Prim("int", 16), "#x8001", "-32767"},
      {Prim("int", 16, true), "#x8001", "32769"},
      {Prim("int", 32), "#xffffffff", "-1"},
      {Prim("int", 32, true), "#xffffffff", "4294967295"},
      {Prim("int", 64), "#x8000000000000000", "-9223372036854775808"},
      {Prim("int", 64, true), "#xffffffffffffffff", "18446744073709551615"},
      {Prim("char", 8, true), "#x41", "'A'"},
      {Prim("char", 8, true), "#x27", "'\\''"},
      {Prim("char", 32), "#x000000e9", "'\u00e9'"},
      {ast::TypeBoolean, "true", "true"},
      {ast::TypeBoolean, "false", "false"},
      {Prim("float", 32), "((_ to_fp 8 24) RNE 3.5)", "3.5"},
      {Prim("float", 64), "(fp #b1 #b10000000000 #x8000000000000)", "-3.0"},
      {Prim("float", 32), "(_ NaN 8 24)", "NaN"},
      {Prim("float", 64), "(_ +oo 11 53)", "+Inf"},
      {Prim("float", 64), "(_ -oo 11 53)", "-Inf"},
      {Prim("float", 32), "(_ -zero 8 24)", "-0.0"},
      {Prim("float", 64), "(_ +zero 11 53)", "0.0"},
      {ast::TypeString64WithUTF8, "\"a\"\"b\\u{5c}n\\u{e9}\\u{a}\"", "\"a\\\"b\\\\n\u00e9\\n\""},
  };
  for (const auto& c : cases) expectRoundTrip(c.typ, c.value, c.want);
}

TEST(SMTDecode, BooleansAreOnlyTrueOrFalse) {
  auto shared = decodeText(ast::TypeBoolean, "true");
  ASSERT_EQ(shared.err, nullptr);
  // Compares addresses, as a new literal that prints the same would not be the shared node the
  // decoder promises.
  EXPECT_EQ(shared.value.get(), ast::defaultConstantTrue.get());
  auto one = decodeText(ast::TypeBoolean, "1");
  EXPECT_TRUE(errors::ContainsError(one.err, errors::ErrNotABooleanValue)) << base::ErrorText(one.err);
  EXPECT_EQ(one.value, nullptr);
}

TEST(SMTDecode, HolesAreErrorsWithTheOffendingValue) {
  struct Case {
    ast::TypePtr typ;
    std::string raw;
  };
  // One field, so that a value with no constructor and a value whose constructor lacks its
  // argument can both be tried.
  auto point = Struct("P");
  point->Declarations.push_back(Var("x", Int32()));
  // Each raw value breaks one expectation: a float width without a decoding, an fp with two parts,
  // a group where an atom belongs, a number without digits, 12 bits for an 8-bit type, a pointer
  // without a payload or with one part too many, and empty groups for a map, slice and struct.
  std::vector<Case> cases = {
      {Prim("float", 16), "(fp #b0 #b00000 #b0000000000)"},
      {Prim("float", 32), "(fp #b0 #x80)"},
      {Prim("int", 32), "(#x00000001)"},
      {Prim("int", 32), "#"},
      {Prim("int", 8), "#x1ff"},
      {Prim("string", 0), "(a)"},
      {Map(Int32(), Int32()), "()"},
      {Map(Int32(), Int32()), "(mkPointer false)"},
      {Array(Int32()), "(mkPointer false #x00000001)"},
      {Array(Int32()), "()"},
      {point, "()"},
      {point, "(|@TP|)"},
      {Pointer(Int32()), "(mkPointer false #x00000001 #x00000005)"},
  };
  for (const auto& c : cases) {
    auto got = decodeText(c.typ, c.raw);
    EXPECT_NE(got.err, nullptr) << c.raw << " gave " << print(got.value);
  }
  // The fraction bits must show up in the error text, which proves that the rejected value travels
  // with the error as data.
  auto f16 = decodeText(Prim("float", 16), "(fp #b0 #b00000 #b0000000000)");
  EXPECT_NE(base::ErrorText(f16.err).find("#b0000000000"), std::string::npos)
      << base::ErrorText(f16.err);
}

TEST(SMTDecode, ArraysAndSlicesThroughTheSolver) {
  auto fixed = Array(Prim("int", 8), Prim("int", 64));
  // A size above 0 makes this a fixed array, whose value is the bare solver array without a
  // pointer or a length.
  fixed->Size = 3;
  // Index 1 is stored as #xff, which is -1 in 8 signed bits; indices 0 and 2 have no store and
  // take the default 7.
  expectRoundTrip(fixed,
                  "(store ((as const (Array (_ BitVec 64) (_ BitVec 8))) #x07) #x0000000000000001 #xff)",
                  "composite(array(primitive(int, 8, false), primitive(int, 64, false), 3), [7, -1, 7])");

  auto path = functionPath();
  auto slice = Array(ast::TypeString64WithUTF8, Prim("int", 32));
  auto elements = "(store ((as const (Array (_ BitVec 32) String)) \"\") #x00000001 \"x\")";
  // A slice carries its own length and sits behind a pointer, which is what lets nil-pointer stand
  // for a nil slice. Length 2 reads index 0 from the default and index 1 from the store.
  auto value = smtLibv2ConstructPointer(
      *path, smtLibv2ConstructSlice(*slice, smt::Atom(elements), smt::Atom("#x00000002")));
  auto got = roundTrip(*path, slice, text(value));
  ASSERT_EQ(got.err, nullptr) << base::ErrorText(got.err);
  EXPECT_EQ(print(got.value), "composite(array(primitive(string, 22, false), primitive(int, 32, false), 0), [\"\", \"x\"])");

  expectRoundTrip(slice, "nil-pointer", "nil");
  auto big = Array(Prim("int", 8), Prim("int", 64));
  big->Size = 512;
  auto tooBig = roundTrip(*functionPath(), big, "((as const (Array (_ BitVec 64) (_ BitVec 8))) #x00)");
  EXPECT_TRUE(errors::ContainsError(tooBig.err, errors::ErrTestGenerationOutOfMemoryWithProgramData));

  // Results solved with the lengths the code gave them: a made array of
  // numbers is read whole, its default and its stores; one with more elements
  // set than a test writes, or one of texts, stays refused.
  auto made = functionPath();
  // The flag is the only difference from the refused case above: type and length stay the same.
  made->resultsAsMade = true;
  // The store is at #x1ff = 511, the last index, so elements 510 and 511 show that the array is
  // read to its end and no store is shifted.
  auto buffer = roundTrip(*made, big,
                          "(store ((as const (Array (_ BitVec 64) (_ BitVec 8))) #x00) #x00000000000001ff #x05)");
  ASSERT_EQ(buffer.err, nullptr) << base::ErrorText(buffer.err);
  auto read = std::dynamic_pointer_cast<ast::LiteralComposite>(buffer.value);
  ASSERT_NE(read, nullptr) << print(buffer.value);
  ASSERT_EQ(read->Values.size(), 512U);
  EXPECT_EQ(print(read->Values[0]), "0");
  EXPECT_EQ(print(read->Values[510]), "0");
  EXPECT_EQ(print(read->Values[511]), "5");
  std::string many = "((as const (Array (_ BitVec 64) (_ BitVec 8))) #x00)";
  // The bound is inclusive on purpose: indices 0 to 64 make 65 stores, one more than the 64
  // elements that may be set.
  for (int i = 0; i <= madeArrayElementsSetMaximum; ++i) {
    char key[24];
    // The index sort has 64 bits, so the key needs exactly 16 hex digits; a shorter literal would
    // be of another sort.
    std::snprintf(key, sizeof key, "#x%016x", i);
    many = "(store " + many + " " + key + " #x01)";
  }
  auto manySet = roundTrip(*made, big, many);
  EXPECT_TRUE(errors::ContainsError(manySet.err, errors::ErrTestGenerationOutOfMemoryWithProgramData));
  // No element is set here, so the refusal comes from the element type and not from the count of
  // stores.
  auto texts = Array(ast::TypeString64WithUTF8, Prim("int", 64));
  texts->Size = 512;
  auto longTexts = roundTrip(*made, texts, "((as const (Array (_ BitVec 64) String)) \"\")");
  EXPECT_TRUE(errors::ContainsError(longTexts.err, errors::ErrTestGenerationOutOfMemoryWithProgramData));
}

// (mkPointer false a (<map id> length entries keys)) with the given stores.
std::string mapValue(Path& path, const ast::TypeMap& m, const std::string& keySort, const std::string& valueSort,
                     const std::string& length, const std::vector<std::pair<std::string, std::string>>& entries,
                     const std::vector<std::string>& keys, const std::string& zeroKey) {
  // Keys without a store read as undefined. The "as" is needed because this constructor has no
  // argument from which the solver could infer the value sort.
  std::string e = "((as const (Array " + keySort + " (@MapValue " + valueSort + "))) (as @MapValueUndefined (@MapValue " +
                  valueSort + ")))";
  for (const auto& [k, v] : entries) e = "(store " + e + " " + k + " " + v + ")";
  // Positions are 8 bits wide, so the two-digit literals below reach 256 keys at most. Positions
  // not listed hold zeroKey, which must be a literal of keySort.
  std::string ks = "((as const (Array (_ BitVec 8) " + keySort + ")) " + zeroKey + ")";
  for (size_t i = 0; i < keys.size(); i++) {
    char position[24];  // room for any size_t, so g++ sees no truncation
    snprintf(position, sizeof position, "#x%02zx", i);
    ks = "(store " + ks + " " + position + " " + keys[i] + ")";
  }
  return text(smtLibv2ConstructPointer(path, smtLibv2ConstructMap(m, smt::Atom(length), smt::Atom(e), smt::Atom(ks))));
}

TEST(SMTDecode, MapsReadExactlyTheirListedKeys) {
  auto path = functionPath();
  auto m = Map(Prim("int", 32), Prim("int", 64));
  // Key 10 and key 2 listed; key 7 stored but not listed; key 3 listed past
  // the length.
  auto value = mapValue(*path, *m, "(_ BitVec 32)", "(_ BitVec 64)", "#x02",
                        {{"#x00000002", "(@MapValue #x0000000000000005)"},
                         {"#x0000000a", "(@MapValue #xffffffffffffffff)"},
                         {"#x00000007", "(@MapValue #x0000000000000009)"}},
                        {"#x0000000a", "#x00000002", "#x00000003"}, "#x00000000");
  auto got = roundTrip(*path, m, value);
  ASSERT_EQ(got.err, nullptr) << base::ErrorText(got.err);
  // The pairs are ordered by the text of the key, not its number, so 10 comes before 2.
  EXPECT_EQ(print(got.value), "composite(map(primitive(int, 32, false), primitive(int, 64, false)), [keyvalue(10, -1), keyvalue(2, 5)])");

  auto boolKeys = Map(ast::TypeBoolean, ast::TypeString64WithUTF8);
  auto path2 = functionPath();
  auto value2 = mapValue(*path2, *boolKeys, "Bool", "String", "#x02",
                         {{"true", "(@MapValue \"yes\")"}, {"false", "(@MapValue \"no\")"}}, {"true", "false"},
                         "false");
  auto got2 = roundTrip(*path2, boolKeys, value2);
  ASSERT_EQ(got2.err, nullptr) << base::ErrorText(got2.err);
  // The keys were listed as true, false; the result has false first, so the order does not come
  // from the key list.
  EXPECT_EQ(print(got2.value), "composite(map(primitive(bool, 0, false), primitive(string, 22, false)), "
            "[keyvalue(false, \"no\"), keyvalue(true, \"yes\")])");

  // An undefined entry of a listed key is no pair; length 0 is empty.
  auto path3 = functionPath();
  // Length 1 lists key 4, but with no entries its value is undefined, so the map is empty.
  auto value3 = mapValue(*path3, *m, "(_ BitVec 32)", "(_ BitVec 64)", "#x01", {}, {"#x00000004"}, "#x00000000");
  auto got3 = roundTrip(*path3, m, value3);
  ASSERT_EQ(got3.err, nullptr) << base::ErrorText(got3.err);
  EXPECT_EQ(print(got3.value), "composite(map(primitive(int, 32, false), primitive(int, 64, false)), [])");
  // A nil map stays apart from an empty one, which decodes to a composite without pairs.
  expectRoundTrip(m, "nil-pointer", "nil");
}

TEST(SMTDecode, StructsPointersAndEnumsThroughTheSolver) {
  // A name the printer must quote: z3 prints it inside bars.
  auto node = Struct("Node[T]");
  // The order of the declarations is the order of the constructor's arguments: 5 goes to value and
  // true to ok.
  node->Declarations.push_back(Var("value", Prim("int", 32)));
  node->Declarations.push_back(Var("ok", ast::TypeBoolean));
  auto id = text(smtLibv2TypeID(node));
  // Guards the premise of the test: without the bars, the quoted spelling of a name would not be
  // exercised.
  ASSERT_EQ(id.front(), '|');
  expectRoundTrip(node, "(" + id + " #x00000005 true)", "composite(struct(Node[T], [variable(value, primitive(int, 32, false)), variable(ok, primitive(bool, 0, "
                  "false))], [], [], []), [fieldvalue(value, 5), fieldvalue(ok, true)])", node);

  auto path = functionPath();
  path->scope.AddGlobal(node->Name, node);
  auto pointer = Pointer(node);
  auto got = roundTrip(*path, pointer, text(smtLibv2ConstructPointer(*path, smt::Atom("(" + id + " #xfffffffe false)"))));
  ASSERT_EQ(got.err, nullptr) << base::ErrorText(got.err);
  // Behind the pointer the struct's type is a reference by name, where the direct value above
  // carries the whole struct. #xfffffffe is -2 in 32 signed bits.
  EXPECT_EQ(print(got.value), "&(composite(reference(Node[T]), [fieldvalue(value, -2), fieldvalue(ok, false)]))");
  expectRoundTrip(pointer, "nil-pointer", "nil", node);

  auto path2 = functionPath();
  auto boxed = Pointer(Prim("int", 16, true));
  // A primitive behind a pointer is wrapped in a constructor, and its name comes from the pointer
  // type, not from the primitive.
  auto boxedId = text(smtLibv2TypeID(boxed));
  auto got2 = roundTrip(*path2, boxed, text(smtLibv2ConstructPointer(*path2, smt::Atom("(" + boxedId + " #xffff)"))));
  ASSERT_EQ(got2.err, nullptr) << base::ErrorText(got2.err);
  EXPECT_EQ(print(got2.value), "&(65535)");

  auto color = std::make_shared<ast::TypeEnum>();
  color->Name = "Color";
  // Enumerators is optional, so it has to be given a map before the lines below dereference it.
  color->Enumerators.emplace();
  (*color->Enumerators)["Red"] = Lit("0");
  (*color->Enumerators)["Blue"] = Lit("1");
  // The solver's value names the variant, so the result holds "Blue" and not its number 1.
  expectRoundTrip(color, text(smtLibv2ConstructEnum(*color, "Blue")),
                  "composite(enum(Color, {Blue: 1, Red: 0}), [\"Blue\"])", color);
  auto enumPath = functionPath();
  enumPath->scope.AddGlobal("Color", color);
  // Color does have a Red, but this variant belongs to Shade; a match on the bare variant name
  // would wrongly accept it.
  auto group = parser::ParseSMTLibv2ParenthesisGroup("((@TColor @EShade@eRed))");
  // Calls the decoder directly because decodeText makes a path of its own, in which Color would
  // not be registered.
  auto wrong = parseSMTLibv2Constant(*enumPath, "v", color, group.item->Items().at(0), {}, false);
  EXPECT_TRUE(errors::ContainsError(wrong.err, errors::ErrInvalidEncodingForData));
}

}  // namespace
}  // namespace quillmark::symbolicexecution
