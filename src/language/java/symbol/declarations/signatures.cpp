// Phase 1 of the Java translation: a compilation unit's imports and package,
// and the signatures of its classes, interfaces and annotation types.
#include <algorithm>

#include "language/java/ast/names.h"
#include "language/java/symbol/conversions/conversions.h"
#include "language/java/symbol/declarations/members.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/tables.h"
#include "log/log.h"
#include "model/analyze.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;
using K = jast::ModifierKeyword;

namespace {

// Gives err error severity, so handleModifier, the file name check and the duplicate constant
// check report it as a Problem and not as a plain internal error.
ErrorPtr errorProblem(const ErrorPtr& err) {
  return std::make_shared<errs::Problem>(err, "", errs::ProblemSeverityError);
}

// Puts the node's kind into the error data, so the report says which construct was met.
ErrorPtr unsupportedMember(const std::shared_ptr<const jast::Node>& member) {
  return errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData(std::string(jast::KindName(member->kind))));
}

// Raises instead of returning an error: without a marked global level there is no level at which
// to look a name up. Callers test both Scope and GlobalIndex first, and nothing after the call
// runs.
[[noreturn]] void raiseGlobalNotMarked() {
  base::Raise(errs::NewInternalError(base::NewError("global scope level is not marked")));
}

// Turns a dotted Java name into the slash form used for package paths and scope keys:
// java.util.List becomes java/util/List.
std::string slashName(const jast::Name& name) {
  std::string s = jast::FullyQualifiedName(name);
  std::replace(s.begin(), s.end(), '.', '/');
  return s;
}

// The file's base name without its extension.
std::string baseNameWithoutExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = base.rfind('.');
  // Cuts at the last dot, so src/Foo.java gives Foo and Foo.test.java gives Foo.test. The name
  // stays whole if a separator follows that dot. A forward slash cannot occur here any more, so in
  // practice this is about backslashes.
  if (dot != std::string::npos && base.find_first_of("/\\", dot) == std::string::npos) base.resize(dot);
  return base;
}

// Chooses the modifier rules for a class by where it is declared: in a package, in a class or in
// an interface. For another parent ok becomes false and the returned row is a mere filler, so the
// caller must test ok before using it. The rows are static, so the returned reference stays valid.
const modifierRow& classRow(const mast::DeclarationPtr& parent, bool& ok) {
  static const modifierRow top{mast::ModifierVisibilityPackagePrivate, {K::Public, K::Final, K::Abstract}, true};
  static const modifierRow inClass{mast::ModifierVisibilityPackagePrivate,
                                   {K::Public, K::Protected, K::Private, K::Static, K::Final, K::Abstract},
                                   false};
  // The default carries static because Java makes a class nested in an interface static
  // implicitly. The class handler therefore gives such a class no outer field. Private and
  // protected are not accepted here.
  static const modifierRow inInterface{mast::ModifierStatic, {K::Public, K::Static, K::Final, K::Abstract}, false};
  ok = true;
  if (auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(parent)) return ts->IsInterface() ? inInterface : inClass;
  ok = std::dynamic_pointer_cast<mast::Package>(parent) != nullptr;
  return top;
}

// Works like classRow, with the same meaning of ok. Final is missing from the three rows, since an
// interface exists to be implemented.
const modifierRow& interfaceRow(const mast::DeclarationPtr& parent, bool& ok) {
  static const modifierRow top{mast::ModifierVisibilityPackagePrivate, {K::Public, K::Abstract}, false};
  static const modifierRow inClass{
      mast::ModifierVisibilityPackagePrivate, {K::Public, K::Protected, K::Private, K::Static, K::Abstract}, false};
  static const modifierRow inInterface{mast::ModifierStatic, {K::Public, K::Static, K::Abstract}, false};
  ok = true;
  if (auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(parent)) return ts->IsInterface() ? inInterface : inClass;
  ok = std::dynamic_pointer_cast<mast::Package>(parent) != nullptr;
  return top;
}

// A null parent is reported as "none", so callers need no null test of their own before asking for
// this error.
ErrorPtr unsupportedParent(const mast::DeclarationPtr& parent) {
  return errs::NewInternalError(
      errs::ErrUnsupportedType,
      base::MakeData(parent == nullptr ? std::string("none") : std::string(mast::KindName(parent->KindId()))));
}

// The placeholder-bounded type parameters of phase 1.
void addPlaceholderTypeParameters(transpiler& t, Context& ctx, const mast::TypeStructPtr& type,
                                  const std::vector<std::shared_ptr<jast::TypeParameter>>& parameters) {
  // The real bounds may name types that are not declared yet, so each parameter gets the
  // placeholder as its bound. convertPointerTypes resolves that name and raises if it is unknown,
  // so the placeholder type must already be in scope. As it is a plain struct, the stored bound is
  // a pointer to a reference.
  for (const auto& p : parameters) {
    auto reference = std::make_shared<mast::TypeReference>();
    reference->Name = std::string(TypeNameForTemporaryForwardReferences);
    auto parameter = std::make_shared<mast::TypeGenericParameter>();
    parameter->Name = p->Name->Identifier;
    parameter->Extends = convertPointerTypes(t, reference);
    parameter->SetCompactFileRange(t.location(ctx, p->Range));
    type->TypeParameters.push_back(parameter);
  }
}

// Adds a new type to its parent and registers it; a name already defined
// there (or on the global level) is a problem and declares nothing.
bool declareType(transpiler& t, Context& ctx, const mast::DeclarationPtr& parent, const mast::DeclarationPtr& type,
                 std::shared_ptr<const jast::Node> declaration) {
  if (t.Scope == nullptr || t.Scope->GlobalIndex() < 0) raiseGlobalNotMarked();
  ErrorPtr err;
  const std::string name = type->DeclarationName();
  // Checks the qualified name at the global level before touching the parent, so a clash leaves
  // the parent as it was.
  if (t.Scope->GetFromLevel(name, t.Scope->GlobalIndex()) != nullptr) {
    err = errs::NewInternalError(errs::ErrNameAlreadyDefined, base::MakeData(name));
  } else {
    err = std::dynamic_pointer_cast<mast::DeclarationComposed>(parent)->AddDeclaration(type);
  }
  if (err != nullptr) {
    (void)ctx.AddProblem(err);
    // The problem is already recorded in ctx. Callers return an empty result with neither a type
    // nor an error, which keeps it from being reported twice.
    return false;
  }
  // Runs after AddDeclaration has succeeded, so a rejected type leaves no entry in the identifier,
  // file or dependency tables.
  t.addIdentifier(parent, type);
  t.FileOfDeclaration[mast::NodePtr(type)] = ctx.AnalyzeFile;
  t.addDependencies(type, std::move(declaration), parent);
  return true;
}

// Builds the struct under the name qualified by its parent but registers nothing. Until
// declareType runs, a handler can return early and leave no declaration behind.
mast::TypeStructPtr newType(transpiler& t, Context& ctx, const mast::DeclarationPtr& parent,
                            const std::string& simpleName, mast::Modifier modifier,
                            const std::optional<jast::Range>& range) {
  auto type = std::make_shared<mast::TypeStruct>();
  type->Name = mast::JoinDeclarationAndIdentifier(*parent, simpleName);
  type->Modifier = modifier;
  type->SetCompactFileRange(t.location(ctx, range));
  return type;
}

// An enum member through the enum handler; only its error is used.
ErrorPtr enumMember(transpiler& t, Context& ctx, const mast::DeclarationPtr& parent,
                    const std::shared_ptr<jast::EnumDeclaration>& declaration, enumSignatureResult* out = nullptr) {
  // The call goes through the handler table, not straight to handleEnumDeclarationSignature. The
  // result is copied to out even when it holds an error, so the caller must look at the error
  // before using the types.
  enumSignatureResult r = t.Handlers.Members.EnumSignature(t, ctx, parent, declaration);
  if (out != nullptr) *out = r;
  return r.err;
}

}  // namespace

base::Result<mast::Modifier> handleModifier(transpiler& t,
                                            const std::vector<std::shared_ptr<jast::Modifier>>& modifiers,
                                            const modifierRow& row) {
  // The innermost entry of MaxVisibilityStack is the cap. With an empty stack the cap is public.
  return handleModifier(
      t, modifiers, row,
      t.MaxVisibilityStack.empty() ? mast::Modifier(mast::ModifierVisibilityPublic) : t.MaxVisibilityStack.back());
}

base::Result<mast::Modifier> handleModifier(transpiler& t,
                                            const std::vector<std::shared_ptr<jast::Modifier>>& modifiers,
                                            const modifierRow& row, mast::Modifier maxVisibility) {
  // Starts from the row's default and applies the keywords in source order. The cap and the checks
  // for forbidden combinations come after the loop, because they need the finished set.
  mast::Modifier m = row.defaultModifier;
  bool abstractRead = false;
  for (const auto& modifier : modifiers) {
    const K keyword = modifier->Keyword;
    // Synchronized passes whatever the row says and then changes nothing in the switch. Other
    // keywords must be listed: strictfp on a class is reported as illegal because classRow lacks
    // it, while the annotation row has it.
    if (keyword != K::Synchronized && row.accepted.count(keyword) == 0) {
      return ErrorPtr(errorProblem(
          errs::NewInternalError(errs::ErrIllegalModifier, base::MakeData(std::string(jast::String(keyword))))));
    }
    switch (keyword) {
      case K::Final:
        m = m | mast::ModifierFinal;
        break;
      case K::Native:
        m = m | mast::ModifierNative;
        break;
      case K::Public:
        m.SetVisibility(mast::ModifierVisibilityPublic);
        break;
      case K::Static:
        m = m | mast::ModifierStatic;
        // If the row makes members abstract by default, static removes that default but not an
        // abstract the source spelled out. With such a row, "static" alone ends up not abstract,
        // while "abstract static" and "static abstract" both keep the two flags, so the
        // combination check below can still see them.
        if (row.defaultModifier.IsAbstract() && !abstractRead) m = m & ~uint32_t(mast::ModifierAbstract);
        break;
      case K::Default:
        // A default method has a body, so the abstract flag an interface row would give it has to
        // go.
        m = m & ~uint32_t(mast::ModifierAbstract);
        break;
      case K::Private:
        m.SetVisibility(mast::ModifierVisibilityPrivate);
        break;
      case K::Abstract:
        m = m | mast::ModifierAbstract;
        abstractRead = true;
        break;
      case K::Volatile:
        m = m | mast::ModifierVolatile;
        break;
      case K::Protected:
        // Java's protected also grants access within the package, so it is stored as
        // package-private plus the inherited bit.
        m.SetVisibility(mast::Modifier(mast::ModifierVisibilityPackagePrivate | mast::ModifierVisibilityInherited));
        break;
      case K::Transient:
        m = m | mast::ModifierTransient;
        break;
      default:
        break;  // strictfp, synchronized
    }
  }
  // The cap is applied once the keywords are read, so their order cannot undo it. While stubbing,
  // the declared visibility is kept.
  if (!t.IsStubbing) m.SetVisibility(minVisibility(maxVisibility, m));
  // Captures m by reference, so the message shows the complete modifier, with the row's defaults
  // and the cap applied, and not just the keyword that caused the conflict.
  auto combination = [&m](const ErrorPtr& err) -> ErrorPtr {
    return errorProblem(errs::NewInternalError(err, base::MakeData(m.String())));
  };
  if (m.IsAbstract() && m.IsFinal()) return combination(errs::ErrModifierCantBeAbstractAndFinal);
  // This test depends on the row because Java allows a nested class to be both static and
  // abstract, while for other declarations the pair is an error.
  if (row.rejectAbstractWithStatic && m.IsAbstract() && m.IsStatic()) {
    return combination(errs::ErrModifierCantBeAbstractAndStatic);
  }
  if (m.IsFinal() && m.IsVolatile()) return combination(errs::ErrModifierCantBeFinalAndVolatile);
  return m;
}

// Decides by the resolved type but answers with a reference by name. A reference to class a/B
// becomes a pointer to a reference to a/B; an interface stays a bare reference; an enum gets a
// pointer as a class does. Types outside these cases come back unchanged, as do a null type and
// calls without a scope. A name that cannot be resolved raises instead of returning.
mast::TypePtr convertPointerTypes(transpiler& t, const mast::TypePtr& type) {
  if (type == nullptr || t.Scope == nullptr) return type;
  auto resolved = mast::ResolveReferencesAndAliases(*t.Scope, type);
  if (!resolved.ok()) base::Raise(errs::NewInternalError(resolved.err, type));
  const mast::TypePtr& r = resolved.value;
  auto reference = [](const std::string& name) {
    auto ref = std::make_shared<mast::TypeReference>();
    ref->Name = name;
    return ref;
  };
  auto pointerTo = [](mast::TypePtr element) {
    auto pointer = std::make_shared<mast::TypePointer>();
    pointer->Type = std::move(element);
    return pointer;
  };
  if (auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(r)) {
    if (ts->IsInterface()) return reference(ts->Name);
    return pointerTo(reference(ts->Name));
  }
  if (auto e = std::dynamic_pointer_cast<mast::TypeEnum>(r)) return pointerTo(reference(e->Name));
  // A generic instance is wrapped as resolved, not by name, because a bare reference would lose
  // its type arguments.
  if (std::dynamic_pointer_cast<mast::TypeGenericInstance>(r) != nullptr) return pointerTo(r);
  return type;
}

// Enters a function in the tables that later lookups use: identifiers, Java declaration, file and
// the parent's function list. The list keeps the order of the calls. The function depends on its
// parent only if that is a type; a package or a null parent adds no dependency.
void addFunction(transpiler& t, Context& ctx, const mast::FunctionPtr& function, const mast::DeclarationPtr& parent,
                 std::shared_ptr<const jast::Node> javaDeclaration) {
  mast::NodePtr node = function;
  if (parent != nullptr && std::dynamic_pointer_cast<mast::Package>(parent) == nullptr) {
    t.AddDependency(node, mast::NodePtr(parent));
  }
  t.addIdentifier(parent, function);
  t.Declarations[node] = std::move(javaDeclaration);
  t.FileOfDeclaration[node] = ctx.AnalyzeFile;
  t.TypeFunctions[mast::NodePtr(parent)].push_back(function);
}

mast::FunctionPtr addImplicitFunctionSignature(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                               const mast::Function& function) {
  auto symbol = std::make_shared<model::Symbol>();
  // Copies the caller's function, so the registered node is separate from the local value it was
  // built from.
  symbol->Function = std::make_shared<mast::Function>(function);
  symbol->File = ctx.AnalyzeFile != nullptr ? ctx.AnalyzeFile->File : nullptr;
  symbol->CoverageStructure = std::make_shared<mast::location::Function>();
  symbol->CoverageStructure->Location.Start.Line = 1;
  symbol->CoverageStructure->Location.Start.Column = 1;
  symbol->CoverageStructure->Location.End.Line = 1;
  symbol->CoverageStructure->Location.End.Column = 1;
  // The ImplicitDeclaration stands in for source the function does not have, so its entry in
  // Declarations is still a node and not null.
  addFunction(t, ctx, symbol->Function, parent, std::make_shared<jast::ImplicitDeclaration>());
  return symbol->Function;
}

// Registers two functions for a class without a written constructor: the constructor and a private
// shadow, with the same parameters and both returning a pointer to the type. For a/B both names
// begin with a/B//, followed by the type's function name or by ConstructorIdentifier.
implicitConstructorResult addImplicitConstructorSignature(transpiler& t, Context& ctx, const mast::TypeStructPtr& type,
                                                          const mast::NodeList<mast::Variable>& parameters) {
  implicitConstructorResult out;
  // Tested before anything is registered, so an interface is left untouched.
  if (type->IsInterface()) {
    out.err = errs::NewInternalError(errs::ErrUnexpectedInterface, type);
    return out;
  }
  mast::NodeList<mast::Variable> all;
  // An inner class receives its outer object as the first parameter, ahead of the given ones. This
  // works only if OuterTypeOfInnerClass was filled before the call, which the class handler does
  // before it reaches the members.
  if (const mast::TypeNamedPtr* outer = t.OuterTypeOfInnerClass.find(mast::TypePtr(type))) {
    auto reference = std::make_shared<mast::TypeReference>();
    reference->Name = (*outer)->TypeName();
    auto parameter = std::make_shared<mast::Variable>();
    parameter->Name = std::string(jast::OuterIdentifier);
    parameter->Type = convertPointerTypes(t, reference);
    all.push_back(parameter);
  }
  for (const auto& p : parameters) all.push_back(p);
  // Each call makes a new variable, pointer and reference, so the two functions do not share a
  // result node.
  auto result = [&]() {
    auto reference = std::make_shared<mast::TypeReference>();
    reference->Name = type->Name;
    auto pointer = std::make_shared<mast::TypePointer>();
    pointer->Type = reference;
    auto v = std::make_shared<mast::Variable>();
    v->Type = pointer;
    return v;
  };
  mast::Function constructor;
  constructor.Name = type->Name + "//" + mast::FunctionName(type->Name);
  constructor.Modifier = mast::ModifierImplicit | mast::ModifierConstructor | mast::ModifierVisibilityPackagePrivate;
  constructor.Parameters = all;
  constructor.Returns.push_back(result());
  mast::Function shadow;
  shadow.Name = type->Name + "//" + std::string(jast::ConstructorIdentifier);
  shadow.Modifier = mast::ModifierImplicit | mast::ModifierVisibilityPrivate;
  shadow.Parameters = all;
  shadow.Returns.push_back(result());
  out.constructor = addImplicitFunctionSignature(t, ctx, type, constructor);
  out.shadow = addImplicitFunctionSignature(t, ctx, type, shadow);
  return out;
}

// True for instance methods of an enum companion that are not private. A null type or one that is
// not a struct gives false.
bool needsEnumCompanionMethod(const mast::TypePtr& type, const mast::Function& function) {
  auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(type);
  return ts != nullptr && isEnumCompanion(*ts) && !function.Modifier.IsPrivate() && !function.Modifier.IsStatic();
}

// A returned error stops the whole file, as with a package name already taken by a type. Errors in
// a single type are added to ctx as problems instead, and the loop goes on with the next type.
// ctx.AnalyzeFile must be set, as it is read without a test.
ErrorPtr handleCompilationUnitSignature(transpiler& t, Context& ctx,
                                        const std::shared_ptr<jast::CompilationUnit>& unit) {
  const auto& file = ctx.AnalyzeFile->File;
  log::Debugf("Handle file %q", file->Path);
  auto fd = std::make_shared<fileDeclaration>();
  fd->AnalyzeFile = ctx.AnalyzeFile;
  t.FileDeclarations[ctx.AnalyzeFile] = fd;

  // Java lets a single-type import win over an on-demand one, so wildcards are held back and
  // appended last. With "import a.*; import b.C;" the stored order is b/C, then a. Within the two
  // groups the source order is kept.
  std::vector<importDeclaration> onDemand;
  for (const auto& i : unit->Imports) {
    importDeclaration impt{slashName(*i->Name), i->IsStatic, i->IsAsterisk};
    (impt.Wildcard ? onDemand : fd->Imports).push_back(impt);
  }
  fd->Imports.insert(fd->Imports.end(), onDemand.begin(), onDemand.end());

  // Without a package declaration, file->Package keeps the value it had before.
  if (unit->PackageDeclaration != nullptr) file->Package = slashName(*unit->PackageDeclaration->Name);
  const std::string path = file->Package;
  mast::PackagePtr pkg = t.Packages.CreatePackageIfNotExists(path);

  // Runs for the first file of a package only, as later files find pkg in PackageFiles. The
  // unnamed package has an empty path and is not entered in the scope.
  if (!t.PackageFiles.contains(pkg) && !path.empty()) {
    if (t.Scope == nullptr || t.Scope->GlobalIndex() < 0) raiseGlobalNotMarked();
    // A type of that qualified name (class b of package a beside package
    // a.b) keeps the name; the later file is reported.
    if (t.Scope->GetFromLevel(path, t.Scope->GlobalIndex()) != nullptr) {
      return errs::NewInternalError(errs::ErrNameAlreadyDefined, base::MakeData(path));
    }
    t.Scope->AddGlobal(path, pkg);
    mast::PackagePtr child = pkg;
    // Links the package to its ancestors from the inside out. For a/b/c the first round adds a/b/c
    // to a/b, the second adds a/b to a, and then no slash is left.
    for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
         slash = slash == 0 ? std::string::npos : path.rfind('/', slash - 1)) {
      const std::string prefix = path.substr(0, slash);
      mast::PackagePtr parent = t.Packages.CreatePackageIfNotExists(prefix);
      if (auto err = parent->AddDeclaration(child)) return err;
      // A prefix already in scope was linked to its own ancestors when it was entered, so the walk
      // can stop. The test follows AddDeclaration because the new child must be attached in either
      // case.
      if (t.Scope->Get(prefix) != nullptr) break;
      // The scope entry and the empty PackageFiles entry belong together. Without the latter, a
      // later file of this package would take it for new, find its name in scope and be reported
      // as a duplicate.
      t.Scope->AddGlobal(prefix, parent);
      (void)t.PackageFiles[parent];
      child = parent;
    }
  }
  t.PackageFiles[pkg].push_back(fd);
  t.PackageOfFile[fd] = pkg;

  const std::string placeholder(TypeNameForTemporaryForwardReferences);
  // Must come before the types below are handled, since their type parameters use this name as a
  // bound and convertPointerTypes has to resolve it. It is added only if the scope does not have
  // it yet.
  if (t.Scope->Get(placeholder) == nullptr) {
    auto type = std::make_shared<mast::TypeStruct>();
    type->Name = placeholder;
    t.Scope->Add(placeholder, type);
  }

  for (const auto& declaration : unit->Types) {
    if (auto e = std::dynamic_pointer_cast<jast::EnumDeclaration>(declaration)) {
      enumSignatureResult r;
      // An enum yields two declarations, the enumeration and then its companion. With an error
      // neither is listed for the file, even if they were already declared in the package. If both
      // are null without an error, the problem has been reported.
      if (auto err = enumMember(t, ctx, pkg, e, &r)) {
        (void)ctx.AddProblem(err);
      } else if (r.enumeration != nullptr) {
        fd->Declarations.push_back(r.enumeration);
        fd->Declarations.push_back(r.companion);
      }
      continue;
    }
    declaredType r;
    if (auto c = std::dynamic_pointer_cast<jast::ClassOrInterfaceDeclaration>(declaration)) {
      r = handleClassOrInterfaceDeclarationSignature(t, ctx, pkg, c);
    } else if (auto a = std::dynamic_pointer_cast<jast::AnnotationDeclaration>(declaration)) {
      r = handleAnnotationDeclarationSignature(t, ctx, pkg, a);
    } else {
      r.err = unsupportedMember(declaration);
    }
    // A result with neither error nor type means the handler has already recorded the problem
    // itself.
    if (r.err != nullptr) {
      (void)ctx.AddProblem(r.err);
    } else if (r.type != nullptr) {
      fd->Declarations.push_back(r.type);
    }
  }
  return nullptr;
}

declaredType handleClassOrInterfaceDeclarationSignature(transpiler& t, Context& ctx, const mast::DeclarationPtr& parent,
                                                        const std::shared_ptr<jast::ClassOrInterfaceDeclaration>& d) {
  if (d->IsInterface) return handleInterfaceDeclarationSignature(t, ctx, parent, d);
  return handleClassDeclarationSignature(t, ctx, parent, d, true);
}

// Checks first and declares second: parent kind, modifiers, type stack and file name are tested
// before declareType, so a failure there declares nothing. From then on the class exists, and a
// bad member becomes a problem while the remaining members are still handled. With
// addImplicitConstructor false, a class without a constructor gets none here.
declaredType handleClassDeclarationSignature(transpiler& t, Context& ctx, const mast::DeclarationPtr& parent,
                                             const std::shared_ptr<jast::ClassOrInterfaceDeclaration>& d,
                                             bool addImplicitConstructor) {
  if (d->IsInterface)
    return {nullptr, errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("interface"))};
  const std::string& simpleName = d->Name->Identifier;
  log::Debugf("Handle signature for class %q", simpleName);
  bool parentOk = false;
  const modifierRow& row = classRow(parent, parentOk);
  if (!parentOk) return {nullptr, unsupportedParent(parent)};
  auto modifier = handleModifier(t, d->Modifiers, row);
  if (!modifier.ok()) return {nullptr, modifier.err};

  auto type = newType(t, ctx, parent, simpleName, modifier.value, d->Range);
  // A constructor cannot return an error, so the guard's failure is read through err(). The guard
  // lives until the function returns and so covers the members handled below.
  TypeStackGuard guard(t, type);
  if (guard.err() != nullptr) return {nullptr, guard.err()};
  addPlaceholderTypeParameters(t, ctx, type, d->TypeParameters);

  const bool topLevel = std::dynamic_pointer_cast<mast::Package>(parent) != nullptr;
  // Applies to top-level classes that are still public after the visibility cap. The comparison is
  // exact: public class Bar in Foo.java is an error, while Bar without public is accepted there.
  if (topLevel && type->Modifier.IsPublic() && baseNameWithoutExtension(ctx.AnalyzeFile->File->Path) != simpleName) {
    return {nullptr, errorProblem(errs::NewInternalError(errs::ErrPublicClassNameNotMatchingFileName,
                                                         base::MakeData(simpleName)))};
  }
  if (!declareType(t, ctx, parent, type, d)) return {};

  auto parentStruct = std::dynamic_pointer_cast<mast::TypeStruct>(parent);
  // A class nested in another type without being static holds a reference to its outer object. The
  // field has no source of its own, so it is registered with an ImplicitDeclaration.
  if (parentStruct != nullptr && !type->IsStatic()) {
    auto outer = std::make_shared<mast::TypeReference>();
    outer->Name = parentStruct->Name;
    // Must be set before the members and the implicit constructor, which reads this entry to add
    // the outer parameter.
    t.OuterTypeOfInnerClass[mast::TypePtr(type)] = outer;
    auto field = std::make_shared<mast::Variable>();
    field->Name = std::string(jast::OuterIdentifier);
    auto reference = std::make_shared<mast::TypeReference>();
    reference->Name = parentStruct->Name;
    field->Type = convertPointerTypes(t, reference);
    if (auto err = type->AddDeclaration(field)) return {nullptr, err};
    t.Declarations[mast::NodePtr(field)] = std::shared_ptr<const jast::Node>(
        std::make_shared<jast::ImplicitDeclaration>());
    t.FileOfDeclaration[mast::NodePtr(field)] = ctx.AnalyzeFile;
  }

  const memberHandlers& members = t.Handlers.Members;
  bool hasConstructor = false;
  for (const auto& member : d->Members) {
    ErrorPtr err;
    if (auto f = std::dynamic_pointer_cast<jast::FieldDeclaration>(member)) {
      err = members.FieldSignature(t, ctx, type, f);
    } else if (auto e = std::dynamic_pointer_cast<jast::EnumDeclaration>(member)) {
      err = enumMember(t, ctx, type, e);
    } else if (auto m = std::dynamic_pointer_cast<jast::MethodDeclaration>(member)) {
      // The last argument is the default for a method without modifiers: package-private in a
      // class. The interface handler passes abstract instead.
      err = members.MethodSignature(t, ctx, type, m, mast::Modifier(mast::ModifierVisibilityPackagePrivate));
    } else if (auto c = std::dynamic_pointer_cast<jast::ConstructorDeclaration>(member)) {
      err = members.ConstructorSignature(t, ctx, type, c);
      // A constructor that failed does not count, so a class whose constructors were all rejected
      // still gets the implicit one.
      hasConstructor = hasConstructor || err == nullptr;
    } else if (auto i = std::dynamic_pointer_cast<jast::InitializerDeclaration>(member)) {
      err = handleInitializerDeclarationSignature(t, ctx, type, i);
    } else if (auto n = std::dynamic_pointer_cast<jast::ClassOrInterfaceDeclaration>(member)) {
      err = handleClassOrInterfaceDeclarationSignature(t, ctx, type, n).err;
    } else {
      err = unsupportedMember(member);
    }
    if (err != nullptr) (void)ctx.AddProblem(err);
  }
  if (!hasConstructor && addImplicitConstructor) {
    if (auto err = addImplicitConstructorSignature(t, ctx, type, {}).err) return {nullptr, err};
  }
  return {type, nullptr};
}

declaredType handleInterfaceDeclarationSignature(transpiler& t, Context& ctx, const mast::DeclarationPtr& parent,
                                                 const std::shared_ptr<jast::ClassOrInterfaceDeclaration>& d) {
  if (!d->IsInterface) return {nullptr, errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("class"))};
  const std::string& simpleName = d->Name->Identifier;
  log::Debugf("Handle signature for interface %q", simpleName);
  // Java interfaces extend and do not implement. The problem is recorded here, so the empty result
  // tells the caller there is nothing more to report.
  if (!d->ImplementedTypes.empty()) {
    (void)ctx.AddProblem(errs::NewInternalError(errs::ErrUnsupportedASTNode,
                                                base::MakeData("interface " + simpleName + " with implements")));
    return {};
  }
  bool parentOk = false;
  const modifierRow& row = interfaceRow(parent, parentOk);
  if (!parentOk) return {nullptr, unsupportedParent(parent)};
  auto modifier = handleModifier(t, d->Modifiers, row);
  if (!modifier.ok()) return {nullptr, modifier.err};
  // Interface and abstract are added after handleModifier, so the type carries both even if the
  // source does not write abstract, and the combination checks do not see them.
  auto type = newType(t, ctx, parent, simpleName, modifier.value | mast::ModifierInterface | mast::ModifierAbstract,
                      d->Range);
  TypeStackGuard guard(t, type);
  if (guard.err() != nullptr) return {nullptr, guard.err()};
  addPlaceholderTypeParameters(t, ctx, type, d->TypeParameters);
  if (!declareType(t, ctx, parent, type, d)) return {};

  const memberHandlers& members = t.Handlers.Members;
  for (const auto& member : d->Members) {
    ErrorPtr err;
    if (auto f = std::dynamic_pointer_cast<jast::FieldDeclaration>(member)) {
      err = members.FieldSignature(t, ctx, type, f);
    } else if (auto a = std::dynamic_pointer_cast<jast::AnnotationDeclaration>(member)) {
      // An error from a nested annotation, class or interface ends this handler at once and goes
      // to the caller without the type. The members after it are not handled. Errors of other
      // members become problems, and the loop continues.
      if (auto e = handleAnnotationDeclarationSignature(t, ctx, type, a).err) return {nullptr, e};
    } else if (auto e = std::dynamic_pointer_cast<jast::EnumDeclaration>(member)) {
      err = enumMember(t, ctx, type, e);
    } else if (auto m = std::dynamic_pointer_cast<jast::MethodDeclaration>(member)) {
      err = members.MethodSignature(t, ctx, type, m, mast::Modifier(mast::ModifierAbstract));
    } else if (auto i = std::dynamic_pointer_cast<jast::InitializerDeclaration>(member)) {
      err = errs::NewInternalError(ErrInitializerNotAllowedInInterface, base::MakeData(type->Name));
    } else if (auto n = std::dynamic_pointer_cast<jast::ClassOrInterfaceDeclaration>(member)) {
      if (auto e = handleClassOrInterfaceDeclarationSignature(t, ctx, type, n).err) return {nullptr, e};
    } else {
      err = unsupportedMember(member);
    }
    if (err != nullptr) (void)ctx.AddProblem(err);
  }
  return {type, nullptr};
}

declaredType handleAnnotationDeclarationSignature(transpiler& t, Context& ctx, const mast::DeclarationPtr& parent,
                                                  const std::shared_ptr<jast::AnnotationDeclaration>& d) {
  // One row serves wherever the annotation is declared. Strictfp is accepted but sets no flag.
  static const modifierRow row{mast::ModifierVisibilityPackagePrivate, {K::Public, K::Abstract, K::Strictfp}, true};
  const std::string& simpleName = d->Name->Identifier;
  log::Debugf("Handle signature for annotation %q", simpleName);
  auto modifier = handleModifier(t, d->Modifiers, row);
  if (!modifier.ok()) return {nullptr, modifier.err};
  auto type = newType(t, ctx, parent, simpleName,
                      modifier.value | mast::ModifierAnnotation | mast::ModifierInterface | mast::ModifierAbstract,
                      d->Range);
  TypeStackGuard guard(t, type);
  if (guard.err() != nullptr) return {nullptr, guard.err()};
  if (!declareType(t, ctx, parent, type, d)) return {};
  for (const auto& member : d->Members) {
    if (auto m = std::dynamic_pointer_cast<jast::AnnotationMemberDeclaration>(member)) {
      if (auto err = handleAnnotationMemberDeclarationSignature(t, ctx, type, m)) (void)ctx.AddProblem(err);
    } else if (std::dynamic_pointer_cast<jast::FieldDeclaration>(member) == nullptr &&
               std::dynamic_pointer_cast<jast::EnumDeclaration>(member) == nullptr &&
               std::dynamic_pointer_cast<jast::ClassOrInterfaceDeclaration>(member) == nullptr) {
      (void)ctx.AddProblem(unsupportedMember(member));
    }
  }
  return {type, nullptr};
}

// Turns an annotation member into a function of the annotation type. In a/A, "String value();"
// becomes a/A//value and is abstract, while "int size() default 1;" has a value to give and is
// not.
ErrorPtr handleAnnotationMemberDeclarationSignature(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                                    const std::shared_ptr<jast::AnnotationMemberDeclaration>& member) {
  static const modifierRow row{mast::ModifierVisibilityPackagePrivate, {K::Public, K::Final}, true};
  const std::string& simpleName = member->Name->Identifier;
  log::Debugf("Handle signature annotation member %q", simpleName);
  auto modifier = handleModifier(t, member->Modifiers, row);
  if (!modifier.ok()) return modifier.err;
  auto symbol = std::make_shared<model::Symbol>();
  symbol->File = ctx.AnalyzeFile->File;
  symbol->Function = std::make_shared<mast::Function>();
  symbol->Function->Modifier = modifier.value | mast::ModifierAnnotation;
  if (member->DefaultValue == nullptr) symbol->Function->Modifier = symbol->Function->Modifier | mast::ModifierAbstract;
  symbol->Function->Name = parent->Name.empty() ? simpleName : parent->Name + "//" + simpleName;
  symbol->CoverageStructure = std::make_shared<mast::location::Function>();
  if (member->Range.has_value()) symbol->CoverageStructure->Location = member->Range->Location();
  addFunction(t, ctx, symbol->Function, parent, member);
  auto analyzeSymbol = std::make_shared<model::AnalyzeSymbol>();
  analyzeSymbol->Project = ctx.AnalyzeFile->Project;
  analyzeSymbol->Fetch = ctx.AnalyzeFile->Fetch;
  analyzeSymbol->File = ctx.AnalyzeFile->File;
  analyzeSymbol->Symbol = symbol;
  // The symbol is stored under the function node itself, the same pointer addFunction registered,
  // so a lookup by that node finds it together with its project and file.
  t.Symbols.Set(symbol->Function, analyzeSymbol);
  return nullptr;
}

namespace {

// Chooses the row as classRow does, with the same rule for ok. Java makes nested enums static, so
// both nested rows have static in their default. Final and abstract are not accepted, since Java
// allows neither on an enum.
const modifierRow& enumRow(const mast::DeclarationPtr& parent, bool& ok) {
  static const modifierRow top{mast::ModifierVisibilityPackagePrivate, {K::Public}, false};
  static const modifierRow inClass{mast::ModifierVisibilityPackagePrivate | mast::ModifierStatic,
                                   {K::Public, K::Protected, K::Private, K::Static},
                                   false};
  static const modifierRow inInterface{mast::ModifierStatic, {K::Public, K::Static}, false};
  ok = true;
  if (auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(parent)) return ts->IsInterface() ? inInterface : inClass;
  ok = std::dynamic_pointer_cast<mast::Package>(parent) != nullptr;
  return top;
}

// Looks at the keywords as written, so a member that is static merely by default does not count.
bool declaredStatic(const std::vector<std::shared_ptr<jast::Modifier>>& modifiers) {
  return std::any_of(modifiers.begin(), modifiers.end(), [](const auto& m) { return m->Keyword == K::Static; });
}

// The warning for a member of an enum without constants: no object of the
// enum can exist, so the member can never be used.
ErrorPtr deadMember(const ErrorPtr& err, const std::shared_ptr<jast::Node>& member) {
  std::optional<mast::location::Location> at;
  // Only the start of the member is used. A member without a range gives a warning without a
  // position.
  if (member->Range.has_value()) at = mast::location::Location{member->Range->BeginLine, member->Range->BeginColumn};
  return model::NewAnalyzeProblem(err, errs::ProblemSeverityWarning, at);
}

// One member of an enum's body, declared in its companion.
ErrorPtr enumBodyMember(transpiler& t, Context& ctx, const std::shared_ptr<mast::TypeEnum>& e,
                        const mast::TypeStructPtr& companion, const std::shared_ptr<jast::Node>& member) {
  const memberHandlers& members = t.Handlers.Members;
  // The constants must be entered before the first member is handled, or instance members would
  // wrongly be taken for dead.
  const bool hasConstants = e->Enumerators.has_value() && !e->Enumerators->empty();
  if (auto f = std::dynamic_pointer_cast<jast::FieldDeclaration>(member)) {
    if (!hasConstants && !declaredStatic(f->Modifiers)) return deadMember(errs::ErrDeadField, member);
    return members.FieldSignature(t, ctx, companion, f);
  }
  if (auto n = std::dynamic_pointer_cast<jast::EnumDeclaration>(member)) return enumMember(t, ctx, companion, n);
  if (auto m = std::dynamic_pointer_cast<jast::MethodDeclaration>(member)) {
    // Tested before the dead member check, so a generic method is reported as unsupported even in
    // an enum without constants.
    if (!m->TypeParameters.empty()) return unsupportedMember(member);
    if (!hasConstants && !declaredStatic(m->Modifiers)) return deadMember(errs::ErrDeadMemberFunction, member);
    return members.MethodSignature(t, ctx, companion, m, mast::Modifier(mast::ModifierVisibilityPackagePrivate));
  }
  if (auto c = std::dynamic_pointer_cast<jast::ConstructorDeclaration>(member)) {
    if (!hasConstants) return deadMember(errs::ErrDeadMemberFunction, member);
    // The constructor is declared under the companion's simple name.
    if (c->Name != nullptr) c->Name->Identifier = mast::FunctionName(companion->Name);
    return members.ConstructorSignature(t, ctx, companion, c);
  }
  // Nested interfaces are declared in the companion. A nested class fails this test and ends up as
  // unsupported.
  if (auto n = std::dynamic_pointer_cast<jast::ClassOrInterfaceDeclaration>(member); n != nullptr && n->IsInterface) {
    return handleClassOrInterfaceDeclarationSignature(t, ctx, companion, n).err;
  }
  return unsupportedMember(member);
}

}  // namespace

// Splits a Java enum into two types with the same parent and modifier: a TypeEnum that holds the
// constants, and a companion struct that holds fields, methods and constructors and inherits from
// java/lang/Enum. The enum is declared first. If the companion's name is taken, the result is
// empty although the enum already stands in its parent.
enumSignatureResult handleEnumDeclarationSignature(transpiler& t, Context& ctx, const mast::DeclarationPtr& parent,
                                                   const std::shared_ptr<jast::EnumDeclaration>& d) {
  const std::string& simpleName = d->Name->Identifier;
  log::Debugf("Handle signature for enum %q", simpleName);
  bool parentOk = false;
  const modifierRow& row = enumRow(parent, parentOk);
  if (!parentOk) return {nullptr, nullptr, unsupportedParent(parent)};
  auto modifier = handleModifier(t, d->Modifiers, row);
  if (!modifier.ok()) return {nullptr, nullptr, modifier.err};

  auto e = std::make_shared<mast::TypeEnum>();
  e->Name = mast::JoinDeclarationAndIdentifier(*parent, simpleName);
  e->Modifier = modifier.value;
  // Creates an empty set of constants, so the lookups below have something to read and an enum
  // without constants is empty rather than unset.
  e->Enumerators.emplace();
  e->SetCompactFileRange(t.location(ctx, d->Range));
  TypeStackGuard enumGuard(t, e);
  if (enumGuard.err() != nullptr) return {nullptr, nullptr, enumGuard.err()};
  if (!declareType(t, ctx, parent, e, d)) return {};

  auto companion = std::make_shared<mast::TypeStruct>();
  companion->Name = jast::EnumCompanionName(e->Name);
  companion->Modifier = modifier.value;
  companion->SetCompactFileRange(e->EmbeddedCompactFileRange());
  auto enumClass = std::make_shared<mast::TypeReference>();
  enumClass->Name = "java/lang/Enum";
  auto inherits = std::make_shared<mast::TypePointer>();
  inherits->Type = enumClass;
  companion->Inherits.push_back(inherits);
  TypeStackGuard companionGuard(t, companion);
  if (companionGuard.err() != nullptr) return {nullptr, nullptr, companionGuard.err()};
  if (!declareType(t, ctx, parent, companion, d)) return {};
  // Records that the enum depends on its companion, as the two together make up the Java enum.
  t.AddDependency(mast::NodePtr(e), mast::NodePtr(companion));

  for (const auto& constant : d->Entries) {
    const std::string& name = constant->Name->Identifier;
    // A constant with its own class body is accepted only while stubbing, and there the body is
    // not looked at. Otherwise it ends the handler with an error, after both types were declared.
    if (!constant->ClassBody.empty() && !t.IsStubbing) return {nullptr, nullptr, unsupportedMember(constant)};
    // In "enum E { A, A }" the second A ends the handler with an error. A plain assignment would
    // silently merge the two.
    if (e->Enumerators->count(name) != 0) {
      return {nullptr, nullptr,
              errorProblem(errs::NewInternalError(errs::ErrNameAlreadyDefined, base::MakeData(name)))};
    }
    (*e->Enumerators)[name] = nullptr;
  }
  for (const auto& member : d->Members) {
    if (auto err = enumBodyMember(t, ctx, e, companion, member)) (void)ctx.AddProblem(err);
  }
  // Comes last, after the constants and the members are registered. Its error travels with both
  // types, so a caller must test err before it uses them.
  return {e, companion, enumCompanionSignature(t, ctx, e, companion)};
}

}  // namespace quillmark::language::java::symbol
