// Java's counting for loop and its for-each loop, both rewritten into the
// model's one loop node with explicit declarations around it. A for-each over
// an array counts a hidden index over the array, stored once (and checked
// for null, as Java does); a for-each over an Iterable walks a hidden
// iterator with iterator(), hasNext() and next(). The hidden names carry
// "@@", so no Java name can take them, and every loop declares them anew in
// its own block, so nested loops shadow the outer ones.
#include <string>
#include <utility>
#include <vector>

#include "language/java/symbol/conversions/conversions.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/statements/statements.h"
#include "language/java/symbol/tables.h"
#include "language/java/symbol/types/overload.h"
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

constexpr std::string_view kIndex = "@@qmk_index";
constexpr std::string_view kCollection = "@@qmk_collection";
constexpr std::string_view kIterator = "@@qmk_iterator";
constexpr std::string_view kIterable = "java/lang/Iterable";

statementResult failed(ErrorPtr err) { return {nullptr, nullptr, std::move(err)}; }

using coverageList = std::vector<std::shared_ptr<location::Statement>>;

// Called anew at each place a hidden name is read or written, so the trees built below do not
// share one identifier node between positions.
mast::ExpressionPtr hidden(std::string_view name) { return mast::NewIdentifier(std::string(name)); }

// The literal has indexType(), the type the hidden index is declared with, so the start value 0
// and the step 1 agree with the counter they are stored in or added to.
mast::ExpressionPtr indexLiteral(const std::string& value) {
  return mast::InSlot(mast::NewLiteralInteger(indexType(), value));
}

// Makes a hidden name resolvable in the current scope level but emits nothing. The caller must
// also build the declaration statement that gives the name its value, and must bind the name
// before anything resolves the type of an expression that uses it.
void bindHidden(transpiler& t, std::string_view name, const mast::TypePtr& type) {
  auto v = std::make_shared<mast::Variable>();
  v->Name = std::string(name);
  v->Type = type;
  t.Scope->Add(v->Name, v);
}

// The implicit conversions of a statement built outside the dispatcher, in
// place or by replacement.
ErrorPtr implicitStatement(transpiler& t, mast::StatementPtr& s) {
  auto r = insertImplicitJavaCodeNode(t, s);
  if (!r.ok()) return r.err;
  // A result that is not a statement leaves s as it was; on an error s is untouched as well.
  if (auto replaced = std::dynamic_pointer_cast<mast::Statement>(r.value)) s = replaced;
  return nullptr;
}

// One initialiser of a for loop: an assignment or a local variable
// declaration (a declaration of several variables as one per variable).
ErrorPtr forInitializer(transpiler& t, Context& ctx, const jast::ExpressionPtr& e, mast::NodeList<mast::Statement>& out,
                        coverageList& coverage) {
  // The translated statements are gathered here first, so that each one gets its implicit
  // conversions before it reaches out. When one fails, out may already hold earlier ones, and the
  // caller drops the whole loop.
  mast::NodeList<mast::Statement> statements;
  if (auto assign = std::dynamic_pointer_cast<jast::AssignExpr>(e)) {
    expressionResult r = handleStatementExpressionAssign(t, ctx, assign);
    if (r.err != nullptr) return r.err;
    statements.push_back(r.expression);
    coverage.push_back(r.coverage);
  } else if (auto declaration = std::dynamic_pointer_cast<jast::VariableDeclarationExpr>(e)) {
    statementResult r = handleExpressionVariableDeclaration(t, ctx, declaration);
    if (r.err != nullptr) return r.err;
    // For example, int i = 0, j = 9 yields two statements, i before j, so a later initialiser can
    // read an earlier variable. Both share the single coverage entry added below.
    statements = splitDeclaration(r.statement);
    coverage.push_back(r.coverage);
  } else {
    // Any other kind of initialiser, a bare method call for instance, stops the translation with
    // an error that names the kind.
    return errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData(std::string(jast::KindName(e->kind))));
  }
  for (auto& s : statements) {
    // s is a reference into the list, so a statement that the conversion replaces is the one
    // pushed to out.
    if (auto err = implicitStatement(t, s)) return err;
    out.push_back(s);
  }
  return nullptr;
}

// The updates of a for loop as one block spanning them.
ErrorPtr forUpdates(transpiler& t, Context& ctx, const std::vector<jast::ExpressionPtr>& updates,
                    std::shared_ptr<mast::StatementBlock>& post, std::shared_ptr<location::Statement>& coverage) {
  // updates must not be empty: front() and back() are read below without a check, and
  // handleStatementFor calls this only when the loop has updates.
  post = std::make_shared<mast::StatementBlock>();
  coverage = std::make_shared<location::Statement>();
  // Statements is optional, so it needs a value before the loop can append to it, even though the
  // list starts empty.
  coverage->Statements.emplace();
  for (const auto& update : updates) {
    statementResult r = handleStatementExpression(t, ctx, update);
    if (r.err != nullptr) return r.err;
    mast::StatementPtr s = r.statement;
    if (auto err = implicitStatement(t, s)) return err;
    post->List.push_back(s);
    coverage->Statements->push_back(r.coverage);
  }
  const auto& first = updates.front()->Range;
  const auto& last = updates.back()->Range;
  if (first.has_value() && last.has_value()) {
    // For i++, j-- the span runs from the start of i++ to the end of j--. If either end has no
    // range, the block is left without one.
    jast::Range span{first->BeginLine, first->BeginColumn, last->EndLine, last->EndColumn};
    post->SetCompactFileRange(t.location(ctx, span));
  }
  coverage->Location.Start = coverage->Statements->front()->Location.Start;
  coverage->Location.End = coverage->Statements->back()->Location.End;
  return nullptr;
}

}  // namespace

// Translates the parts in the order initialisers, condition, updates, body, all in one scope
// level, and stops at the first error. With initialisers the result is a block holding them and
// then the loop; without them it is the bare loop.
statementResult handleStatementFor(transpiler& t, Context& ctx, const std::shared_ptr<jast::ForStmt>& s) {
  typeParameterLevel level(t);
  // The level has to be open before the first initialiser is handled, so that its variables are
  // visible to the condition, updates and body yet do not spill into the code after the loop.
  // Without initialisers there is nothing to confine.
  if (!s->Initialization.empty()) level.pushLevel();
  mast::NodeList<mast::Statement> initializers;
  coverageList initializerCoverage;
  for (const auto& e : s->Initialization) {
    if (auto err = forInitializer(t, ctx, e, initializers, initializerCoverage)) return failed(err);
  }

  auto loop = std::make_shared<mast::StatementLoop>();
  loop->SetCompactFileRange(t.location(ctx, s->Range));
  coverageList loopCoverage;
  // A loop such as for (;;) has no condition, and PreCondition then stays unset.
  if (s->Compare != nullptr) {
    expressionResult condition = handleExpression(t, ctx, s->Compare);
    if (condition.err != nullptr) return failed(condition.err);
    loop->PreCondition = condition.expression;
    loopCoverage.push_back(condition.coverage);
  }
  // The updates are translated before the body although they run after it, so names declared
  // inside the body are not in scope for them, as Java requires.
  if (!s->Update.empty()) {
    std::shared_ptr<mast::StatementBlock> post;
    std::shared_ptr<location::Statement> postCoverage;
    if (auto err = forUpdates(t, ctx, s->Update, post, postCoverage)) return failed(err);
    loop->Post = post;
    loopCoverage.push_back(postCoverage);
  }
  statementResult body = handleStatement(t, ctx, s->Body);
  if (body.err != nullptr) return body;
  loop->Body = body.statement;
  loopCoverage.push_back(body.coverage);
  auto coverage = coverageNode(*s, std::move(loopCoverage));
  if (s->Initialization.empty()) return {loop, coverage, nullptr};

  auto block = std::make_shared<mast::StatementBlock>();
  block->List = std::move(initializers);
  block->List.push_back(loop);
  // The loop's coverage goes last, after the initialisers, matching the order of the statements in
  // the block.
  initializerCoverage.push_back(coverage);
  return {block, coverageNode(*s, std::move(initializerCoverage)), nullptr};
}

namespace {

// The loop variable's declaration with value as its one value.
base::Result<std::shared_ptr<mast::StatementDeclaration>> elementDeclaration(const statementResult& declared,
                                                                             const mast::ExpressionPtr& value) {
  // The declaration is changed in place and returned, so declared.statement and the result are the
  // same node. A for-each variable must be exactly one name, since it receives exactly one value.
  auto d = std::dynamic_pointer_cast<mast::StatementDeclaration>(declared.statement);
  if (d == nullptr || d->Name.size() != 1) {
    return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("for-each variable")));
  }
  d->Value = mast::Expressions{value};
  return d;
}

// Builds a block with the hidden index and array, then a loop whose body first declares the
// element as collection[index]. For an array of length 2 the index takes 0 and 1, and 2 < 2 ends
// the loop; for an empty array 0 < 0 fails at once and the body never runs.
statementResult handleStatementForEachArray(transpiler& t, Context& ctx, const std::shared_ptr<jast::ForEachStmt>& s,
                                            const mast::ExpressionPtr& collection,
                                            const std::shared_ptr<location::Statement>& collectionLocation,
                                            const mast::TypePtr& collectionType) {
  // A `var` element takes the array's element type.
  mast::TypePtr elementType;
  // If the type does not resolve to an array here, elementType stays null and is passed on that
  // way; that alone is no error.
  if (auto array = mast::ResolveWithPointers(*t.Scope, collectionType); array.ok()) {
    if (auto a = std::dynamic_pointer_cast<mast::TypeArray>(array.value)) elementType = a->Type;
  }
  statementResult declared = handleExpressionVariableDeclaration(t, ctx, s->Variable, elementType);
  if (declared.err != nullptr) return declared;

  // The collection is evaluated once and checked for null where it is
  // stored: iterating over a null array throws NullPointerException.
  auto hiddenDeclaration = std::make_shared<mast::StatementDeclaration>();
  // Names, types and values are matched by position: the index comes first in all three lists and
  // the collection second, so a change to one list needs the same change in the others.
  hiddenDeclaration->Name = {std::string(kIndex), std::string(kCollection)};
  hiddenDeclaration->Type.push_back(indexType());
  hiddenDeclaration->Type.push_back(collectionType);
  hiddenDeclaration->Value.push_back(indexLiteral("0"));
  hiddenDeclaration->Value.push_back(mast::NewUnary(mast::ExpressionUnaryOperatorKind::EnsureNotNil, collection));
  // Both names must be bound before the element declaration gets its conversions, because those
  // look at the type of collection[index].
  bindHidden(t, kIndex, indexType());
  bindHidden(t, kCollection, collectionType);

  auto element = std::make_shared<mast::ExpressionIndex>();
  element->Element = hidden(kCollection);
  element->Index = hidden(kIndex);
  auto declaration = elementDeclaration(declared, element);
  if (!declaration.ok()) return failed(declaration.err);
  mast::StatementPtr elementStatement = declaration.value;
  // The element's type may differ from the variable's, as in for (long x : ints), so the
  // declaration needs the same implicit conversions as an ordinary one. They can run only now that
  // the value is in place.
  if (auto err = implicitStatement(t, elementStatement)) return failed(err);

  statementResult body = handleStatement(t, ctx, s->Body);
  if (body.err != nullptr) return body;

  auto loop = std::make_shared<mast::StatementLoop>();
  loop->SetCompactFileRange(t.location(ctx, s->Range));
  loop->PreCondition = mast::NewBinary(mast::ExpressionBinaryOperatorKind::Less, hidden(kIndex),
                                       mast::NewUnary(mast::ExpressionUnaryOperatorKind::Length, hidden(kCollection)));
  // The body is wrapped in a new block whatever kind of statement it is, with the element
  // declaration ahead of it so the variable is set on every pass.
  auto loopBody = std::make_shared<mast::StatementBlock>();
  loopBody->List.push_back(elementStatement);
  loopBody->List.push_back(body.statement);
  loop->Body = loopBody;
  // The step sits in Post, as a for loop's updates do, and not in the body's block.
  loop->Post = mast::NewAssignment(
      hidden(kIndex), mast::NewBinary(mast::ExpressionBinaryOperatorKind::Add, hidden(kIndex), indexLiteral("1")));

  auto block = std::make_shared<mast::StatementBlock>();
  block->List.push_back(hiddenDeclaration);
  block->List.push_back(loop);
  return {block, coverageNode(*s, {declared.coverage, collectionLocation, coverageNode(*s, {body.coverage})}), nullptr};
}

// A call of the method of that simple name without parameters on the
// nil-checked receiver, with the type arguments of receiverType.
base::Result<std::shared_ptr<mast::Call>> callWithoutArguments(transpiler& t, Context& ctx, const jast::Node& java,
                                                               const mast::ExpressionPtr& receiver,
                                                               const std::string& name,
                                                               const mast::TypePtr& receiverType) {
  // The method is looked up by its mangled name, built here with an empty parameter list, so an
  // overload that takes parameters is not selected.
  auto mangled = MangledName(*t.Scope, name, mast::NodeList<mast::Variable>());
  if (!mangled.ok()) return mangled.err;
  auto call = std::make_shared<mast::Call>();
  auto select = std::make_shared<mast::ExpressionSelect>();
  // A null receiver throws NullPointerException at the call: for iterator() that covers a null
  // collection, for hasNext() and next() a null iterator.
  select->Element = mast::NewUnary(mast::ExpressionUnaryOperatorKind::EnsureNotNil, receiver);
  select->Selector = mangled.value;
  call->Function = select;
  // A null receiverType means the type is found by looking the method up through the scope, which
  // works only if the receiver can already be resolved there. A caller whose receiver is not yet
  // bound must pass the type itself.
  mast::TypePtr effective = receiverType;
  if (effective == nullptr) {
    mast::FunctionLookup lookup = t.Scope->GetFunctionWithEffectiveReceiver(select);
    if (lookup.err != nullptr) return lookup.err;
    effective = lookup.effectiveReceiverType;
  }
  if (auto err = handleMethodCallTypeArguments(t, ctx, java, *call, {}, effective, nullptr)) return err;
  return call;
}

// Builds a block that stores collection.iterator() in the hidden iterator, then a loop that tests
// hasNext() and declares the element from next() at the top of each pass. The loop has no Post,
// since next() itself advances. An empty collection fails the first hasNext(), so the body never
// runs.
statementResult handleStatementForEachIterable(transpiler& t, Context& ctx, const std::shared_ptr<jast::ForEachStmt>& s,
                                               const mast::ExpressionPtr& collection,
                                               const std::shared_ptr<location::Statement>& collectionLocation,
                                               const mast::TypePtr&) {
  auto iteratorCall = callWithoutArguments(t, ctx, *s, collection, "iterator", nullptr);
  if (!iteratorCall.ok()) return failed(iteratorCall.err);
  auto iteratorType = mast::ResolveExpressionType(*t.Scope, iteratorCall.value);
  if (!iteratorType.ok()) return failed(iteratorType.err);
  // The hidden iterator is not bound until further down, so its type is passed explicitly here and
  // for next() instead of being looked up.
  auto hasNext = callWithoutArguments(t, ctx, *s, hidden(kIterator), "hasNext", iteratorType.value);
  if (!hasNext.ok()) return failed(hasNext.err);
  auto next = callWithoutArguments(t, ctx, *s, hidden(kIterator), "next", iteratorType.value);
  if (!next.ok()) return failed(next.err);

  auto iteratorDeclaration = std::make_shared<mast::StatementDeclaration>();
  iteratorDeclaration->Name = {std::string(kIterator)};
  iteratorDeclaration->Type.push_back(iteratorType.value);
  iteratorDeclaration->Value.push_back(iteratorCall.value);

  // A `var` element takes the type next() returns.
  mast::TypePtr elementType;
  // This has to come before the type of next() is asked for, because that call's receiver is the
  // hidden iterator and is resolved through the scope.
  bindHidden(t, kIterator, iteratorType.value);
  if (auto returned = next.value->ExpressionType(*t.Scope); returned.ok()) elementType = returned.value;
  statementResult declared = handleExpressionVariableDeclaration(t, ctx, s->Variable, elementType);
  if (declared.err != nullptr) return declared;
  auto declaration = elementDeclaration(declared, next.value);
  if (!declaration.ok()) return failed(declaration.err);
  mast::StatementPtr elementStatement = declaration.value;
  // In for (int n : list) over a List<Integer>, this is where the Integer from next() gets its
  // conversion to int.
  if (auto err = implicitStatement(t, elementStatement)) return failed(err);

  statementResult body = handleStatement(t, ctx, s->Body);
  if (body.err != nullptr) return body;
  auto loopBody = std::dynamic_pointer_cast<mast::StatementBlock>(body.statement);
  if (loopBody != nullptr) {
    // The declaration goes to the front of the existing block, ahead of every statement that may
    // read the variable. A body that is a single statement gets a new block instead.
    loopBody->List.Items().insert(loopBody->List.begin(), elementStatement);
  } else {
    loopBody = std::make_shared<mast::StatementBlock>();
    loopBody->List.push_back(elementStatement);
    loopBody->List.push_back(body.statement);
  }
  // The variable's coverage is put first among the body's, mirroring the statement order; the
  // optional list is created if the body had none, as with a single statement.
  if (!body.coverage->Statements.has_value()) body.coverage->Statements.emplace();
  body.coverage->Statements->insert(body.coverage->Statements->begin(), declared.coverage);

  auto loop = std::make_shared<mast::StatementLoop>();
  loop->PreCondition = hasNext.value;
  loop->Body = loopBody;
  auto block = std::make_shared<mast::StatementBlock>();
  block->List.push_back(iteratorDeclaration);
  block->List.push_back(loop);
  return {block, coverageNode(*s, {collectionLocation, coverageNode(*s, {body.coverage})}), nullptr};
}

// Whether the type is Iterable or a type that inherits or implements it.
bool isIterable(transpiler& t, const mast::TypePtr& type) {
  const std::string name(kIterable);
  auto resolved = mast::ResolveWithPointers(*t.Scope, type);
  if (resolved.ok()) {
    mast::TypePtr named = resolved.value;
    // Iterable<String> is unwrapped to Iterable before the names are compared. The bare type may
    // then be either a reference or a resolved struct, so both forms are checked.
    if (auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(named)) named = instance->Type;
    if (auto reference = std::dynamic_pointer_cast<mast::TypeReference>(named); reference && reference->Name == name) {
      return true;
    }
    if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(named); s != nullptr && s->Name == name) return true;
  }
  // Covers subtypes such as java.util.List. A lookup that fails counts as not iterable, and the
  // caller then reports an unsupported collection.
  auto inherits = mast::InheritsOrImplements(*t.Scope, type, referenceTo(name));
  return inherits.ok() && inherits.value;
}

}  // namespace

// Opens the loop's scope level, translates the collection once and picks the array or iterator
// form by its type. Every hidden name and the loop variable are bound in this level, so a nested
// for-each, which opens its own, shadows them without changing them.
statementResult handleStatementForEach(transpiler& t, Context& ctx, const std::shared_ptr<jast::ForEachStmt>& s) {
  typeParameterLevel level(t);
  level.pushLevel();
  // The collection is translated before the loop variable or a hidden name is bound, so it cannot
  // refer to either; in a nested loop it still sees the outer loop's variable.
  expressionResult collection = handleExpression(t, ctx, s->Iterable);
  if (collection.err != nullptr) return failed(collection.err);
  auto type = mast::ResolveExpressionType(*t.Scope, collection.expression);
  if (!type.ok()) return failed(type.err);
  auto isArray = mast::IsArray(*t.Scope, type.value);
  if (!isArray.ok()) return failed(isArray.err);
  if (isArray.value) {
    return handleStatementForEachArray(t, ctx, s, collection.expression, collection.coverage, type.value);
  }
  if (isIterable(t, type.value)) {
    return handleStatementForEachIterable(t, ctx, s, collection.expression, collection.coverage, type.value);
  }
  return failed(declarationError(errs::NewInternalError(errs::ErrUnsupportedCollection, type.value)));
}

}  // namespace quillmark::language::java::symbol
