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
#include "language/java/symbol/overload.h"
#include "language/java/symbol/tables.h"
#include "language/java/symbol/transpiler.h"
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

// Checks the suffix of mangled names, the erasure of generic parameter types and the cutting of a
// function's base name, on types built by hand. The free helpers build those types, and
// parametersOf turns them into the variables that MangledName reads. SetUp gives each test a
// transpiler whose scope holds the java/lang fixture, a generic List and a chain of three classes,
// and the fixture's builders of methods and values bind their results in that same scope.
mast::TypePtr arrayOf(mast::TypePtr element) {
  auto a = std::make_shared<mast::TypeArray>();
  a->Type = std::move(element);
  a->IndexType = indexType();
  return a;
}

// Takes the type of one element and adds the array itself: for int it gives a variadic parameter
// over an array of int.
mast::TypePtr variadicOf(mast::TypePtr element) {
  auto v = std::make_shared<mast::TypeVariadicParameter>();
  v->Type = arrayOf(std::move(element));
  return v;
}

// Holds only the name, so it can be built for a type that is not declared; the lookup happens when
// a scope resolves it.
mast::TypePtr reference(const std::string& name) {
  auto r = std::make_shared<mast::TypeReference>();
  r->Name = name;
  return r;
}

mast::TypePtr pointerTo(mast::TypePtr t) {
  auto p = std::make_shared<mast::TypePointer>();
  p->Type = std::move(t);
  return p;
}

// The generic type is named, not looked up, and the number of arguments is not checked against its
// type parameters.
mast::TypePtr instanceOf(const std::string& generic, std::vector<mast::TypePtr> arguments) {
  auto i = std::make_shared<mast::TypeGenericInstance>();
  i->Type = reference(generic);
  for (auto& a : arguments) i->TypeArguments.push_back(std::move(a));
  return i;
}

// The bound may be null at first, which lets a caller build a parameter whose bound mentions the
// parameter itself.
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
  // Sizes not listed fall to the widest type: a Float other than 32 is double, an Int other than
  // 8, 16 or 32 is long. The question mark for other kinds appears nowhere in the widening table,
  // so such types never widen.
  if (p.Kind == K::Char) return "char";
  if (p.Kind == K::Float) return p.Size == 32 ? "float" : "double";
  if (p.Kind == K::Int) {
    switch (p.Size) {
      case 8: return "byte";
      case 16: return "short";
      case 32: return "int";
      default: return "long";
    }
  }
  return "?";
}

// Java's widening primitive conversions.
bool widens(const std::string& from, const std::string& to) {
  // Equal types are not listed, so int to int is false, and double has no row because nothing is
  // wider. Byte and short do not list char: Java does not count those as widening primitive
  // conversions.
  static const std::map<std::string, std::vector<std::string>> table = {
      {"byte", {"short", "int", "long", "float", "double"}},
      {"short", {"int", "long", "float", "double"}},
      {"char", {"int", "long", "float", "double"}},
      {"int", {"long", "float", "double"}},
      {"long", {"float", "double"}},
      {"float", {"double"}},
  };
  auto it = table.find(from);
  return it != table.end() && std::find(it->second.begin(), it->second.end(), to) != it->second.end();
}

class OverloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = newTranspiler("", "/tmp/project", std::make_shared<model::Project>());
    ASSERT_EQ(made.err, nullptr);
    t_ = std::move(made.value);
    mast::SymbolTable packages = testing::JavaLangFixture();
    (void)packages.CreatePackageIfNotExists("java/util");
    auto list = NewStruct("java/util/List", mast::ModifierInterface);
    list->TypeParameters.push_back(typeParameter("E", PointerToClass("java/lang/Object")));
    packages.AddDeclaration(list->Name, list);
    (void)packages.CreatePackageIfNotExists("p");
    // A <- B <- C, each a class below Object.
    std::string parent = "java/lang/Object";
    // parent moves along with the loop, so p/A inherits from Object, p/B from p/A and p/C from
    // p/B.
    for (const char* name : {"p/A", "p/B", "p/C"}) {
      auto s = NewStruct(name);
      s->Inherits.push_back(PointerToClass(parent));
      packages.AddDeclaration(s->Name, s);
      parent = name;
    }
    t_->Scope->AddDeclarations(packages);
    // Opens a level for the names a test binds, apart from the declarations added before.
    t_->Scope->Push();
  }

  // The test's stand-in for the conversion pass: Java's widening of
  // primitives (a convert node) and up-casts of classes and arrays of
  // classes (a cast node).
  static base::Result<mast::ExpressionPtr> convert(transpiler& t, const mast::TypePtr& parameter,
                                                   const mast::ExpressionPtr& argument) {
    // Has three outcomes: an error if the argument's own type cannot be determined, a null
    // expression without error if no conversion applies, and otherwise a new node around the
    // argument.
    mast::Scope& scope = *t.Scope;
    auto from = argument->ExpressionType(scope);
    if (!from.ok()) return from.err;
    auto source = mast::ResolveReferencesAndPointers(scope, from.value);
    auto target = mast::ResolveReferencesAndPointers(scope, parameter);
    // A type that does not resolve counts as not convertible, not as an error.
    if (!source.ok() || !target.ok()) return mast::ExpressionPtr();
    auto sa = std::dynamic_pointer_cast<mast::TypeArray>(source.value);
    auto ta = std::dynamic_pointer_cast<mast::TypeArray>(target.value);
    // Two arrays are compared by their element types, one level deep. An array against a non-array
    // keeps its array type, matches neither branch below and so does not convert.
    if (sa != nullptr && ta != nullptr) {
      source = mast::ResolveReferencesAndPointers(scope, sa->Type);
      target = mast::ResolveReferencesAndPointers(scope, ta->Type);
    }
    auto sp = std::dynamic_pointer_cast<mast::TypePrimitive>(source.value);
    auto tp = std::dynamic_pointer_cast<mast::TypePrimitive>(target.value);
    // Java does not widen arrays of primitives. For int[] to long[] sa is set, so this branch is
    // skipped, the struct casts below give null and no conversion results.
    if (sp != nullptr && tp != nullptr && sa == nullptr) {
      if (!widens(javaName(*sp), javaName(*tp))) return mast::ExpressionPtr();
      auto c = std::make_shared<mast::ExpressionConvert>();
      c->X = argument;
      // The node gets the parameter type as declared, not the resolved target, which has lost its
      // references and pointers.
      c->Type = parameter;
      return mast::ExpressionPtr(c);
    }
    auto ss = std::dynamic_pointer_cast<mast::TypeStruct>(source.value);
    auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(target.value);
    if (ss == nullptr || ts == nullptr) return mast::ExpressionPtr();
    auto inherits = ss->InheritsFrom(scope, *ts);
    // A failed inheritance check is treated like a negative one.
    if (!inherits.ok() || !inherits.value) return mast::ExpressionPtr();
    auto c = std::make_shared<mast::ExpressionCast>();
    c->X = argument;
    // For arrays this is the whole array type, although only the elements were compared.
    c->Type = parameter;
    return mast::ExpressionPtr(c);
  }

  // A class "p/K" + n with one method "f" (or name) per parameter list, in
  // this order, bound in the scope; labels_ names each method.
  std::vector<mast::FunctionPtr> overloads(const std::vector<std::pair<std::string, std::vector<mast::TypePtr>>>& sigs,
                                           const std::string& name = "f") {
    // The counter gives each call a fresh owner, p/K1, then p/K2, so several calls in one test do
    // not clash.
    auto owner = NewStruct("p/K" + std::to_string(++classes_));
    owner->Inherits.push_back(PointerToClass("java/lang/Object"));
    std::vector<mast::FunctionPtr> out;
    for (const auto& [label, types] : sigs) {
      auto f = std::make_shared<mast::Function>();
      f->Parameters = parametersOf(types);
      // The suffix tells the overloads apart: f with one int becomes p/K1//f! and the hash of that
      // parameter list. Type parameters used in the signatures must already be bound in the scope.
      auto mangled = MangledName(*t_->Scope, owner->Name + "//" + name, f->Parameters);
      EXPECT_EQ(mangled.err, nullptr);
      f->Name = mangled.value;
      f->Receiver = Field("this", PointerToClass(owner->Name));
      f->Returns.push_back(Field("", mast::TypeInteger32));
      // An empty block, so the method counts as having a body.
      f->Body = std::make_shared<mast::StatementBlock>();
      EXPECT_EQ(owner->AddDeclaration(f), nullptr) << label;
      // Keyed by address, so an entry means something only while its function lives; the owner and
      // the returned list hold it.
      labels_[f.get()] = label;
      out.push_back(f);
    }
    // Declared only once all methods are in it, so the scope receives the complete class.
    t_->Scope->AddDeclaration(owner);
    owner_ = owner;
    return out;
  }

  // An identifier bound to a variable of type t.
  mast::ExpressionPtr valueOf(const mast::TypePtr& t, std::string name = "") {
    // Unnamed values become v1, v2 and so on. The identifier carries only the name, so it must be
    // used while the scope level that binds it is open.
    if (name.empty()) name = "v" + std::to_string(++values_);
    t_->Scope->Add(name, Field(name, t));
    return mast::NewIdentifier(name);
  }

  // The text is the same for every type; only the type of the literal matters to the callers.
  static mast::ExpressionPtr literal(const mast::TypePrimitivePtr& t) { return mast::NewLiteral("1", t); }
  static mast::ExpressionPtr null() { return std::make_shared<mast::Nil>(); }

  static std::string texts(const mast::Expressions& es) {
    std::string out;
    for (const auto& e : es) out += (out.empty() ? "" : "; ") + e->String();
    return out;
  }

  std::unique_ptr<transpiler> t_;
  // The class made by the latest call of overloads; each call replaces it.
  mast::TypeStructPtr owner_;
  std::map<const mast::Function*, std::string> labels_;
  int classes_ = 0;
  int values_ = 0;
  int conversions_ = 0;
};

TEST_F(OverloadTest, MangledNamesHashTheTextFormsOfTheParameterTypes) {
  mast::Scope& scope = *t_->Scope;
  auto none = MangledName(scope, "java/lang/IllegalArgumentException//IllegalArgumentException",
                          mast::NodeList<mast::Variable>::Empty());
  // A method without parameters gets a suffix too. The same digits return in the last check of
  // this test under another name, so they depend on the parameter list alone.
  EXPECT_EQ(none.value, "java/lang/IllegalArgumentException//IllegalArgumentException!d41d8cd98f00b204e9800998ecf8427e");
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
  // T and number are bound on a level of their own, which the Pop at the end closes.
  scope.Push();
  auto t = typeParameter("T", PointerToClass("java/lang/Object"));
  scope.Add("T", t);
  auto pointerToT = pointerTo(reference("T"));
  // The bound is itself a pointer, so erasure has to replace the whole pointer to T. Keeping the
  // outer pointer would give a pointer to a pointer, and another hash.
  EXPECT_EQ(MangledName(scope, "p/A//f", parametersOf({pointerToT})).value,
            MangledName(scope, "p/A//f", parametersOf({PointerToClass("java/lang/Object")})).value);
  auto ofStrings = pointerTo(instanceOf("java/util/List", {PointerToClass("java/lang/String")}));
  auto ofIntegers = pointerTo(instanceOf("java/util/List", {PointerToClass("java/lang/Integer")}));
  // In Java two methods may not differ in type arguments alone, so a list of strings and a list of
  // integers must yield the same name.
  EXPECT_EQ(MangledName(scope, "p/A//g", parametersOf({ofStrings})).value,
            MangledName(scope, "p/A//g", parametersOf({ofIntegers})).value);
  erasureMap visited;
  // The raw form keeps the generic instance node and empties its argument list; it does not shrink
  // to a plain reference.
  EXPECT_EQ(removeTypeParameterNames(scope, ofStrings, true, visited).value->String(),
            "pointer(genericInstance(reference(java/util/List), []))");

  // Without erasure a type parameter loses only its name; a bound that
  // names the parameter again ends at the replacement already made.
  auto comparable = typeParameter("C", nullptr);
  // Models C extends List<C>. The parameter has to exist before its bound can mention it, hence
  // the null bound above.
  comparable->Extends = pointerTo(instanceOf("java/util/List", {comparable}));
  // The map remembers the replacements already made, so each separate run starts with an empty
  // one.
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
  // Compares the node itself, not its text: the argument must be the very replacement being built,
  // which is what ends the recursion.
  EXPECT_EQ(boundInstance->TypeArguments[0], nameless) << "recursive bound";
  comparable->Extends = nullptr;  // the cycle would keep both alive
  nameless->Extends = nullptr;
  erasureMap again;
  auto kept = removeTypeParameterNames(scope, ofStrings, false, again);
  EXPECT_EQ(kept.value->String(),
            "pointer(genericInstance(reference(java/util/List), [pointer(reference(java/lang/String))]))");

  // A reference to something that is no named type, or to nothing.
  scope.Add("number", mast::TypeInteger32);
  erasureMap failing;
  EXPECT_TRUE(errs::ContainsError(removeTypeParameterNames(scope, reference("number"), true, failing).err,
                                  errs::ErrNotATypeNamed));
  EXPECT_TRUE(errs::ContainsError(removeTypeParameterNames(scope, reference("nothing"), true, failing).err,
                                  errs::ErrUnknownType));
  scope.Pop();
}

TEST_F(OverloadTest, MangledBaseNameCutsOnlyASuffix) {
  // The same digits the mangling test expects for one int parameter; every case below has exactly
  // that parameter list.
  const std::string intHash = "82a13d2b9378b45b5451d30242dc1218";
  // z is no hexadecimal digit, so the first case shows that a suffix is recognized by its length
  // and not by its characters.
  const std::string digits(32, 'z');
  struct Case {
    std::string name;
    std::string want;
  };
  // In each case the path up to the double slash goes. An old suffix, an exclamation mark with 32
  // characters, is replaced, and a bare mark at the end is not doubled: m! gives m! and the hash.
  // A mark inside the name stays, as in a!b. The last name has 32 characters, one fewer than a
  // full suffix, so nothing of it may be cut.
  for (const auto& c : std::vector<Case>{
           {"p/A//m!" + digits, "m!" + intHash},
           {"p/A//m!", "m!" + intHash},
           {"p/A//a!b", "a!b!" + intHash},
           {"p/A//" + std::string(31, 'x') + "!", std::string(31, 'x') + "!" + intHash},
       }) {
    auto f = std::make_shared<mast::Function>();
    f->Name = c.name;
    f->Parameters = parametersOf({mast::TypeInteger32});
    // Taken before the call, because mangledBaseName opens a function scope and must leave the
    // level as it found it.
    const int levels = t_->Scope->CurrentScopeLevel();
    auto erased = mangledBaseName(*t_->Scope, f, true);
    EXPECT_EQ(erased.err, nullptr);
    EXPECT_EQ(erased.value, c.want) << c.name;
    EXPECT_EQ(t_->Scope->CurrentScopeLevel(), levels) << "function scope closed";
    EXPECT_TRUE(t_->Scope->Stack.empty());
  }
}

}  // namespace
}  // namespace quillmark::language::java::symbol
