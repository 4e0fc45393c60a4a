// Declarations and assignments: writing values into a path's variables and
// memory objects in single-assignment form. Every write makes new versions;
// dynamic arrays and memory references are shared by reference instead of
// being copied.
#include <memory>
#include <string>

#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/class_hierarchy.h"
#include "symbolicexecution/execution.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {

bool isDynamicArrayType(const ast::TypePtr& t) {
  auto a = std::dynamic_pointer_cast<ast::TypeArray>(t);
  return a != nullptr && !a->IsStatic();
}

// The name a reference target writes to: memory objects keep their own name,
// program variables their base name.
std::string referenceTargetName(const ast::VariableReference& r) {
  if (r.Name.size() >= 2 && r.Name.compare(0, 2, "@m") == 0) return r.Name;
  return nameOfSSAVariableName(r.Name);
}

std::string typeText(const ast::TypePtr& t) { return t == nullptr ? "<nil>" : t->String(); }

struct AssignmentTarget {
  ast::VariablePtr variable;
  ast::ExpressionPtr value;
};

base::Result<ast::ExpressionPtr> rebuildStructWithField(Path& path, const std::shared_ptr<ast::ExpressionSelect>& s,
                                                        const ast::ExpressionPtr& value) {
  auto t = ast::ResolveExpressionType(path.scope, s->Element);
  if (t.err) return base::ErrorPtr(errors::NewInternalError(t.err, s->Element));
  ast::TypePtr structType = t.value;
  if (auto p = std::dynamic_pointer_cast<ast::TypePointer>(structType)) {
    auto element = ast::resolveAllReferences(path.scope, p->Type, true);
    if (element.err) return base::ErrorPtr(errors::NewInternalError(element.err));
    structType = element.value;
  }
  auto fields = ast::Fields(path.scope, structType);
  if (fields.err) return fields.err;
  auto literal = std::make_shared<ast::LiteralComposite>();
  literal->Type = structType;
  for (const auto& f : fields.value) {
    if (f->Name == s->Selector) {
      literal->Values.push_back(value);
      continue;
    }
    auto keep = std::make_shared<ast::ExpressionSelect>();
    keep->Element = s->Element;
    keep->Selector = f->Name;
    literal->Values.push_back(keep);
  }
  return ast::ExpressionPtr(literal);
}

// An element write on a path where a dynamic array was copied out of a field,
// an element or a slice: the copy and its source would part, although the
// program shares their elements. Map entries are not affected, nor is an
// array the path made itself that nothing else holds (isUnsharedArray).
base::ErrorPtr refuseElementWriteAfterCopy(Path& path, const std::shared_ptr<ast::ExpressionIndex>& target) {
  auto t = ast::ResolveExpressionType(path.scope, target->Element);
  if (t.err) return errors::NewInternalError(t.err, target->Element);
  auto resolved = ast::resolveAllReferences(path.scope, t.value, true);
  if (resolved.err) return errors::NewInternalError(resolved.err, target->Element);
  ast::TypePtr collection = resolved.value;
  if (auto p = std::dynamic_pointer_cast<ast::TypePointer>(collection)) collection = p->Type;
  if (collection != nullptr && collection->KindId() == ast::NodeKind::TypeMap) return nullptr;
  return std::make_shared<const errors::Problem>(
      errors::NewInternalError(
          errors::ErrUnsupportedAssignment,
          base::MakeData("element write into an array that is shared with a field, an element or a slice")),
      "", errors::ProblemSeverityUnsupported);
}

// A value stored into a field or an element: a program-written literal was
// checked when it was built.
void noteStoredValue(Path& path, const ast::ExpressionPtr& target, const ast::ExpressionPtr& value) {
  if (std::dynamic_pointer_cast<ast::LiteralComposite>(value) != nullptr) return;
  auto t = ast::ResolveExpressionType(path.scope, target);
  if (t.err != nullptr) return;
  noteArrayCopy(path, t.value, value);
  noteObjectCopy(path, t.value, value, sharedObjectPlace(target));
}

// A write into the object that object points to, on a path where that object
// may also be held as a copy under another name (Path::sharedObjects): the
// copies would part, although the program shares one object.
base::ErrorPtr refuseWriteIntoSharedObject(Path& path, const ast::ExpressionPtr& object) {
  if (path.sharedObjects.empty()) return nullptr;
  auto t = ast::ResolveExpressionType(path.scope, object);
  if (t.err) return errors::NewInternalError(t.err, object);
  auto resolved = ast::resolveAllReferences(path.scope, t.value, true);
  if (resolved.err) return errors::NewInternalError(resolved.err, object);
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(resolved.value);
  if (pointer == nullptr || isDynamicArrayType(pointer->Type)) return nullptr;
  if (std::string place = sharedObjectPlace(object); !place.empty()) {
    const bool* shared = path.sharedObjects.Find(place);
    if (shared == nullptr || !*shared) return nullptr;
  }
  return std::make_shared<const errors::Problem>(
      errors::NewInternalError(errors::ErrUnsupportedAssignment,
                               base::MakeData("field write into an object that another name holds as a copy")),
      "", errors::ProblemSeverityUnsupported);
}

// The part binding of the running frame when object is that frame's
// receiver (a method run on a part of an object), else null.
const Path::PartReceiver* boundPart(const Path& path, const ast::ExpressionPtr& object) {
  if (path.partFrames.empty() || path.partFrames.back() == nullptr) return nullptr;
  ast::ExpressionPtr e = object;
  while (auto c = std::dynamic_pointer_cast<ast::ExpressionCast>(e)) e = c->X;
  std::string name;
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(e)) {
    name = nameOfSSAVariableName(v->Name);
  } else if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(e)) {
    name = nameOfSSAVariableName(r->Name);
  }
  const auto& part = *path.partFrames.back();
  return !name.empty() && name == part.receiver ? &part : nullptr;
}

// A write into the object that object points to. Through a receiver that
// holds a part of an object the write is also written into the part's place
// (quillmarkExecution::addAssignment), so the copy never parts from the
// object: what must not be held as a copy elsewhere is the object itself,
// nor the receiver since the call began.
base::ErrorPtr refuseWriteIntoObject(Path& path, const ast::ExpressionPtr& object) {
  const Path::PartReceiver* part = boundPart(path, object);
  if (part == nullptr) return refuseWriteIntoSharedObject(path, object);
  bool shared = false;
  for (const Path::PartReceiver* p = part; p != nullptr && !shared; p = p->outer.get()) {
    for (const std::string& place : {p->root, p->receiver}) {
      const bool* found = path.sharedObjects.Find(place);
      shared = shared || (found != nullptr && *found);
    }
  }
  if (!shared) return nullptr;
  return std::make_shared<const errors::Problem>(
      errors::NewInternalError(errors::ErrUnsupportedAssignment,
                               base::MakeData("field write into an object that another name holds as a copy")),
      "", errors::ProblemSeverityUnsupported);
}

// A write into a field or an element on a path that holds arrays read out
// of fields (Path::arrayPlaces). Giving such a field another array makes the
// next generation of its place: the names that held the old array keep it
// and no longer write into the field. Any other write that reaches a field of
// such a name (an element of it, a field of that name elsewhere) might change
// that array behind another name's back, so later element writes of the
// path are refused as after a copy.
void noteWriteNearArrayPlaces(Path& path, const ast::ExpressionPtr& target) {
  if (path.arrayPlaceFields.empty()) return;
  if (auto place = arrayPlaceOf(path, target)) {
    const std::string key = place->Key();
    if (path.arrayPlaceFields.Find(place->fields.back()) == nullptr) return;
    path.arrayPlaceGenerations.Set(key, place->generation + 1);
    return;
  }
  for (ast::ExpressionPtr e = target; e != nullptr;) {
    if (auto s = std::dynamic_pointer_cast<ast::ExpressionSelect>(e)) {
      if (path.arrayPlaceFields.Find(s->Selector) != nullptr) {
        path.sharedArrayCopied = true;
        return;
      }
      e = s->Element;
    } else if (auto i = std::dynamic_pointer_cast<ast::ExpressionIndex>(e)) {
      e = i->Element;
    } else if (auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(e)) {
      e = u->X;
    } else {
      break;
    }
  }
}

// The version an element write stored into: the array the store is based on.
std::string storedArrayVersion(const ast::ExpressionPtr& written) {
  auto store = std::dynamic_pointer_cast<ast::ArrayStore>(written);
  if (store == nullptr) return "";
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(store->Array)) return v->Name;
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(store->Array)) return r->Reference;
  return "";
}

// Takes the target apart from the outside in, wrapping the value so that the
// variable finally reached receives its whole new content.
base::Result<AssignmentTarget> createAssignmentRecursive(Path& path, const ast::ExpressionPtr& target,
                                                         const ast::ExpressionPtr& value) {
  if (target == nullptr) return base::ErrorPtr(errors::NewInternalError(errors::ErrUnknownNodeType));
  switch (target->KindId()) {
    case ast::NodeKind::VariableReference: {
      auto s = path.ReferenceSet(static_cast<const ast::VariableReference&>(*target));
      auto v = std::make_shared<ast::Variable>();
      v->Name = s->Reference;
      v->Type = s->Type;
      return AssignmentTarget{v, value};
    }
    case ast::NodeKind::ExpressionUnary: {
      auto u = std::static_pointer_cast<ast::ExpressionUnary>(target);
      if (u->Operator != ast::ExpressionUnaryOperatorKind::Dereference) {
        return base::ErrorPtr(errors::NewInternalError(errors::ErrUnknownNodeType, target));
      }
      if (auto err = refuseWriteIntoObject(path, u->X)) return err;
      return createAssignmentRecursive(path, u->X, NewUnary(ast::ExpressionUnaryOperatorKind::Reference, value));
    }
    case ast::NodeKind::ExpressionIndex: {
      auto i = std::static_pointer_cast<ast::ExpressionIndex>(target);
      if (path.sharedArrayCopied && !isUnsharedArray(path, i->Element) && !isUnsharedFieldArray(path, i->Element)) {
        auto err = refuseElementWriteAfterCopy(path, i);
        if (err != nullptr) return err;
      }
      noteStoredValue(path, target, value);
      auto store = std::make_shared<ast::ArrayStore>();
      store->Array = i->Element;
      store->Index = i->Index;
      store->Value = value;
      return createAssignmentRecursive(path, i->Element, store);
    }
    case ast::NodeKind::ExpressionSelect: {
      auto s = std::static_pointer_cast<ast::ExpressionSelect>(target);
      if (auto err = refuseWriteIntoObject(path, s->Element)) return err;
      noteStoredValue(path, target, value);
      noteFieldArrayValue(path, target, value);
      auto rebuilt = rebuildStructWithField(path, s, value);
      if (rebuilt.err) return rebuilt.err;
      return createAssignmentRecursive(path, s->Element, rebuilt.value);
    }
    case ast::NodeKind::Variable: {
      const auto& w = static_cast<const ast::Variable&>(*target);
      auto nv = path.SetVariable(nameOfSSAVariableName(w.Name));
      if (ast::CompareNodes(w.Type, nv->Type) != 0) {
        return base::ErrorPtr(errors::NewInternalError(errors::ErrNotTheSameType,
                                                       base::MakeData(typeText(w.Type) + ", " + typeText(nv->Type))));
      }
      return AssignmentTarget{nv, value};
    }
    default:
      return base::ErrorPtr(errors::NewInternalError(errors::ErrUnknownNodeType, target));
  }
}

// The target of a write into an object with its root at the version the
// path holds now. The target was evaluated before the value (and an
// element's index), whose evaluation may have written other fields of the
// same object (this.a = next(), data[length++] = c): the write rebuilds the
// object from its current fields. Targets without a field on the way are
// left as evaluated.
base::Result<ast::ExpressionPtr> currentTarget(Path& path, const ast::ExpressionPtr& target,
                                               bool throughField = false) {
  if (target == nullptr) return target;
  switch (target->KindId()) {
    case ast::NodeKind::VariableReference: {
      if (!throughField) return target;
      const auto& r = static_cast<const ast::VariableReference&>(*target);
      auto now = path.ReferenceResolve(r);
      if (now == nullptr || now->Name == r.Reference) return target;
      auto refreshed = std::make_shared<ast::VariableReference>(r);
      refreshed->Reference = now->Name;
      return ast::ExpressionPtr(refreshed);
    }
    case ast::NodeKind::Variable: {
      if (!throughField) return target;
      const auto& v = static_cast<const ast::Variable&>(*target);
      auto now = std::dynamic_pointer_cast<ast::Variable>(path.scope.Get(nameOfSSAVariableName(v.Name)));
      if (now == nullptr || now->Name == v.Name || ast::CompareNodes(now->Type, v.Type) != 0) return target;
      return ast::ExpressionPtr(now);
    }
    case ast::NodeKind::ExpressionSelect: {
      const auto& s = static_cast<const ast::ExpressionSelect&>(*target);
      auto element = currentTarget(path, s.Element, true);
      if (element.err) return element.err;
      if (element.value == s.Element) return target;
      auto refreshed = std::make_shared<ast::ExpressionSelect>(s);
      refreshed->Element = element.value;
      return ast::ExpressionPtr(refreshed);
    }
    case ast::NodeKind::ExpressionIndex: {
      const auto& i = static_cast<const ast::ExpressionIndex&>(*target);
      auto element = currentTarget(path, i.Element, throughField);
      if (element.err) return element.err;
      if (element.value == i.Element) return target;
      auto refreshed = std::make_shared<ast::ExpressionIndex>(i);
      refreshed->Element = element.value;
      return ast::ExpressionPtr(refreshed);
    }
    case ast::NodeKind::ExpressionUnary: {
      const auto& u = static_cast<const ast::ExpressionUnary&>(*target);
      if (u.Operator != ast::ExpressionUnaryOperatorKind::Dereference) return target;
      auto x = currentTarget(path, u.X, throughField);
      if (x.err) return x.err;
      if (x.value == u.X) return target;
      auto refreshed = std::make_shared<ast::ExpressionUnary>(u);
      refreshed->X = x.value;
      return ast::ExpressionPtr(refreshed);
    }
    default:
      return target;
  }
}

// A target variable with a symbol path outside a static initializer names a
// static field: it must exist and must not be final.
base::ErrorPtr checkStaticFieldTarget(Path& path, const std::shared_ptr<ast::Variable>& x, const std::string& f) {
  if (path.InStaticInitializer()) return nullptr;
  std::string owner = ast::PathToSymbol(f);
  if (owner.empty()) return nullptr;
  auto t = path.scope.GetType(owner);
  if (t.err) return t.err;
  auto s = std::dynamic_pointer_cast<ast::TypeStruct>(t.value);
  if (s == nullptr) return errors::NewInternalError(errors::ErrNotATypeStruct, t.value);
  auto field = s->StaticField(path.scope, ast::FunctionName(f));
  if (field == nullptr) return errors::NewInternalError(errors::ErrUnknownField, x);
  if (field->IsFinal()) return errors::NewInternalError(errors::ErrCannotAssignToFinalField, x);
  return nullptr;
}

}  // namespace

// A field write rebuilds the object as one of the class the pointer points
// to. Where the path allocated objects of a subclass, the pointer may hold
// one, whose own fields and class the rebuild would lose: that case ends as
// unsupported (a problem, no test), and the path goes on with an object of
// the class itself.
base::ErrorPtr quillmarkExecution::ensureWriteKeepsTheClass(Path& path, const ast::ExpressionPtr& target) {
  auto thisIsExact = thisIsOfItsOwnClass(path);
  if (thisIsExact.err) return thisIsExact.err;
  for (auto e = target; e != nullptr;) {
    auto s = std::dynamic_pointer_cast<ast::ExpressionSelect>(e);
    if (s == nullptr) {
      auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(e);
      auto i = std::dynamic_pointer_cast<ast::ExpressionIndex>(e);
      e = u != nullptr ? u->X : i != nullptr ? i->Element : nullptr;
      continue;
    }
    e = s->Element;
    if (thisIsExact.value && isThis(s->Element)) continue;
    auto c = classWrittenThrough(path, *s);
    if (c.err) return c.err;
    if (c.value == nullptr) continue;
    auto below = allocatedClassesBelow(path, c.value);
    if (below.err) return below.err;
    if (below.value.empty()) continue;
    ast::TypePtr as;
    if (auto t = ast::ResolveExpressionType(path.scope, s->Element); t.err) {
      return t.err;
    } else if (auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(t.value)) {
      auto instance = classInstanceOf(path, pointer->Type);
      if (instance.err) return instance.err;
      as = instance.value;
    }
    auto exact = isExactlyOfClass(path, s->Element, c.value, as);
    // The receiver of a method running on the analysed object is that
    // object, made as its class, or one of its parts, each of its own class.
    const bool onObject = !path.objectFrames.empty() && path.objectFrames.back() && isThis(s->Element);
    // Parts and objects the path made as the class are of it: no question.
    auto known = knownExactlyOfClass(path, s->Element, c.value);
    if (known.err) return known.err;
    if (!onObject && !known.value) {
      auto other = clone(path);
      addConstraint(*other, NewUnary(ast::ExpressionUnaryOperatorKind::Not, exact));
      auto sat = isPathSAT(*other);
      if (sat.err) return sat.err;
      if (sat.value) {
        sendProblem(std::make_shared<errors::Problem>(internalError(errors::ErrUnsupportedAccess, target), "",
                                                      errors::ProblemSeverityUnsupported));
      }
    }
    addConstraint(path, exact);
  }
  return nullptr;
}

base::Result<ast::ExpressionPtr> quillmarkExecution::createDeclaration(Path& path, const std::string& name,
                                                                       const ast::TypePtr& typ,
                                                                       const ast::ExpressionPtr& value) {
  auto resolved = ast::resolveAllReferences(path.scope, typ, false);
  if (resolved.err) return resolved.err;
  const ast::TypePtr& t = resolved.value;
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(t);

  // A dynamic array (or a pointer to one) declared with the value of another
  // variable denotes that variable: writes through either name are seen by
  // both.
  if (auto w = std::dynamic_pointer_cast<ast::Variable>(value);
      w != nullptr && (isDynamicArrayType(t) || (pointer != nullptr && isDynamicArrayType(pointer->Type)))) {
    auto [entry, level] = path.scope.GetWithScope(nameOfSSAVariableName(w->Name));
    std::string target;
    if (entry == nullptr) base::Raise(errors::NewInternalError(errors::ErrUnknownVariable, w));
    if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(entry)) {
      target = r->Name;
    } else if (auto found = std::dynamic_pointer_cast<ast::Variable>(entry)) {
      target = found->Name;
    } else {
      base::Raise(errors::NewInternalError(errors::ErrNotAVariable, entry));
    }
    auto v = path.AddVariable(name, t);
    auto ref = std::make_shared<ast::VariableReference>();
    ref->Name = v->Name;
    ref->Type = v->Type;
    ref->Reference = target;
    ref->ScopeLevelIndex = level;
    path.scope.Set(nameOfSSAVariableName(v->Name), ref);
    return ast::ExpressionPtr(v);
  }

  ast::ExpressionPtr result;
  if (value == nullptr && pointer != nullptr) {
    auto r = path.MemoryCreate(pointer->Type, nullptr);
    path.scope.Add(name, r);
    result = r;
  } else {
    auto v = path.AddVariable(name, t);
    if (auto err = addAssignmentToVariable(path, v, value)) return err;
    if (value != nullptr) return ast::ExpressionPtr(v);
    result = v;
  }

  auto nilable = ast::IsNilable(path.scope, t);
  if (nilable.err) return nilable.err;
  if (nilable.value) {
    path.addOptimization(
        OptimizationItem{NewUnary(ast::ExpressionUnaryOperatorKind::IsNil, result), nullptr, OptimizeAssert, ""});
  }
  if (auto s = ast::ResolveStruct(path.scope, t); s.err == nullptr && s.value != nullptr) {
    auto fixed = setInvisibleAndFinalFieldsToDefaultValue(path, result);
    if (fixed.err) return fixed.err;
    if (fixed.value != nullptr) path.AddConstraint(fixed.value);
  }
  return result;
}

base::ErrorPtr quillmarkExecution::addAssignment(Path& path, const ast::ExpressionPtr& target,
                                                 const ast::ExpressionPtr& value) {
  if (auto err = path.WriteAccess(target)) return err;
  ast::VariablePtr v;
  ast::ExpressionPtr written = value;
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(target)) {
    v = path.SetVariable(referenceTargetName(*r));
  } else if (auto x = std::dynamic_pointer_cast<ast::Variable>(target)) {
    std::string f = nameOfSSAVariableName(x->Name);
    if (auto err = checkStaticFieldTarget(path, x, f)) return err;
    v = path.SetVariable(f);
  } else {
    auto current = currentTarget(path, target);
    if (current.err) return current.err;
    const ast::ExpressionPtr& target = current.value;
    noteWriteNearArrayPlaces(path, target);
    if (auto err = ensureWriteKeepsTheClass(path, target)) return err;
    auto decomposed = createAssignmentRecursive(path, target, value);
    if (decomposed.err) return decomposed.err;
    v = decomposed.value.variable;
    written = decomposed.value.value;
  }
  // An element write into an array that a field holds too is written into
  // the field: the new version stays the field's array.
  std::shared_ptr<const Path::ArrayPlace> place;
  if (std::string stored = storedArrayVersion(written); !stored.empty()) {
    if (auto found = path.arrayPlaces.Find(stored); found != nullptr && *found != nullptr) {
      const uint64_t* generation = path.arrayPlaceGenerations.Find((*found)->Key());
      if ((generation == nullptr ? 0 : *generation) == (*found)->generation) place = *found;
    }
  }
  if (auto err = addAssignmentToVariable(path, v, written)) return err;
  if (place != nullptr) {
    path.arrayPlaces.Set(v->Name, place);
    if (auto err = writeArrayPlaceBack(path, *place, v)) return err;
  }
  if (const Path::PartReceiver* part = boundPart(path, v)) return writePartBack(path, *part, v);
  return nullptr;
}

// The array version v, written through one name, is stored into the field
// that holds the same array: a new version of the object that holds it.
base::ErrorPtr quillmarkExecution::writeArrayPlaceBack(Path& path, const Path::ArrayPlace& place,
                                                       const ast::VariablePtr& v) {
  ast::NodePtr entry = path.scope.GetFromLevel(place.root, place.level);
  auto reference = std::dynamic_pointer_cast<ast::VariableReference>(entry);
  auto current = std::dynamic_pointer_cast<ast::Variable>(entry);
  auto holder = std::make_shared<ast::VariableReference>();
  holder->Name = place.root;
  holder->ScopeLevelIndex = place.level;
  if (reference != nullptr) {
    holder->Reference = reference->Reference;
    holder->Type = reference->Type;
  } else if (current != nullptr) {
    holder->Reference = current->Name;
    holder->Type = current->Type;
  } else {
    return errors::NewInternalError(errors::ErrUnknownVariable, base::MakeData(place.root));
  }
  ast::ExpressionPtr target = holder;
  for (const auto& field : place.fields) {
    auto s = std::make_shared<ast::ExpressionSelect>();
    s->Element = target;
    s->Selector = field;
    target = s;
  }
  if (auto err = refuseWriteIntoObject(path, holder)) return err;
  if (auto err = ensureWriteKeepsTheClass(path, target)) return err;
  ast::ExpressionPtr stored = v;
  for (auto e = target; e != holder;) {
    auto s = std::static_pointer_cast<ast::ExpressionSelect>(e);
    auto rebuilt = rebuildStructWithField(path, s, stored);
    if (rebuilt.err) return rebuilt.err;
    stored = rebuilt.value;
    e = s->Element;
  }
  auto root = std::make_shared<ast::Variable>();
  root->Type = holder->Type;
  if (reference != nullptr) {
    root->Name = path.ReferenceSet(*reference)->Reference;
  } else {
    root->Name = path.newSSAVariableName(place.root, true);
    path.scope.SetInLevel(place.level, place.root, root);
  }
  if (auto err = addAssignmentToVariable(path, root, stored)) return err;
  if (const Path::PartReceiver* part = boundPart(path, root)) return writePartBack(path, *part, root);
  return nullptr;
}

// The receiver of the running frame, a part of an object or the object a
// field holds, was written: its new value v is stored into the part's place
// in the object (root.@P… or root.f…), a new version of the root in the level
// that binds it; a receiver that is the calling frame's own is that frame's
// receiver anew. The stored value is
// the receiver itself, which stays exact, so it marks no copy.
base::ErrorPtr quillmarkExecution::writePartBack(Path& path, const Path::PartReceiver& part,
                                                 const ast::VariablePtr& v) {
  ast::NodePtr entry = path.scope.GetFromLevel(part.root, part.level);
  auto current = std::dynamic_pointer_cast<ast::Variable>(entry);
  auto reference = std::dynamic_pointer_cast<ast::VariableReference>(entry);
  if (reference != nullptr) {
    current = std::make_shared<ast::Variable>();
    current->Name = reference->Reference;
    current->Type = reference->Type;
  }
  if (current == nullptr) return errors::NewInternalError(errors::ErrUnknownVariable, base::MakeData(part.root));
  std::vector<std::shared_ptr<ast::ExpressionSelect>> chain;
  ast::ExpressionPtr place = current;
  for (const auto& field : part.parts) {
    auto s = std::make_shared<ast::ExpressionSelect>();
    s->Element = place;
    s->Selector = field;
    chain.push_back(s);
    place = s;
  }
  // No parts: the receiver is the calling frame's own receiver (a method
  // run on itself), which takes the new value as a whole.
  if (!chain.empty()) {
    if (auto err = ensureWriteKeepsTheClass(path, place)) return err;
  }
  ast::ExpressionPtr stored = v;
  for (auto s = chain.rbegin(); s != chain.rend(); ++s) {
    auto rebuilt = rebuildStructWithField(path, *s, stored);
    if (rebuilt.err) return rebuilt.err;
    stored = rebuilt.value;
  }
  auto root = std::make_shared<ast::Variable>();
  root->Type = current->Type;
  if (reference != nullptr) {
    root->Name = path.ReferenceSet(*reference)->Reference;
  } else {
    root->Name = path.newSSAVariableName(part.root, true);
    path.scope.SetInLevel(part.level, part.root, root);
  }
  const bool* receiverShared = path.sharedObjects.Find(part.receiver);
  const bool keep = receiverShared != nullptr && *receiverShared;
  auto err = addAssignmentToVariable(path, root, stored);
  path.sharedObjects.Set(part.receiver, keep);
  if (err != nullptr || part.outer == nullptr) return err;
  return writePartBack(path, *part.outer, root);
}

base::Result<quillmarkExecution::Resolved> quillmarkExecution::resolveExpression(Path& path, const ast::NodePtr& e) {
  if (e == nullptr) return base::ErrorPtr(errors::NewInternalError(errors::ErrUnsupportedAccess));
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(e)) {
    auto v = path.ReferenceResolve(*r);
    auto t = ast::resolveAllReferences(path.scope, r->Type, true);
    if (t.err) return t.err;
    return Resolved{v, t.value};
  }
  auto x = std::dynamic_pointer_cast<ast::Expression>(e);
  if (x == nullptr) return base::ErrorPtr(errors::NewInternalError(errors::ErrUnsupportedAccess, e));
  auto typ = x->ExpressionType(path.scope);
  if (typ.err) return typ.err;
  auto t = ast::resolveAllReferences(path.scope, typ.value, true);
  if (t.err) return t.err;
  return Resolved{x, t.value};
}

}  // namespace quillmark::symbolicexecution
