// The loop handler: while, counting, do-while and endless loops, with the
// iteration limit, the path's loop records and loop coverage; and the
// shortcut for simple counting loops over an array or string.
//
// Loop records: one is opened each time a loop frame is entered (phase 0) and
// closed exactly once on every way out of the loop: by this handler on every
// path that leaves through its condition (also the leaving side of a fork),
// and by the unwinding of break, return and exceptions. A path that goes
// round again (a simple loop committing more iterations, a continue) keeps
// its record.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "base/strconv.h"
#include "model/ast/builders.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/errors.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/loop.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/smtlib_decode.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {

enum : PathItemPhase {
  loopPhaseEntry = 0,
  loopPhaseSimpleArray = 1,
  loopPhaseSimpleCommit = 2,
  loopPhaseConditionCheck = 3,
  loopPhaseConditionDecision = LoopPhaseConditionDecision,
  loopPhaseIterationStart = 5,
  loopPhasePost = 6,
  loopPhasePostCondition = 7,
  loopPhasePostConditionDecision = LoopPhasePostConditionDecision,
};

constexpr NodeCoverage loopCoverageEntered = NodeCoverageTrue | NodeCoverageMultipleExecutions;

// --- Small model builders ---

ast::ExpressionPtr lengthOf(ast::ExpressionPtr x) {
  return NewUnary(ast::ExpressionUnaryOperatorKind::Length, std::move(x));
}

ast::ExpressionPtr castTo(ast::ExpressionPtr x, const ast::TypePtr& t) {
  auto c = std::make_shared<ast::ExpressionCast>();
  c->X = std::move(x);
  c->Type = t;
  return c;
}

bool sameType(const ast::TypePtr& a, const ast::TypePtr& b) { return ast::CompareNodes(a, b) == 0; }

// --- Recognition ---

template <class T>
std::shared_ptr<T> as(const ast::NodePtr& n) {
  return std::dynamic_pointer_cast<T>(n);
}

bool isUnary(const ast::NodePtr& n, ast::ExpressionUnaryOperatorKind op) {
  auto u = as<ast::ExpressionUnary>(n);
  return u != nullptr && u->Operator == op;
}

// The operand of len in the bound of the condition: len(a) itself, or a cast
// of it to the loop variable's type.
ast::ExpressionPtr lengthOperand(ast::Scope& scope, const ast::ExpressionPtr& bound,
                                 const ast::TypePtr& loopVariableType) {
  if (auto c = as<ast::ExpressionCast>(bound)) {
    // The cast's type may be written as a named alias of the loop variable's
    // type (Go's "int").
    auto target = ast::ResolveReferencesAndAliases(scope, c->Type);
    if (target.err || !sameType(target.value, loopVariableType)) return nullptr;
    if (as<ast::ExpressionCast>(c->X) != nullptr) return nullptr;
    return lengthOperand(scope, c->X, nullptr);
  }
  if (!isUnary(bound, ast::ExpressionUnaryOperatorKind::Length)) return nullptr;
  return as<ast::ExpressionUnary>(bound)->X;
}

// Whether post is exactly "i++" or "i = i + 1" (a for-each over an array
// counts its hidden index so), alone or as the one statement of a block.
bool isIncrementOf(const ast::StatementPtr& post, const ast::Identifier& i) {
  ast::NodePtr statement = post;
  if (auto block = as<ast::StatementBlock>(post)) {
    if (block->List.size() != 1) return false;
    statement = block->List[0];
  }
  auto named = [&i](const ast::ExpressionPtr& e) {
    auto x = as<ast::Identifier>(e);
    return x != nullptr && x->Name == i.Name;
  };
  if (auto a = as<ast::ExpressionBinary>(statement);
      a != nullptr && a->Operator == ast::ExpressionBinaryOperatorKind::Assign) {
    auto sum = as<ast::ExpressionBinary>(a->Y);
    auto one = sum != nullptr ? as<ast::Literal>(sum->Y) : nullptr;
    return one != nullptr && one->Value == "1" && sum->Operator == ast::ExpressionBinaryOperatorKind::Add &&
           named(a->X) && named(sum->X);
  }
  auto u = as<ast::ExpressionUnary>(statement);
  if (u == nullptr || u->Operator != ast::ExpressionUnaryOperatorKind::PostIncrement) return false;
  auto x = as<ast::Identifier>(u->X);
  return x != nullptr && x->Name == i.Name;
}

// Whether the body leaves the loop variable and the loop's extent alone.
base::Result<bool> bodyKeepsLoopSimple(Path& path, const ast::StatementPtr& body) {
  bool simple = true;
  auto visit = [&simple](ast::Scope*, const ast::NodePtr& node) -> std::pair<bool, base::ErrorPtr> {
    if (node == nullptr) return {false, nullptr};
    if (std::dynamic_pointer_cast<ast::Type>(node) != nullptr) return {false, nullptr};
    switch (node->KindId()) {
      case ast::NodeKind::StatementBranch:
        if (as<ast::StatementBranch>(node)->Kind == "break") simple = false;
        return {false, nullptr};
      case ast::NodeKind::Throw:
      case ast::NodeKind::StatementDeclaration:
      case ast::NodeKind::StatementIf:
      case ast::NodeKind::StatementAssume:
      case ast::NodeKind::StatementBlock:
      case ast::NodeKind::StatementLoop:
      case ast::NodeKind::StatementAssert:
      case ast::NodeKind::Try:
      case ast::NodeKind::StatementReturn:
        return {true, nullptr};
      case ast::NodeKind::StatementAssignmentMultiple:
      case ast::NodeKind::Call:
        simple = false;
        return {false, nullptr};
      case ast::NodeKind::ExpressionBinary: {
        const auto& b = *as<ast::ExpressionBinary>(node);
        // Element writes keep the loop simple; any other assignment may
        // change the loop variable or the array.
        if (b.Operator == ast::ExpressionBinaryOperatorKind::Assign &&
            (b.X == nullptr || b.X->KindId() != ast::NodeKind::ExpressionIndex)) {
          simple = false;
          return {false, nullptr};
        }
        return {true, nullptr};
      }
      case ast::NodeKind::ExpressionUnary: {
        auto op = as<ast::ExpressionUnary>(node)->Operator;
        if (op == ast::ExpressionUnaryOperatorKind::PreIncrement ||
            op == ast::ExpressionUnaryOperatorKind::PreDecrement ||
            op == ast::ExpressionUnaryOperatorKind::PostIncrement ||
            op == ast::ExpressionUnaryOperatorKind::PostDecrement) {
          simple = false;
          return {false, nullptr};
        }
        return {true, nullptr};
      }
      default:
        if (std::dynamic_pointer_cast<ast::Expression>(node) != nullptr) return {true, nullptr};
        // A switch, a catch or another statement the shortcut does not know
        // is run the ordinary way; failing the function here would leave
        // every counting loop with a switch in it without tests.
        simple = false;
        return {false, nullptr};
    }
  };
  if (auto err = ast::Walk(body, &path.scope, false, visit)) return err;
  return simple;
}

// --- Loop coverage (only with LoopCoverage on) ---

void coverEntering(quillmarkExecution& ex, Path& path, const ast::NodePtr& n) {
  uint64_t count = path.nodeCoverageCount(n);
  if (count == 0) {
    path.Cover(n, NodeCoverageTrue);
  } else if (count == 1 && ex.coverage.needsCoverage(path, n, NodeCoverageMultipleExecutions)) {
    path.Cover(n, loopCoverageEntered);
  }
}

void coverLeaving(Path& path, const ast::NodePtr& n) {
  if (path.nodeCoverageCount(n) == 0) path.Cover(n, NodeCoverageFalse);
}

void enteringInfeasible(quillmarkExecution& ex, Path& path, const ast::NodePtr& n) {
  if (ex.Configuration.LoopCoverage && ex.coverage.needsCoverage(path, n, NodeCoverageTrue)) {
    ex.coverage.updateCoverageForNode(n, loopCoverageEntered);
  }
}

void leavingInfeasible(quillmarkExecution& ex, Path& path, const ast::NodePtr& n) {
  if (ex.Configuration.LoopCoverage && ex.coverage.needsCoverage(path, n, NodeCoverageFalse)) {
    ex.coverage.updateCoverageForNode(n, NodeCoverageFalse);
  }
}

// Leaves the loop on a path whose condition is known to be false: the path
// resumes after the loop when it is feasible, else it is dropped.
HandlerResult loopExit(quillmarkExecution& ex, Path& path, const PathItemPtr& item, const ast::NodePtr& n) {
  path.metrics.LoopClose();
  path.assumption = PathAssumptionNone;
  if (ex.Configuration.LoopCoverage) coverLeaving(path, n);
  if (takeUncheckedBranch(path, item->Parent, nullptr, [&ex, n](Path& p) -> base::ErrorPtr {
        leavingInfeasible(ex, p, n);
        return nullptr;
      })) {
    path.entryPoint = item->Parent;
    return handlerRequeue();
  }
  auto sat = ex.isPathSAT(path);
  if (sat.err) return handlerFailure(sat.err);
  if (!sat.value) {
    leavingInfeasible(ex, path, n);
    return handlerExit();
  }
  path.entryPoint = item->Parent;
  return handlerRequeue();
}

// Forks at a condition value c whose outcome is open: the leaving side
// resumes after the loop, the staying side at phase stay of the loop frame.
// The coverage rules apply only at the condition before the body.
HandlerResult forkAtCondition(quillmarkExecution& ex, Path& path, const PathItemPtr& item, const ast::NodePtr& n,
                              ast::ExpressionPtr c, PathItemPhase stay, bool coverageRules) {
  item->Results.clear();
  path.entryPoint = item;
  bool rules = coverageRules && ex.Configuration.LoopCoverage;
  const bool feasible = path.KnownFeasible();

  auto leaving = ex.clone(path);
  ex.addConstraint(*leaving, NewNot(c));
  if (rules) coverLeaving(*leaving, n);
  base::Result<bool> leavingSAT{true, nullptr};
  const bool unchecked = takeUncheckedBranch(*leaving, leaving->entryPoint->Parent, nullptr,
                                             [&ex, n, coverageRules](Path& p) -> base::ErrorPtr {
                                               if (coverageRules) leavingInfeasible(ex, p, n);
                                               return nullptr;
                                             });
  if (!unchecked) leavingSAT = ex.isPathSAT(*leaving);
  if (leavingSAT.err) return handlerFailure(leavingSAT.err);
  if (leavingSAT.value) {
    leaving->entryPoint = leaving->entryPoint->Parent;
    leaving->metrics.LoopClose();
    ex.addPath(std::move(leaving));
  } else if (coverageRules) {
    leavingInfeasible(ex, *leaving, n);
  }

  ex.addConstraint(path, c);
  if (rules) coverEntering(ex, path, n);
  if (!leavingSAT.value && !unchecked && (ex.forcedSidesUnchecked || feasible)) {
    // The path was feasible and cannot leave: it stays, as feasible.
    if (feasible) path.satisfiableConstraints = path.constraints;
    setNextPathItemPhase(*path.entryPoint, stay);
    return handlerRequeue();
  }
  auto stayingSAT = ex.isPathSAT(path);
  if (stayingSAT.err) return handlerFailure(stayingSAT.err);
  if (!stayingSAT.value) {
    if (coverageRules) enteringInfeasible(ex, path, n);
    return handlerExit();
  }
  setNextPathItemPhase(*path.entryPoint, stay);
  return handlerRequeue();
}

base::ErrorPtr loopDepthProblem() {
  return std::make_shared<const errors::Problem>(nullptr, std::string(errors::RuntimeExceptionMaxLoopDepthReached),
                                                 errors::ProblemSeverityWarning);
}

// --- Simple loops ---

// Takes back, on every way out, what the iteration query put on the path.
class IterationQueryScope {
 public:
  explicit IterationQueryScope(Path& path) : path_(path) {}
  IterationQueryScope(const IterationQueryScope&) = delete;
  IterationQueryScope& operator=(const IterationQueryScope&) = delete;
  ~IterationQueryScope() {
    if (goal_) path_.popOptimization();
    if (argument_) path_.parameters.Arguments.pop_back();
    for (int i = 0; i < constraints_; ++i) path_.PopConstraint();
    if (!name_.empty() && path_.scope.GetLocal(name_) != nullptr) path_.scope.UnsafeRemoveLocal(name_);
  }
  void constraint(const ast::NodePtr& c) {
    path_.AddConstraint(c);
    constraints_++;
  }
  void argument(const ast::ExpressionPtr& v) {
    path_.parameters.AddArgument(v);
    argument_ = true;
  }
  void goal(OptimizationItem o) {
    path_.addOptimization(std::move(o));
    goal_ = true;
  }
  void boundName(std::string name) { name_ = std::move(name); }
  // The helper variable is no input of the analysed code.
  void unbindName() {
    if (path_.scope.GetLocal(name_) != nullptr) path_.scope.UnsafeRemoveLocal(name_);
    name_.clear();
  }

 private:
  Path& path_;
  int constraints_ = 0;
  bool argument_ = false;
  bool goal_ = false;
  std::string name_;
};

inline const std::string simpleLoopIterationsName = "@@iterations";

// Asks the solver for the smallest length of the loop's array that the path
// allows beyond the iterations committed so far, and commits it. The path
// resumes at a fresh frame of the loop (the caller sets its phase). Without
// an answer (the loop variable does not start at 0, say) the loop goes on
// with ordinary condition checks.
base::ErrorPtr simpleLoopComputeIterations(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                           const std::shared_ptr<ast::StatementLoop>& n, const simpleLoop& loop) {
  auto& state = path.simpleLoopStates[n];
  state.RemainingIterations = -1;
  auto fresh = childFrame(item->Parent, n);
  path.entryPoint = fresh;

  auto u = lengthOf(state.Array);
  auto v = simpleLoopVariable(path, loop);
  if (v.err) return v.err;
  auto maxValue = v.value.type->MaxValue();
  if (maxValue.err) return maxValue.err;

  // An array whose length the path fixed, and a loop variable at the
  // iterations run so far, need no question: the smallest length the path
  // allows is that length, so the loop runs to the end (and no longer array
  // is left to try).
  if (auto length = path.ConstantInteger(u)) {
    auto at = path.ConstantInteger(v.value.value);
    auto max = path.ConstantInteger(maxValue.value);
    if (at && max && *at == state.TotalIterations && *length >= *at && *length <= *max) {
      state.RemainingIterations = static_cast<int64_t>(*length) - state.TotalIterations;
      state.TotalIterations = static_cast<int64_t>(*length);
      state.FixedLength = true;
      return nullptr;
    }
  }

  std::shared_ptr<ast::Literal> count;
  {
    IterationQueryScope query(path);
    auto iterations = path.AddVariable(simpleLoopIterationsName, loop.ArrayIndexType);
    query.boundName(simpleLoopIterationsName);
    auto length = std::make_shared<ast::StatementDeclaration>();
    length->Name.push_back(iterations->Name);
    length->Type.push_back(loop.ArrayIndexType);
    length->Value.push_back(u);
    query.constraint(length);
    query.constraint(NewBinary(ast::ExpressionBinaryOperatorKind::Equal, v.value.value,
                               ast::NewLiteral(std::to_string(state.TotalIterations), loop.ArrayIndexType)));
    // The loop variable must not overflow before it reaches the length.
    query.constraint(
        NewBinary(ast::ExpressionBinaryOperatorKind::LessOrEqual, u, castTo(maxValue.value, loop.ArrayIndexType)));
    query.argument(iterations);
    query.goal(OptimizationItem{iterations, loop.ArrayIndexType, OptimizeMinimize, ""});
    auto text = SMTLibv2(path);
    if (text.err) return text.err;
    query.unbindName();
    auto answer = ex.solveSMTLibv2(path, text.value);
    if (answer.err) return answer.err;
    if (!answer.value.sat) return nullptr;
    auto raw = answer.value.values.find(iterations->Name);
    if (raw == answer.value.values.end()) return errors::NewInternalError(errors::ErrMissingValue);
    auto value = parseSMTLibv2Constant(path, iterations->Name, loop.ArrayIndexType, raw->second,
                                       answer.value.mappings, false);
    if (value.err) {
      return errors::NewCompoundError(base::NewError("cannot parse literal for " + base::Quote(iterations->Name)),
                                      raw->second, value.err);
    }
    count = std::dynamic_pointer_cast<ast::Literal>(value.value);
    if (count == nullptr) return errors::NewInternalError(errors::ErrNotALiteral, value.value);
  }

  auto parsed = base::ParseInt(count->Value, 10, 64);
  if (parsed.err) return parsed.err;
  int64_t n64 = parsed.value;
  path.AddConstraint(NewBinary(ast::ExpressionBinaryOperatorKind::GreaterOrEqual, u,
                               ast::NewLiteral(std::to_string(n64), loop.ArrayIndexType)));
  state.RemainingIterations = n64 - state.TotalIterations;
  state.TotalIterations = n64;
  return nullptr;
}

// Whether the path runs a method of the library model (a class of the JDK's
// packages, which no program may declare).
bool runsLibraryModel(const Path& path) {
  if (path.scope.Stack.empty() || path.scope.Stack.back() == nullptr) return false;
  const std::string& name = path.scope.Stack.back()->Name;
  return name.starts_with("java/") || name.starts_with("javax/");
}

// Iterations a loop may start on this path: the execution's own bound (the
// exploration of a class's initialisation alone has one), else the bound of
// static initializers while the path runs them, else the general one.
int64_t loopDepthLimit(const quillmarkExecution& ex, const Path& path) {
  if (ex.loopDepthLimit > 0) return ex.loopDepthLimit;
  if (path.stash.contains(StashRunningStaticInitializers)) return InitializationMaxLoopDepth;
  return ExecutionMaxLoopDepth;
}

// The state of a simple loop over an array whose length the path fixed;
// null for any other loop.
const simpleLoopState* fixedTableWalk(const Path& path, const simpleLoop* simple,
                                      const std::shared_ptr<ast::StatementLoop>& n) {
  if (simple == nullptr) return nullptr;
  auto state = path.simpleLoopStates.find(n);
  if (state == path.simpleLoopStates.end() || !state->second.FixedLength) return nullptr;
  return &state->second;
}

// A simple loop over an array whose length the path fixed ends after that
// many iterations whatever its body decides, so it may run them all (up to
// the bound of the static initializers): comparing with or searching a
// 64-entry table is no exploration to cut short.
//
// So may a loop of the library model (the JDK's classes as the model writes
// them) while the path's fixed values decide its condition: the model's
// loops walk their arguments (the characters of an array made into a text,
// the bytes of a digest), so a length the path fixed bounds them, and such
// an iteration forks nothing. A program's own loops keep the bound.
int64_t iterationLimit(const quillmarkExecution& ex, const Path& path, const simpleLoop* simple,
                       const std::shared_ptr<ast::StatementLoop>& n, bool decided) {
  const int64_t limit = loopDepthLimit(ex, path);
  if (decided && runsLibraryModel(path)) return std::max(limit, InitializationMaxLoopDepth);
  const simpleLoopState* walk = fixedTableWalk(path, simple, n);
  if (walk == nullptr) return limit;
  return std::max(limit, std::min(walk->TotalIterations, InitializationMaxLoopDepth));
}

// The condition check of a simple loop with committed iterations: the
// iteration runs under "i < len(a)" without a solver question; once the
// committed iterations are used up the path splits into the one on which
// the array has exactly that length (it leaves) and the one on which it is
// longer (it commits more).
HandlerResult simpleLoopConditionCheck(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                       const std::shared_ptr<ast::StatementLoop>& n, const simpleLoop& loop) {
  auto& state = path.simpleLoopStates[n];
  auto u = lengthOf(state.Array);
  if (state.RemainingIterations > 0) {
    auto v = simpleLoopVariable(path, loop);
    if (v.err) return handlerFailure(v.err);
    path.AddConstraint(NewBinary(ast::ExpressionBinaryOperatorKind::Less, v.value.value, u));
    state.RemainingIterations--;
    item->Results.clear();
    setNextPathItemPhase(*item, loopPhaseIterationStart);
    return handlerNext(item);
  }

  // The condition's outcomes count as reached.
  path.Cover(n->PreCondition, NodeCoverageFalse);
  auto walked = ast::Walk(n->PreCondition, &path.scope, false,
                          [&ex, &path](ast::Scope* scope, const ast::NodePtr& node) -> std::pair<bool, base::ErrorPtr> {
                            auto c = ex.coverage.initialCoverageOfNode(*scope, node);
                            if (c.err) return {false, c.err};
                            if (c.value != 0) path.Cover(node, c.value);
                            return {true, nullptr};
                          });
  if (walked) return handlerFailure(walked);

  auto committed = ast::NewLiteral(std::to_string(state.TotalIterations), loop.ArrayIndexType);
  // A length the path fixed has no longer side.
  if (auto length = path.ConstantInteger(u); !length || *length != state.TotalIterations) {
    auto remaining = ex.clone(path);
    remaining->AddConstraint(NewBinary(ast::ExpressionBinaryOperatorKind::Greater, u, committed));
    remaining->entryPoint = item->Clone();
    remaining->entryPoint->Phase = loopPhaseSimpleCommit;
    remaining->entryPoint->Index = 0;
    ex.addPath(std::move(remaining));
  }
  path.AddConstraint(NewBinary(ast::ExpressionBinaryOperatorKind::Equal, u, committed));

  path.simpleLoopStates.erase(n);
  return loopExit(ex, path, item, n);
}

}  // namespace

bool decidesLoopCondition(const PathItemPtr& frame) {
  for (const PathItem* f = frame.get(); f != nullptr; f = f->Parent.get()) {
    if (f->Node == nullptr || f->Node->KindId() != ast::NodeKind::StatementLoop) continue;
    return f->Phase == loopPhaseConditionDecision || f->Phase == loopPhasePostConditionDecision;
  }
  return false;
}

base::Result<std::shared_ptr<simpleLoop>> simpleLoopAnalyze(Path& path, const std::shared_ptr<ast::StatementLoop>& n) {
  std::shared_ptr<simpleLoop> none;
  auto condition = as<ast::ExpressionBinary>(n->PreCondition);
  if (condition == nullptr || condition->Operator != ast::ExpressionBinaryOperatorKind::Less) return none;
  auto i = as<ast::Identifier>(condition->X);
  if (i == nullptr) return none;
  auto iType = ast::ExpressionPrimitiveType(path.scope, i);
  if (iType.err) return iType.err;
  if (iType.value == nullptr) return none;
  auto array = lengthOperand(path.scope, condition->Y, iType.value);
  if (array == nullptr) return none;

  auto arrayType = array->ExpressionType(path.scope);
  if (arrayType.err) return arrayType.err;
  ast::TypePrimitivePtr indexType;
  if (auto a = as<ast::TypeArray>(arrayType.value)) {
    indexType = a->IndexType;
  } else if (auto p = as<ast::TypePrimitive>(arrayType.value); p != nullptr && p->Kind == ast::TypePrimitiveKind::String) {
    auto size = p->StringSize();
    if (size.err) return size.err;
    indexType = size.value;
  }
  if (indexType == nullptr) return none;
  if (!sameType(iType.value, indexType)) {
    // The index type must hold every value of the loop variable.
    if (indexType->Size < iType.value->Size) return none;
    if (indexType->Size == iType.value->Size && iType.value->Unsigned && !indexType->Unsigned) return none;
  }
  if (!isIncrementOf(n->Post, *i)) return none;
  if (n->PostCondition != nullptr) return none;
  auto keeps = bodyKeepsLoopSimple(path, n->Body);
  if (keeps.err) return keeps.err;
  if (!keeps.value) return none;

  auto loop = std::make_shared<simpleLoop>();
  loop->LoopVariable = i;
  loop->Array = array;
  loop->ArrayIndexType = indexType;
  return loop;
}

base::Result<simpleLoopVariableValue> simpleLoopVariable(Path& path, const simpleLoop& loop) {
  auto t = ast::ExpressionPrimitiveType(path.scope, loop.LoopVariable);
  if (t.err) return t.err;
  if (t.value == nullptr) return base::ErrorPtr(errors::NewInternalError(errors::ErrNotATypePrimitive, loop.LoopVariable));
  const std::string& name = loop.LoopVariable->Name;
  auto ref = std::make_shared<ast::VariableReference>();
  ref->Name = name;
  ref->Reference = ssaVariableName(name, path.currentSSAIndexForName(name));
  ref->Type = t.value;
  ast::ExpressionPtr value = ref;
  if (!sameType(t.value, loop.ArrayIndexType)) value = castTo(value, loop.ArrayIndexType);
  return simpleLoopVariableValue{value, t.value};
}

HandlerResult handleStatementLoop(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                  const std::shared_ptr<ast::StatementLoop>& n) {
  std::shared_ptr<simpleLoop> simple;
  if (!ex.Configuration.LoopCoverage) {
    if (auto cached = ex.simpleLoopCache.find(n); cached != ex.simpleLoopCache.end()) {
      simple = cached->second;
    } else {
      auto analysed = simpleLoopAnalyze(path, n);
      if (analysed.err) return handlerFailure(analysed.err);
      simple = analysed.value;
      ex.simpleLoopCache[n] = simple;
      if (simple != nullptr) {
        ex.metrics->OptimizedLoops++;
      } else {
        ex.metrics->NonOptimizedLoops++;
      }
    }
    if (simple != nullptr && path.simpleLoopStates.find(n) == path.simpleLoopStates.end()) {
      path.simpleLoopStates[n] = simpleLoopState{};
    }
  }

  switch (item->Phase) {
    case loopPhaseEntry:
      path.metrics.LoopOpen();
      if (simple != nullptr) {
        setNextPathItemPhase(*item, loopPhaseSimpleArray);
        return handlerNext(childFrame(item, simple->Array));
      }
      setNextPathItemPhase(*item, loopPhaseConditionCheck);
      return handlerNext(item);

    case loopPhaseSimpleArray: {
      if (simple == nullptr || item->Results.empty()) return unknownPhase(n);
      auto arrayType = simple->Array->ExpressionType(path.scope);
      if (arrayType.err) return handlerFailure(arrayType.err);
      // Strings are never nil; arrays and slices may be.
      if (std::dynamic_pointer_cast<ast::TypePrimitive>(arrayType.value) == nullptr) {
        if (auto err = ex.checkExpressionForNilDereferenceProblem(path, item, simple->Array, item->Results[0])) {
          return handlerFailure(err);
        }
      }
      path.simpleLoopStates[n].Array = item->Results[0];
      item->Results.clear();
      setNextPathItemPhase(*item, loopPhaseSimpleCommit);
      return handlerNext(item);
    }

    case loopPhaseSimpleCommit: {
      if (simple == nullptr) return unknownPhase(n);
      if (auto err = simpleLoopComputeIterations(ex, path, item, n, *simple)) return handlerFailure(err);
      setNextPathItemPhase(*path.entryPoint, loopPhaseConditionCheck);
      return handlerRequeue();
    }

    case loopPhaseConditionCheck:
      if (!ex.Configuration.LoopCoverage) path.Cover(n, NodeCoverageTrue);
      if (n->PreCondition != nullptr) {
        if (simple != nullptr && path.simpleLoopStates[n].RemainingIterations != -1) {
          return simpleLoopConditionCheck(ex, path, item, n, *simple);
        }
        path.assumption = PathAssumptionNone;
        setNextPathItemPhase(*item, loopPhaseConditionDecision);
        return handlerNext(childFrame(item, n->PreCondition));
      }
      setNextPathItemPhase(*item, loopPhaseIterationStart);
      if (ex.Configuration.LoopCoverage) {
        uint64_t count = path.nodeCoverageCount(n);
        if (count == 0) {
          path.Cover(n, NodeCoverageTrue | NodeCoverageFalse);
        } else if (count == 1 && ex.coverage.needsCoverage(path, n, NodeCoverageMultipleExecutions)) {
          path.Cover(n, loopCoverageEntered);
        }
      }
      return handlerNext(item);

    case loopPhaseConditionDecision: {
      if (path.assumption == PathAssumptionTrue) {
        path.assumption = PathAssumptionNone;
        item->Results.clear();
        setNextPathItemPhase(*item, loopPhaseIterationStart);
        if (ex.Configuration.LoopCoverage) coverEntering(ex, path, n);
        // A condition the path's fixed values decided leaves the path as
        // feasible as it was.
        if (std::exchange(path.decidedCondition, nullptr) == n->PreCondition && n->PreCondition != nullptr) {
          // The decision answers for the check a forced side would skip.
          path.forcedSide = false;
          path.decidedLoopIteration = n;
        } else {
          auto sat = ex.isPathSAT(path);
          if (sat.err) return handlerFailure(sat.err);
          if (!sat.value) {
            enteringInfeasible(ex, path, n);
            return handlerExit();
          }
        }
        path.entryPoint = item;
        return handlerRequeue();
      }
      if (path.assumption == PathAssumptionFalse) return loopExit(ex, path, item, n);
      if (item->Results.empty()) return unknownPhase(n);
      return forkAtCondition(ex, path, item, n, item->Results[0], loopPhaseIterationStart, true);
    }

    case loopPhaseIterationStart: {
      // An iteration the path did not choose (the walk of a fixed table, a
      // search through a list of literals, an iteration of the program's own
      // loop whose condition the path's fixed values decided) is the same
      // for every path that gets there: it does not rank the path lower, nor
      // end the lead of the path that holds claims. The library model's
      // decided iterations (its walks over a text's characters) still rank:
      // they keep the paths on short texts, whose queries are cheap, ahead.
      const bool decided = std::exchange(path.decidedLoopIteration, nullptr) == n;
      const bool decidedInProgram = decided && !runsLibraryModel(path);
      path.metrics.LoopIteration(!decidedInProgram && fixedTableWalk(path, simple.get(), n) == nullptr);
      // 30 iterations pass; the start of the 31st is refused. A loop of the
      // static initializers that precede the body has no inputs to fork on:
      // it runs as far as the class's own initialisation would, and a simple
      // loop over an array of fixed length runs to its end.
      if (path.metrics.CurrentLoopIterations() > iterationLimit(ex, path, simple.get(), n, decided)) {
        return handlerFailure(loopDepthProblem());
      }
      setNextPathItemPhase(*item, loopPhasePost);
      if (n->Body != nullptr) return handlerNext(childFrame(item, n->Body));
      return handlerNext(item);
    }

    case loopPhasePost:
      setNextPathItemPhase(*item, loopPhasePostCondition);
      if (n->Post != nullptr) return handlerNext(childFrame(item, n->Post));
      return handlerNext(item);

    case loopPhasePostCondition:
      item->Results.clear();
      if (n->PostCondition != nullptr) {
        path.assumption = PathAssumptionNone;
        setNextPathItemPhase(*item, loopPhasePostConditionDecision);
        return handlerNext(childFrame(item, n->PostCondition));
      }
      setNextPathItemPhase(*item, loopPhaseConditionCheck);
      return handlerNext(item);

    case loopPhasePostConditionDecision: {
      if (path.assumption == PathAssumptionTrue) {
        path.assumption = PathAssumptionNone;
        item->Results.clear();
        setNextPathItemPhase(*item, loopPhaseConditionCheck);
        path.entryPoint = item;
        return handlerRequeue();
      }
      if (path.assumption == PathAssumptionFalse) {
        path.metrics.LoopClose();
        path.assumption = PathAssumptionNone;
        path.entryPoint = item->Parent;
        return handlerRequeue();
      }
      if (item->Results.empty()) return unknownPhase(n);
      return forkAtCondition(ex, path, item, n, item->Results[0], loopPhaseConditionCheck, false);
    }

    default:
      return unknownPhase(n);
  }
}

}  // namespace quillmark::symbolicexecution
