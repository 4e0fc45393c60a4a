// The fixture of the conversion tests: a translator whose scope holds the
// java/lang fixture, a few classes (Base, Derived, Task implementing the
// interface Runnable) and the locals of a function that returns a long.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "language/java/symbol/conversions/conversions.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/transpiler.h"
#include "model/ast/builders.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"

namespace quillmark::language::java::symbol::testing {

namespace errs = model::errors;

inline const std::string kEmpty = "d41d8cd98f00b204e9800998ecf8427e";

inline std::string boxing(const std::string& simpleName, const mast::TypePrimitivePtr& p) {
  return testing::BoxingConstructorName(simpleName, p);
}

// The value is source text, so a char constant is passed with its quotes: the narrowing of
// constants tells '=' from 61 by the leading quote and rewrites it as decimal text for an integer
// type.
inline mast::ExpressionPtr lit(const std::string& v, const mast::TypePrimitivePtr& type = mast::TypeInteger32) {
  return mast::NewLiteral(v, type);
}
inline mast::ExpressionPtr id(const std::string& name) { return mast::NewIdentifier(name); }

// SetUp leaves the scope inside the function f_, so a test can name the locals and constants at
// once. Conversions look up types and constants by name in that scope, hence everything a test
// converts has to be declared before pass or a conversion runs.
class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = newTranspiler("", "/tmp/project", std::make_shared<model::Project>());
    ASSERT_EQ(made.err, nullptr);
    t_ = std::move(made.value);
    mast::SymbolTable packages = testing::JavaLangFixture();
    // The inheritance links are added to the shared nodes before the scope receives them. Object
    // itself is left out, since it would otherwise be its own ancestor; declarations that are no
    // struct fail the cast and are passed over.
    for (const auto& d : packages["java/lang"]->Declarations) {
      auto s = std::dynamic_pointer_cast<mast::TypeStruct>(d);
      if (s != nullptr && s->Name != "java/lang/Object") s->Inherits.push_back(PointerToClass("java/lang/Object"));
    }
    t_->Scope->AddDeclarations(packages);
    t_->Scope->MarkGlobal();
    t_->Scope->Push();
    runnable_ = NewStruct("p/Runnable", mast::ModifierInterface);
    t_->Scope->AddDeclaration(runnable_);
    auto base = newClass("p/Base", PointerToClass("java/lang/Object"));
    auto derived = newClass("p/Derived", PointerToClass("p/Base"));
    auto task = newClass("p/Task", PointerToClass("java/lang/Object"));
    // Task reaches Runnable through Implements, not Inherits, so its conversion takes the
    // interface branch, which casts to a reference to the interface.
    task->Implements.push_back(Reference("p/Runnable"));
    // The function whose body is translated: returns a long.
    f_ = std::make_shared<mast::Function>();
    f_->Name = "p/f";
    f_->Returns.push_back(Field("", mast::TypeInteger64));
    t_->Scope->Call(f_);
    // The types cover different conversions: i to the type of l widens, derived to Base is an
    // up-cast, and i to the type of c gets no widening because nothing widens to char.
    for (auto [name, type] : std::vector<std::pair<std::string, mast::TypePtr>>{
             {"i", mast::TypeInteger32},
             {"l", mast::TypeInteger64},
             {"c", mast::TypeCharacterUnsigned16},
             {"d", mast::TypeFloat64},
             {"boxedInt", PointerToClass("java/lang/Integer")},
             {"boxedBool", PointerToClass("java/lang/Boolean")},
             {"base", PointerToClass("p/Base")},
             {"derived", PointerToClass("p/Derived")},
             {"task", PointerToClass("p/Task")},
         }) {
      t_->Scope->Add(name, Field(name, type));
    }
    // Constants for narrowing: 5 fits a signed byte, 300 lies outside -128..127. The conversion
    // verifies the literal retyped, then casts the identifier, so K becomes a cast of K and not
    // the literal 5.
    for (auto [name, value] : std::vector<std::pair<std::string, std::string>>{{"K", "5"}, {"BIG", "300"}}) {
      auto constant = Field(name, mast::TypeInteger32);
      // Without the final modifier and a plain literal as default value, narrowing treats the name
      // as an ordinary variable and converts nothing.
      constant->Modifier = mast::ModifierFinal;
      constant->DefaultValue = lit(value);
      t_->Scope->Add(name, constant);
    }
  }
  // Leaves the function that SetUp entered with Call.
  void TearDown() override { t_->Scope->Return(); }

  // The returned node is the one handed to the scope, so a caller can still complete it, as SetUp
  // does with the interface of Task.
  mast::TypeStructPtr newClass(const std::string& name, mast::TypePtr parent) {
    auto s = NewStruct(name);
    s->Inherits.push_back(std::move(parent));
    t_->Scope->AddDeclaration(s);
    return s;
  }

  // The node after the pass (its replacement when there is one), or the
  // error.
  std::string pass(const mast::NodePtr& n) {
    auto replaced = insertImplicitJavaCodeNode(*t_, n);
    if (!replaced.ok()) return failure(replaced.err);
    // A null value means that the node stays; its parts may still have changed in place, as the
    // elements of an array initializer do.
    return (replaced.value != nullptr ? replaced.value : n)->String();
  }

  // The node after the pass, as pass gives it; a node that does not verify
  // in the model is marked "unverified".
  std::string passVerified(const mast::NodePtr& n) {
    auto replaced = insertImplicitJavaCodeNode(*t_, n);
    if (!replaced.ok()) return failure(replaced.err);
    const mast::NodePtr converted = replaced.value != nullptr ? replaced.value : n;
    ErrorPtr err = converted->Verify(*t_->Scope);
    if (err != nullptr) return "unverified: " + err->Message() + ": " + converted->String();
    return converted->String();
  }

  // The expression's text, or its error.
  static std::string text(const base::Result<mast::ExpressionPtr>& r) {
    if (!r.ok()) return failure(r.err);
    // "none" is success without a conversion: narrowing l to an int gives it, because only
    // constants of at most 32 bits narrow.
    return r.value == nullptr ? "none" : r.value->String();
  }

  // "problem: " (a finding of severity error), "unsupported: " (a finding
  // that leaves the function out) or "error: ", then the named error.
  static std::string failure(const ErrorPtr& err) {
    // An error that is no Problem, or a Problem of another severity, keeps the prefix "error: ".
    auto problem = std::dynamic_pointer_cast<const errs::Problem>(err);
    std::string kind = "error: ";
    if (problem != nullptr && problem->Severity == errs::ProblemSeverityError) kind = "problem: ";
    if (problem != nullptr && problem->Severity == errs::ProblemSeverityUnsupported) kind = "unsupported: ";
    return kind + named(err);
  }

  // The named error that an internal error wraps.
  static std::string named(const ErrorPtr& err) {
    const std::string message = err->Message();
    const std::string marker = "Internal error: ";
    size_t from = message.find(marker);
    if (from == std::string::npos) return message;
    from += marker.size();
    // "Internal error: bad type: int" gives "bad type". With no further colon the count is huge
    // and substr stops at the end of the message.
    return message.substr(from, message.find(':', from) - from);
  }

  // Name, type and value are parallel lists; this declaration has one entry in each.
  static mast::StatementPtr declare(const std::string& name, mast::TypePtr type, mast::ExpressionPtr value) {
    auto d = std::make_shared<mast::StatementDeclaration>();
    d->Name.push_back(name);
    d->Type.push_back(std::move(type));
    d->Value.push_back(std::move(value));
    return d;
  }

  // For a nested initializer, element is itself an array type and the values are composites made
  // by this function. Conversion replaces the values inside the composite and returns no new node.
  static mast::ExpressionPtr array(mast::TypePtr element, std::vector<mast::ExpressionPtr> values) {
    auto type = std::make_shared<mast::TypeArray>();
    type->Type = std::move(element);
    type->IndexType = mast::TypeInteger32;
    auto composite = std::make_shared<mast::LiteralComposite>();
    composite->Type = type;
    for (auto& v : values) composite->Values.push_back(std::move(v));
    return composite;
  }

  std::unique_ptr<transpiler> t_;
  mast::TypeStructPtr runnable_;
  mast::FunctionPtr f_;
};

}  // namespace quillmark::language::java::symbol::testing
