// Object construction, field values, reflection and arrays, checked on the
// printed Java text against the model of the fixture classes in
// testdata/generator/p; every text is then compiled with javac into a main
// method and run with java.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "executil/executil.h"
#include "language/java/ast/generator.h"
#include "language/java/ast/names.h"
#include "language/java/ast/printer.h"
#include "language/temp_dir_test.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {
namespace {

namespace mast = model::ast;
using model::errors::ContainsError;

// Formats one node with a fresh Formatter, so no text carries over between calls. A format error
// is recorded as a test failure but does not stop the test, and the text gathered so far is still
// returned.
std::string Printed(Node& node) {
  Formatter f;
  EXPECT_EQ(f.Format(node), nullptr);
  return f.Text();
}

// Joins the printed statements without a separator. The wanted texts end each statement with a
// newline that comes from the printer, whereas expressions checked through Printed alone carry
// none.
std::string Statements(const std::vector<StatementPtr>& statements) {
  std::string out;
  for (const auto& s : statements) out += Printed(*s);
  return out;
}

using mast::testing::Addr;
using mast::testing::FV;
using mast::testing::Pointer;
using mast::testing::Ref;

mast::TypePtr ArrayOf(mast::TypePtr element) { return mast::testing::Array(std::move(element)); }

// The number stays text, so signs and out-of-range values such as "-1" or "300" reach the code
// under test unchanged. The type decides the Java form: "65" as an unsigned 16-bit character is
// expected as ((char) 0x41), "5" as an 8-bit integer as ((byte) 5).
mast::ExpressionPtr Int(const std::string& v, const mast::TypePrimitivePtr& t = mast::TypeInteger32) {
  return mast::NewLiteral(v, t);
}
mast::ExpressionPtr Str(const std::string& v) { return mast::NewLiteral(v, mast::TypeString32WithUCS2); }
mast::ExpressionPtr Nil() { return mast::testing::NilValue(); }
// Builds a composite value whose items are either FV pairs for a class or plain values in order
// for an array. The type may be null, which the tests use for enum constants and for a
// deliberately malformed value. The result is not a pointer; callers that need an object reference
// wrap it in Addr, as Object does.
mast::ExpressionPtr Composite(mast::TypePtr type, std::vector<mast::ExpressionPtr> values) {
  auto c = std::make_shared<mast::LiteralComposite>();
  c->Type = std::move(type);
  for (auto& v : values) c->Values.push_back(std::move(v));
  return c;
}

// this.field = value
mast::StatementPtr SetField(const std::string& field, mast::ExpressionPtr value) {
  // The target is found through the plain identifier "this", so the statement makes sense only in
  // a function that declares such a variable: Constructor puts it among the results, Setter makes
  // it the receiver.
  auto select = std::make_shared<mast::ExpressionSelect>();
  select->Element = mast::NewIdentifier("this");
  select->Selector = field;
  return mast::NewAssignment(select, std::move(value));
}

// One parameter of a modelled constructor. A default value replaces the zero value when the
// generator has to invent an argument: for p/Secret, n with default 5 and o without one give
// newInstance(5, null).
struct Parameter {
  std::string name;
  mast::TypePtr type;
  mast::ExpressionPtr defaultValue = nullptr;
};

// The model of the fixture classes, built by hand into a generator's scope.
struct Model {
  // Holds the configuration and the scope into which the classes below are registered; the tests
  // call its methods directly.
  std::shared_ptr<Generator> g;
  // The constructor of java/lang/Integer, kept because the initializer of boxedFive in p/Holder
  // has to call it by its mangled name.
  std::shared_ptr<mast::Function> boxing;
  // An enum is not a TypeStruct, so it cannot go into the classes map and is added to the scope on
  // its own.
  std::shared_ptr<mast::TypeEnum> color;
  // Shared pointers by full model name. The tests look classes up here and build values from the
  // very objects that the scope holds, so a later change to a class is seen on both sides.
  std::map<std::string, std::shared_ptr<mast::TypeStruct>> classes;

  // Builds the classes first, registers them in one loop at the end and then enters a test
  // function, in that order. References between classes are by name, so a class can refer to one
  // that is built further down. The flag decides whether invisible fields and constructors can be
  // reached by reflection or lead to an error.
  explicit Model(bool reflection) {
    auto configuration = std::make_shared<model::ProjectConfigurationTestGeneration>();
    configuration->AllowReflectionForFields = reflection;
    g = NewGenerator("", nullptr, configuration, nullptr);
    auto plain = Class("p/Plain");
    Field(plain, "x", mast::TypeInteger32);
    Constructor(plain, {}, {});

    // Private fields with setters and no getters. Size and name are therefore written by setSize
    // and setName, but once a p/Plain has gone through setInner its x can be completed only by
    // reading the private field inner back through reflection.
    auto bean = Class("p/Bean");
    Field(bean, "size", mast::TypeInteger32, mast::ModifierVisibilityPrivate);
    Field(bean, "name", mast::TypeString32WithUCS2, mast::ModifierVisibilityPrivate);
    Constructor(bean, {}, {});
    Setter(bean, "setSize", "size", mast::TypeInteger32);
    Setter(bean, "setName", "name", mast::TypeString32WithUCS2);
    Field(bean, "inner", Pointer(Ref("p/Plain")), mast::ModifierVisibilityPrivate);
    Setter(bean, "setInner", "inner", Pointer(Ref("p/Plain")));

    // Declared as b, a, c on purpose: the wanted text assigns a, b, c, which shows that statements
    // follow the field names and not the declaration order. The final field with initializer 7
    // gets no statement even when the value asks for 9.
    auto fields = Class("p/Fields");
    Field(fields, "b", mast::TypeInteger32);
    Field(fields, "a", mast::TypeInteger32);
    Field(fields, "c", mast::TypeString32WithUCS2);
    Field(fields, "fixed", mast::TypeInteger32, mast::ModifierFinal, Int("7"));
    Constructor(fields, {}, {});

    // Base and Derived both declare f, so the one in Base has to be reached as ((p.Base) o).f. Sub
    // declares nothing itself, which makes its private inherited field hidden go through
    // p.Base.class and not p.Sub.class.
    auto base = Class("p/Base");
    Field(base, "f", mast::TypeInteger32);
    Field(base, "hidden", mast::TypeInteger32, mast::ModifierVisibilityPrivate);
    Constructor(base, {}, {});
    auto derived = Class("p/Derived", "p/Base");
    Field(derived, "f", mast::TypeInteger32);
    Constructor(derived, {}, {});
    auto sub = Class("p/Sub", "p/Base");
    Constructor(sub, {}, {});

    // Two constructors that each take one reference. A bare null would fit both and javac would
    // reject the call, so the argument has to be cast to the parameter type.
    auto amb = Class("p/Amb");
    Constructor(amb, {{"p", Pointer(Ref("p/Plain"))}}, {});
    Constructor(amb, {{"b", Pointer(Ref("p/Bean"))}}, {});

    // One constructor takes a single object, the other three integers. The second is preferred
    // although it is longer, because it needs no object: 0 object parameters against 1 gives new
    // p.Mini(0, 0, 0).
    auto mini = Class("p/Mini");
    Field(mini, "sum", mast::TypeInteger32);
    Constructor(mini, {{"o", Pointer(Ref("p/Plain"))}}, {});
    Constructor(mini, {{"a", mast::TypeInteger32}, {"b", mast::TypeInteger32}, {"c", mast::TypeInteger32}}, {});

    // The empty constructor wins by default, leaving x and y to assignments. When the
    // two-parameter one is under test, its stores tell the generator which field value belongs to
    // which argument, so x 1 and y 2 become new p.Point(1, 2).
    auto point = Class("p/Point");
    Field(point, "x", mast::TypeInteger32);
    Field(point, "y", mast::TypeInteger32);
    Constructor(point, {}, {});
    Constructor(point, {{"x", mast::TypeInteger32}, {"y", mast::TypeInteger32}}, {{"x", "x"}, {"y", "y"}});

    auto outer = Class("p/Outer");
    // Static and private: no outer instance is passed, but Java code outside p.Outer cannot name
    // the type. The wanted texts hence use Class.forName("p.Outer$Priv") and hold such objects in
    // variables of type Object.
    auto priv = Class("p/Outer//Priv");
    priv->Modifier = mast::ModifierVisibilityPrivate | mast::ModifierStatic;
    Field(priv, "v", mast::TypeInteger32, mast::ModifierVisibilityPrivate);
    Constructor(priv, {}, {}, mast::ModifierVisibilityPrivate);
    Field(outer, "priv", Pointer(Ref("p/Outer//Priv")), mast::ModifierVisibilityPrivate);
    Field(outer, "grid", ArrayOf(ArrayOf(Pointer(Ref("p/Outer//Priv")))), mast::ModifierVisibilityPrivate);
    // Its final field is set by its one constructor, from a parameter. The wanted text makes the
    // object without running that constructor and writes key through reflection afterwards.
    auto keyed = Class("p/Outer//Keyed");
    keyed->Modifier = mast::ModifierVisibilityPrivate | mast::ModifierStatic;
    Field(keyed, "key", mast::TypeString32WithUCS2, mast::ModifierFinal | mast::ModifierVisibilityPrivate);
    Constructor(keyed, {{"key", mast::TypeString32WithUCS2}}, {{"key", "key"}}, mast::ModifierVisibilityPrivate);
    Field(outer, "keyed", Pointer(Ref("p/Outer//Keyed")), mast::ModifierVisibilityPrivate);
    Constructor(outer, {}, {});
    // A non-static inner class, modelled with the enclosing instance both as a field and as the
    // constructor's parameter. Values give it as the field @@outer, and the text becomes
    // outerClass.new Inner().
    auto inner = Class("p/Outer//Inner");
    Field(inner, std::string(OuterIdentifier), Pointer(Ref("p/Outer")));
    Field(inner, "v", mast::TypeInteger32);
    Constructor(inner, {{std::string(OuterIdentifier), Pointer(Ref("p/Outer"))}}, {});
    // Like Inner, but with a private constructor. The outer.new form is then out of reach, and the
    // enclosing instance turns into an ordinary first argument:
    // getDeclaredConstructor(p.Outer.class) followed by newInstance(outerClass).
    auto hidden = Class("p/Outer//Hidden");
    Field(hidden, std::string(OuterIdentifier), Pointer(Ref("p/Outer")));
    Constructor(hidden, {{std::string(OuterIdentifier), Pointer(Ref("p/Outer"))}}, {}, mast::ModifierVisibilityPrivate);

    // The private constructor is the only one, so objects need getDeclaredConstructor with the
    // class object of each parameter, a primitive being named by its TYPE constant.
    auto secret = Class("p/Secret");
    Constructor(secret, {{"n", mast::TypeInteger32, Int("5")}, {"o", Pointer(Ref("p/Plain"))}}, {},
                mast::ModifierVisibilityPrivate);
    // A single null argument is the special case here. Constructor.newInstance takes Object...,
    // and a bare null would be read as the whole argument array, so the text has to cast it to
    // Object.
    auto lone = Class("p/Lone");
    Constructor(lone, {{"o", Pointer(Ref("p/Plain"))}}, {}, mast::ModifierVisibilityPrivate);
    // A short passed through newInstance must be boxed as Short. Without the cast, 3 would be
    // boxed as Integer, which reflection does not narrow to a short parameter, so the text needs
    // ((short) 3).
    auto shorty = Class("p/Shorty");
    Constructor(shorty, {{"s", mast::TypeInteger16, Int("3", mast::TypeInteger16)}}, {},
                mast::ModifierVisibilityPrivate);

    // Private fields without setters leave reflection as the way in. The fields count, flags and
    // letter cover an int, a byte and a char, whose boxed types must match the field, while items
    // and cells are visible and take array initializers directly.
    auto counter = Class("p/Counter");
    Field(counter, "count", mast::TypeInteger32, mast::ModifierVisibilityPrivate);
    Field(counter, "flags", mast::TypeInteger8, mast::ModifierVisibilityPrivate);
    Field(counter, "letter", mast::TypeCharacterUnsigned16, mast::ModifierVisibilityPrivate);
    Field(counter, "inner", Pointer(Ref("p/Plain")), mast::ModifierVisibilityPrivate);
    Field(counter, "items", ArrayOf(ArrayOf(Pointer(Ref("p/Plain")))));
    Field(counter, "cells", ArrayOf(ArrayOf(mast::TypeInteger32)));
    Constructor(counter, {}, {});

    // The initializer 10 moves the default of limit: a wanted 10 gives no statement, whereas a
    // wanted 0 has to be assigned. A null plain equals what Java leaves in the field and is
    // skipped too.
    auto defaults = Class("p/Defaults");
    Field(defaults, "limit", mast::TypeInteger32, 0, Int("10"));
    Field(defaults, "label", mast::TypeString32WithUCS2);
    Field(defaults, "plain", Pointer(Ref("p/Plain")));
    Constructor(defaults, {}, {});

    // Generic class with a field of its own type parameter. Instances carry their type arguments
    // in a TypeGenericInstance, which is why the golden case passes a separate type for the
    // variable.
    auto box = Class("p/Box");
    auto t = std::make_shared<mast::TypeGenericParameter>();
    t->Name = "T";
    t->Extends = Pointer(Ref("java/lang/Object"));
    box->TypeParameters.push_back(t);
    Field(box, "item", t);
    Field(box, "n", mast::TypeInteger32);
    Constructor(box, {}, {});

    // Classes of the value checks, without Java sources.
    auto integer = Class("java/lang/Integer");
    Field(integer, "value", mast::TypeInteger32, mast::ModifierVisibilityPrivate);
    // Storing the parameter into value lets a call of this constructor with 5 be compared with an
    // object whose value field is 5.
    boxing = Constructor(integer, {{"value", mast::TypeInteger32}}, {{"value", "value"}});
    color = std::make_shared<mast::TypeEnum>();
    color->Name = "p/Color";
    g->Scope->Add(color->Name, color);
    // An interface without a constructor: a null value for it is accepted, an object of it is
    // refused.
    auto service = Class("p/Service");
    service->Modifier = mast::ModifierInterface;
    auto holder = Class("p/Holder");
    Field(holder, "n", mast::TypeInteger32);
    Field(holder, "label", mast::TypeString32WithUCS2);
    Field(holder, "five", mast::TypeInteger32, mast::ModifierFinal, Int("5"));
    // The initializer of boxedFive is a call and not a literal. To see that a boxed 5 is at its
    // default, the comparison has to look through the constructor's store; a boxed 6 must still
    // count as different.
    auto boxingCall = std::make_shared<mast::Call>();
    boxingCall->Function = mast::NewIdentifier(boxing->Name);
    boxingCall->Arguments.push_back(Int("5"));
    Field(holder, "boxedFive", Pointer(Ref("java/lang/Integer")), mast::ModifierFinal, boxingCall);
    // The initializer is the expression 1 + 1. A wanted value of 2 is reported as not at its
    // default, so it would be assigned although Java computes the same number.
    Field(holder, "computed", mast::TypeInteger32, 0,
          mast::NewBinary(mast::ExpressionBinaryOperatorKind::Add, Int("1"), Int("1")));
    Field(holder, "plain", Pointer(Ref("p/Plain")));
    Field(holder, "color", color);
    Field(holder, "service", Pointer(Ref("p/Service")));
    auto tone = Class("p/@@Tone", "java/lang/Enum");
    // Class records a parent as a plain reference; this one is wrapped in a pointer afterwards.
    // The index is valid because a parent name was passed just above.
    tone->Inherits[0] = Pointer(tone->Inherits[0]);
    Field(holder, "tone", Pointer(Ref("p/@@Tone")));
    Constructor(holder, {}, {});
    auto pair = Class("p/Pair");
    Field(pair, "a", mast::TypeInteger32);
    Field(pair, "b", mast::TypeInteger32);
    // Stores 7 into a: a wanted a of 0 is left undetermined.
    Constructor(pair, {}, {})->Body->List.push_back(SetField("a", Int("7")));
    // Refuses a null name before storing both parameters.
    auto guarded = Class("p/Guarded");
    // The null check makes the body more than straight-line stores, so the constructor is not run
    // and Objenesis creates the object with its fields at their Java zero values. The final name
    // is then written by reflection, even for "", which differs from null. A value that mentions
    // just count 0 needs no statement after the creation.
    Field(guarded, "name", mast::TypeString32WithUCS2, mast::ModifierFinal | mast::ModifierVisibilityPrivate);
    Field(guarded, "count", mast::TypeInteger32);
    auto guard = std::make_shared<mast::StatementIf>();
    guard->Condition = mast::NewBinary(mast::ExpressionBinaryOperatorKind::Equal, mast::NewIdentifier("name"), Nil());
    auto refusal = std::make_shared<mast::Throw>();
    refusal->Expression = Str("name");
    auto refuse = std::make_shared<mast::StatementBlock>();
    refuse->List.SetPresent();
    refuse->List.push_back(refusal);
    guard->Body = refuse;
    // The reference stays valid after the returned pointer is gone, because the class's
    // declarations also own the function. The guard has to be pushed first, as the list is the
    // order of execution and the check must precede both stores.
    auto& guardedBody =
        Constructor(guarded, {{"name", mast::TypeString32WithUCS2}, {"count", mast::TypeInteger32}}, {})->Body->List;
    guardedBody.push_back(guard);
    guardedBody.push_back(SetField("name", mast::NewIdentifier("name")));
    guardedBody.push_back(SetField("count", mast::NewIdentifier("count")));
    auto tagged = Class("p/Tagged");
    Field(tagged, "n", mast::TypeInteger32, mast::ModifierFinal | mast::ModifierVisibilityPrivate);
    // Stores 7 into the final n.
    Constructor(tagged, {}, {})->Body->List.push_back(SetField("n", Int("7")));
    // An abstract class, a concrete subclass and a holder of one.
    auto shape = Class("p/Shape");
    shape->Modifier = mast::ModifierAbstract;
    Field(shape, "sides", mast::TypeInteger32);
    Constructor(shape, {}, {});
    auto square = Class("p/Square", "p/Shape");
    Constructor(square, {}, {});
    auto drawing = Class("p/Drawing");
    Field(drawing, "shape", Pointer(Ref("p/Shape")));
    Field(drawing, "shapes", ArrayOf(Pointer(Ref("p/Shape"))));
    Constructor(drawing, {}, {});

    // Runs after the last class is finished, so what is registered already has its modifiers,
    // parents and members.
    for (const auto& [name, c] : classes) g->Scope->AddDeclaration(c);
    // Visibility is judged from a test method of the fixtures' package.
    auto test = std::make_shared<mast::Function>();
    // The function's name puts the caller into package p but outside the fixture classes. Members
    // with modifier 0 are thus written directly in the wanted texts, and private ones need a
    // setter or reflection.
    test->Name = "p/GoldenTest//test";
    g->Scope->Call(test);
  }

  // Creates an empty class and records it under its name; a second call with the same name would
  // replace the first in the map. The caller goes on changing the returned object, for instance
  // its modifier or its declarations.
  std::shared_ptr<mast::TypeStruct> Class(const std::string& name, const std::string& inherits = "") {
    auto c = std::make_shared<mast::TypeStruct>();
    c->Name = name;
    if (!inherits.empty()) c->Inherits.push_back(Ref(inherits));
    classes[name] = c;
    return c;
  }
  // Uses at, so a misspelt class name throws std::out_of_range instead of silently inserting a
  // null class as the map's own operator would.
  std::shared_ptr<mast::TypeStruct> operator[](const std::string& name) const { return classes.at(name); }

  // Appends a field in declaration order. Modifier 0 means neither private nor final nor static,
  // and a null default means that the field has no initializer.
  static void Field(const std::shared_ptr<mast::TypeStruct>& c, const std::string& name, mast::TypePtr type,
                    mast::Modifier modifier = 0, mast::ExpressionPtr defaultValue = nullptr) {
    auto v = std::make_shared<mast::Variable>();
    v->Name = name;
    v->Type = std::move(type);
    v->Modifier = modifier;
    v->DefaultValue = std::move(defaultValue);
    c->Declarations.push_back(v);
  }
  // The overload's name, its suffix made from its parameter names.
  static std::string Overload(const std::string& name, const std::vector<Parameter>& parameters) {
    // The names are joined with a comma after each, so x and y give "x,y," before hashing. Types
    // do not enter, hence two overloads of one method in the same class must differ in their
    // parameter names, as p and b do in p/Amb.
    std::string names;
    for (const auto& p : parameters) names += p.name + ",";
    return mast::MangledName(name, mast::ManglingHash(names));
  }

  // A constructor storing parameters into fields (field, parameter).
  std::shared_ptr<mast::Function> Constructor(const std::shared_ptr<mast::TypeStruct>& c,
                                              const std::vector<Parameter>& parameters,
                                              const std::vector<std::pair<std::string, std::string>>& stores,
                                              mast::Modifier visibility = 0) {
    auto f = std::make_shared<mast::Function>();
    // The method part repeats the class's simple name, as in p/Point//Point plus the suffix.
    // PlainConstructions rebuilds exactly this name through Overload to call the constructor, so
    // both places must stay in step.
    f->Name = Overload(c->Name + "//" + mast::FunctionName(c->Name), parameters);
    f->Modifier = mast::Modifier(mast::ModifierConstructor | visibility);
    for (const auto& p : parameters) {
      auto v = std::make_shared<mast::Variable>();
      v->Name = p.name;
      v->Type = p.type;
      v->DefaultValue = p.defaultValue;
      f->Parameters.push_back(v);
    }
    // A constructor yields its object as the result this, whereas Setter has it as the receiver.
    auto self = std::make_shared<mast::Variable>();
    self->Name = "this";
    self->Type = Pointer(Ref(c->Name));
    f->Returns.push_back(self);
    f->Body = Block(stores);
    c->Declarations.push_back(f);
    return f;
  }
  // Adds a method whose one parameter, named value, is stored into the given field. The generator
  // can recognise it as a setter from that store in the body, so the body matters as much as the
  // name.
  void Setter(const std::shared_ptr<mast::TypeStruct>& c, const std::string& name, const std::string& field,
              const mast::TypePtr& type) {
    auto f = std::make_shared<mast::Function>();
    f->Name = Overload(c->Name + "//" + name, {{"value", type}});
    auto self = std::make_shared<mast::Variable>();
    self->Name = "this";
    self->Type = Pointer(Ref(c->Name));
    f->Receiver = self;
    auto v = std::make_shared<mast::Variable>();
    v->Name = "value";
    v->Type = type;
    f->Parameters.push_back(v);
    f->Body = Block({{field, "value"}});
    c->Declarations.push_back(f);
  }
  // Turns (field, parameter) pairs into stores in the order given. An empty list gives an empty
  // body, which is not the same as a function without a body.
  static mast::StatementBlockPtr Block(const std::vector<std::pair<std::string, std::string>>& stores) {
    auto b = std::make_shared<mast::StatementBlock>();
    b->List.SetPresent();
    for (const auto& [field, parameter] : stores) b->List.push_back(SetField(field, mast::NewIdentifier(parameter)));
    return b;
  }

  // &p.C{fields...}
  mast::ExpressionPtr Object(const std::string& name, std::vector<mast::ExpressionPtr> values) const {
    // An unknown class name throws std::out_of_range here. The fields passed are taken as they
    // are: those left out stay unmentioned and get no entry of their own.
    return Addr(Composite(classes.at(name), std::move(values)));
  }
};

// One variable of a golden case.
struct Input {
  std::string type;  // a fixture class
  std::string name;
  // Null stands for no value at all: the variable is then created with the minimal constructor and
  // invented arguments. This differs from Nil(), which is a value that says null.
  mast::ExpressionPtr value;
  mast::TypePtr instance = nullptr;  // the type instead of a pointer to the class
};

// The wanted text covers the statements of all inputs in order, so it also fixes how names
// continue between them, such as c, c2 and c3.
struct GoldenCase {
  std::string name;
  std::vector<Input> inputs;
  std::string want;
  // Holds a class name; the test picks that class's two-parameter constructor.
  std::string constructorUnderTest{};  // the function under test, when set
};

// Runs a command and returns "" on exit status 0, so callers compare with "" and see the
// compiler's or the program's own output in the failure message. IgnoreExitError makes a failing
// exit arrive as a result with its output, which is what the status check below relies on.
std::string RunCommand(const std::vector<std::string>& cmd) {
  executil::Command c;
  c.Cmd = cmd;
  c.Capture = true;
  c.IgnoreExitError = true;
  c.Timeout = std::chrono::minutes(5);
  auto run = executil::Run(c);
  if (run.err != nullptr) return base::ErrorText(run.err);
  if (!run.value.has_value()) return "no result";
  if (run.value->ExitStatus != 0) return run.value->StdOut + run.value->StdErr;
  return "";
}

// Checks the text of each case, writes it into a class of its own and, after the loop, compiles
// all of them in one javac call and runs them in one Java process. The text comparison pins the
// form; compiling and running shows that the types, casts and declared exceptions fit the real
// fixture classes.
TEST(ObjectConstructionTest, GoldenTextsCompileAndRun) {
  Model m(true);
  auto plain = [&](const char* x) { return m.Object("p/Plain", {FV("x", Int(x))}); };
  auto priv = [&](const char* v) { return m.Object("p/Outer//Priv", {FV("v", Int(v))}); };
  auto ints = [](std::vector<const char*> values) {
    std::vector<mast::ExpressionPtr> items;
    for (const char* v : values) items.push_back(Int(v));
    return Composite(ArrayOf(mast::TypeInteger32), items);
  };
  // The variable's type p.Box<java.lang.Integer>. The value's composite keeps the bare class, so
  // the type arguments reach the text through this instance alone.
  auto boxOfIntegers = std::make_shared<mast::TypeGenericInstance>();
  boxOfIntegers->Type = Ref("p/Box");
  boxOfIntegers->TypeArguments.push_back(Pointer(Ref("java/lang/Integer")));
  // An Integer object as the model has it, with a null part for its parent class and the number in
  // value. In Java text it shrinks to the plain literal 5, which autoboxing turns back into an
  // object.
  auto boxedInteger = Addr(Composite(m["java/lang/Integer"], {FV("@java/lang/Number", Nil()), FV("value", Int("5"))}));
  // The type of one row. The cases wrap it in ArrayOf once more for the two-dimensional field
  // items.
  const auto plainArray = ArrayOf(Pointer(Ref("p/Plain")));
  // Rows of a class that the test cannot name. No array initializer can be written for them, so
  // the text creates the arrays with java.lang.reflect.Array. For rows of length 2 and 1 the outer
  // array is made as 2 by 2, then its rows are replaced by separate arrays of 2 and 1 items.
  const auto privArray = ArrayOf(Pointer(Ref("p/Outer//Priv")));
  // Within a case, a name that is taken gets a number: the second reflected count becomes
  // fieldCount2, the second enclosing object outerClass2. Items of object arrays get their own
  // variables before the array, named by path and indexes, so item 1 of row 0 of c.items is
  // cItemsItem01. Such an item is declared even if, as there, its x of 0 needs no assignment.
  const std::vector<GoldenCase> cases = {
      {"defaults", {{"p/Plain", "o", m.Object("p/Plain", {FV("x", Int("0"))})}}, "p.Plain o = new p.Plain();\n"},
      {"no value, minimal constructor", {{"p/Mini", "o", nullptr}}, "p.Mini o = new p.Mini(0, 0, 0);\n"},
      {"setters from the analysis",
       {{"p/Bean", "o", m.Object("p/Bean", {FV("size", Int("3")), FV("name", Str("n"))})}},
       "p.Bean o = new p.Bean();\no.setSize(3);\no.setName(\"n\");\n"},
      {"object passed to a setter, finished through reflection",
       {{"p/Bean", "o", m.Object("p/Bean", {FV("inner", plain("2"))})}},
       "p.Bean o = new p.Bean();\n"
       "o.setInner(new p.Plain());\n"
       "final java.lang.reflect.Field fieldInner = p.Bean.class.getDeclaredField(\"inner\");\n"
       "fieldInner.setAccessible(true);\n"
       "((p.Plain) fieldInner.get(o)).x = 2;\n"},
      {"fields in name order, final fields left out",
       {{"p/Fields", "o",
         m.Object("p/Fields", {FV("b", Int("2")), FV("a", Int("1")), FV("c", Str("z")), FV("fixed", Int("9"))})}},
       "p.Fields o = new p.Fields();\no.a = 1;\no.b = 2;\no.c = \"z\";\n"},
      {"shadowed field through its class",
       {{"p/Derived", "o",
         m.Object("p/Derived", {FV("@p/Base", Addr(Composite(m["p/Base"], {FV("f", Int("1"))}))), FV("f", Int("2"))})}},
       "p.Derived o = new p.Derived();\n((p.Base) o).f = 1;\no.f = 2;\n"},
      {"null cast for ambiguous constructors",
       {{"p/Amb", "o", m.Object("p/Amb", {})}},
       "p.Amb o = new p.Amb(((p.Bean) null));\n"},
      {"constructor under test",
       {{"p/Point", "o", m.Object("p/Point", {FV("x", Int("1")), FV("y", Int("2"))})}},
       "p.Point o = new p.Point(1, 2);\n",
       "p/Point"},
      {"values at their defaults",
       {{"p/Defaults", "o", m.Object("p/Defaults", {FV("limit", Int("10")), FV("plain", Nil())})},
        {"p/Defaults", "o2", m.Object("p/Defaults", {FV("limit", Int("0")), FV("label", Str("x"))})}},
       "p.Defaults o = new p.Defaults();\n"
       "p.Defaults o2 = new p.Defaults();\n"
       "o2.label = \"x\";\n"
       "o2.limit = 0;\n"},
      {"generic instance",
       {{"p/Box", "o", Composite(m["p/Box"], {FV("item", boxedInteger), FV("n", Int("1"))}), boxOfIntegers}},
       "p.Box<java.lang.Integer> o = new p.Box<java.lang.Integer>();\no.item = 5;\no.n = 1;\n"},
      {"inner classes",
       {{"p/Outer//Inner", "i",
         m.Object("p/Outer//Inner", {FV("@@outer", m.Object("p/Outer", {})), FV("v", Int("3"))})},
        {"p/Outer//Inner", "j", m.Object("p/Outer//Inner", {FV("@@outer", m.Object("p/Outer", {}))})}},
       "p.Outer outerClass = new p.Outer();\n"
       "p.Outer.Inner i = outerClass.new Inner();\n"
       "i.v = 3;\n"
       "p.Outer outerClass2 = new p.Outer();\n"
       "p.Outer.Inner j = outerClass2.new Inner();\n"},
      {"reflective constructors",
       {{"p/Secret", "o", m.Object("p/Secret", {})},
        {"p/Lone", "l", m.Object("p/Lone", {})},
        {"p/Shorty", "s", m.Object("p/Shorty", {})}},
       "java.lang.reflect.Constructor c = p.Secret.class.getDeclaredConstructor(java.lang.Integer.TYPE, "
       "p.Plain.class);\n"
       "c.setAccessible(true);\n"
       "p.Secret o = ((p.Secret) c.newInstance(5, null));\n"
       "java.lang.reflect.Constructor c2 = p.Lone.class.getDeclaredConstructor(p.Plain.class);\n"
       "c2.setAccessible(true);\n"
       "p.Lone l = ((p.Lone) c2.newInstance(((Object) null)));\n"
       "java.lang.reflect.Constructor c3 = p.Shorty.class.getDeclaredConstructor(java.lang.Short.TYPE);\n"
       "c3.setAccessible(true);\n"
       "p.Shorty s = ((p.Shorty) c3.newInstance(((short) 3)));\n"},
      {"reflective inner class",
       {{"p/Outer//Hidden", "h", m.Object("p/Outer//Hidden", {FV("@@outer", m.Object("p/Outer", {}))})}},
       "p.Outer outerClass = new p.Outer();\n"
       "java.lang.reflect.Constructor c = p.Outer.Hidden.class.getDeclaredConstructor(p.Outer.class);\n"
       "c.setAccessible(true);\n"
       "p.Outer.Hidden h = ((p.Outer.Hidden) c.newInstance(outerClass));\n"},
      {"fields set by reflection",
       {{"p/Counter", "o",
         m.Object("p/Counter", {FV("count", Int("4")), FV("flags", Int("5", mast::TypeInteger8)),
                                FV("letter", Int("65", mast::TypeCharacterUnsigned16))})},
        {"p/Counter", "o2", m.Object("p/Counter", {FV("count", Int("6"))})}},
       "p.Counter o = new p.Counter();\n"
       "final java.lang.reflect.Field fieldCount = p.Counter.class.getDeclaredField(\"count\");\n"
       "fieldCount.setAccessible(true);\n"
       "fieldCount.set(o, 4);\n"
       "final java.lang.reflect.Field fieldFlags = p.Counter.class.getDeclaredField(\"flags\");\n"
       "fieldFlags.setAccessible(true);\n"
       "fieldFlags.set(o, ((byte) 5));\n"
       "final java.lang.reflect.Field fieldLetter = p.Counter.class.getDeclaredField(\"letter\");\n"
       "fieldLetter.setAccessible(true);\n"
       "fieldLetter.set(o, ((char) 0x41));\n"
       "p.Counter o2 = new p.Counter();\n"
       "final java.lang.reflect.Field fieldCount2 = p.Counter.class.getDeclaredField(\"count\");\n"
       "fieldCount2.setAccessible(true);\n"
       "fieldCount2.set(o2, 6);\n"},
      {"object in an invisible field",
       {{"p/Counter", "o", m.Object("p/Counter", {FV("inner", plain("8"))})}},
       "p.Counter o = new p.Counter();\n"
       "final java.lang.reflect.Field fieldInner = p.Counter.class.getDeclaredField(\"inner\");\n"
       "fieldInner.setAccessible(true);\n"
       "fieldInner.set(o, new p.Plain());\n"
       "((p.Plain) fieldInner.get(o)).x = 8;\n"},
      {"superclass field through its class object",
       {{"p/Sub", "o", m.Object("p/Sub", {FV("@p/Base", Addr(Composite(m["p/Base"], {FV("hidden", Int("2"))})))})}},
       "p.Sub o = new p.Sub();\n"
       "final java.lang.reflect.Field fieldHidden = p.Base.class.getDeclaredField(\"hidden\");\n"
       "fieldHidden.setAccessible(true);\n"
       "fieldHidden.set(o, 2);\n"},
      {"private nested class",
       {{"p/Outer", "o", m.Object("p/Outer", {FV("priv", priv("4"))})}},
       "p.Outer o = new p.Outer();\n"
       "java.lang.reflect.Constructor c = java.lang.Class.forName(\"p.Outer$Priv\").getDeclaredConstructor();\n"
       "c.setAccessible(true);\n"
       "final java.lang.reflect.Field fieldPriv = p.Outer.class.getDeclaredField(\"priv\");\n"
       "fieldPriv.setAccessible(true);\n"
       "fieldPriv.set(o, c.newInstance());\n"
       "final java.lang.reflect.Field fieldV = java.lang.Class.forName(\"p.Outer$Priv\").getDeclaredField(\"v\");\n"
       "fieldV.setAccessible(true);\n"
       "fieldV.set(fieldPriv.get(o), 4);\n"},
      {"nested int arrays",
       {{"p/Counter", "o",
         m.Object("p/Counter",
                  {FV("cells", Composite(ArrayOf(ArrayOf(mast::TypeInteger32)), {ints({"1", "2"}), ints({"3"})}))})}},
       "p.Counter o = new p.Counter();\n"
       "o.cells = new int[][]{ { 1, 2 }, { 3 } };\n"},
      {"object items",
       {{"p/Counter", "c",
         m.Object("p/Counter",
                  {FV("items", Composite(ArrayOf(plainArray), {Composite(plainArray, {plain("1"), plain("0")})}))})}},
       "p.Counter c = new p.Counter();\n"
       "p.Plain cItemsItem00 = new p.Plain();\n"
       "cItemsItem00.x = 1;\n"
       "p.Plain cItemsItem01 = new p.Plain();\n"
       "c.items = new p.Plain[][]{ { cItemsItem00, cItemsItem01 } };\n"},
      {"private-class array with ragged rows",
       {{"p/Outer", "o",
         m.Object("p/Outer", {FV("grid", Composite(ArrayOf(privArray), {Composite(privArray, {priv("1"), Nil()}),
                                                                        Composite(privArray, {priv("3")})}))})}},
       "p.Outer o = new p.Outer();\n"
       "Object a = java.lang.reflect.Array.newInstance(java.lang.Class.forName(\"p.Outer$Priv\"), 2, 2);\n"
       "Object a2 = java.lang.reflect.Array.newInstance(java.lang.Class.forName(\"p.Outer$Priv\"), 2);\n"
       "java.lang.reflect.Constructor c = java.lang.Class.forName(\"p.Outer$Priv\").getDeclaredConstructor();\n"
       "c.setAccessible(true);\n"
       "Object a2Item0 = c.newInstance();\n"
       "final java.lang.reflect.Field fieldV = java.lang.Class.forName(\"p.Outer$Priv\").getDeclaredField(\"v\");\n"
       "fieldV.setAccessible(true);\n"
       "fieldV.set(a2Item0, 1);\n"
       "java.lang.reflect.Array.set(a2, 0, a2Item0);\n"
       "java.lang.reflect.Array.set(a2, 1, null);\n"
       "java.lang.reflect.Array.set(a, 0, a2);\n"
       "Object a3 = java.lang.reflect.Array.newInstance(java.lang.Class.forName(\"p.Outer$Priv\"), 1);\n"
       "java.lang.reflect.Constructor c2 = java.lang.Class.forName(\"p.Outer$Priv\").getDeclaredConstructor();\n"
       "c2.setAccessible(true);\n"
       "Object a3Item0 = c2.newInstance();\n"
       "final java.lang.reflect.Field fieldV2 = java.lang.Class.forName(\"p.Outer$Priv\").getDeclaredField(\"v\");\n"
       "fieldV2.setAccessible(true);\n"
       "fieldV2.set(a3Item0, 3);\n"
       "java.lang.reflect.Array.set(a3, 0, a3Item0);\n"
       "java.lang.reflect.Array.set(a, 1, a3);\n"
       "final java.lang.reflect.Field fieldGrid = p.Outer.class.getDeclaredField(\"grid\");\n"
       "fieldGrid.setAccessible(true);\n"
       "fieldGrid.set(o, a);\n"},
      {"validating constructor left out, final field set through reflection",
       {{"p/Guarded", "o", m.Object("p/Guarded", {FV("name", Str("a")), FV("count", Int("2"))})},
        {"p/Guarded", "o2", m.Object("p/Guarded", {FV("count", Int("0"))})},
        {"p/Guarded", "o3", m.Object("p/Guarded", {FV("name", Str("")), FV("count", Int("0"))})}},
       "p.Guarded o = org.objenesis.ObjenesisHelper.newInstance(p.Guarded.class);\n"
       "o.count = 2;\n"
       "final java.lang.reflect.Field fieldName = p.Guarded.class.getDeclaredField(\"name\");\n"
       "fieldName.setAccessible(true);\n"
       "fieldName.set(o, \"a\");\n"
       "p.Guarded o2 = org.objenesis.ObjenesisHelper.newInstance(p.Guarded.class);\n"
       "p.Guarded o3 = org.objenesis.ObjenesisHelper.newInstance(p.Guarded.class);\n"
       "final java.lang.reflect.Field fieldName2 = p.Guarded.class.getDeclaredField(\"name\");\n"
       "fieldName2.setAccessible(true);\n"
       "fieldName2.set(o3, \"\");\n"},
      {"validating constructor under test",
       {{"p/Guarded", "o", m.Object("p/Guarded", {FV("name", Str("")), FV("count", Int("1"))})}},
       "p.Guarded o = org.objenesis.ObjenesisHelper.newInstance(p.Guarded.class);\n"
       "o.count = 1;\n"
       "final java.lang.reflect.Field fieldName = p.Guarded.class.getDeclaredField(\"name\");\n"
       "fieldName.setAccessible(true);\n"
       "fieldName.set(o, \"\");\n",
       "p/Guarded"},
      {"final field of a private class",
       {{"p/Outer", "o", m.Object("p/Outer", {FV("keyed", m.Object("p/Outer//Keyed", {FV("key", Str("k"))}))})}},
       "p.Outer o = new p.Outer();\n"
       "final java.lang.reflect.Field fieldKeyed = p.Outer.class.getDeclaredField(\"keyed\");\n"
       "fieldKeyed.setAccessible(true);\n"
       "fieldKeyed.set(o, org.objenesis.ObjenesisHelper.newInstance(java.lang.Class.forName(\"p.Outer$Keyed\")));\n"
       "final java.lang.reflect.Field fieldKey = "
       "java.lang.Class.forName(\"p.Outer$Keyed\").getDeclaredField(\"key\");\n"
       "fieldKey.setAccessible(true);\n"
       "fieldKey.set(fieldKeyed.get(o), \"k\");\n"},
  };

  language::testing::TempDir root;
  std::filesystem::create_directories(root.path() + "/p");
  // Objects made without a constructor need Objenesis, as generated tests do.
  const std::string classPath = root.path() + "/classes:/usr/share/java/objenesis.jar";
  // The source path lets javac find and compile the fixture classes on demand, since the command
  // lists just the generated files. It is made absolute from the working directory, so the test
  // has to start where testdata/generator can be found.
  std::vector<std::string> javac = {"javac",       "-Xlint:none",
                                    "-sourcepath", std::filesystem::absolute("testdata/generator").string(),
                                    "-d",          root.path() + "/classes",
                                    "-cp",         classPath};
  // One class calls the main method of each case, so the Java virtual machine starts once. Its
  // main declares Exception because the case methods may declare checked exceptions from
  // reflection.
  std::string runAll =
      "package p;\n\npublic class RunAll {\n\tpublic static void main(String[] args) throws Exception {\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // The generator is shared by the cases, so its state is cleared first. The wanted names depend
    // on it: each case starts again with c or fieldName and not with a numbered name.
    m.g->ResetForTestCase();
    // The new unit has to be in place before the package and the class are set, so that the file
    // formatted below holds this case alone.
    m.g->CompilationUnit = std::make_shared<CompilationUnit>();
    m.g->SetPackage("p");
    const std::string className = "Case" + std::to_string(i);
    auto type = Generator::ClassDeclaration(className);
    m.g->AddType(type);
    // The main method doubles as the current function: the generator adds the exceptions of
    // reflective calls to it, and without them in its throws clause the file would not compile.
    auto main = MainMethod("args");
    type->Members.push_back(main);
    m.g->CurrentClass = type;
    m.g->CurrentFunction = main;
    // Cleared in each round, because an earlier case may have set a constructor under test and
    // that would change which constructor is chosen here.
    m.g->SymbolFunction = nullptr;
    if (!c.constructorUnderTest.empty()) {
      for (const auto& d : m[c.constructorUnderTest]->Declarations) {
        auto f = std::dynamic_pointer_cast<mast::Function>(d);
        // The parameter count singles out the wanted constructor: p/Point has one with none and
        // one with two, p/Guarded just the one with two.
        if (f != nullptr && f->Parameters.size() == 2) m.g->SymbolFunction = f;
      }
    }
    std::vector<StatementPtr> statements;
    for (const auto& input : c.inputs) {
      // Called once per input on the same generator, so later variables avoid the names taken by
      // earlier ones.
      auto declared = m.g->VariableDeclarationWithAssignment(
          input.instance != nullptr ? input.instance : Pointer(Ref(input.type)), input.name, input.value);
      ASSERT_EQ(declared.err, nullptr) << c.name << ": " << base::ErrorText(declared.err);
      statements.insert(statements.end(), declared.Statements.begin(), declared.Statements.end());
    }
    // A mismatch does not stop the loop; the text is still compiled and run with the rest.
    EXPECT_EQ(Statements(statements), c.want) << c.name;
    // The body is filled after the last input, while the exceptions have been gathered in the same
    // method along the way. Formatting must come after both.
    main->Body->Statements = statements;
    auto text = m.g->Format();
    ASSERT_EQ(text.err, nullptr) << base::ErrorText(text.err);
    const std::string file = root.path() + "/p/" + className + ".java";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // javac reads it.
    std::ofstream(file) << text.value;
    javac.push_back(file);
    runAll += "\t\t" + className + ".main(args);\n";
  }
  std::ofstream(root.path() + "/p/RunAll.java") << runAll << "\t}\n}\n";
  javac.push_back(root.path() + "/p/RunAll.java");
  // A fatal check: without compiled classes, running java would only add a misleading second
  // failure.
  ASSERT_EQ(RunCommand(javac), "");
  // With the flags every run of generated code passes; the fixtures need none.
  std::vector<std::string> java = {"java"};
  java.insert(java.end(), JavaReflectionOpenFlags().begin(), JavaReflectionOpenFlags().end());
  // The order matters to the java launcher: options come before the class name, and whatever
  // follows it would be passed to the program.
  java.insert(java.end(), {"-cp", classPath, "p.RunAll"});
  ASSERT_EQ(RunCommand(java), "");
}

// Which fields a value mentions, which differ from their defaults, and their
// Java values.
TEST(ObjectConstructionTest, FieldValuesAndDefaults) {
  Model m(true);
  auto holder = m["p/Holder"];
  // Same shape as the boxed value in the golden cases, with the number left open to compare it
  // with the initializer of boxedFive.
  auto boxed = [&](const char* v) {
    return Addr(Composite(m["java/lang/Integer"], {FV("@java/lang/Number", Nil()), FV("value", Int(v))}));
  };
  // An enum constant is an untyped composite around its name. The field's type supplies the rest,
  // so RED in a field of type p/Color prints as p.Color.RED.
  auto color = [](const char* constant) {
    return Addr(Composite(nullptr, {mast::NewLiteral(constant, mast::TypeString32WithUCS2)}));
  };
  struct Case {
    std::string field;
    mast::ExpressionPtr value;
    std::string java;  // printed Java value, "" for none
    bool atDefault;
  };
  // Five and boxedFive are final, yet still get a Java value here: leaving them out of the
  // assignments happens elsewhere. For tone the constant sits one level deeper, in the field
  // @@value of a class that inherits from java/lang/Enum.
  const std::vector<Case> cases = {
      {"n", Int("0"), "0", true},
      {"n", Int("1"), "1", false},
      // A string field's default is null, never the empty string.
      {"label", Str(""), "\"\"", false},
      {"five", Int("5"), "5", true},
      {"five", Int("0"), "0", false},
      {"boxedFive", boxed("5"), "5", true},
      {"boxedFive", boxed("6"), "6", false},
      {"computed", Int("2"), "2", false},
      {"plain", Nil(), "null", true},
      {"color", color("RED"), "p.Color.RED", false},
      {"service", Nil(), "null", true},
      {"tone", Addr(Composite(m["p/@@Tone"], {FV("@@value", color("LOW"))})), "p.Tone.LOW", false},
  };
  for (const auto& c : cases) {
    auto values = m.g->assignFieldValues(holder, Generator::Identifier("h"), Composite(holder, {FV(c.field, c.value)}));
    ASSERT_EQ(values.err, nullptr) << c.field << ": " << base::ErrorText(values.err);
    // Each value mentions one field, so one entry is expected; the other fields of p/Holder are
    // not filled in. WithZeroValues has the mentioned field even when it equals its default, while
    // NotDefault then stays empty.
    ASSERT_EQ(values.WithZeroValues.size(), 1u) << c.field;
    const auto& v = values.WithZeroValues.begin()->second;
    // A null Java value is shown as "", which no printed value of the table uses; the empty string
    // prints with its quotes.
    EXPECT_EQ(v->JavaValue == nullptr ? "" : Printed(*v->JavaValue), c.java) << c.field;
    EXPECT_EQ(values.NotDefault.empty(), c.atDefault) << c.field;
  }

  // A value for an interface field is refused; a nil inherited part adds
  // nothing; the Java value of an inherited field names its class.
  auto service = m.g->assignFieldValues(holder, Generator::Identifier("h"),
                                        Composite(holder, {FV("service", m.Object("p/Service", {}))}));
  EXPECT_EQ(base::ErrorText(service.err), "cannot instantiate an interface: p.Service");
  // Only the f of Derived itself may be left, since the value has nothing for the part of p/Base.
  auto derived = m["p/Derived"];
  auto part = m.g->assignFieldValues(derived, Generator::Identifier("d"),
                                     Composite(derived, {FV("@p/Base", Nil()), FV("f", Int("2"))}));
  ASSERT_EQ(part.err, nullptr) << base::ErrorText(part.err);
  EXPECT_EQ(part.WithZeroValues.size(), 1u);
  auto inherited = m.g->assignFieldValues(
      derived, Generator::Identifier("d"),
      Composite(derived, {FV("@p/Base", Addr(Composite(m["p/Base"], {FV("f", Int("1"))})))}));
  ASSERT_EQ(inherited.err, nullptr) << base::ErrorText(inherited.err);
  ASSERT_EQ(inherited.NotDefault.size(), 1u);
  // Derived and Base both have a field f, so the owner must be recorded with the value; it is what
  // leads to the cast ((p.Base) o).f in the golden text.
  EXPECT_EQ(inherited.NotDefault.begin()->second->Parent, m["p/Base"]);
  // A composite without a type and without fields is reported as malformed data and not read as an
  // object with no fields mentioned.
  auto untyped = m.g->assignFieldValues(holder, Generator::Identifier("h"), Composite(nullptr, {}));
  EXPECT_TRUE(ContainsError(untyped.err, model::errors::ErrMalformedData)) << base::ErrorText(untyped.err);
}

// With reflection for fields off nothing is written through reflection:
// what needs it is refused.
TEST(ObjectConstructionTest, WithoutReflectionInvisibleMembersAreRefused) {
  Model m(false);
  auto privArray = ArrayOf(Pointer(Ref("p/Outer//Priv")));
  struct Case {
    std::string name;
    std::string type;
    mast::ExpressionPtr value;
  };
  // Four ways to need reflection: calling a private constructor, writing a scalar, placing an
  // object, and creating an array of a class that cannot be named. The array holds just a null, so
  // it is refused for its element type and not for an item.
  const std::vector<Case> cases = {
      {"only private constructors", "p/Secret", m.Object("p/Secret", {})},
      {"invisible field", "p/Counter", m.Object("p/Counter", {FV("count", Int("4"))})},
      {"object in an invisible field", "p/Counter",
       m.Object("p/Counter", {FV("inner", m.Object("p/Plain", {FV("x", Int("1"))}))})},
      {"array of a private class", "p/Outer",
       m.Object("p/Outer", {FV("grid", Composite(ArrayOf(privArray), {Composite(privArray, {Nil()})}))})},
  };
  for (const auto& c : cases) {
    // A new method for each case, so the check for exceptions below sees what this case alone has
    // added. A refusal must leave neither statements nor a throws clause behind.
    m.g->CurrentFunction = MainMethod("args");
    auto got = m.g->VariableDeclarationWithAssignment(Pointer(Ref(c.type)), "o", c.value);
    EXPECT_TRUE(ContainsError(got.err, model::errors::ErrTestGenerationNoSetterAndReflectionDisabled))
        << c.name << ": " << base::ErrorText(got.err);
    EXPECT_TRUE(got.Statements.empty()) << c.name;
    EXPECT_TRUE(m.g->CurrentFunction->ThrownExceptions.empty()) << c.name;
  }
  // Visible members need no reflection.
  auto plain = m.g->VariableDeclarationWithAssignment(Pointer(Ref("p/Plain")), "o",
                                                      m.Object("p/Plain", {FV("x", Int("1"))}));
  ASSERT_EQ(plain.err, nullptr) << base::ErrorText(plain.err);
  EXPECT_EQ(Statements(plain.Statements), "p.Plain o = new p.Plain();\no.x = 1;\n");
}

// No test can make an object of an abstract class as the path has it:
// such a value is refused wherever it stands, unless it is null or one of
// a concrete subclass.
TEST(ObjectConstructionTest, AbstractClassValues) {
  Model m(true);
  m.g->CurrentFunction = MainMethod("args");
  const auto shapes = ArrayOf(Pointer(Ref("p/Shape")));
  struct Case {
    std::string name;
    std::string type;
    mast::ExpressionPtr value;
    // The null case wants a text of its own, "p.Shape o = null;", so "" is free to mean a refusal.
    std::string want;  // the statements, or "" for a refusal
  };
  // The declared type stays p.Shape while the created class follows the value, as in p.Shape o =
  // new p.Square(). In the array a null item comes first, so the refusal has to come from the
  // second item.
  const std::vector<Case> cases = {
      {"null", "p/Shape", Nil(), "p.Shape o = null;\n"},
      {"subclass", "p/Shape", m.Object("p/Square", {}), "p.Shape o = new p.Square();\n"},
      {"own object", "p/Shape", m.Object("p/Shape", {FV("sides", Int("3"))}), ""},
      {"field", "p/Drawing", m.Object("p/Drawing", {FV("shape", m.Object("p/Shape", {}))}), ""},
      {"array item", "p/Drawing",
       m.Object("p/Drawing", {FV("shapes", Composite(shapes, {Nil(), m.Object("p/Shape", {})}))}), ""},
  };
  for (const auto& c : cases) {
    auto got = m.g->VariableDeclarationWithAssignment(Pointer(Ref(c.type)), "o", c.value);
    if (c.want.empty()) {
      EXPECT_TRUE(ContainsError(got.err, model::errors::ErrObjectCreationOnAbstractClass))
          << c.name << ": " << base::ErrorText(got.err);
      // The message must name the abstract class even when the variable is a p.Drawing and the bad
      // value lies inside it.
      EXPECT_NE(base::ErrorText(got.err).find("p.Shape"), std::string::npos) << base::ErrorText(got.err);
      EXPECT_TRUE(got.Statements.empty()) << c.name;
    } else {
      ASSERT_EQ(got.err, nullptr) << c.name << ": " << base::ErrorText(got.err);
      EXPECT_EQ(Statements(got.Statements), c.want) << c.name;
    }
  }
}

// Calls objectCreation directly, which returns the creation expression and the follow-up
// statements apart and does not declare a variable.
TEST(ObjectConstructionTest, InterfacesNilAndUndeterminedFields) {
  Model m(true);
  m.g->CurrentFunction = MainMethod("args");
  // Null is a usable value for an interface, giving the expression null. For a class such as
  // p/Plain the same value is malformed data here, because a null variable is dealt with before
  // object creation is reached, as the abstract class test shows for declarations.
  auto service = m.g->objectCreation(m["p/Service"], Generator::Identifier("s"), Nil());
  ASSERT_EQ(service.err, nullptr) << base::ErrorText(service.err);
  EXPECT_EQ(Printed(*service.Expression), "null");
  auto mocked = m.g->objectCreation(m["p/Service"], Generator::Identifier("s"), Composite(m["p/Service"], {}));
  EXPECT_EQ(base::ErrorText(mocked.err), "cannot instantiate an interface: p.Service");
  auto nil = m.g->objectCreation(m["p/Plain"], Generator::Identifier("o"), Nil());
  EXPECT_TRUE(ContainsError(nil.err, model::errors::ErrMalformedData)) << base::ErrorText(nil.err);
  // A constructor storing 7 into a: a wanted 0 is set explicitly although
  // it is the field's default, a wanted 7 needs nothing, and a pair that
  // does not mention a cannot be built. The same store into a final field
  // is undone through reflection.
  struct Case {
    mast::ExpressionPtr value;
    std::string want;  // creation and follow-up, or the error text
  };
  const auto pair = m["p/Pair"];
  const auto tagged = m["p/Tagged"];
  // Trace for p/Pair: the constructor leaves a at 7 and b at 0. Wanting a 0 and b 1 assigns both,
  // wanting a 7 assigns nothing, and wanting b alone is an error, since the 7 in a would be an
  // unrequested value. For the final n of p/Tagged the same 0 is written by reflection.
  const std::vector<Case> cases = {
      {Composite(pair, {FV("a", Int("0")), FV("b", Int("1"))}), "new p.Pair()|o.a = 0;\no.b = 1;\n"},
      {Composite(pair, {FV("a", Int("7"))}), "new p.Pair()|"},
      {Composite(pair, {FV("b", Int("1"))}), "value of field is undefined in test data"},
      {Composite(tagged, {FV("n", Int("0"))}),
       "new p.Tagged()|final java.lang.reflect.Field fieldN = p.Tagged.class.getDeclaredField(\"n\");\n"
       "fieldN.setAccessible(true);\nfieldN.set(o, 0);\n"},
      {Composite(tagged, {FV("n", Int("7"))}), "new p.Tagged()|"},
  };
  for (const auto& c : cases) {
    // The values are bare composites without Addr, so the first cast finds the composite and its
    // type gives the class to create.
    auto type = std::dynamic_pointer_cast<mast::TypeStruct>(
        std::dynamic_pointer_cast<mast::LiteralComposite>(c.value)->Type);
    auto got = m.g->objectCreation(type, Generator::Identifier("o"), c.value);
    // On an error the case's text has to occur in the message; a refusal that was wanted but did
    // not come fails at the comparison below instead.
    if (got.err != nullptr) {
      EXPECT_NE(base::ErrorText(got.err).find(c.want), std::string::npos) << base::ErrorText(got.err);
      continue;
    }
    // The bar separates the creation from the follow-up, so "new p.Pair()|" states that nothing
    // follows.
    EXPECT_EQ(Printed(*got.Expression) + "|" + Statements(got.FollowUp), c.want);
  }
}

// Checks the selection and the ambiguity test on the model alone, without printing whole
// declarations.
TEST(ObjectConstructionTest, ConstructorChoice) {
  Model m(true);
  // Filters the functions out of a class's declarations in their declared order, so index 0 of
  // p/Amb is the constructor taking a p/Plain and index 1 the one taking a p/Bean.
  auto constructors = [&](const std::string& name) {
    std::vector<mast::FunctionPtr> out;
    for (const auto& d : m[name]->Declarations) {
      if (auto f = std::dynamic_pointer_cast<mast::Function>(d)) out.push_back(f);
    }
    return out;
  };
  // Returns -1 for no constructor, which keeps that result apart from a constructor with 0
  // parameters.
  auto parameterCount = [](const mast::FunctionPtr& f) { return f == nullptr ? -1 : int(f->Parameters.size()); };
  // No parameters win over all; then fewer object parameters, then fewer
  // primitive ones; private ones only when asked.
  EXPECT_EQ(parameterCount(Generator::findMinimalConstructor(constructors("p/Point"), false)), 0);
  // Rates 3 integers above 1 object: the count of object parameters is compared before the count
  // of primitive ones.
  auto mini = Generator::findMinimalConstructor(constructors("p/Mini"), false);
  EXPECT_EQ(parameterCount(mini), 3);
  EXPECT_EQ(Generator::findMinimalConstructor(constructors("p/Secret"), false), nullptr);
  EXPECT_EQ(parameterCount(Generator::findMinimalConstructor(constructors("p/Secret"), true)), 2);

  // Constructors that differ in a reference parameter make null ambiguous;
  // primitive parameters of different types do not.
  auto& scope = *m.g->Scope;
  auto amb = constructors("p/Amb");
  EXPECT_TRUE(Generator::isMethodAmbiguous(scope, *m["p/Amb"], *amb[0]));
  EXPECT_FALSE(Generator::isMethodAmbiguous(scope, *m["p/Mini"], *mini));
  EXPECT_FALSE(Generator::isMethodAmbiguous(scope, *m["p/Point"], *constructors("p/Point")[0]));
  // No field values are involved, so the argument is a null, cast to the type of this overload's
  // parameter.
  auto arguments = m.g->getConstructorArguments(*amb[1], m["p/Amb"]);
  ASSERT_EQ(arguments.err, nullptr) << base::ErrorText(arguments.err);
  ASSERT_EQ(arguments.value.size(), 1u);
  EXPECT_EQ(Printed(*arguments.value[0]), "((p.Bean) null)");
}

// Which constructor bodies can be run to make an object: only straight-line
// stores of values that cannot fail, and calls of plain constructors.
TEST(ObjectConstructionTest, PlainConstructions) {
  Model m(true);
  auto n = [] { return mast::NewIdentifier("n"); };
  // An array creation with the given length, used to tell a literal length from one known only at
  // run time.
  auto make = [](mast::ExpressionPtr length) {
    auto e = std::make_shared<mast::Make>();
    e->Type = ArrayOf(mast::TypeInteger32);
    e->Length = std::move(length);
    return e;
  };
  auto castTo = [](mast::TypePtr t, mast::ExpressionPtr x) {
    auto e = std::make_shared<mast::ExpressionCast>();
    e->Type = std::move(t);
    e->X = std::move(x);
    return e;
  };
  auto call = [](const std::string& function) {
    auto e = std::make_shared<mast::Call>();
    e->Function = mast::NewIdentifier(function);
    e->Arguments.push_back(mast::NewIdentifier("n"));
    return e;
  };
  // The body is empty, so the branch as such is what makes the constructor not plain, whatever it
  // would do.
  auto guarded = std::make_shared<mast::StatementIf>();
  guarded->Condition = mast::NewBinary(mast::ExpressionBinaryOperatorKind::Less, n(), Int("0"));
  guarded->Body = std::make_shared<mast::StatementBlock>();
  auto thrown = std::make_shared<mast::Throw>();
  thrown->Expression = Str("negative");
  // The same mangled name that the Model gave the two-parameter constructor of p/Point, so the
  // call below can be resolved in the scope to a body made of stores.
  const std::string point = Model::Overload("p/Point//Point", {{"x", mast::TypeInteger32}, {"y", mast::TypeInteger32}});
  struct Case {
    std::string name;
    mast::StatementPtr statement;  // the store or statement after this.x = n
    bool plain;
  };
  // The pairs show the line drawn: adding 1 to n cannot fail, dividing by n can when n is 0. A
  // length of 3 is fine, but -1 or an unknown n may throw NegativeArraySizeException. A numeric
  // cast cannot throw, while a reference cast can. The setter call is refused although that setter
  // only stores a value.
  const std::vector<Case> cases = {
      {"literal", SetField("y", Int("1")), true},
      {"sum", SetField("y", mast::NewBinary(mast::ExpressionBinaryOperatorKind::Add, n(), Int("1"))), true},
      {"throw", thrown, false},
      {"branch", guarded, false},
      {"dereference", SetField("y", mast::NewUnary(mast::ExpressionUnaryOperatorKind::EnsureNotNil, n())), false},
      {"division", SetField("y", mast::NewBinary(mast::ExpressionBinaryOperatorKind::Divide, Int("1"), n())), false},
      {"remainder", SetField("y", mast::NewBinary(mast::ExpressionBinaryOperatorKind::Remainder, Int("1"), n())),
       false},
      {"array of a given length", SetField("y", make(n())), false},
      {"array of a literal length", SetField("y", make(Int("3"))), true},
      {"array of a negative length", SetField("y", make(Int("-1"))), false},
      {"numeric cast", SetField("y", castTo(mast::TypeInteger64, n())), true},
      {"reference cast", SetField("y", castTo(Pointer(Ref("p/Plain")), n())), false},
      {"string conversion", SetField("y", castTo(mast::TypeString32WithUCS2, n())), false},
      {"method call", SetField("y", call(Model::Overload("p/Bean//setSize", {{"value", mast::TypeInteger32}}))), false},
      {"plain constructor", SetField("y", call(point)), true},
  };
  for (const auto& c : cases) {
    auto f = std::make_shared<mast::Function>();
    f->Name = "p/Plain//Plain";
    f->Modifier = mast::ModifierConstructor;
    // Starts with a harmless store, so the verdict depends on the second statement alone. It also
    // shows that the check reads past the first statement.
    f->Body = Model::Block({{"x", "n"}});
    f->Body->List.push_back(c.statement);
    auto plain = m.g->isPlainConstruction(f, "p/Plain");
    ASSERT_EQ(plain.err, nullptr) << c.name << ": " << base::ErrorText(plain.err);
    EXPECT_EQ(plain.value, c.plain) << c.name;
  }
  // A constructor without a body runs nothing known.
  auto bodiless = std::make_shared<mast::Function>();
  // The body is left null, unlike the empty block that Model::Block gives for no stores. Such a
  // constructor is accepted as plain.
  bodiless->Name = "p/Plain//Plain";
  auto plain = m.g->isPlainConstruction(bodiless, "p/Plain");
  EXPECT_TRUE(plain.ok() && plain.value);
}

// A field's value passed for a parameter of another type is converted, and
// refused when it does not fit.
TEST(ObjectConstructionTest, ParameterValues) {
  Model m(true);
  struct Case {
    mast::TypePrimitivePtr parameterType;
    std::string value;
    std::string want;  // printed, or the error text
  };
  // The range check uses the target type: 100 fits into the 8-bit range of -128 to 127 and is only
  // cast, 300 does not and is an error. For 64 bits the literal gets the suffix L.
  const std::vector<Case> cases = {
      {mast::TypeInteger32, "3", "3"},
      {mast::TypeInteger64, "3", "3L"},
      {mast::TypeInteger8, "100", "((byte) 100)"},
      {mast::TypeInteger8, "300", "overflow"},
  };
  for (const auto& c : cases) {
    auto parameter = std::make_shared<mast::Variable>();
    parameter->Name = "value";
    parameter->Type = c.parameterType;
    // The field carries both forms of the number, the model literal and the Java literal, together
    // with its own 32-bit type. The parameter's type then decides whether the Java form can be
    // used as it is, as with the first case, or must be converted.
    FieldValue field;
    field.Value = Int(c.value);
    field.JavaValue = Generator::IntegerLiteral(c.value);
    field.Type = mast::TypeInteger32;
    auto got = m.g->parameterValue(m["p/Plain"], Generator::Identifier("o"), *parameter, field);
    if (got.ok()) {
      EXPECT_EQ(Printed(*got.value), c.want) << c.value;
    } else {
      EXPECT_NE(base::ErrorText(got.err).find(c.want), std::string::npos) << base::ErrorText(got.err);
    }
  }
}

// Covers the naming helpers, the class objects passed to reflection, and static fields, which have
// no object to be set on.
TEST(ObjectConstructionTest, NamesAndClassObjects) {
  EXPECT_EQ(TitleCase("count"), "Count");
  // A letter after a dot or a hyphen is raised, one after an underscore is not. The separators
  // themselves stay; identifierAsCamelCaseName drops the dots and keeps the first letter low.
  EXPECT_EQ(TitleCase("a.b_c-d"), "A.B_c-D");
  EXPECT_EQ(identifierAsCamelCaseName("a.bc.d"), "aBcD");
  auto access = [](ExpressionPtr scope, const char* name) {
    auto a = std::make_shared<FieldAccessExpr>();
    a->Scope = std::move(scope);
    a->Name = Generator::SimpleName(name);
    return a;
  };
  // Builds c.inner.items from the inside out; each part after the first is raised and appended,
  // giving cInnerItems.
  auto items = access(access(Generator::Identifier("c"), "inner"), "items");
  auto camel = FieldAccessAsCamelCaseName(*items);
  ASSERT_EQ(camel.err, nullptr);
  EXPECT_EQ(camel.value, "cInnerItems");
  // A method call has no name to derive a variable from, so it is an error, unlike the get on a
  // reflected field below.
  auto throughCall = access(Generator::Call("get", {}, {}), "items");
  EXPECT_TRUE(ContainsError(FieldAccessAsCamelCaseName(*throughCall).err, model::errors::ErrMalformedData));
  // An object reached only by reflection: "((Inner) fieldInner.get(c)).items".
  auto reflective = Generator::MethodCall(Generator::Identifier("fieldInner"), Generator::SimpleName("get"), {},
                                          {Generator::Identifier("c")});
  // The cast adds nothing to the name. The get call is named after the variable it is called on,
  // so fieldInner followed by items gives fieldInnerItems; the next check shows the same without a
  // cast and with one more field.
  auto cast = std::make_shared<CastExpr>();
  cast->Expression = reflective;
  auto throughReflection = FieldAccessAsCamelCaseName(*access(cast, "items"));
  ASSERT_EQ(throughReflection.err, nullptr);
  EXPECT_EQ(throughReflection.value, "fieldInnerItems");
  EXPECT_EQ(FieldAccessAsCamelCaseName(*access(access(reflective, "inner"), "items")).value, "fieldInnerInnerItems");

  Model m(true);
  m.g->CurrentFunction = MainMethod("args");
  auto string = std::make_shared<mast::TypeStruct>();
  // The Model registers no java/lang/String, so the class is added here before its class object is
  // asked for.
  string->Name = "java/lang/String";
  m.g->Scope->Add(string->Name, string);
  struct Case {
    mast::TypePtr type;
    std::string want;  // printed, or the error text
  };
  // Java has no class literal for a parameterized type, so the type arguments must disappear and
  // p.Plain.class remain.
  auto plainOfStrings = std::make_shared<mast::TypeGenericInstance>();
  plainOfStrings->Type = Ref("p/Plain");
  plainOfStrings->TypeArguments.push_back(mast::TypeString32WithUCS2);
  // A generic class: its own type parameter is neither written nor looked up.
  auto setOf = std::make_shared<mast::TypeStruct>();
  setOf->Name = "p/SetOf";
  auto element = std::make_shared<mast::TypeGenericParameter>();
  element->Name = "E";
  setOf->TypeParameters.push_back(element);
  m.g->Scope->Add(setOf->Name, setOf);
  auto setOfStrings = std::make_shared<mast::TypeGenericInstance>();
  setOfStrings->Type = Ref("p/SetOf");
  setOfStrings->TypeArguments.push_back(mast::TypeString32WithUCS2);
  // Primitives are named by the TYPE constant of their wrapper and visible classes by a class
  // literal. A private nested class goes through Class.forName, where the nesting is written with
  // a dollar sign. The last three entries give part of the error text.
  const std::vector<Case> cases = {
      {mast::TypeInteger32, "java.lang.Integer.TYPE"},
      {mast::TypeCharacterUnsigned16, "java.lang.Character.TYPE"},
      {mast::TypeString32WithUCS2, "java.lang.String.class"},
      {Pointer(Ref("p/Plain")), "p.Plain.class"},
      {plainOfStrings, "p.Plain.class"},
      {Pointer(setOfStrings), "p.SetOf.class"},
      {Ref("p/Outer//Priv"), "java.lang.Class.forName(\"p.Outer$Priv\")"},
      {Ref("p/Missing"), "unresolved type"},
      {ArrayOf(mast::TypeInteger32), "unsupported type"},
      {mast::NewTypePrimitive(mast::TypePrimitiveKind::Int, 32, true), "unsupported type"},
  };
  for (const auto& c : cases) {
    auto got = m.g->classExpression(c.type);
    if (got.ok()) {
      EXPECT_EQ(Printed(*got.value), c.want);
    } else {
      EXPECT_NE(base::ErrorText(got.err).find(c.want), std::string::npos) << base::ErrorText(got.err);
    }
  }
  // Of the results above, only Class.forName throws a checked exception, so exactly one is
  // recorded on the function, which the loop shares between its cases.
  ASSERT_EQ(m.g->CurrentFunction->ThrownExceptions.size(), 1u);
  EXPECT_EQ(Printed(*m.g->CurrentFunction->ThrownExceptions[0]), "ClassNotFoundException");

  // A static field the test cannot see is set by reflection on null.
  auto secret = std::make_shared<mast::Variable>();
  secret->Name = "p/Plain//secret";
  secret->Type = mast::TypeInteger32;
  secret->Modifier = mast::ModifierStatic | mast::ModifierVisibilityPrivate;
  // The static field is made known twice, as a member of its class and by its full name in the
  // scope, because it is assigned by that name but its visibility and owner belong to the class.
  m["p/Plain"]->Declarations.push_back(secret);
  m.g->Scope->Add(secret->Name, secret);
  m.g->Scope->Add("p/Plain", m["p/Plain"]);
  // Must follow the change to the declarations: the class keeps a cache of its members, and one
  // filled earlier would not contain the new field.
  m["p/Plain"]->InvalidateMemberCache();
  auto global = m.g->GlobalAssignments({{secret->Name, Int("3")}});
  ASSERT_EQ(global.err, nullptr) << base::ErrorText(global.err);
  // Field.set ignores the object for a static field, so null is passed. The variable's name comes
  // from the full path p.Plain.secret, which keeps equally named static fields of different
  // classes apart.
  EXPECT_EQ(Statements(global.Statements),
            "final java.lang.reflect.Field fieldPPlainSecret = p.Plain.class.getDeclaredField(\"secret\");\n"
            "fieldPPlainSecret.setAccessible(true);\n"
            "fieldPPlainSecret.set(null, 3);\n");
}

}  // namespace
}  // namespace quillmark::language::java::ast
