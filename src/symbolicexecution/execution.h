// The engine record of one analysed function and the operations through
// which every part of the engine reaches it. Internal to the engine: the
// driver and the language server use analyze.h.
//
// One record exists per analysed function. It is built on the caller's
// thread, and from the moment the worker starts it is read and written by the
// worker thread alone: every path of the function, however it was forked,
// works against the same record, so coverage, found tests, caches and metrics
// are per function. The caller only receives from the result channel and,
// after it is closed, reads the pending coverage.
//
// Node handlers are free functions with one contract (handlers.h); the
// operations here are the record's own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/channel.h"
#include "base/error.h"
#include "base/result.h"
#include "base/thread.h"
#include "model/analyze.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/flow/graph.h"
#include "model/metrics/symbol.h"
#include "model/project.h"
#include "model/projecttest.h"
#include "model/symbol.h"
#include "parser/smtlibv2.h"
#include "solver/solver.h"
#include "solver/z3.h"
#include "symbolicexecution/analyze.h"
#include "symbolicexecution/coverage.h"
#include "symbolicexecution/node_coverage.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/scheduler.h"

namespace quillmark::language {
class Adapter;
class RuntimeProblem;
}  // namespace quillmark::language

namespace quillmark::symbolicexecution {

// How a finished path ended; decides the expected outcome of its test.
enum PathResult : int8_t {
  PathResultOK = 0,
  PathResultAssertViolation = 1,
  PathResultAssumeViolation = 2,
  PathResultDivisionByZero = 3,
  PathResultException = 4,
  PathResultIndexOutOfRange = 5,
  PathResultLengthOutOfRange = 6,
  PathResultNilDereference = 7,
  PathResultOverflowAddition = 8,
  PathResultOverflowDivision = 9,
  PathResultOverflowMultiplication = 10,
  PathResultOverflowNegation = 11,
  PathResultOverflowSubtraction = 12,
  PathResultNegativeShift = 13,
};

// Why a path was closed without a test.
inline constexpr const char* PathClosedReasonUNSAT = "unsat";
inline constexpr const char* PathClosedReasonCovered = "covered";
inline constexpr const char* PathClosedReasonTimeout = "timeout";
inline constexpr const char* PathClosedReasonLeftover = "leftover";
inline constexpr const char* PathClosedReasonDuplicate = "duplicate";
inline constexpr const char* PathClosedReasonAssumeViolated = "assume-violated";

// The optional debugging trace of an exploration (tracelog.h).
class TraceLog;
// A recognised counting loop over an array (the loop handling's record).
struct simpleLoop;

// The answer of the solver to one path query.
struct SolveAnswer {
  bool sat = false;
  parser::Values values;
  parser::Mappings mappings;
};

// One result of an exploration, as the worker sends it.
struct WorkerResult {
  enum Kind : uint8_t { Test, PartialTest, Problem, Metrics };
  Kind kind = Test;
  ProjectTestPtr test;                              // Test, PartialTest
  base::ErrorPtr problem;                           // Problem
  std::shared_ptr<model::metrics::Symbol> metrics;  // Metrics
};

struct HandlerResult;

class quillmarkExecution {
 public:
  // --- Result channel (unbuffered, one receiver): tests, partial tests and
  // problems in the order they are found, then the metrics; closed by the
  // worker after the metrics ---
  base::Channel<WorkerResult> ResultChannel;

  // Answers every query of this function; no other part of the engine talks
  // to the solver. Each query carries its own deadline, never later than the
  // function's (solveSMTLibv2).
  std::shared_ptr<solver::Solver> Solver;
  // A first-in first-out queue until the analysis puts the scheduler of its
  // allocator in place.
  std::unique_ptr<symbolicexecution::Scheduler> Scheduler = NewFIFO();

  std::shared_ptr<model::Symbol> symbol;
  // Set for an instance method of an abstract class, explored on an object
  // of a concrete subclass through a forwarder (the analysed function): the
  // object's class, and the method the forwarder calls.
  model::ast::TypeStructPtr objectClass;
  model::ast::FunctionPtr inheritedMethod;
  // The symbol the tests are reported for, when it is not the analysed
  // function's (the inherited method a forwarder calls): a test's values
  // keep the types that differ from that symbol's declarations.
  std::shared_ptr<model::Symbol> reportedSymbol;
  // The type arguments the object's class gives the inherited method's
  // generic class, reported with each test as the method's own.
  model::ast::Types inheritedTypeArguments;
  language::Adapter* languageAdapter = nullptr;
  // Whether nil slices behave as empty ones in the analysed function's
  // language, as its adapter says: indexing a nil slice is then out of range,
  // not a dereference.
  bool nilSlicesAreEmpty = false;
  // Whether a test may hold arrays longer than an input's, as the adapter
  // says: a path whose results need them is solved again with the lengths
  // the code gave them (solvePath).
  bool madeArraysWritten = false;

  std::shared_ptr<model::ast::flow::ControlFlowGraph> controlFlowGraph;
  bool isControlFlowAnalysisSupported = false;

  // Tests registered so far, by the checksum of their data.
  std::map<std::string, ProjectTestPtr> foundCases;
  // The paths that ended without a test and without a problem, by why.
  PathEndsWithoutTest pathEnds;
  // The library function (dotted) whose missing body ended the first
  // partial path.
  std::string firstPartialCall;
  model::ProjectConfigurationTestGeneration Configuration;
  // The outcomes the function's nodes still have to show (node_coverage.cpp).
  CoverageTracker coverage{Configuration};
  // Whether sensitive information (query texts, values) must stay out of
  // errors and files.
  bool hideSensitiveInformation = false;
  std::shared_ptr<model::metrics::Symbol> metrics = std::make_shared<model::metrics::Symbol>();
  std::shared_ptr<TraceLog> traceLog;
  // Recognised counting loops, per loop statement.
  std::map<model::ast::NodePtr, std::shared_ptr<simpleLoop>> simpleLoopCache;
  // Iterations a loop may start before its path ends with the loop-depth
  // problem; 0: ExecutionMaxLoopDepth.
  int64_t loopDepthLimit = 0;
  // What the probes of arithmetic overflows with every variable free
  // answered (possible or not), by the probe's form up to its variables'
  // names (smtlib::FormUpToDeclaredNames).
  std::map<std::string, bool> overflowProbeAnswers;
  size_t overflowProbeFormBytes = 0;
  // Whether an arithmetic overflow, which wraps around, opens no path of its
  // own: the path goes on with the wrapped value alone.
  bool overflowOpensNoPath = false;
  // Whether the side of a fork whose other side is infeasible goes on without
  // a check of its own: it is as feasible as the path before the fork. Only
  // where every path that is kept is checked at its end.
  bool forcedSidesUnchecked = false;
  // Whether the goals of a path's model query ran out of their share of the
  // time: the function's later paths are solved without goals.
  bool goalsGaveWay = false;

  // When the exploration of the function must end (set by the worker from
  // the configured time-out); every query ends by then.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();

  // --- Worker and streams (worker.cpp) ---
  // When the preparation of the function began; the exploration time counts
  // from here.
  std::chrono::steady_clock::time_point startTime = std::chrono::steady_clock::now();
  // The worker; joined by collectResults, which every started record must
  // reach.
  base::Thread workerThread;

  // Starts the worker thread on the scheduled paths.
  void startWorker();
  // The worker's body: explores paths until the scheduler is empty, the
  // deadline passed, a fatal error came or only error outcomes are left;
  // always ends with the metrics and the closed channel, also after a raised
  // failure.
  void runWorker();
  // The configured exploration time of the function.
  [[nodiscard]] std::chrono::seconds ExecutionTimeout() const;
  [[nodiscard]] std::unique_ptr<Path> clone(Path& path);
  void addPath(std::unique_ptr<Path> path);
  [[nodiscard]] std::unique_ptr<Path> nextPath();
  void addConstraint(Path& path, const model::ast::NodePtr& constraint);
  void emptyScheduler(const std::string& reason);
  void sendProblem(const base::ErrorPtr& err);
  // Ends the path without a test; a feasible path reports the problem, and
  // the function's other paths are explored on.
  [[nodiscard]] HandlerResult endPathAsUnsupported(Path& path, const base::ErrorPtr& problem);
  // Before a field write through a class pointer: see assignment.cpp.
  [[nodiscard]] base::ErrorPtr ensureWriteKeepsTheClass(Path& path, const model::ast::ExpressionPtr& target);
  [[nodiscard]] base::ErrorPtr writePartBack(Path& path, const Path::PartReceiver& part,
                                             const model::ast::VariablePtr& v);
  [[nodiscard]] base::ErrorPtr writeArrayPlaceBack(Path& path, const Path::ArrayPlace& place,
                                                   const model::ast::VariablePtr& v);
  void sendMetrics();
  [[nodiscard]] base::ErrorPtr validateAndSendTest(Path& path, const ProjectTestPtr& test, bool isPartial);
  [[nodiscard]] base::ErrorPtr sendTest(model::ast::Scope& scope, const ProjectTestPtr& test, bool isPartial);
  void close();

  // --- Static initialisation (static_snapshot.cpp) ---
  // What runs before the function's body for the static initialisation
  // initializers: the assignments of the values it leaves, taken once per
  // class and shared by every function, or initializers themselves when
  // those values are not one fixed outcome. Never fails: every reason not to
  // take the values keeps initializers.
  // When the initialisation alone took the whole time-out, the function
  // ends at once with the time-out (staticInitializationTimedOut).
  [[nodiscard]] std::vector<model::ast::StatementPtr> staticInitialization(
      model::ast::Scope& scope, const std::vector<model::ast::StatementPtr>& initializers);
  bool staticInitializationTimedOut = false;
  // The static fields whose initial value the model cannot know
  // (relevantStaticInitializersForFunction): a path that reads one ends as
  // unsupported.
  std::set<std::string> unknownStaticFields;
  // Per switch statement, how often the questions about the numbers of its
  // cases its subject can take settled them, and how often not
  // (statement_conditional.cpp).
  std::map<model::ast::NodePtr, std::pair<int64_t, int64_t>> switchValueAnswers;

  // --- Path solving and test registration (solve.cpp) ---
  [[nodiscard]] base::Result<bool> isPathSAT(Path& path);
  [[nodiscard]] base::Result<bool> isPathSATAndRecordIntermediateProblem(Path& path, PathResult pathResult,
                                                                         const model::ast::NodePtr& n);
  [[nodiscard]] base::Result<bool> solvePathAndSendTest(Path& path, PathResult pathResult, bool isPartial);
  [[nodiscard]] base::Result<bool> solveCompletePathAndSendTest(Path& path, PathResult pathResult);
  [[nodiscard]] base::ErrorPtr solvePartialPathAndSendTest(Path& path);
  // Solves in two rounds of goals; goals that take more than their share of
  // the time left give way to the model found without them.
  [[nodiscard]] base::Result<ProjectTestPtr> solvePath(Path& path, PathResult pathResult);
  // One query for the path's test; a query that carries goals ends at
  // goalsUntil.
  [[nodiscard]] base::Result<ProjectTestPtr> solvePathDirectly(Path& path, PathResult pathResult,
                                                               const solver::QueryDeadline& goalsUntil = std::nullopt);
  // Asks formula, within the function's time and, when given, by until.
  [[nodiscard]] base::Result<SolveAnswer> solveSMTLibv2(Path& path, const std::string& formula,
                                                        const solver::QueryDeadline& until = std::nullopt);
  // Which of the numbers of candidates (each with a literal of v's integral
  // type) the version v can take on the path: each question asks for a
  // value of v among those not found yet, until the solver finds none. None
  // when maxQueries questions do not settle it or a question fails (the
  // function's time-out is an error).
  using ValueCandidates = std::vector<std::pair<__int128, model::ast::ExpressionPtr>>;
  [[nodiscard]] base::Result<std::optional<std::vector<__int128>>> valuesAmong(Path& path,
                                                                               const model::ast::VariablePtr& v,
                                                                               const ValueCandidates& candidates,
                                                                               int maxQueries);
  // Whether the test's data was registered before.
  [[nodiscard]] base::Result<bool> registerTest(const ProjectTestPtr& test);
  [[nodiscard]] base::ErrorPtr markUNSATandUpdateReachability(Path& path, const model::ast::NodePtr& n,
                                                              const model::ast::NodePtr& parent);
  // Makes an error path for outcome at node (when the outcome still needs
  // coverage) and runs handler on it.
  using ErrorPathHandler = std::function<base::ErrorPtr(Path& errorPath)>;
  [[nodiscard]] base::ErrorPtr withNewErrorPath(Path& path, const model::ast::NodePtr& node, NodeCoverage outcome,
                                                const ErrorPathHandler& handler);

  // --- Nil dereferences and ranges (expression_unary.cpp, expression_access.cpp) ---
  // Forks the nil-dereference error path of the node original (whose frame
  // is item) when value may be nil there, and constrains the path that goes
  // on to value not being nil. Literals are never checked. The error path's
  // test reveals result (a nil dereference unless the caller knows better).
  [[nodiscard]] base::ErrorPtr checkExpressionForNilDereferenceProblem(Path& path, const PathItemPtr& item,
                                                                       const model::ast::NodePtr& original,
                                                                       const model::ast::ExpressionPtr& value,
                                                                       PathResult result = PathResultNilDereference);
  // The error path of a runtime problem at original (whose frame is item):
  // where the language adapter turns the problem into a node (a throw), the
  // path goes on with that node below a copy of item's frame chain, so that
  // a handler of the function can catch it; otherwise the path is solved at
  // once as a test revealing result.
  [[nodiscard]] base::ErrorPtr continueWithRuntimeProblem(Path& pathError, const PathItemPtr& item,
                                                          const model::ast::NodePtr& original, NodeCoverage kind,
                                                          const language::RuntimeProblem& problem, PathResult result);
  // Constrains element, and for objects their outer instance and base
  // parts, to be not nil; ErrUnknownType for a type that is never nil.
  [[nodiscard]] base::ErrorPtr ensureExpressionIsNotNil(Path& path, const model::ast::ExpressionPtr& element);
  // Forks the out-of-range error path of an index or slice node and
  // constrains the path that goes on to inRange. Without a problem the error
  // path is solved at once as a test; with one (an array index, whose frame
  // is item) it goes on as continueWithRuntimeProblem says.
  [[nodiscard]] base::ErrorPtr handleOutOfRange(Path& path, const model::ast::NodePtr& n,
                                                const model::ast::ExpressionPtr& inRange,
                                                const PathItemPtr& item = nullptr,
                                                const language::RuntimeProblem* problem = nullptr);

  // --- Symbol set-up (symbol.cpp) ---
  // Prepares the analysed function and schedules its first path.
  [[nodiscard]] base::ErrorPtr handleSymbol(model::ast::Scope& scope, const std::shared_ptr<model::Symbol>& symbol);
  // The equalities that pin the fields of object that a test cannot set.
  [[nodiscard]] base::Result<model::ast::ExpressionPtr> setInvisibleAndFinalFieldsToDefaultValue(
      Path& path, const model::ast::ExpressionPtr& object);

  // --- Path stepping (step.cpp) ---
  // Advances path from its entryPoint until its turn is over; a path that ran
  // to its end is solved, and a path whose handler asks for it
  // (handlerRequeue) goes back to the scheduler. Forks go to addPath directly.
  [[nodiscard]] base::ErrorPtr handlePath(std::unique_ptr<Path> path);

  // --- Arithmetic overflow paths (expression_overflow.cpp) ---
  // Called by the binary handler in the complete phase of "+", "-", "*" and
  // "/" (X's value in item.Results[0], Y's in [1]): while the node's overflow
  // outcome is needed, forks an error path on which the integral operation
  // overflows and constrains path not to overflow. Non-integral operands and
  // unsigned divisions fork nothing. Sets path.entryPoint to item.
  [[nodiscard]] base::ErrorPtr handleExpressionBinaryArithmeticOverflow(
      Path& path, const PathItemPtr& item, const std::shared_ptr<model::ast::ExpressionBinary>& n);
  // Each adds one constraint to path: the operation on x and y (of the
  // primitive type t) overflows / does not overflow. The overflow forms
  // answer the path result of their kind. Division and negation are for
  // signed types only; the non-overflow constraint of a negation is
  // constraintNoOverflowPathNegation, added by the unary handler.
  PathResult exploreOverflowPathAddition(Path& path, const model::ast::TypePrimitivePtr& t,
                                         const model::ast::ExpressionPtr& x, const model::ast::ExpressionPtr& y);
  void exploreNonOverflowPathAddition(Path& path, const model::ast::TypePrimitivePtr& t,
                                      const model::ast::ExpressionPtr& x, const model::ast::ExpressionPtr& y);
  PathResult exploreOverflowPathSubtraction(Path& path, const model::ast::TypePrimitivePtr& t,
                                            const model::ast::ExpressionPtr& x, const model::ast::ExpressionPtr& y);
  void exploreNonOverflowPathSubtraction(Path& path, const model::ast::TypePrimitivePtr& t,
                                         const model::ast::ExpressionPtr& x, const model::ast::ExpressionPtr& y);
  PathResult exploreOverflowPathMultiplication(Path& path, const model::ast::TypePrimitivePtr& t,
                                               const model::ast::ExpressionPtr& x, const model::ast::ExpressionPtr& y);
  void exploreNonOverflowPathMultiplication(Path& path, const model::ast::TypePrimitivePtr& t,
                                            const model::ast::ExpressionPtr& x, const model::ast::ExpressionPtr& y);
  PathResult exploreOverflowPathDivision(Path& path, const model::ast::TypePrimitivePtr& t,
                                         const model::ast::ExpressionPtr& x, const model::ast::ExpressionPtr& y);
  void exploreNonOverflowPathDivision(Path& path, const model::ast::TypePrimitivePtr& t,
                                      const model::ast::ExpressionPtr& x, const model::ast::ExpressionPtr& y);
  PathResult exploreOverflowPathNegation(Path& path, const model::ast::TypePrimitivePtr& t,
                                         const model::ast::ExpressionPtr& x);
  // Decides what becomes of an overflow error path (its overflow constraint
  // must be its newest constraint): feasible, it carries the problem of
  // result and is queued at the parent of its entryPoint; infeasible, it is
  // dropped, and the node's overflow outcome is settled for the whole
  // function only when the overflow is impossible without any constraint of
  // the path. Takes pathError over: when it returns, pathError is empty and
  // must not be used again. Solver time-outs are sent as problems.
  [[nodiscard]] base::ErrorPtr coverOverflowPath(Path& path, Path& pathError, const model::ast::NodePtr& node,
                                                 PathResult result);

  // --- Declarations and assignments (assignment.cpp) ---
  [[nodiscard]] base::Result<model::ast::ExpressionPtr> createDeclaration(Path& path, const std::string& name,
                                                                          const model::ast::TypePtr& typ,
                                                                          const model::ast::ExpressionPtr& value);
  [[nodiscard]] base::ErrorPtr addAssignment(Path& path, const model::ast::ExpressionPtr& target,
                                             const model::ast::ExpressionPtr& value);
  struct Resolved {
    model::ast::ExpressionPtr expression;
    model::ast::TypePtr type;
  };
  [[nodiscard]] base::Result<Resolved> resolveExpression(Path& path, const model::ast::NodePtr& e);

  // --- Input optimisation goals (optimize.cpp) ---
  [[nodiscard]] base::ErrorPtr optimizePrimitive(Path& path, const model::ast::ExpressionPtr& expression,
                                                 const model::ast::TypePtr& typ,
                                                 const model::ast::ExpressionPtr& value);
  [[nodiscard]] base::ErrorPtr optimize(Path& path, const std::string& ssaName, const model::ast::TypePtr& typ,
                                        const model::ast::ExpressionPtr& value);

  // --- Path events (tracelog.cpp) ---
  void LogPathOpened(Path& child, Path& parent);
  void LogPathScheduled(Path& path);
  void LogPathObtained(Path* path);
  void LogPathConstrained(Path& path, const model::ast::NodePtr& constraint);
  void LogPathAdvanced(Path& path, const model::ast::NodePtr& node);
  void LogSolverCall(Path& path, const solver::Usage& usage);
  void LogPathClosed(Path& path, const std::string& reason);
  void LogPathClosedTest(Path& path, const ProjectTestPtr& test, bool isPartial);
};

// The object that holds a base part: element with every selection of an
// inherited part ("@Base") taken off (expression_unary.cpp).
[[nodiscard]] model::ast::ExpressionPtr reduceSelectToMemoryVariable(model::ast::ExpressionPtr element);

// A fresh record for a function of a project with this configuration (null:
// the defaults), with its own solver chain over the shared kept solver
// processes.
[[nodiscard]] std::shared_ptr<quillmarkExecution> newQuillmarkExecution(
    const model::ProjectConfiguration* projectConfiguration);

// Prepares the function in scope (which holds its loaded dependencies, see
// AnalyzeResult) and starts its worker. A null record without error: the
// function is not explored, and notExplored (when given) says why.
// Preparation failures are returned; a raised failure passes through
// (AnalyzeResult turns it into a problem).
[[nodiscard]] base::Result<std::shared_ptr<quillmarkExecution>> analyzeInternal(
    model::ast::Scope scope, const std::shared_ptr<model::AnalyzeSymbol>& symbol,
    const SchedulerAllocator& newScheduler, std::string* notExplored = nullptr);

// Receives from the result channel of a started record until it is closed,
// joins the worker and reads the coverage still pending.
[[nodiscard]] AnalyzeResultValue collectResults(quillmarkExecution& ex);

// The problem that tells how a path ended (solve.cpp).
[[nodiscard]] base::Result<AnalyzeProblemPtr> problemForPathResult(PathResult pathResult,
                                                                   const model::ast::ExpressionPtr& exception);

// Fills the recorded calls of mock (the mock of variable v) from the
// solver's answer, in place (solve.cpp).
[[nodiscard]] base::ErrorPtr setMockValuesFromSolution(Path& path, const std::shared_ptr<model::ast::Mock>& mock,
                                                       const model::ast::VariablePtr& v, const parser::Values& values,
                                                       const parser::Mappings& mappings);

// Whether a binary node can end in the integer-only outcomes (a zero divisor,
// the smallest value divided by -1): its left operand has an int or char
// kind. Float "/", "mod" and "rem" have neither, so their nodes need only
// the true outcome. False when X has no primitive type; the error of the
// type resolution is returned (expression_binary.cpp).
[[nodiscard]] base::Result<bool> binaryHasIntegerTraps(model::ast::Scope& scope, const model::ast::ExpressionBinary& n);

// Whether an error ends the exploration of the function (solver time-outs
// and running out of memory for program data do not).
[[nodiscard]] bool IsFatalError(const base::ErrorPtr& err);

// The static initialisation the function may depend on, in the order it must
// run: calls of the static initializer blocks of the types it uses (a type's
// ancestors first, each type and function once) and calls of wrapper
// functions that assign static final fields whose default is computed. Empty
// when nothing is relevant. Works on a copy of scope; lookup and resolution
// errors are returned and the list is dropped. A static final field whose
// default needs a value the model cannot know (a library constant, a library
// method without a body, called on such values and literals) gets no wrapper:
// its name goes to unknownFields, when given. The functions of alsoRun (the
// overrides a call on the analysed object may run instead of the static
// callee) count as reached too.
[[nodiscard]] base::Result<std::vector<model::ast::StatementPtr>> relevantStaticInitializersForFunction(
    model::ast::Scope& scope, const model::ast::FunctionPtr& function, std::set<std::string>* unknownFields = nullptr,
    const std::vector<model::ast::FunctionPtr>& alsoRun = {});

// The callback placed after the static initializers relevant to a function:
// records in the path's stash ("initializedGlobals", a shared map from
// global name to SSA name) each input global whose current version is not its
// first, i.e. that the initializers assigned. A global without a version is
// the error of FormulaVariableName.
[[nodiscard]] base::ErrorPtr recordInitializedGlobals(quillmarkExecution& ex, Path& path);
[[nodiscard]] std::shared_ptr<model::ast::Callback> newInitializedGlobalsCallback();

}  // namespace quillmark::symbolicexecution
