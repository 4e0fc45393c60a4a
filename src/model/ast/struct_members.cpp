// The member lists of struct types (fields, static fields, methods), built
// once per node on first use, and the queries that walk the inheritance
// chain.
//
// The lists live with their node (TypeStruct::MemberCache) and are immutable
// once built: readers get their own copy of the list of pointers, and a
// removal builds new lists and swaps them in, so no list a reader holds is
// ever edited under it.
#include <mutex>

#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

// The result of one build over a struct's Inherits and Declarations. A method sits in methods and
// in exactly one of methodsAbstract and methodsImplemented, so a change to one list must be
// carried through to the others.
struct StructMemberLists {
  // Inherited parts come first, in the order of Inherits, then the non-static variables in the
  // order of their declaration. FieldIndex hands out positions in this list, so the order matters
  // to callers.
  std::vector<VariablePtr> fields;
  std::vector<VariablePtr> staticFields;
  std::vector<FunctionPtr> methods;
  std::vector<FunctionPtr> methodsAbstract;
  std::vector<FunctionPtr> methodsImplemented;
};

namespace {

// A constructor counts as a method even when it has no receiver; a function with neither stays out
// of the method lists.
bool IsMethod(const ast::Function& f) { return f.Receiver != nullptr || f.Modifier.IsConstructor(); }

// Makes a variable that stands in no Declarations list. Its identity comes from the cached lists
// alone: a second build would give a different pointer for the same name.
VariablePtr NewField(const std::string& name, const TypePtr& type) {
  auto v = std::make_shared<Variable>();
  v->Name = name;
  v->Type = type;
  return v;
}

// Raises on an ancestor that cannot be resolved or has no struct behind it, so a finished result
// has a part field for each Inherits entry. Example: p/B inherits p/A and declares x, the static
// p/B//s and the pair c, d; fields becomes @p/A, x, c, d and staticFields becomes p/B//s.
std::shared_ptr<const StructMemberLists> BuildMemberLists(Scope& scope, const TypeStruct& t) {
  auto lists = std::make_shared<StructMemberLists>();
  for (const auto& entry : t.Inherits) {
    auto r = ResolveGenericInstanceAndStruct(scope, entry);
    if (r.err != nullptr) base::Raise(r.err);
    if (r.structure == nullptr) base::Raise(NewInternal(errors::ErrUnsupportedInheritanceType, entry));
    // The field is named after the resolved struct but typed with the entry as written, so a
    // generic instance keeps its type arguments for later queries.
    lists->fields.push_back(NewField(InheritedFieldName(r.structure->Name), entry));
  }
  for (const auto& d : t.Declarations) {
    if (d == nullptr) continue;
    switch (d->KindId()) {
      case NodeKind::StatementDeclaration: {
        const auto& sd = dynamic_cast<const StatementDeclaration&>(*d);
        for (size_t i = 0; i < sd.Name.size(); ++i) {
          // One declaration can name several fields. A name without a type at the same position
          // still becomes a field, with a null type, so readers of Type must expect null here.
          lists->fields.push_back(NewField(sd.Name[i], i < sd.Type.size() ? sd.Type[i] : nullptr));
        }
        break;
      }
      case NodeKind::Variable: {
        // Declared variables and functions enter the lists as the same objects that stand in
        // Declarations, not as copies; an edit made through a list shows in the tree.
        auto v = std::dynamic_pointer_cast<Variable>(d);
        (v->IsStatic() ? lists->staticFields : lists->fields).push_back(v);
        break;
      }
      case NodeKind::Function: {
        auto f = std::dynamic_pointer_cast<ast::Function>(d);
        if (!IsMethod(*f)) break;
        lists->methods.push_back(f);
        (f->Modifier.IsAbstract() ? lists->methodsAbstract : lists->methodsImplemented).push_back(f);
        break;
      }
      default:
        break;
    }
  }
  return lists;
}

// Matches by name, not by pointer, and drops at most one entry; a list without the name stays as
// it is. It must return right after the erase, which invalidates the iterator the loop would go on
// with.
template <class T>
void EraseFirstNamed(std::vector<std::shared_ptr<T>>& list, const std::string& name) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it != nullptr && (*it)->Name == name) {
      list.erase(it);
      return;
    }
  }
}

}  // namespace

// The lock is held from the existence check to the storing of the lists, so
// concurrent first readers build them once. Building resolves ancestors but
// asks for no member lists of this node; a raise releases the lock and
// stores nothing.
std::shared_ptr<const StructMemberLists> TypeStruct::MemberLists(Scope& scope) {
  std::lock_guard<std::mutex> lock(MemberCache.mu);
  if (MemberCache.lists == nullptr) MemberCache.lists = BuildMemberLists(scope, *this);
  // The caller's shared pointer keeps these lists alive even if the cache is reset or replaced
  // straight afterwards.
  return MemberCache.lists;
}

// Must follow any direct change to Declarations or Inherits once lists exist, since nothing in the
// queries compares the lists with the tree. The next query builds them anew.
void TypeStruct::InvalidateMemberCache() {
  std::lock_guard<std::mutex> lock(MemberCache.mu);
  MemberCache.lists = nullptr;
}

// Takes a member out of the cached lists only. Declarations stays as it is, so a rebuild after
// InvalidateMemberCache lists the member again if it is still declared. The match goes by name:
// another node with the same name will do as the argument.
ErrorPtr TypeStruct::UnsafeRemoveMember(const DeclarationPtr& member) {
  if (member == nullptr) return NewInternal(errors::ErrUnsupportedType);
  const NodeKind kind = member->KindId();
  // Nested types are in none of the lists, so there is nothing to take out and this counts as
  // success.
  if (kind == NodeKind::TypeStruct || kind == NodeKind::TypeEnum) return nullptr;
  if (kind != NodeKind::Variable && kind != NodeKind::Function) {
    return NewInternal(errors::ErrUnsupportedType, member);
  }
  std::lock_guard<std::mutex> lock(MemberCache.mu);
  // With no lists built there is nothing to edit. Building them here would need a scope, which
  // this method does not get.
  if (MemberCache.lists == nullptr) return nullptr;
  // Copies the vectors of pointers, not the variables and functions they point to.
  auto lists = std::make_shared<StructMemberLists>(*MemberCache.lists);
  if (kind == NodeKind::Variable) {
    // The static and the instance list are both searched, because the kind of the node does not
    // tell which one holds the name.
    const auto& name = dynamic_cast<const Variable&>(*member).Name;
    EraseFirstNamed(lists->fields, name);
    EraseFirstNamed(lists->staticFields, name);
  } else {
    const auto& name = dynamic_cast<const ast::Function&>(*member).Name;
    EraseFirstNamed(lists->methods, name);
    EraseFirstNamed(lists->methodsAbstract, name);
    EraseFirstNamed(lists->methodsImplemented, name);
  }
  // Stored only after the last erase and still under the lock, so a concurrent reader gets either
  // the old lists or the finished new ones.
  MemberCache.lists = std::move(lists);
  return nullptr;
}

std::vector<VariablePtr> TypeStruct::Fields(Scope& scope) { return MemberLists(scope)->fields; }

// Looks at this struct's own list only; a field of an ancestor is not found, but the part that
// holds it is, under its inherited name such as @p/A. With duplicate names the first one wins.
VariablePtr TypeStruct::Field(Scope& scope, const std::string& name) {
  auto lists = MemberLists(scope);
  for (const auto& f : lists->fields) {
    if (f->Name == name) return f;
  }
  return nullptr;
}

// Check the flag before the index: a miss also reports 0. With the fields @p/A, x, c, d, the name
// c gives {2, true}.
std::pair<int, bool> TypeStruct::FieldIndex(Scope& scope, const std::string& name) {
  auto lists = MemberLists(scope);
  for (size_t i = 0; i < lists->fields.size(); ++i) {
    if (lists->fields[i]->Name == name) return {static_cast<int>(i), true};
  }
  return {0, false};
}

std::vector<VariablePtr> TypeStruct::StaticFields(Scope& scope) { return MemberLists(scope)->staticFields; }

VariablePtr TypeStruct::StaticField(Scope& scope, const std::string& name) {
  // Static fields are kept under their qualified name, so s asked of p/B is looked up as p/B//s. A
  // struct without a name uses the bare name.
  const std::string q = Name.empty() ? name : Name + "//" + name;
  auto lists = MemberLists(scope);
  for (const auto& f : lists->staticFields) {
    if (f->Name == q) return f;
  }
  return nullptr;
}

std::vector<FunctionPtr> TypeStruct::Methods(Scope& scope) { return MemberLists(scope)->methods; }
std::vector<FunctionPtr> TypeStruct::MethodsAbstract(Scope& scope) { return MemberLists(scope)->methodsAbstract; }
std::vector<FunctionPtr> TypeStruct::MethodsImplemented(Scope& scope) {
  return MemberLists(scope)->methodsImplemented;
}

// --- Queries through ancestors ---------------------------------------------------------

namespace {

using Collect = std::function<base::Result<std::vector<FunctionPtr>>(Scope&, TypeStruct&)>;

// What one ancestor entry contributes: a struct directly; a generic instance
// through its generic struct, with its type parameters bound meanwhile.
ErrorPtr CollectFromAncestor(Scope& scope, const TypePtr& entry, const Collect& collect,
                             std::vector<FunctionPtr>& out) {
  auto r = ResolveWithPointers(scope, entry);
  if (!r.ok()) return r.err;
  if (auto s = std::dynamic_pointer_cast<TypeStruct>(r.value)) {
    auto m = collect(scope, *s);
    if (!m.ok()) return m.err;
    out.insert(out.end(), m.value.begin(), m.value.end());
    return nullptr;
  }
  auto g = std::dynamic_pointer_cast<TypeGenericInstance>(r.value);
  // An entry that is neither a struct nor a generic instance adds nothing and is not an error.
  if (g == nullptr) return nullptr;
  if (auto err = g->ScopeVisit(scope)) return err;
  // From here on the instance's scope level is open. Errors are kept in err instead of being
  // returned at once, so that every path reaches ScopeExit below.
  ErrorPtr err;
  auto s = ResolveStruct(scope, g->Type);
  if (!s.ok()) {
    err = s.err;
  } else {
    auto m = collect(scope, *s.value);
    if (!m.ok()) {
      err = m.err;
    } else {
      out.insert(out.end(), m.value.begin(), m.value.end());
    }
  }
  g->ScopeExit(scope);
  return err;
}

// Implemented interfaces come before inherited types, and an interface's own Implements list is
// passed over. The first failing entry ends the collection and the methods gathered so far are
// dropped.
base::Result<std::vector<FunctionPtr>> CollectInheritedMethods(Scope& scope, TypeStruct& t, const Collect& collect) {
  std::vector<FunctionPtr> out;
  if (!t.IsInterface()) {
    for (const auto& entry : t.Implements) {
      if (auto err = CollectFromAncestor(scope, entry, collect, out)) return err;
    }
  }
  for (const auto& entry : t.Inherits) {
    if (auto err = CollectFromAncestor(scope, entry, collect, out)) return err;
  }
  return out;
}

// Puts the struct's own methods first, then those of its ancestors, depth first; own selects which
// of the three lists is read at every level. Nothing is merged: an overridden method stays in the
// result beside the overriding one, and an ancestor reached by two paths is listed twice. The
// recursion ends at types without ancestors, so the chain must be free of cycles.
base::Result<std::vector<FunctionPtr>> WithInherited(Scope& scope, TypeStruct& t,
                                                     std::vector<FunctionPtr> (TypeStruct::*own)(Scope&)) {
  std::vector<FunctionPtr> out = (t.*own)(scope);
  Collect collect = [own](Scope& s, TypeStruct& ancestor) { return WithInherited(s, ancestor, own); };
  auto inherited = CollectInheritedMethods(scope, t, collect);
  if (!inherited.ok()) return inherited.err;
  out.insert(out.end(), inherited.value.begin(), inherited.value.end());
  return out;
}

}  // namespace

base::Result<std::vector<FunctionPtr>> TypeStruct::MethodsWithInherited(Scope& scope) {
  return WithInherited(scope, *this, &TypeStruct::Methods);
}
// An ancestor's abstract method is listed even where a subclass implements it, as the levels are
// not compared with each other.
base::Result<std::vector<FunctionPtr>> TypeStruct::MethodsAbstractWithInherited(Scope& scope) {
  return WithInherited(scope, *this, &TypeStruct::MethodsAbstract);
}
base::Result<std::vector<FunctionPtr>> TypeStruct::MethodsImplementedWithInherited(Scope& scope) {
  return WithInherited(scope, *this, &TypeStruct::MethodsImplemented);
}

// A generic ancestor's level is closed on every way out, also when the visit
// fails inside it.
ErrorPtr TypeStruct::WalkMethodsWithInherited(
    Scope& scope, const std::function<ErrorPtr(Scope& scope, const FunctionPtr& method)>& visit) {
  // Methods returns a copy, so the loop is not disturbed if visit resets this struct's member
  // cache. An error from visit ends the whole walk.
  for (const auto& m : Methods(scope)) {
    if (auto err = visit(scope, m)) return err;
  }
  // The recursion runs before the matching ScopeExit, so visit sees the type parameters of the
  // generic instances on the path down to the method's struct.
  auto walkAncestor = [&](const TypePtr& entry) -> ErrorPtr {
    auto r = ResolveWithPointers(scope, entry);
    if (!r.ok()) return r.err;
    auto g = std::dynamic_pointer_cast<TypeGenericInstance>(r.value);
    TypePtr target = r.value;
    if (g != nullptr) {
      if (auto err = g->ScopeVisit(scope)) return err;
      target = g->Type;
    }
    ErrorPtr err;
    auto s = ResolveStruct(scope, target);
    err = s.ok() ? s.value->WalkMethodsWithInherited(scope, visit) : s.err;
    if (g != nullptr) g->ScopeExit(scope);
    return err;
  };
  for (const auto& entry : Implements) {
    if (auto err = walkAncestor(entry)) return err;
  }
  for (const auto& entry : Inherits) {
    if (auto err = walkAncestor(entry)) return err;
  }
  return nullptr;
}

namespace {
// Lists a part field and, right behind it, the fields of the struct it stands for: p/B with @p/A,
// x, c, d becomes @p/A, ax, x, c, d. The list is moved into the recursive call and taken back from
// its result, so it must not be read in between.
base::Result<std::vector<VariablePtr>> FieldsIncludingInheritedFieldsRecursive(Scope& scope, TypeStruct& t,
                                                                               std::vector<VariablePtr> fields) {
  for (const auto& f : t.Fields(scope)) {
    fields.push_back(f);
    if (!IsInheritedFieldName(f->Name)) continue;
    auto s = ResolveStruct(scope, f->Type);
    if (!s.ok()) return s.err;
    auto r = FieldsIncludingInheritedFieldsRecursive(scope, *s.value, std::move(fields));
    if (!r.ok()) return r.err;
    fields = std::move(r.value);
  }
  return fields;
}

// The struct type behind typ (a generic instance: its generic struct).
base::Result<TypeStructPtr> StructBehind(Scope& scope, const TypePtr& typ) {
  // Each round either returns a struct, fails, or replaces a generic instance by the type it
  // instantiates and tries again. No scope level is opened, so type parameters are not bound here.
  TypePtr t = typ;
  for (;;) {
    auto r = ResolveReferencesAndAliases(scope, t);
    if (!r.ok()) return r.err;
    if (auto s = std::dynamic_pointer_cast<TypeStruct>(r.value)) return s;
    auto g = std::dynamic_pointer_cast<TypeGenericInstance>(r.value);
    if (g == nullptr) return NewInternal(errors::ErrNotATypeStruct, r.value);
    auto rg = ResolveReferences(scope, g->Type);
    if (!rg.ok()) return rg.err;
    t = rg.value;
  }
}
}  // namespace

// For a generic instance these are the fields of the generic struct with their types as declared;
// the type arguments are not put in.
base::Result<std::vector<VariablePtr>> Fields(Scope& scope, const TypePtr& typ) {
  auto s = StructBehind(scope, typ);
  if (!s.ok()) return s.err;
  return s.value->Fields(scope);
}

base::Result<std::vector<VariablePtr>> FieldsIncludingInheritedFields(Scope& scope, const TypePtr& typ) {
  auto s = StructBehind(scope, typ);
  if (!s.ok()) return s.err;
  return FieldsIncludingInheritedFieldsRecursive(scope, *s.value, {});
}

base::Result<std::vector<VariablePtr>> TypeStruct::FieldsIncludingInheritedFields(Scope& scope) {
  return FieldsIncludingInheritedFieldsRecursive(scope, *this, {});
}

// Searches depth first and tries the struct itself, instance and static fields alike, before its
// ancestors. A null value without an error means no type in the chain has the field. Needs a node
// owned by a shared pointer, because of shared_from_this.
base::Result<TypeStructPtr> TypeStruct::DeclaringTypeForField(Scope& scope, const std::string& fieldName) {
  if (Field(scope, fieldName) != nullptr || StaticField(scope, fieldName) != nullptr) {
    return std::dynamic_pointer_cast<TypeStruct>(shared_from_this());
  }
  for (const auto& f : Fields(scope)) {
    if (!IsInheritedFieldName(f->Name)) continue;
    auto s = ResolveStruct(scope, f->Type);
    if (!s.ok()) return s.err;
    auto r = s.value->DeclaringTypeForField(scope, fieldName);
    if (!r.ok() || r.value != nullptr) return r;
  }
  return TypeStructPtr();
}

// Reads Declarations and not the cached lists, so it needs no scope and sees additions at once.
// Functions and nested structs are compared by their single name, so m matches p/B//m; variables
// are compared by their stored name.
bool TypeStruct::DeclaresNameDirectly(const std::string& name) const {
  for (const auto& d : Declarations) {
    if (d == nullptr) continue;
    switch (d->KindId()) {
      case NodeKind::Variable:
        if (dynamic_cast<const Variable&>(*d).Name == name) return true;
        break;
      case NodeKind::StatementDeclaration:
        for (const auto& n : dynamic_cast<const StatementDeclaration&>(*d).Name) {
          if (n == name) return true;
        }
        break;
      case NodeKind::TypeStruct:
      case NodeKind::Function:
        if (FunctionName(d->DeclarationName()) == name) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

// The walk starts at this node, so the struct itself is part of the result. If the walk fails, the
// types found until then are returned together with the error.
base::Result<std::vector<TypeStructPtr>> TypeStruct::DependentStructTypes(Scope& scope) {
  std::vector<TypeStructPtr> out;
  auto err = Walk(shared_from_this(), &scope, false, [&out](Scope*, const NodePtr& n) -> std::pair<bool, ErrorPtr> {
    if (auto s = std::dynamic_pointer_cast<TypeStruct>(n)) out.push_back(s);
    return {true, nullptr};
  });
  return {std::move(out), err};
}

// Follows Inherits only and compares by name. A struct does not count as inheriting from itself,
// since the comparison starts with its parents.
base::Result<bool> TypeStruct::InheritsFrom(Scope& scope, const TypeStruct& super) {
  for (const auto& entry : Inherits) {
    auto s = ResolveStruct(scope, entry);
    if (!s.ok()) return s.err;
    if (s.value->Name == super.Name) return true;
    auto r = s.value->InheritsFrom(scope, super);
    if (!r.ok() || r.value) return r;
  }
  return false;
}

base::Result<bool> TypeStruct::ImplementsExplicitly(Scope& scope, const TypeStruct& super) {
  if (!super.IsInterface() || IsInterface()) return false;
  for (const auto& entry : Implements) {
    auto s = ResolveStruct(scope, entry);
    if (!s.ok()) return s.err;
    if (s.value->Name == super.Name) return true;
    // Interfaces extend each other through Inherits, so an implemented interface also covers the
    // interfaces above it.
    auto r = s.value->InheritsFrom(scope, super);
    if (!r.ok() || r.value) return r;
  }
  // A class also implements what its base classes implement.
  for (const auto& entry : Inherits) {
    auto s = ResolveStruct(scope, entry);
    if (!s.ok()) return s.err;
    auto r = s.value->ImplementsExplicitly(scope, super);
    if (!r.ok() || r.value) return r;
  }
  return false;
}

namespace {
// Leaves the file range unset; the caller sets it where the node stands for something in the
// source.
std::shared_ptr<ExpressionSelect> NewSelect(const ExpressionPtr& element, const std::string& selector) {
  auto s = std::make_shared<ExpressionSelect>();
  s->Element = element;
  s->Selector = selector;
  return s;
}
}  // namespace

// Builds the path of selections that leads to a field. For ax, declared in p/A and read from o of
// type p/B, this is select(select(o, @p/A), ax). Only the last selection carries nodeRange. A null
// value without an error means the field was not found.
base::Result<ExpressionPtr> TypeStruct::ExpressionMemberAccess(Scope& scope, const ExpressionPtr& element,
                                                               const std::string& fieldName,
                                                               location::CompactFileRange nodeRange) {
  if (Field(scope, fieldName) != nullptr) {
    auto s = NewSelect(element, fieldName);
    s->CompactFileRange = nodeRange;
    return ExpressionPtr(s);
  }
  for (const auto& entry : Inherits) {
    auto s = ResolveStruct(scope, entry);
    if (!s.ok()) return s.err;
    auto part = NewSelect(element, InheritedFieldName(s.value->Name));
    auto r = s.value->ExpressionMemberAccess(scope, part, fieldName, nodeRange);
    if (!r.ok() || r.value != nullptr) return r;
  }
  return ExpressionPtr();
}

// Gives a plain identifier, since a static field needs no object. The qualified name is formed
// anew at each level, so a field s found in the parent p/A comes back as p/A//s.
base::Result<ExpressionPtr> TypeStruct::ExpressionStaticFieldAccess(Scope& scope, const std::string& fieldName,
                                                                    location::CompactFileRange nodeRange) {
  const std::string q = Name.empty() ? fieldName : Name + "//" + fieldName;
  for (const auto& d : Declarations) {
    // The cast yields null for null entries and for other kinds of declaration, so both are passed
    // over.
    auto v = std::dynamic_pointer_cast<Variable>(d);
    if (v != nullptr && v->IsStatic() && v->Name == q) {
      auto id = std::make_shared<Identifier>();
      id->Name = q;
      id->CompactFileRange = nodeRange;
      return ExpressionPtr(id);
    }
  }
  for (const Types* list : {&Inherits, &Implements}) {
    for (const auto& entry : *list) {
      auto s = ResolveStruct(scope, entry);
      if (!s.ok()) return s.err;
      auto r = s.value->ExpressionStaticFieldAccess(scope, fieldName, nodeRange);
      if (!r.ok() || r.value != nullptr) return r;
    }
  }
  return ExpressionPtr();
}

// Selects one inherited part per step up until the struct compares equal to superType; for the
// struct's own type the element comes back unchanged. From p/B to p/A, o becomes select(o, @p/A).
base::Result<ExpressionPtr> TypeStruct::ExpressionSuperTypeAccess(Scope& scope, const ExpressionPtr& element,
                                                                  const TypePtr& superType) {
  if (Compare(superType.get()) == 0) return element;
  for (const Types* list : {&Inherits, &Implements}) {
    for (const auto& entry : *list) {
      auto s = ResolveStruct(scope, entry);
      if (!s.ok()) return s.err;
      auto part = NewSelect(element, InheritedFieldName(s.value->Name));
      auto r = s.value->ExpressionSuperTypeAccess(scope, part, superType);
      if (!r.ok() || r.value != nullptr) return r;
    }
  }
  return ExpressionPtr();
}

base::Result<ExpressionPtr> TypeStruct::ExpressionInheritedPartAccess(Scope& scope, const ExpressionPtr& element,
                                                                      const std::string& partName) {
  // The part of its own class is the object itself: code written for a
  // subclass selects it from an object given as that part already.
  if (partName == InheritedFieldName(Name)) return element;
  // Each level adds one selection. If p/C inherits p/B and p/B inherits p/A, the part @p/A of o is
  // select(select(o, @p/B), @p/A).
  for (const auto& f : Fields(scope)) {
    if (!IsInheritedFieldName(f->Name)) continue;
    auto part = NewSelect(element, f->Name);
    if (f->Name == partName) return ExpressionPtr(part);
    auto s = ResolveStruct(scope, f->Type);
    if (!s.ok()) return s.err;
    auto r = s.value->ExpressionInheritedPartAccess(scope, part, partName);
    if (!r.ok() || r.value != nullptr) return r;
  }
  return ExpressionPtr();
}

}  // namespace quillmark::model::ast
