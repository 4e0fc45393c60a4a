/*
 * Checks the operator tables by comparing the text of each model operator with the text of its
 * Java operator, so a swapped pair shows up as a text mismatch. Fixed sizes guard against lost
 * entries, which a loop over the table itself could not notice. The package pattern and the array
 * index type are checked separately.
 */
#include "language/java/symbol/tables.h"

#include <re2/re2.h>

#include <gtest/gtest.h>

namespace quillmark::language::java::symbol {
namespace {

TEST(JavaTablesTest, BinaryOperatorsKeepTheirTextButRemainder) {
  // An operator added to the table must raise this count.
  EXPECT_EQ(expressionBinaryOperators.size(), 19u);
  for (const auto& [java, model] : expressionBinaryOperators) {
    std::string_view want = java == ast::BinaryExprOperator::Remainder ? "rem" : ast::String(java);
    EXPECT_EQ(model::ast::Text(model), want) << ast::String(java);
  }
}

TEST(JavaTablesTest, CompoundAssignmentsApplyTheirOperator) {
  EXPECT_EQ(assignExprOperators.size(), 11u);
  for (const auto& [java, model] : assignExprOperators) {
    std::string_view text = ast::String(java);
    // Dropping the final "=" leaves the applied operator: ">>>=" becomes ">>>" and "+=" becomes
    // "+".
    std::string_view want = java == ast::AssignExprOperator::Remainder ? "rem" : text.substr(0, text.size() - 1);
    EXPECT_EQ(model::ast::Text(model), want) << text;
  }
  EXPECT_EQ(assignExprOperators.count(ast::AssignExprOperator::Assign), 0u);
}

// Every Java unary operator has its model operator: the same text but for
// the increments and decrements, which name their side.
TEST(JavaTablesTest, UnaryOperators) {
  using J = ast::UnaryExprOperator;
  const std::map<J, std::string_view> want = {
      {J::Plus, "+"},
      {J::Minus, "-"},
      {J::BitwiseComplement, "~"},
      {J::LogicalComplement, "!"},
      {J::PrefixIncrement, "++x"},
      {J::PrefixDecrement, "--x"},
      {J::PostfixIncrement, "x++"},
      {J::PostfixDecrement, "x--"},
  };
  // Iterating over the expected texts, not over a table, also catches an operator that falls
  // through to None.
  for (const auto& [java, text] : want) EXPECT_EQ(model::ast::Text(unaryOperator(java)), text) << ast::String(java);
  EXPECT_EQ(unaryOperator(J::None), model::ast::ExpressionUnaryOperatorKind::None);
}

TEST(JavaTablesTest, PackagePathPattern) {
  std::string name;
  EXPECT_TRUE(RE2::PartialMatch("// a comment\n/* package x; */\npackage shapes.geometry;\nclass A {}", rePackagePath, &name));
  EXPECT_EQ(name, "shapes.geometry");
  // Here the word stands inside a string literal, away from the line start.
  EXPECT_FALSE(RE2::PartialMatch("class A { String s = \" package x;\"; }", rePackagePath, &name));
  EXPECT_FALSE(RE2::PartialMatch("class A {}", rePackagePath, &name));
}

TEST(JavaTablesTest, IndexTypeIsInt32) {
  ASSERT_NE(indexType(), nullptr);
  // Compares the pointers, so an equal but separately made type would fail.
  EXPECT_EQ(indexType(), model::ast::TypeInteger32);
}

}  // namespace
}  // namespace quillmark::language::java::symbol
