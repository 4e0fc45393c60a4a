/*
 * Pins down how a path names and versions what it hands to the solver: variables, temporaries,
 * memory objects, references and types. The tests drive a fresh path through its mutating calls,
 * then read the outcome back through the scope, the constraint list or FormulaVariableName, which
 * gives the version currently in force. Since versions and counters build up inside a path, the
 * expected names depend on the order of calls within a test. Failures come in two forms, returned
 * errors and raised ones, and the tests fix which call uses which.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "model/ast/temporary.h"
#include "model/ast/test_nodes.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/execution.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/test_paths.h"
#include "symbolicexecution/smtlib_types.h"

namespace quillmark::symbolicexecution {
namespace {

using namespace model::ast::testing;  // NOLINT
using namespace symbolicexecution::testing;  // NOLINT
namespace errors = model::errors;
namespace ast = model::ast;

// Returns nullptr both when there are no constraints and when the newest one is not a declaration,
// so callers must check the result before using it.
std::shared_ptr<ast::StatementDeclaration> lastDeclaration(const Path& p) {
  auto all = p.constraints.Items();
  if (all.empty()) return nullptr;
  return std::dynamic_pointer_cast<ast::StatementDeclaration>(all.back());
}

TEST(SSANames, SplitAtTheLastUnderscore) {
  // The base name may contain underscores itself: cutting "@m_0_3" at the first one would give
  // "@m" and lose the object's number.
  EXPECT_EQ(nameAndIndexOfSSAVariableName("@m_0_3"), (std::pair<std::string, uint64_t>{"@m_0", 3}));
  EXPECT_EQ(nameAndIndexOfSSAVariableName("x_12"), (std::pair<std::string, uint64_t>{"x", 12}));
  EXPECT_EQ(nameOfSSAVariableName("pkg/a_b_0"), "pkg/a_b");
  EXPECT_EQ(indexOfSSAVariableName("@t_len_7"), 7u);
  EXPECT_EQ(ssaVariableName("@m_1", 0), "@m_1_0");
  // In order: no underscore, a non-numeric index, an empty index, an empty name, trailing text, a
  // sign, and 2^64, which is one more than uint64_t can hold.
  for (const char* bad : {"abc", "a_b", "x_", "_3", "x_1a", "x_-1", "x_18446744073709551616"}) {
    EXPECT_TRUE(RaisesWith([&] { (void)nameOfSSAVariableName(bad); }, errors::ErrInvalidEncodingForData)) << bad;
  }
}

TEST(PathVariables, VersionsCountPerNameFromZero) {
  auto path = functionPath();
  auto x0 = path->AddVariable("x", Int32());
  EXPECT_EQ(x0->Name, "x_0");
  // A write makes a new version instead of changing x_0, so constraints that already mention x_0
  // keep their meaning.
  auto x1 = path->SetVariable("x");
  EXPECT_EQ(x1->Name, "x_1");
  EXPECT_EQ(x1->Type, x0->Type);
  EXPECT_EQ(path->FormulaVariableName("x").value, "x_1");
  EXPECT_EQ(path->currentSSAIndexForName("x"), 1u);
  EXPECT_TRUE(path->Defined("x"));
  EXPECT_FALSE(path->Defined("y"));

  // Get and FormulaVariableName return the error for an unknown name, while Variable and
  // SetVariable raise it.
  EXPECT_TRUE(errors::ContainsError(path->Get("y").err, errors::ErrUnknownVariable));
  EXPECT_TRUE(errors::ContainsError(path->FormulaVariableName("y").err, errors::ErrUnknownVariable));
  EXPECT_TRUE(RaisesWith([&] { (void)path->Variable("y"); }, errors::ErrUnknownVariable));
  EXPECT_TRUE(RaisesWith([&] { (void)path->SetVariable("y"); }, errors::ErrUnknownVariable));
  // A name that exists but stands for a type must be told apart from a name that is missing.
  path->scope.Add("T", Struct("T"));
  EXPECT_TRUE(errors::ContainsError(path->Get("T").err, errors::ErrNotAVariable));
  EXPECT_TRUE(RaisesWith([&] { (void)path->Variable("T"); }, errors::ErrNotAVariable));
  // AddVariable is for the first declaration in a level; later versions have to come from
  // SetVariable.
  EXPECT_TRUE(raisesText([&] { path->AddVariable("x", Int32()); },
                         "node \"x\" already defined in current scope level"));
}

TEST(PathVariables, GlobalsNeedAMarkedGlobalLevel) {
  auto path = NewPath(ast::NewScope());
  // Without the mark there is no level to put a global in, and the call raises instead of falling
  // back to the current level.
  path->scope.UnmarkGlobal();
  EXPECT_TRUE(raisesText([&] { path->AddGlobalVariable("g", Int32()); }, "global scope level is not marked"));
}

TEST(PathTemporaries, NamesComeFromThePathsCounter) {
  auto path = functionPath();
  auto t0 = path->AddTemporary("", Lit("1"));
  auto t1 = path->AddTemporary("", Lit("2"));
  // Numbering runs separately for each label: two unlabelled temporaries were made before, yet the
  // first "len" still gets 0.
  auto len = path->AddTemporary("len", Lit("3"));
  ASSERT_EQ(t0.err, nullptr);
  EXPECT_EQ(t0.value->Name, "@t_0");
  EXPECT_EQ(t1.value->Name, "@t_1");
  EXPECT_EQ(len.value->Name, "@t_len_0");
  EXPECT_EQ(path->scope.Get("@t_len_0"), len.value);
  // The temporary's value reaches the solver as its declaration.
  auto d = lastDeclaration(*path);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Name[0], "@t_len_0");
  EXPECT_EQ(d->Value.size(), 1u);
  // Asking for a name alone uses up the number but adds nothing to the scope, so the next
  // unlabelled temporary is @t_3, not a second @t_2.
  EXPECT_EQ(path->AddTemporaryVariableName(""), "@t_2");
  EXPECT_EQ(path->scope.Get("@t_2"), nullptr);
  EXPECT_EQ(path->smtLibv2Temporary("")->Value(), "@t_3");
  EXPECT_TRUE(errors::ContainsError(path->AddTemporary("", nullptr).err, errors::ErrMissingValue));
}

// A mocked call inside a loop makes its variables once per iteration, each
// time in a block level that is gone by the next iteration: names picked as
// the smallest free name of the scope would come back, and declare the same
// solver constant twice; names from the path's counter never do.
TEST(PathTemporaries, MockTemporariesInALoopNeverRepeat) {
  auto path = functionPath();
  std::set<std::string> pathNames;
  std::set<std::string> scopeNames;
  for (int iteration = 0; iteration < 3; ++iteration) {
    path->Push();
    auto t = path->AddTemporaryWithTypeAndValue("mock", Int32(), Lit("1"));
    pathNames.insert(t.variable->Name);
    EXPECT_EQ(t.declaration->Name[0], t.variable->Name);
    EXPECT_EQ(path->scope.Get(t.variable->Name), t.variable);
    // The contrast case: this name is chosen from what the scope holds, and Pop discards it, so
    // all three iterations get the same one.
    auto scoped = ast::TemporaryVariableForType(path->scope, Int32());
    scopeNames.insert(scoped.identifier->Name);
    path->Pop();
  }
  EXPECT_EQ(pathNames, (std::set<std::string>{"@t_mock_0", "@t_mock_1", "@t_mock_2"}));
  EXPECT_EQ(scopeNames.size(), 1u);
  // Without a value the declaration has none.
  EXPECT_TRUE(path->AddTemporaryWithTypeAndValue("mock", Int32(), nullptr).declaration->Value.empty());
}

TEST(PathMemory, ObjectsAreNumberedPerPathAndLiveInLevelZero) {
  auto path = functionPath();
  auto value = Lit("5");
  auto r = path->MemoryCreate(Int32(), value);
  EXPECT_EQ(r->Name, "@m_0");
  // Name identifies the object, Reference its current version: object @m_0 starts at version 0,
  // hence @m_0_0.
  EXPECT_EQ(r->Reference, "@m_0_0");
  // The object lands in level 0 although the path is inside a function's level at this point.
  EXPECT_EQ(r->ScopeLevelIndex, 0);
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(r->Type);
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(model::ast::CompareNodes(pointer->Type, Int32()), 0);
  EXPECT_NE(path->scope.GetFromLevel("@m_0", 0), nullptr);
  auto d = lastDeclaration(*path);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Name[0], "@m_0_0");
  // The declared value is not the literal itself but a reference expression wrapped around it,
  // matching the pointer type.
  auto wrapped = std::dynamic_pointer_cast<ast::ExpressionUnary>(d->Value[0]);
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped->Operator, ast::ExpressionUnaryOperatorKind::Reference);

  auto array = path->MemoryCreate(Array(Int32()), nullptr);
  EXPECT_EQ(array->Name, "@m_1");
  // An array keeps its own type, unlike the int32 above, which was given a pointer type; a pointer
  // as the object's type is refused.
  EXPECT_EQ(array->Type->KindId(), ast::NodeKind::TypeArray);
  EXPECT_TRUE(RaisesWith([&] { (void)path->MemoryCreate(Pointer(Int32()), nullptr); }, errors::ErrMalformedData));

  // Objects survive the level of the function that made them.
  ASSERT_EQ(path->Return(), nullptr);
  // Return drops the function's level, so this lookup works only because the object was stored in
  // level 0.
  EXPECT_EQ(path->FormulaVariableName("@m_0").value, "@m_0_0");
}

TEST(PathReferences, FollowTheReferencedVariableByNameAndLevel) {
  auto path = functionPath();  // levels: 0 global, 1 function
  auto x = path->AddVariable("x", Int32());
  (void)path->SetVariable("x");
  (void)path->SetVariable("x");  // x_2 in level 1
  path->Push();
  auto p = path->AddVariable("p", Pointer(Int32()));
  // The link is to the name x and its level, not to version x_2, which is why a later write to x
  // shows through p without touching p.
  path->Reference(p, "x");
  EXPECT_EQ(path->FormulaVariableName("p").value, "x_2");
  (void)path->SetVariable("x");
  EXPECT_EQ(path->FormulaVariableName("p").value, "x_3");
  auto got = std::dynamic_pointer_cast<ast::VariableReference>(path->Get("p").value);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Reference, "x_3");
  // The level is the one where x was declared, not level 2, where p lives.
  EXPECT_EQ(got->ScopeLevelIndex, 1);

  // A reference of a reference names the final variable.
  auto q = path->AddVariable("q", Pointer(Int32()));
  path->ReferenceOfReference(q, *got);
  EXPECT_EQ(path->FormulaVariableName("q").value, "x_3");

  // Writing through a reference makes the next version of what it denotes.
  auto written = path->ReferenceSet(*got);
  // The write goes to x, whose newest version was x_3, so p sees x_4 as well.
  EXPECT_EQ(written->Reference, "x_4");
  EXPECT_EQ(path->FormulaVariableName("p").value, "x_4");
  (void)x;
}

TEST(PathReferences, AVariableReferencingItselfNamesItsPreviousVersion) {
  auto path = functionPath();
  (void)path->AddVariable("s", Array(Int32()));
  auto s1 = path->SetVariable("s");
  // At this point the newest version of s is s1 itself, so following the name would lead back to
  // s1. The reference takes the version before it, index 1 - 1 = 0, and s1 is renamed in place.
  path->Reference(s1, "s");
  EXPECT_EQ(s1->Name, "s_0");
  EXPECT_EQ(path->FormulaVariableName("s").value, "s_0");
}

TEST(PathReferences, BadLevelsAndMissingEntriesRaise) {
  auto path = functionPath();
  auto r = path->MemoryCreate(Int32(), nullptr);
  // The changes are made on copies, so r stays valid for the successful write at the end.
  ast::VariableReference missing = *r;
  missing.Reference = "@m_9_0";
  EXPECT_TRUE(RaisesWith([&] { (void)path->ReferenceSet(missing); }, errors::ErrUnknownVariable));
  EXPECT_TRUE(RaisesWith([&] { (void)path->ReferenceResolve(missing); }, errors::ErrUnknownVariable));
  ast::VariableReference outside = *r;
  // The number CurrentScopeLevel returns is itself refused as a level index, just as -1 is.
  outside.ScopeLevelIndex = path->scope.CurrentScopeLevel();
  EXPECT_TRUE(RaisesWith([&] { (void)path->ReferenceSet(outside); }, errors::ErrUnknownScopeLevel));
  outside.ScopeLevelIndex = -1;
  EXPECT_TRUE(RaisesWith([&] { (void)path->ReferenceResolve(outside); }, errors::ErrUnknownScopeLevel));
  EXPECT_TRUE(RaisesWith([&] { path->Reference(Var("p_0", Int32()), "nothing"); }, errors::ErrUnknownVariable));

  auto written = path->ReferenceSet(*r);
  // The refused writes above used up no version, so the first successful one is 1; resolving the
  // object then finds that version.
  EXPECT_EQ(written->Reference, "@m_0_1");
  EXPECT_EQ(path->ReferenceResolve(*r)->Name, "@m_0_1");
}

TEST(PathTypes, RegistersATypeOnceWithItsDependencies) {
  auto path = functionPath();
  auto inner = Struct("Inner");
  inner->Declarations.push_back(Var("v", Int32()));
  auto outer = Struct("Outer");
  outer->Declarations.push_back(Var("i", Ref("Inner")));
  auto iface = Struct("I", model::ast::ModifierInterface | model::ast::ModifierAbstract);
  outer->Declarations.push_back(Var("j", Ref("I")));
  path->scope.AddGlobal("Inner", inner);
  path->scope.AddGlobal("Outer", outer);
  path->scope.AddGlobal("I", iface);

  // Registering Outer follows the types of its fields.
  ASSERT_EQ(path->AddType(Ref("Outer")), nullptr);
  std::vector<std::string> ids;
  for (const auto& t : path->typesSorted.Items()) ids.push_back(smtLibv2TypeIDString(t));
  EXPECT_EQ(ids, (std::vector<std::string>{"@TInner", "@TOuter"}));
  auto clone = path->Clone();
  // The clone already knows Outer, so adding it again succeeds without making a second entry.
  ASSERT_EQ(clone->AddType(Ref("Outer")), nullptr);
  EXPECT_EQ(clone->typesSorted.Items().size(), 2u);
  // Registration after cloning must stay in the clone, or paths that forked would see each other's
  // types.
  clone->addUserDefinedTypeDirectly(Int32());
  EXPECT_TRUE(clone->types.Contains("int32"));
  EXPECT_FALSE(path->types.Contains("int32"));
}

TEST(InitializedGlobals, RecordsTheGlobalsTheInitializersAssigned) {
  auto path = functionPath();
  (void)path->AddGlobalVariable("pkg.x", Int32());
  (void)path->AddGlobalVariable("pkg.y", Int32());
  (void)path->SetVariable("pkg.x");
  // The callback goes by the names in parameters, looking up each one's current version on the
  // path.
  path->parameters.AddGlobal("pkg.x", Int32());
  path->parameters.AddGlobal("pkg.y", Int32());
  quillmarkExecution ex;
  auto callback = newInitializedGlobalsCallback();
  ASSERT_EQ(callback->Function(ex, *path), nullptr);
  // any_cast throws unless the stored type matches exactly, including the const on the map.
  auto m = std::any_cast<std::shared_ptr<const std::map<std::string, std::string>>>(path->stash["initializedGlobals"]);
  // pkg.x was assigned once and stands at version 1; pkg.y is still at version 0, so it counts as
  // not assigned and is left out.
  EXPECT_EQ(*m, (std::map<std::string, std::string>{{"pkg.x", "pkg.x_1"}}));

  // pkg.z is listed as a parameter but was never added as a variable of the path, which is
  // reported as an error and not skipped.
  path->parameters.AddGlobal("pkg.z", Int32());
  EXPECT_TRUE(errors::ContainsError(callback->Function(ex, *path), errors::ErrUnknownVariable));
}

}  // namespace
}  // namespace quillmark::symbolicexecution
