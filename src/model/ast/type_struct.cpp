// Struct types: copy, type-parameter scope level, verification with the
// member-name rules and the check against cyclic inheritance, and the lookup
// of declarations along the inheritance chain.
#include <set>

#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {
NodePtr Self(const Node* n) { return std::const_pointer_cast<Node>(n->shared_from_this()); }
}  // namespace

// Null parameters are skipped. The result is a sorted set, so the declaration order is lost and
// repeated names collapse into one.
std::set<std::string> TypeStruct::TypeParameterNames() const {
  std::set<std::string> out;
  for (const auto& p : TypeParameters) {
    if (p != nullptr) out.insert(p->Name);
  }
  return out;
}

// Each list is copied only when it is not nil, so nil stays nil. That matters because Verify
// refuses type parameter, Inherits and Implements lists that exist but are empty. No child's Clone
// is called here.
NodePtr TypeStruct::Clone() const {
  auto c = std::make_shared<TypeStruct>();
  c->Name = Name;
  c->Modifier = Modifier;
  if (!TypeParameters.IsNil()) c->TypeParameters = NodeList<TypeGenericParameter>(TypeParameters.Items());
  if (!Declarations.IsNil()) c->Declarations = NodeList<Declaration>(Declarations.Items());
  if (!Paddings.IsNil()) c->Paddings = List<int64_t>(Paddings.Items());
  if (!Inherits.IsNil()) c->Inherits = Types(NodeList<Type>(Inherits.Items()));
  if (!Implements.IsNil()) c->Implements = Types(NodeList<Type>(Implements.Items()));
  return c;
}

// A level is pushed only when there are type parameters. ScopeExit tests the same condition, so
// the list must not turn empty or non-empty between the two calls, or pushes and pops would no
// longer match.
ErrorPtr TypeStruct::ScopeVisit(Scope& scope) {
  if (TypeParameters.empty()) return nullptr;
  scope.Push();
  for (const auto& p : TypeParameters) {
    if (p == nullptr) continue;
    // The level is new, so a name found here comes from an earlier parameter of this same list;
    // the later one replaces it.
    if (scope.GetLocal(p->Name) != nullptr) scope.UnsafeRemoveLocal(p->Name);
    scope.Add(p->Name, p);
  }
  return nullptr;
}

void TypeStruct::ScopeExit(Scope& scope) {
  if (!TypeParameters.empty()) scope.Pop();
}

namespace {

// The rules for one member name; names collects the names seen in one Verify.
ErrorPtr VerifyMemberName(const NodePtr& structType, std::set<std::string>& names, const std::string& name) {
  if (name.empty()) return NewInternal(errors::ErrMissingName, structType);
  if (names.count(name) != 0) return NewInternal(errors::ErrNameAlreadyDefined, structType);
  // The rules for '@' look at what FunctionName returns, while the duplicate check uses the full
  // name.
  const std::string s = FunctionName(name);
  bool badLeadingAt = false;
  if (s.rfind("@@", 0) == 0) {
    // After two '@' a different character must follow: "@@x" passes, while "@@" is too short and
    // "@@@x" has a third '@'. With a single '@', "@x" passes and "@" alone does not.
    badLeadingAt = s.size() < 3 || s[2] == '@';
  } else if (s.rfind('@', 0) == 0) {
    badLeadingAt = s.size() < 2;
  }
  if (badLeadingAt) return NewInternal(errors::ErrInvalidMemberNameLeadingAt, base::MakeData(name));
  // Skips the leading '@' signs and then searches the remainder. For "@a@b" rest is 1 and another
  // '@' is found at 2, so the name is refused; for "@@x" rest is 2 and nothing follows.
  const size_t rest = s.find_first_not_of('@');
  if (rest != std::string::npos && s.find('@', rest) != std::string::npos) {
    return errors::ErrInvalidNameAtCharacterNotAtBeginning;
  }
  names.insert(name);
  return nullptr;
}

// The struct type behind an ancestor entry: pointers and aliases followed, a
// generic instance replaced by its generic type.
base::Result<TypePtr> ResolveAncestor(Scope& scope, const TypePtr& entry) {
  auto r = ResolveWithPointers(scope, entry);
  if (!r.ok()) return r.err;
  if (auto g = std::dynamic_pointer_cast<TypeGenericInstance>(r.value)) {
    return ResolveReferencesAndAliases(scope, g->Type);
  }
  return r.value;
}

// Depth-first walk of Inherits: onPath holds the types of the current path
// (meeting one again is a cycle), done the types whose ancestors have all
// been checked (meeting one again along another branch is a diamond).
ErrorPtr VerifyNoCyclicInheritanceRecursive(Scope& scope, std::set<std::string>& onPath,
                                            std::set<std::string>& done, const TypeNamedPtr& t) {
  const std::string name = t->TypeName();
  // If A inherits B and B inherits A, the path holds A and B when A is met again, and the walk
  // ends with the cyclic error.
  if (onPath.count(name) != 0) return NewInternal(errors::ErrInheritsIsCyclic, t);
  // If D inherits B and C, which both inherit A, then A is done after the branch through B, and
  // the branch through C stops here without walking A's ancestors again.
  if (done.count(name) != 0) return nullptr;
  onPath.insert(name);
  auto r = ResolveGenericInstanceAndTypeNamed(scope, t);
  if (r.err != nullptr) return r.err;
  auto s = std::dynamic_pointer_cast<TypeStruct>(r.named);
  if (s == nullptr) return NewInternal(errors::ErrUnsupportedInheritanceType, r.named);
  for (const auto& entry : s->Inherits) {
    auto re = ResolveGenericInstanceAndTypeNamed(scope, entry);
    if (re.err != nullptr) return re.err;
    // Must come before the recursive call, which reads the type's name at once.
    if (re.named == nullptr) return NewInternal(errors::ErrUnsupportedInheritanceType, entry);
    if (auto err = VerifyNoCyclicInheritanceRecursive(scope, onPath, done, re.named)) return err;
  }
  // A type moves from the path to the done set only after all its ancestors have passed. Left on
  // the path, it would make a diamond look like a cycle. The early error returns skip this step,
  // which does no harm because the whole walk ends with them.
  onPath.erase(name);
  done.insert(name);
  return nullptr;
}

}  // namespace

// Both sets are new for each call, so nothing carries over from one check to the next. The given
// type must not be null.
ErrorPtr VerifyNoCyclicInheritance(Scope& scope, const TypeNamedPtr& typ) {
  std::set<std::string> onPath;
  std::set<std::string> done;
  return VerifyNoCyclicInheritanceRecursive(scope, onPath, done, typ);
}

// Checks run from cheap to costly: the struct's own name and modifiers, its members, the paddings,
// then the ancestors, which need the scope. The first error found is returned and the rest is not
// looked at.
ErrorPtr TypeStruct::Verify(Scope& scope) {
  const NodePtr self = Self(this);
  auto fail = [&self](const ErrorPtr& e) { return NewInternal(e, self); };
  if (Name.empty()) return fail(errors::ErrMissingName);
  if (!TypeParameters.IsNil() && TypeParameters.empty()) return fail(errors::ErrTypeParametersShouldBeNilIfEmpty);
  if (IsAbstract() && IsFinal()) return fail(errors::ErrModifierCantBeAbstractAndFinal);
  // From here on an interface is known to be abstract, so the member check for abstract structs
  // below covers interfaces too.
  if (IsInterface() && !IsAbstract()) return fail(errors::ErrModifierCantBeInterfaceAndNotAbstract);

  // One set serves nested types, fields and functions alike, so a field and a function with the
  // same name text collide.
  std::set<std::string> names;
  for (const auto& d : Declarations) {
    ErrorPtr err;
    if (d == nullptr) return fail(errors::ErrUnknownNodeType);
    switch (d->KindId()) {
      case NodeKind::TypeEnum:
      case NodeKind::TypeStruct:
        err = VerifyMemberName(self, names, d->DeclarationName());
        break;
      case NodeKind::StatementDeclaration: {
        // An interface refuses declaration statements altogether; a Variable member is allowed
        // below if it is static.
        if (IsInterface()) return fail(errors::ErrUnsupportedInterfaceField);
        const auto& sd = dynamic_cast<const StatementDeclaration&>(*d);
        for (const auto& n : sd.Name) {
          // This break leaves only the loop over the names; the error is kept in err and returned
          // after the switch.
          if ((err = VerifyMemberName(self, names, n))) break;
        }
        break;
      }
      case NodeKind::Variable: {
        const auto& v = dynamic_cast<const Variable&>(*d);
        if (IsInterface() && !v.IsStatic()) return NewInternal(errors::ErrUnsupportedInterfaceField, d);
        err = VerifyMemberName(self, names, v.Name);
        break;
      }
      case NodeKind::Function: {
        const auto& f = dynamic_cast<const ast::Function&>(*d);
        err = VerifyMemberName(self, names, f.Name);
        // Applies only inside an abstract struct, where a function without a body must say that it
        // is abstract. In other structs a missing body is not reported here.
        if (err == nullptr && IsAbstract() && !f.Modifier.IsAbstract() && f.Body == nullptr) {
          err = NewInternal(errors::ErrMissingBodyOrAbstractModifer, d);
        }
        break;
      }
      default:
        return fail(errors::ErrUnknownNodeType);
    }
    if (err != nullptr) return err;
  }

  // Paddings are optional, but when present there is one for each declaration: three declarations
  // need exactly three values, and zero is allowed.
  if (!Paddings.empty()) {
    if (Paddings.size() != Declarations.size()) return fail(errors::ErrNotTheSameSize);
    for (int64_t p : Paddings) {
      if (p < 0) return fail(errors::ErrCannotBeNegative);
    }
  }

  if (!Inherits.IsNil() && Inherits.empty()) return fail(errors::ErrInheritsShouldBeNilIfEmpty);
  // Two or more ancestors are allowed only for an interface.
  if (Inherits.size() >= 2 && !IsInterface()) return fail(errors::ErrUnsupportedMultipleInheritance);
  for (const auto& entry : Inherits) {
    auto r = ResolveAncestor(scope, entry);
    if (!r.ok()) return r.err;
    auto s = std::dynamic_pointer_cast<TypeStruct>(r.value);
    if (s == nullptr) return fail(errors::ErrUnsupportedInheritanceType);
    // The final check looks at the resolved struct, so inheriting through an alias or a generic
    // instance does not get around it.
    if (s->IsFinal()) return fail(errors::ErrCannotInheritFinalClass);
  }
  if (!IsInterface()) {
    // The walk starts at this struct, so an ancestor that leads back to it is found on the path.
    if (auto err = VerifyNoCyclicInheritance(scope, std::dynamic_pointer_cast<TypeNamed>(self))) return err;
  }

  if (!Implements.IsNil() && Implements.empty()) return fail(errors::ErrImplementsShouldBeNilIfEmpty);
  // An interface names its parents in Inherits, so a filled Implements list is an error for it.
  if (IsInterface() && !Implements.empty()) return fail(errors::ErrUnsupportedInheritanceType);
  for (const auto& entry : Implements) {
    auto r = ResolveAncestor(scope, entry);
    if (!r.ok()) return r.err;
    auto s = std::dynamic_pointer_cast<TypeStruct>(r.value);
    if (s == nullptr || !s->IsInterface()) return fail(errors::ErrUnsupportedImplementsType);
  }
  return nullptr;
}

namespace {
// Fills lookup from the ancestors first and from t's own declarations last, so later writes win:
// if both a parent and t declare "run", the entry ends up as t's. Among several parents the later
// one in Inherits wins. There is no record of visited types, so the recursion relies on an acyclic
// chain.
ErrorPtr DeclarationsLookupWithInheritsInto(Scope& scope, TypeStruct& t,
                                            std::map<std::string, DeclarationPtr>& lookup) {
  for (const auto& entry : t.Inherits) {
    auto r = ResolveWithPointers(scope, entry);
    if (!r.ok()) return r.err;
    auto s = std::dynamic_pointer_cast<TypeStruct>(r.value);
    if (s == nullptr) {
      return NewInternal(errors::ErrUnsupportedInheritanceType, std::static_pointer_cast<Node>(t.shared_from_this()));
    }
    if (auto err = DeclarationsLookupWithInheritsInto(scope, *s, lookup)) return err;
  }
  for (const auto& d : t.Declarations) {
    if (d == nullptr) continue;
    if (d->KindId() == NodeKind::StatementDeclaration) {
      // Several names declared together: each name stands for the statement.
      for (const auto& n : dynamic_cast<const StatementDeclaration&>(*d).Name) lookup[n] = d;
      continue;
    }
    lookup[d->DeclarationName()] = d;
  }
  return nullptr;
}
}  // namespace

base::Result<std::map<std::string, DeclarationPtr>> TypeStruct::DeclarationsLookupWithInherits(Scope& scope) {
  std::map<std::string, DeclarationPtr> lookup;
  // On an error the partly filled map is dropped and only the error is returned.
  if (auto err = DeclarationsLookupWithInheritsInto(scope, *this, lookup)) return err;
  return lookup;
}

}  // namespace quillmark::model::ast
