// Method calls, names, field access, this and super: calls become Calls of
// a static function's identifier or of a select on a nil-checked receiver,
// with overloads resolved and variable arguments packed; names and field
// accesses go through the field access step.
#include <map>
#include <optional>
#include <utility>

#include "language/java/ast/escapes.h"
#include "language/java/ast/names.h"
#include "language/java/symbol/conversions/conversions.h"
#include "language/java/symbol/declarations/members.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/expressions/handlers.h"
#include "language/java/symbol/tables.h"
#include "model/ast/builders.h"
#include "model/ast/exprs_util.h"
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

expressionResult failed(ErrorPtr err) { return {nullptr, nullptr, std::move(err)}; }

mast::TypePtr pointerToObject(transpiler& t) {
  return convertPointerTypes(t, mast::InSlot(jast::TypeReferenceClassJavaLangObject));
}

std::shared_ptr<mast::ExpressionSelect> select(mast::ExpressionPtr element, std::string selector) {
  auto s = std::make_shared<mast::ExpressionSelect>();
  s->Element = std::move(element);
  s->Selector = std::move(selector);
  return s;
}

// The method name of a named receiver type, resolved among its overloads.
resolvedCall handleMethodCallReceiver(transpiler& t, const std::string& name, const mast::TypePtr& receiverType,
                                      const mast::Types& typeArguments, const mast::Expressions& arguments) {
  auto named = std::dynamic_pointer_cast<mast::TypeNamed>(receiverType);
  if (named == nullptr) {
    return {nullptr, {}, {}, declarationError(errs::NewInternalError(errs::ErrNotATypeNamed, receiverType))};
  }
  mast::TypeNamedPtr generic = mast::ResolveGenericTypeNamed(named);
  const std::string typeName = generic != nullptr ? generic->TypeName() : named->TypeName();
  const std::string fullName = typeName.empty() ? name : typeName + "//" + name;
  return handleMethodCallResolveOverloads(t, fullName, receiverType, typeArguments, arguments);
}

// The receiver on which an unqualified call of selector is made: this, or
// the enclosing instance (through "@@outer", one step per enclosing class)
// whose type has the method.
base::Result<mast::ExpressionPtr> getReceiverExpressionForMethod(transpiler& t, const mast::ExpressionPtr& receiver,
                                                                 const std::string& selector) {
  mast::ExpressionPtr current = receiver;
  for (;;) {
    auto type = current->ExpressionType(*t.Scope);
    if (!type.ok()) return type.err;
    auto resolved = mast::ResolveWithPointers(*t.Scope, type.value);
    if (!resolved.ok()) return resolved.err;
    mast::FunctionLookup found = t.Scope->GetFunctionByName(resolved.value, selector);
    if (found.err != nullptr) return found.err;
    if (found.function != nullptr) return current;
    if (t.outerTypeOfInnerClass(resolved.value) == nullptr) {
      return ErrorPtr(declarationError(
          errs::NewInternalError(errs::ErrUnknownFunction, base::MakeData(resolved.value->String() + " " + selector))));
    }
    current = select(current, std::string(jast::OuterIdentifier));
  }
}

ErrorPtr callOnDeclaringPart(transpiler& t, mast::ExpressionPtr& receiver, const mast::TypePtr& receiverType,
                             const mast::FunctionPtr& function, mast::Call& call);

// The nil-checked receiver and method select of an unqualified call of an
// instance method. A method the receiver's class inherits is called on the
// part that declares it, as this.m() is.
base::Result<mast::ExpressionPtr> unqualifiedReceiver(transpiler& t, const mast::FunctionPtr& f, mast::Call& call) {
  if (t.Scope->Get("this") == nullptr) {
    return ErrorPtr(declarationError(errs::NewInternalError(errs::ErrUnknownIdentifier, base::MakeData("this"))));
  }
  const std::string selector = mast::FunctionName(f->Name);
  auto receiver = getReceiverExpressionForMethod(t, mast::InSlot(jast::ThisIdentifier), selector);
  if (!receiver.ok()) return receiver.err;
  ensuredReceiver checked = ensureNotNil(t, receiver.value);
  if (checked.err != nullptr) return checked.err;
  mast::ExpressionPtr on = checked.expression;
  auto type = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, receiver.value);
  if (!type.ok()) return type.err;
  mast::GenericInstanceAndStruct own = mast::ResolveGenericInstanceAndStruct(*t.Scope, type.value);
  if (own.err != nullptr) return own.err;
  if (own.instance == nullptr && own.structure != nullptr && own.structure->TypeParameters.empty() &&
      f->Receiver != nullptr) {
    if (auto err = callOnDeclaringPart(t, on, type.value, f, call)) return err;
  }
  return mast::ExpressionPtr(select(on, selector));
}

struct receiverAndType {
  mast::ExpressionPtr receiver;
  mast::TypePtr type;
};

// this with its type, where that type's class extends a generic class at
// some level; nothing otherwise (static code, no generic ancestor).
std::optional<receiverAndType> thisWithGenericAncestor(transpiler& t) {
  if (t.Scope->Get("this") == nullptr) return std::nullopt;
  mast::ExpressionPtr self = mast::InSlot(jast::ThisIdentifier);
  auto type = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, self);
  if (!type.ok()) return std::nullopt;
  auto own = mast::ResolveGenericInstanceAndStruct(*t.Scope, type.value);
  if (own.err != nullptr || own.structure == nullptr || own.structure->IsInterface()) return std::nullopt;
  for (auto s = own.structure; s != nullptr;) {
    auto parent = jast::GetParentOfClass(*t.Scope, s);
    if (parent.err != nullptr) return std::nullopt;
    if (parent.instance != nullptr) return receiverAndType{self, type.value};
    s = parent.structure;
  }
  return std::nullopt;
}

// The receiver on which a method is called: the part of the object that
// belongs to the class declaring the method when the receiver's class only
// inherits it (e.@java/lang/Exception.@java/lang/Throwable for getMessage on
// a RuntimeException), so that the method runs on the type it was written
// for. The call's leading type arguments, which came from the receiver's
// type, become those of that part's type. Interfaces have no parts: a method
// an interface declares stays called on the receiver itself.
ErrorPtr callOnDeclaringPart(transpiler& t, mast::ExpressionPtr& receiver, const mast::TypePtr& receiverType,
                             const mast::FunctionPtr& function, mast::Call& call) {
  mast::GenericInstanceAndStruct own = mast::ResolveGenericInstanceAndStruct(*t.Scope, receiverType);
  if (own.err != nullptr) return own.err;
  if (own.structure == nullptr || own.structure->IsInterface()) return nullptr;
  auto declaring = mast::ResolveStruct(*t.Scope, function->Receiver->Type);
  if (!declaring.ok()) return declaring.err;
  if (declaring.value->IsInterface() || declaring.value->Name == own.structure->Name) return nullptr;
  auto part = own.structure->ExpressionSuperTypeAccess(*t.Scope, receiver, declaring.value);
  if (!part.ok()) return part.err;
  if (part.value == nullptr) return nullptr;
  auto partType = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, part.value);
  if (!partType.ok()) return partType.err;
  mast::GenericInstanceAndStruct inherited = mast::ResolveGenericInstanceAndStruct(*t.Scope, partType.value);
  if (inherited.err != nullptr) return inherited.err;
  const size_t fromReceiver = own.instance != nullptr ? own.instance->TypeArguments.size()
                                                      : own.structure->TypeParameters.size();
  mast::Types arguments;
  if (inherited.instance != nullptr) {
    for (const auto& a : inherited.instance->TypeArguments) arguments.push_back(a);
  } else if (inherited.structure != nullptr) {
    for (size_t i = 0; i < inherited.structure->TypeParameters.size(); ++i) arguments.push_back(pointerToObject(t));
  }
  // The method's own type arguments follow. When the receiver's class is not
  // generic but the declaring class is (Builder extends AbstractBuilder<Hex,
  // Builder>), overload resolution filled the declaring class's slots too:
  // the part's type arguments replace them, so only the method's own are kept.
  size_t first = fromReceiver;
  if (function->TypeParameters.size() >= arguments.size()) {
    const size_t own = function->TypeParameters.size() - arguments.size();
    if (call.TypeArguments.size() >= own) first = std::max(first, call.TypeArguments.size() - own);
  }
  for (size_t i = first; i < call.TypeArguments.size(); ++i) arguments.push_back(call.TypeArguments[i]);
  call.TypeArguments = std::move(arguments);
  ensuredReceiver checked = ensureNotNil(t, part.value);
  if (checked.err != nullptr) return checked.err;
  receiver = checked.expression;
  return nullptr;
}

// Name.this: the enclosing instance of that class, reached through "@@outer".
base::Result<mast::ExpressionPtr> resolveThisWithName(transpiler& t, Context& ctx,
                                                      const std::shared_ptr<jast::Name>& name);

// A possibly qualified name as an expression.
expressionResult handleName(transpiler& t, Context& ctx, const std::shared_ptr<jast::Name>& name) {
  mast::ExpressionPtr qualifier;
  if (name->Qualifier != nullptr) {
    auto q = handleName(t, ctx, name->Qualifier);
    if (q.err != nullptr) return q;
    qualifier = q.expression;
  }
  auto e = desugarFieldAccess(t, qualifier, name->Identifier, t.location(ctx, name->Range));
  if (!e.ok()) return failed(e.err);
  return {e.value, coverageNode(*name), nullptr};
}

base::Result<mast::ExpressionPtr> resolveThisWithName(transpiler& t, Context& ctx,
                                                      const std::shared_ptr<jast::Name>& name) {
  mast::ExpressionPtr self = mast::InSlot(jast::ThisIdentifier);
  if (name == nullptr) return self;
  auto named = handleName(t, ctx, name);
  if (named.err != nullptr) return named.err;
  auto id = std::dynamic_pointer_cast<mast::Identifier>(named.expression);
  if (id == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrNotAnIdentifier, named.expression));
  auto wanted = t.GetTypeFromScope(id->Name);
  if (!wanted.ok()) return wanted.err;
  auto thisType = self->ExpressionType(*t.Scope);
  if (!thisType.ok()) return thisType.err;
  auto current = mast::ResolveWithPointers(*t.Scope, thisType.value);
  if (!current.ok()) return current.err;
  if (current.value == wanted.value) return self;
  mast::ExpressionPtr expression = self;
  mast::TypePtr type = current.value;
  while (t.outerTypeOfInnerClass(type) != nullptr) {
    auto s = std::dynamic_pointer_cast<mast::TypeStruct>(type);
    if (s == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrNotATypeStruct, type));
    if (s->IsInterface()) return ErrorPtr(errs::NewInternalError(errs::ErrUnexpectedInterface, s));
    auto field = s->Field(*t.Scope, std::string(jast::OuterIdentifier));
    if (field == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrUnknownField, s));
    expression = select(expression, std::string(jast::OuterIdentifier));
    auto next = mast::ResolveWithPointers(*t.Scope, field->Type);
    if (!next.ok()) return next.err;
    type = next.value;
    if (type == wanted.value) return expression;
  }
  return ErrorPtr(errs::NewInternalError(errs::ErrNotAnEnclosingType, wanted.value));
}

}  // namespace

argumentsResult handleArguments(transpiler& t, Context& ctx, const std::vector<jast::ExpressionPtr>& arguments) {
  argumentsResult out;
  for (const auto& a : arguments) {
    expressionResult r = handleExpression(t, ctx, a);
    if (r.err != nullptr) return {{}, {}, r.err};
    out.arguments.push_back(r.expression);
    out.coverage.push_back(r.coverage);
  }
  return out;
}

ErrorPtr handleMethodCallTypeArguments(transpiler& t, Context& ctx, const jast::Node& javaCall, mast::Call& call,
                                       const std::vector<std::shared_ptr<jast::Type>>& explicitTypeArguments,
                                       const mast::TypePtr& receiverType, const mast::FunctionPtr& function) {
  size_t slots = function != nullptr ? function->TypeParameters.size() : explicitTypeArguments.size();
  mast::Types fromReceiver;
  if (receiverType != nullptr) {
    mast::GenericInstanceAndStruct resolved = mast::ResolveGenericInstanceAndStruct(*t.Scope, receiverType);
    if (resolved.err != nullptr) return resolved.err;
    if (resolved.instance != nullptr) {
      fromReceiver = resolved.instance->TypeArguments;
      slots += fromReceiver.size();
    } else if (resolved.structure != nullptr) {
      slots += resolved.structure->TypeParameters.size();
    }
  }
  if (slots == 0 && fromReceiver.empty()) return nullptr;
  std::vector<mast::TypePtr> arguments(slots);
  size_t next = 0;
  for (; next < fromReceiver.size() && next < slots; ++next) arguments[next] = fromReceiver[next];
  for (const auto& java : explicitTypeArguments) {
    if (next >= slots) {
      return errs::NewInternalError(errs::ErrUnsupportedASTNode,
                                    base::MakeData(std::string(jast::KindName(javaCall.kind))));
    }
    if (jast::As<jast::ClassOrInterfaceType>(java) == nullptr) {
      return errs::NewInternalError(errs::ErrNotAClassOrInterfaceType,
                                    base::MakeData(std::string(jast::KindName(java->kind))));
    }
    auto type = handleType(t, ctx, java);
    if (!type.ok()) return type.err;
    arguments[next++] = type.value;
  }
  for (auto& a : arguments) {
    if (a == nullptr) a = pointerToObject(t);
  }
  call.TypeArguments = mast::Types(std::move(arguments));
  return nullptr;
}

resolvedCall handleMethodCallResolveOverloads(transpiler& t, const std::string& functionName,
                                              const mast::TypePtr& receiverType, const mast::Types& typeArguments,
                                              const mast::Expressions& arguments) {
  resolvedCall chosen = t.getFunction(receiverType, functionName, typeArguments, arguments);
  if (chosen.err != nullptr || chosen.function == nullptr) return chosen;
  const auto& parameters = chosen.function->Parameters;
  if (!parameters.empty() && parameters[parameters.size() - 1] != nullptr &&
      std::dynamic_pointer_cast<mast::TypeVariadicParameter>(parameters[parameters.size() - 1]->Type) != nullptr) {
    auto packed = t.boxArgumentsForVariadic(chosen.function, chosen.arguments);
    if (!packed.ok()) return {nullptr, {}, {}, packed.err};
    chosen.arguments = packed.value;
  }
  return chosen;
}

namespace {

// The array operations of the model's own library class: an array's clone()
// and System.arraycopy between two arrays of one element type run as its
// static methods of the same name. Arrays of primitives, of String and of
// Object have them; for others no overload is chosen.
const std::string modelArrayOperations = "java/lang/Quillmark";

bool modelledArrayElement(transpiler& t, const mast::TypePtr& type) {
  auto array = std::dynamic_pointer_cast<mast::TypeArray>(type);
  if (array == nullptr) return false;
  auto element = mast::ResolveWithPointers(*t.Scope, array->Type);
  if (!element.ok()) return false;
  if (std::dynamic_pointer_cast<mast::TypePrimitive>(element.value) != nullptr) return true;
  auto s = std::dynamic_pointer_cast<mast::TypeStruct>(element.value);
  return s != nullptr && (s->Name == jast::TypeReferenceClassJavaLangObject->Name || s->Name == "java/lang/String");
}

resolvedCall modelArrayOperation(transpiler& t, const std::string& name, const mast::Expressions& arguments) {
  for (const auto& a : arguments) {
    if (a == nullptr) return {};
    auto type = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, a);
    if (!type.ok()) return {nullptr, {}, {}, type.err};
    if (std::dynamic_pointer_cast<mast::TypeArray>(type.value) != nullptr && !modelledArrayElement(t, type.value)) {
      return {};
    }
  }
  auto owner = t.Scope->GetType(modelArrayOperations);
  if (!owner.ok()) return {nullptr, {}, {}, owner.err};
  resolvedCall chosen = handleMethodCallResolveOverloads(t, modelArrayOperations + "//" + name, owner.value, {},
                                                         arguments);
  // Only a match counts: without one the call is refused as the caller's.
  if (chosen.err != nullptr || chosen.function == nullptr) return {};
  return chosen;
}

// A call on an array value: clone() copies it; the model has no other
// method of an array, and a call of one refuses its method.
expressionResult handleArrayMethodCall(transpiler& t, const std::shared_ptr<mast::Call>& call, const std::string& name,
                                       const mast::ExpressionPtr& receiver, const mast::TypePtr& type,
                                       std::shared_ptr<location::Statement> coverage) {
  const std::string text = javaTypeText(type) + "." + name;
  if (name == "clone" && call->Arguments.empty()) {
    resolvedCall chosen = modelArrayOperation(t, "cloneArray", {receiver});
    if (chosen.function != nullptr) {
      call->Function = mast::NewIdentifier(chosen.function->Name);
      call->Arguments = chosen.arguments;
      return {call, std::move(coverage), nullptr};
    }
  }
  return failed(std::make_shared<errs::Problem>(nullptr, text + " is not modelled", errs::ProblemSeverityUnsupported));
}

}  // namespace

namespace {

struct chosenOnThis {
  mast::ExpressionPtr receiver;
  mast::TypePtr type;
  resolvedCall chosen;
};

// An unqualified call resolved on this's type where its class has a generic
// ancestor and the type has a method of that name; nothing otherwise (the
// call is resolved as any unqualified one). The call's type arguments are
// left as they were when nothing is chosen.
std::optional<chosenOnThis> onThisWithGenericAncestor(transpiler& t, Context& ctx, const jast::MethodCallExpr& e,
                                                      mast::Call& call, const std::string& name) {
  auto self = thisWithGenericAncestor(t);
  if (!self) return std::nullopt;
  const mast::Types before = call.TypeArguments;
  if (auto err = handleMethodCallTypeArguments(t, ctx, e, call, e.TypeArguments, self->type, nullptr)) {
    call.TypeArguments = before;
    return std::nullopt;
  }
  resolvedCall chosen = handleMethodCallReceiver(t, name, self->type, call.TypeArguments, call.Arguments);
  if (chosen.err != nullptr || chosen.function == nullptr) {
    call.TypeArguments = before;
    return std::nullopt;
  }
  return chosenOnThis{self->receiver, self->type, std::move(chosen)};
}

}  // namespace

namespace {

// getName() and getSimpleName() of a class object: of a class literal, or of
// getClass() on an object. The model has no class objects, so only these two
// are translated, into the name itself: a class literal names its class; an
// object's class is known where its type is a final class (String included)
// or the object is created right there. The name is given through
// Quillmark.className, which takes the object behind a null check, so a
// null object still throws as getClass() does. An object of a class the
// translation cannot tell (an Object parameter, a class with subclasses)
// calls Quillmark.unknownClassName, which ends only the path that reaches it.
// Anything else (an array, a primitive's class, an enum, whose constants may
// be subclasses, an object of a generic class, which the engine does not
// take as an Object argument) is left to the caller.
std::optional<expressionResult> classNameCall(transpiler& t, Context& ctx, const jast::MethodCallExpr& e,
                                              const std::string& name) {
  if ((name != "getName" && name != "getSimpleName") || !e.Arguments.empty() || e.Scope == nullptr) {
    return std::nullopt;
  }
  // The binary name a class object's getName() gives, or its simple name.
  auto named = [&](const mast::TypeStruct& s) -> std::optional<std::string> {
    if (s.Name.find('@') != std::string::npos) return std::nullopt;
    return name == "getName" ? jast::ConvertTypeNameToJVMTypeName(s.Name) : mast::FunctionName(s.Name);
  };
  auto literal = [&](const std::string& text) {
    auto l = std::make_shared<jast::StringLiteralExpr>();
    l->Range = e.Range;
    l->Value = text;
    return handleExpression(t, ctx, l);
  };
  if (e.Scope->kind == jast::Kind::ClassExpr) {
    auto type = std::dynamic_pointer_cast<jast::ClassOrInterfaceType>(jast::As<jast::ClassExpr>(e.Scope)->Type);
    if (type == nullptr || type->Name == nullptr) return std::nullopt;
    auto resolved = handleClassOrInterfaceResolveType(t, ctx, type, false);
    if (!resolved.ok()) return std::nullopt;
    if (mast::exprs::IsPrimitiveKind(resolved.value, mast::TypePrimitiveKind::String)) {
      return literal(name == "getName" ? "java.lang.String" : "String");
    }
    auto s = mast::ResolveStruct(*t.Scope, resolved.value);
    if (!s.ok() || s.value == nullptr) return std::nullopt;
    auto text = named(*s.value);
    if (!text) return std::nullopt;
    return literal(*text);
  }
  if (e.Scope->kind != jast::Kind::MethodCallExpr) return std::nullopt;
  auto getClass = jast::As<jast::MethodCallExpr>(e.Scope);
  if (getClass->Name == nullptr || getClass->Name->Identifier != "getClass" || !getClass->Arguments.empty()) {
    return std::nullopt;
  }
  jast::ExpressionPtr objectExpression = getClass->Scope;
  if (objectExpression == nullptr) {
    auto self = std::make_shared<jast::ThisExpr>();
    self->Range = getClass->Range;
    objectExpression = self;
  }
  const bool created = objectExpression->kind == jast::Kind::ObjectCreationExpr &&
                       !jast::As<jast::ObjectCreationExpr>(objectExpression)->AnonymousClassBody.has_value();
  auto object = handleExpression(t, ctx, objectExpression);
  if (object.err != nullptr) return failed(object.err);
  auto type = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, object.expression);
  if (!type.ok()) return failed(type.err);
  std::optional<std::string> text;
  if (mast::exprs::IsPrimitiveKind(type.value, mast::TypePrimitiveKind::String)) {
    text = name == "getName" ? "java.lang.String" : "String";
  } else if (std::dynamic_pointer_cast<mast::TypeArray>(type.value) != nullptr ||
             std::dynamic_pointer_cast<mast::TypeEnum>(type.value) != nullptr ||
             std::dynamic_pointer_cast<mast::TypePrimitive>(type.value) != nullptr ||
             std::dynamic_pointer_cast<mast::TypeGenericInstance>(type.value) != nullptr) {
    return std::nullopt;
  } else {
    auto s = mast::ResolveStruct(*t.Scope, type.value);
    if (!s.ok() || s.value == nullptr) return std::nullopt;
    if (created || (s.value->IsFinal() && !s.value->IsAbstract())) text = named(*s.value);
  }
  ensuredReceiver checked = ensureNotNil(t, object.expression);
  if (checked.err != nullptr) return failed(checked.err);
  mast::Expressions arguments = {checked.expression};
  if (text) {
    auto nameLiteral = literal(*text);
    if (nameLiteral.err != nullptr) return nameLiteral;
    arguments.push_back(nameLiteral.expression);
  }
  auto owner = t.Scope->GetType(modelArrayOperations);
  if (!owner.ok()) return failed(owner.err);
  const std::string helper = text ? "className" : "unknownClassName";
  resolvedCall chosen = handleMethodCallResolveOverloads(t, modelArrayOperations + "//" + helper, owner.value, {},
                                                         arguments);
  if (chosen.err != nullptr) return failed(chosen.err);
  if (chosen.function == nullptr) return std::nullopt;
  auto call = std::make_shared<mast::Call>();
  call->SetCompactFileRange(t.location(ctx, e.Range));
  call->Function = mast::NewIdentifier(chosen.function->Name);
  call->Arguments = chosen.arguments;
  return expressionResult{call, coverageNode(e, {object.coverage}), nullptr};
}

// String.format with a constant format, written as the concatenation Java's
// formatting gives: %s of a primitive, a String or a boxed value (its
// String.valueOf text), %d of an integral value, %c of a char, %x and %X of
// a primitive integral value (Quillmark.formatHex, with an optional 0 flag
// and width), %% and %n. A null argument prints "null" for %s, %d and %c, as
// Java does. %d gives ASCII digits, as the default locale of the machines the
// tests run on does. Anything else (a format that is no literal, another
// conversion, flag or argument index, a Locale, an argument of another class
// or arguments that do not match the conversions) is left to the caller,
// which refuses the method.
struct formatPiece {
  std::u16string text;  // the literal text before the conversion
  char16_t conversion = 0;
  bool zero = false;
  int width = 0;
};

// The format's text when it is a string literal or a "+" of such literals.
std::optional<std::u16string> constantFormat(const jast::ExpressionPtr& e) {
  if (auto s = jast::As<jast::StringLiteralExpr>(e)) {
    auto units = jast::StringLiteralUnits(s->Value);
    if (!units.ok()) return std::nullopt;
    return units.value;
  }
  if (auto b = jast::As<jast::BinaryExpr>(e); b != nullptr && b->Operator == jast::BinaryExprOperator::Plus) {
    auto left = constantFormat(b->Left);
    auto right = constantFormat(b->Right);
    if (!left || !right) return std::nullopt;
    return *left + *right;
  }
  return std::nullopt;
}

// The pieces of a format, the last one with no conversion; none for a
// format with anything the model does not write.
std::optional<std::vector<formatPiece>> parseFormat(const std::u16string& f) {
  std::vector<formatPiece> out;
  std::u16string text;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != u'%') {
      text += f[i];
      continue;
    }
    if (++i >= f.size()) return std::nullopt;
    bool zero = false;
    int width = 0;
    if (f[i] == u'0') {
      zero = true;
      ++i;
    }
    if (i < f.size() && f[i] >= u'1' && f[i] <= u'9') {
      for (; i < f.size() && f[i] >= u'0' && f[i] <= u'9'; ++i) {
        width = width * 10 + (f[i] - u'0');
        if (width > 1000) return std::nullopt;
      }
    }
    if (i >= f.size()) return std::nullopt;
    const char16_t c = f[i];
    const bool hex = c == u'x' || c == u'X';
    if ((zero || width > 0) && !hex) return std::nullopt;
    if (zero && width == 0) return std::nullopt;
    if (c == u'%' || c == u'n') {
      text += c == u'%' ? u'%' : u'\n';
      continue;
    }
    if (c != u's' && c != u'd' && c != u'c' && !hex) return std::nullopt;
    out.push_back({std::move(text), c, zero, width});
    text.clear();
  }
  out.push_back({std::move(text), 0, false, 0});
  return out;
}

bool isIntegralClass(const std::string& boxed) {
  return boxed == "java/lang/Byte" || boxed == "java/lang/Short" || boxed == "java/lang/Integer" ||
         boxed == "java/lang/Long";
}

std::optional<expressionResult> formatCall(transpiler& t, Context& ctx, const jast::MethodCallExpr& e,
                                           const mast::Expressions& arguments,
                                           const std::shared_ptr<location::Statement>& coverage) {
  if (e.Arguments.empty() || arguments.size() != e.Arguments.size()) return std::nullopt;
  auto format = constantFormat(e.Arguments[0]);
  if (!format) return std::nullopt;
  auto pieces = parseFormat(*format);
  if (!pieces || pieces->size() != arguments.size()) return std::nullopt;

  mast::Expressions parts;
  for (size_t i = 0; i < pieces->size(); ++i) {
    const formatPiece& piece = (*pieces)[i];
    if (!piece.text.empty()) {
      auto text = jast::UnitsAsUTF8(piece.text);
      if (!text) return std::nullopt;
      parts.push_back(mast::NewLiteral(*text, mast::TypeString32WithUCS2));
    }
    if (piece.conversion == 0) break;
    const mast::ExpressionPtr& a = arguments[i + 1];
    auto type = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, a);
    if (!type.ok()) return failed(type.err);
    std::string boxed;
    auto primitive = std::dynamic_pointer_cast<mast::TypePrimitive>(type.value);
    if (primitive != nullptr) {
      boxed = jast::BoxedTypeOf(*primitive);
    } else if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(type.value);
               s != nullptr && jast::JavaBoxedTypeToPrimitiveType().contains(s->Name)) {
      boxed = s->Name;
    } else if (type.value != nullptr) {
      return std::nullopt;
    }
    const bool null = type.value == nullptr;
    if (piece.conversion == u'x' || piece.conversion == u'X') {
      if (primitive == nullptr || !isIntegralClass(boxed)) return std::nullopt;
      auto upper = std::make_shared<jast::BooleanLiteralExpr>();
      upper->Value = piece.conversion == u'X';
      auto width = std::make_shared<jast::IntegerLiteralExpr>();
      width->Value = std::to_string(piece.width);
      auto zero = std::make_shared<jast::BooleanLiteralExpr>();
      zero->Value = piece.zero;
      mast::Expressions hexArguments{a};
      for (const jast::ExpressionPtr& l : std::vector<jast::ExpressionPtr>{upper, width, zero}) {
        expressionResult r = handleExpression(t, ctx, l);
        if (r.err != nullptr) return failed(r.err);
        hexArguments.push_back(r.expression);
      }
      resolvedCall resolved = t.getFunction(nullptr, "java/lang/Quillmark//formatHex", {}, hexArguments);
      if (resolved.err != nullptr) return failed(resolved.err);
      if (resolved.function == nullptr) return std::nullopt;
      auto hex = std::make_shared<mast::Call>();
      hex->Function = mast::NewIdentifier(resolved.function->Name);
      hex->TypeArguments = resolved.typeArguments;
      hex->Arguments = resolved.arguments;
      parts.push_back(hex);
      continue;
    }
    const bool accepted = null || (piece.conversion == u's') || (piece.conversion == u'd' && isIntegralClass(boxed)) ||
                          (piece.conversion == u'c' && boxed == "java/lang/Character");
    if (!accepted) return std::nullopt;
    auto text = convertToString(t, a);
    if (!text.ok()) return failed(text.err);
    parts.push_back(text.value);
  }

  mast::ExpressionPtr result = parts.empty() ? mast::NewLiteral("", mast::TypeString32WithUCS2) : parts[0];
  for (size_t i = 1; i < parts.size(); ++i) {
    auto joined = concatStrings(t, result, parts[i]);
    if (!joined.ok()) return failed(joined.err);
    result = joined.value != nullptr
                 ? joined.value
                 : mast::ExpressionPtr(mast::NewBinary(mast::ExpressionBinaryOperatorKind::Add, result, parts[i]));
  }
  auto object = resolveTypeClass(t, result, "java/lang/String");
  if (!object.ok()) return failed(object.err);
  if (object.value == nullptr) {
    auto boxedResult = convertPrimitiveExpressionToClassExpression(t, result);
    if (!boxedResult.ok()) return failed(boxedResult.err);
    result = boxedResult.value;
  }
  return expressionResult{result, coverage, nullptr};
}

// Objects.requireNonNull returns its argument. An argument of a class the
// model's overloads do not name takes the Object overload; its result is the
// argument's own class again, as the JDK's generic signature says, so the
// call is cast back to it (a cast that never fails: the value is the
// argument itself).
mast::ExpressionPtr requireNonNullResult(transpiler& t, const mast::FunctionPtr& function,
                                         const std::shared_ptr<mast::Call>& call, const mast::Expressions& written) {
  if (function == nullptr || function->Receiver != nullptr || written.empty() || written[0] == nullptr ||
      mast::SplitMangledName(function->Name) != "java/util/Objects//requireNonNull" || function->Returns.size() != 1 ||
      function->Returns[0] == nullptr) {
    return nullptr;
  }
  auto returned = mast::ResolveStruct(*t.Scope, function->Returns[0]->Type);
  if (!returned.ok() || returned.value == nullptr ||
      returned.value->Name != jast::TypeReferenceClassJavaLangObject->Name) {
    return nullptr;
  }
  // The argument as written: the call's own argument is already widened to
  // the parameter's Object.
  auto argument = written[0]->ExpressionType(*t.Scope);
  if (!argument.ok() || argument.value == nullptr) return nullptr;
  // An enum value went in boxed as its constant's companion object: the
  // result is that object's value again.
  auto pointed = mast::ResolveWithPointers(*t.Scope, argument.value);
  if (!pointed.ok()) return nullptr;
  if (auto e = std::dynamic_pointer_cast<mast::TypeEnum>(pointed.value)) {
    auto companion = std::make_shared<mast::TypePointer>();
    companion->Type = referenceTo(jast::EnumCompanionName(e->Name));
    auto boxed = std::make_shared<mast::ExpressionCast>();
    boxed->SetCompactFileRange(call->EmbeddedCompactFileRange());
    boxed->X = call;
    boxed->Type = companion;
    auto unboxed = enumUnboxingCall(t, e, boxed);
    if (!unboxed.ok()) return nullptr;
    return unboxed.value;
  }
  auto named = mast::ResolveStruct(*t.Scope, argument.value);
  if (!named.ok() || named.value == nullptr || named.value->Name == returned.value->Name) return nullptr;
  auto cast = std::make_shared<mast::ExpressionCast>();
  cast->SetCompactFileRange(call->EmbeddedCompactFileRange());
  cast->X = call;
  cast->Type = argument.value;
  return cast;
}

}  // namespace

expressionResult handleExpressionMethodCall(transpiler& t, Context& ctx,
                                            const std::shared_ptr<jast::MethodCallExpr>& e) {
  auto call = std::make_shared<mast::Call>();
  call->SetCompactFileRange(t.location(ctx, e->Range));
  // A lambda or method reference argument takes its type from the parameter
  // of the chosen overload. The overload is chosen with null in its place,
  // which fits any parameter of an interface type and leaves a choice among
  // several interfaces ambiguous (refused).
  std::vector<size_t> functional;
  std::vector<jast::ExpressionPtr> placed = e->Arguments;
  for (size_t i = 0; i < placed.size(); ++i) {
    if (!isFunctionalExpression(placed[i])) continue;
    functional.push_back(i);
    auto null = std::make_shared<jast::NullLiteralExpr>();
    null->Range = placed[i]->Range;
    placed[i] = null;
  }
  argumentsResult arguments = handleArguments(t, ctx, placed);
  if (arguments.err != nullptr) return failed(arguments.err);
  call->Arguments = arguments.arguments;
  auto coverage = coverageNode(*e, arguments.coverage);
  const std::string name = e->Name != nullptr ? e->Name->Identifier : "";
  if (auto className = classNameCall(t, ctx, *e, name)) return *className;
  mast::FunctionPtr function;
  // The chosen overload with the type arguments and arguments converted for
  // it.
  auto take = [&](const resolvedCall& chosen) -> ErrorPtr {
    if (chosen.err != nullptr) return chosen.err;
    if (chosen.function == nullptr) {
      return declarationError(
          errs::NewInternalError(errs::ErrUnknownFunction, base::MakeData("[ " + name + " arguments]")));
    }
    function = chosen.function;
    call->TypeArguments = chosen.typeArguments;
    call->Arguments = chosen.arguments;
    // A parameter typed with the callee's type parameters (Consumer<E> of
    // a collection's forEach) types the lambda with the call's arguments.
    std::map<std::string, mast::TypePtr> bindings;
    if (function->TypeParameters.size() == call->TypeArguments.size()) {
      for (size_t k = 0; k < call->TypeArguments.size(); ++k) {
        if (function->TypeParameters[k] == nullptr || call->TypeArguments[k] == nullptr) continue;
        bindings[function->TypeParameters[k]->Name] = call->TypeArguments[k];
      }
    }
    for (size_t i : functional) {
      const auto& parameters = function->Parameters;
      if (i >= parameters.size() || i >= call->Arguments.size() || parameters[i] == nullptr ||
          std::dynamic_pointer_cast<mast::TypeVariadicParameter>(parameters[i]->Type) != nullptr) {
        return errs::NewInternalError(errs::ErrUnsupportedASTNode,
                                      base::MakeData(std::string(jast::KindName(e->Arguments[i]->kind))));
      }
      mast::TypePtr target = parameters[i]->Type;
      if (!bindings.empty()) {
        auto bound = bindTypeParameters(target, bindings);
        if (!bound.ok()) return bound.err;
        target = bound.value;
      }
      expressionResult value = handleExpressionWithParent(t, ctx, e->Arguments[i], target);
      if (value.err != nullptr) return value.err;
      call->Arguments[i] = value.expression;
      arguments.arguments[i] = value.expression;
      arguments.coverage[i] = value.coverage;
    }
    if (!functional.empty()) coverage = coverageNode(*e, arguments.coverage);
    return nullptr;
  };
  if (e->Scope != nullptr) {
    auto receiver = handleExpression(t, ctx, e->Scope);
    if (receiver.err != nullptr) return failed(receiver.err);
    mast::ExpressionPtr receiverExpression = receiver.expression;
    auto receiverType = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, receiverExpression);
    if (!receiverType.ok()) return failed(receiverType.err);
    mast::TypePtr type = receiverType.value;
    if (mast::exprs::IsPrimitiveKind(type, mast::TypePrimitiveKind::String)) {
      auto object = convertPrimitiveExpressionToClassExpression(t, receiverExpression);
      if (!object.ok()) return failed(object.err);
      receiverExpression = object.value;
      auto objectType = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, receiverExpression);
      if (!objectType.ok()) return failed(objectType.err);
      type = objectType.value;
    } else if (auto enumeration = std::dynamic_pointer_cast<mast::TypeEnum>(type)) {
      auto boxed = enumBoxingCall(t, enumeration, receiverExpression);
      if (!boxed.ok()) return failed(boxed.err);
      receiverExpression = boxed.value;
      type = convertPointerTypes(t, referenceTo(jast::EnumCompanionName(enumeration->Name)));
    }
    if (std::dynamic_pointer_cast<mast::TypeArray>(type) != nullptr) {
      return handleArrayMethodCall(t, call, name, receiverExpression, type, coverage);
    }
    if (std::dynamic_pointer_cast<mast::TypeGenericParameter>(type) != nullptr) {
      // A value typed by a type variable (C of class X<C extends Codec>) is
      // a value of its bound: the bound's method is called, dispatched on
      // the object's class as on any value of the bound's type.
      auto bound = t.valueAsItsBound(receiverExpression);
      if (bound == nullptr) {
        return failed(std::make_shared<errs::Problem>(
            nullptr, "a method called on a value of a type variable is not modelled: " + name + "()",
            errs::ProblemSeverityUnsupported));
      }
      receiverExpression = bound;
      auto boundType = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, receiverExpression);
      if (!boundType.ok()) return failed(boundType.err);
      type = boundType.value;
    }
    if (auto err = handleMethodCallTypeArguments(t, ctx, *e, *call, e->TypeArguments, type, nullptr)) {
      return failed(err);
    }
    if (auto id = std::dynamic_pointer_cast<mast::Identifier>(receiverExpression)) {
      mast::NodePtr bound = t.Scope->Get(id->Name);
      if (bound == nullptr) {
        return failed(declarationError(errs::NewInternalError(errs::ErrUnknownFunction, base::MakeData(id->Name))));
      }
      if (auto variable = std::dynamic_pointer_cast<mast::Variable>(bound)) {
        receiverExpression = mast::NewIdentifier(variable->Name);
        type = variable->Type;
      } else if (auto named = std::dynamic_pointer_cast<mast::TypeNamed>(bound)) {
        receiverExpression = nullptr;
        type = named;
      } else {
        return failed(errs::NewInternalError(errs::ErrUnknownNode, bound));
      }
    }
    resolvedCall chosen;
    auto named = std::dynamic_pointer_cast<mast::TypeNamed>(type);
    if (receiverExpression == nullptr && named != nullptr && named->TypeName() == "java/lang/String" &&
        name == "format" && functional.empty()) {
      if (auto formatted = formatCall(t, ctx, *e, call->Arguments, coverage)) return *formatted;
    }
    if (receiverExpression == nullptr && named != nullptr && named->TypeName() == "java/lang/System" &&
        name == "arraycopy") {
      chosen = modelArrayOperation(t, name, call->Arguments);
    }
    if (chosen.function == nullptr) {
      chosen = handleMethodCallReceiver(t, name, type, call->TypeArguments, call->Arguments);
    }
    if (auto err = take(chosen)) return failed(err);
    if (function->Receiver != nullptr) {
      if (receiverExpression == nullptr) {
        return failed(declarationError(
            errs::NewInternalError(errs::ErrCannotCallMethodAsFunction, base::MakeData(function->Name))));
      }
      ensuredReceiver checked = ensureNotNil(t, receiverExpression);
      if (checked.err != nullptr) return failed(checked.err);
      mast::ExpressionPtr on = checked.expression;
      if (auto err = callOnDeclaringPart(t, on, type, function, *call)) return failed(err);
      call->Function = select(on, mast::FunctionName(function->Name));
    } else {
      call->Function = mast::NewIdentifier(function->Name);
    }
  } else if (auto inherited = onThisWithGenericAncestor(t, ctx, *e, *call, name)) {
    // An unqualified call in a class that extends a generic class
    // (setWidth(2) in Builder extends AbstractBuilder<Hex, Builder>): resolved
    // on this's type, whose extends clause binds the inherited method's type
    // parameters, as this.setWidth(2) is.
    if (auto err = take(inherited->chosen)) return failed(err);
    if (function->Receiver != nullptr) {
      ensuredReceiver checked = ensureNotNil(t, inherited->receiver);
      if (checked.err != nullptr) return failed(checked.err);
      mast::ExpressionPtr on = checked.expression;
      if (auto err = callOnDeclaringPart(t, on, inherited->type, function, *call)) return failed(err);
      call->Function = select(on, mast::FunctionName(function->Name));
    } else {
      call->Function = mast::NewIdentifier(function->Name);
    }
  } else {
    if (auto err = handleMethodCallTypeArguments(t, ctx, *e, *call, e->TypeArguments, nullptr, nullptr)) {
      return failed(err);
    }
    resolvedCall chosen = handleMethodCallResolveOverloads(t, name, nullptr, call->TypeArguments, call->Arguments);
    if (auto err = take(chosen)) return failed(err);
    if (function->Receiver != nullptr) {
      auto receiver = unqualifiedReceiver(t, function, *call);
      if (!receiver.ok()) return failed(receiver.err);
      call->Function = receiver.value;
    } else {
      call->Function = mast::NewIdentifier(function->Name);
    }
  }
  if (call->Arguments.size() != function->Parameters.size()) {
    return failed(
        declarationError(errs::NewInternalError(errs::ErrCallHasIncorrectAmountOfParameters, base::MakeData(name))));
  }
  while (call->TypeArguments.size() < function->TypeParameters.size()) {
    call->TypeArguments.push_back(pointerToObject(t));
  }
  if (auto cast = requireNonNullResult(t, function, call, arguments.arguments)) return {cast, coverage, nullptr};
  return {call, coverage, nullptr};
}

namespace {

const ErrorPtr ErrUnsupportedFieldInitializer = base::NewError("unsupported field initializer");

// A read of a static field whose initializer is not translated refuses the
// method that reads it.
ErrorPtr refusedField(const transpiler& t, const mast::ExpressionPtr& e) {
  auto id = std::dynamic_pointer_cast<mast::Identifier>(e);
  if (id == nullptr) return nullptr;
  auto refused = t.RefusedStaticFields.find(id->Name);
  if (refused == t.RefusedStaticFields.end()) return nullptr;
  return errs::NewInternalError(ErrUnsupportedFieldInitializer,
                                base::MakeData(id->Name + " is initialized with " + refused->second));
}

}  // namespace

expressionResult handleExpressionName(transpiler& t, Context& ctx, const std::shared_ptr<jast::NameExpr>& e) {
  const std::string name = e->Name != nullptr ? e->Name->Identifier : "";
  auto expression = desugarFieldAccess(t, nullptr, name, t.location(ctx, e->Range));
  if (!expression.ok()) return failed(expression.err);
  if (auto err = refusedField(t, expression.value)) return failed(err);
  return {expression.value, coverageNode(*e), nullptr};
}

expressionResult handleExpressionFieldAccess(transpiler& t, Context& ctx,
                                             const std::shared_ptr<jast::FieldAccessExpr>& e) {
  auto scope = handleExpression(t, ctx, e->Scope);
  if (scope.err != nullptr) return scope;
  const std::string name = e->Name != nullptr ? e->Name->Identifier : "";
  auto expression = desugarFieldAccess(t, scope.expression, name, t.location(ctx, e->Range));
  if (!expression.ok()) return failed(expression.err);
  if (auto err = refusedField(t, expression.value)) return failed(err);
  return {expression.value, coverageNode(*e, {scope.coverage}), nullptr};
}

expressionResult handleExpressionThis(transpiler& t, Context& ctx, const std::shared_ptr<jast::ThisExpr>& e) {
  auto self = resolveThisWithName(t, ctx, e->TypeName);
  if (!self.ok()) return failed(self.err);
  return {self.value, coverageNode(*e), nullptr};
}

expressionResult handleExpressionSuper(transpiler& t, Context& ctx, const std::shared_ptr<jast::SuperExpr>& e) {
  auto self = resolveThisWithName(t, ctx, e->TypeName);
  if (!self.ok()) return failed(self.err);
  auto type = self.value->ExpressionType(*t.Scope);
  if (!type.ok()) return failed(type.err);
  auto s = mast::ResolveStruct(*t.Scope, type.value);
  if (!s.ok()) return failed(s.err);
  if (s.value->IsInterface()) return failed(errs::NewInternalError(errs::ErrUnexpectedInterface, s.value));
  mast::GenericInstanceAndStruct parent = jast::GetParentOfClass(*t.Scope, s.value);
  if (parent.err != nullptr) return failed(parent.err);
  if (parent.structure == nullptr) {
    return failed(errs::NewInternalError(errs::ErrUnsupportedSuperExpression,
                                         base::MakeData(std::string(jast::KindName(e->kind)))));
  }
  auto n = select(self.value, "@" + parent.structure->Name);
  n->SetCompactFileRange(t.location(ctx, e->Range));
  return {n, coverageNode(*e), nullptr};
}

}  // namespace quillmark::language::java::symbol
