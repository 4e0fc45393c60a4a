// Java type syntax as model types: primitives, arrays, class and interface
// types with their type arguments, parameters and results.
#include <algorithm>

#include "language/java/ast/names.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/tables.h"
#include "log/log.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

// Puts the kind name of the refused node into the error's data. The node must exist, which is why
// handleType and handleReferenceType deal with null before they call this.
ErrorPtr unsupportedType(const jast::Node& node) {
  return errs::NewInternalError(errs::ErrUnsupportedType, base::MakeData(std::string(jast::KindName(node.kind))));
}

// The cast lifts const from a shared constant without copying it, so nothing that receives this
// type may write to that reference.
mast::TypePtr javaLangObject(transpiler& t) {
  return convertPointerTypes(t, std::const_pointer_cast<mast::TypeReference>(jast::TypeReferenceClassJavaLangObject));
}

// The named type behind a resolved qualifier: generic instances unwrapped,
// references followed; an enum stands for its companion.
base::Result<mast::TypeNamedPtr> qualifyingType(transpiler& t, const mast::TypePtr& qualifier) {
  // The qualifier is what resolveClassOrInterfaceType returned for the outer name, so it may be a
  // pointer to a generic instance of a reference. The layers come off in that order, until a named
  // type is left whose TypeName can prefix a member name.
  auto unwrapped = mast::ResolveGenericInstanceAndTypeNamed(*t.Scope, mast::ResolvePointer(qualifier));
  if (unwrapped.err != nullptr) return unwrapped.err;
  mast::TypePtr named = unwrapped.named;
  if (named == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrNotATypeNamed, qualifier));
  auto followed = mast::ResolveReferences(*t.Scope, named);
  if (!followed.ok()) return followed.err;
  // The companion has to be a TypeStruct because the superclass walk in
  // resolveClassOrInterfaceType refuses other types. Handing back the enum itself would end that
  // walk with an error.
  if (auto e = std::dynamic_pointer_cast<mast::TypeEnum>(followed.value)) {
    auto companion = t.Scope->GetType(jast::EnumCompanionName(e->Name));
    if (!companion.ok()) return companion.err;
    auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(companion.value);
    if (ts == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrNotATypeStruct, companion.value));
    return mast::TypeNamedPtr(ts);
  }
  auto result = std::dynamic_pointer_cast<mast::TypeNamed>(followed.value);
  if (result == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrNotATypeNamed, followed.value));
  return result;
}

// Joins an outer type and its member with a double slash, where package parts take a single one:
// "a/Outer" and "Inner" give "a/Outer//Inner".
std::string memberName(const std::string& typeName, const std::string& simpleName) {
  return typeName.empty() ? simpleName : typeName + "//" + simpleName;
}

// A type found for a name that a tainted declaration holds counts as not
// found.
base::Result<mast::TypePtr> lookUp(transpiler& t, const std::string& name) {
  // resolveClassOrInterfaceType finds its types through this function, so a tainted declaration
  // behaves there like a missing one: the search moves on to the superclasses, or the caller falls
  // back to Object while stubbing.
  auto found = t.GetTypeFromScope(name);
  if (found.ok() && t.IsTaintedNode(found.value)) {
    return ErrorPtr(errs::NewInternalError(errs::ErrUnknownType, base::MakeData(name)));
  }
  return found;
}

}  // namespace

// Wraps an error as a problem of severity "error". The other failures in this code go back as bare
// internal errors, so the choice between the two forms decides what severity a caller can read.
ErrorPtr declarationError(const ErrorPtr& err) {
  return std::make_shared<errs::Problem>(err, "", errs::ProblemSeverityError);
}

// Types refer to declarations by name and are looked up in the scope when needed. A fresh object
// per call lets the caller change it without touching other uses of the same name.
std::shared_ptr<mast::TypeReference> referenceTo(const std::string& name) {
  auto reference = std::make_shared<mast::TypeReference>();
  reference->Name = name;
  return reference;
}

// The entry point for type syntax, which calls itself through handleArrayType for components.
// Success with a null value means void, so a caller that can meet void has to test the value as
// well as the error; handleReturnArgument does.
base::Result<mast::TypePtr> handleType(transpiler& t, Context& ctx, const std::shared_ptr<jast::Type>& type) {
  if (type == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedType, base::MakeData("none")));
  if (auto p = std::dynamic_pointer_cast<jast::PrimitiveType>(type)) return handlePrimitiveType(*p);
  if (std::dynamic_pointer_cast<jast::VoidType>(type) != nullptr) return mast::TypePtr();
  if (auto a = std::dynamic_pointer_cast<jast::ArrayType>(type)) return handleArrayType(t, ctx, *a);
  if (auto c = std::dynamic_pointer_cast<jast::ClassOrInterfaceType>(type)) {
    return handleClassOrInterfaceResolveType(t, ctx, c, t.IsStubbing);
  }
  return unsupportedType(*type);
}

// Maps by width and signedness, for example char to an unsigned 16-bit character and long to a
// 64-bit integer. The results are shared model types, so no source range is set on them, unlike on
// the arrays built below.
base::Result<mast::TypePtr> handlePrimitiveType(const jast::PrimitiveType& type) {
  using P = jast::PrimitiveTypePrimitive;
  switch (type.Type) {
    case P::Boolean:
      return mast::TypePtr(mast::TypeBoolean);
    case P::Character:
      return mast::TypePtr(mast::TypeCharacterUnsigned16);
    case P::Byte:
      return mast::TypePtr(mast::TypeInteger8);
    case P::Short:
      return mast::TypePtr(mast::TypeInteger16);
    case P::Integer:
      return mast::TypePtr(mast::TypeInteger32);
    case P::Long:
      return mast::TypePtr(mast::TypeInteger64);
    case P::Float:
      return mast::TypePtr(mast::TypeFloat32);
    case P::Double:
      return mast::TypePtr(mast::TypeFloat64);
    default:
      return unsupportedType(type);
  }
}

base::Result<mast::TypePtr> handleArrayType(transpiler& t, Context& ctx, const jast::ArrayType& type) {
  // The component goes through handleType, so int[][] becomes an array of an array of 32-bit
  // integers. While stubbing, the fallback also applies at this level: an unknown Foo in Foo[]
  // gives an array of Object, not a plain Object.
  auto component = handleType(t, ctx, type.ComponentType);
  if (!component.ok()) return component.err;
  auto array = std::make_shared<mast::TypeArray>();
  array->Type = component.value;
  array->IndexType = indexType();
  array->SetCompactFileRange(t.location(ctx, type.Range));
  return mast::TypePtr(array);
}

// Turns a resolved class name into the form that declarations use: a reference by name, or a
// generic instance, passed through convertPointerTypes. resolveClassOrInterfaceType does the
// lookup; this method adds the fallback and replaces whole declarations by references to them.
base::Result<mast::TypePtr> handleClassOrInterfaceResolveType(transpiler& t, Context& ctx,
                                                              const std::shared_ptr<jast::ClassOrInterfaceType>& type,
                                                              bool useFallback) {
  if (type->Name->Identifier == "string") return mast::TypePtr(mast::TypeString32WithUCS2);
  auto resolved = resolveClassOrInterfaceType(t, ctx, type);
  if (!resolved.ok()) {
    if (!useFallback) return resolved.err;
    log::Debugf("Replacing unknown type %s with fallback %s", type->Name->Identifier,
                jast::TypeReferenceClassJavaLangObject->Name);
    // The whole type is replaced, type arguments included: if Foo is unknown, List<Foo> becomes
    // Object and not List<Object>.
    return mast::TypePtr(std::const_pointer_cast<mast::TypeReference>(jast::TypeReferenceClassJavaLangObject));
  }
  const mast::TypePtr& r = resolved.value;
  if (std::dynamic_pointer_cast<mast::TypeReference>(r) != nullptr) return convertPointerTypes(t, r);
  if (auto p = std::dynamic_pointer_cast<mast::TypeGenericParameter>(r)) {
    return convertPointerTypes(t, referenceTo(p->Name));
  }
  // These come from resolveClassOrInterfaceType, which has already passed them through
  // convertPointerTypes, so a second conversion is left out.
  if (std::dynamic_pointer_cast<mast::TypePointer>(r) != nullptr ||
      std::dynamic_pointer_cast<mast::TypeGenericInstance>(r) != nullptr) {
    return r;
  }
  if (auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(r)) {
    if (ts->TypeParameters.empty()) return convertPointerTypes(t, referenceTo(ts->Name));
    // A generic struct that arrives without arguments is given its own parameters as arguments, so
    // Box declared with a parameter T becomes Box<T>.
    auto instance = std::make_shared<mast::TypeGenericInstance>();
    instance->Type = referenceTo(ts->Name);
    instance->TypeArguments = convertTypeParametersToTypeReferences(ts->TypeParameters);
    return convertPointerTypes(t, instance);
  }
  if (auto named = std::dynamic_pointer_cast<mast::TypeNamed>(r)) {
    return convertPointerTypes(t, referenceTo(named->TypeName()));
  }
  return ErrorPtr(declarationError(errs::NewInternalError(errs::ErrNotATypeNamed, r)));
}

// Walks outward through the scopes and puts each name in front, so java.util.Map becomes
// "java/util/Map". Type arguments written on a part are dropped.
std::string resolveClassOrInterfaceTypeName(const jast::ClassOrInterfaceType& type) {
  std::string name = type.Name->Identifier;
  for (auto s = type.Scope; s != nullptr; s = s->Scope) name = s->Name->Identifier + "/" + name;
  return name;
}

// Looks a possibly qualified name up in three stages: resolve the qualifier by recursion, try the
// full name, then try the same member on the qualifier's superclasses. What is found is returned
// as a plain reference for a type parameter, otherwise as the converted type or generic instance.
base::Result<mast::TypePtr> resolveClassOrInterfaceType(transpiler& t, Context& ctx,
                                                        const std::shared_ptr<jast::ClassOrInterfaceType>& type) {
  const std::string& simpleName = type->Name->Identifier;
  std::string name = simpleName;
  mast::TypeNamedPtr qualifier;
  if (type->Scope != nullptr) {
    // There is no syntax that tells a package from a type, so a qualifier that does not resolve is
    // taken for a package and its error is dropped. For java.util.Map, "java" and then "java/util"
    // fail, and the name looked up is "java/util/Map".
    auto outer = resolveClassOrInterfaceType(t, ctx, type->Scope);
    if (!outer.ok() || outer.value == nullptr) {
      name = resolveClassOrInterfaceTypeName(*type);  // the qualifier names a package
    } else {
      auto q = qualifyingType(t, outer.value);
      if (!q.ok()) return q.err;
      qualifier = q.value;
      name = memberName(qualifier->TypeName(), simpleName);
    }
  }

  auto found = lookUp(t, name);
  if (!found.ok() && type->Scope != nullptr && qualifier != nullptr) {
    // Member types inherited through the superclasses of the qualifier.
    const ErrorPtr firstErr = found.err;
    mast::Types interfaces;
    mast::TypeNamedPtr current = qualifier;
    // Starts at the qualifier, whose own member was already missed, and tries one superclass per
    // round. Object is still searched when it is reached as a parent; the loop ends after that
    // because Object has no superclass to go to.
    while (!found.ok() && current != nullptr && current->TypeName() != "java/lang/Object") {
      auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(current);
      if (ts == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedType, current));
      // Apart from Object, a struct on this path must name its superclass first in Inherits;
      // without it the walk cannot go on.
      if (ts->Inherits.empty()) return ErrorPtr(errs::NewInternalError(errs::ErrMissingType, current));
      for (const auto& i : ts->Implements) interfaces.push_back(i);
      auto parent = mast::ResolveGenericInstanceAndStruct(*t.Scope, ts->Inherits[0]);
      if (parent.err != nullptr) return parent.err;
      current = parent.structure;
      if (current == nullptr) break;
      found = lookUp(t, memberName(current->TypeName(), simpleName));
    }
    if (!found.ok()) {
      // Interfaces are gathered on the way but not searched. If there were some, the member may
      // come from one of them, so the error names them instead of calling the type unknown.
      if (!interfaces.empty()) {
        std::string names;
        for (const auto& i : interfaces) names += (names.empty() ? "" : ", ") + i->String();
        return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedImplementsType, base::MakeData(names)));
      }
      // The first error names the member as written on the qualifier, which helps more than the
      // last superclass that was tried.
      return firstErr;
    }
  }
  if (!found.ok()) return found.err;

  const mast::TypePtr& type_ = found.value;
  auto named = std::dynamic_pointer_cast<mast::TypeNamed>(type_);
  if (named == nullptr) return ErrorPtr(declarationError(errs::NewInternalError(errs::ErrNotATypeNamed, type_)));
  // The reference stays unconverted here. As a type argument it is used as it is, while
  // handleClassOrInterfaceResolveType converts it for other uses.
  if (std::dynamic_pointer_cast<mast::TypeGenericParameter>(type_) != nullptr) {
    return mast::TypePtr(referenceTo(simpleName));
  }
  size_t count = 0;
  // Structs and enums are accepted, and an enum counts as having no type parameters. Other named
  // types are reported as unknown.
  if (auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(type_)) {
    count = ts->TypeParameters.size();
  } else if (std::dynamic_pointer_cast<mast::TypeEnum>(type_) == nullptr) {
    return ErrorPtr(errs::NewInternalError(errs::ErrUnknownType, type_));
  }
  if (count == 0) {
    // Our Enum takes no type parameter (an enum's companion inherits it
    // plain): `Enum<E>`, as in `<E extends Enum<E>>`, is the plain Enum.
    if (type->TypeArguments.has_value() && !type->TypeArguments->empty() && named->TypeName() != "java/lang/Enum") {
      return ErrorPtr(declarationError(errs::NewInternalError(ErrTooManyTypeArguments, base::MakeData(name))));
    }
    return convertPointerTypes(t, type_);
  }
  auto instance = instantiateGenericType(t, ctx, type, count, named);
  if (!instance.ok()) return instance.err;
  return convertPointerTypes(t, instance.value);
}

// Builds an instance of baseType with one argument per declared parameter, except for the diamond.
// The caller has made sure that typeParameterCount is above zero.
base::Result<mast::TypePtr> instantiateGenericType(transpiler& t, Context& ctx,
                                                   const std::shared_ptr<jast::ClassOrInterfaceType>& type,
                                                   size_t typeParameterCount, const mast::TypeNamedPtr& baseType) {
  auto instance = std::make_shared<mast::TypeGenericInstance>();
  instance->Type = referenceTo(baseType->TypeName());
  // The diamond, as in new Box<>(), keeps an argument list that is present but empty, which sets
  // it apart from a raw use. It returns before the filling loop, so no Object arguments are added.
  if (type->TypeArguments.has_value() && type->TypeArguments->empty()) {
    instance->TypeArguments.SetPresent();
    return mast::TypePtr(instance);
  }
  const size_t written = type->TypeArguments.has_value() ? type->TypeArguments->size() : 0;
  if (written > typeParameterCount) {
    return ErrorPtr(declarationError(
        errs::NewInternalError(ErrTooManyTypeArguments, base::MakeData(resolveClassOrInterfaceTypeName(*type)))));
  }
  for (size_t i = 0; i < typeParameterCount; ++i) {
    // Parameters without a written argument get Object. A raw Map with two parameters has written
    // = 0 and becomes Map<Object, Object>, marked as raw below.
    if (i >= written) {
      instance->TypeArguments.push_back(javaLangObject(t));
      continue;
    }
    const auto& argument = (*type->TypeArguments)[i];
    base::Result<mast::TypePtr> translated = mast::TypePtr();
    if (auto a = std::dynamic_pointer_cast<jast::ArrayType>(argument)) {
      translated = handleArrayType(t, ctx, *a);
    } else if (auto c = std::dynamic_pointer_cast<jast::ClassOrInterfaceType>(argument)) {
      // Calls the resolver without the fallback, so an unknown argument fails the instance and the
      // caller decides about the whole type. Bounds of wildcards go through handleType and may
      // fall back by themselves.
      translated = resolveClassOrInterfaceType(t, ctx, c);
    } else if (auto w = std::dynamic_pointer_cast<jast::WildcardType>(argument)) {
      auto wildcard = std::make_shared<mast::TypeWildcard>();
      // AncestorOf is the lower bound and DescendantOf the upper one, which is set in every case.
      // "? super Integer" gives AncestorOf Integer and DescendantOf Object; "? extends Number"
      // gives just DescendantOf Number.
      if (w->SuperType != nullptr) {
        auto lower = handleReferenceType(t, ctx, w->SuperType);
        if (!lower.ok()) return lower.err;
        wildcard->AncestorOf = lower.value;
      }
      if (w->ExtendedType != nullptr) {
        auto upper = handleReferenceType(t, ctx, w->ExtendedType);
        if (!upper.ok()) return upper.err;
        wildcard->DescendantOf = upper.value;
      } else {
        wildcard->DescendantOf = javaLangObject(t);
      }
      wildcard->SetCompactFileRange(t.location(ctx, w->Range));
      translated = mast::TypePtr(wildcard);
    } else {
      translated = unsupportedType(*argument);
    }
    if (!translated.ok()) return translated.err;
    instance->TypeArguments.push_back(translated.value);
  }
  // Raw means that no angle brackets were written. The arguments filled in above would otherwise
  // look like ones from the source.
  instance->IsRaw = !type->TypeArguments.has_value();
  instance->SetCompactFileRange(t.location(ctx, type->Range));
  return mast::TypePtr(instance);
}

// Sets just Extends on the given parameter and leaves it untouched on an error. A parameter
// without a bound extends Object, as in Java.
ErrorPtr handleTypeParameter(transpiler& t, Context& ctx, mast::TypeGenericParameter& parameter,
                             const jast::TypeParameter& javaParameter) {
  const auto& bounds = javaParameter.TypeBound;
  if (bounds.empty()) {
    parameter.Extends = javaLangObject(t);
    return nullptr;
  }
  // A bound such as "T extends A & B" is refused, since Extends holds a single type.
  if (bounds.size() > 1) {
    return errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("intersection type bound"));
  }
  auto resolved = handleClassOrInterfaceResolveType(t, ctx, bounds[0], t.IsStubbing);
  if (!resolved.ok()) return resolved.err;
  parameter.Extends = resolved.value;
  return nullptr;
}

// Keeps the order of the source. The first parameter that fails ends the work, and the ones
// already translated are discarded with it.
base::Result<mast::NodeList<mast::Variable>> handleParameters(
    transpiler& t, Context& ctx, const std::vector<std::shared_ptr<jast::Parameter>>& parameters) {
  static const modifierRow row{mast::Modifier(), {jast::ModifierKeyword::Final}, false};
  mast::NodeList<mast::Variable> out;
  for (const auto& p : parameters) {
    auto modifier = handleModifier(t, p->Modifiers, row, mast::ModifierVisibilityPublic);
    if (!modifier.ok()) return modifier.err;
    auto type = handleType(t, ctx, p->Type);
    if (!type.ok()) return type.err;
    auto v = std::make_shared<mast::Variable>();
    v->Name = p->Name->Identifier;
    v->Modifier = modifier.value;
    v->Type = type.value;
    // The syntax gives the element type alone, so the array is added here: "int... xs" becomes a
    // variadic parameter over an array of 32-bit integers, and "int[]... xs" one over an array of
    // arrays.
    if (p->IsVarArgs) {
      auto array = std::make_shared<mast::TypeArray>();
      array->Type = type.value;
      array->IndexType = indexType();
      auto variadic = std::make_shared<mast::TypeVariadicParameter>();
      variadic->Type = array;
      v->Type = variadic;
    }
    v->SetCompactFileRange(t.location(ctx, p->Range));
    out.push_back(v);
  }
  return out;
}

// Results are a list in the model: void gives an empty one, other types a single variable without
// a name.
base::Result<mast::NodeList<mast::Variable>> handleReturnArgument(transpiler& t, Context& ctx,
                                                                  const std::shared_ptr<jast::Type>& type) {
  auto translated = handleType(t, ctx, type);
  if (!translated.ok()) return translated.err;
  mast::NodeList<mast::Variable> out;
  if (translated.value == nullptr) return out;
  auto v = std::make_shared<mast::Variable>();
  v->Type = translated.value;
  out.push_back(v);
  return out;
}

// Used for the bounds of wildcards. Primitives and arrays are refused, so "? extends int[]" is an
// error here although "List<int[]>" is accepted as a type argument.
base::Result<mast::TypePtr> handleReferenceType(transpiler& t, Context& ctx, const std::shared_ptr<jast::Type>& type) {
  if (std::dynamic_pointer_cast<jast::ClassOrInterfaceType>(type) == nullptr) {
    return ErrorPtr(type == nullptr ? errs::NewInternalError(errs::ErrUnsupportedType) : unsupportedType(*type));
  }
  return handleType(t, ctx, type);
}

}  // namespace quillmark::language::java::symbol
