// Partial-test programs against the fixture project testdata/project: the
// printed programs (golden files), and their completion by compiling and
// running them with the real javac, java and Debian's Gson.
#include "language/java/partialtest/partialtest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/golden_test.h"
#include "executil/executil.h"
#include "language/temp_dir_test.h"
#include "model/analyze.h"
#include "model/ast/builders.h"
#include "model/ast/json.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/project.h"
#include "model/projecttest.h"
#include "model/symbol.h"

namespace quillmark::language::java::partialtest {
namespace {

namespace mast = model::ast;
namespace errors = model::errors;
using language::testing::TempDir;

// Refers to a class by name only, without its declaration. That lets a class name itself while it
// is still being built, as p/Link does in its next field.
mast::TypePtr typeRef(const std::string& name) {
  auto r = std::make_shared<mast::TypeReference>();
  r->Name = name;
  return r;
}

// In these tests a result or receiver of class type is a pointer around a typeRef; in the texts of
// show its value then begins with "&".
mast::TypePtr pointer(mast::TypePtr t) {
  auto p = std::make_shared<mast::TypePointer>();
  p->Type = std::move(t);
  return p;
}

mast::VariablePtr variable(std::string name, mast::TypePtr type, mast::Modifier modifier = 0) {
  auto v = std::make_shared<mast::Variable>();
  v->Name = std::move(name);
  v->Type = std::move(type);
  v->Modifier = modifier;
  return v;
}

// Fields keep the order in which they are given. The superclass is recorded by name in Inherits;
// an empty super leaves Inherits empty, which Object and the interface List need.
std::shared_ptr<mast::TypeStruct> klass(std::string name, std::vector<mast::VariablePtr> fields,
                                        std::string super = "java/lang/Object") {
  auto s = std::make_shared<mast::TypeStruct>();
  s->Name = std::move(name);
  if (!super.empty()) s->Inherits.push_back(typeRef(super));
  for (auto& f : fields) s->Declarations.push_back(f);
  return s;
}

// value is the bare text of the literal: a string is given without quotes, and the printed program
// adds them, so abc appears there as "abc".
mast::ExpressionPtr lit(std::string value, const mast::TypePrimitivePtr& t) { return mast::NewLiteral(value, t); }

// The model of the fixture: the classes of p, java.lang's Object and String,
// java.util's List.
struct Fixture {
  std::shared_ptr<mast::Package> p = std::make_shared<mast::Package>();
  std::shared_ptr<mast::Package> javaLang = std::make_shared<mast::Package>();
  std::shared_ptr<mast::Package> javaUtil = std::make_shared<mast::Package>();
  std::shared_ptr<mast::Package> top = std::make_shared<mast::Package>();
  std::shared_ptr<model::Project> project = std::make_shared<model::Project>();

  Fixture() {
    p->Path = "p";
    javaLang->Path = "java/lang";
    javaUtil->Path = "java/util";
    // The empty superclass matters here: with the default argument Object would inherit from
    // itself.
    javaLang->Declarations.push_back(klass("java/lang/Object", {}, ""));
    // The field value is what a returned String is read back into, as in {@java/lang/Object: {},
    // value: hi abc}.
    javaLang->Declarations.push_back(klass("java/lang/String", {variable("value", mast::TypeString32WithUCS2)}));
    auto list = klass("java/util/List", {}, "");
    list->Modifier = mast::ModifierInterface;
    auto element = std::make_shared<mast::TypeGenericParameter>();
    element->Name = "E";
    // E is the parameter that programCases fills with String for its generic result.
    list->TypeParameters.push_back(element);
    javaUtil->Declarations.push_back(list);
    p->Declarations.push_back(klass("p/Calc", {variable("total", mast::TypeInteger32)}));
    p->Declarations.push_back(klass("p/Base", {variable("base", mast::TypeInteger32)}));
    // Sub joins two concerns: it inherits a field from p/Base, and it has a static final field of
    // its own type. ReturnedValues expects the first nested under "@p/Base" and the second left
    // out of the value.
    p->Declarations.push_back(
        klass("p/Sub",
              {variable("p/Sub//DEFAULT", pointer(typeRef("p/Sub")), mast::ModifierStatic | mast::ModifierFinal),
               variable("own", mast::TypeInteger32)},
              "p/Base"));
    // Secret, Link and Failure serve the failing runs: a private field, a cycle through next, and
    // a thrown class outside java.lang.
    p->Declarations.push_back(klass("p/Secret", {variable("hidden", mast::TypeInteger32)}));
    p->Declarations.push_back(klass("p/Link", {variable("next", pointer(typeRef("p/Link")))}));
    p->Declarations.push_back(klass("p/Failure", {}));
    project->Configuration = std::make_shared<model::ProjectConfiguration>();
  }

  // The partial test of a function of p/Calc.java (or of Top.java when
  // package is empty).
  std::shared_ptr<model::AnalyzeTest> Test(mast::FunctionPtr function, mast::Expressions arguments,
                                           mast::ExpressionPtr receiver = nullptr, const std::string& package = "p") {
    auto file = std::make_shared<model::ProjectFile>();
    file->Path = package.empty() ? "Top.java" : "p/Calc.java";
    file->Package = package;
    auto symbol = std::make_shared<model::Symbol>();
    symbol->File = file;
    symbol->Function = std::move(function);
    // Packages has to hold a map before the loop below can dereference it and add entries.
    symbol->Packages.emplace();
    // Keyed by package path. The package objects are shared, not copied, so all tests made from
    // one Fixture see the same class declarations.
    for (const auto& pkg : {p, javaLang, javaUtil}) (*symbol->Packages)[pkg->Path] = pkg;
    auto test = std::make_shared<model::ProjectTest>();
    test->Symbol = symbol;
    // Arguments belong to the function's parameters by position. Nothing is checked here, which
    // lets Failures build tests whose argument count is wrong.
    test->Data.Arguments = std::move(arguments);
    test->Data.Receiver = std::move(receiver);
    auto at = std::make_shared<model::AnalyzeTest>();
    // The file and the symbol are the same objects that the test refers to, so both ways of
    // reaching them agree.
    at->Project = project;
    at->File = file;
    at->Symbol = symbol;
    at->Test = test;
    return at;
  }
};

// Static unless told otherwise. Pass 0 for an instance method, which then also needs its Receiver
// set by the caller, or ModifierConstructor for a constructor. Results become unnamed variables,
// and an empty returns makes a void function.
mast::FunctionPtr function(std::string name, std::vector<mast::VariablePtr> parameters,
                           std::vector<mast::TypePtr> returns, mast::Modifier modifier = mast::ModifierStatic) {
  auto f = std::make_shared<mast::Function>();
  f->Name = std::move(name);
  f->Modifier = modifier;
  for (auto& p : parameters) f->Parameters.push_back(p);
  for (auto& r : returns) f->Returns.push_back(variable("", r));
  return f;
}

mast::TypePrimitivePtr Int() { return mast::TypeInteger32; }
// Ends the names of the overloaded function and of the constructor in programCases, where the
// other functions end in a bare "!".
const std::string kOverload = "!0123456789abcdef0123456789abcdef";

// The cases whose programs are golden files: a void function with a
// parameter args, an overloaded static function with an int result, a
// String (object) result, a generic result, a constructor and a method.
struct ProgramCase {
  // Serves as the name of the golden file and as the key of the expected value in
  // ProgramsOfTheGoldenCasesRun, so a renamed case needs both changed.
  std::string name;
  mast::FunctionPtr function;
  mast::Expressions arguments;
  // nullptr means that there is no receiver, as for static functions and constructors. A Java null
  // as receiver is a mast::Nil instead; the two lead to different outcomes.
  mast::ExpressionPtr receiver;
};

// Shared by the test that compares the printed programs and the test that runs them, so the text
// in a golden file and the value expected from its run belong to the same inputs. Each call builds
// new objects.
std::vector<ProgramCase> programCases() {
  auto listOfStrings = std::make_shared<mast::TypeGenericInstance>();
  listOfStrings->Type = typeRef("java/util/List");
  listOfStrings->TypeArguments.push_back(pointer(typeRef("java/lang/String")));
  // Modifier 0 makes half neither static nor a constructor, so it is called on a receiver and
  // needs the variable set in the next line.
  auto half = function("p/Calc//half!", {}, {mast::TypeFloat64}, 0);
  half->Receiver = variable("this", pointer(typeRef("p/Calc")));
  return {
      {"void",
       function("p/Calc//log!", {variable("args", mast::TypeString32WithUCS2)}, {}),
       {lit("x", mast::TypeString32WithUCS2)},
       nullptr},
      {"int",
       function("p/Calc//add" + kOverload, {variable("a", Int()), variable("b", Int())}, {Int()}),
       {lit("1", Int()), lit("2", Int())},
       nullptr},
      {"object",
       function("p/Calc//greet!", {variable("name", mast::TypeString32WithUCS2)},
                {pointer(typeRef("java/lang/String"))}),
       {lit("abc", mast::TypeString32WithUCS2)},
       nullptr},
      {"generic", function("p/Calc//names!", {}, {listOfStrings}), {}, nullptr},
      {"constructor",
       function("p/Calc//Calc" + kOverload, {variable("total", Int())}, {pointer(typeRef("p/Calc"))},
                mast::ModifierConstructor),
       {lit("5", Int())},
       nullptr},
      {"method", half, {}, std::make_shared<mast::Nil>()},
  };
}

TEST(PartialTestProgram, GoldenPrograms) {
  Fixture f;
  for (const auto& c : programCases()) {
    auto at = f.Test(c.function, c.arguments, c.receiver);
    // A new scope for each case, because generatePartialTest changes the scope it is given and
    // names taken by one program could otherwise alter the next.
    auto scope = std::make_shared<mast::Scope>(mast::NewScopeWithOverloadedFunctions());
    auto program = generatePartialTest("", scope, at);
    ASSERT_EQ(program.err, nullptr) << c.name << ": " << base::ErrorText(program.err);
    ASSERT_TRUE(program.scopeExit);
    // The code is already complete in program.code, so undoing the scope's preparation before
    // comparing does not affect it.
    EXPECT_EQ(program.scopeExit(), nullptr) << c.name;
    base::testing::ExpectGolden("testdata/golden/" + c.name + ".golden", program.code);
  }
}

TEST(PartialTestProgram, Failures) {
  Fixture f;
  // Two results.
  auto two = f.Test(function("p/Calc//add!", {}, {Int(), Int()}), {});
  auto scope = std::make_shared<mast::Scope>(mast::NewScopeWithOverloadedFunctions());
  auto program = generatePartialTest("", scope, two);
  // A Java function has at most one result, so a model with two is refused as unsupported rather
  // than as malformed.
  EXPECT_TRUE(errors::ContainsError(program.err, errors::ErrUnsupportedNode)) << base::ErrorText(program.err);
  // The preparation has to be undone after a failure too, so scopeExit must be set although err
  // is.
  ASSERT_TRUE(program.scopeExit);
  EXPECT_EQ(program.scopeExit(), nullptr);

  // A method without receiver value, and arguments that do not fit.
  auto half = function("p/Calc//half!", {}, {mast::TypeFloat64}, 0);
  half->Receiver = variable("this", pointer(typeRef("p/Calc")));
  // The first test leaves the receiver at its default nullptr although half is an instance method;
  // the second gives no argument for the one parameter a. Both count as malformed data.
  for (const auto& at : {f.Test(half, {}), f.Test(function("p/Calc//add!", {variable("a", Int())}, {Int()}), {})}) {
    scope = std::make_shared<mast::Scope>(mast::NewScopeWithOverloadedFunctions());
    program = generatePartialTest("", scope, at);
    EXPECT_TRUE(errors::ContainsError(program.err, errors::ErrMalformedData)) << base::ErrorText(program.err);
  }
}

TEST(PartialTestProgram, ParameterNamesComeBeforeTheProgramsOwnLocals) {
  Fixture f;
  // The parameter is deliberately called result, the name the program would otherwise use for the
  // local that holds the returned value.
  auto at = f.Test(function("p/Calc//greet!", {variable("result", mast::TypeString32WithUCS2)},
                            {pointer(typeRef("java/lang/String"))}),
                   {lit("abc", mast::TypeString32WithUCS2)});
  auto scope = std::make_shared<mast::Scope>(mast::NewScopeWithOverloadedFunctions());
  auto program = generatePartialTest("", scope, at);
  ASSERT_EQ(program.err, nullptr) << base::ErrorText(program.err);
  EXPECT_NE(program.code.find("String result = \"abc\";"), std::string::npos) << program.code;
  // The parameter keeps its name and the program's own local gives way, becoming result2. The call
  // also shows how the model's name p/Calc//greet! turns into p.Calc.greet.
  EXPECT_NE(program.code.find("java.lang.String result2 = p.Calc.greet(result);"), std::string::npos) << program.code;
}

TEST(PartialTestProgram, ExceptionTable) {
  const auto& table = JavaExceptionMessages();
  // The tests here address rows by index, such as 7, 16, 26 and 27, so inserting or moving a row
  // means adapting those numbers as well.
  ASSERT_EQ(table.size(), 33u);
  // This message is plain text, unlike the value rows checked below, whose messages are JSON.
  EXPECT_EQ(table[0].Message, "divide by zero");
  EXPECT_EQ(table[16].Exception, "Exception");
  // Every value row is the value of a new exception object of its class.
  for (size_t i : {7u, 14u, 16u, 31u}) {
    // The message must decode to a reference to a composite: first the unary expression, then the
    // composite inside it, whose type is checked against the row's name.
    auto value = mast::UnmarshalJSONExpression(table[i].Message);
    ASSERT_EQ(value.err, nullptr) << table[i].Exception;
    auto unary = std::dynamic_pointer_cast<mast::ExpressionUnary>(value.value);
    ASSERT_NE(unary, nullptr);
    auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(unary->X);
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<mast::TypeNamed>(composite->Type)->TypeName(),
              "java/lang/" + table[i].Exception);
  }
  // Each row becomes two lines, the name and then the indented message. Since rows are tried from
  // the top, the golden file also pins their order.
  base::testing::ExpectGolden("testdata/golden/exceptions.golden", [&] {
    std::string out;
    for (const auto& row : table) out += row.Exception + "\n  " + row.Message + "\n";
    return out;
  }());
}

// A compact text of a model value: literals by their text, composites as
// {field: value, ...}, "&" for references, nil.
std::string show(const mast::ExpressionPtr& e) {
  // A missing expression is kept apart from mast::Nil, which stands for a Java null and is shown
  // as nil.
  if (e == nullptr) return "<none>";
  if (auto l = std::dynamic_pointer_cast<mast::Literal>(e)) return l->Value;
  if (std::dynamic_pointer_cast<mast::Nil>(e)) return "nil";
  // The operator is not looked at: any unary expression is shown as a reference.
  if (auto u = std::dynamic_pointer_cast<mast::ExpressionUnary>(e)) return "&" + show(u->X);
  if (auto f = std::dynamic_pointer_cast<mast::ExpressionFieldValue>(e)) return f->Field + ": " + show(f->Value);
  if (auto c = std::dynamic_pointer_cast<mast::LiteralComposite>(e)) {
    std::string out = "{";
    // Arrays and objects share this form. An array gives {1, 0}, while an object's entries are
    // field values and give {@java/lang/Object: {}, total: 5}.
    for (size_t i = 0; i < c->Values.size(); ++i) out += (i > 0 ? ", " : "") + show(c->Values[i]);
    return out + "}";
  }
  return "<other>";
}

// What completion did with a test: its error, its one return value or its
// one problem.
struct Outcome {
  base::ErrorPtr err;
  // Empty unless the result has exactly one return value, so a void function and a failed
  // completion both leave it empty; err and problem tell them apart.
  std::string value;
  std::string problem;
};

class Completion : public ::testing::Test {
 protected:
  Outcome Complete(const std::shared_ptr<model::AnalyzeTest>& at, const std::string& project = "testdata/project") {
    // Each completion gets its own build directory, so the check that it is empty afterwards sees
    // only what this call left behind.
    TempDir build;
    Outcome out;
    // The project is given relative to the working directory of the test and made absolute before
    // it is passed on.
    out.err = CompletePartialTest("", std::filesystem::absolute(project).string(), build.path(), at);
    // The build directory is gone on every way out.
    EXPECT_TRUE(std::filesystem::is_empty(build.path())) << at->Symbol->Function->Name;
    // A completion that fails may leave the test without a result; value and problem then stay
    // empty, which the failure cases rely on.
    if (const auto& result = at->Test->Result) {
      if (result->Data.ReturnArguments.size() == 1) out.value = show(result->Data.ReturnArguments[0]);
      if (result->Problems.size() == 1) {
        out.problem = result->Problems[0]->Text;
        EXPECT_EQ(result->Problems[0]->Severity, errors::ProblemSeverityCritical);
      }
    }
    return out;
  }

  // GoogleTest creates a new Completion object for each TEST_F, so no model state passes from one
  // test to another.
  Fixture f;
};

TEST_F(Completion, ProgramsOfTheGoldenCasesRun) {
  // There is no entry for the method case, because it ends in a problem and not a value. The loop
  // must leave that case before want.at, which throws for an unknown key.
  const std::map<std::string, std::string> want = {
      {"void", ""},
      {"int", "3"},
      {"object", "&{@java/lang/Object: {}, value: hi abc}"},
      {"generic", "nil"},
      {"constructor", "&{@java/lang/Object: {}, total: 5}"},
  };
  for (const auto& c : programCases()) {
    auto at = f.Test(c.function, c.arguments, c.receiver);
    Outcome got = Complete(at);
    if (c.name == "method") {
      // The receiver is null: the call ends with a NullPointerException.
      EXPECT_EQ(got.err, nullptr) << base::ErrorText(got.err);
      // An uncaught exception that the table knows completes the test: err stays null and the
      // message of the row becomes the problem.
      EXPECT_EQ(got.problem, JavaExceptionMessages()[26].Message);
      continue;
    }
    EXPECT_EQ(got.err, nullptr) << c.name << ": " << base::ErrorText(got.err);
    EXPECT_EQ(got.value, want.at(c.name)) << c.name;
  }
}

TEST_F(Completion, ReturnedValues) {
  struct Case {
    mast::FunctionPtr function;
    mast::Expressions arguments;
    std::string value;
  };
  // The argument 2 has to come back in own, while base, a field of the superclass, is expected as
  // 1 in the nested part.
  auto sub = function("p/Calc//sub!", {variable("own", Int())}, {pointer(typeRef("p/Sub"))});
  // The doubles must keep a decimal point, 3.0 and not 3. The long is 2^63 - 1, which a detour
  // through a double would round up to 9223372036854775808.
  const Case cases[] = {
      {function("p/Calc//toDouble!", {variable("x", Int())}, {mast::TypeFloat64}), {lit("3", Int())}, "3.0"},
      {function("p/Calc//toDouble!", {variable("x", Int())}, {mast::TypeFloat64}), {lit("-3", Int())}, "-3.0"},
      {function("p/Calc//max!", {}, {mast::TypeInteger64}), {}, "9223372036854775807"},
      // The superclass part under "@", no member for the static field.
      {sub, {lit("2", Int())}, "&{@p/Base: {@java/lang/Object: {}, base: 1}, own: 2}"},
  };
  for (const auto& c : cases) {
    Outcome got = Complete(f.Test(c.function, c.arguments));
    EXPECT_EQ(got.err, nullptr) << c.function->Name << ": " << base::ErrorText(got.err);
    EXPECT_EQ(got.value, c.value) << c.function->Name;
  }

  // A file without package at the top of the project.
  Outcome top = Complete(f.Test(function("Top//one!", {}, {Int()}), {}, nullptr, ""));
  EXPECT_EQ(top.err, nullptr) << base::ErrorText(top.err);
  EXPECT_EQ(top.value, "1");
}

TEST_F(Completion, UncaughtExceptionsAndFailures) {
  struct Case {
    mast::FunctionPtr function;
    mast::Expressions arguments;
    std::string problem;   // the problem recorded, or (with error) a text of the output
    base::ErrorPtr error;  // the error contained
  };
  auto boom = function("p/Calc//boom!", {}, {Int()});
  // Java makes callers of a method that throws a checked exception catch or declare it. Listing
  // the class in Throws lets the program take account of this; the loop below checks that no
  // compilation error occurred instead.
  boom->Throws.push_back(std::dynamic_pointer_cast<mast::TypeNamed>(typeRef("p/Failure")));
  // Builds a function of p/Calc without parameters and with an int result, for the cases where
  // only the way the run ends matters.
  auto intFunction = [](const std::string& name) { return function("p/Calc//" + name + "!", {}, {Int()}); };
  const Case cases[] = {
      {function("p/Calc//div!", {variable("a", Int()), variable("b", Int())}, {Int()}),
       {lit("1", Int()), lit("0", Int())},
       "divide by zero",
       nullptr},
      {intFunction("fail"), {}, JavaExceptionMessages()[7].Message, nullptr},
      // Outside java.lang, and an ExceptionInInitializerError, which no row
      // names although "Exception" begins its name.
      {boom, {}, "Exception in thread \\\"main\\\" p.Failure", errors::ErrInternalPartialTestExecutionFailure},
      {intFunction("init"),
       {},
       "java.lang.ExceptionInInitializerError",
       errors::ErrInternalPartialTestExecutionFailure},
      // A private field, and a cycle: the program ends without a result.
      {function("p/Calc//secret!", {}, {pointer(typeRef("p/Secret"))}),
       {},
       "",
       errors::ErrInternalPartialTestExecutionFailure},
      {function("p/Calc//cycle!", {}, {pointer(typeRef("p/Link"))}),
       {},
       "",
       errors::ErrInternalPartialTestExecutionFailure},
  };
  for (const auto& c : cases) {
    Outcome got = Complete(f.Test(c.function, c.arguments));
    // Two kinds of case share the table. With error set, the completion must fail and problem is
    // looked for in the error's text; without it, the completion must succeed and problem is
    // compared exactly.
    if (c.error != nullptr) {
      EXPECT_TRUE(errors::ContainsError(got.err, c.error)) << c.function->Name << ": " << base::ErrorText(got.err);
      // The run ended so, not the compilation.
      const std::string text = base::ErrorText(got.err);
      // javac marks its messages with ": error: ", so finding that text would mean that the
      // program never ran.
      EXPECT_EQ(text.find(": error: "), std::string::npos) << text;
      // An empty problem is found at position 0 of any text, so for secret and cycle only the kind
      // of error and the successful compilation are checked.
      EXPECT_NE(text.find(c.problem), std::string::npos) << text;
      continue;
    }
    EXPECT_EQ(got.err, nullptr) << c.function->Name << ": " << base::ErrorText(got.err);
    EXPECT_EQ(got.problem, c.problem) << c.function->Name;
    // A call that ended in an exception returned nothing, so a problem must not come with a value.
    EXPECT_EQ(got.value, "") << c.function->Name;
  }

  // More than the JSON line on standard output: the reader's error.
  Outcome noisy = Complete(f.Test(intFunction("noisy"), {}));
  ASSERT_NE(noisy.err, nullptr);
  // The run itself ended with status 0, so this error has to come from reading the output and must
  // not be reported as a failed execution.
  EXPECT_FALSE(errors::ContainsError(noisy.err, errors::ErrInternalPartialTestExecutionFailure));
  EXPECT_EQ(noisy.value, "");

  // NaN has no JSON form: an error, not the IllegalArgumentException Gson
  // would throw by default recorded as the function's.
  Outcome nan = Complete(f.Test(function("p/Calc//nan!", {}, {mast::TypeFloat64}), {}));
  EXPECT_NE(nan.err, nullptr);
  // A recorded problem here would blame the function for a failure that arose only while its
  // result was being printed.
  EXPECT_EQ(nan.problem, "");
  EXPECT_EQ(nan.value, "");

  // No project where the copy should come from.
  Outcome missing = Complete(f.Test(intFunction("one"), {}), "testdata/missing");
  EXPECT_TRUE(errors::ContainsError(missing.err, errors::ErrRepositoryCannotBeFound)) << base::ErrorText(missing.err);

  // A run past its time-out.
  const auto saved = PartialTestRunTimeout;
  // Limits the run of the program only; javac keeps the runner's default, so slow compilation does
  // not count against the two seconds.
  PartialTestRunTimeout = std::chrono::seconds(2);
  Outcome slow = Complete(f.Test(intFunction("slow"), {}));
  // Restored before the check, so the tests that follow get the normal time-out whatever the
  // outcome.
  PartialTestRunTimeout = saved;
  EXPECT_TRUE(errors::ContainsError(slow.err, errors::ErrTestGenerationTimedOut)) << base::ErrorText(slow.err);
}

TEST(PartialTestReaders, ExceptionRowsHitWholeClassNames) {
  auto at = std::make_shared<model::AnalyzeTest>();
  struct Case {
    std::string output;
    std::string problem;  // empty: no row hits
  };
  // The two ArithmeticException outputs need different rows, so more than the class name decides:
  // "/ by zero" against an overflow raised in multiplyExact. In ExceptionInInitializerError
  // neither the prefix "Exception" nor the ArithmeticException named as its cause may hit. The
  // last output has no line break after the message and must still match.
  const Case cases[] = {
      {"Exception in thread \"main\" java.lang.ArithmeticException: / by zero\n\tat p.Calc.div(Calc.java:3)\n",
       "divide by zero"},
      {"Exception in thread \"main\" java.lang.ArithmeticException: integer overflow\n\tat "
       "java.lang.Math.multiplyExact(Math.java:1)\n",
       "overflow of multiplication"},
      {"Exception in thread \"main\" java.lang.Exception\n\tat p.Calc.x(Calc.java:3)\n",
       JavaExceptionMessages()[16].Message},
      {"Exception in thread \"main\" java.lang.ExceptionInInitializerError\nCaused by: "
       "java.lang.ArithmeticException: / by zero\n",
       ""},
      {"Exception in thread \"main\" java.lang.StackOverflowError\n", ""},
      {"Exception in thread \"main\" java.lang.NumberFormatException: For input string: \"x\"",
       JavaExceptionMessages()[27].Message},
  };
  for (const auto& c : cases) {
    // at is reused, so the test of the previous case is dropped; otherwise its problem could pass
    // for the result of this one. parseException has to create a test where there is none.
    at->Test = nullptr;
    auto err = parseException(*at, c.output);
    if (c.problem.empty()) {
      EXPECT_TRUE(errors::ContainsError(err, errors::ErrInternalPartialTestExecutionFailure)) << c.output;
      continue;
    }
    ASSERT_EQ(err, nullptr) << c.output;
    ASSERT_NE(at->Test, nullptr);
    ASSERT_EQ(at->Test->Result->Problems.size(), 1u);
    EXPECT_EQ(at->Test->Result->Problems[0]->Text, c.problem) << c.output;
  }
}

TEST(PartialTestReaders, JSONToModelValues) {
  auto scope = mast::NewScopeWithOverloadedFunctions();
  auto ints = std::make_shared<mast::TypeArray>();
  ints->Type = mast::TypeInteger32;
  struct Case {
    std::string json;
    mast::TypePtr type;
    std::string want;  // empty: ErrMalformedData
  };
  // The target type decides how a number is read: 3 stays 3 as an int and becomes 3.0 as a double,
  // and 1e21 is written out without exponent. 9007199254740993 is 2^53 + 1, which a double cannot
  // hold, and 18446744073709551615 is 2^64 - 1, beyond a signed 64-bit integer. null gives the
  // int's zero value, also inside an array.
  const Case cases[] = {
      {"3", mast::TypeInteger32, "3"},
      {"3", mast::TypeFloat64, "3.0"},
      {"-3", mast::TypeFloat32, "-3.0"},
      {"0.1", mast::TypeFloat64, "0.1"},
      {"1e21", mast::TypeFloat64, "1000000000000000000000.0"},
      {"9007199254740993", mast::TypeInteger64, "9007199254740993"},
      {"18446744073709551615", mast::TypeIntegerUnsigned64, "18446744073709551615"},
      {"true", mast::TypeBoolean, "true"},
      {"\"a\"", mast::TypeCharacterUnsigned16, "a"},
      {"[1,null]", ints, "{1, 0}"},
      {"[1,2]", mast::TypeInteger32, ""},
      {"{}", mast::TypeInteger32, ""},
      {"null", mast::TypeInteger32, "0"},
  };
  for (const auto& c : cases) {
    auto got = parseExpression(scope, nlohmann::json::parse(c.json), c.type);
    if (c.want.empty()) {
      // An array or an object where an int is expected is refused as malformed data, not turned
      // into a default value as null is.
      EXPECT_TRUE(errors::ContainsError(got.err, errors::ErrMalformedData)) << c.json;
      continue;
    }
    ASSERT_EQ(got.err, nullptr) << c.json << ": " << base::ErrorText(got.err);
    EXPECT_EQ(show(got.value), c.want) << c.json;
  }
}

}  // namespace
}  // namespace quillmark::language::java::partialtest
