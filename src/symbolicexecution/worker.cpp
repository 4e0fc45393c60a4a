// The engine's entry point, the preparation of a function, the worker thread
// that alone explores it, and the result channel between the two.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/shutdown.h"
#include "language/adapter.h"
#include "log/log.h"
#include "model/ast/getter_setter.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "solver/chain.h"
#include "symbolicexecution/class_hierarchy.h"
#include "symbolicexecution/errors.h"
#include "symbolicexecution/execution.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/loop.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/tracelog.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {

int64_t nanosecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

// The record of a raised failure: the raised error itself when it is one,
// else the exception's text.
base::ErrorPtr recoveredFailure(const std::exception_ptr& raised) {
  try {
    std::rethrow_exception(raised);
  } catch (const base::InternalFailure& f) {
    auto data = f.error() != nullptr ? f.error()->Message() : std::string(f.what());
    return errors::NewInternalError(errors::ErrRecoverPanic, base::MakeData(data));
  } catch (const std::exception& e) {
    return errors::NewInternalError(errors::ErrRecoverPanic, base::MakeData(std::string(e.what())));
  } catch (...) {
    return errors::NewInternalError(errors::ErrRecoverPanic, base::MakeData(std::string("unknown failure")));
  }
}

base::ErrorPtr timeoutProblem() {
  return model::NewAnalyzeProblem(errors::ErrTestGenerationTimedOut, errors::ProblemSeverityWarning, std::nullopt);
}

}  // namespace

std::chrono::seconds quillmarkExecution::ExecutionTimeout() const {
  const uint64_t seconds = symbolicexecution::ExecutionTimeout(Configuration.TimeoutInSeconds);
  return std::chrono::seconds(static_cast<int64_t>(std::min<uint64_t>(seconds, INT64_MAX)));
}

std::unique_ptr<Path> quillmarkExecution::clone(Path& path) {
  auto child = path.Clone();
  // A fork of a loop's condition: the side that leaves the loop is the one
  // that can end soon and show what the body reached, so it holds the
  // path's claims too (the side that runs the body again loses their lead
  // as it iterates).
  if (path.claims != nullptr && decidesLoopCondition(path.entryPoint)) child->claims = path.claims;
  metrics->GeneratedPaths++;
  LogPathOpened(*child, path);
  return child;
}

void quillmarkExecution::addPath(std::unique_ptr<Path> path) {
  path->metrics.StopHandling();
  metrics->ScheduledPaths++;
  LogPathScheduled(*path);
  Scheduler->AddPath(std::move(path));
}

std::unique_ptr<Path> quillmarkExecution::nextPath() {
  auto start = std::chrono::steady_clock::now();
  auto p = Scheduler->NextPath();
  metrics->SchedulerTime += nanosecondsSince(start);
  LogPathObtained(p.get());
  return p;
}

void quillmarkExecution::addConstraint(Path& path, const ast::NodePtr& constraint) {
  path.AddConstraint(constraint);
  path.NoteLengthBound(constraint);
  path.NoteSearchedCharacters(constraint);
  path.NoteNotNil(constraint);
  LogPathConstrained(path, constraint);
}

void quillmarkExecution::emptyScheduler(const std::string& reason) {
  while (auto p = Scheduler->NextPath()) LogPathClosed(*p, reason);
}

void quillmarkExecution::sendProblem(const base::ErrorPtr& err) {
  log::Debugf("Send problem %s", err);
  ResultChannel.Send(WorkerResult{WorkerResult::Problem, nullptr, err, nullptr});
}

void quillmarkExecution::sendMetrics() {
  if (log::IsLevelDebug()) log::Debugf("Send metrics %s", metrics->String());
  ResultChannel.Send(WorkerResult{WorkerResult::Metrics, nullptr, nullptr, metrics});
}

base::ErrorPtr quillmarkExecution::validateAndSendTest(Path& path, const ProjectTestPtr& test, bool isPartial) {
  if (log::IsLevelDebug()) {
    log::Debugf(isPartial ? "Test.partial.send: {Data: %#v, Result: %#v}" : "Test.send: {Data: %#v, Result: %#v}",
                test->Data, test->Result != nullptr ? base::FormatArg(*test->Result) : base::FormatArg(nullptr));
  }
  // A forwarder's test carries the type arguments of the method it reports.
  const auto& checked = !inheritedTypeArguments.empty() ? reportedSymbol : symbol;
  auto err = isPartial ? test->VerifyPartial(path.scope, checked) : test->Verify(path.scope, checked);
  if (err) return err;
  auto duplicate = registerTest(test);
  if (duplicate.err) return duplicate.err;
  if (duplicate.value) {
    pathEnds.duplicates++;
    LogPathClosed(path, PathClosedReasonDuplicate);
    return nullptr;
  }
  LogPathClosedTest(path, test, isPartial);
  return sendTest(path.scope, test, isPartial);
}

base::ErrorPtr quillmarkExecution::sendTest(ast::Scope& scope, const ProjectTestPtr& test, bool isPartial) {
  if (const auto& reported = reportedSymbol != nullptr ? reportedSymbol : symbol) {
    if (auto err = test->Data.RemoveRedundantTypes(scope, *reported)) return err;
    if (test->Result != nullptr) {
      if (auto err = test->Result->Data.RemoveRedundantTypes(scope, *reported)) return err;
    }
  }
  ResultChannel.Send(WorkerResult{isPartial ? WorkerResult::PartialTest : WorkerResult::Test, test, nullptr, nullptr});
  return nullptr;
}

void quillmarkExecution::close() {
  sendMetrics();
  ResultChannel.Close();
  // The channel is closed: a trace that could not be completed is only
  // logged.
  if (traceLog != nullptr) {
    if (auto err = traceLog->Close()) log::Errorf("Cannot close the test generation trace log: %s", err);
  }
}

bool IsFatalError(const base::ErrorPtr& err) {
  return !(errors::ContainsError(err, solver::ErrTimeout) ||
           errors::ContainsError(err, errors::ErrTestGenerationOutOfMemoryWithProgramData));
}

std::shared_ptr<quillmarkExecution> newQuillmarkExecution(const model::ProjectConfiguration* projectConfiguration) {
  auto ex = std::make_shared<quillmarkExecution>();
  ex->Solver = solver::NewChain(solver::NewZ3()).Top;
  if (projectConfiguration != nullptr) ex->Configuration = projectConfiguration->TestGeneration.Clone();
  ex->hideSensitiveInformation = log::HideSensitiveInformation.load();
  ex->traceLog = NewTraceLog(ex->hideSensitiveInformation);
  if (ex->Configuration.TimeoutInSeconds == 0) ex->Configuration.TimeoutInSeconds = ExecutionTimeoutInSeconds;
  return ex;
}

namespace {

// Why a function with these modifiers is not explored on its own.
std::string notExploredReason(ast::Modifier m) {
  if (m.IsInitializer()) return "an initialiser: it runs as part of its class's constructors or loading";
  if (m.IsImplicit()) return "implicit: written by the compiler, not in the source";
  if (m.IsLocal()) return "a local function: reached through its enclosing function";
  if (m.IsAbstract()) return "abstract: it has no body to run";
  if ((m & ast::ModifierVisibilityPrivate) != 0) return "private: reached through its callers";
  return "an annotation member: it has no behaviour to test";
}

// A concrete class without type parameters whose parents, none of them
// generic, include an abstract class of the program (a library class ends
// the walk).
bool extendsPlainAbstractClass(ast::Scope& scope, const ast::TypeStructPtr& own) {
  if (own->IsAbstract() || own->IsInterface() || !own->TypeParameters.empty()) return false;
  bool abstractAncestor = false;
  ast::TypeStructPtr c = own;
  for (int depth = 0; c != nullptr && depth < 32; ++depth) {
    ast::TypeStructPtr parent;
    for (const auto& entry : c->Inherits) {
      if (std::dynamic_pointer_cast<ast::TypeGenericInstance>(entry) != nullptr) return false;
      auto p = ast::ResolveStruct(scope, entry);
      if (p.err || p.value == nullptr) return false;
      if (!p.value->IsInterface()) parent = p.value;
    }
    if (parent == nullptr || parent->Name.rfind("java/", 0) == 0) break;
    if (!parent->TypeParameters.empty()) return false;
    if (parent->IsAbstract()) abstractAncestor = true;
    c = parent;
  }
  return abstractAncestor;
}

}  // namespace

base::Result<std::shared_ptr<quillmarkExecution>> analyzeInternal(ast::Scope scope,
                                                                  const std::shared_ptr<model::AnalyzeSymbol>& symbol,
                                                                  const SchedulerAllocator& newScheduler,
                                                                  std::string* notExplored) {
  if (symbol == nullptr || symbol->Symbol == nullptr || symbol->Symbol->Function == nullptr) {
    Raise(internalError(errors::ErrArgumentIsNil));
  }
  const auto& s = symbol->Symbol;
  const auto& function = s->Function;
  const auto m = function->Modifier;
  if ((m & ast::ModifierVisibilityPrivate) != 0 || m.IsAbstract() || m.IsAnnotation() || m.IsImplicit() ||
      m.IsInitializer() || m.IsLocal()) {
    log::Debugf("Ignore symbol %q because we do should not generate test cases for it", function->Name);
    if (notExplored != nullptr) *notExplored = notExploredReason(m);
    return {nullptr, nullptr};
  }

  const model::ProjectConfiguration* configuration =
      symbol->Project != nullptr ? symbol->Project->Configuration.get() : nullptr;

  if (auto err = s->FillScope(scope)) return {nullptr, err};

  if (function->Receiver != nullptr) {
    auto isInterface = ast::IsInterface(scope, function->Receiver->Type);
    if (isInterface.err) return {nullptr, isInterface.err};
    if (isInterface.value) {
      auto problem = std::make_shared<errors::Problem>(internalError(errors::ErrUnsupportedNode), "",
                                                       errors::ProblemSeverityUnsupported);
      return {nullptr, problem};
    }
  }

  if (auto err = s->Verify(&scope)) return {nullptr, err};

  // An instance method of an abstract class runs on an object of a
  // concrete subclass: the analysed function becomes a forwarder of that
  // class which calls the method, and calls on the object follow its class.
  InheritedEntry inherited;
  if (auto parent = std::dynamic_pointer_cast<ast::TypeStruct>(scope.Get(ast::PathToSymbol(function->Name)));
      parent != nullptr && parent->IsAbstract() && !function->IsStatic()) {
    if (parent->IsInterface()) return {nullptr, internalError(errors::ErrUnexpectedInterface, parent)};
    // A constructor of an abstract class runs only as part of a subclass's.
    base::Result<InheritedEntry> entry{InheritedEntry{}, nullptr};
    if (function->IsConstructor() || ast::IsShadowConstructorName(function->Name)) {
      entry.value.refusal = "a constructor of an abstract class: reached through its subclasses' constructors";
    } else {
      entry = inheritedEntry(scope, parent, function);
    }
    if (entry.err) return {nullptr, entry.err};
    if (entry.value.subclass == nullptr) {
      log::Debugf("Ignore symbol %q because we do not generate cases for abstract structs", function->Name);
      if (notExplored != nullptr) *notExplored = entry.value.refusal;
      return {nullptr, nullptr};
    }
    inherited = std::move(entry.value);
  }

  scope.Push();
  auto ex = newQuillmarkExecution(configuration);
  std::shared_ptr<model::Symbol> explored = s;
  if (inherited.subclass != nullptr) {
    explored = std::make_shared<model::Symbol>(*s);
    explored->Function = inherited.forwarder;
    ex->objectClass = inherited.subclass;
    ex->inheritedMethod = function;
    ex->reportedSymbol = s;
    if (inherited.reported != nullptr) {
      auto reported = std::make_shared<model::Symbol>(*s);
      reported->Function = inherited.reported;
      ex->reportedSymbol = reported;
      ex->inheritedTypeArguments = inherited.typeArguments;
    }
  } else if (auto own = std::dynamic_pointer_cast<ast::TypeStruct>(scope.Get(ast::PathToSymbol(function->Name)));
             own != nullptr && !function->IsStatic() && !function->IsConstructor() &&
             !ast::IsShadowConstructorName(function->Name) && function->Receiver != nullptr &&
             extendsPlainAbstractClass(scope, own)) {
    // The test makes the receiver of a concrete class's method as that
    // class: where the class inherits code of an abstract class, the
    // abstract methods that code calls on the object run the class's own.
    ex->objectClass = own;
  }

  // A forwarder's types are those the concrete class binds; its call binds
  // the inherited method's type parameters.
  if (!function->TypeParameters.empty() && inherited.subclass == nullptr) {
    const ast::Types bounds = ast::TypeParameterBounds(function->TypeParameters);
    for (size_t i = 0; i < function->TypeParameters.size(); ++i) {
      const auto& parameter = function->TypeParameters[i];
      if (scope.GetLocal(parameter->Name) != nullptr) scope.UnsafeRemoveLocal(parameter->Name);
      scope.Add(parameter->Name, bounds[i]);
    }
    scope.Push();
  }

  ex->Scheduler = newScheduler(*ex, scope, function);
  if (auto err = ex->handleSymbol(scope, explored)) return {nullptr, err};

  // The time-out counts the function's own exploration: the scope of its
  // packages (every declaration bound and checked, which grows with the size
  // of the package) is set up before the clock starts.
  ex->startTime = std::chrono::steady_clock::now();
  ex->startWorker();
  return {ex, nullptr};
}

void quillmarkExecution::startWorker() {
  // A budget beyond what the clock can add (a configured time-out of
  // centuries) is no deadline rather than an overflow.
  const uint64_t seconds = symbolicexecution::ExecutionTimeout(Configuration.TimeoutInSeconds);
  constexpr uint64_t unbounded = uint64_t{100} * 365 * 24 * 3600;
  deadline = seconds >= unbounded ? std::chrono::steady_clock::time_point::max()
                                  : startTime + std::chrono::seconds(static_cast<int64_t>(seconds));
  workerThread = base::Thread([this] { runWorker(); });
}

void quillmarkExecution::runWorker() {
  try {
    if (staticInitializationTimedOut) {
      log::Debugf("We exit early because the static initialisation takes longer than the timeout.");
      sendProblem(timeoutProblem());
      emptyScheduler(PathClosedReasonTimeout);
    }
    while (true) {
      auto path = nextPath();
      if (path == nullptr) break;
      // A request to stop the program ends the exploration where it stands.
      if (base::ShutdownRequested()) break;

      if (std::chrono::steady_clock::now() >= deadline) {
        log::Debugf("We exit early because the timeout was reached.");
        sendProblem(timeoutProblem());
        emptyScheduler(PathClosedReasonTimeout);
        // Closed in the trace only: the metrics do not count this path.
        if (traceLog != nullptr && !hideSensitiveInformation && traceLog->IsOn()) {
          traceLog->PathClosed(*path, PathClosedReasonTimeout);
        }
        break;
      }

      if (auto err = handlePath(std::move(path))) {
        // A path that ran out of the function's time ends the exploration
        // as the time limit does between paths: with one time-out problem.
        if (errors::ContainsError(err, errors::ErrTestGenerationTimedOut)) {
          log::Debugf("We exit early because the timeout was reached.");
          sendProblem(timeoutProblem());
          emptyScheduler(PathClosedReasonTimeout);
          break;
        }
        sendProblem(err);
        if (IsFatalError(err)) break;
      }

      const bool goOn = coverage.hasNonErrorCoverageLeft();
      if (!goOn && !coverage.nodeCoveragePending.empty()) log::Debugf("There are only errors left to cover.");
      if (!goOn) {
        log::Debugf("We can exit early because all AST nodes of the original function have been fully covered.");
        emptyScheduler(PathClosedReasonLeftover);
        break;
      }
    }

    coverage.logLeftover();
  } catch (...) {
    auto err = recoveredFailure(std::current_exception());
    try {
      sendProblem(err);
    } catch (...) {
      // The caller always receives until the channel is closed, so a send
      // cannot fail here; nothing is lost but the record of the failure.
    }
  }
  metrics->ExecutionTime = nanosecondsSince(startTime);
  close();
}

AnalyzeResultValue collectResults(quillmarkExecution& ex) {
  AnalyzeResultValue out;
  // The worker waits at every send until it is taken; the order within each
  // list is the order of sending.
  while (auto r = ex.ResultChannel.Receive()) {
    switch (r->kind) {
      case WorkerResult::Test:
        out.tests.push_back(std::move(r->test));
        break;
      case WorkerResult::PartialTest:
        out.partialTests.push_back(std::move(r->test));
        break;
      case WorkerResult::Problem:
        out.problems.push_back(std::move(r->problem));
        break;
      case WorkerResult::Metrics:
        out.symbolMetrics = std::move(r->metrics);
        break;
    }
  }
  if (ex.workerThread.joinable()) ex.workerThread.join();

  out.coveragePending = ex.coverage.pendingCoverage();
  out.pathEnds = ex.pathEnds;
  out.firstPartialCall = ex.firstPartialCall;
  return out;
}

AnalyzeResultValue AnalyzeResult(ast::Scope scope, const std::shared_ptr<model::AnalyzeSymbol>& symbol) {
  AnalyzeResultValue out;
  base::Result<std::shared_ptr<quillmarkExecution>> prepared{nullptr, nullptr};
  try {
    prepared = analyzeInternal(std::move(scope), symbol, defaultScheduler, &out.notExplored);
  } catch (...) {
    // A failure raised while preparing belongs to this function alone: it
    // becomes its problem, and the run goes on with the next function.
    out.problems.push_back(recoveredFailure(std::current_exception()));
    return out;
  }
  if (prepared.err) {
    out.err = prepared.err;
    return out;
  }
  if (prepared.value == nullptr) return out;
  return collectResults(*prepared.value);
}

std::string NoTestsReason(const AnalyzeResultValue& result) {
  if (result.err != nullptr || !result.tests.empty()) return "";
  if (!result.notExplored.empty()) return result.notExplored;
  // Every way a path ended, without counts, so that alike functions read
  // alike.
  std::vector<std::string> ends;
  if (!result.partialTests.empty()) {
    ends.emplace_back(result.firstPartialCall.empty()
                          ? std::string("at code the model does not run (such paths give no test)")
                          : "at a call the model does not run, first " + result.firstPartialCall +
                                " (such paths give no test)");
  }
  if (result.pathEnds.infeasible > 0) ends.emplace_back("without inputs the solver's model allows");
  if (result.pathEnds.assumptionViolated > 0) ends.emplace_back("breaking an assumption of the function");
  if (result.pathEnds.alreadyCovered > 0 || result.pathEnds.duplicates > 0) {
    ends.emplace_back("showing nothing an earlier path had not shown");
  }
  // Problems alone say why themselves.
  if (ends.empty()) return result.problems.empty() ? "no path reached the end of the function" : "";
  if (!result.problems.empty()) ends.insert(ends.begin(), "with a problem (listed above)");
  std::string text = "every path ended ";
  for (size_t i = 0; i < ends.size(); ++i) {
    if (i > 0) text += i + 1 == ends.size() ? " or " : ", ";
    text += ends[i];
  }
  return text;
}

}  // namespace quillmark::symbolicexecution
