// The getter/setter analysis of classes: reading methods and constructors
// for the fields they set.
#include "model/ast/getter_setter.h"

#include <algorithm>

#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

// Bounds the inlining of shadow constructors and initializers, so that a
// body that (directly or not) inlines itself ends as "not a setter" instead
// of growing the statement list forever.
constexpr size_t kMaxInlinedBodies = 1000;

// A null expression is accepted and answers false, because casting a null pointer gives null
// again.
bool isThisIdentifier(const ExpressionPtr& e) {
  auto id = std::dynamic_pointer_cast<Identifier>(e);
  return id != nullptr && id->Name == "this";
}

// The identifier "this", or a selection of an inherited part of such an element.
bool isThisOrParentInstanceField(const ExpressionPtr& e) {
  if (isThisIdentifier(e)) return true;
  auto sel = std::dynamic_pointer_cast<ExpressionSelect>(e);
  // Each step of the recursion drops one inherited selector. With @P and @Q naming inherited
  // parts, this.@P.@Q is accepted, while this.a.@P stops at a and is refused.
  return sel != nullptr && IsInheritedFieldName(sel->Selector) && isThisOrParentInstanceField(sel->Element);
}

// Covers both spellings of a constructor: a function marked as one by its modifier, and a method
// recognized by its reserved name alone.
bool isConstructorOrShadowConstructor(const Function& f) {
  return f.Modifier.IsConstructor() || IsShadowConstructorName(f.Name);
}

// Matches by name, as identifiers in a body carry no link to the parameter here. Null parameters
// are skipped, and null is the answer when no name fits.
VariablePtr matchingParameter(const Function& f, const std::string& name) {
  for (const auto& p : f.Parameters) {
    if (p != nullptr && p->Name == name) return p;
  }
  return nullptr;
}

// Classifies the stored expression e in terms of the parameters of f. Nil and literals are of
// literal kind, an identifier named like a parameter is of parameter kind, and the rest is
// unknown, including a null e and identifiers that name something else.
MemberValue memberValueAssignmentForMatchingParameter(const Function& f, const ExpressionPtr& e) {
  if (auto cast = std::dynamic_pointer_cast<ExpressionCast>(e)) {
    // The kind and parameter come from the innermost operand, but Value becomes the whole cast.
    // For a parameter x, a cast of x to int8 gives parameter kind with Parameter x, Value the cast
    // and Evaluate true, so readers know that the field may receive something other than x itself.
    MemberValue v = memberValueAssignmentForMatchingParameter(f, cast->X);
    v.Value = e;
    v.Evaluate = true;
    return v;
  }
  if (e != nullptr && (e->KindId() == NodeKind::Nil || e->KindId() == NodeKind::Literal)) {
    return {MemberValueKindLiteral, e, nullptr, false};
  }
  if (auto id = std::dynamic_pointer_cast<Identifier>(e)) {
    if (VariablePtr p = matchingParameter(f, id->Name)) return {MemberValueKindParameter, e, p, false};
  }
  return {MemberValueKindUnknown, e, nullptr, false};
}

// Whether value, stored by f into field, is a copy of one of f's parameters:
// a call of a copying function (see Modifier::IsCopy) whose one input is the
// parameter and whose result has the field's type. Anything the lookup
// cannot tell is no copy.
bool storesCopyOfParameter(Scope& scope, const Function& f, const Variable& field, const ExpressionPtr& value) {
  auto call = std::dynamic_pointer_cast<Call>(value);
  if (call == nullptr) return false;
  auto parameterOf = [&](ExpressionPtr e) -> VariablePtr {
    // One not-nil assertion around the parameter is looked through, because it leaves the value
    // itself unchanged.
    if (auto u = std::dynamic_pointer_cast<ExpressionUnary>(e);
        u != nullptr && u->Operator == ExpressionUnaryOperatorKind::EnsureNotNil) {
      e = u->X;
    }
    auto id = std::dynamic_pointer_cast<Identifier>(e);
    return id == nullptr ? nullptr : matchingParameter(f, id->Name);
  };
  FunctionLookup callee;
  if (auto sel = std::dynamic_pointer_cast<ExpressionSelect>(call->Function)) {
    // In the method form, x.copy(), the receiver is the one input, so a call with arguments is
    // refused here. The function is then looked up on the declared type of the parameter.
    VariablePtr source = call->Arguments.empty() ? parameterOf(sel->Element) : nullptr;
    if (source == nullptr) return false;
    callee = scope.GetFunctionByName(source->Type, sel->Selector);
  } else {
    // In the plain form, copy(x), the single argument has to be the parameter. Both copy(x, y) and
    // copy(g), with g no parameter, are refused before any lookup.
    if (call->Arguments.size() != 1 || parameterOf(call->Arguments[0]) == nullptr) return false;
    callee = scope.GetFunction(call->Function);
  }
  const FunctionPtr& function = callee.function;
  // A failed lookup counts as "no copy" and is not passed on as an error. The type comparison
  // matters because a copying function returning a 64-bit integer does not hand a 32-bit field the
  // parameter unchanged.
  return callee.err == nullptr && function != nullptr && function->Modifier.IsCopy() && function->Returns.size() == 1 &&
         function->Returns[0] != nullptr && CompareNodes(function->Returns[0]->Type, field.Type) == 0;
}

// Wraps a kind as error data, for the branches that meet a kind they have no rule for.
base::DataPtr kindData(MemberValueKind kind) { return base::MakeData(base::PrettyValue::Int(kind, "ast.MemberValueKind")); }

// What one function sets.
struct MemberAssignments {
  FieldTable<MemberValue> values;
  FieldSet shadowed;
  bool setter = false;  // false: the function is not a setter (or sets nothing)
};

// Reads one function at a time. memberAssignmentsForFunction walks the body and hands each
// assignment to parameterMatchingMemberAssignment, which calls back into it when the assignment
// builds the parent part through another constructor. The scope is held by reference and has to
// outlive the reader.
class SetterReader {
 public:
  explicit SetterReader(Scope& scope) : scope_(scope) {}

  base::Result<MemberAssignments> memberAssignmentsForFunction(const FunctionPtr& f);

 private:
  // What a single assignment contributes. It can hold several fields when a parent constructor is
  // involved, and an empty one means that the assignment says nothing about fields of the object,
  // which is not an error.
  struct Stored {
    FieldTable<MemberValue> values;
    FieldSet shadowed;
  };

  // Gives the body statements behind this.@@constructor() or this.@@init(), ready to be put in
  // place of the call. An empty list stands for any other expression as well as for a function
  // without statements, so callers cannot tell these cases apart.
  base::Result<std::vector<StatementPtr>> shadowConstructorOrInitializerStatementsFromCall(
      const ExpressionPtr& callForConstructor, const TypePtr& receiverType);
  base::Result<Stored> parameterMatchingMemberAssignment(const FunctionPtr& f,
                                                         const std::map<std::string, VariablePtr>& fieldTable,
                                                         const ExpressionPtr& x, const ExpressionPtr& y);

  Scope& scope_;
};

base::Result<std::vector<StatementPtr>> SetterReader::shadowConstructorOrInitializerStatementsFromCall(
    const ExpressionPtr& callForConstructor, const TypePtr& receiverType) {
  auto call = std::dynamic_pointer_cast<Call>(callForConstructor);
  if (call == nullptr) return std::vector<StatementPtr>{};
  auto sel = std::dynamic_pointer_cast<ExpressionSelect>(call->Function);
  if (sel == nullptr || !isThisIdentifier(sel->Element)) return std::vector<StatementPtr>{};
  auto st = ResolveStruct(scope_, receiverType);
  if (st.err) return st.err;
  // The call names the method without its class, but the scope is searched by the full name: on a
  // class C, @@init becomes C//@@init. An empty name means that the selector is an ordinary
  // method.
  std::string name = shadowConstructorOrNonStaticInitializerName(sel->Selector, st.value->Name);
  if (name.empty()) return std::vector<StatementPtr>{};
  FunctionLookup found = scope_.GetFunctionByName(nullptr, name);
  if (found.err) return found.err;
  // A missing function or body inlines nothing.
  if (found.function == nullptr || found.function->Body == nullptr) return std::vector<StatementPtr>{};
  return found.function->Body->List.Items();
}

base::Result<SetterReader::Stored> SetterReader::parameterMatchingMemberAssignment(
    const FunctionPtr& f, const std::map<std::string, VariablePtr>& fieldTable, const ExpressionPtr& x,
    const ExpressionPtr& y) {
  Stored out;
  auto target = std::dynamic_pointer_cast<ExpressionSelect>(x);
  // Assignments to locals, to this itself or to fields of other objects end here with an empty
  // result.
  if (target == nullptr || !isThisOrParentInstanceField(target->Element)) return out;
  auto entry = fieldTable.find(target->Selector);
  // A selector on this that names no field of the class is an error, and it fails the analysis of
  // the whole class, not just the reading of this function.
  if (entry == fieldTable.end()) {
    return NewInternal(errors::ErrUnknownField, base::MakeData(base::PrettyValue::String(target->Selector)));
  }
  const VariablePtr& field = entry->second;
  // For an ordinary field, own or inherited, the right side is classified directly. The rest of
  // the method handles a target that is itself an inherited part.
  if (!IsInheritedFieldName(target->Selector)) {
    out.values.Set(field, memberValueAssignmentForMatchingParameter(*f, y));
    return out;
  }

  // The parent part of the object: a call of the parent's constructor.
  auto call = std::dynamic_pointer_cast<Call>(y);
  // Outside a constructor, or when the right side is no call, the store into the parent part is
  // passed over and the function can still count as a setter through its other assignments.
  if (!isConstructorOrShadowConstructor(*f) || call == nullptr) return out;
  FunctionPtr called;
  auto sel = std::dynamic_pointer_cast<ExpressionSelect>(call->Function);
  if (sel != nullptr && isThisIdentifier(sel->Element)) {
    // A constructor called on this is looked up on the type that f returns, so f needs a return
    // type at this point.
    if (f->Returns.empty() || f->Returns[0] == nullptr) return NewInternal(errors::ErrMissingReturnType, f);
    FunctionLookup found = scope_.GetFunctionByName(f->Returns[0]->Type, sel->Selector);
    if (found.err) return found.err;
    called = found.function;
  } else {
    FunctionLookup found = scope_.GetFunction(call->Function);
    if (found.err) return found.err;
    called = found.function;
  }
  if (called == nullptr) return NewInternal(errors::ErrUnknownFunction, call);
  // The called function must construct exactly the type of the parent field and take as many
  // parameters as there are arguments, since the two lists are paired by position below. A
  // mismatch yields no values and no error.
  if (!isConstructorOrShadowConstructor(*called) || called->Returns.empty() || called->Returns[0] == nullptr ||
      CompareNodes(called->Returns[0]->Type, field->Type) != 0 ||
      called->Parameters.size() != call->Arguments.size()) {
    return out;
  }
  // Maps each parameter name of the called constructor to its argument, classified in terms of the
  // parameters of f. Together with the inner result this translates the parent's assignments into
  // the terms of f: if P(v) stores v into q and f calls P(x), then q receives x.
  std::map<std::string, MemberValue> arguments;
  for (size_t i = 0; i < call->Arguments.size(); ++i) {
    if (called->Parameters[i] == nullptr) continue;
    arguments[called->Parameters[i]->Name] = memberValueAssignmentForMatchingParameter(*f, call->Arguments[i]);
  }
  auto inner = memberAssignmentsForFunction(called);
  if (inner.err) return inner.err;
  if (!inner.value.setter) return out;
  for (const auto& [innerField, value] : inner.value.values) {
    switch (value.Kind) {
      case MemberValueKindLiteral:
      case MemberValueKindUnknown:
        // Nothing has to be substituted here, because these kinds carry no parameter of the called
        // constructor.
        out.values.Set(innerField, value);
        break;
      case MemberValueKindParameter: {
        if (value.Parameter == nullptr) return NewInternal(errors::ErrUnsupportedType, value.Value);
        auto arg = arguments.find(value.Parameter->Name);
        if (arg == arguments.end()) return Stored{};
        // Replaces the parent's parameter inside the stored expression. If the parent stores a
        // cast of v and the argument is x, the result is the same cast of x. Kind and parameter
        // then come from the argument, so a literal argument turns the entry into a literal, and
        // Evaluate stays set if either side went through a cast.
        auto replaced = replaceParameterWithValue(value.Value, value.Parameter, arg->second.Value);
        if (replaced.err) return replaced.err;
        out.values.Set(innerField, MemberValue{arg->second.Kind, replaced.value, arg->second.Parameter,
                                               value.Evaluate || arg->second.Evaluate});
        break;
      }
      default:
        return NewInternal(errors::ErrUnsupportedType, kindData(value.Kind));
    }
  }
  for (const auto& s : inner.value.shadowed) out.shadowed.Add(s);
  return out;
}

// Reads the body of f from top to bottom and collects the last known value per field. The default
// result, with setter false, is returned as soon as f has the wrong shape or contains a statement
// that cannot be followed; errors are kept for lookups that fail and for data that contradicts
// itself.
base::Result<MemberAssignments> SetterReader::memberAssignmentsForFunction(const FunctionPtr& f) {
  MemberAssignments out;
  // The object that the function sets fields of.
  TypePtr objectType;
  if (f->Receiver != nullptr) {
    // A method qualifies when its receiver is named this and it returns nothing. A shadow
    // constructor is let through although it may have a result.
    if (f->Receiver->Name != "this" || !(IsShadowConstructorName(f->Name) || f->Returns.empty())) return out;
    objectType = f->Receiver->Type;
  } else {
    if (!f->Modifier.IsConstructor() || f->Returns.empty() || f->Returns[0] == nullptr) return out;
    objectType = f->Returns[0]->Type;
  }
  if (f->Body == nullptr) return out;
  auto resolved = ResolveReferencesAndPointers(scope_, objectType);
  if (resolved.err) return resolved.err;
  auto fields = FieldsIncludingInheritedFields(scope_, resolved.value);
  if (fields.err) return fields.err;
  std::map<std::string, VariablePtr> fieldTable;
  for (const auto& field : fields.value) {
    if (field != nullptr) fieldTable[field->Name] = field;  // a later field hides an earlier one
  }

  // These stay local until the whole body has been read, so giving up halfway leaves no partial
  // values in the result.
  FieldTable<MemberValue> values;
  FieldSet shadowed;
  // Remembers which field currently stands for a parameter. One argument cannot serve two fields
  // with independent values, so a parameter is credited to one field and the others it reaches are
  // listed as shadowed.
  std::unordered_map<const Variable*, VariablePtr> parameterToMember;

  auto assign = [&](const ExpressionPtr& x, const ExpressionPtr& y) -> ErrorPtr {
    auto stored = parameterMatchingMemberAssignment(f, fieldTable, x, y);
    if (stored.err) return stored.err;
    for (const auto& [field, value] : stored.value.values) {
      if (IsReservedIdentifier(field->Name)) continue;
      switch (value.Kind) {
        case MemberValueKindLiteral:
        case MemberValueKindUnknown: {
          // Overwriting a field with a constant or an unknown value releases the parameter it
          // held. After a = x; a = 1; b = x the table has a as the literal 1 and b as parameter x;
          // without the release, b would be reported as shadowed.
          if (const MemberValue* old = values.Find(field.get());
              old != nullptr && old->Kind == MemberValueKindParameter && old->Parameter != nullptr) {
            parameterToMember.erase(old->Parameter.get());
          }
          values.Set(field, value);
          break;
        }
        case MemberValueKindParameter: {
          if (value.Parameter == nullptr) return NewInternal(errors::ErrUnsupportedType, value.Value);
          auto previous = parameterToMember.find(value.Parameter.get());
          if (previous == parameterToMember.end()) {
            values.Set(field, value);
            parameterToMember[value.Parameter.get()] = field;
          } else if (!previous->second->IsPrivate() && field->IsPrivate()) {
            // A private field takes the parameter over from a non-private one. For a = x; p = x
            // with p private, p is recorded, and a leaves the table and becomes shadowed.
            shadowed.Add(previous->second);
            values.Erase(previous->second.get());
            values.Set(field, value);
            previous->second = field;
          } else {
            // Otherwise the first field keeps the parameter: a = x; b = x with both fields public
            // records a and shadows b.
            shadowed.Add(field);
          }
          break;
        }
        default:
          return NewInternal(errors::ErrUnsupportedType, kindData(value.Kind));
      }
    }
    for (const auto& s : stored.value.shadowed) shadowed.Add(s);
    return nullptr;
  };

  // A working copy, because inlining splices statements into it while the body of f has to stay as
  // it is.
  std::vector<StatementPtr> list = f->Body->List.Items();
  size_t inlined = 0;
  // Replaces statement i by the given statements. The caller leaves i alone, so the first inserted
  // statement is read next, and nested blocks or calls among them are expanded in turn. Blocks
  // count towards the limit just like calls.
  auto inlineAt = [&](size_t i, const std::vector<StatementPtr>& statements) -> bool {
    if (++inlined > kMaxInlinedBodies) return false;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), statements.begin(), statements.end());
    return true;
  };
  for (size_t i = 0; i < list.size();) {
    // Held by value: inlineAt erases and inserts in list, after which a reference into it would no
    // longer name this statement.
    const StatementPtr s = list[i];
    if (s == nullptr) return out;
    switch (s->KindId()) {
      case NodeKind::ExpressionUnary:
        // An operator other than NeverNil standing as a statement may have an effect that is not
        // modelled, so the function is given up.
        if (std::dynamic_pointer_cast<ExpressionUnary>(s)->Operator != ExpressionUnaryOperatorKind::NeverNil) {
          return out;
        }
        ++i;
        break;
      case NodeKind::StatementDeclaration:
      case NodeKind::StatementReturn:
        ++i;
        break;
      case NodeKind::StatementBlock:
        // A block is flattened, and its statements are read as if they stood directly in the body.
        if (!inlineAt(i, std::dynamic_pointer_cast<StatementBlock>(s)->List.Items())) return out;
        break;
      case NodeKind::Call: {
        auto call = std::dynamic_pointer_cast<Call>(s);
        auto sel = std::dynamic_pointer_cast<ExpressionSelect>(call->Function);
        // A call may change fields in ways not visible here, so calls other than to an initializer
        // disqualify the function. Overloads of the initializer are accepted too.
        if (sel == nullptr || !IsOverloadOf(sel->Selector, ReservedIdentifier("init"))) return out;
        auto statements = shadowConstructorOrInitializerStatementsFromCall(call, objectType);
        if (statements.err) return statements.err;
        if (!inlineAt(i, statements.value)) return out;
        break;
      }
      case NodeKind::ExpressionBinary: {
        auto b = std::dynamic_pointer_cast<ExpressionBinary>(s);
        if (b->Operator != ExpressionBinaryOperatorKind::Assign) {
          ++i;
          break;
        }
        // The store is recorded before the right side is expanded. In this = this.@@constructor()
        // the store yields nothing, since the target is no field, and the body of the shadow
        // constructor then takes the place of the statement.
        if (ErrorPtr err = assign(b->X, b->Y)) return err;
        auto statements = shadowConstructorOrInitializerStatementsFromCall(b->Y, objectType);
        if (statements.err) return statements.err;
        // With nothing to inline, i has to advance here, or the loop would read the same
        // assignment again.
        if (statements.value.empty()) {
          ++i;
        } else if (!inlineAt(i, statements.value)) {
          return out;
        }
        break;
      }
      case NodeKind::StatementAssignmentMultiple: {
        auto m = std::dynamic_pointer_cast<StatementAssignmentMultiple>(s);
        // Targets and values are paired by position, so differing counts leave no way to tell
        // which value goes where.
        if (m->X.size() != m->Y.size()) return out;
        for (size_t k = 0; k < m->X.size(); ++k) {
          if (ErrorPtr err = assign(m->X[k], m->Y[k])) return err;
        }
        ++i;
        break;
      }
      // Among the remaining kinds are statements whose stores may or may not run, so the function
      // is not treated as a setter.
      default:
        return out;
    }
  }
  out.values = std::move(values);
  out.shadowed = std::move(shadowed);
  // A body that was read to its end but stored into no field is still not a setter.
  out.setter = !out.values.empty();
  return out;
}

ErrorPtr analyzeFieldsRecursive(Scope& scope, TypeStruct& type, GetterSetterAnalysisOfStruct& analysis,
                                bool withDeclaringConstructors, size_t depth);

ErrorPtr analyzeMethodsForSetter(Scope& scope, TypeStruct& type, GetterSetterAnalysisOfStruct& analysis,
                                 bool withDeclaringConstructors) {
  SetterReader reader(scope);
  for (const FunctionPtr& f : type.MethodsImplemented(scope)) {
    // Initializers are not recorded as calls of their own; their effect shows up where a body that
    // calls them is read.
    if (f == nullptr || f->Modifier.IsInitializer()) continue;
    if (f->Modifier.IsConstructor() && !withDeclaringConstructors) continue;
    MemberAssignments assignments;
    // Private functions are not read at all, so a body that would fail to analyze causes no error
    // if it is private.
    if (!f->Modifier.IsPrivate()) {
      auto read = reader.memberAssignmentsForFunction(f);
      if (read.err) return read.err;
      assignments = std::move(read.value);
    }
    bool setsFields = assignments.setter;
    // A non-private constructor is recorded even when it sets nothing or could not be followed,
    // with an empty table, because it is still a way to create the object.
    if (!setsFields && !(f->Modifier.IsConstructor() && !f->Modifier.IsPrivate())) continue;
    auto call = std::make_shared<SetterCall>();
    call->Function = f;
    call->MemberToValue = std::move(assignments.values);
    call->ShadowedFields = std::move(assignments.shadowed);
    for (const auto& [field, value] : call->MemberToValue) {
      analysis.HasSetterForMember[field.get()] = true;
      // A cast rules this flag out: through a cast to int8 the field can never hold 300, whatever
      // is passed. The flags are only ever raised here, so one suitable function is enough.
      if (value.Parameter != nullptr && !value.Evaluate) analysis.CanSetMemberToAnyValue[field.get()] = true;
      if (value.Kind == MemberValueKindUnknown && storesCopyOfParameter(scope, *f, *field, value.Value)) {
        analysis.CanSetMemberToAnyNonNilValue[field.get()] = true;
      }
    }
    analysis.AnalyzedMethods.push_back(std::move(call));
  }
  return nullptr;
}

// Walks the inheritance chain depth first. Fields get their entries before the methods of the same
// type are read, because the entries are reset to false here and a later reset would wipe out what
// a method has established.
ErrorPtr analyzeFieldsRecursive(Scope& scope, TypeStruct& type, GetterSetterAnalysisOfStruct& analysis,
                                bool withDeclaringConstructors, size_t depth) {
  // A chain this deep is taken as cyclic inheritance and ends in an error rather than in unbounded
  // recursion.
  if (depth > 10000) return NewInternal(errors::ErrInheritsIsCyclic, type.shared_from_this());
  for (const VariablePtr& field : type.Fields(scope)) {
    if (field == nullptr) continue;
    if (IsInheritedFieldName(field->Name)) {
      auto parent = ResolveStruct(scope, field->Type);
      if (parent.err) return parent.err;
      // Constructors of the parent are left out with false, since calling one does not create an
      // object of the derived class. Its ordinary methods are recorded, as they work on derived
      // objects too.
      if (ErrorPtr err = analyzeFieldsRecursive(scope, *parent.value, analysis, false, depth + 1)) return err;
      continue;
    }
    // A count above one shows that a name is declared at several levels, where the name alone does
    // not identify the field.
    analysis.FieldNameOccurrence[field->Name]++;
    analysis.HasSetterForMember[field.get()] = false;
    analysis.CanSetMemberToAnyValue[field.get()] = false;
    analysis.CanSetMemberToAnyNonNilValue[field.get()] = false;
    analysis.VariableIndex.push_back(field);
  }
  return analyzeMethodsForSetter(scope, type, analysis, withDeclaringConstructors);
}

}  // namespace

base::Result<GetterSetterAnalysisOfStructPtr> GetterSetterAnalyzer::AnalyzeTypeStruct(
    const std::shared_ptr<TypeStruct>& ts) {
  // The null check comes first because the next line already dereferences ts.
  if (ts == nullptr) return NewInternal(errors::ErrUnsupportedType, ts);
  if (ts->IsInterface()) return NewInternal(errors::ErrUnexpectedInterface, ts);
  auto cached = analyzedClasses.find(ts.get());
  if (cached != analyzedClasses.end()) return cached->second.second;
  auto analysis = std::make_shared<GetterSetterAnalysisOfStruct>();
  // Only a complete analysis enters the cache; a failed one is dropped.
  if (ErrorPtr err = analyzeFieldsRecursive(*scope_, *ts, *analysis, true, 0)) return err;
  // The entry also holds ts itself. That keeps the type alive, so its address, which is the key,
  // cannot be reused by another type while the entry exists.
  analyzedClasses.emplace(ts.get(), std::make_pair(ts, analysis));
  return analysis;
}

// ---------------------------------------------------------------------------
// Reserved method names.

std::string reservedMethodName(const std::string& name, const std::string& receiverName,
                               const std::string& identifier) {
  std::string stripped = SplitMangledName(name);
  std::string last = FunctionName(stripped);
  if (last != ReservedIdentifier(identifier)) return "";
  // Qualifies the original name, not the stripped one, so an overload suffix survives. A name that
  // is already qualified is returned unchanged, even if receiverName differs: C//@@constructor
  // with receiver D stays C//@@constructor.
  if (stripped == last && !receiverName.empty()) return JoinSymbolAndIdentifier(receiverName, name);
  return name;
}

std::string shadowConstructorName(const std::string& name, const std::string& receiverName) {
  return reservedMethodName(name, receiverName, "constructor");
}

std::string nonStaticInitializerName(const std::string& name, const std::string& receiverName) {
  return reservedMethodName(name, receiverName, "init");
}

// With an empty receiver name a match comes back unchanged, so a non-empty answer means just that
// the name matched.
bool IsShadowConstructorName(const std::string& name) { return !shadowConstructorName(name, "").empty(); }

// The order of the two attempts does not affect the answer, because the last part of a name can
// equal at most one of the two reserved identifiers.
std::string shadowConstructorOrNonStaticInitializerName(const std::string& name, const std::string& receiverName) {
  std::string out = shadowConstructorName(name, receiverName);
  if (!out.empty()) return out;
  return nonStaticInitializerName(name, receiverName);
}

base::Result<ExpressionPtr> replaceParameterWithValue(const ExpressionPtr& e, const VariablePtr& parameter,
                                                      const ExpressionPtr& value) {
  // The cast is rebuilt instead of changed in place, because e belongs to the body of the called
  // constructor, which other readers share.
  if (auto cast = std::dynamic_pointer_cast<ExpressionCast>(e)) {
    auto x = replaceParameterWithValue(cast->X, parameter, value);
    if (x.err) return x.err;
    auto copy = std::make_shared<ExpressionCast>();
    copy->X = x.value;
    copy->Type = cast->Type;
    copy->Inferred = cast->Inferred;
    return ExpressionPtr(copy);
  }
  if (auto id = std::dynamic_pointer_cast<Identifier>(e)) {
    // The value is returned without being searched itself, so a value that mentions the same name
    // is not replaced again. Other identifiers, and all of them if parameter is null, are kept as
    // they are.
    if (parameter != nullptr && id->Name == parameter->Name) return value;
    return e;
  }
  return NewInternal(errors::ErrUnsupportedType, e);
}

}  // namespace quillmark::model::ast
