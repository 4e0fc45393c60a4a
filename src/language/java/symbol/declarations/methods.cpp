// Java method declarations: the function with its modifier and symbol
// (phase 1), its receiver, type parameters, parameters, results, thrown types
// and mangled name (phase 3), and its body (phase 4). An instance method of
// an enum companion also gets a forwarder that takes the enum value.
#include "language/java/symbol/declarations/methods.h"
#include "language/java/ast/names.h"
#include "language/java/symbol/declarations/members.h"
#include "language/java/symbol/loading/natives.h"
#include "language/java/symbol/tables.h"
#include "language/java/symbol/types/overload.h"
#include "log/log.h"
#include "model/analyze.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;
using K = jast::ModifierKeyword;

namespace {

// The keywords a method of the parent may carry.
modifierRow methodRow(transpiler& t, const mast::TypeStructPtr& parent, mast::Modifier defaultModifier) {
  // An interface's row leaves out private, protected, final and native. It is returned here, so
  // the adjustments for classes below do not touch it.
  if (parent->IsInterface()) {
    return {defaultModifier, {K::Abstract, K::Default, K::Public, K::Static, K::Strictfp}, true};
  }
  // The row of a class starts without abstract. A parent recorded in OuterTypeOfInnerClass loses
  // static, and only an abstract parent gains abstract, which is why a method without a body is
  // judged again in handleMethodDeclarationBody.
  modifierRow row{defaultModifier, {K::Public, K::Protected, K::Private, K::Native, K::Final, K::Static}, true};
  if (t.OuterTypeOfInnerClass.contains(mast::TypePtr(parent))) row.accepted.erase(K::Static);
  if (parent->IsAbstract()) row.accepted.insert(K::Abstract);
  return row;
}

// Only the bare form @Test matches. An annotation written with arguments is another node type, so
// the cast gives null and the answer is false. Just the simple name is compared.
bool isTestMarker(const std::shared_ptr<jast::AnnotationExpr>& annotation) {
  auto marker = std::dynamic_pointer_cast<jast::MarkerAnnotationExpr>(annotation);
  return marker != nullptr && marker->Name != nullptr && marker->Name->Identifier == "Test";
}

// The receiver this: a pointer to the parent, instantiated with its own type
// parameters when it has any.
mast::VariablePtr receiverOf(transpiler& t, const mast::TypeStructPtr& parent) {
  // The name has to be "this": handleMethodCallReceiverExpression looks up that name in the scope
  // to find out whether an instance is at hand.
  auto receiver = std::make_shared<mast::Variable>();
  receiver->Name = "this";
  receiver->Type = convertPointerTypes(t, ownInstanceOf(*parent));
  return receiver;
}

// The forwarder of an enum companion's instance method: it takes the enum
// value first and calls the method on its boxed object.
ErrorPtr addEnumCompanionForwarder(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                   const mast::FunctionPtr& f) {
  // f must still carry its unmangled name here. For parent A and method m the name passed on is
  // "A//@@m", mangled over f's own parameters without the added enum value.
  // fillEnumCompanionForwarder relies on this: it finds the forwarder again by putting "@@" into
  // f's mangled name.
  const std::string simpleName = mast::FunctionName(f->Name);
  auto name = MangledName(*t.Scope, parent->Name + "//@@" + simpleName, f->Parameters);
  if (!name.ok()) return name.err;
  auto symbol = std::make_shared<model::Symbol>();
  symbol->File = ctx.AnalyzeFile->File;
  symbol->Function = std::make_shared<mast::Function>();
  mast::Function& forwarder = *symbol->Function;
  forwarder.Name = name.value;
  forwarder.Modifier = f->Modifier | mast::ModifierShim;
  forwarder.TypeParameters = f->TypeParameters;
  // The receiver is the same variable node as f's, so a change to it through one function shows in
  // the other.
  forwarder.Receiver = f->Receiver;
  forwarder.Returns = f->Returns;
  forwarder.Throws = f->Throws;
  // The added parameter has the type of a pointer to the enum itself, not to its companion, and
  // must come first. f's parameters follow in their order, so a method with two parameters gets a
  // forwarder with three.
  auto value = std::make_shared<mast::Variable>();
  value->Name = std::string(enumFieldValue);
  auto pointer = std::make_shared<mast::TypePointer>();
  pointer->Type = referenceTo(jast::EnumName(parent->Name));
  value->Type = pointer;
  forwarder.Parameters.push_back(value);
  for (const auto& p : f->Parameters) forwarder.Parameters.push_back(p);
  // The forwarder takes over the coverage structure of the method it stands for, as recorded in
  // the signature phase. It gets an empty one only when f has no record or the record has no
  // symbol.
  std::shared_ptr<model::AnalyzeSymbol> method = t.Symbols.Get(f);
  symbol->CoverageStructure = method != nullptr && method->Symbol != nullptr
                                  ? method->Symbol->CoverageStructure
                                  : std::make_shared<mast::location::Function>();
  // Registered as an implicit declaration, the forwarder is passed over by
  // handleMethodDeclarationBody. Its body comes from fillEnumCompanionForwarder once f's own body
  // is complete.
  addFunction(t, ctx, symbol->Function, parent, std::make_shared<jast::ImplicitDeclaration>());
  t.Symbols.Set(symbol->Function, analyzeSymbolOf(ctx, symbol));
  if (auto err = parent->AddDeclaration(symbol->Function)) return err;
  // f is marked only after the forwarder has been added to the parent, so an error on the way
  // leaves its modifier as it was.
  f->Modifier = f->Modifier | mast::ModifierShimmed | mast::ModifierImplicit;
  return nullptr;
}

// The forwarder's body: never_nil @@value; @@r := box(@@value); return
// @@r.m(parameters...).
bodyResult fillEnumCompanionForwarder(transpiler& t, const mast::TypeStructPtr& parent, const mast::FunctionPtr& f) {
  // By now f's name is mangled, and s is its last part with the mangling still on it. Taking s off
  // the end and appending "@@" and s turns "A//s" into "A//@@s", the name given in the types
  // phase. The length test keeps the start position of the comparison from wrapping below zero.
  const std::string s = mast::FunctionName(f->Name);
  std::string name = f->Name;
  if (name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
    name.resize(name.size() - s.size());
  }
  name += "@@" + s;
  mast::FunctionPtr forwarder;
  // The first declaration of that name decides. If it is not a function, the search ends with an
  // error instead of going on to later declarations.
  for (const auto& d : parent->Declarations) {
    if (d->DeclarationName() != name) continue;
    forwarder = std::dynamic_pointer_cast<mast::Function>(d);
    if (forwarder == nullptr) return {true, errs::NewInternalError(errs::ErrNotAFunction, d)};
    break;
  }
  if (forwarder == nullptr) return {true, errs::NewInternalError(errs::ErrUnknownFunction, base::MakeData(name))};
  // The enum value boxed by the companion's boxing function.
  mast::FunctionPtr box;
  // The boxing function is matched without its mangling, as its full name depends on its
  // parameters. The loop has no break, so the last match would win if there were several.
  for (const auto& d : parent->Declarations) {
    auto g = std::dynamic_pointer_cast<mast::Function>(d);
    if (g != nullptr && mast::SplitMangledName(mast::FunctionName(g->Name)) == enumMethodBox) box = g;
  }
  if (box == nullptr) {
    return {true, errs::NewInternalError(errs::ErrUnknownFunction, base::MakeData(parent->Name + "//@@box"))};
  }
  auto boxed = std::make_shared<mast::Call>();
  boxed->Function = mast::NewIdentifier(box->Name);
  boxed->Arguments.push_back(mast::NewIdentifier(std::string(enumFieldValue)));

  auto body = std::make_shared<mast::StatementBlock>();
  // The mark goes in first so that it stands before the boxing call, the first use of the value.
  auto mark = std::make_shared<mast::ExpressionUnary>();
  mark->Operator = mast::ExpressionUnaryOperatorKind::NeverNil;
  mark->X = mast::NewIdentifier(std::string(enumFieldValue));
  body->List.push_back(mark);
  auto declaration = std::make_shared<mast::StatementDeclaration>();
  declaration->Name.push_back("@@r");
  auto pointer = std::make_shared<mast::TypePointer>();
  pointer->Type = referenceTo(parent->Name);
  declaration->Type.push_back(pointer);
  declaration->Value.push_back(boxed);
  body->List.push_back(declaration);
  auto select = std::make_shared<mast::ExpressionSelect>();
  select->Element = mast::NewIdentifier("@@r");
  // The selector keeps the mangling, so among overloads of one simple name the call names f
  // itself.
  select->Selector = s;
  auto call = std::make_shared<mast::Call>();
  call->Function = select;
  for (const auto& p : f->Parameters) call->Arguments.push_back(mast::NewIdentifier(p->Name));
  // A method without results has nothing to return, so its call stands as a plain statement.
  if (!f->Returns.empty()) {
    auto ret = std::make_shared<mast::StatementReturn>();
    ret->Returns.push_back(call);
    body->List.push_back(ret);
  } else {
    body->List.push_back(call);
  }
  // The body is attached only after both lookups succeeded, so a failure leaves the forwarder
  // without a half-built one. It is set directly and does not go through completeFunctionAndVerify
  // here, as f's body did.
  forwarder->Body = body;
  (void)t;
  return {};
}

}  // namespace

// A type A with parameters T and U gives the instance A<T, U>, whose arguments are references to
// those parameters. A type without parameters gives the bare reference, not an instance with an
// empty list.
mast::TypePtr ownInstanceOf(const mast::TypeStruct& type) {
  mast::TypePtr reference = referenceTo(type.Name);
  if (type.TypeParameters.empty()) return reference;
  auto instance = std::make_shared<mast::TypeGenericInstance>();
  instance->Type = reference;
  instance->TypeArguments = convertTypeParametersToTypeReferences(type.TypeParameters);
  return instance;
}

// Project, fetch and file come from the context's current file, which must be set. The record is
// only built here; the caller has to enter it in t.Symbols.
std::shared_ptr<model::AnalyzeSymbol> analyzeSymbolOf(Context& ctx, const std::shared_ptr<model::Symbol>& symbol) {
  auto analyzeSymbol = std::make_shared<model::AnalyzeSymbol>();
  analyzeSymbol->Project = ctx.AnalyzeFile->Project;
  analyzeSymbol->Fetch = ctx.AnalyzeFile->Fetch;
  analyzeSymbol->File = ctx.AnalyzeFile->File;
  analyzeSymbol->Symbol = symbol;
  return analyzeSymbol;
}

ErrorPtr handleMethodDeclarationSignature(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                          const std::shared_ptr<jast::MethodDeclaration>& method,
                                          mast::Modifier defaultModifier) {
  const std::string& simpleName = method->Name->Identifier;
  log::Debugf("Handle signature method %q", simpleName);
  // An explicitly written receiver parameter is refused before anything is registered, so no
  // function is left behind for the later phases.
  if (method->ReceiverParameter != nullptr) {
    return errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("ReceiverParameter"));
  }
  // The taint falls on the whole parent, not on this method, and does not stop the work: the
  // method is still registered below.
  for (const auto& annotation : method->Annotations) {
    // A class that holds tests is not a class under test.
    if (isTestMarker(annotation)) t.Taint(mast::NodePtr(parent), nullptr);
  }
  auto modifier = handleModifier(t, method->Modifiers, methodRow(t, parent, defaultModifier));
  if (!modifier.ok()) return modifier.err;
  mast::Modifier m = modifier.value;
  // This applies to each method of the class whatever its modifiers, while the cases below pick
  // out single methods or private ones. Flags are added to those the source gave and replace none.
  if (parent->Name == "java/util/Random") m = m | mast::ModifierTrusted | mast::ModifierNondeterministic;
  // The library model's element loops of an array's clone(), of
  // Arrays.equals and of Arrays.fill: their indexes are in range by
  // construction, so their bounds need no error paths.
  if ((parent->Name == "java/lang/Quillmark" && simpleName == "copyElements") ||
      (parent->Name == "java/util/Arrays" && (simpleName == "sameElements" || simpleName == "fillElements"))) {
    m = m | mast::ModifierTrusted;
  }
  // The big integer model's private members compute on magnitudes whose
  // indexes are in range by construction and wrap around where Java does.
  if (parent->Name == "java/math/BigInteger" && m.IsPrivate()) m = m | mast::ModifierTrusted;
  // An array's clone() and String.toCharArray() return a new array equal to
  // their input, and any array is what some input gives: a constructor that
  // stores such a copy of its parameter can give the field any array.
  if ((parent->Name == "java/lang/Quillmark" && simpleName == "cloneArray") ||
      (parent->Name == "java/lang/String" && simpleName == "toCharArray")) {
    m = m | mast::ModifierCopy;
  }

  auto symbol = std::make_shared<model::Symbol>();
  symbol->File = ctx.AnalyzeFile->File;
  symbol->Function = std::make_shared<mast::Function>();
  symbol->Function->Modifier = m;
  // A method m of A is called "A//m" until the types phase, and just "m" when the parent has no
  // name. Overloads share this name for now, since mangling needs parameter types that are not
  // resolved yet.
  symbol->Function->Name = parent->Name.empty() ? simpleName : parent->Name + "//" + simpleName;
  symbol->CoverageStructure = std::make_shared<mast::location::Function>();
  if (method->Range.has_value()) symbol->CoverageStructure->Location = method->Range->Location();
  // This ties the function to its Java declaration, which the later phases fetch with
  // javaDeclarationOf to choose how to treat it.
  addFunction(t, ctx, symbol->Function, parent, method);
  t.Symbols.Set(symbol->Function, analyzeSymbolOf(ctx, symbol));
  return nullptr;
}

ErrorPtr handleMethodDeclarationResolveTypes(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                             const mast::FunctionPtr& f) {
  log::Debugf("Handle types for method %q", f->Name);
  auto java = javaDeclarationOf(t, f);
  if (java == nullptr) return errs::NewInternalError(errs::ErrUnknownNode, f);
  // Static methods and constructors get no receiver. It is set before the rest of the signature
  // because a forwarder made further down takes it over.
  if (!f->Modifier.IsStatic() && !f->Modifier.IsConstructor()) {
    if (parent == nullptr) return errs::NewInternalError(errs::ErrNotAClassOrInterfaceType, base::MakeData("none"));
    f->Receiver = receiverOf(t, parent);
  }

  // Declared at function level so that pushed type parameters stay visible while results,
  // parameters and thrown types are resolved and the name is mangled.
  typeParameterLevel level(t);
  if (auto method = std::dynamic_pointer_cast<const jast::MethodDeclaration>(java)) {
    // A level is needed when the method declares type parameters or, for an instance method, when
    // surrounding ones exist. A static method without its own gets none. One that declares some
    // gets a level too, but passes false as the last argument below.
    if ((t.HasTypeParameters() && !f->Modifier.IsStatic()) || !method->TypeParameters.empty()) {
      level.pushLevel();
      auto [parameters, err] = handleTypeParameters(t, ctx, method->TypeParameters, !f->Modifier.IsStatic());
      f->TypeParameters = parameters;
      if (err != nullptr) return err;
      level.pushParameters(parameters);
    }
    auto returns = handleReturnArgument(t, ctx, method->Type);
    if (!returns.ok()) return returns.err;
    f->Returns = returns.value;
    auto parameters = handleParameters(t, ctx, method->Parameters);
    if (!parameters.ok()) return parameters.err;
    f->Parameters = parameters.value;
    for (const auto& thrown : method->ThrownExceptions) {
      auto type = handleReferenceType(t, ctx, thrown);
      if (!type.ok()) return type.err;
      auto named = std::dynamic_pointer_cast<mast::TypeNamed>(type.value);
      if (named == nullptr) return errs::NewInternalError(errs::ErrUnsupportedType, type.value);
      f->Throws.push_back(named);
    }
    // The place matters: the forwarder takes over the results, thrown types and parameters set
    // above, and it needs f's name before the mangling below.
    if (needsEnumCompanionMethod(parent, *f)) {
      if (auto err = addEnumCompanionForwarder(t, ctx, parent, f)) return err;
    }
  } else if (auto member = std::dynamic_pointer_cast<const jast::AnnotationMemberDeclaration>(java)) {
    auto returns = handleReturnArgument(t, ctx, member->Type);
    if (!returns.ok()) return returns.err;
    f->Returns = returns.value;
  } else if (auto constructor = std::dynamic_pointer_cast<const jast::ConstructorDeclaration>(java)) {
    if (auto err = handleConstructorDeclarationResolveTypes(t, ctx, parent, *constructor, f, level)) return err;
  } else if (auto written = constructorOfShadow(t, parent, f)) {
    // The shadow of a written constructor, typed from the same declaration
    // right after it; it goes with a constructor that failed.
    const std::vector<mast::FunctionPtr>& functions = *t.TypeFunctions.find(mast::NodePtr(parent));
    // The loop starts at 1 because it looks at the function before f. With a method at 0, the
    // constructor at 1 and its shadow f at 2, it tests the taint of 1. If that is tainted, f is
    // tainted as well and returns without an error, neither mangled nor declared.
    for (size_t i = 1; i < functions.size(); ++i) {
      if (functions[i] != f || !t.IsTaintedNode(mast::NodePtr(functions[i - 1]))) continue;
      t.Taint(mast::NodePtr(f), nullptr);
      return nullptr;
    }
    if (auto err = handleConstructorDeclarationResolveTypes(t, ctx, parent, *written, f, level)) return err;
  } else if (std::dynamic_pointer_cast<const jast::ImplicitDeclaration>(java) == nullptr &&
             std::dynamic_pointer_cast<const jast::InitializerDeclaration>(java) == nullptr) {
    return errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData(std::string(jast::KindName(java->kind))));
  }

  {
    // The name is mangled inside f's own scope. The block ends that scope before f is added to the
    // parent and to the global level.
    functionScope scope(t, f);
    if (scope.err() != nullptr) return scope.err();
    auto mangled = MangledName(*t.Scope, f->Name, f->Parameters);
    if (!mangled.ok()) return mangled.err;
    f->Name = mangled.value;
  }
  // This must follow the mangling, since declarations are later looked up by their mangled name,
  // as fillEnumCompanionForwarder does.
  if (auto err = parent->AddDeclaration(f)) return err;
  if (t.Scope->GlobalIndex() < 0) {
    base::Raise(errs::NewInternalError(base::NewError("global scope level is not marked")));
  }
  t.Scope->AddGlobal(f->Name, f);
  t.FileOfDeclaration[mast::NodePtr(f)] = ctx.AnalyzeFile;
  return nullptr;
}

bodyResult handleMethodDeclarationBody(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                       const mast::FunctionPtr& f) {
  log::Debugf("Handle body for method %q", f->Name);
  // The scope stays entered until the function returns, so the translation of the body and its
  // completion both run inside it.
  functionScope scope(t, f);
  if (scope.err() != nullptr) return {true, scope.err()};
  auto java = javaDeclarationOf(t, f);
  if (std::dynamic_pointer_cast<const jast::ImplicitDeclaration>(java) != nullptr) return {};
  if (auto member = std::dynamic_pointer_cast<const jast::AnnotationMemberDeclaration>(java)) {
    if (auto err = handleAnnotationMemberDeclarationBody(t, ctx, f, *member)) return {true, err};
    return {};
  }
  auto method = std::dynamic_pointer_cast<const jast::MethodDeclaration>(java);
  if (method == nullptr) return {true, errs::NewInternalError(errs::ErrUnknownNode, f)};

  if (f->Modifier.IsNative()) {
    if (f->Body != nullptr || method->Body != nullptr) {
      return {true, declarationError(errs::NewInternalError(errs::ErrNativeWithBody, f))};
    }
    // The body is chosen by the mangled name, so the types phase must have run before.
    f->Body = nativeBody(f->Name);
  } else {
    if (auto err = handleScopedBlockStatement(t, ctx, f, method->Body)) return {true, err};
    // In an abstract class a method written as "void m();" without abstract is an error of the
    // analysed code. In an interface the same text is accepted, since a method there may lack a
    // body without saying so.
    if (f->Body == nullptr && !f->Modifier.IsAbstract() && parent->IsAbstract() && !parent->IsInterface()) {
      return {true, declarationError(errs::NewInternalError(errs::ErrMissingBodyOrAbstractModifer, f))};
    }
  }
  completedFunction completed = completeFunctionAndVerify(t, f);
  // Problems are handed to the context before the error is looked at, so they are reported even
  // when completion failed. A critical problem then ends the method without an error of its own,
  // as it has already been recorded.
  ctx.AddProblems(completed.problems);
  if (completed.err != nullptr) return {true, completed.err};
  if (errs::HasCriticalProblem(completed.problems)) return {true, nullptr};
  // The forwarder is filled last, so a method whose own body failed leaves its forwarder without
  // one.
  if (needsEnumCompanionMethod(parent, *f)) return fillEnumCompanionForwarder(t, parent, f);
  return {};
}

base::Result<mast::ExpressionPtr> handleMethodCallReceiverExpression(transpiler& t, const mast::FunctionPtr& f) {
  // An unqualified call of an instance method from a place without an instance, such as a static
  // method, ends here as an error of the analysed code.
  if (t.Scope->Get("this") == nullptr) {
    return ErrorPtr(declarationError(errs::NewInternalError(errs::ErrUnknownIdentifier, base::MakeData("this"))));
  }
  ensuredReceiver receiver = ensureNotNil(t, mast::InSlot(jast::ThisIdentifier));
  if (receiver.err != nullptr) return receiver.err;
  auto select = std::make_shared<mast::ExpressionSelect>();
  select->Element = receiver.expression;
  // Only the last part of f's name is selected, with any mangling on it, because the receiver
  // already supplies the type.
  select->Selector = mast::FunctionName(f->Name);
  return mast::ExpressionPtr(select);
}

}  // namespace quillmark::language::java::symbol
