// The translation of Java type declarations into the program model: the
// signatures of classes, interfaces and annotation types (phase 1), their
// type parameters, supertypes and member types (phases 2 and 3) and their
// bodies (phase 4), with the removal of members that fail.
//
// The handlers of single members (fields, methods, constructors, enums) are
// called through the translator's memberHandlers.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "language/java/ast/syntax.h"
#include "language/java/symbol/transpiler.h"
#include "model/ast/kinds.h"

namespace quillmark::language::java::symbol {

// --- Shared pieces of the member translation ---

// Records on the problem that it cost the member, when the member is a
// function and the problem names none yet.
void nameRefusedFunction(const ErrorPtr& problem, const mast::DeclarationPtr& member);

// Refuses the instance methods of a class whose objects the tests cannot
// have (no constructor left, or a method it must implement missing). Each
// stays declared, so its callers and subclasses keep it, but gets no tests:
// it is tainted with a problem of severity unsupported that names it and
// reads "<cause>: <Java class name> <why>". Static members, constructors,
// initializers and nested types are left alone. A class without instance
// methods gets the problem once, for itself.
void refuseInstanceMethods(transpiler& t, Context& ctx, const mast::TypeStructPtr& type, const ErrorPtr& cause,
                           const std::string& why);

// One accepted set of modifier keywords with its default.
struct modifierRow {
  mast::Modifier defaultModifier;
  std::set<jast::ModifierKeyword> accepted;
  bool rejectAbstractWithStatic = false;
};
// The model modifier of a Java modifier list: a keyword outside the row or a
// forbidden combination is a problem of severity error; the visibility is
// capped by the enclosing types' (not while stubbing).
[[nodiscard]] base::Result<mast::Modifier> handleModifier(transpiler& t,
                                                          const std::vector<std::shared_ptr<jast::Modifier>>& modifiers,
                                                          const modifierRow& row);
// The same with an explicit visibility cap.
[[nodiscard]] base::Result<mast::Modifier> handleModifier(transpiler& t,
                                                          const std::vector<std::shared_ptr<jast::Modifier>>& modifiers,
                                                          const modifierRow& row, mast::Modifier maxVisibility);
// A class or enum as a pointer to a reference of its name, an interface as a
// reference, a generic instance behind a pointer; any other type unchanged.
[[nodiscard]] mast::TypePtr convertPointerTypes(transpiler& t, const mast::TypePtr& type);
// Registers a function under its parent (dependency, identifier, Java
// declaration, file, the parent's function list); it becomes a member of the
// parent only in phase 3.
void addFunction(transpiler& t, Context& ctx, const mast::FunctionPtr& function, const mast::DeclarationPtr& parent,
                 std::shared_ptr<const jast::Node> javaDeclaration);
// Registers a copy of an implicit function under the parent with an implicit
// Java declaration; the copy is returned.
[[nodiscard]] mast::FunctionPtr addImplicitFunctionSignature(transpiler& t, Context& ctx,
                                                             const mast::TypeStructPtr& parent,
                                                             const mast::Function& function);
struct implicitConstructorResult {
  mast::FunctionPtr constructor;
  mast::FunctionPtr shadow;
  ErrorPtr err;
};
// The implicit constructor pair of a class ("@@outer" first for an inner
// class, then the given parameters).
[[nodiscard]] implicitConstructorResult addImplicitConstructorSignature(
    transpiler& t, Context& ctx, const mast::TypeStructPtr& type, const mast::NodeList<mast::Variable>& parameters);
// Whether the type is an enum companion and the function neither private nor
// static (such a method exists together with its shim).
[[nodiscard]] bool needsEnumCompanionMethod(const mast::TypePtr& type, const mast::Function& function);

// The Java declaration recorded for a model node; none without an entry.
[[nodiscard]] std::shared_ptr<const jast::Node> javaDeclarationOf(const transpiler& t, const mast::NodePtr& node);

// Pops, when it leaves scope, the scope level and type parameters it pushed.
class typeParameterLevel {
 public:
  explicit typeParameterLevel(transpiler& t) : t_(t) {}
  void pushLevel() {
    t_.Scope->Push();
    level_ = true;
  }
  void pushParameters(mast::NodeList<mast::TypeGenericParameter> parameters) {
    t_.PushTypeParameters(std::move(parameters));
    parameters_ = true;
  }
  void popParameters() {
    if (parameters_) t_.PopTypeParameters();
    parameters_ = false;
  }
  ~typeParameterLevel() {
    popParameters();
    if (level_) t_.Scope->Pop();
  }
  typeParameterLevel(const typeParameterLevel&) = delete;
  typeParameterLevel& operator=(const typeParameterLevel&) = delete;

 private:
  transpiler& t_;
  bool level_ = false;
  bool parameters_ = false;
};

// --- Phase 1 ---
[[nodiscard]] ErrorPtr handleCompilationUnitSignature(transpiler& t, Context& ctx,
                                                      const std::shared_ptr<jast::CompilationUnit>& unit);
struct declaredType {
  mast::DeclarationPtr type;
  ErrorPtr err;
};
[[nodiscard]] declaredType handleClassOrInterfaceDeclarationSignature(
    transpiler& t, Context& ctx, const mast::DeclarationPtr& parent,
    const std::shared_ptr<jast::ClassOrInterfaceDeclaration>& declaration);
[[nodiscard]] declaredType handleClassDeclarationSignature(
    transpiler& t, Context& ctx, const mast::DeclarationPtr& parent,
    const std::shared_ptr<jast::ClassOrInterfaceDeclaration>& declaration, bool addImplicitConstructor);
[[nodiscard]] declaredType handleInterfaceDeclarationSignature(
    transpiler& t, Context& ctx, const mast::DeclarationPtr& parent,
    const std::shared_ptr<jast::ClassOrInterfaceDeclaration>& declaration);
[[nodiscard]] declaredType handleAnnotationDeclarationSignature(
    transpiler& t, Context& ctx, const mast::DeclarationPtr& parent,
    const std::shared_ptr<jast::AnnotationDeclaration>& declaration);
// An enum and its companion class, declared in parent with the members of
// the enum's body and the members every enum has.
[[nodiscard]] enumSignatureResult handleEnumDeclarationSignature(transpiler& t, Context& ctx,
                                                                 const mast::DeclarationPtr& parent,
                                                                 const std::shared_ptr<jast::EnumDeclaration>& d);
[[nodiscard]] ErrorPtr handleAnnotationMemberDeclarationSignature(
    transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
    const std::shared_ptr<jast::AnnotationMemberDeclaration>& member);

// --- Phases 2 and 3 ---
// The resolved type parameters (bound under their names on the innermost
// level), after those on top of the type-parameter stack when inherited.
[[nodiscard]] std::pair<mast::NodeList<mast::TypeGenericParameter>, ErrorPtr> handleTypeParameters(
    transpiler& t, Context& ctx, const std::vector<std::shared_ptr<jast::TypeParameter>>& parameters,
    bool addInherited);
// The model type of a Java class or interface type; with the fallback, an
// unknown type is java/lang/Object.
[[nodiscard]] base::Result<mast::TypePtr> handleClassOrInterfaceResolveType(
    transpiler& t, Context& ctx, const std::shared_ptr<jast::ClassOrInterfaceType>& type, bool useFallback);
// Phase 2 of one declaration: whether other types were resolved first.
[[nodiscard]] std::pair<bool, ErrorPtr> handleResolveTypeDeclarations(transpiler& t, Context& ctx,
                                                                      const mast::DeclarationPtr& declaration,
                                                                      bool buildNewScope);
[[nodiscard]] ErrorPtr loadScopeOfDeclaration(transpiler& t, Context& ctx, const mast::DeclarationPtr& declaration);
[[nodiscard]] ErrorPtr handleClassDeclarationResolveTypes(transpiler& t, Context& ctx, const mast::TypeStructPtr& type);
[[nodiscard]] ErrorPtr handleInterfaceDeclarationResolveTypes(transpiler& t, Context& ctx,
                                                              const mast::TypeStructPtr& type);
[[nodiscard]] ErrorPtr handleEnumDeclarationResolveTypes(transpiler& t, Context& ctx, const mast::TypeStructPtr& type);
[[nodiscard]] mast::Types convertTypeParametersToTypeReferences(
    const mast::NodeList<mast::TypeGenericParameter>& parameters);

// --- Phase 4 ---
[[nodiscard]] ErrorPtr handleClassDeclarationBodies(transpiler& t, Context& ctx, const mast::TypeStructPtr& type);
[[nodiscard]] ErrorPtr handleInterfaceDeclarationBodies(transpiler& t, Context& ctx, const mast::TypeStructPtr& type);
[[nodiscard]] ErrorPtr handleEnumDeclarationBodies(transpiler& t, Context& ctx, const mast::TypeStructPtr& type);
// Takes the (just tainted) member at index out of the type, its member lists
// and the global level, with its shim partner for an enum companion's
// method; whether the partner stood in front of it.
[[nodiscard]] std::pair<bool, ErrorPtr> removeTaintedDeclarationFromStruct(transpiler& t,
                                                                           const mast::TypeStructPtr& type,
                                                                           size_t index);

}  // namespace quillmark::language::java::symbol
