// Java's exception statements: try with its catch clauses and finally block,
// and throw, each onto the model node of the same name. A catch clause binds
// its exception variable in a scope level of its own; a multi-catch variable
// has the nearest common superclass of its alternatives as its type. A try
// with resources becomes the nested try statements the language defines it
// by, with hidden variables ("@@" names no Java name can take).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/statements/statements.h"
#include "model/ast/builders.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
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

namespace {

constexpr std::string_view kResource = "@@qmk_resource";
constexpr std::string_view kPrimary = "@@qmk_primary";
constexpr std::string_view kFailed = "@@qmk_failed";
constexpr std::string_view kThrown = "@@qmk_thrown";
constexpr std::string_view kSuppressed = "@@qmk_suppressed";

// Expressions built for a try with resources carry the statement's range.
template <typename T>
std::shared_ptr<T> javaNode(const jast::Node& at) {
  auto n = std::make_shared<T>();
  n->Range = at.Range;
  return n;
}

std::shared_ptr<jast::NameExpr> javaName(const jast::Node& at, std::string_view name) {
  auto n = javaNode<jast::NameExpr>(at);
  n->Name = javaNode<jast::SimpleName>(at);
  n->Name->Identifier = std::string(name);
  return n;
}

jast::ExpressionPtr javaCall(const jast::Node& at, std::string_view receiver, std::string_view method,
                             std::vector<jast::ExpressionPtr> arguments) {
  auto call = javaNode<jast::MethodCallExpr>(at);
  call->Scope = javaName(at, receiver);
  call->Name = javaNode<jast::SimpleName>(at);
  call->Name->Identifier = std::string(method);
  call->Arguments = std::move(arguments);
  return call;
}

jast::ExpressionPtr javaNotNull(const jast::Node& at, std::string_view name) {
  auto compare = javaNode<jast::BinaryExpr>(at);
  compare->Left = javaName(at, name);
  compare->Right = javaNode<jast::NullLiteralExpr>(at);
  compare->Operator = jast::BinaryExprOperator::NotEquals;
  return compare;
}

mast::VariablePtr throwableVariable(transpiler& t, std::string_view name) {
  auto v = std::make_shared<mast::Variable>();
  v->Name = std::string(name);
  v->Type = convertPointerTypes(t, referenceTo(std::string(kThrowable)));
  return v;
}

// A clause that catches every Throwable into a variable of that name.
std::shared_ptr<mast::Catch> catchAll(transpiler& t, std::string_view name, mast::StatementPtr body) {
  auto clause = std::make_shared<mast::Catch>();
  clause->Exception = throwableVariable(t, name);
  clause->Types.push_back(clause->Exception->Type);
  clause->Body = std::move(body);
  return clause;
}

base::Result<mast::ExpressionPtr> translated(transpiler& t, Context& ctx, const jast::ExpressionPtr& e) {
  expressionResult r = handleExpression(t, ctx, e);
  if (r.err != nullptr) return r.err;
  return r.expression;
}

struct resourceResult {
  mast::StatementPtr declaration;
  std::string name;
  std::shared_ptr<location::Statement> coverage;
  ErrorPtr err;
};

// A resource bound in the current level: a declaration as written, or an
// existing variable or field copied into a hidden variable, as Java reads
// it once.
resourceResult declareResource(transpiler& t, Context& ctx, const jast::ExpressionPtr& resource) {
  if (auto declaration = std::dynamic_pointer_cast<jast::VariableDeclarationExpr>(resource)) {
    if (declaration->Variables.size() != 1 || declaration->Variables.front()->Name == nullptr) {
      return {nullptr, "", nullptr, errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("resource"))};
    }
    statementResult declared = handleExpressionVariableDeclaration(t, ctx, declaration);
    if (declared.err != nullptr) return {nullptr, "", nullptr, declared.err};
    return {declared.statement, declaration->Variables.front()->Name->Identifier, declared.coverage, nullptr};
  }
  expressionResult value = handleExpression(t, ctx, resource);
  if (value.err != nullptr) return {nullptr, "", nullptr, value.err};
  auto type = mast::ResolveExpressionType(*t.Scope, value.expression);
  if (!type.ok()) return {nullptr, "", nullptr, type.err};
  auto hidden = std::make_shared<mast::StatementDeclaration>();
  hidden->Name = {std::string(kResource)};
  hidden->Type.push_back(type.value);
  hidden->Value.push_back(value.expression);
  auto v = std::make_shared<mast::Variable>();
  v->Name = std::string(kResource);
  v->Type = type.value;
  t.Scope->Add(v->Name, v);
  return {hidden, std::string(kResource), value.coverage, nullptr};
}

// The resources from index on around the block, as the language defines
// a try with resources: the first resource is declared, the rest (or the
// block) runs in a try whose exception is remembered and thrown on, and the
// resource, unless null, is closed after it; a close that throws after the
// block threw adds its exception to the block's as suppressed.
statementResult resourcesAround(transpiler& t, Context& ctx, const std::shared_ptr<jast::TryStmt>& s, size_t index,
                                std::vector<std::shared_ptr<location::Statement>>& coverage) {
  if (index == s->Resources.size()) {
    statementResult body = handleStatement(t, ctx, s->TryBlock);
    if (body.err == nullptr) coverage.push_back(body.coverage);
    return body;
  }
  statementResult out;
  out.err = t.Scope->Scoped([&]() -> ErrorPtr {
    resourceResult resource = declareResource(t, ctx, s->Resources[index]);
    if (resource.err != nullptr) return resource.err;
    coverage.push_back(resource.coverage);

    auto primaryNull = translated(t, ctx, javaNode<jast::NullLiteralExpr>(*s));
    if (!primaryNull.ok()) return primaryNull.err;
    auto primary = std::make_shared<mast::StatementDeclaration>();
    primary->Name = {std::string(kPrimary)};
    primary->Type.push_back(throwableVariable(t, kPrimary)->Type);
    primary->Value.push_back(primaryNull.value);
    t.Scope->Add(std::string(kPrimary), throwableVariable(t, kPrimary));
    // Whether the block threw: a flag rather than a comparison of the
    // primary exception with null, which a caught exception never is.
    auto notYet = javaNode<jast::BooleanLiteralExpr>(*s);
    notYet->Value = false;
    auto failedFalse = translated(t, ctx, notYet);
    if (!failedFalse.ok()) return failedFalse.err;
    auto failed = std::make_shared<mast::StatementDeclaration>();
    failed->Name = {std::string(kFailed)};
    failed->Type.push_back(mast::TypeBoolean);
    failed->Value.push_back(failedFalse.value);
    auto failedVariable = std::make_shared<mast::Variable>();
    failedVariable->Name = std::string(kFailed);
    failedVariable->Type = mast::TypeBoolean;
    t.Scope->Add(failedVariable->Name, failedVariable);

    statementResult inner = resourcesAround(t, ctx, s, index + 1, coverage);
    if (inner.err != nullptr) return inner.err;

    // catch (Throwable t) { primary = t; failed = true; throw t; }
    auto remember = std::make_shared<mast::StatementBlock>();
    remember->List.push_back(
        mast::NewAssignment(mast::NewIdentifier(std::string(kPrimary)), mast::NewIdentifier(std::string(kThrown))));
    auto threw = javaNode<jast::BooleanLiteralExpr>(*s);
    threw->Value = true;
    auto failedTrue = translated(t, ctx, threw);
    if (!failedTrue.ok()) return failedTrue.err;
    remember->List.push_back(mast::NewAssignment(mast::NewIdentifier(std::string(kFailed)), failedTrue.value));
    auto rethrow = std::make_shared<mast::Throw>();
    rethrow->Expression = mast::NewIdentifier(std::string(kThrown));
    remember->List.push_back(rethrow);

    auto resourceNotNull = translated(t, ctx, javaNotNull(*s, resource.name));
    if (!resourceNotNull.ok()) return resourceNotNull.err;
    statementResult closed = handleStatementExpression(t, ctx, javaCall(*s, resource.name, "close", {}));
    if (closed.err != nullptr) return closed.err;
    statementResult closedAfterThrow = handleStatementExpression(t, ctx, javaCall(*s, resource.name, "close", {}));
    if (closedAfterThrow.err != nullptr) return closedAfterThrow.err;
    statementResult suppressed;
    ErrorPtr err = t.Scope->Scoped([&]() -> ErrorPtr {
      t.Scope->Add(std::string(kSuppressed), throwableVariable(t, kSuppressed));
      suppressed = handleStatementExpression(t, ctx,
                                             javaCall(*s, kPrimary, "addSuppressed", {javaName(*s, kSuppressed)}));
      return suppressed.err;
    });
    if (err != nullptr) return err;

    // if (resource != null) {
    //   if (failed) {
    //     try { resource.close(); } catch (Throwable s) { primary.addSuppressed(s); }
    //   } else {
    //     resource.close();
    //   }
    // }
    auto closing = std::make_shared<mast::Try>();
    closing->Body = closedAfterThrow.statement;
    closing->Catch.push_back(catchAll(t, kSuppressed, suppressed.statement));
    auto afterThrow = std::make_shared<mast::StatementIf>();
    afterThrow->Condition = mast::NewIdentifier(std::string(kFailed));
    afterThrow->Body = closing;
    afterThrow->Else = closed.statement;
    auto finally = std::make_shared<mast::StatementIf>();
    finally->Condition = resourceNotNull.value;
    finally->Body = afterThrow;

    auto node = std::make_shared<mast::Try>();
    node->SetCompactFileRange(t.location(ctx, s->Range));
    node->Body = inner.statement;
    node->Catch.push_back(catchAll(t, kThrown, remember));
    node->Finally = finally;

    auto block = std::make_shared<mast::StatementBlock>();
    for (auto& d : splitDeclaration(resource.declaration)) block->List.push_back(d);
    block->List.push_back(primary);
    block->List.push_back(failed);
    block->List.push_back(node);
    out.statement = block;
    return nullptr;
  });
  return out;
}

}  // namespace

statementResult handleStatementTry(transpiler& t, Context& ctx, const std::shared_ptr<jast::TryStmt>& s) {
  auto node = std::make_shared<mast::Try>();
  node->SetCompactFileRange(t.location(ctx, s->Range));
  std::vector<std::shared_ptr<location::Statement>> children;
  statementResult body;
  if (s->Resources.empty()) {
    body = handleStatement(t, ctx, s->TryBlock);
    if (body.err != nullptr) return body;
    children.push_back(body.coverage);
  } else {
    // The resources are closed before the statement's own catch clauses
    // and finally block run.
    body = resourcesAround(t, ctx, s, 0, children);
    if (body.err != nullptr) return body;
    if (s->CatchClauses.empty() && s->FinallyBlock == nullptr) {
      return {body.statement, coverageNode(*s, std::move(children)), nullptr};
    }
  }
  node->Body = body.statement;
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
