// The encoders of composite literals, collections and texts, checked by
// what z3 computes from their terms.
#include <gtest/gtest.h>

#include "model/ast/engine_kinds.h"
#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "solver/chain.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/smtlib_decode.h"
#include "symbolicexecution/test_paths.h"

namespace quillmark::symbolicexecution {
namespace {

using namespace model::ast::testing;        // NOLINT
using namespace symbolicexecution::testing;  // NOLINT
namespace errors = model::errors;
namespace ast = model::ast;

// Type shorthands for the tests. The 64-bit integer is the index type of the slices and fixed
// arrays here, so their positions and lengths appear as sixteen hex digits in the expected terms,
// while a map's length has two.
ast::TypePrimitivePtr Str() { return ast::TypeString64WithUTF8; }
ast::TypePrimitivePtr I64() { return Prim("int", 64); }
ast::TypePrimitivePtr Char32() { return Prim("char", 32); }

// A null term prints as a marker, so failure messages and text searches still work after an
// encoding that returned no term.
std::string text(const smt::TermPtr& t) { return t == nullptr ? "<none>" : t->StringOneLine(); }
std::string print(const ast::ExpressionPtr& e) { return e == nullptr ? "<none>" : ast::StringOf(e); }

// The solver chain is created on the first call and shared by all later ones. A solver error is
// recorded as a non-fatal failure, so callers still have to look at err before they use the
// answer.
solver::ParsedSolveResult solve(const std::string& query) {
  static auto chain = solver::DefaultSolver();
  auto parsed = chain->SolveSMTLibv2AndParseResult(query);
  EXPECT_EQ(parsed.err, nullptr) << query << "\n---\n" << base::ErrorText(parsed.err);
  return parsed;
}

// For expressions that must encode. The expectation does not stop the test, so on an error the
// result still comes back and its term may be null. Tests that expect a refusal call
// smtLibv2Expression directly, because this helper would record the refusal as a failure.
EncodedTerm encode(Path& path, const ast::ExpressionPtr& e) {
  auto r = smtLibv2Expression(path, e);
  EXPECT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  return r;
}

// Whether the boolean term always holds on the path's frame, with the given
// declarations and the additional constraints of its encoding.
bool alwaysHolds(Path& path, const std::string& declarations, const EncodedTerm& encoded,
                 const std::function<smt::TermPtr(const smt::TermPtr&)>& fact) {
  // A failed encoding proves nothing, and returning here keeps the null term away from the fact
  // callback.
  if (encoded.term == nullptr) return false;
  // Proof by refutation: the query asserts that the fact is false, and no solution means it holds
  // for every value of the declared constants. For "abc"[1] it asserts that the term differs from
  // #x62. The declarations must be satisfiable together with the additional constraints, since
  // contradictory ones would make any fact appear to hold. They come first because the later text
  // may name the constants they declare.
  auto query = smtLibv2Finish(path,
                              declarations + encoded.additional + smt::Assert(smt::Not(fact(encoded.term))) +
                                  smt::CheckSat,
                              false);
  EXPECT_EQ(query.err, nullptr) << base::ErrorText(query.err);
  if (query.err) return false;
  auto answer = solve(query.value);
  // The error is tested first, so a query the solver could not answer does not count as a proof.
  return answer.err == nullptr && !answer.satisfiable;
}

smt::TermPtr equalsTo(const smt::TermPtr& want, const smt::TermPtr& t) { return smt::Equals(t, want); }

ast::ExpressionPtr index(ast::ExpressionPtr element, ast::ExpressionPtr i) {
  auto n = std::make_shared<ast::ExpressionIndex>();
  n->Element = std::move(element);
  n->Index = std::move(i);
  return n;
}

// The offset may be null; the test of refused holes builds such a node on purpose.
ast::ExpressionPtr indexOf(ast::ExpressionPtr element, ast::ExpressionPtr search, ast::ExpressionPtr offset) {
  auto n = std::make_shared<ast::ExpressionIndexOf>();
  n->Element = std::move(element);
  n->Search = std::move(search);
  n->Offset = std::move(offset);
  return n;
}

// The end is exclusive: begin 1 and end 3 of "hello" give "el", and equal bounds give the empty
// text.
ast::ExpressionPtr substring(ast::ExpressionPtr element, ast::ExpressionPtr begin, ast::ExpressionPtr end) {
  auto n = std::make_shared<ast::ExpressionSlice>();
  n->Element = std::move(element);
  n->Begin = std::move(begin);
  n->End = std::move(end);
  return n;
}

// The old and new values are character literals and carry their own quotes, as in "'a'". The count
// is passed as literal text so that a test can also give one that is no number; "-1" asks for
// every occurrence.
ast::ExpressionPtr replaceAll(ast::ExpressionPtr element, std::string from, std::string to, std::string count) {
  auto n = std::make_shared<ast::ExpressionReplace>();
  n->Element = std::move(element);
  n->Old = Lit(std::move(from), Char32());
  n->New = Lit(std::move(to), Char32());
  n->Count = Lit(std::move(count));
  return n;
}

ast::ExpressionPtr S(std::string s) { return Lit(std::move(s), Str()); }
ast::ExpressionPtr I(int64_t v) { return Lit(std::to_string(v), I64()); }

// Setting a size is what makes the type a fixed array. Array alone leaves it at 0, which the tests
// use as a slice and which prints as the trailing 0 in the expected types.
std::shared_ptr<ast::TypeArray> Fixed(ast::TypePtr element, uint64_t size) {
  auto a = Array(std::move(element), I64());
  a->Size = size;
  return a;
}

// Encodes the literal, asserts v equal to it (slices and maps behind a
// pointer, as variables hold them), and decodes the model's value of v.
std::string roundTrip(const std::shared_ptr<ast::LiteralComposite>& literal,
                      const std::shared_ptr<ast::TypeNamed>& global = nullptr) {
  auto path = functionPath();
  // A named type has to be in the path's scope before the literal is encoded. Literals of unnamed
  // types pass no global.
  if (global != nullptr) path->scope.AddGlobal(global->TypeName(), global);
  auto encoded = encode(*path, literal);
  // The helper encode has already recorded the failure; the marker makes the caller's comparison
  // fail too and skips building a query from a null term.
  if (encoded.err) return "<error>";
  auto typ = literal->Type;
  auto term = encoded.term;
  // The sort of a slice or map variable is a pointer, while the literal's term is the bare value,
  // so it has to be wrapped before it can equal v. Structs and fixed arrays are compared as they
  // are.
  if (typ->KindId() == ast::NodeKind::TypeMap ||
      (typ->KindId() == ast::NodeKind::TypeArray && !std::static_pointer_cast<ast::TypeArray>(typ)->IsStatic())) {
    term = smtLibv2ConstructPointer(*path, term);
  }
  // Encoding a fixed array literal registers no type, so the type is added here in every case,
  // before its sort is asked for and the query is finished.
  EXPECT_EQ(path->AddType(typ), nullptr);
  auto sort = smtLibv2Type(*path, typ);
  if (sort.err) return base::ErrorText(sort.err);
  // The constant v is tied down by one assertion only, so the value the solver reports for it is
  // the literal itself. The additional constraints precede that assertion because the term may use
  // what they introduce, and the values can be asked for only after check-sat.
  auto query = smtLibv2Finish(*path,
                              "(declare-const v " + text(sort.value) + ")\n" + encoded.additional + "(assert (= v " +
                                  text(term) + "))\n(check-sat)\n(get-value (v))\n(get-model)\n",
                              true);
  if (query.err) return base::ErrorText(query.err);
  auto answer = solve(query.value);
  EXPECT_TRUE(answer.satisfiable) << query.value;
  // Looked up by count first, because operator[] would insert an empty value for a missing v and
  // hand that to the decoder.
  if (answer.values.count("v") == 0) return "<no value>";
  auto decoded = parseSMTLibv2Constant(*path, "v", typ, answer.values["v"], answer.mappings, false);
  if (decoded.err) return base::ErrorText(decoded.err);
  return print(decoded.value);
}

TEST(SMTCompositeLiterals, RoundTripThroughTheSolver) {
  auto point = Struct("Point");
  point->Declarations.push_back(Var("x", Int32()));
  point->Declarations.push_back(Var("name", Str()));
  const std::string pointType =
      "struct(Point, [variable(x, primitive(int, 32, false)), variable(name, primitive(string, 22, false))], [], [], [])";
  // Positional and by field names in another order than declared.
  EXPECT_EQ(roundTrip(Composite(point, {Lit("7"), S("a")}), point),
            "composite(" + pointType + ", [fieldvalue(x, 7), fieldvalue(name, \"a\")])");
  // The literal gives name before x, yet the decoded value lists the fields in declared order,
  // each with its own value: a mix-up of position and name would show here.
  EXPECT_EQ(roundTrip(Composite(point, {FV("name", S("b")), FV("x", Lit("-3"))}), point),
            "composite(" + pointType + ", [fieldvalue(x, -3), fieldvalue(name, \"b\")])");

  // Two of three elements are given; the third comes back as 0, the value the array is filled with
  // before the stores.
  EXPECT_EQ(roundTrip(Composite(Fixed(Int32(), 3), {Lit("1"), Lit("2")})),
            "composite(array(primitive(int, 32, false), primitive(int, 64, false), 3), [1, 2, 0])");
  // The empty text in the middle must survive as an element and still count towards the length of
  // three.
  EXPECT_EQ(roundTrip(Composite(Array(Str(), I64()), {S("x"), S(""), S("z")})),
            "composite(array(primitive(string, 22, false), primitive(int, 64, false), 0), [\"x\", \"\", \"z\"])");
  // An empty slice literal decodes to a literal without elements, not to a nil pointer.
  EXPECT_EQ(roundTrip(Composite(Array(Str(), I64()), {})),
            "composite(array(primitive(string, 22, false), primitive(int, 64, false), 0), [])");
  // The literal gives "b" first, but the decoded map lists "a" first, so the expected text must
  // not follow the literal's order.
  EXPECT_EQ(roundTrip(Composite(Map(Str(), Int32()), {KV(S("b"), Lit("2")), KV(S("a"), Lit("1"))})),
            "composite(map(primitive(string, 22, false), primitive(int, 32, false)), "
            "[keyvalue(\"a\", 1), keyvalue(\"b\", 2)])");
  EXPECT_EQ(roundTrip(Composite(Map(Str(), Int32()), {})),
            "composite(map(primitive(string, 22, false), primitive(int, 32, false)), [])");
}

TEST(SMTCompositeLiterals, ShapesAndRefusals) {
  auto path = functionPath();
  // A fixed array is the store chain alone and registers no type.
  auto fixed = encode(*path, Composite(Fixed(Int32(), 2), {Lit("5")}));
  // The constant array supplies zero for every index and a single store puts 5 at index 0, so
  // element 1 is zero without a store of its own.
  EXPECT_EQ(text(fixed.term), "(store ((as const (Array (_ BitVec 64) (_ BitVec 32))) #x00000000) #x0000000000000000 #x00000005)");
  EXPECT_TRUE(path->typesSorted.empty());
  // A map literal counts its values and lists its keys in literal order.
  auto m = encode(*path, Composite(Map(Int32(), Int32()), {KV(Lit("4"), Lit("1")), KV(Lit("9"), Lit("2"))}));
  // Two entries give the one-byte length #x02. The next check looks at the key array: key 4 is
  // stored at position #x00 and key 9 at #x01.
  EXPECT_NE(text(m.term).find("#x02 "), std::string::npos) << text(m.term);
  EXPECT_NE(text(m.term).find("#x00 #x00000004) #x01 #x00000009)"), std::string::npos) << text(m.term);
  // Each pointer-to-enum literal is a new memory object.
  auto color = std::make_shared<ast::TypeEnum>();
  color->Name = "Color";
  // The enumerator table has to be created before it can be dereferenced and filled.
  color->Enumerators.emplace();
  (*color->Enumerators)["Red"] = Lit("0");
  path->scope.AddGlobal("Color", color);
  // Both literals are encoded on the same path and have the same content, so only the identity of
  // the memory object can make their terms differ.
  auto first = encode(*path, Composite(Pointer(color), {Lit("Red", Str())}));
  auto second = encode(*path, Composite(Pointer(color), {Lit("Red", Str())}));
  EXPECT_NE(text(first.term), text(second.term));
  EXPECT_NE(text(first.term).find("@EColor@eRed"), std::string::npos) << text(first.term);

  auto point = Struct("Point");
  point->Declarations.push_back(Var("x", Int32()));
  path->scope.AddGlobal("Point", point);
  auto iface = Struct("Shape");
  iface->Modifier = ast::ModifierInterface;
  path->scope.AddGlobal("Shape", iface);
  // One row for each refusal: a map element without a key, a literal of an interface, a literal of
  // a primitive type, a field the struct does not declare, and a struct literal that leaves its
  // field x without a value. Unlike the fixed array above, a struct does not fill the gap with
  // zero.
  const std::pair<ast::ExpressionPtr, base::ErrorPtr> refused[] = {
      {Composite(Map(Int32(), Int32()), {Lit("1")}), errors::ErrNotAKeyValueExpression},
      {Composite(iface, {}), errors::ErrUnsupportedType},
      {Composite(Int32(), {}), errors::ErrUnsupportedTypeKind},
      {Composite(point, {FV("y", Lit("1"))}), errors::ErrElementIsNotDefined},
      {Composite(point, {}), errors::ErrMissingValue},
  };
  for (const auto& [node, err] : refused) {
    // The expected error may be wrapped in others, so it is searched for inside the result. A
    // refusal must also leave the term null, which alwaysHolds relies on to tell a failed
    // encoding.
    auto r = smtLibv2Expression(*path, node);
    EXPECT_TRUE(errors::ContainsError(r.err, err)) << print(node) << ": " << base::ErrorText(r.err);
    EXPECT_EQ(r.term, nullptr);
  }
}

TEST(SMTTexts, IndexSearchAndSubstringAsTheSolverComputesThem) {
  struct Case {
    std::string name;
    ast::ExpressionPtr expression;
    smt::TermPtr want;
  };
  // The width of each wanted term is part of the check, as the solver compares only terms of equal
  // sorts: a character of these texts has 8 bits and a position has 64. Positions count from the
  // start of the text even with an offset: "abcabc" has "c" at 2 and 5, so a search from 3 gives
  // 5. A search that finds nothing gives -1, which is all ones.
  const Case cases[] = {
      {"abc[1]", index(S("abc"), I(1)), smt::BitVectorLiteralHex("62")},
      // No character there: the code -1 wraps to the byte's largest value.
      {"abc[5] past the end", index(S("abc"), I(5)), smt::BitVectorLiteralHex("ff")},
      {"indexof c", indexOf(S("abcabc"), S("c"), I(0)), smt::BitVectorLiteralHex("0000000000000002")},
      {"indexof c from 3", indexOf(S("abcabc"), S("c"), I(3)), smt::BitVectorLiteralHex("0000000000000005")},
      {"indexof char", indexOf(S("abc"), Lit("'b'", Char32()), I(0)), smt::BitVectorLiteralHex("0000000000000001")},
      {"indexof absent", indexOf(S("abc"), S("x"), I(0)), smt::BitVectorLiteralHex("ffffffffffffffff")},
      {"indexof empty text", indexOf(S(""), S("a"), I(0)), smt::BitVectorLiteralHex("ffffffffffffffff")},
      {"substring", substring(S("hello"), I(1), I(3)), smt::StringLiteral("el")},
      {"substring begin = end", substring(S("hello"), I(2), I(2)), smt::StringLiteral("")},
      {"substring whole", substring(S("hello"), I(0), I(5)), smt::StringLiteral("hello")},
      {"substring at the end", substring(S("hello"), I(5), I(5)), smt::StringLiteral("")},
      {"replace all", replaceAll(S("banana"), "'a'", "'o'", "-1"), smt::StringLiteral("bonono")},
  };
  for (const auto& c : cases) {
    // A new path for each case keeps flags and constants of one encoding out of the next query.
    // The expressions hold only literals, so no declarations are needed.
    auto path = functionPath();
    auto e = encode(*path, c.expression);
    EXPECT_TRUE(alwaysHolds(*path, "", e, [&](const smt::TermPtr& t) { return equalsTo(c.want, t); }))
        << c.name << ": " << text(e.term);
  }
  // The search converts a character to a one-character text; its position
  // is a constant of the query tied to the search by its signed value.
  auto path = functionPath();
  // Both operands are variables here, so the conversion shows in the constraints and cannot be
  // replaced by a literal text.
  auto byChar = encode(*path, indexOf(Var("s", Str()), Var("c", Char32()), I(0)));
  EXPECT_NE(byChar.additional.find("(str.from_code ((_ bv2int 32) c))"), std::string::npos) << byChar.additional;
  // The position is turned into an integer rather than the search result into bits. Read as
  // signed, all ones is -1 and matches the result of a search that found nothing; read as unsigned
  // it would be a huge number and match no result.
  EXPECT_EQ(byChar.additional.find("int2bv"), std::string::npos) << byChar.additional;

  // Only "replace all" is encoded; the replace functions are asked for
  // anyway.
  auto once = functionPath();
  // The count of 1 is refused, yet the flag for the replace functions is set on the path all the
  // same. A count that is not a number must fail as well, with whatever error.
  auto r = smtLibv2Expression(*once, replaceAll(S("banana"), "'a'", "'o'", "1"));
  EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrUnsupportedOperand));
  EXPECT_TRUE(once->hasReplaceConstraint);
  auto badCount = smtLibv2Expression(*once, replaceAll(S("banana"), "'a'", "'o'", "all"));
  EXPECT_NE(badCount.err, nullptr);

  // Holes the translation never makes are refused with the node.
  auto noOffset = indexOf(S("abc"), S("b"), nullptr);
  auto hole = smtLibv2Expression(*path, noOffset);
  EXPECT_TRUE(errors::ContainsError(hole.err, errors::ErrMissingExpression)) << base::ErrorText(hole.err);
  // The message has to contain the printed node, so that the incomplete expression can be found
  // from the error alone.
  EXPECT_NE(base::ErrorText(hole.err).find("ast.ExpressionIndexOf{"), std::string::npos) << base::ErrorText(hole.err);
  // The slice node is encoded for texts only; the same node over an array is refused by the type
  // of its element.
  auto ofArray = smtLibv2Expression(*path, substring(Var("a", Array(Int32(), I64())), I(0), I(1)));
  EXPECT_TRUE(errors::ContainsError(ofArray.err, errors::ErrUnsupportedType));
}

// A character of a text the path made as another's case conversion (and of
// a copy of it) is read from the text converted, converted: the solver
// proves it equal to the character of the whole text's conversion at every
// position, past the end too, for every short text.
TEST(SMTTexts, ReadsOfAConvertedTextReadTheTextConverted) {
  using UOp = ast::ExpressionUnaryOperatorKind;
  const auto java = ast::TypeString32WithUCS2;
  // The text is limited to three characters with codes up to ff, which keeps the proof about the
  // recursive conversion small. The index has no limits, so negative positions and those past the
  // end are covered.
  const std::string declarations =
      "(declare-const s String)\n(declare-const c String)\n(declare-const i (_ BitVec 32))\n"
      "(assert (<= (str.len s) 3))\n(assert (str.in_re s (re.* (re.range \"\\u{0}\" \"\\u{ff}\"))))\n";
  for (const bool upper : {true, false}) {
    auto path = functionPath();
    // The path learns that c is the conversion of s and then that d is a copy of c. A read of d
    // therefore has to follow two steps back to s.
    path->NoteKnownParts("c", ast::NewUnary(upper ? UOp::ToUpperCase : UOp::ToLowerCase, Var("s", java)), java);
    path->NoteKnownParts("d", Var("c", java), java);
    auto read = encode(*path, index(Var("d", java), Var("i", Int32())));
    ASSERT_NE(read.term, nullptr);
    // The two searches show the shortcut was taken: the read takes its character from s and does
    // not call the conversion of the whole text. The flag must still be set on the path.
    EXPECT_EQ(read.additional.find("text-to-"), std::string::npos) << read.additional;
    EXPECT_NE(read.additional.find("(str.at s "), std::string::npos) << read.additional;
    EXPECT_TRUE(path->hasTextCaseConstraint);
    // The same read of the whole conversion, as a path that knows nothing
    // of it encodes it.
    auto plain = functionPath();
    // This path has no notes about c and reads it as an ordinary variable. Its term speaks of c
    // while the other speaks of s, so the conversion assertion below has to link the two before
    // they can be compared.
    auto whole = encode(*plain, index(Var("c", java), Var("i", Int32())));
    const std::string conversion =
        std::string("(assert (= c (") + (upper ? "text-to-upper-case" : "text-to-lower-case") + " s)))\n";
    // The query is finished on the path that knows the conversion, and the constraints of the
    // other encoding are passed along as text, because its term may use constants they introduce.
    EXPECT_TRUE(alwaysHolds(*path, declarations + conversion + whole.additional, read,
                            [&](const smt::TermPtr& t) { return equalsTo(whole.term, t); }))
        << text(read.term);

    // A part of it is the conversion of the same part of the text converted.
    auto part = encode(*path, substring(Var("d", java), Var("i", Int32()), Lit("2", Int32())));
    EXPECT_NE(part.additional.find("(str.substr s "), std::string::npos) << part.additional;
    auto wholePart = encode(*plain, substring(Var("c", java), Var("i", Int32()), Lit("2", Int32())));
    EXPECT_TRUE(alwaysHolds(*path, declarations + conversion + wholePart.additional, part,
                            [&](const smt::TermPtr& t) { return equalsTo(wholePart.term, t); }))
        << text(part.term);
  }
  // The conversion itself is a constant of the query tied to the text
  // position by position: the same text as the recursive conversion.
  for (const bool upper : {true, false}) {
    auto path = functionPath();
    auto converted = encode(*path, ast::NewUnary(upper ? UOp::ToUpperCase : UOp::ToLowerCase, Var("s", java)));
    EXPECT_TRUE(path->hasTextCaseConstraint);
    // The recursive function applied to s is the reference. The encoded constant must equal it for
    // every text the declarations allow.
    auto whole = smt::List(smtLibv2FunctionTextCase(upper), smt::Atom("s"));
    EXPECT_TRUE(alwaysHolds(*path, declarations, converted, [&](const smt::TermPtr& t) { return equalsTo(whole, t); }))
        << text(converted.term) << "\n" << converted.additional;
  }
  // A version declared again without a conversion reads itself.
  auto path = functionPath();
  path->NoteKnownParts("c", ast::NewUnary(UOp::ToUpperCase, Var("s", java)), java);
  // Nothing is known about t, so this second note must replace the first one. If the first stayed
  // in force, the read would still go to s and give a character of the earlier value of c.
  path->NoteKnownParts("c", Var("t", java), java);
  auto read = encode(*path, index(Var("c", java), Lit("0", Int32())));
  EXPECT_NE(read.additional.find("(str.at c "), std::string::npos) << read.additional;
}

TEST(SMTCollections, IndexMakeAppendAndStore) {
  auto slice = Array(Int32(), I64());
  auto m = Map(Int32(), Int32());
  auto makeSlice = [&](ast::ExpressionPtr length) {
    auto n = std::make_shared<ast::Make>();
    n->Type = slice;
    n->Length = std::move(length);
    return n;
  };
  auto append = [&](ast::ExpressionPtr collection, ast::Expressions elements) {
    auto n = std::make_shared<ast::Append>();
    n->Collection = std::move(collection);
    n->Elements = std::move(elements);
    return n;
  };
  auto store = [](ast::ExpressionPtr a, ast::ExpressionPtr i, ast::ExpressionPtr v) {
    auto n = std::make_shared<ast::ArrayStore>();
    n->Array = std::move(a);
    n->Index = std::move(i);
    n->Value = std::move(v);
    return n;
  };
  // These helpers take a slice value apart into its length and its element array, so a test can
  // state facts about single elements without spelling out the whole term.
  auto length = [&](const smt::TermPtr& s) { return smtLibv2SliceLength(*slice, s); };
  auto at = [&](const smt::TermPtr& s, int64_t i) {
    return smt::ArraySelect(smtLibv2SliceArray(*slice, s), smtLibv2BitVectorLiteral(*I64(), std::to_string(i)));
  };
  // Elements have 32 bits and lengths and indexes 64; a literal of the wrong width would make the
  // comparison ill-sorted.
  auto i32 = [](int v) { return smtLibv2BitVectorLiteral(*Int32(), std::to_string(v)); };
  auto i64 = [](int v) { return smtLibv2BitVectorLiteral(*I64(), std::to_string(v)); };

  {  // Reading a slice literal, a fixed array literal and a map literal.
    auto path = functionPath();
    auto fromSlice = encode(*path, index(Composite(slice, {Lit("4"), Lit("8")}), I(1)));
    EXPECT_TRUE(alwaysHolds(*path, "", fromSlice, [&](const smt::TermPtr& t) { return equalsTo(i32(8), t); }));
    auto fromFixed = encode(*path, index(Composite(Fixed(Int32(), 2), {Lit("4"), Lit("8")}), I(0)));
    EXPECT_TRUE(alwaysHolds(*path, "", fromFixed, [&](const smt::TermPtr& t) { return equalsTo(i32(4), t); }));
    // The entries of a map wrap their values in a constructor, but reading a present key gives the
    // bare 30.
    auto fromMap = encode(*path, index(Composite(m, {KV(Lit("3"), Lit("30"))}), Lit("3")));
    EXPECT_TRUE(alwaysHolds(*path, "", fromMap, [&](const smt::TermPtr& t) { return equalsTo(i32(30), t); }));
    // Reading a fixed array variable is a plain select and needs no further constraints.
    auto fixedVariable = encode(*path, index(Var("a_1", Fixed(Int32(), 2)), Var("i_2", I64())));
    EXPECT_EQ(text(fixedVariable.term), "(select a_1 i_2)");
    EXPECT_EQ(fixedVariable.additional, "");
  }
  {  // make: a zero-filled slice value of the given length.
    auto path = functionPath();
    auto made = encode(*path, makeSlice(I(3)));
    // Index 2 is the last one within the length of 3, and it must read as zero.
    EXPECT_TRUE(alwaysHolds(*path, "", made, [&](const smt::TermPtr& t) {
      return smt::And({smt::Equals(length(t), i64(3)), smt::Equals(at(t, 2), i32(0))});
    }));
    auto ofMap = std::make_shared<ast::Make>();
    ofMap->Type = m;
    EXPECT_TRUE(errors::ContainsError(smtLibv2Expression(*path, ofMap).err, errors::ErrUnsupportedTypeKind));
  }
  {  // append to a nil slice and to a slice of one element.
    auto path = functionPath();
    ASSERT_EQ(path->AddType(slice), nullptr);
    const std::string declarations = "(declare-const s_1 Pointer)\n(declare-const t_1 Pointer)\n";
    auto toNil = encode(*path, append(Var("s_1", slice), {Lit("5"), Lit("6"), Lit("7")}));
    // With s_1 assumed nil, append has to treat it as empty: the three elements land at indexes 0
    // to 2 and the length becomes 3.
    EXPECT_TRUE(alwaysHolds(*path, declarations + smt::Assert(smt::List(smtLibv2FieldPointerIsNil, smt::Atom("s_1"))),
                            toNil, [&](const smt::TermPtr& t) {
                              return smt::And({smt::Equals(length(t), i64(3)), smt::Equals(at(t, 0), i32(5)),
                                               smt::Equals(at(t, 2), i32(7))});
                            }));
    // A slice of length 1 whose backing array holds 9 at every index. After the append, index 0
    // must still read 9, while index 1, beyond the old length, must have changed from 9 to 5.
    auto one = smtLibv2ConstructPointer(*path, smtLibv2ConstructSlice(*slice, smt::Atom("((as const (Array (_ BitVec 64) (_ BitVec 32))) #x00000009)"), i64(1)));
    auto toOne = encode(*path, append(Var("t_1", slice), {Lit("5")}));
    EXPECT_TRUE(alwaysHolds(*path, declarations + smt::Assert(smt::Equals(smt::Atom("t_1"), one)), toOne,
                            [&](const smt::TermPtr& t) {
                              return smt::And({smt::Equals(length(t), i64(2)), smt::Equals(at(t, 0), i32(9)),
                                               smt::Equals(at(t, 1), i32(5))});
                            }));
    // The collection here is an element of another slice rather than a variable, and append
    // refuses it as an unsupported node.
    auto toField = smtLibv2Expression(*path, append(index(Var("x_1", Array(slice, I64())), I(0)), {Lit("1")}));
    EXPECT_TRUE(errors::ContainsError(toField.err, errors::ErrUnsupportedNode));
    // An append without elements is refused rather than encoded as a copy of the slice.
    auto nothing = append(Var("s_1", slice), {});
    auto empty = smtLibv2Expression(*path, nothing);
    EXPECT_TRUE(errors::ContainsError(empty.err, errors::ErrMissingExpression)) << base::ErrorText(empty.err);
    EXPECT_NE(base::ErrorText(empty.err).find("ast.Append{"), std::string::npos) << base::ErrorText(empty.err);
  }
  {  // Stores into a fixed array, a slice and a map (present and new key).
    auto path = functionPath();
    ASSERT_EQ(path->AddType(slice), nullptr);
    ASSERT_EQ(path->AddType(m), nullptr);
    auto fixedStore = encode(*path, store(Var("a_1", Fixed(Int32(), 2)), I(1), Lit("3")));
    EXPECT_EQ(text(fixedStore.term), "(store a_1 #x0000000000000001 #x00000003)");
    auto sliceValue = smtLibv2ConstructSlice(*slice, smt::Atom("((as const (Array (_ BitVec 64) (_ BitVec 32))) #x00000001)"), i64(2));
    // The array holds 1 at every index and the length is 2. The store changes index 1 to 3 and
    // must leave both the length and index 0 as they were.
    auto sliceStore = encode(*path, store(Var("s_1", slice), I(1), Lit("3")));
    EXPECT_TRUE(alwaysHolds(*path,
                            "(declare-const s_1 Pointer)\n" +
                                smt::Assert(smt::Equals(smt::Atom("s_1"), smtLibv2ConstructPointer(*path, sliceValue))),
                            sliceStore, [&](const smt::TermPtr& t) {
                              return smt::And({smt::Equals(length(t), i64(2)), smt::Equals(at(t, 0), i32(1)),
                                               smt::Equals(at(t, 1), i32(3))});
                            }));
    auto literal = encode(*path, Composite(m, {KV(Lit("4"), Lit("40"))}));
    // The constraints of the literal come before the assertion on m_1, because the literal's term
    // may depend on them. Both map stores below start from this map with the single entry 4 to 40.
    const std::string declarations =
        "(declare-const m_1 Pointer)\n" + literal.additional +
        smt::Assert(smt::Equals(smt::Atom("m_1"), smtLibv2ConstructPointer(*path, literal.term)));
    auto lengthOf = [&](const smt::TermPtr& t) { return smtLibv2MapLength(*m, t); };
    auto entry = [&](const smt::TermPtr& t, int key) {
      return smt::ArraySelect(smtLibv2MapEntries(*m, t), i32(key));
    };
    // Key 4 is already there, so the length stays 1 and only its entry changes to 41.
    auto present = encode(*path, store(Var("m_1", m), Lit("4"), Lit("41")));
    EXPECT_TRUE(alwaysHolds(*path, declarations, present, [&](const smt::TermPtr& t) {
      return smt::And({smt::Equals(lengthOf(t), smt::BitVectorLiteralHex("01")),
                       smt::Equals(entry(t, 4), smt::List(smtLibv2ConstructorMapValueDefined, i32(41)))});
    }));
    // Key 5 is new: the length grows from 1 to 2, the key is listed at position 1, right after key
    // 4, and the entry of key 4 keeps its 40.
    auto added = encode(*path, store(Var("m_1", m), Lit("5"), Lit("50")));
    EXPECT_TRUE(alwaysHolds(*path, declarations, added, [&](const smt::TermPtr& t) {
      return smt::And({smt::Equals(lengthOf(t), smt::BitVectorLiteralHex("02")),
                       smt::Equals(smt::ArraySelect(smtLibv2MapKeys(*m, t), smt::BitVectorLiteralHex("01")), i32(5)),
                       smt::Equals(entry(t, 4), smt::List(smtLibv2ConstructorMapValueDefined, i32(40)))});
    }));
    // A store with none of its parts set must be refused with an error, not dereferenced.
    auto nothing = std::make_shared<ast::ArrayStore>();
    EXPECT_TRUE(errors::ContainsError(smtLibv2Expression(*path, nothing).err, errors::ErrUnsupportedNode));
  }
}

// A table the path fixed, read at an index whose bounds the path knows, is
// a choice among the elements between the bounds (the solver instantiated
// the whole store chain for a select); each index still reads its own
// element. An index without bounds reads through the array.
TEST(SMTCollections, FixedTablesAtBoundedIndexesAreAChoiceOfElements) {
  auto slice = Array(Int32(), I64());
  auto path = functionPath();
  auto table = Composite(slice, {Lit("10"), Lit("-11"), Lit("12"), Lit("-13"), Lit("14"), Lit("2147483647")});
  // Both bounds are inclusive, so the elements at 1 to 5 are the candidates and the 10 at index 0
  // is not. The path alone knows the bounds; the queries below do not assert them.
  path->boundedVersions.Set("i_1", Path::IntegerBounds{1, 5});
  auto read = encode(*path, index(table, Var("i_1", I64())));
  EXPECT_EQ(text(read.term).find("select"), std::string::npos) << text(read.term);
  const std::string declaration = "(declare-const i_1 (_ BitVec 64))\n";
  // Holds the 10 at index 0 as well, so that want[k] lines up with the table although the loop
  // starts at 1.
  const int64_t want[] = {10, -11, 12, -13, 14, 2147483647};
  for (int64_t k = 1; k <= 5; k++) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(alwaysHolds(*path, declaration, read, [&](const smt::TermPtr& t) {
      // The index stays free, and each query proves one implication: if i_1 is 2, the read is 12.
      // The negative elements at 1 and 3 and the largest 32-bit value at 5 check that the choice
      // keeps signs and full width.
      return smt::Implies(smt::Equals(smt::Atom("i_1"), smtLibv2BitVectorLiteral(*I64(), std::to_string(k))),
                          smt::Equals(t, smtLibv2BitVectorLiteral(*Int32(), std::to_string(want[k]))));
    }));
  }
  // No bounds were set for j_1, so the same table has to be read through a select.
  auto unbounded = encode(*path, index(table, Var("j_1", I64())));
  EXPECT_NE(text(unbounded.term).find("select"), std::string::npos) << text(unbounded.term);
}

}  // namespace
}  // namespace quillmark::symbolicexecution
