// Go type expressions and type-checker types as model types (the input
// direction of the type translation).
#include <charconv>
#include <string>

#include "language/golang/ast/types.h"
#include "language/golang/symbol/transpiler.h"
#include "language/golang/symbol/internal.h"
#include "model/ast/names.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang::symbol {

namespace errs = model::errors;

namespace {

// Stores the name as given and looks nothing up, so callers pass it already qualified, or as
// written in the source when type checking is disabled.
mast::TypePtr reference(std::string name) {
  auto r = std::make_shared<mast::TypeReference>();
  r->Name = std::move(name);
  return r;
}

// The qualified name of a declaration of a package: the import path, or the
// package name when the import path is "." (an empty path leaves the name
// alone).
std::string qualified(const std::string& importPath, const std::string& packageName, const std::string& name) {
  // With import path "." and package name "go-lib", Root is joined under "go-lib"; with
  // "example/p" the package name is ignored and the path is used.
  const std::string& path = importPath == "." ? packageName : importPath;
  return mast::JoinPackageAndIdentifier(path, name);
}

// Slices and fixed arrays share one model type, told apart by Size: 0 means no fixed length, as
// for []T and variadic parameters, while [4]T carries 4.
mast::TypePtr dynamicArray(mast::TypePtr element, uint64_t size = 0) {
  auto a = std::make_shared<mast::TypeArray>();
  a->Type = std::move(element);
  a->IndexType = goast::IndexType();
  a->Size = size;
  return a;
}

// A readable text of a type-checker type for error data.
std::string describe(const goast::Package& pkg, goast::Id id, int depth = 0) {
  const goast::Type* t = pkg.TypeOf(id);
  if (t == nullptr) return "<nil>";
  // Bounds the recursion and the text length. Depths 0 to 8 are written out, so ten pointers
  // around int give nine stars followed by "...".
  if (depth > 8) return "...";
  switch (t->kind) {
    case goast::Type::Kind::Basic: return t->name;
    // Named types are written by name and not expanded, so a type that refers to itself ends here.
    case goast::Type::Kind::Named:
      return t->package.empty() ? t->name : t->package + "." + t->name;
    case goast::Type::Kind::Pointer: return "*" + describe(pkg, t->elem, depth + 1);
    case goast::Type::Kind::Slice: return "[]" + describe(pkg, t->elem, depth + 1);
    case goast::Type::Kind::Array:
      return "[" + std::to_string(t->length) + "]" + describe(pkg, t->elem, depth + 1);
    case goast::Type::Kind::Map:
      return "map[" + describe(pkg, t->key, depth + 1) + "]" + describe(pkg, t->elem, depth + 1);
    case goast::Type::Kind::Chan: return "chan " + describe(pkg, t->elem, depth + 1);
    case goast::Type::Kind::Signature: return "func(...)";
    case goast::Type::Kind::Struct: return "struct{...}";
    case goast::Type::Kind::Interface: return "interface{...}";
    case goast::Type::Kind::Tuple: return "(...)";
    case goast::Type::Kind::TypeParam: return t->name;
    case goast::Type::Kind::Union: return "union";
    case goast::Type::Kind::Unknown: break;
  }
  return "unknown";
}

}  // namespace

// Translates a type expression by recursion over its syntax, building the model type from the
// inside out; the first failing part ends the translation. With TypeCheckDisabled, names are taken
// as written; otherwise they are resolved through the type checker's objects. Several composite
// cases attach their own source text to an inner error, while variadic and function types pass it
// on unchanged.
base::Result<mast::TypePtr> transpiler::handleType(const goast::Expr* expr) {
  // A missing expression is a success with a null type, not an error, so ok() alone does not prove
  // that there is a type.
  if (expr == nullptr) return mast::TypePtr{};
  switch (expr->kind) {
    case goast::NodeKind::Ident: {
      const auto& ident = static_cast<const goast::Ident&>(*expr);
      // Must come before the object lookup, which reports an error when there is no record.
      // Predeclared names are not special here: uint becomes reference(uint), not the primitive's
      // model type.
      if (TypeCheckDisabled) return reference(ident.name);
      const goast::Object* object =
          Package != nullptr && Package->Pkg != nullptr ? Package->Pkg->ObjectOf(ident) : nullptr;
      // Only a package whose type check failed leaves a type name without a
      // record, and such packages are never translated.
      if (object == nullptr) return internalError(errs::ErrUnknownType, base::MakeData(ident.name));
      // The package is tested before the primitive table, so a type that a package itself declares
      // as "int" becomes a reference to that declaration and not the built-in type.
      if (!object->package.empty()) return reference(qualified(object->package, object->package_name, ident.name));
      const auto& primitives = goast::GoPrimitiveTypeToSymbolicType();
      auto it = primitives.find(ident.name);
      if (it == primitives.end()) return internalError(errs::ErrUnsupportedType, base::MakeData(ident.name));
      return it->second;
    }
    case goast::NodeKind::Ellipsis: {
      const auto& ellipsis = static_cast<const goast::Ellipsis&>(*expr);
      auto element = handleType(ellipsis.elt.get());
      if (!element.ok()) return element.err;
      // The parameter ...T becomes a variadic type around an array of T with size 0, matching the
      // slice the function body sees.
      auto variadic = std::make_shared<mast::TypeVariadicParameter>();
      variadic->Type = dynamicArray(element.value);
      return mast::TypePtr(variadic);
    }
    case goast::NodeKind::MapType: {
      const auto& map = static_cast<const goast::MapType&>(*expr);
      auto key = handleType(map.key.get());
      if (!key.ok()) return internalError(key.err, base::MakeData(goast::ReadableAST(map)));
      auto value = handleType(map.value_type.get());
      if (!value.ok()) return internalError(value.err, base::MakeData(goast::ReadableAST(map)));
      auto m = std::make_shared<mast::TypeMap>();
      m->KeyType = key.value;
      m->ValueType = value.value;
      return mast::TypePtr(m);
    }
    case goast::NodeKind::SelectorExpr: {
      const auto& selector = static_cast<const goast::SelectorExpr&>(*expr);
      // Only the form package.Name is accepted; a qualifier that is itself a selector, as in
      // a.b.C, is refused.
      const auto* p = goast::As<goast::Ident>(selector.x.get());
      if (p == nullptr || selector.sel == nullptr) {
        return internalError(errs::ErrNotAnIdentifier, base::MakeData(goast::ReadableAST(selector)));
      }
      std::string path;
      if (TypeCheckDisabled) {
        path = p->name;
      } else {
        // Go's type checker records selections for field and method access, not for
        // package-qualified names, so a selector that has one cannot name a package's type.
        if (selector.selection.has_value()) {
          return internalError(errs::ErrUnknownType, base::MakeData(goast::ReadableAST(selector)));
        }
        const goast::Object* object =
            Package != nullptr && Package->Pkg != nullptr ? Package->Pkg->ObjectOf(*p) : nullptr;
        if (object == nullptr || object->kind != goast::Object::Kind::PkgName) {
          return internalError(errs::ErrNotAPackage, base::MakeData(goast::ReadableAST(selector)));
        }
        // The imported package's own name is not recorded; "." as an import
        // path cannot occur for an imported package, so the local name stands in.
        path = object->imported == "." ? object->name : object->imported;
      }
      // On the type-checked road the path is the import path, so r.Remote with the import r
      // "example/q" names example/q/Remote; with type checking disabled the qualifier stays r.
      return reference(mast::JoinPackageAndIdentifier(path, selector.sel->name));
    }
    case goast::NodeKind::StarExpr: {
      const auto& star = static_cast<const goast::StarExpr&>(*expr);
      auto element = handleType(star.x.get());
      if (!element.ok()) return internalError(element.err, base::MakeData(goast::ReadableAST(star)));
      auto pointer = std::make_shared<mast::TypePointer>();
      pointer->Type = element.value;
      return mast::TypePtr(pointer);
    }
    case goast::NodeKind::ArrayType: {
      const auto& array = static_cast<const goast::ArrayType&>(*expr);
      auto element = handleType(array.elt.get());
      if (!element.ok()) return internalError(element.err, base::MakeData(goast::ReadableAST(array)));
      // No length expression means a slice; this has to be settled before the length is translated
      // and dereferenced as a literal.
      if (array.len == nullptr) return dynamicArray(element.value);
      auto length = handleExpression(array.len.get());
      if (!length.ok()) return internalError(length.err, base::MakeData(goast::ReadableAST(array)));
      // The length must translate to a literal; any other resulting node is refused, as there is
      // no number to read from it.
      auto literal = std::dynamic_pointer_cast<mast::Literal>(length.value);
      if (literal == nullptr) {
        return internalError(errs::ErrUnsupportedTypeArray, base::MakeData(goast::ReadableAST(array)));
      }
      uint64_t size = 0;
      const std::string& text = literal->Value;
      // from_chars stops quietly at the first character that is no digit, so the end pointer is
      // compared too: "0x10" would otherwise read as 0. Values above the 64-bit range are reported
      // through ec.
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size, 10);
      if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        // Words the failure like Go's strconv.ParseUint, keeping overflow distinct from malformed
        // text.
        auto parseErr = base::NewError("strconv.ParseUint: parsing \"" + text + "\": " +
                                       (ec == std::errc::result_out_of_range ? "value out of range" : "invalid syntax"));
        return internalError(parseErr, base::MakeData(goast::ReadableAST(array)));
      }
      // Size 0 already stands for a slice, so [0]T is refused here and does not turn into []T.
      if (size == 0) {
        return internalError(errs::ErrUnsupportedTypeArray, base::MakeData(goast::ReadableAST(array)));
      }
      return dynamicArray(element.value, size);
    }
    case goast::NodeKind::FuncType: {
      const auto& type = static_cast<const goast::FuncType&>(*expr);
      auto parameters = handleFunctionParameters(type.params.get());
      if (!parameters.ok()) return parameters.err;
      auto results = handleFunctionReturns(type.results.get());
      if (!results.ok()) return results.err;
      auto f = std::make_shared<mast::Function>();
      // The modifier marks this Function node as a type, so it carries only parameters and
      // returns, with no name or body set.
      f->Modifier = mast::ModifierFunctionType;
      f->Parameters = std::move(parameters.value);
      f->Returns = std::move(results.value);
      return mast::TypePtr(f);
    }
    default:
      // Expression kinds without a case, such as inline struct, interface and channel types, end
      // here with their source text as error data.
      return internalError(errs::ErrUnknownType, base::MakeData(goast::ReadableAST(*expr)));
  }
}

// Counterpart of handleType for types known only by the checker's id, with no syntax to read. It
// recurses through slices, arrays and pointers until a basic or named type: []*q.Remote becomes an
// array of size 0 holding a pointer to a reference to example/q/Remote. Named types are not
// opened, so recursive declarations terminate.
base::Result<mast::TypePtr> ConvertGoTypeToSymbolicType(const goast::Package& pkg, goast::Id id) {
  const goast::Type* t = pkg.TypeOf(id);
  if (t == nullptr) return internalError(errs::ErrUnsupportedType, base::MakeData(describe(pkg, id)));
  switch (t->kind) {
    case goast::Type::Kind::Slice:
    case goast::Type::Kind::Array: {
      auto element = ConvertGoTypeToSymbolicType(pkg, t->elem);
      if (!element.ok()) return element.err;
      // The recorded length is read for arrays only; a slice gets 0, the mark for no fixed length.
      return dynamicArray(element.value, t->kind == goast::Type::Kind::Array ? static_cast<uint64_t>(t->length) : 0);
    }
    case goast::Type::Kind::Pointer: {
      auto element = ConvertGoTypeToSymbolicType(pkg, t->elem);
      if (!element.ok()) return element.err;
      auto pointer = std::make_shared<mast::TypePointer>();
      pointer->Type = element.value;
      return mast::TypePtr(pointer);
    }
    case goast::Type::Kind::Basic: {
      const auto& primitives = goast::GoPrimitiveTypeToSymbolicType();
      auto it = primitives.find(t->name);
      if (it == primitives.end()) return internalError(errs::ErrUnknownTypeKind);
      return it->second;
    }
    case goast::Type::Kind::Named:
      if (t->package.empty()) return reference(t->name);
      // Qualifies names by the same rule as handleType's identifiers, so both ways of reaching a
      // declaration yield the same reference name.
      return reference(qualified(t->package, t->package_name, t->name));
    default:
      // Narrower than handleType: maps and function signatures are refused here as well, with a
      // readable text such as "map[string]int" in the error data.
      return internalError(errs::ErrUnsupportedType, base::MakeData(describe(pkg, id)));
  }
}

}  // namespace quillmark::language::golang::symbol
