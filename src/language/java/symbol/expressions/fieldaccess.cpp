// Field access and multi-dimensional array allocation.
//
// A Java name or field access does not say what it denotes; the scope
// decides: a local variable, a member of this or of an enclosing instance
// (through the chain of "@@outer" fields), a static field, a type, a member
// of a package, an enum constant, or the length of an array or string.
//
// The model allocates one array at a time, so new T[a][b]... becomes the call
// of a function literal that allocates the tree of arrays level by level;
// the dimension expressions are its arguments and run once each, in order,
// before any array is made.
#include "language/java/ast/names.h"
#include "language/java/symbol/conversions/conversion_nodes.h"
#include "language/java/symbol/conversions/conversions.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/tables.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/package.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/temporary.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = quillmark::model::errors;
using base::PrettyValue;

namespace {

using U = mast::ExpressionUnaryOperatorKind;
using B = mast::ExpressionBinaryOperatorKind;

PrettyValue prettyOf(const mast::NodePtr& n) { return n == nullptr ? PrettyValue::Nil() : n->ToPretty(); }

base::DataPtr dataOf(std::vector<PrettyValue> values) {
  return base::MakeData(PrettyValue::List("[]interface {}", std::move(values)));
}

mast::ExpressionPtr withRange(mast::ExpressionPtr e, const mast::location::CompactFileRange& range) {
  e->CompactFileRange = range;
  return e;
}

mast::ExpressionPtr identifierAt(std::string name, const mast::location::CompactFileRange& range) {
  return withRange(mast::NewIdentifier(std::move(name)), range);
}

// Leaves the scope of a generic instance on every path.
struct genericInstanceScope {
  mast::Scope& scope;
  std::shared_ptr<mast::TypeGenericInstance> instance;
  ~genericInstanceScope() {
    if (instance != nullptr) instance->ScopeExit(scope);
  }
};

// The member of a package named by its qualified name.
base::Result<mast::ExpressionPtr> packageMember(const mast::Package& pkg, const std::string& qualifier,
                                                const std::string& field,
                                                const mast::location::CompactFileRange& range) {
  const std::string name = qualifier.empty() ? field : qualifier + "/" + field;
  mast::LoadDeferredPackage(pkg);
  for (const auto& d : pkg.Declarations) {
    if (d != nullptr && d->DeclarationName() == name) return identifierAt(name, range);
  }
  return problemOf(errs::ErrUnknownType, dataOf({PrettyValue::String(pkg.Path), PrettyValue::String(field)}));
}

base::Result<mast::ExpressionPtr> enumAccess(transpiler& t, const mast::TypeEnum& e, const mast::ExpressionPtr& element,
                                             const std::string& field, const mast::location::CompactFileRange& range) {
  if (auto u = std::dynamic_pointer_cast<mast::ExpressionUnary>(element); u != nullptr && u->Operator != U::Reference) {
    return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedOperator, u));
  }
  if (auto id = std::dynamic_pointer_cast<mast::Identifier>(element)) {
    // An enum declared in the body of an enum lives in the companion.
    const std::string companion = jast::EnumCompanionName(id->Name);
    const std::string nested = companion.empty() ? field : companion + "//" + field;
    if (std::dynamic_pointer_cast<mast::TypeEnum>(t.Scope->Get(nested)) != nullptr) {
      return identifierAt(nested, range);
    }
    if (std::dynamic_pointer_cast<mast::Type>(t.Scope->Get(id->Name)) != nullptr) {
      auto constant = mast::NewUnary(U::Reference, enumValue(e.Name, field));
      return withRange(constant, range);
    }
  }
  return withRange(selectOf(element, field), range);
}

// A constant named inside its enum (LOW rather than Level.LOW) reaches
// the companion's static field of that name; it is the enum's value, as
// the qualified name gives it. Any other static field stays as found.
base::Result<mast::ExpressionPtr> enumConstantOfCompanion(transpiler& t, const mast::ExpressionPtr& found,
                                                          const mast::location::CompactFileRange& range) {
  auto id = std::dynamic_pointer_cast<mast::Identifier>(found);
  if (id == nullptr) return found;
  const size_t split = id->Name.rfind("//");
  if (split == std::string::npos) return found;
  auto companion = std::dynamic_pointer_cast<mast::TypeStruct>(t.Scope->Get(id->Name.substr(0, split)));
  if (companion == nullptr || !isEnumCompanion(*companion)) return found;
  auto e = std::dynamic_pointer_cast<mast::TypeEnum>(t.Scope->Get(jast::EnumName(companion->Name)));
  const std::string constant = id->Name.substr(split + 2);
  if (e == nullptr || !e->Enumerators.has_value() || e->Enumerators->count(constant) == 0) return found;
  return withRange(mast::NewUnary(U::Reference, enumValue(e->Name, constant)), range);
}

// Whether a package of the translation's scope has a path below name.
bool isPackageRoot(const transpiler& t, const std::string& name) {
  const std::string prefix = name + "/";
  auto it = t.Packages.lower_bound(prefix);
  return it != t.Packages.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

base::Result<mast::ExpressionPtr> structAccess(transpiler& t, const mast::TypeStructPtr& s,
                                               const mast::ExpressionPtr& element, const std::string& field,
                                               const mast::location::CompactFileRange& range) {
  // A field that shares its name with a nested type is declared with "!".
  const std::string member = t.overloadsType(s, mast::FunctionName(field)) ? field + "!" : field;
  auto access = s->ExpressionMemberAccess(*t.Scope, element, member, range);
  if (!access.ok() || access.value != nullptr) return access;
  access = s->ExpressionStaticFieldAccess(*t.Scope, member, range);
  if (!access.ok()) return access;
  if (access.value != nullptr) return enumConstantOfCompanion(t, access.value, range);

  auto elementType = mast::ResolveExpressionType(*t.Scope, element);
  if (!elementType.ok()) return elementType.err;
  if (elementType.value != nullptr && t.outerTypeOfInnerClass(elementType.value) != nullptr) {
    return desugarFieldAccess(t, selectOf(element, std::string(jast::OuterIdentifier)), member, range);
  }

  const std::string packagePath = s->Name.empty() ? field : s->Name + "/" + field;
  const std::string nestedType = s->Name.empty() ? field : s->Name + "//" + field;
  for (const auto& d : s->Declarations) {
    if (auto pkg = std::dynamic_pointer_cast<mast::Package>(d); pkg != nullptr && pkg->Path == packagePath) {
      return identifierAt(packagePath, range);
    }
    if (auto named = std::dynamic_pointer_cast<mast::TypeNamed>(d);
        named != nullptr && named->TypeName() == nestedType) {
      return identifierAt(nestedType, range);
    }
  }
  if (t.Scope->Get(field) != nullptr) return identifierAt(field, range);
  return problemOf(errs::ErrUnknownField, dataOf({prettyOf(element), s->ToPretty(), PrettyValue::String(field)}));
}

}  // namespace

base::Result<mast::ExpressionPtr> desugarFieldAccess(transpiler& t, const mast::ExpressionPtr& element,
                                                     const std::string& field,
                                                     const mast::location::CompactFileRange& nodeRange) {
  mast::ExpressionPtr on = element;
  if (on == nullptr) {
    mast::NodePtr found = t.Scope->Get(field);
    if (auto v = std::dynamic_pointer_cast<mast::Variable>(found)) {
      return enumConstantOfCompanion(t, identifierAt(v->Name, nodeRange), nodeRange);
    }
    mast::NodePtr self = t.Scope->Get(std::string(jast::ThisIdentifier->Name));
    // A static import of a library field our model lacks refuses the read,
    // unless a field of this object has the name.
    if (auto refused = found == nullptr ? unmodelledStaticImport(*t.Scope, field) : nullptr) {
      if (std::dynamic_pointer_cast<mast::Variable>(self) == nullptr) return refused;
      auto member = desugarFieldAccess(t, mast::InSlot(jast::ThisIdentifier), field, nodeRange);
      if (member.ok()) return member;
      return refused;
    }
    // The first name of a qualified name whose packages a library binds by
    // their whole paths ("java" of java.util.Objects), unless a member of
    // the class has that name.
    const bool packageRoot = found == nullptr && isPackageRoot(t, field);
    if (self == nullptr) {
      // A static context: a type, a function or a package by its name.
      if (found != nullptr || packageRoot) return identifierAt(field, nodeRange);
      return problemOf(errs::ErrUnknownIdentifier, base::MakeData(field));
    }
    if (std::dynamic_pointer_cast<mast::Variable>(self) == nullptr) return problemOf(errs::ErrNotAVariable, self);
    on = mast::InSlot(jast::ThisIdentifier);
    if (packageRoot) {
      auto member = desugarFieldAccess(t, on, field, nodeRange);
      if (member.ok()) return member;
      return identifierAt(field, nodeRange);
    }
  }

  if (auto id = std::dynamic_pointer_cast<mast::Identifier>(on)) {
    mast::NodePtr named = t.Scope->Get(id->Name);
    if (named == nullptr || std::dynamic_pointer_cast<mast::Package>(named) != nullptr) {
      // A qualified name walks down the packages: a library's packages are
      // bound by their whole paths, with no node for a prefix ("java").
      const std::string subpackage = id->Name + "/" + field;
      if (std::dynamic_pointer_cast<mast::Package>(t.Scope->Get(subpackage)) != nullptr) {
        return identifierAt(subpackage, nodeRange);
      }
    }
    if (named == nullptr) return problemOf(errs::ErrUnknownIdentifier, base::MakeData(id->Name));
    if (auto pkg = std::dynamic_pointer_cast<mast::Package>(named))
      return packageMember(*pkg, id->Name, field, nodeRange);
  }

  auto type = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, on);
  if (!type.ok()) return type.err;
  genericInstanceScope instanceScope{*t.Scope, nullptr};
  mast::TypePtr resolved = type.value;
  if (auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(resolved)) {
    if (auto err = instance->ScopeVisit(*t.Scope)) return err;
    instanceScope.instance = instance;
    auto generic = mast::ResolveReferencesAndPointers(*t.Scope, instance->Type);
    if (!generic.ok()) return ErrorPtr(errs::NewInternalError(generic.err, instance->Type));
    resolved = generic.value;
  }

  if (auto e = std::dynamic_pointer_cast<mast::TypeEnum>(resolved)) return enumAccess(t, *e, on, field, nodeRange);
  if (std::dynamic_pointer_cast<mast::TypeArray>(resolved) != nullptr) {
    if (field != "length") {
      return problemOf(errs::ErrUnknownField, dataOf({prettyOf(on), PrettyValue::String(field)}));
    }
    ensuredReceiver checked = ensureNotNil(t, on);
    if (checked.err != nullptr) return checked.err;
    return withRange(mast::NewUnary(U::Length, checked.expression), nodeRange);
  }
  if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(resolved)) return structAccess(t, s, on, field, nodeRange);
  if (auto p = std::dynamic_pointer_cast<mast::TypePrimitive>(resolved);
      p != nullptr && p->Kind == mast::TypePrimitiveKind::String) {
    if (field != "length") {
      return problemOf(errs::ErrUnknownField, dataOf({prettyOf(on), PrettyValue::String(field)}));
    }
    return withRange(mast::NewUnary(U::Length, on), nodeRange);
  }
  return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedType, resolved));
}

namespace {

mast::ExpressionPtr indexedName(const char* prefix, size_t level) {
  return mast::NewIdentifier(std::string(prefix) + std::to_string(level));
}

mast::ExpressionPtr integerLiteral(const char* value) {
  return mast::InSlot(mast::NewLiteralInteger(mast::TypeInteger32, value));
}

// The statements that fill target, of type type, for the level and the
// dimensions that remain: a sized level is made and each of its elements
// filled in a counting loop, a level without size stays nil, and the
// elements of the last level get their zero value.
base::Result<mast::StatementBlockPtr> createMultidimensionalArrayMakeRecursive(transpiler& t,
                                                                               const mast::ExpressionPtr& target,
                                                                               size_t level, const mast::TypePtr& type,
                                                                               const mast::Expressions& dimensions,
                                                                               size_t nextDimension) {
  auto block = std::make_shared<mast::StatementBlock>();
  auto array = std::dynamic_pointer_cast<mast::TypeArray>(type);
  if (array == nullptr) {
    auto zero = mast::ZeroValue(*t.Scope, type);
    if (!zero.ok()) return zero.err;
    block->List.push_back(mast::NewAssignment(target, zero.value));
    return block;
  }
  if (nextDimension >= dimensions.size()) {
    block->List.push_back(mast::NewAssignment(target, mast::InSlot(mast::defaultNil)));
    return block;
  }
  auto make = std::make_shared<mast::Make>();
  make->Type = type;
  make->Length = indexedName("@@qmk_n", level);
  block->List.push_back(mast::NewAssignment(target, make));

  // Rows without a size are null, as a made array's elements already are:
  // no loop sets them (new int[54][] would count 54 iterations).
  if (nextDimension + 1 >= dimensions.size() && std::dynamic_pointer_cast<mast::TypeArray>(array->Type) != nullptr) {
    return block;
  }

  auto counter = std::make_shared<mast::StatementDeclaration>();
  counter->Name.push_back("@@qmk_i" + std::to_string(level));
  counter->Type.push_back(indexType());
  counter->Value.push_back(integerLiteral("0"));
  block->List.push_back(counter);

  auto element = std::make_shared<mast::ExpressionIndex>();
  element->Element = target;
  element->Index = indexedName("@@qmk_i", level);
  auto body = createMultidimensionalArrayMakeRecursive(t, element, level + 1, array->Type, dimensions,
                                                       nextDimension + 1);
  if (!body.ok()) return body.err;
  auto loop = std::make_shared<mast::StatementLoop>();
  loop->PreCondition = mast::NewBinary(B::Less, indexedName("@@qmk_i", level), indexedName("@@qmk_n", level));
  loop->Post = mast::NewAssignment(indexedName("@@qmk_i", level),
                                   mast::NewBinary(B::Add, indexedName("@@qmk_i", level), integerLiteral("1")));
  loop->Body = body.value;
  block->List.push_back(loop);
  return block;
}

}  // namespace

base::Result<mast::ExpressionPtr> createMultidimensionalArrayMake(transpiler& t, Context& ctx,
                                                                  const mast::TypePtr& arrayType,
                                                                  const mast::Expressions& dimensions,
                                                                  const std::optional<jast::Range>& range) {
  const std::string out = "@@qmk_out";
  auto declaration = std::make_shared<mast::StatementDeclaration>();
  declaration->Name.push_back(out);
  declaration->Type.push_back(arrayType);
  declaration->Value.push_back(mast::InSlot(mast::defaultNil));

  auto f = std::make_shared<mast::Function>();
  f->Body = std::make_shared<mast::StatementBlock>();
  f->Body->List.push_back(declaration);
  auto fill = createMultidimensionalArrayMakeRecursive(t, mast::NewIdentifier(out), 0, arrayType, dimensions, 0);
  if (!fill.ok()) return fill.err;
  for (auto& s : fill.value->List) f->Body->List.push_back(s);
  auto ret = std::make_shared<mast::StatementReturn>();
  ret->Returns.push_back(mast::NewIdentifier(out));
  f->Body->List.push_back(ret);

  for (size_t i = 0; i < dimensions.size(); ++i) {
    auto parameter = std::make_shared<mast::Variable>();
    parameter->Name = "@@qmk_n" + std::to_string(i);
    parameter->Type = indexType();
    f->Parameters.push_back(parameter);
  }
  auto result = std::make_shared<mast::Variable>();
  result->Type = arrayType;
  f->Returns.push_back(result);

  auto call = std::make_shared<mast::Call>();
  call->Function = f;
  for (const auto& d : dimensions) call->Arguments.push_back(d);
  call->CompactFileRange = t.location(ctx, range);
  return mast::ExpressionPtr(call);
}

}  // namespace quillmark::language::java::symbol
