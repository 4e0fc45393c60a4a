// The Java code builder: unit bookkeeping and the model-to-Java conversions.
#include "language/java/ast/generator.h"

#include <cstdio>
#include <utility>

#include "base/strconv.h"
#include "language/java/ast/names.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {

namespace mast = model::ast;
using base::ErrorPtr;
using model::errors::NewInternalError;

namespace {

std::shared_ptr<Modifier> keyword(ModifierKeyword k) {
  auto m = std::make_shared<Modifier>();
  m->Keyword = k;
  return m;
}

std::shared_ptr<ClassOrInterfaceType> classType(std::string name) {
  auto t = std::make_shared<ClassOrInterfaceType>();
  t->Name = std::make_shared<SimpleName>();
  t->Name->Identifier = std::move(name);
  return t;
}

// The Java primitive type of a predefined model primitive type; null for
// the others (the string type is a class in Java).
std::shared_ptr<PrimitiveType> javaPrimitive(const mast::TypePrimitive& p) {
  static const auto* table = new std::map<PrimitiveKey, PrimitiveTypePrimitive>{
      {PrimitiveKey::Of(*mast::TypeBoolean), PrimitiveTypePrimitive::Boolean},
      {PrimitiveKey::Of(*mast::TypeCharacterUnsigned16), PrimitiveTypePrimitive::Character},
      {PrimitiveKey::Of(*mast::TypeFloat32), PrimitiveTypePrimitive::Float},
      {PrimitiveKey::Of(*mast::TypeFloat64), PrimitiveTypePrimitive::Double},
      {PrimitiveKey::Of(*mast::TypeInteger8), PrimitiveTypePrimitive::Byte},
      {PrimitiveKey::Of(*mast::TypeInteger16), PrimitiveTypePrimitive::Short},
      {PrimitiveKey::Of(*mast::TypeInteger32), PrimitiveTypePrimitive::Integer},
      {PrimitiveKey::Of(*mast::TypeInteger64), PrimitiveTypePrimitive::Long},
  };
  auto it = table->find(PrimitiveKey::Of(p));
  if (it == table->end()) return nullptr;
  auto t = std::make_shared<PrimitiveType>();
  t->Type = it->second;
  return t;
}

// An enum companion inherits exactly one type, "java/lang/Enum", maybe
// behind a pointer.
bool isEnumCompanion(const mast::TypeStruct& s) {
  if (s.Inherits.size() != 1) return false;
  auto reference = std::dynamic_pointer_cast<mast::TypeReference>(mast::ResolvePointer(s.Inherits[0]));
  return reference != nullptr && reference->Name == "java/lang/Enum";
}

std::string hex4(uint32_t code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
  return buffer;
}

// The char literal text of a quoted source form ('a', '\n', '\x41', 'é').
std::string quotedCharacter(const std::string& text) {
  const std::string inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
  if (inner.empty()) return inner;
  const auto c = static_cast<unsigned char>(inner[0]);
  if (c >= 0x20 && c <= 0x7e) {
    // Escapes Java lacks become \u escapes of the character they stand for.
    if (inner == "\\a") return hex4(7);
    if (inner == "\\v") return hex4(11);
    if (inner.size() == 4 && inner[1] == 'x') {
      auto code = base::ParseInt(inner.substr(2), 16, 32);
      if (code.ok()) return hex4(static_cast<uint32_t>(code.value));
    }
    return inner;
  }
  const auto decoded = base::DecodeRuneInString(inner);
  return hex4(static_cast<uint32_t>(decoded.rune));
}

}  // namespace

std::shared_ptr<Generator> NewGenerator(std::string cachePath, std::shared_ptr<mast::Scope> scope,
                                        std::shared_ptr<model::ProjectConfigurationTestGeneration> configuration,
                                        std::shared_ptr<MockGenerator> mockGenerator) {
  auto g = std::make_shared<Generator>();
  g->CachePath = std::move(cachePath);
  g->Scope = scope != nullptr ? std::move(scope)
                              : std::make_shared<mast::Scope>(mast::NewScopeWithOverloadedFunctions());
  g->ProjectConfiguration = configuration != nullptr ? std::move(configuration)
                                                     : std::make_shared<model::ProjectConfigurationTestGeneration>();
  g->CompilationUnit = std::make_shared<ast::CompilationUnit>();
  if (mockGenerator != nullptr) {
    mockGenerator->SetGenerator(*g);
    g->MockGenerator = std::move(mockGenerator);
  }
  return g;
}

void Generator::SetPackage(const std::string& fqn) {
  if (fqn.empty()) return;
  std::shared_ptr<Name> name;
  std::size_t start = 0;
  while (true) {
    const auto dot = fqn.find('.', start);
    auto part = std::make_shared<Name>();
    part->Qualifier = std::move(name);
    part->Identifier = fqn.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    name = std::move(part);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  auto declaration = std::make_shared<PackageDeclaration>();
  declaration->Name = std::move(name);
  CompilationUnit->PackageDeclaration = std::move(declaration);
}

void Generator::AddImportDeclaration(const std::shared_ptr<ImportDeclaration>& imp) {
  for (const auto& existing : CompilationUnit->Imports) {
    if (Equal(*existing, *imp)) return;
  }
  CompilationUnit->Imports.push_back(imp);
}

std::vector<std::shared_ptr<Modifier>> Generator::ConvertToJavaModifier(mast::Modifier modifier) const {
  std::vector<std::shared_ptr<Modifier>> out;
  const uint32_t bits = modifier;
  if ((bits & mast::ModifierVisibilityPrivate) != 0) out.push_back(keyword(ModifierKeyword::Private));
  if ((bits & mast::ModifierVisibilityInherited) != 0) out.push_back(keyword(ModifierKeyword::Protected));
  if ((bits & (mast::ModifierVisibilityPackagePrivate | mast::ModifierVisibilityPrivate)) == 0) {
    out.push_back(keyword(ModifierKeyword::Public));
  }
  if ((bits & mast::ModifierAbstract) != 0) out.push_back(keyword(ModifierKeyword::Abstract));
  if ((bits & mast::ModifierStatic) != 0) out.push_back(keyword(ModifierKeyword::Static));
  if ((bits & mast::ModifierFinal) != 0) out.push_back(keyword(ModifierKeyword::Final));
  if ((bits & mast::ModifierNative) != 0) out.push_back(keyword(ModifierKeyword::Native));
  return out;
}

base::Result<TypePtr> Generator::ConvertTypeToJavaType(const mast::TypePtr& typ) {
  // The class type with the converted types as its type arguments; the
  // first failure ends the conversion.
  auto withTypeArguments = [this](std::shared_ptr<ClassOrInterfaceType> result,
                                  const auto& types) -> base::Result<TypePtr> {
    result->TypeArguments.emplace();
    for (const auto& t : types) {
      auto argument = ConvertTypeToJavaType(t);
      if (!argument.ok()) return argument.err;
      result->TypeArguments->push_back(argument.value);
    }
    return TypePtr(result);
  };
  if (typ == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType));
  switch (typ->KindId()) {
    case mast::NodeKind::TypeReference: {
      auto found = Scope->GetType(std::dynamic_pointer_cast<mast::TypeReference>(typ)->Name);
      if (!found.ok()) {
        return ErrorPtr(model::errors::NewCompoundError(model::errors::ErrUnresolvedType, typ, found.err));
      }
      return ConvertTypeToJavaType(found.value);
    }
    case mast::NodeKind::TypeEnum:
      return TypePtr(
          classType(ConvertPackagePathToJavaPackagePath(std::dynamic_pointer_cast<mast::TypeEnum>(typ)->Name)));
    case mast::NodeKind::TypeArray: {
      auto element = ConvertTypeToJavaType(std::dynamic_pointer_cast<mast::TypeArray>(typ)->Type);
      if (!element.ok()) return element.err;
      auto array = std::make_shared<ArrayType>();
      array->ComponentType = element.value;
      return TypePtr(array);
    }
    case mast::NodeKind::TypeGenericParameter: {
      auto parameter = std::dynamic_pointer_cast<mast::TypeGenericParameter>(typ);
      auto bound = Scope->GetType(parameter->Name);
      if (!bound.ok()) return bound.err;
      // A level that binds the parameter to itself gives no Java type.
      if (bound.value == typ || bound.value->KindId() == mast::NodeKind::TypeGenericParameter) {
        return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType, typ));
      }
      return ConvertTypeToJavaType(bound.value);
    }
    case mast::NodeKind::TypePointer:
      return ConvertTypeToJavaType(std::dynamic_pointer_cast<mast::TypePointer>(typ)->Type);
    case mast::NodeKind::TypeStruct: {
      auto s = std::dynamic_pointer_cast<mast::TypeStruct>(typ);
      auto result = classType(ConvertPackagePathToJavaPackagePath(isEnumCompanion(*s) ? EnumName(s->Name) : s->Name));
      if (s->TypeParameters.empty()) return TypePtr(result);
      return withTypeArguments(result, s->TypeParameters);
    }
    case mast::NodeKind::TypePrimitive: {
      const auto& p = dynamic_cast<const mast::TypePrimitive&>(*typ);
      if (auto primitive = javaPrimitive(p)) return TypePtr(primitive);
      if (PrimitiveKey::Of(p) == PrimitiveKey::Of(*mast::TypeString32WithUCS2)) return TypePtr(classType("String"));
      return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType, typ));
    }
    case mast::NodeKind::TypeGenericInstance: {
      auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(typ);
      auto named = std::dynamic_pointer_cast<mast::TypeNamed>(mast::ResolvePointer(instance->Type));
      if (named == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrNotATypeNamed, typ));
      return withTypeArguments(classType(ConvertPackagePathToJavaPackagePath(named->TypeName())),
                               instance->TypeArguments);
    }
    default:
      return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType, typ));
  }
}

LiteralResult Generator::Literal(const ExpressionPtr& element, const mast::TypePtr& typ,
                                 const mast::ExpressionPtr& value) {
  auto fail = [](ErrorPtr err) { return LiteralResult{{}, nullptr, {}, std::move(err)}; };
  auto single = [](ExpressionPtr e) { return LiteralResult{{}, std::move(e), {}, nullptr}; };
  if (typ == nullptr) return fail(NewInternalError(model::errors::ErrUnsupportedTypeKind));
  if (auto variadic = std::dynamic_pointer_cast<mast::TypeVariadicParameter>(typ)) {
    return Literal(element, variadic->Type, value);
  }
  switch (typ->KindId()) {
    case mast::NodeKind::TypePointer:
    case mast::NodeKind::TypeArray: {
      if (auto array = std::dynamic_pointer_cast<mast::TypeArray>(typ); array != nullptr && array->Size != 0) {
        return fail(NewInternalError(model::errors::ErrUnsupportedTypeKind, typ));
      }
      if (std::dynamic_pointer_cast<mast::Nil>(value) == nullptr) {
        return fail(NewInternalError(model::errors::ErrUnsupportedTypeKind, typ));
      }
      return single(std::make_shared<NullLiteralExpr>());
    }
    case mast::NodeKind::TypePrimitive: {
      const auto& p = dynamic_cast<const mast::TypePrimitive&>(*typ);
      auto literal = std::dynamic_pointer_cast<mast::Literal>(value);
      if (literal == nullptr || literal->Type == nullptr || literal->Type->Kind != p.Kind) {
        return fail(NewInternalError(model::errors::ErrMalformedData, value));
      }
      const std::string& text = literal->Value;
      switch (p.Kind) {
        case mast::TypePrimitiveKind::Int: {
          if (p.Size == 64) {
            auto e = std::make_shared<LongLiteralExpr>();
            e->Value = text + "L";
            return single(e);
          }
          auto e = std::make_shared<IntegerLiteralExpr>();
          e->Value = text;
          return single(e);
        }
        case mast::TypePrimitiveKind::Bool: {
          auto parsed = base::ParseBool(text);
          if (!parsed.ok()) return fail(parsed.err);
          auto e = std::make_shared<BooleanLiteralExpr>();
          e->Value = parsed.value;
          return single(e);
        }
        case mast::TypePrimitiveKind::Char: {
          if (!text.empty() && text[0] == '\'') {
            auto e = std::make_shared<CharLiteralExpr>();
            e->Value = quotedCharacter(text);
            return single(e);
          }
          auto code = base::ParseInt(text, 10, 32);
          if (!code.ok()) return fail(NewInternalError(code.err, value));
          char buffer[16];
          std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(code.value & 0xFFFF));
          auto e = std::make_shared<IntegerLiteralExpr>();
          e->Value = buffer;
          return single(e);
        }
        case mast::TypePrimitiveKind::Float: {
          const bool wide = p.Size == 64;
          if (text == "NaN" || text == "+Inf" || text == "-Inf") {
            auto access = std::make_shared<FieldAccessExpr>();
            auto scope = std::make_shared<NameExpr>();
            scope->Name = std::make_shared<SimpleName>();
            scope->Name->Identifier = wide ? "Double" : "Float";
            access->Scope = scope;
            access->Name = std::make_shared<SimpleName>();
            access->Name->Identifier = text == "NaN"    ? "NaN"
                                       : text == "+Inf" ? "POSITIVE_INFINITY"
                                                        : "NEGATIVE_INFINITY";
            return single(access);
          }
          auto e = std::make_shared<DoubleLiteralExpr>();
          e->Value = text + (wide ? "D" : "F");
          return single(e);
        }
        default:
          // Strings need the Java escapes, which the test writer brings.
          return fail(NewInternalError(model::errors::ErrUnsupportedType, typ));
      }
    }
    default:
      (void)element;
      return fail(NewInternalError(model::errors::ErrUnsupportedTypeKind, typ));
  }
}

}  // namespace quillmark::language::java::ast
