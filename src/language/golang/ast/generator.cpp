// Model types and values as Go source text.
#include "language/golang/ast/generator.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <utility>

#include "base/strconv.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang::ast {

namespace m = model::ast;
namespace errors = model::errors;
using base::ErrorPtr;
using base::Result;

namespace {

// A null data value can arrive here: ConvertSymbolicTypeToGoType passes nullptr when it has no
// type to report.
ErrorPtr internal(const ErrorPtr& err, base::DataPtr data) { return m::NewInternal(err, std::move(data)); }

ErrorPtr malformed(const m::NodePtr& node) { return internal(errors::ErrMalformedData, node); }

// A conversion T(x); pointer and function types need parentheses.
std::string Convert(const std::string& type, const std::string& x) {
  // Without parentheses `*T(nil)` parses as a dereference of `T(nil)`, so a pointer is written
  // `(*T)(nil)`. Slice and map types need none: `[]int(nil)`. The "func" test looks at the prefix
  // only, so a type name that begins with those letters gets parentheses too, which Go accepts.
  if (!type.empty() && (type[0] == '*' || type.rfind("func", 0) == 0 || type.rfind("<-", 0) == 0)) {
    return "(" + type + ")(" + x + ")";
  }
  return type + "(" + x + ")";
}

// The resolved type as a composite's own type must equal the target.
ErrorPtr CheckCompositeType(m::Scope& scope, const m::TypePtr& resolved, const m::LiteralComposite& c,
                            const m::ExpressionPtr& value) {
  // The caller passes a type that is already resolved. Only the composite's own type is resolved
  // here, so a composite typed by a reference or an alias still matches the type behind it.
  if (c.Type == nullptr) return malformed(value);
  auto [own, err] = m::ResolveReferencesAndAliases(scope, c.Type);
  if (err != nullptr) return err;
  // The comparison runs even for a composite without elements: an empty `[]string` value is
  // refused where `[]int` is wanted.
  if (m::CompareNodes(own, resolved) != 0) return malformed(value);
  return nullptr;
}

// "Inf", "+Inf", "-inf", "Infinity" and "NaN" in any letter case: the sign
// (+1, -1) of an infinity, 0 for NaN, nullopt for any other text.
std::optional<int> SpecialFloat(std::string_view text) {
  int sign = 1;
  // The sign is dropped before the words are compared, so "-NaN" also gives 0, and a sign with
  // nothing after it matches neither word and gives nullopt.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    sign = text[0] == '-' ? -1 : 1;
    text.remove_prefix(1);
  }
  std::string lower(text);
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 can be where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "inf" || lower == "infinity") return sign;
  if (lower == "nan") return 0;
  return std::nullopt;
}

// Whether text is a sign and decimal digits only: as a float constant it
// needs a fraction, or `x := 3` would declare an int.
bool IntegerText(std::string_view text) {
  // "-3" counts as an integer text, while "1.5" and "1e5" do not: their point or exponent already
  // makes them float constants in Go. A sign alone is refused by the empty check.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether text can stand as a number literal in Go source: a sign, then
// digits, letters (hexadecimal digits, prefixes, exponents), "_", "." and
// exponent signs. The model's values are checked numbers; this keeps any other
// text from becoming code.
bool NumberText(std::string_view text) {
  // Only a leading sign is removed; later signs stay allowed for exponents such as "1e-5". Spaces
  // and parentheses fail, which is what stops a text like "1 + f()".
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '+' || c == '-';
  });
}

// The model's own form of a character that UTF-8 cannot carry: '\uXXXX'.
std::optional<int64_t> ModelEscapedChar(std::string_view text) {
  if (text.size() != 8 || text.substr(0, 3) != "'\\u" || text.back() != '\'') return std::nullopt;
  auto [v, err] = base::ParseInt(text.substr(3, 4), 16, 64);
  if (err != nullptr) return std::nullopt;
  return v;
}

// The solver's strings of Go values hold one character per byte (code points
// 0 to 255), which the model's text carries in UTF-8. The bytes of the Go
// value are those code points; a text with any larger code point is left as
// it is.
std::string GoBytesOfModelText(std::string_view text) {
  // U+00FF takes two bytes in the model's UTF-8 text and becomes the single byte 0xFF here. The
  // result therefore has no more bytes than the input, which makes the reserved size an upper
  // bound.
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto [rune, size] = base::DecodeRuneInString(text.substr(i));
    // The choice covers the whole text: one large code point discards the bytes gathered so far
    // and returns the input unchanged, so the two readings are not mixed in one string.
    if (rune > 0xFF) return std::string(text);  // also an invalid encoding (U+FFFD)
    bytes.push_back(static_cast<char>(rune));
    i += static_cast<size_t>(size);
  }
  return bytes;
}

}  // namespace

Generator::Generator(m::Scope scope, std::string currentPackage)
    : Scope(std::move(scope)), CurrentPackage(std::move(currentPackage)) {}

std::string Generator::OwnPackageName(const std::string& path) const {
  // An entry with an empty name counts as no entry, so a package whose name was not filled in
  // still gets one derived from its path.
  if (auto it = PackageNames.find(path); it != PackageNames.end() && !it->second.empty()) return it->second;
  return m::PackageName(path);
}

void Generator::UseExistingImport(const std::string& path, const std::string& name) {
  // The path is recorded before the early return, so blank imports count as imports of the file
  // too and ImportNames leaves them out.
  existing_.insert(path);
  // If the same path is imported twice, the first import that gives it a name decides the
  // qualifier.
  if (name == "_" || qualifiers_.count(path) != 0) return;  // a blank import gives no name to use
  // An import without an explicit name depends on OwnPackageName, so PackageNames must be filled
  // before this call, or the qualifier stored here may differ from the real package name.
  std::string q = name == "." ? "" : name.empty() ? OwnPackageName(path) : name;
  qualifiers_[path] = q;
  // A dot import takes no name, so it cannot block the name of another package.
  if (!q.empty()) taken_.emplace(q, path);
}

std::string Generator::Qualifier(const std::string& path) {
  // The path is marked before the lookup, so packages the file already imports, dot imports
  // included, are listed as used as well.
  UsedPackages.insert(path);
  // The first answer for a path is kept for the rest of the file. Text already written with that
  // name stays valid when more packages follow.
  if (auto it = qualifiers_.find(path); it != qualifiers_.end()) return it->second;
  // The names of the packages every generated test file may need are kept
  // for them, so that a user package of such a name never takes them first.
  static const std::map<std::string, std::string> kReserved = {
      {"testing", "testing"}, {"assert", TestifyAssertPath}, {"math", "math"}};
  // Names in use are checked before the reserved ones. If the file already imports another package
  // under the name "math", the real "math" package finds its own name taken and becomes "math2".
  auto free = [&](const std::string& name) {
    if (auto it = taken_.find(name); it != taken_.end()) return it->second == path;
    // A reserved name is free only for its own path: "my/assert" is refused "assert" and gets
    // "assert2", even if the testify package has not been used yet.
    if (auto it = kReserved.find(name); it != kReserved.end()) return it->second == path;
    return true;
  };
  std::string own = OwnPackageName(path);
  std::string q = own;
  // Counting starts at 2, so the second package named "util" becomes "util2" and a third "util3".
  // The loop ends because only finitely many names are taken.
  for (int i = 2; !free(q); ++i) q = own + std::to_string(i);
  // Both maps must be updated together: qualifiers_ keeps the answer for this path, and taken_
  // keeps other paths away from the name.
  qualifiers_[path] = q;
  taken_.emplace(q, path);
  return q;
}

std::string Generator::Qualified(const std::string& path, const std::string& name) {
  // Asking for the qualifier also marks the package as used, so call this only for text that will
  // be written.
  std::string q = Qualifier(path);
  return q.empty() ? name : q + "." + name;
}

std::map<std::string, std::string> Generator::ImportNames() const {
  std::map<std::string, std::string> names;
  for (const auto& [path, q] : qualifiers_) {
    // Dot imports have an empty qualifier, which differs from the package's own name; the test on
    // existing_ is what keeps them out of the result.
    if (existing_.count(path) == 0 && q != OwnPackageName(path)) names[path] = q;
  }
  return names;
}

// --- Types ---------------------------------------------------------------------------

Result<std::string> Generator::ConvertSymbolicTypeToGoType(const m::TypePtr& from) {
  m::TypePtr t = from;
  // A variadic parameter is written as the type it holds, without "...". The null check comes
  // after this step so that it also covers a variadic parameter without a type.
  if (auto v = std::dynamic_pointer_cast<m::TypeVariadicParameter>(t)) t = v->Type;
  if (t == nullptr) return internal(errors::ErrUnknownType, nullptr);
  auto named = [&](const std::string& name) -> std::string {
    auto [pkg, rest] = m::SymbolPackageAndName(name);
    // With CurrentPackage "fx", "fx/T" becomes "T" and "example/p/T" becomes "p.T". A name without
    // a package, such as a built-in type, is written bare and marks no package as used.
    if (!pkg.empty() && pkg != CurrentPackage) return Qualified(pkg, rest);
    return rest;
  };
  switch (t->KindId()) {
    case m::NodeKind::TypeReference:
      // A reference is written by name and not looked up in Scope, so a reference to an interface
      // type succeeds here although the interface type itself is refused below.
      return named(std::dynamic_pointer_cast<m::TypeReference>(t)->Name);
    case m::NodeKind::TypeMap: {
      auto mt = std::dynamic_pointer_cast<m::TypeMap>(t);
      // The key is converted before the value. The order matters beyond the text: when both come
      // from packages of the same name, the key's package gets the plain name and the value's the
      // numbered one.
      auto [k, kerr] = ConvertSymbolicTypeToGoType(mt->KeyType);
      if (kerr != nullptr) return kerr;
      auto [v, verr] = ConvertSymbolicTypeToGoType(mt->ValueType);
      if (verr != nullptr) return verr;
      return "map[" + k + "]" + v;
    }
    case m::NodeKind::TypeArray: {
      auto at = std::dynamic_pointer_cast<m::TypeArray>(t);
      auto [e, err] = ConvertSymbolicTypeToGoType(at->Type);
      if (err != nullptr) return err;
      // Size 0 stands for a slice and is written "[]"; a size of 3 gives "[3]".
      return "[" + (at->Size != 0 ? std::to_string(at->Size) : std::string()) + "]" + e;
    }
    case m::NodeKind::TypePointer: {
      auto [e, err] = ConvertSymbolicTypeToGoType(std::dynamic_pointer_cast<m::TypePointer>(t)->Type);
      if (err != nullptr) return err;
      return "*" + e;
    }
    case m::NodeKind::TypeStruct: {
      auto st = std::dynamic_pointer_cast<m::TypeStruct>(t);
      if (st->IsInterface()) return internal(errors::ErrUnknownType, t);
      return named(st->Name);
    }
    case m::NodeKind::TypePrimitive: {
      const auto& p = dynamic_cast<const m::TypePrimitive&>(*t);
      auto sized = [&](const char* prefix, std::initializer_list<int> sizes) -> Result<std::string> {
        // Only the listed sizes are accepted, so an integer of size 0 is an error and does not
        // fall back to plain `int`.
        for (int s : sizes) {
          if (p.Size == s) return std::string(prefix) + std::to_string(s);
        }
        return internal(errors::ErrUnsupportedTypeSize, t);
      };
      switch (p.Kind) {
        case m::TypePrimitiveKind::Int:
          return sized(p.Unsigned ? "uint" : "int", {8, 16, 32, 64});
        case m::TypePrimitiveKind::Bool:
          return std::string("bool");
        case m::TypePrimitiveKind::Char:
          // Only the size picks the name here: the Unsigned flag is not read, and a 16-bit
          // character is an error.
          if (p.Size == 8) return std::string("byte");
          if (p.Size == 32) return std::string("rune");
          return internal(errors::ErrUnsupportedTypeSize, t);
        case m::TypePrimitiveKind::Float:
          return sized("float", {32, 64});
        case m::TypePrimitiveKind::String:
          return std::string("string");
        default:
          return internal(errors::ErrUnknownType, t);
      }
    }
    default:
      return internal(errors::ErrUnknownType, t);
  }
}

bool Generator::IsCastNecessary(const m::TypePtr& typ, const std::string& value) {
  // Without a type only the text can decide, and a bare nil has no type of its own in Go.
  if (typ == nullptr) return value == "nil";
  switch (typ->KindId()) {
    case m::NodeKind::TypeAlias:
      return true;
    case m::NodeKind::TypePrimitive: {
      const auto& p = dynamic_cast<const m::TypePrimitive&>(*typ);
      // An untyped integer constant defaults to int, and a character constant to rune, so `x :=
      // 'A'` would not declare a byte. A 32-bit character, a bool and a string already have the
      // right default, and primitive() wraps 32-bit floats itself.
      if (p.Kind == m::TypePrimitiveKind::Int || (p.Kind == m::TypePrimitiveKind::Char && p.Size == 8)) return true;
      return value == "nil";
    }
    case m::NodeKind::TypeReference: {
      const auto& name = dynamic_cast<const m::TypeReference&>(*typ).Name;
      // This test comes before the lookup because a resolved integer type would ask for a
      // conversion, while a plain `5` is already an int. The value is not read, so even "nil"
      // gives false.
      if (name == "int") return false;
      auto [resolved, err] = Scope.GetType(name);
      // The bool result has no room for an error, so a name that Scope does not know is raised.
      if (err != nullptr) base::Raise(err);
      return IsCastNecessary(resolved, value);
    }
    default:
      return value == "nil";
  }
}

// --- Values --------------------------------------------------------------------------

Result<std::string> Generator::LiteralCastToType(const m::ExpressionPtr& expression, const m::TypePtr& typ) {
  // The text is written first because the decision depends on it: a pointer written as "nil" needs
  // a conversion, one written as "&T{}" does not.
  auto [text, err] = Literal(typ, expression);
  if (err != nullptr) return err;
  if (!IsCastNecessary(typ, text)) return text;
  // The type given by the caller is converted, not the resolved one, so a value of a named type is
  // converted to that name.
  auto [type, type_err] = ConvertSymbolicTypeToGoType(typ);
  if (type_err != nullptr) return type_err;
  return Convert(type, text);
}

Result<std::string> Generator::Literal(const m::TypePtr& typ, const m::ExpressionPtr& value) {
  // The switch below works on the type behind references and aliases, while elements and fields
  // are passed on with their declared types and resolved in their own call.
  auto [resolved, err] = m::ResolveReferencesAndAliases(Scope, typ);
  if (err != nullptr) return err;
  if (resolved == nullptr) return internal(errors::ErrUnsupportedType, typ);
  // A missing value (null pointer) is not the model's Nil: it leaves isNil false and composite
  // null, so the map and array cases report it as malformed.
  const bool isNil = value != nullptr && value->KindId() == m::NodeKind::Nil;
  auto composite = std::dynamic_pointer_cast<m::LiteralComposite>(value);
  switch (resolved->KindId()) {
    case m::NodeKind::TypeMap: {
      auto mt = std::dynamic_pointer_cast<m::TypeMap>(resolved);
      if (isNil) return std::string("nil");
      if (composite == nullptr) return malformed(value);
      if (ErrorPtr e = CheckCompositeType(Scope, resolved, *composite, value)) return e;
      std::string out;
      for (const auto& element : composite->Values) {
        auto kv = std::dynamic_pointer_cast<m::ExpressionKeyValue>(element);
        if (kv == nullptr) return malformed(element);
        // Keys and values are written by Literal without a conversion, since the map type in front
        // of the braces already gives constants their type. Elements keep the order of the model.
        auto [k, kerr] = Literal(mt->KeyType, kv->Key);
        if (kerr != nullptr) return kerr;
        auto [v, verr] = Literal(mt->ValueType, kv->Value);
        if (verr != nullptr) return verr;
        if (!out.empty()) out += ", ";
        out += k + ": " + v;
      }
      // The resolved type is written, so the literal of a named map type starts with its
      // underlying map type; LiteralCastToType adds the name around it where the value stands
      // alone.
      auto [type, terr] = ConvertSymbolicTypeToGoType(resolved);
      if (terr != nullptr) return terr;
      return type + "{" + out + "}";
    }
    case m::NodeKind::TypeArray: {
      auto at = std::dynamic_pointer_cast<m::TypeArray>(resolved);
      if (isNil) {
        // Only slices can be nil in Go. A fixed-size array has no nil form, so the value is an
        // error.
        if (at->IsStatic()) return internal(errors::ErrTypeDoesNotSupportNilValues, resolved);
        return std::string("nil");
      }
      if (composite == nullptr) return malformed(value);
      if (ErrorPtr e = CheckCompositeType(Scope, resolved, *composite, value)) return e;
      std::string out;
      for (const auto& element : composite->Values) {
        auto [v, verr] = Literal(at->Type, element);
        if (verr != nullptr) return verr;
        if (!out.empty()) out += ", ";
        out += v;
      }
      auto [type, terr] = ConvertSymbolicTypeToGoType(resolved);
      if (terr != nullptr) return terr;
      return type + "{" + out + "}";
    }
    case m::NodeKind::TypePointer: {
      auto pt = std::dynamic_pointer_cast<m::TypePointer>(resolved);
      if (isNil) return std::string("nil");
      auto unary = std::dynamic_pointer_cast<m::ExpressionUnary>(value);
      // A pointer value must be Nil or a reference to some other expression. A missing value gives
      // a null unary and is refused here too.
      if (unary == nullptr || unary->Operator != m::ExpressionUnaryOperatorKind::Reference) return malformed(value);
      auto [elem, eerr] = m::ResolveReferencesAndAliases(Scope, pt->Type);
      if (eerr != nullptr) return eerr;
      // The pointee is resolved only to choose the form. A struct is written as a composite
      // literal, whose address Go can take directly: "&T{A: 1}".
      if (elem != nullptr && elem->KindId() == m::NodeKind::TypeStruct) {
        auto [x, xerr] = Literal(pt->Type, unary->X);
        if (xerr != nullptr) return xerr;
        return "&" + x;
      }
      // Go takes the address of composite literals only: any other value is
      // put into a variable of its own first.
      auto [x, xerr] = LiteralCastToType(unary->X, pt->Type);
      if (xerr != nullptr) return xerr;
      auto [type, terr] = ConvertSymbolicTypeToGoType(resolved);
      if (terr != nullptr) return terr;
      // The variable gets its type from x, which is why x was written with its conversion: a
      // pointer to int64 needs `v := int64(4)`, as `v := 4` would make the function return the
      // wrong pointer type.
      return "func() " + type + " { v := " + x + "; return &v }()";
    }
    case m::NodeKind::TypeStruct: {
      auto st = std::dynamic_pointer_cast<m::TypeStruct>(resolved);
      // This check comes before the nil check, so an interface type is refused even for a nil
      // value.
      if (st->IsInterface()) return internal(errors::ErrUnsupportedType, resolved);
      if (isNil) return std::string("nil");
      return structLiteral(st, value);
    }
    case m::NodeKind::TypePrimitive:
      return primitive(dynamic_cast<const m::TypePrimitive&>(*resolved), value);
    default:
      return internal(errors::ErrUnsupportedType, resolved);
  }
}

Result<std::string> Generator::structLiteral(const m::TypeStructPtr& st, const m::ExpressionPtr& value) {
  auto composite = std::dynamic_pointer_cast<m::LiteralComposite>(value);
  if (composite == nullptr) return malformed(value);
  if (ErrorPtr e = CheckCompositeType(Scope, st, *composite, value)) return e;
  std::map<std::string, m::ExpressionPtr> byName;
  for (const auto& element : composite->Values) {
    auto fv = std::dynamic_pointer_cast<m::ExpressionFieldValue>(element);
    if (fv == nullptr) return malformed(value);
    // The map lets the output follow the declared field order, whatever the order of the values.
    // If a field occurs twice, the last value counts.
    byName[fv->Field] = fv->Value;
  }
  std::string out;
  for (const auto& field : st->Fields(Scope)) {
    m::ExpressionPtr v;
    if (auto it = byName.find(field->Name); it != byName.end()) v = it->second;
    auto [ft, fterr] = m::ResolveReferencesAndAliases(Scope, field->Type);
    if (fterr != nullptr) return fterr;
    // Only primitive fields are left out at their zero value. Other fields are written even when
    // nil, as in "&T{A: 1, P: nil}".
    if (ft != nullptr && ft->KindId() == m::NodeKind::TypePrimitive) {
      auto [zero, zerr] = m::IsZeroValue(Scope, ft, v);
      if (zerr != nullptr) return zerr;
      if (zero) continue;
    }
    // A field the composite leaves out has a null v here. For a pointer field, Literal then
    // reports malformed data, so an incomplete value is not quietly written as a zero one.
    auto [text, err] = Literal(field->Type, v);
    if (err != nullptr) return err;
    if (!out.empty()) out += ", ";
    out += field->Name + ": " + text;
  }
  auto [type, terr] = ConvertSymbolicTypeToGoType(st);
  if (terr != nullptr) return terr;
  return type + "{" + out + "}";
}

Result<std::string> Generator::primitive(const m::TypePrimitive& typ, const m::ExpressionPtr& value) {
  auto lit = std::dynamic_pointer_cast<m::Literal>(value);
  // Only the kinds must match, not the sizes: a 64-bit integer literal is accepted for an `int` or
  // a smaller integer type.
  if (lit == nullptr || lit->Type == nullptr || lit->Type->Kind != typ.Kind) return malformed(value);
  const std::string& text = lit->Value;
  switch (typ.Kind) {
    case m::TypePrimitiveKind::Int:
      // The search starts at index 1 so that a leading sign passes, while "1.5" and "1+2" are
      // refused.
      if (!NumberText(text) || text.find_first_of(".+", 1) != std::string::npos) return malformed(value);
      return text;
    case m::TypePrimitiveKind::Bool:
      if (text == "true" || text == "false") return text;
      return internal(errors::ErrNotABooleanValue, value);
    case m::TypePrimitiveKind::Char: {
      if (text.empty()) return malformed(value);
      int64_t code = 0;
      if (text[0] == '\'') {
        // A quoted character that Go can read is kept as it stands, so 'x' stays 'x'.
        if (base::Unquote(text).err == nullptr) return text;
        // A surrogate half, which Go's rune literals cannot hold.
        auto escaped = ModelEscapedChar(text);
        if (!escaped) return malformed(value);
        code = *escaped;
      } else {
        // Without quotes the text is a decimal code: "65" becomes 'A' and "10" becomes '\n'. Codes
        // outside 32 bits fail in the parse.
        auto [v, err] = base::ParseInt(text, 10, 32);
        if (err != nullptr) return internal(err, value);
        code = v;
      }
      // Invalid code points quote as U+FFFD: write their number instead.
      std::string quoted = code < 0 ? base::QuoteRune(base::kRuneError) : base::QuoteRune(static_cast<char32_t>(code));
      // Quoting turns 55296 (a surrogate) and -1 into the same text as U+FFFD, so they are written
      // as rune(55296) and rune(-1). U+FFFD itself also takes this path and keeps its value as
      // rune(65533).
      if (quoted == base::QuoteRune(base::kRuneError)) {
        return std::string(typ.Size == 8 ? "byte" : "rune") + "(" + std::to_string(code) + ")";
      }
      return quoted;
    }
    case m::TypePrimitiveKind::Float: {
      if (text.empty()) return malformed(value);
      std::string out;
      // This test must come before NumberText, which would accept "NaN" and "Inf" as letters and
      // write them as bare identifiers. Go has no literals for these values, so they come from
      // calls, and Qualified marks "math" as used.
      if (auto special = SpecialFloat(text)) {
        out = *special == 0 ? Qualified("math", "NaN") + "()"
                            : Qualified("math", "Inf") + (*special > 0 ? "(1)" : "(-1)");
      } else if (NumberText(text) && text[0] == '-' && std::strtod(text.c_str(), nullptr) == 0) {
        // Go's constants have no negative zero (-0.0 is 0): the sign comes
        // from a value computed at run time.
        out = Qualified("math", "Copysign") + "(0, -1)";
      } else if (NumberText(text)) {
        // "3" becomes "3.0", while "1.5" and "1e5" stay as they are.
        out = IntegerText(text) ? text + ".0" : text;
      } else {
        return malformed(value);
      }
      // The conversion is made here and not in LiteralCastToType, so 32-bit floats inside
      // composites carry it too.
      return typ.Size == 32 ? "float32(" + out + ")" : out;
    }
    case m::TypePrimitiveKind::String:
      // The model's two characters U+00C3 and U+00BF become the bytes C3 BF, which are valid UTF-8
      // and print as one character. Bytes that are not valid UTF-8 are escaped, such as \xff.
      return base::Quote(GoBytesOfModelText(text));
    default:
      return internal(errors::ErrUnsupportedType, lit->Type);
  }
}

}  // namespace quillmark::language::golang::ast
