// Getter/setter analysis of classes: which methods and constructors of a
// struct type set which of its fields, and to what (a literal, one of their
// parameters, or something unknown), and the choice of the calls that give
// fields wanted values.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/result.h"
#include "model/ast/kinds.h"

namespace quillmark::model::ast {

class Scope;

enum MemberValueKind : int {
  MemberValueKindInvalid = 0,
  MemberValueKindLiteral = 1,
  MemberValueKindParameter = 2,
  MemberValueKindUnknown = 3,
};

// What a function stores in a field.
struct MemberValue {
  MemberValueKind Kind = MemberValueKindInvalid;
  ExpressionPtr Value;   // the stored expression as written in the function
  VariablePtr Parameter; // the parameter the value comes from (parameter kind)
  bool Evaluate = false; // the value passes through a cast and must be folded
};

// A small table keyed by field identity that keeps insertion order, so that
// everything derived from it is deterministic.
template <class T>
class FieldTable {
 public:
  [[nodiscard]] T* Find(const Variable* field) {
    for (auto& e : entries_) {
      if (e.first.get() == field) return &e.second;
    }
    return nullptr;
  }
  [[nodiscard]] const T* Find(const Variable* field) const { return const_cast<FieldTable*>(this)->Find(field); }
  T& Set(const VariablePtr& field, T value) {
    if (T* existing = Find(field.get())) return *existing = std::move(value);
    entries_.emplace_back(field, std::move(value));
    return entries_.back().second;
  }
  void Erase(const Variable* field) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first.get() == field) {
        entries_.erase(it);
        return;
      }
    }
  }
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<std::pair<VariablePtr, T>> entries_;
};

// A set of fields by identity, in insertion order.
class FieldSet {
 public:
  void Add(const VariablePtr& field) {
    if (!Has(field.get())) items_.push_back(field);
  }
  [[nodiscard]] bool Has(const Variable* field) const {
    for (const auto& f : items_) {
      if (f.get() == field) return true;
    }
    return false;
  }
  [[nodiscard]] bool empty() const { return items_.empty(); }
  [[nodiscard]] size_t size() const { return items_.size(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<VariablePtr> items_;
};

// The caller's tables of the setter choice, keyed by field identity (the
// fields of the analysis, which keeps them alive).
using FieldExpressions = std::unordered_map<const Variable*, ExpressionPtr>;
using FieldFlags = std::unordered_map<const Variable*, bool>;

// One recorded method or constructor.
struct SetterCall {
  FunctionPtr Function;
  FieldTable<MemberValue> MemberToValue;  // empty: the function sets no field
  FieldSet ShadowedFields;

  // Whether this call stores exactly value into field for suitable
  // arguments. Folding failures are returned; problems found while folding
  // make the answer false.
  [[nodiscard]] base::Result<bool> CanSetFieldToValue(Scope& scope, const Variable* field,
                                                      const ExpressionPtr& value) const;
};
using SetterCallPtr = std::shared_ptr<SetterCall>;

enum SettersFilter : int {
  SettersFilterNone = 0,
  SettersFilterConstructors = 1,
  SettersFilterMethods = 2,
};

// The analysis of one class. Filled once, then only read.
struct GetterSetterAnalysisOfStruct {
  FieldFlags HasSetterForMember;
  FieldFlags CanSetMemberToAnyValue;
  // Fields that a recorded function fills with a copy of one of its
  // parameters (a function marked as a copy, called on or with the
  // parameter): every value but null is reachable there.
  FieldFlags CanSetMemberToAnyNonNilValue;
  std::vector<VariablePtr> VariableIndex;  // analysed fields, in analysis order
  std::map<std::string, int> FieldNameOccurrence;
  std::vector<SetterCallPtr> AnalyzedMethods;

  // The calls that give the fields of memberValues (null: none wanted) their
  // values: with SettersFilterConstructors at most one constructor, with
  // SettersFilterMethods setters chosen greedily. memberSetState and
  // undeterminedMemberValues are updated; a failure leaves them unchanged.
  [[nodiscard]] base::Result<std::vector<SetterCallPtr>> SettersForMembers(
      Scope& scope, const FieldExpressions* memberValues, const FieldExpressions* memberZeroValues,
      FieldFlags& memberSetState, FieldFlags& undeterminedMemberValues, SettersFilter filter) const;
  // The analysed fields that no recorded function sets, in VariableIndex order.
  [[nodiscard]] std::vector<VariablePtr> FieldsWithoutASetter() const;
  // The fields some recorded function sets that are not set or undetermined
  // (in VariableIndex order).
  [[nodiscard]] std::vector<VariablePtr> FieldsNotAbleToSet(const FieldFlags& memberSetState,
                                                            const FieldFlags& undeterminedMemberValues) const;
};
using GetterSetterAnalysisOfStructPtr = std::shared_ptr<GetterSetterAnalysisOfStruct>;

// The choice among given candidates (see SettersForMembers).
[[nodiscard]] base::Result<std::vector<SetterCallPtr>> lookForSetters(
    Scope& scope, const FieldExpressions& memberValues, const FieldExpressions* memberZeroValues,
    const std::vector<SetterCallPtr>& methods, FieldFlags& memberSetState, FieldFlags& undeterminedMemberValues);

// Analyses classes through one scope and caches the analyses by class
// identity. The scope must outlive the analyzer.
class GetterSetterAnalyzer {
 public:
  explicit GetterSetterAnalyzer(Scope& scope) : scope_(&scope) {}

  // The analysis of ts, made on the first request and cached. An interface
  // fails with ErrUnexpectedInterface. A failed analysis is not cached: a
  // later request analyses the class again (and fails again).
  [[nodiscard]] base::Result<GetterSetterAnalysisOfStructPtr> AnalyzeTypeStruct(const std::shared_ptr<TypeStruct>& ts);

 private:
  Scope* scope_;
  std::unordered_map<const TypeStruct*, std::pair<std::shared_ptr<TypeStruct>, GetterSetterAnalysisOfStructPtr>>
      analyzedClasses;
};

[[nodiscard]] inline GetterSetterAnalyzer NewGetterSetterAnalyzer(Scope& scope) { return GetterSetterAnalyzer(scope); }

// Reserved method names: name (possibly qualified, possibly with an overload
// suffix) when it is the reserved method "@@" + identifier, qualified with
// receiverName when it stands alone; "" otherwise.
[[nodiscard]] std::string reservedMethodName(const std::string& name, const std::string& receiverName,
                                             const std::string& identifier);
[[nodiscard]] std::string shadowConstructorName(const std::string& name, const std::string& receiverName);
[[nodiscard]] std::string nonStaticInitializerName(const std::string& name, const std::string& receiverName);
[[nodiscard]] bool IsShadowConstructorName(const std::string& name);
[[nodiscard]] std::string shadowConstructorOrNonStaticInitializerName(const std::string& name,
                                                                      const std::string& receiverName);

// e with every identifier named like parameter replaced by value, through
// casts (which are rebuilt); other kinds fail with ErrUnsupportedType.
[[nodiscard]] base::Result<ExpressionPtr> replaceParameterWithValue(const ExpressionPtr& e, const VariablePtr& parameter,
                                                                   const ExpressionPtr& value);

}  // namespace quillmark::model::ast
