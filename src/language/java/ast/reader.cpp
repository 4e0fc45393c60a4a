// The reader of the parser program's JSON lines. Every record is read by one
// generic reader driven by its field table (fields.h); interface-typed fields
// are dispatched on the class named by the "!" key.
#include "language/java/ast/reader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/strconv.h"
#include "bytesutil/bytesutil.h"
#include "language/java/ast/fields.h"

namespace quillmark::language::java::ast {

namespace {

using json = nlohmann::json;

// The name of an interface in the dispatch errors.
template <class I> constexpr std::string_view kInterfaceName = "";
template <> constexpr std::string_view kInterfaceName<AnnotationExpr> = "AnnotationExpr";
template <> constexpr std::string_view kInterfaceName<BodyDeclaration> = "BodyDeclaration";
template <> constexpr std::string_view kInterfaceName<Expression> = "Expression";
template <> constexpr std::string_view kInterfaceName<ModuleDirective> = "ModuleDirective";
template <> constexpr std::string_view kInterfaceName<ReferenceType> = "ReferenceType";
template <> constexpr std::string_view kInterfaceName<Statement> = "Statement";
template <> constexpr std::string_view kInterfaceName<Type> = "Type";
template <> constexpr std::string_view kInterfaceName<TypeDeclaration> = "TypeDeclaration";

// The records the parser program prints, by name, sorted for lookup. Records
// made only by the system are not among them, so they are never dispatched.
struct NamedKind {
  std::string_view name;
  Kind kind;
};
constexpr auto kReadKinds = [] {
  std::array kinds = {
#define QM_JAVA_RECORD(R, ...) NamedKind{#R, Kind::R},
#define QM_JAVA_FIELD(F, key, form, T)
#define QM_JAVA_END(R)
#define QM_JAVA_BUILT(R, ...)
#include "language/java/ast/records.def"
  };
  std::sort(kinds.begin(), kinds.end(), [](const NamedKind& a, const NamedKind& b) { return a.name < b.name; });
  return kinds;
}();

const NamedKind* findReadKind(std::string_view name) {
  auto it = std::lower_bound(kReadKinds.begin(), kReadKinds.end(), name,
                             [](const NamedKind& k, std::string_view n) { return k.name < n; });
  return it != kReadKinds.end() && it->name == name ? &*it : nullptr;
}

// The enumeration readers: exact JSON spellings.
template <class E> struct EnumInfo;
#define QM_JAVA_ENUM(E)                                                   \
  template <>                                                             \
  struct EnumInfo<E> {                                                    \
    static constexpr std::string_view kName = #E;                         \
    static constexpr std::pair<std::string_view, E> kValues[] = {
#define QM_JAVA_ENUM_VALUE(E, V, java, json) {json, E::V},
#define QM_JAVA_ENUM_END(E) \
  }                         \
  ;                         \
  }                         \
  ;
#include "language/java/ast/enums.def"

const char* jsonTypeName(const json& value) { return value.type_name(); }

// Whether value is an object whose "!" names the record R (the text after
// its last "." is R's name).
bool namesRecord(const json& value, std::string_view record) {
  auto it = value.find("!");
  if (it == value.end() || !it->is_string()) return false;
  const auto& cls = it->get_ref<const std::string&>();
  return cls.size() > record.size() && cls[cls.size() - record.size() - 1] == '.' &&
         std::string_view(cls).substr(cls.size() - record.size()) == record;
}

class Reader {
 public:
  // The first failure; every reader returns null once it is set.
  base::ErrorPtr err;

  template <class R>
  std::shared_ptr<R> ReadRecord(const json& value);

  template <class I>
  std::shared_ptr<I> Dispatch(const json& value) {
    auto it = value.find("!");
    if (it == value.end() || !it->is_string()) {
      return fail<I>("type key does not exist for " + std::string(kInterfaceName<I>));
    }
    const auto& cls = it->get_ref<const std::string&>();
    const auto dot = cls.rfind('.');
    const NamedKind* named = dot == std::string::npos ? nullptr : findReadKind(std::string_view(cls).substr(dot + 1));
    if (named == nullptr || !Implements<I>(named->kind)) {
      return fail<I>("unknown " + std::string(kInterfaceName<I>) + " " + base::Quote(cls));
    }
    switch (named->kind) {
#define QM_JAVA_RECORD(R, ...)                              \
  case Kind::R:                                             \
    if constexpr (std::is_base_of_v<I, R>) return ReadRecord<R>(value); \
    break;
#define QM_JAVA_FIELD(F, key, form, T)
#define QM_JAVA_END(R)
#define QM_JAVA_BUILT(R, ...)
#include "language/java/ast/records.def"
      default:
        break;
    }
    return nullptr;
  }

  template <class E>
  bool ReadEnum(const json& value, E& out) {
    if (!value.is_string()) {
      err = base::NewError("cannot read " + std::string(EnumInfo<E>::kName) + ": expected a JSON string, got " +
                           jsonTypeName(value));
      return false;
    }
    const auto& text = value.get_ref<const std::string&>();
    for (const auto& [spelling, v] : EnumInfo<E>::kValues) {
      if (spelling == text) {
        out = v;
        return true;
      }
    }
    err = base::NewError("unknown " + std::string(EnumInfo<E>::kName) + " " + base::Quote(text));
    return false;
  }

  // Reads "range" of a record; absent is a failure unless optional.
  bool ReadRange(const json& record, std::optional<Range>& out, bool optional) {
    auto it = record.find("range");
    if (it == record.end()) {
      if (optional) return true;
      err = base::NewError("cannot parse range");
      return false;
    }
    Range r;
    if (!readPosition(*it, "beginLine", r.BeginLine) || !readPosition(*it, "beginColumn", r.BeginColumn) ||
        !readPosition(*it, "endLine", r.EndLine) || !readPosition(*it, "endColumn", r.EndColumn)) {
      return false;
    }
    out = r;
    return true;
  }

 private:
  int depth_ = 0;

  template <class T>
  std::shared_ptr<T> fail(std::string text) {
    err = base::NewError(std::move(text));
    return nullptr;
  }

  // A line or column: a whole number from 1 that fits 64 signed bits.
  bool readPosition(const json& range, const char* key, int64_t& out) {
    auto it = range.find(key);  // nothing when range is no object
    bool ok = false;
    if (it != range.end()) {
      if (it->is_number_unsigned()) {
        const auto u = it->get<uint64_t>();
        ok = u >= 1 && u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
        out = static_cast<int64_t>(u);
      } else if (it->is_number_integer()) {
        out = it->get<int64_t>();
        ok = out >= 1;
      }
    }
    if (!ok) err = base::NewError(std::string("cannot parse ") + key);
    return ok;
  }

  // Counts one level of nesting for as long as it lives.
  struct Level {
    Reader& r;
    bool ok;
    explicit Level(Reader& reader) : r(reader), ok(++reader.depth_ <= kMaxReadDepth) {
      if (!ok) {
        r.err = base::NewError("syntax tree nested deeper than " + std::to_string(kMaxReadDepth) + " levels");
      }
    }
    ~Level() { --r.depth_; }
  };

  friend struct FieldReader;
};

// Reads the fields of one record from its JSON object, by the field table.
struct FieldReader {
  Reader& r;
  const json& object;
  const void* skip = nullptr;  // a field already filled in (the left chain)

  const json* find(const char* key) const {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  }

  template <class T>
  bool Record(const char*, const char* key, std::shared_ptr<T>& out) {
    if (static_cast<const void*>(&out) == skip) return true;
    const json* v = find(key);
    if (v == nullptr) return true;
    out = r.ReadRecord<T>(*v);
    return out != nullptr;
  }
  template <class T>
  bool Interface(const char*, const char* key, std::shared_ptr<T>& out) {
    if (static_cast<const void*>(&out) == skip) return true;
    const json* v = find(key);
    if (v == nullptr) return true;
    out = r.Dispatch<T>(*v);
    return out != nullptr;
  }
  // A value that is no array reads as an empty list.
  template <class T>
  bool RecordList(const char*, const char* key, std::vector<std::shared_ptr<T>>& out) {
    return readElements(find(key), out, [this](const json& e) { return r.ReadRecord<T>(e); });
  }
  template <class T>
  bool InterfaceList(const char*, const char* key, std::vector<std::shared_ptr<T>>& out) {
    return readElements(find(key), out, [this](const json& e) { return r.Dispatch<T>(e); });
  }
  // A present key gives a present list, whatever its value.
  template <class T>
  bool OptionalInterfaceList(const char* name, const char* key, std::optional<std::vector<std::shared_ptr<T>>>& out) {
    if (find(key) == nullptr) return true;
    return InterfaceList(name, key, out.emplace());
  }
  bool Bool(const char*, const char* key, bool& out) {
    const json* v = find(key);
    out = v != nullptr && v->is_boolean() && v->get<bool>();
    return true;
  }
  bool Text(const char*, const char* key, std::string& out) {
    const json* v = find(key);
    if (v == nullptr || !v->is_string()) {
      r.err = base::NewError(std::string("cannot parse ") + key);
      return false;
    }
    out = v->get_ref<const std::string&>();
    return true;
  }
  template <class E>
  bool Enum(const char*, const char* key, E& out) {
    const json* v = find(key);
    return v == nullptr || r.ReadEnum(*v, out);
  }

 private:
  template <class P, class ReadOne>
  bool readElements(const json* array, std::vector<P>& out, ReadOne readOne) {
    if (array == nullptr || !array->is_array()) return true;
    out.reserve(array->size());
    for (const auto& e : *array) {
      auto element = readOne(e);
      if (element == nullptr) return false;
      out.push_back(std::move(element));
    }
    return true;
  }
};

template <class R>
std::shared_ptr<R> Reader::ReadRecord(const json& value) {
  Level level(*this);
  if (!level.ok) return nullptr;
  auto record = std::make_shared<R>();
  if (!ReadRange(value, record->Range, std::is_same_v<R, UnknownType>)) return nullptr;
  FieldReader fields{*this, value};
  if (!fields::VisitFields(*record, fields)) return nullptr;
  return record;
}

// A left-leaning chain of binary expressions is read in a loop and counts as
// one level: first the ranges from the outside in, then the innermost left
// operand, then the right operands and operators from the inside out, which
// is the order of reading it recursively (so the first failure is the same).
template <>
std::shared_ptr<BinaryExpr> Reader::ReadRecord<BinaryExpr>(const json& value) {
  Level level(*this);
  if (!level.ok) return nullptr;
  std::vector<const json*> chain{&value};
  for (;;) {
    auto left = chain.back()->find("left");
    if (left == chain.back()->end() || !namesRecord(*left, "BinaryExpr")) break;
    chain.push_back(&*left);
  }
  std::vector<std::shared_ptr<BinaryExpr>> records(chain.size());
  for (std::size_t i = 0; i < chain.size(); ++i) {
    records[i] = std::make_shared<BinaryExpr>();
    if (!ReadRange(*chain[i], records[i]->Range, false)) return nullptr;
  }
  for (std::size_t i = chain.size(); i-- > 0;) {
    FieldReader fields{*this, *chain[i]};
    if (i + 1 < chain.size()) {
      records[i]->Left = std::move(records[i + 1]);
      fields.skip = &records[i]->Left;
    }
    if (!fields::VisitFields(*records[i], fields)) return nullptr;
  }
  return std::move(records[0]);
}

base::Result<std::shared_ptr<File>> readFile(Reader& reader, const json& value) {
  auto name = value.find("filename");
  if (name == value.end() || !name->is_string()) return base::NewError("cannot parse filename");
  auto contents = value.find("contents");
  if (contents == value.end()) return base::NewError("cannot parse contents");
  auto file = std::make_shared<File>();
  file->FileName = name->get_ref<const std::string&>();
  file->Content = reader.ReadRecord<CompilationUnit>(*contents);
  if (file->Content == nullptr) return reader.err;
  return file;
}

}  // namespace

base::Result<std::shared_ptr<File>> FastJSONUnmarshalFile(const nlohmann::json& value) {
  Reader reader;
  return readFile(reader, value);
}

base::Result<std::vector<std::shared_ptr<File>>> FastJSONUnmarshal(std::string_view text) {
  std::vector<std::shared_ptr<File>> files;
  for (std::string_view line : bytesutil::Split(text, '\n')) {
    // Blank lines are skipped; blanks around a value (the carriage return of
    // a CRLF line among them) are allowed.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    json value;
    try {
      value = json::parse(line);
    } catch (const json::parse_error& e) {
      return base::NewError(e.what());
    }
    Reader reader;
    auto file = readFile(reader, value);
    if (file.err != nullptr) return file.err;
    files.push_back(std::move(file.value));
  }
  return files;
}

}  // namespace quillmark::language::java::ast
