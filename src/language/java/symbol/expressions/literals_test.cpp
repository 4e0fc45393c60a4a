// Literal expressions and the folding of a unary minus into a literal, on
// hand-built Java nodes (without source ranges).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "language/java/symbol/expressions/handlers.h"
#include "language/java/symbol/statements/statements.h"
#include "model/ast/kinds.h"
#include "model/ast/types.h"

namespace quillmark::language::java::symbol {
namespace {

// Builds a literal node of class N around its Java source spelling. The value is the raw text
// between the quotes for characters and strings, so the C++ string "\\n" reaches the transpiler as
// a backslash and an n, still to be unescaped.
template <class N>
jast::ExpressionPtr literal(std::string value) {
  auto n = std::make_shared<N>();
  n->Value = std::move(value);
  return n;
}

jast::ExpressionPtr unary(jast::UnaryExprOperator op, jast::ExpressionPtr operand) {
  auto n = std::make_shared<jast::UnaryExpr>();
  n->Operator = op;
  n->Expression = std::move(operand);
  return n;
}

class JavaLiteralsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion is needed before the move: a failed result has no transpiler to hand to
    // the tests.
    auto made = newTranspiler("", "/tmp/project", std::make_shared<model::Project>());
    ASSERT_TRUE(made.ok());
    t_ = std::move(made.value);
  }

  // "type value" of the translated literal, or "error: " and the error text.
  std::string Translate(const jast::ExpressionPtr& e) {
    // The context is new for each expression, while t_ stays the same for all cases of one test.
    Context ctx;
    expressionResult r = handleExpression(*t_, ctx, e);
    // Only the first line of the error text is kept. Without a line break find returns npos, and
    // substr then keeps the whole text.
    if (r.err != nullptr) return "error: " + base::ErrorText(r.err).substr(0, base::ErrorText(r.err).find('\n'));
    auto l = std::dynamic_pointer_cast<mast::Literal>(r.expression);
    // An expression that did not become a literal, such as a minus left standing, is compared by
    // its printed form.
    if (l == nullptr) return r.expression->String();
    return l->Type->String() + " " + l->Value;
  }

  std::unique_ptr<transpiler> t_;
};

TEST_F(JavaLiteralsTest, Literals) {
  const std::string i32 = "primitive(int, 32, false) ";
  const std::string i64 = "primitive(int, 64, false) ";
  const std::string f32 = "primitive(float, 32, false) ";
  const std::string f64 = "primitive(float, 64, false) ";
  const std::string c16 = "primitive(char, 16, true) ";
  struct Case {
    jast::ExpressionPtr e;
    std::string want;
  };
  using I = jast::IntegerLiteralExpr;
  using L = jast::LongLiteralExpr;
  using D = jast::DoubleLiteralExpr;
  using C = jast::CharLiteralExpr;
  using S = jast::StringLiteralExpr;
  // The wanted values show the ranges. Hexadecimal and binary digits are read as a bit pattern, so
  // 32 set bits give -1, while decimal 2147483648 stays positive because it is the operand of the
  // smallest int. 4294967296 needs a 33rd bit and fails, as does 08, whose leading zero makes it
  // octal.
  const std::vector<Case> cases = {
      {literal<I>("0x7fffffff"), i32 + "2147483647"},
      {literal<I>("0x80000000"), i32 + "-2147483648"},
      {literal<I>("0xFFFF_FFFF"), i32 + "-1"},
      {literal<I>("0b" + std::string(32, '1')), i32 + "-1"},
      {literal<I>("017"), i32 + "15"},
      {literal<I>("1_000"), i32 + "1000"},
      {literal<I>("2147483648"), i32 + "2147483648"},
      {literal<I>("08"), "error: "},
      {literal<I>("4294967296"), "error: "},
      {literal<L>("10L"), i64 + "10"},
      {literal<L>("0xFFFFFFFFFFFFFFFFL"), i64 + "-1"},
      {literal<L>("10"), "error: (error) Internal error: long integer literal does not have an 'L' suffix:"},
      {literal<D>("1.5f"), f32 + "1.5"},
      {literal<D>("0.1f"), f32 + "0.1"},
      {literal<D>("1e3"), f64 + "1000.0"},
      {literal<D>("2D"), f64 + "2.0"},
      {literal<D>("0x1p0f"), f32 + "1.0"},
      {literal<D>("0x1.8p1"), "error: Internal error: unsupported type:"},
      {literal<C>("a"), c16 + "'a'"},
      {literal<C>("\\n"), c16 + "'\\n'"},
      {literal<C>("\\u00e9"), c16 + "'\xC3\xA9'"},
      {literal<C>("\\0"), c16 + "'\\x00'"},
      {literal<C>("\\'"), c16 + "'\\''"},
      {literal<C>("ab"), "error: Internal error: invalid encoding for data:"},
      {literal<S>("a\\tb\\ud83d\\ude00"), "primitive(string, 37, false) a\tb\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    std::string got = Translate(c.e);
    // A want that starts with "error: " is only a prefix, so the bare "error: " accepts any
    // failure and the longer ones check the kind without the data after it.
    if (c.want.rfind("error: ", 0) == 0) {
      EXPECT_EQ(got.substr(0, c.want.size()), c.want) << got;
    } else {
      EXPECT_EQ(got, c.want);
    }
  }
}

// A minus directly before a number becomes part of the literal's value. This is how the smallest
// int and long are reached, whose digits alone exceed the positive range.
TEST_F(JavaLiteralsTest, UnaryMinusFoldsIntoNumberLiterals) {
  using U = jast::UnaryExprOperator;
  auto enclosed = [](jast::ExpressionPtr inner) {
    auto n = std::make_shared<jast::EnclosedExpr>();
    n->Inner = std::move(inner);
    return n;
  };
  // One node serves both boolean cases, so the second also runs after the first has failed on it.
  auto boolean = std::make_shared<jast::BooleanLiteralExpr>();
  boolean->Value = true;
  struct Case {
    std::string name;
    jast::ExpressionPtr e;
    std::string want;
  };
  // Parentheses do not stop the fold, but it happens once: in - -5 the inner minus gives the
  // literal -5 and the outer one stays an operator. A character is first cast to int and not
  // folded, and a plus is kept as an operator.
  const std::vector<Case> cases = {
      {"-2147483648", unary(U::Minus, literal<jast::IntegerLiteralExpr>("2147483648")),
       "primitive(int, 32, false) -2147483648"},
      {"-9223372036854775808L", unary(U::Minus, literal<jast::LongLiteralExpr>("9223372036854775808L")),
       "primitive(int, 64, false) -9223372036854775808"},
      {"-(5)", unary(U::Minus, enclosed(literal<jast::IntegerLiteralExpr>("5"))), "primitive(int, 32, false) -5"},
      {"- -5", unary(U::Minus, unary(U::Minus, literal<jast::IntegerLiteralExpr>("5"))), "-(-5)"},
      {"-1.5", unary(U::Minus, literal<jast::DoubleLiteralExpr>("1.5")), "primitive(float, 64, false) -1.5"},
      {"-'a'", unary(U::Minus, literal<jast::CharLiteralExpr>("a")), "-(cast('a', primitive(int, 32, false)))"},
      {"+5", unary(U::Plus, literal<jast::IntegerLiteralExpr>("5")), "+(5)"},
      {"+true", unary(U::Plus, boolean), "error: Internal error: unsupported AST node:"},
      {"-true", unary(U::Minus, boolean), "error: Internal error: unsupported AST node:"},
      {"-\"s\"", unary(U::Minus, literal<jast::StringLiteralExpr>("s")),
       "error: Internal error: unsupported AST node:"},
  };
  for (const auto& c : cases) {
    std::string got = Translate(c.e);
    EXPECT_EQ(got.substr(0, c.want.size()), c.want) << c.name << ": " << got;
  }
  // The shared boolean constant is never changed by a failed fold.
  EXPECT_EQ(mast::defaultConstantTrue->Value, "true");
}

}  // namespace
}  // namespace quillmark::language::java::symbol
