// Java's exception statements: try with its catch clauses and finally block,
// and throw, each onto the model node of the same name. A catch clause binds
// its exception variable in a scope level of its own; a multi-catch variable
// has the nearest common superclass of its alternatives as its type.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/statements/statements.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;
using K = jast::ModifierKeyword;

namespace {

statementResult failed(ErrorPtr err) { return {nullptr, nullptr, std::move(err)}; }

constexpr std::string_view kThrowable = "java/lang/Throwable";

// The class names from type up its superclass chain (the class itself
// first); an unresolvable class ends the chain.
std::vector<std::string> superclassChain(transpiler& t, const mast::TypePtr& type) {
  std::vector<std::string> chain;
  mast::TypePtr current = type;
  while (current != nullptr && chain.size() < 256) {
    auto resolved = mast::ResolveWithPointers(*t.Scope, current);
    if (!resolved.ok()) break;
    auto s = std::dynamic_pointer_cast<mast::TypeStruct>(resolved.value);
    if (s == nullptr || std::find(chain.begin(), chain.end(), s->Name) != chain.end()) break;
    chain.push_back(s->Name);
    current = s->Inherits.empty() ? nullptr : s->Inherits[0];
  }
  return chain;
}

// The nearest class that every caught type extends; Throwable when the
// chains share none below it.
mast::TypePtr commonSuperclass(transpiler& t, const mast::Types& types) {
  std::vector<std::vector<std::string>> chains;
  for (const auto& type : types) chains.push_back(superclassChain(t, type));
  std::string common(kThrowable);
  for (const auto& name : chains.front()) {
    const bool shared = std::all_of(chains.begin() + 1, chains.end(), [&name](const auto& chain) {
      return std::find(chain.begin(), chain.end(), name) != chain.end();
    });
    if (shared) {
      common = name;
      break;
    }
  }
  return convertPointerTypes(t, referenceTo(common));
}

struct catchResult {
  std::shared_ptr<mast::Catch> clause;
  std::shared_ptr<location::Statement> coverage;
  ErrorPtr err;
};

catchResult handleCatchClause(transpiler& t, Context& ctx, const std::shared_ptr<jast::CatchClause>& s) {
  static const modifierRow row{mast::Modifier(), {K::Final}, false};
  const auto& parameter = s->Parameter;
  auto modifier = handleModifier(t, parameter->Modifiers, row, mast::Modifier(mast::ModifierVisibilityPublic));
  if (!modifier.ok()) return {nullptr, nullptr, modifier.err};
  auto exception = std::make_shared<mast::Variable>();
  exception->Name = parameter->Name->Identifier;
  exception->Modifier = modifier.value;
  exception->SetCompactFileRange(t.location(ctx, parameter->Range));
  auto clause = std::make_shared<mast::Catch>();
  clause->Exception = exception;
  clause->SetCompactFileRange(t.location(ctx, s->Range));

  if (auto u = std::dynamic_pointer_cast<jast::UnionType>(parameter->Type)) {
    for (const auto& alternative : u->Elements) {
      if (std::dynamic_pointer_cast<jast::ClassOrInterfaceType>(alternative) == nullptr) {
        return {nullptr, nullptr, errs::NewInternalError(errs::ErrUnsupportedType)};
      }
      auto type = handleType(t, ctx, alternative);
      if (!type.ok()) return {nullptr, nullptr, type.err};
      clause->Types.push_back(type.value);
    }
    if (clause->Types.empty()) return {nullptr, nullptr, errs::NewInternalError(errs::ErrUnsupportedType)};
    exception->Type = commonSuperclass(t, clause->Types);
  } else {
    auto type = handleType(t, ctx, parameter->Type);
    if (!type.ok()) return {nullptr, nullptr, type.err};
    exception->Type = type.value;
    clause->Types.push_back(type.value);
  }

  statementResult body;
  ErrorPtr err = t.Scope->Scoped([&]() -> ErrorPtr {
    t.Scope->Add(exception->Name, exception);
    body = handleStatement(t, ctx, s->Body);
    return body.err;
  });
  if (err != nullptr) return {nullptr, nullptr, err};
  clause->Body = body.statement;
  return {clause, coverageNode(*s, {body.coverage}), nullptr};
}

}  // namespace

statementResult handleStatementTry(transpiler& t, Context& ctx, const std::shared_ptr<jast::TryStmt>& s) {
  // The resources would have to be declared and closed as the language
  // defines; a try that leaves them out would change what the code does.
  if (!s->Resources.empty()) {
    return failed(errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("try with resources")));
  }
  auto node = std::make_shared<mast::Try>();
  node->SetCompactFileRange(t.location(ctx, s->Range));
  std::vector<std::shared_ptr<location::Statement>> children;
  statementResult body = handleStatement(t, ctx, s->TryBlock);
  if (body.err != nullptr) return body;
  node->Body = body.statement;
  children.push_back(body.coverage);
  for (const auto& c : s->CatchClauses) {
    catchResult clause = handleCatchClause(t, ctx, c);
    if (clause.err != nullptr) return failed(clause.err);
    node->Catch.push_back(clause.clause);
    children.push_back(clause.coverage);
  }
  if (s->FinallyBlock != nullptr) {
    statementResult finally = handleStatement(t, ctx, s->FinallyBlock);
    if (finally.err != nullptr) return finally;
    node->Finally = finally.statement;
    children.push_back(finally.coverage);
  }
  return {node, coverageNode(*s, std::move(children)), nullptr};
}

statementResult handleStatementThrow(transpiler& t, Context& ctx, const std::shared_ptr<jast::ThrowStmt>& s) {
  expressionResult thrown = handleExpression(t, ctx, s->Expression);
  if (thrown.err != nullptr) return failed(thrown.err);
  // Throwing null throws NullPointerException instead.
  ensuredReceiver checked = ensureNotNil(t, thrown.expression);
  if (checked.err != nullptr) return failed(checked.err);
  auto node = std::make_shared<mast::Throw>();
  node->Expression = checked.expression;
  node->SetCompactFileRange(t.location(ctx, s->Range));
  return {node, coverageNode(*s), nullptr};
}

}  // namespace quillmark::language::java::symbol
