// The class rules of the engine (see class_hierarchy.h).
#include "symbolicexecution/class_hierarchy.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/ast/builders.h"
#include "model/ast/getter_setter.h"
#include "model/ast/names.h"
#include "model/ast/package.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/smtlib_types.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;
using UOp = ast::ExpressionUnaryOperatorKind;

namespace {

// Whether a class between sub (included) and c (excluded) declares a method
// of that short name, which a call on a sub object would run instead.
base::Result<bool> overriddenBelow(Path& path, const ast::TypeStructPtr& sub, const ast::TypeStructPtr& c,
                                   const std::string& method) {
  for (ast::TypeStructPtr s = sub; s != nullptr && s->Name != c->Name;) {
    for (const auto& f : s->Methods(path.scope)) {
      if (f != nullptr && ast::FunctionName(f->Name) == method) return true;
    }
    ast::TypeStructPtr parent;
    for (const auto& entry : s->Inherits) {
      auto p = ast::ResolveStruct(path.scope, entry);
      if (p.err) return p.err;
      if (p.value != nullptr && !p.value->IsInterface()) parent = p.value;
    }
    s = parent;
  }
  return false;
}

// Whether an interface that s or one of its ancestors implements, other
// than owner, declares a method of that short name (a more specific default
// than owner's, or an abstract redeclaration a class must implement).
base::Result<bool> anotherInterfaceDeclares(ast::Scope& scope, const ast::TypeStructPtr& s, const std::string& owner,
                                            const std::string& method, int depth) {
  if (s == nullptr || depth > 32) return depth > 32;
  for (const auto& entry : s->Inherits) {
    auto p = ast::ResolveStruct(scope, entry);
    if (p.err) return p.err;
    if (p.value == nullptr) continue;
    if (p.value->IsInterface() && p.value->Name != owner) {
      for (const auto& f : p.value->Methods(scope)) {
        if (f != nullptr && ast::FunctionName(f->Name) == method) return true;
      }
    }
    auto deeper = anotherInterfaceDeclares(scope, p.value, owner, method, depth + 1);
    if (deeper.err || deeper.value) return deeper;
  }
  return false;
}

// e without the nil check the translation puts around a dereferenced value.
ast::ExpressionPtr withoutNilCheck(const ast::ExpressionPtr& e) {
  auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(e);
  return u != nullptr && u->Operator == ast::ExpressionUnaryOperatorKind::EnsureNotNil ? u->X : e;
}

}  // namespace

// ---- Which classes a pointer may hold ----

base::Result<std::vector<ast::TypeStructPtr>> allocatedClassesBelow(Path& path, const ast::TypeStructPtr& c) {
  std::vector<ast::TypeStructPtr> found;
  const uint64_t* count = path.ssaCount.Find("@m");
  for (uint64_t i = 0; count != nullptr && i < *count; ++i) {
    auto typed = std::dynamic_pointer_cast<ast::Expression>(path.scope.GetFromLevel("@m_" + std::to_string(i), 0));
    if (typed == nullptr) continue;
    auto t = typed->ExpressionType(path.scope);
    if (t.err) return t.err;
    auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(t.value);
    if (pointer == nullptr) continue;
    auto below = ast::ResolveReferencesAndAliases(path.scope, pointer->Type);
    if (below.err) return below.err;
    auto d = std::dynamic_pointer_cast<ast::TypeStruct>(below.value);
    if (d == nullptr || d->Name == c->Name) continue;
    auto inherits = ast::Inherits(path.scope, d, c);
    if (inherits.err) return inherits.err;
    if (inherits.value) found.push_back(d);
  }
  return found;
}

namespace {

// Whether an object of a class below c that the path allocated would run
// its own declaration of method instead of c's.
base::Result<bool> overriddenByAllocated(Path& path, const ast::TypeStructPtr& c, const std::string& method) {
  auto below = allocatedClassesBelow(path, c);
  if (below.err) return below.err;
  for (const auto& sub : below.value) {
    auto overridden = overriddenBelow(path, sub, c, method);
    if (overridden.err || overridden.value) return overridden;
  }
  return false;
}

// A registered class that can hold an object of its own: no interface and
// no generic class.
struct plainClass {
  ast::TypePtr type;
  std::shared_ptr<ast::TypeStruct> s;
};

// The path's registered plain classes, each once; those whose type
// identifiers are in skipped are left out.
base::Result<std::vector<plainClass>> plainRegisteredClasses(Path& path, std::set<std::string> skipped) {
  std::vector<plainClass> out;
  for (const auto& u : path.typesSorted.Items()) {
    auto r = ast::ResolveReferencesAndAliases(path.scope, u);
    if (r.err) return r.err;
    auto s = std::dynamic_pointer_cast<ast::TypeStruct>(r.value);
    if (s == nullptr || s->IsInterface() || !s->TypeParameters.empty() ||
        !skipped.insert(smtLibv2TypeIDString(u)).second) {
      continue;
    }
    out.push_back({u, s});
  }
  return out;
}

}  // namespace

base::Result<std::vector<ast::TypePtr>> smtLibv2RegisteredSubclasses(Path& path, const ast::TypePtr& typ) {
  std::vector<ast::TypePtr> found;
  auto resolved = ast::ResolveReferencesAndAliases(path.scope, typ);
  if (resolved.err) return resolved.err;
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(resolved.value);
  if (pointer == nullptr) return found;
  auto boxed = smtLibv2PointerIsBoxed(path, pointer);
  if (boxed.err) return boxed.err;
  auto pointee = ast::ResolveReferencesAndAliases(path.scope, pointer->Type);
  if (pointee.err) return pointee.err;
  if (boxed.value) return found;
  auto parent = std::dynamic_pointer_cast<ast::TypeStruct>(pointee.value);
  if (parent != nullptr && parent->IsInterface()) return found;
  if (parent == nullptr) {
    auto instance = classInstanceOf(path, pointee.value);
    if (instance.err) return instance.err;
    if (instance.value == nullptr) return found;
    // A class whose part of the generic class is an instance the taken one
    // admits (a Builder extending AbstractBuilder<Hex, Builder> where
    // AbstractBuilder<?, ?> or AbstractBuilder<Hex, Builder> is taken).
    auto classes = plainRegisteredClasses(path, {smtLibv2TypeIDString(typ)});
    if (classes.err) return classes.err;
    for (const auto& c : classes.value) {
      auto part = instancePart(path, c.type, *c.s, *instance.value, smt::Atom("o"));
      if (part.err) return part.err;
      if (part.value.term != nullptr) found.push_back(c.type);
    }
    return found;
  }
  std::set<std::string> seen{smtLibv2TypeIDString(typ)};
  for (const auto& u : path.typesSorted.Items()) {
    auto r = ast::ResolveReferencesAndAliases(path.scope, u);
    if (r.err) return r.err;
    auto s = std::dynamic_pointer_cast<ast::TypeStruct>(r.value);
    if (s == nullptr || s->IsInterface() || !seen.insert(smtLibv2TypeIDString(u)).second) continue;
    auto inherits = ast::Inherits(path.scope, u, pointer->Type);
    if (inherits.err) return inherits.err;
    if (inherits.value) found.push_back(u);
  }
  return found;
}

// ---- Instances of generic classes ----

base::Result<ast::TypeGenericInstancePtr> classInstanceOf(Path& path, const ast::TypePtr& pointee) {
  auto r = ast::ResolveReferencesAndAliases(path.scope, pointee);
  if (r.err) return r.err;
  auto instance = std::dynamic_pointer_cast<ast::TypeGenericInstance>(r.value);
  if (instance == nullptr || instance->IsRaw) return ast::TypeGenericInstancePtr();
  auto generic = ast::ResolveStruct(path.scope, instance->Type);
  if (generic.err) return generic.err;
  if (generic.value == nullptr || generic.value->IsInterface()) return ast::TypeGenericInstancePtr();
  return instance;
}

base::Result<InstancePart> instancePart(Path& path, const ast::TypePtr& owner, ast::TypeStruct& ownerStruct,
                                        ast::TypeGenericInstance& wildcard, const smt::TermPtr& object) {
  auto generic = ast::ResolveStruct(path.scope, wildcard.Type);
  if (generic.err) return generic.err;
  for (const auto& field : ownerStruct.Fields(path.scope)) {
    if (!ast::IsInheritedFieldName(field->Name)) continue;
    auto f = ast::resolveAllReferences(path.scope, field->Type, true);
    if (f.err) return f.err;
    auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(f.value);
    if (pointer == nullptr) continue;
    auto part = smt::List(smtLibv2FieldPointerContents, smtLibv2FieldAccess(owner, field->Name, object));
    if (auto instance = std::dynamic_pointer_cast<ast::TypeGenericInstance>(pointer->Type)) {
      // Only the generic class itself: the parts above an instance hold
      // types its arguments bind, which this walk does not follow.
      auto s = ast::ResolveStruct(path.scope, instance->Type);
      if (s.err) return s.err;
      if (s.value == nullptr || s.value->Name != generic.value->Name) continue;
      auto matching = wildcard.IsMatchingType(path.scope, instance);
      if (matching.err) return matching.err;
      if (!matching.value) continue;
      return InstancePart{part, instance};
    }
    auto parent = std::dynamic_pointer_cast<ast::TypeStruct>(pointer->Type);
    if (parent == nullptr || parent->IsInterface() || !parent->TypeParameters.empty()) continue;
    auto deeper = instancePart(path, parent, *parent, wildcard, part);
    if (deeper.err || deeper.value.term != nullptr) return deeper;
  }
  return InstancePart{};
}

// ---- Field reads ----

base::Result<smt::TermPtr> ancestorPart(Path& path, const ast::TypePtr& owner, const ast::TypeStruct& ownerStruct,
                                        const std::string& ancestor, const smt::TermPtr& object) {
  for (const auto& entry : ownerStruct.Inherits) {
    auto r = ast::ResolveReferencesAndPointers(path.scope, entry);
    if (r.err) return r.err;
    auto parent = std::dynamic_pointer_cast<ast::TypeStruct>(r.value);
    if (parent == nullptr || parent->IsInterface()) continue;
    auto part = smt::List(smtLibv2FieldPointerContents,
                          smtLibv2FieldAccess(owner, ast::InheritedFieldName(parent->Name), object));
    if (parent->Name == ancestor) return part;
    auto deeper = ancestorPart(path, parent, *parent, ancestor, part);
    if (deeper.err || deeper.value != nullptr) return deeper;
  }
  return smt::TermPtr();
}

base::Result<smt::TermPtr> selectThroughObjectClass(Path& path, const ast::TypePtr& pointerType,
                                                    const ast::TypePtr& structType, const std::string& selector,
                                                    const smt::TermPtr& object, smt::TermPtr own) {
  auto below = smtLibv2RegisteredSubclasses(path, pointerType);
  if (below.err) return below.err;
  smt::TermPtr term = std::move(own);
  if (auto instance = std::dynamic_pointer_cast<ast::TypeGenericInstance>(structType)) {
    // The part is an instance of the generic class with the arguments its
    // subclass binds: its own constructor's selector reads it.
    for (auto u = below.value.rbegin(); u != below.value.rend(); ++u) {
      auto sub = ast::ResolveStruct(path.scope, *u);
      if (sub.err) return sub.err;
      auto part = instancePart(path, *u, *sub.value, *instance, object);
      if (part.err) return part.err;
      if (part.value.term == nullptr) return internalError(errors::ErrUnsupportedType, *u);
      term = smt::If(smtLibv2IsType(*u, object), smtLibv2FieldAccess(part.value.type, selector, part.value.term), term);
    }
    return term;
  }
  const auto& structure = dynamic_cast<const ast::TypeStruct&>(*structType);
  for (auto u = below.value.rbegin(); u != below.value.rend(); ++u) {
    auto sub = ast::ResolveReferencesAndAliases(path.scope, *u);
    if (sub.err) return sub.err;
    auto subStruct = std::dynamic_pointer_cast<ast::TypeStruct>(sub.value);
    if (subStruct == nullptr) continue;
    auto part = ancestorPart(path, *u, *subStruct, structure.Name, object);
    if (part.err) return part.err;
    if (part.value == nullptr) continue;
    term = smt::If(smtLibv2IsType(*u, object), smtLibv2FieldAccess(structType, selector, part.value), term);
  }
  return term;
}

// ---- Field writes ----

base::Result<ast::TypeStructPtr> classWrittenThrough(Path& path, const ast::ExpressionSelect& s) {
  auto t = ast::ResolveExpressionType(path.scope, s.Element);
  if (t.err) return t.err;
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(t.value);
  if (pointer == nullptr) return ast::TypeStructPtr();
  auto to = ast::ResolveReferencesAndAliases(path.scope, pointer->Type);
  if (to.err) return to.err;
  auto c = std::dynamic_pointer_cast<ast::TypeStruct>(to.value);
  if (c == nullptr) {
    // An instance of a generic class may hold an object of any subclass of
    // its class, as the class itself would.
    auto instance = classInstanceOf(path, to.value);
    if (instance.err) return instance.err;
    if (instance.value == nullptr) return ast::TypeStructPtr();
    return ast::ResolveStruct(path.scope, instance.value->Type);
  }
  if (c->IsInterface()) return ast::TypeStructPtr();
  return c;
}

base::Result<bool> thisIsOfItsOwnClass(Path& path) {
  auto running = path.scope.Function();
  if (running.err) return running.err;
  const auto& f = running.value;
  return f != nullptr && (f->IsConstructor() || ast::IsShadowConstructorName(f->Name) || f->IsInitializer());
}

bool isThis(const ast::ExpressionPtr& e) {
  std::string name;
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(e)) name = v->Name;
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(e)) name = r->Name;
  return name.rfind("this_", 0) == 0 && name.find('_', 5) == std::string::npos;
}

ast::ExpressionPtr isExactlyOfClass(Path& path, const ast::ExpressionPtr& element, const ast::TypeStructPtr& c,
                                    const ast::TypePtr& as) {
  auto rebuilt = std::make_shared<ast::LiteralComposite>();
  rebuilt->Type = as != nullptr ? as : c;
  for (const auto& f : c->Fields(path.scope)) {
    auto keep = std::make_shared<ast::ExpressionSelect>();
    keep->Element = element;
    keep->Selector = f->Name;
    rebuilt->Values.push_back(keep);
  }
  return NewBinary(ast::ExpressionBinaryOperatorKind::Equal,
                   NewUnary(ast::ExpressionUnaryOperatorKind::Dereference, element), rebuilt);
}

namespace {

// Whether a and b name the same value: one node, versions of one variable,
// or the same selection on such.
bool sameOperand(const ast::ExpressionPtr& a, const ast::ExpressionPtr& b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr || a->KindId() != b->KindId()) return false;
  switch (a->KindId()) {
    case ast::NodeKind::Variable:
      return dynamic_cast<const ast::Variable&>(*a).Name == dynamic_cast<const ast::Variable&>(*b).Name;
    case ast::NodeKind::VariableReference:
      return dynamic_cast<const ast::VariableReference&>(*a).Reference ==
             dynamic_cast<const ast::VariableReference&>(*b).Reference;
    case ast::NodeKind::ExpressionSelect: {
      const auto& x = dynamic_cast<const ast::ExpressionSelect&>(*a);
      const auto& y = dynamic_cast<const ast::ExpressionSelect&>(*b);
      return x.Selector == y.Selector && sameOperand(x.Element, y.Element);
    }
    default:
      return false;
  }
}

}  // namespace

// The comparison (* p) == C{p.f, …} holds exactly when the object p points
// to has C's constructor: its own fields always equal themselves.
bool isClassTest(const ast::ExpressionBinary& b) {
  auto object = std::dynamic_pointer_cast<ast::ExpressionUnary>(b.X);
  auto rebuilt = std::dynamic_pointer_cast<ast::LiteralComposite>(b.Y);
  if (object == nullptr || object->Operator != UOp::Dereference || rebuilt == nullptr) return false;
  for (const auto& v : rebuilt->Values) {
    auto field = std::dynamic_pointer_cast<ast::ExpressionSelect>(v);
    if (field == nullptr || !sameOperand(field->Element, object->X)) return false;
  }
  return true;
}

namespace {

// The class the path made the memory object named object as, exactly
// (Path::exactObjects), type being its pointer's type; null when the path
// did not make it or the type names no class.
base::Result<ast::TypeStructPtr> classMadeExactly(Path& path, const std::string& object, const ast::TypePtr& type) {
  const bool* exact = path.exactObjects.Find(object);
  if (exact == nullptr || !*exact) return ast::TypeStructPtr{};
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(type);
  if (pointer == nullptr) return ast::TypeStructPtr{};
  return ast::ResolveStruct(path.scope, pointer->Type);
}

// Whether the path made the memory object named object exactly as the class
// called className.
base::Result<bool> madeExactlyAs(Path& path, const std::string& object, const ast::TypePtr& type,
                                 const std::string& className) {
  auto made = classMadeExactly(path, object, type);
  if (made.err) return made.err;
  return made.value != nullptr && made.value->Name == className;
}

}  // namespace

base::Result<bool> valueIsExactlyOfClass(Path& path, const ast::ExpressionPtr& element, const ast::TypeStruct& c) {
  ast::ExpressionPtr e = withoutNilCheck(element);
  if (e == nullptr) return false;
  // A part holds the fields its class declares and is made as that class.
  if (auto part = std::dynamic_pointer_cast<ast::ExpressionSelect>(e)) return ast::IsInheritedFieldName(part->Selector);
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(e)) {
    const bool* part = path.partVersions.Find(v->Name);
    return part != nullptr && *part;
  }
  auto r = std::dynamic_pointer_cast<ast::VariableReference>(e);
  if (r == nullptr || r->ScopeLevelIndex != 0) return false;
  return madeExactlyAs(path, nameOfSSAVariableName(r->Reference), r->Type, c.Name);
}

base::Result<bool> knownExactlyOfClass(Path& path, const ast::ExpressionPtr& element, const ast::TypeStructPtr& c) {
  if (element == nullptr || c == nullptr) return false;
  auto known = valueIsExactlyOfClass(path, element, *c);
  if (known.err || known.value) return known;
  ast::ExpressionPtr e = withoutNilCheck(element);
  // The receiver of a method that runs on a part is that part.
  if (isThis(e) && !path.partFrames.empty() && path.partFrames.back() != nullptr) return true;
  // An object the path made, through a copy of its pointer: its memory
  // object's type names its class.
  std::string object;
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(e)) {
    if (const std::string* origin = path.madeObjectOrigins.Find(v->Name)) object = *origin;
  }
  if (object.empty()) return false;
  ast::TypePtr type;
  ast::NodePtr entry = path.scope.GetFromLevel(object, 0);
  if (auto m = std::dynamic_pointer_cast<ast::Variable>(entry)) type = m->Type;
  if (auto m = std::dynamic_pointer_cast<ast::VariableReference>(entry)) type = m->Type;
  return madeExactlyAs(path, object, type, c->Name);
}

// ---- Method calls ----

bool onInheritedPart(const ast::ExpressionPtr& receiver) {
  auto part = std::dynamic_pointer_cast<ast::ExpressionSelect>(withoutNilCheck(receiver));
  return part != nullptr && ast::IsInheritedFieldName(part->Selector);
}

base::Result<bool> callMayRunAnOverride(Path& path, const ast::ExpressionPtr& receiver, const ast::Function& callee) {
  if (callee.Modifier.IsStatic()) return false;
  if (callee.Modifier.IsPrivate()) {
    // The members of a private class carry its visibility: such a method
    // may be one Java overrides, and is taken as one.
    if (callee.Receiver == nullptr) return false;
    auto owner = ast::ResolveStruct(path.scope, callee.Receiver->Type);
    if (owner.err) return owner.err;
    if (owner.value == nullptr || !owner.value->IsPrivate()) return false;
  }
  const std::string method = ast::FunctionName(callee.Name);
  if (method.rfind("@@", 0) == 0) return false;
  if (onInheritedPart(receiver)) return false;
  auto t = ast::ResolveExpressionType(path.scope, receiver);
  if (t.err) return t.err;
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(t.value);
  if (pointer == nullptr) return false;
  auto to = ast::ResolveReferencesAndAliases(path.scope, pointer->Type);
  if (to.err) return to.err;
  auto c = std::dynamic_pointer_cast<ast::TypeStruct>(to.value);
  if (c == nullptr) {
    auto instance = classInstanceOf(path, to.value);
    if (instance.err) return instance.err;
    if (instance.value == nullptr) return false;
    auto generic = ast::ResolveStruct(path.scope, instance.value->Type);
    if (generic.err) return generic.err;
    c = generic.value;
  }
  if (c == nullptr || c->IsInterface()) return false;
  return overriddenByAllocated(path, c, method);
}

namespace {

// What a method run on a part of an object does with its receiver.
enum class ReceiverUse {
  Kept,      // only its fields are read and written and its methods called
  Returned,  // also given back as the result, on every return
  LetOut,    // used as a value otherwise: compared, passed, stored
};

using Uses = std::map<const ast::Function*, ReceiverUse>;

base::Result<ReceiverUse> receiverUseOf(Path& path, const ast::Function& f, Uses& known);

// The class of the part that element, self or a chain of "@" parent fields
// from self, stands for; null where element is neither.
base::Result<ast::TypeStructPtr> partClass(Path& path, const ast::ExpressionPtr& element, const std::string& self,
                                           const ast::TypeStructPtr& owner) {
  auto e = withoutNilCheck(element);
  if (auto* id = dynamic_cast<const ast::Identifier*>(e.get()); id != nullptr && id->Name == self) return owner;
  if (auto* v = dynamic_cast<const ast::Variable*>(e.get()); v != nullptr && v->Name == self) return owner;
  auto select = std::dynamic_pointer_cast<ast::ExpressionSelect>(e);
  if (select == nullptr || !ast::IsInheritedFieldName(select->Selector)) return ast::TypeStructPtr();
  auto below = partClass(path, select->Element, self, owner);
  if (below.err || below.value == nullptr) return below;
  for (const auto& field : below.value->Fields(path.scope)) {
    if (field->Name != select->Selector) continue;
    auto s = ast::ResolveStruct(path.scope, field->Type);
    if (s.err) return s.err;
    return s.value;
  }
  return ast::TypeStructPtr();
}

// The use of the receiver by the methods of that short name a call on a
// part of class c may run: the first that lets it out, else Returned where
// every one returns it, else Kept. Overloads that disagree let it out.
base::Result<ReceiverUse> useOfMethodsNamed(Path& path, const ast::TypeStructPtr& c, const std::string& name,
                                            Uses& known) {
  auto methods = c->MethodsWithInherited(path.scope);
  if (methods.err) return methods.err;
  size_t returned = 0;
  size_t found = 0;
  for (const auto& m : methods.value) {
    if (m == nullptr || ast::SplitMangledName(ast::FunctionName(m->Name)) != name) continue;
    auto use = receiverUseOf(path, *m, known);
    if (use.err) return use.err;
    if (use.value == ReceiverUse::LetOut) return use.value;
    ++found;
    if (use.value == ReceiverUse::Returned) ++returned;
  }
  if (returned == 0) return ReceiverUse::Kept;
  return returned == found ? ReceiverUse::Returned : ReceiverUse::LetOut;
}

// A method a class inherits runs on the object's part of the declaring
// class: there the receiver is the part, where Java has the object itself.
// Reading and writing its fields and calling its methods agree with Java;
// the receiver as a value is another reference than the program's. The one
// use the call can mend is a method that gives its receiver back on every
// return (this, (B) this, or the result of such a method called on this or
// on a part of it: the self-typed builder's setters): the call's result is
// then the object itself. Such a result kept by the method otherwise
// (stored, passed, compared) lets the receiver out.
base::Result<ReceiverUse> receiverUseOf(Path& path, const ast::Function& f, Uses& known) {
  if (f.Receiver == nullptr || f.Body == nullptr) return ReceiverUse::Kept;
  if (auto it = known.find(&f); it != known.end()) return it->second;
  // A method met again on its own call chain: its other uses decide.
  known[&f] = ReceiverUse::Kept;
  const std::string& self = f.Receiver->Name;
  auto owner = ast::ResolveStruct(path.scope, f.Receiver->Type);
  if (owner.err) return owner.err;
  auto named = [&](const ast::ExpressionPtr& n) {
    if (auto* id = dynamic_cast<const ast::Identifier*>(n.get())) return id->Name == self;
    if (auto* v = dynamic_cast<const ast::Variable*>(n.get())) return v->Name == self;
    return false;
  };
  size_t uses = 0;
  size_t selected = 0;
  size_t returns = 0;
  size_t returnedSelf = 0;
  std::set<std::string> selectors;
  // Calls on the receiver or on a part of it: the call, its part's class and
  // the method's short name.
  struct CallOnSelf {
    const ast::Node* call;
    ast::TypeStructPtr part;
    std::string name;
  };
  std::vector<CallOnSelf> calls;
  // Where a returned receiver may go: a return's value (given back in turn)
  // or a call standing as a statement (its result dropped).
  std::set<const ast::Node*> returnedValues;
  std::set<const ast::Node*> dropped;
  base::ErrorPtr failure;
  auto err = ast::Walk(
      f.Body, nullptr, false, [&](ast::Scope*, const ast::NodePtr& n) -> std::pair<bool, base::ErrorPtr> {
        if (auto* select = dynamic_cast<const ast::ExpressionSelect*>(n.get());
            select != nullptr && named(withoutNilCheck(select->Element))) {
          ++selected;
          selectors.insert(ast::SplitMangledName(select->Selector));
        }
        if (auto* id = dynamic_cast<const ast::Identifier*>(n.get()); id != nullptr && id->Name == self) ++uses;
        if (auto* v = dynamic_cast<const ast::Variable*>(n.get()); v != nullptr && v->Name == self) ++uses;
        // Nil tests and assumptions on the receiver do not let it out; a nil
        // check only as the base of a selection (counted there).
        if (auto* u = dynamic_cast<const ast::ExpressionUnary*>(n.get()); u != nullptr && named(u->X)) {
          using K = ast::ExpressionUnaryOperatorKind;
          if (u->Operator == K::NeverNil || u->Operator == K::IsNil) ++selected;
        }
        if (auto* r = dynamic_cast<const ast::StatementReturn*>(n.get())) {
          ++returns;
          if (r->Returns.size() == 1) {
            auto value = withoutNilCheck(r->Returns[0]);
            returnedValues.insert(value.get());
            if (auto* cast = dynamic_cast<const ast::ExpressionCast*>(value.get())) value = withoutNilCheck(cast->X);
            if (named(value)) {
              ++selected;
              ++returnedSelf;
            }
          }
        }
        if (auto* block = dynamic_cast<const ast::StatementBlock*>(n.get())) {
          for (const auto& statement : block->List) dropped.insert(statement.get());
        }
        if (auto* call = dynamic_cast<const ast::Call*>(n.get())) {
          if (auto method = std::dynamic_pointer_cast<ast::ExpressionSelect>(call->Function)) {
            auto part = partClass(path, method->Element, self, owner.value);
            if (part.err && failure == nullptr) failure = part.err;
            if (part.value != nullptr) {
              calls.push_back({n.get(), part.value, ast::SplitMangledName(method->Selector)});
            }
          }
        }
        return {true, nullptr};
      });
  if (err) return err;
  if (failure) return failure;
  auto decided = [&](ReceiverUse use) {
    known[&f] = use;
    return use;
  };
  if (uses > selected) return decided(ReceiverUse::LetOut);
  for (const auto& c : calls) {
    auto use = useOfMethodsNamed(path, c.part, c.name, known);
    if (use.err) return use.err;
    if (use.value == ReceiverUse::LetOut) return decided(ReceiverUse::LetOut);
    if (use.value != ReceiverUse::Returned) continue;
    if (returnedValues.count(c.call) != 0) {
      ++returnedSelf;
    } else if (dropped.count(c.call) == 0) {
      return decided(ReceiverUse::LetOut);
    }
  }
  // Methods called on the receiver through another form than a call
  // (a method value): their own uses count.
  if (!selectors.empty()) {
    for (const auto& name : selectors) {
      auto use = useOfMethodsNamed(path, owner.value, name, known);
      if (use.err) return use.err;
      if (use.value == ReceiverUse::LetOut) return decided(ReceiverUse::LetOut);
    }
  }
  if (returnedSelf == 0) return decided(ReceiverUse::Kept);
  return decided(returnedSelf == returns ? ReceiverUse::Returned : ReceiverUse::LetOut);
}

}  // namespace

base::Result<bool> letsReceiverOut(Path& path, const ast::Function& f) {
  Uses known;
  auto use = receiverUseOf(path, f, known);
  if (use.err) return use.err;
  return use.value == ReceiverUse::LetOut;
}

base::Result<bool> returnsItsReceiver(Path& path, const ast::Function& f) {
  Uses known;
  auto use = receiverUseOf(path, f, known);
  if (use.err) return use.err;
  return use.value == ReceiverUse::Returned;
}

// ---- Methods of abstract classes ----

namespace {

// The class c extends (interfaces aside), or null.
base::Result<ast::TypeStructPtr> superclassOf(ast::Scope& scope, const ast::TypeStructPtr& c) {
  for (const auto& entry : c->Inherits) {
    auto p = ast::ResolveStruct(scope, entry);
    if (p.err) return p.err;
    if (p.value != nullptr && !p.value->IsInterface()) return p.value;
  }
  return ast::TypeStructPtr();
}

// The instance method an object of class c runs for a call of callee: the
// first declaration of that overload name met from c upwards, or null.
// Private methods are never overridden, and a package-private one only from
// its own package. An abstract callee is never private in the source: the
// members of a private class carry its visibility, so there a private
// method of that name is its implementation.
base::Result<ast::FunctionPtr> resolveMethod(ast::Scope& scope, ast::TypeStructPtr c, const ast::Function& callee) {
  const bool implementation = callee.IsAbstract();
  const std::string method = ast::FunctionName(callee.Name);
  const bool packageOnly = callee.IsPackagePrivate() && !callee.IsVisibleInChildTypes();
  const std::string package = ast::SymbolPackageAndRootClassName(callee.Name).first;
  while (c != nullptr) {
    for (const auto& f : c->Methods(scope)) {
      if (f == nullptr || f->Receiver == nullptr || f->IsStatic() || f->IsConstructor()) continue;
      if (f->IsPrivate() && !implementation) continue;
      if (ast::FunctionName(f->Name) != method) continue;
      if (packageOnly && ast::SymbolPackageAndRootClassName(f->Name).first != package) continue;
      return f;
    }
    auto p = superclassOf(scope, c);
    if (p.err) return p.err;
    c = p.value;
  }
  return ast::FunctionPtr();
}

bool sameFunction(const ast::FunctionPtr& a, const ast::FunctionPtr& b) {
  return a == b || (a != nullptr && b != nullptr && !a->Name.empty() && a->Name == b->Name);
}

// The type arguments a concrete class sub gives the type parameters of its
// ancestor top, each resolved (Builder extends AbstractBuilder<Hex, Builder>
// gives Hex and Builder; a chain of generic classes passes its arguments on).
// Nothing when sub has type parameters of its own, or a class on the way is
// extended raw: the forwarder could not bind them.
struct AncestorArguments {
  bool bound = false;
  ast::Types arguments;
};
base::Result<AncestorArguments> ancestorArguments(ast::Scope& scope, ast::TypeStructPtr sub,
                                                  const ast::TypeStructPtr& top) {
  AncestorArguments out;
  if (!sub->TypeParameters.empty()) return out;
  const int level = scope.CurrentScopeLevel();
  struct Restore {
    ast::Scope& scope;
    int level;
    ~Restore() { scope.PopToScopeLevel(level); }
  } restore{scope, level};
  while (sub != nullptr && sub->Name != top->Name) {
    ast::TypePtr parent;
    ast::TypeStructPtr parentClass;
    for (const auto& entry : sub->Inherits) {
      auto p = ast::ResolveStruct(scope, entry);
      if (p.err) return p.err;
      if (p.value != nullptr && !p.value->IsInterface()) {
        parent = entry;
        parentClass = p.value;
        break;
      }
    }
    if (parentClass == nullptr) return out;
    if (!parentClass->TypeParameters.empty()) {
      auto found = ast::ResolveGenericInstanceAndStruct(scope, parent);
      if (found.err) return found.err;
      const auto& instance = found.instance;
      if (instance == nullptr || instance->IsRaw) return out;
      // Each level binds its class's parameters to the arguments resolved
      // with the levels below it, so the next extends clause reads them.
      if (auto err = instance->ScopeVisit(scope)) return err;
    }
    sub = parentClass;
  }
  if (sub == nullptr) return out;
  for (const auto& p : top->TypeParameters) {
    if (p == nullptr) return out;
    auto reference = std::make_shared<ast::TypeReference>();
    reference->Name = p->Name;
    auto r = ast::Resolve(scope, reference);
    if (r.err) return r.err;
    out.arguments.push_back(r.value);
  }
  out.bound = true;
  return out;
}

// t with the type parameters of top replaced by the arguments sub gives
// them (a parameter C of the inherited setter becomes Base16).
base::Result<ast::TypePtr> boundType(ast::Scope& scope, const ast::TypeStructPtr& top, const ast::Types& arguments,
                                     const ast::TypePtr& t) {
  if (t == nullptr || top->TypeParameters.empty()) return t;
  const int level = scope.CurrentScopeLevel();
  scope.Push();
  for (size_t i = 0; i < top->TypeParameters.size() && i < arguments.size(); ++i) {
    const std::string& name = top->TypeParameters[i]->Name;
    if (scope.GetLocal(name) != nullptr) scope.UnsafeRemoveLocal(name);
    scope.Add(name, arguments[i]);
  }
  ast::TypePtr written = t;
  if (auto p = std::dynamic_pointer_cast<ast::TypeGenericParameter>(t)) {
    auto reference = std::make_shared<ast::TypeReference>();
    reference->Name = p->Name;
    written = reference;
  } else {
    written = ast::ReplaceTypeParametersWithReferences(t);
  }
  auto r = ast::Resolve(scope, written);
  scope.PopToScopeLevel(level);
  return r;
}

// Whether an override's parameters and results have the callee's types, in
// the path's current scope (a covariant result of another class does not).
base::Result<bool> sameParameterAndResultTypes(Path& path, const ast::Function& target, const ast::Function& callee) {
  if (target.Parameters.size() != callee.Parameters.size() || target.Returns.size() != callee.Returns.size()) {
    return false;
  }
  for (size_t i = 0; i < target.Parameters.size() + target.Returns.size(); ++i) {
    const bool parameter = i < target.Parameters.size();
    const auto& t = parameter ? target.Parameters[i] : target.Returns[i - target.Parameters.size()];
    const auto& c = parameter ? callee.Parameters[i] : callee.Returns[i - target.Parameters.size()];
    if (t == nullptr || c == nullptr) return false;
    auto rt = ast::resolveAllReferences(path.scope, t->Type, false);
    if (rt.err) return rt.err;
    auto rc = ast::resolveAllReferences(path.scope, c->Type, false);
    if (rc.err) return rc.err;
    if (rt.value == nullptr || rc.value == nullptr || rt.value->Compare(rc.value.get()) != 0) return false;
  }
  return true;
}

}  // namespace

base::Result<InheritedEntry> inheritedEntry(ast::Scope& scope, const ast::TypeStructPtr& abstractClass,
                                            const ast::FunctionPtr& method) {
  InheritedEntry entry;
  const std::string name = ast::FunctionName(method->Name);
  if (method->TypeParameters.size() > abstractClass->TypeParameters.size()) {
    entry.refusal =
        "an instance method of an abstract class, generic or with type parameters of its own: reached "
        "through its subclasses";
    return entry;
  }
  // The classes of the abstract class's own package: a test in that package
  // can make them and call the method on them. The analysis scope binds the
  // project's classes by their qualified names.
  const std::string package = ast::SymbolPackageAndRootClassName(abstractClass->Name).first;
  std::map<std::string, ast::TypeStructPtr> byName;
  std::function<void(const ast::NodeList<ast::Declaration>&)> collect = [&](const auto& declarations) {
    for (const auto& d : declarations) {
      auto c = std::dynamic_pointer_cast<ast::TypeStruct>(d);
      if (c == nullptr) continue;
      byName.emplace(c->Name, c);
      collect(c->Declarations);
    }
  };
  for (const auto& level : scope.Scopes) {
    for (const ast::ScopeLevel::EntryMap* entries :
         std::initializer_list<const ast::ScopeLevel::EntryMap*>{level.Entries.get(), level.Packages.get()}) {
      if (entries == nullptr) continue;
      auto found = entries->find(package);
      if (found == entries->end()) continue;
      auto pkg = std::dynamic_pointer_cast<ast::Package>(found->second);
      if (pkg == nullptr) continue;
      ast::LoadDeferredPackage(*pkg);
      collect(pkg->Declarations);
    }
  }
  bool generic = false;
  for (const auto& [key, c] : byName) {
    if (c->IsAbstract() || c->IsInterface() || c->Name == abstractClass->Name) continue;
    auto below = ast::Inherits(scope, c, abstractClass);
    if (below.err) return below.err;
    if (!below.value) continue;
    auto runs = resolveMethod(scope, c, *method);
    if (runs.err) return runs.err;
    if (!sameFunction(runs.value, method)) continue;
    auto bound = ancestorArguments(scope, c, abstractClass);
    if (bound.err) return bound.err;
    if (!bound.value.bound) {
      generic = true;
      continue;
    }
    const ast::Types& typeArguments = bound.value.arguments;
    auto bind = [&](const ast::TypePtr& t) { return boundType(scope, abstractClass, typeArguments, t); };
    auto part = c->ExpressionSuperTypeAccess(scope, ast::NewIdentifier("this"), abstractClass);
    if (part.err) return part.err;
    if (part.value == nullptr) continue;
    // this.<part>.m(parameters…), returned when m has results.
    auto forwarder = std::make_shared<ast::Function>();
    forwarder->Name = c->Name + "//" + name;
    forwarder->Modifier = method->Modifier;
    auto receiver = std::make_shared<ast::Variable>();
    receiver->Name = method->Receiver->Name.empty() ? "this" : method->Receiver->Name;
    auto reference = std::make_shared<ast::TypeReference>();
    reference->Name = c->Name;
    auto pointer = std::make_shared<ast::TypePointer>();
    pointer->Type = reference;
    receiver->Type = pointer;
    forwarder->Receiver = receiver;
    // Written in the concrete class, the method's types name what its
    // extends clauses bind.
    auto bindAll = [&](const auto& from, auto& into) -> base::ErrorPtr {
      for (const auto& v : from) {
        auto t = bind(v->Type);
        if (t.err) return t.err;
        auto bound = std::dynamic_pointer_cast<ast::Variable>(ast::ShallowCopy(*v));
        bound->Type = t.value;
        into.push_back(bound);
      }
      return nullptr;
    };
    if (auto err = bindAll(method->Parameters, forwarder->Parameters)) return err;
    if (auto err = bindAll(method->Returns, forwarder->Returns)) return err;
    forwarder->Throws = method->Throws;
    if (receiver->Name != "this") {
      part = c->ExpressionSuperTypeAccess(scope, ast::NewIdentifier(receiver->Name), abstractClass);
      if (part.err) return part.err;
    }
    auto call = std::make_shared<ast::Call>();
    auto select = std::make_shared<ast::ExpressionSelect>();
    select->Element = part.value;
    select->Selector = name;
    call->Function = select;
    call->TypeArguments = typeArguments;
    for (const auto& p : method->Parameters) call->Arguments.push_back(ast::NewIdentifier(p->Name));
    forwarder->Body = std::make_shared<ast::StatementBlock>();
    // The object a test makes is never null.
    forwarder->Body->List.push_back(NewUnary(UOp::NeverNil, ast::NewIdentifier(receiver->Name)));
    if (method->Returns.empty()) {
      forwarder->Body->List.push_back(call);
    } else {
      auto ret = std::make_shared<ast::StatementReturn>();
      ret->Returns.push_back(call);
      forwarder->Body->List.push_back(ret);
    }
    if (!typeArguments.empty()) {
      // The tests are reported for the method with the types the class
      // binds: no scope of the test knows the class's type parameters.
      auto reported = std::dynamic_pointer_cast<ast::Function>(ast::ShallowCopy(*method));
      auto self = std::dynamic_pointer_cast<ast::Variable>(ast::ShallowCopy(*method->Receiver));
      auto t = bind(self->Type);
      if (t.err) return t.err;
      self->Type = t.value;
      reported->Receiver = self;
      reported->Parameters = forwarder->Parameters;
      reported->Returns = forwarder->Returns;
      entry.reported = reported;
      entry.typeArguments = typeArguments;
    }
    entry.subclass = c;
    entry.forwarder = forwarder;
    return entry;
  }
  entry.refusal = generic ? "an instance method of an abstract class, generic or with type parameters of its own: "
                            "reached through its subclasses"
                          : "an instance method of an abstract class that no translated concrete class of its package "
                            "inherits without overriding it";
  return entry;
}

base::Result<ObjectCall> dispatchOnObject(Path& path, const ast::TypeStructPtr& objectClass,
                                          const ast::ExpressionPtr& object, const ast::ExpressionPtr& receiver,
                                          const ast::Call& call, const ast::FunctionPtr& callee) {
  ObjectCall out;
  if (path.scope.Stack.empty() || path.scope.Stack.back() == nullptr) return out;
  const auto& running = path.scope.Stack.back();
  if (running->Receiver == nullptr || running->Receiver->Name.empty()) return out;
  // this, or a part of it (this.@P…: an inherited method, super.m()).
  ast::ExpressionPtr e = withoutNilCheck(receiver);
  size_t parts = 0;
  while (auto s = std::dynamic_pointer_cast<ast::ExpressionSelect>(e)) {
    if (!ast::IsInheritedFieldName(s->Selector)) return out;
    e = withoutNilCheck(s->Element);
    ++parts;
  }
  std::string self;
  if (auto id = std::dynamic_pointer_cast<ast::Identifier>(e)) self = id->Name;
  if (self.empty() || self != running->Receiver->Name) return out;
  out.onObject = true;
  if (callee->IsPrivate() || callee->IsStatic() || callee->IsConstructor()) return out;
  const std::string method = ast::FunctionName(callee->Name);
  if (method.rfind("@@", 0) == 0) return out;
  auto runs = resolveMethod(path.scope, objectClass, *callee);
  if (runs.err) return runs.err;
  if (runs.value == nullptr || sameFunction(runs.value, callee)) return out;
  auto unsupported = [&] {
    out.unresolved = std::make_shared<const errors::Problem>(
        errors::NewInternalError(errors::ErrUnsupportedAccess, base::MakeData(callee->Name)), "",
        errors::ProblemSeverityUnsupported);
    return out;
  };
  if (parts > 0) {
    // On a part: super.m() keeps the callee; an inherited method called by
    // the code of a class that does not override it would run the object's
    // override. Only where the running class resolves another method than
    // the callee is the call surely a super call.
    auto own = ast::ResolveStruct(path.scope, running->Receiver->Type);
    if (own.err) return own.err;
    auto ownRuns = resolveMethod(path.scope, own.value, *callee);
    if (ownRuns.err) return ownRuns.err;
    if (!sameFunction(ownRuns.value, callee)) return out;
    return unsupported();
  }
  const auto& target = runs.value;
  if (target->IsAbstract() || target->Body == nullptr || !target->TypeParameters.empty() ||
      !call.TypeArguments.empty() || target->Parameters.size() != callee->Parameters.size()) {
    return unsupported();
  }
  auto declaring = ast::ResolveStruct(path.scope, target->Receiver->Type);
  if (declaring.err) return declaring.err;
  if (declaring.value == nullptr) return unsupported();
  auto on = objectClass->ExpressionSuperTypeAccess(path.scope, object, declaring.value);
  if (on.err) return on.err;
  if (on.value == nullptr) return unsupported();
  out.runs = target;
  out.receiver = on.value;
  return out;
}

namespace {

// Whether every part of the object under construction is in place in the
// object: no shadow constructor or initializer of a parent class runs in the
// frames of the constructor chain. A parent's constructor runs on a part of
// its own that the child's shadow stores in the object only when it
// returns, so before that the object's parts miss its writes.
base::Result<bool> partsInPlace(Path& path, const std::shared_ptr<const Path::Constructed>& frame) {
  const auto& stack = path.scope.Stack;
  const auto& frames = path.constructedFrames;
  size_t s = stack.size();
  size_t f = frames.size();
  const auto origin = frame->origin != nullptr ? frame->origin : frame;
  auto sameCreation = [&](const std::shared_ptr<const Path::Constructed>& other) {
    return other != nullptr && (other == origin || other->origin == origin);
  };
  while (s > 0 && f > 0 && sameCreation(frames[f - 1])) {
    --s;
    --f;
    const auto& fn = stack[s];
    if (fn == nullptr || fn->Receiver == nullptr) return false;
    if (ast::FunctionName(fn->Name).rfind("@@", 0) != 0) continue;
    auto c = ast::ResolveStruct(path.scope, fn->Receiver->Type);
    if (c.err) return c.err;
    if (c.value == nullptr || c.value->Name != frame->objectClass->Name) return false;
  }
  return true;
}

base::Result<bool> onlyReadsItsReceiver(const ast::Function& f);

// The current version of the memory object a pointer made by `new` names:
// the memory object's variable, or the reference its last write left there;
// null where the value is no such pointer.
base::Result<ast::ExpressionPtr> currentVersion(Path& path, const ast::ExpressionPtr& value) {
  ast::ExpressionPtr bare = withoutNilCheck(value);
  auto r = std::dynamic_pointer_cast<ast::VariableReference>(bare);
  if (r == nullptr || r->ScopeLevelIndex != 0) return ast::ExpressionPtr();
  const std::string root = nameOfSSAVariableName(r->Reference);
  ast::NodePtr entry = path.scope.GetFromLevel(root, 0);
  std::string version;
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(entry)) {
    version = v->Name;
  } else if (auto e = std::dynamic_pointer_cast<ast::VariableReference>(entry)) {
    version = e->Reference;
  }
  if (version.empty()) return ast::ExpressionPtr();
  auto reference = std::make_shared<ast::VariableReference>();
  reference->Name = root;
  reference->Type = r->Type;
  reference->Reference = version;
  reference->ScopeLevelIndex = 0;
  return ast::ExpressionPtr(reference);
}

}  // namespace

base::Result<ConstructedCall> dispatchOnConstructedObject(Path& path, const ast::ExpressionPtr& receiver,
                                                          const ast::ExpressionPtr& value, ast::Call& call,
                                                          const ast::FunctionPtr& callee) {
  ConstructedCall out;
  if (path.scope.Stack.empty() || path.scope.Stack.back() == nullptr || callee->Receiver == nullptr) return out;
  const auto& running = path.scope.Stack.back();
  const bool shadow = callee->Modifier.IsShimmed() && callee->IsImplicit();
  ast::ExpressionPtr bare = withoutNilCheck(receiver);
  // A part is passed by its address (&this.@P).
  if (auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(bare); u != nullptr && u->Operator == UOp::Reference) {
    bare = withoutNilCheck(u->X);
  }
  if (running->IsConstructor() && running->Receiver == nullptr) {
    // The constructor runs its shadow on the object it has just allocated
    // (this = this.@@constructor(...)): an object of exactly its class.
    auto id = std::dynamic_pointer_cast<ast::Identifier>(bare);
    if (!shadow || id == nullptr || id->Name != "this" || value == nullptr) return out;
    auto c = ast::ResolveStruct(path.scope, callee->Receiver->Type);
    if (c.err) return c.err;
    if (c.value == nullptr || c.value->IsAbstract() || c.value->IsInterface()) return out;
    auto frame = std::make_shared<Path::Constructed>();
    frame->objectClass = c.value;
    frame->object = value;
    out.frame = std::move(frame);
    return out;
  }
  if (path.constructedFrames.empty() || path.constructedFrames.back() == nullptr) return out;
  if (running->Receiver == nullptr || running->Receiver->Name.empty()) return out;
  const auto& frame = path.constructedFrames.back();
  if (shadow) {
    // Only the chain of this(...) and super(...) runs a shadow constructor
    // from another one: on the object's own part of the callee's class.
    auto c = ast::ResolveStruct(path.scope, callee->Receiver->Type);
    if (c.err) return c.err;
    if (c.value == nullptr) return out;
    auto below = ast::Inherits(path.scope, frame->objectClass, c.value);
    if (below.err) return below.err;
    if (below.value) out.frame = frame;
    if (c.value->Name == frame->objectClass->Name) {
      // this(...) runs the other constructor on an object of its own, which
      // the caller takes over when it returns: while it runs, that is the
      // object.
      auto own = std::make_shared<Path::Constructed>(*frame);
      own->object = value;
      own->origin = frame->origin != nullptr ? frame->origin : frame;
      out.frame = std::move(own);
    }
    return out;
  }
  // this, or a part of it: a parent's shadow constructor or initializer.
  ast::ExpressionPtr e = bare;
  size_t parts = 0;
  while (auto s = std::dynamic_pointer_cast<ast::ExpressionSelect>(e)) {
    if (!ast::IsInheritedFieldName(s->Selector)) return out;
    e = withoutNilCheck(s->Element);
    ++parts;
  }
  auto self = std::dynamic_pointer_cast<ast::Identifier>(e);
  if (self == nullptr || self->Name != running->Receiver->Name) return out;
  if (callee->IsStatic()) return out;
  const std::string method = ast::FunctionName(callee->Name);
  if (method.rfind("@@", 0) == 0) {
    out.frame = frame;
    return out;
  }
  // A method called on a part (super.m(), an inherited method) runs the
  // callee on the part of the object, where its own calls on its receiver
  // follow the object's class as in Java.
  if (parts > 0 || callee->IsPrivate() || callee->IsConstructor()) {
    out.frame = frame;
    return out;
  }
  auto runs = resolveMethod(path.scope, frame->objectClass, *callee);
  if (runs.err) return runs.err;
  if (runs.value == nullptr || sameFunction(runs.value, callee)) {
    out.frame = frame;
    return out;
  }
  const auto& target = runs.value;
  if (target->IsAbstract() || target->Body == nullptr || target->Receiver == nullptr ||
      !target->TypeParameters.empty() || target->Parameters.size() != callee->Parameters.size() ||
      target->Returns.size() != callee->Returns.size() ||
      (call.TypeArguments.size() != callee->TypeParameters.size())) {
    return out;
  }
  // The override's parameters and results must have the types the call
  // gives the callee's (a parent's type parameters bound by the call's type
  // arguments): a covariant result of another class is left as it was.
  {
    const int level = path.scope.CurrentScopeLevel();
    struct Restore {
      ast::Scope& scope;
      int level;
      ~Restore() { scope.PopToScopeLevel(level); }
    } restore{path.scope, level};
    if (auto err = call.ScopeVisit(path.scope)) return err;
    auto same = sameParameterAndResultTypes(path, *target, *callee);
    if (same.err) return same.err;
    if (!same.value) return out;
  }
  // Whether the override uses its receiver.
  const std::string& name = target->Receiver->Name;
  bool uses = false;
  if (!name.empty()) {
    auto err = ast::Walk(
        target->Body, nullptr, false, [&](ast::Scope*, const ast::NodePtr& n) -> std::pair<bool, base::ErrorPtr> {
          // The assumption that the receiver is not null
          // is no use of it.
          if (auto* u = dynamic_cast<const ast::ExpressionUnary*>(n.get());
              u != nullptr && (u->Operator == UOp::NeverNil || u->Operator == UOp::IsNil)) {
            auto id = std::dynamic_pointer_cast<ast::Identifier>(u->X);
            if (id != nullptr && id->Name == name) return {false, nullptr};
          }
          if (auto* id = dynamic_cast<const ast::Identifier*>(n.get()); id != nullptr && id->Name == name) {
            uses = true;
          }
          if (auto* v = dynamic_cast<const ast::Variable*>(n.get()); v != nullptr && v->Name == name) {
            uses = true;
          }
          return {!uses, nullptr};
        });
    if (err) return err;
  }
  // An override that uses its receiver runs only where it just reads it,
  // once the object holds all its parts (the fields of its own class are in
  // the object from the start: their defaults until the constructor writes
  // them, as in Java), on the object's current version in memory.
  ast::ExpressionPtr object = frame->object;
  if (uses) {
    auto reads = onlyReadsItsReceiver(*target);
    if (reads.err) return reads.err;
    if (!reads.value) return out;
    auto inPlace = partsInPlace(path, frame);
    if (inPlace.err) return inPlace.err;
    if (!inPlace.value) return out;
    auto current = currentVersion(path, frame->object);
    if (current.err) return current.err;
    if (current.value == nullptr) return out;
    object = current.value;
  }
  auto declaring = ast::ResolveStruct(path.scope, target->Receiver->Type);
  if (declaring.err) return declaring.err;
  if (declaring.value == nullptr) return out;
  ast::ExpressionPtr on = object;
  if (declaring.value->Name != frame->objectClass->Name) {
    auto part = frame->objectClass->ExpressionSuperTypeAccess(path.scope, object, declaring.value);
    if (part.err) return part.err;
    on = part.value;
  }
  if (on == nullptr) return out;
  // Its own calls on its receiver run on the object too.
  if (uses) out.frame = frame;
  out.runs = target;
  out.receiver = on;
  return out;
}

namespace {

// Whether e names the variable name (as written or as a version).
bool names(const ast::ExpressionPtr& e, const std::string& name) {
  if (auto* id = dynamic_cast<const ast::Identifier*>(e.get())) return id->Name == name;
  if (auto* v = dynamic_cast<const ast::Variable*>(e.get())) return v->Name == name;
  return false;
}

// Whether node n mentions the variable name anywhere.
base::Result<bool> mentions(const ast::NodePtr& n, const std::string& name) {
  bool found = false;
  auto err = ast::Walk(n, nullptr, false, [&](ast::Scope*, const ast::NodePtr& m) -> std::pair<bool, base::ErrorPtr> {
    if (auto e = std::dynamic_pointer_cast<ast::Expression>(m); e != nullptr && names(e, name)) found = true;
    return {!found, nullptr};
  });
  if (err) return err;
  return found;
}

// Whether method f uses its receiver only to read its fields (and to assume
// it is not null): no write into it or through it, no call of a method on
// it or on a part of it, no use as a value.
base::Result<bool> onlyReadsItsReceiver(const ast::Function& f) {
  if (f.Receiver == nullptr || f.Body == nullptr) return false;
  const std::string& self = f.Receiver->Name;
  if (self.empty()) return true;
  size_t uses = 0;
  size_t reads = 0;
  bool writes = false;
  base::ErrorPtr failure;
  auto written = [&](const ast::ExpressionPtr& target) {
    auto m = mentions(target, self);
    if (m.err && failure == nullptr) failure = m.err;
    writes = writes || m.err != nullptr || m.value;
  };
  auto err = ast::Walk(f.Body, nullptr, false,
                       [&](ast::Scope*, const ast::NodePtr& n) -> std::pair<bool, base::ErrorPtr> {
                         if (auto e = std::dynamic_pointer_cast<ast::Expression>(n); e != nullptr && names(e, self))
                           ++uses;
                         if (auto* b = dynamic_cast<const ast::ExpressionBinary*>(n.get());
                             b != nullptr && b->Operator == ast::ExpressionBinaryOperatorKind::Assign) {
                           written(b->X);
                         }
                         if (auto* m = dynamic_cast<const ast::StatementAssignmentMultiple*>(n.get())) {
                           for (const auto& x : m->X) written(x);
                         }
                         if (auto* u = dynamic_cast<const ast::ExpressionUnary*>(n.get())) {
                           switch (u->Operator) {
                             case UOp::PostIncrement:
                             case UOp::PostDecrement:
                             case UOp::PreIncrement:
                             case UOp::PreDecrement:
                             case UOp::Reference:
                             case UOp::AddressOf:
                               written(u->X);
                               break;
                             case UOp::NeverNil:
                             case UOp::IsNil:
                               if (names(u->X, self)) ++reads;
                               break;
                             default:
                               break;
                           }
                         }
                         if (auto* select = dynamic_cast<const ast::ExpressionSelect*>(n.get());
                             select != nullptr && names(withoutNilCheck(select->Element), self)) {
                           ++reads;
                         }
                         if (auto* call = dynamic_cast<const ast::Call*>(n.get())) {
                           // A method called on the receiver or on a part of it.
                           if (auto method = std::dynamic_pointer_cast<ast::ExpressionSelect>(call->Function)) {
                             ast::ExpressionPtr e = withoutNilCheck(method->Element);
                             while (auto part = std::dynamic_pointer_cast<ast::ExpressionSelect>(e)) {
                               if (!ast::IsInheritedFieldName(part->Selector)) break;
                               e = withoutNilCheck(part->Element);
                             }
                             if (names(e, self)) writes = true;
                           }
                         }
                         return {!writes, nullptr};
                       });
  if (err) return err;
  if (failure) return failure;
  return !writes && uses <= reads;
}

}  // namespace

namespace {

// The method an object this path made (the memory object root at version
// version, of type objectType) runs for a call of callee, and its receiver
// value: the object itself (own, a pointer to it) where the object's class
// declares the method, else its part of the declaring class. readOnly asks
// for an override that only reads its receiver's fields; a part is always a
// copy and asks for one too.
base::Result<MadeObjectCall> runsOnMadeObject(Path& path, const std::string& root, const std::string& version,
                                              const ast::TypePtr& objectType, const ast::ExpressionPtr& own,
                                              const ast::Call& call, const ast::FunctionPtr& callee, bool readOnly) {
  MadeObjectCall out;
  if (callee->Receiver == nullptr || (callee->IsPrivate() && !callee->IsAbstract()) || callee->IsStatic() ||
      callee->IsConstructor() || !callee->TypeParameters.empty() || !call.TypeArguments.empty()) {
    return out;
  }
  if (ast::FunctionName(callee->Name).rfind("@@", 0) == 0) return out;
  auto objectClass = classMadeExactly(path, root, objectType);
  if (objectClass.err) return objectClass.err;
  if (objectClass.value == nullptr || objectClass.value->IsInterface()) return out;
  auto runs = resolveMethod(path.scope, objectClass.value, *callee);
  if (runs.err) return runs.err;
  if (runs.value == nullptr || sameFunction(runs.value, callee)) return out;
  const auto& target = runs.value;
  if (target->IsAbstract() || target->Body == nullptr || target->Receiver == nullptr ||
      !target->TypeParameters.empty() || target->Parameters.size() != callee->Parameters.size() ||
      target->Returns.size() != callee->Returns.size()) {
    return out;
  }
  // The override's parameters and results have the callee's types (a
  // covariant result of another class is left as it was).
  auto same = sameParameterAndResultTypes(path, *target, *callee);
  if (same.err) return same.err;
  if (!same.value) return out;
  auto declaring = ast::ResolveStruct(path.scope, target->Receiver->Type);
  if (declaring.err) return declaring.err;
  if (declaring.value == nullptr) return out;
  const bool onPart = declaring.value->Name != objectClass.value->Name;
  if (readOnly || onPart) {
    auto reads = onlyReadsItsReceiver(*target);
    if (reads.err) return reads.err;
    if (!reads.value) return out;
  }
  ast::ExpressionPtr on = own;
  if (on == nullptr || onPart) {
    auto reference = std::make_shared<ast::VariableReference>();
    reference->Name = root;
    reference->Type = objectType;
    reference->Reference = version;
    reference->ScopeLevelIndex = 0;
    on = reference;
    if (onPart) {
      auto at = objectClass.value->ExpressionSuperTypeAccess(path.scope, reference, declaring.value);
      if (at.err) return at.err;
      on = at.value;
    }
  }
  if (on == nullptr) return out;
  out.runs = target;
  out.receiver = on;
  return out;
}

}  // namespace

base::Result<MadeObjectCall> dispatchOnMadeObject(Path& path, const ast::ExpressionPtr& receiver,
                                                  const ast::ExpressionPtr& value, const ast::Call& call,
                                                  const ast::FunctionPtr& callee) {
  MadeObjectCall out;
  if (path.scope.Stack.empty() || path.scope.Stack.back() == nullptr || callee == nullptr) return out;
  // A call on an object this path made, through a pointer to it.
  ast::ExpressionPtr bare = withoutNilCheck(value);
  while (auto c = std::dynamic_pointer_cast<ast::ExpressionCast>(bare)) bare = withoutNilCheck(c->X);
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(bare);
      r != nullptr && r->ScopeLevelIndex == 0 && !onInheritedPart(receiver)) {
    const std::string root = nameOfSSAVariableName(r->Reference);
    return runsOnMadeObject(path, root, r->Reference, r->Type, r, call, callee, false);
  }
  // Through a copy of the pointer made as a parent's (Shape s = new
  // Square()): the memory object and the copy hold one object, which the
  // copy's marks keep from being written, so a method that only reads it
  // runs on the memory object.
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(bare); v != nullptr && !onInheritedPart(receiver)) {
    if (const std::string* origin = path.madeObjectOrigins.Find(v->Name)) {
      ast::NodePtr entry = path.scope.GetFromLevel(*origin, 0);
      if (auto m = std::dynamic_pointer_cast<ast::Variable>(entry)) {
        return runsOnMadeObject(path, *origin, m->Name, m->Type, nullptr, call, callee, true);
      }
      if (auto m = std::dynamic_pointer_cast<ast::VariableReference>(entry)) {
        return runsOnMadeObject(path, *origin, m->Reference, m->Type, nullptr, call, callee, true);
      }
      return out;
    }
  }
  // A call on the receiver of a method running on a part of such an object.
  if (path.partFrames.empty() || path.partFrames.back() == nullptr) return out;
  const auto& running = path.scope.Stack.back();
  if (running->Receiver == nullptr || running->Receiver->Name.empty()) return out;
  const auto& part = *path.partFrames.back();
  if (part.receiver != running->Receiver->Name) return out;
  // Only a call on the receiver itself: one on a part of it is super.m().
  if (!names(withoutNilCheck(receiver), running->Receiver->Name)) return out;
  // The object whose part the frame runs on: the root of the outermost
  // binding (a method called on a part's receiver binds the caller's).
  const Path::PartReceiver* outermost = part.WholeObject();
  if (outermost == nullptr || outermost->level != 0) return out;
  // The object's current version: the memory object's variable, or the
  // reference its last write left there.
  ast::NodePtr entry = path.scope.GetFromLevel(outermost->root, 0);
  std::string version;
  ast::TypePtr objectType;
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(entry)) {
    version = v->Name;
    objectType = v->Type;
  } else if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(entry)) {
    version = r->Reference;
    objectType = r->Type;
  }
  if (version.empty() || objectType == nullptr) return out;
  return runsOnMadeObject(path, outermost->root, version, objectType, nullptr, call, callee, true);
}

base::Result<InterfaceCall> dispatchOnInterfaceValue(Path& path, ast::Call& call, const ast::ExpressionPtr& value,
                                                     const ast::Function& callee) {
  InterfaceCall out;
  auto v = std::dynamic_pointer_cast<ast::Variable>(value);
  if (v == nullptr) return out;
  // A method of a generic interface carries the interface's type parameters,
  // which the call's type arguments bind; a method with type parameters of
  // its own is not dispatched.
  const bool generic = !callee.TypeParameters.empty();
  if (generic) {
    if (callee.Receiver == nullptr || call.TypeArguments.size() != callee.TypeParameters.size()) return out;
    auto owner = ast::ResolveStruct(path.scope, callee.Receiver->Type);
    if (owner.err) return owner.err;
    if (owner.value == nullptr || owner.value->TypeParameters.size() != callee.TypeParameters.size()) return out;
  } else if (!call.TypeArguments.empty()) {
    return out;
  }
  const ast::ExpressionPtr* origin = path.interfaceOrigins.Find(v->Name);
  if (origin == nullptr) return out;
  auto t = ast::ResolveExpressionType(path.scope, *origin);
  if (t.err) return t.err;
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(t.value);
  if (pointer == nullptr) return out;
  auto c = ast::ResolveStruct(path.scope, pointer->Type);
  if (c.err) return c.err;
  if (c.value == nullptr || c.value->IsInterface() || !c.value->TypeParameters.empty()) return out;
  // An object of a class below, made on the path, may run its own method.
  const std::string method = ast::FunctionName(callee.Name);
  auto overridden = overriddenByAllocated(path, c.value, method);
  if (overridden.err) return overridden.err;
  if (overridden.value) return out;
  auto runs = resolveMethod(path.scope, c.value, callee);
  if (runs.err) return runs.err;
  const auto& f = runs.value;
  if (f == nullptr || f->Name == callee.Name) {
    // No class of the object declares it: a default method runs its own
    // body, unless another interface of the class declares it anew.
    if (callee.IsAbstract() || callee.Receiver == nullptr) return out;
    auto owner = ast::ResolveStruct(path.scope, callee.Receiver->Type);
    if (owner.err) return owner.err;
    if (owner.value == nullptr) return out;
    auto elsewhere = anotherInterfaceDeclares(path.scope, c.value, owner.value->Name, method, 0);
    if (elsewhere.err) return elsewhere.err;
    out.keepsDefault = !elsewhere.value;
    return out;
  }
  if (f->IsAbstract() || f->Body == nullptr || !f->TypeParameters.empty()) return out;
  // The class's own declaration runs on the object itself; an inherited one
  // would run on a part of it.
  bool own = false;
  for (const auto& m : c.value->Methods(path.scope)) own = own || m == f;
  if (!own) return out;
  if (f->Parameters.size() != callee.Parameters.size() || f->Returns.size() != callee.Returns.size()) return out;
  if (generic) {
    if (auto err = call.ScopeVisit(path.scope)) return err;
  }
  auto sameType = [&](const ast::TypePtr& a, const ast::TypePtr& b) -> base::Result<bool> {
    auto x = ast::ResolveReferencesAndAliases(path.scope, a);
    if (x.err) return x.err;
    auto y = ast::ResolveReferencesAndAliases(path.scope, b);
    if (y.err) return y.err;
    return ast::CompareNodes(x.value, y.value) == 0;
  };
  auto sameSignature = [&]() -> base::Result<bool> {
    for (size_t i = 0; i < f->Parameters.size(); ++i) {
      auto same = sameType(f->Parameters[i]->Type, callee.Parameters[i]->Type);
      if (same.err || !same.value) return same;
    }
    for (size_t i = 0; i < f->Returns.size(); ++i) {
      auto same = sameType(f->Returns[i]->Type, callee.Returns[i]->Type);
      if (same.err || !same.value) return same;
    }
    return true;
  };
  auto same = sameSignature();
  if (generic) call.ScopeExit(path.scope);
  if (same.err) return same.err;
  if (!same.value) return out;
  out.runs = f;
  out.receiver = *origin;
  return out;
}

// ---- Instance tests ----

namespace {

constexpr const char* kRootClass = "java/lang/Object";
constexpr const char* kTextClass = "java/lang/String";

}  // namespace

base::Result<ast::TypeStructPtr> instanceTestedClass(Path& path, const ast::TypePtr& valueType) {
  auto resolved = ast::ResolveReferencesAndAliases(path.scope, valueType);
  if (resolved.err) return resolved.err;
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(resolved.value);
  if (pointer == nullptr) return ast::TypeStructPtr();
  auto boxed = smtLibv2PointerIsBoxed(path, pointer);
  if (boxed.err) return boxed.err;
  if (boxed.value) return ast::TypeStructPtr();
  auto pointee = ast::ResolveReferencesAndAliases(path.scope, pointer->Type);
  if (pointee.err) return pointee.err;
  auto c = std::dynamic_pointer_cast<ast::TypeStruct>(pointee.value);
  if (c == nullptr || c->IsInterface() || !c->TypeParameters.empty()) return ast::TypeStructPtr();
  return c;
}

namespace {

// Whether s is the class or interface named name or inherits from it
// (through its superclasses and the interfaces it implements); nullopt when a parent on the
// way cannot be resolved to a class or interface.
std::optional<bool> isOrInherits(Path& path, const ast::TypeStruct& s, const std::string& name, int depth = 0) {
  if (s.Name == name) return true;
  if (depth > 32) return std::nullopt;
  bool found = false;
  for (const auto* parents : {&s.Inherits, &s.Implements}) {
    for (const auto& entry : *parents) {
      auto p = ast::ResolveStruct(path.scope, entry);
      if (p.err || p.value == nullptr) return std::nullopt;
      auto deeper = isOrInherits(path, *p.value, name, depth + 1);
      if (!deeper.has_value()) return std::nullopt;
      found = found || *deeper;
    }
  }
  return found;
}

}  // namespace

base::Result<std::optional<bool>> isInstanceOfType(Path& path, const ast::TypeStruct& s, const ast::TypePtr& target) {
  auto to = ast::ResolveReferencesAndPointers(path.scope, target);
  if (to.err) return to.err;
  auto t = std::dynamic_pointer_cast<ast::TypeStruct>(to.value);
  if (t == nullptr || !t->TypeParameters.empty()) return std::optional<bool>(false);
  if (t->Name == "java/lang/Object") return std::optional<bool>(true);
  return isOrInherits(path, s, t->Name);
}

base::Result<InstanceTest> encodeInstanceTest(Path& path, const ast::TypeStruct& tested, const ast::TypePtr& target,
                                              const smt::TermPtr& term) {
  auto to = ast::ResolveReferencesAndPointers(path.scope, target);
  if (to.err) return to.err;
  // Only a class or interface without type parameters can be matched by
  // name; any other target (an array, a generic class) is none of the
  // objects the restriction admits.
  auto t = std::dynamic_pointer_cast<ast::TypeStruct>(to.value);
  const std::string targetName = t != nullptr && t->TypeParameters.empty() ? t->Name : std::string();
  auto object = smt::List(smtLibv2FieldPointerContents, term);
  smt::Terms admitted{smt::List(smtLibv2FieldPointerIsNil, term)};
  smt::Terms matching;
  auto classes = plainRegisteredClasses(path, {});
  if (classes.err) return classes.err;
  for (const auto& c : classes.value) {
    auto below = isOrInherits(path, *c.s, tested.Name);
    if (!below.has_value() || !*below) continue;
    auto matches = targetName.empty() ? std::optional<bool>(false) : isOrInherits(path, *c.s, targetName);
    if (!matches.has_value()) continue;
    admitted.push_back(smtLibv2IsType(c.type, object));
    if (*matches) matching.push_back(smtLibv2IsType(c.type, object));
  }
  // Only Object is above an array: an array held as one is an instance of
  // its own array type.
  if (tested.Name == kRootClass) {
    auto arrayTarget = std::dynamic_pointer_cast<ast::TypeArray>(to.value);
    for (const auto& u : path.typesSorted.Items()) {
      auto r = ast::ResolveReferencesAndAliases(path.scope, u);
      if (r.err) return r.err;
      auto a = std::dynamic_pointer_cast<ast::TypeArray>(r.value);
      if (a == nullptr || a->IsStatic()) continue;
      admitted.push_back(smtLibv2IsType(u, object));
      if (arrayTarget != nullptr && smtLibv2TypeIDString(u) == smtLibv2TypeIDString(arrayTarget)) {
        matching.push_back(smtLibv2IsType(u, object));
      }
    }
  }
  smt::TermPtr test = smt::False;
  if (!matching.empty()) {
    test = smt::And(
        {smt::Not(smt::List(smtLibv2FieldPointerIsNil, term)), matching.size() == 1 ? matching[0] : smt::Or(matching)});
  }
  return InstanceTest{test, smt::Or(admitted)};
}

// ---- Objects given as inputs ----

namespace {

// The text class of the program, or null where it has none.
base::Result<ast::TypePtr> textClass(Path& path) {
  auto found = path.scope.GetType(kTextClass);
  if (found.err || found.value == nullptr) return ast::TypePtr();
  auto resolved = ast::ResolveReferencesAndAliases(path.scope, found.value);
  if (resolved.err) return resolved.err;
  auto c = std::dynamic_pointer_cast<ast::TypeStruct>(resolved.value);
  if (c == nullptr || c->IsInterface() || !c->TypeParameters.empty()) return ast::TypePtr();
  return resolved.value;
}

}  // namespace

base::Result<ast::TypePtr> textAnObjectInputMayHold(Path& path, const ast::TypePtr& typ) {
  auto root = isRootClassValue(path, typ);
  if (root.err) return root.err;
  if (!root.value) return ast::TypePtr();
  auto text = textClass(path);
  if (text.err || text.value == nullptr) return text;
  if (auto err = path.AddType(text.value)) return err;
  return text;
}

const ast::TypePtr& bytesType() {
  static const ast::TypePtr bytes = [] {
    auto a = std::make_shared<ast::TypeArray>();
    a->Type = ast::TypeInteger8;
    a->IndexType = ast::TypeInteger32;
    return a;
  }();
  return bytes;
}

base::Result<std::vector<ast::TypePtr>> typesAnObjectInputMayHold(Path& path, const ast::TypePtr& typ) {
  std::vector<ast::TypePtr> out;
  auto text = textAnObjectInputMayHold(path, typ);
  if (text.err) return text.err;
  if (text.value == nullptr) return out;
  out.push_back(text.value);
  if (auto err = path.AddType(bytesType())) return err;
  out.push_back(bytesType());
  return out;
}

base::Result<bool> isRootClassValue(Path& path, const ast::TypePtr& typ) {
  auto resolved = ast::ResolveReferencesAndAliases(path.scope, typ);
  if (resolved.err) return resolved.err;
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(resolved.value);
  if (pointer == nullptr) return false;
  auto pointee = ast::ResolveReferencesAndAliases(path.scope, pointer->Type);
  if (pointee.err) return pointee.err;
  auto c = std::dynamic_pointer_cast<ast::TypeStruct>(pointee.value);
  return c != nullptr && !c->IsInterface() && c->Name == kRootClass;
}

base::Result<ast::TypePtr> textOverridesCallOnObject(Path& path, const ast::ExpressionPtr& receiver,
                                                     const ast::Function& callee) {
  if (callee.Modifier.IsStatic() || callee.Modifier.IsPrivate()) return ast::TypePtr();
  auto t = ast::ResolveExpressionType(path.scope, receiver);
  if (t.err) return t.err;
  auto root = isRootClassValue(path, t.value);
  if (root.err) return root.err;
  if (!root.value) return ast::TypePtr();
  auto text = textClass(path);
  if (text.err || text.value == nullptr) return text;
  // Only a text the path knows of can be behind the value.
  if (!path.types.Contains(smtLibv2TypeIDString(text.value))) return ast::TypePtr();
  const std::string method = ast::FunctionName(callee.Name);
  auto s = std::dynamic_pointer_cast<ast::TypeStruct>(text.value);
  for (const auto& m : s->Methods(path.scope)) {
    if (m != nullptr && ast::FunctionName(m->Name) == method && !m->Modifier.IsStatic()) return text;
  }
  return ast::TypePtr();
}

// ---- Decoding ----

base::Result<bool> isRegisteredSubclassObject(Path& path, const ast::TypePtr& pointer, const std::string& constructor) {
  // The answer's texts are the type identifiers without the bars that quote
  // a symbol.
  auto idText = [](const ast::TypePtr& t) {
    std::string s = smtLibv2TypeID(t)->StringOneLine();
    if (s.size() >= 2 && s.front() == '|' && s.back() == '|') return s.substr(1, s.size() - 2);
    return s;
  };
  if (constructor == idText(dynamic_cast<const ast::TypePointer&>(*pointer).Type)) return false;
  auto subclasses = smtLibv2RegisteredSubclasses(path, pointer);
  if (subclasses.err) return subclasses.err;
  for (const auto& u : subclasses.value) {
    if (idText(u) == constructor) return true;
  }
  return false;
}

}  // namespace quillmark::symbolicexecution
