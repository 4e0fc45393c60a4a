// The static initialisation a function depends on: collected from the types
// and callees its code reaches, run by the engine before the function's body.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "log/log.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/walk.h"
#include "symbolicexecution/execution.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;

namespace {

using Statements = std::vector<ast::StatementPtr>;

// What one collection run has seen; keyed by the node objects, never iterated.
struct Visited {
  std::set<ast::TypePtr> types;
  std::set<ast::FunctionPtr> functions;
};

base::Result<Statements> forFunction(ast::Scope& scope, const ast::FunctionPtr& function, Visited& visited);
base::Result<Statements> forType(ast::Scope& scope, const ast::TypePtr& type, Visited& visited);

void append(Statements& to, const Statements& more) { to.insert(to.end(), more.begin(), more.end()); }

// A type node in the sense of this collection: function literals are types of
// the model too, but hold no static initialisation of their own.
bool isTypeNode(const ast::NodePtr& n) {
  return n != nullptr && n->KindId() != ast::NodeKind::Function && dynamic_cast<ast::Type*>(n.get()) != nullptr;
}

std::shared_ptr<ast::Call> callOf(const ast::ExpressionPtr& function) {
  auto call = std::make_shared<ast::Call>();
  call->Function = function;
  return call;
}

// A call of a function literal whose body assigns the field's default value;
// the literal is marked a static initializer, which allows the assignment to
// the final field.
std::shared_ptr<ast::Call> staticFieldWrapper(const ast::Variable& field) {
  auto assignment = ast::NewAssignment(ast::NewIdentifier(field.Name), field.DefaultValue);
  auto body = std::make_shared<ast::StatementBlock>();
  body->List.push_back(assignment);
  auto wrapper = std::make_shared<ast::Function>();
  wrapper->Modifier = ast::Modifier(ast::ModifierInitializer | ast::ModifierStatic);
  wrapper->Name = "@@staticInitializerWrapper";
  wrapper->Body = body;
  return callOf(wrapper);
}

bool needsComputedDefault(const ast::Variable& v) {
  if (!v.Modifier.IsStatic() || !v.Modifier.IsFinal() || v.DefaultValue == nullptr) return false;
  switch (v.DefaultValue->KindId()) {
    case ast::NodeKind::VariableReference:
    case ast::NodeKind::Literal:
    case ast::NodeKind::Nil:
      return false;
    default:
      return true;
  }
}

base::Result<Statements> forType(ast::Scope& scope, const ast::TypePtr& type, Visited& visited) {
  auto resolved = ast::ResolveReferencesAndPointers(scope, type);
  if (resolved.err) return resolved.err;
  const ast::TypePtr& t = resolved.value;
  if (t == nullptr || !visited.types.insert(t).second) return Statements{};

  std::vector<ast::TypePtr> toVisit{t};
  std::vector<ast::TypePtr> stack{t};
  while (!stack.empty()) {
    auto current = std::dynamic_pointer_cast<ast::TypeStruct>(stack.back());
    stack.pop_back();
    if (current == nullptr) continue;
    for (const auto& parent : current->Inherits) {
      auto p = ast::ResolveReferencesAndPointers(scope, parent);
      if (p.err) return p.err;
      if (p.value == nullptr || !visited.types.insert(p.value).second) continue;
      toVisit.push_back(p.value);
      stack.push_back(p.value);
    }
  }

  Statements out;
  for (auto it = toVisit.rbegin(); it != toVisit.rend(); ++it) {
    auto* composed = dynamic_cast<ast::DeclarationComposed*>(it->get());
    if (composed == nullptr) continue;
    base::ErrorPtr last;
    composed->IterateDeclarations([&](const ast::DeclarationPtr& d) {
      if (auto* v = dynamic_cast<ast::Variable*>(d.get())) {
        if (!needsComputedDefault(*v)) return;
        // What the default reads is initialised before it: a static field
        // of another type read first would be an unconstrained value.
        auto wrapper = staticFieldWrapper(*v);
        auto inner = forFunction(scope, std::dynamic_pointer_cast<ast::Function>(wrapper->Function), visited);
        if (inner.err) {
          last = inner.err;
          return;
        }
        append(out, inner.value);
        log::Debugf("Added assignment for static initializer %q", v->Name);
        out.push_back(wrapper);
        return;
      }
      auto f = std::dynamic_pointer_cast<ast::Function>(d);
      if (f == nullptr || !f->IsInitializer() || !f->IsStatic()) return;
      auto inner = forFunction(scope, f, visited);
      if (inner.err) {
        last = inner.err;
        return;
      }
      append(out, inner.value);
      log::Debugf("Added call for static initializer %q", f->Name);
      out.push_back(callOf(ast::NewIdentifier(f->Name)));
    });
    if (last) return last;
  }
  return out;
}

// The type bound under the symbol path of a qualified name, if any.
ast::TypePtr ownerType(ast::Scope& scope, const std::string& name) {
  auto owner = scope.Get(ast::PathToSymbol(name));
  if (!isTypeNode(owner)) return nullptr;
  return std::dynamic_pointer_cast<ast::Type>(owner);
}

base::Result<Statements> forFunction(ast::Scope& scope, const ast::FunctionPtr& function, Visited& visited) {
  if (function == nullptr || !visited.functions.insert(function).second) return Statements{};
  Statements out;
  if (auto owner = ownerType(scope, function->Name)) {
    auto r = forType(scope, owner, visited);
    if (r.err) return r.err;
    append(out, r.value);
  }
  auto err = ast::Walk(function, &scope, true, [&](ast::Scope* s, const ast::NodePtr& n) -> std::pair<bool, base::ErrorPtr> {
    if (isTypeNode(n)) {
      auto r = forType(*s, std::dynamic_pointer_cast<ast::Type>(n), visited);
      if (r.err) return {true, r.err};
      append(out, r.value);
      return {true, nullptr};
    }
    switch (n->KindId()) {
      case ast::NodeKind::Call: {
        auto lookup = s->GetFunctionWithEffectiveReceiver(std::dynamic_pointer_cast<ast::Call>(n)->Function);
        if (lookup.err) return {true, lookup.err};
        if (lookup.receiver != nullptr) {
          auto receiverType = ast::ResolveReferencesAndPointersExpressionType(*s, lookup.receiver);
          if (!receiverType.err && receiverType.value != nullptr) {
            auto r = forType(*s, receiverType.value, visited);
            if (r.err) return {true, r.err};
            append(out, r.value);
          }
        }
        // A callee that cannot be found contributes nothing here; the call
        // itself reports it when it is reached.
        if (lookup.function != nullptr) {
          auto r = forFunction(*s, lookup.function, visited);
          if (r.err) return {true, r.err};
          append(out, r.value);
        }
        return {true, nullptr};
      }
      case ast::NodeKind::Identifier: {
        auto identifier = std::dynamic_pointer_cast<ast::Identifier>(n);
        if (auto owner = ownerType(*s, identifier->Name)) {
          auto r = forType(*s, owner, visited);
          if (r.err) return {true, r.err};
          append(out, r.value);
        }
        auto typ = identifier->ExpressionType(*s);
        if (typ.err) return {true, typ.err};
        if (typ.value != nullptr) {
          auto r = forType(*s, typ.value, visited);
          if (r.err) return {true, r.err};
          append(out, r.value);
        }
        return {true, nullptr};
      }
      default:
        return {true, nullptr};
    }
  });
  if (err) return err;
  return out;
}

}  // namespace

base::Result<std::vector<ast::StatementPtr>> relevantStaticInitializersForFunction(ast::Scope& scope,
                                                                                   const ast::FunctionPtr& function) {
  // The walk leaves levels open when it fails; a copy keeps the caller's scope
  // intact whatever happens.
  ast::Scope copy = scope.Clone();
  Visited visited;
  return forFunction(copy, function, visited);
}

}  // namespace quillmark::symbolicexecution
