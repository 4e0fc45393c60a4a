// The members Java gives every enum, declared on the enum's companion class,
// with the statements of their bodies, and the enum boxing: the call that
// turns an enum value into the companion object of the same constant.
#include "language/java/ast/names.h"
#include "language/java/symbol/conversions/conversions.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/statements/statements.h"
#include "language/java/symbol/tables.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/scope.h"
#include "model/ast/temporary.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

// The standard library's String constructor that takes the primitive
// string, and the IllegalArgumentException constructor without arguments.
constexpr std::string_view kStringFromPrimitive = "java/lang/String//String!9abf27636a492e46fe858f34bef8e9eb";
constexpr std::string_view kIllegalArgumentException =
    "java/lang/IllegalArgumentException//IllegalArgumentException!d41d8cd98f00b204e9800998ecf8427e";
// The suffix of an empty parameter list.
constexpr std::string_view kEmptySuffix = "!d41d8cd98f00b204e9800998ecf8427e";

// Builds the type by name only and looks nothing up, so the same helper serves the enum, the
// companion class and library classes. Each call makes a new node, so the trees built here do not
// share one.
mast::TypePtr reference(std::string name) {
  auto r = std::make_shared<mast::TypeReference>();
  r->Name = std::move(name);
  return r;
}

// Wraps the reference in a pointer whatever the name denotes. Places that want the pointer decided
// by the type pass a plain reference to convertPointerTypes instead.
mast::TypePtr pointerTo(std::string name) {
  auto p = std::make_shared<mast::TypePointer>();
  p->Type = reference(std::move(name));
  return p;
}

// An empty name makes an unnamed variable, the form used below for function results.
mast::VariablePtr variable(std::string name, mast::TypePtr type) {
  auto v = std::make_shared<mast::Variable>();
  v->Name = std::move(name);
  v->Type = std::move(type);
  return v;
}

mast::ExpressionPtr stringLiteral(const std::string& text) {
  return mast::NewLiteral(text, mast::TypeString32WithUCS2);
}

// Takes the address of the value. Applied to an enumValue literal it yields a pointer to a value
// made on the spot, so two such pointers for the same constant need not be equal. That is why the
// boxing compares the values behind the pointers.
mast::ExpressionPtr referenced(mast::ExpressionPtr value) {
  return mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, std::move(value));
}

mast::StatementPtr returning(mast::ExpressionPtr value) {
  auto r = std::make_shared<mast::StatementReturn>();
  r->Returns.push_back(std::move(value));
  return r;
}

// The function must be given by its full registered name, suffix included, because the identifier
// is built as it stands and no overload is chosen here. SetPresent marks the argument list as
// present even when it is empty, as for the exception constructor.
mast::ExpressionPtr call(std::string function, mast::Expressions arguments) {
  auto c = std::make_shared<mast::Call>();
  c->Function = mast::NewIdentifier(std::move(function));
  c->Arguments = std::move(arguments);
  c->Arguments.SetPresent();
  return c;
}

// Null when the declaration recorded for the type is not a Java enum declaration. Both callers
// turn that null into unknownEnumNode, so it does not travel further.
std::shared_ptr<const jast::EnumDeclaration> enumDeclarationOf(transpiler& t,
                                                               const std::shared_ptr<mast::TypeEnum>& e) {
  return std::dynamic_pointer_cast<const jast::EnumDeclaration>(javaDeclarationOf(t, e));
}

ErrorPtr unknownEnumNode(const std::shared_ptr<mast::TypeEnum>& e) {
  return errs::NewInternalError(errs::ErrUnknownNode, e);
}

// A switch without tag whose default clause throws IllegalArgumentException.
std::shared_ptr<mast::StatementSwitch> switchThrowingByDefault() {
  // The default clause goes in first and addClause appends behind it, so for constants A and B the
  // cases are default, A, B. The position does not matter to the result: a default clause is taken
  // only when no other clause matches.
  auto s = std::make_shared<mast::StatementSwitch>();
  // The default clause: no list of values.
  auto fallback = std::make_shared<mast::ClauseCase>();
  fallback->Body = std::make_shared<mast::StatementBlock>();
  auto thrown = std::make_shared<mast::Throw>();
  thrown->Expression = call(std::string(kIllegalArgumentException), mast::Expressions::Empty());
  fallback->Body->List.push_back(thrown);
  s->Cases.push_back(fallback);
  return s;
}

// The switch has no tag, so the condition has to be a complete boolean expression and not a bare
// value. The callers pass a return statement as the body, so a matching clause ends the generated
// method.
void addClause(mast::StatementSwitch& s, mast::ExpressionPtr condition, mast::StatementPtr body) {
  auto clause = std::make_shared<mast::ClauseCase>();
  clause->List.push_back(std::move(condition));
  clause->Body = std::make_shared<mast::StatementBlock>();
  clause->Body->List.push_back(std::move(body));
  s.Cases.push_back(clause);
}

// Java prints a null reference as the text "null". The constructor call turns the primitive
// literal into a java/lang/String, the type the generated functions return.
mast::ExpressionPtr nullString() { return call(std::string(kStringFromPrimitive), {stringLiteral("null")}); }

}  // namespace

// An enum value is a composite of the enum type whose single element is the constant's name:
// constant RED of enum E becomes E{"RED"}. Comparing two such values therefore compares the names,
// which is what the valueOf, values, box and unbox bodies rely on when they name a constant this
// way.
std::shared_ptr<mast::LiteralComposite> enumValue(const std::string& enumName, const std::string& constant) {
  auto v = std::make_shared<mast::LiteralComposite>();
  v->Type = reference(enumName);
  v->Values.push_back(stringLiteral(constant));
  return v;
}

// handleArguments reports its error beside the arguments. Here the two become one Result, so a
// caller sees either the error or the full list and no partly translated one.
base::Result<mast::Expressions> handleEnumConstantArguments(
    transpiler& t, Context& ctx, const std::vector<std::shared_ptr<jast::Expression>>& arguments) {
  argumentsResult translated = handleArguments(t, ctx, arguments);
  if (translated.err != nullptr) return translated.err;
  return translated.arguments;
}

// The names come from the entries of the Java declaration, so the position in the result is Java's
// ordinal: for { A, B } A is at 0 and B at 1. An entry without a name is an error and is not
// skipped, since skipping it would shift the constants after it.
base::Result<std::vector<std::string>> enumConstantDeclarationOrder(transpiler& t,
                                                                    const std::shared_ptr<mast::TypeEnum>& e) {
  auto declaration = enumDeclarationOf(t, e);
  if (declaration == nullptr) return unknownEnumNode(e);
  std::vector<std::string> out;
  for (const auto& entry : declaration->Entries) {
    if (entry == nullptr || entry->Name == nullptr) return unknownEnumNode(e);
    out.push_back(entry->Name->Identifier);
  }
  return out;
}

// Declares the companion's fields and registers the signatures of its generated functions; their
// statements come from enumMethodStatements. The constructors written in Java must already be in
// t.TypeFunctions, because the test for an existing constructor reads that table and an implicit
// one is added when it finds none.
ErrorPtr enumCompanionSignature(transpiler& t, Context& ctx, const std::shared_ptr<mast::TypeEnum>& e,
                                const mast::TypeStructPtr& c) {
  auto value = variable(std::string(enumFieldValue), reference(e->Name));
  // The marker stands in for a Java declaration. handleFieldDeclarationResolveTypes accepts it and
  // leaves the field's type as set here; with nothing recorded it would report an unknown node.
  t.Declarations[value] = std::shared_ptr<const jast::Node>(std::make_shared<jast::ImplicitDeclaration>());
  // The order is read before the companion is touched, so an error here leaves it without any of
  // the new fields.
  auto order = enumConstantDeclarationOrder(t, e);
  if (!order.ok()) return order.err;
  std::vector<mast::VariablePtr> fields{value};
  for (const auto& constant : order.value) {
    // One static field per constant holds its companion object. For companion C and constant RED
    // the name is "C//RED", and the static initializer, the boxing and the unboxing build the same
    // string, so the form must change in all of them together.
    auto field = variable(c->Name + "//" + constant, convertPointerTypes(t, reference(c->Name)));
    field->Modifier = mast::Modifier(mast::ModifierVisibilityPrivate | mast::ModifierStatic | mast::ModifierFinal);
    t.Declarations[field] = std::shared_ptr<const jast::Node>(std::make_shared<jast::ImplicitDeclaration>());
    fields.push_back(field);
  }
  for (const auto& f : fields) c->Declarations.push_back(f);
  // The fields were pushed straight onto the list, so the cache has to be dropped by hand.
  // Otherwise a member lookup could still answer from the state before they were added.
  c->InvalidateMemberCache();

  bool hasConstructor = false;
  // A type with no recorded functions gives a null pointer, which counts as having no constructor.
  if (const auto* functions = t.TypeFunctions.find(mast::NodePtr(c))) {
    for (const auto& f : *functions) hasConstructor = hasConstructor || f->Modifier.IsConstructor();
  }
  if (!hasConstructor) {
    // The order value, ordinal, name is a contract with enumStaticInitializerStatements, which
    // passes its first three arguments in exactly this order.
    mast::NodeList<mast::Variable> parameters;
    parameters.push_back(variable(std::string(enumFieldValue), reference(e->Name)));
    parameters.push_back(variable(std::string(enumParameterOrdinal), mast::TypeInteger32));
    parameters.push_back(variable(std::string(enumParameterName), mast::TypeString32WithUCS2));
    mast::NodeList<mast::Variable> results;
    results.push_back(variable("", pointerTo(c->Name)));
    mast::Function constructor;
    // The static initializer looks the constructor up under this same name, the companion's name
    // followed by its own simple function name.
    constructor.Name = c->Name + "//" + mast::FunctionName(c->Name);
    constructor.Modifier = mast::Modifier(mast::ModifierImplicit | mast::ModifierConstructor |
                                          mast::ModifierVisibilityPrivate);
    constructor.Parameters = parameters;
    constructor.Returns = results;
    // The second function has the same parameters and result under the ConstructorIdentifier name.
    // It lacks the constructor modifier, so a scan by IsConstructor, like the one above, does not
    // count it as a constructor.
    mast::Function shadow = constructor;
    shadow.Name = c->Name + "//" + std::string(jast::ConstructorIdentifier);
    shadow.Modifier = mast::Modifier(mast::ModifierImplicit | mast::ModifierVisibilityPrivate);
    (void)addImplicitFunctionSignature(t, ctx, c, constructor);
    (void)addImplicitFunctionSignature(t, ctx, c, shadow);
  }

  const mast::Modifier staticImplicit(mast::ModifierImplicit | mast::ModifierStatic);
  // The static initializer is registered even for an enum without constants. In that case
  // enumStaticInitializerStatements gives it an empty list of statements.
  mast::Function initializer;
  initializer.Name = c->Name + "//" + std::string(jast::StaticInitializerIdentifier);
  initializer.Modifier = mast::Modifier(mast::ModifierInitializer | mast::ModifierImplicit | mast::ModifierStatic);
  (void)addImplicitFunctionSignature(t, ctx, c, initializer);
  // Without constants there is nothing to convert, so neither function exists. enumBoxingCall and
  // enumUnboxingCall then find no function and return a null expression, and
  // enumCompanionSignatureBaseClass tests the same condition before it asks for a boxing call.
  if (e->Enumerators.has_value() && !e->Enumerators->empty()) {
    mast::Function box;
    box.Name = c->Name + "//" + std::string(enumMethodBox);
    box.Modifier = staticImplicit;
    // Both directions work on pointers, so a null enum can be passed in and a null object can be
    // handed back.
    box.Parameters.push_back(variable(std::string(enumFieldValue), pointerTo(e->Name)));
    box.Returns.push_back(variable("", pointerTo(c->Name)));
    (void)addImplicitFunctionSignature(t, ctx, c, box);
    mast::Function unbox;
    unbox.Name = c->Name + "//" + std::string(enumMethodUnbox);
    unbox.Modifier = staticImplicit;
    unbox.Parameters.push_back(variable(std::string(enumParameterObject), pointerTo(c->Name)));
    unbox.Returns.push_back(variable("", pointerTo(e->Name)));
    (void)addImplicitFunctionSignature(t, ctx, c, unbox);
  }
  // The parameter is a Java String object, not the primitive string. The body therefore compares
  // the object's value field with the constant names.
  mast::Function valueOf;
  valueOf.Name = c->Name + "//" + std::string(enumMethodValueOf);
  valueOf.Modifier = staticImplicit;
  valueOf.Parameters.push_back(variable(std::string(enumParameterName), pointerTo("java/lang/String")));
  valueOf.Returns.push_back(variable("", pointerTo(e->Name)));
  (void)addImplicitFunctionSignature(t, ctx, c, valueOf);
  mast::Function values;
  values.Name = c->Name + "//" + std::string(enumMethodValues);
  values.Modifier = staticImplicit;
  auto array = std::make_shared<mast::TypeArray>();
  array->Type = convertPointerTypes(t, reference(e->Name));
  array->IndexType = mast::TypeInteger32;
  values.Returns.push_back(variable("", array));
  (void)addImplicitFunctionSignature(t, ctx, c, values);
  return nullptr;
}

// Does in one step what a member added late needs: the signature, the declaration in the struct
// and the global binding. The last two use the registered function and its name, not the f passed
// in. If AddDeclaration fails, the global binding is not made.
ErrorPtr addImplicitFunctionDeclaration(transpiler& t, Context& ctx, const mast::TypeStructPtr& s,
                                        const mast::Function& f) {
  mast::FunctionPtr registered = addImplicitFunctionSignature(t, ctx, s, f);
  if (auto err = s->AddDeclaration(registered)) return err;
  t.Scope->AddGlobal(registered->Name, registered);
  return nullptr;
}

// Gives the companion those of the listed Enum members that it does not have yet. Only the
// internal toString gets its body here. It also has to stay last in the list, because its body
// resolves toString, which an earlier round may have just added.
ErrorPtr enumCompanionSignatureBaseClass(transpiler& t, Context& ctx, const std::shared_ptr<mast::TypeEnum>& e,
                                         const mast::TypeStructPtr& c) {
  // These are functions and not shared variables, so each generated member gets a receiver and a
  // parameter node of its own.
  auto receiver = [&] { return variable("this", convertPointerTypes(t, reference(c->Name))); };
  auto other = [&] { return variable("o", convertPointerTypes(t, reference(c->Name))); };
  const std::string members[] = {std::string(enumMethodCompare),  std::string(enumMethodEquals),
                                 std::string(enumMethodName),     std::string(enumMethodOrdinal),
                                 std::string(enumMethodToString), std::string(enumMethodInternalToString)};
  for (const std::string& simpleName : members) {
    const std::string base = c->Name + "//" + simpleName;
    auto found = t.Scope->GetFunctionsByNameWithoutMangling(nullptr, base);
    if (!found.ok()) return found.err;
    // A member already registered under the name is kept, as when the Java enum overrides
    // toString.
    if (!found.value.empty()) continue;

    mast::Function f;
    f.Modifier = mast::ModifierImplicit;
    // This one has no receiver: it takes the enum pointer as x, so it can be called for a null
    // enum. Its name is mangled from that parameter and not given the empty suffix.
    if (simpleName == enumMethodInternalToString) {
      f.Parameters.push_back(variable("x", pointerTo(e->Name)));
      auto name = MangledName(*t.Scope, base, f.Parameters);
      if (!name.ok()) return name.err;
      f.Name = name.value;
    } else {
      // These take the suffix of an empty list, compareTo and equals too.
      f.Name = base + std::string(kEmptySuffix);
      f.Receiver = receiver();
      if (simpleName == enumMethodCompare || simpleName == enumMethodEquals) f.Parameters.push_back(other());
    }
    // String is the result of the name and toString members; the two lines below replace it for
    // the members that return a number or a boolean.
    mast::TypePtr result = pointerTo("java/lang/String");
    if (simpleName == enumMethodCompare || simpleName == enumMethodOrdinal) result = mast::TypeInteger32;
    if (simpleName == enumMethodEquals) result = mast::TypeBoolean;
    f.Returns.push_back(variable("", result));

    if (simpleName == enumMethodInternalToString) {
      f.Body = std::make_shared<mast::StatementBlock>();
      // An enum without constants has no boxing function to call, so the body is just the return
      // of the "null" string.
      if (!e->Enumerators.has_value() || e->Enumerators->empty()) {
        f.Body->List.push_back(returning(nullString()));
      } else {
        auto boxed = enumBoxingCall(t, e, mast::NewIdentifier("x"));
        if (!boxed.ok()) return boxed.err;
        // The lookup goes through overload resolution on the companion type, so it finds either
        // the toString taken from Java or the one added in an earlier round. An error ends the
        // whole function.
        resolvedCall toString = t.getFunction(reference(c->Name), c->Name + "//" + std::string(enumMethodToString), {},
                                              {});
        if (toString.err != nullptr) return toString.err;
        auto ifNil = std::make_shared<mast::StatementIf>();
        // The test has to come before the call: boxing a null enum gives null, and toString would
        // then be invoked on a null object.
        ifNil->Condition = mast::NewEqual(mast::NewIdentifier("x"), std::make_shared<mast::Nil>());
        auto block = std::make_shared<mast::StatementBlock>();
        block->List.push_back(returning(nullString()));
        ifNil->Body = block;
        f.Body->List.push_back(ifNil);
        // Builds box(x).toString(). The selector takes only the simple part of the resolved
        // function's name, since the element before it already fixes the type.
        auto select = std::make_shared<mast::ExpressionSelect>();
        select->Element = boxed.value;
        select->Selector = mast::FunctionName(toString.function->Name);
        auto invoke = std::make_shared<mast::Call>();
        invoke->Function = select;
        invoke->Arguments.SetPresent();
        f.Body->List.push_back(returning(invoke));
      }
    }
    // Registering inside the loop makes each member visible to the lookups of the following
    // rounds.
    if (auto err = addImplicitFunctionDeclaration(t, ctx, c, f)) return err;
  }
  return nullptr;
}

// Chooses the body by simple name, without the companion's name in front. name and toString share
// one body because Java's default toString returns the constant's name. A name that is not handled
// here is an internal error and does not produce an empty body.
base::Result<mast::NodeList<mast::Statement>> enumMethodStatements(transpiler& t, Context& ctx,
                                                                   const std::string& simpleName,
                                                                   const std::shared_ptr<mast::TypeEnum>& e,
                                                                   const mast::TypeStructPtr& c) {
  if (simpleName == jast::StaticInitializerIdentifier) return enumStaticInitializerStatements(t, ctx, c, e);
  if (simpleName == enumMethodName || simpleName == enumMethodToString) return enumMethodStatementsName(t, c);
  if (simpleName == enumMethodValueOf) return enumMethodStatementsValueOf(t, e);
  if (simpleName == enumMethodValues) return enumMethodStatementsValues(t, e);
  if (simpleName == enumMethodBox) return boxMethodStatementsEnum(t, c, e);
  if (simpleName == enumMethodUnbox) return unboxMethodStatementsEnum(t, c, e);
  return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("enum method " + simpleName)));
}

// Yields one assignment per constant, in declaration order. For enum E { A, B(7) } with companion
// C the arguments start out as E{"A"}, 0, "A" for C//A and E{"B"}, 1, "B", 7 for C//B. These
// assignments fill the static fields declared by enumCompanionSignature, whose objects the boxing
// returns.
base::Result<mast::NodeList<mast::Statement>> enumStaticInitializerStatements(
    transpiler& t, Context& ctx, const mast::TypeStructPtr& c, const std::shared_ptr<mast::TypeEnum>& e) {
  auto declaration = enumDeclarationOf(t, e);
  if (declaration == nullptr) return unknownEnumNode(e);
  const std::string constructorName = c->Name + "//" + mast::FunctionName(c->Name);
  mast::NodeList<mast::Statement> out;
  int ordinal = 0;
  for (const auto& entry : declaration->Entries) {
    if (entry == nullptr || entry->Name == nullptr) return unknownEnumNode(e);
    const std::string& constant = entry->Name->Identifier;
    mast::Expressions arguments;
    arguments.push_back(enumValue(e->Name, constant));
    // The counter starts at 0 and moves once per entry, so the ordinal passed is the entry's
    // position in the Java declaration.
    arguments.push_back(mast::InSlot(mast::NewLiteralInteger(mast::TypeInteger32, std::to_string(ordinal++))));
    arguments.push_back(stringLiteral(constant));
    // Arguments written in Java follow the three implicit ones. The constructor is chosen from the
    // complete list, so constants of one enum may use different constructors.
    if (!entry->Arguments.empty()) {
      auto translated = t.Handlers.Members.EnumArguments(t, ctx, entry->Arguments);
      if (!translated.ok()) return translated.err;
      for (const auto& a : translated.value) arguments.push_back(a);
    }
    resolvedCall chosen = t.getFunction(reference(c->Name), constructorName, {}, arguments);
    if (chosen.err != nullptr) return chosen.err;
    auto construct = std::make_shared<mast::Call>();
    // The call takes the name, type arguments and arguments from the resolution result, not the
    // list passed in, so whatever the resolution settled about them is kept.
    construct->Function = mast::NewIdentifier(chosen.function->Name);
    construct->TypeArguments = chosen.typeArguments;
    construct->Arguments = chosen.arguments;
    out.push_back(mast::NewAssignment(mast::NewIdentifier(c->Name + "//" + constant), construct));
  }
  return out;
}

// The body is a return of a new String built from the name field in the java/lang/Enum part of
// this. The companion has no name field of its own here, so the selection goes through that base
// part first.
base::Result<mast::NodeList<mast::Statement>> enumMethodStatementsName(transpiler& t, const mast::TypeStructPtr& c) {
  (void)c;
  auto base = std::make_shared<mast::ExpressionSelect>();
  base->Element = mast::InSlot(jast::ThisIdentifier);
  base->Selector = "@java/lang/Enum";
  auto name = std::make_shared<mast::ExpressionSelect>();
  name->Element = base;
  name->Selector = std::string(enumFieldName);
  mast::Expressions arguments;
  arguments.push_back(name);
  // Unlike nullString, which names its constructor outright, this lets the overload resolution
  // pick the String constructor that fits the field's type.
  resolvedCall chosen = t.getFunction(nullptr, "java/lang/String//String", {}, arguments);
  if (chosen.err != nullptr) return chosen.err;
  auto construct = std::make_shared<mast::Call>();
  construct->Function = mast::NewIdentifier(chosen.function->Name);
  construct->TypeArguments = chosen.typeArguments;
  construct->Arguments = chosen.arguments;
  mast::NodeList<mast::Statement> out;
  out.push_back(returning(construct));
  return out;
}

// One clause per constant compares the text of the name with the constant's, so equal text matches
// even in a different String object. A name that matches no constant reaches the default clause
// and throws IllegalArgumentException, as Java specifies.
base::Result<mast::NodeList<mast::Statement>> enumMethodStatementsValueOf(transpiler& t,
                                                                          const std::shared_ptr<mast::TypeEnum>& e) {
  auto order = enumConstantDeclarationOrder(t, e);
  if (!order.ok()) return order.err;
  auto s = switchThrowingByDefault();
  for (const auto& constant : order.value) {
    // The selection is built anew in each round, so no two clauses share a node.
    auto text = std::make_shared<mast::ExpressionSelect>();
    text->Element = mast::NewIdentifier(std::string(enumParameterName));
    text->Selector = "value";
    addClause(*s, mast::NewEqual(text, stringLiteral(constant)), returning(referenced(enumValue(e->Name, constant))));
  }
  mast::NodeList<mast::Statement> out;
  out.push_back(s);
  return out;
}

// The array literal sits inside the generated method, so each call builds a new array and a caller
// that changes its copy does not affect the next one. Java promises the same for values().
base::Result<mast::NodeList<mast::Statement>> enumMethodStatementsValues(transpiler& t,
                                                                         const std::shared_ptr<mast::TypeEnum>& e) {
  auto order = enumConstantDeclarationOrder(t, e);
  if (!order.ok()) return order.err;
  auto array = std::make_shared<mast::TypeArray>();
  array->Type = pointerTo(e->Name);
  array->IndexType = mast::TypeInteger32;
  auto composite = std::make_shared<mast::LiteralComposite>();
  composite->Type = array;
  // Without constants nothing is pushed below. Marking the list as present keeps it an empty
  // literal and not a missing one.
  composite->Values.SetPresent();
  for (const auto& constant : order.value) composite->Values.push_back(referenced(enumValue(e->Name, constant)));
  mast::NodeList<mast::Statement> out;
  out.push_back(returning(composite));
  return out;
}

// Maps an enum pointer to the companion object of the same constant: a pointer to E{"B"} gives the
// static field C//B. The objects are not created here, so boxing the same constant twice gives the
// same object, provided the static initializer has run. A value that names no constant throws.
base::Result<mast::NodeList<mast::Statement>> boxMethodStatementsEnum(transpiler& t, const mast::TypeStructPtr& c,
                                                                      const std::shared_ptr<mast::TypeEnum>& e) {
  auto order = enumConstantDeclarationOrder(t, e);
  if (!order.ok()) return order.err;
  // A null enum boxed as an object is null, as Java's reference is.
  auto ifNil = std::make_shared<mast::StatementIf>();
  ifNil->Condition = mast::NewEqual(mast::NewIdentifier(std::string(enumFieldValue)), std::make_shared<mast::Nil>());
  auto block = std::make_shared<mast::StatementBlock>();
  block->List.push_back(returning(std::make_shared<mast::Nil>()));
  ifNil->Body = block;
  auto s = switchThrowingByDefault();
  for (const auto& constant : order.value) {
    // The comparison is on the value behind the pointer, because pointers to the same constant may
    // differ. This dereference is also why the null test must stand before the switch.
    auto value = mast::NewUnary(mast::ExpressionUnaryOperatorKind::Dereference,
                                mast::NewIdentifier(std::string(enumFieldValue)));
    addClause(*s, mast::NewEqual(value, enumValue(e->Name, constant)),
              returning(mast::NewIdentifier(c->Name + "//" + constant)));
  }
  mast::NodeList<mast::Statement> out;
  out.push_back(ifNil);
  out.push_back(s);
  return out;
}

// The reverse of the boxing: the companion object of a constant is one of
// the companion's static fields, so the object's identity names the
// constant.
base::Result<mast::NodeList<mast::Statement>> unboxMethodStatementsEnum(transpiler& t, const mast::TypeStructPtr& c,
                                                                        const std::shared_ptr<mast::TypeEnum>& e) {
  // Starts from the same list of constants as the boxing, so the two functions cover the same set.
  auto order = enumConstantDeclarationOrder(t, e);
  if (!order.ok()) return order.err;
  auto ifNil = std::make_shared<mast::StatementIf>();
  // Null unboxes to null. Without this test a null object would match none of the constant objects
  // and end in the default clause, which throws.
  ifNil->Condition = mast::NewEqual(mast::NewIdentifier(std::string(enumParameterObject)),
                                    std::make_shared<mast::Nil>());
  auto block = std::make_shared<mast::StatementBlock>();
  block->List.push_back(returning(std::make_shared<mast::Nil>()));
  ifNil->Body = block;
  auto s = switchThrowingByDefault();
  for (const auto& constant : order.value) {
    // Here the pointers themselves are compared, with no dereference. An object that is not held
    // in one of the static fields therefore matches nothing and throws.
    addClause(*s,
              mast::NewEqual(mast::NewIdentifier(std::string(enumParameterObject)),
                             mast::NewIdentifier(c->Name + "//" + constant)),
              returning(referenced(enumValue(e->Name, constant))));
  }
  mast::NodeList<mast::Statement> out;
  out.push_back(ifNil);
  out.push_back(s);
  return out;
}

// Builds the call that turns a companion object back into the enum pointer. The result may be a
// null expression without an error, when there is not exactly one unbox function, for example for
// an enum without constants. Callers have to test for it.
base::Result<mast::ExpressionPtr> enumUnboxingCall(transpiler& t, const std::shared_ptr<mast::TypeEnum>& e,
                                                   const mast::ExpressionPtr& object) {
  const std::string name = jast::EnumCompanionName(e->Name) + "//" + std::string(enumMethodUnbox);
  auto found = t.Scope->GetFunctionsByNameWithoutMangling(nullptr, name);
  if (!found.ok()) return found.err;
  if (found.value.size() != 1) return mast::ExpressionPtr();
  mast::Expressions arguments;
  arguments.push_back(object);
  // The found function's registered name is used, since the name searched for above carries no
  // suffix.
  return call(found.value.front()->Name, arguments);
}

// Accepts the enum or its companion class, and both lead to the same box function. One match gives
// the call, no match a null expression without an error, and several an internal error that lists
// them. Any other type is refused. The value should be a pointer to the enum, the type of box's
// parameter.
base::Result<mast::ExpressionPtr> enumBoxingCall(transpiler& t, const mast::TypeNamedPtr& type,
                                                 const mast::ExpressionPtr& value) {
  std::string name;
  if (auto e = std::dynamic_pointer_cast<mast::TypeEnum>(type)) {
    name = jast::EnumCompanionName(e->Name) + "//" + std::string(enumMethodBox);
  } else if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(type); s != nullptr && isEnumCompanion(*s)) {
    name = s->Name + "//" + std::string(enumMethodBox);
  } else {
    return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedType, type));
  }
  auto found = t.Scope->GetFunctionsByNameWithoutMangling(nullptr, name);
  if (!found.ok()) return found.err;
  if (found.value.size() > 1) {
    std::string names;
    // Joins the names with a comma and a space, and puts no separator before the first.
    for (const auto& f : found.value) names += (names.empty() ? "" : ", ") + f->Name;
    return ErrorPtr(errs::NewInternalError(errs::ErrTooManyResults, base::MakeData(names)));
  }
  if (found.value.empty()) return mast::ExpressionPtr();
  mast::Expressions arguments;
  arguments.push_back(value);
  return call(found.value.front()->Name, arguments);
}

}  // namespace quillmark::language::java::symbol
