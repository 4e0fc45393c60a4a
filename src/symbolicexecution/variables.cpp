// Path variables in single-assignment form: SSA names, variables,
// temporaries, memory objects and references; constraints, goals and the
// types a query needs.
#include <charconv>
#include <cstdint>
#include <functional>
#include <set>

#include "base/format.h"
#include "log/log.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/smtlib_types.h"

namespace quillmark::symbolicexecution {

namespace errors = model::errors;

namespace {

std::string text(const ast::NodePtr& n) { return n == nullptr ? "<nil>" : n->String(); }

[[noreturn]] void raiseInvalidSSAName(const std::string& ssaName) {
  base::Raise(errors::NewInternalError(errors::ErrInvalidEncodingForData, base::MakeData(ssaName)));
}

// The variable operations take variables the caller has made; a missing one
// is a broken invariant.
const ast::Variable& requireVariable(const ast::VariablePtr& v) {
  if (v == nullptr) base::Raise(errors::NewInternalError(errors::ErrNotAVariable));
  return *v;
}

bool isDynamicArray(const ast::TypePtr& t) {
  return t != nullptr && t->KindId() == ast::NodeKind::TypeArray && !static_cast<const ast::TypeArray&>(*t).IsStatic();
}

// Whether a value of type t shares the elements of a dynamic array with every
// copy of it: the array itself, or a struct or fixed array value that holds one
// (pointers and interfaces are shared as they are).
bool carriesArrayElements(ast::Scope& scope, const ast::TypePtr& typ, int depth) {
  if (typ == nullptr || depth > 16) return false;
  auto resolved = ast::resolveAllReferences(scope, typ, true);
  if (resolved.err) return false;
  const ast::TypePtr& t = resolved.value;
  if (isDynamicArray(t)) return true;
  if (auto a = std::dynamic_pointer_cast<ast::TypeArray>(t)) return carriesArrayElements(scope, a->Type, depth + 1);
  auto s = std::dynamic_pointer_cast<ast::TypeStruct>(t);
  if (s == nullptr || s->IsInterface()) return false;
  auto fields = ast::Fields(scope, t);
  if (fields.err) return false;
  for (const auto& f : fields.value) {
    if (f != nullptr && carriesArrayElements(scope, f->Type, depth + 1)) return true;
  }
  return false;
}

// Whether a value is made where it is used and shares its elements with
// nothing else: a literal, nil, the new content of an array being written, a
// made or appended array, an object straight from an allocation, or the
// address of such a value. (Appending is modelled as making a new array.)
bool freshValue(const ast::ExpressionPtr& value) {
  ast::ExpressionPtr e = value;
  while (auto c = std::dynamic_pointer_cast<ast::ExpressionCast>(e)) e = c->X;
  if (e == nullptr) return true;
  switch (e->KindId()) {
    case ast::NodeKind::LiteralComposite:
    case ast::NodeKind::Nil:
    case ast::NodeKind::ArrayStore:
    case ast::NodeKind::Make:
    case ast::NodeKind::Append:
      return true;
    case ast::NodeKind::VariableReference: {
      const auto& r = static_cast<const ast::VariableReference&>(*e);
      return r.Name.size() >= 2 && r.Name.compare(0, 2, "@m") == 0;
    }
    case ast::NodeKind::ExpressionUnary: {
      // The address of a value is as fresh as the value.
      const auto& u = static_cast<const ast::ExpressionUnary&>(*e);
      return u.Operator == ast::ExpressionUnaryOperatorKind::Reference && freshValue(u.X);
    }
    default:
      return false;
  }
}

// The base name of a variable's SSA name ("out_3" → "out"); names without a
// version stay as they are.
std::string baseNameOf(const std::string& name) {
  size_t underscore = name.rfind('_');
  if (underscore == std::string::npos || underscore == 0 || underscore + 1 == name.size()) return name;
  for (size_t i = underscore + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return name;
  }
  return name.substr(0, underscore);
}

// Calls visit with each expression directly below value.
void forEachChildExpression(const ast::ExpressionPtr& value,
                            const std::function<void(const ast::ExpressionPtr&)>& visit) {
  ast::FieldList fields;
  value->DescribeFields(fields);
  auto child = [&](const ast::NodePtr& node) {
    if (auto e = std::dynamic_pointer_cast<ast::Expression>(node)) visit(e);
  };
  for (const auto& f : fields) {
    if (f.child != nullptr) child(f.child->get(f.ptr));
    if (f.list != nullptr) {
      for (size_t i = 0, n = f.list->size(f.ptr); i < n; ++i) child(f.list->get(f.ptr, i));
    }
  }
}

// What a variable or a reference denotes, by base name: a reference the
// object it refers to ("@m_3"), a variable itself. Empty for other values.
std::string denotedName(const ast::ExpressionPtr& e) {
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(e)) return baseNameOf(v->Name);
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(e)) return baseNameOf(r->Reference);
  return "";
}

// Every array the path made itself that value mentions is shared from now on:
// value may hold it (a copy, a second name, a field of a struct). Reading one
// of its elements that holds no array elements itself, or its length, shares
// nothing.
void forgetFreshArraysIn(Path& path, const ast::ExpressionPtr& value, int depth = 0) {
  if (value == nullptr || depth > 64 || path.freshArrays.empty()) return;
  if (std::string name = denotedName(value); !name.empty()) {
    if (const bool* fresh = path.freshArrays.Find(name); fresh != nullptr && *fresh) path.freshArrays.Set(name, false);
    return;
  }
  if (auto i = std::dynamic_pointer_cast<ast::ExpressionIndex>(value)) {
    forgetFreshArraysIn(path, i->Index, depth + 1);
    auto t = i->ExpressionType(path.scope);
    if (t.err != nullptr || carriesArrayElements(path.scope, t.value, 0))
      forgetFreshArraysIn(path, i->Element, depth + 1);
    return;
  }
  if (auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(value);
      u != nullptr && u->Operator == ast::ExpressionUnaryOperatorKind::Length) {
    return;
  }
  forEachChildExpression(value, [&](const ast::ExpressionPtr& e) { forgetFreshArraysIn(path, e, depth + 1); });
}

}  // namespace

bool isUnsharedArray(const Path& path, const ast::ExpressionPtr& e) {
  const std::string name = denotedName(e);
  if (name.empty()) return false;
  const bool* fresh = path.freshArrays.Find(name);
  return fresh != nullptr && *fresh;
}

std::string freshFieldArrayKey(const ast::ExpressionPtr& e) {
  std::string fields;
  ast::ExpressionPtr at = e;
  while (auto s = std::dynamic_pointer_cast<ast::ExpressionSelect>(at)) {
    fields = "." + s->Selector + fields;
    at = s->Element;
  }
  auto r = std::dynamic_pointer_cast<ast::VariableReference>(at);
  if (fields.empty() || r == nullptr || !r->Reference.starts_with("@m")) return "";
  return baseNameOf(r->Reference) + fields;
}

bool isUnsharedFieldArray(Path& path, const ast::ExpressionPtr& e) {
  if (path.freshFieldArrays.empty()) return false;
  const std::string key = freshFieldArrayKey(e);
  if (key.empty()) return false;
  const bool* fresh = path.freshFieldArrays.Find(key);
  return fresh != nullptr && *fresh;
}

bool movedObject(Path& path, const ast::ExpressionPtr& value);

namespace {

// The unshared field arrays at or below key (an object's base name or a
// field's key).
std::vector<std::string> freshFieldArraysAt(const Path& path, const std::string& key) {
  const std::string below = key + ".";
  std::vector<std::string> keys;
  path.freshFieldArrays.ForEach([&](const std::string& k, const bool& fresh) {
    if (fresh && (k == key || k.starts_with(below))) keys.push_back(k);
  });
  return keys;
}

void forgetFreshFieldArraysAt(Path& path, const std::string& key) {
  for (const auto& k : freshFieldArraysAt(path, key)) path.freshFieldArrays.Set(k, false);
}

// Every unshared field array that value may take (the field itself, the
// whole object that holds it) is shared from now on. An element read that
// holds no array elements itself, a length and a reference to the object
// (the same object, not a copy) take none.
void forgetFreshFieldArraysIn(Path& path, const ast::ExpressionPtr& value, int depth = 0) {
  if (value == nullptr || depth > 64) return;
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(value)) {
    if (v->Name.starts_with("@m")) forgetFreshFieldArraysAt(path, baseNameOf(v->Name));
    return;
  }
  if (value->KindId() == ast::NodeKind::VariableReference) return;
  if (value->KindId() == ast::NodeKind::ExpressionSelect) {
    // The field's key, or the object's when a field on the way is not held
    // by value.
    ast::ExpressionPtr at = value;
    while (auto s = std::dynamic_pointer_cast<ast::ExpressionSelect>(at)) at = s->Element;
    auto r = std::dynamic_pointer_cast<ast::VariableReference>(at);
    if (r != nullptr && r->Reference.starts_with("@m")) {
      const std::string key = freshFieldArrayKey(value);
      forgetFreshFieldArraysAt(path, key.empty() ? baseNameOf(r->Reference) : key);
      return;
    }
  }
  if (auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(value)) {
    if (u->Operator == ast::ExpressionUnaryOperatorKind::Length) return;
    if (u->Operator == ast::ExpressionUnaryOperatorKind::Dereference) {
      if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(u->X);
          r != nullptr && r->Reference.starts_with("@m")) {
        forgetFreshFieldArraysAt(path, baseNameOf(r->Reference));
        return;
      }
    }
  }
  if (auto i = std::dynamic_pointer_cast<ast::ExpressionIndex>(value)) {
    forgetFreshFieldArraysIn(path, i->Index, depth + 1);
    auto t = i->ExpressionType(path.scope);
    if (t.err != nullptr || carriesArrayElements(path.scope, t.value, 0)) {
      forgetFreshFieldArraysIn(path, i->Element, depth + 1);
    }
    return;
  }
  forEachChildExpression(value, [&](const ast::ExpressionPtr& e) { forgetFreshFieldArraysIn(path, e, depth + 1); });
}

// The place key (a memory object's base name, or a field of it held by
// value) is given value. Its last value with one part written keeps every
// other part in its place (key.f at f's position, that field's array with
// an element written, or such a value built in turn), which changes
// nothing. A made array makes the place unshared; an object moved in by
// value (the one a constructor made) brings its unshared arrays along;
// anything else leaves the place shared, and what the value takes of other
// places is shared from now on.
void noteFieldArraysPlaced(Path& path, const std::string& key, const ast::ExpressionPtr& value, int depth = 0) {
  if (value == nullptr) {
    forgetFreshFieldArraysAt(path, key);
    return;
  }
  ast::ExpressionPtr e = value;
  while (auto c = std::dynamic_pointer_cast<ast::ExpressionCast>(e)) e = c->X;
  if (freshFieldArrayKey(e) == key) return;
  if (auto store = std::dynamic_pointer_cast<ast::ArrayStore>(e);
      store != nullptr && freshFieldArrayKey(store->Array) == key) {
    forgetFreshFieldArraysIn(path, store->Index);
    forgetFreshFieldArraysIn(path, store->Value);
    return;
  }
  if (auto literal = std::dynamic_pointer_cast<ast::LiteralComposite>(e);
      literal != nullptr && literal->Type != nullptr && depth < 16) {
    auto resolved = ast::resolveAllReferences(path.scope, literal->Type, true);
    if (resolved.err == nullptr && resolved.value != nullptr && resolved.value->KindId() == ast::NodeKind::TypeStruct) {
      auto fields = ast::Fields(path.scope, resolved.value);
      if (fields.err == nullptr && fields.value.size() == literal->Values.size()) {
        for (size_t i = 0; i < literal->Values.size(); ++i) {
          if (fields.value[i] == nullptr) {
            forgetFreshFieldArraysIn(path, literal->Values[i]);
            continue;
          }
          noteFieldArraysPlaced(path, key + "." + fields.value[i]->Name, literal->Values[i], depth + 1);
        }
        return;
      }
    }
  }
  forgetFreshFieldArraysAt(path, key);
  if (e->KindId() == ast::NodeKind::Make || e->KindId() == ast::NodeKind::LiteralComposite) {
    forgetFreshFieldArraysIn(path, e);
    if (key.find('.') != std::string::npos) path.freshFieldArrays.Set(key, true);
    return;
  }
  auto r = std::dynamic_pointer_cast<ast::VariableReference>(e);
  if (r == nullptr || !r->Reference.starts_with("@m")) {
    forgetFreshFieldArraysIn(path, e);
    return;
  }
  // A reference: an array straight from its allocation, or an object.
  if (freshValue(e) && key.find('.') != std::string::npos) {
    auto t = ast::ResolveExpressionType(path.scope, e);
    if (t.err == nullptr) {
      auto resolved = ast::resolveAllReferences(path.scope, t.value, true);
      if (resolved.err == nullptr && isDynamicArray(resolved.value)) {
        path.freshFieldArrays.Set(key, true);
        return;
      }
    }
  }
  const std::string object = baseNameOf(r->Reference);
  const bool moved = freshValue(e) || movedObject(path, e);
  for (const auto& from : freshFieldArraysAt(path, object)) {
    if (!moved) {
      path.freshFieldArrays.Set(from, false);
    } else if (from != object) {
      path.freshFieldArrays.Set(key + from.substr(object.size()), true);
    }
  }
}

}  // namespace

void noteFieldArrayValue(Path& path, const ast::ExpressionPtr& target, const ast::ExpressionPtr& value) {
  const std::string key = freshFieldArrayKey(target);
  if (!key.empty()) {
    noteFieldArraysPlaced(path, key, value);
  } else if (!path.freshFieldArrays.empty()) {
    forgetFreshFieldArraysIn(path, value);
  }
}

namespace {

// What the value a variable is assigned takes of the unshared field arrays;
// a memory object's new version is its place.
void noteFieldArraysTaken(Path& path, const ast::VariablePtr& variable, const ast::ExpressionPtr& value) {
  if (path.freshFieldArrays.empty() || value == nullptr) return;
  if (variable->Name.starts_with("@m")) {
    noteFieldArraysPlaced(path, baseNameOf(variable->Name), value);
    return;
  }
  forgetFreshFieldArraysIn(path, value);
}

}  // namespace

// --- SSA names ---------------------------------------------------------------------

std::string ssaVariableName(const std::string& name, uint64_t version) { return name + "_" + std::to_string(version); }

std::pair<std::string, uint64_t> nameAndIndexOfSSAVariableName(const std::string& ssaName) {
  // "^(.+)_(\d+)$" with a greedy first group: the version is the digit run
  // after the last underscore.
  size_t underscore = ssaName.rfind('_');
  if (underscore == std::string::npos || underscore == 0 || underscore + 1 == ssaName.size()) {
    raiseInvalidSSAName(ssaName);
  }
  const char* first = ssaName.data() + underscore + 1;
  const char* last = ssaName.data() + ssaName.size();
  for (const char* c = first; c != last; ++c) {
    if (*c < '0' || *c > '9') raiseInvalidSSAName(ssaName);
  }
  uint64_t version = 0;
  auto [end, ec] = std::from_chars(first, last, version);
  if (ec != std::errc() || end != last) raiseInvalidSSAName(ssaName);
  return {ssaName.substr(0, underscore), version};
}

std::string nameOfSSAVariableName(const std::string& ssaName) { return nameAndIndexOfSSAVariableName(ssaName).first; }

uint64_t indexOfSSAVariableName(const std::string& ssaName) { return nameAndIndexOfSSAVariableName(ssaName).second; }

std::string Path::newSSAVariableName(const std::string& name, bool registerAlias) {
  const uint64_t* count = ssaCount.Find(name);
  uint64_t n = count == nullptr ? 0 : *count;
  std::string result = ssaVariableName(name, n);
  if (registerAlias) dataAccess.RegisterAlias(result, name);
  ssaCount.Set(name, n + 1);
  return result;
}

uint64_t Path::currentSSAIndexForName(const std::string& name) const {
  const uint64_t* count = ssaCount.Find(name);
  if (count == nullptr || *count == 0) {
    base::Raise(errors::NewInternalError(errors::ErrUnknownVariable, base::MakeData(name)));
  }
  return *count - 1;
}

bool Path::Defined(const std::string& name) const { return ssaCount.Contains(name); }

// --- Variables ---------------------------------------------------------------------

ast::VariablePtr Path::AddVariableInScope(const std::string& name, const ast::TypePtr& typ, bool inGlobalScope) {
  auto v = std::make_shared<ast::Variable>();
  v->Name = newSSAVariableName(name, true);
  v->Type = typ;
  if (inGlobalScope) {
    scope.AddGlobal(name, v);
  } else {
    scope.Add(name, v);
  }
  return v;
}

ast::VariablePtr Path::AddVariable(const std::string& name, const ast::TypePtr& typ) {
  if (log::IsLevelDebug()) log::Debugf("Path(%s).Variable.add(%s, %s)", ID(), name, text(typ));
  return AddVariableInScope(name, typ, false);
}

ast::VariablePtr Path::AddGlobalVariable(const std::string& name, const ast::TypePtr& typ) {
  if (log::IsLevelDebug()) log::Debugf("Path(%s).Variable.addGlobal(%s, %s)", ID(), name, text(typ));
  return AddVariableInScope(name, typ, true);
}

ast::VariablePtr Path::SetVariable(const std::string& name) {
  if (log::IsLevelDebug()) log::Debugf("Path(%s).Variable.set(%s)", ID(), name);
  ast::VariablePtr old = Variable(name);
  auto v = std::make_shared<ast::Variable>();
  v->Name = newSSAVariableName(name, true);
  v->Type = old->Type;
  scope.Set(name, v);
  return v;
}

ast::VariablePtr Path::Variable(const std::string& name) {
  ast::NodePtr n = scope.Get(name);
  if (n == nullptr) base::Raise(errors::NewInternalError(errors::ErrUnknownVariable, base::MakeData(name)));
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(n)) return v;
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(n)) {
    auto v = std::make_shared<ast::Variable>();
    v->Name = r->Name;
    v->Type = r->Type;
    return v;
  }
  base::Raise(errors::NewInternalError(errors::ErrNotAVariable, n));
}

base::Result<ast::ExpressionPtr> Path::Get(const std::string& name) {
  ast::NodePtr n = scope.Get(name);
  if (n == nullptr) return base::ErrorPtr(errors::NewInternalError(errors::ErrUnknownVariable, base::MakeData(name)));
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(n)) return ast::ExpressionPtr(v);
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(n)) {
    auto current = std::make_shared<ast::VariableReference>();
    current->Name = r->Name;
    current->Type = r->Type;
    current->ScopeLevelIndex = r->ScopeLevelIndex;
    current->Reference = ReferenceResolve(*r)->Name;
    return ast::ExpressionPtr(current);
  }
  return base::ErrorPtr(errors::NewInternalError(errors::ErrNotAVariable, n));
}

base::Result<std::string> Path::FormulaVariableName(const std::string& name) {
  ast::NodePtr n = scope.Get(name);
  if (n == nullptr) return base::ErrorPtr(errors::NewInternalError(errors::ErrUnknownVariable, base::MakeData(name)));
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(n)) return v->Name;
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(n)) return ReferenceResolve(*r)->Name;
  return base::ErrorPtr(errors::NewInternalError(errors::ErrNotAVariable, n));
}

// --- Temporaries -------------------------------------------------------------------

namespace {

std::string temporaryBase(const std::string& name) { return name.empty() ? "@t" : "@t_" + name; }

}  // namespace

base::Result<ast::VariablePtr> Path::AddTemporary(const std::string& name, const ast::ExpressionPtr& value) {
  if (value == nullptr) return base::ErrorPtr(errors::NewInternalError(errors::ErrMissingValue));
  auto typ = value->ExpressionType(scope);
  if (typ.err) return typ.err;
  auto v = std::make_shared<ast::Variable>();
  v->Name = newSSAVariableName(temporaryBase(name), false);
  v->Type = typ.value;
  scope.Add(v->Name, v);
  if (log::IsLevelDebug()) log::Debugf("Path(%s).Temporary.add(%s, %s)", ID(), v->Name, text(value));
  if (auto err = addAssignmentToVariable(*this, v, value)) base::Raise(err);
  return v;
}

std::string Path::AddTemporaryVariableName(const std::string& name) {
  std::string made = newSSAVariableName(temporaryBase(name), false);
  if (log::IsLevelDebug()) log::Debugf("Path(%s).TemporaryName.add(%s)", ID(), made);
  return made;
}

model::smtlib::TermPtr Path::smtLibv2Temporary(const std::string& name) {
  return model::smtlib::Atom(AddTemporaryVariableName(name));
}

Path::Temporary Path::AddTemporaryWithTypeAndValue(const std::string& name, const ast::TypePtr& typ,
                                                   const ast::ExpressionPtr& value) {
  Temporary t;
  t.variable = std::make_shared<ast::Variable>();
  t.variable->Name = newSSAVariableName(temporaryBase(name), false);
  t.variable->Type = typ;
  scope.Add(t.variable->Name, t.variable);
  if (log::IsLevelDebug()) log::Debugf("Path(%s).Temporary.add(%s, %s)", ID(), t.variable->Name, text(value));
  t.declaration = std::make_shared<ast::StatementDeclaration>();
  t.declaration->Name.push_back(t.variable->Name);
  t.declaration->Type.push_back(typ);
  if (value != nullptr) t.declaration->Value.push_back(value);
  return t;
}

// --- Memory objects and references ---------------------------------------------------

std::shared_ptr<ast::VariableReference> Path::MemoryCreate(const ast::TypePtr& typ, const ast::ExpressionPtr& value) {
  const uint64_t* count = ssaCount.Find("@m");
  uint64_t i = count == nullptr ? 0 : *count;
  std::string object = "@m_" + std::to_string(i);

  auto resolved = ast::resolveAllReferences(scope, typ, true);
  if (resolved.err) base::Raise(resolved.err);
  ast::TypePtr t = resolved.value;
  if (t == nullptr) base::Raise(errors::NewInternalError(errors::ErrMissingType, typ));
  if (t->KindId() == ast::NodeKind::TypePointer) base::Raise(errors::NewInternalError(errors::ErrMalformedData, typ));
  ast::ExpressionPtr stored = value;
  if (t->KindId() != ast::NodeKind::TypeArray) {
    auto pointer = std::make_shared<ast::TypePointer>();
    pointer->Type = t;
    t = pointer;
    if (value != nullptr) {
      stored = ast::NewUnary(ast::ExpressionUnaryOperatorKind::Reference, value);
    }
  }

  auto v = std::make_shared<ast::Variable>();
  v->Name = newSSAVariableName(object, true);
  v->Type = t;
  scope.SetInLevel(0, object, v);
  if (log::IsLevelDebug()) log::Debugf("Path(%s).Memory.Create(%s, %s)", ID(), v->Name, text(t));
  if (auto err = addAssignmentToVariable(*this, v, stored)) base::Raise(err);
  ssaCount.Set("@m", i + 1);

  auto r = std::make_shared<ast::VariableReference>();
  r->Name = object;
  r->Type = t;
  r->Reference = v->Name;
  r->ScopeLevelIndex = 0;
  return r;
}

void Path::replaceEntry(const std::string& baseName, const ast::NodePtr& node) { scope.Set(baseName, node); }

int Path::checkedLevel(int64_t index) const {
  if (index < 0 || index >= scope.CurrentScopeLevel()) {
    base::Raise(errors::NewInternalError(errors::ErrUnknownScopeLevel, base::MakeData(std::to_string(index))));
  }
  return static_cast<int>(index);
}

void Path::Reference(const ast::VariablePtr& v, const std::string& variable) {
  requireVariable(v);
  auto [entry, level] = scope.GetWithScope(variable);
  if (entry == nullptr) base::Raise(errors::NewInternalError(errors::ErrUnknownVariable, base::MakeData(variable)));
  std::string target;
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(entry)) {
    target = r->Reference;
  } else if (auto found = std::dynamic_pointer_cast<ast::Variable>(entry)) {
    target = found->Name;
    if (found->Name == v->Name) {
      auto [base, k] = nameAndIndexOfSSAVariableName(found->Name);
      if (k > 0) {
        // Only variables this path has just made reach here: no other path
        // holds the object, so it is renamed in place.
        found->Name = ssaVariableName(base, k - 1);
        target = found->Name;
      }
    }
  } else {
    base::Raise(errors::NewInternalError(errors::ErrNotAVariable, entry));
  }
  auto ref = std::make_shared<ast::VariableReference>();
  ref->Name = v->Name;
  ref->Type = v->Type;
  ref->Reference = target;
  ref->ScopeLevelIndex = level;
  replaceEntry(nameOfSSAVariableName(v->Name), ref);
  if (log::IsLevelDebug()) log::Debugf("Path(%s).Reference.Create(%s, %s, %d)", ID(), v->Name, variable, level);
}

void Path::ReferenceOfReference(const ast::VariablePtr& v, const ast::VariableReference& r) {
  requireVariable(v);
  auto ref = std::make_shared<ast::VariableReference>();
  ref->Name = v->Name;
  ref->Type = v->Type;
  ref->Reference = r.Reference;
  ref->ScopeLevelIndex = r.ScopeLevelIndex;
  replaceEntry(nameOfSSAVariableName(v->Name), ref);
  if (log::IsLevelDebug()) {
    log::Debugf("Path(%s).Reference.CreateOfReference(%s, %s, %d)", ID(), v->Name, r.Reference, r.ScopeLevelIndex);
  }
}

std::shared_ptr<ast::VariableReference> Path::ReferenceSet(const ast::VariableReference& r) {
  std::string b = nameOfSSAVariableName(r.Reference);
  if (log::IsLevelDebug()) log::Debugf("Path(%s).Reference.Set(%s)", ID(), b);
  int level = checkedLevel(r.ScopeLevelIndex);
  if (scope.GetFromLevel(b, level) == nullptr) {
    base::Raise(errors::NewInternalError(errors::ErrUnknownVariable, std::make_shared<ast::VariableReference>(r)));
  }
  auto s = std::make_shared<ast::VariableReference>();
  s->Name = r.Name;
  s->Type = r.Type;
  s->Reference = newSSAVariableName(b, true);
  s->ScopeLevelIndex = r.ScopeLevelIndex;
  scope.SetInLevel(level, b, s);
  return s;
}

ast::VariablePtr Path::ReferenceResolve(const ast::VariableReference& r) {
  int level = checkedLevel(r.ScopeLevelIndex);
  std::string b = nameOfSSAVariableName(r.Reference);
  ast::NodePtr n = scope.GetFromLevel(b, level);
  if (n == nullptr) {
    base::Raise(errors::NewInternalError(errors::ErrUnknownVariable, std::make_shared<ast::VariableReference>(r)));
  }
  if (auto found = std::dynamic_pointer_cast<ast::VariableReference>(n)) {
    auto v = std::make_shared<ast::Variable>();
    v->Name = found->Reference;
    v->Type = found->Type;
    return v;
  }
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(n)) return v;
  base::Raise(errors::NewInternalError(errors::ErrNotAVariable, n));
}

// --- Constraints, goals, types ----------------------------------------------------------

void Path::AddConstraint(const ast::NodePtr& c) {
  if (log::IsLevelDebug()) log::Debugf("Path(%s).Constraint.add(%s)", ID(), text(c));
  constraints.Append(c);
}

void Path::PopConstraint() {
  if (log::IsLevelDebug()) log::Debugf("Path(%s).Constraint.pop()", ID());
  if (constraints.empty()) base::Raise("cannot pop a constraint from an empty constraint list");
  constraints.PopBack();
}

void Path::addOptimization(OptimizationItem o) { optimizations.Append(std::move(o)); }

void Path::popOptimization() {
  if (optimizations.empty()) base::Raise("cannot pop a goal from an empty goal list");
  optimizations.PopBack();
}

base::ErrorPtr Path::AddType(const ast::TypePtr& typ) {
  if (types.Contains(smtLibv2TypeIDString(typ))) return nullptr;
  auto deps = model::TypeDependencies(scope, typ);
  if (deps.err) return deps.err;
  auto order = model::SortedTypeDeclarationsByDependencyGraph(scope, deps.value);
  if (order.err) return order.err;
  for (const auto& t : order.value) {
    if (auto s = std::dynamic_pointer_cast<ast::TypeStruct>(t)) {
      if (!s->TypeParameters.empty() || s->Modifier.IsInterface()) continue;
    }
    addUserDefinedTypeDirectly(t);
  }
  auto r = ast::Resolve(scope, typ);
  if (r.err) return r.err;
  addUserDefinedTypeDirectly(r.value);
  return nullptr;
}

void Path::addUserDefinedTypeDirectly(const ast::TypePtr& typ) {
  std::string k = smtLibv2TypeIDString(typ);
  if (types.Contains(k)) return;
  types.Set(k, true);
  typesSorted.Append(typ);
}

void Path::addMapThatRequiresExistsKey(const std::shared_ptr<ast::TypeMap>& m) {
  requiresExistsKey[smtLibv2TypeIDString(m)] = m;
}

namespace {

// Classes whose objects never change after construction: a copy of one
// behaves as the shared object would.
bool immutableClass(const std::string& name) {
  static const std::set<std::string, std::less<>> names = {
      "java/lang/String",  "java/lang/Boolean", "java/lang/Byte",  "java/lang/Character", "java/lang/Short",
      "java/lang/Integer", "java/lang/Long",    "java/lang/Float", "java/lang/Double"};
  return names.contains(name);
}

// Whether a value of type t holds an object that other places may share: a
// pointer to anything but a dynamic array (arrays have their own rules), an
// interface or an immutable class, or a struct or fixed array holding one.
bool carriesObjects(ast::Scope& scope, const ast::TypePtr& typ, int depth) {
  if (typ == nullptr || depth > 16) return false;
  auto resolved = ast::resolveAllReferences(scope, typ, true);
  if (resolved.err) return false;
  const ast::TypePtr& t = resolved.value;
  if (auto p = std::dynamic_pointer_cast<ast::TypePointer>(t)) {
    auto pointee = ast::resolveAllReferences(scope, p->Type, true);
    if (pointee.err || pointee.value == nullptr || isDynamicArray(pointee.value)) return false;
    if (auto s = std::dynamic_pointer_cast<ast::TypeStruct>(pointee.value)) {
      return !s->IsInterface() && !immutableClass(s->Name);
    }
    return true;
  }
  if (auto a = std::dynamic_pointer_cast<ast::TypeArray>(t)) {
    return a->IsStatic() && carriesObjects(scope, a->Type, depth + 1);
  }
  auto s = std::dynamic_pointer_cast<ast::TypeStruct>(t);
  if (s == nullptr || s->IsInterface()) return false;
  auto fields = ast::Fields(scope, t);
  if (fields.err) return false;
  for (const auto& f : fields.value) {
    if (f != nullptr && carriesObjects(scope, f->Type, depth + 1)) return true;
  }
  return false;
}

// Marks the places a stored value was read from: the value itself, the
// branches of a conditional, and the entries of a composite.
void markPlacesOfValue(Path& path, const ast::ExpressionPtr& value, int depth) {
  if (value == nullptr || depth > 64) return;
  if (std::string place = sharedObjectPlace(value); !place.empty()) {
    path.sharedObjects.Set(place, true);
    return;
  }
  switch (value->KindId()) {
    case ast::NodeKind::ExpressionCast:
      markPlacesOfValue(path, static_cast<const ast::ExpressionCast&>(*value).X, depth + 1);
      return;
    case ast::NodeKind::ExpressionConditional: {
      const auto& c = static_cast<const ast::ExpressionConditional&>(*value);
      markPlacesOfValue(path, c.Then, depth + 1);
      markPlacesOfValue(path, c.Else, depth + 1);
      return;
    }
    case ast::NodeKind::ExpressionUnary: {
      const auto& u = static_cast<const ast::ExpressionUnary&>(*value);
      if (u.Operator == ast::ExpressionUnaryOperatorKind::Reference ||
          u.Operator == ast::ExpressionUnaryOperatorKind::Dereference) {
        markPlacesOfValue(path, u.X, depth + 1);
      }
      return;
    }
    case ast::NodeKind::ExpressionFieldValue: {
      const auto& f = static_cast<const ast::ExpressionFieldValue&>(*value);
      path.sharedObjects.Set("." + f.Field, true);
      markPlacesOfValue(path, f.Value, depth + 1);
      return;
    }
    case ast::NodeKind::LiteralComposite:
      for (const auto& v : static_cast<const ast::LiteralComposite&>(*value).Values) {
        markPlacesOfValue(path, v, depth + 1);
      }
      return;
    default:
      return;
  }
}

}  // namespace

std::string sharedObjectPlace(const ast::ExpressionPtr& object) {
  ast::ExpressionPtr e = object;
  while (auto c = std::dynamic_pointer_cast<ast::ExpressionCast>(e)) e = c->X;
  if (e == nullptr) return "";
  switch (e->KindId()) {
    case ast::NodeKind::VariableReference:
      return baseNameOf(static_cast<const ast::VariableReference&>(*e).Reference);
    case ast::NodeKind::Variable:
      return baseNameOf(static_cast<const ast::Variable&>(*e).Name);
    case ast::NodeKind::ExpressionSelect:
      return "." + static_cast<const ast::ExpressionSelect&>(*e).Selector;
    case ast::NodeKind::ExpressionIndex:
      return "[]";
    default:
      return "";
  }
}

// Whether value is the only hold on the object it refers to: a reference
// whose name is no longer bound to that object (the local of a call that has
// returned, such as the object a constructor made), to an object that no
// other place holds a copy of.
bool movedObject(Path& path, const ast::ExpressionPtr& value) {
  ast::ExpressionPtr e = value;
  while (auto c = std::dynamic_pointer_cast<ast::ExpressionCast>(e)) e = c->X;
  auto r = std::dynamic_pointer_cast<ast::VariableReference>(e);
  if (r == nullptr) return false;
  const std::string object = baseNameOf(r->Reference);
  if (const bool* shared = path.sharedObjects.Find(object); shared != nullptr && *shared) return false;
  auto bound = std::dynamic_pointer_cast<ast::VariableReference>(path.scope.Get(baseNameOf(r->Name)));
  return bound == nullptr || baseNameOf(bound->Reference) != object;
}

void noteObjectCopy(Path& path, const ast::TypePtr& typ, const ast::ExpressionPtr& value,
                    const std::string& destination) {
  if (freshValue(value) || movedObject(path, value)) {
    if (!destination.empty() && destination[0] != '.' && destination != "[]") {
      if (const bool* shared = path.sharedObjects.Find(destination); shared != nullptr && *shared) {
        path.sharedObjects.Set(destination, false);
      }
    }
    return;
  }
  if (!carriesObjects(path.scope, typ, 0)) return;
  markPlacesOfValue(path, value, 0);
  if (!destination.empty()) path.sharedObjects.Set(destination, true);
}

std::shared_ptr<const Path::ArrayPlace> arrayPlaceOf(Path& path, const ast::ExpressionPtr& value) {
  auto s = std::dynamic_pointer_cast<ast::ExpressionSelect>(value);
  if (s == nullptr) return nullptr;
  auto r = std::dynamic_pointer_cast<ast::VariableReference>(s->Element);
  if (r == nullptr || r->Reference.empty()) return nullptr;
  auto place = std::make_shared<Path::ArrayPlace>();
  place->root = nameOfSSAVariableName(r->Reference);
  place->level = static_cast<int>(r->ScopeLevelIndex);
  place->fields = {s->Selector};
  if (const uint64_t* generation = path.arrayPlaceGenerations.Find(place->Key())) place->generation = *generation;
  return place;
}

void noteArrayCopy(Path& path, const ast::TypePtr& typ, const ast::ExpressionPtr& value) {
  if (path.sharedArrayCopied || freshValue(value)) return;
  if (carriesArrayElements(path.scope, typ, 0)) path.sharedArrayCopied = true;
}

// A variable's new value decides whether it is an array the path made itself
// (an element write into it keeps that), and every such array the value
// mentions is shared from now on. A second name of an array (a plain variable
// or a reference) shares it by reference, which the model keeps.
static void noteArrayValue(Path& path, const ast::VariablePtr& variable, const ast::TypePtr& t,
                           const ast::ExpressionPtr& value) {
  const std::string name = baseNameOf(variable->Name);
  auto store = std::dynamic_pointer_cast<ast::ArrayStore>(value);
  if (store != nullptr && denotedName(store->Array) == name) {
    forgetFreshArraysIn(path, store->Index);
    forgetFreshArraysIn(path, store->Value);
    return;
  }
  const bool dynamicArray = isDynamicArray(t);
  if (dynamicArray && !denotedName(value).empty()) return;
  forgetFreshArraysIn(path, value);
  if (!dynamicArray) return;
  const bool made = value == nullptr || value->KindId() == ast::NodeKind::Make ||
                    value->KindId() == ast::NodeKind::Append || value->KindId() == ast::NodeKind::LiteralComposite ||
                    value->KindId() == ast::NodeKind::Nil;
  if (made) {
    path.freshArrays.Set(name, true);
  } else if (const bool* fresh = path.freshArrays.Find(name); fresh != nullptr && *fresh) {
    path.freshArrays.Set(name, false);
  }
}

// Whether the variable at that level still names a version that holds the
// array of the place (a variable of a block or frame that has ended does not).
static bool holdsArrayPlace(Path& path, const std::pair<std::string, int>& holder, const Path::ArrayPlace& place) {
  if (holder.second < 0 || holder.second >= path.scope.CurrentScopeLevel()) return false;
  ast::NodePtr entry = path.scope.GetFromLevel(holder.first, holder.second);
  std::string version;
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(entry)) {
    version = v->Name;
  } else if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(entry)) {
    version = r->Reference;
  }
  const auto* held = version.empty() ? nullptr : path.arrayPlaces.Find(version);
  return held != nullptr && *held != nullptr && (*held)->Key() == place.Key() &&
         (*held)->generation == place.generation;
}

// The variable becomes the one name that holds the array of the place, unless
// another live variable holds it already.
static bool holdArrayPlace(Path& path, const ast::VariablePtr& variable,
                           const std::shared_ptr<const Path::ArrayPlace>& place) {
  const std::string name = baseNameOf(variable->Name);
  const std::pair<std::string, int> holder{name, path.scope.GetWithScope(name).second};
  const std::string key = place->Key() + "@" + std::to_string(place->generation);
  if (const auto* held = path.arrayPlaceHolders.Find(key);
      held != nullptr && *held != holder && holdsArrayPlace(path, *held, *place)) {
    return false;
  }
  path.arrayPlaceHolders.Set(key, holder);
  path.arrayPlaces.Set(variable->Name, place);
  path.arrayPlaceFields.Set(place->fields.back(), true);
  return true;
}

// A version of an interface type made from an object of a class (a cast of
// a variable or memory object of the class's pointer type), or copied from
// such a version, keeps that object's value for the dispatch of its calls.
static void noteInterfaceOrigin(Path& path, const ast::VariablePtr& variable, const ast::TypePtr& t,
                                const ast::ExpressionPtr& value) {
  auto s = std::dynamic_pointer_cast<ast::TypeStruct>(t);
  // An instance of a generic interface (Function<String, Integer>) is held
  // behind a pointer.
  if (auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(t);
      pointer != nullptr && pointer->Type != nullptr && pointer->Type->KindId() == ast::NodeKind::TypeGenericInstance) {
    auto generic = ast::ResolveGenericInstanceAndStruct(path.scope, pointer->Type);
    if (generic.err == nullptr && generic.instance != nullptr && !generic.instance->IsRaw) s = generic.structure;
  }
  if (s == nullptr || !s->IsInterface() || value == nullptr) return;
  if (auto w = std::dynamic_pointer_cast<ast::Variable>(value)) {
    if (const ast::ExpressionPtr* origin = path.interfaceOrigins.Find(w->Name)) {
      path.interfaceOrigins.Set(variable->Name, *origin);
    }
    return;
  }
  auto c = std::dynamic_pointer_cast<ast::ExpressionCast>(value);
  if (c == nullptr || c->X == nullptr) return;
  if (c->X->KindId() != ast::NodeKind::Variable && c->X->KindId() != ast::NodeKind::VariableReference) return;
  auto from = ast::ResolveExpressionType(path.scope, c->X);
  if (from.err) return;
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(from.value);
  if (pointer == nullptr) return;
  auto object = ast::ResolveStruct(path.scope, pointer->Type);
  if (object.err || object.value == nullptr || object.value->IsInterface()) return;
  path.interfaceOrigins.Set(variable->Name, c->X);
}

// A version of a class pointer type that holds an object this path made
// (a memory object of Path::exactObjects, cast to a parent's pointer type or
// copied from such a version) keeps the memory object's name for the
// dispatch of its calls.
static void noteMadeObjectOrigin(Path& path, const ast::VariablePtr& variable, const ast::TypePtr& t,
                                 const ast::ExpressionPtr& value) {
  if (value == nullptr || path.exactObjects.empty() || t == nullptr || t->KindId() != ast::NodeKind::TypePointer) {
    return;
  }
  ast::ExpressionPtr e = value;
  while (auto c = std::dynamic_pointer_cast<ast::ExpressionCast>(e)) e = c->X;
  if (auto w = std::dynamic_pointer_cast<ast::Variable>(e)) {
    if (const std::string* origin = path.madeObjectOrigins.Find(w->Name)) {
      path.madeObjectOrigins.Set(variable->Name, *origin);
    }
    return;
  }
  auto r = std::dynamic_pointer_cast<ast::VariableReference>(e);
  if (r == nullptr || r->ScopeLevelIndex != 0) return;
  const std::string object = nameOfSSAVariableName(r->Reference);
  const bool* exact = path.exactObjects.Find(object);
  if (exact != nullptr && *exact) path.madeObjectOrigins.Set(variable->Name, object);
}

// A version of a class pointer type that holds a part of an object (x.@P,
// the nil check around it aside) or copies such a version is recorded in
// Path::partVersions. A cast may name another class and ends it.
static void notePartVersion(Path& path, const ast::VariablePtr& variable, const ast::TypePtr& t,
                            const ast::ExpressionPtr& value) {
  if (value == nullptr || t == nullptr || t->KindId() != ast::NodeKind::TypePointer) return;
  ast::ExpressionPtr e = value;
  if (auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(e);
      u != nullptr && u->Operator == ast::ExpressionUnaryOperatorKind::EnsureNotNil) {
    e = u->X;
  }
  if (auto w = std::dynamic_pointer_cast<ast::Variable>(e)) {
    if (const bool* part = path.partVersions.Find(w->Name); part != nullptr && *part) {
      path.partVersions.Set(variable->Name, true);
    }
    return;
  }
  if (auto s = std::dynamic_pointer_cast<ast::ExpressionSelect>(e); s != nullptr && ast::IsInheritedFieldName(s->Selector)) {
    path.partVersions.Set(variable->Name, true);
  }
}

// --- Assigning a variable its first value ----------------------------------------------

// A literal of the integral type t holding v (v lies in t's range).
static ast::ExpressionPtr fixedNumberLiteral(const ast::TypePtr& t, __int128 v) {
  const bool negative = v < 0;
  unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits.insert(digits.begin(), '-');
  return ast::NewLiteral(std::move(digits), std::static_pointer_cast<ast::TypePrimitive>(t));
}

base::ErrorPtr addAssignmentToVariable(Path& path, const ast::VariablePtr& variable, const ast::ExpressionPtr& value) {
  requireVariable(variable);
  auto resolved = ast::resolveAllReferences(path.scope, variable->Type, true);
  if (resolved.err) return resolved.err;
  const ast::TypePtr& t = resolved.value;
  noteArrayValue(path, variable, t, value);
  noteFieldArraysTaken(path, variable, value);
  noteInterfaceOrigin(path, variable, t, value);
  noteMadeObjectOrigin(path, variable, t, value);
  notePartVersion(path, variable, t, value);
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(value)) {
    path.ReferenceOfReference(variable, *r);
    return nullptr;
  }
  if (auto w = std::dynamic_pointer_cast<ast::Variable>(value); w != nullptr && isDynamicArray(t)) {
    path.Reference(variable, nameOfSSAVariableName(w->Name));
    return nullptr;
  }
  // An array read out of an object's field stays that field's array: its
  // element writes are written into the field too.
  std::shared_ptr<const Path::ArrayPlace> place = isDynamicArray(t) ? arrayPlaceOf(path, value) : nullptr;
  const bool held = place != nullptr && holdArrayPlace(path, variable, place);
  if (!held && std::dynamic_pointer_cast<ast::LiteralComposite>(value) == nullptr) noteArrayCopy(path, t, value);
  // A memory object made from the address of a value starts as that value.
  const bool madeFromAddress = variable->Name.starts_with("@m") && value != nullptr &&
                               value->KindId() == ast::NodeKind::ExpressionUnary &&
                               static_cast<const ast::ExpressionUnary&>(*value).Operator ==
                                   ast::ExpressionUnaryOperatorKind::Reference;
  if (!madeFromAddress) noteObjectCopy(path, t, value, baseNameOf(variable->Name));
  if (value == nullptr && isDynamicArray(t)) {
    path.addOptimization(OptimizationItem{variable, t, OptimizeMinimize, ""});
    path.Reference(variable, nameOfSSAVariableName(variable->Name));
  }
  ast::ExpressionPtr e;
  if (value != nullptr) {
    auto r = ast::ResolveAllReferencesInExpression(path.scope, value);
    if (r.err) return r.err;
    e = r.value;
  }
  if (e != nullptr) e = addOrRemovePointerTypesForSMTEncodingByExpressionType(path.scope, t, e);
  // An entry of a table the path fixed (an array of literals read at a
  // fixed place) is the very value the array holds there: the version takes
  // that value without a read out of the array, and the object of a string
  // literal is never nil.
  if (auto fixed = path.FixedElement(e, t)) e = fixed;
  if (path.IsNeverNil(e)) path.neverNilVersions.Set(variable->Name, true);
  if (const auto* p = dynamic_cast<const ast::TypePrimitive*>(t.get()); p != nullptr && p->IsIntegral()) {
    if (auto constant = path.ConstantInteger(e); constant && p->Size <= 64) {
      const auto [lowest, highest] = Path::RangeOfType(*p);
      const bool fits = *constant >= lowest && *constant <= highest;
      if (fits) {
        path.constantVersions.Set(variable->Name, *constant);
        // The solver gets the number itself: a character of a text the path
        // made would otherwise reach it as a search in that text.
        if (e->KindId() != ast::NodeKind::Literal) e = fixedNumberLiteral(t, *constant);
      }
    }
  }
  // A truth value the path fixed: a branch on the version is decided, and
  // the solver gets the value itself.
  if (const auto* p = dynamic_cast<const ast::TypePrimitive*>(t.get());
      p != nullptr && p->Kind == ast::TypePrimitiveKind::Bool && e != nullptr) {
    if (auto decided = path.ConstantCondition(e)) {
      path.constantBooleans.Set(variable->Name, *decided);
      if (e->KindId() != ast::NodeKind::Literal) {
        e = ast::NewLiteral(*decided ? "true" : "false", std::static_pointer_cast<ast::TypePrimitive>(t));
      }
    }
  }
  path.NoteKnownParts(variable->Name, e, t);
  // A search whose result a variable takes (the value of indexOf) is a
  // search of the path as much as one a condition makes.
  if (e != nullptr) path.NoteSearchedCharacters(e);
  auto d = std::make_shared<ast::StatementDeclaration>();
  d->Name.push_back(variable->Name);
  d->Type.push_back(t);
  if (e != nullptr) d->Value.push_back(e);
  path.AddConstraint(d);
  return nullptr;
}

namespace {

// Whether the scope still binds the base name of v to the version v names.
bool boundAsItself(Path& path, const ast::Variable& v) {
  ast::NodePtr entry = path.scope.Get(baseNameOf(v.Name));
  if (auto found = std::dynamic_pointer_cast<ast::Variable>(entry)) return found->Name == v.Name;
  auto r = std::dynamic_pointer_cast<ast::VariableReference>(entry);
  if (r == nullptr) return false;
  if (r->Name == v.Name) return true;
  // A reference into a level that is gone denotes nothing.
  if (r->ScopeLevelIndex < 0 || r->ScopeLevelIndex >= path.scope.CurrentScopeLevel() ||
      path.scope.GetFromLevel(baseNameOf(r->Reference), static_cast<int>(r->ScopeLevelIndex)) == nullptr) {
    return false;
  }
  return path.ReferenceResolve(*r)->Name == v.Name;
}

}  // namespace

base::Result<ast::ExpressionPtr> takeOverReturnedArray(Path& path, const ast::ExpressionPtr& result) {
  std::string version;
  ast::TypePtr typ;
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(result)) {
    // A reference resolved when the value was read: its target's version.
    if (r->ScopeLevelIndex < path.scope.CurrentScopeLevel()) return result;
    version = r->Reference;
    typ = r->Type;
  } else if (auto v = std::dynamic_pointer_cast<ast::Variable>(result)) {
    if (boundAsItself(path, *v)) return result;
    version = v->Name;
    typ = v->Type;
  } else {
    return result;
  }
  auto resolved = ast::resolveAllReferences(path.scope, typ, false);
  if (resolved.err) return resolved.err;
  const ast::TypePtr& t = resolved.value;
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(t);
  if (!isDynamicArray(t) && (pointer == nullptr || !isDynamicArray(pointer->Type))) return result;

  const uint64_t* count = path.ssaCount.Find("@r");
  const uint64_t n = count == nullptr ? 0 : *count;
  path.ssaCount.Set("@r", n + 1);
  auto taken = path.AddVariable("@r_" + std::to_string(n), t);
  auto from = std::make_shared<ast::Variable>();
  from->Name = version;
  from->Type = t;

  // The callee's name is gone: the new one is the array's only name, with
  // what the path knew of it.
  const std::string origin = baseNameOf(version);
  const std::string name = baseNameOf(taken->Name);
  const bool* fresh = path.freshArrays.Find(origin);
  path.freshArrays.Set(name, fresh != nullptr && *fresh);
  if (const bool* shared = path.sharedObjects.Find(origin); shared != nullptr && *shared) {
    path.sharedObjects.Set(name, true);
  }
  if (const bool* neverNil = path.neverNilVersions.Find(version); neverNil != nullptr && *neverNil) {
    path.neverNilVersions.Set(taken->Name, true);
  }
  if (const auto* place = path.arrayPlaces.Find(version); place != nullptr && *place != nullptr) {
    const uint64_t* generation = path.arrayPlaceGenerations.Find((*place)->Key());
    // Another live name of the field's array would not see writes through
    // this one: a copy, as any second read of the field.
    if ((generation == nullptr ? 0 : *generation) == (*place)->generation && !holdArrayPlace(path, taken, *place)) {
      path.sharedArrayCopied = true;
    }
  }
  auto d = std::make_shared<ast::StatementDeclaration>();
  d->Name.push_back(taken->Name);
  d->Type.push_back(t);
  d->Value.push_back(from);
  path.AddConstraint(d);
  return ast::ExpressionPtr(taken);
}

}  // namespace quillmark::symbolicexecution
