/*
 * Exercises the SMT-LIB encoding of symbolic execution paths, from single sorts and literals up to
 * whole queries. A test builds types and expressions with the small factories below, puts them on
 * a path from functionPath(), and asks the encoder for a term, a prelude section or a full query.
 * Results are judged by comparing text with an expected string or golden file, by sending the
 * query to the solver chain and checking sat or unsat, or by both. Encoding changes the path
 * (registered types, pointer numbers, flags, the stash), so the order of calls on one path is part
 * of what is tested. Arithmetic is proved against plain int computations by asserting the negation
 * of the expected equivalence and requiring unsat.
 */
#include "base/golden_test.h"
#include "symbolicexecution/smtlib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "base/format.h"
#include "base/strconv.h"
#include "mathutil/mathutil.h"
#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "solver/chain.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/regex.h"
#include "symbolicexecution/test_paths.h"

namespace quillmark::symbolicexecution {
namespace {

using namespace model::ast::testing;  // NOLINT
using namespace symbolicexecution::testing;  // NOLINT
namespace errors = model::errors;
namespace ast = model::ast;

// ---- Fixtures ----

ast::TypePrimitivePtr I8() { return Prim("int", 8); }
// The third argument makes the type unsigned: the literal 255 fits here and encodes as #xFF, while
// -1 is refused.
ast::TypePrimitivePtr U8() { return Prim("int", 8, true); }
ast::TypePrimitivePtr I16() { return Prim("int", 16); }
ast::TypePrimitivePtr I64() { return Prim("int", 64); }
ast::TypePrimitivePtr Str() { return ast::TypeString64WithUTF8; }

// The lines the solver answers a query of many (check-sat)s with, one an
// answer; none where it fails (the failure is reported).
std::vector<std::string> answerLines(const std::string& query) {
  // Built on the first call and shared by later calls of this function; solve() keeps a chain of
  // its own.
  static auto chain = solver::DefaultSolver();
  auto raw = chain->SolveSMTLibv2(query);
  // An EXPECT, because ASSERT macros need a void function. Execution goes on after a failure, so
  // callers compare the number of lines with what they asked before indexing the result.
  EXPECT_EQ(raw.err, nullptr) << base::ErrorText(raw.err);
  std::vector<std::string> lines;
  std::istringstream answers(raw.output);
  for (std::string line; std::getline(answers, line);) lines.push_back(line);
  return lines;
}

// Setting Size is what makes the array fixed. Fixed(Int32(), 3) gets the sort (Array (_ BitVec 64)
// (_ BitVec 32)), while the same array without a Size is a Pointer to a slice.
std::shared_ptr<ast::TypeArray> Fixed(ast::TypePtr element, uint64_t size, ast::TypePrimitivePtr index = I64()) {
  auto a = Array(std::move(element), std::move(index));
  a->Size = size;
  return a;
}

std::shared_ptr<ast::TypeMap> Map(ast::TypePtr key, ast::TypePtr value) {
  auto m = std::make_shared<ast::TypeMap>();
  m->KeyType = std::move(key);
  m->ValueType = std::move(value);
  return m;
}

std::shared_ptr<ast::TypeEnum> Enum(const std::string& name, std::vector<std::string> names) {
  auto e = std::make_shared<ast::TypeEnum>();
  e->Name = name;
  // Engages the optional even when no names follow, so Enum("Empty", {}) has an enumerator list
  // that is present but empty, the case the sort test expects to be refused.
  e->Enumerators.emplace();
  int i = 0;
  // Values count up from 0 in the order given: {"B", "A"} makes B 0 and A 1. The datatype the
  // encoder declares for that enum still lists A before B.
  for (const auto& n : names) (*e->Enumerators)[n] = Lit(std::to_string(i++));
  return e;
}

// The numbers of names, types and values are not compared here. Tests rely on that to build
// malformed declarations, such as one name with the values 1 and 2, and expect the encoder to
// refuse them.
std::shared_ptr<ast::StatementDeclaration> Decl(const std::string& name, ast::TypePtr type,
                                                std::vector<ast::ExpressionPtr> values = {}) {
  auto d = std::make_shared<ast::StatementDeclaration>();
  d->Name.push_back(name);
  d->Type.push_back(std::move(type));
  for (auto& v : values) d->Value.push_back(v);
  return d;
}


// A missing term prints as a marker instead of being dereferenced, so golden files can also record
// the types for which the encoder returns no term.
std::string text(const smt::TermPtr& t) { return t == nullptr ? "<none>" : t->StringOneLine(); }

void expectGolden(const std::string& name, const std::string& got) {
  base::testing::ExpectGolden("testdata/smtlib/" + name, got);
}

// Runs the query through the solver chain; the solver must accept every
// command (an error line fails the answer reader).
solver::ParsedSolveResult solve(const std::string& query) {
  // The query goes to the chain twice: first for the raw output, so that a rejected command is
  // reported together with the query text, then for the parsed verdict and values. Tests that loop
  // over many queries pay for both runs.
  static auto chain = solver::DefaultSolver();
  auto raw = chain->SolveSMTLibv2(query);
  EXPECT_EQ(raw.err, nullptr) << base::ErrorText(raw.err) << "\n" << query;
  // The solver can answer a bad command with an error line and still go on to print a verdict, so
  // a null err alone would not show that each command was accepted.
  EXPECT_EQ(raw.output.find("(error"), std::string::npos) << query << "\n---\n" << raw.output;
  auto parsed = chain->SolveSMTLibv2AndParseResult(query);
  EXPECT_EQ(parsed.err, nullptr) << query << "\n---\n" << base::ErrorText(parsed.err);
  return parsed;
}

// ---- Identifiers, sorts, builders ----

TEST(SMTSorts, FollowTheResolvedType) {
  // Each test starts from a path of its own, because computing a sort may register types and set
  // flags that would show up in later expectations.
  auto path = functionPath();
  auto alias = std::make_shared<ast::TypeAlias>();
  alias->Name = "M";
  alias->Type = Map(Str(), Prim("bool", 1));
  // The modifiers turn this struct into an interface, which changes its sort: a reference to it is
  // a Pointer, whereas the plain generic struct in the next test has the sort Any.
  auto iface = Struct("I", ast::ModifierInterface | ast::ModifierAbstract);
  path->scope.AddGlobal("I", iface);
  // Fixed arrays keep their elements in the sort itself, while slices, maps and pointers collapse
  // to Pointer. The unsigned 16-bit char shows that signedness leaves no trace in a sort: only the
  // width is written.
  const std::pair<ast::TypePtr, std::string> cases[] = {
      {Int32(), "(_ BitVec 32)"},
      {Prim("char", 16, true), "(_ BitVec 16)"},
      {Prim("bool", 1), "Bool"},
      {Prim("float", 16), "Float16"},
      {Prim("float", 64), "Float64"},
      {Str(), "String"},
      {Fixed(Int32(), 3), "(Array (_ BitVec 64) (_ BitVec 32))"},
      {Array(Int32(), I64()), "Pointer"},
      {alias, "Pointer"},
      {Pointer(Int32()), "Pointer"},
      {Ref("I"), "Pointer"},
  };
  for (const auto& [type, sort] : cases) {
    auto s = smtLibv2Type(*path, type);
    ASSERT_EQ(s.err, nullptr) << sort;
    EXPECT_EQ(text(s.value), sort);
  }
  // Reads back what the loop above registered as a side effect. The expected identifiers come in
  // the order of the cases, and the map behind the alias leaves no entry although its sort was
  // computed.
  std::vector<std::string> ids;
  for (const auto& t : path->typesSorted.Items()) ids.push_back(smtLibv2TypeIDString(t));
  // The interface is not registered; arrays are, and so is the pointer to
  // a primitive, whose Any value is a box of its own.
  EXPECT_EQ(ids, (std::vector<std::string>{"@Array_int64_int32", "@Slice_int64_int32", "@Pointer_int32"}));

  // This error is compared by identity because it comes back unwrapped. The refusals below are
  // wrapped with details and have to be searched with ContainsError.
  EXPECT_EQ(smtLibv2Type(*path, Prim("int", 0)).err, errors::ErrTypeHasPrimitiveWithSizeZero);
  EXPECT_TRUE(errors::ContainsError(smtLibv2Type(*path, Prim("float", 80)).err, errors::ErrUnsupportedDataType));
  // Checked before and after the empty enum on purpose: the flag is raised as soon as an enum is
  // met, even though that very call ends in a refusal.
  EXPECT_FALSE(path->hasEnum);
  EXPECT_TRUE(errors::ContainsError(smtLibv2Type(*path, Enum("Empty", {})).err, errors::ErrUnsupportedASTNode));
  EXPECT_TRUE(path->hasEnum);
}

// Box<T> by itself has a field of an unbound type. The test shows that the bare name is given a
// sort without being registered, and that Box<int> is registered under a name carrying its
// argument.
TEST(SMTSorts, GenericStructsAreRegisteredPerInstance) {
  auto path = functionPath();
  auto box = Struct("Box");
  auto parameter = std::make_shared<ast::TypeGenericParameter>();
  parameter->Name = "T";
  box->TypeParameters.push_back(parameter);
  box->Declarations.push_back(Var("v", Ref("T")));
  path->scope.AddGlobal("Box", box);
  auto instance = std::make_shared<ast::TypeGenericInstance>();
  instance->Type = Ref("Box");
  instance->TypeArguments.push_back(Int32());

  // The open generic type answers Any like other structs but must leave typesSorted empty, since a
  // constructor for it would need a sort for T.
  auto s = smtLibv2Type(*path, Ref("Box"));
  ASSERT_EQ(s.err, nullptr);
  EXPECT_EQ(text(s.value), "Any");
  EXPECT_TRUE(path->typesSorted.Items().empty());
  // The same sort text as before, so the difference can be seen only in the registered types:
  // binding T to int32 gives the field v the sort (_ BitVec 32).
  s = smtLibv2Type(*path, instance);
  ASSERT_EQ(s.err, nullptr);
  EXPECT_EQ(text(s.value), "Any");
  std::vector<smt::TermPtr> constructors;
  std::vector<std::string> enums;
  for (const auto& t : path->typesSorted.Items()) {
    auto c = smtLibv2TypeConstructors(*path, t, enums);
    ASSERT_EQ(c.err, nullptr);
    // Registered types that need no constructor answer with a null value and no error, so they are
    // skipped before the count is checked.
    if (c.value != nullptr) constructors.push_back(c.value);
  }
  ASSERT_EQ(constructors.size(), 1u);
  // "(", "," and " " are no plain symbol characters: the instance's names
  // are quoted.
  EXPECT_EQ(text(constructors[0]),
            "(|@TBox<primitive(int, 32, false)>| (|@TBox<primitive(int, 32, false)>.v| (_ BitVec 32)))");
}

// The selectors carry the type identifier as a prefix, because SMT-LIB datatype selectors share
// one namespace: two slice types with a plain slice-length would clash.
TEST(SMTBuilders, NameSelectorsAfterTheTypeIdentifiers) {
  auto path = functionPath();
  auto slice = Array(Int32(), I64());
  auto map = Map(Str(), Prim("bool", 1));
  auto x = smt::Atom("x");
  // The nil test has to guard the read. The contents of nil-pointer are invalidAny, which has no
  // length, so a nil slice is given the length 0 explicitly. The 16 hex digits are the 64-bit
  // index type.
  EXPECT_EQ(text(smtLibv2SliceLengthNilable(*slice, x)),
            "(ite (is-nil x) #x0000000000000000 (@Slice_int64_int32.slice-length (* x)))");
  EXPECT_EQ(text(smtLibv2ConstructSlice(*slice, x, x)), "(@Slice_int64_int32 x x)");
  EXPECT_EQ(text(smtLibv2MapKeys(*map, x)), "(@Map_string22_bool1.keys x)");
  // The pointer is taken off before the constructor is named, so asking about a pointer to Node
  // below tests for @TNode and not for a box of a pointer.
  EXPECT_EQ(text(smtLibv2FieldAccess(Struct("S"), "@P", x)), "(@TS.@P x)");
  EXPECT_EQ(text(smtLibv2IsType(Pointer(Struct("Node")), x)), "(is-@TNode x)");
  EXPECT_EQ(text(smtLibv2ConstructEnum(*Enum("Color", {"Red"}), "Red")), "(@TColor @EColor@eRed)");
  // The search over the keys is recursive and begins at slot 0. The slot number is 8 bits wide,
  // matching the (_ BitVec 8) index of the key arrays that the map constants use.
  EXPECT_EQ(text(smtLibv2ExistsKeyInMap(*map, x, x)), "(exists-key-in-map-rec-@Map_string22_bool1 x x #x00)");
  // A name that cannot be quoted is refused, never written.
  EXPECT_TRUE(RaisesWith([&] { (void)smtLibv2IsType(Struct("a|b"), x); }, errors::ErrUnsupportedOperand));

  // Each constructed pointer takes the next address of its path: 1, then 2. Address 0 belongs to
  // nil-pointer, so a made object cannot equal nil by address.
  EXPECT_EQ(text(smtLibv2ConstructPointer(*path, x)), "(mkPointer false #x00000001 x)");
  EXPECT_EQ(text(smtLibv2ConstructPointer(*path, x)), "(mkPointer false #x00000002 x)");
  // The clone numbers its pointers from 1 again although the original path has reached 2.
  // Addresses are therefore comparable within one path's query, not between paths.
  auto clone = path->Clone();
  EXPECT_EQ(text(smtLibv2ConstructPointer(*clone, x)), "(mkPointer false #x00000001 x)");
}

// ---- Literals ----

TEST(SMTLiterals, IntegersCharactersFloatsStringsAndBooleans) {
  auto path = functionPath();
  // Negative integers are written in two's complement: -1 in 8 bits is 256 - 1 = 255, hence #xFF.
  // Integers of size 0 are untyped constants of 256 bits, 64 hex digits. Floats are split into
  // sign, exponent and fraction: 2.0 is 1.0 * 2^1 with the exponent 127 + 1 = 128 (10000000), and
  // -0.5 is -1.0 * 2^-1 with 1023 - 1 = 1022 (01111111110). In strings a quote is doubled and a
  // newline becomes a Unicode escape.
  const std::pair<ast::ExpressionPtr, std::string> cases[] = {
      {Lit("5"), "#x00000005"},
      {Lit("-1", I8()), "#xFF"},
      {Lit("255", U8()), "#xFF"},
      {Lit("0", Prim("int", 32, true)), "#x00000000"},
      {Lit("1", Prim("int", 0)), "#x" + std::string(63, '0') + "1"},
      {Lit("-9223372036854775808", I64()), "#x8000000000000000"},
      {Lit("'a'", Prim("char", 16, true)), "#x0061"},
      {Lit("65", Prim("char", 8, true)), "#x41"},
      {Lit("2.0", Prim("float", 32)), "(fp #b0 #b10000000 #b00000000000000000000000)"},
      {Lit("-0.5", Prim("float", 64)), "(fp #b1 #b01111111110 #b" + std::string(52, '0') + ")"},
      {Lit("true", Prim("bool", 1)), "true"},
      {Lit("false", Prim("bool", 1)), "false"},
      {Lit("a\"b\n\\", Str()), "\"a\"\"b\\u000a\\\""},
  };
  for (const auto& [literal, want] : cases) {
    auto got = smtLibv2Literal(*path, dynamic_cast<const ast::Literal&>(*literal));
    ASSERT_EQ(got.err, nullptr) << want;
    EXPECT_EQ(text(got.term), want);
    // Other encodings return side commands in this member, which must be placed before the
    // assertion that uses the term. A literal has to stand on its own.
    EXPECT_EQ(got.additional, "");
  }
  // 256-bit constants of untyped integers.
  auto big = smtLibv2Literal(*path, *Lit("-1", Prim("int", 0)));
  // Covers the sign extension of untyped constants: -1 fills all 64 hex digits with F instead of
  // stopping at a 64-bit pattern.
  EXPECT_EQ(text(big.term), "#x" + std::string(64, 'F'));

  // Only the exact lower-case spellings are Booleans. A capital letter, a number and an empty text
  // come back as an error value, unlike the malformed numbers below, which throw.
  for (const char* notBoolean : {"True", "1", ""}) {
    auto b = smtLibv2Literal(*path, *Lit(notBoolean, Prim("bool", 1)));
    EXPECT_TRUE(errors::ContainsError(b.err, errors::ErrMalformedData)) << notBoolean;
  }
  // Float16 has a sort, but no literal can be written for it: the encoder reports the bit size
  // instead of rounding the value to another width.
  auto half = smtLibv2Literal(*path, *Lit("1.0", Prim("float", 16)));
  ASSERT_NE(half.err, nullptr);
  EXPECT_NE(base::ErrorText(half.err).find("invalid bit-size"), std::string::npos);
  // Catches just the internal failure type, so another exception escapes and fails the test
  // instead of counting as the expected refusal.
  auto raises = [&](const ast::ExpressionPtr& l) {
    try {
      (void)smtLibv2Literal(*path, dynamic_cast<const ast::Literal&>(*l));
    } catch (const base::InternalFailure&) {
      return true;
    }
    return false;
  };
  // 300 is above the int8 maximum of 127. The next lines cover a negative unsigned value, a
  // character type without a width, and text that is not a number.
  EXPECT_TRUE(raises(Lit("300", I8())));
  EXPECT_TRUE(raises(Lit("-1", U8())));
  EXPECT_TRUE(raises(Lit("'a'", Prim("char", 0))));
  EXPECT_TRUE(raises(Lit("x1", Int32())));
}

TEST(SMTLiterals, ConstantArraysAndEmptyMaps) {
  auto path = functionPath();
  // A constant array fills all its slots with the zero value of the element type, so a slot that
  // was not written reads like a freshly made one: false for bool here, nil-pointer for slices
  // below.
  auto a = smtLibv2ArrayConstant(*path, U8(), Prim("bool", 1));
  ASSERT_EQ(a.err, nullptr);
  EXPECT_EQ(text(a.term), "((as const (Array (_ BitVec 8) Bool)) false)");
  auto pointers = smtLibv2ArrayConstant(*path, I64(), Array(Int32(), I64()));
  ASSERT_EQ(pointers.err, nullptr);
  EXPECT_EQ(text(pointers.term), "((as const (Array (_ BitVec 64) Pointer)) nil-pointer)");

  // A map is held as two arrays: keys by slot number and entries by key. Entries start as
  // @MapValueUndefined instead of the zero value, so a missing key can be told from a key that
  // holds 0.
  auto m = smtLibv2MapConstant(*path, *Map(Str(), Int32()));
  ASSERT_EQ(m.err, nullptr);
  EXPECT_EQ(text(m.keys), "((as const (Array (_ BitVec 8) String)) \"\")");
  EXPECT_EQ(text(m.entries),
            "((as const (Array String (@MapValue (_ BitVec 32)))) (as @MapValueUndefined (@MapValue (_ BitVec 32))))");
  auto color = Enum("Color", {"Red"});
  // An enum as key type is refused as a whole map type, before any array is written.
  auto enumKeyed = Map(color, Int32());
  auto refused = smtLibv2MapConstant(*path, *enumKeyed);
  EXPECT_TRUE(errors::ContainsError(refused.err, errors::ErrUnsupportedTypeMap));
  auto internal = base::As<errors::InternalError>(refused.err);
  ASSERT_NE(internal, nullptr);
  // Compares pointers, not contents: the error has to carry the very map node that was passed in,
  // so that a report can point at it.
  EXPECT_EQ(internal->Data(), std::static_pointer_cast<const base::Printable>(enumKeyed));
}

// ---- Prelude ----

TEST(SMTPrelude, ArraySizeFunctionsBoundEveryDynamicLevel) {
  auto path = functionPath();
  std::string out;
  // With no types registered the section is empty. The same out string is passed on to the
  // following calls, which append to it, so it has to stay empty for the golden comparison below.
  ASSERT_EQ(smtLibv2QuillmarkStdlibTypeArray(*path, out), nullptr);
  EXPECT_EQ(out, "");
  ASSERT_EQ(path->AddType(Fixed(Int32(), 4)), nullptr);
  ASSERT_EQ(smtLibv2QuillmarkStdlibTypeArray(*path, out), nullptr);
  EXPECT_EQ(out, "") << "fixed arrays of primitives need no function, not even the line break";

  // The inner slice is used twice, as a type of its own and as the element of the outer slice, so
  // the golden text covers a size function that has to look into each row.
  auto inner = Array(Int32(), I64());
  ASSERT_EQ(path->AddType(inner), nullptr);
  ASSERT_EQ(path->AddType(Array(inner, I64())), nullptr);
  ASSERT_EQ(path->AddType(Array(Str(), I8())), nullptr);
  ASSERT_EQ(path->AddType(Array(Str(), U8())), nullptr);
  ASSERT_EQ(smtLibv2QuillmarkStdlibTypeArray(*path, out), nullptr);
  expectGolden("prelude_arrays.smt2", out);
  // The full query has to contain the section word for word, which ties the golden text to what
  // the solver really receives. Solving it then shows that these definitions are well-formed.
  auto query = SATSMTLibv2(*path);
  ASSERT_EQ(query.err, nullptr);
  EXPECT_NE(query.value.find(out), std::string::npos);
  EXPECT_TRUE(solve(query.value).satisfiable);
}

TEST(SMTPrelude, MapEntriesKeySearchAndReplace) {
  auto path = functionPath();
  std::string out;
  smtLibv2QuillmarkStdlib(*path, out);
  EXPECT_EQ(out, "");
  // Without maps this section still writes one line break, in contrast to the array section. The
  // calls before and after it leave the text unchanged.
  ASSERT_EQ(smtLibv2QuillmarkStdlibTypeMap(*path, out), nullptr);
  EXPECT_EQ(out, "\n");
  smtLibv2QuillmarkStdlibExpressionReplace(*path, out);
  EXPECT_EQ(out, "\n");

  // Clears the line break written above, so that the golden file holds just the sections for the
  // registered maps.
  out.clear();
  auto a = Map(Str(), Int32());
  auto b = Map(Str(), Prim("bool", 1));
  // The first two maps share the key sort String, and the third has integer keys and is not
  // registered for the key search below.
  for (const auto& m : {a, b, Map(Int32(), Int32())}) ASSERT_EQ(path->AddType(m), nullptr);
  // Two maps with one key sort: two helpers with their own names.
  path->addMapThatRequiresExistsKey(b);
  path->addMapThatRequiresExistsKey(a);
  // This flag makes the replace section write its helper. Without it the same call added nothing,
  // as checked above.
  path->hasReplaceConstraint = true;
  smtLibv2QuillmarkStdlib(*path, out);
  ASSERT_EQ(smtLibv2QuillmarkStdlibTypeMap(*path, out), nullptr);
  smtLibv2QuillmarkStdlibExpressionReplace(*path, out);
  expectGolden("prelude_maps_replace.smt2", out);
  // The golden comparison fixes the text of the sections; this query checks that the solver
  // accepts them together with the rest of the frame.
  auto query = SATSMTLibv2(*path);
  ASSERT_EQ(query.err, nullptr);
  EXPECT_TRUE(solve(query.value).satisfiable);
}

// ---- Type-constraining functions and constructors ----

TEST(SMTTypeConstraints, FunctionBodiesOfTheUsedTypes) {
  auto path = functionPath();
  // S points to itself and also names I, which is not in the scope yet. References are names that
  // are looked up when a type is encoded, so the structs can be built in any order, provided all
  // of them are added before the first encoding call.
  auto s = Struct("S");
  s->Declarations.push_back(Var("name", Str()));
  s->Declarations.push_back(Var("next", Pointer(Ref("S"))));
  s->Declarations.push_back(Var("i", Ref("I")));
  auto iface = Struct("I", ast::ModifierInterface | ast::ModifierAbstract);
  auto parent = Struct("P");
  parent->Declarations.push_back(Var("first", Str()));
  parent->Declarations.push_back(Var("last", Str()));
  auto child = Struct("C");
  // C declares no field of its own and reaches first and last of P through an embedded pointer.
  child->Inherits.push_back(Pointer(Ref("P")));
  for (const auto& [n, d] : std::vector<std::pair<std::string, ast::NodePtr>>{
           {"S", s}, {"I", iface}, {"P", parent}, {"C", child}}) {
    path->scope.AddGlobal(n, d);
  }
  std::string out;
  // The list pairs near neighbours whose functions may differ: fixed arrays of strings of sizes 3
  // and 1, a fixed array of integers, a struct and one that inherits, an interface, and a pointer
  // to a primitive.
  for (const auto& t : std::vector<ast::TypePtr>{Str(), Int32(), Fixed(Str(), 3), Fixed(Str(), 1), Fixed(Int32(), 2),
                                                 Array(Int32(), I64()), Map(Str(), Int32()), Ref("S"), Ref("C"),
                                                 Ref("I"), Pointer(Str())}) {
    auto f = smtLibv2TypeConstrainingFunction(*path, t);
    ASSERT_EQ(f.err, nullptr) << smtLibv2TypeIDString(t);
    out += smtLibv2TypeIDString(t) + ": ";
    // A type whose values need no constraint returns a null signature without an error. Writing
    // "none" for it keeps the absence visible in the golden file.
    out += f.signature == nullptr ? "none" : f.signature->StringOneLine() + " " + f.body->StringOneLine();
    out += "\n";
  }
  // The second half records the use of those functions: the assertions written for a given term x,
  // for a slice, a struct and a plain integer.
  auto x = smt::Atom("x");
  for (const auto& t : std::vector<ast::TypePtr>{Array(Int32(), I64()), Ref("S"), Int32()}) {
    auto a = smtLibv2TypeConstraints(*path, x, t);
    ASSERT_EQ(a.err, nullptr);
    out += a.value;
  }
  expectGolden("type_constraints.txt", out);

  // The field name @Q makes the encoder refuse the function for the whole struct, so no partial
  // set of constraints is returned.
  auto broken = Struct("B");
  broken->Declarations.push_back(Var("@Q", Int32()));
  path->scope.AddGlobal("B", broken);
  EXPECT_TRUE(errors::ContainsError(smtLibv2TypeConstrainingFunction(*path, Ref("B")).err, errors::ErrUnsupportedType));
}

// Constructor terms are returned one by one, while enums need a datatype declaration of their own.
// Those declarations are collected in a vector passed through the calls and appended to the golden
// text after the constructors.
TEST(SMTConstructors, OnePerTypeWithItsOwnValues) {
  auto path = functionPath();
  auto s = Struct("S");
  s->Declarations.push_back(Var("a", Int32()));
  s->Declarations.push_back(Var("b", Array(Str(), I64())));
  path->scope.AddGlobal("S", s);
  std::vector<std::string> enums;
  std::string out;
  for (const auto& t : std::vector<ast::TypePtr>{Enum("Color", {"B", "A"}), Map(Str(), Int32()), Fixed(Int32(), 3),
                                                 Array(Int32(), I64()), Ref("S"), Int32(), Pointer(Int32()),
                                                 Pointer(Ref("S"))}) {
    auto c = smtLibv2TypeConstructors(*path, t, enums);
    ASSERT_EQ(c.err, nullptr);
    // text() turns a null constructor into a marker line, so each type in the list takes up one
    // line of the golden file whether or not it has a constructor.
    out += text(c.value) + "\n";
  }
  for (const auto& e : enums) out += e;
  expectGolden("constructors.txt", out);
  // A single entry, since the list holds one enum. Its values are in name order, eA before eB,
  // although B was declared first.
  EXPECT_EQ(enums, (std::vector<std::string>{"(declare-datatypes ((@EColor 0)) (((@EColor@eA) (@EColor@eB))))\n"}));

  // A wildcard stands for no concrete type, so it has no constructor, and the call has to return
  // an error instead of a null value that would read as "none needed".
  auto wildcard = std::make_shared<ast::TypeWildcard>();
  EXPECT_TRUE(errors::ContainsError(smtLibv2TypeConstructors(*path, wildcard, enums).err, errors::ErrUnsupportedType));
}

// ---- Single and size constraints ----

TEST(SMTConstraint, DeclarationsInTheirOrder) {
  auto path = functionPath();
  auto s = Struct("S");
  s->Declarations.push_back(Var("first", Str()));
  s->Declarations.push_back(Var("n", Int32()));
  s->Declarations.push_back(Var("last", Str()));
  path->scope.AddGlobal("S", s);
  // This first pass encodes the nodes one at a time without storing them on the path, which
  // records the exact text of each. The same nodes are then added as constraints and solved as a
  // complete query.
  std::string out;
  for (const auto& node : std::vector<ast::NodePtr>{
           Decl("s_0", Str(), {Lit("hi", Str())}), Decl("p_0", Pointer(Str()), {std::make_shared<ast::Nil>()}),
           Decl("o_0", Ref("S")), Decl("i_0", Int32()), Bin(">", Var("i_0", Int32()), Lit("3"))}) {
    auto c = smtLibv2Constraint(*path, node);
    ASSERT_EQ(c.err, nullptr) << base::ErrorText(c.err);
    // The main text goes first and the additional commands after it, the order the golden file
    // expects.
    out += c.main + c.additional;
  }
  expectGolden("constraints.smt2", out);
  for (const auto& node : std::vector<ast::NodePtr>{Decl("s_0", Str(), {Lit("hi", Str())}),
                                                    Decl("p_0", Pointer(Str()), {std::make_shared<ast::Nil>()}),
                                                    Decl("o_0", Ref("S")), Decl("i_0", Int32()),
                                                    Bin(">", Var("i_0", Int32()), Lit("3"))}) {
    path->AddConstraint(node);
  }
  auto query = SATSMTLibv2(*path);
  ASSERT_EQ(query.err, nullptr);
  EXPECT_TRUE(solve(query.value).satisfiable);

  // One name with the two values 1 and 2 cannot be written as one equality, so the declaration is
  // refused.
  auto two = smtLibv2Constraint(*path, Decl("y_0", Int32(), {Lit("1"), Lit("2")}));
  EXPECT_TRUE(errors::ContainsError(two.err, errors::ErrUnsupportedNode));
  // A type without a name leaves nothing to declare. This is reported as malformed data, whereas
  // the surplus value above is an unsupported node.
  auto nameless = std::make_shared<ast::StatementDeclaration>();
  nameless->Type.push_back(Int32());
  EXPECT_TRUE(errors::ContainsError(smtLibv2Constraint(*path, nameless).err, errors::ErrMalformedData));
  // Two names share one type entry. The size constraints pair names with types by position, so the
  // missing second type has to give an error instead of a read past the end.
  auto shortTypes = Decl("a_0", Int32());
  shortTypes->Name.push_back("b_0");
  EXPECT_TRUE(errors::ContainsError(smtLibv2SizeConstraints(*path, *shortTypes).err, errors::ErrMalformedData));
  // The expression encoder refuses what it does not know, with the node.
  auto call = std::make_shared<ast::Call>();
  auto refused = smtLibv2Constraint(*path, call);
  EXPECT_TRUE(errors::ContainsError(refused.err, errors::ErrUnknownNodeType));
}

// A table written as an array literal of numbers (rows of bytes) meets its
// type by construction: its declaration asserts no type check, whose
// recursion over the rows cost z3 seconds in every query that held the table.
// A table with a row that is no literal keeps the check.
TEST(SMTConstraint, ArrayLiteralsOfNumbersNeedNoTypeCheck) {
  auto path = functionPath();
  // Two levels of slices of int8, where the check that is to be avoided would recurse once per row
  // and then over each row's numbers.
  auto row = Array(I8());
  auto table = Array(row);
  auto rowOf = [](ast::Expressions values) { return Addr(Composite(Array(I8()), std::move(values))); };
  // The rows have different lengths, {1, 2} and {3}, so the shortcut cannot depend on a
  // rectangular table.
  auto literal = Addr(Composite(Array(row), {rowOf({Lit("1", I8()), Lit("2", I8())}), rowOf({Lit("3", I8())})}));
  auto plain = smtLibv2Constraint(*path, Decl("t_0", table, {literal}));
  ASSERT_EQ(plain.err, nullptr) << base::ErrorText(plain.err);
  EXPECT_EQ(plain.main.find("(type-constraints-"), std::string::npos) << plain.main;
  // The row variable needs its declaration on the path, because the mixed table below refers to
  // it. One row that is not a literal is enough to bring the check back, here under the name for
  // values made by the code.
  path->AddConstraint(Decl("r_0", row));
  auto mixed = Addr(Composite(Array(row), {rowOf({Lit("1", I8())}), Var("r_0", row)}));
  auto checked = smtLibv2Constraint(*path, Decl("u_0", table, {mixed}));
  ASSERT_EQ(checked.err, nullptr) << base::ErrorText(checked.err);
  EXPECT_NE(checked.main.find("(made-value-constraints-"), std::string::npos) << checked.main;

  // The table still holds what the literal says.
  path->AddConstraint(Decl("t_0", table, {literal}));
  // The literal has two rows, so this length agrees with it and the query has to remain
  // satisfiable without the type check.
  path->AddConstraint(Bin("==", Un("len", Var("t_0", table)), Lit("2")));
  auto query = SATSMTLibv2(*path);
  ASSERT_EQ(query.err, nullptr) << base::ErrorText(query.err);
  EXPECT_TRUE(solve(query.value).satisfiable);
}

// ---- Expressions ----


EncodedTerm encode(Path& path, const ast::ExpressionPtr& e) {
  // Errors are reported here, but the result is returned in any case. Its term may then be null,
  // which is why callers assert on the term before building on it.
  auto r = smtLibv2Expression(path, e);
  EXPECT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  return r;
}

// Whether a closed Boolean term always holds: its negation is unsatisfiable.
bool alwaysHolds(const std::string& declarations, const smt::TermPtr& term) {
  // The names in the declarations are free constants, so unsat for the negation means that the
  // term holds for all their values, not just for one model.
  return !solve(declarations + smt::Assert(smt::Not(term)) + smt::CheckSat).satisfiable;
}

// Keeps the low 8 bits of v as two hex digits. For 200 the high half is 12 and the low half 8,
// which gives c8.
smt::TermPtr byte(int v) {
  static const char* digits = "0123456789abcdef";
  std::string hex{digits[(v >> 4) & 15], digits[v & 15]};
  return smt::BitVectorLiteralHex(hex);
}

// The bit pattern v of a width as a literal.
smt::TermPtr bits(int width, int v) {
  // A hex digit stands for four bits, so widths such as 3 or 7 cannot be written in hex and use a
  // binary literal, highest bit first: bits(3, 5) is 101.
  if (width == 8) return byte(v);
  std::string digits;
  for (int i = width - 1; i >= 0; --i) digits += ((v >> i) & 1) != 0 ? '1' : '0';
  return smt::BitVectorLiteralBinary(digits);
}

// The brute-force truth of a condition over all pairs of bit patterns of a
// width (8 unless told), written as a term over x and y: for every x the y
// bit patterns where it holds, as intervals.
smt::TermPtr truthTable(const std::function<bool(int, int)>& holds, int width = 8) {
  auto x = smt::Atom("x");
  auto y = smt::Atom("y");
  const int count = 1 << width;
  // The start value is the innermost else branch. All patterns of x get a row of their own below,
  // so it is not reached for a constant of this width.
  smt::TermPtr table = smt::False;
  // Runs downwards because each step wraps the table built so far; the finished term then tests x
  // = 0 first and the highest pattern last.
  for (int xv = count - 1; xv >= 0; --xv) {
    smt::Terms intervals;
    for (int lo = 0; lo < count;) {
      if (!holds(xv, lo)) {
        ++lo;
        continue;
      }
      // Extends a run of patterns that hold as far as it goes, so that a row costs a few
      // comparisons instead of one for each y. For signed addition with x = 1 the sum passes 127
      // only at y = 127, which leaves the intervals 0 to 126 and 128 to 255.
      int hi = lo;
      while (hi + 1 < count && holds(xv, hi + 1)) ++hi;
      intervals.push_back(smt::And({smt::BitVectorUnsignedLessOrEqual(bits(width, lo), y),
                                    smt::BitVectorUnsignedLessOrEqual(y, bits(width, hi))}));
      // Continues behind the run. The pattern at hi + 1 is either past the end or known not to
      // hold, so no pattern is skipped or covered twice.
      lo = hi + 1;
    }
    // No interval means that no y holds for this x, and a single interval is used as it is, so Or
    // is built from two or more terms.
    smt::TermPtr row = intervals.empty()      ? smt::False
                       : intervals.size() == 1 ? intervals.front()
                                               : smt::Or(intervals);
    table = smt::If(smt::Equals(x, bits(width, xv)), row, table);
  }
  return table;
}

// Reads an 8-bit pattern as a signed number: 127 stays 127, 128 becomes -128, 200 becomes -56 and
// 255 becomes -1.
int s8(int bits) { return bits >= 128 ? bits - 256 : bits; }

// Each operator states that its operation does not leave the range in one direction (of upwards,
// uf downwards). Both directions together describe signed arithmetic that fits, as the combined
// addition case shows.
TEST(SMTExpressions, OverflowConditionsAgreeWithBruteForceOnEightBits) {
  auto path = functionPath();
  struct Case {
    std::string name;
    ast::ExpressionPtr condition;
    std::function<bool(int, int)> holds;  // on the bit patterns 0..255
  };
  // The signed and unsigned variables share the names x and y, so one pair of 8-bit declarations
  // serves all cases. The type on the variable tells the encoder which reading to use.
  auto xu = Var("x", U8()), yu = Var("y", U8()), xs = Var("x", I8()), ys = Var("y", I8());
  auto both = [](ast::ExpressionPtr a, ast::ExpressionPtr b) { return Bin("&&", std::move(a), std::move(b)); };
  // The expected side is computed in int, where nothing of this size wraps: -128 * -128 is 16384
  // and compares correctly with 127. Division and negation each have one way out of the range,
  // based on -128, which has no positive counterpart in 8 bits.
  const Case cases[] = {
      {"add unsigned", Bin("add_no_of", xu, yu), [](int x, int y) { return x + y <= 255; }},
      {"sub unsigned", Bin("sub_no_uf", xu, yu), [](int x, int y) { return x - y >= 0; }},
      {"mul unsigned", Bin("mul_no_of", xu, yu), [](int x, int y) { return x * y <= 255; }},
      {"add signed of", Bin("add_s_no_of", xs, ys), [](int x, int y) { return s8(x) + s8(y) <= 127; }},
      {"add signed uf", Bin("add_s_no_uf", xs, ys), [](int x, int y) { return s8(x) + s8(y) >= -128; }},
      {"add signed", both(Bin("add_s_no_of", xs, ys), Bin("add_s_no_uf", xs, ys)),
       [](int x, int y) { return s8(x) + s8(y) <= 127 && s8(x) + s8(y) >= -128; }},
      {"sub signed of", Bin("sub_s_no_of", xs, ys), [](int x, int y) { return s8(x) - s8(y) <= 127; }},
      {"sub signed uf", Bin("sub_s_no_uf", xs, ys), [](int x, int y) { return s8(x) - s8(y) >= -128; }},
      {"mul signed of", Bin("mul_s_no_of", xs, ys), [](int x, int y) { return s8(x) * s8(y) <= 127; }},
      {"mul signed uf", Bin("mul_s_no_uf", xs, ys), [](int x, int y) { return s8(x) * s8(y) >= -128; }},
      {"div signed", Bin("div_s_no_of", xs, ys), [](int x, int y) { return !(s8(x) == -128 && s8(y) == -1); }},
      {"neg signed", Un("neg_s_no_of", xs), [](int x, int) { return s8(x) != -128; }},
  };
  const std::string declarations = smt::DeclareConstant(smt::Atom("x"), smt::TypeBitVector(8)) +
                                   smt::DeclareConstant(smt::Atom("y"), smt::TypeBitVector(8));
  for (const auto& c : cases) {
    auto e = encode(*path, c.condition);
    ASSERT_NE(e.term, nullptr) << c.name;
    // The encoded condition must equal the table for all x and y at once, so a single query per
    // case covers all 65536 pairs and a wrong answer in either direction is noticed.
    EXPECT_TRUE(alwaysHolds(declarations, smt::Equals(e.term, truthTable(c.holds)))) << c.name;
  }
}

TEST(SMTExpressions, SignedMultiplicationOfLiteralsOverflowsOnlyOutsideTheRange) {
  // z3 simplifies the overflow test of a literal product itself; a negative
  // times a positive factor that fits must not read as an overflow.
  auto path = functionPath();
  const struct {
    const char* x;
    const char* y;
    bool fits;
  } cases[] = {{"-1", "2", true},    {"2", "-1", true},     {"-12", "10", true},
               {"-13", "10", false}, {"-1", "-128", false}, {"127", "1", true}};
  // The pairs sit on both sides of the limits: -12 * 10 = -120 fits and -13 * 10 = -130 does not,
  // while -1 * -128 = 128 misses the maximum by one. Both directions are joined because the table
  // only says whether the product fits.
  for (const auto& c : cases) {
    auto x = Lit(c.x, I8()), y = Lit(c.y, I8());
    auto e = encode(*path, Bin("&&", Bin("mul_s_no_of", x, y), Bin("mul_s_no_uf", x, y)));
    ASSERT_NE(e.term, nullptr) << c.x << " * " << c.y;
    // No declarations are needed: the term is built from literals alone, so the solver decides it
    // by evaluation.
    EXPECT_TRUE(alwaysHolds("", smt::Equals(e.term, smt::BooleanLiteral(c.fits)))) << c.x << " * " << c.y;
  }
}

TEST(SMTExpressions, SignedMultiplicationCheckIsExactAtEveryNarrowWidth) {
  // The check reasons about leading bits for any width; every pair of
  // every width up to 7 (8 is above, through the encoder) against the
  // true product.
  for (int width = 1; width <= 7; ++width) {
    const int count = 1 << width;
    // Two's complement for any width: with 3 bits count is 8, so patterns 4 to 7 stand for -4 to
    // -1.
    auto signedValue = [count](int v) { return v >= count / 2 ? v - count : v; };
    const std::string declarations = smt::DeclareConstant(smt::Atom("x"), smt::TypeBitVector(width)) +
                                     smt::DeclareConstant(smt::Atom("y"), smt::TypeBitVector(width));
    for (bool upward : {true, false}) {
      auto holds = [&](int x, int y) {
        // The product is taken in int and compared with the limits of the width, -count / 2 and
        // count / 2 - 1. With 1 bit the values are 0 and -1, so -1 * -1 = 1 is already above the
        // maximum 0, and with 3 bits -4 * -4 = 16 is above 3.
        const int p = signedValue(x) * signedValue(y);
        return upward ? p <= count / 2 - 1 : p >= -count / 2;
      };
      // Calls the builder directly with a width, since the language types used elsewhere in these
      // tests do not come in sizes from 1 to 7 bits.
      auto check = smt::BitVectorSignedMultiplyFits(width, smt::Atom("x"), smt::Atom("y"), upward);
      EXPECT_TRUE(alwaysHolds(declarations, smt::Equals(check, truthTable(holds, width))))
          << width << " bits, " << (upward ? "upward" : "downward");
    }
  }
}

TEST(SMTExpressions, SignedMultiplicationOfFactorsFixedByEqualitiesOverflowsOnlyOutsideTheRange) {
  // z3 decides factors fixed by equalities by simplifying the check with
  // their values, which is where its own overflow test goes wrong: every
  // 8-bit x against the factors around the edges, each pair its own check
  // in one solver run. Each check asserts the opposite of the true verdict
  // and must be unsatisfiable.
  auto path = functionPath();
  auto xs = Var("x", I8()), ys = Var("y", I8());
  // Both checks are encoded once over the free x and y. The pairs below reuse the terms and fix
  // the values with equalities, so the solver, not the encoder, brings the numbers in.
  auto upward = encode(*path, Bin("mul_s_no_of", xs, ys));
  auto downward = encode(*path, Bin("mul_s_no_uf", xs, ys));
  ASSERT_NE(upward.term, nullptr);
  ASSERT_NE(downward.term, nullptr);
  // 0, 1 and 2, the powers of two with their neighbours, and the ends of the range are where the
  // number of leading bits of a product changes. With 256 values of x the 25 factors make 6400
  // checks.
  const int factors[] = {0,  1,  2,  3,  8,   11,  12,  16,  63,  64,  65,   126, 127,
                         -1, -2, -3, -8, -11, -12, -13, -16, -63, -64, -127, -128};
  std::string query = smt::DeclareConstant(smt::Atom("x"), smt::TypeBitVector(8)) +
                      smt::DeclareConstant(smt::Atom("y"), smt::TypeBitVector(8));
  std::vector<std::pair<int, int>> pairs;
  for (int x = -128; x < 128; ++x) {
    for (int y : factors) {
      const int p = x * y;
      // Says that at least one direction gives the wrong verdict. For -128 * -1 the product is
      // 128, so the upward check should be false and appears unnegated, while the downward check
      // should be true and appears negated. Unsat then confirms both.
      auto wrong = smt::Or(
          {p <= 127 ? smt::Not(upward.term) : upward.term, p >= -128 ? smt::Not(downward.term) : downward.term});
      // push and pop remove the equalities of one pair before the next; without them the second
      // pair would contradict the first and be unsat for the wrong reason. Masking with 255 turns
      // -3 into 253, the pattern fd.
      query += "(push)\n" + smt::Assert(smt::Equals(smt::Atom("x"), byte(x & 255))) +
               smt::Assert(smt::Equals(smt::Atom("y"), byte(y & 255))) + smt::Assert(wrong) + "(check-sat)\n(pop)\n";
      pairs.emplace_back(x, y);
    }
  }
  const auto answers = answerLines(query);
  // Has to stop the test on a short output, because the loop below indexes the answers by pair.
  // The pairs were stored in the order of their checks, so position i names the factors of answer
  // i.
  ASSERT_GE(answers.size(), pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(answers[i], "unsat") << pairs[i].first << " * " << pairs[i].second;
  }
}

TEST(SMTExpressions, ShiftsAndUnsignedArithmeticAgreeWithBruteForce) {
  auto path = functionPath();
  struct Case {
    std::string name;
    ast::TypePrimitivePtr type;
    std::string op;
    std::function<int(int, int)> value;  // bit patterns in and out
  };
  // The expected results follow the bit-vector reading of the shift count as an unsigned number:
  // 200 is a shift by 200, not by -56. A signed right shift by 8 or more gives the same as one by
  // 7, since just copies of the sign bit are left: -128 becomes -1, the pattern 255.
  const Case cases[] = {
      {"shl", I8(), "<<", [](int x, int y) { return y >= 8 ? 0 : (x << y) & 255; }},
      {"shr signed", I8(), ">>", [](int x, int y) { return (s8(x) >> std::min(y, 7)) & 255; }},
      {"shr unsigned", U8(), ">>", [](int x, int y) { return y >= 8 ? 0 : x >> y; }},
      {"shr logical", I8(), ">>>", [](int x, int y) { return y >= 8 ? 0 : x >> y; }},
      {"div unsigned", U8(), "/", [](int x, int y) { return y == 0 ? 255 : x / (y + 0); }},
      {"rem unsigned", U8(), "rem", [](int x, int y) { return y == 0 ? x : x % y; }},
  };
  auto f = smt::Atom("f");
  auto x = smt::Atom("x");
  auto y = smt::Atom("y");
  for (const auto& c : cases) {
    auto e = encode(*path, Bin(c.op, Var("x", c.type), Var("y", c.type)));
    ASSERT_NE(e.term, nullptr) << c.name;
    auto bv8 = smt::TypeBitVector(8);
    // Wraps the encoded term in a function, so that each table row is a short call with two
    // literals instead of another copy of the term.
    std::string query = smt::DefineFunction(f, smt::List(smt::List(x, bv8), smt::List(y, bv8)), bv8, e.term);
    smt::Terms table;
    // The counts lie around the width of 8, where shifts change their behaviour, with 200 far
    // beyond it. All 256 values of x are combined with each of them.
    const int ys[] = {0, 1, 2, 3, 5, 7, 8, 9, 200};
    for (int xv = 0; xv < 256; ++xv) {
      for (int yv : ys) {
        // Division by zero has no row in the table. The remainder by zero stays in and is expected
        // to return x, as SMT-LIB defines bvurem.
        if (c.op == "/" && yv == 0) continue;
        table.push_back(smt::Equals(smt::List(f, byte(xv), byte(yv)), byte(c.value(xv, yv))));
      }
    }
    // The rows are joined before the negation, so one query per operator fails if any single row
    // is wrong.
    EXPECT_FALSE(solve(query + smt::Assert(smt::Not(smt::And(table))) + smt::CheckSat).satisfiable) << c.name;
  }
}

TEST(SMTExpressions, UnsignedComparisonsAndTruncatingFloatCasts) {
  auto path = functionPath();
  auto f64 = Prim("float", 64);
  auto cast = [](ast::ExpressionPtr x, ast::TypePtr t) {
    auto c = std::make_shared<ast::ExpressionCast>();
    c->X = std::move(x);
    c->Type = std::move(t);
    return c;
  };
  // The pair 200 and 100 tells the two readings apart: as a signed byte 200 would be -56, and "200
  // > 100" would be false. The int8 case with -56 and 100 checks the opposite. The last entry is a
  // number, not a condition.
  const ast::ExpressionPtr facts[] = {
      Bin(">", Lit("200", U8()), Lit("100", U8())),
      Bin(">=", Lit("200", U8()), Lit("100", U8())),
      Bin("<", Lit("100", U8()), Lit("200", U8())),
      Bin("<=", Lit("100", U8()), Lit("200", U8())),
      Bin("<", Lit("-56", I8()), Lit("100", I8())),
      Bin("/", Lit("200", U8()), Lit("3", U8())),
  };
  // Stops before the last fact, whose term is a bit-vector and cannot be negated as a Boolean; it
  // is compared with its value after the loop.
  for (size_t i = 0; i + 1 < std::size(facts); ++i) {
    auto e = encode(*path, facts[i]);
    EXPECT_TRUE(alwaysHolds("", e.term)) << i << " " << text(e.term);
  }
  auto quotient = encode(*path, facts[5]);
  // 200 / 3 is 66 when unsigned. A signed division of the same bits would be -56 / 3 = -18.
  EXPECT_TRUE(alwaysHolds("", smt::Equals(quotient.term, byte(66))));
  // Float to integer truncates toward zero; integer to float rounds.
  const std::pair<ast::ExpressionPtr, ast::ExpressionPtr> casts[] = {
      {cast(Lit("-2.7", f64), Int32()), Lit("-2")},
      {cast(Lit("2.7", f64), U8()), Lit("2", U8())},
      {cast(Lit("200", U8()), Int32()), Lit("200")},
      {cast(Lit("-56", I8()), Prim("int", 32, true)), Lit("4294967240", Prim("int", 32, true))},
      {cast(Lit("300"), U8()), Lit("44", U8())},
  };
  // Both sides go through the encoder and are compared by value. The int8 -56 is sign-extended
  // before it is read as unsigned, 2^32 - 56 = 4294967240, and 300 loses its high bits, 300 - 256
  // = 44.
  for (const auto& [from, want] : casts) {
    auto e = encode(*path, from);
    auto w = encode(*path, want);
    EXPECT_TRUE(alwaysHolds("", smt::Equals(e.term, w.term))) << text(e.term);
  }
  auto toFloat = encode(*path, cast(Lit("3"), f64));
  EXPECT_EQ(text(toFloat.term), "((_ to_fp 11 53) RNE #x00000003)");
}

// A float cast to an integer holds on a path only for values whose
// truncation fits the target: the solver's result is unspecified elsewhere
// (NaN, infinities, too large or too small), and a test expecting it would
// be made up.
TEST(SMTExpressions, FloatToIntegerCastsTakeOnlyValuesThatFit) {
  auto path = functionPath();
  auto f64 = Prim("float", 64);
  // The limits apply after truncation, so a fraction may lie beyond the integer limit: 127.9
  // becomes 127 in int8 and -0.5 becomes 0 in uint8, while -1.0 does not fit. For int64 the limits
  // are about 9.22e18 on either side, between the two values used.
  const struct {
    ast::TypePrimitivePtr into;
    const char* value;  // SMT-LIB term of the float
    bool fits;
  } cases[] = {
      {I8(), "((_ to_fp 11 53) RNE 127.9)", true},
      {I8(), "((_ to_fp 11 53) RNE (- 128.0))", true},
      {I8(), "((_ to_fp 11 53) RNE 128.0)", false},
      {I8(), "((_ to_fp 11 53) RNE (- 129.0))", false},
      {U8(), "((_ to_fp 11 53) RNE 255.9)", true},
      {U8(), "((_ to_fp 11 53) RNE (- 0.5))", true},
      {U8(), "((_ to_fp 11 53) RNE 256.0)", false},
      {U8(), "((_ to_fp 11 53) RNE (- 1.0))", false},
      {Int32(), "((_ to_fp 11 53) RNE 3000000000.0)", false},
      {Prim("int", 64), "((_ to_fp 11 53) RNE 9300000000000000000.0)", false},
      {Prim("int", 64), "((_ to_fp 11 53) RNE (- 9200000000000000000.0))", true},
      {Int32(), "(_ NaN 11 53)", false},
      {Int32(), "(_ +oo 11 53)", false},
      {Int32(), "(_ -oo 11 53)", false},
  };
  for (const auto& c : cases) {
    auto c1 = std::make_shared<ast::ExpressionCast>();
    c1->X = Var("x", f64);
    c1->Type = c.into;
    auto e = encode(*path, c1);
    ASSERT_NE(e.term, nullptr) << c.value;
    // The cast term itself is not asserted, so an unsat answer can come only from the additional
    // commands, which carry the range condition. They mention x and therefore follow its
    // declaration.
    const std::string query = smt::DeclareConstant(smt::Atom("x"), smt::TypeFloat(64)) + e.additional +
                              smt::Assert(smt::Equals(smt::Atom("x"), smt::Atom(c.value))) + smt::CheckSat;
    EXPECT_EQ(solve(query).satisfiable, c.fits) << c.value << " into " << c.into->Size;
  }
}

// Comparisons of text lengths run in integer arithmetic where no value can
// wrap, and keep the bit-vector form where one can; an integer of any form
// (an index, a sum that wraps) compared with a length takes part as the
// integer its bit-vector stands for. Both forms agree on satisfiability, and
// the values of each form's model satisfy the other form's query. Go's texts
// count their length in int64, Java's in int.
TEST(SMTExpressions, TextLengthsInIntegerArithmeticAgreeWithBitVectors) {
  struct Case {
    const char* name;
    std::function<std::vector<ast::ExpressionPtr>(const std::function<ast::ExpressionPtr(const std::string&)>& len,
                                                  const std::function<ast::ExpressionPtr(const std::string&)>& n,
                                                  const ast::ExpressionPtr& i)>
        conditions;
    bool sat;
    bool integer;  // encoded without bit-vector lengths
    bool java = false;
    // The bit-vector form of the query is solved too; one that takes the
    // solver many seconds (the reason for the integer form) is not.
    bool solveBitVectors = true;
  };
  using L = const std::function<ast::ExpressionPtr(const std::string&)>&;
  using I = const ast::ExpressionPtr&;
  // The verdicts rest on two facts: a text has fewer than 256 characters, so 300 is out of reach,
  // and a length is not negative. For "both short" s has at most 2 characters, so s - t cannot
  // exceed 2. The wrapping case adds a number 7 below the int64 maximum, so a text of 8 characters
  // makes the sum negative.
  const Case cases[] = {
      {"shorter than five", [](L len, L n, I) { return std::vector<ast::ExpressionPtr>{Bin("<", len("s"), n("5"))}; },
       true, true},
      {"longer than any text",
       [](L len, L n, I) { return std::vector<ast::ExpressionPtr>{Bin(">", len("s"), n("300"))}; }, false, true},
      {"one shorter is two longer",
       [](L len, L n, I) {
         // Both sides are sums, so the comparison comes down to len(s) = len(t) + 3, which for
         // example an empty t and an s of three characters satisfy.
         return std::vector<ast::ExpressionPtr>{Bin("==", Bin("-", len("s"), n("1")), Bin("+", len("t"), n("2")))};
       },
       true, true},
      {"together at least 12",
       [](L len, L n, I) { return std::vector<ast::ExpressionPtr>{Bin(">=", Bin("+", len("s"), len("t")), n("12"))}; },
       true, true},
      {"apart by more than 3, one short",
       [](L len, L n, I) {
         return std::vector<ast::ExpressionPtr>{Bin(">", Bin("-", len("s"), len("t")), n("3")),
                                                Bin("<", len("s"), n("6"))};
       },
       true, true},
      {"apart by more than 3, both short",
       [](L len, L n, I) {
         return std::vector<ast::ExpressionPtr>{Bin(">", Bin("-", len("s"), len("t")), n("3")),
                                                Bin("<", len("s"), n("3"))};
       },
       false, true},
      {"three and one more",
       [](L len, L n, I) {
         // The two bounds leave exactly 3 for s, so t has to have 4 characters. The equality links
         // the second length through the first.
         return std::vector<ast::ExpressionPtr>{Bin("<=", len("s"), n("3")), Bin(">=", len("s"), n("3")),
                                                Bin("==", len("t"), Bin("+", len("s"), n("1")))};
       },
       true, true},
      {"different lengths, one empty",
       [](L len, L n, I) {
         return std::vector<ast::ExpressionPtr>{Bin("!=", len("s"), len("t")), Bin("==", len("t"), n("0"))};
       },
       true, true},
      {"below a negative bound",
       [](L len, L n, I) { return std::vector<ast::ExpressionPtr>{Bin("<", len("s"), n("-1"))}; }, false, true},
      // Eight bytes and more wrap past the largest int: only bit-vectors say so.
      {"wraps past the largest int",
       [](L len, L n, I) {
         return std::vector<ast::ExpressionPtr>{Bin("<", Bin("+", len("s"), n("9223372036854775800")), n("0"))};
       },
       true, false},
      {"index at the end of a text",
       [](L len, L n, I i) {
         return std::vector<ast::ExpressionPtr>{Bin(">=", i, len("s")), Bin("==", i, n("2"))};
       },
       true, true},
      {"index 0 past the end of a text that is not empty",
       [](L len, L n, I i) {
         return std::vector<ast::ExpressionPtr>{Bin("==", i, n("0")), Bin("!=", len("s"), n("0")),
                                                Bin(">=", i, len("s"))};
       },
       false, true, true, false},
      {"negative index below the length",
       [](L len, L n, I i) {
         return std::vector<ast::ExpressionPtr>{Bin("<", i, n("0")), Bin("<", i, len("s")), Bin("<", len("s"), n("1"))};
       },
       true, true, true},
      // The largest int plus one wraps to the smallest: below every length.
      {"index sum that wraps",
       [](L len, L n, I i) {
         return std::vector<ast::ExpressionPtr>{Bin("==", i, n("2147483647")), Bin("<", Bin("+", i, n("1")), len("s"))};
       },
       true, true, true},
      {"index sum that wraps is not past the end",
       [](L len, L n, I i) {
         // The same sum as in the case before with the comparison turned round: 2147483647 + 1 is
         // -2147483648, which is not at or above any length. An encoding in integers without the
         // wrap would call this satisfiable.
         return std::vector<ast::ExpressionPtr>{Bin("==", i, n("2147483647")),
                                                Bin(">=", Bin("+", i, n("1")), len("s"))};
       },
       false, true, true},
      {"java length within its int range",
       [](L len, L n, I) { return std::vector<ast::ExpressionPtr>{Bin(">", len("s"), n("3"))}; }, true, true, true},
  };
  // The query of the case's conditions in one form: the feasibility query
  // with the values fixed to pins, or the full query that asks for them.
  auto query = [](const Case& c, bool bitVectors, const std::optional<std::string>& pins) {
    const ast::TypePtr text = c.java ? ast::TypeString32WithUCS2 : Str();
    const ast::TypePrimitivePtr integer = c.java ? Prim("int", 32) : I64();
    auto len = [&](const std::string& name) -> ast::ExpressionPtr {
      auto u = std::make_shared<ast::ExpressionUnary>();
      u->Operator = UnOp("len");
      u->X = Var(name, text);
      return u;
    };
    auto n = [&](const std::string& value) -> ast::ExpressionPtr { return Lit(value, integer); };
    auto path = functionPath();
    // The switch has to be on the path before the query is built, since the encoder looks at it
    // while writing. Everything else in the two forms is built the same way.
    if (bitVectors) path->stash[smtLibv2TextLengthsAsBitVectors] = true;
    path->AddConstraint(Decl("s", text));
    path->AddConstraint(Decl("t", text));
    path->AddConstraint(Decl("i", integer));
    for (const auto& condition : c.conditions(len, n, Var("i", integer))) path->AddConstraint(condition);
    // Naming the variables as arguments makes the full query ask for their values, which the
    // comparison of the models below reads.
    path->parameters.Arguments = {Var("s", text), Var("t", text), Var("i", integer)};
    // Pinned queries only need a verdict and use the feasibility query; the full query is for
    // reading a model. An empty pins text is still set, so it selects the feasibility form with
    // nothing added.
    auto q = pins ? SATSMTLibv2(*path) : SMTLibv2(*path);
    EXPECT_EQ(q.err, nullptr) << c.name << base::ErrorText(q.err);
    std::string out = q.value;
    // Inserted before the last check-sat, where the variables are already declared and the new
    // equalities still count for the verdict.
    if (pins) out.insert(out.rfind("(check-sat)"), *pins);
    return out;
  };
  for (const auto& c : cases) {
    const std::string integer = query(c, false, std::nullopt);
    const std::string bitVectors = query(c, true, std::nullopt);
    // The bit-vector of a length is a constant of the query tied to it.
    EXPECT_EQ(integer.find("@ib_") == std::string::npos, c.integer) << c.name << "\n" << integer;
    EXPECT_NE(bitVectors.find("int2bv"), std::string::npos) << c.name;
    if (!c.sat) {
      // Uses the feasibility query, because the full one asks for values after the check and there
      // are none when the answer is unsat.
      EXPECT_FALSE(solve(query(c, false, "")).satisfiable) << c.name;
      if (c.solveBitVectors) {
        EXPECT_FALSE(solve(query(c, true, "")).satisfiable) << c.name;
      }
      continue;
    }
    auto a = solve(integer);
    auto b = solve(bitVectors);
    ASSERT_TRUE(a.satisfiable && b.satisfiable) << c.name;
    // Crosses the models over: the values found with integers are tried in the bit-vector query
    // and the other way round. A model that only one form accepts would show that the two describe
    // different constraints.
    for (const auto& [model, other] : {std::pair{&a, true}, std::pair{&b, false}}) {
      std::string pins;
      for (const char* name : {"s", "t", "i"}) {
        ASSERT_TRUE(model->values.contains(name)) << c.name << ": " << name;
        // Reuses the solver's own text of a value, so no conversion between strings, integers and
        // bit patterns can hide a difference.
        pins += std::string("(assert (= ") + name + " " + model->values[name]->Text() + "))\n";
      }
      EXPECT_TRUE(solve(query(c, other, pins)).satisfiable) << c.name << ": " << pins;
    }
  }
}

TEST(SMTExpressions, ConversionsToText) {
  auto path = functionPath();
  auto convert = [](ast::ExpressionPtr x) {
    auto c = std::make_shared<ast::ExpressionConvert>();
    c->X = std::move(x);
    c->Type = Str();
    return c;
  };
  // The smallest value of each signed type is included because its magnitude does not fit the
  // type: 128 is no int8, so writing a minus sign before the negated value needs care. The
  // character 321 is expected as "A" because 321 - 256 = 65.
  const std::pair<ast::ExpressionPtr, std::string> cases[] = {
      {Lit("5", I8()), "5"},
      {Lit("-5", I8()), "-5"},
      {Lit("-128", I8()), "-128"},
      {Lit("200", U8()), "200"},
      {Lit("0", Int32()), "0"},
      {Lit("-2147483648", Int32()), "-2147483648"},
      {Lit("2147483647", Int32()), "2147483647"},
      {Lit("-9223372036854775808", I64()), "-9223372036854775808"},
      {Lit("18446744073709551615", Prim("int", 64, true)), "18446744073709551615"},
      {Lit("321", Prim("char", 16, true)), "A"},
      {Lit("true", Prim("bool", 1)), "true"},
      {Lit("false", Prim("bool", 1)), "false"},
  };
  for (const auto& [value, want] : cases) {
    auto e = encode(*path, convert(value));
    ASSERT_NE(e.term, nullptr) << want;
    // The digits come from integer constants of the query, declared in its
    // frame and tied to the value by the encoding's own commands.
    EXPECT_TRUE(alwaysHolds(smtLibv2DeclareIntegerBitVectors(*path) + e.additional,
                            smt::Equals(e.term, smt::StringLiteral(want))))
        << want << ": " << text(e.term) << "\n"
        << e.additional;
  }
  // A float has no text conversion here, and the encoder returns an error instead of digits that
  // might differ from the language's own formatting.
  EXPECT_TRUE(errors::ContainsError(smtLibv2Expression(*path, convert(Lit("1.5", Prim("float", 64)))).err,
                                    errors::ErrUnsupportedTypeConversion));
}

TEST(SMTExpressions, DispatchAndRefusals) {
  auto path = functionPath();
  auto ref = std::make_shared<ast::VariableReference>();
  ref->Name = "p";
  ref->Reference = "@m_3";
  // The reference wins over the name: the term is the memory object @m_3, not the variable p.
  EXPECT_EQ(text(encode(*path, ref).term), "@m_3");
  EXPECT_EQ(text(encode(*path, std::make_shared<ast::Nil>()).term), "nil-pointer");
  EXPECT_EQ(text(encode(*path, Bin("+", Var("a", Int32()), Var("b", Int32()))).term), "(bvadd a b)");
  // Signed 16-bit division leaves the range for one pair alone, -32768 / -1 = 32768, so the
  // condition excludes exactly the patterns 8000 and ffff.
  EXPECT_EQ(text(encode(*path, Bin("div_s_no_of", Var("a", I16()), Var("b", I16()))).term),
            "(not (and (= a #x8000) (= b #xffff)))");
  // The operands change places: has-prefix takes the text first, whereas SMT-LIB's str.prefixof
  // takes the prefix first.
  EXPECT_EQ(text(encode(*path, Bin("has-prefix", Var("s", Str()), Var("t", Str()))).term), "(str.prefixof t s)");
  // len(s) == 0 of a text becomes a comparison with the empty text.
  auto lenZero = Bin("==", Un("len", Var("s", Str())), Lit("0"));
  EXPECT_EQ(text(encode(*path, lenZero).term), "(= s \"\")");

  // Each entry fails at a different point of the dispatch: a node without an encoding, a literal
  // without a type, operators applied to operands of the wrong type, and an ordering of fixed
  // arrays, which have none.
  const std::pair<ast::ExpressionPtr, base::ErrorPtr> refused[] = {
      {std::make_shared<ast::ExpressionConditional>(), errors::ErrUnknownNodeType},
      {std::make_shared<ast::LiteralComposite>(), errors::ErrMissingType},
      {Bin("&&", Var("a", Int32()), Var("b", Int32())), errors::ErrUnknownOperator},
      {Un("!", Var("a", Int32())), errors::ErrUnknownOperator},
      {Un("-", Var("s", Str())), errors::ErrUnknownOperator},
      {Bin("<", Var("a", Fixed(Int32(), 2)), Var("b", Fixed(Int32(), 2))), errors::ErrUnknownType},
  };
  for (const auto& [node, err] : refused) {
    auto r = smtLibv2Expression(*path, node);
    EXPECT_TRUE(errors::ContainsError(r.err, err)) << base::ErrorText(r.err);
    // A refusal must not hand back a partial term that a caller could put into a query.
    EXPECT_EQ(r.term, nullptr);
  }
  // A width of 24 bits separates the overflow checks: negation and subtraction fail with
  // mathutil's bit-size error, while the addition check accepts the same width.
  auto odd = Prim("int", 24);
  EXPECT_EQ(smtLibv2Expression(*path, Un("neg_s_no_of", Var("a", odd))).err, mathutil::ErrInvalidBitSize);
  EXPECT_EQ(smtLibv2Expression(*path, Bin("sub_s_no_of", Var("a", odd), Var("b", odd))).err,
            mathutil::ErrInvalidBitSize);
  EXPECT_EQ(smtLibv2Expression(*path, Bin("add_s_no_of", Var("a", odd), Var("b", odd))).err, nullptr);
}

TEST(SMTExpressions, MapsWithFewKeyValuesStaySatisfiable) {
  // A map with bool keys holds at most two entries; its length is solvable.
  for (const auto& [length, satisfiable] : std::vector<std::pair<std::string, bool>>{{"2", true}, {"3", false}}) {
    auto path = functionPath();
    auto m = Map(Prim("bool", 1), Int32());
    path->AddConstraint(Decl("m_0", m));
    // true and false are the only keys, so a length of 2 uses both and a length of 3 would need a
    // third distinct key.
    path->AddConstraint(Bin("==", Un("len", Var("m_0", m)), Lit(length)));
    auto q = SATSMTLibv2(*path);
    ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
    EXPECT_EQ(solve(q.value).satisfiable, satisfiable) << length << "\n" << q.value;
  }
  // Wide keys: 32 distinct slots, declared once per query and variable.
  auto path = functionPath();
  auto m = Map(Int32(), Int32());
  // The length of a map over a wide key type needs distinct keys in its slots, which come as
  // additional commands with the first use.
  auto first = encode(*path, Un("len", Var("m_2", m)));
  EXPECT_NE(first.additional.find("(distinct"), std::string::npos);
  // Another map of the same type adds nothing, since the path has noted in its stash that these
  // commands were written. Writing them again would declare the same names twice in one query.
  EXPECT_EQ(encode(*path, Un("len", Var("m_3", m))).additional, "");
  // The constraint pass starts every query with an empty record.
  path->stash["ensuredDistinctKeysForMaps"] = std::make_shared<std::set<std::string>>();
  EXPECT_NE(encode(*path, Un("len", Var("m_4", m))).additional, "");
  // The record was emptied, so m_4 wrote the commands once more, and from then on the note is back
  // in force.
  EXPECT_EQ(encode(*path, Un("len", Var("m_5", m))).additional, "");
}

// ---- Queries ----

TEST(SMTQuery, EmptyPathSatisfiabilityQuery) {
  auto path = functionPath();
  auto q = SATSMTLibv2(*path);
  ASSERT_EQ(q.err, nullptr);
  // Spells out the frame that all queries share. Pointer and Any refer to each other and so have
  // to be declared in one command. nil-pointer has the address 0 and invalid contents, and models
  // are switched off because this query only asks for a verdict.
  EXPECT_EQ(q.value,
            "(set-option :produce-models false)\n"
            "(declare-datatypes\n"
            "  ((Pointer 0) (Any 0))\n"
            "  (((mkPointer (is-nil Bool) (@@address (_ BitVec 32)) (* Any))) ((invalidAny))))\n"
            "(define-const nil-pointer Pointer (mkPointer true #x00000000 invalidAny))\n"
            "\n"
            "\n"
            "(define-funs-rec () ())\n"
            "\n"
            "(check-sat)\n");
  EXPECT_TRUE(solve(q.value).satisfiable);
  // Without arguments, globals or results there is no value to ask for, and the request has to be
  // left out entirely instead of being written with an empty list.
  auto full = SMTLibv2(*path);
  ASSERT_EQ(full.err, nullptr);
  EXPECT_EQ(full.value.find("(get-value"), std::string::npos);
  EXPECT_EQ(full.value.find("(get-model)"), std::string::npos);
  EXPECT_NE(full.value.find("\n\n(check-sat)\n"), std::string::npos);
  EXPECT_TRUE(solve(full.value).satisfiable);
}

TEST(SMTQuery, FullQueryOfAFunctionWithAnIntegerArgument) {
  // func f(x int) int { if x > 3 { return x } ... } on the path x > 3.
  auto path = functionPath();
  // The first version of x is named x_0. The null value in the assignment below leaves it
  // unconstrained, which is how an input is declared.
  auto x = path->AddVariable("x", I64());
  ASSERT_EQ(addAssignmentToVariable(*path, x, nullptr), nullptr);
  path->parameters.AddArgument(x);
  path->AddConstraint(Bin(">", x, Lit("3", I64())));
  // Results have no name in the code, so the first one appears in the model as @o_0, tied to the
  // value of x.
  path->parameters.AddReturnArgument(I64(), x);
  // The goal makes the model predictable: among all x above 3 the smallest is 4, so the exact
  // values can be checked below.
  path->addOptimization(OptimizationItem{x, I64(), OptimizeMinimize, ""});
  auto q = SMTLibv2(*path);
  ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
  expectGolden("query_f_int.smt2", q.value);
  auto r = solve(q.value);
  ASSERT_TRUE(r.satisfiable);
  ASSERT_EQ(r.values.count("x_0"), 1u);
  ASSERT_EQ(r.values.count("@o_0"), 1u);
  EXPECT_EQ(r.values["x_0"]->String(), "#x0000000000000004");
  EXPECT_EQ(r.values["@o_0"]->String(), "#x0000000000000004");
}

// Goals are preferences for the model, not constraints, so the first query has to stay satisfiable
// whatever they ask. The test covers conditions, integers, slices and fixed arrays, then the goals
// that are refused, then a path with an enum.
TEST(SMTQuery, GoalsByKindAndType) {
  auto path = functionPath();
  auto i = Var("i_0", Int32());
  auto s = Var("s_0", Array(Int32(), I64()));
  auto f = Var("f_0", Fixed(Int32(), 2));
  for (const auto& v : {i, s, f}) path->AddConstraint(Decl(v->Name, v->Type));
  // A condition as a goal becomes a wish that i_0 be below 7. The goals after it also pull i_0
  // both down and up, which is allowed because they are only preferences.
  path->addOptimization(OptimizationItem{Bin("<", i, Lit("7")), nullptr, OptimizeAssert, ""});
  path->addOptimization(OptimizationItem{i, Int32(), OptimizeMinimize, "5"});
  path->addOptimization(OptimizationItem{i, nullptr, OptimizeMaximize, ""});
  path->addOptimization(OptimizationItem{s, nullptr, OptimizeMinimize, ""});
  path->addOptimization(OptimizationItem{f, nullptr, OptimizeMinimize, ""});
  auto q = SMTLibv2(*path);
  ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
  expectGolden("query_goals.smt2", q.value);
  EXPECT_TRUE(solve(q.value).satisfiable);

  // Goals the encoding refuses.
  auto refused = [&](OptimizationItem item) {
    // A new path for each refused goal, so that an earlier refusal cannot be the reason for a
    // later one.
    auto p = functionPath();
    p->AddConstraint(Decl(i->Name, i->Type));
    p->AddConstraint(Decl(s->Name, s->Type));
    p->addOptimization(std::move(item));
    return SMTLibv2(*p).err;
  };
  // A slice can be minimized but not maximized, and a Boolean can be neither smallest nor largest.
  // The unknown kind below throws instead of returning an error.
  EXPECT_TRUE(errors::ContainsError(refused({s, nullptr, OptimizeMaximize, ""}), errors::ErrUnsupportedOptimization));
  EXPECT_TRUE(errors::ContainsError(refused({Lit("true", Prim("bool", 1)), nullptr, OptimizeMinimize, ""}),
                                    errors::ErrUnsupportedType));
  EXPECT_TRUE(RaisesWith([&] { (void)refused({i, nullptr, OptimizeKindUnknown, ""}); },
                         errors::ErrUnknownOptimization));

  // An enum anywhere on the path drops every goal.
  auto e = functionPath();
  e->AddConstraint(Decl(i->Name, i->Type));
  e->AddConstraint(Decl("c_0", Enum("Color", {"Red", "Green"})));
  e->addOptimization(OptimizationItem{i, Int32(), OptimizeMinimize, ""});
  auto withEnum = SMTLibv2(*e);
  ASSERT_EQ(withEnum.err, nullptr);
  EXPECT_EQ(withEnum.value.find("(minimize"), std::string::npos);
  // rfind from position 0 compared with 0 is a test for the start of the text: the enum's
  // declaration has to stand even before the option line.
  EXPECT_EQ(withEnum.value.rfind("(declare-datatypes ((@EColor 0)) (((@EColor@eGreen) (@EColor@eRed))))\n\n"
                                 "(set-option :produce-models true)\n",
                                 0),
            0u);
  EXPECT_TRUE(solve(withEnum.value).satisfiable);
}

// The goals a global's declaration made before the class's initializers set
// it are left out: no test sets that value and the path reads the later one.
// Goals on its later versions and on other inputs stay.
TEST(SMTQuery, GoalsOnGlobalsBeforeTheirInitializersAreLeftOut) {
  auto path = functionPath();
  // Two versions of the same global t: t_0 from its declaration and t_1 as the initializers leave
  // it.
  auto table0 = Var("t_0", Array(Int32(), I64()));
  auto table1 = Var("t_1", Array(Int32(), I64()));
  auto i = Var("i_0", Int32());
  for (const auto& v : {table0, table1, i}) path->AddConstraint(Decl(v->Name, v->Type));
  path->addOptimization(
      OptimizationItem{NewUnary(ast::ExpressionUnaryOperatorKind::IsNil, table0), nullptr, OptimizeAssert, ""});
  path->addOptimization(OptimizationItem{table0, nullptr, OptimizeMinimize, ""});
  path->addOptimization(OptimizationItem{table1, nullptr, OptimizeMinimize, ""});
  path->addOptimization(OptimizationItem{i, Int32(), OptimizeMinimize, ""});
  // The same path is encoded first without the record of initialized globals, which proves that
  // the goals on t_0 are written when nothing removes them.
  auto before = SMTLibv2(*path);
  ASSERT_EQ(before.err, nullptr) << base::ErrorText(before.err);
  EXPECT_NE(before.value.find("(is-nil t_0)"), std::string::npos) << before.value;

  // Maps the global's name to the version that holds after the initializers. Goals on versions
  // before t_1 are dropped from here on, while i_0 has no entry and keeps its goal.
  path->stash["initializedGlobals"] = std::shared_ptr<const std::map<std::string, std::string>>(
      std::make_shared<const std::map<std::string, std::string>>(std::map<std::string, std::string>{{"t", "t_1"}}));
  auto q = SMTLibv2(*path);
  ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
  // Cuts off everything before the first soft goal, because the constraints in front still declare
  // t_0 and would make the search below fail.
  const std::string goals = q.value.substr(q.value.find("(assert-soft"));
  EXPECT_EQ(goals.find("t_0"), std::string::npos) << q.value;
  EXPECT_NE(goals.find("t_1"), std::string::npos) << q.value;
  EXPECT_NE(goals.find("(minimize i_0)"), std::string::npos) << q.value;
  EXPECT_TRUE(solve(q.value).satisfiable);
}

// Sets up an input of each kind that a generated test has to fill in, and checks the list of
// requested values with its order. The order matters because a mock's calls are listed before the
// value the mock stands for.
TEST(SMTQuery, ValueRequestOfReceiverGlobalsExceptionAndMocks) {
  auto path = functionPath();
  auto iface = Struct("I", ast::ModifierInterface | ast::ModifierAbstract);
  path->scope.AddGlobal("I", iface);
  auto receiver = path->AddVariable("r", Pointer(Int32()));
  ASSERT_EQ(addAssignmentToVariable(*path, receiver, nullptr), nullptr);
  path->parameters.SetReceiver(receiver);
  // A second version of the receiver. Both r_0 and r_1 are requested, the state before the call
  // and the one after it.
  auto r1 = path->SetVariable("r");
  ASSERT_EQ(addAssignmentToVariable(*path, r1, nullptr), nullptr);
  auto g0 = path->AddGlobalVariable("g", Int32());
  ASSERT_EQ(addAssignmentToVariable(*path, g0, nullptr), nullptr);
  path->parameters.AddGlobal("g", Int32());
  // g is assigned and so appears as g_0 and g_1 in the request, while h below keeps one version
  // and is asked for once.
  auto g1 = path->SetVariable("g");
  ASSERT_EQ(addAssignmentToVariable(*path, g1, Lit("2")), nullptr);
  auto h0 = path->AddGlobalVariable("h", Int32());
  ASSERT_EQ(addAssignmentToVariable(*path, h0, nullptr), nullptr);
  path->parameters.AddGlobal("h", Int32());

  // A mocked argument: one call taking an int and returning a mocked I.
  auto m = path->AddVariable("m", Ref("I"));
  ASSERT_EQ(addAssignmentToVariable(*path, m, nullptr), nullptr);
  path->parameters.AddArgument(m);
  ASSERT_EQ(path->parameters.AddMockForArgument(path->scope, m), nullptr);
  // AddMockForArgument appends to the list, so the last entry is the mock just made. It has to be
  // fetched before the nested mock is added further down.
  auto mock = path->parameters.mocks.back().second;
  auto call = std::make_shared<ast::MockEntry>();
  call->MethodName = "Get";
  mock->Calls.push_back(call);
  auto argument = path->AddTemporaryWithTypeAndValue("a", Int32(), nullptr);
  auto result = path->AddTemporaryWithTypeAndValue("res", Ref("I"), nullptr);
  path->AddConstraint(Decl(argument.variable->Name, Int32()));
  path->AddConstraint(Decl(result.variable->Name, Ref("I")));
  // The call's argument and result variables are found through the call object itself, so the same
  // pointer has to be in mock->Calls and be used as the key here.
  path->parameters.mockVariablesArguments[call] =
      std::make_shared<const std::vector<ast::VariablePtr>>(std::vector<ast::VariablePtr>{argument.variable});
  path->parameters.mockVariablesReturnArguments[call] =
      std::make_shared<const std::vector<ast::VariablePtr>>(std::vector<ast::VariablePtr>{result.variable});
  // The result of the mocked call is an interface too and gets a mock of its own, whose call
  // returns a string. The request has to follow this nesting.
  ASSERT_EQ(path->parameters.AddMockForArgument(path->scope, result.variable), nullptr);
  auto nested = path->parameters.mocks.back().second;
  auto nestedCall = std::make_shared<ast::MockEntry>();
  nested->Calls.push_back(nestedCall);
  auto nestedResult = path->AddTemporaryWithTypeAndValue("n", Str(), nullptr);
  path->AddConstraint(Decl(nestedResult.variable->Name, Str()));
  path->parameters.mockVariablesReturnArguments[nestedCall] =
      std::make_shared<const std::vector<ast::VariablePtr>>(std::vector<ast::VariablePtr>{nestedResult.variable});

  auto q = SMTLibv2(*path);
  ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
  auto at = q.value.find("(get-value (");
  ASSERT_NE(at, std::string::npos);
  // Takes the rest of the line from the value request, so the comparison covers the complete list
  // and not just its beginning.
  std::string request = q.value.substr(at, q.value.find('\n', at) - at);
  // A mock, the argument or a call's result, follows its calls' variables;
  // called, it is never null.
  EXPECT_EQ(request, "(get-value (r_0 r_1 " + argument.variable->Name + " " + nestedResult.variable->Name + " " +
                         result.variable->Name + " m_0 g_0 g_1 h_0))");
  for (const std::string& called : {std::string("m_0"), result.variable->Name}) {
    EXPECT_NE(q.value.find("(assert (not (is-nil " + called + ")))"), std::string::npos) << q.value;
  }
  auto answer = solve(q.value);
  EXPECT_TRUE(answer.satisfiable);
  EXPECT_EQ(answer.values.count(nestedResult.variable->Name), 1u);

  // A mock without calls asks for nothing.
  auto empty = std::make_shared<ast::Mock>();
  // With no call recorded there is nothing to ask for m, so the list is empty and there is no
  // error.
  auto none = addMockParameters(*path, *empty, m, {});
  ASSERT_EQ(none.err, nullptr);
  EXPECT_TRUE(none.value.empty());
}

TEST(SMTQuery, MemoryObjectsOfPrimitiveTypes) {
  // new(int) and &x of an int: pointers to primitives have a sort, a box
  // constructor and constraints.
  auto path = functionPath();
  auto empty = path->MemoryCreate(Int32(), nullptr);
  auto five = path->MemoryCreate(Int32(), Lit("5"));
  auto text = path->MemoryCreate(Str(), Lit("hi", Str()));
  path->AddConstraint(Bin("!=", Var(five->Reference, Pointer(Int32())), std::make_shared<ast::Nil>()));
  auto q = SMTLibv2(*path);
  ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
  // A primitive has no constructor in Any, so the pointer type brings a box with a single value
  // field, named after the pointer type.
  EXPECT_NE(q.value.find("(@Pointer_int32 (@Pointer_int32.value (_ BitVec 32)))"), std::string::npos);
  // The object holding 5 has address 1 although another object was created before it: that one has
  // no value, and no pointer was constructed for it.
  EXPECT_NE(q.value.find("(mkPointer false #x00000001 (@Pointer_int32 #x00000005))"), std::string::npos);
  // The length limit for texts also applies to a string behind a pointer, read through the box.
  EXPECT_NE(q.value.find("(< (str.len (@Pointer_string22.value argument)) 256)"), std::string::npos);
  EXPECT_TRUE(solve(q.value).satisfiable);
  auto sat = SATSMTLibv2(*path);
  ASSERT_EQ(sat.err, nullptr);
  EXPECT_TRUE(solve(sat.value).satisfiable);
}

// Functions of objects that hold arrays are plain definitions, each after
// the functions it calls; the others stay one recursive group.
TEST(SMTQuery, FunctionsReachingArraysArePlainDefinitions) {
  auto path = functionPath();
  // The four structs cover the possible places of a function: Person has no array and stays in the
  // recursive group, Table has an array and calls nothing of the group, Owned has an array and
  // needs Person, and Keeper needs Owned and Table.
  auto person = Struct("Person");
  person->Declarations.push_back(Var("name", Str()));
  auto table = Struct("Table");
  table->Declarations.push_back(Var("data", Array(I8(), Int32())));
  table->Declarations.push_back(Var("name", Str()));
  auto owned = Struct("Owned");
  owned->Declarations.push_back(Var("data", Array(I8(), Int32())));
  owned->Declarations.push_back(Var("owner", Pointer(Ref("Person"))));
  auto keeper = Struct("Keeper");
  keeper->Declarations.push_back(Var("kept", Pointer(Ref("Owned"))));
  keeper->Declarations.push_back(Var("table", Pointer(Ref("Table"))));
  for (const auto& [n, d] : std::vector<std::pair<std::string, ast::NodePtr>>{
           {"Person", person}, {"Table", table}, {"Owned", owned}, {"Keeper", keeper}}) {
    path->scope.AddGlobal(n, d);
  }
  // Only Keeper and Person are declared directly. The functions of Owned and Table have to be
  // found through Keeper's fields.
  path->AddConstraint(Decl("k_0", Pointer(Ref("Keeper"))));
  path->AddConstraint(Decl("p_0", Pointer(Ref("Person"))));
  path->AddConstraint(Bin("!=", Ident("k_0"), std::make_shared<ast::Nil>()));
  auto q = SATSMTLibv2(*path);
  ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
  const auto& text = q.value;
  // Matches the line layout of a plain definition, so a function inside the recursive group is not
  // found and gives npos.
  auto plainAt = [&](const std::string& type) { return text.find("(define-fun\n  type-constraints-@T" + type + "\n"); };
  const size_t group = text.find("(define-funs-rec");
  ASSERT_NE(group, std::string::npos);
  ASSERT_NE(text.find("(type-constraints-@TPerson ((argument Any)) Bool)", group), std::string::npos) << text;
  // Table calls leaves only: before the group. Owned calls Person's function
  // of the group, Keeper calls Owned's: after it, in that order.
  EXPECT_LT(plainAt("Table"), group) << text;
  EXPECT_GT(plainAt("Owned"), group) << text;
  // npos is the largest size_t and would pass the greater-than comparison before this line, so the
  // definition's presence needs a check of its own.
  EXPECT_NE(plainAt("Owned"), std::string::npos) << text;
  EXPECT_GT(plainAt("Keeper"), plainAt("Owned")) << text;
  EXPECT_EQ(plainAt("Person"), std::string::npos) << text;
  // The solver takes every definition after those it uses.
  auto r = solve(text);
  EXPECT_TRUE(r.satisfiable) << text;
}

// A frame of many used types: every constructor, helper and function the
// solver gets must be well-formed, and the bounds must hold.
TEST(SMTQuery, WholeFrameOfUsedTypes) {
  auto path = functionPath();
  auto color = Enum("Color", {"Red", "Green", "Blue"});
  auto iface = Struct("I", ast::ModifierInterface | ast::ModifierAbstract);
  auto node = Struct("Node");
  node->Declarations.push_back(Var("name", Str()));
  // The struct mixes a nested fixed array, a pointer to itself, an enum, an interface and a
  // pointer to a primitive, so that one frame needs a constructor or constraint of each sort.
  node->Declarations.push_back(Var("grid", Fixed(Fixed(Int32(), 2), 2)));
  node->Declarations.push_back(Var("next", Pointer(Ref("Node"))));
  node->Declarations.push_back(Var("color", Ref("Color")));
  node->Declarations.push_back(Var("handler", Ref("I")));
  node->Declarations.push_back(Var("count", Pointer(Int32())));
  for (const auto& [n, d] : std::vector<std::pair<std::string, ast::NodePtr>>{
           {"Color", color}, {"I", iface}, {"Node", node}}) {
    path->scope.AddGlobal(n, d);
  }
  path->AddConstraint(Decl("n_0", Pointer(Ref("Node"))));
  path->AddConstraint(Decl("k_0", Pointer(Int32())));
  // A map field would fail the type registration (type dependencies refuse
  // maps in fields), so the map of slices is a variable of its own.
  path->AddConstraint(Decl("m_0", Map(Str(), Array(I16(), I64()))));
  // The slices differ in their index type because the length bound depends on it: the general
  // bound of 511 does not fit an 8-bit index, which is then limited to 127 when signed and 255
  // when unsigned.
  auto small = Array(Int32(), I8());
  // Signed and unsigned indexes of one width share an identifier: another
  // element type keeps the two slices apart.
  auto unsignedSmall = Array(I16(), U8());
  auto wide = Array(Array(Str(), I16()), I64());
  path->AddConstraint(Decl("a_0", small));
  path->AddConstraint(Decl("b_0", unsignedSmall));
  path->AddConstraint(Decl("c_0", wide));
  auto flat = Array(I16(), I64());
  path->AddConstraint(Decl("d_0", flat));
  path->AddConstraint(Bin("!=", Ident("n_0"), std::make_shared<ast::Nil>()));
  auto q = SMTLibv2(*path);
  ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
  expectGolden("frame_used_types.smt2", q.value);
  // The four searches fix one bound per index type: 7F for int8, FF for uint8, and 511, hex 1FF,
  // in the widths of int64 and int16.
  EXPECT_NE(q.value.find("(bvule (@Slice_int8_int32.slice-length slice) #x7F)"), std::string::npos);
  EXPECT_NE(q.value.find("(bvule (@Slice_int8_int16.slice-length slice) #xFF)"), std::string::npos);
  EXPECT_NE(q.value.find("#x00000000000001FF"), std::string::npos);
  EXPECT_NE(q.value.find("#x01FF"), std::string::npos);
  EXPECT_TRUE(solve(q.value).satisfiable);

  // The bounds hold: lengths past them are unsatisfiable, at them not.
  auto withLength = [&](const std::string& variable, const std::shared_ptr<ast::TypeArray>& type,
                        const std::string& length, const std::string& comparison) {
    // Keeps the frame up to the last check-sat, so the new assertions are decided by a check of
    // their own and the value request, which would fail after unsat, is gone.
    auto text = q.value.substr(0, q.value.rfind("\n(check-sat)"));
    auto l = smtLibv2SliceLength(*type, smt::List(smtLibv2FieldPointerContents, smt::Atom(variable)));
    // The number is written in the width of the index type, as both sides of a bit-vector
    // comparison need the same width.
    auto bound = smtLibv2BitVectorLiteral(*type->IndexType, length);
    // Without this the pointer could be nil, whose contents are no slice. The solver could then
    // pick any length, and the checks past the bound would wrongly be satisfiable.
    text += smt::Assert(smt::Not(smt::List(smtLibv2FieldPointerIsNil, smt::Atom(variable))));
    // Compares without sign, so for an int8 index the patterns 80 to FF count as lengths above 127
    // and not as negative ones.
    text += smt::Assert(comparison == "=" ? smt::Equals(l, bound) : smt::BitVectorUnsignedLess(bound, l));
    text += smt::CheckSat;
    return solve(text).satisfiable;
  };
  EXPECT_TRUE(withLength("a_0", small, "127", "="));
  EXPECT_FALSE(withLength("a_0", small, "127", ">"));
  EXPECT_TRUE(withLength("b_0", unsignedSmall, "255", "="));
  EXPECT_FALSE(withLength("b_0", unsignedSmall, "255", ">"));
  EXPECT_TRUE(withLength("d_0", flat, "511", "="));
  EXPECT_FALSE(withLength("d_0", flat, "511", ">"));
  EXPECT_FALSE(withLength("c_0", wide, "511", ">"));
  // Nested levels are checked element by element (the solver unfolds the
  // recursion once per element, so a short outer array keeps it quick).
  EXPECT_TRUE(withLength("c_0", wide, "3", "="));
}

// An array the code makes has the length the code gives it, also inside an
// object of a class, up to what a test run can always allocate; an input and
// a result, which the test writes, stay within the bound the decoder prints.
// A made array of arrays asks nothing per element.
TEST(SMTQuery, MadeArraysKeepTheirLengthsInputsAndResultsStayBounded) {
  auto bytes = Array(I8(), Int32());
  auto rows = Array(bytes, Int32());
  // One value at the limit for made arrays and one just past it, taken from the encoder's
  // constants so that the test follows a change of the limit.
  const std::string most = std::to_string(madeArraySizeMaximum);
  const std::string past = std::to_string(madeArraySizeMaximum + 1);
  struct Case {
    std::string name;
    ast::TypePtr type;     // of the made array
    std::string length;    // "": an input n
    std::string lengthIs;  // asserted of the made array (or of n)
    bool inObject;         // the array goes into a field of a new object
    bool returned;         // the array is the function's result
    bool satisfiable;
  };
  const std::vector<Case> cases = {
      {"a buffer of 8192 bytes", bytes, "8192", "8192", false, false, true},
      {"the buffer in an object's field", bytes, "8192", "8192", true, false, true},
      {"8192 rows", rows, "8192", "8192", false, false, true},
      {"a length of the test's choosing, at the most", bytes, "", most, false, false, true},
      {"a length of the test's choosing, past the most", bytes, "", past, false, false, false},
      {"a short result", bytes, "3", "3", false, true, true},
      {"a result longer than a test prints", bytes, "8192", "8192", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = functionPath();
    auto holder = Struct("Holder");
    holder->Declarations.push_back(Var("buffer", bytes));
    path->scope.AddGlobal("Holder", holder);
    ast::ExpressionPtr length = Lit(c.length);
    // With no length given, the array is as long as the input n, and the expected length is
    // asserted of n. The limit for made arrays then has to reach n through the make expression,
    // which is why n = most + 1 has no model.
    if (c.length.empty()) {
      auto n = path->AddVariable("n", Int32());
      ASSERT_EQ(addAssignmentToVariable(*path, n, nullptr), nullptr);
      path->parameters.AddArgument(n);
      length = n;
      path->AddConstraint(Bin("==", n, Lit(c.lengthIs)));
    }
    auto make = std::make_shared<ast::Make>();
    make->Type = c.type;
    make->Length = length;
    auto made = path->MemoryCreate(c.type, make);
    // Asserts the length of the array itself. If the encoder cut a made array down to the bound
    // for inputs, 8192 would become unsatisfiable here.
    if (!c.length.empty()) path->AddConstraint(Bin("==", Un("len", made), Lit(c.lengthIs)));
    if (c.inObject) {
      // Stores the array in an object's field and reads the length back through that field, since
      // the checks on an object also reach the arrays it holds and could apply the stricter bound.
      auto object = path->MemoryCreate(Ref("Holder"), Composite(Ref("Holder"), {FV("buffer", made)}));
      auto field = std::make_shared<ast::ExpressionSelect>();
      field->Element = object;
      field->Selector = "buffer";
      path->AddConstraint(Bin("==", Un("len", field), Lit(c.lengthIs)));
    }
    // Being a result is what changes the bound: the same 8192 bytes are allowed as a local buffer
    // and refused here, because a test would have to print them.
    if (c.returned) path->parameters.AddReturnArgument(c.type, made);
    auto q = c.returned ? SMTLibv2(*path) : SATSMTLibv2(*path);
    ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
    // Without the value request, which an unsatisfiable answer refuses.
    auto text = q.value.substr(0, q.value.rfind("(check-sat)")) + smt::CheckSat;
    EXPECT_EQ(solve(text).satisfiable, c.satisfiable) << text;
  }

  // An input longer than the bound has no model, whatever the code makes.
  auto path = functionPath();
  auto in = path->AddVariable("in", bytes);
  ASSERT_EQ(addAssignmentToVariable(*path, in, nullptr), nullptr);
  // The strict counterpart to the made arrays: one element more than arraySizeMaximum is already
  // infeasible for an input, with no make on the path.
  path->AddConstraint(Bin(">", Un("len", in), Lit(std::to_string(arraySizeMaximum))));
  auto q = SATSMTLibv2(*path);
  ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
  EXPECT_FALSE(solve(q.value).satisfiable) << q.value;
}

}  // namespace
}  // namespace quillmark::symbolicexecution

namespace quillmark::symbolicexecution {
namespace {

// A text of characters within ranges: the literal's pairs of bounds, and
// only a literal.
TEST(SMTExpressions, CharactersWithinTheRangesOfALiteral) {
  // Two ranges, NUL to the backquote and the opening brace to 7F, which together leave out exactly
  // the letters a to z. The brace list keeps the leading NUL, at which a C string would end.
  const std::string noLowerCase{'\0', '`', '{', '\x7f'};
  // The empty text holds because it has no character that could lie outside. "Ab" fails on the b,
  // and the last text fails because its two bytes are above 7F.
  for (const auto& [text, within] :
       std::vector<std::pair<std::string, bool>>{{"", true}, {"AZ_{~ 09", true}, {"Ab", false}, {"A\xc3\xa9", false}}) {
    auto path = functionPath();
    path->AddConstraint(Decl("s_0", Str(), {Lit(text, Str())}));
    path->AddConstraint(Bin("characters-within", Var("s_0", Str()), Lit(noLowerCase, Str())));
    auto q = SATSMTLibv2(*path);
    ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
    EXPECT_EQ(solve(q.value).satisfiable, within) << text << "\n" << q.value;
  }
  auto path = functionPath();
  for (const ast::ExpressionPtr& bounds :
       std::vector<ast::ExpressionPtr>{Var("r_0", Str()), Lit("a", Str()), Lit("za", Str())}) {
    // The bounds have to be known while encoding and come in ordered pairs. A variable, an odd
    // number of characters and the reversed pair z to a are all refused as malformed.
    auto r = smtLibv2Expression(*path, Bin("characters-within", Var("s_0", Str()), bounds));
    EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrMalformedData)) << base::ErrorText(r.err);
  }
}

// Java's own answers (JDK 17, matches() and find() of each pattern on each
// text) against the solver's membership in the languages the translation
// writes. A text ending in a line terminator is left out of find() for a
// pattern ending in "$": there the JDK's "$" matches before the terminator,
// which the model refuses instead.
TEST(SMTExpressions, JavaPatternLanguagesAgreeWithTheJDK) {
  struct Row {
    std::u16string pattern, text;
    bool matches, found;
  };
  const Row rows[] = {
      {u"^MAC", u"MAC", true, true},
      {u"^MAC", u"MACK", false, true},
      {u"^MAC", u"XMAC", false, false},
      {u"^MAC", u"MA", false, false},
      {u"^MAC", u"", false, false},
      {u"^(PH|PF)", u"PH", true, true},
      {u"^(PH|PF)", u"PFX", false, true},
      {u"^(PH|PF)", u"XPH", false, false},
      {u"^(PH|PF)", u"P", false, false},
      {u"(EE|IE)$", u"EE", true, true},
      {u"(EE|IE)$", u"BIE", false, true},
      {u"(EE|IE)$", u"EEX", false, false},
      {u"(EE|IE)$", u"EE\n", false, true},
      {u"(EE|IE)$", u"IE\r\n", false, true},
      {u"(EE|IE)$", u"EE\r", false, true},
      {u"(DT|RT|RD|NT|ND)$", u"AND", false, true},
      {u"(DT|RT|RD|NT|ND)$", u"RTX", false, false},
      {u"(DT|RT|RD|NT|ND)$", u"DT", true, true},
      {u"^[./0-9A-Za-z]{2,}$", u"ab", true, true},
      {u"^[./0-9A-Za-z]{2,}$", u"a", false, false},
      {u"^[./0-9A-Za-z]{2,}$", u"a/9.", true, true},
      {u"^[./0-9A-Za-z]{2,}$", u"ab\n", false, true},
      {u"^[./0-9A-Za-z]{2,}$", u"a-b", false, false},
      {u"^[./0-9A-Za-z]{2,}$", u"ab$", false, false},
      {u"^\\$([56])\\$(rounds=(\\d+)\\$)?([\\.\\/a-zA-Z0-9]{1,16}).*", u"$5$abc", true, true},
      {u"^\\$([56])\\$(rounds=(\\d+)\\$)?([\\.\\/a-zA-Z0-9]{1,16}).*", u"$5$rounds=10$x", true, true},
      {u"^\\$([56])\\$(rounds=(\\d+)\\$)?([\\.\\/a-zA-Z0-9]{1,16}).*", u"$7$abc", false, false},
      {u"^\\$([56])\\$(rounds=(\\d+)\\$)?([\\.\\/a-zA-Z0-9]{1,16}).*", u"$5$", false, false},
      {u"^\\$([56])\\$(rounds=(\\d+)\\$)?([\\.\\/a-zA-Z0-9]{1,16}).*", u"$6$a\nb", false, true},
      {u"^\\$([56])\\$(rounds=(\\d+)\\$)?([\\.\\/a-zA-Z0-9]{1,16}).*", u"$5$abcdefghijklmnopqrs", true, true},
      {u"a.c", u"abc", true, true},
      {u"a.c", u"a\nc", false, false},
      {u"a.c", u"a\rc", false, false},
      {u"a.c",
       u"a\x85"
       u"c",
       false, false},
      {u"a.c",
       u"a\xe9"
       u"c",
       true, true},
      {u"a.c", u"ac", false, false},
      {u"[^a-z]", u"A", true, true},
      {u"[^a-z]", u"a", false, false},
      {u"[^a-z]", u"\n", true, true},
      {u"[^a-z]", u"-", true, true},
      {u"\\s+", u" \t", true, true},
      {u"\\s+", u"\v", true, true},
      {u"\\s+", u"a", false, false},
      {u"\\s+", u"", false, false},
      {u"\\d\\w\\W\\D\\S", u"1a!x!", true, true},
      {u"\\d\\w\\W\\D\\S", u"1_ a!", true, true},
      {u"\\d\\w\\W\\D\\S", u"a1!x!", false, false},
      {u"s+", u"sss", true, true},
      {u"s+", u"", false, false},
      {u"s+", u"as", false, true},
      {u"[a-]x", u"-x", true, true},
      {u"[a-]x", u"ax", true, true},
      {u"[a-]x", u"bx", false, false},
      {u"a{2,3}", u"aa", true, true},
      {u"a{2,3}", u"aaaa", false, true},
      {u"a{2,3}", u"a", false, false},
      {u"a|b|", u"", true, true},
      {u"a|b|", u"a", true, true},
      {u"a|b|", u"ab", false, true},
      {u"\\|", u"|", true, true},
      {u"\\|", u"a", false, false},
      {u"x\\.y\\t", u"x.y\t", true, true},
      {u"x\\.y\\t", u"xzy\t", false, false},
      {u"(?:ab)*c?", u"ababc", true, true},
      {u"(?:ab)*c?", u"abac", false, true},
      {u"(?:ab)*c?", u"", true, true},
      {u"\\x41\\u00e9", u"A\xe9", true, true},
      {u"\\x41\\u00e9", u"Ae", false, false},
      {u"e$", u"e", true, true},
      {u"e$", u"be\n", false, true},
      {u"e$", u"eb", false, false},
  };
  auto literal = [](const std::u16string& text) {
    std::string out = "\"";
    for (char16_t c : text) out += base::Sprintf("\\u{%x}", {static_cast<int>(c)});
    return out + "\"";
  };
  std::string query;
  std::vector<std::string> asked;
  for (const auto& row : rows) {
    auto regex = TranslateJavaRegex(row.pattern);
    ASSERT_TRUE(regex.has_value());
    auto ask = [&](const std::string& language, bool expected, const char* what) {
      // Each question sits between push and pop, so the memberships do not add up and one solver
      // run answers them all in order.
      query += "(push)\n(assert (str.in_re " + literal(row.text) + " " + language + "))\n(check-sat)\n(pop)\n";
      asked.push_back(std::string(expected ? "sat" : "unsat") + " " + what);
    };
    // The body is the language for matches(), where the whole text has to fit. find() asks a wider
    // language made from the same translation, so "MACK" fails the first and passes the second for
    // ^MAC.
    ask(regex->body, row.matches, "matches");
    // An empty text has no last character; 0 stands in for it and is none of the terminators
    // compared below.
    const char16_t last = row.text.empty() ? 0 : row.text.back();
    const bool terminatorAtEnd = last == '\n' || last == '\r' || last == 0x85;
    if (!(regex->anchoredAtEnd && terminatorAtEnd)) ask(JavaRegexFindLanguage(*regex), row.found, "find");
  }
  const auto answers = answerLines(query);
  ASSERT_GE(answers.size(), asked.size()) << query;
  for (size_t i = 0; i < asked.size(); ++i) {
    // Adds the question's kind to the solver's answer before comparing, so a failure reads "sat
    // matches" against "unsat matches" and shows which of the two languages disagreed.
    EXPECT_EQ(answers[i] + asked[i].substr(asked[i].find(' ')), asked[i]) << "question " << i << "\n" << query;
  }

  // The operator writes the literal's language; any other operand is refused.
  auto path = functionPath();
  // The right operand already holds an SMT-LIB regular expression, and it is copied into the term
  // as it is, not quoted as a string.
  auto r = smtLibv2Expression(*path, Bin("in-regular-language", Var("s_0", Str()), Lit("(str.to_re \"a\")", Str())));
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_EQ(text(r.term), "(str.in_re s_0 (str.to_re \"a\"))");
  // A variable's value is not known while the query is written, and an empty literal names no
  // language, so both are refused.
  for (const ast::ExpressionPtr& language : std::vector<ast::ExpressionPtr>{Var("r_0", Str()), Lit("", Str())}) {
    auto refused = smtLibv2Expression(*path, Bin("in-regular-language", Var("s_0", Str()), language));
    EXPECT_TRUE(errors::ContainsError(refused.err, errors::ErrMalformedData)) << base::ErrorText(refused.err);
  }
}

// A character of a text the path made, read at a fixed index, reaches the
// solver as its number (a repeated letter included), never as a search in
// the text; an index the path does not fix keeps the search. Either way the
// solver holds the character the text has there.
TEST(SMTExpressions, FixedCharactersOfKnownTextsAreNumbers) {
  auto c16 = Prim("char", 16, true);
  // Reads one character and casts it to 16 bits, the shape the encoder has to recognize. The cast
  // node wraps the index node, so the shortcut has to see through both.
  auto at = [&](ast::ExpressionPtr text, ast::ExpressionPtr i) {
    auto e = std::make_shared<ast::ExpressionIndex>();
    e->Element = std::move(text);
    e->Index = std::move(i);
    auto c = std::make_shared<ast::ExpressionCast>();
    c->X = e;
    c->Type = c16;
    return c;
  };
  struct Case {
    std::string name;
    std::string index;  // empty: an input
    char compared;
    bool equal;
  };
  for (const auto& c : std::vector<Case>{{"first of a repeated letter", "1", 'A', true},
                                         {"second of it", "2", 'A', true},
                                         {"another letter", "0", 'A', false},
                                         {"the other letter", "0", 'B', true},
                                         {"an unfixed index", "", 'B', true}}) {
    // Names the case in failure messages, since the cases run through the same assertions.
    SCOPED_TRACE(c.name);
    auto path = functionPath();
    auto s = path->AddVariable("s", Str());
    ASSERT_EQ(addAssignmentToVariable(*path, s, Lit("BAA", Str())), nullptr);
    auto i = path->AddVariable("i", Int32());
    ASSERT_EQ(addAssignmentToVariable(*path, i, c.index.empty() ? nullptr : Lit(c.index)), nullptr);
    // For a fixed index the literal itself is used in the read, and for the last case the free
    // variable i, so the path cannot tell which character is meant.
    auto read = at(s, c.index.empty() ? ast::ExpressionPtr(i) : ast::ExpressionPtr(Lit(c.index)));
    auto encoded = smtLibv2Expression(*path, read);
    ASSERT_EQ(encoded.err, nullptr) << base::ErrorText(encoded.err);
    // Looks at the term and its side commands together; a search for the character moved into the
    // additional commands would otherwise go unnoticed.
    const std::string written = encoded.term->StringOneLine() + encoded.additional;
    EXPECT_EQ(written.find("str.at") == std::string::npos, !c.index.empty()) << written;
    auto ch = path->AddVariable("c", c16);
    ASSERT_EQ(addAssignmentToVariable(*path, ch, read), nullptr);
    // The text is "BAA", so comparing index 0 with A has to be infeasible, while indexes 1 and 2
    // both give A. With a free index B is possible, as i may be 0.
    path->AddConstraint(Bin("==", ch, Lit(std::string("'") + c.compared + "'", c16)));
    auto q = SATSMTLibv2(*path);
    ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
    EXPECT_EQ(solve(q.value).satisfiable, c.equal) << q.value;
  }
}

// A check after a satisfiable one sends what was added since and what is
// linked to it through shared variables: an unrelated constraint is left
// out, a linked one still decides. A list cut back sends everything.
TEST(SMTQueries, ChecksSendTheConstraintsLinkedToWhatIsNew) {
  auto path = functionPath();
  for (const auto& node : std::vector<ast::NodePtr>{Decl("x_0", Int32()), Decl("y_0", Int32(), {Var("x_0", Int32())}),
                                                    Decl("z_0", Int32()), Bin(">", Var("z_0", Int32()), Lit("5")),
                                                    Bin(">", Var("x_0", Int32()), Lit("3"))}) {
    path->AddConstraint(node);
  }
  // Records that the five constraints so far are known to be satisfiable together, which is what
  // permits leaving some of them out of the next check.
  path->satisfiableConstraints = path->constraints;
  // The new constraint names y, y equals x, and x is above 3, so y < 3 is infeasible. Finding that
  // out needs the link over x, while z shares no variable with any of them.
  path->AddConstraint(Bin("<", Var("y_0", Int32()), Lit("3")));
  auto q = SATSMTLibv2(*path);
  ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
  EXPECT_EQ(q.value.find("z_0"), std::string::npos) << q.value;
  EXPECT_NE(q.value.find("x_0"), std::string::npos) << q.value;
  EXPECT_FALSE(solve(q.value).satisfiable) << q.value;

  // Removes the new constraint and also the last one of the recorded list. After the next addition
  // the list has five entries again, as many as the record, but with another last one, so equal
  // length must not be taken for an unchanged list.
  path->PopConstraint();
  path->PopConstraint();
  path->AddConstraint(Bin("<", Var("y_0", Int32()), Lit("9")));
  q = SATSMTLibv2(*path);
  ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
  EXPECT_NE(q.value.find("z_0"), std::string::npos) << q.value;
  EXPECT_TRUE(solve(q.value).satisfiable) << q.value;
}

// A model query leaves out the constraints its last satisfiable check stood
// on that share no variable with what it asks (a table the initializers made
// and the path never reads), keeps those linked to an input through others,
// and keeps everything added since that check: an unlinked constraint the
// path never checked may still make it infeasible.
TEST(SMTQueries, ModelQueriesLeaveOutWhatNoAskedValueReaches) {
  auto path = functionPath();
  auto x = path->AddVariable("x", Int32());
  ASSERT_EQ(addAssignmentToVariable(*path, x, nullptr), nullptr);
  path->parameters.AddArgument(x);
  // Two groups that share no variable: x and y, which the request reaches, and z with the value
  // 777.
  for (const auto& node :
       std::vector<ast::NodePtr>{Decl("y_0", Int32(), {Var("x_0", Int32())}), Bin(">", Var("y_0", Int32()), Lit("3")),
                                 Decl("z_0", Int32()), Bin("==", Var("z_0", Int32()), Lit("777"))}) {
    path->AddConstraint(node);
  }
  path->satisfiableConstraints = path->constraints;
  path->parameters.AddReturnArgument(Int32(), Var("y_0", Int32()));
  auto q = SMTLibv2(*path);
  ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
  // 777 is hex 309, a number that occurs nowhere else in these constraints, so finding it shows
  // whether the equality on z was sent.
  EXPECT_EQ(q.value.find("#x00000309"), std::string::npos) << q.value;
  auto r = solve(q.value);
  ASSERT_TRUE(r.satisfiable) << q.value;
  ASSERT_EQ(r.values.count("x_0"), 1u) << q.value;
  // Drops the leading #x and reads the digits in base 16. The value must be above 3 because x
  // equals y; had the constraint on y been left out, a model could give any x.
  auto value = base::ParseInt(r.values["x_0"]->String().substr(2), 16, 64);
  ASSERT_EQ(value.err, nullptr);
  EXPECT_GT(value.value, 3) << q.value;

  // Contradicts z = 777 and shares no variable with the requested values. If it were dropped for
  // being unlinked, the query would return a model for a path that cannot be taken, so it has to
  // bring z's older constraint along.
  path->AddConstraint(Bin("<", Var("z_0", Int32()), Lit("5")));
  q = SMTLibv2(*path);
  ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
  EXPECT_NE(q.value.find("#x00000309"), std::string::npos) << q.value;

  // A path never checked sends everything.
  path->satisfiableConstraints = {};
  // Takes the contradicting constraint off again, so the z equality found below is there because
  // the record is empty and not because something new refers to z.
  path->PopConstraint();
  q = SMTLibv2(*path);
  ASSERT_EQ(q.err, nullptr) << base::ErrorText(q.err);
  EXPECT_NE(q.value.find("#x00000309"), std::string::npos) << q.value;
}

// The text slicer keeps an assertion that calls a defined function whose
// body names a kept constant, and leaves out every assertion when functions
// defined together name a declared constant.
TEST(SMTQueries, LeftOutAssertionsNeverReachAKeptNameThroughADefinition) {
  const std::string head =
      "(declare-const a Int)\n(declare-const b Int)\n(declare-const c Int)\n"
      "(define-fun f ((v Int)) Bool (> v a))\n";
  // These two assertions form the part that may be dropped. The first names just b, but f's body
  // compares with a, so it limits the requested a and has to stay; c is tied to nothing.
  const std::string older = "(assert (f b))\n(assert (= c 7))\n";
  const std::string tail = "(assert (> a 1))\n(check-sat)\n(get-value (a))\n";
  const std::string text = head + older + tail;
  // The two offsets mark where the older assertions begin and end in the text. Whatever stands
  // before or after them, declarations and newer assertions, is outside the range and is kept.
  const std::string sliced = withoutUnlinkedAssertions(text, head.size(), head.size() + older.size());
  EXPECT_NE(sliced.find("(assert (f b))"), std::string::npos) << sliced;
  EXPECT_EQ(sliced.find("(assert (= c 7))"), std::string::npos) << sliced;

  // A definition that names no declared constant (a type's constraints)
  // links nothing: the assertion that calls it on an unrelated constant
  // goes, unless the definition reaches a constant through another one.
  const std::string typed =
      "(declare-const a Int)\n(declare-const b Int)\n(declare-const c Int)\n"
      "(define-fun small ((v Int)) Bool (< v 256))\n(define-fun tied ((v Int)) Bool (and (small v) (> v c)))\n";
  // small names no constant, so its calls on b and c say nothing about a. tied reaches c, which
  // links b with c, but neither of them leads to the requested a, and all three can go.
  const std::string typedOlder = "(assert (small b))\n(assert (small c))\n(assert (tied b))\n";
  const std::string typedTail = "(assert (small a))\n(check-sat)\n(get-value (a))\n";
  const std::string typedText = typed + typedOlder + typedTail;
  const std::string typedSliced = withoutUnlinkedAssertions(typedText, typed.size(), typed.size() + typedOlder.size());
  for (const char* gone : {"(assert (small b))", "(assert (small c))", "(assert (tied b))"}) {
    EXPECT_EQ(typedSliced.find(gone), std::string::npos) << typedSliced;
  }
  EXPECT_NE(typedSliced.find("(assert (small a))"), std::string::npos) << typedSliced;
  // Now b is requested as well. That keeps the assertions on b, and tied leads on from b to c, so
  // the assertion on c stays too and the text comes back unchanged.
  const std::string askedB = typed + typedOlder + "(assert (small a))\n(check-sat)\n(get-value (a b))\n";
  EXPECT_EQ(withoutUnlinkedAssertions(askedB, typed.size(), typed.size() + typedOlder.size()), askedB);

  // The functions of a recursive group can call one another, so what a call reaches is not
  // followed; one declared constant in a body is enough to keep all assertions.
  const std::string group = "(define-funs-rec ((g ((v Int)) Bool)) ((> v c)))\n";
  const std::string withGroup = group + head + older + tail;
  // Both offsets move by the length of the group put in front, since they count from the start of
  // the whole text.
  EXPECT_EQ(withoutUnlinkedAssertions(withGroup, group.size() + head.size(), group.size() + head.size() + older.size()),
            withGroup);
}

}  // namespace
}  // namespace quillmark::symbolicexecution
