// Mocks of interface-typed test inputs: a Mockito mock per value, the stubbing
// of the calls the function under test made on it, and, after the call, the
// verification that every stubbed method was called as often as recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "language/java/ast/generator.h"

namespace quillmark::language::java::unittest {

class MockGeneratorMockito final : public ast::MockGenerator {
 public:
  void SetGenerator(ast::Generator& generator) override { generator_ = &generator; }
  // mock(Type.class), followed (in FollowUp) by one stubbing statement per
  // group of calls: calls of one method join a group when they returned as
  // many values and were given null at the same places.
  // Methods are stubbed in ascending order of their model names. An
  // Identifier that names a parameter of the function under test (an
  // expected value that is a mocked argument) is the test's variable of that
  // argument.
  [[nodiscard]] ast::LiteralResult Mock(const ast::ExpressionPtr& element,
                                        const std::shared_ptr<model::ast::TypeStruct>& typ,
                                        const model::ast::ExpressionPtr& value) override;
  // verify(mock, times(n)).method(matchers) for every group stubbed since the
  // last call, in the order of stubbing.
  [[nodiscard]] std::vector<ast::StatementPtr> PopVerifyStatements() override;

 private:
  struct mockStub {
    std::string MethodName;
    model::ast::Expressions Arguments;
    std::vector<model::ast::ExpressionPtr> ReturnArguments;
    int Times = 0;
    std::shared_ptr<ast::MethodCallExpr> StubCall;
    // Where the first call was given null, and how many values it returned.
    std::vector<bool> nilArguments;
    size_t returnCount = 0;
  };

  // The argument matcher of a parameter type: anyInt() and the like, or
  // any(Type.class) for enums, arrays and classes.
  [[nodiscard]] base::Result<ast::ExpressionPtr> matcher(const model::ast::TypePtr& typ);
  // The Java expression of a stubbed return value; values other than null and
  // literals are declared first as parameter, parameter2, ...
  [[nodiscard]] base::Result<ast::ExpressionPtr> stubValue(const model::ast::ExpressionPtr& value,
                                                           std::vector<ast::StatementPtr>& statements);

  ast::Generator* generator_ = nullptr;
  std::vector<std::shared_ptr<mockStub>> stubs_;
};

}  // namespace quillmark::language::java::unittest
