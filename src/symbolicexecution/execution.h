// The engine record of one analysed function and the operations through
// which every part of the engine reaches it.
//
// One record exists per analysed function. It is built on the caller's
// thread, and from the moment the worker starts it is read and written by the
// worker thread alone: every path of the function, however it was forked,
// works against the same record, so coverage, found tests, caches and metrics
// are per function. The caller only receives from the four result channels
// and, after all four are closed, reads the pending coverage.
//
// Node handlers are free functions with one contract (handlers.h); the
// operations here are the record's own.
#pragma once

#include <chrono>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/channel.h"
#include "base/error.h"
#include "base/result.h"
#include "model/analyze.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/flow/graph.h"
#include "model/metrics/symbol.h"
#include "model/project.h"
#include "model/projecttest.h"
#include "model/symbol.h"
#include "parser/smtlibv2.h"
#include "solver/solver.h"
#include "symbolicexecution/node_coverage.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/scheduler.h"

namespace quillmark::language {
class Adapter;
}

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

using ProjectTestPtr = std::shared_ptr<model::ProjectTest>;

// The answer of the solver to one path query.
struct SolveAnswer {
  bool sat = false;
  parser::Values values;
  parser::Mappings mappings;
};

class quillmarkExecution {
 public:
  // --- Result channels (unbuffered; closed by the worker, in this order:
  // problems, tests, partial tests, metrics) ---
  base::Channel<ProjectTestPtr> TestChannel;
  base::Channel<ProjectTestPtr> PartialTestChannel;
  base::Channel<std::shared_ptr<model::metrics::Symbol>> MetricsChannel;
  base::Channel<base::ErrorPtr> ProblemChannel;

  // Answers every query of this function; no other part of the engine talks
  // to the solver.
  std::shared_ptr<solver::Solver> Solver;
  // A first-in first-out queue until the analysis puts the scheduler of its
  // allocator in place.
  std::unique_ptr<symbolicexecution::Scheduler> Scheduler = NewFIFO();

  std::shared_ptr<model::Symbol> symbol;
  language::Adapter* languageAdapter = nullptr;

  // --- Coverage bookkeeping (node_coverage.cpp) ---
  // Outcomes each node still has to show.
  std::map<model::ast::NodePtr, NodeCoverage> nodeCoverages;
  // Nodes of the function body whose coverage is still open.
  std::map<model::ast::NodePtr, bool> nodeCoveragePending;
  // Nodes at which a problem was found on a path that goes on.
  std::map<model::ast::NodePtr, bool> nodeCoverageIntermediateProblem;
  std::shared_ptr<model::ast::flow::ControlFlowGraph> controlFlowGraph;
  bool isControlFlowAnalysisSupported = false;

  // Tests registered so far, by the checksum of their data.
  std::map<std::string, ProjectTestPtr> foundCases;
  model::ProjectConfigurationTestGeneration Configuration;
  // Whether sensitive information (query texts, values) must stay out of
  // errors and files.
  bool hideSensitiveInformation = false;
  std::shared_ptr<model::metrics::Symbol> metrics = std::make_shared<model::metrics::Symbol>();
  std::shared_ptr<TraceLog> traceLog;
  // Selections that are the callee of a call.
  std::map<model::ast::NodePtr, bool> selectOfCall;
  // Recognised counting loops, per loop statement.
  std::map<model::ast::NodePtr, std::shared_ptr<simpleLoop>> simpleLoopCache;

  // When the exploration of the function must end (set by the worker from
  // the configured time-out); queries get no more time than is left.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();

  // --- Worker and streams (worker.cpp) ---
  // The configured exploration time of the function.
  [[nodiscard]] std::chrono::seconds ExecutionTimeout() const;
  [[nodiscard]] std::unique_ptr<Path> clone(Path& path);
  void addPath(std::unique_ptr<Path> path);
  [[nodiscard]] std::unique_ptr<Path> nextPath();
  void addConstraint(Path& path, const model::ast::NodePtr& constraint);
  void emptyScheduler(const std::string& reason);
  void sendProblem(const base::ErrorPtr& err);
  void sendMetrics();
  [[nodiscard]] base::ErrorPtr validateAndSendTest(Path& path, const ProjectTestPtr& test, bool isPartial);
  [[nodiscard]] base::ErrorPtr sendTest(model::ast::Scope& scope, const ProjectTestPtr& test,
                                        base::Channel<ProjectTestPtr>& queue);
  void close();

  // --- Path solving and test registration (solve.cpp) ---
  [[nodiscard]] base::Result<bool> isPathSAT(Path& path);
  [[nodiscard]] base::Result<bool> isPathSATAndRecordIntermediateProblem(Path& path, PathResult pathResult,
                                                                         const model::ast::NodePtr& n);
  [[nodiscard]] base::Result<bool> solvePathAndSendTest(Path& path, PathResult pathResult, bool isPartial);
  [[nodiscard]] base::Result<bool> solveCompletePathAndSendTest(Path& path, PathResult pathResult);
  [[nodiscard]] base::ErrorPtr solvePartialPathAndSendTest(Path& path);
  [[nodiscard]] base::Result<ProjectTestPtr> solvePath(Path& path, PathResult pathResult);
  [[nodiscard]] base::Result<ProjectTestPtr> solvePathDirectly(Path& path, PathResult pathResult);
  [[nodiscard]] base::Result<SolveAnswer> solveSMTLibv2(Path& path, const std::string& formula);
  // Whether the test's data was registered before.
  [[nodiscard]] base::Result<bool> registerTest(const ProjectTestPtr& test);
  [[nodiscard]] base::ErrorPtr markUNSATandUpdateReachability(Path& path, const model::ast::NodePtr& n,
                                                              const model::ast::NodePtr& parent);
  // Makes an error path for outcome at node (when the outcome still needs
  // coverage) and runs handler on it.
  using ErrorPathHandler = std::function<base::ErrorPtr(Path& errorPath)>;
  [[nodiscard]] base::ErrorPtr withNewErrorPath(Path& path, const model::ast::NodePtr& node, NodeCoverage outcome,
                                                const ErrorPathHandler& handler);

  // --- Node coverage (node_coverage.cpp) ---
  [[nodiscard]] base::Result<NodeCoverage> initialCoverageOfNode(model::ast::Scope& scope,
                                                                 const model::ast::NodePtr& n);
  [[nodiscard]] base::ErrorPtr initNodeCoverages(model::ast::Scope& scope, const model::ast::NodePtr& n,
                                                 bool addToPending);
  [[nodiscard]] base::ErrorPtr initNodeCoverageOfType(model::ast::Scope& scope, const model::ast::TypePtr& typ);
  [[nodiscard]] bool needsCoverage(Path& path, const model::ast::NodePtr& n, NodeCoverage u);
  bool updateCoverage(Path& path);
  bool updateCoverageForNode(const model::ast::NodePtr& n, NodeCoverage u);
  [[nodiscard]] NodeCoverage nodeCoverage(const model::ast::NodePtr& n);
  void deleteCoverage(const model::ast::NodePtr& n);

  // --- Nil dereferences and ranges (expression_unary.cpp, expression_access.cpp) ---
  // Forks the nil-dereference error path of the node original (whose frame
  // is item) when value may be nil there, and constrains the path that goes
  // on to value not being nil. Literals are never checked.
  [[nodiscard]] base::ErrorPtr checkExpressionForNilDereferenceProblem(Path& path, const PathItemPtr& item,
                                                                      const model::ast::NodePtr& original,
                                                                      const model::ast::ExpressionPtr& value);
  // Constrains element, and for objects their outer instance and base
  // parts, to be not nil; ErrUnknownType for a type that is never nil.
  [[nodiscard]] base::ErrorPtr ensureExpressionIsNotNil(Path& path, const model::ast::ExpressionPtr& element);
  // Forks the out-of-range error path of an index or slice node (solved at
  // once as a test) and constrains the path that goes on to inRange.
  [[nodiscard]] base::ErrorPtr handleOutOfRange(Path& path, const model::ast::NodePtr& n,
                                                const model::ast::ExpressionPtr& inRange);

  // --- Symbol set-up (symbol.cpp) ---
  // Prepares the analysed function and schedules its first path.
  [[nodiscard]] base::ErrorPtr handleSymbol(model::ast::Scope& scope, const std::shared_ptr<model::Symbol>& symbol);
  // The equalities that pin the fields of object that a test cannot set.
  [[nodiscard]] base::Result<model::ast::ExpressionPtr> setInvisibleAndFinalFieldsToDefaultValue(
      Path& path, const model::ast::ExpressionPtr& object);

  // --- Path stepping (step.cpp) ---
  [[nodiscard]] base::ErrorPtr handlePath(std::unique_ptr<Path> path);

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

// The tests, partial tests, problems, still pending coverage and metrics of
// one analysed function. When err is set, or the function is not explored,
// the other results are empty.
struct AnalyzeResultValue {
  std::vector<ProjectTestPtr> tests;
  std::vector<ProjectTestPtr> partialTests;
  std::vector<base::ErrorPtr> problems;
  NodeCoverage coveragePending = 0;
  std::shared_ptr<model::metrics::Symbol> symbolMetrics;
  base::ErrorPtr err;
};

// The object that holds a base part: element with every selection of an
// inherited part ("@Base") taken off (expression_unary.cpp).
[[nodiscard]] model::ast::ExpressionPtr reduceSelectToMemoryVariable(model::ast::ExpressionPtr element);

// The engine's entry point: explores one function symbol (worker.cpp).
[[nodiscard]] AnalyzeResultValue AnalyzeResult(const std::string& cachePath,
                                               const std::shared_ptr<model::AnalyzeSymbol>& symbol);

// Whether an error ends the exploration of the function (solver time-outs
// and running out of memory for program data do not).
[[nodiscard]] bool IsFatalError(const base::ErrorPtr& err);

// The callback placed after the static initializers relevant to a function:
// records in the path's stash ("initializedGlobals", a shared map from
// global name to SSA name) each input global whose current version is not its
// first, i.e. that the initializers assigned. A global without a version is
// the error of FormulaVariableName.
[[nodiscard]] base::ErrorPtr recordInitializedGlobals(quillmarkExecution& ex, Path& path);
[[nodiscard]] std::shared_ptr<model::ast::Callback> newInitializedGlobalsCallback();

}  // namespace quillmark::symbolicexecution
