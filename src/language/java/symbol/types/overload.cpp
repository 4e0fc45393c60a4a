// Overload resolution: the candidates of a call, which of them take its
// arguments, the most specific one, and the packing of variadic arguments.
#include <algorithm>
#include <set>

#include "language/java/ast/names.h"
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

bool equalTypes(const mast::TypePtr& a, const mast::TypePtr& b) {
  if (a == b) return true;
  return a != nullptr && b != nullptr && a->Compare(b.get()) == 0;
}

template <class T>
PrettyValue prettyList(const std::string& type, const T& nodes) {
  std::vector<PrettyValue> elements;
  for (const auto& n : nodes) elements.push_back(n == nullptr ? PrettyValue::Nil() : n->ToPretty());
  return PrettyValue::List(type, std::move(elements));
}

// A problem of severity error around an internal error of err with data.
ErrorPtr problemOf(const ErrorPtr& err, std::vector<PrettyValue> data) {
  return std::make_shared<errs::Problem>(
      errs::NewInternalError(err, base::MakeData(PrettyValue::List("[]interface {}", std::move(data)))), "",
      errs::ProblemSeverityError);
}

// The name of the named type behind pointers and generic instances; empty
// for any other type.
std::string receiverTypeName(const mast::TypePtr& type) {
  mast::TypePtr current = type;
  for (int depth = 0; current != nullptr && depth < 8; depth++) {
    if (auto pointer = std::dynamic_pointer_cast<mast::TypePointer>(current)) {
      current = pointer->Type;
    } else if (auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(current)) {
      current = instance->Type;
    } else {
      break;
    }
  }
  auto named = std::dynamic_pointer_cast<mast::TypeNamed>(current);
  return named != nullptr ? named->TypeName() : std::string();
}

// The pointer to java/lang/Object that stands for a type parameter without
// binding.
mast::TypePtr pointerToObject() {
  auto pointer = std::make_shared<mast::TypePointer>();
  pointer->Type = mast::InSlot(ast::TypeReferenceClassJavaLangObject);
  return pointer;
}

// Java's primitive types in the order of their widening: byte, short, int,
// long, float, double; char widens to int and beyond. -1 for a primitive
// type that is none of them.
int wideningRank(const mast::TypePrimitive& t) {
  using K = mast::TypePrimitiveKind;
  if (t.Kind == K::Int && !t.Unsigned) {
    switch (t.Size) {
      case 8:
        return 0;
      case 16:
        return 1;
      case 32:
        return 2;
      case 64:
        return 3;
      default:
        return -1;
    }
  }
  if (t.Kind == K::Float) return t.Size == 32 ? 4 : t.Size == 64 ? 5 : -1;
  return -1;
}

bool isJavaChar(const mast::TypePrimitive& t) {
  return t.Kind == mast::TypePrimitiveKind::Char && t.Unsigned && t.Size == 16;
}

// Whether a is a proper subtype of b among Java's primitive types.
bool primitiveSubtype(const mast::TypePrimitive& a, const mast::TypePrimitive& b) {
  const int rb = wideningRank(b);
  if (rb < 0) return false;
  if (isJavaChar(a)) return rb >= 2;
  const int ra = wideningRank(a);
  return ra >= 0 && ra < rb;
}

specificity comparePrimitives(const mast::TypePrimitive& a, const mast::TypePrimitive& b) {
  if (primitiveSubtype(a, b)) return {true, -1, nullptr};
  if (primitiveSubtype(b, a)) return {true, 1, nullptr};
  const bool javaA = wideningRank(a) >= 0 || isJavaChar(a);
  const bool javaB = wideningRank(b) >= 0 || isJavaChar(b);
  if (javaA && javaB) return {a.Compare(&b) == 0, 0, nullptr};
  // Other primitive types order by width within one kind and signedness.
  if (a.Kind != b.Kind || a.Unsigned != b.Unsigned) return {};
  return {true, a.Size < b.Size ? -1 : a.Size > b.Size ? 1 : 0, nullptr};
}

// A model name in Java's dotted form: "/" and "//" both become ".".
std::string dottedName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '/') {
      out += name[i];
    } else if (out.empty() || out.back() != '.') {
      out += '.';
    }
  }
  return out;
}

}  // namespace

std::string javaTypeText(const mast::TypePtr& type, int depth) {
  if (type == nullptr) return "null";
  if (depth > 16) return "?";
  if (auto pointer = std::dynamic_pointer_cast<mast::TypePointer>(type)) return javaTypeText(pointer->Type, depth + 1);
  if (auto array = std::dynamic_pointer_cast<mast::TypeArray>(type)) return javaTypeText(array->Type, depth + 1) + "[]";
  if (auto variadic = std::dynamic_pointer_cast<mast::TypeVariadicParameter>(type)) {
    return javaTypeText(variadic->Type, depth + 1);
  }
  if (auto p = std::dynamic_pointer_cast<mast::TypePrimitive>(type)) {
    using K = mast::TypePrimitiveKind;
    switch (p->Kind) {
      case K::Bool:
        return "boolean";
      case K::Char:
        return "char";
      case K::String:
        return "String";
      case K::Float:
        return p->Size == 32 ? "float" : "double";
      case K::Int:
        return p->Size == 8 ? "byte" : p->Size == 16 ? "short" : p->Size == 64 ? "long" : "int";
      default:
        return std::string(mast::Text(p->Kind));
    }
  }
  const std::string name = receiverTypeName(type);
  if (name.empty()) return "?";
  // The package goes; nested classes keep their outer class.
  const size_t nested = name.find("//");
  const size_t slash = name.rfind('/', nested == std::string::npos ? std::string::npos : nested - 1);
  return dottedName(name.substr(slash == std::string::npos ? 0 : slash + 1));
}

mast::ExpressionPtr transpiler::valueAsItsBound(const mast::ExpressionPtr& value) {
  if (value == nullptr || value->KindId() == mast::NodeKind::Nil) return nullptr;
  auto typed = value->ExpressionType(*Scope);
  if (!typed.ok()) return nullptr;
  auto parameter = std::dynamic_pointer_cast<mast::TypeGenericParameter>(typed.value);
  if (parameter == nullptr) {
    auto resolved = mast::ResolveReferences(*Scope, typed.value);
    if (!resolved.ok()) return nullptr;
    parameter = std::dynamic_pointer_cast<mast::TypeGenericParameter>(resolved.value);
  }
  if (parameter == nullptr) return nullptr;
  auto bound = std::dynamic_pointer_cast<mast::TypePointer>(parameter->Extends);
  if (bound == nullptr) return nullptr;
  auto pointed = mast::ResolveReferences(*Scope, bound->Type);
  if (!pointed.ok()) return nullptr;
  if (std::dynamic_pointer_cast<mast::TypeStruct>(pointed.value) == nullptr &&
      std::dynamic_pointer_cast<mast::TypeGenericInstance>(pointed.value) == nullptr) {
    return nullptr;
  }
  auto cast = std::make_shared<mast::ExpressionCast>();
  cast->SetCompactFileRange(value->EmbeddedCompactFileRange());
  cast->X = value;
  cast->Type = bound;
  return cast;
}

resolvedCall transpiler::getFunction(const mast::TypePtr& receiverType, const std::string& name,
                                     const mast::Types& typeArguments, const mast::Expressions& arguments) {
  auto found = Scope->GetFunctionsByNameWithoutMangling(receiverType, name);
  if (!found.ok()) return {nullptr, {}, {}, found.err};
  const std::vector<mast::FunctionPtr> candidates = found.value;
  resolvedCall chosen = matchOverloadingFunction(candidates, receiverType, typeArguments, arguments);
  if (chosen.err != nullptr || chosen.function != nullptr) return chosen;
  // Values typed by type variables that no candidate takes as they are:
  // Java passes them as their bounds (size(base) with C base and
  // size(Base)).
  mast::Expressions erased = arguments;
  bool anyErased = false;
  for (auto& argument : erased) {
    if (auto bound = valueAsItsBound(argument)) {
      argument = bound;
      anyErased = true;
    }
  }
  if (anyErased) {
    resolvedCall widened = matchOverloadingFunction(candidates, receiverType, typeArguments, erased);
    if (widened.err != nullptr || widened.function != nullptr) return widened;
  }
  if (receiverType == nullptr) {
    if (auto refused = unmodelledStaticImport(*Scope, name)) return {nullptr, {}, {}, refused};
  }
  // The receiver is named, not printed: a model class is long. A
  // constructor, and a static method named with its class, carry the class
  // in the name and come without receiver.
  const size_t qualified = name.rfind("//");
  std::string receiver = receiverTypeName(receiverType);
  if (receiver.empty() && receiverType == nullptr && qualified != std::string::npos) {
    receiver = name.substr(0, qualified);
  }
  const std::string simpleName = qualified != std::string::npos ? name.substr(qualified + 2) : name;
  // The call as a reader finds it: Class.method(argument types), a
  // constructor as Class.<init>(...).
  // The argument types are named for a constructor (its name says nothing)
  // and wherever asked.
  auto callText = [&](const std::string& type, bool withArguments) {
    const bool constructor = !type.empty() && simpleName == mast::FunctionName(type);
    std::string text = type.empty() ? "" : dottedName(type) + ".";
    text += constructor ? "<init>" : simpleName;
    if (!constructor && !withArguments) return text;
    text += "(";
    for (size_t i = 0; i < arguments.size(); ++i) {
      mast::TypePtr argumentType;
      if (arguments[i] != nullptr && arguments[i]->KindId() != mast::NodeKind::Nil) {
        auto typed = arguments[i]->ExpressionType(*Scope);
        if (typed.ok()) argumentType = typed.value;
      }
      text += (i == 0 ? "" : ", ") + javaTypeText(argumentType);
    }
    return text + ")";
  };
  auto unsupported = [](std::string text) -> resolvedCall {
    return {
        nullptr, {}, {}, std::make_shared<errs::Problem>(nullptr, std::move(text), errs::ProblemSeverityUnsupported)};
  };
  // An array where a candidate takes an object (Object, a type parameter, an
  // interface): the model keeps arrays apart from objects.
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == nullptr || arguments[i]->KindId() == mast::NodeKind::Nil) continue;
    auto typed = arguments[i]->ExpressionType(*Scope);
    if (!typed.ok() || std::dynamic_pointer_cast<mast::TypeArray>(typed.value) == nullptr) continue;
    for (const auto& candidate : candidates) {
      if (candidate == nullptr || candidate->Parameters.size() != arguments.size()) continue;
      const auto& parameter = candidate->Parameters[i];
      mast::TypePtr type = parameter != nullptr ? parameter->Type : nullptr;
      if (auto pointer = std::dynamic_pointer_cast<mast::TypePointer>(type)) type = pointer->Type;
      if (type == nullptr || std::dynamic_pointer_cast<mast::TypeArray>(type) != nullptr ||
          std::dynamic_pointer_cast<mast::TypePrimitive>(type) != nullptr ||
          std::dynamic_pointer_cast<mast::TypeVariadicParameter>(type) != nullptr) {
        continue;
      }
      return unsupported("an array passed as an object is not modelled: " + callText(receiver, true));
    }
  }
  // Whether a candidate takes as many arguments as the call passes.
  const bool sameArity = std::any_of(candidates.begin(), candidates.end(), [&](const mast::FunctionPtr& c) {
    return c != nullptr && (c->Parameters.size() == arguments.size() || c->HasVariadicParameter());
  });
  // A value typed by a type variable (C of class X<C extends Codec>) where
  // no candidate takes it as it is: the model does not widen a type
  // variable to its bound, so the call is refused rather than unknown.
  for (size_t i = 0; sameArity && i < arguments.size(); ++i) {
    if (arguments[i] == nullptr || arguments[i]->KindId() == mast::NodeKind::Nil) continue;
    auto typed = arguments[i]->ExpressionType(*Scope);
    if (!typed.ok() || std::dynamic_pointer_cast<mast::TypeGenericParameter>(typed.value) == nullptr) continue;
    return unsupported("a value of a type variable passed as its bound is not modelled: " + callText(receiver, true));
  }
  // An argument of a standard library type (the result of a JDK generic
  // method whose type arguments the translation does not infer: a raw Set
  // from Collections.unmodifiableSet(names)) where a candidate of the same
  // arity exists: the model's typing of the argument falls short and nothing
  // is missing from the project, so the call is refused rather than unknown.
  for (size_t i = 0; sameArity && i < arguments.size(); ++i) {
    if (arguments[i] == nullptr || arguments[i]->KindId() == mast::NodeKind::Nil) continue;
    auto typed = arguments[i]->ExpressionType(*Scope);
    if (!typed.ok() || !isStandardLibraryTypeName(receiverTypeName(typed.value))) continue;
    return unsupported("an argument of a library type that the model matches to no overload: " +
                       callText(receiver, true));
  }
  // A method that every class inherits from java.lang.Object and that our
  // model of Object lacks, called without a receiver or on an object of a
  // class that does not declare it (this.getClass() in a nested class).
  static const std::set<std::string, std::less<>> objectMethods = {
      "getClass", "hashCode", "equals", "toString", "clone", "notify", "notifyAll", "wait", "finalize"};
  if (objectMethods.contains(simpleName) &&
      ((receiverType == nullptr && receiver.empty()) || (receiverType != nullptr && candidates.empty()))) {
    return unsupported("java.lang.Object." + simpleName + " is not modelled");
  }
  if (isStandardLibraryTypeName(receiver)) {
    // A method or constructor of the standard library that our model lacks
    // costs the method that calls it, not its file.
    return unsupported(callText(receiver, false) + " is not modelled");
  }
  return {nullptr,
          {},
          {},
          std::make_shared<errs::Problem>(
              errs::NewInternalError(errs::ErrUnknownFunction, base::MakeData(callText(receiver, true))), "",
              errs::ProblemSeverityError)};
}

resolvedCall transpiler::getConstructor(const std::string& path, const mast::Types& typeArguments,
                                        const mast::Expressions& arguments) {
  auto type = Scope->GetType(path);
  if (!type.ok()) return {nullptr, {}, {}, type.err};
  mast::TypeNamedPtr named = mast::ResolveGenericTypeNamed(std::dynamic_pointer_cast<mast::TypeNamed>(type.value));
  if (named == nullptr) return {nullptr, {}, {}, errs::NewInternalError(errs::ErrUnsupportedType, type.value)};
  const std::string typeName = named->TypeName();
  const std::string simpleName = mast::FunctionName(typeName);
  auto reference = std::make_shared<mast::TypeReference>();
  reference->Name = typeName;
  return getFunction(reference, typeName.empty() ? simpleName : typeName + "//" + simpleName, typeArguments, arguments);
}

base::Result<std::string> transpiler::getBoxingConstructorName(const std::string& path) {
  auto type = Scope->GetType(path);
  if (!type.ok()) return type.err;
  const auto& boxed = ast::JavaBoxedTypeToPrimitiveType();
  auto primitive = boxed.find(path);
  if (primitive == boxed.end()) {
    return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedTypeConversion, base::MakeData(path)));
  }
  auto constructors = Scope->GetFunctionsByNameWithoutMangling(type.value, path);
  if (!constructors.ok()) return constructors.err;
  const std::vector<mast::FunctionPtr> candidates = constructors.value;
  for (const auto& f : candidates) {
    if (f == nullptr || f->Parameters.size() != 1 || f->Parameters[0] == nullptr) continue;
    auto parameter = mast::ResolveReferencesAndPointers(*Scope, f->Parameters[0]->Type);
    if (!parameter.ok()) return parameter.err;
    if (equalTypes(parameter.value, primitive->second)) return f->Name;
  }
  return ErrorPtr(errs::NewInternalError(errs::ErrNoSupportedConstructor, type.value));
}

functionApplicability transpiler::checkFunctionApplicability(const mast::FunctionPtr& candidate,
                                                             const mast::TypePtr& receiverType,
                                                             const mast::Types& typeArguments,
                                                             const mast::Expressions& arguments) {
  functionApplicability out;
  auto fail = [&](ErrorPtr err) {
    functionApplicability failed;
    failed.err = std::move(err);
    return failed;
  };
  const size_t n = candidate->Parameters.size();
  const size_t k = arguments.size();
  const bool variadic = candidate->HasVariadicParameter();
  if (k != n && !(variadic && k + 1 >= n)) return out;

  mast::Scope& scope = *Scope;
  scopeGuard guard(scope);
  mast::TypePtr receiver = receiverType;
  if (auto pointer = std::dynamic_pointer_cast<mast::TypePointer>(receiver)) receiver = pointer->Type;
  if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(receiver)) {
    if (auto err = s->ScopeVisit(scope)) return fail(err);
    guard.opened([s, &scope] { s->ScopeExit(scope); });
  } else if (auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(receiver)) {
    if (auto err = instance->ScopeVisit(scope)) return fail(err);
    guard.opened([instance, &scope] { instance->ScopeExit(scope); });
  }
  mast::FunctionLookup lookup = scope.GetFunctionByName(receiver, candidate->Name);
  if (lookup.err != nullptr) return fail(lookup.err);
  if (auto instance = lookup.effectiveReceiverType) {
    if (auto err = instance->ScopeVisit(scope)) return fail(err);
    guard.opened([instance, &scope] { instance->ScopeExit(scope); });
  }

  mast::Types callTypeArguments;
  if (!candidate->TypeParameters.empty()) {
    scope.Push();
    guard.opened([&scope] { scope.Pop(); });
    for (size_t i = 0; i < candidate->TypeParameters.size(); ++i) {
      const auto& parameter = candidate->TypeParameters[i];
      if (parameter == nullptr) base::Raise(errs::NewInternalError(errs::ErrUnexpectedNil, candidate));
      if (i < typeArguments.size()) {
        auto resolved = mast::Resolve(scope, typeArguments[i]);
        if (!resolved.ok()) return fail(resolved.err);
        callTypeArguments.push_back(mast::ReplaceTypeParametersWithReferences(resolved.value));
        continue;
      }
      auto reference = std::make_shared<mast::TypeReference>();
      reference->Name = parameter->Name;
      auto resolved = mast::Resolve(scope, reference);
      if (!resolved.ok()) {
        if (!errs::ContainsError(resolved.err, errs::ErrUnknownType)) return fail(resolved.err);
        callTypeArguments.push_back(pointerToObject());
      } else {
        callTypeArguments.push_back(resolved.value);
      }
    }
    for (size_t i = 0; i < candidate->TypeParameters.size(); ++i) {
      const std::string& name = candidate->TypeParameters[i]->Name;
      if (scope.GetLocal(name) != nullptr) scope.UnsafeRemoveLocal(name);
      scope.Add(name, callTypeArguments[i]);
    }
  }

  bool converted = false;
  bool boxed = false;
  bool packed = variadic && k != n;
  mast::Expressions convertedArguments;
  for (size_t i = 0; i < k; ++i) {
    const mast::ExpressionPtr& argument = arguments[i];
    if (argument == nullptr) base::Raise(errs::NewInternalError(errs::ErrUnexpectedNil, candidate));
    auto argumentType = argument->ExpressionType(scope);
    if (!argumentType.ok()) return fail(argumentType.err);
    mast::TypePtr parameterType;
    if (variadic && i + 1 >= n) {
      auto variadicType = std::dynamic_pointer_cast<mast::TypeVariadicParameter>(candidate->Parameters[n - 1]->Type);
      auto array = std::dynamic_pointer_cast<mast::TypeArray>(variadicType->Type);
      if (array == nullptr) return fail(errs::NewInternalError(errs::ErrUnsupportedType, variadicType));
      const auto& argumentAsArray = argumentType.value;
      if (std::dynamic_pointer_cast<mast::TypeArray>(argumentAsArray) != nullptr &&
          !equalTypes(argumentAsArray, array->Type) && k == n) {
        parameterType = array;
      } else if (std::dynamic_pointer_cast<mast::TypeVariadicParameter>(argumentAsArray) != nullptr) {
        parameterType = variadicType;
      } else {
        parameterType = array->Type;
        packed = true;
      }
    } else {
      if (candidate->Parameters[i] == nullptr) base::Raise(errs::NewInternalError(errs::ErrUnexpectedNil, candidate));
      parameterType = candidate->Parameters[i]->Type;
      // A method's own variable arguments are an array: passed on, they
      // are that array.
      if (auto own = std::dynamic_pointer_cast<mast::TypeVariadicParameter>(argumentType.value)) {
        argumentType.value = own->Type;
      }
    }

    if (argument->KindId() == mast::NodeKind::Nil) {
      if (variadic && k == n) continue;
      auto nilable = mast::IsNilable(scope, parameterType);
      if (!nilable.ok()) return fail(nilable.err);
      if (!nilable.value) return out;
      continue;
    }
    if (equalTypes(parameterType, argumentType.value)) continue;
    auto resolved = mast::ResolveWithPointers(scope, parameterType);
    if (!resolved.ok()) return fail(resolved.err);
    if (auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(resolved.value)) {
      auto matching = instance->IsMatchingType(scope, argumentType.value);
      if (!matching.ok()) return fail(matching.err);
      if (matching.value) continue;
    } else if (equalTypes(resolved.value, argumentType.value)) {
      continue;
    }

    mast::ExpressionPtr conversion;
    if (ArgumentConversion) {
      auto tried = ArgumentConversion(*this, parameterType, argument);
      if (!tried.ok()) return fail(tried.err);
      conversion = tried.value;
    }
    if (conversion == nullptr) return out;
    // A conversion between a primitive and a class is boxing or unboxing.
    const bool primitiveArgument = std::dynamic_pointer_cast<mast::TypePrimitive>(argumentType.value) != nullptr;
    const bool primitiveParameter = std::dynamic_pointer_cast<mast::TypePrimitive>(resolved.value) != nullptr;
    if (primitiveArgument != primitiveParameter) boxed = true;
    if (!converted) {
      converted = true;
      convertedArguments = arguments;
    }
    convertedArguments[i] = conversion;
  }
  out.isApplicable = true;
  out.allTypesAreEqual = !converted;
  out.phase = packed ? 3 : boxed ? 2 : 1;
  out.callTypeArguments = std::move(callTypeArguments);
  if (converted) out.argumentsConverted = std::move(convertedArguments);
  return out;
}

resolvedCall transpiler::matchOverloadingFunction(const std::vector<mast::FunctionPtr>& candidates,
                                                  const mast::TypePtr& receiverType, const mast::Types& typeArguments,
                                                  const mast::Expressions& arguments) {
  // Java takes the candidates of the first phase that has any: without
  // boxing or packing, then with boxing, then with packing. So f(long) wins
  // over f(Integer) for an int, where neither is more specific.
  std::vector<resolvedCall> applicable;
  std::vector<int> phases;
  // A candidate whose parameter types cannot be resolved here (an inherited
  // generic interface method such as Comparable<T>.compareTo(T) seen from a
  // class that declares its own compareTo) does not hide the others; its
  // error stands only when no candidate applies.
  ErrorPtr unresolved;
  for (const auto& candidate : candidates) {
    if (candidate == nullptr) continue;
    functionApplicability a = checkFunctionApplicability(candidate, receiverType, typeArguments, arguments);
    if (a.err != nullptr) {
      if (!errs::ContainsError(a.err, errs::ErrUnresolvedType) && !errs::ContainsError(a.err, errs::ErrUnknownType)) {
        return {nullptr, {}, {}, a.err};
      }
      if (unresolved == nullptr) unresolved = a.err;
      continue;
    }
    if (!a.isApplicable) continue;
    if (a.allTypesAreEqual && !candidate->HasVariadicParameter()) {
      return {candidate, a.callTypeArguments, arguments, nullptr};
    }
    applicable.push_back(
        {candidate, a.callTypeArguments, a.allTypesAreEqual ? arguments : a.argumentsConverted, nullptr});
    phases.push_back(a.phase);
  }
  if (applicable.empty()) return {nullptr, {}, {}, unresolved};
  const int firstPhase = *std::min_element(phases.begin(), phases.end());
  for (size_t i = applicable.size(); i-- > 0;) {
    if (phases[i] != firstPhase) applicable.erase(applicable.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // A candidate whose parameter types are type variables unbound here (the
  // generic interface method Comparable<T>.compareTo(T) beside String's own
  // compareTo(String) that overrides it) is less specific than one whose
  // types are all known: the comparison could not even name its types.
  auto resolvable = [&](const mast::FunctionPtr& f) {
    for (const auto& p : f->Parameters) {
      if (p == nullptr) continue;
      if (!mast::ResolveReferencesAndPointers(*Scope, p->Type).ok()) return false;
    }
    return true;
  };
  if (applicable.size() > 1) {
    std::vector<resolvedCall> known;
    for (const auto& f : applicable) {
      if (resolvable(f.function)) known.push_back(f);
    }
    if (!known.empty() && known.size() < applicable.size()) applicable = std::move(known);
  }

  std::vector<const resolvedCall*> minimal;
  for (const auto& f : applicable) {
    bool isMinimal = true;
    for (const auto& g : applicable) {
      if (&f == &g) continue;
      specificity s = compareFunctionSpecificity(f.function, g.function);
      if (s.err != nullptr) return {nullptr, {}, {}, s.err};
      if (s.comparable && s.order > 0) {
        isMinimal = false;
        break;
      }
    }
    if (isMinimal) minimal.push_back(&f);
  }
  if (minimal.size() == 1) return *minimal[0];

  std::vector<mast::FunctionPtr> sorted;
  for (const auto& candidate : candidates) {
    if (candidate != nullptr) sorted.push_back(candidate);
  }
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const mast::FunctionPtr& a, const mast::FunctionPtr& b) { return a->Compare(b.get()) < 0; });
  return {nullptr,
          {},
          {},
          problemOf(errs::ErrCallAmbiguous,
                    {prettyList("[]*ast.Function", sorted), prettyList("[]ast.Expression", arguments)})};
}

specificity transpiler::compareFunctionSpecificity(const mast::FunctionPtr& a, const mast::FunctionPtr& b) {
  const bool variadicA = a->HasVariadicParameter();
  const bool variadicB = b->HasVariadicParameter();
  if (variadicA != variadicB) return {true, variadicA ? 1 : -1, nullptr};
  if (a->Parameters.size() != b->Parameters.size()) return {};
  bool aAtLeastAsSpecific = true;
  bool bAtLeastAsSpecific = true;
  for (size_t i = 0; i < a->Parameters.size(); ++i) {
    if (a->Parameters[i] == nullptr || b->Parameters[i] == nullptr) {
      base::Raise(errs::NewInternalError(errs::ErrUnexpectedNil, a->Parameters[i] == nullptr ? a : b));
    }
    specificity s = compareTypeSpecificity(a->Parameters[i]->Type, b->Parameters[i]->Type);
    if (s.err != nullptr) return {false, 0, s.err};
    if (!s.comparable) return {};
    if (s.order > 0) aAtLeastAsSpecific = false;
    if (s.order < 0) bAtLeastAsSpecific = false;
    if (!aAtLeastAsSpecific && !bAtLeastAsSpecific) return {};
  }
  if (aAtLeastAsSpecific && bAtLeastAsSpecific) return {true, 0, nullptr};
  return {true, aAtLeastAsSpecific ? -1 : 1, nullptr};
}

specificity transpiler::compareTypeSpecificity(const mast::TypePtr& a, const mast::TypePtr& b) {
  auto elementOfVariadic = [](mast::TypePtr& t) -> ErrorPtr {
    auto variadic = std::dynamic_pointer_cast<mast::TypeVariadicParameter>(t);
    if (variadic == nullptr) return nullptr;
    auto array = std::dynamic_pointer_cast<mast::TypeArray>(variadic->Type);
    if (array == nullptr) return errs::NewInternalError(errs::ErrUnsupportedType, variadic);
    t = array->Type;
    return nullptr;
  };
  mast::TypePtr x = a;
  mast::TypePtr y = b;
  if (auto err = elementOfVariadic(x)) return {false, 0, err};
  if (auto err = elementOfVariadic(y)) return {false, 0, err};
  auto resolvedX = mast::ResolveReferencesAndPointers(*Scope, x);
  if (!resolvedX.ok()) return {false, 0, resolvedX.err};
  auto resolvedY = mast::ResolveReferencesAndPointers(*Scope, y);
  if (!resolvedY.ok()) return {false, 0, resolvedY.err};
  if (equalTypes(resolvedX.value, resolvedY.value)) return {true, 0, nullptr};

  if (auto sx = std::dynamic_pointer_cast<mast::TypeStruct>(resolvedX.value)) {
    auto sy = std::dynamic_pointer_cast<mast::TypeStruct>(resolvedY.value);
    if (sy == nullptr) return {};
    // A class is more specific than the interfaces it implements, as Java
    // has it: contains(String) beside contains(CharSequence) takes a String.
    auto subtype = [&](mast::TypeStruct& sub, const mast::TypeStruct& super) -> base::Result<bool> {
      auto inherits = sub.InheritsFrom(*Scope, super);
      if (!inherits.ok() || inherits.value) return inherits;
      return sub.ImplementsExplicitly(*Scope, super);
    };
    auto below = subtype(*sx, *sy);
    if (!below.ok()) return {false, 0, below.err};
    if (below.value) return {true, -1, nullptr};
    auto above = subtype(*sy, *sx);
    if (!above.ok()) return {false, 0, above.err};
    if (above.value) return {true, 1, nullptr};
    return {};
  }
  if (auto px = std::dynamic_pointer_cast<mast::TypePrimitive>(resolvedX.value)) {
    auto py = std::dynamic_pointer_cast<mast::TypePrimitive>(resolvedY.value);
    if (py == nullptr) return {};
    return comparePrimitives(*px, *py);
  }
  return {
      false, 0,
      errs::NewInternalError(errs::ErrUnsupportedType,
                             base::MakeData(PrettyValue::List(
                                 "[]ast.Type", {x->ToPretty(), y == nullptr ? PrettyValue::Nil() : y->ToPretty()})))};
}

base::Result<mast::Expressions> transpiler::boxArgumentsForVariadic(const mast::FunctionPtr& f,
                                                                    const mast::Expressions& arguments) {
  if (!f->HasVariadicParameter()) base::Raise(errs::NewInternalError(errs::ErrMissingVariadicParameter, f));
  if (arguments.size() + 1 < f->Parameters.size()) {
    base::Raise(errs::NewInternalError(errs::ErrCallHasIncorrectAmountOfParameters, f));
  }
  mast::Function::VariadicSplit split = f->VariadicParameters(arguments);
  if (split.err != nullptr) return split.err;
  mast::Expressions out = split.fixed;
  out.SetPresent();
  auto arrayOfElements = [&] {
    auto array = std::make_shared<mast::TypeArray>();
    array->Type = split.elementType;
    array->IndexType = indexType();
    array->Size = 0;
    return array;
  };
  if (split.variadic.empty()) {
    auto make = std::make_shared<mast::Make>();
    make->Type = arrayOfElements();
    make->Length = mast::NewLiteral("0", mast::TypeInteger32);
    out.push_back(make);
    return out;
  }
  if (split.variadic.size() == 1) {
    const mast::ExpressionPtr& only = split.variadic[0];
    if (only == nullptr) base::Raise(errs::NewInternalError(errs::ErrUnexpectedNil, f));
    auto type = only->ExpressionType(*Scope);
    if (!type.ok()) return type.err;
    const bool isArray = std::dynamic_pointer_cast<mast::TypeArray>(type.value) != nullptr ||
                         std::dynamic_pointer_cast<mast::TypeVariadicParameter>(type.value) != nullptr;
    if (type.value == nullptr || (isArray && !equalTypes(type.value, split.elementType))) {
      out.push_back(only);
      return out;
    }
  }
  auto composite = std::make_shared<mast::LiteralComposite>();
  composite->Type = arrayOfElements();
  composite->Values = split.variadic;
  composite->Values.SetPresent();
  out.push_back(composite);
  return out;
}

}  // namespace quillmark::language::java::symbol
