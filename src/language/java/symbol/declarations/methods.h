// Method declarations, type references and the completion of function
// bodies: the member handlers that turn a Java method into a model function
// over phases 1, 3 and 4, the translation of Java type syntax into model
// types, and the steps every translated body passes before it is kept.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "language/java/ast/syntax.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/transpiler.h"
#include "model/analyze.h"
#include "model/ast/kinds.h"
#include "model/symbol.h"

namespace quillmark::language::java::symbol {

// A use with more type arguments than its generic type declares.
inline const base::ErrorPtr ErrTooManyTypeArguments = base::NewError(
    "more type arguments than the generic type declares");
// Two type parameters of one name in one type-parameter list.
inline const base::ErrorPtr ErrDuplicateTypeParameter = base::NewError("type parameter declared twice");

// An error of the analysed code: a problem of severity error.
[[nodiscard]] ErrorPtr declarationError(const ErrorPtr& err);
// A new reference to the type of that name.
[[nodiscard]] std::shared_ptr<mast::TypeReference> referenceTo(const std::string& name);

// --- Type references ---
// The model type of a Java type: none (and no error) for void.
[[nodiscard]] base::Result<mast::TypePtr> handleType(transpiler& t, Context& ctx,
                                                     const std::shared_ptr<jast::Type>& type);
[[nodiscard]] base::Result<mast::TypePtr> handlePrimitiveType(const jast::PrimitiveType& type);
[[nodiscard]] base::Result<mast::TypePtr> handleArrayType(transpiler& t, Context& ctx, const jast::ArrayType& type);
// The named type a Java class or interface type names, looked up in the
// scope (member types also through the superclasses of the qualifier).
[[nodiscard]] base::Result<mast::TypePtr> resolveClassOrInterfaceType(
    transpiler& t, Context& ctx, const std::shared_ptr<jast::ClassOrInterfaceType>& type);
// The qualifier chain and simple name joined by "/".
[[nodiscard]] std::string resolveClassOrInterfaceTypeName(const jast::ClassOrInterfaceType& type);
// The instance of a generic type for one use: raw (every argument
// java/lang/Object), diamond (no arguments) or with the written arguments.
[[nodiscard]] base::Result<mast::TypePtr> instantiateGenericType(
    transpiler& t, Context& ctx, const std::shared_ptr<jast::ClassOrInterfaceType>& type, size_t typeParameterCount,
    const mast::TypeNamedPtr& baseType);
[[nodiscard]] ErrorPtr handleTypeParameter(transpiler& t, Context& ctx, mast::TypeGenericParameter& parameter,
                                           const jast::TypeParameter& javaParameter);
[[nodiscard]] base::Result<mast::NodeList<mast::Variable>> handleParameters(
    transpiler& t, Context& ctx, const std::vector<std::shared_ptr<jast::Parameter>>& parameters);
[[nodiscard]] base::Result<mast::NodeList<mast::Variable>> handleReturnArgument(
    transpiler& t, Context& ctx, const std::shared_ptr<jast::Type>& type);
// A class or interface type of a throws clause, type argument or instanceof;
// any other reference type is unsupported.
[[nodiscard]] base::Result<mast::TypePtr> handleReferenceType(transpiler& t, Context& ctx,
                                                              const std::shared_ptr<jast::Type>& type);

// --- Receivers ---
struct ensuredReceiver {
  mast::ExpressionPtr expression;
  bool wrapped = false;
  ErrorPtr err;
};
// The receiver wrapped in the nil check "ensure_not_nil", unless it can never
// be nil.
[[nodiscard]] ensuredReceiver ensureNotNil(transpiler& t, const mast::ExpressionPtr& in);

// --- Completing function bodies ---
// A translated function's body: the node list of the block and its coverage
// node.
[[nodiscard]] ErrorPtr handleScopedBlockStatement(transpiler& t, Context& ctx, const mast::FunctionPtr& f,
                                                  const std::shared_ptr<jast::BlockStmt>& block);
struct completedFunction {
  std::vector<ErrorPtr> problems;
  ErrorPtr err;
};
// Infers, marks this as never nil in instance methods, verifies, folds and
// takes the folded function over into f.
[[nodiscard]] completedFunction completeFunctionAndVerify(transpiler& t, const mast::FunctionPtr& f);
// Infers the types below node (which may be replaced by a new root), turns
// type parameters into references, fills the type arguments of diamond
// constructor calls and checks that every call receiver is nil-checked.
[[nodiscard]] ErrorPtr inferBodyTypes(transpiler& t, mast::NodePtr& node);

// --- Method declarations ---
[[nodiscard]] ErrorPtr handleMethodDeclarationSignature(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                                        const std::shared_ptr<jast::MethodDeclaration>& method,
                                                        mast::Modifier defaultModifier);
[[nodiscard]] ErrorPtr handleMethodDeclarationResolveTypes(transpiler& t, Context& ctx,
                                                           const mast::TypeStructPtr& parent,
                                                           const mast::FunctionPtr& f);
[[nodiscard]] bodyResult handleMethodDeclarationBody(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                                     const mast::FunctionPtr& f);
// The implicit receiver of an unqualified call of f: this (nil-checked)
// selecting f's simple name.
[[nodiscard]] base::Result<mast::ExpressionPtr> handleMethodCallReceiverExpression(transpiler& t,
                                                                                   const mast::FunctionPtr& f);

// A reference to the type, or for a generic type its instance over its own
// type parameters.
[[nodiscard]] mast::TypePtr ownInstanceOf(const mast::TypeStruct& type);
// The analysis record of a new function symbol of the context's file.
[[nodiscard]] std::shared_ptr<model::AnalyzeSymbol> analyzeSymbolOf(Context& ctx,
                                                                    const std::shared_ptr<model::Symbol>& symbol);

// Leaves the function's scope when it goes out of scope. A pass over the
// body that stopped at an error may have left levels of its own open (the
// function's parameters among them): they go too, so that no name of a
// refused function stays visible to the next one.
class functionScope {
 public:
  functionScope(transpiler& t, const mast::FunctionPtr& f)
      : t_(t),
        f_(f),
        level_(t.Scope->CurrentScopeLevel()),
        calls_(t.Scope->Stack.size()),
        labeledLoops_(std::exchange(t.LabeledLoops, {})),
        breakableDepth_(std::exchange(t.BreakableDepth, 0)) {
    err_ = f_->ScopeVisit(*t_.Scope);
  }
  ~functionScope() {
    // A lambda's or local class's body sees no label of the function around it.
    t_.LabeledLoops = std::move(labeledLoops_);
    t_.BreakableDepth = breakableDepth_;
    if (err_ != nullptr) return;
    f_->ScopeExit(*t_.Scope);
    if (t_.Scope->CurrentScopeLevel() > level_) t_.Scope->PopToScopeLevel(level_);
    if (t_.Scope->Stack.size() > calls_) t_.Scope->Stack.resize(calls_);
  }
  functionScope(const functionScope&) = delete;
  functionScope& operator=(const functionScope&) = delete;
  [[nodiscard]] const ErrorPtr& err() const { return err_; }

 private:
  transpiler& t_;
  mast::FunctionPtr f_;
  int level_;
  size_t calls_;
  std::vector<transpiler::labeledLoop> labeledLoops_;
  int breakableDepth_;
  ErrorPtr err_;
};

}  // namespace quillmark::language::java::symbol
