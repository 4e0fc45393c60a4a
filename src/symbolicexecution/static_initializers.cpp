// The static initialisation a function depends on: collected from the types
// and callees its code reaches, run by the engine before the function's body.
#include <algorithm>
#include <map>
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
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;

namespace {

using Statements = std::vector<ast::StatementPtr>;

// What one collection run has seen; keyed by the node objects, never iterated.
struct Visited {
  std::set<ast::TypePtr> types;
  std::set<ast::FunctionPtr> functions;
  // The static fields whose initial value is not known (see initialValue).
  std::set<std::string> unknownFields;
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

// Whether a static field holds what the Java runtime's start-up stores in it
// natively: the standard streams, which the JDK declares as final fields
// holding null. Their declared default is no value they hold (a print on
// System.out was a NullPointerException), so the paths that read them end
// there.
bool setByTheRuntime(const ast::Variable& v) {
  static const std::set<std::string, std::less<>> streams = {"java/lang/System//in", "java/lang/System//out",
                                                             "java/lang/System//err"};
  return v.Modifier.IsStatic() && streams.contains(v.Name);
}

// Whether every path reaching the function ends at once as unsupported: a
// library method known only by its declaration, whose body marks the spot
// (directly, or by a call without arguments of such a marker).
bool endsAsUnsupported(ast::Scope& scope, const ast::FunctionPtr& f, int depth = 0) {
  if (f == nullptr || f->Body == nullptr) return false;
  for (const auto& statement : f->Body->List) {
    if (statement == nullptr) return false;
    // What a method first states of its receiver holds for every call.
    if (auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(statement);
        u != nullptr && u->Operator == ast::ExpressionUnaryOperatorKind::NeverNil) {
      continue;
    }
    if (statement->KindId() == ast::NodeKind::Unsupported ||
        statement->KindId() == ast::NodeKind::ExpressionPartialPath) {
      return true;
    }
    if (depth > 0 || statement->KindId() != ast::NodeKind::Call) return false;
    auto call = std::dynamic_pointer_cast<ast::Call>(statement);
    if (call == nullptr || !call->Arguments.empty()) return false;
    auto lookup = scope.GetFunctionWithEffectiveReceiver(call->Function);
    return lookup.err == nullptr && lookup.receiver == nullptr && endsAsUnsupported(scope, lookup.function, depth + 1);
  }
  return false;
}

// Whether the function is the constructor of a JDK class that the model knows
// only by its declaration (new HashMap<>()): it makes the object and runs the
// class's constructor statements, which make the parts of its ancestors
// without arguments and then end every path as unsupported.
bool constructsAsUnsupported(ast::Scope& scope, const ast::FunctionPtr& f) {
  if (f == nullptr || f->Body == nullptr || !f->Name.starts_with("java/")) return false;
  const auto& list = f->Body->List;
  if (list.size() != 3 || list[2] == nullptr || list[2]->KindId() != ast::NodeKind::StatementReturn) return false;
  auto made = std::dynamic_pointer_cast<ast::StatementDeclaration>(list[0]);
  auto run = std::dynamic_pointer_cast<ast::ExpressionBinary>(list[1]);
  if (made == nullptr || run == nullptr || made->Type.size() != 1 || made->Value.size() != 1 ||
      made->Value[0] == nullptr || made->Value[0]->KindId() != ast::NodeKind::New) {
    return false;
  }
  auto call = std::dynamic_pointer_cast<ast::Call>(run->Y);
  auto select = call != nullptr ? std::dynamic_pointer_cast<ast::ExpressionSelect>(call->Function) : nullptr;
  if (select == nullptr) return false;
  ast::TypePtr t = made->Type[0];
  if (auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(t)) t = pointer->Type;
  if (auto instance = std::dynamic_pointer_cast<ast::TypeGenericInstance>(t)) t = instance->Type;
  auto s = ast::ResolveStruct(scope, t);
  if (s.err != nullptr || s.value == nullptr) return false;
  const std::string name = s.value->Name + "//" + select->Selector;
  ast::FunctionPtr statements;
  s.value->IterateDeclarations([&](const ast::DeclarationPtr& d) {
    if (auto m = std::dynamic_pointer_cast<ast::Function>(d); m != nullptr && m->Name == name) statements = m;
  });
  if (statements == nullptr || statements->Body == nullptr) return false;
  for (const auto& statement : statements->Body->List) {
    if (statement == nullptr) return false;
    // The part of an ancestor, made without arguments.
    if (auto part = std::dynamic_pointer_cast<ast::ExpressionBinary>(statement)) {
      auto made = std::dynamic_pointer_cast<ast::Call>(part->Y);
      if (made == nullptr || !made->Arguments.empty() || part->X == nullptr ||
          part->X->KindId() != ast::NodeKind::ExpressionSelect) {
        return false;
      }
      continue;
    }
    if (statement->KindId() == ast::NodeKind::Unsupported ||
        statement->KindId() == ast::NodeKind::ExpressionPartialPath) {
      return true;
    }
    auto marker = std::dynamic_pointer_cast<ast::Call>(statement);
    if (marker == nullptr || !marker->Arguments.empty()) return false;
    auto lookup = scope.GetFunctionWithEffectiveReceiver(marker->Function);
    return lookup.err == nullptr && lookup.receiver == nullptr && endsAsUnsupported(scope, lookup.function, 1);
  }
  return false;
}

// What the default of a static final field gives: a value the model knows, a
// value it cannot know (a library constant, the result of a library method
// without a body or a new object of a library class the model does not hold,
// from constants only), or anything else, which runs as written.
enum class Initial { Known, Unknown, Other };

Initial both(Initial a, Initial b) {
  if (a == Initial::Other || b == Initial::Other) return Initial::Other;
  return a == Initial::Unknown || b == Initial::Unknown ? Initial::Unknown : Initial::Known;
}

Initial initialValue(ast::Scope& scope, const ast::ExpressionPtr& e, const std::set<std::string>& unknown) {
  if (e == nullptr) return Initial::Other;
  switch (e->KindId()) {
    case ast::NodeKind::Nil:
    case ast::NodeKind::Literal:
      return Initial::Known;
    case ast::NodeKind::Identifier:
      return unknown.count(std::static_pointer_cast<ast::Identifier>(e)->Name) != 0 ? Initial::Unknown : Initial::Known;
    case ast::NodeKind::ExpressionCast:
      return initialValue(scope, std::static_pointer_cast<ast::ExpressionCast>(e)->X, unknown);
    case ast::NodeKind::ExpressionConvert:
      return initialValue(scope, std::static_pointer_cast<ast::ExpressionConvert>(e)->X, unknown);
    case ast::NodeKind::ExpressionUnary: {
      // A receiver that must not be null: a library constant is not, a known
      // value may be, and that is for the engine to find out.
      auto u = std::static_pointer_cast<ast::ExpressionUnary>(e);
      if (u->Operator != ast::ExpressionUnaryOperatorKind::EnsureNotNil) return Initial::Other;
      auto x = initialValue(scope, u->X, unknown);
      return x == Initial::Unknown ? x : Initial::Other;
    }
    case ast::NodeKind::Call: {
      auto call = std::static_pointer_cast<ast::Call>(e);
      // A function literal stands for code of the program's own, which may
      // do anything, also throw.
      if (call->Function == nullptr || call->Function->KindId() == ast::NodeKind::Function) return Initial::Other;
      auto lookup = scope.GetFunctionWithEffectiveReceiver(call->Function);
      // A Java string literal is a string made from the literal's text: a
      // known value, which cannot throw.
      if (lookup.err == nullptr && lookup.function != nullptr && lookup.receiver == nullptr &&
          ast::SplitMangledName(lookup.function->Name) == "java/lang/String//String" && call->Arguments.size() == 1 &&
          call->Arguments[0] != nullptr && call->Arguments[0]->KindId() == ast::NodeKind::Literal) {
        return Initial::Known;
      }
      if (lookup.err != nullptr ||
          !(endsAsUnsupported(scope, lookup.function) || constructsAsUnsupported(scope, lookup.function))) {
        return Initial::Other;
      }
      Initial out = Initial::Unknown;
      if (lookup.receiver != nullptr) out = both(out, initialValue(scope, lookup.receiver, unknown));
      for (const auto& a : call->Arguments) out = both(out, initialValue(scope, a, unknown));
      return out;
    }
    default:
      return Initial::Other;
  }
}

// Whether a static field's default is the translation's marker for an
// initializer it refused and assumes to complete: a call of a function
// literal that ends every path reaching it as unsupported.
bool refusedDefault(ast::Scope& scope, const ast::Variable& v) {
  auto call = std::dynamic_pointer_cast<ast::Call>(v.DefaultValue);
  if (call == nullptr || !call->Arguments.empty()) return false;
  auto literal = std::dynamic_pointer_cast<ast::Function>(call->Function);
  return literal != nullptr && literal->Modifier.IsCompletes() && endsAsUnsupported(scope, literal);
}

// Whether a static initializer block is left out of the initialisation: the
// translation refused it and marked it as one that completes (library code
// only). Run, it would end every path of every function that initialises the
// class.
bool leftOutBlock(ast::Scope& scope, const ast::FunctionPtr& f) {
  return f->Modifier.IsCompletes() && endsAsUnsupported(scope, f);
}

// Whether a left-out block may have changed what a static field of its class
// holds: a final field assigned by a block (no default), or one holding an
// array or an object the block may have filled. A final field whose default
// is a primitive value or a string stays as its default makes it; a field
// that is not final is an input of every test that reads it.
bool blockMayChange(ast::Scope& scope, const ast::Variable& v) {
  if (!v.Modifier.IsStatic() || !v.Modifier.IsFinal()) return false;
  if (v.DefaultValue == nullptr) return true;
  auto resolved = ast::ResolveReferencesAndAliases(scope, v.Type);
  if (resolved.err != nullptr || resolved.value == nullptr) return true;
  if (resolved.value->KindId() == ast::NodeKind::TypePrimitive) return false;
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(resolved.value);
  if (pointer == nullptr) return true;
  auto target = ast::ResolveStruct(scope, pointer->Type);
  if (target.err != nullptr || target.value == nullptr) return true;
  static const std::set<std::string, std::less<>> immutable = {
      "java/lang/String",  "java/lang/Boolean", "java/lang/Byte",  "java/lang/Character", "java/lang/Short",
      "java/lang/Integer", "java/lang/Long",    "java/lang/Float", "java/lang/Double"};
  return !immutable.contains(target.value->Name);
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
    // The wrappers of this type's fields, by field, so that a block left out
    // after them can take back the ones it may have changed.
    std::map<std::string, ast::StatementPtr> wrappers;
    composed->IterateDeclarations([&](const ast::DeclarationPtr& d) {
      if (last) return;
      if (auto* v = dynamic_cast<ast::Variable*>(d.get())) {
        if (setByTheRuntime(*v)) {
          visited.unknownFields.insert(v->Name);
          log::Debugf("The initial value of %q is the runtime's", v->Name);
          return;
        }
        if (!needsComputedDefault(*v)) return;
        // An initializer the translation refused, or a field a block left
        // out before it may have changed: the paths that read it end there.
        if (visited.unknownFields.count(v->Name) != 0 || refusedDefault(scope, *v)) {
          visited.unknownFields.insert(v->Name);
          log::Debugf("The initial value of %q is not known", v->Name);
          return;
        }
        // What the default reads is initialised before it: a static field
        // of another type read first would be an unconstrained value.
        auto wrapper = staticFieldWrapper(*v);
        auto inner = forFunction(scope, std::dynamic_pointer_cast<ast::Function>(wrapper->Function), visited);
        if (inner.err) {
          last = inner.err;
          return;
        }
        append(out, inner.value);
        // A field the model cannot know keeps no value: the paths that read
        // it end there, and the class's other fields are initialised.
        if (initialValue(scope, v->DefaultValue, visited.unknownFields) == Initial::Unknown) {
          visited.unknownFields.insert(v->Name);
          log::Debugf("The initial value of %q is not known", v->Name);
          return;
        }
        // A constant string the solver cannot hold refuses the paths that
        // read it, not every function its class's initialisation precedes.
        if (initialValue(scope, v->DefaultValue, visited.unknownFields) == Initial::Known &&
            smtLibv2WideStringLiteral(v->DefaultValue) != nullptr) {
          visited.unknownFields.insert(v->Name);
          log::Debugf("The initial value of %q is beyond the solver's strings", v->Name);
          return;
        }
        log::Debugf("Added assignment for static initializer %q", v->Name);
        out.push_back(wrapper);
        wrappers[v->Name] = wrapper;
        return;
      }
      auto f = std::dynamic_pointer_cast<ast::Function>(d);
      if (f == nullptr || !f->IsInitializer() || !f->IsStatic()) return;
      // A block the model cannot run is assumed to complete, as a class's
      // initialisation does for every caller that can use the class at all;
      // what it may have changed is not known, so only the paths that read
      // that end there, and the class's other methods keep their tests.
      if (leftOutBlock(scope, f)) {
        log::Debugf("The static initializer %q is left out", f->Name);
        composed->IterateDeclarations([&](const ast::DeclarationPtr& field) {
          auto* changed = dynamic_cast<ast::Variable*>(field.get());
          if (changed == nullptr || !blockMayChange(scope, *changed)) return;
          visited.unknownFields.insert(changed->Name);
          if (auto w = wrappers.find(changed->Name); w != wrappers.end()) {
            out.erase(std::remove(out.begin(), out.end(), w->second), out.end());
            wrappers.erase(w);
          }
        });
        return;
      }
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

// The names of the abstract methods that the ancestor classes of c declare
// (by their names within the class, parameters included); interfaces are
// left out, as the program's constructors rarely call theirs.
std::set<std::string> abstractInAncestors(ast::Scope& scope, const ast::TypeStruct& c) {
  std::set<std::string> out;
  std::set<std::string> seen;
  std::vector<ast::TypePtr> stack(c.Inherits.begin(), c.Inherits.end());
  while (!stack.empty()) {
    auto parent = ast::ResolveStruct(scope, stack.back());
    stack.pop_back();
    // A parent that is no class of the model (a type the model lacks) has
    // no methods to find.
    if (parent.err != nullptr || parent.value == nullptr || parent.value->IsInterface() ||
        !seen.insert(parent.value->Name).second) {
      continue;
    }
    for (const auto& m : parent.value->Methods(scope)) {
      if (m != nullptr && m->Body == nullptr && !m->IsStatic()) out.insert(ast::FunctionName(m->Name));
    }
    stack.insert(stack.end(), parent.value->Inherits.begin(), parent.value->Inherits.end());
  }
  return out;
}

base::Result<Statements> forFunction(ast::Scope& scope, const ast::FunctionPtr& function, Visited& visited) {
  if (function == nullptr || !visited.functions.insert(function).second) return Statements{};
  Statements out;
  if (auto owner = ownerType(scope, function->Name)) {
    auto r = forType(scope, owner, visited);
    if (r.err) return r.err;
    append(out, r.value);
    // A constructor's object is of its class from the start: an abstract
    // method that an ancestor's constructor calls on it runs the class's
    // implementation, which the walk below cannot see behind the abstract
    // declaration.
    if (function->IsConstructor()) {
      if (auto c = std::dynamic_pointer_cast<ast::TypeStruct>(owner); c != nullptr && !c->IsInterface()) {
        const auto abstract = abstractInAncestors(scope, *c);
        for (const auto& m : c->Methods(scope)) {
          if (m == nullptr || m->Body == nullptr || m->IsStatic() || m->IsConstructor() ||
              !abstract.contains(ast::FunctionName(m->Name))) {
            continue;
          }
          auto more = forFunction(scope, m, visited);
          if (more.err) return more.err;
          append(out, more.value);
        }
      }
    }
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

base::Result<std::vector<ast::StatementPtr>> relevantStaticInitializersForFunction(
    ast::Scope& scope, const ast::FunctionPtr& function, std::set<std::string>* unknownFields,
    const std::vector<ast::FunctionPtr>& alsoRun) {
  // The walk leaves levels open when it fails; a copy keeps the caller's scope
  // intact whatever happens.
  ast::Scope copy = scope.Clone();
  Visited visited;
  auto out = forFunction(copy, function, visited);
  for (const auto& f : alsoRun) {
    if (out.err != nullptr) break;
    ast::Scope more = scope.Clone();
    auto r = forFunction(more, f, visited);
    if (r.err) return r.err;
    append(out.value, r.value);
  }
  if (out.err == nullptr && unknownFields != nullptr) *unknownFields = std::move(visited.unknownFields);
  return out;
}

}  // namespace quillmark::symbolicexecution
