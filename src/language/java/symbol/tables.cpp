// The fixed tables of the Java translation.
#include "language/java/symbol/tables.h"

#include <re2/re2.h>

namespace quillmark::language::java::symbol {

using Binary = ast::BinaryExprOperator;
using Assign = ast::AssignExprOperator;
using Model = model::ast::ExpressionBinaryOperatorKind;

// The two right shifts must stay apart: `>>` keeps the sign and `>>>` fills with zeros, so for an
// int -8 >> 1 is -4 but -8 >>> 1 is 2147483644. Likewise Or and And are the short-circuit
// operators, while BinaryOr and BinaryAnd evaluate both operands.
const std::map<Binary, Model> expressionBinaryOperators = {
    {Binary::Or, Model::Or},
    {Binary::And, Model::And},
    {Binary::BinaryOr, Model::BitwiseOr},
    {Binary::BinaryAnd, Model::BitwiseAnd},
    {Binary::Xor, Model::BitwiseXor},
    {Binary::Equals, Model::Equal},
    {Binary::NotEquals, Model::NotEqual},
    {Binary::Less, Model::Less},
    {Binary::Greater, Model::Greater},
    {Binary::LessEquals, Model::LessOrEqual},
    {Binary::GreaterEquals, Model::GreaterOrEqual},
    {Binary::LeftShift, Model::ShiftLeft},
    {Binary::SignedRightShift, Model::ShiftRight},
    {Binary::UnsignedRightShift, Model::ShiftRightUnsigned},
    {Binary::Plus, Model::Add},
    {Binary::Minus, Model::Subtract},
    {Binary::Multiply, Model::Multiply},
    {Binary::Divide, Model::Divide},
    {Binary::Remainder, Model::Remainder},
};

// Java has no compound form of && or ||, nor of the comparisons, so this table is shorter than the
// binary one. It is const, so a reader has to use find, count or at.
const std::map<Assign, Model> assignExprOperators = {
    {Assign::Plus, Model::Add},
    {Assign::Minus, Model::Subtract},
    {Assign::Multiply, Model::Multiply},
    {Assign::Divide, Model::Divide},
    {Assign::BinaryAnd, Model::BitwiseAnd},
    {Assign::BinaryOr, Model::BitwiseOr},
    {Assign::Xor, Model::BitwiseXor},
    {Assign::Remainder, Model::Remainder},
    {Assign::LeftShift, Model::ShiftLeft},
    {Assign::SignedRightShift, Model::ShiftRight},
    {Assign::UnsignedRightShift, Model::ShiftRightUnsigned},
};

model::ast::ExpressionUnaryOperatorKind unaryOperator(ast::UnaryExprOperator op) {
  using J = ast::UnaryExprOperator;
  using M = model::ast::ExpressionUnaryOperatorKind;
  switch (op) {
    case J::LogicalComplement:
      return M::Not;
    case J::Plus:
      return M::Plus;
    case J::Minus:
      return M::Negate;
    case J::BitwiseComplement:
      return M::Complement;
    // Prefix and postfix forms map to different operators because the value of the expression
    // differs: with i = 5, ++i yields 6 and i++ yields 5.
    case J::PrefixIncrement:
      return M::PreIncrement;
    case J::PrefixDecrement:
      return M::PreDecrement;
    case J::PostfixIncrement:
      return M::PostIncrement;
    case J::PostfixDecrement:
      return M::PostDecrement;
    // J::None ends here too, and so would a newly added enumerator, without any compiler warning.
    default:
      return M::None;
  }
}

// The lazy group stops at the first semicolon, and (?m) lets ^ match at each line start, so a
// package line below a leading comment is still found. The keyword must open its line.
const re2::RE2 rePackagePath("(?m)^package (.+?);");

}  // namespace quillmark::language::java::symbol
