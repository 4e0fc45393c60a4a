// Erasure of Java types and the mangled names of overloaded functions.
#include <exception>

#include "language/java/ast/names.h"
#include "language/java/symbol/types/overload.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

// Records the scope level, the height of the call stack and the number of exceptions in flight, so
// that the destructor can tell a normal exit from unwinding and knows how far to cut back.
scopeGuard::scopeGuard(mast::Scope& scope)
    : scope_(&scope),
      levels_(scope.CurrentScopeLevel()),
      calls_(scope.Stack.size()),
      uncaught_(std::uncaught_exceptions()) {}

// Destructors are noexcept by default; this one is opened up because a closer may raise on a
// normal exit.
scopeGuard::~scopeGuard() noexcept(false) {
  // The counts are compared, not tested against zero, so a guard created while another exception
  // is already unwinding still runs its closers on a normal exit.
  if (std::uncaught_exceptions() > uncaught_) {
    // A second raise while one unwinds would end the program.
    if (scope_->CurrentScopeLevel() > levels_) scope_->PopToScopeLevel(levels_);
    while (scope_->Stack.size() > calls_) scope_->Stack.pop_back();
    return;
  }
  // Closers run last opened first, since scopes nest: a level pushed after a receiver's scope must
  // go before that scope is exited.
  for (auto it = closers_.rbegin(); it != closers_.rend(); ++it) (*it)();
}

namespace {

// The erasure proper; the first failure lands in err and ends the work.
mast::TypePtr erase(mast::Scope& scope, const mast::TypePtr& t, bool eraseTypes, erasureMap& visited, ErrorPtr& err) {
  if (t == nullptr || err != nullptr) return t;
  if (auto it = visited.find(t.get()); it != visited.end()) return it->second;
  if (std::dynamic_pointer_cast<mast::TypeReference>(t) != nullptr) {
    auto resolved = mast::ResolveReferencesAndAliases(scope, t);
    if (!resolved.ok()) {
      err = resolved.err;
      return t;
    }
    // The target is erased only to learn its name; the result is again a reference, so the text
    // holds a name and not a whole declaration.
    mast::TypePtr erased = erase(scope, resolved.value, eraseTypes, visited, err);
    auto named = std::dynamic_pointer_cast<mast::TypeNamed>(erased);
    if (named == nullptr) {
      // An error from the nested call is kept, as it is the real cause.
      if (err == nullptr) err = errs::NewInternalError(errs::ErrNotATypeNamed, erased);
      return t;
    }
    auto out = std::make_shared<mast::TypeReference>();
    out->Name = named->TypeName();
    return out;
  }
  if (auto w = std::dynamic_pointer_cast<mast::TypeWildcard>(t)) {
    return erase(scope, w->DescendantOf, eraseTypes, visited, err);
  }
  if (auto a = std::dynamic_pointer_cast<mast::TypeArray>(t)) {
    auto out = std::make_shared<mast::TypeArray>();
    out->Type = erase(scope, a->Type, eraseTypes, visited, err);
    out->IndexType = a->IndexType;
    out->Size = a->Size;
    return out;
  }
  if (auto g = std::dynamic_pointer_cast<mast::TypeGenericParameter>(t)) {
    if (eraseTypes) {
      mast::TypePtr bound = erase(scope, g->Extends, eraseTypes, visited, err);
      // Recording after the bound is enough in this mode: arguments of generic instances are
      // replaced without being visited, so Comparable<T> does not lead back to T.
      visited[t.get()] = bound;
      return bound;
    }
    // Recorded before the bound is processed: a bound that names the
    // parameter again (T extends Comparable<T>) meets this replacement.
    auto out = std::make_shared<mast::TypeGenericParameter>();
    visited[t.get()] = out;
    // Only the bound is carried over, not the name, so T and U with the same bound come out alike.
    out->Extends = erase(scope, g->Extends, eraseTypes, visited, err);
    return out;
  }
  if (auto p = std::dynamic_pointer_cast<mast::TypePointer>(t)) {
    auto out = std::make_shared<mast::TypePointer>();
    out->Type = erase(scope, p->Type, eraseTypes, visited, err);
    return out;
  }
  if (auto i = std::dynamic_pointer_cast<mast::TypeGenericInstance>(t)) {
    auto out = std::make_shared<mast::TypeGenericInstance>();
    out->Type = erase(scope, i->Type, eraseTypes, visited, err);
    for (const auto& argument : i->TypeArguments) {
      // The number of arguments stays but each becomes a pointer to Object, so List<String> and
      // List<Integer> give the same erasure.
      if (eraseTypes) {
        auto pointer = std::make_shared<mast::TypePointer>();
        pointer->Type = mast::InSlot(ast::TypeReferenceClassJavaLangObject);
        out->TypeArguments.push_back(pointer);
      } else {
        out->TypeArguments.push_back(erase(scope, argument, eraseTypes, visited, err));
      }
    }
    out->IsRaw = eraseTypes || i->IsRaw;
    return out;
  }
  // Other kinds, such as structs and primitives, are returned as the same node.
  return t;
}

}  // namespace

base::Result<mast::TypePtr> removeTypeParameterNames(mast::Scope& scope, const mast::TypePtr& type, bool eraseTypes,
                                                     erasureMap& visited) {
  ErrorPtr err;
  mast::TypePtr out = erase(scope, type, eraseTypes, visited, err);
  if (err != nullptr) return err;
  return out;
}

// Joins the texts of the erased parameter types in order and appends their hash to the full name.
// The function's own scope is not opened here, so the caller's scope must already resolve the
// types. Unresolvable types are returned as errors; a null parameter or a missing type raises.
base::Result<std::string> MangledName(mast::Scope& scope, const std::string& fqn,
                                      const mast::NodeList<mast::Variable>& parameters) {
  std::string text;
  for (const auto& parameter : parameters) {
    if (parameter == nullptr) base::Raise(errs::NewInternalError(errs::ErrUnexpectedNil, base::MakeData(fqn)));
    // A fresh map for each parameter keeps replacements from one out of the next.
    erasureMap visited;
    auto erased = removeTypeParameterNames(scope, parameter->Type, true, visited);
    if (!erased.ok()) return erased.err;
    if (erased.value == nullptr) base::Raise(errs::NewInternalError(errs::ErrMissingType, parameter));
    text += erased.value->String();
  }
  return fqn + "!" + mast::ManglingHash(text);
}

// Unlike MangledName, this opens the function's own scope and drops the owner from the name. With
// eraseTypes false, type parameters keep their bounds and instances their arguments, which gives a
// finer key than the erased one.
base::Result<std::string> mangledBaseName(mast::Scope& scope, const mast::FunctionPtr& f, bool eraseTypes) {
  std::string text;
  {
    // The inner block makes the guard close the function's scope before the name is put together,
    // and also on each early return.
    scopeGuard guard(scope);
    if (auto err = f->ScopeVisit(scope)) return err;
    // Registered only once the visit has succeeded, so a failed visit is not followed by an exit.
    guard.opened([&] { f->ScopeExit(scope); });
    for (const auto& parameter : f->Parameters) {
      if (parameter == nullptr) base::Raise(errs::NewInternalError(errs::ErrUnexpectedNil, f));
      auto resolved = mast::Resolve(scope, parameter->Type);
      if (!resolved.ok()) return resolved.err;
      erasureMap visited;
      auto erased = removeTypeParameterNames(scope, resolved.value, eraseTypes, visited);
      if (!erased.ok()) return erased.err;
      if (erased.value == nullptr) base::Raise(errs::NewInternalError(errs::ErrMissingType, parameter));
      text += erased.value->String();
    }
  }
  return mast::SplitMangledName(mast::FunctionName(f->Name)) + "!" + mast::ManglingHash(text);
}

}  // namespace quillmark::language::java::symbol
