// The JSON form of node trees, derived from the field descriptions: writer
// and the central reader with its member readers.
#include "model/ast/json.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_writer.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

using nlohmann::json;

// ---------------------------------------------------------------------------
// Kind names of the JSON form.

namespace {

// Turns node trees into JSON text and back, driven by the field descriptions that FieldsOf gives
// for a node, so no node kind but Literal and Nil needs reading code of its own. Writing recurses
// between writeNode and writeField into one JsonWriter; reading recurses through readNode,
// readSlot and readList over a parsed json value. Both directions count depth from 0 at the root
// and share the limit kMaxNodeDepth and the split of a kind into "nodeType" and "nodeKind". Errors
// travel back as return values, and the first one ends the walk. The public functions at the end
// differ in how they treat blank text and in the slot a root must fit.
constexpr std::array<std::string_view, 3> kFamilies = {"Expression", "Statement", "Type"};

}  // namespace

// Splits a kind's name at its family prefix, so that a name TypeReference becomes {"Type",
// "Reference"}; a name without such a prefix is returned whole with an empty second part. The
// results are views into kFamilies, into literals and into the text of KindName, so no string is
// built here.
JSONKindName JSONKindNameOf(NodeKind kind) {
  std::string_view name = KindName(kind);
  // Handled by hand because "Clause" is not among kFamilies, and the loop below would return the
  // name unsplit.
  if (kind == NodeKind::ClauseCase) return {"Clause", "Case"};
  for (std::string_view family : kFamilies) {
    // The comparison of sizes is strict, so a name equal to a family stays whole instead of being
    // split into the family and an empty kind.
    if (name.size() > family.size() && name.substr(0, family.size()) == family) {
      return {family, name.substr(family.size())};
    }
  }
  return {name, {}};
}

namespace {

// "Clause" counts as a family here to match the special case in JSONKindNameOf. Without it
// readKind would not read "nodeKind" for a clause and would look it up under an empty kind.
bool isFamily(std::string_view nodeType) {
  return nodeType == "Clause" || std::find(kFamilies.begin(), kFamilies.end(), nodeType) != kFamilies.end();
}

// The inverse of JSONKindNameOf, made by running it over the kinds, so a change to the splitting
// rule reaches reader and writer together. The table is built on first use and kept for the rest
// of the program; its keys are views, so the kind names must live as long.
const std::map<std::pair<std::string_view, std::string_view>, NodeKind>& kindsByJSONName() {
  static const auto table = [] {
    std::map<std::pair<std::string_view, std::string_view>, NodeKind> out;
    for (size_t i = 0; i < kNodeKindCount; ++i) {
      auto kind = static_cast<NodeKind>(i);
      JSONKindName n = JSONKindNameOf(kind);
      // emplace keeps the first entry when two kinds yield the same pair of names, so such a pair
      // would read back as the kind with the lower number.
      out.emplace(std::make_pair(n.nodeType, n.nodeKind), kind);
    }
    return out;
  }();
  return table;
}

// ---------------------------------------------------------------------------
// Writing.

void writeRange(base::JsonWriter& w, const location::CompactFileRange& r) {
  w.BeginObject().Key("Start").Uint(r.Start.Word()).Key("End").Uint(r.End.Word()).EndObject();
}

template <class L>
void writeTextList(base::JsonWriter& w, const L& list) {
  // A nil list and an empty one are different values: the first is written as null, the second as
  // [].
  if (list.IsNil()) {
    w.Null();
    return;
  }
  w.BeginArray();
  for (const auto& s : list) w.String(s);
  w.EndArray();
}

// Declared ahead because writeNode and writeField call each other.
ErrorPtr writeNode(base::JsonWriter& w, const NodePtr& n, int depth);

// Writes a field of a node at depth; its children are one level deeper.
ErrorPtr writeField(base::JsonWriter& w, const Field& f, int depth) {
  switch (f.type) {
    case FieldType::Text: w.String(f.As<std::string>()); return nullptr;
    case FieldType::BinaryOperator:
    case FieldType::UnaryOperator:
    // Operators and primitive kinds are written as their texts, not their numbers; readEnum turns
    // the text back with SetEnumFieldFromText.
    case FieldType::PrimitiveKind: w.String(EnumFieldText(f)); return nullptr;
    case FieldType::TextList: writeTextList(w, f.As<List<std::string>>()); return nullptr;
    // Modifiers are written as the plain number of their bit set. The reader limits that number to
    // 32 bits.
    case FieldType::Modifier: w.Uint(f.As<Modifier>().bits); return nullptr;
    case FieldType::Bool: w.Bool(f.As<bool>()); return nullptr;
    case FieldType::Uint8: w.Uint(f.As<uint8_t>()); return nullptr;
    case FieldType::Uint64: w.Uint(f.As<uint64_t>()); return nullptr;
    case FieldType::Int64: w.Int(f.As<int64_t>()); return nullptr;
    case FieldType::Int64List: {
      const auto& l = f.As<List<int64_t>>();
      if (l.IsNil()) {
        w.Null();
      } else {
        w.BeginArray();
        for (int64_t v : l) w.Int(v);
        w.EndArray();
      }
      return nullptr;
    }
    // A missing child is written as null, since writeNode accepts a null node.
    case FieldType::Child: return writeNode(w, f.child->get(f.ptr), depth + 1);
    case FieldType::ChildList: {
      // The nil state has to be asked for before the size, because a nil list must come out as
      // null and not as [].
      if (f.list->is_nil(f.ptr)) {
        w.Null();
        return nullptr;
      }
      w.BeginArray();
      size_t n = f.list->size(f.ptr);
      for (size_t i = 0; i < n; ++i) {
        // An error leaves the array open in the writer, so after a failure the text collected so
        // far is not a complete document. The same holds for the enumerator map and for the object
        // in writeNode.
        if (auto err = writeNode(w, f.list->get(f.ptr, i), depth + 1)) return err;
      }
      w.EndArray();
      return nullptr;
    }
    case FieldType::EnumeratorMap: {
      const auto& m = f.As<EnumeratorMap>();
      if (!m) {
        w.Null();
        return nullptr;
      }
      w.BeginObject();
      for (const auto& [name, value] : *m) {
        w.Key(name);
        if (auto err = writeNode(w, value, depth + 1)) return err;
      }
      w.EndObject();
      return nullptr;
    }
    case FieldType::DependencyMap: {
      const auto& m = f.As<DependencyMap>();
      // An absent map is null and an empty one is {}. The name lists inside it have no absent
      // state and are written as arrays, so a list read from null comes back as [].
      if (!m) {
        w.Null();
        return nullptr;
      }
      w.BeginObject();
      for (const auto& [key, names] : *m) {
        w.Key(key).BeginArray();
        for (const auto& s : names) w.String(s);
        w.EndArray();
      }
      w.EndObject();
      return nullptr;
    }
    case FieldType::FileSet: {
      const auto& fs = f.As<location::FileSet>();
      w.BeginObject().Key("Files");
      // Files and Set are absent or present independently of each other. Both keys are written in
      // either case, with null for the absent one.
      if (fs.Files) {
        w.BeginArray();
        for (const auto& s : *fs.Files) w.String(s);
        w.EndArray();
      } else {
        w.Null();
      }
      w.Key("Set");
      if (fs.Set) {
        w.BeginObject();
        for (const auto& [path, number] : *fs.Set) w.Key(path).Int(number);
        w.EndObject();
      } else {
        w.Null();
      }
      w.EndObject();
      return nullptr;
    }
    case FieldType::Range: writeRange(w, f.As<location::CompactFileRange>()); return nullptr;
  }
  return nullptr;
}

// The node at depth levels below the written root; as deep as the reader
// accepts (readNode), and no deeper.
ErrorPtr writeNode(base::JsonWriter& w, const NodePtr& n, int depth) {
  // Tested before the depth, as in readNode, so a null child just below the deepest permitted node
  // is no error.
  if (n == nullptr) {
    w.Null();
    return nullptr;
  }
  CheckOperation(*n, OpJSON);
  // The root has depth 0, so the limit is the number of levels: with a limit of 3, nodes at depths
  // 0, 1 and 2 are written and one at depth 3 fails.
  if (depth >= kMaxNodeDepth) return NewInternal(errors::ErrMaxNodeDepthExceeded);
  // The members below point into this list, so it must stay alive and unchanged until they have
  // been written.
  FieldList fields = FieldsOf(*n);
  JSONKindName names = JSONKindNameOf(n->KindId());
  // Members in ascending byte order of their names: the fields, then
  // "nodeKind", "nodeType" and "range".
  struct Member {
    std::string_view name;
    const Field* field;  // null: nodeKind / nodeType
    std::string_view text;
  };
  std::vector<Member> members;
  for (const auto& f : fields) members.push_back({f.name, &f, {}});
  // Kinds outside the families get no "nodeKind" at all, and readKind does not ask for one there.
  if (!names.nodeKind.empty()) members.push_back({"nodeKind", nullptr, names.nodeKind});
  members.push_back({"nodeType", nullptr, names.nodeType});
  // Capital letters have smaller byte values than small ones, so fields such as "Type" and "Value"
  // come before "nodeKind", "nodeType" and "range". The sort makes the output independent of the
  // order in which FieldsOf lists the fields.
  std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.name < b.name; });
  w.BeginObject();
  for (const auto& m : members) {
    w.Key(m.name);
    if (m.field == nullptr) {
      w.String(m.text);
    } else if (auto err = writeField(w, *m.field, depth)) {
      return err;
    }
  }
  w.EndObject();
  return nullptr;
}

}  // namespace

// Starts the depth count at 0. On an error the writer may already hold part of the tree, so its
// text should then be discarded.
ErrorPtr WriteNodeJSON(base::JsonWriter& w, const NodePtr& n) { return writeNode(w, n, 0); }

// Uses a writer of its own, so a failed run returns just the error and the partial text is dropped
// with the writer. A null node gives the text null.
base::Result<std::string> MarshalJSON(const NodePtr& n) {
  base::JsonWriter w;
  if (auto err = WriteNodeJSON(w, n)) return err;
  return w.str();
}

// ---------------------------------------------------------------------------
// Reading.

namespace {

// The decoder's own errors (their texts are ours).
ErrorPtr errEmptyInput() { return base::NewError("unexpected end of JSON input"); }
// The text names the JSON type found and the target, for example "json: cannot unmarshal string
// into bool".
ErrorPtr errWrongType(const json& v, std::string_view target) {
  return base::NewError("json: cannot unmarshal " + std::string(v.type_name()) + " into " + std::string(target));
}
ErrorPtr errTooDeep() { return base::NewError("json: nesting of nodes exceeds the maximum depth"); }

// Attaches the offending JSON as the error's data. A null raw stands for a missing member and
// gives an empty text.
ErrorPtr wrapRaw(const ErrorPtr& err, const json* raw) {
  return NewInternal(err, base::MakeData(raw == nullptr ? std::string() : raw->dump()));
}

// Returns null for a missing member, which callers keep apart from a member holding JSON null. The
// pointer leads into obj and is good only while obj is alive and unchanged.
const json* member(const json& obj, std::string_view name) {
  auto it = obj.find(name);
  return it == obj.end() ? nullptr : &*it;
}


// Chooses the error by what the slot wanted, not by what was found. Slot::Kind leaves the first
// switch and is decided by the wanted kind in the second; a kind not listed there gets the general
// ErrUnknownNode.
ErrorPtr slotError(Slot slot, NodeKind kind) {
  switch (slot) {
    case Slot::Node: return errors::ErrUnknownNode;
    case Slot::Statement: return errors::ErrNotAStatement;
    case Slot::Expression: return errors::ErrNotAnExpression;
    case Slot::Type: return errors::ErrNotAType;
    case Slot::TypeNamed: return errors::ErrNotATypeNamed;
    case Slot::Declaration: return errors::ErrNotADeclaration;
    case Slot::Kind: break;
  }
  switch (kind) {
    case NodeKind::Catch: return errors::ErrNotACatch;
    case NodeKind::ClauseCase: return errors::ErrNotAClauseCase;
    case NodeKind::Function: return errors::ErrNotAFunction;
    case NodeKind::MockEntry: return errors::ErrNotAMockEntry;
    case NodeKind::StatementBlock: return errors::ErrNotAStatementBlock;
    case NodeKind::TypeGenericParameter: return errors::ErrNotATypeGenericParameter;
    case NodeKind::TypePrimitive: return errors::ErrNotATypePrimitive;
    case NodeKind::TypeReference: return errors::ErrNotATypeReference;
    case NodeKind::Variable: return errors::ErrNotAVariable;
    default: return errors::ErrUnknownNode;
  }
}

base::Result<NodePtr> readNode(const json& v, int depth);

// Builds the error outside readSlot, whose frame is on the stack at each level of the recursion.
[[gnu::noinline]] ErrorPtr slotMisfit(Slot slot, NodeKind kind, const NodePtr& n) {
  return NewInternal(slotError(slot, kind), n);
}

base::Result<NodePtr> readSlot(const json* raw, Slot slot, NodeKind kind, int depth) {
  // A missing member becomes a null node, exactly as JSON null does in readNode, so absent
  // children are not errors at this level.
  if (raw == nullptr) return NodePtr();
  auto r = readNode(*raw, depth);
  // A null node is accepted for whatever slot is asked for. The fit is tested after the whole
  // subtree has been read, so an error deeper in the tree is reported before a misfit here.
  if (r.err == nullptr && r.value != nullptr && !FitsSlot(r.value.get(), slot, kind)) {
    return slotMisfit(slot, kind, r.value);
  }
  return r;
}

// Reads a list of nodes into the list field f (reset to absent or present).
ErrorPtr readList(const json* raw, const Field& f, int depth) {
  // Starts from absent, the state that a missing member or null leaves behind.
  f.list->reset(f.ptr, true);
  if (raw == nullptr || raw->is_null()) return nullptr;
  if (!raw->is_array()) return wrapRaw(errWrongType(*raw, "array"), raw);
  // Marks the list present before the elements are read, so [] stays different from null.
  f.list->reset(f.ptr, false);
  for (const auto& e : *raw) {
    auto [n, err] = readSlot(&e, f.slot, f.slot_kind, depth);
    if (err != nullptr) return err;
    // The list has a check of its own: append reports whether it took the node, and a refusal
    // gives the same error as a misfit in readSlot.
    if (!f.list->append(f.ptr, n)) return NewInternal(slotError(f.slot, f.slot_kind), n);
  }
  return nullptr;
}

// A required plain member: absent fails, null leaves the zero value.
template <class Fn>
ErrorPtr readRequired(const json& obj, std::string_view name, Fn&& decode) {
  const json* raw = member(obj, name);
  // The error carries empty data here because there is no value to show.
  if (raw == nullptr) return wrapRaw(errEmptyInput(), nullptr);
  if (raw->is_null()) return nullptr;
  // The data is the value of this member, not the whole object around it.
  if (auto err = decode(*raw)) return wrapRaw(err, raw);
  return nullptr;
}

// Leaves out untouched on failure, so a caller keeps its former value.
ErrorPtr decodeString(const json& v, std::string& out) {
  if (!v.is_string()) return errWrongType(v, "string");
  out = v.get<std::string>();
  return nullptr;
}

// Accepts whole numbers from 0 to max and leaves out untouched otherwise. With max 255, 255
// passes, 256 fails with the message about the size, and -1 or 1.5 fails as a wrong type.
ErrorPtr decodeUnsigned(const json& v, uint64_t max, uint64_t& out) {
  // The parser stores non-negative integers as unsigned; the second test admits signed values that
  // are not negative, as a json value built in code may hold. It must come before get, which would
  // convert a negative number into a large unsigned one.
  if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<int64_t>() >= 0)) {
    return errWrongType(v, max == std::numeric_limits<uint64_t>::max() ? "uint64" : "unsigned number");
  }
  uint64_t x = v.get<uint64_t>();
  if (x > max) return base::NewError("json: cannot unmarshal number " + v.dump() + " into a field of its size");
  out = x;
  return nullptr;
}

ErrorPtr decodeTextList(const json& v, List<std::string>& out) {
  if (!v.is_array()) return errWrongType(v, "array of strings");
  // Replaces the list by a present, empty one, so [] does not read back as nil.
  out = List<std::string>::Empty();
  for (const auto& e : v) {
    // A null element counts as the empty text here, whereas the lists in readFileSet and
    // readDependencies refuse it.
    if (e.is_null()) {
      out.push_back("");
      continue;
    }
    if (!e.is_string()) return errWrongType(e, "string");
    out.push_back(e.get<std::string>());
  }
  return nullptr;
}

// A text member that may be absent or null (both read as the empty text).
ErrorPtr readOptionalText(const json& obj, std::string_view name, std::string& out) {
  const json* raw = member(obj, name);
  if (raw == nullptr || raw->is_null()) return nullptr;
  if (auto err = decodeString(*raw, out)) return wrapRaw(err, raw);
  return nullptr;
}

// A text with a fixed vocabulary (CheckTextFieldVocabulary), an operator or a
// primitive kind: absent and null read as the empty text, which no vocabulary
// holds; texts outside it are returned as errors (outside input), the same
// errors as the binary decoder's.
ErrorPtr readVocabulary(const json& obj, NodeKind kind, std::string_view name, std::string& out) {
  std::string text;
  // The text is kept in a local until the vocabulary check has passed, so the field never takes a
  // text that was refused.
  if (auto err = readOptionalText(obj, name, text)) return err;
  if (auto err = CheckTextFieldVocabulary(kind, name, text)) return err;
  out = std::move(text);
  return nullptr;
}
// A missing or null member is not rejected by itself: its empty text goes to SetEnumFieldFromText,
// which decides on it like on any other text.
ErrorPtr readEnum(const json& obj, const Field& f) {
  std::string text;
  if (auto err = readOptionalText(obj, f.name, text)) return err;
  return SetEnumFieldFromText(f, text);
}

// Clears out first, then fills Files and Set separately. Each is assigned after its whole value
// has been read, so a bad element leaves that part absent.
ErrorPtr readFileSet(const json* raw, location::FileSet& out) {
  out = location::FileSet{};
  if (raw == nullptr || raw->is_null()) return nullptr;
  if (!raw->is_object()) return errWrongType(*raw, "file set");
  if (const json* files = member(*raw, "Files"); files != nullptr && !files->is_null()) {
    if (!files->is_array()) return errWrongType(*files, "array of strings");
    std::vector<std::string> list;
    for (const auto& e : *files) {
      if (!e.is_string()) return errWrongType(e, "string");
      list.push_back(e.get<std::string>());
    }
    out.Files = std::move(list);
  }
  if (const json* set = member(*raw, "Set"); set != nullptr && !set->is_null()) {
    if (!set->is_object()) return errWrongType(*set, "map of numbers");
    std::map<std::string, int64_t> m;
    for (const auto& [path, number] : set->items()) {
      if (!number.is_number_integer()) return errWrongType(number, "int64");
      m[path] = number.get<int64_t>();
    }
    out.Set = std::move(m);
  }
  return nullptr;
}

// Builds the map aside and assigns it last, so after an error out is absent and not half filled.
// The errors carry the whole map as data, even when one element is at fault.
ErrorPtr readDependencies(const json* raw, DependencyMap& out) {
  out.reset();
  if (raw == nullptr || raw->is_null()) return nullptr;
  if (!raw->is_object()) return wrapRaw(errWrongType(*raw, "map of string lists"), raw);
  std::map<std::string, std::vector<std::string>> m;
  for (const auto& [key, names] : raw->items()) {
    // The entry is created before the null test, so a key with null keeps an empty list: {"a":
    // null, "b": ["x"]} gives a with no names and b with x.
    auto& list = m[key];
    if (names.is_null()) continue;
    if (!names.is_array()) return wrapRaw(errWrongType(names, "array of strings"), raw);
    for (const auto& e : names) {
      if (!e.is_string()) return wrapRaw(errWrongType(e, "string"), raw);
      list.push_back(e.get<std::string>());
    }
  }
  out = std::move(m);
  return nullptr;
}

// The values are nodes, so this reader recurses and needs the depth, which readNode has already
// raised by one. A null value keeps its name with a null expression.
ErrorPtr readEnumerators(const json* raw, EnumeratorMap& out, int depth) {
  out.reset();
  if (raw == nullptr || raw->is_null()) return nullptr;
  if (!raw->is_object()) return wrapRaw(errWrongType(*raw, "map of expressions"), raw);
  std::map<std::string, ExpressionPtr> m;
  for (const auto& [name, value] : raw->items()) {
    auto [n, err] = readSlot(&value, Slot::Expression, NodeKind::Nil, depth);
    if (err != nullptr) return err;
    m[name] = std::dynamic_pointer_cast<Expression>(n);
  }
  out = std::move(m);
  return nullptr;
}

// Reads the two packed location words. A missing or null range leaves out as it was, and a missing
// or null part counts as 0, so {"Start": 5} gives the words 5 and 0.
ErrorPtr readRange(const json& obj, location::CompactFileRange& out) {
  const json* raw = member(obj, "range");
  if (raw == nullptr || raw->is_null()) return nullptr;
  if (!raw->is_object()) return wrapRaw(errWrongType(*raw, "range"), raw);
  uint64_t start = 0;
  uint64_t end = 0;
  for (auto [name, target] : {std::pair<const char*, uint64_t*>{"Start", &start}, {"End", &end}}) {
    const json* v = member(*raw, name);
    if (v == nullptr || v->is_null()) continue;
    // The full 64 bits are allowed because writeRange writes the words unchanged.
    if (auto err = decodeUnsigned(*v, std::numeric_limits<uint64_t>::max(), *target)) return wrapRaw(err, raw);
  }
  out = location::CompactFileRange{location::CompactFileLocation(start), location::CompactFileLocation(end)};
  return nullptr;
}

// Reads one member of a new node that is no child and no list of children
// (enumerator maps excepted). Kept out of the recursion of readNode so that
// its frames stay small.
[[gnu::noinline]] ErrorPtr readOtherField(const json& obj, NodeKind kind, const Field& f, int depth) {
  // Used by the cases that accept a missing member; the others look the member up again inside
  // readRequired or readEnum.
  const json* raw = member(obj, f.name);
  {
    switch (f.type) {
      case FieldType::Text: {
        auto& out = f.As<std::string>();
        // Texts follow one of three rules. With a vocabulary, a missing text is read as empty and
        // then checked; in a Package it may be missing; in other nodes it must be there, though
        // null is accepted and leaves the field as it was.
        if (TextFieldHasVocabulary(kind, f.name)) {
          if (auto err = readVocabulary(obj, kind, f.name, out)) return err;
        } else if (kind == NodeKind::Package) {  // the import path may be absent
          if (auto err = readOptionalText(obj, f.name, out)) return err;
        } else if (auto err = readRequired(obj, f.name, [&](const json& v) { return decodeString(v, out); })) {
          return err;
        }
        break;
      }
      case FieldType::BinaryOperator:
      case FieldType::UnaryOperator:
      case FieldType::PrimitiveKind:
        if (auto err = readEnum(obj, f)) return err;
        break;
      case FieldType::TextList:
        if (auto err = readRequired(obj, f.name, [&](const json& v) { return decodeTextList(v, f.As<List<std::string>>()); })) {
          return err;
        }
        break;
      case FieldType::Modifier:
        // Modifiers may be missing, and then the field keeps the value of the new node.
        if (raw != nullptr && !raw->is_null()) {
          uint64_t bits = 0;
          // The limit guarantees that the cast to 32 bits below loses nothing.
          if (auto err = decodeUnsigned(*raw, std::numeric_limits<uint32_t>::max(), bits)) return wrapRaw(err, raw);
          f.As<Modifier>() = Modifier(static_cast<uint32_t>(bits));
        }
        break;
      case FieldType::Bool:
        if (auto err = readRequired(obj, f.name, [&](const json& v) -> ErrorPtr {
              // Only true and false are taken; the numbers 0 and 1 are refused.
              if (!v.is_boolean()) return errWrongType(v, "bool");
              f.As<bool>() = v.get<bool>();
              return nullptr;
            })) {
          return err;
        }
        break;
      case FieldType::Uint8:
        if (auto err = readRequired(obj, f.name, [&](const json& v) -> ErrorPtr {
              uint64_t x = 0;
              // The limit of 255 makes the narrowing cast on the next line exact.
              if (auto e = decodeUnsigned(v, 255, x)) return e;
              f.As<uint8_t>() = static_cast<uint8_t>(x);
              return nullptr;
            })) {
          return err;
        }
        break;
      case FieldType::Uint64:
        if (auto err = readRequired(obj, f.name, [&](const json& v) {
              return decodeUnsigned(v, std::numeric_limits<uint64_t>::max(), f.As<uint64_t>());
            })) {
          return err;
        }
        break;
      case FieldType::Int64:
        if (auto err = readRequired(obj, f.name, [&](const json& v) -> ErrorPtr {
              // An unsigned value above INT64_MAX would turn negative in get<int64_t>:
              // 9223372036854775807 is accepted and 9223372036854775808 is refused. Numbers with a
              // fraction or exponent are not integers to the parser and fail too.
              if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX))) {
                return errWrongType(v, "int64");
              }
              f.As<int64_t>() = v.get<int64_t>();
              return nullptr;
            })) {
          return err;
        }
        break;
      case FieldType::Int64List:
        if (auto err = readRequired(obj, f.name, [&](const json& v) -> ErrorPtr {
              if (!v.is_array()) return errWrongType(v, "array of int64");
              // Collected in a local list, so the field changes only once the last element has
              // been accepted.
              auto list = List<int64_t>::Empty();
              for (const auto& e : v) {
                if (!e.is_number_integer() || (e.is_number_unsigned() && e.get<uint64_t>() > uint64_t(INT64_MAX))) {
                  return errWrongType(e, "int64");
                }
                list.push_back(e.get<int64_t>());
              }
              f.As<List<int64_t>>() = std::move(list);
              return nullptr;
            })) {
          return err;
        }
        break;
      // These two are handled in readNode itself, before this function is called.
      case FieldType::Child:
      case FieldType::ChildList: break;
      case FieldType::EnumeratorMap:
        if (auto err = readEnumerators(raw, f.As<EnumeratorMap>(), depth)) return err;
        break;
      case FieldType::DependencyMap:
        if (auto err = readDependencies(raw, f.As<DependencyMap>())) return err;
        break;
      case FieldType::FileSet:
        if (auto err = readFileSet(raw, f.As<location::FileSet>())) return err;
        break;
      case FieldType::Range:
        if (auto err = readRange(obj, f.As<location::CompactFileRange>())) return err;
        break;
    }
  }
  return nullptr;
}

// Literals bypass the general field loop because a boolean one is replaced by a predefined
// constant. The depth passed in is already that of the literal's children, so the type is read
// with it unchanged.
base::Result<NodePtr> readLiteral(const json& obj, int depth) {
  auto literal = std::make_shared<Literal>();
  auto [type, err] = readSlot(member(obj, "Type"), Slot::Kind, NodeKind::TypePrimitive, depth);
  if (err != nullptr) return err;
  literal->Type = std::dynamic_pointer_cast<TypePrimitive>(type);
  if (const json* value = member(obj, "Value"); value != nullptr && !value->is_null()) {
    if (auto e = decodeString(*value, literal->Value)) return e;
  }
  // The type must be known before the value can be judged, hence the order of the two reads. A
  // boolean literal has to spell exactly true or false; "True" or a missing value ends in
  // ErrNotABooleanValue. A literal without a type is kept as it is.
  if (literal->Type != nullptr && literal->Type->Kind == TypePrimitiveKind::Bool) {
    // The node built above is dropped in favour of the default constant, so callers receive what
    // InSlot gives for it and not a fresh literal.
    if (literal->Value == "true") return NodePtr(InSlot(defaultConstantTrue));
    if (literal->Value == "false") return NodePtr(InSlot(defaultConstantFalse));
    return NewInternal(errors::ErrNotABooleanValue, base::MakeData(literal->Value));
  }
  return NodePtr(literal);
}

// Reads "nodeType" or "nodeKind": absent or not a string fails; null is "".
ErrorPtr readTag(const json& obj, std::string_view name, std::string& out) {
  const json* raw = member(obj, name);
  if (raw == nullptr) return wrapRaw(errEmptyInput(), nullptr);
  if (raw->is_null()) return nullptr;
  if (auto err = decodeString(*raw, out)) return wrapRaw(err, raw);
  return nullptr;
}

// The kind named by a node object's "nodeType" and "nodeKind".
[[gnu::noinline]] base::Result<NodeKind> readKind(const json& v) {
  std::string nodeType;
  if (auto err = readTag(v, "nodeType", nodeType)) return err;
  std::string nodeKind;
  // "nodeKind" is required for families only; in other nodes it is not looked at, even if present.
  if (isFamily(nodeType)) {
    if (auto err = readTag(v, "nodeKind", nodeKind)) return err;
    // Tested separately to name the right culprit: a known family with an unknown kind reports the
    // kind with ErrUnknownKind, while an unknown "nodeType" reports itself with ErrUnknownType
    // below.
    if (!kindsByJSONName().count({nodeType, nodeKind})) {
      return NewInternal(errors::ErrUnknownKind, base::MakeData(nodeKind));
    }
  }
  // Outside the families nodeKind is still empty here, which matches the empty second part that
  // JSONKindNameOf gives such kinds.
  auto it = kindsByJSONName().find({nodeType, nodeKind});
  if (it == kindsByJSONName().end()) return NewInternal(errors::ErrUnknownType, base::MakeData(nodeType));
  return it->second;
}

// This and the next helpers stay out of line so that their temporaries do not enlarge the frame of
// readNode, which is repeated for each level of nesting.
[[gnu::noinline]] ErrorPtr tooDeep() { return NewInternal(errTooDeep()); }
[[gnu::noinline]] ErrorPtr misfit(const Field& f, const NodePtr& n) { return NewInternal(slotError(f.slot, f.slot_kind), n); }
// Puts the field list on the heap, so a level of the recursion holds a pointer on the stack and
// not the list itself.
[[gnu::noinline]] std::unique_ptr<FieldList> fieldsOf(const Node& n) { return std::make_unique<FieldList>(FieldsOf(n)); }

[[gnu::noinline]] ErrorPtr notAnObject(const json& v) { return wrapRaw(errWrongType(v, "node object"), &v); }

// Reads one node: null first, then shape and depth, then the kind, then the fields in the order of
// their descriptions. Members that the kind does not describe are ignored. The first failing field
// ends the read, and the half-filled node is released with its last pointer.
base::Result<NodePtr> readNode(const json& v, int depth) {
  if (v.is_null()) return NodePtr();
  if (!v.is_object()) return notAnObject(v);
  // The same bound as in writeNode, so a tree that can be written is not refused for its depth. It
  // also keeps deeply nested input from recursing without end.
  if (depth >= kMaxNodeDepth) return tooDeep();
  auto k = readKind(v);
  if (k.err != nullptr) return k.err;
  NodeKind kind = k.value;
  // Returns before the fields are looked at, so further members of a Nil object have no effect.
  if (kind == NodeKind::Nil) return NodePtr(InSlot(defaultNil));
  if (kind == NodeKind::Literal) return readLiteral(v, depth + 1);
  // The fields listed next point into this node, so n must be held for as long as they are used.
  NodePtr n = NewNodeOfKind(kind);
  auto fields = fieldsOf(*n);
  for (const auto& f : *fields) {
    if (f.type == FieldType::Child) {
      auto c = readSlot(member(v, f.name), f.slot, f.slot_kind, depth + 1);
      if (c.err != nullptr) return c.err;
      // set reports whether the field's pointer type could take the node; a missing child arrives
      // here as null.
      if (!f.child->set(f.ptr, c.value)) return misfit(f, c.value);
    } else if (f.type == FieldType::ChildList) {
      if (auto err = readList(member(v, f.name), f, depth + 1)) return err;
    } else if (auto err = readOtherField(v, kind, f, depth + 1)) {
      return err;
    }
  }
  return n;
}

// Parses text; empty text is an absent value.
struct Parsed {
  json value;
  // Set for blank text, in which case value was never parsed and must not be read.
  bool absent = false;
  ErrorPtr err;
};
// Yields one of three results: absent, an error, or a value. Callers test err first and then pass
// a null pointer when the text was absent.
Parsed parse(std::string_view text) {
  Parsed out;
  // These are the four whitespace characters of JSON, so a text made of nothing else counts as
  // empty.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    out.absent = true;
    return out;
  }
  // Called without a callback and with exceptions turned off, so bad input shows up as a discarded
  // value and not as a throw.
  out.value = json::parse(text, nullptr, false);
  if (out.value.is_discarded()) {
    out.err = NewInternal(base::NewError("invalid JSON input"), base::MakeData(std::string(text)));
  }
  return out;
}

// Reads a root at depth 0 and converts it to the wanted pointer type after readSlot has checked
// the fit. An absent or null value gives a null pointer without an error.
template <class T>
base::Result<std::shared_ptr<T>> readTyped(const json* raw, Slot slot, NodeKind kind = NodeKind::Nil) {
  auto [n, err] = readSlot(raw, slot, kind, 0);
  if (err != nullptr) return err;
  return std::dynamic_pointer_cast<T>(n);
}

// The parsed value lives in p until the read is over, so the pointer passed on stays good for the
// whole call.
template <class T>
base::Result<std::shared_ptr<T>> readTypedText(std::string_view text, Slot slot, NodeKind kind = NodeKind::Nil) {
  Parsed p = parse(text);
  if (p.err != nullptr) return p.err;
  return readTyped<T>(p.absent ? nullptr : &p.value, slot, kind);
}

// The list form for roots: its elements start at depth 0 each, unlike those of readList, which lie
// below a node. Null elements stay in the list as null entries, so positions are kept.
template <class L>
base::Result<L> readTypedList(const json* raw, Slot slot) {
  L out;
  if (raw == nullptr || raw->is_null()) return out;
  if (!raw->is_array()) return wrapRaw(errWrongType(*raw, "array"), raw);
  // Called before the loop, so [] gives a present, empty list while null gives an absent one.
  out.SetPresent();
  for (const auto& e : *raw) {
    auto [n, err] = readSlot(&e, slot, NodeKind::Nil, 0);
    if (err != nullptr) return err;
    out.push_back(std::dynamic_pointer_cast<typename L::value_type::element_type>(n));
  }
  return out;
}

// Overwrites dst's fields with src's (both of one kind); children are shared.
void copyFields(Node& dst, const Node& src) {
  FieldList to = FieldsOf(dst);
  FieldList from = FieldsOf(src);
  // Fields are paired by position, which is right only if both nodes have the same kind;
  // UnmarshalJSONInto checks this beforehand.
  for (size_t i = 0; i < to.size(); ++i) {
    const Field& d = to[i];
    const Field& s = from[i];
    switch (d.type) {
      case FieldType::Text: d.As<std::string>() = s.As<std::string>(); break;
      case FieldType::BinaryOperator:
        d.As<ExpressionBinaryOperatorKind>() = s.As<ExpressionBinaryOperatorKind>();
        break;
      case FieldType::UnaryOperator:
        d.As<ExpressionUnaryOperatorKind>() = s.As<ExpressionUnaryOperatorKind>();
        break;
      case FieldType::PrimitiveKind: d.As<TypePrimitiveKind>() = s.As<TypePrimitiveKind>(); break;
      case FieldType::TextList: d.As<List<std::string>>() = s.As<List<std::string>>(); break;
      case FieldType::Modifier: d.As<Modifier>() = s.As<Modifier>(); break;
      case FieldType::Bool: d.As<bool>() = s.As<bool>(); break;
      case FieldType::Uint8: d.As<uint8_t>() = s.As<uint8_t>(); break;
      case FieldType::Uint64: d.As<uint64_t>() = s.As<uint64_t>(); break;
      case FieldType::Int64: d.As<int64_t>() = s.As<int64_t>(); break;
      case FieldType::Int64List: d.As<List<int64_t>>() = s.As<List<int64_t>>(); break;
      // The result is ignored because the child comes from the same field of a node of the same
      // kind and so has a fitting type.
      case FieldType::Child: (void)d.child->set(d.ptr, s.child->get(s.ptr)); break;
      case FieldType::ChildList: {
        // Carries over whether the source list is absent or present before the elements are
        // appended in order, so an empty list does not become nil.
        d.list->reset(d.ptr, s.list->is_nil(s.ptr));
        size_t n = s.list->size(s.ptr);
        for (size_t j = 0; j < n; ++j) (void)d.list->append(d.ptr, s.list->get(s.ptr, j));
        break;
      }
      case FieldType::EnumeratorMap: d.As<EnumeratorMap>() = s.As<EnumeratorMap>(); break;
      case FieldType::DependencyMap: d.As<DependencyMap>() = s.As<DependencyMap>(); break;
      case FieldType::FileSet: d.As<location::FileSet>() = s.As<location::FileSet>(); break;
      case FieldType::Range: d.As<location::CompactFileRange>() = s.As<location::CompactFileRange>(); break;
    }
  }
}

}  // namespace

// A null pointer means a missing value and gives a null node, as JSON null does.
base::Result<NodePtr> UnmarshalJSONValue(const json* raw) {
  if (raw == nullptr) return NodePtr();
  return readNode(*raw, 0);
}

// Blank text is an error here, since it goes to the parser directly; the typed readers below use
// parse and take it as an absent value.
base::Result<NodePtr> UnmarshalJSON(std::string_view data) {
  json v = json::parse(data, nullptr, false);
  if (v.is_discarded()) {
    return NewInternal(base::NewError("invalid JSON input"), base::MakeData(std::string(data)));
  }
  return readNode(v, 0);
}

// Reads the data into a separate node first and copies at the end, so the receiver is unchanged
// when the data is bad or of another kind. As the receiver is overwritten in place, existing
// pointers to it see the new content.
ErrorPtr UnmarshalJSONInto(Node& receiver, std::string_view data) {
  CheckOperation(receiver, OpJSON);
  auto [n, err] = UnmarshalJSON(data);
  if (err != nullptr) return NewInternal(err, base::MakeData(std::string(data)));
  // JSON null gives a null node and is refused too, as there is nothing to copy from.
  if (n == nullptr || n->KindId() != receiver.KindId()) {
    // The data is an empty reference of the receiver's kind.
    base::PrettyValue empty = base::PrettyValue::Nil();
    empty.type_name = "*ast." + std::string(KindName(receiver.KindId()));
    return NewInternal(errors::ErrFormatTypeCastOfUnexpectedType, base::MakeData(std::move(empty)));
  }
  copyFields(receiver, *n);
  return nullptr;
}

// A missing or null value passes with a null node, so a caller that needs the child must test for
// null itself.
base::Result<NodePtr> UnmarshalJSONSlot(const json* raw, Slot slot, NodeKind kind) {
  return readSlot(raw, slot, kind, 0);
}

// The text form takes blank input as a null expression; the pointer form below does the same for a
// null pointer.
base::Result<ExpressionPtr> UnmarshalJSONExpression(std::string_view raw) {
  return readTypedText<Expression>(raw, Slot::Expression);
}
base::Result<ExpressionPtr> UnmarshalJSONExpression(const json* raw) {
  return readTyped<Expression>(raw, Slot::Expression);
}
base::Result<StatementPtr> UnmarshalJSONStatement(std::string_view raw) {
  return readTypedText<Statement>(raw, Slot::Statement);
}
base::Result<TypePtr> UnmarshalJSONType(std::string_view raw) { return readTypedText<Type>(raw, Slot::Type); }
base::Result<TypePtr> UnmarshalJSONType(const json* raw) { return readTyped<Type>(raw, Slot::Type); }
base::Result<TypeNamedPtr> UnmarshalJSONTypeNamed(std::string_view raw) {
  return readTypedText<TypeNamed>(raw, Slot::TypeNamed);
}
base::Result<DeclarationPtr> UnmarshalJSONDeclaration(std::string_view raw) {
  return readTypedText<Declaration>(raw, Slot::Declaration);
}
// Functions and variables are asked for by exact kind through Slot::Kind, so a misfit is reported
// as ErrNotAFunction or ErrNotAVariable.
base::Result<FunctionPtr> UnmarshalJSONFunction(std::string_view raw) {
  return readTypedText<Function>(raw, Slot::Kind, NodeKind::Function);
}
base::Result<VariablePtr> UnmarshalJSONVariable(std::string_view raw) {
  return readTypedText<Variable>(raw, Slot::Kind, NodeKind::Variable);
}

base::Result<Expressions> UnmarshalJSONExpressionSlice(const json* raw) {
  return readTypedList<Expressions>(raw, Slot::Expression);
}
// Blank text and null give an absent list, while [] gives a present, empty one. p must outlive the
// inner call, which reads through a pointer to its value.
base::Result<Expressions> UnmarshalJSONExpressionSlice(std::string_view raw) {
  Parsed p = parse(raw);
  if (p.err != nullptr) return p.err;
  return UnmarshalJSONExpressionSlice(p.absent ? nullptr : &p.value);
}
// Follows the same rules as the expression lists, with each element checked against Slot::Type.
base::Result<Types> UnmarshalJSONTypeSlice(const json* raw) { return readTypedList<Types>(raw, Slot::Type); }
base::Result<Types> UnmarshalJSONTypeSlice(std::string_view raw) {
  Parsed p = parse(raw);
  if (p.err != nullptr) return p.err;
  return UnmarshalJSONTypeSlice(p.absent ? nullptr : &p.value);
}

}  // namespace quillmark::model::ast
