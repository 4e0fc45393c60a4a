// JUnit classes and Mockito mocks over hand-built models of the classes in
// testdata/fixture and test records kept as JSON in testdata/records: golden
// classes (rewrite with QUILLMARK_UPDATE_GOLDEN=1) that javac compiles against
// the fixture and Debian's jars and JUnitCore runs, and the refusals.
#include "base/golden_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "executil/executil.h"
#include "language/java/ast/printer.h"
#include "language/java/execute/execute.h"
#include "language/java/unittest/junit.h"
#include "language/java/unittest/junit_run_test.h"
#include "language/java/unittest/mockito.h"
#include "language/temp_dir_test.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/projecttest.h"
#include "model/symbol.h"

namespace quillmark::language::java::unittest {
namespace {

namespace fs = std::filesystem;
namespace m = model::ast;
namespace errs = model::errors;
using namespace model::ast::testing;

// Relative path, like the other testdata paths here, so the tests have to run from the directory
// that holds testdata.
const std::string kFixture = "testdata/fixture";

// The overload suffix of a method: "!" and 32 hexadecimal digits.
std::string Mangled(const std::string& name, int n) {
  // 33 bytes hold the 32 digits and the terminating zero. The number is padded on the left, so
  // overload 1 gives 31 zeros and a 1, and overload 10 would end in a.
  char digits[33];
  std::snprintf(digits, sizeof digits, "%032x", n);
  return name + "!" + digits;
}

// Refers to the class by name only, so the type resolves only where a declaration called
// java/lang/String is in scope; the Fixture constructor supplies one.
m::TypePtr String() { return Pointer(Ref("java/lang/String")); }
m::TypePtr IntArray() { return Array(m::TypeInteger32); }

// The model of the fixture classes: the types the tests use and one symbol
// per tested method.
struct Fixture {
  // Kept as a list of names and declarations because Add copies it into each symbol it makes. A
  // type appended after an Add call is missing from the symbols made before it, so the constructor
  // fills this list completely first.
  std::vector<std::pair<std::string, m::DeclarationPtr>> types;
  // Keyed by the short name that tests and record files use, not by the method's model name.
  // Overloads therefore need different keys: compute and computeLong are both methods called
  // compute.
  std::map<std::string, std::shared_ptr<model::Symbol>> symbols;
  std::shared_ptr<model::Project> project = std::make_shared<model::Project>();

  Fixture() {
    project->Configuration = std::make_shared<model::ProjectConfiguration>();
    auto object = Struct("java/lang/Object");
    auto string = Struct("java/lang/String", m::ModifierFinal);
    string->Inherits.push_back(Ref("java/lang/Object"));
    string->Declarations.push_back(Var("value", m::TypeString32WithUCS2));
    auto enumClass = Struct("java/lang/Enum", m::ModifierAbstract);
    // The Java enum is modelled twice: a final class com/example/@@Color that inherits from Enum,
    // and a plain enum type com/example/Color that the class points to through its @@value field.
    // Parameters of Store.mix use the class, while weight takes the enum as well.
    auto color = Struct("com/example/@@Color", m::ModifierFinal);
    color->Inherits.push_back(Pointer(Ref("java/lang/Enum")));
    color->Declarations.push_back(Var("@@value", Pointer(Ref("com/example/Color"))));
    auto colorEnum = std::make_shared<m::TypeEnum>();
    colorEnum->Name = "com/example/Color";
    auto counter = Struct("com/example/Counter");
    for (auto [name, modifier] :
         std::vector<std::pair<std::string, m::Modifier>>{{"count", m::ModifierStatic},
                                                          {"hidden", m::ModifierStatic | m::ModifierVisibilityPrivate},
                                                          {"LIMIT", m::ModifierStatic | m::ModifierFinal}}) {
      // Static fields carry their class in the name, as in com/example/Counter//count, while the
      // instance fields above are bare names such as value. The three fields differ in modifiers:
      // a writable one, a private one and a final one.
      counter->Declarations.push_back(Var("com/example/Counter//" + name, m::TypeInteger32, modifier));
    }
    auto random = Struct("java/util/Random");
    random->Declarations.push_back(Var("java/util/Random//seedUniquifier", m::TypeInteger64,
                                       m::ModifierStatic | m::ModifierVisibilityPrivate | m::ModifierFinal));
    auto list = Struct("java/util/List", m::ModifierInterface);
    auto t = std::make_shared<m::TypeGenericParameter>();
    t->Name = "T";
    list->TypeParameters.push_back(t);
    // An instance of the generic List with String as its argument. It is the parameter type of
    // Store.first, which the Refusals test needs as a type that no matcher can be written for.
    auto listOfStrings = std::make_shared<m::TypeGenericInstance>();
    listOfStrings->Type = Ref("java/util/List");
    listOfStrings->TypeArguments.push_back(String());

    auto base = Struct("com/example/Base", m::ModifierInterface);
    // Declared on Base alone and not repeated on Store, so a mock of Store that records a call of
    // size has to find the method through Inherits.
    base->Declarations.push_back(Method("com/example/Base//size", 0, {}, {m::TypeInteger32}));
    auto store = Struct("com/example/Store", m::ModifierInterface);
    store->Inherits.push_back(Pointer(Ref("com/example/Base")));
    const std::string s = "com/example/Store//";
    // The signatures spread over the kinds of parameter a matcher has to handle. mix alone takes a
    // long, a char, a double, a String, an enum class, an array and an interface; put returns
    // nothing, and first takes the generic instance.
    for (auto& f : std::vector<m::FunctionPtr>{
             Method(s + "get", 1, {{"key", m::TypeInteger32}}, {m::TypeInteger32}),
             Method(s + "name", 2, {{"id", String()}}, {String()}),
             Method(s + "put", 3, {{"key", m::TypeInteger32}}, {}),
             Method(s + "pair", 4, {{"key", m::TypeInteger32}}, {IntArray()}),
             Method(s + "mix", 5,
                    {{"a", m::TypeInteger64},
                     {"c", m::TypeCharacterUnsigned16},
                     {"d", m::TypeFloat64},
                     {"s", String()},
                     {"color", Pointer(Ref("com/example/@@Color"))},
                     {"xs", IntArray()},
                     {"other", Ref("com/example/Store")}},
                    {m::TypeInteger64}),
             Method(s + "first", 6, {{"xs", listOfStrings}}, {m::TypeInteger32}),
         }) {
      store->Declarations.push_back(f);
    }
    auto service = Struct("com/example/Service");
    service->Declarations.push_back(Var("com/example/Service//current", Ref("com/example/Store"), m::ModifierStatic));
    for (const auto& type : {object, string, enumClass, color, counter, random, list, base, store, service,
                             Struct("com/example/MyException"), Struct("java/lang/NullPointerException")}) {
      types.emplace_back(type->Name, type);
    }
    // Added apart from the loop because it is a TypeEnum, while the braced list above holds
    // pointers to structs. It must still come before the first Add, or symbols would lack the enum
    // that @@Color refers to.
    types.emplace_back(colorEnum->Name, colorEnum);

    const std::string c = "com/example/Calc//";
    auto myException = Ref("com/example/MyException");
    Add("Calc", "compute",
        Method(c + "compute", 1, {{"a", m::TypeInteger32}, {"b", m::TypeInteger32}}, {m::TypeInteger32}));
    Add("Calc", "computeLong", Method(c + "compute", 2, {{"a", m::TypeInteger64}}, {m::TypeInteger64}));
    Add("Calc", "reset", Method(c + "reset", 0, {}, {}));
    Add("Calc", "half", Method(c + "half", 3, {{"x", m::TypeFloat32}}, {m::TypeFloat32}));
    Add("Calc", "third", Method(c + "third", 4, {{"x", m::TypeFloat64}}, {m::TypeFloat64}));
    Add("Calc", "greet", Method(c + "greet", 5, {{"name", String()}}, {String()}));
    Add("Calc", "twice", Method(c + "twice", 6, {{"a", m::TypeInteger32}}, {IntArray()}));
    Add("Calc", "divide",
        Method(c + "divide", 1, {{"a", m::TypeInteger32}, {"b", m::TypeInteger32}}, {m::TypeInteger32}));
    Add("Calc", "check", Method(c + "check", 7, {{"x", m::TypeInteger32}}, {m::TypeInteger32}));
    // Same signature as check, but with a declared exception. Method has no argument for Throws,
    // so the list is filled before the function is handed to Add.
    auto strict = Method(c + "strict", 7, {{"x", m::TypeInteger32}}, {m::TypeInteger32});
    strict->Throws.push_back(myException);
    Add("Calc", "strict", strict);
    Add("Calc", "length", Method(c + "length", 5, {{"s", String()}}, {m::TypeInteger32}));
    Add("Calc", "add", Method(c + "add", 1, {{"a", m::TypeInteger32}, {"b", m::TypeInteger32}}, {m::TypeInteger32}));
    Add("Calc", "dice", Method(c + "dice", 0, {}, {m::TypeInteger32}));
    Add("Calc", "increment", Method(c + "increment", 7, {{"by", m::TypeInteger32}}, {m::TypeInteger32}));
    // The parameter names equal local variable names of a generated test: the constructor test
    // below expects a variable called actual. Naming the arguments after their parameters without
    // a check would declare such a name twice.
    Add("Calc", "same",
        Method(c + "same", 1, {{"expected", m::TypeInteger32}, {"actual", m::TypeInteger32}}, {m::TypeInteger32}));
    // In Java a variable called com or java obscures the package of that name in an expression
    // such as com.example.Counter.count, so arguments named after these parameters could break
    // qualified names in the same test method.
    Add("Calc", "shadow",
        Method(c + "shadow", 1, {{"com", m::TypeInteger32}, {"java", m::TypeInteger32}}, {m::TypeInteger32}));
    auto weight = Method("com/example/@@Color//@@weight", 8, {{"self", Pointer(Ref("com/example/Color"))}},
                         {m::TypeInteger32});
    // The function has both a receiver of the class type and a parameter self of the enum type.
    // Method only builds parameters and results, so the receiver is set afterwards.
    weight->Receiver = Var("this", Pointer(Ref("com/example/@@Color")));
    Add("Color", "weight", weight);
    const std::string v = "com/example/Service//";
    auto storeType = Ref("com/example/Store");
    for (const char* name : {"sum", "names", "nullName", "pairs", "first"}) {
      Add("Service", name, Method(v + name, 1, {{"s", storeType}}, {m::TypeInteger32}));
    }
    Add("Service", "fill", Method(v + "fill", 1, {{"s", storeType}}, {}));
    Add("Service", "mix", Method(v + "mix", 1, {{"s", storeType}}, {m::TypeInteger64}));
    // Returns the same interface type that it takes, so the expected value can be the mocked
    // argument itself instead of a second mock.
    Add("Service", "keep", Method(v + "keep", 1, {{"s", storeType}}, {storeType}));
  }

  // Static, so a test can build a function without adding it to a fixture. Results become unnamed
  // variables, and an empty result list models a void method. Modifiers, receiver and exceptions
  // are left for the caller to set.
  static m::FunctionPtr Method(const std::string& name, int overload,
                               std::vector<std::pair<std::string, m::TypePtr>> params,
                               std::vector<m::TypePtr> results) {
    auto f = Func(Mangled(name, overload));
    for (auto& [n, t] : params) f->Parameters.push_back(Var(n, t));
    for (auto& t : results) f->Returns.push_back(Var("", t));
    return f;
  }

  // Makes a new file and symbol on each call and gives the symbol all types collected so far.
  // Adding under an existing key replaces the earlier symbol in the map.
  void Add(const std::string& className, const std::string& key, const m::FunctionPtr& f) {
    auto file = std::make_shared<model::ProjectFile>();
    file->Path = "com/example/" + className + ".java";
    file->Package = "com/example";
    auto symbol = std::make_shared<model::Symbol>();
    symbol->File = file;
    symbol->Function = f;
    for (const auto& [name, d] : types) symbol->AddDeclaration(name, d);
    symbols[key] = symbol;
  }

  // Returns a test with an empty but non-null result, so callers can fill in Data and Problems
  // directly. Project, symbol and file are shared with the fixture: changing them through one test
  // also changes them for others. An unknown key throws from at.
  std::shared_ptr<model::AnalyzeTest> Test(const std::string& key, uint64_t id) {
    auto t = std::make_shared<model::ProjectTest>();
    t->ID = id;
    t->Symbol = symbols.at(key);
    t->Result = std::make_shared<model::ProjectTestResult>();
    auto a = std::make_shared<model::AnalyzeTest>();
    a->Project = project;
    a->File = t->Symbol->File;
    a->Symbol = t->Symbol;
    a->Test = t;
    return a;
  }

  // The tests of a records file and the source file and package they are of.
  struct Records {
    std::string file, package;
    AnalyzeTests tests;
  };
  Records Read(const std::string& path) {
    std::ifstream in(path);
    // Only records the failure and goes on; parsing the unreadable stream then throws, which ends
    // the test. Required keys are read with at and throw too, while Nondeterministic and Problems
    // may be left out of a record.
    EXPECT_TRUE(in.good()) << path;
    auto j = nlohmann::json::parse(in);
    Records out{j.at("file"), j.at("package"), {}};
    for (const auto& r : j.at("tests")) {
      auto a = Test(r.at("symbol"), r.at("ID"));
      a->Test->Nondeterministic = r.value("Nondeterministic", false);
      // UnmarshalJSON takes text, so the already parsed part is written out again with dump. The
      // record is printed on failure because one file holds many tests.
      EXPECT_EQ(a->Test->Data.UnmarshalJSON(r.at("Data").dump()), nullptr) << r.dump();
      const auto& result = r.at("Result");
      EXPECT_EQ(a->Test->Result->Data.UnmarshalJSON(result.at("Data").dump()), nullptr) << r.dump();
      for (const auto& p : result.value("Problems", nlohmann::json::array())) {
        auto problem = std::make_shared<model::AnalyzeProblem>();
        problem->Text = p.at("Message");
        // Records store the severity as its number, not its name, so renumbering the severities
        // changes what existing record files mean.
        problem->Severity = errs::ProblemSeverity{p.at("Severity").get<uint8_t>()};
        a->Test->Result->Problems.push_back(problem);
      }
      out.tests.push_back(a);
    }
    return out;
  }
};

struct Generated {
  std::string text;
  base::ErrorPtr err;
};

// Uses a new JUnit generator and a new mock generator each time, so no stubs or imports pass from
// one class to the next. When AddTests fails, the text is empty and the error is returned without
// formatting.
Generated Generate(const std::string& file, const std::string& package, const AnalyzeTests& tests) {
  auto g = NewTestGeneratorJUnit("", package, file, std::make_shared<MockGeneratorMockito>());
  if (auto err = g->AddTests(tests)) return {"", err};
  auto text = g->Format();
  return {text.value, text.err};
}

// Accepts null because many checks print the error exactly when an expected one did not occur.
std::string Text(const base::ErrorPtr& err) { return err == nullptr ? "" : err->Message(); }

TEST(JUnitTest, GoldenClasses) {
  Fixture f;
  for (const char* name : {"Calc", "Color", "Service"}) {
    auto records = f.Read(std::string("testdata/records/") + name + ".json");
    auto got = Generate(records.file, records.package, records.tests);
    ASSERT_EQ(got.err, nullptr) << name << ": " << Text(got.err);
    // Compares against the file that GoldenClassesCompileAndRun later reads from disk. That test
    // never generates code itself, so a rewritten golden class is only proven to compile once it
    // has run again.
    base::testing::ExpectGolden(std::string("testdata/golden/") + name + "QuillmarkTest.java", got.text);
  }
}

TEST(JUnitTest, TestClassNames) {
  // The folder and only the last extension are dropped, so a.b.java keeps a.b and becomes A_B. A
  // character that cannot stand in a name turns into an underscore, and the letter after the dash
  // or dot is raised. An underscore already present does not raise the next letter, as in My_file,
  // nor does the replaced 9 in _lives.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"com/example/Foo.java", "FooQuillmarkTest"}, {"foo-bar.java", "Foo_BarQuillmarkTest"},
      {"src/my_file.java", "My_fileQuillmarkTest"}, {"a.b.java", "A_BQuillmarkTest"},
      {"9lives.java", "_livesQuillmarkTest"},       {"Makefile", "MakefileQuillmarkTest"},
  };
  for (const auto& [file, want] : cases) EXPECT_EQ(TestClassName(file), want) << file;
}

TEST(JUnitTest, TestFilePaths) {
  struct Case {
    model::TestFileLocation location;
    std::string testsPath, offset, package;
    std::string want;  // the path, or "" when it lies outside the project
  };
  // Packages may be written with dots or slashes and give the same folders, and an unknown
  // location such as 7 puts the class in the project root. The last cases leave the project:
  // a/../../b only does so once normalized, and ../wsx resolves to /wsx, which begins with the
  // text /ws yet is a different folder, so comparing plain prefixes is not enough.
  const std::vector<Case> cases = {
      {model::TestFileLocationNextToSource, "", "", "com.example", "/ws/src/com/example/CalcQuillmarkTest.java"},
      {model::TestFileLocationNextToSource, "", "sub", "", "/ws/sub/src/com/example/CalcQuillmarkTest.java"},
      {model::TestFileLocationTestsPath, "tests/", "", "", "/ws/tests/CalcQuillmarkTest.java"},
      {model::TestFileLocationTestsPathWithPackage, "tests", "", "com.example",
       "/ws/tests/com/example/CalcQuillmarkTest.java"},
      {model::TestFileLocationTestsPathWithPackage, "./tests", "sub/", "com/example",
       "/ws/sub/tests/com/example/CalcQuillmarkTest.java"},
      {7, "tests", "", "", "/ws/CalcQuillmarkTest.java"},
      {model::TestFileLocationTestsPath, "../elsewhere", "", "", ""},
      {model::TestFileLocationTestsPath, "/tmp/tests", "", "", ""},
      {model::TestFileLocationTestsPath, "a/../../b", "", "", ""},
      {model::TestFileLocationTestsPath, "tests", "../other", "", ""},
      {model::TestFileLocationTestsPath, "../wsx", "", "", ""},
  };
  for (const auto& c : cases) {
    // A new fixture for each case, since the configuration below is written into the project that
    // all tests of a fixture share.
    Fixture f;
    auto t = f.Test("compute", 1);
    auto& config = *f.project->Configuration;
    config.TestGeneration.TestFileLocation = c.location;
    config.TestGeneration.TestsPath = c.testsPath;
    config.PathOffset = c.offset;
    // Copied before the package is changed, because the symbol points to the same file object.
    auto file = std::make_shared<model::ProjectFile>(*t->File);
    file->Package = c.package;
    t->File = file;
    auto got = TestFilePath("src/com/example/Calc.java", "/ws/", *t);
    if (c.want.empty()) {
      EXPECT_TRUE(base::Is(got.err, ErrTestFileOutsideProject)) << c.testsPath << " " << c.offset << ": " << got.value;
      // Leaving the project must also be noticed without a project folder, where there is no
      // absolute root to compare with.
      EXPECT_TRUE(base::Is(TestFilePath("src/com/example/Calc.java", "", *t).err, ErrTestFileOutsideProject))
          << c.testsPath << " " << c.offset;
      continue;
    }
    ASSERT_EQ(got.err, nullptr) << c.want << ": " << Text(got.err);
    EXPECT_EQ(got.value, c.want);
    // The driver asks without a project folder: the path is then relative to the project.
    auto relative = TestFilePath("src/com/example/Calc.java", "", *t);
    ASSERT_EQ(relative.err, nullptr) << c.want << ": " << Text(relative.err);
    // Drops the four characters of /ws/, so /ws/tests/CalcQuillmarkTest.java becomes
    // tests/CalcQuillmarkTest.java.
    EXPECT_EQ(relative.value, c.want.substr(4));
  }
}

TEST(JUnitTest, MethodNamesAndLeftOutTests) {
  Fixture f;
  // An overloaded method is named without its overload suffix.
  for (const char* key : {"compute", "computeLong"}) {
    auto t = f.Test(key, 7);
    t->Test->Data.Arguments = key == std::string("compute") ? m::Expressions{Lit("1", nullptr), Lit("2", nullptr)}
                                                            : m::Expressions{Lit("1", nullptr)};
    t->Test->Result->Data.ReturnArguments = {Lit("3", nullptr)};
    auto got = Generate("com/example/Calc.java", "com/example", {t});
    ASSERT_EQ(got.err, nullptr) << Text(got.err);
    EXPECT_NE(got.text.find("public void compute7() {"), std::string::npos) << got.text;
  }
  // A constructor is called with new; without an expected value there is no assertion.
  auto constructor = Fixture::Method("com/example/Counter//Counter", 0, {}, {Pointer(Ref("com/example/Counter"))});
  constructor->Modifier = m::ModifierConstructor;
  f.Add("Counter", "Counter", constructor);
  auto created = f.Test("Counter", 2);
  created->Test->Nondeterministic = true;
  created->Test->Result->Data.ReturnArguments = {NilValue()};
  auto made = Generate("com/example/Counter.java", "com/example", {created});
  ASSERT_EQ(made.err, nullptr) << Text(made.err);
  // The text searched for runs up to the closing brace of the method, so an assertion or any other
  // statement after the call would make the search fail.
  EXPECT_NE(
      made.text.find("public void Counter2() {\n\t\tcom.example.Counter actual = new com.example.Counter();\n\t}"),
      std::string::npos)
      << made.text;

  // A batch whose only test failed in the system itself gives an empty class.
  auto t = f.Test("add", 3);
  t->Test->Data.Arguments = {Lit("1", nullptr), Lit("2", nullptr)};
  auto problem = std::make_shared<model::AnalyzeProblem>();
  problem->Text = "solver failed";
  // This severity makes the generator skip the test without an error, even when it is alone. In
  // Refusals the problem has severity Error instead, and a lone test then fails its batch.
  problem->Severity = errs::ProblemSeverityInternal;
  t->Test->Result->Problems.push_back(problem);
  auto got = Generate("com/example/Calc.java", "com/example", {t});
  ASSERT_EQ(got.err, nullptr) << Text(got.err);
  // Compares the whole text, which also fixes that the JUnit imports stay in an empty class and
  // that no Mockito import is added.
  EXPECT_EQ(got.text,
            "package com.example;\n\nimport org.junit.*;\nimport static org.junit.Assert.*;\nimport "
            "org.junit.Test;\n\npublic class CalcQuillmarkTest {}\n");
}

TEST(JUnitTest, Refusals) {
  Fixture f;
  auto unknown = f.Test("add", 1);
  unknown->Test->Data.Arguments = {Lit("1", nullptr), Lit("2", nullptr)};
  auto problem = std::make_shared<model::AnalyzeProblem>();
  problem->Text = std::string(errs::RuntimeExceptionSegmentationFault);
  problem->Severity = errs::ProblemSeverityError;
  unknown->Test->Result->Problems.push_back(problem);

  // A mock of a method whose parameter is a generic instance.
  auto generic = f.Test("first", 1);
  // The mock and its recorded call are complete; the refusal comes from the declared parameter of
  // Store.first, a List of String, and not from the values in the call.
  auto mock = std::make_shared<m::Mock>();
  mock->Type = Ref("com/example/Store");
  auto call = std::make_shared<m::MockEntry>();
  call->MethodName = Mangled("com/example/Store//first", 6);
  call->Arguments.push_back(Composite(nullptr, {}));
  call->ReturnArguments.push_back(Lit("1", m::TypeInteger32));
  mock->Calls.push_back(call);
  generic->Test->Data.Arguments = {mock};
  generic->Test->Result->Data.ReturnArguments = {Lit("1", nullptr)};

  const std::vector<std::pair<std::shared_ptr<model::AnalyzeTest>, base::ErrorPtr>> cases = {
      {unknown, errs::ErrUnsupportedExceptionType},
      {generic, errs::ErrUnsupportedType},
  };
  // Alone, a test that cannot be written fails its batch.
  for (const auto& [test, want] : cases) {
    // Each test gets its own generator here, so the same objects can be used again below in a
    // batch.
    auto got = Generate("com/example/Calc.java", "com/example", {test});
    EXPECT_TRUE(errs::ContainsError(got.err, want)) << want->Message() << ": " << Text(got.err);
  }

  // Beside tests that can be written, it is left out with nothing of it in
  // the class (its method, the mock's import and stubs), and the tests
  // after it are written as if it had never been there.
  auto plain = [&](uint64_t id, const char* a, const char* b) {
    auto t = f.Test("add", id);
    t->Test->Data.Arguments = {Lit(a, nullptr), Lit(b, nullptr)};
    t->Test->Result->Data.ReturnArguments = {Lit(std::to_string(std::stoi(a) + std::stoi(b)), nullptr)};
    return t;
  };
  // The new numbers give the refused tests method names of their own, first2 and add3, which the
  // search below can tell apart from add1 and add4.
  generic->Test->ID = 2;
  unknown->Test->ID = 3;
  auto g = NewTestGeneratorJUnit("", "com/example", "com/example/Calc.java", std::make_shared<MockGeneratorMockito>());
  // The refused tests stand between two good ones, so whatever they left behind would show up in
  // add4. AddTests still returns no error, because part of the batch could be written.
  ASSERT_EQ(g->AddTests({plain(1, "1", "2"), generic, unknown, plain(4, "3", "4")}), nullptr);
  auto text = g->Format();
  ASSERT_EQ(text.err, nullptr) << Text(text.err);
  EXPECT_NE(text.value.find("public void add1()"), std::string::npos) << text.value;
  EXPECT_NE(text.value.find("public void add4()"), std::string::npos) << text.value;
  // The last three words look for stubs that outlive their test: PopVerifyStatements returns
  // everything stubbed since its last call, so a stub kept from first2 would be verified in a
  // later method.
  for (const char* gone : {"first2", "add3", "mockito", "Mockito", "verify", "when("}) {
    EXPECT_EQ(text.value.find(gone), std::string::npos) << gone << "\n" << text.value;
  }
  // Must stop the test on failure, because the next lines index both entries.
  ASSERT_EQ(g->LeftOut().size(), 2U);
  EXPECT_EQ(g->LeftOut()[0].ID, 2U);
  EXPECT_TRUE(errs::ContainsError(g->LeftOut()[0].err, errs::ErrUnsupportedType)) << Text(g->LeftOut()[0].err);
  EXPECT_EQ(g->LeftOut()[1].ID, 3U);
  EXPECT_EQ(g->LeftOut()[1].Symbol, f.symbols.at("add")->Name());
  EXPECT_EQ(g->LeftOut()[1].File, "com/example/Calc.java");
}

// Mocks built directly, without the checks of a test record.
TEST(MockitoTest, MocksAndVerifications) {
  Fixture f;
  // The test keeps its own pointer besides the one given to the generator: stubs are recorded
  // through g->Literal but read back through PopVerifyStatements on this object.
  auto mocks = std::make_shared<MockGeneratorMockito>();
  auto g = ast::NewGenerator("", nullptr, nullptr, mocks);
  // The generator is created without a symbol, so the types are put into its scope by hand. Store
  // alone would not do, since Base is needed to find size.
  for (const auto& [name, d] : f.types) g->Scope->Add(name, d);
  auto store = std::dynamic_pointer_cast<m::TypeStruct>(g->Scope->GetType("com/example/Store").value);
  ASSERT_NE(store, nullptr);
  auto entry = [](const std::string& method, m::Expressions args, m::Expressions returns) {
    auto e = std::make_shared<m::MockEntry>();
    e->MethodName = method;
    e->Arguments = std::move(args);
    e->ReturnArguments = std::move(returns);
    return e;
  };
  // Uses a new formatter for each statement and joins the results, so an expected text holds one
  // line per statement.
  auto printed = [](const std::vector<ast::StatementPtr>& statements) {
    std::string out;
    for (const auto& s : statements) {
      ast::Formatter formatter;
      EXPECT_EQ(formatter.Format(*s), nullptr);
      out += formatter.Text();
    }
    return out;
  };

  // No calls: the mock alone, nothing to verify.
  auto empty = std::make_shared<m::Mock>();
  empty->Type = Ref("com/example/Store");
  auto got = g->Literal(ast::Generator::Identifier("s"), store, empty);
  ASSERT_EQ(got.err, nullptr) << Text(got.err);
  EXPECT_TRUE(got.FollowUp.empty());
  EXPECT_TRUE(mocks->PopVerifyStatements().empty());

  // A method that only the super-interface declares gets its matchers too.
  auto inherited = std::make_shared<m::Mock>();
  inherited->Type = Ref("com/example/Store");
  inherited->Calls.push_back(entry(Mangled("com/example/Base//size", 0), {}, {Lit("3", m::TypeInteger32)}));
  inherited->Calls.push_back(
      entry(Mangled("com/example/Store//get", 1), {Lit("1", m::TypeInteger32)}, {Lit("4", m::TypeInteger32)}));
  got = g->Literal(ast::Generator::Identifier("s"), store, inherited);
  ASSERT_EQ(got.err, nullptr) << Text(got.err);
  // The recorded argument 1 of get does not appear, since stubs match by parameter type with
  // anyInt(), while the returned 3 and 4 are written as literals. size comes first because
  // com/example/Base sorts before com/example/Store.
  EXPECT_EQ(printed(got.FollowUp), "when(s.size()).thenReturn(3);\nwhen(s.get(anyInt())).thenReturn(4);\n");
  EXPECT_EQ(printed(mocks->PopVerifyStatements()), "verify(s, times(1)).size();\nverify(s, times(1)).get(anyInt());\n");
  // The first call emptied the list. Without that, the verifications of one test would be repeated
  // in the next.
  EXPECT_TRUE(mocks->PopVerifyStatements().empty());

  // A parameter's identifier (a result that is a mocked argument) is the
  // test's variable of that argument, without stubbing; another name is
  // refused.
  g->ParameterVariables["store"] = "store2";
  auto parameter = std::make_shared<m::Identifier>();
  parameter->Name = "store";
  got = g->Literal(ast::Generator::Identifier("expected"), store, parameter);
  ASSERT_EQ(got.err, nullptr) << Text(got.err);
  EXPECT_EQ(printed({ast::Generator::WrapExpressionToStatement(got.Expression)}), "store2;\n");
  EXPECT_TRUE(got.Setup.empty() && got.FollowUp.empty());
  parameter->Name = "other";
  auto unknown = g->Literal(ast::Generator::Identifier("expected"), store, parameter);
  EXPECT_TRUE(errs::ContainsError(unknown.err, errs::ErrUnknownVariable)) << Text(unknown.err);

  // Refused: a value that is no mock, and a class that is no interface.
  auto notMock = mocks->Mock(ast::Generator::Identifier("s"), store, Lit("1", m::TypeInteger32));
  EXPECT_TRUE(errs::ContainsError(notMock.err, errs::ErrUnsupportedType)) << Text(notMock.err);
  auto counter = std::dynamic_pointer_cast<m::TypeStruct>(g->Scope->GetType("com/example/Counter").value);
  // Passes the valid empty mock again, so only the type can cause the refusal: Counter is built
  // without the interface modifier.
  auto notInterface = mocks->Mock(ast::Generator::Identifier("c"), counter, empty);
  EXPECT_TRUE(errs::ContainsError(notInterface.err, errs::ErrNotAnInterface)) << Text(notInterface.err);
}

// The output of a command; a failure to run it fails the test.
executil::ExecutionResult RunTool(std::vector<std::string> cmd) {
  executil::Command c;
  c.Cmd = std::move(cmd);
  c.Capture = true;
  // A command that ends with a non-zero status still returns its output. JUnitCore does so
  // whenever a test fails, and some golden tests are meant to fail, so callers judge the result
  // themselves.
  c.IgnoreExitError = true;
  c.Timeout = std::chrono::minutes(5);
  auto run = executil::Run(c);
  EXPECT_EQ(run.err, nullptr) << c.Cmd[0] << ": " << Text(run.err);
  return run.value.value_or(executil::ExecutionResult{});
}

// Every golden class compiles against the fixture and runs under JUnit: the
// methods whose comment names an expected exception fail with exactly that
// exception, all others pass.
TEST(JUnitTest, GoldenClassesCompileAndRun) {
  testing::TempDir dir;
  const std::string classes = dir.path() + "/classes";
  fs::create_directories(classes);
  std::vector<std::string> javac = junittest::ShortJvmRun("javac");
  javac.insert(javac.end(), {"-Xlint:none", "-cp", junittest::JUnitClassPath(), "-d", classes});
  for (const auto& entry : fs::recursive_directory_iterator(kFixture)) {
    if (entry.path().extension() == ".java") javac.push_back(entry.path().string());
  }
  std::map<std::string, std::map<std::string, std::string>> expectedFailures;  // class, method, exception
  std::vector<std::string> classNames;
  // Takes every file in the folder without looking at its extension, so a new golden class is
  // compiled and run without a change here. Its class name is built from the file name and must
  // lie in the package com.example.
  for (const auto& entry : fs::directory_iterator("testdata/golden")) {
    javac.push_back(entry.path().string());
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string className = "com.example." + entry.path().stem().string();
    classNames.push_back(className);
    expectedFailures[className] = junittest::ExpectedExceptions(text.str());
  }
  // With an empty folder the loop below would run nothing and the test would pass.
  ASSERT_FALSE(classNames.empty());
  auto compiled = RunTool(javac);
  ASSERT_EQ(compiled.ExitStatus, 0) << compiled.StdOut << compiled.StdErr;

  for (const auto& className : classNames) {
    std::vector<std::string> java = junittest::ShortJvmRun("java");
    // These are options of the JVM and have to stand before the main class; anything after
    // JUnitCore is taken as the name of a test class.
    java.insert(java.end(), ast::JavaReflectionOpenFlags().begin(), ast::JavaReflectionOpenFlags().end());
    // The class folder is appended directly, so this relies on JUnitClassPath ending with a path
    // separator.
    java.insert(java.end(), {"-cp", junittest::JUnitClassPath() + classes, "org.junit.runner.JUnitCore", className});
    auto run = RunTool(java);
    const auto& want = expectedFailures[className];
    // Compares whole maps from method to exception, so a failure that is missing, unexpected or of
    // another type is reported.
    EXPECT_EQ(junittest::FailedTests(run.StdOut), want) << className << ":\n" << run.StdOut << run.StdErr;
    // Where no failure is expected, a JVM that died before running anything would also report none
    // and match. Requiring the OK line that JUnitCore prints on success rules this out.
    EXPECT_FALSE(want.empty() && run.StdOut.find("OK (") == std::string::npos) << run.StdOut << run.StdErr;
  }
}

}  // namespace
}  // namespace quillmark::language::java::unittest
