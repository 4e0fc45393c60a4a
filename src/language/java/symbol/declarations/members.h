// The member handlers of constructors, fields, initializer blocks and
// annotation member defaults: each Java member over the phases that give it
// a signature, types and a body.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "language/java/ast/syntax.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/statements/statements.h"
#include "language/java/symbol/transpiler.h"
#include "model/ast/kinds.h"
#include "model/ast/location/coverage.h"

namespace quillmark::language::java::symbol {

// --- Constructors ---
// A written constructor becomes two functions of its class: the constructor
// callers call (it allocates the object) and right after it its shadow
// "@@constructor", which runs the written body on the new object.
[[nodiscard]] ErrorPtr handleConstructorDeclarationSignature(
    transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
    const std::shared_ptr<jast::ConstructorDeclaration>& constructor);
// Types the constructor or its shadow from the one declaration; the
// constructor's type parameters stay pushed on level until it is left.
[[nodiscard]] ErrorPtr handleConstructorDeclarationResolveTypes(transpiler& t, Context& ctx,
                                                                const mast::TypeStructPtr& parent,
                                                                const jast::ConstructorDeclaration& declaration,
                                                                const mast::FunctionPtr& f, typeParameterLevel& level);
// The written constructor that a shadow still to be typed belongs to: the
// function recorded just before it; none for any other function.
[[nodiscard]] std::shared_ptr<const jast::ConstructorDeclaration> constructorOfShadow(transpiler& t,
                                                                                      const mast::TypeStructPtr& parent,
                                                                                      const mast::FunctionPtr& f);
[[nodiscard]] bodyResult handleConstructorDeclarationBody(transpiler& t, Context& ctx, const mast::FunctionPtr& f);

// --- Initializers, fields and annotation members ---
[[nodiscard]] ErrorPtr handleInitializerDeclarationSignature(
    transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
    const std::shared_ptr<jast::InitializerDeclaration>& initializer);
// Appends the block to the type's initializer function of its kind, made by
// the first block of that kind; a made-up initializer takes no blocks.
void addToInitializer(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                      const std::shared_ptr<const jast::InitializerDeclaration>& initializer);
// Runs after a member's body was translated without error, while the
// member's scope is still entered.
using completionCallback = std::function<ErrorPtr(const mast::FunctionPtr&)>;
struct initializerBodyResult {
  std::shared_ptr<mast::location::Statement> coverage;
  bool taint = false;
  ErrorPtr err;
};
[[nodiscard]] initializerBodyResult handleInitializerDeclarationBody(transpiler& t, Context& ctx,
                                                                     const mast::FunctionPtr& f,
                                                                     const completionCallback& onComplete);
[[nodiscard]] ErrorPtr handleFieldDeclarationSignature(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                                       const std::shared_ptr<jast::FieldDeclaration>& field);
[[nodiscard]] ErrorPtr handleFieldDeclarationResolveTypes(transpiler& t, Context& ctx,
                                                          const mast::TypeStructPtr& parent,
                                                          const mast::VariablePtr& v);
[[nodiscard]] ErrorPtr handleFieldDeclarationBody(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                                  const mast::VariablePtr& v);
[[nodiscard]] ErrorPtr handleAnnotationMemberDeclarationBody(transpiler& t, Context& ctx, const mast::FunctionPtr& f,
                                                             const jast::AnnotationMemberDeclaration& member);

// --- Object creation, anonymous and local classes, lambdas ---
[[nodiscard]] expressionResult handleExpressionObjectCreationExpr(transpiler& t, Context& ctx,
                                                                  const std::shared_ptr<jast::ObjectCreationExpr>& e);
// The creation of an instance of an anonymous class: the call of the
// constructor made for it.
[[nodiscard]] expressionResult handleAnonymousClass(transpiler& t, Context& ctx,
                                                    const std::shared_ptr<jast::ObjectCreationExpr>& e);
// X.class: the creation of X's class object.
[[nodiscard]] expressionResult handleExpressionClass(transpiler& t, Context& ctx,
                                                     const std::shared_ptr<jast::ClassExpr>& e);

// What a local class gives: the class, the assignments of the field
// initializers that read captured variables (to run once the captured fields
// are set), the captured fields in order of first use, the coverage node.
struct localClassResult {
  mast::TypeStructPtr type;
  mast::Expressions fieldInitializers;
  mast::NodeList<mast::Variable> captured;
  std::shared_ptr<location::Statement> coverage;
  ErrorPtr err;
};
// A class declared inside a method, as a member type of the current type
// whose members are translated in the method's scope.
[[nodiscard]] localClassResult handleLocalClass(transpiler& t, Context& ctx,
                                                const std::shared_ptr<jast::ClassOrInterfaceDeclaration>& declaration,
                                                bool addImplicitConstructor);

// A lambda with the type it is assigned or declared to.
[[nodiscard]] expressionResult handleExpressionLambda(transpiler& t, Context& ctx,
                                                      const std::shared_ptr<jast::LambdaExpr>& e,
                                                      const mast::TypePtr& target);
// A method reference as the lambda that calls the method, for the target
// functional interface.
[[nodiscard]] expressionResult handleExpressionMethodReference(transpiler& t, Context& ctx,
                                                               const std::shared_ptr<jast::MethodReferenceExpr>& e,
                                                               const mast::TypePtr& target);
// type with each reference to a name of bindings replaced by its argument.
[[nodiscard]] base::Result<mast::TypePtr> bindTypeParameters(const mast::TypePtr& type,
                                                             const std::map<std::string, mast::TypePtr>& bindings);
// The name of the struct of a lambda implementing that interface.
[[nodiscard]] std::string lambdaStructName(transpiler& t, const std::string& interfaceName);
struct captureResult {
  mast::NodePtr node;              // the rewritten node
  std::vector<std::string> names;  // one per rewritten use, in order
  ErrorPtr err;
};
// Rewrites every use below node of a variable bound on a scope level below
// untilScopeLevelIndex (a local variable or parameter of an enclosing
// function) into the selection of its name on receiverIdentifier.
[[nodiscard]] captureResult captureVariables(transpiler& t, const mast::NodePtr& node,
                                             const mast::ExpressionPtr& receiverIdentifier, int untilScopeLevelIndex);
// The names once each, in order of first occurrence.
[[nodiscard]] std::vector<std::string> uniqueInOrder(const std::vector<std::string>& names);

}  // namespace quillmark::language::java::symbol
