// The bodies of constructors and shadow constructors, as model texts, for
// small class hierarchies built here on the java/lang fixture; and the
// failures of the constructor operations.
#include <gtest/gtest.h>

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

// The suffix that mangled names without parameters carry in these tests: pair(a, {}) for p/A
// yields "p/A//A!" and "p/A//@@constructor!", each followed by this text. Names with parameters
// take their suffix from mast::ManglingHash instead.
const std::string kEmpty = "d41d8cd98f00b204e9800998ecf8427e";

// Prints as select(this, f) for the selector "f". The tests use it as the left side of field
// assignments, and every call builds a new node, so bodies don't share one.
mast::ExpressionPtr thisSelect(const std::string& selector) {
  auto s = std::make_shared<mast::ExpressionSelect>();
  s->Element = mast::NewIdentifier("this");
  s->Selector = selector;
  return s;
}

// Holds a transpiler whose scope knows Object and Enum with their constructor pairs. A test
// declares its classes with newClass or newInner, then gives them members with pair and
// initializer, and last has the bodies generated. The generation resolves the parent's shadow
// constructor, so the parent's pair must exist by then, though it needs no body.
class ConstructorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = newTranspiler("", "/tmp/project", std::make_shared<model::Project>());
    ASSERT_EQ(made.err, nullptr);
    t_ = std::move(made.value);
    mast::SymbolTable packages = testing::JavaLangFixture();
    // The two classes are picked by position, and the name checks below notice a changed order in
    // the fixture. Both pointers share the structs held in packages, so the parent given to Enum
    // is also seen through the scope.
    auto object = std::dynamic_pointer_cast<mast::TypeStruct>(packages["java/lang"]->Declarations[0]);
    ASSERT_EQ(object->Name, "java/lang/Object");
    auto enumeration = std::dynamic_pointer_cast<mast::TypeStruct>(packages["java/lang"]->Declarations[1]);
    ASSERT_EQ(enumeration->Name, "java/lang/Enum");
    enumeration->Inherits.push_back(PointerToClass("java/lang/Object"));
    t_->Scope->AddDeclarations(packages);
    // Opens a level above the packages. The two pairs made next, and whatever the tests declare
    // later, are added after this push.
    t_->Scope->Push();
    (void)pair(object, {});
    (void)pair(enumeration, {Field("name", PointerToClass("java/lang/String")), Field("ordinal", mast::TypeInteger32)});
  }

  // A class below parent, bound in the scope (members are bound as they
  // are added).
  mast::TypeStructPtr newClass(const std::string& name, mast::TypePtr parent = PointerToClass("java/lang/Object")) {
    auto s = NewStruct(name);
    // An explicit nullptr gives a class without any parent, as for p/Root and p/Bare; leaving the
    // argument out gives a child of Object.
    if (parent != nullptr) s->Inherits.push_back(std::move(parent));
    t_->Scope->AddDeclaration(s);
    return s;
  }

  // An inner class of outer, with its "@@outer" field.
  mast::TypeStructPtr newInner(const std::string& name, const mast::TypeStructPtr& outer,
                               mast::TypePtr parent = PointerToClass("java/lang/Object")) {
    auto s = newClass(name, std::move(parent));
    EXPECT_EQ(s->AddDeclaration(Field("@@outer", PointerToClass(outer->Name))), nullptr);
    // pair reads this map to decide whether "@@outer" goes first in the parameters, so the entry
    // has to be there before the first pair for s.
    t_->OuterTypeOfInnerClass[s] = outer;
    return s;
  }

  // The receiver of the methods of t: a pointer to t, or to its instance
  // over its own type parameters.
  static mast::VariablePtr receiverOf(const mast::TypeStructPtr& t) {
    // Example: p/A gives pointer(reference(p/A)), while p/G with the parameter T gives a pointer
    // to an instance of p/G whose one argument is a reference to T. Type parameters must therefore
    // be added to t before pair or initializer is called.
    if (t->TypeParameters.empty()) return Field("this", PointerToClass(t->Name));
    auto instance = std::make_shared<mast::TypeGenericInstance>();
    instance->Type = Reference(t->Name);
    for (const auto& p : t->TypeParameters) instance->TypeArguments.push_back(Reference(p->Name));
    auto pointer = std::make_shared<mast::TypePointer>();
    pointer->Type = instance;
    return Field("this", pointer);
  }

  // A constructor of t and its shadow constructor as they stand after the
  // signatures are resolved: mangled, "@@outer" first for an inner class,
  // the shadow constructor with its receiver. Returns the constructor.
  mast::FunctionPtr pair(const mast::TypeStructPtr& t, std::vector<mast::VariablePtr> parameters,
                         mast::StatementBlockPtr body = nullptr) {
    // The list is complete before any name is mangled, so "@@outer" counts in the hash: p/O//I
    // without parameters of its own gets the hash of pointer(reference(p/O)), not kEmpty.
    mast::NodeList<mast::Variable> list = mast::NodeList<mast::Variable>::Empty();
    if (const auto* outer = t_->OuterTypeOfInnerClass.find(t)) {
      list.push_back(Field("@@outer", PointerToClass((*outer)->TypeName())));
    }
    for (auto& p : parameters) list.push_back(p);
    // Both functions go through here with the same list, so their names differ in the simple name
    // and agree in the hash. The function is added to the type and to the scope as one shared
    // object, which means that the modifiers, body and receiver set after make returns are seen
    // through either.
    auto make = [&](const std::string& simpleName) {
      auto f = std::make_shared<mast::Function>();
      auto name = MangledName(*t_->Scope, t->Name + "//" + simpleName, list);
      // The message is built only when the check fails, so a null err is not dereferenced on
      // success.
      EXPECT_EQ(name.err, nullptr) << name.err->Message();
      f->Name = name.value;
      f->Parameters = list;
      f->Returns.push_back(Field("", receiverOf(t)->Type));
      EXPECT_EQ(t->AddDeclaration(f), nullptr);
      t_->Scope->AddDeclaration(f);
      return f;
    };
    auto constructor = make(mast::FunctionName(t->Name));
    constructor->Modifier = mast::Modifier(mast::ModifierImplicit | mast::ModifierConstructor);
    // A written body goes to the constructor alone. addImplicitConstructorStatements later takes
    // its statements into the shadow constructor's body and gives the constructor a new one.
    constructor->Body = std::move(body);
    auto shadow = make(std::string(ast::ConstructorIdentifier));
    shadow->Modifier = mast::Modifier(mast::ModifierImplicit | mast::ModifierVisibilityPrivate);
    // Only the shadow constructor gets a receiver. The constructor has none, and its generated
    // body declares "this" itself with new.
    shadow->Receiver = receiverOf(t);
    return constructor;
  }

  // The instance initializer of t.
  void initializer(const mast::TypeStructPtr& t) {
    auto f = std::make_shared<mast::Function>();
    // The name is put together by hand, not by MangledName, and has to agree with the @@init call
    // that the generated bodies contain.
    f->Name = t->Name + "//@@init!" + kEmpty;
    f->Modifier = mast::ModifierInitializer;
    f->Receiver = receiverOf(t);
    // The body stays empty because the tests look at whether the call to the initializer is
    // generated, not at what it does.
    f->Body = std::make_shared<mast::StatementBlock>();
    EXPECT_EQ(t->AddDeclaration(f), nullptr);
    t_->Scope->AddDeclaration(f);
  }

  // Runs fn with t on the type stack and the constructor's scope open, as
  // the body phase does.
  template <class F>
  void inClass(const mast::TypeStructPtr& t, const mast::FunctionPtr& constructor, F fn) {
    // The guard keeps t on the type stack until this method returns. The ASSERT checks leave only
    // this method, so after a failed one fn has not run and the caller's result keeps its initial
    // value: an empty string in bodies, a null statement in constructorCall.
    TypeStackGuard onStack(*t_, t);
    ASSERT_EQ(onStack.err(), nullptr);
    // Taken before the constructor's scope is opened and compared after it is closed, so an
    // operation in fn that leaves a scope open, or closes one too many, fails the test here.
    const int levels = t_->Scope->CurrentScopeLevel();
    ASSERT_EQ(constructor->ScopeVisit(*t_->Scope), nullptr);
    fn();
    constructor->ScopeExit(*t_->Scope);
    EXPECT_EQ(t_->Scope->CurrentScopeLevel(), levels);
  }

  // The bodies of both functions after the statements are added, one
  // statement a line.
  std::string bodies(const mast::TypeStructPtr& t, const mast::FunctionPtr& constructor,
                     const mast::Expressions& extra = mast::Expressions::Empty()) {
    // Generating replaces the constructor's body, so this is meant to run once per constructor;
    // tests that need the text twice keep the string. An error comes back as text starting with
    // "error: ", which the failure tests search for the message.
    std::string out;
    inClass(t, constructor, [&] {
      auto shadow = t_->addImplicitConstructorStatements(constructor, extra);
      if (shadow.err != nullptr) {
        out = "error: " + shadow.err->Message();
        return;
      }
      out = "shadow " + mast::FunctionName(shadow.value->Name) + ":\n";
      for (const auto& s : shadow.value->Body->List) out += "  " + s->String() + "\n";
      out += "constructor " + mast::FunctionName(constructor->Name) + ":\n";
      for (const auto& s : constructor->Body->List) out += "  " + s->String() + "\n";
    });
    return out;
  }

  // The statement that this(...) (isThis) or super(...) becomes.
  mast::StatementPtr constructorCall(const mast::TypeStructPtr& current, const mast::FunctionPtr& inside,
                                     const mast::TypeStructPtr& called, bool isThis) {
    // The call is resolved without arguments, so called must already have its parameterless pair.
    // With isThis the result is assigned to this, as in =(this, call(...)) for p/B; without it, to
    // the embedded parent, as in =(select(this, @p/A), call(...)) for p/C.
    mast::StatementPtr out;
    inClass(current, inside, [&] {
      auto call = t_->assignmentToConstructorCall(called, {}, {}, isThis);
      EXPECT_EQ(call.err, nullptr);
      out = call.value;
    });
    return out;
  }

  static mast::StatementBlockPtr block(std::vector<mast::StatementPtr> statements) {
    auto b = std::make_shared<mast::StatementBlock>();
    for (auto& s : statements) b->List.push_back(std::move(s));
    return b;
  }

  // Created anew for each test, as gtest builds a new fixture object per test, so declarations and
  // a replaced ArgumentConversion don't carry over.
  std::unique_ptr<transpiler> t_;
};

// The constructor has no body at all here, and both texts are compared in full. The split shows in
// them: the constructor allocates and hands over to the shadow constructor, which works on an
// existing this and can therefore also serve a subclass as its super() call.
TEST_F(ConstructorTest, ClassWithoutConstructors) {
  auto a = newClass("p/A");
  auto constructor = pair(a, {});
  EXPECT_EQ(bodies(a, constructor),
            "shadow @@constructor!" + kEmpty +
                ":\n"
                "  =(select(this, @java/lang/Object), call(select(&(composite(reference(java/lang/Object), [])), "
                "@@constructor!" +
                kEmpty +
                "), []))\n"
                "  return([this])\n"
                "constructor A!" +
                kEmpty +
                ":\n"
                "  declaration([this], [pointer(reference(p/A))], [new(pointer(reference(p/A)))], public)\n"
                "  =(this, call(select(this, @@constructor!" +
                kEmpty +
                "), []))\n"
                "  return([this])\n");
}

TEST_F(ConstructorTest, InnerClassesPassTheEnclosingInstanceOn) {
  // O encloses I, J and K, and K encloses L. J and L both extend I, so each must hand I's
  // constructor an O: J has one as its own enclosing instance, L has to go through K.
  auto o = newClass("p/O");
  auto i = newInner("p/O//I", o);
  auto j = newInner("p/O//J", o, PointerToClass("p/O//I"));
  auto k = newInner("p/O//K", o);
  auto l = newInner("p/O//K//L", k, PointerToClass("p/O//I"));
  auto ci = pair(i, {});
  auto cj = pair(j, {});
  (void)pair(k, {});
  auto cl = pair(l, {});
  // An outer class that extends the parent's outer class encloses it too.
  auto o2 = newClass("p/O2", PointerToClass("p/O"));
  auto m = newInner("p/O2//M", o2, PointerToClass("p/O//I"));
  auto cm = pair(m, {});
  // The hash is taken over the text of the parameter types, here the single "@@outer" that pair
  // puts in front.
  const std::string outerHash = mast::ManglingHash("pointer(reference(p/O))");
  // The order matters: the enclosing instance is checked, then stored, and only then is the
  // parent's constructor called, so code run by the parent already finds the field set.
  EXPECT_EQ(bodies(i, ci),
            "shadow @@constructor!" + outerHash +
                ":\n"
                "  never_nil(@@outer)\n"
                "  =(select(this, @@outer), @@outer)\n"
                "  =(select(this, @java/lang/Object), call(select(&(composite(reference(java/lang/Object), [])), "
                "@@constructor!" +
                kEmpty +
                "), []))\n"
                "  return([this])\n"
                "constructor I!" +
                outerHash +
                ":\n"
                "  declaration([this], [pointer(reference(p/O//I))], [new(pointer(reference(p/O//I)))], public)\n"
                "  =(this, call(select(this, @@constructor!" +
                outerHash +
                "), [@@outer]))\n"
                "  return([this])\n");
  EXPECT_NE(bodies(j, cj).find("  =(select(this, @p/O//I), call(select(&(composite(reference(p/O//I), [])), "
                               "@@constructor!" +
                               outerHash + "), [@@outer]))\n"),
            std::string::npos);
  EXPECT_NE(bodies(l, cl).find("  =(select(this, @p/O//I), call(select(&(composite(reference(p/O//I), [])), "
                               "@@constructor!" +
                               outerHash + "), [select(@@outer, @@outer)]))\n"),
            std::string::npos);
  // Passing it needs an up-cast: here every conversion is one.
  t_->ArgumentConversion = [](transpiler&, const mast::TypePtr& parameter, const mast::ExpressionPtr& argument) {
    // Wrapping each argument in a cast to the parameter's type makes the use of the conversion
    // visible in the text. The bodies of I, J and L were generated before this is set, so theirs
    // hold no casts.
    auto cast = std::make_shared<mast::ExpressionCast>();
    cast->X = argument;
    cast->Type = parameter;
    return base::Result<mast::ExpressionPtr>(mast::ExpressionPtr(cast));
  };
  const std::string mBodies = bodies(m, cm);
  // M's enclosing instance is an O2, while I's constructor takes a pointer to O. The cast names O,
  // which shows that the conversion was given the parameter's type and not the argument's.
  EXPECT_NE(mBodies.find("  =(select(this, @p/O//I), call(select(&(composite(reference(p/O//I), [])), "
                         "@@constructor!" +
                         outerHash + "), [cast(@@outer, pointer(reference(p/O)))]))\n"),
            std::string::npos)
      << mBodies;
}

// Checks which implicit statements are put around written ones. Without this(), the order is
// super(), then the class's own initializer, then the written statements, then the return.
TEST_F(ConstructorTest, WrittenBodies) {
  const std::string intHash = mast::ManglingHash("primitive(int, 32, false)");
  const std::string initCall = "  call(select(this, @@init!" + kEmpty + "), [])\n";
  const std::string objectCall =
      "  =(select(this, @java/lang/Object), call(select(&(composite(reference(java/lang/Object), [])), "
      "@@constructor!" +
      kEmpty + "), []))\n";
  auto a = newClass("p/A");
  (void)pair(a, {});
  // B() and B(int x) { this(); x; }, with an initializer.
  auto b = newClass("p/B");
  auto b0 = pair(b, {});
  auto b1 = pair(b, {Field("x", mast::TypeInteger32)});
  initializer(b);
  // C extends A with an initializer: C(int x) { super(); this.f = x; } and
  // C() { this.f = 1; }.
  auto c = newClass("p/C", PointerToClass("p/A"));
  initializer(c);
  auto c1 = pair(c, {Field("x", mast::TypeInteger32)});
  auto c0 = pair(c, {});
  // D extends C without an initializer of its own.
  auto d = newClass("p/D", PointerToClass("p/C"));
  auto d0 = pair(d, {});
  // E extends A with an initializer: E() { this.f = new A(); } and
  // E(int x) { this.g = new E(); }.
  auto e = newClass("p/E", PointerToClass("p/A"));
  initializer(e);
  auto e0 = pair(e, {});
  auto e1 = pair(e, {Field("x", mast::TypeInteger32)});
  // A class without parent, with an empty written body and an initializer.
  auto root = newClass("p/Root", nullptr);
  initializer(root);
  auto root0 = pair(root, {});

  // Makes a call by the full name of a parameterless constructor, which is what new A() looks like
  // in a body: "p/A//A" prints as call(p/A//A!..., []).
  auto newCall = [](const std::string& constructor) {
    auto call = std::make_shared<mast::Call>();
    call->Function = mast::NewIdentifier(constructor + "!" + kEmpty);
    return call;
  };
  auto assignF = mast::NewAssignment(thisSelect("f"), mast::NewIdentifier("x"));
  // The bodies are filled in after all pairs exist, because constructorCall looks up the shadow
  // constructor of the class it calls.
  b1->Body = block({constructorCall(b, b1, b, true), mast::NewIdentifier("x")});
  c1->Body = block({constructorCall(c, c1, a, false), assignF});
  c0->Body = block({mast::NewAssignment(thisSelect("f"), mast::NewLiteral("1", mast::TypeInteger32))});
  // An assignment whose right side calls a constructor of the parent, or of the class itself in
  // e1, must not be taken for super() or this(). Both expected texts still begin with the added
  // super() and initializer calls.
  e0->Body = block({mast::NewAssignment(thisSelect("f"), newCall("p/A//A"))});
  e1->Body = block({mast::NewAssignment(thisSelect("g"), newCall("p/E//E"))});
  (void)b0;

  struct Case {
    std::string name;
    mast::TypeStructPtr type;
    mast::FunctionPtr constructor;
    // The expected statements of the shadow constructor, one a line, without the header line.
    std::string shadow;
  };
  const std::string returnThis = "  return([this])\n";
  // In the this() case the initializer call is absent although B has one: the constructor called
  // through this() is responsible for it, and a second call would run the initializer twice. D has
  // no call either, since the initializer belongs to C and C's shadow constructor calls it. Root
  // has no parent, so its text starts with the initializer.
  for (const auto& k : std::vector<Case>{
           {"this()", b, b1,
            "  =(this, call(select(&(composite(reference(p/B), [])), @@constructor!" + kEmpty +
                "), []))\n"
                "  x\n" +
                returnThis},
           {"super() with field initializers", c, c1,
            "  =(select(this, @p/A), call(select(&(composite(reference(p/A), [])), @@constructor!" + kEmpty +
                "), []))\n" + initCall + "  =(select(this, f), x)\n" + returnThis},
           {"no super() with field initializers", c, c0,
            "  =(select(this, @p/A), call(select(&(composite(reference(p/A), [])), @@constructor!" + kEmpty +
                "), []))\n" + initCall + "  =(select(this, f), 1)\n" + returnThis},
           {"an initializer only inherited", d, d0,
            "  =(select(this, @p/C), call(select(&(composite(reference(p/C), [])), @@constructor!" + kEmpty +
                "), []))\n" + returnThis},
           {"f = new Parent() first", e, e0,
            "  =(select(this, @p/A), call(select(&(composite(reference(p/A), [])), @@constructor!" + kEmpty +
                "), []))\n" + initCall + "  =(select(this, f), call(p/A//A!" + kEmpty + ", []))\n" + returnThis},
           {"f = new Self() first", e, e1,
            "  =(select(this, @p/A), call(select(&(composite(reference(p/A), [])), @@constructor!" + kEmpty +
                "), []))\n" + initCall + "  =(select(this, g), call(p/E//E!" + kEmpty + ", []))\n" + returnThis},
           {"no parent class", root, root0, initCall + returnThis},
       }) {
    std::string got = bodies(k.type, k.constructor);
    // The space at the end of the search text matters: the first header reads "shadow
    // @@constructor!", where "!" follows the word, so the match is the header of the second part.
    const size_t end = got.find("constructor ");
    ASSERT_NE(end, std::string::npos) << k.name << ": " << got;
    // Cuts out what lies between the first header and the second. With the first line break at 50
    // and end at 200 this takes 149 characters from position 51, up to and including the line
    // break before the second header.
    EXPECT_EQ(got.substr(got.find('\n') + 1, end - got.find('\n') - 1), k.shadow) << k.name;
  }
  // The constructor calls its own shadow constructor with all its
  // parameters.
  EXPECT_EQ(c1->Body->List[1]->String(), "=(this, call(select(this, @@constructor!" + intHash + "), [x]))");
  // Just those three statements remain: the written super() and assignment to f are now in the
  // shadow constructor.
  EXPECT_EQ(c1->Body->List.size(), 3u);
}

TEST_F(ConstructorTest, EnumCompanionAndGenericParent) {
  auto color = newClass("p/@@Color", PointerToClass("java/lang/Enum"));
  // The order differs on purpose from Enum's constructor in SetUp, which takes name and then
  // ordinal. This makes it visible that the arguments for the parent are not simply passed in the
  // order of these parameters.
  auto constructor = pair(color, {Field("@@value", mast::TypeInteger32), Field("@@ordinal", mast::TypeInteger32),
                                  Field("@@name", PointerToClass("java/lang/String"))});
  auto generic = newClass("p/G");
  auto parameter = std::make_shared<mast::TypeGenericParameter>();
  parameter->Name = "T";
  parameter->Extends = PointerToClass("java/lang/Object");
  // Must come before the pair below, which reads the type parameters for the receiver and the
  // result type.
  generic->TypeParameters.push_back(parameter);
  (void)pair(generic, {});
  auto instance = std::make_shared<mast::TypeGenericInstance>();
  instance->Type = Reference("p/G");
  instance->TypeArguments.push_back(PointerToClass("java/lang/String"));
  auto pointer = std::make_shared<mast::TypePointer>();
  pointer->Type = instance;
  auto h = newClass("p/H", pointer);
  auto h0 = pair(h, {});

  // The type texts are joined without a separator in the order of Enum's parameters: the String
  // pointer first, then the int.
  const std::string enumHash = mast::ManglingHash("pointer(reference(java/lang/String))primitive(int, 32, false)");
  std::string got = bodies(color, constructor);
  // "@@value" has no place in Enum's constructor, so it is stored in the companion's own field,
  // after the parent's part is built.
  EXPECT_NE(got.find("  =(select(this, @java/lang/Enum), call(select(&(composite(reference(java/lang/Enum), [])), "
                     "@@constructor!" +
                     enumHash +
                     "), [@@name, @@ordinal]))\n"
                     "  =(select(this, @@value), @@value)\n"
                     "  return([this])\n"),
            std::string::npos)
      << got;
  // The constructor passes its parameters to its own shadow constructor in their declared order;
  // the reordering applies to the parent call alone.
  EXPECT_NE(got.find("[@@value, @@ordinal, @@name]"), std::string::npos) << got;

  got = bodies(h, h0);
  // The composite is built from the instance with its String argument, while the embedded field is
  // named after the plain class, @p/G.
  EXPECT_NE(got.find("  =(select(this, @p/G), call(select(&(composite(genericInstance(reference(p/G), "
                     "[pointer(reference(java/lang/String))]), [])), @@constructor!" +
                     kEmpty + "), []))\n"),
            std::string::npos)
      << got;
}

TEST_F(ConstructorTest, Failures) {
  auto a = newClass("p/A");
  auto a0 = pair(a, {});
  // Unlike the classes made by newClass, this one is not added to the scope; it is handed directly
  // to the operations that must refuse it.
  auto iface = NewStruct("p/I", mast::ModifierInterface);
  // N extends A but has no shadow constructor of its own.
  auto n = newClass("p/N", PointerToClass("p/A"));
  // M extends a class without parent and without any constructor.
  auto bare = newClass("p/Bare", nullptr);
  auto m = newClass("p/M", PointerToClass("p/Bare"));
  auto m0 = pair(m, {});
  auto color = newClass("p/@@Color", PointerToClass("java/lang/Enum"));
  // Has neither "@@ordinal" nor "@@name", so the two arguments that Enum's constructor needs can't
  // be supplied.
  auto short0 = pair(color, {Field("@@value", mast::TypeInteger32)});

  {
    SCOPED_TRACE("no result");
    auto body = block({mast::NewIdentifier("x")});
    // Built by hand because pair always adds a result. A missing result is reported as an error
    // before the body is touched, whereas a null entry in Returns breaks an internal rule and
    // throws.
    auto f = std::make_shared<mast::Function>();
    f->Name = "p/A//A!" + kEmpty;
    f->Body = body;
    std::string got = bodies(a, f);
    EXPECT_NE(got.find("missing return type"), std::string::npos) << got;
    EXPECT_EQ(f->Body->List.size(), 1u) << "body unchanged";
    f->Returns.push_back(nullptr);
    EXPECT_THROW((void)t_->addImplicitConstructorStatements(f, {}), base::InternalFailure);
  }
  inClass(a, a0, [&] {
    EXPECT_TRUE(
        errs::ContainsError(t_->assignmentToConstructorCall(iface, {}, {}, false).err, errs::ErrUnexpectedInterface));
    EXPECT_TRUE(
        errs::ContainsError(t_->assignmentToConstructorCall(n, {}, {}, false).err, errs::ErrNoSupportedConstructor))
        << "the shadow constructor found belongs to the parent";
  });
  EXPECT_NE(bodies(m, m0).find("unknown function"), std::string::npos) << "the parent has no constructor";
  EXPECT_NE(bodies(color, short0).find("call has incorrect amount of parameters"), std::string::npos);
  // pair left the body null. An empty block is accepted too, but generated statements are not,
  // since a failed call must not leave a half-built constructor behind.
  EXPECT_TRUE(m0->Body == nullptr || m0->Body->List.empty()) << "nothing replaced";

  // receiverType.
  auto free = std::make_shared<mast::Function>();
  // The same function is used for both checks: first without a receiver, then with one whose type
  // is a plain int and so names no class.
  free->Name = "p/f";
  EXPECT_TRUE(errs::ContainsError(receiverType(free, {}).err, errs::ErrMissingType));
  free->Receiver = Field("this", mast::TypeInteger32);
  EXPECT_TRUE(errs::ContainsError(receiverType(free, {}).err, errs::ErrMalformedData));

  // The type stack's queries.
  EXPECT_TRUE(errs::ContainsError(t_->currentType().err, errs::ErrMissingType));
  {
    auto variable = Field("p/v", mast::TypeInteger32);
    // A variable on the type stack lets currentType find an entry that is not a named type. The
    // error must itself be a Problem, and asking for the parent gives a different error, as that
    // needs a struct.
    TypeStackGuard onStack(*t_, variable);
    auto current = t_->currentType();
    EXPECT_TRUE(errs::ContainsError(current.err, errs::ErrNotATypeNamed));
    EXPECT_NE(std::dynamic_pointer_cast<const errs::Problem>(current.err), nullptr);
    EXPECT_TRUE(errs::ContainsError(t_->parentOfCurrentType().err, errs::ErrNotATypeStruct));
  }
  {
    TypeStackGuard onStack(*t_, iface);
    EXPECT_TRUE(errs::ContainsError(t_->needsSuperConstructorCall({}).err, errs::ErrUnexpectedInterface));
  }
}

}  // namespace
}  // namespace quillmark::language::java::symbol
