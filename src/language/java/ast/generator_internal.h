// Small node helpers shared by the files of the Java code builder.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "language/java/ast/generator.h"
#include "model/ast/kinds.h"
#include "model/ast/resolve.h"

namespace quillmark::language::java::ast::detail {

// An enum companion inherits exactly one type, "java/lang/Enum", maybe
// behind a pointer.
inline bool isEnumCompanion(const model::ast::TypeStruct& s) {
  // The count is tested before the first entry is read, so a type without parents never reaches
  // the index. A second parent also gives false, even if one of the two is the enum reference.
  if (s.Inherits.size() != 1) return false;
  // A parent that is no type reference makes the cast null, which ends in false.
  auto reference = std::dynamic_pointer_cast<model::ast::TypeReference>(model::ast::ResolvePointer(s.Inherits[0]));
  return reference != nullptr && reference->Name == "java/lang/Enum";
}

// The declaration holds this one declarator, so each call yields a separate statement for a single
// variable.
inline std::shared_ptr<ExpressionStmt> declarationStatement(std::shared_ptr<VariableDeclarator> declarator) {
  auto declaration = std::make_shared<VariableDeclarationExpr>();
  declaration->Variables.push_back(std::move(declarator));
  return Generator::WrapExpressionToStatement(declaration);
}

// The two lists must be different objects: inserting a vector's own range into itself is
// undefined. The nodes are shared between both lists, not cloned.
inline void append(std::vector<StatementPtr>& to, const std::vector<StatementPtr>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

inline ExpressionPtr fieldAccess(ExpressionPtr scope, std::string name) {
  auto access = std::make_shared<FieldAccessExpr>();
  access->Scope = std::move(scope);
  access->Name = Generator::SimpleName(std::move(name));
  return access;
}

// The constant name of an enum value: a composite of one string literal.
inline const model::ast::Literal* enumConstant(const model::ast::ExpressionPtr& value) {
  // A null value passes through the cast as null and comes back as no constant.
  auto composite = std::dynamic_pointer_cast<model::ast::LiteralComposite>(value);
  if (composite == nullptr || composite->Values.size() != 1) return nullptr;
  auto literal = std::dynamic_pointer_cast<model::ast::Literal>(composite->Values[0]);
  if (literal == nullptr || literal->Type == nullptr || literal->Type->Kind != model::ast::TypePrimitiveKind::String) {
    return nullptr;
  }
  // The pointer is borrowed. The composite keeps the literal alive, so the result must not outlive
  // the value it came from.
  return literal.get();
}

// Gives null for a null expression or another kind of node. The result is borrowed from the
// argument.
inline const model::ast::ExpressionFieldValue* fieldValue(const model::ast::ExpressionPtr& e) {
  return dynamic_cast<const model::ast::ExpressionFieldValue*>(e.get());
}

// (T) e
inline ExpressionPtr cast(TypePtr typ, ExpressionPtr e) {
  auto c = std::make_shared<CastExpr>();
  c->Type = std::move(typ);
  c->Expression = std::move(e);
  return c;
}

// target = value
inline ExpressionPtr assign(ExpressionPtr target, ExpressionPtr value) {
  auto a = std::make_shared<AssignExpr>();
  a->Target = std::move(target);
  a->Value = std::move(value);
  a->Operator = AssignExprOperator::Assign;
  return a;
}

// scope.name(arguments)
inline std::shared_ptr<MethodCallExpr> callOn(ExpressionPtr scope, std::string name,
                                              std::vector<ExpressionPtr> arguments) {
  return Generator::MethodCall(std::move(scope), Generator::SimpleName(std::move(name)), {}, std::move(arguments));
}

// Tests for the model's nil node. A null pointer is no such node and gives false.
inline bool isNil(const model::ast::ExpressionPtr& e) {
  return dynamic_cast<const model::ast::Nil*>(e.get()) != nullptr;
}

// Two pieces of data of one error.
base::DataPtr pairData(const base::DataPtr& a, const base::DataPtr& b);

}  // namespace quillmark::language::java::ast::detail
