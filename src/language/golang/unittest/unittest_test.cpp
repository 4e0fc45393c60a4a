// The two Go test styles over hand-built models of the functions in
// testdata/gopath/src/fixture: golden files for new and extended test files,
// checked with the real Go tools (gofmt, go vet, go test in GOPATH mode with
// Debian's testify). Set QUILLMARK_UPDATE_GOLDEN=1 to rewrite the goldens.
#include "base/golden_test.h"
#include "language/golang/unittest/styler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "language/golang/go_tool_test.h"
#include "language/golang/ast/load.h"
#include "language/golang/ast/types.h"
#include "language/temp_dir_test.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/projecttest.h"

namespace quillmark::language::golang::unittest {
namespace {

namespace fs = std::filesystem;
namespace m = model::ast;
using namespace model::ast::testing;
using ast::TypeInt;
using ast::TypeUInt;

// --- Model builders ------------------------------------------------------------------

std::shared_ptr<m::TypeArray> Slice(m::TypePtr e) { return Array(std::move(e), m::TypeInteger64); }
// The wrapped type is the whole slice, so a test gives a variadic parameter one slice value, as
// Sum does with {1, 2}.
std::shared_ptr<m::TypeVariadicParameter> Variadic(m::TypePtr slice) {
  auto t = std::make_shared<m::TypeVariadicParameter>();
  t->Type = std::move(slice);
  return t;
}
m::ExpressionPtr I(std::string v) { return Lit(std::move(v), m::TypeInteger64); }
// Values are written as text, which lets NaN, +Inf and -Inf take the same way as ordinary numbers.
m::ExpressionPtr L(std::string v, m::TypePrimitivePtr t) { return Lit(std::move(v), std::move(t)); }
m::ExpressionPtr S(std::string v) { return Lit(std::move(v), m::TypeString64WithUTF8); }

std::shared_ptr<m::TypeStruct> StructOf(const std::string& name,
                                        std::vector<std::pair<std::string, m::TypePtr>> fields) {
  auto s = Struct(name);
  for (auto& [n, t] : fields) s->Declarations.push_back(Var(n, t));
  return s;
}

// Next refers to fixture/Point by name, so the struct can be described before it is in the scope.
// a/util and b/util end in the same package name, which makes a test that uses both of their types
// need two distinct import names.
m::Scope FixtureScope() {
  m::Scope scope = ast::NewScope();
  scope.Add("fixture/Point", StructOf("fixture/Point", {{"X", TypeInt},
                                                        {"Y", m::TypeFloat64},
                                                        {"Name", m::TypeString64WithUTF8},
                                                        {"Next", Pointer(Ref("fixture/Point"))}}));
  scope.Add("fixture/Outer", StructOf("fixture/Outer", {{"In", Ref("fixture/Point")},
                                                        {"Tag", m::TypeCharacterUnsigned8},
                                                        {"Ptr", Pointer(Ref("fixture/Point"))}}));
  scope.Add("fixture/Stack", StructOf("fixture/Stack", {{"Items", Slice(TypeInt)}}));
  scope.Add("go-lib/Vec", StructOf("go-lib/Vec", {{"X", TypeInt}, {"Y", TypeInt}}));
  scope.Add("a/util/A", StructOf("a/util/A", {{"N", TypeInt}}));
  scope.Add("b/util/B", StructOf("b/util/B", {{"M", TypeInt}}));
  return scope;
}

// A symbol of the fixture file: name, receiver (or null), parameters, results.
std::shared_ptr<model::Symbol> Sym(const std::string& name, m::VariablePtr receiver,
                                   std::vector<std::pair<std::string, m::TypePtr>> params,
                                   std::vector<m::TypePtr> results) {
  // Created on the first call and shared afterwards, so the symbols of all fixtures point to one
  // file object.
  static auto file = [] {
    auto f = std::make_shared<model::ProjectFile>();
    f->Path = "fixture/fixture.go";
    f->Package = "fixture";
    return f;
  }();
  // A method is passed as "Stack//Push": the type, two slashes and the method name, from which the
  // test function names take StackPush.
  auto fn = Func("fixture/" + name);
  fn->Receiver = std::move(receiver);
  for (auto& [n, t] : params) fn->Parameters.push_back(Var(n, t));
  // Results have no names, so the table-driven namer has to derive them from the types; an int64
  // result gives ExpectedInt64.
  for (auto& t : results) fn->Returns.push_back(Var("", t));
  auto s = std::make_shared<model::Symbol>();
  s->File = file;
  s->Function = fn;
  return s;
}

// Result is set even when the function returns nothing, and its problem list starts empty.
// PredictedPanicIsContained adds a problem to it afterwards. receiverAfter is the receiver
// expected after the call, which a method without results, such as Push, is judged by.
std::shared_ptr<model::AnalyzeTest> MakeTest(const std::shared_ptr<model::Symbol>& symbol, uint64_t id,
                                         m::Expressions args, m::Expressions results,
                                         m::ExpressionPtr receiver = nullptr, m::ExpressionPtr receiverAfter = nullptr) {
  auto t = std::make_shared<model::ProjectTest>();
  t->ID = id;
  t->Symbol = symbol;
  t->Data.Receiver = std::move(receiver);
  t->Data.Arguments = std::move(args);
  t->Result = std::make_shared<model::ProjectTestResult>();
  t->Result->Data.ReturnArguments = std::move(results);
  t->Result->Data.Receiver = std::move(receiverAfter);
  auto a = std::make_shared<model::AnalyzeTest>();
  a->Symbol = symbol;
  a->Test = t;
  return a;
}

// Leaving Test null is what makes a styler write a skeleton instead of a case with values.
std::shared_ptr<model::AnalyzeTest> Skeleton(const std::shared_ptr<model::Symbol>& symbol) {
  auto a = std::make_shared<model::AnalyzeTest>();
  a->Symbol = symbol;
  return a;
}

// Builds the symbols and one list of tests that covers basic types, special floats, pointers,
// composites, variadic calls, methods and functions without results. IDs follow the order of the
// list, and other tests pick entries by index, so new tests belong at the end; one inserted
// earlier would shift names in the goldens.
struct Fixture {
  Fixture() {
    auto point = Ref("fixture/Point");
    auto stack = Ref("fixture/Stack");
    neg = Sym("Neg", nullptr, {{"x", m::TypeInteger64}}, {m::TypeInteger64});
    auto lower = Sym("Lower", nullptr, {{"b", m::TypeCharacterUnsigned8}}, {m::TypeCharacterUnsigned8});
    auto newline = Sym("IsNewline", nullptr, {{"r", m::TypeCharacter32}}, {m::TypeBoolean});
    auto valid = Sym("ValidRune", nullptr, {{"r", m::TypeCharacter32}}, {m::TypeBoolean});
    auto nan = Sym("IsNaN32", nullptr, {{"f", m::TypeFloat32}}, {m::TypeBoolean});
    half = Sym("Half", nullptr, {{"x", m::TypeIntegerUnsigned8}}, {m::TypeIntegerUnsigned8});
    twice = Sym("Twice", nullptr, {{"f", m::TypeFloat64}}, {m::TypeFloat64});
    auto quote = Sym("Quote", nullptr, {{"s", m::TypeString64WithUTF8}}, {m::TypeString64WithUTF8});
    auto pointX = Sym("PointX", nullptr, {{"p", Pointer(point)}}, {TypeInt});
    auto len = Sym("Len", nullptr, {{"xs", Slice(TypeInt)}}, {TypeInt});
    auto lookup = Sym("Lookup", nullptr, {{"m", Map(m::TypeString64WithUTF8, TypeInt)}, {"k", m::TypeString64WithUTF8}},
                      {TypeInt});
    auto wrap = Sym("Wrap", nullptr, {{"o", Ref("fixture/Outer")}}, {Ref("fixture/Outer")});
    auto count = Sym("Count", nullptr, {{"b", Slice(m::TypeCharacterUnsigned8)}, {"c", m::TypeCharacterUnsigned8}},
                     {TypeInt});
    auto inf = Sym("Inf", nullptr, {{"sign", TypeInt}}, {m::TypeFloat64});
    auto sum = Sym("Sum", nullptr, {{"xs", Variadic(Slice(TypeInt))}}, {TypeInt});
    // Two results of one type, which makes the table-driven namer number them.
    auto divmod = Sym("DivMod", nullptr, {{"a", TypeInt}, {"b", TypeInt}}, {TypeInt, TypeInt});
    // Both parameters need care: "_" cannot be read in Go, and t is already the test function's
    // own parameter.
    auto ignore = Sym("Ignore", nullptr, {{"_", TypeInt}, {"t", TypeUInt}}, {TypeUInt});
    length = Sym("Length", nullptr, {{"v", Ref("go-lib/Vec")}}, {TypeInt});
    // The two parameter types come from different import paths whose packages are both called
    // util.
    auto combine = Sym("Combine", nullptr, {{"a", Ref("a/util/A")}, {"b", Ref("b/util/B")}}, {TypeInt});
    // Push and Scale have a pointer receiver and Top a value receiver, so both forms of the call
    // are written.
    auto push = Sym("Stack//Push", Var("s", Pointer(stack)), {{"x", TypeInt}}, {});
    auto top = Sym("Stack//Top", Var("s", stack), {}, {TypeInt});
    auto nop = Sym("Nop", nullptr, {}, {});
    auto scale = Sym("Point//Scale", Var("p", Pointer(point)), {{"f", m::TypeFloat64}}, {});

    // Sets all four fields of Point, with the name always empty. It captures point by reference,
    // which is fine as it is used only inside this constructor.
    auto zeroPoint = [&](std::string x, std::string y, m::ExpressionPtr next) {
      return Composite(point, {FV("X", I(std::move(x))), FV("Y", L(std::move(y), m::TypeFloat64)), FV("Name", S("")),
                               FV("Next", std::move(next))});
    };
    auto outer = Composite(Ref("fixture/Outer"), {FV("In", zeroPoint("0", "2.5", NilValue())),
                                                  FV("Tag", L("0", m::TypeCharacterUnsigned8)), FV("Ptr", NilValue())});
    // Puts the NaN one level down, in a field of a struct within the result, so that a check of
    // the outermost value alone would miss it.
    auto nanOuter = Composite(Ref("fixture/Outer"),
                              {FV("In", zeroPoint("1", "NaN", NilValue())),
                               FV("Tag", L("0", m::TypeCharacterUnsigned8)), FV("Ptr", NilValue())});
    auto ints = [](m::Expressions v) { return Composite(Slice(TypeInt), std::move(v)); };
    // Bytes are given as decimal text; in the Count test below, 104 occurs twice among the four
    // bytes, hence the expected 2.
    const auto B = [](const char* v) { return L(v, m::TypeCharacterUnsigned8); };
    uint64_t id = 0;
    // The elements of a braced list are evaluated from left to right, so ++id numbers the tests
    // from 1 and the entry at index n has ID n + 1.
    all = {
        MakeTest(neg, ++id, {I("-7")}, {I("7")}),
        MakeTest(lower, ++id, {B("65")}, {B("97")}),
        MakeTest(newline, ++id, {L("10", m::TypeCharacter32)}, {L("true", m::TypeBoolean)}),
        MakeTest(valid, ++id, {L("55296", m::TypeCharacter32)}, {L("false", m::TypeBoolean)}),
        MakeTest(nan, ++id, {L("NaN", m::TypeFloat32)}, {L("true", m::TypeBoolean)}),
        MakeTest(half, ++id, {L("200", m::TypeIntegerUnsigned8)}, {L("100", m::TypeIntegerUnsigned8)}),
        MakeTest(twice, ++id, {L("1.5", m::TypeFloat64)}, {L("3", m::TypeFloat64)}),
        MakeTest(quote, ++id, {S("a\"b")}, {S("a\"b!")}),
        MakeTest(quote, ++id, {S("a\xff")}, {S("a\xff!")}),
        MakeTest(pointX, ++id, {NilValue()}, {I("-1")}),
        MakeTest(pointX, ++id, {Addr(zeroPoint("3", "0", Addr(zeroPoint("1", "0", NilValue()))))}, {I("3")}),
        MakeTest(len, ++id, {NilValue()}, {I("0")}),
        MakeTest(lookup, ++id, {Composite(Map(m::TypeString64WithUTF8, TypeInt), {KV(S("x"), I("1"))}), S("x")},
                 {I("1")}),
        MakeTest(wrap, ++id, {outer}, {outer}),
        MakeTest(count, ++id,
                 {Composite(Slice(m::TypeCharacterUnsigned8), {B("104"), B("0"), B("104"), B("255")}), B("104")},
                 {I("2")}),
        MakeTest(inf, ++id, {I("1")}, {L("+Inf", m::TypeFloat64)}),
        MakeTest(inf, ++id, {I("-1")}, {L("-Inf", m::TypeFloat64)}),
        MakeTest(sum, ++id, {NilValue()}, {I("0")}),
        MakeTest(sum, ++id, {ints({I("1"), I("2")})}, {I("3")}),
        MakeTest(divmod, ++id, {I("7"), I("2")}, {I("3"), I("1")}),
        MakeTest(ignore, ++id, {I("5"), L("5", m::TypeIntegerUnsigned64)}, {L("5", m::TypeIntegerUnsigned64)}),
        MakeTest(length, ++id, {Composite(Ref("go-lib/Vec"), {FV("X", I("1")), FV("Y", I("2"))})}, {I("3")}),
        MakeTest(combine, ++id,
                 {Composite(Ref("a/util/A"), {FV("N", I("1"))}), Composite(Ref("b/util/B"), {FV("M", I("2"))})},
                 {I("3")}),
        MakeTest(push, ++id, {I("1")}, {}, Addr(Composite(stack, {FV("Items", NilValue())})),
                 Addr(Composite(stack, {FV("Items", ints({I("1")}))}))),
        MakeTest(top, ++id, {}, {I("2")}, Composite(stack, {FV("Items", ints({I("4"), I("2")}))})),
        MakeTest(nop, ++id, {}, {}),
        // NaN equals nothing: a result, a field of a result and a field of
        // the receiver expected to be NaN; Twice's earlier case is not NaN.
        MakeTest(twice, ++id, {L("NaN", m::TypeFloat64)}, {L("NaN", m::TypeFloat64)}),
        MakeTest(wrap, ++id, {nanOuter}, {nanOuter}),
        MakeTest(scale, ++id, {L("NaN", m::TypeFloat64)}, {}, Addr(zeroPoint("0", "1", NilValue())),
                 Addr(zeroPoint("0", "NaN", NilValue()))),
    };
  }
  // Only the symbols that tests build further cases or skeletons from are kept by name; the others
  // are reached through all.
  std::shared_ptr<model::Symbol> neg, half, twice, length;
  std::vector<std::shared_ptr<model::AnalyzeTest>> all;
};

ast::Frontend MakeFrontend() { return ast::Frontend(QUILLMARK_GO_FRONTEND); }

// Read in binary mode, so line ends arrive unchanged and the comparison of the user's text is
// exact. A path that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The styler's result for the tests, in order, on the file text source.
TestFileResult Render(model::UnitTestStyle style, const std::string& source,
                      const std::vector<std::shared_ptr<model::AnalyzeTest>>& tests) {
  // Every call has its own generator, so packages used by one file do not turn up as imports of
  // the next. It and the front end are declared before the styler, which refers to both and is
  // therefore destroyed first.
  ast::Generator g(FixtureScope(), "fixture");
  // Package names that the import path does not tell: go-lib holds the package lib. Both util
  // entries are listed so that the generator has to deal with the clash.
  g.PackageNames = {{"go-lib", "lib"}, {"a/util", "util"}, {"b/util", "util"}};
  ast::Frontend frontend = MakeFrontend();
  auto [styler, err] = TestStylerForSymbol(frontend, source, g, style);
  // The message is evaluated only when the check fails, so a null err is not dereferenced on
  // success.
  EXPECT_EQ(err, nullptr) << err->Message();
  // EXPECT_EQ does not leave the function, and without this return a null styler would be used
  // below.
  if (err != nullptr) return {};
  for (const auto& t : tests) {
    base::ErrorPtr e = styler->AddTest(*t);
    // A test that fails to be added is reported with its function name, and the loop goes on to
    // show the others too.
    EXPECT_EQ(e, nullptr) << TestFunctionNameForSymbol(*t->Symbol, "", "") << ": " << e->Message();
  }
  auto [result, ferr] = styler->TestFile();
  EXPECT_EQ(ferr, nullptr) << ferr->Message();
  // The name comes from a structured binding, which a return statement does not move by itself.
  return std::move(result);
}

void ExpectGolden(const std::string& got, const std::string& golden) {
  base::testing::ExpectGolden("testdata/golden/" + golden, got);
}

const char* kNewFile = "package fixture\n";

TEST(Styles, NewFileGolden) {
  // The same test objects are rendered in both styles, so adding a test must leave its data usable
  // for the next styler.
  Fixture fx;
  ExpectGolden(Render(model::UnitTestStyleBasic, kNewFile, fx.all).Source, "basic_test.go.golden");
  ExpectGolden(Render(model::UnitTestStyleTableDrivenQuillmark, kNewFile, fx.all).Source, "tabledriven_test.go.golden");
}

// A record that predicts a Go runtime panic: the call runs inside
// assert.NotPanics, so the panic fails that test alone instead of ending the
// test program; an overflow (Go wraps) keeps the comparison of the result.
TEST(Styles, PredictedPanicIsContained) {
  Fixture fx;
  struct Case {
    const char* problem;
    const char* want;
  } cases[] = {
      {"index out of range",
       "\t// The call panics: index out of range\n\tassert.NotPanics(t, func() {\n\t\tHalf(x)\n\t})\n}\n"},
      {"overflow of addition", "\tactual := Half(x)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    // Decides both what the record carries and what the output may contain, so the two cases run
    // through one loop.
    const bool panics = std::string(c.problem) == "index out of range";
    // A call that panics returns nothing, so its record has no results. The overflow case keeps
    // its expected value 1 for Half(3).
    auto t = MakeTest(fx.half, 1, {L("3", m::TypeIntegerUnsigned8)},
                      panics ? m::Expressions{} : m::Expressions{L("1", m::TypeIntegerUnsigned8)});
    auto problem = std::make_shared<model::AnalyzeProblem>();
    problem->Text = c.problem;
    // Added after MakeTest, because the styler reads the problems only when the test is added.
    t->Test->Result->Problems.push_back(problem);
    const std::string source = Render(model::UnitTestStyleBasic, kNewFile, {t}).Source;
    EXPECT_NE(source.find(c.want), std::string::npos) << source;
    // Checks both directions: the overflow case must not mention NotPanics anywhere, which a
    // search for the wanted text alone would not show.
    EXPECT_EQ(source.find("NotPanics") != std::string::npos, panics) << source;
  }
}

// An existing test file: the user's comments, blank lines and functions stay;
// imports under a name, blank and dot imports are not added again; skeletons
// of functions that have a test function already are skipped.
TEST(Styles, ExistingFileGolden) {
  Fixture fx;
  const std::string existing = ReadAll("testdata/existing_test.go");
  // Two tests and later a skeleton of Neg, which has a test function in the file already, then a
  // test of Length. The skeletons of Half and Twice differ: TestHalf exists and is skipped,
  // TestTwice does not and is added.
  std::vector<std::shared_ptr<model::AnalyzeTest>> tests = {
      MakeTest(fx.neg, 1, {I("-7")}, {I("7")}),
      MakeTest(fx.neg, 2, {I("0")}, {I("0")}),
      MakeTest(fx.length, 3, {Composite(Ref("go-lib/Vec"), {FV("X", I("1")), FV("Y", I("2"))})}, {I("3")}),
      Skeleton(fx.half),
      Skeleton(fx.twice),
  };
  TestFileResult basic = Render(model::UnitTestStyleBasic, existing, tests);
  ExpectGolden(basic.Source, "basic_existing_test.go.golden");
  EXPECT_EQ(basic.Skipped, std::vector<std::string>{"TestHalf"});
  // In the table-driven style a skeleton of Neg is not skipped: the validate closure of the
  // existing TestNeg can be read, so the request becomes one more empty call there. The expected
  // Skipped list therefore still names TestHalf alone.
  tests.push_back(Skeleton(fx.neg));
  TestFileResult table = Render(model::UnitTestStyleTableDrivenQuillmark, existing, tests);
  ExpectGolden(table.Source, "tabledriven_existing_test.go.golden");
  EXPECT_EQ(table.Skipped, std::vector<std::string>{"TestHalf"});
  // The basic style has no function to extend, so the same request ends up in Skipped.
  basic = Render(model::UnitTestStyleBasic, existing, {Skeleton(fx.neg)});
  EXPECT_EQ(basic.Skipped, std::vector<std::string>{"TestNeg"});
  // With nothing to splice in, the result has to be exactly what the formatter makes of the input.
  EXPECT_EQ(basic.Source, MakeFrontend().Format(existing).value) << "nothing added";
  // Where the user's text stands, it stays byte for byte.
  const std::string userPart = existing.substr(existing.find("// helper"));
  // Searched in the golden file, since basic now holds the later result; ExpectGolden above has
  // tied the first result to that file.
  EXPECT_NE(ReadAll("testdata/golden/basic_existing_test.go.golden").find(userPart), std::string::npos);
}

TEST(Styles, Positions) {
  Fixture fx;
  // Index 15 and 16 are both tests of Inf. The basic style writes a function for each, the
  // table-driven style two calls in one function, and both have to report three positions.
  std::vector<std::shared_ptr<model::AnalyzeTest>> tests = {fx.all[0], fx.all[15], fx.all[16]};
  TestFileResult basic = Render(model::UnitTestStyleBasic, kNewFile, tests);
  ASSERT_EQ(basic.Tests.size(), 3u);
  const std::string& b = basic.Source;
  // Begin is an offset plus one, so subtracting one gives the place in the string.
  EXPECT_EQ(b.substr(static_cast<size_t>(basic.Tests[0].Begin - 1), 27), "func TestQuillmarkNeg1(t *t");
  EXPECT_EQ(b.substr(static_cast<size_t>(basic.Tests[2].Begin - 1), 27), "func TestQuillmarkInf17(t *");
  // The cursor stands behind the opening brace: minus one is its offset, minus two the brace
  // itself.
  EXPECT_EQ(b[static_cast<size_t>(basic.Tests[1].Cursor - 2)], '{');

  TestFileResult table = Render(model::UnitTestStyleTableDrivenQuillmark, kNewFile, tests);
  ASSERT_EQ(table.Tests.size(), 3u);
  const std::string& s = table.Source;
  // Starting at 0 makes the first comparison also reject a Begin of 0, which would mean that no
  // position was found.
  int64_t last = 0;
  for (const Positions& p : table.Tests) {
    EXPECT_EQ(s.substr(static_cast<size_t>(p.Begin - 1), 13), "validate(t, &");
    EXPECT_EQ(s.substr(static_cast<size_t>(p.Cursor - 2), 1), "{");
    EXPECT_GT(p.Begin, last) << "in source order";
    last = p.Begin;
  }

  // A skeleton: an empty function whose cursor lies behind its brace.
  TestFileResult skeleton = Render(model::UnitTestStyleBasic, kNewFile, {Skeleton(fx.twice)});
  // Only testing is imported: a skeleton asserts nothing, and Go refuses an import that is not
  // used.
  EXPECT_EQ(skeleton.Source,
            "package fixture\n\nimport (\n\t\"testing\"\n)\n\nfunc TestTwice(t *testing.T) {\n}\n");
  ASSERT_EQ(skeleton.Tests.size(), 1u);
  // The line break directly after the brace shows that the cursor lies on the function's first
  // line and not inside the body.
  EXPECT_EQ(skeleton.Source.substr(static_cast<size_t>(skeleton.Tests[0].Cursor - 2), 2), "{\n");
}

TEST(Styles, Failures) {
  Fixture fx;
  ast::Generator g(FixtureScope(), "fixture");
  ast::Frontend frontend = MakeFrontend();
  // 2 stands for a style that is neither of the two supported ones.
  auto [none, err] = TestStylerForSymbol(frontend, kNewFile, g, 2);
  ASSERT_NE(err, nullptr);
  EXPECT_TRUE(model::errors::ContainsError(err, model::errors::ErrUnsupportedTestStyle));

  // Parameter and argument counts that differ.
  for (model::UnitTestStyle style : {model::UnitTestStyleBasic, model::UnitTestStyleTableDrivenQuillmark}) {
    auto [styler, serr] = TestStylerForSymbol(frontend, kNewFile, g, style);
    ASSERT_EQ(serr, nullptr);
    // Neg has one parameter and the record no argument. Both styles have to report this instead of
    // reading past the end of the arguments.
    base::ErrorPtr e = styler->AddTest(*MakeTest(fx.neg, 1, {}, {I("7")}));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(model::errors::ContainsError(e, model::errors::ErrMalformedData)) << e->Message();
  }

  // A test function of the name whose validate closure cannot be read.
  auto [styler, serr] = TestStylerForSymbol(
      frontend, "package fixture\n\nimport \"testing\"\n\nfunc TestNeg(t *testing.T) {\n\tvar validate = func(t *testing.T, tc *testCase) {}\n\t_ = validate\n}\n",
      g, model::UnitTestStyleTableDrivenQuillmark);
  ASSERT_EQ(serr, nullptr);
  // The closure in this file is declared with var, which FindValidateFunctionLiteral does not
  // read. Since the test has data, AddTest returns the error instead of skipping the function.
  base::ErrorPtr e = styler->AddTest(*MakeTest(fx.neg, 1, {I("1")}, {I("-1")}));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(model::errors::ContainsError(e, model::errors::ErrValidateFunctionNotFound)) << e->Message();
}

TEST(Styles, TableDrivenTakeOver) {
  Fixture fx;
  ast::Frontend frontend = MakeFrontend();
  // Ends behind the opening line of TestNeg, so each case below supplies the rest of the body and
  // the closing brace.
  const std::string head = "package fixture\n\nimport \"testing\"\n\nfunc TestNeg(t *testing.T) {\n";
  // The closure's test-case type decides the calls; field names come from the namer.
  {
    ast::Generator g(FixtureScope(), "fixture");
    auto [styler, err] = TestStylerForSymbol(
        frontend, head + "\ttype myCase struct{ X, ExpectedInt64 int64 }\n\tvalidate := func(t *testing.T, tc *myCase) {}\n}\n", g,
        model::UnitTestStyleTableDrivenQuillmark);
    ASSERT_EQ(err, nullptr);
    // The fields of myCase have to be the ones the namer produces: x gives X, and the unnamed
    // int64 result gives ExpectedInt64. Other names would yield a call that does not compile.
    ASSERT_EQ(styler->AddTest(*MakeTest(fx.neg, 1, {I("2")}, {I("-2")})), nullptr);
    auto [result, ferr] = styler->TestFile();
    ASSERT_EQ(ferr, nullptr) << ferr->Message();
    // Shows that the case type comes from the closure and not from the default testCase, that "&"
    // follows its pointer parameter, and that the call is placed last in the body.
    EXPECT_NE(result.Source.find("\tvalidate(t, &myCase{\n\t\tX: int64(2),\n\n\t\tExpectedInt64: int64(-2),\n\t})\n}"),
              std::string::npos)
        << result.Source;
  }
  // Closures this style does not read: assigned with "=", or t and u in one declaration.
  for (const char* body : {"\tvar validate func(t *testing.T, tc *testCase)\n\tvalidate = func(t *testing.T, tc *testCase) {}\n}\n",
                           "\tvalidate := func(t, u *testing.T) {}\n\t_ = validate\n}\n"}) {
    // Both bodies fail for different reasons: the first has no ":=" statement, the second has a
    // single parameter declaration where two are needed.
    ast::Generator g(FixtureScope(), "fixture");
    auto [styler, err] = TestStylerForSymbol(frontend, head + body, g, model::UnitTestStyleTableDrivenQuillmark);
    ASSERT_EQ(err, nullptr);
    base::ErrorPtr e = styler->AddTest(*MakeTest(fx.neg, 1, {I("2")}, {I("-2")}));
    ASSERT_NE(e, nullptr) << body;
    EXPECT_TRUE(model::errors::ContainsError(e, model::errors::ErrValidateFunctionNotFound)) << e->Message();
    // A skeleton request leaves that function alone.
    ASSERT_EQ(styler->AddTest(*Skeleton(fx.neg)), nullptr);
    auto [result, ferr] = styler->TestFile();
    ASSERT_EQ(ferr, nullptr);
    // The failed AddTest before it must have left nothing behind: the function is reported as
    // skipped, and no position belongs to an added call.
    EXPECT_EQ(result.Skipped, std::vector<std::string>{"TestNeg"});
    EXPECT_TRUE(result.Tests.empty());
  }
}

TEST(Styles, SkeletonWithoutFieldsAndImportsOfNoFunction) {
  Fixture fx;
  ast::Frontend frontend = MakeFrontend();
  // A parameter type that has no Go form: the skeleton falls back to a
  // test case of the name only, a test with data fails.
  auto alias = std::make_shared<m::TypeAlias>();
  alias->Name = "fixture/Weird";
  // The function has no results, so the namer can still be made. The conversion fails later, when
  // the parameter becomes a field of the test-case type, and that is where the fallback is chosen.
  auto weird = Sym("Weird", nullptr, {{"w", alias}}, {});
  {
    ast::Generator g(FixtureScope(), "fixture");
    auto [styler, err] = TestStylerForSymbol(frontend, kNewFile, g, model::UnitTestStyleTableDrivenQuillmark);
    ASSERT_EQ(err, nullptr);
    // A skeleton succeeds despite the type, because it needs no values.
    ASSERT_EQ(styler->AddTest(*Skeleton(weird)), nullptr);
    auto [result, ferr] = styler->TestFile();
    ASSERT_EQ(ferr, nullptr);
    EXPECT_NE(result.Source.find("type testCase struct {\n\t\tName string\n\t}"), std::string::npos) << result.Source;
    EXPECT_NE(result.Source.find("assert.Fail(t, \"validation function not implemented\")"), std::string::npos);
    // The symbol is the one already selected, so its function is reused and the failure has to
    // come from handling the test's data, not from the lookup.
    base::ErrorPtr e = styler->AddTest(*MakeTest(weird, 1, {I("1")}, {}));
    ASSERT_NE(e, nullptr);
  }
  // No function added: only what the generator marked is imported.
  {
    ast::Generator g(FixtureScope(), "fixture");
    auto [styler, err] = TestStylerForSymbol(frontend, kNewFile, g, model::UnitTestStyleBasic);
    ASSERT_EQ(err, nullptr);
    (void)g.Qualifier("math");
    auto [result, ferr] = styler->TestFile();
    ASSERT_EQ(ferr, nullptr);
    // Neither testing nor assert appears, because no test function was added. The package marked
    // after the styler was made still counts, as the styler works on the same generator.
    EXPECT_EQ(result.Source, "package fixture\n\nimport (\n\t\"math\"\n)\n");
    EXPECT_TRUE(result.Tests.empty());
  }
}

TEST(Names, TestFunctionNames) {
  Fixture fx;
  EXPECT_EQ(TestFunctionNameForSymbol(*fx.neg, "", ""), "TestNeg");
  // Index 23 is the test with ID 24. Type and method name are joined without a separator, and the
  // ID keeps several tests of one method apart.
  EXPECT_EQ(TestFunctionNameForAnalyzeTest(*fx.all[23]), "TestQuillmarkStackPush24");
  // "_" and digits continue a word, so "value" stays lower case here and the y of "x2y" below does
  // too; "-", a space and "." start a new one.
  EXPECT_EQ(TitleCase("parse_value"), "Parse_value");
  EXPECT_EQ(TitleCase("x2y"), "X2y");
  EXPECT_EQ(TitleCase("a-b c.d"), "A-B C.D");
  // The first letter takes two bytes in UTF-8, so title casing has to work on whole characters and
  // not on bytes.
  EXPECT_EQ(TitleCase("élan"), "Élan");
}

TEST(Names, NewTestFileSourceTakesTheSourcesClause) {
  // The name comes from the clause and not from the word "package" in the comment before it; the
  // trailing comment and the carriage return are dropped.
  EXPECT_EQ(NewTestFileSource("// Package helpers lives in folder util.\npackage helpers // x\r\n").value,
            "package helpers\n");
  // A text of comments only has no clause, and no name is made up for it.
  EXPECT_TRUE(model::errors::ContainsError(NewTestFileSource("// nothing").err,
                                           model::errors::ErrNoPackageStatementFound));
}

// --- The real Go tools over every golden file --------------------------------------------

using language::golang::testing::RunGoTool;
using language::golang::testing::ToolRun;

// The goldens are compared with the stylers' output in the tests above, so running the Go tools
// over them checks what the stylers write: formatting, then static checks, then the outcome of the
// tests themselves.
TEST(GoTools, GoldenFilesFormatVetAndPass) {
  for (const char* golden : {"basic_test.go.golden", "tabledriven_test.go.golden", "basic_existing_test.go.golden",
                             "tabledriven_existing_test.go.golden"}) {
    SCOPED_TRACE(golden);
    quillmark::language::testing::TempDir tmp;
    // The temporary directory serves as a GOPATH with src below it, so the generated test can be
    // put beside the fixture package without changing testdata.
    fs::copy("testdata/gopath/src", tmp.path() + "/src", fs::copy_options::recursive);
    // The name has to end in _test.go, or go test would not take the file as a test.
    const std::string test = tmp.path() + "/src/fixture/fixture_quillmark_test.go";
    fs::copy_file(std::string("testdata/golden/") + golden, test);
    const std::string dir = tmp.path() + "/src/fixture";
    ToolRun fmt = RunGoTool({"gofmt", "-l", test}, tmp.path(), dir);
    EXPECT_EQ(fmt.status, 0) << fmt.output;
    // gofmt -l prints the files whose formatting differs and still exits with 0, so only empty
    // output shows that the file is formatted.
    EXPECT_EQ(fmt.output, "");
    ToolRun vet = RunGoTool({"go", "vet", "."}, tmp.path(), dir);
    EXPECT_EQ(vet.status, 0) << vet.output;
    // -count=1 turns off cached test results, so the tests really run each time.
    ToolRun run = RunGoTool({"go", "test", "-count=1", "."}, tmp.path(), dir);
    EXPECT_EQ(run.status, 0) << run.output;
  }
}

}  // namespace
}  // namespace quillmark::language::golang::unittest
