// Object creation: a plain or qualified creation becomes the call of the
// created class's allocating constructor (the enclosing instance first for
// an inner class); an anonymous class becomes a local class with a made-up
// constructor; a class literal becomes the creation of its class object.
#include <algorithm>

#include "language/java/ast/names.h"
#include "language/java/symbol/declarations/members.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/statements/statements.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

// Callers must test err first: a failed result carries neither an expression nor a coverage node.
expressionResult failed(ErrorPtr err) { return {nullptr, nullptr, std::move(err)}; }

// A null type is reported with the text "none", so the error has data to show even when resolving
// gave nothing.
ErrorPtr notATypeNamed(const mast::TypePtr& type) {
  return errs::NewInternalError(errs::ErrNotATypeNamed, type != nullptr ? base::DataPtr(type) : base::MakeData("none"));
}

// Whether the creation names an abstract class or an interface: such a type
// with a class body, even an empty one, is subclassed by an anonymous class.
bool isAbstractType(transpiler& t, Context& ctx, const jast::ObjectCreationExpr& e) {
  // A qualified creation answers false without a lookup. Failed lookups below answer false too,
  // which loses nothing: the caller then takes the plain path, repeats the same lookup and returns
  // its error.
  if (e.Scope != nullptr) return false;
  auto type = handleClassOrInterfaceResolveType(t, ctx, e.Type, false);
  if (!type.ok()) return false;
  auto resolved = mast::ResolveWithPointers(*t.Scope, type.value);
  if (!resolved.ok()) return false;
  auto structure = std::dynamic_pointer_cast<mast::TypeStruct>(resolved.value);
  return structure != nullptr && structure->IsAbstract();
}

}  // namespace

expressionResult handleExpressionObjectCreationExpr(transpiler& t, Context& ctx,
                                                    const std::shared_ptr<jast::ObjectCreationExpr>& e) {
  // The type is looked up only when the body is present but empty. So new Shape() {} is anonymous
  // if Shape is abstract, while an empty body on a concrete class falls through to the plain
  // creation below.
  if (e->AnonymousClassBody.has_value() && (!e->AnonymousClassBody->empty() || isAbstractType(t, ctx, *e))) {
    return handleAnonymousClass(t, ctx, e);
  }
  auto call = std::make_shared<mast::Call>();
  if (e->Range.has_value()) call->SetCompactFileRange(t.location(ctx, e->Range));
  std::vector<std::shared_ptr<location::Statement>> children;
  const std::string& simpleName = e->Type->Name->Identifier;

  std::string typeName;
  // Stays null for an unqualified creation; the receiver choice and the diamond record below both
  // test it to tell the two forms apart.
  mast::ExpressionPtr qualifier;
  mast::TypePtr created;
  if (e->Scope != nullptr) {
    expressionResult scope = handleExpression(t, ctx, e->Scope);
    if (scope.err != nullptr) return failed(scope.err);
    // References and pointers are stripped first, because a scope expression may be typed as a
    // pointer to its class and only the class itself carries the path needed here.
    auto type = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, scope.expression);
    if (!type.ok()) return failed(type.err);
    auto named = std::dynamic_pointer_cast<mast::TypeNamed>(type.value);
    if (named == nullptr) return failed(notATypeNamed(type.value));
    // Nested classes are stored under the path of their enclosing class: for outer.new Inner()
    // with outer of type p/A this gives p/A//Inner.
    typeName = named->TypeName() + "//" + simpleName;
    qualifier = scope.expression;
    children.push_back(scope.coverage);
    auto inner = t.Scope->GetType(typeName);
    if (!inner.ok()) return failed(inner.err);
    created = inner.value;
  } else {
    auto type = handleClassOrInterfaceResolveType(t, ctx, e->Type, false);
    if (!type.ok()) return failed(type.err);
    auto resolved = mast::ResolveWithPointers(*t.Scope, type.value);
    if (!resolved.ok()) return failed(resolved.err);
    if (auto structure = std::dynamic_pointer_cast<mast::TypeStruct>(resolved.value);
        structure != nullptr && structure->IsAbstract()) {
      const ErrorPtr& kind = structure->IsInterface() ? errs::ErrObjectCreationOnInterface
                                                      : errs::ErrObjectCreationOnAbstractClass;
      return failed(declarationError(errs::NewInternalError(kind, type.value)));
    }
    // Works on the call itself and has to run before the overload choice, which reads
    // call->TypeArguments.
    if (auto err = handleMethodCallTypeArguments(t, ctx, *e, *call, e->TypeArguments, resolved.value, nullptr)) {
      return failed(err);
    }
    auto named = std::dynamic_pointer_cast<mast::TypeNamed>(resolved.value);
    if (named == nullptr) return failed(notATypeNamed(resolved.value));
    // A generic instance takes its path from the generic type beneath it, since constructors are
    // looked up by that path; created keeps the instance itself.
    if (auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(resolved.value)) {
      named = std::dynamic_pointer_cast<mast::TypeNamed>(instance->Type);
      if (named == nullptr) return failed(notATypeNamed(instance->Type));
    }
    typeName = named->TypeName();
    created = resolved.value;
  }

  argumentsResult arguments = handleArguments(t, ctx, e->Arguments);
  if (arguments.err != nullptr) return failed(arguments.err);
  if (!arguments.arguments.empty()) children = arguments.coverage;
  // A constructor is found under its class's path followed by the simple name again: p/A//Inner
  // with Inner gives p/A//Inner//Inner.
  const std::string constructorName = typeName.empty() ? simpleName : typeName + "//" + simpleName;

  // The full argument list, with the enclosing instance in front if there is one. The qualifier is
  // wrapped in a nil check because Java demands that outer.new Inner() fail when outer is null,
  // even if the constructor never uses it.
  mast::Expressions all;
  if (qualifier != nullptr) {
    all.push_back(mast::NewUnary(mast::ExpressionUnaryOperatorKind::EnsureNotNil, qualifier));
  } else if (t.outerTypeOfInnerClass(created) != nullptr) {
    auto current = t.currentType();
    if (!current.ok()) return failed(current.err);
    // Inside the inner class itself, this is an instance of that class and not of the enclosing
    // one. A Node creating another Node therefore passes on its own outer field, so both share one
    // enclosing instance.
    if (current.value->TypeName() == typeName) {
      auto outer = std::make_shared<mast::ExpressionSelect>();
      outer->Element = mast::InSlot(jast::ThisIdentifier);
      outer->Selector = std::string(jast::OuterIdentifier);
      all.push_back(outer);
    } else {
      all.push_back(mast::InSlot(jast::ThisIdentifier));
    }
  }
  for (const auto& a : arguments.arguments) all.push_back(a);

  // Overloads are matched against the whole list, so an enclosing instance counts as the first
  // argument. The name, type arguments and arguments of the call are then all taken from the
  // choice, replacing what was gathered above.
  resolvedCall chosen = handleMethodCallResolveOverloads(t, constructorName, nullptr, call->TypeArguments, all);
  if (chosen.err != nullptr) return failed(chosen.err);
  call->Function = mast::NewIdentifier(chosen.function->Name);
  call->TypeArguments = chosen.typeArguments;
  call->Arguments = chosen.arguments;
  // A diamond has a type argument list that is present but empty: new Box<>() qualifies, new Box()
  // and new Box<String>() do not. The chosen type arguments are recorded under the call node.
  if (qualifier == nullptr && e->Type->TypeArguments.has_value() && e->Type->TypeArguments->empty() &&
      !call->TypeArguments.empty()) {
    t.DiamondCreations[call] = call->TypeArguments;
  }
  return {call, coverageNode(*e, std::move(children)), nullptr};
}

// Builds a creation of Class with three string arguments and hands it to the ordinary expression
// handling, so the literal needs no call building of its own.
expressionResult handleExpressionClass(transpiler& t, Context& ctx, const std::shared_ptr<jast::ClassExpr>& e) {
  auto type = std::dynamic_pointer_cast<jast::ClassOrInterfaceType>(e->Type);
  // A literal on something other than a class or interface type, such as int.class, ends here.
  if (type == nullptr) {
    return failed(
        errs::NewInternalError(errs::ErrUnsupportedType, base::MakeData(std::string(jast::KindName(e->kind)))));
  }
  const std::string& simpleName = type->Name->Identifier;
  mast::NodePtr found = t.Scope->Get(simpleName);
  // A class, an interface or an enum: each has a class object of its name.
  std::string dotted;
  if (auto structure = std::dynamic_pointer_cast<mast::TypeStruct>(found)) {
    dotted = structure->Name;
  } else if (auto enumeration = std::dynamic_pointer_cast<mast::TypeEnum>(found)) {
    dotted = enumeration->Name;
  } else {
    return failed(std::make_shared<errs::Problem>(nullptr, "the class literal " + simpleName + ".class is not modelled",
                                                  errs::ProblemSeverityUnsupported));
  }
  // Each search resumes at the dot just written, so p/A//B//C becomes p/A.B.C before the package
  // part is converted.
  for (size_t at = dotted.find("//"); at != std::string::npos; at = dotted.find("//", at)) dotted.replace(at, 2, ".");
  dotted = jast::ConvertPackagePathToJavaPackagePath(dotted);

  auto creation = std::make_shared<jast::ObjectCreationExpr>();
  // The literal's range is copied to each made-up node, so that the resulting call points at the
  // literal in the source.
  creation->Range = e->Range;
  creation->Type = std::make_shared<jast::ClassOrInterfaceType>();
  creation->Type->Range = e->Range;
  creation->Type->Name = std::make_shared<jast::SimpleName>();
  creation->Type->Name->Identifier = "Class";
  // The order of this list is the order of the constructor's arguments.
  for (const std::string& text : {simpleName, dotted, simpleName}) {
    auto literal = std::make_shared<jast::StringLiteralExpr>();
    literal->Range = e->Range;
    literal->Value = text;
    creation->Arguments.push_back(literal);
  }
  expressionResult made = handleExpression(t, ctx, creation);
  // Without a class model to create, the literal is what the user reads.
  if (auto problem = std::dynamic_pointer_cast<const errs::Problem>(made.err);
      problem != nullptr && problem->Severity == errs::ProblemSeverityUnsupported) {
    return failed(std::make_shared<errs::Problem>(nullptr, "the class literal " + dotted + ".class is not modelled",
                                                  errs::ProblemSeverityUnsupported));
  }
  // Success and errors of any other kind are returned unchanged; a null error simply fails the
  // cast above.
  return made;
}

}  // namespace quillmark::language::java::symbol
