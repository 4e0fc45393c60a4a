// Go statements as model statements.
//
// Every handler gives its model nodes or the first error; nothing here makes
// problem records. Statement forms outside the supported subset fail with an
// internal error whose data is the dump of the Go statement.
//
// Made-up names: the range loops declare "@@qmk_index", "@@qmk_collection"
// and "@@qmk_subcollection" (a map's keys); a string range also declares
// "@@qmk_rune" and "@@qmk_width" (the decoded rune and its length in bytes)
// and decodes through "@@qmk_byte0" to "@@qmk_byte3" and "@@qmk_code" inside
// its body. Each loop declares them in a block of its own, so nested loops
// shadow them.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "language/golang/ast/load.h"
#include "language/golang/ast/types.h"
#include "language/golang/symbol/internal.h"
#include "language/golang/symbol/transpiler.h"
#include "model/ast/builders.h"
#include "model/ast/scope.h"
#include "model/ast/temporary.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang::symbol {

namespace errs = model::errors;

namespace {

using Binary = mast::ExpressionBinaryOperatorKind;
using Unary = mast::ExpressionUnaryOperatorKind;

const std::string kIndexName = "@@qmk_index";
const std::string kCollectionName = "@@qmk_collection";
const std::string kSubcollectionName = "@@qmk_subcollection";
const std::string kRuneName = "@@qmk_rune";
const std::string kWidthName = "@@qmk_width";

// A shared integer literal in a slot of a new tree.
mast::ExpressionPtr integer(const mast::TypePrimitivePtr& type, const std::string& value) {
  return mast::InSlot(mast::NewLiteralInteger(type, value));
}

mast::StatementPtr assign(mast::ExpressionPtr target, mast::ExpressionPtr value) {
  return NewBinary(Binary::Assign, std::move(target), std::move(value));
}

std::shared_ptr<mast::StatementDeclaration> declaration(std::vector<std::string> names, std::vector<mast::TypePtr> types,
                                                        std::vector<mast::ExpressionPtr> values) {
  auto d = std::make_shared<mast::StatementDeclaration>();
  d->Name = mast::List<std::string>(std::move(names));
  d->Type = mast::Types(mast::NodeList<mast::Type>(std::move(types)));
  d->Value = mast::Expressions(mast::NodeList<mast::Expression>(std::move(values)));
  return d;
}

mast::StatementBlockPtr block(StatementList list) {
  auto b = std::make_shared<mast::StatementBlock>();
  list.SetPresent();
  b->List = std::move(list);
  return b;
}

mast::StatementPtr ifStatement(mast::ExpressionPtr condition, StatementList body, mast::StatementPtr otherwise = nullptr) {
  auto s = std::make_shared<mast::StatementIf>();
  s->Condition = std::move(condition);
  s->Body = block(std::move(body));
  s->Else = std::move(otherwise);
  return s;
}

const goast::Expr* withoutParentheses(const goast::Expr* e) {
  while (const auto* p = goast::As<goast::ParenExpr>(e)) e = p->x.get();
  return e;
}

// --- Finding the signature of the function around a body or statement ---

// The direct children of a node that may hold function literals (expressions
// and statements; type expressions are left out).
void childrenOf(const goast::Node& n, std::vector<const goast::Node*>& out) {
  goast::ForEachChild(n, goast::use::Code, [&](const goast::Node& child) {
    out.push_back(&child);
    return true;
  });
}

// The signature of the innermost function of the file whose body is body
// (when body is given) or whose body holds the offset. Walks with its own
// stack: operator chains can be thousands deep.
const goast::FuncType* signatureAround(const goast::SourceFile* file, const goast::BlockStmt* body,
                                       goast::Offset offset) {
  if (file == nullptr || file->tree == nullptr) return nullptr;
  auto holds = [&](const goast::BlockStmt* b) {
    if (b == nullptr) return false;
    if (body != nullptr) return b == body;
    return b->pos <= offset && offset < b->end;
  };
  auto inside = [&](const goast::Node& n) {
    goast::Offset at = body != nullptr ? body->pos : offset;
    return n.pos <= at && at < n.end;
  };
  for (const auto& decl : file->tree->decls) {
    const auto* fn = goast::As<goast::FuncDecl>(decl.get());
    if (fn == nullptr || fn->body == nullptr || !inside(*fn)) continue;
    if (body != nullptr && fn->body.get() == body) return fn->type_expr.get();
    const goast::FuncType* found = holds(fn->body.get()) ? fn->type_expr.get() : nullptr;
    std::vector<const goast::Node*> stack{fn->body.get()};
    while (!stack.empty()) {
      const goast::Node* n = stack.back();
      stack.pop_back();
      if (!inside(*n)) continue;
      if (const auto* lit = goast::As<goast::FuncLit>(n); lit != nullptr && holds(lit->body.get())) {
        found = lit->type_expr.get();
        if (body != nullptr) return found;
      }
      childrenOf(*n, stack);
    }
    return found;
  }
  return nullptr;
}

bool hasNamedResults(const goast::FuncType* signature) {
  if (signature == nullptr || signature->results == nullptr) return false;
  for (const auto& field : signature->results->list) {
    if (field != nullptr && !field->names.empty()) return true;
  }
  return false;
}

// --- Go types recorded by the type checker ---

const goast::Type* recordedType(const goast::PackageInfo* package, const goast::Expr& e) {
  if (package == nullptr || package->Pkg == nullptr) return nullptr;
  return package->Pkg->TypeOf(e);
}

bool isMapType(const goast::PackageInfo* package, const goast::Expr& e) {
  if (package == nullptr || package->Pkg == nullptr) return false;
  const goast::Type* t = package->Pkg->Underlying(e.type);
  return t != nullptr && t->kind == goast::Type::Kind::Map;
}

// Whether the loop ranges over something the translation can index: a
// map, slice, array, pointer to an array or string. Integers, channels and
// iterator functions cannot (true without type information).
bool isIndexableRange(const goast::PackageInfo* package, const goast::Expr& e) {
  if (package == nullptr || package->Pkg == nullptr || e.type == goast::NoId) return true;
  const goast::Type* t = package->Pkg->Underlying(e.type);
  if (t == nullptr) return true;
  switch (t->kind) {
    case goast::Type::Kind::Map:
    case goast::Type::Kind::Slice:
    case goast::Type::Kind::Array:
    case goast::Type::Kind::Pointer: return true;
    case goast::Type::Kind::Basic: return t->name == "string" || t->name == "untyped string";
    default: return false;
  }
}

// The length of the array behind a pointer to an array; none for any other
// type.
std::optional<int64_t> arrayLengthBehindPointer(const goast::PackageInfo* package, const goast::Expr& e) {
  if (package == nullptr || package->Pkg == nullptr) return std::nullopt;
  const goast::Type* t = package->Pkg->Underlying(e.type);
  if (t == nullptr || t->kind != goast::Type::Kind::Pointer) return std::nullopt;
  const goast::Type* array = package->Pkg->Underlying(t->elem);
  if (array == nullptr || array->kind != goast::Type::Kind::Array) return std::nullopt;
  return array->length;
}

bool isStringType(const goast::PackageInfo* package, const goast::Expr& e) {
  if (package == nullptr || package->Pkg == nullptr) return false;
  const goast::Type* t = package->Pkg->Underlying(e.type);
  return t != nullptr && t->kind == goast::Type::Kind::Basic && (t->name == "string" || t->name == "untyped string");
}

// The shift operator for a left operand of a basic integer type: ">>" turns
// into ">>>" for unsigned ones. Any other left operand is unsupported.
base::Result<Binary> shiftOperator(const goast::PackageInfo* package, const goast::Expr& left, Binary op) {
  std::optional<bool> isUnsigned = integerSignedness(recordedType(package, left));
  if (!isUnsigned.has_value()) return failure(errs::ErrUnsupportedType, &left);
  return *isUnsigned && op == Binary::ShiftRight ? Binary::ShiftRightUnsigned : op;
}

// The model operator of an operator assignment ("=" gives None).
base::Result<Binary> assignmentOperator(const std::string& token, const goast::Node* stmt) {
  static const std::map<std::string, Binary> kOperators = {
      {"+=", Binary::Add},         {"-=", Binary::Subtract},   {"*=", Binary::Multiply},
      {"/=", Binary::Divide},      {"%=", Binary::Remainder},  {"&=", Binary::BitwiseAnd},
      {"|=", Binary::BitwiseOr},   {"^=", Binary::BitwiseXor}, {"&^=", Binary::BitwiseAnd},
      {"<<=", Binary::ShiftLeft},  {">>=", Binary::ShiftRight}, {"=", Binary::None},
  };
  auto it = kOperators.find(token);
  if (it == kOperators.end()) return failure(errs::ErrUnknownOperator, stmt);
  return it->second;
}

bool isNewName(const goast::Expr* e) {
  const auto* id = goast::As<goast::Ident>(e);
  return id != nullptr && (id->defines || id->name == "_");
}

// A nested block (the public handler is the entry of a function body).
base::Result<mast::StatementBlockPtr> nestedBlock(transpiler& t, const goast::BlockStmt& b) {
  StatementList list = StatementList::Empty();
  for (const auto& stmt : b.list) {
    auto translated = t.handleStatement(stmt.get());
    if (!translated.ok()) return translated.err;
    for (auto& s : translated.value) list.push_back(s);
  }
  return block(std::move(list));
}

// An init statement's translation, kept in front of what it belongs to.
ErrorPtr appendStatements(transpiler& t, const goast::Stmt* stmt, StatementList& into) {
  auto translated = t.handleStatement(stmt);
  if (!translated.ok()) return translated.err;
  for (auto& s : translated.value) into.push_back(s);
  return nullptr;
}

}  // namespace

base::Result<StatementList> transpiler::handleStatement(const goast::Stmt* stmt) {
  if (stmt == nullptr) return StatementList::Empty();
  auto one = [](base::Result<mast::StatementPtr> r) -> base::Result<StatementList> {
    if (!r.ok()) return r.err;
    StatementList list = StatementList::Empty();
    list.push_back(r.value);
    return list;
  };
  switch (stmt->kind) {
    case goast::NodeKind::ForStmt: return one(handleStatementFor(static_cast<const goast::ForStmt&>(*stmt)));
    case goast::NodeKind::BranchStmt: return one(handleStatementBranch(static_cast<const goast::BranchStmt&>(*stmt)));
    case goast::NodeKind::SwitchStmt: return one(handleStatementSwitch(static_cast<const goast::SwitchStmt&>(*stmt)));
    case goast::NodeKind::RangeStmt: return one(handleStatementRange(static_cast<const goast::RangeStmt&>(*stmt)));
    case goast::NodeKind::DeclStmt: return handleDeclStatement(static_cast<const goast::DeclStmt&>(*stmt));
    case goast::NodeKind::ReturnStmt: return one(handleStatementReturn(static_cast<const goast::ReturnStmt&>(*stmt)));
    case goast::NodeKind::AssignStmt: return handleAssignStatement(static_cast<const goast::AssignStmt&>(*stmt));
    case goast::NodeKind::IncDecStmt: return one(handleIncDecStatement(static_cast<const goast::IncDecStmt&>(*stmt)));
    case goast::NodeKind::BlockStmt: {
      auto b = nestedBlock(*this, static_cast<const goast::BlockStmt&>(*stmt));
      if (!b.ok()) return b.err;
      return one(mast::StatementPtr(b.value));
    }
    case goast::NodeKind::ExprStmt: return one(handleExpressionStatement(static_cast<const goast::ExprStmt&>(*stmt)));
    case goast::NodeKind::IfStmt: return one(handleStatementIf(static_cast<const goast::IfStmt&>(*stmt)));
    default:
      // go, defer, select, send, type switch, labelled and empty statements:
      // the model has no labels and no concurrency.
      return unknown(stmt);
  }
}

// The entry of a function body (of a declaration or a literal). The model
// binds only a function's parameters, so named results become variables of
// the body that start at their zero values, as in Go.
base::Result<mast::StatementBlockPtr> transpiler::handleStatementBlock(const goast::BlockStmt& body) {
  StatementList list = StatementList::Empty();
  const goast::FuncType* signature = signatureAround(File, &body, goast::NoPos);
  if (hasNamedResults(signature)) {
    for (const auto& field : signature->results->list) {
      auto type = handleType(field->type.get());
      if (!type.ok()) return type.err;
      if (type.value == nullptr) return failure(errs::ErrUnsupportedType, field.get());
      auto zero = mast::ZeroValue(*Scope, type.value);
      if (!zero.ok()) return zero.err;
      for (const auto& name : field->names) {
        if (name == nullptr || name->name == "_") continue;
        list.push_back(declaration({name->name}, {type.value}, {zero.value}));
      }
    }
  }
  for (const auto& stmt : body.list) {
    auto translated = handleStatement(stmt.get());
    if (!translated.ok()) return translated.err;
    for (auto& s : translated.value) list.push_back(s);
  }
  return block(std::move(list));
}

// Go assigns in two phases: first the operands of index expressions and
// pointer indirections on the left and the values on the right are evaluated
// in order, then the assignments are made from left to right. So in
// `i, a[i] = 1, 7` the index is the old i, in `p, p.A = q, 7` the old p's
// field is set, and `p.B = a / b` with a nil p panics on the division before
// the store. The model evaluates each assignment whole, so the operands and
// values go into temporaries first. Nothing (an empty list) when every target
// is a plain name, or a single target gets a value that cannot fail.
base::Result<StatementList> transpiler::orderedAssignment(const goast::AssignStmt& stmt) {
  const size_t targets = stmt.lhs.size();
  if (targets != stmt.rhs.size()) return StatementList::Empty();
  auto plain = [](const goast::Expr* e) {
    while (const auto* paren = goast::As<goast::ParenExpr>(e)) e = paren->x.get();
    return e != nullptr && (e->kind == goast::NodeKind::Ident || e->kind == goast::NodeKind::BasicLit);
  };
  bool needed = false;
  for (const auto& target : stmt.lhs) needed = needed || !plain(target.get());
  if (!needed || (targets == 1 && plain(stmt.rhs[0].get()))) return StatementList::Empty();

  StatementList list = StatementList::Empty();
  auto capture = [&](const mast::ExpressionPtr& value) -> mast::ExpressionPtr {
    if (std::dynamic_pointer_cast<mast::Literal>(value) != nullptr) return value;
    mast::Temporary temporary = mast::TemporaryVariableWithoutType(*Scope, value);
    list.push_back(temporary.declaration);
    return temporary.identifier;
  };
  // A name of pointer, slice or map type on the left that is also a target
  // of the statement: its value is taken first.
  auto reference = [&](const goast::Expr& e) {
    const auto* name = goast::As<goast::Ident>(&e);
    if (name == nullptr || Package == nullptr || Package->Pkg == nullptr) return false;
    const bool assigned = std::any_of(stmt.lhs.begin(), stmt.lhs.end(), [&](const goast::ExprPtr& t) {
      const auto* id = goast::As<goast::Ident>(t.get());
      return id != nullptr && id->name == name->name;
    });
    if (!assigned) return false;
    const goast::Type* t = Package->Pkg->Underlying(e.type);
    return t != nullptr && (t->kind == goast::Type::Kind::Pointer || t->kind == goast::Type::Kind::Slice ||
                            t->kind == goast::Type::Kind::Map);
  };
  std::vector<mast::ExpressionPtr> left;
  for (const auto& target : stmt.lhs) {
    const goast::Expr* e = target.get();
    while (const auto* paren = goast::As<goast::ParenExpr>(e)) e = paren->x.get();
    auto translated = handleExpression(e);
    if (!translated.ok()) return translated.err;
    mast::ExpressionPtr value = translated.value;
    if (const auto* index = goast::As<goast::IndexExpr>(e)) {
      auto node = std::dynamic_pointer_cast<mast::ExpressionIndex>(value);
      if (node != nullptr) {
        auto copy = std::make_shared<mast::ExpressionIndex>(*node);
        if (reference(*index->x)) copy->Element = capture(copy->Element);
        copy->Index = capture(copy->Index);
        value = copy;
      }
    } else if (const auto* selector = goast::As<goast::SelectorExpr>(e)) {
      // `p, p.A = q, 7` sets the old p's field; the engine cannot store
      // through a copy of the old pointer yet, so such a statement is refused.
      if (reference(*selector->x)) return failure(errs::ErrUnsupportedASTNode, &stmt);
    } else if (const auto* star = goast::As<goast::StarExpr>(e)) {
      if (reference(*star->x)) return failure(errs::ErrUnsupportedASTNode, &stmt);
    }
    left.push_back(value);
  }
  std::vector<mast::ExpressionPtr> right;
  for (const auto& value : stmt.rhs) {
    auto translated = handleExpression(value.get());
    if (!translated.ok()) return translated.err;
    const auto* id = goast::As<goast::Ident>(value.get());
    const bool constant = id != nullptr && (id->name == "nil" || id->name == "true" || id->name == "false");
    right.push_back(constant ? translated.value : capture(translated.value));
  }
  for (size_t i = 0; i < targets; ++i) {
    const auto* id = goast::As<goast::Ident>(stmt.lhs[i].get());
    if (id != nullptr && id->name == "_") continue;
    list.push_back(assign(left[i], right[i]));
  }
  return list;
}

base::Result<StatementList> transpiler::handleAssignStatement(const goast::AssignStmt& stmt) {
  const std::size_t targets = stmt.lhs.size();
  const std::size_t values = stmt.rhs.size();
  if (targets == 0 || values == 0) return unknown(&stmt);

  // A multi-value right side: one call, or the comma-ok map index.
  std::optional<mast::Expressions> multi;
  if (targets != values) {
    const goast::Expr* right = stmt.rhs[0].get();
    if (values == 1 && right->kind == goast::NodeKind::CallExpr) {
      auto call = handleCallExpression(static_cast<const goast::CallExpr&>(*right));
      if (!call.ok()) return call.err;
      multi = mast::Expressions::Empty();
      multi->push_back(call.value);
    } else if (values == 1 && targets == 2 && right->kind == goast::NodeKind::IndexExpr) {
      auto element = handleExpression(right);
      if (!element.ok()) return element.err;
      auto exists = handleExistsIndexExpression(static_cast<const goast::IndexExpr&>(*right));
      if (!exists.ok()) return exists.err;
      multi = mast::Expressions::Empty();
      multi->push_back(element.value);
      multi->push_back(exists.value);
    } else {
      // One value for several targets that is neither a call nor a map index
      // (a parenthesised call, a type assertion, a receive).
      return failure(errs::ErrNamesAndValuesHaveDifferentLength, &stmt);
    }
  }

  auto isBlank = [](const goast::ExprPtr& e) {
    const auto* id = goast::As<goast::Ident>(e.get());
    return id != nullptr && id->name == "_";
  };
  const bool anyBlank = std::any_of(stmt.lhs.begin(), stmt.lhs.end(), isBlank);
  if (stmt.tok == ":=" || (stmt.tok == "=" && anyBlank)) {
    const bool define = stmt.tok == ":=";
    bool allNew = define;
    std::vector<std::string> names;
    for (const auto& target : stmt.lhs) {
      const auto* id = goast::As<goast::Ident>(target.get());
      if (id == nullptr && define) return unknown(&stmt);
      names.push_back(id != nullptr ? id->name : "");
      if (define && !isNewName(id) && !TypeCheckDisabled) allNew = false;
    }
    std::vector<mast::ExpressionPtr> right;
    if (multi) {
      right = multi->Items();
    } else {
      for (const auto& value : stmt.rhs) {
        auto translated = handleExpression(value.get());
        if (!translated.ok()) return translated.err;
        right.push_back(translated.value);
      }
    }
    // The blank name is never bound (a second binding in one block would
    // abort the walks): its value goes into a fresh temporary.
    auto fresh = [&] { return mast::TemporaryVariableWithoutType(*Scope, nullptr).identifier->Name; };
    StatementList list = StatementList::Empty();
    if (allNew) {
      for (auto& name : names) {
        if (name == "_") name = fresh();
      }
      list.push_back(declaration(names, std::vector<mast::TypePtr>(targets), right));
      return list;
    }
    // A redeclaration, or an assignment with blank targets: the values go
    // into fresh temporaries first (the right side still sees the names as
    // they were), then new names are declared and the others assigned.
    std::vector<std::string> temporaries;
    for (std::size_t i = 0; i < targets; ++i) temporaries.push_back(fresh());
    list.push_back(declaration(temporaries, std::vector<mast::TypePtr>(targets), right));
    for (std::size_t i = 0; i < targets; ++i) {
      if (isBlank(stmt.lhs[i])) continue;
      if (define && isNewName(stmt.lhs[i].get())) {
        list.push_back(declaration({names[i]}, {nullptr}, {NewIdentifier(temporaries[i])}));
        continue;
      }
      auto target = handleExpression(stmt.lhs[i].get());
      if (!target.ok()) return target.err;
      list.push_back(assign(target.value, NewIdentifier(temporaries[i])));
    }
    return list;
  }

  auto op = assignmentOperator(stmt.tok, &stmt);
  if (!multi && op.ok() && op.value == Binary::None) {
    auto ordered = orderedAssignment(stmt);
    if (!ordered.ok() || !ordered.value.empty()) return ordered;
  }
  mast::Expressions left = mast::Expressions::Empty();
  mast::Expressions right = mast::Expressions::Empty();
  if (multi) {
    if (op.ok() && op.value != Binary::None) return failure(errs::ErrUnknownOperator, &stmt);
    for (const auto& target : stmt.lhs) {
      auto translated = handleExpression(target.get());
      if (!translated.ok()) return translated.err;
      left.push_back(translated.value);
    }
    right = *multi;
  } else {
    for (std::size_t i = 0; i < targets; ++i) {
      auto target = handleExpression(stmt.lhs[i].get());
      if (!target.ok()) return target.err;
      auto value = handleExpression(stmt.rhs[i].get());
      if (!value.ok()) return value.err;
      if (!op.ok()) return op.err;
      mast::ExpressionPtr v = value.value;
      if (stmt.tok == "&^=") {
        v = NewBinary(Binary::BitwiseAnd, target.value, NewUnary(Unary::Complement, v));
      } else if (op.value == Binary::ShiftLeft || op.value == Binary::ShiftRight) {
        auto shift = shiftOperator(Package, *stmt.lhs[i], op.value);
        if (!shift.ok()) return shift.err;
        v = shiftExpression(Package, *stmt.lhs[i], *stmt.rhs[i], shift.value, target.value, v);
      } else if (op.value != Binary::None) {
        v = NewBinary(op.value, target.value, v);
      }
      left.push_back(target.value);
      right.push_back(v);
    }
  }
  StatementList list = StatementList::Empty();
  if (targets < 2) {
    list.push_back(assign(left[0], right[0]));
  } else {
    auto multiple = std::make_shared<mast::StatementAssignmentMultiple>();
    multiple->X = std::move(left);
    multiple->Y = std::move(right);
    list.push_back(multiple);
  }
  return list;
}

base::Result<StatementList> transpiler::handleDeclStatement(const goast::DeclStmt& stmt) {
  const auto* decl = goast::As<goast::GenDecl>(stmt.decl.get());
  if (decl == nullptr || decl->tok != "var") return failure(errs::ErrUnknownNode, &stmt);
  StatementList list = StatementList::Empty();
  for (const auto& s : decl->specs) {
    const auto* spec = goast::As<goast::ValueSpec>(s.get());
    if (spec == nullptr) return failure(errs::ErrUnknownNode, &stmt);
    mast::ExpressionPtr call;
    if (spec->values.size() == 1 && spec->values[0]->kind == goast::NodeKind::CallExpr) {
      auto translated = handleCallExpression(static_cast<const goast::CallExpr&>(*spec->values[0]));
      if (!translated.ok()) return translated.err;
      call = translated.value;
    }
    auto type = handleType(spec->type_expr.get());
    if (!type.ok()) return type.err;
    std::vector<std::string> names;
    for (const auto& name : spec->names) {
      // The blank name is never bound; its value goes into a fresh temporary.
      names.push_back(name->name != "_" ? name->name
                                        : mast::TemporaryVariableWithoutType(*Scope, nullptr).identifier->Name);
    }
    std::vector<mast::ExpressionPtr> values;
    if (spec->values.empty()) {
      auto zero = mast::ZeroValue(*Scope, type.value);
      if (!zero.ok()) return zero.err;
      values.assign(names.size(), zero.value);
    } else if (call != nullptr) {
      values.push_back(call);
    } else if (spec->values.size() != names.size()) {
      // var v, ok = m[k]: one value for two names.
      return failure(errs::ErrNamesAndValuesHaveDifferentLength, &stmt);
    } else {
      for (const auto& value : spec->values) {
        auto translated = handleExpression(value.get());
        if (!translated.ok()) return translated.err;
        values.push_back(translated.value);
      }
    }
    list.push_back(declaration(names, std::vector<mast::TypePtr>(names.size(), type.value), values));
  }
  return list;
}

base::Result<mast::StatementPtr> transpiler::handleExpressionStatement(const goast::ExprStmt& stmt) {
  const goast::Expr* x = withoutParentheses(stmt.x.get());
  const auto* call = goast::As<goast::CallExpr>(x);
  if (call == nullptr) return failure(errs::ErrUnknownNode, &stmt);
  auto translated = handleCallExpression(*call);
  if (!translated.ok()) return translated.err;
  if (std::dynamic_pointer_cast<mast::Call>(translated.value) == nullptr) return failure(errs::ErrNotACall, &stmt);
  return mast::StatementPtr(translated.value);
}

// The model has no labels: every break leaves the innermost loop or switch,
// so a labelled branch cannot be expressed.
base::Result<mast::StatementPtr> transpiler::handleStatementBranch(const goast::BranchStmt& stmt) {
  if (stmt.label != nullptr || stmt.tok == "goto") return failure(errs::ErrUnsupportedNode, &stmt);
  if (stmt.tok != "break" && stmt.tok != "continue" && stmt.tok != "fallthrough") return unknown(&stmt);
  auto branch = std::make_shared<mast::StatementBranch>();
  branch->Kind = stmt.tok;
  return mast::StatementPtr(branch);
}

base::Result<mast::StatementPtr> transpiler::handleStatementFor(const goast::ForStmt& stmt) {
  StatementList init = StatementList::Empty();
  if (ErrorPtr err = appendStatements(*this, stmt.init.get(), init)) return err;
  auto loop = std::make_shared<mast::StatementLoop>();
  if (stmt.cond != nullptr) {
    auto condition = handleExpression(stmt.cond.get());
    if (!condition.ok()) return condition.err;
    loop->PreCondition = condition.value;
  }
  auto post = handleStatement(stmt.post.get());
  if (!post.ok()) return post.err;
  if (post.value.size() == 1) {
    loop->Post = post.value[0];
  } else if (post.value.size() > 1) {
    loop->Post = block(post.value);
  }
  if (stmt.body == nullptr) return unknown(&stmt);
  auto body = nestedBlock(*this, *stmt.body);
  if (!body.ok()) return body.err;
  loop->Body = body.value;
  if (init.empty()) return mast::StatementPtr(loop);
  init.push_back(loop);
  return mast::StatementPtr(block(std::move(init)));
}

base::Result<mast::StatementPtr> transpiler::handleStatementIf(const goast::IfStmt& stmt) {
  StatementList init = StatementList::Empty();
  if (ErrorPtr err = appendStatements(*this, stmt.init.get(), init)) return err;
  auto condition = handleExpression(stmt.cond.get());
  if (!condition.ok()) return condition.err;
  if (stmt.body == nullptr) return unknown(&stmt);
  auto body = nestedBlock(*this, *stmt.body);
  if (!body.ok()) return body.err;
  auto s = std::make_shared<mast::StatementIf>();
  s->Condition = condition.value;
  s->Body = body.value;
  if (stmt.else_stmt != nullptr) {
    auto otherwise = handleStatement(stmt.else_stmt.get());
    if (!otherwise.ok()) return otherwise.err;
    if (!otherwise.value.empty() && std::dynamic_pointer_cast<mast::StatementBlock>(otherwise.value[0]) != nullptr) {
      s->Else = otherwise.value[0];
    } else {
      s->Else = block(otherwise.value);
    }
  }
  if (init.empty()) return mast::StatementPtr(s);
  init.push_back(s);
  return mast::StatementPtr(block(std::move(init)));
}

base::Result<mast::StatementPtr> transpiler::handleIncDecStatement(const goast::IncDecStmt& stmt) {
  auto operand = handleExpression(stmt.x.get());
  if (!operand.ok()) return operand.err;
  if (stmt.tok == "++") return mast::StatementPtr(NewUnary(Unary::PostIncrement, operand.value));
  if (stmt.tok == "--") return mast::StatementPtr(NewUnary(Unary::PostDecrement, operand.value));
  return failure(errs::ErrUnknownNode, &stmt);
}

// A bare return in a function with named results returns them by name (a
// blank one as its zero value): the engine takes a path's results from the
// return statement alone.
base::Result<mast::StatementPtr> transpiler::handleStatementReturn(const goast::ReturnStmt& stmt) {
  auto r = std::make_shared<mast::StatementReturn>();
  r->Returns = mast::Expressions::Empty();
  for (const auto& result : stmt.results) {
    auto translated = handleExpression(result.get());
    if (!translated.ok()) return translated.err;
    r->Returns.push_back(translated.value);
  }
  if (!stmt.results.empty()) return mast::StatementPtr(r);
  const goast::FuncType* signature = signatureAround(File, nullptr, stmt.pos);
  if (!hasNamedResults(signature)) return mast::StatementPtr(r);
  for (const auto& field : signature->results->list) {
    for (const auto& name : field->names) {
      if (name->name != "_") {
        r->Returns.push_back(NewIdentifier(name->name));
        continue;
      }
      auto type = handleType(field->type.get());
      if (!type.ok()) return type.err;
      auto zero = mast::ZeroValue(*Scope, type.value);
      if (!zero.ok()) return zero.err;
      r->Returns.push_back(zero.value);
    }
  }
  return mast::StatementPtr(r);
}

namespace {

// The statements in front of a string range's body that decode the rune at
// "@@qmk_index" as Go does: "@@qmk_rune" gets the rune and "@@qmk_width" its
// length in bytes; a byte that starts no valid UTF-8 sequence (a stray
// continuation byte, an overlong form, a surrogate, a sequence cut short by
// the end) gives U+FFFD and width 1.
StatementList decodeRune() {
  const mast::TypePrimitivePtr& indexType = goast::IndexType();
  auto i32 = [](const std::string& v) { return integer(mast::TypeInteger32, v); };
  auto byteAt = [&](int offset) {
    mast::ExpressionPtr at = NewIdentifier(kIndexName);
    if (offset > 0) at = NewBinary(Binary::Add, at, integer(indexType, std::to_string(offset)));
    return cast(index(NewIdentifier(kCollectionName), at), mast::TypeInteger32);
  };
  auto byteName = [](int n) { return "@@qmk_byte" + std::to_string(n); };
  auto between = [&](const std::string& name, const std::string& low, const std::string& high) {
    return NewBinary(Binary::And, NewBinary(Binary::GreaterOrEqual, NewIdentifier(name), i32(low)),
                  NewBinary(Binary::Less, NewIdentifier(name), i32(high)));
  };
  auto setRune = [&](mast::ExpressionPtr value, int width) {
    StatementList l = StatementList::Empty();
    l.push_back(assign(NewIdentifier(kRuneName), cast(std::move(value), mast::TypeCharacter32)));
    if (width > 1) l.push_back(assign(NewIdentifier(kWidthName), integer(indexType, std::to_string(width))));
    return l;
  };
  // A sequence of 1 + more bytes whose lead byte keeps leadMask's bits.
  auto sequence = [&](int more, const std::string& leadMask, mast::ExpressionPtr valid) {
    StatementList inner = StatementList::Empty();
    mast::ExpressionPtr continuation;
    mast::ExpressionPtr code = NewBinary(Binary::ShiftLeft, NewBinary(Binary::BitwiseAnd, NewIdentifier(byteName(0)), i32(leadMask)),
                                      i32(std::to_string(6 * more)));
    for (int n = 1; n <= more; ++n) {
      inner.push_back(declaration({byteName(n)}, {nullptr}, {byteAt(n)}));
      auto is = NewBinary(Binary::Equal, NewBinary(Binary::BitwiseAnd, NewIdentifier(byteName(n)), i32("192")), i32("128"));
      continuation = continuation == nullptr ? is : NewBinary(Binary::And, continuation, is);
      mast::ExpressionPtr bits = NewBinary(Binary::BitwiseAnd, NewIdentifier(byteName(n)), i32("63"));
      if (n < more) bits = NewBinary(Binary::ShiftLeft, bits, i32(std::to_string(6 * (more - n))));
      code = NewBinary(Binary::BitwiseOr, code, bits);
    }
    StatementList decoded = StatementList::Empty();
    decoded.push_back(declaration({"@@qmk_code"}, {nullptr}, {code}));
    decoded.push_back(ifStatement(std::move(valid), setRune(NewIdentifier("@@qmk_code"), more + 1)));
    inner.push_back(ifStatement(continuation, std::move(decoded)));
    StatementList guarded = StatementList::Empty();
    guarded.push_back(ifStatement(
        NewBinary(Binary::Less, NewBinary(Binary::Add, NewIdentifier(kIndexName), integer(indexType, std::to_string(more))),
               NewUnary(Unary::Length, NewIdentifier(kCollectionName))),
        std::move(inner)));
    return guarded;
  };
  auto code = [] { return NewIdentifier("@@qmk_code"); };
  auto four = ifStatement(between(byteName(0), "240", "245"),
                          sequence(3, "7", NewBinary(Binary::And, NewBinary(Binary::GreaterOrEqual, code(), i32("65536")),
                                                  NewBinary(Binary::LessOrEqual, code(), i32("1114111")))));
  auto three = ifStatement(
      between(byteName(0), "224", "240"),
      sequence(2, "15", NewBinary(Binary::And, NewBinary(Binary::GreaterOrEqual, code(), i32("2048")),
                               NewBinary(Binary::Or, NewBinary(Binary::Less, code(), i32("55296")),
                                      NewBinary(Binary::Greater, code(), i32("57343"))))),
      block(StatementList({four})));
  auto two = ifStatement(between(byteName(0), "194", "224"),
                         sequence(1, "31", NewBinary(Binary::GreaterOrEqual, code(), i32("128"))),
                         block(StatementList({three})));
  auto one = ifStatement(NewBinary(Binary::Less, NewIdentifier(byteName(0)), i32("128")), setRune(NewIdentifier(byteName(0)), 1),
                         block(StatementList({two})));
  StatementList list = StatementList::Empty();
  list.push_back(assign(NewIdentifier(kWidthName), integer(indexType, "1")));
  list.push_back(assign(NewIdentifier(kRuneName), integer(mast::TypeCharacter32, "65533")));
  list.push_back(declaration({byteName(0)}, {nullptr}, {byteAt(0)}));
  list.push_back(one);
  return list;
}

}  // namespace

// Every range loop runs on the hidden counter "@@qmk_index", so that writes
// to the key variable in the body do not change the iteration, and assigns
// the key and the value at the start of each iteration (a key assigned with
// "=" keeps the last key, as in Go). A map loop walks the list of its keys,
// taken once from "@@qmk_collection"; a string loop walks the runes.
base::Result<mast::StatementPtr> transpiler::handleStatementRange(const goast::RangeStmt& stmt) {
  mast::ExpressionPtr key;
  if (stmt.key != nullptr) {
    auto translated = handleExpression(stmt.key.get());
    if (!translated.ok()) return translated.err;
    key = translated.value;
  }
  if (stmt.x == nullptr) return unknown(&stmt);
  auto collection = handleExpression(stmt.x.get());
  if (!collection.ok()) return collection.err;
  if (!isIndexableRange(Package, *stmt.x)) return failure(errs::ErrUnsupportedType, &stmt);
  std::string valueName;
  if (stmt.value_expr != nullptr) {
    auto value = handleExpression(stmt.value_expr.get());
    if (!value.ok()) return value.err;
    auto id = std::dynamic_pointer_cast<mast::Identifier>(value.value);
    if (id == nullptr) return internalError(errs::ErrUnsupportedASTNode, value.value);
    if (id->Name != "_") valueName = id->Name;
  }
  std::string keyName;
  if (key != nullptr) {
    // A key that is no plain name (a field, an element) would need an
    // assignment through an expression; rejected like such a value.
    auto id = std::dynamic_pointer_cast<mast::Identifier>(key);
    if (id == nullptr) return internalError(errs::ErrUnsupportedASTNode, key);
    if (id->Name != "_") keyName = id->Name;
  }
  std::string token = stmt.tok;
  if (stmt.key == nullptr) {
    token = ":=";
  } else if (token != "=" && token != ":=") {
    return failure(errs::ErrUnknownKind, &stmt);
  }
  if (stmt.body == nullptr) return unknown(&stmt);
  auto body = nestedBlock(*this, *stmt.body);
  if (!body.ok()) return body.err;

  const mast::TypePrimitivePtr& indexType = goast::IndexType();
  const bool isMap = isMapType(Package, *stmt.x);
  const bool isString = !isMap && isStringType(Package, *stmt.x);
  // A pointer to an array is ranged through the pointer: its length is the
  // array type's (a nil pointer is not read for it), and its elements are
  // read from the array as it is at each step, as in Go.
  const std::optional<int64_t> pointedLength = arrayLengthBehindPointer(Package, *stmt.x);
  const bool isPointer = pointedLength.has_value();

  StatementList list = StatementList::Empty();
  StatementList prefix = StatementList::Empty();
  mast::ExpressionPtr element = NewIdentifier(kIndexName);
  mast::ExpressionPtr condition = NewBinary(Binary::Less, NewIdentifier(kIndexName),
                                         NewUnary(Unary::Length, NewIdentifier(kCollectionName)));
  mast::ExpressionPtr step = integer(indexType, "1");
  if (isMap) {
    list.push_back(declaration({kCollectionName}, {nullptr}, {collection.value}));
    list.push_back(declaration({kSubcollectionName, kIndexName}, {nullptr, indexType},
                               {NewUnary(Unary::Keys, NewIdentifier(kCollectionName)), integer(indexType, "0")}));
    // The model's key list is indexed by 8 bits.
    element = index(NewIdentifier(kSubcollectionName), cast(NewIdentifier(kIndexName), mast::TypeInteger8));
    condition = NewBinary(Binary::Less, NewIdentifier(kIndexName),
                       cast(NewUnary(Unary::Length, NewIdentifier(kCollectionName)), indexType));
  } else if (isString) {
    list.push_back(declaration({kCollectionName, kIndexName, kRuneName, kWidthName},
                               {nullptr, indexType, mast::TypeCharacter32, indexType},
                               {collection.value, integer(indexType, "0"), integer(mast::TypeCharacter32, "0"),
                                integer(indexType, "1")}));
    prefix = decodeRune();
    step = NewIdentifier(kWidthName);
  } else {
    list.push_back(declaration({kCollectionName, kIndexName}, {nullptr, indexType},
                               {collection.value, integer(indexType, "0")}));
    if (isPointer) {
      condition = NewBinary(Binary::Less, NewIdentifier(kIndexName), integer(indexType, std::to_string(*pointedLength)));
    }
  }
  if (!keyName.empty()) {
    auto k = assignOrDefineIdentifier(token, keyName, element);
    if (!k.ok()) return k.err;
    prefix.push_back(k.value);
    if (isMap) element = NewIdentifier(keyName);
  }
  if (!valueName.empty()) {
    mast::ExpressionPtr value =
        isString ? mast::ExpressionPtr(NewIdentifier(kRuneName))
                 : index(isPointer ? NewUnary(Unary::Dereference, NewIdentifier(kCollectionName))
                                   : mast::ExpressionPtr(NewIdentifier(kCollectionName)),
                         element);
    auto v = assignOrDefineIdentifier(token, valueName, value);
    if (!v.ok()) return v.err;
    prefix.push_back(v.value);
  }
  for (auto& s : body.value->List) prefix.push_back(s);
  body.value->List = std::move(prefix);

  auto loop = std::make_shared<mast::StatementLoop>();
  loop->PreCondition = condition;
  loop->Body = body.value;
  loop->Post = assign(NewIdentifier(kIndexName), NewBinary(Binary::Add, NewIdentifier(kIndexName), step));
  list.push_back(loop);
  return mast::StatementPtr(block(std::move(list)));
}

base::Result<mast::StatementPtr> transpiler::handleStatementSwitch(const goast::SwitchStmt& stmt) {
  StatementList list = StatementList::Empty();
  if (ErrorPtr err = appendStatements(*this, stmt.init.get(), list)) return err;
  auto tag = handleExpression(stmt.tag.get());
  if (!tag.ok()) return tag.err;
  if (stmt.body == nullptr) return unknown(&stmt);
  auto sw = std::make_shared<mast::StatementSwitch>();
  sw->Cases = mast::NodeList<mast::ClauseCase>::Empty();
  for (const auto& element : stmt.body->list) {
    const auto* clause = goast::As<goast::CaseClause>(element.get());
    if (clause == nullptr) return failure(errs::ErrNotAClauseCase, element.get());
    // The default clause has no list at all (the model tells it by that).
    auto c = std::make_shared<mast::ClauseCase>();
    for (const auto& value : clause->list) {
      auto translated = handleExpression(value.get());
      if (!translated.ok()) return translated.err;
      c->List.push_back(translated.value);
    }
    if (!clause->body.empty()) {
      StatementList statements = StatementList::Empty();
      for (const auto& s : clause->body) {
        if (ErrorPtr err = appendStatements(*this, s.get(), statements)) return err;
      }
      c->Body = block(std::move(statements));
    }
    sw->Cases.push_back(c);
  }
  mast::ExpressionPtr subject = tag.value;
  if (std::dynamic_pointer_cast<mast::Identifier>(subject) == nullptr &&
      std::dynamic_pointer_cast<mast::Literal>(subject) == nullptr) {
    // The tag is evaluated once, before the cases.
    mast::Temporary temporary = mast::TemporaryVariableWithoutType(*Scope, subject);
    list.push_back(temporary.declaration);
    subject = temporary.identifier;
  }
  for (auto& c : sw->Cases) {
    for (auto& value : c->List) value = NewBinary(Binary::Equal, subject, value);
  }
  if (list.empty()) return mast::StatementPtr(sw);
  list.push_back(sw);
  return mast::StatementPtr(block(std::move(list)));
}

base::Result<mast::StatementPtr> assignOrDefineIdentifier(const std::string& token, const std::string& name,
                                                          const mast::ExpressionPtr& value) {
  if (token == ":=") return mast::StatementPtr(declaration({name}, {nullptr}, {value}));
  if (token == "=") return assign(NewIdentifier(name), value);
  return internalError(errs::ErrUnknownKind, value);
}

}  // namespace quillmark::language::golang::symbol
