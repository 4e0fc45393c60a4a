// The worker, its result channels, path solving and the coverage account, on
// program-model fixtures with a scripted solver.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/language/language.h"
#include "model/project.h"
#include "model/symbol.h"
#include "solver/chain.h"
#include "solver/solver.h"
#include "symbolicexecution/execution.h"
#include "symbolicexecution/test_paths.h"

namespace quillmark::symbolicexecution {
namespace {

namespace ast = model::ast;
namespace errors = model::errors;
using namespace model::ast::testing;  // NOLINT

// Answers queries from a script, one entry per query in order; the last
// entry repeats. An entry is an answer text, an error, or a raised failure.
class ScriptedSolver : public solver::Solver {
 public:
  // When several fields are set, raise wins over err, and err wins over text. An entry with raise
  // set gives its caller no return value at all.
  struct Answer {
    std::string text;
    base::ErrorPtr err;
    bool raise = false;
  };
  // The script must hold at least one entry. The lookup clamps to script_.size() - 1, which for an
  // empty vector would wrap to a huge index.
  explicit ScriptedSolver(std::vector<Answer> script, std::chrono::milliseconds delay = {})
      : script_(std::move(script)), delay_(delay) {}

  solver::SolveResult SolveSMTLibv2(std::string_view) override {
    // The counter goes up before anything can sleep, fail or raise, so calls counts the queries
    // asked, not the queries answered. The tests rely on this to show that a path was closed
    // without a question to the solver.
    size_t i = calls++;
    // With a script of one entry, the third query has i = 2 and min(2, 0) picks entry 0 again.
    // With three entries it picks entry 2.
    const Answer& a = script_[std::min(i, script_.size() - 1)];
    if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
    if (a.raise) base::Raise(base::NewError("scripted failure"));
    // An error comes back with an empty text, so a test cannot pass by reading an answer out of a
    // failed query.
    return {a.err ? "" : a.text, nullptr, a.err};
  }

  // The deadline is noted but not enforced: a delayed answer sleeps its full delay even when that
  // runs past until.
  solver::SolveResult SolveSMTLibv2Until(std::string_view formula, const solver::QueryDeadline& until) override {
    lastUntil = until;
    return SolveSMTLibv2(formula);
  }

  // Atomic because the queries come from the worker's thread once startWorker has run, while the
  // test owns the solver on another thread.
  std::atomic<size_t> calls{0};
  // The deadline the last query came with.
  solver::QueryDeadline lastUntil;

 private:
  std::vector<Answer> script_;
  std::chrono::milliseconds delay_;
};

// A bare "sat" without a model is enough here because the function "f" has no parameters whose
// values would have to be read back.
const ScriptedSolver::Answer kSat{"sat\n", nullptr};

// A record for the parameterless function "f" over a scripted solver.
struct Fixture {
  std::shared_ptr<quillmarkExecution> ex = std::make_shared<quillmarkExecution>();
  std::shared_ptr<ScriptedSolver> solver;
  ast::Scope scope = ast::NewScope();

  // Fills in by hand what the tests need of a record: solver, time budget and symbol. The budget
  // is in seconds while the delay per query is in milliseconds, so a test can make queries slow
  // against a short budget.
  explicit Fixture(std::vector<ScriptedSolver::Answer> script, std::chrono::milliseconds delay = {},
                   uint64_t timeoutSeconds = 30) {
    solver = std::make_shared<ScriptedSolver>(std::move(script), delay);
    ex->Solver = solver;
    ex->Configuration.TimeoutInSeconds = timeoutSeconds;
    ex->symbol = std::make_shared<model::Symbol>();
    ex->symbol->Function = Func("f");
  }

  // Schedules a path that evaluates one literal of its own and then ends;
  // the literal is pending with the given outcomes.
  std::shared_ptr<ast::Literal> addLiteralPath(NodeCoverage needs = NodeCoverageTrue) {
    // A new literal is made on every call, although the text is the same. The coverage maps tell
    // nodes apart by the node object, so paths added one after another keep separate outcomes.
    auto lit = Lit("1");
    // The two maps have to agree: the first holds which outcomes are still open, the second that
    // the node has any open at all. They are set directly because the fixture does not run
    // initNodeCoverages over a function body.
    ex->coverage.nodeCoverages[lit] = needs;
    ex->coverage.nodeCoveragePending[lit] = true;
    auto path = testing::functionPath();
    path->entryPoint = std::make_shared<PathItem>();
    path->entryPoint->Node = lit;
    ex->addPath(std::move(path));
    return lit;
  }
};

// One value as it came over a channel.
using Received = std::variant<ProjectTestPtr, base::ErrorPtr, std::shared_ptr<model::metrics::Symbol>>;

// Three things must hold: the error is an analysis problem, it contains the function's own
// time-out, and it is a warning. The solver's time-out for a single query is a different error and
// is not tested for here.
bool isTimeoutProblem(const base::ErrorPtr& err) {
  auto p = model::AsAnalyzeProblem(err);
  return p != nullptr && errors::ContainsError(err, errors::ErrTestGenerationTimedOut) &&
         p->Severity == errors::ProblemSeverityWarning;
}

TEST(Worker, StreamsTestsAndProblemsInOrderWithMetricsLast) {
  // The second path's query times out: a problem that does not end the
  // exploration; the third path's test has the same inputs as the first and
  // is dropped as a duplicate. The results arrive in the order they were
  // found, the metrics last (a watchdog reports a worker that never ends).
  Fixture f({kSat, {"", solver::ErrTimeout}, kSat});
  f.addLiteralPath();
  f.addLiteralPath();
  f.addLiteralPath();
  f.ex->startWorker();

  // The channel is read on a second thread so that the test's own thread is free to limit how long
  // it waits. Reading ends when Receive gives nothing.
  auto ordered = std::async(std::launch::async, [&] {
    std::vector<std::string> got;
    while (auto r = f.ex->ResultChannel.Receive()) {
      switch (r->kind) {
        case WorkerResult::Test:
          got.emplace_back("test");
          break;
        case WorkerResult::PartialTest:
          got.emplace_back("partial test");
          break;
        case WorkerResult::Problem:
          // The solver's time-out reads as one, with its seconds.
          if (!errors::ContainsError(r->problem, solver::ErrTimeout)) {
            got.emplace_back("problem");
          } else if (base::ErrorText(r->problem).find("the solver did not answer within 1 second") !=
                     std::string::npos) {
            got.emplace_back("solver timeout");
          } else {
            got.emplace_back("solver timeout without its seconds: " + base::ErrorText(r->problem));
          }
          break;
        case WorkerResult::Metrics:
          got.emplace_back("metrics");
          break;
      }
    }
    return got;
  });
  // ADD_FAILURE records the failure and lets the test go on, so the worker is still joined below.
  if (ordered.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the worker did not end";
  }
  // The reader above has already taken the streamed results, so this call finds no tests or
  // problems left. The coverage still open is part of its result all the same.
  auto rest = collectResults(*f.ex);  // joins the worker
  // All paths of a parameterless function give tests with the same, empty inputs. That is why the
  // third path, though satisfiable, adds no second "test".
  EXPECT_EQ(ordered.get(), (std::vector<std::string>{"test", "solver timeout", "metrics"}));
  EXPECT_TRUE(rest.tests.empty());
  EXPECT_TRUE(rest.problems.empty());
  // The duplicate costs a query as well: it can be recognised only after the path has been solved.
  EXPECT_EQ(f.solver->calls, 3U);
  EXPECT_EQ(rest.coveragePending, NodeCoverageTrue);  // the literal of the path whose query timed out
}

TEST(Worker, FatalErrorEndsTheExplorationAfterBeingSent) {
  // The single entry repeats, so a worker that went on to the second path would fail again. That
  // would show as a second problem and a second call.
  Fixture f({{"", solver::ErrFailure}});
  f.addLiteralPath();
  f.addLiteralPath();
  f.ex->startWorker();
  auto r = collectResults(*f.ex);
  ASSERT_EQ(r.problems.size(), 1U);
  EXPECT_TRUE(errors::ContainsError(r.problems[0], solver::ErrFailure));
  EXPECT_TRUE(r.tests.empty());
  EXPECT_EQ(f.solver->calls, 1U);
  ASSERT_NE(r.symbolMetrics, nullptr);
  // Neither literal was shown by a test, so their outcome stays in the account of what is open.
  EXPECT_EQ(r.coveragePending, NodeCoverageTrue);
}

TEST(Worker, RaisedFailureBecomesAProblemAndMetricsStillArrive) {
  // The third field makes the solver raise instead of returning an error, so the failure leaves
  // the query as an exception and has to be caught by the worker.
  Fixture f({{"", nullptr, true}});
  f.addLiteralPath();
  f.ex->startWorker();
  auto r = collectResults(*f.ex);
  ASSERT_EQ(r.problems.size(), 1U);
  EXPECT_TRUE(errors::ContainsError(r.problems[0], errors::ErrRecoverPanic));
  // The text of the raised error must survive the wrapping, since it is what tells a reader of the
  // problem what went wrong.
  EXPECT_NE(r.problems[0]->Message().find("scripted failure"), std::string::npos);
  ASSERT_NE(r.symbolMetrics, nullptr);
  EXPECT_GT(r.symbolMetrics->ExecutionTime, 0);
}

TEST(Worker, ExitsEarlyWhenOnlyErrorOutcomesArePending) {
  Fixture f({kSat});
  f.addLiteralPath();
  f.addLiteralPath(NodeCoverageErrorDivisionByZero);
  f.addLiteralPath(NodeCoverageErrorNilDereference);
  f.ex->startWorker();
  auto r = collectResults(*f.ex);
  // After the first path nothing but error outcomes is open: the other two
  // paths are closed as leftovers without being solved.
  EXPECT_EQ(r.tests.size(), 1U);
  EXPECT_EQ(f.solver->calls, 1U);
  // The open outcomes of the nodes are joined into one mask. The first literal's outcome is
  // missing from it because its test covered it.
  EXPECT_EQ(r.coveragePending, NodeCoverageErrorDivisionByZero | NodeCoverageErrorNilDereference);
  ASSERT_NE(r.symbolMetrics, nullptr);
  // Leftover paths count as closed too: one solved path and two unsolved ones make 3.
  EXPECT_EQ(r.symbolMetrics->ClosedPaths, 3U);
}

TEST(Worker, IntermediateProblemKeepsAnErrorOnlyNodeOpen) {
  // Without the mark the worker would stop after the first path.
  Fixture f({kSat});
  f.addLiteralPath();
  auto overflow = f.addLiteralPath(NodeCoverageErrorTypeOverflow);
  // The mark belongs to one node, but it keeps the whole exploration going: the third path, whose
  // node has no mark, is handled as well.
  f.ex->coverage.nodeCoverageIntermediateProblem[overflow] = true;
  f.addLiteralPath(NodeCoverageErrorTypeOverflow);
  f.ex->startWorker();
  auto r = collectResults(*f.ex);
  // The two later paths are handled; they show nothing new, so they end
  // without a question to the solver.
  EXPECT_EQ(r.pathEnds.alreadyCovered, 2U);
  EXPECT_EQ(f.solver->calls, 1U);
  EXPECT_EQ(r.tests.size(), 1U);
}

TEST(Worker, TimeOutEndsWithinTheBudgetWithOneProblem) {
  // Each query takes 400 ms and there are far more paths than fit into one
  // second: the exploration stops at the budget, not after every path (8 s;
  // the bound leaves room for a loaded machine).
  Fixture f({kSat}, std::chrono::milliseconds(400), 1);
  for (int i = 0; i < 20; i++) f.addLiteralPath();
  // The start is set here, right before the worker starts, because the budget and the time
  // measured below both count from it.
  f.ex->startTime = std::chrono::steady_clock::now();
  f.ex->startWorker();
  auto r = collectResults(*f.ex);
  auto took = std::chrono::steady_clock::now() - f.ex->startTime;
  EXPECT_LE(took, std::chrono::seconds(5));
  ASSERT_EQ(r.problems.size(), 1U);
  EXPECT_TRUE(isTimeoutProblem(r.problems[0])) << r.problems[0]->Message();
  // The first answer arrives after about 400 ms, well inside the one second, so at least one test
  // is expected even though the exploration is cut short.
  EXPECT_GE(r.tests.size(), 1U);
  EXPECT_LT(r.tests.size(), 20U);
}

TEST(Worker, BudgetBeyondTheClockIsNoDeadline) {
  // UINT64_MAX seconds do not fit the clock's time points. Adding them to the start would
  // overflow, so the deadline is expected to become the latest time point instead of one in the
  // past.
  Fixture f({kSat}, {}, UINT64_MAX);
  f.addLiteralPath();
  f.ex->startWorker();
  // The deadline is settled by the time startWorker returns, so it can be compared before the
  // results are collected.
  EXPECT_EQ(f.ex->deadline, std::chrono::steady_clock::time_point::max());
  auto r = collectResults(*f.ex);
  EXPECT_EQ(r.tests.size(), 1U);
  EXPECT_TRUE(r.problems.empty());
}

TEST(Worker, QueryPastTheDeadlineIsNotAskedAndEndsThePathWithTheTimeOut) {
  Fixture f({kSat});
  auto path = testing::functionPath();
  // The worker is not started in this test. The deadline is put 1 ms into the past so that the
  // query is already late when it is asked.
  f.ex->deadline = std::chrono::steady_clock::now() - std::chrono::milliseconds(1);
  auto a = f.ex->solveSMTLibv2(*path, "(check-sat)\n");
  EXPECT_TRUE(errors::ContainsError(a.err, errors::ErrTestGenerationTimedOut));
  // Checking the error alone would not be enough: the solver must not have been reached at all.
  EXPECT_EQ(f.solver->calls, 0U);
}

TEST(Worker, QueryEndsAtTheFunctionsDeadlineAtTheLatest) {
  Fixture f({kSat, kSat, kSat});
  auto path = testing::functionPath();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  f.ex->deadline = deadline;
  // The field until is what the caller asks for, and want is what the solver must receive: the
  // earlier of until and the function's deadline. With a deadline 2500 ms away, no wish gives
  // 2500, an hour later is cut to 2500, and 500 ms earlier stays at 2000.
  struct Case {
    solver::QueryDeadline until;
    solver::QueryDeadline want;
  } cases[] = {
      {std::nullopt, deadline},
      {deadline + std::chrono::hours(1), deadline},
      {deadline - std::chrono::milliseconds(500), deadline - std::chrono::milliseconds(500)},
  };
  for (const auto& c : cases) {
    // These queries must be asked before the deadline passes, or they would end with the time-out
    // instead of reaching the solver. The scripted solver answers without delay, so 2.5 seconds
    // leave ample room.
    EXPECT_EQ(f.ex->solveSMTLibv2(*path, "(check-sat)\n", c.until).err, nullptr);
    EXPECT_EQ(f.solver->lastUntil, c.want);
  }
}

TEST(Worker, IsFatalError) {
  // The time-out is found although it is wrapped in a compound error, so the check looks through
  // the chain and not just at the outermost error.
  EXPECT_FALSE(IsFatalError(errors::NewCompoundError(solver::ErrTimeout, nullptr, nullptr)));
  EXPECT_FALSE(IsFatalError(errors::NewInternalError(errors::ErrTestGenerationOutOfMemoryWithProgramData)));
  EXPECT_TRUE(IsFatalError(solver::ErrFailure));
  // The two time-outs are told apart here: one query that ran out of time lets other paths go on,
  // while a used-up function budget ends the exploration.
  EXPECT_TRUE(IsFatalError(errors::ErrTestGenerationTimedOut));
}

TEST(Worker, ExecutionTimeoutFallsBackTo600Seconds) {
  // Without a configuration there is no budget to read, and the fallback applies. A configured
  // value, such as the 30 below, replaces it.
  EXPECT_EQ(newQuillmarkExecution(nullptr)->ExecutionTimeout(), std::chrono::seconds(600));
  model::ProjectConfiguration c;
  c.TestGeneration.TimeoutInSeconds = 30;
  EXPECT_EQ(newQuillmarkExecution(&c)->ExecutionTimeout(), std::chrono::seconds(30));
}

// --- Skip rules of the entry point ---

std::shared_ptr<model::AnalyzeSymbol> analyzeSymbol(const ast::FunctionPtr& function) {
  // Builds the smallest input AnalyzeResult is given in these tests: a default configuration and a
  // symbol that carries the function. A test that needs a file or a body adds it afterwards.
  auto s = std::make_shared<model::AnalyzeSymbol>();
  s->Project = std::make_shared<model::Project>();
  s->Project->Configuration = std::make_shared<model::ProjectConfiguration>();
  s->Symbol = std::make_shared<model::Symbol>();
  s->Symbol->Function = function;
  return s;
}

// A fresh scope with its first level, as the driver hands it over.
ast::Scope analysisScope() {
  auto scope = ast::NewScope();
  scope.Push();
  return scope;
}

TEST(AnalyzeResult, FunctionsThatAreNotExploredGiveEmptyResults) {
  for (ast::Modifier m : {ast::ModifierVisibilityPrivate, ast::ModifierAbstract, ast::ModifierAnnotation,
                          ast::ModifierImplicit, ast::ModifierInitializer, ast::ModifierLocal}) {
    auto r = AnalyzeResult(analysisScope(), analyzeSymbol(Func("example/p//F", nullptr, m)));
    EXPECT_EQ(r.err, nullptr) << m.String();
    EXPECT_TRUE(r.tests.empty() && r.partialTests.empty() && r.problems.empty()) << m.String();
    // Missing metrics tell a function that was skipped from one that was explored without finding
    // anything, since a worker sends metrics even after a failure.
    EXPECT_EQ(r.symbolMetrics, nullptr) << m.String();
  }
}

TEST(AnalyzeResult, RaisedFailureWhilePreparingBecomesTheFunctionsProblem) {
  // A file of a language without adapter: looking the adapter up raises.
  auto s = analyzeSymbol(Func("example/p//F"));
  s->Symbol->Function->Body = std::make_shared<ast::StatementBlock>();
  s->Symbol->File = std::make_shared<model::ProjectFile>();
  s->Symbol->File->Language = model::language::LanguageC;
  auto r = AnalyzeResult(analysisScope(), s);
  // The raised failure is listed among the problems while err stays null, so a caller that looks
  // just at err would miss it.
  EXPECT_EQ(r.err, nullptr);
  ASSERT_EQ(r.problems.size(), 1U);
  EXPECT_TRUE(errors::ContainsError(r.problems[0], errors::ErrRecoverPanic)) << r.problems[0]->Message();
  EXPECT_TRUE(r.tests.empty());
  // The failure came before any exploration, so there are no metrics, unlike a failure raised
  // inside the worker.
  EXPECT_EQ(r.symbolMetrics, nullptr);
}

// --- Solving and registration ---

TEST(Solve, ProblemForEveryPathResult) {
  const std::pair<PathResult, std::string_view> cases[] = {
      {PathResultAssertViolation, errors::RuntimeExceptionAssertionViolation},
      {PathResultAssumeViolation, errors::RuntimeExceptionAssumptionViolation},
      {PathResultDivisionByZero, errors::RuntimeExceptionDivideByZero},
      {PathResultIndexOutOfRange, errors::RuntimeExceptionIndexOutOfRange},
      {PathResultLengthOutOfRange, errors::RuntimeExceptionLengthOutOfRange},
      {PathResultNilDereference, errors::RuntimeExceptionNilDereference},
      {PathResultOverflowAddition, errors::RuntimeExceptionOverflowAddition},
      {PathResultOverflowDivision, errors::RuntimeExceptionOverflowDivision},
      {PathResultOverflowMultiplication, errors::RuntimeExceptionOverflowMultiplication},
      {PathResultOverflowNegation, errors::RuntimeExceptionOverflowNegation},
      {PathResultOverflowSubtraction, errors::RuntimeExceptionOverflowSubtraction},
      {PathResultNegativeShift, errors::RuntimeExceptionNegativeShift},
  };
  // The second argument is null in all these cases, so the listed results need nothing besides
  // their kind to form a problem.
  for (const auto& [result, text] : cases) {
    auto p = problemForPathResult(result, nullptr);
    ASSERT_EQ(p.err, nullptr) << text;
    EXPECT_EQ(p.value->Text, text);
    EXPECT_EQ(p.value->Severity, errors::ProblemSeverityCritical);
  }
  // The remaining values have three different errors: a path that ended well has no problem, an
  // exception cannot be described without the argument that is null here, and 14 is not a known
  // path result.
  EXPECT_TRUE(errors::ContainsError(problemForPathResult(PathResultOK, nullptr).err,
                                    errors::ErrNoProblemForPathResult));
  EXPECT_TRUE(errors::ContainsError(problemForPathResult(PathResultException, nullptr).err,
                                    errors::ErrArgumentIsNil));
  EXPECT_TRUE(errors::ContainsError(problemForPathResult(static_cast<PathResult>(14), nullptr).err,
                                    errors::ErrUnknownPathResult));
}

// The value decides the test's inputs and the number of problems decides its result. Two calls can
// therefore agree on the inputs and differ in the result.
ProjectTestPtr testWithArgument(const std::string& value, size_t problems) {
  auto t = std::make_shared<model::ProjectTest>();
  t->Data.Arguments.push_back(Lit(value));
  t->Result = std::make_shared<model::ProjectTestResult>();
  for (size_t i = 0; i < problems; i++) {
    t->Result->Problems.push_back(problemForPathResult(PathResultDivisionByZero, nullptr).value);
  }
  return t;
}

TEST(Solve, RegisterTestFindsDuplicatesAndConflictingResults) {
  quillmarkExecution ex;
  EXPECT_FALSE(ex.registerTest(testWithArgument("1", 0)).value);
  EXPECT_FALSE(ex.registerTest(testWithArgument("2", 0)).value);
  // This is a new object with equal content, so duplicates are found by comparing inputs and
  // results, not by identity.
  auto again = ex.registerTest(testWithArgument("1", 0));
  EXPECT_EQ(again.err, nullptr);
  EXPECT_TRUE(again.value);
  // The same input "2" now comes with one problem instead of none. One input cannot have two
  // outcomes, so this is a fatal error and not a duplicate.
  auto conflicting = ex.registerTest(testWithArgument("2", 1));
  EXPECT_TRUE(errors::ContainsError(conflicting.err, errors::ErrTooManyResults));
  EXPECT_TRUE(IsFatalError(conflicting.err));
  // Neither the repeated test nor the conflicting one adds an entry.
  EXPECT_EQ(ex.foundCases.size(), 2U);
}

TEST(Solve, AssumeViolatedPathGivesNoTestAndNoCoverage) {
  Fixture f({kSat});
  auto lit = Lit("1");
  f.ex->coverage.nodeCoverages[lit] = NodeCoverageTrue;
  f.ex->coverage.nodeCoveragePending[lit] = true;
  auto path = testing::functionPath();
  path->Cover(lit, NodeCoverageTrue);
  path->symbolAssumptionViolated = true;
  auto r = f.ex->solveCompletePathAndSendTest(*path, PathResultOK);
  EXPECT_EQ(r.err, nullptr);
  EXPECT_FALSE(r.value);
  // The outcome the path covered is still open, so a later path that keeps the assumption can show
  // it with a test.
  EXPECT_EQ(f.ex->coverage.nodeCoverages[lit], NodeCoverageTrue);
  EXPECT_TRUE(f.ex->coverage.nodeCoveragePending.contains(lit));
}

TEST(Solve, UnsatisfiablePathIsNoError) {
  Fixture f({{"unsat\n", nullptr}});
  auto lit = Lit("1");
  f.ex->coverage.nodeCoverages[lit] = NodeCoverageTrue;
  auto path = testing::functionPath();
  // The path needs an outcome that is still open. Otherwise it would be dropped before the query
  // and the unsat answer would not be seen.
  path->Cover(lit, NodeCoverageTrue);
  auto r = f.ex->solveCompletePathAndSendTest(*path, PathResultOK);
  EXPECT_EQ(r.err, nullptr);
  EXPECT_FALSE(r.value);
  EXPECT_EQ(f.solver->calls, 1U);
}

// A path that shows nothing a test has not shown is dropped before its
// model query: feasible or not, it would give no test.
TEST(Solve, PathWithoutNewCoverageIsDropped) {
  Fixture f({kSat});
  auto lit = Lit("1");
  f.ex->coverage.nodeCoverages[lit] = NodeCoverageFullyCovered;
  auto path = testing::functionPath();
  path->Cover(lit, NodeCoverageTrue);
  // Ending with a problem does not save the path: even as a division by zero it is dropped,
  // because the one node it covers has nothing left to show.
  auto r = f.ex->solveCompletePathAndSendTest(*path, PathResultDivisionByZero);
  EXPECT_EQ(r.err, nullptr);
  // A path dropped this way gives true, whereas the unsatisfiable path and the one with a violated
  // assumption give false. All three come without an error.
  EXPECT_TRUE(r.value);
  EXPECT_EQ(f.solver->calls, 0U);
  EXPECT_EQ(f.ex->pathEnds.alreadyCovered, 1U);
}

TEST(Solve, SolvedPathCarriesItsOwnProblemLast) {
  Fixture f({kSat});
  auto path = testing::functionPath();
  // Solved, and then closed without a test.
  path->symbolAssumptionViolated = true;
  path->problems.push_back(problemForPathResult(PathResultNilDereference, nullptr).value);
  auto r = f.ex->solveCompletePathAndSendTest(*path, PathResultDivisionByZero);
  EXPECT_EQ(r.err, nullptr);
  EXPECT_FALSE(r.value);
  EXPECT_EQ(f.solver->calls, 1U);
  // The path carries its own problem after those it met on the way.
  ASSERT_EQ(path->problems.size(), 2U);
  EXPECT_EQ(path->problems[1]->Text, errors::RuntimeExceptionDivideByZero);
}

// Answers a query that carries goals (soft constraints, minimisation) with
// the solver's time-out and every other query with the real solver; notes
// for each query whether it had goals and whether it came with a deadline of
// its own (before the function's).
class GoalsOutOfTimeSolver : public solver::Solver {
 public:
  explicit GoalsOutOfTimeSolver(std::chrono::steady_clock::time_point functionDeadline)
      : functionDeadline(functionDeadline) {}
  solver::SolveResult SolveSMTLibv2(std::string_view formula) override {
    return SolveSMTLibv2Until(formula, std::nullopt);
  }
  solver::SolveResult SolveSMTLibv2Until(std::string_view formula, const solver::QueryDeadline& until) override {
    // Goals are recognised by their commands in the query's text, so this solver depends on how
    // the query is written out.
    const bool goals =
        formula.find("(minimize") != std::string_view::npos || formula.find("(assert-soft") != std::string_view::npos;
    // The comparison is strict: a query that carries exactly the function's deadline counts as
    // having none of its own.
    asked.emplace_back(goals, until.has_value() && *until < functionDeadline);
    // The time-out is returned at once instead of being waited for, which keeps the test fast
    // whatever share of the budget the goals get.
    if (goals) return {"", nullptr, errors::NewInternalError(solver::ErrTimeout)};
    return real->SolveSMTLibv2(formula);
  }
  std::chrono::steady_clock::time_point functionDeadline;
  // One pair per query, in the order asked: first whether it had goals, then whether it had an
  // earlier deadline of its own.
  std::vector<std::pair<bool, bool>> asked;
  std::shared_ptr<solver::Solver> real = solver::DefaultSolver();
};

TEST(Solve, GoalsPastTheirShareGiveWayToTheModelFoundWithoutThem) {
  quillmarkExecution ex;
  // Ten minutes are far more than the test needs, so the function's own deadline does not
  // interfere and a share of the budget ends clearly before it.
  ex.deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  auto solver = std::make_shared<GoalsOutOfTimeSolver>(ex.deadline);
  ex.Solver = solver;
  ex.symbol = std::make_shared<model::Symbol>();
  ex.symbol->Function = Func("f");
  auto path = testing::functionPath();
  auto x = ex.createDeclaration(*path, "x", Int32(), nullptr);
  ASSERT_EQ(x.err, nullptr) << base::ErrorText(x.err);
  auto variable = std::dynamic_pointer_cast<ast::Variable>(x.value);
  ASSERT_NE(variable, nullptr);
  // The declared variable has to be listed as an argument of the path as well, because the test's
  // arguments are built from that list.
  path->parameters.Arguments.push_back(variable);
  auto above = std::make_shared<ast::ExpressionBinary>();
  above->X = x.value;
  above->Operator = BinOp(">");
  above->Y = Lit("5");
  ex.addConstraint(*path, above);

  auto test = ex.solvePath(*path, PathResultOK);
  ASSERT_EQ(test.err, nullptr) << base::ErrorText(test.err);
  ASSERT_EQ(test.value->Data.Arguments.size(), 1U);
  auto value = std::dynamic_pointer_cast<ast::Literal>(test.value->Data.Arguments[0]);
  ASSERT_NE(value, nullptr);
  // Any value above 5 is right. The smallest, 6, cannot be expected, since the query that would
  // have minimised it timed out.
  EXPECT_GT(std::stoll(value->Value), 5);
  // The query with goals within its share, then the path without goals and
  // without a deadline of its own; no second round.
  const std::vector<std::pair<bool, bool>> expected{{true, true}, {false, false}};
  EXPECT_EQ(solver->asked, expected);
  // The goals are taken off the path itself, so a further query on it would not spend time on them
  // again.
  EXPECT_TRUE(path->optimizations.empty());
}

// --- Coverage ---

TEST(Coverage, InitialCoverageOfOperators) {
  // Signed operands can overflow, which makes the order of a subtraction matter: a - 0 keeps its
  // value, but 0 - a overflows for the smallest int, so only the second has an overflow outcome.
  auto i32 = Var("a", Int32());
  auto u32 = Var("u", Prim("int", 32, true));
  auto f64 = Var("x", Prim("float", 64));
  auto bin = [](ast::ExpressionPtr x, std::string_view op, ast::ExpressionPtr y) {
    auto b = std::make_shared<ast::ExpressionBinary>();
    b->X = std::move(x);
    b->Operator = BinOp(op);
    b->Y = std::move(y);
    return b;
  };
  auto un = [](std::string_view op, ast::ExpressionPtr x) {
    auto u = std::make_shared<ast::ExpressionUnary>();
    u->Operator = UnOp(op);
    u->X = std::move(x);
    return u;
  };
  // The numbers are sums of outcome bits: 1 true, 2 false, 16 division by zero, 32 overflow, 64
  // nil dereference. So a / b on signed ints is 1 + 16 + 32 = 49. Signed division overflows just
  // for the smallest value divided by -1, so a constant that rules this out, such as 7 on the left
  // or 2 on the right, leaves 17. The zero-divisor bit stays even for the constant divisor 2.
  const std::pair<ast::NodePtr, NodeCoverage> cases[] = {
      {bin(i32, "/", i32), 49},
      {bin(i32, "/", Lit("2")), 17},
      {bin(Lit("-2147483648"), "/", i32), 49},
      {bin(Lit("7"), "/", i32), 17},
      {bin(i32, "/", Lit("-1")), 49},
      {bin(u32, "/", u32), 17},
      {bin(f64, "/", f64), 1},  // floats have no division traps
      {bin(f64, "rem", f64), 1},
      {bin(i32, "+", Lit("0")), 1},
      {bin(Lit("0"), "+", i32), 1},
      {bin(i32, "-", Lit("0")), 1},
      {bin(Lit("0"), "-", i32), 33},
      {bin(i32, "*", Lit("1")), 1},
      {bin(i32, "*", i32), 33},
      {bin(f64, "+", f64), 1},
      {bin(i32, "<", i32), 3},
      {bin(i32, "rem", i32), 17},
      {bin(i32, "<<", i32), NodeCoverageTrue | NodeCoverageErrorOutOfRange},  // a negative count traps
      {un("-", i32), 33},
      {un("-", u32), 1},
      {un("!", i32), 3},
      {un("*", i32), 65},
      {un("x++", i32), 33},
      {Int32(), 0},
      {Func("g"), 1},
  };
  quillmarkExecution ex;
  auto scope = ast::NewScope();
  for (const auto& [node, want] : cases) {
    auto got = ex.coverage.initialCoverageOfNode(scope, node);
    ASSERT_EQ(got.err, nullptr) << node->String();
    EXPECT_EQ(got.value, want) << node->String();
  }
}

TEST(Coverage, InitialCoverageOfIndexing) {
  auto index = [](ast::TypePtr t, ast::ExpressionPtr i) {
    auto n = std::make_shared<ast::ExpressionIndex>();
    n->Element = Var("e", std::move(t));
    n->Index = std::move(i);
    return n;
  };
  // With a fixed size the array has no nil outcome, and an index known to be inside it has no
  // range outcome either. For size 4, index 3 leaves 1 and an unknown index gives 1 + 128 = 129,
  // against 1 + 64 + 128 = 193 without a size.
  auto fixed = Array(Int32());
  fixed->Size = 4;
  const std::pair<ast::NodePtr, NodeCoverage> cases[] = {
      {index(Map(Int32(), Int32()), Var("k", Int32())), 67},
      {index(Array(Int32()), Var("i", Int32())), 193},
      {index(fixed, Lit("3")), 1},
      {index(fixed, Var("i", Int32())), 129},
      {index(Prim("string", 0), Var("i", Int32())), 129},
  };
  quillmarkExecution ex;
  auto scope = ast::NewScope();
  for (const auto& [node, want] : cases) {
    auto got = ex.coverage.initialCoverageOfNode(scope, node);
    ASSERT_EQ(got.err, nullptr) << node->String();
    EXPECT_EQ(got.value, want) << node->String();
  }
  // An int cannot be indexed, so the node is refused with an error instead of getting an empty
  // mask, which would read as nothing left to cover.
  auto bad = ex.coverage.initialCoverageOfNode(scope, index(Int32(), Lit("0")));
  EXPECT_TRUE(errors::ContainsError(bad.err, errors::ErrUnsupportedASTNode));
}

TEST(Coverage, StrikingOffBothOutcomesEndsPending) {
  quillmarkExecution ex;
  auto scope = ast::NewScope();
  auto condition = std::make_shared<ast::ExpressionBinary>();
  condition->X = Var("a", Int32());
  condition->Operator = BinOp("<");
  condition->Y = Var("b", Int32());
  ASSERT_EQ(ex.coverage.initNodeCoverages(scope, condition, true), nullptr);
  EXPECT_EQ(ex.coverage.nodeCoverage(condition), NodeCoverageTrue | NodeCoverageFalse);
  EXPECT_TRUE(ex.coverage.nodeCoveragePending.contains(condition));
  // Entering the same tree again changes nothing.
  ex.coverage.nodeCoverages[condition] = NodeCoverageFalse;
  ASSERT_EQ(ex.coverage.initNodeCoverages(scope, condition, true), nullptr);
  EXPECT_EQ(ex.coverage.nodeCoverage(condition), NodeCoverageFalse);
  // Both outcomes are opened again, because the check of the second entry above had removed one of
  // them.
  ex.coverage.nodeCoverages[condition] = NodeCoverageTrue | NodeCoverageFalse;

  auto thenPath = testing::functionPath();
  thenPath->Cover(condition, NodeCoverageTrue);
  // The result tells whether the path struck off anything new. The same path a second time gives
  // false, as its outcome is already gone.
  EXPECT_TRUE(ex.coverage.updateCoverage(*thenPath));
  EXPECT_FALSE(ex.coverage.updateCoverage(*thenPath));
  // One of two outcomes is still open, so the node stays pending until the other branch is shown
  // too.
  EXPECT_TRUE(ex.coverage.nodeCoveragePending.contains(condition));
  auto elsePath = testing::functionPath();
  elsePath->Cover(condition, NodeCoverageFalse);
  EXPECT_TRUE(ex.coverage.updateCoverage(*elsePath));
  EXPECT_EQ(ex.coverage.nodeCoverage(condition), NodeCoverageFullyCovered);
  EXPECT_FALSE(ex.coverage.nodeCoveragePending.contains(condition));

  // A node that was not entered raises instead of counting as covered, so a forgotten
  // initialisation is noticed.
  EXPECT_TRUE(RaisesWith([&] { (void)ex.coverage.nodeCoverage(Lit("9")); }, errors::ErrUnknownNode));
}

TEST(Coverage, NeedsCoverageWhileAnIntermediateProblemIsOpen) {
  quillmarkExecution ex;
  auto node = Lit("1");
  auto origin = Lit("2");
  ex.coverage.nodeCoverages[node] = NodeCoverageFullyCovered;
  auto path = testing::functionPath();
  EXPECT_FALSE(ex.coverage.needsCoverage(*path, node, NodeCoverageErrorNilDereference));
  // Asked with FullyCovered, which names no open outcome, the answer is yes even though the node
  // has nothing left to show.
  EXPECT_TRUE(ex.coverage.needsCoverage(*path, node, NodeCoverageFullyCovered));
  auto problem = problemForPathResult(PathResultOverflowAddition, nullptr).value;
  // Three links are needed: the path carries the problem, problemOrigin leads from that problem to
  // its node, and the node has the mark. The map is looked up with the same problem object the
  // path holds.
  path->problems.push_back(problem);
  path->problemOrigin[problem] = origin;
  ex.coverage.nodeCoverageIntermediateProblem[origin] = true;
  // The covered node and the outcome are the same as in the first check, so the answer changed
  // because of the path's open problem alone.
  EXPECT_TRUE(ex.coverage.needsCoverage(*path, node, NodeCoverageErrorNilDereference));
}

TEST(Coverage, StringForm) {
  EXPECT_EQ(NodeCoverageString(0), "[]");
  // 65 is 64 + 1. Every name is followed by a comma, the last one included, and the names come in
  // the order of their bits, lowest first.
  EXPECT_EQ(NodeCoverageString(65), "[NodeCoverageTrue,NodeCoverageErrorNilDereference,]");
}

// Why a function got no tests, from how its paths ended; nothing when it got
// a test, failed outright or has only problems (they say why).
TEST(NoTestsReason, NamesHowThePathsEnded) {
  // What the test and the problem contain does not matter here. The reason depends on which lists
  // are filled and on the counts of path ends.
  auto test = std::make_shared<model::ProjectTest>();
  auto problem = base::NewError("some problem");
  struct Case {
    const char* name;
    AnalyzeResultValue result;
    std::string want;
  };
  AnalyzeResultValue tested;
  tested.tests.push_back(test);
  // The infeasible paths must not lead to a reason, because one test is enough to make the reason
  // empty.
  tested.pathEnds.infeasible = 3;
  AnalyzeResultValue failed;
  failed.err = problem;
  AnalyzeResultValue skipped;
  // This text is handed back word for word, ahead of the reason for a function where no path
  // ended.
  skipped.notExplored = "private: reached through its callers";
  AnalyzeResultValue nothing;
  AnalyzeResultValue infeasible;
  infeasible.pathEnds.infeasible = 2;
  AnalyzeResultValue problems;
  problems.problems.push_back(problem);
  AnalyzeResultValue partial;
  partial.partialTests.push_back(test);
  // The name of the first such call is worked into the reason. The mixed case leaves it unset and
  // its reason names no call.
  partial.firstPartialCall = "java.lang.String.format";
  AnalyzeResultValue mixed;
  // Three kinds of ending are combined here. Problems alone give no reason, but beside other
  // endings they are named too, and the parts are joined with a comma and a final "or".
  mixed.problems.push_back(problem);
  mixed.partialTests.push_back(test);
  mixed.pathEnds.duplicates = 1;
  std::vector<Case> cases = {
      {"a test", tested, ""},
      {"an error", failed, ""},
      {"problems only", problems, ""},
      {"not explored", skipped, "private: reached through its callers"},
      {"no path ended", nothing, "no path reached the end of the function"},
      {"infeasible", infeasible, "every path ended without inputs the solver's model allows"},
      {"partial", partial,
       "every path ended at a call the model does not run, first java.lang.String.format (such paths give no test)"},
      {"mixed", mixed,
       "every path ended with a problem (listed above), at code the model does not run (such paths give no test) or "
       "showing nothing an earlier path had not shown"},
  };
  for (const Case& c : cases) EXPECT_EQ(NoTestsReason(c.result), c.want) << c.name;
}

}  // namespace
}  // namespace quillmark::symbolicexecution
