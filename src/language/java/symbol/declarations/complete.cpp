// The last steps of every translated function: its body translated inside
// its own scope level, then types inferred, never-nil marks for this,
// verification, folding and the take-over of the folded function.
#include <unordered_set>

#include "language/java/ast/names.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/statements/statements.h"
#include "language/java/symbol/tables.h"
#include "model/ast/location/coverage.h"
#include "model/ast/operators.h"
#include "model/ast/predicates.h"
#include "model/ast/unify.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

// Puts a function on the call stack with a level of its own, and takes
// both away when it leaves scope.
class callLevel {
 public:
  // Tying Return to the destructor takes the level away on each early error return of the body
  // translation too, so the call stack stays balanced without work by the caller.
  callLevel(mast::Scope& scope, const mast::FunctionPtr& f) : scope_(scope) { scope_.Call(f); }
  ~callLevel() { scope_.Return(); }
  // A copy would call Return a second time for a single Call.
  callLevel(const callLevel&) = delete;
  callLevel& operator=(const callLevel&) = delete;

 private:
  mast::Scope& scope_;
};

mast::ExpressionPtr thisIdentifier() { return mast::InSlot(jast::ThisIdentifier); }

std::shared_ptr<mast::ExpressionUnary> neverNil(mast::ExpressionPtr x) {
  auto mark = std::make_shared<mast::ExpressionUnary>();
  mark->Operator = mast::ExpressionUnaryOperatorKind::NeverNil;
  mark->X = std::move(x);
  return mark;
}

}  // namespace

ErrorPtr handleScopedBlockStatement(transpiler& t, Context& ctx, const mast::FunctionPtr& f,
                                    const std::shared_ptr<jast::BlockStmt>& block) {
  // The entry is fetched before the scope level opens and must exist, because the coverage of the
  // translated block is stored in it at the end.
  std::shared_ptr<model::AnalyzeSymbol> symbol = t.Symbols.Get(f);
  if (symbol == nullptr || symbol->Symbol == nullptr) return errs::NewInternalError(errs::ErrUnknownNode, f);
  // The function is on the call stack while its body is translated (a
  // return statement converts its value to the function's result).
  callLevel level(*t.Scope, f);
  // A constructor declares no receiver that could stand for the object, so "this" is put into
  // scope as a variable of the first result's type, which is the class's own instance.
  if (f->Modifier.IsConstructor()) {
    auto self = std::make_shared<mast::Variable>();
    self->Name = "this";
    if (!f->Returns.empty()) self->Type = f->Returns[0]->Type;
    t.Scope->Add(self->Name, self);
  }
  // An entry of the same name at this level is removed first, so the function's own type parameter
  // is the one that the body resolves to.
  for (const auto& p : f->TypeParameters) {
    if (t.Scope->GetLocal(p->Name) != nullptr) t.Scope->UnsafeRemoveLocal(p->Name);
    t.Scope->Add(p->Name, p);
  }
  if (f->Receiver != nullptr) t.Scope->Add(f->Receiver->Name, f->Receiver);
  for (const auto& p : f->Parameters) t.Scope->Add(p->Name, p);
  blockResult body = handleBlock(t, ctx, block);
  if (body.err != nullptr) return body.err;
  // Neither block nor error counts as success: f->Body and the coverage block stay as they were.
  if (body.block == nullptr) return nullptr;
  f->Body = body.block;
  symbol->Symbol->CoverageStructure->Block = body.coverage;
  return nullptr;
}

// The order matters. Inference comes first, then the never-nil marks, so that verification and
// folding see both. A function without a body skips the first two steps but is still verified and
// folded.
completedFunction completeFunctionAndVerify(transpiler& t, const mast::FunctionPtr& f) {
  completedFunction out;
  if (f->Body != nullptr) {
    mast::NodePtr body = f->Body;
    if (auto err = inferBodyTypes(t, body)) return {{}, err};
    // Inference takes the body as a plain node and may hand back a different root, so it must be
    // shown to be a block again before f takes it.
    auto block = std::dynamic_pointer_cast<mast::StatementBlock>(body);
    if (block == nullptr) return {{}, errs::NewInternalError(errs::ErrNotAStatement, body)};
    f->Body = block;
  }
  // Static functions have no object to mark, and a constructor makes "this" itself in its body.
  // Initializers and shadow constructors get no marks here either.
  if (f->Body != nullptr && !f->Modifier.IsStatic() && !f->Modifier.IsConstructor() && !f->Modifier.IsInitializer() &&
      !jast::IsShadowConstructor(*f)) {
    auto current = t.currentType();
    if (!current.ok()) return {{}, current.err};
    mast::NodeList<mast::Statement> list;
    list.push_back(neverNil(thisIdentifier()));
    // In an inner class the enclosing instance, read through "this", is marked as well.
    if (t.outerTypeOfInnerClass(current.value) != nullptr) {
      auto outer = std::make_shared<mast::ExpressionSelect>();
      outer->Element = thisIdentifier();
      outer->Selector = std::string(jast::OuterIdentifier);
      list.push_back(neverNil(outer));
    }
    // The marks must come before the written statements: in an inner class a body [a, b] becomes
    // [mark this, mark outer, a, b].
    for (const auto& s : f->Body->List) list.push_back(s);
    f->Body->List = list;
  }
  if (auto err = mast::WalkVerify(*t.Scope, f)) return {{}, err};
  OptimizeAndVerifyResult optimized = OptimizeAndVerify(*t.Scope, f);
  // Problems are handed over before the error is looked at, so the caller can report them even
  // when folding failed.
  out.problems = optimized.problems;
  if (optimized.err != nullptr) {
    out.err = optimized.err;
    return out;
  }
  // The fields are copied into f instead of handing out the new function, because other tables
  // hold f by pointer; constructorOfShadow, for one, compares such pointers. After a critical
  // problem f keeps its unfolded form.
  if (!errs::HasCriticalProblem(out.problems) && optimized.function != nullptr) {
    const mast::Function& o = *optimized.function;
    f->Modifier = o.Modifier;
    f->Receiver = o.Receiver;
    f->Name = o.Name;
    f->TypeParameters = o.TypeParameters;
    f->Parameters = o.Parameters;
    f->Returns = o.Returns;
    f->Throws = o.Throws;
    f->Body = o.Body;
  }
  return out;
}

ErrorPtr inferBodyTypes(transpiler& t, mast::NodePtr& node) {
  if (auto err = mast::WalkInferTypes(*t.Scope, node, mast::InferZeroSizeType)) return err;
  // Generic parameters that inference left in the tree become references by name, so the body
  // doesn't carry their declarations. A null result leaves a node as it is.
  auto swapped = mast::Swap(node, t.Scope.get(),
                            [](mast::Scope*, const mast::NodePtr& n) -> base::Result<mast::NodePtr> {
                              auto p = std::dynamic_pointer_cast<mast::TypeGenericParameter>(n);
                              if (p == nullptr) return mast::NodePtr();
                              auto reference = std::make_shared<mast::TypeReference>();
                              reference->Name = p->Name;
                              return mast::NodePtr(reference);
                            });
  if (!swapped.ok()) return swapped.err;
  node = swapped.value;

  std::unordered_set<const mast::Node*> visited;
  return mast::Walk(node, t.Scope.get(), false, [&](mast::Scope*, const mast::NodePtr& n) -> std::pair<bool, ErrorPtr> {
    // A node may hang in the tree at several places; it is checked once, and its children are not
    // walked again.
    if (!visited.insert(n.get()).second) return {false, nullptr};
    auto call = std::dynamic_pointer_cast<mast::Call>(n);
    if (call == nullptr) return {true, nullptr};
    mast::FunctionLookup callee = t.Scope->GetFunctionWithEffectiveReceiver(call->Function);
    if (callee.err != nullptr) return {false, callee.err};
    // A nil list of type arguments is left alone, while an empty one is filled with Object, one
    // per type parameter of the constructor: two parameters give two arguments.
    if (callee.function != nullptr && callee.function->Modifier.IsConstructor() && !call->TypeArguments.IsNil() &&
        call->TypeArguments.empty()) {
      while (call->TypeArguments.size() < callee.function->TypeParameters.size()) {
        call->TypeArguments.push_back(convertPointerTypes(
            t, std::const_pointer_cast<mast::TypeReference>(jast::TypeReferenceClassJavaLangObject)));
      }
    }
    // This only tests. If ensureNotNil would still have to wrap the receiver, the translation left
    // out a needed check, and that is an internal error; the wrapped expression is dropped.
    if (callee.receiver != nullptr) {
      ensuredReceiver checked = ensureNotNil(t, callee.receiver);
      if (checked.err != nullptr) return {false, checked.err};
      if (checked.wrapped) return {false, errs::NewInternalError(ErrEnsureReceiversAreNotNil, call)};
    }
    return {true, nullptr};
  });
}

// Gives the expression back unchanged if it needs no nil check, and otherwise wraps it and sets
// the flag. A nilable x becomes EnsureNotNil(x) with true; passing that result in again returns it
// as it is with false, which inferBodyTypes relies on.
ensuredReceiver ensureNotNil(transpiler& t, const mast::ExpressionPtr& in) {
  auto type = in->ExpressionType(*t.Scope);
  if (!type.ok()) return {nullptr, false, type.err};
  auto nilable = mast::IsNilable(*t.Scope, type.value);
  if (!nilable.ok()) return {nullptr, false, nilable.err};
  if (!nilable.value) return {in, false, nullptr};
  // An expression that is already checked, or the address of something, needs no further check
  // even though its type is nilable.
  if (auto u = std::dynamic_pointer_cast<mast::ExpressionUnary>(in)) {
    if (u->Operator == mast::ExpressionUnaryOperatorKind::EnsureNotNil ||
        u->Operator == mast::ExpressionUnaryOperatorKindFromString("&")) {
      return {in, false, nullptr};
    }
  }
  if (auto call = std::dynamic_pointer_cast<mast::Call>(in)) {
    mast::FunctionLookup callee = t.Scope->GetFunctionWithEffectiveReceiver(call->Function);
    if (callee.err != nullptr) return {nullptr, false, callee.err};
    // A constructor call yields the object just made.
    if (callee.function != nullptr && callee.function->Modifier.IsConstructor()) return {in, false, nullptr};
  }
  if (std::dynamic_pointer_cast<mast::LiteralComposite>(in) != nullptr ||
      std::dynamic_pointer_cast<mast::Literal>(in) != nullptr) {
    return {in, false, nullptr};
  }
  if (auto id = std::dynamic_pointer_cast<mast::Identifier>(in); id != nullptr && id->Name == "this") {
    return {in, false, nullptr};
  }
  // A literal nil could never pass the check at run time, so it is refused here instead of being
  // wrapped.
  if (std::dynamic_pointer_cast<mast::Nil>(in) != nullptr) {
    return {nullptr, false, errs::NewInternalError(errs::ErrUnexpectedNil, in)};
  }
  auto wrapped = std::make_shared<mast::ExpressionUnary>();
  wrapped->Operator = mast::ExpressionUnaryOperatorKind::EnsureNotNil;
  wrapped->X = in;
  return {wrapped, true, nullptr};
}

}  // namespace quillmark::language::java::symbol
