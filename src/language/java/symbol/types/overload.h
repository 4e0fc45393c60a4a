// Overloaded Java functions in the program model: the mangled names that
// tell overloads apart (computed over erased parameter types, so that they
// agree with the names stored in the declaration caches), the results of
// overload resolution, and a guard that closes the scopes a lookup opens.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "model/ast/kinds.h"

namespace quillmark::model::ast {
class Scope;
}

namespace quillmark::language::java::symbol {

namespace mast = quillmark::model::ast;

using base::ErrorPtr;

class transpiler;

// Replacements already made by one erasure, by type node.
using erasureMap = std::map<const mast::Node*, mast::TypePtr>;

// The type with its type parameters taken out. With eraseTypes Java's
// erasure: a type parameter becomes the erasure of its bound and a generic
// instance becomes raw over pointers to java/lang/Object. Without it a type
// parameter becomes a nameless parameter over its processed bound. A
// reference becomes a reference to the erased named type behind it
// (ErrNotATypeNamed when there is none), a wildcard its upper bound; arrays
// and pointers are rebuilt around their erased element; every other type,
// the inside of a variadic parameter included, is returned unchanged.
// visited answers types already replaced, which ends recursive bounds.
[[nodiscard]] base::Result<mast::TypePtr> removeTypeParameterNames(mast::Scope& scope, const mast::TypePtr& type,
                                                                   bool eraseTypes, erasureMap& visited);

// fqn, "!" and the digest of the erased declared parameter types' texts
// (parameter types are not resolved first; an existing suffix of fqn is
// kept).
[[nodiscard]] base::Result<std::string> MangledName(mast::Scope& scope, const std::string& fqn,
                                                    const mast::NodeList<mast::Variable>& parameters);

// The function's simple name without its suffix, "!" and the digest of its
// parameter types, resolved in the function's own scope and erased as asked.
[[nodiscard]] base::Result<std::string> mangledBaseName(mast::Scope& scope, const mast::FunctionPtr& f,
                                                        bool eraseTypes);

// The chosen overload of a call: the function, one call type argument per
// type parameter of the function, and the arguments with the conversions
// that the choice needs put in (the caller's list when there are none).
struct resolvedCall {
  mast::FunctionPtr function;
  mast::Types typeArguments;
  mast::Expressions arguments;
  ErrorPtr err;
};

// Whether one candidate takes the arguments of a call.
struct functionApplicability {
  bool isApplicable = false;
  // No argument needed a conversion.
  bool allTypesAreEqual = false;
  // Java's phase of applicability: 1 without boxing, unboxing or packing
  // variable arguments, 2 with boxing or unboxing, 3 with packing.
  int phase = 1;
  mast::Types callTypeArguments;
  // A copy of the arguments with the converted ones in place; empty when
  // none was converted.
  mast::Expressions argumentsConverted;
  ErrorPtr err;
};

// The order of two functions or types by specificity: below 0 when the first
// is the more specific one.
struct specificity {
  bool comparable = false;
  int order = 0;
  ErrorPtr err;
};

// The conversion overload resolution tries on an argument that does not fit
// its parameter type: the converted argument (possibly the argument itself),
// none when no conversion applies, or an error.
using argumentConversion = std::function<base::Result<mast::ExpressionPtr>(
    transpiler&, const mast::TypePtr& parameterType, const mast::ExpressionPtr& argument)>;

// The receiver type of a method (a generic instance takes typeArguments as
// its arguments) and the name of its type: ErrMissingType without receiver,
// ErrMalformedData when the type is no reference.
struct receiverTypeResult {
  mast::TypePtr type;
  std::string name;
  ErrorPtr err;
};
// A type as a Java reader writes it in a signature: primitive names, String,
// arrays with "[]", classes by their simple (nested: dotted) name; "null"
// for the null literal's missing type.
[[nodiscard]] std::string javaTypeText(const mast::TypePtr& type, int depth = 0);

[[nodiscard]] receiverTypeResult receiverType(const mast::FunctionPtr& f, const mast::Types& typeArguments);

// Closes what was opened on a scope, the last opened first, when it leaves
// its block: on every return, and also while a raise unwinds (then the scope
// is cut back to the levels and call stack it had, without raising again).
class scopeGuard {
 public:
  explicit scopeGuard(mast::Scope& scope);
  ~scopeGuard() noexcept(false);
  scopeGuard(const scopeGuard&) = delete;
  scopeGuard& operator=(const scopeGuard&) = delete;
  // Registers how to close one thing just opened.
  void opened(std::function<void()> close) { closers_.push_back(std::move(close)); }

 private:
  mast::Scope* scope_;
  int levels_;
  size_t calls_;
  int uncaught_;
  std::vector<std::function<void()>> closers_;
};

}  // namespace quillmark::language::java::symbol
