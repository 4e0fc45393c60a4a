// The Java translator's state, its small operations and the handlers it
// calls unless its maker passes others.
#include "language/java/symbol/transpiler.h"

#include <exception>

#include "language/java/symbol/conversions/conversions.h"
#include "language/java/symbol/declarations/members.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/loading/dependency.h"
#include "model/ast/names.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

// For broken internal state, where no caller could go on; failures that input can cause are
// returned as an ErrorPtr instead.
[[noreturn]] void raise(const std::string& text, base::DataPtr data = nullptr) {
  base::Raise(errs::NewInternalError(base::NewError(text), std::move(data)));
}

// Tells whether a type owns an entry on MaxVisibilityStack. It has to agree with the cast in
// pushType, or the two stacks drift apart.
bool isStructType(const mast::DeclarationPtr& d) { return std::dynamic_pointer_cast<mast::TypeStruct>(d) != nullptr; }

}  // namespace

// Each member starts with the real handler, so whoever wants to replace one phase assigns that
// member and keeps the rest.
phaseHandlers::phaseHandlers()
    : CompilationUnitSignature(handleCompilationUnitSignature),
      ResolveTypeDeclarations(handleResolveTypeDeclarations),
      InterfaceResolveTypes(handleInterfaceDeclarationResolveTypes),
      EnumResolveTypes(handleEnumDeclarationResolveTypes),
      ClassResolveTypes(handleClassDeclarationResolveTypes),
      InterfaceBodies(handleInterfaceDeclarationBodies),
      EnumBodies(handleEnumDeclarationBodies),
      ClassBodies(handleClassDeclarationBodies) {}

memberHandlers::memberHandlers()
    : FieldSignature(handleFieldDeclarationSignature),
      MethodSignature(handleMethodDeclarationSignature),
      ConstructorSignature(handleConstructorDeclarationSignature),
      EnumSignature(handleEnumDeclarationSignature),
      EnumArguments(handleEnumConstantArguments),
      FieldResolveTypes(handleFieldDeclarationResolveTypes),
      MethodResolveTypes(handleMethodDeclarationResolveTypes),
      EnumCompanionBaseClass(enumCompanionSignatureBaseClass),
      EnumMethodStatements(enumMethodStatements),
      FieldBody(handleFieldDeclarationBody),
      ConstructorBody(handleConstructorDeclarationBody),
      InitializerBody([](transpiler& t, Context& ctx, const mast::FunctionPtr& f) {
        // This handler takes a fourth argument and has its own result type, so it cannot be stored
        // directly; the lambda passes null and hands on just the taint and the error.
        initializerBodyResult r = handleInitializerDeclarationBody(t, ctx, f, nullptr);
        return bodyResult{r.taint, r.err};
      }),
      MethodBody(handleMethodDeclarationBody) {}

translationHandlers::translationHandlers() : RemoveTemporaryFolder(removeTemporaryFolder) {}

// Protected is encoded as the package-private and inherited flags together, package-private as the
// first without the second. The checks run from narrowest to widest and the first hit wins:
// protected with public gives protected, protected with package-private gives package-private.
// Only visibility is returned; other modifier flags are dropped.
mast::Modifier minVisibility(mast::Modifier m1, mast::Modifier m2) {
  const uint32_t packagePrivate = mast::ModifierVisibilityPackagePrivate;
  const uint32_t inherited = mast::ModifierVisibilityInherited;
  auto packageOnly = [&](mast::Modifier m) { return (m & packagePrivate) != 0 && (m & inherited) == 0; };
  auto isProtected = [&](mast::Modifier m) { return (m & packagePrivate) != 0 && (m & inherited) != 0; };
  if (m1.IsPrivate() || m2.IsPrivate()) return mast::ModifierVisibilityPrivate;
  if (packageOnly(m1) || packageOnly(m2)) return mast::ModifierVisibilityPackagePrivate;
  if (isProtected(m1) || isProtected(m2)) return mast::Modifier(packagePrivate | inherited);
  return mast::ModifierVisibilityPublic;
}

base::Result<std::unique_ptr<transpiler>> newTranspiler(const std::string& cachePath, const std::string& dataPath,
                                                        std::shared_ptr<model::Project> project,
                                                        const translationHandlers& handlers) {
  auto shared = NewTranspiler(cachePath, dataPath, std::move(project), true);
  if (!shared.ok()) return shared.err;
  auto t = std::make_unique<transpiler>();
  // Fills only the base part of the new object; the members that transpiler adds keep their
  // defaults until they are set.
  static_cast<Transpiler&>(*t) = std::move(shared.value);
  t->Handlers = handlers;
  t->ArgumentConversion = invocationConversion;
  return t;
}

// Types are compared by name, so entering A, then B, then A again fails with A as the error's
// data. A failed push changes neither stack and must not be matched by a popType.
ErrorPtr transpiler::pushType(const mast::DeclarationPtr& declaration) {
  const std::string name = declaration->DeclarationName();
  for (const auto& d : TypeStack) {
    if (d->DeclarationName() == name) {
      return errs::NewInternalError(errs::ErrUnsupportedCyclicTypeDependency, base::MakeData(name));
    }
  }
  TypeStack.push_back(declaration);
  if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(declaration)) {
    // The top entry already holds the minimum over all enclosing structs, so comparing with it
    // alone is enough: a public struct inside a private one is entered as private. An outermost
    // struct starts from public.
    mast::Modifier top = MaxVisibilityStack.empty() ? mast::ModifierVisibilityPublic : MaxVisibilityStack.back();
    MaxVisibilityStack.push_back(minVisibility(top, s->Modifier));
  }
  return nullptr;
}

void transpiler::popType() {
  if (TypeStack.empty()) raise("empty type stack");
  // The visibility entry goes first, since the type that decides whether there is one is still
  // needed from TypeStack.
  if (isStructType(TypeStack.back())) {
    if (MaxVisibilityStack.empty()) raise("empty visibility stack", base::MakeData(TypeStack.back()->DeclarationName()));
    MaxVisibilityStack.pop_back();
  }
  TypeStack.pop_back();
}

TypeStackGuard::TypeStackGuard(transpiler& t, const mast::DeclarationPtr& declaration)
    : t_(&t), err_(t.pushType(declaration)), uncaught_(std::uncaught_exceptions()) {
  // After a refused push there is nothing to undo; clearing the pointer keeps the destructor from
  // popping the entry of an enclosing type.
  if (err_ != nullptr) t_ = nullptr;
}

// Destructors are noexcept by default, so a raise from popType would end the program without
// noexcept(false).
TypeStackGuard::~TypeStackGuard() noexcept(false) {
  if (t_ == nullptr) return;
  // While another raise unwinds, a second one would end the program.
  if (std::uncaught_exceptions() > uncaught_ && t_->TypeStack.empty()) return;
  // Also reached during unwinding while the stack has entries, so outer guards find the stack as
  // they left it.
  t_->popType();
}

void transpiler::addDependencies(const mast::DeclarationPtr& type, std::shared_ptr<const jast::Node> javaDeclaration,
                                 const mast::DeclarationPtr& dependency) {
  mast::NodePtr node = type;
  DeclarationsToResolve.insert(node);
  Declarations[node] = std::move(javaDeclaration);
  // The lookup creates the set even when there is no dependency, so each registered type has an
  // entry. Repeated calls for one type add to the same set but replace its Java declaration.
  NodeSet& dependencies = Dependencies[node];
  // Packages are left out: they are not types that have to be resolved first.
  if (dependency != nullptr && std::dynamic_pointer_cast<mast::Package>(dependency) == nullptr) {
    dependencies.insert(mast::NodePtr(dependency));
  }
  if (Scope == nullptr) raise("global scope level is not marked");
  Scope->AddGlobal(type->DeclarationName(), node);
}

void transpiler::addIdentifier(const mast::DeclarationPtr& parent, const mast::DeclarationPtr& identifier) {
  const std::string name = mast::FunctionName(identifier->DeclarationName());
  // A member of a package gets no entry in Parents, so a lookup there finds only members nested in
  // another declaration.
  if (std::dynamic_pointer_cast<mast::Package>(parent) == nullptr) Parents[mast::NodePtr(identifier)] = parent;
  mast::NodePtr key = parent;
  auto& members = Identifiers[key];
  auto& overloads = Overloads[key];
  auto& named = members[name];
  // Tested before the append, so the first declaration of a name leaves Overloads alone and the
  // second one marks it.
  if (!named.empty()) overloads.insert(name);
  named.push_back(identifier);
}

// True only if the name was declared at least twice in parent and one of those declarations is a
// named type. The name must have the form mast::FunctionName gives, as that is the key
// addIdentifier stores. The lookups use find, so asking creates no entries.
bool transpiler::overloadsType(const mast::DeclarationPtr& parent, const std::string& name) const {
  mast::NodePtr key = parent;
  const auto* overloads = Overloads.find(key);
  if (overloads == nullptr || overloads->count(name) == 0) return false;
  const auto* members = Identifiers.find(key);
  if (members == nullptr) return false;
  const auto* named = members->find(name);
  if (named == nullptr) return false;
  for (const auto& d : *named) {
    if (std::dynamic_pointer_cast<mast::TypeNamed>(d) != nullptr) return true;
  }
  return false;
}

base::Result<mast::TypePtr> transpiler::GetTypeFromScope(const std::string& name) {
  if (Scope != nullptr) {
    // Searches from the innermost scope outwards. A declaration that is no type is passed over, so
    // a variable at level 2 does not hide a type of the same name at level 0. The signed counter
    // lets the loop end below 0 and skips an empty scope list, where it starts at -1.
    for (int level = static_cast<int>(Scope->Scopes.size()) - 1; level >= 0; --level) {
      if (auto type = std::dynamic_pointer_cast<mast::Type>(Scope->GetFromLevel(name, level))) return type;
    }
  }
  return ErrorPtr(errs::NewInternalError(errs::ErrUnknownType, base::MakeData(name)));
}

mast::location::CompactFileRange transpiler::location(const Context& context,
                                                      const std::optional<jast::Range>& range) const {
  // Nodes without a range return before the lookups, so they need no registered file.
  if (!range.has_value()) return mast::location::NoCompactFileRange;
  const auto& file = context.AnalyzeFile;
  const std::string path = file != nullptr && file->File != nullptr ? file->File->Path : "";
  // The range is expressed against the file set of the package that owns the file, reached from
  // file to file declaration to package. Both links must be registered before any location is
  // asked for; a missing one raises.
  const fileDeclarationPtr* declaration = FileDeclarations.find(file);
  if (declaration == nullptr) raise("file has no file declaration", base::MakeData(path));
  const mast::PackagePtr* package = PackageOfFile.find(*declaration);
  if (package == nullptr || *package == nullptr) raise("file declaration has no package", base::MakeData(path));
  return range->CompactFileRange(&(*package)->FileSet, path);
}

}  // namespace quillmark::language::java::symbol
