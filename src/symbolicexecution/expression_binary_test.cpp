// The identifier, composite-literal, binary, overflow, cast and conditional
// handlers on small program-model fixtures, with the real z3.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "solver/chain.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/test_explore.h"
#include "symbolicexecution/test_paths.h"

namespace quillmark::symbolicexecution {
namespace {

namespace ast = model::ast;
namespace errors = model::errors;
using namespace model::ast::testing;


// A compact infix form: variables by SSA name, literals by value.
std::string text(const ast::NodePtr& n) {
  if (n == nullptr) return "<null>";
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(n)) return v->Name;
  if (auto l = std::dynamic_pointer_cast<ast::Literal>(n)) return l->Value;
  if (auto b = std::dynamic_pointer_cast<ast::ExpressionBinary>(n)) {
    return "(" + text(b->X) + " " + std::string(ast::Text(b->Operator)) + " " + text(b->Y) + ")";
  }
  if (auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(n)) {
    auto x = text(u->X);
    return std::string(ast::Text(u->Operator)) + (x.front() == '(' ? x : "(" + x + ")");
  }
  return n->String();
}

// One analysed function's record and a path on it. Expressions run below a
// marker frame (a literal), which takes the value handed up and ends the
// turn, so no statement handler is needed.
struct Fixture {
  quillmarkExecution ex;
  std::unique_ptr<Path> path = testing::functionPath();

  Fixture() { ex.Solver = solver::DefaultSolver(); }

  // A declared, unconstrained variable of the function.
  ast::VariablePtr declare(const std::string& name, const ast::TypePtr& typ) {
    auto v = path->AddVariable(name, typ);
    EXPECT_EQ(addAssignmentToVariable(*path, v, nullptr), nullptr);
    return v;
  }

  // Runs node on the path until the turn ends; the marker frame is returned
  // through root.
  HandlerResult run(const ast::NodePtr& node, PathItemPtr* root = nullptr) {
    if (auto err = ex.coverage.initNodeCoverages(path->scope, node, true)) return handlerFailure(err);
    auto marker = std::make_shared<PathItem>();
    marker->Node = Lit("0");
    auto item = nextFlowNode(marker, node, 0);
    if (root != nullptr) *root = marker;
    return handBack(handlePathFlowNext(ex, *path, item), path);
  }

  // A path its handler hands back goes to the scheduler, as the worker does.
  HandlerResult handBack(HandlerResult r, std::unique_ptr<Path>& p) {
    if (r.requeue) ex.addPath(std::move(p));
    return r;
  }

  // The queued paths, in scheduling order.
  std::vector<std::unique_ptr<Path>> queued() {
    std::vector<std::unique_ptr<Path>> out;
    while (auto p = ex.nextPath()) out.push_back(std::move(p));
    return out;
  }
};

std::string lastConstraint(const Path& p) { return p.constraints.empty() ? "<none>" : text(p.constraints.Back()); }

// Resumes a queued path at its entry point until the turn ends.
HandlerResult resume(Fixture& f, std::unique_ptr<Path>& p) {
  return f.handBack(handlePathFlowNext(f.ex, *p, p->entryPoint), p);
}

TEST(ExpressionBinary, ComparisonForksWithoutSolverFalsePathFirst) {
  Fixture f;
  f.declare("a", Int32());
  f.declare("b", Int32());
  auto n = Bin("<", Ident("a"), Ident("b"));
  auto r = f.run(n);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_EQ(r.flow, flowKindExit);
  EXPECT_EQ(f.ex.metrics->SolverCalls, 0U);
  auto paths = f.queued();
  ASSERT_EQ(paths.size(), 2U);
  const std::string cond = "(a_0 < b_0)";
  EXPECT_EQ(paths[0]->assumption, PathAssumptionFalse);
  EXPECT_EQ(paths[1]->assumption, PathAssumptionTrue);
  EXPECT_EQ(lastConstraint(*paths[0]), "!" + cond);
  EXPECT_EQ(lastConstraint(*paths[1]), cond);
  for (const auto& p : paths) {
    ASSERT_EQ(p->entryPoint->Results.size(), 1U);
    EXPECT_EQ(text(p->entryPoint->Results[0]), cond);
  }
  EXPECT_EQ(paths[0]->coverage->Coverage, NodeCoverageFalse);
  EXPECT_EQ(paths[1]->coverage->Coverage, NodeCoverageTrue);
}

TEST(ExpressionBinary, ComparisonsWithNil) {
  {
    // nil == nil and nil != nil are decided without a fork.
    for (const char* op : {"==", "!="}) {
      Fixture f;
      PathItemPtr root;
      auto r = f.run(Bin(op, NilValue(), NilValue()), &root);
      ASSERT_EQ(r.err, nullptr);
      EXPECT_EQ(r.flow, flowKindNext);
      ASSERT_EQ(root->Results.size(), 1U);
      const bool equal = std::string(op) == "==";
      EXPECT_EQ(root->Results[0].get(), (equal ? ast::defaultConstantTrue : ast::defaultConstantFalse).get());
      EXPECT_EQ(f.path->assumption, equal ? PathAssumptionTrue : PathAssumptionFalse);
      EXPECT_EQ(f.path->nodeCoverageCount(root->Node), 1U);
      EXPECT_TRUE(f.queued().empty());
    }
  }
  {
    // p == nil becomes a nil test of p, p != nil its negation.
    for (auto [op, want] : {std::pair{"==", "is_nil(p_0)"}, std::pair{"!=", "!(is_nil(p_0))"}}) {
      Fixture f;
      f.declare("p", Pointer(Int32()));
      ASSERT_EQ(f.run(Bin(op, Ident("p"), NilValue())).err, nullptr);
      auto paths = f.queued();
      ASSERT_EQ(paths.size(), 2U);
      EXPECT_EQ(text(paths[1]->entryPoint->Results[0]), want);
    }
  }
}

TEST(ExpressionBinary, ConjunctionOfBooleansForksOnEachOperandOnce) {
  Fixture f;
  f.declare("x", ast::TypeBoolean);
  f.declare("y", ast::TypeBoolean);
  PathItemPtr root;
  ASSERT_EQ(f.run(Bin("&&", Ident("x"), Ident("y")), &root).err, nullptr);
  auto first = f.queued();
  ASSERT_EQ(first.size(), 2U);
  // x false: the conjunction is decided with x's value.
  EXPECT_EQ(first[0]->assumption, PathAssumptionFalse);
  EXPECT_EQ(lastConstraint(*first[0]), "!(x_0)");
  EXPECT_EQ(text(first[0]->entryPoint->Results.at(0)), "x_0");
  // x true: the path goes on with y.
  EXPECT_EQ(lastConstraint(*first[1]), "x_0");
  auto y = std::dynamic_pointer_cast<ast::Identifier>(first[1]->entryPoint->Node);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->Name, "y");
  auto r = resume(f, first[1]);
  ASSERT_EQ(r.err, nullptr);
  auto second = f.queued();
  ASSERT_EQ(second.size(), 2U);
  EXPECT_EQ(lastConstraint(*second[0]), "!(y_0)");
  EXPECT_EQ(lastConstraint(*second[1]), "y_0");
  EXPECT_EQ(second[1]->assumption, PathAssumptionTrue);
  EXPECT_EQ(text(second[1]->entryPoint->Results.at(0)), "y_0");
}

TEST(ExpressionBinary, ShortCircuitTakesOverTheOperandsFork) {
  // a < b && c < d: a's fork decides the false side; on a's true side the
  // conjunction takes over c < d's outcome. "||" mirrors it.
  for (const char* op : {"&&", "||"}) {
    SCOPED_TRACE(op);
    const bool isAnd = std::string(op) == "&&";
    Fixture f;
    for (const char* v : {"a", "b", "c", "d"}) f.declare(v, Int32());
    auto n = Bin(op, Bin("<", Ident("a"), Ident("b")), Bin("<", Ident("c"), Ident("d")));
    ASSERT_EQ(f.run(n).err, nullptr);
    auto xs = f.queued();
    ASSERT_EQ(xs.size(), 2U);
    auto& decided = isAnd ? xs[0] : xs[1];
    auto& goesOn = isAnd ? xs[1] : xs[0];
    ASSERT_EQ(resume(f, decided).err, nullptr);
    EXPECT_EQ(decided->assumption, isAnd ? PathAssumptionFalse : PathAssumptionTrue);
    EXPECT_TRUE(f.queued().empty());
    ASSERT_EQ(resume(f, goesOn).err, nullptr);
    auto ys = f.queued();
    ASSERT_EQ(ys.size(), 2U);
    EXPECT_EQ(lastConstraint(*ys[0]), "!(c_0 < d_0)");
    EXPECT_EQ(lastConstraint(*ys[1]), "(c_0 < d_0)");
  }
}

TEST(ExpressionBinary, UnknownPhaseFails) {
  Fixture f;
  f.declare("a", Int32());
  auto n = Bin("<", Ident("a"), Lit("1"));
  auto item = std::make_shared<PathItem>();
  item->Node = n;
  item->Phase = 7;
  auto r = handleExpressionBinary(f.ex, *f.path, item, n);
  ASSERT_NE(r.err, nullptr);
  EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrUnknownPhase));
}

TEST(ExpressionBinary, DivisionByANonZeroLiteralOrAFloatMakesNoErrorPath) {
  struct Case {
    const char* name;
    ast::TypePtr type;
    ast::ExpressionPtr divisor;
    std::string value;
  };
  auto f64 = Prim("float", 64);
  for (const auto& c : std::vector<Case>{
           {"int by 2", Prim("int", 32, true), Lit("2"), "(x_0 / 2)"},
           {"float by float", f64, Ident("y"), "(x_0 / y_0)"},
           {"float rem", f64, Ident("y"), "(x_0 rem y_0)"},
       }) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.declare("x", c.type);
    f.declare("y", c.type);
    const char* op = std::string(c.name) == "float rem" ? "rem" : "/";
    PathItemPtr root;
    auto r = f.run(Bin(op, Ident("x"), c.divisor), &root);
    ASSERT_EQ(r.err, nullptr) << r.err->Message();
    ASSERT_EQ(root->Results.size(), 1U);
    EXPECT_EQ(text(root->Results[0]), c.value);
    EXPECT_TRUE(f.queued().empty());
    EXPECT_EQ(f.ex.metrics->SolverCalls, 0U);
  }
}

TEST(ExpressionBinary, IntegerTrapsOnlyForIntegralOperands) {
  Fixture f;
  f.declare("i", Int32());
  f.declare("u", Prim("int", 8, true));
  f.declare("c", Prim("char", 16, true));
  f.declare("g", Prim("float", 32));
  for (auto [name, want] : {std::pair{"i", true}, std::pair{"u", true}, std::pair{"c", true}, std::pair{"g", false}}) {
    for (const char* op : {"/", "mod", "rem"}) {
      auto traps = binaryHasIntegerTraps(f.path->scope, *Bin(op, Ident(name), Ident(name)));
      ASSERT_EQ(traps.err, nullptr);
      EXPECT_EQ(traps.value, want) << name << " " << op;
    }
  }
}

TEST(ExpressionBinary, DivisionByAVariableGoesOnWithANonZeroTemporary) {
  // The error path itself is solved at once (see the Go tests); here the
  // zero divisor is already covered.
  Fixture f;
  f.declare("x", Int32());
  f.declare("y", Int32());
  auto n = Bin("/", Ident("x"), Ident("y"));
  ASSERT_EQ(f.ex.coverage.initNodeCoverages(f.path->scope, n, true), nullptr);
  f.ex.coverage.updateCoverageForNode(n, NodeCoverageErrorDivisionByZero | NodeCoverageErrorTypeOverflow);
  auto marker = std::make_shared<PathItem>();
  marker->Node = Lit("0");
  auto r = handlePathFlowNext(f.ex, *f.path, nextFlowNode(marker, n, 0));
  PathItemPtr root = marker;
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_TRUE(f.queued().empty());
  // The path goes on dividing by a temporary that is not zero.
  EXPECT_EQ(lastConstraint(*f.path), "(@t_div_0 != 0)");
  EXPECT_EQ(text(root->Results.at(0)), "(x_0 / @t_div_0)");
}

TEST(ExpressionOverflow, SignedAdditionForksAFeasibleOverflowPath) {
  Fixture f;
  f.declare("a", Int32());
  f.declare("b", Int32());
  auto n = Bin("+", Ident("a"), Ident("b"));
  PathItemPtr root;
  auto r = f.run(n, &root);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_EQ(text(root->Results.at(0)), "(a_0 + b_0)");
  EXPECT_EQ(lastConstraint(*f.path), "((a_0 add_s_no_of b_0) && (a_0 add_s_no_uf b_0))");
  auto paths = f.queued();
  ASSERT_EQ(paths.size(), 1U);
  auto& overflow = *paths[0];
  EXPECT_EQ(lastConstraint(overflow), "!((a_0 add_s_no_of b_0) && (a_0 add_s_no_uf b_0))");
  // It resumes at its copy of the marker frame, which holds the wrapped sum.
  EXPECT_EQ(overflow.entryPoint->Node, root->Node);
  EXPECT_EQ(text(overflow.entryPoint->Results.at(0)), "(a_0 + b_0)");
  EXPECT_TRUE(f.ex.coverage.nodeCoverageIntermediateProblem[n]);
  EXPECT_TRUE(f.ex.coverage.nodeCoveragePending[n]);
}

TEST(ExpressionOverflow, ConstraintsByTypeAndOperator) {
  struct Case {
    const char* op;
    ast::TypePrimitivePtr type;
    std::string goesOn;  // "" : no fork at all
  };
  for (const auto& c : std::vector<Case>{
           {"+", Prim("int", 8, true), "(x_0 add_no_of y_0)"},
           {"-", Prim("int", 32, true), "(x_0 sub_no_uf y_0)"},
           {"*", Prim("char", 16, true), "(x_0 mul_no_of y_0)"},
           {"*", Prim("int", 64), "((x_0 mul_s_no_of y_0) && (x_0 mul_s_no_uf y_0))"},
           {"-", Prim("int", 16), "((x_0 sub_s_no_of y_0) && (x_0 sub_s_no_uf y_0))"},
           {"/", Prim("int", 32), "(x_0 div_s_no_of y_0)"},
           {"/", Prim("int", 32, true), ""},
           {"+", Prim("float", 64), ""},
           {"+", ast::TypeString64WithUTF8, ""},
       }) {
    SCOPED_TRACE(std::string(c.op) + " " + text(c.type));
    Fixture f;
    f.declare("x", c.type);
    f.declare("y", c.type);
    auto n = Bin(c.op, Ident("x"), Ident("y"));
    auto item = std::make_shared<PathItem>();
    item->Node = n;
    item->Parent = std::make_shared<PathItem>();
    item->Results = {f.path->Variable("x"), f.path->Variable("y")};
    const auto before = f.path->constraints.size();
    f.ex.coverage.nodeCoverages[n] = NodeCoverageTrue | NodeCoverageErrorTypeOverflow;
    ASSERT_EQ(f.ex.handleExpressionBinaryArithmeticOverflow(*f.path, item, n), nullptr);
    auto paths = f.queued();
    if (c.goesOn.empty()) {
      EXPECT_EQ(f.path->constraints.size(), before);
      EXPECT_TRUE(paths.empty());
      continue;
    }
    EXPECT_EQ(lastConstraint(*f.path), c.goesOn);
    ASSERT_EQ(paths.size(), 1U);
    EXPECT_EQ(lastConstraint(*paths[0]), "!" + c.goesOn);
  }
}

// Passes queries on and keeps their texts.
class RecordingSolver final : public solver::Solver {
 public:
  std::shared_ptr<solver::Solver> inner = solver::DefaultSolver();
  std::vector<std::string> queries;
  solver::SolveResult SolveSMTLibv2(std::string_view formula) override {
    queries.emplace_back(formula);
    return inner->SolveSMTLibv2(formula);
  }
};

TEST(ExpressionOverflow, InfeasibleOnOnePathDropsOnlyThatErrorPath) {
  // With a and b pinned to small values the sum cannot overflow here, but
  // the same node can on another path: the outcome stays open and the
  // solver is asked once more, without the path's constraints.
  Fixture f;
  auto recording = std::make_shared<RecordingSolver>();
  f.ex.Solver = recording;
  auto a = f.declare("a", Int32());
  auto b = f.declare("b", Int32());
  f.path->AddConstraint(Bin("<", a, Lit("10")));
  f.path->AddConstraint(Bin(">", a, Lit("0")));
  f.path->AddConstraint(Bin("<", b, Lit("10")));
  f.path->AddConstraint(Bin(">", b, Lit("0")));
  auto n = Bin("+", Ident("a"), Ident("b"));
  ASSERT_EQ(f.run(n).err, nullptr);
  EXPECT_TRUE(f.queued().empty());
  EXPECT_FALSE(f.ex.coverage.nodeCoverageIntermediateProblem[n]);
  // The second query knows a and b only by their declarations.
  ASSERT_EQ(recording->queries.size(), 2U);
  const std::string ten = "#x0000000A";
  EXPECT_NE(recording->queries[0].find(ten), std::string::npos);
  EXPECT_EQ(recording->queries[1].find(ten), std::string::npos);
  EXPECT_NE(recording->queries[1].find("bvadd"), std::string::npos) << recording->queries[1];
  EXPECT_TRUE(f.ex.coverage.nodeCoverage(n) & NodeCoverageErrorTypeOverflow);
}

// Operands the path fixed decide the overflow check without the solver when
// the result fits; a fixed overflow and an input still ask it.
TEST(ExpressionOverflow, FixedOperandsThatFitAskNoSolver) {
  struct Case {
    std::string name;
    std::string value;  // a's fixed value; empty: an input
    std::string op;
    bool asks;
  };
  const std::vector<Case> cases = {
      {"fixed product that fits", "1", "*", false},
      {"fixed sum that fits", "-5", "+", false},
      {"fixed sum past the maximum", "2147483647", "+", true},
      {"input", "", "+", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    auto recording = std::make_shared<RecordingSolver>();
    f.ex.Solver = recording;
    auto a = f.path->AddVariable("a", Int32());
    ASSERT_EQ(addAssignmentToVariable(*f.path, a, c.value.empty() ? nullptr : Lit(c.value)), nullptr);
    auto n = Bin(c.op, Ident("a"), Lit("7"));
    ASSERT_EQ(f.run(n).err, nullptr);
    EXPECT_EQ(!recording->queries.empty(), c.asks);
    // A fixed overflow is feasible: its path is queued.
    EXPECT_EQ(f.queued().size(), c.asks ? 1U : 0U);
  }
}

// A comparison of fixed numbers adds no constraint. In the exploration of a
// static initializer the branch it decides asks the solver nothing (a table
// filled by a loop of such branches took one query per step); elsewhere the
// branch keeps its feasibility check.
TEST(ExpressionBinary, FixedComparisonIsUncheckedOnlyWhereSidesGoUnchecked) {
  for (const bool unchecked : {true, false}) {
    SCOPED_TRACE(unchecked ? "static initializer" : "function");
    Fixture f;
    f.ex.forcedSidesUnchecked = unchecked;
    auto recording = std::make_shared<RecordingSolver>();
    f.ex.Solver = recording;
    auto a = f.path->AddVariable("a", Int32());
    ASSERT_EQ(addAssignmentToVariable(*f.path, a, Lit("3")), nullptr);
    ASSERT_EQ(f.run(Bin("<", Ident("a"), Lit("7"))).err, nullptr);
    EXPECT_EQ(f.path->assumption, PathAssumptionTrue);
    EXPECT_TRUE(f.queued().empty());
    auto sat = f.ex.isPathSAT(*f.path);
    ASSERT_EQ(sat.err, nullptr);
    EXPECT_TRUE(sat.value);
    EXPECT_EQ(recording->queries.empty(), unchecked);
  }
}

// An array the path made from a literal is never null and its length and
// elements are known: its comparison with null forks nothing and asks
// nothing, in any exploration, as that of a new object does.
TEST(ExpressionBinary, ArrayLiteralIsKnownToItsReaders) {
  for (const char* op : {"==", "!="}) {
    SCOPED_TRACE(op);
    Fixture f;
    auto recording = std::make_shared<RecordingSolver>();
    f.ex.Solver = recording;
    auto t = f.path->AddVariable("t", Array(Int32()));
    ASSERT_EQ(addAssignmentToVariable(*f.path, t, Composite(Array(Int32()), {Lit("4"), Lit("-2")})), nullptr);
    auto contents = f.path->ConstantContentsOf(t);
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->length, 2);
    ASSERT_EQ(contents->elements.size(), 2U);
    EXPECT_EQ(contents->elements[1], -2);
    auto n = Bin(op, Ident("t"), NilValue());
    ASSERT_EQ(f.run(n).err, nullptr);
    EXPECT_EQ(f.path->assumption, std::string(op) == "==" ? PathAssumptionFalse : PathAssumptionTrue);
    EXPECT_TRUE(f.queued().empty());
    EXPECT_TRUE(recording->queries.empty());
    // The branch it decides needs no feasibility check either.
    EXPECT_EQ(f.path->decidedCondition, ast::NodePtr(n));
  }
}

TEST(ExpressionOverflow, OverflowImpossibleEverywhereIsSettledForTheFunction) {
  Fixture f;
  f.declare("a", Int32());
  auto n = Bin("-", Ident("a"), Ident("a"));
  ASSERT_EQ(f.run(n).err, nullptr);
  EXPECT_TRUE(f.queued().empty());
  EXPECT_FALSE(f.ex.coverage.nodeCoverage(n) & NodeCoverageErrorTypeOverflow);
}

// A node reached again with its operands under new versions (the next round
// of a loop) asks the probe with every variable free no more: it differs
// from the first in the names alone. The path's own check is still asked.
TEST(ExpressionOverflow, ProbeOfANodeReachedAgainIsAnsweredOnce) {
  Fixture f;
  auto recording = std::make_shared<RecordingSolver>();
  f.ex.Solver = recording;
  auto n = Bin("+", Ident("a"), Ident("b"));
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    for (const char* name : {"a", "b"}) {
      auto v = round == 0 ? f.path->AddVariable(name, Int32()) : f.path->SetVariable(name);
      ASSERT_EQ(addAssignmentToVariable(*f.path, v, nullptr), nullptr);
      f.path->AddConstraint(Bin("<", v, Lit("10")));
      f.path->AddConstraint(Bin(">", v, Lit("0")));
    }
    ASSERT_EQ(f.run(n).err, nullptr);
    EXPECT_TRUE(f.queued().empty());
    EXPECT_TRUE(f.ex.coverage.nodeCoverage(n) & NodeCoverageErrorTypeOverflow);
  }
  ASSERT_EQ(recording->queries.size(), 3U);
  EXPECT_NE(recording->queries[2].find("a_1"), std::string::npos) << recording->queries[2];
  EXPECT_NE(recording->queries[2].find("#x0000000A"), std::string::npos);
}

// A pointer the path's conditions hold not nil compares with nil without a
// fork or a question, as one the path made.
TEST(ExpressionBinary, PointerHeldNotNilComparesWithoutAQuestion) {
  for (const char* op : {"==", "!="}) {
    SCOPED_TRACE(op);
    Fixture f;
    auto recording = std::make_shared<RecordingSolver>();
    f.ex.Solver = recording;
    auto p = f.declare("p", Pointer(Int32()));
    f.ex.addConstraint(*f.path, Un("!", Un("is_nil", p)));
    auto n = Bin(op, Ident("p"), NilValue());
    ASSERT_EQ(f.run(n).err, nullptr);
    EXPECT_EQ(f.path->assumption, std::string(op) == "==" ? PathAssumptionFalse : PathAssumptionTrue);
    EXPECT_TRUE(f.queued().empty());
    EXPECT_TRUE(recording->queries.empty());
  }
}

// The value the newest declaration binds its variable to.
std::string boundTo(const Path& p) {
  auto d = std::dynamic_pointer_cast<ast::StatementDeclaration>(p.constraints.Back());
  if (d == nullptr) return "<no declaration>";
  return d->Value.empty() ? "<free>" : text(d->Value[0]);
}

TEST(Identifier, FirstReadOfAGlobalMakesItAnInput) {
  ast::Modifier staticFinal;
  staticFinal.bits = 8 | 64;
  ast::Modifier staticOnly;
  staticOnly.bits = 8;
  Fixture f;
  auto k = Var("K", Int32(), staticFinal);
  k->DefaultValue = Lit("7");
  auto g = Var("G", Int32(), staticOnly);
  g->DefaultValue = Lit("3");
  f.path->scope.AddGlobal("K", k);
  f.path->scope.AddGlobal("G", g);

  PathItemPtr root;
  ASSERT_EQ(f.run(Ident("K"), &root).err, nullptr);
  EXPECT_EQ(text(root->Results.at(0)), "K_0");
  EXPECT_EQ(boundTo(*f.path), "7");
  // A non-final global read outside an initializer is a free input.
  ASSERT_EQ(f.run(Ident("G"), &root).err, nullptr);
  EXPECT_EQ(text(root->Results.at(0)), "G_0");
  EXPECT_EQ(boundTo(*f.path), "<free>");
  // Reading again gives the same version.
  ASSERT_EQ(f.run(Ident("K"), &root).err, nullptr);
  EXPECT_EQ(text(root->Results.at(0)), "K_0");
  EXPECT_EQ(f.path->parameters.Globals.size(), 2U);
  EXPECT_TRUE(f.path->parameters.Globals.count("K"));

  auto r = f.run(Ident("missing"));
  ASSERT_NE(r.err, nullptr);
  EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrUnknownVariable));
}

TEST(LiteralComposite, ValuesAndEmptyLiteralsByType) {
  Fixture f;
  f.declare("a", Int32());
  PathItemPtr root;
  ASSERT_EQ(f.run(Composite(Array(Int32()), {Ident("a"), Lit("2")}), &root).err, nullptr);
  auto c = std::dynamic_pointer_cast<ast::LiteralComposite>(root->Results.at(0));
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->Values.size(), 2U);
  EXPECT_EQ(text(c->Values[0]), "a_0");

  ASSERT_EQ(f.run(Composite(Array(Int32()), {}), &root).err, nullptr);
  c = std::dynamic_pointer_cast<ast::LiteralComposite>(root->Results.at(0));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Values.empty());

  auto fixed = Array(Int32());
  fixed->Size = 3;
  auto r = f.run(Composite(fixed, {}));
  ASSERT_NE(r.err, nullptr);
  EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrUnknownNodeType));

  ast::Modifier iface;
  iface.bits = 512;
  auto i = Struct("I", iface);
  ASSERT_TRUE(i->IsInterface());
  r = f.run(Composite(i, {}));
  ASSERT_NE(r.err, nullptr);
  EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrUnexpectedInterface));
}

TEST(ExpressionCast, CastRebuildsAroundTheValueAndRefusesNilToPrimitive) {
  Fixture f;
  f.declare("x", Int32());
  auto cast = std::make_shared<ast::ExpressionCast>();
  cast->X = Ident("x");
  cast->Type = Prim("int", 8);
  PathItemPtr root;
  ASSERT_EQ(f.run(cast, &root).err, nullptr);
  auto r = std::dynamic_pointer_cast<ast::ExpressionCast>(root->Results.at(0));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(text(r->X), "x_0");
  EXPECT_EQ(r->Type, cast->Type);

  auto nilCast = std::make_shared<ast::ExpressionCast>();
  nilCast->X = NilValue();
  nilCast->Type = Int32();
  auto failed = f.run(nilCast);
  ASSERT_NE(failed.err, nullptr);
  EXPECT_TRUE(errors::ContainsError(failed.err, errors::ErrUnsupportedTypeCast));

  auto convert = std::make_shared<ast::ExpressionConvert>();
  convert->X = Ident("x");
  convert->Type = Prim("float", 64);
  ASSERT_EQ(f.run(convert, &root).err, nullptr);
  auto v = std::dynamic_pointer_cast<ast::ExpressionConvert>(root->Results.at(0));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(text(v->X), "x_0");
  EXPECT_TRUE(f.queued().empty());
}

std::shared_ptr<ast::ExpressionConditional> Cond(ast::ExpressionPtr c, ast::ExpressionPtr t, ast::ExpressionPtr e) {
  auto n = std::make_shared<ast::ExpressionConditional>();
  n->Condition = std::move(c);
  n->Then = std::move(t);
  n->Else = std::move(e);
  return n;
}

TEST(ExpressionConditional, BooleanConditionForksElseFirstAndDropsInfeasibleBranches) {
  {
    Fixture f;
    f.declare("b", ast::TypeBoolean);
    auto n = Cond(Ident("b"), Lit("1"), Lit("2"));
    PathItemPtr root;
    auto r = f.run(n, &root);
    ASSERT_EQ(r.err, nullptr) << r.err->Message();
    EXPECT_EQ(r.flow, flowKindExit);
    auto paths = f.queued();
    ASSERT_EQ(paths.size(), 2U);
    EXPECT_EQ(paths[0]->entryPoint->Node, n->Else);
    EXPECT_EQ(lastConstraint(*paths[0]), "!(b_0)");
    EXPECT_EQ(paths[1]->entryPoint->Node, n->Then);
    EXPECT_EQ(paths[1]->entryPoint->Parent, root);
    EXPECT_EQ(lastConstraint(*paths[1]), "b_0");
  }
  {
    // The then branch cannot be taken: only the else path survives.
    Fixture f;
    auto b = f.declare("b", ast::TypeBoolean);
    auto notB = std::make_shared<ast::ExpressionUnary>();
    notB->Operator = UnOp("!");
    notB->X = b;
    f.path->AddConstraint(notB);
    auto n = Cond(Ident("b"), Lit("1"), Lit("2"));
    auto r = f.run(n);
    ASSERT_EQ(r.err, nullptr);
    auto paths = f.queued();
    ASSERT_EQ(paths.size(), 1U);
    EXPECT_EQ(paths[0]->entryPoint->Node, n->Else);
  }
}

TEST(ExpressionConditional, ConditionThatForkedTakesOneBranchPerPath) {
  Fixture f;
  f.declare("a", Int32());
  auto n = Cond(Bin("<", Ident("a"), Lit("0")), Lit("1"), Lit("2"));
  ASSERT_EQ(f.run(n).err, nullptr);
  auto forks = f.queued();
  ASSERT_EQ(forks.size(), 2U);
  for (auto& p : forks) {
    const bool isTrue = p->assumption == PathAssumptionTrue;
    ASSERT_EQ(resume(f, p).err, nullptr);
    auto next = f.queued();
    ASSERT_EQ(next.size(), 1U);
    EXPECT_EQ(next[0]->entryPoint->Node, isTrue ? n->Then : n->Else);
    EXPECT_EQ(next[0]->assumption, PathAssumptionNone);
  }
}

}  // namespace
}  // namespace quillmark::symbolicexecution
