// Temporary variables and shared integer literals.
#include "model/ast/temporary.h"

#include <map>
#include <mutex>
#include <tuple>

#include "model/ast/scope.h"

namespace quillmark::model::ast {

// Chooses the names for temporary.cpp (a friend of Scope). The scope keeps a
// floor below which every temporary name is bound and lowers it whenever one
// may have been unbound (a popped level, an unbinding), so the search for the
// smallest free name starts there instead of at 0: amortised O(1) probes per
// temporary. A scope belongs to one thread, so no lock is needed.
class TemporaryNames {
 public:
  static std::string Bind(Scope& scope, const TypePtr& type) {
    uint64_t n = scope.temporaryFloor_;
    std::string name;
    for (;; ++n) {
      name = "_quillmarkT" + std::to_string(n);
      if (scope.Get(name) == nullptr) break;
    }
    auto variable = std::make_shared<Variable>();
    variable->Name = name;
    variable->Type = type;
    scope.Add(name, variable);
    scope.temporaryFloor_ = n + 1;
    return name;
  }
};

namespace {

// Chooses the smallest free name, binds a variable of type `type` under it
// and builds the identifier and the declaration.
Temporary MakeTemporary(Scope& scope, const TypePtr& type, Types declTypes, Expressions values) {
  std::string name = TemporaryNames::Bind(scope, type);
  Temporary t;
  t.declaration = std::make_shared<StatementDeclaration>();
  t.declaration->Name = List<std::string>{name};
  t.declaration->Type = std::move(declTypes);
  t.declaration->Value = std::move(values);
  t.identifier = std::make_shared<Identifier>();
  t.identifier->Name = name;
  return t;
}

Expressions ValueList(const ExpressionPtr& value) { return Expressions{value}; }

}  // namespace

base::Result<Temporary> TemporaryVariable(Scope& scope, const ExpressionPtr& value) {
  auto type = value->ExpressionType(scope);
  if (type.err) return type.err;
  return MakeTemporary(scope, type.value, Types{type.value}, ValueList(value));
}

Temporary TemporaryVariableForType(Scope& scope, const TypePtr& type) {
  return MakeTemporary(scope, type, Types{type}, Expressions());
}

Temporary TemporaryVariableUnsafeWithTypeAndValue(Scope& scope, const TypePtr& type, const ExpressionPtr& value) {
  return MakeTemporary(scope, type, Types{type}, ValueList(value));
}

Temporary TemporaryVariableWithoutType(Scope& scope, const ExpressionPtr& value) {
  return MakeTemporary(scope, nullptr, Types{TypePtr()}, ValueList(value));
}

std::shared_ptr<const Literal> NewLiteralInteger(const TypePrimitivePtr& type, const std::string& value) {
  using Key = std::tuple<TypePrimitiveKind, uint8_t, bool, uint64_t, uint64_t>;
  static std::mutex lock;
  static std::map<Key, std::map<std::string, std::shared_ptr<const Literal>>> literals;
  Key key = type ? Key{type->Kind, type->Size, type->Unsigned, type->CompactFileRange.Start.Word(),
                       type->CompactFileRange.End.Word()}
                 : Key{};
  std::lock_guard<std::mutex> guard(lock);
  auto& byValue = literals[key];
  auto it = byValue.find(value);
  if (it != byValue.end()) return it->second;
  auto literal = std::make_shared<Literal>();
  literal->Type = type;
  literal->Value = value;
  byValue.emplace(value, literal);
  return literal;
}

}  // namespace quillmark::model::ast
