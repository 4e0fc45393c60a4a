// The coverage account of an explored function: which outcomes every node of
// its body still has to show, and striking off what solved paths showed.
#include <memory>
#include <string>

#include "base/format.h"
#include "log/log.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/coverage.h"
#include "symbolicexecution/execution.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

std::string NodeCoverageString(NodeCoverage c) {
  static constexpr std::pair<NodeCoverage, const char*> names[] = {
      {NodeCoverageTrue, "NodeCoverageTrue"},
      {NodeCoverageFalse, "NodeCoverageFalse"},
      {NodeCoverageErrorDivisionByZero, "NodeCoverageErrorDivisionByZero"},
      {NodeCoverageErrorTypeOverflow, "NodeCoverageErrorTypeOverflow"},
      {NodeCoverageErrorNilDereference, "NodeCoverageErrorNilDereference"},
      {NodeCoverageErrorOutOfRange, "NodeCoverageErrorOutOfRange"},
      {NodeCoverageMultipleExecutions, "NodeCoverageMultipleExecutions"},
  };
  // Each name is followed by a comma, so two outcomes give "[NodeCoverageTrue,NodeCoverageFalse,]"
  // and the empty set gives "[]".
  std::string out = "[";
  for (const auto& [bit, name] : names) {
    if ((c & bit) != 0) out += std::string(name) + ",";
  }
  return out + "]";
}

namespace {

constexpr NodeCoverage T = NodeCoverageTrue;
constexpr NodeCoverage F = NodeCoverageFalse;

// Debug lines carry the address because different nodes can have the same text.
std::string address(const void* p) { return base::Format("0x%x", static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }

// Compares the literal's text, not its numeric value; an expression that is no literal never
// matches.
bool isLiteral(const ast::ExpressionPtr& e, std::string_view value) {
  auto l = std::dynamic_pointer_cast<ast::Literal>(e);
  return l != nullptr && l->Value == value;
}

// Whether a primitive is of the kind "int" or "char" (signed or unsigned).
bool hasIntKind(const ast::TypePrimitivePtr& p) {
  return p != nullptr && (p->Kind == ast::TypePrimitiveKind::Int || p->Kind == ast::TypePrimitiveKind::Char);
}

// The smallest value of a signed integer of size bits, as decimal text.
std::string smallestSigned(uint8_t size) {
  // Other sizes have no valid shift by size - 1 in 64 bits.
  if (size == 0 || size > 64) return "";
  // Written out because negating 1 << 63 does not work in int64_t, whose largest value is one less
  // than 2^63. Smaller sizes are computed: size 8 gives -(1 << 7), "-128".
  if (size == 64) return "-9223372036854775808";
  return base::Format("%d", -(int64_t{1} << (size - 1)));
}

base::ErrorPtr unsupported(const ast::NodePtr& n) { return internalError(errors::ErrUnsupportedASTNode, n); }

// Chooses the outcomes by operator text. Only plus and minus need the operand's type, so only they
// can fail: on a type error, or on an operand without a primitive type.
base::Result<NodeCoverage> coverageOfUnary(ast::Scope& scope, const std::shared_ptr<ast::ExpressionUnary>& n) {
  auto op = ast::Text(n->Operator);
  if (op == "!" || op == "is_nil") return {T | F, nullptr};
  if (op == "*" || op == "addressOf" || op == "ensure_not_nil") return {T | NodeCoverageErrorNilDereference, nullptr};
  if (op == "+" || op == "-") {
    auto p = ast::ExpressionPrimitiveType(scope, n->X);
    if (p.err) return {0, p.err};
    if (p.value == nullptr) return {0, unsupported(n)};
    return {p.value->Unsigned ? T : (T | NodeCoverageErrorTypeOverflow), nullptr};
  }
  if (op == "x++" || op == "x--" || op == "++x" || op == "--x") return {T | NodeCoverageErrorTypeOverflow, nullptr};
  return {T, nullptr};
}

// A shift by a signed count that is no literal may trap (negative count).
NodeCoverage shiftCountCoverage(ast::Scope& scope, ast::ExpressionPtr count) {
  // Inferred casts are stripped first, so that a literal count wrapped in one is still recognized
  // as a literal.
  count = ast::WithoutInferredCasts(std::move(count));
  if (std::dynamic_pointer_cast<ast::Literal>(count) != nullptr) return 0;
  auto t = ast::ExpressionPrimitiveType(scope, count);
  // A count whose type cannot be determined adds no outcome here; the error is dropped and not
  // passed on.
  if (t.err != nullptr || t.value == nullptr || !t.value->IsIntegral() || t.value->Unsigned) return 0;
  return NodeCoverageErrorOutOfRange;
}

// The order of the tests matters: comparisons leave first, then divisions without integer traps,
// then remainders and shifts. What gets past these is "/", "*", "+" or "-", where the left
// operand's type and any literal operands decide which errors are possible.
base::Result<NodeCoverage> coverageOfBinary(ast::Scope& scope, const std::shared_ptr<ast::ExpressionBinary>& n) {
  auto op = ast::Text(n->Operator);
  if (op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=" || op == "&&" || op == "||" ||
      op == "exists-key" || op == "has-prefix" || op == "has-suffix" || op == "add_s_no_of" || op == "add_s_no_uf" ||
      op == "sub_s_no_of" || op == "sub_s_no_uf") {
    return {T | F, nullptr};
  }
  if (op == "mod" || op == "rem" || op == "/") {
    // Floats divide by zero without a trap and cannot overflow by division.
    auto traps = binaryHasIntegerTraps(scope, *n);
    if (traps.err) return {0, traps.err};
    if (!traps.value) return {T, nullptr};
  }
  if (op == "mod" || op == "rem") return {T | NodeCoverageErrorDivisionByZero, nullptr};
  if (op == "<<" || op == ">>" || op == ">>>") return {T | shiftCountCoverage(scope, n->Y), nullptr};
  if (op != "/" && op != "*" && op != "+" && op != "-") return {T, nullptr};

  // The left operand alone stands for the type of the operation.
  auto p = ast::ExpressionPrimitiveType(scope, n->X);
  if (p.err) return {0, p.err};
  const auto& x = p.value;
  constexpr NodeCoverage overflow = T | NodeCoverageErrorTypeOverflow;
  if (op == "/") {
    if (x == nullptr) return {0, unsupported(n)};
    constexpr NodeCoverage zero = T | NodeCoverageErrorDivisionByZero;
    if (x->Unsigned) return {zero, nullptr};
    if (hasIntKind(x)) {
      // Only the smallest value divided by -1 overflows.
      auto lx = std::dynamic_pointer_cast<ast::Literal>(n->X);
      // A literal dividend other than the smallest value rules overflow out: in 8 bits, 100 / y
      // always fits, while -128 / -1 would be 128, above the maximum of 127.
      if (lx != nullptr && lx->Value != smallestSigned(x->Size)) return {zero, nullptr};
      auto ly = std::dynamic_pointer_cast<ast::Literal>(n->Y);
      // Likewise, a literal divisor other than -1 cannot overflow. Division by zero stays in the
      // set even when the divisor is a nonzero literal.
      if (ly != nullptr && ly->Value != "-1") return {zero, nullptr};
      return {zero | NodeCoverageErrorTypeOverflow, nullptr};
    }
    return {zero | NodeCoverageErrorTypeOverflow, nullptr};
  }
  // A null type also ends here with the plain outcome, whereas for "/" it is an unsupported node.
  if (!hasIntKind(x)) return {T, nullptr};
  if (op == "*") {
    // Multiplying by 0 or 1 on either side gives 0 or the other operand, so the result stays in
    // range.
    bool trivial = isLiteral(n->X, "0") || isLiteral(n->X, "1") || isLiteral(n->Y, "0") || isLiteral(n->Y, "1");
    return {trivial ? T : overflow, nullptr};
  }
  if (op == "+") return {isLiteral(n->X, "0") || isLiteral(n->Y, "0") ? T : overflow, nullptr};
  // Only a zero on the right is harmless: 0 - x still overflows in 8 bits for x = -128.
  return {isLiteral(n->Y, "0") ? T : overflow, nullptr};  // "-"
}

// The type of the indexed element decides. Only a map gets the false outcome, and a map has no
// range error. Anything but a map, an array or a string is returned as an unsupported node.
base::Result<NodeCoverage> coverageOfIndex(ast::Scope& scope, const std::shared_ptr<ast::ExpressionIndex>& n) {
  auto t = ast::ResolveExpressionType(scope, n->Element);
  if (t.err) return {0, t.err};
  if (std::dynamic_pointer_cast<ast::TypeMap>(t.value) != nullptr) {
    return {T | F | NodeCoverageErrorNilDereference, nullptr};
  }
  if (auto a = std::dynamic_pointer_cast<ast::TypeArray>(t.value); a != nullptr) {
    // Size 0 is the case without a fixed length: it can be nil, and even a literal index can be
    // out of range. With a fixed size there is no nil outcome, and a literal index drops the range
    // error as well.
    if (a->Size == 0) return {T | NodeCoverageErrorNilDereference | NodeCoverageErrorOutOfRange, nullptr};
    return {std::dynamic_pointer_cast<ast::Literal>(n->Index) != nullptr ? T : (T | NodeCoverageErrorOutOfRange),
            nullptr};
  }
  if (auto p = std::dynamic_pointer_cast<ast::TypePrimitive>(t.value);
      p != nullptr && p->Kind == ast::TypePrimitiveKind::String) {
    return {T | NodeCoverageErrorOutOfRange, nullptr};
  }
  return {0, unsupported(n)};
}

}  // namespace

// Gives the outcomes a node starts with. Except for type nodes, each set contains the true
// outcome, so a result of zero tells the walk that the node needs no account. The result for a
// select depends on state left by an earlier call for its parent, so parents must be visited
// before their children.
base::Result<NodeCoverage> CoverageTracker::initialCoverageOfNode(ast::Scope& scope, const ast::NodePtr& n) {
  if (n == nullptr) return {T, nullptr};
  switch (n->KindId()) {
    case ast::NodeKind::Function:
      return {T, nullptr};
    case ast::NodeKind::StatementAssert:
      return {T | NodeCoverageErrorAssertViolation, nullptr};
    case ast::NodeKind::StatementAssume:
      return {T | NodeCoverageErrorAssumeViolation, nullptr};
    case ast::NodeKind::StatementLoop:
      return {configuration_.LoopCoverage ? (T | F | NodeCoverageMultipleExecutions) : T, nullptr};
    case ast::NodeKind::ExpressionSlice:
      return {T | NodeCoverageErrorOutOfRange, nullptr};
    case ast::NodeKind::Make: {
      auto m = std::dynamic_pointer_cast<ast::Make>(n);
      return {std::dynamic_pointer_cast<ast::Literal>(m->Length) != nullptr ? T : (T | NodeCoverageErrorOutOfRange),
              nullptr};
    }
    case ast::NodeKind::ExpressionIndex:
      return coverageOfIndex(scope, std::dynamic_pointer_cast<ast::ExpressionIndex>(n));
    case ast::NodeKind::ExpressionSelect: {
      auto s = std::dynamic_pointer_cast<ast::ExpressionSelect>(n);
      // The select names the function of a call that was visited just before, so it gets no nil
      // outcome. The mark is used up here.
      if (auto it = selectOfCall.find(n); it != selectOfCall.end()) {
        selectOfCall.erase(it);
        return {T, nullptr};
      }
      auto t = ast::ResolveExpressionType(scope, s->Element);
      if (t.err) return {0, t.err};
      // Raised instead of returned, unlike the type errors around it.
      if (s->Selector.empty()) base::Raise(internalError(errors::ErrMalformedData, n));
      // Only a select through a pointer can hit nil.
      if (std::dynamic_pointer_cast<ast::TypePointer>(t.value) == nullptr) return {T, nullptr};
      // The engine's own hidden members ("@" + ancestor) are never nil checks.
      if (s->Selector.starts_with("@") && !s->Selector.starts_with("@@")) return {T, nullptr};
      return {T | NodeCoverageErrorNilDereference, nullptr};
    }
    case ast::NodeKind::Call: {
      auto c = std::dynamic_pointer_cast<ast::Call>(n);
      // Leaves a mark for the select case above, which the walk reaches when it descends into this
      // call.
      if (std::dynamic_pointer_cast<ast::ExpressionSelect>(c->Function) != nullptr) selectOfCall[c->Function] = true;
      return {T, nullptr};
    }
    case ast::NodeKind::ExpressionUnary:
      return coverageOfUnary(scope, std::dynamic_pointer_cast<ast::ExpressionUnary>(n));
    case ast::NodeKind::ExpressionBinary:
      return coverageOfBinary(scope, std::dynamic_pointer_cast<ast::ExpressionBinary>(n));
    default:
      break;
  }
  // The zero set makes walkNodeCoverages skip the type node together with everything below it.
  if (std::dynamic_pointer_cast<ast::Type>(n) != nullptr) return {NodeCoverageFullyCovered, nullptr};
  return {T, nullptr};
}

// With addToPending false the nodes get their outcomes but enter neither the pending nor the
// helper set.
base::ErrorPtr CoverageTracker::initNodeCoverages(ast::Scope& scope, const ast::NodePtr& n, bool addToPending) {
  return registerNodeCoverages(scope, n, addToPending ? Registration::Pending : Registration::Other);
}

// Helper nodes are kept apart from the pending ones, so their open outcomes do not count in
// pendingCoverage or hasNonErrorCoverageLeft.
base::ErrorPtr CoverageTracker::initHelperNodeCoverages(ast::Scope& scope, const ast::NodePtr& body) {
  return registerNodeCoverages(scope, body, Registration::Helper);
}

base::ErrorPtr CoverageTracker::registerNodeCoverages(ast::Scope& scope, const ast::NodePtr& n, Registration as) {
  // A root that is already registered is left alone, so outcomes struck off earlier are not opened
  // again and its kind of registration stays as it was.
  if (n == nullptr || nodeCoverages.contains(n)) return nullptr;
  // A declaration whose type refers to itself through type variables
  // (T extends X<C, T, B>) cannot bind its name: the walk raises, and that
  // is the function's refusal, as a type the engine cannot hold is
  // elsewhere, not a failure of the engine.
  const int level = scope.CurrentScopeLevel();
  try {
    return walkNodeCoverages(scope, n, as);
  } catch (const base::InternalFailure& failure) {
    // Any other failure, or one without an error, goes on to the caller unchanged.
    if (failure.error() == nullptr ||
        !errors::ContainsError(failure.error(), errors::ErrUnsupportedCyclicTypeDependency)) {
      throw;
    }
    // The raise skipped the scope exits of the walk, so the scopes it had opened are closed here,
    // back to the level noted before the walk.
    if (scope.CurrentScopeLevel() > level) scope.PopToScopeLevel(level);
    return failure.error();
  }
}

base::ErrorPtr CoverageTracker::walkNodeCoverages(ast::Scope& scope, const ast::NodePtr& n, Registration as) {
  return ast::Walk(n, &scope, false, [&](ast::Scope* s, const ast::NodePtr& node) -> std::pair<bool, base::ErrorPtr> {
    if (auto f = std::dynamic_pointer_cast<ast::Function>(node); f != nullptr) {
      // A mere function type has no body to cover, so it gets no entry and the walk does not
      // descend.
      if (f->IsFunctionType()) return {false, nullptr};
      if (f->IsLambda()) {
        // The lambda's scope is entered by hand so that names in its body resolve during
        // registration. Returning false afterwards keeps the walk from visiting the body a second
        // time. The lambda node itself gets no entry; other functions fall through and are
        // registered like any node.
        if (auto err = f->ScopeVisit(*s)) return {false, err};
        auto err = registerNodeCoverages(*s, f->Body, as);
        if (err) return {false, err};
        f->ScopeExit(*s);
        return {false, nullptr};
      }
    }
    auto c = initialCoverageOfNode(*s, node);
    if (c.err) return {false, c.err};
    if (c.value == NodeCoverageFullyCovered) return {false, nullptr};
    nodeCoverages[node] = c.value;
    if (log::IsLevelDebug()) {
      log::Debugf("Coverage.init: (%s)%s with %s", address(node.get()), node->String(), NodeCoverageString(c.value));
    }
    if (as == Registration::Pending) nodeCoveragePending[node] = true;
    if (as == Registration::Helper) nodeCoverageOfHelpers[node] = true;
    return {true, nullptr};
  });
}

// Registers only the default values of a struct's variables, and not as pending. Enums, generic
// instances and strings need nothing; interfaces, other primitives and all remaining kinds are
// errors.
base::ErrorPtr CoverageTracker::initNodeCoverageOfType(ast::Scope& scope, const ast::TypePtr& typ) {
  auto resolved = ast::resolveAllReferences(scope, typ, true);
  if (resolved.err) return resolved.err;
  const auto& t = resolved.value;
  if (t == nullptr) return internalError(errors::ErrUnsupportedType, typ);
  switch (t->KindId()) {
    case ast::NodeKind::TypeEnum:
    case ast::NodeKind::TypeGenericInstance:
      return nullptr;
    case ast::NodeKind::TypeStruct: {
      auto s = std::dynamic_pointer_cast<ast::TypeStruct>(t);
      if (s->IsInterface()) return internalError(errors::ErrUnsupportedType, t);
      for (const auto& d : s->Declarations) {
        auto v = std::dynamic_pointer_cast<ast::Variable>(d);
        // Declarations that are no variables, and variables without a default, have nothing to
        // register.
        if (v == nullptr || v->DefaultValue == nullptr) continue;
        if (auto err = initNodeCoverages(scope, v->DefaultValue, false)) return err;
      }
      return nullptr;
    }
    case ast::NodeKind::TypePrimitive:
      if (std::dynamic_pointer_cast<ast::TypePrimitive>(t)->Kind == ast::TypePrimitiveKind::String) return nullptr;
      return internalError(errors::ErrUnsupportedType, t);
    default:
      return internalError(errors::ErrUnsupportedType, t);
  }
}

// True in two cases: a problem on the path stems from a node marked as an intermediate problem,
// whatever u holds, or all outcomes in u are still open for n. With only the false outcome open,
// asking for true and false together gives false.
bool CoverageTracker::needsCoverage(Path& path, const ast::NodePtr& n, NodeCoverage u) {
  for (const auto& problem : path.problems) {
    auto it = path.problemOrigin.find(problem);
    // Each problem reached here must have a recorded origin; a missing one is an internal error.
    if (it == path.problemOrigin.end()) base::Raise(internalError(errors::ErrUnknownNode, problem));
    if (nodeCoverageIntermediateProblem.contains(it->second)) return true;
  }
  return NodeCoverageIsSetIn(u, nodeCoverage(n));
}

bool CoverageTracker::updateCoverage(Path& path) {
  bool changed = false;
  for (const PathCoverageItem* item = path.coverage.get(); item != nullptr; item = item->Parent.get()) {
    // The update stands left of the "||" so that it runs for every item; the other way round, the
    // first change would short-circuit the rest.
    changed = updateCoverageForNode(item->Node, item->Coverage) || changed;
  }
  return changed;
}

// The read-only counterpart of updateCoverage: one open outcome at one node is enough, and nothing
// is struck off.
bool CoverageTracker::showsOpenOutcomes(const Path& path) {
  for (const PathCoverageItem* item = path.coverage.get(); item != nullptr; item = item->Parent.get()) {
    if ((nodeCoverage(item->Node) & item->Coverage) != 0) return true;
  }
  return false;
}

bool CoverageTracker::updateCoverageForNode(const ast::NodePtr& n, NodeCoverage u) {
  const NodeCoverage before = nodeCoverage(n);
  // Clears the shown bits: with true and false open (3), showing true (1) leaves false (2).
  // Showing true again changes nothing and returns false.
  const NodeCoverage after = before & ~u;
  if (after == before) return false;
  if (log::IsLevelDebug()) {
    log::Debugf("Coverage.update: (%s)%s with %s from %s to %s", address(n.get()), n->String(), NodeCoverageString(u),
                NodeCoverageString(before), NodeCoverageString(after));
  }
  nodeCoverages[n] = after;
  // The entry in nodeCoverages stays with the empty set, so later lookups still find the node;
  // only the sets of open work drop it.
  if (after == NodeCoverageFullyCovered) {
    nodeCoveragePending.erase(n);
    nodeCoverageIntermediateProblem.erase(n);
    if (log::IsLevelDebug()) log::Debugf("Coverage.delete: (%s)%s", address(n.get()), n->String());
  }
  return true;
}

// Raises for a node that was never registered, which keeps it distinct from a fully covered one.
NodeCoverage CoverageTracker::nodeCoverage(const ast::NodePtr& n) {
  auto it = nodeCoverages.find(n);
  if (it == nodeCoverages.end()) base::Raise(internalError(errors::ErrUnknownNode, n));
  return it->second;
}

// Closes all outcomes at once without a path having shown them. Assigning also creates an entry
// for an unregistered node, so a later nodeCoverage call on it does not raise.
void CoverageTracker::deleteCoverage(const ast::NodePtr& n) {
  nodeCoverages[n] = NodeCoverageFullyCovered;
  nodeCoveragePending.erase(n);
  nodeCoverageIntermediateProblem.erase(n);
}

// Looks at pending nodes only. A node with true and overflow open (33) counts, one with overflow
// alone (32) does not, unless it is marked as an intermediate problem.
bool CoverageTracker::hasNonErrorCoverageLeft() const {
  for (const auto& [n, pending] : nodeCoveragePending) {
    auto it = nodeCoverages.find(n);
    // A pending node without an entry is read as fully covered here, not raised as unknown.
    NodeCoverage c = it != nodeCoverages.end() ? it->second : NodeCoverageFullyCovered;
    if (NodeCoverageHasNonErrorKind(c) || nodeCoverageIntermediateProblem.contains(n)) return true;
  }
  return false;
}

// The union over all pending nodes: it tells which kinds of outcome are open somewhere, not at
// which node. Zero means that no pending node has an open outcome.
NodeCoverage CoverageTracker::pendingCoverage() const {
  NodeCoverage out = 0;
  for (const auto& [n, pending] : nodeCoveragePending) {
    auto it = nodeCoverages.find(n);
    if (it != nodeCoverages.end()) out |= it->second;
  }
  return out;
}

void CoverageTracker::logLeftover() const {
  // Leaves early so that the node texts are not built when nobody logs them.
  if (!log::IsLevelDebug()) return;
  for (const auto& [n, pending] : nodeCoveragePending) {
    auto it = nodeCoverages.find(n);
    log::Debugf("Coverage.leftover: (%s)%s with %s", address(n.get()), n->String(),
                NodeCoverageString(it != nodeCoverages.end() ? it->second : NodeCoverageFullyCovered));
  }
}

}  // namespace quillmark::symbolicexecution
