// Phases 2 and 3 of the Java translation: type parameters and supertypes of
// every type (supertypes first), then the types of the members.
#include "language/java/symbol/declarations/types.h"
#include "language/java/ast/names.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/tables.h"
#include "log/log.h"
#include "model/analyze.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

// Gives a plain error a severity, so callers that return it as an ErrorPtr pass on a problem of
// severity error.
ErrorPtr errorProblem(const ErrorPtr& err) {
  return std::make_shared<errs::Problem>(err, "", errs::ProblemSeverityError);
}

// The cast only drops the const of the shared reference, because the conversion takes a non-const
// type. The result has the same pointer form as other resolved classes, so it can go straight into
// Inherits.
mast::TypePtr javaLangObject(transpiler& t) {
  return convertPointerTypes(t, std::const_pointer_cast<mast::TypeReference>(jast::TypeReferenceClassJavaLangObject));
}

// Resolved classes arrive behind a pointer, so one pointer level is removed before the comparison.
// A null type, or a pointer to nothing, counts as not being java/lang/Object.
bool isJavaLangObject(const mast::TypePtr& type) {
  mast::TypePtr inner = type;
  if (auto p = std::dynamic_pointer_cast<mast::TypePointer>(type)) inner = p->Type;
  return inner != nullptr && inner->Compare(jast::TypeReferenceClassJavaLangObject.get()) == 0;
}

// Takes the type off the work list; false when it was not on it.
bool takeFromWorkList(transpiler& t, const mast::TypeStructPtr& type, size_t& remaining) {
  mast::NodePtr node = type;
  // The type leaves the list before its supertypes are followed. A later call that reaches it
  // again, for instance through a second subclass, finds it gone and returns at once, so each type
  // is resolved one time and the recursion ends.
  if (t.DeclarationsToResolve.erase(node) == 0) return false;
  // Counted after the type's own removal: if the list is shorter than this later on, other types
  // were resolved in the meantime.
  remaining = t.DeclarationsToResolve.size();
  return true;
}

// Resolves the types of a Java extends or implements clause in order; an
// explicit java/lang/Object is dropped.
ErrorPtr resolveSupertypes(transpiler& t, Context& ctx,
                           const std::vector<std::shared_ptr<jast::ClassOrInterfaceType>>& types, mast::Types& into) {
  // The first failure ends the loop, and the types resolved before it stay in the target list.
  for (const auto& j : types) {
    // While stubbing, an unknown supertype comes back as java/lang/Object and is then dropped
    // below, so it disappears from the clause instead of failing it.
    auto resolved = handleClassOrInterfaceResolveType(t, ctx, j, t.IsStubbing);
    if (!resolved.ok()) return resolved.err;
    if (!isJavaLangObject(resolved.value)) into.push_back(resolved.value);
  }
  return nullptr;
}

}  // namespace

void nameRefusedFunction(const ErrorPtr& problem, const mast::DeclarationPtr& member) {
  auto refused = model::AsAnalyzeProblem(problem);
  // The first name stays: a problem that already names a function is not renamed when it is passed
  // on for another member.
  if (refused == nullptr || !refused->FunctionName.empty()) return;
  if (std::dynamic_pointer_cast<mast::Function>(member) == nullptr) return;
  refused->FunctionName = member->DeclarationName();
}

void refuseInstanceMethods(transpiler& t, Context& ctx, const mast::TypeStructPtr& type, const ErrorPtr& cause,
                           const std::string& why) {
  bool refused = false;
  const std::string text = cause->Message() + ": " + jast::ConvertPackagePathToJavaPackagePath(type->Name) + " " + why;
  for (const auto& member : type->Declarations) {
    auto f = std::dynamic_pointer_cast<mast::Function>(member);
    // Only functions that need an object of the class go on; fields and nested types fail the cast
    // and are skipped too.
    if (f == nullptr || f->Modifier.IsStatic() || f->Modifier.IsConstructor() || f->Modifier.IsInitializer()) continue;
    // A function that is already tainted keeps its first problem and does not count as refused
    // here. The rfind call with position 0 tests for a prefix, so it also catches longer names
    // that start with "@@constructor".
    if (t.IsTaintedNode(mast::NodePtr(f)) || mast::FunctionName(f->Name).rfind("@@constructor", 0) == 0) continue;
    // Each method gets a problem of its own, because a problem has room for one function name
    // only.
    ErrorPtr problem = ctx.AddProblem(
        std::make_shared<errs::Problem>(base::WrapError(text, cause), text, errs::ProblemSeverityUnsupported));
    nameRefusedFunction(problem, member);
    // Tainting without removal is what keeps the method declared for callers and subclasses.
    t.Taint(mast::NodePtr(f), problem);
    refused = true;
  }
  // Also reached when the class has instance methods but all of them were tainted before; the
  // cause would otherwise go unrecorded.
  if (!refused) {
    (void)ctx.AddProblem(
        std::make_shared<errs::Problem>(base::WrapError(text, cause), text, errs::ProblemSeverityUnsupported));
  }
}

namespace {

// The member's error as a problem: it is tainted and removed; the position
// to go on with.
base::Result<size_t> removeFailedMember(transpiler& t, Context& ctx, const mast::TypeStructPtr& type, size_t i,
                                        const ErrorPtr& err) {
  // Without an error the member is still tainted and removed, only with no problem attached.
  ErrorPtr problem = err != nullptr ? ctx.AddProblem(err) : nullptr;
  nameRefusedFunction(problem, type->Declarations[i]);
  // The taint has to come before the removal, which expects a member that is already tainted.
  t.Taint(mast::NodePtr(type->Declarations[i]), problem);
  auto [before, removeErr] = removeTaintedDeclarationFromStruct(t, type, i);
  if (removeErr != nullptr) return removeErr;
  // Removing the member moves its successor to i, and a partner removed from in front moves it one
  // further. With the failed member at 5 and its partner at 3, the member that stood at 6 is now
  // at 4, which is i - 1.
  return before ? i - 1 : i;
}

// Phase 2 of a class: binds the type parameters, resolves the superclass and the interfaces in
// that scope, then resolves the superclass itself. The flag returned tells whether other types
// left the work list during the call.
std::pair<bool, ErrorPtr> handleClassDeclarationResolveTypeDeclarations(transpiler& t, Context& ctx,
                                                                        const mast::TypeStructPtr& type) {
  size_t remaining = 0;
  if (!takeFromWorkList(t, type, remaining)) return {false, nullptr};
  // Evaluated at each return, not here, so it counts the types taken off the list up to that
  // point.
  auto flag = [&]() { return t.DeclarationsToResolve.size() < remaining; };
  if (type->IsInterface()) return {flag(), errs::NewInternalError(errs::ErrUnexpectedInterface, type)};
  log::Debugf("Handle declarations for class %q", type->Name);
  TypeStackGuard guard(t, type);
  if (guard.err() != nullptr) return {flag(), guard.err()};
  auto declaration = javaDeclarationOf(t, type);
  auto d = std::dynamic_pointer_cast<const jast::ClassOrInterfaceDeclaration>(declaration);
  if (d == nullptr) return {flag(), errs::NewInternalError(errs::ErrUnknownNode, type)};

  typeParameterLevel level(t);
  // A level is needed for the type's own parameters, or when a non-static type takes over those on
  // the stack. With T on the stack, a non-static Inner<U> ends up with [T, U], while a static
  // Nested<U> has just [U].
  if (!d->TypeParameters.empty() || (t.HasTypeParameters() && !type->IsStatic())) {
    level.pushLevel();
    auto [parameters, err] = handleTypeParameters(t, ctx, d->TypeParameters, !type->IsStatic());
    // Stored before the error check, so the type keeps the parameters that were read even when one
    // of them fails.
    type->TypeParameters = parameters;
    if (err != nullptr) return {flag(), err};
    level.pushParameters(parameters);
  }
  // The superclass has its own loop instead of resolveSupertypes because the cycle check must run
  // after each entry.
  for (const auto& j : d->ExtendedTypes) {
    auto resolved = handleClassOrInterfaceResolveType(t, ctx, j, t.IsStubbing);
    if (!resolved.ok()) return {flag(), resolved.err};
    if (isJavaLangObject(resolved.value)) continue;
    type->Inherits.push_back(resolved.value);
    // The check follows the inheritance of the type, so the new entry has to be in the list
    // already.
    if (auto err = mast::VerifyNoCyclicInheritance(*t.Scope, type)) {
      // The entry that closes the cycle is taken out again, so that later walks up the inheritance
      // chain come to an end.
      type->Inherits.Items().pop_back();
      return {flag(), errorProblem(err)};
    }
  }
  // Also restores the entry that the loop dropped for an explicit java/lang/Object. The name test
  // keeps that class from inheriting from itself.
  if (type->Inherits.empty() && type->Name != "java/lang/Object") type->Inherits.push_back(javaLangObject(t));
  if (type->Inherits.size() > 1) {
    return {flag(), errorProblem(errs::NewInternalError(errs::ErrCannotInheritMultipleClasses, type))};
  }
  if (auto err = resolveSupertypes(t, ctx, d->ImplementedTypes, type->Implements)) return {flag(), err};
  // The parameters must be off the stack before the superclass is resolved: a non-static
  // superclass would otherwise take them over as inherited ones. The scope level stays until the
  // function returns.
  level.popParameters();

  // Follows the superclass only, not the implemented interfaces. One that cannot be resolved to a
  // struct is skipped without an error.
  for (const auto& inherited : type->Inherits) {
    auto parent = mast::ResolveStruct(*t.Scope, inherited);
    if (!parent.ok() || parent.value == nullptr) continue;
    if (parent.value->IsFinal()) {
      return {flag(), errorProblem(errs::NewInternalError(errs::ErrCannotInheritFinalClass, inherited))};
    }
    // The superclass may stand in another file or another nesting, so its names are looked up in a
    // scope built for it rather than in the current one.
    auto [_, err] = handleResolveTypeDeclarations(t, ctx, parent.value, true);
    if (err != nullptr) {
      // The failure costs both types: the superclass is tainted here, and the returned error makes
      // the subclass fail as well.
      t.Taint(mast::NodePtr(parent.value), model::AddFileOriginToError(*ctx.AnalyzeFile, err));
      return {flag(), err};
    }
  }
  return {flag(), nullptr};
}

// Phase 2 of an interface or annotation type. Extended interfaces go into Inherits, which may hold
// several entries here, unlike for a class.
std::pair<bool, ErrorPtr> handleInterfaceDeclarationResolveTypeDeclarations(transpiler& t, Context& ctx,
                                                                            const mast::TypeStructPtr& type) {
  size_t remaining = 0;
  if (!takeFromWorkList(t, type, remaining)) return {false, nullptr};
  auto flag = [&]() { return t.DeclarationsToResolve.size() < remaining; };
  if (!type->IsInterface()) return {flag(), errs::NewInternalError(errs::ErrNotAnInterface, type)};
  log::Debugf("Handle declarations for interface %q", type->Name);
  TypeStackGuard guard(t, type);
  if (guard.err() != nullptr) return {flag(), guard.err()};
  auto declaration = javaDeclarationOf(t, type);
  // An annotation type has neither type parameters nor an extends clause in Java, so
  // java/lang/Object is its one supertype and the rest is skipped.
  if (std::dynamic_pointer_cast<const jast::AnnotationDeclaration>(declaration) != nullptr) {
    log::Debugf("Handle declarations for annotation %q", type->Name);
    type->Inherits.push_back(javaLangObject(t));
    return {flag(), nullptr};
  }
  auto d = std::dynamic_pointer_cast<const jast::ClassOrInterfaceDeclaration>(declaration);
  if (d == nullptr) return {flag(), errs::NewInternalError(errs::ErrUnknownNode, type)};

  typeParameterLevel level(t);
  if (!d->TypeParameters.empty()) {
    level.pushLevel();
    // Nothing is inherited from an enclosing type, since an interface nested in a Java type is
    // implicitly static.
    auto [parameters, err] = handleTypeParameters(t, ctx, d->TypeParameters, false);
    type->TypeParameters = parameters;
    if (err != nullptr) return {flag(), err};
    level.pushParameters(parameters);
  }
  if (auto err = resolveSupertypes(t, ctx, d->ExtendedTypes, type->Inherits)) return {flag(), err};
  if (type->Inherits.empty()) type->Inherits.push_back(javaLangObject(t));

  for (size_t i = 0; i < type->Declarations.size(); ++i) {
    const auto& member = type->Declarations[i];
    const auto kind = member->KindId();
    // These kinds may stay; a member of another kind is reported as unsupported and removed, and
    // the interface itself goes on.
    if (kind == mast::NodeKind::TypeEnum || kind == mast::NodeKind::TypeStruct || kind == mast::NodeKind::Variable ||
        kind == mast::NodeKind::Function) {
      continue;
    }
    auto next = removeFailedMember(
        t, ctx, type, i,
        errs::NewInternalError(errs::ErrUnsupportedNode, base::MakeData(std::string(mast::KindName(kind)))));
    if (!next.ok()) return {flag(), next.err};
    // The loop's increment brings i back to the position returned. For position 0 the unsigned
    // value wraps to its maximum and the increment returns it to 0.
    i = next.value - 1;
  }
  return {flag(), nullptr};
}

// Phase 2 of an enum works on its companion class. A Java enum has no type parameters and no
// extends clause, so only the implements clause is resolved, and Inherits is left untouched.
std::pair<bool, ErrorPtr> handleEnumDeclarationResolveTypeDeclarations(transpiler& t, Context& ctx,
                                                                       const mast::TypeStructPtr& type) {
  size_t remaining = 0;
  if (!takeFromWorkList(t, type, remaining)) return {false, nullptr};
  auto flag = [&]() { return t.DeclarationsToResolve.size() < remaining; };
  if (!isEnumCompanion(*type)) return {flag(), errs::NewInternalError(errs::ErrNotAnEnumCompanion, type)};
  log::Debugf("Handle declarations for enum %q", type->Name);
  TypeStackGuard guard(t, type);
  if (guard.err() != nullptr) return {flag(), guard.err()};
  auto declaration = javaDeclarationOf(t, type);
  auto d = std::dynamic_pointer_cast<const jast::EnumDeclaration>(declaration);
  if (d == nullptr) return {flag(), errs::NewInternalError(errs::ErrUnknownNode, type)};
  if (auto err = resolveSupertypes(t, ctx, d->ImplementedTypes, type->Implements)) return {flag(), err};
  return {flag(), nullptr};
}

// A recorded function's types; a failure is a problem and taints it, and
// it never becomes a member.
void resolveFunctionTypes(transpiler& t, Context& ctx, const mast::TypeStructPtr& type, const mast::FunctionPtr& f) {
  // Runs while the type parameters of the enclosing type are still bound, so the signature can
  // name them.
  ErrorPtr err = t.Handlers.Members.MethodResolveTypes(t, ctx, type, f);
  if (err == nullptr) return;
  ErrorPtr problem = ctx.AddProblem(err);
  nameRefusedFunction(problem, f);
  t.Taint(mast::NodePtr(f), problem);
}

// The phase-3 member loop: fields get their types; then the recorded
// functions are resolved and added (constructors of a generic class made
// generic, except for interfaces).
ErrorPtr handleBodyDeclarationResolveTypes(transpiler& t, Context& ctx, const mast::TypeStructPtr& type) {
  const memberHandlers& members = t.Handlers.Members;
  for (size_t i = 0; i < type->Declarations.size(); ++i) {
    const auto member = type->Declarations[i];
    const auto kind = member->KindId();
    // Nested types are resolved by handlers of their own, not as members of this one.
    if (kind == mast::NodeKind::TypeEnum || kind == mast::NodeKind::TypeStruct) continue;
    ErrorPtr err;
    if (auto v = std::dynamic_pointer_cast<mast::Variable>(member)) {
      // An implicit field was not written in the Java source, so there is no declared type to
      // resolve.
      if (std::dynamic_pointer_cast<const jast::ImplicitDeclaration>(javaDeclarationOf(t, v)) != nullptr) continue;
      err = members.FieldResolveTypes(t, ctx, type, v);
    } else if (kind == mast::NodeKind::Function) {
      // Functions wait in TypeFunctions until this loop is over; one found among the members
      // already shows that the phases ran out of order.
      err = errs::NewInternalError(errs::ErrWrongPhaseFunctionDeclarations, member);
    } else {
      err = errs::NewInternalError(errs::ErrUnsupportedNode, base::MakeData(std::string(mast::KindName(kind))));
    }
    if (err == nullptr) continue;
    auto next = removeFailedMember(t, ctx, type, i, err);
    // A member that fails is only removed, but a failed removal ends the whole type, since the
    // positions can no longer be relied on.
    if (!next.ok()) return next.err;
    i = next.value - 1;
  }

  const std::vector<mast::FunctionPtr>* functions = t.TypeFunctions.find(type);
  if (functions == nullptr) return nullptr;
  // A copy, so that a change to the recorded list while a function is being resolved cannot
  // invalidate the iteration.
  const std::vector<mast::FunctionPtr> recorded = *functions;
  const std::string constructorName = type->Name + "//" + mast::FunctionName(type->Name);
  const std::string shadowName = type->Name + "//" + std::string(jast::ConstructorIdentifier);
  for (const auto& f : recorded) {
    // Picks the constructor and its shadow by name. Those with type parameters of their own or
    // without a return value are left as they are.
    if (!type->IsInterface() && (f->Name == constructorName || f->Name == shadowName) && f->TypeParameters.empty() &&
        !f->Returns.empty() && t.HasTypeParameters()) {
      // The parameters on top of the stack are the ones pushed for this type. For Box<T>, the
      // constructor becomes generic in T and its return type changes from a pointer to Box into a
      // pointer to Box with the argument T.
      f->TypeParameters = t.TypeParameters.back();
      auto resolved = mast::ResolveWithPointers(*t.Scope, f->Returns[0]->Type);
      // Unlike a failure in resolveFunctionTypes, which costs one function, this ends the whole
      // type and leaves the remaining functions unresolved.
      if (!resolved.ok()) return resolved.err;
      auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(resolved.value);
      if (ts == nullptr) return errs::NewInternalError(errs::ErrNotAClassOrInterfaceType, resolved.value);
      if (!ts->TypeParameters.empty()) {
        auto instance = std::make_shared<mast::TypeGenericInstance>();
        // The instance goes around the type behind the old pointer, and a new pointer around the
        // instance, which gives a pointer to an instance and not an instance of a pointer.
        instance->Type = mast::ResolvePointer(f->Returns[0]->Type);
        instance->TypeArguments = convertTypeParametersToTypeReferences(ts->TypeParameters);
        auto pointer = std::make_shared<mast::TypePointer>();
        pointer->Type = instance;
        f->Returns[0]->Type = pointer;
      }
    }
    // Comes after the change above, so the handler sees the constructor in its generic form.
    resolveFunctionTypes(t, ctx, type, f);
  }
  return nullptr;
}

// Binds the type's parameters in a new level and pushes them while the
// members are resolved.
void enterTypeParameters(transpiler& t, const mast::TypeStructPtr& type, typeParameterLevel& level) {
  // A type without parameters inside a generic one still pushes its empty list, which keeps the
  // outer parameters off the top of the stack.
  if (!t.HasTypeParameters() && type->TypeParameters.empty()) return;
  level.pushLevel();
  // Phase 2 created these parameters, so they are only bound to their names again. The list
  // includes inherited ones, which makes an outer T visible too. The level has to be pushed first,
  // or the names would outlive the type.
  for (const auto& p : type->TypeParameters) t.Scope->Add(p->Name, p);
  level.pushParameters(type->TypeParameters);
}

}  // namespace

std::pair<mast::NodeList<mast::TypeGenericParameter>, ErrorPtr> handleTypeParameters(
    transpiler& t, Context& ctx, const std::vector<std::shared_ptr<jast::TypeParameter>>& parameters,
    bool addInherited) {
  mast::NodeList<mast::TypeGenericParameter> out;
  if (addInherited && t.HasTypeParameters()) {
    // Inherited parameters come first and are only copied, neither bound again nor checked for
    // duplicates, since a Java type may reuse the name of an outer parameter.
    for (const auto& p : t.TypeParameters.back()) out.push_back(p);
  }
  // Holds just the parameters of this list, so that its index matches that of the syntax list when
  // the bounds are resolved.
  std::vector<std::shared_ptr<mast::TypeGenericParameter>> own;
  for (const auto& p : parameters) {
    auto parameter = std::make_shared<mast::TypeGenericParameter>();
    parameter->Name = p->Name->Identifier;
    parameter->SetCompactFileRange(t.location(ctx, p->Range));
    for (const auto& earlier : own) {
      // For <A, A> the second A fails here; the returned list then holds the first one.
      if (earlier->Name == parameter->Name) {
        return {out, errorProblem(errs::NewInternalError(ErrDuplicateTypeParameter, base::MakeData(parameter->Name)))};
      }
    }
    // The caller must have pushed a scope level before, or the name lands in the enclosing scope.
    t.Scope->Add(parameter->Name, parameter);
    out.push_back(parameter);
    own.push_back(parameter);
  }
  // Bounds after all names are bound: a bound may name any parameter of the
  // list.
  for (size_t i = 0; i < own.size(); ++i) {
    // In <T extends Comparable<U>, U> the bound of T finds U because both are bound by now. The
    // returned list shares these objects, so it sees the bounds as well.
    if (auto err = handleTypeParameter(t, ctx, *own[i], *parameters[i])) return {out, err};
  }
  return {out, nullptr};
}

std::pair<bool, ErrorPtr> handleResolveTypeDeclarations(transpiler& t, Context& ctx,
                                                        const mast::DeclarationPtr& declaration, bool buildNewScope) {
  // Tested before a scope is built, to spare that work for a type that is already done. The
  // handlers do the actual removal from the list.
  if (t.DeclarationsToResolve.count(mast::NodePtr(declaration)) == 0) return {false, nullptr};
  std::shared_ptr<mast::Scope> saved;
  struct restore {
    transpiler& t;
    std::shared_ptr<mast::Scope>& saved;
    // Puts the caller's scope back on every return, errors included. It holds a reference to the
    // saved pointer, so it sees the value set further down; when no new scope was built, that is
    // null and nothing happens.
    ~restore() {
      if (saved != nullptr) t.Scope = saved;
    }
  } restoreScope{t, saved};
  if (buildNewScope && t.resolveTypeDeclarationsScope != nullptr) {
    saved = t.Scope;
    // Works on a clone, so the levels pushed for one declaration do not pile up in the shared
    // starting scope.
    t.Scope = std::make_shared<mast::Scope>(t.resolveTypeDeclarationsScope->Clone());
    if (auto err = loadScopeOfDeclaration(t, ctx, declaration)) return {false, err};
  }
  // Problems belong to the file that declares the type, which may differ from the one whose
  // subclass led here. The caller's context is used when that file has none.
  Context* own = &ctx;
  auto file = t.FileOfDeclaration.find(mast::NodePtr(declaration));
  if (file != t.FileOfDeclaration.end()) {
    auto c = t.Contexts.find(file->second);
    if (c != t.Contexts.end() && c->second != nullptr) own = c->second.get();
  }
  // The enum has no supertypes to resolve; they are handled on its companion class.
  if (std::dynamic_pointer_cast<mast::TypeEnum>(declaration) != nullptr) return {false, nullptr};
  auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(declaration);
  if (ts == nullptr) return {false, errs::NewInternalError(errs::ErrUnknownNode, declaration)};
  if (ts->IsInterface()) return handleInterfaceDeclarationResolveTypeDeclarations(t, *own, ts);
  // A companion is a struct as well, so it has to be told apart before the class handler gets it.
  if (isEnumCompanion(*ts)) return handleEnumDeclarationResolveTypeDeclarations(t, *own, ts);
  return handleClassDeclarationResolveTypeDeclarations(t, *own, ts);
}

// Builds the scope from the outside in. For Inner inside Outer, four levels are pushed: package,
// file, Outer, Inner. None is popped here, so the caller has to discard or restore the scope.
ErrorPtr loadScopeOfDeclaration(transpiler& t, Context& ctx, const mast::DeclarationPtr& declaration) {
  auto parent = t.Parents.find(mast::NodePtr(declaration));
  if (parent != t.Parents.end() && parent->second != nullptr) {
    // The enclosing declaration loads its levels first, down to the package and file at the
    // outermost one.
    if (auto err = loadScopeOfDeclaration(t, ctx, parent->second)) return err;
  } else {
    auto file = t.FileOfDeclaration.find(mast::NodePtr(declaration));
    // Without a parent or a file there is no place to load names from, so this is an error and not
    // an empty scope.
    if (file == t.FileOfDeclaration.end()) return errs::NewInternalError(errs::ErrUnknownNode, declaration);
    const fileDeclarationPtr* fd = t.FileDeclarations.find(file->second);
    if (fd == nullptr) return errs::NewInternalError(errs::ErrUnknownNode, declaration);
    const mast::PackagePtr* pkg = t.PackageOfFile.find(*fd);
    t.Scope->Push();
    if (pkg != nullptr) {
      if (const auto* files = t.PackageFiles.find(*pkg)) t.addPackageFilesToScope(*files);
    }
    // The file gets a level inside the package's, which keeps its names apart from those of the
    // package.
    t.Scope->Push();
    if (auto err = t.addFileToScope(**fd, false)) return err;
  }
  t.Scope->Push();
  return t.addDeclarationsToScope(declaration);
}

ErrorPtr handleClassDeclarationResolveTypes(transpiler& t, Context& ctx, const mast::TypeStructPtr& type) {
  log::Debugf("Handle types for class %q", type->Name);
  if (type->IsInterface()) return errs::NewInternalError(errs::ErrUnexpectedInterface, type);
  TypeStackGuard guard(t, type);
  if (guard.err() != nullptr) return guard.err();
  typeParameterLevel level(t);
  // The level is declared after the guard, so it is undone first, in the reverse order of the
  // pushes.
  enterTypeParameters(t, type, level);
  return handleBodyDeclarationResolveTypes(t, ctx, type);
}

ErrorPtr handleInterfaceDeclarationResolveTypes(transpiler& t, Context& ctx, const mast::TypeStructPtr& type) {
  log::Debugf("Handle types for interface %q", type->Name);
  TypeStackGuard guard(t, type);
  if (guard.err() != nullptr) return guard.err();
  if (!type->IsInterface()) return errs::NewInternalError(errs::ErrNotAnInterface, type);
  auto declaration = javaDeclarationOf(t, type);
  if (declaration == nullptr) return errs::NewInternalError(errs::ErrUnknownNode, type);
  if (std::dynamic_pointer_cast<const jast::AnnotationDeclaration>(declaration) != nullptr) {
    log::Debugf("Handle types for annotation %q", type->Name);
    const std::vector<mast::FunctionPtr>* functions = t.TypeFunctions.find(type);
    if (functions == nullptr) return nullptr;
    // Annotation members need no type parameters, so the functions are resolved directly, again on
    // a copy of the recorded list.
    for (const auto& f : std::vector<mast::FunctionPtr>(*functions)) resolveFunctionTypes(t, ctx, type, f);
    return nullptr;
  }
  typeParameterLevel level(t);
  enterTypeParameters(t, type, level);
  return handleBodyDeclarationResolveTypes(t, ctx, type);
}

ErrorPtr handleEnumDeclarationResolveTypes(transpiler& t, Context& ctx, const mast::TypeStructPtr& type) {
  log::Debugf("Handle types for enum %q", type->Name);
  TypeStackGuard guard(t, type);
  if (guard.err() != nullptr) return guard.err();
  if (!isEnumCompanion(*type)) return errs::NewInternalError(errs::ErrNotAnEnumCompanion, type);
  if (auto err = handleBodyDeclarationResolveTypes(t, ctx, type)) return err;
  // The companion's name leads back to its enum, which must be visible in the current scope.
  auto enumType = t.Scope->GetType(jast::EnumName(type->Name));
  if (!enumType.ok()) return enumType.err;
  auto e = std::dynamic_pointer_cast<mast::TypeEnum>(enumType.value);
  if (e == nullptr) return errs::NewInternalError(errs::ErrUnsupportedType, type);
  // Comes last, when the member types of the companion are resolved.
  return t.Handlers.Members.EnumCompanionBaseClass(t, ctx, e, type);
}

mast::Types convertTypeParametersToTypeReferences(const mast::NodeList<mast::TypeGenericParameter>& parameters) {
  mast::Types out;
  // Marks the list as present even if no parameter follows.
  out.SetPresent();
  for (const auto& p : parameters) {
    auto reference = std::make_shared<mast::TypeReference>();
    // The reference carries only the name, so it means the right parameter only where that name is
    // bound. [T, U] gives references to T and U in the same order.
    reference->Name = p->Name;
    out.push_back(reference);
  }
  return out;
}

}  // namespace quillmark::language::java::symbol
