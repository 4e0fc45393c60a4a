/*
 * Checks how temporaries get their numbers and how integer literals are shared. The naming tests
 * bind, pop, clone and unbind names in a Scope and look at the number the next temporary takes, so
 * each expectation depends on the bindings left by the lines before it. The constructor tests
 * compare the Variable found in the scope with the printed declaration, and one test makes sure
 * that a value without a type leaves the scope as it was. The literal test compares pointers,
 * because sharing means one object and not just equal text.
 */
#include <gtest/gtest.h>

#include <thread>

#include "model/ast/scope.h"
#include "model/ast/temporary.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT

TEST(Temporary, TakesTheSmallestFreeNumber) {
  Scope scope = NewScope();
  scope.Add("_quillmarkT0", Var("_quillmarkT0", Int32()));
  scope.Push();
  scope.Add("_quillmarkT2", Var("_quillmarkT2", Int32()));
  auto first = TemporaryVariableForType(scope, Int32());
  // The search resumes at 2, one past the name just bound; 2 is taken by hand in this level, so 3
  // is the result.
  auto second = TemporaryVariableForType(scope, Int32());
  EXPECT_EQ(first.identifier->Name, "_quillmarkT1");
  EXPECT_EQ(second.identifier->Name, "_quillmarkT3");
  EXPECT_NE(scope.GetLocal("_quillmarkT1"), nullptr);  // bound in the innermost level
  EXPECT_EQ(scope.GetFromLevel("_quillmarkT1", 0), nullptr);
}

TEST(Temporary, NamesFreedAgainAreTakenAgain) {
  Scope scope = NewScope();
  auto name = [&] { return TemporaryVariableForType(scope, Int32()).identifier->Name; };
  EXPECT_EQ(name(), "_quillmarkT0");
  scope.Push();
  EXPECT_EQ(name(), "_quillmarkT1");
  EXPECT_EQ(name(), "_quillmarkT2");
  Scope clone = scope.Clone();
  scope.Pop();  // frees 1 and 2 in this scope only
  EXPECT_EQ(name(), "_quillmarkT1");
  EXPECT_EQ(clone.Get("_quillmarkT1") != nullptr, true);
  // The clone still holds 0, 1 and 2 from before the Pop, so its next number is 3 although the
  // original has gone back to 1.
  EXPECT_EQ(TemporaryVariableForType(clone, Int32()).identifier->Name, "_quillmarkT3");

  scope.UnsafeRemoveLocal("_quillmarkT0");
  EXPECT_EQ(name(), "_quillmarkT0");
  // 0 and 1 are bound again at this point, which leaves 2 as the smallest gap.
  EXPECT_EQ(name(), "_quillmarkT2");
  scope.Set("_quillmarkT1", nullptr);  // bound to nothing counts as free
  EXPECT_EQ(scope.Get("_quillmarkT1"), nullptr);
  scope.Push();
  EXPECT_EQ(name(), "_quillmarkT1");
  // A name bound by hand in between is passed over.
  scope.Add("_quillmarkT3", Var("_quillmarkT3", Int32()));
  scope.Add("_quillmarkT03", Var("_quillmarkT03", Int32()));  // not a name a temporary gets
  EXPECT_EQ(name(), "_quillmarkT4");
  scope.UnsafeRemoveLocal("_quillmarkT03");
  EXPECT_EQ(name(), "_quillmarkT5");
}

TEST(Temporary, ConstructorsFillVariableAndDeclaration) {
  Scope scope = NewScope();
  auto type = Int32();
  scope.Add("seven", Var("seven", type));
  auto value = Ident("seven");

  auto typed = TemporaryVariable(scope, value);
  ASSERT_EQ(typed.err, nullptr);
  auto variable = std::dynamic_pointer_cast<Variable>(scope.Get(typed.value.identifier->Name));
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(variable->Type, type);
  EXPECT_EQ(variable->Modifier.bits, 0u);
  EXPECT_EQ(variable->DefaultValue, nullptr);
  EXPECT_EQ(typed.value.declaration->String(), "declaration([_quillmarkT0], [primitive(int, 32, false)], [seven], public)");

  auto forType = TemporaryVariableForType(scope, type);
  EXPECT_EQ(forType.declaration->String(), "declaration([_quillmarkT1], [primitive(int, 32, false)], [], public)");
  // The value list is nil, not merely empty, because no value was passed.
  EXPECT_TRUE(forType.declaration->Value.IsNil());

  auto unsafe = TemporaryVariableUnsafeWithTypeAndValue(scope, Prim("int", 8), value);
  EXPECT_EQ(unsafe.declaration->String(), "declaration([_quillmarkT2], [primitive(int, 8, false)], [seven], public)");

  auto open = TemporaryVariableWithoutType(scope, value);
  // The type list has one entry that is null, hence [nil] and not [].
  EXPECT_EQ(open.declaration->String(), "declaration([_quillmarkT3], [nil], [seven], public)");
  EXPECT_EQ(std::dynamic_pointer_cast<Variable>(scope.Get("_quillmarkT3"))->Type, nullptr);
}

TEST(Temporary, AnUntypableValueBindsNothing) {
  Scope scope = NewScope();
  auto result = TemporaryVariable(scope, Ident("unbound"));
  EXPECT_TRUE(errors::ContainsError(result.err, errors::ErrUnknownIdentifier));
  EXPECT_EQ(scope.Get("_quillmarkT0"), nullptr);
}

TEST(SharedIntegerLiterals, SharedByTypeValueAndText) {
  auto a = NewLiteralInteger(Int32(), "7");
  auto b = NewLiteralInteger(Int32(), "7");  // another record with the same value
  EXPECT_EQ(a, b);
  // The text is compared as written, so equal numbers with different spellings stay separate
  // literals.
  EXPECT_NE(NewLiteralInteger(Int32(), "07"), a);
  EXPECT_NE(NewLiteralInteger(Prim("int", 32, true), "7"), a);
  EXPECT_EQ(a->Value, "7");

  // Any thread may ask for them.
  std::shared_ptr<const Literal> fromThreads[4];
  std::vector<std::thread> threads;
  for (auto& slot : fromThreads) {
    // Each thread writes only its own slot, so the array needs no lock.
    threads.emplace_back([&slot] { slot = NewLiteralInteger(Prim("int", 16), "42"); });
  }
  // Joining comes before the comparison, so that every slot is written by the time it is read.
  for (auto& t : threads) t.join();
  for (const auto& l : fromThreads) EXPECT_EQ(l, fromThreads[0]);
}

}  // namespace
}  // namespace quillmark::model::ast
