// Tests of the Z3 driver against a scripted stand-in (failure classes) and
// against the installed solver (answers of every sort the encoder uses).
#include "solver/z3.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <bitset>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <sstream>
#include <thread>

#include "executil/executil.h"
#include "log/log.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/smtlib/smtlib.h"
#include "solver/chain.h"

namespace quillmark::solver {
namespace {

using model::errors::ContainsError;

// The argument list is empty: what the script does is steered by comment lines in the formula
// itself, such as "; out sat" for a line of answer or "; exit 2" for the exit status.
Z3Program FakeProgram() {
  return {std::string(QUILLMARK_SOURCE_DIR) + "/src/solver/testdata/fake-solver", {}};
}

// The cause's text of an internal error.
std::string CauseText(const base::ErrorPtr& err) {
  // An error of another class and an internal error without a cause both give the empty string.
  auto internal = base::As<model::errors::InternalError>(err);
  return internal && internal->Err() ? internal->Err()->Message() : std::string();
}

// Every text held in the data of an internal error, joined.
void CollectTexts(const base::PrettyValue& value, std::string& out) {
  // A value's own text comes first, then its fields, then its elements, each walked the same way.
  // Nothing is put between the pieces, so a test can compare the joined text in full when a single
  // leaf holds text.
  out += value.string_value;
  for (const auto& [name, field] : value.fields) CollectTexts(field, out);
  for (const auto& element : value.elements) CollectTexts(element, out);
}
// The result is empty for an error of another class or one without data. A check that some text is
// absent would then pass too, so it needs a check of the error's class beside it.
std::string DataText(const base::ErrorPtr& err) {
  auto internal = base::As<model::errors::InternalError>(err);
  std::string out;
  if (internal && internal->Data()) CollectTexts(internal->Data()->ToPretty(), out);
  return out;
}

// All cases run in order on one solver, so a case that follows "exit 2" or "killed" also shows
// that the solver still answers after its process has ended.
TEST(Z3FakeTest, FailureClasses) {
  struct Case {
    const char* name;
    std::string formula;
    base::ErrorPtr err;  // null: success
    std::string output;
  };
  const Case cases[] = {
      {"answer", "; out sat\n; out ((x 1))\n(check-sat)", nullptr, "sat\n((x 1))\n"},
      {"white error stream", "; out unsat\n; err  \t", nullptr, "unsat\n"},
      {"error stream", "; out sat\n; err boom", ErrFailure, ""},
      {"exit 1 is accepted", "; out sat\n; exit 1", nullptr, "sat\n"},
      {"exit 0, empty output", "; exit 0", nullptr, ""},
      {"exit 2", "; out sat\n; exit 2", model::errors::ErrExitStatusIsNotZero, ""},
      {"killed", "; out sat\n; kill", model::errors::ErrExitStatusIsNotZero, ""},
      {"error stream, then exit 2", "; err boom\n; exit 2", ErrFailure, ""},
      {"unbalanced formula runs in a fresh process", "; out sat\n(assert (", nullptr, "sat\n"},
  };
  Z3 z3(FakeProgram(), 10);
  for (const auto& c : cases) {
    SolveResult result = z3.SolveSMTLibv2(c.formula);
    if (c.err == nullptr) {
      EXPECT_EQ(result.err, nullptr) << c.name << ": " << base::ErrorText(result.err);
      EXPECT_EQ(result.output, c.output) << c.name;
    } else {
      EXPECT_TRUE(ContainsError(result.err, c.err)) << c.name << ": " << base::ErrorText(result.err);
      // An answer read before the failure is not handed out: "exit 2" has already written "sat",
      // yet its output must be empty.
      EXPECT_EQ(result.output, "") << c.name;
    }
    EXPECT_EQ(result.usage, nullptr);
  }
}

// Each entry ends in a space, the last one too, which is why the expected texts read like "x=#x01
// ". Entries come in the container's own order; the tables here expect at most one value, so that
// order does not matter.
std::string ValuesText(const parser::Values& values) {
  std::string out;
  for (const auto& [name, value] : values) out += name + "=" + value->String() + " ";
  return out;
}

TEST(Z3FakeTest, ReadingTheAnswer) {
  struct Case {
    const char* name;
    std::string formula;
    bool satisfiable;
    base::ErrorPtr err;  // a cause the error must contain; null: see cause
    std::string cause;   // the text of the internal error's cause; both empty: no error
    std::string values;  // the values read, "name=value " each
  };
  const Case cases[] = {
      {"values", "; out sat\n; out ((x #x01))", true, nullptr, "", "x=#x01 "},
      {"error on line 2", "; out sat\n; out (error \"line 2 column 1: bad\")", false, parser::ErrErroredFormula, "",
       ""},
      // No error test sees a line 3; the model reader rejects it, the values stay read.
      {"error on line 3 is read as the model", "; out sat\n; out ((x 1))\n; out (error \"line 3 column 1: bad\")",
       true, parser::ErrNotAFunction, "", "x=1 "},
      {"unsat with errors after it", "; out unsat\n; out (error \"line 9 column 1: model is not available\")", false,
       nullptr, "", ""},
      {"empty output", "; exit 0", false, parser::ErrResultHeaderNotFound, "", ""},
      {"reader time-out", "; out timeout", false, ErrTimeout, "", ""},
      {"answer begins with an error", "; out (error \"line 1 column 5: unknown constant x\")", false, nullptr,
       "found errors: (error \"line 1 column 5: unknown constant x\")\n", ""},
      // A leading model-not-available line is skipped for the error test only.
      {"error after model not available",
       "; out (error \"line 4 column 1: model is not available\")\n; out (error \"line 5 column 1: bad\")", false,
       nullptr, "found errors: (error \"line 5 column 1: bad\")\n", ""},
  };
  Z3 z3(FakeProgram(), 10);
  for (const auto& c : cases) {
    ParsedSolveResult r = z3.SolveSMTLibv2AndParseResult(c.formula);
    EXPECT_EQ(r.satisfiable, c.satisfiable) << c.name;
    EXPECT_EQ(ValuesText(r.values), c.values) << c.name;
    EXPECT_EQ(r.usage, nullptr) << c.name;
    if (c.err != nullptr) {
      EXPECT_TRUE(ContainsError(r.err, c.err)) << c.name << ": " << base::ErrorText(r.err);
    }
    if (!c.cause.empty()) {
      EXPECT_EQ(CauseText(r.err), c.cause) << c.name << ": " << base::ErrorText(r.err);
    }
    // A case that names neither an error nor a cause is one that must succeed; without this branch
    // an unexpected error there would go unnoticed.
    if (c.err == nullptr && c.cause.empty()) {
      EXPECT_EQ(r.err, nullptr) << c.name << ": " << base::ErrorText(r.err);
    }
  }

  // The solver's own "timeout" answer: a compound error of this package's
  // time-out with the formula as data and the reader's error as child.
  ParsedSolveResult r = z3.SolveSMTLibv2AndParseResult("; out timeout");
  auto compound = base::As<model::errors::CompoundError>(r.err);
  ASSERT_NE(compound, nullptr) << base::ErrorText(r.err);
  // The time-out of this package and parser::ErrTimeout are different errors. The outer one is
  // what callers of the solver test for, and the reader's stays reachable as the child.
  EXPECT_EQ(compound->Current(), ErrTimeout);
  EXPECT_TRUE(ContainsError(compound->Child(), parser::ErrTimeout));
  ASSERT_NE(compound->Data(), nullptr);
  EXPECT_EQ(compound->Data()->ToPretty().string_value, "; out timeout");
}

TEST(Z3FakeTest, TimeOutKillsTheProcessAndTheNextQueryStartsANewOne) {
  // The limit of 2 seconds is far below the 30 seconds of sleep, so a result before the 20 seconds
  // checked below can come only from ending the wait early.
  Z3 z3(FakeProgram(), 2);
  auto start = std::chrono::steady_clock::now();
  SolveResult result = z3.SolveSMTLibv2("; out sat\n; sleep 30");
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(ContainsError(result.err, ErrTimeout)) << base::ErrorText(result.err);
  EXPECT_LT(elapsed, std::chrono::seconds(20));  // far less than the sleep, room for a loaded machine
  EXPECT_NE(DataText(result.err).find("sat"), std::string::npos) << DataText(result.err);

  // Starting the new process must not run into the limit on a loaded machine.
  z3.TimeoutInSeconds = 60;

  result = z3.SolveSMTLibv2("; out sat\n; count");
  ASSERT_EQ(result.err, nullptr) << base::ErrorText(result.err);
  // "; count" gives the number of queries the answering process had read before this one. 0
  // therefore means a new process; the one that timed out had already read a query.
  EXPECT_EQ(result.output, "sat\n0\n");

  // Written to the error stream, then out of time: a failure, not a time-out.
  z3.TimeoutInSeconds = 3;
  result = z3.SolveSMTLibv2("; err boom\n; sleep 30");
  EXPECT_TRUE(ContainsError(result.err, ErrFailure)) << base::ErrorText(result.err);
  EXPECT_FALSE(model::errors::ContainsError(result.err, ErrTimeout));
}

TEST(Z3FakeTest, CrashedProcessIsRestartedOncePerQuery) {
  // The process id in the name keeps test programs running at the same time from sharing a flag.
  // The file must be absent at the start, since a leftover one would make the first run look like
  // the second.
  std::string flag = testing::TempDir() + "/crash-once-" + std::to_string(::getpid());
  std::filesystem::remove(flag);
  Z3 z3(FakeProgram(), 10);
  // The formula is sent whole to the second process, so the caller sees a plain "sat" and no
  // error. The "killed" case of FailureClasses dies on the repeat as well and therefore fails.
  SolveResult result = z3.SolveSMTLibv2("; crash-once " + flag + "\n; out sat");
  EXPECT_EQ(result.err, nullptr) << base::ErrorText(result.err);
  EXPECT_EQ(result.output, "sat\n");
  std::filesystem::remove(flag);
}

TEST(Z3FakeTest, ProcessIsKeptAndEveryQueryReachesIt) {
  Z3 z3(FakeProgram(), 10);
  // Solvers of one program share their kept processes, so count from the first answer.
  SolveResult first = z3.SolveSMTLibv2("; count\n; out a");
  ASSERT_EQ(first.err, nullptr);
  // The count need not be 0, as an earlier test may have used the same process. stoi stops at the
  // line break, so from "4\na\n" it takes 4, and the next two answers must then begin with 5 and
  // 6.
  int base = std::stoi(first.output);
  SolveResult second = z3.SolveSMTLibv2("; count\n; out b");
  EXPECT_EQ(second.output, std::to_string(base + 1) + "\nb\n");  // the same process answered
  // The process layer keeps no answers: that is the cache layer's concern.
  SolveResult again = z3.SolveSMTLibv2("; count\n; out a");
  EXPECT_EQ(again.output, std::to_string(base + 2) + "\na\n");
  Z3Counters counters = z3.Counters();
  EXPECT_EQ(counters.Queries, 3u);
  EXPECT_EQ(counters.OneShotQueries, 0u);
  // None is started if the shared pool still holds a process from an earlier solver of this
  // program, otherwise one.
  EXPECT_LE(counters.ProcessesStarted, 1u);
  EXPECT_EQ(counters.Restarts, 0u);
  EXPECT_EQ(counters.Timeouts, 0u);
}

TEST(Z3FakeTest, TimeLimitsTheClockCannotHoldMeanNone) {
  Z3 z3(FakeProgram(), std::numeric_limits<uint64_t>::max());
  SolveResult result = z3.SolveSMTLibv2("; out sat\n(check-sat)");
  ASSERT_EQ(result.err, nullptr) << base::ErrorText(result.err);
  EXPECT_EQ(result.output, "sat\n");
  // The limit is read at the start of each query, so this takes effect on the existing solver.
  z3.TimeoutInSeconds = uint64_t{1} << 40;  // seconds beyond the clock's nanoseconds
  result = z3.SolveSMTLibv2("; out sat\n(check-sat)");
  EXPECT_EQ(result.err, nullptr) << base::ErrorText(result.err);
  EXPECT_EQ(z3.Counters().Timeouts, 0u);
}

TEST(CanRunInKeptProcessTest, OnlyQueriesAKeptProcessAnswersAsAFreshOne) {
  struct Case {
    const char* formula;
    bool kept;
  };
  // The words are judged as the solver would read them: "set-option" inside a comment or a string
  // is plain text, but |set-option| is the same symbol as the bare word. "(check-sat))(" has two
  // parentheses of each kind and is still refused, because the second closing one has nothing to
  // close. In the case with "x\" the string ends at the quote after the backslash; reading that as
  // an escape would leave a string open and refuse a good query.
  const Case cases[] = {
      {"(check-sat)", true},
      {"(set-option :produce-models true)\n(check-sat)", true},
      {"( set-option\n  :produce-models ; models, please\n true )", true},
      {"(declare-const |a b| Int)(assert (= \"x\\\" \"\"))", true},  // a backslash in a string is plain
      {"; (set-option :random-seed 1) in a comment\n(check-sat)", true},
      {"(echo \"(set-option :x 1)\")", true},
      {"(set-option :produce-models false)\n(check-sat)", true},
      {"(set-option :produce-models |true|)", false},
      {"(set-option :random-seed 7)(check-sat)", false},
      {"(|set-option| :timeout 5)", false},
      {"(set-option :produce-models true :x)", false},
      {"(check-sat)\n(get-info :all-statistics)", false},
      {"(declare-const |a\\b| Int)", false},
      {"(declare-const |a\\| Int)", false},
      {"(assert (", false},
      {"(check-sat))(", false},
      {"(echo \"open)", false},
      {"(declare-const |open Int)", false},
      {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(CanRunInKeptProcess(c.formula), c.kept) << c.formula;
}

TEST(Z3FakeTest, HiddenQueriesAndAnswersStayOutOfLogsAndErrors) {
  std::ostringstream logged;
  // The log's output, its level and the hiding switch are global to the program. They have to be
  // set before the queries run, and put back before logged goes out of scope and other tests log.
  log::SetOutput(logged);
  log::SetLevel(log::Level::Debug);
  log::HideSensitiveInformation = true;
  Z3 z3(FakeProgram(), 10);
  SolveResult ok = z3.SolveSMTLibv2("; out secret-answer\n(assert secret-query)");
  // Two lines go to the error stream: one in the form of a solver error, which can quote parts of
  // the query, and an ordinary one. With hiding on, just the second may reach the error's data, as
  // checked below.
  SolveResult failed = z3.SolveSMTLibv2("; out secret-answer\n; err (error \"line: 3 secret\")\n; err kept line");
  SolveResult exited = z3.SolveSMTLibv2("; out secret-answer\n; exit 3");
  log::HideSensitiveInformation = false;
  log::Reset();
  log::SetLevel(log::Level::Warning);

  EXPECT_EQ(ok.err, nullptr);
  EXPECT_EQ(logged.str().find("secret"), std::string::npos) << logged.str();
  EXPECT_TRUE(ContainsError(failed.err, ErrFailure));
  EXPECT_EQ(DataText(failed.err), "kept line\r\n");
  EXPECT_TRUE(ContainsError(exited.err, model::errors::ErrExitStatusIsNotZero));
  EXPECT_EQ(DataText(exited.err).find("secret"), std::string::npos) << DataText(exited.err);

  // Shown when not hidden.
  std::ostringstream shown;
  // The counterpart of the check above: it shows that formula and answer do reach the log at debug
  // level, so that the absence of "secret" comes from the hiding and not from a log that stayed
  // empty.
  log::SetOutput(shown);
  log::SetLevel(log::Level::Debug);
  (void)z3.SolveSMTLibv2("; out shown-answer\n(assert shown-query)");
  log::Reset();
  log::SetLevel(log::Level::Warning);
  EXPECT_NE(shown.str().find("shown-query"), std::string::npos);
  EXPECT_NE(shown.str().find("shown-answer"), std::string::npos);
}

TEST(Z3FakeTest, MissingProgramIsAStartError) {
  Z3 z3(Z3Program{"/nonexistent/z3", {}}, 10);
  SolveResult result = z3.SolveSMTLibv2("(check-sat)");
  EXPECT_NE(result.err, nullptr);
  // The start failure is passed on as it is, not wrapped in an internal error, so callers can tell
  // a solver that cannot be started from one that failed on a query.
  EXPECT_EQ(base::As<model::errors::InternalError>(result.err), nullptr);
}

TEST(Z3ArgumentsTest, EncodingFollowsTheVersion) {
  // Index 2 is the encoding argument, after "-smt2" and "-in".
  EXPECT_EQ(Z3Arguments("4.8.12")[2], "unicode=false");
  // The parts of the version must be compared as numbers: as text, "4.12" sorts before "4.8" and
  // would get the argument of the older versions.
  EXPECT_EQ(Z3Arguments("4.12.2")[2], "encoding=ascii");
  EXPECT_EQ(Z3Arguments("5.0.0")[2], "encoding=ascii");
  EXPECT_EQ(Z3Arguments("4.8.12"),
            (std::vector<std::string>{"-smt2", "-in", "unicode=false", "smt.relevancy=2", "sat.acce=true",
                                      "smt.arith.solver=6", "opt.maxsat_engine=wmax"}));
}

// ---- the installed solver ----

TEST(Z3RealTest, LocatesTheSolverAndReadsItsVersion) {
  auto program = LocateZ3();
  ASSERT_EQ(program.err, nullptr) << base::ErrorText(program.err);
  EXPECT_EQ(program.value.path.front(), '/');
  SolveResult version = NewZ3()->SolveSMTLibv2("(get-info :version)");
  ASSERT_EQ(version.err, nullptr) << base::ErrorText(version.err);
  // rfind with position 0 can match at the very start only, so this is a test for the prefix.
  EXPECT_EQ(version.output.rfind("(:version \"", 0), 0u) << version.output;
}

// The engine writes no per-character constraint for Go strings: that every
// character is a byte rests on the alphabet these arguments choose.
TEST(Z3RealTest, EveryCharacterIsAByte) {
  auto z3 = NewZ3();
  // The length is fixed at 1 because str.to_code gives -1 for a string of any other length, which
  // would make the questions below say nothing about characters.
  const std::string head = "(declare-const s String)\n(assert (= (str.len s) 1))\n";
  SolveResult above = z3->SolveSMTLibv2(head + "(assert (> (str.to_code s) 255))\n(check-sat)");
  ASSERT_EQ(above.err, nullptr) << base::ErrorText(above.err);
  EXPECT_EQ(above.output, "unsat\n");
  // The other side of the bound: without it, an alphabet that ends sooner, say at 127, would pass
  // the first question too.
  SolveResult top = z3->SolveSMTLibv2(head + "(assert (= (str.to_code s) 255))\n(check-sat)");
  ASSERT_EQ(top.err, nullptr) << base::ErrorText(top.err);
  EXPECT_EQ(top.output, "sat\n");
}

TEST(Z3RealTest, ReadsValuesOfEverySort) {
  auto z3 = NewZ3();
  // The text mixes what quoting can get wrong: a double quote, an open parenthesis, a tab, a
  // backslash before "u", which SMT-LIB reads as the start of an escape, and two bytes above 127.
  auto quoted = parser::SMTLibv2StringFromGo("a\"(b\t\\u\xC3\xA9");
  ASSERT_EQ(quoted.err, nullptr);
  // The assertions leave one possible value for each constant compared below, so the expected
  // texts do not depend on which model the solver picks: x lies strictly between 5 and 7, hence 6.
  // Of the array only the elements 0 and 1 are fixed, and only those are read.
  const std::string query =
      "(set-option :produce-models true)\n"
      "(declare-datatypes ((Pair 0)) (((mk-pair (first (_ BitVec 8)) (second String)) (no-pair))))\n"
      "(declare-const x (_ BitVec 32))\n"
      "(declare-const b Bool)\n"
      "(declare-const s String)\n"
      "(declare-const a (Array (_ BitVec 64) (_ BitVec 8)))\n"
      "(declare-const p Pair)\n"
      "(declare-const |a,b| (_ BitVec 8))\n"
      "(declare-datatypes (T) ((Box (box (content T)) (empty))))\n"
      "(declare-const e (Box (_ BitVec 8)))\n"
      "(declare-const f Float32)\n"
      "(assert (bvsgt x #x00000005))\n"
      "(assert (bvslt x #x00000007))\n"
      "(assert (not b))\n"
      "(assert (= s " + quoted.value + "))\n"
      "(assert (= (select a #x0000000000000001) #x41))\n"
      "(assert (= (select a #x0000000000000000) #x42))\n"
      "(assert (= p (mk-pair #x07 \"q\")))\n"
      "(assert (= |a,b| #xff))\n"
      "(assert ((_ is empty) e))\n"
      "(assert (fp.eq f ((_ to_fp 8 24) RNE 1.5)))\n"
      "(check-sat)\n"
      "(get-value (x b s a p |a,b| e f))\n"
      "(get-model)\n";
  ParsedSolveResult r = z3->SolveSMTLibv2AndParseResult(query);
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  ASSERT_TRUE(r.satisfiable);
  EXPECT_EQ(r.values["x"]->Text(), "#x00000006");
  EXPECT_EQ(r.values["b"]->Text(), "false");
  auto text = parser::SMTLibv2StringToGo(r.values["s"]->Text());
  ASSERT_EQ(text.err, nullptr);
  EXPECT_EQ(text.value, "a\"(b\t\\u\xC3\xA9");
  // Asks for the first two elements. They come back by index, not in the order of the query, which
  // fixes element 1 (#x41) before element 0 (#x42).
  auto list = parser::SMTLibv2InterpretListValues(r.values["a"], false, 2, r.mappings);
  ASSERT_EQ(list.err, nullptr) << base::ErrorText(list.err);
  EXPECT_EQ(list.value[0]->Text(), "#x42");
  EXPECT_EQ(list.value[1]->Text(), "#x41");
  EXPECT_EQ(r.values["p"]->String(), "(mk-pair #x07 \"q\")");
  // The bars belong to the quoting and not to the name: |a,b| in the query is found under "a,b".
  EXPECT_EQ(r.values["a,b"]->Text(), "#xff");
  EXPECT_EQ(r.values["e"]->Text(), "empty");
  // 1.5 is binary 1.1 times 2^0: sign 0, biased exponent 127 or #x7f, and a fraction of 23 bits
  // whose first bit is set.
  EXPECT_EQ(r.values["f"]->String(), "(fp #b0 #x7f #b10000000000000000000000)");
  EXPECT_EQ(r.mappings["f"]->Items()[1]->Text(), "Float32");
}

// A double as an SMT-LIB floating-point literal, bit for bit.
std::string DoubleLiteral(double v) {
  // The 64 bits are cut into 1 for the sign, 11 for the exponent and 52 for the fraction; bitset
  // prints the highest bit first. 1.0 gives 0, then 01111111111, then 52 zeros. Going through the
  // bits avoids decimal rounding and keeps the sign of -0.0.
  const auto bits = std::bit_cast<uint64_t>(v);
  const std::string all = std::bitset<64>(bits).to_string();
  return "(fp #b" + all.substr(0, 1) + " #b" + all.substr(1, 11) + " #b" + all.substr(12) + ")";
}

// The encoding of the remainder of floating-point values gives what C's fmod
// (and Java's %) gives, bit for bit: signs of zeros, NaN and infinities too.
TEST(Z3RealTest, TruncatedRemainderIsFmod) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double cases[][2] = {{5.0, 3.0},    {-5.0, 3.0},   {5.0, -3.0},  {-5.0, -3.0},   {5.5, 2.0},  {7.5, 2.0},
                             {-7.5, 2.0},   {6.0, 3.0},    {-6.0, 3.0},  {0.0, 3.0},     {-0.0, 3.0}, {3.0, 0.0},
                             {inf, 2.0},    {2.0, inf},    {-2.0, inf},  {nan, 1.0},     {1.0, nan},  {1e300, 3.0},
                             {1e-300, 3.0}, {3.0, 1e-300}, {1.0, 0.1},   {-1.0, 0.1},    {2.5, 1.25}, {0.3, 0.1},
                             {-1e10, 7.0},  {1.0, -inf},   {-inf, -inf}, {4.9e-324, 1.0}};
  // The query asks whether at least one case differs from fmod, so a single "unsat" proves all of
  // them equal. A "sat" does not say which case failed; the query printed with the failure has
  // them one per line.
  std::string query = "(assert (or";
  for (const auto& [x, y] : cases) {
    namespace smt = model::smtlib;
    const auto term = smt::FloatingPointTruncatedRemainder(smt::Atom(DoubleLiteral(x)), smt::Atom(DoubleLiteral(y)));
    // "=" is used and not fp.eq: it takes NaN as equal to NaN, needed for 3.0 and 0.0, and tells
    // -0.0 from 0.0, needed for -6.0 and 3.0, whose remainder is -0.0.
    query += "\n  (not (= " + term->StringOneLine() + " " + DoubleLiteral(std::fmod(x, y)) + "))";
  }
  query += "))\n(check-sat)\n";
  SolveResult r = NewZ3()->SolveSMTLibv2(query);
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_EQ(r.output, "unsat\n") << query;
}

TEST(Z3RealTest, UnsatUnknownAndErrorsAsAFreshProcessGivesThem) {
  auto z3 = NewZ3();
  // After "unsat" the solver answers get-value and get-model with errors. They must not turn the
  // result into a failure.
  ParsedSolveResult r = z3->SolveSMTLibv2AndParseResult(
      "(declare-const x (_ BitVec 8))\n(assert (bvslt x x))\n(check-sat)\n(get-value (x))\n(get-model)\n");
  EXPECT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_FALSE(r.satisfiable);

  r = z3->SolveSMTLibv2AndParseResult("(declare-const x Real)\n(assert (= (^ 2.0 x) 3.0))\n(check-sat)\n");
  EXPECT_TRUE(ContainsError(r.err, parser::ErrResultUnknown)) << base::ErrorText(r.err);

  // Error messages carry the line numbers of the query itself, as in a fresh
  // process, however many queries the kept process has read before.
  const std::string bad = "(declare-const x Int)\n(assert (foo x))\n(check-sat)\n";
  executil::Command fresh;
  fresh.Cmd = {LocateZ3().value.path};
  for (const auto& argument : LocateZ3().value.arguments) fresh.Cmd.push_back(argument);
  fresh.Input = bad;
  fresh.Capture = true;
  // The query holds an error on purpose, so an exit status other than 0 must not fail the run.
  fresh.IgnoreExitError = true;
  auto expected = executil::Run(fresh);
  ASSERT_EQ(expected.err, nullptr);
  for (int i = 0; i < 3; ++i) {
    // The trailing spaces, none to two, make each text different without moving any line, so the
    // reported positions must stay the same.
    SolveResult kept = z3->SolveSMTLibv2(bad + std::string(static_cast<size_t>(i), ' '));
    ASSERT_EQ(kept.err, nullptr) << base::ErrorText(kept.err);
    EXPECT_EQ(kept.output, expected.value->StdOut);
  }
  EXPECT_NE(expected.value->StdOut.find("line 2 column"), std::string::npos) << expected.value->StdOut;
}

// The installed solver's own answer to query in a process of its own.
std::string FreshAnswer(const std::string& query) {
  // Uses the same program and arguments as the kept processes, so a difference in the answers can
  // come only from the process having been kept. A failed run is reported here and gives an empty
  // string; ASSERT cannot be used in a function that returns a value.
  executil::Command fresh;
  fresh.Cmd = {LocateZ3().value.path};
  for (const auto& argument : LocateZ3().value.arguments) fresh.Cmd.push_back(argument);
  fresh.Input = query;
  fresh.Capture = true;
  fresh.IgnoreExitError = true;
  auto run = executil::Run(fresh);
  EXPECT_EQ(run.err, nullptr) << base::ErrorText(run.err);
  return run.value ? run.value->StdOut : std::string();
}

TEST(Z3RealTest, QueriesAKeptProcessCannotAnswerRunOnceAndLeaveNoTrace) {
  ASSERT_TRUE(LocateZ3().ok());
  const std::string probe = "(declare-const x Int)\n(assert (> x 3))\n(check-sat)\n(get-model)\n(get-value (x))\n";
  const std::string expectedProbe = FreshAnswer(probe);
  // If the probe itself did not give a model, comparing against it later would show nothing.
  ASSERT_EQ(expectedProbe.rfind("sat\n(", 0), 0u) << expectedProbe;
  const std::string cases[] = {
      "(set-option :random-seed 3)\n(declare-const y Int)\n(assert (> y 1))\n(check-sat)\n(get-value (y))\n",
      // The solver reads "\|" inside a quoted symbol as an escape.
      "(declare-const |a\\b| Int)\n(assert (= |a\\b| 3))\n(check-sat)\n(get-value (|a\\b|))\n",
      // ... so here it reads on past the query: a kept process would wait for the rest.
      "(declare-const |a\\| Int)\n(check-sat)\n",
  };
  Z3 z3(LocateZ3().value, 30);
  for (const auto& query : cases) {
    Z3Counters before = z3.Counters();
    SolveResult once = z3.SolveSMTLibv2(query);
    ASSERT_EQ(once.err, nullptr) << query << base::ErrorText(once.err);
    EXPECT_EQ(once.output, FreshAnswer(query)) << query;
    // The counter is read anew for each case, so the step of exactly one belongs to this query.
    EXPECT_EQ(z3.Counters().OneShotQueries, before.OneShotQueries + 1) << query;
    // The probe follows each special query, to show an option or a rest of input that was left
    // behind in a kept process.
    SolveResult after = z3.SolveSMTLibv2(probe);
    ASSERT_EQ(after.err, nullptr) << query << base::ErrorText(after.err);
    EXPECT_EQ(after.output, expectedProbe) << "after " << query;
  }
  // The query with the open quoted symbol is the one at risk: in a one-shot process the end of the
  // input ends it, while a kept process would wait out the 30 seconds.
  EXPECT_EQ(z3.Counters().Timeouts, 0u);
}

TEST(Z3RealTest, QueriesWithoutModelsRunKeptAndTheNextQueryGetsItsModel) {
  ASSERT_TRUE(LocateZ3().ok());
  const std::string withoutModel =
      "(set-option :produce-models false)\n(declare-const y Int)\n(assert (> y 1))\n(check-sat)\n(get-model)\n";
  const std::string withModel = "(declare-const x Int)\n(assert (> x 3))\n(check-sat)\n(get-model)\n(get-value (x))\n";
  const std::string expectedWithout = FreshAnswer(withoutModel);
  const std::string expectedWith = FreshAnswer(withModel);
  // Confirms that the option changes the answer; otherwise both kinds of query would look alike
  // whether or not it was put back.
  ASSERT_NE(expectedWithout.find("model is not available"), std::string::npos) << expectedWithout;
  // One caller at a time reuses one kept process, so the query after the
  // one without models meets the option it set unless it was put back.
  Z3 z3(LocateZ3().value, 30);
  // The second round adds the other direction: a query without models that follows one with them.
  for (int round = 0; round < 2; ++round) {
    SolveResult without = z3.SolveSMTLibv2(withoutModel);
    ASSERT_EQ(without.err, nullptr) << base::ErrorText(without.err);
    EXPECT_EQ(without.output, expectedWithout);
    SolveResult with = z3.SolveSMTLibv2(withModel);
    ASSERT_EQ(with.err, nullptr) << base::ErrorText(with.err);
    EXPECT_EQ(with.output, expectedWith);
  }
  // A one-shot run would give the right answers without testing the reset, so both queries must
  // have gone to a kept process.
  EXPECT_EQ(z3.Counters().OneShotQueries, 0u);
}

// The warmed-up process waits in the pool: the first query of a solver finds
// it, starts none and answers as a fresh process; the warm-up is no query.
TEST(Z3RealTest, WarmedUpProcessAnswersTheFirstQuery) {
  ASSERT_TRUE(LocateZ3().ok());
  const std::string formula = "(declare-const x Int)\n(assert (> x 3))\n(check-sat)\n(get-value (x))\n";
  const std::string expected = FreshAnswer(formula);
  // This counter covers all solvers of the program, including those of earlier tests, so only its
  // change says something about the warm-up.
  const uint64_t queriesBefore = Z3ProcessCounters().Queries;
  auto warm = WarmUpZ3();
  ASSERT_EQ(warm.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  // A second call returns the end of the same warm-up, which is already reached, so no waiting is
  // needed.
  EXPECT_EQ(WarmUpZ3().wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(Z3ProcessCounters().Queries, queriesBefore);
  // The program must be the one LocateZ3 finds, because kept processes are shared among solvers of
  // one program and the warm-up uses that one.
  Z3 z3(LocateZ3().value, 30);
  SolveResult answer = z3.SolveSMTLibv2(formula);
  ASSERT_EQ(answer.err, nullptr) << base::ErrorText(answer.err);
  EXPECT_EQ(answer.output, expected);
  EXPECT_EQ(z3.Counters().ProcessesStarted, 0u);
}

TEST(Z3RealTest, ReadsAModelOfAHundredThousandEntries) {
  // The solver prints such an array as some 25,000 lets nested in each other.
  const int entries = 100000;
  // Neighbouring elements differ, and as 7 has no common factor with 256 the values run through
  // all 256 bytes before they repeat: 1, 8, 15 and so on, with 253 at index 36 followed by 4. A
  // shifted or lost entry therefore shows.
  auto valueOf = [](int i) { return (i * 7 + 1) % 256; };
  std::string query = "(declare-const a (Array (_ BitVec 32) (_ BitVec 8)))\n(assert (= a ";
  // An entry takes 24 characters, 7 for "(store " and 17 for its index, value and closing
  // parenthesis, so 40 leaves room and the text is built without being moved.
  query.reserve(static_cast<size_t>(entries) * 40);
  // The stores are nested, so all of them are opened first, then comes the base array, and each
  // entry written below closes the innermost store still open. Entry 0 is thus the innermost; as
  // no index occurs twice, the order does not change the array.
  for (int i = 0; i < entries; ++i) query += "(store ";
  query += "((as const (Array (_ BitVec 32) (_ BitVec 8))) #x00)";
  for (int i = 0; i < entries; ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, " #x%08x #x%02x)", i, valueOf(i));
    query += entry;
  }
  query += "))\n(check-sat)\n(get-value (a))\n";

  auto chain = NewChain(std::make_shared<Z3>(LocateZ3().value, 600));
  ParsedSolveResult r = chain.Top->SolveSMTLibv2AndParseResult(query);
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  ASSERT_TRUE(r.satisfiable);
  auto list = parser::SMTLibv2InterpretListValues(r.values["a"], false, entries, r.mappings);
  ASSERT_EQ(list.err, nullptr) << base::ErrorText(list.err);
  int wrong = 0;
  for (int i = 0; i < entries; ++i) {
    char want[8];
    std::snprintf(want, sizeof want, "#x%02x", valueOf(i));
    // An element that was not read is null and counts as wrong; it has to be tested before its
    // text is taken. Counting gives one failure at the end in place of up to 100,000.
    if (list.value[static_cast<size_t>(i)] == nullptr || list.value[static_cast<size_t>(i)]->Text() != want) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Z3RealTest, ConcurrentCallersEachGetTheirOwnProcess) {
  auto z3 = NewZ3();
  std::vector<std::thread> threads;
  // The size is fixed before the threads start, and each thread writes to its own element, so no
  // lock is needed.
  std::vector<std::string> answers(4);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        // The number in the closing comment makes the five queries of a thread differ in text,
        // though they have the same answer. "#x0" takes one more digit, so this works for up to
        // ten threads.
        std::string query = "(declare-const x (_ BitVec 8))\n(assert (= x #x0" + std::to_string(t) +
                            "))\n(check-sat)\n(get-value (x))\n; " + std::to_string(i) + "\n";
        ParsedSolveResult r = z3->SolveSMTLibv2AndParseResult(query);
        // A failed round adds nothing, which shows in the final comparison as a text that is too
        // short. No test macro is needed inside the threads.
        if (r.err == nullptr && r.satisfiable) answers[static_cast<size_t>(t)] += r.values["x"]->Text();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    std::string one = "#x0" + std::to_string(t);
    // Thread 2 must end with "#x02" five times; an answer meant for another caller would bring in
    // a different digit.
    EXPECT_EQ(answers[static_cast<size_t>(t)], one + one + one + one + one);
  }
}

}  // namespace
}  // namespace quillmark::solver
