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
  if (clause->Body->List.empty() || !endsAbruptly(clause->Body->List[clause->Body->List.size() - 1])) {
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

}  // namespace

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
