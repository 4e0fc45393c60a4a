// Statement handlers, declarations and assignments on program-model
// fixtures, with the real z3. Expressions are evaluated by a small stand-in
// (identifiers give their current version, operators are rebuilt over their
// evaluated operands, "=" and "x++" assign), so that the statements are
// tested on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/ast/predicates.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "solver/chain.h"
#include "symbolicexecution/errors.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/loop.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/test_paths.h"

namespace quillmark::symbolicexecution {
namespace {

namespace ast = model::ast;
namespace errors = model::errors;
using namespace model::ast::testing;

// ---- Fixture builders ----

ast::ExpressionPtr Index(ast::ExpressionPtr a, ast::ExpressionPtr i) {
  auto n = std::make_shared<ast::ExpressionIndex>();
  n->Element = std::move(a);
  n->Index = std::move(i);
  return n;
}
ast::ExpressionPtr Select(ast::ExpressionPtr e, std::string field) {
  auto n = std::make_shared<ast::ExpressionSelect>();
  n->Element = std::move(e);
  n->Selector = std::move(field);
  return n;
}
// Each call makes a new node, and identity matters later: covered and coverageOf compare node
// pointers. A test that wants to ask about a block must keep the pointer it built, as an equal
// block made by a second call would not be found.
std::shared_ptr<ast::StatementBlock> Block(std::vector<ast::StatementPtr> list) {
  auto b = std::make_shared<ast::StatementBlock>();
  for (auto& s : list) b->List.push_back(std::move(s));
  return b;
}
// The kind is passed on unchecked, so a test can build a branch the handlers refuse, such as the
// "goto" among the malformed statements below.
std::shared_ptr<ast::StatementBranch> Branch(std::string kind) {
  auto b = std::make_shared<ast::StatementBranch>();
  b->Kind = std::move(kind);
  return b;
}
// A null pre builds a loop without a condition, which the limit tests use to run until the engine
// refuses another iteration. A null post builds a loop with no step after its body.
std::shared_ptr<ast::StatementLoop> Loop(ast::ExpressionPtr pre, ast::StatementPtr body, ast::StatementPtr post = nullptr) {
  auto l = std::make_shared<ast::StatementLoop>();
  l->PreCondition = std::move(pre);
  l->Body = std::move(body);
  l->Post = std::move(post);
  return l;
}
// An empty list makes the default clause. The entries are whole conditions, such as x == 1, not
// bare values to compare with a subject, since the switch fixtures here set no subject.
std::shared_ptr<ast::ClauseCase> Case(ast::Expressions list, ast::StatementBlockPtr body) {
  auto c = std::make_shared<ast::ClauseCase>();
  c->List = std::move(list);
  c->Body = std::move(body);
  return c;
}
// The two lists may differ in length. That is right when one call delivers several results, and it
// also lets the malformed cases be built.
std::shared_ptr<ast::StatementAssignmentMultiple> Assign(ast::Expressions x, ast::Expressions y) {
  auto a = std::make_shared<ast::StatementAssignmentMultiple>();
  a->X = std::move(x);
  a->Y = std::move(y);
  return a;
}
std::shared_ptr<ast::TypeArray> Slice(ast::TypePtr element) { return Array(std::move(element), Prim("int", 64)); }
ast::TypePrimitivePtr Int64() { return Prim("int", 64); }

// ---- The engine with z3 ----

struct Engine {
  quillmarkExecution ex;
  Engine() {
    // A function-local static is built when the first Engine is made and then shared by the later
    // ones, so the solver is set up once per process. A test that puts its own solver into
    // ex.Solver changes just its own engine.
    static auto chain = solver::DefaultSolver();
    ex.Solver = chain;
  }
};

// Counts the queries that reach z3, and among them the simple-loop iteration
// queries.
class CountingSolver : public solver::Solver {
 public:
  explicit CountingSolver(std::shared_ptr<solver::Solver> inner) : inner_(std::move(inner)) {}
  solver::SolveResult SolveSMTLibv2(std::string_view formula) override {
    // Counted before the call is passed on, so a query that fails or finds nothing is counted too.
    queries++;
    // Iteration queries are told apart by this text in the formula. They are counted in both
    // fields: 5 iteration queries and 6 others leave queries at 11.
    if (formula.find("@@iterations") != std::string_view::npos) iterationQueries++;
    return inner_->SolveSMTLibv2(formula);
  }
  int queries = 0;
  int iterationQueries = 0;

 private:
  std::shared_ptr<solver::Solver> inner_;
};

// Whether the constraints of the path, with extra, are satisfiable.
bool satisfiable(quillmarkExecution& ex, Path& path, const ast::ExpressionPtr& extra) {
  // The question is asked on a clone, so extra never stays on the path and a test can ask several
  // in a row. To show that a value must hold, the tests ask for its opposite: if x != 5 cannot be
  // satisfied, x is 5 on this path. That reasoning needs a path whose own constraints can be met.
  auto probe = path.Clone();
  if (extra != nullptr) probe->AddConstraint(extra);
  auto sat = ex.isPathSAT(*probe);
  // EXPECT and not ASSERT, because gtest's fatal checks return without a value and so do not fit a
  // function that returns bool. The test is marked as failed and goes on with sat.value.
  EXPECT_EQ(sat.err, nullptr) << base::ErrorText(sat.err);
  return sat.value;
}

// Whether the query of the path can be written: the encoding of composite
// literals and array stores is built by another part of the engine.
bool encodable(Path& path) {
  auto q = SATSMTLibv2(path);
  // Just the unsupported-node error counts as not encodable. With another error the answer is
  // true, so the test goes on and shows the failure instead of being skipped.
  return !errors::ContainsError(q.err, errors::ErrUnsupportedNode);
}

// Looks at the newest constraint alone and gives null when that is not a declaration. Call it
// directly after the write to be checked, before something else adds a constraint.
std::shared_ptr<ast::StatementDeclaration> lastDeclaration(Path& path) {
  return std::dynamic_pointer_cast<ast::StatementDeclaration>(path.constraints.Back());
}

// Declares through the engine's own createDeclaration, so versions, goals and memory objects arise
// as in a real run. The returned value denotes the variable as of now; after an assignment, ask
// current for the newer version.
ast::ExpressionPtr declare(quillmarkExecution& ex, Path& path, const std::string& name, const ast::TypePtr& t,
                           const ast::ExpressionPtr& value) {
  auto d = ex.createDeclaration(path, name, t, value);
  EXPECT_EQ(d.err, nullptr) << base::ErrorText(d.err);
  return d.value;
}

// Looks the name up afresh, so after an assignment it gives the newest version, for example s_1
// where the declaration made s_0.
ast::ExpressionPtr current(Path& path, const std::string& name) {
  auto g = path.Get(name);
  EXPECT_EQ(g.err, nullptr) << base::ErrorText(g.err);
  return g.value;
}

// ---- The stand-in evaluation and a small interpreter loop ----

// Calls of the fixtures: the values a call node delivers.
using CallResults = std::map<ast::NodePtr, ast::Expressions>;

// Evaluates recursively and returns rebuilt nodes instead of writing into e. The fixture's nodes
// are shared by the forked paths and run again in each loop round, so storing evaluated operands
// in them would freeze the versions of the first round.
ast::ExpressionPtr eval(quillmarkExecution& ex, Path& path, const ast::ExpressionPtr& e) {
  switch (e->KindId()) {
    case ast::NodeKind::Identifier:
      return current(path, std::dynamic_pointer_cast<ast::Identifier>(e)->Name);
    case ast::NodeKind::ExpressionBinary: {
      auto b = std::dynamic_pointer_cast<ast::ExpressionBinary>(e);
      if (b->Operator == ast::ExpressionBinaryOperatorKind::Assign) {
        // The right side is evaluated before the target. The target is evaluated as well, so
        // addAssignment gets current versions in it, for example the array and the index of a[i].
        // The assigned value is also the value of the whole expression.
        auto value = eval(ex, path, b->Y);
        EXPECT_EQ(ex.addAssignment(path, eval(ex, path, b->X), value), nullptr);
        return value;
      }
      auto copy = std::make_shared<ast::ExpressionBinary>();
      copy->Operator = b->Operator;
      copy->X = eval(ex, path, b->X);
      copy->Y = eval(ex, path, b->Y);
      return copy;
    }
    case ast::NodeKind::ExpressionUnary: {
      auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(e);
      // The new version is old + 1 while the expression itself yields old: with i at 2, i becomes
      // 3 and the result is 2. Other unary operators fall through to the rebuild below.
      if (u->Operator == ast::ExpressionUnaryOperatorKind::PostIncrement) {
        auto old = eval(ex, path, u->X);
        // The literal 1 takes the operand's own primitive type, so that both sides of the addition
        // have the same width, also for a counter narrower than 64 bits.
        auto t = ast::ExpressionPrimitiveType(path.scope, u->X);
        EXPECT_EQ(ex.addAssignment(path, old, Bin("+", old, Lit("1", t.value))), nullptr);
        return old;
      }
      auto copy = std::make_shared<ast::ExpressionUnary>();
      copy->Operator = u->Operator;
      copy->X = eval(ex, path, u->X);
      return copy;
    }
    case ast::NodeKind::ExpressionIndex: {
      auto i = std::dynamic_pointer_cast<ast::ExpressionIndex>(e);
      return Index(eval(ex, path, i->Element), eval(ex, path, i->Index));
    }
    case ast::NodeKind::ExpressionSelect: {
      auto s = std::dynamic_pointer_cast<ast::ExpressionSelect>(e);
      return Select(eval(ex, path, s->Element), s->Selector);
    }
    default:
      // Literals stand for themselves. Any other kind without a case above also comes back as it
      // is, with identifiers inside it unevaluated, so a fixture that nests names in such a node
      // needs a case of its own.
      return e;
  }
}

template <class T>
std::shared_ptr<T> as(const ast::NodePtr& n) {
  // Gives null when n is of another type; step relies on that when it tests for a binary
  // expression.
  return std::dynamic_pointer_cast<T>(n);
}

// One turn of the small interpreter. Statements go to the real handlers under test, and what is
// left is treated as an expression whose value is appended to the parent's Results, where the
// waiting handler picks it up. An expression or call therefore needs a parent frame and cannot be
// the start of a path.
HandlerResult step(quillmarkExecution& ex, Path& path, const PathItemPtr& item, const CallResults& calls) {
  const auto& n = item->Node;
  switch (n->KindId()) {
    case ast::NodeKind::StatementBlock:
      return handleStatementBlock(ex, path, item, as<ast::StatementBlock>(n));
    case ast::NodeKind::StatementBranch:
      return handleStatementBranch(ex, path, item, as<ast::StatementBranch>(n));
    case ast::NodeKind::StatementDeclaration:
      return handleStatementDeclaration(ex, path, item, as<ast::StatementDeclaration>(n));
    case ast::NodeKind::StatementAssignmentMultiple:
      return handleStatementAssignmentMultiple(ex, path, item, as<ast::StatementAssignmentMultiple>(n));
    case ast::NodeKind::StatementIf:
      return handleStatementIf(ex, path, item, as<ast::StatementIf>(n));
    case ast::NodeKind::StatementSwitch:
      return handleStatementSwitch(ex, path, item, as<ast::StatementSwitch>(n));
    case ast::NodeKind::ClauseCase:
      return handleClauseCase(ex, path, item, as<ast::ClauseCase>(n));
    case ast::NodeKind::StatementLoop:
      return handleStatementLoop(ex, path, item, as<ast::StatementLoop>(n));
    case ast::NodeKind::StatementAssert:
      return handleStatementAssert(ex, path, item, as<ast::StatementAssert>(n));
    case ast::NodeKind::StatementAssume:
      return handleStatementAssume(ex, path, item, as<ast::StatementAssume>(n));
    default:
      break;
  }
  // Calls are recognised by node identity and looked up before eval. Each listed value becomes its
  // own entry in the parent's Results, so one call node listed with 3 and 4 hands up two values.
  if (auto c = calls.find(n); c != calls.end()) {
    path.Cover(n, NodeCoverageTrue);
    for (const auto& v : c->second) item->Parent->Results.push_back(v);
    return handlerNext(item->Parent);
  }
  auto value = eval(ex, path, std::dynamic_pointer_cast<ast::Expression>(n));
  // A comparison of values the path fixed is decided without a fork, as the
  // engine's own comparison handler decides it.
  if (auto b = as<ast::ExpressionBinary>(n); b != nullptr && b->Operator != ast::ExpressionBinaryOperatorKind::Assign) {
    // An undecided comparison goes on below and is delivered as a plain value, which leaves the
    // fork to the statement that asked. Assignments are kept out because their value is not a
    // condition.
    if (auto fixed = path.ConstantCondition(value)) return answerDecidedCondition(ex, path, item, n, *fixed);
  }
  path.Cover(n, NodeCoverageTrue);
  item->Parent->Results.push_back(value);
  return handlerNext(item->Parent);
}

// Unwinds break and continue as the engine does: block levels closed, a
// loop left by break closes its record.
PathItemPtr unwind(Path& path, PathItemPtr item, flowKind flow) {
  // Walks from the frame that gave the flow towards the root and returns the frame to go on with.
  // The blocks passed on the way are closed here because their handlers do not get another turn.
  for (; item != nullptr; item = item->Parent) {
    auto kind = item->Node->KindId();
    // A block still in its first phase has opened no scope level. A Pop for it would close a level
    // that belongs to an enclosing block.
    if (kind == ast::NodeKind::StatementBlock && item->Phase > 0) path.Pop();
    if (kind == ast::NodeKind::StatementLoop) {
      // On continue the loop's own frame goes on and its record stays open, since the loop is not
      // left. On break the record is closed and the frame above the loop goes on.
      if (flow == flowKindContinue) return item;
      path.metrics.LoopClose();
      return item->Parent;
    }
    // A break ends at the nearest switch or loop, whichever comes first. A continue passes through
    // a switch to the loop around it.
    if (kind == ast::NodeKind::StatementSwitch && flow == flowKindBreaking) return item->Parent;
  }
  // The root was passed without a loop or switch that takes the flow, so the fixture itself is
  // wrong. The test is marked as failed, and the null frame makes runAll end the path as if it had
  // finished.
  ADD_FAILURE() << "flow " << flow << " left the fixture";
  return nullptr;
}

// What runAll saw. A path that a handler ends without an error and without handing it back appears
// in neither list, so the two sizes need not add up to the number of paths that were started.
struct Outcome {
  // Per path that ran to its end: the path (for questions to the solver).
  std::vector<std::unique_ptr<Path>> finished;
  // One entry per path that stopped on an error; such a path is not kept in finished.
  std::vector<base::ErrorPtr> errors;
};

// Runs every path of the scheduler until none is left (or the budget of
// path turns is used up).
Outcome runAll(quillmarkExecution& ex, std::unique_ptr<Path> first, const CallResults& calls = {}, int budget = 500) {
  Outcome out;
  ex.addPath(std::move(first));
  // Paths are taken in the scheduler's order, and finished keeps the order in which they end.
  // Tests that index finished, such as the one for if, depend on it.
  while (auto path = ex.nextPath()) {
    // The budget counts turns, not steps: with 500 the 501st path taken ends the run. A path that
    // is handed back costs another turn when it comes round again. Endless steps within one turn
    // are not bounded here; the engine's loop limit has to stop those.
    if (--budget < 0) {
      ADD_FAILURE() << "path budget used up";
      break;
    }
    // Each turn begins at the path's entryPoint, both for the first path and for one that a
    // handler handed back to the scheduler.
    auto item = path->entryPoint;
    bool exited = false;
    while (item != nullptr) {
      auto r = step(ex, *path, item, calls);
      // An error ends this path alone; the others still in the scheduler are run to their end.
      if (r.err) {
        out.errors.push_back(r.err);
        exited = true;
        break;
      }
      if (r.flow == flowKindExit) {
        // A path its handler hands back goes to the scheduler.
        if (r.requeue) ex.addPath(std::move(path));
        // The path may have been moved into the scheduler by now. The break keeps it from being
        // used again, and exited keeps the empty pointer out of finished.
        exited = true;
        break;
      }
      item = r.flow == flowKindNext ? r.item : unwind(*path, r.item, r.flow);
    }
    if (!exited) out.finished.push_back(std::move(path));
  }
  return out;
}

// The new frame has no parent, so the path ends when n hands control upwards. Most loop tests wrap
// their loop in a block, which gives it a frame to return to.
std::unique_ptr<Path> startAt(std::unique_ptr<Path> path, const ast::NodePtr& n) {
  auto item = std::make_shared<PathItem>();
  item->Node = n;
  path->entryPoint = item;
  return path;
}

// Follows the coverage records through their parents and compares node pointers. A record with any
// outcome counts, NodeCoverageFalse included; coverageOf below tells the outcomes apart.
bool covered(const Path& path, const ast::NodePtr& n) {
  for (auto c = path.coverage; c != nullptr; c = c->Parent) {
    if (c->Node == n) return true;
  }
  return false;
}

// ---- Declarations and assignments ----

TEST(Declarations, InputsWithoutValue) {
  Engine e;
  auto path = testing::functionPath();

  auto x = declare(e.ex, *path, "x", Int64(), nullptr);
  auto d = lastDeclaration(*path);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Name[0], "x_0");
  EXPECT_TRUE(d->Value.empty());
  // A plain integer input has no goals, so the two found below come from the slice s alone.
  EXPECT_TRUE(path->optimizations.empty());

  // A dynamic array prefers nil and small, and denotes its own variable.
  declare(e.ex, *path, "s", Slice(Int64()), nullptr);
  std::vector<OptimizeKind> goals;
  for (const auto& o : path->optimizations.Items()) goals.push_back(o.Optimize);
  EXPECT_EQ(goals, (std::vector<OptimizeKind>{OptimizeMinimize, OptimizeAssert}));
  EXPECT_NE(std::dynamic_pointer_cast<ast::VariableReference>(path->scope.Get("s")), nullptr);

  // A pointer is bound to a new memory object.
  auto p = declare(e.ex, *path, "p", Pointer(Int64()), nullptr);
  auto r = std::dynamic_pointer_cast<ast::VariableReference>(p);
  ASSERT_NE(r, nullptr);
  // Just the start of the name is checked, which tells a memory object from the variable's own
  // name. The next expectation shows that the scope holds this very reference under p.
  EXPECT_EQ(r->Name.substr(0, 3), "@m_");
  EXPECT_EQ(path->scope.Get("p"), p);

  auto five = declare(e.ex, *path, "y", Int64(), Lit("5", Int64()));
  EXPECT_FALSE(satisfiable(e.ex, *path, Bin("!=", five, Lit("5", Int64()))));
  (void)x;
}

// Sharing is shown in two ways: declaring t adds no constraint, and a write through t becomes a
// new version of s, not of t.
TEST(Declarations, DynamicArrayDeclaredFromAnotherSharesIt) {
  Engine e;
  auto path = testing::functionPath();
  auto s = declare(e.ex, *path, "s", Slice(Int64()), nullptr);
  size_t before = path->constraints.size();
  auto t = declare(e.ex, *path, "t", Slice(Int64()), path->Variable("s"));
  EXPECT_EQ(path->constraints.size(), before);

  // An element written through t makes the next version of s.
  ASSERT_EQ(e.ex.addAssignment(*path, Index(current(*path, "t"), Lit("0", Int64())), Lit("7", Int64())), nullptr);
  auto d = lastDeclaration(*path);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Name[0], "s_1");
  ASSERT_EQ(d->Value.size(), 1U);
  auto stored = d->Value[0];
  // (fitted to the pointer encoding of dynamic arrays)
  if (auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(stored)) stored = u->X;
  EXPECT_EQ(stored->KindId(), ast::NodeKind::ArrayStore);
  // The expectations above look at the nodes and need no solver. Skipping this late keeps them in
  // force and drops just the question that needs the encoding.
  if (!encodable(*path)) GTEST_SKIP() << "array stores are not encoded yet";
  auto s1 = current(*path, "s");
  EXPECT_FALSE(satisfiable(e.ex, *path, Bin("!=", Index(s1, Lit("0", Int64())), Lit("7", Int64()))));
  (void)s;
  (void)t;
}

TEST(Assignments, StoresThroughPointerFieldAndIndex) {
  Engine e;
  auto path = testing::functionPath();
  auto st = Struct("T");
  st->Declarations.push_back(Var("f", Int64()));
  st->Declarations.push_back(Var("g", Int64()));
  // The struct has to be in the scope before o is declared, because Ref("T") names the type and is
  // looked up there.
  path->scope.AddGlobal("T", st);

  declare(e.ex, *path, "p", Pointer(Int64()), nullptr);
  ASSERT_EQ(e.ex.addAssignment(*path, Un("*", current(*path, "p")), Lit("7", Int64())), nullptr);
  EXPECT_FALSE(satisfiable(e.ex, *path, Bin("!=", Un("*", current(*path, "p")), Lit("7", Int64()))));

  // o.f = 9 rebuilds o with f replaced and g kept.
  declare(e.ex, *path, "o", Ref("T"), Composite(Ref("T"), {Lit("1", Int64()), Lit("2", Int64())}));
  ASSERT_EQ(e.ex.addAssignment(*path, Select(current(*path, "o"), "f"), Lit("9", Int64())), nullptr);
  auto o = current(*path, "o");
  // Read before the next variable is declared, as lastDeclaration sees just the newest constraint.
  auto rebuilt = std::dynamic_pointer_cast<ast::LiteralComposite>(lastDeclaration(*path)->Value[0]);
  ASSERT_NE(rebuilt, nullptr);
  ASSERT_EQ(rebuilt->Values.size(), 2U);
  EXPECT_EQ(ast::CompareNodes(rebuilt->Values[0], Lit("9", Int64())), 0);
  // The kept field is not copied as the literal 2 but read as field g of a struct value. That it
  // still equals 2 is a question for the solver, asked further down.
  auto kept = std::dynamic_pointer_cast<ast::ExpressionSelect>(rebuilt->Values[1]);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Selector, "g");

  declare(e.ex, *path, "a", Slice(Int64()), nullptr);
  ASSERT_EQ(e.ex.addAssignment(*path, Index(current(*path, "a"), Lit("1", Int64())), Lit("4", Int64())), nullptr);
  // A slice that starts as a literal.
  declare(e.ex, *path, "l", Slice(Int64()), Composite(Slice(Int64()), {Lit("1", Int64()), Lit("2", Int64())}));
  ASSERT_EQ(e.ex.addAssignment(*path, Index(current(*path, "l"), Lit("0", Int64())), Lit("5", Int64())), nullptr);

  if (!encodable(*path)) GTEST_SKIP() << "composite literals and array stores are not encoded yet";
  EXPECT_FALSE(satisfiable(e.ex, *path, Bin("!=", Select(o, "f"), Lit("9", Int64()))));
  EXPECT_FALSE(satisfiable(e.ex, *path, Bin("!=", Select(o, "g"), Lit("2", Int64()))));
  EXPECT_FALSE(satisfiable(e.ex, *path, Bin("!=", Index(current(*path, "a"), Lit("1", Int64())), Lit("4", Int64()))));
  auto l = current(*path, "l");
  // One query covers three facts. The disjunction is unsatisfiable just when each part is: l[0] is
  // 5, l[1] is still 2, and the length is still 2 after the store.
  EXPECT_FALSE(satisfiable(
      e.ex, *path,
      Bin("||", Bin("!=", Index(l, Lit("0", Int64())), Lit("5", Int64())),
          Bin("||", Bin("!=", Index(l, Lit("1", Int64())), Lit("2", Int64())),
              Bin("!=", Un("len", l), Lit("2", Int64()))))));
}

// Neither -x nor a literal names a place to store into, so both are refused with an error.
// Resolving a null expression is an error too, while a plain variable resolves with its declared
// type.
TEST(Assignments, RefusedTargets) {
  Engine e;
  auto path = testing::functionPath();
  declare(e.ex, *path, "x", Int64(), Lit("1", Int64()));
  EXPECT_TRUE(errors::ContainsError(e.ex.addAssignment(*path, Un("-", current(*path, "x")), Lit("2", Int64())),
                                    errors::ErrUnknownNodeType));
  EXPECT_TRUE(errors::ContainsError(e.ex.addAssignment(*path, Lit("3", Int64()), Lit("2", Int64())),
                                    errors::ErrUnknownNodeType));
  EXPECT_TRUE(errors::ContainsError(e.ex.resolveExpression(*path, nullptr).err, errors::ErrUnsupportedAccess));
  auto resolved = e.ex.resolveExpression(*path, current(*path, "x"));
  ASSERT_EQ(resolved.err, nullptr);
  EXPECT_EQ(ast::CompareNodes(resolved.value.type, Int64()), 0);
}

// ---- Blocks, branches, declarations, multiple assignments ----

TEST(StatementHandlers, BlocksOpenOneLevelAndEmptyOnesNone) {
  Engine e;
  auto path = testing::functionPath();
  int levels = path->scope.CurrentScopeLevel();
  auto parent = std::make_shared<PathItem>();
  parent->Node = Block({});

  auto empty = Block({});
  auto item = std::make_shared<PathItem>();
  item->Node = empty;
  item->Parent = parent;
  // The handler is called directly and not through runAll, so that the frame it returns can be
  // seen: an empty block goes straight back to its parent in a single step.
  auto r = handleStatementBlock(e.ex, *path, item, empty);
  EXPECT_EQ(r.item, parent);
  EXPECT_EQ(path->scope.CurrentScopeLevel(), levels);
  EXPECT_TRUE(covered(*path, empty));

  auto decl = std::make_shared<ast::StatementDeclaration>();
  decl->Name.push_back("x");
  decl->Type.push_back(Int64());
  // The same path now runs a block with content. The scope level must be back at its old value
  // afterwards, and x, declared inside, must be gone.
  auto out = runAll(e.ex, startAt(std::move(path), Block({decl, Lit("1", Int64()), Lit("2", Int64())})));
  ASSERT_EQ(out.finished.size(), 1U);
  EXPECT_EQ(out.finished[0]->scope.CurrentScopeLevel(), levels);
  EXPECT_EQ(out.finished[0]->scope.Get("x"), nullptr);
}

TEST(StatementHandlers, MultipleAssignmentSeesTheValuesBeforeAnyTarget) {
  Engine e;
  auto path = testing::functionPath();
  declare(e.ex, *path, "a", Int64(), Lit("1", Int64()));
  declare(e.ex, *path, "b", Int64(), Lit("2", Int64()));
  // Starting with a = 1 and b = 2, the swap must give a = 2 and b = 1. Storing into a before b's
  // new value is read would leave both at 2.
  auto swap = Assign({Ident("a"), Ident("b")}, {Ident("b"), Ident("a")});
  auto out = runAll(e.ex, startAt(std::move(path), swap));
  ASSERT_EQ(out.errors.size(), 0U) << base::ErrorText(out.errors[0]);
  ASSERT_EQ(out.finished.size(), 1U);
  auto& p = *out.finished[0];
  EXPECT_FALSE(satisfiable(e.ex, p,
                           Bin("||", Bin("!=", current(p, "a"), Lit("2", Int64())),
                               Bin("!=", current(p, "b"), Lit("1", Int64())))));
  EXPECT_TRUE(covered(p, swap));
}

// The right side is one node but delivers two values, so the targets have to be matched with the
// results, 3 for x and 4 for y, and not with the nodes on the right.
TEST(StatementHandlers, MultipleAssignmentFromOneCallWithTwoResults) {
  Engine e;
  auto path = testing::functionPath();
  declare(e.ex, *path, "x", Int64(), Lit("0", Int64()));
  declare(e.ex, *path, "y", Int64(), Lit("0", Int64()));
  auto call = std::make_shared<ast::Call>();
  CallResults calls{{call, {Lit("3", Int64()), Lit("4", Int64())}}};
  auto out = runAll(e.ex, startAt(std::move(path), Assign({Ident("x"), Ident("y")}, {call})), calls);
  ASSERT_EQ(out.finished.size(), 1U);
  auto& p = *out.finished[0];
  EXPECT_FALSE(satisfiable(e.ex, p,
                           Bin("||", Bin("!=", current(p, "x"), Lit("3", Int64())),
                               Bin("!=", current(p, "y"), Lit("4", Int64())))));
}

TEST(StatementHandlers, MalformedStatementsAreErrorsNotCrashes) {
  auto call = std::make_shared<ast::Call>();
  auto twoNames = std::make_shared<ast::StatementDeclaration>();
  twoNames->Name = {"u", "v"};
  twoNames->Type.push_back(Int64());
  twoNames->Type.push_back(Int64());
  // Two names and two types, but the one call delivers a single value in this test, so v has
  // nothing to take.
  twoNames->Value.push_back(call);
  struct Case {
    std::string name;
    ast::StatementPtr statement;
    base::ErrorPtr want;
  } cases[] = {
      {"goto", Branch("goto"), errors::ErrUnknownKind},
      {"no values", Assign({Ident("x")}, {}), errors::ErrMalformedData},
      {"one value, two targets", Assign({Ident("x"), Ident("x")}, {call}), errors::ErrMalformedData},
      {"one value, two names", twoNames, errors::ErrMalformedData},
  };
  for (const auto& c : cases) {
    // Each case has its own engine and path, so an error or leftover path of one cannot reach the
    // next. x is declared because the assignment cases use it as a target.
    Engine e;
    auto path = testing::functionPath();
    declare(e.ex, *path, "x", Int64(), Lit("0", Int64()));
    auto out = runAll(e.ex, startAt(std::move(path), c.statement), {{call, {Lit("1", Int64())}}});
    ASSERT_EQ(out.errors.size(), 1U) << c.name;
    EXPECT_TRUE(errors::ContainsError(out.errors[0], c.want)) << c.name << ": " << base::ErrorText(out.errors[0]);
  }
}

// ---- If and switch ----

TEST(StatementHandlers, IfForksElseFirstAndDropsInfeasibleBranches) {
  Engine e;
  auto path = testing::functionPath();
  declare(e.ex, *path, "x", Int64(), nullptr);
  auto then = Block({Lit("1", Int64())});
  auto otherwise = Block({Lit("2", Int64())});
  auto ifs = std::make_shared<ast::StatementIf>();
  ifs->Condition = Bin(">", Ident("x"), Lit("0", Int64()));
  ifs->Body = then;
  ifs->Else = otherwise;
  auto out = runAll(e.ex, startAt(std::move(path), ifs));
  ASSERT_EQ(out.finished.size(), 2U);
  // The order is part of the expectation: the path through the else block finishes first. Neither
  // path may cover the other's block, which would mean that the fork shared its coverage.
  EXPECT_TRUE(covered(*out.finished[0], otherwise));
  EXPECT_FALSE(covered(*out.finished[0], then));
  EXPECT_TRUE(covered(*out.finished[1], then));

  // With x > 5 already on the path, only the then branch goes on.
  Engine e2;
  auto narrowed = testing::functionPath();
  auto x = declare(e2.ex, *narrowed, "x", Int64(), nullptr);
  // x > 5 implies x > 0, so the else side has no solution and must be dropped instead of finishing
  // as a second path. The if node can be reused because coverage is kept on the path.
  narrowed->AddConstraint(Bin(">", x, Lit("5", Int64())));
  auto only = runAll(e2.ex, startAt(std::move(narrowed), ifs));
  ASSERT_EQ(only.finished.size(), 1U);
  EXPECT_TRUE(covered(*only.finished[0], then));
}

// The default clause stands between the two others, yet it may be taken only when no case
// condition holds. Three conditions in two clauses give three paths, and the default adds the
// fourth.
TEST(StatementHandlers, SwitchTriesTheDefaultLast) {
  Engine e;
  auto path = testing::functionPath();
  declare(e.ex, *path, "x", Int64(), nullptr);
  auto one = Block({Lit("1", Int64())});
  auto fallback = Block({Lit("0", Int64())});
  auto two = Block({Lit("2", Int64())});
  auto sw = std::make_shared<ast::StatementSwitch>();
  sw->Cases.push_back(Case({Bin("==", Ident("x"), Lit("1", Int64()))}, one));
  sw->Cases.push_back(Case({}, fallback));
  sw->Cases.push_back(Case({Bin("==", Ident("x"), Lit("2", Int64())), Bin("==", Ident("x"), Lit("3", Int64()))}, two));
  auto out = runAll(e.ex, startAt(std::move(path), Block({sw})));
  ASSERT_TRUE(out.errors.empty()) << base::ErrorText(out.errors[0]);
  // x == 1; x == 2; x == 3; anything else.
  ASSERT_EQ(out.finished.size(), 4U);
  int defaults = 0;
  for (auto& p : out.finished) {
    auto x = current(*p, "x");
    if (covered(*p, fallback)) {
      defaults++;
      EXPECT_FALSE(covered(*p, one) || covered(*p, two));
      // The default path must carry the negation of each condition, including those of the clause
      // that stands after it.
      for (const char* v : {"1", "2", "3"}) EXPECT_FALSE(satisfiable(e.ex, *p, Bin("==", x, Lit(v, Int64()))));
    } else {
      // Used as an exclusive or: exactly one of the two bodies ran, so no path fell through from
      // one clause into the next.
      EXPECT_TRUE(covered(*p, one) != covered(*p, two));
    }
  }
  EXPECT_EQ(defaults, 1);
}

// ---- Loops ----

bool isLoopDepthProblem(const base::ErrorPtr& err) {
  // Both text and severity have to match: the limit is reported as a warning about the analysed
  // program, not as an internal error. Other error types make the cast null and the answer false.
  auto p = std::dynamic_pointer_cast<const errors::Problem>(err);
  return p != nullptr && p->Text == errors::RuntimeExceptionMaxLoopDepthReached &&
         p->Severity == errors::ProblemSeverityWarning;
}

TEST(Loops, TheStartOfThe31stIterationIsRefused) {
  Engine e;
  auto path = testing::functionPath();
  declare(e.ex, *path, "n", Int64(), Lit("0", Int64()));
  // Without a condition nothing forks, so there is a single path, and the one error expected below
  // is its end.
  auto body = Block({Un("x++", Ident("n"))});
  auto out = runAll(e.ex, startAt(std::move(path), Loop(nullptr, body)));
  ASSERT_EQ(out.errors.size(), 1U);
  EXPECT_TRUE(isLoopDepthProblem(out.errors[0])) << base::ErrorText(out.errors[0]);
  EXPECT_TRUE(out.finished.empty());
}

// An inner loop that is left every time must not hide the outer loop's
// iterations: each way out of a loop closes its record.
TEST(Loops, TheOuterLoopOfNestedLoopsIsBoundedToo) {
  Engine e;
  auto path = testing::functionPath();
  declare(e.ex, *path, "k", Int64(), Lit("0", Int64()));
  // k is 0 and does not change, so the inner condition is false at its first test in each outer
  // round. The inner loop is entered and left again without running its body.
  auto inner = Loop(Bin("<", Ident("k"), Lit("0", Int64())), Block({}));
  auto outer = Loop(nullptr, Block({inner}));
  auto out = runAll(e.ex, startAt(std::move(path), outer));
  ASSERT_EQ(out.errors.size(), 1U);
  EXPECT_TRUE(isLoopDepthProblem(out.errors[0])) << base::ErrorText(out.errors[0]);
}

TEST(Loops, ConditionForksIntoLeavingAndEnteringPaths) {
  Engine e;
  auto path = testing::functionPath();
  auto n = declare(e.ex, *path, "n", Int64(), nullptr);
  // The bound keeps the number of paths finite. At each test of i < n the path splits into one
  // that leaves and one that goes on, until i is 3 and going on would need n > 3.
  path->AddConstraint(Bin("<=", n, Lit("3", Int64())));
  declare(e.ex, *path, "i", Int64(), Lit("0", Int64()));
  auto loop = Loop(Bin("<", Ident("i"), Ident("n")), Block({}), Block({Un("x++", Ident("i"))}));
  auto out = runAll(e.ex, startAt(std::move(path), Block({loop})));
  ASSERT_TRUE(out.errors.empty()) << base::ErrorText(out.errors[0]);
  // n <= 0, 1, 2, 3; every path leaves with its record closed.
  ASSERT_EQ(out.finished.size(), 4U);
  for (auto& p : out.finished) {
    EXPECT_EQ(p->metrics.NestDepth, 0);
    EXPECT_EQ(p->metrics.LoopDepth, 0);
  }
  // The loop is counted once, although four paths ran through it.
  EXPECT_EQ(e.ex.metrics->NonOptimizedLoops, 1U);
}

// Queues first in, first out, and keeps the deepest loop rank of the paths
// it was given.
class DepthRecordingQueue final : public Scheduler {
 public:
  int64_t deepest = 0;
  void AddPath(std::unique_ptr<Path> p) override {
    // Read before the path is moved on, and at the moment it is queued, because its metrics change
    // again once it runs.
    deepest = std::max(deepest, p->metrics.LoopDepth);
    fifo_.AddPath(std::move(p));
  }
  [[nodiscard]] uint64_t Length() const override { return fifo_.Length(); }
  [[nodiscard]] std::unique_ptr<Path> NextPath() override { return fifo_.NextPath(); }

 private:
  FIFO fifo_;
};

// Iterations of the program's own loop whose condition the path's own values
// decide are no choice of the path: they do not rank it lower. Iterations
// entered on an open condition do, and so do the library model's (its walks
// over a text's characters keep the paths on short texts ahead).
TEST(Loops, OnlyIterationsOnAnOpenConditionRankThePath) {
  struct Case {
    const char* function;
    bool boundFixed;
    bool ranked;
  };
  for (const Case& c : {Case{"f", true, false}, Case{"f", false, true}, Case{"java/lang/String.f", true, true}}) {
    SCOPED_TRACE(std::string(c.function) + (c.boundFixed ? ", literal bound" : ", input bound"));
    Engine e;
    auto queue = std::make_unique<DepthRecordingQueue>();
    // The engine takes ownership of the queue in the next line. The raw pointer stays usable as
    // long as e lives and keeps this scheduler.
    auto* recorded = queue.get();
    e.ex.Scheduler = std::move(queue);
    auto path = NewPath(ast::NewScope());
    path->scope.MarkGlobal();
    // The function's name is what differs between the first and the third case, which share the
    // literal bound: under java/lang/String the iterations must be ranked, under f they must not.
    ASSERT_EQ(path->Call(Func(c.function)), nullptr);
    auto k = declare(e.ex, *path, "k", Int64(), c.boundFixed ? Lit("3", Int64()) : nullptr);
    if (!c.boundFixed) path->AddConstraint(Bin("<=", k, Lit("3", Int64())));
    declare(e.ex, *path, "i", Int64(), Lit("0", Int64()));
    declare(e.ex, *path, "n", Int64(), Lit("0", Int64()));
    // The body's assignment keeps the loop off the counting shortcut.
    auto body = Block({Assign({Ident("n")}, {Bin("+", Ident("n"), Ident("i"))})});
    auto next = Assign({Ident("i")}, {Bin("+", Ident("i"), Lit("1", Int64()))});
    auto loop = Loop(Bin("<", Ident("i"), Ident("k")), body, Block({next}));
    auto out = runAll(e.ex, startAt(std::move(path), Block({loop})));
    ASSERT_TRUE(out.errors.empty()) << base::ErrorText(out.errors[0]);
    // With k fixed at 3 each test of i < k is decided, so one path runs three rounds and leaves.
    // With k open but at most 3, paths leave at i = 0, 1, 2 and 3.
    EXPECT_EQ(out.finished.size(), c.boundFixed ? 1U : 4U);
    EXPECT_EQ(recorded->deepest > 0, c.ranked) << recorded->deepest;
  }
}

// The outcomes recorded for n on the path, oldest first.
std::vector<NodeCoverage> coverageOf(const Path& path, const ast::NodePtr& n) {
  std::vector<NodeCoverage> out;
  for (auto c = path.coverage; c != nullptr; c = c->Parent) {
    // The records are linked from the newest to the oldest, so each one goes in at the front to
    // give the order in which they were made.
    if (c->Node == n) out.insert(out.begin(), c->Coverage);
  }
  return out;
}

TEST(Loops, LoopCoverageRecordsSkippedEnteredAndRepeated) {
  Engine e;
  e.ex.Configuration.LoopCoverage = true;
  auto path = testing::functionPath();
  auto n = declare(e.ex, *path, "n", Int64(), nullptr);
  path->AddConstraint(Bin("<=", n, Lit("2", Int64())));
  declare(e.ex, *path, "i", Int64(), Lit("0", Int64()));
  auto loop = Loop(Bin("<", Ident("i"), Ident("n")), Block({}), Block({Un("x++", Ident("i"))}));
  ASSERT_EQ(e.ex.coverage.initNodeCoverages(path->scope, loop, true), nullptr);
  auto out = runAll(e.ex, startAt(std::move(path), Block({loop})));
  ASSERT_TRUE(out.errors.empty()) << base::ErrorText(out.errors[0]);
  ASSERT_EQ(out.finished.size(), 3U);
  // A further entry into the body is recorded with both flags, in a record of its own beside the
  // first, so n == 2 leaves two records for the same loop.
  const NodeCoverage repeated = NodeCoverageTrue | NodeCoverageMultipleExecutions;
  // n <= 0: skipped; n == 1: entered once; n == 2: entered, then again.
  EXPECT_EQ(coverageOf(*out.finished[0], loop), std::vector<NodeCoverage>{NodeCoverageFalse});
  EXPECT_EQ(coverageOf(*out.finished[1], loop), std::vector<NodeCoverage>{NodeCoverageTrue});
  EXPECT_EQ(coverageOf(*out.finished[2], loop), (std::vector<NodeCoverage>{NodeCoverageTrue, repeated}));
  // No loop is simple while loop coverage is on.
  EXPECT_EQ(e.ex.metrics->OptimizedLoops + e.ex.metrics->NonOptimizedLoops, 0U);
}

TEST(Loops, BreakAndContinueReachTheLoop) {
  Engine e;
  auto path = testing::functionPath();
  declare(e.ex, *path, "i", Int64(), Lit("0", Int64()));
  auto skip = Branch("continue");
  auto stop = Branch("break");
  auto ifStop = std::make_shared<ast::StatementIf>();
  ifStop->Condition = Bin("==", Ident("i"), Lit("2", Int64()));
  ifStop->Body = Block({stop});
  // The rounds with i = 0 and i = 1 reach the continue, which has to close two blocks, skip the
  // literal 9 and still run the post statement. With i = 2 the break leaves before the post
  // statement, so i ends at 2. Each condition is decided by fixed values, hence a single path.
  auto loop = Loop(Bin("<", Ident("i"), Lit("10", Int64())), Block({ifStop, Block({skip}), Lit("9", Int64())}),
                   Block({Un("x++", Ident("i"))}));
  auto out = runAll(e.ex, startAt(std::move(path), Block({loop})));
  ASSERT_TRUE(out.errors.empty()) << base::ErrorText(out.errors[0]);
  ASSERT_EQ(out.finished.size(), 1U);
  auto& p = *out.finished[0];
  EXPECT_FALSE(satisfiable(e.ex, p, Bin("!=", current(p, "i"), Lit("2", Int64()))));
  EXPECT_EQ(p.metrics.NestDepth, 0);
  // Both flows leave blocks early. A level that was not closed, or closed twice, would show here
  // as a difference from a fresh path.
  EXPECT_EQ(p.scope.CurrentScopeLevel(), testing::functionPath()->scope.CurrentScopeLevel());
}

TEST(SimpleLoops, Recognition) {
  auto i = Ident("i");
  auto a = Ident("a");
  // A function and not a shared node, so that each case gets a post statement of its own; the same
  // holds for bound.
  auto post = [] { return Block({Un("x++", Ident("i"))}); };
  auto bound = [] { return Bin("<", Ident("i"), Un("len", Ident("a"))); };
  auto sw = std::make_shared<ast::StatementSwitch>();
  auto callStatement = std::make_shared<ast::Call>();
  struct Case {
    std::string name;
    ast::TypePrimitivePtr loopVariable;
    std::shared_ptr<ast::StatementLoop> loop;
    bool simple;
    base::ErrorPtr err;
  } cases[] = {
      {"element write", Int64(),
       Loop(bound(), Block({Bin("=", Index(Ident("a"), Ident("i")), Lit("0", Int64()))}), post()), true, nullptr},
      {"8-bit loop variable", Prim("int", 8), Loop(bound(), Block({}), post()), true, nullptr},
      {"unsigned 64-bit loop variable", Prim("int", 64, true), Loop(bound(), Block({}), post()), false, nullptr},
      {"<=", Int64(), Loop(Bin("<=", Ident("i"), Un("len", Ident("a"))), Block({}), post()), false, nullptr},
      {"no post statement", Int64(), Loop(bound(), Block({})), false, nullptr},
      {"counter in body", Int64(), Loop(bound(), Block({Un("x++", Ident("n"))}), post()), false, nullptr},
      {"call in body", Int64(), Loop(bound(), Block({callStatement}), post()), false, nullptr},
      {"break in body", Int64(), Loop(bound(), Block({Branch("break")}), post()), false, nullptr},
      {"assignment in body", Int64(), Loop(bound(), Block({Bin("=", Ident("n"), Lit("1", Int64()))}), post()), false,
       nullptr},
      // A switch is run the ordinary way rather than failing the function.
      {"switch in body", Int64(), Loop(bound(), Block({sw}), post()), false, nullptr},
  };
  for (const auto& c : cases) {
    auto path = testing::functionPath();
    // The loop variable's type is part of the case, since it alone can decide the answer: the same
    // loop is simple over a signed 64-bit variable but not over an unsigned one.
    path->AddVariable("i", c.loopVariable);
    path->AddVariable("n", Int64());
    path->AddVariable("a", Slice(Int64()));
    auto r = simpleLoopAnalyze(*path, c.loop);
    if (c.err != nullptr) {
      EXPECT_TRUE(errors::ContainsError(r.err, c.err)) << c.name;
      continue;
    }
    ASSERT_EQ(r.err, nullptr) << c.name << ": " << base::ErrorText(r.err);
    // A loop that is not simple is reported by a null value without an error, so the caller can
    // still run it the ordinary way.
    EXPECT_EQ(r.value != nullptr, c.simple) << c.name;
  }
  (void)i;
  (void)a;
}

// for i := 0; i < len(a); i++ {} with len(a) <= 3: the lengths 0 to 3 are
// committed with one query each, and a fifth finds no longer array; apart
// from them only the paths that leave are asked about (and the last
// remaining path, whose ordinary condition check forks once, both sides
// infeasible). The loop body itself never costs a query.
TEST(SimpleLoops, IterationsAreCommittedWithOneQuery) {
  Engine e;
  auto counting = std::make_shared<CountingSolver>(e.ex.Solver);
  // Wraps the shared solver and is put in before the run, so no query of the loop is missed.
  e.ex.Solver = counting;
  auto path = testing::functionPath();
  auto a = declare(e.ex, *path, "a", Slice(Int64()), nullptr);
  path->AddConstraint(Bin("<=", Un("len", a), Lit("3", Int64())));
  declare(e.ex, *path, "i", Int64(), Lit("0", Int64()));
  auto loop = Loop(Bin("<", Ident("i"), Un("len", Ident("a"))), Block({}), Block({Un("x++", Ident("i"))}));
  ASSERT_EQ(e.ex.coverage.initNodeCoverages(path->scope, loop, true), nullptr);
  auto out = runAll(e.ex, startAt(std::move(path), Block({loop})));
  ASSERT_TRUE(out.errors.empty()) << base::ErrorText(out.errors[0]);
  EXPECT_EQ(e.ex.metrics->OptimizedLoops, 1U);
  EXPECT_EQ(counting->iterationQueries, 5);
  // The counts have to be checked before the questions below, because satisfiable asks through the
  // same counting solver and would raise them.
  EXPECT_EQ(counting->queries, 5 + 4 + 2);
  // len(a) == 0, 1, 2, 3, each left with i == len(a).
  ASSERT_EQ(out.finished.size(), 4U);
  // The position in finished is also the expected length: the path at k has a slice of length k
  // and left with i == k. Shorter slices must therefore finish first.
  for (size_t k = 0; k < out.finished.size(); ++k) {
    auto& p = *out.finished[k];
    EXPECT_FALSE(satisfiable(e.ex, p, Bin("!=", Un("len", current(p, "a")), Lit(std::to_string(k), Int64()))));
    EXPECT_FALSE(satisfiable(e.ex, p, Bin("!=", current(p, "i"), Lit(std::to_string(k), Int64()))));
    EXPECT_EQ(p.metrics.NestDepth, 0);
  }
}

// An array the path made with a fixed length: its loop runs to the end
// without an iteration query and without a longer side, also past the 30
// iterations other loops stop at (a 64-entry table is read whole); past the
// bound of the static initializers it stops with the loop-depth problem.
TEST(SimpleLoops, AFixedLengthNeedsNoQuery) {
  // The length 20 stays under the limit of 30 iterations, 40 goes past it and must still run to
  // its end, and 1001 goes past the larger bound as well and must be refused.
  const std::pair<const char*, bool> cases[] = {{"20", false}, {"40", false}, {"1001", true}};
  for (const auto& [length, refused] : cases) {
    Engine e;
    auto counting = std::make_shared<CountingSolver>(e.ex.Solver);
    e.ex.Solver = counting;
    auto path = testing::functionPath();
    auto made = std::make_shared<ast::Make>();
    made->Type = Slice(Int64());
    made->Length = Lit(length, Int64());
    declare(e.ex, *path, "a", Slice(Int64()), made);
    declare(e.ex, *path, "i", Int64(), Lit("0", Int64()));
    auto loop = Loop(Bin("<", Ident("i"), Un("len", Ident("a"))),
                     Block({Bin("=", Index(Ident("a"), Ident("i")), Lit("7", Int64()))}),
                     Block({Un("x++", Ident("i"))}));
    // Allows 1000 path turns instead of the default 500.
    auto out = runAll(e.ex, startAt(std::move(path), Block({loop})), {}, 1000);
    EXPECT_EQ(counting->iterationQueries, 0) << length;
    if (refused) {
      ASSERT_EQ(out.errors.size(), 1U) << length;
      EXPECT_TRUE(isLoopDepthProblem(out.errors[0])) << base::ErrorText(out.errors[0]);
      EXPECT_TRUE(out.finished.empty());
      continue;
    }
    ASSERT_TRUE(out.errors.empty()) << base::ErrorText(out.errors[0]);
    ASSERT_EQ(out.finished.size(), 1U) << length;
    auto& p = *out.finished[0];
    EXPECT_FALSE(satisfiable(e.ex, p, Bin("!=", current(p, "i"), Lit(length, Int64()))));
    // Index 19 is the last element of the shorter array and lies inside the longer one, so the
    // same question suits both lengths that finish. It shows that the body's store was made in the
    // twentieth round.
    EXPECT_FALSE(satisfiable(e.ex, p, Bin("!=", Index(current(p, "a"), Lit("19", Int64())), Lit("7", Int64()))));
  }
}

// ---- Assert and assume ----

TEST(Assumptions, OfTheAnalysedFunctionExploreTheBreakingInputsWithoutATest) {
  Engine e;
  auto path = testing::functionPath();
  auto x = declare(e.ex, *path, "x", Int64(), nullptr);
  // Two calls are put on the stack so that the assumption runs inside a function called by
  // another. The second half of the test leaves them out and expects an error.
  ASSERT_EQ(path->Call(Func("assumeHelper")), nullptr);
  ASSERT_EQ(path->Call(Func("assume")), nullptr);
  auto assume = std::make_shared<ast::StatementAssume>();
  assume->Condition = Bin(">", x, Lit("0", Int64()));
  auto out = runAll(e.ex, startAt(std::move(path), assume));
  ASSERT_TRUE(out.errors.empty()) << base::ErrorText(out.errors[0]);
  ASSERT_EQ(out.finished.size(), 2U);
  int violated = 0;
  for (auto& p : out.finished) {
    // The solver decides which side of x > 0 a path is on: it is the positive side if x <= 0
    // cannot be satisfied. The flag on the path must say the opposite.
    bool positive = !satisfiable(e.ex, *p, Bin("<=", x, Lit("0", Int64())));
    EXPECT_EQ(p->symbolAssumptionViolated, !positive);
    violated += p->symbolAssumptionViolated ? 1 : 0;
  }
  // One of the two paths breaks the assumption. It still runs to its end and is marked, instead of
  // being dropped like an infeasible branch.
  EXPECT_EQ(violated, 1);

  Engine shallow;
  // The same statement on a path without the two extra calls. It must fail with the malformed-data
  // error, not crash.
  auto top = testing::functionPath();
  auto out2 = runAll(shallow.ex, startAt(std::move(top), assume));
  ASSERT_EQ(out2.errors.size(), 1U);
  EXPECT_TRUE(errors::ContainsError(out2.errors[0], errors::ErrMalformedData));
}

}  // namespace
}  // namespace quillmark::symbolicexecution
