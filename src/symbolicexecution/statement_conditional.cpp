// Handlers of if statements, switch statements and case clauses: every open
// decision forks the path, one satisfiability question per outcome, and each
// feasible outcome goes back to the scheduler as its own path.
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "model/ast/builders.h"
#include "model/ast/predicates.h"
#include "symbolicexecution/handlers.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;

namespace {

enum : PathItemPhase {
  ifPhaseCondition = 0,
  ifPhaseDecision = 1,
};

enum : PathItemPhase {
  statementSwitchPhaseClauses = 0,
  statementSwitchPhaseDefault = 1,
  statementSwitchPhaseComplete = 2,
};

enum : PathItemPhase {
  clauseCasePhaseInit = 0,
  clauseCasePhaseCases = 1,
  clauseCasePhaseCaseDecision = 2,
  clauseCasePhaseCaseBody = 3,
  clauseCasePhaseComplete = 4,
};

// The frame at which a path resumes with branch (absent branch: at next).
PathItemPtr branchFrame(const PathItemPtr& next, const ast::NodePtr& branch) {
  return branch == nullptr ? next : childFrame(next, branch);
}

// Takes branch (none: the statement after the conditional n) on path
// without asking the solver first when the path returns right after it; an
// infeasible branch is closed as its check would have closed it.
bool takeUncheckedSide(quillmarkExecution& ex, Path& path, const PathItemPtr& parent,
                       const std::shared_ptr<ast::StatementIf>& n, const ast::NodePtr& branch) {
  return takeUncheckedBranch(path, parent, branch,
                             [&ex, branch, n](Path& p) { return ex.markUNSATandUpdateReachability(p, branch, n); });
}

// A path whose branch is already decided: it goes on with that branch when
// it is feasible; an infeasible one is reported to the reachability
// bookkeeping and dropped.
HandlerResult decidedBranch(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                            const std::shared_ptr<ast::StatementIf>& n, const ast::NodePtr& branch) {
  path.assumption = PathAssumptionNone;
  if (takeUncheckedSide(ex, path, item->Parent, n, branch)) {
    path.entryPoint = branchFrame(item->Parent, branch);
    return handlerRequeue();
  }
  auto sat = ex.isPathSAT(path);
  if (sat.err) return handlerFailure(sat.err);
  if (!sat.value) return handlerFailure(ex.markUNSATandUpdateReachability(path, branch, n));
  path.entryPoint = branchFrame(item->Parent, branch);
  return handlerRequeue();
}

// Questions a switch may ask for the numbers of its cases that its subject
// can take (each finds one more; the last one that finds none settles it),
// and the fewest distinct numbers its cases must compare with for it to ask.
constexpr int switchValueQuestions = 2;
constexpr size_t switchValueLeastCases = 4;
// A switch stops asking once its questions failed to settle this many times
// more than twice as often as they settled: a loop's switch over letters a
// path leaves open would pay them on every round.
constexpr int64_t switchValueUnsettledAllowance = 3;

// Before the first case of a switch whose cases all compare one integral
// variable with fixed numbers: when the solver settles in a few questions
// which of those numbers the variable can take on the path (none, or one:
// the subject a path fixed to one character, say), the others are recorded
// as excluded, and their cases are decided false without a fork
// (excludedValues). Without that each case forks, and a case the path cannot
// take is found infeasible only by the first question of its body. False
// when the path turned out infeasible.
base::Result<bool> listSwitchValues(quillmarkExecution& ex, Path& path,
                                    const std::shared_ptr<ast::StatementSwitch>& n) {
  if (ex.forcedSidesUnchecked) return true;
  std::string subject;
  quillmarkExecution::ValueCandidates candidates;
  for (const auto& clause : n->Cases) {
    if (clause == nullptr) continue;
    for (const auto& label : clause->List) {
      auto equal = std::dynamic_pointer_cast<ast::ExpressionBinary>(label);
      if (equal == nullptr || equal->Operator != ast::ExpressionBinaryOperatorKind::Equal) return true;
      auto id = std::dynamic_pointer_cast<ast::Identifier>(equal->X);
      if (id == nullptr || (!subject.empty() && id->Name != subject)) return true;
      subject = id->Name;
      if (equal->Y == nullptr ||
          (equal->Y->KindId() != ast::NodeKind::Literal && equal->Y->KindId() != ast::NodeKind::ExpressionCast)) {
        return true;
      }
      auto number = path.ConstantInteger(equal->Y);
      if (!number) return true;
      if (std::none_of(candidates.begin(), candidates.end(), [&](const auto& c) { return c.first == *number; })) {
        candidates.emplace_back(*number, equal->Y);
      }
    }
  }
  if (subject.empty() || candidates.size() < switchValueLeastCases) return true;
  auto value = path.Get(subject);
  if (value.err) return true;
  auto v = std::dynamic_pointer_cast<ast::Variable>(value.value);
  if (v == nullptr || path.ConstantInteger(v) || path.excludedValues.Find(v->Name) != nullptr) return true;
  auto typ = ast::ExpressionPrimitiveType(path.scope, v);
  if (typ.err || typ.value == nullptr || !typ.value->IsIntegral() || typ.value->Size > 64) return true;
  auto& [settled, unsettled] = ex.switchValueAnswers[n];
  if (unsettled >= switchValueUnsettledAllowance + 2 * settled) return true;
  const bool feasible = path.KnownFeasible();
  auto taken = ex.valuesAmong(path, v, candidates, switchValueQuestions);
  if (taken.err) return taken.err;
  if (!taken.value) {
    unsettled++;
    return true;
  }
  settled++;
  auto excluded = std::make_shared<std::vector<__int128>>();
  for (const auto& [number, literal] : candidates) {
    if (std::find(taken.value->begin(), taken.value->end(), number) == taken.value->end()) {
      excluded->push_back(number);
    }
  }
  path.excludedValues.Set(v->Name, excluded);
  // No case can be taken: the path itself may be what failed.
  if (taken.value->empty() && !feasible) return ex.isPathSAT(path);
  return true;
}

}  // namespace

HandlerResult handleStatementIf(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                const std::shared_ptr<ast::StatementIf>& n) {
  switch (item->Phase) {
    case ifPhaseCondition:
      path.assumption = PathAssumptionNone;
      item->Phase = ifPhaseDecision;
      return handlerNext(childFrame(item, n->Condition));
    case ifPhaseDecision: {
      path.Cover(n, NodeCoverageTrue);
      if (item->Results.empty()) return unknownPhase(n);
      auto c = item->Results[0];
      // A condition the path's fixed values decided leaves the path as
      // feasible as it was: the branch asks nothing.
      if (std::exchange(path.decidedCondition, nullptr) == n->Condition && n->Condition != nullptr &&
          path.assumption != PathAssumptionNone) {
        const auto& branch = path.assumption == PathAssumptionTrue ? n->Body : n->Else;
        path.assumption = PathAssumptionNone;
        path.forcedSide = false;
        path.entryPoint = branchFrame(item->Parent, branch);
        return handlerRequeue();
      }
      if (path.assumption == PathAssumptionTrue) return decidedBranch(ex, path, item, n, n->Body);
      if (path.assumption == PathAssumptionFalse) return decidedBranch(ex, path, item, n, n->Else);
      // A truth value the path fixed (a version that holds one), or a
      // condition the path already holds or whose negation it holds, decides
      // the branch as well, and asks nothing.
      auto known = path.ConstantCondition(c);
      if (!known) known = path.HeldCondition(c);
      if (known) {
        path.forcedSide = false;
        path.entryPoint = branchFrame(item->Parent, *known ? n->Body : n->Else);
        return handlerRequeue();
      }

      path.entryPoint = item->Parent;
      const bool feasible = path.KnownFeasible();
      auto elsePath = ex.clone(path);
      ex.addConstraint(*elsePath, NewNot(c));
      base::Result<bool> elseSAT{true, nullptr};
      if (!takeUncheckedSide(ex, *elsePath, elsePath->entryPoint, n, n->Else)) elseSAT = ex.isPathSAT(*elsePath);
      if (elseSAT.err) return handlerFailure(elseSAT.err);
      if (elseSAT.value) {
        if (n->Else != nullptr) elsePath->entryPoint = childFrame(elsePath->entryPoint, n->Else);
        ex.addPath(std::move(elsePath));
      } else if (auto err = ex.markUNSATandUpdateReachability(*elsePath, n->Else, n)) {
        return handlerFailure(err);
      }

      ex.addConstraint(path, c);
      if (!elseSAT.value && feasible) {
        // The path was feasible and its else side is not: the then side is.
        path.satisfiableConstraints = path.constraints;
        path.entryPoint = childFrame(path.entryPoint, n->Body);
        return handlerRequeue();
      }
      if ((!elseSAT.value && ex.forcedSidesUnchecked) || takeUncheckedSide(ex, path, path.entryPoint, n, n->Body)) {
        path.entryPoint = childFrame(path.entryPoint, n->Body);
        return handlerRequeue();
      }
      auto thenSAT = ex.isPathSAT(path);
      if (thenSAT.err) return handlerFailure(thenSAT.err);
      if (!thenSAT.value) return handlerFailure(ex.markUNSATandUpdateReachability(path, n->Body, n));
      path.entryPoint = childFrame(path.entryPoint, n->Body);
      return handlerRequeue();
    }
    default:
      return unknownPhase(n);
  }
}

HandlerResult handleStatementSwitch(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                                    const std::shared_ptr<ast::StatementSwitch>& n) {
  switch (item->Phase) {
    case statementSwitchPhaseClauses: {
      path.Cover(n, NodeCoverageTrue);
      if (item->Index == 0) {
        auto listed = listSwitchValues(ex, path, n);
        if (listed.err) return handlerFailure(listed.err);
        if (!listed.value) return handlerExit();
      }
      // Cases with expressions are tried in order; the default clause,
      // wherever it stands, only runs once all of them failed.
      while (item->Phase == statementSwitchPhaseClauses && !n->Cases.empty()) {
        const auto& clause = n->Cases[static_cast<size_t>(item->Index)];
        setNextFlexiblePathItemPhase(*item, static_cast<int64_t>(n->Cases.size()), statementSwitchPhaseDefault);
        if (clause != nullptr && !clause->List.empty()) return handlerNext(childFrame(item, clause));
      }
      item->Phase = statementSwitchPhaseDefault;
      item->Index = 0;
      return handlerNext(item);
    }
    case statementSwitchPhaseDefault:
      setNextPathItemPhase(*item, statementSwitchPhaseComplete);
      for (size_t i = 0; i < n->Cases.size(); ++i) {
        const auto& clause = n->Cases[i];
        if (clause == nullptr || !clause->List.empty()) continue;
        // The default clause runs with the switch positioned right after it
        // in the source, as if the cases before it had just failed: a
        // fallthrough at its end then enters the clause that follows it, as
        // Go does, and not the end of the switch.
        if (i + 1 < n->Cases.size()) {
          item->Phase = statementSwitchPhaseClauses;
          item->Index = static_cast<int64_t>(i + 1);
        }
        return handlerNext(childFrame(item, clause));
      }
      return handlerNext(item);
    case statementSwitchPhaseComplete:
      return handlerNext(item->Parent);
    default:
      return unknownPhase(n);
  }
}

HandlerResult handleClauseCase(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                               const std::shared_ptr<ast::ClauseCase>& n) {
  switch (item->Phase) {
    case clauseCasePhaseInit: {
      path.Cover(n, NodeCoverageTrue);
      if (!n->List.empty()) {
        setNextPathItemPhase(*item, clauseCasePhaseCases);
        return handlerNext(item);
      }
      auto sat = ex.isPathSAT(path);
      if (sat.err) return handlerFailure(sat.err);
      // Every value is taken by an earlier case on this path.
      if (!sat.value) return handlerExit();
      setNextPathItemPhase(*item, clauseCasePhaseCaseBody);
      return handlerNext(item);
    }
    case clauseCasePhaseCases: {
      if (item->Index < 0 || static_cast<size_t>(item->Index) >= n->List.size()) return unknownPhase(n);
      path.assumption = PathAssumptionNone;
      item->Phase = clauseCasePhaseCaseDecision;
      return handlerNext(childFrame(item, n->List[static_cast<size_t>(item->Index)]));
    }
    case clauseCasePhaseCaseDecision: {
      if (item->Results.empty()) return unknownPhase(n);
      auto c = item->Results[0];
      item->Results.clear();
      const auto count = static_cast<int64_t>(n->List.size());
      if (path.assumption == PathAssumptionTrue) {
        path.assumption = PathAssumptionNone;
        setNextPathItemPhase(*item, clauseCasePhaseCaseBody);
        return handlerNext(item);
      }
      if (path.assumption == PathAssumptionFalse) {
        path.assumption = PathAssumptionNone;
        item->Phase = clauseCasePhaseCases;
        item->Index++;
        if (item->Index >= count) return handlerNext(item->Parent);
        return handlerNext(item);
      }

      path.entryPoint = item;
      const bool feasible = path.KnownFeasible();
      auto falsePath = ex.clone(path);
      ex.addConstraint(*falsePath, NewNot(c));
      auto falseSAT = ex.isPathSAT(*falsePath);
      if (falseSAT.err) return handlerFailure(falseSAT.err);
      if (falseSAT.value) {
        auto& entry = *falsePath->entryPoint;
        entry.Phase = clauseCasePhaseCases;
        entry.Index++;
        if (entry.Index >= count) falsePath->entryPoint = entry.Parent;
        ex.addPath(std::move(falsePath));
      }

      ex.addConstraint(path, c);
      if (!falseSAT.value && feasible) {
        // Every value the feasible path allows is taken by this case.
        path.satisfiableConstraints = path.constraints;
      } else {
        auto trueSAT = ex.isPathSAT(path);
        if (trueSAT.err) return handlerFailure(trueSAT.err);
        if (!trueSAT.value) return handlerExit();
      }
      setNextPathItemPhase(*path.entryPoint, clauseCasePhaseCaseBody);
      return handlerRequeue();
    }
    case clauseCasePhaseCaseBody:
      setNextPathItemPhase(*item, clauseCasePhaseComplete);
      if (n->Body != nullptr) return handlerNext(childFrame(item, n->Body));
      return handlerNext(item);
    case clauseCasePhaseComplete:
      // A case never runs into the next one by itself.
      return {flowKindBreaking, item->Parent, nullptr};
    default:
      return unknownPhase(n);
  }
}

namespace {

// Whether a path that takes branch (below the frame parent; none: the
// statement after the conditional) reaches the end of the analysed function at
// once, with nothing on the way that forks, constrains it or asks the solver:
// what runs next is a return of literals and variables (the branch, the first
// statement of its block, or the statement after the conditional), outside any
// call or try statement. Such a path's model query is its feasibility check as
// well.
bool endsRightAfter(const PathItemPtr& parent, const ast::NodePtr& branch) {
  ast::NodePtr first = branch;
  if (branch == nullptr) {
    if (parent == nullptr || parent->Phase != blockPhaseStatements) return false;
    auto block = std::dynamic_pointer_cast<ast::StatementBlock>(parent->Node);
    if (block == nullptr || parent->Index < 0 || static_cast<size_t>(parent->Index) >= block->List.size()) return false;
    first = block->List[static_cast<size_t>(parent->Index)];
  } else if (auto block = std::dynamic_pointer_cast<ast::StatementBlock>(branch)) {
    first = block->List.empty() ? nullptr : block->List[0];
  }
  auto ret = std::dynamic_pointer_cast<ast::StatementReturn>(first);
  if (ret == nullptr) return false;
  for (const auto& value : ret->Returns) {
    if (value == nullptr ||
        (value->KindId() != ast::NodeKind::Literal && value->KindId() != ast::NodeKind::Identifier)) {
      return false;
    }
  }
  for (auto frame = parent; frame != nullptr; frame = frame->Parent) {
    if (frame->Node == nullptr) continue;
    const auto kind = frame->Node->KindId();
    if (kind == ast::NodeKind::Call || kind == ast::NodeKind::Try) return false;
  }
  return true;
}

}  // namespace

bool takeUncheckedBranch(Path& path, const PathItemPtr& parent, const ast::NodePtr& branch,
                         std::function<base::ErrorPtr(Path&)> closeInfeasible) {
  if (!endsRightAfter(parent, branch)) return false;
  path.uncheckedBranch = std::move(closeInfeasible);
  return true;
}

}  // namespace quillmark::symbolicexecution
