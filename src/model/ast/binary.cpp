// The binary record form of node trees (see binary.h): [kind name, fields...,
// [range start, range end]], fields in declaration order.
#include "model/ast/binary.h"

#include <limits>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "model/ast/registration.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

using Value = nlohmann::ordered_json;

namespace {

// Nil and empty lists stay apart: nil becomes null, empty becomes []. decodeTextList relies on
// this to restore the same state.
Value textList(const List<std::string>& l) {
  if (l.IsNil()) return nullptr;
  Value a = Value::array();
  for (const auto& s : l) a.push_back(s);
  return a;
}

// Declared ahead because fieldValue and toValue call each other: a node writes its fields, and
// fields holding nodes write those.
Value toValue(const NodePtr& n, int depth);

// The value of a field of a node at depth; its children are one level deeper.
Value fieldValue(const Field& f, int depth) {
  switch (f.type) {
    case FieldType::Text: return f.As<std::string>();
    case FieldType::BinaryOperator:
    case FieldType::UnaryOperator:
    case FieldType::PrimitiveKind: return std::string(EnumFieldText(f));
    case FieldType::TextList: return textList(f.As<List<std::string>>());
    case FieldType::Modifier: return f.As<Modifier>().bits;
    case FieldType::Bool: return f.As<bool>();
    case FieldType::Uint8: return f.As<uint8_t>();
    case FieldType::Uint64: return f.As<uint64_t>();
    case FieldType::Int64: return f.As<int64_t>();
    case FieldType::Int64List: {
      const auto& l = f.As<List<int64_t>>();
      if (l.IsNil()) return nullptr;
      Value a = Value::array();
      for (int64_t v : l) a.push_back(v);
      return a;
    }
    case FieldType::Child: return toValue(f.child->get(f.ptr), depth + 1);
    case FieldType::ChildList: {
      // As with text lists, a nil list is null and an empty one is [], so the difference survives
      // a round trip.
      if (f.list->is_nil(f.ptr)) return nullptr;
      Value a = Value::array();
      size_t n = f.list->size(f.ptr);
      for (size_t i = 0; i < n; ++i) a.push_back(toValue(f.list->get(f.ptr, i), depth + 1));
      return a;
    }
    case FieldType::EnumeratorMap: {
      const auto& m = f.As<EnumeratorMap>();
      if (!m) return nullptr;
      Value o = Value::object();
      // Enumerator values are nodes and count as one level deeper, just like children in a Child
      // or ChildList field.
      for (const auto& [name, value] : *m) o[name] = toValue(value, depth + 1);
      return o;
    }
    case FieldType::DependencyMap: {
      const auto& m = f.As<DependencyMap>();
      if (!m) return nullptr;
      Value o = Value::object();
      for (const auto& [key, names] : *m) o[key] = names;
      return o;
    }
    case FieldType::FileSet: {
      const auto& fs = f.As<location::FileSet>();
      // Both parts keep their place even when absent, as decoding goes by position: files "a"
      // without a set give [["a"], null].
      Value files = fs.Files ? Value(*fs.Files) : Value(nullptr);
      Value set = nullptr;
      if (fs.Set) {
        set = Value::object();
        for (const auto& [path, number] : *fs.Set) set[path] = number;
      }
      return Value::array({files, set});
    }
    case FieldType::Range: {
      const auto& r = f.As<location::CompactFileRange>();
      return Value::array({r.Start.Word(), r.End.Word()});
    }
  }
  return nullptr;
}

// --- Decoding ---------------------------------------------------------------

ErrorPtr malformed(const std::string& what) {
  return errors::NewInternalError(errors::ErrMalformedData, base::MakeData(what));
}

// Null returns with out untouched, so a fresh list stays nil, while [] replaces it with an empty
// list that is not nil.
ErrorPtr decodeTextList(const Value& v, List<std::string>& out) {
  if (v.is_null()) return nullptr;
  if (!v.is_array()) return malformed("text list");
  out = List<std::string>::Empty();
  for (const auto& e : v) {
    if (!e.is_string()) return malformed("text list element");
    out.push_back(e.get<std::string>());
  }
  return nullptr;
}

// Accepts only numbers the library holds as unsigned, so -1 fails at the first test. out is
// written before the range check and holds the value even when that check fails; callers must look
// at the error first.
ErrorPtr decodeUnsigned(const Value& v, uint64_t max, uint64_t& out) {
  if (!v.is_number_unsigned()) return malformed("unsigned number");
  out = v.get<uint64_t>();
  if (out > max) return malformed("number out of range");
  return nullptr;
}

base::Result<NodePtr> decodeNode(const Value& v, int depth);

// Fields that hold no single child or list of children. Kept out of the
// recursion of decodeNode so that its frames stay small.
[[gnu::noinline]] ErrorPtr decodeOtherField(const Value& v, NodeKind kind, const Field& f, int depth) {
  // Null is accepted where the field has an absent form, the lists and maps, and leaves the new
  // node's default in place. Modifiers, numbers and bools refuse it.
  switch (f.type) {
    case FieldType::Text:
      // As the JSON reader: null stands for the empty text, which is outside
      // every vocabulary (and so refused where the field has one).
      if (v.is_null() && TextFieldHasVocabulary(kind, f.name)) return CheckTextFieldVocabulary(kind, f.name, "");
      // A null in a field without a vocabulary also arrives here and is refused like any other
      // value that is not a string.
      if (!v.is_string()) return malformed("text");
      if (auto err = CheckTextFieldVocabulary(kind, f.name, v.get_ref<const std::string&>())) return err;
      f.As<std::string>() = v.get<std::string>();
      return nullptr;
    case FieldType::BinaryOperator:
    case FieldType::UnaryOperator:
    case FieldType::PrimitiveKind:
      // As the JSON reader: null stands for the empty text, which no table holds.
      if (v.is_null()) return SetEnumFieldFromText(f, "");
      if (!v.is_string()) return malformed("text");
      // The setter looks the text up in the table of the field and reports an unknown one itself,
      // so no separate vocabulary check is needed.
      return SetEnumFieldFromText(f, v.get_ref<const std::string&>());
    case FieldType::TextList: return decodeTextList(v, f.As<List<std::string>>());
    case FieldType::Modifier: {
      uint64_t bits = 0;
      // The limit is what keeps the cast below from dropping high bits.
      if (auto err = decodeUnsigned(v, std::numeric_limits<uint32_t>::max(), bits)) return err;
      f.As<Modifier>() = Modifier(static_cast<uint32_t>(bits));
      return nullptr;
    }
    case FieldType::Bool:
      if (!v.is_boolean()) return malformed("bool");
      f.As<bool>() = v.get<bool>();
      return nullptr;
    case FieldType::Uint8: {
      uint64_t x = 0;
      // Without the limit 256 would be cut to 0 by the cast; with it the value is an error.
      if (auto err = decodeUnsigned(v, 255, x)) return err;
      f.As<uint8_t>() = static_cast<uint8_t>(x);
      return nullptr;
    }
    // The limit is the whole range of the type, so only a value that is not unsigned can fail, and
    // the number goes straight into the field.
    case FieldType::Uint64: return decodeUnsigned(v, std::numeric_limits<uint64_t>::max(), f.As<uint64_t>());
    case FieldType::Int64:
      // is_number_integer holds for unsigned values too, and get would wrap one above INT64_MAX:
      // 9223372036854775808 would turn into a negative number. The second half of the test refuses
      // such values.
      if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX))) {
        return malformed("signed number");
      }
      f.As<int64_t>() = v.get<int64_t>();
      return nullptr;
    case FieldType::Int64List: {
      if (v.is_null()) return nullptr;
      if (!v.is_array()) return malformed("number list");
      // The list is filled aside and moved in at the end, so a bad element leaves the field as it
      // was. Starting from Empty keeps [] distinct from nil.
      auto list = List<int64_t>::Empty();
      for (const auto& e : v) {
        if (!e.is_number_integer() || (e.is_number_unsigned() && e.get<uint64_t>() > uint64_t(INT64_MAX))) {
          return malformed("signed number");
        }
        list.push_back(e.get<int64_t>());
      }
      f.As<List<int64_t>>() = std::move(list);
      return nullptr;
    }
    // decodeNode handles these two itself and does not pass them on; the cases stand here so that
    // the switch names every field type.
    case FieldType::Child:
    case FieldType::ChildList: break;
    case FieldType::EnumeratorMap: {
      if (v.is_null()) return nullptr;
      if (!v.is_object()) return malformed("enumerators");
      std::map<std::string, ExpressionPtr> m;
      for (const auto& [name, e] : v.items()) {
        // depth is passed on without adding one, because decodeNode already gave this function the
        // depth of the children. Enumerators thus sit at the same level as in fieldValue.
        auto [c, err] = decodeNode(e, depth);
        if (err != nullptr) return err;
        if (!FitsSlot(c.get(), Slot::Expression, NodeKind::Nil)) return malformed("enumerator");
        m[name] = std::dynamic_pointer_cast<Expression>(c);
      }
      f.As<EnumeratorMap>() = std::move(m);
      return nullptr;
    }
    case FieldType::DependencyMap: {
      if (v.is_null()) return nullptr;
      if (!v.is_object()) return malformed("dependencies");
      std::map<std::string, std::vector<std::string>> m;
      for (const auto& [key, names] : v.items()) {
        List<std::string> l;
        // The map stores plain vectors, which have no nil state, so null and [] both end as an
        // empty list of names.
        if (auto err = decodeTextList(names, l)) return err;
        m[key] = l.Items();
      }
      f.As<DependencyMap>() = std::move(m);
      return nullptr;
    }
    case FieldType::FileSet: {
      if (!v.is_array() || v.size() != 2) return malformed("file set");
      auto& fs = f.As<location::FileSet>();
      // Each half is optional by itself: null leaves Files or Set without a value, which differs
      // from an empty list or map.
      if (!v[0].is_null()) {
        List<std::string> files;
        if (auto err = decodeTextList(v[0], files)) return err;
        fs.Files = files.Items();
      }
      if (!v[1].is_null()) {
        if (!v[1].is_object()) return malformed("file set map");
        std::map<std::string, int64_t> set;
        for (const auto& [path, number] : v[1].items()) {
          if (!number.is_number_integer()) return malformed("file number");
          set[path] = number.get<int64_t>();
        }
        fs.Set = std::move(set);
      }
      return nullptr;
    }
    case FieldType::Range: {
      if (!v.is_array() || v.size() != 2) return malformed("range");
      uint64_t start = 0;
      uint64_t end = 0;
      if (auto err = decodeUnsigned(v[0], std::numeric_limits<uint64_t>::max(), start)) return err;
      if (auto err = decodeUnsigned(v[1], std::numeric_limits<uint64_t>::max(), end)) return err;
      f.As<location::CompactFileRange>() = {location::CompactFileLocation(start), location::CompactFileLocation(end)};
      return nullptr;
    }
  }
  return nullptr;
}

// Also called for values not yet known to be nodes, hence the checks before reading the name. If
// there is no readable name, the message simply ends after what.
[[gnu::noinline]] ErrorPtr malformedNode(const Value& v, const char* what) {
  std::string name = v.is_array() && !v.empty() && v[0].is_string() ? v[0].get<std::string>() : std::string();
  return malformed(std::string(what) + " " + name);
}

// The kind of a node value, or nullopt when it is no node value.
[[gnu::noinline]] std::optional<NodeKind> kindOf(const Value& v) {
  // An unknown name and a value of the wrong shape both give nullopt, so decodeNode reports them
  // in the same way. The shape tests must precede v[0], which needs a non-empty array.
  if (!v.is_array() || v.empty() || !v[0].is_string()) return std::nullopt;
  return KindByRegisteredName(v[0].get_ref<const std::string&>());
}

// The list lives on the heap, so each frame of decodeNode holds only a pointer to it. Its entries
// point into n, which therefore has to outlive the list.
[[gnu::noinline]] std::unique_ptr<FieldList> fieldsOf(const Node& n) { return std::make_unique<FieldList>(FieldsOf(n)); }

// Recursive; everything that is not needed on the way down lives in the
// helpers above so that deep trees fit the stack.
base::Result<NodePtr> decodeNode(const Value& v, int depth) {
  // Null is tested before the depth, so an empty child slot just past the limit is still accepted.
  // toValue uses the same order; otherwise it could write trees that cannot be read back.
  if (v.is_null()) return NodePtr();
  // The root has depth 0, so nodes at depths 0 to kMaxNodeDepth - 1 pass and the first one at
  // kMaxNodeDepth is refused.
  if (depth >= kMaxNodeDepth) return malformedNode(v, "nodes nested too deeply at");
  auto kind = kindOf(v);
  if (!kind) return malformedNode(v, "not a node of a registered kind:");
  NodePtr n = NewNodeOfKind(*kind);
  auto fields = fieldsOf(*n);
  // The extra entry is the kind name. An identifier has two fields, its text and its range, so its
  // array must have three entries.
  if (v.size() != fields->size() + 1) return malformedNode(v, "wrong field count of");
  for (size_t i = 0; i < fields->size(); ++i) {
    const Field& f = (*fields)[i];
    const Value& fv = v[i + 1];
    if (f.type == FieldType::Child) {
      auto c = decodeNode(fv, depth + 1);
      if (c.err != nullptr) return c.err;
      // The slot test runs first and set is reached only if it passes; a false from set is refused
      // in the same way.
      if (!FitsSlot(c.value.get(), f.slot, f.slot_kind) || !f.child->set(f.ptr, c.value)) {
        return malformedNode(v, "child of another kind in");
      }
    } else if (f.type == FieldType::ChildList) {
      // Null skips the reset below and [] does not, which is where nil and empty lists part.
      if (fv.is_null()) continue;
      if (!fv.is_array()) return malformedNode(v, "not a node list in");
      f.list->reset(f.ptr, false);
      for (const auto& e : fv) {
        auto c = decodeNode(e, depth + 1);
        if (c.err != nullptr) return c.err;
        if (!FitsSlot(c.value.get(), f.slot, f.slot_kind) || !f.list->append(f.ptr, c.value)) {
          return malformedNode(v, "list element of another kind in");
        }
      }
    } else if (auto err = decodeOtherField(fv, *kind, f, depth + 1)) {
      return err;
    }
  }
  return n;
}

}  // namespace

namespace {

// The node at depth levels below the encoded root; as deep as decodeNode
// accepts, and no deeper.
Value toValue(const NodePtr& n, int depth) {
  if (n == nullptr) return nullptr;
  // Refuses nodes that have no binary form by raising, before any of their fields is read. As
  // toValue runs for every nested node, one such node anywhere in the tree stops the whole
  // encoding.
  CheckOperation(*n, OpBinary);
  if (depth >= kMaxNodeDepth) base::Raise(errors::NewInternalError(errors::ErrMaxNodeDepthExceeded));
  FieldList fields = FieldsOf(*n);
  Value out = Value::array();
  out.push_back(RegisteredName(n->KindId()));
  // fieldValue gets the depth of this node, not of its children; it adds the one itself.
  for (const auto& f : fields) out.push_back(fieldValue(f, depth));
  return out;
}

}  // namespace

// Counting starts at 0 here and in FromBinaryValue, which is what makes both limits meet at the
// same level.
Value ToBinaryValue(const NodePtr& n) { return toValue(n, 0); }

base::Result<NodePtr> FromBinaryValue(const Value& v) { return decodeNode(v, 0); }

}  // namespace quillmark::model::ast
