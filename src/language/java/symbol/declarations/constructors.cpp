// The statements Java runs in a constructor without writing them: the store
// of the enclosing instance, the parent-class constructor call, the enum
// value, the instance initializer; and the constructor that allocates the
// object and runs its shadow constructor on it.
#include "language/java/ast/names.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/tables.h"
#include "language/java/symbol/transpiler.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;
using base::PrettyValue;

namespace {

// The suffix of the instance initializer, which has no parameters.
constexpr std::string_view kInitializerName = "@@init!d41d8cd98f00b204e9800998ecf8427e";

mast::ExpressionPtr thisIdentifier() { return mast::InSlot(ast::ThisIdentifier); }

mast::ExpressionPtr selectOf(mast::ExpressionPtr element, std::string selector) {
  auto select = std::make_shared<mast::ExpressionSelect>();
  select->Element = std::move(element);
  select->Selector = std::move(selector);
  return select;
}

// Makes a problem of error severity out of an internal error, for failures that are to be reported
// as problems.
ErrorPtr problemOf(const ErrorPtr& err, base::DataPtr data) {
  return std::make_shared<errs::Problem>(errs::NewInternalError(err, std::move(data)), "", errs::ProblemSeverityError);
}

bool isConstructorSelector(const std::string& selector) {
  return mast::IsOverloadOf(selector, ast::ConstructorIdentifier);
}

// The overload suffix of a mangled name ("" when it has none).
std::string overloadSuffix(const std::string& name) {
  // The suffix is a "!" followed by the hash, hence the extra 1. With a hash of H characters, "f!"
  // plus the hash has H + 2 characters, and the "!" is found at index 1. The length test keeps the
  // subtraction from wrapping around, and a name that merely ends in "!" has no suffix.
  constexpr size_t kSuffix = mast::ManglingHashLength + 1;
  if (name.empty() || name.back() == '!' || name.size() < kSuffix || name[name.size() - kSuffix] != '!') return "";
  return name.substr(name.size() - mast::ManglingHashLength);
}

}  // namespace

// Gives the receiver's type without its pointer, together with the bare type name. For a receiver
// that points to Box<T> and the arguments {String} the result is Box<String> and the name "Box";
// for a type that is not generic the arguments are ignored.
receiverTypeResult receiverType(const mast::FunctionPtr& f, const mast::Types& typeArguments) {
  if (f->Receiver == nullptr) return {nullptr, "", errs::NewInternalError(errs::ErrMissingType, f)};
  mast::TypePtr type = f->Receiver->Type;
  if (auto pointer = std::dynamic_pointer_cast<mast::TypePointer>(type)) type = pointer->Type;
  mast::TypePtr result = type;
  mast::TypePtr examined = type;
  if (auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(type)) {
    // A new instance is built because the one found belongs to the function's own receiver, which
    // must keep its type arguments.
    auto withArguments = std::make_shared<mast::TypeGenericInstance>();
    withArguments->Type = instance->Type;
    withArguments->TypeArguments = typeArguments;
    result = withArguments;
    examined = instance->Type;
  }
  auto reference = std::dynamic_pointer_cast<mast::TypeReference>(examined);
  if (reference == nullptr) return {nullptr, "", errs::NewInternalError(errs::ErrMalformedData, f)};
  return {result, reference->Name, nullptr};
}

// The class being translated is the top of TypeStack, so callers must have pushed it. An empty
// stack or a top that is not a named type is an error, not null.
base::Result<mast::TypeNamedPtr> transpiler::currentType() {
  if (TypeStack.empty()) return ErrorPtr(errs::NewInternalError(errs::ErrMissingType));
  const mast::DeclarationPtr& top = TypeStack.back();
  auto named = std::dynamic_pointer_cast<mast::TypeNamed>(top);
  if (named == nullptr) return problemOf(errs::ErrNotATypeNamed, top);
  return named;
}

// Needs a struct on top of TypeStack. A result without structure and without error means that
// there is no parent class, which needsSuperConstructorCall relies on.
mast::GenericInstanceAndStruct transpiler::parentOfCurrentType() {
  if (TypeStack.empty()) return {nullptr, nullptr, errs::NewInternalError(errs::ErrMissingType)};
  const mast::DeclarationPtr& top = TypeStack.back();
  auto structure = std::dynamic_pointer_cast<mast::TypeStruct>(top);
  if (structure == nullptr) {
    auto data = PrettyValue::List("[]interface {}",
                                  {PrettyValue::String(std::string(mast::KindName(top->KindId()))), top->ToPretty()});
    return {nullptr, nullptr, errs::NewInternalError(errs::ErrNotATypeStruct, base::MakeData(std::move(data)))};
  }
  return ast::GetParentOfClass(*Scope, structure);
}

// Null means that the type is not an inner class. Pointers are resolved first, so a class and a
// pointer to it give the same answer. A type that cannot be resolved is raised, since the result
// has no place for an error.
mast::TypeNamedPtr transpiler::outerTypeOfInnerClass(const mast::TypePtr& type) {
  auto resolved = mast::ResolveWithPointers(*Scope, type);
  if (!resolved.ok()) base::Raise(resolved.err);
  const mast::TypeNamedPtr* outer = OuterTypeOfInnerClass.find(resolved.value);
  return outer == nullptr ? nullptr : *outer;
}

// Decides from the first statement how the constructor begins. The result asks for an inserted
// parent call, or says that a call is written and whether it delegates to the same class: super(1)
// gives insert false and delegates false, this(1) gives insert false and delegates true.
transpiler::superConstructorCall transpiler::needsSuperConstructorCall(
    const mast::NodeList<mast::Statement>& statements) {
  auto fail = [](ErrorPtr err) { return superConstructorCall{false, false, std::move(err)}; };
  mast::GenericInstanceAndStruct parent = parentOfCurrentType();
  if (parent.err != nullptr) return fail(parent.err);
  // Without a parent class there is nothing to call, and the constructor does not count as
  // delegating.
  if (parent.structure == nullptr) return {};
  auto current = currentType();
  if (!current.ok()) return fail(current.err);
  if (current.value == nullptr) return fail(errs::NewInternalError(errs::ErrMissingType));
  auto structure = std::dynamic_pointer_cast<mast::TypeStruct>(current.value);
  if (structure == nullptr) return fail(errs::NewInternalError(errs::ErrNotATypeStruct, current.value));
  if (structure->IsInterface()) return fail(errs::NewInternalError(errs::ErrUnexpectedInterface, structure));

  const superConstructorCall ordinary{true, false, nullptr};
  // Only the first statement can be the explicit constructor call. The tests below match the shape
  // that assignmentToConstructorCall builds, so the two have to change together.
  if (statements.empty()) return ordinary;
  auto assignment = std::dynamic_pointer_cast<mast::ExpressionBinary>(statements[0]);
  if (assignment == nullptr || assignment->Operator != mast::ExpressionBinaryOperatorKind::Assign) return ordinary;
  auto call = std::dynamic_pointer_cast<mast::Call>(assignment->Y);
  if (call == nullptr) return ordinary;
  auto callee = std::dynamic_pointer_cast<mast::ExpressionSelect>(call->Function);
  if (callee == nullptr || callee->Element == nullptr || !isConstructorSelector(callee->Selector)) return ordinary;
  // Only the forms that this(...) and super(...) become: the new object
  // replaces this, or is stored as the parent part of this.
  auto isThis = [](const mast::ExpressionPtr& e) {
    auto id = std::dynamic_pointer_cast<mast::Identifier>(e);
    return id != nullptr && id->Name == ast::ThisIdentifier->Name;
  };
  auto target = std::dynamic_pointer_cast<mast::ExpressionSelect>(assignment->X);
  const bool storesParent = target != nullptr && isThis(target->Element) &&
                            target->Selector == mast::InheritedFieldName(parent.structure->Name);
  // An assignment to some other variable or field is an ordinary statement, even if its right side
  // calls a shadow constructor.
  if (!isThis(assignment->X) && !storesParent) return ordinary;

  auto elementType = callee->Element->ExpressionType(*Scope);
  if (!elementType.ok()) return fail(elementType.err);
  auto called = mast::ResolveStruct(*Scope, elementType.value);
  if (!called.ok()) return fail(called.err);
  // The called shadow belongs either to the class itself, which is this(...), or to another class,
  // which is super(...).
  return {false, called.value->Name == structure->Name, nullptr};
}

// Builds the statement that this(...) or super(...) becomes: a fresh composite of class c, its
// shadow constructor called on it, and the returned object stored in "this" or, for a parent, in
// the inherited field of "this". The overload is chosen by getFunction from the arguments.
base::Result<std::shared_ptr<mast::ExpressionBinary>> transpiler::assignmentToConstructorCall(
    const mast::TypeStructPtr& c, const mast::Types& typeArguments, const mast::Expressions& arguments, bool isThis) {
  if (c->IsInterface()) return ErrorPtr(errs::NewInternalError(errs::ErrUnexpectedInterface, c));
  resolvedCall chosen = getFunction(c, c->Name + "//" + std::string(ast::ConstructorIdentifier), typeArguments,
                                    arguments);
  if (chosen.err != nullptr) return chosen.err;
  mast::Types callTypeArguments = chosen.typeArguments;
  // As in inferBodyTypes, a generic parameter is replaced by a reference to its name.
  for (auto& argument : callTypeArguments) {
    if (auto parameter = std::dynamic_pointer_cast<mast::TypeGenericParameter>(argument)) {
      auto reference = std::make_shared<mast::TypeReference>();
      reference->Name = parameter->Name;
      argument = reference;
    }
  }
  receiverTypeResult receiver = receiverType(chosen.function, typeArguments);
  if (receiver.err != nullptr) return receiver.err;
  // Constructors are not inherited, so a match whose receiver is a class other than c is refused.
  if (receiver.name != c->Name) {
    auto data = PrettyValue::List("[]interface {}", {c->ToPretty(), chosen.function->ToPretty()});
    return ErrorPtr(errs::NewInternalError(errs::ErrNoSupportedConstructor, base::MakeData(std::move(data))));
  }
  auto object = std::make_shared<mast::LiteralComposite>();
  object->Type = receiver.type;
  auto call = std::make_shared<mast::Call>();
  call->Function = selectOf(mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, object),
                            mast::FunctionName(chosen.function->Name));
  call->TypeArguments = callTypeArguments;
  // A call without arguments has no argument list.
  if (!chosen.arguments.empty()) call->Arguments = chosen.arguments;
  mast::ExpressionPtr left = isThis ? thisIdentifier() : selectOf(thisIdentifier(), mast::InheritedFieldName(c->Name));
  return mast::NewAssignment(left, call);
}

// Moves the written body into the shadow, with the implicit statements around it, and leaves the
// constructor to allocate, call the shadow and return. The body must already be translated, the
// signature resolved, the shadow registered and the class on top of TypeStack. It may run once per
// constructor, since a second run would take the allocating statements for the written body. The
// extra parameters are passed on to the inserted parent call.
base::Result<mast::FunctionPtr> transpiler::addImplicitConstructorStatements(const mast::FunctionPtr& constructor,
                                                                             const mast::Expressions& parameters) {
  if (constructor->Returns.empty()) return problemOf(errs::ErrMissingReturnType, constructor);
  if (constructor->Returns[0] == nullptr) base::Raise(errs::NewInternalError(errs::ErrUnexpectedNil, constructor));
  mast::TypePtr resultType = constructor->Returns[0]->Type;
  if (auto variadic = std::dynamic_pointer_cast<mast::TypeVariadicParameter>(resultType)) resultType = variadic->Type;
  // A constructor without a body gets an empty block and then takes the same path as a written
  // one, ending with an inserted parent call if the class has a parent.
  if (constructor->Body == nullptr) constructor->Body = std::make_shared<mast::StatementBlock>();
  auto resolved = mast::ResolveStruct(*Scope, resultType);
  if (!resolved.ok()) return resolved.err;
  const mast::TypeStructPtr& type = resolved.value;
  const std::string outerName(ast::OuterIdentifier);

  mast::NodeList<mast::Statement> statements = mast::NodeList<mast::Statement>::Empty();
  // The enclosing instance is stored before the instance initializer and the written statements,
  // which may already read it through "this".
  if (outerTypeOfInnerClass(type) != nullptr) {
    statements.push_back(mast::NewUnary(mast::ExpressionUnaryOperatorKind::NeverNil, mast::NewIdentifier(outerName)));
    statements.push_back(mast::NewAssignment(selectOf(thisIdentifier(), outerName), mast::NewIdentifier(outerName)));
  }

  superConstructorCall super = needsSuperConstructorCall(constructor->Body->List);
  if (super.err != nullptr) return super.err;
  if (super.insert) {
    mast::GenericInstanceAndStruct parent = parentOfCurrentType();
    if (parent.err != nullptr) return parent.err;
    if (parent.structure == nullptr) return problemOf(errs::ErrMissingInherits, constructor);
    mast::Types typeArguments;
    // A parent that is not generic has no instance, and the type arguments stay empty.
    if (parent.instance != nullptr) typeArguments = parent.instance->TypeArguments;

    mast::Expressions arguments;
    // The enclosing instance is passed on only if this constructor receives one itself, as its
    // first parameter, and the parent is an inner class too.
    const bool takesOuter = !constructor->Parameters.empty() && constructor->Parameters[0] != nullptr &&
                            constructor->Parameters[0]->Name == outerName;
    if (takesOuter && outerTypeOfInnerClass(parent.structure) != nullptr) {
      // The instance enclosing the parent: the own enclosing instance, or
      // one found further out along the chain of enclosing instances.
      mast::VariablePtr parentOuter = parent.structure->Field(*Scope, outerName);
      if (parentOuter == nullptr) {
        return ErrorPtr(errs::NewInternalError(errs::ErrMissingField, parent.structure));
      }
      auto enclosing = mast::ResolveStruct(*Scope, parentOuter->Type);
      if (!enclosing.ok()) return enclosing.err;
      mast::ExpressionPtr outer = mast::NewIdentifier(outerName);
      // Walks outwards until the instance fits the parent. If class C lies in B, B lies in A, and
      // C extends an inner class of A, the walk starts at outer, a B, which does not fit, and goes
      // on to outer.outer, an A. Each step goes one level out, so the loop ends with a match or
      // with the missing field error.
      while (true) {
        auto outerType = mast::ResolveReferencesAndPointersExpressionType(*Scope, outer);
        if (!outerType.ok()) return outerType.err;
        auto at = mast::ResolveStruct(*Scope, outerType.value);
        if (!at.ok()) return at.err;
        if (at.value->Name == enclosing.value->Name) break;
        // An enclosing class that inherits from the one the parent needs is accepted as well.
        auto inherits = mast::Inherits(*Scope, outerType.value, parentOuter->Type);
        if (!inherits.ok()) return inherits.err;
        if (inherits.value) break;
        if (at.value->Field(*Scope, outerName) == nullptr) {
          return ErrorPtr(errs::NewInternalError(errs::ErrMissingField, parent.structure));
        }
        outer = selectOf(outer, outerName);
      }
      arguments.push_back(outer);
    }
    // The extra arguments follow the enclosing instance, as declared parameters do in the
    // signature of an inner class.
    for (const auto& extra : parameters) arguments.push_back(extra);

    const bool enumCompanion = isEnumCompanion(*type);
    if (enumCompanion) {
      // The first three parameters are the enum value, the ordinal and the name. Extra arguments
      // are refused because the argument list is replaced below.
      if (constructor->Parameters.size() < 3 || !parameters.empty()) {
        return ErrorPtr(errs::NewInternalError(errs::ErrCallHasIncorrectAmountOfParameters, constructor));
      }
      for (size_t i : {size_t{0}, size_t{1}, size_t{2}}) {
        if (constructor->Parameters[i] == nullptr) {
          base::Raise(errs::NewInternalError(errs::ErrUnexpectedNil, constructor));
        }
      }
      // The parent takes the name before the ordinal, the reverse of the order in the companion's
      // own constructor, so index 2 comes before index 1. The enum value is not passed on.
      arguments = mast::Expressions{mast::NewIdentifier(constructor->Parameters[2]->Name),
                                    mast::NewIdentifier(constructor->Parameters[1]->Name)};
    }
    auto parentCall = assignmentToConstructorCall(parent.structure, typeArguments, arguments, false);
    if (!parentCall.ok()) return parentCall.err;
    statements.push_back(parentCall.value);
    // The value is stored here only along with an inserted parent call; a constructor that
    // delegates with this(...) leaves the store to the one it calls.
    if (enumCompanion) {
      statements.push_back(mast::NewAssignment(selectOf(thisIdentifier(), std::string(enumFieldValue)),
                                               mast::NewIdentifier(constructor->Parameters[0]->Name)));
    }
  }

  // The shadow is found by the constructor's own overload suffix: a constructor whose name ends in
  // "!h", with h as its hash, belongs to the shadow with the constructor identifier and the same
  // "!h".
  const std::string shadowName = std::string(ast::ConstructorIdentifier) + "!" + overloadSuffix(constructor->Name);
  mast::FunctionLookup shadowLookup = Scope->GetFunctionByName(resultType, shadowName);
  if (shadowLookup.err != nullptr) return shadowLookup.err;
  mast::FunctionPtr shadow = shadowLookup.function;
  if (shadow == nullptr) {
    return ErrorPtr(errs::NewInternalError(errs::ErrUnknownFunction, base::MakeData(type->Name + "//" + shadowName)));
  }

  // This is a reference to the constructor's own list, so the written statements must be copied
  // into the shadow before that list is replaced at the end.
  const auto& written = constructor->Body->List;
  mast::StatementPtr initializerCall;
  // A delegating constructor leaves the initializer to the constructor it calls; otherwise the
  // field assignments and initializer blocks would run twice.
  if (!super.delegates) {
    mast::FunctionLookup initializer = Scope->GetFunctionByName(resultType, std::string(kInitializerName));
    if (initializer.err != nullptr) return initializer.err;
    if (initializer.function != nullptr) {
      // An initializer of a parent class runs in the parent's shadow
      // constructor.
      receiverTypeResult owner = receiverType(initializer.function, {});
      if (owner.err != nullptr) return owner.err;
      if (owner.name == type->Name) {
        auto call = std::make_shared<mast::Call>();
        call->Function = selectOf(thisIdentifier(), mast::FunctionName(initializer.function->Name));
        initializerCall = call;
      }
    }
  }
  if (initializerCall != nullptr && !super.insert && !written.empty()) {
    // After the written parent call.
    statements.push_back(written[0]);
    // Java runs the initializer between super(...) and the rest: super(...), a, b becomes
    // super(...), initializer, a, b.
    statements.push_back(initializerCall);
    for (size_t i = 1; i < written.size(); ++i) statements.push_back(written[i]);
  } else {
    // An inserted parent call is already in the list, so the initializer comes right after it and
    // before the written statements. In a delegating constructor there is no initializer call, and
    // the written statements follow unchanged.
    if (initializerCall != nullptr) statements.push_back(initializerCall);
    for (const auto& s : written) statements.push_back(s);
  }
  // The shadow has to return the object because this(...) replaces "this" by another one; the
  // constructor would otherwise go on with the object it allocated first.
  auto returnThis = std::make_shared<mast::StatementReturn>();
  returnThis->Returns.push_back(thisIdentifier());
  statements.push_back(returnThis);

  if (shadow->Body == nullptr) shadow->Body = std::make_shared<mast::StatementBlock>();
  shadow->Body->List = std::move(statements);

  // The constructor: allocate, run the shadow constructor, return.
  auto declaration = std::make_shared<mast::StatementDeclaration>();
  // The constructor declares "this" as a local variable that holds the new object. For a parameter
  // a its body reads in effect: declare this as a new object, this = this.shadow(a), return this.
  declaration->Name.push_back(ast::ThisIdentifier->Name);
  declaration->Type.push_back(resultType);
  auto allocation = std::make_shared<mast::New>();
  allocation->Type = resultType;
  declaration->Value.push_back(allocation);
  auto shadowCall = std::make_shared<mast::Call>();
  shadowCall->Function = selectOf(thisIdentifier(), mast::FunctionName(shadow->Name));
  // The shadow has the same type parameters, so each one is passed on by name and in order.
  for (const auto& typeParameter : constructor->TypeParameters) {
    if (typeParameter == nullptr) base::Raise(errs::NewInternalError(errs::ErrUnexpectedNil, constructor));
    auto reference = std::make_shared<mast::TypeReference>();
    reference->Name = typeParameter->Name;
    shadowCall->TypeArguments.push_back(reference);
  }
  // The constructor's full parameter list is passed on, including the leading enclosing instance
  // or the three enum parameters, so the call fits the signature shared with the shadow.
  for (const auto& parameter : constructor->Parameters) {
    if (parameter == nullptr) base::Raise(errs::NewInternalError(errs::ErrUnexpectedNil, constructor));
    shadowCall->Arguments.push_back(mast::NewIdentifier(parameter->Name));
  }
  auto returnObject = std::make_shared<mast::StatementReturn>();
  returnObject->Returns.push_back(thisIdentifier());
  mast::NodeList<mast::Statement> body = mast::NodeList<mast::Statement>::Empty();
  body.push_back(declaration);
  body.push_back(mast::NewAssignment(thisIdentifier(), shadowCall));
  body.push_back(returnObject);
  // Only now may the list be replaced, since the written statements are already in the shadow.
  constructor->Body->List = std::move(body);
  return shadow;
}

}  // namespace quillmark::language::java::symbol
