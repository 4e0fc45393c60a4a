// The start-up tables of the Go support.
#include "language/golang/ast/types.h"

#include <re2/re2.h>

#include "model/ast/types.h"

namespace quillmark::language::golang::ast {

namespace {

// Ties Go's basic type names to model types. The two name references, TypeInt and TypeUInt, are
// made at start-up from plain strings, while the tables and the pattern are made on their first
// call. "int" therefore maps to TypeInt, a reference that resolves to the 64-bit integer only
// through the alias table's entry of the same name. First use the primitive table after this
// unit's start-up, since it copies TypeInt and TypeUInt as they are then.
model::ast::TypeReferencePtr NewReference(const char* name) {
  auto r = std::make_shared<model::ast::TypeReference>();
  r->Name = name;
  return r;
}

std::shared_ptr<model::ast::TypeAlias> NewAlias(const char* name, model::ast::TypePtr type) {
  auto a = std::make_shared<model::ast::TypeAlias>();
  a->Name = name;
  a->Type = std::move(type);
  return a;
}

}  // namespace

const model::ast::TypeReferencePtr TypeInt = NewReference("int");
const model::ast::TypeReferencePtr TypeUInt = NewReference("uint");
const model::ast::TypePrimitivePtr& IndexType() { return model::ast::TypeInteger64; }

// Function-local statics: the model's predefined types live in another
// translation unit, so a namespace-scope table could be filled before them.
const std::map<std::string, model::ast::TypePtr>& GoPrimitiveTypeToSymbolicType() {
  using namespace model::ast;
  // Never deleted, so references handed out stay valid while other static objects are destroyed at
  // exit.
  static const auto* table = new std::map<std::string, TypePtr>{
      {"bool", TypeBoolean},
      {"byte", TypeCharacterUnsigned8},
      {"rune", TypeCharacter32},
      {"int", TypeInt},
      {"int8", TypeInteger8},
      {"int16", TypeInteger16},
      {"int32", TypeInteger32},
      {"int64", TypeInteger64},
      {"uint", TypeUInt},
      {"uint8", TypeIntegerUnsigned8},
      {"uint16", TypeIntegerUnsigned16},
      {"uint32", TypeIntegerUnsigned32},
      {"uint64", TypeIntegerUnsigned64},
      {"float32", TypeFloat32},
      {"float64", TypeFloat64},
      {"string", TypeString64WithUTF8},
  };
  return *table;
}

const std::map<std::string, std::shared_ptr<model::ast::TypeAlias>>& DefaultTypeAliases() {
  static const auto* table = new std::map<std::string, std::shared_ptr<model::ast::TypeAlias>>{
      {"int", NewAlias("int", model::ast::TypeInteger64)},
      {"uint", NewAlias("uint", model::ast::TypeIntegerUnsigned64)},
  };
  return *table;
}

const re2::RE2& rePackageStatement() {
  // Compiled once; RE2 matching does not change the object, so threads may share it.
  static const auto* re = new re2::RE2("(?m)^package (.+?)$");
  return *re;
}

}  // namespace quillmark::language::golang::ast
