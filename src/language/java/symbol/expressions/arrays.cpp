// Java arrays in the program model: creation with dimensions (one level a
// Make, several levels the allocation function of conversions.h), creation
// with an initializer, initializers and element access. Every array type is
// a dynamic TypeArray indexed by the translator's index type.
#include <string>
#include <utility>
#include <vector>

#include "language/java/symbol/conversions/conversions.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/expressions/handlers.h"
#include "language/java/symbol/statements/statements.h"
#include "language/java/symbol/tables.h"
#include "model/ast/builders.h"
#include "model/ast/predicates.h"
#include "model/ast/verify_rules.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

// Callers test err before touching the other two members, which are null here.
expressionResult failed(ErrorPtr err) { return {nullptr, nullptr, std::move(err)}; }

// The element type is still unset on return, so whoever calls this must fill in Type before the
// array type is used.
std::shared_ptr<mast::TypeArray> dynamicArray() {
  auto a = std::make_shared<mast::TypeArray>();
  a->IndexType = indexType();
  return a;
}

// The Java node named in an error: its kind and where it begins.
base::DataPtr javaNodeData(const jast::Node& node) {
  std::string text(jast::KindName(node.kind));
  if (node.Range.has_value()) {
    text += " at " + std::to_string(node.Range->BeginLine) + ":" + std::to_string(node.Range->BeginColumn);
  }
  return base::MakeData(std::move(text));
}

// Gives an initializer its array type, and the initializers nested in it
// (the rows of {{1, 2}, {3}}) the element type.
void typeInitializer(const std::shared_ptr<mast::LiteralComposite>& composite, const mast::TypePtr& type) {
  composite->Type = type;
  auto array = std::dynamic_pointer_cast<mast::TypeArray>(type);
  // Recursion ends once the element type is not itself an array: for a one-level array the
  // composite gets its type and its values are left alone.
  if (array == nullptr || std::dynamic_pointer_cast<mast::TypeArray>(array->Type) == nullptr) return;
  for (const auto& value : composite->Values) {
    auto row = std::dynamic_pointer_cast<mast::LiteralComposite>(value);
    // A row that already has a type, such as new int[]{1} written inside an outer initializer,
    // keeps it; bare rows arrive untyped and take the element type.
    if (row != nullptr && row->Type == nullptr) typeInitializer(row, array->Type);
  }
}

}  // namespace

// The composite is returned without a Type, because the braces alone do not say what they hold.
// handleExpressionArrayCreation sets it afterwards through typeInitializer.
expressionResult handleExpressionArrayInitializer(transpiler& t, Context& ctx,
                                                  const std::shared_ptr<jast::ArrayInitializerExpr>& e) {
  auto composite = std::make_shared<mast::LiteralComposite>();
  composite->SetCompactFileRange(t.location(ctx, e->Range));
  std::vector<std::shared_ptr<location::Statement>> children;
  for (const auto& value : e->Values) {
    expressionResult r = handleExpression(t, ctx, value);
    // The error is wrapped with the element that caused it, so the message points into the
    // initializer and not just at the whole of it.
    if (r.err != nullptr) return failed(errs::NewCompoundError(r.err, javaNodeData(*value), nullptr));
    composite->Values.push_back(r.expression);
    children.push_back(r.coverage);
  }
  return {composite, coverageNode(*e, std::move(children)), nullptr};
}

// Builds the nested array type from the outside in, collecting the dimensions on the way, then
// picks one of three results: a typed composite, a single Make, or the multidimensional
// allocation.
expressionResult handleExpressionArrayCreation(transpiler& t, Context& ctx,
                                               const std::shared_ptr<jast::ArrayCreationExpr>& e) {
  // Looking at the first level is enough, since Java does not allow a sized level after an unsized
  // one.
  const bool dimensioned = !e->Levels.empty() && e->Levels.front()->Dimension != nullptr;
  // Exactly one of dimensions and initializer must be present. The equality is true both when the
  // two are given together and when neither is, and each case is refused.
  if (e->Levels.empty() || dimensioned == (e->Initializer != nullptr)) {
    return failed(declarationError(errs::NewInternalError(errs::ErrInvalidArrayCreationExpression, javaNodeData(*e))));
  }
  std::vector<std::shared_ptr<location::Statement>> children;
  auto arrayType = dynamicArray();
  auto innermost = arrayType;
  mast::Expressions dimensions;
  for (size_t i = 0; i < e->Levels.size(); ++i) {
    // Trailing levels may have no size: new int[2][3][] has three levels but leaves two entries in
    // dimensions.
    if (const auto& dimension = e->Levels[i]->Dimension) {
      expressionResult r = handleExpression(t, ctx, dimension);
      if (r.err != nullptr) return r;
      dimensions.push_back(r.expression);
      children.push_back(r.coverage);
    }
    if (i + 1 < e->Levels.size()) {
      auto next = dynamicArray();
      // Each level becomes the element type of the one before it, while arrayType keeps pointing
      // at the outermost.
      innermost->Type = next;
      innermost = next;
    }
  }
  auto element = handleType(t, ctx, e->ElementType);
  if (!element.ok()) return failed(element.err);
  // This closes the chain. With one level innermost is arrayType itself; with more, the change is
  // seen through arrayType because the levels are shared pointers.
  innermost->Type = element.value;

  if (e->Initializer != nullptr) {
    expressionResult r = handleExpressionArrayInitializer(t, ctx, e->Initializer);
    if (r.err != nullptr) return r;
    // The static cast holds because a successful initializer result is a LiteralComposite.
    typeInitializer(std::static_pointer_cast<mast::LiteralComposite>(r.expression), arrayType);
    children.push_back(r.coverage);
    return {r.expression, coverageNode(*e, std::move(children)), nullptr};
  }
  if (e->Levels.size() == 1) {
    auto make = std::make_shared<mast::Make>();
    make->Type = arrayType;
    // With no initializer, the check at the top guarantees a sized first level, so dimensions has
    // an entry here.
    make->Length = dimensions[0];
    make->SetCompactFileRange(t.location(ctx, e->Range));
    return {make, coverageNode(*e, std::move(children)), nullptr};
  }
  // new int[2][] comes here too, with two levels and one dimension, so dimensions can be shorter
  // than the depth of arrayType.
  auto allocation = createMultidimensionalArrayMake(t, ctx, arrayType, dimensions, e->Range);
  if (!allocation.ok()) return failed(allocation.err);
  return {allocation.value, coverageNode(*e, std::move(children)), nullptr};
}

// Gives the bare index expression, translating the array before the index. Reads and targets both
// start from it and differ in what they do with it afterwards.
static expressionResult handleExpressionArrayElement(transpiler& t, Context& ctx,
                                                     const std::shared_ptr<jast::ArrayAccessExpr>& e) {
  expressionResult array = handleExpression(t, ctx, e->Name);
  if (array.err != nullptr) return array;
  expressionResult index = handleExpression(t, ctx, e->Index);
  if (index.err != nullptr) return index;
  auto access = std::make_shared<mast::ExpressionIndex>();
  access->Element = array.expression;
  access->Index = index.expression;
  access->SetCompactFileRange(t.location(ctx, e->Range));
  return {access, coverageNode(*e, {array.coverage, index.coverage}), nullptr};
}

expressionResult handleExpressionArrayAccess(transpiler& t, Context& ctx,
                                             const std::shared_ptr<jast::ArrayAccessExpr>& e) {
  expressionResult r = handleExpressionArrayElement(t, ctx, e);
  if (r.err != nullptr) return r;
  auto access = std::static_pointer_cast<mast::ExpressionIndex>(r.expression);
  // A null result means the index modifies nothing, so the plain element access can stand as it
  // is.
  if (mast::VerifyExpressionCannotModifyElement(*t.Scope, access->Index) == nullptr) return r;
  // An index with effects (data[nextPos()], a[i = j]) is read through a
  // function literal whose parameters take the array and the index: the
  // arguments run in Java's order (the array, then the index) and once, and
  // the body reads the element (and checks the array for null) after both.
  auto type = access->Element->ExpressionType(*t.Scope);
  if (!type.ok()) return failed(type.err);
  // Two types are needed: the parameter takes the array expression's type as it stands, while the
  // resolved one, with references and pointers removed, gives the element type.
  auto arrayType = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, access->Element);
  if (!arrayType.ok()) return failed(arrayType.err);
  auto array = std::dynamic_pointer_cast<mast::TypeArray>(arrayType.value);
  if (array == nullptr) return r;
  auto parameter = [](std::string name, mast::TypePtr parameterType) {
    auto v = std::make_shared<mast::Variable>();
    v->Name = std::move(name);
    v->Type = std::move(parameterType);
    return v;
  };
  auto read = std::make_shared<mast::Function>();
  // Java identifiers cannot contain @, so these names cannot clash with names from the source.
  read->Parameters.push_back(parameter("@@qmk_array", type.value));
  read->Parameters.push_back(parameter("@@qmk_position", indexType()));
  read->Returns.push_back(parameter("", array->Type));
  auto element = std::make_shared<mast::ExpressionIndex>();
  element->Element = mast::NewIdentifier("@@qmk_array");
  element->Index = mast::NewIdentifier("@@qmk_position");
  element->SetCompactFileRange(access->EmbeddedCompactFileRange());
  auto ret = std::make_shared<mast::StatementReturn>();
  ret->Returns.push_back(element);
  read->Body = std::make_shared<mast::StatementBlock>();
  read->Body->List.push_back(ret);
  auto call = std::make_shared<mast::Call>();
  call->Function = read;
  // The operands move from the access into the call, so each appears once in the result and the
  // access node itself is dropped.
  call->Arguments.push_back(access->Element);
  call->Arguments.push_back(access->Index);
  call->SetCompactFileRange(access->EmbeddedCompactFileRange());
  return {call, r.coverage, nullptr};
}

// Yields the element itself even when the index has effects, where handleExpressionArrayAccess
// would give a call, whose result is a value and not a place to store into. Parentheses are peeled
// first, so (a[i]) is handled like a[i]; other expressions take the ordinary path.
expressionResult handleExpressionTarget(transpiler& t, Context& ctx, const jast::ExpressionPtr& e) {
  if (e != nullptr && e->kind == jast::Kind::EnclosedExpr) {
    return handleExpressionTarget(t, ctx, jast::As<jast::EnclosedExpr>(e)->Inner);
  }
  if (e == nullptr || e->kind != jast::Kind::ArrayAccessExpr) return handleExpression(t, ctx, e);
  expressionResult r = handleExpressionArrayElement(t, ctx, jast::As<jast::ArrayAccessExpr>(e));
  if (r.err != nullptr) return r;
  auto replaced = implicitExpression(t, r.expression);
  if (!replaced.ok()) return failed(replaced.err);
  // The expression alone is swapped; the coverage of the array and index stays with the result.
  r.expression = replaced.value;
  return r;
}

}  // namespace quillmark::language::java::symbol
