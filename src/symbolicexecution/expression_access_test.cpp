// Unary operators, nil dereferences, indexing and slicing: Go fixtures
// explored with the real translation and z3, and the forks of the handlers
// on program-model fixtures.
#include <gtest/gtest.h>

#include <set>

#include "base/strconv.h"
#include "language/fake_adapter_test.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "solver/chain.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/test_explore.h"
#include "symbolicexecution/test_paths.h"

namespace quillmark::symbolicexecution {
namespace {

namespace ast = model::ast;
namespace errors = model::errors;
using namespace model::ast::testing;        // NOLINT
using namespace symbolicexecution::testing;  // NOLINT

// Whether the test ends in a problem with the given message.
bool endsWith(const ProjectTestPtr& t, std::string_view message) {
  // A test without a result holds no problems to search, so it counts as not ending this way.
  if (t->Result == nullptr) return false;
  for (const auto& p : t->Result->Problems) {
    // The message may stand anywhere in the problem's text, so extra words around it do not
    // matter.
    if (p != nullptr && p->Message().find(message) != std::string::npos) return true;
  }
  return false;
}

// A null pointer is a missing expression, not the nil literal, and gives false.
bool isNil(const ast::ExpressionPtr& e) { return e != nullptr && e->KindId() == ast::NodeKind::Nil; }

int64_t intValue(const ast::ExpressionPtr& e) {
  auto l = std::dynamic_pointer_cast<ast::Literal>(e);
  // A wrong kind of expression fails the test here but does not stop it; the 0 returned below only
  // lets the caller carry on.
  EXPECT_NE(l, nullptr) << (e != nullptr ? ast::StringOf(e) : "<none>");
  return l == nullptr ? 0 : std::stoll(l->Value);
}

// A byte result: a number or a quoted character.
int64_t byteValue(const ast::ExpressionPtr& e) {
  auto l = std::dynamic_pointer_cast<ast::Literal>(e);
  EXPECT_NE(l, nullptr) << (e != nullptr ? ast::StringOf(e) : "<none>");
  // -1 lies outside 0 to 255, so a caller that compares the result with an unsigned byte gets a
  // mismatch as well.
  if (l == nullptr || l->Value.empty()) return -1;
  if (l->Value.front() != '\'') return std::stoll(l->Value);
  auto u = base::Unquote(l->Value);
  EXPECT_EQ(u.err, nullptr) << l->Value;
  // Going through unsigned char keeps high bytes positive: byte 0xff becomes 255, not -1, and so
  // compares equal to the expected byte.
  return u.err != nullptr || u.value.empty() ? -1 : static_cast<unsigned char>(u.value[0]);
}

std::string stringValue(const ast::ExpressionPtr& e) {
  auto l = std::dynamic_pointer_cast<ast::Literal>(e);
  EXPECT_NE(l, nullptr) << (e != nullptr ? ast::StringOf(e) : "<none>");
  if (l == nullptr) return "";
  auto u = base::Unquote(l->Value);
  // A literal that cannot be unquoted is returned as written, so a comparison sees its raw text
  // instead of an empty string.
  return u.err == nullptr ? u.value : l->Value;
}

// The number of elements of a slice argument (nil: 0).
int64_t sliceLength(const ast::ExpressionPtr& e) {
  // Nil is not a composite literal, so it must be answered before the cast; a null pointer is not
  // nil here and fails the check below.
  if (isNil(e)) return 0;
  auto c = std::dynamic_pointer_cast<ast::LiteralComposite>(e);
  EXPECT_NE(c, nullptr) << (e != nullptr ? ast::StringOf(e) : "<none>");
  return c == nullptr ? 0 : static_cast<int64_t>(c->Values.size());
}

// The check works in both directions: a test that reports the nil dereference must have a nil
// argument, and a test that does not must have another one. The final count also rejects a second
// test for the same error.
TEST(EngineAccess, NilPointerDereferenceYieldsATestWithANilInput) {
  auto r = exploreGo(fixture("access.go"), "FieldOf");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  int nilTests = 0;
  for (const auto& t : r.tests) {
    // ASSERT leaves the test body, which keeps the argument reads below from running past the end
    // of the vector.
    ASSERT_EQ(t->Data.Arguments.size(), 1U);
    if (endsWith(t, errors::RuntimeExceptionNilDereference)) {
      EXPECT_TRUE(isNil(t->Data.Arguments[0])) << ast::StringOf(t->Data.Arguments[0]);
      ++nilTests;
    } else {
      EXPECT_FALSE(isNil(t->Data.Arguments[0]));
    }
  }
  EXPECT_EQ(nilTests, 1);
}

TEST(EngineAccess, DereferenceOfANilPointerToAnInteger) {
  auto r = exploreGo(fixture("access.go"), "Deref");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  // The loop skips tests without the error, so it would pass if none had it; this flag makes the
  // absence of the nil test a failure.
  bool sawNil = false;
  for (const auto& t : r.tests) {
    if (!endsWith(t, errors::RuntimeExceptionNilDereference)) continue;
    sawNil = true;
    ASSERT_EQ(t->Data.Arguments.size(), 1U);
    EXPECT_TRUE(isNil(t->Data.Arguments[0]));
  }
  EXPECT_TRUE(sawNil);
}

// Each generated pair of text and index is judged again with plain C++ arithmetic, so the test
// does not depend on which values the solver picks. Both flags must be set at the end, since
// either branch could otherwise stay unvisited without notice.
TEST(EngineAccess, StringIndexOutOfRangeYieldsItsTest) {
  auto r = exploreGo(fixture("access.go"), "ByteAt");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  bool outOfRange = false;
  bool inRange = false;
  for (const auto& t : r.tests) {
    ASSERT_EQ(t->Data.Arguments.size(), 2U);
    auto s = stringValue(t->Data.Arguments[0]);
    auto i = intValue(t->Data.Arguments[1]);
    // For a text of 3 bytes the indexes 0 to 2 fit, while 3 and -1 do not. The size is made signed
    // so that both sides compare as signed numbers.
    const bool fits = i >= 0 && i < static_cast<int64_t>(s.size());
    if (endsWith(t, errors::RuntimeExceptionIndexOutOfRange)) {
      EXPECT_FALSE(fits) << "len " << s.size() << " index " << i;
      outOfRange = true;
    } else {
      // This has to stop the test on failure, because s[i] is read below with this index.
      ASSERT_TRUE(fits) << "len " << s.size() << " index " << i;
      ASSERT_EQ(t->Result->Data.ReturnArguments.size(), 1U);
      EXPECT_EQ(byteValue(t->Result->Data.ReturnArguments[0]), static_cast<unsigned char>(s[i]))
          << ast::StringOf(t->Result->Data.ReturnArguments[0]);
      inRange = true;
    }
  }
  EXPECT_TRUE(outOfRange);
  EXPECT_TRUE(inRange);
}

TEST(EngineAccess, SliceIndexOutOfRangeYieldsItsTest) {
  auto r = exploreGo(fixture("access.go"), "ElementAt");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  bool outOfRange = false;
  bool inRange = false;
  // Set only when an out-of-range test has a nil slice. It covers the choice in checkedIndex that
  // reports a nil slice as out of range when nilSlicesAreEmpty holds.
  bool nilSlice = false;
  for (const auto& t : r.tests) {
    ASSERT_EQ(t->Data.Arguments.size(), 2U);
    const int64_t n = sliceLength(t->Data.Arguments[0]);
    const int64_t i = intValue(t->Data.Arguments[1]);
    const bool fits = i >= 0 && i < n;
    // Go has no nil dereference here: a nil slice has length 0, so any
    // index into it is out of range, which is what Go panics with.
    EXPECT_FALSE(endsWith(t, errors::RuntimeExceptionNilDereference)) << ast::StringOf(t->Data.Arguments[0]);
    if (endsWith(t, errors::RuntimeExceptionIndexOutOfRange)) {
      EXPECT_FALSE(fits) << "len " << n << " index " << i;
      outOfRange = true;
      nilSlice = nilSlice || isNil(t->Data.Arguments[0]);
    } else {
      // A nil slice has length 0 and cannot pass this check, so the code below can expect a
      // composite literal with an element at i.
      ASSERT_TRUE(fits) << "len " << n << " index " << i;
      auto elements = std::dynamic_pointer_cast<ast::LiteralComposite>(t->Data.Arguments[0]);
      ASSERT_NE(elements, nullptr);
      ASSERT_EQ(t->Result->Data.ReturnArguments.size(), 1U);
      EXPECT_EQ(intValue(t->Result->Data.ReturnArguments[0]), intValue(elements->Values[i]));
      inRange = true;
    }
  }
  EXPECT_TRUE(outOfRange);
  EXPECT_TRUE(inRange);
  EXPECT_TRUE(nilSlice);
}

// Go's comma-ok lookup in a map keyed by int (an alias of the 64-bit integer
// in the model): the function translates, and both answers come out as Go
// gives them for the generated map.
TEST(EngineAccess, CommaOkLookupInAMapKeyedByInt) {
  auto r = exploreGo(fixture("access.go"), "HasIntKey");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  std::set<bool> answers;
  for (const auto& t : r.tests) {
    ASSERT_EQ(t->Data.Arguments.size(), 2U);
    // A test that ends in a problem has no answer to compare with the map.
    if (t->Result == nullptr || !t->Result->Problems.empty()) continue;
    const int64_t k = intValue(t->Data.Arguments[1]);
    bool present = false;
    // An argument that is not a composite literal, such as a nil map, contributes no keys, so the
    // expected answer stays false.
    if (auto m = std::dynamic_pointer_cast<ast::LiteralComposite>(t->Data.Arguments[0])) {
      for (const auto& v : m->Values) {
        auto kv = std::dynamic_pointer_cast<ast::ExpressionKeyValue>(v);
        ASSERT_NE(kv, nullptr) << ast::StringOf(v);
        // Keys are compared as numbers, not as literal text, and one match is enough: with keys 5
        // and 7 and k = 7, present turns true at the second entry.
        present = present || intValue(kv->Key) == k;
      }
    }
    ASSERT_EQ(t->Result->Data.ReturnArguments.size(), 1U);
    auto got = std::dynamic_pointer_cast<ast::Literal>(t->Result->Data.ReturnArguments[0]);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->Value, present ? "true" : "false") << ast::StringOf(t->Data.Arguments[0]) << " key " << k;
    answers.insert(present);
  }
  // Comparing the whole set demands at least one lookup that finds its key and one that does not.
  EXPECT_EQ(answers, (std::set<bool>{false, true}));
}

TEST(EngineAccess, SubstringBoundsFollowGo) {
  auto r = exploreGo(fixture("access.go"), "Substring");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  bool outOfRange = false;
  bool inRange = false;
  for (const auto& t : r.tests) {
    ASSERT_EQ(t->Data.Arguments.size(), 3U);
    auto s = stringValue(t->Data.Arguments[0]);
    auto i = intValue(t->Data.Arguments[1]);
    auto j = intValue(t->Data.Arguments[2]);
    // These are the same three conditions that completeSlice joins into its range check. Both ends
    // may equal the length: for "abc", 3:3 is in range and gives an empty text, while 2:1 and 1:4
    // are out of range.
    const bool fits = 0 <= i && i <= j && j <= static_cast<int64_t>(s.size());
    if (endsWith(t, errors::RuntimeExceptionIndexOutOfRange)) {
      EXPECT_FALSE(fits) << s << " " << i << ":" << j;
      outOfRange = true;
    } else {
      ASSERT_TRUE(fits) << s << " " << i << ":" << j;
      ASSERT_EQ(t->Result->Data.ReturnArguments.size(), 1U);
      // substr takes a count, not an end position, hence j - i: "abc" with 1:3 becomes substr(1,
      // 2), which is "bc".
      EXPECT_EQ(stringValue(t->Result->Data.ReturnArguments[0]), s.substr(i, j - i));
      inRange = true;
    }
  }
  EXPECT_TRUE(outOfRange);
  EXPECT_TRUE(inRange);
}

// ---- Handlers on program-model fixtures ----

std::shared_ptr<ast::ExpressionUnary> unaryNode(std::string_view op, ast::ExpressionPtr x) {
  auto u = std::make_shared<ast::ExpressionUnary>();
  u->Operator = UnOp(op);
  u->X = std::move(x);
  return u;
}

// A frame of n, holding the operand values, below a parent frame.
PathItemPtr completedFrame(const ast::NodePtr& n, PathItemPhase phase, std::vector<ast::ExpressionPtr> values) {
  // The parent carries no node; it is there to receive the value that the handler passes up on
  // completion, which the tests then read from its Results.
  auto parent = std::make_shared<PathItem>();
  auto item = std::make_shared<PathItem>();
  item->Node = n;
  // The phase tells the handler how many operands were already started. For a node with one
  // operand, phase 1 together with its value leads straight to completion.
  item->Phase = phase;
  item->Parent = parent;
  item->Results = std::move(values);
  return item;
}

struct Fixture {
  quillmarkExecution ex;
  std::unique_ptr<Path> owned = functionPath();
  // Initialised from owned, so it must be declared after it. It keeps pointing at the same path
  // once handBack has moved the ownership, but only as long as the scheduler or the list from
  // scheduled() holds that path.
  Path* path = owned.get();

  Fixture() { ex.Solver = solver::DefaultSolver(); }
  // A path its handler hands back goes to the scheduler, as the worker does.
  HandlerResult handBack(HandlerResult r) {
    // Without a requeue request the path stays in owned and the test goes on inspecting it there;
    // scheduled() then returns only the forks.
    if (r.requeue) ex.addPath(std::move(owned));
    return r;
  }
  // Empties the queue and hands the paths to the caller in the scheduler's order. A second call
  // would return only what was queued in between.
  std::vector<std::unique_ptr<Path>> scheduled() {
    std::vector<std::unique_ptr<Path>> out;
    while (auto p = ex.nextPath()) out.push_back(std::move(p));
    return out;
  }
};

// Shows just the newest constraint, which is enough where a handler's own condition is the last
// thing it adds; a path without constraints gives an empty text.
std::string lastConstraint(const Path& p) {
  return p.constraints.empty() ? "" : ast::StringOf(p.constraints.Back());
}

TEST(EngineAccessHandlers, IsNilForksOnTheNilTestOfItsOperand) {
  Fixture f;
  auto m = Var("m_1", Map(Int32(), Int32()));
  auto n = unaryNode("is_nil", m);
  auto item = completedFrame(n, 1, {m});
  auto parent = item->Parent;
  // This fork gives back the path itself as well, so handBack must queue it before scheduled() can
  // return both.
  auto r = f.handBack(handleExpressionUnary(f.ex, *f.path, item, n));
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_EQ(r.flow, flowKindExit);
  auto paths = f.scheduled();
  ASSERT_EQ(paths.size(), 2U);
  // The false path first, then the path itself; both carry the nil test.
  EXPECT_EQ(paths[0]->assumption, PathAssumptionFalse);
  EXPECT_EQ(paths[1]->assumption, PathAssumptionTrue);
  const std::string test = ast::StringOf(unaryNode("is_nil", m));
  EXPECT_EQ(lastConstraint(*paths[1]), test);
  EXPECT_EQ(lastConstraint(*paths[0]), ast::StringOf(unaryNode("!", unaryNode("is_nil", m))));
  // Both paths receive the nil test itself as the value, not a literal true or false; the
  // constraint of each path settles which one it is.
  for (const auto& p : paths) {
    ASSERT_EQ(p->entryPoint->Results.size(), 1U);
    EXPECT_EQ(ast::StringOf(p->entryPoint->Results[0]), test);
  }
}

TEST(EngineAccessHandlers, OperandsInOrderAndUnknownPhases) {
  Fixture f;
  auto offsetless = std::make_shared<ast::ExpressionIndexOf>();
  offsetless->Element = Lit("abc", ast::TypeString64WithUTF8);
  offsetless->Search = Lit("b", ast::TypeString64WithUTF8);
  // Phase 1 means that Element was already started, so the call must ask for Search next.
  auto item = completedFrame(offsetless, 1, {});
  auto next = handleExpressionIndexOf(f.ex, *f.path, item, offsetless);
  ASSERT_EQ(next.err, nullptr);
  EXPECT_EQ(next.item->Node, offsetless->Search);
  EXPECT_EQ(item->Phase, 3U);  // no offset: straight to completion
  // Stands in for the evaluation of the two operands, whose values would otherwise arrive in this
  // frame one by one.
  item->Results = {offsetless->Element, offsetless->Search};
  auto done = handleExpressionIndexOf(f.ex, *f.path, item, offsetless);
  ASSERT_EQ(done.err, nullptr) << base::ErrorText(done.err);
  ASSERT_EQ(item->Parent->Results.size(), 1U);
  auto built = std::dynamic_pointer_cast<ast::ExpressionIndexOf>(item->Parent->Results[0]);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->Offset, nullptr);

  auto kv = std::make_shared<ast::ExpressionKeyValue>();
  kv->Key = Lit("1");
  kv->Value = Lit("2");
  // A node with two operands has no phase 7, and the handler must report that before it looks at
  // the empty results.
  auto bad = completedFrame(kv, 7, {});
  EXPECT_TRUE(errors::ContainsError(handleExpressionKeyValue(f.ex, *f.path, bad, kv).err, errors::ErrUnknownPhase));
  auto unknown = unaryNode("+", Lit("1"));
  // Replaces the valid operator by None, so that the handler has no case for it.
  unknown->Operator = ast::ExpressionUnaryOperatorKind::None;
  EXPECT_TRUE(errors::ContainsError(handleExpressionUnary(f.ex, *f.path, completedFrame(unknown, 0, {}), unknown).err,
                                    errors::ErrUnknownOperator));
}

TEST(EngineAccessHandlers, UnsupportedCodeIsAnUnsupportedProblemNamingTheFunction) {
  Fixture f;
  auto n = std::make_shared<ast::Unsupported>();
  // The fixture sets no analysed symbol, so there is no function to compare the current one with,
  // and the handler returns the problem as its error instead of ending just this path.
  auto r = handleUnsupported(f.ex, *f.path, completedFrame(n, 0, {}), n);
  auto problem = std::dynamic_pointer_cast<const errors::Problem>(r.err);
  ASSERT_NE(problem, nullptr) << base::ErrorText(r.err);
  EXPECT_EQ(problem->Severity, errors::ProblemSeverityUnsupported);
  EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrUnsupportedNode));
  EXPECT_NE(base::ErrorText(r.err).find("\"f\""), std::string::npos) << base::ErrorText(r.err);

  // A new scope has no function on its stack, so there is no name to put into a problem and the
  // error is an internal one.
  auto empty = NewPath(ast::NewScope());
  EXPECT_TRUE(errors::ContainsError(handleUnsupported(f.ex, *empty, completedFrame(n, 0, {}), n).err,
                                    errors::ErrEmptyStack));
}

TEST(EngineAccessHandlers, SelectingOnAnEnumConstrainsItNotNilWithoutAFork) {
  Fixture f;
  auto color = std::make_shared<ast::TypeEnum>();
  color->Name = "Color";
  // The enumerators are optional and must exist before the next line can dereference them.
  color->Enumerators.emplace();
  (*color->Enumerators)["Red"] = Lit("0");
  f.path->scope.AddGlobal("Color", color);
  auto c = Var("c_1", color);
  auto n = std::make_shared<ast::ExpressionSelect>();
  n->Element = c;
  n->Selector = "Red";
  auto item = completedFrame(n, 1, {c});
  auto r = handleExpressionSelect(f.ex, *f.path, item, n);
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  // The same path carries on at the parent frame; the nil case is excluded by a constraint,
  // without an error path.
  EXPECT_EQ(r.item, item->Parent);
  EXPECT_EQ(lastConstraint(*f.path), ast::StringOf(unaryNode("!", unaryNode("is_nil", c))));
  EXPECT_TRUE(f.scheduled().empty());
}

// "-" of a signed integer forks the overflow path (queued at the parent with
// the wrapped value); unsigned and float operands fork nothing.
TEST(EngineAccessHandlers, NegationOverflowOnlyForSignedIntegers) {
  struct Case {
    ast::TypePrimitivePtr type;
    bool forks;
  };
  // For a signed 8-bit integer, -(-128) would be 128, which does not fit and wraps to -128. The
  // third argument makes the second type unsigned.
  const Case cases[] = {{Prim("int", 8), true}, {Prim("int", 8, true), false}, {Prim("float", 64), false}};
  for (const auto& c : cases) {
    Fixture f;
    auto x = Var("x_1", c.type);
    // Var builds only the expression. The declaration puts x_1 and its type among the path's
    // constraints, since a formula has to declare each name it uses.
    auto declaration = std::make_shared<ast::StatementDeclaration>();
    declaration->Name.push_back("x_1");
    declaration->Type.push_back(c.type);
    f.path->AddConstraint(declaration);
    auto n = unaryNode("-", x);
    // A set error bit marks an outcome that is still open. It is set for all three types, so only
    // the type can decide whether a fork takes place.
    f.ex.coverage.nodeCoverages[n] = NodeCoverageTrue | NodeCoverageErrorTypeOverflow;
    auto item = completedFrame(n, 1, {x});
    auto r = handleExpressionUnary(f.ex, *f.path, item, n);
    ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    ASSERT_EQ(item->Parent->Results.size(), 1U);
    EXPECT_EQ(ast::StringOf(item->Parent->Results[0]), ast::StringOf(unaryNode("-", x)));
    auto paths = f.scheduled();
    ASSERT_EQ(paths.size(), c.forks ? 1U : 0U) << ast::StringOf(c.type);
    if (!c.forks) continue;
    // The two paths get opposite conditions, so no value of x_1 belongs to both.
    EXPECT_EQ(lastConstraint(*f.path), ast::StringOf(unaryNode("neg_s_no_of", x)));
    EXPECT_EQ(lastConstraint(*paths[0]), ast::StringOf(unaryNode("!", unaryNode("neg_s_no_of", x))));
    // The overflow path already holds the negation's value at its entry point, so it resumes after
    // the operator and does not evaluate it again.
    ASSERT_EQ(paths[0]->entryPoint->Results.size(), 1U);
    EXPECT_EQ(ast::StringOf(paths[0]->entryPoint->Results[0]), ast::StringOf(unaryNode("-", x)));
  }
}

// A language whose nil dereference continues as code (a throw): the error
// path is checked, queued at that code, and resumes below its own copy of
// the checked node's frames.
TEST(EngineAccessHandlers, ThrowingNilDereferenceResumesOnItsOwnFrames) {
  Fixture f;
  language::testing::FakeAdapter adapter("fake", model::language::LanguageJava);
  auto thrown = Lit("1");
  // The node that the fake adapter supplies as the code to continue with after a runtime problem;
  // the error path must be queued exactly there.
  adapter.runtimeProblemNode = thrown;
  f.ex.languageAdapter = &adapter;
  auto t = Struct("T");
  t->Declarations.push_back(Var("V", Int32()));
  // Ref("T") is only a name, so the type has to be known in the scope before the selection can
  // resolve the pointer's target.
  f.path->scope.AddGlobal("T", t);
  auto p = Var("p_1", Pointer(Ref("T")));
  auto declaration = std::make_shared<ast::StatementDeclaration>();
  declaration->Name.push_back("p_1");
  declaration->Type.push_back(p->Type);
  f.path->AddConstraint(declaration);
  auto n = std::make_shared<ast::ExpressionSelect>();
  n->Element = p;
  n->Selector = "V";
  f.ex.coverage.nodeCoverages[n] = NodeCoverageTrue | NodeCoverageErrorNilDereference;
  auto item = completedFrame(n, 1, {p});
  auto r = handleExpressionSelect(f.ex, *f.path, item, n);
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_EQ(r.item, item->Parent);
  EXPECT_EQ(lastConstraint(*f.path), ast::StringOf(unaryNode("!", unaryNode("is_nil", p))));

  auto paths = f.scheduled();
  ASSERT_EQ(paths.size(), 1U);
  const auto& resume = paths[0]->entryPoint;
  ASSERT_NE(resume, nullptr);
  // From here the frames of the error path are followed upwards: the thrown code, a copy of the
  // selection's frame, then a copy of its parent. The node is shared, but the frames must be
  // different objects.
  EXPECT_EQ(resume->Node, thrown);
  ASSERT_NE(resume->Parent, nullptr);
  EXPECT_EQ(resume->Parent->Node, n);
  EXPECT_NE(resume->Parent, item);
  EXPECT_NE(resume->Parent->Parent, item->Parent);
  // The path that goes on keeps using its frames; the error path's copies
  // stay as they were.
  const size_t before = resume->Parent->Parent->Results.size();
  // Changes both original frames on purpose; if the error path shared either of them, its result
  // count or its phase would change too.
  item->Parent->Results.push_back(Lit("2"));
  item->Phase = 9;
  EXPECT_EQ(resume->Parent->Parent->Results.size(), before);
  EXPECT_EQ(resume->Parent->Phase, 1U);
  EXPECT_EQ(lastConstraint(*paths[0]), ast::StringOf(unaryNode("is_nil", p)));
}

// Counts the queries that reach the solver.
class CountingSolver final : public solver::Solver {
 public:
  std::shared_ptr<solver::Solver> inner = solver::DefaultSolver();
  int queries = 0;
  solver::SolveResult SolveSMTLibv2(std::string_view formula) override {
    // Counted before the call, so a query that brings no usable answer is included.
    queries++;
    return inner->SolveSMTLibv2(formula);
  }
};

// An object the path made itself, or a copy of one, is never nil: its nil
// dereference has no error path and costs no query. An input, or a copy of
// one, still forks the error path.
TEST(EngineAccessHandlers, NilDereferenceOfAnObjectThePathMadeAsksNoSolver) {
  struct Case {
    std::string name;
    bool made;  // p starts as a new object (else as an input)
    bool copy;  // the field is read through q := p
  };
  const std::vector<Case> cases = {
      {"new object", true, false},
      {"copy of a new object", true, true},
      {"input", false, false},
      {"copy of an input", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Kept in its own variable as well, because the count is read after the handler has run and
    // ex.Solver offers only the general interface.
    auto counting = std::make_shared<CountingSolver>();
    f.ex.Solver = counting;
    language::testing::FakeAdapter adapter("fake", model::language::LanguageJava);
    adapter.runtimeProblemNode = Lit("1");
    f.ex.languageAdapter = &adapter;
    auto t = Struct("T");
    t->Declarations.push_back(Var("V", Int32()));
    f.path->scope.AddGlobal("T", t);
    auto p = f.path->AddVariable("p", Pointer(Ref("T")));
    ast::ExpressionPtr made;
    // Without this the assigned value stays null, which is how the input cases leave p without a
    // known object.
    if (c.made) made = Addr(Composite(Ref("T"), {Lit("7")}));
    ASSERT_EQ(addAssignmentToVariable(*f.path, p, made), nullptr);
    ast::VariablePtr read = p;
    // Reading through q shows that the origin is followed across an assignment and not just looked
    // up for the variable that was given the object.
    if (c.copy) {
      read = f.path->AddVariable("q", Pointer(Ref("T")));
      ASSERT_EQ(addAssignmentToVariable(*f.path, read, p), nullptr);
    }
    auto n = std::make_shared<ast::ExpressionSelect>();
    n->Element = read;
    n->Selector = "V";
    f.ex.coverage.nodeCoverages[n] = NodeCoverageTrue | NodeCoverageErrorNilDereference;
    auto item = completedFrame(n, 1, {read});
    auto r = handleExpressionSelect(f.ex, *f.path, item, n);
    ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    EXPECT_EQ(r.item, item->Parent);
    // The single query for an input asks whether its error path is feasible; for an object the
    // path made, that question must not come up at all.
    EXPECT_EQ(counting->queries, c.made ? 0 : 1);
    EXPECT_EQ(f.scheduled().size(), c.made ? 0U : 1U);
    // An input's error path shows the nil outcome; after a new object it
    // stays open for paths that reach the node otherwise.
    EXPECT_EQ((f.ex.coverage.nodeCoverage(n) & NodeCoverageErrorNilDereference) != 0, c.made);
  }
}

}  // namespace
}  // namespace quillmark::symbolicexecution
