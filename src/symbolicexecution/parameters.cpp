// Path parameters: inputs and expected outputs.
#include "symbolicexecution/parameters.h"

#include <cstdint>

#include "base/format.h"
#include "log/log.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {

// Lets the debug lines below print a type or expression that may be null, such as a cleared
// exception or a missing value.
std::string text(const ast::NodePtr& n) { return n == nullptr ? "<nil>" : n->String(); }

// Must run before variable->Type is read: a null variable then ends in a raised ErrNotAVariable
// rather than a null dereference.
void requireVariable(const ast::VariablePtr& v) {
  if (v == nullptr) base::Raise(errors::NewInternalError(errors::ErrNotAVariable));
}

}  // namespace

// The object's address in hex, so log lines tell a clone from its source; a moved Parameters logs
// under a new ID.
std::string Parameters::ID() const {
  return base::Format("0x%x", static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this)));
}

// A Variable comes back as the very same object, while a reference yields a fresh one on each
// call. Two results for one reference are therefore equal by name but not by pointer, which
// matters to AddMockForArgument. Null fails both casts and raises.
ast::VariablePtr variableOfExpression(const ast::ExpressionPtr& object) {
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(object)) return v;
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(object)) {
    auto v = std::make_shared<ast::Variable>();
    v->Name = r->Reference;
    v->Type = r->Type;
    return v;
  }
  base::Raise(errors::NewInternalError(errors::ErrNotAVariable, object));
}

Parameters Parameters::Clone() const {
  Parameters c;
  c.Receiver = Receiver;
  c.Exception = Exception;
  c.Arguments = Arguments;
  c.Returns = Returns;
  c.Globals = Globals;
  c.mocks.reserve(mocks.size());
  // One shared empty list serves all calls without an entry, so a lookup by any of the clone's
  // call records succeeds. Sharing works because the lists are const.
  static const VariableList empty = std::make_shared<const std::vector<ast::VariablePtr>>();
  for (const auto& [variable, mock] : mocks) {
    auto m2 = mock->Clone();
    // Old and new records are paired by position, so this relies on the mock's clone keeping its
    // calls in order. The maps are keyed by pointer: without rekeying, the clone's records would
    // find nothing.
    for (size_t i = 0; i < mock->Calls.size() && i < m2->Calls.size(); ++i) {
      auto a = mockVariablesArguments.find(mock->Calls[i]);
      c.mockVariablesArguments[m2->Calls[i]] = a == mockVariablesArguments.end() ? empty : a->second;
      auto r = mockVariablesReturnArguments.find(mock->Calls[i]);
      c.mockVariablesReturnArguments[m2->Calls[i]] = r == mockVariablesReturnArguments.end() ? empty : r->second;
    }
    // The variable is shared, not copied, so registering a mock for the same object on the clone
    // still replaces this entry.
    c.mocks.emplace_back(variable, std::move(m2));
  }
  return c;
}

void Parameters::SetReceiver(const ast::ExpressionPtr& object) {
  auto v = variableOfExpression(object);
  if (log::IsLevelDebug()) log::Debugf("Parameters(%s).Receiver.set(%s, %s)", ID(), v->Name, text(v->Type));
  // Runs after the conversion, so a non-variable raises ErrNotAVariable even when a receiver is
  // set. The first receiver stays in place.
  if (Receiver != nullptr) {
    base::Raise(errors::NewInternalError(errors::ErrPathParameterAlreadyDefined, base::MakeData(v->Name)));
  }
  Receiver = v;
}

// Has no check for duplicates: the position in the list is what identifies a parameter, so callers
// add them in order.
void Parameters::AddArgument(const ast::ExpressionPtr& object) {
  auto v = variableOfExpression(object);
  if (log::IsLevelDebug()) log::Debugf("Parameters(%s).Arguments.add(%s, %s)", ID(), v->Name, text(v->Type));
  Arguments.push_back(v);
}

base::ErrorPtr Parameters::AddMockForArgument(ast::Scope& scope, const ast::VariablePtr& variable) {
  requireVariable(variable);
  auto isInterface = ast::IsInterface(scope, variable->Type);
  if (isInterface.err) return isInterface.err;
  if (!isInterface.value) return errors::NewInternalError(errors::ErrNotAnInterface, variable->Type);
  if (log::IsLevelDebug()) {
    log::Debugf("Parameters(%s).Mocks.add(%s, %s)", ID(), variable->Name, text(variable->Type));
  }
  auto resolved = ast::ResolveGenericInstanceAndStruct(scope, variable->Type);
  if (resolved.err) return resolved.err;
  auto mock = std::make_shared<ast::Mock>();
  mock->Type = std::make_shared<ast::TypeReference>();
  mock->Type->Name = resolved.structure->Name;
  // Keys are compared by pointer. Registering the same object again swaps in a fresh mock at the
  // old position, and call map entries of the replaced mock are dropped at the next Clone. Another
  // object of the same name gets a second entry, which GetMock does not reach while the first one
  // matches.
  for (auto& [k, m] : mocks) {
    if (k == variable) {
      m = mock;
      return nullptr;
    }
  }
  mocks.emplace_back(variable, std::move(mock));
  return nullptr;
}

base::Result<Parameters::MockPtr> Parameters::GetMock(ast::Scope& scope, const ast::VariablePtr& variable) {
  requireVariable(variable);
  auto t = ast::ResolveReferencesAndPointers(scope, variable->Type);
  if (t.err) return t.err;
  auto structure = std::dynamic_pointer_cast<ast::TypeStruct>(t.value);
  // Unlike AddMockForArgument, a type that is no interface is an ordinary "no mock" answer here,
  // not an error.
  if (structure == nullptr || !structure->Modifier.IsInterface()) return MockPtr{};
  for (const auto& [k, m] : mocks) {
    auto tk = ast::ResolveReferencesAndPointers(scope, k->Type);
    // A registered type that fails to resolve ends the search with its error, even if its variable
    // has another name.
    if (tk.err) return tk.err;
    // Compares by value, so any object naming the entry version matches. The name carries the
    // version: a mock registered for "i_0" is not returned for "i_1".
    if (k->Name == variable->Name && ast::CompareNodes(t.value, tk.value) == 0 && m->Type != nullptr &&
        m->Type->Name == structure->Name) {
      return m;
    }
  }
  return MockPtr{};
}

void Parameters::AddGlobal(const std::string& name, const ast::TypePtr& t) {
  if (log::IsLevelDebug()) log::Debugf("Parameters(%s).Global.add(%s, %s)", ID(), name, text(t));
  if (Globals.count(name) != 0) {
    base::Raise(errors::NewInternalError(errors::ErrPathParameterAlreadyDefined, base::MakeData(name)));
  }
  Globals[name] = t;
}

// Appends one result, so a function returning two values needs two calls in declared order.
// Nothing is replaced: values of an earlier return stay until ClearReturnArguments runs.
void Parameters::AddReturnArgument(const ast::TypePtr& t, const ast::ExpressionPtr& v) {
  if (log::IsLevelDebug()) log::Debugf("Parameters(%s).Returns.add(%s, %s)", ID(), text(t), text(v));
  auto d = std::make_shared<ast::StatementDeclaration>();
  d->Type.push_back(t);
  d->Value.push_back(v);
  Returns.push_back(std::move(d));
}

void Parameters::ClearReturnArguments() {
  if (log::IsLevelDebug()) log::Debugf("Parameters(%s).Returns.Clear", ID());
  Returns.clear();
}

void Parameters::SetException(const ast::ExpressionPtr& c) {
  if (log::IsLevelDebug()) log::Debugf("Parameters(%s).Exception.set(%s)", ID(), text(c));
  // An exception already held must be cleared first; even setting null over it raises.
  if (Exception != nullptr) {
    base::Raise(errors::NewInternalError(errors::ErrPathParameterAlreadyDefined, base::MakeData("exception")));
  }
  Exception = c;
}

void Parameters::ClearException() {
  if (log::IsLevelDebug()) log::Debugf("Parameters(%s).Exception.Clear", ID());
  Exception = nullptr;
}

}  // namespace quillmark::symbolicexecution
