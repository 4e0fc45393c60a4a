/*
 * Checks how path inputs and outputs are recorded, looked up and cloned, using small hand-built
 * nodes and a fresh Parameters per test. Misuse such as a second receiver is expected to raise,
 * whereas type resolution failures are expected as returned errors, so the two are asserted
 * differently. The mock tests first register an interface-typed variable in a scope from
 * interfaceScope, then look it up or attach call records to its mock. Many assertions compare
 * pointers, since which nodes are shared and which are copied is part of what is tested.
 */
#include "symbolicexecution/parameters.h"

#include <gtest/gtest.h>

#include "model/ast/engine_kinds.h"
#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/errors/vocabulary.h"

namespace quillmark::symbolicexecution {
namespace {

using namespace model::ast::testing;  // NOLINT
namespace errors = model::errors;
namespace ast = model::ast;

// A scope that declares the interface "I" and the struct "S".
ast::Scope interfaceScope() {
  // Nothing named "Unknown" is declared, so a reference to it fails to resolve; the mock lookup
  // test uses that for its error cases.
  auto scope = ast::NewScope();
  scope.Add("I", Struct("I", ast::ModifierInterface | ast::ModifierAbstract));
  scope.Add("S", Struct("S"));
  return scope;
}

TEST(Parameters, AReferenceIsRecordedByTheVersionItNames) {
  Parameters p;
  auto r = std::make_shared<ast::VariableReference>();
  // Name and Reference differ on purpose, so the assertion on the receiver's name shows which of
  // them was taken.
  r->Name = "@m_0";
  r->Type = Pointer(Int32());
  r->Reference = "@m_0_0";
  p.SetReceiver(r);
  ASSERT_NE(p.Receiver, nullptr);
  EXPECT_EQ(p.Receiver->Name, "@m_0_0");
  EXPECT_EQ(p.Receiver->Type, r->Type);
  // The argument is a valid variable, so only the receiver already being set can raise.
  EXPECT_TRUE(RaisesWith([&] { p.SetReceiver(Var("r_0", Int32())); }, errors::ErrPathParameterAlreadyDefined));
  // The literal raises before anything is stored, which is why the count below is 2 and not 3. The
  // two arguments that follow share a name and both are kept.
  EXPECT_TRUE(RaisesWith([&] { p.AddArgument(Lit("1")); }, errors::ErrNotAVariable));
  p.AddArgument(Var("a_0", Int32()));
  p.AddArgument(Var("a_0", Int32()));
  EXPECT_EQ(p.Arguments.size(), 2u);
}

TEST(Parameters, SecondGlobalsAndExceptionsRaise) {
  Parameters p;
  p.AddGlobal("pkg.g", Int32());
  EXPECT_TRUE(RaisesWith([&] { p.AddGlobal("pkg.g", Int32()); }, errors::ErrPathParameterAlreadyDefined));
  p.SetException(Lit("1"));
  // Caught by hand because the message is checked too: it has to say that the exception was the
  // parameter set twice.
  try {
    p.SetException(Lit("2"));
    FAIL() << "no raise";
  } catch (const base::InternalFailure& f) {
    EXPECT_TRUE(errors::ContainsError(f.error(), errors::ErrPathParameterAlreadyDefined));
    EXPECT_NE(f.error()->Message().find("exception"), std::string::npos);
  }
  p.ClearException();
  // Would raise if clearing had left the old exception in place.
  p.SetException(Lit("3"));

  p.AddReturnArgument(Int32(), Lit("4"));
  ASSERT_EQ(p.Returns.size(), 1u);
  EXPECT_TRUE(p.Returns[0]->Name.empty());
  EXPECT_EQ(p.Returns[0]->Value.size(), 1u);
  p.ClearReturnArguments();
  EXPECT_TRUE(p.Returns.empty());
}

TEST(Parameters, MocksAreFoundBySSANameAndInterface) {
  auto scope = interfaceScope();
  Parameters p;
  auto input = Var("i_0", Ref("I"));
  ASSERT_EQ(p.AddMockForArgument(scope, input), nullptr);
  ASSERT_EQ(p.mocks.size(), 1u);
  EXPECT_EQ(p.mocks[0].second->Type->Name, "I");

  // Any object of the entry version finds the mock.
  auto found = p.GetMock(scope, Var("i_0", Ref("I")));
  // The lookup used a newly made variable, so a match by pointer would have failed here.
  ASSERT_EQ(found.err, nullptr);
  EXPECT_EQ(found.value, p.mocks[0].second);
  // A later version, or a variable of a non-interface type, finds none.
  EXPECT_EQ(p.GetMock(scope, Var("i_1", Ref("I"))).value, nullptr);
  // Has the name of the registered input but a struct type, so the lookup stops at the interface
  // check and reports neither mock nor error.
  auto plain = p.GetMock(scope, Var("i_0", Ref("S")));
  EXPECT_EQ(plain.value, nullptr);
  EXPECT_EQ(plain.err, nullptr);

  // "S" resolves but is no interface, which gives the specific error; "Unknown" does not resolve,
  // so registration and lookup both pass on an error.
  EXPECT_TRUE(errors::ContainsError(p.AddMockForArgument(scope, Var("s_0", Ref("S"))), errors::ErrNotAnInterface));
  EXPECT_NE(p.AddMockForArgument(scope, Var("u_0", Ref("Unknown"))), nullptr);
  EXPECT_NE(p.GetMock(scope, Var("u_0", Ref("Unknown"))).err, nullptr);
}

TEST(Parameters, CloneRekeysTheCallMapsByTheClonesOwnCallRecords) {
  auto scope = interfaceScope();
  Parameters p;
  auto input = Var("i_0", Ref("I"));
  ASSERT_EQ(p.AddMockForArgument(scope, input), nullptr);
  // Shares the mock held by p, so calls pushed below are recorded in p itself.
  auto mock = p.mocks[0].second;
  std::vector<Parameters::VariableList> arguments, results;
  for (int i = 0; i < 2; ++i) {
    auto entry = std::make_shared<ast::MockEntry>();
    entry->MethodName = "M";
    mock->Calls.push_back(entry);
    // Every call gets its own one-element lists, "@t_a_0" and "@t_r_0" for the first, so swapped
    // calls or mixed-up arguments and results would show.
    arguments.push_back(std::make_shared<const std::vector<ast::VariablePtr>>(1, Var("@t_a_" + std::to_string(i), Int32())));
    results.push_back(std::make_shared<const std::vector<ast::VariablePtr>>(1, Var("@t_r_" + std::to_string(i), Int32())));
    p.mockVariablesArguments[entry] = arguments.back();
    p.mockVariablesReturnArguments[entry] = results.back();
  }
  // A call record of no mock is not carried over.
  p.mockVariablesArguments[std::make_shared<ast::MockEntry>()] = arguments[0];

  Parameters c = p.Clone();
  ASSERT_EQ(c.mocks.size(), 1u);
  EXPECT_EQ(c.mocks[0].first, input);
  auto mock2 = c.mocks[0].second;
  EXPECT_NE(mock2, mock);
  ASSERT_EQ(mock2->Calls.size(), 2u);
  // The source map has three entries, two for calls of the mock and one stray; only the two are
  // carried over.
  EXPECT_EQ(c.mockVariablesArguments.size(), 2u);
  EXPECT_EQ(c.mockVariablesReturnArguments.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    // The record must be a new object while the lists below must be the same ones: records are
    // cloned, lists are shared.
    EXPECT_NE(mock2->Calls[i], mock->Calls[i]);
    EXPECT_EQ(c.mockVariablesArguments.at(mock2->Calls[i]), arguments[i]);
    EXPECT_EQ(c.mockVariablesReturnArguments.at(mock2->Calls[i]), results[i]);
  }
  // Calls recorded on the clone's mock stay the clone's.
  mock2->Calls.push_back(std::make_shared<ast::MockEntry>());
  // The clone's mock now has three calls; the source still has two.
  EXPECT_EQ(mock->Calls.size(), 2u);
  c.AddArgument(Var("b_0", Int32()));
  EXPECT_TRUE(p.Arguments.empty());
}

}  // namespace
}  // namespace quillmark::symbolicexecution
