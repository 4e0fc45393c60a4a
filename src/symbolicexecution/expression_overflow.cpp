// Arithmetic overflow paths: the error paths on which an integral "+", "-",
// "*", signed "/" or signed negation leaves the range of its type, and the
// constraints that keep the path that goes on inside it.
//
// An overflow does not end its error path: the path is queued again with
// the wrapped value and its test shows what the function does afterwards.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/ast/builders.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/predicates.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/smtlib/smtlib.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;
using base::ErrorPtr;
using Op = ast::ExpressionBinaryOperatorKind;

namespace {

ast::ExpressionPtr noOverflow(const ast::TypePrimitivePtr& t, Op unsignedOp, Op signedUpward, Op signedDownward,
                              const ast::ExpressionPtr& x, const ast::ExpressionPtr& y) {
  if (t->Unsigned) return NewBinary(unsignedOp, x, y);
  return NewBinary(Op::And, NewBinary(signedUpward, x, y), NewBinary(signedDownward, x, y));
}

// Every text held by the nodes of n (the names of its variables, identifiers
// and references among them), types left out. A text that names nothing
// only keeps a declaration more.
std::set<std::string> textsIn(const ast::NodePtr& n) {
  std::set<std::string> texts;
  ForEachNodeText(n, [&](std::string_view, const std::string& text) { texts.insert(text); });
  return texts;
}

// The probe of whether an overflow can happen at all at its node: the
// variables of the newest constraint (the overflow condition), each free
// within its type, and that constraint alone. The operands of a node are
// built from the same subtree on every path, so what is impossible here is
// impossible on every path; a binding or branch condition of one path proves
// nothing about the others. A free variable the condition does not mention
// can take any value of its type whatever the others take, so it is left
// out: the declarations of a long path (the objects and texts of the static
// initializers among them) made the solver search seconds for values that
// decide nothing.
std::unique_ptr<Path> unconstrainedProbe(Path& pathError) {
  auto probe = pathError.Clone();
  auto items = pathError.constraints.Items();
  probe->constraints.Clear();
  const std::set<std::string> mentioned = items.empty() ? std::set<std::string>{} : textsIn(items.back());
  for (size_t i = 0; i + 1 < items.size(); i++) {
    const auto& c = items[i];
    if (c == nullptr) continue;
    if (auto d = std::dynamic_pointer_cast<ast::StatementDeclaration>(c)) {
      if (std::none_of(d->Name.begin(), d->Name.end(),
                       [&](const std::string& name) { return mentioned.contains(name); })) {
        continue;
      }
      auto free = std::make_shared<ast::StatementDeclaration>();
      free->Name = d->Name;
      free->Type = d->Type;
      probe->constraints.Append(free);
      continue;
    }
    // Type registrations carry no condition.
    switch (c->KindId()) {
      case ast::NodeKind::TypeEnum:
      case ast::NodeKind::TypeStruct:
      case ast::NodeKind::TypeGenericInstance:
        probe->constraints.Append(c);
        break;
      default:
        break;
    }
  }
  if (!items.empty()) probe->constraints.Append(items.back());
  return probe;
}

// The width of the signed range that holds every value of e, an operand
// of signed type t: a widening cast from a narrower integer keeps its
// source's range (one bit more for an unsigned source); anything else may
// take all of t.
int64_t signedRangeBits(Path& path, const ast::TypePrimitive& t, const ast::ExpressionPtr& e) {
  auto cast = std::dynamic_pointer_cast<ast::ExpressionCast>(e);
  if (cast == nullptr) return t.Size;
  auto from = ast::ExpressionPrimitiveType(path.scope, cast->X);
  if (from.err || from.value == nullptr || !from.value->IsIntegral()) return t.Size;
  const int64_t bits = from.value->Size + (from.value->Unsigned ? 1 : 0);
  return bits < t.Size ? bits : t.Size;
}

// Whether x op y stays in the range of the signed type t whatever the
// operands hold: (long) a * b of two ints needs 63 bits at most. The solver
// would have to prove this on a wide multiplier, which it may not finish.
bool cannotOverflow(Path& path, Op op, const ast::TypePrimitive& t, const ast::ExpressionPtr& x,
                    const ast::ExpressionPtr& y) {
  if (t.Unsigned) return false;
  const int64_t bx = signedRangeBits(path, t, x);
  const int64_t by = signedRangeBits(path, t, y);
  switch (op) {
    case Op::Add:
    case Op::Subtract:
      // |x ± y| <= 2^(max-1) + 2^(max-1) = 2^max, within 2^(w-1) when max < w.
      return std::max(bx, by) < t.Size;
    case Op::Multiply:
      // |x * y| <= 2^(bx-1) * 2^(by-1) = 2^(bx+by-2) < 2^(w-1) when bx + by <= w.
      return bx + by <= t.Size;
    default:
      return false;
  }
}

// Whether x op y of numbers the path fixed stays in the range of t; false
// where that is not known (an operand not fixed, a zero divisor, a type
// wider than 64 bits). The solver would refute the overflow once per path.
bool fixedOperandsStayInRange(Path& path, Op op, const ast::TypePrimitive& t, const ast::ExpressionPtr& x,
                              const ast::ExpressionPtr& y) {
  if (t.Size == 0 || t.Size > 64) return false;
  auto cx = path.ConstantInteger(x);
  if (!cx) return false;
  auto cy = path.ConstantInteger(y);
  if (!cy) return false;
  const auto [lowest, highest] = Path::RangeOfType(t);
  __int128 r = 0;
  switch (op) {
    case Op::Add:
      r = *cx + *cy;
      break;
    case Op::Subtract:
      r = *cx - *cy;
      break;
    case Op::Multiply:
      if (__builtin_mul_overflow(*cx, *cy, &r)) return false;
      break;
    case Op::Divide:
      if (*cy == 0) return false;
      r = *cx / *cy;
      break;
    default:
      return false;
  }
  return r >= lowest && r <= highest;
}

// Whether x op y stays in the range of t for every value the operands'
// forms allow (Path::BoundsOfInteger): a sum of masked bytes, a byte
// shifted into place plus a table offset. The solver would refute the
// overflow once per path and once more with every variable free.
bool boundedOperandsStayInRange(Path& path, Op op, const ast::TypePrimitive& t, const ast::ExpressionPtr& x,
                                const ast::ExpressionPtr& y) {
  if (t.Size == 0 || t.Size > 64) return false;
  if (op != Op::Add && op != Op::Subtract && op != Op::Multiply) return false;
  auto bx = path.BoundsOfInteger(x);
  if (!bx) return false;
  auto by = path.BoundsOfInteger(y);
  if (!by) return false;
  const auto [lowest, highest] = Path::RangeOfType(t);
  // The exact result's extremes lie at the operands' extremes.
  std::vector<__int128> corners;
  for (const __int128 a : {bx->lowest, bx->highest}) {
    for (const __int128 b : {by->lowest, by->highest}) {
      __int128 r = 0;
      if (op == Op::Add) {
        r = a + b;
      } else if (op == Op::Subtract) {
        r = a - b;
      } else if (__builtin_mul_overflow(a, b, &r)) {
        return false;
      }
      corners.push_back(r);
    }
  }
  return *std::min_element(corners.begin(), corners.end()) >= lowest &&
         *std::max_element(corners.begin(), corners.end()) <= highest;
}

// For a product (a / d) * d of a quotient and its own signed divisor: whether it
// overflows, as a linear condition. The product is a minus a remainder of a's
// sign, so it lies between 0 and a, except when the quotient itself wrapped
// (the least value divided by -1). Null for any other product. A
// multiplier's overflow check is otherwise non-linear, and the solver may
// not settle it (the base codecs' line length, rounded down to whole blocks).
ast::ExpressionPtr quotientTimesDivisorOverflow(Path& path, const ast::TypePrimitive& t, const ast::ExpressionPtr& x,
                                                const ast::ExpressionPtr& y) {
  auto q = std::dynamic_pointer_cast<ast::ExpressionBinary>(x);
  if (q == nullptr || q->Operator != Op::Divide || q->Y == nullptr || y == nullptr) return nullptr;
  if (t.Size == 0 || t.Size > 64) return nullptr;
  const auto* name = q->Y->KindId() == ast::NodeKind::Variable ? &static_cast<const ast::Variable&>(*q->Y).Name
                                                               : nullptr;
  if (name == nullptr) return nullptr;
  const ast::ExpressionPtr* source = path.divisorSources.Find(*name);
  if (source == nullptr || *source == nullptr || ast::CompareNodes(*source, y) != 0) return nullptr;
  if (t.Unsigned) return nullptr;
  auto type = std::make_shared<ast::TypePrimitive>(t);
  // The least value of the type, -2^(Size-1) (C++20 shifts right arithmetically).
  const std::string least = std::to_string(std::numeric_limits<int64_t>::min() >> (64 - t.Size));
  return NewBinary(Op::And, NewBinary(Op::Equal, q->X, ast::NewLiteral(least, type)),
                   NewBinary(Op::Equal, q->Y, ast::NewLiteral("-1", type)));
}

// The bytes of probe forms a function keeps with their answers.
constexpr size_t kOverflowProbeFormBytesLimit = size_t{16} << 20;

}  // namespace

ast::ExpressionPtr constraintNoOverflowPathAddition(const ast::TypePrimitivePtr& t, const ast::ExpressionPtr& x,
                                                    const ast::ExpressionPtr& y) {
  return noOverflow(t, Op::AddNoOverflow, Op::AddSignedNoOverflow, Op::AddSignedNoUnderflow, x, y);
}

ast::ExpressionPtr constraintNoOverflowPathSubtraction(const ast::TypePrimitivePtr& t, const ast::ExpressionPtr& x,
                                                       const ast::ExpressionPtr& y) {
  return noOverflow(t, Op::SubtractNoUnderflow, Op::SubtractSignedNoOverflow, Op::SubtractSignedNoUnderflow, x, y);
}

ast::ExpressionPtr constraintNoOverflowPathMultiplication(const ast::TypePrimitivePtr& t,
                                                          const ast::ExpressionPtr& x, const ast::ExpressionPtr& y) {
  return noOverflow(t, Op::MultiplyNoOverflow, Op::MultiplySignedNoOverflow, Op::MultiplySignedNoUnderflow, x, y);
}

ast::ExpressionPtr constraintNoOverflowPathNegation(const ast::ExpressionPtr& x) {
  return NewUnary(ast::ExpressionUnaryOperatorKind::NegateSignedNoOverflow, x);
}

PathResult quillmarkExecution::exploreOverflowPathAddition(Path& path, const ast::TypePrimitivePtr& t,
                                                           const ast::ExpressionPtr& x, const ast::ExpressionPtr& y) {
  addConstraint(path, NewNot(constraintNoOverflowPathAddition(t, x, y)));
  return PathResultOverflowAddition;
}

void quillmarkExecution::exploreNonOverflowPathAddition(Path& path, const ast::TypePrimitivePtr& t,
                                                        const ast::ExpressionPtr& x, const ast::ExpressionPtr& y) {
  addConstraint(path, constraintNoOverflowPathAddition(t, x, y));
}

PathResult quillmarkExecution::exploreOverflowPathSubtraction(Path& path, const ast::TypePrimitivePtr& t,
                                                              const ast::ExpressionPtr& x,
                                                              const ast::ExpressionPtr& y) {
  addConstraint(path, NewNot(constraintNoOverflowPathSubtraction(t, x, y)));
  return PathResultOverflowSubtraction;
}

void quillmarkExecution::exploreNonOverflowPathSubtraction(Path& path, const ast::TypePrimitivePtr& t,
                                                           const ast::ExpressionPtr& x, const ast::ExpressionPtr& y) {
  addConstraint(path, constraintNoOverflowPathSubtraction(t, x, y));
}

PathResult quillmarkExecution::exploreOverflowPathMultiplication(Path& path, const ast::TypePrimitivePtr& t,
                                                                 const ast::ExpressionPtr& x,
                                                                 const ast::ExpressionPtr& y) {
  addConstraint(path, NewNot(constraintNoOverflowPathMultiplication(t, x, y)));
  return PathResultOverflowMultiplication;
}

void quillmarkExecution::exploreNonOverflowPathMultiplication(Path& path, const ast::TypePrimitivePtr& t,
                                                              const ast::ExpressionPtr& x,
                                                              const ast::ExpressionPtr& y) {
  addConstraint(path, constraintNoOverflowPathMultiplication(t, x, y));
}

PathResult quillmarkExecution::exploreOverflowPathDivision(Path& path, const ast::TypePrimitivePtr& /*t*/,
                                                           const ast::ExpressionPtr& x, const ast::ExpressionPtr& y) {
  addConstraint(path, NewNot(NewBinary(Op::DivideSignedNoOverflow, x, y)));
  return PathResultOverflowDivision;
}

void quillmarkExecution::exploreNonOverflowPathDivision(Path& path, const ast::TypePrimitivePtr& /*t*/,
                                                        const ast::ExpressionPtr& x, const ast::ExpressionPtr& y) {
  addConstraint(path, NewBinary(Op::DivideSignedNoOverflow, x, y));
}

PathResult quillmarkExecution::exploreOverflowPathNegation(Path& path, const ast::TypePrimitivePtr& /*t*/,
                                                           const ast::ExpressionPtr& x) {
  addConstraint(path, NewNot(constraintNoOverflowPathNegation(x)));
  return PathResultOverflowNegation;
}

ErrorPtr quillmarkExecution::handleExpressionBinaryArithmeticOverflow(Path& path, const PathItemPtr& item,
                                                                      const std::shared_ptr<ast::ExpressionBinary>& n) {
  const Op op = n->Operator;
  if (op != Op::Add && op != Op::Subtract && op != Op::Multiply && op != Op::Divide) {
    return internalError(errors::ErrUnknownOperator, n);
  }
  if (item->Results.size() < 2) return internalError(errors::ErrMalformedData, n);
  auto x = item->Results[0];
  auto y = item->Results[1];
  auto pt = ast::ExpressionPrimitiveType(path.scope, x);
  if (pt.err) return pt.err;
  const auto t = pt.value;
  if (t == nullptr || !t->IsIntegral()) return nullptr;
  // An unsigned quotient is never larger than the dividend.
  if (op == Op::Divide && t->Unsigned) return nullptr;
  if (cannotOverflow(path, op, *t, x, y)) return nullptr;
  if (fixedOperandsStayInRange(path, op, *t, x, y)) return nullptr;
  if (boundedOperandsStayInRange(path, op, *t, x, y)) return nullptr;

  path.entryPoint = item;
  return withNewErrorPath(path, n, NodeCoverageErrorTypeOverflow, [&](Path& pathError) -> ErrorPtr {
    if (pathError.entryPoint == nullptr || pathError.entryPoint->Parent == nullptr) {
      return internalError(errors::ErrMalformedData, n);
    }
    pathError.entryPoint->Parent->Results.push_back(NewBinary(op, x, y));
    PathResult result = PathResultOK;
    switch (op) {
      case Op::Add:
        result = exploreOverflowPathAddition(pathError, t, x, y);
        exploreNonOverflowPathAddition(path, t, x, y);
        break;
      case Op::Subtract:
        result = exploreOverflowPathSubtraction(pathError, t, x, y);
        exploreNonOverflowPathSubtraction(path, t, x, y);
        break;
      case Op::Multiply:
        if (auto overflow = quotientTimesDivisorOverflow(path, *t, x, y)) {
          addConstraint(pathError, overflow);
          addConstraint(path, NewNot(overflow));
          result = PathResultOverflowMultiplication;
          break;
        }
        result = exploreOverflowPathMultiplication(pathError, t, x, y);
        exploreNonOverflowPathMultiplication(path, t, x, y);
        break;
      default:
        // The zero-divisor check follows on the path that goes on; the
        // overflow condition already fixes the divisor to -1.
        result = exploreOverflowPathDivision(pathError, t, x, y);
        exploreNonOverflowPathDivision(path, t, x, y);
        break;
    }
    return coverOverflowPath(path, pathError, n, result);
  });
}

ErrorPtr quillmarkExecution::coverOverflowPath(Path& path, Path& pathError, const ast::NodePtr& node,
                                               PathResult result) {
  auto keep = std::make_unique<Path>(std::move(pathError));
  auto sat = isPathSATAndRecordIntermediateProblem(*keep, result, node);
  if (sat.err) {
    if (IsFatalError(sat.err)) return sat.err;
    sendProblem(sat.err);
    return nullptr;
  }
  if (sat.value) {
    coverage.nodeCoverageIntermediateProblem[node] = true;
    coverage.nodeCoveragePending[node] = true;
    if (keep->entryPoint == nullptr) return internalError(errors::ErrMalformedData, node);
    keep->entryPoint = keep->entryPoint->Parent;
    addPath(std::move(keep));
    return nullptr;
  }

  // Infeasible under this path's constraints: only this error path goes.
  if (auto it = coverage.nodeCoverageIntermediateProblem.find(node);
      it != coverage.nodeCoverageIntermediateProblem.end() && it->second) {
    return nullptr;
  }
  auto probe = unconstrainedProbe(*keep);
  auto query = SATSMTLibv2(*probe);
  if (query.err) return query.err;
  // The probe of a node reached again (the next round of a loop, another
  // path) differs from an earlier one in its variables' names alone: the
  // earlier answer holds.
  auto form = model::smtlib::FormUpToDeclaredNames(query.value);
  bool possible = false;
  if (auto known = overflowProbeAnswers.find(form); known != overflowProbeAnswers.end()) {
    possible = known->second;
  } else {
    auto anywhere = solveSMTLibv2(*probe, query.value);
    if (anywhere.err) {
      if (IsFatalError(anywhere.err)) return anywhere.err;
      sendProblem(anywhere.err);
      return nullptr;
    }
    possible = anywhere.value.sat;
    // The forms kept are bounded: past the bound a new form is asked again.
    if (overflowProbeFormBytes + form.size() <= kOverflowProbeFormBytesLimit) {
      overflowProbeFormBytes += form.size();
      overflowProbeAnswers.emplace(std::move(form), possible);
    }
  }
  if (!possible) {
    auto settled = NewPath(path.scope.Clone());
    settled->Cover(node, NodeCoverageErrorTypeOverflow);
    coverage.updateCoverage(*settled);
  }
  return nullptr;
}

}  // namespace quillmark::symbolicexecution
