// Placeholder bodies of the worker, solving and coverage until they are
// built: scheduling, constraining and satisfiability checks work; solving a
// finished path and the entry point fail with "functionality not yet been
// implemented"; every outcome counts as still needed.
#include <chrono>
#include <memory>

#include "model/errors/vocabulary.h"
#include "symbolicexecution/errors.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {
base::ErrorPtr notBuilt() { return internalError(errors::ErrNotImplemented); }
}  // namespace

// The namespace qualifier is needed: inside the member, the plain name would find this method
// first, which takes no argument, and the call would not compile.
std::chrono::seconds quillmarkExecution::ExecutionTimeout() const {
  return std::chrono::seconds(symbolicexecution::ExecutionTimeout(Configuration.TimeoutInSeconds));
}

// Counts the copy and logs it against its parent. The caller owns the child, which is not
// scheduled until it is passed to addPath.
std::unique_ptr<Path> quillmarkExecution::clone(Path& path) {
  auto child = path.Clone();
  metrics->GeneratedPaths++;
  LogPathOpened(*child, path);
  return child;
}

// The last line gives the path away, so the logging and the stop of its handling metrics have to
// come before it.
void quillmarkExecution::addPath(std::unique_ptr<Path> path) {
  LogPathScheduled(*path);
  path->metrics.StopHandling();
  metrics->ScheduledPaths++;
  Scheduler->AddPath(std::move(path));
}

// The pointer is null when the scheduler has no path left, and the log call receives that null as
// well.
std::unique_ptr<Path> quillmarkExecution::nextPath() {
  auto p = Scheduler->NextPath();
  LogPathObtained(p.get());
  return p;
}

// The constraint is added first, so the log call sees the path with it already in place.
void quillmarkExecution::addConstraint(Path& path, const ast::NodePtr& constraint) {
  path.AddConstraint(constraint);
  LogPathConstrained(path, constraint);
}

// Takes paths from the scheduler directly, not through nextPath, so they are logged as closed and
// not as obtained. Each one is destroyed at the end of its loop step.
void quillmarkExecution::emptyScheduler(const std::string& reason) {
  while (auto p = Scheduler->NextPath()) LogPathClosed(*p, reason);
}

void quillmarkExecution::sendProblem(const base::ErrorPtr& err) { ProblemChannel.Send(err); }
void quillmarkExecution::sendMetrics() { MetricsChannel.Send(metrics); }
base::ErrorPtr quillmarkExecution::validateAndSendTest(Path&, const ProjectTestPtr&, bool) { return notBuilt(); }
base::ErrorPtr quillmarkExecution::sendTest(ast::Scope&, const ProjectTestPtr& test, base::Channel<ProjectTestPtr>& queue) {
  queue.Send(test);
  return nullptr;
}
// The metrics go out first because their channel is closed below.
void quillmarkExecution::close() {
  sendMetrics();
  ProblemChannel.Close();
  TestChannel.Close();
  PartialTestChannel.Close();
  MetricsChannel.Close();
}

// The usage is logged before the error check, so failed solver calls are recorded too. On an error
// the answer is default-constructed and carries no meaning.
base::Result<SolveAnswer> quillmarkExecution::solveSMTLibv2(Path& path, const std::string& formula) {
  auto r = Solver->SolveSMTLibv2AndParseResult(formula);
  LogSolverCall(path, r.usage);
  if (r.err) return {{}, r.err};
  return {SolveAnswer{r.satisfiable, std::move(r.values), std::move(r.mappings)}, nullptr};
}

// An unsatisfiable path is a normal answer: false with a null error, and the path is logged as
// closed. A failure to build or solve the formula also gives false, so check the error before the
// value.
base::Result<bool> quillmarkExecution::isPathSAT(Path& path) {
  auto q = SATSMTLibv2(path);
  if (q.err) return {false, q.err};
  auto a = solveSMTLibv2(path, q.value);
  if (a.err) return {false, a.err};
  if (!a.value.sat) LogPathClosed(path, PathClosedReasonUNSAT);
  return {a.value.sat, nullptr};
}

base::Result<bool> quillmarkExecution::isPathSATAndRecordIntermediateProblem(Path& path, PathResult,
                                                                             const ast::NodePtr&) {
  return isPathSAT(path);
}
base::Result<bool> quillmarkExecution::solvePathAndSendTest(Path&, PathResult, bool) { return {false, notBuilt()}; }
base::Result<bool> quillmarkExecution::solveCompletePathAndSendTest(Path& path, PathResult r) {
  return solvePathAndSendTest(path, r, false);
}
// Keeps only the error and drops the flag that solvePathAndSendTest returns with it.
base::ErrorPtr quillmarkExecution::solvePartialPathAndSendTest(Path& path) {
  return solvePathAndSendTest(path, PathResultOK, true).err;
}
base::Result<ProjectTestPtr> quillmarkExecution::solvePath(Path&, PathResult) { return {nullptr, notBuilt()}; }
base::Result<ProjectTestPtr> quillmarkExecution::solvePathDirectly(Path&, PathResult) { return {nullptr, notBuilt()}; }
base::Result<bool> quillmarkExecution::registerTest(const ProjectTestPtr&) { return {false, notBuilt()}; }
base::ErrorPtr quillmarkExecution::markUNSATandUpdateReachability(Path&, const ast::NodePtr&, const ast::NodePtr&) {
  return nullptr;
}
// Coverage is checked before the clone, so an outcome that is not needed costs no path and counts
// as success. The outcome is marked on the clone only, and the given path stays as it was. The
// clone is destroyed on return, so the handler must not keep its reference.
base::ErrorPtr quillmarkExecution::withNewErrorPath(Path& path, const ast::NodePtr& node, NodeCoverage outcome,
                                                    const ErrorPathHandler& handler) {
  if (!needsCoverage(path, node, outcome)) return nullptr;
  auto errorPath = clone(path);
  errorPath->Cover(node, outcome);
  return handler(*errorPath);
}

base::Result<NodeCoverage> quillmarkExecution::initialCoverageOfNode(ast::Scope&, const ast::NodePtr&) {
  return {NodeCoverageTrue, nullptr};
}
base::ErrorPtr quillmarkExecution::initNodeCoverages(ast::Scope&, const ast::NodePtr&, bool) { return nullptr; }
base::ErrorPtr quillmarkExecution::initNodeCoverageOfType(ast::Scope&, const ast::TypePtr&) { return nullptr; }
// With this answer, withNewErrorPath clones the path and runs its handler on each call.
bool quillmarkExecution::needsCoverage(Path&, const ast::NodePtr&, NodeCoverage) { return true; }
bool quillmarkExecution::updateCoverage(Path&) { return true; }
bool quillmarkExecution::updateCoverageForNode(const ast::NodePtr&, NodeCoverage) { return true; }
NodeCoverage quillmarkExecution::nodeCoverage(const ast::NodePtr&) { return NodeCoverageTrue; }
void quillmarkExecution::deleteCoverage(const ast::NodePtr&) {}

AnalyzeResultValue AnalyzeResult(const std::string&, const std::shared_ptr<model::AnalyzeSymbol>&) {
  AnalyzeResultValue r;
  r.err = notBuilt();
  return r;
}

// The argument is not looked at, so a null error counts as fatal too; test for null first.
bool IsFatalError(const base::ErrorPtr&) { return true; }

}  // namespace quillmark::symbolicexecution
