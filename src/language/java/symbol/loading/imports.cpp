// The walks of the translation phases and the scope of every declaration:
// package, file (imports) and declaration levels, import resolution and the
// member sources of classes and interfaces.
#include <exception>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/shutdown.h"
#include "language/java/ast/names.h"
#include "language/java/symbol/transpiler.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/package.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

// Pops the scope back to the level count it saw when made.
class LevelGuard {
 public:
  // The guard must be made before pushLevel: it remembers the level count at this point, and the
  // destructor drops whatever lies above it. Made after the push, it would count the new level as
  // one to keep, and names of one file or class would stay visible in the next.
  explicit LevelGuard(mast::Scope& scope) : scope_(scope), level_(scope.CurrentScopeLevel()) {}
  ~LevelGuard() {
    // The destructor runs on error returns too, so the walks can leave early without popping by
    // hand. Nothing is popped when the scope is already back at or below the remembered level.
    if (scope_.CurrentScopeLevel() > level_) scope_.PopToScopeLevel(level_);
  }
  LevelGuard(const LevelGuard&) = delete;
  LevelGuard& operator=(const LevelGuard&) = delete;

 private:
  mast::Scope& scope_;
  int level_;
};

// The text stays empty because the error carries the content: reasonText reads a problem's Err
// first and falls back to Text when there is none.
ErrorPtr errorProblem(const ErrorPtr& err, base::DataPtr data) {
  return std::make_shared<errs::Problem>(errs::NewInternalError(err, std::move(data)), "", errs::ProblemSeverityError);
}

std::string simpleName(const mast::DeclarationPtr& d) { return mast::FunctionName(d->DeclarationName()); }

// Anything that is neither a variable nor a function gives false, nested types and null included,
// since the casts then yield null.
bool isStaticMember(const mast::NodePtr& node) {
  if (auto v = std::dynamic_pointer_cast<mast::Variable>(node)) return v->IsStatic();
  if (auto f = std::dynamic_pointer_cast<mast::Function>(node)) return f->Modifier.IsStatic();
  return false;
}

bool isTypeDeclaration(const mast::DeclarationPtr& d) {
  return std::dynamic_pointer_cast<mast::TypeStruct>(d) != nullptr ||
         std::dynamic_pointer_cast<mast::TypeEnum>(d) != nullptr;
}

// A generic instance's generic type; any other type unchanged.
mast::TypePtr baseType(const mast::TypePtr& t) {
  if (auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(t)) return instance->Type;
  return t;
}

// The result has at least one part, so callers may take back() without a check: "java/lang/Math"
// gives three parts, an empty text gives one empty part, and "a/" gives "a" and an empty part.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string dotsToSlashes(std::string path) {
  for (char& c : path) {
    if (c == '.') c = '/';
  }
  return path;
}

}  // namespace

// --- Walk ------------------------------------------------------------------------

void transpiler::pushLevel() { Scope->Push(); }

ErrorPtr transpiler::walkFilesAndDeclarations(bool resolveStaticImports, const onFileFunction& onFile,
                                              const onDeclarationFunction& onDeclaration) {
  // The loop runs over a copy, so a callback that changes PackageOrder during the walk cannot
  // invalidate the iteration. A path without a package in Packages is skipped without an error.
  const std::vector<std::string> order = PackageOrder;
  for (const auto& path : order) {
    auto it = Packages.find(path);
    if (it == Packages.end() || it->second == nullptr) continue;
    if (auto err = walkPackage(resolveStaticImports, onFile, onDeclaration, it->second)) return err;
  }
  return nullptr;
}

ErrorPtr transpiler::walkPackage(bool resolveStaticImports, const onFileFunction& onFile,
                                 const onDeclarationFunction& onDeclaration, const mast::PackagePtr& pkg) {
  LevelGuard guard(*Scope);
  pushLevel();
  const auto* files = PackageFiles.find(pkg);
  const std::vector<fileDeclarationPtr> packageFiles = files != nullptr ? *files : std::vector<fileDeclarationPtr>{};
  // The names of all the package's files are bound before the first file is walked, so a file can
  // refer to a class of a later file whatever their order.
  addPackageFilesToScope(packageFiles);
  // A package that is mapped to a dependency ends here without an error: no callback runs for its
  // files or declarations.
  if (PackagePathsToDependencies.count(pkg->Path) != 0) return nullptr;
  for (const auto& fd : packageFiles) {
    if (auto err = walkFile(resolveStaticImports, onFile, onDeclaration, pkg, fd)) return err;
  }
  return nullptr;
}

ErrorPtr transpiler::walkFile(bool resolveStaticImports, const onFileFunction& onFile,
                              const onDeclarationFunction& onDeclaration, const mast::PackagePtr& pkg,
                              const fileDeclarationPtr& fd) {
  // A tainted file is passed over without an error, so one bad file does not keep the package's
  // other files from being walked.
  if (IsTaintedFile(fd->AnalyzeFile)) return nullptr;
  // A stop ends the translation between files: a large project takes long.
  if (base::ShutdownRequested()) return base::ErrStopped;
  LevelGuard guard(*Scope);
  pushLevel();
  auto it = Contexts.find(fd->AnalyzeFile);
  if (it == Contexts.end() || it->second == nullptr) {
    const std::string path = fd->AnalyzeFile != nullptr && fd->AnalyzeFile->File != nullptr
                                 ? fd->AnalyzeFile->File->Path
                                 : "";
    return errs::NewInternalError(errs::ErrMissingContextObject, base::MakeData(path));
  }
  Context& ctx = *it->second;
  // The callback runs before the file's imports are bound. It receives the file by reference and
  // can therefore drop imports that do not resolve, as validateImports does; addFileToScope would
  // end the whole walk at the first of them. The taint check above is not repeated, so a file that
  // the callback taints is still walked this time.
  if (onFile) {
    if (auto err = onFile(*this, ctx, *fd, resolveStaticImports)) return err;
  }
  if (auto err = addFileToScope(*fd, resolveStaticImports)) return err;
  // A copy again, because onDeclaration may change the file's list while it is being walked.
  const std::vector<mast::DeclarationPtr> declarations = fd->Declarations;
  for (const auto& d : declarations) {
    if (auto err = walkSubDeclarations(ctx, onDeclaration, pkg, fd, d)) return err;
  }
  return nullptr;
}

ErrorPtr transpiler::walkSubDeclarations(Context& ctx, const onDeclarationFunction& onDeclaration,
                                         const mast::PackagePtr& pkg, const fileDeclarationPtr& fd,
                                         const mast::DeclarationPtr& d) {
  LevelGuard guard(*Scope);
  pushLevel();
  // The members are bound before the callback runs, so the callback can look them up by simple
  // name. The level stays in place during the recursion below, which lets a nested type see the
  // members of the types around it.
  if (auto err = addDeclarationsToScope(d)) return err;
  if (onDeclaration) {
    if (auto err = onDeclaration(ctx, d)) return err;
  }
  auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(d);
  if (ts == nullptr) return nullptr;
  // The nested types are collected after the callback, so types it adds to the struct are visited
  // too, and into a list of their own, so changes made during the recursion do not disturb the
  // loop. Enums have returned above: nothing inside them is walked.
  std::vector<mast::DeclarationPtr> nested;
  for (const auto& member : ts->Declarations) {
    if (isTypeDeclaration(member)) nested.push_back(member);
  }
  for (const auto& member : nested) {
    if (auto err = walkSubDeclarations(ctx, onDeclaration, pkg, fd, member)) return err;
  }
  return nullptr;
}

// --- Package and file levels ---------------------------------------------------------

void transpiler::addPackageFilesToScope(const std::vector<fileDeclarationPtr>& packageFiles) {
  for (const auto& fd : packageFiles) {
    for (const auto& d : fd->Declarations) {
      if (IsTaintedNode(d)) continue;
      Scope->Add(simpleName(d), d);
    }
  }
}

ErrorPtr transpiler::addFileToScope(const fileDeclaration& fd, bool resolveStaticImports) {
  for (const auto& impt : fd.Imports) {
    // Static imports are left unresolved in a pass that does not ask for them. validateImports
    // keeps them in the file under the same condition, so a later pass with the flag set still
    // finds them; the two conditions must stay alike.
    if (impt.Static && !resolveStaticImports) continue;
    if (auto err = addImportToScope(impt)) return err;
  }
  return nullptr;
}

ErrorPtr transpiler::loadDefaultImportsOfStandardLibrary() {
  // There is no LevelGuard here on purpose of the result: the level outlives the call, so the
  // java/lang names lie beneath the levels the walks push later and can be shadowed by them.
  pushLevel();
  return addImportToScope(importDeclaration{"java/lang", false, true});
}

// --- Imports ---------------------------------------------------------------------------

std::pair<std::string, bool> resolveJavaNameQualifier(mast::Scope& scope, const std::vector<std::string>& qualifier) {
  // Builds the scope name part by part and asks the scope about each prefix. While the prefix is a
  // package the separator is "/"; from the first type on it is "//". With Map a known type, {java,
  // util, Map, Entry} becomes "java/util/Map//Entry" and true. An unknown prefix is no error here;
  // the caller's own lookup then fails. An empty qualifier gives an empty name and false.
  std::string name;
  bool isType = false;
  for (size_t i = 0; i < qualifier.size(); ++i) {
    if (i == 0) {
      name = qualifier[0];
    } else {
      name += (isType ? "//" : "/") + qualifier[i];
    }
    mast::NodePtr node = scope.Get(name);
    if (std::dynamic_pointer_cast<mast::TypeEnum>(node) != nullptr) {
      // The parts after an enum are looked up under its companion's name instead of the enum's
      // own, so the name returned for an enum is the companion's as well.
      name = jast::EnumCompanionName(name);
      isType = true;
    } else if (std::dynamic_pointer_cast<mast::TypeNamed>(node) != nullptr) {
      isType = true;
    }
  }
  return {name, isType};
}

mast::NodePtr resolveJavaImport(mast::Scope& scope, const std::string& fqn) {
  // Only the parts before the last decide the final separator: with Math a known type,
  // "java/lang/Math/max" is looked up as "java/lang/Math//max", while "java/lang/Math" keeps its
  // plain slash. A path of one part is looked up as it stands.
  std::vector<std::string> parts = split(fqn, '/');
  std::string name = fqn;
  if (parts.size() > 1) {
    const std::string last = parts.back();
    parts.pop_back();
    auto [qualified, isType] = resolveJavaNameQualifier(scope, parts);
    name = qualified + (isType ? "//" : "/") + last;
  }
  if (mast::NodePtr node = scope.Get(name)) return node;
  // The exact name may miss a method whose stored name is mangled. The first static overload then
  // stands for the import, and addImportToScope binds the others.
  if (!scope.KeepsOverloads()) return nullptr;
  for (const auto& f : scope.GetFunctionsWithoutMangling(name)) {
    if (f != nullptr && f->Modifier.IsStatic()) return f;
  }
  return nullptr;
}

bool isStandardLibraryTypeName(const std::string& name) {
  // The slash belongs to the prefix: "java/util/List" matches, while "javafx/scene/Node" and a
  // bare "java" do not.
  return name.rfind("java/", 0) == 0 || name.rfind("javax/", 0) == 0;
}

// A Java identifier cannot contain "@", so this key cannot collide with a name from the source.
// Markers are both bound and looked up through this function.
std::string unmodelledMemberKey(const std::string& simpleName) { return "@@unmodelled/" + simpleName; }

ErrorPtr unmodelledStaticImport(mast::Scope& scope, const std::string& simpleName) {
  // Null means that no marker is bound for the name, not that the name resolves. The markers for
  // missing standard library types share this key, so they are found here as well as those for
  // static members.
  auto marker = std::dynamic_pointer_cast<mast::Literal>(scope.Get(unmodelledMemberKey(simpleName)));
  if (marker == nullptr) return nullptr;
  return std::make_shared<errs::Problem>(nullptr, marker->Value + " is not modelled", errs::ProblemSeverityUnsupported);
}

namespace {

// A problem in one line: its own text, or its error's text with the
// error's data in parentheses; no record dumps, no stack.
std::string reasonText(const ErrorPtr& err, int depth = 0) {
  // The depth limit ends a chain of errors that wraps itself. Levels 0 to 8 are read, and anything
  // deeper adds an empty text.
  if (err == nullptr || depth > 8) return "";
  if (auto p = std::dynamic_pointer_cast<const errs::Problem>(err)) {
    if (p->Err == nullptr) return p->Text;
    return reasonText(p->Err, depth + 1);
  }
  if (auto e = std::dynamic_pointer_cast<const errs::InternalError>(err)) {
    std::string text = reasonText(e->Err(), depth + 1);
    if (e->Data() != nullptr) text += " (" + base::Sprintf("%v", {*e->Data()}) + ")";
    return text;
  }
  std::string text = err->Message();
  // Only the first line is kept, since the result is placed inside a one-line message.
  if (const size_t end = text.find('\n'); end != std::string::npos) text.resize(end);
  return text;
}

}  // namespace

// Why a declaration of the project was left out, for the line of a file that
// imports it: the first problem of its file that marks a file (else its
// first problem), as " (not translated: <problem>)"; empty when unknown.
namespace {

// The problem that left a declaration of the project out: the first of its
// file that marks a file, else its first; null when unknown.
ErrorPtr taintReason(const transpiler& t, const mast::NodePtr& node) {
  auto file = t.FileOfDeclaration.find(node);
  if (file == t.FileOfDeclaration.end()) return nullptr;
  auto context = t.Contexts.find(file->second);
  if (context == t.Contexts.end() || context->second == nullptr) return nullptr;
  ErrorPtr reason;
  for (const auto& problem : context->second->Problems) {
    auto p = std::dynamic_pointer_cast<const errs::Problem>(problem);
    // A problem above this severity value, or an error that is not a Problem at all, is remembered
    // as the fallback and the search goes on. The first match here is returned even when a
    // fallback came earlier.
    if (p != nullptr && p->Severity <= errs::ProblemSeverityError) return problem;
    if (reason == nullptr) reason = problem;
  }
  return reason;
}

}  // namespace

std::string transpiler::whyNotTranslated(const mast::NodePtr& node) const {
  auto file = FileOfDeclaration.find(node);
  if (file == FileOfDeclaration.end()) return "";
  ErrorPtr reason = taintReason(*this, node);
  if (reason == nullptr) return "";
  std::string text = reasonText(reason);
  // The limit counts bytes, so the cut may fall inside a UTF-8 character. If a three-byte
  // character starts at byte 199, byte 200 is a continuation byte, and the cut moves back to 199
  // and drops that character whole.
  if (text.size() > 200) {
    size_t cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    text = text.substr(0, cut) + "...";
  }
  std::string where;
  if (file->second != nullptr && file->second->File != nullptr) where = " in " + file->second->File->Path;
  // The text begins with a space so that callers can append it directly to a path or a sentence;
  // the empty results above then leave no trace.
  return " (not translated" + where + ": " + text + ")";
}

transpiler::resolvedImport transpiler::resolveImport(const importDeclaration& impt) {
  // Resolving binds nothing itself, which lets validateImports try an import before
  // addImportToScope repeats the lookup and binds the result. The name in the result is empty for
  // wildcards, since their members are bound under their own names.
  mast::NodePtr node = resolveJavaImport(*Scope, impt.Path);
  if (node == nullptr && impt.Static && !impt.Wildcard) {
    // A member that a type of the standard library has but our model of it
    // lacks (Integer.rotateLeft): the import binds a marker under which a use
    // of the name refuses its method alone, as a qualified call would.
    std::vector<std::string> parts = split(impt.Path, '/');
    const std::string member = parts.back();
    parts.pop_back();
    auto [owner, isType] = resolveJavaNameQualifier(*Scope, parts);
    // A missing member of a type outside the standard library gets no marker and falls through to
    // the unknown import below.
    if (isType && isStandardLibraryTypeName(owner)) {
      auto marker = mast::NewLiteral(jast::ConvertPackagePathToJavaPackagePath(owner) + "." + member,
                                     mast::TypeString32WithUCS2);
      return {unmodelledMemberKey(member), marker, nullptr};
    }
  }
  if (impt.Wildcard) {
    // A wildcard's node is returned without a taint check; addImportToScope makes that check and
    // then binds nothing. The scope is asked first, and the packages of this translation only when
    // it has no answer.
    if (node != nullptr) return {"", node, nullptr};
    auto it = Packages.find(dotsToSlashes(impt.Path));
    if (it != Packages.end() && it->second != nullptr) return {"", it->second, nullptr};
    return {"", nullptr, errorProblem(errs::ErrUnknownImport, base::MakeData(impt.Path))};
  }
  if (node == nullptr && !impt.Static && isStandardLibraryTypeName(impt.Path)) {
    // A type of a standard-library package that the model left out (its
    // declaration does not translate): a use of its name refuses its method
    // alone, as a statically imported member the model lacks does. A type
    // of a package that does not exist stays an unknown import.
    const size_t cut = impt.Path.rfind('/');
    // For "java/util/Foo" the package path is "java/util" and the marker is bound for "Foo". The
    // package may be known to this translation or to the scope; either is enough.
    const std::string packagePath = cut == std::string::npos ? std::string() : impt.Path.substr(0, cut);
    auto it = Packages.find(packagePath);
    const bool packageExists = (it != Packages.end() && it->second != nullptr) ||
                               std::dynamic_pointer_cast<mast::Package>(resolveJavaImport(*Scope, packagePath)) !=
                                   nullptr;
    if (!packagePath.empty() && packageExists) {
      auto marker = mast::NewLiteral(jast::ConvertPackagePathToJavaPackagePath(impt.Path), mast::TypeString32WithUCS2);
      return {unmodelledMemberKey(impt.Path.substr(cut + 1)), marker, nullptr};
    }
  }
  if (node == nullptr) return {"", nullptr, errorProblem(errs::ErrUnknownImport, base::MakeData(impt.Path))};
  if (IsTaintedNode(node)) {
    // A type that exists but whose file the model refused (a construct it
    // lacks, not something missing from the project) is a refusal the user
    // can act on, named with its file's reason.
    const ErrorPtr reason = taintReason(*this, node);
    auto problem = std::dynamic_pointer_cast<const errs::Problem>(reason);
    const bool refused = problem != nullptr && problem->Severity == errs::ProblemSeverityUnsupported;
    const bool missing = problem != nullptr && problem->Severity == errs::ProblemSeverityError;
    // A reason with severity Error counts as missing and is reported as an unknown import,
    // whatever its text. Severity Unsupported counts as a refusal, and for other reasons the word
    // "unsupported" in the text decides. Without a reason the import is unknown.
    if (reason != nullptr && !missing && (refused || reasonText(reason).find("unsupported") != std::string::npos)) {
      return {"", nullptr,
              std::make_shared<errs::Problem>(nullptr,
                                              "the import of " + jast::ConvertPackagePathToJavaPackagePath(impt.Path) +
                                                  " is refused" + whyNotTranslated(node),
                                              errs::ProblemSeverityUnsupported)};
    }
    return {"", nullptr, errorProblem(errs::ErrUnknownImport, base::MakeData(impt.Path + whyNotTranslated(node)))};
  }
  if (auto named = std::dynamic_pointer_cast<mast::TypeNamed>(node)) {
    if (auto d = std::dynamic_pointer_cast<mast::Declaration>(node)) return {simpleName(d), node, nullptr};
  }
  if (std::dynamic_pointer_cast<mast::Variable>(node) != nullptr ||
      std::dynamic_pointer_cast<mast::Function>(node) != nullptr) {
    // Both sides must be static: a plain import that names a static method fails here just as a
    // static import of an instance member does.
    if (impt.Static && isStaticMember(node)) {
      return {simpleName(std::dynamic_pointer_cast<mast::Declaration>(node)), node, nullptr};
    }
    return {"", nullptr, errorProblem(errs::ErrImportedNodeIsNotStatic, node)};
  }
  const std::string kind(mast::KindName(node->KindId()));
  return {"", nullptr, errs::NewInternalError(errs::ErrUnknownNodeType, base::MakeData(kind))};
}

ErrorPtr transpiler::addImportToScope(const importDeclaration& impt) {
  resolvedImport r = resolveImport(impt);
  if (r.err != nullptr) return r.err;
  // This matters for wildcards, because resolveImport has already turned a tainted single import
  // into an error.
  if (IsTaintedNode(r.node)) return nullptr;
  if (!impt.Wildcard) {
    // AddIfNotExists leaves an existing binding alone, so of two single imports with the same
    // simple name the earlier one holds.
    Scope->AddIfNotExists(r.name, r.node);
    // A statically imported method brings every static overload of its name.
    if (auto f = std::dynamic_pointer_cast<mast::Function>(r.node); f != nullptr && Scope->KeepsOverloads()) {
      const std::vector<mast::FunctionPtr> overloads = Scope->GetFunctionsWithoutMangling(
          mast::SplitMangledName(f->Name));
      for (const auto& overload : overloads) {
        if (overload != nullptr && overload != f && overload->Modifier.IsStatic()) {
          Scope->AddIfNotExists(simpleName(overload), overload);
        }
      }
    }
    return nullptr;
  }
  const mast::NodeList<mast::Declaration>* members = nullptr;
  if (auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(r.node)) {
    members = &ts->Declarations;
  } else if (auto pkg = std::dynamic_pointer_cast<mast::Package>(r.node)) {
    // The package's content may still be deferred, so it has to be loaded before its declarations
    // are read.
    mast::LoadDeferredPackage(*pkg);
    members = &pkg->Declarations;
  }
  // A wildcard on a node that is neither a struct nor a package, an enum for example, binds
  // nothing and is no error.
  if (members == nullptr) return nullptr;
  const std::vector<mast::DeclarationPtr> list = members->Items();
  for (const auto& member : list) {
    if (member == nullptr) continue;
    if (impt.Static) {
      if (isStaticMember(member)) Scope->AddIfNotExists(simpleName(member), member);
      continue;
    }
    if (!isTypeDeclaration(member)) continue;
    const std::string name = simpleName(member);
    // A name the scope already finds wins over a wildcard import, so a class of the file's own
    // package, bound earlier by walkPackage, is not replaced.
    if (Scope->Get(name) == nullptr) Scope->Add(name, member);
  }
  return nullptr;
}

ErrorPtr validateImports(transpiler& tp, Context& ctx, fileDeclaration& fd, bool resolveStaticImports) {
  std::vector<importDeclaration> kept;
  kept.reserve(fd.Imports.size());
  for (const auto& impt : fd.Imports) {
    if (impt.Static && !resolveStaticImports) {
      kept.push_back(impt);
      continue;
    }
    // Each failing import is recorded as a problem and dropped, so the user sees all of them at
    // once. One failure taints the whole file, yet the function returns null and the walk goes on
    // to other files.
    auto r = tp.resolveImport(impt);
    if (r.err == nullptr) {
      kept.push_back(impt);
      continue;
    }
    (void)ctx.AddProblem(r.err);
    tp.TaintedFiles.insert(fd.AnalyzeFile);
  }
  fd.Imports = std::move(kept);
  return nullptr;
}

// --- Declaration levels ---------------------------------------------------------------

ErrorPtr transpiler::addDeclarationsToScope(const mast::DeclarationPtr& d) {
  if (IsTaintedNode(d)) return nullptr;
  if (std::dynamic_pointer_cast<mast::TypeEnum>(d) != nullptr) {
    Scope->Add(simpleName(d), d);
    return nullptr;
  }
  auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(d);
  if (ts == nullptr) return errs::NewInternalError(errs::ErrUnknownNodeType, d);
  // One set of names is shared by all member sources, so their order decides which member wins:
  // the class itself, its superclasses from the nearest up, its interfaces, and last the outer
  // class. A method declared in both a class and its parent under one name is bound to the class's
  // version.
  declaredNames names;
  if (ts->IsInterface()) {
    if (auto err = addTypeInterfaceDeclarationsToScope(ts, names)) return err;
    return addTypeInterfaceInheritedDeclarationsToScope(ts, names);
  }
  if (auto err = addTypeStructDeclarationsToScope(ts, names)) return err;
  for (mast::TypeStructPtr current = ts;;) {
    auto parent = jast::GetParentOfClass(*Scope, current);
    if (parent.err != nullptr) return parent.err;
    if (parent.structure == nullptr) break;
    if (auto err = addTypeStructDeclarationsToScope(parent.structure, names)) return err;
    current = parent.structure;
  }
  for (const auto& implemented : ts->Implements) {
    mast::TypePtr t = implemented;
    // The interface may be held through a pointer and may be a generic instance; both layers are
    // removed, in this order, before it is resolved.
    if (auto pointer = std::dynamic_pointer_cast<mast::TypePointer>(t)) t = pointer->Type;
    auto resolved = mast::ResolveStruct(*Scope, baseType(t));
    if (!resolved.ok()) return resolved.err;
    if (!resolved.value->IsInterface()) return errs::NewInternalError(errs::ErrNotAnInterface, resolved.value);
    if (auto err = addTypeInterfaceDeclarationsToScope(resolved.value, names)) return err;
    if (auto err = addTypeInterfaceInheritedDeclarationsToScope(resolved.value, names)) return err;
  }
  // The outer class comes last, so own and inherited members shadow its members. Types without an
  // entry in OuterTypeOfInnerClass skip this step.
  const mast::TypeNamedPtr* outer = OuterTypeOfInnerClass.find(mast::TypePtr(ts));
  if (outer != nullptr && *outer != nullptr) {
    auto resolved = mast::ResolveWithPointers(*Scope, *outer);
    if (!resolved.ok()) return resolved.err;
    auto outerStruct = std::dynamic_pointer_cast<mast::TypeStruct>(resolved.value);
    if (outerStruct == nullptr) return errs::NewInternalError(errs::ErrNotATypeStruct, resolved.value);
    if (outerStruct->IsInterface()) return errs::NewInternalError(errs::ErrUnexpectedInterface, outerStruct);
    if (auto err = addTypeStructDeclarationsToScope(outerStruct, names)) return err;
  }
  return nullptr;
}

namespace {

// Binds name on the innermost level unless an earlier member source did.
void bindOnce(mast::Scope& scope, declaredNames& names, const std::string& name, const mast::DeclarationPtr& d) {
  // The set is checked before the scope, so a name claimed by a nearer source is not offered to
  // the scope again.
  if (!names.insert(name).second) return;
  scope.AddIfNotExists(name, d);
}

}  // namespace

ErrorPtr transpiler::addTypeStructDeclarationsToScope(const mast::TypeStructPtr& ts, declaredNames& names) {
  if (ts->IsInterface()) return errs::NewInternalError(errs::ErrUnexpectedInterface, ts);
  const std::vector<mast::DeclarationPtr> members = ts->Declarations.Items();
  for (const auto& member : members) {
    if (member == nullptr || IsTaintedNode(member)) continue;
    if (isTypeDeclaration(member)) {
      bindOnce(*Scope, names, simpleName(member), member);
    } else if (auto v = std::dynamic_pointer_cast<mast::Variable>(member)) {
      // An instance field is passed over without an error: it gets no binding by its simple name
      // here.
      if (v->IsStatic()) bindOnce(*Scope, names, simpleName(member), member);
    } else if (auto f = std::dynamic_pointer_cast<mast::Function>(member)) {
      // A constructor is bound under its whole Name, while other functions are bound under their
      // simple name.
      bindOnce(*Scope, names, f->IsConstructor() ? f->Name : simpleName(member), member);
    } else {
      return errs::NewInternalError(errs::ErrUnknownType, member);
    }
  }
  return nullptr;
}

ErrorPtr transpiler::addTypeInterfaceDeclarationsToScope(const mast::TypeStructPtr& ti, declaredNames& names) {
  if (!ti->IsInterface()) return errs::NewInternalError(errs::ErrNotAnInterface, ti);
  const std::vector<mast::DeclarationPtr> members = ti->Declarations.Items();
  for (const auto& member : members) {
    if (member == nullptr || IsTaintedNode(member)) continue;
    // Variables need no static check here, unlike in addTypeStructDeclarationsToScope, because
    // fields of a Java interface are implicitly static.
    if (isTypeDeclaration(member) || std::dynamic_pointer_cast<mast::Variable>(member) != nullptr ||
        std::dynamic_pointer_cast<mast::Function>(member) != nullptr) {
      bindOnce(*Scope, names, simpleName(member), member);
    } else {
      return errs::NewInternalError(errs::ErrUnknownType, member);
    }
  }
  return nullptr;
}

ErrorPtr transpiler::addTypeInterfaceInheritedDeclarationsToScope(const mast::TypeStructPtr& ti, declaredNames& names) {
  if (!ti->IsInterface()) return errs::NewInternalError(errs::ErrNotAnInterface, ti);
  for (const auto& inherited : ti->Inherits) {
    auto resolved = mast::ResolveStruct(*Scope, baseType(inherited));
    if (!resolved.ok()) return resolved.err;
    const mast::TypeStructPtr& super = resolved.value;
    // Object is a class, so this case must come before the interface check below, which would
    // reject it.
    if (super->Name == "java/lang/Object") return addTypeStructDeclarationsToScope(super, names);
    if (!super->IsInterface()) return errs::NewInternalError(errs::ErrNotAnInterface, super);
    if (auto err = addTypeInterfaceDeclarationsToScope(super, names)) return err;
    // The recursion goes depth first: an interface's own parents are bound before the next
    // inherited one. An interface reached by two paths adds nothing the second time, because its
    // names are already in the set.
    if (auto err = addTypeInterfaceInheritedDeclarationsToScope(super, names)) return err;
  }
  return nullptr;
}

}  // namespace quillmark::language::java::symbol
