// The inputs and expected outputs of one path: the solver variables whose
// values become the generated test (receiver, arguments, globals, mocks of
// interface-typed inputs and the values of their recorded calls; returned
// values, thrown exception, final globals).
//
// Variables, declarations, expressions and the per-call variable lists are
// shared by clones and never changed once recorded; each clone has its own
// mocks (with their own call records) and tables.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "model/ast/kinds.h"

namespace quillmark::symbolicexecution {

class Parameters {
 public:
  using VariableList = std::shared_ptr<const std::vector<model::ast::VariablePtr>>;
  using MockPtr = std::shared_ptr<model::ast::Mock>;
  using MockEntryPtr = std::shared_ptr<model::ast::MockEntry>;

  // The receiver of the analysed method at entry (null: none).
  model::ast::VariablePtr Receiver;
  // The analysed function's arguments at entry, in parameter order.
  std::vector<model::ast::VariablePtr> Arguments;
  // The values of the return statement executed last: per declared result a
  // declaration with no name, the result's type and the returned value.
  std::vector<std::shared_ptr<model::ast::StatementDeclaration>> Returns;
  // Globals whose first access on the path was a read, with their types.
  std::map<std::string, model::ast::TypePtr> Globals;
  // The exception being thrown on this path (null: none).
  model::ast::ExpressionPtr Exception;
  // The mock of each mocked variable object, in order of registration.
  std::vector<std::pair<model::ast::VariablePtr, MockPtr>> mocks;
  // Per recorded mock call, the variables of its arguments / its results.
  std::map<MockEntryPtr, VariableList> mockVariablesArguments;
  std::map<MockEntryPtr, VariableList> mockVariablesReturnArguments;

  Parameters() = default;
  Parameters(Parameters&&) = default;
  Parameters& operator=(Parameters&&) = default;
  Parameters(const Parameters&) = delete;
  Parameters& operator=(const Parameters&) = delete;

  // A copy with clones of the mocks; the call maps are keyed by the clone's
  // own call records (entries of records that belong to no mock are left
  // out; a record without an entry gets an empty list).
  [[nodiscard]] Parameters Clone() const;

  // Record a Variable, or the version a VariableReference names (a new
  // Variable of its Reference and Type); any other expression raises
  // ErrNotAVariable. A second receiver raises ErrPathParameterAlreadyDefined.
  void SetReceiver(const model::ast::ExpressionPtr& object);
  void AddArgument(const model::ast::ExpressionPtr& object);

  // Registers a mock of the variable's interface type; ErrNotAnInterface
  // (internal error with the type) for other types; resolution errors are
  // returned.
  [[nodiscard]] base::ErrorPtr AddMockForArgument(model::ast::Scope& scope, const model::ast::VariablePtr& variable);
  // The mock that stands for variable: registered for a variable of the same
  // SSA name and struct type; none for non-interface types.
  [[nodiscard]] base::Result<MockPtr> GetMock(model::ast::Scope& scope, const model::ast::VariablePtr& variable);

  // A second entry of one global raises ErrPathParameterAlreadyDefined.
  void AddGlobal(const std::string& name, const model::ast::TypePtr& t);
  void AddReturnArgument(const model::ast::TypePtr& t, const model::ast::ExpressionPtr& v);
  void ClearReturnArguments();
  // A second exception raises ErrPathParameterAlreadyDefined ("exception").
  void SetException(const model::ast::ExpressionPtr& c);
  void ClearException();

  [[nodiscard]] std::string ID() const;
};

// The variable an input expression stands for (see SetReceiver).
[[nodiscard]] model::ast::VariablePtr variableOfExpression(const model::ast::ExpressionPtr& object);

}  // namespace quillmark::symbolicexecution
