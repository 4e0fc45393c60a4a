/*
 * Checks that a later access replaces an earlier one, that levels hide and restore records, that
 * aliases resolve one step, that clones are independent and that bad input fails. Successful
 * queries go through LastRead, which also expects no error, so a false there means a write or no
 * record. The failure test calls IsLastAccessRead directly to look at its error. Each test builds
 * its own scope and record, so no state passes between them.
 */
#include "model/ast/flow/data_access.h"

#include <gtest/gtest.h>

#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast::flow {
namespace {

using namespace ast::testing;  // NOLINT

bool LastRead(DataAccess& a, Scope& s, const std::string& name) {
  auto r = a.IsLastAccessRead(s, Ident(name));
  EXPECT_EQ(r.err, nullptr);
  return r.value;
}

TEST(DataAccess, ReadWriteAndLevels) {
  Scope s = NewScope();
  DataAccess a = NewDataAccess();
  EXPECT_FALSE(LastRead(a, s, "x"));
  ASSERT_EQ(a.Read(s, Ident("x")), nullptr);
  EXPECT_TRUE(LastRead(a, s, "x"));
  ASSERT_EQ(a.Write(s, Var("x", Int32())), nullptr);  // a variable names itself too
  EXPECT_FALSE(LastRead(a, s, "x"));
  ASSERT_EQ(a.Read(s, Ident("x")), nullptr);
  EXPECT_TRUE(LastRead(a, s, "x"));

  // The new level starts without records, which hides the read of x until Pop uncovers its level
  // again.
  a.Push();
  EXPECT_FALSE(LastRead(a, s, "x"));
  a.Pop();
  EXPECT_TRUE(LastRead(a, s, "x"));
}

TEST(DataAccess, AliasesAreFollowedOneStep) {
  Scope s = NewScope();
  DataAccess a;
  a.RegisterAlias("y", "x");
  ASSERT_EQ(a.Read(s, Ident("y")), nullptr);
  EXPECT_TRUE(LastRead(a, s, "x"));
  EXPECT_TRUE(LastRead(a, s, "y"));

  DataAccess chain;
  chain.RegisterAlias("b", "a");
  chain.RegisterAlias("c", "b");
  ASSERT_EQ(chain.Read(s, Ident("c")), nullptr);
  // Recorded under "b": asking for "c" finds it, asking for "a" does not
  // (and "b" itself is looked up as "a").
  EXPECT_TRUE(LastRead(chain, s, "c"));
  EXPECT_FALSE(LastRead(chain, s, "a"));
  EXPECT_FALSE(LastRead(chain, s, "b"));
}

TEST(DataAccess, ClonesAreIndependent) {
  Scope s = NewScope();
  DataAccess a;
  // The extra level lets the Levels check tell a copy of the whole stack from a fresh record,
  // which has one level.
  a.Push();
  DataAccess b = a.Clone();
  EXPECT_EQ(b.Levels(), 2U);
  ASSERT_EQ(b.Read(s, Ident("x")), nullptr);
  EXPECT_FALSE(LastRead(a, s, "x"));
  ASSERT_EQ(a.Read(s, Ident("y")), nullptr);
  EXPECT_FALSE(LastRead(b, s, "y"));
  a.RegisterAlias("z", "y");
  EXPECT_FALSE(LastRead(b, s, "z"));
}

TEST(DataAccess, Failures) {
  Scope s = NewScope();
  DataAccess a;
  EXPECT_TRUE(errors::ContainsError(a.Read(s, Lit("1")), errors::ErrUnsupportedASTNode));
  EXPECT_TRUE(errors::ContainsError(a.Write(s, nullptr), errors::ErrUnsupportedASTNode));
  auto r = a.IsLastAccessRead(s, Lit("1"));
  EXPECT_FALSE(r.value);
  EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrUnsupportedASTNode));
  // Pop has no error result, so its failure arrives as an exception.
  try {
    a.Pop();
    FAIL() << "Pop of the last level must raise";
  } catch (const base::InternalFailure& f) {
    // Only part of the text is compared, so whatever surrounds the message does not matter.
    EXPECT_NE(std::string(f.what()).find("cannot remove last scope level"), std::string::npos);
  }
}

}  // namespace
}  // namespace quillmark::model::ast::flow
