// Choosing the constructor and setter calls that give fields wanted values.
#include <algorithm>
#include <unordered_set>

#include "model/ast/fold.h"
#include "model/ast/getter_setter.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

// When err is set, value is null, so callers test err first, then problems, and use value last.
struct Folded {
  ExpressionPtr value;  // the folded expression, or e itself when nothing folds
  bool problems = false;
  ErrorPtr err;
};

// Folding never changes e, which may be the expression a function stores.
Folded fold(Scope& scope, const ExpressionPtr& e) {
  // An expression that cannot be folded is no error: the evaluation then has no value and e itself
  // is returned.
  Evaluation ev = Evaluate(scope, e);
  if (ev.err) return {nullptr, false, ev.err};
  return {ev.value != nullptr ? ev.value : e, !ev.problems.empty(), nullptr};
}

base::DataPtr kindData(int kind) { return base::MakeData(base::PrettyValue::Int(kind, "ast.MemberValueKind")); }

}  // namespace

// Decides whether calling this setter can leave value in field. A plain false covers both "stores
// something else" and "cannot tell"; errors are kept for failed evaluation and unsupported input.
base::Result<bool> SetterCall::CanSetFieldToValue(Scope& scope, const Variable* field,
                                                  const ExpressionPtr& value) const {
  // No wanted value is known for the field, so nothing can be said to match it.
  if (value == nullptr) return false;
  const MemberValue* stored = MemberToValue.Find(field);
  if (stored == nullptr) return false;
  switch (stored->Kind) {
    case MemberValueKindLiteral: {
      ExpressionPtr expected = stored->Value;
      if (stored->Evaluate) {
        Folded f = fold(scope, expected);
        if (f.err) return f.err;
        // A stored expression whose folding reports problems is not relied on, so the field counts
        // as not settable.
        if (f.problems) return false;
        expected = f.value;
      }
      // Just the stored side was folded. The wanted value is compared as the caller gave it.
      return CompareNodes(value, expected) == 0;
    }
    case MemberValueKindParameter: {
      // The parameter reaches the field unchanged, so whatever value is wanted can be passed as
      // the argument.
      if (!stored->Evaluate) return true;
      if (stored->Parameter == nullptr) return NewInternal(errors::ErrUnsupportedType, stored->Value);
      // Passing an argument converts it to the parameter's type. Folding the cast first means the
      // conversion's result, not the raw value, goes into the stored expression.
      auto cast = std::make_shared<ExpressionCast>();
      cast->X = value;
      cast->Type = stored->Parameter->Type;
      Folded passed = fold(scope, cast);
      if (passed.err) return passed.err;
      if (passed.problems) return false;
      // Nil cannot be calculated with, so it matches when it is still nil after the cast; the
      // stored expression is not looked at.
      if (value->KindId() == NodeKind::Nil) return passed.value->KindId() == NodeKind::Nil;
      if (value->KindId() != NodeKind::Literal || passed.value->KindId() != NodeKind::Literal) return false;
      // Tries the wanted value itself as the argument and does not search for another one. With p
      // + 1 stored and 5 wanted, 5 + 1 gives 6 and the answer is false, although passing 4 would
      // give 5. With p * 1 stored the answer is true.
      auto substituted = replaceParameterWithValue(stored->Value, stored->Parameter, passed.value);
      if (substituted.err) return substituted.err;
      Folded result = fold(scope, substituted.value);
      if (result.err) return result.err;
      if (result.problems) return false;
      return CompareNodes(value, result.value) == 0;
    }
    case MemberValueKindUnknown:
      return false;
    default:
      return NewInternal(errors::ErrUnsupportedType, kindData(stored->Kind));
  }
}

// Greedy choice: each method is scored once against the fields unset at the start, the candidates
// are sorted, and calls are taken in that order until nothing is left or a constructor was taken.
// Both flag maps are updated in place for the calls chosen.
base::Result<std::vector<SetterCallPtr>> lookForSetters(Scope& scope, const FieldExpressions& memberValues,
                                                        const FieldExpressions* memberZeroValues,
                                                        const std::vector<SetterCallPtr>& methods,
                                                        FieldFlags& memberSetState,
                                                        FieldFlags& undeterminedMemberValues) {
  // Fields that still need a call. A field flagged true by an earlier run is left out.
  std::unordered_set<const Variable*> left;
  for (const auto& [field, value] : memberValues) {
    auto set = memberSetState.find(field);
    if (set == memberSetState.end() || !set->second) left.insert(field);
  }

  struct Candidate {
    SetterCallPtr call;
    std::vector<const Variable*> settable;
    std::vector<const Variable*> undetermined;
    int64_t score = 0;
  };
  std::vector<Candidate> candidates;
  for (const SetterCallPtr& m : methods) {
    Candidate c{m, {}, {}, 0};
    for (const auto& [field, value] : m->MemberToValue) {
      switch (value.Kind) {
        case MemberValueKindLiteral:
        case MemberValueKindParameter: {
          // Stays null when neither map knows the field. CanSetFieldToValue then answers false and
          // the field counts as undetermined.
          ExpressionPtr wanted;
          if (auto it = memberValues.find(field.get()); it != memberValues.end()) {
            wanted = it->second;
          } else if (memberZeroValues != nullptr) {
            if (auto z = memberZeroValues->find(field.get()); z != memberZeroValues->end()) wanted = z->second;
          }
          auto can = m->CanSetFieldToValue(scope, field.get(), wanted);
          if (can.err) return can.err;
          // This also holds for a field that is already set, because the call would overwrite it
          // with something else. A matching field that is not in left counts neither for nor
          // against the call.
          if (!can.value) {
            c.undetermined.push_back(field.get());
          } else if (left.count(field.get()) != 0) {
            c.settable.push_back(field.get());
          }
          break;
        }
        case MemberValueKindUnknown:
          c.undetermined.push_back(field.get());
          break;
        default:
          return NewInternal(errors::ErrUnsupportedType, kindData(value.Kind));
      }
    }
    // Both sizes are cast to signed first: 1 settable and 2 undetermined must give -1, not a huge
    // unsigned number.
    c.score = static_cast<int64_t>(c.settable.size()) - static_cast<int64_t>(c.undetermined.size());
    candidates.push_back(std::move(c));
  }

  // Higher scores come first, then fewer parameters, then the function that compares greater. The
  // last step keeps the choice independent of the input order for functions that differ.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score > b.score;
    size_t pa = a.call->Function->Parameters.size();
    size_t pb = b.call->Function->Parameters.size();
    if (pa != pb) return pa < pb;
    return a.call->Function->Compare(b.call->Function.get()) > 0;
  });

  std::vector<SetterCallPtr> chosen;
  for (const Candidate& c : candidates) {
    bool constructor = c.call->Function->Modifier.IsConstructor();
    // A constructor is taken even if it sets none of the wanted fields, while a method that sets
    // none has no use here.
    if (!constructor && c.settable.empty()) continue;
    for (const Variable* field : c.settable) {
      // The settable list dates from the scoring, so a field an earlier call has set may be gone
      // from left; its flags must not be touched again.
      if (left.erase(field) == 0) continue;
      undeterminedMemberValues.erase(field);
      memberSetState[field] = true;
    }
    // The call leaves these fields in an unknown state, even if an earlier one had set them. They
    // go back into left, so a later candidate can still set them.
    for (const Variable* field : c.undetermined) {
      left.insert(field);
      undeterminedMemberValues[field] = true;
      memberSetState.erase(field);
    }
    chosen.push_back(c.call);
    if (constructor || left.empty()) break;
  }
  return chosen;
}

base::Result<std::vector<SetterCallPtr>> GetterSetterAnalysisOfStruct::SettersForMembers(
    Scope& scope, const FieldExpressions* memberValues, const FieldExpressions* memberZeroValues,
    FieldFlags& memberSetState, FieldFlags& undeterminedMemberValues, SettersFilter filter) const {
  // Without wanted values there is nothing to choose, which is an empty result and not an error.
  if (memberValues == nullptr) return std::vector<SetterCallPtr>{};
  if (filter == SettersFilterNone) {
    return NewInternal(errors::ErrExactlyOneArgumentAllowed,
                       base::MakeData(base::PrettyValue::Int(filter, "ast.SettersFilter")));
  }
  std::vector<SetterCallPtr> candidates;
  for (const SetterCallPtr& m : AnalyzedMethods) {
    const Modifier& mod = m->Function->Modifier;
    if (mod.IsInitializer()) continue;
    // A method that stores nothing known is dropped, but such a constructor stays because
    // lookForSetters may choose it anyway.
    if (!mod.IsConstructor() && m->MemberToValue.empty()) continue;
    if (filter == SettersFilterConstructors && !mod.IsConstructor()) continue;
    if (filter == SettersFilterMethods && mod.IsConstructor()) continue;
    candidates.push_back(m);
  }
  return lookForSetters(scope, *memberValues, memberZeroValues, candidates, memberSetState, undeterminedMemberValues);
}

// A field without an entry in HasSetterForMember is treated like one flagged false. The result
// follows the order of VariableIndex.
std::vector<VariablePtr> GetterSetterAnalysisOfStruct::FieldsWithoutASetter() const {
  std::vector<VariablePtr> out;
  for (const VariablePtr& field : VariableIndex) {
    auto it = HasSetterForMember.find(field.get());
    if (it == HasSetterForMember.end() || !it->second) out.push_back(field);
  }
  return out;
}

std::vector<VariablePtr> GetterSetterAnalysisOfStruct::FieldsNotAbleToSet(
    const FieldFlags& memberSetState, const FieldFlags& undeterminedMemberValues) const {
  auto flag = [](const FieldFlags& flags, const Variable* field) {
    auto it = flags.find(field);
    return it != flags.end() && it->second;
  };
  std::vector<VariablePtr> out;
  for (const VariablePtr& field : VariableIndex) {
    // Fields without a setter are skipped here, so this list and that of FieldsWithoutASetter do
    // not overlap.
    if (!flag(HasSetterForMember, field.get())) continue;
    // The undetermined flag outweighs the set flag: a field marked in both maps is still listed.
    if (!flag(memberSetState, field.get()) || flag(undeterminedMemberValues, field.get())) out.push_back(field);
  }
  return out;
}

}  // namespace quillmark::model::ast
