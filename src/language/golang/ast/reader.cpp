// Reading the front end's JSON into owned trees and tables.
#include "language/golang/ast/reader.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "language/golang/ast/fields.h"

namespace quillmark::language::golang::ast {
namespace {

using nlohmann::json;

// Thrown inside this file only; turned into an error at the entry points.
struct Malformed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Being noreturn lets functions such as Text and Build end in a call to this without returning a
// value.
[[noreturn]] void Fail(const std::string& what) { throw Malformed(what); }

// A syntax tree deeper than the reader follows: a fault of that file, not of
// the front end's output.
struct TooDeep : Malformed {
  using Malformed::Malformed;
};

// Reverses the base64 branch of TextToJSON. The library turns every four characters into three
// bytes and counts padding as zero bits, so the padding has to be cut off afterwards. For example
// "/w==" decodes to n = 3 with pad = 2, which leaves the single byte 0xff. Empty text gives an
// empty string.
std::string DecodeBase64(const std::string& text) {
  if (text.size() % 4 != 0) Fail("bad base64 text");
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) Fail("bad base64 text");
  std::size_t pad = 0;
  // Looks at no more than the last two characters, the most padding that a base64 group can hold.
  for (auto it = text.rbegin(); it != text.rend() && *it == '=' && pad < 2; ++it) ++pad;
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

std::string Text(const json& j) {
  if (j.is_string()) return j.get<std::string>();
  // The object form must hold base64 and nothing else, so an object with further members is
  // rejected instead of being half read.
  if (j.is_object() && j.size() == 1 && j.contains("base64") && j["base64"].is_string()) {
    return DecodeBase64(j["base64"].get<std::string>());
  }
  Fail("expected a text, got " + std::string(j.type_name()));
}

// An absent key and an explicit null look the same to callers: both give a null value. The shared
// static null lets the function return a reference in either case; otherwise the reference points
// into j and lives only as long as j does.
const json& Member(const json& j, const char* key) {
  static const json null_value;
  if (!j.is_object()) Fail(std::string("expected an object holding ") + key);
  auto it = j.find(key);
  return it == j.end() ? null_value : *it;
}

// Absent or null gives the empty string. Code that needs a real value, such as the kind lookups
// below, relies on the empty string not being in its table.
std::string TextOf(const json& j, const char* key) {
  const json& v = Member(j, key);
  return v.is_null() ? std::string() : Text(v);
}

// The caller chooses the value for an absent or null member, for example NoId for ids, NoPos for
// offsets and 0 for sizes. A number in quotes or with a fraction fails rather than being
// converted.
int64_t IntOf(const json& j, const char* key, int64_t absent) {
  const json& v = Member(j, key);
  if (v.is_null()) return absent;
  if (!v.is_number_integer()) Fail(std::string("member ") + key + " is not an integer");
  return v.get<int64_t>();
}

bool BoolOf(const json& j, const char* key) {
  const json& v = Member(j, key);
  if (v.is_null()) return false;
  if (!v.is_boolean()) Fail(std::string("member ") + key + " is not a boolean");
  return v.get<bool>();
}

// A JSON array or null (an absent Go slice) as a list.
const json& ListOf(const json& j, const char* key) {
  // Static because callers get a reference and loop over it after the return.
  static const json empty = json::array();
  const json& v = Member(j, key);
  if (v.is_null()) return empty;
  if (!v.is_array()) Fail(std::string("member ") + key + " is not a list");
  return v;
}

using fields::Category;
using fields::CategoryOf;

// The forms the reader models, by their Go name (the Other nodes are none).
const std::unordered_map<std::string_view, NodeKind>& KindsByName() {
  // The keys are views of the string literals made by #form, which last as long as the program.
  // The map is allocated once and not destroyed, so it stays usable during static destruction.
  static const auto* kinds = new std::unordered_map<std::string_view, NodeKind>{
#define QM_GO_NODE(form, base, coverage) {#form, NodeKind::form},
#define QM_GO_FIELD(member, key, kind, type, uses)
#define QM_GO_END(form)
#define QM_GO_OTHER(form, base)
#include "language/golang/ast/nodes.def"
  };
  return *kinds;
}

// Mode::None has no name here: ExprInfo leaves that default in place when the mode is absent and
// calls this only for a mode that is present.
Mode ModeOf(const std::string& name) {
  static const std::unordered_map<std::string, Mode> modes = {
      {"novalue", Mode::NoValue}, {"type", Mode::TypeExpr},   {"builtin", Mode::Builtin},
      {"nil", Mode::Nil},         {"constant", Mode::Constant}, {"commaok", Mode::CommaOk},
      {"variable", Mode::Variable}, {"mapindex", Mode::MapIndex}, {"value", Mode::Value},
  };
  auto it = modes.find(name);
  if (it == modes.end()) Fail("unknown mode " + name);
  return it->second;
}

// The kind is required, since an absent one arrives as the empty string and is not in the table.
// The two texts are optional and stay empty when absent.
Constant ReadConstant(const json& j) {
  static const std::unordered_map<std::string, Constant::Kind> kinds = {
      {"bool", Constant::Kind::Bool},   {"string", Constant::Kind::String},
      {"int", Constant::Kind::Int},     {"float", Constant::Kind::Float},
      {"complex", Constant::Kind::Complex}, {"unknown", Constant::Kind::Unknown},
  };
  Constant c;
  auto it = kinds.find(TextOf(j, "kind"));
  if (it == kinds.end()) Fail("unknown constant kind");
  c.kind = it->second;
  c.text = TextOf(j, "text");
  c.float64 = TextOf(j, "float64");
  return c;
}

// State shared while one package or one lone file is read: the nesting depth and the highest ids
// met so far. Node reading is mutually recursive: ReadNode picks the form, Build and BuildForm
// create it, and MemberReader comes back through ReadChild and ReadList for its children.
class Reader {
 public:
  // Highest ids that the trees and tables refer to, checked against the tables.
  int64_t max_type = -1;
  int64_t max_object = -1;

  // Checks only what can be known at this point: NoId (-1) passes, anything lower or beyond 32
  // bits fails. Syntax is read before the tables, and a type may refer to a later entry, so the
  // upper bound is recorded here and compared at the end. Id 7 with a table of one type passes
  // here and fails in ReadPackage.
  Id TypeRef(int64_t id) {
    if (id < NoId || id > INT32_MAX) Fail("type id out of range");
    max_type = std::max(max_type, id);
    return static_cast<Id>(id);
  }
  Id ObjectRef(int64_t id) {
    if (id < NoId || id > INT32_MAX) Fail("object id out of range");
    max_object = std::max(max_object, id);
    return static_cast<Id>(id);
  }
  // An absent id becomes NoId, which cannot raise the maximum because that starts at -1 too.
  Id TypeId(const json& j, const char* key) { return TypeRef(IntOf(j, key, NoId)); }
  Id ObjectId(const json& j, const char* key) { return ObjectRef(IntOf(j, key, NoId)); }
  // List entries do not pass through IntOf, so the integer check is made here. A null list gives
  // an empty vector.
  std::vector<Id> TypeIds(const json& j, const char* key) {
    std::vector<Id> ids;
    for (const json& v : ListOf(j, key)) {
      if (!v.is_number_integer()) Fail(std::string("bad id in ") + key);
      ids.push_back(TypeRef(v.get<int64_t>()));
    }
    return ids;
  }
  std::vector<Id> ObjectIds(const json& j, const char* key) {
    std::vector<Id> ids;
    for (const json& v : ListOf(j, key)) {
      if (!v.is_number_integer()) Fail(std::string("bad id in ") + key);
      ids.push_back(ObjectRef(v.get<int64_t>()));
    }
    return ids;
  }

  // Any node; null gives null. An unknown form is read as the Other node of
  // the expected category, or fails where no category fits.
  std::unique_ptr<Node> ReadNode(const json& j, Category expected);

  // Reads one specific form. An unknown form in a category that has an Other node first comes back
  // as that node and is then refused by the kind check. The check also makes the static_cast
  // valid, and release comes after it so that a failure still frees the node.
  template <class T>
  std::unique_ptr<T> Read(const json& j) {
    std::unique_ptr<Node> n = ReadNode(j, CategoryOf(T::Kind));
    if (n == nullptr) return nullptr;
    if (n->kind != T::Kind) {
      Fail("expected " + std::string(KindName(T::Kind)) + ", got " + std::string(n->Name()));
    }
    return std::unique_ptr<T>(static_cast<T*>(n.release()));
  }

  // ReadNode builds a known form whatever category was expected, so a statement in the place of an
  // expression is caught here. Without the check the cast to Base would be undefined behaviour.
  template <class Base>
  std::unique_ptr<Base> ReadCategory(const json& j, Category c) {
    std::unique_ptr<Node> n = ReadNode(j, c);
    if (n == nullptr) return nullptr;
    if (CategoryOf(n->kind) != c) Fail("unexpected node " + std::string(n->Name()));
    return std::unique_ptr<Base>(static_cast<Base*>(n.release()));
  }
  // One child of type T: a form, or a base for any form of its category.
  template <class T>
  std::unique_ptr<T> ReadChild(const json& j) {
    // The generated forms have a static Kind and the bases such as Expr do not, which is how a
    // required form is told from a base that accepts its whole category.
    if constexpr (requires { T::Kind; }) {
      return Read<T>(j);
    } else {
      return ReadCategory<T>(j, fields::CategoryOfType<T>());
    }
  }
  // A single child may be null, but a list entry may not, so code walking a list read here need
  // not test its entries.
  template <class T>
  std::vector<std::unique_ptr<T>> ReadList(const json& j, const char* key) {
    std::vector<std::unique_ptr<T>> out;
    for (const json& e : ListOf(j, key)) {
      out.push_back(ReadChild<T>(e));
      if (out.back() == nullptr) Fail(std::string("null entry in ") + key);
    }
    return out;
  }

  Instance ReadInstance(const json& j) { return Instance{TypeIds(j, "targs"), TypeId(j, "type")}; }
  Selection ReadSelection(const json& j) {
    Selection sel;
    std::string k = TextOf(j, "kind");
    // Fail returns void and cannot be an operand of the conditional by itself; the comma
    // expression gives that branch the type Kind, though its second part is not reached.
    sel.kind = k == "field"        ? Selection::Kind::Field
               : k == "method"     ? Selection::Kind::Method
               : k == "methodexpr" ? Selection::Kind::MethodExpr
                                   : (Fail("unknown selection kind " + k), Selection::Kind::Field);
    sel.recv = TypeId(j, "recv");
    sel.object = ObjectId(j, "obj");
    sel.type = TypeId(j, "type");
    for (const json& i : ListOf(j, "index")) {
      if (!i.is_number_integer()) Fail("bad selection index");
      sel.index.push_back(i.get<int>());
    }
    sel.indirect = BoolOf(j, "indirect");
    return sel;
  }

  // Overload resolution picks this one for forms derived from Expr and the Node one below for the
  // rest. Callers must therefore pass the concrete type: through a Node reference the type
  // information would be silently dropped. Absent members leave the defaults of Expr.
  void ExprInfo(Expr& e, const json& j) {
    e.type = TypeId(j, "type");
    const json& mode = Member(j, "mode");
    if (!mode.is_null()) e.mode = ModeOf(Text(mode));
    const json& value = Member(j, "value");
    if (!value.is_null()) e.value = ReadConstant(value);
  }
  // Nodes outside expressions carry no type information.
  void ExprInfo(Node&, const json&) {}

  std::unique_ptr<Node> Build(NodeKind kind, const json& j);
  // Every form is read in a frame of its own: one big frame for all forms
  // would make each level of the recursion costly in stack.
  template <class T>
  [[gnu::noinline]] std::unique_ptr<Node> BuildForm(const json& j);
  // A binary expression and the binary expressions nested as its left
  // operands, read bottom-up in a loop: one level of depth for the chain.
  std::unique_ptr<Node> ReadBinaryChain(const json& j);

 private:
  // Counts nested ReadNode calls, so the file, declaration and spec around an expression use up
  // levels too. The 2000th level is still read and the next one throws.
  static constexpr int kMaxDepth = 2000;
  int depth_ = 0;
};

// Reads the members of one node from its JSON object, each by its kind in
// the node table; skip names a member that is read elsewhere.
struct MemberReader {
  // The overloads are chosen by the member's tag and its C++ type. They all return true, meaning
  // go on with the next member; problems are reported by throwing.
  Reader& r;
  const json& j;
  // Holds the address of the member to leave alone. It is a void pointer because children have
  // different types, and null matches no member.
  const void* skip = nullptr;

  template <class T>
  bool operator()(fields::tag::Child, const char* key, std::unique_ptr<T>& m, Uses) {
    // A null or absent child is stored as null, with no error, even where the member is one
    // specific form.
    if (&m != skip) m = r.ReadChild<T>(Member(j, key));
    return true;
  }
  template <class T>
  bool operator()(fields::tag::List, const char* key, std::vector<std::unique_ptr<T>>& m, Uses) {
    m = r.ReadList<T>(j, key);
    return true;
  }
  bool operator()(fields::tag::Text, const char* key, std::string& m, Uses) {
    m = TextOf(j, key);
    return true;
  }
  bool operator()(fields::tag::Bool, const char* key, bool& m, Uses) {
    m = BoolOf(j, key);
    return true;
  }
  bool operator()(fields::tag::Offset, const char* key, Offset& m, Uses) {
    m = IntOf(j, key, NoPos);
    return true;
  }
  bool operator()(fields::tag::ObjectId, const char* key, Id& m, Uses) {
    m = r.ObjectId(j, key);
    return true;
  }
  // Absent, the member keeps its default direction.
  bool operator()(fields::tag::ChanDir, const char* key, int& m, Uses) {
    m = static_cast<int>(IntOf(j, key, m));
    return true;
  }
  // The flag is true when the key is missing or null. What a present value holds is not looked at.
  bool operator()(fields::tag::Absent, const char* key, bool& m, Uses) {
    m = Member(j, key).is_null();
    return true;
  }
  // A null or absent value leaves the optional empty, which differs from an Instance whose own
  // members are absent.
  bool operator()(fields::tag::Info, const char* key, std::optional<Instance>& m, Uses) {
    const json& v = Member(j, key);
    if (!v.is_null()) m = r.ReadInstance(v);
    return true;
  }
  bool operator()(fields::tag::Info, const char* key, std::optional<Selection>& m, Uses) {
    const json& v = Member(j, key);
    if (!v.is_null()) m = r.ReadSelection(v);
    return true;
  }
};

// Handles what the forms have in common: null, the depth bound, the choice of form and the
// positions. BuildForm therefore leaves pos and end unset, and the early return for binary chains
// relies on ReadBinaryChain setting them itself.
std::unique_ptr<Node> Reader::ReadNode(const json& j, Category expected) {
  if (j.is_null()) return nullptr;
  // Reading recurses once per level of the tree; a bound keeps a pathological
  // nesting from exhausting the stack.
  if (depth_ >= kMaxDepth) throw TooDeep("syntax tree nested deeper than " + std::to_string(kMaxDepth) + " levels");
  ++depth_;
  // Lowers the depth on every way out, including the early return and exceptions, so sibling nodes
  // start from the same level.
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{depth_};
  std::string name = TextOf(j, "k");
  if (name == KindName(NodeKind::BinaryExpr)) return ReadBinaryChain(j);
  auto it = KindsByName().find(name);
  std::unique_ptr<Node> n;
  if (it != KindsByName().end()) {
    n = Build(it->second, j);
  } else {
    // The table generates one case for each Other node. BadExpr in the place of an expression
    // becomes an OtherExpr named BadExpr, with its type information but without its children. A
    // category without an Other node falls to the default and fails.
    switch (expected) {
#define QM_GO_NODE(form, base, coverage)
#define QM_GO_FIELD(member, key, kind, type, uses)
#define QM_GO_END(form)
#define QM_GO_OTHER(form, base)        \
  case Category::base: {               \
    auto o = std::make_unique<form>(); \
    o->kind_name = name;               \
    ExprInfo(*o, j);                   \
    n = std::move(o);                  \
    break;                             \
  }
#include "language/golang/ast/nodes.def"
      default:
        Fail("unknown node form " + name);
    }
  }
  n->pos = IntOf(j, "pos", NoPos);
  n->end = IntOf(j, "end", NoPos);
  return n;
}

// For a + b + c the outer node holds a + b as X and c as Y. The first loop collects outer, then
// inner; a is read as acc; then inner takes a and reads b, and outer takes inner and reads c. Only
// the leftmost operand and the Y operands go back through ReadNode, each one level deeper than the
// chain.
std::unique_ptr<Node> Reader::ReadBinaryChain(const json& j) {
  // The pointers refer to nodes inside j, which is not changed while the chain is read.
  std::vector<const json*> chain{&j};
  for (;;) {
    const json& x = Member(*chain.back(), "X");
    // The object test has to come first, since TextOf fails on a null X. Such an operand ends the
    // chain and is left to ReadChild, which returns null for null and fails for other non-objects.
    if (!x.is_object() || TextOf(x, "k") != KindName(NodeKind::BinaryExpr)) break;
    chain.push_back(&x);
  }
  ExprPtr acc = ReadChild<Expr>(Member(*chain.back(), "X"));
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const json& b = **it;
    auto n = std::make_unique<BinaryExpr>();
    n->x = std::move(acc);
    // Skipping x keeps the operand just moved in. Otherwise the visit would read X again from the
    // JSON, recursing down the chain that this loop is there to flatten.
    MemberReader members{*this, b, &n->x};
    fields::VisitFields(*n, members);
    ExprInfo(*n, b);
    n->pos = IntOf(b, "pos", NoPos);
    n->end = IntOf(b, "end", NoPos);
    acc = std::move(n);
  }
  return acc;
}

template <class T>
std::unique_ptr<Node> Reader::BuildForm(const json& j) {
  auto n = std::make_unique<T>();
  MemberReader members{*this, j};
  fields::VisitFields(*n, members);
  ExprInfo(*n, j);
  return n;
}

// Turns the kind known at run time into the template argument of BuildForm, with one case per form
// in the table.
std::unique_ptr<Node> Reader::Build(NodeKind kind, const json& j) {
  switch (kind) {
#define QM_GO_NODE(form, base, coverage) \
  case NodeKind::form:                   \
    return BuildForm<form>(j);
#define QM_GO_FIELD(member, key, kind, type, uses)
#define QM_GO_END(form)
#define QM_GO_OTHER(form, base) \
  case NodeKind::form:          \
    break;
#include "language/golang/ast/nodes.def"
  }
  // Reached for the Other kinds. KindsByName leaves those out, so ReadNode does not ask for one.
  Fail("unhandled node form");
}

SourceFile ReadFile(Reader& r, const json& j) {
  SourceFile f;
  f.name = TextOf(j, "name");
  f.size = IntOf(j, "size", 0);
  for (const json& l : ListOf(j, "lines")) {
    if (!l.is_number_integer()) Fail("bad line start");
    f.line_starts.push_back(l.get<Offset>());
  }
  // Unlike a null child, a missing tree is an error, so a SourceFile returned from here has a
  // tree.
  f.tree = r.Read<File>(Member(j, "tree"));
  if (f.tree == nullptr) Fail("file without tree");
  return f;
}

// The type is kept as an id, not a pointer, because the type table is read after the objects.
Object ReadObject(Reader& r, const json& j) {
  static const std::unordered_map<std::string, Object::Kind> kinds = {
      {"var", Object::Kind::Var},         {"const", Object::Kind::Const},
      {"typename", Object::Kind::TypeName}, {"func", Object::Kind::Func},
      {"pkgname", Object::Kind::PkgName}, {"label", Object::Kind::Label},
      {"builtin", Object::Kind::Builtin}, {"nil", Object::Kind::Nil},
      {"unknown", Object::Kind::Unknown},
  };
  Object o;
  auto it = kinds.find(TextOf(j, "kind"));
  if (it == kinds.end()) Fail("unknown object kind");
  o.kind = it->second;
  o.name = TextOf(j, "name");
  o.package = TextOf(j, "pkg");
  o.package_name = TextOf(j, "pkgname");
  o.type = r.TypeId(j, "type");
  o.file = TextOf(j, "file");
  o.offset = IntOf(j, "offset", NoPos);
  o.field = BoolOf(j, "field");
  o.embedded = BoolOf(j, "embedded");
  o.alias = BoolOf(j, "alias");
  o.imported = TextOf(j, "imported");
  const json& v = Member(j, "value");
  if (!v.is_null()) o.value = ReadConstant(v);
  return o;
}

// Types and objects refer to each other and may form cycles, as in a struct with a pointer to
// itself, so references stay ids and are not resolved here. Members that do not apply to a kind
// are expected to be absent and take their empty values.
Type ReadType(Reader& r, const json& j) {
  static const std::unordered_map<std::string, Type::Kind> kinds = {
      {"basic", Type::Kind::Basic},       {"named", Type::Kind::Named},
      {"pointer", Type::Kind::Pointer},   {"slice", Type::Kind::Slice},
      {"array", Type::Kind::Array},       {"map", Type::Kind::Map},
      {"chan", Type::Kind::Chan},         {"signature", Type::Kind::Signature},
      {"struct", Type::Kind::Struct},     {"interface", Type::Kind::Interface},
      {"tuple", Type::Kind::Tuple},       {"typeparam", Type::Kind::TypeParam},
      {"union", Type::Kind::Union},       {"unknown", Type::Kind::Unknown},
  };
  Type t;
  auto it = kinds.find(TextOf(j, "kind"));
  if (it == kinds.end()) Fail("unknown type kind");
  t.kind = it->second;
  t.name = TextOf(j, "name");
  t.package = TextOf(j, "pkg");
  t.package_name = TextOf(j, "pkgname");
  t.object = r.ObjectId(j, "obj");
  t.underlying = r.TypeId(j, "underlying");
  t.type_args = r.TypeIds(j, "targs");
  t.type_params = r.TypeIds(j, "tparams");
  t.elem = r.TypeId(j, "elem");
  t.key = r.TypeId(j, "key");
  t.length = IntOf(j, "len", 0);
  t.dir = TextOf(j, "dir");
  t.recv = r.ObjectId(j, "recv");
  t.params = r.ObjectIds(j, "params");
  t.results = r.ObjectIds(j, "results");
  t.variadic = BoolOf(j, "variadic");
  t.fields = r.ObjectIds(j, "fields");
  // Uses Text and not TextOf, so a null tag fails here while an empty string is accepted.
  for (const json& tag : ListOf(j, "tags")) t.tags.push_back(Text(tag));
  t.embeddeds = r.TypeIds(j, "embeddeds");
  t.vars = r.ObjectIds(j, "vars");
  t.index = static_cast<int>(IntOf(j, "index", 0));
  t.constraint = r.TypeId(j, "constraint");
  t.methods = r.ObjectIds(j, "methods");
  for (const json& term : ListOf(j, "terms")) {
    t.terms.push_back(Type::Term{BoolOf(term, "tilde"), r.TypeId(term, "type")});
  }
  return t;
}

LoadError ReadError(const json& j) {
  LoadError e;
  std::string kind = TextOf(j, "kind");
  // An unfamiliar kind becomes Other instead of failing, unlike the kinds of objects, types and
  // constants.
  e.kind = kind == "parse" ? LoadError::Kind::Parse
           : kind == "type" ? LoadError::Kind::Type
                            : LoadError::Kind::Other;
  e.message = TextOf(j, "message");
  e.file = TextOf(j, "file");
  e.line = static_cast<int>(IntOf(j, "line", 0));
  e.column = static_cast<int>(IntOf(j, "column", 0));
  e.soft = BoolOf(j, "soft");
  return e;
}

base::ErrorPtr MalformedError(const std::string& what) {
  return base::NewError("malformed output of the Go front end: " + what);
}

}  // namespace

base::Result<std::unique_ptr<Package>> ReadPackage(std::string_view line) {
  try {
    json j = json::parse(line);
    // One reader serves all files of the package, so its maximum ids cover every tree as well as
    // both tables.
    Reader r;
    auto p = std::make_unique<Package>();
    p->path = TextOf(j, "path");
    p->name = TextOf(j, "name");
    p->typed = BoolOf(j, "typed");
    for (const json& f : ListOf(j, "files")) p->files.push_back(Text(f));
    for (const json& e : ListOf(j, "errors")) p->errors.push_back(ReadError(e));
    for (const json& f : ListOf(j, "syntax")) {
      // Only excessive depth is handled here. Other malformed input passes to the outer handler
      // and rejects the whole line.
      try {
        p->syntax.push_back(ReadFile(r, f));
      } catch (const TooDeep& e) {
        // The package is left out as one that does not parse; the other
        // packages of the load stay.
        LoadError err;
        err.kind = LoadError::Kind::Parse;
        err.message = e.what();
        err.file = TextOf(f, "name");
        // A new package takes over the path, name, files and errors, while the trees already read
        // from earlier files are destroyed with the old one. No ids are carried over, so returning
        // before the tables are read and checked leaves none dangling.
        auto dropped = std::make_unique<Package>();
        dropped->path = std::move(p->path);
        dropped->name = std::move(p->name);
        dropped->files = std::move(p->files);
        dropped->errors = std::move(p->errors);
        dropped->errors.push_back(std::move(err));
        return dropped;
      }
    }
    for (const json& o : ListOf(j, "objects")) p->objects.push_back(ReadObject(r, o));
    for (const json& t : ListOf(j, "types")) p->types.push_back(ReadType(r, t));
    // Ids count from zero, so a table of one entry accepts 0 and refuses 1. The cast keeps the
    // comparison signed: when no id was seen, -1 would otherwise turn into a huge unsigned number
    // and fail.
    if (r.max_type >= static_cast<int64_t>(p->types.size())) Fail("type id past the table");
    if (r.max_object >= static_cast<int64_t>(p->objects.size())) Fail("object id past the table");
    return p;
  } catch (const std::exception& e) {
    return MalformedError(e.what());
  }
}

base::Result<SourceFile> ReadSourceFile(const json& file) {
  try {
    Reader r;
    // Excessive depth is an ordinary error here, as there is no package to carry it as a parse
    // error.
    SourceFile f = ReadFile(r, file);
    // A file read on its own has no tables: any id would dangle.
    if (r.max_type >= 0 || r.max_object >= 0) Fail("type information without tables");
    return f;
  } catch (const std::exception& e) {
    return MalformedError(e.what());
  }
}

base::Result<std::string> ReadText(const json& value) {
  try {
    return Text(value);
  } catch (const std::exception& e) {
    return MalformedError(e.what());
  }
}

json TextToJSON(const std::string& bytes) {
  // nlohmann's validation of UTF-8 is the one the JSON output applies.
  try {
    // Building the value does not check the bytes; dump does, and throws on invalid UTF-8. Its
    // output is thrown away.
    json s = bytes;
    (void)s.dump();
    return s;
  } catch (const json::exception&) {
    // Four characters for every three bytes, rounded up: one byte needs 4 * ((1 + 2) / 3) = 4. The
    // encoder also writes a terminating zero, which lands on the string's own terminator and is
    // not counted in n.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return json{{"base64", out}};
  }
}

}  // namespace quillmark::language::golang::ast
