// The Java translator's state: one `transpiler` lives for the translation of
// one Java source tree (the project, or one dependency library) on top of the
// state both translators share. It keeps the stack of types being translated
// with their visibility caps, the per-file records with their imports, the
// packages and their files, the member names registered per parent for
// overload detection, and which dependency library provides which package.
//
// Node tables key on the node object and keep the order of first insertion:
// nothing is ever walked in pointer order. Broken invariants (popping an
// empty type stack, registering a type without a marked global level or
// under a bound name, the location of a file without record or package)
// raise an InternalFailure.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "language/java/ast/syntax.h"
#include "language/java/symbol/types/overload.h"
#include "language/transpiler.h"
#include "model/analyze.h"
#include "model/ast/kinds.h"
#include "model/ast/modifier.h"
#include "model/ast/package.h"
#include "model/ast/resolve.h"
#include "model/ast/temporary.h"
#include "model/project.h"

namespace quillmark::language::java::symbol {

namespace mast = quillmark::model::ast;
namespace jast = quillmark::language::java::ast;

using base::ErrorPtr;

// A map that keeps its entries in the order of their first insertion and
// finds them by key (identity for pointer keys).
template <class K, class V, class Hash = std::hash<K>>
class OrderedMap {
 public:
  // The entry of key, made (value-initialised, at the end) when missing.
  V& operator[](const K& key) {
    auto [it, added] = index_.try_emplace(key, entries_.size());
    if (added) entries_.emplace_back(key, V{});
    return entries_[it->second].second;
  }
  [[nodiscard]] V* find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  [[nodiscard]] const V* find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  [[nodiscard]] bool contains(const K& key) const { return index_.count(key) != 0; }
  [[nodiscard]] size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] auto begin() const { return entries_.begin(); }
  [[nodiscard]] auto end() const { return entries_.end(); }

 private:
  std::vector<std::pair<K, V>> entries_;
  std::unordered_map<K, size_t, Hash> index_;
};

// One Java import, in slash form ("java/util/Random"; an on-demand import
// without its ".*").
struct importDeclaration {
  std::string Path;
  bool Static = false;
  bool Wildcard = false;
};

// The record of one parsed file.
struct fileDeclaration {
  std::shared_ptr<model::AnalyzeFile> AnalyzeFile;
  // Single-type and member imports first, on-demand imports after them, each
  // group in source order.
  std::vector<importDeclaration> Imports;
  // The model declarations of the file's top-level types.
  std::vector<mast::DeclarationPtr> Declarations;
};
using fileDeclarationPtr = std::shared_ptr<fileDeclaration>;

class transpiler;

// What a declaration's scope building needs: the names already bound while
// the members of one type are put into scope.
using declaredNames = std::set<std::string>;

// Called once per visited file of a walk (with the file's context and
// whether static imports are resolved); its error ends the walk.
using onFileFunction = std::function<ErrorPtr(transpiler&, Context&, fileDeclaration&, bool resolveStaticImports)>;
// Called once per visited declaration of a walk; its error ends the walk.
using onDeclarationFunction = std::function<ErrorPtr(Context&, const mast::DeclarationPtr&)>;

// What a member's body translation gives: whether the member must be tainted
// (also without an error) and the error.
struct bodyResult {
  bool taint = false;
  ErrorPtr err;
};

// What an enum's signature gives: the enum, its companion and the error.
struct enumSignatureResult {
  std::shared_ptr<mast::TypeEnum> enumeration;
  mast::TypeStructPtr companion;
  ErrorPtr err;
};

// The type declaration handlers that the phases call, one per phase and kind
// of declaration. A new value holds the translation's own; the loading tests
// put recording doubles in their place.
struct phaseHandlers {
  phaseHandlers();

  // Phase 1: the declarations of one compilation unit.
  std::function<ErrorPtr(transpiler&, Context&, const std::shared_ptr<jast::CompilationUnit>&)>
      CompilationUnitSignature;
  // Phase 2: whether an additional type was resolved, and the error.
  std::function<std::pair<bool, ErrorPtr>(transpiler&, Context&, const mast::DeclarationPtr&, bool buildNewScope)>
      ResolveTypeDeclarations;
  // Phases 3 and 4, by kind of struct type (interface, enum companion,
  // class).
  using kindHandler = std::function<ErrorPtr(transpiler&, Context&, const mast::TypeStructPtr&)>;
  kindHandler InterfaceResolveTypes;
  kindHandler EnumResolveTypes;
  kindHandler ClassResolveTypes;
  kindHandler InterfaceBodies;
  kindHandler EnumBodies;
  kindHandler ClassBodies;
};

// The handlers of single members that the type handlers call. A new value
// holds the translation's own; tests of the type handlers put doubles here.
struct memberHandlers {
  memberHandlers();

  // Phase 1.
  std::function<ErrorPtr(transpiler&, Context&, const mast::TypeStructPtr& parent,
                         const std::shared_ptr<jast::FieldDeclaration>&)>
      FieldSignature;
  std::function<ErrorPtr(transpiler&, Context&, const mast::TypeStructPtr& parent,
                         const std::shared_ptr<jast::MethodDeclaration>&, mast::Modifier defaultModifier)>
      MethodSignature;
  std::function<ErrorPtr(transpiler&, Context&, const mast::TypeStructPtr& parent,
                         const std::shared_ptr<jast::ConstructorDeclaration>&)>
      ConstructorSignature;
  std::function<enumSignatureResult(transpiler&, Context&, const mast::DeclarationPtr& parent,
                                    const std::shared_ptr<jast::EnumDeclaration>&)>
      EnumSignature;
  // The arguments of an enum constant such as RED(255).
  std::function<base::Result<mast::Expressions>(transpiler&, Context&,
                                                const std::vector<std::shared_ptr<jast::Expression>>&)>
      EnumArguments;
  // Phase 3: a field's type; a function's receiver, parameters, results,
  // overload name, and its addition to the parent.
  std::function<ErrorPtr(transpiler&, Context&, const mast::TypeStructPtr& parent, const mast::VariablePtr&)>
      FieldResolveTypes;
  std::function<ErrorPtr(transpiler&, Context&, const mast::TypeStructPtr& parent, const mast::FunctionPtr&)>
      MethodResolveTypes;
  // Phase 4 of an enum companion after its members: the base part of the
  // companion (phase 3) and the statements of its implicit methods.
  std::function<ErrorPtr(transpiler&, Context&, const std::shared_ptr<mast::TypeEnum>&, const mast::TypeStructPtr&)>
      EnumCompanionBaseClass;
  // The statements of the implicit enum method or static initializer of
  // that simple name ("name", "values", "@@box", "@@init_static", ...).
  std::function<base::Result<mast::NodeList<mast::Statement>>(transpiler&, Context&, const std::string& simpleName,
                                                              const std::shared_ptr<mast::TypeEnum>&,
                                                              const mast::TypeStructPtr&)>
      EnumMethodStatements;
  // Phase 4.
  std::function<ErrorPtr(transpiler&, Context&, const mast::TypeStructPtr& parent, const mast::VariablePtr&)> FieldBody;
  std::function<bodyResult(transpiler&, Context&, const mast::FunctionPtr&)> ConstructorBody;
  std::function<bodyResult(transpiler&, Context&, const mast::FunctionPtr&)> InitializerBody;
  std::function<bodyResult(transpiler&, Context&, const mast::TypeStructPtr& parent, const mast::FunctionPtr&)>
      MethodBody;
};

// The handlers one translator calls for its phases and members, and the
// removal of the temporary folder a library is translated in: a new value
// holds the translation's own. The loading entry points take them so that
// tests can watch or replace a step of one translation.
struct translationHandlers {
  translationHandlers();

  phaseHandlers Phases;
  memberHandlers Members;
  // Removes a temporary folder with everything in it.
  std::function<ErrorPtr(const std::string& folder)> RemoveTemporaryFolder;
  // Whether a raise inside one declaration's translation costs that
  // declaration alone (the project's own files) or ends the whole translation
  // (a dependency library, which is then reported and not cached).
  bool ContainDeclarationRaises = true;
};

class transpiler : public Transpiler {
 public:
  // The type declarations being translated, outermost first.
  std::vector<mast::DeclarationPtr> TypeStack;
  // One cap per struct type on TypeStack: the most restrictive visibility of
  // that type and every enclosing struct type.
  std::vector<mast::Modifier> MaxVisibilityStack;
  OrderedMap<std::shared_ptr<model::AnalyzeFile>, fileDeclarationPtr> FileDeclarations;
  // Every package known to the translation, own and loaded.
  mast::SymbolTable Packages;
  // The order in which packages are walked.
  std::vector<std::string> PackageOrder;
  // The files of each own package, in the order they were handled.
  OrderedMap<mast::PackagePtr, std::vector<fileDeclarationPtr>> PackageFiles;
  OrderedMap<fileDeclarationPtr, mast::PackagePtr> PackageOfFile;
  // Package path to the name its dependency library is cached under
  // ("stdlib" for the standard library).
  std::map<std::string, std::string> PackagePathsToDependencies;
  // Static fields whose initializer the model cannot hold (a lambda or a
  // method reference), by their model name, with what it is: they get no
  // value, and a method that reads one is refused instead.
  std::map<std::string, std::string> RefusedStaticFields;
  // A labeled loop whose body is being translated: its label, its nesting
  // depth among the loops and switches of the function, and the flags that a
  // break or continue of the label from a deeper loop or switch sets before
  // it leaves that statement (statements.cpp).
  struct labeledLoop {
    std::string label;
    int depth = 0;
    mast::Temporary breakFlag;
    mast::Temporary continueFlag;
    bool breakUsed = false;
    bool continueUsed = false;
  };
  std::vector<labeledLoop> LabeledLoops;
  // The number of loops and switches around the statement being translated,
  // in the function being translated.
  int BreakableDepth = 0;
  // The functions declared for each type.
  OrderedMap<mast::NodePtr, std::vector<mast::FunctionPtr>> TypeFunctions;
  // The simple names of the functions each type lost because their
  // translation failed, by the type's model name: a method the class's code
  // does implement is then not reported as missing.
  std::map<std::string, std::set<std::string>> RemovedFunctions;
  // The standard library's own translation: a class without a constructor,
  // or one that leaves an abstract method out, fails as a whole (and is left
  // out of the library) instead of refusing its instance methods.
  bool WholeClassChecks = false;
  // The simple names declared more than once in a parent.
  OrderedMap<mast::NodePtr, std::set<std::string>> Overloads;
  // Every member registered under its parent, by simple name, in
  // registration order.
  OrderedMap<mast::NodePtr, OrderedMap<std::string, std::vector<mast::DeclarationPtr>>> Identifiers;
  // The enclosing class of each non-static nested class.
  OrderedMap<mast::TypePtr, mast::TypeNamedPtr> OuterTypeOfInnerClass;
  // The scope as it was before type declarations were resolved (only while
  // they are).
  std::shared_ptr<mast::Scope> resolveTypeDeclarationsScope;
  // The handlers the phases and the type handlers call (the translation's
  // own unless the translator's maker passed others).
  translationHandlers Handlers;

  // Pushes a type declaration; a struct type also pushes its cap. A name
  // already on the stack fails with ErrUnsupportedCyclicTypeDependency and
  // changes nothing. Pair every push with a pop: use TypeStackGuard.
  [[nodiscard]] ErrorPtr pushType(const mast::DeclarationPtr& declaration);
  // Pops the top type (and its cap when it is a struct type). Raises "empty
  // type stack" on an empty stack.
  void popType();

  // Registers a model type made from a Java type declaration: to be
  // resolved, its Java declaration, its dependency on the enclosing
  // declaration (not on a package) and its binding under its qualified name
  // on the global level (raises when that level is not marked or the name is
  // bound).
  void addDependencies(const mast::DeclarationPtr& type, std::shared_ptr<const jast::Node> javaDeclaration,
                       const mast::DeclarationPtr& dependency);
  // Registers a member under its parent by its simple name; a name met twice
  // becomes an overload of the parent.
  void addIdentifier(const mast::DeclarationPtr& parent, const mast::DeclarationPtr& identifier);
  // Whether name is declared more than once in parent and one of those
  // declarations is a named type.
  [[nodiscard]] bool overloadsType(const mast::DeclarationPtr& parent, const std::string& name) const;
  // The type that the innermost level binding name to a type binds;
  // ErrUnknownType carrying the name when none does.
  [[nodiscard]] base::Result<mast::TypePtr> GetTypeFromScope(const std::string& name);
  // The compact form of a range of a node of the context's file; none for an
  // absent range. Raises when the file has no record or no package.
  [[nodiscard]] mast::location::CompactFileRange location(const Context& context,
                                                          const std::optional<jast::Range>& range) const;

  // --- Walks and scopes (imports.cpp) ---
  // Every own package in PackageOrder with its files and declarations, each
  // with the scope Java's name rules give it; the first error ends the walk.
  [[nodiscard]] ErrorPtr walkFilesAndDeclarations(bool resolveStaticImports, const onFileFunction& onFile,
                                                  const onDeclarationFunction& onDeclaration);
  [[nodiscard]] ErrorPtr walkPackage(bool resolveStaticImports, const onFileFunction& onFile,
                                     const onDeclarationFunction& onDeclaration, const mast::PackagePtr& pkg);
  [[nodiscard]] ErrorPtr walkFile(bool resolveStaticImports, const onFileFunction& onFile,
                                  const onDeclarationFunction& onDeclaration, const mast::PackagePtr& pkg,
                                  const fileDeclarationPtr& fd);
  [[nodiscard]] ErrorPtr walkSubDeclarations(Context& ctx, const onDeclarationFunction& onDeclaration,
                                             const mast::PackagePtr& pkg, const fileDeclarationPtr& fd,
                                             const mast::DeclarationPtr& d);
  // Binds the untainted top-level declarations of the files by simple name
  // on the innermost level.
  void addPackageFilesToScope(const std::vector<fileDeclarationPtr>& packageFiles);
  // The file's imports on the innermost level (static ones only when asked).
  [[nodiscard]] ErrorPtr addFileToScope(const fileDeclaration& fd, bool resolveStaticImports);
  [[nodiscard]] ErrorPtr addImportToScope(const importDeclaration& impt);
  // Pushes a level (left in place) with the on-demand import of java/lang.
  [[nodiscard]] ErrorPtr loadDefaultImportsOfStandardLibrary();

  struct resolvedImport {
    std::string name;  // the simple name it binds under (empty on demand)
    mast::NodePtr node;
    ErrorPtr err;
  };
  [[nodiscard]] resolvedImport resolveImport(const importDeclaration& impt);
  // Why a tainted declaration of the project was left out, for an import of
  // it: " (not translated in <file>: <problem>)", or empty.
  [[nodiscard]] std::string whyNotTranslated(const mast::NodePtr& node) const;

  // A declaration's members on the innermost level: its own, then those of
  // its superclasses, interfaces and (for an inner class) its outer class.
  [[nodiscard]] ErrorPtr addDeclarationsToScope(const mast::DeclarationPtr& d);
  [[nodiscard]] ErrorPtr addTypeStructDeclarationsToScope(const mast::TypeStructPtr& ts, declaredNames& names);
  [[nodiscard]] ErrorPtr addTypeInterfaceDeclarationsToScope(const mast::TypeStructPtr& ti, declaredNames& names);
  [[nodiscard]] ErrorPtr addTypeInterfaceInheritedDeclarationsToScope(const mast::TypeStructPtr& ti,
                                                                      declaredNames& names);

  // --- Loading (symbols.cpp) ---
  struct signaturesResult {
    FilesWithSymbols files;
    std::vector<ErrorPtr> problems;
    ErrorPtr err;
  };
  // The parse step and phases 1 to 3.
  [[nodiscard]] signaturesResult loadSignatures(const std::shared_ptr<model::AnalyzeProject>& project);
  // The files of the source root that a run with filtered paths translates
  // only so that the selected files resolve what they use of their project;
  // they give no symbols and no problems.
  std::set<std::string> ResolutionOnlyFiles;
  // The constructor calls written with the diamond <>, each with the type
  // arguments overload resolution gave it (the pointer to java/lang/Object
  // for each): the declared type that the call is converted to replaces them.
  std::map<std::shared_ptr<mast::Call>, mast::Types> DiamondCreations;
  // The translation problems of every file but those.
  [[nodiscard]] std::vector<ErrorPtr> selectedProblems() const;
  // Gives every function that is dropped only because its file or its type
  // is (an error elsewhere in the file, a failed class) a problem that names
  // it and says what took it, so that no function goes without a reason.
  void reportFunctionsLeftOut();
  // Drops the package-to-subpackage links and the packages left empty.
  void removeImplicitPackageNodes();
  // The packages that no loaded dependency provides.
  [[nodiscard]] mast::SymbolTable packagesOfLocalRepository() const;

  // --- Overloads (overload.cpp) ---
  // The conversion tried on an argument that does not fit its parameter
  // (none set: such a candidate is not applicable).
  argumentConversion ArgumentConversion;
  // A value typed by a type variable read as a value of its bound (codec
  // of C extends Codec as a Codec), as Java erases it; null when its type is
  // no type variable or its bound is no class or interface.
  [[nodiscard]] mast::ExpressionPtr valueAsItsBound(const mast::ExpressionPtr& value);
  // The overload of name (with a receiver: of its simple name in the
  // receiver's type and its ancestors) that Java calls with these arguments;
  // a Problem of ErrUnknownFunction when none applies, of ErrCallAmbiguous
  // when no single one is the most specific.
  [[nodiscard]] resolvedCall getFunction(const mast::TypePtr& receiverType, const std::string& name,
                                         const mast::Types& typeArguments, const mast::Expressions& arguments);
  // The constructor of the type at path that takes these arguments.
  [[nodiscard]] resolvedCall getConstructor(const std::string& path, const mast::Types& typeArguments,
                                            const mast::Expressions& arguments);
  // The mangled name of the boxed class's constructor taking its primitive.
  [[nodiscard]] base::Result<std::string> getBoxingConstructorName(const std::string& path);
  // The choice among candidates; no function and no error when none applies.
  [[nodiscard]] resolvedCall matchOverloadingFunction(const std::vector<mast::FunctionPtr>& candidates,
                                                      const mast::TypePtr& receiverType,
                                                      const mast::Types& typeArguments,
                                                      const mast::Expressions& arguments);
  [[nodiscard]] functionApplicability checkFunctionApplicability(const mast::FunctionPtr& candidate,
                                                                 const mast::TypePtr& receiverType,
                                                                 const mast::Types& typeArguments,
                                                                 const mast::Expressions& arguments);
  [[nodiscard]] specificity compareFunctionSpecificity(const mast::FunctionPtr& a, const mast::FunctionPtr& b);
  [[nodiscard]] specificity compareTypeSpecificity(const mast::TypePtr& a, const mast::TypePtr& b);
  // The arguments of a call of a variadic function with its trailing ones
  // packed into one array (raises for a function that is not variadic).
  [[nodiscard]] base::Result<mast::Expressions> boxArgumentsForVariadic(const mast::FunctionPtr& f,
                                                                        const mast::Expressions& arguments);

  // --- Constructor statements (constructors.cpp) ---
  // Fills the bodies of a constructor and its shadow constructor: the
  // shadow constructor stores the enclosing instance, calls the parent's
  // shadow constructor (unless the written body begins with this(...) or
  // super(...)), stores the enum value, calls the class's own initializer,
  // runs the written body and returns this; the constructor allocates,
  // calls the shadow constructor and returns the object. Called with the
  // constructor's class on top of TypeStack and the constructor's scope open
  // (its parameters bound). parameters are extra arguments of the parent
  // call. Returns the shadow constructor; on failure its body is unchanged.
  [[nodiscard]] base::Result<mast::FunctionPtr> addImplicitConstructorStatements(const mast::FunctionPtr& constructor,
                                                                                 const mast::Expressions& parameters);
  struct superConstructorCall {
    bool insert = false;     // an implicit parent call must be added
    bool delegates = false;  // the body begins with this(...)
    ErrorPtr err;
  };
  // Only a first statement of the form assignmentToConstructorCall makes
  // counts as a written this(...) or super(...).
  [[nodiscard]] superConstructorCall needsSuperConstructorCall(const mast::NodeList<mast::Statement>& statements);
  // this = (&C{}).@@constructor!...(arguments), or this.@C = ... unless isThis.
  [[nodiscard]] base::Result<std::shared_ptr<mast::ExpressionBinary>> assignmentToConstructorCall(
      const mast::TypeStructPtr& c, const mast::Types& typeArguments, const mast::Expressions& arguments, bool isThis);
  [[nodiscard]] base::Result<mast::TypeNamedPtr> currentType();
  [[nodiscard]] mast::GenericInstanceAndStruct parentOfCurrentType();
  // The enclosing class of an inner class, none for any other type.
  [[nodiscard]] mast::TypeNamedPtr outerTypeOfInnerClass(const mast::TypePtr& type);

  // A declaration's failure as a problem of its file; taints the
  // declaration (and, for an error, its file).
  void reportAndTaint(Context& ctx, const mast::DeclarationPtr& d, const ErrorPtr& err);
  // Hands a struct type to the handler of its kind (enums to none); a
  // declaration of another kind fails with ErrUnknownNode. A failure is
  // reported and taints the declaration.
  void dispatchByKind(Context& ctx, const mast::DeclarationPtr& d, const phaseHandlers::kindHandler& onInterface,
                      const phaseHandlers::kindHandler& onEnumCompanion, const phaseHandlers::kindHandler& onClass);

 private:
  // A new empty innermost level, grouping overloads like the first level.
  void pushLevel();
};

// The validating file callback of every walk: an import that does not
// resolve becomes a problem of the file, is dropped from its imports and
// taints the file. Always returns no error.
[[nodiscard]] ErrorPtr validateImports(transpiler& tp, Context& ctx, fileDeclaration& fd, bool resolveStaticImports);

// The qualified name that a dotted qualifier (in parts) names in the scope,
// "//" after the first part that names a type (an enum by its companion),
// and whether it names a type.
[[nodiscard]] std::pair<std::string, bool> resolveJavaNameQualifier(mast::Scope& scope,
                                                                    const std::vector<std::string>& qualifier);
// The node an imported name (slash form) names: a bound node, else the first
// static function of that name; none when neither.
[[nodiscard]] mast::NodePtr resolveJavaImport(mast::Scope& scope, const std::string& fqn);
// Whether a qualified type name (slash form) is one of the JDK's.
[[nodiscard]] bool isStandardLibraryTypeName(const std::string& name);
// The refusal of a use of simpleName that the file statically imports from a
// type of the standard library whose model lacks that member ("... is not
// modelled", severity unsupported): it costs the method, not the file. None
// when no such import is in scope.
[[nodiscard]] ErrorPtr unmodelledStaticImport(mast::Scope& scope, const std::string& simpleName);

// Pops, when it leaves scope, the type it pushed.
class TypeStackGuard {
 public:
  TypeStackGuard(transpiler& t, const mast::DeclarationPtr& declaration);
  ~TypeStackGuard() noexcept(false);
  TypeStackGuard(const TypeStackGuard&) = delete;
  TypeStackGuard& operator=(const TypeStackGuard&) = delete;
  // The push's failure; nothing was pushed then.
  [[nodiscard]] const ErrorPtr& err() const { return err_; }

 private:
  transpiler* t_;
  ErrorPtr err_;
  int uncaught_;
};

// A new translator for one source tree, with a scope that groups overloaded
// functions and the given handlers; the shared state's failure unchanged.
[[nodiscard]] base::Result<std::unique_ptr<transpiler>> newTranspiler(const std::string& cachePath,
                                                                      const std::string& dataPath,
                                                                      std::shared_ptr<model::Project> project,
                                                                      const translationHandlers& handlers = {});

// The most restrictive of two visibilities: private, then package-private,
// then protected (package-private with inherited visibility), then public.
// Only the visibility bits are read and the result carries no other bit.
[[nodiscard]] mast::Modifier minVisibility(mast::Modifier m1, mast::Modifier m2);

}  // namespace quillmark::language::java::symbol
