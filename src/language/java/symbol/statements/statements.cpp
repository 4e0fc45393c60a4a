// The statement dispatcher and the statements of fixed shape: blocks,
// expression statements and assignments, if, while, do, break, continue,
// empty statements, return, assert and the explicit constructor calls; also
// local variable declarations.
#include "language/java/symbol/statements/statements.h"
#include "language/java/symbol/expressions/handlers.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "base/format.h"
#include "language/java/ast/names.h"
#include "language/java/symbol/conversions/conversions.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/tables.h"
#include "model/ast/builders.h"
#include "model/ast/predicates.h"
#include "model/ast/temporary.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

using coverageList = std::vector<std::shared_ptr<location::Statement>>;

// Carries the node's kind name as the error's data, so the message tells which Java construct was
// met. Both dispatchers use it for kinds they have no case for, and explicit constructor calls use
// it for the forms they refuse.
ErrorPtr unsupported(const jast::Node& node) {
  return errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData(std::string(jast::KindName(node.kind))));
}

// A failed result has neither statement nor coverage, so a caller tests err before it touches the
// other two members. Dispatchers also use this to drop a half-built result when passing an error
// on.
statementResult failed(ErrorPtr err) { return {nullptr, nullptr, std::move(err)}; }

// Makes a model node that points back at the source range of the Java node it was built from. N
// can be a node type that is default-constructible and has SetCompactFileRange; the contents are
// left for the caller to fill.
template <class N>
std::shared_ptr<N> ranged(transpiler& t, Context& ctx, const jast::Node& java) {
  auto n = std::make_shared<N>();
  n->SetCompactFileRange(t.location(ctx, java.Range));
  return n;
}

// The parts are translated in source order and the first error ends the work, so no partial if
// statement gets out. Translating a part can change the transpiler (a flagged jump in a branch
// marks its label as used), which is why each part is handled exactly once.
statementResult handleStatementIf(transpiler& t, Context& ctx, const std::shared_ptr<jast::IfStmt>& s) {
  auto condition = handleExpression(t, ctx, s->Condition);
  if (condition.err != nullptr) return failed(condition.err);
  auto then = handleStatement(t, ctx, s->ThenStmt);
  if (then.err != nullptr) return failed(then.err);
  auto n = ranged<mast::StatementIf>(t, ctx, *s);
  n->Condition = condition.expression;
  n->Body = then.statement;
  // Coverage children follow the source order: condition, then branch, else branch. Without an
  // else, Else stays unset and the list has two entries.
  coverageList children{condition.coverage, then.coverage};
  if (s->ElseStmt != nullptr) {
    auto otherwise = handleStatement(t, ctx, s->ElseStmt);
    if (otherwise.err != nullptr) return failed(otherwise.err);
    n->Else = otherwise.statement;
    children.push_back(otherwise.coverage);
  }
  return {n, coverageNode(*s, std::move(children)), nullptr};
}

// while and do share StatementLoop and differ in which condition is set: PreCondition here, tested
// before the body, and PostCondition for do. The depth counting for breaks is not done here but by
// handleBreakable, which handleStatement wraps around this call.
statementResult handleStatementWhile(transpiler& t, Context& ctx, const std::shared_ptr<jast::WhileStmt>& s) {
  auto condition = handleExpression(t, ctx, s->Condition);
  if (condition.err != nullptr) return failed(condition.err);
  auto body = handleStatement(t, ctx, s->Body);
  if (body.err != nullptr) return failed(body.err);
  auto n = ranged<mast::StatementLoop>(t, ctx, *s);
  n->PreCondition = condition.expression;
  n->Body = body.statement;
  return {n, coverageNode(*s, {condition.coverage, body.coverage}), nullptr};
}

statementResult handleStatementDo(transpiler& t, Context& ctx, const std::shared_ptr<jast::DoStmt>& s) {
  // The body comes first, as in the source. Names declared in a body block are bound inside that
  // block's own scope in handleBlock, before the condition is translated.
  auto body = handleStatement(t, ctx, s->Body);
  if (body.err != nullptr) return failed(body.err);
  auto condition = handleExpression(t, ctx, s->Condition);
  if (condition.err != nullptr) return failed(condition.err);
  auto n = ranged<mast::StatementLoop>(t, ctx, *s);
  n->Body = body.statement;
  n->PostCondition = condition.expression;
  return {n, coverageNode(*s, {body.coverage, condition.coverage}), nullptr};
}

// Shared by a label on a statement that is not a loop and by a jump to a label that no enclosing
// loop carries; the label's name is put in the error's data.
ErrorPtr unsupportedLabel(const std::string& label) {
  return errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("LabeledStmt " + label));
}

// The model's branches end the innermost loop or switch only. A break or
// continue of a labeled loop whose innermost loop or switch is that loop is
// the plain branch; from deeper inside, it sets the label's flag and breaks,
// and every loop or switch in between hands the flag on (see
// labeledJumpChecks).
statementResult handleStatementBranch(transpiler& t, Context& ctx, const jast::Node& s,
                                      const std::shared_ptr<jast::SimpleName>& label, const char* kind) {
  // The plain branch is built first and is the whole result when there is no label or the label
  // belongs to the innermost loop. Otherwise the same node is reused as the last statement of a
  // small block.
  auto n = ranged<mast::StatementBranch>(t, ctx, s);
  n->Kind = kind;
  if (label == nullptr) return {n, coverageNode(s), nullptr};
  // Searched from the back, so the innermost enclosing label of that name is found first. The
  // entry is changed in place below, and handleStatementLabeled reads those changes when the loop
  // is finished.
  auto target = std::find_if(t.LabeledLoops.rbegin(), t.LabeledLoops.rend(),
                             [&](const transpiler::labeledLoop& l) { return l.label == label->Identifier; });
  if (target == t.LabeledLoops.rend()) return failed(unsupportedLabel(label->Identifier));
  // Depths are counted from the outside. In `outer: while (a) { break outer; }` the label has
  // depth 1 and the jump runs at BreakableDepth 1, so the plain break is enough. With a for loop
  // in between, the jump runs at 2, the depths differ and the flag is needed.
  if (target->depth == t.BreakableDepth) return {n, coverageNode(s), nullptr};
  const bool isBreak = std::string_view(kind) == "break";
  // Break and continue have separate flags because the step taken at the labeled loop differs.
  // Marking the flag as used is what makes handleStatementLabeled declare it and labeledJumpChecks
  // test it.
  const mast::Temporary& flag = isBreak ? target->breakFlag : target->continueFlag;
  (isBreak ? target->breakUsed : target->continueUsed) = true;
  // A labeled continue becomes a break here too: the inner loop has to be left before the labeled
  // one can go on. The continue itself is produced later by labeledJumpChecks, directly inside the
  // labeled loop.
  n->Kind = "break";
  auto block = ranged<mast::StatementBlock>(t, ctx, s);
  // The flag is set before the break, since nothing after the break in this block would run.
  block->List.push_back(
      mast::NewAssignment(mast::NewIdentifier(flag.identifier->Name), mast::InSlot(mast::defaultConstantTrue)));
  block->List.push_back(n);
  return {block, coverageNode(s), nullptr};
}

// What follows a loop or switch that a flagged jump of a labeled loop
// around it leaves: the jump's next step. Directly inside the labeled loop
// it clears the flag and breaks or continues that loop; deeper, it breaks
// the next loop or switch out.
std::vector<mast::StatementPtr> labeledJumpChecks(transpiler& t, const std::vector<std::pair<bool, bool>>& usedBefore,
                                                  int depth) {
  // As an example, take a label at depth 1 and a `continue` to it from depth 3. After the loop at
  // depth 3 comes `if (flag) { break; }`, which leaves the loop at depth 2. After that one comes
  // `if (flag) { flag = false; continue; }`, which goes on with the labeled loop.
  std::vector<mast::StatementPtr> out;
  for (size_t i = 0; i < t.LabeledLoops.size(); ++i) {
    const transpiler::labeledLoop& l = t.LabeledLoops[i];
    // A label on the loop that has just been translated is still in the list, with l.depth equal
    // to depth. Its jumps have arrived once that loop ends, so nothing has to follow it; just
    // labels further out need a check.
    if (l.depth >= depth) continue;
    // One label can need both checks, when the code inside breaks to it in one place and continues
    // it in another. They test different flags, and the break's check is put first.
    for (bool isBreak : {true, false}) {
      const bool used = isBreak ? l.breakUsed : l.continueUsed;
      const bool wasUsed = i < usedBefore.size() && (isBreak ? usedBefore[i].first : usedBefore[i].second);
      if (!used || wasUsed) continue;
      const mast::Temporary& flag = isBreak ? l.breakFlag : l.continueFlag;
      auto body = std::make_shared<mast::StatementBlock>();
      auto branch = std::make_shared<mast::StatementBranch>();
      branch->Kind = "break";
      // depth - 1 is the level this check itself runs at, so equality means the labeled loop is
      // the one directly around it. The flag is cleared there because its declaration stands
      // before the loop and is not run again per iteration: a continue flag left true would fire
      // again in the next round.
      if (l.depth == depth - 1) {
        body->List.push_back(
            mast::NewAssignment(mast::NewIdentifier(flag.identifier->Name), mast::InSlot(mast::defaultConstantFalse)));
        if (!isBreak) branch->Kind = "continue";
      }
      body->List.push_back(branch);
      auto check = std::make_shared<mast::StatementIf>();
      check->Condition = mast::NewIdentifier(flag.identifier->Name);
      check->Body = body;
      out.push_back(check);
    }
  }
  return out;
}

// A loop or switch statement, one level deeper among them; a flagged jump
// that leaves it continues with labeledJumpChecks.
statementResult handleBreakable(transpiler& t, const std::function<statementResult()>& handle) {
  std::vector<std::pair<bool, bool>> usedBefore;
  for (const auto& l : t.LabeledLoops) usedBefore.emplace_back(l.breakUsed, l.continueUsed);
  // The depth is raised while the statement is translated and lowered again before the error test
  // below, so a failure leaves the counter balanced. The raised value is kept as this statement's
  // own depth.
  const int depth = ++t.BreakableDepth;
  statementResult r = handle();
  --t.BreakableDepth;
  if (r.err != nullptr || r.statement == nullptr) return r;
  std::vector<mast::StatementPtr> checks = labeledJumpChecks(t, usedBefore, depth);
  // With no flagged jump passing through, the loop or switch is handed on unchanged, which is the
  // case for code without labels.
  if (checks.empty()) return r;
  // The statement and its checks have to travel as one statement, since the caller may use the
  // result as the body of an if or of another loop. The block takes over the range of the
  // statement it wraps; the coverage stays that of the original statement.
  auto block = std::make_shared<mast::StatementBlock>();
  block->SetCompactFileRange(r.statement->EmbeddedCompactFileRange());
  block->List.push_back(r.statement);
  for (auto& check : checks) block->List.push_back(check);
  r.statement = block;
  return r;
}

// A label on a loop: its flags are declared (false) before the loop when a
// jump from deeper inside uses them. A label on any other statement is not
// modelled.
statementResult handleStatementLabeled(transpiler& t, Context& ctx, const std::shared_ptr<jast::LabeledStmt>& s) {
  // The loop's entry sits in t.LabeledLoops while its body is translated, which is how a jump
  // inside finds its target and reports back which flags it needs.
  const std::string label = s->Label != nullptr ? s->Label->Identifier : "";
  // A label without a statement is treated as one on an empty statement, so it falls into the
  // refusal below instead of being dereferenced.
  const jast::Kind kind = s->Statement != nullptr ? s->Statement->kind : jast::Kind::EmptyStmt;
  // The four loop kinds are accepted. A label on a block, on a switch or on another label is
  // refused, even if no jump names it.
  if (kind != jast::Kind::WhileStmt && kind != jast::Kind::DoStmt && kind != jast::Kind::ForStmt &&
      kind != jast::Kind::ForEachStmt) {
    return failed(unsupportedLabel(label));
  }
  transpiler::labeledLoop loop;
  loop.label = label;
  // This is the depth the loop is about to get: handleBreakable raises BreakableDepth by one when
  // the loop itself is handled. At the top level of a method the counter is 0 and the loop has
  // depth 1.
  loop.depth = t.BreakableDepth + 1;
  // Both temporaries are made before the loop is translated because a jump inside needs the flag's
  // name. Whether their declarations end up in the output is decided afterwards.
  loop.breakFlag = mast::TemporaryVariableUnsafeWithTypeAndValue(*t.Scope, mast::TypeBoolean,
                                                                 mast::InSlot(mast::defaultConstantFalse));
  loop.continueFlag = mast::TemporaryVariableUnsafeWithTypeAndValue(*t.Scope, mast::TypeBoolean,
                                                                    mast::InSlot(mast::defaultConstantFalse));
  t.LabeledLoops.push_back(loop);
  statementResult r = handleStatement(t, ctx, s->Statement);
  // The list holds a copy of loop, and jumps mark that copy, so it is read back before it is
  // removed. Removing it before the error test keeps the list balanced when the body fails.
  loop = t.LabeledLoops.back();
  t.LabeledLoops.pop_back();
  if (r.err != nullptr) return r;
  auto block = ranged<mast::StatementBlock>(t, ctx, *s);
  // The declarations go in front of the loop, because the loop assigns and tests the flags. A
  // label that is unused, or used by plain branches alone, adds no declaration, and the block then
  // holds just the loop.
  if (loop.breakUsed) block->List.push_back(loop.breakFlag.declaration);
  if (loop.continueUsed) block->List.push_back(loop.continueFlag.declaration);
  block->List.push_back(r.statement);
  return {block, coverageNode(*s, {r.coverage}), nullptr};
}

// Handles a returned switch, a returned lambda or method reference, an ordinary value and the bare
// return. The enclosing function is asked twice: for the target type of a lambda, and at the end
// to see whether this is a constructor.
statementResult handleStatementReturn(transpiler& t, Context& ctx, const std::shared_ptr<jast::ReturnStmt>& s) {
  // `return switch (...) {...};` becomes the translated switch itself, with no target passed, and
  // this branch adds no return node around it. The assignment form in handleStatementExpression
  // calls the same function with the assigned name instead.
  if (s->Expression != nullptr && s->Expression->kind == jast::Kind::SwitchExpr) {
    statementResult r = handleSwitchExpressionStatement(t, ctx, jast::As<jast::SwitchExpr>(s->Expression), nullptr);
    if (r.err != nullptr) return r;
    return {r.statement, coverageNode(*s, {r.coverage}), nullptr};
  }
  auto n = ranged<mast::StatementReturn>(t, ctx, *s);
  coverageList children;
  if (s->Expression != nullptr) {
    // A lambda or method reference takes the method's result type as its
    // target.
    mast::TypePtr target;
    // With no single result type to offer, target stays null and the expression is translated
    // without one.
    if (isFunctionalExpression(s->Expression)) {
      auto f = t.Scope->Function();
      if (!f.ok()) return failed(f.err);
      if (f.value->Returns.size() == 1 && f.value->Returns[0] != nullptr) target = f.value->Returns[0]->Type;
    }
    auto value = target != nullptr ? handleExpressionWithParent(t, ctx, s->Expression, target)
                                   : handleExpression(t, ctx, s->Expression);
    if (value.err != nullptr) return failed(value.err);
    n->Returns.push_back(value.expression);
    children.push_back(value.coverage);
  }
  // Looked up for a bare return as well, since `return;` in a constructor also has to hand back
  // the object.
  auto f = t.Scope->Function();
  if (!f.ok()) return failed(f.err);
  // A constructor returns the object it built.
  if (f.value->Modifier.IsConstructor()) n->Returns = {mast::InSlot(jast::ThisIdentifier)};
  return {n, coverageNode(*s, std::move(children)), nullptr};
}

// Rewrites `assert c : m;` as `if (!c) { throw new AssertionError(m); }`. The message is
// translated into the constructor's argument, so it is evaluated inside the if, when the condition
// is false.
statementResult handleStatementAssert(transpiler& t, Context& ctx, const std::shared_ptr<jast::AssertStmt>& s) {
  auto condition = handleExpression(t, ctx, s->Check);
  if (condition.err != nullptr) return failed(condition.err);
  auto type = condition.expression->ExpressionType(*t.Scope);
  if (!type.ok()) return failed(type.err);
  // The condition is negated with Not below, so its type has to be the primitive boolean. An
  // expression whose model type is something else is refused here rather than wrapped in a
  // negation that does not fit.
  auto primitive = std::dynamic_pointer_cast<mast::TypePrimitive>(type.value);
  if (primitive == nullptr || primitive->Kind != mast::TypePrimitiveKind::Bool) {
    return failed(declarationError(errs::NewInternalError(errs::ErrNotABooleanType, condition.expression)));
  }
  coverageList children{condition.coverage};
  // Stays empty for an assert without a message, and the lookup below then asks for the
  // constructor without arguments.
  mast::Expressions arguments;
  if (s->Message != nullptr) {
    auto message = handleExpression(t, ctx, s->Message);
    if (message.err != nullptr) return failed(message.err);
    arguments.push_back(message.expression);
    children.push_back(message.coverage);
  }
  // The call is built from the arguments and type arguments the lookup returns, not from the local
  // list passed in, so whatever the lookup settled about them reaches the call.
  resolvedCall constructor = t.getConstructor("java/lang/AssertionError", {}, arguments);
  if (constructor.err != nullptr) return failed(constructor.err);
  // A lookup can end without an error and still have found nothing; without this test the next
  // step would read the name of a null function.
  if (constructor.function == nullptr) {
    return failed(errs::NewInternalError(errs::ErrUnknownFunction, base::MakeData("java/lang/AssertionError")));
  }
  auto call = std::make_shared<mast::Call>();
  call->Function = mast::NewIdentifier(constructor.function->Name);
  call->TypeArguments = constructor.typeArguments;
  call->Arguments = constructor.arguments;
  auto raise = std::make_shared<mast::Throw>();
  raise->Expression = call;
  auto body = std::make_shared<mast::StatementBlock>();
  body->List.push_back(raise);
  auto negated = std::make_shared<mast::ExpressionUnary>();
  negated->Operator = mast::ExpressionUnaryOperatorKind::Not;
  negated->X = condition.expression;
  auto n = std::make_shared<mast::StatementIf>();
  n->Condition = negated;
  n->Body = body;
  return {n, coverageNode(*s, std::move(children)), nullptr};
}

// Translates `this(...)` and `super(...)`. Both need the struct whose constructor is meant and the
// type arguments to call it with; they differ in where these come from. The arguments are
// translated after the type is known to exist.
statementResult handleExplicitConstructorCall(transpiler& t, Context& ctx,
                                              const std::shared_ptr<jast::ExplicitConstructorInvocationStmt>& s) {
  // Explicit type arguments, as in `<T>this(x)`, and a qualified call, as in `outer.super(x)`, are
  // refused.
  if (!s->TypeArguments.empty() || s->Expression != nullptr) return failed(unsupported(*s));
  mast::TypeStructPtr type;
  mast::Types typeArguments;
  if (s->IsThis) {
    // The innermost type being translated is at the back of TypeStack. It has to be a struct, and
    // not an interface, since an interface has no constructors to call.
    if (t.TypeStack.empty()) return failed(errs::NewInternalError(errs::ErrNotATypeStruct));
    type = std::dynamic_pointer_cast<mast::TypeStruct>(t.TypeStack.back());
    if (type == nullptr) return failed(errs::NewInternalError(errs::ErrNotATypeStruct));
    if (type->IsInterface()) return failed(errs::NewInternalError(errs::ErrUnexpectedInterface, type));
    // Inside its own class a generic type is instantiated with its own parameters: in `class
    // Box<T>`, `this(x)` calls the constructor with T itself.
    typeArguments = convertTypeParametersToTypeReferences(type->TypeParameters);
  } else {
    // For `super(...)` the arguments come from the extends clause: `extends Base<String>` passes
    // String. A parent with no generic instance leaves typeArguments empty.
    mast::GenericInstanceAndStruct parent = t.parentOfCurrentType();
    if (parent.err != nullptr) return failed(parent.err);
    type = parent.structure;
    if (parent.instance != nullptr) typeArguments = parent.instance->TypeArguments;
  }
  // Reached when the parent lookup reports no error but has no struct either. The `this` branch
  // has already refused a null type.
  if (type == nullptr) return failed(errs::NewInternalError(errs::ErrMissingType, base::MakeData("super")));
  argumentsResult arguments = handleArguments(t, ctx, s->Arguments);
  if (arguments.err != nullptr) return failed(arguments.err);
  auto assignment = t.assignmentToConstructorCall(type, typeArguments, arguments.arguments, s->IsThis);
  if (!assignment.ok()) return failed(assignment.err);
  return {assignment.value, coverageNode(*s, std::move(arguments.coverage)), nullptr};
}

// Whether evaluating the expression twice reads the same value and changes
// nothing: names, literals, this, field reads of such and their nil checks.
bool isStable(const mast::ExpressionPtr& e) {
  // A missing part has nothing to evaluate and counts as stable.
  if (e == nullptr) return true;
  switch (e->KindId()) {
    case mast::NodeKind::Identifier:
    case mast::NodeKind::Literal:
    case mast::NodeKind::Nil:
      return true;
    case mast::NodeKind::ExpressionSelect:
      return isStable(std::static_pointer_cast<mast::ExpressionSelect>(e)->Element);
    // Increments and decrements are unary expressions as well, so the operator decides: besides
    // the two nil operators, a unary expression is treated as unstable.
    case mast::NodeKind::ExpressionUnary: {
      auto u = std::static_pointer_cast<mast::ExpressionUnary>(e);
      return (u->Operator == mast::ExpressionUnaryOperatorKind::EnsureNotNil ||
              u->Operator == mast::ExpressionUnaryOperatorKind::NeverNil) &&
             isStable(u->X);
    }
    // The answer errs towards unstable. In `a[i + 1] += 2` the index is a binary expression, which
    // is not listed above, so it is put in a temporary although adding has no effect of its own.
    default:
      return false;
  }
}

// Looks at the parts a target is reached through, not at the target as a value: the array and the
// index, or the receiver of a field. A target of another form, such as a plain name, has no such
// parts and passes.
bool isStableTarget(const mast::ExpressionPtr& target) {
  if (auto index = std::dynamic_pointer_cast<mast::ExpressionIndex>(target)) {
    return isStable(index->Element) && isStable(index->Index);
  }
  if (auto select = std::dynamic_pointer_cast<mast::ExpressionSelect>(target)) return isStable(select->Element);
  return true;
}

ErrorPtr errTargetEvaluatedTwice() {
  return errs::NewInternalError(
      errs::ErrUnsupportedASTNode,
      base::MakeData("compound assignment inside an expression whose target has side effects"));
}

// The target of a compound assignment, whose array or receiver and index
// are evaluated once: what is not stable goes into a temporary whose
// declaration is added to declarations.
struct onceTarget {
  // The original target when it is already stable, else a copy that reads from the temporaries.
  // Null when err is set.
  mast::ExpressionPtr target;
  // In the order they were made; they have to run before the assignment that uses target.
  mast::NodeList<mast::Statement> declarations;
  ErrorPtr err;
};

// `a[next()] += 2` becomes `t = next(); a[t] = a[t] + 2`, and `find().count += 1` becomes `t =
// find(); t.count = t.count + 1`. Without the temporary, the call would stand on both sides of the
// assignment and run twice.
onceTarget evaluateTargetOnce(transpiler& t, const mast::ExpressionPtr& target) {
  onceTarget out{target, {}, nullptr};
  // A value stored in a temporary; a nil check stays on the temporary.
  auto hoist = [&](const mast::ExpressionPtr& e) -> base::Result<mast::ExpressionPtr> {
    if (isStable(e)) return e;
    mast::ExpressionPtr value = e;
    std::shared_ptr<mast::ExpressionUnary> check;
    // A nil check around a call, written check(f()), is taken apart into `t = f()` and check(t).
    // The temporary holds the unchecked value, and the copied target keeps the check with the same
    // operator.
    if (auto u = std::dynamic_pointer_cast<mast::ExpressionUnary>(e);
        u != nullptr && u->Operator == mast::ExpressionUnaryOperatorKind::EnsureNotNil) {
      check = u;
      value = u->X;
    }
    auto temporary = mast::TemporaryVariable(*t.Scope, value);
    if (!temporary.ok()) return temporary.err;
    // The declaration does not pass through handleStatement, which applies this step to the
    // statements it returns, so it is applied here. A null value in a successful result means that
    // nothing was replaced and the original declaration is kept.
    auto replaced = insertImplicitJavaCodeNode(t, temporary.value.declaration);
    if (!replaced.ok()) return replaced.err;
    out.declarations.push_back(replaced.value != nullptr ? std::dynamic_pointer_cast<mast::Statement>(replaced.value)
                                                         : mast::StatementPtr(temporary.value.declaration));
    if (out.declarations[out.declarations.size() - 1] == nullptr) {
      return ErrorPtr(errs::NewInternalError(errs::ErrNotAStatement, replaced.value));
    }
    if (check == nullptr) return mast::ExpressionPtr(temporary.value.identifier);
    auto checked = std::make_shared<mast::ExpressionUnary>();
    checked->Operator = check->Operator;
    checked->X = temporary.value.identifier;
    return mast::ExpressionPtr(checked);
  };
  if (isStableTarget(target)) return out;
  if (auto index = std::dynamic_pointer_cast<mast::ExpressionIndex>(target)) {
    // The array is hoisted before the index. When both need a temporary, the declarations are in
    // the order in which Java evaluates the two.
    auto element = hoist(index->Element);
    if (!element.ok()) return {nullptr, {}, element.err};
    auto position = hoist(index->Index);
    if (!position.ok()) return {nullptr, {}, position.err};
    // A new node is built and the old target is left as it was. It keeps the source range, so
    // messages about the assignment still point at the written target.
    auto copy = std::make_shared<mast::ExpressionIndex>();
    copy->SetCompactFileRange(index->EmbeddedCompactFileRange());
    copy->Element = element.value;
    copy->Index = position.value;
    out.target = copy;
  } else if (auto select = std::dynamic_pointer_cast<mast::ExpressionSelect>(target)) {
    auto element = hoist(select->Element);
    if (!element.ok()) return {nullptr, {}, element.err};
    auto copy = std::make_shared<mast::ExpressionSelect>();
    copy->SetCompactFileRange(select->EmbeddedCompactFileRange());
    copy->Element = element.value;
    copy->Selector = select->Selector;
    out.target = copy;
  }
  return out;
}

// An assignment as a statement. A compound assignment reads and writes one
// element: an array, receiver or index with side effects is evaluated once,
// into temporaries declared in a block of their own (only where a block may
// stand, else the assignment is refused rather than run its target twice).
statementResult handleAssignment(transpiler& t, Context& ctx, const std::shared_ptr<jast::AssignExpr>& e,
                                 bool blockAllowed) {
  // The target is translated before the value, and a lambda or method reference then gets the
  // target's type to be read against, as in `task = () -> run()`.
  auto target = handleExpressionTarget(t, ctx, e->Target);
  if (target.err != nullptr) return failed(target.err);
  expressionResult value;
  if (isFunctionalExpression(e->Value)) {
    auto type = target.expression->ExpressionType(*t.Scope);
    if (!type.ok()) return failed(type.err);
    value = handleExpressionWithParent(t, ctx, e->Value, type.value);
  } else {
    value = handleExpression(t, ctx, e->Value);
  }
  if (value.err != nullptr) return failed(value.err);
  auto coverage = coverageNode(*e, {target.coverage, value.coverage});
  // A plain `=` writes its target once and does not read it, so it can be used as it stands. The
  // target is examined for compound operators alone.
  onceTarget once{target.expression, {}, nullptr};
  if (e->Operator != jast::AssignExprOperator::Assign) {
    once = evaluateTargetOnce(t, target.expression);
    if (once.err != nullptr) return failed(once.err);
    // In expression position the result has to be a single expression, which a block with
    // declarations is not.
    if (!once.declarations.empty() && !blockAllowed) return failed(errTargetEvaluatedTwice());
  }
  auto assignment = buildAssignment(t, ctx, *e, once.target, value.expression);
  if (!assignment.ok()) return failed(assignment.err);
  // The common case: one assignment and no block. The implicit step is left to handleStatement, or
  // to whoever asked for the assignment as an expression.
  if (once.declarations.empty()) {
    auto statement = std::dynamic_pointer_cast<mast::Statement>(assignment.value);
    if (statement == nullptr) return failed(errs::NewInternalError(errs::ErrNotAStatement, assignment.value));
    return {statement, coverage, nullptr};
  }
  // The block is not passed to the implicit step: the assignment gets it
  // here.
  auto stepped = implicitExpression(t, assignment.value);
  if (!stepped.ok()) return failed(stepped.err);
  auto statement = std::dynamic_pointer_cast<mast::Statement>(stepped.value);
  if (statement == nullptr) return failed(errs::NewInternalError(errs::ErrNotAStatement, stepped.value));
  auto block = ranged<mast::StatementBlock>(t, ctx, *e);
  // The temporaries come first and the assignment last. Being in a block of their own, their names
  // do not mix with the statements around it.
  block->List = once.declarations;
  block->List.push_back(statement);
  return {block, coverage, nullptr};
}
}  // namespace

// Offers the stability test to code outside this file: null means that the target may be written
// out twice, once to read and once to write.
ErrorPtr verifyCompoundTargetInExpression(const mast::ExpressionPtr& target) {
  return isStableTarget(target) ? nullptr : errTargetEvaluatedTwice();
}

// The location is set when the node has a source range and left unset otherwise. Children are
// taken as given, null entries included: a variable without a name passes one, so a reader of the
// list has to expect them.
std::shared_ptr<location::Statement> coverageNode(const jast::Node& node,
                                                  std::vector<std::shared_ptr<location::Statement>> children) {
  auto c = std::make_shared<location::Statement>();
  if (node.Range.has_value()) c->Location = node.Range->Location();
  if (!children.empty()) c->Statements = std::move(children);
  return c;
}

// Handlers call this again for the statements nested in them, so inner statements have passed the
// implicit step below before the outer one is built. The loops and the switch statement go through
// handleBreakable, which keeps BreakableDepth in step with what a plain break ends.
statementResult handleStatement(transpiler& t, Context& ctx, const jast::StatementPtr& s) {
  if (s == nullptr) return failed(errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("no statement")));
  statementResult r;
  switch (s->kind) {
    // The block's result has members of its own and is copied over, so that blocks take the same
    // error and implicit step as the other statements.
    case jast::Kind::BlockStmt: {
      blockResult b = handleBlock(t, ctx, jast::As<jast::BlockStmt>(s));
      r = {b.block, b.coverage, b.err};
      break;
    }
    case jast::Kind::EmptyStmt:
      r = {ranged<mast::StatementBlock>(t, ctx, *s), coverageNode(*s), nullptr};
      break;
    case jast::Kind::ExpressionStmt:
      r = handleStatementExpression(t, ctx, jast::As<jast::ExpressionStmt>(s)->Expression);
      break;
    case jast::Kind::IfStmt:
      r = handleStatementIf(t, ctx, jast::As<jast::IfStmt>(s));
      break;
    case jast::Kind::WhileStmt:
      // The lambda captures by reference, which works because handleBreakable calls it before
      // returning and does not keep it.
      r = handleBreakable(t, [&] { return handleStatementWhile(t, ctx, jast::As<jast::WhileStmt>(s)); });
      break;
    case jast::Kind::DoStmt:
      r = handleBreakable(t, [&] { return handleStatementDo(t, ctx, jast::As<jast::DoStmt>(s)); });
      break;
    case jast::Kind::BreakStmt:
      r = handleStatementBranch(t, ctx, *s, jast::As<jast::BreakStmt>(s)->Label, "break");
      break;
    case jast::Kind::ContinueStmt:
      r = handleStatementBranch(t, ctx, *s, jast::As<jast::ContinueStmt>(s)->Label, "continue");
      break;
    case jast::Kind::ReturnStmt:
      r = handleStatementReturn(t, ctx, jast::As<jast::ReturnStmt>(s));
      break;
    case jast::Kind::AssertStmt:
      r = handleStatementAssert(t, ctx, jast::As<jast::AssertStmt>(s));
      break;
    case jast::Kind::ExplicitConstructorInvocationStmt:
      r = handleExplicitConstructorCall(t, ctx, jast::As<jast::ExplicitConstructorInvocationStmt>(s));
      break;
    case jast::Kind::ForStmt:
      r = handleBreakable(t, [&] { return handleStatementFor(t, ctx, jast::As<jast::ForStmt>(s)); });
      break;
    case jast::Kind::ForEachStmt:
      r = handleBreakable(t, [&] { return handleStatementForEach(t, ctx, jast::As<jast::ForEachStmt>(s)); });
      break;
    case jast::Kind::SwitchStmt:
      r = handleBreakable(t, [&] { return handleStatementSwitch(t, ctx, jast::As<jast::SwitchStmt>(s)); });
      break;
    case jast::Kind::TryStmt:
      r = handleStatementTry(t, ctx, jast::As<jast::TryStmt>(s));
      break;
    case jast::Kind::ThrowStmt:
      r = handleStatementThrow(t, ctx, jast::As<jast::ThrowStmt>(s));
      break;
    case jast::Kind::LabeledStmt:
      r = handleStatementLabeled(t, ctx, jast::As<jast::LabeledStmt>(s));
      break;
    case jast::Kind::LocalClassDeclarationStmt:
      r = handleStatementLocalClass(t, ctx, jast::As<jast::LocalClassDeclarationStmt>(s));
      break;
    default:
      return failed(unsupported(*s));
  }
  if (r.err != nullptr) return failed(r.err);
  // A handler may succeed without producing a statement. The result, with its coverage, is
  // returned as it is, since there is nothing to apply the implicit step to.
  if (r.statement == nullptr) return r;
  // A null value means that the statement stays. A replacement has to be a statement too, because
  // it takes the place of the original in the enclosing list or body.
  auto replaced = insertImplicitJavaCodeNode(t, r.statement);
  if (!replaced.ok()) return failed(replaced.err);
  if (replaced.value != nullptr) {
    auto statement = std::dynamic_pointer_cast<mast::Statement>(replaced.value);
    if (statement == nullptr) return failed(errs::NewInternalError(errs::ErrNotAStatement, replaced.value));
    r.statement = statement;
  }
  return r;
}

// A null block gives an empty result without an error, so a caller that may pass one has to test
// the block and not just err.
blockResult handleBlock(transpiler& t, Context& ctx, const std::shared_ptr<jast::BlockStmt>& block) {
  if (block == nullptr) return {};
  auto n = ranged<mast::StatementBlock>(t, ctx, *block);
  if (block->Statements.empty()) return {n, coverageNode(*block), nullptr};
  statementsResult statements;
  // The statements are translated inside a scope of their own, where the variables they declare
  // are bound. The result is carried out through the captured variable, and the error through the
  // lambda's return value.
  ErrorPtr err = t.Scope->Scoped([&] {
    statements = handleStatements(t, ctx, block->Statements);
    return statements.err;
  });
  if (err != nullptr) return {nullptr, nullptr, err};
  n->List = std::move(statements.statements);
  return {n, coverageNode(*block, std::move(statements.coverage)), nullptr};
}

namespace {

// `T x = switch (...) {...};` as the declaration of x with its zero value
// and the assignment of the switch expression to x; none for any other
// statement (`var x = switch ...` has no type to declare x with first).
std::optional<std::pair<jast::StatementPtr, jast::StatementPtr>> declarationOfASwitchValue(
    const jast::StatementPtr& s) {
  // The tests narrow down to one typed variable with a name and a switch expression as its
  // initializer. `int a = 1, b = switch ...` declares two variables, so it is not taken apart here
  // and goes the ordinary way.
  if (s == nullptr || s->kind != jast::Kind::ExpressionStmt) return std::nullopt;
  auto e = jast::As<jast::ExpressionStmt>(s)->Expression;
  if (e == nullptr || e->kind != jast::Kind::VariableDeclarationExpr) return std::nullopt;
  auto declaration = jast::As<jast::VariableDeclarationExpr>(e);
  if (declaration->Variables.size() != 1) return std::nullopt;
  const auto& variable = declaration->Variables.front();
  if (variable == nullptr || variable->Initializer == nullptr ||
      variable->Initializer->kind != jast::Kind::SwitchExpr || variable->Type == nullptr ||
      variable->Type->kind == jast::Kind::VarType || variable->Name == nullptr) {
    return std::nullopt;
  }
  // The variable is assigned once, in the switch: a final one is declared
  // without final.
  auto declared = std::make_shared<jast::VariableDeclarationExpr>();
  declared->Range = declaration->Range;
  for (const auto& m : declaration->Modifiers) {
    if (m != nullptr && m->Keyword != jast::ModifierKeyword::Final) declared->Modifiers.push_back(m);
  }
  auto uninitialized = std::make_shared<jast::VariableDeclarator>();
  uninitialized->Range = variable->Range;
  uninitialized->Type = variable->Type;
  uninitialized->Name = variable->Name;
  declared->Variables.push_back(uninitialized);
  auto declaredStatement = std::make_shared<jast::ExpressionStmt>();
  declaredStatement->Range = variable->Name->Range;
  declaredStatement->Expression = declared;

  // The target has to be a NameExpr and the operator a plain Assign: this is the form that
  // handleStatementExpression recognises and turns into a switch that assigns the name in its
  // cases.
  auto name = std::make_shared<jast::NameExpr>();
  name->Range = variable->Name->Range;
  name->Name = variable->Name;
  auto assign = std::make_shared<jast::AssignExpr>();
  assign->Range = variable->Range;
  assign->Target = name;
  assign->Value = variable->Initializer;
  assign->Operator = jast::AssignExprOperator::Assign;
  auto assignStatement = std::make_shared<jast::ExpressionStmt>();
  assignStatement->Range = variable->Initializer->Range;
  assignStatement->Expression = assign;
  return std::make_pair(jast::StatementPtr(declaredStatement), jast::StatementPtr(assignStatement));
}

}  // namespace

// Translates a statement list in order and stops at the first error, dropping what was collected.
// The statement and coverage lists need not have the same length: a source statement adds one
// coverage entry but may give several model statements.
statementsResult handleStatements(transpiler& t, Context& ctx, const std::vector<jast::StatementPtr>& statements) {
  statementsResult out;
  bool flowEnded = false;
  for (const auto& s : statements) {
    if (auto parts = declarationOfASwitchValue(s)) {
      flowEnded = false;
      // The declaration goes first because it binds the name in the scope; the switch translated
      // next refers to it.
      statementResult declared = handleStatement(t, ctx, parts->first);
      if (declared.err != nullptr) return {{}, {}, declared.err};
      statementResult assigned = handleStatement(t, ctx, parts->second);
      if (assigned.err != nullptr) return {{}, {}, assigned.err};
      out.statements.push_back(declared.statement);
      out.statements.push_back(assigned.statement);
      // Both halves come from one source statement, so they are gathered under a single coverage
      // node.
      out.coverage.push_back(coverageNode(*s, {declared.coverage, assigned.coverage}));
      continue;
    }
    // An empty statement right after a return, throw, break or continue
    // (`return x;;`, which javac calls unreachable) is left out, so that the
    // body still ends with the return; elsewhere it is an empty block.
    if (s != nullptr && s->kind == jast::Kind::EmptyStmt && flowEnded) continue;
    // A skipped empty statement does not reach this line, so flowEnded stays true and in `return
    // x;;;` both extra semicolons are dropped. Another statement sets it anew from its own kind.
    flowEnded = s != nullptr && (s->kind == jast::Kind::ReturnStmt || s->kind == jast::Kind::ThrowStmt ||
                                 s->kind == jast::Kind::BreakStmt || s->kind == jast::Kind::ContinueStmt);
    statementResult r = handleStatement(t, ctx, s);
    if (r.err != nullptr) return {{}, {}, r.err};
    // The split happens after the whole declaration has been translated and its variables are
    // bound, so it rearranges finished nodes and does not touch the scope.
    for (const auto& part : splitDeclaration(r.statement)) out.statements.push_back(part);
    out.coverage.push_back(r.coverage);
  }
  return out;
}

// Takes `int a = 1, b = a + 1;` apart into `int a = 1` and `int b = a + 1`, in the same order,
// since b may read a. The parts share the modifier and range of the whole.
mast::NodeList<mast::Statement> splitDeclaration(const mast::StatementPtr& statement) {
  mast::NodeList<mast::Statement> out;
  auto d = std::dynamic_pointer_cast<mast::StatementDeclaration>(statement);
  // Something that is not a declaration, declares fewer than two names, or whose three lists
  // differ in length is returned as a single entry. The length test also guards the indexing
  // below.
  if (d == nullptr || d->Name.size() < 2 || d->Type.size() != d->Name.size() || d->Value.size() != d->Name.size()) {
    out.push_back(statement);
    return out;
  }
  for (size_t i = 0; i < d->Name.size(); ++i) {
    auto part = std::make_shared<mast::StatementDeclaration>();
    part->SetCompactFileRange(d->EmbeddedCompactFileRange());
    part->Modifier = d->Modifier;
    part->Name.push_back(d->Name[i]);
    part->Type.push_back(d->Type[i]);
    part->Value.push_back(d->Value[i]);
    out.push_back(part);
  }
  return out;
}

statementResult handleStatementExpression(transpiler& t, Context& ctx, const jast::ExpressionPtr& e) {
  if (e == nullptr) return failed(errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("no expression")));
  switch (e->kind) {
    case jast::Kind::MethodCallExpr:
    case jast::Kind::ObjectCreationExpr: {
      // Dispatched without the expression's implicit step: the statement
      // gets it from the statement dispatcher.
      expressionResult r = handleExpressionWithoutImplicitStep(t, ctx, e);
      if (r.err != nullptr) return failed(r.err);
      // A call whose result is typed back as its argument's class (a null
      // check) stands as the call alone when the result is dropped.
      if (auto cast = std::dynamic_pointer_cast<mast::ExpressionCast>(r.expression);
          cast != nullptr && std::dynamic_pointer_cast<mast::Call>(cast->X) != nullptr) {
        r.expression = cast->X;
      }
      // The model has to accept the expression as a statement on its own, as it does for a call.
      // If the translation gave something else, such as a bare value, the cast yields null and
      // that is an error.
      auto statement = std::dynamic_pointer_cast<mast::Statement>(r.expression);
      if (statement == nullptr) return failed(errs::NewInternalError(errs::ErrNotAStatement, r.expression));
      return {statement, r.coverage, nullptr};
    }
    case jast::Kind::AssignExpr: {
      auto a = jast::As<jast::AssignExpr>(e);
      // `x = switch (...) {...}`: the name is assigned in each case.
      if (a->Operator == jast::AssignExprOperator::Assign && a->Value != nullptr &&
          a->Value->kind == jast::Kind::SwitchExpr && a->Target != nullptr && a->Target->kind == jast::Kind::NameExpr) {
        // This route is for a plain name. With a compound operator or another target, as in
        // `this.x = switch ...`, the assignment goes on to handleAssignment.
        statementResult r = handleSwitchExpressionStatement(t, ctx, jast::As<jast::SwitchExpr>(a->Value), a->Target);
        if (r.err != nullptr) return r;
        return {r.statement, coverageNode(*e, {r.coverage}), nullptr};
      }
      // In statement position a block may stand, so a compound target with side effects can be
      // given its temporaries.
      return handleAssignment(t, ctx, a, true);
    }
    case jast::Kind::VariableDeclarationExpr:
      return handleExpressionVariableDeclaration(t, ctx, jast::As<jast::VariableDeclarationExpr>(e));
    case jast::Kind::UnaryExpr: {
      auto u = jast::As<jast::UnaryExpr>(e);
      auto operand = handleExpression(t, ctx, u->Expression);
      if (operand.err != nullptr) return failed(operand.err);
      // Only increments and decrements stand as statements.
      using M = mast::ExpressionUnaryOperatorKind;
      const M op = unaryOperator(u->Operator);
      // Another operator would compute a value that the statement drops, which Java does not
      // accept as a statement either, so it is refused with the operator's spelling.
      if (op != M::PreIncrement && op != M::PreDecrement && op != M::PostIncrement && op != M::PostDecrement) {
        return failed(errs::NewInternalError(errs::ErrUnsupportedOperator,
                                             base::MakeData(std::string(jast::String(u->Operator)))));
      }
      auto n = ranged<mast::ExpressionUnary>(t, ctx, *u);
      n->Operator = op;
      n->X = operand.expression;
      return {n, coverageNode(*u, {operand.coverage}), nullptr};
    }
    default:
      return failed(unsupported(*e));
  }
}

// An assignment used for its value, like the inner one in `a = b = 3`. Because no block is
// allowed, success gives the assignment node itself, which serves as a statement and as an
// expression; the cast turns it back into the latter.
expressionResult handleStatementExpressionAssign(transpiler& t, Context& ctx,
                                                 const std::shared_ptr<jast::AssignExpr>& e) {
  statementResult r = handleAssignment(t, ctx, e, false);
  if (r.err != nullptr) return {nullptr, nullptr, r.err};
  auto expression = std::dynamic_pointer_cast<mast::Expression>(r.statement);
  if (expression == nullptr) return {nullptr, nullptr, errs::NewInternalError(errs::ErrNotAnExpression, r.statement)};
  return {expression, r.coverage, nullptr};
}

// Builds `x = v`, or writes the compound form out as `x = x op v`. It trusts the caller to have
// dealt with a target that has side effects.
base::Result<mast::ExpressionPtr> buildAssignment(transpiler& t, Context& ctx, const jast::AssignExpr& e,
                                                  const mast::ExpressionPtr& target, const mast::ExpressionPtr& value) {
  auto n = ranged<mast::ExpressionBinary>(t, ctx, e);
  n->Operator = mast::ExpressionBinaryOperatorKind::Assign;
  n->X = target;
  if (e.Operator == jast::AssignExprOperator::Assign) {
    n->Y = value;
    return mast::ExpressionPtr(n);
  }
  // Maps the compound operator to its binary one, as `+=` to plus. One without a row is refused.
  auto row = assignExprOperators.find(e.Operator);
  if (row == assignExprOperators.end()) {
    return ErrorPtr(
        errs::NewInternalError(errs::ErrUnsupportedOperator, base::MakeData(std::string(jast::String(e.Operator)))));
  }
  auto operation = ranged<mast::ExpressionBinary>(t, ctx, e);
  operation->Operator = row->second;
  // The same target node now stands on both sides of the assignment, to be read here and written
  // above. That is why handleAssignment passes a target whose parts are stable.
  operation->X = target;
  operation->Y = value;
  mast::ExpressionPtr y = operation;
  // The operation is nested in the assignment, so it gets its implicit step here, before the types
  // are compared: the replacement may have another type than the bare operation. It has to be an
  // expression, as it becomes the right-hand side.
  auto replaced = insertImplicitJavaCodeNode(t, operation);
  if (!replaced.ok()) return replaced.err;
  if (replaced.value != nullptr) {
    y = std::dynamic_pointer_cast<mast::Expression>(replaced.value);
    if (y == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrNotAnExpression, replaced.value));
  }
  // Java narrows the promoted result back to the target's type: b += 1 on
  // a byte is b = (byte) (b + 1), and c += 1 on a char stays a char.
  auto targetType = mast::ExpressionPrimitiveType(*t.Scope, target);
  if (!targetType.ok()) return targetType.err;
  auto resultType = mast::ExpressionPrimitiveType(*t.Scope, y);
  if (!resultType.ok()) return resultType.err;
  auto numeric = [](const mast::TypePrimitivePtr& p) {
    return p != nullptr && (p->Kind == mast::TypePrimitiveKind::Int || p->Kind == mast::TypePrimitiveKind::Char ||
                            p->Kind == mast::TypePrimitiveKind::Float);
  };
  // Size and Unsigned matter as well as Kind, since byte and int differ just in their width. For
  // `i += 1.5` on an int, the kinds are Int and Float and the sum is cast back to int; for `i +=
  // 1` the types agree and no cast is added.
  if (const auto& l = targetType.value, &r = resultType.value;
      numeric(l) && numeric(r) && (l->Kind != r->Kind || l->Size != r->Size || l->Unsigned != r->Unsigned)) {
    auto cast = std::make_shared<mast::ExpressionCast>();
    cast->X = y;
    cast->Type = l;
    y = cast;
  }
  n->Y = y;
  return mast::ExpressionPtr(n);
}

namespace {

// The common error of the refusals below; the variable's name and the reason are added as data.
const ErrorPtr ErrVarWithoutType = base::NewError("unsupported local variable declared with var");

// The initializer is already translated when this is returned. The caller uses expression and
// coverage as they are and must not translate the initializer a second time.
struct inferredVariable {
  mast::ExpressionPtr expression;
  mast::TypePtr type;
  std::shared_ptr<location::Statement> coverage;
};

// The initializer of a `var` variable and the type it gives the variable:
// a primitive, array or class type. An initializer whose type the model
// does not know as one of these (a null, a lambda, an array initializer,
// a text constant the model keeps as its own string) refuses the method.
base::Result<inferredVariable> inferLocalVariable(transpiler& t, Context& ctx, const jast::VariableDeclarator& d) {
  const std::string name = d.Name != nullptr ? d.Name->Identifier : "";
  auto refuse = [&](const std::string& why) {
    return ErrorPtr(errs::NewInternalError(ErrVarWithoutType, base::MakeData("var " + name + ": " + why)));
  };
  // The variable of a for-each loop has no initializer either, but the caller gives it the element
  // type and does not come here with it.
  if (d.Initializer == nullptr) return refuse("no initializer");
  // These forms take their type from the variable they are assigned to, so they have none to give.
  // They are refused before translation, which would lack a target.
  if (isFunctionalExpression(d.Initializer) || d.Initializer->kind == jast::Kind::ArrayInitializerExpr ||
      d.Initializer->kind == jast::Kind::NullLiteralExpr) {
    return refuse(std::string("initializer is a ") + std::string(jast::KindName(d.Initializer->kind)));
  }
  expressionResult initializer = handleExpression(t, ctx, d.Initializer);
  if (initializer.err != nullptr) return initializer.err;
  auto type = initializer.expression->ExpressionType(*t.Scope);
  if (!type.ok()) return type.err;
  mast::TypePtr typed = type.value;
  // Text the model keeps as its own string is a java.lang.String in Java.
  if (auto text = std::dynamic_pointer_cast<mast::TypePrimitive>(typed);
      text != nullptr && text->Kind == mast::TypePrimitiveKind::String) {
    // Builds the type node that a written `String` would give and resolves it by the usual route,
    // so `var s = "a"` and `String s = "a"` declare s with the same type.
    auto string = std::make_shared<jast::ClassOrInterfaceType>();
    string->Name = std::make_shared<jast::SimpleName>();
    string->Name->Identifier = "String";
    auto resolved = handleType(t, ctx, string);
    if (!resolved.ok()) return resolved.err;
    typed = resolved.value;
  }
  const bool known = typed != nullptr && (std::dynamic_pointer_cast<mast::TypePointer>(typed) != nullptr ||
                                          std::dynamic_pointer_cast<mast::TypeArray>(typed) != nullptr ||
                                          std::dynamic_pointer_cast<mast::TypeReference>(typed) != nullptr ||
                                          std::dynamic_pointer_cast<mast::TypeGenericInstance>(typed) != nullptr);
  auto primitive = std::dynamic_pointer_cast<mast::TypePrimitive>(typed);
  // A primitive is accepted unless it is the model's own string. After the step above, one can be
  // left just if resolving `String` gave it back.
  if (!known && (primitive == nullptr || primitive->Kind == mast::TypePrimitiveKind::String)) {
    return refuse("its type is not known (" + (typed != nullptr ? typed->String() : std::string("none")) + ")");
  }
  return inferredVariable{initializer.expression, typed, initializer.coverage};
}

}  // namespace

// Builds one declaration with three parallel lists: Name, Type and Value at the same index belong
// to one variable, so the loop appends to all three together. splitDeclaration relies on this.
statementResult handleExpressionVariableDeclaration(transpiler& t, Context& ctx,
                                                    const std::shared_ptr<jast::VariableDeclarationExpr>& e,
                                                    const mast::TypePtr& elementType) {
  auto n = ranged<mast::StatementDeclaration>(t, ctx, *e);
  modifierRow row;
  // final is the one keyword a local variable may carry here; the row tells handleModifier so.
  row.accepted = {jast::ModifierKeyword::Final};
  auto modifier = handleModifier(t, e->Modifiers, row, mast::Modifier());
  if (!modifier.ok()) return failed(modifier.err);
  n->Modifier = modifier.value;
  coverageList children;
  for (const auto& declarator : e->Variables) {
    coverageList parts;
    parts.push_back(declarator->Name != nullptr ? coverageNode(*declarator->Name) : nullptr);
    bool inferred = declarator->Type != nullptr && declarator->Type->kind == jast::Kind::VarType;
    // For `var` nothing is resolved yet: the result is a success holding null, filled in by one of
    // the two branches below.
    auto type = inferred ? base::Result<mast::TypePtr>(mast::TypePtr()) : handleType(t, ctx, declarator->Type);
    if (!type.ok()) return failed(type.err);
    mast::ExpressionPtr value;
    // In `for (var x : items)` the declarator has no initializer and the element type is passed
    // in. Clearing inferred sends it down the path of a typed variable without an initializer.
    if (inferred && elementType != nullptr && declarator->Initializer == nullptr) {
      type.value = elementType;
      inferred = false;
    }
    if (inferred) {
      // `var`: the variable takes the type of its initializer.
      auto typed = inferLocalVariable(t, ctx, *declarator);
      if (!typed.ok()) return failed(typed.err);
      value = typed.value.expression;
      type.value = typed.value.type;
      parts.push_back(typed.value.coverage);
    } else if (declarator->Initializer != nullptr) {
      // A lambda or method reference is translated against the declared type; other initializers
      // have a type of their own.
      expressionResult initializer = isFunctionalExpression(declarator->Initializer)
                                         ? handleExpressionWithParent(t, ctx, declarator->Initializer, type.value)
                                         : handleExpression(t, ctx, declarator->Initializer);
      if (initializer.err != nullptr) return failed(initializer.err);
      value = initializer.expression;
      parts.push_back(initializer.coverage);
      if (auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value)) {
        if (auto array = std::dynamic_pointer_cast<mast::TypeArray>(type.value)) {
          // The literal in `int[] a = {1, 2}` does not state its type, so it takes the declared
          // one. This is done for arrays whose elements are primitive; for others the literal
          // keeps the type it came with.
          auto primitive = mast::IsPrimitive(*t.Scope, array->Type);
          if (!primitive.ok()) return failed(primitive.err);
          if (primitive.value) composite->Type = type.value;
        }
      }
    } else if (auto primitive = std::dynamic_pointer_cast<mast::TypePrimitive>(type.value)) {
      // A variable without an initializer still gets a value: `int x;` is given the zero value of
      // its type, and one whose type is not primitive gets nil.
      auto zero = jast::ZeroValue(primitive);
      if (!zero.ok()) return failed(zero.err);
      auto literal = std::make_shared<mast::Literal>();
      literal->Type = primitive;
      literal->Value = zero.value;
      value = literal;
    } else {
      value = mast::InSlot(mast::defaultNil);
    }
    n->Name.push_back(declarator->Name != nullptr ? declarator->Name->Identifier : "");
    n->Type.push_back(type.value);
    n->Value.push_back(value);
    auto c = coverageNode(*declarator, std::move(parts));
    children.push_back(c);
    // Each variable is bound right after its own initializer, so that a
    // later declarator of the same declaration reads it.
    auto variable = std::make_shared<mast::Variable>();
    variable->Name = n->Name[n->Name.size() - 1];
    variable->Type = type.value;
    variable->Modifier = n->Modifier;
    variable->SetCompactFileRange(t.location(ctx, declarator->Range));
    // A name declared twice in one block is the source's error, which javac
    // refuses too: said as such, not as a failure of the translation.
    if (t.Scope->GetLocal(variable->Name) != nullptr) {
      return failed(std::make_shared<errs::Problem>(
          base::NewError(base::Format("variable %s is already defined in this block", variable->Name)), "",
          errs::ProblemSeverityError));
    }
    t.Scope->Add(variable->Name, variable);
  }
  return {n, coverageNode(*e, std::move(children)), nullptr};
}

}  // namespace quillmark::language::java::symbol
