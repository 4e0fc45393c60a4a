#include "symbolicexecution/path.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/class_hierarchy.h"
#include "symbolicexecution/errors.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/test_paths.h"

namespace quillmark::symbolicexecution {
namespace {

using namespace model::ast::testing;  // NOLINT
using namespace symbolicexecution::testing;  // NOLINT
namespace errors = model::errors;

// Expression builders of the tests below.
model::ast::ExpressionPtr elementAt(model::ast::ExpressionPtr x, model::ast::ExpressionPtr i) {
  auto e = std::make_shared<model::ast::ExpressionIndex>();
  e->Element = std::move(x);
  e->Index = std::move(i);
  return e;
}

model::ast::ExpressionPtr fieldOf(model::ast::ExpressionPtr x, const std::string& field) {
  auto e = std::make_shared<model::ast::ExpressionSelect>();
  e->Element = std::move(x);
  e->Selector = field;
  return e;
}

model::ast::ExpressionPtr storeAt(model::ast::ExpressionPtr a, model::ast::ExpressionPtr i,
                                  model::ast::ExpressionPtr v) {
  auto e = std::make_shared<model::ast::ArrayStore>();
  e->Array = std::move(a);
  e->Index = std::move(i);
  e->Value = std::move(v);
  return e;
}

model::ast::ExpressionPtr sliceOf(model::ast::ExpressionPtr x, model::ast::ExpressionPtr begin,
                                  model::ast::ExpressionPtr end) {
  auto e = std::make_shared<model::ast::ExpressionSlice>();
  e->Element = std::move(x);
  e->Begin = std::move(begin);
  e->End = std::move(end);
  return e;
}

// A variable of the path's function declared with t and given value.
model::ast::VariablePtr declareIn(Path& path, const std::string& name, model::ast::TypePtr t,
                                  model::ast::ExpressionPtr value) {
  auto v = path.AddVariable(name, std::move(t));
  EXPECT_EQ(addAssignmentToVariable(path, v, std::move(value)), nullptr);
  return v;
}

std::vector<std::string> coveredNames(const Path& p) {
  std::vector<std::string> out;
  for (const PathCoverageItem* c = p.coverage.get(); c != nullptr; c = c->Parent.get()) {
    out.push_back(std::dynamic_pointer_cast<model::ast::Identifier>(c->Node)->Name);
  }
  return out;
}

TEST(PathItem, CloneCopiesEveryFrameWithItsOwnResults) {
  auto bottom = std::make_shared<PathItem>();
  bottom->Node = Ident("body");
  bottom->Phase = 1;
  auto middle = nextFlowNode(bottom, Ident("stmt"), 2);
  middle->Results.push_back(Lit("1"));
  middle->Index = 3;
  auto top = nextFlowNode(middle, Ident("expr"), 4);
  EXPECT_EQ(bottom->Phase, 2u);
  EXPECT_EQ(middle->Phase, 4u);
  EXPECT_EQ(middle->Index, 0);

  auto copy = top->Clone();
  std::vector<PathItem*> original{top.get(), middle.get(), bottom.get()};
  PathItem* c = copy.get();
  for (PathItem* o : original) {
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, o);
    EXPECT_EQ(c->Node, o->Node);
    EXPECT_EQ(c->Phase, o->Phase);
    EXPECT_EQ(c->Index, o->Index);
    EXPECT_EQ(c->Results, o->Results);
    c = c->Parent.get();
  }
  EXPECT_EQ(c, nullptr);
  copy->Parent->Results.push_back(Lit("2"));
  copy->Parent->Phase = 9;
  EXPECT_EQ(middle->Results.size(), 1u);
  EXPECT_EQ(middle->Phase, 4u);
}

TEST(PathItem, FlexiblePhaseStepsThroughCountChildren) {
  PathItem item;
  setNextFlexiblePathItemPhase(item, 2, 7);
  EXPECT_EQ(item.Index, 1);
  EXPECT_EQ(item.Phase, 0u);
  setNextFlexiblePathItemPhase(item, 2, 7);
  EXPECT_EQ(item.Index, 0);
  EXPECT_EQ(item.Phase, 7u);
  EXPECT_TRUE(RaisesWith([] { (void)nextFlowNode(nullptr, Ident("x"), 1); }, errors::ErrNodeNotDefined));
}

// A write to a clone's frames, scope, constraints, parameters, coverage,
// data access or metrics is invisible to the source and to its other clones.
TEST(PathClone, ClonesAreIndependentOfTheSourceAndOfEachOther) {
  auto source = functionPath();
  auto x = source->AddVariable("x", Int32());
  source->AddConstraint(x);
  source->Cover(Ident("before"), NodeCoverageTrue);
  auto frame = std::make_shared<PathItem>();
  frame->Node = Ident("body");
  source->entryPoint = nextFlowNode(frame, Ident("stmt"), 1);
  source->hasEnum = true;
  source->hasReplaceConstraint = true;
  source->memoryObjectCount = 4;
  source->assumption = PathAssumptionTrue;
  source->pushFlow({flowKindReturning, {}, nullptr, 0});
  source->metrics.LoopOpen();

  auto a = source->Clone();
  auto b = source->Clone();
  EXPECT_EQ(a->assumption, PathAssumptionNone);
  EXPECT_FALSE(a->hasEnum);
  EXPECT_TRUE(a->hasReplaceConstraint);
  EXPECT_EQ(a->memoryObjectCount, 0u);
  EXPECT_NE(a->entryPoint, source->entryPoint);
  EXPECT_EQ(a->entryPoint->Parent->Node, frame->Node);

  // Writes on clone a.
  a->entryPoint->Phase = 5;
  a->entryPoint->Parent->Results.push_back(Lit("1"));
  auto x1 = a->SetVariable("x");
  a->AddVariable("y", Int32());
  a->AddConstraint(x1);
  a->Cover(Ident("onA"), NodeCoverageTrue);
  a->parameters.AddArgument(x1);
  a->parameters.AddGlobal("g", Int32());
  a->pushFlow({flowKindBreaking, {}, nullptr, 0});
  a->metrics.LoopIteration();
  ASSERT_EQ(a->ReadAccess(x1), nullptr);
  a->stash["k"] = 1;

  for (Path* other : {source.get(), b.get()}) {
    EXPECT_EQ(other->entryPoint->Phase, 0u);
    EXPECT_TRUE(other->entryPoint->Parent->Results.empty());
    EXPECT_EQ(other->FormulaVariableName("x").value, "x_0");
    EXPECT_EQ(other->scope.Get("y"), nullptr);
    EXPECT_EQ(other->constraints.size(), 1u);
    EXPECT_EQ(coveredNames(*other), std::vector<std::string>{"before"});
    EXPECT_TRUE(other->parameters.Arguments.empty());
    EXPECT_TRUE(other->parameters.Globals.empty());
    ASSERT_EQ(other->deferredFlows.size(), 1u);
    EXPECT_EQ(other->deferredFlows[0].kind, flowKindReturning);
    EXPECT_EQ(other->metrics.LoopDepth, 0);
    EXPECT_TRUE(other->NeedsNilDereferenceCheck(x1).value);
    EXPECT_EQ(other->stash.count("k"), 0u);
    EXPECT_FALSE(other->Defined("y"));
  }
  EXPECT_EQ(a->FormulaVariableName("x").value, "x_1");
  EXPECT_EQ(a->constraints.size(), 2u);
  EXPECT_EQ(coveredNames(*a), (std::vector<std::string>{"onA", "before"}));
  // The source and clone b go on without seeing each other either.
  auto xb = b->SetVariable("x");
  EXPECT_EQ(xb->Name, "x_1");
  EXPECT_EQ(source->FormulaVariableName("x").value, "x_0");
  source->AddConstraint(Ident("s"));
  EXPECT_EQ(b->constraints.size(), 1u);
  EXPECT_EQ(a->constraints.size(), 2u);
}

TEST(PathClone, ConstraintsKeepTheirOrderAndPopOnlyTheClonesOwn) {
  auto source = functionPath();
  for (const char* n : {"a", "b"}) source->AddConstraint(Ident(n));
  auto clone = source->Clone();
  clone->AddConstraint(Ident("c"));
  clone->PopConstraint();
  clone->PopConstraint();
  ASSERT_EQ(source->constraints.size(), 2u);
  EXPECT_EQ(std::dynamic_pointer_cast<model::ast::Identifier>(source->constraints.Items()[1])->Name, "b");
  ASSERT_EQ(clone->constraints.size(), 1u);
  clone->PopConstraint();
  EXPECT_THROW(clone->PopConstraint(), base::InternalFailure);
  EXPECT_THROW(clone->popOptimization(), base::InternalFailure);
}

TEST(PathCall, TwentyNineActivationsPassAndTheThirtiethIsRefused) {
  auto path = NewPath(model::ast::NewScope());
  auto f = Func("rec");
  for (int i = 1; i < ExecutionMaxRecursionDepth; ++i) ASSERT_EQ(path->Call(f), nullptr) << "activation " << i;
  auto err = path->Call(f);
  auto problem = std::dynamic_pointer_cast<const errors::Problem>(err);
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->Text, errors::RuntimeExceptionMaxRecursionDepthReached);
  EXPECT_EQ(problem->Severity, errors::ProblemSeverityWarning);
  // The pushes of the refused call stay.
  EXPECT_EQ(path->scope.Stack.size(), 30u);
  EXPECT_EQ(path->dataAccess.Levels(), 31u);
}

TEST(PathCall, OtherFunctionsAndReturnsDoNotCount) {
  auto path = NewPath(model::ast::NewScope());
  auto f = Func("f");
  auto g = Func("");
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(path->Call(f), nullptr);
    ASSERT_EQ(path->Call(g), nullptr);
    ASSERT_EQ(path->Return(), nullptr);
    ASSERT_EQ(path->Return(), nullptr);
  }
  EXPECT_EQ(path->metrics.RecursionDepths[f], 0);
}

TEST(PathCall, ReturnOnAnEmptyCallStackChangesNothing) {
  auto path = NewPath(model::ast::NewScope());
  path->Push();
  auto err = path->Return();
  EXPECT_TRUE(errors::ContainsError(err, errors::ErrEmptyStack));
  EXPECT_EQ(path->scope.CurrentScopeLevel(), 2);
  EXPECT_EQ(path->dataAccess.Levels(), 2u);
}

TEST(PathCall, BrokenStackDisciplineRaises) {
  auto path = NewPath(model::ast::NewScope());
  EXPECT_TRUE(raisesText([&] { path->Pop(); }, "cannot remove last scope level"));
  EXPECT_TRUE(RaisesWith([&] { (void)path->InInitializer(); }, errors::ErrEmptyStack));
  EXPECT_TRUE(raisesText([&] { (void)path->popFlow(); }, "Must not pop from empty flow stack"));
  EXPECT_TRUE(RaisesWith([&] { (void)path->Call(nullptr); }, errors::ErrNodeNotDefined));

  path->Push();
  path->scope.MarkGlobal();
  EXPECT_TRUE(raisesText([&] { path->Pop(); }, "cannot remove the global scope level"));
  // A refused Pop leaves both stacks as they were.
  EXPECT_EQ(path->dataAccess.Levels(), 2u);
  EXPECT_EQ(path->scope.CurrentScopeLevel(), 2);

  // A function entered past the path's bookkeeping cannot be left through it.
  path->dataAccess.Push();
  path->scope.Call(Func("g"));
  EXPECT_TRUE(raisesText([&] { (void)path->Return(); },
                         "PathMetrics: Negative recursion depth reached for function: g"));
  EXPECT_EQ(path->scope.Stack.size(), 1u);
  EXPECT_EQ(path->dataAccess.Levels(), 3u);
}

TEST(PathCall, InitializerQuestionsAskTheInnermostFunction) {
  auto path = NewPath(model::ast::NewScope());
  ASSERT_EQ(path->Call(Func("init", nullptr, model::ast::ModifierInitializer)), nullptr);
  EXPECT_TRUE(path->InInitializer());
  EXPECT_FALSE(path->InStaticInitializer());
  ASSERT_EQ(path->Call(Func("clinit", nullptr, model::ast::ModifierInitializer | model::ast::ModifierStatic)),
            nullptr);
  EXPECT_TRUE(path->InStaticInitializer());
}

TEST(PathAccess, NilChecksFollowTheInnermostLevel) {
  auto path = functionPath();
  auto p = path->AddVariable("p", Pointer(Int32()));
  EXPECT_TRUE(path->NeedsNilDereferenceCheck(p).value);
  ASSERT_EQ(path->ReadAccess(p), nullptr);
  EXPECT_FALSE(path->NeedsNilDereferenceCheck(p).value);
  // Any version of p counts for p.
  auto p1 = path->SetVariable("p");
  EXPECT_FALSE(path->NeedsNilDereferenceCheck(p1).value);
  ASSERT_EQ(path->WriteAccess(p1), nullptr);
  EXPECT_TRUE(path->NeedsNilDereferenceCheck(p).value);
  ASSERT_EQ(path->ReadAccess(p), nullptr);
  path->Push();
  EXPECT_TRUE(path->NeedsNilDereferenceCheck(p).value);
  path->Pop();
  EXPECT_FALSE(path->NeedsNilDereferenceCheck(p).value);
  // Other kinds are ignored by the records and refused by the question.
  EXPECT_EQ(path->ReadAccess(Lit("1")), nullptr);
  auto other = path->NeedsNilDereferenceCheck(Lit("1"));
  EXPECT_TRUE(errors::ContainsError(other.err, errors::ErrUnsupportedASTNode));
}

// Numbers the path fixed fold with the wrapping of their type; anything
// the path did not fix, or that is no integer, has no value.
// An expression the path folds to a number, or leaves to the solver (no want).
struct FoldCase {
  std::string name;
  model::ast::ExpressionPtr e;
  std::optional<int64_t> want;
};

void expectFolds(Path& path, const std::vector<FoldCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = path.ConstantInteger(c.e);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(static_cast<int64_t>(*got), *c.want);
    }
  }
}

TEST(PathConstants, FixedIntegersFoldWithTheirTypesWrapping) {
  auto path = functionPath();
  auto i8 = Prim("int", 8);
  auto u8 = Prim("int", 8, true);
  auto fixed = path->AddVariable("k", Int32());
  ASSERT_EQ(addAssignmentToVariable(*path, fixed, Bin("+", Bin("*", Lit("1"), Lit("7")), Lit("59"))), nullptr);
  auto input = path->AddVariable("a", Int32());
  ASSERT_EQ(addAssignmentToVariable(*path, input, nullptr), nullptr);
  auto cast = [](model::ast::ExpressionPtr x, model::ast::TypePtr t) {
    auto c = std::make_shared<model::ast::ExpressionCast>();
    c->X = std::move(x);
    c->Type = std::move(t);
    return c;
  };
  const std::vector<FoldCase> cases = {
      {"version of a fixed sum", fixed, 66},
      {"arithmetic on it", Bin("-", fixed, Lit("100")), -34},
      {"int wraps", Bin("*", Lit("2147483647"), Lit("2")), -2},
      {"narrowing cast keeps the low bits", cast(Lit("200"), i8), -56},
      {"unsigned wraps below zero", Bin("-", Lit("0", u8), Lit("1", u8)), 255},
      {"an input", Bin("+", input, Lit("1")), std::nullopt},
      {"a literal outside its type", Lit("300", i8), std::nullopt},
      {"division is not folded", Bin("/", Lit("6"), Lit("2")), std::nullopt},
      {"shift left", Bin("<<", Lit("20"), Lit("1")), 40},
      {"shift left wraps", Bin("<<", Lit("1073741824"), Lit("1")), -2147483648LL},
      {">> keeps the sign", Bin(">>", Lit("-8"), Lit("1")), -4},
      {">>> shifts zeros in", Bin(">>>", Lit("-8"), Lit("28")), 15},
      {">> of an unsigned value", Bin(">>", Lit("255", u8), Lit("4", u8)), 15},
      {"a count of the width is left to the solver", Bin("<<", Lit("1"), Lit("32")), std::nullopt},
      {"a negative count is left to the solver", Bin(">>", Lit("1"), Lit("-1")), std::nullopt},
  };
  ASSERT_NO_FATAL_FAILURE(expectFolds(*path, cases));
  // A version assigned a folded value is itself fixed.
  auto copy = path->AddVariable("c", i8);
  ASSERT_EQ(addAssignmentToVariable(*path, copy, cast(fixed, i8)), nullptr);
  ASSERT_TRUE(path->ConstantInteger(copy).has_value());
  EXPECT_EQ(static_cast<int64_t>(*path->ConstantInteger(copy)), 66);
}

// Equalities of a version with a number the solver showed it cannot take
// are false (inequalities true); any other number leaves them open, the one
// number the switch's cases left it too, since the version may hold a value
// no case names. A clone keeps what was excluded.
TEST(PathConstants, ExcludedValuesDecideEqualitiesWithThoseNumbers) {
  auto path = functionPath();
  auto c = path->AddVariable("c", Int32());
  ASSERT_EQ(addAssignmentToVariable(*path, c, nullptr), nullptr);
  auto other = path->AddVariable("f", Int32());
  ASSERT_EQ(addAssignmentToVariable(*path, other, nullptr), nullptr);
  // Cases 65, 66 and 67; only 65 can be taken.
  path->excludedValues.Set(c->Name, std::make_shared<const std::vector<__int128>>(std::vector<__int128>{66, 67}));
  struct Case {
    std::string name;
    model::ast::ExpressionPtr condition;
    std::optional<bool> decided;
  };
  const std::vector<Case> cases = {
      {"an excluded number", Bin("==", c, Lit("66")), false},
      {"an excluded number first", Bin("==", Lit("67"), c), false},
      {"an excluded number, negated", Bin("!=", c, Lit("66")), true},
      {"the number left", Bin("==", c, Lit("65")), std::nullopt},
      {"a number no case named", Bin("==", c, Lit("90")), std::nullopt},
      {"another version", Bin("==", other, Lit("66")), std::nullopt},
      {"an ordering", Bin("<", c, Lit("66")), std::nullopt},
  };
  auto clone = path->Clone();
  for (const auto& k : cases) {
    EXPECT_EQ(path->ConstantCondition(k.condition), k.decided) << k.name;
    EXPECT_EQ(clone->ConstantCondition(k.condition), k.decided) << k.name << " (clone)";
  }
}

// Bounds come from an expression's form: what a mask, a shift by a fixed
// count or a cast leaves, and sums and products of such values while the
// type holds them; past that, and for plain inputs, the type's whole range.
TEST(PathConstants, BoundsFollowMasksShiftsAndSumsThatStayInTheirType) {
  auto path = functionPath();
  auto i8 = Prim("int", 8);
  auto i64 = Prim("int", 64);
  auto u32 = Prim("int", 32, true);
  auto a = path->AddVariable("a", Int32());
  ASSERT_EQ(addAssignmentToVariable(*path, a, nullptr), nullptr);
  auto b = path->AddVariable("b", i8);
  ASSERT_EQ(addAssignmentToVariable(*path, b, nullptr), nullptr);
  auto u = path->AddVariable("u", u32);
  ASSERT_EQ(addAssignmentToVariable(*path, u, nullptr), nullptr);
  auto cast = [](model::ast::ExpressionPtr x, model::ast::TypePtr t) {
    auto c = std::make_shared<model::ast::ExpressionCast>();
    c->X = std::move(x);
    c->Type = std::move(t);
    return c;
  };
  constexpr int64_t intMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t intMax = std::numeric_limits<int32_t>::max();
  auto byteAsInt = cast(b, Int32());
  struct Case {
    std::string name;
    model::ast::ExpressionPtr e;
    int64_t lowest, highest;
  };
  const std::vector<Case> cases = {
      {"an input takes its whole type", a, intMin, intMax},
      {"a widened byte keeps its range", byteAsInt, -128, 127},
      {"a mask", Bin("&", a, Lit("255")), 0, 255},
      {"a mask on the left", Bin("&", Lit("15"), a), 0, 15},
      {"a byte shifted into the top and back", Bin(">>>", Bin("<<", byteAsInt, Lit("24")), Lit("24")), 0, 255},
      {"unsigned shift of an input", Bin(">>>", a, Lit("24")), 0, 255},
      {"signed shift keeps the sign", Bin(">>", a, Lit("24")), -128, 127},
      {"a table offset", Bin("+", Bin("&", a, Lit("255")), Lit("1792")), 1792, 2047},
      {"bytes put together", Bin("|", Bin("&", a, Lit("255")), Bin("<<", Bin("&", a, Lit("255")), Lit("8"))), 0, 65535},
      {"a product that fits", Bin("*", Bin("&", a, Lit("255")), Lit("-3")), -765, 0},
      {"a sum that may wrap", Bin("+", a, Lit("1")), intMin, intMax},
      {"a shift past the top may wrap", Bin("<<", Bin("&", a, Lit("255")), Lit("24")), intMin, intMax},
      {"a count of the type's width is not read", Bin(">>>", a, Lit("32")), intMin, intMax},
      {"an unsigned input", u, 0, 4294967295},
      {"a narrowing cast", cast(a, i8), -128, 127},
      {"a widening cast of a masked int", cast(Bin("&", a, Lit("65535")), i64), 0, 65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = path->BoundsOfInteger(c.e);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(static_cast<int64_t>(got->lowest), c.lowest);
    EXPECT_EQ(static_cast<int64_t>(got->highest), c.highest);
  }
  EXPECT_FALSE(path->BoundsOfInteger(Lit("true", Prim("bool", 0))).has_value());
}

// Texts and arrays the path made keep their lengths and the numbers of
// their elements through copies and element writes; a text outside plain
// ASCII, an unfixed index or a map leaves the answer to the solver.
TEST(PathConstants, TextsAndArraysThePathMadeFoldLengthsAndElements) {
  auto path = functionPath();
  auto text = Prim("string", 0);
  auto c16 = Prim("char", 16, true);
  auto declare = [&](const std::string& name, model::ast::TypePtr t, model::ast::ExpressionPtr value) {
    return declareIn(*path, name, std::move(t), std::move(value));
  };
  auto s = declare("s", text, Lit("0-2", text));
  auto copy = declare("t", text, s);
  auto wide = declare("w", text, Lit("caf\xc3\xa9", text));
  auto input = declare("in", Int32(), nullptr);
  auto make = std::make_shared<model::ast::Make>();
  make->Type = Array(c16);
  make->Length = Un("len", copy);
  auto a0 = declare("a", Array(c16), make);
  // Element writes make new versions of the array.
  auto write = [&](model::ast::ExpressionPtr value) {
    auto v = path->SetVariable("a");
    EXPECT_EQ(addAssignmentToVariable(*path, v, std::move(value)), nullptr);
    return v;
  };
  auto a1 = write(storeAt(a0, Lit("1"), Lit("'-'", c16)));
  auto a2 = write(storeAt(a1, input, Lit("'x'", c16)));
  const std::vector<FoldCase> cases = {
      {"length of a copied literal", Un("len", copy), 3},
      {"a character of it", elementAt(copy, Lit("1")), '-'},
      {"past its end", elementAt(copy, Lit("3")), std::nullopt},
      {"a text beyond ASCII", Un("len", wide), std::nullopt},
      {"a new array's length", Un("len", a0), 3},
      {"its zeros", elementAt(a0, Lit("2")), 0},
      {"a written element", elementAt(a1, Lit("1")), '-'},
      {"a character literal", Lit("'-'", c16), '-'},
      {"the length after a write anywhere", Un("len", a2), 3},
      {"an element after a write anywhere", elementAt(a2, Lit("1")), std::nullopt},
      {"an element at an unfixed index", elementAt(a1, input), std::nullopt},
  };
  ASSERT_NO_FATAL_FAILURE(expectFolds(*path, cases));
  // A map made with a size hint is empty.
  auto m = std::make_shared<model::ast::Make>();
  m->Type = Map(Int32(), Int32());
  m->Length = Lit("8");
  auto map = declare("m", Map(Int32(), Int32()), m);
  EXPECT_FALSE(path->ConstantInteger(Un("len", map)).has_value());
}

// The single characters a path searches for, in a condition or in the
// value a variable takes: a character, or a text of one character; a
// longer text adds none.
TEST(PathConstants, SearchedCharactersAreThoseOfOneCharacterSearches) {
  auto path = functionPath();
  model::ast::TypePrimitivePtr text = model::ast::TypeString32WithUCS2;
  auto c16 = Prim("char", 16, true);
  auto s = path->AddVariable("s", text);
  ASSERT_EQ(addAssignmentToVariable(*path, s, nullptr), nullptr);
  auto search = [&](model::ast::ExpressionPtr needle) {
    auto e = std::make_shared<model::ast::ExpressionIndexOf>();
    e->Element = s;
    e->Search = std::move(needle);
    e->Offset = Lit("0");
    return e;
  };
  path->NoteSearchedCharacters(Un("!", Bin(">", search(Lit("'W'", c16)), Lit("-1"))));
  path->NoteSearchedCharacters(Bin(">=", search(Lit("CZ", text)), Lit("0")));
  auto found = path->AddVariable("i", Int32());
  ASSERT_EQ(addAssignmentToVariable(*path, found, search(Lit("K", text))), nullptr);
  EXPECT_TRUE(path->searchedCharacters.Contains("87"));
  EXPECT_TRUE(path->searchedCharacters.Contains("75"));
  EXPECT_FALSE(path->searchedCharacters.Contains("67"));
  EXPECT_TRUE(path->Clone()->searchedCharacters.Contains("87"));
}

// A version the path's conditions hold not nil is never nil on that path
// and its clones, whichever form the condition has; a nil test, a field
// read through an object and another version learn nothing.
TEST(PathConstants, VersionsHeldNotNilStayNotNil) {
  auto path = functionPath();
  auto a = path->AddVariable("a", Pointer(Int32()));
  auto b = path->AddVariable("b", Pointer(Int32()));
  auto c = path->AddVariable("c", Pointer(Int32()));
  auto d = path->AddVariable("d", Pointer(Int32()));
  EXPECT_FALSE(path->IsNeverNil(a));
  path->NoteNotNil(Un("is_nil", c));
  path->NoteNotNil(Un("!", Un("is_nil", a)));
  path->NoteNotNil(Bin("!=", NilValue(), b));
  path->NoteNotNil(Un("!", Un("!", Un("is_nil", d))));
  auto select = std::make_shared<model::ast::ExpressionSelect>();
  select->Element = d;
  select->Selector = "next";
  path->NoteNotNil(Un("!", Un("is_nil", select)));
  EXPECT_TRUE(path->IsNeverNil(a));
  EXPECT_TRUE(path->IsNeverNil(b));
  EXPECT_FALSE(path->IsNeverNil(c));
  EXPECT_FALSE(path->IsNeverNil(d));
  EXPECT_FALSE(path->IsNeverNil(select));
  auto clone = path->Clone();
  EXPECT_TRUE(clone->IsNeverNil(a));
  // A new version of a is another value.
  auto a1 = path->SetVariable("a");
  EXPECT_FALSE(path->IsNeverNil(a1));
}

// A condition the path holds (itself, as a conjunct, or inside a negated
// disjunction) is true; its negation or the complementary comparison of the
// same operands is false. Orderings of floating-point numbers have no
// complement (NaN), another version or a literal of another type is another
// value, and a swapped comparison is not recognised. Memory objects are
// compared by their version.
TEST(PathConstants, ConditionsThePathHoldsDecideThemselvesAndTheirNegations) {
  auto path = functionPath();
  auto var = [&](const std::string& name, model::ast::TypePtr t) {
    auto v = path->AddVariable(name, t);
    EXPECT_EQ(addAssignmentToVariable(*path, v, nullptr), nullptr);
    return v;
  };
  auto a = var("a", Int32());
  auto b = var("b", Int32());
  auto c = var("c", Int32());
  auto d = var("d", Int32());
  auto k = var("k", Prim("bool", 1));
  auto k2 = var("k2", Prim("bool", 1));
  auto f = var("f", Prim("float", 64));
  auto g = var("g", Prim("float", 64));
  auto object = path->MemoryCreate(Int32(), nullptr);
  auto field = [&](const model::ast::ExpressionPtr& element) {
    auto select = std::make_shared<model::ast::ExpressionSelect>();
    select->Element = element;
    select->Selector = "n";
    return select;
  };
  EXPECT_EQ(path->HeldCondition(Bin("<", a, b)), std::nullopt) << "nothing held yet";
  path->AddConstraint(Bin("<", a, b));
  path->AddConstraint(Un("!", k));
  path->AddConstraint(Bin("&&", Bin("==", c, Lit("3")), Bin("!=", d, Lit("1"))));
  path->AddConstraint(Un("!", Bin("<", f, g)));
  path->AddConstraint(Un("!", Bin("||", Bin(">", c, d), k2)));
  path->AddConstraint(Bin("==", field(object), Lit("7")));
  auto a1 = path->SetVariable("a");
  // A copy of a version holds its value.
  auto copy = path->AddVariable("c2", Int32());
  ASSERT_EQ(addAssignmentToVariable(*path, copy, c), nullptr);
  struct Case {
    std::string name;
    model::ast::ExpressionPtr condition;
    std::optional<bool> held;
  };
  const std::vector<Case> cases = {
      {"the condition", Bin("<", a, b), true},
      {"its negation", Un("!", Bin("<", a, b)), false},
      {"a double negation", Un("!", Un("!", Bin("<", a, b))), true},
      {"the complement", Bin(">=", a, b), false},
      {"the negated complement", Un("!", Bin(">=", a, b)), true},
      {"a weaker ordering", Bin("<=", a, b), std::nullopt},
      {"the swapped comparison", Bin(">", b, a), std::nullopt},
      {"a negated boolean", k, false},
      {"a negated boolean, negated", Un("!", k), true},
      {"a conjunct", Bin("==", c, Lit("3")), true},
      {"a conjunct's complement", Bin("!=", c, Lit("3")), false},
      {"the other conjunct's complement", Bin("==", d, Lit("1")), false},
      {"a negated disjunct", Bin(">", c, d), false},
      {"another negated disjunct", k2, false},
      {"a floating-point ordering itself", Bin("<", f, g), false},
      {"a floating-point complement", Bin(">=", f, g), std::nullopt},
      {"another version", Bin("<", a1, b), std::nullopt},
      {"a copy of a version", Bin("==", copy, Lit("3")), true},
      {"a literal of another type", Bin("==", c, Lit("3", Prim("int", 64))), std::nullopt},
      {"a field of a memory object", Bin("!=", field(object), Lit("7")), false},
  };
  auto clone = path->Clone();
  for (const auto& e : cases) {
    EXPECT_EQ(path->HeldCondition(e.condition), e.held) << e.name;
    EXPECT_EQ(clone->HeldCondition(e.condition), e.held) << e.name << " (clone)";
  }
}

// A part of an object (x.@P) is of its class itself, and so is a version
// that holds one or copies such a version; a cast may name another class.
// A memory object the path made as a class is of that class and no other.
TEST(PathConstants, PartsAndObjectsMadeAsAClassAreOfThatClass) {
  auto path = functionPath();
  auto shape = Struct("Shape");
  ASSERT_EQ(shape->AddDeclaration(Var("v", Int32())), nullptr);
  auto square = Struct("Square");
  ASSERT_EQ(square->AddDeclaration(Var("@p/Shape", Pointer(shape))), nullptr);
  auto part = [](const model::ast::ExpressionPtr& element) {
    auto select = std::make_shared<model::ast::ExpressionSelect>();
    select->Element = element;
    select->Selector = "@p/Shape";
    return select;
  };
  auto whole = path->AddVariable("s", Pointer(square));
  ASSERT_EQ(addAssignmentToVariable(*path, whole, nullptr), nullptr);
  auto receiver = path->AddVariable("this", Pointer(shape));
  ASSERT_EQ(addAssignmentToVariable(*path, receiver, part(whole)), nullptr);
  auto copy = path->SetVariable("this");
  ASSERT_EQ(addAssignmentToVariable(*path, copy, receiver), nullptr);
  auto cast = std::make_shared<model::ast::ExpressionCast>();
  cast->X = receiver;
  cast->Type = Pointer(shape);
  auto recast = path->AddVariable("b", Pointer(shape));
  ASSERT_EQ(addAssignmentToVariable(*path, recast, cast), nullptr);
  auto made = path->MemoryCreate(square, nullptr);
  path->exactObjects.Set(nameOfSSAVariableName(made->Reference), true);
  auto other = path->MemoryCreate(square, nullptr);
  struct Case {
    std::string name;
    model::ast::ExpressionPtr value;
    const model::ast::TypeStruct& of;
    bool exact;
  };
  const std::vector<Case> cases = {
      {"a part", part(whole), *shape, true},
      {"a version holding a part", receiver, *shape, true},
      {"a copy of it", copy, *shape, true},
      {"a cast of it", recast, *shape, false},
      {"the whole object from outside", whole, *square, false},
      {"a memory object made as the class", made, *square, true},
      {"the same object as another class", made, *shape, false},
      {"a memory object of unknown class", other, *square, false},
  };
  auto clone = path->Clone();
  for (const auto& k : cases) {
    auto got = valueIsExactlyOfClass(*path, k.value, k.of);
    ASSERT_EQ(got.err, nullptr) << k.name;
    EXPECT_EQ(got.value, k.exact) << k.name;
    EXPECT_EQ(valueIsExactlyOfClass(*clone, k.value, k.of).value, k.exact) << k.name << " (clone)";
  }
}

// The conditions a path takes bound an input's length; where the bounds
// meet (a loop's exit after its last iteration), the length is fixed for
// the input and for the arrays made as long as it, through their element
// writes. Bounds that leave a range fix nothing.
TEST(PathConstants, ConditionsOnALengthFixItWhereTheyMeet) {
  auto path = functionPath();
  auto text = Prim("string", 0);
  auto c16 = Prim("char", 16, true);
  auto declare = [&](const std::string& name, model::ast::TypePtr t, model::ast::ExpressionPtr value) {
    return declareIn(*path, name, std::move(t), std::move(value));
  };
  auto s = declare("s", text, nullptr);
  auto t = declare("t", text, nullptr);
  auto u = declare("u", text, nullptr);
  auto i = declare("i", Int32(), nullptr);
  auto make = std::make_shared<model::ast::Make>();
  make->Type = Array(c16);
  make->Length = Un("len", s);
  auto a0 = declare("a", Array(c16), make);
  auto store = std::make_shared<model::ast::ArrayStore>();
  store->Array = a0;
  store->Index = Lit("0");
  store->Value = Lit("'x'", c16);
  auto a1 = path->SetVariable("a");
  ASSERT_EQ(addAssignmentToVariable(*path, a1, store), nullptr);

  // A loop over s that runs twice, then over the array made as long as it.
  path->NoteLengthBound(Bin("<", Lit("0"), Un("len", s)));
  path->NoteLengthBound(Bin("<", Lit("1"), Un("len", a1)));
  ASSERT_NO_FATAL_FAILURE(expectFolds(*path, {{"a lower bound only", Un("len", s), std::nullopt}}));
  path->NoteLengthBound(Un("!", Bin("<", Lit("2"), Un("len", s))));
  // t is not empty and at most one long; u at least 3 and not above it.
  path->NoteLengthBound(Un("!", Bin("==", Un("len", t), Lit("0"))));
  path->NoteLengthBound(Bin(">=", Lit("1"), Un("len", t)));
  path->NoteLengthBound(Bin(">=", Un("len", u), Lit("3")));
  path->NoteLengthBound(Bin("<", Un("len", u), i));
  // A map's length grows with a write, and a map made with a size hint of
  // a length is empty: neither shares the length it was made from.
  auto hinted = std::make_shared<model::ast::Make>();
  hinted->Type = Map(Int32(), Int32());
  hinted->Length = Un("len", s);
  auto m0 = declare("m", Map(Int32(), Int32()), hinted);
  auto n0 = declare("n", Map(Int32(), Int32()), nullptr);
  path->NoteLengthBound(Bin("==", Un("len", n0), Lit("0")));
  auto put = std::make_shared<model::ast::ArrayStore>();
  put->Array = n0;
  put->Index = Lit("7");
  put->Value = Lit("1");
  auto n1 = path->SetVariable("n");
  ASSERT_EQ(addAssignmentToVariable(*path, n1, put), nullptr);
  const std::vector<FoldCase> cases = {
      {"an empty map", Un("len", n0), 0},
      {"the map after a write", Un("len", n1), std::nullopt},
      {"a map with a length as its size hint", Un("len", m0), std::nullopt},
      {"the input's length at the loop's exit", Un("len", s), 2},
      {"the array made as long as it", Un("len", a0), 2},
      {"after an element write", Un("len", a1), 2},
      {"not empty, at most one", Un("len", t), 1},
      {"a bound by an unfixed number", Un("len", u), std::nullopt},
  };
  ASSERT_NO_FATAL_FAILURE(expectFolds(*path, cases));
}

// A text built by concatenation (a builder's appends) is as long as its
// parts, and holds the characters they hold; a version that holds a length
// ("int n = s.length()") bounds and is bounded by that length. Comparisons
// with a length are decided where the bounds allow one answer only.
TEST(PathConstants, ConcatenationsAndLengthVersionsKeepWhatThePathKnows) {
  auto path = functionPath();
  auto text = model::ast::TypeString32WithUCS2;
  auto c16 = Prim("char", 16, true);
  auto declare = [&](const std::string& name, model::ast::TypePtr t, model::ast::ExpressionPtr value) {
    return declareIn(*path, name, std::move(t), std::move(value));
  };
  auto charText = [&](model::ast::ExpressionPtr c) {
    auto e = std::make_shared<model::ast::ExpressionConvert>();
    e->X = std::move(c);
    e->Type = text;
    return e;
  };
  auto c = declare("c", c16, nullptr);
  auto in = declare("in", text, nullptr);
  auto s = declare("s", text, Lit("ab", text));
  auto t = declare("t", text, Bin("+", s, charText(c)));
  auto u = declare("u", text, Bin("+", t, charText(Lit("'Z'", c16))));
  auto v = declare("v", text, Bin("+", in, charText(c)));
  // A rune's text in Go takes one to four bytes.
  auto runeText = std::make_shared<model::ast::ExpressionConvert>();
  runeText->X = Lit("'Z'", model::ast::TypeCharacter32);
  runeText->Type = model::ast::TypeString64WithUTF8;
  auto goText = declare("g", model::ast::TypeString64WithUTF8, runeText);
  auto n = declare("n", Int32(), Un("len", in));
  auto copy = declare("m", Int32(), n);
  auto last = declare("last", Int32(), Bin("-", copy, Lit("1")));
  const std::vector<FoldCase> cases = {
      {"a text and a character", Un("len", t), 3},
      {"its known character", elementAt(t, Lit("1")), 'b'},
      {"the character of an input", elementAt(t, Lit("2")), std::nullopt},
      {"one more appended", Un("len", u), 4},
      {"the appended literal", elementAt(u, Lit("3")), 'Z'},
      {"an input's text and a character", Un("len", v), std::nullopt},
      {"an input's length held", n, std::nullopt},
      {"a rune's text", Un("len", goText), std::nullopt},
  };
  ASSERT_NO_FATAL_FAILURE(expectFolds(*path, cases));

  // "n != 0" and "m > 1" (a copy of n) bound the input's length from below.
  path->NoteLengthBound(Un("!", Bin("==", n, Lit("0"))));
  path->NoteLengthBound(Bin(">", copy, Lit("1")));
  struct DecideCase {
    const char* name;
    model::ast::ExpressionPtr condition;
    std::optional<bool> want;
  };
  const std::vector<DecideCase> decisions = {
      {"an index below the lower bound", Bin(">=", Lit("1"), Un("len", in)), false},
      {"the same through the held length", Bin("<", Lit("1"), copy), true},
      {"a bounds check of a fixed index", Bin("&&", Bin("<=", Lit("0"), Lit("1")), Bin("<", Lit("1"), n)), true},
      {"a last index", Bin("<", Lit("0"), Bin("-", Un("len", in), Lit("1"))), true},
      {"an index the bounds do not decide", Bin("<", Lit("5"), n), std::nullopt},
      {"equal to a smaller number", Bin("==", n, Lit("1")), false},
      {"no length taking part", Bin("<", Lit("1"), declare("k", Int32(), nullptr)), std::nullopt},
      {"the last index against the length", Bin(">=", last, Un("len", in)), false},
      {"the last index is not negative", Bin("<", last, Lit("0")), false},
      {"the last index against another text's length", Bin("<", last, Un("len", s)), std::nullopt},
  };
  for (const auto& d : decisions) {
    EXPECT_EQ(path->ConstantCondition(d.condition), d.want) << d.name;
  }
  // An upper bound (here through the last index) that meets the lower one
  // fixes the length, for the versions that hold it too.
  path->NoteLengthBound(Bin("<=", last, Lit("1")));
  ASSERT_NO_FATAL_FAILURE(expectFolds(*path, {{"the input's length once fixed", Un("len", in), 2},
                                              {"the held length once fixed", copy, 2},
                                              {"the last index once fixed", last, 1}}));
}

// An object made from constants (a class's static field holding a compiled
// pattern: its text, a number and a truth value) keeps what it holds where another object
// copies its fields and is then written field by field, one version per
// write: reads of the copies fold to the number and the text, through
// variables that take them, as the object's own fields do.
TEST(PathConstants, FieldsOfObjectsMadeFromConstantsStayKnownAcrossVersions) {
  namespace ast = model::ast;
  auto path = functionPath();
  auto text = ast::TypeString32WithUCS2;
  auto textClass = Struct("Text");
  textClass->Declarations.push_back(Var("value", text));
  path->scope.AddGlobal("Text", textClass);
  auto compiledClass = Struct("Compiled");
  compiledClass->Declarations.push_back(Var("text", Pointer(Ref("Text"))));
  compiledClass->Declarations.push_back(Var("shape", Int32()));
  compiledClass->Declarations.push_back(Var("plain", ast::TypeBoolean));
  path->scope.AddGlobal("Compiled", compiledClass);
  auto readerClass = Struct("Reader");
  readerClass->Declarations.push_back(Var("text", Pointer(Ref("Text"))));
  readerClass->Declarations.push_back(Var("shape", Int32()));
  readerClass->Declarations.push_back(Var("step", Int32()));
  path->scope.AddGlobal("Reader", readerClass);
  auto declare = [&](const std::string& name, ast::TypePtr t, ast::ExpressionPtr value) {
    return declareIn(*path, name, std::move(t), std::move(value));
  };
  // A field write makes the object's next version: the written field's new
  // value, the others read out of the version before.
  auto write = [&](const std::shared_ptr<ast::VariableReference>& object, const std::string& field,
                   ast::ExpressionPtr value) {
    auto next = path->ReferenceSet(*object);
    auto literal = Composite(Ref("Reader"), {});
    for (const std::string f : {"text", "shape", "step"}) {
      literal->Values.push_back(f == field ? value : fieldOf(object, f));
    }
    auto version = std::make_shared<ast::Variable>();
    version->Name = next->Reference;
    version->Type = next->Type;
    EXPECT_EQ(addAssignmentToVariable(*path, version, Addr(literal)), nullptr);
    return next;
  };

  // The static field, as the initialisation's snapshot writes it back: the
  // innermost object first.
  auto pattern = path->MemoryCreate(Ref("Text"), Composite(Ref("Text"), {FV("value", Lit("^MAC", text))}));
  auto compiled =
      path->MemoryCreate(Ref("Compiled"), Composite(Ref("Compiled"), {FV("text", pattern), FV("shape", Lit("1025")),
                                                                      FV("plain", Lit("false", ast::TypeBoolean))}));
  auto global = path->AddGlobalVariable("G", Pointer(Ref("Compiled")));
  ASSERT_EQ(addAssignmentToVariable(*path, global, compiled), nullptr);
  auto held = path->Get("G");
  ASSERT_EQ(held.err, nullptr);
  auto reader = path->MemoryCreate(
      Ref("Reader"), Composite(Ref("Reader"), {FV("text", NilValue()), FV("shape", Lit("0")), FV("step", Lit("0"))}));
  auto r1 = write(reader, "text", fieldOf(held.value, "text"));
  auto r2 = write(r1, "shape", fieldOf(held.value, "shape"));
  auto r3 = write(r2, "step", Lit("-2"));
  auto input = declare("in", Int32(), nullptr);
  auto r4 = write(r3, "step", input);
  auto p = declare("p", Pointer(Ref("Text")), fieldOf(r4, "text"));
  auto n = declare("n", Int32(), fieldOf(r4, "shape"));
  const std::vector<FoldCase> cases = {
      {"the number of the static field's object", fieldOf(held.value, "shape"), 1025},
      {"the copy of it three versions on", fieldOf(r4, "shape"), 1025},
      {"a variable that took it", n, 1025},
      {"a shift of it", Bin(">>", n, Lit("8")), 4},
      {"a number written into a version", fieldOf(r3, "step"), -2},
      {"an input written over it", fieldOf(r4, "step"), std::nullopt},
      {"the length of the copied text", Un("len", fieldOf(p, "value")), 4},
      {"its first character", elementAt(fieldOf(p, "value"), Lit("0")), '^'},
      {"the same read through the version", elementAt(fieldOf(fieldOf(r4, "text"), "value"), Lit("3")), 'C'},
  };
  ASSERT_NO_FATAL_FAILURE(expectFolds(*path, cases));
  // Truth values the path fixed decide branches on them: a field given one,
  // and a variable given a condition the path's numbers decide.
  auto anchored = declare("anchored", ast::TypeBoolean, Bin("!=", Bin("&", n, Lit("1")), Lit("0")));
  auto unknown = declare("unknown", ast::TypeBoolean, Bin("==", input, Lit("1")));
  EXPECT_EQ(path->ConstantCondition(fieldOf(held.value, "plain")), std::optional<bool>(false));
  EXPECT_EQ(path->ConstantCondition(anchored), std::optional<bool>(true));
  EXPECT_EQ(path->ConstantCondition(Bin("||", Un("!", anchored), unknown)), std::nullopt);
  EXPECT_EQ(path->ConstantCondition(Bin("&&", Un("!", anchored), unknown)), std::optional<bool>(false));
  EXPECT_EQ(path->ConstantCondition(unknown), std::nullopt);
  auto contents = path->ConstantContentsOf(fieldOf(p, "value"));
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(contents->elements.size(), 4U);

  // Searches of the known text (the model asks whether a pattern or a
  // replacement holds a character that is more than itself) fold too,
  // from a place inside the text.
  auto c16 = Prim("char", 16, true);
  auto search = [&](ast::ExpressionPtr sought, ast::ExpressionPtr from) {
    auto e = std::make_shared<ast::ExpressionIndexOf>();
    e->Element = fieldOf(p, "value");
    e->Search = std::move(sought);
    e->Offset = std::move(from);
    return e;
  };
  const std::vector<FoldCase> searches = {
      {"a character it holds", search(Lit("'A'", c16), Lit("0")), 2},
      {"one it does not hold", search(Lit("'$'", c16), Lit("0")), -1},
      {"a text it holds", search(Lit("AC", text), Lit("1")), 2},
      {"the same from past it", search(Lit("AC", text), Lit("3")), -1},
      {"from its end", search(Lit("'C'", c16), Lit("4")), -1},
      {"from past its end", search(Lit("'C'", c16), Lit("5")), std::nullopt},
      {"from before its start", search(Lit("'C'", c16), Lit("-1")), std::nullopt},
      {"from a place the path does not fix", search(Lit("'C'", c16), input), std::nullopt},
      {"an empty text", search(Lit("", text), Lit("0")), std::nullopt},
      {"a character the path does not fix", search(declare("ch", c16, nullptr), Lit("0")), std::nullopt},
  };
  ASSERT_NO_FATAL_FAILURE(expectFolds(*path, searches));
}

// A table of string literals (the objects the literals make) keeps its
// entries: an entry read at a fixed index is that object, never nil, with its
// text known, and goes to the solver as the object's version, not as a read
// out of the table. A null entry, an index the path does not fix, an entry
// written over and a write at a place the path does not fix leave it
// unknown; a table of plain texts keeps its literals of plain ASCII.
TEST(PathConstants, TablesOfLiteralsKeepTheirEntriesUntilWritten) {
  namespace ast = model::ast;
  auto path = functionPath();
  auto text = ast::TypeString32WithUCS2;
  auto textClass = Struct("Text");
  textClass->Declarations.push_back(Var("value", text));
  path->scope.AddGlobal("Text", textClass);
  auto declare = [&](const std::string& name, ast::TypePtr t, ast::ExpressionPtr value) {
    return declareIn(*path, name, std::move(t), std::move(value));
  };
  auto literal = [&](const std::string& s) {
    return path->MemoryCreate(Ref("Text"), Composite(Ref("Text"), {FV("value", Lit(s, text))}));
  };
  auto entries = Array(Pointer(Ref("Text")));
  auto table = declare("t", entries, Composite(entries, {literal("GN"), literal("KN"), NilValue()}));
  auto input = declare("in", Int32(), nullptr);
  auto word = declare("w", Pointer(Ref("Text")), nullptr);
  auto written = declare("t2", entries, storeAt(table, Lit("0"), word));
  auto anywhere = declare("t3", entries, storeAt(written, input, literal("PN")));
  auto renamed = declare("t4", entries, storeAt(table, Lit("2"), literal("WR")));
  auto element = declare("e", Pointer(Ref("Text")), elementAt(table, Lit("1")));
  auto plain = declare("p", Array(text), Composite(Array(text), {Lit("GN", text), Lit("caf\xc3\xa9", text)}));

  struct Case {
    std::string name;
    ast::ExpressionPtr entry;
    std::optional<std::string> text;  // none: nothing known, nil check kept
  };
  const std::vector<Case> cases = {
      {"an entry at a fixed index", elementAt(table, Lit("0")), "GN"},
      {"a version that took an entry", element, "KN"},
      {"a null entry", elementAt(table, Lit("2")), std::nullopt},
      {"past the end", elementAt(table, Lit("3")), std::nullopt},
      {"an index the path does not fix", elementAt(table, input), std::nullopt},
      {"an entry written over with an input", elementAt(written, Lit("0")), std::nullopt},
      {"another entry of that version", elementAt(written, Lit("1")), "KN"},
      {"after a write at a place the path does not fix", elementAt(anywhere, Lit("1")), std::nullopt},
      {"a literal written at a fixed place", elementAt(renamed, Lit("2")), "WR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(path->IsNeverNil(c.entry), c.text.has_value());
    auto contents = path->ConstantContentsOf(fieldOf(c.entry, "value"));
    ASSERT_EQ(contents != nullptr, c.text.has_value());
    if (!c.text) continue;
    std::string got;
    for (const auto& k : contents->elements) got.push_back(k ? static_cast<char>(*k) : '?');
    EXPECT_EQ(got, *c.text);
    // The solver reads the object's version, not the table.
    auto encoded = smtLibv2Expression(*path, c.entry);
    ASSERT_EQ(encoded.err, nullptr) << base::ErrorText(encoded.err);
    EXPECT_EQ(encoded.term->StringOneLine().find("select"), std::string::npos) << encoded.term->StringOneLine();
  }
  auto unknown = smtLibv2Expression(*path, elementAt(table, input));
  ASSERT_EQ(unknown.err, nullptr) << base::ErrorText(unknown.err);
  EXPECT_NE(unknown.term->StringOneLine().find("select"), std::string::npos) << unknown.term->StringOneLine();
  auto first = path->ConstantContentsOf(elementAt(plain, Lit("0")));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->length, 2);
  EXPECT_EQ(path->ConstantContentsOf(elementAt(plain, Lit("1"))), nullptr);
  // A version declared again without a value the path fixed forgets it.
  path->NoteKnownParts(table->Name, input);
  EXPECT_FALSE(path->IsNeverNil(elementAt(table, Lit("0"))));
  EXPECT_EQ(path->ConstantContentsOf(fieldOf(elementAt(table, Lit("0")), "value")), nullptr);
}

// A case conversion keeps a text's length and maps the characters the path
// fixed one by one; a part of a text between fixed places inside it holds
// that part. A rewritten name's length then decides the next rewrite's
// bounds check without a question.
TEST(PathConstants, ConversionsAndPartsOfFixedTextsKeepWhatThePathKnows) {
  namespace ast = model::ast;
  auto path = functionPath();
  auto text = ast::TypeString32WithUCS2;
  auto declare = [&](const std::string& name, ast::TypePtr t, ast::ExpressionPtr value) {
    return declareIn(*path, name, std::move(t), std::move(value));
  };
  auto in = declare("in", text, nullptr);
  auto n = declare("n", Int32(), nullptr);
  auto word = declare("w", text, Lit("mAc-x", text));
  auto upper = declare("u", text, Un("to_upper_case", word));
  auto lower = declare("l", text, Un("to_lower_case", word));
  auto tail = declare("t", text, sliceOf(upper, Lit("1"), Lit("5")));
  auto joined = declare("j", text, Bin("+", Lit("MC", text), sliceOf(upper, Lit("3"), Un("len", upper))));
  const std::vector<FoldCase> cases = {
      {"an upper-cased text's length", Un("len", upper), 5},
      {"a letter upper-cased", elementAt(upper, Lit("0")), 'M'},
      {"one that was upper case", elementAt(upper, Lit("1")), 'A'},
      {"a sign kept", elementAt(upper, Lit("3")), '-'},
      {"a letter lower-cased", elementAt(lower, Lit("1")), 'a'},
      {"a part's length", Un("len", tail), 4},
      {"a part's character", elementAt(tail, Lit("1")), 'C'},
      {"a part up to the end, joined", Un("len", joined), 4},
      {"its last character", elementAt(joined, Lit("3")), 'X'},
      {"an input converted", Un("len", Un("to_upper_case", in)), std::nullopt},
      {"a part to a place not fixed", Un("len", sliceOf(upper, Lit("1"), n)), std::nullopt},
      {"a part past the end", Un("len", sliceOf(upper, Lit("1"), Lit("6"))), std::nullopt},
      {"a part ending before it begins", Un("len", sliceOf(upper, Lit("3"), Lit("2"))), std::nullopt},
  };
  ASSERT_NO_FATAL_FAILURE(expectFolds(*path, cases));
}

TEST(PathCoverage, CountsTrueOutcomesOfTheSameNode) {
  auto path = functionPath();
  auto loop = Ident("loop");
  path->Cover(loop, NodeCoverageTrue);
  path->Cover(Ident("loop"), NodeCoverageTrue);  // another node of the same text
  path->Cover(loop, NodeCoverageFalse);
  path->Cover(loop, NodeCoverageTrue | NodeCoverageMultipleExecutions);
  EXPECT_EQ(path->nodeCoverageCount(loop), 2u);
}

TEST(PathCoverage, LongListsAreReleasedWithoutDeepRecursion) {
  auto path = functionPath();
  auto node = Ident("n");
  for (int i = 0; i < 300000; ++i) path->Cover(node, NodeCoverageTrue);
  for (int i = 0; i < 300000; ++i) path->AddConstraint(node);
  auto clone = path->Clone();
  path.reset();
  EXPECT_EQ(clone->constraints.size(), 300000u);
  clone.reset();
}

}  // namespace
}  // namespace quillmark::symbolicexecution
