// Type identifiers and the pointer fitting of the SMT-LIB encoding.
#include "symbolicexecution/smtlib_types.h"

#include "base/error.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/enums.h"
#include "model/ast/resolve.h"
#include "model/errors/errors.h"
#include "model/smtlib/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace smtlib = model::smtlib;

namespace {

// Builds the identifier by recursion: composite types join the identifiers of their parts with
// underscores, so a map from string to a dynamic array of int32 indexed by int64 gives
// "@Map_string0_@Slice_int64_int32". Every entry point below ends here, and a null or unnameable
// part anywhere inside raises for the whole type.
std::string typeID(const ast::TypePtr& typ) {
  if (typ != nullptr) {
    switch (typ->KindId()) {
      case ast::NodeKind::TypeMap: {
        const auto& m = dynamic_cast<const ast::TypeMap&>(*typ);
        return "@Map_" + typeID(m.KeyType) + "_" + typeID(m.ValueType);
      }
      case ast::NodeKind::TypeArray: {
        const auto& a = dynamic_cast<const ast::TypeArray&>(*typ);
        // Only whether Size is zero matters, not its value: arrays of 3 and of 5 elements with
        // equal index and element types share one identifier.
        return std::string(a.Size != 0 ? "@Array" : "@Slice") + "_" + typeID(a.IndexType) + "_" + typeID(a.Type);
      }
      case ast::NodeKind::TypeAlias:
        // The alias's own name is dropped here; it survives only behind a pointer, where the name
        // is taken without looking through the alias.
        return typeID(dynamic_cast<const ast::TypeAlias&>(*typ).Type);
      case ast::NodeKind::TypePrimitive: {
        const auto& p = dynamic_cast<const ast::TypePrimitive&>(*typ);
        return std::string(ast::Text(p.Kind)) + std::to_string(p.Size);
      }
      case ast::NodeKind::TypePointer: {
        // A pointer to an unnamed type gets a name of its own: "@T" alone
        // would give *int and *string one Any constructor.
        const auto& p = dynamic_cast<const ast::TypePointer&>(*typ);
        std::string name = p.TypeName();
        if (name.empty()) return "@Pointer_" + typeID(p.Type);
        return "@T" + name;
      }
      default:
        // Structs and unresolved references end up here and are identified by name alone, so their
        // fields are never walked.
        if (auto named = std::dynamic_pointer_cast<ast::TypeNamed>(typ)) return "@T" + named->TypeName();
        break;
    }
  }
  // Reached by a null type, which skips the switch, and by kinds without a name. Raise throws, so
  // no value is returned after it.
  base::Raise(model::errors::NewInternalError(nullptr, typ));
}

}  // namespace

smtlib::TermPtr smtLibv2TypeID(const ast::TypePtr& typ) { return smtlib::Symbol(typeID(typ)); }

std::string smtLibv2TypeIDString(const ast::TypePtr& typ) { return typeID(typ); }

// Must give the same text as the array case of typeID, since both name the same type; this form
// serves callers that hold the array itself and no shared pointer to it.
std::string smtLibv2TypeSliceString(const ast::TypeArray& arrayType) {
  return std::string(arrayType.Size != 0 ? "@Array" : "@Slice") + "_" + typeID(arrayType.IndexType) + "_" +
         typeID(arrayType.Type);
}

std::string smtLibv2TypeMapString(const ast::TypeMap& mapType) {
  return "@Map_" + typeID(mapType.KeyType) + "_" + typeID(mapType.ValueType);
}

smtlib::TermPtr smtLibv2TypeSlice(const ast::TypeArray& arrayType) {
  return smtlib::Symbol(smtLibv2TypeSliceString(arrayType));
}

smtlib::TermPtr smtLibv2TypeMap(const ast::TypeMap& mapType) { return smtlib::Symbol(smtLibv2TypeMapString(mapType)); }

namespace {

// A null type is simply no interface: the cast of a null pointer yields null.
bool isInterfaceType(const ast::TypePtr& typ) {
  const auto* s = dynamic_cast<const ast::TypeStruct*>(typ.get());
  return s != nullptr && s->IsInterface();
}

}  // namespace

// References and aliases fall to the default and answer false even when they stand for a map, so a
// caller that needs the real type must resolve it first.
bool isPointerLike(const ast::TypePtr& typ) {
  if (typ == nullptr) return false;
  switch (typ->KindId()) {
    case ast::NodeKind::TypeMap:
    case ast::NodeKind::TypePointer:
      return true;
    case ast::NodeKind::TypeArray:
      return !dynamic_cast<const ast::TypeArray&>(*typ).IsStatic();
    case ast::NodeKind::TypeStruct:
      return dynamic_cast<const ast::TypeStruct&>(*typ).IsInterface();
    default:
      return false;
  }
}

// The passed type decides only for selects and indexes; variables answer by their own declared
// type, and a null literal is a pointer whatever the type.
bool isAssignableToPointer(const ast::ExpressionPtr& e, const ast::TypePtr& typ) {
  if (e == nullptr) return false;
  switch (e->KindId()) {
    case ast::NodeKind::Variable:
      return isPointerLike(dynamic_cast<const ast::Variable&>(*e).Type);
    case ast::NodeKind::VariableReference:
      return isPointerLike(dynamic_cast<const ast::VariableReference&>(*e).Type);
    case ast::NodeKind::Nil:
      return true;
    case ast::NodeKind::ExpressionUnary: {
      const auto& u = dynamic_cast<const ast::ExpressionUnary&>(*e);
      if (u.Operator != ast::ExpressionUnaryOperatorKind::Keys) return false;
      auto composite = std::dynamic_pointer_cast<ast::LiteralComposite>(u.X);
      return composite == nullptr || composite->Type == nullptr ||
             composite->Type->KindId() != ast::NodeKind::TypeMap;
    }
    case ast::NodeKind::ExpressionCast: {
      const auto& c = dynamic_cast<const ast::ExpressionCast&>(*e);
      // The cast's target replaces the passed type, so a field select under a cast is judged by
      // what it is cast to.
      return isAssignableToPointer(c.X, c.Type);
    }
    case ast::NodeKind::ExpressionSelect:
    case ast::NodeKind::ExpressionIndex:
      return isPointerLike(typ);
    default:
      return false;
  }
}

ast::ExpressionPtr addOrRemovePointerTypesForSMTEncoding(const ast::TypePtr& desired, const ast::ExpressionPtr& e,
                                                         const ast::TypePtr& eType) {
  bool wanted = isPointerLike(desired);
  // A value of an interface type already is a pointer (null stays null when
  // an object is converted to its interface).
  bool pointer = (eType != nullptr && (eType->KindId() == ast::NodeKind::TypePointer || isInterfaceType(eType))) ||
                 isAssignableToPointer(e, eType);
  // On agreement the very same node comes back, unwrapped. Otherwise exactly one operator is added
  // around it: an int32 variable wanted as a pointer to int32 becomes its reference.
  if (wanted == pointer) return e;
  auto u = std::make_shared<ast::ExpressionUnary>();
  u->Operator = wanted ? ast::ExpressionUnaryOperatorKind::Reference : ast::ExpressionUnaryOperatorKind::Dereference;
  u->X = e;
  return u;
}

// The expression must not be null, as it is asked for its type at once.
ast::ExpressionPtr addOrRemovePointerTypesForSMTEncodingByExpressionType(ast::Scope& scope,
                                                                         const ast::TypePtr& desired,
                                                                         const ast::ExpressionPtr& e) {
  auto t = e->ExpressionType(scope);
  if (t.err) base::Raise(t.err);
  // A cast names its type unresolved: an interface shows only once resolved.
  if (t.value != nullptr && t.value->KindId() == ast::NodeKind::TypeReference) {
    auto resolved = ast::ResolveReferencesAndAliases(scope, t.value);
    // A failed resolution is not raised, and a reference that resolves to anything but an
    // interface is passed on unresolved below.
    if (!resolved.err && resolved.value != nullptr && isInterfaceType(resolved.value)) {
      return addOrRemovePointerTypesForSMTEncoding(desired, e, resolved.value);
    }
  }
  return addOrRemovePointerTypesForSMTEncoding(desired, e, t.value);
}

}  // namespace quillmark::symbolicexecution
