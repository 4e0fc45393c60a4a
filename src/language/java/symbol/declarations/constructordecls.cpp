// Written constructors: the constructor that allocates and its shadow that
// holds the body (phase 1), one signature for both with the enclosing
// instance or the enum value first (phase 3), and the body with the
// implicit construction statements, both completed (phase 4).
#include "language/java/ast/names.h"
#include "language/java/symbol/declarations/members.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/tables.h"
#include "log/log.h"
#include "model/ast/names.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;
using K = jast::ModifierKeyword;

namespace {

mast::VariablePtr parameter(std::string name, mast::TypePtr type) {
  auto v = std::make_shared<mast::Variable>();
  v->Name = std::move(name);
  v->Type = std::move(type);
  return v;
}

// Whether a constructor of the type may bear that simple name: the type's
// own, and for an enum companion also the enum's, as written (the enum's
// declaration hands its constructors on under the companion's name).
bool isConstructorName(const mast::TypeStruct& type, const std::string& simpleName) {
  const std::string name = mast::FunctionName(type.Name);
  if (simpleName == name) return true;
  // For a companion "@@Color" both "@@Color" and "Color" are accepted; substr(2) drops the "@@".
  return isEnumCompanion(type) && name.rfind("@@", 0) == 0 && simpleName == name.substr(2);
}

}  // namespace

// Registers the constructor and then its shadow. The two must stay neighbours in this order, since
// constructorOfShadow finds the written declaration through the function just before the shadow.
ErrorPtr handleConstructorDeclarationSignature(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                               const std::shared_ptr<jast::ConstructorDeclaration>& c) {
  const std::string& simpleName = c->Name->Identifier;
  log::Debugf("Handle signature constructor %q", simpleName);
  if (c->ReceiverParameter != nullptr) {
    return errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("ReceiverParameter"));
  }
  static const modifierRow row{
      mast::ModifierConstructor | mast::ModifierVisibilityPackagePrivate, {K::Public, K::Protected, K::Private}, true};
  auto modifier = handleModifier(t, c->Modifiers, row);
  if (!modifier.ok()) return modifier.err;
  mast::Modifier m = modifier.value;
  // The written visibility has been checked by handleModifier but is then replaced: constructors
  // of an enum companion are private whatever the source says.
  if (isEnumCompanion(*parent)) m.SetVisibility(mast::ModifierVisibilityPrivate);
  // The parser reads a method written without result type as a
  // constructor of that name.
  if (!isConstructorName(*parent, simpleName)) {
    // The problem taints the class and is also returned, before a symbol or function has been
    // registered for the declaration.
    ErrorPtr problem = declarationError(errs::NewInternalError(errs::ErrMissingReturnType, base::MakeData(simpleName)));
    t.Taint(mast::NodePtr(parent), problem);
    return problem;
  }

  auto symbol = std::make_shared<model::Symbol>();
  symbol->File = ctx.AnalyzeFile->File;
  symbol->Function = std::make_shared<mast::Function>();
  symbol->Function->Modifier = m | mast::ModifierShim;
  const std::string className = mast::FunctionName(parent->Name);
  // Constructor and shadow both carry the type's name in front of the "//"; the part behind it
  // tells them apart.
  symbol->Function->Name = parent->Name.empty() ? className : parent->Name + "//" + className;
  symbol->CoverageStructure = std::make_shared<mast::location::Function>();
  if (c->Range.has_value()) symbol->CoverageStructure->Location = c->Range->Location();
  addFunction(t, ctx, symbol->Function, parent, c);
  t.Symbols.Set(symbol->Function, analyzeSymbolOf(ctx, symbol));

  // The shadow starts with a name and modifiers only. Its parameters and result come later from
  // the same written declaration as those of its constructor.
  mast::Function shadow;
  shadow.Name = parent->Name + "//" + std::string(jast::ConstructorIdentifier);
  shadow.Modifier = mast::ModifierShimmed | mast::ModifierImplicit | mast::ModifierVisibilityPrivate;
  (void)addImplicitFunctionSignature(t, ctx, parent, shadow);
  return nullptr;
}

// Finds the written constructor whose body a shadow will hold. It answers only while the shadow
// has no result yet, because handleConstructorDeclarationResolveTypes gives it one; after that,
// and for other functions, the answer is null.
std::shared_ptr<const jast::ConstructorDeclaration> constructorOfShadow(transpiler& t,
                                                                        const mast::TypeStructPtr& parent,
                                                                        const mast::FunctionPtr& f) {
  if (!jast::IsShadowConstructor(*f) || !f->Returns.empty() ||
      f->Name != parent->Name + "//" + std::string(jast::ConstructorIdentifier)) {
    return nullptr;
  }
  const std::vector<mast::FunctionPtr>* functions = t.TypeFunctions.find(mast::NodePtr(parent));
  if (functions == nullptr) return nullptr;
  // The search starts at 1 because the match is read from i - 1. If the neighbour was not written
  // as a constructor, the cast makes the answer null.
  for (size_t i = 1; i < functions->size(); ++i) {
    if ((*functions)[i] != f) continue;
    return std::dynamic_pointer_cast<const jast::ConstructorDeclaration>(javaDeclarationOf(t, (*functions)[i - 1]));
  }
  return nullptr;
}

// The signature is built from d, not from a declaration looked up for f, so a constructor and its
// shadow get the same parameters when both are passed with the same d.
ErrorPtr handleConstructorDeclarationResolveTypes(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                                  const jast::ConstructorDeclaration& d, const mast::FunctionPtr& f,
                                                  typeParameterLevel& level) {
  // The level is also pushed when the constructor declares no type parameters but others are
  // already in force. This comes before the parameters, whose types may name them.
  if (t.HasTypeParameters() || !d.TypeParameters.empty()) {
    level.pushLevel();
    auto [parameters, err] = handleTypeParameters(t, ctx, d.TypeParameters, true);
    f->TypeParameters = parameters;
    if (err != nullptr) return err;
    level.pushParameters(parameters);
  }
  if (parent == nullptr) return errs::NewInternalError(errs::ErrNotAClassOrInterfaceType, base::MakeData("none"));

  f->Returns = mast::NodeList<mast::Variable>();
  // The result is the class's own instance. Later steps read the class from it:
  // addImplicitConstructorStatements resolves it, and the body scope types "this" with it.
  f->Returns.push_back(parameter("", convertPointerTypes(t, ownInstanceOf(*parent))));

  auto declared = handleParameters(t, ctx, d.Parameters);
  if (!declared.ok()) return declared.err;
  mast::NodeList<mast::Variable> parameters;
  // An entry in the table makes the class an inner one, and an entry without a type is an error. A
  // written constructor (int a) then gets the parameters (outer, a).
  if (const mast::TypeNamedPtr* outer = t.OuterTypeOfInnerClass.find(mast::TypePtr(parent))) {
    if (*outer == nullptr) return errs::NewInternalError(errs::ErrMissingOuterClass, parent);
    parameters.push_back(
        parameter(std::string(jast::OuterIdentifier), convertPointerTypes(t, referenceTo((*outer)->TypeName()))));
  } else if (isEnumCompanion(*parent)) {
    // The order value, ordinal, name is fixed: addImplicitConstructorStatements reads these three
    // by index 0, 1 and 2. The declared parameters follow from index 3.
    parameters.push_back(parameter(std::string(enumFieldValue), referenceTo(jast::EnumName(parent->Name))));
    parameters.push_back(parameter(std::string(enumParameterOrdinal), mast::TypeInteger32));
    parameters.push_back(parameter(std::string(enumParameterName), mast::TypeString32WithUCS2));
  }
  for (const auto& p : declared.value) parameters.push_back(p);
  f->Parameters = parameters;

  for (const auto& thrown : d.ThrownExceptions) {
    auto type = handleReferenceType(t, ctx, thrown);
    if (!type.ok()) return type.err;
    // A thrown type must be a named one, so a type that resolves to anything else stops the
    // signature.
    auto named = std::dynamic_pointer_cast<mast::TypeNamed>(type.value);
    if (named == nullptr) return errs::NewInternalError(errs::ErrUnsupportedType, type.value);
    f->Throws.push_back(named);
  }
  return nullptr;
}

// Translates the written body into f, lets addImplicitConstructorStatements move it into the
// shadow, and then completes both functions. The flag in the result is true for each error and for
// critical problems.
bodyResult handleConstructorDeclarationBody(transpiler& t, Context& ctx, const mast::FunctionPtr& f) {
  log::Debugf("Handle body for constructor %q", f->Name);
  functionScope scope(t, f);
  if (scope.err() != nullptr) return {true, scope.err()};
  auto java = javaDeclarationOf(t, f);
  if (java == nullptr) return {true, errs::NewInternalError(errs::ErrUnknownNode, f)};
  // The result type is needed to find the class and the type of "this", so a missing one is
  // reported before the body is touched.
  if (f->Returns.empty()) return {true, declarationError(errs::NewInternalError(errs::ErrMissingReturnType, f))};
  if (auto c = std::dynamic_pointer_cast<const jast::ConstructorDeclaration>(java)) {
    // An implicit declaration has no block to translate; its function goes on without a body, and
    // addImplicitConstructorStatements supplies an empty one.
    if (auto err = handleScopedBlockStatement(t, ctx, f, c->Body)) return {true, err};
  } else if (std::dynamic_pointer_cast<const jast::ImplicitDeclaration>(java) == nullptr) {
    return {true, errs::NewInternalError(errs::ErrUnknownNode, f)};
  }
  // This has to come before either completion: it gives both functions their final statements, and
  // inference and verification must run over those.
  auto shadow = t.addImplicitConstructorStatements(f, {});
  if (!shadow.ok()) return {true, shadow.err};
  functionScope shadowScope(t, shadow.value);
  if (shadowScope.err() != nullptr) return {true, shadowScope.err()};

  completedFunction constructor = completeFunctionAndVerify(t, f);
  ctx.AddProblems(constructor.problems);
  if (constructor.err != nullptr) return {true, constructor.err};
  // With a critical problem in the constructor the shadow is not completed at all, so only the
  // constructor's problems are reported.
  if (errs::HasCriticalProblem(constructor.problems)) return {true, nullptr};
  completedFunction body = completeFunctionAndVerify(t, shadow.value);
  ctx.AddProblems(body.problems);
  if (body.err != nullptr) return {true, body.err};
  return {errs::HasCriticalProblem(body.problems), nullptr};
}

}  // namespace quillmark::language::java::symbol
