// Java's switch statement as a model switch without selector: every case
// label becomes a condition comparing the selector with the label (String
// labels by their characters, enum labels as the enum constant's value), and
// falling from one case group into the next is an explicit "fallthrough".
// The selector is evaluated once, through a temporary when it is no plain
// name or literal; an enum selector is checked for null and a boxed one
// unboxed, as Java does on entry. The labels take the selector's type.
#include <string>
#include <utility>
#include <vector>

#include "language/java/ast/names.h"
#include "language/java/symbol/conversions/conversions.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/statements/statements.h"
#include "model/ast/builders.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/temporary.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

statementResult failed(ErrorPtr err) { return {nullptr, nullptr, std::move(err)}; }

using coverageList = std::vector<std::shared_ptr<location::Statement>>;

// Whether control can never leave s at its end: a return, throw, break,
// continue or fallthrough, a block ending in one, or an if whose branches
// both end in one.
bool endsAbruptly(const mast::StatementPtr& s) {
  if (s == nullptr) return false;
  if (std::dynamic_pointer_cast<mast::StatementReturn>(s) != nullptr ||
      std::dynamic_pointer_cast<mast::StatementBranch>(s) != nullptr ||
      std::dynamic_pointer_cast<mast::Throw>(s) != nullptr) {
    return true;
  }
  if (auto block = std::dynamic_pointer_cast<mast::StatementBlock>(s)) {
    return !block->List.empty() && endsAbruptly(block->List[block->List.size() - 1]);
  }
  if (auto branch = std::dynamic_pointer_cast<mast::StatementIf>(s)) {
    return branch->Else != nullptr && endsAbruptly(branch->Body) && endsAbruptly(branch->Else);
  }
  return false;
}

struct labelResult {
  mast::ExpressionPtr expression;
  std::shared_ptr<location::Statement> coverage;
  ErrorPtr err;
};

// An enum label: the value of the constant of that simple name.
labelResult desugarEnumLabel(transpiler& t, Context& ctx, const jast::ExpressionPtr& label,
                             const std::shared_ptr<mast::TypeEnum>& enumeration) {
  auto name = std::dynamic_pointer_cast<jast::NameExpr>(label);
  if (name == nullptr) {
    return {
        nullptr, nullptr,
        errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData(std::string(jast::KindName(label->kind))))};
  }
  auto constant = mast::NewLiteral(name->Name->Identifier, mast::TypeString32WithUCS2);
  constant->SetCompactFileRange(t.location(ctx, label->Range));
  auto value = std::make_shared<mast::LiteralComposite>();
  value->Type = convertPointerTypes(t, referenceTo(enumeration->Name));
  value->Values.push_back(constant);
  return {value, coverageNode(*label), nullptr};
}

struct entryResult {
  std::shared_ptr<mast::ClauseCase> clause;
  std::shared_ptr<location::Statement> coverage;
  ErrorPtr err;
};

entryResult handleStatementSwitchEntry(transpiler& t, Context& ctx, const std::shared_ptr<mast::TypeEnum>& enumeration,
                                       const std::shared_ptr<jast::SwitchEntry>& e) {
  auto clause = std::make_shared<mast::ClauseCase>();
  clause->SetCompactFileRange(t.location(ctx, e->Range));
  coverageList children;
  for (const auto& label : e->Labels) {
    labelResult r;
    if (enumeration != nullptr) {
      r = desugarEnumLabel(t, ctx, label, enumeration);
    } else {
      expressionResult translated = handleExpression(t, ctx, label);
      r = {translated.expression, translated.coverage, translated.err};
    }
    if (r.err != nullptr) return {nullptr, nullptr, r.err};
    clause->List.push_back(r.expression);
    children.push_back(r.coverage);
  }

  statementsResult statements = handleStatements(t, ctx, e->Statements);
  if (statements.err != nullptr) return {nullptr, nullptr, statements.err};
  clause->Body = std::make_shared<mast::StatementBlock>();
  clause->Body->List = std::move(statements.statements);
  auto bodyCoverage = std::make_shared<location::Statement>();
  if (!e->Statements.empty() && e->Statements.front()->Range.has_value() && e->Statements.back()->Range.has_value()) {
    const auto& first = *e->Statements.front()->Range;
    const auto& last = *e->Statements.back()->Range;
    clause->Body->SetCompactFileRange(
        t.location(ctx, jast::Range{first.BeginLine, first.BeginColumn, last.EndLine, last.EndColumn}));
    bodyCoverage->Location.Start = statements.coverage.front()->Location.Start;
    bodyCoverage->Location.End = statements.coverage.back()->Location.End;
    bodyCoverage->Statements = std::move(statements.coverage);
  } else if (e->Range.has_value()) {
    // An empty case group: an empty range at the end of the entry.
    const auto& r = *e->Range;
    clause->Body->SetCompactFileRange(t.location(ctx, jast::Range{r.EndLine, r.EndColumn, r.EndLine, r.EndColumn}));
    bodyCoverage->Location.Start = {r.EndLine, r.EndColumn};
    bodyCoverage->Location.End = {r.EndLine, r.EndColumn};
  }
  children.push_back(bodyCoverage);
  // Only a group of statements after `case L:` falls into the next group;
  // the body of `case L ->` ends the switch.
  if (e->Type == jast::SwitchEntryType::StatementGroup &&
      (clause->Body->List.empty() || !endsAbruptly(clause->Body->List[clause->Body->List.size() - 1]))) {
    auto fallthrough = std::make_shared<mast::StatementBranch>();
    fallthrough->Kind = "fallthrough";
    clause->Body->List.push_back(fallthrough);
  }
  return {clause, coverageNode(*e, std::move(children)), nullptr};
}

// The primitive type a boxed class unboxes to; none for any other type
// (String labels compare their characters).
mast::TypePrimitivePtr unboxedType(const mast::TypePtr& type) {
  auto named = std::dynamic_pointer_cast<mast::TypeNamed>(type);
  if (named == nullptr || named->TypeName() == "java/lang/String") return nullptr;
  const auto& boxed = jast::JavaBoxedTypeToPrimitiveType();
  auto it = boxed.find(named->TypeName());
  return it == boxed.end() ? nullptr : it->second;
}

// The condition of one label: the characters for Strings, else == with the label
// converted to the selector's primitive type.
base::Result<mast::ExpressionPtr> labelCondition(transpiler& t, const mast::ExpressionPtr& tag,
                                                 const mast::TypePrimitivePtr& tagPrimitive,
                                                 const mast::ExpressionPtr& label) {
  auto strings = equalStrings(t, tag, label);
  if (!strings.ok() || strings.value != nullptr) return strings;
  mast::ExpressionPtr converted = label;
  if (tagPrimitive != nullptr) {
    auto r = insertTypeCastsConversionAndPromotion(t, tagPrimitive, label, javaConversionAndPromotionAssignment);
    if (!r.ok()) return r.err;
    if (r.value != nullptr) converted = r.value;
  }
  auto equal = mast::NewEqual(tag, converted);
  equal->SetCompactFileRange(label->EmbeddedCompactFileRange());
  return mast::ExpressionPtr(equal);
}

ErrorPtr unsupportedNode(const jast::Node& node) {
  return errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData(std::string(jast::KindName(node.kind))));
}

template <class N>
std::shared_ptr<N> at(const std::optional<jast::Range>& range) {
  auto n = std::make_shared<N>();
  n->Range = range;
  return n;
}

// The value of a yield statement, or null for any other node. The parser
// reads `yield x;` in some places as the declaration of a variable x of a
// type named yield, which Java forbids (yield names no type since Java 14):
// that is a yield of x too.
jast::ExpressionPtr yieldedValue(const jast::NodePtr& node) {
  if (node == nullptr) return nullptr;
  if (node->kind == jast::Kind::YieldStmt) return jast::As<jast::YieldStmt>(node)->Expression;
  if (node->kind != jast::Kind::ExpressionStmt) return nullptr;
  auto declaration = jast::As<jast::VariableDeclarationExpr>(jast::As<jast::ExpressionStmt>(node)->Expression);
  if (declaration == nullptr || declaration->Variables.size() != 1) return nullptr;
  const auto& variable = declaration->Variables.front();
  if (variable == nullptr || variable->Initializer != nullptr || variable->Name == nullptr) return nullptr;
  auto type = jast::As<jast::ClassOrInterfaceType>(variable->Type);
  if (type == nullptr || type->Scope != nullptr || type->TypeArguments.has_value() || type->Name == nullptr ||
      type->Name->Identifier != "yield") {
    return nullptr;
  }
  auto name = std::make_shared<jast::NameExpr>();
  name->Range = variable->Name->Range;
  name->Name = variable->Name;
  return name;
}

// Whether a yield of the switch expression lies inside node; the yields of
// a switch expression nested in it are that one's.
bool containsYield(const jast::NodePtr& node) {
  if (node == nullptr || node->kind == jast::Kind::SwitchExpr) return false;
  if (yieldedValue(node) != nullptr) return true;
  bool found = false;
  jast::ForEachChild(*node, [&](std::string_view, std::ptrdiff_t, const jast::NodePtr& child) {
    if (!found) found = containsYield(child);
  });
  return found;
}

// The statements that hand a value of the switch expression on: its
// return, or its assignment to target and the end of the switch.
std::vector<jast::StatementPtr> handOn(const jast::ExpressionPtr& value, const jast::ExpressionPtr& target,
                                       const std::optional<jast::Range>& range) {
  if (target == nullptr) {
    auto r = at<jast::ReturnStmt>(range);
    r->Expression = value;
    return {r};
  }
  auto assign = at<jast::AssignExpr>(range);
  assign->Target = target;
  assign->Value = value;
  assign->Operator = jast::AssignExprOperator::Assign;
  auto statement = at<jast::ExpressionStmt>(range);
  statement->Expression = assign;
  return {statement, at<jast::BreakStmt>(range)};
}

// A copy of the statement with each yield of the switch expression replaced
// by handOn; statements without one are shared. A yield inside a loop, a
// switch statement or a try statement is refused: a break there would end
// the wrong statement.
base::Result<jast::StatementPtr> replaceYields(const jast::StatementPtr& s, const jast::ExpressionPtr& target) {
  if (s == nullptr || !containsYield(s)) return s;
  if (auto value = yieldedValue(s)) {
    auto parts = handOn(value, target, s->Range);
    if (parts.size() == 1) return parts.front();
    auto block = at<jast::BlockStmt>(s->Range);
    block->Statements = std::move(parts);
    return jast::StatementPtr(block);
  }
  switch (s->kind) {
    case jast::Kind::BlockStmt: {
      auto block = at<jast::BlockStmt>(s->Range);
      for (const auto& inner : jast::As<jast::BlockStmt>(s)->Statements) {
        auto replaced = replaceYields(inner, target);
        if (!replaced.ok()) return replaced.err;
        block->Statements.push_back(replaced.value);
      }
      return jast::StatementPtr(block);
    }
    case jast::Kind::IfStmt: {
      auto from = jast::As<jast::IfStmt>(s);
      auto then = replaceYields(from->ThenStmt, target);
      if (!then.ok()) return then.err;
      auto otherwise = replaceYields(from->ElseStmt, target);
      if (!otherwise.ok()) return otherwise.err;
      auto n = at<jast::IfStmt>(s->Range);
      n->Condition = from->Condition;
      n->ThenStmt = then.value;
      n->ElseStmt = otherwise.value;
      return jast::StatementPtr(n);
    }
    default:
      return ErrorPtr(errs::NewInternalError(
          errs::ErrUnsupportedASTNode, base::MakeData("YieldStmt inside " + std::string(jast::KindName(s->kind)))));
  }
}

// The switch statement that runs the switch expression and hands each of
// its values on. A switch expression without default covers every constant
// of its enum (javac checks it): its last entry becomes the default.
base::Result<std::shared_ptr<jast::SwitchStmt>> switchExpressionStatement(const std::shared_ptr<jast::SwitchExpr>& e,
                                                                          const jast::ExpressionPtr& target) {
  auto n = at<jast::SwitchStmt>(e->Range);
  n->Selector = e->Selector;
  bool hasDefault = false;
  for (const auto& entry : e->Entries) {
    auto copy = at<jast::SwitchEntry>(entry->Range);
    copy->Labels = entry->Labels;
    copy->Type = entry->Type;
    hasDefault = hasDefault || entry->Labels.empty();
    if (entry->Type == jast::SwitchEntryType::Expression) {
      if (entry->Statements.size() != 1 || entry->Statements.front()->kind != jast::Kind::ExpressionStmt) {
        return unsupportedNode(*e);
      }
      const auto& statement = entry->Statements.front();
      copy->Statements = handOn(jast::As<jast::ExpressionStmt>(statement)->Expression, target, statement->Range);
    } else {
      for (const auto& s : entry->Statements) {
        auto replaced = replaceYields(s, target);
        if (!replaced.ok()) return replaced.err;
        copy->Statements.push_back(replaced.value);
      }
    }
    n->Entries.push_back(copy);
  }
  if (!hasDefault && !n->Entries.empty()) n->Entries.back()->Labels.clear();
  return n;
}

}  // namespace

statementResult handleSwitchExpressionStatement(transpiler& t, Context& ctx, const std::shared_ptr<jast::SwitchExpr>& e,
                                                const jast::ExpressionPtr& target) {
  auto s = switchExpressionStatement(e, target);
  if (!s.ok()) return failed(s.err);
  return handleStatementSwitch(t, ctx, s.value);
}

statementResult handleStatementSwitch(transpiler& t, Context& ctx, const std::shared_ptr<jast::SwitchStmt>& s) {
  expressionResult selector = handleExpression(t, ctx, s->Selector);
  if (selector.err != nullptr) return failed(selector.err);
  mast::ExpressionPtr tag = selector.expression;
  auto tagType = mast::ResolveExpressionType(*t.Scope, tag);
  if (!tagType.ok()) return failed(tagType.err);
  auto resolved = mast::ResolveWithPointers(*t.Scope, tagType.value);
  if (!resolved.ok()) return failed(resolved.err);
  auto enumeration = std::dynamic_pointer_cast<mast::TypeEnum>(resolved.value);
  mast::TypePrimitivePtr tagPrimitive = std::dynamic_pointer_cast<mast::TypePrimitive>(resolved.value);
  if (auto unboxed = unboxedType(resolved.value)) {
    auto value = convertClassExpressionToPrimitiveExpression(t, tag);
    if (!value.ok()) return failed(value.err);
    tag = value.value;
    tagPrimitive = unboxed;
  }

  auto node = std::make_shared<mast::StatementSwitch>();
  node->SetCompactFileRange(t.location(ctx, s->Range));
  coverageList children{selector.coverage};
  // The names declared in the case groups end with the switch.
  ErrorPtr err = t.Scope->Scoped([&]() -> ErrorPtr {
    for (const auto& e : s->Entries) {
      entryResult entry = handleStatementSwitchEntry(t, ctx, enumeration, e);
      if (entry.err != nullptr) return entry.err;
      node->Cases.push_back(entry.clause);
      children.push_back(entry.coverage);
    }
    return nullptr;
  });
  if (err != nullptr) return failed(err);

  auto block = std::make_shared<mast::StatementBlock>();
  if (std::dynamic_pointer_cast<mast::Identifier>(tag) == nullptr &&
      std::dynamic_pointer_cast<mast::Literal>(tag) == nullptr) {
    auto temporary = mast::TemporaryVariable(*t.Scope, tag);
    if (!temporary.ok()) return failed(temporary.err);
    block->List.push_back(temporary.value.declaration);
    tag = temporary.value.identifier;
  }
  if (enumeration != nullptr) {
    block->List.push_back(
        mast::NewAssignment(tag, mast::NewUnary(mast::ExpressionUnaryOperatorKind::EnsureNotNil, tag)));
  }
  for (const auto& clause : node->Cases) {
    for (auto& label : clause->List) {
      auto condition = labelCondition(t, tag, tagPrimitive, label);
      if (!condition.ok()) return failed(condition.err);
      label = condition.value;
    }
  }
  auto coverage = coverageNode(*s, std::move(children));
  if (block->List.empty()) return {node, coverage, nullptr};
  block->List.push_back(node);
  return {block, coverage, nullptr};
}

}  // namespace quillmark::language::java::symbol
