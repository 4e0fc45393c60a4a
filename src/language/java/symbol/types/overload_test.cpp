// Mangled names, erasure, the choice among overloads and the packing of
// variadic arguments, in a scope with the java/lang fixture and small classes
// built per case.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "language/java/ast/names.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/tables.h"
#include "language/java/symbol/transpiler.h"
#include "language/java/symbol/types/overload.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {
namespace {

namespace errs = model::errors;
using testing::Field;
using testing::NewStruct;
using testing::PointerToClass;
using testing::Reference;

// The array gets only an element and an index type. No length is set, and the text forms expected
// in the packing test end in 0 for such an array.
mast::TypePtr arrayOf(mast::TypePtr element) {
  auto a = std::make_shared<mast::TypeArray>();
  a->Type = std::move(element);
  a->IndexType = indexType();
  return a;
}

// Takes the element type and wraps it in an array itself, so variadicOf(int) stands for int... and
// variadicOf(arrayOf(int)) for int[]... with an int[][] behind it.
mast::TypePtr variadicOf(mast::TypePtr element) {
  auto v = std::make_shared<mast::TypeVariadicParameter>();
  v->Type = arrayOf(std::move(element));
  return v;
}

mast::TypePtr pointerTo(mast::TypePtr t) {
  auto p = std::make_shared<mast::TypePointer>();
  p->Type = std::move(t);
  return p;
}

// Refers to the generic type by name only, so the type must be in the scope by the time something
// resolves it. Callers wrap the result in pointerTo to get the form a class-typed parameter has.
mast::TypePtr instanceOf(const std::string& generic, std::vector<mast::TypePtr> arguments) {
  auto i = std::make_shared<mast::TypeGenericInstance>();
  i->Type = Reference(generic);
  for (auto& a : arguments) i->TypeArguments.push_back(std::move(a));
  return i;
}

// Returns the concrete type, not a TypePtr, so that a caller can set Extends later: a bound that
// names its own parameter can only be built once the parameter exists.
std::shared_ptr<mast::TypeGenericParameter> typeParameter(const std::string& name, mast::TypePtr bound) {
  auto p = std::make_shared<mast::TypeGenericParameter>();
  p->Name = name;
  p->Extends = std::move(bound);
  return p;
}

mast::NodeList<mast::Variable> parametersOf(const std::vector<mast::TypePtr>& types) {
  mast::NodeList<mast::Variable> out = mast::NodeList<mast::Variable>::Empty();
  for (size_t i = 0; i < types.size(); ++i) out.push_back(Field("p" + std::to_string(i), types[i]));
  return out;
}

// The Java name of a model primitive of Java's, for the widening table.
std::string javaName(const mast::TypePrimitive& p) {
  using K = mast::TypePrimitiveKind;
  // Char is told by its kind alone, whatever its size; the numeric kinds need the size as well.
  if (p.Kind == K::Char) return "char";
  if (p.Kind == K::Float) return p.Size == 32 ? "float" : "double";
  if (p.Kind == K::Int) {
    switch (p.Size) {
      case 8:
        return "byte";
      case 16:
        return "short";
      case 32:
        return "int";
      default:
        return "long";
    }
  }
  // Other kinds get a name that the widening table does not list, so they neither widen nor are
  // widened to.
  return "?";
}

// Java's widening primitive conversions.
bool widens(const std::string& from, const std::string& to) {
  // Equal types are left out on purpose of the rows: widens("int", "int") is false, since an
  // argument that already fits needs no conversion. Neither byte nor short lists char, as Java has
  // no widening to char.
  static const std::map<std::string, std::vector<std::string>> table = {
      {"byte", {"short", "int", "long", "float", "double"}},
      {"short", {"int", "long", "float", "double"}},
      {"char", {"int", "long", "float", "double"}},
      {"int", {"long", "float", "double"}},
      {"long", {"float", "double"}},
      {"float", {"double"}},
  };
  auto it = table.find(from);
  // A source without a row, such as double, must be caught by the first test, because the second
  // one reads through the iterator.
  return it != table.end() && std::find(it->second.begin(), it->second.end(), to) != it->second.end();
}

// Fixture for one transpiler and its scope per test. A test declares a class of overloads with
// overloads(), which leaves the class in owner_, asks the transpiler to choose among them, and
// compares the chosen function's label. The conversion hook counts its calls, so that a test can
// also tell how far the search went.
class OverloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = newTranspiler("", "/tmp/project", std::make_shared<model::Project>());
    ASSERT_EQ(made.err, nullptr);
    t_ = std::move(made.value);
    // The packages are put together in a local table first and reach the scope in one step, below
    // the level that is then pushed for what the tests add.
    mast::SymbolTable packages = testing::JavaLangFixture();
    (void)packages.CreatePackageIfNotExists("java/util");
    auto list = NewStruct("java/util/List", mast::ModifierInterface);
    // The one type parameter gives the erasure tests a generic type to instantiate; its bound is
    // what an unbounded Java type parameter has.
    list->TypeParameters.push_back(typeParameter("E", PointerToClass("java/lang/Object")));
    packages.AddDeclaration(list->Name, list);
    (void)packages.CreatePackageIfNotExists("p");
    // A <- B <- C, each a class below Object.
    std::string parent = "java/lang/Object";
    for (const char* name : {"p/A", "p/B", "p/C"}) {
      auto s = NewStruct(name);
      s->Inherits.push_back(PointerToClass(parent));
      packages.AddDeclaration(s->Name, s);
      // Carries the name over to the next pass, which makes p/B inherit from p/A and p/C from p/B.
      parent = name;
    }
    // D implements the interface I; E extends D.
    auto i = NewStruct("p/I", mast::ModifierInterface);
    packages.AddDeclaration(i->Name, i);
    auto d = NewStruct("p/D");
    d->Inherits.push_back(PointerToClass("java/lang/Object"));
    d->Implements.push_back(PointerToClass("p/I"));
    packages.AddDeclaration(d->Name, d);
    auto e = NewStruct("p/E");
    e->Inherits.push_back(PointerToClass("p/D"));
    packages.AddDeclaration(e->Name, e);
    t_->Scope->AddDeclarations(packages);
    t_->Scope->Push();
    // The counter goes up before the conversion is tried, so it counts attempts, including those
    // that end without a conversion.
    t_->ArgumentConversion = [this](transpiler& t, const mast::TypePtr& parameter,
                                    const mast::ExpressionPtr& argument) {
      ++conversions_;
      return convert(t, parameter, argument);
    };
  }

  // The test's stand-in for the conversion pass: Java's widening of
  // primitives (a convert node) and up-casts of classes and arrays of
  // classes (a cast node).
  static base::Result<mast::ExpressionPtr> convert(transpiler& t, const mast::TypePtr& parameter,
                                                   const mast::ExpressionPtr& argument) {
    mast::Scope& scope = *t.Scope;
    auto from = argument->ExpressionType(scope);
    // A type that cannot be computed is passed on as an error. Below, a null expression without an
    // error means that no conversion applies, which merely rules the candidate out.
    if (!from.ok()) return from.err;
    auto source = mast::ResolveReferencesAndPointers(scope, from.value);
    auto target = mast::ResolveReferencesAndPointers(scope, parameter);
    if (!source.ok() || !target.ok()) return mast::ExpressionPtr();
    auto sa = std::dynamic_pointer_cast<mast::TypeArray>(source.value);
    auto ta = std::dynamic_pointer_cast<mast::TypeArray>(target.value);
    // For two arrays the elements are compared in place of the arrays, one layer deep. sa keeps
    // its value and so still tells further down that arrays were given. With an array on one side
    // only, nothing is unwrapped and the struct test below ends in no conversion.
    if (sa != nullptr && ta != nullptr) {
      source = mast::ResolveReferencesAndPointers(scope, sa->Type);
      target = mast::ResolveReferencesAndPointers(scope, ta->Type);
    }
    auto sp = std::dynamic_pointer_cast<mast::TypePrimitive>(source.value);
    auto tp = std::dynamic_pointer_cast<mast::TypePrimitive>(target.value);
    // The test of sa keeps primitive arrays out: an int[] is no long[] in Java, although an int
    // widens to a long. Such a pair falls through to the struct test and gets no conversion.
    if (sp != nullptr && tp != nullptr && sa == nullptr) {
      if (!widens(javaName(*sp), javaName(*tp))) return mast::ExpressionPtr();
      auto c = std::make_shared<mast::ExpressionConvert>();
      c->X = argument;
      // The node carries the parameter type as it was given, not its resolved form. An int literal
      // for a long parameter thus prints as convert(1, primitive(int, 64, false)).
      c->Type = parameter;
      return mast::ExpressionPtr(c);
    }
    auto ss = std::dynamic_pointer_cast<mast::TypeStruct>(source.value);
    auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(target.value);
    if (ss == nullptr || ts == nullptr) return mast::ExpressionPtr();
    auto inherits = ss->InheritsFrom(scope, *ts);
    if (!inherits.ok()) return mast::ExpressionPtr();
    // Interfaces are kept in Implements, apart from the superclass in Inherits, so an up-cast to
    // an interface needs this second question. p/D reaches java/lang/Object by the first and p/I
    // by the second.
    if (!inherits.value) {
      auto implements = ss->ImplementsExplicitly(scope, *ts);
      if (!implements.ok() || !implements.value) return mast::ExpressionPtr();
    }
    auto c = std::make_shared<mast::ExpressionCast>();
    c->X = argument;
    c->Type = parameter;
    return mast::ExpressionPtr(c);
  }

  // A class "p/K" + n with one method "f" (or name) per parameter list, in
  // this order, bound in the scope; labels_ names each method.
  std::vector<mast::FunctionPtr> overloads(const std::vector<std::pair<std::string, std::vector<mast::TypePtr>>>& sigs,
                                           const std::string& name = "f") {
    // A new class name per call keeps the methods called "f" of one case from joining the
    // candidates of an earlier case in the same test.
    auto owner = NewStruct("p/K" + std::to_string(++classes_));
    owner->Inherits.push_back(PointerToClass("java/lang/Object"));
    std::vector<mast::FunctionPtr> out;
    for (const auto& [label, types] : sigs) {
      auto f = std::make_shared<mast::Function>();
      f->Parameters = parametersOf(types);
      // The name is mangled from the parameter types, which gives the overloads in one class
      // distinct names; two equal signatures in sigs would collide.
      auto mangled = MangledName(*t_->Scope, owner->Name + "//" + name, f->Parameters);
      EXPECT_EQ(mangled.err, nullptr);
      f->Name = mangled.value;
      f->Receiver = Field("this", PointerToClass(owner->Name));
      f->Returns.push_back(Field("", mast::TypeInteger32));
      f->Body = std::make_shared<mast::StatementBlock>();
      EXPECT_EQ(owner->AddDeclaration(f), nullptr) << label;
      labels_[f.get()] = label;
      out.push_back(f);
    }
    // The class enters the scope with its methods already on it. The ambiguity test reads them
    // back in the order of sigs, so that order is the one in which candidates are met.
    t_->Scope->AddDeclaration(owner);
    // Replaced by each call, so getFunction(owner_, ...) has to follow the overloads() call it is
    // meant for.
    owner_ = owner;
    return out;
  }

  // An identifier bound to a variable of type t.
  mast::ExpressionPtr valueOf(const mast::TypePtr& t, std::string name = "") {
    // Generated names count up over the whole test, so values of several cases do not shadow one
    // another. A fixed name is passed where the expected text contains it.
    if (name.empty()) name = "v" + std::to_string(++values_);
    t_->Scope->Add(name, Field(name, t));
    return mast::NewIdentifier(name);
  }

  // The text is "1" for whatever type is asked, so expected argument texts differ only by the
  // conversion around it.
  static mast::ExpressionPtr literal(const mast::TypePrimitivePtr& t) { return mast::NewLiteral("1", t); }
  static mast::ExpressionPtr null() { return std::make_shared<mast::Nil>(); }

  static std::string texts(const mast::Expressions& es) {
    std::string out;
    for (const auto& e : es) out += (out.empty() ? "" : "; ") + e->String();
    return out;
  }

  std::unique_ptr<transpiler> t_;
  mast::TypeStructPtr owner_;
  // Keyed by the function's address, which works because the scope hands back the same function
  // objects that overloads() made. Looking up a null function gives an empty label, so a failed
  // choice shows up as a mismatch and not as a crash.
  std::map<const mast::Function*, std::string> labels_;
  int classes_ = 0;
  int values_ = 0;
  // Never reset within a test; a test with several cases has to compare against the value it read
  // before.
  int conversions_ = 0;
};

// The expected digests are written out and not computed, so a change to a type's text form or to
// the digest fails here. Such a change would also part the names from those stored in the
// declaration caches.
TEST_F(OverloadTest, MangledNamesHashTheTextFormsOfTheParameterTypes) {
  mast::Scope& scope = *t_->Scope;
  auto none = MangledName(scope, "java/lang/IllegalArgumentException//IllegalArgumentException",
                          mast::NodeList<mast::Variable>::Empty());
  EXPECT_EQ(none.value,
            "java/lang/IllegalArgumentException//IllegalArgumentException!d41d8cd98f00b204e9800998ecf8427e");
  // md5("primitive(int, 32, false)")
  EXPECT_EQ(MangledName(scope, "p/A//f", parametersOf({mast::TypeInteger32})).value,
            "p/A//f!82a13d2b9378b45b5451d30242dc1218");
  EXPECT_EQ(MangledName(scope, "java/lang/String//String", parametersOf({mast::TypeString32WithUCS2})).value,
            "java/lang/String//String!9abf27636a492e46fe858f34bef8e9eb");
  // An existing suffix is kept.
  EXPECT_EQ(MangledName(scope, "p/A//f!", parametersOf({})).value, "p/A//f!!d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(OverloadTest, ErasureGivesTypeParametersTheirBoundsAndMakesInstancesRaw) {
  mast::Scope& scope = *t_->Scope;
  // The level holds T and number for this test and is popped at its end. T must be bound here, as
  // the parameter type built below names it only by reference.
  scope.Push();
  auto t = typeParameter("T", PointerToClass("java/lang/Object"));
  scope.Add("T", t);
  // T's bound is itself a pointer, yet erasing pointer(T) gives pointer(java/lang/Object) and not
  // a pointer to a pointer: the reference is replaced by one to the named type behind the bound.
  auto pointerToT = pointerTo(Reference("T"));
  EXPECT_EQ(MangledName(scope, "p/A//f", parametersOf({pointerToT})).value,
            MangledName(scope, "p/A//f", parametersOf({PointerToClass("java/lang/Object")})).value);
  // Two instances that differ only in their argument must get one mangled name, as in Java, where
  // List<String> and List<Integer> erase to the same parameter type.
  auto ofStrings = pointerTo(instanceOf("java/util/List", {PointerToClass("java/lang/String")}));
  auto ofIntegers = pointerTo(instanceOf("java/util/List", {PointerToClass("java/lang/Integer")}));
  EXPECT_EQ(MangledName(scope, "p/A//g", parametersOf({ofStrings})).value,
            MangledName(scope, "p/A//g", parametersOf({ofIntegers})).value);
  erasureMap visited;
  EXPECT_EQ(removeTypeParameterNames(scope, ofStrings, true, visited).value->String(),
            "pointer(genericInstance(reference(java/util/List), []))");

  // Without erasure a type parameter loses only its name; a bound that
  // names the parameter again ends at the replacement already made.
  auto comparable = typeParameter("C", nullptr);
  // Builds the shape of C extends List<C>. The parameter is made with a null bound first, since
  // its bound has to point back at it.
  comparable->Extends = pointerTo(instanceOf("java/util/List", {comparable}));
  // A fresh map per erasure mode: the map answers by type node alone, so replacements made with
  // erasure would be returned here for the same nodes.
  erasureMap plain;
  auto nameless = std::dynamic_pointer_cast<mast::TypeGenericParameter>(
      removeTypeParameterNames(scope, comparable, false, plain).value);
  ASSERT_NE(nameless, nullptr);
  EXPECT_EQ(nameless->Name, "");
  auto bound = std::dynamic_pointer_cast<mast::TypePointer>(nameless->Extends);
  ASSERT_NE(bound, nullptr);
  auto boundInstance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(bound->Type);
  ASSERT_NE(boundInstance, nullptr);
  ASSERT_EQ(boundInstance->TypeArguments.size(), 1u);
  // Compares identity, not text. Meeting C again inside its bound has to return the very
  // replacement under construction, which means it is entered in the map before the bound is
  // processed; otherwise the recursion would not end.
  EXPECT_EQ(boundInstance->TypeArguments[0], nameless) << "recursive bound";
  comparable->Extends = nullptr;  // the cycle would keep both alive
  nameless->Extends = nullptr;
  erasureMap again;
  // Without erasure the instance keeps its type argument, in contrast to the empty argument list
  // expected above for the same type.
  auto kept = removeTypeParameterNames(scope, ofStrings, false, again);
  EXPECT_EQ(kept.value->String(),
            "pointer(genericInstance(reference(java/util/List), [pointer(reference(java/lang/String))]))");

  // A reference to something that is no named type, or to nothing.
  scope.Add("number", mast::TypeInteger32);
  erasureMap failing;
  EXPECT_TRUE(errs::ContainsError(removeTypeParameterNames(scope, Reference("number"), true, failing).err,
                                  errs::ErrNotATypeNamed));
  EXPECT_TRUE(errs::ContainsError(removeTypeParameterNames(scope, Reference("nothing"), true, failing).err,
                                  errs::ErrUnknownType));
  scope.Pop();
}

// What follows the last "!" decides. Thirty-two characters or none at all make a suffix, which is
// cut; the "b" of "a!b" is part of the name and stays. The name of 31 letters and "!" is 32
// characters long, one short of a full suffix, so only its bare "!" goes.
TEST_F(OverloadTest, MangledBaseNameCutsOnlyASuffix) {
  const std::string intHash = "82a13d2b9378b45b5451d30242dc1218";
  // The letter z is no hexadecimal digit, so the case shows that the length of the suffix counts
  // and not its characters.
  const std::string digits(32, 'z');
  struct Case {
    std::string name;
    std::string want;
  };
  for (const auto& c : std::vector<Case>{
           {"p/A//m!" + digits, "m!" + intHash},
           {"p/A//m!", "m!" + intHash},
           {"p/A//a!b", "a!b!" + intHash},
           {"p/A//" + std::string(31, 'x') + "!", std::string(31, 'x') + "!" + intHash},
       }) {
    auto f = std::make_shared<mast::Function>();
    f->Name = c.name;
    f->Parameters = parametersOf({mast::TypeInteger32});
    // mangledBaseName resolves the parameters in the function's own scope, which it has to open
    // and close itself; both the level and the call stack must be back where they were.
    const int levels = t_->Scope->CurrentScopeLevel();
    auto erased = mangledBaseName(*t_->Scope, f, true);
    EXPECT_EQ(erased.err, nullptr);
    EXPECT_EQ(erased.value, c.want) << c.name;
    EXPECT_EQ(t_->Scope->CurrentScopeLevel(), levels) << "function scope closed";
    EXPECT_TRUE(t_->Scope->Stack.empty());
  }
}

TEST_F(OverloadTest, ChoiceAmongOverloads) {
  using Types = std::vector<mast::TypePtr>;
  const auto I = mast::TypeInteger32;
  const auto J = mast::TypeInteger64;
  const auto F = mast::TypeFloat32;
  const auto D = mast::TypeFloat64;
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, Types>> overloads;
    mast::Expressions arguments;
    std::string want;        // the label chosen, or a text of the error
    std::string arguments_;  // the arguments passed, when a conversion matters
  };
  // In the two-argument case (int, long), f(int, int) drops out because a long does not narrow to
  // an int. The other three apply, and f(long, long) wins as long widens to float and double; only
  // the first argument is then converted. For (int, int), f(int, long) and f(long, int) are each
  // better in one position, so neither wins. The variadic has two fixed parameters, so a single
  // argument cannot reach it.
  std::vector<Case> cases = {
      {"exact after widening", {{"long", {J}}, {"int", {I}}}, mast::Expressions{literal(I)}, "int", "1"},
      {"exact first", {{"int", {I}}, {"long", {J}}}, mast::Expressions{literal(I)}, "int", "1"},
      {"long before float for an int",
       {{"float", {F}}, {"long", {J}}},
       mast::Expressions{literal(I)},
       "long",
       "convert(1, primitive(int, 64, false))"},
      {"max(int, long) takes max(long, long)",
       {{"ii", {I, I}}, {"jj", {J, J}}, {"ff", {F, F}}, {"dd", {D, D}}},
       mast::Expressions{literal(I), literal(J)},
       "jj",
       "convert(1, primitive(int, 64, false)); 1"},
      {"char widens to int first",
       {{"long", {J}}, {"int", {I}}, {"double", {D}}},
       mast::Expressions{literal(mast::TypeCharacterUnsigned16)},
       "int",
       "convert(1, primitive(int, 32, false))"},
      {"ambiguous as in Java",
       {{"ij", {I, J}}, {"ji", {J, I}}},
       mast::Expressions{literal(I), literal(I)},
       "call is ambiguous",
       ""},
      {"too short for a variadic",
       {{"iiv", {I, I, variadicOf(I)}}},
       mast::Expressions{literal(I)},
       "unknown function",
       ""},
      {"null to a primitive", {{"int", {I}}}, mast::Expressions{null()}, "unknown function", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    overloads(c.overloads);
    mast::Expressions arguments = c.arguments;
    const int levels = t_->Scope->CurrentScopeLevel();
    resolvedCall chosen = t_->getFunction(owner_, "f", {}, arguments);
    EXPECT_EQ(t_->Scope->CurrentScopeLevel(), levels);
    // An error case ends here. Beyond its text, the error has to be a Problem of error severity.
    if (chosen.function == nullptr) {
      ASSERT_NE(chosen.err, nullptr);
      EXPECT_NE(chosen.err->Message().find(c.want), std::string::npos) << chosen.err->Message();
      auto problem = std::dynamic_pointer_cast<const errs::Problem>(chosen.err);
      ASSERT_NE(problem, nullptr);
      EXPECT_EQ(problem->Severity, errs::ProblemSeverityError);
      continue;
    }
    EXPECT_EQ(chosen.err, nullptr);
    EXPECT_EQ(labels_[chosen.function.get()], c.want);
    EXPECT_EQ(texts(chosen.arguments), c.arguments_);
  }
}

// The position of the exact overload decides how much work is done: met first, it ends the search,
// met second, the other one has already been checked.
TEST_F(OverloadTest, AnExactCandidateEndsTheSearch) {
  overloads({{"int", {mast::TypeInteger32}}, {"long", {mast::TypeInteger64}}});
  mast::Expressions arguments{literal(mast::TypeInteger32)};
  resolvedCall first = t_->getFunction(owner_, "f", {}, arguments);
  EXPECT_EQ(labels_[first.function.get()], "int");
  EXPECT_EQ(conversions_, 0) << "f(long) was checked";
  // Identity shows that no converted copy was made when nothing needed a conversion.
  EXPECT_EQ(first.arguments[0], arguments[0]) << "the caller's list";

  overloads({{"long", {mast::TypeInteger64}}, {"int", {mast::TypeInteger32}}});
  resolvedCall second = t_->getFunction(owner_, "f", {}, arguments);
  EXPECT_EQ(labels_[second.function.get()], "int");
  // The one attempt is f(long), declared first this time; its successful conversion must not keep
  // f(int) from winning.
  EXPECT_EQ(conversions_, 1);
}

TEST_F(OverloadTest, ReferencesNullAndVariadics) {
  const auto object = PointerToClass("java/lang/Object");
  {
    SCOPED_TRACE("f(Object) over f(Object...)");
    // The variadic is declared first, so declaration order cannot explain the result. f(Object)
    // applies with an up-cast alone, which is an earlier phase than packing arguments into an
    // array.
    overloads({{"varargs", {variadicOf(object)}}, {"object", {object}}});
    resolvedCall chosen = t_->getFunction(owner_, "f", {}, {valueOf(PointerToClass("p/B"))});
    EXPECT_EQ(labels_[chosen.function.get()], "object");
    ASSERT_EQ(chosen.arguments.size(), 1u);
    EXPECT_EQ(chosen.arguments[0]->KindId(), mast::NodeKind::ExpressionCast);
  }
  {
    SCOPED_TRACE("the most derived parameter class");
    // A p/C fits all three by up-cast. p/B is a subclass of p/A and of Object, which makes its
    // overload the most specific.
    overloads({{"a", {PointerToClass("p/A")}}, {"b", {PointerToClass("p/B")}}, {"object", {object}}});
    resolvedCall chosen = t_->getFunction(owner_, "f", {}, {valueOf(PointerToClass("p/C"))});
    EXPECT_EQ(labels_[chosen.function.get()], "b");
  }
  {
    SCOPED_TRACE("a class over an interface it implements");
    // The argument p/E is neither of the two types, so no exact match hides the comparison: p/D
    // implements p/I and is therefore the more specific.
    overloads({{"interface", {PointerToClass("p/I")}}, {"class", {PointerToClass("p/D")}}});
    resolvedCall chosen = t_->getFunction(owner_, "f", {}, {valueOf(PointerToClass("p/E"))});
    EXPECT_EQ(labels_[chosen.function.get()], "class") << base::ErrorText(chosen.err);
  }
  {
    SCOPED_TRACE("null to a reference");
    overloads({{"string", {PointerToClass("java/lang/String")}}});
    // null has to be accepted for a reference parameter without asking the conversion hook, hence
    // the comparison with the count before the call.
    const int before = conversions_;
    resolvedCall chosen = t_->getFunction(owner_, "f", {}, {null()});
    EXPECT_EQ(labels_[chosen.function.get()], "string");
    EXPECT_EQ(conversions_, before);
  }
  {
    SCOPED_TRACE("two array overloads");
    // Both overloads apply, since p/C up-casts to either element type. Ranking two array parameter
    // types against each other is not supported, so the call ends in that error and not in a
    // choice.
    overloads({{"a", {arrayOf(PointerToClass("p/A"))}}, {"b", {arrayOf(PointerToClass("p/B"))}}});
    resolvedCall chosen = t_->getFunction(owner_, "f", {}, {valueOf(arrayOf(PointerToClass("p/C")))});
    EXPECT_EQ(chosen.function, nullptr);
    EXPECT_TRUE(errs::ContainsError(chosen.err, errs::ErrUnsupportedType)) << chosen.err->Message();
  }
}

TEST_F(OverloadTest, AnAmbiguityListsEveryCandidateInTheModelsOrder) {
  const auto I = mast::TypeInteger32;
  const auto J = mast::TypeInteger64;
  // f(String) cannot take two ints, yet it has to be listed as well: the message names the
  // candidates by name, not just the two that tie.
  auto fs = overloads({{"ji", {J, I}}, {"string", {PointerToClass("java/lang/String")}}, {"ij", {I, J}}});
  resolvedCall chosen = t_->getFunction(owner_, "f", {}, {literal(I), literal(I)});
  ASSERT_NE(chosen.err, nullptr);
  EXPECT_TRUE(errs::ContainsError(chosen.err, errs::ErrCallAmbiguous));
  const std::string text = chosen.err->Message();
  std::vector<size_t> at;
  for (const auto& f : fs) {
    at.push_back(text.find(f->Name));
    ASSERT_NE(at.back(), std::string::npos) << labels_[f.get()] << " missing in " << text;
  }
  // Listed by the model's order of functions, which is by name first.
  std::vector<std::pair<size_t, std::string>> found;
  // Pairs each name with its position in the message. Sorting by position gives the listed order,
  // which is then compared with the names sorted by themselves.
  for (size_t i = 0; i < fs.size(); ++i) found.emplace_back(at[i], fs[i]->Name);
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (const auto& f : fs) names.push_back(f->Name);
  std::sort(names.begin(), names.end());
  for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i].second, names[i]);
  // The scope's own list keeps its order.
  const auto& kept = t_->Scope->GetFunctionsWithoutMangling(owner_->Name + "//f");
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(labels_[kept[0].get()], "ji");
}

// Without trailing arguments an empty array is made, otherwise they become the elements of one. A
// null or an array may already be the variadic array and then passes through: a long[] given for
// int... is left alone, with no check of its element type here. An int[] given for int[]... is
// just one element of the int[][] needed, so it is packed.
TEST_F(OverloadTest, VariadicArgumentsArePackedIntoOneArray) {
  const auto I = mast::TypeInteger32;
  auto f = overloads({{"varargs", {mast::TypeBoolean, variadicOf(I)}}})[0];
  auto ints = overloads({{"arrays", {variadicOf(arrayOf(I))}}})[0];
  auto yes = mast::NewLiteral("true", mast::TypeBoolean);
  struct Case {
    std::string name;
    mast::FunctionPtr f;
    mast::Expressions arguments;
    std::string want;
  };
  const std::string intArray = "array(primitive(int, 32, false), primitive(int, 32, false), 0)";
  for (const auto& c : std::vector<Case>{
           {"no trailing argument", f, {yes}, "true; make(" + intArray + ", 0)"},
           {"two trailing arguments", f, {yes, literal(I), literal(I)}, "true; composite(" + intArray + ", [1, 1])"},
           {"null is the array", f, {yes, null()}, "true; nil"},
           {"an array of another type is the array",
            f,
            {yes, valueOf(arrayOf(mast::TypeInteger64), "longs")},
            "true; longs"},
           {"int[]... with one int[]",
            ints,
            {valueOf(arrayOf(I), "ints")},
            "composite(array(" + intArray + ", primitive(int, 32, false), 0), [ints])"},
       }) {
    auto packed = t_->boxArgumentsForVariadic(c.f, c.arguments);
    ASSERT_EQ(packed.err, nullptr) << c.name;
    EXPECT_EQ(texts(packed.value), c.want) << c.name;
  }
  auto plain = overloads({{"int", {I}}})[0];
  // These are preconditions: packing needs a variadic parameter and an argument for each fixed
  // one. Breaking them raises an InternalFailure, in contrast to the err that a failed overload
  // choice returns.
  EXPECT_THROW((void)t_->boxArgumentsForVariadic(plain, {literal(I)}), base::InternalFailure);
  EXPECT_THROW((void)t_->boxArgumentsForVariadic(f, mast::Expressions::Empty()), base::InternalFailure)
      << "fewer arguments than fixed parameters";
}

// A type parameter without an argument takes its bound, surplus arguments are dropped, and an
// unknown type is an error. Binding T is needed while the candidate is checked but must leave no
// trace, so level and name are tested after failures too.
TEST_F(OverloadTest, CallTypeArgumentsAreBoundForTheCheckOnly) {
  auto f = overloads({{"generic", {}}})[0];
  // Added after the class was declared, which works because the scope shares this function object.
  // The mangled name stays right, as it depends on the parameters alone.
  f->TypeParameters.push_back(typeParameter("T", PointerToClass("java/lang/Object")));
  const int levels = t_->Scope->CurrentScopeLevel();
  struct Case {
    std::string name;
    mast::Types typeArguments;
    std::string want;  // the call type argument, or the error's text
  };
  for (const auto& c : std::vector<Case>{
           {"none given", {}, "pointer(reference(java/lang/Object))"},
           {"given", {PointerToClass("java/lang/String")}, "pointer(reference(java/lang/String))"},
           {"beyond the parameters",
            {PointerToClass("java/lang/String"), PointerToClass("p/A")},
            "pointer(reference(java/lang/String))"},
           {"unknown", {Reference("p/Nowhere")}, "unknown type"},
       }) {
    resolvedCall chosen = t_->getFunction(owner_, "f", c.typeArguments, {});
    EXPECT_EQ(t_->Scope->CurrentScopeLevel(), levels) << c.name;
    EXPECT_EQ(t_->Scope->GetLocal("T"), nullptr) << c.name;
    if (chosen.err != nullptr) {
      EXPECT_NE(chosen.err->Message().find(c.want), std::string::npos) << c.name << ": " << chosen.err->Message();
      continue;
    }
    // One entry per type parameter of the function, not per argument given: the case with two
    // arguments also yields one.
    ASSERT_EQ(chosen.typeArguments.size(), 1u) << c.name;
    EXPECT_EQ(chosen.typeArguments[0]->String(), c.want) << c.name;
  }
}

TEST_F(OverloadTest, ConstructorsAndBoxing) {
  mast::Scope& scope = *t_->Scope;
  // The two failures below differ: Object is refused as a type to box into, whereas String gets as
  // far as the search for a constructor and finds none that suits.
  auto name = t_->getBoxingConstructorName("java/lang/Integer");
  EXPECT_EQ(name.value, testing::BoxingConstructorName("Integer", mast::TypeInteger32));
  EXPECT_TRUE(
      errs::ContainsError(t_->getBoxingConstructorName("java/lang/Object").err, errs::ErrUnsupportedTypeConversion));
  EXPECT_TRUE(
      errs::ContainsError(t_->getBoxingConstructorName("java/lang/String").err, errs::ErrNoSupportedConstructor));

  // Goes through the full overload choice for constructors, and the long literal has to pick the
  // same constructor that boxing a long uses.
  resolvedCall boxing = t_->getConstructor("java/lang/Long", {}, {literal(mast::TypeInteger64)});
  ASSERT_EQ(boxing.err, nullptr);
  EXPECT_EQ(boxing.function->Name, testing::BoxingConstructorName("Long", mast::TypeInteger64));
  // The name resolves, but to a primitive, so asking for its constructor is an unsupported type
  // and not an unknown one.
  scope.Add("number", mast::TypeInteger32);
  EXPECT_TRUE(errs::ContainsError(t_->getConstructor("number", {}, {}).err, errs::ErrUnsupportedType));
}

}  // namespace
}  // namespace quillmark::language::java::symbol
