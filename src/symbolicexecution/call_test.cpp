// Calls, mocks, allocation, static initializers, input goals, path events
// with the trace log, and the readable rendering, on program-model fixtures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "language/temp_dir_test.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/execution.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/render.h"
#include "symbolicexecution/test_paths.h"
#include "symbolicexecution/tracelog.h"

namespace quillmark::symbolicexecution {
namespace {

namespace ast = model::ast;
namespace errors = model::errors;
using namespace model::ast::testing;  // NOLINT

// Taking the list by value as statement pointers lets a test pass a braced mix of node kinds,
// expressions included, since each converts to the common base.
std::shared_ptr<ast::StatementBlock> Block(std::vector<ast::StatementPtr> list) {
  auto b = std::make_shared<ast::StatementBlock>();
  for (auto& s : list) b->List.push_back(s);
  return b;
}
// The callee is any expression, so the tests pass an identifier, a selection for a method call, or
// a function literal for an anonymous one. Leaving the arguments out gives a call with an empty
// list.
std::shared_ptr<ast::Call> CallOf(ast::ExpressionPtr function, ast::Expressions arguments = {}) {
  auto c = std::make_shared<ast::Call>();
  c->Function = std::move(function);
  c->Arguments = std::move(arguments);
  return c;
}
std::shared_ptr<ast::ExpressionSelect> Select(ast::ExpressionPtr element, std::string selector) {
  auto s = std::make_shared<ast::ExpressionSelect>();
  s->Element = std::move(element);
  s->Selector = std::move(selector);
  return s;
}
// Looks for the cause inside the error instead of comparing messages, so added context does not
// matter. A null error gives false, which makes a refusal that did not happen fail the check.
bool holds(const base::ErrorPtr& err, const base::ErrorPtr& cause) {
  return err != nullptr && errors::ContainsError(err, cause);
}

// --- Rendering ---------------------------------------------------------------

TEST(Render, NodesAsPseudoCode) {
  auto x = Ident("x");
  auto lessThan = Bin("<", x, Bin("+", Ident("y"), Lit("1")));
  // Two names share a single value on purpose: the value goes to the first name, and the second is
  // rendered with nothing after its sign, as "b :=  ;".
  auto declaration = std::make_shared<ast::StatementDeclaration>();
  declaration->Name.push_back("a");
  declaration->Name.push_back("b");
  declaration->Value.push_back(Lit("1"));
  auto cast = std::make_shared<ast::ExpressionCast>();
  cast->X = x;
  cast->Type = Int32();
  auto store = std::make_shared<ast::ArrayStore>();
  store->Array = Ident("a");
  store->Index = Lit("0");
  store->Value = Lit("2");
  auto reference = std::make_shared<ast::VariableReference>();
  reference->Name = "p";
  struct Case {
    ast::NodePtr node;
    int depth;
    std::string want;
  };
  // The depth is the number of levels still to be printed. For x < (y + 1), depth 4 shows
  // everything, depth 1 keeps the operator and replaces both operands by the cut mark, and depth 0
  // leaves only the mark. A null node is rendered too, and a node kind without a rendering gives
  // its type name instead of failing.
  const Case cases[] = {
      {lessThan, 4, "(x < (y + 1))"},
      {lessThan, 1, "(\xE2\x80\xA6 < \xE2\x80\xA6)"},
      {lessThan, 0, "\xE2\x80\xA6"},
      {nullptr, 4, "<nil>"},
      {declaration, 4, "a := 1;, b :=  ;"},
      {Composite(Array(Int32()), {Lit("1"), Lit("2")}), 4, "[1, 2]"},
      {Composite(Array(Int32()), {}), 4, "[]"},
      {FV("f", Lit("5")), 4, "(5[f])"},
      {cast, 4, "(primitive(int, 32, false))x"},
      {Un("len", Ident("s")), 4, "len(s)"},
      {Un("is_nil", Ident("p")), 4, "(p == nil)"},
      {Un("-", x), 4, "(-x)"},
      {Lit("a", Prim("string", 0)), 4, "\"a\""},
      {NilValue(), 4, "nil"},
      {store, 4, "(a[0] := 2)"},
      {reference, 4, "p"},
      {Select(Ident("o"), "f"), 4, "o.f"},
      {Struct("p/T"), 4, "p/T"},
      {std::make_shared<ast::StatementIf>(), 4, "UNSUPPORTED TYPE *ast.StatementIf"},
      {std::make_shared<ast::SMTComment>(), 4, "UNSUPPORTED TYPE *symbolicexecution.SMTComment"},
  };
  // The expected text doubles as the failure message, because the cases carry no names.
  for (const auto& c : cases) EXPECT_EQ(humanReadable(c.node, c.depth), c.want) << c.want;
}

// Starts from empty data, which must give an empty string, and then fills receiver, arguments and
// results, each of which adds a line of its own. The literal's type decides the quotes: the string
// a is quoted, the number 1 and the boolean true are not.
TEST(Render, TestDataLinesOnlyForPresentParts) {
  model::ProjectTestData data;
  EXPECT_EQ(humanReadableTestdata(data), "");
  data.Receiver = Ident("r");
  data.Arguments.push_back(Lit("1"));
  data.Arguments.push_back(Lit("a", Prim("string", 0)));
  auto boolean = Prim("bool", 0);
  data.ReturnArguments.push_back(Lit("true", boolean));
  EXPECT_EQ(humanReadableTestdata(data), "Receiver = r\nArguments = 1, \"a\"\nReturns = true\n");
}

// --- Input goals -------------------------------------------------------------------

std::string goalsText(const Path& path) {
  // Each goal becomes its kind number, a colon, the expression and a semicolon, in the order the
  // path holds them. Comparisons with this text therefore check order and kind as well as the
  // expressions, and renumbering the kinds would change the expected strings.
  std::string out;
  for (const auto& g : path.optimizations.Items()) {
    out += std::to_string(g.Optimize) + ":" + humanReadable(g.Expression, humanReadableMaxDepth) + ";";
  }
  return out;
}

// The value is the one from the first solution. Without it an integer gets only the goal x == 0;
// with 17 a goal of kind 1 on x follows, with -4 one of kind 2. The equality comes first in each
// case. Characters are treated like integers, while booleans, floats and strings get no goals.
TEST(Optimize, PrimitiveGoalsPullTowardsZeroFromTheSideOfTheFirstSolution) {
  struct Case {
    ast::TypePtr type;
    ast::ExpressionPtr value;
    std::string want;
  };
  const Case cases[] = {
      {Int32(), nullptr, "3:(x == 0);"},
      {Int32(), Lit("17"), "3:(x == 0);1:x;"},
      {Int32(), Lit("-4"), "3:(x == 0);2:x;"},
      {Prim("char", 32), Lit("97", Prim("char", 32)), "3:(x == 0);1:x;"},
      {Prim("bool", 0), Lit("true", Prim("bool", 0)), ""},
      {Prim("float", 64), Lit("1.5", Prim("float", 64)), ""},
      {Prim("string", 0), Lit("a", Prim("string", 0)), ""},
  };
  // Goals accumulate on the path, so each case needs a new one; a shared path would carry the
  // goals of the earlier cases into the text.
  for (const auto& c : cases) {
    quillmarkExecution ex;
    auto path = testing::functionPath();
    ASSERT_EQ(ex.optimizePrimitive(*path, Ident("x"), c.type, c.value), nullptr);
    EXPECT_EQ(goalsText(*path), c.want) << c.type->String();
  }
  // An integer's value has to be a literal, since its sign selects the second goal. An identifier
  // in its place is reported as malformed data.
  quillmarkExecution ex;
  auto path = testing::functionPath();
  EXPECT_TRUE(holds(ex.optimizePrimitive(*path, Ident("x"), Int32(), Ident("y")), errors::ErrMalformedData));
}

// The goals follow index order, and each element's own value picks the second goal: 5 gives kind
// 1, -1 gives kind 2, and 0 counts as not negative and gives kind 1 again.
TEST(Optimize, ArraysGetGoalsPerElement) {
  quillmarkExecution ex;
  auto fixed = Array(Int32());
  fixed->Size = 3;
  auto path = testing::functionPath();
  ASSERT_EQ(ex.optimize(*path, "a_0", fixed, Composite(fixed, {Lit("5"), Lit("-1"), Lit("0")})), nullptr);
  EXPECT_EQ(goalsText(*path),
            "3:((a_0[0]) == 0);1:(a_0[0]);3:((a_0[1]) == 0);2:(a_0[1]);3:((a_0[2]) == 0);1:(a_0[2]);");

  // One path serves all the remaining calls, so the last comparison also proves that the nil
  // slice, the malformed value and the map left no goals behind: only the two goals for x_0 with
  // value -2 are there.
  auto dynamic = testing::functionPath();
  ASSERT_EQ(ex.optimize(*dynamic, "s_0", Array(Int32()), NilValue()), nullptr);
  EXPECT_EQ(goalsText(*dynamic), "");
  EXPECT_TRUE(holds(ex.optimize(*dynamic, "s_0", Array(Int32()), Lit("1")), errors::ErrMalformedData));
  ASSERT_EQ(ex.optimize(*dynamic, "m_0", Map(Int32(), Int32()), nullptr), nullptr);
  ASSERT_EQ(ex.optimize(*dynamic, "x_0", Int32(), Lit("-2")), nullptr);
  EXPECT_EQ(goalsText(*dynamic), "3:(x_0 == 0);2:x_0;");
}

// --- Path events and the trace log ---------------------------------------------------

class EnvironmentVariable {
 public:
  // The variable holds for the lifetime of the object, so declaration order and scopes in the
  // tests decide what the code under test sees. setenv copies the value, which may therefore be a
  // temporary. The destructor removes the variable; it does not put back an earlier value.
  EnvironmentVariable(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~EnvironmentVariable() { unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
};

// getline drops the line ends, and a file that cannot be opened gives an empty list, so a missing
// file shows up as a wrong count or content.
std::vector<std::string> lines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The reason decides which counters move. A duplicate counts as wasted and as a duplicated test,
// an unsatisfiable path has a counter of its own, and neither that nor a violated assumption
// raises the wasted count, which stays at 1. All three raise the number of closed paths.
TEST(PathEvents, MetricsByReasonAndRunningMeanOfHandlingTimes) {
  quillmarkExecution ex;
  auto path = testing::functionPath();
  ex.LogPathClosed(*path, PathClosedReasonDuplicate);
  EXPECT_EQ(ex.metrics->WastedPaths, 1U);
  EXPECT_EQ(ex.metrics->DuplicatedTests, 1U);
  ex.LogPathClosed(*path, PathClosedReasonAssumeViolated);
  ex.LogPathClosed(*path, PathClosedReasonUNSAT);
  EXPECT_EQ(ex.metrics->UNSATPaths, 1U);
  EXPECT_EQ(ex.metrics->WastedPaths, 1U);
  EXPECT_EQ(ex.metrics->ClosedPaths, 3U);

  // A second execution keeps the closings above out of the average. Times of 10, 20 and 60
  // nanoseconds add up to 90 over three tests, hence 30; averaging only the latest time with the
  // previous mean would give 37.5.
  quillmarkExecution mean;
  for (int ns : {10, 20, 60}) {
    auto p = testing::functionPath();
    p->metrics.HandlingTime = std::chrono::nanoseconds(ns);
    mean.LogPathClosedTest(*p, nullptr, false);
  }
  EXPECT_DOUBLE_EQ(mean.metrics->PathHandlingTimeAverage, 30.0);

  // A solver call without usage data still counts as a call but adds no time or memory. The 2
  // milliseconds come back as 2000000, so the solver time is kept in nanoseconds.
  auto usage = std::make_shared<executil::ResourceUsage>();
  usage->WallTime = std::chrono::milliseconds(2);
  usage->MemoryUsage = 7;
  mean.LogSolverCall(*path, nullptr);
  mean.LogSolverCall(*path, usage);
  EXPECT_EQ(mean.metrics->SolverCalls, 2U);
  EXPECT_EQ(mean.metrics->SolverTime, 2000000);
  EXPECT_EQ(mean.metrics->SolverMemoryUsage, 7);
}

TEST(TraceLog, PrivateAppendedJsonLines) {
  language::testing::TempDir dir;
  // Neither folder exists yet: opening the log has to create both, and the permission checks below
  // depend on their being made by the log and not by the test.
  const std::string file = std::string(dir.path()) + "/new/folder/trace.jsonl";
  EnvironmentVariable variable("QUILLMARK_LOG_TRACE", file);
  // The path outlives both executions below, so its identity can still be computed when the
  // written lines are compared.
  auto path = testing::functionPath();
  {
    quillmarkExecution ex;
    ex.traceLog = NewTraceLog(false);
    ASSERT_TRUE(ex.traceLog->IsOn());
    ex.LogPathScheduled(*path);
    ex.LogPathConstrained(*path, Bin("<", Ident("x"), Ident("y")));
    ex.LogPathClosed(*path, PathClosedReasonCovered);
    // An event without a path is allowed and is written with the path identity 0.
    ex.LogPathObtained(nullptr);
    ASSERT_EQ(ex.traceLog->Close(), nullptr);
    ex.LogPathScheduled(*path);  // after Close: nothing
    // Closing twice is no error, so a caller need not remember whether the log was closed before.
    EXPECT_EQ(ex.traceLog->Close(), nullptr);
  }
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions. The file must be
  // readable and writable by its owner alone, and the created folder open to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600U);
  ASSERT_EQ(stat((std::string(dir.path()) + "/new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700U);

  auto written = lines(file);
  // Four events came before Close; the one scheduled after it must not add a fifth line.
  ASSERT_EQ(written.size(), 4U);
  const std::string id = tracePathIdentity(path.get());
  EXPECT_NE(written[0].find("\"kind\":\"scheduled\",\"path\":\"" + id + "\"}"), std::string::npos) << written[0];
  // The log escapes the less-than sign inside JSON strings. The file holds the escape as text,
  // which is why the backslash is doubled here.
  EXPECT_NE(written[1].find("\"data\":{\"type\":\"*ast.ExpressionBinary\",\"constraint\":\"(x \\u003c y)\"}"),
            std::string::npos)
      << written[1];
  EXPECT_NE(written[2].find("\"data\":{\"reason\":\"covered\",\"detail\":\"\",\"duration\":0}"), std::string::npos)
      << written[2];
  EXPECT_NE(written[3].find("\"kind\":\"obtained\",\"path\":\"0\"}"), std::string::npos) << written[3];
  // Searching backwards from position 0 can match only at the start, so this is a prefix test: the
  // time is the first key of the line.
  EXPECT_EQ(written[0].rfind("{\"time\":\"", 0), 0U);

  // The next function's log appends: earlier traces survive.
  {
    quillmarkExecution ex;
    ex.traceLog = NewTraceLog(false);
    ex.LogPathScheduled(*path);
    ASSERT_EQ(ex.traceLog->Close(), nullptr);
  }
  EXPECT_EQ(lines(file).size(), 5U);
}

TEST(TraceLog, OffWhenHiddenUnsetOrALink) {
  language::testing::TempDir dir;
  const std::string file = std::string(dir.path()) + "/trace.jsonl";
  {
    EnvironmentVariable variable("QUILLMARK_LOG_TRACE", file);
    // The variable is set here, so it is the argument alone that turns the log off. The file must
    // not even be created.
    EXPECT_FALSE(NewTraceLog(true)->IsOn());
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  EXPECT_FALSE(NewTraceLog(false)->IsOn());

  const std::string target = std::string(dir.path()) + "/target";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read again below.
  std::ofstream(target) << "keep\n";
  const std::string link = std::string(dir.path()) + "/link";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  // The link leads to a writable file, yet the log must stay off, and the target must keep its one
  // line: opening through the link would allow traces to land in another file.
  EnvironmentVariable variable("QUILLMARK_LOG_TRACE", link);
  EXPECT_FALSE(NewTraceLog(false)->IsOn());
  EXPECT_EQ(lines(target), std::vector<std::string>{"keep"});
}

TEST(FormulaDump, WritesIntoAFolderOfItsOwnAndDeletesNothing) {
  language::testing::TempDir dir;
  const std::string existing = std::string(dir.path()) + "/smt";
  // The output folder already exists with a file in it, which has to survive the dump.
  std::filesystem::create_directories(existing);
  std::ofstream(existing + "/mine.txt") << "keep\n";
  EnvironmentVariable output("SMT_OUTPUT", "1");
  EnvironmentVariable root("ROOT_DIR", dir.path());
  writeFormula("(check-sat)\n", "hidden", true);
  writeFormula("(check-sat)\n", "0-sat", false);
  EXPECT_TRUE(std::filesystem::exists(existing + "/mine.txt"));
  // Both writes belong to one run, so exactly one subfolder may appear beside the file from
  // before. The hidden formula leaves no file of its own, and the visible one is also available
  // under the name last.
  int runs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(existing)) {
    if (!entry.is_directory()) continue;
    runs++;
    EXPECT_EQ(lines((entry.path() / "last").string()), std::vector<std::string>{"(check-sat)"});
    EXPECT_FALSE(std::filesystem::exists(entry.path() / "1-hidden.smt2"));
  }
  EXPECT_EQ(runs, 1);
}

// --- Static initializers ----------------------------------------------------------------

TEST(StaticInitializers, AncestorsFirstFieldsWithComputedDefaultsAndEachTypeOnce) {
  auto scope = ast::NewScope();
  const ast::Modifier staticInit = ast::ModifierInitializer | ast::ModifierStatic;
  // Makes a type whose only declaration is a static initializer with an empty body, and enters the
  // type in the scope. The initializer itself is not entered, so it has to be found through the
  // type's declarations.
  auto makeType = [&](const std::string& name) {
    auto t = Struct(name);
    auto init = Func(name + "//<clinit>", nullptr, staticInit);
    init->Body = Block({});
    t->Declarations.push_back(init);
    scope.Add(name, t);
    return t;
  };
  auto a = makeType("p/A");
  auto compute = Func("p/A//compute", nullptr, ast::ModifierStatic);
  compute->Body = Block({});
  a->Declarations.push_back(compute);
  scope.Add(compute->Name, compute);
  auto b = Struct("p/B");
  b->Inherits.push_back(Ref("p/A"));
  // Three static fields tell the cases apart. X is final with a computed default and needs a
  // wrapper that assigns it; Y is final but has a literal default, and Z has a computed default
  // but is not final, so neither gets one.
  auto computed = Var("p/B//X", Int32(), ast::ModifierStatic | ast::ModifierFinal);
  computed->DefaultValue = CallOf(Ident("p/A//compute"));
  auto literal = Var("p/B//Y", Int32(), ast::ModifierStatic | ast::ModifierFinal);
  literal->DefaultValue = Lit("5");
  auto notFinal = Var("p/B//Z", Int32(), ast::ModifierStatic);
  notFinal->DefaultValue = CallOf(Ident("p/A//compute"));
  auto bInit = Func("p/B//<clinit>", nullptr, staticInit);
  bInit->Body = Block({});
  // The declaration order matters: X stands before B's initializer, and its assignment is expected
  // before that initializer runs.
  for (ast::DeclarationPtr d : std::vector<ast::DeclarationPtr>{computed, literal, notFinal, bInit}) {
    b->Declarations.push_back(d);
  }
  scope.Add("p/B", b);
  // The fields are declared in the scope as a translated package declares
  // them: a computed default's own reads resolve there.
  for (const auto& v : {computed, literal, notFinal}) scope.Add(v->Name, v);
  // C is not related to B. It becomes relevant only because the method reads its static field.
  makeType("p/C");
  scope.Add("p/C//V", Var("p/C//V", Int32(), ast::ModifierStatic));

  // The body mentions only C's field, twice, so C must still appear once. B comes in through the
  // method's qualified name, and A through B's inheritance.
  auto method = Func("p/B//m");
  method->Body = Block({Ident("p/C//V"), Ident("p/C//V")});
  auto got = relevantStaticInitializersForFunction(scope, method);
  ASSERT_EQ(got.err, nullptr) << got.err->Message();
  std::vector<std::string> names;
  for (const auto& s : got.value) {
    auto call = std::dynamic_pointer_cast<ast::Call>(s);
    ASSERT_NE(call, nullptr);
    EXPECT_TRUE(call->Arguments.empty());
    // An initializer of a type is called by name, whereas the assignment of a computed default is
    // a call of a function literal that holds just that assignment. Both kinds are gathered by
    // name so that their relative order can be compared.
    if (auto id = std::dynamic_pointer_cast<ast::Identifier>(call->Function)) {
      names.push_back(id->Name);
      continue;
    }
    auto wrapper = std::dynamic_pointer_cast<ast::Function>(call->Function);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(wrapper->Modifier), 136U);
    ASSERT_EQ(wrapper->Body->List.size(), 1U);
    // The renderer has no form for calls, so the right side appears as an unsupported type; the
    // text still proves which field is assigned.
    EXPECT_EQ(humanReadable(wrapper->Body->List[0], 2), "(p/B//X = UNSUPPORTED TYPE *ast.Call)");
    names.push_back(wrapper->Name);
  }
  // A comes first as B's ancestor, then the wrapper for X, then B's own initializer, and last C,
  // which is reached through the body.
  EXPECT_EQ(names, (std::vector<std::string>{"p/A//<clinit>", "@@staticInitializerWrapper", "p/B//<clinit>",
                                             "p/C//<clinit>"}));
  (void)a;

  // Plain code on integers needs nothing.
  auto plain = Func("p//F");
  plain->Parameters.push_back(Var("x", Int32()));
  plain->Body = Block({Bin("+", Ident("x"), Lit("1"))});
  auto none = relevantStaticInitializersForFunction(scope, plain);
  ASSERT_EQ(none.err, nullptr);
  EXPECT_TRUE(none.value.empty());
}

// A static final field whose default needs a library value without a body
// (a constant, or a body-less method's result on one) gets no wrapper and is
// named as unknown; a default that runs code of its own keeps its wrapper, and
// what an unknown default reads is still initialised first.
TEST(StaticInitializers, DefaultsOfLibraryValuesWithoutBodyAreUnknown) {
  auto scope = ast::NewScope();
  const ast::Modifier staticFinal = ast::ModifierStatic | ast::ModifierFinal;
  // A body that consists of a single unsupported node is how a library method without usable code
  // looks here. The unknown constant and the body-less method are both built from it.
  auto marker = [](const std::string& name) {
    auto f = Func(name, nullptr, ast::ModifierStatic);
    f->Body = Block({std::make_shared<ast::Unsupported>()});
    return f;
  };
  // The library: a constant of unknown value and a method without a body.
  auto lib = Struct("l/L");
  auto unknownObject = marker("l/L//unknownObject");
  auto bodyless = marker("l/L//name");
  bodyless->Parameters.push_back(Var("x", Int32()));
  auto constant = Var("l/L//C", Int32(), staticFinal);
  constant->DefaultValue = CallOf(Ident("l/L//unknownObject"));
  for (ast::DeclarationPtr d : std::vector<ast::DeclarationPtr>{unknownObject, bodyless, constant}) {
    lib->Declarations.push_back(d);
  }
  scope.Add("l/L", lib);
  for (const auto& f : {unknownObject, bodyless}) scope.Add(f->Name, f);
  scope.Add(constant->Name, constant);

  // This function has an empty body without the unsupported node, so it counts as code that can
  // run. That is the difference between the fields CALLED and MIXED below.
  auto own = Func("p/B//twice", nullptr, ast::ModifierStatic);
  own->Parameters.push_back(Var("x", Int32()));
  own->Body = Block({});
  auto b = Struct("p/B");
  // All four defaults depend on the unknown constant. READ is the constant itself and CALLED is a
  // body-less method's result on it, so both are unknown too. MIXED calls a function with a body
  // and SUM applies an operator, so both keep their wrappers.
  auto read = Var("p/B//READ", Int32(), staticFinal);
  read->DefaultValue = Ident("l/L//C");
  auto called = Var("p/B//CALLED", Int32(), staticFinal);
  called->DefaultValue = CallOf(Ident("l/L//name"), {Ident("l/L//C")});
  auto mixed = Var("p/B//MIXED", Int32(), staticFinal);
  mixed->DefaultValue = CallOf(Ident("p/B//twice"), {Ident("l/L//C")});
  auto sum = Var("p/B//SUM", Int32(), staticFinal);
  sum->DefaultValue = Bin("+", Ident("l/L//C"), Lit("1"));
  for (ast::DeclarationPtr d : std::vector<ast::DeclarationPtr>{own, read, called, mixed, sum}) {
    b->Declarations.push_back(d);
  }
  scope.Add("p/B", b);
  scope.Add(own->Name, own);
  for (const auto& v : {read, called, mixed, sum}) scope.Add(v->Name, v);

  auto method = Func("p/B//m");
  method->Body = Block({});
  // The set is an optional output: the test above leaves it out. It collects the names of the
  // fields that get no wrapper because their value is unknown.
  std::set<std::string> unknown;
  auto got = relevantStaticInitializersForFunction(scope, method, &unknown);
  ASSERT_EQ(got.err, nullptr) << got.err->Message();
  EXPECT_EQ(unknown, (std::set<std::string>{"l/L//C", "p/B//READ", "p/B//CALLED"}));
  std::vector<std::string> assigned;
  // No type here has a static initializer, so every entry must be a wrapper. The left side of its
  // one assignment names the field, and the list keeps the order in which the fields were
  // declared.
  for (const auto& s : got.value) {
    auto call = std::dynamic_pointer_cast<ast::Call>(s);
    ASSERT_NE(call, nullptr);
    auto wrapper = std::dynamic_pointer_cast<ast::Function>(call->Function);
    ASSERT_NE(wrapper, nullptr);
    ASSERT_EQ(wrapper->Body->List.size(), 1U);
    auto assignment = std::dynamic_pointer_cast<ast::ExpressionBinary>(wrapper->Body->List[0]);
    ASSERT_NE(assignment, nullptr);
    auto target = std::dynamic_pointer_cast<ast::Identifier>(assignment->X);
    ASSERT_NE(target, nullptr);
    assigned.push_back(target->Name);
  }
  EXPECT_EQ(assigned, (std::vector<std::string>{"p/B//MIXED", "p/B//SUM"}));
}

// --- Calls and mocks ----------------------------------------------------------------------

// A frame for n below a parent frame that collects delivered values.
PathItemPtr frameFor(const ast::NodePtr& n) {
  auto parent = std::make_shared<PathItem>();
  parent->Node = Block({});
  auto item = std::make_shared<PathItem>();
  item->Node = n;
  item->Parent = parent;
  return item;
}

TEST(Call, ArrivalHandsThePathBackAndCoversCalleeAndCall) {
  quillmarkExecution ex;
  auto path = testing::functionPath();
  auto g = Func("g");
  g->Body = Block({});
  path->scope.Add("g", g);
  auto callee = Ident("g");
  auto call = CallOf(callee, {Lit("1")});
  auto item = frameFor(call);
  auto r = handleCall(ex, *path, item, call);
  EXPECT_EQ(r.flow, flowKindExit);
  EXPECT_EQ(r.err, nullptr);
  // Every call is a scheduling point: the path goes back to the scheduler.
  EXPECT_TRUE(r.requeue);
  // The handler works on the path in place, so handing it back means the same object with its
  // entry point set to the call's frame. The phase is already 1, and resuming therefore does not
  // count the coverage again.
  auto& queued = path;
  EXPECT_EQ(queued->entryPoint, item);
  EXPECT_EQ(item->Phase, 1U);
  EXPECT_EQ(queued->nodeCoverageCount(call), 1U);
  EXPECT_EQ(queued->nodeCoverageCount(callee), 1U);

  // No receiver: phase 1 moves on; phase 2 evaluates the argument.
  r = handleCall(ex, *queued, item, call);
  ASSERT_EQ(r.item, item);
  r = handleCall(ex, *queued, item, call);
  ASSERT_NE(r.item, item);
  EXPECT_EQ(r.item->Node, call->Arguments[0]);
  EXPECT_EQ(item->Phase, 3U);

  // An anonymous function literal: only the call is covered.
  auto lambda = Func("");
  lambda->Body = Block({});
  auto anonymous = CallOf(lambda);
  auto other = testing::functionPath();
  r = handleCall(ex, *other, frameFor(anonymous), anonymous);
  ASSERT_EQ(r.err, nullptr);
  EXPECT_TRUE(r.requeue);
  EXPECT_EQ(other->nodeCoverageCount(anonymous), 1U);
  EXPECT_EQ(other->nodeCoverageCount(lambda), 0U);
}

TEST(Call, RefusedCallsAreProblemsNotCrashes) {
  quillmarkExecution ex;
  auto withoutBody = Func("nobody");
  withoutBody->Parameters.push_back(Var("a", Int32()));
  auto method = Func("T//m");  // reached through a selection, but without receiver
  auto t = Struct("T");
  t->Declarations.push_back(method);

  struct Case {
    std::string name;
    std::shared_ptr<ast::Call> call;
    std::vector<ast::ExpressionPtr> results;
    base::ErrorPtr want;
  };
  // The results stand for operands already evaluated, with the receiver before the arguments. The
  // function nobody lacks a body in both of its cases, yet without an argument the wrong count is
  // reported, so the count is checked before the body.
  const Case cases[] = {
      {"unbound", CallOf(Ident("missing")), {}, errors::ErrUnknownFunction},
      {"too few arguments", CallOf(Ident("nobody")), {}, errors::ErrCallHasIncorrectAmountOfParameters},
      {"no body", CallOf(Ident("nobody"), {Lit("1")}), {Lit("1")}, errors::ErrMissingBody},
      {"no receiver", CallOf(Select(Ident("t"), "m")), {Ident("t")}, errors::ErrMissingReceiver},
  };
  for (const auto& c : cases) {
    auto path = testing::functionPath();
    path->scope.Add("nobody", withoutBody);
    path->scope.Add("T", t);
    path->scope.Add("T//m", method);
    path->scope.Add("t", Var("t", Ref("T")));
    auto item = frameFor(c.call);
    // Phase 3 is where the callee is resolved and entered, so the cases start there and skip the
    // scheduling and the evaluation of operands.
    item->Phase = 3;
    item->Results = c.results;
    auto r = handleCall(ex, *path, item, c.call);
    EXPECT_EQ(r.flow, flowKindExit) << c.name;
    EXPECT_TRUE(holds(r.err, c.want)) << c.name << ": " << (r.err ? r.err->Message() : "no error");
  }
  auto path = testing::functionPath();
  auto call = CallOf(Ident("missing"));
  auto item = frameFor(call);
  // The callee is unbound as well, but a phase the handler does not know must be reported as such.
  item->Phase = 9;
  EXPECT_TRUE(holds(handleCall(ex, *path, item, call).err, errors::ErrUnknownPhase));
}

TEST(Call, MockedInterfaceAnswersEachCallWithFreshResultsAndNestedMocks) {
  quillmarkExecution ex;
  auto path = testing::functionPath();
  auto shape = Struct("Shape", ast::Modifier(512));
  auto area = Func("Shape//Area", Ref("Shape"), ast::ModifierAbstract);
  area->Parameters.push_back(Var("scale", Int32()));
  area->Returns.push_back(Var("", Int32()));
  auto next = Func("Shape//Next", Ref("Shape"), ast::ModifierAbstract);
  next->Returns.push_back(Var("", Ref("Shape")));
  shape->Declarations.push_back(area);
  shape->Declarations.push_back(next);
  path->scope.Add("Shape", shape);
  path->scope.Add("Shape//Area", area);
  path->scope.Add("Shape//Next", next);
  auto input = Var("s_0", Ref("Shape"));
  path->scope.Add("s", Var("s", Ref("Shape")));
  // The mock has to be registered for the input variable before the calls: the handler receives
  // that variable as the receiver and records its answers on the mock.
  ASSERT_EQ(path->parameters.AddMockForArgument(path->scope, input), nullptr);
  auto mock = path->parameters.mocks.at(0).second;

  auto callArea = CallOf(Select(Ident("s"), "Area"), {Lit("2")});
  std::vector<std::string> resultNames;
  // The same call node runs twice with the same argument, as in a loop. Each run must deliver a
  // variable of its own, or the solver could not choose different answers for the two calls.
  for (int i = 0; i < 2; i++) {
    auto item = frameFor(callArea);
    item->Phase = 3;
    item->Results = {input, Lit("2")};
    auto r = handleCall(ex, *path, item, callArea);
    ASSERT_EQ(r.err, nullptr) << r.err->Message();
    // A mocked method has no body to step through, so the call ends at once and its result is
    // already with the parent frame.
    ASSERT_EQ(r.item, item->Parent);
    ASSERT_EQ(r.item->Results.size(), 1U);
    resultNames.push_back(std::dynamic_pointer_cast<ast::Variable>(r.item->Results[0])->Name);
  }
  EXPECT_NE(resultNames[0], resultNames[1]);
  ASSERT_EQ(mock->Calls.size(), 2U);
  EXPECT_EQ(mock->Calls[0]->MethodName, "Shape//Area");
  EXPECT_EQ(mock->Calls[0]->Arguments.size(), 1U);
  EXPECT_EQ(mock->Calls[0]->ReturnArguments.size(), 1U);
  EXPECT_EQ(path->scope.Stack.size(), 1U);  // the mocked callee was left again

  // Next returns the interface type itself, so its result variable needs a mock of its own;
  // otherwise a call on the returned value would have nothing to answer it.
  auto callNext = CallOf(Select(Ident("s"), "Next"));
  auto item = frameFor(callNext);
  item->Phase = 3;
  item->Results = {input};
  auto r = handleCall(ex, *path, item, callNext);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  auto nested = std::dynamic_pointer_cast<ast::Variable>(r.item->Results.at(0));
  ASSERT_NE(nested, nullptr);
  auto nestedMock = path->parameters.GetMock(path->scope, nested);
  ASSERT_EQ(nestedMock.err, nullptr);
  EXPECT_NE(nestedMock.value, nullptr);

  // The two calls of Area have one argument each and Next has none, which makes two argument
  // variables. Each of the three calls has one result, listed in call order, so index 0 is the
  // first Area and index 2 is Next.
  auto arguments = getMockArgumentVariables(*path, *mock);
  ASSERT_EQ(arguments.err, nullptr);
  EXPECT_EQ(arguments.value.size(), 2U);
  auto returns = getMockReturnArgumentVariables(*path, *mock);
  ASSERT_EQ(returns.err, nullptr);
  ASSERT_EQ(returns.value.size(), 3U);
  EXPECT_EQ(returns.value[0]->Name, resultNames[0]);
  EXPECT_EQ(returns.value[2]->Name, nested->Name);
  // An entry without a method or values cannot be matched to variables and must give an error
  // instead of being skipped.
  mock->Calls.push_back(std::make_shared<ast::MockEntry>());
  EXPECT_TRUE(holds(getMockArgumentVariables(*path, *mock).err, errors::ErrMissingValue));
}

// --- Allocation ------------------------------------------------------------------------------

TEST(Allocation, NewAndAppendDeliverReferencesToNewObjects) {
  quillmarkExecution ex;
  auto path = testing::functionPath();
  auto point = Struct("Point");
  point->Declarations.push_back(Var("x", Int32()));
  path->scope.Add("Point", point);
  auto make = std::make_shared<ast::New>();
  make->Type = Ref("Point");
  auto item = frameFor(make);
  auto r = handleNew(ex, *path, item, make);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  auto first = std::dynamic_pointer_cast<ast::VariableReference>(item->Parent->Results.at(0));
  ASSERT_NE(first, nullptr);
  // The prefix carries a number that advances with each allocation on the path: the object made
  // here gets 0 and the appended slice below gets 1, so append delivers a new object and not the
  // old slice.
  EXPECT_EQ(first->Reference.rfind("@m_0", 0), 0U);

  auto slice = Var("s_0", Array(Int32()));
  auto append = std::make_shared<ast::Append>();
  append->Collection = Ident("s");
  append->Elements.push_back(Lit("1"));
  append->Elements.push_back(Lit("2"));
  auto appendItem = frameFor(append);
  // Phase 2 expects everything evaluated: the collection first, then the elements in order.
  appendItem->Phase = 2;
  appendItem->Results = {slice, Lit("1"), Lit("2")};
  r = handleAppend(ex, *path, appendItem, append);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  auto second = std::dynamic_pointer_cast<ast::VariableReference>(appendItem->Parent->Results.at(0));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Reference.rfind("@m_1", 0), 0U);
  EXPECT_EQ(path->nodeCoverageCount(append), 1U);

  auto iface = std::make_shared<ast::New>();
  iface->Type = Struct("I", ast::Modifier(512));
  EXPECT_TRUE(holds(handleNew(ex, *path, frameFor(iface), iface).err, errors::ErrUnsupportedType));

  // The length is already evaluated, so it is the map type that is refused here.
  auto makeMap = std::make_shared<ast::Make>();
  makeMap->Type = Map(Int32(), Int32());
  makeMap->Length = Lit("3");
  auto makeItem = frameFor(makeMap);
  makeItem->Phase = 1;
  makeItem->Results = {Lit("3")};
  EXPECT_TRUE(holds(handleMake(ex, *path, makeItem, makeMap).err, errors::ErrUnsupportedType));
}

}  // namespace
}  // namespace quillmark::symbolicexecution
