// The capture rule on hand-built model bodies: uses of the enclosing
// function's variables become selections on the receiver; the member's own
// variables, this and static fields stay.
#include <gtest/gtest.h>

#include "language/java/symbol/declarations/members.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "model/ast/builders.h"
#include "model/project.h"

namespace quillmark::language::java::symbol {
namespace {

using testing::Field;

TEST(CaptureVariables, EnclosingVariablesBecomeSelections) {
  auto made = newTranspiler("", "/tmp/project", std::make_shared<model::Project>());
  ASSERT_EQ(made.err, nullptr);
  transpiler& t = *made.value;
  t.Scope->AddGlobal("p/A//count", Field("p/A//count", mast::TypeInteger32));  // a static field
  t.Scope->Push();                                                             // the enclosing method
  t.Scope->Add("x", Field("x", mast::TypeInteger32));
  t.Scope->Add("shadowed", Field("shadowed", mast::TypeInteger32));
  t.Scope->Add("this", Field("this", testing::PointerToClass("p/A")));
  const int boundary = t.Scope->CurrentScopeLevel();
  t.Scope->Push();  // the member's own level
  t.Scope->Add("own", Field("own", mast::TypeInteger32));
  t.Scope->Add("shadowed", Field("shadowed", mast::TypeInteger32));

  auto body = std::make_shared<mast::StatementBlock>();
  for (const char* name : {"x", "own", "this", "p/A//count", "x", "shadowed"}) {
    body->List.push_back(mast::NewIdentifier(name));
  }
  captureResult r = captureVariables(t, body, mast::NewIdentifier("@@lambda"), boundary);
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_EQ(r.names, (std::vector<std::string>{"x", "x"}));
  EXPECT_EQ(uniqueInOrder(r.names), std::vector<std::string>{"x"});
  auto block = std::dynamic_pointer_cast<mast::StatementBlock>(r.node);
  ASSERT_NE(block, nullptr);
  std::vector<std::string> got;
  for (const auto& s : block->List) got.push_back(s->String());
  EXPECT_EQ(got, (std::vector<std::string>{"select(@@lambda, x)", "own", "this", "p/A//count", "select(@@lambda, x)",
                                           "shadowed"}));
  // Nothing handed in is changed.
  EXPECT_EQ(body->List[0]->String(), "x");
}

}  // namespace
}  // namespace quillmark::language::java::symbol
