#include "symbolicexecution/smtlib_decode.h"

#include <charconv>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "mathutil/mathutil.h"
#include "model/ast/builders.h"
#include "model/ast/kinds.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/class_hierarchy.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/smtlib_types.h"

namespace quillmark::symbolicexecution {
namespace {

namespace ast = model::ast;
namespace errors = model::errors;
using parser::ItemPtr;
using base::ErrorPtr;
using Decoded = base::Result<ast::ExpressionPtr>;

ErrorPtr fail(ErrorPtr err, base::DataPtr data) { return internalError(std::move(err), std::move(data)); }

struct Pair final : base::Printable {
  base::DataPtr a, b;
  Pair(base::DataPtr x, base::DataPtr y) : a(std::move(x)), b(std::move(y)) {}
  [[nodiscard]] base::PrettyValue ToPretty() const override {
    auto p = [](const base::DataPtr& d) { return d ? d->ToPretty() : base::PrettyValue::Nil(); };
    return base::PrettyValue::List("", {p(a), p(b)});
  }
};
ErrorPtr fail(ErrorPtr err, base::DataPtr a, base::DataPtr b) {
  return internalError(std::move(err), std::make_shared<Pair>(std::move(a), std::move(b)));
}
base::DataPtr number(int64_t n) { return base::MakeData(base::PrettyValue::Int(n)); }

// The reader drops the bars of "|…|" symbols while the term printer keeps
// them, so names are compared without bars on either side.
std::string unbarred(std::string s) {
  if (s.size() >= 2 && s.front() == '|' && s.back() == '|') return s.substr(1, s.size() - 2);
  return s;
}
std::string idText(const ast::TypePtr& t) { return unbarred(smtLibv2TypeID(t)->StringOneLine()); }
bool isAtom(const ItemPtr& d, std::string_view text) { return d != nullptr && d->IsText() && d->Text() == text; }
const std::vector<ItemPtr>& items(const ItemPtr& d) { return d->Items(); }

ast::ExpressionPtr nilNode() { return ast::InSlot(ast::defaultNil); }
ast::ExpressionPtr composite(const ast::TypePtr& t, ast::Expressions values = {}) {
  auto c = std::make_shared<ast::LiteralComposite>();
  c->Type = t;
  c->Values = std::move(values);
  return c;
}
// "&" of a decoded value: a pointer to a new object holding it. (The engine's
// "addressOf" is the address as a number, no value a test could write.)
ast::ExpressionPtr reference(ast::ExpressionPtr x) {
  return ast::NewUnary(ast::ExpressionUnaryOperatorKind::Reference, std::move(x));
}
ast::ExpressionPtr literal(const ast::TypePrimitivePtr& t, std::string value) {
  return ast::NewLiteral(std::move(value), t);
}

// The decimal text of a decoded length literal.
base::Result<int64_t> lengthOf(const Decoded& d) {
  if (d.err) return d.err;
  auto lit = std::dynamic_pointer_cast<ast::Literal>(d.value);
  if (lit == nullptr) return fail(errors::ErrMalformedData, d.value);
  int64_t n = 0;
  auto [p, ec] = std::from_chars(lit->Value.data(), lit->Value.data() + lit->Value.size(), n);
  if (ec != std::errc() || p != lit->Value.data() + lit->Value.size()) {
    return fail(errors::ErrMalformedData, lit);
  }
  return n;
}

// A "#x" bit-vector rewritten in binary with width digits (no padding when
// width is 0).
base::Result<std::string> hexToBinary(std::string_view hex, int width) {
  if (hex.empty() || hex.size() > 16) return errors::ErrMalformedData;
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
  if (ec != std::errc() || p != hex.data() + hex.size()) return errors::ErrMalformedData;
  std::string bits;
  for (; v != 0; v >>= 1) bits.insert(bits.begin(), (v & 1) ? '1' : '0');
  if (bits.empty()) bits = "0";
  if (static_cast<int>(bits.size()) < width) bits.insert(0, width - bits.size(), '0');
  return bits;
}

class Decoder {
 public:
  Decoder(Path& path, const parser::Mappings& mappings, const std::vector<KnownValue>& known)
      : path_(path), mappings_(mappings), known_(known) {}

  Decoded decode(const std::string& name, const ast::TypePtr& typ, const ItemPtr& data, bool inPointer) {
    if (data == nullptr) return fail(errors::ErrInvalidEncodingForData, typ);
    auto r = ast::ResolveWithReferencesAndAliases(path_.scope, typ);
    if (r.err) return fail(r.err, typ);
    const ast::TypePtr& t = r.value;
    if (t == nullptr) return fail(errors::ErrUnknownTypeKind, nullptr, data);
    if (auto k = knownValue(typ, data); k.err != nullptr || k.value != nullptr) return k;
    switch (t->KindId()) {
      case ast::NodeKind::TypePrimitive:
        return primitive(std::dynamic_pointer_cast<ast::TypePrimitive>(t), data);
      case ast::NodeKind::TypeEnum:
        return enumeration(typ, t, data);
      case ast::NodeKind::TypeMap:
        return map(name, typ, t, data);
      case ast::NodeKind::TypeArray:
        return array(name, typ, t, data);
      case ast::NodeKind::TypeGenericParameter: {
        auto bound = path_.scope.GetType(dynamic_cast<const ast::TypeGenericParameter&>(*t).Name);
        if (bound.err) return bound.err;
        return decode(name, bound.value, data, inPointer);
      }
      case ast::NodeKind::TypePointer:
        return pointer(typ, t, data);
      case ast::NodeKind::TypeStruct:
      case ast::NodeKind::TypeGenericInstance:
        return structure(typ, t, data);
      default:
        return fail(errors::ErrUnknownTypeKind, t, data);
    }
  }

 private:
  Decoded primitive(const ast::TypePrimitivePtr& t, const ItemPtr& data) {
    using K = ast::TypePrimitiveKind;
    switch (t->Kind) {
      case K::Bool:
        if (isAtom(data, "true")) return ast::ExpressionPtr(ast::InSlot(ast::defaultConstantTrue));
        if (isAtom(data, "false")) return ast::ExpressionPtr(ast::InSlot(ast::defaultConstantFalse));
        return fail(errors::ErrNotABooleanValue, data);
      case K::Int:
      case K::Char: {
        if (!data->IsText() || data->Text().size() < 2) return fail(errors::ErrInvalidEncodingForData, t, data);
        std::string_view rest = std::string_view(data->Text()).substr(2);
        auto v = t->Kind == K::Int ? mathutil::HexToDecimal(rest, t->Size, t->Unsigned)
                                   : mathutil::HexToQuotedCharacter(rest, t->Size, t->Unsigned);
        if (v.err) return fail(v.err, data);
        return literal(t, v.value);
      }
      case K::Float:
        return floating(t, data);
      case K::String: {
        if (!data->IsText()) return fail(errors::ErrInvalidEncodingForData, t, data);
        auto v = parser::SMTLibv2StringToGo(data->Text());
        if (v.err) return fail(v.err, data);
        return literal(t, v.value);
      }
      default:
        return fail(errors::ErrUnknownType, t);
    }
  }

  Decoded floating(const ast::TypePrimitivePtr& t, const ItemPtr& data) {
    if (!data->IsList() || items(data).size() != 4) return fail(errors::ErrInvalidEncodingForData, data);
    for (const auto& e : items(data)) {
      if (!e->IsText()) return fail(errors::ErrInvalidEncodingForData, data);
    }
    const auto& v = items(data);
    if (v[0]->Text() == "_") {
      static const std::map<std::string, std::string> special = {
          {"+oo", "+Inf"}, {"-oo", "-Inf"}, {"NaN", "NaN"}, {"+zero", "0.0"}, {"-zero", "-0.0"}};
      auto it = special.find(v[1]->Text());
      if (it == special.end()) return fail(errors::ErrInvalidEncodingForData, t, data);
      return literal(t, it->second);
    }
    if (v[0]->Text() != "fp") return fail(errors::ErrInvalidEncodingForData, t, data);
    auto bits = [&](const std::string& atom, const std::map<int, int>& widths) -> base::Result<std::string> {
      if (atom.size() < 2) return errors::ErrInvalidEncodingForData;
      std::string rest = atom.substr(2);
      if (atom.compare(0, 2, "#x") != 0) return rest;
      auto w = widths.find(t->Size);
      return hexToBinary(rest, w == widths.end() ? 0 : w->second);
    };
    auto sign = bits(v[1]->Text(), {});
    if (sign.err) return fail(sign.err, t, data);
    auto exponent = bits(v[2]->Text(), mathutil::IEEEFloatExponentBits);
    if (exponent.err) return fail(exponent.err, t, data);
    auto significand = bits(v[3]->Text(), mathutil::IEEEFloatMantissaBits);
    if (significand.err) return fail(significand.err, t, data);
    auto f = mathutil::ParseIEEEBinaryToFloat(sign.value, exponent.value, significand.value);
    if (f.err) return fail(f.err, t, data);
    return literal(t, f.value);
  }

  Decoded enumeration(const ast::TypePtr& typ, const ast::TypePtr& t, const ItemPtr& data) {
    const auto& e = dynamic_cast<const ast::TypeEnum&>(*t);
    if (!data->IsList() || items(data).size() < 2 || !items(data)[0]->IsText() ||
        items(data)[0]->Text() != idText(t) || !items(data)[1]->IsText()) {
      return fail(errors::ErrInvalidEncodingForData, typ, data);
    }
    std::string prefix = unbarred(smt::Symbol("@E" + e.Name)->StringOneLine()) + "@e";
    const std::string& atom = items(data)[1]->Text();
    if (atom.compare(0, prefix.size(), prefix) != 0) return fail(errors::ErrInvalidEncodingForData, typ, data);
    ast::Expressions values;
    values.push_back(literal(ast::TypeString32WithUCS2, atom.substr(prefix.size())));
    return composite(typ, std::move(values));
  }

  // Shared by maps and slices: the nil pointer, or the payload of a pointer.
  // Returns nothing when the value is no pointer form.
  std::optional<Decoded> pointerForm(const std::string& name, const ast::TypePtr& t, const ItemPtr& data) {
    const auto& v = items(data);
    if (v.empty() || !isAtom(v[0], "mkPointer")) return std::nullopt;
    if (v.size() != 4) return Decoded(fail(errors::ErrInvalidEncodingForData, t, data));
    if (isAtom(v[1], "true")) return Decoded(nilNode());
    return decode(name, t, v[3], true);
  }

  Decoded map(const std::string& name, const ast::TypePtr& typ, const ast::TypePtr& t, const ItemPtr& data) {
    const auto& m = dynamic_cast<const ast::TypeMap&>(*t);
    if (!data->IsList()) return fail(errors::ErrInvalidEncodingForData, t, data);
    if (auto p = pointerForm(name, t, data)) return *p;
    const auto& v = items(data);
    if (v.size() != 4) return fail(errors::ErrInvalidEncodingForData, t, data);
    auto length = lengthOf(decode("", ast::TypeIntegerUnsigned8, v[1], false));
    if (length.err) return length.err;
    if (length.value == 0) return composite(typ);
    if (length.value > mapSizeMaximum) {
      return fail(errors::ErrTestGenerationOutOfMemoryWithProgramData, data, number(length.value));
    }
    if (!v[3]->IsList()) return fail(errors::ErrInvalidEncodingForData, t, data);
    auto keys = parser::SMTLibv2InterpretListValues(v[3], true, length.value, mappings_);
    if (keys.err) return fail(keys.err, data, number(length.value));
    if (!v[2]->IsList()) return fail(errors::ErrInvalidEncodingForData, t, data);
    auto entries = parser::SMTLibv2InterpretAssociativeArray(v[2], true, length.value, mappings_);
    if (entries.err) return fail(entries.err, data, number(length.value));
    auto zero = ast::ZeroValue(path_.scope, m.ValueType);
    if (zero.err) return zero.err;
    auto zeroTerm = smtLibv2Expression(path_, zero.value);
    if (zeroTerm.err) return zeroTerm.err;
    if (!zeroTerm.additional.empty()) {
      return fail(errors::ErrUnsupportedConstraint, base::MakeData(zeroTerm.additional));
    }
    // Exactly the map's length keys make its contents: entries the model
    // holds for other keys are not part of the map. A key the keys array
    // lists twice is one entry.
    ast::Expressions pairs;
    std::set<ItemPtr, parser::ItemLess> seen;
    for (const auto& rawKey : keys.value) {
      if (rawKey == nullptr) return fail(errors::ErrInvalidEncodingForData, t, data);
      if (!seen.insert(rawKey).second) continue;
      auto key = decode("", m.KeyType, rawKey, false);
      if (key.err) return key.err;
      auto it = entries.entries.find(rawKey);
      // A listed key without a store of its own holds the array's default.
      ItemPtr entry = it != entries.entries.end() ? it->second : entries.defaultValue;
      // An undefined entry is no part of the map.
      if (isAtom(entry, "@MapValueUndefined")) continue;
      ast::ExpressionPtr value;
      if (entry == nullptr) {
        value = zero.value;
      } else {
        if (!entry->IsList() || items(entry).size() < 2) return fail(errors::ErrInvalidEncodingForData, t, entry);
        auto decoded = decode("", m.ValueType, items(entry)[1], false);
        if (decoded.err) return decoded.err;
        value = decoded.value;
      }
      auto kv = std::make_shared<ast::ExpressionKeyValue>();
      kv->Key = key.value;
      kv->Value = value;
      pairs.push_back(kv);
    }
    for (size_t i = 1; i < pairs.Len(); ++i) {
      for (size_t j = i; j > 0 && pairs.Less(j, j - 1); --j) pairs.Swap(j, j - 1);
    }
    return composite(typ, std::move(pairs));
  }

  Decoded array(const std::string& name, const ast::TypePtr& typ, const ast::TypePtr& t, const ItemPtr& data) {
    const auto& a = dynamic_cast<const ast::TypeArray&>(*t);
    ItemPtr solverArray;
    int64_t length = 0;
    if (a.IsStatic()) {
      if (!data->IsList()) return fail(errors::ErrInvalidEncodingForData, t, data);
      solverArray = data;
      length = static_cast<int64_t>(a.Size);
    } else {
      if (isAtom(data, "invalidAny")) return nilNode();
      if (!data->IsList()) return fail(errors::ErrInvalidEncodingForData, t, data);
      if (auto p = pointerForm(name, t, data)) return *p;
      const auto& v = items(data);
      if (v.size() != 3) return fail(errors::ErrInvalidEncodingForData, t, data);
      auto len = lengthOf(decode("", a.IndexType, v[2], false));
      if (len.err) return len.err;
      if (!v[1]->IsList()) return fail(errors::ErrInvalidEncodingForData, t, data);
      solverArray = v[1];
      length = len.value;
    }
    // An array longer than an input may be is one the code made; it is
    // read only when the test writes such arrays (a made array and the
    // elements that differ) and its elements are numbers or booleans.
    const bool made = length > arraySizeMaximum;
    if (made) {
      auto element = ast::ResolveReferencesAndAliases(path_.scope, a.Type);
      if (element.err) return element.err;
      auto primitive = std::dynamic_pointer_cast<ast::TypePrimitive>(element.value);
      if (!path_.resultsAsMade || length > madeArraySizeMaximum || primitive == nullptr ||
          primitive->Kind == ast::TypePrimitiveKind::String) {
        return fail(errors::ErrTestGenerationOutOfMemoryWithProgramData, data, number(length));
      }
    }
    auto raw = parser::SMTLibv2InterpretListValues(solverArray, !a.IsStatic(), length, mappings_);
    if (raw.err) return fail(raw.err, data, number(length));
    ast::Expressions elements;
    // The solver gives a made array as its default and a few stores: equal
    // raw values share one decoded literal.
    // A made array with more elements set than the test writes is refused
    // here, as the test writer would refuse it.
    std::map<const parser::Item*, std::pair<ast::ExpressionPtr, bool>> decoded;
    int64_t set = 0;
    for (const auto& e : raw.value) {
      if (e == nullptr) return fail(errors::ErrInvalidEncodingForData, t, data);
      if (made) {
        auto it = decoded.find(e.get());
        if (it == decoded.end()) {
          auto d = decode("", a.Type, e, false);
          if (d.err) return d.err;
          auto zero = ast::IsZeroValue(path_.scope, a.Type, d.value);
          if (zero.err) return zero.err;
          it = decoded.emplace(e.get(), std::make_pair(d.value, !zero.value)).first;
        }
        if (it->second.second && ++set > madeArrayElementsSetMaximum) {
          return fail(errors::ErrTestGenerationOutOfMemoryWithProgramData, data, number(length));
        }
        elements.push_back(it->second.first);
        continue;
      }
      auto d = decode("", a.Type, e, false);
      if (d.err) return d.err;
      elements.push_back(d.value);
    }
    return composite(typ, std::move(elements));
  }

  Decoded pointer(const ast::TypePtr& typ, const ast::TypePtr& t, const ItemPtr& data) {
    const auto& target = dynamic_cast<const ast::TypePointer&>(*t).Type;
    if (data->IsText()) {
      if (std::dynamic_pointer_cast<ast::TypeNamed>(target) == nullptr) return fail(errors::ErrNotATypeNamed, target);
      if (data->Text() == idText(target)) return reference(composite(target));
      return fail(errors::ErrMalformedData, data, base::MakeData(smtLibv2TypeID(target)->StringOneLine()));
    }
    const auto& v = items(data);
    if (v.size() != 4 || !isAtom(v[0], "mkPointer")) return fail(errors::ErrInvalidEncodingForData, typ, data);
    auto isNil = decode("", ast::TypeBoolean, v[1], false);
    if (isNil.err) return isNil.err;
    if (isNil.value.get() == ast::defaultConstantTrue.get()) return nilNode();
    ItemPtr contents = v[3];
    // A pointer to a type without an Any constructor of its own points at a
    // box (<pointer id> value).
    auto boxed = smtLibv2PointerIsBoxed(path_, t);
    if (boxed.err) return boxed.err;
    if (boxed.value) {
      const auto& box = items(contents);
      if (!contents->IsList() || box.size() != 2 || !box[0]->IsText() || box[0]->Text() != idText(t)) {
        return fail(errors::ErrInvalidEncodingForData, typ, data);
      }
      contents = box[1];
    }
    // A text held as an Object (an input the solver chose to be one) is read
    // as the text it is.
    // Text and arrays of bytes held as an Object (an input the solver chose
    // to be one) are read as what they are; an array is a value of its own.
    auto held = typesAnObjectInputMayHold(path_, t);
    if (held.err) return held.err;
    const std::string head = headText(contents);
    for (const auto& h : held.value) {
      if (head != idText(h)) continue;
      auto payload = decode("", h, contents, false);
      if (payload.err) return payload.err;
      if (std::dynamic_pointer_cast<ast::TypeArray>(h) != nullptr) return payload;
      return reference(payload.value);
    }
    // An element the path never constrained may hold no valid object
    // (invalidAny): like any other class's such value it stands for the
    // type's zero value, here a plain object.
    if (!held.value.empty() && !head.empty() && head != idText(target) && head != "invalidAny") {
      // Any other array held as an Object is read as that array; anything
      // else is refused below or here, never read as a plain object.
      for (const auto& u : path_.typesSorted.Items()) {
        auto r = ast::ResolveReferencesAndAliases(path_.scope, u);
        if (r.err) return r.err;
        auto a = std::dynamic_pointer_cast<ast::TypeArray>(r.value);
        if (a == nullptr || a->IsStatic() || idText(u) != head) continue;
        return decode("", u, contents, false);
      }
      if (auto err = refuseSubclassObject(typ, t, contents)) return err;
      return fail(errors::ErrUnsupportedTypeCast, typ, base::MakeData(head));
    }
    if (auto err = refuseSubclassObject(typ, t, contents)) return err;
    auto payload = decode("", target, contents, false);
    if (payload.err) return payload.err;
    return reference(payload.value);
  }

  // The constructor's name at the head of an Any value; "" for none.
  static std::string headText(const ItemPtr& contents) {
    const ItemPtr* head = &contents;
    if (contents->IsList()) {
      if (items(contents).empty()) return "";
      head = &items(contents)[0];
    }
    return (*head)->IsText() ? (*head)->Text() : "";
  }

  // An object held through a pointer to one of its superclasses (an upcast
  // keeps the object) would read as the superclass's zero value, which is
  // another object than the program has. Until such values are written as
  // their own class, they are refused.
  ErrorPtr refuseSubclassObject(const ast::TypePtr& typ, const ast::TypePtr& t, const ItemPtr& contents) {
    const ItemPtr* head = &contents;
    if (contents->IsList()) {
      if (items(contents).empty()) return nullptr;
      head = &items(contents)[0];
    }
    if (!(*head)->IsText()) return nullptr;
    const std::string& constructor = (*head)->Text();
    auto subclass = isRegisteredSubclassObject(path_, t, constructor);
    if (subclass.err) return subclass.err;
    if (subclass.value) return fail(errors::ErrUnsupportedTypeCast, typ, base::MakeData(constructor));
    return nullptr;
  }

  // The class among the path's types whose constructor is named so; null
  // when none is.
  base::Result<ast::TypePtr> registeredClass(const std::string& constructor) {
    for (const auto& u : path_.typesSorted.Items()) {
      if (idText(u) != constructor) continue;
      auto r = ast::ResolveReferencesAndAliases(path_.scope, u);
      if (r.err) return r.err;
      auto gs = ast::ResolveGenericInstanceAndStruct(path_.scope, r.value);
      if (gs.err) return gs.err;
      if (gs.structure == nullptr || gs.structure->IsInterface()) return ast::TypePtr();
      return u;
    }
    return ast::TypePtr();
  }

  Decoded structure(const ast::TypePtr& typ, const ast::TypePtr& t, const ItemPtr& data) {
    auto gs = ast::ResolveGenericInstanceAndStruct(path_.scope, t);
    if (gs.err) return gs.err;
    if (gs.instance != nullptr) {
      if (auto err = gs.instance->ScopeVisit(path_.scope)) return err;
    }
    struct Exit {
      Path& p;
      ast::TypeGenericInstancePtr i;
      ~Exit() {
        if (i != nullptr) i->ScopeExit(p.scope);
      }
    } exit{path_, gs.instance};
    if (data->IsText()) {
      if (data->Text() == idText(t)) return composite(typ);
      return ast::ZeroValue(path_.scope, typ);
    }
    const auto& v = items(data);
    if (gs.structure->Modifier.IsInterface()) {
      // An object of a class held where the interface is declared (a cast
      // to the interface, new HashMap<>() stored in a Map field) keeps its
      // class's own encoding: it is read as an object of that class, which
      // the path registered. Any other is refused.
      if (!v.empty() && v[0]->IsText() && !isAtom(v[0], "mkPointer")) {
        auto own = registeredClass(v[0]->Text());
        if (own.err) return own.err;
        if (own.value != nullptr) return decode("", own.value, data, false);
        return fail(errors::ErrUnsupportedTypeCast, typ, base::MakeData(v[0]->Text()));
      }
      if (v.size() != 4 || !isAtom(v[0], "mkPointer")) return fail(errors::ErrInvalidEncodingForData, typ, data);
      if (isAtom(v[1], "true") && isAtom(v[3], "invalidAny")) return nilNode();
      if (gs.structure->Inherits.size() == 0) return fail(errors::ErrUnsupportedASTNode, gs.structure);
      // An object keeps its class's constructor: it is read as an object of
      // that class. Anything else (a mock's placeholder) is read as before.
      ast::TypePtr held = ast::ResolvePointer(gs.structure->Inherits[0]);
      const ItemPtr& head = v[3]->IsList() && !items(v[3]).empty() ? items(v[3])[0] : v[3];
      if (head->IsText() && head->Text() != idText(held)) {
        auto own = registeredClass(head->Text());
        if (own.err) return own.err;
        if (own.value != nullptr) held = own.value;
      }
      auto payload = decode("", held, v[3], true);
      if (payload.err) return payload.err;
      return reference(payload.value);
    }
    if (v.empty() || !v[0]->IsText()) return fail(errors::ErrInvalidEncodingForData, typ, data);
    // Another type's value of the Any datatype stands for this type's zero.
    if (v[0]->Text() != idText(t)) return ast::ZeroValue(path_.scope, typ);
    auto fields = ast::Fields(path_.scope, t);
    if (fields.err) return fields.err;
    if (v.size() != fields.value.size() + 1) return fail(errors::ErrInvalidEncodingForData, typ, data);
    ast::Expressions values;
    for (size_t i = 0; i < fields.value.size(); ++i) {
      const auto& field = fields.value[i];
      auto ft = ast::ResolveReferencesAndAliases(path_.scope, field->Type);
      if (ft.err) return ft.err;
      auto d = decode("", ft.value, v[i + 1], false);
      if (d.err) return fail(d.err, field->Type);
      auto fv = std::make_shared<ast::ExpressionFieldValue>();
      fv->Field = field->Name;
      fv->Value = d.value;
      values.push_back(fv);
    }
    return composite(typ, std::move(values));
  }

  // The known value an interface-typed value is, if any.
  Decoded knownValue(const ast::TypePtr& typ, const ItemPtr& data) {
    if (known_.empty() || !data->IsList()) return ast::ExpressionPtr();
    for (const auto& k : known_) {
      if (k.raw == nullptr || parser::ItemLess{}(k.raw, data) || parser::ItemLess{}(data, k.raw)) continue;
      auto interface = ast::IsInterface(path_.scope, typ);
      if (interface.err) return interface.err;
      if (!interface.value) return ast::ExpressionPtr();
      if (k.refused != nullptr) return k.refused;
      return k.value;
    }
    return ast::ExpressionPtr();
  }

  Path& path_;
  const parser::Mappings& mappings_;
  const std::vector<KnownValue>& known_;
};

}  // namespace

Decoded parseSMTLibv2Constant(Path& path, const std::string& name, const ast::TypePtr& typ, const ItemPtr& data,
                              const parser::Mappings& mappings, bool inPointer, const std::vector<KnownValue>& known) {
  return Decoder(path, mappings, known).decode(name, typ, data, inPointer);
}

}  // namespace quillmark::symbolicexecution
