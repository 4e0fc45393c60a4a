// Path stepping on program-model fixtures: the unwinding of returns, breaks,
// continues, fallthroughs and exceptions, and the try, throw and return
// statements that start and stop them.
//
// Frames are built by hand in the state the handlers of blocks, loops,
// switches and calls leave them in (a block frame below a running child has
// pushed its scope level), so that only the stepping runs.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "solver/chain.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/test_paths.h"

namespace quillmark::symbolicexecution {
namespace {

namespace ast = model::ast;
namespace errors = model::errors;
using namespace model::ast::testing;

// A null parent makes this the bottom frame, where an unwinding walk that finds no taker ends with
// a null item. Phase 0 means the handler has not started on the node yet. The higher numbers
// passed by the tests must match the phases the handlers use.
PathItemPtr frame(const ast::NodePtr& node, const PathItemPtr& parent = nullptr, PathItemPhase phase = 0) {
  auto item = std::make_shared<PathItem>();
  item->Node = node;
  item->Parent = parent;
  item->Phase = phase;
  return item;
}

// A block frame that has started its statements (and so pushed its level).
PathItemPtr startedBlock(Path& path, const PathItemPtr& parent) {
  // Unwinding pops one scope level for each block frame it passes, so every such frame built by
  // hand needs its own push. Callers that nest blocks must create the outer one first, as the
  // levels are a stack.
  path.Push();
  return frame(std::make_shared<ast::StatementBlock>(), parent, 1);
}

std::shared_ptr<ast::StatementReturn> Return(ast::Expressions values) {
  auto n = std::make_shared<ast::StatementReturn>();
  n->Returns = std::move(values);
  return n;
}

std::shared_ptr<ast::Throw> Throw(ast::ExpressionPtr value) {
  auto n = std::make_shared<ast::Throw>();
  n->Expression = std::move(value);
  return n;
}

// Either part may be null. With a null finally block, returns, breaks and continues pass the try
// frame without being held back, while an exception is held back there in any case.
std::shared_ptr<ast::Try> Try(ast::StatementPtr body, ast::StatementPtr finally) {
  auto n = std::make_shared<ast::Try>();
  n->Body = std::move(body);
  n->Finally = std::move(finally);
  return n;
}

// A catch clause whose variable has the first type, or the given one.
std::shared_ptr<ast::Catch> CatchOf(const std::string& name, ast::Types types, ast::StatementPtr body,
                                    ast::TypePtr variable = nullptr) {
  auto n = std::make_shared<ast::Catch>();
  // The default is read from the type list before the list is moved into the clause below. A
  // multi-catch whose variable should have another type than the first one passes it explicitly.
  if (variable == nullptr) variable = types.empty() ? Int32() : types[0];
  n->Exception = Var(name, variable);
  n->Types = std::move(types);
  n->Body = std::move(body);
  return n;
}

std::shared_ptr<ast::Try> TryCatch(ast::StatementPtr body, std::shared_ptr<ast::Catch> clause, ast::StatementPtr finally) {
  auto n = Try(std::move(body), std::move(finally));
  n->Catch.push_back(std::move(clause));
  return n;
}

// The call names its callee only by identifier. Unwinding an exception across such a frame looks
// the name up in the path's scope, so tests that do this register the function with AddGlobal
// first.
std::shared_ptr<ast::Call> CallOf(const std::string& name) {
  auto n = std::make_shared<ast::Call>();
  n->Function = Ident(name);
  return n;
}

// A statement that appends its name to a shared trace when it runs.
struct Trace {
  // Held by shared pointer because the callbacks keep a reference to the same list. Steps built
  // once in a table of cases therefore all write here, and a test has to clear the list between
  // cases.
  std::shared_ptr<std::vector<std::string>> steps = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<ast::Callback> step(const std::string& name) const {
    auto c = std::make_shared<ast::Callback>();
    // The capture copies the shared pointer, not the list, so a step stays usable independently of
    // the Trace object that made it.
    c->Function = [steps = steps, name](quillmarkExecution&, Path&) {
      steps->push_back(name);
      // A null error counts as success, upon which the callback handler goes on with the parent
      // frame.
      return base::ErrorPtr{};
    };
    return c;
  }
};

// A path inside the analysed function f, which declares one int result.
std::unique_ptr<Path> pathInF(ast::FunctionPtr* function = nullptr) {
  // The declared result matters: a return statement on this path must supply exactly one value
  // unless the test adds further results to f.
  auto f = Func("f");
  f->Returns.push_back(Var("", Int32()));
  auto path = NewPath(ast::NewScope());
  path->scope.MarkGlobal();
  // Entering f makes it the innermost function of the scope, which return statements and the
  // unwinding of exceptions both consult. f is not registered under its name here; a test that
  // needs the lookup does so itself.
  EXPECT_EQ(path->Call(f), nullptr);
  if (function != nullptr) *function = f;
  return path;
}

// Steps like handlePath, without solving at the end, and stops before the
// normal flow would enter a call frame (the call handler is not under test).
HandlerResult drive(quillmarkExecution& ex, Path& path, PathItemPtr item, flowKind flow = flowKindNext) {
  // The starting flow is packed into a result so that the first step is handled like the later
  // ones. This lets a test begin in the middle of an unwinding.
  HandlerResult r{flow, std::move(item), nullptr};
  while (r.item != nullptr && r.flow != flowKindExit) {
    // Only the normal flow stops here; a return or an exception that reaches a call frame is still
    // processed. For a return below a call, the unwinding fills the call's results and gives back
    // the call frame with the normal flow, and the loop ends with that frame in hand. The check
    // runs between flows only: handlePathFlowNext climbs to parents by itself, so a tree placed
    // under a call should leave by a return or an exception.
    if (r.flow == flowKindNext && r.item->Node != nullptr && r.item->Node->KindId() == ast::NodeKind::Call) break;
    r = handlePathFlow(ex, path, r.flow, r.item);
  }
  return r;
}

// A null expression or one of another kind yields a marker text, so a comparison fails with a
// readable value instead of dereferencing null.
std::string literalValue(const ast::ExpressionPtr& e) {
  auto lit = std::dynamic_pointer_cast<ast::Literal>(e);
  return lit != nullptr ? lit->Value : "<not a literal>";
}

// Gives one entry per declared result in the path's parameters, taking the first value of each. A
// result that was not set shows up as a marker and so cannot be mistaken for a literal.
std::vector<std::string> returnedValues(const Path& path) {
  std::vector<std::string> out;
  for (const auto& d : path.parameters.Returns) out.push_back(d->Value.empty() ? "<none>" : literalValue(d->Value[0]));
  return out;
}

TEST(StepReturn, NestedBlocksArePoppedAndTheFunctionReturns) {
  quillmarkExecution ex;
  auto path = pathInF();
  // Measured after f was entered and before any block pushes, so equality at the end means that
  // the three block levels were popped and nothing of the function's own was.
  const int levels = path->scope.CurrentScopeLevel();
  auto root = startedBlock(*path, nullptr);
  auto inner = startedBlock(*path, startedBlock(*path, root));
  auto r = drive(ex, *path, frame(Return({Lit("7")}), inner));
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_EQ(r.flow, flowKindReturning);
  // There is no call frame to take the values, so the walk runs off the bottom frame. The values
  // are then found in the path's parameters instead of in a frame.
  EXPECT_EQ(r.item, nullptr);
  EXPECT_EQ(path->scope.CurrentScopeLevel(), levels);
  EXPECT_EQ(returnedValues(*path), std::vector<std::string>{"7"});
}

TEST(StepReturn, CallFrameReceivesExactlyTheReturnedValues) {
  quillmarkExecution ex;
  ast::FunctionPtr f;
  auto path = pathInF(&f);
  // The path shares this function object, so adding a result after entering f still counts. It
  // brings the declared results to two, matching the two returned values.
  f->Returns.push_back(Var("", Int32()));
  auto call = frame(CallOf("f"), nullptr, 2);
  call->Results = {Lit("99")};  // an argument the call frame already holds
  auto r = drive(ex, *path, frame(Return({Lit("1"), Lit("2")}), startedBlock(*path, call)));
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_EQ(r.flow, flowKindNext);
  EXPECT_EQ(r.item, call);
  // The unwinding replaces the results of the call frame as a whole. Were the values appended, the
  // earlier 99 would stay in front and the size would be 3.
  ASSERT_EQ(call->Results.size(), 2u);
  EXPECT_EQ(literalValue(call->Results[0]), "1");
  EXPECT_EQ(literalValue(call->Results[1]), "2");
}

TEST(StepReturn, ValueCountOtherThanTheDeclaredResultsIsAProblemOfTheFunction) {
  // f declares one result, so zero values and two values cover a count that is too small and one
  // that is too large.
  for (const ast::Expressions& values : {ast::Expressions{}, ast::Expressions{Lit("1"), Lit("2")}}) {
    quillmarkExecution ex;
    auto path = pathInF();
    auto r = drive(ex, *path, frame(Return(values), startedBlock(*path, nullptr)));
    EXPECT_EQ(r.flow, flowKindExit);
    EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrMalformedData)) << values.size();
  }
}

TEST(StepReturn, EmptyCallStackFails) {
  quillmarkExecution ex;
  // No function is entered on this path, so the return has no innermost function whose declared
  // results it could be matched with.
  auto path = NewPath(ast::NewScope());
  auto r = drive(ex, *path, frame(Return({})));
  EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrEmptyStack));
}

// try/finally in the sense of the languages that have it: a finally block
// runs on every way out, and a return, break or exception in it replaces the
// flow it ran for.
TEST(StepTry, FinallyRunsAndTheHeldBackReturnKeepsItsValues) {
  Trace trace;
  // One statement tree run below a call frame, with the flow it should end in. The normal flow
  // stands for a return that arrived at the call; the throwing flow stands for an exception that
  // left f.
  struct Case {
    std::string name;
    ast::StatementPtr tree;
    flowKind flow;
    std::vector<std::string> returned;  // at the call frame
    std::vector<std::string> steps;
    bool exceptionPending;
  };
  const std::vector<Case> cases = {
      {"try { return 1 } finally { F }", Try(Return({Lit("1")}), trace.step("F")), flowKindNext, {"1"}, {"F"}, false},
      {"try { return 1 } finally { try { A } finally { B } }",
       Try(Return({Lit("1")}), Try(trace.step("A"), trace.step("B"))), flowKindNext, {"1"}, {"A", "B"}, false},
      {"try { return 1 } finally { return 2 }", Try(Return({Lit("1")}), Return({Lit("2")})), flowKindNext, {"2"}, {},
       false},
      {"try { throw 5 } finally { return 2 }", Try(Throw(Lit("5")), Return({Lit("2")})), flowKindNext, {"2"}, {}, false},
      {"try { return 1 } finally { throw 5 }", Try(Return({Lit("1")}), Throw(Lit("5"))), flowKindThrowing, {}, {},
       true},
      {"try { try { return 1 } finally { A } } finally { B }",
       Try(Try(Return({Lit("1")}), trace.step("A")), trace.step("B")), flowKindNext, {"1"}, {"A", "B"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The steps of all cases share one list, so what an earlier case recorded has to go first.
    trace.steps->clear();
    quillmarkExecution ex;
    ast::FunctionPtr f;
    auto path = pathInF(&f);
    // The case that throws in its finally block unwinds through the call frame, where the callee
    // is looked up by name. Without this entry that case would end in an error for an unknown
    // function.
    path->scope.AddGlobal("f", f);
    auto call = frame(CallOf("f"), nullptr, 2);
    call->Results = {Lit("99")};
    auto r = drive(ex, *path, frame(c.tree, call));
    ASSERT_EQ(r.err, nullptr) << r.err->Message();
    EXPECT_EQ(r.flow, c.flow);
    EXPECT_EQ(*trace.steps, c.steps);
    // An exception passes the call frame and ends with a null item, so there are no values to
    // compare in that case.
    if (c.flow == flowKindNext) {
      EXPECT_EQ(r.item, call);
      std::vector<std::string> got;
      for (const auto& v : call->Results) got.push_back(literalValue(v));
      EXPECT_EQ(got, c.returned);
    }
    // When a return in the finally block replaces a held-back exception, the exception must be
    // dropped from the parameters too; otherwise the path would be reported as one that threw.
    EXPECT_EQ(path->parameters.Exception != nullptr, c.exceptionPending);
    // Whatever a try frame held back must be taken off again by the time the tree is left,
    // including a flow that another one replaced.
    EXPECT_TRUE(path->deferredFlows.empty());
  }
}

TEST(StepTry, CatchClausesTakeOnlyTheExceptionTheirTryHeldBack) {
  Trace trace;
  const auto text = Prim("string", 0);
  struct Case {
    std::string name;
    ast::StatementPtr tree;
    flowKind flow;
    std::vector<std::string> steps;
    bool exceptionPending;
  };
  // In the fourth case the exception 5 is held back while the finally block runs a try of its own.
  // That inner try finishes A normally, so its catch must not take the pending 5 although the type
  // fits: only A is recorded and 5 goes on. In the third case the exception thrown by the catch
  // body still runs F before it leaves.
  const std::vector<Case> cases = {
      {"try { throw 5 } catch (int x) { C }",
       TryCatch(Throw(Lit("5")), CatchOf("x", {Int32()}, trace.step("C")), nullptr),
       flowKindNext,
       {"C"},
       false},
      {"try { throw 5 } catch (string x) { C } finally { F }",
       TryCatch(Throw(Lit("5")), CatchOf("x", {text}, trace.step("C")), trace.step("F")),
       flowKindThrowing,
       {"F"},
       true},
      {"try { throw 5 } catch (int x) { throw 6 } finally { F }",
       TryCatch(Throw(Lit("5")), CatchOf("x", {Int32()}, Throw(Lit("6"))), trace.step("F")),
       flowKindThrowing,
       {"F"},
       true},
      {"try { throw 5 } finally { try { A } catch (int x) { C } }",
       Try(Throw(Lit("5")), TryCatch(trace.step("A"), CatchOf("x", {Int32()}, trace.step("C")), nullptr)),
       flowKindThrowing,
       {"A"},
       true},
      {"try { A } catch (int x) { C }",
       TryCatch(trace.step("A"), CatchOf("x", {Int32()}, trace.step("C")), nullptr),
       flowKindNext,
       {"A"},
       false},
      // A multi-catch takes an exception any of its types accepts.
      {"try { throw 5 } catch (string | int x) { C }",
       TryCatch(Throw(Lit("5")), CatchOf("x", {text, Int32()}, trace.step("C"), Int32()), nullptr),
       flowKindNext,
       {"C"},
       false},
      {"try { throw 5 } catch (string | bool x) { C } finally { F }",
       TryCatch(Throw(Lit("5")), CatchOf("x", {text, Prim("bool", 0)}, trace.step("C")), trace.step("F")),
       flowKindThrowing,
       {"F"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace.steps->clear();
    quillmarkExecution ex;
    auto path = pathInF();
    auto r = drive(ex, *path, frame(c.tree));
    ASSERT_EQ(r.err, nullptr) << r.err->Message();
    EXPECT_EQ(r.flow, c.flow);
    // The tree has no parent, so a caught and an uncaught exception both end with a null item;
    // only the flow and the pending exception tell them apart.
    EXPECT_EQ(r.item, nullptr);
    EXPECT_EQ(*trace.steps, c.steps);
    // An exception that was caught must be cleared, while one that leaves the function has to stay
    // recorded, since handlePath solves a finished path with whatever its parameters hold.
    EXPECT_EQ(path->parameters.Exception != nullptr, c.exceptionPending);
    EXPECT_TRUE(path->deferredFlows.empty());
  }
}

TEST(StepTry, ReturnThroughFinallyInTheAnalysedFunctionIsItsResult) {
  Trace trace;
  quillmarkExecution ex;
  auto path = pathInF();
  auto root = startedBlock(*path, nullptr);
  auto r = drive(ex, *path, frame(Try(Return({Lit("3")}), trace.step("F")), root));
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_EQ(r.flow, flowKindReturning);
  // After F the held-back return resumes from the try frame, pops the root block and finds no
  // call, so it ends as a return of the analysed function itself.
  EXPECT_EQ(r.item, nullptr);
  EXPECT_EQ(*trace.steps, std::vector<std::string>{"F"});
  EXPECT_EQ(returnedValues(*path), std::vector<std::string>{"3"});
}

TEST(StepTry, TryWithoutCatchOrFinallyPassesTheExceptionOn) {
  quillmarkExecution ex;
  auto path = pathInF();
  auto thrown = Lit("5");
  // An exception is held back at every try frame, even one with neither catch nor finally. The try
  // handler must then release it unchanged, or it would be lost here.
  auto r = drive(ex, *path, frame(Try(Throw(thrown), nullptr), startedBlock(*path, nullptr)));
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_EQ(r.flow, flowKindThrowing);
  EXPECT_EQ(r.item, nullptr);
  // This compares pointers: the very expression that was thrown has to come out.
  EXPECT_EQ(path->parameters.Exception, thrown);
  EXPECT_TRUE(path->deferredFlows.empty());
}

TEST(StepTry, HeldBackFlowsSurviveAFork) {
  Trace trace;
  quillmarkExecution ex;
  auto path = pathInF();
  auto call = frame(CallOf("f"), nullptr, 2);
  auto tryItem = frame(Try(Return({Lit("1")}), trace.step("F")), call);
  // Up to the point where the try frame holds the return back.
  auto r = handlePathFlowNext(ex, *path, tryItem);
  // handlePathFlowNext does not unwind; it hands any other flow back with the frame at which the
  // unwinding starts.
  ASSERT_EQ(r.flow, flowKindReturning);
  // The single unwinding step is made by hand because drive would go on and run the finally block,
  // leaving nothing held back to copy.
  r = handlePathFlowReturning(*path, r.item);
  ASSERT_EQ(r.item, tryItem);
  // The fork is driven from its own entry point, so the try frame has to be set as such before
  // cloning.
  path->entryPoint = tryItem;
  auto fork = path->Clone();
  auto f = drive(ex, *fork, fork->entryPoint);
  ASSERT_EQ(f.err, nullptr) << f.err->Message();
  ASSERT_NE(f.item, nullptr);
  // The value 1 can only come from the held-back flow, since the return statement itself ran
  // before the fork was made.
  ASSERT_EQ(f.item->Results.size(), 1u);
  EXPECT_EQ(literalValue(f.item->Results[0]), "1");
  EXPECT_EQ(path->deferredFlows.size(), 1u);  // the source keeps its own
}

TEST(StepThrow, UncaughtExceptionLeavesTheFunction) {
  quillmarkExecution ex;
  auto path = pathInF();
  const int levels = path->scope.CurrentScopeLevel();
  auto thrown = Lit("5");
  auto r = drive(ex, *path, frame(Throw(thrown), startedBlock(*path, startedBlock(*path, nullptr))));
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_EQ(r.flow, flowKindThrowing);
  EXPECT_EQ(r.item, nullptr);
  EXPECT_EQ(path->parameters.Exception, thrown);
  // Both block levels are gone, but f has not been left: with no call frame on the stack, nothing
  // in the walk ends the function's own scope.
  EXPECT_EQ(path->scope.CurrentScopeLevel(), levels);
}

// The unwinding leaves a function only if the callee of the call frame is the innermost one. In
// the first round that is still f, so the frame of g is merely passed; leaving a function there
// would drop f. In the second round g was entered and has to be left again.
TEST(StepThrow, ExceptionLeavesOnlyACalleeThatWasEntered) {
  auto g = Func("g");
  for (bool entered : {false, true}) {
    SCOPED_TRACE(entered ? "thrown inside the callee" : "thrown by an argument");
    ast::FunctionPtr f;
    auto path = pathInF(&f);
    // Needed in both rounds, since the callee is looked up before the unwinding decides whether it
    // was entered.
    path->scope.AddGlobal("g", g);
    auto call = frame(CallOf("g"), startedBlock(*path, nullptr), 1);
    auto top = call;
    if (entered) {
      ASSERT_EQ(path->Call(g), nullptr);
      top = startedBlock(*path, call);
    }
    auto r = handlePathFlowThrowing(*path, top);
    ASSERT_EQ(r.err, nullptr) << r.err->Message();
    EXPECT_EQ(r.flow, flowKindThrowing);
    EXPECT_EQ(r.item, nullptr);
    auto innermost = path->scope.Function();
    EXPECT_EQ(innermost.value, f);
    // Leaving g takes back what entering it had counted; in the round without an entry the count
    // must not move at all.
    EXPECT_EQ(path->metrics.RecursionDepths[g], 0);
  }
}

TEST(StepThrow, CallOfAnUnknownFunctionFails) {
  auto path = pathInF();
  // Without a known callee the unwinding cannot tell whether the call was entered, so it fails
  // instead of passing the frame.
  auto r = handlePathFlowThrowing(*path, frame(CallOf("h")));
  EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrUnknownFunction));
}

TEST(StepBranch, BreakAndContinueAroundASwitchInALoop) {
  for (flowKind flow : {flowKindBreaking, flowKindContinue}) {
    SCOPED_TRACE(flow);
    auto path = pathInF();
    const int levels = path->scope.CurrentScopeLevel();
    auto outer = startedBlock(*path, nullptr);
    // The loop frame below is built in a phase past its entry, by which point the loop handler
    // would have opened this record.
    path->metrics.LoopOpen();
    auto loop = frame(std::make_shared<ast::StatementLoop>(), outer, 6);
    auto body = startedBlock(*path, loop);
    auto sw = frame(std::make_shared<ast::StatementSwitch>(), body, 0);
    auto clause = frame(std::make_shared<ast::ClauseCase>(), sw, 4);
    auto caseBody = startedBlock(*path, clause);
    auto r = flow == flowKindBreaking ? handlePathFlowBreaking(*path, caseBody) : handlePathFlowContinue(*path, caseBody);
    ASSERT_EQ(r.err, nullptr) << r.err->Message();
    EXPECT_EQ(r.flow, flowKindNext);
    if (flow == flowKindBreaking) {
      EXPECT_EQ(r.item, body);  // the switch ends, the loop body goes on
      // The three blocks stand at levels + 3. The break pops the case body only and stops at the
      // switch, which leaves two.
      EXPECT_EQ(path->scope.CurrentScopeLevel(), levels + 2);
    } else {
      EXPECT_EQ(r.item, loop);  // the loop takes over, in its body phase
      // The continue passes the switch and pops the loop body as well, which leaves the outer
      // block alone.
      EXPECT_EQ(path->scope.CurrentScopeLevel(), levels + 1);
    }
    // Neither flow leaves the loop: the break was used up by the switch and the continue stays
    // inside, so the record must remain open.
    EXPECT_EQ(path->metrics.NestDepth, 1);
  }
}

TEST(StepBranch, LeavingALoopClosesItsRecord) {
  // Each case starts with two open records, one per loop, and states how many should remain after
  // the flow has unwound from inside the inner loop.
  struct Case {
    std::string name;
    flowKind flow;
    PathItemPhase loopPhase;
    int64_t nestDepthAfter;
  };
  // The last case has its inner loop frame in the entry phase, so that frame closes nothing and
  // only the outer one does: two records become one. Opening two records even there makes one
  // close too many visible as depth 0.
  const std::vector<Case> cases = {
      {"break leaves the inner loop", flowKindBreaking, 6, 1},
      {"return leaves both", flowKindReturning, 6, 0},
      {"exception leaves both", flowKindThrowing, 6, 0},
      {"continue stays in the loop", flowKindContinue, 6, 2},
      {"exception before the inner loop opened its record", flowKindThrowing, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quillmarkExecution ex;
    auto path = pathInF();
    auto outerLoop = frame(std::make_shared<ast::StatementLoop>(), startedBlock(*path, nullptr), 6);
    path->metrics.LoopOpen();
    path->metrics.LoopIteration();
    auto loop = frame(std::make_shared<ast::StatementLoop>(), startedBlock(*path, outerLoop), c.loopPhase);
    path->metrics.LoopOpen();
    // Three iterations against the outer loop's single one, so the count left at the end shows
    // which of the two records survived.
    for (int i = 0; i < 3; i++) path->metrics.LoopIteration();
    path->simpleLoopStates[loop->Node] = simpleLoopState{};
    auto r = handlePathFlow(ex, *path, c.flow, startedBlock(*path, loop));
    ASSERT_EQ(r.err, nullptr) << r.err->Message();
    EXPECT_EQ(path->metrics.NestDepth, c.nestDepthAfter);
    if (c.nestDepthAfter < 2) {
      // What is left counts the enclosing loop's iteration only.
      EXPECT_EQ(path->metrics.LoopDepth, c.nestDepthAfter);
      // The outer loop made one iteration, so the expected number equals the remaining depth: 1
      // while its record is open and 0 once both are closed.
      EXPECT_EQ(path->metrics.CurrentLoopIterations(), c.nestDepthAfter);
    }
    // The progress of a simple loop is dropped together with its record. It stays when a continue
    // keeps the loop running, and when the frame was still in its entry phase.
    EXPECT_EQ(path->simpleLoopStates.count(loop->Node), c.loopPhase > 0 && c.flow != flowKindContinue ? 0u : 1u);
  }
}

TEST(StepBranch, BreakContinueAndFallthroughNeverLeaveAFunction) {
  for (flowKind flow : {flowKindBreaking, flowKindContinue, flowKindFallthrough}) {
    for (bool throughCall : {true, false}) {
      SCOPED_TRACE(std::to_string(flow) + (throughCall ? " across a call" : " at the bottom"));
      quillmarkExecution ex;
      auto path = pathInF();
      // With a call, the walk pops the started block and is refused at the call frame. Without one
      // it runs off the bottom. Both must give the same error, because these flows have no meaning
      // outside their function.
      auto start = startedBlock(*path, throughCall ? frame(CallOf("f"), startedBlock(*path, nullptr), 2) : nullptr);
      auto r = handlePathFlow(ex, *path, flow, start);
      EXPECT_EQ(r.flow, flowKindExit);
      EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrNodeNotDefined));
    }
  }
}

TEST(StepBranch, FallthroughEntersTheNextClauseBodyOrLeavesTheSwitch) {
  auto sw = std::make_shared<ast::StatementSwitch>();
  for (int i = 0; i < 3; i++) {
    auto c = std::make_shared<ast::ClauseCase>();
    c->List.push_back(Lit(std::to_string(i)));
    sw->Cases.push_back(c);
  }
  {
    SCOPED_TRACE("first clause");
    auto path = pathInF();
    auto parent = startedBlock(*path, nullptr);
    // The phase numbers in this test repeat constants local to the stepping code: 0 for a switch
    // working through its clauses and 3 for a clause at its body. They have to change together.
    auto swItem = frame(sw, parent, 0);
    swItem->Index = 1;  // the switch has taken its first clause
    auto clause = frame(sw->Cases[0], swItem, 4);
    auto r = handlePathFlowFallthrough(*path, startedBlock(*path, clause));
    ASSERT_EQ(r.err, nullptr) << r.err->Message();
    EXPECT_EQ(r.flow, flowKindNext);
    EXPECT_EQ(r.item, clause);
    // The clause frame is reused, not replaced: the index 1 held by the switch picks the second
    // clause, and the same frame now stands for it.
    EXPECT_EQ(clause->Node, sw->Cases[1]);
    EXPECT_EQ(clause->Phase, 3u);  // its body, the case values not evaluated
    EXPECT_EQ(swItem->Phase, 0u);
    // The index moves on so that the switch does not offer the clause just entered again. One
    // clause of three is left, so the switch stays in its clause phase.
    EXPECT_EQ(swItem->Index, 2);
  }
  {
    SCOPED_TRACE("last clause");
    quillmarkExecution ex;
    auto path = pathInF();
    auto parent = startedBlock(*path, nullptr);
    auto swItem = frame(sw, parent, 1);  // the clause list is used up
    auto clause = frame(sw->Cases[2], swItem, 4);
    auto r = handlePathFlowFallthrough(*path, startedBlock(*path, clause));
    ASSERT_EQ(r.err, nullptr) << r.err->Message();
    // With no clause left, the fallthrough does not finish the switch itself. It hands a break
    // back at the switch frame, and the next step carries that out and continues with the parent.
    EXPECT_EQ(r.flow, flowKindBreaking);
    EXPECT_EQ(r.item, swItem);
    r = handlePathFlow(ex, *path, r.flow, r.item);
    EXPECT_EQ(r.flow, flowKindNext);
    EXPECT_EQ(r.item, parent);
  }
  {
    SCOPED_TRACE("clause outside a switch");
    auto path = pathInF();
    // The parent here is a block, so there is no clause list to continue in and the fallthrough
    // fails.
    auto clause = frame(sw->Cases[0], startedBlock(*path, nullptr), 4);
    auto r = handlePathFlowFallthrough(*path, clause);
    EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrUnsupportedNode));
  }
}

TEST(StepNext, FramesWithoutAHandlerFail) {
  struct Case {
    std::string name;
    ast::NodePtr node;
    base::ErrorPtr want;
  };
  // A function has its own refusal in the dispatch, a variable falls to the default branch, and a
  // null node is caught before its kind is read.
  const std::vector<Case> cases = {
      {"function", Func("g"), errors::ErrUnsupportedNode},
      {"variable", Var("v", Int32()), errors::ErrUnknownNodeType},
      {"no node", nullptr, errors::ErrUnknownNodeType},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quillmarkExecution ex;
    auto path = pathInF();
    auto r = handlePathFlowNext(ex, *path, frame(c.node));
    EXPECT_EQ(r.flow, flowKindExit);
    EXPECT_TRUE(errors::ContainsError(r.err, c.want));
  }
}

TEST(StepNext, PartialPathMarkerEndsThePathAtOnce) {
  Trace trace;
  quillmarkExecution ex;
  // The marker solves the path where it stands, so this test, unlike the others here, needs a
  // solver.
  ex.Solver = solver::DefaultSolver();
  auto path = pathInF();
  // As the parent of the marker, this step would be next in line; its empty trace shows that the
  // walk did not climb any further.
  auto after = frame(trace.step("after"), nullptr);
  auto r = handlePathFlowNext(ex, *path, frame(std::make_shared<ast::ExpressionPartialPath>(), after));
  EXPECT_EQ(r.flow, flowKindExit);
  EXPECT_EQ(r.item, nullptr);
  EXPECT_TRUE(trace.steps->empty());
}

TEST(StepNext, StatementsBecomeQueryCommentsOnlyAtDebugLevel) {
  testing::atWarnAndDebugLevel([&](bool debug, const std::ostringstream& lines) {
    quillmarkExecution ex;
    auto path = pathInF();
    auto ret = Return({Lit("1")});
    (void)drive(ex, *path, frame(ret, startedBlock(*path, nullptr)));
    std::vector<std::string> comments;
    // The constraints can hold other expressions besides comments, so only the comments are picked
    // out.
    for (const auto& c : path->constraints.Items()) {
      if (auto comment = std::dynamic_pointer_cast<ast::SMTComment>(c)) comments.push_back(comment->Comment);
    }
    // Exactly one comment is expected at debug level: blocks and plain expressions add none, and a
    // statement is noted only in phase 0, so later visits to its frame do not repeat it.
    EXPECT_EQ(comments, debug ? std::vector<std::string>{ret->String()} : std::vector<std::string>{});
    EXPECT_EQ(lines.str().find("Node: " + ret->String()) != std::string::npos, debug);
  });
}

TEST(StepNext, CallbackAndCommentContinueWithTheirParent) {
  Trace trace;
  quillmarkExecution ex;
  auto path = pathInF();
  auto comment = std::make_shared<ast::SMTComment>();
  comment->Comment = "here";
  auto parent = frame(Return({Lit("1")}), nullptr, 99);  // an unknown phase stops the walk
  // The frames run from the comment to the callback to the return, each handler going on with its
  // parent within this one call.
  auto r = handlePathFlowNext(ex, *path, frame(comment, frame(trace.step("cb"), parent)));
  EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrUnknownPhase));
  EXPECT_EQ(*trace.steps, std::vector<std::string>{"cb"});
  ASSERT_EQ(path->constraints.size(), 1u);
  // A comment goes into the constraints but is not marked as covered, unlike a callback, whose
  // handler records coverage.
  EXPECT_EQ(path->nodeCoverageCount(comment), 0u);
}

}  // namespace
}  // namespace quillmark::symbolicexecution
