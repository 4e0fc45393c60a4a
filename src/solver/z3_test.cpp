// Tests of the Z3 driver against a scripted stand-in (failure classes) and
// against the installed solver (answers of every sort the encoder uses).
#include "solver/z3.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "executil/executil.h"
#include "log/log.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::solver {
namespace {

using model::errors::ContainsError;

Z3Program FakeProgram() {
  return {std::string(QUILLMARK_SOURCE_DIR) + "/src/solver/testdata/fake-solver", {}};
}

// The cause's text of an internal error.
std::string CauseText(const base::ErrorPtr& err) {
  auto internal = base::As<model::errors::InternalError>(err);
  return internal && internal->Err() ? internal->Err()->Message() : std::string();
}

// Every text held in the data of an internal error, joined.
void CollectTexts(const base::PrettyValue& value, std::string& out) {
  out += value.string_value;
  for (const auto& [name, field] : value.fields) CollectTexts(field, out);
  for (const auto& element : value.elements) CollectTexts(element, out);
}
std::string DataText(const base::ErrorPtr& err) {
  auto internal = base::As<model::errors::InternalError>(err);
  std::string out;
  if (internal && internal->Data()) CollectTexts(internal->Data()->ToPretty(), out);
  return out;
}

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
      EXPECT_EQ(result.output, "") << c.name;
    }
    EXPECT_EQ(result.usage, nullptr);
  }
}

TEST(Z3FakeTest, ReadingTheAnswer) {
  struct Case {
    const char* name;
    std::string formula;
    bool satisfiable;
    base::ErrorPtr err;
  };
  const Case cases[] = {
      {"values", "; out sat\n; out ((x #x01))", true, nullptr},
      {"error line 2", "; out sat\n; out (error \"line 2 column 1: bad\")", true, nullptr},
      {"error line 3 is read as the model", "; out sat\n; out ((x 1))\n; out (error \"line 3 column 1: bad\")",
       true, nullptr},
      {"unsat with errors after it", "; out unsat\n; out (error \"line 9 column 1: model is not available\")",
       false, nullptr},
      {"empty output", "; exit 0", false, nullptr},
      {"reader time-out", "; out timeout", false, ErrTimeout},
  };
  Z3 z3(FakeProgram(), 10);
  // Error line on line 2: the reader reports an errored formula.
  ParsedSolveResult r = z3.SolveSMTLibv2AndParseResult(cases[1].formula);
  EXPECT_TRUE(ContainsError(r.err, parser::ErrErroredFormula)) << base::ErrorText(r.err);
  // On line 3, after good values: no error test sees it; the model reader rejects it.
  r = z3.SolveSMTLibv2AndParseResult(cases[2].formula);
  EXPECT_TRUE(ContainsError(r.err, parser::ErrNotAFunction)) << base::ErrorText(r.err);
  EXPECT_TRUE(r.satisfiable);

  r = z3.SolveSMTLibv2AndParseResult(cases[0].formula);
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_TRUE(r.satisfiable);
  EXPECT_EQ(r.values["x"]->Text(), "#x01");

  r = z3.SolveSMTLibv2AndParseResult(cases[3].formula);
  EXPECT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_FALSE(r.satisfiable);

  r = z3.SolveSMTLibv2AndParseResult(cases[4].formula);
  EXPECT_TRUE(ContainsError(r.err, parser::ErrResultHeaderNotFound)) << base::ErrorText(r.err);

  r = z3.SolveSMTLibv2AndParseResult(cases[5].formula);
  auto compound = base::As<model::errors::CompoundError>(r.err);
  ASSERT_NE(compound, nullptr) << base::ErrorText(r.err);
  EXPECT_EQ(compound->Current(), ErrTimeout);
  EXPECT_TRUE(ContainsError(compound->Child(), parser::ErrTimeout));
  ASSERT_NE(compound->Data(), nullptr);
  EXPECT_EQ(compound->Data()->ToPretty().string_value, "; out timeout");

  // An answer that begins with an error (a leading model-not-available line is skipped for this test).
  r = z3.SolveSMTLibv2AndParseResult("; out (error \"line 1 column 5: unknown constant x\")");
  EXPECT_EQ(CauseText(r.err), "found errors: (error \"line 1 column 5: unknown constant x\")\n")
      << base::ErrorText(r.err);
  r = z3.SolveSMTLibv2AndParseResult(
      "; out (error \"line 4 column 1: model is not available\")\n; out (error \"line 5 column 1: bad\")");
  EXPECT_EQ(CauseText(r.err), "found errors: (error \"line 5 column 1: bad\")\n") << base::ErrorText(r.err);
}

TEST(Z3FakeTest, TimeOutKillsTheProcessAndTheNextQueryStartsANewOne) {
  Z3 z3(FakeProgram(), 1);
  auto start = std::chrono::steady_clock::now();
  SolveResult result = z3.SolveSMTLibv2("; out sat\n; sleep 30");
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(ContainsError(result.err, ErrTimeout)) << base::ErrorText(result.err);
  EXPECT_LT(elapsed, std::chrono::seconds(3));
  EXPECT_NE(DataText(result.err).find("sat"), std::string::npos) << DataText(result.err);

  result = z3.SolveSMTLibv2("; out sat\n; count");
  ASSERT_EQ(result.err, nullptr) << base::ErrorText(result.err);
  EXPECT_EQ(result.output, "sat\n0\n");

  // Written to the error stream, then out of time: a failure, not a time-out.
  result = z3.SolveSMTLibv2("; err boom\n; sleep 30");
  EXPECT_TRUE(ContainsError(result.err, ErrFailure)) << base::ErrorText(result.err);
  EXPECT_FALSE(model::errors::ContainsError(result.err, ErrTimeout));
}

TEST(Z3FakeTest, CrashedProcessIsRestartedOncePerQuery) {
  std::string flag = testing::TempDir() + "/crash-once-" + std::to_string(::getpid());
  std::filesystem::remove(flag);
  Z3 z3(FakeProgram(), 10);
  SolveResult result = z3.SolveSMTLibv2("; crash-once " + flag + "\n; out sat");
  EXPECT_EQ(result.err, nullptr) << base::ErrorText(result.err);
  EXPECT_EQ(result.output, "sat\n");
  std::filesystem::remove(flag);
}

TEST(Z3FakeTest, ProcessIsKeptAndAnswersAreCached) {
  Z3 z3(FakeProgram(), 10);
  // Solvers of one program share their kept processes, so count from the first answer.
  SolveResult first = z3.SolveSMTLibv2("; count\n; out a");
  ASSERT_EQ(first.err, nullptr);
  int base = std::stoi(first.output);
  SolveResult second = z3.SolveSMTLibv2("; count\n; out b");
  EXPECT_EQ(second.output, std::to_string(base + 1) + "\nb\n");  // the same process answered
  SolveResult cached = z3.SolveSMTLibv2("; count\n; out a");
  EXPECT_EQ(cached.output, first.output);  // from the cache, not asked again
  // Failures are not cached.
  EXPECT_NE(z3.SolveSMTLibv2("; err boom").err, nullptr);
  EXPECT_NE(z3.SolveSMTLibv2("; err boom").err, nullptr);
}

TEST(Z3FakeTest, HiddenQueriesAndAnswersStayOutOfLogsAndErrors) {
  std::ostringstream logged;
  log::SetOutput(logged);
  log::SetLevel(log::Level::Debug);
  log::HideSensitiveInformation = true;
  Z3 z3(FakeProgram(), 10);
  SolveResult ok = z3.SolveSMTLibv2("; out secret-answer\n(assert secret-query)");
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
  EXPECT_EQ(base::As<model::errors::InternalError>(result.err), nullptr);
}

TEST(Z3ArgumentsTest, EncodingFollowsTheVersion) {
  EXPECT_EQ(Z3Arguments("4.8.12")[2], "unicode=false");
  EXPECT_EQ(Z3Arguments("4.12.2")[2], "encoding=ascii");
  EXPECT_EQ(Z3Arguments("5.0.0")[2], "encoding=ascii");
  EXPECT_EQ(Z3Arguments("4.8.12"),
            (std::vector<std::string>{"-smt2", "-in", "unicode=false", "smt.relevancy=2", "sat.acce=true",
                                      "smt.arith.solver=6"}));
}

// ---- the installed solver ----

TEST(Z3RealTest, LocatesTheSolverAndReadsItsVersion) {
  auto program = LocateZ3();
  ASSERT_EQ(program.err, nullptr) << base::ErrorText(program.err);
  EXPECT_EQ(program.value.path.front(), '/');
  SolveResult version = NewZ3()->SolveSMTLibv2("(get-info :version)");
  ASSERT_EQ(version.err, nullptr) << base::ErrorText(version.err);
  EXPECT_EQ(version.output.rfind("(:version \"", 0), 0u) << version.output;
}

TEST(Z3RealTest, ReadsValuesOfEverySort) {
  auto z3 = NewZ3();
  auto quoted = parser::SMTLibv2StringFromGo("a\"(b\t\\u\xC3\xA9");
  ASSERT_EQ(quoted.err, nullptr);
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
  auto list = parser::SMTLibv2InterpretListValues(r.values["a"], false, 2, r.mappings);
  ASSERT_EQ(list.err, nullptr) << base::ErrorText(list.err);
  EXPECT_EQ(list.value[0]->Text(), "#x42");
  EXPECT_EQ(list.value[1]->Text(), "#x41");
  EXPECT_EQ(r.values["p"]->String(), "(mk-pair #x07 \"q\")");
  EXPECT_EQ(r.values["a,b"]->Text(), "#xff");
  EXPECT_EQ(r.values["e"]->Text(), "empty");
  EXPECT_EQ(r.values["f"]->String(), "(fp #b0 #x7f #b10000000000000000000000)");
  EXPECT_EQ(r.mappings["f"]->Items()[1]->Text(), "Float32");
}

TEST(Z3RealTest, UnsatUnknownAndErrorsAsAFreshProcessGivesThem) {
  auto z3 = NewZ3();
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
  fresh.IgnoreExitError = true;
  auto expected = executil::Run(fresh);
  ASSERT_EQ(expected.err, nullptr);
  for (int i = 0; i < 3; ++i) {
    SolveResult kept = z3->SolveSMTLibv2(bad + std::string(static_cast<size_t>(i), ' '));
    ASSERT_EQ(kept.err, nullptr) << base::ErrorText(kept.err);
    EXPECT_EQ(kept.output, expected.value->StdOut);
  }
  EXPECT_NE(expected.value->StdOut.find("line 2 column"), std::string::npos) << expected.value->StdOut;
}

TEST(Z3RealTest, ConcurrentCallersEachGetTheirOwnProcess) {
  auto z3 = NewZ3();
  std::vector<std::thread> threads;
  std::vector<std::string> answers(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        std::string query = "(declare-const x (_ BitVec 8))\n(assert (= x #x0" + std::to_string(t) +
                            "))\n(check-sat)\n(get-value (x))\n; " + std::to_string(i) + "\n";
        ParsedSolveResult r = z3->SolveSMTLibv2AndParseResult(query);
        if (r.err == nullptr && r.satisfiable) answers[static_cast<size_t>(t)] += r.values["x"]->Text();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    std::string one = "#x0" + std::to_string(t);
    EXPECT_EQ(answers[static_cast<size_t>(t)], one + one + one + one + one);
  }
}

}  // namespace
}  // namespace quillmark::solver
