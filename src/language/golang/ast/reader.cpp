// Reading the front end's JSON into owned trees and tables.
#include "language/golang/ast/reader.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace quillmark::language::golang::ast {
namespace {

using nlohmann::json;

// Thrown inside this file only; turned into an error at the entry points.
struct Malformed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& what) { throw Malformed(what); }

// A syntax tree deeper than the reader follows: a fault of that file, not of
// the front end's output.
struct TooDeep : Malformed {
  using Malformed::Malformed;
};

std::string DecodeBase64(const std::string& text) {
  if (text.size() % 4 != 0) Fail("bad base64 text");
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) Fail("bad base64 text");
  std::size_t pad = 0;
  for (auto it = text.rbegin(); it != text.rend() && *it == '=' && pad < 2; ++it) ++pad;
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

std::string Text(const json& j) {
  if (j.is_string()) return j.get<std::string>();
  if (j.is_object() && j.size() == 1 && j.contains("base64") && j["base64"].is_string()) {
    return DecodeBase64(j["base64"].get<std::string>());
  }
  Fail("expected a text, got " + std::string(j.type_name()));
}

const json& Member(const json& j, const char* key) {
  static const json null_value;
  if (!j.is_object()) Fail(std::string("expected an object holding ") + key);
  auto it = j.find(key);
  return it == j.end() ? null_value : *it;
}

std::string TextOf(const json& j, const char* key) {
  const json& v = Member(j, key);
  return v.is_null() ? std::string() : Text(v);
}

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
  static const json empty = json::array();
  const json& v = Member(j, key);
  if (v.is_null()) return empty;
  if (!v.is_array()) Fail(std::string("member ") + key + " is not a list");
  return v;
}

const std::unordered_map<std::string_view, NodeKind>& KindsByName() {
  static const auto* kinds = [] {
    auto* m = new std::unordered_map<std::string_view, NodeKind>();
    for (int k = 0; k <= static_cast<int>(NodeKind::CommentGroup); ++k) {
      auto kind = static_cast<NodeKind>(k);
      if (kind != NodeKind::OtherExpr && kind != NodeKind::OtherStmt && kind != NodeKind::OtherDecl) {
        (*m)[KindName(kind)] = kind;
      }
    }
    return m;
  }();
  return *kinds;
}

enum class Category { Expr, Stmt, Decl, Spec, Other };

Category CategoryOf(NodeKind k) {
  if (k <= NodeKind::OtherExpr) return Category::Expr;
  if (k <= NodeKind::OtherStmt) return Category::Stmt;
  if (k <= NodeKind::OtherDecl) return Category::Decl;
  if (k <= NodeKind::TypeSpec) return Category::Spec;
  return Category::Other;
}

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

class Reader {
 public:
  // Highest ids that the trees and tables refer to, checked against the tables.
  int64_t max_type = -1;
  int64_t max_object = -1;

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
  Id TypeId(const json& j, const char* key) { return TypeRef(IntOf(j, key, NoId)); }
  Id ObjectId(const json& j, const char* key) { return ObjectRef(IntOf(j, key, NoId)); }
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

  template <class T>
  std::unique_ptr<T> Read(const json& j) {
    std::unique_ptr<Node> n = ReadNode(j, CategoryOf(T::Kind));
    if (n == nullptr) return nullptr;
    if (n->kind != T::Kind) {
      Fail("expected " + std::string(KindName(T::Kind)) + ", got " + std::string(n->Name()));
    }
    return std::unique_ptr<T>(static_cast<T*>(n.release()));
  }

  template <class Base>
  std::unique_ptr<Base> ReadCategory(const json& j, Category c) {
    std::unique_ptr<Node> n = ReadNode(j, c);
    if (n == nullptr) return nullptr;
    if (CategoryOf(n->kind) != c) Fail("unexpected node " + std::string(n->Name()));
    return std::unique_ptr<Base>(static_cast<Base*>(n.release()));
  }
  ExprPtr Expr_(const json& j, const char* key) { return ReadCategory<Expr>(Member(j, key), Category::Expr); }
  StmtPtr Stmt_(const json& j, const char* key) { return ReadCategory<Stmt>(Member(j, key), Category::Stmt); }

  std::vector<ExprPtr> Exprs(const json& j, const char* key) {
    std::vector<ExprPtr> out;
    for (const json& e : ListOf(j, key)) {
      out.push_back(ReadCategory<Expr>(e, Category::Expr));
      if (out.back() == nullptr) Fail(std::string("null entry in ") + key);
    }
    return out;
  }
  std::vector<StmtPtr> Stmts(const json& j, const char* key) {
    std::vector<StmtPtr> out;
    for (const json& e : ListOf(j, key)) {
      out.push_back(ReadCategory<Stmt>(e, Category::Stmt));
      if (out.back() == nullptr) Fail(std::string("null entry in ") + key);
    }
    return out;
  }
  template <class T>
  std::vector<std::unique_ptr<T>> List(const json& j, const char* key) {
    std::vector<std::unique_ptr<T>> out;
    for (const json& e : ListOf(j, key)) {
      out.push_back(Read<T>(e));
      if (out.back() == nullptr) Fail(std::string("null entry in ") + key);
    }
    return out;
  }
  template <class T>
  std::unique_ptr<T> One(const json& j, const char* key) { return Read<T>(Member(j, key)); }

  void ExprInfo(Expr& e, const json& j) {
    e.type = TypeId(j, "type");
    const json& mode = Member(j, "mode");
    if (!mode.is_null()) e.mode = ModeOf(Text(mode));
    const json& value = Member(j, "value");
    if (!value.is_null()) e.value = ReadConstant(value);
  }

  std::unique_ptr<Node> Build(NodeKind kind, const json& j);
  // A binary expression and the binary expressions nested as its left
  // operands, read bottom-up in a loop: one level of depth for the chain.
  std::unique_ptr<Node> ReadBinaryChain(const json& j);

 private:
  static constexpr int kMaxDepth = 2000;
  int depth_ = 0;
};

std::unique_ptr<Node> Reader::ReadNode(const json& j, Category expected) {
  if (j.is_null()) return nullptr;
  // Reading recurses once per level of the tree; a bound keeps a pathological
  // nesting from exhausting the stack.
  if (depth_ >= kMaxDepth) throw TooDeep("syntax tree nested deeper than " + std::to_string(kMaxDepth) + " levels");
  ++depth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{depth_};
  std::string name = TextOf(j, "k");
  if (name == "BinaryExpr") return ReadBinaryChain(j);
  auto it = KindsByName().find(name);
  std::unique_ptr<Node> n;
  if (it != KindsByName().end()) {
    n = Build(it->second, j);
  } else {
    switch (expected) {
      case Category::Expr: {
        auto o = std::make_unique<OtherExpr>();
        o->kind_name = name;
        ExprInfo(*o, j);
        n = std::move(o);
        break;
      }
      case Category::Stmt: {
        auto o = std::make_unique<OtherStmt>();
        o->kind_name = name;
        n = std::move(o);
        break;
      }
      case Category::Decl: {
        auto o = std::make_unique<OtherDecl>();
        o->kind_name = name;
        n = std::move(o);
        break;
      }
      default:
        Fail("unknown node form " + name);
    }
  }
  n->pos = IntOf(j, "pos", NoPos);
  n->end = IntOf(j, "end", NoPos);
  return n;
}

std::unique_ptr<Node> Reader::ReadBinaryChain(const json& j) {
  std::vector<const json*> chain{&j};
  for (;;) {
    const json& x = Member(*chain.back(), "X");
    if (!x.is_object() || TextOf(x, "k") != "BinaryExpr") break;
    chain.push_back(&x);
  }
  ExprPtr acc = Expr_(*chain.back(), "X");
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const json& b = **it;
    auto n = std::make_unique<BinaryExpr>();
    n->x = std::move(acc);
    n->y = Expr_(b, "Y");
    n->op = TextOf(b, "Op");
    n->op_pos = IntOf(b, "OpPos", NoPos);
    ExprInfo(*n, b);
    n->pos = IntOf(b, "pos", NoPos);
    n->end = IntOf(b, "end", NoPos);
    acc = std::move(n);
  }
  return acc;
}

// Every form is read in a lambda of its own: one big frame for all forms would
// make each level of the recursion costly in stack.
std::unique_ptr<Node> Reader::Build(NodeKind kind, const json& j) {
  auto expr = [&](auto node) {
    ExprInfo(*node, j);
    return std::unique_ptr<Node>(std::move(node));
  };
  switch (kind) {
    case NodeKind::Ident:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<Ident>();
        n->name = TextOf(j, "Name");
        n->object = ObjectId(j, "obj");
        n->defines = BoolOf(j, "def");
        const json& inst = Member(j, "instance");
        if (!inst.is_null()) n->instance = Instance{TypeIds(inst, "targs"), TypeId(inst, "type")};
        return expr(std::move(n));
      }();
    case NodeKind::BasicLit:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<BasicLit>();
        n->token = TextOf(j, "Kind");
        n->literal = TextOf(j, "Value");
        return expr(std::move(n));
      }();
    case NodeKind::CompositeLit:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<CompositeLit>();
        n->type_expr = Expr_(j, "Type");
        n->lbrace = IntOf(j, "Lbrace", NoPos);
        n->rbrace = IntOf(j, "Rbrace", NoPos);
        n->elts = Exprs(j, "Elts");
        n->incomplete = BoolOf(j, "Incomplete");
        return expr(std::move(n));
      }();
    case NodeKind::FuncLit:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<FuncLit>();
        n->type_expr = One<FuncType>(j, "Type");
        n->body = One<BlockStmt>(j, "Body");
        return expr(std::move(n));
      }();
    case NodeKind::ParenExpr:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<ParenExpr>();
        n->x = Expr_(j, "X");
        return expr(std::move(n));
      }();
    case NodeKind::SelectorExpr:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<SelectorExpr>();
        n->x = Expr_(j, "X");
        n->sel = One<Ident>(j, "Sel");
        const json& s = Member(j, "selection");
        if (!s.is_null()) {
          Selection sel;
          std::string k = TextOf(s, "kind");
          sel.kind = k == "field" ? Selection::Kind::Field
                     : k == "method" ? Selection::Kind::Method
                     : k == "methodexpr" ? Selection::Kind::MethodExpr
                                         : (Fail("unknown selection kind " + k), Selection::Kind::Field);
          sel.recv = TypeId(s, "recv");
          sel.object = ObjectId(s, "obj");
          sel.type = TypeId(s, "type");
          for (const json& i : ListOf(s, "index")) {
            if (!i.is_number_integer()) Fail("bad selection index");
            sel.index.push_back(i.get<int>());
          }
          sel.indirect = BoolOf(s, "indirect");
          n->selection = std::move(sel);
        }
        return expr(std::move(n));
      }();
    case NodeKind::IndexExpr:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<IndexExpr>();
        n->x = Expr_(j, "X");
        n->index = Expr_(j, "Index");
        n->lbrack = IntOf(j, "Lbrack", NoPos);
        n->rbrack = IntOf(j, "Rbrack", NoPos);
        return expr(std::move(n));
      }();
    case NodeKind::IndexListExpr:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<IndexListExpr>();
        n->x = Expr_(j, "X");
        n->indices = Exprs(j, "Indices");
        n->lbrack = IntOf(j, "Lbrack", NoPos);
        n->rbrack = IntOf(j, "Rbrack", NoPos);
        return expr(std::move(n));
      }();
    case NodeKind::SliceExpr:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<SliceExpr>();
        n->x = Expr_(j, "X");
        n->low = Expr_(j, "Low");
        n->high = Expr_(j, "High");
        n->max = Expr_(j, "Max");
        n->slice3 = BoolOf(j, "Slice3");
        return expr(std::move(n));
      }();
    case NodeKind::TypeAssertExpr:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<TypeAssertExpr>();
        n->x = Expr_(j, "X");
        n->type_expr = Expr_(j, "Type");
        return expr(std::move(n));
      }();
    case NodeKind::CallExpr:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<CallExpr>();
        n->fun = Expr_(j, "Fun");
        n->args = Exprs(j, "Args");
        n->lparen = IntOf(j, "Lparen", NoPos);
        n->ellipsis = IntOf(j, "Ellipsis", NoPos);
        n->rparen = IntOf(j, "Rparen", NoPos);
        return expr(std::move(n));
      }();
    case NodeKind::StarExpr:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<StarExpr>();
        n->x = Expr_(j, "X");
        return expr(std::move(n));
      }();
    case NodeKind::UnaryExpr:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<UnaryExpr>();
        n->op = TextOf(j, "Op");
        n->x = Expr_(j, "X");
        return expr(std::move(n));
      }();
    case NodeKind::BinaryExpr:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<BinaryExpr>();
        n->x = Expr_(j, "X");
        n->y = Expr_(j, "Y");
        n->op = TextOf(j, "Op");
        n->op_pos = IntOf(j, "OpPos", NoPos);
        return expr(std::move(n));
      }();
    case NodeKind::KeyValueExpr:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<KeyValueExpr>();
        n->key = Expr_(j, "Key");
        n->value_expr = Expr_(j, "Value");
        return expr(std::move(n));
      }();
    case NodeKind::Ellipsis:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<Ellipsis>();
        n->elt = Expr_(j, "Elt");
        return expr(std::move(n));
      }();
    case NodeKind::ArrayType:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<ArrayType>();
        n->len = Expr_(j, "Len");
        n->elt = Expr_(j, "Elt");
        return expr(std::move(n));
      }();
    case NodeKind::StructType:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<StructType>();
        n->fields = One<FieldList>(j, "Fields");
        return expr(std::move(n));
      }();
    case NodeKind::FuncType:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<FuncType>();
        n->type_params = One<FieldList>(j, "TypeParams");
        n->params = One<FieldList>(j, "Params");
        n->results = One<FieldList>(j, "Results");
        return expr(std::move(n));
      }();
    case NodeKind::InterfaceType:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<InterfaceType>();
        n->methods = One<FieldList>(j, "Methods");
        return expr(std::move(n));
      }();
    case NodeKind::MapType:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<MapType>();
        n->key = Expr_(j, "Key");
        n->value_type = Expr_(j, "Value");
        return expr(std::move(n));
      }();
    case NodeKind::ChanType:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<ChanType>();
        n->dir = static_cast<int>(IntOf(j, "Dir", 3));
        n->value_type = Expr_(j, "Value");
        return expr(std::move(n));
      }();
    case NodeKind::DeclStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<DeclStmt>();
        n->decl = ReadCategory<Decl>(Member(j, "Decl"), Category::Decl);
        return n;
      }();
    case NodeKind::EmptyStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<EmptyStmt>();
        n->implicit_semicolon = BoolOf(j, "Implicit");
        return n;
      }();
    case NodeKind::LabeledStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<LabeledStmt>();
        n->label = One<Ident>(j, "Label");
        n->stmt = Stmt_(j, "Stmt");
        return n;
      }();
    case NodeKind::ExprStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<ExprStmt>();
        n->x = Expr_(j, "X");
        return n;
      }();
    case NodeKind::SendStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<SendStmt>();
        n->chan = Expr_(j, "Chan");
        n->value_expr = Expr_(j, "Value");
        return n;
      }();
    case NodeKind::IncDecStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<IncDecStmt>();
        n->x = Expr_(j, "X");
        n->tok = TextOf(j, "Tok");
        return n;
      }();
    case NodeKind::AssignStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<AssignStmt>();
        n->lhs = Exprs(j, "Lhs");
        n->rhs = Exprs(j, "Rhs");
        n->tok = TextOf(j, "Tok");
        n->tok_pos = IntOf(j, "TokPos", NoPos);
        return n;
      }();
    case NodeKind::GoStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<GoStmt>();
        n->call = One<CallExpr>(j, "Call");
        return n;
      }();
    case NodeKind::DeferStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<DeferStmt>();
        n->call = One<CallExpr>(j, "Call");
        return n;
      }();
    case NodeKind::ReturnStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<ReturnStmt>();
        n->results = Exprs(j, "Results");
        return n;
      }();
    case NodeKind::BranchStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<BranchStmt>();
        n->tok = TextOf(j, "Tok");
        n->label = One<Ident>(j, "Label");
        return n;
      }();
    case NodeKind::BlockStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<BlockStmt>();
        n->lbrace = IntOf(j, "Lbrace", NoPos);
        n->rbrace = IntOf(j, "Rbrace", NoPos);
        n->list = Stmts(j, "List");
        return n;
      }();
    case NodeKind::IfStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<IfStmt>();
        n->init = Stmt_(j, "Init");
        n->cond = Expr_(j, "Cond");
        n->body = One<BlockStmt>(j, "Body");
        n->else_stmt = Stmt_(j, "Else");
        return n;
      }();
    case NodeKind::CaseClause:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<CaseClause>();
        n->is_default = Member(j, "List").is_null();
        n->list = Exprs(j, "List");
        n->colon = IntOf(j, "Colon", NoPos);
        n->body = Stmts(j, "Body");
        n->implicit = ObjectId(j, "implicit");
        return n;
      }();
    case NodeKind::SwitchStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<SwitchStmt>();
        n->init = Stmt_(j, "Init");
        n->tag = Expr_(j, "Tag");
        n->body = One<BlockStmt>(j, "Body");
        return n;
      }();
    case NodeKind::TypeSwitchStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<TypeSwitchStmt>();
        n->init = Stmt_(j, "Init");
        n->assign = Stmt_(j, "Assign");
        n->body = One<BlockStmt>(j, "Body");
        return n;
      }();
    case NodeKind::CommClause:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<CommClause>();
        n->comm = Stmt_(j, "Comm");
        n->body = Stmts(j, "Body");
        return n;
      }();
    case NodeKind::SelectStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<SelectStmt>();
        n->body = One<BlockStmt>(j, "Body");
        return n;
      }();
    case NodeKind::ForStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<ForStmt>();
        n->init = Stmt_(j, "Init");
        n->cond = Expr_(j, "Cond");
        n->post = Stmt_(j, "Post");
        n->body = One<BlockStmt>(j, "Body");
        return n;
      }();
    case NodeKind::RangeStmt:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<RangeStmt>();
        n->key = Expr_(j, "Key");
        n->value_expr = Expr_(j, "Value");
        n->tok = TextOf(j, "Tok");
        n->x = Expr_(j, "X");
        n->body = One<BlockStmt>(j, "Body");
        return n;
      }();
    case NodeKind::ImportSpec:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<ImportSpec>();
        n->doc = One<CommentGroup>(j, "Doc");
        n->name = One<Ident>(j, "Name");
        n->path = One<BasicLit>(j, "Path");
        n->comment = One<CommentGroup>(j, "Comment");
        n->implicit = ObjectId(j, "implicit");
        return n;
      }();
    case NodeKind::ValueSpec:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<ValueSpec>();
        n->doc = One<CommentGroup>(j, "Doc");
        n->names = List<Ident>(j, "Names");
        n->type_expr = Expr_(j, "Type");
        n->values = Exprs(j, "Values");
        n->comment = One<CommentGroup>(j, "Comment");
        return n;
      }();
    case NodeKind::TypeSpec:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<TypeSpec>();
        n->doc = One<CommentGroup>(j, "Doc");
        n->name = One<Ident>(j, "Name");
        n->type_params = One<FieldList>(j, "TypeParams");
        n->assign = IntOf(j, "Assign", NoPos);
        n->type_expr = Expr_(j, "Type");
        n->comment = One<CommentGroup>(j, "Comment");
        return n;
      }();
    case NodeKind::GenDecl:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<GenDecl>();
        n->doc = One<CommentGroup>(j, "Doc");
        n->tok = TextOf(j, "Tok");
        n->tok_pos = IntOf(j, "TokPos", NoPos);
        n->lparen = IntOf(j, "Lparen", NoPos);
        n->rparen = IntOf(j, "Rparen", NoPos);
        for (const json& s : ListOf(j, "Specs")) {
          n->specs.push_back(ReadCategory<Spec>(s, Category::Spec));
          if (n->specs.back() == nullptr) Fail("null entry in Specs");
        }
        return n;
      }();
    case NodeKind::FuncDecl:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<FuncDecl>();
        n->doc = One<CommentGroup>(j, "Doc");
        n->recv = One<FieldList>(j, "Recv");
        n->name = One<Ident>(j, "Name");
        n->type_expr = One<FuncType>(j, "Type");
        n->body = One<BlockStmt>(j, "Body");
        return n;
      }();
    case NodeKind::File:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<File>();
        n->doc = One<CommentGroup>(j, "Doc");
        n->package = IntOf(j, "Package", NoPos);
        n->name = One<Ident>(j, "Name");
        for (const json& d : ListOf(j, "Decls")) {
          n->decls.push_back(ReadCategory<Decl>(d, Category::Decl));
          if (n->decls.back() == nullptr) Fail("null entry in Decls");
        }
        n->comments = List<CommentGroup>(j, "Comments");
        return n;
      }();
    case NodeKind::Field:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<Field>();
        n->doc = One<CommentGroup>(j, "Doc");
        n->names = List<Ident>(j, "Names");
        n->type = Expr_(j, "Type");
        n->tag = One<BasicLit>(j, "Tag");
        n->comment = One<CommentGroup>(j, "Comment");
        n->implicit = ObjectId(j, "implicit");
        return n;
      }();
    case NodeKind::FieldList:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<FieldList>();
        n->opening = IntOf(j, "Opening", NoPos);
        n->closing = IntOf(j, "Closing", NoPos);
        n->list = List<Field>(j, "List");
        return n;
      }();
    case NodeKind::Comment:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<Comment>();
        n->text = TextOf(j, "Text");
        return n;
      }();
    case NodeKind::CommentGroup:
      return [&]() -> std::unique_ptr<Node> {
        auto n = std::make_unique<CommentGroup>();
        n->list = List<Comment>(j, "List");
        return n;
      }();
    case NodeKind::OtherExpr:
    case NodeKind::OtherStmt:
    case NodeKind::OtherDecl:
      break;
  }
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
  f.tree = r.Read<File>(Member(j, "tree"));
  if (f.tree == nullptr) Fail("file without tree");
  return f;
}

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
    Reader r;
    auto p = std::make_unique<Package>();
    p->path = TextOf(j, "path");
    p->name = TextOf(j, "name");
    p->typed = BoolOf(j, "typed");
    for (const json& f : ListOf(j, "files")) p->files.push_back(Text(f));
    for (const json& e : ListOf(j, "errors")) p->errors.push_back(ReadError(e));
    for (const json& f : ListOf(j, "syntax")) {
      try {
        p->syntax.push_back(ReadFile(r, f));
      } catch (const TooDeep& e) {
        // The package is left out as one that does not parse; the other
        // packages of the load stay.
        LoadError err;
        err.kind = LoadError::Kind::Parse;
        err.message = e.what();
        err.file = TextOf(f, "name");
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
    json s = bytes;
    (void)s.dump();
    return s;
  } catch (const json::exception&) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return json{{"base64", out}};
  }
}

}  // namespace quillmark::language::golang::ast
